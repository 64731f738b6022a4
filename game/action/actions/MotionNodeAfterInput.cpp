// The motion-node controller's after-input steps, run in their fixed order once the
// frame's input is known, and the frame-end tick of its timers.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeHeaderFields.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSearches.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitHistories.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/ModelResourceFixData.h"
#include "game/main/ExhibitionManager.h"
#include "source/system/FrameStep.h"

#include <cfloat>
#include <cmath>

namespace {

using motreq::Bit;

// Also the cut-off for the entry blend in TickNodeTimers. Snapping to an exact 0 lets the many
// tests for "timer above 0" end on the right frame instead of one step late because of a rounding
// rest.
constexpr float kTimerEpsilon = 9.999999e-06f;
// Stands in for an end word of -1. No 16-bit end word can reach it (their largest is 32767), so
// such a window stays open.
constexpr float kNoHomingEnd = 65535.0f;
// Bounds both the stack array and the loop in ApplyPartSwapList; the two must stay the same
// number.
constexpr std::uint32_t kPartSwapMax = 600;

// Reads one word of parameter block 2 as a float. Without the blocks it answers 0, so callers that
// divide by the result put a floor under it or test it first.
float StepCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? static_cast<float>(blocks->Get(2, word)) : 0.0f;
}

// Counts a timer down; one that comes within a hair of 0 is 0.
void CountDownTimer(float& timer, float step) {
    // A timer that is already 0 or negative is left untouched, so a spent timer does not drift
    // further down. A timer of 0.5 with a step of 1 goes to -0.5 and is then set to 0.
    if (timer <= 0.0f) return;
    timer -= step;
    if (timer <= kTimerEpsilon) timer = 0.0f;
}

// The hold record (item-4 record): start (i16), two weapon ids, end (i16), flag byte
// at 10, an i8 at 11 and the grip in tenths at 12.
std::int16_t HoldStart(const std::uint8_t* r) { return motnode::ReadI16(r); }
std::int16_t HoldEnd(const std::uint8_t* r) { return motnode::ReadI16(r + 4); }
// Compares only what changes how the weapons are held: both ids, byte 11, the low three flag bits
// and the whole part of the grip. Grips of 14 and 19 tenths both give 1 and count as equal. The
// start and end frames are left out, so two windows with the same hold cause no new attachment
// request. One null record differs from any real one; two nulls are equal.
bool HoldRecordsDiffer(const std::uint8_t* a, const std::uint8_t* b) {
    if (a == b) return false;
    if (a == nullptr || b == nullptr) return true;
    return a[2] != b[2] || a[3] != b[3] || a[12] / 10 != b[12] / 10 || a[11] != b[11] || (a[10] & 7u) != (b[10] & 7u);
}

// The part-set record of a unit key: the body model record of its costume value.
const CBodyModelResourceData* PartSetRecordOf(const CUnitKey& key) {
    // An invalid key is looked up as id -1. The result may be null, which UpdateArmyFlag36 takes
    // as a reason to set its flag.
    const std::int32_t costume = IsValidUnitKeyForQuery(key) ? GetActionWorld().GetCostumeValue(key) : -1;
    const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
    return table != nullptr ? table->GetById(costume) : nullptr;
}

// A missing status or actor reads as 0, so every bit test on the result fails. An actor that
// exists must already have its collision module.
std::uint32_t CollisionFlagsOf(const CVeskModuleStatusBase* status) {
    CVeskDataBase* actor = status != nullptr ? status->GetActor() : nullptr;
    return actor != nullptr ? actor->GetCollisionModule()->m_flags : 0u;
}

} // namespace

// The order carries data within the frame. UpdateNodeState refreshes the flags the later steps
// read, ApplyPartSwapList may raise state bit 42, which UpdateGroundState can consume in the same
// frame, and UpdateDownedState may relocate the actor before UpdateGroundState looks at its
// position.
void CVeskModuleActionMotNode::RunAfterInputSteps() {
    UpdateNodeState();
    UpdateHoldRecord();
    RunNodeEvents();
    UpdateConditionEffects();
    UpdateTintColour();
    UpdateDefeatRatioB();
    UpdateHpLossRatio();
    FireHeldShake();
    PostDirectorEvents();
    ApplyPartSwapList();
    UpdateHoming();
    UpdateArmyFlag36();
    UpdateArmyFlag55();
    LatchSignals();
    UpdateDownedState();
    UpdateGroundState();
    UpdateBonus79Timer();
    FacePlayerTarget();
}

// Three vetoes come first: state bit 35, request bit 56 on a node with attribute 8 or 11 but
// neither 9 nor 52, and standing in an area of kind 14. Only then is the height compared with the
// ground.
bool CVeskModuleActionMotNode::IsTouchingGround() const {
    if ((m_stateFlags & Bit(35)) != 0) return false;
    if ((m_requestFlags & Bit(56)) != 0 && (QueryNodeAttribute(8) || QueryNodeAttribute(11)) &&
        !QueryNodeAttribute(9) && !QueryNodeAttribute(52))
        return false;
    const CVeskModulePositionBase* position = GetActivePositionModule();
    if (position == nullptr || GetActionStage().IsAreaKind14(position->GetPosition())) return false;
    float h = position->GetPosition().y;
    // The lower of the actor's position and the node's named joint is tested. With the position at
    // 120 and the joint at 95 the test uses 95; with the joint at 130 it stays at 120. Joint
    // numbers below 1 mean no joint, and request bit 19 turns the joint off.
    if (m_currentNode != nullptr && m_model != nullptr && (m_requestFlags & Bit(19)) == 0) {
        const std::int8_t joint = nodefield::I8(m_currentNode->nodeRecord, nodefield::kJointByte);
        const Matrix44* matrix = joint >= 1 ? m_model->GetJointMatrix(joint) : nullptr;
        if (matrix != nullptr && matrix->m[3][1] < h) h = matrix->m[3][1];
    }
    // UpdateGroundState asks the same question with the plain position height, so a low joint can
    // touch the ground here but not there.
    return position->IsAtGroundFor(0, position->GetMoveTarget().y, h);
}

