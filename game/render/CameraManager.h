#pragma once
// The camera system: for each of the two views exactly one behaviour module chosen by
// a module type, switched on request once a step (the last request wins; a request
// for the active type recreates it), then run so that it steers its view. Callers use
// only the manager: type requests and queries, shakes attenuated by distance, scripted
// fly-throughs from the camera-control table, placement behind a point, and the
// actors' per-view questions.
#include "engine/math/MathTypes.h"
#include "game/main/Singleton.h"
#include "game/render/CameraModules.h"
#include "game/render/CameraPath.h"

#include <cstdint>

class CCameraManager : public SystemHeapObject {
public:
    static constexpr std::uint32_t kViews = 2;
    enum Type : std::int32_t {
        kNone = -1,
        kNormal = 0,
        kMotion = 1,
        kFlyThrough = 2,
        kArmsOperate = 3,
        kExhibition = 4,
        kAbyss = 5,
        kRuller = 6,
        kRullerMiss = 7,
        kTalk = 8,
        kWorldMap = 9,
        kPose = 10,
        kVanish = 11,
    };
    static constexpr std::int32_t kTypeCount = 12;

    // From SystemHeap; a failed allocation leaves the manager absent.
    static void Create();
    static void Destroy();
    static CCameraManager* Get();
    static bool Exists() { return Get() != nullptr; }
    // The views' far factor for the running scenario, then the two modules' storage.
    void Begin();
    // Both views' modules ended (view 1 first), their storage freed, the paths reset;
    // a frame step the motion camera still holds is restored.
    void End();

    // The step: per view the frame step, a pending switch, then the active module's
    // Update, UpdateInput and Apply.
    void Update();
    // The views' pending descriptions applied, once their modules have run.
    void PostUpdate();

    // --- requests (acted on at the next step) ---
    void RequestNormalView(std::uint32_t view, std::uint8_t keepView);
    // Also raises bit 32 of the battle's flag word.
    void ResetToNormalView(std::uint32_t view);
    void RequestMotionView(std::uint32_t view) { WriteRequest(view, kMotion, 1); }
    void RequestArmsOperateView(std::uint32_t view) { WriteRequest(view, kArmsOperate, 1); }
    void RequestExhibitionView(std::uint32_t view) { WriteRequest(view, kExhibition, 1); }
    void RequestAbyssView(std::uint32_t view) { WriteRequest(view, kAbyss, 1); }
    void RequestRullerView(std::uint32_t view) { WriteRequest(view, kRuller, 1); }
    void RequestRullerMissView(std::uint32_t view) { WriteRequest(view, kRullerMiss, 1); }
    void RequestTalkView(std::uint32_t view) { WriteRequest(view, kTalk, 1); }
    void RequestTalkViewWithParams(std::uint32_t view, float a, float b, std::uint8_t c, std::uint8_t keepView);
    void RequestWorldMapView(std::uint32_t view, std::uint8_t keepView) { WriteRequest(view, kWorldMap, keepView); }
    // The view's eye and look-at set at once, then the pose camera requested.
    void SetPoseView(std::uint32_t view, const Vector4& eye, const Vector4& target);
    // What a module writes to hand its view over (and the one event command that asks
    // for the world map directly); types outside 0..11 count as no request.
    void WriteRequest(std::uint32_t view, std::int32_t type, std::uint8_t keepView);

