/*
 * Runs calls one at a time on a dedicated thread that has COM initialized. Run stores the function
 * and argument, signals m_start and waits for m_done, while Loop does the reverse; m_lock keeps
 * callers from overlapping.
 */
#include "sound/fzsl/device/FzslComWorker.h"

#include "platform/Com.h"

namespace fzsl {

bool CFzslComWorker::Start() {
    plat::Lock hold(m_lock);
    if (m_thread) return false;
    m_start = plat::CreateEvent(false, false);
    m_done = plat::CreateEvent(true, false);
    if (m_start && m_done) {
        m_quit.store(false);
        m_thread = plat::CreateThreadSuspended(&CFzslComWorker::Loop, this, 0x10000);
        if (m_thread) {
            plat::ResumeThread(m_thread);
            return true;
        }
    }
    plat::CloseEvent(m_start);
    plat::CloseEvent(m_done);
    m_start = m_done = nullptr;
    return false;
}

std::uint32_t CFzslComWorker::Loop(void* raw) {
    auto* self = static_cast<CFzslComWorker*>(raw);
    plat::NameCurrentThread("FzslComWorker");
    self->m_threadId.store(plat::GetCurrentThreadId());
    const bool com = plat::InitializeCom();
    // Signals that the thread is ready, which lets the first Run or Stop past its opening wait.
    plat::SetEvent(self->m_done);
    plat::WaitEvent(self->m_start, plat::kInfinite);
    while (!self->m_quit.load()) {
        self->m_function(self->m_argument);
        plat::SetEvent(self->m_done);
        plat::WaitEvent(self->m_start, plat::kInfinite);
    }
    if (com) plat::UninitializeCom();
    return 0;
}

void CFzslComWorker::Run(FzslComFunction function, void* argument) {
    // The worker itself runs the call at once: it would wait for its own done event,
    // and the thread that handed it the current call holds the worker lock.
    if (m_threadId.load() == plat::GetCurrentThreadId()) {
        function(argument);
        return;
    }
    plat::Lock hold(m_lock);
    if (!m_thread) {
        function(argument);
        return;
    }
    plat::WaitEvent(m_done, plat::kInfinite);
    m_function = function;
    m_argument = argument;
    // Reset before the start signal; otherwise the wait below would return on the previous call's
    // signal.
    plat::ResetEvent(m_done);
    plat::SetEvent(m_start);
    plat::WaitEvent(m_done, plat::kInfinite);
}

// Lets the current call finish first. Must not be called on the worker, which would wait for its
// own end.
void CFzslComWorker::Stop() {
    plat::Lock hold(m_lock);
    if (!m_thread) return;
    plat::WaitEvent(m_done, plat::kInfinite);
    // Set before m_start is signalled, so Loop sees it on waking and does not call the old
    // function again.
    m_quit.store(true);
    plat::ResetEvent(m_done);
    plat::SetEvent(m_start);
    plat::JoinThread(m_thread);
    plat::CloseThread(m_thread);
    m_thread = nullptr;
    // Cleared so that a later thread given the same id is not taken for the worker.
    m_threadId.store(0);
    plat::CloseEvent(m_start);
    plat::CloseEvent(m_done);
    m_start = m_done = nullptr;
}

} // namespace fzsl
