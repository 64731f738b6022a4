#include "game/ui/UIPrimPool.h"

#include "game/ui/HeapInstance.h"
#include "game/ui/prim/Prim.h"

namespace {
CUIPrimPool* g_uiPrimPool = nullptr;
}

CUIPrimPool* CUIPrimPool::Create(std::uint32_t sprites) { return CreateHeapInstance(g_uiPrimPool, sprites); }

void CUIPrimPool::Destroy() { DestroyHeapInstance(g_uiPrimPool); }

CUIPrimPool* CUIPrimPool::Get() { return g_uiPrimPool; }

CUIPrimPool::CUIPrimPool(std::uint32_t sprites) {
    // Without its block the pool stays empty and every request fails.
    void* block = sprites != 0 ? SystemHeapAllocAligned(16, static_cast<std::uint64_t>(sprites) * sizeof(CPrimSprt))
                               : nullptr;
    if (block == nullptr) return;
    m_sprites = static_cast<CPrimSprt*>(block);
    for (std::uint32_t i = 0; i < sprites; ++i) ::new (m_sprites + i) CPrimSprt();
    m_capacity = sprites;
}

CUIPrimPool::~CUIPrimPool() {
    if (m_sprites == nullptr) return;
    SystemHeapFree(m_sprites);
    m_sprites = nullptr;
    m_capacity = 0;
    m_used = 0;
}

CPrimSprt* CUIPrimPool::Alloc(std::uint32_t n) {
    if (m_sprites == nullptr || !m_open || n == 0 || n > m_capacity - m_used) return nullptr;
    CPrimSprt* first = m_sprites + m_used;
    m_used += n;
    return first;
}
