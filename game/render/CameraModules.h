#pragma once
// The view modules the camera manager creates by type: the normal field camera, the
// fly-through along the view's camera path, the world map's and the showcase's cameras,
// and the event cameras (motion, arms, abyss, ruler, talk, pose, vanish).
#include "game/render/CameraModuleBase.h"
#include "source/system/RealTimeUpdater.h"

#include <cstdint>

class CViewSceneDirector;
namespace fzgl {
class CMotionData2;
}

// Type 0, the field camera. While the controlled character stands on the field it
// stands behind it: the look-at follows the character within the lag allowances, the
// eye keeps its offset within the distance and pitch limits, the right stick turns it
// about the look-at (the control record's speeds, curve, inertia and limits), and a
// reset places it behind the character. Without a character it holds the view's
// placement. It locks on to enemies (by the lock-on button, or by itself to the nearest
// enemy in reach), turns toward what it is locked on to, backs off from large enemies
// and answers the actor draw which actors to cull, hide or fade.
class CViewModuleNormal : public CViewModuleBase {
public:
    // stateWord bits of the targeting.
    static constexpr std::uint32_t kLockedOn = 1u << 12;
    static constexpr std::uint32_t kActionAttention = 1u << 13;
    static constexpr std::uint32_t kSceneAttention = 1u << 14;
    static constexpr std::uint32_t kAutoLock = 1u << 16;
    static constexpr std::uint32_t kManualTurn = 1u << 17;
    static constexpr std::uint32_t kSceneOverride = 1u << 18;
    // actionAttributes bit 6: the reset button asked for a reset this step.
    static constexpr std::uint32_t kResetRequest = 1u << 6;

    void Update() override;
    void UpdateInput() override;
    void Apply() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override {}
    void ResetView() override;
    bool IsActorCulled(const Vector4& position, float radius, std::int32_t actor) const override;
    bool IsActorHidden(const Vector4& position, float radius, std::int32_t actor) const override;
    std::int32_t GetActorFadeRequest(const Vector4& position, float radius, std::int32_t actor) const override;
    // The battle moved control to another character standing at the position: a
    // transition carries the camera there (40 frames when the way is blocked).
    void OnPlayerSwitched(const Vector4& newPosition);

    // The targeting steps, in the order Update and UpdateInput run them.
    void UpdateActionAttention();
    void UpdateSceneAttention();
    void UpdateAutoLock();
    void UpdateLockOnInput();
    void UpdateEnemyDistanceBonus();
    void TurnTowardAttention();
    // The timed reset behind the character: its start on the reset request, then its
    // 12 frames; true when it acted this step.
    bool StartTimedReset();
    bool StepTimedReset();
    // The stick's turn of this step; true when it acted (an inertial turn alone does not).
    bool RotateByStick();
    // The controlled character stands on the field (its position is not the origin).
    bool FollowsCharacter() const;
    Vector4 ComputeFollowPoint() const;
    // The army slot of the lock this camera took by itself and still holds, 536 none.
    std::uint32_t GetHeldAutoLock() const;
    // A lock the view's previous field camera took by itself and the player record still
    // holds stays automatic here, with its age (else the record's lock would read as the
    // player's own, which holds off the reset button and the automatic release).
    void AdoptCarriedAutoLock();

    Vector4 attentionPoint{0, 0, 0, 0};
    std::uint32_t actionAttributes = 0;
    float targetHeight = 0.0f;
    float yawInertia = 0.0f; // the stored yaw step that keeps turning after release
    float attentionTime = 0.0f;
    float autoLockTime = 0.0f;
    float idleLockTime = 0.0f;
    float followEaseTime = 0.0f;
    // Frames the player's body stays hidden after the close flag went off (see Apply).
    float closeHideTime = 0.0f;
    static constexpr float kCloseHideFrames = 15.0f;

protected:
    void FollowLookAt();
    void ClampDistanceToRange();
    void ClampPitchToRange();

private:
    // Nothing between the look-at and the point: no collision ray or stage wall hit.
    bool IsLineClear(const Vector4& from, const Vector4& to) const;
};

// Type 2: the eye along the path's cubic spline, the look-at point along its straight
// segments, timed by elapsed seconds on a timer that pauses with the battle; fades at
// the start and before the end; at the end it holds (finished) or hands the view back.
class CViewModuleFlyThrough : public CViewModuleBase {
public:
    static constexpr std::uint32_t kReturnWhenDone = 1u << 0;
    static constexpr std::uint32_t kFinished = 1u << 1;

    ~CViewModuleFlyThrough() override;
    void Update() override;
    void UpdateInput() override;
    void Apply() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override;

