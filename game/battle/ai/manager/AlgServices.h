#pragma once
// What the action modules and the battle world tell the army AIs: hits, break-offs,
// motion events of actors, calls to nearby armies. Each does nothing without the AI
// manager, for slots of 536 or more and for armies whose AI is not running.
#include "engine/math/MathTypes.h"

#include <cstdint>

// A hit of the attacker's actor on the victim's: the victim's army hears of its attacker
// (event 7, with 25 when marked) and, unless the attacker's node asks for none, the
// attacker's army of its hit (event 14). Only between the two sides.
void NotifyAttack(std::uint32_t attackerActor, std::uint32_t victimActor, bool strong, bool marked, bool noHitEvent);
// The source makes itself noticed (kind 0..8): the other side's running armies that
// notice it (kind 8: all of them) are alerted, unless a committed army following a
// command 1 hears a source of role 4.
void NotifyAlert(std::uint32_t sourceActor, std::int32_t kind);
// The sorter's far actor leaves its unit, unless the unit keeps it (a guard role, family
// 49, a party member, monster 32, or a node that may not be left).
void ReleaseFarActor(std::uint32_t actor);
// A condition of the break-off type from the source on the target: the target's group
// dissolves and its army hears of it.
void NotifyBreakOff(std::uint32_t sourceActor, std::uint32_t targetActor);
void NotifyBreakOffBySlot(std::uint32_t sourceSlot, std::uint32_t targetSlot);
void RaiseResetEventForActor(std::uint32_t actor);
void RaiseHitMarkEventForActor(std::uint32_t actor);
// Armies of the side near the point that are free or hurt enough answer a call of the
// source (event 18); a source of 536 or more calls nobody.
void SignalNearbyArmies(std::int32_t side, const Vector4& position, std::uint32_t sourceSlot);
// The unit behind an actor index (536 none).
std::uint32_t GetUnitSlotOfActor(std::uint32_t actor);

// A deferred unit request: monster id (below 200) at the offset from the unit, run by the
// battle world's next step; false without a battle world or with the list full.
bool QueueDeferredSummon(std::uint32_t unitSlot, const Vector4& offset, std::uint32_t monsterId);
// The monster at the offset in front of the unit, else turned by 90, 180 and 270 degrees,
// on level ground; while battle time stands still the scene is handed the summon to make
// later. The new unit's slot, or 536.
std::uint32_t SummonNearUnit(std::uint32_t unitSlot, const Vector4& offset, std::uint32_t monsterId);

// The army-unit sorter's class for an actor (1 near, 2 middle distance, 3): any other
// value, or the class it has, changes nothing.
void SetActorUpdateClass(std::uint32_t actor, std::int32_t updateClass);
// The position's field cell: whether it splits into two levels (kind 5), and whether the
// position lies on its second area (also when both areas are one). False off the field.
bool QueryCellLevel(const Vector4& position, bool* twoLevelCell, bool* onSecondArea);
