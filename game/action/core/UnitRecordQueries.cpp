// What the unit behind an actor id is doing: its army record's flags, figures and
// conditions, its areas and its AI record; the request bits and pending conditions.
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/ConditionFixData.h"
#include "game/data/UnitType.h"
#include "source/system/Random.h"

namespace {

// The one is widened to 64 bits before the shift, so bits above 31 such as 37, 54 or 58 work. n
// must stay below 64, because a larger shift is undefined.
constexpr std::uint64_t ArmyBit(unsigned n) { return std::uint64_t{1} << n; }

// The army slot behind an actor id; 536 when any link is missing.
std::uint32_t ArmySlotOfId(std::int32_t id) {
    // The range test comes before the cast to unsigned, which would turn a negative id into a huge
    // index. Slots at or above the limit are folded into kNoArmySlot, so callers need just one
    // comparison to detect a missing army.
    if (id < 0 || id >= 316) return kNoArmySlot;
    const std::uint32_t slot = GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(id));
    return slot < kNoArmySlot ? slot : kNoArmySlot;
}

bool ArmyFlagsOfId(std::int32_t id, std::uint64_t* flags) {
    const std::uint32_t slot = ArmySlotOfId(id);
    return slot < kNoArmySlot && GetActionWorld().GetArmyFlags(slot, flags);
}

bool SecondFlagsOfId(std::int32_t id, std::uint32_t* flags) {
    const std::uint32_t slot = ArmySlotOfId(id);
    return slot < kNoArmySlot && GetActionWorld().GetArmySecondFlags(slot, flags);
}

bool ArmyKeyOfId(std::int32_t id, CUnitKey* key) {
    const std::uint32_t slot = ArmySlotOfId(id);
    return slot < kNoArmySlot && GetActionWorld().GetArmyUnitKey(slot, key);
}

bool IsMonsterClass(std::int32_t typeClass) { return typeClass == 1 || typeClass == 2; }

CVeskModuleActionBase* ActionOfId(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetActionModule() : nullptr;
}

// The downcast is unchecked, so the kind test is what makes it valid: kinds 0 to 23 carry the unit
// status type. Any other kind, or an id without an actor, gives null, and callers must test for
// that.
CVeskModuleStatusUnitCommon* UnitStatusOfId(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return nullptr;
    CVeskModuleStatusBase* status = actor->GetStatusModule();
    const std::int32_t kind = status->GetKind();
    return kind >= 0 && kind <= 23 ? static_cast<CVeskModuleStatusUnitCommon*>(status) : nullptr;
}

// One shared bit is enough; the mask need not match in full. With mask bits 14 and 15, a unit that
// has just bit 15 passes. A missing army or a zero mask gives false.
bool AnyArmyFlag(std::int32_t id, std::uint64_t mask) {
    std::uint64_t flags = 0;
    return ArmyFlagsOfId(id, &flags) && (flags & mask) != 0;
}

} // namespace

// --- action-module queries ---

bool TestActorActionAttr(std::int32_t actorId, std::int32_t code) {
    const CVeskModuleActionBase* action = ActionOfId(actorId);
    return action != nullptr && action->QueryNodeAttribute(code);
}
bool TestActorModuleFlag(std::int32_t actorId, std::uint32_t bit) {
    const CVeskModuleActionBase* action = ActionOfId(actorId);
    // The bound keeps the shift defined, and it has to stand before the shift in the chain. A bit
    // of 64 or more simply reads as not set.
    return action != nullptr && bit < 64 && (action->m_stateFlags >> bit & 1u) != 0;
}
bool HasActorLinkedActor(std::int32_t actorId) {
    const CVeskModuleStatusUnitCommon* status = UnitStatusOfId(actorId);
    return status != nullptr && status->HasHitTarget();
}
float GetActorMotionValue(std::int32_t actorId) {
    const CVeskModuleActionBase* action = ActionOfId(actorId);
    return action != nullptr ? static_cast<float>(action->GetNodeValue()) : 0.0f;
}
bool TestActorActionAttr18or56(std::int32_t actorId) {
    return TestActorActionAttr(actorId, 18) || TestActorActionAttr(actorId, 56);
}
bool TestActorActionAttr39or7or85(std::int32_t actorId) {
    return TestActorActionAttr(actorId, 39) || TestActorActionAttr(actorId, 7) || TestActorActionAttr(actorId, 85);
}
std::int32_t GetActionParamWord(std::int32_t actorId) {
    const CVeskModuleActionBase* action = ActionOfId(actorId);
    std::int32_t word = -1;
    // The value -1 stands for both a missing action module and a failed read, so a stored word of
    // -1 can't be told apart from no word at all.
    return action != nullptr && action->GetParamWord(&word) ? word : -1;
}

