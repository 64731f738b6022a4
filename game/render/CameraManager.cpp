/*
 * Keeps one camera module per view and takes it through request, switch, step and commit. A
 * request stores a type for its view; the next Update ends the running module, builds the
 * requested one in the view's memory block and steps it, and PostUpdate then applies the view's
 * pending description. The flight setups fill the view's m_path before they request the
 * fly-through type, so a setup that fails switches nothing. Begin has to allocate the blocks
 * before a module can exist, and End releases them. The free functions at the bottom give a
 * neutral answer while there is no manager.
 */
#include "game/render/CameraManager.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattleSetting.h"
#include "game/data/CameraPathFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/render/CameraCollision.h"
#include "game/render/CameraMath.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Set by Create and cleared by Destroy; the free functions below test it before use.
CCameraManager* g_cameraManager = nullptr;

// The getters that return a point by address hand this out when there is no module or view, so
// callers can read the result without a null test.
const Vector4 kZero{0.0f, 0.0f, 0.0f, 0.0f};

// One block holds any module.
constexpr std::size_t kModuleBytes =
    std::max({sizeof(CViewModuleNormal), sizeof(CViewModuleFlyThrough), sizeof(CViewModuleWorldMap),
              sizeof(CViewModuleMotion), sizeof(CViewModuleArmsOperate), sizeof(CViewModuleExhibition),
              sizeof(CViewModuleAbyss), sizeof(CViewModuleRuller), sizeof(CViewModuleRullerMiss), sizeof(CViewModuleTalk),
              sizeof(CViewModulePose), sizeof(CViewModuleVanish)});

CView* ViewOf(std::uint32_t view) {
    CViewManager* views = CViewManager::Get();
    return views != nullptr ? views->GetView(view) : nullptr;
}

void SetBattleFlag(std::uint32_t bit) {
    // The shift is done on a 64-bit one because flag numbers from 32 upward are used, which a
    // 32-bit shift could not reach.
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->SetFlags(env->GetFlags() | (1ull << bit));
}

// The unsigned cast covers both ends in one comparison: -1 becomes 4294967295 and fails like any
// number that is too large.
bool TypeIsValid(std::int32_t type) { return static_cast<std::uint32_t>(type) < CCameraManager::kTypeCount; }

// Distance record 4 in a scene without combat, else 0.
const SCameraDistanceParams& SceneDistanceParams() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return GetCameraDistanceParams(env != nullptr && env->GetSetup().sceneType == 0 ? 4u : 0u);
}

// The eye behind a focus: (0, 0, -distance) pitched up, then turned by the yaw.
Vector4 EyeBehind(const Vector4& focus, float yaw, float pitch, float distance) {
    // A negative pitch raises the eye. With the focus at the origin, yaw 0 and distance 1000, a
    // pitch of -30 degrees gives (0, 500, -866).
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float horizontal = distance * cp;
    return Vector4{focus.x - horizontal * std::sin(yaw), focus.y - distance * sp, focus.z - horizontal * std::cos(yaw), 1.0f};
}

// One point of a two-point flight; false (both cursors 0) for an eye on its target.
bool AppendFlightPoint(CameraPath& path, const Vector4& eye, const Vector4& target, float frames) {
    // With eye and target in one place there is no view direction, so the point is refused and the
    // caller gives up the whole flight.
    if (CameraDistance(eye, target) <= kCameraEpsilon) {
        path.eyeCursor = path.lookAtCursor = 0;
        return false;
    }
    // The limits are those of the 16-bit frame count; converting a float outside them would be
    // undefined.
    const float clamped = frames < 0.0f ? 0.0f : (frames > 65535.0f ? 65535.0f : frames);
    path.AppendEyePoint(eye, 0, static_cast<std::uint16_t>(clamped));
    path.AppendLookAtPoint(target, 0, static_cast<std::uint16_t>(clamped));
    return true;
}

} // namespace

CCameraManager::CCameraManager() = default;

CCameraManager::~CCameraManager() {
    // Destroyed without End: the modules still end and their blocks go back.
    for (std::uint32_t view = 0; view < kViews; ++view) {
        // The module lives inside the block, so it has to be ended before the memory is freed.
        TerminateViewModule(view);
        if (m_moduleStorage[view] != nullptr) SystemHeap::Free(m_moduleStorage[view], true);
    }
}

