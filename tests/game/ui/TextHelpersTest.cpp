// The shared text rules: glyph cells by language, the special characters, the byte
// classes of both encodings, the tag letters and digits, where French keeps its space,
// the screens' language tests, and the icon map the pad tags read.
#include "game/ui/text/CommonSheet.h"
#include "game/ui/text/TextHelpers.h"
#include "source/system/Settings.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

namespace {

// These ids run from 0 to 6 without a gap. The tests below use 7 as a language that none of them
// names.
constexpr std::uint32_t kEnglish = 0, kFrench = 1, kGerman = 2, kItalian = 3, kKorean = 4, kSpanish = 5, kChinese = 6;

// English and Spanish use 32-pixel cells on a 512 by 1024 sheet, so 16 cells make a row and index
// 17 is column 1, row 1. The Korean and Chinese sheets are 4096 wide with 128 cells to a row, so
// 129 is column 1, row 1 and 127 is the last cell of row 0.
TEST(TextHelpersTest, GlyphCellsFollowTheLanguagesSheet) {
    struct Case {
        std::uint32_t language, index;
        // For Korean the flag adds 2048 pixels to the row's y, half the height of the sheet: index
        // 129 goes from 32 to 32 + 2048.
        bool secondHalf;
        float u, v;
    } cases[] = {
        {kEnglish, 17, false, 0.0625f, 0.03125f},                 // (1 x 32 / 512, 1 x 32 / 1024)
        {kSpanish, 17, true, 0.0625f, 0.03125f},                  // the flag is the two-byte sheets' only
        {kKorean, 129, true, 32.0f / 4096, (32.0f + 2048) / 4096},
        {kChinese, 129, false, 32.0f / 4096, 32.0f / 4096},
        {kChinese, 127, false, 127.0f * 32 / 4096, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.index);
        // No cell has a negative position, so a call that writes nothing fails the comparison
        // instead of passing on a leftover value.
        float uv[2] = {-1.0f, -1.0f};
        text::GlyphCellPosition(c.language, c.index, c.secondHalf, uv);
        EXPECT_FLOAT_EQ(uv[0], c.u);
        EXPECT_FLOAT_EQ(uv[1], c.v);
    }
    // The two start values differ, and both calls for language 7 share the array, so a write by
    // either one to either coordinate shows up.
    float uv[2] = {-1.0f, -2.0f};
    text::GlyphCellPosition(7, 17, false, uv);
    text::SpecialCellPosition(7, 17, false, uv);
    EXPECT_EQ(uv[0], -1.0f) << "another language leaves the position";
    EXPECT_EQ(uv[1], -2.0f);
    // Special cells lie at the bottom of the sheet: index 3 starts at x 60 and y 4064, which is
    // 4096 - 32. With the flag set, the same index moves one 32-pixel row up, to 4032.
    text::SpecialCellPosition(kKorean, 3, false, uv);
    EXPECT_FLOAT_EQ(uv[0], 60.0f / 4096);
    EXPECT_FLOAT_EQ(uv[1], 4064.0f / 4096);
    text::SpecialCellPosition(kKorean, 3, true, uv);
    EXPECT_FLOAT_EQ(uv[1], 4032.0f / 4096);
}

// A language outside the list answers 0 to all four questions. The replacement character is the
// blank in the one-byte languages but the asterisk in Korean and Chinese, so code must not assume
// that a replaced character is invisible.
TEST(TextHelpersTest, SpecialCharactersAndCountsByLanguage) {
    struct Case {
        std::uint32_t language, count, blank, asterisk, replacement;
    } cases[] = {
        {kEnglish, 336, 0x20, 0x2A, 0x20},          {kItalian, 336, 0x20, 0x2A, 0x20},
        {kKorean, 3339, 0xA1A0, 0xA3AA, 0xA3AA},    {kChinese, 13741, 0xA140, 0xA1AF, 0xA1AF},
        {7, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(text::GlyphCount(c.language), c.count);
        EXPECT_EQ(text::BlankChar(c.language), c.blank);
        EXPECT_EQ(text::AsteriskChar(c.language), c.asterisk);
        EXPECT_EQ(text::ReplacementChar(c.language), c.replacement);
    }
}

// Korean leads run 0xA1..0xFA, which holds 0xE3: the table's ranges decide.
TEST(TextHelpersTest, LeadBytesByTheLanguagesRanges) {
    // The rows sit on both sides of each range edge. The latin ranges are 0x80..0x9F and
    // 0xE0..0xFC, the two-byte range is 0xA1..0xFA, and they overlap from 0xE0 to 0xFA. A byte
    // alone therefore cannot tell a lead; the language has to come with it.
    struct Case {
        unsigned char byte;
        bool latin, twoByte;
    } cases[] = {
        {0x7F, false, false}, {0x80, true, false}, {0x9F, true, false}, {0xA0, false, false},
        {0xA1, false, true},  {0xDF, false, true}, {0xE0, true, true},  {0xE3, true, true},
        {0xFA, true, true},   {0xFB, true, false}, {0xFC, true, false}, {0xFD, false, false},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print a number; an unsigned char would be streamed as a raw
        // character.
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(text::IsTwoByteLead(kEnglish, c.byte), c.latin);
        EXPECT_EQ(text::IsTwoByteLead(kFrench, c.byte), c.latin);
        EXPECT_EQ(text::IsTwoByteLead(kKorean, c.byte), c.twoByte);
        EXPECT_EQ(text::IsTwoByteLead(kChinese, c.byte), c.twoByte);
    }
}

// The lead length is 0 both for plain ASCII and for bytes that cannot start a character, so it
// can't be used to test validity: 0x7F and 0xC1 both give 0, but only 0x7F is a valid first byte.
// Leads of five and six bytes are accepted here, though standard UTF-8 stops at four.
TEST(TextHelpersTest, Utf8ByteClasses) {
    struct Case {
        unsigned char byte;
        std::uint32_t lead;
        bool continuation, validFirst;
    } cases[] = {
        {0x00, 0, false, true}, {0x7F, 0, false, true}, {0x80, 0, true, false}, {0xBF, 0, true, false},
        {0xC1, 0, false, false}, {0xC2, 2, false, true}, {0xDF, 2, false, true}, {0xE0, 3, false, true},
        {0xEF, 3, false, true}, {0xF0, 4, false, true}, {0xF7, 4, false, true}, {0xF8, 5, false, true},
        {0xFB, 5, false, true}, {0xFC, 6, false, true}, {0xFD, 6, false, true}, {0xFE, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(text::Utf8LeadLength(c.byte), c.lead);
        EXPECT_EQ(text::IsUtf8Continuation(c.byte), c.continuation);
        EXPECT_EQ(text::IsUtf8ValidFirst(c.byte), c.validFirst);
        // The expected value comes from the byte itself: 0x7F is the last single byte, 0x80 the
        // first that is not.
        EXPECT_EQ(text::IsUtf8SingleByte(c.byte), c.byte < 0x80);
    }
    EXPECT_TRUE(text::IsPrintableAscii(0x20));
    // The upper bound is inclusive, so the DEL control code 0x7F counts as printable.
    EXPECT_TRUE(text::IsPrintableAscii(0x7F));
    EXPECT_FALSE(text::IsPrintableAscii(0x1F));
    EXPECT_FALSE(text::IsPrintableAscii(0x80));
    EXPECT_TRUE(text::IsEscape(27));
    // In ASCII '@' comes just before 'A' and '[' just after 'Z', so these two catch a range that
    // is one too wide.
    EXPECT_TRUE(text::IsLetter('Z') && text::IsLetter('a') && !text::IsLetter('@') && !text::IsLetter('['));
}

// Tag letters are upper case only, and their index follows the order E, F, I, G, D, not the
// alphabet. '\0' must give -1 too, which a search that also matches a string's terminator would
// get wrong.
TEST(TextHelpersTest, TagLettersAndDigits) {
    struct Case {
        char letter;
        std::int32_t index;
    } letters[] = {{'E', 0}, {'F', 1}, {'I', 2}, {'G', 3}, {'D', 4}, {'H', -1}, {'e', -1}, {'\0', -1}};
    for (const Case& c : letters) {
        EXPECT_EQ(text::GetGrammarTagIndex(c.letter), c.index) << c.letter;
        EXPECT_EQ(text::IsGrammarTagLetter(c.letter), c.index >= 0) << c.letter;
    }
    // A tag digit counts 0 to 9 and then A to Z as 10 to 35, and splits into value / 4 and value %
    // 4: 'Z' is 35 = 8 x 4 + 3. Any other character tried here reads as 0, so the caller can't
    // tell it from a real '0'.
    struct Digit {
        char c;
        std::uint32_t value, quarter, remainder;
    } digits[] = {{'0', 0, 0, 0}, {'9', 9, 2, 1}, {'A', 10, 2, 2}, {'Z', 35, 8, 3}, {'a', 0, 0, 0}, {'/', 0, 0, 0}};
    for (const Digit& d : digits) {
        EXPECT_EQ(text::TagDigitValue(d.c), d.value) << d.c;
        // No digit can yield 99, as the largest quarter is 8, so a zero result proves that both
        // outputs were written.
        std::uint32_t quarter = 99, remainder = 99;
        text::SplitTagDigit(d.c, &quarter, &remainder);
        EXPECT_EQ(quarter, d.quarter) << d.c;
        EXPECT_EQ(remainder, d.remainder) << d.c;
    }
}

// French keeps a space before ? ! : ; and only French does.
TEST(TextHelpersTest, BreakOpportunities) {
    // The first character decides: the end of the text, a newline or a space allows a break, and
    // "a " does not, although a space follows. In French the character after the space is looked
    // at as well, and a lone space still breaks because only the terminator follows it.
    struct Case {
        const char* at;
        std::uint32_t language;
        bool breaks;
    } cases[] = {
        {" ?", kFrench, false}, {" !", kFrench, false}, {" :", kFrench, false}, {" ;", kFrench, false},
        {" ,", kFrench, true},  {" ?", kEnglish, true}, {" ?", kGerman, true},  {"", kFrench, true},
        {"\n?", kFrench, true}, {"a ", kFrench, false}, {" ", kFrench, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.at << "' in " << c.language);
        EXPECT_EQ(text::IsBreakOpportunity(c.at, c.language), c.breaks);
    }
    // With the flag set, the newline and the one space after it are both skipped, which gives s +
    // 2. Without it the newline stops the skip at once, but a space at the very start is still
    // skipped.
    const char* s = "\n word";
    EXPECT_EQ(text::SkipLineStart(s, true), s + 2);
    EXPECT_EQ(text::SkipLineStart(s, false), s) << "the newline stays unless asked";
    EXPECT_EQ(text::SkipLineStart(s + 1, false), s + 2);
    const char* two = "  x";
    EXPECT_EQ(text::SkipLineStart(two, true), two + 1) << "one space only";
}

class LanguageTestsTest : public ArchiveFixture {};

// The three tests take no argument and read the language last set, so each case has to set it
// first. English answers no to all three.
TEST_F(LanguageTestsTest, TheScreensLanguageTests) {
    // The language is shared state that outlives this test, so it is kept here and put back at the
    // end.
    const std::uint32_t saved = GetTextLanguage();
    struct Case {
        std::uint32_t language;
        bool french, korean, chinese;
    } cases[] = {{kFrench, true, false, false}, {kKorean, false, true, false}, {kChinese, false, false, true},
                 {kEnglish, false, false, false}};
    for (const Case& c : cases) {
        SetTextLanguage(c.language);
        EXPECT_EQ(IsFrenchLanguage(), c.french) << c.language;
        EXPECT_EQ(IsKoreanLanguage(), c.korean) << c.language;
        EXPECT_EQ(IsTraditionalChinese(), c.chinese) << c.language;
    }
    // EXPECT failures do not leave the test, so the restore is reached even after a mismatch.
    SetTextLanguage(saved);
}

} // namespace


namespace {

// Icon numbers come from texts: the map's holes and anything past it give no icon.
TEST(CommonIconTest, TheIconMapAndItsBounds) {
    // A sprite of -1 stands for a null result. The map is not a plain offset: 6 gives 163, but 7
    // gives 166 and 9 gives 164. The holes at 21 and 22 lie between valid icons, so a bounds check
    // alone is not enough.
    struct Case {
        std::int32_t icon, sprite;
    } cases[] = {{0, 157}, {6, 163},   {7, 166},  {8, 167},  {9, 164},  {10, 165}, {11, 168}, {12, 171},
                 {13, 169}, {14, 172}, {15, 170}, {16, 173}, {17, 176}, {18, 177}, {19, 174}, {20, 175},
                 {21, -1},  {22, -1},  {23, 178}, {24, 179}, {25, -1},  {35, -1},  {-1, -1}};
    for (const Case& c : cases) {
        const SpriteDef* def = GetCommonIconSprite(c.icon);
        if (c.sprite < 0) {
            EXPECT_EQ(def, nullptr) << c.icon;
        } else {
            // This has to be an ASSERT, because the next line dereferences the pointer.
            ASSERT_NE(def, nullptr) << c.icon;
            EXPECT_EQ(def->cell, c.sprite) << c.icon;
        }
    }
}

} // namespace
