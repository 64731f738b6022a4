/*
 * Holds the per-actor records for climbing, riding, marker use and aiming, and the classes that
 * expose them. A setter stores its arguments and raises bit 0 of a flags word; the queries then
 * test other bits of that word or compare a state number, so reading an answer changes nothing.
 * The Pc class inherits its storage from the Npc class and differs only in which bits and states
 * its answers test. The arms class derives straight from the base, so it has an aim record but no
 * ride, marker or climb record.
 */
#pragma once
// The behaviour module classes: a character's ride check and marker request (one-frame
// requests the action module sets and Update answers), its aim, and a climb-spot
// record no operation fills, so its queries give their empty answers.
#include "game/action/actions/ModuleBases.h"

#include <cstdint>

// The top, bottom and blocked answers below all need state 3, and the Pc start answer needs state
// 2. With the default state 0 all of these are therefore false, whatever flags holds.
struct S_CLIMB_SPOT {
    Vector4 bottom = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 top = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 direction = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t state = 0;
    std::uint32_t flags = 0;
    std::int32_t claim = -1;
    std::uint8_t player = 0;
    std::uint8_t spare[3] = {};
};

struct S_RIDE_CHECK {
    std::int32_t enabled = -1;
    // Bit 0 requested, 1 negative side, 2 positive side, 3 in front, 4 ride allowed.
    std::uint32_t flags = 0;
    std::int32_t ownId = -1;
    std::int32_t targetId = -1;
};

struct S_MARKER_REQUEST {
    std::int32_t marker = -1;
    std::uint32_t value = 0;
    std::uint64_t flags = 0;
    bool IsMarkerAvailable() const;
};

struct S_AIM_STATE {
    float pitchLimit = 0.0f;
    float distance = 0.0f;
    float rate = 0.0f;
    float inputDivisor = 0.0f;
    CVeskModuleStatusBase* status = nullptr;
    std::uint8_t inputSource = 1;
    std::int8_t joint = -1;
    std::uint8_t mode = 0;
    float pitch = 0.0f;
    Vector4 aimPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    float distanceFactor = 1.0f;

    // The aim origin: the joint's position, or the actor's.
    Vector4 Origin() const;
    bool IsPlayerSteered() const;
    void UpdateInput();
    void ComputeAimPoint();
    void AimAtTarget();
    // Player-steered: from the input; otherwise towards the locked target.
    void Step();
    void AimToward(const Vector4& point, bool immediate);
};

class CVeskModuleBehaviorNpc : public CVeskModuleBehaviorBase {
public:
    void Init() override;
    void Term() override;
    void Update() override;
    bool CanStartClimb() const override;
    // The mask covers bits 1 to 3, so either side or the in-front bit counts as a result, while
    // the request bit and the permission bit do not: flags 0x11 gives false and 0x09 gives true.
    bool HasRideResult() const override { return (m_ride.flags & 0x0Eu) != 0; }
    bool IsMarkerAvailable() const override { return m_marker.IsMarkerAvailable(); }
    // Reads bit 1 alone, so flags 0x02 gives 1, while 0x04 gives 0, and so does a record with no
    // result yet. HasRideResult is what tells the last two apart.
    std::int32_t GetRideSide() const override { return static_cast<std::int32_t>((m_ride.flags >> 1) & 1u); }
    bool IsRideTargetInFront() const override { return (m_ride.flags & 8u) != 0; }
    bool IsAtClimbTop() const override { return m_climb.state == 3 && (m_climb.flags & 2u) != 0; }
    bool IsAtClimbBottom() const override { return m_climb.state == 3 && (m_climb.flags & 4u) != 0; }
    bool IsClimbBlocked() const override;
    Vector4* ProjectOntoClimbSpot(Vector4* out, const Vector4& point) const override;
    Vector4 GetClimbDirection() const override { return m_climb.direction; }
    // The bit is added with OR, so this call leaves the result bits of an earlier check in place.
    void SetRideTarget(std::int32_t actorId) override {
        m_ride.targetId = actorId;
        m_ride.flags |= 1u;
    }
    std::int32_t GetRideTarget() const override { return m_ride.targetId; }
    // There is one slot, so a second request made before the first is answered replaces its marker
    // and value.
    void SetMarkerRequest(std::int32_t marker, std::uint32_t value) override {
        m_marker.marker = marker;
        m_marker.value = value;
        m_marker.flags |= 1u;
    }
    Vector4 GetAimPoint() const override { return m_aim.aimPoint; }
    Vector4 GetAimOrigin() const override { return m_aim.Origin(); }
    void StartAim(float rate, std::int32_t joint, std::uint8_t mode) override;
    // Clears the aiming word only. The aim record keeps its last point and mode, and GetAimPoint
    // and GetAimMode go on returning them.
    void StopAim() override { m_aiming = 0; }
    void ResetAim(bool apply) override;
    void AimAtPoint(float distance, const Vector4& point) override;
    bool GetAimMode() const override { return m_aim.mode != 0; }
    void AimToward(const Vector4& point, bool immediate) override { m_aim.AimToward(point, immediate); }

    void RideCheck();
    void MarkerStep();
    const S_RIDE_CHECK& GetRideCheck() const { return m_ride; }
    const S_AIM_STATE& GetAim() const { return m_aim; }
    S_AIM_STATE& GetAim() { return m_aim; }

protected:
    // Another climber holds the spot (the stage counts its claims).
    bool IsClimbSpotClaimed() const;
    // Hands an attached spot's claim back to the stage and empties the record.
    void ReleaseClimbSpotIfAttached();

    S_CLIMB_SPOT m_climb;
    S_RIDE_CHECK m_ride;
    S_MARKER_REQUEST m_marker;
    S_AIM_STATE m_aim;
    std::uint32_t m_aiming = 0;
};

// Starting a climb needs state 2 and being blocked needs state 3, so the two answers cannot both
// be true at once.
class CVeskModuleBehaviorPc : public CVeskModuleBehaviorNpc {
public:
    bool CanStartClimb() const override { return m_climb.state == 2; }
    bool IsRideAllowed() const override { return (m_ride.flags & 0x10u) != 0; }
    bool IsClimbBlocked() const override { return m_climb.state == 3 && (m_climb.flags & 8u) != 0; }
};

class CVeskModuleBehaviorArms : public CVeskModuleBehaviorBase {
public:
    void Init() override;
    void Term() override;
    void Update() override;
    Vector4 GetAimPoint() const override { return m_aim.aimPoint; }
    // Both accepted values store 3, so GetArmsState does not hand back the number passed in. Other
    // values, such as 2, leave the state as it was.
    void SetArmsState(std::int32_t value) override {
        if (value == 0 || value == 1) m_armsState = 3;
    }
    // Stores 0, which differs from the -1 the member starts with, so a stopped module can be told
    // from one whose state was not yet set.
    void StopAim() override { m_armsState = 0; }
    const S_AIM_STATE& GetAim() const { return m_aim; }
    std::int32_t GetArmsState() const { return m_armsState; }

protected:
    S_AIM_STATE m_aim;
    std::int32_t m_armsState = -1;
};
