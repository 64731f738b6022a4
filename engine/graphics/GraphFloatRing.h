#pragma once
// A double-ended queue of floats over an engine allocator. Head and tail are running
// counters taken modulo the capacity; a full ring grows by exactly what a push needs.
#include <cstdint>

namespace fzgl {
class IMemoryAllocator;
}

namespace FzglUT {

class FloatRing {
public:
    static constexpr std::uint32_t kTag = 44;

    // False (ring unchanged) when the storage could not be had.
    bool Reserve(std::uint64_t n);
    // A push that finds no storage does nothing.
    void PushBack(float value);
    void PushFront(float value);
    void PopBack();
    void Free();
    float At(std::uint64_t i) const { return m_data[(m_head + i) % m_capacity]; }
    std::uint64_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    fzgl::IMemoryAllocator* m_allocator = nullptr;
    std::uint64_t m_count = 0;
    std::uint64_t m_capacity = 0;
    float* m_data = nullptr;
    std::uint64_t m_head = 0;
    std::uint64_t m_tail = 0;
};

} // namespace FzglUT
