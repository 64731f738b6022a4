#pragma once
// The word lists a new hero's name is checked against: a name equal to a listed word,
// beginning with one or containing one is refused. Names and list words are compared
// after the same normalising (ignored punctuation dropped, and in the Latin-script
// languages capitals and accented vowels folded), as codes of the text drawer's
// decoding: UTF-8 bytes packed big-endian in the Latin-script languages, a lead byte
// 0xA1..0xFA with its follower or one byte 0x20..0x7F in Korean and Traditional Chinese.
//
// One program-wide instance, made by the diary screen as it starts, filled on the
// "BackRead" thread while that screen waits for its loading job, then only read on the
// main thread until the screen deletes it.
#include <cstdint>

class CPackedContainer;

class CUINameChecker {
public:
    static constexpr std::uint32_t kMaxCodes = 32;
    // A Latin-script word of more codes is skipped: cut, it would refuse every name
    // that is only its beginning.
    static constexpr std::uint32_t kLatinWordCodes = 16;
    static constexpr std::uint32_t kLatinListFile = 185;
    static constexpr std::uint32_t kKoreanListFile = 186;
    static constexpr std::uint32_t kChineseListFile = 187;
    static constexpr std::uint32_t kListTables = 5;

    enum List : std::uint32_t { kExact = 0, kPrefix = 1, kContains = 2 };

    // A new cleared instance, or the existing one untouched (null when the heap has no
    // room). The storage layout follows the game's language at this moment.
    static CUINameChecker* Create();
    static void Destroy();
    static CUINameChecker* Get();

    virtual ~CUINameChecker() = default;

    // Reads the language's list file from the data archive in place of the lists. False
    // when the file is missing or is not a container of five tables: the lists then stay
    // as they were and every name not already refused passes.
    bool Load();
    // The same over a container already in memory (a test's, a fuzzer's).
    bool LoadFromContainer(const CPackedContainer& container);
    // Every list emptied; the layout taken again from the game's language.
    void Clear();

    // A zero-terminated name in the game's encoding.
    bool IsNameRejected(const char* name) const;
    // Both normalise to at least one code, and to the same codes.
    bool IsSameName(const char* a, const char* b) const;

    // Adds a word the way the loader adds each row: false for a word that normalises
    // to nothing, one longer than a Latin-script word may be, or a full list.
    bool AddWord(List list, const char* word);
    std::uint32_t Count(List list) const;
    std::uint32_t Capacity(List list) const;
    bool IsAsianLayout() const { return m_asian; }

    // The name's codes after normalising (at most kMaxCodes), in the layout's script.
    std::uint32_t Normalize(const char* text, std::uint64_t codes[kMaxCodes]) const;

    std::int32_t exactCount = 0;
    std::int32_t prefixCount = 0;
    std::int32_t containsCount = 0;

private:
    // 4,096 + 512 + 512 words of the Asian layout; the Latin one uses the first 512,
    // 128 and 512 of each list.
    static constexpr std::uint32_t kExactSlots = 4096;
    static constexpr std::uint32_t kPrefixSlots = 512;
    static constexpr std::uint32_t kContainsSlots = 512;
    static constexpr std::uint32_t kSlots = kExactSlots + kPrefixSlots + kContainsSlots;

    CUINameChecker();
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    std::uint32_t FirstSlot(List list) const;
    std::int32_t* CountOf(List list);
    bool Matches(List list, const std::uint64_t* name, std::int32_t length) const;

    bool m_asian = false;
    std::int32_t m_lengths[kSlots] = {};
    std::uint64_t m_codes[kSlots][kMaxCodes] = {};
};

// A loading step of the diary screen's "BackRead" job: the instance's lists read from
// the archive (Load); nothing without an instance.
void LoadNameCheckerLists();

// Packed big-endian codes of the text at p in the given script, as the text drawer
// decodes them; *code 0 with the next position for a byte that starts no character.
const char* DecodeNameCode(const char* p, bool asian, std::uint64_t* code);
