/*
 * Keeps one unit's AI state in a single record and answers the mover interface from it, so path
 * code reads position, areas and path flags without touching the unit. A think falls due once two
 * countdowns have run out; its choices land in the command, target and order fields and in the
 * facing and input requests the step passes on. Much of the yes-or-no state shares the 64-bit
 * m_flags word. Events travel the other way: a raise sets a bit, some also store the slot that
 * caused it, and the watch mask selects which ones count. Grouped units read command and target
 * from their chain head.
 */
#pragma once
// The army AI of one unit slot: the unit's decision state (command, target, order,
// timed links, cooldowns, exclusions, events, timers) and the facing and input bits it
// leaves for the unit's actor. It never moves the unit itself: the per-frame step hands
// the last think's output over and keeps the view of the unit current.
#include "game/battle/ai/army/AlgMover.h"
#include "game/battle/ai/army/AlgUnitList.h"

#include <cstdint>

struct CAlgoFixData;
class CArmy;

class CAlgArmy final : public IAlgMover {
public:
    // Real slots run from 0 to 535, so 536 is the first value past the end and means no unit.
    // RaiseSourced compares with >=, which turns away larger values as well.
    static constexpr std::uint32_t kNoSlot = 536;
    // Areas run from 0 to 159. HasRouteArea relies on this marker being above them all, because it
    // accepts any first entry below 160.
    static constexpr std::uint32_t kNoArea = 160;
    static constexpr std::uint32_t kNoGroup = 128;
    static constexpr std::uint32_t kNoActor = 316;
    // A full turn in radians stands for no angle. Zero could not serve, since it is a real
    // direction.
    static constexpr float kNoAngle = 6.2831855f;
    static constexpr std::uint32_t kPeriodicTimers = 11;
    static constexpr std::uint32_t kCooldowns = 8;
    static constexpr std::uint32_t kExclusions = 8;
    static constexpr std::uint32_t kEventSources = 9;

    struct SCooldown {
        float seconds = 0.0f;
        std::int32_t used = -1;
        const void* record = nullptr;
    };
    // A default entry names slot 536 and so matches no real unit.
    struct SExclusion {
        float seconds = 0.0f;
        std::uint32_t slot = kNoSlot;
    };

    CAlgArmy();
    ~CAlgArmy() override;
    // Not copyable: the engager and attacker lists work on storage inside this same record, so a
    // copied list could still refer to the first record's arrays.
    CAlgArmy(const CAlgArmy&) = delete;
    CAlgArmy& operator=(const CAlgArmy&) = delete;

    // --- IAlgMover ---
    std::uint32_t GetMoverKind() const override { return 0; }
    std::uint32_t GetUnitSlot() const override { return m_unitSlot; }
    std::int32_t GetMoveClass() const override;
    // Hands out the address of the member itself, so the caller sees later updates through it and
    // must not keep it longer than this object lives.
    const Vector4* GetPosition() const override { return &m_position; }
    float GetDirection() const override { return m_direction; }
    std::int32_t GetHeightLevel() const override;
    std::uint32_t GetAreaIndex() const override { return m_areaIndex; }
    void GetPathCell(std::uint32_t* column, std::uint32_t* row) const override;
    std::uint32_t GetRouteArea() const override { return m_routeAreas[0]; }
    void SetCruiseHeight(std::int32_t height) override { m_cruiseHeight = height; }
    // Drops the coarse and fine path results together. The no-path mark in bit 12 is left alone
    // and has its own clear, so a caller that starts afresh has to call both.
    void ClearPathFlags() override { m_flags &= ~(Bit(10) | Bit(11)); }
    void SetCoarsePathFlag() override { m_flags |= Bit(10); }
    void SetFinePathFlag() override { m_flags |= Bit(11); }
    void SetNoPathFlag() override { m_flags |= Bit(12); }
    void ClearNoPathFlag() override { m_flags &= ~Bit(12); }
    void SetPathCell(std::uint32_t column, std::uint32_t row) override {
        m_pathCellColumn = column;
        m_pathCellRow = row;
    }
    bool IsWithinReach(const Vector4& goal, std::uint32_t goalArea, float radius, bool sameAreaOnly) const override;
    bool HasCoarsePath() const override { return Has(10); }
    bool HasFinePath() const override { return Has(11); }
    bool IsStalled() const override { return Has(9); }
    bool HasNoPath() const override { return Has(12); }
    // The three arguments are ignored: the answer is only whether the first route entry holds an
    // area. With 42 in front it is true for any arguments, with 160 in front it is false.
    bool HasRouteArea(std::uint32_t, std::uint32_t, std::uint32_t) const override { return GetRouteArea() < kNoArea; }
    void SetFacing(float angle, bool clearForcedBits) override;
    void ForceFacing(float angle) override;
    void ClearFacing() override;