    // --- queries of the active module ---
    std::int32_t GetCurrentType(std::uint32_t view) const;
    bool IsNormalView(std::uint32_t view) const { return GetCurrentType(view) == kNormal; }
    bool IsMotionView(std::uint32_t view) const { return GetCurrentType(view) == kMotion; }
    bool IsFlyThroughView(std::uint32_t view) const { return GetCurrentType(view) == kFlyThrough; }
    bool IsNotFlyThroughView(std::uint32_t view) const { return GetCurrentType(view) != kFlyThrough; }
    bool IsArmsOperateView(std::uint32_t view) const { return GetCurrentType(view) == kArmsOperate; }
    bool IsAbyssView(std::uint32_t view) const { return GetCurrentType(view) == kAbyss; }
    bool IsRullerView(std::uint32_t view) const { return GetCurrentType(view) == kRuller; }
    bool IsRullerMissView(std::uint32_t view) const { return GetCurrentType(view) == kRullerMiss; }
    bool IsTalkView(std::uint32_t view) const { return GetCurrentType(view) == kTalk; }
    bool IsWorldMapView(std::uint32_t view) const { return GetCurrentType(view) == kWorldMap; }
    bool IsPoseView(std::uint32_t view) const { return GetCurrentType(view) == kPose; }
    bool IsVanishView(std::uint32_t view) const { return GetCurrentType(view) == kVanish; }
    bool IsNormalViewRequested(std::uint32_t view) const { return GetRequestedType(view) == kNormal; }
    bool IsMotionViewRequested(std::uint32_t view) const { return GetRequestedType(view) == kMotion; }
    bool IsVanishViewRequested(std::uint32_t view) const { return GetRequestedType(view) == kVanish; }
    std::int32_t GetRequestedType(std::uint32_t view) const;
    std::int32_t GetPreviousType(std::uint32_t view) const { return view < kViews ? m_previousType[view] : kNone; }
    bool GetKeepView(std::uint32_t view) const { return view < kViews && m_keepView[view] != 0; }
    float GetFrameStep(std::uint32_t view) const { return view < kViews ? m_frameStep[view] : 1.0f; }
    CViewModuleBase* GetModule(std::uint32_t view) const { return view < kViews ? m_currentModule[view] : nullptr; }
    std::int32_t FindViewOfModule(const CViewModuleBase* module) const;

    const Vector4* GetViewEye(std::uint32_t view) const;
    const Vector4* GetViewLookAt(std::uint32_t view) const;
    const Vector4* GetCommittedEye(std::uint32_t view) const;
    const Vector4* GetCommittedLookAt(std::uint32_t view) const;
    std::int32_t GetViewTarget(std::uint32_t view) const;
    // The active module's transition from the previous camera is running.
    bool IsViewModuleFlagged(std::uint32_t view) const;
    // False while a fly-through is requested; else the active fly-through has reached
    // the end of a path it holds.
    bool IsFlyThroughFinished(std::uint32_t view) const;

    // --- into the active module ---
    // Attenuated, the strength falls from 1 at 300 units from the view's eye to 0.1 at
    // 3000 and nothing beyond.
    void Shake(std::uint32_t view, std::int32_t shakeType, const Vector4& position, float duration, std::uint8_t attenuate);
    bool IsShaking(std::uint32_t view) const;
    bool IsActorCulled(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor) const;
    bool IsActorHidden(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor) const;
    std::int32_t GetActorFadeRequest(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor) const;
    // The pose camera's swing on (from state 1) and off.
    void StartPoseSwing(std::uint32_t view);
    void StopPoseSwing(std::uint32_t view);
    // The event cameras' return (ruler, ruler miss, talk), the talk camera's finish and the
    // exhibition camera's orbit and zoom back to rest; the motion camera's play time and
    // event flag wait for its motions: the answers are 0.
    void FinishEventView(std::uint32_t view);
    void FinishTalkView(std::uint32_t view, std::uint8_t smooth);
    void ResetExhibitionOrbit(std::uint32_t view);
    // The controlled character changed: the normal camera carries itself to the new one.
    void ShiftNormalView(std::uint32_t view, const Vector4& position);
    float GetMotionViewValue(std::uint32_t /*view*/) const { return 0.0f; }
    std::uint8_t GetMotionViewFlag(std::uint32_t /*view*/) const { return 0; }
    void ClearMotionViewFlag(std::uint32_t /*view*/) {}
    // The world map's guided move to a location (0..49) and back to the whole map.
    void StartWorldMapMove(std::uint32_t view, std::int32_t value);
    void EndWorldMapMove(std::uint32_t view);
    std::int32_t GetWorldMapFocus(std::uint32_t view) const;
    void ReleaseSubView() { TerminateViewModule(1); }

    // The look-at at the target, the eye 1000 behind it along the yaw and 500 above,
    // committed at once; the active module is not told.
    void PlaceViewBehind(std::uint32_t view, const Vector4& target, float yaw);

