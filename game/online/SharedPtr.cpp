/*
 * Counts references under a lock object that each instance owns, and routes the instance's memory
 * through the online manager.
 */
#include "game/online/SharedPtr.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/Resource.h"
#include "game/online/OnlineManager.h"
#include "source/system/EngineLock.h"

namespace {

// The lock object is held for the change only, so it outlives a concurrent Release
// that drops the object's own reference to it.
class SharedCountGuard {
public:
    explicit SharedCountGuard(fzgl::CDX11CriticalSection* lock) : m_lock(lock) {
        if (m_lock) {
            // The guard's own reference comes before entering and is dropped only after leaving,
            // so the lock exists for the whole critical section.
            fzgl::AddRefLocked(m_lock);
            EnterEngineLock(m_lock);
        }
    }
    ~SharedCountGuard() {
        if (m_lock) {
            LeaveEngineLock(m_lock);
            fzgl::ReleaseRefLocked(m_lock);
        }
    }
    SharedCountGuard(const SharedCountGuard&) = delete;
    SharedCountGuard& operator=(const SharedCountGuard&) = delete;

private:
    fzgl::CDX11CriticalSection* m_lock;
};

} // namespace

SharedPtr::SharedPtr() : m_lock(CreateEngineLock()) {}

SharedPtr::~SharedPtr() { ReleaseEngineLock(m_lock); }

void SharedPtr::AddRef() {
    SharedCountGuard guard(m_lock);
    ++m_refCount;
}

void SharedPtr::Release() {
    bool last = false;
    {
        SharedCountGuard guard(m_lock);
        if (m_refCount == 0) return;
        last = --m_refCount == 0;
    }
    // The decision is made under the lock, but the destructor runs after it is left. Of two
    // releases from a count of 2, only the one reaching 0 deletes.
    if (last) delete this;
}

// Being noexcept, a null result makes the new expression yield null and skip the constructor.
void* SharedPtr::operator new(std::size_t size) noexcept { return COnlineManager::Allocate(16, size); }
void SharedPtr::operator delete(void* block) noexcept { COnlineManager::Release(block); }
