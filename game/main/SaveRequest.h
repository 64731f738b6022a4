#pragma once
// The save request state that screens poll while a save is written. Least slice: the
// request is marked when a save begins and polled until the save-data job is no
// longer busy; recording the result, the saving icon and the pad lock come with the
// save screens.
class CSaveRequest {
public:
    static CSaveRequest* Instance();

    void Begin() { m_running = true; }
    // True while a save runs; once the job is idle the request ends and it answers false.
    bool Poll();

    // Tests stand in for the save-data job's busy answer; null restores the job's own.
    static void SetJobBusyProbe(bool (*probe)());

private:
    bool m_running = false;
};
