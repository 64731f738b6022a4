#pragma once
// Hands the battle HUD the camp main screen's entry points, so that a scene without
// combat makes, steps, draws and frees the camp with its HUD, and the camp its real
// neighbours (the world map, the conversations, the field's markers and panels).
void InstallCampMainScreen();
void RemoveCampMainScreen();
