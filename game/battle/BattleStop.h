#pragma once
// Ending or pausing the fighting: the stop for an event or the battle's end, and
// whether the player's side still stands.
#include <cstdint>

// Nothing once the battle flags hold bit 8; before the frame applies the queued bit a
// second call runs every step again. Keep-input leaves the action map and the game
// stick as they are.
void StopBattleForEvent(bool keepInput);
bool IsPlayerSideIntact();
