#pragma once
// What a hit reads while it is judged: the attack record by byte offset, conditions by
// kind, the target's personal row, and units by actor index (0..315; every answer is
// neutral for anything else).
#include "game/action/AttackRecordView.h"

#include <cstdint>

class CVeskDataBase;
class CVeskModuleActionBase;
struct CPersonalFixData;

namespace hitrules {

inline std::uint32_t U8(const SAttackRecordView* r, std::uint32_t at) {
    return r != nullptr && at < SAttackRecordView::kStoredBytes ? r->bytes[at] : 0u;
}
inline std::int32_t S8(const SAttackRecordView* r, std::uint32_t at) { return static_cast<std::int8_t>(U8(r, at)); }
inline std::uint32_t U16(const SAttackRecordView* r, std::uint32_t at) { return U8(r, at) | (U8(r, at + 1) << 8); }
inline std::int32_t S16(const SAttackRecordView* r, std::uint32_t at) { return static_cast<std::int16_t>(U16(r, at)); }
inline bool FlagA(const SAttackRecordView* r, std::uint32_t bit) { return r != nullptr && ((r->flagsA >> bit) & 1u) != 0; }
inline bool FlagB(const SAttackRecordView* r, std::uint32_t bit) { return r != nullptr && ((r->flagsB >> bit) & 1u) != 0; }
// The record's condition (byte 170) and damage type (byte 87).
inline std::int32_t ConditionOf(const SAttackRecordView* r) { return r != nullptr ? r->conditionId : 0xFFFF; }
inline std::int32_t DamageTypeOf(const SAttackRecordView* r) {
    return r != nullptr ? static_cast<std::int8_t>(r->ownerLinkMode) : 0;
}

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
inline float Wrap(float a) {
    if (a > kPi) a -= kTwoPi;
    if (a <= -kPi) a += kTwoPi;
    return a;
}

// The kind of condition 0..199 of the condition table; -1 for any other id or a
// missing row.
std::int32_t ConditionKind(std::int32_t conditionId);
// Kind 37 itself, or kind 1 naming a condition of kind 37.
bool IsConditionOfKind37(std::int32_t conditionId);

inline bool IsReaction1to5or20to23(std::int32_t reaction) {
    return (reaction >= 1 && reaction <= 5) || (reaction >= 20 && reaction <= 23);
}

std::int32_t ActorId(const CVeskDataBase* actor);
// The unit's army slot; 536 for anything but a unit.
std::uint32_t SlotOf(const CVeskDataBase* actor);
std::int32_t ActorKind(const CVeskDataBase* actor);
bool IsUnitIndex(std::int32_t id);
// Status player bits 0 or 1.
bool IsPlayerControlled(const CVeskDataBase* actor);
std::int32_t Hp(const CVeskDataBase* actor);
std::int32_t Bonus(const CVeskDataBase* actor, std::uint32_t bonus);
bool HasCondition(const CVeskDataBase* actor, std::int32_t conditionId);
bool NodeAttribute(const CVeskModuleActionBase* action, std::int32_t code);
// The personal row of the unit's type; null without one.
const CPersonalFixData* PersonalRow(const CVeskDataBase* actor);
// Byte 12 of the row; 0 without a row.
std::int32_t PersonalRank(const CVeskDataBase* actor);
// The common parameter block's integer n; 0 without the block.
std::int32_t Common(std::uint32_t n);
// The touched primitive's body part (255 none) and its damage rate in percent.
std::int32_t TouchedBodyPart(const CVeskDataBase* target, std::int32_t object);
std::int32_t BodyPartRate(const CVeskDataBase* target, std::int32_t bodyPart);
// The part of the unit type's body-part table whose flag byte has bit 2 takes no damage.
bool BodyPartTakesNoDamage(const CVeskDataBase* target, std::int32_t bodyPart);
// The master's chain of hits; no status keeps one yet, so 0.
inline std::int32_t ChainCount(const CVeskDataBase* /*master*/) { return 0; }

}  // namespace hitrules
