// The frame end of the motion-node controller: the node's due attack entries become
// attack objects, weapon shots, leader hand-overs or condition requests.
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeAttackEntry.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/AttackShotFill.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/EquipmentFixData.h"
#include "source/system/LogFile.h"

#include <cstdint>

namespace {

using motreq::Bit;

constexpr std::int32_t kSpecialAttackCategory = 6;

// Start and End are in tenths of a frame and are divided by 10 here, while Interval goes in
// undivided, as whole frames. With Start 100, End 200 and Interval 5, the instants are frames 10
// and 15; 20 is left out because the end is exclusive.
bool AttacksEntryDue(const CVeskAttackEntry& entry, float t, float s) {
    const float a = static_cast<float>(entry.Start()) / 10.0f;
    // Without an end the entry has a single instant, and neither Interval nor FlagsB is consulted.
    // The window is half open: a Start of 125 is 12.5, due for t = 12 with a step of 1 but no
    // longer at t = 13, so adjoining steps don't fire it twice.
    if (entry.End() == CVeskAttackEntry::kOff) return t <= a && a < t + s;
    const float b = static_cast<float>(entry.End()) / 10.0f;
    if (IsRepeatInstantDue(a, static_cast<float>(entry.Interval()), b, t, s)) return true;
    return ((entry.FlagsB() >> 17) & 1u) != 0;
}

// The part model of weapon part 0 of the weapon; -1 when none is shown.
std::int32_t AttacksWeaponShotModel(std::int32_t weaponId) {
    if (weaponId < 0 || weaponId >= 200) return -1;
    const CAllWeaponFixData* weapons = CAllWeaponFixData::GetInstance();
    const CWeaponFixData* record = weapons != nullptr ? weapons->GetById(weaponId) : nullptr;
    if (record == nullptr) return -1;
    // Reading the id as signed turns 0xFFFF into -1, so the range test below reports it as no
    // model, just like an id of 400 or more.
    const std::int16_t model = static_cast<std::int16_t>(record->modelIds[0]);
    return model >= 0 && model < 400 ? model : -1;
}

} // namespace

void CVeskModuleActionMotNode::EndFrame() {
    // These flags and list 0 are reset even when no node is running. The reset comes before the
    // loop, so whatever is noted from here on stays readable until the next call.
    m_requestFlags &= ~(Bit(20) | Bit(45));
    // -1 marks a free slot, which is what NoteAttackRegistered searches for.
    for (std::int16_t& slot : m_spawnedLists[0]) slot = -1;
    // Bit 34 is raised by NotifyAttackEntry and so lasts until the next frame end.
    m_requestFlags &= ~(Bit(34) | Bit(39));
    if (m_currentNode != nullptr && m_nodeSet != nullptr) {
        const std::uint32_t size = m_nodeSet->GetEventRecordSize();
        const float t = GetActionTime();
        const float s = m_actionStep;
        for (std::uint32_t i = 0; i < m_currentNode->events.count; ++i) {
            // The node's events are a run within the node set's records: with a run starting at
            // 40, i = 2 gives record 42. This set-wide index, not i, is what the spawn calls
            // receive.
            const std::int32_t global = m_currentNode->events.start + static_cast<std::int32_t>(i);
            const std::uint8_t* record = m_nodeSet->GetEventRecord(static_cast<std::uint32_t>(global));
            if (record == nullptr) continue;
            const CVeskAttackEntry entry(record, size);
            // The unset start must be ruled out first, since 0xFFFF would otherwise be taken as
            // frame 6553.5.
            if (entry.Start() == CVeskAttackEntry::kOff || !AttacksEntryDue(entry, t, s)) continue;
            // The spawned-in-node list holds the groups whose objects hit (the damage
            // collision writes them), so only the group is compared.
            const std::int8_t group = entry.Group();
            bool spawned = false;
            // A negative group never matches, so an entry without a group isn't blocked by slots
            // holding -1.
            for (const std::int16_t slot : m_spawnedLists[1]) spawned = spawned || (group >= 0 && slot == group);
            if (spawned) continue;
            // The elapsed time is negative when the start falls inside the step: t = 12 and a
            // start of 12.5 give -0.5.
            SpawnDueAttack(global, record, t - static_cast<float>(entry.Start()) / 10.0f);
            NoteAttackBookkeeping(record);
            // A unit's special attack (the scene-light node) is rare and a player's
            // moment: the log tells when its blow leaves.
            if (IsUnitActor() && GetCurrentNodeCategory() == kSpecialAttackCategory)
                LogPrintf(GetLog(), "Action : unit %d's special attack sends its blow at frame %.1f\n", GetUnitId(),
                          static_cast<double>(t));
        }
    }
    m_moveOffsets[0] = m_moveOffsets[1] = 0.0f;
}

