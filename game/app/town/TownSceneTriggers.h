#pragma once
// The town manager's triggers as the battle scene fires them. The town manager lives
// above the scene (its rules reach the story and the camp's screens), so the scene
// fires them through its slots and the battle frame answers here.
#include <cstdint>

// The area rules of a scene without combat (the state before the battle's opening):
// the families they will place get their unit types, then the rules place them (the
// camp's keepers at their counters) as units of the scene's battle world. The
// placement services stand only for that pass, so the ones the camp's markers install
// afterwards stay the camp's own. Nothing without a town manager or a battle world.
void FireSceneAreaTriggers(std::uint8_t value);
