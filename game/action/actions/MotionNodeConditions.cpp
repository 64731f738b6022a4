// The motion-node condition table: the predicates a node's links and branches name by
// number. They run inside the actor jobs, so they only read (other actors through
// their atomic state words and the pair manager's published counts); condition 68 is
// the one write, and it touches the actor's own unit.
#include "game/action/actions/MotionNodeHooks.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>

namespace {

// One set bit of this mask is enough to block. NoBlockingBattleFlag and row 61 both test against
// it but answer differently without a battle environment: the former passes, row 61 fails.
constexpr std::uint64_t kActionBlockingBattleFlags = 0x18017800d80000ull;
// Serves both as the "no unit" value and as the exclusive upper bound of army slots: 535 is a
// usable slot, and anything from 536 up counts as no unit.
constexpr std::uint32_t kNoArmy = 536;

// What one evaluation reads, gathered once: the module, its actor's unit and the
// position source.
struct SConditionContext {
    const CVeskModuleActionMotNode& ctl;
    IActionWorld& world;
    std::int32_t actorId = -1;
    // Keeps the "no unit" value unless the actor id lies in 0 to 315, so the rows of other actors
    // take their no-unit answers instead of indexing an army slot.
    std::uint32_t army = kNoArmy;
    // May be null; the accessors below then answer the origin, zero speed and zero height, so a
    // row needs no check of its own.
    const CVeskModulePositionBase* position = nullptr;

    bool HasUnit() const { return army < kNoArmy; }
    // FlagA reads the controller's request word and FlagB its state word, so the same bit number
    // means something different in each. The shift is unchecked: n must stay below the width of
    // the word.
    bool FlagA(std::uint32_t n) const { return ((ctl.m_requestFlags >> n) & 1u) != 0; }
    bool FlagB(std::uint32_t n) const { return ((ctl.m_stateFlags >> n) & 1u) != 0; }
    std::uint64_t StatusFlags() const { return ctl.m_status != nullptr ? ctl.m_status->GetState() : 0; }
    // False means either that the bit is clear or that the flags could not be read. A row that
    // negates this therefore passes without a unit unless it also asks HasUnit.
    bool UnitFlag(std::uint32_t n) const {
        std::uint64_t flags = 0;
        return HasUnit() && world.GetArmyFlags(army, &flags) && ((flags >> n) & 1u) != 0;
    }
    bool BattleFlags(std::uint64_t* flags) const { return world.HasBattleEnv() && world.GetBattleEnvFlags(flags); }
    bool BattleFlag(std::uint32_t n) const {
        std::uint64_t flags = 0;
        return BattleFlags(&flags) && ((flags >> n) & 1u) != 0;
    }
    // Also clear when there is no battle environment.
    bool NoBlockingBattleFlag() const {
        std::uint64_t flags = 0;
        return !BattleFlags(&flags) || (flags & kActionBlockingBattleFlags) == 0;
    }
    Vector4 Position() const { return position != nullptr ? position->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f}; }
    float VerticalSpeed() const { return position != nullptr ? position->m_verticalSpeed : 0.0f; }
    float HorizontalSpeed() const { return position != nullptr ? position->m_horizontalSpeed : 0.0f; }
    // Without a position source the height is 0 rather than an error, so row 6 (at most 50 above
    // the ground) passes for such an actor.
    float HeightAboveGround() const { return position != nullptr ? Position().y - position->GetGroundHeight() : 0.0f; }
    // The id range stands in for a type check: the status module is cast down to the unit class
    // for ids 0 to 315 alone. Widening the range would read unit fields out of a module of another
    // class.
    const CVeskModuleStatusUnitCommon* Unit() const {
        return actorId >= 0 && actorId < 316 ? static_cast<const CVeskModuleStatusUnitCommon*>(ctl.m_status) : nullptr;
    }
    // Without a unit every counter reads 0, so the "at most p" rows (60, 65, 97, 98, 129) pass and
    // row 58, which wants a nonzero counter, fails.
    std::uint8_t HitCounter(std::uint32_t which) const {
        const CVeskModuleStatusUnitCommon* unit = Unit();
        if (unit == nullptr) return 0;
        switch (which) {
        case 0: return unit->GetByteCounter0();
        case 1: return unit->GetByteCounter1();
        case 2: return unit->GetByteCounter2();
        case 3: return unit->GetByteCounter3();
        case 4: return unit->GetByteCounter4();
        case 5: return unit->GetByteCounter5();
        case 6: return unit->m_byteCounters[6]; // the counter has no read slot: the stored byte
        case 7: return unit->GetByteCounter7();
        case 8: return unit->GetByteCounter8();
        case 9: return unit->GetByteCounter9();
        default: return 0;
        }
    }
    CUnitKey Key() const {
        const CVeskModuleStatusUnitCommon* unit = Unit();
        return unit != nullptr ? unit->m_unitKey : CUnitKey{};
    }
    // The condition's type value of the unit (0 without a unit: no such condition).
    std::int32_t ConditionValue(std::int32_t type) const {
        return HasUnit() ? world.GetMaxArmyConditionValue(army, type) : 0;
    }
    bool HasCondition(std::int32_t type) const { return HasUnit() && world.HasArmyCondition(army, type); }
};

