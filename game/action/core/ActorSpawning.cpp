/*
 * Creates, recreates and removes actors by id through the action system; without one, the calls
 * that need it do nothing. A unit spawn picks a path from the game state, the path picks the kind,
 * and the finished request goes to the actor manager. Removal either deletes at once or releases
 * the actor's pairs and marks it for later. Recreating reads what it needs from the old actor
 * first, deletes it, builds another under the same id and then puts the saved state back, so that
 * order must be kept.
 */
#include "game/action/core/ActorSpawning.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"

namespace {

// Crowd unit index i has id 447 + i, so 256 of them fill 447 to 702, right below the showcase
// weapon range that starts at 703.
constexpr std::int32_t kSpawnFirstMobId = 447;
constexpr std::uint32_t kSpawnMobCount = 256;
constexpr std::int32_t kSpawnCursorId = 1092;
constexpr std::uint8_t kReleaseAllPairs = 255;

CVeskActorManager* SpawnActors() {
    CVeskActionSystem* system = GetActionSystem();
    return system != nullptr ? &system->m_actors : nullptr;
}

// Turns only about the vertical axis and copies just the id, kind and party slot of the key, not
// the key as a whole; everything else keeps the request defaults.
S_VESK_CREATE_REQUEST UnitRequest(std::int32_t id, std::int32_t kind, const CUnitKey& key, const Vector4& position,
                                  float yaw) {
    S_VESK_CREATE_REQUEST request;
    request.position = position;
    request.rotation = {0.0f, yaw, 0.0f, 0.0f};
    request.kind = kind;
    request.id = id;
    request.unitKey.id = key.id;
    request.unitKey.kind = key.kind;
    request.unitKey.partySlot = key.partySlot;
    return request;
}

CVeskDataBase* CreateUnit(std::int32_t id, std::int32_t kind, const CUnitKey& key, const Vector4& position, float yaw) {
    CVeskActorManager* actors = SpawnActors();
    return actors != nullptr ? actors->CreateFromRequest(UnitRequest(id, kind, key, position, yaw)) : nullptr;
}

enum class ESpawnPath { kBattle, kVariant, kSimple };

ESpawnPath ChooseSpawnPath() {
    if (TestStateFlags(actionflags::kStageWorldInactive)) return ESpawnPath::kSimple;
    std::uint32_t mode = 0;
    std::uint8_t show = 0;
    // Mode 2 always takes the simple path, modes 0 and 1 only while show is 0. Mode 1 with show 1,
    // mode 3 or above, or no exhibition state at all falls through to the flat scenario test.
    if (GetActionWorld().GetExhibitionState(&mode, &show) && mode < 3 && (mode == 2 || show == 0)) {
        return ESpawnPath::kSimple;
    }
    return TestStateFlags(actionflags::kFlatScenario) ? ESpawnPath::kVariant : ESpawnPath::kBattle;
}

// The adjust flag matters on the battle path only; the other two ignore it.
CVeskDataBase* CreateOnPath(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw, bool adjust) {
    switch (ChooseSpawnPath()) {
    case ESpawnPath::kSimple: return CreateSimpleUnitActor(id, key, position, yaw);
    case ESpawnPath::kVariant: return CreateVariantUnitActor(id, key, position, yaw);
    case ESpawnPath::kBattle: break;
    }
    return CreateBattleUnitActor(id, key, position, yaw, adjust);
}

void StartSpawnNode(std::int32_t id, std::int32_t node) {
    // The actor is looked up afresh because creation may have given none. A node outside 0 to
    // 1999, such as -1, leaves the actor as it was created.
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || node < 0 || node > 1999) return;
    CVeskModuleActionBase* action = actor->GetActionModule();
    action->StartNode(node, 0.0f, -1.0f);
    action->m_secondClock = 0.0f;
}

// The release entry goes first, to the list of the job the actor runs in; a full list
// loses it, yet the actor is marked all the same.
void ReleaseAndMark(CVeskActionSystem& system, CVeskDataBase* actor) {
    const CVeskModuleStatusBase* status = actor->GetStatusModule();
    system.m_pairs.QueueRemovalRequest(static_cast<std::uint32_t>(status->GetId()), kReleaseAllPairs,
                                    static_cast<std::uint32_t>(status->GetJobIndex()));
    system.m_actors.MarkActorForRemoval(actor);
}