void CCameraManager::Create() {
    // A second call keeps the existing manager and its running modules.
    if (g_cameraManager == nullptr) g_cameraManager = new CCameraManager;
}

void CCameraManager::Destroy() {
    delete g_cameraManager;
    // Without this, Get would go on returning the deleted manager, and a later Create would do
    // nothing.
    g_cameraManager = nullptr;
}

CCameraManager* CCameraManager::Get() { return g_cameraManager; }

void CCameraManager::Begin() {
    SetViewFarFactor(GetScenarioViewFarFactor(GetCurrentScenarioId(), GetDrawDistanceScale()));
    // Only empty slots are filled, so calling Begin again neither leaks a block nor replaces one
    // that holds a live module.
    for (void*& block : m_moduleStorage)
        if (block == nullptr) block = SystemHeap::Alloc(16, kModuleBytes, true);
}

void CCameraManager::End() {
    // The summary reads the module of view 0, so it has to come before the loop that ends the
    // modules.
    if (const CViewModuleBase* module = m_currentModule[0]) {
        const Vector4& eye = module->committedEye;
        LogPrintf(GetLog(), "Camera Manager : view 0 stepped by its camera modules %u times, ending on type %d at eye (%.1f, %.1f, %.1f)\n",
                  m_moduleSteps, module->type, eye.x, eye.y, eye.z);
        // The yaw sums are kept in radians; 57.29578 turns them into degrees.
        LogPrintf(GetLog(),
                  "Camera Manager : view 0 turned by the player on %u steps (%u of them by the keyboard and mouse), "
                  "%.1f degrees by the pad and %.1f by the keyboard and mouse\n",
                  m_playerTurns, m_mouseTurns, m_padYaw * 57.29578f, m_mouseYaw * 57.29578f);
    }
    // Views are closed from the last to the first, and each slot returns to its idle values so
    // that a later Begin starts afresh.
    for (std::uint32_t i = 0; i < kViews; ++i) {
        const std::uint32_t view = kViews - 1 - i;
        TerminateViewModule(view);
        if (m_moduleStorage[view] != nullptr) SystemHeap::Free(m_moduleStorage[view], true);
        m_moduleStorage[view] = nullptr;
        m_requestedType[view] = m_previousType[view] = kNone;
        m_frameStep[view] = 1.0f;
        m_keepView[view] = 1;
        m_path[view].Reset();
        m_carriedAutoLock[view] = 536;
        m_carriedAutoLockTime[view] = 0.0f;
    }
    // A frame step the motion camera slowed is given back whatever holds remain.
    if ((m_slowMotionWord & 0xFu) != 0) (void)SetFrameStep(m_slowMotionWord >> 4);
    // The word packs two values: the low four bits tell whether a hold is active, the rest is the
    // frame step to restore. 0x21 has a hold and gives back a step of 2. Clearing it prevents a
    // second End from setting the step again.
    m_slowMotionWord = 0;
}

// Expects the view's previous module to be ended already, as the new one is constructed over the
// same memory. Without a block or with an invalid type the view simply stays without a module.
void CCameraManager::CreateViewModule(std::uint32_t view, std::int32_t type) {
    void* block = m_moduleStorage[view];
    if (block == nullptr || !TypeIsValid(type)) return;
    CViewModuleBase* module = nullptr;
    switch (type) {
    case kNormal: module = new (block) CViewModuleNormal; break;
    case kMotion: module = new (block) CViewModuleMotion; break;
    case kFlyThrough: module = new (block) CViewModuleFlyThrough; break;
    case kArmsOperate: module = new (block) CViewModuleArmsOperate; break;
    case kExhibition: module = new (block) CViewModuleExhibition; break;
    case kAbyss: module = new (block) CViewModuleAbyss; break;
    case kRuller: module = new (block) CViewModuleRuller; break;
    case kRullerMiss: module = new (block) CViewModuleRullerMiss; break;
    case kTalk: module = new (block) CViewModuleTalk; break;
    case kWorldMap: module = new (block) CViewModuleWorldMap; break;
    case kPose: module = new (block) CViewModulePose; break;
    // Takes whatever valid type has no case of its own, so a type added to the valid range needs a
    // case here or it runs as this module.
    default: module = new (block) CViewModuleVanish; break;
    }
    // Registered before Link and Init, so code reached from them can already find the module
    // through the manager.
    m_currentModule[view] = module;
    CView* viewState = ViewOf(view);
    // Link comes first, so the module has its view, index and type when Init runs. The view state
    // can be null if the view manager has no such view.
    module->Link(viewState, static_cast<std::int32_t>(view), type);
    module->Init(m_keepView[view], viewState);
}

