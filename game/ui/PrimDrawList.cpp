#include "game/ui/PrimDrawList.h"

#include "game/ui/HeapInstance.h"

namespace {
CPrimDrawList* g_primDrawList = nullptr;
}

CPrimDrawList* CPrimDrawList::Create() { return CreateHeapInstance(g_primDrawList); }

void CPrimDrawList::Destroy() { DestroyHeapInstance(g_primDrawList); }

CPrimDrawList* CPrimDrawList::Get() { return g_primDrawList; }

void CPrimDrawList::Clear() { ++m_clears; }

void CPrimDrawList::DrawLayer(std::uint32_t layer) {
    if (layer < kLayers) ++m_layerDraws[layer];
}
