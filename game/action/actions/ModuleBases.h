#pragma once
// The base classes of an actor's collision, input, position, effect and behaviour
// modules: their links and the steps the actor update calls. Every step does nothing
// here; the module classes of later work override what they need.
#include "engine/math/MathTypes.h"
#include "game/action/effect/ActionEffects.h"

#include <cstdint>

class CVeskModuleStatusBase;
class CVeskModulePositionBase;

class CVeskModuleCollisionBase {
public:
    virtual ~CVeskModuleCollisionBase() = default;
    virtual void Init() {}
    virtual void Term() {}
    virtual void UpdateActive() {}
    virtual void UpdateInactive() {}
    virtual void UpdatePrimitives() {}
    virtual void UpdateAfterPrimitives() {}
    // Applies the body push the last contact pass handed over, then forgets it.
    virtual void ResolveCollision(CVeskModulePositionBase* position, std::int32_t /*value*/);
    virtual void PrepareDraw(CVeskModulePositionBase* /*position*/) {}
    // Body contacts hand their results here; the position step applies them.
    virtual void SetBodyState(const Vector4& push) { m_bodyPush = push; }
    virtual void SetBodyFlag(std::int32_t kind, const Vector4& vector) {
        m_bodyFlagKind = kind;
        m_bodyFlagVector = vector;
    }
    virtual void SetBodyValue(const Vector4& push) { m_bodyValue = push; }
    virtual bool IsBodyA() const { return false; }
    virtual bool IsBodyB() const { return false; }
    // The push weight of the module's body.
    virtual float GetGroupId() const { return m_pushWeight; }
    virtual std::int32_t GetPrimitiveCount() const { return 0; }
    // -1 ends the list.
    virtual std::int32_t GetPrimitiveId(std::int32_t /*index*/) const { return -1; }
    virtual std::int32_t GetPrimitiveKind(std::int32_t /*primitive*/) const { return -1; }
    virtual bool IsPrimitiveEnabled(std::int32_t /*primitive*/) const { return false; }

    // Stage contact answers the pairs ask; the unit modules know them.
    virtual bool HasStagePush() const { return false; }
    virtual bool WasLiftedThisFrame() const { return false; }
    virtual void NotifyBlocked() {}

    CVeskModuleStatusBase* m_status = nullptr;
    std::uint64_t m_groupMask = 0;
    std::uint32_t m_flags = 0;
    float m_pushWeight = 0.0f;
    Vector4 m_bodyPush = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_bodyFlagKind = -1;
    Vector4 m_bodyFlagVector = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_bodyValue = {0.0f, 0.0f, 0.0f, 0.0f};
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

class CVeskModulePositionBase {
public:
    virtual ~CVeskModulePositionBase() = default;
    virtual void Init() {}
    virtual void Term() {}
    virtual void SetPreviousPosition(const Vector4& position) { m_previousPosition = position; }
    virtual void SetDrawPosition(const Vector4& position) { m_drawPosition = position; }
    virtual const Vector4& GetDrawPosition() const { return m_drawPosition; }
    virtual const Vector4& GetPosition() const { return m_position; }
    virtual void SetActorId(std::int32_t id) { m_actorId = id; }
    // The set-position operation.
    virtual void SetPosition(const Vector4& position) { m_position = position; }
    // Adds a velocity; the unit modules resolve the move.
    virtual void AddVelocity(const Vector4& /*velocity*/) {}
    virtual Vector4 GetVelocity() const { return m_velocity; }
    virtual void SetVelocity(const Vector4& velocity) { m_velocity = velocity; }
    // The up vector of the ground under the actor.
    virtual Vector4 GetUpVector() const { return {0.0f, 1.0f, 0.0f, 0.0f}; }
    // The stored ground height, within 0..30000.
    virtual float GetGroundHeight() const { return m_groundHeight; }
    virtual std::int32_t GetGroundMaterialId() const { return m_groundMaterialId; }
    virtual void SetHeightOffset(float value) { m_heightOffset = value; }
    virtual void SetVerticalVelocity(float value) { m_velocity.y = value; }
    // With (0, 0): the position stands at, within a float step of, or below the stored
    // ground height. The height modules weigh the vertical speed and height given.
    virtual bool IsAtOrBelowGround(float /*verticalSpeed*/, float /*height*/) const {
        return m_position.y <= m_groundHeight + 1.1920929e-5f;
    }

