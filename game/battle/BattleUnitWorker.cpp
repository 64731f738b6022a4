#include "game/battle/BattleUnitWorker.h"

#include "game/battle/AlgArmy.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleUnitSimulation.h"
#include "game/main/Main.h"
#include "source/system/Random.h"

std::uint32_t CBattleUnitWorker::WorkerEntry(void* self) {
    RegisterAlgoUpdateThread();
    static_cast<CBattleUnitWorker*>(self)->Run();
    return 0;
}

bool CBattleUnitWorker::Start() {
    if (m_started) return true;
    m_started = m_thread.Start(&CBattleUnitWorker::WorkerEntry, "ThreadUpdateAlgo", 0, 4, 0x20000);
    // The thread waits for its first kick, so the argument is in place before any run.
    if (m_started) m_thread.SetArgument(this);
    return m_started;
}

void CBattleUnitWorker::Stop() {
    Wait();
    if (m_started) {
        m_thread.Stop();
        m_started = false;
    }
}

// The AI's own update: the density slice, the thinks and the stamp.
void RunAlgUpdate(float dt) {
    if (CAlgManager* ai = GetAlgManager()) {
        ai->CountStep();
        ai->Update(dt);
    }
}

void CBattleUnitWorker::Run() {
    const CRandomSequenceScope sequence(&m_randomState);
    // A battle whose time stands still (flag 20) gives the worker nothing to do.
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && (env->GetFlags() & (1ull << 20)) != 0) {
        ++m_runs;
        return;
    }
    RunAlgUpdate(m_dt);
    if (AreaRouteTable* routes = GetAreaRouteTable()) routes->StepOnAlgoThread();
    UpdateBattleUnits(m_dt, m_sorter);
    ++m_runs;
}

void CBattleUnitWorker::Kick(float dt, CArmyUnitSorter* sorter) {
    Wait();
    m_dt = dt;
    m_sorter = sorter;
    if (!m_started) {
        // Without a thread the caller runs the pass itself, outside the AI phase, so
        // the conditions it adds pass the guard as the caller's own.
        Run();
        return;
    }
    if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) conditions->BeginAlgoPhase();
    m_kicked = true;
    m_thread.Kick();
}

void CBattleUnitWorker::Wait() {
    if (!m_kicked) return;
    m_thread.WaitIdle();
    m_kicked = false;
    if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) conditions->EndAlgoPhase();
}
