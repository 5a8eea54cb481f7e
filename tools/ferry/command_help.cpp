/*
 * Holds the help text of every tool command in one constant table and formats it. commandHelp
 * hands out the table, findCommandHelp picks an entry by name, overviewText builds the command
 * list with one aligned line per entry in table order plus shared notes, and commandText builds
 * one command's page from its usage, details and example. The table is the only state and is never
 * changed.
 */
#include "ferry/command_help.h"

namespace ferry::tool {
namespace {

// Each entry gives, in order, the name findCommandHelp matches, the usage line, the one-line
// summary, the details text ending in a newline, and the example command.
constexpr CommandHelp kCommands[] = {
    {"run", "run [--headless] [--script SCRIPT] FILE [ARGS...]", "run the program in a program file",
     "Runs the program image of FILE: a packed executable, a bare program file or a Windows\n"
     "executable of the old compiler. ARGS are the program's own arguments; entry 0 of its\n"
     "command line is FILE. FILE may be - (the program file on standard input).\n"
     "\n"
     "  --headless         windows off screen: no display needed (FERRY_HEADLESS=1)\n"
     "  --script SCRIPT    feed the windows input from a drive script (FERRY_SCRIPT=SCRIPT)\n"
     "\n"
     "Exit status: the program's (0 for every orderly end, 1 after a run-time error).\n",
     "ferry run hello.fry World"},
    {"stand-ins", "stand-ins", "list the Windows library functions Ferry stands in for",
     "Lists the functions of the Windows system libraries (kernel32.dll, user32.dll, ...) that\n"
     "Ferry carries out itself when a program calls them, with their argument and result types.\n"
     "docs/stand-ins.md says how each differs from Windows.\n",
     "ferry stand-ins"},
    {"pack", "pack FILE [-o OUT]", "make a Linux executable of a program file",
     "Writes OUT, a Linux executable: the Ferry runtime followed by FILE's program image and\n"
     "its length. Without -o, OUT is FILE without its .fry extension. OUT is marked executable.\n"
     "\n"
     "  -o, --output OUT   the executable to write (- for standard output)\n",
     "ferry pack hello.fry -o hello && ./hello"},
    {"asm", "asm LISTING [-o OUT]", "assemble a listing into a bare program file",
     "Assembles LISTING (docs/listing-format.md) into a bare program file: the image and its\n"
     "length. Without -o, OUT is LISTING with .fry in place of its .lst extension (standard\n"
     "output when LISTING is -). Errors are reported as FILE:LINE:COL: error: MESSAGE.\n"
     "\n"
     "  -o, --output OUT   the program file to write (- for standard output)\n",
     "ferry asm hello.lst -o hello.fry"},
    {"dis", "dis [--no-positions] [--at POS] FILE", "print the listing of a program file",
     "Prints the listing of FILE's program image; `ferry asm` turns it back into the same\n"
     "bytes. Each statement shows its code position (decimal and hex) in a comment column,\n"
     "the position a run-time error report names.\n"
     "\n"
     "  --no-positions     leave the position comments out\n"
     "  --at POS           print only the statements around code position POS (decimal or\n"
     "                     0x hex), marking the one that holds it with =>\n",
     "ferry dis --at 0x1E hello.fry"},
    {"help", "help [COMMAND]", "show the commands, or one command's usage",
     "Without COMMAND, lists the commands; with one, shows its usage, options and an example.\n"
     "`ferry COMMAND --help` does the same.\n",
     "ferry help dis"},
    {"version", "version", "show Ferry's version", "Prints Ferry's version. -V and --version do the same.\n",
     "ferry --version"},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const CommandHelp> commandHelp() { return kCommands; }

const CommandHelp* findCommandHelp(std::string_view name) {
    // A plain equality test: matching is case-sensitive, the first equal name wins, and an unknown
    // name gives nullptr.
    for (const CommandHelp& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

std::string overviewText() {
    std::string out = "usage: ferry COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const CommandHelp& c : kCommands) {
        std::string line = "  " + std::string(c.usage);
        // Pads each usage to column 40 so the summaries line up: help's 16-character line gets 24
        // spaces, while run's 51-character line, already past the column, still gets one space.
        line.append(line.size() < 40 ? 40 - line.size() : 1, ' ');
        out += line + std::string(c.summary) + "\n";
    }
    // Notes shared by every command follow the list, after a blank line.
    out +=
        "\n"
        "A FILE or LISTING of - is standard input; an OUT of - is standard output.\n"
        "Exit status: 0 success, 1 a program or input error, 2 a usage error.\n"
        "`ferry help COMMAND` shows a command's options and an example.\n";
    return out;
}

std::string commandText(const CommandHelp& c) {
    // Details already end with a newline, so the added one leaves a blank line before example:,
    // and the example is indented two spaces.
    return "usage: ferry " + std::string(c.usage) + "\n\n" + std::string(c.details) + "\nexample:\n  " +
           std::string(c.example) + "\n";
}

}  // namespace ferry::tool
