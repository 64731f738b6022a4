#pragma once
// The save-data job. Least slice: the job is not made yet, so it is never busy; the
// job itself and its requests come with the save-data part.

class CSaveDataJob {
public:
    // Polls the job, then answers whether a save is being written; false without a job.
    static bool IsBusy();
};