// Brings the node-dependent flags, counters and timers up to date before the other steps run. It
// must work without a current node: the header is then null and the category reads as 0.
void CVeskModuleActionMotNode::UpdateNodeState() {
    const bool unit = IsUnitActor();
    const std::int32_t unitId = GetUnitId();
    // 536 is one past the last army slot. Actors that are not units get it, and each test for army
    // below 536 then skips the army calls for them.
    const std::uint32_t army = unit ? GetArmySlotOfUnit(unitId) : 536u;
    const std::uint8_t* header = m_currentNode != nullptr ? m_currentNode->nodeRecord : nullptr;
    const std::uint8_t category = header != nullptr ? CVeskNodeHeader(header).Category() : 0;
    const std::int32_t id = m_status != nullptr ? m_status->GetId() : -1;
    const float t = m_actionClock;
    if (unit) {
        // Outside charge nodes the unit lets go of its target link.
        auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_status);
        status->ClearTargetLink(!QueryNodeAttribute(19));
        status->ApplyModelResources();
    }
    // The rate controllers are reset on every frame this attribute holds, not just on the first,
    // so none can keep running meanwhile. Table slots may be null.
    if (unit && IsUnitAttrBit3(unitId))
        for (CFRateController* controller : m_rateTable)
            if (controller != nullptr) controller->Reset();
    const CVeskModulePositionBase* position = GetActivePositionModule();
    // Bit 8 needs both a downward move target and a height equal to the ground's within rounding.
    // These request bits are only raised here, never cleared.
    if (QueryNodeAttribute(34)) {
        if (position != nullptr && position->GetMoveTarget().y < 0.0f &&
            std::fabs(position->GetPosition().y - position->GetGroundHeight()) <= 1.1920929e-05f)
            m_requestFlags |= Bit(8);
        if (IsActorBodyAorB(id)) m_requestFlags |= Bit(9);
    }
    if (header != nullptr && CVeskNodeHeader(header).Bit(50) && IsActorBodyAorB(id)) m_requestFlags |= Bit(10);
    if ((QueryNodeAttribute(9) || QueryNodeAttribute(52)) && army < 536) GetActionWorld().ResetNodeCounters(army);
    // Both words start each frame at -1, so a value from the last frame is not carried over.
    m_unitActionWords[0] = m_unitActionWords[1] = -1;

    m_stateFlags &= ~Bit(34);
    // Bit 7 is turned into bit 8, which waits for the actor to leave category 22. If the node is
    // already of another category, both steps happen in this one frame; otherwise the HUD timer is
    // shortened once, on the first frame outside.
    if ((m_stateFlags & Bit(7)) != 0) m_stateFlags = (m_stateFlags & ~Bit(7)) | Bit(8);
    if ((m_stateFlags & Bit(8)) != 0 && category != 22) {
        {
            // The inner braces end the lock's life right after the HUD call, so it is not held
            // through the rest of this long step.
            CActionUiLock lock;
            GetActionWorld().ShortenHudTimerB();
        }
        m_stateFlags &= ~Bit(8);
    }
    // The same hand-over as for bits 7 and 8, but for category 31 and with one more condition: bit
    // 10 also survives while a pending link leads into a category 31 node, so changing from one
    // such node to another does not shorten the timer.
    if ((m_stateFlags & Bit(9)) != 0) m_stateFlags = (m_stateFlags & ~Bit(9)) | Bit(10);
    if ((m_stateFlags & Bit(10)) != 0) {
        const CVeskMotionEntry* pending =
            m_pendingLink != nullptr ? FindNode(CVeskNodeLink(m_pendingLink).Target()) : nullptr;
        const bool toCategory31 = pending != nullptr && CVeskNodeHeader(pending->nodeRecord).Category() == 31;
        if (category != 31 && !toCategory31) {
            {
                CActionUiLock lock;
                GetActionWorld().ShortenHudTimerA();
            }
            m_stateFlags &= ~Bit(10);
        }
    }
    if ((m_stateFlags & Bit(6)) != 0 && IsTouchingGround()) m_stateFlags &= ~Bit(6);
    // Bit 32 outlives this step only on frames where a new node motion was requested.
    if ((m_requestFlags & motreq::kNewNodeMotion) == 0) m_stateFlags &= ~Bit(32);
    // Set again on every frame the attribute holds, so the timer really measures 5 steps after the
    // attribute ends. TickNodeTimers counts it down.
    if (QueryNodeAttribute(30) || QueryNodeAttribute(45)) m_timers[6] = 5.0f;
    // The stored facing is kept only while attribute 8 holds without 7 or 76 and the actor is off
    // the ground; any other state drops it.
    if (!QueryNodeAttribute(8) || QueryNodeAttribute(7) || QueryNodeAttribute(76) || IsTouchingGround())
        m_storedEntryFacing = FLT_MAX; // the controller's "none", as the reaction reset keeps it
    if (!TestAction(m_input, 2, 0, 0.0f)) m_requestFlags &= ~Bit(24);

    if (category == 47) {
        // The period is subtracted rather than the timer zeroed, so the remainder carries over.
        // With a period of 30, a timer of 29.5 and a step of 1 give 30.5: the points are granted
        // and 0.5 stays. At most one grant is made per frame, and a period of 0 grants nothing.
        m_category47Timer += m_actionStep;
        const float period = StepCommonWord(122);
        if (period > 0.0f && m_category47Timer >= period) {
            if (army < 536) GetActionWorld().AddGaugePoints(army, static_cast<std::int32_t>(StepCommonWord(121)));
            m_category47Timer -= period;
        }
    } else {
        // Leaving the category throws away the part of the period already gathered.
        m_category47Timer = 0.0f;
    }
    if (army < 536 && GetActionWorld().TakeArmyFlags(army, Bit(44))) m_timers[13] = 20.0f;

    if (IsPlayerControlled() && header != nullptr && CVeskNodeHeader(header).Bit(55) && category != 48 &&
        m_status->GetKind() != 9 && m_status->GetKind() != 10 && !IsHoming()) {
        const std::int16_t homingEnd = nodefield::I16(header, nodefield::kHomingEnd);
        // The HUD target follows the aim point only when the node has no homing end or the clock
        // has reached it.
        if ((homingEnd == -1 || homingEnd <= t) && m_behavior != nullptr) {
            CActionUiLock lock;
            GetActionWorld().SetHudTargetPosition(m_behavior->GetAimPoint());
        }
    }
    if (m_model != nullptr) {
        const bool interpolating = m_model->m_motion != nullptr && m_model->m_motion->IsInterpolating();
        // Bit 41 waits until the motion has finished blending and no new node motion is requested;
        // it then sets the model flag once and clears itself.
        if ((m_stateFlags & Bit(41)) != 0 && !interpolating && (m_requestFlags & motreq::kNewNodeMotion) == 0) {
            m_model->SetFlag14();
            m_stateFlags &= ~Bit(41);
        }
        // Bit 44 does not wait for the blend. It sets all three model flags on the next run and is
        // used up.
        if ((m_stateFlags & Bit(44)) != 0) {
            m_model->SetFlag14();
            m_model->SetFlag15();
            m_model->SetFlag16();
            m_stateFlags &= ~Bit(44);
        }
    }
    if (unit) {
        auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_status);
        // Counts the frames in a row on which action 15 passes its test; one frame without it
        // starts again at 0.
        if (TestAction(m_input, 15, 0, 0.0f))
            status->IncByteCounter8();
        else
            status->SetByteCounter8(0);
        m_stateFlags &= ~Bit(24);
        const std::uint8_t counter = status->GetByteCounter8();
        // Bit 24 marks a short press: the counter must be at least 1 and below the limit. With a
        // limit of 10, counts 1 to 9 qualify and 10 no longer does. The bit was cleared just
        // above, so it must be earned anew each frame.
        if (counter > 0 && static_cast<float>(counter) < StepCommonWord(48) &&
            ((header != nullptr && CVeskNodeHeader(header).Bit(1)) || (m_stateFlags & Bit(38)) != 0))
            m_stateFlags |= Bit(24);
        // The step is cut to a whole byte before it is added, so a fraction of a frame is not
        // gathered.
        if (IsActorBodyAorB(id))
            status->AddByteCounter9(static_cast<std::uint8_t>(GetScaledFrameStep()));
        else
            status->SetByteCounter9(0);
    }
}

