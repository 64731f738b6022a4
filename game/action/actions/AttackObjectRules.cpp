// The attack object's rules: its shape, when it spends itself, which successor it spawns
// and when it ends, and the damage inputs the damage collision asks of it.
#include "game/action/actions/AttackObjectAction.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/MonsterFixData.h"
#include "game/data/UnitKey.h"
#include "game/data/UnitType.h"
#include "game/data/SkillFixData.h"

#include <cmath>

namespace {

// Answers what an attack object is and does under its current record: how long it lives, when it
// is spent, which record of its list follows, how large its shape is and what damage it passes on.
// ShouldEnd and ShouldSpawnSuccessor test the same request flags and limits separately, so a new
// end cause usually needs a look at both. SpawnSuccessor then takes the index from
// GetSuccessorIndex, which first asks IsLifeEndSuccession. The functions assign none of the
// object's fields; state comes from the request flags, the counters, the position module and the
// owner.
std::int32_t AttackCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (blocks == nullptr || word >= GameParameterBlocks::GetBlockSize(2)) return 0;
    return blocks->Get(2, word);
}

const CActionSkillBonusFixData* AttackSkillBonus(std::int8_t id) {
    // Going through an unsigned byte turns a negative id into a large index, so -1 becomes 255 and
    // fails the test against 64. Callers get null for that and for a missing table.
    const auto index = static_cast<std::uint8_t>(id);
    const CAllActionSkillBonusFixData* table = CAllActionSkillBonusFixData::GetInstance();
    return index < 64 && table != nullptr ? table->GetById(index) : nullptr;
}

// t = 1 / cos(0.6632251) + 1: how far a stretched shape reaches past its own size.
float AttackStretchFactor() { return 1.0f / std::cos(0.6632251f) + 1.0f; }

float AttackDistance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// --- life and limits ---

float CVeskModuleActionAAD::GetLifeLength() const {
    // Without a record the life is 0. Skill bonus 1 scales it: a life of 60 with a bonus value of
    // 150 lasts 90.
    const SAttackRecordView* r = GetParam();
    const float life = r != nullptr ? static_cast<float>(r->lifeLength) : 0.0f;
    return HasSkillBonus(1) ? life * GetSkillBonusFactor(1) : life;
}

// The life is over as soon as the clock reaches its length, so a length of 0 ends at clock 0. Flag
// B20 makes the object ignore its life length.
bool CVeskModuleActionAAD::IsLifeOver() const { return !FlagB(20) && !(GetLifeLength() > GetActionTime()); }

bool CVeskModuleActionAAD::IsHitCountReached() const {
    // A limit of 0 counts as reached before the first hit.
    return m_state.hitCount >= static_cast<std::uint32_t>(GetMaxHits());
}

bool CVeskModuleActionAAD::IsContactTimeReached() const {
    const SAttackRecordView* r = GetParam();
    // Contact time starts at 0 and grows through AddContactTime, so a maxContactTime of 0, or no
    // record, counts as reached from the start.
    return m_contactTime >= (r != nullptr ? static_cast<float>(r->maxContactTime) : 0.0f);
}

bool CVeskModuleActionAAD::IsHitLimitReached() const {
    // Flag A21 lifts both limits here. HasHitsLeft does not look at that flag, so the two can give
    // different answers for the same object.
    return !FlagA(21) && (IsHitCountReached() || IsContactTimeReached());
}

// Bouncing objects (flag B6) and shape kind 3 never count as touching the ground. An invalid area
// counts as a touch, even for a ground follower. Otherwise flag B8 turns off the height test and
// flag B9 the contact flag test, while flag B0 turns off both.
bool CVeskModuleActionAAD::HasTouchedGround() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || FlagB(6) || r->shapeKind == 3) return false;
    if ((m_requestFlags & kInvalidArea) != 0) return true;
    const CVeskModulePositionBase* position = GetActivePositionModule();
    if (!FlagB(0) && !FlagB(8) && position->GetPosition().y - position->GetGroundHeight() <= 0.0f) return true;
    return !FlagB(0) && !FlagB(9) && (position->m_contactFlags & 2u) != 0;
}

