#pragma once
// The game's deferred renderer: the base's surfaces and pass shaders, with what makes the
// lighting clustered and screen-space, and the drive of the light propagation volume.
// Exactly one exists at a time, behind a program-wide pointer that only the entry
// functions (DeferredRendererEntries.h) read.
#include "game/render/DecalSet.h"
#include "game/render/DeferredRenderingBase.h"
#include "game/render/ScreenSpaceSettings.h"

#include <cstdint>
#include <memory>

class CLightPropagationVolumeSystem;
struct SPointLightDescription;
namespace fzgl {
class CDX11Buffer;
class CDX11GraphicsDevice;
class CDX11HLComputeShader;
class CDX11TexContext;
class CDX11HLPixelShader;
class CGlossinessFaderParameter;
class CLPVParameter;
class CPhysicallyBasedShaderParameter;
class S_SCENE_VIEW_BLOCK;
struct S_CAMERA;
} // namespace fzgl

namespace clusterlights {

struct SAssignInputs;

// The light assignment's two programs and the constant registers they read: the clear's
// start value; the assignment's screen size, inverse projection, view matrix, point and
// spot counts and slice boundaries, in that order.
struct SAssignmentPrograms {
    fzgl::CDX11HLComputeShader* clear = nullptr;
    std::uint32_t clearRegister = 0;
    fzgl::CDX11HLComputeShader* assign = nullptr;
    std::uint32_t registers[6] = {};
};
SAssignmentPrograms FindAssignmentRegisters(fzgl::CDX11HLComputeShader* clear, fzgl::CDX11HLComputeShader* assign);

// The counter set to the screen's first list entry, then a group a cluster assigning the
// lights of `points` and `spots` (world position, range) into `list`; the counts, the
// matrices and the boundaries come from `in`, whose light pointers are not read.
struct SAssignmentBuffers {
    fzgl::CDX11Buffer* points = nullptr;
    fzgl::CDX11Buffer* spots = nullptr;
    fzgl::CDX11Buffer* list = nullptr;
    fzgl::CDX11Buffer* counter = nullptr;
};
void RecordAssignment(fzgl::CDX11GraphicsDevice* device, const SAssignmentPrograms& programs,
                      const SAssignmentBuffers& buffers, const SAssignInputs& in);

// The decal assignment's two programs and registers: the clear's start value; the
// assignment's screen size, inverse projection, view matrix, decal count (0: the program
// has none) and slice boundaries.
struct SDecalAssignmentPrograms {
    fzgl::CDX11HLComputeShader* clear = nullptr;
    std::uint32_t clearRegister = 0;
    fzgl::CDX11HLComputeShader* assign = nullptr;
    std::uint32_t registers[5] = {};
};
SDecalAssignmentPrograms FindDecalAssignmentRegisters(fzgl::CDX11HLComputeShader* clear,
                                                      fzgl::CDX11HLComputeShader* assign);

// The counter set to the screen's first decal list entry, then a group a cluster listing
// the first `count` decals of `boxes` (five rows each) into `list`; the screen, matrices
// and boundaries come from `in`.
struct SDecalAssignmentBuffers {
    fzgl::CDX11Buffer* boxes = nullptr;
    fzgl::CDX11Buffer* kinds = nullptr;
    fzgl::CDX11Buffer* list = nullptr;
    fzgl::CDX11Buffer* counter = nullptr;
};
void RecordDecalAssignment(fzgl::CDX11GraphicsDevice* device, const SDecalAssignmentPrograms& programs,
                           const SDecalAssignmentBuffers& buffers, const SAssignInputs& in, std::uint32_t count);

} // namespace clusterlights

class CClusteredShadingMgr final : public CDeferredRenderingBase {
public:
    static constexpr std::int32_t kPassShaderFileId = 173;
    static constexpr std::int32_t kOcclusionCompositeFileId = 195;
    static constexpr std::int32_t kComputeProgramFileId = 197;
    static constexpr std::int32_t kPointLightCopyFileId = 198;
    static constexpr std::int32_t kDecalCopyFileId = 199;
    static constexpr std::int32_t kStagelessDecalFileId = 200;
    static constexpr std::int32_t kScarTextureFileId = 201;
    static constexpr std::int32_t kIrradianceVolumeFileId = 202;
    // The screen-space switches: 3 is off, any other value on.
    static constexpr std::uint32_t kSwitchOff = 3;
    static constexpr std::uint32_t kFrames = 3;

