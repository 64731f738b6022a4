#pragma once
// The screen-side render systems a scene's own render world sets up beside the view,
// render and light managers: the shadow render system, the screen target set, the
// post-effect manager (PostEffectManager.h) and the deferred renderer.
#include "engine/math/MathTypes.h"
#include "game/render/PostEffectManager.h"

#include <cstdint>
#include <memory>

class CLightManager;
class CRenderManager;
struct SPrimSetScene;
namespace fzgl {
class CGrassShader;
class CShadowMapChannel;
class CShadowMapChannelResult;
class CShadowMapper;
class CShader;
} // namespace fzgl

// The shadow lists a stage model's shadow class (its record's byte) sends it to: 1..3 the
// main list, which the reflective shadow map draws; 4..6 the shadow render system's,
// which its sun cascades and lamp cubes draw; 7..9 both; 0 and any other class none.
enum : std::uint32_t { kStageMainShadowList = 1, kStageCascadeShadowList = 2 };
constexpr std::uint32_t StageShadowLists(std::int32_t shadowClass) {
    return shadowClass >= 1 && shadowClass <= 3   ? kStageMainShadowList
           : shadowClass >= 4 && shadowClass <= 6 ? kStageCascadeShadowList
           : shadowClass >= 7 && shadowClass <= 9 ? kStageMainShadowList | kStageCascadeShadowList
                                                  : 0u;
}

// The shadow render system's update side as far as the render manager's channels run it:
// per view the sun's cascade request (the view's culling box and the actors' casters) is
// handed to the cascade channel's worker as the record step begins and waited for and
// applied to the write buffer's cascade mapper when the step has recorded the views.
// The stage's cloth casters (kind 5) go, by their shadow class as the models do, to the
// sun's cascades and the point lights' cubes beside the actors, to the reflective shadow
// map, or both: the stage names the cloth objects its frame buffer holds for a view by
// their world boxes, the cascade and cube workers cull them with the actors, and the
// cascade and cube passes have the stage draw the ones each cascade or face listed, their
// sheets as the step left them.
struct SStageCasterBox {
    Vector4 boxMin, boxMax;
    // The lists its shadow class sends it to.
    std::uint32_t lists = kStageCascadeShadowList;
};
using SStageClothCaster = SStageCasterBox;
struct SStageClothShadowHooks {
    // Frame buffer `buffer`'s cloth objects of `view`, at most `capacity`, into `out`
    // (caster i is the buffer's cloth object i); their number.
    std::uint32_t (*casters)(std::uint32_t buffer, std::uint32_t view, SStageClothCaster* out,
                             std::uint32_t capacity) = nullptr;
    // The buffer's cloth objects `indices` of the view drawn through the open pass's scene.
    void (*draw)(std::uint32_t buffer, std::uint32_t view, const std::uint8_t* indices, std::uint32_t count,
                 SPrimSetScene& scene) = nullptr;
};

// The stage's own models that cast (walls, houses, the gimmicks' pieces) go the same way:
// the stage names the casters its frame buffer holds for a view by their world boxes (at
// most kStageCasters), the cascade and cube workers cull them with the actors, and each
// cascade or face has the stage draw the ones it listed where the pass draws the stage's
// categories (12 + c, 44 + 6k + s). Actors go to a channel first, then the cloth and the
// models: a request has room for all three (CRenderManager::kShadowRequestCasters).
struct SStageModelShadowHooks {
    // Frame buffer `buffer`'s casters of `view`, at most `capacity`, into `out` (caster i
    // is the buffer's caster i of the view); their number.
    std::uint32_t (*casters)(std::uint32_t buffer, std::uint32_t view, SStageCasterBox* out,
                             std::uint32_t capacity) = nullptr;
    // The buffer's casters `indices` of the view drawn through the open pass's scene.
    void (*draw)(std::uint32_t buffer, std::uint32_t view, const std::uint16_t* indices, std::uint32_t count,
                 SPrimSetScene& scene) = nullptr;
};

class CShadowRenderSystem {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kCascades = 2;
    static constexpr float kFadeEndDistance = 6000.0f;

    // The program's one system: made when a scene builds its render systems and destroyed
    // when it tears them down (null in between).
    static CShadowRenderSystem* Create();
    static CShadowRenderSystem* Get();
    static void Destroy();

    CShadowRenderSystem();
    ~CShadowRenderSystem();
    CShadowRenderSystem(const CShadowRenderSystem&) = delete;
    CShadowRenderSystem& operator=(const CShadowRenderSystem&) = delete;

