#pragma once
// The deferred renderer's light pass shader (pass shader 57): the light passes over the
// G-buffer with up to eight textures (depth, G-buffer surfaces, a stage texture), the
// camera terms that rebuild view positions from depth, a depth-fade ramp, an optional
// occlusion power, an optional texture projected from the stage with a slow scroll, and
// the cube shadow of the point light a volume pass draws.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"
#include "game/render/PassTextures.h"

#include <cstdint>

namespace fzgl {
class CDX11TexContext;
} // namespace fzgl

enum E_LIGHT_PASS_CONSTANT : std::uint32_t {
    kLightL2V, kLightV2P, kLightV2W, kLightUvOffset, kLightCamRange, kLightViewAngle, kLightV2Cs, kLightUvAnimation,
    kLightOccPower, kLightViewForward, kLightCubeLit, kLightCubeShadow, kLightConstants
};

// Record words the class reads (word 2 is not one of them).
enum E_LIGHT_PASS_WORD : std::uint32_t { kLightWordMode = 0, kLightWordDepthFade = 1, kLightWordProjection = 3, kLightWordOcclusion = 4 };

class CLightPassShader : public fzgl::CShader {
public:
    static constexpr std::uint32_t kFirstResource = 128;
    static constexpr std::uint32_t kResources = 8;
    static constexpr std::uint32_t kStageResource = 135;
    static constexpr std::uint32_t kCubeResource = 131;
    static constexpr std::uint32_t kOwnFormat = 111;

    static const fzgl::CShaderConstantTable* ConstantTable();

    ~CLightPassShader() override;
    void Destroy() override;
    bool Begin() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner) override;
    bool Setup() override;
    void SetupSamplers(fzgl::S_SAMPLER_BLOCK* block) override;
    // Words 0, 1, 3 and 4 equal; the base is not asked.
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    void ResetLightPassShader();

    SPassTextures<kResources> m_textures;
    std::uint32_t m_alternativeFormat = 0;
    Matrix44 m_matrixA{};
    Matrix44 m_matrixB{};
    Matrix44 m_l2vStore{}, m_v2pStore{}, m_v2wStore{}, m_v2csStore{};
    std::uint32_t m_mode = 0;
    std::uint8_t m_depthFade = 0;
    std::uint8_t m_projection = 0;
    std::uint8_t m_occlusionPowerOn = 0;
    float m_fadeStart = 0.0f;
    float m_fadeEnd = 0.0f;
    float m_occlusionPower = 1.0f;
    // The size of the clustered shading manager's first G-buffer surface ("uvOffset" is
    // zero while it is 0) and the stage's world-to-projected-texture matrix: both handed
    // in by the manager that owns the pass (the deferred renderer, still to come).
    std::uint32_t m_gbufferWidth = 0, m_gbufferHeight = 0;
    Matrix44 m_stageProjection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // The light's cube shadow ("vCubeLit": (-light position, distance scale)); off while
    // no cube is bound.
    Vector4 m_cubeLit{};
    std::uint8_t m_cubeShadowOn = 0;
};

// Resource 128 and the format it is viewed in (111: its own).
void SetLightPassDepthTexture(CLightPassShader* shader, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner,
                              std::uint32_t format);
// Word 0 and its mirror.
void SetLightPassMode(CLightPassShader* shader, std::uint32_t mode);
// Resource 131, the cube holding each caster's distance from the light scaled as
// `lit` = (-light position, scale) scales it; a null cube turns the shadow off.
void SetLightPassCubeShadow(CLightPassShader* shader, const fzgl::S_TEXTURE_BINDING* cube, fzgl::CResource* owner,
                            const Vector4& lit);
// Resource 135 from texture `index` of the set: none without a set, none (the set still
// held) for an index past it.
void BindLightPassStageTexture(CLightPassShader* shader, fzgl::CDX11TexContext* set, std::int32_t index);
// The ramp terms of "vCamRange": 1 / (end - start), end / (end - start); both 0 when the
// ramp is empty (start at or past its end).
void LightPassFadeTerms(float start, float end, float* scale, float* offset);
