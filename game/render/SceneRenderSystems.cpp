/*
 * Gathers what casts shadows in a view and turns it into requests for the sun's cascades and the
 * point lights' cubes. PrepareView empties the buffer's stage lists, collects the actors' casters
 * and the stage's cloth and models once, then passes them to PrepareCascade and
 * PreparePointLights, which submit jobs and leave a pending mark per view. The Build functions
 * clear that mark, wait for the job and fill the lists from its result. Stage casters travel
 * through the channels as addresses inside the tag arrays, and the File functions turn such an
 * address back into a caster number.
 */
#include "game/render/SceneRenderSystems.h"

#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowMapChannel.h"
#include "engine/shadow/ShadowMath.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/render/LightManager.h"
#include "game/render/RenderManager.h"
#include "game/render/ShadowCameraBox.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace {

// The release store in Create pairs with the acquire load in Get, so a thread that sees the
// pointer also sees the constructed object.
std::atomic<CShadowRenderSystem*> g_shadowRenderSystem{nullptr};
// Readers load a hook once into a local and test and call that copy, so a hook replaced by another
// thread cannot turn null between the test and the call.
std::atomic<std::uint32_t (*)(std::uint32_t, std::uint32_t, SStageClothCaster*, std::uint32_t)> g_clothCasters{nullptr};
std::atomic<decltype(SStageModelShadowHooks::casters)> g_modelCasters{nullptr};


// Actors, cloth and stage models all enter the same request, so raising any one of the three
// limits means raising kShadowRequestCasters as well.
static_assert(CRenderManager::kShadowRequestCasters ==
                  SShadowCasterRecord::kCapacity + CShadowRenderSystem::kClothCasters + CShadowRenderSystem::kStageCasters,
              "a request has room for every caster a view sends");

} // namespace

// A second call returns the system already made. When memory runs out, null is stored and
// returned, so callers must test the result and a later call tries again.
CShadowRenderSystem* CShadowRenderSystem::Create() {
    if (CShadowRenderSystem* existing = Get()) return existing;
    auto* system = new (std::nothrow) CShadowRenderSystem;
    g_shadowRenderSystem.store(system, std::memory_order_release);
    return system;
}

CShadowRenderSystem* CShadowRenderSystem::Get() { return g_shadowRenderSystem.load(std::memory_order_acquire); }

// The hooks are split: the listing half is kept here for the update side, the drawing half goes to
// the draw side's setter. Passing default hooks clears both halves.
void CShadowRenderSystem::SetStageClothShadowHooks(const SStageClothShadowHooks& hooks) {
    g_clothCasters.store(hooks.casters, std::memory_order_release);
    SetStageClothShadowDrawer(hooks.draw);
}

void CShadowRenderSystem::SetStageModelShadowHooks(const SStageModelShadowHooks& hooks) {
    g_modelCasters.store(hooks.casters, std::memory_order_release);
    SetStageModelShadowDrawer(hooks.draw);
}

// The buffer number wraps at kFrameBuffers, so 4 reads buffer 1. The limit is applied twice: a
// capacity of 1000 becomes 256 before the hook sees it, and a hook answering 300 is still reported
// as 256, so the caller does not read past what `out` was meant to hold.
std::uint32_t CShadowRenderSystem::ListStageModels(std::uint32_t buffer, std::uint32_t view, SStageCasterBox* out,
                                                   std::uint32_t capacity) {
    const auto casters = g_modelCasters.load(std::memory_order_acquire);
    if (casters == nullptr || view >= kViews || out == nullptr) return 0;
    capacity = std::min(capacity, kStageCasters);
    return std::min(casters(buffer % kFrameBuffers, view, out, capacity), capacity);
}

// The scene director is not asked here; only the cloth's counterpart, TakeClothCasters, follows
// its choice to drop a view's shadows.
std::uint32_t CShadowRenderSystem::TakeModelCasters(std::uint32_t buffer, std::uint32_t view, SStageCasterBox* out) {
    return ListStageModels(buffer, view, out, kStageCasters);
}