    // What one frame's propagation asked of the cascade volume: the extent it was placed
    // with and the propagation's step count, scales and last value.
    struct SPropagationStep {
        float extent[4] = {};
        std::uint32_t steps = 0;
        float scaleA = 0.0f;
        float scaleB = 0.0f;
        float lastValue = 0.0f;
        // The injection as the stage's values gave it.
        float displacement = 0.0f, fluxScale = 0.0f, occlusionAmplifier = 0.0f;
        std::uint8_t weighting = 0, occlusionA = 0, occlusionB = 0;
        std::uint8_t propagated = 0;
        std::uint8_t engineVolumeOff = 0;
    };

    CClusteredShadingMgr();
    ~CClusteredShadingMgr() override;

    void InitializeRenderer(bool reduced);
    void Terminate() override;
    bool CreateResources() override;
    void ReleaseResources() override;
    void ApplyView(std::uint32_t view) override;
    void ReleaseViewBindings() override;
    void RenderLighting(std::uint32_t view) override;
    bool IsGammaSurface(std::uint32_t index) const override { return index == 0 || index == 2 || index == 3; }

    bool LoadComputePrograms();
    // The decal set and its four textures from the decal file; a missing or refused
    // file leaves the set empty.
    void LoadDecals();
    void ReleaseDecals();
    const CDecalSet& GetDecalSet() const { return m_decals; }
    fzgl::CDX11TexContext* GetDecalTexture(std::uint32_t i) const {
        return i < CDecalSet::kTextures ? m_decalTextures[i] : nullptr;
    }
    void RebuildBuffers();
    void ReleaseBuffers();
    bool AreBuffersCreated() const { return m_buffersCreated != 0; }

    // The clustered light lists of the draw frame (ClusterLightLists.cpp). Each returns at
    // once without the buffers.
    static constexpr std::uint32_t kPointLightsPerFrame = 2048;
    static constexpr std::uint32_t kSpotLightsPerFrame = 1024;
    enum EPointBuffer : std::uint32_t { kPointPositions = 0, kPointParameters, kPointShadows, kPointBufferKinds };
    enum ESpotBuffer : std::uint32_t { kSpotPositions = 0, kSpotParameters, kSpotShadows, kSpotBufferKinds };
    void PrepareLightLists(std::uint32_t view);
    void UploadPointLights(std::uint32_t view);
    void UploadSpotLights(std::uint32_t view);
    void CopyPointLights(std::uint32_t count);
    void AppendEffectLights(std::uint32_t view);
    void AssignLightsToClusters(std::uint32_t view);
    void BindLightLists(std::uint32_t view);
    void UpdateClusterDepths(std::uint32_t view);
    bool IsShadowedPointLightNear(std::uint32_t view) const;
    // The effect system's lights into the draw frame's three point buffers from element
    // `first`, at most `room` of them; answers how many it wrote. Until the effect system
    // lights anything it adds none (issue 184 installs it; null removes it).
    using EffectLightAppender = std::uint32_t (*)(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first,
                                                  std::uint32_t room);
    static void SetEffectLightAppender(EffectLightAppender appender);
    // The same for the effect system's spot lights, into the three spot buffers after the
    // frame's own spot lights.
    static void SetEffectSpotLightAppender(EffectLightAppender appender);
    std::uint32_t GetPointCount(std::uint32_t frame) const { return m_pointCounts[frame % kFrames]; }
    std::uint32_t GetSpotCount(std::uint32_t frame) const { return m_spotCounts[frame % kFrames]; }
    bool AreLightsVolumes(std::uint32_t frame) const { return m_clusteredLights[frame % kFrames] != 0; }
    // The assignments recorded, and the lights listed in the last one.
    std::uint64_t GetLightAssignments() const { return m_lightAssignments; }
    std::uint32_t GetLastAssignedPoints() const { return m_lastAssigned[0]; }
    std::uint32_t GetLastAssignedSpots() const { return m_lastAssigned[1]; }
    const float* GetClusterZ() const { return m_clusterZ; }
    fzgl::CDX11Buffer* GetClusterIndexBuffer() const { return m_clusterIndices; }
    fzgl::CDX11Buffer* GetClusterCounter() const { return m_clusterCounter; }
    fzgl::CDX11Buffer* GetPointBuffer(std::uint32_t frame, std::uint32_t kind, bool upload) const {
        if (kind >= kPointBufferKinds) return nullptr;
        return upload ? m_pointUploads[frame % kFrames][kind] : m_pointBuffers[frame % kFrames][kind];
    }
    fzgl::CDX11Buffer* GetSpotBuffer(std::uint32_t frame, std::uint32_t kind, bool upload) const {
        if (kind >= kSpotBufferKinds) return nullptr;
        return upload ? m_spotUploads[frame % kFrames][kind] : m_spotBuffers[frame % kFrames][kind];
    }

