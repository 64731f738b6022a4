/*
 * Runs each heap operation as three steps: HeapLock picks a lock, a Scope enters it, and the call
 * goes on to m_heap unchanged. The Scope leaves the lock when the method returns, after the result
 * has been computed. The two derived classes supply only the choice of lock: one asks the system
 * object at each call, the other keeps a counted reference to a lock object.
 */
#include "engine/core/SafeMemoryAllocator.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/System.h"

namespace fzgl {

class CLockedMemoryAllocator::Scope {
public:
    // HeapLock is asked once and its answer kept, so the destructor leaves exactly the section
    // entered here. Asking again on the way out could give another answer if the system object
    // appeared in between.
    explicit Scope(CLockedMemoryAllocator& owner) : m_cs(owner.HeapLock()) {
        if (m_cs) m_cs->Enter();
    }
    ~Scope() {
        if (m_cs) m_cs->Leave();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    plat::CriticalSection* m_cs;
};

void CLockedMemoryAllocator::Initialize(void* block, std::uint64_t size, std::int32_t alignmentShift,
                                        std::int32_t bucketShift, std::int32_t bucketCount) {
    Scope lock(*this);
    m_heap.Initialize(block, size, alignmentShift, bucketShift, bucketCount);
}

void CLockedMemoryAllocator::Reset() {
    Scope lock(*this);
    m_heap.Reset();
}

void CLockedMemoryAllocator::Terminate() {
    Scope lock(*this);
    m_heap.Terminate();
}

std::uint64_t CLockedMemoryAllocator::GetLargestFreeBlock() {
    Scope lock(*this);
    return m_heap.GetLargestFreeBlock();
}

std::uint64_t CLockedMemoryAllocator::GetUsedBytesByTag(std::uint16_t tag) {
    Scope lock(*this);
    return m_heap.GetUsedBytesByTag(tag);
}

std::uint64_t CLockedMemoryAllocator::GetUsedBytes() {
    Scope lock(*this);
    return m_heap.GetUsedBytes();
}

std::uint64_t CLockedMemoryAllocator::GetHeapSize() {
    Scope lock(*this);
    return m_heap.GetHeapSize();
}

void* CLockedMemoryAllocator::Alloc(std::uint64_t size, const S_ALLOC_INFO& info) {
    Scope lock(*this);
    return m_heap.Alloc(size, info);
}

void* CLockedMemoryAllocator::AllocAligned(std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) {
    Scope lock(*this);
    return m_heap.AllocAligned(size, alignment, info);
}

// The whole resize is one hold of the lock, so no other thread sees the heap between its steps.
void* CLockedMemoryAllocator::Realloc(void* block, std::uint64_t size, const S_ALLOC_INFO& info) {
    Scope lock(*this);
    return m_heap.Realloc(block, size, info);
}

void* CLockedMemoryAllocator::ReallocAligned(void* block, std::uint64_t size, std::uint64_t alignment,
                                             const S_ALLOC_INFO& info) {
    Scope lock(*this);
    return m_heap.ReallocAligned(block, size, alignment, info);
}

void CLockedMemoryAllocator::Free(void* block) {
    Scope lock(*this);
    m_heap.Free(block);
}

std::uint32_t CLockedMemoryAllocator::CountUsedBlocks() {
    Scope lock(*this);
    return m_heap.CountUsedBlocks();
}

std::uint64_t CLockedMemoryAllocator::GetPeakUsedBytes() {
    Scope lock(*this);
    return m_heap.GetPeakUsedBytes();
}

std::uint64_t CLockedMemoryAllocator::ResetPeak() {
    Scope lock(*this);
    return m_heap.ResetPeak();
}

std::uint64_t CLockedMemoryAllocator::GetBlockSize(const void* block) {
    Scope lock(*this);
    return m_heap.GetBlockSize(block);
}

// The lock covers the lookup only; the caller uses the returned pointer after it has been left.
S_ALLOC_INFO* CLockedMemoryAllocator::GetAllocInfo(void* block) {
    Scope lock(*this);
    return m_heap.GetAllocInfo(block);
}

// Looked up anew at each call, so locking begins as soon as GetSystem returns an object.
plat::CriticalSection* CSafeMemoryAllocator::HeapLock() {
    CDX11System* system = GetSystem();
    return system ? &system->m_allocatorLock : nullptr;
}

// The reference keeps a shared lock object alive for as long as this arena uses it. A null lock is
// accepted and leaves the operations unlocked.
CExclusiveSafeMemoryAllocator::CExclusiveSafeMemoryAllocator(CDX11CriticalSection* lock) : m_lock(lock) {
    if (m_lock) AddRefLocked(m_lock);
}

// If this was the last reference, the lock object destroys itself here, so no operation of this
// arena may still be running.
CExclusiveSafeMemoryAllocator::~CExclusiveSafeMemoryAllocator() {
    if (m_lock) ReleaseRefLocked(m_lock);
}

plat::CriticalSection* CExclusiveSafeMemoryAllocator::HeapLock() {
    return m_lock ? &m_lock->m_section : nullptr;
}

} // namespace fzgl