void CCameraManager::TerminateViewModule(std::uint32_t view) {
    CViewModuleBase* module = m_currentModule[view];
    if (module == nullptr) return;
    // The slot is emptied before Term, so a lookup made during the shutdown finds no module
    // instead of one that is half ended.
    m_currentModule[view] = nullptr;
    // The normal camera's lock state is saved while the object still exists, because the other
    // modules that may run in between reuse its memory.
    if (module->type == kNormal) {
        const auto* normal = static_cast<const CViewModuleNormal*>(module);
        m_carriedAutoLock[view] = normal->GetHeldAutoLock();
        m_carriedAutoLockTime[view] = normal->autoLockTime;
    }
    module->Term();
    // The object was built by placement new, so its destructor is called by hand. The block stays
    // allocated for the view's next module.
    module->~CViewModuleBase();
}

void CCameraManager::Update() {
    for (std::uint32_t view = 0; view < kViews; ++view) {
        // Refreshed for each view before its module is switched or stepped, so both see the
        // current step length.
        m_frameStep[view] = static_cast<float>(::GetFrameStep());
        if (TypeIsValid(m_requestedType[view])) {
            // For a normal camera, then a flight, then another camera, the previous type becomes
            // normal when the flight starts and stays normal when the flight ends.
            CViewModuleBase* active = m_currentModule[view];
            // After a flight the previous type still names the camera before it.
            if (active == nullptr) m_previousType[view] = kNone;
            else if (active->type != kFlyThrough) m_previousType[view] = active->type;
            // Old and new module share one block, so this order cannot be reversed.
            TerminateViewModule(view);
            CreateViewModule(view, m_requestedType[view]);
            m_requestedType[view] = kNone;
            // The keep setting belongs to a single request; afterwards it falls back to 1.
            m_keepView[view] = 1;
        }
        if (CViewModuleBase* module = m_currentModule[view]) {
            // A module created just above is stepped in the same pass, so a switch leaves no step
            // without a camera.
            module->Update();
            module->UpdateInput();
            module->Apply();
            // Only view 0 is counted, for the summary that End writes.
            if (view == 0) ++m_moduleSteps;
        }
    }
}

// A separate pass after Update, so what is applied includes any change made to a view between the
// two calls. Views without a module are left alone.
void CCameraManager::PostUpdate() {
    for (std::uint32_t view = 0; view < kViews; ++view) {
        if (m_currentModule[view] == nullptr) continue;
        if (CView* viewState = ViewOf(view)) (void)viewState->ApplyPendingDescription();
    }
}

void CCameraManager::WriteRequest(std::uint32_t view, std::int32_t type, std::uint8_t keepView) {
    if (view >= kViews) return;
    // The latest request before an Update wins. An invalid type withdraws the pending one, but its
    // keep setting is still stored.
    m_requestedType[view] = TypeIsValid(type) ? type : kNone;
    m_keepView[view] = keepView;
}

void CCameraManager::RequestNormalView(std::uint32_t view, std::uint8_t keepView) { WriteRequest(view, kNormal, keepView); }

void CCameraManager::ResetToNormalView(std::uint32_t view) {
    // Checked here as well as in WriteRequest, because otherwise the battle flag would be raised
    // even for a view that does not exist.
    if (view >= kViews) return;
    WriteRequest(view, kNormal, 0);
    SetBattleFlag(32);
}

void CCameraManager::RequestTalkViewWithParams(std::uint32_t view, float a, float b, std::uint8_t c, std::uint8_t keepView) {
    if (view >= kViews) return;
    WriteRequest(view, kTalk, keepView);
    // There is one set of talk parameters for all views, so a second talk request overwrites the
    // first one's values even if it names another view.
    m_talkParamA = a;
    m_talkParamB = b;
    m_talkParamC = c;
}

