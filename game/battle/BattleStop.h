#pragma once
// Ending or pausing the fighting: the stop for an event or the battle's end, and
// whether the player's side still stands.
#include <cstdint>

// Nothing once the battle flags hold bit 8; before the frame applies the queued bit a
// second call runs every step again. Keep-input leaves the action map and the game
// stick as they are.
void StopBattleForEvent(bool keepInput);
bool IsPlayerSideIntact();
// A talk's voice is playing on voice channel 0: an event's while the battle is
// suspended (flag 20), else a paragraph's.
bool IsTalkVoicePlaying();
