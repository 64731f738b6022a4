// What entering a node does to the actor beyond the node change: the interrupt and
// root-continuity bits, the facing, speeds and launch of the new node, the category
// side effects on the army record and the status module, the skill cost, and the
// values the node's timed events and after-input steps start from.
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeAttackEntry.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/ActorAngles.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/AttackShotFill.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/main/TrophyManager.h"
#include "game/sound/SoundPlay.h"
#include "engine/math/MathScalar.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>

namespace {

using motreq::Bit;

constexpr float kEntryDegToRad = 0.017453292f;

// Link fields the node entry reads besides those of the link scan (byte offsets of the
// 64-byte link record).
struct SEntryLinkFields {
    // Keeps the bare pointer without a null test or a copy, so a caller checks the record first
    // and keeps it alive while the view is used.
    explicit SEntryLinkFields(const std::uint8_t* p) : m_p(p) {}
    // -1: none; otherwise tenths.
    std::int8_t HorizontalScale() const { return static_cast<std::int8_t>(m_p[40]); }
    // Same encoding as the horizontal scale: 15 multiplies the speed by 1.5, 0 stops it, and a
    // stored -1 means "leave alone", not a factor of -0.1.
    std::int8_t VerticalScale() const { return static_cast<std::int8_t>(m_p[41]); }
    // -128: none.
    std::int8_t SlideSpeed() const { return static_cast<std::int8_t>(m_p[42]); }
    // Uses -128 as the empty mark like the slide speed, and is taken as a whole number, not in
    // tenths.
    std::int8_t Rise() const { return static_cast<std::int8_t>(m_p[43]); }
    // Whole degrees.
    std::int16_t SlideAngle() const { return motnode::ReadI16(m_p + 44); }
    // Bit 0 set tells ApplyLinkSlideRequest to leave the slide direction as it stands.
    std::uint8_t ByteFlags() const { return m_p[50]; }
    const std::uint8_t* m_p;
};

// Header fields the entry reads besides the named ones (tenths of a unit a frame).
std::int16_t EntryForwardSpeed(const std::uint8_t* header) { return motnode::ReadI16(header + 8); }
std::int16_t EntryVerticalSpeed(const std::uint8_t* header) { return motnode::ReadI16(header + 10); }
// Both readers in this file test only the top bit, bit 31, and they test it on the node being
// left.
std::uint32_t EntrySecondFlags(const std::uint8_t* header) { return motnode::ReadU32(header + 24); }

// The word becomes a float here so that the later divisions by 10 and 100 keep their fraction.
float EntryParam(std::uint32_t word) { return static_cast<float>(SpawnCommonWord(word)); }

// These categories may hand m_chargeBonus and a pending m_chainNodeId on to the next node;
// entering any other category can clear the bonus and settles the chain.
bool EntryIsChargeCategory(std::uint8_t c) {
    switch (c) {
    case 3: case 4: case 6: case 7: case 17: case 18: case 20: case 29: case 43: case 45: return true;
    default: return false;
    }
}

} // namespace