// Caster i is sent under the address of tag i. Casters skipped for their lists still use up their
// number, so if model 0 is for the main list only and model 1 is for the cascades, model 1 goes
// out as tag 1 and is later filed as index 1, which is the number the stage's draw hook expects.
void CShadowRenderSystem::AddStageCasters(const SStageCasters& stage, std::uint32_t view,
                                          fzgl::CShadowMapChannel* channel) {
    AddClothCasters(stage.cloth, stage.clothCount, view, channel);
    for (std::uint32_t i = 0; i < stage.modelCount && i < kStageCasters; ++i) {
        // The main list's alone are the reflective shadow map's.
        if ((stage.models[i].lists & kStageCascadeShadowList) == 0) continue;
        if (channel->AddCaster(shadowcamera::AxisBoxOf(stage.models[i].boxMin, stage.models[i].boxMax),
                               &m_stageTags[view][i]))
            ++m_stageSent;
        else
            ++m_castersRefused;
    }
}

// Recognises a model caster by whether its tag lies within the view's tag array, and files its
// distance from the start as the index. `view` and `list` are used as subscripts without a test,
// so they must already be in range. A tag that belongs here gives true even when the list is full,
// so the caller does not mistake it for an actor's.
bool CShadowRenderSystem::FileModelCaster(const void* tag, std::uint32_t buffer, std::uint32_t view,
                                          std::uint32_t list) {
    const auto* caster = static_cast<const std::uint8_t*>(tag);
    const std::uint8_t* first = m_stageTags[view];
    if (caster < first || caster >= first + kStageCasters) return false;
    // Sixteen bits are needed here: a full list counts 256, one more than a byte can hold. The
    // cloth's count stops at 8 and fits in a byte.
    std::uint16_t& listed = m_stageCount[buffer % kFrameBuffers][view][list];
    if (listed < kStageCasters)
        m_stageListed[buffer % kFrameBuffers][view][list][listed++] = static_cast<std::uint16_t>(caster - first);
    return true;
}

// Only the counts are reset. Old indices stay in the arrays, but the count bounds what a reader
// may use.
void CShadowRenderSystem::ClearStageList(std::uint32_t buffer, std::uint32_t view, std::uint32_t list) {
    m_clothCount[buffer % kFrameBuffers][view][list] = 0;
    m_stageCount[buffer % kFrameBuffers][view][list] = 0;
}

// An out-of-range buffer is refused here instead of wrapped, and `indices` is then left untouched.
// The pointer handed out refers to this system's own storage, so its contents change once the
// buffer's lists are cleared and filled again.
std::uint32_t CShadowRenderSystem::StageCastersListed(std::uint32_t buffer, std::uint32_t view, std::uint32_t list,
                                                      const std::uint16_t** indices) const {
    if (buffer >= kFrameBuffers || view >= kViews || list >= kCasterLists) return 0;
    if (indices != nullptr) *indices = m_stageListed[buffer][view][list];
    return m_stageCount[buffer][view][list];
}

bool CShadowRenderSystem::DirectorKeepsShadows(std::uint32_t view) {
    // Without a running director no scene lighting has put the view in the dark.
    const CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    return director == nullptr || !director->IsInitialized() || director->KeepsShadows(view);
}

std::uint32_t CShadowRenderSystem::ListStageCloth(std::uint32_t buffer, std::uint32_t view, SStageClothCaster* out,
                                                  std::uint32_t capacity) {
    const auto casters = g_clothCasters.load(std::memory_order_acquire);
    if (casters == nullptr || view >= kViews || out == nullptr) return 0;
    capacity = std::min(capacity, kClothCasters);
    return std::min(casters(buffer % kFrameBuffers, view, out, capacity), capacity);
}

// The director's test sits here and not in ListStageCloth, so direct callers of that function get
// the cloth even while the view's shadows are dropped. The range test comes first so that the
// director is asked only about a valid view.
std::uint32_t CShadowRenderSystem::TakeClothCasters(std::uint32_t buffer, std::uint32_t view, SStageClothCaster* out) {
    if (view >= kViews || !DirectorKeepsShadows(view)) return 0;
    return ListStageCloth(buffer, view, out, kClothCasters);
}

