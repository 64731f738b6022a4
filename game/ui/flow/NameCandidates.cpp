/*
 * Supplies the character groups of the name keyboards as tables of one flat code array plus group
 * sizes, which Size and Offset turn into ranges. The Korean table is built once over the glyph
 * table's codes; the Chinese one is read from the archive, checked by ParseNameCandidates and kept
 * in this file's static storage. Callers get references to shared tables, and the Chinese one
 * changes in place when a read is retried or the table is reset.
 */
#include "game/ui/flow/NameCandidates.h"

#include "game/main/DataArchive.h"
#include "game/ui/text/GlyphTables.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

// The sizes add up to 2,350, the number of syllables after the leading codes. Changing one moves
// the start of every later group.
const std::uint16_t kKoreanGroupSizes[kKoreanCandidateGroups] = {171, 120, 141, 128, 86, 127, 129, 129, 73, 163,
                                                                 86,  208, 135, 82,  112, 107, 106, 105, 142};
// The caps add up to 7526, which is kChineseCandidateCapacity, so the storage holds even a file
// that fills every group.
const std::uint16_t kChineseGroupCaps[kChineseCandidateGroups] = {327, 245, 312, 226, 354, 328, 161, 483, 311,
                                                                  206, 391, 590, 352, 458, 464, 314, 309, 124,
                                                                  168, 153, 187, 5,   2,   33,  25,  22,  9,
                                                                  23,  3,   6,   15,  473, 225, 222};

namespace {

std::uint16_t g_chineseCandidateCodes[kChineseCandidateCapacity];
NameCandidateTable g_chineseCandidates;
bool g_chineseCandidatesRead = false;
bool g_chineseCandidatesLogged = false;

// Joining single bytes works at any alignment and on any host byte order: 0x34 0x12 gives 0x1234.
std::uint32_t ReadCandidateWord(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }

} // namespace

std::uint32_t NameCandidateTable::Size(std::int32_t group) const {
    return group >= 0 && static_cast<std::uint32_t>(group) < groupCount ? sizes[group] : 0;
}

// Korean group 2 begins at 989 + 171 + 120 = 1280. A negative group gives the leading count, and
// one past the last gives the end of the last group.
std::uint32_t NameCandidateTable::Offset(std::int32_t group) const {
    std::uint32_t offset = leading;
    for (std::int32_t g = 0; g < group && static_cast<std::uint32_t>(g) < groupCount; ++g) offset += sizes[g];
    return offset;
}

bool IsBig5Code(std::uint32_t code) {
    // A single-byte code has lead 0 and so fails the range test.
    const std::uint32_t lead = code >> 8, trail = code & 0xFFu;
    return lead >= 0x81 && lead <= 0xFE && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
}

const NameCandidateTable& KoreanNameCandidates() {
    static const NameCandidateTable table = [] {
        NameCandidateTable t;
        t.codes = glyphs::KoreanCodes();
        t.codeCount = glyphs::kKoreanCodeCount;
        t.leading = kKoreanLeadingCodes;
        t.groupCount = kKoreanCandidateGroups;
        for (std::uint32_t g = 0; g < kKoreanCandidateGroups; ++g) t.sizes[g] = kKoreanGroupSizes[g];
        return t;
    }();
    return table;
}

bool ParseNameCandidates(const std::uint8_t* bytes, std::uint32_t size, std::uint16_t* storage,
                         std::uint32_t capacity, NameCandidateTable* out) {
    *out = NameCandidateTable{};
    if (bytes == nullptr || size < 2) return false;
    const std::uint32_t groups = ReadCandidateWord(bytes);
    if (groups != kChineseCandidateGroups) return false;
    // With 34 groups the header takes 70 bytes, so a file of 100 codes must be exactly 270 bytes
    // long.
    const std::uint32_t header = 2 + groups * 2;
    if (size < header) return false;
    std::uint32_t total = 0;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t n = ReadCandidateWord(bytes + 2 + g * 2);
        // The cap is tested before the size is added, so the total stays small and the size
        // arithmetic below cannot overflow.
        if (n > kChineseGroupCaps[g]) return false;
        total += n;
    }
    if (total > capacity || size != header + total * 2) return false;
    for (std::uint32_t i = 0; i < total; ++i) {
        const std::uint32_t code = ReadCandidateWord(bytes + header + i * 2);
        // A bad code may leave earlier ones in storage, but out is filled only after this loop, so
        // a failed parse gives no table that points at them.
        if (!IsBig5Code(code)) return false;
        storage[i] = static_cast<std::uint16_t>(code);
    }
    out->codes = storage;
    out->codeCount = total;
    out->groupCount = groups;
    for (std::uint32_t g = 0; g < groups; ++g) out->sizes[g] = static_cast<std::uint16_t>(ReadCandidateWord(bytes + 2 + g * 2));
    return true;
}

const NameCandidateTable& ChineseNameCandidates() {
    if (g_chineseCandidatesRead) return g_chineseCandidates;
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(kChineseNameCandidatesFileId));
    void* bytes = size != 0 ? ReadArchiveFile(static_cast<std::int32_t>(kChineseNameCandidatesFileId), nullptr, 0, 0,
                                              nullptr)
                            : nullptr;
    const bool ok = bytes != nullptr && ParseNameCandidates(static_cast<const std::uint8_t*>(bytes), size,
                                                            g_chineseCandidateCodes, kChineseCandidateCapacity,
                                                            &g_chineseCandidates);
    // The codes were copied into static storage while parsing, so the file buffer is no longer
    // needed.
    if (bytes != nullptr) SystemHeapFree(bytes);
    // A table is kept once read; without one the next entry asks the archive again (it
    // may not have been open yet), and the groups stay empty meanwhile.
    g_chineseCandidatesRead = ok;
    if (!ok) {
        g_chineseCandidates = NameCandidateTable{};
        // The group count is set although the sizes are all 0, so callers still see 34 groups,
        // each of them empty.
        g_chineseCandidates.groupCount = kChineseCandidateGroups;
        if (!g_chineseCandidatesLogged) {
            LogPrintf(GetLog(), "Name Entry : file %u holds no candidate table; the character groups are empty\n",
                      kChineseNameCandidatesFileId);
        }
        g_chineseCandidatesLogged = true;
    }
    return g_chineseCandidates;
}

void ResetChineseNameCandidates() {
    g_chineseCandidatesRead = false;
    // Clearing this as well lets the next failed read write its log line again.
    g_chineseCandidatesLogged = false;
    g_chineseCandidates = NameCandidateTable{};
}
