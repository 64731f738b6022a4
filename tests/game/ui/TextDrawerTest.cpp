#include "game/ui/TextDrawer.h"

#include "game/ui/prim/UIColor.h"
#include "game/ui/text/GlyphTables.h"
#include "source/system/Settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Layout never reads the texture: any non-null handle makes the glyphs visible.
TextureHandle FakeFont() { return reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)); }

class TextDrawerLanguage {
public:
    explicit TextDrawerLanguage(std::uint32_t language) {
        CTextDrawer::Destroy();
        SetTextLanguage(language);
        drawer = CTextDrawer::Create();
        drawer->UseFontTexture(FakeFont());
    }
    ~TextDrawerLanguage() {
        CTextDrawer::Destroy();
        SetTextLanguage(kLanguageEnglish);
    }
    void Begin(float size = 32.0f, float x = 0.0f, float y = 0.0f) {
        const float pos[2] = {x, y};
        const float box[2] = {size, size};
        drawer->Begin(pos, box, 0, 15);
    }
    CTextDrawer* drawer;
};

struct Sprites {
    CPrimSprt s[64];
    bool Visible(std::uint32_t i) const { return (s[i].Flags() & kPrimHiddenBit) == 0; }
};

// The cell of a glyph on the Latin page.
void ExpectLatinCell(const CPrimSprt& s, std::uint32_t glyph) {
    EXPECT_FLOAT_EQ(s.uv[0], static_cast<float>(glyph % 16 * 32) / 512.0f) << glyph;
    EXPECT_FLOAT_EQ(s.uv[1], static_cast<float>(glyph / 16 * 32) / 1024.0f) << glyph;
}

TEST(TextDrawer, DecodesUtf8AndTheTwoCodePages) {
    struct Case {
        std::uint32_t language;
        const char* text;
        std::uint64_t code;
        std::uint32_t bytes;
        std::ptrdiff_t advance; // position of the next character
        std::uint32_t glyph;
        float width;
    } cases[] = {
        {kLanguageEnglish, "A", 0x41, 1, 1, 49, 24},
        {kLanguageEnglish, "\xC3\xA9x", 0xC3A9, 2, 2, 125, 17},
        {kLanguageEnglish, "\xE2\x82\xAC", 0xE282AC, 3, 3, 0, 32}, // not on the page: the blank cell
        {kLanguageEnglish, "\xEF\xBC\x91", 0xEFBC91, 3, 3, 6, 32},
        {kLanguageEnglish, "\x80x", 0, 0, 1, 0, 0},       // not a first byte
        {kLanguageEnglish, "\xE3\x80", 0xE380, 2, 2, 0, 32}, // cut short: stops at the terminator
        {kLanguageKorean, "\xB0\xA1", 0xB0A1, 2, 2, 989, 32},
        {kLanguageKorean, "\xA1\xA0", 0xA1A0, 2, 2, 0, 32},
        {kLanguageKorean, "\x10", 0, 0, 1, 0, 0},
        {kLanguageKorean, "\xB0", 0, 0, 1, 0, 0}, // a lead byte before the terminator
        {kLanguageTraditionalChinese, "a", 0x61, 1, 1, 0x41, 18},
        {kLanguageTraditionalChinese, "\xA1\x40", 0xA140, 2, 2, 0, 32},
    };
    for (const Case& c : cases) {
        TextDrawerLanguage t(c.language);
        DecodedChar out{};
        const char* next = t.drawer->DecodeChar(c.text, out);
        EXPECT_EQ(out.code, c.code) << c.text;
        EXPECT_EQ(out.byteCount, c.bytes) << c.text;
        EXPECT_EQ(next - c.text, c.advance) << c.text;
        EXPECT_EQ(out.glyph, c.glyph) << c.text;
        EXPECT_FLOAT_EQ(out.advance, c.width) << c.text;
    }
}

