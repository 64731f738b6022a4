#pragma once
// Stage work in the background, one job at a time, on the "BackRead" thread: a job is a
// step function called once per scheduler turn, a given number of times (0: until
// cancelled), then a completion function. Jobs wait a number of frames before they may
// start and start in the order they were queued.
//
// Locks: the queue's lock guards the slots and the current job. The frame update
// releases it before handing the step to the scheduler, and the completion (run under
// the scheduler) takes it: the order is always scheduler, then queue.
#include <cstdint>
#include <mutex>

struct StageJobSlot {
    using StepFunction = void (*)(std::uint32_t parameter, std::uint32_t stepIndex);
    using CompletionFunction = void (*)(std::uint32_t key, std::uint32_t parameter);
    static constexpr std::uint32_t kNoId = 0x10000;

    StageJobSlot() { Reset(); }
    void Reset() {
        key = parameter = 0xFFFFFFFFu;
        step = nullptr;
        completion = nullptr;
        delay = stepCount = stepIndex = 0;
        id = kNoId;
    }
    bool IsFree() const { return id == kNoId; }

    std::uint32_t key;
    StepFunction step;
    CompletionFunction completion;
    std::uint32_t delay;
    std::uint32_t parameter;
    std::uint32_t stepCount;
    std::uint32_t stepIndex;
    std::uint32_t id;
};

class CStageJobQueue {
public:
    static constexpr std::uint32_t kSlots = 16;
    static constexpr std::uint32_t kIdModulus = 65535;
    static constexpr std::uint32_t kNoId = StageJobSlot::kNoId;
    static constexpr std::uint32_t kStepPriority = 32;

    static void Create();
    static bool Exists();
    static void Destroy();
    static void Reset();
    static void CancelPendingStep();
    static std::uint32_t Add(std::uint32_t key, StageJobSlot::StepFunction step,
                             StageJobSlot::CompletionFunction completion, std::uint32_t parameter,
                             std::uint32_t stepCount, std::uint32_t delay);
    static bool IsQueued(std::uint32_t id);
    static bool Cancel(std::uint32_t id);
    // Once per frame: counts the delays down by the frame step and starts the oldest
    // job whose delay has run out when none is running.
    static void Update();
    static std::uint32_t GetActiveCount();
    // The running job's id, kNoId when none runs.
    static std::uint32_t GetRunningId();

private:
    StageJobSlot* FindSlot(std::uint32_t id);
    void FreeSlot(StageJobSlot* slot);
    void ClearCurrent() { m_current.Reset(); }
    // The scheduler's request and its callback.
    static void RunStep();
    static void OnStepDone(std::uint32_t state, std::uint32_t elapsed);

    StageJobSlot m_slots[kSlots];
    StageJobSlot* m_free[kSlots] = {};
    std::uint32_t m_nextId = 0;
    std::uint32_t m_freeCount = 0;
    std::uint32_t m_activeCount = 0;
    std::uint32_t m_scanStart = 0;
    std::mutex m_lock;
    StageJobSlot m_current;
};
