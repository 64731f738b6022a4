#pragma once
// The AI navigation of the stand-in battle until the battle AI runs: the stage's area
// package is loaded into its area data, the AI manager (made here when the battle has
// none) builds its navigation layers and clears its path-search pool, and one route of
// the test battle is worked out and logged: from the player's side's unit towards the
// first enemy, the next area, whether it is reachable, the first route cell and a
// standing place, and how many battle points are active. Each step runs one density step over the AI's armies.
#include <cstdint>

class CStageManager;

struct SStandInNavigation {
    bool built = false;
    std::uint32_t nextArea = 160;
    bool reachable = false;
    bool routed = false;
    std::uint32_t routeX = 0;
    std::uint32_t routeZ = 0;
    std::uint32_t routeArea = 160;
    std::uint32_t obstacleCells = 0;
    std::uint32_t densitySteps = 0;
    // Of the battle's 64 battle points, those active when the layers were built.
    std::uint32_t activeBattlePoints = 0;
};

void BeginStandInNavigation(CStageManager& stage);
void StepStandInNavigation();
void EndStandInNavigation();
SStandInNavigation GetLastStandInNavigation();