// --- army records ---

std::uint32_t GetArmySlotOfUnit(std::int32_t id) { return ArmySlotOfId(id); }

bool TestUnitArmyFlags(std::int32_t id, std::uint64_t mask) { return AnyArmyFlag(id, mask); }
void SetUnitArmyFlags(std::int32_t id, std::uint64_t mask) {
    const std::uint32_t slot = ArmySlotOfId(id);
    if (slot < kNoArmySlot) GetActionWorld().SetArmyFlags(slot, mask);
}
void ClearUnitArmyFlags(std::int32_t id, std::uint64_t mask) {
    const std::uint32_t slot = ArmySlotOfId(id);
    if (slot < kNoArmySlot) GetActionWorld().ClearArmyFlags(slot, mask);
}
bool IsUnitArmyFlag14or15(std::int32_t id) { return AnyArmyFlag(id, ArmyBit(14) | ArmyBit(15)); }
bool IsUnitArmyFlag21(std::int32_t id) { return AnyArmyFlag(id, ArmyBit(21)); }
bool IsUnitArmyFlag37(std::int32_t id) { return AnyArmyFlag(id, ArmyBit(37)); }
bool IsUnitArmyFlag54(std::int32_t id) { return AnyArmyFlag(id, ArmyBit(54)); }
bool IsUnitArmyFlag58(std::int32_t id) { return AnyArmyFlag(id, ArmyBit(58)); }

// Two vetoes come before the answer. Bit 47 of the unit's own flags blocks it, and so does any
// kBlocking bit in the battle environment word. Bits 47 and 48 belong to the army while kBlocking
// belongs to the environment, so equal bit numbers in the two words are unrelated. For example,
// army bit 48 with environment bit 22 set gives false.
bool IsUnitArmyFlag48Allowed(std::int32_t id) {
    std::uint64_t flags = 0;
    if (!ArmyFlagsOfId(id, &flags) || (flags & ArmyBit(47)) != 0) return false;
    std::uint64_t env = 0;
    constexpr std::uint64_t kBlocking = ArmyBit(19) | ArmyBit(20) | ArmyBit(22) | ArmyBit(23) | ArmyBit(35) |
                                        ArmyBit(36) | ArmyBit(37) | ArmyBit(38) | ArmyBit(40) | ArmyBit(51) |
                                        ArmyBit(52);
    // If the environment flags can't be read, nothing blocks and the army's own bit 48 decides.
    if (GetActionWorld().GetBattleEnvFlags(&env) && (env & kBlocking) != 0) return false;
    return (flags & ArmyBit(48)) != 0;
}

bool IsUnitAttrBit3(std::int32_t id) {
    if (const CVeskDataBase* actor = GetActorById(id)) {
        const std::int32_t kind = actor->GetStatusModule()->GetKind();
        // These kinds answer false whatever their army flag says; kind 24 is not in the list and
        // still goes to the flag. An id without an actor skips this test as well, so an army
        // record alone can give true.
        if (kind == 22 || kind == 23 || (kind >= 25 && kind <= 33)) return false;
    }
    return AnyArmyFlag(id, ArmyBit(3));
}

bool IsUnitMarkedA(const CVeskDataBase* actor) {
    if (actor == nullptr) return false;
    std::uint32_t flags = 0;
    return SecondFlagsOfId(actor->GetStatusModule()->GetId(), &flags) && (flags & 1u) != 0;
}
bool IsUnitMarkedB(std::int32_t id) {
    std::uint32_t flags = 0;
    return SecondFlagsOfId(id, &flags) && (flags & 2u) != 0;
}
bool IsUnitMarkedC(std::int32_t id) {
    CUnitKey key;
    if (!ArmyKeyOfId(id, &key)) return false;
    // Id 140 in class 1 or 2 counts as marked without looking at its flags. The class test is
    // needed because the id alone does not show which class of key it belongs to.
    if (IsMonsterClass(key.kind) && key.id == 140) return true;
    std::uint32_t flags = 0;
    return SecondFlagsOfId(id, &flags) && (flags & 0x40u) != 0;
}