    // --- lifecycle ---
    void Reset(std::uint32_t unitSlot);
    void Start(std::uint32_t unitSlot);
    void SetAlgoId(std::uint32_t id);
    void Stop();
    void ResetTimer(std::int32_t index);

    // --- the per-frame step and its parts ---
    void Step(float dt);
    void SyncFromUnit();
    void SyncFromLiveUnit();
    void FollowFormation();
    void ApplyOutput();
    void WanderToWaypoint();
    bool CrossesWatchedCells(const Vector4& from, const Vector4& to) const;
    void UpdateStatus();
    void UpdateMovement();
    void UpdateCommandAndOrder();
    void FindOrderUnit();
    void UpdateTimers(float dt);
    void UpdatePeriodicTimers(float dt);
    void AccumulateFarTime(float dt);
    void MaskInput();
    void RepointPartyOrders(bool nowControlled);
    float GetEngageRadius() const;
    std::uint32_t GetApproachRadius() const;
    bool IsOutOfFormationSlot() const;
    bool ShouldFollowInGroup() const;

    // --- events ---
    void RaiseEvent(std::uint32_t bit) {
        // The range test keeps the shift defined for a 32-bit word; a larger number is dropped
        // silently. Raising a bit that is already set changes nothing, so repeated events merge
        // into one until the bit is cleared.
        if (bit <= 31) m_eventFlags |= 1u << bit;
    }
    bool HasEvent(std::uint32_t bit) const { return bit <= 31 && (m_eventFlags >> bit & 1u) != 0; }
    bool IsWatched(std::uint32_t bit) const { return bit <= 31 && (m_watchFlags >> bit & 1u) != 0; }
    // True when at least one raised event is also watched. With bit 14 raised and only bit 18
    // watched the masks share nothing and the result is false, though HasEvent(14) is true.
    bool HasWatchedEvent() const { return (m_eventFlags & m_watchFlags) != 0; }
    void ResetEvents();
    // Each sourced event pairs a flag bit with a fixed entry of m_eventSources, here bit 14 with
    // entry 2. A reader has to use the same pair, because nothing else records the link.
    void RaiseHitEvent(std::uint32_t slot) { RaiseSourced(14, 2, slot); }
    void RaiseCallEvent(std::uint32_t slot) { RaiseSourced(18, 6, slot); }
    void RaiseAllyEvent(std::uint32_t kind, std::uint32_t slot) {
        // Kinds 0, 1 and 2 take bits 9, 10 and 11 and source entries 3, 4 and 5. Kind 1 from slot
        // 20 raises bit 10 and stores 20 in entry 4; a larger kind would run into the pairs of
        // other events and is ignored.
        if (kind <= 2) RaiseSourced(9 + kind, 3 + kind, slot);
    }
    void RaiseResetEvent() { RaiseEvent(26); }
    void RaiseHitMarkEvent() { RaiseEvent(27); }
    void SetActionTimer(std::int32_t i, float seconds) {
        // The two action timers are the last two of the eleven periodic ones, entries 9 and 10.
        // Any other index is ignored here and reads as 0 in GetActionTimer, so neither can reach
        // outside the array.
        if (i == 0 || i == 1) m_periodicTimers[9 + i] = seconds;
    }
    float GetActionTimer(std::int32_t i) const { return i == 0 || i == 1 ? m_periodicTimers[9 + i] : 0.0f; }

