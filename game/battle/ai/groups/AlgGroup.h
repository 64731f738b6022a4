#pragma once
// An AI group: a leader (member 0) and up to seven followers keeping one of the five
// formation kinds; 536 marks a free member place. Members are packed from place 0; an
// empty place 0 is a dissolved group. The group decides nothing: the members' army AIs
// ask it where their slot lies and whether they must catch up.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CAlgArmy;

// One row of the formation table: how many a group of the kind holds, the spacing and
// forward offset that shape its slots and the tolerance of its out-of-place tests.
struct S_ALG_FORMATION {
    std::uint32_t memberCount;
    float spacing;
    float forwardOffset;
    float slotRadius;
};

class CAlgGroup {
public:
    static constexpr std::uint32_t kMembers = 8;
    static constexpr std::uint32_t kNoSlot = 536;

    virtual ~CAlgGroup() = default;

    void Init(std::uint32_t groupIndex);
    // The leader's type id is its key's id for a monster, else -1.
    void Form(std::uint32_t leaderSlot, std::int32_t formationKind, std::int32_t leaderType);
    // Into the first free place (a slot already listed is stored again); a full group
    // ignores it.
    bool AddMember(std::uint32_t slot);
    // Later members move up; the new head gets the leader flag, and a group left
    // without a head is free.
    void RemoveMember(std::uint32_t slot);
    // Every member leaves: its army AI loses the group and the leader flag.
    void Dissolve();
    void Deactivate() { m_flags = 0; }
    bool IsActive() const { return (m_flags & 1u) != 0; }
    std::uint32_t GetIndex() const { return m_index; }
    std::int32_t GetLeaderTypeId() const { return m_leaderTypeId; }
    std::int32_t GetFormation() const { return m_formation; }
    std::uint32_t GetMember(std::uint32_t i) const { return i < kMembers ? m_members[i] : kNoSlot; }
    CAlgArmy* GetLeaderMover() const { return GetMemberMover(0); }
    CAlgArmy* GetMemberMover(std::uint32_t i) const;
    // The place of the slot among all eight; -1 when absent.
    std::int32_t FindMember(std::uint32_t slot) const;
    // The place among the formation's member count; 0 when absent, as for the leader.
    std::uint32_t GetMemberIndex(std::uint32_t slot) const;
    bool IsLastSlotFree() const;
    std::uint32_t GetMemberCount() const { return GetFormationMemberCount(m_formation); }
    float GetForwardOffset() const { return Row().forwardOffset; }
    float GetSlotRadius() const { return Row().slotRadius; }
    // 0 outside kinds 0..4.
    static std::uint32_t GetFormationMemberCount(std::int32_t kind);
    static const S_ALG_FORMATION& GetFormationRow(std::int32_t kind);

    // The member's slot behind its predecessor or, when asked, the leader.
    Vector4 GetSlotPosition(std::uint32_t slot, bool relativeToLeader) const;
    bool IsOutOfSlot(std::uint32_t slot) const;
    bool IsFarFromPredecessor(std::uint32_t slot) const;
    bool IsFarFromLeader(std::uint32_t slot) const;
    bool ShouldFollowPredecessor(std::uint32_t slot) const { return ShouldFollow(slot, false); }
    bool ShouldFollowLeader(std::uint32_t slot) const { return ShouldFollow(slot, true); }

    Vector4 ComputeColumnSlot(std::uint32_t slot, bool relativeToLeader) const;
    Vector4 ComputeWingSlot(std::uint32_t slot) const;
    Vector4 ComputeRingSlot(std::uint32_t slot) const;

    std::uint32_t m_index = 0;
    std::uint64_t m_flags = 0;
    std::int32_t m_leaderTypeId = -1;
    std::uint32_t m_members[kMembers] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    std::int32_t m_formation = -1;

private:
    const S_ALG_FORMATION& Row() const { return GetFormationRow(m_formation); }
    bool ShouldFollow(std::uint32_t slot, bool leader) const;
    // The member's place (1.. below the member count) and its own position; false for
    // the leader and for non-members.
    bool Follower(std::uint32_t slot, std::uint32_t* place, Vector4* own) const;
    bool IsSlotAcceptable(const CAlgArmy& member, const Vector4& candidate) const;
};
