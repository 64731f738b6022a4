#include "source/system/Collation.h"

#include "source/system/Settings.h"
#include "source/system/SystemDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A plain UTF-8 decoder standing in for the UI's text drawer; it also drops "<..>"
// as markup, to show that names are compared after markup removal.
class Utf8Text final : public ICollationText {
public:
    bool PreprocessTags(char* text, std::uint32_t) override {
        char* out = text;
        for (const char* p = text; *p; ++p) {
            if (*p == '<') {
                while (*p && *p != '>') ++p;
                if (!*p) break;
                continue;
            }
            *out++ = *p;
        }
        *out = '\0';
        return true;
    }
    const char* DecodeCharacter(const char* p, std::uint64_t* code, bool* decoded) const override {
        const unsigned char first = static_cast<unsigned char>(*p);
        const int length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
        *decoded = length > 0;
        *code = 0;
        for (int i = 0; i < length && (i == 0 || p[i]); ++i) *code = (*code << 8) | static_cast<unsigned char>(p[i]);
        return p + (length ? length : 1);
    }
};

class CollationTest : public testing::Test {
protected:
    void SetUp() override { SetCollationText(&text); }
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
    EXPECT_EQ(CompareNames("a", "b"), 0);
    SetTextLanguage(kLanguageKorean);
    EXPECT_EQ(CompareNames("a", "b"), -1);
}

TEST(Collation, AlphabetRanks) {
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
    EXPECT_EQ(dialog.GetAnswer(), 0);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.GetAnswer(), 1);
    dialog.Close();
    EXPECT_EQ(dialog.GetAnswer(), 0);
}

} // namespace