    // --- actor, think and unit ---
    void BindActor(std::uint32_t actorIndex);
    void UnbindActor();
    bool HasActor() const { return (m_actorFlags & 1u) != 0; }
    // m_actorIndex counts only while bit 0 of m_actorFlags is set. Read it through here, as the
    // raw field may hold a number with no actor bound.
    std::uint32_t GetActorIndex() const { return HasActor() ? m_actorIndex : kNoActor; }
    // Both countdowns must have run out: with the think timer at 0 and 0.3 seconds of action wait
    // left, no think is due. ClearThinkTimer therefore does not force a think while an action wait
    // is running.
    bool IsThinkDue() const { return m_thinkTimer <= 0.0f && m_actionWaitTimer <= 0.0f; }
    void ClearThinkTimer() { m_thinkTimer = 0.0f; }
    void SetOrderGoal(const Vector4& position, std::uint32_t area) {
        // Only the place of the order changes; its kind, target unit and direction stay as they
        // were.
        m_orderPosition = position;
        m_orderArea = area;
    }
    void ResetWander();
    bool IsHolding() const { return Has(1); }
    bool IsUnitPlayerControlled() const;
    bool IsOtherSide(const CAlgArmy& other) const;
    // Null and stopped armies are never running enemies. The null test has to come first because
    // the other two use the pointer. Whether this army itself is running is not asked.
    bool IsRunningEnemy(const CAlgArmy* other) const { return other != nullptr && other->IsRunning() && IsOtherSide(*other); }
    std::int32_t GetSide() const;
    bool IsRunning() const { return Has(0); }
    bool TestFlag(std::uint32_t bit) const { return bit <= 31 && (m_flags >> bit & 1u) != 0; }
    void SetFlag(std::uint32_t bit, bool on) {
        // This setter and TestFlag cover only the low 32 bits: a higher number is ignored here and
        // reads as false there. Bits 32 to 63 need MarkFlag, ClearFlag and HasFlag.
        if (bit > 31) return;
        m_flags = on ? (m_flags | Bit(bit)) : (m_flags & ~Bit(bit));
    }
    // Replaces all 64 bits at once, including the running, holding and path bits and the marks of
    // pending requests. Bits that should survive must already be in the word passed in.
    void SetFlags(std::uint64_t word) { m_flags = word; }
    std::uint64_t GetFlags() const { return m_flags; }
    // The whole 64-bit word, for the bits above 31 that the battle world and the actor
    // layer read.
    bool HasFlag(std::uint32_t bit) const { return Has(bit); }
    // No range test here, in ClearFlag or in HasFlag: the bit must be below 64, as a longer shift
    // is undefined.
    void MarkFlag(std::uint32_t bit) { m_flags |= Bit(bit); }
    void ClearFlag(std::uint32_t bit) { m_flags &= ~Bit(bit); }
    // Not the opposite of CommandsItself, which also accepts command mode 2. A unit in group 5
    // with bit 25 clear and mode 2 is a group follower and commands itself at the same time.
    bool IsGroupFollower() const { return m_groupIndex != kNoGroup && !Has(25); }
    void SetHeld(std::uint64_t value) {
        // Bit 1 and the object value are set and cleared as a pair. IsHolding looks only at the
        // bit, so a held value of 0 still counts as holding.
        m_flags |= Bit(1);
        m_heldObject = value;
    }
    void ClearHeld() {
        m_flags &= ~Bit(1);
        m_heldObject = 0;
    }
    bool IsFacingWithin(float angle) const;
    bool IsFarLong() const;
    bool IsVeryFarLong() const;
    // Wrapped on the way in, so readers of the field need not do it. Code that writes
    // m_orderDirection directly skips this step.
    void SetOrderDirection(float angle) { m_orderDirection = WrapAngle(angle); }
    void SetSpareAngleA(float angle) { m_spareAngleA = WrapAngle(angle); }
    void SetSpareAngleB(float angle) { m_spareAngleB = WrapAngle(angle); }

    // Route lists: into the first free (160) entry; nothing when all eight are used.
    void AppendRouteArea(std::uint32_t area) { Append(m_routeAreas, area); }
    void ClearRoute() { Fill(m_routeAreas); }
    void AppendSpareRoute(std::uint32_t area) { Append(m_spareRoute, area); }
    void ClearSpareRoute() { Fill(m_spareRoute); }
    void PopRouteArea();

    // --- the input and facing requests the think and the actions leave for the actor
    // (the turn bits are input bits 2 and 33) ---
    void RequestInput(std::uint64_t buttons, bool forced);
    void RequestClimb();
    void RequestDescend();
    void ClearClimbInput();
    void RequestInputBit35();
    // Bit 33 is the mirrored half of button 2 (2 + 31). Both go together, since leaving bit 33
    // would make a later forced request for button 2 look already pending.
    void ClearTurnBits() { m_inputButtons &= ~((1ull << 2) | (1ull << 33)); }
    void ClearInputRequest();
    void ClearFacingAndInput();
    void SetFacingLocked(float angle, std::uint8_t locked, bool clearTurnBits);
    void SetFacingAndInput(std::uint64_t buttons, bool forced, float angle, std::uint8_t locked);
    void SetInputWithFacingValue(std::uint64_t buttons, bool forced, float angle);
    void SetFacingValue(float angle);
    void RequestReactionInput();