void CShadowRenderSystem::AddClothCasters(const SStageClothCaster* found, std::uint32_t count, std::uint32_t view,
                                          fzgl::CShadowMapChannel* channel) {
    for (std::uint32_t i = 0; i < count && i < kClothCasters; ++i) {
        // The main list's alone are the reflective shadow map's.
        if ((found[i].lists & kStageCascadeShadowList) == 0) continue;
        if (channel->AddCaster(shadowcamera::AxisBoxOf(found[i].boxMin, found[i].boxMax), &m_clothTags[view][i]))
            ++m_clothSent;
        else
            ++m_castersRefused;
    }
}

// FileStageCaster tries this before the models, so false here only means that the tag may still be
// a model's or an actor's.
bool CShadowRenderSystem::FileClothCaster(const void* tag, std::uint32_t buffer, std::uint32_t view,
                                          std::uint32_t list) {
    const auto* cloth = static_cast<const std::uint8_t*>(tag);
    const std::uint8_t* first = m_clothTags[view];
    if (cloth < first || cloth >= first + kClothCasters) return false;
    std::uint8_t& listed = m_clothCount[buffer % kFrameBuffers][view][list];
    if (listed < kClothCasters)
        m_clothListed[buffer % kFrameBuffers][view][list][listed++] = static_cast<std::uint8_t>(cloth - first);
    return true;
}

// Cascade c is stored as list c, so the number needs no translation, unlike a cube face's.
std::uint32_t CShadowRenderSystem::ClothCastersListed(std::uint32_t buffer, std::uint32_t view, std::uint32_t cascade,
                                                      const std::uint8_t** indices) const {
    if (buffer >= kFrameBuffers || view >= kViews || cascade >= kCascades) return 0;
    if (indices != nullptr) *indices = m_clothListed[buffer][view][cascade];
    return m_clothCount[buffer][view][cascade];
}

std::uint32_t CShadowRenderSystem::PointClothCastersListed(std::uint32_t buffer, std::uint32_t view,
                                                           std::uint32_t light, std::uint32_t face,
                                                           const std::uint8_t** indices) const {
    if (buffer >= kFrameBuffers || view >= kViews || light >= kPointLights || face >= 6) return 0;
    // The cascades take lists 0 and 1 and each light the next six: light 2, face 3 is 2 + 12 + 3 =
    // 17, and the last face of light 4 is 2 + 24 + 5 = 31, the final list of 32.
    const std::uint32_t list = kCascades + light * 6 + face;
    if (indices != nullptr) *indices = m_clothListed[buffer][view][list];
    return m_clothCount[buffer][view][list];
}

// The pointer is swapped for null before the delete starts, so Get no longer hands out the system
// while it is being destroyed. With nothing made, this deletes null, which does nothing.
void CShadowRenderSystem::Destroy() { delete g_shadowRenderSystem.exchange(nullptr, std::memory_order_acq_rel); }

bool CShadowRenderSystem::PrepareView(CRenderManager& manager, const CLightManager* lights, std::uint32_t view) {
    if (view >= kViews || lights == nullptr || manager.GetWriteFrame() == nullptr || CViewManager::Get() == nullptr)
        return false;
    const std::uint32_t b = manager.GetUpdateIndex();
    // The buffer's stage lists are this frame's, or empty.
    for (std::uint32_t list = 0; list < kCasterLists; ++list) ClearStageList(b, view, list);
    // The actors add their casters for the view to the cascades' record, which the update
    // frame began empty; the view's requests take those no earlier view of the frame took.
    SShadowCasterRecord* record = manager.GetShadowRecord(1, 0);
    // A new serial means a new update frame, whose record starts again at entry 0. Within one
    // frame the cursor carries on: if view 0 adds 40 entries and view 1 adds 25, they take [0, 40)
    // and [40, 65).
    const std::uint64_t serial = manager.GetWriteFrame()->serial;
    if (serial != m_recordSerial) m_recordSerial = serial, m_recordCursor = 0;
    AddActorDrawEntries(static_cast<std::int32_t>(view), 1, 0);
    // The smaller of the two counts is used, so each entry taken has both a box and an object.
    // Without a record the range is empty.
    const std::uint32_t end =
        record == nullptr ? 0u : record->boxCount < record->objectCount ? record->boxCount : record->objectCount;
    m_viewCasters[view][0] = m_recordCursor < end ? m_recordCursor : end;
    m_viewCasters[view][1] = m_recordCursor = end;
    SStageCasters stage;
    stage.clothCount = TakeClothCasters(b, view, stage.cloth);
    stage.modelCount = TakeModelCasters(b, view, stage.models);
    // Both calls run before their answers are combined. Written directly as one `||` expression, a
    // started cascade would keep the point lights from being prepared.
    const bool cascade = PrepareCascade(manager, *lights, view, b, stage);
    const bool points = PreparePointLights(manager, *lights, view, b, stage);
    return cascade || points;
}

