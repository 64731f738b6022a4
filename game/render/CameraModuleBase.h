#pragma once
// The base of every camera behaviour (a view module): the eye and look-at point the
// module wants this step, their copies from the last commit, the commit into the view,
// the timed transition from the previous camera, the blend toward the scene camera
// presets of the player's actions, the four-channel shake, the steering operations for
// sticks, turns and limits, and the collision correction's bookkeeping. The camera
// manager constructs a module in its view's fixed storage, links it to the view and
// runs it once a step (`Update`, `UpdateInput`, `Apply`); nothing is allocated.
#include "engine/math/MathTypes.h"
#include "game/render/CameraShake.h"

#include <cstdint>

class CView;
class CameraPath;

// One record of the distance table the modules choose by index.
struct SCameraDistanceParams {
    float minDistance, maxDistance, targetHeight, defaultPitch, pitchTolerance;
};
// {speedPercent, rampEnd, boostStart} of the stick response.
struct SCameraStickCurve {
    std::uint32_t speedPercent, rampEnd, boostStart;
};
struct SCameraControlParams {
    float pitchSpeed, yawSpeed; // radians a frame at full stick
    float minElevation, maxElevation;
    std::uint8_t yawLimited;
    float minYaw, maxYaw; // about the player's yaw
    std::uint8_t yawInertia;
    float inertiaMin, inertiaMax;
    std::uint32_t inertiaKeepPercent;
    SCameraStickCurve yawCurve, pitchCurve;
};
const SCameraDistanceParams& GetCameraDistanceParams(std::uint32_t index);
const SCameraControlParams& GetCameraControlParams(std::uint32_t index);

// A scene camera preset (24 bytes; looked up by code, -1 none).
struct SSceneCameraPreset {
    std::int16_t blendInFrames, holdFrames, blendOutFrames;
    std::int16_t values[5]; // A..E
    std::int8_t pitch, pitchTolerance; // degrees
    std::int16_t yaw, yawTolerance;    // degrees
    std::uint8_t flags;
};

// Where the camera reads what it does not own: the player's action camera code and
// points, the scene presets. An installed hook answers; without one the player's
// position, previous position and motion attributes come from the actor layer's player
// queries, and the camera code, the reference and draw points and the scene presets
// answer "none" (issue 170 and the scene director's camera tables fill them).
struct SCameraActorHooks {
    std::int32_t (*playerCameraCode)(std::uint32_t player) = nullptr;
    bool (*playerPosition)(std::uint32_t player, Vector4* position, Vector4* previous) = nullptr;
    bool (*playerReferencePoint)(std::uint32_t player, Vector4* point) = nullptr;
    bool (*playerDrawPosition)(std::uint32_t player, Vector4* point) = nullptr;
    const SSceneCameraPreset* (*scenePreset)(std::int32_t code) = nullptr;
    // The player's action carries motion attribute 83 or 93 (no assist then).
    bool (*playerBlocksAssist)(std::uint32_t player) = nullptr;
    // The running battle paragraphs' camera pitch offset, degrees.
    float (*paragraphPitchOffset)() = nullptr;
    // The player's action carries the motion attribute.
    bool (*playerActionAttr)(std::uint32_t player, std::int32_t code) = nullptr;
    // The point the player's behaviour aims at, the origin for none.
    Vector4 (*playerBehaviorTarget)(std::uint32_t player) = nullptr;
    // The shift the player's position module hands the camera, zero for none.
    Vector4 (*playerCameraShift)(std::uint32_t player) = nullptr;
    // The kind of the arms the player operates (-1 none), its aim point, and whether an
    // actor is that arms unit.
    std::int32_t (*playerArmsKind)(std::uint32_t player) = nullptr;
    Vector4 (*playerArmsAimPoint)(std::uint32_t player) = nullptr;
    bool (*isPlayerArmsActor)(std::uint32_t player, std::int32_t actor) = nullptr;
};
void SetCameraActorHooks(const SCameraActorHooks& hooks);
const SCameraActorHooks& GetCameraActorHooks();

// Entry n of the camera parameter block (block 0), 0 without the blocks.
float GetCameraParameter(std::uint32_t entry);

