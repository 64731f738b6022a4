#pragma once
// The textures a full-screen pass shader holds under consecutive resource ids: each with
// its owner's reference, bound into the shader's slot for its id at every apply; the
// first (the depth surface) bound directly in another format unless that format is the
// texture's own.
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/AccessoryConstants.h"

#include <cstdint>

template <std::uint32_t kCount>
struct SPassTextures {
    fzgl::CResource* objects[kCount] = {};
    const fzgl::S_TEXTURE_BINDING* handles[kCount] = {};
    std::uint32_t samplerSlots[kCount] = {};

    // `ownerless`: a texture given without an owner is still bound; otherwise a null
    // owner stores a null handle.
    void Set(std::uint32_t i, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner, bool ownerless) {
        fzgl::ReplaceHeldResource(&objects[i], owner);
        handles[i] = owner || ownerless ? texture : nullptr;
    }
    void Drop() {
        for (std::uint32_t i = 0; i < kCount; ++i) {
            fzgl::ReplaceHeldResource(&objects[i], nullptr);
            handles[i] = nullptr;
            samplerSlots[i] = 0;
        }
    }
    void RecordSlots(const fzgl::CShader* shader, std::uint32_t firstId) {
        for (std::uint32_t i = 0; i < kCount; ++i) samplerSlots[i] = fzgl::PendingSlotOfResource(shader, firstId + i);
    }
    void Bind(fzgl::CShader* shader, std::uint32_t firstId, std::uint32_t depthFormat, std::uint32_t ownFormat) const {
        for (std::uint32_t i = 0; i < kCount; ++i) {
            if (!handles[i]) continue;
            const std::uint32_t slot = fzgl::PendingSlotOfResource(shader, firstId + i);
            if (slot >= fzgl::kShaderTextureSlots) continue;
            if (i == 0 && depthFormat != ownFormat && shader->m_context) {
                // Bound here in the other format, so the base leaves the slot alone.
                shader->m_context->SetTexture(fzgl::kGfxPixelStage, slot,
                                              const_cast<fzgl::S_TEXTURE_BINDING*>(handles[i]), depthFormat);
                shader->m_pendingTextures[slot] = fzgl::kNoPendingTexture;
            } else {
                shader->m_pendingTextures[slot] = handles[i];
            }
        }
    }
};
