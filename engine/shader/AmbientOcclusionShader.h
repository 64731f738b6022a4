/*
 * Declares the ambient occlusion shader with its settings, held textures and per-pass working
 * state. Callers set textures, levels and blur options, then drive the overridden pass methods,
 * which share the pass list and the saved render states kept here. Much of the state is public,
 * but changes to textures and parameter words belong in the setters, which keep reference counts
 * and dependent words in step.
 */
#pragma once
// Screen-space ambient occlusion by horizon search over the scene depth, blurred by a
// depth-aware blur in two pixel passes or two compute passes. One Begin / pass loop / End
// makes the whole effect: the shader decides which passes run, pushes each pass's target,
// binds its inputs, computes the per-pass constants and puts the render states back.
#include "engine/graphics/GraphicsContext.h"
#include "engine/math/MathTypes.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11Texture;

class CHorizonBasedAmbientOcclusionShader : public CShader {
public:
    // Sizes the level arrays, and must agree with the element count 8 given for those constants in
    // the name table.
    static constexpr std::uint32_t kLevels = 8;
    // Room for the pass list; GetPassCount adds at most five entries.
    static constexpr std::uint32_t kMaxPasses = 7;
    // Indices into the constant name table, so the two orders must stay the same.
    enum : std::uint32_t {
        kResolutionParam = 0, kDepthParam, kViewParam, kRadiusParam, kRayParam, kOccParam, kBlurParam, kSwitchRef
    };
    // Settings of one occlusion level. The fraction limits the radius to a part of the shorter
    // screen side, and the angle bias is in radians, with a default of 10 degrees.
    struct S_LEVEL {
        float radius = 50.0f;
        float maxRadiusFraction = 0.1f;
        std::uint32_t steps = 6;
        float angleBias = 0.17453292f;
        float occlusionA = 2.0f;
        float occlusionB = 1.0f;
    };

    static const CShaderConstantTable* ConstantTable();
    CHorizonBasedAmbientOcclusionShader();
    ~CHorizonBasedAmbientOcclusionShader() override;

    bool Begin() override;
    std::uint32_t GetPassCount() override;
    void EndPass() override;
    bool BeginPass(std::uint32_t pass) override;
    void ResetPass() override;
    void Apply() override;
    bool GetComputeDispatch(std::uint32_t* x, std::uint32_t* y, std::uint32_t* z) override;
    bool Setup() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    void SetDepthTexture(CDX11Texture* texture);
    void SetNoiseTexture(CDX11Texture* texture, std::uint32_t value);
    void SetNoiseValue(std::uint32_t value);
    void SetNoiseSwitch(std::uint32_t value);
    void SetMaskTexture(CDX11Texture* texture);
    void SetPrePassATarget(CDX11Texture* texture, std::uint8_t skip);
    void SetPrePassBTarget(CDX11Texture* texture, std::uint8_t skip);
    void SetOcclusionTarget(CDX11Texture* texture);
    void SetOcclusionTargetAfterB(CDX11Texture* texture);
    void SetBlurTarget(CDX11Texture* texture);
    void SetComputeOutput(CDX11Texture* texture);
    void SetAuxiliaryTexture(CDX11Texture* holder);
    // Adds the second pre-pass and also switches the occlusion result to the target set by
    // SetOcclusionTargetAfterB, so that target must be set too.
    void SetPrePassB(std::uint8_t on) { m_prePassB = on; }
    // Takes effect only when a compute output texture is set as well.
    void SetComputeBlur(std::uint8_t on) { m_computeBlur = on; }
    void UsePrePassA(std::uint8_t on);
    void SetRadius(float radius);
    void SetSteps(std::uint32_t steps);
    void SetAngleBias(float radians);
    void SetOcclusionA(float value);
    void SetOcclusionB(float value);
    void SetBlurSharpness(float sharpness) { m_blurSharpness = sharpness; }
    void SetDirections(std::uint32_t count, std::uint8_t dynamic);
    void SetBlurTaps(std::uint32_t taps, std::uint8_t dynamic);
    void SetProjection(const S_CAMERA& camera, const S_VIEWPORT& viewport);
    std::int32_t GetPassKind() const;
    std::uint32_t PassKindCount() const { return m_passCount; }
    // Gives all bits set for an index past the list, whereas GetPassKind reports no pass as -1.
    std::uint32_t PassKind(std::uint32_t n) const { return n < m_passCount ? m_passKinds[n] : 0xFFFFFFFFu; }

