#pragma once
// Environment reflection with Fresnel terms ("EnvMap"), optionally with its own
// world-to-environment matrix, and the same with a water-drop layer ("WaterDrop"). The
// transform and water-drop forms chain two or three constant links in one accessory.
#include "engine/math/MathTypes.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

// Fresnel terms of a refractive index (x, y, z per channel, or w alone when not 1): R per
// channel, squared unless `unsquared`, and w the reciprocal index.
void EnvironmentFresnel(const S_FLOAT4& n, bool unsquared, float f0[4]);

class CEnvMapAccessory : public CShaderAccessory {
public:
    ~CEnvMapAccessory() override;
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                              CShader* shader) override;
    bool ReadRecord(const std::uint8_t* record);

    S_ACCESSORY_CONSTANTS m_constants;
    CResource* m_envOwner = nullptr;
    const S_TEXTURE_BINDING* m_envView = nullptr;
    std::uint32_t m_mapType = 0;
    std::uint32_t m_reflection = 0;
    std::uint8_t m_transformFlag = 0;
    std::uint8_t m_rgbsFlag = 0;
    std::uint8_t m_oldFresnel = 0;
};

class CTransformEnvMapAccessory final : public CEnvMapAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    S_ACCESSORY_CONSTANTS m_transformConstants;
    Matrix44 m_envMatrix{};
};

class CWaterDropAccessory : public CEnvMapAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    bool ReadWaterDropRecord(const std::uint8_t* record);

    S_ACCESSORY_CONSTANTS m_dropConstants;
    Vector4 m_dropAlpha{1, 1, 1, 1};
    Vector4 m_dropOpaque{1, 1, 1, 1};
    std::uint8_t m_normal = 0, m_useNormalTexCoord = 0, m_normalMapEnvMask = 0;
    std::uint32_t m_mirror = 0, m_compress = 0;
};

class CTransformWaterDropAccessory final : public CWaterDropAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    S_ACCESSORY_CONSTANTS m_transformConstants;
    Matrix44 m_envMatrix{};
};

class CEnvMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CEnvMapAccessoryCreator() : CShaderAccessoryCreator("EnvMap") {}
    std::uint32_t GetConstantCount(const std::uint8_t* record) override;
    std::uint32_t GetAccessorySize(const std::uint8_t* record) override;
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

class CWaterDropAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CWaterDropAccessoryCreator() : CShaderAccessoryCreator("WaterDrop") {}
    std::uint32_t GetConstantCount(const std::uint8_t* record) override;
    std::uint32_t GetAccessorySize(const std::uint8_t* record) override;
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

void RegisterEnvMapCreator();
// Start-up does not call it.
void RegisterWaterDropCreator();

} // namespace fzgl
