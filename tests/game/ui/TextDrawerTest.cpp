#include "game/ui/TextDrawer.h"

#include "source/system/Settings.h"

#include <gtest/gtest.h>

namespace {

TEST(TextDrawer, DecodesUtf8AndTheTwoCodePages) {
    struct Case {
        std::uint32_t language;
        const char* text;
        std::uint64_t code;
        std::uint32_t bytes;
        std::ptrdiff_t advance; // position of the next character
    } cases[] = {
        {kLanguageEnglish, "A", 0x41, 1, 1},
        {kLanguageEnglish, "\xC3\xA9x", 0xC3A9, 2, 2},
        {kLanguageEnglish, "\xEF\xBC\x91", 0xEFBC91, 3, 3},
        {kLanguageEnglish, "\x80x", 0, 0, 1},       // not a first byte
        {kLanguageEnglish, "\xE3\x80", 0xE380, 2, 2}, // cut short: stops at the terminator
        {kLanguageKorean, "\xB0\xA1", 0xB0A1, 2, 2},
        {kLanguageTraditionalChinese, "a", 0x61, 1, 1},
        {kLanguageKorean, "\x10", 0, 0, 1},
    };
    CTextDrawer* drawer = CTextDrawer::Create();
    ASSERT_NE(drawer, nullptr);
    for (const Case& c : cases) {
        SetTextLanguage(c.language);
        DecodedChar out{};
        const char* next = drawer->DecodeChar(c.text, out);
        EXPECT_EQ(out.code, c.code) << c.text;
        EXPECT_EQ(out.byteCount, c.bytes) << c.text;
        EXPECT_EQ(next - c.text, c.advance) << c.text;
    }
    SetTextLanguage(kLanguageEnglish);
    CTextDrawer::Destroy();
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

} // namespace
