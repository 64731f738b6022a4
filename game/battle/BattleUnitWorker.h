#pragma once
// The battle's AI worker, "ThreadUpdateAlgo": the battle step kicks it after the
// battle world's update and waits for it before the collision phases. One run counts
// the AI's step and runs the AI manager's update, advances the area distance tables by
// their share and simulates the units without actors; under battle flag 20 it does
// nothing. Between the kick and the wait the condition manager is in its
// AI phase, so conditions are added from the worker alone.
#include "source/system/ThreadObject.h"

#include <cstdint>

class CArmyUnitSorter;

// The AI manager's worker phase with the step's AI time; nothing without a manager.
void RunAlgUpdate(float dt);

class CBattleUnitWorker {
public:
    CBattleUnitWorker() = default;
    ~CBattleUnitWorker() { Stop(); }
    CBattleUnitWorker(const CBattleUnitWorker&) = delete;
    CBattleUnitWorker& operator=(const CBattleUnitWorker&) = delete;

    // False when the thread cannot be made: each kick then runs the pass at once.
    bool Start();
    void Stop();
    // dt is the step's AI time in seconds; the sorter (may be null) gets its unit
    // entries refreshed by the pass.
    void Kick(float dt, CArmyUnitSorter* sorter);
    void Wait();
    std::uint32_t GetRunCount() const { return m_runs; }

    // The worker's pass; public for the tests and the benchmark.
    void Run();

private:
    static std::uint32_t WorkerEntry(void* self);

    CThreadObject m_thread;
    bool m_started = false;
    bool m_kicked = false;
    float m_dt = 0.0f;
    CArmyUnitSorter* m_sorter = nullptr;
    std::uint32_t m_runs = 0;
    // The passes draw from this sequence of their own, never from the shared one.
    std::uint32_t m_randomState = 0;
};
