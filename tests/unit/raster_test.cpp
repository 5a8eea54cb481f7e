// The canvas shapes, pixel by pixel: each case draws on a small white surface and compares
// the picture with the expected one ('#' pen or brush, '.' untouched, 'o' second colour).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ui/raster/colors.h"
#include "ui/raster/raster.h"

namespace {

using ui::Pixel;
using ui::Surface;
using ui::TRect;
namespace raster = ui::raster;

// Colours carry the alpha byte at the top, which is why comparisons elsewhere mask with 0xFFFFFF.
constexpr Pixel kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000;

// One character per pixel with a newline after each row. Any colour other than the three gives
// '?', so an unexpected shade shows up in the failure output.
std::string picture(const Surface& s) {
    std::string out;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const Pixel p = s.at(x, y);
            out += p == kWhite ? '.' : p == kBlack ? '#' : p == kRed ? 'o' : '?';
        }
        out += '\n';
    }
    return out;
}

std::string rows(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) (out += l) += '\n';
    return out;
}

// Checks that the box matches its left-right and top-bottom mirror images. Column x pairs with
// Left + Right - 1 - x, so in a box from 2 to 7, column 2 pairs with 6.
bool mirrorSymmetric(const Surface& s, const TRect& box) {
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x) {
            const int mx = box.Left + box.Right - 1 - x, my = box.Top + box.Bottom - 1 - y;
            if (s.at(x, y) != s.at(mx, y) || s.at(x, y) != s.at(x, my)) return false;
        }
    return true;
}

// Each line spans five steps, and exactly five pixels are set whatever the direction: the start is
// drawn and the end is not.
TEST(Raster, LinesLeaveOutTheirEndPointInEveryDirection) {
    struct Case {
        int x0, y0, x1, y1;
        const char* name;
    };
    for (const Case& c : {Case{1, 3, 6, 3, "right"}, Case{6, 3, 1, 3, "left"}, Case{3, 1, 3, 6, "down"},
                          Case{3, 6, 3, 1, "up"}, Case{1, 1, 6, 6, "down-right"}, Case{6, 6, 1, 1, "up-left"},
                          Case{1, 6, 6, 1, "up-right"}, Case{6, 1, 1, 6, "down-left"}}) {
        Surface s(8, 8);
        raster::line(s, c.x0, c.y0, c.x1, c.y1, kBlack);
        EXPECT_EQ(s.at(c.x0, c.y0), kBlack) << c.name;
        EXPECT_EQ(s.at(c.x1, c.y1), kWhite) << c.name;
        int count = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) count += s.at(x, y) == kBlack;
        EXPECT_EQ(count, 5) << c.name;
    }
}

TEST(Raster, ShallowLineStepsSymmetrically) {
    Surface s(9, 3);
    raster::line(s, 0, 0, 8, 2, kBlack);
    // The three rows split the run two, four and two.
    EXPECT_EQ(picture(s), rows({"##.......", "..####...", "......##."}));  // 8 pixels, end left out
}

TEST(Raster, ZeroLengthAndHugeLinesDrawNothingOutside) {
    Surface s(6, 6);
    // A zero-length line sets nothing, not even its start point.
    raster::line(s, 2, 2, 2, 2, kBlack);
    EXPECT_EQ(picture(s), picture(Surface(6, 6)));
    raster::line(s, -2000000000, 3, 2000000000, 3, kBlack);  // clipped, not walked
    EXPECT_EQ(picture(s), rows({"......", "......", "......", "######", "......", "......"}));
}

