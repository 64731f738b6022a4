#pragma once
// Small handles that action, model and effect records embed: a counted engine lock,
// a memory block that remembers which allocator served it, and the counted base of
// the resource read-info records.
#include <cstdint>

namespace fzgl { class CDX11CriticalSection; }

class CriticalSectionRef {
public:
    // A new engine lock object; one held before is released first. Nothing when
    // there is no engine system object.
    void Create();
    void Lock();
    void Unlock();
    // Drops this holder's reference; the object goes with the last one.
    void Release();
    bool IsCreated() const { return m_section != nullptr; }

private:
    fzgl::CDX11CriticalSection* m_section = nullptr;
};

struct ResourceBlock {
    static constexpr std::int32_t kNone = -1;
    static constexpr std::int32_t kSystemHeap = 0;
    static constexpr std::int32_t kEngineAllocator = 1;

    std::int32_t source = kNone;
    void* memory = nullptr;

    // The system heap's engine allocator first, then the heap itself. Size 0 gives
    // null and changes nothing.
    void* Allocate(std::uint64_t size);
    void Free();
};

class CVeskRscRefCnt {
public:
    virtual ~CVeskRscRefCnt() = default;

    std::int64_t AddRef() { return ++m_refCount; }
    std::int64_t ReleaseRef() { return --m_refCount; }
    std::int64_t GetRefCount() const { return m_refCount; }

private:
    std::int64_t m_refCount = 0;
};
