#pragma once
// The screen-space skin filter: two full-screen passes that blur the lit colour of the
// skin-marked pixels with the separable subsurface kernel, first along x into a working
// target, then along y back into the frame, scaled by the depth so the blur keeps its
// size in the world rather than on the screen.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"
#include "game/render/SubsurfaceKernel.h"

#include <cstdint>

enum E_SSS_CONSTANT : std::uint32_t {
    kSssTexelOffset, kSssSampleCount, kSssKernel, kSssWidth, kSssInvDistanceScale, kSssProjection, kSssViewport,
    kSssInvView, kSssConstants
};

class CQ7Shader : public fzgl::CShader {
public:
    // Depth, colour source and the skin mask.
    static constexpr std::uint32_t kFirstResource = 128;
    static constexpr std::uint32_t kResources = 3;
    static constexpr float kDefaultWidth = 0.012f;
    static constexpr float kDefaultDistanceScale = 100.0f;
    static const fzgl::CShaderConstantTable* ConstantTable();

    ~CQ7Shader() override;
    void Destroy() override;
    bool Begin() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner) override;
    bool Setup() override;
    // Two parameter records select the same programs when their first three words agree.
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    // The kernel again from the falloff and strength held (at set-up with 25 samples).
    void RebuildKernel(std::uint32_t samples);
    // far d / (near - far), near far d / (far - near), tan(fov / 2) x aspect, tan(fov / 2).
    static void ProjectionValues(float nearDistance, float farDistance, float depthRange, float fovY, float aspect,
                                 float out[4]);

    fzgl::CResource* m_textures[kResources] = {};
    const fzgl::S_TEXTURE_BINDING* m_views[kResources] = {};
    Matrix44 m_inverseView{};
    // Variant 0 at 1 leaves the texel offset to the program.
    std::uint32_t m_variants[3] = {};
    float m_falloff[3] = {1.0f, 0.37f, 0.3f};
    float m_strength[3] = {0.47f, 0.41f, 0.28f};
    subsurface::SKernel m_kernel;
    float m_width = kDefaultWidth;
    float m_fieldOfView = 0.0f;
    float m_distanceScale = kDefaultDistanceScale;
    float m_projection[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    float m_viewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};

    // The kernel's constant storage.
    Vector4 m_kernelBlock[subsurface::kMaxSamples] = {};

private:
    // What the constants last received: the kernel is rewritten only when it changed.
    subsurface::SKernel m_writtenKernel;
    float m_writtenWidth = -1.0f;
    float m_writtenInvScale = -1.0f;
};