// Chooses how the weapons are held this frame. Slot 0 is the record in force, 1 the one before it,
// 2 the default set by ResetHoldRecord and 3 the one in force when a new node motion was
// requested. A forced repeat comes first, then a requested record, then the node's own windows,
// then the default.
void CVeskModuleActionMotNode::UpdateHoldRecord() {
    if (m_status != nullptr && (m_status->GetKind() == 9 || m_status->GetKind() == 10)) return;
    CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr;
    const auto apply = [actor](const std::uint8_t* record) {
        if (actor != nullptr && record != nullptr) RequestWeaponAttachments(actor, record + 2);
    };
    if ((m_requestFlags & motreq::kNewNodeMotion) != 0) m_holdRecords[3] = m_holdRecords[0];
    // Bit 53 sends the current record again without comparing it, since the comparison below would
    // find no difference and send nothing.
    if ((m_stateFlags & Bit(53)) != 0) {
        apply(m_holdRecords[0]);
        m_stateFlags &= ~Bit(53);
        return;
    }
    if ((m_requestFlags & (Bit(49) | Bit(50))) != 0 && (m_stateFlags & Bit(52)) == 0) {
        ApplyRequestedHoldRecord();
        return;
    }
    const std::uint8_t* chosen = m_holdRecords[2];
    // Attribute 27 skips the node's windows, which leaves the default record chosen.
    if (!QueryNodeAttribute(27) && m_currentNode != nullptr && m_nodeSet != nullptr) {
        const float t = m_actionClock;
        const float s = m_actionStep;
        for (std::uint32_t i = 0; i < m_currentNode->item4.count; ++i) {
            const std::uint8_t* record = m_nodeSet->GetItem4Record(m_currentNode->item4.start + i);
            if (record == nullptr) continue;
            const float start = HoldStart(record);
            const float end = HoldEnd(record);
            // The first half accepts a window that opens within this step or is already open: for
            // 10 to 20 with a step of 1, clocks 9.5 and 19.5 match and 20 does not. The second
            // half catches a window that starts and ends inside one step, such as 10 to 10 at
            // clock 10. The first matching record wins.
            if ((t > start - s && t < end) || (t <= start && end < t + s)) {
                chosen = record;
                break;
            }
        }
    }
    // Equal holds return before the slots shift, so slot 1 keeps the last hold that really
    // differed.
    if (!HoldRecordsDiffer(chosen, m_holdRecords[0])) return;
    m_holdRecords[1] = m_holdRecords[0];
    m_holdRecords[0] = chosen;
    // A null choice still becomes the record in force, but nothing is requested for it.
    apply(chosen);
}

// Takes the first record of the whole node set with flag 0x20, whatever its frames say. The scan
// has no count and relies on a null record to mark the end. When no record has the flag, the hold
// stays as it is.
void CVeskModuleActionMotNode::ApplyRequestedHoldRecord() {
    if (m_status != nullptr && (m_status->GetKind() == 9 || m_status->GetKind() == 10)) return;
    const std::uint8_t* chosen = nullptr;
    for (std::uint32_t i = 0; m_nodeSet != nullptr; ++i) {
        const std::uint8_t* record = m_nodeSet->GetItem4Record(i);
        if (record == nullptr) break;
        if ((record[10] & 0x20u) != 0) {
            chosen = record;
            break;
        }
    }
    if (chosen == nullptr || !HoldRecordsDiffer(chosen, m_holdRecords[0])) return;
    m_holdRecords[1] = m_holdRecords[0];
    m_holdRecords[0] = chosen;
    if (CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr) RequestWeaponAttachments(actor, chosen + 2);
}

