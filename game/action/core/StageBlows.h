#pragma once
// What the stage's breakable pieces read of the attack object that struck them: where
// the blow landed, which way it travelled, whose it was and how hard it hits, and the
// mark of a blow that lands only once.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SActorAttackInfo {
    Vector4 position;
    Vector4 direction;
    std::uint32_t team;  // the attacking army's index, 536 none
    std::int32_t player; // 0 or 1, -1 none
    float power;
    std::uint8_t attributes;
    std::uint8_t flags; // bit 0: a unit's blow
};

// False when the actor is no attack object (kinds 47..76) or carries no attack record.
bool GetActorAttackInfo(std::int32_t actorIndex, SActorAttackInfo* out);
// Only attack objects whose record has no re-hit interval and whose owner is alive land
// once; any other actor is never spent.
bool IsSingleHitAttackSpent(std::int32_t actorIndex);
void MarkSingleHitAttackSpent(std::int32_t actorIndex);
