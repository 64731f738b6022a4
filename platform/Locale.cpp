/*
 * Works out the user's language id from the environment. GetUserDefaultLanguageId answers a stored
 * override first; otherwise it takes the first locale variable with a value and hands it to
 * LanguageIdFromLocaleName, which looks the language part up in a table and packs the id. The
 * override is atomic, so it may be set while another thread reads it.
 */
#include "platform/Locale.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace plat {

namespace {

// 0 means no override, which is why 0 itself cannot be forced as an answer.
std::atomic<std::uint16_t> g_override{0};

struct LanguageCode {
    // Room for three letters and the terminator, which strlen relies on.
    char code[4];
    std::uint16_t primary;
};

// ISO 639 codes of the languages that have a primary language id of their own.
constexpr LanguageCode kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"nb", 0x14}, {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D},
    {"th", 0x1E}, {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25},
    {"lv", 0x26}, {"lt", 0x27}, {"vi", 0x2A}, {"hi", 0x39},
};

// German is (1 << 10) | 0x07 = 0x0407; Chinese of Taiwan is (1 << 10) | 0x04 = 0x0404.
std::uint16_t MakeId(std::uint16_t primary, std::uint16_t sub) {
    return static_cast<std::uint16_t>((sub << 10) | primary);
}

// Chinese carries its script in the sub-language: Taiwan 1, PRC 2, Hong Kong 3,
// Singapore 4, Macao 5.
std::uint16_t ChineseSubLanguage(const char* territory) {
    // Comparing only two characters lets an encoding follow, as in "TW.UTF-8".
    if (std::strncmp(territory, "TW", 2) == 0) return 1;
    if (std::strncmp(territory, "HK", 2) == 0) return 3;
    if (std::strncmp(territory, "SG", 2) == 0) return 4;
    if (std::strncmp(territory, "MO", 2) == 0) return 5;
    return 2;
}

} // namespace

std::uint16_t LanguageIdFromLocaleName(const char* name) {
    if (!name) return 0;
    std::size_t length = 0;
    while (name[length] >= 'a' && name[length] <= 'z') ++length;
    // Names such as "C" and "POSIX" have no leading lower-case letters and stop here.
    if (length < 2 || length > 3) return 0;
    const char end = name[length];
    if (end != '\0' && end != '_' && end != '.' && end != '@') return 0;
    for (const LanguageCode& language : kLanguages) {
        if (std::strlen(language.code) != length || std::strncmp(language.code, name, length) != 0) continue;
        const char* territory = end == '_' ? name + length + 1 : "";
        // Only Chinese looks at the territory: "en_GB" gives 0x0409 just like "en_US".
        const std::uint16_t sub = language.primary == 0x04 ? ChineseSubLanguage(territory) : 1;
        return MakeId(language.primary, sub);
    }
    return 0;
}

std::uint16_t GetUserDefaultLanguageId() {
    if (const std::uint16_t id = g_override.load()) return id;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || value[0] == '\0') continue;
        // The first variable that is set decides, as for the C library.
        const std::uint16_t id = LanguageIdFromLocaleName(value);
        // An unknown name does not fall through to the next variable: LC_ALL=C gives US English
        // even when LANG is de_DE.
        return id ? id : kLanguageEnglishUs;
    }
    return kLanguageEnglishUs;
}

void SetUserDefaultLanguageOverride(std::uint16_t id) { g_override.store(id); }

} // namespace plat
