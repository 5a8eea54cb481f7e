// Runs the console's terminal tests (tests/terminal/console_terminal_test.py): whole
// programs in an 80 x 25 tmux pane. They need the ferry tool built next to the test binary
// and python3; without tmux the script skips them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(ConsoleOnTerminal, ProgramsInATmuxPane) {
    namespace fs = std::filesystem;
    const fs::path script = fs::path(__FILE__).parent_path().parent_path() / "terminal" / "console_terminal_test.py";
    const fs::path ferry = fs::current_path() / "ferry";
    if (!fs::exists(script) || !fs::exists(ferry)) GTEST_SKIP() << "needs " << script << " and " << ferry;
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs python3";
    const std::string command = "python3 '" + script.string() + "' --ferry '" + ferry.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