// Called once per bound channel over the same range, so the figures count sendings, not distinct
// casters: one actor accepted by the cascade and three cubes adds 4.
void CShadowRenderSystem::AddViewCasters(CRenderManager& manager, std::uint32_t view, fzgl::CShadowMapChannel* channel) {
    const SShadowCasterRecord* record = manager.GetShadowRecord(1, 0);
    if (record == nullptr) return;
    for (std::uint32_t i = m_viewCasters[view][0]; i < m_viewCasters[view][1]; ++i) {
        if (channel->AddCaster(shadowcamera::AxisBoxOf(record->boxMin[i], record->boxMax[i]), record->objects[i])) ++m_castersSent;
        else ++m_castersRefused;
    }
}

bool CShadowRenderSystem::PrepareCascade(CRenderManager& manager, const CLightManager& lights, std::uint32_t view,
                                         std::uint32_t b, const SStageCasters& stage) {
    fzgl::CShadowMapChannel* channel = manager.GetCascadeShadowChannel();
    fzgl::CCascadeShadowMapper* mapper = manager.GetCascadeShadowMapper(b);
    fzgl::CShadowMapChannelResult* result = manager.GetCascadeShadowResult(b);
    const CDirectionalLightSet& suns = lights.GetDirectionalLights();
    // A request not yet waited for blocks a new one for the view, so the remembered buffer still
    // names the mapper and result the running job was bound to.
    if (m_pending[view] != 0 || channel == nullptr || mapper == nullptr || result == nullptr ||
        suns.GetPublishedCount(view) == 0)
        return false;
    const float splits[4] = {1500.0f, kFadeEndDistance, kFadeEndDistance, kFadeEndDistance};
    fzgl::SetCascadeSplits(&mapper->m_cascadeFit, kCascades, splits);
    if (!channel->BindResult(mapper, result)) return false;
    const fzgl::CCamera& camera = *CViewManager::Get()->GetCamera(view);
    // The sun's camera reaches no farther than the fade end: a far distance of 20000 is cut to
    // 6000, while 3000 stays as it is. The point lights use the camera's full far distance.
    const fzgl::ShadowSetup setup = shadowcamera::ShadowCameraOf(camera, std::fmin(camera.farDistance, kFadeEndDistance));
    (void)channel->AddReceiver(shadowcamera::CullingBoxOf(setup));
    AddViewCasters(manager, view, channel);
    AddStageCasters(stage, view, channel);
    // Submission comes after the result is bound and the receiver and casters are added, since it
    // hands over the request as it stands.
    shadowcamera::SubmitSun(channel, setup, suns, view);
    // Marked only once the job is submitted, so an early return above leaves nothing for
    // BuildCascadeLists to wait for. The buffer is kept because the Build functions are given only
    // the view.
    m_pending[view] = 1;
    m_pendingBuffer[view] = b;
    ++m_requests;
    return true;
}