    // Set-up: the cascade coordinators and their index pool (false, and nothing listed
    // later, when memory runs out).
    bool Init();
    // Shaders and targets released (the manager's cascade mappers let go of the maps).
    void End(CRenderManager* manager = nullptr);
    bool IsReady() const { return m_ready != 0; }
    std::uint32_t SetUps() const { return m_setUps; }

    // Update side, with the manager's write buffer open: the sun's cascade request, then
    // one cube request for each of the first five visible point lights that cast shadows
    // (the write buffer's shadow value is their number). False (nothing asked of the
    // workers) without a shadow set, a write buffer or a light to shadow; true once a job
    // is started, and then only the view's Build calls wait for it.
    bool PrepareView(CRenderManager& manager, const CLightManager* lights, std::uint32_t view);
    // Wait (without a time-out: only started jobs are waited for) for the view's cascade
    // result, or its point lights' cube results, and apply them to the write buffer's
    // mappers. False when no job was started.
    bool BuildCascadeLists(CRenderManager& manager, std::uint32_t view);
    bool BuildPointLists(CRenderManager& manager, std::uint32_t view);
    // A request started and never waited for is waited for here, so no worker still
    // writes a result when the set is released.
    void WaitPending(CRenderManager& manager);
    static constexpr std::uint32_t kPointLights = 5;
    // The stage's cloth casters (null hooks: none).
    static void SetStageClothShadowHooks(const SStageClothShadowHooks& hooks);
    static constexpr std::uint32_t kClothCasters = 8;
    static constexpr std::uint32_t kFrameBuffers = 3;
    // The cloth casters cascade `cascade` of the view listed for frame buffer `buffer`.
    std::uint32_t ClothCastersListed(std::uint32_t buffer, std::uint32_t view, std::uint32_t cascade,
                                     const std::uint8_t** indices) const;
    // The cloth casters face `face` of light slot `light`'s cube listed.
    std::uint32_t PointClothCastersListed(std::uint32_t buffer, std::uint32_t view, std::uint32_t light,
                                          std::uint32_t face, const std::uint8_t** indices) const;
    // Sent once to each channel that culls them (the cascades' and every lit slot's).
    std::uint64_t ClothCastersSent() const { return m_clothSent; }
    std::uint64_t ClothCastersDrawn() const { return m_clothDrawn; }
    // The tessellated hair that casts into the sun's cascades: `draw` draws the owner's
    // strands seen in `view` through `shader` (the cascade set's hair shadow form) inside
    // the open cascade pass and returns the patches drawn. The owner sets null before it
    // goes: the draw side holds a lock over every call.
    using HairShadowDraw = std::uint32_t (*)(void* owner, std::uint32_t view, fzgl::CShader* shader);
    static void SetHairShadowCaster(void* owner, HairShadowDraw draw);
    std::uint64_t HairPatchesCast() const { return m_hairPatches; }
    // The stage's grass into the sun's cascades: `draw` draws the view's grass through
    // `shader` (the shadow file's grass caster) inside the open cascade pass, which has set
    // the cascade's transform, and returns the blade batches drawn. Null (the stage gone,
    // or none installed): no grass casts.
    using GrassShadowDraw = std::uint32_t (*)(std::uint32_t view, fzgl::CGrassShader* shader);
    static void SetStageGrassShadowDrawer(GrassShadowDraw draw);
    std::uint64_t GrassCastersDrawn() const { return m_grassDrawn; }
    // The grass caster library (the shadow file's item 2) made; true once one is held.
    bool LoadGrassCaster(const std::uint8_t* bytes, std::uint32_t size);
    std::uint64_t ClothCastersDrawnIntoCubes() const { return m_clothCubeDrawn; }
    // The stage's model casters (null hooks: none).
    static void SetStageModelShadowHooks(const SStageModelShadowHooks& hooks);
    static constexpr std::uint32_t kStageCasters = 256;
    // The stage's model hooks as the reflective shadow map uses them for the main list:
    // the buffer's casters of the view (their number; none without hooks), and the listed
    // ones drawn through the open pass's scene.
    static std::uint32_t ListStageModels(std::uint32_t buffer, std::uint32_t view, SStageCasterBox* out,
                                         std::uint32_t capacity);
    static bool DrawStageModels(std::uint32_t buffer, std::uint32_t view, const std::uint16_t* indices,
                                std::uint32_t count, SPrimSetScene& scene);
    // The stage's cloth hooks the same way (at most kClothCasters).
    static std::uint32_t ListStageCloth(std::uint32_t buffer, std::uint32_t view, SStageClothCaster* out,
                                        std::uint32_t capacity);
    static bool DrawStageCloth(std::uint32_t buffer, std::uint32_t view, const std::uint8_t* indices,
                               std::uint32_t count, SPrimSetScene& scene);
    // The stage's casters list `list` of the view listed for frame buffer `buffer`: cascade
    // c for c below kCascades, else light slot (list - kCascades) / 6's face (list -
    // kCascades) % 6. None for a list out of range.
    static constexpr std::uint32_t kCasterLists = kCascades + kPointLights * 6;
    std::uint32_t StageCastersListed(std::uint32_t buffer, std::uint32_t view, std::uint32_t list,
                                     const std::uint16_t** indices) const;
    std::uint64_t StageCastersSent() const { return m_stageSent; }
    std::uint64_t StageCastersDrawn() const { return m_stageDrawn; }
    std::uint64_t StageCastersDrawnIntoCubes() const { return m_stageCubeDrawn; }

