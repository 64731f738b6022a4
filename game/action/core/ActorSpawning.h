#pragma once
// How game code makes and removes actors: the unit creation paths, spawning with a
// motion, crowd units, re-creation in place, and removal singly, by handle or by id
// range. Creation and immediate deletion run outside the parallel update; the marking
// removals may run inside an actor's job and then write only that job's release list.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActorHandle.h"
#include "game/data/UnitKey.h"

#include <cstdint>

class CVeskDataBase;

CVeskDataBase* CreateBattleUnitActor(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw,
                                     bool adjust);
CVeskDataBase* CreateVariantUnitActor(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw);
CVeskDataBase* CreateSimpleUnitActor(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw);
CVeskDataBase* CreateCrowdUnitActor(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw);

// Creates the unit actor on the path the stage state and the exhibition choose, then
// starts the motion node (0..1999; any other number starts none).
void SpawnActorAt(std::int32_t id, const CUnitKey& key, const Vector4& position, float yaw, bool adjust,
                  std::int32_t node);
// Variant 0..2; a higher variant does nothing.
void SpawnSpecialUnit(std::int32_t id, const Vector4& position, float yaw, std::uint32_t variant);
void SpawnMobActor(std::uint32_t index);
// Once per frame start: every active crowd unit without an actor gets one.
void SpawnPendingMobActors();
void SpawnShowcaseWeapon(std::int32_t weaponModelId, const Vector4& position, const Vector4& rotation);
inline void SpawnShowcaseWeaponAt(std::int32_t weaponModelId, const Vector4& position, const Vector4& rotation) {
    SpawnShowcaseWeapon(weaponModelId, position, rotation);
}
// Both keep place and motion; neither does anything without an actor at the id.
void RecreateUnitActor(std::int32_t id, bool keep);
void RecreateActor(std::int32_t id, const CUnitKey& key, std::int32_t node, float rate, bool restorePose);

void RemoveActor(CVeskDataBase* actor, bool immediate, bool quiet);
void DestroyActor(std::int32_t id);
void DestroyMobActor(std::uint32_t index);
// Only the actor the handle was made for: a stale handle removes nothing.
void RemoveActorByHandle(ActorHandle handle);
void UnlistUnitActor(CVeskDataBase* actor);
void RemoveShowcaseWeapons();
inline void RemoveAllShowcaseWeapons() { RemoveShowcaseWeapons(); }
void RemoveAllShots();
void RemoveAllDropItems();
void RemoveAllKind80Actors();
// Every pick-up item actor (kinds 77, 79 and 80), as a battle's end takes them off the
// field; the cursor stays.
void RemoveItemActors();
void RemoveCursorActor();
inline void RemoveCursor() { RemoveCursorActor(); }
