/*
 * Builds an actor's position state in layers over CVeskModulePositionBase. Inheritance adds a move
 * target, a velocity or a set of collision positions, and the two templates wrap whichever
 * position class they are given. The height template also mixes in a ground and ceiling record:
 * its getters read that record directly, while the calculations go to the free functions in
 * positionheight, which receive the same object both as position and as record. Term in each
 * template resets its own layer first and then calls the wrapped class, so stacked layers are
 * cleared from the outside in.
 */
#pragma once
// The position module classes: the motion-driven one with its move target, the two
// that keep a pre-collision position and a sweep start for the collision module, the
// flying ones with a velocity, and the height template that tracks the ground and the
// ceiling under the actor through the stage.
#include "game/action/actions/ModuleBases.h"

#include <cstdint>

// Keeps a pending destination beside the base's own position. The inline setters and adders change
// m_moveTarget alone, so a caller that must shift the actor at once as well, such as ApplyPosition
// of the rank-and-file units, also calls AddPosition.
class CVeskModulePositionMot : public CVeskModulePositionBase {
public:
    void Term() override;
    void SetMoveTarget(const Vector4& target) override { m_moveTarget = target; }
    void SetMoveTargetHeight(float y) override { m_moveTarget.y = y; }
    void LiftMoveTargetToGround() override;
    // GetGroundHeight is virtual, so under the height template this reads the record's
    // m_groundHeight. The target's x, z and w stay as they are.
    void SnapMoveTargetToGround() override { SetMoveTargetHeight(GetGroundHeight(0)); }
    void AddMoveTarget(const Vector4& delta) override;
    void AddMoveTargetHeight(float dy) override { m_moveTarget.y += dy; }
    Vector4 GetMoveTarget() const override { return m_moveTarget; }
    void SetAuxVectorB(const Vector4& vector) override { m_auxVectorB = vector; }
    Vector4 GetAuxVectorB() const override { return m_auxVectorB; }
    Vector4 GetReferencePosition() const override { return GetMoveTarget(); }
    void AddLocalMove(const Vector4& v) override;
    void RotateMoveTarget(float angle) override;

    Vector4 m_moveTarget = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_auxVectorB = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The pre-collision position, the motion position and the sweep start of the
// colliding classes.
struct SCollidingPositions {
    Vector4 preCollision = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 motion = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 sweepStart = {0.0f, 0.0f, 0.0f, 1.0f};
    // Assigning a fresh value restores the member initialisers, so a new field with an initialiser
    // is covered without a change here.
    void Reset() { *this = SCollidingPositions{}; }
};

// The pre-collision position, motion position and sweep start over a position class.
template <class Position>
class CVeskCollidingPositionTmpl : public Position {
public:
    // This override replaces Position::Term, so it has to call it by name; otherwise the wrapped
    // class's own state would not be cleared.
    void Term() override {
        m_colliding.Reset();
        Position::Term();
    }
    // The rank-and-file ApplyPosition subtracts this point from the current position to get the
    // frame's displacement, so storing it after the move would make that displacement zero.
    void SetPreviousPosition(const Vector4& position) override { m_colliding.preCollision = position; }
    Vector4 GetPreviousPosition() const override { return m_colliding.preCollision; }
    void SetMotionPosition(const Vector4& position) override { m_colliding.motion = position; }
    Vector4 GetMotionPosition() const override { return m_colliding.motion; }
    void SetSweepStart(const Vector4& position) override { m_colliding.sweepStart = position; }
    Vector4 GetSweepStart() const override { return m_colliding.sweepStart; }

    SCollidingPositions m_colliding;
};

// With the move target underneath, GetReferencePosition answers with that target; the class below
// sits directly on the base and keeps the base's answer.
class CVeskModulePositionMCol : public CVeskCollidingPositionTmpl<CVeskModulePositionMot> {};
class CVeskModulePositionCol : public CVeskCollidingPositionTmpl<CVeskModulePositionBase> {};

class CVeskModulePositionTrans : public CVeskModulePositionBase {
public:
    // Takes the start from m_position, so the position has to be set before Init.
    // GetReferencePosition then answers with this start, not with the current position.
    void Init() override { SetStartPosition(m_position); }
    void Term() override;
    void SetLinearVelocity(const Vector4& velocity) override { m_linearVelocity = velocity; }
    Vector4 GetLinearVelocity() const override { return m_linearVelocity; }
    void SetStartPosition(const Vector4& position) override { m_transStart = position; }
    Vector4 GetMoveRotation() const override { return m_moveRotation; }
    void UpdateMovement(float speed, float dpitch, float dyaw, float droll) override;
    void ScaleVelocity(float factor) override;
    Vector4 GetReferencePosition() const override { return m_transStart; }