    // The decals of the draw frame (ClusterDecalLists.cpp): the decals in view uploaded and
    // copied into the frame's GPU records, assigned to the light lists' clusters, then laid
    // into the G-buffer by one full-screen pass of pass shader 58 over stencil class 1.
    // The battle's two-thread frames build into the draw frame, which the stepping thread
    // never writes. Each returns at once without the buffers.
    enum EDecalBuffer : std::uint32_t { kDecalBoxes = 0, kDecalBounds, kDecalKinds, kDecalParameters, kDecalBufferKinds };
    static constexpr std::uint32_t kDecalsPerFrame = CDecalSet::kMaxDecals;
    // Pass shader 58's resources of the four decal textures.
    static constexpr std::uint32_t kDecalTextureResource = 132;
    void BuildDecalList(std::uint32_t view);
    void CopyDecals(std::uint32_t view);
    void AssignDecalsToClusters(std::uint32_t view);
    void RenderDeferredDecals(std::uint32_t view);
    std::uint32_t GetVisibleDecalCount(std::uint32_t frame) const { return m_visibleDecals[frame % kFrames]; }
    fzgl::CDX11Buffer* GetDecalBuffer(std::uint32_t frame, std::uint32_t kind, bool upload) const {
        if (kind >= kDecalBufferKinds) return nullptr;
        return upload ? m_decalUploads[frame % kFrames][kind] : m_decalBuffers[frame % kFrames][kind];
    }
    fzgl::CDX11Buffer* GetDecalClusterIndexBuffer() const { return m_decalClusterIndices; }
    fzgl::CDX11Buffer* GetDecalClusterCounter() const { return m_decalClusterCounter; }
    std::uint64_t GetDeferredDecalPasses() const { return m_deferredDecalPasses; }

