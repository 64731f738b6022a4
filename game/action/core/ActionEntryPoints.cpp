/*
 * Gives callers plain functions for the action system's drawing, resource loading, collision and
 * damage. The drawing and loader calls look up their system each time, and do nothing or give a
 * neutral answer while it is absent. A second part is the predicate table: EntryUnitOf turns the
 * arguments into an army and a position, the helpers question the action world, and
 * GetDamagePredicate hands out an entry by its index. Battle and menu resources have begin and end
 * calls whose loader steps run in a fixed order around the busy word.
 */
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/BodyContacts.h"

#include "engine/math/MathVector.h"
#include "engine/math/VectorOperators.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/core/ActionWorld.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/SkillFixData.h"
#include "source/system/FrameStep.h"

#include <cmath>

namespace {

constexpr std::uint32_t kEntryResource297 = 297;

// Runs the container call of one drawing pass with the pass number set around it.
template <typename Draw>
void EntryDrawPass(std::int32_t pass, Draw draw) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    // GetCurrentActorDrawPass reads this number, so it has to be set before the draw call and put
    // back to -1, meaning no pass, after it.
    system->m_drawCoordinator.SetCurrentPass(pass);
    draw(system->m_drawCoordinator);
    system->m_drawCoordinator.SetCurrentPass(-1);
}

CVeskResourceLoader* EntryLoader() { return GetActionResourceLoader(); }

void EntryLoaderStep(const char* step) {
    // Without a loader the step is dropped silently, so callers need no check of their own.
    if (CVeskResourceLoader* loader = EntryLoader()) loader->RunStep(step);
}

// Takes a bit number, not a mask: bit 1 tests mask 2. The number must stay below 32.
bool EntryStateFlag(std::uint32_t bit) { return TestStateFlags(1u << bit); }

void EntryReleaseIfUnused() { EntryLoaderStep("ReleaseResource297IfUnused"); }

void EntryRelease297IfHeld() {
    CVeskResourceLoader* loader = EntryLoader();
    // Resource 297 is let go only when state bit 0 is clear and the loader really has it, so a
    // second call after the release does nothing.
    if (loader != nullptr && !EntryStateFlag(0) && loader->HasResource(kEntryResource297)) {
        EntryLoaderStep("CVeskRscListTmpl::Release297");
    }
}

void EntryClearActors(const char* clearA, const char* clearB) {
    CVeskActionSystem* system = GetActionSystem();
    if (system != nullptr) {
        // Pairs tie actors together, so they are released while both ends still exist. Waiting
        // removals are then flushed before the remaining actors are deleted.
        system->m_pairs.ReleaseAllPairs();
        system->m_modelSystem.DisableDeferredRelease();
        system->m_actors.FlushRemovals();
        system->m_actors.DeleteAllActors();
    }
    // The loader's clearing steps follow the deletion, so that resources go after the actors that
    // used them. They run even without an action system.
    EntryLoaderStep(clearA);
    EntryLoaderStep(clearB);
}

// --- predicates ---

std::int32_t EntryAiWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Missing blocks or a word past the block's end read as 0, which the callers then use as a
    // distance or limit of zero.
    return blocks != nullptr && word < GameParameterBlocks::GetBlockSize(60) ? blocks->Get(60, word) : 0;
}

// The unit behind the arguments: its army slot and entry; false without the battle
// world, the unit or its army.
struct SEntryUnit {
    std::uint32_t armySlot = 536;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float yaw = 0.0f;
    bool hasEntry = false;
};

bool EntryUnitOf(const SDamagePredicateArgs& args, SEntryUnit* unit) {
    // The world is tested before it is fetched, and the index before it is used in a query.
    if (!HasActionWorld() || args.actorIndex >= 316) return false;
    const IActionWorld& world = GetActionWorld();
    unit->armySlot = world.GetArmySlotOfUnit(args.actorIndex);
    if (unit->armySlot >= 536) return false;
    // A unit without an entry still succeeds, with the default position and yaw. Predicates that
    // need a place must test hasEntry themselves; those about HP or conditions need not.
    unit->hasEntry = world.GetUnitEntry(args.actorIndex, &unit->position, &unit->yaw);
    return true;
}

