#pragma once
// What the menu benchmarks stand on: a system heap of their own holding the menu value
// pool, a list element pool, and the bare peer menu of n values in a scrambled order
// (7919 is prime to 999) sorted as it opens.
#include "game/ui/list/ListElement.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/MenuWindow.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace menubench {

inline std::int32_t ScrambledValue(std::int32_t i, std::int32_t n) { return (i * 7919) % n; }

inline bool ValueAfter(const void* a, const void* b) {
    return static_cast<const MenuValueRecord*>(a)->value > static_cast<const MenuValueRecord*>(b)->value;
}

class SortedValueMenu : public CMenuWindow {
public:
    explicit SortedValueMenu(std::int32_t n) : CMenuWindow(static_cast<std::uint32_t>(n), 11), m_n(n) {}
    void BuildItems() override {
        list.SetSortCallback(ValueAfter);
        for (std::int32_t i = 0; i < m_n; ++i) list.AddValueItem(ScrambledValue(i, m_n));
    }

private:
    std::int32_t m_n;
};

// The pools for one benchmark's life; the benchmark is skipped when they cannot be had.
class MenuPools {
public:
    MenuPools(benchmark::State& state, std::size_t heapBytes, std::uint32_t valueRecords)
        : m_heap(std::aligned_alloc(64, heapBytes)), m_elements(4096) {
        m_ready = m_heap != nullptr && SystemHeap::Instance().Initialize(m_heap, heapBytes) &&
                  CreateMenuValuePool(valueRecords);
        if (!m_ready) {
            state.SkipWithError("no heap for the value pool");
            return;
        }
        SetListElementPool(static_cast<std::uint32_t>(m_elements.size()), m_elements.data());
    }
    ~MenuPools() {
        if (m_ready) {
            ClearListElementPool();
            DestroyMenuValuePool();
            SystemHeap::Reset();
        }
        std::free(m_heap);
    }
    MenuPools(const MenuPools&) = delete;
    MenuPools& operator=(const MenuPools&) = delete;
    bool Ready() const { return m_ready; }

private:
    void* m_heap;
    std::vector<CListElement> m_elements;
    bool m_ready = false;
};

} // namespace menubench
