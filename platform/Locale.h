#pragma once
// The user's default language, as a 16-bit language id: primary language in the low
// 10 bits, sub-language above (0x0407 German, 0x0404 Chinese of Taiwan, 0x0409 US
// English). Read from the locale variables only: the process locale is never set,
// because that would change how the C library formats numbers.
#include <cstdint>

namespace plat {

constexpr std::uint16_t kLanguageEnglishUs = 0x0409;

// LC_ALL, else LC_MESSAGES, else LANG; US English when none names a known language.
std::uint16_t GetUserDefaultLanguageId();
// A non-zero override is answered instead (tests); 0 restores the lookup.
void SetUserDefaultLanguageOverride(std::uint16_t id);

// "de_DE.UTF-8", "zh_TW", "ko" ... -> language id; 0 for a name of no known language.
std::uint16_t LanguageIdFromLocaleName(const char* name);

} // namespace plat