    bool IsFinished() const { return (stateWord & kFinished) != 0; }
    float GetFlightSeconds() const { return flightTimer.elapsedSeconds; }
    bool HasFadeOutStarted() const { return fadeOutStarted != 0; }

    Vector4 legFromLookAt{0, 0, 0, 1}, legToLookAt{0, 0, 0, 1};
    float lookAtLegElapsed = 0.0f, lookAtLegFrames = 0.0f;
    Vector4 legFromEye{0, 0, 0, 1}, legToEye{0, 0, 0, 1};
    float eyeLegElapsed = 0.0f, eyeLegFrames = 0.0f;
    SRealTimeTimer flightTimer;
    float lookAtLegStart = 0.0f, eyeLegStart = 0.0f;
    float totalFrames = 0.0f;
    std::uint8_t fadeOutStarted = 0;

private:
    void ClearLegs();
    bool LookAtLegRuns() const { return lookAtLegFrames > 0.0f || lookAtLegElapsed < 0.0f; }
    bool EyeLegRuns() const { return eyeLegFrames > 0.0f || eyeLegElapsed < 0.0f; }
};

// Type 9: the world map's camera, over the map with its own lens, as the map's screens
// drive it: a turn to a map location or back to the whole map runs kFocusFrames with
// the transition flag set. Only the map's cursor actor is drawn.
class CViewModuleWorldMap : public CViewModuleBase {
public:
    static constexpr std::int32_t kFocusFrames = 30;
    static constexpr std::int32_t kCursorActor = 1092;
    void UpdateInput() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override;
    bool IsActorHidden(const Vector4& /*position*/, float /*radius*/, std::int32_t actor) const override {
        return actor != kCursorActor;
    }
    void StartMove(std::int32_t location);
    void EndMove();
    std::int32_t GetFocus() const { return focus; }

    std::int32_t focus = -1; // the location turned to, -1 the whole map
    float moveFrames = 0.0f;
    float savedFov = 40.0f;
};

// Type 4: the showcase's camera, about the actor the showcase exhibits in the view: it
// orbits it (by the stick, or by itself) and zooms out to 350 units by the held zoom
// buttons, as the showcase allows, with the showcase's own lens. Only that actor is drawn.
class CViewModuleExhibition final : public CViewModuleBase {
public:
    static constexpr float kMaxZoom = 350.0f;
    static constexpr std::uint32_t kZoomOutButton = 0x40000, kZoomInButton = 0x80000;
    void UpdateInput() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override;
    bool IsActorCulled(const Vector4& position, float radius, std::int32_t actor) const override;
    // The orbit and the zoom back to rest.
    void ResetExhibitionView() { orbitYaw = zoom = 0.0f; }

    Vector4 savedLookAt{0, 0, 0, 1}, savedEye{0, 0, 0, 1};
    float orbitDistance = 800.0f;
    float orbitYaw = 0.0f;
    float zoom = 0.0f;
};

// The exhibition camera's points for a view, turned by `orbitYaw` about the exhibited
// actor and zoomed out by `zoom` (0..350): the one placement of the showcase's views.
void ComputeExhibitionPlacement(std::uint32_t view, float orbitYaw, float zoom, Vector4* eye, Vector4* lookAt);
// The showcase's lens: field of view 16 degrees, near 50, far 20,000.
constexpr float kExhibitionFieldOfView = 16.0f, kExhibitionNear = 50.0f, kExhibitionFar = 20000.0f;

// Type 3: while the character operates a battle weapon. Arms of kinds 0 and 1 give an
// aiming view from the operator's head toward the arms' aim point; other arms the field
// camera at 30 units without the field camera's targeting.
class CViewModuleArmsOperate final : public CViewModuleNormal {
public:
    void Update() override;
    void UpdateInput() override;
    void Apply() override;
    void Init(std::uint8_t keepView, CView* view) override;
    bool IsActorHidden(const Vector4& position, float radius, std::int32_t actor) const override;
    Vector4 aimPoint{0, 0, 0, 1};
    std::int32_t aimMode = -1;
};