TEST(TextDrawer, CodeTablesAndFinalConsonants) {
    EXPECT_EQ(glyphs::KoreanCodes()[989], 0xB0A1);
    EXPECT_EQ(glyphs::KoreanCodes()[glyphs::kKoreanCodeCount - 1], 0xC8FE);
    EXPECT_EQ(glyphs::ChineseCodes()[glyphs::kChineseCodeCount - 1], 0xF9FE);
    EXPECT_EQ(glyphs::FindCode(glyphs::ChineseCodes(), glyphs::kChineseCodeCount, 0xC8A1), -1);
    EXPECT_EQ(glyphs::KoreanFinalClass(989), 1u); // B0A1, open
    EXPECT_EQ(glyphs::KoreanFinalClass(990), 0u); // B0A2, final nieun
    EXPECT_EQ(glyphs::KoreanFinalClass(993), 2u); // B0A5, final rieul
    EXPECT_EQ(glyphs::KoreanFinalClass(3), 0u);   // a symbol
    {
        TextDrawerLanguage t(kLanguageTraditionalChinese);
        // Below the table's first code: looked up as the missing-character code.
        EXPECT_EQ(t.drawer->GetGlyphIndex(0x8140), t.drawer->GetGlyphIndex(0xA1AF));
        EXPECT_NE(t.drawer->GetGlyphIndex(0xA1AF), 0u);
    }
    // Every code of both pages reaches Unicode through the platform's code pages.
    for (std::uint32_t korean = 0; korean < 2; ++korean) {
        const std::uint16_t* codes = korean ? glyphs::KoreanCodes() : glyphs::ChineseCodes();
        const std::uint32_t count = korean ? glyphs::kKoreanCodeCount : glyphs::kChineseCodeCount;
        for (std::uint32_t i = 1; i < count; ++i) ASSERT_LT(codes[i - 1], codes[i]) << i;
    }
}

TEST(TextDrawer, SmallStringHelpers) {
    TextDrawerLanguage t(kLanguageEnglish);
    char text[] = "caf\xC3\xA9";
    CTextDrawer::RemoveLastChar(text);
    EXPECT_STREQ(text, "caf");
    char empty[] = "";
    CTextDrawer::RemoveLastChar(empty);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(t.drawer->CountChars("a\xC3\xA9\x80z"), 3u);
    EXPECT_TRUE(t.drawer->StartsWithVowel("\xC3\x89t\xC3\xA9"));
    EXPECT_FALSE(t.drawer->StartsWithVowel("\xC3\xA7" "a"));
    EXPECT_TRUE(t.drawer->ContainsLatinLetter("12a", 3));
    EXPECT_FALSE(t.drawer->ContainsLatinLetter("12a", 2));
}

TEST(TextDrawer, LatinLayoutBreaksWordsAndDropsTheBreakingSpace) {
    TextDrawerLanguage t(kLanguageEnglish);
    Sprites out;
    struct Case {
        const char* text;
        float wrap;
        std::uint32_t used;
        float x[8], y[8];
    } cases[] = {
        // The first word is wider than the line: a break before it, then wherever the
        // rest of the word still does not fit (A advances 24).
        {"AAAAAA", 100, 6, {0, 0, 0, 24, 48, 72}, {32, 64, 96, 96, 96, 96}},
        // The space that would pass the limit breaks the line and is dropped.
        {"AAAA AAA", 100, 7, {0, 24, 48, 72, 0, 24, 48}, {0, 0, 0, 0, 32, 32, 32}},
    };
    for (const Case& c : cases) {
        t.Begin();
        t.drawer->wrapWidth = c.wrap;
        ASSERT_EQ(t.drawer->Draw(out.s, c.text, 64), c.used) << c.text;
        for (std::uint32_t i = 0; i < c.used; ++i) {
            EXPECT_FLOAT_EQ(out.s[i].rect[0], c.x[i]) << c.text << " sprite " << i;
            EXPECT_FLOAT_EQ(out.s[i].rect[1], c.y[i]) << c.text << " sprite " << i;
        }
        float extent[2];
        const float size[2] = {32, 32};
        EXPECT_EQ(t.drawer->Measure(c.text, size, 0, extent, c.wrap), c.used) << c.text;
    }
}