    // The deferred shading of a view into the colour target bound when it starts: three
    // full-screen passes over the G-buffer, each over the pixels of its stencil class (1
    // under mask 3 for kind 1, 4 under mask 4 for kind 2, 2 under mask 6 for kind 0), lit
    // by the frame source's camera and lights of the view.
    void RenderDeferredShading(std::uint32_t view);
    // Around the deferred shading: the shading shader of the skin's class (the stencil's
    // second kind) handed to the screen target set with the view's main light and the
    // draw buffer's cascades, then taken back.
    void HandDeferredShadingToScreenTargets(std::uint32_t view);
    void HandDeferredShadingToScreenTargetsEnd();
    void DrawDeferredShadingPass(std::uint32_t view, std::uint32_t kind);
    // The indirect pass of a view into the indirect layer (G-buffer surface 4, cleared
    // first): pass shader 66 over stencil class 1 (kind 1), then classes 2 and 3 (kind 0),
    // reading the propagation volume the engine's LPV parameter is given here. The deferred
    // shading adds the layer; a view it was not written for this frame is cleared then.
    void RenderIndirectLighting(std::uint32_t view);
    void DrawIndirectPass(std::uint32_t view, std::uint32_t kind);
    // The indirect technique value of a "Shadow" setting (0 or 1: 8, 2: 1, 3: 0), and the
    // selection on `shader` of its first technique whose flag word is `value` (false, the
    // technique kept, when it has none).
    static std::uint32_t IndirectTechniqueValue(std::uint32_t shadowSetting);
    static bool SelectTechniqueOfValue(fzgl::CShader* shader, std::uint32_t value);
    // Every pass of a full-screen shader over the plane figure, without depth, alpha test
    // or culling, seen through the scene; false when the shader does not begin.
    bool DrawScreenPasses(fzgl::CDX11GraphicsDevice* device, fzgl::CShader* shader, fzgl::S_SCENE_VIEW_BLOCK& scene);
    // The draw buffer's camera of the view, or the one the frame's owner gave the view;
    // null without a frame source or either camera.
    const fzgl::S_CAMERA* ScreenPassCamera(std::uint32_t view) const;
    static constexpr std::uint32_t kIndirectLayer = 4;
    // The deferred shading resource of the light surface (pass shaders 64 and 65).
    static constexpr std::uint32_t kLightSurfaceResource = 133;
    std::uint64_t GetIndirectPasses() const { return m_indirectPasses; }
    // Pass shader 63 or 62 (65 or 64 in light-volume mode) for kind 2 or the others.
    fzgl::CShader* SelectDeferredShadingShader(std::uint32_t kind) const;
    // Deferred shading passes drawn since the renderer was made, and light accumulations.
    std::uint64_t GetDeferredShadingPasses() const { return m_deferredShadingPasses; }
    std::uint64_t GetLightingPasses() const { return m_lightingPasses; }
    // The rain pass of the light accumulation: pass shader 56 over the whole view while
    // the stage rains (nothing but the stencil state otherwise); rain passes drawn so far.
    void DrawRain(std::uint32_t view);
    std::uint64_t GetRainPasses() const { return m_rainPasses; }
    // The draw frame's point lights as volumes into the light surfaces (LightVolumePasses.cpp):
    // each visible light not culled for the view, its first pass over stencil class 1 with
    // its shadow (while shadow slots last), its second over classes 2 and 3; a light past
    // the last slot draws its second pass only, under its own stencil test.
    void DrawPointLightVolumes(std::uint32_t view);
    void PrepareLightVolume(std::uint32_t view);
    bool RenderPointLightShadow(std::uint32_t view, std::uint32_t light, std::uint32_t slot);
    void DrawLightVolume(std::uint32_t view, std::uint32_t light, std::uint32_t value, std::uint8_t mode,
                         std::uint32_t slot);
    // The point-light shadow slots the draw frame offers (none while the battle turns
    // point shadows off).
    std::uint32_t PointShadowSlots() const;
    // A sphere wholly behind the eye.
    static bool IsLightVolumeCulled(const fzgl::S_CAMERA& camera, const SPointLightDescription& light);
    std::uint64_t GetLightVolumesDrawn() const { return m_lightVolumesDrawn; }
    std::uint64_t GetPointShadowRequests() const { return m_pointShadowRequests; }
    // Light volume passes that read their light's shadow cube.
    std::uint64_t GetCubeShadowedVolumes() const { return m_cubeShadowedVolumes; }
    // The listed lights' shadow slot (ListedLightShadows.cpp): a casting light's slot is
    // the number of casting lights before it in the view's visible order, as the update
    // side handed the slots out; none (255) past the draw frame's slots, while the battle
    // turns point shadows off, or with the "Shadow" setting 3.
    std::uint8_t ListedShadowSlot(std::uint32_t castingBefore, std::uint32_t shadowFlag) const;
    // Before the deferred shading of a frame whose point lights are listed: each shadow
    // slot's cube drawn with its light's casters, for the shading to read them all at once.
    void RenderListedLightShadows(std::uint32_t view);
    // The cubes drawn that way onto a deferred shading shader (null cubes: none drawn).
    void BindListedLightShadows(fzgl::CShader* shader, bool on) const;
    // Cubes drawn for listed lights.
    std::uint64_t GetListedCubesDrawn() const { return m_listedCubesDrawn; }
    // The draw frame's point lights drawn as volumes (set), or listed in the clusters.
    void SetClusteredLights(std::uint32_t frame, bool volumes) { m_clusteredLights[frame % kFrames] = volumes ? 1 : 0; }