    // Update side, after BuildCascadeLists: the view's cascade coordinators into the
    // write buffer's categories 9 + c (actors) and 12 + c (the stage's own draw through its
    // hooks from the stage lists, so none committed there). False
    // when nothing was built for the view this frame.
    bool CommitCascadeLists(CRenderManager& manager, std::uint32_t view);
    static constexpr std::uint32_t kActorCascadeCategory = 9;
    static constexpr std::uint32_t kStageCascadeCategory = 12;
    // Update side, after BuildPointLists: light k's face s into category 14 + 6k + s
    // (actors) and 44 + 6k + s (the stage's: none committed, as for the cascades).
    bool CommitPointLists(CRenderManager& manager, std::uint32_t view);
    static constexpr std::uint32_t kActorPointCategory = 14;
    static constexpr std::uint32_t kStagePointCategory = 44;

    // Draw side: the two cascade maps (colour and depth, (2048 q) square, q from the
    // "Shadow" setting at the first creation of the run) bound to the manager's cascade
    // mappers; false when one cannot be made (no cascade is drawn then).
    bool CreateTargets(CRenderManager& manager, std::uint32_t shadowSetting);
    void ReleaseTargets(CRenderManager* manager);
    // The point lights' cubes and their depth targets (128), one pair per light slot,
    // given to the slot's cube mappers with the fits they hold kept.
    bool CreateCubeTargets(CRenderManager& manager);
    // The cube targets onto the cube mappers of `buffer` (the one drawn) not yet bound.
    void BindCubeTargets(CRenderManager& manager, std::uint32_t buffer);
    static std::uint32_t CascadeMapSize(std::uint32_t shadowSetting);
    // Draw side, with the manager's draw frame open: mode 0 renders the view's cascades
    // from the draw buffer's categories (a "Shadow" setting of 3 begins and ends them and
    // draws nothing), mode 1 point light k's faces; true when anything was drawn.
    bool RenderShadowPass(CRenderManager& manager, std::uint32_t view, std::uint32_t mode, std::uint32_t light,
                          std::uint32_t shadowSetting);
    // Draw side: the mapper whose cascades the view's last shadow pass rendered, for the
    // materials drawn after it to receive; null when the pass drew no maps (no targets,
    // no shaders), after End, and for a view out of range.
    fzgl::CShadowMapper* GetReceiverMapper(std::uint32_t view) const {
        return view < kViews ? m_receivers[view] : nullptr;
    }
    // The program's "Shadow" setting.
    static std::uint32_t CurrentShadowSetting();
    // Draw side: cascade `cascade`'s map, as the materials that read the sun's depth
    // sample it (null without targets or out of range).
    fzgl::CDX11Texture* GetCascadeMap(std::uint32_t cascade) const;
    // For the stage's casters: a box in view `view`'s camera space grown so that it also
    // covers itself moved `length` along the view's sun (its published light 0, taken into
    // camera space by the view manager's camera of the view). False, the box kept, without
    // a sun or a view manager.
    static bool ExtendAlongLight(const CLightManager& lights, std::uint32_t view, Vector4& boxMin, Vector4& boxMax,
                                 float length);
    // Draw side: the shadow shaders (archive file 168), made once; false when the cascade
    // set could not be made (no cascade is drawn then).
    bool LoadShaders(CRenderManager& manager);
    // One set (0 the cascades', 1 the point lights') from a container of shadow-map
    // libraries, as items 0 and 1 of that file hold them.
    bool LoadShaderSet(fzgl::CShadowMapper* mapper, std::uint8_t* bytes, std::uint32_t size, std::uint32_t which);
    void ReleaseShaders();
    std::uint64_t MapsDrawn() const { return m_mapsDrawn; }
    std::uint64_t FacesDrawn() const { return m_facesDrawn; }
    std::uint64_t CastersCommitted() const { return m_committed; }