    // --- lazy checks, evaluated at most once a battle step ---
    bool TestCheck(std::uint32_t bit);

    // --- targets, engagement, orders and events ---
    bool CommandsItself() const { return m_groupIndex == kNoGroup || Has(25) || m_commandMode == 2; }
    // The army at the end of the leader chain (this one when it commands itself).
    const CAlgArmy& GetChainHead() const;
    std::uint32_t GetGroupLeaderCommand() const { return GetChainHead().m_commandMode; }
    std::uint32_t GetGroupLeaderTarget() const { return GetChainHead().m_targetSlot; }
    const Vector4& GetLeaderCommandPosition() const { return GetChainHead().m_commandPosition; }
    std::uint32_t GetGoalArea() const;
    float GetGoalDirection() const;
    const Vector4& GetGoalPosition() const;
    std::uint32_t GetGoalUnit() const;
    // Mixes two sources: the command comes from the head of the leader chain, the order from this
    // unit. A follower without an order still has a goal while its head has a command.
    bool HasGoal() const { return GetGroupLeaderCommand() != 0 || m_orderKind != 0; }
    void SetCommandModeDirect(std::int32_t mode);
    void SetTargetDirect(std::uint32_t slot);
    void SetCommandPositionDirect(const Vector4& position);
    void SetCommandDirectionDirect(float angle);
    void SetCommandAreaDirect(std::uint32_t area);

    void SetCommandMode(std::int32_t mode);
    void SetCommandTarget(std::int32_t mode, std::uint32_t target);
    void SetCommandDirection(std::int32_t mode, float angle);
    void ResetCommand();

    std::uint32_t GetMaxAttackers() const;
    bool CanTarget(std::uint32_t candidate, bool strict) const;
    void EvictAttacker(std::int8_t priority, bool force);
    bool IsSpeciesAttacking(std::uint32_t candidate) const;
    bool CanEngage(std::uint32_t unit) const;
    void Engage(bool notify);
    void ReleaseEngage();
    void ReleaseTarget();

    bool ShouldDropTarget(std::uint32_t candidate, bool periodic);
    float GetKeepRange() const;
    std::int32_t GetReachHeight() const;
    std::int32_t GetClimbLimit() const;
    float GetEscortKeepRange(const CAlgArmy& target, const CArmy& escorted, float keep) const;
    bool IsBeyondKeepRange(const CAlgArmy& target) const;
    bool IsTargetAreaOutOfReach(const CAlgArmy& target) const;
    bool IsTargetHeightOutOfReach(const CAlgArmy& target) const;

    void IssueOrder(std::uint32_t kind, bool resetRequests);
    void IssueOrderOnUnit(std::uint32_t kind, std::uint32_t unit, bool resetRequests);
    void IssueOrderAt(std::uint32_t kind, std::uint32_t area, const Vector4& position, float direction, bool resetRequests);
    void EndOrder();
    // How far a routed unit falls back (common battle parameter block 1 word 6), set
    // when the battle's rules rout it; 0 until then.
    void SetRetreatValue(float value) { m_retreatValue = value; }
    float GetRetreatValue() const { return m_retreatValue; }
    void MeasureOrderTarget();
    void ClearRequestsAndLinks();
    void ClearRequestsLinksAndCooldowns();

    void OnAlerted(std::uint32_t source, std::int32_t kind);
    void OnAttacked(std::uint32_t attacker, bool marked);
    void OnBreakOff(std::uint32_t unit);

    // The record is a behaviour-file entry: its cooldown seconds (16 bits), flags and
    // shared cooldown, as the tree reads them.
    struct SCooldownRecord {
        std::uint16_t seconds = 0;
        std::uint16_t flags = 0;
        std::uint16_t shared = 0;
    };
    bool IsOnCooldown(const SCooldownRecord* record) const;
    void StartCooldown(const SCooldownRecord* record);
    // Actions and tree entries share one cooldown test; only the calls that start a cooldown
    // differ.
    bool IsActionOnCooldown(const SCooldownRecord* record) const { return IsOnCooldown(record); }
    void StartActionCooldown(const SCooldownRecord* record);
    std::int32_t FindFreeCooldown() const;
    bool IsExcluded(std::uint32_t slot) const;
    void Exclude(std::uint32_t slot, float seconds);
    std::int32_t FindExcludeEntry() const;
    std::int32_t GetRole() const;

