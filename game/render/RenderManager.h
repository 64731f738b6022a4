#pragma once
// The render manager, as far as the actors draw through it: three frame buffers handed
// between the update side and the draw side by four indices, each holding its frame's
// values, 2D copy, actor lists and snapshot of the views and lights; per view the five
// actor lists it is handed, each view's fixed camera, the pass operations that draw two
// lists into the view, and the scene's shader slot table.
#include "engine/cloth/ClothSheetDraw.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/model/Camera.h"
#include "engine/shader/EngineFogRecord.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ShadowCasters.h"
#include "game/render/DirectionalLightSet.h"
#include "game/render/DisplayListMgr.h"
#include "game/render/DisplayListPublication.h"
#include "game/render/FrameLinearBuffer.h"
#include "game/render/PostEffectFrameRecord.h"
#include "game/render/GlobalTextureTable.h"
#include "game/render/PointLightPool.h"
#include "game/render/SpotLightPool.h"
#include "game/ui/prim/PrimDrawList.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class CLightManager;
class CStageClothModelObject;
class CStageModelObject;
class CViewManager;
struct SPrimSetRangeSelection;

namespace fzgl {
class CCascadeShadowMapper;
class CClothObjectSet;
class CModelData;
class CCubeShadowMapper;
class CMemoryAllocator;
class IMemoryAllocator;
class CShadowMapChannel;
class CShadowMapChannelResult;
class CShadowMapper;
class CClothHairModelObject;
class CShaderConstantSet;
struct S_MODEL_MESH;
struct S_DIRECTIONAL_LIGHT;
class S_SCENE_VIEW_BLOCK;
} // namespace fzgl

// The model kind a display-list category holds.
enum class ECategoryKind : std::uint8_t { kMainModel, kStageModel, kStageCloth, kClothHair };
template <class T>
struct SCategoryKindOf;
template <>
struct SCategoryKindOf<CVeskMainModelObject> {
    static constexpr ECategoryKind kKind = ECategoryKind::kMainModel;
};
template <>
struct SCategoryKindOf<CStageModelObject> {
    static constexpr ECategoryKind kKind = ECategoryKind::kStageModel;
};
template <>
struct SCategoryKindOf<CStageClothModelObject> {
    static constexpr ECategoryKind kKind = ECategoryKind::kStageCloth;
};
template <>
struct SCategoryKindOf<fzgl::CClothHairModelObject> {
    static constexpr ECategoryKind kKind = ECategoryKind::kClothHair;
};
// The model kind a model set (coordinator) holds.
template <class Coordinator>
struct SModelSetKindOf;
template <>
struct SModelSetKindOf<CSceneCoordinatorCloth> {
    using Type = CVeskMainModelObject;
};
template <class T, class DS>
struct SModelSetKindOf<fzgl::CSceneCoordinatorTemplate<fzgl::S_SG_PRIMSET<T, DS>>> {
    using Type = T;
};

// The stage's list kinds live above the render manager: the program installs how they
// are made (in the arena given); without it those categories stay empty.
using StageDisplayListFactory = CDisplayListMgr::SDisplayListBase* (*)(ECategoryKind kind,
                                                                       fzgl::IMemoryAllocator* arena);
void SetStageDisplayListFactory(StageDisplayListFactory factory);

// The stage's model objects live above the render manager too: the program installs how
// one block of them is made and taken down, how object i of it is reached and how an
// object lets its resources go. A manager made without them pools nothing.
struct SStageModelPoolHooks {
    // `count` objects constructed in one block; null when memory ran out.
    void* (*create)(std::uint32_t count);
    void (*destroy)(void* block, std::uint32_t count);
    CStageModelObject* (*object)(void* block, std::uint32_t index);
    void (*releaseResources)(CStageModelObject* object);
};
void SetStageModelPoolHooks(const SStageModelPoolHooks* hooks);

// What a frame buffer holds of the views and the lights: the cameras, fog records and
// environment colours of both views, and whole copies of the light manager's sets, as
// the update frame that wrote the buffer committed them. The second view's camera and
// fog stay as they were while that view is off.
// What of the stage environment's record of a view the draw side lights with: two sets
// of four factors that scale the first four directional lights (the first set for the
// models of the first group, the second for the rest) and the word each of those lights
// carries into the scene light set. Absent while the stage has no environment to give.
struct SFrameEnvironmentLights {
    static constexpr std::uint32_t kScaledLights = 4;
    std::uint8_t present = 0;
    float first[kScaledLights] = {};
    float second[kScaledLights] = {};
    std::uint32_t words[kScaledLights] = {};
};

// The stage environment's record of a view as the battle's commit handed it: its 280
// words in the stage's layout, of which the draw side reads the pre-light colours and the
// light shafts' colour. Absent in a frame the commit gave none.
struct SFrameEnvironmentRecord {
    static constexpr std::uint32_t kWords = 280;
    // Byte offsets the draw side reads: the two pre-light colours (four values each), the
    // light shafts' colour (three values) and its fourth value.
    static constexpr std::uint32_t kPreLightFirst = 0, kPreLightSecond = 16, kShaftColour = 672, kShaftValue = 692;
    std::uint8_t present = 0;
    std::uint32_t words[kWords] = {};
    float F(std::uint32_t offset) const;
};

struct SFrameSnapshot {
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kFogRecords = 3;
    static constexpr float kOcclusionScale = 0.7f;
    fzgl::CCamera cameras[kViews];
    EngineFogRecord fog[kViews][kFogRecords] = {};
    Vector4 environment[kViews] = {{0.4f, 0.47f, 0.55f, 1.0f}, {0.4f, 0.47f, 0.55f, 1.0f}};
    // Set when the commit copied a light manager's sets into the buffer: a frame recorded
    // without one carries the sets' defaults, which light nothing of the scene's.
    std::uint8_t lightsCommitted = 0;
    SFrameEnvironmentLights environmentLights[kViews];
    SFrameEnvironmentRecord environmentRecords[kViews];
    CDirectionalLightSet directional;
    CPointLightPool points;
    CSpotLightPool spots;
    float occlusionScale = kOcclusionScale;
};