// The view's guarded setters: a point with a component that is not a number, or an eye
// straight above or below the look-at point, changes nothing.
bool SetViewEyeTarget(CView& view, const Vector4& eye, const Vector4& lookAt);
bool SetViewEye(CView& view, const Vector4& eye);
bool SetViewTarget(CView& view, const Vector4& lookAt);
// The pair is sound for a camera: numbers, and the eye not on the look-at's vertical.
bool IsSoundCameraPair(const Vector4& eye, const Vector4& lookAt);
// The eye stands inside the body of an actor standing at `position` (within its girth
// horizontally and between its feet and the top of its head). The field and scene cameras
// then hide the actor at once, whatever their other fade rules answer: a collision push or
// a shot that swings past a unit would otherwise draw the body's inside over the screen.
bool IsEyeInsideBody(const Vector4& eye, const Vector4& position);

class CViewModuleBase {
public:
    // Flag bits.
    static constexpr std::uint32_t kTransition = 1u << 0;
    static constexpr std::uint32_t kLongTransition = 1u << 1;
    static constexpr std::uint32_t kReanchor = 1u << 2;
    static constexpr std::uint32_t kCollisionMoved = 1u << 3;
    static constexpr std::uint32_t kAssistAllowed = 1u << 6;
    static constexpr std::uint32_t kTransitionFrames = 20;

    CViewModuleBase() = default;
    virtual ~CViewModuleBase() = default;
    CViewModuleBase(const CViewModuleBase&) = delete;
    CViewModuleBase& operator=(const CViewModuleBase&) = delete;

    // The scene camera blend.
    virtual void Update();
    virtual void UpdateInput() {}
    // The commit: the wanted points into the view (the committed ones when refused),
    // pitch and yaw, the collision correction and assist, the view's matrices.
    virtual void Apply();
    virtual void Init(std::uint8_t keepView, CView* view) = 0;
    virtual void Term() = 0;
    // Duration below 1: a decaying shake; 1 or more: that many frames at a constant
    // amplitude. A weaker shake never replaces a stronger running one.
    virtual void StartShake(std::int32_t shakeType, float duration, float factor);
    virtual bool IsShaking() const;
    // Turns the eye about the pivot by the oscillators, rolls and widens the view;
    // true while the pitch or yaw oscillator or the zoom ran.
    virtual bool UpdateShake(const Vector4& pivot, float referenceDistance);
    virtual std::int32_t GetTarget() const { return -1; }
    virtual bool IsActorCulled(const Vector4& /*position*/, float /*radius*/, std::int32_t /*actor*/) const { return false; }
    virtual bool IsActorHidden(const Vector4& /*position*/, float /*radius*/, std::int32_t /*actor*/) const { return false; }
    // 0 fade out, 1 fade in, 2 no change, 3 hide at once.
    virtual std::int32_t GetActorFadeRequest(const Vector4& /*position*/, float /*radius*/, std::int32_t /*actor*/) const {
        return 2;
    }
    virtual void ResetView() {}

    // --- guarded points ---
    void SetEyeTarget(const Vector4& newEye, const Vector4& newLookAt);
    void SetEye(const Vector4& newEye);
    void SetTarget(const Vector4& newLookAt);
    float GetPitch() const;
    float GetYaw() const;
    void SaveEye();
    void SaveTarget();
    Vector4* GetEyePtr() { return &eye; }
    Vector4* GetLookAtPtr() { return &lookAt; }

    const SCameraDistanceParams& GetDistanceParams() const;
    const SCameraControlParams& GetControlParams() const;
    float GetMinDistance() const;
    float GetMaxDistance() const;
    void SetDistanceOffset(float offset) { distanceOffset = offset; }
    float GetDistanceOffset() const { return distanceOffset; }
    float GetViewFrameStep() const;
    CameraPath* GetViewPath() const;

    // --- transition from the previous camera ---
    void StartTransition(std::uint8_t resetCounter, std::uint8_t fromCommitted, std::uint32_t length, std::uint8_t ease);
    void SetTransitionFrom(const Vector4& fromEye, const Vector4& fromLookAt);
    bool StepTransition();

    // --- scene camera presets ---
    const SSceneCameraPreset* GetScenePreset(std::int32_t code) const;
    float GetSceneValueA() const { return GetSceneValue(0); }
    float GetSceneValueB() const { return GetSceneValue(1); }
    float GetSceneValueC() const { return GetSceneValue(2); }
    float GetSceneValueD() const { return GetSceneValue(3); }
    float GetSceneValueE() const { return GetSceneValue(4); }
    float GetScenePitch() const;
    float GetSceneYaw() const;
    std::int32_t GetSceneBlendInFrames() const;
    bool HasScenePitch() const;
    bool HasSceneYaw() const;
    bool IsSceneAssistOff() const;
    bool IsSceneFlag6() const;
    bool IsSceneFlag7() const;
    void SetScenePitchYaw(float pitch, float yaw) { scenePitchStart = pitch, sceneYawStart = yaw; }
    void GetFocusPoint(Vector4* out, std::uint8_t usePrevious) const;
    void GetBlendedFocus(Vector4* out) const;
    bool IsCameraAssistEnabled() const;

