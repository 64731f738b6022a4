// The solver thread of a link tree and its lock: the owner kicks, the thread runs one
// update per kick, and the owner waits for the done event before it touches the tree.
#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/model/ik/FbIkLinkTree.h"
#include "engine/model/ik/FbIkModule.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

namespace fzgl {

namespace {

constexpr uint32_t kSolverTag = 18;

// An update of the 18-link dynamic tree reaches about 4.5 KB deep under ASan and TSan
// (painted and scanned), far inside this.
constexpr std::size_t kSolverStackSize = 65535;

}  // namespace

// On failure the events made so far are closed again through Stop, so the caller has only the
// record to free. On success the thread is still suspended, with its priority already set, and the
// caller resumes it.
bool CFbIkSolverThread::Start(uint32_t (*entry)(void*), int32_t priority) {
    m_kickEvent = plat::CreateEvent(false, false);
    if (m_kickEvent == nullptr) return false;
    m_doneEvent = plat::CreateEvent(true, true);
    if (m_doneEvent == nullptr) {
        Stop();
        return false;
    }
    m_threadHandle = plat::CreateThreadSuspended(entry, this, kSolverStackSize);
    if (m_threadHandle == nullptr) {
        Stop();
        return false;
    }
    plat::SetThreadPriorityIndex(m_threadHandle, FbIkPriorityIndex(priority));
    return true;
}

void CFbIkSolverThread::Stop() {
    if (m_threadHandle != nullptr) {
        // The quit flag must be up before the kick. In the reverse order the thread could wake,
        // miss the flag, run an update and block in WaitKick, and the join would not return.
        RequestQuit();
        plat::ResetEvent(m_doneEvent);
        plat::SetEvent(m_kickEvent);
        plat::JoinThread(m_threadHandle);
        plat::CloseThread(m_threadHandle);
        m_threadHandle = nullptr;
    }
    if (m_kickEvent != nullptr) plat::CloseEvent(m_kickEvent);
    if (m_doneEvent != nullptr) plat::CloseEvent(m_doneEvent);
    m_kickEvent = nullptr;
    m_doneEvent = nullptr;
}

void CFbIkSolverThread::Kick() {
    // The reset comes before the kick: a short update could otherwise signal done first, the reset
    // would wipe that signal, and WaitDone would block for good.
    plat::ResetEvent(m_doneEvent);
    plat::SetEvent(m_kickEvent);
}

void CFbIkSolverThread::WaitDone() { plat::WaitEvent(m_doneEvent, plat::kInfinite); }
void CFbIkSolverThread::WaitKick() { plat::WaitEvent(m_kickEvent, plat::kInfinite); }
void CFbIkSolverThread::SignalDone() { plat::SetEvent(m_doneEvent); }
void CFbIkSolverThread::RequestQuit() { m_quitRequest.exchange(1); }

// Consumes the request: swaps 1 for 0 and returns true, or leaves 0 in place and returns false.
bool CFbIkSolverThread::TakeQuitRequest() {
    uint32_t expected = 1;
    return m_quitRequest.compare_exchange_strong(expected, 0);
}

uint32_t CFbIkSolverThread::ThreadMain(void* argument) {
    auto* record = static_cast<CFbIkSolverThread*>(argument);
    record->WaitKick();
    // The flag is tested after each wake and before the update, so a kick that comes with a quit
    // request runs no update.
    while (!record->TakeQuitRequest()) {
        record->m_owner->Update();
        record->SignalDone();
        record->WaitKick();
    }
    return 1;
}

// One block holds the mutex and, right behind it, its critical section, so Destroy ends both with
// a single Free.
CFbIkMutex* CFbIkMutex::Create(IMemoryAllocator* allocator) {
    void* memory = allocator->Alloc(sizeof(CFbIkMutex) + sizeof(plat::CriticalSection), S_ALLOC_INFO{kSolverTag, 0, 0});
    if (memory == nullptr) return nullptr;
    auto* mutex = static_cast<CFbIkMutex*>(memory);
    mutex->m_allocator = allocator;
    mutex->m_handle = new (static_cast<unsigned char*>(memory) + sizeof(CFbIkMutex)) plat::CriticalSection();
    mutex->m_handle->Initialize();
    return mutex;
}

void CFbIkMutex::Destroy() {
    m_handle->Delete();
    m_handle->~CriticalSection();
    m_allocator->Free(this);
}

void CFbIkMutex::Lock() { m_handle->Enter(); }
void CFbIkMutex::Unlock() { m_handle->Leave(); }

bool CFbIkLinkTree::CreateSolverThread() {
    void* memory = m_allocator->Alloc(sizeof(CFbIkSolverThread), S_ALLOC_INFO{kSolverTag, 0, 0});
    if (memory == nullptr) return false;
    auto* record = new (memory) CFbIkSolverThread{nullptr, nullptr, nullptr, {0}, this};
    if (!record->Start(&CFbIkSolverThread::ThreadMain, FbIkThreadPriority())) {
        record->~CFbIkSolverThread();
        m_allocator->Free(memory);
        return false;
    }
    m_solverThread = record;
    plat::ResumeThread(record->m_threadHandle);
    // The thread already runs here but waits for its first kick. If the mutex can't be had,
    // DestroySolverThread joins the thread and frees its record.
    m_mutex = CFbIkMutex::Create(m_allocator);
    if (m_mutex == nullptr) {
        DestroySolverThread();
        return false;
    }
    return true;
}

void CFbIkLinkTree::DestroySolverThread() {
    // The join inside Stop has to precede the frees, since a thread in mid-update still signals
    // done through the record.
    if (m_solverThread != nullptr) {
        m_solverThread->Stop();
        m_solverThread->~CFbIkSolverThread();
        m_allocator->Free(m_solverThread);
        m_solverThread = nullptr;
    }
    if (m_mutex != nullptr) {
        m_mutex->Destroy();
        m_mutex = nullptr;
    }
}

// Without a solver thread, kicking and waiting do nothing, so SolveAsync then just sets the
// targets.
void CFbIkLinkTree::KickSolver() {
    if (m_solverThread != nullptr) m_solverThread->Kick();
}

void CFbIkLinkTree::WaitSolver() {
    if (m_solverThread != nullptr) m_solverThread->WaitDone();
}

void CFbIkLinkTree::SolveAsync(const FbIkTarget* targets, uint32_t count) {
    SetTargets(targets, count);
    KickSolver();
}

}  // namespace fzgl