// Expects m_currentNode and m_previousNode to be switched already, since each effect comes from
// comparing the two headers. The request bits are settled first because the facing, offset and
// root steps further down read them.
void CVeskModuleActionMotNode::ApplyNodeEntryEffects(const std::uint8_t* link, bool withInput) {
    if (link == nullptr || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const CVeskNodeLink view(link);
    const CVeskNodeHeader now(m_currentNode->nodeRecord);
    const bool hasOld = m_previousNode != nullptr && m_previousNode->nodeRecord != nullptr;
    // Without a previous node this view falls back to the current record just to have something
    // valid to point at. Each read of it therefore has to be paired with hasOld, as oldBit does.
    const CVeskNodeHeader old(hasOld ? m_previousNode->nodeRecord : m_currentNode->nodeRecord);
    const auto oldBit = [&](std::uint32_t n) { return hasOld && old.Bit(n); };
    const std::uint32_t oldSecond = hasOld ? EntrySecondFlags(m_previousNode->nodeRecord) : 0;

    // Bit 11 lets KnockBackAtEntry apply the blow. A false withInput does not clear it; header bit
    // 42 does, even when input was given.
    if (withInput) m_requestFlags |= Bit(11);
    if (now.Bit(42)) m_requestFlags &= ~Bit(11);

    // Interrupt: an airborne node left for one that is not.
    const bool attribute34 = now.Bit(31);
    // Only this case restarts the fall timer and the factor that scales the header's rise in
    // ApplyEntryOffset; the two cases below raise bit 7 alone.
    if (hasOld && old.Bit(7) && !now.Bit(7) && !attribute34) {
        m_requestFlags |= Bit(7);
        m_fallTimer = 0.0f;
        m_interruptFactor = 1.0f;
    } else if (hasOld && ((oldSecond >> 31) & 1u) != 0 && (!now.Bit(7) || !attribute34)) {
        // The one entry exempt from this case is a node carrying both header bits 7 and 31.
        m_requestFlags |= Bit(7);
    } else if ((oldBit(38) && !now.Bit(38)) || (oldBit(10) && !now.Bit(10)) || now.Bit(47)) {
        // Losing bit 38 or bit 10 counts as an interrupt, while bit 47 on the new node is enough
        // by itself, even with no previous node.
        m_requestFlags |= Bit(7);
    }
    // Read by ApplyEntryFacing, which then turns the actor to the input's move angle.
    if (view.Flag(12)) m_requestFlags |= Bit(12);
    // The link is read here rather than at the node start, whose other callers leave
    // the taken link of an earlier node (or node set) behind.
    if (view.Flag(19) && IsUnitActor()) GetActionWorld().ResetArmyHitCounters(GetArmySlotOfUnit(GetUnitId()));

    // Root continuity; motions are not loaded into the node sets yet, so the sample is
    // the root at rest.
    if (!oldBit(8) && (now.Bit(7) || now.Bit(38) || (now.Bit(10) && !oldBit(10))) && now.VerticalMode() != 0 &&
        !view.Flag(11) && (m_requestFlags & Bit(19)) == 0) {
        // The sample is taken once: while bit 19 is set the condition fails, so a later entry
        // cannot overwrite it. ApplyEntryRoot uses its height against the rest pose.
        m_entryRootSample = {0.0f, 0.0f, 0.0f, 1.0f};
        m_requestFlags |= Bit(19);
    }
    // Crossing into header bit 8 raises request bit 13 and crossing out raises bit 14, which makes
    // ApplyEntryFacing level the body. Staying on either side, or having no previous node, raises
    // neither.
    if (hasOld && !old.Bit(8) && now.Bit(8)) {
        m_entryRootSample = {0.0f, 0.0f, 0.0f, 1.0f};
        m_requestFlags |= Bit(13);
    } else if (hasOld && old.Bit(8) && !now.Bit(8)) {
        m_requestFlags |= Bit(14);
    }
    // Has to come before the clearing of request bits 32 and 33 below, otherwise neither state
    // would be set.
    if (QueryNodeAttribute(8) && m_status != nullptr) {
        if ((m_requestFlags & Bit(32)) != 0) m_status->SetState(Bit(20));
        if ((m_requestFlags & Bit(33)) != 0) m_status->SetState(Bit(21));
    }
    // Sent only on the change into bit 37, so moving between two such nodes does not ask for the
    // pair again. A negative ride target means there is none.
    if (now.Bit(37) && !oldBit(37) && m_behavior != nullptr && m_status != nullptr) {
        const std::int32_t order = m_behavior->GetRideTarget();
        CVeskDataBase* other = order >= 0 ? GetActorById(order) : nullptr;
        if (other != nullptr) RequestLinkPair(m_status->GetActor(), other);
    }
    if (!now.Bit(7)) {
        if (m_rateTable[7] != nullptr) m_rateTable[7]->Reset();
        if (m_rateTable[8] != nullptr) m_rateTable[8]->Reset();
    }
    m_requestFlags &= ~(Bit(32) | Bit(33) | Bit(15) | Bit(44));
    // Only the pointer is dropped, and only on the way out of bit 37, so the override lasts across
    // a chain of such nodes.
    if (oldBit(37) && !now.Bit(37)) m_overridePosition = nullptr;

    CVeskModulePositionBase* active = GetActivePositionModule();
    // The order matters: ApplyEntryOffset takes the yaw set by ApplyEntryFacing as the heading of
    // the forward speed, and ApplyEntryRoot may then zero the vertical speed that ApplyEntryOffset
    // wrote.
    if (active != nullptr) {
        ApplyEntryFacing(active);
        ApplyEntryOffset(active);
        ApplyEntryRoot(active);
    }
    // Placed after the facing step because the slide angle is added to the yaw the actor has just
    // been given.
    ApplyLinkSlideRequest(link);

    // Bit 42 is worked out afresh at each entry: it ends up set when at least one of the node's
    // event records has flag 13, and stays clear without a node set.
    m_requestFlags &= ~Bit(42);
    if (m_nodeSet != nullptr) {
        // The node owns a slice of the set's records: start 12 with count 3 reads records 12, 13
        // and 14.
        for (std::uint32_t i = 0; i < m_currentNode->events.count; ++i) {
            const std::uint8_t* record = m_nodeSet->GetEventRecord(m_currentNode->events.start + i);
            if (record != nullptr && CVeskAttackEntry(record, m_nodeSet->GetEventRecordSize()).FlagA(13))
                m_requestFlags |= Bit(42);
        }
    }
    // Passes null instead of the fallback view, so a first node is not mistaken for a change from
    // itself.
    ApplyCategoryEntryEffects(hasOld ? &old : nullptr, now, link);
    m_requestFlags &= ~(Bit(10) | Bit(23));
    for (std::int16_t& slot : m_spawnedLists[1]) slot = -1;
    FireNodeAiCues();
    if (QueryNodeAttribute(9) && IsUnitActor()) GetActionWorld().FlagAlgArmyRecord(GetArmySlotOfUnit(GetUnitId()));
    if (view.Flag(21)) m_stateFlags |= Bit(41);
    m_stateFlags &= ~Bit(52);
    // 255 means no chain is pending. The id is held through charge categories and is cleared only
    // once the unit key was found, so a failed lookup is tried again at the next entry.
    if (m_chainNodeId != 255 && !EntryIsChargeCategory(now.Category()) && IsUnitActor()) {
        CUnitKey key;
        if (GetActionWorld().GetUnitKeyOfUnit(static_cast<std::uint32_t>(GetUnitId()), &key)) {
            GetActionWorld().SetParagraphUnitFlag(key, m_chainNodeId, 1);
            m_chainNodeId = 255;
        }
    }
}

// Most steps here fire on a change between the old and new category or header bit, so a node that
// repeats the same one does not restart them.
void CVeskModuleActionMotNode::ApplyCategoryEntryEffects(const CVeskNodeHeader* old, const CVeskNodeHeader& now,
                                                         const std::uint8_t* link) {
    const CVeskNodeLink view(link);
    const auto oldBit = [&](std::uint32_t n) { return old != nullptr && old->Bit(n); };
    const std::uint8_t c = now.Category();
    // -1 matches none of the categories tested, so with no previous node the "leaving" steps stay
    // quiet and the "entering" ones can run.
    const std::int32_t oldCategory = old != nullptr ? old->Category() : -1;
    const bool unitActor = IsUnitActor();
    const std::int32_t unit = GetUnitId();
    // 536 is one past the last army slot and stands for "no army".
    const std::uint32_t army = unitActor ? GetArmySlotOfUnit(unit) : 536;
    CVeskModuleStatusUnitCommon* status = UnitStatus();
    IActionWorld& world = GetActionWorld();

    // Rolled when coming from a node without bit 20. A following node that has bit 20 keeps the
    // roll, and one without it clears both offsets.
    if (!oldBit(20) && (c == 26 || c == 27 || c == 28 || c == 44)) {
        // Each category has two neighbouring parameter words: 26 reads 37 and 38, 27 reads 39 and
        // 40, 28 reads 41 and 42. Category 44 reads none and uses zero.
        const std::uint32_t first = c == 26 ? 37 : (c == 27 ? 39 : 41);
        const float a = c == 44 ? 0.0f : EntryParam(first);
        const float b = c == 44 ? 0.0f : EntryParam(first + 1);
        // A spread of 5 gives RandomFloat(10) - 5 degrees, stored in radians.
        m_entryRandomOffsets[0] = (RandomFloat(2.0f * a) - a) * kEntryDegToRad;
        m_entryRandomOffsets[1] = (RandomFloat(2.0f * b) - b) * kEntryDegToRad;
    } else if (!now.Bit(20)) {
        m_entryRandomOffsets[0] = m_entryRandomOffsets[1] = 0.0f;
    }
    // The charge time carries over only between two nodes that both have bit 45, and only if the
    // new one lacks bit 44; any other entry restarts it.
    if (!(oldBit(45) && now.Bit(45) && !now.Bit(44))) {
        if (status != nullptr) status->SetFloatTimer(0.0f);
        m_chargeTimer = 0.0f;
    } else if (!oldBit(41) && now.Bit(41)) {
        m_stateFlags |= Bit(32);
    }
    if (!EntryIsChargeCategory(c) && !now.Bit(45) && !now.Bit(41)) m_chargeBonus = 0.0f;

    if (oldCategory == 6 && c != 6 && unitActor) {
        world.EndArmyCategory6Mode(army);
        SetPlayerFlagOfUnit(unit);
    }
    // Paid once on the way out, as going from category 56 to 56 fails the test.
    if (oldCategory == 56 && c != 56 && status != nullptr) status->AddMp(status->GetCounterB());
    if (oldBit(53) && !now.Bit(53) && unitActor && (IsUnitAllyParamZero(unit) || IsUnitAllyParamOne(unit)))
        SetUnitArmyFlags(unit, Bit(12));
    // Counts entries through links with flag 17. Other links reset the count, except under request
    // bits 49 or 50 or into category 13, where it is left as it is.
    if (status != nullptr) {
        if (view.Flag(17))
            status->IncByteCounter0();
        else if ((m_requestFlags & (Bit(49) | Bit(50))) == 0 && c != 13)
            status->SetByteCounter0(0);
    }

    // Cleared first so that the bit tells whether this very entry showed a skill name.
    m_stateFlags &= ~Bit(33);
    if (view.Flag(20)) {
        world.ShowSkillName(now.SkillId());
        m_stateFlags |= Bit(33);
    }
    // The skill is paid at every entry, also when the same node is entered again.
    if (now.Bit(60)) {
        // The play record and the unlock request are made for any actor, while the gauge cost
        // applies to unit actors only.
        world.AddPlayRecordSkillUse();
        CTrophyManager::RequestUnlock(33);
        if (unitActor) TrySpendUnitGauge(unit, GetSkillGaugeCost(unit, now.SkillId()));
    }
    if (c == 14 && oldCategory != 14 && unitActor) world.BeginArmyCategory14Mode(army);
    if (oldCategory == 14 && c != 14 && unitActor) world.EndArmyCategory14Mode(army);

    if (now.Bit(55) && !oldBit(55)) {
        if (m_behavior != nullptr) m_behavior->ResetAim(false);
        const std::uint32_t playerArmy = world.GetPlayerArmySlot(0);
        const std::int32_t playerActor = playerArmy < 536 ? world.GetArmyActorId(playerArmy) : -1;
        CVeskDataBase* target = playerActor >= 0 ? GetActorById(playerActor) : nullptr;
        CVeskModulePositionBase* active = GetActivePositionModule();
        if (target != nullptr && active != nullptr) {
            const Vector4& to = target->GetPositionModule()->m_position;
            // The x difference goes first, so yaw 0 looks along +z: a target 3 units away on +x
            // alone gives a quarter turn, pi/2.
            active->StartTimedTurn(EntryParam(47), Atan2Wrapped(to.x - active->m_position.x, to.z - active->m_position.z));
        }
    }
    // When the new node has both bit 55 and tag 16, this call follows the one above and
    // ResetAim(true) is the last word.
    if (!oldBit(55) && TestNodeTag(16) && m_behavior != nullptr) m_behavior->ResetAim(true);
    if (c == 16) m_entryMoveValue = EntryParam(46);
    if (now.VerticalMode() == 0 && TestAction(m_input, 2, 0, 0.0f)) m_requestFlags |= Bit(24);

    if (status != nullptr) {
        // Bit 51 wins over category 7: a category-7 node with the bit set resets the counter
        // instead of raising it.
        if (now.Bit(51))
            status->SetByteCounter1(0);
        else if (c == 7)
            status->IncByteCounter1();
        if (c == 20) status->IncByteCounter2();
        // A first node has no group to compare with and so leaves the counter untouched.
        if (old != nullptr && now.EntryGroup() != old->EntryGroup()) status->SetByteCounter3(0);
        if (c == 35) status->IncByteCounter4();
        if (c == 36) status->IncByteCounter5();
    }
    if (oldCategory == 41 && c != 41) {
        if ((m_stateFlags & Bit(5)) != 0) m_stateFlags |= Bit(4);
        m_stateFlags &= ~Bit(3);
    }
    // The party call goes out once, at the first entry after the category-37 node.
    if (c == 37) {
        m_partyCallTarget = unitActor ? static_cast<std::int32_t>(world.FindNearbyPartyMember(army)) : 536;
        // Folds larger results into 536, the "nobody" value, so the single test below 536 is
        // enough to decide whether a call is pending.
        if (m_partyCallTarget > 536) m_partyCallTarget = 536;
    } else if (m_partyCallTarget < 536) {
        if (unitActor) world.LinkUnitToPartyMember(static_cast<std::uint32_t>(unit), static_cast<std::uint32_t>(m_partyCallTarget));
        m_partyCallTarget = 536;
    }
}

// Takes the node from m_currentNode, not from the id. It resets what must not leak from the node
// before: factors, target, sounds and the stored facing.
void CVeskModuleActionMotNode::ApplyStartNodeEffects(std::int32_t /*id*/) {
    if (m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const CVeskNodeHeader now(m_currentNode->nodeRecord);
    m_moveFactor = 1.0f;
    m_storedGravityScale = -1.0f;
    if (now.Bit(49) && IsUnitActor()) GetActionWorld().SetArmyFlag31AndClearCounter(GetArmySlotOfUnit(GetUnitId()));
    CVeskModulePositionBase* active = GetActivePositionModule();
    // A knock-back push runs on into a node that launches nothing.
    if ((m_requestFlags & Bit(55)) != 0 && m_currentNode->events.count == 0 && active != nullptr) active->ClearPush();
    // This is byte 50 of the node header, not the link's byte of the same offset. Only the value 5
    // keeps the current target and its lock.
    if (m_currentNode->nodeRecord[50] != 5) {
        m_targetHandle = kNoActorHandle;
        m_targetRange = 0.0f;
        m_targetLocked = 0;
    }
    m_requestFlags &= ~Bit(53);
    m_stateFlags &= ~(Bit(15) | Bit(16) | Bit(17));
    StopNodeSounds();
    // FLT_MAX marks "no facing stored". A stored facing survives only into a node that has
    // attribute 8 and neither 7 nor 76.
    if (m_storedEntryFacing != FLT_MAX && (!QueryNodeAttribute(8) || QueryNodeAttribute(7) || QueryNodeAttribute(76)))
        m_storedEntryFacing = FLT_MAX;
    CVeskModuleStatusUnitCommon* status = UnitStatus();
    if (status != nullptr) {
        status->SetCounterA(0);
        if (!now.Bit(59)) status->SetByteCounter7(0);
    }
}

// Stops the sounds of the node being left, so m_previousNode must already point to it. Entries are
// reached through a slice of a pointer table, and empty places in it are skipped.
void CVeskModuleActionMotNode::StopNodeSounds() {
    const SMotionSoundList* list = m_previousNode != nullptr ? &m_previousNode->sounds : nullptr;
    if (list == nullptr || list->entries == nullptr) return;
    // The director or another actor of the same set may reach the same entry.
    for (std::uint32_t i = 0; i < list->count; ++i)
        if (const SMotionSoundEntry* entry = list->entries[list->first + i]) (void)StopMotionSound(*entry);
}

// Returns true only when this call ended a sound that was still playing; an entry with no handle,
// or one whose sound had run out, gives false.
bool StopMotionSound(const SMotionSoundEntry& entry) {
    // Taking the handle and writing 0 in one atomic step lets just one caller have it: if two
    // arrive while it holds 42, one gets 42 and the other gets 0 and leaves.
    const std::uint32_t handle = entry.handle.exchange(0, std::memory_order_acq_rel);
    if (handle == 0 || !IsSEPlaying(handle)) return false;
    // A fade of 0 still goes through FadeOutSE; a negative fade or missing parameters cuts the
    // sound at once.
    if (entry.params != nullptr && entry.params->stopFade >= 0)
        (void)FadeOutSE(handle, static_cast<std::uint32_t>(entry.params->stopFade), false);
    else
        (void)StopSE(handle);
    return true;
}

// The steps overwrite each other in order, so the last that applies decides the yaw: fixed turn,
// move angle, hit angle, then the joint's facing.
void CVeskModuleActionMotNode::ApplyEntryFacing(CVeskModulePositionBase* p) {
    if (p == nullptr || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const CVeskNodeHeader now(m_currentNode->nodeRecord);
    float& yaw = p->m_rotation.y;
    if (now.Bit(17) || now.Bit(18) || now.Bit(19)) {
        // The running turn is finished first because the fixed turn is added to the yaw, and yaw
        // is a reference that sees what FinishYawTurn leaves. From yaw 0, bit 18 gives +pi/2 and
        // bit 19 gives -pi/2.
        p->FinishYawTurn();
        yaw = WrapAngle(yaw + (now.Bit(17) ? mathconst::kPi : (now.Bit(18) ? mathconst::kHalfPi : -mathconst::kHalfPi)));
    }
    if ((m_requestFlags & Bit(12)) != 0 && m_input != nullptr && m_input->HasMoveAngle())
        yaw = WrapAngle(m_input->GetMoveAngle());
    if ((m_requestFlags & Bit(14)) != 0) p->m_rotation.x = p->m_rotation.z = 0.0f;
    if (QueryNodeAttribute(42)) yaw = WrapAngle(m_hitAngle);
    // Out of a turned node into one that keeps its pose, the body's own facing wins.
    const bool turnedBefore = m_previousNode != nullptr && m_previousNode->nodeRecord != nullptr &&
                              (CVeskNodeHeader(m_previousNode->nodeRecord).Bit(17) ||
                               CVeskNodeHeader(m_previousNode->nodeRecord).Bit(18) ||
                               CVeskNodeHeader(m_previousNode->nodeRecord).Bit(19));
    const bool bothBits = m_status != nullptr && m_status->TestState(Bit(4)) && m_status->TestState(Bit(5));
    if (!bothBits && turnedBefore && now.Bit(20) && m_model != nullptr) {
        const Matrix44* joint = m_model->GetJointMatrix(1);
        // Takes the x and z of the joint's third row as its forward direction, in the same
        // x-before-z order as other yaws: a row of (1, 0, 0) gives pi/2.
        if (joint != nullptr) yaw = Atan2Wrapped(joint->m[2][0], joint->m[2][2]);
    }
}

// Works on local copies and writes them back at the end. A speed of 4 with link scale 15 becomes
// 6, and a header forward speed of 20 then makes it 8.
void CVeskModuleActionMotNode::ApplyEntryOffset(CVeskModulePositionBase* p) {
    if (p == nullptr || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const CVeskNodeHeader now(m_currentNode->nodeRecord);
    float h = p->m_horizontalSpeed;
    float v = p->m_verticalSpeed;
    float heading = p->m_moveDirection;
    const bool interrupt = (m_requestFlags & Bit(7)) != 0;
    if (m_takenLink != nullptr) {
        const SEntryLinkFields link(m_takenLink);
        if (link.HorizontalScale() != -1) h *= static_cast<float>(link.HorizontalScale()) * 0.1f;
        if (interrupt)
            v = 0.0f;
        else if (link.VerticalScale() != -1)
            v *= static_cast<float>(link.VerticalScale()) * 0.1f;
    } else if (interrupt) {
        v = 0.0f;
    }
    // Stands between the link scales and the header speeds: a blow replaces the carried speeds,
    // and the node's own speeds are added on top.
    KnockBackAtEntry(now, &h, &v, &heading);
    const std::int16_t forward = EntryForwardSpeed(m_currentNode->nodeRecord);
    // A forward speed also redirects the carried part, since the whole sum moves along the current
    // yaw; zero keeps the old heading.
    if (forward != 0) {
        h += static_cast<float>(forward) / 10.0f;
        heading = p->m_rotation.y;
    }
    const float rise = static_cast<float>(EntryVerticalSpeed(m_currentNode->nodeRecord)) / 10.0f;
    v += now.Bit(7) ? rise * m_interruptFactor : rise;
    // The stick deflection of vertical mode 0 needs the input target of the input
    // modules; the flat battle plane gives its own launch speed.
    if (now.VerticalMode() == 0 && IsUnitActor() && UsesFlatGroundHeight(GetUnitId())) v = EntryParam(35);
    // Parameter 194 is a percentage of the total horizontal speed, including the header's share
    // just added.
    if (m_previousNode != nullptr && ((EntrySecondFlags(m_previousNode->nodeRecord) >> 31) & 1u) != 0)
        h *= EntryParam(194) / 100.0f;
    // As the entry has always done: the upper bound of the other clamps (parameter 12)
    // is a minimum here, and modes other than 1 are held above parameter 13.
    const float computed = v;
    v = std::max(v, EntryParam(12) / 10.0f);
    // Take parameters 12 and 13 as 100 and -400, giving 10 and -40. Outside mode 1, a computed -50
    // becomes -40, while -20 and 15 stay as they are; in mode 1, -50 and -20 both become 10.
    if (now.VerticalMode() != 1) v = std::min(v, std::max(EntryParam(13) / 10.0f, computed));
    p->m_horizontalSpeed = h;
    p->m_verticalSpeed = v;
    p->m_moveDirection = WrapAngle(heading);
}

void CVeskModuleActionMotNode::KnockBackAtEntry(const CVeskNodeHeader& now, float* h, float* v, float* heading) {
    // Only a reaction link taken on a hit (with input) carries the blow's knock-back, and
    // a node with header flag 21 keeps the speeds it had.
    if ((m_requestFlags & Bit(11)) == 0 || m_takenLink == nullptr || !CVeskNodeLink(m_takenLink).Flag(3) || now.Bit(21))
        return;
    CVeskActionSystem* system = GetActionSystem();
    // The id test must precede the lookup, where a negative id cast to unsigned would turn into a
    // huge index.
    if (system == nullptr || m_status == nullptr || m_status->GetId() < 0) return;
    DamageContactList& contacts = system->m_damage.GetDamageContacts();
    const HitReactionResult blow = contacts.GetReactionResult(static_cast<std::uint32_t>(m_status->GetId()));
    const float r = (m_requestFlags & Bit(45)) != 0 ? 1.0f : static_cast<float>(RandomInt(100)) / 100.0f;
    // With parameters 52 and 53 at 80 and 40, a roll of 0.5 gives a scale of 1.0; request bit 45
    // skips the roll and gives the full 1.2.
    const float scale = (EntryParam(52) + r * EntryParam(53)) / 100.0f;
    *h = blow.distance * scale;
    *v = blow.height * scale;
    *heading = blow.angle;
    if (*h > 0.0f) contacts.NoteKnockBack(*h);
}

void CVeskModuleActionMotNode::ApplyEntryRoot(CVeskModulePositionBase* p) {
    if (p == nullptr || m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return;
    const CVeskNodeHeader now(m_currentNode->nodeRecord);
    const bool keepsPlace = m_takenLink != nullptr && (CVeskNodeLink(m_takenLink).Flag(10) || CVeskNodeLink(m_takenLink).Flag(15));
    const Vector4 rest{0.0f, 0.0f, 0.0f, 1.0f};
    if (!keepsPlace) {
        // Matching the previous position to the current one keeps the travel before this entry
        // from showing up as movement of the new node.
        p->m_previousPosition = p->m_position;
        p->AddLocalMove(rest);
    }
    if ((m_requestFlags & Bit(19)) != 0) {
        // With both the sample and the rest pose at height 0 this adds no height; nodes with none
        // of the three bits go to the ground instead.
        if (now.Bit(7) || now.Bit(38) || now.Bit(10))
            p->AddMoveTarget({0.0f, m_entryRootSample.y - rest.y, 0.0f, 0.0f});
        else
            p->LiftMoveTargetToGround();
    }
    // Comes after the root step so that a link with flag 0 has the final say on the target height.
    if (m_takenLink != nullptr && CVeskNodeLink(m_takenLink).Flag(0)) p->SetMoveTargetHeight(p->GetGroundHeight());
    if ((m_requestFlags & Bit(7)) != 0) p->m_verticalSpeed = 0.0f;
    const CVeskModulePositionBase* active = GetActivePositionModule();
    if (active != nullptr) p->m_referencePoint = active->m_position;
}

// Speed with direction, and rise, are separate requests: a field holding -128 leaves the matching
// part of m_slideRequest at its earlier value.
void CVeskModuleActionMotNode::ApplyLinkSlideRequest(const std::uint8_t* link) {
    if (link == nullptr) return;
    const SEntryLinkFields fields(link);
    if (fields.SlideSpeed() != -128) {
        const float speed = static_cast<float>(fields.SlideSpeed());
        // The speed is a whole number, so the 0.1 limit turns zero and negative values into 0 and
        // lets 1 and above through.
        m_slideRequest.speed = speed >= 0.1f ? speed : 0.0f;
        const CVeskModulePositionBase* active = GetActivePositionModule();
        // With no active position module the slide angle counts from yaw 0, which makes it a world
        // direction.
        const float yaw = active != nullptr ? active->m_rotation.y : 0.0f;
        // The knock-back heading of the action system comes with its knock-back record.
        if ((fields.ByteFlags() & 1u) == 0)
            m_slideRequest.direction = WrapAngle(yaw + static_cast<float>(fields.SlideAngle()) * kEntryDegToRad);
    }
    if (fields.Rise() != -128) m_slideRequest.rise = static_cast<float>(fields.Rise());
}