bool CVeskModuleActionAAD::IsBouncingOnGround() const {
    if (!FlagB(6)) return false;
    const CVeskModulePositionBase* position = GetActivePositionModule();
    // The object must be moving down, so one that has just been reflected upwards is not reflected
    // again while it still overlaps the ground. The test uses the lower edge of the shape, whereas
    // HasTouchedGround compares the position itself.
    return position->m_verticalSpeed * m_actionStep < 0.0f &&
           (position->GetPosition().y - GetShapeRadius()) - position->GetGroundHeight() <= 0.0f;
}

bool CVeskModuleActionAAD::IsTickDue() const {
    const SAttackRecordView* r = GetParam();
    // The period is a divisor below, so 0 has to leave here.
    if (r == nullptr || !FlagB(17) || r->tickPeriod == 0) return false;
    const float period = static_cast<float>(r->tickPeriod);
    const float t = GetActionTime();
    // The first multiple of the period at or after the clock.
    const float at = std::ceil(t / period) * period;
    // The frame covers its start but not its end, so a multiple on the border belongs to one
    // frame. With period 10 and step 1, clock 9.5 gives 10, which lies before 10.5 and is due;
    // clock 10.5 gives 20 and is not. A multiple at or past the end of the life does not tick.
    return at < GetLifeLength() && at >= t && at < t + m_actionStep;
}

bool CVeskModuleActionAAD::IsConditionKind2() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || r->conditionId >= 200) return false;
    const CAllConditionData* conditions = CAllConditionData::GetInstance();
    const CConditionData* record = conditions != nullptr ? conditions->GetById(r->conditionId) : nullptr;
    return record != nullptr && record->typeId == 2;
}

bool CVeskModuleActionAAD::AnySuccessor() const {
    const SAttackRecordView* r = GetParam();
    // A negative index means that the record names no successor for that event.
    return r != nullptr && (r->lifeSuccessor >= 0 || r->hitSuccessor >= 0 || r->reactionSuccessorA >= 0 ||
                            r->reactionSuccessorB >= 0 || r->groundSuccessor >= 0 || r->tickSuccessor >= 0);
}

// --- the end and the successors ---

bool CVeskModuleActionAAD::ShouldEnd() const {
    const SAttackRecordView* r = GetParam();
    // An object without a record has nothing to run on and ends at once.
    if (r == nullptr) return true;
    const std::uint64_t q = m_requestFlags;
    if (IsLifeOver() || (q & kLifeOver) != 0 || IsHitLimitReached() || (q & kEndNow) != 0) return true;
    // These two requests take effect only on records with flag B27, while kEndRequest and
    // kEndRequestC below end any object.
    if ((q & (kEndRequestGuarded | kEndRequestGuardedB)) != 0 && FlagB(27)) return true;
    if (HasTouchedGround() || (q & kEndRequestC) != 0) return true;
    if (HasReactionSuccessor()) return true;
    if ((q & kEndRequest) != 0) return true;
    // A requested successor normally replaces the object; flag A17 lets the object live on beside
    // it.
    if ((q & kSuccessorRequested) != 0 && !FlagA(17)) return true;
    if ((q & kHitLargeUnit) != 0 && FlagB(18)) return true;
    // The battle state word's bit 9 has no question of the battle yet.
    if (IsBattleFlag20Pending()) return true;
    if ((q & kOwnerAttribute15) != 0 && (r->shapeKind == 3 || FlagB(24))) return true;
    // Flag B14 ties the object to its owner. It ends when the owner is gone or not initialised,
    // when its kind lies outside 0 to 23, or when IsUnitAttrBit3 holds for it.
    if (FlagB(14)) {
        const CVeskDataBase* owner = ResolveOwner();
        const bool ownerHolds = owner != nullptr && owner->IsInitialized() &&
                                owner->GetStatusModule()->GetKind() >= 0 && owner->GetStatusModule()->GetKind() <= 23 &&
                                !IsUnitAttrBit3(owner->GetStatusModule()->GetId());
        if (!ownerHolds) return true;
    }
    return false;
}

