// A text print job on the default printer. Text is sent as it is written; the printer prints
// the job when it is finished. With FERRY_PRINTER_FILE=PATH in the environment the job goes
// to that file instead: each finished job's text is appended to it (the way to print on a
// machine without a printer, and to test printing).
#pragma once

#include <string>
#include <string_view>

namespace ferry {

class PrintJob {
public:
    PrintJob() = default;
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    bool isOpen() const { return open_; }
    // Starts a job named `title`. Returns "" or the reason it cannot start.
    std::string start(const std::string& title);
    // Adds text to the job. Returns "" or the reason it failed.
    std::string write(std::string_view text);
    // Finishes the job (the printer prints it). Returns "" or the reason it failed.
    std::string finish();

private:
    bool open_ = false;
    bool toFile_ = false;
    std::string filePath_;
    std::string text_;         // a file job's text, appended to the file when it is finished
    std::string destination_;  // a printer job's destination and number
    int job_ = 0;
};

}  // namespace ferry
