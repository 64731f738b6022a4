#pragma once
// A circular queue and a doubly linked list over fixed blocks: the caller's, or one
// taken from the system heap and freed by the container. The list's nodes come from
// its block; a queue of free node indices (kept after the nodes in the same block)
// hands them out in the order they were given back. Nothing grows after Init; a full
// container refuses.
#include "game/main/FixedArray.h"
#include "platform/Assert.h"
#include "source/system/SystemHeap.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
class CRingQueue {
    static_assert(std::is_trivially_copyable_v<T>, "the block is zeroed");

public:
    CRingQueue() = default;
    ~CRingQueue() { Release(); }
    CRingQueue(const CRingQueue&) = delete;
    CRingQueue& operator=(const CRingQueue&) = delete;

    // A block the queue already owns is released first, so a second Init costs nothing.
    bool Init(std::int32_t size, T* buffer = nullptr) {
        if (size < 1) return false;
        Release();
        buffer = static_cast<T*>(TakeContainerBlock(buffer, sizeof(T) * static_cast<std::uint64_t>(size), &m_owns));
        if (buffer == nullptr) return false;
        std::memset(static_cast<void*>(buffer), 0, sizeof(T) * static_cast<std::size_t>(size));
        m_data = buffer;
        m_size = size;
        m_count = 0;
        m_read = 0;
        return true;
    }
    void Release() {
        if (m_owns != 0 && m_data != nullptr) SystemHeapFree(m_data);
        m_data = nullptr;
        m_size = 0;
        m_count = 0;
        m_read = 0;
        m_owns = 0;
    }

    void Enqueue(const T& value) {
        if (m_count >= m_size) return;
        m_data[(m_read + m_count) % m_size] = value;
        ++m_count;
    }
    // An empty queue answers the element at the read position and stays where it is;
    // one without a block answers a default element.
    T Dequeue() {
        if (m_data == nullptr) return T{};
        const T value = m_data[m_read];
        if (m_count == 0) return value;
        m_read = (m_read + 1) % m_size;
        --m_count;
        return value;
    }
    void Empty() {
        m_count = 0;
        m_read = 0;
    }

    std::int32_t GetCount() const { return m_count; }
    std::int32_t GetSize() const { return m_size; }

private:
    T* m_data = nullptr;
    std::int32_t m_size = 0;
    std::int32_t m_count = 0;
    std::int32_t m_read = 0;
    std::uint8_t m_owns = 0;
};

template <typename T>
class CPoolList {
    static_assert(std::is_trivially_copyable_v<T>, "the node block is zeroed");

public:
    struct Node {
        T value;
        Node* prev;
        Node* next;
    };

    CPoolList() { LinkEmpty(); }
    ~CPoolList() { Release(); }
    CPoolList(const CPoolList&) = delete;
    CPoolList& operator=(const CPoolList&) = delete;

    // The block holds the nodes, then the free-index ring: capacity * (node + 4) bytes.
    static constexpr std::uint64_t BlockBytes(std::int32_t capacity) {
        return (sizeof(Node) + sizeof(std::int32_t)) * static_cast<std::uint64_t>(capacity);
    }

    bool Init(std::int32_t capacity, void* buffer = nullptr) {
        if (capacity < 1) return false;
        Release();
        buffer = TakeContainerBlock(buffer, BlockBytes(capacity), &m_owns);
        if (buffer == nullptr) return false;
        m_nodes = static_cast<Node*>(buffer);
        m_capacity = capacity;
        m_free.Init(capacity, reinterpret_cast<std::int32_t*>(m_nodes + capacity));
        Clear();
        return true;
    }
    void Release() {
        m_free.Release();
        if (m_owns != 0 && m_nodes != nullptr) SystemHeapFree(m_nodes);
        m_nodes = nullptr;
        m_capacity = 0;
        m_owns = 0;
        LinkEmpty();
    }

    void Clear() {
        if (m_nodes != nullptr) std::memset(static_cast<void*>(m_nodes), 0, sizeof(Node) * static_cast<std::size_t>(m_capacity));
        LinkEmpty();
        m_free.Empty();
        for (std::int32_t i = 0; i < m_capacity; ++i) m_free.Enqueue(i);
    }

    // Answers the tail before the append (the sentinel for an empty list), or null
    // when the list is full and nothing changed.
    Node* AddTail(const T& value) {
        Node* before = m_sentinel.prev;
        if (InsertBefore(&m_sentinel, value) == nullptr) return nullptr;
        if (m_cursor == nullptr) m_cursor = m_sentinel.prev;
        return before;
    }
    Node* InsertBefore(Node* at, const T& value) {
        if (at == nullptr || m_count >= m_capacity) return nullptr;
        Node* node = m_nodes + m_free.Dequeue();
        node->value = value;
        node->prev = at->prev;
        node->next = at;
        at->prev->next = node;
        at->prev = node;
        ++m_count;
        return node;
    }
    // The cursor steps off the removed node onto the next one (round to the head).
    // The sentinel is not a node of the pool: removing it changes nothing.
    T Remove(Node* node) {
        if (node == nullptr || node == &m_sentinel) return T{};
        OVT_ASSERT(node >= m_nodes && node < m_nodes + m_capacity);
        if (node == m_cursor) {
            m_cursor = node->next;
            if (m_cursor == &m_sentinel) m_cursor = m_sentinel.next;
        }
        node->prev->next = node->next;
        node->next->prev = node->prev;
        m_free.Enqueue(static_cast<std::int32_t>(node - m_nodes));
        if (--m_count == 0) m_cursor = nullptr;
        return node->value;
    }
    Node* Find(const T& value) {
        for (Node* n = m_sentinel.next; n != &m_sentinel; n = n->next) {
            if (n->value == value) return n;
        }
        return nullptr;
    }
    Node* Head() { return m_count == 0 ? nullptr : m_sentinel.next; }
    Node* Next(Node* node) { return node == nullptr || node->next == &m_sentinel ? nullptr : node->next; }
    // Round and round: after the last node the cursor begins at the head again.
    Node* Step() {
        if (m_count == 0) return nullptr;
        if (m_cursor == nullptr || m_cursor == &m_sentinel) m_cursor = m_sentinel.next;
        Node* at = m_cursor;
        m_cursor = at->next == &m_sentinel ? m_sentinel.next : at->next;
        return at;
    }

    std::int32_t GetCount() const { return m_count; }
    std::int32_t GetCapacity() const { return m_capacity; }
    const Node* GetCursor() const { return m_cursor; }

private:
    void LinkEmpty() {
        m_sentinel.value = T{};
        m_sentinel.prev = &m_sentinel;
        m_sentinel.next = &m_sentinel;
        m_count = 0;
        m_cursor = nullptr;
    }

    Node m_sentinel{};
    Node* m_nodes = nullptr;
    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
    std::uint8_t m_owns = 0;
    CRingQueue<std::int32_t> m_free;
    Node* m_cursor = nullptr;
};
