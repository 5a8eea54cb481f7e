// Finds and loads the desktop module: first an entry linked into this executable (the
// static build), then ferry-desktop.so beside the executable, then in the installed
// library folder.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/desktop.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/message_box.h"
#include "objects/object_registry.h"

#ifndef FERRY_LIBDIR
#define FERRY_LIBDIR "/usr/local/lib/ferry"
#endif

namespace ferry {

namespace {

using EntryFn = const DesktopApi* (*)(uint32_t);

std::string executableDir() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string p(path, static_cast<size_t>(n));
    return p.substr(0, p.find_last_of('/'));
}

EntryFn findEntry() {
    if (void* linked = ::dlsym(RTLD_DEFAULT, "ferry_desktop_entry")) return reinterpret_cast<EntryFn>(linked);
    for (const std::string& dir : {executableDir(), std::string(FERRY_LIBDIR)}) {
        const std::string file = dir + "/ferry-desktop.so";
        if (::access(file.c_str(), R_OK) != 0) continue;
        // The module stays loaded for the rest of the process.
        void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) continue;
        if (void* entry = ::dlsym(module, "ferry_desktop_entry")) return reinterpret_cast<EntryFn>(entry);
    }
    return nullptr;
}

bool isSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

DesktopSettings desktopSettingsFromEnvironment() {
    DesktopSettings s;
    const char* headless = std::getenv("FERRY_HEADLESS");
    s.headless = headless && *headless && std::string(headless) != "0";
    if (const char* script = std::getenv("FERRY_SCRIPT")) s.script = script;
    return s;
}

bool desktopCanShowWindows(const DesktopSettings& settings) {
    return settings.headless || isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

const DesktopApi& desktop(Runtime& rt) {
    if (rt.desktop) return *rt.desktop;
    if (!desktopCanShowWindows(rt.desktopSettings)) raise(msg::kNoDisplay);
    const EntryFn entry = findEntry();
    const DesktopApi* api = entry ? entry(kDesktopApiVersion) : nullptr;
    if (!api) raise(msg::kDesktopMissing);
    rt.desktop = api;
    return *api;
}

const DesktopApi* loadedDesktop(Runtime& rt) { return rt.desktop; }

bool isDesktopType(uint8_t type) {
    switch (type) {
    case 30:  // form
    case 31:  // label
    case 32:  // bitmap button
    case 34:  // font
    case 36:  // main menu
    case 37:  // menu item
    case 38:  // popup menu
    case 49:  // timer
    case 51:  // speed button
    case 64:  // oval button
        return true;
    default:
        return false;
    }
}

namespace {

// Loading the module registers its types (the module's entry calls registerObjectType).
bool provideDesktopType(Runtime& rt, uint8_t type) {
    if (!isDesktopType(type)) return false;
    desktop(rt);
    return true;
}

// Message boxes and dialogs show in real windows when windows can be shown; otherwise the
// terminal fall-back shows them.
int presentInWindow(Runtime& rt, const DialogRequest& request) {
    if (!desktopCanShowWindows(rt.desktopSettings)) return -1;
    rt.out.flush();
    return desktop(rt).presentDialog(rt, request);
}

}  // namespace

void connectDesktop() {
    static const bool connected = [] {
        setTypeProvider(provideDesktopType);
        setDialogPresenter(presentInWindow);
        return true;
    }();
    (void)connected;
}

}  // namespace ferry