// One render buffer's frame data: what the step recorded for the draw that follows on
// another thread. The draw reads only this, never the stepping side's live fields.
struct SRenderFrameData {
    static constexpr std::uint32_t kViews = 2;
    std::uint64_t battleFlags = 0;
    std::uint32_t endSequenceFlags = 0;
    std::int32_t dimCounter = 0;
    std::uint8_t hold2D = 0;
    // The battle's shadow refresh steps up to this one: a draw refreshes the deferred
    // renderer's shadows when it differs from the last drawn buffer's.
    std::uint32_t shadowRefreshes = 0;
    std::uint8_t viewEnabled[kViews] = {};
    fzgl::CCamera cameras[kViews];
    // The step that recorded the buffer, counted from 1.
    std::uint64_t serial = 0;
    // The byte beside the flag mask (battleFlags) the record step sets.
    std::uint8_t flagByte = 0;
    // Viewports set in the update frame, and each view's last one.
    std::uint32_t viewportCount = 0;
    fzgl::S_VIEWPORT viewports[kViews] = {};
    // The post effects' values of the step, written as the buffer is published.
    SPostEffectViewRecord postEffects[kViews];
    // Per view the camera its lists are drawn with, taken as the buffer is published (set:
    // the view has one): the step's own camera of the view, else the snapshot's of an
    // enabled view. The draw reads only this copy, so it never writes what the step reads.
    fzgl::CCamera listCameras[kViews];
    std::uint8_t listCameraSet[kViews] = {};
    // The battle's world step the buffer was recorded in (0: none), and the actor models
    // its record step listed for view 0.
    std::uint64_t worldStep = 0;
    std::uint32_t actorModels = 0;
};

// What the showcase (the models the menus show, each into its work texture) records of
// one of its views: the camera and the sun it is seen by and its posed models, each
// model's joints and simulated sheets copied as the recording step left them. Each
// model is held by a reference of the record's own.
struct SShowcaseFrame {
    // The bodies near the view and the coins of a felled monster's gold.
    static constexpr std::uint32_t kModels = 16;
    // The generated character's skeleton fits; a larger one is not recorded.
    static constexpr std::uint32_t kMaxJoints = 160;
    struct SModel {
        fzgl::CModelData* model = nullptr;
        std::uint32_t jointCount = 0;
        Matrix44 joints[kMaxJoints];
        fzgl::S_CLOTH_SHEET_FRAME sheets;
    };
    // The camera (field of view in radians) and the sun.
    struct SView {
        Vector4 eye{0, 0, 0, 1};
        Vector4 lookAt{0, 0, 1, 1};
        float fieldOfView = 0.8f;
        float nearPlane = 10.0f;
        float farPlane = 20000.0f;
        float aspect = 16.0f / 9.0f;
        Vector4 ambient{0.2f, 0.2f, 0.24f, 1.0f};
        Vector4 sunDirection{0.0f, -1.0f, 0.0f, 0.0f};
        Vector4 sunColour{0.55f, 0.55f, 0.5f, 1.0f};
    };
    // The recording that made the record, counted from 1 (0: none, or being written).
    std::uint64_t serial = 0;
    std::uint32_t count = 0;
    SView view;
    SModel models[kModels];
};

// The render manager's copy of the 2D draw list in one buffer, both parts taken from the
// buffer's display memory: the blocks' bytes back to back, each at a 16-byte boundary,
// and a table of one entry a block pointing into them.
struct SDrawListCopy {
    const CPrimDrawList::Entry* entries = nullptr;
    std::uint32_t count = 0;
    std::uint32_t usedBytes = 0;
};

class CRenderManager final : public IActionRenderManager, public IDrawListSnapshots {
public:
    static constexpr std::uint32_t kBuffers = 3;
    static constexpr std::uint32_t kTechniques = 3;
    static constexpr std::uint32_t kRimColors = 64;
    // The list drawer's shader table: one entry a scene slot and the override's.
    static constexpr std::uint32_t kSlotTableEntries = 257;
    static constexpr std::uint32_t kCascades = 2;

    CRenderManager();
    ~CRenderManager() override;
    CRenderManager(const CRenderManager&) = delete;
    CRenderManager& operator=(const CRenderManager&) = delete;

    // The program's one instance: the battle makes it at its start and the new adventure's
    // preview when none stands, each followed by its own set-up. Create answers the standing
    // instance when there is one (null only when memory ran out); Destroy takes it down.
    static CRenderManager* Create();
    static void Destroy();
    static CRenderManager* Get();

    // Init runs Terminate first, then makes the shadow set; Terminate releases it. A
    // manager that is never initialised draws without shadows.
    void Init();
    void Terminate();
    bool IsInitialised() const { return m_initialised; }