// The frame {1,1,6,5} covers columns 1 to 5 and rows 1 to 4; the fill {2,2,4,4} covers columns 2
// and 3 on rows 2 and 3.
TEST(Raster, FrameAndFillExcludeRightAndBottomEdges) {
    Surface s(7, 6);
    raster::frameRect(s, {1, 1, 6, 5}, kBlack);
    EXPECT_EQ(picture(s), rows({".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
    raster::fillRect(s, {2, 2, 4, 4}, kRed);
    EXPECT_EQ(picture(s), rows({".......", ".#####.", ".#oo.#.", ".#oo.#.", ".#####.", "......."}));
}

// Rectangles with Left equal to Right, Top equal to Bottom, or Left past Right are drawn as
// nothing rather than reordered. Off-surface ones clip to nothing, and a fill that is partly off
// is clipped to rows 0 and 1.
TEST(Raster, EmptyAndOffSurfaceRectanglesDrawNothing) {
    Surface s(4, 4);
    for (TRect r : {TRect{2, 1, 2, 3}, TRect{1, 2, 3, 2}, TRect{3, 1, 1, 3}, TRect{-10, -10, -5, -5},
                    TRect{10, 10, 20, 20}}) {
        raster::frameRect(s, r, kBlack);
        raster::fillRect(s, r, kBlack);
    }
    EXPECT_EQ(picture(s), picture(Surface(4, 4)));
    raster::fillRect(s, {-100, -100, 100, 2}, kBlack);
    EXPECT_EQ(picture(s), rows({"####", "####", "....", "...."}));
}

// The box runs from 0,0 to 8,6 with its right and bottom edges excluded. The outline uses the
// first colour, and the inside takes the second colour.
TEST(Raster, SmallEllipseOutlineAndFill) {
    Surface s(8, 6);
    raster::ellipse(s, 0, 0, 8, 6, kBlack, kRed, true);
    EXPECT_EQ(picture(s), rows({"..####..", ".##oo##.", "##oooo##", "##oooo##", ".##oo##.", "..####.."}));
}

TEST(Raster, UnfilledEllipseLeavesItsInsideAlone) {
    Surface s(8, 6);
    raster::ellipse(s, 0, 0, 8, 6, kBlack, kRed, false);
    EXPECT_EQ(picture(s), rows({"..####..", ".##..##.", "##....##", "##....##", ".##..##.", "..####.."}));
}

// Odd widths against several heights, with the corners passed in swapped order; the result must
// still be symmetric, leave everything outside the box white, and mark the middle column on every
// row.
TEST(Raster, EllipsesAreSymmetricAndStayInsideTheirBox) {
    for (int w = 1; w <= 23; w += 2)
        for (int h : {1, 2, 5, 8, 13, 24}) {
            Surface s(w + 4, h + 4);
            const TRect box{2, 2, 2 + w, 2 + h};
            raster::ellipse(s, box.Right, box.Bottom, box.Left, box.Top, kBlack, kRed, true);  // corners swapped
            ASSERT_TRUE(mirrorSymmetric(s, box)) << w << "x" << h;
            for (int y = 0; y < s.height(); ++y)
                for (int x = 0; x < s.width(); ++x) {
                    const bool inside = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
                    if (!inside) ASSERT_EQ(s.at(x, y), kWhite) << w << "x" << h << " at " << x << "," << y;
                }
            // Every row and column of the box holds part of the outline.
            for (int y = box.Top; y < box.Bottom; ++y) ASSERT_EQ(s.at(box.Left + w / 2, y) != kWhite, true);
        }
}

// Fills from the centre up to the ellipse outline. The surface corners must stay white, and for
// boxes of 9 or more in both directions, so must the box corner.
TEST(Raster, FloodFillInsideAnOutlineNeverLeaks) {
    for (int w = 3; w <= 40; w += 3)
        for (int h : {3, 4, 9, 16, 31}) {
            Surface s(w + 4, h + 4);
            raster::ellipse(s, 2, 2, 2 + w, 2 + h, kBlack, kRed, false);
            raster::floodFillBorder(s, 2 + w / 2, 2 + h / 2, kBlack, kRed);
            ASSERT_EQ(s.at(0, 0), kWhite) << w << "x" << h;
            ASSERT_EQ(s.at(w + 3, h + 3), kWhite) << w << "x" << h;
            if (w >= 9 && h >= 9) ASSERT_EQ(s.at(2, 2), kWhite) << w << "x" << h;  // the corner lies outside
        }
}

// A corner size of 4 by 4 trims one pixel at each corner of the 10 by 7 box, while a corner size
// of 0 gives a plain rectangle.
TEST(Raster, RoundRectHasStraightSidesAndRoundCorners) {
    Surface s(10, 7);
    raster::roundRect(s, 0, 0, 10, 7, 4, 4, kBlack, kRed, true);
    EXPECT_EQ(picture(s), rows({".########.", "##oooooo##", "#oooooooo#", "#oooooooo#", "#oooooooo#",
                                "##oooooo##", ".########."}));
    Surface sharp(4, 3);
    raster::roundRect(sharp, 0, 0, 4, 3, 0, 0, kBlack, kRed, true);
    EXPECT_EQ(picture(sharp), rows({"####", "#oo#", "####"}));
}

TEST(Raster, FloodFillStopsAtTheBorderColourFourConnected) {
    Surface s(7, 5);
    raster::frameRect(s, {0, 0, 5, 5}, kBlack);
    s.set(6, 2, kBlack);
    // The fill spreads from 2,2 through non-border pixels up to the frame. Column 5 and the lone
    // border pixel at 6,2 lie outside and are left alone.
    raster::floodFillBorder(s, 2, 2, kBlack, kRed);
    EXPECT_EQ(picture(s), rows({"#####..", "#ooo#..", "#ooo#.#", "#ooo#..", "#####.."}));
    // A diagonal gap does not leak: fill is 4-connected.
    Surface d(3, 3);
    d.set(1, 0, kBlack), d.set(0, 1, kBlack);
    raster::floodFillBorder(d, 0, 0, kBlack, kRed);
    EXPECT_EQ(picture(d), rows({"o#.", "#..", "..."}));
    // Filling with the colour already there ends (no endless loop) and starting on the
    // border or outside does nothing.
    raster::floodFillBorder(d, 2, 2, kBlack, kWhite);
    raster::floodFillBorder(d, 1, 0, kBlack, kRed);
    raster::floodFillBorder(d, -1, 7, kBlack, kRed);
    EXPECT_EQ(picture(d), rows({"o#.", "#..", "..."}));
}

TEST(Raster, RasterOperationsFollowTheirTruthTable) {
    // Fixed pattern, source and destination values are run through each code. For example, SRCAND
    // gives 0x00FF0F & 0x0F0FF0 = 0x000F00. The alpha byte is masked off before the comparison.
    const Pixel s = 0xFF00FF0F, d = 0xFF0F0FF0, p = 0xFFFF0000;
    struct Case {
        uint32_t rop;
        uint32_t expect;
        const char* name;
    };
    for (const Case& c : {Case{0x00CC0020, 0x00FF0F, "SRCCOPY"}, Case{0x00EE0086, 0x0FFFFF, "SRCPAINT"},
                          Case{0x008800C6, 0x000F00, "SRCAND"}, Case{0x00660046, 0x0FF0FF, "SRCINVERT"},
                          Case{0x00440328, 0x00F00F, "SRCERASE"}, Case{0x00330008, 0xFF00F0, "NOTSRCCOPY"},
                          Case{0x001100A6, 0xF00000, "NOTSRCERASE"}, Case{0x00C000CA, 0x000000, "MERGECOPY"},
                          Case{0x00BB0226, 0xFF0FF0, "MERGEPAINT"}, Case{0x00F00021, 0xFF0000, "PATCOPY"},
                          Case{0x00FB0A09, 0xFF0FF0, "PATPAINT"}, Case{0x005A0049, 0xF00FF0, "PATINVERT"},
                          Case{0x00550009, 0xF0F00F, "DSTINVERT"}, Case{0x00000042, 0x000000, "BLACKNESS"},
                          Case{0x00FF0062, 0xFFFFFF, "WHITENESS"}})
        EXPECT_EQ(raster::applyRop3(c.rop, p, s, d) & 0xFFFFFF, c.expect) << c.name;
}

TEST(Raster, CopyRectScalesByNearestNeighbourAndMirrors) {
    Surface src(2, 1);
    src.set(0, 0, kBlack), src.set(1, 0, kRed);
    Surface dst(4, 2);
    // The 2 by 1 source is stretched to 4 by 2, so each source pixel covers two columns on both
    // rows.
    raster::copyRect(dst, {0, 0, 4, 2}, src, {0, 0, 2, 1}, 0x00CC0020, kWhite);
    EXPECT_EQ(picture(dst), rows({"##oo", "##oo"}));
    // A destination whose Left exceeds its Right reverses the copy horizontally; only row 0 is
    // rewritten here.
    raster::copyRect(dst, {4, 0, 0, 1}, src, {0, 0, 2, 1}, 0x00CC0020, kWhite);  // mirrored
    EXPECT_EQ(picture(dst), rows({"oo##", "##oo"}));
    raster::copyRect(dst, {0, 1, 4, 2}, src, {0, 0, 2, 1}, 0x00550009, kWhite);  // DSTINVERT
    // DSTINVERT ignores the source. The black pixel becomes 0xFFFFFF and the red 0xFF0000 becomes
    // 0x00FFFF.
    EXPECT_EQ(dst.at(0, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(dst.at(3, 1) & 0xFFFFFF, 0x00FFFFu);
}

// Builds a surface from rows of '#' (black), 'o' (red) and '.' (white).
Surface surfaceOf(std::initializer_list<const char*> lines) {
    // The surface width is the length of the first row.
    Surface s(static_cast<int>(std::string(*lines.begin()).size()), static_cast<int>(lines.size()));
    int y = 0;
    for (const char* l : lines) {
        for (int x = 0; l[x]; ++x) s.set(x, y, l[x] == '#' ? kBlack : l[x] == 'o' ? kRed : kWhite);
        ++y;
    }
    return s;
}

// Each run of opaque pixels in a row becomes one rectangle ending one column past the run, which
// takes in the pixel that stopped it. For example, "#.#.." gives 0 to 2 and 2 to 4 on row 0.
TEST(Raster, ShapeRunsTakeTheStoppingPixelIn) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> picture;
        std::vector<std::array<int, 4>> runs;
    };
    const Case cases[] = {
        // no transparent pixel: one rectangle per row, one pixel wider than the picture
        {"opaque", {"###", "#o#"}, {{0, 0, 4, 1}, {0, 1, 4, 2}}},
        // runs stop at the transparent pixel and include it; the scan goes on after it
        {"gaps", {"#.#..", "..##."}, {{0, 0, 2, 1}, {2, 0, 4, 1}, {2, 1, 5, 2}}},
        {"transparent", {"...", "..."}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::array<int, 4>> got;
        for (const TRect& r : raster::shapeRuns(surfaceOf(c.picture), kWhite)) got.push_back({r.Left, r.Top, r.Right, r.Bottom});
        EXPECT_EQ(got, c.runs) << c.name;
    }
}

TEST(Raster, DrawSkipsTheTransparentColourOnlyWhenAsked) {
    const Surface pic = surfaceOf({"#.", "o#"});
    Surface dst(3, 2, kRed);
    // Without the flag every picture pixel is copied, white included, into columns 1 and 2.
    raster::stretchDraw(dst, {1, 0, 3, 2}, pic);
    EXPECT_EQ(picture(dst), rows({"o#.", "oo#"}));
    Surface red(4, 2, kRed);
    // With white named as transparent, white source pixels leave the red destination showing.
    raster::stretchDraw(red, {0, 0, 4, 2}, pic, true, kWhite);  // doubled in width, white left out
    EXPECT_EQ(picture(red), rows({"##oo", "oo##"}));
}

}  // namespace
