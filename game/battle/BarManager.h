#pragma once
// The camp's bar: while the camp screen shows it, up to fifteen family members of the
// party sit at fixed places of the camp scene, the other helpers leave the field, and a
// seated member may once per visit offer a special talk. The camp screen asks for the
// visit and its end; the battle world's step walks the states, one per step but for
// the two short waits.
#include "engine/math/MathTypes.h"
#include "game/main/Singleton.h"

#include <cstdint>

// What the bar tells the town and camp layers above the battle world; every call does
// nothing until they install theirs.
class IBarHooks {
public:
    virtual ~IBarHooks() = default;
    // The seated members have appeared.
    virtual void OnBarMembersSeated() {}
    // The visit is over (the town rules take argument 1).
    virtual void OnBarClosed(std::int32_t /*argument*/) {}
    // Where the member of named index 88 sits, for the town's follower of that member.
    virtual void SetFollowerSeat(const Vector4& /*position*/) {}
    // The camp's party-slot table back to its defaults.
    virtual void InitPartySlots() {}
    // The actor of the player's unit back to its idle start.
    virtual void ResetActor(std::uint32_t /*actorIndex*/) {}
};

// Null puts the neutral hooks back; the hooks must outlive their installation.
void SetBarHooks(IBarHooks* hooks);
IBarHooks& GetBarHooks();

class CBarManager : public ISingleton<CBarManager> {
public:
    static constexpr std::uint32_t kMembers = 15;
    static constexpr std::uint32_t kCandidates = 16;
    static constexpr std::uint32_t kCharacterSlots = 16;
    static constexpr std::int32_t kWaitSteps = 7;
    enum State : std::uint32_t {
        kBuildMembers = 0,
        kEnterWait = 1,
        kEnterLast = 2,
        kSeat = 3,
        kSeated = 4,
        kClearField = 5,
        kLeaveWait = 6,
        kLeaveLast = 7,
        kClose = 8,
        kIdle = 9,
    };

    CBarManager() { Init(); }
    // Members emptied, timer 0, every roll forgotten, idle.
    void Init();
    // Only when idle: a fresh visit starts at the next step.
    bool Begin();
    bool IsSeated() const { return m_state == kSeated; }
    // Only while seated: the members leave over the next steps.
    bool RequestLeave();
    bool IsIdle() const { return m_state == kIdle; }
    // 0 none, 1 the unit's talk event, 2 the character talk.
    std::int32_t RollSpecialEvent(std::uint32_t unitSlot);
    // One battle step of the visit.
    void Step();

    std::uint32_t GetState() const { return m_state; }
    std::uint32_t GetMemberCount() const { return m_memberCount; }
    // -1 for a free entry or one past the list.
    std::int32_t GetMember(std::uint32_t i) const { return i < kMembers ? m_members[i] : -1; }
    std::int32_t GetTimer() const { return m_timer; }
    std::int32_t GetFocusWord() const { return m_focusWord; }

private:
    void ClearMembers();
    void BuildMemberList();
    void SeatMembers();
    void PrepareCurrentUnit();

    std::uint32_t m_state = kIdle;
    std::int32_t m_members[kMembers];
    std::uint32_t m_memberCount = 0;
    std::int32_t m_timer = 0;
    std::int32_t m_focusWord = 0; // set when the members appear; nothing reads it yet
    std::uint8_t m_memberDone[kCharacterSlots];
    std::uint8_t m_specialRolled = 0;
};