// Both ends are included and ids without an actor are skipped; a negative onlyKind accepts every
// kind. Actors are marked for removal here, not deleted directly.
void RemoveRange(std::int32_t first, std::int32_t last, std::int32_t onlyKind) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    for (std::int32_t id = first; id <= last; ++id) {
        CVeskDataBase* actor = system->m_actors.GetActor(id);
        if (actor == nullptr) continue;
        if (onlyKind >= 0 && actor->GetStatusModule()->GetKind() != onlyKind) continue;
        ReleaseAndMark(*system, actor);
    }
}

CUnitKey StatusUnitKey(const CVeskDataBase* actor) {
    const CVeskModuleStatusBase* status = actor->GetStatusModule();
    const std::int32_t kind = status->GetKind();
    // The kind decides which status class the pointer is cast to, and the cast is unchecked, so
    // these ranges must match the real classes. Kinds outside both, such as 34, get a default key.
    if (kind >= 0 && kind <= 33) return static_cast<const CVeskModuleStatusUnitCommon*>(status)->m_unitKey;
    if (kind >= 36 && kind <= 38) return static_cast<const CVeskModuleStatusMob*>(status)->m_unitKey;
    return CUnitKey{};
}

// The actor goes at once (its pairs first, and it leaves the removal table).
void DeleteNow(CVeskActionSystem& system, CVeskDataBase* actor) { system.m_actors.DeleteActor(actor); }

} // namespace

CVeskDataBase* CreateBattleUnitActor(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw,
                                     bool adjust) {
    std::int32_t kind = SelectBattleUnitKind(key);
    // The adjustment is a second step on the kind already selected, so without it the plain
    // selection stands.
    if (adjust) kind = AdjustBattleUnitKind(key, kind);
    return CreateUnit(id, kind, key, position, yaw);
}

CVeskDataBase* CreateVariantUnitActor(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw) {
    return CreateUnit(id, SelectVariantUnitKind(key), key, position, yaw);
}

CVeskDataBase* CreateSimpleUnitActor(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw) {
    return CreateUnit(id, SelectSimpleUnitKind(key), key, position, yaw);
}

CVeskDataBase* CreateCrowdUnitActor(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw) {
    CVeskActorManager* actors = SpawnActors();
    if (actors == nullptr) return nullptr;
    return actors->CreateFromCrowdRequest(UnitRequest(id, SelectCrowdUnitKind(key), key, position, yaw));
}

void SpawnActorAt(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw, bool adjust,
                  std::int32_t node) {
    CreateOnPath(id, key, position, yaw, adjust);
    StartSpawnNode(id, node);
}

void SpawnSpecialUnit(std::int32_t id, const Vector4& position, float yaw, std::uint32_t variant) {
    static constexpr std::int32_t kVariantNodes[] = {700, 710, 720};
    // Indexed by variant, so the range test must come first: 0, 1 and 2 give nodes 700, 710 and
    // 720.
    if (variant > 2) return;
    SpawnActorAt(id, CUnitKey::Make(1, 0, 255), position, yaw, false, kVariantNodes[variant]);
    IActionWorld& world = GetActionWorld();
    const CVeskDataBase* actor = GetActorById(id);
    std::uint32_t target = 536, unused = 536;
    if (world.GetPlayerArmyFields(0, &target, &unused)) {
        IActionWorld::SAlgArmyView view;
        if (GetAlgArmyOfActor(actor, &view)) world.SetAlgArmyOrder(GetArmyIndexOfActor(actor), 2, target, true);
    }
    const std::uint32_t picked = world.PickRandomUnitOfType(141);
    if (picked < 536) {
        IActionWorld::SAlgArmyView view;
        if (GetAlgArmyOfActor(actor, &view)) world.SetAlgArmyOrder(GetArmyIndexOfActor(actor), 2, picked, true);
    }
    StartSpawnNode(id, 730);
}

void SpawnMobActor(std::uint32_t index) {
    if (index >= kSpawnMobCount) return;
    if (TestStateFlags(actionflags::kFlatScenario | actionflags::kStageWorldInactive)) return;
    IActionWorld::SMobState mob;
    if (!GetActionWorld().GetMob(index, &mob)) return;
    CreateCrowdUnitActor(kSpawnFirstMobId + static_cast<std::int32_t>(index), mob.unitKey, mob.center, mob.direction);
}