// Turns the unit's army conditions into running effects: 16 drives rate controller 4, 17 keeps
// trace clones alive, and three collision flags are passed on as conditions 68, 69 and 102.
void CVeskModuleActionMotNode::UpdateConditionEffects() {
    if (!IsUnitActor()) return;
    const std::int32_t unit = GetUnitId();
    const std::uint32_t army = GetArmySlotOfUnit(unit);
    IActionWorld& world = GetActionWorld();
    CFRateController* slow = m_rateTable[4];
    const float v16 = army < 536 ? static_cast<float>(world.GetMaxArmyConditionValue(army, 16)) : 0.0f;
    if (slow != nullptr) {
        // The controller starts only once this step reaches clock 10: at clock 9 with a step of 1
        // it starts, at 8 it does not yet. Before that it is neither started nor reset. The
        // condition value counts in seconds, hence the factor 60.
        if (v16 > 0.0f && 10.0f <= m_actionClock + m_actionStep) {
            if (!slow->IsRunning()) slow->Start(v16 * 60.0f, 0.0f, 0);
        } else if (v16 <= 0.0f) {
            slow->Reset();
        }
    }
    CVeskDataBase* actor = m_status->GetActor();
    const float v17 = army < 536 ? static_cast<float>(world.GetMaxArmyConditionValue(army, 17)) : 0.0f;
    if (v17 > 0.0f) {
        const CConditionData* record = world.FindArmyConditionData(army, 17);
        const std::int32_t p = record != nullptr ? static_cast<std::int16_t>(record->params[0]) : 0;
        const std::int32_t q = record != nullptr ? static_cast<std::int16_t>(record->params[1]) : 0;
        // A changed count releases the old clones and clears the bit, so the next block spawns the
        // new number in the same frame. Going from 3 to 5 releases 3 and spawns 5. Without a
        // record the count reads as 0: existing clones go and none follow.
        if ((m_requestFlags & Bit(57)) != 0 && m_condition17Count != p) {
            if (actor != nullptr) ReleaseTraceClonePairs(actor);
            m_requestFlags &= ~Bit(57);
            m_condition17Count = 0;
        }
        if ((m_requestFlags & Bit(57)) == 0 && record != nullptr) {
            if (actor != nullptr) SpawnTraceClones(actor, p, static_cast<std::uint8_t>(q));
            m_requestFlags |= Bit(57);
            m_condition17Count = static_cast<std::uint8_t>(p);
        }
        const CVeskModulePositionBase* position = GetActivePositionModule();
        // One entry is added on each frame the condition holds, whether or not clones were spawned
        // on that frame. The clock is held at 0 or above.
        SUnitHistoryEntry entry;
        if (position != nullptr) {
            entry.x = position->GetPosition().x;
            entry.y = position->GetPosition().y;
            entry.z = position->GetPosition().z;
        }
        entry.yaw = GetFacing();
        entry.nodeId = GetCurrentNodeId();
        entry.clock = m_actionClock > 0.0f ? m_actionClock : 0.0f;
        entry.value = v17;
        entry.argument = world.GetMaxArmyConditionAge(army, 17);
        // The condition has ended but its clones are still marked as present; clearing the bit
        // makes the release happen once.
        AddUnitHistory(unit, entry);
    } else if ((m_requestFlags & Bit(57)) != 0) {
        if (actor != nullptr) ReleaseTraceClonePairs(actor);
        m_requestFlags &= ~Bit(57);
        m_condition17Count = 0;
    }

    const std::uint32_t flags = CollisionFlagsOf(m_status);
    if ((flags & 0x1000u) != 0) {
        RequestConditionWithRate(unit, 68, 1.0f, 0, -1);
        if (IsPlayerControlled())
            world.SetParagraphUnitWordBit(static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->m_unitKey, 101, 7);
    } else {
        RequestCondition(unit, 68);
    }
    if ((flags & 0x2000u) != 0)
        RequestConditionWithRate(unit, 69, 1.0f, 0, -1);
    else
        RequestCondition(unit, 69);
    if ((flags & 0x4000u) != 0) RequestConditionWithRate(unit, 102, 1.0f, 0, -1);
}

// Works out one colour from the tint entry and one alpha from the fades, then writes both to the
// two tint slots. The clock and hold belong to one tint id and restart when it changes.
void CVeskModuleActionMotNode::UpdateTintColour() {
    const Vector4 white = {1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 colour = white;
    const std::int32_t id = QueryIdE();
    const float s = m_actionStep;
    if (id < 0 || id > 31) {
        m_tintClock = m_tintHold = 0.0f;
    } else {
        if (id != m_tintId) m_tintClock = m_tintHold = 0.0f;
        IActionWorld::STintEntry entry;
        if (GetActionWorld().GetDirectorTintEntry(static_cast<std::uint32_t>(id), &entry)) {
            // While the hold runs, the colour stays the white set at the top. This fits the
            // cycles, which all reach white at the point where their hold begins.
            if (m_tintHold > 0.0f) {
                m_tintHold -= s;
            } else {
                // The entry stores tenths: a colour part of 5 is 0.5, a duration of 300 is 30
                // steps. With a duration of 0 neither cycle below runs and the entry's own colour
                // stays on steadily.
                const Vector4 own = {entry.colour[0] / 10.0f, entry.colour[1] / 10.0f, entry.colour[2] / 10.0f, 1.0f};
                colour = own;
                const float d = entry.duration / 10.0f;
                // An m of 0 gives white and 1 the entry's colour; the alpha is left at 1 because
                // it is settled separately below.
                const auto mix = [&](float m) {
                    colour = {white.x + (own.x - white.x) * m, white.y + (own.y - white.y) * m,
                              white.z + (own.z - white.z) * m, 1.0f};
                };
                if (d != 0.0f && entry.pingPong == 0) {
                    mix(m_tintClock / d);
                    // True only on the step that crosses the end of the cycle, so the hold is set
                    // once: with d at 30 and a step of 1, at clock 29.
                    if (m_tintClock < d && d <= m_tintClock + s) m_tintHold = entry.hold / 10.0f;
                    m_tintClock += s;
                    if (m_tintClock > d) m_tintClock -= d;
                } else if (d != 0.0f) {
                    // Ids 11 to 14 run from white to their colour and back.
                    const bool fromWhite = id >= 11 && id <= 14;
                    // A full cycle lasts 2d. With d at 20, clock 5 gives 0.75 and clock 20 gives
                    // 0, so the colour fades to white and returns. For ids 11 to 14 the same
                    // clocks give 0.25 and 1.
                    float m = std::fabs(d - m_tintClock) / d;
                    m = m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m);
                    if (fromWhite) m = 1.0f - m;
                    mix(m);
                    // The hold falls where the cycle is white: halfway for most ids, at the end
                    // for those that start from white.
                    const float holdAt = fromWhite ? 2.0f * d : d;
                    if (m_tintClock < holdAt && holdAt <= m_tintClock + s) m_tintHold = entry.hold / 10.0f;
                    m_tintClock += s;
                    if (m_tintClock > 2.0f * d) m_tintClock -= 2.0f * d;
                }
            }
        }
    }
    // 255 matches no valid id, so a tint that comes back after a gap starts its cycle from the
    // beginning.
    m_tintId = id >= 0 && id <= 31 ? static_cast<std::uint8_t>(id) : 255;

    // Later rules override earlier ones: the plain scale, the defeat fade, the fade out (bit 59),
    // hidden (bit 60) and last the fade in (bit 61). Changing the order changes which one wins.
    float alpha = colour.w * m_tintAlphaScale;
    if (m_status != nullptr && m_status->TestState(Bit(10)) && IsUnitActor() && GetUnitDefeatKind(GetUnitId()) == 1) {
        // The parameter is in milliseconds and becomes frames at 60 per second: 500 gives 30. With
        // timer 9 at 15 the alpha is then 0.5. The floor of 1 prevents a division by 0.
        const float full = StepCommonWord(209) / 1000.0f * 60.0f;
        alpha = m_timers[9] > 0.0f ? m_timers[9] / (full > 1.0f ? full : 1.0f) : 0.0f;
    }
    // TickNodeTimers sets the fade time to 0 when the fade has run out. That is the signal here to
    // swap bit 59 for bit 60, which keeps the actor invisible afterwards.
    if ((m_requestFlags & Bit(59)) != 0) {
        if (m_fadeTime > 0.0f) {
            alpha = m_fadeTimeLeft / m_fadeTime;
        } else {
            alpha = 0.0f;
            m_requestFlags = (m_requestFlags & ~Bit(59)) | Bit(60);
        }
    }
    if ((m_requestFlags & Bit(60)) != 0) alpha = 0.0f;
    // The fade in is tested after bit 60 and so shows the actor even while that bit is set; the
    // bit itself is not cleared here.
    if ((m_requestFlags & Bit(61)) != 0) {
        if (m_fadeTime > 0.0f) {
            alpha = 1.0f - m_fadeTimeLeft / m_fadeTime;
        } else {
            alpha = 1.0f;
            m_requestFlags &= ~Bit(61);
        }
    }
    colour.w = alpha;
    m_tint[0] = m_tint[1] = colour;
}