TEST(TextDrawer, WordLookAheadAnswersAlikeWithAndWithoutTags) {
    // A reset tag before every word adds nothing but makes each look-ahead walk the
    // word: the layout must not change (an over-long word would differ, the tag being
    // one more place to break at).
    TextDrawerLanguage t(kLanguageEnglish);
    std::string plain, tagged;
    for (int i = 0; i < 40; ++i) {
        const std::string word(static_cast<std::size_t>(3 + i % 7), static_cast<char>('a' + i % 26));
        plain += word + (i % 9 == 8 ? "\n" : " ");
        tagged += "\x1BR" + word + (i % 9 == 8 ? "\n" : " ");
    }
    for (float size : {32.0f, 27.3f}) {
        Sprites a, b;
        static CPrimSprt bigA[512], bigB[512];
        t.Begin(size);
        t.drawer->wrapWidth = 700;
        const std::uint32_t usedA = t.drawer->Draw(bigA, plain.c_str(), 512);
        t.Begin(size);
        t.drawer->wrapWidth = 700;
        const std::uint32_t usedB = t.drawer->Draw(bigB, tagged.c_str(), 512);
        ASSERT_EQ(usedA, usedB);
        for (std::uint32_t i = 0; i < usedA; ++i) {
            ASSERT_FLOAT_EQ(bigA[i].rect[0], bigB[i].rect[0]) << size << " sprite " << i;
            ASSERT_FLOAT_EQ(bigA[i].rect[1], bigB[i].rect[1]) << size << " sprite " << i;
        }
    }
}

TEST(TextDrawer, FrenchPunctuationTakesABlankBeforeIt) {
    TextDrawerLanguage t(kLanguageFrench);
    Sprites out;
    t.Begin();
    ASSERT_EQ(t.drawer->Draw(out.s, "oui!", 64), 5u);
    ExpectLatinCell(out.s[3], 0); // the blank
    EXPECT_FLOAT_EQ(out.s[4].rect[0], 24 + 19 + 9 + 12); // capital O
    t.Begin();
    ASSERT_EQ(t.drawer->Draw(out.s, "oui !", 64), 6u);
    EXPECT_FLOAT_EQ(out.s[5].rect[0], 24 + 19 + 9 + 12 + 12);
    // With one slot left the pair does not fit: the drawer stops before it.
    t.Begin();
    EXPECT_EQ(t.drawer->Draw(out.s, "oui!", 4), 3u);
    EXPECT_FALSE(out.Visible(3));
}

TEST(TextDrawer, CapitalisesTheFirstCharacterOnly) {
    TextDrawerLanguage t(kLanguageEnglish);
    Sprites out;
    t.Begin();
    ASSERT_EQ(t.drawer->Draw(out.s, "\xC3\xA9" "a", 8), 2u);
    ExpectLatinCell(out.s[0], 120); // capital E acute
    EXPECT_FLOAT_EQ(out.s[1].rect[0], 21);
    t.Begin();
    t.drawer->Draw(out.s, "1\xC3\xA9", 8); // the flag is spent on the digit
    ExpectLatinCell(out.s[1], 125);
    t.Begin();
    t.drawer->SetCapitalizeFirst(0);
    t.drawer->Draw(out.s, "a\x1B" "F4b", 8);
    ExpectLatinCell(out.s[0], 81);
    ExpectLatinCell(out.s[1], 50); // ESC F 4 capitalises the next one
}

TEST(TextDrawer, ShrinksWidthsOnlyAndRestoresTheSize) {
    TextDrawerLanguage t(kLanguageEnglish);
    Sprites out;
    t.Begin();
    const std::string twenty(20, '2'); // advance 20 each: 400 wide
    ASSERT_EQ(t.drawer->Draw(out.s, twenty.c_str(), 64, false, 320.0f), 20u);
    EXPECT_FLOAT_EQ(out.s[0].rect[2] - out.s[0].rect[0], 32 * 0.8f);
    EXPECT_FLOAT_EQ(out.s[0].rect[3] - out.s[0].rect[1], 32);
    EXPECT_FLOAT_EQ(out.s[1].rect[0], 16);
    EXPECT_FLOAT_EQ(t.drawer->glyphSize[0], 32);

    // Four lines into two: the factor stops at 0.7.
    t.Begin();
    t.drawer->wrapGlyphs = 1;
    ASSERT_EQ(t.drawer->Draw(out.s, "A\nA\nA\nA", 64, false, 0.0f, 2.0f), 4u);
    EXPECT_FLOAT_EQ(out.s[0].rect[2] - out.s[0].rect[0], 32 * 0.7f);
    EXPECT_FLOAT_EQ(out.s[3].rect[1], 96);
}

