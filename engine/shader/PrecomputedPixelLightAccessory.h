#pragma once
// Two precomputed lighting textures (resource ids and sampler codes 22 and 23), bound
// at the pixel-stage slots the pass's sampler map gives their codes.
#include "engine/shader/ShaderAccessory.h"

namespace fzgl {

class CPrecomputedPixelLightAccessory final : public CShaderAccessory {
public:
    ~CPrecomputedPixelLightAccessory() override;
    void Apply(CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                              CShader* shader) override;

    struct S_ENTRY {
        CResource* owner = nullptr;
        const S_TEXTURE_BINDING* texture = nullptr;
    };
    S_ENTRY m_entries[2];
};

class CPrecomputedPixelLightAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CPrecomputedPixelLightAccessoryCreator() : CShaderAccessoryCreator("PrecomputedPixelLight") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CPrecomputedPixelLightAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return new (memory) CPrecomputedPixelLightAccessory();
    }
};

void RegisterPrecomputedPixelLightCreator();

} // namespace fzgl