    // The light propagation volume drive.
    bool LoadIrradianceVolume();
    void SetPropagationParameters(const std::uint32_t values[16]);
    // The view record's injection values: the injection's flux scale, then the two values
    // whose being positive weights the injection and turns the occlusion on.
    void SetPropagationInjection(const float values[3]);
    void RenderReflectiveShadowMaps(std::uint32_t view);
    void UpdatePropagationVolume(std::uint32_t view);
    bool IsPropagationEnabled() const { return m_lpvEnabled != 0; }
    const SPropagationStep& GetLastPropagation() const { return m_lastPropagation; }
    // The baked volume's dimensions (32 each without one) and the bytes of its data copy.
    const float* GetVolumeDimensions() const { return m_volumeDimensions; }
    std::uint32_t GetIrradianceDataBytes() const { return m_irradianceBytes; }
    fzgl::CDX11TexContext* GetIrradianceVolume() const { return m_irradianceVolume; }

    // The screen-space passes (ScreenSpacePasses.cpp). The targets follow the screen size
    // (the reflection's halved in reduced mode, the occlusion's reduced surfaces by 3 there,
    // else by 2) and go with the renderer's own objects.
    void CreateReflectionTargets(std::uint32_t width, std::uint32_t height, bool reduced);
    void CreateAmbientOcclusionTargets(std::uint32_t width, std::uint32_t height, bool reduced);
    void ReleaseScreenSpaceTargets();
    // The trace into the six-level target and its smaller levels, then the merge that
    // adds it to the current colour target (the 1 x 1 black target while reflection is off;
    // the merge also sets the switch the next frame's trace reads).
    void RenderReflection(std::uint32_t view);
    void MergeReflection(std::uint32_t view);
    // The occlusion into its result surface, and the composite that multiplies it into
    // the normal layer's light share.
    void RenderAmbientOcclusion(std::uint32_t view);
    void ApplyAmbientOcclusion();
    // The stage's tuning of a view, handed with the frame it draws (until a stage hands
    // one, the shaders' own set-up values), and the stage's switches, which the view's
    // application and the merge read (no stage: the renderer's switches stay its own).
    void SetScreenSpaceRecords(std::uint32_t view, const screenspace::SReflectionRecord& reflection,
                               const screenspace::SOcclusionRecord& occlusion);
    void SetStagePermits(const screenspace::SStagePermits& permits) { m_stagePermits = permits; }
    const screenspace::SStagePermits& GetStagePermits() const { return m_stagePermits; }
    const screenspace::SReflectionRecord& GetReflectionRecord(std::uint32_t view) const {
        return m_reflectionRecords[view & 1u];
    }
    const screenspace::SOcclusionRecord& GetOcclusionRecord(std::uint32_t view) const {
        return m_occlusionRecords[view & 1u];
    }
    fzgl::CDX11Texture* GetReflectionHalfTarget() const { return m_reflectionHalf; }
    fzgl::CDX11Texture* GetReflectionLevels() const { return m_reflectionLevels; }
    fzgl::CDX11Texture* GetReflectionFallback() const { return m_reflectionFallback; }
    fzgl::CDX11Texture* GetOcclusionResult() const { return m_occlusionTargets[2]; }
    fzgl::CDX11Texture* GetOcclusionDepth(std::uint32_t i) const { return m_occlusionDepths[i & 1u]; }
    fzgl::CDX11Texture* GetOcclusionTarget(std::uint32_t i) const { return i < 3 ? m_occlusionTargets[i] : nullptr; }
    // The texture the last merge bound as the reflection (the levels or the fallback).
    const fzgl::CDX11Texture* GetMergedReflection() const { return m_mergedReflection; }
    std::uint64_t GetScreenSpacePasses(std::uint32_t which) const { return which < 4 ? m_screenSpacePasses[which] : 0; }
    enum EScreenSpacePass : std::uint32_t { kTracePass = 0, kMergePass, kOcclusionPass, kCompositePass };