void SpawnPendingMobActors() {
    CVeskActorManager* actors = SpawnActors();
    if (actors == nullptr) return;
    IActionWorld& world = GetActionWorld();
    for (std::uint32_t index = 0; index < kSpawnMobCount; ++index) {
        IActionWorld::SMobState mob;
        // Without a battle world no crowd unit answers.
        if (!world.GetMob(index, &mob)) return;
        // Bit 0 must be set and bits 2 and 3 clear: state 1 or 3 spawns, 5 does not because 5 & 12
        // is 4.
        if ((mob.state & 0x1u) == 0 || (mob.state & 0xCu) != 0) continue;
        // An id already in use is passed over, so repeated calls do not create the same crowd unit
        // twice.
        if (actors->GetActor(kSpawnFirstMobId + static_cast<std::int32_t>(index)) != nullptr) continue;
        SpawnMobActor(index);
    }
}

void SpawnShowcaseWeapon(std::int32_t weaponModelId, const Vector4& position, const Vector4& rotation) {
    CVeskActorManager* actors = SpawnActors();
    if (actors == nullptr) return;
    S_VESK_SPAWN_REQUEST request;
    // This must come before the other fields are filled, as it resets the whole request and would
    // wipe them.
    InitSpawnRequest(&request, 46, actors->AllocateActorId(46));
    request.position = position;
    request.rotation = rotation;
    request.weaponModelId = weaponModelId;
    actors->QueueSpawnRequest(request, 0);
}

void RecreateUnitActor(std::int32_t id, bool keep) {
    CVeskActionSystem* system = GetActionSystem();
    if (keep || system == nullptr) return;
    CVeskDataBase* actor = system->m_actors.GetActor(id);
    if (actor == nullptr) return;
    const CVeskModulePositionBase* mover = actor->GetPositionModule();
    // Copies, not references: the old actor and its modules are gone when these are used.
    const Vector4 position = mover->GetPosition();
    const float yaw = mover->m_rotation.y;
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    const CUnitKey key = StatusUnitKey(actor);
    const CVeskModuleActionBase* action = actor->GetActionModule();

    bool hasReaction = false, hasNode = false;
    SVeskReactionRecord reaction;
    std::int32_t node = -1;
    float phase = 0.0f;
    // Only these kinds carry on what they were doing. A reaction kind up to 34 tries the reaction
    // record, and if there is none nothing is resumed; above 34 the current node is taken,
    // provided the motion is applied.
    if (kind == 20 || kind == 21 || (kind >= 36 && kind <= 38)) {
        if (action->GetReactionKind() <= 34) {
            hasReaction = action->GetReactionRecord(&reaction);
            if (hasReaction) {
                // The attacker travels as its actor id; a gone attacker as -1.
                const CVeskDataBase* attacker = ResolveActorHandle(static_cast<ActorHandle>(reaction.attacker));
                reaction.attacker = attacker != nullptr ? attacker->GetStatusModule()->GetId() : -1;
            }
        } else if (actor->GetModelModule()->IsMotionApplied()) {
            hasNode = true;
            node = action->GetCurrentNodeId();
            phase = actor->GetModelModule()->GetMotionPhase();
        }
    }
    DeleteNow(*system, actor);
    // The path is chosen anew, so the new actor can be of another kind than the old one.
    CreateOnPath(id, key, position, yaw, false);
    if (hasReaction) {
        system->m_actors.RequestReaction(id, reaction.kind, reaction.angle, reaction.value, reaction.attacker,
                                         reaction.attackRecord);
    } else if (hasNode) {
        system->m_actors.RequestNode(id, node, phase, 0.0f);
    }
}

