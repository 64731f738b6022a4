/*
 * Creates, runs and frees engine threads whose object and optional name share one allocation.
 * CreateThread fills the object in while the thread is suspended and then resumes it; ThreadProc
 * parks on the start event until Start, runs the entry and drops the thread's own reference.
 * Whichever holder releases last runs Destroy, which needs the system object still alive because
 * the memory goes back to its allocator.
 */
#include "engine/core/SimpleThread.h"

#include "engine/core/System.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <cstring>
#include <new>

namespace fzgl {

CDX11SimpleThread* CDX11System::CreateThread(SimpleThreadEntry entry, void* argument, std::uint64_t stackSize,
                                             std::uint32_t priorityIndex, std::uint32_t /*processorHint*/,
                                             const char* name) {
    // Counts the terminator: the name "io" takes 3 bytes behind the object, a null name takes
    // none.
    const std::uint64_t nameSize = name ? std::strlen(name) + 1 : 0;
    void* memory = m_allocator->AllocZeroed(sizeof(CDX11SimpleThread) + nameSize, S_ALLOC_INFO{2, 0, 0});
    if (!memory) return nullptr;
    auto* thread = new (memory) CDX11SimpleThread;
    thread->m_argument = argument;
    thread->m_entry = entry;
    thread->m_startEvent = plat::CreateEvent(false, false);
    if (!thread->m_startEvent) {
        thread->~CDX11SimpleThread();
        m_allocator->Free(memory);
        return nullptr;
    }
    // Suspended because ThreadProc reads the name and its flag, and the entry may read the thread
    // id, all of which are set below.
    thread->m_thread = plat::CreateThreadSuspended(&CDX11SimpleThread::ThreadProc, thread, stackSize);
    if (!thread->m_thread) {
        plat::CloseEvent(thread->m_startEvent);
        thread->~CDX11SimpleThread();
        m_allocator->Free(memory);
        return nullptr;
    }
    plat::SetThreadPriorityIndex(thread->m_thread, static_cast<int>(priorityIndex));
    if (name) std::memcpy(static_cast<unsigned char*>(memory) + sizeof(CDX11SimpleThread), name, nameSize);
    thread->m_hasName = name != nullptr;
    // Two references before the thread runs: the creator's and the running thread's.
    // Taking the second inside the thread would leave a window in which a creator
    // that releases at once destroys the object under the starting thread.
    thread->m_refCount = 2;
    thread->m_threadId = plat::GetThreadId(thread->m_thread);
    plat::ResumeThread(thread->m_thread);
    return thread;
}

std::uint32_t CDX11SimpleThread::ThreadProc(void* self) {
    auto* thread = static_cast<CDX11SimpleThread*>(self);
    if (thread->m_hasName) plat::NameCurrentThread(thread->GetName());
    plat::WaitEvent(thread->m_startEvent, plat::kInfinite);
    const std::uint32_t code = thread->m_entry(thread, thread->m_argument);
    // This may destroy the object, so the exit code is already in a local and thread is not
    // touched afterwards.
    ReleaseRefLocked(thread);
    return code;
}

void CDX11SimpleThread::Start() { plat::SetEvent(m_startEvent); }

// The caller must still hold its reference, since the last release closes m_thread.
std::uint32_t CDX11SimpleThread::Join() { return m_thread ? plat::JoinThread(m_thread) : plat::kStillActive; }

void CDX11SimpleThread::Destroy() {
    plat::CloseEvent(m_startEvent);
    plat::CloseThread(m_thread);
    IMemoryAllocator* allocator = GetSystem()->m_allocator;
    this->~CDX11SimpleThread();
    allocator->Free(this);
}

} // namespace fzgl
