/*
 * Starts, drives and stops a worker thread through two events and a flag in its record. A kick
 * sets start, the worker wakes from WaitPhysThreadStart, works and signals done, and the kicker
 * waits for that. Closing wakes the worker through the same start event, so its entry must check
 * TakePhysStopRequest after waking and return, or the join never ends.
 */
#include "engine/physics/PhysStepThread.h"

#include "platform/Sync.h"
#include "platform/Thread.h"

namespace fzgl {

namespace {

constexpr std::size_t kPhysThreadStackBytes = 65535;

// Priorities are signed steps around normal (index 3).
int PhysPriorityIndex(int32_t priority) {
    const int index = 3 + priority;
    return index < 0 ? 0 : index > 6 ? 6 : index;
}

}  // namespace

// stopFlag and user are not written here, so the caller sets them first: the thread may read them
// as soon as it is resumed.
bool CreatePhysThread(S_PHYS_STEP_THREAD* record, uint32_t (*entry)(void*), int32_t priority) {
    record->startEvent = plat::CreateEvent(false, false);
    record->doneEvent = plat::CreateEvent(true, true);
    record->thread = nullptr;
    if (record->startEvent != nullptr && record->doneEvent != nullptr)
        record->thread = plat::CreateThreadSuspended(entry, record, kPhysThreadStackBytes);
    if (record->thread == nullptr) {
        ClosePhysThread(record);
        return false;
    }
    plat::SetThreadPriorityIndex(record->thread, PhysPriorityIndex(priority));
    plat::ResumeThread(record->thread);
    return true;
}

void ClosePhysThread(S_PHYS_STEP_THREAD* record) {
    if (record->thread != nullptr) {
        // Raised before start is set, so the woken worker finds the request.
        record->stopFlag.store(1);
        plat::ResetEvent(record->doneEvent);
        plat::SetEvent(record->startEvent);
        plat::JoinThread(record->thread);
        plat::CloseThread(record->thread);
        record->thread = nullptr;
    }
    if (record->startEvent != nullptr) plat::CloseEvent(record->startEvent);
    if (record->doneEvent != nullptr) plat::CloseEvent(record->doneEvent);
    record->startEvent = record->doneEvent = nullptr;
}

// Hand-overs in a step are mostly shorter than a wake-up: both waits spin briefly in the
// platform layer before they sleep.
void WaitPhysThreadStart(S_PHYS_STEP_THREAD* record) { plat::SpinWaitEvent(record->startEvent, plat::kInfinite); }

void SignalPhysThreadDone(S_PHYS_STEP_THREAD* record) { plat::SetEvent(record->doneEvent); }

void KickPhysThread(S_PHYS_STEP_THREAD* record) {
    // Cleared before the start signal: a quick worker could otherwise set done first and have it
    // wiped, leaving the kicker waiting for good.
    plat::ResetEvent(record->doneEvent);
    plat::SetEvent(record->startEvent);
}

void WaitPhysThreadDone(S_PHYS_STEP_THREAD* record) { plat::SpinWaitEvent(record->doneEvent, plat::kInfinite); }

bool TakePhysStopRequest(S_PHYS_STEP_THREAD* record) {
    int32_t expected = 1;
    return record->stopFlag.compare_exchange_strong(expected, 0);
}

}  // namespace fzgl
