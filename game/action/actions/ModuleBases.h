#pragma once
// The base classes of an actor's collision, input, position, effect and behaviour
// modules: their links and the steps the actor update calls. Every step does nothing
// here; the module classes of later work override what they need.
#include "engine/math/MathTypes.h"
#include "game/action/ActorInterpolators.h"
#include "game/action/effect/ActionEffects.h"

#include <cstdint>

class CVeskModuleStatusBase;
class CVeskModulePositionBase;

// The actor's bodies in the battle collision world: hit primitives, push bodies and
// attack bodies, and the push-back out of walls and other bodies. The base has none:
// every answer is the empty one.
class CVeskModuleCollisionBase {
public:
    static constexpr std::uint32_t kNoFacingPart = 4096;

    virtual ~CVeskModuleCollisionBase() = default;
    virtual void Init() {
        m_flags = 0;
        m_state = 0;
    }
    virtual void Term() {
        m_flags = 0;
        m_state = 0;
    }
    virtual void UpdateActive() {}
    virtual void UpdateInactive() {}
    virtual bool IsHitEnabled() const { return false; }
    virtual void EnableAttackBody(std::int32_t /*body*/) {}
    virtual void DisableAttackBody(std::int32_t /*body*/) {}
    virtual bool IsAttackBodyEnabled(std::int32_t /*body*/) const { return false; }
    virtual void UpdatePrimitives() {}
    virtual void UpdateAfterPrimitives() {}
    virtual void NotifyBlocked() {}
    virtual void ResolveCollision(CVeskModulePositionBase* /*position*/, bool /*skipGroundSweeps*/) {}
    virtual void UpdateContactStates(CVeskModulePositionBase* /*position*/) {}
    // The world's contacts of the frame: a body push, a stage part, another actor.
    virtual void AddPush(const Vector4& /*push*/) {}
    virtual void AddStageContact(std::int32_t /*part*/, const Vector4& /*vector*/) {}
    virtual void AddActorPush(const Vector4& /*push*/) {}
    virtual bool HasStagePush() const { return false; }
    virtual bool WasLiftedThisFrame() const { return false; }
    virtual bool HasFacingPart() const { return false; }
    virtual bool HasAnyPush() const { return false; }
    virtual bool HasWallHit() const { return false; }
    virtual std::uint32_t GetFacingPart() const { return kNoFacingPart; }
    virtual void SetContactOwner(std::int32_t /*id*/) {}
    virtual std::int32_t GetContactOwner() const { return -1; }
    virtual std::int32_t GetPrimitiveCount() const { return 0; }
    // -1 (0xFFFFFFFF) for none.
    virtual std::int32_t GetPrimitiveId(std::int32_t /*index*/) const { return -1; }
    // By world object id: the primitive's body part, 255 for none.
    virtual std::int32_t GetPrimitiveKind(std::int32_t /*objectId*/) const { return 255; }
    virtual std::int32_t GetPrimitiveJoint(std::int32_t /*objectId*/) const { return -1; }
    virtual bool IsPrimitiveEnabled(std::int32_t /*objectId*/) const { return false; }
    virtual bool HasMultiplePrimitives() const { return false; }
    virtual Vector4* GetCenter(Vector4* out) const {
        *out = {0.0f, 0.0f, 0.0f, 1.0f};
        return out;
    }

    CVeskModuleStatusBase* m_status = nullptr;
    // The extra group mask the action module writes each frame (flag bit 7 when it
    // changed); 0 collides with nothing.
    std::uint64_t m_groupMask = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_state = 0;
};

struct S_INPUT_SNAPSHOT;

// An actor's wishes of the frame: move and look directions and the 64-bit game action
// word (bit n: action n pressed this frame, bit 31 + n: held). The base has no input:
// every question answers its empty value.
class CVeskModuleInputBase {
public:
    // The pad class hands the word (or the move angle and the stick) to it before they
    // are stored; it may change them.
    using InputHook = void (*)(std::uint32_t pad, std::uint64_t* word, float* angle, std::int16_t* stickY,
                               std::int16_t* stickX);

