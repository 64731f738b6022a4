#pragma once
// The battle's answers to the camera: the stage's wall, ground, ceiling and water
// queries for the camera's collision correction, installed while the battle's camera
// manager runs, and the placement of view 0 behind the player's unit.
#include <cstdint>

void InstallBattleCameraQueries();
void RemoveBattleCameraQueries();
// View 0 behind player 0's unit along its facing, at its army's start before its actor
// is spawned (nothing without a camera manager or a unit).
void PlaceViewBehindPlayer();
