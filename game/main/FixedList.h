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
        explicit Iterator(Node* node) : node_(node), prev_(node ? node->prev : nullptr), next_(node ? node->next : nullptr) {}
        Iterator(Node* node, Node* prev, Node* next) : node_(node), prev_(prev), next_(next) {}

        // Through a null node: a shared zero value that belongs to no list.
        T& operator*() const { return node_ ? node_->value : Empty(); }
        T* operator->() const { return &**this; }

        Iterator& operator++() {
            Node* was = node_;
            node_ = next_;
            prev_ = node_ ? node_->prev : was;
            next_ = node_ ? node_->next : nullptr;
            return *this;
        }
        Iterator& operator--() {
            Node* was = node_;
            node_ = prev_;
            next_ = node_ ? node_->next : was;
            prev_ = node_ ? node_->prev : nullptr;
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }

        Node* GetNode() const { return node_; }

    private:
        Node* node_ = nullptr;
        Node* prev_ = nullptr;
        Node* next_ = nullptr;
    };

    FixedList() { Clear(); }
    virtual ~FixedList() = default;
    FixedList(const FixedList&) = delete;
    FixedList& operator=(const FixedList&) = delete;

    void Clear() {
        for (std::size_t i = 0; i < N; ++i) {
            nodes_[i].value = T{};
            nodes_[i].prev = i ? &nodes_[i - 1] : nullptr;
            nodes_[i].next = i + 1 < N ? &nodes_[i + 1] : nullptr;
        }
        freeHead_ = N ? &nodes_[0] : nullptr;
        usedHead_ = nullptr;
        count_ = 0;
    }

    Iterator Begin() const { return Iterator(usedHead_); }
    Iterator End() const { return Iterator(nullptr, Last(), nullptr); }
    Node* Last() const {
        Node* n = usedHead_;
        while (n && n->next) n = n->next;
        return n;
    }

    Iterator Insert(const Iterator& position, const T& value) {
        Node* node = freeHead_;
        if (!node) return End();
        freeHead_ = node->next;
        if (freeHead_) freeHead_->prev = nullptr;
        node->value = value;
        if (Node* before = position.GetNode()) {
            node->prev = before->prev;
            node->next = before;
            if (before->prev) {
                before->prev->next = node;
            } else {
                usedHead_ = node;
            }
            before->prev = node;
        } else {
            Node* last = Last();
            node->prev = last;
            node->next = nullptr;
            if (last) {
                last->next = node;
            } else {
                usedHead_ = node;
            }
        }
        count_ = CountNodes();
        return Iterator(node);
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
            usedHead_ = after;
        }
        if (after) after->prev = node->prev;

        Node* lastFree = freeHead_;
        while (lastFree && lastFree->next) lastFree = lastFree->next;
        node->prev = lastFree;
        node->next = nullptr;
        if (lastFree) {
            lastFree->next = node;
        } else {
            freeHead_ = node;
        }
        count_ = CountNodes();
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

    std::uint64_t GetCount() const { return count_; }
    std::uint64_t CountNodes() const {
        std::uint64_t n = 0;
        for (Node* p = usedHead_; p; p = p->next) ++n;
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
        for (Node* p = usedHead_; p && n < N; p = p->next) out[n++] = p;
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

    Node nodes_[N ? N : 1];
    Node* usedHead_ = nullptr;
    Node* freeHead_ = nullptr;
    std::uint64_t count_ = 0;
};
