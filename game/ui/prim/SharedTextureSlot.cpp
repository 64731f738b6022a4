#include "game/ui/prim/SharedTextureSlot.h"

#include "game/ui/prim/UIServices.h"

bool SharedTextureSlot::Load(std::uint32_t fileId) {
    if (Get() != nullptr) return true;
    TextureList* texture = LoadTextureById(fileId);
    if (texture == nullptr) return false;
    TextureList* expected = nullptr;
    // A load that lost the race gives its copy back.
    if (!m_texture.compare_exchange_strong(expected, texture, std::memory_order_acq_rel)) ReleaseTexture(&texture);
    return true;
}

bool SharedTextureSlot::Adopt(TextureList* texture) {
    TextureList* expected = nullptr;
    return texture != nullptr && m_texture.compare_exchange_strong(expected, texture, std::memory_order_acq_rel);
}

void SharedTextureSlot::Release() {
    TextureList* texture = m_texture.exchange(nullptr, std::memory_order_acq_rel);
    if (texture != nullptr) ReleaseTexture(&texture);
}