// Type 1: an authored camera motion the scene director hands to a view, placed by its
// scene actor; the game runs at a held frame step of 2 while it plays. It ends when the
// motion runs out or the director holds no scene actor, handing the view back to the
// normal camera (or, for a non-player scene the finish still holds, after a 10-frame
// blend of the lens to the vanish camera).
class CViewModuleMotion final : public CViewModuleBase {
public:
    void Update() override;
    void UpdateInput() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override;
    std::int32_t GetTarget() const override { return motionKind; }
    std::int32_t GetActorFadeRequest(const Vector4& position, float radius, std::int32_t actor) const override;
    Vector4 scenePosition{0, 0, 0, 0};
    Vector4 sceneAngles{0, 0, 0, 0};
    Vector4 sceneScale{0, 0, 0, 0};
    const fzgl::CMotionData2* motionData = nullptr;
    float playRate = 1.0f, playTime = 0.0f;
    float savedFov = 0.0f, savedRoll = 0.0f, savedNear = 0.0f, savedFar = 0.0f;
    float lastFov = 0.0f, lastRoll = 0.0f, lastNear = 0.0f, lastFar = 0.0f;
    float blendOutTime = -1.0f;
    std::int32_t motionKind = -1;
    std::uint8_t eventFlag = 1;
    bool holdsFrameStep = false;
    // Updates that sampled the motion.
    std::uint32_t playedSteps = 0;

private:
    void EndMotion();
    void TakeScenePlacement(const CViewSceneDirector& director);
};

// A camera motion's eye, look-at point and lens (x the roll, y the field of view, in
// radians) at a 16.16 frame time, from its first entry's tracks of kinds 0, 1 and 2;
// false for a motion without entries.
bool SampleCameraMotion(const fzgl::CMotionData2& motion, std::uint32_t time16, Vector4* eye, Vector4* lookAt,
                        Vector4* lens);
// A point of a camera motion placed in the world: scaled, turned by the Euler angles
// (about x, then y, then z) and moved.
Vector4 PlaceCameraPoint(const Vector4& p, const Vector4& position, const Vector4& angles, const Vector4& scale);

// Type 5: stays where the previous camera left the view, watches the player's actor
// and lifts the eye for 60 frames.
class CViewModuleAbyss final : public CViewModuleBase {
public:
    void Update() override;
    void UpdateInput() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override {}
    Vector4 watchPoint{0, 0, 1, 0};
    float riseTimer = 0.0f;
    float risePerStep = 0.0f;
};

// Type 6: an overhead view of the character turned by the ruler's bearing; clips what
// stands within 600 of the eye until it returns toward the normal camera.
class CViewModuleRuller : public CViewModuleBase {
public:
    static constexpr std::uint32_t kReturning = 1u << 0;
    void Update() override;
    void UpdateInput() override;
    void Apply() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override;
    void BeginReturn();
    Vector4 returnOffset{0, 0, 0, 0};
};

// Type 7: holds the view but never lets the eye sink below the look-at.
class CViewModuleRullerMiss final : public CViewModuleBase {
public:
    void Update() override;
    void UpdateInput() override;
    void Apply() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override {}
    void BeginReturn();
};

// Type 10: the victory pose's swinging view: turns one way until the swing limit, holds,
// turns back, holds, at the party's distance.
class CViewModulePose final : public CViewModuleBase {
public:
    void Update() override;
    void UpdateInput() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override {}
    std::int32_t poseState = 5;
    float poseYaw = 0.0f;
    float poseTime = 0.0f;
};

// Type 11: a still camera while the scene director's scene for the view lasts.
class CViewModuleVanish final : public CViewModuleBase {
public:
    void UpdateInput() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override;
};

// Type 8: frames a speaker and the one it speaks to, from the side of the line between
// them the camera stood on: in the camp the army its selection or menu shows and the
// player's (modes 0, 2..7), in a conversation the speaker and the listener (mode 1).
// When the source goes it turns back and hands the view to the normal camera.
class CViewModuleTalk final : public CViewModuleBase {
public:
    static constexpr std::uint32_t kFinishing = 1u << 0;
    static constexpr std::uint32_t kFinishedSmoothly = 1u << 1;
    static constexpr std::uint32_t kFrozen = 1u << 2;

    void Update() override;
    void UpdateInput() override;
    void Apply() override;
    void Init(std::uint8_t keepView, CView* view) override;
    void Term() override {}
    std::int32_t GetActorFadeRequest(const Vector4& position, float radius, std::int32_t actor) const override;
    // Turns back toward the normal camera's place.
    void BeginFinish();
    // Smooth: back to the points it started from, then handed over; else at once.
    void Finish(std::uint8_t smooth);

    Vector4 savedLookAt{0, 0, 0, 1}, savedEye{0, 0, 0, 1};
    Vector4 talkLookAt{0, 0, 0, 1}, talkEye{0, 0, 0, 1};
    Vector4 speakerPoint{0, 0, 0, 1}, listenerPoint{0, 0, 0, 1};
    Vector4 speakerPosition{0, 0, 0, 1}, listenerPosition{0, 0, 0, 1};
    std::uint32_t speaker = 536, listener = 536; // army slots
    std::int32_t talkMode = -1;
    std::int32_t talkSide = -1;
    float noTalkTime = 0.0f;

private:
    void ComputeLookAt();
    void ComputeEye();
};