void RecreateActor(std::int32_t id, const CUnitKey& key, std::int32_t node, float rate, bool restorePose) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    CVeskDataBase* actor = system->m_actors.GetActor(id);
    if (actor == nullptr) return;
    const CVeskModulePositionBase* mover = actor->GetPositionModule();
    const Vector4 position = mover->GetPosition();
    const float yaw = mover->m_rotation.y;
    const Vector4 velocity = mover->GetMoveTarget();
    const Vector4 secondPosition = mover->m_previousPosition;
    const Vector4 drawPosition = mover->GetSweepStart();
    const CVeskModuleActionBase* action = actor->GetActionModule();
    const std::int32_t current = action->GetCurrentNodeId();
    const std::int32_t start = node >= 0 && node <= 1999 ? node : current;
    // Exactly -1 asks for the old actor's current frame, which has to be read before it is
    // deleted; another value is used as given.
    const float startRate = rate == -1.0f ? actor->GetMotionModule()->GetFrame(true) : rate;
    // The second clock carries on only when the node stays the same; a different node starts it
    // from 0.
    const float secondClock = start == current ? action->m_secondClock : 0.0f;

    // Pairs are parked before the deletion so that they can be handed to the new actor; any later,
    // they would already have gone with the old one.
    system->m_pairs.ParkPairsOfActor(actor);
    DeleteNow(*system, actor);
    CreateOnPath(id, key, position, yaw, false);
    CVeskDataBase* made = system->m_actors.GetActor(id);
    // Without the new actor the parked pairs end at the next begin phase.
    system->m_pairs.ReattachParkedPairs(made);
    if (made == nullptr) return;
    CVeskModuleActionBase* madeAction = made->GetActionModule();
    madeAction->StartNode(start, 0.0f, startRate);
    madeAction->m_secondClock = secondClock;
    if (restorePose) {
        // Creation only took the position and yaw, so the remaining saved position state is put
        // back separately.
        system->m_actors.RestorePositionState(id, velocity, position, secondPosition, drawPosition);
        made->GetBehaviorModule()->ResetAim(true);
    }
}

void RemoveActor(CVeskDataBase* actor, bool immediate, bool quiet) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr) return;
    // The immediate flag takes precedence over quiet. Quiet removal still releases the pairs first
    // and differs only in the marking call.
    if (immediate) {
        DeleteNow(*system, actor);
        return;
    }
    if (!quiet) {
        ReleaseAndMark(*system, actor);
        return;
    }
    const CVeskModuleStatusBase* status = actor->GetStatusModule();
    system->m_pairs.QueueRemovalRequest(static_cast<std::uint32_t>(status->GetId()), kReleaseAllPairs,
                                     static_cast<std::uint32_t>(status->GetJobIndex()));
    system->m_actors.MarkActorForRemovalQuiet(actor);
}

void DestroyActor(std::int32_t id) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    CVeskDataBase* actor = system->m_actors.GetActor(id);
    if (actor == nullptr) return;
    // Taken off the unit list while the pointer is still valid; after the deletion it could not be
    // used for that.
    system->m_actors.RemoveFromUnitActorList(actor);
    DeleteNow(*system, actor);
}

void DestroyMobActor(std::uint32_t index) {
    if (index < kSpawnMobCount) DestroyActor(kSpawnFirstMobId + static_cast<std::int32_t>(index));
}

void RemoveActorByHandle(ActorHandle handle) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    // The generation is compared: a handle of an actor since freed never names the
    // next actor of its id.
    const auto id = static_cast<std::int32_t>(HandleId(handle));
    CVeskDataBase* actor = system->m_actors.GetActor(id);
    // If id 500 was freed and filled again, its generation no longer matches the one in the handle
    // and the new actor stays.
    if (actor == nullptr || HandleGeneration(handle) != system->m_actors.GetGeneration(id)) return;
    ReleaseAndMark(*system, actor);
}

// Only the list entry goes; the actor itself is neither marked nor deleted here.
void UnlistUnitActor(CVeskDataBase* actor) {
    CVeskActorManager* actors = SpawnActors();
    if (actors != nullptr && actor != nullptr) actors->RemoveFromUnitActorList(actor);
}

// The kind test spares actors of other kinds in 703 to 762; the ranges below remove whatever they
// find.
void RemoveShowcaseWeapons() { RemoveRange(703, 762, 46); }
void RemoveAllShots() { RemoveRange(763, 1062, -1); }
void RemoveAllDropItems() { RemoveRange(1063, kSpawnCursorId - 1, -1); }
void RemoveAllKind80Actors() { RemoveRange(1103, 1202, -1); }
// Clears 1063 to 1091 and 1093 to 1202, which includes the kind 80 range, and leaves out only the
// cursor at 1092 between them.
void RemoveItemActors() {
    RemoveAllDropItems();
    RemoveRange(kSpawnCursorId + 1, 1202, -1);
}
void RemoveCursorActor() { RemoveRange(kSpawnCursorId, kSpawnCursorId, -1); }
