/*
 * Queues blocks of sprites by pointer and draws them one layer at a time inside the graphics
 * device's 2D pass. Add only raises a layer's count, while AddSprites also records the block for
 * DrawLayer. Clear resets the queue and its counts together but keeps the default layer.
 */
#include "game/ui/PrimDrawList.h"

#include "game/ui/HeapInstance.h"
#include "game/ui/PrimSprt.h"
#include "engine/graphics/GraphicsDevice.h"
#include "source/system/SceneRender.h"

namespace {
CPrimDrawList* g_primDrawList = nullptr;
}

CPrimDrawList* CPrimDrawList::Create() { return CreateHeapInstance(g_primDrawList); }

void CPrimDrawList::Destroy() { DestroyHeapInstance(g_primDrawList); }

CPrimDrawList* CPrimDrawList::Get() { return g_primDrawList; }

void CPrimDrawList::Clear() {
    ++m_clears;
    for (std::uint32_t& queued : m_queued) queued = 0;
    m_spriteCount = 0;
}

void CPrimDrawList::Add(std::uint32_t primitives, std::int32_t layer) {
    // Layer 9 with default layer 2 counts in slot 3. With no default it stays out of range and
    // counts in slot 0.
    if (layer < 0 || layer > kMaxLayer) layer = m_defaultLayer;
    const std::int32_t slot = layer < 0 || layer > kMaxLayer ? 0 : layer + 1;
    m_queued[slot] += primitives;
}

std::uint32_t CPrimDrawList::GetQueued(std::int32_t layer) const {
    if (layer == kNoLayer) return m_queued[0];
    return layer >= 0 && layer <= kMaxLayer ? m_queued[layer + 1] : 0;
}

void CPrimDrawList::AddSprites(const CPrimSprt* first, std::uint32_t count, std::int32_t layer) {
    // Returning before the count keeps a dropped block out of m_queued too.
    if (!first || count == 0 || m_spriteCount == kSpriteEntries) return;
    if (layer < 0 || layer > kMaxLayer) layer = m_defaultLayer;
    if (layer < 0 || layer > kMaxLayer) layer = kNoLayer;
    m_sprites[m_spriteCount++] = {first, count, layer};
    m_queued[layer == kNoLayer ? 0 : layer + 1] += count;
}

void CPrimDrawList::DrawLayer(std::uint32_t layer) {
    if (layer < kLayers) ++m_layerDraws[layer];
    if (m_spriteCount == 0) return;
    // Nothing records while no scene can begin; the blocks stay queued until the
    // frame's list is emptied.
    fzgl::CDX11GraphicsDevice* device = HasGraphicsDevice() ? fzgl::CDX11GraphicsDevice::GetInstance() : nullptr;
    if (!device) return;
    bool pending = false, inside2D = false;
    for (std::uint32_t i = 0; i < m_spriteCount; ++i) {
        SpriteEntry& entry = m_sprites[i];
        if (!entry.first) continue;
        if (entry.layer != static_cast<std::int32_t>(layer)) {
            pending = true;
            continue;
        }
        // The pass opens at the first block of this layer, so a layer without blocks never calls
        // Begin2D.
        if (!inside2D) {
            if (!device->Begin2D()) return;
            inside2D = true;
        }
        for (std::uint32_t k = 0; k < entry.count; ++k) entry.first[k].Draw();
        // The null keeps the block from being drawn twice if this layer is drawn again while
        // others are pending.
        entry.first = nullptr;
    }
    if (inside2D) device->End2D();
    // The queue empties once every queued layer has been drawn.
    if (!pending) m_spriteCount = 0;
}