    // w is 0 here, against 1 in a move target, so adding the velocity to a point leaves the
    // point's w alone.
    Vector4 m_linearVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_moveRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_transStart = {0.0f, 0.0f, 0.0f, 0.0f};
};

class CVeskModulePositionTransCeil : public CVeskModulePositionTrans {
public:
    void Term() override;
    float GetCeilingHeight() const override { return m_ceilingHeight; }
    void UpdateGroundHeight(const Vector4& point, const Vector4& rotation, float margin, float dy) override;

    float m_ceilingHeight = 0.0f;
};

// The ground and ceiling record the height template mixes in.
class CVeskFuncPositionHeight {
public:
    virtual ~CVeskFuncPositionHeight() = default;
    // Assigns just the record part of the larger object. Every field returns to its initialiser,
    // m_heightActorId included, so an id given through SetActorId has to be given again after a
    // Term.
    void ResetHeight() { *this = CVeskFuncPositionHeight{}; }

    Vector4 m_groundNormal = {0.0f, 1.0f, 0.0f, 0.0f};
    float m_groundHeight = 0.0f;
    float m_previousGroundHeight = 0.0f;
    float m_ceilingHeight = 0.0f;
    float m_previousCeilingHeight = 0.0f;
    float m_slopeAngle = 0.0f;
    float m_slopeDirection = 0.0f;
    float m_slopeAlongFacing = 0.0f;
    // Cast to a signed value, as the rank-and-file ApplyPosition does for the stage, this default
    // reads as -1.
    std::uint32_t m_groundMaterialId = 0xFFFFFFFFu;
    std::uint8_t m_groundSampled = 0;
    std::uint8_t m_refreshRequested = 0;
    std::int16_t m_heightActorId = 316;
    // -1 lies outside the x and z ranges that IsInsideWorldBounds accepts, so the defaults equal
    // no point inside the world.
    float m_lastQueryX = -1.0f;
    float m_lastQueryZ = -1.0f;
};

// The height operations on a position and its record; the template routes to them.
namespace positionheight {
void UpdateGround(CVeskModulePositionBase& position, CVeskFuncPositionHeight& height, const Vector4& point,
                  const Vector4& rotation, float margin, float dy);
void AdvanceGround(CVeskFuncPositionHeight& height, float yaw, float distance, float dy);
void RefreshGround(CVeskFuncPositionHeight& height, const Vector4& point);
void ClampToCeiling(CVeskModulePositionBase& position, CVeskFuncPositionHeight& height, float margin);
void CorrectGround(CVeskModulePositionBase& position, CVeskFuncPositionHeight& height);
} // namespace positionheight

// Position must derive from CVeskModulePositionBase and Height from CVeskFuncPositionHeight, since
// *this is passed as both. The Height:: prefix is needed because unqualified names are not looked
// up in a base that depends on a template parameter.
template <class Position, class Height>
class CVeskModulePositionHeightTmpl : public Position, public Height {
public:
    void Term() override {
        Height::ResetHeight();
        Position::Term();
    }
    Vector4 GetUpVector() const override { return Height::m_groundNormal; }
    float GetGroundHeight(std::int32_t /*mode*/ = 0) const override { return Height::m_groundHeight; }
    // Changes the height alone: the normal, slope, previous height and sampled mark keep their
    // values.
    void SetGroundHeight(float h) override { Height::m_groundHeight = h; }
    float GetCeilingHeight() const override { return Height::m_ceilingHeight; }
    float GetSlopeAngle() const override { return Height::m_slopeAngle; }
    float GetSlopeDirection() const override { return Height::m_slopeDirection; }
    float GetSlopeAlongFacing() const override { return Height::m_slopeAlongFacing; }
    std::uint32_t GetGroundMaterialId() const override { return Height::m_groundMaterialId; }
    bool IsGroundSampled() const override { return Height::m_groundSampled != 0; }
    void ClearGroundSampled() override { Height::m_groundSampled = 0; }
    // Keeps the low 16 bits as a signed number: 316 stays 316, but 40000 would become -25536, so
    // ids have to fit in -32768 to 32767.
    void SetActorId(std::int32_t id) override { Height::m_heightActorId = static_cast<std::int16_t>(id); }
    void RequestHeightRefresh() override { Height::m_refreshRequested = 1; }
    void UpdateGroundHeight(const Vector4& point, const Vector4& rotation, float margin, float dy) override {
        positionheight::UpdateGround(*this, *this, point, rotation, margin, dy);
    }
    void AdvanceGroundHeight(float yaw, float distance, float dy) override {
        positionheight::AdvanceGround(*this, yaw, distance, dy);
    }
    void RefreshGroundHeight(const Vector4& point) override { positionheight::RefreshGround(*this, point); }
    void CorrectGroundPosition() override { positionheight::CorrectGround(*this, *this); }
    // Without the namespace prefix the name would resolve to this method instead of the free
    // function.
    void ClampToCeiling(float margin) override { positionheight::ClampToCeiling(*this, *this, margin); }
};