    virtual ~CVeskModuleInputBase() = default;
    virtual void Init() {}
    virtual void Term() {}
    virtual void Update() {}
    virtual void BeginFrame() {}
    // 6.2831855 is "no angle".
    virtual void SetMoveAngle(float /*angle*/) {}
    virtual void SetLookAngle(float /*angle*/) {}
    virtual void SetButtons(std::uint64_t /*buttons*/) {}
    virtual float GetMoveAngle() const { return 6.2831855f; }
    virtual bool HasMoveAngle() const { return false; }
    // The previous and the current move angle both exist and differ by at most limit.
    virtual bool IsTurnWithin(float /*limit*/) const { return false; }
    virtual float GetLookAngle() const { return 6.2831855f; }
    virtual bool HasLookAngle() const { return false; }
    virtual std::uint64_t GetButtons() const { return 0; }
    virtual bool AreButtonsUnchanged() const { return false; }
    virtual std::uint32_t GetHeldActions() const { return static_cast<std::uint32_t>(GetButtons() >> 31); }
    virtual std::uint32_t GetPressedActions() const { return static_cast<std::uint32_t>(GetButtons()); }
    virtual std::int32_t GetAnalogA() const { return 0; }
    virtual std::int32_t GetAnalogB() const { return 0; }
    virtual std::int32_t GetAnalogC() const { return 0; }
    virtual std::int32_t GetAnalogD() const { return 0; }
    virtual std::uint32_t GetActivityCount() const { return 0; }
    // The game-action test of actions, links and nodes: an action number 0..41, a test
    // mode and the actor's facing.
    virtual bool TestAction(std::uint32_t /*action*/, std::uint32_t /*mode*/, float /*facing*/) const { return false; }
    virtual void LatchTrigger() {}
    virtual void ResetActivityCount() {}
    virtual void EnableRotaryInput() {}
    virtual void ResetRotaryInput() {}
    virtual void EnableFlickInput() {}
    virtual void ResetFlickInput() {}
    virtual bool IsViewInput() const { return false; }
    virtual std::int32_t GetViewIndex() const { return -1; }
    virtual bool IsLocked() const { return false; }
    virtual void RequestVibration(std::uint32_t /*kind*/) {}
    virtual void SetSyncSource(CVeskModuleInputBase* /*source*/) {}
    virtual void ClearSyncSource() {}
    virtual void GetSnapshot(S_INPUT_SNAPSHOT* /*out*/) const {}
    virtual void ClearButtonBit(std::uint32_t /*action*/) {}
    virtual void RequestReleasedAction(std::uint32_t /*action*/) {}
    virtual void RequestLatchedAction(std::uint32_t /*action*/) {}

    CVeskModuleStatusBase* m_status = nullptr;
    InputHook m_inputHook = nullptr;
};

// Where an actor stands and how it is turned, its two scalar speeds, timed turns, moves
// and pushes; the height template adds the ground and ceiling under it. The virtual
// operations keep their slot order; the base answers the empty values.
class CVeskModulePositionBase {
public:
    static constexpr float kNoAngle = 6.2831855f;
    static constexpr float kMaxHeight = 30000.0f;

