/*
 * Applies a list of language numbers one after another and reads back the locale name and process
 * code page after each. The order of the rows matters, because an unknown number must leave the
 * state of the row before it.
 */
#include "platform/TextCodePage.h"
#include "source/system/DeviceLocale.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceLocale, EachLanguageSetsItsLocaleAndCodePageAndOthersChangeNothing) {
    struct Case {
        std::uint32_t language;
        const char* locale;
        std::uint32_t codePage;
    };
    const Case cases[] = {
        {4, "korean_kor.CODEPAGE_KOR", 949},
        {0, "english_usa.CODEPAGE_ENG", 65001},
        {6, "chinese-traditional_twn.CODEPAGE_TWN", 950},
        {1, "french_fra.CODEPAGE_FRA", 65001},
        {2, "german_deu.CODEPAGE_GER", 65001},
        {3, "italian_ita.CODEPAGE_ITA", 65001},
        {5, "spanish_esp.CODEPAGE_SPA", 65001},
        {6, "chinese-traditional_twn.CODEPAGE_TWN", 950},
        {7, "chinese-traditional_twn.CODEPAGE_TWN", 950}, // unknown: the previous stays
        {0xFFFFFFFFu, "chinese-traditional_twn.CODEPAGE_TWN", 950},
    };
    for (const Case& c : cases) {
        ApplyLocaleFor(c.language);
        EXPECT_STREQ(GetAppliedLocale(), c.locale) << c.language;
        EXPECT_EQ(plat::GetProcessCodePage(), c.codePage) << c.language;
    }
    // Numbers keep the C formatting whatever the language.
    char text[16];
    // A locale with a decimal comma applied to number formatting would print "1,5" here.
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    // The locale and code page are process-wide, so English is put back for later tests.
    ApplyLocaleFor(0);
}

} // namespace
