#pragma once
// What every deferred pipeline of the game needs however its lights are gathered: the
// five G-buffer and two light-accumulation surfaces, the plane and sphere figures, the 78
// pass shaders with the table that says what each one is, the rain pattern frames and the
// indexed rim-lighting parameter it installs as the engine's current one. It binds a
// view's stage textures into the pass shaders, starts the G-buffer pass and points the
// scene's shader slots at the G-buffer or the reflective-shadow-map shaders.
#include <cstdint>

class CRenderManager;
namespace fzgl {
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CFigurePlane;
class CFigureSphere;
class CIndexedRimLightingParameter;
class CScene;
class CShader;
class CDX11TexContext;
} // namespace fzgl

class CDeferredRenderingBase {
public:
    static constexpr std::uint32_t kPassShaders = 78;
    static constexpr std::uint32_t kGBufferSurfaces = 5;
    static constexpr std::uint32_t kLightSurfaces = 2;
    static constexpr std::uint32_t kSceneSlots = 138;
    // A slot-map index that leaves the scene's slot as it is.
    static constexpr std::int32_t kLeaveSlot = 78;
    static constexpr std::int32_t kPatternFileId = 196;
    // The pass shaders with a fixed role.
    enum : std::uint32_t {
        kHairPass = 32, kGrassPass = 54, kRainPass = 56, kLightPass = 57, kDeferredDecalPass = 58,
        kGBufferEditPass = 59, kDeferredShadingPass = 62, kIndirectPass = 66, kClusterLightCountPass = 67,
        kClusterDecalCountPass = 68, kAmbientOcclusionPass = 69, kReflectionPass = 70, kReflectionMergePass = 71,
        kInjectionPass = 72, kPropagationPass = 73, kReflectiveShadowMapPass = 74, kGrassReflectiveShadowMapPass = 77
    };

    struct SPassShaderRow {
        std::int32_t kind;
        std::uint8_t takesStageProjection;
        std::uint8_t takesEnvironmentMap;
    };
    struct SSceneSlotRow {
        std::int32_t gbuffer;
        std::int32_t reflectiveShadowMap;
    };
    static const SPassShaderRow& PassShaderRow(std::uint32_t index);
    static const SSceneSlotRow& SceneSlotRow(std::uint32_t slot);

    CDeferredRenderingBase() = default;
    virtual ~CDeferredRenderingBase();
    CDeferredRenderingBase(const CDeferredRenderingBase&) = delete;
    CDeferredRenderingBase& operator=(const CDeferredRenderingBase&) = delete;

    virtual void Initialize(bool reduced);
    virtual void Terminate();
    virtual void CreateSurfaces();
    virtual void ReleaseSurfaces();
    virtual bool CreateResources();
    virtual void ReleaseResources();
    virtual void ApplyView(std::uint32_t view);
    virtual void ReleaseViewBindings();
    virtual void BindAmbientOcclusion(fzgl::CShader* shader);
    virtual void ApplyTreeParameters(const void* source);
    virtual void SetPattern(float value);
    virtual bool BeginGBuffer(std::uint32_t view);
    virtual void RenderLighting(std::uint32_t view);
    virtual bool IsGammaSurface(std::uint32_t index) const;

    void CreateSurfacesSized(std::uint32_t width, std::uint32_t height);
    // The reflective-shadow-map column of the slot map into the scene's slots.
    void BindReflectiveShadowMapShaders();
    // The render manager's pattern values into the pass shaders with "PatternMap".
    void BindPatternMaps(std::uint32_t view);
    // The render manager whose draw buffer the passes read (the scene that owns the
    // renderer installs it; null: the per-frame values are left alone).
    void SetFrameSource(const CRenderManager* manager) { m_frameSource = manager; }
    const CRenderManager* GetFrameSource() const { return m_frameSource; }

    // G-buffer passes begun since the renderer was made.
    std::uint64_t GetGBufferPassesBegun() const { return m_gbufferPassesBegun; }

    fzgl::CDX11Texture* GetGBufferSurface(std::uint32_t i) const { return m_gbufferSurfaces[i % kGBufferSurfaces]; }
    fzgl::CDX11Texture* GetLightSurface(std::uint32_t i) const { return m_lightSurfaces[i & 1u]; }
    fzgl::CDX11Texture* GetDepthSurface() const { return m_depthSurface; }
    // The depth the passes read, in place of the device's depth texture (bound to the
    // pass shaders by the next CreateResources).
    void SetDepthSurface(fzgl::CDX11Texture* depth) { m_depthSurface = depth; }
    fzgl::CShader* GetPassShader(std::uint32_t i) const { return i < kPassShaders ? m_passShaders[i] : nullptr; }
    fzgl::CIndexedRimLightingParameter* GetRimLightingParameter() const { return m_rimLightingParameter; }
    fzgl::CFigurePlane* GetPlaneFigure() const { return m_planeFigure; }
    fzgl::CFigureSphere* GetSphereFigure() const { return m_sphereFigure; }
    fzgl::CDX11TexContext* GetPatternTextures() const { return m_patternTextures; }

protected:
    // Pass shader i takes `shader`'s reference (the old one released).
    void StorePassShader(std::uint32_t i, fzgl::CShader* shader);
    void ReleasePassShaders();
    // Every one of the scene's shader slots to none.
    static void ClearSceneSlots();

    fzgl::CFigurePlane* m_planeFigure = nullptr;
    fzgl::CFigureSphere* m_sphereFigure = nullptr;
    fzgl::CDX11Texture* m_gbufferSurfaces[kGBufferSurfaces] = {};
    fzgl::CDX11Texture* m_depthSurface = nullptr;
    fzgl::CDX11Texture* m_lightSurfaces[kLightSurfaces] = {};
    fzgl::CDX11TexContext* m_patternTextures = nullptr;
    fzgl::CShader* m_passShaders[kPassShaders] = {};
    fzgl::CIndexedRimLightingParameter* m_rimLightingParameter = nullptr;
    const CRenderManager* m_frameSource = nullptr;
    std::uint64_t m_gbufferPassesBegun = 0;
};

// Stencil test on the graphics device's context, each state recorded only when the
// context's cached one differs: on, the write mask 0, the comparison, reference and read
// mask as given and all three operations kept; off, the write mask 255.
void SetStencilTest(bool enable, std::uint32_t function, std::uint32_t reference, std::uint32_t readMask);
