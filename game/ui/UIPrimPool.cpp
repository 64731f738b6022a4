#include "game/ui/UIPrimPool.h"

#include "source/system/SystemHeap.h"

#include <new>

namespace {
CUIPrimPool* g_uiPrimPool = nullptr;
}

CUIPrimPool* CUIPrimPool::Create(std::uint32_t sprites) {
    if (g_uiPrimPool) return g_uiPrimPool;
    void* memory = SystemHeapAllocAligned(16, sizeof(CUIPrimPool));
    if (memory) g_uiPrimPool = new (memory) CUIPrimPool(sprites);
    return g_uiPrimPool;
}

void CUIPrimPool::Destroy() {
    if (!g_uiPrimPool) return;
    g_uiPrimPool->~CUIPrimPool();
    SystemHeapFree(g_uiPrimPool);
    g_uiPrimPool = nullptr;
}

CUIPrimPool* CUIPrimPool::Get() { return g_uiPrimPool; }
