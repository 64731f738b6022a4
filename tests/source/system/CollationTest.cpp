/*
 * Checks how names are ordered for sorting, through a small text drawer that strips markup, splits
 * UTF-8 and counts how often it is called. Latin-script languages compare by alphabet rank and
 * depend on that drawer, while Korean and Traditional Chinese compare plain bytes. The sort cache
 * tests first record the answers without the cache, then open it and expect the same answers, with
 * the call count showing when the cached ranks were used. The last test polls the system dialog
 * for its automatic answer.
 */
#include "source/system/Collation.h"

#include "source/system/Settings.h"
#include "source/system/SystemDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A plain UTF-8 decoder standing in for the UI's text drawer; it also drops "<..>"
// as markup, to show that names are compared after markup removal.
class Utf8Text final : public ICollationText {
public:
    // Compacts the text in place: the write position never passes the read position, so no second
    // buffer is needed. Each name that is ranked afresh adds one to the count, which is how the
    // cache tests tell a stored rank from a new one.
    bool PreprocessTags(char* text, std::uint32_t) override {
        ++expansions;
        char* out = text;
        for (const char* p = text; *p; ++p) {
            if (*p == '<') {
                while (*p && *p != '>') ++p;
                // An unclosed '<' runs to the terminator. Leaving here keeps the loop's own step
                // from moving past the end of the text.
                if (!*p) break;
                continue;
            }
            *out++ = *p;
        }
        *out = '\0';
        return true;
    }
    // The code is the character's raw bytes packed with the first byte highest, not its Unicode
    // number: é is stored as C3 A9 and gives 0xC3A9, the form CollationRank takes.
    const char* DecodeCharacter(const char* p, std::uint64_t* code, bool* decoded) const override {
        const unsigned char first = static_cast<unsigned char>(*p);
        // Bytes 0x80 to 0xC1 cannot begin a character. They get length 0, are reported as not
        // decoded and are stepped over one byte at a time, so a scan still moves forward.
        const int length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
        *decoded = length > 0;
        *code = 0;
        for (int i = 0; i < length && (i == 0 || p[i]); ++i) *code = (*code << 8) | static_cast<unsigned char>(p[i]);
        return p + (length ? length : 1);
    }
    std::uint32_t expansions = 0;
};

class CollationTest : public testing::Test {
protected:
    void SetUp() override { SetCollationText(&text); }
    // The drawer is a member of the fixture, so its pointer is withdrawn before the fixture is
    // destroyed. The language goes back to English because it outlives the test.
    void TearDown() override {
        SetCollationText(nullptr);
        SetTextLanguage(kLanguageEnglish);
    }
    Utf8Text text;
};

TEST_F(CollationTest, NameTable) {
    // Built by append: GCC 12 under TSan takes the inlined concatenation for an
    // out-of-bounds copy.
    std::string longA(1535, 'a'), longB(1535, 'a');
    // Both names are now 1,536 bytes long and differ only in the last one. They count as equal
    // only if that byte is cut off, and then either order of arguments gives -1.
    longA += 'b';
    longB += 'c';
    struct Case {
        std::uint32_t language;
        const char* a;
        const char* b;
        std::int32_t expected;
    } cases[] = {
        {kLanguageEnglish, "apple", "Apple", 1},
        {kLanguageEnglish, "\u00C9a", "Ea", 1},        // É ranks 16, E 14
        {kLanguageEnglish, "\u00C0z", "Ba", -1},       // every A comes before B
        {kLanguageFrench, "A 1", "A2", -1},            // digits and spaces have no rank
        {kLanguageEnglish, "A2", "A 1", -1},
        {kLanguageEnglish, "same", "same", -1},        // equal names never compare as 0
        {kLanguageGerman, "Zoe", "\u00DF", -1},        // ß is last
        {kLanguageEnglish, "b", "a", 1},
        {kLanguageEnglish, "", "", -1},
        {kLanguageEnglish, "a", "", 1},
        {kLanguageEnglish, "<red>b", "a<blue>", 1},   // markup is removed first
        {kLanguageEnglish, longA.c_str(), longB.c_str(), -1}, // cut at 1,536 bytes: equal
        {kLanguageEnglish, longB.c_str(), longA.c_str(), -1},
        {kLanguageKorean, "A2", "A 1", 1},             // plain bytes
        {kLanguageKorean, "same", "same", 0},
        {kLanguageTraditionalChinese, "\xB0\xA1", "a", 1}, // bytes compare unsigned
        {kLanguageEnglish, nullptr, nullptr, 0},
        {kLanguageEnglish, nullptr, "a", -1},
        {kLanguageEnglish, "a", nullptr, 1},
    };
    for (const Case& c : cases) {
        SetTextLanguage(c.language);
        EXPECT_EQ(CompareNames(c.a, c.b), c.expected)
            << (c.a ? std::string(c.a).substr(0, 12) : "null") << " / " << (c.b ? std::string(c.b).substr(0, 12) : "null");
    }
}