// Tries the routes in order, and the first that applies ends the call: weapon shot, ordinary node
// attack, leader hand-over, condition request. The node set and current node must be non-null,
// which EndFrame checks before calling.
void CVeskModuleActionMotNode::SpawnDueAttack(std::int32_t global, const std::uint8_t* record, float elapsed) {
    CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr;
    const CVeskAttackEntry entry(record, m_nodeSet->GetEventRecordSize());
    const AttackRecordList list = m_nodeSet->GetAttackList();
    const std::uint8_t* header = m_currentNode->nodeRecord;
    const std::int8_t kind = entry.ObjectKind();
    if (actor == nullptr) return;
    if (kind >= 0 && kind <= 5 && SpawnKindWord(static_cast<std::uint8_t>(kind), 18) == 0) {
        const CVeskModuleStatusUnitCommon* unit = UnitStatus();
        const std::int32_t model = AttacksWeaponShotModel(unit != nullptr ? unit->GetWeaponValueAt(0) : -1);
        const std::int16_t hand = entry.WeaponPart();
        const std::uint8_t* slot = hand >= 0 ? GetHandMotionSlot(static_cast<std::uint32_t>(hand)) : nullptr;
        // The return stands outside this test, so a weapon-shot entry with no model to show spawns
        // nothing and doesn't fall through to an ordinary node attack.
        if (model >= 0)
            SpawnWeaponShot(actor, list, global, header, model, reinterpret_cast<std::uintptr_t>(slot));
        return;
    }
    if (!entry.FlagA(57)) {
        std::uint32_t firstId = 0xFFFFFFFFu;
        const float pitch = 0.0f;
        // A start still ahead within the step has a negative elapsed time, which is raised to 0
        // here.
        SpawnNodeAttack(actor, list, global, m_currentNode->nodeData, header, elapsed > 0.0f ? elapsed : 0.0f,
                        &firstId, &pitch);
        return;
    }
    // An attack that works through others.
    const std::int32_t unit = GetUnitId();
    // For source kinds 1 and 2, a unit already under condition 5 gets neither the hand-over nor
    // the request.
    if ((entry.SourceKind() == 1 || entry.SourceKind() == 2) && IsUnitActor() && HasUnitCondition(unit, 5)) return;
    // The army's own command and its group leader's command both name the hand-over.
    IActionWorld::SAlgArmyView army;
    if (GetAlgArmyOfActor(actor, &army) && army.commandValue != 0 && army.leaderCommand != 0) {
        CVeskDataBase* leader = GetAlgLeaderTargetActor(actor);
        // With no leader, or when the actor is itself the leader, control falls through to the
        // condition request.
        if (leader != nullptr && leader != actor) {
            SpawnLeaderHomingShot(list, global, actor, leader, m_currentNode->nodeData, header);
            return;
        }
    }
    if (IsUnitActor()) RequestConditionWithRate(unit, entry.ConditionId(), 1.0f, 0, -1);
}

// Runs after SpawnDueAttack for each due entry, whether or not that call spawned anything.
void CVeskModuleActionMotNode::NoteAttackBookkeeping(const std::uint8_t* record) {
    const CVeskAttackEntry entry(record, m_nodeSet->GetEventRecordSize());
    const std::int32_t kind = m_status != nullptr ? m_status->GetKind() : -1;
    const std::int32_t node = m_currentNode->motionNumber;
    if (IsUnitActor() && node < 2000 && !(kind >= 25 && kind <= 33))
        GetActionWorld().SetArmyLastAttackNode(GetArmySlotOfUnit(GetUnitId()), node);
    // The word is a percentage: 80 multiplies the factor by 0.8, on top of whatever scaling it
    // already holds.
    if (CVeskNodeHeader(m_currentNode->nodeRecord).Bit(7))
        m_moveFactor *= static_cast<float>(SpawnCommonWord(54)) / 100.0f;
    // Kind is -1 without a status module, so passing this test also guarantees that m_status can
    // be dereferenced below.
    if ((kind == 9 || kind == 10) && entry.FlagA(40)) {
        // A true result ends the bookkeeping, and the partner is looked up only otherwise.
        if (GetActionWorld().NotifyArmyAttack(GetArmySlotOfUnit(GetUnitId()))) return;
        const std::int32_t partner = GetActorPairOwnerId(m_status->GetId());
        const CVeskDataBase* other = partner >= 0 && partner <= 315 ? GetActorById(partner) : nullptr;
        if (other != nullptr && other->GetStatusModule()->TestState(Bit(0) | Bit(1)))
            GetActionWorld().SetParagraphRecordFlag(2);
    }
}

// Keeps one entry per dedup group in list 0, the earliest registered. If record 41 of group 3 is
// held, registering 42 of the same group changes nothing.
void CVeskModuleActionMotNode::NoteAttackRegistered(std::int32_t index) {
    if (m_nodeSet == nullptr || index < 0) return;
    const std::uint8_t* record = m_nodeSet->GetEventRecord(static_cast<std::uint32_t>(index));
    if (record == nullptr) return;
    const std::uint32_t size = m_nodeSet->GetEventRecordSize();
    const std::int8_t group = CVeskAttackEntry(record, size).DedupGroup();
    for (std::int16_t& slot : m_spawnedLists[0]) {
        // Slots fill from the front, so the first free one ends the search: every held entry has
        // been compared by then. When no slot is free, the index is dropped.
        if (slot == -1) {
            slot = static_cast<std::int16_t>(index);
            return;
        }
        const std::uint8_t* held = m_nodeSet->GetEventRecord(static_cast<std::uint32_t>(slot));
        if (held != nullptr && CVeskAttackEntry(held, size).DedupGroup() == group) return;
    }
}

void CVeskModuleActionMotNode::NotifyAttackEntry(const std::uint8_t* entry) {
    // Raised ahead of the checks, so the flag is set even for a null entry or an actor without
    // unit status.
    m_requestFlags |= Bit(34);
    CVeskModuleStatusUnitCommon* unit = UnitStatus();
    if (entry == nullptr || unit == nullptr || m_currentNode == nullptr || m_nodeSet == nullptr) return;
    for (std::uint32_t i = 0; i < m_currentNode->events.count; ++i) {
        // Matches by address, not content: the caller must pass the pointer GetEventRecord gives,
        // as a copy of the record would not be counted. Entries outside the current node's run
        // aren't counted either.
        if (m_nodeSet->GetEventRecord(m_currentNode->events.start + i) != entry) continue;
        // The status module counts the entries notified in this node.
        unit->IncByteCounter3();
        return;
    }
}
