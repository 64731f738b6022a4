/*
 * Works out one sample route through the AI's navigation layers, then steps the AI manager frame
 * by frame and logs its counters at the end. Begin, Step and End share two file-level objects: a
 * manager that is made only when no instance exists, and a result record. Begin has to run first,
 * since it makes sure there is a manager for Step and End to find through
 * CAlgManager::GetInstance(). End logs before it tears anything down, and the record stays
 * readable afterwards.
 */
#include "game/app/StandInNavigation.h"

#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/RouteCells.h"
#include "game/stage/StageManager.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

#include <memory>

namespace {

// Stays null when a manager already existed, which is how End knows whether the teardown is its
// job.
std::unique_ptr<CAlgManager> g_standInAi;
SStandInNavigation g_standInNavigation;
// The test battle's player-side unit and the first enemy.
constexpr std::uint32_t kStandInNavFrom = 13;
constexpr std::uint32_t kStandInNavTo = 10;

SAlgCell StandInNavCell(const CArmy& army) {
    const SFieldCellPos c = PositionToFieldCell(army.GetPosition().x, army.GetPosition().z);
    return {c.x, c.z, GetAreaIndexAtPosition(army.GetPosition())};
}

} // namespace

void BeginStandInNavigation(CStageManager& stage) {
    // The loops below add to their counters, so the last run's numbers have to go first. Without
    // two active armies the route fields keep these defaults.
    g_standInNavigation = SStandInNavigation{};
    // A failed load does not stop the set-up; the flag only picks the word in the log line.
    const bool packaged = stage.LoadAreaData(0);
    if (CAlgManager::GetInstance() == nullptr) {
        g_standInAi = std::make_unique<CAlgManager>();
        // Published at once, because the GetInstance() below is dereferenced straight away.
        CAlgManager::SetInstance(g_standInAi.get());
        // The manager came after the battle's load, which would have taken the files.
        LogPrintf(GetLog(), "AI Manager : %u behaviour files held\n", g_standInAi->PreloadBehaviourFiles());
    }
    CAlgManager& ai = *CAlgManager::GetInstance();
    // The route search further down is handed both objects, so they are prepared before it.
    ai.m_pathHelper.Build();
    ai.m_pathSearch.Init();
    // The battle starts: the AI takes the party the set-up placed.
    ai.SetupParty();
    LogPrintf(GetLog(), "AI Manager : party of %u, party bonus %.2f\n", ai.m_director.m_partyCount,
              static_cast<double>(ai.GetPartyBonus()));
    SStandInNavigation& nav = g_standInNavigation;
    nav.built = true;
    for (std::uint32_t z = 0; z < CAlgNavGrid::kCoarse; ++z)
        for (std::uint32_t x = 0; x < CAlgNavGrid::kCoarse; ++x) nav.obstacleCells += ai.m_pathHelper.GetObstacleHeight(x, z) != 0 ? 1 : 0;
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* from = battle != nullptr ? battle->GetArmyOrNull(kStandInNavFrom) : nullptr;
    const CArmy* to = battle != nullptr ? battle->GetArmyOrNull(kStandInNavTo) : nullptr;
    if (from != nullptr && to != nullptr && from->IsActive() && to->IsActive()) {
        const SAlgCell a = StandInNavCell(*from), b = StandInNavCell(*to);
        nav.nextArea = NextAreaToward(a.area, b.area, true, 0);
        nav.reachable = IsAreaReachable(a.area, b.area, 0);
        S_ALG_CELL_RULES rules;
        rules.checkObstacles = 1;
        SAlgCell step;
        // The step is copied out whether or not one was found, so the route cell means something
        // only while routed is true; otherwise the log adds "(no step)".
        nav.routed = NextRouteCell(ai.m_pathSearch, ai.m_pathHelper, a, from->GetPosition(), b, to->GetPosition(),
                                   kNoCrossingSeed, rules, &step);
        nav.routeX = step.x;
        nav.routeZ = step.z;
        nav.routeArea = step.area;
    }
    for (std::uint32_t i = 0; i < CBattle::kWaveCount; ++i) nav.activeBattlePoints += IsBattlePointActive(i) ? 1 : 0;
    LogPrintf(GetLog(),
              "AI Navigation : area package %s, raised cells %u, next area %u, %s, route cell (%u, %u) area %u%s, "
              "battle points active %u\n",
              packaged ? "loaded" : "absent", nav.obstacleCells, nav.nextArea, nav.reachable ? "reachable" : "not reachable",
              nav.routeX, nav.routeZ, nav.routeArea, nav.routed ? "" : " (no step)", nav.activeBattlePoints);
}

// The AI's stepping-thread phase; its density slice runs on the worker.
void StepStandInNavigation() {
    if (CAlgManager* ai = CAlgManager::GetInstance()) {
        // The frame step counts sixtieths of a second: a step of 2 passes about 0.033.
        ai->PreUpdate(static_cast<float>(GetFrameStep()) / 60.0f);
        ++g_standInNavigation.densitySteps;
    }
}

void EndStandInNavigation() {
    if (const CAlgManager* ai = CAlgManager::GetInstance()) {
        std::uint32_t running = 0;
        std::uint32_t crowds = 0, chasing = 0;
        for (std::uint32_t slot = 0; slot < CAlgManager::kArmyCount; ++slot) running += ai->GetArmy(slot)->IsRunning() ? 1 : 0;
        for (const CAlgMob& mob : ai->m_mobs) {
            crowds += mob.IsActive() ? 1 : 0;
            // Counts a subset of the active movers, so it cannot exceed crowds.
            chasing += mob.IsActive() && mob.m_command != 0 ? 1 : 0;
        }
        LogPrintf(GetLog(), "AI Manager : running armies %u, crowd movers %u (%u chasing), update stamp %u, pre-updates %u, crowd pressure %.2f\n",
                  running, crowds, chasing, ai->GetUpdateStamp(), g_standInNavigation.densitySteps,
                  static_cast<double>(ai->GetCrowdPressure()));
        std::uint32_t inNode = 0, acting = 0;
        for (std::uint32_t slot = 0; slot < CAlgManager::kArmyCount; ++slot) {
            const CAlgArmy* army = ai->GetArmy(slot);
            inNode += army->m_programNode != nullptr ? 1 : 0;
            // Action 0 counts as running; only a negative value means none.
            acting += army->m_programAction >= 0 ? 1 : 0;
        }
        LogPrintf(GetLog(), "AI Think : %u tree walks over %u updates, %u armies in a node, %u running an action, %u foes scanned\n",
                  ai->m_thinker.m_thinkCount, ai->GetStepCounter(), inNode, acting, ai->m_thinker.m_foesScanned);
        LogPrintf(GetLog(), "AI Manager : %u notices from the actor jobs applied, %u dropped\n", ai->m_notices.GetApplied(),
                  ai->m_notices.GetDropped());
    }
    if (g_standInAi != nullptr) g_standInAi->TermBattle();
    // The pointer is withdrawn before the object is freed, or GetInstance() would go on handing
    // out a dead manager. The comparison leaves a different manager, installed in the meantime, in
    // place.
    if (g_standInAi != nullptr && CAlgManager::GetInstance() == g_standInAi.get()) CAlgManager::SetInstance(nullptr);
    g_standInAi.reset();
}

// Hands out a copy, which later steps do not change.
SStandInNavigation GetLastStandInNavigation() { return g_standInNavigation; }