bool CVeskModuleActionAAD::ShouldSpawnSuccessor() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return false;
    const std::uint64_t q = m_requestFlags;
    const bool hit = (q & kHitThisFrame) != 0;
    // An actor of kind 64 without a life successor spawns nothing, whatever happened this frame.
    // This has to stand before the cases below that would return true.
    if (m_status->GetKind() == 64 && r->lifeSuccessor < 0) return false;
    // Hits under flag B7 or B25, ticks and hits of condition kind 2 are tested before the budget,
    // so they spawn even when GetSuccessorBudget is 0.
    if ((FlagB(7) || FlagB(25)) && hit) return true;
    if (IsTickDue()) return true;
    if (IsConditionKind2() && hit) return true;
    if (GetSuccessorBudget() < 1) return false;
    // An explicit request is answered ahead of kEndNow, so it still spawns the life successor on
    // an object told to end now.
    if ((q & kSuccessorRequested) != 0 && r->lifeSuccessor >= 0) return true;
    if ((q & kEndNow) != 0) return false;
    // From here the first cause that applies gives the final answer and later ones are not tried.
    // With the life over, lifeSuccessor -1 and hitSuccessor 5, nothing spawns. Flag B3 silences
    // the life end, flag B10 the hit, ground and reaction ends.
    if (IsLifeOver() || (q & kLifeOver) != 0) return !FlagB(3) && r->lifeSuccessor >= 0;
    const bool spent = IsHitLimitReached() || ((q & (kEndRequestGuarded | kEndRequestGuardedB)) != 0 && FlagB(27));
    if (spent) return !FlagB(10) && r->hitSuccessor >= 0;
    if (HasTouchedGround()) return !FlagB(10) && (r->hitSuccessor >= 0 || r->groundSuccessor >= 0);
    if ((q & kEndRequestC) != 0) return !FlagB(10) && r->hitSuccessor >= 0;
    if (HasReactionSuccessor()) return !FlagB(10);
    if ((q & kHitLargeUnit) != 0) return r->hitSuccessor >= 0 && FlagB(18);
    return false;
}

// True means that GetSuccessorIndex uses lifeSuccessor. It is also the answer when no other event
// claims the frame, so true does not prove that the life has ended.
bool CVeskModuleActionAAD::IsLifeEndSuccession() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return false;
    const std::uint64_t q = m_requestFlags;
    const bool hit = (q & kHitThisFrame) != 0;
    // When the last hit and the end of the life fall in the same frame, the hit successor wins,
    // provided the record names one and flag B10 is clear.
    if ((IsHitLimitReached() || (FlagB(25) && hit)) && r->hitSuccessor >= 0 && !FlagB(10)) return false;
    const bool lifeEnded = (!FlagB(20) && !(GetLifeLength() > GetActionTime())) || (q & kLifeOver) != 0;
    if (lifeEnded && r->lifeSuccessor >= 0 && !FlagB(3)) return true;
    if (IsConditionKind2() && r->hitSuccessor >= 0) return false;
    // A ground touch or kEndRequestC counts here only if the record has a successor for it;
    // otherwise the frame is treated as if it had not happened.
    if ((!HasTouchedGround() || (r->hitSuccessor < 0 && r->groundSuccessor < 0)) &&
        ((q & kEndRequestC) == 0 || r->hitSuccessor < 0)) {
        // An explicit request picks the life successor even when a tick falls in the same frame.
        if ((q & kSuccessorRequested) != 0) return true;
        if (!HasReactionSuccessor() && ((q & kHitLargeUnit) == 0 || r->hitSuccessor < 0) &&
            (q & (kEndRequestGuarded | kEndRequestGuardedB)) == 0) {
            return !IsTickDue();
        }
    }
    return false;
}

std::int32_t CVeskModuleActionAAD::GetSuccessorIndex() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return -1;
    if (IsLifeEndSuccession()) return r->lifeSuccessor;
    // A reaction picks the successor whose code equals m_reactionCode, A before B. If neither
    // matches, the search ends at hitSuccessor below.
    if (HasReactionSuccessor()) {
        if (r->reactionSuccessorA >= 0 && m_reactionCode == r->reactionCodeA) return r->reactionSuccessorA;
        if (r->reactionSuccessorB >= 0 && m_reactionCode == r->reactionCodeB) return r->reactionSuccessorB;
    } else {
        // A ground successor goes before a tick. A touch on a record without one carries on to the
        // tick test and then to hitSuccessor. A hit on a large unit skips the tick.
        if (r->groundSuccessor >= 0 && HasTouchedGround()) return r->groundSuccessor;
        if ((m_requestFlags & kHitLargeUnit) == 0 && IsTickDue()) return r->tickSuccessor;
    }
    return r->hitSuccessor;
}