void CCameraManager::SetPoseView(std::uint32_t view, const Vector4& eye, const Vector4& target) {
    if (view >= kViews) return;
    // The view is placed at once, while the pose module only takes over at the next Update. The
    // angles are computed last because they depend on both points.
    if (CView* viewState = ViewOf(view)) {
        (void)SetViewTarget(*viewState, target);
        (void)SetViewEye(*viewState, eye);
        viewState->ComputeOrbitAngles();
    }
    WriteRequest(view, kPose, 1);
}

std::int32_t CCameraManager::GetCurrentType(std::uint32_t view) const {
    return view < kViews && m_currentModule[view] != nullptr ? m_currentModule[view]->type : kNone;
}

// Reports a switch that is still waiting; once Update has carried it out, this returns kNone and
// GetCurrentType names the new type.
std::int32_t CCameraManager::GetRequestedType(std::uint32_t view) const {
    return view < kViews && TypeIsValid(m_requestedType[view]) ? m_requestedType[view] : kNone;
}

// A null module is never matched, although a view without a module also holds null; it gives -1
// like an unknown one.
std::int32_t CCameraManager::FindViewOfModule(const CViewModuleBase* module) const {
    for (std::uint32_t view = 0; view < kViews; ++view)
        if (module != nullptr && m_currentModule[view] == module) return static_cast<std::int32_t>(view);
    return -1;
}

// Points at the view's live eye, which changes as the view is moved. GetCommittedEye reads the
// module's own record instead.
const Vector4* CCameraManager::GetViewEye(std::uint32_t view) const {
    const CView* viewState = GetModule(view) != nullptr ? GetModule(view)->viewState : nullptr;
    return viewState != nullptr ? &viewState->eye : &kZero;
}

const Vector4* CCameraManager::GetViewLookAt(std::uint32_t view) const {
    const CView* viewState = GetModule(view) != nullptr ? GetModule(view)->viewState : nullptr;
    return viewState != nullptr ? &viewState->target : &kZero;
}

const Vector4* CCameraManager::GetCommittedEye(std::uint32_t view) const {
    return GetModule(view) != nullptr ? &GetModule(view)->committedEye : &kZero;
}

const Vector4* CCameraManager::GetCommittedLookAt(std::uint32_t view) const {
    return GetModule(view) != nullptr ? &GetModule(view)->committedLookAt : &kZero;
}

std::int32_t CCameraManager::GetViewTarget(std::uint32_t view) const {
    return GetModule(view) != nullptr ? GetModule(view)->GetTarget() : -1;
}

bool CCameraManager::IsViewModuleFlagged(std::uint32_t view) const {
    const CViewModuleBase* module = GetModule(view);
    return module != nullptr && (module->flags & CViewModuleBase::kTransition) != 0;
}

bool CCameraManager::IsFlyThroughFinished(std::uint32_t view) const {
    // While a new flight is waiting, the module still running may be an earlier, finished flight;
    // reporting that would make the new one look over before it began.
    if (GetRequestedType(view) == kFlyThrough || !IsFlyThroughView(view)) return false;
    return static_cast<const CViewModuleFlyThrough*>(GetModule(view))->IsFinished();
}

void CCameraManager::Shake(std::uint32_t view, std::int32_t shakeType, const Vector4& position, float duration,
                           std::uint8_t attenuate) {
    if (view >= kViews) return;
    float factor = 1.0f;
    if (attenuate != 0) {
        const CView* viewState = ViewOf(view);
        // Without a view there is no eye to measure from, so an attenuated shake is dropped, while
        // a plain one needs no view.
        if (viewState == nullptr) return;
        const Vector4& eye = viewState->eye;
        const float dx = eye.x - position.x, dy = eye.y - position.y, dz = eye.z - position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > 3000.0f) return;
        // Full strength up to 300 units, then a linear fall: 1800 units give 0.5 and 3000 give
        // 0.1. Beyond that the function has already returned, so the strength drops from 0.1 to
        // nothing.
        factor = 1.0f - (d - 300.0f) / 3000.0f;
        factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    }
    if (CViewModuleBase* module = m_currentModule[view]) module->StartShake(shakeType, duration, factor);
}

bool CCameraManager::IsShaking(std::uint32_t view) const { return GetModule(view) != nullptr && GetModule(view)->IsShaking(); }

