#include "engine/physics/PhysStepThread.h"

#include "platform/Sync.h"
#include "platform/Thread.h"

namespace fzgl {

namespace {

constexpr std::size_t kPhysThreadStackBytes = 65535;

// A step hands work to its worker and back dozens of times, and most batches run for
// less time than a sleeping thread takes to be woken. So each side first yields a few
// dozen times, watching the counters, and sleeps on the event only when the other is
// slower than that: two threads still on their cores then hand over without a wake-up,
// and on a busy machine the yields let other threads run meanwhile.
constexpr int kPhysHandoffYields = 64;

template <typename Ready>
void YieldUntil(Ready ready) {
    for (int i = 0; i < kPhysHandoffYields && !ready(); ++i) plat::YieldThread();
}

// Priorities are signed steps around normal (index 3).
int PhysPriorityIndex(int32_t priority) {
    const int index = 3 + priority;
    return index < 0 ? 0 : index > 6 ? 6 : index;
}

}  // namespace

bool CreatePhysThread(S_PHYS_STEP_THREAD* record, uint32_t (*entry)(void*), int32_t priority) {
    record->startEvent = plat::CreateEvent(false, false);
    record->doneEvent = plat::CreateEvent(true, true);
    record->thread = nullptr;
    record->kicks.store(0);
    record->done.store(1);
    record->kicksSeen = 0;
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
        record->stopFlag.store(1);
        plat::ResetEvent(record->doneEvent);
        record->done.store(0);
        plat::SetEvent(record->startEvent);
        record->kicks.fetch_add(1);
        plat::JoinThread(record->thread);
        plat::CloseThread(record->thread);
        record->thread = nullptr;
    }
    if (record->startEvent != nullptr) plat::CloseEvent(record->startEvent);
    if (record->doneEvent != nullptr) plat::CloseEvent(record->doneEvent);
    record->startEvent = record->doneEvent = nullptr;
}

// The event stays the one that wakes and orders: the counters only say when waiting on
// it will not sleep.
void WaitPhysThreadStart(S_PHYS_STEP_THREAD* record) {
    YieldUntil([record] { return record->kicks.load(std::memory_order_acquire) != record->kicksSeen; });
    plat::WaitEvent(record->startEvent, plat::kInfinite);
    record->kicksSeen = record->kicks.load(std::memory_order_acquire);
}

void SignalPhysThreadDone(S_PHYS_STEP_THREAD* record) {
    plat::SetEvent(record->doneEvent);
    record->done.store(1, std::memory_order_release);
}

void KickPhysThread(S_PHYS_STEP_THREAD* record) {
    plat::ResetEvent(record->doneEvent);
    record->done.store(0, std::memory_order_release);
    plat::SetEvent(record->startEvent);
    record->kicks.fetch_add(1, std::memory_order_release);
}

void WaitPhysThreadDone(S_PHYS_STEP_THREAD* record) {
    YieldUntil([record] { return record->done.load(std::memory_order_acquire) != 0; });
    plat::WaitEvent(record->doneEvent, plat::kInfinite);
}

bool TakePhysStopRequest(S_PHYS_STEP_THREAD* record) {
    int32_t expected = 1;
    return record->stopFlag.compare_exchange_strong(expected, 0);
}

}  // namespace fzgl