bool CShadowRenderSystem::PreparePointLights(CRenderManager& manager, const CLightManager& lights,
                                             std::uint32_t view, std::uint32_t b, const SStageCasters& stage) {
    if (m_pointPending[view] != 0) return false;
    const CPointLightPool& points = lights.GetPointLights();
    const fzgl::CCamera& camera = *CViewManager::Get()->GetCamera(view);
    const fzgl::ShadowSetup setup = shadowcamera::ShadowCameraOf(camera, camera.farDistance);
    // In visible order (nearest casters first), the first five that cast shadows; a slot
    // whose channel refuses the request is not counted, so nothing waits for it.
    std::uint32_t slot = 0;
    // Slots are filled without gaps: with shadow flags 1, 0, 1 the visible lights 0 and 2 get
    // slots 0 and 1. BuildPointLists depends on this, because it keeps only the number of slots
    // and walks them from 0.
    for (std::uint32_t i = 0; i < points.GetVisibleCount(view) && slot < kPointLights; ++i) {
        if (points.GetVisibleShadowFlag(view, i) == 0) continue;
        fzgl::CShadowMapChannel* channel = manager.GetCubeShadowChannel(slot);
        // Stopping loses nothing by itself, as the slot would not have advanced and the next light
        // would have met the same channel. Slots already submitted stay counted.
        if (channel == nullptr ||
            !channel->BindResult(manager.GetCubeShadowMapper(slot, b), manager.GetCubeShadowResult(slot, b)))
            break;
        (void)channel->AddReceiver(shadowcamera::CullingBoxOf(setup));
        AddViewCasters(manager, view, channel);
        AddStageCasters(stage, view, channel);
        const SPointLightDescription& lamp = points.GetVisible(view, i);
        fzgl::ShadowLightRecord light{};
        light.lightPosition = Vector4{lamp.position.x, lamp.position.y, lamp.position.z, 1.0f};
        // Copied as it stands, with no squaring here.
        light.lightRangeSq = lamp.attenuation.w;
        fzgl::CShadowMapChannel::SubmitPoint(channel, setup, light, true);
        ++slot;
    }
    // Also set when no light got a slot, so the write buffer then says 0.
    manager.SetShadowValue(slot);
    m_pointPending[view] = static_cast<std::uint8_t>(slot);
    // Stored here too, since a view without a sun has no cascade request to store it and
    // BuildPointLists reads it.
    m_pendingBuffer[view] = b;
    m_pointRequests += slot;
    return slot > 0;
}

// The mark is cleared before the wait, so one job is waited for once, even if applying it fails.
// False therefore means either that no job was pending or that its result was not applied; in both
// cases the coordinators are not filled.
bool CShadowRenderSystem::BuildCascadeLists(CRenderManager& manager, std::uint32_t view) {
    if (view >= kViews || m_pending[view] == 0) return false;
    m_pending[view] = 0;
    const std::uint32_t b = m_pendingBuffer[view];
    fzgl::CShadowMapChannelResult* result = manager.GetCascadeShadowResult(b);
    if (!fzgl::CShadowMapChannel::WaitAndApply(manager.GetCascadeShadowChannel(), manager.GetCascadeShadowMapper(b),
                                               result))
        return false;
    ++m_applied;
    // Added up over all views and frames for LogFigures; these are running totals, not this
    // frame's count.
    for (std::uint32_t c = 0; c < kCascades; ++c) m_listed[c] += result->SubMapCasterCount(c);
    FillCascadeCoordinators(*result, view);
    return true;
}

// Waits for each slot the view submitted. False can still leave the lists of the other lights
// filled, since one failure does not undo the rest.
bool CShadowRenderSystem::BuildPointLists(CRenderManager& manager, std::uint32_t view) {
    if (view >= kViews || m_pointPending[view] == 0) return false;
    const std::uint32_t lightCount = m_pointPending[view];
    m_pointPending[view] = 0;
    const std::uint32_t b = m_pendingBuffer[view];
    bool applied = true;
    for (std::uint32_t k = 0; k < lightCount; ++k) {
        fzgl::CShadowMapChannelResult* result = manager.GetCubeShadowResult(k, b);
        if (!fzgl::CShadowMapChannel::WaitAndApply(manager.GetCubeShadowChannel(k), manager.GetCubeShadowMapper(k, b),
                                                   result)) {
            // The loop goes on after a failure because the remaining slots have started jobs too;
            // leaving early would drop the wait for them, the pending count being already zero.
            applied = false;
            continue;
        }
        for (std::uint32_t face = 0; face < 6; ++face) m_pointListed += result->SubMapCasterCount(face);
        FillPointCoordinators(*result, view, k);
    }
    return applied;
}