// Reads one tuning word of parameter block 2. A word outside the block, or no parameter blocks at
// all, gives 0, which turns a threshold such as that of row 73 into "any height above the ground".
std::int32_t ConditionCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr && word < GameParameterBlocks::GetBlockSize(2) ? blocks->Get(2, word) : 0;
}

// A ratio of a figure to its maximum; a maximum of 0 gives 0 instead of a division by it.
float FigureRatio(std::int32_t value, std::int32_t maximum) {
    return maximum != 0 ? static_cast<float>(value) / static_cast<float>(maximum) : 0.0f;
}

// Bit 2 of the state word marks an actor that no longer counts. Null answers false, so callers may
// pass a lookup result straight in and use the actor once this returns true.
bool IsActorLive(const CVeskDataBase* actor) {
    return actor != nullptr && !actor->GetStatusModule()->TestState(std::uint64_t{1} << 2);
}

// The three hit-side tests share the absolute angle; no reaction (angle none) falls
// into "from behind".
bool ReactionSide(float angle, std::uint32_t which) {
    // The limits are 45 and 135 degrees in radians, and each angle falls to one of the four rows.
    // An angle of 0.3 passes row 16, 3.0 row 17, 1.0 row 18 and -1.0 the remaining row, 19. A
    // limit itself belongs to the range above it.
    const float a = std::fabs(angle);
    switch (which) {
    case 16: return a < 0.7853982f;
    case 17: return a >= 2.3561945f;
    case 18: return a >= 0.7853982f && a < 2.3561945f && angle >= 0.7853982f;
    default: return a >= 0.7853982f && a < 2.3561945f && angle < 0.7853982f;
    }
}

// A hit is high from two thirds of the way between the actor's position and the model's reference
// point. With the actor at 100 and the reference at 400 the limit is about 300, so a reaction
// height of 310 is high and 250 is not.
bool IsHighHit(const SConditionContext& c, float reactionHeight) {
    const float y = c.Position().y;
    const CVeskModuleModelBase* model = c.ctl.m_model;
    const float top = model != nullptr && c.ctl.m_status != nullptr && c.ctl.m_status->GetActor() != nullptr
                          ? model->GetReferencePositionA().y
                          : 0.0f;
    return reactionHeight >= y + (top - y) * 0.666666f;
}

// The reaction kinds that a row tests alone, by condition id (-1: not such a row).
std::int32_t ReactionKindOfRow(std::uint32_t id) {
    // EvaluateRow asks this table before its switch, so an id listed here never reaches a case
    // there. Ids 39, 47 and 48 are left out of the run because they have cases of their own.
    switch (id) {
    case 28: return 32;
    case 29: return 31;
    case 30: return 14;
    case 31: return 12;
    case 32: return 13;
    case 33: return 5;
    case 34: return 4;
    case 35: return 1;
    case 36: return 9;
    case 37: return 8;
    case 38: return 7;
    case 40: return 10;
    case 41: return 34;
    case 42: return 2;
    case 43: return 25;
    case 44: return 6;
    case 45: return 11;
    case 46: return 15;
    case 49: return 16;
    case 50: return 17;
    case 51: return 18;
    case 52: return 19;
    case 53: return 27;
    case 54: return 28;
    case 55: return 29;
    case 56: return 33;
    case 80: return 24;
    case 123: return 30;
    default: return -1;
    }
}

