#pragma once
// The cloud density pass: one quad over the whole target turns a tiled cloud texture
// into density through four thresholds and weights. The stage renders it into its
// cloud render target each frame, which the cloud planes then sample.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11VertexDeclaration;
class CDX11VertexStream;
struct S_TEXTURE_BINDING;

// The sampler code the cloud texture is bound at (the program's second texture role).
constexpr std::uint32_t kCloudTextureSampler = 129;

// weight / max(1 - threshold, 0.001) per component: how steeply density rises above each
// threshold so that full weight is reached at 1.
void CloudDensityScale(float out[4], const float thresholds[4], const float weights[4]);

class CCloudHeightShader : public CShader {
public:
    enum : std::uint32_t { kRecordA, kRecordB, kThresholds, kDensityScale, kDensityA, kDensityB };

    ~CCloudHeightShader() override;
    // "vCloudRecordA", "vCloudRecordB", "vThresholds", "vDensityScale", "vDensityVectorA",
    // "vDensityVectorB", all of the pixel program.
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    bool BeginDensity();
    // Nothing without a texture. `parameters` is the stage's record (vectors at bytes 176
    // and 192), zero vectors when absent. The context's cull mode, depth write and test,
    // alpha test and target 0's blending come back as they were.
    void Draw(const S_TEXTURE_BINDING* texture, const std::uint8_t* parameters);
    void EndDensity();

    CDX11VertexDeclaration* m_quadDeclaration = nullptr;
    CDX11VertexStream* m_quadVertices = nullptr;
    float Thresholds[4] = {0.8f, 0.6f, 0.4f, 0.2f};
    float Weights[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float DensityVectorA[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float DensityVectorB[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace fzgl