// HP in whole percent; -1 without a maximum.
std::int32_t EntryHpPercent(std::uint32_t actorIndex) {
    const IActionWorld& world = GetActionWorld();
    const std::int32_t max = world.GetMaxHpByActorIndex(actorIndex);
    if (max <= 0) return -1;
    const float ratio = static_cast<float>(world.GetHpByActorIndex(actorIndex)) / static_cast<float>(max);
    // The fraction is cut off, not rounded: 199 of 200 HP gives 99, and 1 of 300 gives 0 although
    // the unit lives.
    return static_cast<std::int32_t>(ratio * 100.0f);
}

bool EntryNavDistance(const SDamagePredicateArgs& args, float* distance) {
    SEntryUnit unit;
    // Slot 536 stands for no unit slot. On this and the other failures the distance is left
    // unwritten, so it may be read only after a true result.
    if (!EntryUnitOf(args, &unit) || !unit.hasEntry || args.unitSlot == 536) return false;
    const IActionWorld& world = GetActionWorld();
    if (world.GetHpByActorIndex(args.actorIndex) <= 0) return false;
    Vector4 q;
    // Word 21 is kept in tenths: 15 is passed as 1.5.
    if (!world.PickNearestNavPoint(args.unitSlot, unit.position, static_cast<float>(EntryAiWord(0)),
                                   static_cast<float>(EntryAiWord(21)) / 10.0f, &q)) {
        return false;
    }
    // This is the straight line from the unit to the picked point, not the length of a path.
    const Vector4 d = q - unit.position;
    *distance = std::sqrt(Dot3V(d, d));
    return true;
}

// 0: false, 1: true, 2: the ground value v was read.
std::int32_t EntryFrontGround(const SDamagePredicateArgs& args, std::uint32_t* v) {
    SEntryUnit unit;
    if (!EntryUnitOf(args, &unit) || !unit.hasEntry) return 0;
    const IActionWorld& world = GetActionWorld();
    std::uint64_t flags = 0;
    // Army flag bit 1 settles the answer before the ground is looked at. v is not written then,
    // and both ground predicates come out true.
    if (world.GetArmyFlags(unit.armySlot, &flags) && (flags & 2u) != 0) return 1;
    const float reach = static_cast<float>(EntryAiWord(1));
    // The point lies ahead of the unit at its own height: with a reach of 100, yaw 0 adds 100 to z
    // and a quarter turn adds 100 to x.
    const Vector4 front = {unit.position.x + std::sin(unit.yaw) * reach, unit.position.y,
                           unit.position.z + std::cos(unit.yaw) * reach, 1.0f};
    return world.GetAlgGroundValue(front, v) ? 2 : 0;
}

bool EntryArmyQualifies(std::uint32_t armySlot) {
    std::uint64_t flags = 0;
    if (!GetActionWorld().GetArmyFlags(armySlot, &flags)) return false;
    // Bit 0 must be set and bits 1, 3, 5 and 6 clear; other bits do not matter. Flags 1 and 5
    // qualify, 3 does not.
    return (flags & 1u) != 0 && (flags & ((1u << 1) | (1u << 3) | (1u << 5) | (1u << 6))) == 0;
}

bool EntryPartyAllAtLeast(std::int32_t p) {
    const IActionWorld& world = GetActionWorld();
    for (std::uint32_t member = 0; member < 4; ++member) {
        std::uint32_t index = 316;
        // Empty places, members without an army and armies that do not qualify are passed over. A
        // party with nobody left to count therefore answers true.
        if (!world.GetPartyMemberUnit(member, &index) || index >= 316) continue;
        const std::uint32_t slot = world.GetArmySlotOfUnit(index);
        if (slot >= 536 || !EntryArmyQualifies(slot)) continue;
        // A member without a maximum HP reads -1 and so fails any threshold from 0 up.
        if (EntryHpPercent(index) < p) return false;
    }
    return true;
}

// true: every member with a unit slot has the condition (want) or some lacks it (!want).
bool EntryPartyConditions(bool every) {
    const IActionWorld& world = GetActionWorld();
    for (std::uint32_t member = 0; member < 4; ++member) {
        std::uint32_t index = 316;
        if (!world.GetPartyMemberUnit(member, &index) || index >= 316) continue;
        const std::uint32_t slot = world.GetArmySlotOfUnit(index);
        if (slot >= 536) continue;
        // The first member lacking the condition settles both forms: false for "every", true for
        // the other. When nobody lacks it the answers swap, so the two forms are exact opposites,
        // and an empty party gives true for "every".
        if (!world.HasExpiringConditionOfType(slot)) return !every;
    }
    return every;
}

