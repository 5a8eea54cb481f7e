/*
 * Keeps one process-wide last-picture register and resolves it to a held picture or the scratch
 * bitmap, checks that program-named files exist as regular files, and loads resource bitmaps and
 * icons: fetchResource fills rt.scratch, which the toolkit loader then reads.
 */
#include "controls/pictures.h"

#include <sys/stat.h>

#include "host/format_message.h"
#include "host/messages.h"
#include "host/runtime_error.h"
#include "objects/object_registry.h"
#include "platform/path_mapper.h"

namespace ferry {

PictureRegister& lastPicture() {
    static PictureRegister r;
    return r;
}

const ui::Surface& registeredPicture(Runtime& rt) {
    // Only types 66 and 43 whose object is a PictureHolder yield their picture; anything else
    // falls back to the scratch bitmap.
    const PictureRegister r = lastPicture();
    if (r.type == 66 || r.type == 43)
        if (auto* holder = dynamic_cast<PictureHolder*>(&objectAt(rt, {r.type, r.index}))) return holder->heldPicture();
    return ui::ScratchBitmap();
}

std::string pictureFile(const std::string& programPath) {
    const MappedPath m = mapPath(programPath);
    struct stat st {};
    // A mapping failure, a failed stat or a non-regular path such as a directory all raise the
    // same error, naming the program's path.
    if (!m.ok() || ::stat(m.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) raise(formatMessageText(msg::kCannotOpenFile, programPath));
    return m.path;
}

ui::Surface resourceBitmap(Runtime& rt, int k) {
    fetchResource(rt, k);
    return uiCall([&] { return ui::LoadBitmapData(rt.scratch.data(), rt.scratch.size()); });
}

void loadResourceIcon(Runtime& rt, ui::TIcon& icon, int k) {
    fetchResource(rt, k);
    uiCall([&] { ui::LoadIconData(icon, rt.scratch.data(), rt.scratch.size()); });
}

}  // namespace ferry