    virtual ~CVeskModulePositionBase() = default;
    virtual void Init() {}
    virtual void Term();
    virtual void SetMoveTarget(const Vector4& /*target*/) {}
    virtual void SetMoveTargetHeight(float /*y*/) {}
    virtual void LiftMoveTargetToGround() {}
    virtual void SnapMoveTargetToGround() {}
    virtual void AddMoveTarget(const Vector4& /*delta*/) {}
    virtual void AddMoveTargetHeight(float /*dy*/) {}
    virtual Vector4 GetMoveTarget() const { return m_position; }
    virtual void SetPreviousPosition(const Vector4& /*position*/) {}
    virtual Vector4 GetPreviousPosition() const { return m_position; }
    virtual void SetMotionPosition(const Vector4& /*position*/) {}
    virtual Vector4 GetMotionPosition() const { return m_position; }
    virtual void SetSweepStart(const Vector4& /*position*/) {}
    virtual Vector4 GetSweepStart() const { return m_position; }
    virtual void SetAuxVectorB(const Vector4& /*vector*/) {}
    virtual Vector4 GetAuxVectorB() const { return m_position; }
    virtual void SetLinearVelocity(const Vector4& /*velocity*/) {}
    virtual Vector4 GetLinearVelocity() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual void SetStartPosition(const Vector4& /*position*/) {}
    virtual Vector4 GetMoveRotation() const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual void UpdateMovement(float /*speed*/, float /*dpitch*/, float /*dyaw*/, float /*droll*/) {}
    virtual void ScaleVelocity(float /*factor*/) {}
    virtual Vector4 GetReferencePosition() const { return m_position; }
    virtual Vector4 GetRotation() const { return m_rotation; }
    virtual Vector4 GetUpVector() const { return {0.0f, 1.0f, 0.0f, 0.0f}; }
    // The mode is ignored by every class.
    virtual float GetGroundHeight(std::int32_t /*mode*/ = 0) const { return 0.0f; }
    virtual void SetGroundHeight(float /*h*/) {}
    virtual float GetCeilingHeight() const { return kMaxHeight; }
    virtual void AddLocalMove(const Vector4& /*v*/) {}
    virtual void RotateMoveTarget(float /*angle*/) {}
    virtual float GetSlopeAngle() const { return 0.0f; }
    virtual float GetSlopeDirection() const { return 0.0f; }
    virtual float GetSlopeAlongFacing() const { return 0.0f; }
    virtual std::uint32_t GetGroundMaterialId() const { return 0xFFFFFFFFu; }
    virtual bool IsGroundSampled() const { return false; }
    virtual void ClearGroundSampled() {}
    virtual void SetActorId(std::int32_t /*id*/) {}
    virtual void RequestHeightRefresh() {}
    virtual bool IsAtGroundFor(std::int32_t mode, float verticalSpeed, float y) const;
    virtual bool IsAtGroundWithSpeed(std::int32_t mode, float verticalSpeed) const {
        return IsAtGroundFor(mode, verticalSpeed, m_position.y);
    }
    virtual bool IsAtGround(std::int32_t mode) const { return IsAtGroundWithSpeed(mode, m_verticalSpeed); }
    virtual bool IsBelowGroundAfter(std::int32_t mode, float dy, float y) const;
    virtual void DecaySpeed(float dt, float base);
    virtual void SettleVerticalSpeed(float enable);
    virtual void AccelerateSpeed(float dt);
    virtual void AccelerateFall(float dt, bool upperOnly);
    virtual void DecaySpeedByParameter(float dt);
    virtual void AccelerateRise(float dt);
    virtual void UpdateGroundHeight(const Vector4& /*point*/, const Vector4& /*rotation*/, float /*margin*/,
                                    float /*dy*/) {}
    virtual void AdvanceGroundHeight(float /*yaw*/, float /*distance*/, float /*dy*/) {}
    virtual void RefreshGroundHeight(const Vector4& /*point*/) {}
    virtual void CorrectGroundPosition() {}
    virtual void ClampToCeiling(float /*margin*/) {}

