#pragma once
#include <cstdint>

// An AI formation group: a leader (member 0) and up to seven followers keeping one of
// the five formation kinds; 536 marks a free member place.
struct CAlgGroup {
    static constexpr std::uint32_t kMembers = 8;
    static constexpr std::uint32_t kNoSlot = 536;

    void Init(std::uint32_t groupIndex) {
        index = groupIndex;
        flags = 0;
        leaderTypeId = -1;
        for (std::uint32_t& member : members) member = kNoSlot;
        formation = -1;
    }
    // The leader's type id is its key's id for a monster, else -1.
    void Form(std::uint32_t leaderSlot, std::int32_t formationKind, std::int32_t leaderType) {
        members[0] = leaderSlot;
        flags |= 1u;
        formation = formationKind;
        leaderTypeId = leaderType;
    }
    // Into the first free place; a full group ignores it.
    bool AddMember(std::uint32_t slot) {
        for (std::uint32_t& member : members) {
            if (member != kNoSlot) continue;
            member = slot;
            return true;
        }
        return false;
    }
    // The slot leaves its place, later members move up and the rest fills with 536;
    // the group is free once nobody is left. Answers the new head (536 none).
    std::uint32_t Leave(std::uint32_t slot) {
        const std::int32_t at = FindMember(slot);
        if (at < 0) return members[0];
        for (std::uint32_t i = static_cast<std::uint32_t>(at); i + 1 < kMembers; ++i) members[i] = members[i + 1];
        members[kMembers - 1] = kNoSlot;
        if (members[0] == kNoSlot) flags &= ~1ull;
        return members[0];
    }
    bool IsActive() const { return (flags & 1u) != 0; }
    std::uint32_t GetMember(std::uint32_t i) const { return i < kMembers ? members[i] : kNoSlot; }
    // The place of the slot among the members; -1 when absent.
    std::int32_t FindMember(std::uint32_t slot) const {
        for (std::uint32_t i = 0; i < kMembers; ++i) {
            if (members[i] == slot) return static_cast<std::int32_t>(i);
        }
        return -1;
    }

    std::uint32_t index = 0;
    std::uint64_t flags = 0;
    std::int32_t leaderTypeId = -1;
    std::uint32_t members[kMembers] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    std::int32_t formation = -1;
};