// This query changes state: a successful call uses up bit 28, so a second call returns -1 until
// the bit is set again. Don't call it merely to look. The answer is read only after the bit was
// taken.
std::int32_t TakeUnitFlag28Query(std::int32_t id) {
    const std::uint32_t slot = ArmySlotOfId(id);
    if (slot >= kNoArmySlot) return -1;
    IActionWorld& world = GetActionWorld();
    // Clearing and testing in one step: two jobs never both take the bit.
    if (!world.TakeArmyFlags(slot, ArmyBit(28))) return -1;
    return world.GetArmyFlag28Answer(slot);
}

std::uint16_t GetUnitChargeCounter(std::int32_t id) {
    const std::uint32_t slot = ArmySlotOfId(id);
    return slot < kNoArmySlot ? GetActionWorld().GetArmyChargeCounter(slot) : std::uint16_t{0};
}
void SetUnitArmyValueA(std::int32_t id, std::int32_t value) {
    const std::uint32_t slot = ArmySlotOfId(id);
    if (slot < kNoArmySlot) GetActionWorld().SetArmyValueA(slot, value);
}

float GetHpRatioOfUnit(std::int32_t id) {
    if (id < 0 || id >= 316) return 0.0f;
    const IActionWorld& world = GetActionWorld();
    const std::int32_t max = world.GetMaxHpByActorIndex(static_cast<std::uint32_t>(id));
    // A zero maximum would divide by zero, so it reads as an empty bar. Both figures are cast to
    // float first, since integer division would drop the fraction: 30 of 120 gives 0.25, not 0.
    if (max == 0) return 0.0f;
    return static_cast<float>(world.GetHpByActorIndex(static_cast<std::uint32_t>(id))) / static_cast<float>(max);
}

bool HasUnitCondition(std::int32_t id, std::int32_t conditionId) {
    const std::uint32_t slot = ArmySlotOfId(id);
    return slot < kNoArmySlot && GetActionWorld().HasArmyCondition(slot, conditionId);
}
bool HasUnitConditionMatching(std::int32_t id, std::int32_t conditionId) {
    const std::uint32_t slot = ArmySlotOfId(id);
    return slot < kNoArmySlot && GetActionWorld().HasArmyConditionMatching(slot, conditionId);
}
std::int32_t GetUnitGroundState(std::int32_t id) {
    const std::uint32_t slot = ArmySlotOfId(id);
    return slot < kNoArmySlot ? GetActionWorld().GetArmyGroundStateCode(slot) : 0;
}
// Both outputs are written only when the result is true; on failure the caller's variables keep
// their old contents. That is why the world query fills locals first.
bool GetUnitPlayerPosition(std::int32_t id, Vector4* position, std::int32_t* value) {
    const std::uint32_t slot = ArmySlotOfId(id);
    if (slot >= kNoArmySlot) return false;
    // While the stage world is inactive the unit is reported at the origin with value 0, and the
    // call still succeeds. Callers can't tell this from a real position at the origin. The army
    // check comes first, so a unit without an army fails even then.
    if (TestStateFlags(actionflags::kStageWorldInactive)) {
        *position = {0.0f, 0.0f, 0.0f, 1.0f};
        *value = 0;
        return true;
    }
    Vector4 place;
    std::int32_t kept = 0;
    if (!GetActionWorld().GetPlayerPlaceOfArmy(slot, &place, &kept)) return false;
    *position = {place.x, place.y, place.z, 1.0f};
    *value = kept;
    return true;
}
bool HasUnitCondition16(std::int32_t id) { return HasUnitCondition(id, 16); }
// This is the plain negation of the query above, so an id without an army counts as free of the
// condition.
bool IsUnitFreeOfCondition16(std::int32_t id) { return !HasUnitCondition(id, 16); }

namespace {
const CConditionData* Condition17Data(std::int32_t id) {
    const std::uint32_t slot = ArmySlotOfId(id);
    return slot < kNoArmySlot ? GetActionWorld().FindArmyConditionData(slot, 17) : nullptr;
}
} // namespace