    // --- single-channel shake steps (true: the channel is idle and the value 0) ---
    bool StepShakeYaw(float* out);
    bool StepShakePitch(float* out);
    bool StepShakeRoll(float* out);
    bool StepShakeZoom(float* out);

    // --- steering ---
    std::int32_t GetGameStickOffset(std::uint32_t axis) const;
    std::int32_t GetRawStickOffset(std::uint32_t axis) const;
    float GetStickRotationX(float maximum, std::uint8_t useGameStick) const;
    float GetStickRotationY(float maximum, std::uint8_t useGameStick) const;
    std::int32_t GetStickDirectionX() const;
    std::int32_t GetStickDirectionY() const;
    float GetRotationSpeedX() const;
    float GetRotationSpeedY() const;
    void OrbitEye(const Vector4& pivot, Vector4* point, float yaw, float pitch) const;
    bool ApproachDistance(Vector4* out, const Vector4& pivot, float wanted, float rate, std::uint8_t keepHeight) const;
    bool ApproachPitch(Vector4* out, const Vector4& pivot, float wanted, float rate) const;
    static void ClampDistance(Vector4* out, const Vector4& point, const Vector4& from, float maximum);
    bool StepYawTurn(float* delta, const Vector4& pivot);
    bool StepPitchTurn(float* delta);
    float LimitYawStep(float step, const Vector4& pivot, float referenceYaw, float minimum, float maximum) const;
    float LimitPitchStep(float step, const Vector4& pivot, float lower, float upper) const;

    // The player whose character the module frames (0 before the link).
    std::uint32_t GetPlayer() const { return playerIndex < 0 ? 0u : static_cast<std::uint32_t>(playerIndex); }
    // The manager's link: the view, player 0, the view index and the type.
    void Link(CView* view, std::int32_t viewIndexIn, std::int32_t typeIn) {
        viewState = view, playerIndex = 0, viewIndex = viewIndexIn, type = typeIn;
    }

    Vector4 eye{0, 0, 0, 1};
    Vector4 lookAt{0, 0, 0, 1};
    Vector4 committedEye{0, 0, 0, 1};
    Vector4 committedLookAt{0, 0, 0, 1};
    Vector4 referenceAngles{0, 0, 0, 0};
    Vector4 transitionFromEye{0, 0, 0, 1};
    Vector4 transitionFromLookAt{0, 0, 0, 1};
    CView* viewState = nullptr;
    std::int32_t type = -1;
    std::int32_t playerIndex = -1;
    std::int32_t viewIndex = 0;
    std::int32_t distanceParamIndex = 0;
    std::int32_t controlParamIndex = -1;
    std::uint32_t stateWord = 0;
    std::uint32_t flags = 0;
    float yawTurnTarget = 0.0f, yawTurnRemaining = 0.0f, yawTurnLength = 0.0f;
    float pitchTurnTarget = 0.0f, pitchTurnRemaining = 0.0f, pitchTurnLength = 0.0f;
    SShakeOscillator shakeYaw;
    SShakeOscillator shakePitch;
    float shakeRollAmplitude = 0.0f, shakeRollTotal = 0.0f, shakeRollRemaining = 0.0f;
    float shakeZoomTotal = 0.0f, shakeZoomRemaining = 0.0f, shakeZoomAmplitude = 0.0f;
    float distanceOffset = 0.0f;
    std::int32_t assistCounter = 0;
    std::int32_t sceneCode = -1, previousSceneCode = -1;
    float sceneSnapshot[5] = {};
    float scenePitchStart = 0.0f, sceneYawStart = 0.0f, scenePitchSaved = 0.0f, sceneYawSaved = 0.0f;
    float sceneWeight[3] = {};
    float sceneHold = 0.0f;
    Vector4 sceneFocus{0, 0, 0, 1};
    Vector4 previousSceneFocus{0, 0, 0, 1};
    std::uint32_t transitionCounter = 0;
    std::uint32_t transitionLength = 0;
    std::uint8_t transitionEase = 0;

private:
    float GetSceneValue(std::uint32_t i) const;
    float StickCurve(std::int32_t value, float maximum, const SCameraStickCurve& curve) const;
    float RotationPercent(float speed) const;
};

// Wraps an angle into (-pi, pi].
float WrapCameraAngle(float angle);
