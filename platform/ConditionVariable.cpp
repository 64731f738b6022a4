/*
 * Builds a pthread condition variable inside the object's own byte storage. Initialize must come
 * before Sleep or a wake, and Delete ends that life.
 */
#include "platform/ConditionVariable.h"

#include "platform/Assert.h"
#include "platform/MonotonicWait.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

namespace plat {

static_assert(sizeof(pthread_cond_t) <= 64, "ConditionVariable storage too small");

namespace {

pthread_cond_t* CondOf(unsigned char* storage) { return reinterpret_cast<pthread_cond_t*>(storage); }

} // namespace

void ConditionVariable::Initialize() {
    detail::InitMonotonicCond(CondOf(m_storage));
    m_live = true;
}

void ConditionVariable::Delete() {
    // A second Delete, or one without Initialize, does nothing.
    if (!m_live) return;
    pthread_cond_destroy(CondOf(m_storage));
    m_live = false;
}

WaitResult ConditionVariable::Sleep(CriticalSection& lock, std::uint32_t timeoutMs) {
    OVT_ASSERT(m_live);
    auto* mutex = reinterpret_cast<pthread_mutex_t*>(lock.m_storage);
    if (timeoutMs == kInfinite) {
        return pthread_cond_wait(CondOf(m_storage), mutex) == 0 ? WaitResult::Signalled : WaitResult::Failed;
    }
    // pthread_cond_timedwait takes an absolute time, so the relative timeout is converted once,
    // before the wait.
    const timespec deadline = detail::MonotonicDeadline(timeoutMs);
    const int rc = pthread_cond_timedwait(CondOf(m_storage), mutex, &deadline);
    // An interruption counts as a wake, which is harmless because callers test their predicate
    // again.
    if (rc == 0 || rc == EINTR) return WaitResult::Signalled;
    return rc == ETIMEDOUT ? WaitResult::TimedOut : WaitResult::Failed;
}

void ConditionVariable::WakeOne() { pthread_cond_signal(CondOf(m_storage)); }
void ConditionVariable::WakeAll() { pthread_cond_broadcast(CondOf(m_storage)); }

} // namespace plat