    // A 4 x 4 noise texture from the generator x = x * 69069 + 1; null when it cannot be made.
    static CDX11Texture* CreateNoiseTexture(CDX11GraphicsDevice* device);
    // The noise bytes of texel i (green, blue) as the generator gives them.
    static void NoiseTexel(std::uint32_t* x, std::uint8_t* green, std::uint8_t* blue);

    // Texture pointers here own a reference. Assigning one directly would bypass the counting in
    // the setters.
    CDX11Texture* m_depth = nullptr;
    // 111 means the texture's own view is used; another value makes Apply bind the scene depth
    // again with that format.
    std::uint32_t m_depthViewFormat = 111;
    CDX11Texture* m_noise = nullptr;
    std::uint32_t m_noiseValue = 0;
    CDX11Texture* m_mask = nullptr;
    CDX11Texture* m_auxiliaryHolder = nullptr;
    const S_TEXTURE_BINDING* m_auxiliary = nullptr;
    CDX11Texture* m_prePassA = nullptr;
    std::uint8_t m_skipPrePassA = 0;
    CDX11Texture* m_prePassBTarget = nullptr;
    std::uint8_t m_skipPrePassB = 0;
    CDX11Texture* m_occlusion = nullptr;
    CDX11Texture* m_occlusionAfterB = nullptr;
    CDX11Texture* m_blur = nullptr;
    CDX11Texture* m_computeOutput = nullptr;
    S_LEVEL m_levels[kLevels];
    std::uint8_t m_prePassB = 1;
    std::uint32_t m_directions = 8;
    std::uint8_t m_dynamicDirections = 1;
    std::uint32_t m_blurTaps = 17;
    std::uint8_t m_dynamicTaps = 1;
    float m_blurSharpness = 10.0f;
    std::uint8_t m_computeBlur = 0;
    // 16 stands for no slot, both before Setup and when the program does not use the input.
    std::uint32_t m_computeDepthSlot = 16;
    std::uint32_t m_computeOcclusionSlot = 16;
    // Pixels covered by one compute group along the blur direction; zero is treated as 1.
    std::uint32_t m_groupWidth = 320;
    // These three arrays and m_switchRefs are the storage behind shader constants bound in Setup.
    // Writing them is not enough by itself: the constant must also be marked dirty.
    Vector4 m_radiusParams[kLevels] = {};
    Vector4 m_rayParams[kLevels] = {};
    Vector4 m_occParams[kLevels] = {};
    std::int32_t m_switchRefs[7] = {};
    std::uint32_t m_passKinds[kMaxPasses] = {};
    std::uint32_t m_passCount = 0;
    S_VIEWPORT m_savedViewport{};
    // The caller's states, filled by BeginPass and valid until ResetPass puts them back.
    std::uint8_t m_savedDepthTest = 0, m_savedColorWrite = 7, m_savedAlphaWrite = 1, m_savedBlend = 0;
    std::uint32_t m_pushedTarget = 0, m_popFlag = 0;

private:
    std::uint32_t Word(std::uint32_t word, std::uint32_t absent) const;
    void UpdateNoiseWord();
    // Chooses the texture that the occlusion pass writes and the first blur pass reads, so both
    // sides agree.
    CDX11Texture* OcclusionTarget() const { return m_prePassB ? m_occlusionAfterB : m_occlusion; }
    const S_TEXTURE_BINDING* DepthInput(std::uint32_t kind) const;
};

} // namespace fzgl
