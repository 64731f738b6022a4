/*
 * Creates, shares and tears down the process's system object, and does the atomic reference
 * counting for resources. A creation function either adds a reference to a system that already
 * exists or places a new one, publishes it in g_system and calls Initialize, which sets up the
 * locks, timer, heap and file system in that order. The last release runs Destroy, which stops the
 * file system before the heap and ends in Teardown, where the pointer is cleared and the locks go.
 * Creation tests and stores the pointer without a lock, so it must not run on two threads at once.
 */
#include "engine/core/System.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/LockHook.h"
#include "platform/Clock.h"

#include <atomic>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace fzgl {

const S_SYSTEM_CREATE_PARAM kDefaultSystemCreateParam = {{0x20007u, 5, 0, 1, 0, 0}, nullptr};

namespace {

constexpr S_ALLOC_INFO kSystemTag = {2, 0, 0};

// Published by the creating thread before any engine thread exists; read everywhere.
std::atomic<CDX11System*> g_system{nullptr};
std::atomic<LockHookFunc> g_lockHook{nullptr};

void ReadCpuFeatures(CDX11System& system) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(0, a, b, c, d);
    // Leaf 0 answers the highest basic leaf in a, so leaf 1 is queried only when it exists; bit 4
    // of its d then reports the time-stamp counter.
    system.m_hasCpuidLeaf1 = a > 0 ? 1 : 0;
    system.m_hasTimeStampCounter = 0;
    if (system.m_hasCpuidLeaf1) {
        __cpuid(1, a, b, c, d);
        system.m_hasTimeStampCounter = (d >> 4) & 1u;
    }
#else
    // No CPUID here: the monotonic counter stands in for the time-stamp counter.
    system.m_hasCpuidLeaf1 = 0;
    system.m_hasTimeStampCounter = 1;
#endif
}

} // namespace