std::int32_t GetUnitCondition17Word(std::int32_t id) {
    const CConditionData* data = Condition17Data(id);
    return data != nullptr ? data->GetParam0() : 0;
}
// Besides the condition being present, the first parameter must be above zero, the second exactly
// zero, and the actor's current action must not have attribute 18. Parameters 3 and 0 pass; 3 and
// 1 do not.
bool IsUnitCondition17Open(std::int32_t id) {
    const CConditionData* data = Condition17Data(id);
    return data != nullptr && !TestActorActionAttr(id, 18) && data->GetParam0() > 0 && data->GetParam1() == 0;
}

bool IsUnitPartyMember(std::int32_t id) {
    return ArmySlotOfId(id) < kNoArmySlot && GetActionWorld().IsUnitPartyMember(static_cast<std::uint32_t>(id));
}

bool IsUnitGaugeFullAndFlag30(std::int32_t id) {
    return ArmySlotOfId(id) < kNoArmySlot && GetActionWorld().IsUnitGaugeFullAndFlag30(static_cast<std::uint32_t>(id));
}

bool IsUnitGaugeFull(std::int32_t id) {
    const std::uint32_t slot = ArmySlotOfId(id);
    return slot < kNoArmySlot && GetActionWorld().IsArmyGaugeFull(slot);
}

// Any of three routes is enough: the full gauge with flag 30, an action with attribute 56 that has
// run for more than 70 time units, or the flag 42 countdown. The last is consulted only when
// checkArmyFlag is set. The time limit is strict, so exactly 70 does not pass.
bool QueryUnitSpecialStatus(std::int32_t id, bool checkArmyFlag) {
    if (IsUnitGaugeFullAndFlag30(id)) return true;
    const CVeskModuleActionBase* action = ActionOfId(id);
    if (action != nullptr && action->QueryNodeAttribute(56) && action->GetActionTime() > 70.0f) return true;
    return checkArmyFlag && ArmySlotOfId(id) < kNoArmySlot &&
           GetActionWorld().IsUnitFlag42Countdown(static_cast<std::uint32_t>(id));
}

// Entry classes 1 and 2 map to 2 and 3. Class 0 gives 1, unless the unit is a party member or
// player controlled, which gives 0. Zero is also the result for a missing army or an unlisted
// class, so it means no kind applies rather than one particular case.
std::int32_t GetUnitDefeatKind(std::int32_t id) {
    const std::uint32_t slot = ArmySlotOfId(id);
    if (slot >= kNoArmySlot) return 0;
    const IActionWorld& world = GetActionWorld();
    const std::int32_t entryClass = world.GetArmyBattleEntryClass(slot);
    if (entryClass == 1) return 2;
    if (entryClass == 2) return 3;
    if (entryClass != 0) return 0;
    const auto unit = static_cast<std::uint32_t>(id);
    return world.IsUnitPartyMember(unit) || world.IsUnitPlayerControlled(unit) ? 0 : 1;
}

// The order matters. The free ways out come before the MP test, so a unit with too little MP can
// still succeed through the roll or the special state, and then no MP is taken. Otherwise the MP
// must cover the whole cost: 20 MP pays a cost of 20, while 19 returns false and leaves the MP as
// it was.
bool TrySpendUnitGauge(std::int32_t id, std::int32_t cost) {
    if (cost == 0) return true;
    // Bonus 30 is the chance in percent of a free cast.
    const std::int32_t freeChance = GetUnitBonusInt(id, 30);
    // The roll is skipped when the bonus is zero or less, so units without it draw no random
    // number here.
    if (freeChance > 0 && RandomChance(freeChance)) return true;
    // In the special state skills cost nothing.
    if (IsUnitGaugeFullAndFlag30(id)) return true;
    CVeskModuleStatusUnitCommon* unit = UnitStatusOfId(id);
    if (unit == nullptr || ArmySlotOfId(id) >= kNoArmySlot || unit->GetMp() < cost) return false;
    unit->TryConsumeMp(cost, false);
    return true;
}