void CCameraManager::FinishEventView(std::uint32_t view) {
    // GetCurrentType also answers kNone for a missing view or module, so each cast below is made
    // only on a module of the matching type.
    switch (GetCurrentType(view)) {
    case kTalk: static_cast<CViewModuleTalk*>(GetModule(view))->BeginFinish(); break;
    case kRuller: static_cast<CViewModuleRuller*>(GetModule(view))->BeginReturn(); break;
    case kRullerMiss: static_cast<CViewModuleRullerMiss*>(GetModule(view))->BeginReturn(); break;
    default: break;
    }
}

void CCameraManager::FinishTalkView(std::uint32_t view, std::uint8_t smooth) {
    if (GetCurrentType(view) == kTalk) static_cast<CViewModuleTalk*>(GetModule(view))->Finish(smooth);
}

void CCameraManager::ResetExhibitionOrbit(std::uint32_t view) {
    if (GetCurrentType(view) == kExhibition) static_cast<CViewModuleExhibition*>(GetModule(view))->ResetExhibitionView();
}

void CCameraManager::ShiftNormalView(std::uint32_t view, const Vector4& position) {
    // The type decides the cast: a request for the normal camera that is still waiting does not
    // count, and the shift is then ignored.
    if (GetCurrentType(view) != kNormal) return;
    static_cast<CViewModuleNormal*>(GetModule(view))->OnPlayerSwitched(position);
}

bool CCameraManager::IsActorCulled(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor) const {
    return GetModule(view) != nullptr && GetModule(view)->IsActorCulled(position, radius, actor);
}

bool CCameraManager::IsActorHidden(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor) const {
    return GetModule(view) != nullptr && GetModule(view)->IsActorHidden(position, radius, actor);
}

std::int32_t CCameraManager::GetActorFadeRequest(std::uint32_t view, const Vector4& position, float radius,
                                                 std::int32_t actor) const {
    return GetModule(view) != nullptr ? GetModule(view)->GetActorFadeRequest(position, radius, actor) : -1;
}

void CCameraManager::StartPoseSwing(std::uint32_t view) {
    // Nothing is remembered for later: unless the pose module is already running, the call has no
    // effect.
    if (GetCurrentType(view) == kPose) static_cast<CViewModulePose*>(GetModule(view))->poseState = 1;
}

// The swing stops; the distance is still kept.
void CCameraManager::StopPoseSwing(std::uint32_t view) {
    if (GetCurrentType(view) == kPose) static_cast<CViewModulePose*>(GetModule(view))->poseState = 0;
}

// The type is tested on view 0's module, the call goes to the given view's.
void CCameraManager::StartWorldMapMove(std::uint32_t view, std::int32_t value) {
    // If view 0 does not show the world map the call is dropped, even when the given view does.
    if (!IsWorldMapView(0) || GetModule(view) == nullptr || GetModule(view)->type != kWorldMap) return;
    static_cast<CViewModuleWorldMap*>(GetModule(view))->StartMove(value);
}

void CCameraManager::EndWorldMapMove(std::uint32_t view) {
    if (!IsWorldMapView(0) || GetModule(view) == nullptr || GetModule(view)->type != kWorldMap) return;
    static_cast<CViewModuleWorldMap*>(GetModule(view))->EndMove();
}

std::int32_t CCameraManager::GetWorldMapFocus(std::uint32_t view) const {
    if (!IsWorldMapView(view)) return -1;
    return static_cast<const CViewModuleWorldMap*>(GetModule(view))->GetFocus();
}

void CCameraManager::PlaceViewBehind(std::uint32_t view, const Vector4& target, float yaw) {
    CView* viewState = view < kViews ? ViewOf(view) : nullptr;
    if (viewState == nullptr) return;
    // 1000 units back along the yaw and 500 up: a target at the origin with yaw 0 puts the eye at
    // (0, 500, -1000).
    const Vector4 eye{target.x - std::sin(yaw) * 1000.0f, target.y + 500.0f, target.z - std::cos(yaw) * 1000.0f, 1.0f};
    (void)SetViewTarget(*viewState, Vector4{target.x, target.y, target.z, 1.0f});
    (void)SetViewEye(*viewState, eye);
    viewState->ComputeOrbitAngles();
    // The view is updated here directly instead of waiting for PostUpdate, which skips views that
    // have no module.
    viewState->Update(true);
}

