/*
 * Tests names against three word lists: words that equal the whole name, begin it or occur
 * anywhere in it. List words and names go through the same normalisation, which decodes the text
 * into 64-bit codes, drops ignored characters and folds Latin letters, so matching is plain
 * comparison of codes. Load chooses the list file by text language and fills the lists through
 * AddWord, after which IsNameRejected searches them. Clear sets m_asian, which governs decoding,
 * capacities and the answer for an empty name, so stored words and tested names must be coded
 * under the same value.
 */
#include "game/ui/flow/NameChecker.h"

#include "game/data/AppData.h"
#include "game/main/PackedContainer.h"
#include "game/main/XLSBinary.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/TextDrawer.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <cstring>

namespace {

CUINameChecker* g_nameChecker = nullptr;

constexpr std::uint32_t kLanguageKoreanIndex = 4;
constexpr std::uint32_t kLanguageChineseIndex = 6;

// Dropped from Latin-script names: punctuation a name may carry between its letters.
constexpr std::uint64_t kLatinIgnored[] = {
    0x20,     0x2E,     0x22, 0xE2809D, 0xC2BF, 0xC2A1,   0x21,     0x3F,
    0x27,     0xE28098, 0xE28099, 0x2D, 0x7E,   0xE299A5, 0xE299AA,
};

struct CodeFold {
    std::uint64_t from;
    std::uint64_t to;
};

// The accented letters that fold, beside A..Z (folded by range): both cases of each
// vowel to its plain small letter, the cedilla and tilde letters likewise, and the
// capital ligature to the small one.
constexpr CodeFold kLatinFolds[] = {
    {0xC380, 'a'}, {0xC381, 'a'}, {0xC382, 'a'}, {0xC384, 'a'}, {0xC3A0, 'a'}, {0xC3A1, 'a'}, {0xC3A2, 'a'},
    {0xC3A4, 'a'}, {0xC387, 'c'}, {0xC3A7, 'c'}, {0xC388, 'e'}, {0xC389, 'e'}, {0xC38A, 'e'}, {0xC38B, 'e'},
    {0xC3A8, 'e'}, {0xC3A9, 'e'}, {0xC3AA, 'e'}, {0xC3AB, 'e'}, {0xC38C, 'i'}, {0xC38D, 'i'}, {0xC38E, 'i'},
    {0xC38F, 'i'}, {0xC3AC, 'i'}, {0xC3AD, 'i'}, {0xC3AE, 'i'}, {0xC3AF, 'i'}, {0xC391, 'n'}, {0xC3B1, 'n'},
    {0xC392, 'o'}, {0xC393, 'o'}, {0xC394, 'o'}, {0xC396, 'o'}, {0xC398, 'o'}, {0xC3B2, 'o'}, {0xC3B3, 'o'},
    {0xC3B4, 'o'}, {0xC3B6, 'o'}, {0xC3B8, 'o'}, {0xC592, 0xC593}, {0xC399, 'u'}, {0xC39A, 'u'}, {0xC39B, 'u'},
    {0xC39C, 'u'}, {0xC3B9, 'u'}, {0xC3BA, 'u'}, {0xC3BB, 'u'}, {0xC3BC, 'u'},
};
// The 26 stands for A..Z, which FoldLatinCode handles by range and which are therefore not in the
// table.
static_assert(sizeof kLatinFolds / sizeof kLatinFolds[0] + 26 == 73, "the fold table's 73 pairs");

bool IsIgnoredCode(std::uint64_t code, bool asian) {
    // Asian text drops only the plain space; its punctuation stays part of the name.
    if (asian) return code == 0x20;
    for (std::uint64_t ignored : kLatinIgnored)
        if (code == ignored) return true;
    return false;
}

std::uint64_t FoldLatinCode(std::uint64_t code) {
    if (code >= 'A' && code <= 'Z') return code + ('a' - 'A');
    // The bounds are the lowest and highest source codes in the table, so a fold added outside
    // them would not be found until they are widened too. Codes are the UTF-8 bytes packed into
    // one number: 0xC389 becomes 'e'.
    if (code < 0xC380 || code > 0xC592) return code;
    for (const CodeFold& fold : kLatinFolds)
        if (fold.from == code) return fold.to;
    return code;
}

// Only kept codes count toward kMaxCodes, so ignored characters use up no room; text beyond the
// limit is cut off. In Latin mode "A-b" yields the two codes 'a' and 'b'.
std::uint32_t NormalizeNameCodes(const char* text, bool asian, std::uint64_t codes[CUINameChecker::kMaxCodes]) {
    std::uint32_t n = 0;
    if (text == nullptr) return 0;
    for (const char* p = text; *p != '\0' && n < CUINameChecker::kMaxCodes;) {
        std::uint64_t code = 0;
        // The loop has no step of its own and ends only because the decoder moves p forward.
        p = DecodeNameCode(p, asian, &code);
        // Code 0 marks bytes that did not decode; they are skipped and do not end the name.
        if (code == 0 || IsIgnoredCode(code, asian)) continue;
        codes[n++] = asian ? code : FoldLatinCode(code);
    }
    return n;
}

bool SameCodes(const std::uint64_t* a, const std::uint64_t* b, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace

// Reads one character, stores its code and returns where the next begins. Code 0 means nothing
// usable was there, and the caller goes on from the returned pointer.
const char* DecodeNameCode(const char* p, bool asian, std::uint64_t* code) {
    *code = 0;
    if (!asian) {
        DecodedChar c{};
        const char* next = CTextDrawer::DecodeUtf8Char(p, c);
        if (c.byteCount != 0) *code = c.code;
        return next;
    }
    const unsigned char first = static_cast<unsigned char>(*p);
    // Checking the second byte for the terminator keeps a lead byte at the end of the text from
    // stepping past it. The pair 0xB0 0xA1 becomes 0xB0A1.
    if (first >= 0xA1 && first <= 0xFA && p[1] != '\0') {
        *code = static_cast<std::uint64_t>(first) * 256 + static_cast<unsigned char>(p[1]);
        return p + 2;
    }
    if (first >= 0x20 && first <= 0x7F) *code = first;
    return p + 1;
}

void LoadNameCheckerLists() {
    // The result of Load is not needed here, since a failure has already been logged.
    if (CUINameChecker* checker = CUINameChecker::Get()) checker->Load();
}

CUINameChecker::CUINameChecker() { Clear(); }

CUINameChecker* CUINameChecker::Create() { return CreateHeapInstance(g_nameChecker); }

void CUINameChecker::Destroy() { DestroyHeapInstance(g_nameChecker); }

CUINameChecker* CUINameChecker::Get() { return g_nameChecker; }

// The script flag is read again together with emptying the lists, because words coded for one
// script cannot be compared with names coded for the other.
void CUINameChecker::Clear() {
    m_asian = IsAsianLanguage();
    exactCount = prefixCount = containsCount = 0;
    std::memset(m_lengths, 0, sizeof m_lengths);
    std::memset(m_codes, 0, sizeof m_codes);
}

// The three lists lie one after another in the same arrays at fixed starts. Smaller Latin
// capacities leave slots unused and do not move the next list.
std::uint32_t CUINameChecker::FirstSlot(List list) const {
    switch (list) {
    case kExact: return 0;
    case kPrefix: return kExactSlots;
    case kContains: return kExactSlots + kPrefixSlots;
    }
    return 0;
}

std::int32_t* CUINameChecker::CountOf(List list) {
    switch (list) {
    case kExact: return &exactCount;
    case kPrefix: return &prefixCount;
    case kContains: return &containsCount;
    }
    return &exactCount;
}

std::uint32_t CUINameChecker::Count(List list) const {
    const std::int32_t count = list == kExact ? exactCount : list == kPrefix ? prefixCount : containsCount;
    return static_cast<std::uint32_t>(count);
}

std::uint32_t CUINameChecker::Capacity(List list) const {
    switch (list) {
    case kExact: return m_asian ? kExactSlots : 512;
    case kPrefix: return m_asian ? kPrefixSlots : 128;
    case kContains: return m_asian ? kContainsSlots : 512;
    }
    return 0;
}

std::uint32_t CUINameChecker::Normalize(const char* text, std::uint64_t codes[kMaxCodes]) const {
    return NormalizeNameCodes(text, m_asian, codes);
}

// Appends one normalised word to the end of its list. A word without any kept code, or one for a
// full list, is refused and changes nothing.
bool CUINameChecker::AddWord(List list, const char* word) {
    std::uint64_t codes[kMaxCodes];
    const std::uint32_t n = Normalize(word, codes);
    std::int32_t* count = CountOf(list);
    if (n == 0 || static_cast<std::uint32_t>(*count) >= Capacity(list)) return false;
    // An overlong Latin word is left out whole, because a shortened one would match names it was
    // not meant for.
    if (!m_asian && n > kLatinWordCodes) return false;
    const std::uint32_t slot = FirstSlot(list) + static_cast<std::uint32_t>(*count);
    std::memcpy(m_codes[slot], codes, n * sizeof codes[0]);
    m_lengths[slot] = static_cast<std::int32_t>(n);
    ++*count;
    return true;
}

bool CUINameChecker::Matches(List list, const std::uint64_t* name, std::int32_t length) const {
    const std::uint32_t first = FirstSlot(list);
    // Only the filled slots are searched, so the cleared ones behind them never take part.
    const std::uint32_t end = first + Count(list);
    for (std::uint32_t slot = first; slot < end; ++slot) {
        const std::int32_t wordLength = m_lengths[slot];
        const std::uint64_t* word = m_codes[slot];
        switch (list) {
        case kExact:
            if (wordLength == length && SameCodes(word, name, length)) return true;
            break;
        case kPrefix:
            // The word "ab" matches the name "abc" here but not "cab".
            if (wordLength >= 1 && wordLength <= length && SameCodes(word, name, wordLength)) return true;
            break;
        case kContains:
            // Signed: a word longer than the name has no position to start at.
            for (std::int32_t at = 0; wordLength >= 1 && at <= length - wordLength; ++at)
                if (name[at] == word[0] && SameCodes(word, name + at, wordLength)) return true;
            break;
        }
    }
    return false;
}

bool CUINameChecker::IsNameRejected(const char* name) const {
    std::uint64_t codes[kMaxCodes];
    const std::int32_t n = static_cast<std::int32_t>(Normalize(name, codes));
    // A name made up only of ignored characters has no codes left: it is rejected in Asian mode
    // and accepted in Latin mode.
    if (n == 0) return m_asian;
    return Matches(kExact, codes, n) || Matches(kPrefix, codes, n) || Matches(kContains, codes, n);
}

bool CUINameChecker::IsSameName(const char* a, const char* b) const {
    std::uint64_t codesA[kMaxCodes], codesB[kMaxCodes];
    const std::uint32_t n = Normalize(a, codesA);
    // The order matters: codesB is filled by the second test before SameCodes reads it. In Latin
    // mode "Anna-Lee" and "anna lee" are the same name, while two names without codes are not.
    return n > 0 && Normalize(b, codesB) == n && SameCodes(codesA, codesB, static_cast<std::int32_t>(n));
}

bool CUINameChecker::Load() {
    const std::uint32_t language = GetTextLanguage();
    // If the script changed since the lists were last cleared, the flag must be updated before
    // words are added, and the old words go even if the file then fails to load.
    if (IsAsianLanguage() != m_asian) Clear();
    const std::uint32_t file = language == kLanguageKoreanIndex    ? kKoreanListFile
                               : language == kLanguageChineseIndex ? kChineseListFile
                                                                   : kLatinListFile;
    CPackedContainer container;
    const bool read = container.LoadFile(0, file) && container.GetCount() == kListTables;
    // A good file replaces the lists: an instance a previous screen left alive keeps
    // none of its words, and a second screen does not add them twice.
    if (read) Clear();
    // The table count was checked before the lists were cleared, so a file with the wrong layout
    // does not empty them.
    if (!read || !LoadFromContainer(container)) {
        CErrorLog* log = GetLog();
        LogPrintf(log, "Name Checker : word list file %u could not be read, no name is refused by it\n",
                  static_cast<unsigned>(file));
        return false;
    }
    return true;
}

bool CUINameChecker::LoadFromContainer(const CPackedContainer& container) {
    if (container.GetCount() != kListTables) return false;
    CXLSBinary tables[kListTables];
    for (std::uint32_t t = 0; t < kListTables; ++t) {
        // A damaged table reads as one without rows.
        if (!tables[t].Attach(container.GetItem(t), container.GetItemSize(t))) tables[t].Detach(false);
    }
    // One pass over a table: which one, how many rows to ask for, and the list that takes its
    // words.
    struct TableRows {
        std::uint32_t table;
        std::uint32_t rows;
        List list;
    };
    // Tables 0 and 2 both feed the exact list and share its capacity, with table 0 going in first.
    const TableRows reads[] = {
        {0, 256, kExact},
        {2, m_asian ? 4096u : 512u, kExact},
        {3, 128, kPrefix},
        {4, m_asian ? 32u : 512u, kContains},
    };
    for (const TableRows& read : reads) {
        // AddWord's result is ignored on purpose of the loop: a null or empty row adds nothing,
        // and the rows after it are still read.
        for (std::uint32_t row = 0; row < read.rows; ++row) AddWord(read.list, tables[read.table].GetString(row, 0));
    }
    return true;
}