void CVeskModuleActionAAD::SpawnSuccessor() {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return;
    bool forced = false;
    std::int32_t index = -1;
    if ((m_requestFlags & kSuccessorRequested) != 0 && m_requestedSuccessor >= 0) {
        const SAttackRecordView* requested = AttackRecordAt(m_state.attackList, m_requestedSuccessor);
        // If the requested record has flag bit B11 and a tickSuccessor, that successor is spawned
        // directly instead of the one this object's state would pick. A request for record 4,
        // whose tickSuccessor is 7, spawns record 7.
        if (requested != nullptr && ((requested->flagsB >> 11) & 1u) != 0 && requested->tickSuccessor >= 0) {
            index = requested->tickSuccessor;
            forced = true;
        }
    }
    CVeskDataBase* self = m_status->GetActor();
    CVeskDataBase* owner = ResolveOwner();
    // The condition follow-up does not replace the normal spawn: the code goes on and may also
    // spawn an attack object below.
    if (IsConditionKind2()) {
        SpawnConditionFollowUp(m_state.attackList, forced ? index : GetSuccessorIndex(), self, owner);
    }
    Vector4 rotation;
    const Vector4* rotationPointer = nullptr;
    const bool lifeEnd = IsLifeEndSuccession();
    // A successor caused by a reaction takes the owner's rotation. In other cases the pointer
    // stays null unless the next test sets it.
    if (!lifeEnd && HasReactionSuccessor() && owner != nullptr) {
        rotation = owner->GetPositionModule()->GetRotation();
        rotationPointer = &rotation;
    }
    // For an owner whose monster record has id 141, homing ground followers hand on their own
    // rotation. This comes second on purpose of order: it replaces the owner's rotation if both
    // cases apply.
    if (FlagA(12) && FlagB(0)) {
        const CUnitType* type = GetUnitTypeOfUnit(OwnerUnitSlot());
        const CMonsterData* monster = type != nullptr ? type->GetMonsterRecord() : nullptr;
        const std::uint8_t typeClass = type != nullptr ? type->GetKey().kind : 0;
        if ((typeClass == 1 || typeClass == 2) && monster != nullptr && monster->id == 141) {
            rotation = GetActivePositionModule()->GetRotation();
            rotationPointer = &rotation;
        }
    }
    // A forced index belongs to the requested record, so it must get through even when this
    // object's own record names no successor.
    if (!AnySuccessor() && !forced) return;
    if (!forced) index = GetSuccessorIndex();
    SpawnAttackObject(m_state.attackList, index, self, owner, rotationPointer, lifeEnd, false, HasReactionSuccessor());
}

// --- shape ---

float CVeskModuleActionAAD::GetGrowthScale() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || !FlagB(2)) return 1.0f;
    // Growth is linear in the action clock: growthPercent 5 at clock 20 gives 1 + 5 * 20 / 100 =
    // 2, twice the size.
    return 1.0f + static_cast<float>(r->growthPercent) * GetActionTime() / 100.0f;
}

std::int32_t CVeskModuleActionAAD::GetShapeType() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return 0;
    // Kinds 1, 6 and 7 share shape type 3 and differ in their radius, which kinds 6 and 7 stretch
    // with distance. A missing record or an unknown kind answers 0, the same as kind 2.
    switch (r->shapeKind) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 0;
    case 3: return 4;
    case 4: return 2;
    // Kind 5 answers as an owner without a part record, here and in the three sizes:
    // the owner's personal part entries are not read for it (no record of the
    // default data is of kind 5).
    case 5: return 0;
    case 6:
    case 7: return 3;
    default: return 0;
    }
}

// The record is used without a test, so callers must have checked it, as GetShapeRadius does. The
// distance runs from the reference position, or from the previous position when fromPrevious is
// set.
float CVeskModuleActionAAD::StretchRadius(bool fromPrevious) const {
    const SAttackRecordView* r = GetParam();
    const float s = static_cast<float>(r->size) / 10.0f;
    const float t = AttackStretchFactor();
    const CVeskModulePositionBase* position = GetActivePositionModule();
    const Vector4 from = fromPrevious ? position->GetPreviousPosition() : position->GetReferencePosition();
    // A previous position of exactly (0, 0, 0, 1) is treated as not set yet and gives the minimum
    // radius; measuring from it would stretch the shape to the world origin.
    if (fromPrevious && from.x == 0.0f && from.y == 0.0f && from.z == 0.0f && from.w == 1.0f) return t * s + 1.0f;
    const float dist = AttackDistance(position->GetPosition(), from);
    const float height = GetShapeHeight();
    // The factor t is about 2.269. With size 100, s is 10 and the minimum is about 23.7. At height
    // 10, a distance of 50 gives a ratio of 5 and the radius 50, while a distance of 20 gives 2
    // and keeps the minimum. The height test also prevents a division by zero.
    return height > 0.0f && dist / height > t ? dist : s * t + 1.0f;
}