TEST_F(CollationTest, WithoutATextDrawerLatinNamesDoNotOrder) {
    SetCollationText(nullptr);
    // With no drawer the Latin comparison has no ranks to work with and answers 0, even for
    // different names. Korean still orders them because it does not need the drawer.
    EXPECT_EQ(CompareNames("a", "b"), 0);
    SetTextLanguage(kLanguageKorean);
    EXPECT_EQ(CompareNames("a", "b"), -1);
}

TEST_F(CollationTest, TheSortCacheExpandsEachNameOnceAndAnswersAsTheLongWay) {
    std::string longA(1535, 'a'), longB(1535, 'a');
    longA += 'b';
    longB += 'c';
    const char* pairs[][2] = {{"apple", "Apple"}, {"same", "same"}, {"<red>b", "a<blue>"}, {"", ""},
                              {"a", ""},          {"A 1", "A2"},    {longA.c_str(), longB.c_str()}};
    std::vector<std::int32_t> longWay;
    // These answers are taken before the cache is opened, so they are the reference for the cached
    // ones.
    for (const auto& p : pairs) longWay.push_back(CompareNames(p[0], p[1]));
    OpenNameSortCache();
    for (std::size_t i = 0; i < std::size(pairs); ++i) EXPECT_EQ(CompareNames(pairs[i][0], pairs[i][1]), longWay[i]) << i;
    const char* lower = pairs[0][0];
    const char* upper = pairs[0][1];
    // The loop above has already ranked both names, so counting from zero here shows whether the
    // stored ranks are used in either argument order.
    text.expansions = 0;
    EXPECT_EQ(CompareNames(lower, upper), 1);
    EXPECT_EQ(CompareNames(upper, lower), -1);
    EXPECT_EQ(text.expansions, 0u) << "both names were ranked before";

    // The same buffer holding another name of the same length is ranked again.
    char reused[2] = "c";
    EXPECT_EQ(CompareNames(reused, "b"), 1);
    // Address and length stay the same while the content changes from "c" to "a". A cache that
    // recognised names by those two alone would repeat the answer 1.
    reused[0] = 'a';
    EXPECT_EQ(CompareNames(reused, "b"), -1);

    // Nested opens keep it; another thread compares the long way meanwhile.
    OpenNameSortCache();
    // This closes only the inner open. The outer one still holds, so the ranks found earlier must
    // survive.
    CloseNameSortCache();
    text.expansions = 0;
    EXPECT_EQ(CompareNames(lower, upper), 1);
    EXPECT_EQ(text.expansions, 0u);
    // The cache belongs to the thread that opened it: the open in here gives no access to the
    // stored ranks, and both names are expanded again. The join must come before the count is
    // read, since the counter is a plain integer.
    std::thread([lower, upper] {
        OpenNameSortCache();
        EXPECT_EQ(CompareNames(lower, upper), 1);
        CloseNameSortCache();
    }).join();
    EXPECT_EQ(text.expansions, 2u);
    CloseNameSortCache();
    text.expansions = 0;
    EXPECT_EQ(CompareNames(lower, upper), 1);
    EXPECT_EQ(text.expansions, 2u) << "closed: the long way again";
}

TEST_F(CollationTest, PastItsTableTheSortCacheComparesTheLongWay) {
    // More names than the cache holds, in pairs whose order alternates.
    std::vector<std::string> names;
    // The run of b's grows from 1 to 7 and the letter after it alternates between c and a. "bc0"
    // against "bba1" gives 1, since c follows b; "bba1" against "bbbc2" gives -1. The number makes
    // every name distinct, though digits have no rank.
    for (int i = 0; i < 1300; ++i) names.push_back(std::string(1 + i % 7, 'b') + (i % 2 ? "a" : "c") + std::to_string(i));
    std::vector<std::int32_t> longWay;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) longWay.push_back(CompareNames(names[i].c_str(), names[i + 1].c_str()));
    OpenNameSortCache();
    std::uint32_t same = 0;
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        same += CompareNames(names[i].c_str(), names[i + 1].c_str()) == longWay[i] ? 1 : 0;
    CloseNameSortCache();
    EXPECT_EQ(same, names.size() - 1);
}

TEST(Collation, AlphabetRanks) {
    // Upper and lower case of a letter are neighbours, the capital first: A is 0 and a is 1.
    EXPECT_EQ(CollationRank('A'), 0);
    EXPECT_EQ(CollationRank('a'), 1);
    EXPECT_EQ(CollationRank(0xC3A9), 17); // é
    EXPECT_EQ(CollationRank(0xC39F), 82); // ß
    EXPECT_EQ(CollationRank('1'), -1);
    EXPECT_EQ(CollationRank(0xC3B8), -1); // ø has no rank
}

TEST(SystemDialog, TheFirstPollClosesWithYes) {
    SystemDialog& dialog = SystemDialog::Instance();
    dialog.Show("Save failed", SystemDialog::kYesNo);
    // This poll still answers 0, but it is also what closes the dialog, so the order of these
    // checks matters. The next poll gives 1 for yes, and Close sets the answer back to 0.
    EXPECT_EQ(dialog.GetAnswer(), 0);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.GetAnswer(), 1);
    dialog.Close();
    EXPECT_EQ(dialog.GetAnswer(), 0);
}

} // namespace