    // The shadow set: the 14 MB arena, then per frame buffer a cascade mapper, five cube
    // mappers and a plain one, then the seven channels (one cascade, five cube, one
    // uniform), each with a worker thread and three results, made in that order. Creation
    // stops at the first failure (false); what was made stays until ReleaseShadowSet,
    // which runs in reverse, stops the workers and logs what they fitted.
    static constexpr std::uint64_t kShadowArenaBytes = 0xE00000;
    static constexpr std::uint32_t kCubeGroups = 5;
    // The casters one request of a channel takes: every actor the cascades' record can
    // hold, then the stage's cloth (8) and model casters (256) of the view, so a crowded
    // battle still casts the stage's. The results and the channels' sort keys are sized for
    // it once, with the set.
    static constexpr std::uint32_t kShadowRequestCasters = SShadowCasterRecord::kCapacity + 8 + 256;
    bool CreateShadowSet(std::uint64_t arenaBytes = kShadowArenaBytes);
    void ReleaseShadowSet();
    bool HasShadowSet() const { return m_shadowArena != nullptr; }
    fzgl::CShadowMapChannel* GetCascadeShadowChannel() const { return m_cascadeChannel; }
    fzgl::CShadowMapChannel* GetCubeShadowChannel(std::uint32_t group) const {
        return group < kCubeGroups ? m_cubeChannels[group] : nullptr;
    }
    fzgl::CShadowMapChannel* GetUniformShadowChannel() const { return m_uniformChannel; }
    // Per buffer b (below kBuffers; null otherwise or when not made).
    fzgl::CCascadeShadowMapper* GetCascadeShadowMapper(std::uint32_t b) const {
        return b < kBuffers ? m_cascadeMappers[b] : nullptr;
    }
    fzgl::CCubeShadowMapper* GetCubeShadowMapper(std::uint32_t group, std::uint32_t b) const {
        return group < kCubeGroups && b < kBuffers ? m_cubeMappers[group][b] : nullptr;
    }
    fzgl::CShadowMapper* GetPlainShadowMapper(std::uint32_t b) const { return b < kBuffers ? m_plainMappers[b] : nullptr; }
    fzgl::CShadowMapChannelResult* GetCascadeShadowResult(std::uint32_t b) const {
        return b < kBuffers ? m_cascadeResults[b] : nullptr;
    }
    fzgl::CShadowMapChannelResult* GetCubeShadowResult(std::uint32_t group, std::uint32_t b) const {
        return group < kCubeGroups && b < kBuffers ? m_cubeResults[group][b] : nullptr;
    }
    fzgl::CShadowMapChannelResult* GetUniformShadowResult(std::uint32_t b) const {
        return b < kBuffers ? m_uniformResults[b] : nullptr;
    }
    // The number of shadowed point lights the write buffer's step gave a cube (0..5),
    // and the draw buffer's.
    void SetShadowValue(std::uint32_t value);
    std::uint32_t GetShadowValue() const;
    // The shadow arena (null without a shadow set), for the display lists and terrain and
    // effect objects made in it.
    fzgl::IMemoryAllocator* GetShadowArena() const;

    // Work buffers, one a frame buffer, made by Init from the system heap (capacity 0 when
    // that failed) and let go by Terminate: scratch memory the update side's writers take
    // from by bump allocation during their frame, all of it taken back when the buffer is
    // taken for writing again. The write buffer's, null outside an update frame.
    static constexpr std::uint64_t kWorkBufferBytes = 0x500000;
    SFrameLinearBuffer* GetUpdateFrameBuffer();
    // Short-lived tables of the draw side: 32 KB from the system heap under its own
    // allocator, made by Init (null before it, or when memory ran out).
    static constexpr std::uint64_t kPoolBytes = 32768;
    fzgl::IMemoryAllocator* GetPool() const;

    // The stage model pool: per frame buffer 1536 objects made with the manager, handed
    // out in order to the update side's writers of that frame (null once all are out, or
    // outside an update frame, or without the stage's hooks). The count starts again when
    // the buffer is taken for writing; the objects themselves keep what they held until
    // ResetStageModelPool (the battle's start) or Terminate lets every one's resources go.
    static constexpr std::uint32_t kStageModelObjects = 1536;
    CStageModelObject* AllocStageModelObject();
    void ResetStageModelPool();
    std::uint32_t GetStageModelObjectCount(std::uint32_t buffer) const {
        return buffer < kBuffers ? m_stageModelCounts[buffer] : 0;
    }
    bool HasStageModelPool() const { return m_stageModelBlock != nullptr; }

    // Draw side: the opaque entries of (view, category) in the draw buffer whose mesh name
    // is one of `names` (1 to 10 of them) moved out of the opaque range into the list's
    // extracted range, grouped by name in the order given, the others packed in front in
    // their order. False, the list as it was, when nothing matched, outside a draw frame,
    // for a category above 73 or one not made, for more than 10 names or when the pool
    // had no room for its tables.
    static constexpr std::uint32_t kMaxExtractedNames = 10;
    bool ExtractNamedEntries(std::uint32_t view, std::uint32_t category, const char* const* names,
                             std::uint32_t count);

    // Display-list categories, 76 a view, made in the shadow arena with the shadow set
    // (null without it): 0-4 the actors' models, 5-7 the stage's, 8 its cloth, 9-11 and
    // 14-43 and 74 cloth-hair shadow casters, 12-13 and 44-73 and 75 the stage's casters.
    static constexpr std::uint32_t kCategories = 76;
    static constexpr std::uint32_t kNamedCategories = 74;
    static ECategoryKind GetCategoryKind(std::uint32_t category);
    CDisplayListMgr::SDisplayListBase* GetCategoryList(std::uint32_t view, std::uint32_t category) const {
        return view < kViews && category < kCategories ? m_categoryLists[view][category] : nullptr;
    }
    template <class T>
    CDisplayListMgr::SDisplayList<T>* GetCategoryListOf(std::uint32_t view, std::uint32_t category) const {
        if (category >= kCategories || GetCategoryKind(category) != SCategoryKindOf<T>::kKind) return nullptr;
        return static_cast<CDisplayListMgr::SDisplayList<T>*>(GetCategoryList(view, category));
    }
    // Update side: the model set's drawable ranges and draw states copied into the write
    // buffer's display memory (the joint palettes of joint-bound entries beside them) and
    // published in the category's list for that buffer. False (the category draws
    // nothing this frame) outside an update frame, for a category of another kind or one
    // not made, or when the display memory is full.
    template <class Coordinator>
    bool CommitModelSet(std::uint32_t view, std::uint32_t category, const Coordinator& set) {
        using T = typename SModelSetKindOf<Coordinator>::Type;
        CDisplayListMgr::SDisplayList<T>* list = GetCategoryListOf<T>(view, category);
        const std::int32_t b = WriteBufferIndex();
        if (list == nullptr || b < 0) return false;
        const auto w = static_cast<std::uint32_t>(b);
        SnapshotCoordinatorPalettes(set, m_display[w], &m_palettes[w]);
        if (!PublishDisplayListEntries(w, set, m_display[w], *list)) {
            ++m_failedPublications;
            return false;
        }
        return true;
    }
    // Draw side, the draw buffer's copy of (view, category) into the scene.
    enum class ECategoryDraw : std::uint8_t {
        kOpaque, kOpaqueAlphaTest, kBlended, kBlendedNoBlend, kOpaqueAlternate, kExtraAlternate, kOpaqueThenBlended
    };
    bool DrawCategory(std::uint32_t view, std::uint32_t category, ECategoryDraw draw, SPrimSetScene& scene);
    bool CategoryHasEntries(std::uint32_t view, std::uint32_t category) const;

