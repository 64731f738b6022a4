#pragma once
// The deferred renderer's rain pass shader (pass shader 56): a screen-covering pass over
// the depth surface and G-buffer surface 1 with one frame of an animated rain pattern,
// the camera terms that turn depth back into view-space positions, two scrolling offsets
// and a linear distance ramp.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"
#include "game/render/PassTextures.h"

#include <cstdint>

namespace fzgl {
class CDX11TexContext;
} // namespace fzgl

enum E_RAIN_CONSTANT : std::uint32_t {
    kRainUvOffset, kRainViewInfo, kRainV2W, kRainParam, kRainReflectionScale, kRainW2H, kRainConstants
};

// Frames of the pattern a second of scene time.
constexpr float kRainFramesPerSecond = 30.0f;
// Offsets wrap once when they pass this.
constexpr float kRainOffsetWrap = 5000.0f;
// The format value that views the depth surface in its own format.
constexpr std::uint32_t kRainOwnFormat = 111;

// The pattern frame of a scene clock (seconds within the cycle, cycles, cycle length) for
// a set of `count` frames.
std::uint32_t RainPatternFrame(float seconds, float cycles, float cycleLength, std::uint32_t count);
// An offset after one step: above 5000 it loses 5000 once.
float StepRainOffset(float offset, float step);

class CRainShader : public fzgl::CShader {
public:
    static constexpr std::uint32_t kFirstResource = 128;
    static constexpr std::uint32_t kResources = 4;
    static constexpr std::uint32_t kPatternResource = 131;

    static const fzgl::CShaderConstantTable* ConstantTable();

    ~CRainShader() override;
    void Destroy() override;
    // The base begin; then no texture slot is bound unless this shader binds it.
    bool Begin() override;
    void Apply() override;
    // 128 (depth), 129 (G-buffer surface 1) and 131 (the pattern frame) are held; 24 and
    // 130 go straight into their texture slot without a reference.
    void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner) override;
    bool Setup() override;
    void SetupSamplers(fzgl::S_SAMPLER_BLOCK* block) override;

    // Drops the held textures and restores the starting values.
    void ResetRainShader();

    SPassTextures<kResources> m_textures;
    std::uint32_t m_alternativeFormat = 0;
    float m_reflectionScale[3] = {1, 1, 1};
    float m_scrollOffset[2] = {};
    float m_scrollSpeed[2] = {0.04f, 0.04f};
    float m_rangeStart = 3000.0f;
    float m_rangeEnd = 6000.0f;
    const fzgl::CDX11TexContext* m_patternFrames = nullptr;
    Matrix44 m_inverseViewStore{};
};
