/*
 * Runs a PrintJob either into the file named by FERRY_PRINTER_FILE or through the print service.
 * The service's library is opened on first use, and its functions are looked up by name into Cups.
 * start chooses the path and opens the job. write buffers text for a file job or streams it to the
 * service. finish appends the buffer to the file or closes the service document, and the
 * destructor cancels a service job still open. Every failure comes back as a message, with an
 * empty string meaning success.
 */
#include "platform/print_job.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace ferry {
namespace {

// The print service's library, loaded at the first print job so that programs that never
// print do not load it (nor the many libraries it needs) at start.
struct Cups {
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsCreateJob) createJob = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsCancelJob2) cancelJob = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    // This is true only when the library opened and all eight symbols resolved. A service job
    // opens only after start has checked it, so write, finish and the destructor call the pointers
    // unchecked.
    bool loaded = false;

    Cups() {
        void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        // Stores dlsym's result cast to the member's own pointer type and reports whether it was
        // found. The && chain stops at the first missing symbol.
        auto get = [&](auto& fn, const char* name) { fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name)); return fn != nullptr; };
        loaded = get(getNamedDest, "cupsGetNamedDest") && get(freeDests, "cupsFreeDests") &&
                 get(createJob, "cupsCreateJob") && get(startDocument, "cupsStartDocument") &&
                 get(writeRequestData, "cupsWriteRequestData") && get(finishDocument, "cupsFinishDocument") &&
                 get(cancelJob, "cupsCancelJob2") && get(lastErrorString, "cupsLastErrorString");
    }
};

const Cups& cups() {
    // A function-local static, so the library is opened at the first call only and its result is
    // shared by every later job.
    static const Cups api;
    return api;
}

std::string cupsFailure() {
    const char* why = cups().lastErrorString();
    // Falls back to a fixed text when the service gives a null or empty error string.
    return std::string("Printing failed: ") + (why && *why ? why : "the print service did not answer");
}

}  // namespace

PrintJob::~PrintJob() {
    // A job never finished is not printed.
    if (open_ && !toFile_) cups().cancelJob(CUPS_HTTP_DEFAULT, destination_.c_str(), job_, 0);
}

std::string PrintJob::start(const std::string& title) {
    // Drops text buffered by an earlier file job that was started again without being finished.
    text_.clear();
    if (const char* file = std::getenv("FERRY_PRINTER_FILE"); file && *file) {
        // Fail now, as a printer that cannot be reached fails at the start of the job.
        const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return std::string("Cannot open printer file ") + file + ": " + std::strerror(errno);
        ::close(fd);
        toFile_ = true;
        filePath_ = file;
        open_ = true;
        return {};
    }
    const Cups& api = cups();
    if (!api.loaded) return "There is no default printer currently selected (the print service library libcups.so.2 is missing)";
    cups_dest_t* dest = api.getNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return "There is no default printer currently selected";
    // The name is copied before freeDests releases dest, because the later calls and the
    // destructor still need it.
    destination_ = dest->name;
    const int job = api.createJob(CUPS_HTTP_DEFAULT, dest->name, title.c_str(), dest->num_options, dest->options);
    api.freeDests(1, dest);
    if (job == 0) return cupsFailure();
    // The final 1 marks this as the job's last document. Any status but HTTP_STATUS_CONTINUE
    // cancels the job just created, so no empty job stays queued.
    if (api.startDocument(CUPS_HTTP_DEFAULT, destination_.c_str(), job, title.c_str(), CUPS_FORMAT_TEXT, 1) !=
        HTTP_STATUS_CONTINUE) {
        api.cancelJob(CUPS_HTTP_DEFAULT, destination_.c_str(), job, 0);
        return cupsFailure();
    }
    job_ = job;
    toFile_ = false;
    open_ = true;
    return {};
}

std::string PrintJob::write(std::string_view text) {
    if (!open_) return "Printer is not currently printing";
    if (toFile_) {
        text_.append(text);
        return {};
    }
    if (text.empty()) return {};
    if (cups().writeRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) != HTTP_STATUS_CONTINUE) return cupsFailure();
    return {};
}

std::string PrintJob::finish() {
    if (!open_) return {};
    // Cleared first, so the job counts as closed even when finishing fails. A second finish then
    // returns "", and the destructor does not cancel it.
    open_ = false;
    if (!toFile_) {
        if (cups().finishDocument(CUPS_HTTP_DEFAULT, destination_.c_str()) != IPP_STATUS_OK) return cupsFailure();
        return {};
    }
    std::string text;
    // The swap leaves text_ empty for the next job even if the file cannot be written.
    text.swap(text_);
    const int fd = ::open(filePath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return "Cannot open printer file " + filePath_ + ": " + std::strerror(errno);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // Interrupted writes are retried, and short writes continue from done. For example, with
        // 10 bytes, a write of 6 and then one of 4 ends with done at 10. A zero-byte write counts
        // as an error.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = errno;
            ::close(fd);
            return "Printer file write error: " + std::string(std::strerror(e));
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return "Printer file write error: " + std::string(std::strerror(errno));
    return {};
}

}  // namespace ferry
