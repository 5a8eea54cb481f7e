// Runs the console's terminal and pipe tests (tests/terminal/console_terminal_test.py): whole
// programs in an 80 x 25 tmux pane and with pipes. They need the runtime built next to the
// test binary and python3; tmux-less machines skip the terminal half inside the script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(ConsoleOnTerminal, ProgramsUnderTmuxAndOnPipes) {
    namespace fs = std::filesystem;
    const fs::path script = fs::path(__FILE__).parent_path().parent_path() / "terminal" / "console_terminal_test.py";
    const fs::path runtime = fs::current_path() / "ferry-runtime";
    if (!fs::exists(script) || !fs::exists(runtime)) GTEST_SKIP() << "needs " << script << " and " << runtime;
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs python3";
    const std::string command = "python3 '" + script.string() + "' --runtime '" + runtime.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