    // --- the movement the motion-node controller drives: it sets the speeds, the
    // facing and the velocity contributions; how a module decays, falls, lands and
    // turns over time is its own (the base keeps the values and moves nothing) ---
    // Applies this frame's turn (a pending timed turn) with the action step.
    virtual void ApplyTurn(float /*step*/, bool /*belowMoveMode11*/) {}
    virtual void DecaySpeed(float /*amount*/, float /*fallScale*/) {}
    virtual void DecaySpeedB(float /*amount*/) {}
    virtual void DecayHorizontalSpeed(float /*amount*/) {}
    virtual void ApplyFall(float /*enable*/) {}
    virtual void AccelerateFall(float /*amount*/, bool /*verticalMode1*/) {}
    virtual void AccelerateFallB(float /*amount*/) {}
    // The slope frame under the actor: pitch and yaw of the ground.
    virtual float GetSlopeValueA() const { return 0.0f; }
    virtual float GetSlopeValueB() const { return 0.0f; }
    virtual void StartJump() {}
    // Places the module by a motion root sample.
    virtual void ResolveGround(const Vector4& /*root*/) {}
    virtual void EndFall() { m_fallStartHeight = 0.0f; }
    void SnapToGroundHeight() {
        const float ground = GetGroundHeight();
        m_position.y = ground < 0.0f ? 0.0f : (ground > 30000.0f ? 30000.0f : ground);
    }
    // A turn toward the yaw over the frames; finishing it sets the yaw at once.
    void StartTimedTurn(float frames, float yaw) {
        m_turnGoalFrames = frames;
        m_turnGoalAngle = yaw;
    }
    void FinishTimedTurn() {
        if (m_turnGoalFrames <= 0.0f) return;
        m_rotation.y = m_turnGoalAngle;
        m_turnGoalFrames = 0.0f;
    }
    // Adds a displacement (its height alone while flag bit 0 is set); the height stays
    // within [0, 30000].
    void MoveBy(const Vector4& d) {
        if ((m_contactFlags & 1u) == 0) {
            m_position.x += d.x;
            m_position.z += d.z;
        }
        m_position.y += d.y;
        m_position.y = m_position.y < 0.0f ? 0.0f : (m_position.y > 30000.0f ? 30000.0f : m_position.y);
    }
    void StartPush(const Vector4& velocity, float frames, const Vector4& fourth) {
        m_push = velocity;
        m_pushFrames = frames;
        m_pushFourth = fourth;
    }
    void ClearPush() {
        m_push = {0.0f, 0.0f, 0.0f, 0.0f};
        m_pushFrames = 0.0f;
    }
    float m_horizontalSpeed = 0.0f;
    float m_verticalSpeed = 0.0f;
    // The heading of the horizontal speed (radians).
    float m_moveDirection = 0.0f;
    float m_swayAngles[2] = {0.0f, 0.0f};
    float m_fallStartHeight = 0.0f;
    // The displacement the stage resolution gave this frame (zeroed when it failed).
    Vector4 m_resolvedMove = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_targetHeight = 0.0f;
    Vector4 m_push = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_pushFrames = 0.0f;
    Vector4 m_pushFourth = {0.0f, 0.0f, 0.0f, 1.0f};
    // The root-motion record the movement offsets fill: four values and a vector.
    float m_rootMotion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_rootMotionVector = {0.0f, 0.0f, 0.0f, 1.0f};
    // A pitch turn: frames left and the target pitch.
    float m_pitchTimer = 0.0f;
    float m_pitchTarget = 0.0f;

    // The position setter: places the module at a position.
    void Place(const Vector4& position) {
        m_position = position;
        m_previousPosition = position;
        m_drawPosition = position;
    }

    CVeskModuleStatusBase* m_status = nullptr;
    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_previousPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_drawPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_startPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_startRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_actorId = 316;
    // The throw angle of drop items and its two values (2 pi = none).
    float m_angle = 6.2831855f;
    float m_angleValueA = 0.0f;
    float m_angleValueB = 0.0f;
    // Bit 0: fixed (a pull leaves the position); bit 1: wall contact.
    std::uint8_t m_contactFlags = 0;
    float m_groundHeight = 0.0f;
    std::int32_t m_groundMaterialId = -1;
    float m_heightOffset = 0.0f;
    // Values that count down while a timed move or push runs.
    float m_timedValues[3] = {0.0f, 0.0f, 0.0f};
    Vector4 m_referencePoint = {0.0f, 0.0f, 0.0f, 1.0f};
    // The second stored vector: the beam's start point.
    Vector4 m_auxVectorD = {0.0f, 0.0f, 0.0f, 1.0f};
    // The turn goal: its frame count and rate (60.0 when set), three goal words and
    // the goal angle.
    float m_turnGoalFrames = 0.0f;
    float m_turnGoalRate = 0.0f;
    std::int32_t m_turnGoalWords[3] = {0, 0, 0};
    float m_turnGoalAngle = 0.0f;

    // The move target pairs and actions steer by; the unit modules move toward it.
    virtual void SetMoveTarget(const Vector4& target) { m_moveTarget = target; }
    virtual const Vector4& GetMoveTarget() const { return m_moveTarget; }
    virtual void AddMoveTarget(const Vector4& delta) {
        m_moveTarget.x += delta.x;
        m_moveTarget.y += delta.y;
        m_moveTarget.z += delta.z;
    }
    virtual void SetMoveTargetHeight(float y) { m_moveTarget.y = y; }
    virtual void AddPosition(const Vector4& delta) { MoveBy(delta); }
    virtual const Vector4& GetPreviousPosition() const { return m_previousPosition; }
    Vector4 m_moveTarget = {0.0f, 0.0f, 0.0f, 1.0f};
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

class CVeskModuleBehaviorBase {
public:
    virtual ~CVeskModuleBehaviorBase() = default;
    virtual void Init() {}
    virtual void Term() {}
    virtual void Update() {}
    // Re-plans the path from where the actor stands.
    virtual void UpdatePathA(bool /*restart*/) {}
    // The point the behaviour's path leads to; the origin without a path.
    virtual Vector4 GetPathTarget() const { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    // An order the behaviour carries out: its flag 4 and the order's id.
    virtual bool IsStateFlag4() const { return false; }
    virtual std::int32_t GetOrderId() const { return -1; }
    // A mount's arms follow its rider; none here.
    virtual void SetArmsState(std::int32_t /*state*/, std::int32_t /*value*/) {}
    virtual void StopAim() {}

    CVeskModuleStatusBase* m_status = nullptr;
};