// Runs for defeat kind 2 while timer 8 is going, and keeps the last ratio afterwards. With words
// 204, 206 and 205 at 2000, 500 and 1000 ms, the total is 120 frames, the delay 30 and the span
// 60. At 60 frames left, 120 - 60 - 30 = 30, and 30 / 60 gives 0.5. During the delay the ratio is
// held at 0.
void CVeskModuleActionMotNode::UpdateDefeatRatioB() {
    if (m_status == nullptr || !m_status->TestState(Bit(10)) || !IsUnitActor() ||
        GetUnitDefeatKind(GetUnitId()) != 2 || m_timers[8] <= 0.0f)
        return;
    const float full = StepCommonWord(204) / 1000.0f * 60.0f;
    float r = full - m_timers[8] - StepCommonWord(206) / 1000.0f * 60.0f;
    r = r < 0.0f ? 0.0f : (r > full ? full : r);
    const float span = StepCommonWord(205) / 1000.0f * 60.0f;
    m_value43 = r / (span > 1.0f ? span : 1.0f);
}

// The share of health already lost: 750 of 1000 left gives 0.25.
void CVeskModuleActionMotNode::UpdateHpLossRatio() {
    if (!IsUnitActor()) return;
    const auto unit = static_cast<std::uint32_t>(GetUnitId());
    const std::int32_t maximum = GetActionWorld().GetMaxHpByActorIndex(unit);
    // Without a maximum there is nothing to lose.
    m_value44 = maximum > 0 ? 1.0f - static_cast<float>(GetActionWorld().GetHpByActorIndex(unit)) /
                                         static_cast<float>(maximum)
                            : 0.0f;
}

// The shake is asked for again on each frame that request bit 29 is set and action 0 or 1 passes
// its test, but only if the actor has a view to shake.
void CVeskModuleActionMotNode::FireHeldShake() {
    if ((m_requestFlags & Bit(29)) == 0 || !(TestAction(m_input, 1, 1, 0.0f) || TestAction(m_input, 0, 1, 0.0f)))
        return;
    std::uint32_t view = 0;
    const CVeskModulePositionBase* position = GetActivePositionModule();
    if (!GetSyncView(&view) || position == nullptr) return;
    CActionUiLock lock;
    GetActionWorld().Shake(view, m_shakeType, position->GetPosition(), 0.0f, true);
}

// Nothing is posted for an actor in state bit 2, under request bit 55 or 56, or for a unit with
// condition 16.
void CVeskModuleActionMotNode::PostDirectorEvents() {
    if (m_status == nullptr || m_status->TestState(Bit(2)) || (m_requestFlags & (Bit(55) | Bit(56))) != 0) return;
    if (IsUnitActor() && HasUnitCondition16(GetUnitId())) return;
    const std::int32_t kind = m_status->GetKind();
    // Clones still post their sounds and effect events, but never the events that drive a player's
    // view, nor event 10.
    const bool clone = kind >= 25 && kind <= 33;
    const bool player = IsPlayerControlled() && !clone;
    const std::uint8_t category =
        m_currentNode != nullptr ? CVeskNodeHeader(m_currentNode->nodeRecord).Category() : 0;
    // The node's camera list (its first director record) starts a player's camera scene;
    // a scene-light node (category 6) relights the player's view from its light list (its
    // third record), any other node lets the scene lighting go; every actor's node hands
    // its sounds on. A node with effect events hands them on as well: a player's for the
    // spot blur they may name, every actor's for the camera shakes.
    if (player && m_currentNode != nullptr && m_currentNode->cameraValues.count != 0)
        GetActionWorld().PostDirectorEvent(m_status->GetId(), 1, m_currentNode);
    if (m_currentNode != nullptr && m_currentNode->sounds.count != 0)
        GetActionWorld().PostDirectorEvent(m_status->GetId(), 4, m_currentNode);
    if (m_currentNode != nullptr && m_currentNode->effectEvents.count != 0) {
        if (player) GetActionWorld().PostDirectorEvent(m_status->GetId(), 6, m_currentNode);
        GetActionWorld().PostDirectorEvent(m_status->GetId(), 9, m_currentNode);
    }
    // A player gets exactly one of events 2 and 3 on each frame that comes this far, so the scene
    // lighting is let go as soon as the node is no longer of category 6.
    if (player && category == 6 && m_currentNode != nullptr)
        GetActionWorld().PostDirectorEvent(m_status->GetId(), 2, m_currentNode);
    else if (player)
        GetActionWorld().PostDirectorEvent(m_status->GetId(), 3);
    if (!clone && (m_stateFlags & Bit(25)) != 0) GetActionWorld().PostDirectorEvent(m_status->GetId(), 10);
}

