// The disassembler: code positions in its comment column, the statements around a position,
// and hostile images nested far deeper than any program (written as raw bytes, never a
// stack overflow), all of which assemble back to the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "interp/codes.h"
#include "listing/listing.h"

namespace ferry::listing {
namespace {

const char* kProgram =
    "code\n"
    "    stPrint [ \"a ; b\" ] 0\n"  // a ';' inside a text is not a comment
    "again:\n"
    "    stPrint [ tkLiteral 7 2 tkLiteral 7 3 tkAdd ] 11\n"
    "    stJump @again\n";

TEST(Disassembler, ShowsEachStatementsPositionAndStillRoundTrips) {
    const std::vector<uint8_t> image = assemble(kProgram);
    const std::string withPositions = disassemble(image);
    // The empty data section takes 5 bytes: the statements start at 5, 18 and 43.
    EXPECT_NE(withPositions.find("stPrint [ tkLiteral 0 \"a ; b\" ] 0"), std::string::npos);
    EXPECT_NE(withPositions.find("; 5 0x5\n"), std::string::npos) << withPositions;
    EXPECT_NE(withPositions.find("; 18 0x12\n"), std::string::npos) << withPositions;
    EXPECT_NE(withPositions.find("; 43 0x2B\n"), std::string::npos) << withPositions;
    EXPECT_EQ(assemble(withPositions), image);

    const std::string bare = disassemble(image, DisassemblyOptions{false});
    EXPECT_EQ(bare.find("0x12"), std::string::npos);
    EXPECT_EQ(assemble(bare), image);
}

TEST(Disassembler, MarksTheStatementThatHoldsAPosition) {
    const std::vector<uint8_t> image = assemble(kProgram);
    const auto around = statementsAround(image, 30, 5);  // inside the second stPrint
    ASSERT_TRUE(around);
    EXPECT_NE(around->find("=>     stPrint [ tkLiteral 7 2"), std::string::npos) << *around;
    EXPECT_NE(around->find("   L0012:"), std::string::npos) << *around;
    EXPECT_EQ(around->find("=>     stJump"), std::string::npos) << *around;
    EXPECT_FALSE(statementsAround(image, 2, 5));            // in the data section
    EXPECT_FALSE(statementsAround(image, image.size(), 5));  // past the end
}

// An image of `depth` nested built-in calls in one print statement.
std::vector<uint8_t> nestedBuiltins(int depth) {
    std::vector<uint8_t> img = {0, 4, 0, 0, 0, opStatement, stPrint};
    for (int k = 0; k < depth; ++k) img.insert(img.end(), {tkBuiltin, bfLength});
    img.insert(img.end(), {tkLiteral, 7, 0, 0, 0, 0, 0, 0, 0, 0});
    img.insert(img.end(), static_cast<size_t>(depth) + 1, 11);
    img.insert(img.end(), {0, opEndRun});
    return img;
}

// An image of `depth` calls, each followed by the nested run of the next.
std::vector<uint8_t> nestedRuns(int depth) {
    std::vector<uint8_t> img = {0, 4, 0, 0, 0};
    for (int k = 0; k < depth; ++k) img.insert(img.end(), {opStatement, stCall, 0, 0, 0, 0, 0, 33});
    img.insert(img.end(), static_cast<size_t>(depth) + 1, opEndRun);
    return img;
}

TEST(Disassembler, DeepNestingBecomesBytesAndRoundTrips) {
    for (const auto& image : {nestedBuiltins(12000), nestedRuns(7400), nestedBuiltins(kMaxListingNesting - 2)}) {
        const std::string text = disassemble(image);
        EXPECT_EQ(assemble(text), image);
    }
    EXPECT_NE(disassemble(nestedBuiltins(12000)).find("nested more than 1000 deep: written as bytes"), std::string::npos);
    EXPECT_EQ(disassemble(nestedBuiltins(kMaxListingNesting - 2)).find("written as bytes"), std::string::npos);
}

// The hostile images kept from fuzzing, among them one whose routine headers never settle
// in the disassembler's sweeps: each gives a listing that assembles to the same bytes.
TEST(Disassembler, RoundTripsTheKeptFuzzFindings) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FERRY_SOURCE_DIR "/tests/fuzz/regressions")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(assemble(disassemble(image)), image) << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace ferry::listing
