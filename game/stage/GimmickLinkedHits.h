#pragma once
// Attacks on battle units bound to a gimmick go to the gimmick instead: breakable walls
// of type 18 and breakable gates (55, 56) take them. The units' attacks are resolved on
// the AI worker while the stage steps elsewhere, so the hits wait in a small locked queue
// and reach their gimmicks in the battle step's hit delivery, on the frame-step thread.
#include "game/stage/GimmickBasic.h"

#include <cstdint>

// Whether the gimmick's type takes the hits meant for its bound units.
bool TakesLinkedUnitHits(std::int32_t type);
// False only when the queue is full (the hit is dropped) or the id is none.
bool QueueLinkedGimmickHit(std::int32_t id, const SGimmickAttack& attack);
// Every queued hit to every gimmick of its id that takes it, in the order queued; the
// queue empties (without a manager the hits are dropped). How many gimmicks took one.
std::uint32_t DeliverLinkedGimmickHits();
std::uint32_t GetQueuedLinkedGimmickHits();
// The stage's unload: what no step delivered is dropped.
void ClearLinkedGimmickHits();
