#pragma once
// Rim light: "cRim" derived from the sharpness and scale parameters whenever either
// changed. A record's "Target" of 2 leaves "cRim" to others.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

namespace fzgl {

class CRimLightingAccessory final : public CShaderAccessory {
public:
    explicit CRimLightingAccessory(bool targetIs2) : m_targetIs2(targetIs2) {}
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;

    S_ACCESSORY_CONSTANTS m_constants;
    std::uint8_t m_targetIs2 = 0;
};

class CRimLightingAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CRimLightingAccessoryCreator() : CShaderAccessoryCreator("Rim") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 3; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CRimLightingAccessory); }
    // Refused without "Target".
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

void RegisterRimLightingCreator();

} // namespace fzgl
