/*
 * Keeps two circular rings, used and free, each closed by a sentinel stored in the list object
 * itself. Growing appends a chunk's elements to the free ring, Allocate takes from its front, and
 * erased or released elements return to that front, so the latest one back is reused first.
 * Elements are relinked but never moved in memory, so a pointer to one holds until Clear or
 * destruction. Nothing here locks, so callers that share a list must serialise access.
 */
#pragma once
// A doubly-linked list whose elements come from chunks that double in size and are
// recycled through a free list; single elements are never freed, chunks only by Clear.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/physics/PhysMemory.h"

namespace fzgl {

template <typename T>
class CPhysPooledList {
    static_assert(std::is_trivially_copyable_v<T>, "payloads are copied as bytes");

public:
    struct Element {
        T payload;
        Element* prev;
        Element* next;
    };

    explicit CPhysPooledList(uint64_t chunkBase = 200, IMemoryAllocator* allocator = nullptr)
        : m_chunkBase(chunkBase < 3 ? 3 : chunkBase), m_allocator(allocator) {
        ResetSentinels();
    }
    ~CPhysPooledList() { Clear(); }
    // The end elements of each ring point at sentinels inside this object, so a member-wise copy
    // would link into the wrong list.
    CPhysPooledList(const CPhysPooledList&) = delete;
    CPhysPooledList& operator=(const CPhysPooledList&) = delete;

    // Only while the list holds no chunk: the allocator its chunks go back to.
    void SetAllocator(IMemoryAllocator* allocator) { m_allocator = allocator; }
    IMemoryAllocator* GetAllocator() const { return m_allocator; }

    // Both allocations are made before any member changes, so a failure leaves the list as it was.
    // With a base of 200 the chunks hold 200, 400, then 800 elements.
    bool Grow() {
        Element** chunks = static_cast<Element**>(PhysAlloc(m_allocator, sizeof(Element*) * (m_chunkCount + 1)));
        if (chunks == nullptr) return false;
        const uint64_t n = m_chunkBase << m_chunkCount;
        Element* chunk = static_cast<Element*>(PhysAlloc(m_allocator, sizeof(Element) * n));
        if (chunk == nullptr) {
            PhysFree(m_allocator, chunks);
            return false;
        }
        std::memset(static_cast<void*>(chunk), 0, sizeof(Element) * n);
        if (m_chunkCount > 0) std::memcpy(chunks, m_chunks, sizeof(Element*) * m_chunkCount);
        PhysFree(m_allocator, m_chunks);
        m_chunks = chunks;
        m_chunks[m_chunkCount++] = chunk;
        // In address order at the back of the free list.
        for (uint64_t i = 0; i < n; ++i) LinkBefore(&m_free, &chunk[i]);
        return true;
    }

    // n is a total capacity, not a number of extra free elements. With base 200 and n = 1000 the
    // totals tried are 0, 200, 600 and 1400, so three chunks are needed. Chunks gained before a
    // failed Grow stay.
    bool Reserve(uint64_t n) {
        int32_t k = 0;
        while (m_chunkBase * ((uint64_t(1) << k) - 1) < n) ++k;
        while (m_chunkCount < k)
            if (!Grow()) return false;
        return true;
    }

    // An element linked nowhere; the caller links it (InsertBefore).
    Element* Allocate() {
        if (m_free.next == &m_free && !Grow()) return nullptr;
        Element* e = m_free.next;
        Unlink(e);
        // Counted before it is linked, so Count and Empty already include an element the caller
        // still holds loose.
        ++m_usedCount;
        return e;
    }
    // Gives back an element from Allocate that was never linked.
    void Release(Element* e) {
        LinkBefore(m_free.next, e);
        --m_usedCount;
    }
    void InsertBefore(Element* position, Element* e) { LinkBefore(position, e); }

    Element* PushFront(const T& value) { return Push(value, m_used.next); }
    Element* PushBack(const T& value) { return Push(value, &m_used); }

    Element* Erase(Element* e) {
        // Read first, because Unlink nulls e's links. The result is End() when e was the last
        // element, so a loop can erase as it walks.
        Element* following = e->next;
        Unlink(e);
        LinkBefore(m_free.next, e);
        --m_usedCount;
        return following;
    }

    void EraseRange(Element* first, Element* last) {
        // Both ends belong to the range, so first == last counts as one. last must not come before
        // first, or the walk would run through the sentinel.
        uint64_t length = 1;
        for (Element* e = first; e != last; e = e->next) ++length;
        Element* before = first->prev;
        Element* after = last->next;
        before->next = after;
        after->prev = before;
        Element* head = m_free.next;
        m_free.next = first;
        first->prev = &m_free;
        last->next = head;
        head->prev = last;
        m_usedCount -= length;
    }

    void MoveBefore(Element* position, Element* e) {
        // Unlink would null e's own links, and LinkBefore would then follow a null prev.
        if (position == e) return;
        Unlink(e);
        LinkBefore(position, e);
    }

    // Moves the block first..last (linked in this list) before position, which lies
    // outside the block.
    void MoveRangeBefore(Element* position, Element* first, Element* last) {
        if (position == first) return;
        first->prev->next = last->next;
        last->next->prev = first->prev;
        // Read only after the block is cut out: when position directly follows last, its prev was
        // last until then, and using that would tie the block to itself.
        Element* before = position->prev;
        before->next = first;
        first->prev = before;
        last->next = position;
        position->prev = last;
    }

    // Ends the life of every element; the list stays usable and its chunk sizes start from the
    // base again.
    void Clear() {
        for (int32_t i = 0; i < m_chunkCount; ++i) PhysFree(m_allocator, m_chunks[i]);
        PhysFree(m_allocator, m_chunks);
        m_chunks = nullptr;
        m_chunkCount = 0;
        m_usedCount = 0;
        ResetSentinels();
    }

    Element* First() { return m_used.next; }
    Element* Last() { return m_used.prev; }
    Element* End() { return &m_used; }
    const Element* End() const { return &m_used; }
    bool Empty() const { return m_usedCount == 0; }
    uint64_t Count() const { return m_usedCount; }
    int32_t ChunkCount() const { return m_chunkCount; }
    uint64_t FreeCount() const {
        uint64_t n = 0;
        for (const Element* e = m_free.next; e != &m_free; e = e->next) ++n;
        return n;
    }
    uint64_t Capacity() const { return m_chunkBase * ((uint64_t(1) << m_chunkCount) - 1); }
    Element& UsedSentinel() { return m_used; }

private:
    Element* Push(const T& value, Element* position) {
        Element* e = Allocate();
        if (e == nullptr) return nullptr;
        e->payload = value;
        LinkBefore(position, e);
        return e;
    }
    static void Unlink(Element* e) {
        e->prev->next = e->next;
        e->next->prev = e->prev;
        e->prev = e->next = nullptr;
    }
    static void LinkBefore(Element* position, Element* e) {
        e->prev = position->prev;
        e->next = position;
        position->prev->next = e;
        position->prev = e;
    }
    void ResetSentinels() {
        std::memset(static_cast<void*>(&m_used), 0, sizeof m_used);
        std::memset(static_cast<void*>(&m_free), 0, sizeof m_free);
        m_used.prev = m_used.next = &m_used;
        m_free.prev = m_free.next = &m_free;
    }

    uint64_t m_chunkBase;
    Element** m_chunks = nullptr;
    int32_t m_chunkCount = 0;
    Element m_used;
    Element m_free;
    uint64_t m_usedCount = 0;
    IMemoryAllocator* m_allocator;
};

}  // namespace fzgl