    // The three frame buffers change hands by four indices under one lock: the write
    // index (the update side's buffer), the draw index (the draw side's), the ready
    // index (the newest complete buffer the draw may take) and the last-drawn index.
    // The update side never writes the buffer being drawn nor the one drawn last, whose
    // recorded commands the dispatcher may still replay: when the next buffer is one of
    // them it writes its current buffer again and leaves the buffer before it ready.
    // The draw side draws each complete buffer at most once, never one older than a
    // buffer it drew. False from BeginUpdateFrame: no buffer to write now (a write
    // buffer already open, or the next one held); from BeginDrawFrame: nothing new.
    bool BeginUpdateFrame();
    // BeginUpdateFrame, asleep until a buffer is let go while it answers false.
    void WaitBeginUpdateFrame();
    SRenderFrameData* GetWriteFrame();
    void EndUpdateFrame();
    bool BeginDrawFrame();
    // The draw between two steps on the one thread: the buffer the step just published,
    // even where the hand-over left an older one ready. That rule only spares a step
    // thread a wait on a draw running beside it; kept here, every inline draw would show
    // the step before the one just run, or the one just run, by how a threaded stretch
    // before it happened to end.
    bool BeginInlineDrawFrame();
    const SRenderFrameData* GetDrawFrame() const;
    void EndDrawFrame();
    // The draw side's skip: the current write buffer is the next one drawn.
    void PublishWriteFrame();
    // The write index goes back to the draw index (nothing while a write buffer is open).
    void RewindWriteFrame();
    // Every buffer complete so far is dropped, so the draw starts behind the next one
    // the step writes.
    void ResyncDrawIndex();
    // Every buffer free and cleared; the indices as at construction.
    void InitFrameData();
    std::uint64_t GetPublishedFrames() const { return m_published.load(); }
    // Draw frames that drew a buffer, and those that found nothing new.
    std::uint64_t GetDrawnFrames() const { return m_drawnFrames.load(); }
    std::uint64_t GetSkippedDraws() const { return m_skippedDraws.load(); }
    // The four indices as the lock holds them (kNoBuffer: no buffer drawn yet).
    static constexpr std::uint32_t kNoBuffer = 0xFFFFFFFFu;
    struct SFrameIndices {
        std::uint32_t write, draw, ready, lastDrawn;
        bool updating, drawing;
    };
    SFrameIndices GetFrameIndices() const;
    // True while a published buffer waits for the draw or is being drawn. The load is
    // relaxed on purpose: a headless run's step thread waits on this between steps, and
    // that wait must not order the two threads' accesses where the buffers themselves do
    // not, or the race checker would stop seeing what a window run can do.
    bool HoldsUndrawnFrame() const { return m_undrawn.load(std::memory_order_relaxed); }
    // The update side, between its frames: the newest complete buffer is the one the next
    // draw takes, though the ring would rewrite it next (behind a buffer the draw may
    // replay). For a step whose draw is waited for after others went undrawn: without it,
    // the draw would take the first of them.
    void OfferNewestFrame();

    // The showcase's views ride on the frame buffers. The recording thread fills the
    // view's record between BeginShowcaseRecord (the record emptied; null for a view past
    // the second or without the memory) and EndShowcaseRecord; every update frame ends
    // by copying the views' finished records into its buffer, so whichever side publishes
    // the frames (the host scene's step, or the showcase itself) hands the pictures over
    // with them, and a record stands until the next one replaces it.
    static constexpr std::uint32_t kShowcaseViews = 2;
    SShowcaseFrame* BeginShowcaseRecord(std::uint32_t view);
    void EndShowcaseRecord(std::uint32_t view);
    // `model` posed by `count` joints (null joints: every one at `place`), with its cloth
    // set's finished sheets; false when the record is full or the skeleton too large.
    static bool AddShowcaseModel(SShowcaseFrame& record, fzgl::CModelData* model, const Matrix44* joints,
                                 std::uint32_t count, const Matrix44& place,
                                 const fzgl::CClothObjectSet* cloth = nullptr);
    // Draw side: `draw` with the view's record of the draw buffer, held against a clear;
    // nothing when that buffer carries none. Outside a draw frame (a host that records
    // and draws on one thread, as the paused scene and the new adventure's preview do,
    // between its own steps) the newest finished record, which nothing writes meanwhile.
    template <class F>
    void WithShowcaseFrame(std::uint32_t view, F&& draw) {
        std::lock_guard<std::mutex> lock(m_showcaseLock);
        if (const SShowcaseFrame* record = ShowcaseFrameLocked(view)) draw(*record);
    }
    // Recording thread, before the models' actors go: no record of any buffer keeps a model.
    void ClearShowcaseFrames();
    // The view's record buffer b carries (serial 0: none); tests and the logs.
    std::uint64_t GetShowcaseSerial(std::uint32_t buffer, std::uint32_t view) const;