TEST(TextDrawer, PadsWithSpacesAndAlignsTheBlock) {
    TextDrawerLanguage t(kLanguageEnglish);
    Sprites out;
    t.Begin();
    ASSERT_EQ(t.drawer->Draw(out.s, "ABCDE", 8, true), 5u);
    for (std::uint32_t i = 5; i < 8; ++i) {
        EXPECT_TRUE(out.Visible(i));
        EXPECT_TRUE(t.drawer->IsSpaceGlyphSprite(out.s[i]));
        EXPECT_FLOAT_EQ(out.s[i].rect[0], 24 + 22 + 22 + 23 + 21);
    }
    EXPECT_EQ(t.drawer->outlineMode, 0u) << "a padded draw leaves no outline to the next caller";

    t.Begin(32, 500, 100);
    t.drawer->align = 4;
    t.drawer->Draw(out.s, "AB", 8);
    EXPECT_FLOAT_EQ(out.s[0].rect[0], 500 - 23);
    EXPECT_FLOAT_EQ(out.s[0].rect[1], 100 - 16);
}

TEST(TextDrawer, ColourMarkAndPadTags) {
    TextDrawerLanguage t(kLanguageEnglish);
    Sprites out;
    t.Begin();
    ASSERT_EQ(t.drawer->Draw(out.s, "A\x1B" "C3B\x1BRC", 8), 3u);
    EXPECT_EQ(out.s[0].color.Word(), GetTextColor(0).Word());
    EXPECT_EQ(out.s[1].color.Word(), GetTextColor(6).Word());
    EXPECT_EQ(out.s[2].color.Word(), GetTextColor(0).Word());

    // Marks 30..32 are 12 x their scale wide in the Latin-script languages.
    t.Begin(40);
    ASSERT_EQ(t.drawer->Draw(out.s, "\x1BMUA", 8), 2u);
    EXPECT_FLOAT_EQ(out.s[0].rect[2] - out.s[0].rect[0], 24);
    EXPECT_FLOAT_EQ(out.s[1].rect[0], 24);

    // Pad icons advance by their fixed width, not scaled; 12 and 14 trade places.
    t.Begin(16);
    ASSERT_EQ(t.drawer->Draw(out.s, "\x1BPBA", 8), 2u);
    EXPECT_FLOAT_EQ(out.s[1].rect[0], 64);
    EXPECT_EQ(t.drawer->MapPadIcon(21) + t.drawer->MapPadIcon(22), 1u);
    t.drawer->swapPadIcons = 1;
    EXPECT_EQ(t.drawer->MapPadIcon(12), 14u);
    EXPECT_EQ(t.drawer->MapPadIcon(14), 12u);

    // A drawing control puts its punctuation at the tag.
    t.Begin();
    ASSERT_EQ(t.drawer->Draw(out.s, "A\x1B" "F7", 8), 2u);
    ExpectLatinCell(out.s[1], 17);
    // Tags cut short by the terminator stop there.
    for (const char* cut : {"A\x1B", "A\x1BP", "A\x1B" "E1", "A\x1B" "C"}) {
        t.Begin();
        EXPECT_EQ(t.drawer->Draw(out.s, cut, 8), 1u) << cut;
    }
}

