#pragma once
// The single actors game code places around the battle: the ruler stone, the two
// curve objects, the cursor and the drop items a reward leaves. Called on the thread
// that steps the frame, never while the parallel update writes the spawn lists.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct CRewardItem;

// Value 0..31.
void SpawnRulerStone(std::int32_t value, const Vector4& position, const Vector4& rotation);
// Army slot 0..535.
void SpawnCurveIO(const Vector4& position, const Vector4& rotation, std::uint32_t armySlot);
void SpawnCurveCharaChange(const Vector4& position, const Vector4& rotation, std::uint32_t armySlot);
// Created at once, only while no cursor actor exists.
void SpawnCursorActor(const Vector4& position, const Vector4& rotation);
inline void SpawnRulerStoneAt(std::int32_t value, const Vector4& position, const Vector4& rotation) {
    SpawnRulerStone(value, position, rotation);
}
inline void SpawnCurveIOAt(const Vector4& position, const Vector4& rotation, std::uint32_t armySlot) {
    SpawnCurveIO(position, rotation, armySlot);
}
inline void SpawnCurveCharaChangeAt(const Vector4& position, const Vector4& rotation, std::uint32_t armySlot) {
    SpawnCurveCharaChange(position, rotation, armySlot);
}
inline void SpawnCursorAt(const Vector4& position, const Vector4& rotation) { SpawnCursorActor(position, rotation); }

// An actor of a spawn kind (4 and 6 projectiles, 7 a rescue's pulse) at a position
// with a rotation. Which actor each spawn kind makes is not settled in this layer yet:
// until it is, nothing is made and the answer is false.
bool SpawnActorOfKind(std::int32_t kind, const Vector4& position, const Vector4& rotation, std::uint32_t flags,
                      std::int32_t extra);

// One drop actor for the reward item. When no drop can be made (no id free, or the
// spawn list full) one piece of the reward is taken at once, so none is lost.
void SpawnDropItem(const CRewardItem& item, const Vector4& position, float yaw, float angle, float angleValueA,
                   float angleValueB, std::int32_t objectValueA, bool immediate);
// Money bursts into its pieces in random directions; other items are thrown once,
// away from player 0 (plain kinds straight). Nothing without a drop look 0..99.
void DropRewardItem(const CRewardItem& item, const Vector4& position, float yaw, std::int32_t objectValueA);