    // The slice the battle world's older steps use: one-shot control bits the unit
    // walk takes (bit 3: snap onto the area's navigation points) and the unit whose
    // aura last reached this one (536 none).
    bool TakeControlFlag(std::uint32_t bit) {
        // Reading consumes the bit: a second call returns false until it is set again, so one
        // caller at most acts on each request. The bit must be below 32.
        const bool set = (m_controlFlags >> bit & 1u) != 0;
        m_controlFlags &= ~(1u << bit);
        return set;
    }
    std::uint32_t m_controlFlags = 0;
    std::uint32_t m_aggressorSlot = kNoSlot;

    static float WrapAngle(float angle);

    // Fields in their declared order; the lists' storage is inside the record.
    CAlgUnitList m_engagers;
    CAlgUnitList m_attackers;
    // Room for eight engagers, and below for twenty attackers. A capacity given to either list
    // must not exceed its array.
    std::uint32_t m_engagerStorage[8] = {};
    std::uint32_t m_attackerStorage[20] = {};
    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_orderPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_commandPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_homePosition = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_retreatValue = 0.0f;
    Vector4 m_lastPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint64_t m_heldObject = 0;
    std::uint32_t m_orderKind = 0;
    std::uint32_t m_commandMode = 0;
    float m_direction = 0.0f;
    float m_orderDirection = 0.0f;
    float m_commandDirection = 0.0f;
    float m_spareAngleA = 0.0f;
    float m_spareAngleB = 0.0f;
    std::uint32_t m_unitSlot = kNoSlot;
    std::uint32_t m_orderTarget = kNoSlot;
    std::uint32_t m_targetSlot = kNoSlot;
    std::uint32_t m_engageSlot = kNoSlot;
    std::uint32_t m_responseSlot = kNoSlot;
    std::uint32_t m_pursuitSlot = kNoSlot;
    std::uint32_t m_groupIndex = kNoGroup;
    std::uint32_t m_orderArea = kNoArea;
    std::uint32_t m_commandArea = kNoArea;
    std::uint32_t m_areaIndex = kNoArea;
    // Zero is a real area, so the zeros here are not free entries. A list is empty only when its
    // entries hold 160, which ClearRoute has to establish before areas are appended.
    std::uint32_t m_routeAreas[8] = {};
    std::uint32_t m_spareRoute[8] = {};
    std::uint32_t m_aiLevel = 0;
    // Bits with a fixed use in the inline code and the request methods: 0 running, 1 holding, 9
    // stalled, 10 coarse path, 11 fine path, 12 no path, 13 facing request, 14 forced input, 15
    // climb or descend, 16 input bit 35, 25 leaves a grouped unit to command itself. Look for
    // other users before giving a bit a new meaning.
    std::uint64_t m_flags = 0;
    std::uint64_t m_checkResults = 0;
    std::uint64_t m_checksDone = 0;
    std::uint32_t m_pathCellColumn = 0;
    std::uint32_t m_pathCellRow = 0;
    std::int32_t m_moveStat = 0;
    std::int32_t m_actorNodeId = 0;
    float m_actorNodeTime = 0.0f;
    std::int32_t m_cruiseHeight = 0;
    std::int32_t m_moveParam = 0;
    std::uint32_t m_maxEngagers = 0;
    std::uint32_t m_maxAttackers = 0;
    // Two halves in one word: button n below 31 sits in bit n and its mirror in bit n + 31, so
    // button 13 pairs with bit 44. Code that removes a button has to consider both.
    std::uint64_t m_inputButtons = 0;
    std::uint64_t m_lastInputButtons = 0;
    // Read together with flag bit 13: the requests can store an angle here with that bit clear, so
    // a value other than kNoAngle does not by itself mean bit 13 is set.
    float m_facing = kNoAngle;
    float m_lastFacing = kNoAngle;
    std::uint8_t m_facingLocked = 0;
    std::int32_t m_skillId = -1;
    // What the battle's rules set for this unit's AI: a parameter its readers use and a
    // cap the rules only ever lower (no cap until they do).
    std::int32_t m_scriptParam = 0;
    // Starts at the largest 32-bit value, so taking the smaller of this and a new cap works from
    // the first cap on without a special case.
    std::int32_t m_capValue = 2147483647;
    std::uint32_t m_algoId = 0xFFFFFFFFu;
    const void* m_program = nullptr;
    const void* m_programNode = nullptr;
    const void* m_programLeaf = nullptr;
    std::int32_t m_programAction = -1;
    SCooldown m_cooldowns[kCooldowns];
    SExclusion m_excluded[kExclusions];
    std::uint32_t m_excludeValue = 0;
    float m_elapsed = 0.0f;
    std::uint8_t m_requests[7] = {};
    std::uint32_t m_areaDistance = 0;
    float m_areaDistanceExcess = 0.0f;
    float m_farTime = 0.0f;
    float m_veryFarTime = 0.0f;
    std::uint8_t m_isFar = 0;
    std::uint8_t m_isVeryFar = 0;
    std::uint8_t m_measureValid = 0;
    std::uint32_t m_actorIndex = kNoActor;
    std::uint32_t m_actorFlags = 0;
    const CAlgoFixData* m_algoRecord = nullptr;
    std::uint32_t m_timerWord = 0;
    // The countdown block.
    float m_thinkTimer = 0.0f;
    float m_actionWaitTimer = 0.0f;
    float m_engageTimer = 0.0f;
    float m_responseTimer = 0.0f;
    float m_pursuitTimer = 0.0f;
    float m_playerAttackTimer = 0.0f;
    float m_busyTime = 0.0f;
    float m_actionTimerA = 0.0f;
    float m_groupTimer = 0.0f;
    float m_actionTimerB = 0.0f;
    float m_stopTimer = 0.0f;
    float m_actionTimerC = 0.0f;
    float m_retargetTimer = 0.0f;
    std::uint32_t m_actionWord = 0;
    float m_wanderTimer = 0.0f;
    float m_wanderPhaseTimer = 0.0f;
    float m_wanderHoldTimer = 0.0f;
    float m_wanderDashTimer = 0.0f;
    std::int8_t m_waypointGoal[6] = {};
    std::uint32_t m_watchFlags = 0;
    std::uint32_t m_eventFlags = 0;
    float m_periodicPeriod = 0.0f;
    float m_periodicTimers[kPeriodicTimers] = {};
    // Entries start at 0, which is also a real slot. One means something only while its event bit
    // is set, and a repeated event overwrites it, so the latest source wins.
    std::uint32_t m_eventSources[kEventSources] = {};
    std::int32_t m_alertKind = -1;
    std::uint32_t m_reactionSlot = kNoSlot;
    Vector4 m_reactionPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_reactionTimer = 0.0f;
    float m_threatCheckTimer = 0.0f;
    float m_threatZoneTimer = 0.0f;
    std::uint32_t m_threatWord = 0;
    Vector4 m_threatPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_threatDirection = 0.0f;
    std::uint8_t m_threatFlags[4] = {};
    Vector4 m_dangerPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_dangerRadius = 0.0f;
    std::uint8_t m_dangerFlag = 0;
    // Starts at the largest float, so the first measured distance counts as the closest so far.
    float m_closestOrderDistance = 3.4028235e38f;
    float m_orderRadius = 0.0f;

private:
    // The 64-bit literal matters: a plain 1 shifted by 32 or more would be undefined, and a 32-bit
    // mask inverted for clearing would wipe the upper half of m_flags.
    static constexpr std::uint64_t Bit(std::uint32_t n) { return 1ull << n; }
    bool Has(std::uint32_t bit) const { return (m_flags >> bit & 1u) != 0; }
    void RaiseSourced(std::uint32_t bit, std::uint32_t entry, std::uint32_t slot) {
        // Without a real source the whole event is dropped, flag included, so a sourced bit raised
        // here always has a valid slot beside it. The entry is not checked; the callers pass 2 to
        // 6, inside the nine.
        if (slot >= kNoSlot) return;
        RaiseEvent(bit);
        m_eventSources[entry] = slot;
    }
    static void Append(std::uint32_t (&list)[8], std::uint32_t area);
    static void Fill(std::uint32_t (&list)[8]);
    CArmy* Unit() const;
    bool IsUnitLive() const;
    bool EvaluateCheck(std::uint32_t bit);
    void ReleaseTimedLinks();
    void ClearProgramState();
    void RequestButtons(std::uint64_t buttons, bool forced);
};

// The AI parameter word n (block 60), 0 without the parameter blocks.
std::int32_t AlgParam(std::uint32_t word);
