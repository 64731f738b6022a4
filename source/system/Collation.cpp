#include "source/system/Collation.h"

#include "source/system/Settings.h"

#include <atomic>
#include <cstring>
#include <thread>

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

// The ranked forms of the names one sort has compared: a table of up to kCacheNames
// names (open addressing, twice as many slots) over one pool of rank bytes. A slot is
// in use when it carries the cache's current generation, so opening clears nothing.
constexpr std::uint32_t kCacheSlots = 2048;
constexpr std::uint32_t kCacheNames = 1024;
constexpr std::uint32_t kCachePool = 64 * 1024;
static_assert(kAlphabetSize <= 256, "a rank fits a byte");

struct CachedName {
    const char* source;
    std::uint64_t hash;
    std::uint32_t length;
    std::uint32_t offset;
    std::uint32_t ranks;
    std::uint32_t generation;
};

struct NameSortCache {
    std::atomic<bool> busy{false}; // claimed by one thread's open
    std::atomic<bool> open{false};
    std::atomic<std::thread::id> owner{};
    std::uint32_t depth = 0;
    std::uint32_t generation = 0;
    std::uint32_t names = 0;
    std::uint32_t poolUsed = 0;
    CachedName slots[kCacheSlots] = {};
    std::uint8_t pool[kCachePool] = {};
};

NameSortCache g_cache;

bool CacheIsMine() {
    return g_cache.open.load(std::memory_order_acquire) && g_cache.owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

std::uint64_t HashName(const char* text, std::uint32_t length) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint32_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
    return h;
}

// The name's cached ranks, expanded now when it is new; null when the table or the
// pool is full (the caller then compares the long way).
const CachedName* CachedRanks(ICollationText& text, const char* name) {
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(name));
    const std::uint64_t hash = HashName(name, length);
    std::uint32_t i = static_cast<std::uint32_t>(hash) & (kCacheSlots - 1);
    for (;; i = (i + 1) & (kCacheSlots - 1)) {
        CachedName& slot = g_cache.slots[i];
        if (slot.generation != g_cache.generation) break;
        if (slot.source == name && slot.length == length && slot.hash == hash) return &slot;
    }
    if (g_cache.names >= kCacheNames) return nullptr;
    char work[kNameBuffer];
    CopyCut(work, name);
    // Expansion may lengthen the name (inserted words), never past the buffer.
    text.PreprocessTags(work, kNameBuffer);
    const std::uint32_t start = g_cache.poolUsed;
    std::uint32_t at = start;
    std::int32_t rank = 0;
    for (const char* p = work; NextRanked(text, p, &rank);) {
        if (at >= kCachePool) return nullptr;
        g_cache.pool[at++] = static_cast<std::uint8_t>(rank);
    }
    g_cache.poolUsed = at;
    ++g_cache.names;
    g_cache.slots[i] = CachedName{name, hash, length, start, at - start, g_cache.generation};
    return &g_cache.slots[i];
}

// As the long way: the first differing rank decides; a name that runs out first sorts
// first, and so does a when both run out together.
std::int32_t CompareRanks(const CachedName& a, const CachedName& b) {
    const std::uint8_t* x = g_cache.pool + a.offset;
    const std::uint8_t* y = g_cache.pool + b.offset;
    for (std::uint32_t i = 0;; ++i) {
        if (i >= a.ranks) return -1;
        if (i >= b.ranks) return 1;
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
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
    if (CacheIsMine()) {
        const CachedName* ka = CachedRanks(*text, a);
        const CachedName* kb = ka != nullptr ? CachedRanks(*text, b) : nullptr;
        if (ka != nullptr && kb != nullptr) return CompareRanks(*ka, *kb);
    }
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

void OpenNameSortCache() {
    if (CacheIsMine()) {
        ++g_cache.depth;
        return;
    }
    // One thread's sort at a time; another thread's sort meanwhile goes uncached.
    bool idle = false;
    if (!g_cache.busy.compare_exchange_strong(idle, true, std::memory_order_acq_rel)) return;
    g_cache.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    g_cache.depth = 1;
    ++g_cache.generation;
    if (g_cache.generation == 0) {
        // Past four billion sorts the old marks could read as current again.
        for (CachedName& slot : g_cache.slots) slot.generation = 0;
        g_cache.generation = 1;
    }
    g_cache.names = 0;
    g_cache.poolUsed = 0;
    g_cache.open.store(true, std::memory_order_release);
}

void CloseNameSortCache() {
    if (!CacheIsMine()) return;
    if (--g_cache.depth != 0) return;
    g_cache.open.store(false, std::memory_order_release);
    g_cache.busy.store(false, std::memory_order_release);
}
