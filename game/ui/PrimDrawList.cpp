#include "game/ui/PrimDrawList.h"

#include "game/ui/HeapInstance.h"

namespace {
CPrimDrawList* g_primDrawList = nullptr;
}

CPrimDrawList* CPrimDrawList::Create() { return CreateHeapInstance(g_primDrawList); }

void CPrimDrawList::Destroy() { DestroyHeapInstance(g_primDrawList); }

CPrimDrawList* CPrimDrawList::Get() { return g_primDrawList; }

void CPrimDrawList::Clear() {
    ++m_clears;
    for (std::uint32_t& queued : m_queued) queued = 0;
}

void CPrimDrawList::Add(std::uint32_t primitives, std::int32_t layer) {
    if (layer < 0 || layer > kMaxLayer) layer = m_defaultLayer;
    const std::int32_t slot = layer < 0 || layer > kMaxLayer ? 0 : layer + 1;
    m_queued[slot] += primitives;
}

std::uint32_t CPrimDrawList::GetQueued(std::int32_t layer) const {
    if (layer == kNoLayer) return m_queued[0];
    return layer >= 0 && layer <= kMaxLayer ? m_queued[layer + 1] : 0;
}

void CPrimDrawList::DrawLayer(std::uint32_t layer) {
    if (layer < kLayers) ++m_layerDraws[layer];
}