std::int32_t GetUnitTypeClassOfUnit(std::int32_t id) {
    CUnitKey key;
    // The key is filled by the first call and only then validated, so the order of the two tests
    // must stay. Either failure yields -1.
    return ArmyKeyOfId(id, &key) && IsValidUnitKeyForQuery(key) ? GetActionWorld().GetUnitTypeClass(key) : -1;
}
std::int32_t GetPersonalIdOfUnit(std::int32_t id) {
    CUnitKey key;
    return ArmyKeyOfId(id, &key) && IsValidUnitKeyForQuery(key) ? GetActionWorld().GetUnitTypePersonalId(key) : -1;
}

// --- request bits ---

void RequestActorFlagA(std::int32_t id, bool on) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || GetActorById(id) == nullptr) return;
    // On and off are two separate request bits, 1 and 2. Switching off sets the second bit; it
    // does not clear the first one here.
    system->m_actors.SetMarkBits(id, on ? 1u : 2u);
}
void RequestPlayerActorBit2(std::uint32_t player) {
    CVeskActionSystem* system = GetActionSystem();
    const auto id = static_cast<std::int32_t>(GetPlayerUnitId(player));
    if (system != nullptr && GetActorById(id) != nullptr) system->m_actors.SetMarkBits(id, 1u << 2);
}
void RequestPlayerActorBit6(std::uint32_t player) {
    CVeskActionSystem* system = GetActionSystem();
    const auto id = static_cast<std::int32_t>(GetPlayerUnitId(player));
    if (system != nullptr && GetActorById(id) != nullptr) system->m_actors.SetMarkBits(id, 1u << 6);
}

// --- pending conditions ---

namespace {
// The entry's first word names the unit the request targets.
bool AddPendingTo(std::int32_t holder, const SPendingCondition& entry) {
    CVeskModuleStatusUnitCommon* unit = UnitStatusOfId(holder);
    return unit != nullptr && unit->AddPendingCondition(entry);
}
// Callers fill either the condition id or the argument and pass -1 for the other. Both are
// narrowed to 16 bits, which keeps -1 intact but would cut values beyond the signed 16-bit range.
// The rate requests pass mode 1, the plain ones mode 0.
SPendingCondition PendingEntry(std::int32_t target, std::int32_t conditionId, float rate, std::int32_t value,
                               std::int32_t argument, std::uint8_t mode) {
    SPendingCondition entry;
    entry.giverUnitSlot = target;
    entry.rate = rate;
    entry.value = value;
    entry.conditionId = static_cast<std::int16_t>(conditionId);
    entry.conditionArg = static_cast<std::int16_t>(argument);
    entry.remove = mode;
    entry.used = 1;
    return entry;
}
} // namespace

// The holder is the unit whose pending list receives the entry; the target is the unit named
// inside it. A negative holder means the target holds its own request. False means the holder has
// no unit status or its list did not accept the entry.
bool RequestConditionWithRate(std::int32_t target, std::int32_t conditionId, float rate, std::int32_t value,
                              std::int32_t holder) {
    return AddPendingTo(holder >= 0 ? holder : target, PendingEntry(target, conditionId, rate, value, -1, 1));
}
bool RequestCondition(std::int32_t target, std::int32_t conditionId) {
    return AddPendingTo(target, PendingEntry(target, conditionId, 1.0f, 0, -1, 0));
}
bool RequestConditionArgument(std::int32_t target, std::int32_t argument) {
    return AddPendingTo(target, PendingEntry(target, -1, 1.0f, 0, argument, 0));
}
void RequestPartyCondition(std::int32_t target, std::int32_t conditionId, float rate, std::int32_t value,
                           std::int32_t holder) {
    // Each party slot's army that exists gets its own entry in the holder's list.
    const IActionWorld& world = GetActionWorld();
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
        const std::int32_t actorId = world.GetArmyActorId(slot);
        // Slots without an actor are skipped, so between zero and four entries are added. With a
        // negative holder they all go to target's list, not to each member's own. The result of
        // each add is ignored, so one refused entry does not stop the rest.
        if (actorId < 0) continue;
        AddPendingTo(holder >= 0 ? holder : target, PendingEntry(actorId, conditionId, rate, value, -1, 1));
    }
}

// --- areas ---

namespace {
bool AreaRecord(std::uint32_t area, IActionWorld::SAreaRecord* record) {
    return area < 160 && GetActionWorld().GetArea(area, record);
}
} // namespace

