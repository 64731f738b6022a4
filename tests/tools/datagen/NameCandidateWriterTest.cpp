// The Chinese name candidates the generator files by the Bopomofo symbol of each
// character's first Mandarin reading.
#include "game/ui/flow/NameCandidates.h"
#include "tools/datagen/NameCandidateWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The expected groups show that the whole syllable decides, not its first letter: "zhōng" files
// under 14 but "zài" under 18, and "ào", "ān" and "áng" get 25, 27 and 29 though all start with
// the same vowel. A reading that fits no group, the empty one included, gives -1.
TEST(NameCandidateWriter, ReadingsFileUnderTheirFirstBopomofoSymbol) {
    struct Case {
        const char* reading;
        std::int32_t group;
    } const cases[] = {
        {"bā", 0},    {"pǎo", 1},   {"mā", 2},    {"fēi", 3},  {"dà", 4},    {"lǘ", 7},    {"gè", 8},
        {"hm", 10},   {"jiā", 11},  {"xué", 13},  {"zhōng", 14}, {"chī", 15}, {"shì", 16},  {"rén", 17},
        {"zài", 18},  {"cǎo", 19},  {"sān", 20},  {"ā", 21},   {"ō", 22},    {"é", 23},    {"ài", 24},
        {"ào", 25},   {"ōu", 26},   {"ān", 27},   {"ēn", 28},  {"áng", 29},  {"ér", 30},   {"yī", 31},
        {"yáng", 31}, {"wǔ", 32},   {"wēng", 32}, {"yú", 33},  {"yuè", 33},  {"yōng", 33}, {"ěi", -1},
        {"ēng", -1},  {"ng", -1},   {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(datagen::PinyinGroup(c.reading), c.group) << c.reading;
}

TEST(NameCandidateWriter, TheHanDatabaseFillsEveryGroupButTheFirstVowel) {
    std::string text, error;
    ASSERT_TRUE(datagen::ReadUnihanReadings(datagen::UnihanReadingsPath(), text, error)) << error;
    const std::vector<std::uint8_t> file = datagen::BuildNameCandidateFile(text);
    // The parser is told the same capacity the buffer is sized with, so the two must change
    // together.
    std::vector<std::uint16_t> storage(kChineseCandidateCapacity);
    NameCandidateTable table;
    ASSERT_TRUE(ParseNameCandidates(file.data(), static_cast<std::uint32_t>(file.size()), storage.data(),
                                    kChineseCandidateCapacity, &table));
    // Every group reaches its size but ㄚ, for which Big5 has three characters.
    for (std::int32_t g = 0; g < 34; ++g) EXPECT_EQ(table.Size(g), g == 21 ? 3u : kChineseGroupCaps[g]) << g;
    // A fixed number, unlike the loop above, which takes its expected sizes from the caps table
    // itself.
    EXPECT_EQ(table.codeCount, 7524u);
    for (std::int32_t g = 0; g < 34; ++g) {
        const std::uint16_t* first = table.codes + table.Offset(g);
        // Codes ascend within each group; equal neighbours would pass, so this does not rule out
        // duplicates.
        EXPECT_TRUE(std::is_sorted(first, first + table.Size(g))) << g;
    }
    // The search stays inside the group's own slice, so a character filed under another group
    // counts as missing.
    auto inGroup = [&table](std::uint16_t code, std::int32_t g) {
        const std::uint16_t* first = table.codes + table.Offset(g);
        return std::find(first, first + table.Size(g), code) != first + table.Size(g);
    };
    EXPECT_TRUE(inGroup(0xA44B, 0));  // 八 bā
    EXPECT_TRUE(inGroup(0xA448, 17)); // 人 rén
    EXPECT_TRUE(inGroup(0xA4A4, 14)); // 中 zhōng
    EXPECT_TRUE(inGroup(0xA440, 31)); // 一 yī
    EXPECT_TRUE(inGroup(0xA8E0, 30)); // 兒 ér
    // A damaged or missing file is reported.
    EXPECT_FALSE(datagen::ReadUnihanReadings("/nonexistent/Unihan_Readings.txt.bz2", text, error));
    EXPECT_NE(error.find("unicode-data"), std::string::npos);
    // The one line holds a Cantonese reading and no Mandarin one, so the result has no bytes at
    // all.
    EXPECT_TRUE(datagen::BuildNameCandidateFile("U+4E00\tkCantonese\tjat1\n").empty());
}

} // namespace
