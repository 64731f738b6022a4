#pragma once
// The candidate lists of the name keyboards' phonetic groups: per group, the characters
// whose reading starts with the group's symbol, groups in group-number order. Korean
// reads the text drawer's own glyph table (989 leading codes, then the 2,350 syllables
// in code order, which fall into the 19 initial consonants); Traditional Chinese reads
// archive file 6998, which the data generator writes from the readings of the Han
// database. File 6998: little-endian u16 group count (34), u16 group sizes, then the
// u16 Big5 codes of every group in turn.
#include <cstdint>

constexpr std::uint32_t kChineseNameCandidatesFileId = 6998;
constexpr std::uint32_t kKoreanCandidateGroups = 19;
constexpr std::uint32_t kChineseCandidateGroups = 34;
constexpr std::uint32_t kKoreanLeadingCodes = 989;
// The most each group may hold (a table holds these or fewer).
extern const std::uint16_t kKoreanGroupSizes[kKoreanCandidateGroups];
extern const std::uint16_t kChineseGroupCaps[kChineseCandidateGroups];
constexpr std::uint32_t kChineseCandidateCapacity = 7526;

struct NameCandidateTable {
    static constexpr std::uint32_t kMaxGroups = kChineseCandidateGroups;
    const std::uint16_t* codes = nullptr; // leading codes first
    std::uint32_t codeCount = 0;
    std::uint32_t leading = 0;
    std::uint32_t groupCount = 0;
    std::uint16_t sizes[kMaxGroups] = {};

    // The group's size; 0 outside the table.
    std::uint32_t Size(std::int32_t group) const;
    // Where the group begins in codes: the leading codes plus every group before it.
    std::uint32_t Offset(std::int32_t group) const;
};

const NameCandidateTable& KoreanNameCandidates();
// Read from the archive once; a missing or damaged file leaves every group empty (one
// log line) and is asked for again at the next call.
const NameCandidateTable& ChineseNameCandidates();
// Forgets the table read, so the next call reads the archive again (tests).
void ResetChineseNameCandidates();
// Checks file 6998's bytes: 34 groups, each within its cap, the size exactly the codes,
// every code a two-byte Big5 code. The codes go into storage (capacity codes); false
// leaves out empty.
bool ParseNameCandidates(const std::uint8_t* bytes, std::uint32_t size, std::uint16_t* storage,
                         std::uint32_t capacity, NameCandidateTable* out);
// A two-byte Big5 code: lead 0x81..0xFE, trail 0x40..0x7E or 0xA1..0xFE.
bool IsBig5Code(std::uint32_t code);