    std::uint32_t GetReflectionSwitch() const { return m_reflectionSwitch; }
    std::uint32_t GetAmbientOcclusionSwitch() const { return m_ambientOcclusionSwitch; }
    // The occlusion surfaces' format, chosen at InitializeRenderer from what the device
    // renders into (the own format, and occlusion off, when it renders into none).
    std::uint32_t GetOcclusionFormat() const { return m_occlusionFormat; }
    bool IsReduced() const { return m_reduced != 0; }
    fzgl::CDX11TexContext* GetScarTexture(std::uint32_t i) const { return i < 2 ? m_scarTextures[i] : nullptr; }
    fzgl::CDX11Texture* GetGBufferCopy(std::uint32_t i) const { return m_gbufferCopies[i % kGBufferSurfaces]; }
    fzgl::CDX11Texture* GetCopyTexture() const { return m_copyTexture; }
    fzgl::CLPVParameter* GetPropagationParameter() const { return m_lpvParameter; }
    CLightPropagationVolumeSystem* GetVolumeSystem() const { return m_volumeSystem; }
    fzgl::CDX11HLComputeShader* GetComputeProgram(std::uint32_t item) const;
    fzgl::CDX11HLPixelShader* GetOcclusionComposite() const { return m_occlusionComposite; }
    std::uint32_t GetPassShaderCount() const;
    // Whether the last CreateResources built everything it reads.
    bool AreResourcesComplete() const { return m_resourcesComplete != 0; }
    // "Deferred Renderer : ..." with the pass shaders, the surfaces and the passes begun.
    void LogFigures() const;

private:
    void ReleaseOwnObjects();
    // The cascade volume's propagated light (or none) onto the engine's LPV parameter.
    void BindPropagationInputs();
    void ClearIndirectLayer();

    std::uint32_t DrawFrame() const;
    void PublishLightLists(std::uint32_t frame);
    bool CreateDecalBuffers(fzgl::CDX11GraphicsDevice* device, std::uint32_t width, std::uint32_t height);
    void ReleaseDecalBuffers();
    void HandDecalTextures();

