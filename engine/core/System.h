#pragma once
// The process-wide engine system object: the system allocator, the resource,
// allocator and hook locks, the timer source and the engine file system. It must be
// the first engine object made and the last to go.
#include "engine/core/FsHooks.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/SimpleThread.h"
#include "platform/Sync.h"

namespace fzgl {

class CDX11CriticalSection;

class CSystemCallBack {
public:
    virtual ~CSystemCallBack() = default;
    virtual void Invoke() {}

    CSystemCallBack* m_next = nullptr;
};

// Task interfaces of the physics layer; the bases do nothing.
class IStandardTask {
public:
    virtual ~IStandardTask() = default;
    virtual void Execute() {}
};

// Begin announces a batch of taskCount tasks (the two hints are the queue's business),
// Push hands one over, Wait runs what was pushed and returns when all have finished.
class IStandardTaskQueue {
public:
    virtual ~IStandardTaskQueue() = default;
    virtual void Begin(std::uint64_t taskCount, std::uint64_t hint0, std::uint64_t hint1) {
        (void)taskCount, (void)hint0, (void)hint1;
    }
    virtual void Push(IStandardTask*) {}
    virtual void Wait() {}
};

// File-system settings (flags 0: no file system) and an existing object to adopt.
struct S_SYSTEM_CREATE_PARAM {
    FsConfig fs;
    class CDX11System* existing;
};

// Used when a creation operation is given no record.
extern const S_SYSTEM_CREATE_PARAM kDefaultSystemCreateParam;

class CDX11System final : public CSafeResource {
public:
    // Callbacks, file system, embedded heap and locks go; the memory is freed only
    // when it came from an external allocator.
    void Destroy() override;
    // Tears the object down without looking at its count (nothing in the game calls it).
    void DestroyImmediately();

    CDX11CriticalSection* CreateCriticalSection();
    // priorityIndex 0..6 (idle .. time critical); the processor hint is ignored here.
    CDX11SimpleThread* CreateThread(SimpleThreadEntry entry, void* argument, std::uint64_t stackSize,
                                    std::uint32_t priorityIndex, std::uint32_t processorHint, const char* name);
    // Ticks of m_timerFrequency.
    std::int64_t GetTimerCount() const;
    // Puts the callback first; answers the previous first callback.
    CSystemCallBack* RegisterCallBack(CSystemCallBack* callback);

    bool Initialize(void* block, std::uint64_t size, const S_SYSTEM_CREATE_PARAM& param);

    std::uint8_t m_hasCpuidLeaf1 = 0;
    std::uint8_t m_hasTimeStampCounter = 0;
    std::uint8_t m_usesPerformanceCounter = 0;
    std::int64_t m_timerFrequency = 1000;
    IMemoryAllocator* m_allocator = nullptr; // the system allocator in use
    CSafeMemoryAllocator m_embeddedAllocator;
    plat::CriticalSection m_resourceLock;
    plat::CriticalSection m_allocatorLock;
    plat::CriticalSection m_hookLock;
    FsContext* m_fileSystem = nullptr;
    CSystemCallBack* m_callBacks = nullptr;

private:
    void Teardown();
};

// The system object, or null when none exists.
CDX11System* GetSystem();

// Builds the system object in the last bytes of the block and its heap over the rest;
// while a system exists, adds a reference to it instead. Null on failure.
CDX11System* CreateSystemInBlock(void* block, std::uint64_t size, const S_SYSTEM_CREATE_PARAM* param);
// The same over a caller's thread-safe allocator.
CDX11System* CreateSystemWithAllocator(IMemoryAllocator* allocator, const S_SYSTEM_CREATE_PARAM* param);

} // namespace fzgl
