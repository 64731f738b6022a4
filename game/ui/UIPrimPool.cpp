#include "game/ui/UIPrimPool.h"

#include "game/ui/HeapInstance.h"

namespace {
CUIPrimPool* g_uiPrimPool = nullptr;
}

CUIPrimPool* CUIPrimPool::Create(std::uint32_t sprites) { return CreateHeapInstance(g_uiPrimPool, sprites); }

void CUIPrimPool::Destroy() { DestroyHeapInstance(g_uiPrimPool); }

CUIPrimPool* CUIPrimPool::Get() { return g_uiPrimPool; }
