/*
 * Declares two shaders that share one ownership scheme: each texture is a held owner paired with a
 * plain view pointer, and the two are set and cleared together.
 */
#pragma once
// Screen-space reflections: the trace over the scene's depth, normal and colour buffers,
// and the merge of its result back into the lit image.
#include "engine/math/MathTypes.h"
#include "engine/shader/DeferredShadingShader.h"
#include "engine/shader/Shader.h"

#include <cstdint>

// The values index the constant set and the name table; kRlrConstants comes last because it is the
// count.
enum E_RLR_CONSTANT : std::uint32_t {
    kRlrInvViewProj, kRlrViewProj, kRlrStepNum, kRlrTraceParam, kRlrDepthParam, kRlrDistanceParam, kRlrStepParam,
    kRlrConstants
};

class CRealtimeLocalReflectionShader : public fzgl::CShader {
public:
    // Ids 128 to 130 are kept here; others go to the base class.
    static constexpr std::uint32_t kFirstResource = 128;
    static constexpr std::uint32_t kResources = 3;
    static const fzgl::CShaderConstantTable* ConstantTable();

    ~CRealtimeLocalReflectionShader() override;
    void Destroy() override;
    bool Begin() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner) override;
    bool Setup() override;

    // Step count at least 1, split fraction 0 .. 1, refinement at least 1.
    void SetTracing(std::uint32_t steps, float split, std::uint32_t refinement);
    void GetTracing(std::uint32_t* steps, float* split, std::uint32_t* refinement) const;
    // End -1 .. 1, start at most the end.
    void SetFade(float start, float end);
    // Stored as given; equal distances yield zero scale terms in Apply.
    void SetDistances(float nearDistance, float farDistance);
    // 0 .. 0.5.
    void SetEdgeFade(float fade);

    fzgl::CResource* m_textures[kResources] = {};
    // Not references: each is valid only as long as its owner in m_textures.
    const fzgl::S_TEXTURE_BINDING* m_views[kResources] = {};
    Matrix44 m_inverseViewProjection{};
    // The camera matrix last taken over, compared in Apply to detect a change.
    Matrix44 m_viewProjection{};
    std::uint32_t m_steps = 50;
    // Fraction of the steps that lie before the second ramp begins.
    float m_split = 0.5f;
    std::uint32_t m_refinement = 1;
    float m_fadeStart = -0.5f;
    float m_fadeEnd = 1.0f;
    float m_near = 0.0f;
    float m_far = 100.0f;
    float m_edgeFade = 0.2f;
};

// Takes two texture ids for itself ahead of the deferred shading base, which receives the rest.
class CMergeRLRShader : public fzgl::CPhysicallyBasedDeferredShadingShader {
public:
    static constexpr std::uint32_t kReflection = 17;
    static constexpr std::uint32_t kSecond = 6;

    ~CMergeRLRShader() override;
    void Destroy() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner) override;

    // Holds the owner given with id 17, released in Destroy and in the destructor.
    fzgl::CResource* m_reflection = nullptr;
    const fzgl::S_TEXTURE_BINDING* m_reflectionView = nullptr;
    fzgl::CResource* m_second = nullptr;
    const fzgl::S_TEXTURE_BINDING* m_secondView = nullptr;
};