void CVeskModuleActionMotNode::ApplyPartSwapList() {
    if (!IsUnitActor()) return;
    const std::uint32_t army = GetArmySlotOfUnit(GetUnitId());
    if (army >= 536) return;
    std::int32_t ids[kPartSwapMax];
    const std::uint32_t count = GetActionWorld().GetActivePartSwaps(army, 2, ids, kPartSwapMax);
    // The loop checks the array size as well as the count, so a count larger than the buffer
    // cannot lead it past the end.
    for (std::uint32_t i = 0; i < count && i < kPartSwapMax; ++i) {
        IActionWorld::SPartSwapRecord record;
        if (!GetActionWorld().GetPartSwapRecord(ids[i], &record)) continue;
        SwapPartResource(record.from, record.to);
        // Bit 42 stays up until UpdateGroundState finds the model settled.
        if ((record.flags & 0x10u) != 0) m_stateFlags |= Bit(42);
    }
}

// The window is judged on frames that start at the homing start and advance by the action step,
// not on the clock itself. It answers whether one of those frames falls inside the current step.
bool CVeskModuleActionMotNode::IsInHomingWindow() const {
    if (m_currentNode == nullptr) return false;
    const std::uint8_t* header = m_currentNode->nodeRecord;
    const std::int16_t start = nodefield::I16(header, nodefield::kHomingStart);
    if (start == -1) return false;
    const std::int16_t endWord = nodefield::I16(header, nodefield::kHomingEnd);
    const float end = endWord == -1 ? kNoHomingEnd : static_cast<float>(endWord);
    const float t = m_actionClock;
    const float s = m_actionStep;
    const float stride = s > 0.0f ? s : 1.0f;
    // The first frame of the walk at or after t, found without walking.
    float k = t > start ? std::ceil((t - start) / stride) : 0.0f;
    // Rounding in the division can push the result one frame too far; this steps back if the frame
    // before already reaches t.
    if (k > 0.0f && start + (k - 1.0f) * stride >= t) k -= 1.0f;
    const float frame = start + k * stride;
    return frame < end && t <= frame && frame < t + s;
}

// The handle is resolved anew on each call, since the target may have gone since it was stored. A
// target in state bit 2 no longer counts.
bool CVeskModuleActionMotNode::IsHomingTargetFrame() const {
    if (!IsInHomingWindow()) return false;
    const CVeskDataBase* target = ResolveActorHandle(m_targetHandle);
    return target != nullptr && !target->GetStatusModule()->TestState(Bit(2));
}

bool CVeskModuleActionMotNode::IsHomingActive() const {
    // A running push is the position modules' to answer; until then only the lock.
    return m_targetLocked != 0;
}

// Looks for a homing target and stores its handle and range. A search that finds nothing leaves
// the earlier handle in place.
void CVeskModuleActionMotNode::UpdateHoming() {
    if (m_currentNode == nullptr || m_status == nullptr) return;
    const std::uint8_t* header = m_currentNode->nodeRecord;
    if (nodefield::I16(header, nodefield::kHomingStart) == -1 || header[nodefield::kHomingByte] == 0) return;
    const std::uint8_t mode = header[nodefield::kTargetMode];
    // The mode selects a group of parameters: modes 0, 1, 2 and 4 start at words 165, 170, 175 and
    // 180. The first word is the search range, the next the full cone in degrees and the fifth the
    // target range. Mode 3 has no group, and any higher mode ends the step.
    const std::uint32_t bases[] = {165, 170, 175, 0, 180};
    const std::uint32_t base = mode < 5 ? bases[mode] : 0;
    if (base == 0 && mode != 3) return;
    const float range = base != 0 ? StepCommonWord(base) : 0.0f;
    // Full degrees become half an angle in radians: 90 gives 45 degrees, about 0.785.
    float halfAngle = base != 0 ? StepCommonWord(base + 1) * 0.5f * 0.017453292f : 0.0f;
    CVeskDataBase* target = nullptr;
    if (mode == 3) {
        // Every step-aligned frame of the window looks again until a target is found.
        if (IsInHomingWindow()) {
            if (IsPlayerControlled()) {
                target = GetPlayerLinkedActorA();
            } else if (IsUnitActor()) {
                // The lock value is an index into the collision objects, not an actor. Only the
                // tag value found there, if it is from 0 to 315, is used as an actor id.
                const std::int32_t lock = static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->GetLockValue();
                const std::int32_t id =
                    lock >= 0 && lock < 1024
                        ? GetActionWorld().GetCollisionObjectTagValue(static_cast<std::uint32_t>(lock))
                        : -1;
                if (id >= 0 && id < 316) target = GetActorById(id);
            }
        }
    } else if (!IsHomingTargetFrame() && !IsHomingActive()) {
        const float start = nodefield::I16(header, nodefield::kHomingStart);
        // These modes search once, on the step that covers the start frame: with start 10 and a
        // step of 1, clock 9.5 searches and 10.5 does not.
        if (m_actionClock <= start && start < m_actionClock + m_actionStep) {
            CVeskModulePositionBase* position = GetActivePositionModule();
            const bool steer = m_input != nullptr && m_input->HasMoveAngle() && position != nullptr;
            const float yaw = position != nullptr ? position->m_rotation.y : 0.0f;
            if (steer) {
                // The searches take the actor itself, so its yaw is turned to the input direction
                // for the length of the call. It must be put back before anything else reads it,
                // so no return may be added in between.
                position->m_rotation.y = m_input->GetMoveAngle();
                // Steering narrows the cone to half, so a cone of 90 degrees reaches 22.5 to each
                // side instead of 45. Mode 4 keeps its full width.
                if (mode != 4) halfAngle *= 0.5f;
            }
            std::int32_t found = 0;
            CVeskDataBase* out[1] = {};
            if (mode == 4)
                FindFacingTargets(m_status->GetActor(), &found, out, 1, range, halfAngle, 1, true);
            else
                FindNearestTargets(m_status->GetActor(), &found, out, 1, range, halfAngle, 1, true);
            if (steer) position->m_rotation.y = yaw;
            if (found > 0) target = out[0];
        }
    }
    if (target != nullptr) {
        m_targetHandle = MakeActorHandle(target);
        m_targetRange = base != 0 ? StepCommonWord(base + 4) : 0.0f;
    }
}