bool CCameraManager::SetupFlyThroughFromData(std::uint32_t view, std::int32_t cameraCtlId, const Vector4& eyeBase,
                                             const Vector4& targetBase, std::int32_t fadeInFrames,
                                             std::int32_t fadeOutFrames, std::uint32_t fadeColor, std::uint8_t keepView) {
    const CAllCameraCtlFixData* table = CAllCameraCtlFixData::GetInstance();
    if (view >= kViews || table == nullptr) return false;
    // A path holds eight points, so the chain is followed for at most eight records;
    // a longer or circular chain stops there.
    const CCameraCtlFixData* chain[CameraPath::kPoints];
    std::uint32_t n = 0;
    // A negative id ends the chain. An id without a record fails the whole setup, and since the
    // path is reset only after this loop, the view's earlier path is then still intact.
    for (std::int32_t id = cameraCtlId; id >= 0 && n < CameraPath::kPoints;) {
        const CCameraCtlFixData* record = table->GetById(id);
        if (record == nullptr) return false;
        chain[n++] = record;
        id = record->nextId;
    }
    if (n == 0) return false;
    CameraPath& path = m_path[view];
    path.Reset();
    // Two records give three points: the start of the first, the end of the first and the end of
    // the second, with the frames of record 0, the frames of record 1 and 0.
    for (std::uint32_t k = 0; k <= n; ++k) {
        // Point 0 is the first record's start, point k the end of record k - 1; each
        // but the last moves for the frames of record k.
        const CCameraCtlFixData& placed = *chain[k == 0 ? 0 : k - 1];
        // The start key is points A (target) and C (eye), the end key B and D.
        const Vector4 target = k == 0 ? placed.GetPointA(targetBase, nullptr, nullptr)
                                      : placed.GetPointB(targetBase, nullptr, nullptr);
        const Vector4 eye = k == 0 ? placed.GetPointC(eyeBase, nullptr, nullptr) : placed.GetPointD(eyeBase, nullptr, nullptr);
        const auto frames = static_cast<std::uint16_t>(k < n ? chain[k]->time : 0);
        const float dx = eye.x - target.x, dy = eye.y - target.y, dz = eye.z - target.z;
        // A point whose eye lies on its target has no view direction. The path has already been
        // reset by now, but no flight is requested, so the running camera stays.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kCameraEpsilon) {
            path.eyeCursor = path.lookAtCursor = 0;
            return false;
        }
        path.AppendEyePoint(eye, 0, frames);
        path.AppendLookAtPoint(target, 0, frames);
    }
    path.fadeInFrames = static_cast<float>(fadeInFrames);
    path.fadeOutFrames = static_cast<float>(fadeOutFrames);
    path.fadeColor = fadeColor;
    path.holdAtEnd = 1;
    path.eyeCursor = path.lookAtCursor = 0;
    // Requested last, once the path is complete, because the request is what makes the next Update
    // switch modules.
    WriteRequest(view, kFlyThrough, keepView);
    return true;
}

bool CCameraManager::SetupPointView(std::uint32_t view, float x, float z, float yaw, std::uint8_t fromCurrent) {
    CView* viewState = view < kViews ? ViewOf(view) : nullptr;
    if (viewState == nullptr) return false;
    const SCameraDistanceParams& params = SceneDistanceParams();
    // The ground height is 0 when the stage cannot be asked, which leaves the target at the height
    // from the distance record.
    const float ground = CameraGroundHeight(Vector4{x, 0.0f, z, 1.0f});
    const Vector4 target{x, ground + params.targetHeight, z, 1.0f};
    const SCameraActorHooks& hooks = GetCameraActorHooks();
    const float offset = hooks.paragraphPitchOffset != nullptr ? hooks.paragraphPitchOffset() : 0.0f;
    // The record's pitch is in radians and the hook's offset in degrees, so only the offset is
    // converted. Without the hook the offset is 0.
    const float pitch = WrapCameraAngle(params.defaultPitch + offset * kCameraPi / 180.0f);
    // The distance is the middle of the allowed range: limits of 400 and 800 give 600.
    const Vector4 eye = EyeBehind(target, yaw, pitch, (params.minDistance + params.maxDistance) * 0.5f);
    Vector4 startEye = eye, startTarget = target;
    float startFrames = 20.0f;
    // Without a start from the current view, the view jumps to its goal now and the flight runs 20
    // frames between two equal points. Otherwise it flies from where the view stands, for a time
    // taken from the parameter blocks.
    if (fromCurrent == 0) {
        (void)SetViewTarget(*viewState, target);
        (void)SetViewEye(*viewState, eye);
        viewState->ComputeOrbitAngles();
    } else {
        startEye = viewState->eye;
        startTarget = viewState->target;
        const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
        startFrames = blocks != nullptr ? static_cast<float>(blocks->Get(0, 57)) : 0.0f;
    }
    CameraPath& path = m_path[view];
    path.Reset();
    // The last point gets 0 frames because nothing follows it. If either point is refused no
    // flight is requested, though a jump made above remains.
    if (!AppendFlightPoint(path, startEye, startTarget, startFrames) || !AppendFlightPoint(path, eye, target, 0.0f)) return false;
    path.holdAtEnd = 1;
    path.eyeCursor = path.lookAtCursor = 0;
    WriteRequest(view, kFlyThrough, 0);
    // The flag the flight raises is dropped again at the next battle step.
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestClearFlags(1ull << 35);
    return true;
}

