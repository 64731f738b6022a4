#pragma once
// Start-up proofs over the battle's physics scene: a one-part ragdoll built and posed,
// and a short settling run of a stack of boxes on a floor stepped with sleeping on, each
// with one log line on how it ended; the scene is then emptied again.

void RunBattlePhysicsTrial();
