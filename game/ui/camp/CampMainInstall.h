#pragma once
// Hands the battle HUD the camp main screen's entry points, so that a scene without
// combat makes, steps, draws and frees the camp with its HUD.
void InstallCampMainScreen();
void RemoveCampMainScreen();
