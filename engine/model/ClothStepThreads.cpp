/*
 * Tallies cloth set steps by kind of set and by whether the stepping thread has the role that kind
 * expects, which the thread declares beforehand in its own thread-local slot.
 */
#include "engine/model/ClothStepThreads.h"

#include <atomic>

namespace fzgl {

namespace {

thread_local EClothStepThread t_role = EClothStepThread::Other;
std::atomic<std::uint64_t> g_actorOnWorkers{0}, g_actorElsewhere{0}, g_stageOnBattleStep{0}, g_stageElsewhere{0};

} // namespace

void DeclareClothStepThread(EClothStepThread role) { t_role = role; }

EClothStepThread CurrentClothStepThread() { return t_role; }

void RecordClothSetStep(bool stageSet) {
    const EClothStepThread home = stageSet ? EClothStepThread::BattleStep : EClothStepThread::ClothWorker;
    std::atomic<std::uint64_t>& count = stageSet ? (t_role == home ? g_stageOnBattleStep : g_stageElsewhere)
                                                 : (t_role == home ? g_actorOnWorkers : g_actorElsewhere);
    // Relaxed order is enough: the counters guard no other data.
    count.fetch_add(1, std::memory_order_relaxed);
}

// The four loads are separate, so a read during stepping can mix slightly different moments.
S_CLOTH_STEP_THREADS ReadClothStepThreads() {
    S_CLOTH_STEP_THREADS s;
    s.actorOnWorkers = g_actorOnWorkers.load(std::memory_order_relaxed);
    s.actorElsewhere = g_actorElsewhere.load(std::memory_order_relaxed);
    s.stageOnBattleStep = g_stageOnBattleStep.load(std::memory_order_relaxed);
    s.stageElsewhere = g_stageElsewhere.load(std::memory_order_relaxed);
    return s;
}

} // namespace fzgl
