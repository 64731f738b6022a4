/*
 * Hands each queued shape to its immediate draw call and manages the pointer array behind the
 * queue. The list frees only that array: whoever empties it must destroy the wrappers first.
 */
#include "engine/graphics/debug/DrawWrapper.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/debug/Visualizer.h"

namespace FzglUT {

void CDrawWrapperAdaptor<fzgl::S_INTERVAL_BOX>::Draw(fzgl::CShader* shader) { DrawIntervalBox(m_box, shader); }

void CDrawWrapperAdaptor<fzgl::S_SPHERE>::Draw(fzgl::CShader* shader) { DrawSphere(m_sphere, shader, nullptr); }

bool CDrawWrapperList::PushBack(CDrawWrapper* wrapper) {
    if (m_count == m_capacity) {
        // Rounds count + 1 up to a whole step: 64 held gives 128 / 64 * 64 = 128, and 0 held gives
        // 64.
        const std::uint64_t capacity = (m_count + 1 + kStep - 1) / kStep * kStep;
        void* grown = m_allocator->Realloc(m_elements, capacity * sizeof(CDrawWrapper*), fzgl::S_ALLOC_INFO{44, 0, 0});
        if (!grown) return false;
        m_elements = static_cast<CDrawWrapper**>(grown);
        m_capacity = capacity;
    }
    m_elements[m_count++] = wrapper;
    return true;
}

void CDrawWrapperList::EraseAt(std::uint64_t index) {
    if (index >= m_count) return;
    for (std::uint64_t i = index + 1; i < m_count; ++i) m_elements[i - 1] = m_elements[i];
    --m_count;
}

void CDrawWrapperList::Free() {
    if (m_elements) m_allocator->Free(m_elements);
    m_elements = nullptr;
    m_count = m_capacity = 0;
}

} // namespace FzglUT
