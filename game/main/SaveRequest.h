#pragma once
// The menus' way to save the current game: starts a write of the save-data job with
// the pads locked and keeps the result of the last save until the next one.
#include <atomic>
#include <cstdint>

class CSaveRequest {
public:
    enum Result : std::int32_t { kNone = -1, kRunning = 0, kSucceeded = 1, kFailed = 2 };

    static CSaveRequest* Instance();

    // Waits for a save still running, then saves the current game; fails at once
    // (pads left unlocked) while no save image is loaded.
    void Start();
    // True while a save runs; once the job is idle the save is finished: its result
    // taken and the pads unlocked.
    bool Poll();
    std::int32_t GetResult() const { return m_result.load(); }

    // Marks a save as running without starting one (screens that watch a save
    // started elsewhere).
    void Begin() { m_result.store(kRunning); }
    // Tests stand in for the save-data job's busy answer; null restores the job's own.
    static void SetJobBusyProbe(bool (*probe)());
    // The screen's half-dark overlay shown while a save runs: the UI installs it (null:
    // none); called with true when a save starts and false when it is finished.
    using OverlayHook = void (*)(bool on);
    static void SetOverlayHook(OverlayHook hook);

private:
    void Finish();

    std::atomic<std::int32_t> m_result{kNone};
};