// The rows that test one bit of flag word B alone (-1: not such a row).
std::int32_t FlagBBitOfRow(std::uint32_t id) {
    switch (id) {
    case 8: return 12;
    case 9: return 11;
    case 84: return 28;
    case 91: return 9;
    case 92: return 7;
    case 104: return 0;
    case 105: return 1;
    case 106: return 2;
    case 107: return 3;
    case 109: return 19;
    case 110: return 23;
    case 115: return 15;
    case 116: return 16;
    case 119: return 21;
    case 125: return 22;
    case 130: return 17;
    default: return -1;
    }
}

// Null while there is no action system; the callers test for that and answer false.
CVeskPairManager* ConditionPairs() {
    CVeskActionSystem* system = GetActionSystem();
    return system != nullptr ? &system->m_pairs : nullptr;
}

// False also when there is no pair manager. Row 132 then fails, while row 112, which negates the
// answer, passes.
bool IsOwnActorPaired(const SConditionContext& c, std::int32_t kind) {
    const CVeskPairManager* pairs = ConditionPairs();
    const CVeskDataBase* actor = c.ctl.m_status != nullptr ? c.ctl.m_status->GetActor() : nullptr;
    return pairs != nullptr && pairs->IsActorPaired(actor, kind);
}

bool RidesUnmannedMount(const SConditionContext& c) {
    const CVeskPairManager* pairs = ConditionPairs();
    const CVeskDataBase* actor = c.ctl.m_status != nullptr ? c.ctl.m_status->GetActor() : nullptr;
    if (pairs == nullptr || actor == nullptr) return false;
    const std::int32_t mountId = pairs->FindRideSecondActor(actor);
    const CVeskDataBase* mount = mountId >= 0 ? GetActorById(mountId) : nullptr;
    // The pair manager yields an id alone, so the mount is looked up and tested first. IsActorLive
    // also rejects null, which is what allows the kind to be read right after it.
    if (!IsActorLive(mount) || mount->GetStatusModule()->GetKind() != 10) return false;
    return c.world.GetArmyRecordValue(static_cast<std::uint32_t>(mountId)) == 0;
}

// The distance is three-dimensional and the range inclusive: offsets of 30, 0 and 40 give 50,
// which passes a range of 50 and fails 49. A tracked actor that is gone or has no position module
// is never within range.
bool IsTrackedActorWithin(const SConditionContext& c, std::uint32_t range) {
    const CVeskDataBase* tracked = ResolveActorHandle(c.ctl.GetTrackedActor());
    if (!IsActorLive(tracked)) return false;
    const CVeskModulePositionBase* other = const_cast<CVeskDataBase*>(tracked)->GetPositionModule();
    if (other == nullptr) return false;
    const Vector4 a = c.Position();
    const Vector4& b = other->GetPosition();
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= static_cast<float>(range);
}

bool HasStagePhysics(const SConditionContext& c) {
    CVeskDataBase* actor = c.ctl.m_status != nullptr ? c.ctl.m_status->GetActor() : nullptr;
    const CVeskModuleCollisionBase* collision = actor != nullptr ? actor->GetCollisionModule() : nullptr;
    return collision != nullptr && (collision->HasStagePush() || collision->WasLiftedThisFrame());
}

bool IsInputRestricted(const SConditionContext& c) {
    return c.UnitFlag(48) && !c.UnitFlag(47) && c.NoBlockingBattleFlag();
}

// Goes from the record id to the record's condition type and asks for the unit's value of that
// type. Each lookup that fails on the way answers true, because the row asks for the absence of a
// condition.
bool HasNoConditionOfRecord(const SConditionContext& c, std::uint32_t recordId) {
    if (!c.HasUnit()) return true;
    const CAllConditionData* table = CAllConditionData::GetInstance();
    const CConditionData* record = table != nullptr ? table->GetById(static_cast<std::int32_t>(recordId)) : nullptr;
    // No record names no condition, and the unit has none of it.
    if (record == nullptr) return true;
    return c.ConditionValue(record->typeId) == 0;
}

