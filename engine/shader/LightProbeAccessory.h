#pragma once
// Light probe: nine RGB coefficients read by the programs straight from the accessory,
// an ambient term and an albedo switch, each written only when it changes.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

namespace fzgl {

class CLightProbeAccessory final : public CShaderAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;

    void SetCoefficients(CShader* shader, const float coefficients[27]);
    void SetAmbient(CShader* shader, float ambient);
    void SetUseAlbedo(CShader* shader, bool use);

    S_ACCESSORY_CONSTANTS m_constants;
    float m_coefficients[27] = {};
    float m_ambient = 0.0f;
    std::uint8_t m_ignoreAlbedo = 0;
};

class CLightProbeAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CLightProbeAccessoryCreator() : CShaderAccessoryCreator("LightProbe") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 3; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CLightProbeAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override { return new (memory) CLightProbeAccessory(); }
};

void RegisterLightProbeCreator();

} // namespace fzgl