TEST(TextDrawer, KoreanMarksAndParticles) {
    TextDrawerLanguage t(kLanguageKorean);
    Sprites out;
    t.Begin();
    ASSERT_EQ(t.drawer->Draw(out.s, "\x1BMU", 8), 1u);
    EXPECT_FLOAT_EQ(out.s[0].rect[2] - out.s[0].rect[0], 64);

    struct Case {
        const char* syllable;
        char group; // the start code: '0' group 0, '4' group 1
        char shown;
    } cases[] = {
        {"\xB0\xA1", '0', 'Y'}, // open syllable: the vowel form
        {"\xB0\xA2", '0', 'X'}, // final consonant: the consonant form
        {"\xB0\xA5", '0', 'X'}, // final rieul, group 0: a consonant
        {"\xB0\xA5", '4', 'Y'}, // final rieul, group 1: like an open syllable
    };
    for (const Case& c : cases) {
        const char g = c.group;
        const std::string text = std::string("\x1BK") + g + c.syllable + "\x1BK" + char(g + 1) + "X\x1BK" + char(g + 2) +
                                 "Y\x1BK" + char(g + 3);
        t.Begin();
        const std::uint32_t used = t.drawer->Draw(out.s, text.c_str(), 16);
        // Start, syllable, first-form tag, [first form], second-form tag, [second form],
        // end: the tags take a slot each and draw nothing.
        ASSERT_EQ(used, 6u) << c.syllable << g;
        const std::uint32_t at = c.shown == 'X' ? 3 : 4;
        EXPECT_FLOAT_EQ(out.s[at].uv[0], (c.shown - 32) * 20.0f / 4096.0f) << c.syllable << g;
    }
}

TEST(TextDrawer, ChineseForbiddenLineStartsAndEnds) {
    TextDrawerLanguage t(kLanguageTraditionalChinese);
    Sprites out;
    t.Begin();
    t.drawer->wrapWidth = 64;
    // A full-width comma at the right limit stays on the line.
    ASSERT_EQ(t.drawer->Draw(out.s, "\xA4\x40\xA4\x40\xA1\x41\xA4\x40", 8), 4u);
    EXPECT_FLOAT_EQ(out.s[2].rect[0], 64);
    EXPECT_FLOAT_EQ(out.s[2].rect[1], 0);
    EXPECT_FLOAT_EQ(out.s[3].rect[1], 32);
    // An opening corner bracket whose box would reach the limit moves on.
    t.Begin();
    t.drawer->wrapWidth = 64;
    ASSERT_EQ(t.drawer->Draw(out.s, "\xA4\x40\xA1\x75", 8), 2u);
    EXPECT_FLOAT_EQ(out.s[1].rect[0], 0);
    EXPECT_FLOAT_EQ(out.s[1].rect[1], 32);
    // Half-width ASCII is half a glyph wide and advances by its own table.
    t.Begin();
    ASSERT_EQ(t.drawer->Draw(out.s, "ab", 8), 2u);
    EXPECT_FLOAT_EQ(out.s[0].rect[2], 16);
    EXPECT_FLOAT_EQ(out.s[1].rect[0], 18);
}

TEST(TextDrawer, FontlessDrawLaysOutHidden) {
    TextDrawerLanguage t(kLanguageEnglish);
    t.drawer->UseFontTexture(nullptr);
    Sprites out;
    t.Begin();
    EXPECT_EQ(t.drawer->Draw(out.s, "AB", 8), 2u);
    EXPECT_FALSE(out.Visible(0));
    EXPECT_FLOAT_EQ(out.s[1].rect[0], 24);
    EXPECT_EQ(t.drawer->Draw(out.s, nullptr, 8, true), 0u);
}

TEST(TextDrawer, LendsItsDecoderToNameCollationWhileItExists) {
    SetTextLanguage(kLanguageEnglish);
    EXPECT_EQ(CompareNames("apple", "Apple"), 0);
    CTextDrawer* drawer = CTextDrawer::Create();
    EXPECT_EQ(CTextDrawer::Create(), drawer);
    EXPECT_EQ(CompareNames("apple", "Apple"), 1);
    EXPECT_EQ(CompareNames("\xC3\x89" "a", "Ea"), 1);
    CTextDrawer::Destroy();
    EXPECT_EQ(CTextDrawer::Get(), nullptr);
    EXPECT_EQ(CompareNames("apple", "Apple"), 0);
}

// ---------------------------------------------------------------- grammar passes

std::string Preprocess(CTextDrawer* drawer, const char* text, const TagParams* params, std::uint32_t size = 256) {
    char buffer[2048] = {};
    std::strncpy(buffer, text, sizeof buffer - 1);
    drawer->PreprocessTags(buffer, size, params);
    return buffer;
}