// Sets or clears the flag on every frame, so it never outlives its cause. A missing part-set
// record, or one without attribute 0x08, is enough to set it.
void CVeskModuleActionMotNode::UpdateArmyFlag36() {
    if (!IsUnitActor()) return;
    const std::int32_t unit = GetUnitId();
    const CBodyModelResourceData* record =
        PartSetRecordOf(static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->m_unitKey);
    bool set = record == nullptr || (record->attributes & 0x08u) == 0;
    for (std::int32_t code : {7, 8, 9, 11, 39, 52}) set = set || QueryNodeAttribute(code);
    set = set || (m_currentNode != nullptr && CVeskNodeHeader(m_currentNode->nodeRecord).Category() == 23) ||
          IsUnitAttrBit3(unit);
    if (set)
        SetUnitArmyFlags(unit, Bit(36));
    else
        ClearUnitArmyFlags(unit, Bit(36));
}

// Works like UpdateArmyFlag36 but without the part-set test; it adds attribute 19, move modes 9
// and 10, a collision flag and monster word 32.
void CVeskModuleActionMotNode::UpdateArmyFlag55() {
    if (!IsUnitActor()) return;
    const std::int32_t unit = GetUnitId();
    bool set = false;
    for (std::int32_t code : {7, 8, 9, 11, 39, 52, 19}) set = set || QueryNodeAttribute(code);
    if (m_currentNode != nullptr) {
        const CVeskNodeHeader header(m_currentNode->nodeRecord);
        set = set || header.Category() == 23 || header.MoveMode() == 9 || header.MoveMode() == 10;
    }
    set = set || IsUnitAttrBit3(unit) || (CollisionFlagsOf(m_status) & 0x100u) != 0 || GetMonsterRecordWord(unit) == 32;
    if (set)
        SetUnitArmyFlags(unit, Bit(55));
    else
        ClearUnitArmyFlags(unit, Bit(55));
}

// Copies changes of signal bits 0 to 6 into the latch. Higher latch bits are never touched, and
// when no signal word can be read the latch keeps its state.
void CVeskModuleActionMotNode::LatchSignals() {
    std::uint32_t signal = 0;
    if (!GetActionWorld().GetParagraphSignalWord(&signal)) return;
    for (std::uint32_t bit = 0; bit < 7; ++bit) {
        const bool now = ((signal >> bit) & 1u) != 0;
        const bool before = TestSignalBit(bit);
        if (now && !before) m_signalLatch |= 1u << bit;
        if (!now && before) m_signalLatch &= ~(1u << bit);
    }
}

// Runs a unit's downed sequence. State bit 28 marks it as running and bit 29 that the text was
// shown. A player fades out, is moved and gets up again; another unit loses the rest of its
// health.
void CVeskModuleActionMotNode::UpdateDownedState() {
    if (!IsUnitActor()) return;
    const std::int32_t unit = GetUnitId();
    const std::int32_t code = GetMonsterRecordWord(unit);
    if (code == 140 || code == 143) return;
    IActionWorld& world = GetActionWorld();
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_status);
    CVeskModulePositionBase* position = GetActivePositionModule();
    const Vector4 at = position != nullptr ? position->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    // Bit 28 makes this start once even if the collision flag stays up, so the timer is not set
    // back on every frame.
    if ((CollisionFlagsOf(m_status) & 0x8000u) != 0 && (m_stateFlags & Bit(28)) == 0) {
        m_stateFlags |= Bit(28);
        m_downedTimer = StepCommonWord(273);
        {
            CActionUiLock lock;
            world.PlayBattleSound(818, status->GetId(), at);
        }
        RequestConditionArgument(unit, 16);
    }
    const bool downed = (m_stateFlags & Bit(28)) != 0;
    if (IsPlayerControlled()) {
        const float a = StepCommonWord(274);
        const float b = StepCommonWord(275);
        CActionUiLock lock;
        // The timer runs down, so larger limits come first. With a = 30 and b = 60 the fade starts
        // below 90 and takes half a second, and the text appears below 60, when the screen is
        // dark. Environment bit 36 keeps a finished fade from being started again.
        if (downed && m_downedTimer < a + b && !world.IsScreenFadeRunning()) {
            std::uint64_t env = 0;
            if (!world.GetBattleEnvFlags(&env) || ((env >> 36) & 1u) == 0) world.StartFade(1, a / 60.0f, 0);
            world.SetBattleEnvFlags(Bit(36));
        }
        if ((m_stateFlags & Bit(29)) == 0 && downed && m_downedTimer < b) {
            world.ShowTextId(3621);
            m_stateFlags |= Bit(29);
        }
    } else if (downed && !status->TestState(Bit(38))) {
        status->ConsumeHp(status->GetHp(), false);
        const std::int32_t player0 = CExhibitionManager::IsPreparingViews() ? 316 : 0;
        NotifyUnitLinked(GetActorById(player0), status->GetActor(), nullptr);
    }
    // Only a player comes past this point, and only when both the timer and the screen fade are
    // finished, so the move is not seen.
    if (!IsPlayerControlled() || !downed || m_downedTimer > 0.0f || world.IsScreenFadeRunning()) return;
    Vector4 place{};
    std::int32_t value = 0;
    // Position and move target are set together, so that no target is left at the old place. The
    // height is held between 0 and 30000. If no place is found the unit gets up where it lies.
    if (GetUnitPlayerPosition(unit, &place, &value) && position != nullptr) {
        place.y = place.y < 0.0f ? 0.0f : (place.y > 30000.0f ? 30000.0f : place.y);
        place.w = 1.0f;
        position->SetPosition(place);
        position->SetMoveTarget(place);
    }
    OnSpawned();
    ServeImmediateLink();
    std::uint32_t view = 0;
    CActionUiLock lock;
    if (GetSyncView(&view)) world.ResetToNormalView(view);
    // Bonus 60 is a percentage taken off the rate: 25 gives 0.75, and 100 or more gives 0.
    const float recovery = (100.0f - GetUnitBonusFloat(unit, 60)) / 100.0f;
    RequestConditionWithRate(unit, 103, recovery > 0.0f ? recovery : 0.0f, 0, -1);
    world.StartFade(0, StepCommonWord(276) / 60.0f, 10);
    // Clearing both bits lets the next downing run through the whole sequence again.
    m_stateFlags &= ~(Bit(28) | Bit(29));
    m_requestFlags |= Bit(62);
    status->SetState(Bit(39));
    world.ClearBattleEnvFlags(Bit(38));
}

