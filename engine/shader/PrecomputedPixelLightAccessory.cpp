/*
 * Holds two texture bindings and hands them to a shader. SetResource stores a texture together
 * with its owner, and a later Apply asks the shader for the slot of each id and writes the stored
 * texture there.
 */
#include "engine/shader/PrecomputedPixelLightAccessory.h"

#include "engine/shader/AccessoryConstants.h"

namespace fzgl {

namespace {
constexpr std::uint32_t kFirstId = 22;
} // namespace

CPrecomputedPixelLightAccessory::~CPrecomputedPixelLightAccessory() {
    for (S_ENTRY& e : m_entries) ReplaceOwner(&e.owner, nullptr);
}

void CPrecomputedPixelLightAccessory::Apply(CShader* shader) {
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t slot = PendingSlotOfResource(shader, kFirstId + i);
        // An id without a slot is skipped and leaves the pending textures alone; an entry never
        // set writes null.
        if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = m_entries[i].texture;
    }
}

std::uint32_t CPrecomputedPixelLightAccessory::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture,
                                                           CResource* owner, CShader*) {
    // Id 23 lands in entry 1. Other ids change nothing, and the result is 0 either way.
    if (id != kFirstId && id != kFirstId + 1) return 0;
    S_ENTRY& e = m_entries[id - kFirstId];
    // The new reference first: the same owner set twice stays alive.
    ReplaceOwner(&e.owner, owner);
    e.texture = texture;
    return 0;
}

void RegisterPrecomputedPixelLightCreator() { RegisterCreatorOnce<CPrecomputedPixelLightAccessoryCreator>(); }

} // namespace fzgl