    // Per-frame values: set into the write buffer, read from the draw buffer (nothing,
    // false or 0 outside the matching frame).
    void SetFrameViewport(std::uint32_t view, const fzgl::S_VIEWPORT& viewport);
    // The draw buffer's viewport of the view onto the draw context.
    void ApplyFrameViewport(std::uint32_t view) const;
    std::uint32_t GetFrameViewportCount() const;
    void SetFrameFlags(std::uint64_t mask, std::uint8_t byte);
    bool TestFrameFlags(std::uint64_t mask) const;
    std::uint8_t GetFrameFlagByte() const;
    // The draw buffer's ambient-occlusion scale into "fOccScaler" of a shader with the
    // "AmbientOcc" accessory; false (nothing written) without one, without the constant
    // or outside a draw frame.
    bool BindOcclusionScale(fzgl::CShader* shader) const;

    // The write buffer's snapshot of the views and the lights (nothing without a write
    // buffer). The battle's commit also puts the ambient-occlusion scale back to 0.7.
    // Without a light manager the light copies keep what they held.
    void CommitFrameSnapshot(const CLightManager* lights, bool battle);
    // The draw buffer's snapshot, null outside a draw frame (or without its memory);
    // `GetFrameSnapshot(false)` is the write buffer's, null outside an update frame.
    const SFrameSnapshot* GetFrameSnapshot(bool draw) const;
    // The draw buffer's camera of the view; null outside a draw frame.
    const fzgl::CCamera* GetDrawView(std::uint32_t view) const;
    // Bytes one commit copies.
    static constexpr std::uint64_t kSnapshotBytes = sizeof(SFrameSnapshot);
    // Draw side: the view's published directional lights (direction and colour) of the
    // draw buffer into the view manager's scene light set, as many as it holds, its light
    // count replaced. `selector` picks which of the stage environment's two sets of
    // intensity factors scales the first four; the frame buffers carry no environment
    // record yet, so the lights go as published. Answers the lights set (0: nothing set,
    // outside a draw frame or without a scene light set).
    std::uint32_t ApplyFrameDirectionalLights(std::uint32_t view, std::uint32_t selector) const;
    // The draw buffer's directional lights of the view as ApplyFrameDirectionalLights
    // hands them on (at most five); -1 outside a draw frame. `words` (four, may be null)
    // takes the stage's per-light words when the buffer carries them; answers through
    // `hasWords` whether it did.
    // The draw buffer's directional lights of the view as published, unscaled by the
    // stage's factors (at most five); -1 outside a draw frame.
    std::int32_t FramePublishedDirectionalLights(std::uint32_t view, fzgl::S_DIRECTIONAL_LIGHT* lights) const;
    std::int32_t FrameDirectionalLights(std::uint32_t view, std::uint32_t selector, fzgl::S_DIRECTIONAL_LIGHT* lights,
                                        std::uint32_t* words = nullptr, bool* hasWords = nullptr) const;
    // Update side: the stage environment's light factors of the view into the write
    // buffer (the battle's commit hands them after CommitFrameSnapshot; a commit clears
    // what the last one left, so a frame without them lights as published).
    void SetFrameEnvironmentLights(std::uint32_t view, const SFrameEnvironmentLights& lights);
    // Update side: the stage environment's record of the view (its 280 words) into the
    // write buffer, after CommitFrameSnapshot, which clears what the last commit left.
    void SetFrameEnvironmentRecord(std::uint32_t view, const std::uint32_t* words);
    // Draw side: the draw buffer's environment record of the view; null outside a draw
    // frame or when its commit gave none.
    const SFrameEnvironmentRecord* GetFrameEnvironmentRecord(std::uint32_t view) const;
    // Draw side, per model draw: the first (which 0) or second (which 1) colour of the
    // view's environment record to the pre-light accessory's shared colour. False, the
    // colour as it was, without a record.
    bool ApplyPreLightColor(std::uint32_t view, std::uint32_t which) const;
    // Draw side: the first directional light the draw buffer published for the view (the
    // sun), as published. False outside a draw frame, for a buffer committed without a
    // light manager, or when the view published none.
    bool FrameMainLight(std::uint32_t view, Vector4* direction, Vector4* colour) const;
    // Draw side, where a pass begins its scene: the draw buffer's directional lights of
    // the view go into the scene light set (ApplyFrameDirectionalLights) and the scene's
    // view block takes that set's lights and the buffer's environment colour of the view
    // as its ambient. False, and the block untouched, outside a draw frame, while a
    // showcase view is open, for a buffer committed without a light manager, or without
    // a scene light set: the caller lights the view as it did without.
    bool FrameSceneLights(std::uint32_t view, std::uint32_t selector, fzgl::S_SCENE_VIEW_BLOCK* scene) const;

    // The 2D draw list in threaded drawing (installed by the battle scene while it
    // owns this manager): the step copies the queued blocks into its write buffer and
    // empties the queue; the draw replays the copy of the buffer it holds. A copy that
    // does not fit, or a snapshot without a write buffer, keeps no blocks: that frame
    // draws no 2D, and the queue is emptied all the same.
    bool IsInsideDrawFrame() const override;
    void CopyDrawList2D(CPrimDrawList& list) override;
    void DrawList2DLayer(PrimContext* context, CPrimDrawList& list, std::uint32_t layer) override;
    // The copy a buffer holds (index below kBuffers), and the blocks replayed since the
    // manager was made.
    const SDrawListCopy& GetDrawListCopy(std::uint32_t buffer) const { return m_drawListCopies[buffer % kBuffers]; }
    std::uint64_t GetReplayedDrawListBlocks() const { return m_replayedBlocks.load(); }

