#pragma once
// The deferred renderer's screen passes: the G-buffer edit shaders (snow cover, rain
// ripples, decals) bind depth and the G-buffer layers they do not replace and supply the
// matrices that rebuild positions from depth; the deferred shading shader lights the
// G-buffer with the physically based ambient constants.
#include "engine/math/MathTypes.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kDeferredDepthResource = 8;
constexpr std::uint32_t kDeferredLayerResource = 128; // .. 135
constexpr std::uint32_t kDeferredInputs = 9;
// The listed point lights' cube shadows: slot k at resource 48 + k (ids past 135 have no
// place in the sampler map's bank).
constexpr std::uint32_t kDeferredCubeShadowResource = 48;
constexpr std::uint32_t kDeferredCubeShadows = 5;

// Depth (input 0) and G-buffer layers 0-7 (inputs 1-8) with their holders.
struct S_DEFERRED_INPUTS {
    const S_TEXTURE_BINDING* textures[kDeferredInputs] = {};
    CResource* holders[kDeferredInputs] = {};

    // True when the id is one of the inputs (set, holder replaced).
    bool Set(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* holder);
    // Depth and layers below 8 - excluded into their pending slots.
    void Place(CShader* shader, std::uint32_t excludedLayers) const;
    void Clear();
};

class CPhysicallyBasedGBufferEditShader : public CShader {
public:
    enum : std::uint32_t { kP2W = 0, kV2W, kW2V, kL2V, kV2P, kCameraNear, kUvOffset, kEditConstantCount };
    static const CShaderConstantTable* ConstantTable();
    ~CPhysicallyBasedGBufferEditShader() override;
    bool Begin() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override;
    bool Setup() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    S_DEFERRED_INPUTS m_inputs;
    std::uint32_t m_excludedLayers = 0;
    Matrix44 m_matrices[5] = {};

protected:
    // Own textures by resource id into their pending slots (the derived classes).
    void PlaceOwn(const std::uint32_t* ids, const S_TEXTURE_BINDING* const* textures, std::uint32_t count);
    std::uint32_t m_comparedWords = 2;
};

// Textures of the edit classes: set by id, placed at another id's slot.
struct S_EDIT_TEXTURES {
    const S_TEXTURE_BINDING* textures[4] = {};
    CResource* holders[4] = {};
};

class CPhysicallyBasedSnowCoverShader : public CPhysicallyBasedGBufferEditShader {
public:
    static const CShaderConstantTable* ConstantTable();
    CPhysicallyBasedSnowCoverShader();
    ~CPhysicallyBasedSnowCoverShader() override;
    bool Setup() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override;

    S_EDIT_TEXTURES m_own;
    Matrix44 m_projectionToView{};
};

// A ripple sequence: `count` textures.
struct S_RIPPLE_SEQUENCE {
    std::uint32_t count = 0;
    const S_TEXTURE_BINDING* const* textures = nullptr;
};

class CPhysicallyBasedRippleShader : public CPhysicallyBasedGBufferEditShader {
public:
    static const CShaderConstantTable* ConstantTable();
    CPhysicallyBasedRippleShader();
    ~CPhysicallyBasedRippleShader() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override;
    // The frame of the sequence at engine time T ("vTimer"): the float reduced modulo the
    // count before it becomes an integer, a non-finite value giving frame 0.
    static std::uint32_t SequenceFrame(float cycleSeconds, float cycles, float cycleLength, float speed,
                                       std::uint32_t count);

    S_EDIT_TEXTURES m_own;
    S_RIPPLE_SEQUENCE m_sequence;
    float m_frameSpeed = 0.0f;
    float m_controlScale = 1.0f;
    std::uint32_t m_advanceMode = 0;
    float m_rateA = 0.0f, m_rateB = 0.0f;
    float m_offsetX = 0.0f, m_offsetY = 0.0f;
};

class CPhysicallyBasedDeferredDecalShader : public CPhysicallyBasedGBufferEditShader {
public:
    static const CShaderConstantTable* ConstantTable();
    CPhysicallyBasedDeferredDecalShader();
    ~CPhysicallyBasedDeferredDecalShader() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override;
    void SetParameterWord0(std::uint32_t value);

    S_EDIT_TEXTURES m_own;
};

class CPhysicallyBasedDeferredShadingShader : public CPhysicallyBasedStandardShader {
public:
    enum : std::uint32_t { kP2W = kPbConstantCount, kV2W, kCubeLit0 };
    static const CShaderConstantTable* ConstantTable();
    ~CPhysicallyBasedDeferredShadingShader() override;
    bool Begin() override;
    bool Setup() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    // Cube shadow slot k: the cube of each caster's scaled distance from its light and
    // the terms ("vCubeLitk": minus the light's position, the scale); a null cube turns
    // the slot's shadow off (its lights are lit unshadowed).
    void SetCubeShadow(std::uint32_t slot, const S_TEXTURE_BINDING* cube, CResource* holder, const Vector4& lit);
    bool HasCubeShadow(std::uint32_t slot) const { return slot < kDeferredCubeShadows && m_cubeLit[slot].w > 0.0f; }

    S_DEFERRED_INPUTS m_inputs;
    Matrix44 m_projectionToWorld{};
    Matrix44 m_viewToWorld{};
    const S_TEXTURE_BINDING* m_cubes[kDeferredCubeShadows] = {};
    CResource* m_cubeHolders[kDeferredCubeShadows] = {};
    Vector4 m_cubeLit[kDeferredCubeShadows] = {};
};

} // namespace fzgl
