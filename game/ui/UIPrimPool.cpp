/*
 * Hands out runs of consecutive sprites from one block by moving a used mark forward; a run is not
 * returned singly, and resetting the mark reclaims them all at once. Lending swaps block and
 * capacity for the caller's and sets the pool's own pair aside until it is taken back. Both swaps
 * also reset the mark, which is why they belong outside the open span.
 */
#include "game/ui/UIPrimPool.h"

#include "game/ui/HeapInstance.h"
#include "game/ui/prim/Prim.h"

#include <cassert>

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
    // The own block must be back in m_sprites first, since the code below destroys and frees what
    // it finds there, and lent sprites belong to the lender.
    TakeBack();
    m_used = 0;
    if (m_sprites == nullptr) return;
    for (std::uint32_t i = 0; i < m_capacity; ++i) m_sprites[i].~CPrimSprt();
    SystemHeapFree(m_sprites);
    m_sprites = nullptr;
    m_capacity = 0;
}

CPrimSprt* CUIPrimPool::Alloc(std::uint32_t n) {
    if (m_sprites == nullptr || !m_open || n == 0) return nullptr;
    // Added in 64 bits so a huge n cannot wrap past the test. With 3000 of 3072 used, 72 more fit,
    // while 73 get null and leave the mark unmoved.
    if (static_cast<std::uint64_t>(m_used) + n > m_capacity) return nullptr;
    CPrimSprt* first = m_sprites + m_used;
    m_used += n;
    return first;
}

void CUIPrimPool::Lend(CPrimSprt* sprites, std::uint32_t count) {
    assert(!m_open && "sprites are lent while the pool is closed");
    if (sprites == nullptr || count == 0) return;
    // A second loan before the take-back replaces only the lent sprites; saving again would
    // overwrite the own block's pointer with the first lender's.
    if (!m_lent) {
        m_ownSprites = m_sprites;
        m_ownCapacity = m_capacity;
    }
    m_sprites = sprites;
    m_capacity = count;
    m_used = 0;
    m_lent = true;
}

void CUIPrimPool::TakeBack() {
    if (!m_lent) return;
    assert(!m_open && "sprites are taken back while the pool is closed");
    m_sprites = m_ownSprites;
    m_capacity = m_ownCapacity;
    m_ownSprites = nullptr;
    m_ownCapacity = 0;
    m_used = 0;
    m_lent = false;
}