    std::uint32_t GetUpdateIndex() const override { return m_updateIndex.load(std::memory_order_acquire); }
    std::uint32_t GetDrawIndex() const override { return m_drawIndex.load(std::memory_order_acquire); }
    std::uint64_t GetRecordingSerial() const override { return m_published.load() + 1; }
    std::uint64_t GetRetiredSerial() const override;
    void SetViewList(std::uint32_t view, std::uint32_t list, CSceneCoordinatorCloth* coordinator) override;
    void SetListTechniques(std::uint32_t view, std::uint32_t list, const char* const* names,
                           std::uint32_t count) override;
    // The ranges of its lists a pass operation draws, and how.
    static SPrimSetRangeSelection ListOperationSelection(EListOperation operation);
    bool DrawViewLists(std::uint32_t view, EListOperation operation, std::uint32_t first,
                       std::uint32_t second) override;
    // The table keeps a reference of its own, so a caller's shader stays the caller's;
    // a registered shader is bound into its slot at once when the table has a scene.
    std::uint32_t RegisterShader(std::uint32_t id, fzgl::CShader* shader) override;
    void UnregisterShader(std::uint32_t slot) override { m_shaderTable.Unregister(slot, true); }
    fzgl::CDX11SynergisticGraphicsContext* GetDrawContext() const override { return m_context; }
    // Kept for the deferred renderer and written into the indexed rim parameter the
    // forward materials share, when one is installed.
    void SetRimColor(std::uint32_t index, const float* colour) override;
    void ApplyMaterialScaler(fzgl::CShader* shader, const float* scale) override;
    bool GetViewCameraPosition(std::uint32_t view, float* position) const override;
    const float* GetRimColor(std::uint32_t index) const { return index < kRimColors ? m_rimColors[index] : nullptr; }

    SShadowCasterRecord* GetShadowRecord(std::int32_t kind, std::int32_t cascade) override;
    SShadowCasterArray* GetShadowCasters(std::int32_t kind) override;

    // The context the passes record into (null: nothing drawn).
    void SetDrawContext(fzgl::CDX11SynergisticGraphicsContext* context) { m_context = context; }
    // The view's camera, set on the thread that records the frames; a view without one
    // draws nothing. A published buffer's lists are drawn with the camera the buffer took.
    void SetViewCamera(std::uint32_t view, const fzgl::CCamera& camera);
    // The camera the view's lists are drawn with now: the buffer's (the one drawn, or drawn
    // inline the newest published), else the one SetViewCamera gave; null for none.
    const fzgl::CCamera* GetListCamera(std::uint32_t view) const;
    // The view's ambient light and one directional light (travelling along `direction`)
    // its passes light the materials with; without them the view is unlit.
    void SetViewLighting(std::uint32_t view, const Vector4& ambient, const Vector4& direction, const Vector4& colour);
    // The camera SetViewCamera gave the view (null without one), and its lighting: the
    // ambient light always, the directional light when true.
    const fzgl::CCamera* GetViewCamera(std::uint32_t view) const {
        if (const SShowcaseView* showcase = OpenShowcase(view)) return &showcase->camera;
        return view < kViews && m_hasCamera[view] ? &m_cameras[view] : nullptr;
    }
    bool GetViewLighting(std::uint32_t view, Vector4* ambient, Vector4* direction, Vector4* colour) const;
    // The shadow mapper whose maps the view's receiving materials sample (null: none);
    // the draws after the lists sample nothing.
    void SetViewShadowReceiver(std::uint32_t view, fzgl::CShadowMapper* mapper) {
        if (view < kViews) m_shadowReceivers[view] = mapper;
    }
    // While set, each mesh of the view lists draws with the shader this table holds at
    // the scene slot its material names (the deferred renderer's G-buffer writers during
    // its G-buffer pass; SPrimSetScene::kShaderEntries entries); null: each with the
    // shader registered under its slot.
    void SetListSlotShaders(fzgl::CShader* const* slotShaders) { m_listSlotShaders = slotShaders; }
    // The showcase's pictures (the models the menus show, each into its work texture) are
    // drawn on the main thread between the scene's frames from lists it fills there, seen
    // by a camera and a light of their own. While one is open, view `view`'s camera, light,
    // lists and forward shaders are the record's, its lists draw as they stand, and the
    // passes' reads of the draw buffer (its snapshot of the views and lights, viewports,
    // flags and shadow value) answer as outside a draw frame: the views the step records,
    // the buffers it hands over and the shader table stay as they were. The draw buffer
    // itself stays the post effects', whose records are the scene's. Main thread only; a
    // second open replaces the first.
    struct SShowcaseView {
        fzgl::CCamera camera;
        Vector4 ambient{0, 0, 0, 1};
        Vector4 sunDirection{0, -1, 0, 0};
        Vector4 sunColour{0, 0, 0, 1};
        fzgl::CShadowMapper* shadows = nullptr;
        CSceneCoordinatorCloth* lists[kViewLists] = {};
        // By scene slot (kSlotTableEntries entries, kept by the caller while open).
        fzgl::CShader* const* slotShaders = nullptr;
    };
    void BeginShowcaseView(std::uint32_t view, const SShowcaseView& showcase);
    void EndShowcaseView();
    bool IsShowcaseViewOpen() const;
    const CGlobalTextureTable& GetShaderTable() const { return m_shaderTable; }
    CGlobalTextureTable& GetShaderTable() { return m_shaderTable; }
    CSceneCoordinatorCloth* GetViewList(std::uint32_t view, std::uint32_t list) const {
        return view < kViews && list < kViewLists ? m_lists[view][list] : nullptr;
    }
    const char* GetListTechnique(std::uint32_t view, std::uint32_t list, std::uint32_t i) const {
        return view < kViews && list < kViewLists && i < kTechniques ? m_techniques[view][list][i] : nullptr;
    }
    // The three display buffers, one a frame buffer: what an update frame commits of its
    // model sets (entries, draw states, joint palettes) and its copy of the 2D draw list
    // are bumped into its buffer, all taken back when the buffer is taken for writing.
    // Made from the system heap's sub-heap (the system heap itself where a host has no
    // sub-heap) by the scene that owns the manager, apart from Init; a buffer that could
    // not be made has capacity 0 and its frames publish nothing. A buffer being written
    // takes its memory when it is next taken for writing. Release is for when neither side
    // holds a buffer (the scene's end); the manager's end releases what is left.
    static constexpr std::uint64_t kDisplayBufferBytes = 0x600000;
    void AllocDeviceFrameBuffers();
    void ReleaseDisplayBuffers();
    bool HasDeviceFrameBuffers() const;
    // The display buffer b's descriptor (tests and the logs).
    const SFrameLinearBuffer& GetDisplayBuffer(std::uint32_t b) const { return m_display[b % kBuffers]; }
    // The link to the view manager's views, which a render world sets up.
    void LinkViews(const CViewManager* views) { m_linkedViews = views; }
    const CViewManager* GetLinkedViews() const { return m_linkedViews; }
    // Operations run and lists drawn since the manager was made.
    std::uint32_t GetDrawnListCount() const { return m_drawnLists; }
    // The actors' list of the view as buffer b holds it: the copy the update frame that
    // wrote b published (its entries and draw states in b's display buffer).
    const CDisplayListMgr::SDisplayList<CVeskMainModelObject>* GetPublishedViewList(std::uint32_t view,
                                                                                    std::uint32_t list) const {
        return view < kViews && list < kViewLists ? &ActorList(view, list) : nullptr;
    }
    // Publications of a list that found the display buffer full (the list drew nothing).
    std::uint64_t GetFailedPublications() const { return m_failedPublications; }
    // Entries of the actors' lists published since the manager was made.
    std::uint64_t GetPublishedEntries() const { return m_publishedEntries; }
    // The joint palettes buffer b's update frame copied, newest first.
    const JointPaletteCopy* GetJointPaletteCopies(std::uint32_t b) const { return b < kBuffers ? m_palettes[b] : nullptr; }
    // Draw side: the bone matrices the drawn buffer's update frame copied for (model
    // object, mesh) become the bone-matrix constant of `set`, the shader's constants about
    // to draw that mesh. The chain's head is tried first (a body's meshes are drawn in the
    // order they were copied), then the rest of the chain. False, with nothing bound,
    // when no buffer is drawn from its copies or none matches.
    bool BindBonePalette(fzgl::CShaderConstantSet* set, const void* modelObject, const fzgl::S_MODEL_MESH* mesh) const;

private:
    // Every buffer's snapshot as at construction: the default environment colours and
    // freshly started light copies.
    void ResetFrameContent();
    void NoteUndrawnLocked();
    bool BeginUpdateFrameLocked();
    // Copies every registered actor list into the write buffer b (its display buffer).
    void PublishViewLists(std::uint32_t b);
    // Each view's list camera into the write buffer b.
    void PublishListCameras(std::uint32_t b);
    // The buffer whose copies the draw reads: the one it holds, else (a draw outside a
    // draw frame, drawn inline after the step) the newest published; -1 for none, and
    // kLiveLists when no update frame ever published (the lists are drawn themselves).
    static constexpr std::int32_t kLiveLists = -2;
    std::int32_t ListDrawBuffer() const;

