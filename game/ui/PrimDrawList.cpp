#include "game/ui/PrimDrawList.h"

#include "source/system/SystemHeap.h"

#include <new>

namespace {
CPrimDrawList* g_primDrawList = nullptr;
}

CPrimDrawList* CPrimDrawList::Create() {
    if (g_primDrawList) return g_primDrawList;
    void* memory = SystemHeapAllocAligned(16, sizeof(CPrimDrawList));
    if (memory) g_primDrawList = new (memory) CPrimDrawList;
    return g_primDrawList;
}

void CPrimDrawList::Destroy() {
    if (!g_primDrawList) return;
    g_primDrawList->~CPrimDrawList();
    SystemHeapFree(g_primDrawList);
    g_primDrawList = nullptr;
}

CPrimDrawList* CPrimDrawList::Get() { return g_primDrawList; }

void CPrimDrawList::Clear() { ++m_clears; }

void CPrimDrawList::DrawLayer(std::uint32_t layer) {
    if (layer < kLayers) ++m_layerDraws[layer];
}