// Bit 43 lasts a single frame. It replaces bit 42 once the node has attribute 4, its clock has
// started, the blend is over and the model value is below 2; until then bit 42 waits.
void CVeskModuleActionMotNode::UpdateGroundState() {
    if (!IsUnitActor()) return;
    m_stateFlags &= ~Bit(43);
    if ((m_stateFlags & Bit(42)) != 0 && QueryNodeAttribute(4) && m_model != nullptr && m_actionClock > 0.0f &&
        (m_model->m_motion == nullptr || !m_model->m_motion->IsInterpolating()) && m_model->GetModelValueB() < 2.0f)
        m_stateFlags = (m_stateFlags & ~Bit(42)) | Bit(43);
    const CVeskModulePositionBase* position = GetActivePositionModule();
    // The up vector is stored only on the ground, so in the air the reference stays that of the
    // last ground touched.
    if (position != nullptr && position->IsAtGroundFor(0, position->GetMoveTarget().y, position->GetPosition().y))
        m_groundReference = position->GetUpVector();
}

// While the attribute holds, bonus 79 is a delay before one common attack. The first frame loads
// the timer and sets bit 30; TickNodeTimers runs it down; at 0 the attack is spawned and bit 31
// blocks a repeat. Losing the attribute clears both bits and the timer, which arms it again.
void CVeskModuleActionMotNode::UpdateBonus79Timer() {
    if (!IsUnitActor()) return;
    const std::int32_t unit = GetUnitId();
    const float bonus = GetUnitBonusFloat(unit, 79);
    if (bonus == 0.0f) return;
    if (!IsUnitAttrBit3(unit)) {
        m_bonus79Timer = 0.0f;
        m_stateFlags &= ~(Bit(30) | Bit(31));
        return;
    }
    if ((m_stateFlags & Bit(30)) == 0) {
        if (m_bonus79Timer <= 0.0f) {
            m_bonus79Timer = bonus;
            m_stateFlags |= Bit(30);
        }
    } else if (m_bonus79Timer <= 0.0f && (m_stateFlags & Bit(31)) == 0) {
        const CVeskModulePositionBase* position = GetActivePositionModule();
        if (position != nullptr)
            SpawnCommonAttack(15, &position->m_rotation, position->GetPosition(), m_status->GetActor(), -1,
                              {0.0f, 0.0f, 0.0f, 1.0f});
        m_stateFlags |= Bit(31);
    }
}

void CVeskModuleActionMotNode::FacePlayerTarget() {
    // The timed turn and the behaviour's path step are the position and behaviour
    // modules' slots; until they exist the facing is left to the turning step.
}

// Makes the node set's first record the default. Nothing is attached yet; UpdateHoldRecord
// compares and requests it on its next run.
void CVeskModuleActionMotNode::ResetHoldRecord() {
    m_holdRecords[2] = m_nodeSet != nullptr ? m_nodeSet->GetItem4Record(0) : nullptr;
}

// Two clocks are in use: the action step and the plain frame step. Timers 0, 1 and 5 and
// controllers 3 and 6 follow the frame step, so a change in the actor's action rate does not
// stretch them.
void CVeskModuleActionMotNode::TickNodeTimers() {
    const float s = m_actionStep;
    const float frameStep = GetFrameStepAsFloat();
    // The entry blend runs down its second value; when that is spent the blend is over.
    if (m_entryBlend[0] > 0.0f) {
        m_entryBlend[1] -= s;
        if (m_entryBlend[1] <= kTimerEpsilon) m_entryBlend[0] = m_entryBlend[1] = 0.0f;
    }
    CountDownTimer(m_timers[0], frameStep);
    CountDownTimer(m_timers[2], s);
    // Timer 1 starts to run only when timer 2 is spent; the two follow each other.
    if (m_timers[2] <= 0.0f) CountDownTimer(m_timers[1], frameStep);
    CountDownTimer(m_timers[3], s);
    CountDownTimer(m_timers[6], s);
    if (m_rateTable[3] != nullptr && !m_rateTable[3]->IsRunning()) m_rateTable[3]->Reset();
    CountDownTimer(m_timers[5], frameStep);
    // A finished controller 4 is held until timer 5 has run out as well. If condition 16 still
    // lasts, UpdateConditionEffects can then start it again.
    if (m_timers[5] <= 0.0f && m_rateTable[4] != nullptr && !m_rateTable[4]->IsRunning()) m_rateTable[4]->Reset();
    for (std::uint32_t i = 0; i < kRateControllerCount; ++i)
        if (m_rateTable[i] != nullptr) m_rateTable[i]->Tick(i == 3 || i == 6 ? frameStep : s);
    for (std::uint32_t i = 7; i <= 16; ++i) CountDownTimer(m_timers[i], s);
    // The downed and bonus-79 timers run with the working timers; left alone, a downed
    // player would never get up.
    CountDownTimer(m_downedTimer, s);
    CountDownTimer(m_bonus79Timer, s);
    if (m_fadeTime > 0.0f) {
        m_fadeTimeLeft -= s;
        // Both values go to 0 together. The zero fade time is what UpdateTintColour reads as the
        // end of a fade.
        if (m_fadeTimeLeft <= 0.0f) m_fadeTime = m_fadeTimeLeft = 0.0f;
    }
}