// The kind a skill's condition tests: the chained condition's for kind 1.
std::int32_t EntrySkillConditionKind(std::int16_t skillId) {
    // -1 means there is nothing to test. A skill id outside 0..249, a skill of another kind than 0
    // and a missing condition all end there, and EntryAreaTest then skips its condition check.
    if (skillId > 249 || skillId < 0) return -1;
    const CAllSkillFixData* skills = CAllSkillFixData::GetInstance();
    const CSkillFixData* skill = skills != nullptr ? skills->GetById(skillId) : nullptr;
    if (skill == nullptr || skill->kind != 0) return -1;
    const std::int16_t conditionId = static_cast<std::int16_t>(skill->actionOrBonusType);
    if (conditionId > 199 || conditionId < 0) return -1;
    const CAllConditionData* conditions = CAllConditionData::GetInstance();
    const CConditionData* condition = conditions != nullptr ? conditions->GetById(conditionId) : nullptr;
    if (condition == nullptr) return -1;
    if (condition->typeId != 1) return condition->typeId;
    // Only one link of the chain is followed: if the chained condition is itself of type 1, the
    // result is 1.
    const CConditionData* chained = conditions->GetById(condition->GetChainedConditionId());
    return chained != nullptr ? chained->typeId : -1;
}

bool EntryAreaTest(const SDamagePredicateArgs& args) {
    SEntryUnit unit;
    if (!EntryUnitOf(args, &unit) || !unit.hasEntry) return false;
    const IActionWorld& world = GetActionWorld();
    if (args.skillId != nullptr) {
        const std::int32_t kind = EntrySkillConditionKind(*args.skillId);
        // A unit whose army already has the skill's condition gets false, whoever stands nearby.
        if (kind >= 0 && world.HasArmyCondition(unit.armySlot, kind)) return false;
    }
    const float r = static_cast<float>(EntryAiWord(5));
    const float tooNear = static_cast<float>(EntryAiWord(4));
    std::uint32_t found[536];
    const std::uint32_t n = world.CollectGroupUnits(1, unit.position, r, found, 536);
    bool answer = false;
    // The count is held to the buffer's size as well, so a larger returned number cannot lead past
    // the array.
    for (std::uint32_t i = 0; i < n && i < 536; ++i) {
        const std::uint32_t slot = world.GetArmySlotOfUnit(found[i]);
        std::uint64_t flags = 0;
        if (slot >= 536 || !world.GetArmyFlags(slot, &flags)) continue;
        // Only living units count whose army has flag bit 0 set and bit 6 clear.
        if ((flags & 1u) == 0 || (flags & (1u << 6)) != 0 || world.GetHpByActorIndex(found[i]) <= 0) continue;
        Vector4 at;
        float yaw = 0.0f;
        if (!world.GetUnitEntry(found[i], &at, &yaw)) continue;
        const Vector4 d = at - unit.position;
        const float distance = std::sqrt(Dot3V(d, d));
        if (distance > r) continue;
        // One unit this close spoils the result for all, so the loop cannot stop at the first good
        // one. With limits 3 and 10, a lone unit at 5 gives true, units at 5 and 2 give false, and
        // an empty area gives false.
        if (distance <= tooNear) return false;
        answer = true;
    }
    return answer;
}

bool EntryHpAtLeast(const SDamagePredicateArgs& args, std::int32_t p, bool atLeast) {
    SEntryUnit unit;
    if (!EntryUnitOf(args, &unit)) return false;
    const std::int32_t percent = EntryHpPercent(args.actorIndex);
    // An unknown percentage fails both forms, so "below" is not simply the negation of "at least".
    if (percent < 0) return false;
    return atLeast ? percent >= p : percent < p;
}

bool EntryUnitCondition(const SDamagePredicateArgs& args, bool want) {
    SEntryUnit unit;
    // A unit that cannot be resolved gives false whether the condition is wanted or not, unlike
    // the party test, where one of the two forms is always true.
    if (!EntryUnitOf(args, &unit)) return false;
    return GetActionWorld().HasExpiringConditionOfType(unit.armySlot) == want;
}