    // Light lists and decals: the clustered buffers exist while set.
    std::uint8_t m_buffersCreated = 0;
    fzgl::CDX11Buffer* m_pointBuffers[kFrames][kPointBufferKinds] = {};
    fzgl::CDX11Buffer* m_pointUploads[kFrames][kPointBufferKinds] = {};
    fzgl::CDX11Buffer* m_spotBuffers[kFrames][kSpotBufferKinds] = {};
    fzgl::CDX11Buffer* m_spotUploads[kFrames][kSpotBufferKinds] = {};
    fzgl::CDX11Buffer* m_clusterIndices = nullptr;
    fzgl::CDX11Buffer* m_clusterCounter = nullptr;
    std::uint32_t m_pointCounts[kFrames] = {};
    std::uint32_t m_spotCounts[kFrames] = {};
    float m_clusterZ[17] = {};
    // The assignment's constants ("vScreenSize", "mP2V", "mW2V", "nPointLightNum",
    // "nSpotLightNum", "fClusterZ") and the clear's "nClearValue".
    clusterlights::SAssignmentPrograms m_assignment;
    std::uint8_t m_clusteredLights[kFrames] = {1, 1, 1};
    std::uint8_t m_lightingPassRun = 0;
    std::uint8_t m_reduced = 0;
    std::uint8_t m_resourcesComplete = 0;
    // Pass shaders the last CreateResources built.
    std::uint32_t m_passShadersBuilt = 0;
    float m_clusterNear = 500.0f;
    float m_clusterFar = 20000.0f;
    fzgl::CDX11HLComputeShader* m_lightAssignment = nullptr;
    fzgl::CDX11HLComputeShader* m_decalAssignment = nullptr;
    fzgl::CDX11HLComputeShader* m_bufferClear = nullptr;
    fzgl::CDX11HLComputeShader* m_pointLightCopy = nullptr;
    fzgl::CDX11HLComputeShader* m_decalCopy = nullptr;
    std::uint32_t m_pointLightCopyCount = 0;
    std::uint32_t m_decalCopyCount = 0;
    // Decals: the frame's GPU records and their upload copies, the decal lists and their
    // counter, the decals each frame holds, the assignment's programs and constants and
    // the records of one frame as the set makes them.
    fzgl::CDX11Buffer* m_decalBuffers[kFrames][kDecalBufferKinds] = {};
    fzgl::CDX11Buffer* m_decalUploads[kFrames][kDecalBufferKinds] = {};
    fzgl::CDX11Buffer* m_decalClusterIndices = nullptr;
    fzgl::CDX11Buffer* m_decalClusterCounter = nullptr;
    std::uint32_t m_visibleDecals[kFrames] = {};
    clusterlights::SDecalAssignmentPrograms m_decalAssignmentPrograms;
    std::unique_ptr<SDecalGpuRecord[]> m_decalRecords;
    std::uint64_t m_deferredDecalPasses = 0;
    std::uint64_t m_lightAssignments = 0;
    std::uint32_t m_lastAssigned[2] = {};
    // Screen-space passes.
    std::uint32_t m_reflectionSwitch = 1;
    std::uint32_t m_ambientOcclusionSwitch = 1;
    std::uint32_t m_occlusionFormat = screenspace::kOwnFormat;
    fzgl::CDX11HLPixelShader* m_occlusionComposite = nullptr;
    fzgl::CDX11Texture* m_copyTexture = nullptr;
    static constexpr std::uint32_t kReflectionLevels = 6;
    fzgl::CDX11Texture* m_reflectionHalf = nullptr;
    fzgl::CDX11Texture* m_reflectionLevels = nullptr;
    fzgl::CDX11Texture* m_reflectionLevelViews[kReflectionLevels] = {};
    fzgl::CDX11Texture* m_reflectionFallback = nullptr;
    fzgl::CDX11Texture* m_occlusionDepths[2] = {};
    fzgl::CDX11Texture* m_occlusionIntermediates[2] = {};
    fzgl::CDX11Texture* m_occlusionTargets[3] = {};
    fzgl::CDX11Texture* m_occlusionNoise = nullptr;
    const fzgl::CDX11Texture* m_mergedReflection = nullptr;
    screenspace::SReflectionRecord m_reflectionRecords[2];
    screenspace::SOcclusionRecord m_occlusionRecords[2];
    screenspace::SStagePermits m_stagePermits;
    std::uint64_t m_screenSpacePasses[4] = {};
    // Light propagation.
    CLightPropagationVolumeSystem* m_volumeSystem = nullptr;
    fzgl::CLPVParameter* m_lpvParameter = nullptr;
    std::uint32_t m_propagationValues[16] = {};
    float m_injectionValues[3] = {};
    std::uint8_t m_volumeFilled = 0;
    std::uint8_t m_lpvEnabled = 0;
    fzgl::CDX11TexContext* m_irradianceVolume = nullptr;
    std::uint32_t m_irradianceBytes = 0;
    void* m_irradianceData = nullptr;
    float m_volumeDimensions[4] = {32.0f, 32.0f, 32.0f, 1.0f};
    SPropagationStep m_lastPropagation;
    std::uint64_t m_deferredShadingPasses = 0;
    std::uint64_t m_rainPasses = 0;
    std::uint64_t m_lightingPasses = 0;
    std::uint64_t m_lightVolumesDrawn = 0;
    std::uint64_t m_pointShadowRequests = 0;
    std::uint64_t m_cubeShadowedVolumes = 0;
    std::uint64_t m_listedCubesDrawn = 0;
    // The slots whose cube RenderListedLightShadows drew for this view's shading.
    std::uint8_t m_listedCubes[5] = {};
    std::uint64_t m_indirectPasses = 0;
    // The view the indirect layer holds the light of, until its deferred shading.
    std::uint32_t m_indirectView = 0;
    std::uint8_t m_indirectWritten = 0;
    // Other engine parameters.
    fzgl::CPhysicallyBasedShaderParameter* m_physicallyBasedParameter = nullptr;
    fzgl::CGlossinessFaderParameter* m_glossinessFader = nullptr;
    fzgl::CDX11TexContext* m_scarTextures[2] = {};
    CDecalSet m_decals;
    fzgl::CDX11TexContext* m_decalTextures[CDecalSet::kTextures] = {};
    fzgl::CDX11Texture* m_gbufferCopies[kGBufferSurfaces] = {};
};