bool CCameraManager::SetupScriptFlyThrough(std::uint32_t view, float frames, const float* yaw) {
    CView* viewState = view < kViews ? ViewOf(view) : nullptr;
    if (viewState == nullptr) return false;
    const SCameraDistanceParams& params = SceneDistanceParams();
    Vector4 focus{0.0f, 0.0f, 0.0f, 1.0f}, previous{0.0f, 0.0f, 0.0f, 1.0f};
    const SCameraActorHooks& hooks = GetCameraActorHooks();
    // The view index serves as the player index here. Without the hook the focus stays at the
    // origin, raised by the record's target height.
    if (hooks.playerPosition != nullptr) (void)hooks.playerPosition(view, &focus, &previous);
    focus.y += params.targetHeight;
    const Vector4& lookAt = viewState->target;
    // With no yaw given, the camera faces from the player toward the present look-at point: one
    // that lies 100 units away along x gives a quarter turn.
    const float turn = yaw != nullptr ? *yaw : std::atan2(lookAt.x - focus.x, lookAt.z - focus.z);
    const Vector4 eye = EyeBehind(focus, turn, params.defaultPitch, (params.minDistance + params.maxDistance) * 0.5f);
    CameraPath& path = m_path[view];
    path.Reset();
    // Frames are cut to a whole number before they are stored, so 12.7 becomes 12. The flight
    // starts at the view's present eye and look-at point, which this function leaves unmoved.
    if (!AppendFlightPoint(path, viewState->eye, lookAt, static_cast<float>(static_cast<std::int32_t>(frames))) ||
        !AppendFlightPoint(path, eye, Vector4{focus.x, focus.y, focus.z, 1.0f}, 0.0f))
        return false;
    path.holdAtEnd = 1;
    path.eyeCursor = path.lookAtCursor = 0;
    WriteRequest(view, kFlyThrough, 0);
    return true;
}

void UpdateCameraManager() {
    // Calls made before Create or after Destroy do nothing; the same holds for the post update.
    if (g_cameraManager != nullptr) g_cameraManager->Update();
}

void PostUpdateCameraManager() {
    if (g_cameraManager != nullptr) g_cameraManager->PostUpdate();
}

bool IsActorCulledByCamera(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor) {
    const CCameraManager* manager = CCameraManager::Get();
    // Without a manager no actor is culled, so actors are not dropped just because no camera is
    // running.
    return manager != nullptr && manager->IsActorCulled(view, position, radius, actor);
}

bool IsActorHiddenByCamera(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor) {
    const CCameraManager* manager = CCameraManager::Get();
    return manager != nullptr && manager->IsActorHidden(view, position, radius, actor);
}

std::int32_t GetActorFadeByCamera(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor) {
    const CCameraManager* manager = CCameraManager::Get();
    const std::int32_t answer = manager != nullptr ? manager->GetActorFadeRequest(view, position, radius, actor) : -1;
    // A negative answer, from the module or from a missing manager, becomes 2, so callers get 0 or
    // more; other answers pass through unchanged.
    return answer < 0 ? 2 : answer;
}
