// Growth keeps the live elements centred so both ends have room to grow into.
#include "engine/graphics/GraphFloatRing.h"

#include "engine/core/MemoryAllocator.h"

namespace FzglUT {

bool FloatRing::Reserve(std::uint64_t n) {
    if (m_capacity >= n) return true;
    // The shift keeps n times four bytes, and the n + n / 2 used below, from wrapping.
    if (!m_allocator || n > (~std::uint64_t{0} >> 3)) return false;
    auto* data = static_cast<float*>(m_allocator->Realloc(nullptr, n * sizeof(float), fzgl::S_ALLOC_INFO{kTag, 0, 0}));
    if (!data) return false;
    if (m_capacity == 0) {
        m_head = m_tail = n + n / 2;
    } else {
        // With count 3 and n 4, start is 1, head 5 and tail 8: the elements fill slots 1 to 3. The
        // copy reads through At, so it must finish before the old block is freed or head and
        // capacity change.
        const std::uint64_t start = n / 2 - m_count / 2;
        for (std::uint64_t i = 0; i < m_count; ++i) data[start + i] = At(i);
        m_allocator->Free(m_data);
        m_head = start + n;
        m_tail = m_count - m_count / 2 + n / 2 + n;
    }
    m_data = data;
    m_capacity = n;
    return true;
}

void FloatRing::PushBack(float value) {
    if (!Reserve(m_count + 1)) return;
    m_data[m_tail % m_capacity] = value;
    ++m_tail;
    ++m_count;
}

void FloatRing::PushFront(float value) {
    if (!Reserve(m_count + 1)) return;
    // Head never rests at 0, so the next decrement cannot wrap. Adding one capacity to both
    // counters leaves their slots and their distance unchanged.
    if (m_head-- == 1) {
        m_head += m_capacity;
        m_tail += m_capacity;
    }
    m_data[m_head % m_capacity] = value;
    ++m_count;
}

void FloatRing::PopBack() {
    if (m_count == 0) return;
    --m_tail;
    --m_count;
}

void FloatRing::Free() {
    if (m_data && m_allocator) m_allocator->Free(m_data);
    m_data = nullptr;
    m_count = m_capacity = m_head = m_tail = 0;
}

} // namespace FzglUT