// The position in the table is the predicate's number, as GetDamagePredicate indexes it directly;
// inserting or moving an entry renumbers those after it. Entries 0 and 1 are the constants false
// and true.
const DamagePredicate kEntryPredicates[kDamagePredicateCount] = {
    [](const SDamagePredicateArgs&, std::int32_t) { return false; },
    [](const SDamagePredicateArgs&, std::int32_t) { return true; },
    [](const SDamagePredicateArgs& a, std::int32_t p) {
        float d = 0.0f;
        // Shares its failure case with the next entry: without a distance both are false. At p =
        // 10, a distance of exactly 10 passes only the next one.
        return EntryNavDistance(a, &d) && d < static_cast<float>(p);
    },
    [](const SDamagePredicateArgs& a, std::int32_t p) {
        float d = 0.0f;
        return EntryNavDistance(a, &d) && d >= static_cast<float>(p);
    },
    [](const SDamagePredicateArgs& a, std::int32_t p) {
        std::uint32_t v = 0;
        const std::int32_t read = EntryFrontGround(a, &v);
        // A value equal to p passes neither this entry nor the next, since both comparisons are
        // strict.
        return read == 1 || (read == 2 && p < static_cast<std::int32_t>(v));
    },
    [](const SDamagePredicateArgs& a, std::int32_t p) {
        std::uint32_t v = 0;
        const std::int32_t read = EntryFrontGround(a, &v);
        return read == 1 || (read == 2 && static_cast<std::int32_t>(v) < p);
    },
    [](const SDamagePredicateArgs& a, std::int32_t) { return EntryAreaTest(a); },
    [](const SDamagePredicateArgs& a, std::int32_t p) { return EntryHpAtLeast(a, p, true); },
    [](const SDamagePredicateArgs& a, std::int32_t p) { return EntryHpAtLeast(a, p, false); },
    [](const SDamagePredicateArgs&, std::int32_t p) { return HasActionWorld() && EntryPartyAllAtLeast(p); },
    [](const SDamagePredicateArgs&, std::int32_t p) { return HasActionWorld() && !EntryPartyAllAtLeast(p); },
    [](const SDamagePredicateArgs& a, std::int32_t) { return EntryUnitCondition(a, true); },
    [](const SDamagePredicateArgs& a, std::int32_t) { return EntryUnitCondition(a, false); },
    [](const SDamagePredicateArgs&, std::int32_t) { return HasActionWorld() && EntryPartyConditions(true); },
    [](const SDamagePredicateArgs&, std::int32_t) { return HasActionWorld() && EntryPartyConditions(false); },
};

} // namespace

float GetScaledFrameSeconds() {
    // Counts 60 frames to the second: a step of 1 at scale 1 gives 1/60, and a step of 2 at scale
    // 0.5 gives the same.
    return static_cast<float>(GetFrameStep()) * GetActionTimeState().currentScale / 60.0f;
}

void ResetActionRenderSlot() {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    system->m_drawCoordinator.ResetBufferCounts();
    system->m_drawCoordinator.UpdateAttachedLights();
}

void BeginActorDrawLists(std::uint32_t view) {
    if (CVeskActionSystem* system = GetActionSystem()) system->m_drawCoordinator.RecordViewDraws(view);
}
void SubmitActorDrawLists(std::uint32_t view) {
    if (CVeskActionSystem* system = GetActionSystem()) system->m_drawCoordinator.SubmitViewLists(view);
}
void AddActorDrawEntries(std::int32_t view, std::int32_t kind, std::int32_t cascade) {
    CVeskActionSystem* system = GetActionSystem();
    // The view is checked for a negative value before the cast below, which would turn -1 into a
    // huge unsigned number.
    if (system != nullptr && view >= 0 && (kind == 0 || kind == 1)) {
        system->m_drawCoordinator.CollectShadowCasters(static_cast<std::uint32_t>(view), kind, cascade);
    }
}
void DrawActorPass0(std::uint32_t view) {
    EntryDrawPass(0, [view](CVeskActorDrawCoordinator& draw) { draw.DrawMainPass(view, false); });
}
void DrawActorPass1Techniques(std::uint32_t view) {
    static const char* const kTechniques[3] = {"PBB-ANSss", "PBB-ANbSss", "PBB-ACcrNbSss"};
    EntryDrawPass(1, [view](CVeskActorDrawCoordinator& draw) {
        // The view's techniques are set before the main pass is drawn, inside the callback, so
        // nothing is changed when there is no action system.
        GetActionWorld().SetRenderTechniques(view, kTechniques, 3);
        draw.DrawMainPass(view, true);
    });
}
void DrawActorPass1(std::uint32_t view) {
    EntryDrawPass(1, [view](CVeskActorDrawCoordinator& draw) { draw.DrawMainPassB(view); });
}
void DrawActorPass2A(std::uint32_t view) {
    // Shares pass number 2 with the stencil variant below, so the current pass number does not
    // tell the two apart.
    EntryDrawPass(2, [view](CVeskActorDrawCoordinator& draw) { draw.DrawPass2(view); });
}
void DrawActorPass2B(std::uint32_t view) {
    EntryDrawPass(2, [view](CVeskActorDrawCoordinator& draw) { draw.DrawPass2Stencil(view); });
}
void DrawActorPass3(std::uint32_t view) {
    EntryDrawPass(3, [view](CVeskActorDrawCoordinator& draw) { draw.DrawPass3(view); });
}
void DrawActorPass4(std::uint32_t view) {
    EntryDrawPass(4, [view](CVeskActorDrawCoordinator& draw) {
        // The overlays are drawn before the frame copy pass, both under pass number 4.
        draw.DrawScreenOverlays(view);
        draw.DrawFrameCopyPass(view);
    });
}
void EndActorRecordStep(std::uint32_t /*view*/) {}
std::uint64_t StepModelSystemReleases() {
    CVeskActionSystem* system = GetActionSystem();
    return system != nullptr ? system->m_modelSystem.StepDeferredReleases() : 0;
}
std::int32_t GetCurrentActorDrawPass() {
    const CVeskActionSystem* system = GetActionSystem();
    // -1 is given both between passes and without an action system.
    return system != nullptr ? system->m_drawCoordinator.GetCurrentPass() : -1;
}

