#pragma once
// The sun's view of the scene's shadow casters drawn into three 128 x 128 maps (flux,
// normal, colour) and a depth map, the texels the light propagation volumes inject as
// indirect light. It borrows the render manager's uniform shadow channel, its three plain
// shadow mappers and their results: the update side asks the channel to cull the casters
// for a light camera pulled back along the view's line of sight and sorts what it listed
// into display-list categories 74 (actors) and 75 (the stage); the draw side renders them
// with the three shaders its owner gives it, lit by the frame's directional lights of the
// view, and has the stage draw its grass into all three maps at once through the owner's
// grass shader.
#include "engine/math/MathTypes.h"
#include "engine/model/Camera.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CLightManager;
class CRenderManager;
struct SPrimSetScene;
namespace fzgl {
class S_SCENE_VIEW_BLOCK;
struct S_DIRECTIONAL_LIGHT;
class CDX11Surface;
class CDX11Texture;
class CGrassShader;
class CShadowMapShader;
class CShadowMapper;
struct S_TEXTURE_BINDING;
} // namespace fzgl

// Which list a listed caster goes to by its model object's kind: the actors' (kinds 0, 2
// and 5), the stage's (4) or none. At most kMaxKindTwo kind-2 objects a list; an object
// with its skip reference set is left out (kinds 0 and 2), kind 5 only while the scene
// director keeps shadows.
enum class EShadowList : std::uint8_t { kNone, kActors, kStage };
struct SShadowListFilter {
    static constexpr std::uint32_t kMaxKindTwo = 100;
    bool directorKeepsShadows = true;
    std::uint32_t kindTwoTaken = 0;
    EShadowList Place(std::int32_t kind, bool skip);
};

class CReflectiveShadowMapRenderer {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kMapSize = 128;
    static constexpr std::uint32_t kMaps = 3; // flux, normal, colour
    static constexpr std::uint32_t kActorCategory = 74;
    static constexpr std::uint32_t kStageCategory = 75;
    // The light camera's limits.
    static constexpr float kMinNear = 32.0f, kMaxFar = 6400.0f, kMaxPullBack = 1000.0f;

    // The program's one renderer (null until made).
    static CReflectiveShadowMapRenderer* Create();
    static CReflectiveShadowMapRenderer* Get();
    static void Destroy();

    CReflectiveShadowMapRenderer();
    ~CReflectiveShadowMapRenderer();
    CReflectiveShadowMapRenderer(const CReflectiveShadowMapRenderer&) = delete;
    CReflectiveShadowMapRenderer& operator=(const CReflectiveShadowMapRenderer&) = delete;

    // Update side, once: the index pool and coordinators (false when memory runs out:
    // nothing is listed then).
    bool Setup();
    // Drawing side, once: the four targets bound to the manager's three plain mappers
    // (false when a target cannot be made: nothing is drawn then). Binding a target writes
    // each mapper's fits, which the update side reads: it prepares no view before this has
    // returned true.
    bool Initialize(CRenderManager& manager);
    // Lets the mappers go of the targets and releases everything Initialize made.
    void Terminate(CRenderManager* manager);
    // Slot 0 draws the flux map, 1 the normal map, 2 the colour map. A shader made without
    // a mapper draws for the plain mappers (whichever one's pass is open).
    void SetShader(fzgl::CShadowMapShader* shader, std::uint32_t slot);
    // The grass's shader of the maps, which writes the flux, normal and colour maps at once
    // (targets 0-2).
    void SetGrassShader(fzgl::CGrassShader* shader);
    // The stage's grass into the maps: `draw` draws the view's grass through `shader`
    // inside the open pass of the slice, which has set the light's transform `lightToClip`
    // (the world to the maps' clip space) and the three maps over the slice's depth, and
    // returns the blade batches drawn. Null (the stage gone, or none installed): no grass
    // is drawn into the maps.
    using GrassDraw = std::uint32_t (*)(std::uint32_t view, fzgl::CGrassShader* shader, const Matrix44& lightToClip);
    static void SetStageGrassDrawer(GrassDraw draw);
    static GrassDraw StageGrassDrawer();

    // The view's camera with the stage's near and far distances (clamped to at least 32 and
    // at most 6400) and moved back along its line of sight by the pull-back (at most
    // 1000), its direction kept.
    static void PlaceLightCamera(fzgl::CCamera& camera, float pullBack, float nearDistance, float farDistance);
    // Update side: the light camera placed and the uniform channel asked to cull the
    // casters for it. False when the channel, mapper or result is missing or the channel
    // refuses, or the drawing side has not yet made the maps: nothing is listed or drawn for
    // the view this frame.
    bool PrepareView(CRenderManager& manager, const CLightManager* lights, std::uint32_t view);
    // Update side: waits for the view's culling and sorts what it listed into the view's
    // coordinators. False when nothing was asked.
    bool BuildLists(CRenderManager& manager, std::uint32_t view);
    // Update side: the coordinators into the write buffer's categories 74 and 75.
    bool CommitLists(CRenderManager& manager, std::uint32_t view);
    // Draw side: each slice of the draw buffer's plain mapper, each map in turn, from the
    // draw buffer's categories, under the scene LightOfSlices gives; true when any slice
    // was drawn.
    bool Render(CRenderManager& manager, std::uint32_t view);
    // The scene the slices are drawn in: the draw buffer's camera of the view and its
    // directional lights as published (at most the light set's five) into `lights`, with
    // its environment colour; a frame committed without the light manager's lights takes
    // the view's one sun the manager was given, and without that the scene has no light
    // (the flux is black). Answers the lights given.
    static constexpr std::uint32_t kSliceLights = 5;
    static std::uint32_t LightOfSlices(const CRenderManager& manager, std::uint32_t view,
                                       fzgl::S_DIRECTIONAL_LIGHT (&lights)[kSliceLights], fzgl::S_SCENE_VIEW_BLOCK* scene);
    // The directional lights the last Render lit its slices by.
    std::uint32_t SliceLights() const { return m_sliceLights; }
    // A started request never waited for is waited for here, before the set is released.
    void WaitPending(CRenderManager& manager);

