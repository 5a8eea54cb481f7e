// The console's screen model and code page: cells, colours, pages, offsets and scrolling.
#include <gtest/gtest.h>

#include <string>

#include "interp/console/cp437.h"
#include "interp/console/screen_model.h"
#include "interp/console/terminal_view.h"

namespace ferry {
namespace {

std::string rowText(const ScreenModel& m, int row) {
    std::string s;
    for (int x = 0; x < kScreenColumns; ++x) s += static_cast<char>(cellChar(m.cell(row, x)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(ScreenModel, ColourOperationsBuildTheAttribute) {
    ScreenModel m;
    EXPECT_EQ(m.attribute(), 7);
    m.textColour(14);
    m.textBackground(1);
    EXPECT_EQ(m.attribute(), 30);  // yellow on blue
    m.textColour(4);
    EXPECT_EQ(m.attribute(), 20);
    m.textColour(16 + 2);  // only the low four bits are the colour
    EXPECT_EQ(m.attribute(), 18);
}

TEST(ScreenModel, PokesAndPeeksUseVideoOffsets) {
    ScreenModel m;
    m.screenPoke(0, 65);
    m.screenPoke(1, 31);
    EXPECT_EQ(m.screenPeek(0), 'A');
    EXPECT_EQ(m.screenPeek(1), 31);
    EXPECT_EQ(m.screenCell(1, 1, false), 'A');
    EXPECT_EQ(m.screenCell(1, 1, true), 31);
    m.screenPoke(4001, 99);  // beyond the last offset: nothing
    EXPECT_EQ(m.screenPeek(4001), 0);
    m.screenPoke(160 * 2 + 2 * 5, 0x1FF);  // row 2, column 5: only the low byte is the character
    EXPECT_EQ(m.screenCell(3, 6, false), 0xFF);
    m.screenPoke(3999, 0x4E);  // the last cell's attribute
    EXPECT_EQ(m.screenCell(25, 80, true), 0x4E);
    EXPECT_EQ(m.screenPeek(4000), 0);  // cell 2000 is not on the screen
    EXPECT_EQ(m.screenCell(0, 1, false), 0);
    EXPECT_EQ(m.screenCell(26, 1, false), 0);
}

TEST(ScreenModel, PageWriteFillsCellsAndDropsPastTheEnd) {
    ScreenModel m;
    m.textColour(14);
    m.textBackground(1);
    m.pageWrite(3, std::string(100, 'x'));
    EXPECT_EQ(m.pageX(), 100);
    EXPECT_EQ(m.pagePeek(3, 0), 'x');
    EXPECT_EQ(m.pagePeek(3, 1), 30);
    EXPECT_EQ(m.pagePeek(3, 198), 'x');  // cell 99
    EXPECT_EQ(m.pagePeek(3, 200), 0);    // cell 100 untouched
    EXPECT_EQ(m.pagePeek(2, 0), 0);      // other pages untouched

    m.goTo(80, 25);  // cell 1999: two cells left on the page (1999 and 2000)
    m.pageWrite(5, "abcd");
    EXPECT_EQ(m.pagePeek(5, 3998), 'a');
    EXPECT_EQ(m.pagePeek(5, 4000), 'b');
    EXPECT_EQ(m.pageX(), 83);

    m.goTo(0, 1);  // the page cursor stands before cell 0
    m.pageWrite(6, "pq");
    EXPECT_EQ(m.pagePeek(6, 0), 'q');
}

TEST(ScreenModel, PagePokesKeepTheOtherHalfOfTheCell) {
    ScreenModel m;
    m.pagePoke(2, 10, 0x141);
    m.pagePoke(2, 11, 0x1E);
    EXPECT_EQ(m.pagePeek(2, 10), 0x41);
    EXPECT_EQ(m.pagePeek(2, 11), 0x1E);
    m.pagePoke(2, 4000, 'Z');  // cell 2000 exists on pages
    EXPECT_EQ(m.pagePeek(2, 4000), 'Z');
    m.pagePoke(8, 0, 'Q');  // no page 8
    m.pagePoke(-1, 0, 'Q');
    EXPECT_EQ(m.pagePeek(8, 0), 0);
}

TEST(ScreenModel, PagesCopyToAndFromTheScreen) {
    ScreenModel m;
    m.print("hello");
    m.saveScreen(1);
    EXPECT_EQ(m.pagePeek(1, 0), 'h');
    m.copyPage(1, 4);
    EXPECT_EQ(m.pagePeek(4, 8), 'o');
    m.clear();
    EXPECT_EQ(m.screenPeek(0), ' ');
    m.copyPage(4, 0);
    EXPECT_EQ(rowText(m, 0), "hello");
    m.copyPage(9, 0);  // no such page: nothing
    EXPECT_EQ(rowText(m, 0), "hello");
}

TEST(ScreenModel, PrintWrapsAndScrolls) {
    ScreenModel m;
    m.print("one\r\ntwo");
    EXPECT_EQ(rowText(m, 0), "one");
    EXPECT_EQ(rowText(m, 1), "two");
    EXPECT_EQ(m.cursorX(), 3);
    EXPECT_EQ(m.cursorY(), 1);
    m.print(std::string(80, 'w'));  // from column 3: wraps onto row 2
    EXPECT_EQ(rowText(m, 2), std::string(3, 'w'));
    m.clear();
    for (int i = 0; i < 30; ++i) m.print(std::to_string(i) + "\r\n");
    EXPECT_EQ(rowText(m, 0), "6");
    EXPECT_EQ(rowText(m, 23), "29");
    EXPECT_EQ(m.cursorY(), 24);
    EXPECT_EQ(m.scrollCount(), 6u);
    EXPECT_EQ(m.print("\a\a"), 2);
}

TEST(ScreenModel, GoToTakesBytesAndRefusesOffScreenPositions) {
    ScreenModel m;
    m.goTo(10 + 256, 5);
    EXPECT_EQ(m.cursorX(), 9);
    EXPECT_EQ(m.cursorY(), 4);
    m.goTo(81, 3);  // off the screen: the cursor stays, the page cursor moves
    EXPECT_EQ(m.cursorX(), 9);
    EXPECT_EQ(m.pageX(), 80);
    m.setCursorShape(0);
    EXPECT_FALSE(m.cursorVisible());
    m.setCursorShape(101);  // refused
    EXPECT_FALSE(m.cursorVisible());
    m.setCursorShape(50);
    EXPECT_TRUE(m.cursorVisible());
}

TEST(TerminalView, AttributesMapToTheTerminalsSixteenColours) {
    struct Case {
        uint16_t attribute;
        const char* sgr;
    } cases[] = {
        {7, "\x1b[0m"},             // light grey on black: the terminal's own colours
        {30, "\x1b[0;93;44m"},      // yellow on blue
        {20, "\x1b[0;31;44m"},      // red on blue
        {0x70, "\x1b[0;30;47m"},    // black on light grey
        {0x0F, "\x1b[0;97m"},       // white
        {0xC6, "\x1b[0;33;101m"},   // brown on light red
        {0x4007, "\x1b[0;7m"},      // reverse video
        {0x8009, "\x1b[0;4;94m"},   // underlined light blue
    };
    for (const Case& c : cases) {
        std::string out;
        TerminalView::appendAttribute(out, c.attribute);
        EXPECT_EQ(out, c.sgr) << c.attribute;
    }
}

TEST(Cp437, EveryByteShowsOneCharacterAndReadsBack) {
    EXPECT_EQ(cp437ToUnicode(0xC9), U'╔');
    EXPECT_EQ(cp437ToUnicode(0xB0), U'░');
    EXPECT_EQ(cp437ToUnicode(0x82), U'é');
    EXPECT_EQ(cp437ToUnicode(1), U'☺');
    for (int b = 32; b < 256; ++b) EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
    EXPECT_EQ(unicodeToCp437(U'€'), -1);
    std::string s;
    appendCp437Glyph(s, 0xDB);
    EXPECT_EQ(s, "\xe2\x96\x88");
}

}  // namespace
}  // namespace ferry
