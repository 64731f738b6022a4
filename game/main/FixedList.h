#pragma once
// A doubly linked list whose N nodes live inside the object: no heap, so lists can sit
// in static objects and be cleared and refilled at will. Every node is either in the
// list (from the used head) or in the free chain (from the free head). A full list
// refuses insertion silently and answers the end position.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

template <typename T, std::size_t N>
class FixedList {
public:
    struct Node {
        T value{};
        Node* prev = nullptr;
        Node* next = nullptr;
    };

    // A position with the neighbours captured when it was made or moved, so erasing
    // the node it names still lets the caller step on. The end position has a null node
    // and the list's last node as prev.
    class Iterator {
    public:
        Iterator() = default;
        explicit Iterator(Node* node) : m_node(node), m_prev(node ? node->prev : nullptr), m_next(node ? node->next : nullptr) {}
        Iterator(Node* node, Node* prev, Node* next) : m_node(node), m_prev(prev), m_next(next) {}

        // Through a null node: a shared zero value that belongs to no list.
        T& operator*() const { return m_node ? m_node->value : Empty(); }
        T* operator->() const { return &**this; }

        Iterator& operator++() {
            Node* was = m_node;
            m_node = m_next;
            m_prev = m_node ? m_node->prev : was;
            m_next = m_node ? m_node->next : nullptr;
            return *this;
        }
        Iterator& operator--() {
            Node* was = m_node;
            m_node = m_prev;
            m_next = m_node ? m_node->next : was;
            m_prev = m_node ? m_node->prev : nullptr;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_node == other.m_node; }
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }

        Node* GetNode() const { return m_node; }

    private:
        Node* m_node = nullptr;
        Node* m_prev = nullptr;
        Node* m_next = nullptr;
    };

    FixedList() { Clear(); }
    virtual ~FixedList() = default;
    FixedList(const FixedList&) = delete;
    FixedList& operator=(const FixedList&) = delete;

    void Clear() {
        for (std::size_t i = 0; i < N; ++i) {
            m_nodes[i].value = T{};
            m_nodes[i].prev = i ? &m_nodes[i - 1] : nullptr;
            m_nodes[i].next = i + 1 < N ? &m_nodes[i + 1] : nullptr;
        }
        m_freeHead = N ? &m_nodes[0] : nullptr;
        m_usedHead = nullptr;
        m_count = 0;
    }

    Iterator Begin() const { return Iterator(m_usedHead); }
    Iterator End() const { return Iterator(nullptr, Last(), nullptr); }
    Node* Last() const {
        Node* n = m_usedHead;
        while (n && n->next) n = n->next;
        return n;
    }

    Iterator Insert(const Iterator& position, const T& value) {
        Node* node = m_freeHead;
        if (!node) return End();
        m_freeHead = node->next;
        if (m_freeHead) m_freeHead->prev = nullptr;
        node->value = value;
        if (Node* before = position.GetNode()) {
            node->prev = before->prev;
            node->next = before;
            if (before->prev) {
                before->prev->next = node;
            } else {
                m_usedHead = node;
            }
            before->prev = node;
        } else {
            Node* last = Last();
            node->prev = last;
            node->next = nullptr;
            if (last) {
                last->next = node;
            } else {
                m_usedHead = node;
            }
        }
        m_count = CountNodes();
        // One step past the new node, so a caller inserting a run keeps its place.
        Iterator after(node);
        ++after;
        return after;
    }

    Iterator PushBack(const T& value) { return Insert(End(), value); }

    // Unlinks the node (the last one for the end position) and appends it to the free
    // chain; its value stays. Answers the position after the erased node.
    Iterator Erase(const Iterator& position) {
        Node* node = position.GetNode() ? position.GetNode() : Last();
        if (!node) return End();
        Node* after = node->next;
        if (node->prev) {
            node->prev->next = after;
        } else {
            m_usedHead = after;
        }
        if (after) after->prev = node->prev;

        Node* lastFree = m_freeHead;
        while (lastFree && lastFree->next) lastFree = lastFree->next;
        node->prev = lastFree;
        node->next = nullptr;
        if (lastFree) {
            lastFree->next = node;
        } else {
            m_freeHead = node;
        }
        m_count = CountNodes();
        return after ? Iterator(after) : End();
    }

    void Advance(Iterator& it, std::ptrdiff_t n) const {
        for (; n > 0 && it.GetNode(); --n) ++it;
        for (; n < 0 && it.GetNode(); ++n) --it;
    }

    // Forward steps from `from` until `to` (or the end of the list).
    std::size_t Distance(Iterator from, const Iterator& to) const {
        std::size_t steps = 0;
        while (from != to && from.GetNode()) {
            ++from;
            ++steps;
        }
        return steps;
    }

    std::uint64_t GetCount() const { return m_count; }
    std::uint64_t CountNodes() const {
        std::uint64_t n = 0;
        for (Node* p = m_usedHead; p; p = p->next) ++n;
        return n;
    }

    // For element types whose first field is a signed 32-bit key: ascending by key;
    // values move between nodes, nodes keep their places.
    void Sort() {
        Node* order[N ? N : 1];
        const std::size_t n = Collect(order);
        if (n >= 2) QuickSort(order, 0, static_cast<std::ptrdiff_t>(n) - 1);
    }

    // Binary search by key in a sorted list; a null-node position when absent.
    Iterator Find(std::int32_t key) const {
        Node* order[N ? N : 1];
        std::size_t lo = 0;
        std::size_t hi = Collect(order);
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const std::int32_t k = KeyOf(order[mid]->value);
            if (k == key) return Iterator(order[mid]);
            if (key < k) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return Iterator();
    }

private:
    static T& Empty() {
        static T empty{};
        return empty;
    }

    static std::int32_t KeyOf(const T& value) {
        static_assert(std::is_standard_layout_v<T> && sizeof(T) >= sizeof(std::int32_t),
                      "Sort and Find need an element whose first field is a 32-bit key");
        std::int32_t key = 0;
        std::memcpy(&key, &value, sizeof key);
        return key;
    }

    std::size_t Collect(Node** out) const {
        std::size_t n = 0;
        for (Node* p = m_usedHead; p && n < N; p = p->next) out[n++] = p;
        return n;
    }

    // Hoare partition: both scans stop on keys equal to the pivot, so runs of equal
    // keys split evenly and every pass shrinks the range.
    static void QuickSort(Node** a, std::ptrdiff_t lo, std::ptrdiff_t hi) {
        while (lo < hi) {
            const std::int32_t pivot = KeyOf(a[lo + (hi - lo) / 2]->value);
            std::ptrdiff_t i = lo;
            std::ptrdiff_t j = hi;
            while (i <= j) {
                while (KeyOf(a[i]->value) < pivot) ++i;
                while (KeyOf(a[j]->value) > pivot) --j;
                if (i <= j) {
                    if (i != j) std::swap(a[i]->value, a[j]->value);
                    ++i;
                    --j;
                }
            }
            // Recurse into the smaller side to bound the depth.
            if (j - lo < hi - i) {
                QuickSort(a, lo, j);
                lo = i;
            } else {
                QuickSort(a, i, hi);
                hi = j;
            }
        }
    }

    Node m_nodes[N ? N : 1];
    Node* m_usedHead = nullptr;
    Node* m_freeHead = nullptr;
    std::uint64_t m_count = 0;
};
