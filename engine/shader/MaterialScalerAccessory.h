/*
 * Declares an accessory that stores nothing but the position of its constants, and the creator
 * that builds it. It has no setters, so later values go straight into the shader's constant set at
 * m_constants.First() plus 0, 1 or 2.
 */
#pragma once
// Diffuse, specular and ambient scale vectors, (1, 1, 1, 1) until game code writes them.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

namespace fzgl {

class CMaterialScalerAccessory final : public CShaderAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;

    S_ACCESSORY_CONSTANTS m_constants;
};

class CMaterialScalerAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CMaterialScalerAccessoryCreator() : CShaderAccessoryCreator("MaterialScaler") {}
    // Must equal the count that ReserveConstants links.
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 3; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CMaterialScalerAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return new (memory) CMaterialScalerAccessory();
    }
};

void RegisterMaterialScalerCreator();

} // namespace fzgl