float CVeskModuleActionAAD::GetShapeRadius() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return 10.0f;
    // Record sizes are stored in tenths, so 250 means 25 units. Growth scales the radius of kind 0
    // directly; kinds 6 and 7 feel it through GetShapeHeight inside StretchRadius.
    const float s = static_cast<float>(r->size) / 10.0f;
    const float h = static_cast<float>(r->height) / 10.0f;
    const float g = GetGrowthScale();
    const float b0 = HasSkillBonus(0) ? GetSkillBonusFactor(0) : 1.0f;
    switch (r->shapeKind) {
    case 0: return s * g * b0;
    case 1:
    case 2: return h * b0;
    case 3: return 10.0f * b0;
    case 4: return h * 0.5f * b0;
    case 5: return h;
    case 6: return StretchRadius(false) * b0;
    case 7: return StretchRadius(true) * b0;
    default: return h;
    }
}

float CVeskModuleActionAAD::GetShapeHeight() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return 10.0f;
    const float s = static_cast<float>(r->size) / 10.0f;
    const float b0 = HasSkillBonus(0) ? GetSkillBonusFactor(0) : 1.0f;
    // Kind 3 has a fixed size of 10. Kind 5 and unknown kinds return the plain size without growth
    // or skill bonus 0.
    if (r->shapeKind == 3) return 10.0f * b0;
    if (r->shapeKind == 5) return s;
    if (r->shapeKind > 7) return s;
    return s * GetGrowthScale() * b0;
}

float CVeskModuleActionAAD::GetShapeDepth() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return 10.0f;
    const float s = static_cast<float>(r->size) / 10.0f;
    // Kind 2 has a depth field of its own; the other growing kinds reuse the size. Skill bonus 0
    // does not enter the depth.
    if (r->shapeKind == 2) return static_cast<float>(r->depth) / 10.0f * GetGrowthScale();
    if (r->shapeKind == 3) return 10.0f;
    if (r->shapeKind >= 5) return r->shapeKind == 5 || r->shapeKind > 7 ? s : s * GetGrowthScale();
    return s * GetGrowthScale();
}

// --- skill bonuses and damage inputs ---

bool CVeskModuleActionAAD::HasSkillBonus(std::int32_t kind) const {
    const SAttackRecordView* r = GetParam();
    const CVeskDataBase* owner = ResolveOwner();
    if (r == nullptr || owner == nullptr) return false;
    // Either of the record's two bonus slots is enough, but the owner must have that skill active
    // for the asked kind. SkillBonusHasKind looks at the bonus table alone and does not ask
    // whether the skill is active.
    for (const std::int8_t id : {r->skillBonusA, r->skillBonusB}) {
        if (static_cast<std::uint8_t>(id) < 64 && IsActionSkillActive(owner, id, static_cast<std::uint32_t>(kind))) {
            return true;
        }
    }
    return false;
}

bool CVeskModuleActionAAD::SkillBonusHasKind(std::int32_t kind) const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || ResolveOwner() == nullptr) return false;
    for (const std::int8_t id : {r->skillBonusA, r->skillBonusB}) {
        const CActionSkillBonusFixData* bonus = AttackSkillBonus(id);
        if (bonus != nullptr && (bonus->keys[0] == kind || bonus->keys[1] == kind)) return true;
    }
    return false;
}

float CVeskModuleActionAAD::GetSkillBonusFactor(std::int32_t kind) const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return 1.0f;
    // Slot A is searched before slot B and the first usable entry wins; factors are not multiplied
    // together. An entry of -100 is passed over and 150 gives 1.5. Activity is not tested here, so
    // callers ask HasSkillBonus first.
    for (const std::int8_t id : {r->skillBonusA, r->skillBonusB}) {
        const CActionSkillBonusFixData* bonus = AttackSkillBonus(id);
        if (bonus == nullptr) continue;
        for (std::uint32_t e = 0; e < 2; ++e) {
            if (bonus->keys[e] == kind && bonus->values[e] != -100) return static_cast<float>(bonus->values[e]) / 100.0f;
        }
    }
    return 1.0f;
}