bool IsAboveUnitTypeLimit(const SConditionContext& c) {
    const CUnitKey key = c.Key();
    float limit = 0.0f;
    // The id is judged as a signed 16-bit number, so 0xFFFF reads as -1 and is rejected before the
    // type tables are asked.
    if (key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0) return false;
    // The limit counts only when the lookup succeeds; the short circuit keeps the initial 0 from
    // being compared with the height.
    return c.world.GetUnitTypeValue30(key, &limit) && c.HeightAboveGround() > limit;
}

bool MatchesPersonalId(const SConditionContext& c, std::uint32_t p) {
    const CUnitKey key = c.Key();
    const std::int32_t personal = key.kind != CUnitKey::kNone && static_cast<std::int16_t>(key.id) >= 0
                                      ? c.world.GetUnitTypePersonalId(key)
                                      : -1;
    // A valid key whose type is missing answers -1 like an invalid one.
    return personal == static_cast<std::int32_t>(p);
}

bool MatchesPanelStage(const SConditionContext& c, std::uint32_t p) {
    // The selection must name one of panel rows 0 to 3; a negative value fails the row for every
    // parameter. Without a unit the stage counts as 0, so only parameter 0 matches.
    const std::int8_t row = c.ctl.GetConditionSelection().panelRow;
    if (row < 0 || row > 3) return false;
    if (!c.HasUnit()) return p == 0;
    return c.world.GetSkillPanelStage(c.army, static_cast<std::uint32_t>(row)) == static_cast<std::int32_t>(p);
}

bool TakesZeroUiRequest(const SConditionContext& c) {
    // These tests stand before the take on purpose: while state flag 1 is clear, the request stays
    // where it is for a later evaluation instead of being used up by a row that fails anyway.
    if (!c.HasUnit() || !TestStateFlags(1u << 1)) return false;
    return c.world.TakeUnitUiRequest(c.army) == 0;
}

bool IsFacingIdleGimmick(const SConditionContext& c) {
    if (!c.world.HasHudTargetGimmick()) return false;
    CVeskDataBase* actor = c.ctl.m_status != nullptr ? c.ctl.m_status->GetActor() : nullptr;
    const CVeskModuleCollisionBase* collision = actor != nullptr ? actor->GetCollisionModule() : nullptr;
    const std::int32_t gimmick = c.world.GetHudTargetGimmick();
    return collision != nullptr && static_cast<std::int32_t>(collision->GetFacingPart()) == gimmick &&
           GetActionStage().IsGimmickIdle(gimmick);
}

std::int32_t GaugeLevel(const SConditionContext& c) {
    if (!c.HasUnit()) return 0;
    // Unit flag 37 overrides the stored level with 4. Row 94 compares for equality, so a unit with
    // the flag passes parameter 4 and fails 3, whatever its gauge holds.
    return c.UnitFlag(37) ? 4 : c.world.GetArmyFullGaugeLevel(c.army);
}

// Takes two kinds so that one row can accept either, as row 95 does with 1 and 2. Rows that want a
// single kind pass it twice.
bool KeyMatches(const SConditionContext& c, std::uint32_t p, std::uint8_t kindA, std::uint8_t kindB) {
    const CUnitKey key = c.Key();
    return (key.kind == kindA || key.kind == kindB) && std::uint32_t{key.id} == p;
}