    // --- plain operations ---
    // Places the actor (set-up and relocation): position, move target, previous,
    // pre-collision and motion positions and the sweep start.
    void Warp(const Vector4& point);
    // Adds a displacement (its height alone while flag bit 0 is set); y stays in [0, 30000].
    void AddPosition(const Vector4& delta);
    void UpdateHeight(float margin, bool useTarget);
    void UpdateHeightOnly(float margin, bool useTarget);
    void MoveAlongGround(const Vector4& vector, float margin);
    void RefreshHeight(float margin);
    void UpdateTimedTurns(float dt, bool rotateTarget);
    void UpdateTimedMoves(float dt, bool toTarget);
    void FinishPitchTurn();
    void FinishYawTurn();
    void FinishTimedMove();
    // Position y := the ground height, held in [0, 30000].
    void SnapToGroundHeight();
    const Vector4& GetPosition() const { return m_position; }
    void SetPosition(const Vector4& position) { m_position = position; }
    // A yaw turn over the frames; FinishYawTurn sets the yaw at once.
    void StartTimedTurn(float frames, float yaw) {
        m_yawTurn.remaining = frames;
        m_yawTurn.target = yaw;
    }
    void StartPush(const Vector4& velocity, float frames, const Vector4& decay) {
        m_push = velocity;
        m_pushFrames = frames;
        m_pushFourth = decay;
    }
    void ClearPush() {
        m_push = {0.0f, 0.0f, 0.0f, 0.0f};
        m_pushFrames = -1.0f;
        m_pushFourth = {0.0f, 0.0f, 0.0f, 1.0f};
    }

    float m_horizontalSpeed = 0.0f;
    float m_verticalSpeed = 0.0f;
    // The heading of the horizontal speed (radians).
    float m_moveDirection = kNoAngle;
    float m_fallStartHeight = 0.0f;
    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_previousPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    // For special-action objects of shape kind 6 the far end of their segment.
    Vector4 m_auxVectorA = {0.0f, 0.0f, 0.0f, 1.0f};
    // The displacement the action module applied this frame; its y feeds the height update.
    Vector4 m_frameDisplacement = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    // A shift the player's camera carries its eye and look-at along by while it is not
    // zero; no action moves it yet, so it stays zero.
    Vector4 m_cameraShift = {0.0f, 0.0f, 0.0f, 0.0f};
    TurnInterpolator m_pitchTurn = {-1.0f, kNoAngle};
    TurnInterpolator m_yawTurn = {-1.0f, kNoAngle};
    Vector4 m_moveToTarget = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_moveToTime = -1.0f;
    // The timed push: velocity, time left and per-axis decay.
    Vector4 m_push = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_pushFrames = -1.0f;
    Vector4 m_pushFourth = {0.0f, 0.0f, 0.0f, 1.0f};
    // Bit 0: moves change only the height; bit 1: pressed against the ceiling.
    std::uint8_t m_contactFlags = 0;

    // --- what the actor framework keeps with the module ---
    CVeskModuleStatusBase* m_status = nullptr;
    Vector4 m_startPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_startRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_actorId = 316;
    float m_swayAngles[2] = {0.0f, 0.0f};
    // The root-motion record the movement offsets fill: four values and a vector.
    float m_rootMotion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_rootMotionVector = {0.0f, 0.0f, 0.0f, 1.0f};
    // The displacement the stage resolution gave this frame (zeroed when it failed).
    Vector4 m_resolvedMove = {0.0f, 0.0f, 0.0f, 0.0f};
    // The throw angle of drop items and its two values (2 pi = none).
    float m_angle = kNoAngle;
    float m_angleValueA = 0.0f;
    float m_angleValueB = 0.0f;
    // Values that count down while a timed move or push runs.
    float m_timedValues[3] = {0.0f, 0.0f, 0.0f};
    Vector4 m_referencePoint = {0.0f, 0.0f, 0.0f, 1.0f};
    // The second stored vector: the beam's start point.
    Vector4 m_auxVectorD = {0.0f, 0.0f, 0.0f, 1.0f};
    // The turn goal of the command layer: its frame count and rate (60.0 when set),
    // three goal words and the goal angle.
    float m_turnGoalFrames = 0.0f;
    float m_turnGoalRate = 0.0f;
    std::int32_t m_turnGoalWords[3] = {0, 0, 0};
    float m_turnGoalAngle = 0.0f;
};

class CVeskModuleModelBase;
struct SEffectEntry;

