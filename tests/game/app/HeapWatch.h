#pragma once
// Counts the system heap's allocations while a screen runs. The first few print their
// stack (under a sanitizer), so that a failing check names the code that allocated.
#include "source/system/SystemHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace heapwatch {

inline std::atomic<bool> g_watching{false};
inline std::atomic<int> g_printed{0};

inline void Observe(std::uint64_t size) {
    if (!g_watching.load()) return;
    if (g_printed.fetch_add(1) >= 4 || __sanitizer_print_stack_trace == nullptr) return;
    std::fprintf(stderr, "system heap: %llu bytes taken while the screen runs\n", static_cast<unsigned long long>(size));
    __sanitizer_print_stack_trace();
}

// From Start to Stop: the allocations answered in between.
class Watch {
public:
    ~Watch() {
        if (m_on) Stop();
    }
    void Start() {
        m_from = SystemHeap::GetAllocationCount();
        g_printed.store(0);
        SystemHeap::SetAllocationObserver(Observe);
        g_watching.store(true);
        m_on = true;
    }
    std::uint64_t Stop() {
        if (m_on) {
            g_watching.store(false);
            SystemHeap::SetAllocationObserver(nullptr);
            m_count = SystemHeap::GetAllocationCount() - m_from;
            m_on = false;
        }
        return m_count;
    }
    bool IsOn() const { return m_on; }
    std::uint64_t Count() const { return m_count; }

private:
    std::uint64_t m_from = 0;
    std::uint64_t m_count = 0;
    bool m_on = false;
};

} // namespace heapwatch