void BeginBattleActorResources() {
    CVeskResourceLoader* loader = EntryLoader();
    if (loader == nullptr) return;
    if (!EntryStateFlag(0)) {
        // The common set is asked for only when state bit 0 is clear and bit 1 is set. Its group
        // flag is raised before the load step runs.
        if (EntryStateFlag(1)) {
            loader->m_groupFlags[5] |= 1u << 4;
            loader->RunStep("LoadCommonSet1130");
        }
        // Bit 0 is read afresh after the load step instead of relying on the test above.
        if (!EntryStateFlag(0)) EntryReleaseIfUnused();
    }
    loader->RunStep("LoaderBeginStage");
    // The busy word decides what IsLoaderQuiet reports, so the loader no longer counts as quiet
    // once a stage has begun.
    loader->m_busy = 1;
}
void RequestBattleActorResources() {
    CVeskResourceLoader* loader = EntryLoader();
    if (loader == nullptr) return;
    loader->RunStep("LoaderRequestStage");
    loader->m_busy = 1;
    loader->RunStep("LoaderCheckGroups");
    loader->RunStep("LoaderFinishStage");
}
void EndBattleActorResources() {
    CVeskResourceLoader* loader = EntryLoader();
    if (loader == nullptr) return;
    // Held resources are released before the loader is told to wait and end the stage.
    EntryRelease297IfHeld();
    if (EntryStateFlag(1)) loader->RunStep("ReleaseCommonSet1130");
    loader->m_busy = 1;
    // The phase and the busy word are set before the two closing steps, so that these already run
    // with the new values.
    loader->m_phase = 6;
    loader->RunStep("LoaderWaitAll");
    loader->RunStep("LoaderEndStage");
}
void ClearBattleActors() { EntryClearActors("LoaderClearStageA", "LoaderClearStageB"); }
void BeginMenuActorResources() {
    CVeskResourceLoader* loader = EntryLoader();
    if (loader == nullptr) return;
    if (!EntryStateFlag(0)) EntryReleaseIfUnused();
    loader->RunStep("LoaderRequestMenu");
    loader->m_busy = 1;
    loader->RunStep("LoaderCheckGroups");
}
void EndMenuActorResources() {
    EntryRelease297IfHeld();
    // Ending the menu clears its actors as well, while a battle leaves that to a separate call,
    // ClearBattleActors.
    EntryClearActors("LoaderClearMenuA", "LoaderClearMenuB");
}
void RequestUnitTypeResourcesOf(std::uint32_t, bool, std::int32_t) { EntryLoaderStep("RequestUnitTypeResources"); }
void ReleaseUnitTypeResourcesOf(std::uint32_t, std::int32_t) { EntryLoaderStep("ReleaseUnitTypeResources"); }
void RequestLoaderResource(std::int32_t, std::int32_t, bool) { EntryLoaderStep("LoaderRequestResource"); }
void RequestLoaderResourcePair(std::int32_t, std::int32_t) { EntryLoaderStep("LoaderRequestResourcePair"); }
void ReleaseLoaderResource(std::int32_t) { EntryLoaderStep("LoaderReleaseResource"); }
std::uint32_t GetUnitKeyResourceFlags(std::uint32_t unitKey, std::uint32_t* flags) {
    const CVeskResourceLoader* loader = EntryLoader();
    // Without a loader the result is 0 and the caller's flags are left unwritten.
    return loader != nullptr ? loader->GetUnitKeyFlags(unitKey, flags) : 0;
}
void SwapUnitKeyResources(std::uint32_t, std::uint32_t) { EntryLoaderStep("LoaderSwapUnitKeyResources"); }
void CancelAllResourceRequests() { EntryLoaderStep("LoaderCancelAll"); }
bool IsResourceLoaderIdle() {
    const CVeskResourceLoader* loader = EntryLoader();
    // No loader counts as idle, so a caller waiting for idleness is not held up. The readiness
    // questions below answer false in the same case.
    return loader == nullptr || loader->IsIdle();
}
bool IsUnitTypeResourceLoaded(std::uint32_t) {
    const CVeskResourceLoader* loader = EntryLoader();
    return loader != nullptr && loader->IsUnitTypeLoaded(nullptr, -1);
}
bool IsLoaderResourceReady(std::int32_t a) {
    const CVeskResourceLoader* loader = EntryLoader();
    return loader != nullptr && loader->IsResourceReady(a);
}
// The loader queues no back-read of its own yet, so only its busy word counts.
bool IsLoaderQuiet() {
    const CVeskResourceLoader* loader = EntryLoader();
    return loader == nullptr || loader->IsQuiet();
}
void SetLoaderHold() {
    // The hold is a plain flag and does not count: after two calls, a single ClearLoaderHold lifts
    // it.
    if (CVeskResourceLoader* loader = EntryLoader()) loader->m_hold = 1;
}
void ClearLoaderHold() {
    if (CVeskResourceLoader* loader = EntryLoader()) loader->m_hold = 0;
}
void StepResourceLoader() {
    if (CVeskResourceLoader* loader = EntryLoader()) loader->Step();
}

