#pragma once
// The four party positions and the roster of joined characters, by character index.
#include <cstdint>

class CArchive;

struct CPartyFormation {
    static constexpr std::uint32_t kStoredSize = 148;
    static constexpr std::int32_t kPositions = 4;
    static constexpr std::int32_t kRoster = 16;

    std::int8_t positions[kPositions]; // character index 0..15, -1 empty
    std::uint8_t roster[kRoster];      // joining order; the first entry above 15 ends it
    std::uint8_t reserved[128];

    void Reset();
    void Serialize(CArchive& ar);
    bool IsValid() const;

    // -1 for an empty position, one out of range or a stored index outside 0..15.
    std::int32_t GetMember(std::int32_t pos) const;
    std::int32_t GetMemberFamilyId(std::int32_t pos) const;
    bool AddMember(std::uint32_t index);
    bool RemoveMemberAt(std::int32_t pos);
    void ClearMembers();
    std::int32_t CountMembers() const;
    bool IsFull() const { return CountMembers() == kPositions; }
    bool HasCharacter(std::int32_t index) const { return FindMember(index) >= 0; }
    std::int32_t FindMember(std::int32_t index) const;

    // A roster without an end marker counts as empty.
    std::int32_t GetRosterCount() const;
    std::int32_t GetRosterEntry(std::int32_t i) const;
    std::int32_t GetRosterFamilyId(std::int32_t i) const;
    std::int32_t FindRosterIndex(std::int32_t index) const;
    bool AddToRoster(std::uint32_t index);
    bool RemoveRosterEntry(std::int32_t i);
};
