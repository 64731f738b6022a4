#pragma once
// The villager mover of one unit slot in a scene without combat (the camp, the towns):
// it makes its unit loiter, picking a random point in a square or a circle around its
// wander centre, walking there through the route step, waiting and picking again. It
// drives the unit's actor as a pad would, with a move angle and input bits.
#include "game/battle/ai/army/AlgLightMover.h"

#include <cstdint>

class CAlgManager;
class CBattle;

class CAlgVillager final : public CAlgLightMover {
public:
    static constexpr std::uint32_t kNoActor = 316;
    static constexpr std::uint32_t kWaypoints = 6;

    CAlgVillager() = default;

    std::uint32_t GetMoverKind() const override { return 2; }
    std::uint32_t GetUnitSlot() const override { return m_unitSlot; }

    void Init(std::uint32_t unitSlot);
    void BindToUnitSlot(std::uint32_t slot);
    void BindToActor(std::uint32_t actorId);
    void ClearActorBound() { m_actorBound = 0; }
    bool IsActorBound() const { return m_actorBound != 0; }
    bool IsNotActorBound() const { return m_actorBound == 0; }
    void Refresh();
    // Modes 2..5 make the current place the wander centre.
    void SetWanderMode(std::uint32_t mode);
    const Vector4& GetWaypoint(std::uint32_t i) const { return m_waypoints[i < kWaypoints ? i : 0]; }
    // Into the next of the six places; a seventh is ignored.
    void AddWaypoint(const Vector4& position);
    void ClearWaypoints();
    void CountDownTimers(float dt);

    // The stepping thread's part: the actor's input, the sync, the timers.
    void Update(float dt);
    void ApplyActorInput();
    void Sync();
    // The worker's part, when the think timer has run out.
    void Think();

    std::uint32_t m_wanderMode = 0;
    Vector4 m_waypoints[kWaypoints] = {};
    std::uint32_t m_waypointCount = 0;
    Vector4 m_wanderPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t m_extraValue = 0;
    std::uint8_t m_extraByte = 0;
    std::uint32_t m_unitSlot = kNoSlot;
    std::uint32_t m_actorId = kNoActor;
    std::uint8_t m_actorBound = 0;
    float m_walkTimer = 0.0f;
    float m_waitTimer = 0.0f;

private:
    bool IsUnitUsable() const;
    void StartWait();
    // Think's last step: on towards the wander point unless the mode is 0.
    void StepRoute(CAlgManager& ai, CBattle& battle);
};