// False has two meanings: the state is 1, or the area number is out of range or has no record.
// Don't negate the result to ask whether the state is 1.
bool IsAreaStateNot1(std::uint32_t area) {
    IActionWorld::SAreaRecord record;
    return AreaRecord(area, &record) && record.state != 1;
}
bool IsAreaStateNot1or2(std::uint32_t area) {
    IActionWorld::SAreaRecord record;
    return AreaRecord(area, &record) && record.state != 1 && record.state != 2;
}

bool IsAreaEnterableByUnit(std::int32_t id, std::uint32_t area) {
    if (ArmySlotOfId(id) >= kNoArmySlot) return false;
    IActionWorld::SAreaRecord record;
    // An area number of 160 or more is judged by area 0 instead of being refused.
    if (!AreaRecord(area < 160 ? area : 0, &record)) return false;
    // Party members may enter only state 1, while other units may enter states 1 to 3. An area in
    // state 2 is therefore closed to the party and open to the rest.
    if (GetActionWorld().IsUnitPartyMember(static_cast<std::uint32_t>(id))) return record.state == 1;
    return record.state >= 1 && record.state <= 3;
}

bool CanUnitPassBetweenAreas(std::int32_t id, std::uint32_t fromArea, std::uint32_t toArea) {
    // Attribute 43 passes before any validation, even for a unit without an army or for area
    // numbers out of range.
    if (TestActorActionAttr(id, 43)) return true;
    const std::uint32_t slot = ArmySlotOfId(id);
    if (slot >= kNoArmySlot || fromArea >= 160 || toArea >= 160) return false;
    if (fromArea == toArea) return true;
    IActionWorld::SAreaRecord to;
    if (!AreaRecord(toArea, &to)) return false;
    // Attribute 8 forces mode 1 over the army's own mode. The mode indexes passBytes, so the range
    // test that follows must stay ahead of the loop.
    const std::int32_t mode = TestActorActionAttr(id, 8) ? 1 : GetActionWorld().GetArmyNavMode(slot);
    if (mode < 0 || mode > 1) return false;
    for (std::uint32_t link = 0; link < 8; ++link) {
        // The links are those of the destination, searched for the area being left. The first
        // match decides the result, and either of its two bytes being 2 opens the way. If no link
        // names fromArea, the areas are not adjacent and the unit can't pass.
        if (to.neighbours[link] != fromArea) continue;
        return to.passBytes[link][mode][0] == 2 || to.passBytes[link][mode][1] == 2;
    }
    return false;
}

// Missing information counts as connected: an unknown fromArea, an unreadable record, a kind of 6
// or more or an unusable side all return true. Only a bad toArea is refused up front. This looks
// at area states alone and does not check that the areas are neighbours.
bool AreAreasConnected(std::uint32_t armySlot, std::uint32_t fromArea, std::uint32_t toArea) {
    if (toArea >= 160) return false;
    if (fromArea >= 160 || fromArea == toArea) return true;
    const IActionWorld& world = GetActionWorld();
    IActionWorld::SAreaRecord from;
    IActionWorld::SAreaRecord to;
    if (!world.GetArea(fromArea, &from) || !world.GetArea(toArea, &to)) return true;
    if (from.kind >= 6 || to.kind >= 6) return true;
    const std::int32_t side = world.GetArmySide(armySlot);
    std::uint32_t sideId = 0;
    std::uint32_t mask = 0;
    if (side < 0 || side > 1 || !world.GetSideRecord(static_cast<std::uint32_t>(side), &sideId, &mask) || sideId > 1) {
        return true;
    }
    // The player's side: the side record of the player's unit, or every side without a
    // player manager.
    bool playerSide = true;
    std::uint32_t playerUnit = kNoUnitId;
    if (world.GetPlayerUnitSlot(0, &playerUnit)) {
        std::uint32_t playerSideId = 0;
        const std::int32_t ps = world.GetSideOfUnit(playerUnit);
        playerSide = ps >= 0 && ps <= 1 && world.GetSideRecord(static_cast<std::uint32_t>(ps), &playerSideId, &mask) &&
                     playerSideId == sideId;
    }
    // For the player's side only the step out of state 1 into another state is cut: 1 to 2 is
    // false, 2 to 1 is true. For the other side only the step from a nonzero state into 0 is cut:
    // 3 to 0 is false, 0 to 3 is true.
    if (playerSide) return !(from.state == 1 && to.state != 1);
    return !(from.state != 0 && to.state == 0);
}