    std::uint64_t Requests() const { return m_requests; }
    std::uint64_t Applied() const { return m_applied; }
    std::uint64_t CastersSent() const { return m_castersSent; }
    std::uint64_t CastersListed(std::uint32_t cascade) const { return cascade < kCascades ? m_listed[cascade] : 0; }
    std::uint64_t PointRequests() const { return m_pointRequests; }
    std::uint64_t PointCastersListed() const { return m_pointListed; }
    // "Shadow Render System : ..." with the figures above.
    void LogFigures() const;

private:
    // What the stage casts for the view this frame: its cloth and its models.
    struct SStageCasters {
        SStageCasterBox cloth[kClothCasters];
        std::uint32_t clothCount = 0;
        SStageCasterBox models[kStageCasters];
        std::uint32_t modelCount = 0;
    };
    // `stage`: the view's stage casters, sent beside the actors'.
    bool PrepareCascade(CRenderManager& manager, const CLightManager& lights, std::uint32_t view, std::uint32_t b,
                        const SStageCasters& stage);
    bool PreparePointLights(CRenderManager& manager, const CLightManager& lights, std::uint32_t view,
                            std::uint32_t b, const SStageCasters& stage);
    // The stage's casters into the bound cascade or cube request.
    void AddStageCasters(const SStageCasters& stage, std::uint32_t view, fzgl::CShadowMapChannel* channel);
    // The stage's model casters of the buffer's view, taken once as the view is prepared.
    std::uint32_t TakeModelCasters(std::uint32_t buffer, std::uint32_t view, SStageCasterBox* out);
    // A listed tag that names one of the view's model casters, filed into list `list` of
    // the buffer; false for any other.
    bool FileModelCaster(const void* tag, std::uint32_t buffer, std::uint32_t view, std::uint32_t list);
    // A listed tag of the stage (cloth or model) filed; false for an actor's.
    bool FileStageCaster(const void* tag, std::uint32_t buffer, std::uint32_t view, std::uint32_t list) {
        return FileClothCaster(tag, buffer, view, list) || FileModelCaster(tag, buffer, view, list);
    }
    // The buffer's list `list` emptied of the stage's casters.
    void ClearStageList(std::uint32_t buffer, std::uint32_t view, std::uint32_t list);
    // The model casters list `list` holds for the draw buffer, drawn; true when any.
    bool DrawModelCasters(std::uint32_t buffer, std::uint32_t view, std::uint32_t list, SPrimSetScene& scene);
    static void SetStageModelShadowDrawer(decltype(SStageModelShadowHooks::draw) draw);
    // The casters the actors listed for the view this frame, into the bound request.
    void AddViewCasters(CRenderManager& manager, std::uint32_t view, fzgl::CShadowMapChannel* channel);
    void FillCascadeCoordinators(const fzgl::CShadowMapChannelResult& result, std::uint32_t view);
    void FillPointCoordinators(const fzgl::CShadowMapChannelResult& result, std::uint32_t view, std::uint32_t light);
    // The stage's cloth casters of the buffer's view (none while the director drops the
    // view's shadows), taken once as the view is prepared; their number.
    std::uint32_t TakeClothCasters(std::uint32_t buffer, std::uint32_t view, SStageClothCaster* out);
    // Those casters into the bound cascade or cube request.
    void AddClothCasters(const SStageClothCaster* found, std::uint32_t count, std::uint32_t view,
                         fzgl::CShadowMapChannel* channel);
    // A listed tag that names one of the view's cloth casters, filed into list `list` of
    // the buffer (cascade c, or kCascades + 6 x light + face); false for an actor's.
    bool FileClothCaster(const void* tag, std::uint32_t buffer, std::uint32_t view, std::uint32_t list);
    // Whether the scene director keeps the view's shadows, which the cloth casters follow.
    static bool DirectorKeepsShadows(std::uint32_t view);
    // The draw side's half of the hooks (ShadowRenderSystemDraw.cpp).
    static void SetStageClothShadowDrawer(decltype(SStageClothShadowHooks::draw) draw);
    // The hair's strands into the open cascade, after the scene's shader has ended; true
    // when any patch was drawn.
    bool DrawHairCasters(std::uint32_t view, SPrimSetScene& scene);
    // The stage's grass into the open cascade, the same way; true when any batch was drawn.
    bool DrawGrassCasters(std::uint32_t view, SPrimSetScene& scene);
    // The cloth casters list `list` (as FileClothCaster files them) holds for the draw
    // buffer, drawn; true when any.
    bool DrawClothCasters(std::uint32_t buffer, std::uint32_t view, std::uint32_t list, SPrimSetScene& scene);

