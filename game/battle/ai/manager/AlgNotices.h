#pragma once
// What the actor update tells the army AIs while its jobs run side by side: each job
// appends to its own queue, and the stepping thread applies the queues in job order
// once the jobs and the AI worker are idle, so two jobs hitting one army never race on
// its events and the order of the events does not depend on the threads' timing.
#include <cstdint>

struct SAlgNotice {
    // kRecordFlag: flag 26 of the AI army record whose index is targetActor.
    // kOrder: the AI army of index sourceActor takes the order on the unit slot
    // targetActor; strong resets its requests.
    enum Kind : std::uint8_t { kAttack, kBreakOff, kResetEvent, kHitMarkEvent, kAlert, kRecordFlag, kOrder };
    Kind kind = kAttack;
    std::uint8_t strong = 0;
    // The alert's kind (0..8).
    std::int8_t alertKind = 0;
    std::uint32_t sourceActor = 316;
    std::uint32_t targetActor = 316;
    std::int32_t order = 0;
};

class CAlgNoticeQueues {
public:
    static constexpr std::uint32_t kJobs = 5;
    static constexpr std::uint32_t kCapacity = 256;

    // Only the thread running the job appends to its queue. A full queue drops the
    // notice (counted); a job outside 0..4 has no queue.
    bool Push(std::uint32_t job, const SAlgNotice& notice);
    // Every queue in job order, each in the order it was filled; then all are empty.
    void Apply();
    void Clear();
    std::uint32_t GetPending() const;
    std::uint32_t GetDropped() const { return m_dropped; }
    std::uint32_t GetApplied() const { return m_applied; }

private:
    SAlgNotice m_notices[kJobs][kCapacity];
    std::uint32_t m_counts[kJobs] = {};
    std::uint32_t m_droppedByJob[kJobs] = {};
    std::uint32_t m_dropped = 0;
    std::uint32_t m_applied = 0;
};

// The entry of the actor update: inside a job pass the notice waits in the job's
// queue; on the AI worker, or without a manager's queues, it takes effect at once.
void PostAlgNotice(const SAlgNotice& notice);
