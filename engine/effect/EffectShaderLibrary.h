#pragma once
// The engine's effect shader: one shader-library entry whose 98 passes are the effects'
// draw keys. Beside the flat sprites of the default shader it fades particles against
// the scene's depth, bends the scene through a copy of it, lights particles with the
// scene's light lists and draws mesh instances and stencil masks. It turns the view of a
// frame into its named constants, binds per pass the textures the pass samples and the
// record writer that draws its entries, and leaves out constant uploads no program of a
// pass would read.
#include "engine/effect/EffectShader.h"
#include "engine/effect/EffectShaderConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;

// The light record the renderer hands `Begin`: one buffer of light entries, section
// counts c0 (bits 0-3), c1 (4-7), c2 (8-11), c3 (12-14), then c0 entries of 32 bytes,
// c1 of 64, c2 of 96 and c3 of 48.
struct S_EFFECT_LIGHT_RECORD {
    const void* entries;
    std::uint32_t counts;
    std::uint32_t secondCounts;
};

// The light slots every lit program of the library has, per list A-D.
inline constexpr std::uint32_t kEffectProgramLightSlots[4] = {2, 2, 1, 1};

class CFZGLEffectShaderBase : public IEffectShader, public CShader {
public:
    // m_state bits.
    enum : std::uint32_t {
        kSceneCopied = 1u << 0,
        kDepthDefaultPort = 1u << 1,
        kDepthRemapRange = 1u << 2,
        kSceneDefaultPort = 1u << 3,
        kUsageTracking = 1u << 4,
        kNoLightState = 1u << 16,
    };

    std::uint32_t AddRef() override {
        CShader::AddRef();
        return m_refCount;
    }
    std::uint32_t Release() override;

    // Turns the free-pass sets on (built now) or off (emptied).
    void SetConstantUsageTracking(bool on);
    void UpdateConstantUsageMasks();

    bool SetTechnique(std::uint32_t index) override;
    bool SetVariant5(std::uint32_t index) override;
    bool BeginPass(std::uint32_t pass) override;
    using IEffectShader::BeginPass;
    using CShader::Begin;
    using CShader::End;
    using CShader::EndPass;

    SEffectUploadMasks m_masks{};
    std::uint32_t m_state = 0;
    S_CAMERA m_camera{};
    bool m_hasCamera = false;
    S_EFFECT_LIGHTS m_lights{};
    Vector4 m_lightStaging[kEffectLightStagingVectors] = {};
    S_EFFECT_LIGHT_CONSTANT m_lightParts[7] = {};

    CDX11Texture* m_depthTexture = nullptr;
    std::uint32_t m_depthMode = 3;
    std::uint32_t m_projectionStyle = 2;
    float m_depthRect[4] = {0, 0, 1, 1};
};

class CFZGLEffectShader : public CFZGLEffectShaderBase {
public:
    // The own constants, in dirty-bit order.
    enum : std::uint32_t {
        kViewToWorld, kEnvScale, kDepthDot, kZBias, kZReverse, kDepthPort, kScenePort, kDof, kShadingCorrection,
        kColorScale, kOwnConstantCount
    };
    // The view and light set's constants: the light constants keep their places 3-9.
    enum : std::uint32_t {
        kLightVector, kViewTransform, kLightReserved, kLightDirections, kLightPositions, kLightColors, kLightParam1,
        kLightParam2, kLightParam3, kLightScales, kViewConstantCount
    };
    static const CShaderConstantTable& ConstantTable();
    static const CShaderConstantTable& ViewConstantTable();

    CFZGLEffectShader() = default;
    ~CFZGLEffectShader() override;

    // --- the effect interface ---
    bool Begin(const EffectDrawContext& draw, const S_EFFECT_SCENE& scene, const S_EFFECT_FOG& fog,
               const void* lights, const void* object, std::uint32_t option) override;
    void End(const EffectDrawContext& draw) override;
    bool BeginPass(const EffectDrawContext& draw, std::uint32_t pass) override;
    void EndPass(const EffectDrawContext& draw) override;
    void RenewSceneCopy() override;

    // --- the shader system ---
    bool Setup() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override;
    using CFZGLEffectShaderBase::BeginPass;
    using CFZGLEffectShaderBase::Begin;
    using CFZGLEffectShaderBase::End;
    using CFZGLEffectShaderBase::EndPass;

    // The set the view and light constants live in (made with the shader).
    void SetViewConstantSet(CShaderConstantSet* set);
    // `rect` (x0, y0, x1, y1) the region holding the view, null: the whole texture.
    void SetDepthTexture(CDX11Texture* texture, std::uint32_t depthMode, const std::uint32_t rect[4], bool defaultPort,
                         bool remapDepthRange);
    // The scene passes' input: a texture the copy modes copy the scene into, or (through
    // resource 6) any binding with the resource that holds it, which nothing copies into.
    void SetSceneTexture(CDX11Texture* texture, std::uint32_t copyMode, const std::uint32_t rect[4], bool defaultPort);
    void SetColorScale(const float scale[4]);
    void SetShadingCorrection(bool on) { m_shadingCorrection = on; }
    void SetDofScale(const S_CAMERA* camera, std::uint32_t screenHeight);
    void SetRecordWriter(EffectRecordWriter writer) { m_drawItem = writer; }

    std::uint32_t m_option = 0;
    std::uint32_t m_stencilRef = 0;
    // The copy target (borrowed from the holder), the binding sampled and its holder.
    CDX11Texture* m_sceneTexture = nullptr;
    const S_TEXTURE_BINDING* m_sceneBinding = nullptr;
    CResource* m_sceneHolder = nullptr;
    std::uint32_t m_sceneCopyMode = 0;
    std::uint32_t m_sceneCopies = 0;
    float m_sceneRect[4] = {0, 0, 1, 1};
    float m_colorScale[4] = {1, 1, 1, 1};
    bool m_shadingCorrection = false;
    CShaderConstantSet* m_viewSet = nullptr;
    Matrix44 m_viewToWorld{};
    Matrix44 m_viewTransform{};
    S_EFFECT_PASS_PLAN m_plan{};
    const EffectDrawContext* m_draw = nullptr;

    // Sampler codes of the entry's textures (128-130), the depth and the scene copy in
    // the library's sampler tables; the texture slot of a code in the current pass's
    // programs (kShaderTextureSlots: none).
    static constexpr std::uint32_t kEntryTextureCode = 128, kDepthCode = 131, kSceneCode = 132;
    std::uint32_t TextureSlotOf(std::uint32_t code) const;

private:
    void UnbindPrograms();
    void SetViewConstants(CDX11SynergisticGraphicsContext* context);
    void TakeSceneCopy(CDX11SynergisticGraphicsContext* context);
    void SetSceneInput(const S_TEXTURE_BINDING* binding, CResource* holder, CDX11Texture* copyTarget,
                       std::uint32_t copyMode, const std::uint32_t rect[4], bool defaultPort);
    void TakeLights(const void* lights);
    static void DrawPlain(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item);
    static void DrawStencil(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item);
    static void DrawInstanced(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item);
    static void DrawNothing(IEffectShader*, const EffectDrawContext&, const EffectDrawItem&) {}
    void PrepareEntry(const EffectDrawContext& draw, const EffectDrawItem& item);
};

// The effect shader of a library in memory (its programs made now), with its view and
// light set; null when the library does not read, is older than "5300" or a program
// cannot be made.
CFZGLEffectShader* CreateEffectShaderFromMemory(const void* data, std::uint64_t size);

} // namespace fzgl
