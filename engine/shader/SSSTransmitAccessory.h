/*
 * Declares an accessory that stores transmission inputs between draws, and the creator that builds
 * it from a record. The setters touch members only, so a change reaches the shader at the next
 * Apply. Depth textures are kept with a reference on their owners, which the destructor gives up.
 */
#pragma once
// Subsurface transmission: up to four light-space depth maps with their world-to-texture
// matrices, the main light, depth conversions and scale values, filled by the renderer
// before drawing and uploaded on every Apply.
#include "engine/math/MathTypes.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

// Depth textures placed and cascades uploaded for a "DepthMapType".
std::int32_t SssDepthMapCount(std::uint32_t depthMapType);
std::int32_t SssCascadeCount(std::uint32_t depthMapType);

class CSSSTransmitAccessory final : public CShaderAccessory {
public:
    ~CSSSTransmitAccessory() override;
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    // Resets the matrices, vectors and scale values to their defaults but keeps the depth textures
    // and the type.
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                              CShader* shader) override;

    // Indices outside 0-3 are ignored.
    void SetSssWorldToTexture(const Matrix44& m, std::int32_t cascade);
    void SetSssCascadeOffset(const Vector4& offset, std::int32_t cascade);
    // Cascade c fills entries 2c and 2c + 1 of m_depthToLightZ; cascade 3 fills 6 and 7.
    void SetSssDepthToLightZ(const Vector4& a, const Vector4& b, std::int32_t cascade);
    void SetSssDepthToViewZ(const Vector4& v) { m_depthToViewZ = v; }
    void SetSssCascadeDepth(const Vector4& v) { m_cascadeDepth = v; }
    void SetSssLight(const Vector4& direction, const Vector4& colour) { m_lightDirection = direction, m_lightColor = colour; }
    void SetSssFalloffA(float a) { m_falloffA = a; }
    // Must not be zero: Apply divides by it.
    void SetSssFalloffB(float b) { m_falloffB = b; }
    // Must not be zero: Apply takes its reciprocal.
    void SetSssSceneScale(float s) { m_sceneScale = s; }
    void SetSssThreshold(float t) { m_threshold = t; }
    void SetSssDepthTexture(std::int32_t index, const S_TEXTURE_BINDING* view, CResource* owner);

    S_ACCESSORY_CONSTANTS m_constants;
    // Entry k holds the reference that goes with m_depthViews[k]; SetSssDepthTexture replaces both
    // together.
    CResource* m_depthOwners[4] = {};
    const S_TEXTURE_BINDING* m_depthViews[4] = {};
    // How many entries of m_depthViews Apply places, whether or not they have been set; unset ones
    // are null.
    std::int32_t m_depthMapCount = 1;
    std::uint8_t m_separateSpec = 0, m_depthInMrt = 0, m_transmit = 0;
    std::uint32_t m_depthMapType = 0;
    // Made identity by Initialize.
    Matrix44 m_worldToTexture[4];
    float m_falloffA = 0.83f;
    float m_falloffB = 0.012f;
    Vector4 m_lightDirection{};
    Vector4 m_lightColor{};
    Vector4 m_depthToViewZ{0, 0, 0, -1};
    Vector4 m_depthToLightZ[8] = {};
    Vector4 m_cascadeDepth{};
    Vector4 m_cascadeOffset[4] = {{1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}};
    float m_sceneScale = 1.0f;
    float m_threshold = 0.0f;
};

class CSSSTransmitAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CSSSTransmitAccessoryCreator() : CShaderAccessoryCreator("SSSTransmit") {}
    // Has to equal the number of constants ReserveConstants links.
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 10; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CSSSTransmitAccessory); }
    // Refused without "SeparateSpec", "Transmit", "DepthInMRT" or "DepthMapType".
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

void RegisterSSSTransmitCreator();

} // namespace fzgl
