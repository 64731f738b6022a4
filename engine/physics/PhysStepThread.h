#pragma once
// A physics thread record: an auto-reset start event, a manual-reset done event, the
// thread and its stop flag. Kicking clears done and sets start.
#include <atomic>
#include <cstdint>

namespace plat {
struct Event;
struct Thread;
}  // namespace plat

namespace fzgl {

class CPhysScene;

struct S_PHYS_STEP_THREAD {
    plat::Event* startEvent;
    plat::Thread* thread;
    plat::Event* doneEvent;
    std::atomic<int32_t> stopFlag;
    void* user;
};

// The thread is made suspended with a 65,535-byte stack; on failure the record is closed.
bool CreatePhysThread(S_PHYS_STEP_THREAD* record, uint32_t (*entry)(void*), int32_t priority);
void ClosePhysThread(S_PHYS_STEP_THREAD* record);
void WaitPhysThreadStart(S_PHYS_STEP_THREAD* record);
void SignalPhysThreadDone(S_PHYS_STEP_THREAD* record);
void KickPhysThread(S_PHYS_STEP_THREAD* record);
// The kicker's wait for the thread's done event.
void WaitPhysThreadDone(S_PHYS_STEP_THREAD* record);
// Atomically takes a stop request (1 -> 0); true when there was one.
bool TakePhysStopRequest(S_PHYS_STEP_THREAD* record);

}  // namespace fzgl
