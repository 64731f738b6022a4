#pragma once
// Thrown weapons that fly a curve through up to ten waypoints: the boomerang, which
// comes back to its thrower, and the burning bird, which flies the same outbound curve
// and ends. The waypoints, the free throw's layout from the kind block (words 0 arc
// mode, 7 the radius, 8..17 five angles and radius factors), the height rules, the
// sweep against the stage, the flight path and the trail scale are shared here. A throw
// at a unit found in the thrower's cone is laid out around it and reshaped each frame
// while the unit moves; a group thrown in one attack shares its duration, its turn back
// and a hit on the target through the pair manager.
#include "game/action/ActorCurvePaths.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/core/ActorHandle.h"

class CVeskModuleActionBoomerang : public CVeskModuleActionAAD {
public:
    static constexpr std::int32_t kWaypointCount = 10;
    struct SWaypoint {
        ActorHandle followHandle = kNoActorHandle;
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        std::int32_t heightGroup = -1;
        std::uint8_t used = 0;
        float distance = 0.0f;
        float bearing = 0.0f;
    };
    enum EFlightState : std::int32_t { kFreeThrow = 0, kTargeted = 1, kReturning = 2 };

    ~CVeskModuleActionBoomerang() override { m_path.Stop(); }
    void Init() override;
    std::int32_t Term() override;
    void Update(std::int32_t frame) override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override { MoveAlongPath(position); }
    // The thrown weapon plays its model's motion at the action clock, looping.
    void ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) override;
    float GetSkillBonusFactor2() const override;
    // The boomerang pair hands the boomerang to a new thrower of kinds 47..73.
    void SetThrower(CVeskDataBase* thrower) override;
    std::int32_t GetBoomerangState() const override { return m_flightState; }
    void RegisterHit(std::int32_t unitSlot) override;
    // The group shares its flight duration as the float's bits: for durations of 0 or
    // more their order as signed integers is the order of the durations.
    bool GetBoomerangShared(std::int32_t* value) const override;
    void SetBoomerangShared(std::int32_t value) override;
    void SetBoomerangFlag(std::uint32_t value) override { m_groupTargetHit = value != 0 ? 1 : 0; }
    bool IsTargetHit() const;
    const CVeskDataBase* GetTarget() const { return m_target; }

    virtual void BuildFlightPath();
    virtual bool AcquireTarget(std::int32_t waypoint, CVeskModulePositionBase* position);
    virtual void BuildTargetPath();
    virtual void BuildFreePath();
    virtual void UpdateTargetPath();
    // Both keep the flight's last bend on the thrower while it moves and turns.
    virtual void UpdateFreePath();
    virtual void UpdateReturnPath();
    virtual void RecordLastSegmentRatio();
    virtual bool IsCaught() const;
    void StartReturn();
    // The return point follows the new thrower (none: it stays where it is).
    void RetargetReturnPoint(const CVeskDataBase* newOwner);
    void MirrorWaypoints();
    // True when it lifted at least one waypoint.
    bool ClampWaypoints();
    void SweepWaypoints();

    const SWaypoint& GetWaypoint(std::int32_t index) const { return m_waypoints[index]; }
    std::int32_t GetUsedWaypoints() const;
    const CatmullRomPath& GetPath() const { return m_path; }
    std::int32_t GetFlightState() const { return m_flightState; }
    float GetReferenceDistance() const { return m_referenceDistance; }

protected:
    static float CommonWord(std::uint32_t word);
    bool IsArcMode() const { return KindWord(0) != 0.0f; }
    // The first free waypoint, or null when all ten are used.
    SWaypoint* AddWaypoint(const Vector4& position, std::int32_t heightGroup, ActorHandle follow = kNoActorHandle);
    bool ClampAboveGround(SWaypoint& waypoint) const;
    void AddReturnBend();
    void FollowWaypoints();
    // The path point at the normalized time; moves the position and keeps the velocity.
    void MoveAlongPath(CVeskModulePositionBase* position);
    float NormalizedPathTime() const;
    bool IsPathTimeOver() const;
    void ResetFlight();
    // The launch both flights share: the stamp, the held pose, the start point and the
    // way out (towards a target, or the free throw's); the active position.
    CVeskModulePositionBase* BeginFlight();
    // The waypoints kept above ground and clear of walls, then the curve through them.
    void FinishFlightPath();
    bool IsGroupReturning() const;
    // The attack moment that names the group, taken once at launch with the same
    // clocks the group's pair request is stamped with.
    void StampOwnerTime();
    // The thrower holds the weapon's throw pose while the object flies.
    void HoldOwnerWeapon();
    // Waypoints first and first + 1 kept towards the return point first + 2.
    void ReshapeTowardOwner(std::int32_t first, bool freeFlight);

    CatmullRomPath m_path = {};
    SWaypoint m_waypoints[kWaypointCount];
    float m_heading = 0.0f;
    float m_spread = 0.0f;
    const CVeskDataBase* m_target = nullptr;
    float m_referenceDistance = 0.0f;
    std::int32_t m_flightState = -1;
    float m_lastSegmentRatio = -1.0f;
    std::uint8_t m_groupTargetHit = 0;
    std::uint8_t m_aimAtBody = 0;
};

// Flies the free throw's curve once, facing along its way, and ends when the curve's
// time is over or its owner is gone.
class CVeskModuleActionBurningBird : public CVeskModuleActionBoomerang {
public:
    ~CVeskModuleActionBurningBird() override { m_path.Stop(); }
    void Init() override;
    // The bird never turns back.
    void Update(std::int32_t frame) override { CVeskModuleActionAAD::Update(frame); }
    // The bird flies its free curve whatever stands in front of it.
    bool AcquireTarget(std::int32_t /*waypoint*/, CVeskModulePositionBase* /*position*/) override { return false; }
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override { MoveAlongPath(position); }
    // The bird is an effect: no model motion to play.
    void ApplyMotion(CVeskModuleMotionBase* /*motion*/, bool /*frozen*/) override {}

    std::uint8_t m_birdByte = 0;
};