// Views with nothing pending return at once, so this can be called whether or not the Build
// functions have run. Results that arrive here are applied and listed as usual.
void CShadowRenderSystem::WaitPending(CRenderManager& manager) {
    for (std::uint32_t view = 0; view < kViews; ++view) {
        (void)BuildCascadeLists(manager, view);
        (void)BuildPointLists(manager, view);
    }
}

// The casts make each argument match %llu, because variable arguments are not converted to the
// format's type. A figure added to the text needs its argument at the same place in the list.
void CShadowRenderSystem::LogFigures() const {
    LogPrintf(GetLog(),
              "Shadow Render System : %llu cascade requests, %llu fitted and applied, %llu point-light cube "
              "requests, %llu casters sent (%llu refused), %llu listed in cascade 0, %llu in cascade 1, %llu on cube "
              "faces, %llu committed to the shadow lists, %llu cascade maps and %llu cube faces drawn, %llu stage cloth "
              "casters sent, %llu drawn into cascades and %llu into cube faces, %llu stage model casters sent, %llu "
              "drawn into cascades and %llu into cube faces\n",
              static_cast<unsigned long long>(m_requests), static_cast<unsigned long long>(m_applied),
              static_cast<unsigned long long>(m_pointRequests), static_cast<unsigned long long>(m_castersSent),
              static_cast<unsigned long long>(m_castersRefused),
              static_cast<unsigned long long>(m_listed[0]), static_cast<unsigned long long>(m_listed[1]),
              static_cast<unsigned long long>(m_pointListed), static_cast<unsigned long long>(m_committed),
              static_cast<unsigned long long>(m_mapsDrawn), static_cast<unsigned long long>(m_facesDrawn),
              static_cast<unsigned long long>(m_clothSent), static_cast<unsigned long long>(m_clothDrawn),
              static_cast<unsigned long long>(m_clothCubeDrawn), static_cast<unsigned long long>(m_stageSent),
              static_cast<unsigned long long>(m_stageDrawn), static_cast<unsigned long long>(m_stageCubeDrawn));
}

// The box only grows: each axis moves one side by the light's travel and keeps the other. A box
// from 0 to 10 on every axis with a travel of (-30, 0, 50) ends at -30 to 10 in x, 0 to 10 in y
// and 0 to 60 in z.
bool CShadowRenderSystem::ExtendAlongLight(const CLightManager& lights, std::uint32_t view, Vector4& boxMin,
                                           Vector4& boxMax, float length) {
    const CViewManager* views = CViewManager::Get();
    const CDirectionalLightSet& suns = lights.GetDirectionalLights();
    if (view >= kViews || views == nullptr || suns.GetPublishedCount(view) == 0) return false;
    const Vector4& d = suns.GetPublished(view, 0).direction;
    const Matrix44& m = views->GetCamera(view)->view;
    float move[3];
    // Only the first three rows of the view matrix are used, which leaves out its translation, as
    // the sun's direction is a vector and not a point. The travel equals `length` only for a unit
    // direction and a view matrix without scale.
    for (int j = 0; j < 3; ++j) move[j] = (d.x * m.m[0][j] + d.y * m.m[1][j] + d.z * m.m[2][j]) * length;
    // Pointers to the components let the loop pair them with `move` by axis; w is left alone.
    float* lo[3] = {&boxMin.x, &boxMin.y, &boxMin.z};
    float* hi[3] = {&boxMax.x, &boxMax.y, &boxMax.z};
    for (int j = 0; j < 3; ++j) {
        if (move[j] < 0.0f) *lo[j] += move[j];
        else *hi[j] += move[j];
    }
    return true;
}

// The language guards the first construction of a local static, so simultaneous first calls still
// share one set.
CScreenTargetSet& GetScreenTargetSet() {
    static CScreenTargetSet set;
    return set;
}