    std::uint32_t m_setUps = 0;
    std::uint8_t m_ready = 0;
    std::uint8_t m_pending[kViews] = {};
    std::uint32_t m_pendingBuffer[kViews] = {};
    // The update frame whose caster record was read, and how far.
    std::uint64_t m_recordSerial = 0;
    std::uint32_t m_recordCursor = 0;
    // The record's entries the view's requests took: [first, end).
    std::uint32_t m_viewCasters[kViews][2] = {};
    std::uint8_t m_pointPending[kViews] = {};
    std::uint64_t m_pointRequests = 0;
    std::uint64_t m_pointListed = 0;
    std::uint64_t m_requests = 0;
    std::uint64_t m_applied = 0;
    std::uint64_t m_castersSent = 0;
    std::uint64_t m_listed[kCascades] = {};
    // What the lists and the draw side hold (coordinators, pool, targets).
    struct SDrawSide;
    std::unique_ptr<SDrawSide> m_draw;
    std::uint8_t m_built[kViews] = {};
    std::uint64_t m_mapsDrawn = 0;
    std::uint64_t m_committed = 0;
    std::uint64_t m_castersRefused = 0;
    std::uint64_t m_facesDrawn = 0;
    std::uint8_t m_pointBuilt[kViews] = {};
    fzgl::CShadowMapper* m_receivers[kViews] = {};
    // The cloth casters' channel tags (their addresses name caster i of the view) and,
    // per frame buffer, view and list (each cascade, then each slot's six faces), the
    // ones the cascade or face listed.
    static constexpr std::uint32_t kClothLists = kCascades + kPointLights * 6;
    std::uint8_t m_clothTags[kViews][kClothCasters] = {};
    std::uint8_t m_clothListed[kFrameBuffers][kViews][kClothLists][kClothCasters] = {};
    std::uint8_t m_clothCount[kFrameBuffers][kViews][kClothLists] = {};
    std::uint64_t m_clothSent = 0;
    std::uint64_t m_clothDrawn = 0;
    std::uint64_t m_hairPatches = 0;
    std::uint64_t m_grassDrawn = 0;
    std::uint64_t m_clothCubeDrawn = 0;
    // The stage's model casters: their tags, and per frame buffer, view and list the ones
    // listed (as the cloth's).
    std::uint8_t m_stageTags[kViews][kStageCasters] = {};
    std::uint16_t m_stageListed[kFrameBuffers][kViews][kCasterLists][kStageCasters] = {};
    std::uint16_t m_stageCount[kFrameBuffers][kViews][kCasterLists] = {};
    std::uint64_t m_stageSent = 0;
    std::uint64_t m_stageDrawn = 0;
    std::uint64_t m_stageCubeDrawn = 0;
};

class CQ7Shader;
namespace fzgl {
class CDX11GraphicsDevice;
class CDX11Texture;
class CCascadeShadowMapper;
class CShader;
class CFigurePlane;
class CMemoryAllocator;
struct S_CAMERA;
} // namespace fzgl

// The skin filter's screen targets (A and B, filled by the passes that draw skin: the
// lit colour and the mask; C, the filter's working target), the full-screen quad in a
// small allocator of its own, and the filter shader. Setup makes them for the screen's
// size, End releases them; Rebuild follows a resolution change. Filter runs the two
// passes of a view over what the skin passes wrote this frame.
class CScreenTargetSet {
public:
    static constexpr std::uint32_t kTargets = 3;
    static constexpr std::uint32_t kTargetA = 0, kTargetB = 1, kTargetC = 2;
    static constexpr std::uint32_t kTargetFormat = 3;
    static constexpr std::int32_t kFilterFileId = 4357;
    static constexpr float kFilterWidth = 0.006f;
    static constexpr float kDistanceScale = 100.0f;
    static constexpr std::uint64_t kQuadHeapBytes = 0x40000;