TEST(TextDrawer, ConditionsNestAndInvalidTagsStay) {
    TextDrawerLanguage t(kLanguageEnglish);
    TagParams params;
    params.Clear();
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\x1B" "E021yes\x1B" "E301no\x1B" "E401.", "yes."},  // kind 2: protagonist 0 always exists
        {"\x1B" "E031yes\x1B" "E301no\x1B" "E401.", "no."},
        // Inside a hidden branch nothing evaluates or shows until its end.
        {"\x1B" "E031a\x1B" "E021b\x1B" "E401c\x1B" "E401d", "d"},
        // An else or an end with nothing open is kept in the text.
        {"x\x1B" "E401y", "x\x1B" "E401y"},
        {"x\x1B" "E101y", "x\x1B" "E101y"},
        // Out-of-range codes are invalid too.
        {"\x1B" "EZ01z", "\x1B" "EZ01z"},
    };
    for (const Case& c : cases) EXPECT_EQ(Preprocess(t.drawer, c.text, &params), c.expected) << c.text;

    // Twelve levels: the eleventh level is the last, the twelfth open stays as text.
    std::string deep;
    for (int i = 0; i < 12; ++i) deep += "\x1B" "E021";
    deep += "!";
    const std::string result = Preprocess(t.drawer, deep.c_str(), &params);
    EXPECT_EQ(result, "\x1B" "E021!");
}

TEST(TextDrawer, NumbersPluralsAndGermanArticles) {
    TagParams params;
    params.Clear();
    params.counts[1] = 12;
    params.counts[2] = 0;
    {
        TextDrawerLanguage t(kLanguageEnglish);
        EXPECT_EQ(Preprocess(t.drawer, "n=\x1BG1", &params), "n=12");
        EXPECT_EQ(Preprocess(t.drawer, "n=\x1BG1", nullptr), "n=");
        EXPECT_EQ(Preprocess(t.drawer, "\x1B" "E502one\x1B" "E602many\x1B" "E702", &params), "many");
    }
    {
        TextDrawerLanguage t(kLanguageFrench);
        EXPECT_EQ(Preprocess(t.drawer, "\x1B" "E502one\x1B" "E602many\x1B" "E702", &params), "one");
    }
    {
        TextDrawerLanguage t(kLanguageGerman);
        EXPECT_EQ(Preprocess(t.drawer, "\x1B" "F2\x1B" "D0x\x1B" "D0", &params), "dem xder ");
        EXPECT_STREQ(CTextDrawer::GetGermanArticle(14, 0, -1), "r");
        EXPECT_STREQ(CTextDrawer::GetGermanArticle(14, 0, 6), "");
        EXPECT_STREQ(CTextDrawer::GetGermanArticle(20, 0, -1), "");
        // A drawing control stays for the drawer.
        EXPECT_EQ(Preprocess(t.drawer, "a\x1B" "F7", &params), "a\x1B" "F7");
    }
    {
        TextDrawerLanguage t(kLanguageKorean);
        EXPECT_EQ(Preprocess(t.drawer, "\x1BG1", &params), "\x1BG1") << "no grammar in Korean";
    }
}

TEST(TextDrawer, PassesStayInsideTheBufferAndCutOnCharacters) {
    TextDrawerLanguage t(kLanguageEnglish);
    TagParams params;
    params.Clear();
    const char* longText = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    // Seven bytes hold three whole characters and the terminator.
    char small[16] = {};
    std::strcpy(small, longText);
    t.drawer->PreprocessTags(small, 7, &params);
    EXPECT_STREQ(small, "\xC3\xA9\xC3\xA9\xC3\xA9");
    // A text longer than the work buffer is cut at it.
    std::string big(2000, 'a');
    std::vector<char> buffer(big.begin(), big.end());
    buffer.push_back('\0');
    t.drawer->PreprocessTags(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &params);
    EXPECT_EQ(std::strlen(buffer.data()), CTextDrawer::kWorkBytes - 1);
    // An inserted word past the 128-byte limit reaches the text cut.
    std::string word(300, 'w');
    params.texts[1] = word.c_str();
    EXPECT_EQ(Preprocess(t.drawer, "\x1BI0G1", &params).size(), 128u);
}

} // namespace
