#include "game/ui/UIPrimPool.h"

#include "game/ui/HeapInstance.h"
#include "game/ui/prim/Prim.h"

namespace {
CUIPrimPool* g_uiPrimPool = nullptr;
}

CUIPrimPool* CUIPrimPool::Create(std::uint32_t sprites) {
    const bool made = g_uiPrimPool == nullptr;
    CUIPrimPool* pool = CreateHeapInstance(g_uiPrimPool);
    if (pool != nullptr && made) pool->Init(sprites);
    return pool;
}

void CUIPrimPool::Destroy() { DestroyHeapInstance(g_uiPrimPool); }

CUIPrimPool* CUIPrimPool::Get() { return g_uiPrimPool; }

void CUIPrimPool::Init(std::uint32_t sprites) {
    m_used = 0;
    if (m_sprites != nullptr) return;
    void* block = sprites != 0 ? SystemHeapAllocAligned(16, static_cast<std::uint64_t>(sprites) * sizeof(CPrimSprt))
                               : nullptr;
    if (block == nullptr) return;
    m_sprites = static_cast<CPrimSprt*>(block);
    for (std::uint32_t i = 0; i < sprites; ++i) ::new (m_sprites + i) CPrimSprt();
    m_capacity = sprites;
}

void CUIPrimPool::Term() {
    m_used = 0;
    if (m_sprites == nullptr) return;
    for (std::uint32_t i = 0; i < m_capacity; ++i) m_sprites[i].~CPrimSprt();
    SystemHeapFree(m_sprites);
    m_sprites = nullptr;
    m_capacity = 0;
}

CPrimSprt* CUIPrimPool::Alloc(std::uint32_t n) {
    if (m_sprites == nullptr || !m_open || n == 0) return nullptr;
    if (static_cast<std::uint64_t>(m_used) + n > m_capacity) return nullptr;
    CPrimSprt* first = m_sprites + m_used;
    m_used += n;
    return first;
}