// The count is one word changed by single atomic steps, so it needs no lock: a taken
// reference only has to be counted (relaxed), and the release that reaches zero sees
// every other holder's writes before Destroy (acquire and release on the decrement).
// Counts that other code changes under the resource lock by hand belong to objects
// that never pass through these two.
std::uint32_t AddRefLocked(CResource* object) {
    return std::atomic_ref<std::uint32_t>(object->m_refCount).fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t ReleaseRefLocked(CResource* object) {
    const std::uint32_t count =
        std::atomic_ref<std::uint32_t>(object->m_refCount).fetch_sub(1, std::memory_order_acq_rel) - 1;
    // The object may be gone after Destroy, so the answer comes from the local count.
    if (count == 0) object->Destroy();
    return count;
}

std::uint32_t ReadRefCount(const CResource* object) {
    return std::atomic_ref<std::uint32_t>(const_cast<CResource*>(object)->m_refCount).load(std::memory_order_acquire);
}

void SetLockHook(LockHookFunc hook) { g_lockHook.store(hook, std::memory_order_release); }

LockHookFunc GetLockHook() { return g_lockHook.load(std::memory_order_acquire); }

// The lock hook that Initialize installs: false enters m_hookLock, true leaves it, and without a
// system it does nothing.
void SystemHookLock(bool leave) {
    CDX11System* system = g_system.load(std::memory_order_acquire);
    if (!system) return;
    if (leave) {
        system->m_hookLock.Leave();
    } else {
        system->m_hookLock.Enter();
    }
}

CDX11System* GetSystem() { return g_system.load(std::memory_order_acquire); }

CDX11System* CreateSystemInBlock(void* block, std::uint64_t size, const S_SYSTEM_CREATE_PARAM* param) {
    // A system passed in wins over the current one here; CreateSystemWithAllocator checks the two
    // in the opposite order.
    if (param && param->existing) {
        g_system.store(param->existing, std::memory_order_release);
        AddRefLocked(param->existing);
        return param->existing;
    }
    if (CDX11System* system = GetSystem()) {
        AddRefLocked(system);
        return system;
    }
    if (!block || size <= sizeof(CDX11System)) return nullptr;
    auto end = reinterpret_cast<std::uintptr_t>(block) + size;
    // The object goes as high as its alignment allows. With a block at 0x1000 of 0x10004 bytes, an
    // object size of 0x200 and alignment 16, 0x10E04 rounds down to 0x10E00, which leaves a heap
    // of 0xFE00 bytes below it.
    auto at = (end - sizeof(CDX11System)) & ~(std::uintptr_t{alignof(CDX11System)} - 1);
    // Rounding down can land below the start of a misaligned block that is barely large enough.
    if (at < reinterpret_cast<std::uintptr_t>(block)) return nullptr;
    auto* system = new (reinterpret_cast<void*>(at)) CDX11System;
    system->m_allocator = &system->m_embeddedAllocator;
    // Published before Initialize, whose failure path clears the pointer again through Teardown.
    g_system.store(system, std::memory_order_release);
    const std::uint64_t heapSize = at - reinterpret_cast<std::uintptr_t>(block);
    return system->Initialize(block, heapSize, param ? *param : kDefaultSystemCreateParam) ? system : nullptr;
}

CDX11System* CreateSystemWithAllocator(IMemoryAllocator* allocator, const S_SYSTEM_CREATE_PARAM* param) {
    if (CDX11System* system = GetSystem()) {
        AddRefLocked(system);
        return system;
    }
    if (param && param->existing) {
        g_system.store(param->existing, std::memory_order_release);
        AddRefLocked(param->existing);
        return param->existing;
    }
    if (!allocator || !allocator->IsThreadSafe()) return nullptr;
    void* memory = allocator->Alloc(sizeof(CDX11System), kSystemTag);
    if (!memory) return nullptr;
    auto* system = new (memory) CDX11System;
    system->m_allocator = allocator;
    g_system.store(system, std::memory_order_release);
    // No block is passed, so the embedded allocator gets no heap and m_allocator stays the
    // caller's.
    return system->Initialize(nullptr, 0, param ? *param : kDefaultSystemCreateParam) ? system : nullptr;
}

bool CDX11System::Initialize(void* block, std::uint64_t size, const S_SYSTEM_CREATE_PARAM& param) {
    m_resourceLock.Initialize();
    m_allocatorLock.Initialize();
    m_hookLock.Initialize();
    ReadCpuFeatures(*this);
    m_usesPerformanceCounter = 0;
    m_timerFrequency = 1000;
    // Both the CPU flag and the platform's counter are required; otherwise the ticks stay
    // milliseconds, matching the frequency of 1000.
    if (m_hasTimeStampCounter && plat::HasHighResolutionCounter()) {
        const std::int64_t frequency = plat::QueryCounterFrequency();
        if (frequency > 0) {
            m_usesPerformanceCounter = 1;
            m_timerFrequency = frequency;
        }
    }
    // Must precede the Alloc for the file system below, which draws on this heap when the system
    // lives in a block.
    if (block && size) m_embeddedAllocator.Initialize(block, size, 4, 4, 16);
    SetLockHook(SystemHookLock);
    // The creator's reference, taken before the file system starts so that the failure path can
    // undo everything by releasing it.
    AddRefLocked(this);
    if (param.fs.flags == 0) return true;

    const std::uint64_t workSize = FsGetWorkSize(&param.fs);
    void* memory = m_allocator->Alloc(workSize, kSystemTag);
    bool started = false;
    if (memory) {
        started = FsCreate(&m_fileSystem, &param.fs, memory, workSize) == 0;
        if (!started) {
            // Keeps Destroy, reached through the release below, from calling FsDestroy on a
            // context that never started.
            m_fileSystem = nullptr;
            m_allocator->Free(memory);
        }
    }
    if (started) return true;
    ReleaseRefLocked(this); // destroys the half-made object and clears the system pointer
    return false;
}

void CDX11System::Destroy() {
    // Callbacks run newest first, while the file system and allocator still work. The node is
    // written to after Invoke, so a callback must not free itself there.
    for (CSystemCallBack* callback = m_callBacks; callback;) {
        CSystemCallBack* next = callback->m_next;
        callback->Invoke();
        callback->m_next = nullptr;
        callback = next;
    }
    m_callBacks = nullptr;
    if (m_fileSystem) {
        // FsDestroy hands back the work memory given to FsCreate; it is freed here, before the
        // embedded heap that may hold it is terminated.
        void* memory = FsDestroy(m_fileSystem);
        m_fileSystem = nullptr;
        if (memory) m_allocator->Free(memory);
    }
    m_allocatorLock.Enter();
    m_embeddedAllocator.GetMemoryAllocator()->Terminate();
    m_allocatorLock.Leave();
    SetLockHook(nullptr);
    Teardown();
}

void CDX11System::DestroyImmediately() { Teardown(); }

// Clears the system pointer before the locks go, so nothing reaches for them after.
void CDX11System::Teardown() {
    if (g_system.load(std::memory_order_acquire) == this) g_system.store(nullptr, std::memory_order_release);
    m_resourceLock.Delete();
    m_allocatorLock.Delete();
    m_hookLock.Delete();
    IMemoryAllocator* allocator = m_allocator;
    // The embedded allocator lies inside this object, so memory from a block stays with the
    // caller. An external allocator must be copied to a local first, because m_allocator ends with
    // the destructor.
    const bool external = allocator != &m_embeddedAllocator;
    this->~CDX11System();
    if (external) allocator->Free(this);
}

std::int64_t CDX11System::GetTimerCount() const {
    if (m_usesPerformanceCounter) return plat::QueryCounter();
    return static_cast<std::int32_t>(plat::MillisecondsSinceStart());
}

// The list links through the callback's own m_next and takes no ownership: a callback must live
// until Destroy has run it and be registered only once, since adding the first one again would
// link it to itself.
CSystemCallBack* CDX11System::RegisterCallBack(CSystemCallBack* callback) {
    CSystemCallBack* previous = m_callBacks;
    callback->m_next = previous;
    m_callBacks = callback;
    return previous;
}

CDX11CriticalSection* CDX11System::CreateCriticalSection() {
    void* memory = m_allocator->AllocZeroed(sizeof(CDX11CriticalSection), kSystemTag);
    if (!memory) return nullptr;
    auto* object = new (memory) CDX11CriticalSection;
    object->m_section.Initialize();
    object->m_refCount = 1;
    return object;
}

// Reached when the reference set by CreateCriticalSection and any added later are released. This
// must happen while the system exists, because its allocator takes the memory back.
void CDX11CriticalSection::Destroy() {
    m_section.Delete();
    IMemoryAllocator* allocator = GetSystem()->m_allocator;
    this->~CDX11CriticalSection();
    allocator->Free(this);
}

} // namespace fzgl
