// The unit rules of a cartridge: how many record pointers a unit's cartridge may hold,
// the transition fix-up by the target node's skill and motion variant, and the event
// flagging of a unit's variant.
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/RscLoader.h"
#include "game/data/SkillFixData.h"
#include "game/data/UnitType.h"

namespace {

constexpr std::uint16_t kConditionNever = 142;
constexpr std::uint16_t kConditionEmpty = 143;
constexpr std::uint16_t kConditionSkillUsable = 102;
constexpr std::uint16_t kParameterUnset = 0xFFFF;
constexpr std::int32_t kSkillLimit = 250;
constexpr std::uint32_t kLinkNoSkillFixUp = 1u << 18;
constexpr std::uint32_t kEventNoVariantFlag = 1u << 18;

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

void CVeskMotionCartridgeData::FixTransitions(std::uint32_t variant) {
    for (std::uint32_t i = 0; i < m_transitions.count; ++i)
        FixTransition(const_cast<std::uint8_t*>(GetTransitionRecord(i)), variant);
}

void CVeskMotionCartridgeData::FixTransition(std::uint8_t* transition, std::uint32_t variant) const {
    const CVeskMotionEntry* target = GetMotion(static_cast<std::int16_t>(motnode::ReadU16(transition + 26)));
    if (target == nullptr) return;
    const std::int32_t skill = static_cast<std::int16_t>(motnode::ReadU16(target->nodeRecord + 44));
    const CAllSkillFixData* skills = CAllSkillFixData::GetInstance();
    const CSkillFixData* record =
        skill >= 0 && skill < kSkillLimit && skills != nullptr ? skills->GetById(skill) : nullptr;
    if (record != nullptr && (motnode::ReadU32(transition + 32) & kLinkNoSkillFixUp) == 0) {
        // A skill of the "other" kind is taken only while it can be used.
        if (record->kind == 2) {
            bool present = false;
            for (std::uint32_t c = 0; c < 5; ++c) present = present || motnode::ReadU16(transition + 2 * c) == kConditionSkillUsable;
            for (std::uint32_t c = 0; c < 5 && !present; ++c) {
                if (motnode::ReadU16(transition + 2 * c) < kConditionEmpty) continue;
                WriteU16(transition + 2 * c, kConditionSkillUsable);
                present = true;
            }
        }
        for (std::uint32_t c = 0; c < 5; ++c) {
            const std::uint16_t condition = motnode::ReadU16(transition + 2 * c);
            if (condition > kConditionNever || motnode::ReadU16(transition + 10 + 2 * c) != kParameterUnset) continue;
            if (condition == 66 || condition == 69 || condition == kConditionSkillUsable)
                WriteU16(transition + 10 + 2 * c, static_cast<std::uint16_t>(skill));
            else if (condition == 70)
                WriteU16(transition + 10 + 2 * c, record->kind != 0 ? kParameterUnset : record->actionOrBonusType);
        }
    }
    const std::uint8_t rule = target->nodeRecord[53];
    if (rule > 4) return;
    const bool served = rule <= 2 ? variant == rule : rule == 3 ? (variant == 1 || variant == 2) : variant == 0;
    if (!served) WriteU16(transition, kConditionNever);
}

void CVeskMotionCartridgeData::FlagEntryEvents(const CVeskMotionEntry& entry, std::uint8_t bit) {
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

void CVeskMotionCartridgeData::PrepareForUnit(const CUnitKey& key) {
    if (!IsLoaded()) return;
    const std::uint8_t inUse = m_inUse;
    m_inUse = 1;
    if (key.kind == CUnitKey::kFamilyMember && (m_flaggedVariants & 1u) == 0) {
        for (std::uint32_t k = 0; k < m_entryCount; ++k) {
            const std::uint8_t nodeClass = m_entries[k].nodeRecord[52];
            if (nodeClass == 3 || nodeClass == 4) FlagEntryEvents(m_entries[k], 1u);
        }
        m_flaggedVariants |= 1u;
    }
    m_inUse = inUse;
}
