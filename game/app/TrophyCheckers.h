#pragma once
// The trophy checkers over the save data and the battle, and the world the trophy
// manager reaches them through.
#include "game/main/TrophyManager.h"

// The 50 checker entries; 35 stays empty until the battle keeps a unit's state byte
// and gauge activation count.
const TrophyChecker* TrophyCheckerTable();
const TrophyWorld& GameTrophyWorld();
