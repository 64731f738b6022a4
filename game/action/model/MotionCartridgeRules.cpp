// The unit rules of a cartridge: how many record pointers a unit's cartridge may hold,
// the transition fix-up by the target node's skill and motion variant, and the event
// flagging of a unit's variant.
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/core/ActionPresentation.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/RscLoader.h"
#include "game/data/BattleFixData.h"
#include "game/data/SkillFixData.h"
#include "game/data/UnitType.h"

namespace {

// Written over a transition's first condition to shut it. It lies just below kConditionEmpty, so a
// shut slot is not taken for a free one.
constexpr std::uint16_t kConditionNever = 142;
// This value and those above it mark a condition slot as free.
constexpr std::uint16_t kConditionEmpty = 143;
constexpr std::uint16_t kConditionSkillUsable = 102;
constexpr std::uint16_t kParameterUnset = 0xFFFF;
constexpr std::int32_t kSkillLimit = 250;
constexpr std::uint32_t kLinkNoSkillFixUp = 1u << 18;
// The same bit number as kLinkNoSkillFixUp but in another word: this one is tested in the first
// u32 of an event record, the link bits in the u32 at byte 32 of a transition.
constexpr std::uint32_t kEventNoVariantFlag = 1u << 18;
// The monster rule's walk: at most this many entries a combo, its steps 112 bytes
// apart from byte 20, codes above 41 naming no transition.
constexpr std::uint32_t kComboWalkLimit = 51;
constexpr std::uint32_t kComboStepBytes = 112;
constexpr std::uint32_t kComboFirstStep = 20;
constexpr std::uint8_t kComboCodeLimit = 41;
constexpr std::uint32_t kLinkNoComboWalk = 1u << 3;

// Stores the low byte first, one byte at a time, so the target needs no alignment.
void WriteU16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

std::uint32_t CVeskMotionCartridgeData::GetPointerCapacity(const CUnitKey& key) {
    switch (key.kind) {
    case CUnitKey::kFamilyMember: {
        if (GetUnitTypeOfKey(key) == nullptr) return 1000;
        const std::uint32_t pack = GetMotionPackIndex(key);
        // Three packs share a category: packs 3 to 5 give 1 and so 11500. An index at or past the
        // limit counts as category 0 and gets 9000.
        const std::uint32_t category = pack < static_cast<std::uint32_t>(kMotionSetIdLimit) ? pack / 3 : 0;
        return category == 1 ? 11500 : category > 99 ? 1000 : 9000;
    }
    case CUnitKey::kAllyMonster:
    case CUnitKey::kEnemyMonster:
        return 3000;
    case CUnitKey::kArms:
        return 200;
    default:
        return 1000;
    }
}

// Edits the transition records in place. A shut transition is not reopened, so a later pass with
// another variant can only shut more of them.
void CVeskMotionCartridgeData::FixTransitions(std::uint32_t variant) {
    for (std::uint32_t i = 0; i < m_transitions.count; ++i)
        FixTransition(const_cast<std::uint8_t*>(GetTransitionRecord(i)), variant);
}

// The fix-up uses five u16 conditions from byte 0, their five u16 parameters from byte 10, the
// target motion number at byte 26 and the flags at byte 32. Without a target entry nothing is
// changed.
void CVeskMotionCartridgeData::FixTransition(std::uint8_t* transition, std::uint32_t variant) const {
    const CVeskMotionEntry* target = GetMotion(static_cast<std::int16_t>(motnode::ReadU16(transition + 26)));
    if (target == nullptr) return;
    // A skill outside 0 to 249, or one without a record, skips the skill part only; the variant
    // rule at the end still applies.
    const std::int32_t skill = static_cast<std::int16_t>(motnode::ReadU16(target->nodeRecord + 44));
    const CAllSkillFixData* skills = CAllSkillFixData::GetInstance();
    const CSkillFixData* record =
        skill >= 0 && skill < kSkillLimit && skills != nullptr ? skills->GetById(skill) : nullptr;
    if (record != nullptr && (motnode::ReadU32(transition + 32) & kLinkNoSkillFixUp) == 0) {
        // A skill of the "other" kind is taken only while it can be used.
        if (record->kind == 2) {
            // The condition is added once, in the first free slot, and not at all if one of the
            // five already holds it or none is free.
            bool present = false;
            for (std::uint32_t c = 0; c < 5; ++c) present = present || motnode::ReadU16(transition + 2 * c) == kConditionSkillUsable;
            for (std::uint32_t c = 0; c < 5 && !present; ++c) {
                if (motnode::ReadU16(transition + 2 * c) < kConditionEmpty) continue;
                WriteU16(transition + 2 * c, kConditionSkillUsable);
                present = true;
            }
        }
        // Runs after the slot above is filled, so an added condition gets its skill too. With
        // skill 12 of kind 2, conditions 66, 143 and unset parameters, slot 1 becomes 102 and both
        // parameters become 12. Parameters already set are kept. Condition 70 takes the type from
        // a kind 0 record and stays unset for other kinds.
        for (std::uint32_t c = 0; c < 5; ++c) {
            const std::uint16_t condition = motnode::ReadU16(transition + 2 * c);
            if (condition > kConditionNever || motnode::ReadU16(transition + 10 + 2 * c) != kParameterUnset) continue;
            if (condition == 66 || condition == 69 || condition == kConditionSkillUsable)
                WriteU16(transition + 10 + 2 * c, static_cast<std::uint16_t>(skill));
            else if (condition == 70)
                WriteU16(transition + 10 + 2 * c, record->kind != 0 ? kParameterUnset : record->actionOrBonusType);
        }
    }
    // Rules 0 to 2 serve the variant of the same number, 3 serves variants 1 and 2, 4 serves
    // variant 0, and higher values serve every variant. With rule 3 and variant 0 the transition
    // is shut.
    const std::uint8_t rule = target->nodeRecord[53];
    if (rule > 4) return;
    const bool served = rule <= 2 ? variant == rule : rule == 3 ? (variant == 1 || variant == 2) : variant == 0;
    if (!served) WriteU16(transition, kConditionNever);
}

// Adds the bit to the entry's events and keeps bits set for other variants. Each exclusion test
// runs only when the record size covers the bytes it reads, so shorter records skip that test.
void CVeskMotionCartridgeData::FlagEntryEvents(const CVeskMotionEntry& entry, std::uint32_t bit) {
    for (std::uint32_t i = 0; i < entry.events.count; ++i) {
        const std::uint32_t index = entry.events.start + i;
        const std::uint8_t* record = GetEventRecord(index);
        if (record == nullptr) continue;
        if (m_events.size >= 4 && (motnode::ReadU32(record) & kEventNoVariantFlag) != 0) continue;
        if (m_events.size >= 172 && motnode::ReadU16(record + 84) == 0 && motnode::ReadU16(record + 170) > 199) continue;
        if (m_events.size >= 88 && (record[87] == 2 || record[87] == 3)) continue;
        m_eventVariantBits[index] |= bit;
    }
}

// Flags events once per variant bit: m_flaggedVariants records the bits already done, which makes
// repeated calls cheap.
void CVeskMotionCartridgeData::PrepareForUnit(const CUnitKey& key) {
    if (!IsLoaded()) return;
    // The earlier value is put back at the end, so a cartridge already marked in use stays marked.
    const std::uint8_t inUse = m_inUse;
    m_inUse = 1;
    if (key.kind == CUnitKey::kFamilyMember && (m_flaggedVariants & 1u) == 0) {
        for (std::uint32_t k = 0; k < m_entryCount; ++k) {
            const std::uint8_t nodeClass = m_entries[k].nodeRecord[52];
            if (nodeClass == 3 || nodeClass == 4) FlagEntryEvents(m_entries[k], 1u);
        }
        m_flaggedVariants |= 1u;
    }
    if (key.kind == CUnitKey::kAllyMonster || key.kind == CUnitKey::kEnemyMonster) FlagMonsterVariant(key);
    m_inUse = inUse;
}

void CVeskMotionCartridgeData::FlagMonsterVariant(const CUnitKey& key) {
    SUnitTypeRscValues values;
    // A unit type without a variant number has no bit to flag.
    if (!GetRscUnitValues(key, &values) || values.variantNumber < 0) return;
    // Variant numbers wrap at 32, so 33 shares bit 1 with variant 1.
    const std::uint32_t bit = 1u << (values.variantNumber % 32);
    if ((m_flaggedVariants & bit) != 0) return;
    SAiComboSetView set;
    if (values.comboSetId >= 0 && GetActionWorld().GetAiComboSet(values.comboSetId, &set)) {
        for (std::uint32_t c = 0; c < set.count; ++c) {
            const std::uint8_t* combo = set.combos[c];
            // Without a size table each size is 0 and every combo is skipped, as its header could
            // not be checked.
            const std::uint32_t size = set.sizes != nullptr ? set.sizes[c] : 0;
            if (combo == nullptr || size < kComboFirstStep) continue;
            // A bit set in this mask leaves the combo out for that variant.
            if ((motnode::ReadU16(combo + 12) & bit) != 0) continue;
            WalkCombo(combo, size, bit);
        }
    }
    // Set even when no combo set was found, so later calls for this variant return early.
    m_flaggedVariants |= bit;
}

// From the entry of motion number 0 along the transitions the combo's step codes
// name, else the monster's way out (byte 20 = 1, bytes 21 and 23 above 41), else the
// first way to another motion, until the walk comes back to its start.
void CVeskMotionCartridgeData::WalkCombo(const std::uint8_t* combo, std::uint32_t size, std::uint32_t bit) {
    const CVeskMotionEntry* start = GetMotion(0);
    if (start == nullptr) return;
    const std::uint32_t steps = motnode::ReadU16(combo + 10);
    std::uint32_t step = 0;
    const CVeskMotionEntry* current = start;
    // The limit ends walks that circle among motions without meeting the start again.
    for (std::uint32_t n = 0; n < kComboWalkLimit; ++n) {
        const std::uint64_t at = kComboFirstStep + static_cast<std::uint64_t>(kComboStepBytes) * step;
        const bool stepLeft = step < steps && at < size;
        const std::uint8_t code = stepLeft ? combo[at] : 0;
        // At the start a code above 41 is not searched for. The step is not used up, so the same
        // code is looked for at the next motion.
        const bool search = stepLeft && !(current == start && code > kComboCodeLimit);
        const CVeskMotionEntry* matched = nullptr;
        const CVeskMotionEntry* wayOut = nullptr;
        const CVeskMotionEntry* first = nullptr;
        for (std::uint32_t i = 0; i < current->transitions.count; ++i) {
            const std::uint8_t* link = GetEntryTransition(*current, i);
            if (link == nullptr || (motnode::ReadU32(link + 32) & kLinkNoComboWalk) != 0) continue;
            const CVeskMotionEntry* target = GetMotion(static_cast<std::int16_t>(motnode::ReadU16(link + 26)));
            if (target == nullptr) continue;
            // Tested before the same-motion check below, so a step code may lead back to the
            // current motion. The first match is kept.
            if (search && matched == nullptr && (link[21] == code || link[23] == code)) matched = target;
            if (target->motionNumber == current->motionNumber) continue;
            // Overwritten by each later fit, so the last way out wins, while the plain fallback
            // keeps the first.
            if (link[20] == 1 && link[21] > kComboCodeLimit && link[23] > kComboCodeLimit) wayOut = target;
            if (first == nullptr) first = target;
        }
        const CVeskMotionEntry* next = matched != nullptr ? matched : wayOut != nullptr ? wayOut : first;
        // Only a matched code uses up a step. If the code at byte 20 leads to motion 5, that entry
        // is flagged and the next code is read at byte 132.
        if (matched != nullptr) ++step;
        // Returning before the flagging means the start entry's own events are not flagged by the
        // walk.
        if (next == nullptr || next == start) return;
        if (next != current) FlagEntryEvents(*next, bit);
        current = next;
    }
}

// Item 11's camera motions go to the view director for party members, and for
// monsters whose battle entry casts them in role 3 or 6.
void CVeskMotionCartridgeData::AddCameraMotions() {
    if (m_cameraValueCount == 0) return;
    bool wanted = m_key.partySlot <= 3;
    if (!wanted && (m_key.kind == CUnitKey::kAllyMonster || m_key.kind == CUnitKey::kEnemyMonster)) {
        const CAllBattleEntryFixData* entries = CAllBattleEntryFixData::GetInstance();
        const CBattleEntryFixData* entry = entries != nullptr ? entries->FindScenarioEntryByKey(m_key) : nullptr;
        wanted = entry != nullptr && (entry->role == 3 || entry->role == 6);
    }
    if (!wanted) return;
    IActionPresentation& presentation = GetActionPresentation();
    for (std::uint32_t i = 0; i < m_cameraValueCount; ++i) {
        // Only the low 16 bits are passed on: 0x00020015 gives 21.
        presentation.AddCameraMotion(m_cameraValues[i] & 0xFFFFu, 0);
        ++m_cameraMotionsAdded;
    }
}