bool EvaluateRow(const SConditionContext& c, std::uint32_t id, std::uint32_t p) {
    // Percent parameters become fractions here, so 35 is compared as 0.35 by the ratio rows. Other
    // rows use p as it stands.
    const float pct = static_cast<float>(p) / 100.0f;
    SVeskReactionRecord reaction;
    c.ctl.GetReactionRecord(&reaction);
    // The two one-value tables are asked first and end the evaluation when they know the id. The
    // unit's figures are read after them, so those rows never pay for it.
    const std::int32_t kind = ReactionKindOfRow(id);
    if (kind >= 0) return reaction.kind == kind;
    const std::int32_t bit = FlagBBitOfRow(id);
    if (bit >= 0) return c.FlagB(static_cast<std::uint32_t>(bit));
    const CVeskModuleStatusUnitCommon* unit = c.Unit();
    const std::int32_t hp = unit != nullptr ? unit->GetHp() : 0;
    const std::int32_t maxHp = unit != nullptr ? unit->GetMaxHp() : 0;
    const std::int32_t oldHp = unit != nullptr ? unit->GetSecondHp() : 0;
    const std::int32_t mp = unit != nullptr ? unit->GetMp() : 0;
    const std::int32_t maxMp = unit != nullptr ? unit->GetMaxMp() : 0;
    const CVeskModuleBehaviorBase* behavior = c.ctl.m_behavior;
    const CVeskModuleActionMotNode::SConditionSelection& selection = c.ctl.GetConditionSelection();
    switch (id) {
    // Rows 0 and 1 are exact opposites on the two low status bits. Without a status module the
    // flags read 0 and row 0 passes.
    case 0: return (c.StatusFlags() & 3u) == 0;
    case 1: return (c.StatusFlags() & 3u) != 0;
    case 2: return c.ctl.IsTouchingGround();
    case 3: return !c.ctl.IsTouchingGround();
    case 4:
        return c.HasUnit() && c.world.IsArmyGaugeFull(c.army) &&
               !c.world.IsUnitGaugeFullAndFlag30(static_cast<std::uint32_t>(c.actorId)) && c.UnitFlag(46) &&
               c.NoBlockingBattleFlag();
    case 5: return c.VerticalSpeed() < 0.0f;
    case 6: return c.HeightAboveGround() <= 50.0f;
    case 7:
        // Common word 72 holds the speed limit in tenths: a stored 150 demands a horizontal speed
        // above 15.0.
        return c.VerticalSpeed() < 0.0f &&
               c.HorizontalSpeed() > static_cast<float>(ConditionCommonWord(72)) / 10.0f;
    case 10: return c.FlagA(49);
    case 11: return !c.FlagA(49) && !c.FlagA(50);
    case 12: return c.HasUnit() && c.world.HasArmyUsableCharge(c.army);
    case 13: return c.FlagA(34);
    case 14: return IsHighHit(c, reaction.value);
    case 15: return !IsHighHit(c, reaction.value);
    case 16: case 17: case 18: case 19: return ReactionSide(reaction.angle, id);
    // The cast folds both bounds into one comparison: a negative kind becomes a huge number and
    // fails, so kinds 0 to 34 pass.
    case 20: return static_cast<std::uint32_t>(reaction.kind) < 35u;
    case 21: return c.world.IsUnitAttrBit3(static_cast<std::uint32_t>(c.actorId));
    case 22: return c.ctl.QueryNodeAttribute(21);
    case 23: return c.ctl.QueryNodeAttribute(26);
    case 24: return !c.ctl.QueryNodeAttribute(26);
    case 25: return IsTrackedActorWithin(c, p);
    case 26: case 27: {
        const CVeskMotionEntry* node = c.ctl.GetCurrentNode();
        const std::uint8_t* record = node != nullptr ? node->nodeRecord : nullptr;
        return record != nullptr && record[52] == (id == 26 ? 24 : 25);
    }
    case 39: return c.FlagA(53);
    case 47: return !c.world.IsUnitAttrBit3(static_cast<std::uint32_t>(c.actorId));
    case 48: return behavior != nullptr && behavior->IsRideAllowed();
    case 57: return HasStagePhysics(c);
    case 58: return c.HitCounter(7) != 0;
    case 59: return c.ctl.m_input != nullptr && c.ctl.m_input->GetActivityCount() >= p;
    case 60: return std::uint32_t{c.HitCounter(6)} <= p;
    case 61: {
        std::uint64_t flags = 0;
        // Unlike NoBlockingBattleFlag, this row needs a readable battle environment and fails
        // without one.
        if (!c.BattleFlags(&flags)) return false;
        return (flags & kActionBlockingBattleFlags) == 0 && (c.world.IsStoryModeB() || c.world.IsDungeonRecordMarked());
    }
    case 62: return std::uint32_t{c.HitCounter(4)} >= p;
    case 63: return c.HasUnit() && c.world.IsUnitGaugeFullAndFlag30(static_cast<std::uint32_t>(c.actorId));
    case 64: return !c.HasUnit() || !c.world.IsUnitGaugeFullAndFlag30(static_cast<std::uint32_t>(c.actorId));
    case 65: return std::uint32_t{c.HitCounter(5)} <= p;
    // A positive value of condition 5 switches this row and row 69 off. Selector values from 250
    // up never match, even when p equals them; for selector B, row 120 tests that range.
    case 66: return !(c.ConditionValue(5) > 0) && selection.selectorB < 250 && std::uint32_t{selection.selectorB} == p;
    case 67: return RidesUnmannedMount(c);
    case 68: return TakesZeroUiRequest(c);
    case 69: return !(c.ConditionValue(5) > 0) && selection.selectorA < 250 && std::uint32_t{selection.selectorA} == p;
    case 70: return HasNoConditionOfRecord(c, p);
    case 71: return !c.HasUnit() || !c.UnitFlag(21);
    case 72: return c.UnitFlag(21);
    case 73: return c.HeightAboveGround() > static_cast<float>(ConditionCommonWord(69));
    case 74: {
        // The drop is measured down from the stored start of the fall: a start of 500 and a
        // present height of 180 give 320, compared with common word 70.
        const float fall = c.position != nullptr ? c.position->m_fallStartHeight - c.Position().y : 0.0f;
        return fall >= static_cast<float>(ConditionCommonWord(70));
    }
    // In floating point: the truncated value is never converted to an integer, so no
    // stored value can overflow the comparison.
    case 75: {
        const float value = unit != nullptr ? unit->GetFloatTimer() : 0.0f;
        // A timer of 2.9 counts as 2, so it passes parameter 2 and not yet 3.
        return std::trunc(value) >= static_cast<float>(p);
    }
    case 76: return c.HasUnit() && c.world.IsArmyBroken(c.army);
    case 77: return FigureRatio(hp, maxHp) >= pct;
    // Rows 77 and 78 both include equality, so 50 of 100 HP passes both at p = 50. Without a unit
    // the ratio is 0 and row 78 passes for any p.
    case 78: return pct >= FigureRatio(hp, maxHp);
    case 79: return IsFacingIdleGimmick(c);
    case 81: return c.ctl.m_counter >= p;
    case 82: return FigureRatio(mp, maxMp) >= pct;
    case 83: return pct >= FigureRatio(mp, maxMp);
    // Rows 85 and 86 detect a crossing, not a level. With a maximum of 100 and p = 50, row 85
    // passes for 60 now against 40 in the second figure, and fails again once both read 60. Row 86
    // is the same downwards.
    case 85: return FigureRatio(hp, maxHp) >= pct && FigureRatio(oldHp, maxHp) < pct;
    case 86: return pct >= FigureRatio(hp, maxHp) && FigureRatio(oldHp, maxHp) > pct;
    case 87: return c.HeightAboveGround() > static_cast<float>(ConditionCommonWord(71));
    // A crossing in points rather than percent. The 64-bit cast keeps a negative HP negative;
    // compared directly with the unsigned parameter it would turn into a huge number.
    case 88: return static_cast<std::int64_t>(p) >= hp && oldHp > static_cast<std::int64_t>(p);
    case 89: {
        const float now = c.HasUnit() ? c.world.GetArmyBreakRatio(c.army) : 0.0f;
        const float before = c.HasUnit() ? c.world.GetArmyPreviousBreakRatio(c.army) : 0.0f;
        return now >= pct && before < pct;
    }
    case 90: return KeyMatches(c, p, 0, 0);
    // Without a unit both figures are 0, so this row passes.
    case 93: return mp == maxMp;
    case 94: return GaugeLevel(c) == static_cast<std::int32_t>(p);
    case 95: return KeyMatches(c, p, 1, 2);
    case 96: return c.ConditionValue(6) > 0;
    case 97: return std::uint32_t{c.HitCounter(0)} <= p;
    case 98: return std::uint32_t{c.HitCounter(1)} <= p;
    case 99: return behavior != nullptr && behavior->IsMarkerAvailable();
    case 100: return !(behavior != nullptr && behavior->IsMarkerAvailable());
    case 101: return c.HasUnit() && c.world.FindArmyRevivablePartyMember(c.army) < kNoArmy;
    case 102:
        return c.world.IsSkillLearnedByActor(static_cast<std::int32_t>(p),
                                             c.actorId >= 0 ? static_cast<std::uint32_t>(c.actorId) : 316u);
    // Seven bits: a parameter past them is false rather than a shift out of the word.
    case 103: return p <= 6 && ((selection.modeSet >> p) & 1u) != 0;
    // The controller stores one draw and reads it here, so rows evaluated between two draws are
    // not independent: a stored 37 fails p = 30 and passes p = 60 on every link alike.
    case 108: return static_cast<std::int32_t>(c.ctl.GetRandomPercent()) <= static_cast<std::int32_t>(p);
    case 111: return c.BattleFlag(12);
    case 112: return !IsOwnActorPaired(c, 16);
    case 113: return c.FlagB(20) && !c.ctl.QueryNodeAttribute(52);
    case 114:
        return c.HasUnit() ? c.world.GetArmyComboCount(c.army) >= static_cast<std::int32_t>(p)
                           : static_cast<std::int32_t>(p) <= 0;
    case 117: return c.FlagA(50);
    case 118: return c.BattleFlag(11);
    case 120: return selection.selectorB >= 250;
    case 121: {
        const CVeskPairManager* pairs = ConditionPairs();
        const CVeskDataBase* actor = c.ctl.m_status != nullptr ? c.ctl.m_status->GetActor() : nullptr;
        return pairs != nullptr && pairs->HasTrapOfCategory(actor, p);
    }
    case 122: return !c.ctl.QueryNodeAttribute(14);
    case 124: return IsInputRestricted(c);
    case 126: return c.HitCounter(2) == 0;
    case 127: return IsAboveUnitTypeLimit(c);
    case 128: return c.world.GetMaxGaugeLevel() >= 1;
    case 129: return static_cast<std::int32_t>(c.HitCounter(3)) <= static_cast<std::int32_t>(p);
    case 131: return MatchesPersonalId(c, p);
    case 132: return IsOwnActorPaired(c, 17);
    case 133: return MatchesPanelStage(c, p);
    case 134: return c.ConditionValue(5) > 0 || c.FlagB(34);
    // Rows 135 to 138 split condition 44 and unit flag 57 into their four combinations. A unit
    // passes exactly one of them, and an actor without a unit passes row 138.
    case 135: return c.HasCondition(44) && !c.UnitFlag(57);
    case 136: return c.HasCondition(44) && c.UnitFlag(57);
    case 137: return c.HasUnit() && !c.HasCondition(44) && c.UnitFlag(57);
    case 138: return !c.HasUnit() || (!c.HasCondition(44) && !c.UnitFlag(57));
    case 139: return KeyMatches(c, p, 4, 4);
    case 140: return static_cast<std::int32_t>(c.HitCounter(3)) >= static_cast<std::int32_t>(p);
    case 141: return c.HasCondition(48);
    default: return false;
    }
}

} // namespace

bool EvaluateMotionNodeCondition(const CVeskModuleActionMotNode& controller, std::uint32_t id,
                                 std::uint32_t parameter, bool strict) {
    // Without strict these four rows, two on the selectors and two on state bits 15 and 16, count
    // as met, so a caller can ask about a link apart from them. This comes before the hook, which
    // is not asked about them then.
    if (!strict && (id == 66 || id == 69 || id == 115 || id == 116)) return true;
    if (id >= 142) return false;
    const MotionNodeConditionHook hook = GetMotionNodeConditionHook();
    // An installed hook replaces the whole table, not single rows. It sees ids below 142, and its
    // answer is final.
    if (hook != nullptr) return hook(controller, id, parameter, strict);
    SConditionContext context{controller, GetActionWorld()};
    context.actorId = controller.m_status != nullptr ? controller.m_status->GetId() : -1;
    // The army slot is looked up for unit ids alone; other actors keep kNoArmy, which HasUnit
    // reads as "no unit".
    if (context.actorId >= 0 && context.actorId < 316) {
        context.army = context.world.GetArmySlotOfUnit(static_cast<std::uint32_t>(context.actorId));
    }
    context.position = controller.GetActivePositionModule();
    return EvaluateRow(context, id, parameter);
}
