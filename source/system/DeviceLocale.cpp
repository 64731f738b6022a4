/*
 * Turns a language number into a locale name, kept in a file-level pointer, and a process code
 * page, both from one table.
 */
#include "source/system/DeviceLocale.h"

#include "platform/TextCodePage.h"
#include "source/system/Settings.h"

#include <cstdint>

namespace {

struct LocaleRow {
    const char* name;
    std::uint32_t codePage;
};
// Indexed by the language number, so the row order is fixed: language 4 is Korean, language 6
// Traditional Chinese.
constexpr LocaleRow kLocaleRows[] = {
    {"english_usa.CODEPAGE_ENG", plat::kCodePageUtf8},
    {"french_fra.CODEPAGE_FRA", plat::kCodePageUtf8},
    {"german_deu.CODEPAGE_GER", plat::kCodePageUtf8},
    {"italian_ita.CODEPAGE_ITA", plat::kCodePageUtf8},
    {"korean_kor.CODEPAGE_KOR", plat::kCodePageKorean},
    {"spanish_esp.CODEPAGE_SPA", plat::kCodePageUtf8},
    {"chinese-traditional_twn.CODEPAGE_TWN", plat::kCodePageTraditionalChinese},
};

// Points at string literals only, so a pointer from GetAppliedLocale stays valid after the
// language changes.
const char* g_appliedLocale = "";

} // namespace

void ApplyLocale() { ApplyLocaleFor(GameSettings().Get(SettingId::Language)); }

void ApplyLocaleFor(std::uint32_t language) {
    if (language >= sizeof(kLocaleRows) / sizeof(kLocaleRows[0])) return;
    g_appliedLocale = kLocaleRows[language].name;
    plat::SetProcessCodePage(kLocaleRows[language].codePage);
}

const char* GetAppliedLocale() { return g_appliedLocale; }