bool AreAreasConnectedForUnit(std::int32_t id, std::uint32_t areaA, std::uint32_t areaB) {
    if (TestActorActionAttr(id, 43)) return true;
    const std::uint32_t slot = ArmySlotOfId(id);
    // The areas are handed on in reverse: areaB is the one being left and areaA the one being
    // entered. The state rules are one-way, so swapping them changes the result.
    return slot < kNoArmySlot && AreAreasConnected(slot, areaB, areaA);
}

// --- the AI army record ---

bool GetAlgArmyOfActor(const CVeskDataBase* actor, IActionWorld::SAlgArmyView* view) {
    if (actor == nullptr) return false;
    const std::uint32_t index = GetArmyIndexOfActor(actor);
    return index < kNoArmySlot && GetActionWorld().GetAlgArmy(index, view);
}

std::uint32_t GetAlgLeaderTargetArmy(const CVeskDataBase* actor) {
    IActionWorld::SAlgArmyView view;
    return GetAlgArmyOfActor(actor, &view) && view.leaderTargetSlot < kNoArmySlot ? view.leaderTargetSlot : kNoArmySlot;
}

CVeskDataBase* GetAlgLeaderTargetActor(const CVeskDataBase* actor) {
    IActionWorld::SAlgArmyView view;
    // This is stricter than the army query above: the record must also be grouped. An actor can
    // therefore have a target army there and still get null here.
    if (!GetAlgArmyOfActor(actor, &view) || view.grouped == 0 || view.leaderTargetSlot >= kNoArmySlot) return nullptr;
    const std::int32_t id = GetActionWorld().GetArmyActorId(view.leaderTargetSlot);
    return id >= 0 && id < 316 ? GetActorById(id) : nullptr;
}

bool IsAlgArmyEngaged(const CVeskDataBase* actor) {
    IActionWorld::SAlgArmyView view;
    return GetAlgArmyOfActor(actor, &view) && view.engagement != 0 && (view.flags & ArmyBit(32)) == 0;
}

// The leader's command takes precedence over the army's own. When neither is set the result is
// false and the point is left untouched.
bool GetAlgArmyGoalPoint(const CVeskDataBase* actor, Vector4* point) {
    IActionWorld::SAlgArmyView view;
    if (!GetAlgArmyOfActor(actor, &view)) return false;
    if (view.leaderCommand != 0) {
        *point = view.leaderPoint;
        return true;
    }
    if (view.commandValue != 0) {
        *point = view.commandPoint;
        return true;
    }
    return false;
}

namespace {
// The rider of a vehicle (kind 10): the pair's first actor, a unit.
CVeskDataBase* RiderOf(const CVeskDataBase* actor) {
    const CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr || actor->GetStatusModule()->GetKind() != 10) return nullptr;
    const std::uint32_t rider = system->m_pairs.GetPairedActorIdA(actor->GetStatusModule()->GetId());
    // The bound rejects a pair without a usable rider id before the cast to signed.
    return rider < 316 ? GetActorById(static_cast<std::int32_t>(rider)) : nullptr;
}
} // namespace

CVeskDataBase* GetRiderOfVehicle(const CVeskDataBase* actor) { return RiderOf(actor); }
bool HasPlayerRider(const CVeskDataBase* actor) {
    const CVeskDataBase* rider = RiderOf(actor);
    return rider != nullptr && rider->GetStatusModule()->TestState(3);
}
std::uint32_t GetRiderArmy(std::int32_t actorId) {
    const CVeskDataBase* rider = RiderOf(GetActorById(actorId));
    return rider != nullptr ? ArmySlotOfId(rider->GetStatusModule()->GetId()) : kNoArmySlot;
}

bool IsListedUnitTypeCode(const CUnitType* type) {
    if (type == nullptr) return false;
    static constexpr std::int32_t kCodes[] = {1,   3,   5,   10,  15,  16,  17,  19,  23,  58,
                                              59,  66,  72,  113, 121, 122, 124, 125, 129, 130,
                                              131, 134, 139, 140, 141, 155, 156, 161, 162};
    const std::int32_t code = type->GetMonsterWord();
    for (const std::int32_t listed : kCodes) {
        if (code == listed) return true;
    }
    return false;
}