// The actor's only road to effects: play, move and stop operations over the
// action-effect manager (game/action/effect/EffectModules.cpp); each class plays its
// own effects in Update.
class CVeskModuleEffectBase {
public:
    virtual ~CVeskModuleEffectBase() = default;
    virtual void Init() {}
    // Stops the unit's entry effects and (unless the stage world is being torn down)
    // every request the actor owns.
    virtual void Term();
    virtual void Update() {}
    virtual void PlayHitEffect(const Matrix44& /*hit*/, std::int32_t /*kind*/, std::uint32_t /*condition*/) {}
    virtual void PlayPickUpEffect(std::uint32_t /*effect*/, std::uint32_t /*value*/) {}
    // Null when the manager refused the request.
    virtual Effect::EffectHandle* PlayEffectOnJoint(std::int32_t id, const Vector4& position, const Vector4& rotation,
                                                    const CVeskModuleModelBase* model, std::int32_t joint, float scale,
                                                    float parameter, const Vector4* scaleVector);
    virtual void MoveEffect(Effect::EffectHandle* handle, const Vector4& position, const Vector4& rotation,
                            const Vector4* scaleVector);
    virtual void MoveEffectById(std::int32_t id, const Vector4& position, const Vector4& rotation,
                                const Vector4* scaleVector);
    virtual void StopEffect(Effect::EffectHandle* handle, bool immediate);
    virtual void StopEffectById(std::int32_t id, bool immediate);
    virtual SEffectEntry* GetFreeEntry() { return nullptr; }

    // The actor index of the owner; -1 without a status module.
    std::int32_t GetOwnerIndex() const;

    CVeskModuleStatusBase* m_status = nullptr;
    // Each class gives its bits a meaning; 0 after Term.
    std::uint32_t m_flags = 0;
};

// The character's interaction state the action module asks about: ride checks,
// marker requests, aiming, and a climb-spot record nothing fills. The base answers
// empty values.
class CVeskModuleBehaviorBase {
public:
    virtual ~CVeskModuleBehaviorBase() = default;
    virtual void Init() {}
    virtual void Term() {}
    virtual void Update() {}
    virtual bool CanStartClimb() const { return false; }
    virtual bool HasRideResult() const { return false; }
    virtual bool IsRideAllowed() const { return false; }
    virtual bool IsStateFlag7() const { return false; }
    virtual bool IsMarkerAvailable() const { return false; }
    virtual std::int32_t GetRideSide() const { return -1; }
    virtual bool IsRideTargetInFront() const { return false; }
    virtual bool IsAtClimbTop() const { return false; }
    virtual bool IsAtClimbBottom() const { return false; }
    virtual bool IsClimbBlocked() const { return false; }
    virtual Vector4* ProjectOntoClimbSpot(Vector4* out, const Vector4& point) const {
        *out = point;
        return out;
    }
    virtual Vector4 GetClimbDirection() const { return {0.0f, 1.0f, 0.0f, 0.0f}; }
    virtual void SetRideTarget(std::int32_t /*actorId*/) {}
    virtual std::int32_t GetRideTarget() const { return -1; }
    virtual std::int32_t GetOrderIdB() const { return -1; }
    virtual void SetMarkerRequest(std::int32_t /*marker*/, std::uint32_t /*value*/) {}
    virtual std::int32_t GetOrderValue() const { return -1; }
    virtual Vector4 GetAimPoint() const { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    virtual Vector4 GetAimOrigin() const { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    virtual void StartAim(float /*rate*/, std::int32_t /*joint*/, std::uint8_t /*mode*/) {}
    virtual void SetArmsState(std::int32_t /*value*/) {}
    virtual void StopAim() {}
    virtual void ResetAim(bool /*apply*/) {}
    virtual void AimAtPoint(float /*distance*/, const Vector4& /*point*/) {}
    virtual bool GetAimMode() const { return false; }
    virtual void AimToward(const Vector4& /*point*/, bool /*immediate*/) {}

    CVeskModuleStatusBase* m_status = nullptr;
};