void ReportCollisionContact(const std::int32_t* values, const Vector4* vector) {
    CVeskActionSystem* system = GetActionSystem();
    // The array must hold at least six values, as indices 0 to 5 are read below. The vector may be
    // null and is then sent as all zeros.
    if (system == nullptr || values == nullptr) return;
    const Vector4 v = vector != nullptr ? *vector : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    const auto u = [values](int i) { return static_cast<std::uint32_t>(values[i]); };
    system->m_damage.ReportContact(u(0), values[1], u(2), u(3), values[4], u(5), v);
}
bool CanActorsCollide(std::int32_t a, std::int32_t b) {
    const CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return false;
    const auto u = [](std::int32_t id) { return static_cast<std::uint32_t>(id); };
    // Both the touch block and the damage objects' exclusion must be absent. Without an action
    // system nothing collides.
    return !system->m_damage.IsTouchBlocked(u(a), u(b)) && !system->m_damageObjects.IsExcluded(a, b);
}
void RequestImpactEffect(const void* unitRecord, const Vector4& position, std::int32_t value) {
    // The four components are copied to a local array, which lasts only for the length of the
    // call.
    const float components[4] = {position.x, position.y, position.z, position.w};
    if (CVeskActionSystem* system = GetActionSystem()) system->m_damage.RequestImpact(unitRecord, components, value);
}
void AddDamageFilterValue(std::int32_t value) {
    if (CVeskActionSystem* system = GetActionSystem()) system->m_damage.AddFilterValue(value);
}
void ClearDamageFilterValues() {
    if (CVeskActionSystem* system = GetActionSystem()) system->m_damage.ClearFilterValues();
}

bool FillAttackObjectSnapshotOf(std::int32_t id, SAttackObjectSnapshot* out) { return FillAttackObjectSnapshot(id, out); }
std::int32_t FillGimmickObjectSnapshotOf(const SAttackRecordView* record, const IGimmickShotSource& gimmick,
                                         SAttackObjectSnapshot* out) {
    return FillGimmickObjectSnapshot(record, gimmick, out) ? 1 : 0;
}
void UseUnitItemOf(std::int32_t id, std::uint32_t itemSlot, std::int32_t /*unused*/) { UseUnitItem(id, itemSlot); }

DamagePredicate GetDamagePredicate(std::uint32_t index) {
    // An index past the table gives null, so the caller must test the result before calling it.
    return index < kDamagePredicateCount ? kEntryPredicates[index] : nullptr;
}