bool IsBattleFlag20Pending() {
    const IActionWorld& world = GetActionWorld();
    std::uint64_t flags = 0;
    std::uint8_t state = 0;
    // The state byte must be below 128, meaning its top bit is clear: 127 still counts as pending,
    // 128 does not. If either value can't be read, the answer is false.
    return world.GetBattleEnvFlags(&flags) && (flags & (std::uint64_t{1} << 20)) != 0 &&
           world.GetBattleWorldStateByte(&state) && state < 128;
}

bool IsAttackOpenToOwner(const CVeskDataBase* owner, const SAttackRecordView& record) {
    if (IsAttackObjectHitting(record)) return false;
    if (owner != nullptr) {
        if (owner->GetActionModule()->QueryNodeAttribute(37)) return false;
        const std::int32_t kind = owner->GetStatusModule()->GetKind();
        // The kind test guards the downcast, as only kinds 0 to 23 have unit status. An owner of
        // another kind, or none, is judged by the record's flags alone, where bit 8 or bit 9
        // closes the attack.
        if (kind >= 0 && kind < 24 &&
            static_cast<const CVeskModuleStatusUnitCommon*>(owner->GetStatusModule())->GetWeaponValueAt(0) == 6) {
            return false;
        }
    }
    return (record.flagsA & ((std::uint64_t{1} << 8) | (std::uint64_t{1} << 9))) == 0;
}

bool IsActorBodyAorB(std::int32_t actorId) {
    CVeskDataBase* actor = GetActorById(actorId);
    if (actor == nullptr) return false;
    const CVeskModuleCollisionBase* collision = actor->GetCollisionModule();
    return collision->HasStagePush() || collision->WasLiftedThisFrame();
}

bool IsActorFreeToLaunch(std::int32_t actorId) {
    const CVeskDataBase* actor = GetActorById(actorId);
    // A missing actor counts as free here, unlike most queries in this group, which answer false.
    if (actor == nullptr) return true;
    const CVeskModuleActionBase* action = actor->GetActionModule();
    if (action->QueryNodeAttribute(2) || action->QueryNodeAttribute(36) || action->QueryNodeAttribute(54)) return false;
    return actor->GetPositionModule()->IsAtGroundWithSpeed(0, 0.0f);
}

void RequestConditionOnLinkedUnit(std::int32_t unit, std::int32_t conditionId, float rate, std::int32_t value,
                                  bool toParty) {
    const std::uint32_t slot = ArmySlotOfId(unit);
    if (slot >= kNoArmySlot) return;
    const IActionWorld& world = GetActionWorld();
    const std::uint32_t linked = world.GetLinkedArmySlot(slot);
    if (linked >= kNoArmySlot) return;
    const std::int32_t target = world.GetArmyActorId(linked);
    if (toParty) {
        // The unit holds the request, and its id is never negative once the slot check has passed.
        // The party version therefore doesn't use target: the linked army only decides whether
        // anything is requested.
        RequestPartyCondition(target, conditionId, rate, value, unit);
    } else {
        RequestConditionWithRate(target, conditionId, rate, value, unit);
    }
}

bool IsAlgTargetHarmless(const CVeskDataBase* actor) {
    IActionWorld::SAlgArmyView view;
    if (actor == nullptr) return false;
    if (GetAlgArmyOfActor(actor, &view)) {
        // A found target settles the answer by hostility, and the special case below is then not
        // reached.
        if (const CVeskDataBase* target = GetAlgLeaderTargetActor(actor)) return !IsActorHostileTo(actor, target);
    }
    // Without a leader's target only monster 141 of an active side, under condition
    // 48, counts as harmless.
    const std::int32_t id = actor->GetStatusModule()->GetId();
    CUnitKey key;
    if (!ArmyKeyOfId(id, &key) || !IsMonsterClass(key.kind) || key.id != 141) return false;
    const std::uint32_t slot = ArmySlotOfId(id);
    const std::int32_t side = GetActionWorld().GetArmySide(slot);
    return (side == 0 || side == 1) && GetActionWorld().HasArmyCondition(slot, 48);
}
