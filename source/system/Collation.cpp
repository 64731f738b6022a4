#include "source/system/Collation.h"

#include "source/system/Settings.h"

#include <atomic>
#include <cstring>

namespace {

constexpr std::uint32_t kNameBuffer = 1536;

// The alphabet in rank order, as UTF-8.
constexpr const char* kAlphabet[] = {
    "A", "a", "\u00C0", "\u00E0", "\u00C4", "\u00E4", "B", "b", "C", "c", "\u00C7", "\u00E7", "D", "d",
    "E", "e", "\u00C9", "\u00E9", "\u00C8", "\u00E8", "\u00CA", "\u00EA", "\u00CB", "\u00EB", "F", "f",
    "G", "g", "H", "h", "I", "i", "\u00CE", "\u00EE", "\u00CF", "\u00EF", "J", "j", "K", "k", "L", "l",
    "M", "m", "N", "n", "\u00D1", "\u00F1", "O", "o", "\u00D4", "\u00F4", "\u00D6", "\u00F6", "P", "p",
    "Q", "q", "R", "r", "S", "s", "T", "t", "U", "u", "\u00D9", "\u00F9", "\u00DB", "\u00FB", "\u00DC",
    "\u00FC", "V", "v", "W", "w", "X", "x", "Y", "y", "Z", "z", "\u00DF",
};
constexpr std::uint32_t kAlphabetSize = sizeof kAlphabet / sizeof kAlphabet[0];
static_assert(kAlphabetSize == 83);

constexpr std::uint64_t Pack(const char* utf8) {
    std::uint64_t code = 0;
    for (; *utf8; ++utf8) code = (code << 8) | static_cast<unsigned char>(*utf8);
    return code;
}

std::atomic<ICollationText*> g_text{nullptr};

// The next character of p that has a rank; false at the end of the text.
bool NextRanked(const ICollationText& text, const char*& p, std::int32_t* rank) {
    while (*p) {
        std::uint64_t code = 0;
        bool decoded = false;
        const char* next = text.DecodeCharacter(p, &code, &decoded);
        p = next > p ? next : p + 1; // a decoder must move on
        if (!decoded) continue;
        *rank = CollationRank(code);
        if (*rank >= 0) return true;
    }
    return false;
}

void CopyCut(char* out, const char* text) {
    std::strncpy(out, text, kNameBuffer - 1);
    out[kNameBuffer - 1] = '\0';
}

} // namespace

void SetCollationText(ICollationText* text) { g_text.store(text); }
ICollationText* GetCollationText() { return g_text.load(); }

std::int32_t CollationRank(std::uint64_t code) {
    for (std::uint32_t i = 0; i < kAlphabetSize; ++i)
        if (Pack(kAlphabet[i]) == code) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t CompareNames(const char* a, const char* b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    const std::uint32_t language = GetTextLanguage();
    if (language == kLanguageKorean || language == kLanguageTraditionalChinese) {
        const int order = std::strcmp(a, b); // compares as unsigned bytes
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    ICollationText* text = g_text.load();
    if (!text) return 0;
    char left[kNameBuffer];
    char right[kNameBuffer];
    CopyCut(left, a);
    CopyCut(right, b);
    text->PreprocessTags(left, kNameBuffer);
    text->PreprocessTags(right, kNameBuffer);
    const char* p = left;
    const char* q = right;
    for (;;) {
        std::int32_t rankA = 0, rankB = 0;
        if (!NextRanked(*text, p, &rankA)) return -1;
        if (!NextRanked(*text, q, &rankB)) return 1;
        if (rankA != rankB) return rankA < rankB ? -1 : 1;
    }
}