    // The maps the injection reads (null before Initialize made them).
    fzgl::S_TEXTURE_BINDING* GetMap(std::uint32_t i) const;
    fzgl::S_TEXTURE_BINDING* GetDepthMap() const;
    // Map i's target (null before Initialize made it).
    fzgl::CDX11Surface* GetMapSurface(std::uint32_t i) const;
    // The light's world to clip matrix the maps were drawn with (the draw buffer's mapper).
    const Matrix44& GetLightMatrix() const { return m_lightMatrix; }
    // The mapper the maps were last drawn with (null before the first Render).
    fzgl::CShadowMapper* GetLightObject() const { return m_lightObject; }
    const fzgl::CCamera& GetLightCamera() const { return m_lightCamera; }
    std::uint64_t SlicesDrawn() const { return m_slicesDrawn; }
    std::uint64_t CastersListed() const { return m_listed; }
    // The stage's main-list casters (shadow classes 1..3 and 7..9) go to the channel beside
    // the actors; the ones the light camera's map listed for frame buffer `buffer` and the
    // view, kept for the stage to draw into every map (the view's caster indices).
    static constexpr std::uint32_t kFrameBuffers = 3;
    static constexpr std::uint32_t kStageCasters = 256;
    std::uint32_t StageCastersListed(std::uint32_t buffer, std::uint32_t view, const std::uint16_t** indices) const;
    std::uint64_t StageCastersSent() const { return m_stageSent; }
    std::uint64_t StageCastersDrawn() const { return m_stageDrawn; }
    // The stage's cloth of the main list the same way, its sheets as the step left them.
    static constexpr std::uint32_t kClothCasters = 8;
    std::uint32_t ClothCastersListed(std::uint32_t buffer, std::uint32_t view, const std::uint8_t** indices) const;
    std::uint64_t ClothCastersSent() const { return m_clothSent; }
    std::uint64_t ClothCastersDrawn() const { return m_clothDrawn; }
    std::uint64_t GrassBatchesDrawn() const { return m_grassDrawn; }
    // "Reflective Shadow Maps : ..." with the figures above.
    void LogFigures() const;

    // The stage's view-0 record: pull-back, near and far distances (the stage gives none
    // yet: these are the values the placement reads until it does).
    float m_pullBack = 0.0f, m_nearDistance = kMinNear, m_farDistance = kMaxFar;

private:
    // Lets a shader go of the mapper Render gave it.
    void DetachMapper(std::uint32_t slot);
    // The stage's grass into the three maps, in the slice's last map pass of `mapper`; true
    // when any batch was drawn.
    bool DrawGrass(std::uint32_t view, const fzgl::CShadowMapper& mapper, SPrimSetScene& scene);
    struct SLists;
    struct SParts;
    std::unique_ptr<SLists> m_lists;
    std::unique_ptr<SParts> m_parts;
    // Set once Initialize has bound every mapper's target, cleared before Terminate lets them go.
    std::atomic<bool> m_mapsReady{false};
    fzgl::CShadowMapShader* m_shaders[kMaps] = {};
    fzgl::CGrassShader* m_grassShader = nullptr;
    std::uint64_t m_grassDrawn = 0;
    std::uint32_t m_sliceLights = 0;
    std::uint8_t m_gaveMapper[kMaps] = {};
    fzgl::CCamera m_lightCamera;
    Matrix44 m_viewWorld[kViews] = {};
    Matrix44 m_lightMatrix{};
    fzgl::CShadowMapper* m_lightObject = nullptr;
    std::uint8_t m_pending[kViews] = {};
    std::uint32_t m_pendingBuffer[kViews] = {};
    std::uint8_t m_built[kViews] = {};
    std::uint64_t m_slicesDrawn = 0;
    std::uint64_t m_listed = 0;
    std::uint64_t m_requests = 0;
    // Tag i names the view's stage caster i.
    std::uint8_t m_stageTags[kViews][kStageCasters] = {};
    std::uint16_t m_stageListed[kFrameBuffers][kViews][kStageCasters] = {};
    std::uint16_t m_stageCount[kFrameBuffers][kViews] = {};
    std::uint64_t m_stageSent = 0;
    std::uint8_t m_clothTags[kViews][kClothCasters] = {};
    std::uint8_t m_clothListed[kFrameBuffers][kViews][kClothCasters] = {};
    std::uint8_t m_clothCount[kFrameBuffers][kViews] = {};
    std::uint64_t m_clothSent = 0;
    std::uint64_t m_clothDrawn = 0;
    std::uint64_t m_stageDrawn = 0;
};
