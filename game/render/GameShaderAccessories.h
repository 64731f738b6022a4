#pragma once
// The game's own accessory kinds beside the lighting ones: "ScarBlend" (battle damage on
// characters, with two textures handed over as resources 134 and 135), "ColorController"
// (a colour control the programs read) and "Qn" (a threshold and an extra texture's
// values). RegisterGameShaderAccessories registers these and the lighting kinds.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

class CVESKScarBlendAccessory final : public fzgl::CShaderAccessory {
public:
    ~CVESKScarBlendAccessory() override;
    const fzgl::CShaderConstantTable* ReserveConstants(const fzgl::CShaderConstantTable* chain) override;
    bool Initialize(fzgl::CShader* shader) override;
    void Apply(fzgl::CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner,
                              fzgl::CShader* shader) override;

    fzgl::S_ACCESSORY_CONSTANTS m_constants;
    // [0] resource 134, [1] resource 135.
    fzgl::CResource* m_owners[2] = {};
    const fzgl::S_TEXTURE_BINDING* m_textures[2] = {};
};

class CVESKScarBlendAccessoryCreator final : public fzgl::CShaderAccessoryCreator {
public:
    CVESKScarBlendAccessoryCreator() : CShaderAccessoryCreator("ScarBlend") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 2; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CVESKScarBlendAccessory); }
    fzgl::CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return memory ? new (memory) CVESKScarBlendAccessory() : nullptr;
    }
};

namespace fzgl {

class CCCRAcc final : public CShaderAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;

    S_ACCESSORY_CONSTANTS m_constants;
};

class CCCRAccCreator final : public CShaderAccessoryCreator {
public:
    CCCRAccCreator() : CShaderAccessoryCreator("ColorController") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 1; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CCCRAcc); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return memory ? new (memory) CCCRAcc() : nullptr;
    }
};

} // namespace fzgl

class CQuenorAccessory final : public fzgl::CShaderAccessory {
public:
    const fzgl::CShaderConstantTable* ReserveConstants(const fzgl::CShaderConstantTable* chain) override;
    bool Initialize(fzgl::CShader* shader) override;
    void Apply(fzgl::CShader* shader) override;

    fzgl::S_ACCESSORY_CONSTANTS m_constants;
};

class CQuenorAccessoryCreator final : public fzgl::CShaderAccessoryCreator {
public:
    CQuenorAccessoryCreator() : CShaderAccessoryCreator("Qn") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 6; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CQuenorAccessory); }
    fzgl::CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return memory ? new (memory) CQuenorAccessory() : nullptr;
    }
};

void RegisterColorControllerAccessoryCreator();
void RegisterQuenorAccessoryCreator();
void RegisterScarBlendAccessoryCreator();
// "PreLight", "LightMap", "ColorController", "Qn" and "ScarBlend", each once; the device
// set-up runs it before the first library is read.
void RegisterGameShaderAccessories();