    // The program's set lives until the program ends, after the device: only End
    // releases what it holds.
    CScreenTargetSet() = default;
    ~CScreenTargetSet();
    CScreenTargetSet(const CScreenTargetSet&) = delete;
    CScreenTargetSet& operator=(const CScreenTargetSet&) = delete;

    // The program's set also takes the display reset's step while it is set up.
    void Setup();
    void End();
    bool IsReady() const { return m_ready != 0; }

    // The quad's heap and the quad; when the quad exists, targets B, A and C (in that
    // order) at the screen's size (one that cannot be made releases all three, false, no
    // shader), then the filter shader from the archive (null when the file is missing or
    // does not build).
    bool Initialize();
    void Terminate();
    // After a resolution change: the targets at the new size and the shader reloaded.
    bool Rebuild();
    fzgl::CDX11Texture* GetTarget(std::uint32_t i) const { return i < kTargets ? m_targets[i] : nullptr; }
    CQ7Shader* GetFilterShader() const { return m_filter; }
    fzgl::CFigurePlane* GetQuad() const { return m_quad; }
    float GetFilterWidth() const { return m_filterWidth; }
    float GetSecondFilterValue() const { return m_secondFilterValue; }

    // The pass that draws skin into targets A and B says so once it has (the deferred
    // shading's hand-over, issue 179): until then a frame has nothing to filter.
    void MarkInputsWritten() { m_inputsWritten = 1; }
    bool AreInputsWritten() const { return m_inputsWritten != 0; }
    // The two filter passes of view `view`, over the camera the frame draws the view with:
    // along x from target A into C, along y from C into the colour target bound when it
    // starts, the mask (target B) keeping the unmarked pixels. Nothing without a shader,
    // a quad, the targets, a bound colour target, a camera, or inputs written this frame;
    // the render states are put back. Answers whether the passes ran.
    bool Filter(std::uint32_t view, const fzgl::S_CAMERA* camera);
    std::uint64_t GetFilterRuns() const { return m_filterRuns; }
    // The views that asked for the filter, and those of them whose skin passes had written.
    std::uint64_t GetFilterAsks() const { return m_filterAsks; }
    std::uint64_t GetFilterInputs() const { return m_filterInputs; }

    // The deferred shading's hand-over, for its "SSSTransmit" shaders only (false, nothing
    // set, for any other): the sun's two cascade maps as the accessory's depth textures
    // (the first also as resource 28), each cascade's matrix and cell offset from
    // `cascades` (the draw buffer's mapper; none without it), and the view's main light.
    bool Transmission(std::uint32_t view, const Vector4& direction, const Vector4& colour, fzgl::CShader* shader,
                      const fzgl::CCascadeShadowMapper* cascades) const;
    // After the shading: both cascade slots given no map, so the shader holds no
    // reference on the shadow targets past the pass.
    static void TransmissionOff(fzgl::CShader* shader);

    // The states of a pass that writes the frame and targets A and B at once: no blending
    // and all colour channels on targets 0-2, no alpha test.
    static void SetThreeTargetStates(fzgl::CDX11GraphicsDevice* device);

private:
    bool CreateQuad();
    void ReleaseQuad();
    bool CreateTargets();
    void ReleaseTargets();
    void LoadFilterShader();
    void ReleaseFilterShader();

    fzgl::CDX11Texture* m_targets[kTargets] = {};
    CQ7Shader* m_filter = nullptr;
    // The quad's own heap: a boundary-tag allocator over a block of the system heap.
    std::unique_ptr<fzgl::CMemoryAllocator> m_quadHeap;
    void* m_quadBlock = nullptr;
    fzgl::CFigurePlane* m_quad = nullptr;
    float m_filterWidth = 0.0f;
    float m_secondFilterValue = 0.0f;
    std::uint64_t m_filterRuns = 0;
    std::uint64_t m_filterAsks = 0;
    std::uint64_t m_filterInputs = 0;
    std::uint8_t m_ready = 0;
    std::uint8_t m_inputsWritten = 0;
};

// The program's one set, made on first use and kept until the program ends.
CScreenTargetSet& GetScreenTargetSet();
// The display reset's step: the program's set rebuilt at the new screen size while it is
// set up (nothing otherwise).
void RebuildScreenTargetSetForDisplay();


// The deferred renderer is reached through its entry functions (DeferredRendererEntries.h).
