#pragma once
// A short settling run at start-up: a stack of boxes on a floor in the battle scene,
// stepped with sleeping on, and one log line on how it ended; the scene is then
// emptied again.

void RunBattlePhysicsTrial();