    // The camera-control record's chain placed around the two bases (eye points from
    // the eye base, targets from the target base) becomes the view's path, and a
    // fly-through is requested for it; false for a missing table or record (nothing
    // changed) or an eye that meets its target (the points stored so far stay).
    bool SetupFlyThroughFromData(std::uint32_t view, std::int32_t cameraCtlId, const Vector4& eyeBase,
                                 const Vector4& targetBase, std::int32_t fadeInFrames, std::int32_t fadeOutFrames,
                                 std::uint32_t fadeColor, std::uint8_t keepView);
    // A two-point flight to a fixed view of a ground point, from the view as it stands
    // (fromCurrent) or placed there at once first.
    bool SetupPointView(std::uint32_t view, float x, float z, float yaw, std::uint8_t fromCurrent);
    // A two-point flight of `frames` from the current camera to a view of the player
    // (along the given yaw, or the one from the player to the current look-at).
    bool SetupScriptFlyThrough(std::uint32_t view, float frames, const float* yaw);
    CameraPath* GetPath(std::uint32_t view) { return view < kViews ? &m_path[view] : nullptr; }
    const CameraPath* GetPath(std::uint32_t view) const { return view < kViews ? &m_path[view] : nullptr; }

    float GetTalkParamA() const { return m_talkParamA; }
    float GetTalkParamB() const { return m_talkParamB; }
    std::uint8_t GetTalkParamC() const { return m_talkParamC; }
    void SetTalkParamA(float a) { m_talkParamA = a; }
    void SetTalkParamB(float b) { m_talkParamB = b; }
    void SetTalkParamC(std::uint8_t c) { m_talkParamC = c; }
    // The motion camera's frame-step hold (bits 0..3 the holds, 4 up the step to restore).
    std::uint32_t* GetSlowMotionWord() { return &m_slowMotionWord; }
    // Steps that ran a module on view 0, for the battle's closing line.
    std::uint32_t GetModuleSteps() const { return m_moduleSteps; }
    // A step of view 0 the player turned the field camera, by the pad's stick or by the
    // keyboard and mouse, and its yaw (radians), for the battle's closing lines: the yaw
    // each device turned shows the speed the option gave it.
    void CountPlayerTurn(std::uint32_t view, bool keyboardAndMouse, float yaw) {
        if (view != 0) return;
        ++m_playerTurns;
        const float turned = yaw < 0.0f ? -yaw : yaw;
        if (keyboardAndMouse) {
            ++m_mouseTurns;
            m_mouseYaw += turned;
        } else {
            m_padYaw += turned;
        }
    }
    std::uint32_t GetPlayerTurns() const { return m_playerTurns; }
    std::uint32_t GetMouseTurns() const { return m_mouseTurns; }
    // The automatic lock the view's last field camera held as it ended (its army slot,
    // 536 none) and its age in frames: a camera between two field cameras (a special's
    // shot) leaves the lock the player record holds automatic for the next one.
    std::uint32_t GetCarriedAutoLock(std::uint32_t view) const { return view < kViews ? m_carriedAutoLock[view] : 536u; }
    float GetCarriedAutoLockTime(std::uint32_t view) const { return view < kViews ? m_carriedAutoLockTime[view] : 0.0f; }

    CCameraManager();
    ~CCameraManager();
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

private:
    void CreateViewModule(std::uint32_t view, std::int32_t type);
    void TerminateViewModule(std::uint32_t view);

    CViewModuleBase* m_currentModule[kViews] = {};
    void* m_moduleStorage[kViews] = {};
    std::int32_t m_requestedType[kViews] = {kNone, kNone};
    std::int32_t m_previousType[kViews] = {kNone, kNone};
    float m_frameStep[kViews] = {1.0f, 1.0f};
    float m_talkParamA = 0.0f;
    float m_talkParamB = 0.0f;
    std::uint8_t m_talkParamC = 0;
    std::uint8_t m_keepView[kViews] = {1, 1};
    CameraPath m_path[kViews];
    std::uint32_t m_slowMotionWord = 0;
    std::uint32_t m_moduleSteps = 0;
    std::uint32_t m_playerTurns = 0, m_mouseTurns = 0;
    float m_padYaw = 0.0f, m_mouseYaw = 0.0f;
    std::uint32_t m_carriedAutoLock[kViews] = {536, 536};
    float m_carriedAutoLockTime[kViews] = {};
};

// The manager's step and post-step (nothing without a manager).
void UpdateCameraManager();
void PostUpdateCameraManager();
// The cameras' cull and hide answers the actor draw asks for (false without a manager).
bool IsActorCulledByCamera(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor);
bool IsActorHiddenByCamera(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor);
// The fade answer (2, no change, without a manager or module).
std::int32_t GetActorFadeByCamera(std::uint32_t view, const Vector4& position, float radius, std::int32_t actor);
