// The drive-script reader: every command's operands, targets, keys, and the line a bad
// command stops at.
#include <gtest/gtest.h>

#include "ui/script/drive_script.h"

namespace {

using namespace ui::script;

TEST(DriveScript, ReadsEveryCommandWithItsOperands) {
    const Script s = parse(
        "# a comment\n"
        "\n"
        "wait 250\n"
        "click \"OK\"\n"
        "click #TBitBtns:2 10 12 right\r\n"
        "dblclick #32:0\n"
        "key \"Form1\" Ctrl+S\n"
        "type \"Name\" hello\n"
        "close \"Main window\"\n"
        "snap \"Main window\" main.png\n"
        "menu \"File|Open\"\n"
        "answer No\n"
        "drag \"Mover\" 5 6 -40 25\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.commands.size(), 11u);
    EXPECT_EQ(s.commands[0].kind, Kind::Wait);
    EXPECT_EQ(s.commands[0].milliseconds, 250);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[1].kind, Kind::Click);
    EXPECT_EQ(s.commands[1].target.caption, "OK");
    EXPECT_FALSE(s.commands[1].hasPoint);
    // A target written as # with a name, a colon and an index fills typeName and index; the two
    // numbers after it set hasPoint with x and y, and a trailing right sets right.
    const Command& c = s.commands[2];
    EXPECT_EQ(c.target.typeName, "TBitBtns");
    EXPECT_EQ(c.target.index, 2);
    EXPECT_TRUE(c.hasPoint);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, 12);
    EXPECT_TRUE(c.right);
    EXPECT_EQ(s.commands[3].kind, Kind::DblClick);
    // When the part after # is a number, it goes to typeCode instead of typeName.
    EXPECT_EQ(s.commands[3].target.typeCode, 32);
    EXPECT_EQ(s.commands[3].target.index, 0);
    // Key, type, snap, menu and answer keep their last operand whole in text, so Ctrl+S and
    // File|Open come back unchanged.
    EXPECT_EQ(s.commands[4].text, "Ctrl+S");
    EXPECT_EQ(s.commands[5].text, "hello");
    EXPECT_EQ(s.commands[6].kind, Kind::Close);
    EXPECT_EQ(s.commands[7].text, "main.png");
    EXPECT_EQ(s.commands[8].text, "File|Open");
    EXPECT_EQ(s.commands[9].text, "No");
    const Command& d = s.commands[10];
    EXPECT_EQ(d.kind, Kind::Drag);
    EXPECT_EQ(d.target.caption, "Mover");
    EXPECT_EQ(d.x, 5);
    EXPECT_EQ(d.y, 6);
    // Drag reads a start point and then a second pair of numbers, which may be negative.
    EXPECT_EQ(d.toX, -40);
    EXPECT_EQ(d.toY, 25);
}

TEST(DriveScript, StopsAtTheFirstBadLineNamingIt) {
    struct Case {
        const char* line;
        const char* why;
    };
    for (const Case& c : {Case{"jump \"OK\"", "line 2: unknown command 'jump'"},
                          Case{"click OK", "line 2: bad operands for click"},
                          Case{"click \"OK", "line 2: unclosed quote"},
                          Case{"wait soon", "line 2: bad operands for wait"},
                          Case{"key \"Form1\" Hyper+Q", "line 2: bad operands for key"},
                          Case{"click #TBitBtns 1 2", "line 2: bad operands for click"},
                          Case{"dblclick \"A\" 1 2 right", "line 2: bad operands for dblclick"},
                          Case{"drag \"A\" 1 2 3", "line 2: bad operands for drag"}}) {
        const Script s = parse(std::string("wait 1\n") + c.line + "\nwait 2\n");
        EXPECT_EQ(s.commands.size(), 1u) << c.line;
        // rfind at position 0 only checks that the error starts with the expected text, so more
        // text may follow it.
        EXPECT_EQ(s.error.rfind(c.why, 0), 0u) << c.line << " gave " << s.error;
    }
}

// Ctrl with a letter gives that letter's control character: S gives 19, and a gives 1 even with
// shift. Alt, the F keys and Left give no character, a capital letter sets shift, and modifier
// names match in any case.
TEST(DriveScript, KeysGiveTheirVirtualKeyAndCharacter) {
    struct Case {
        const char* name;
        int vk;
        char ch;
        bool shift, ctrl, alt;
    };
    for (const Case& c : {Case{"Enter", 0x0D, '\r', false, false, false}, Case{"Esc", 0x1B, 27, false, false, false},
                          Case{"F1", 0x70, 0, false, false, false}, Case{"F12", 0x7B, 0, false, false, false},
                          Case{"a", 'A', 'a', false, false, false}, Case{"A", 'A', 'A', true, false, false},
                          Case{"Ctrl+S", 'S', 19, false, true, false}, Case{"ctrl+shift+a", 'A', 1, true, true, false},
                          Case{"Alt+X", 'X', 0, false, false, true}, Case{"7", '7', '7', false, false, false},
                          Case{"Shift+Tab", 0x09, '\t', true, false, false}, Case{"Left", 0x25, 0, false, false, false}}) {
        const auto k = parseKey(c.name);
        ASSERT_TRUE(k.has_value()) << c.name;
        EXPECT_EQ(k->virtualKey, c.vk) << c.name;
        EXPECT_EQ(k->character, c.ch) << c.name;
        EXPECT_EQ(k->shift, c.shift) << c.name;
        EXPECT_EQ(k->ctrl, c.ctrl) << c.name;
        EXPECT_EQ(k->alt, c.alt) << c.name;
    }
    // An empty name, an unknown modifier, a modifier with no key, F25 and a known name with extra
    // letters are all rejected.
    for (const char* bad : {"", "F25", "Hyper+A", "Ctrl+", "Enterx"}) EXPECT_FALSE(parseKey(bad).has_value()) << bad;
}

}  // namespace