std::int32_t CVeskModuleActionAAD::GetSkillBonusValue(std::int32_t kind) const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return 0;
    for (const std::int8_t id : {r->skillBonusA, r->skillBonusB}) {
        const CActionSkillBonusFixData* bonus = AttackSkillBonus(id);
        if (bonus == nullptr) continue;
        for (std::uint32_t e = 0; e < 2; ++e) {
            // Here the value is returned as stored, not as a percentage, and the entry to pass
            // over is -1 instead of -100.
            if (bonus->keys[e] == kind && bonus->values[e] != -1) return bonus->values[e];
        }
    }
    return 0;
}

float CVeskModuleActionAAD::GetSkillBonusFactor2() const { return HasSkillBonus(2) ? GetSkillBonusFactor(2) : 1.0f; }

float CVeskModuleActionAAD::GetDistanceFalloff() const {
    const CVeskModulePositionBase* position = GetActivePositionModule();
    const float dist = AttackDistance(position->GetPosition(), position->GetReferencePosition());
    // The far limit is tested first, because a distance beyond it would normally pass the near
    // test too. With limits 1000 and 2000 and rates 80 and 50, a distance of 1500 gives 0.8 and
    // 2500 gives 0.5.
    if (dist > static_cast<float>(AttackCommonWord(63))) return static_cast<float>(AttackCommonWord(65)) / 100.0f;
    if (dist > static_cast<float>(AttackCommonWord(62))) return static_cast<float>(AttackCommonWord(64)) / 100.0f;
    return 1.0f;
}

std::int32_t CVeskModuleActionAAD::AdjustDamage(std::int32_t value, bool withCounter) const {
    std::int32_t v = value;
    // Falloff is applied before the counter is added, so distance does not weaken the counter. The
    // fraction is cut off: 55 at 0.5 becomes 27, and a counter of 10 makes it 37.
    if (FlagA(55)) v = static_cast<std::int32_t>(GetDistanceFalloff() * static_cast<float>(v));
    const CVeskDataBase* owner = ResolveOwner();
    const std::int32_t kind = owner != nullptr ? owner->GetStatusModule()->GetKind() : -1;
    // A counter of 0 counts as not set.
    if (withCounter && kind >= 0 && kind <= 23) {
        const auto* unit = static_cast<const CVeskModuleStatusUnitCommon*>(owner->GetStatusModule());
        if (unit->IsCounterASet()) v += unit->GetCounterA();
    }
    // Owners of kind 29 or 30 have their damage scaled by a common percentage. Their kinds lie
    // outside the counter's range, so the two changes never meet.
    if (kind == 29 || kind == 30) v = static_cast<std::int32_t>(static_cast<float>(AttackCommonWord(272)) / 100.0f * v);
    return v;
}

std::int32_t CVeskModuleActionAAD::GetDamageValueA() const {
    return GetParam() != nullptr ? AdjustDamage(GetParam()->damageValueA, true) : 0;
}
std::int32_t CVeskModuleActionAAD::GetDamageValueB() const {
    return GetParam() != nullptr ? AdjustDamage(GetParam()->damageValueB, false) : 0;
}
std::int32_t CVeskModuleActionAAD::GetDamageValueC() const {
    return GetParam() != nullptr ? AdjustDamage(GetParam()->damageValueC, false) : 0;
}

std::int32_t CVeskModuleActionAAD::GetReactionValue() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return 0;
    std::int32_t v = r->reactionValue;
    if (HasSkillBonus(3)) {
        // The bonus lowers the value but not below 1: 3 with a bonus of 5 gives 1, not -2.
        v -= GetSkillBonusValue(3);
        if (v < 1) v = 1;
    }
    // These tests come after the lower limit of 1, so they can still bring the result to 0: any
    // distance falloff below 1, or an initialised owner of kind 25 to 33, removes the reaction
    // value altogether.
    if (FlagA(55) && GetDistanceFalloff() < 1.0f) return 0;
    const CVeskDataBase* owner = ResolveOwner();
    if (owner != nullptr && owner->IsInitialized()) {
        const std::int32_t kind = owner->GetStatusModule()->GetKind();
        if (kind >= 25 && kind <= 33) return 0;
    }
    return v;
}