    fzgl::CDX11SynergisticGraphicsContext* m_context = nullptr;
    // Under m_frameLock: the ready index may name buffer b only while b is complete and
    // newer than every buffer the draw took.
    bool MayBeReadyLocked(std::uint32_t b) const;
    fzgl::CShader* const* FillSlotShaders();
    void SetReadyLocked(std::uint32_t b) {
        if (MayBeReadyLocked(b)) m_readyIndex = b;
    }
    void ResetIndicesLocked();
    // Buffer b's display descriptor laid over its memory, nothing used (m_frameLock held,
    // b not being written).
    void FreeDisplayBuffersLocked();
    void LayDisplayBufferLocked(std::uint32_t b) {
        m_display[b] = {static_cast<std::uint8_t*>(m_displayBlocks[b]), 0,
                        m_displayBlocks[b] != nullptr ? kDisplayBufferBytes : 0};
    }
    // Mirrors of the write and draw index for the lock-free accessors.
    std::atomic<std::uint32_t> m_updateIndex{2};
    std::atomic<std::uint32_t> m_drawIndex{2};
    mutable std::mutex m_frameLock;
    // On m_frameLock: a buffer stopped being written or drawn.
    std::condition_variable m_bufferFreed;
    SRenderFrameData m_frames[kBuffers];
    std::uint32_t m_writeIndex = 2;
    std::uint32_t m_drawIndexLocked = 2;
    std::uint32_t m_readyIndex = 2;
    std::uint32_t m_lastDrawnIndex = kNoBuffer;
    std::uint8_t m_inUse[kBuffers] = {};
    // The buffer open on each side, -1 for none (the updating and drawing flags).
    std::int32_t m_writing = -1;
    std::int32_t m_drawing = -1;
    // Per buffer the serial its last complete frame carries, 0 while being written or
    // never complete; and the newest serial the draw took (or dropped).
    std::uint64_t m_completeSerial[kBuffers] = {};
    std::uint64_t m_takenSerial = 0;
    std::atomic<std::uint64_t> m_published{0};
    std::atomic<std::uint64_t> m_drawnFrames{0};
    std::atomic<std::uint64_t> m_skippedDraws{0};
    // A buffer newest or drawing, set under m_frameLock as the states change.
    std::atomic<bool> m_undrawn{false};
    SDrawListCopy m_drawListCopies[kBuffers];
    // Allocated once with the manager; null (no snapshots) when memory ran out.
    std::unique_ptr<SFrameSnapshot[]> m_snapshots;
    std::atomic<std::uint64_t> m_replayedBlocks{0};
    CSceneCoordinatorCloth* m_lists[kViews][kViewLists] = {};
    // The lists each buffer was published with: the step re-registers m_lists every record,
    // while a window's draw may still be drawing an older buffer from its own copy.
    CSceneCoordinatorCloth* m_bufferLists[kBuffers][kViews][kViewLists] = {};
    mutable CDisplayListMgr::SDisplayList<CVeskMainModelObject> m_publishedLists[kViews][kViewLists];
    // The display buffers' memory (null: not made) and, per frame buffer, the descriptor
    // the update frame bumps through, laid over that memory as the buffer is taken.
    void* m_displayBlocks[kBuffers] = {};
    bool m_displayFromSubHeap[kBuffers] = {};
    SFrameLinearBuffer m_display[kBuffers];
    std::int32_t m_lastPublished = -1;
    JointPaletteCopy* m_palettes[kBuffers] = {};
    std::uint64_t m_failedPublications = 0;
    std::uint64_t m_publishedEntries = 0;
    const char* m_techniques[kViews][kViewLists][kTechniques] = {};
    fzgl::CCamera m_cameras[kViews];
    bool m_hasCamera[kViews] = {};
    Vector4 m_ambient[kViews] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    // Per view the directional light's direction and colour, as the light arrays hold it.
    Vector4 m_sun[kViews][2] = {};
    bool m_hasSun[kViews] = {};
    fzgl::CShadowMapper* m_shadowReceivers[kViews] = {};
    fzgl::CShader* const* m_listSlotShaders = nullptr;
    // The registered shaders by scene slot, as the lists' meshes name them (draw side).
    fzgl::CShader* m_slotShaders[kSlotTableEntries] = {};
    CGlobalTextureTable m_shaderTable;
    std::uint32_t m_drawnLists = 0;
    const CViewManager* m_linkedViews = nullptr;
    float m_rimColors[kRimColors][4] = {};
    // The actors' list l of the view: category l once the categories are made, else the
    // manager's own copy (a manager without a shadow set).
    CDisplayListMgr::SDisplayList<CVeskMainModelObject>& ActorList(std::uint32_t view, std::uint32_t list) const {
        CDisplayListMgr::SDisplayList<CVeskMainModelObject>* category =
            GetCategoryListOf<CVeskMainModelObject>(view, list);
        return category != nullptr ? *category : m_publishedLists[view][list];
    }
    std::int32_t WriteBufferIndex() const {
        std::lock_guard<std::mutex> lock(m_frameLock);
        return m_writing;
    }
    bool CreateCategoryLists();
    void ReleaseCategoryLists();
    // The draw buffer as the passes read it: none while a showcase view is open.
    const SRenderFrameData* PassDrawFrame() const;
    // The buffer the passes read (m_frameLock held): none while a showcase view is open.
    std::int32_t DrawnBufferLocked() const { return m_showcaseView >= 0 ? -1 : m_drawing; }
    // The open showcase record when it stands for the view, else null (main thread).
    const SShowcaseView* OpenShowcase(std::uint32_t view) const {
        return m_showcaseView.load(std::memory_order_relaxed) == static_cast<std::int32_t>(view) ? &m_showcase : nullptr;
    }
    // The showcase's records: one being recorded per view, and per buffer the copies its
    // update frame published (allocated once with the manager; null: none recorded).
    // m_showcaseLock is taken before m_frameLock, never under it.
    struct SShowcaseRecords {
        SShowcaseFrame staged[kShowcaseViews];
        SShowcaseFrame published[kBuffers][kShowcaseViews];
    };
    std::unique_ptr<SShowcaseRecords> m_showcaseRecords;
    mutable std::mutex m_showcaseLock;
    std::uint64_t m_showcaseSerial = 0;
    const SShowcaseFrame* ShowcaseFrameLocked(std::uint32_t view) const;
    void PublishShowcaseRecords(std::uint32_t b);
    SShowcaseView m_showcase;
    // The view the open showcase record stands for, -1 for none; written under m_frameLock.
    std::atomic<std::int32_t> m_showcaseView{-1};
    CDisplayListMgr::SDisplayListBase* m_categoryLists[kViews][kCategories] = {};
    bool m_initialised = false;
    // The shadow set, in its order of creation.
    void* m_shadowArenaBlock = nullptr;
    fzgl::CMemoryAllocator* m_shadowArena = nullptr;
    fzgl::CCascadeShadowMapper* m_cascadeMappers[kBuffers] = {};
    fzgl::CCubeShadowMapper* m_cubeMappers[kCubeGroups][kBuffers] = {};
    fzgl::CShadowMapper* m_plainMappers[kBuffers] = {};
    fzgl::CShadowMapChannel* m_cascadeChannel = nullptr;
    fzgl::CShadowMapChannelResult* m_cascadeResults[kBuffers] = {};
    fzgl::CShadowMapChannel* m_cubeChannels[kCubeGroups] = {};
    fzgl::CShadowMapChannelResult* m_cubeResults[kCubeGroups][kBuffers] = {};
    fzgl::CShadowMapChannel* m_uniformChannel = nullptr;
    fzgl::CShadowMapChannelResult* m_uniformResults[kBuffers] = {};
    std::uint32_t m_shadowValues[kBuffers] = {};
    SFrameLinearBuffer m_workBuffers[kBuffers];
    void* m_poolBlock = nullptr;
    fzgl::CMemoryAllocator* m_pool = nullptr;
    void CreateWorkMemory();
    void ReleaseWorkMemory();
    void CreateStageModelPool();
    void DestroyStageModelPool();
    const SStageModelPoolHooks* m_stageModelHooks = nullptr;
    void* m_stageModelBlock = nullptr;
    std::uint32_t m_stageModelCounts[kBuffers] = {};
    // Emptied as each update frame begins: the casters are the frame's.
    SShadowCasterRecord m_mainShadow;
    SShadowCasterRecord m_cascadeShadows[kCascades];
    SShadowCasterArray m_casters[2];
};
