#pragma once
// The villager mover of one unit slot in a scene without combat (the camp, the towns):
// it makes its unit loiter, picking a random point in a square or a circle around its
// wander centre, walking there through the route step, waiting and picking again. It
// drives the unit's actor as a pad would, with a move angle and input bits.
#include "game/battle/ai/army/AlgMover.h"

#include <cstdint>

struct CAlgoFixData;

class CAlgVillager final : public IAlgMover {
public:
    static constexpr std::uint32_t kNoSlot = 536;
    static constexpr std::uint32_t kNoActor = 316;
    static constexpr std::uint32_t kWaypoints = 6;
    static constexpr float kNoAngle = 6.2831855f;

    CAlgVillager() = default;

    // --- IAlgMover ---
    std::uint32_t GetMoverKind() const override { return 2; }
    std::uint32_t GetUnitSlot() const override { return m_unitSlot; }
    std::int32_t GetMoveClass() const override { return 0; }
    const Vector4* GetPosition() const override { return &m_position; }
    float GetDirection() const override { return m_facing; }
    std::int32_t GetHeightLevel() const override { return static_cast<std::int32_t>(m_position.y); }
    std::uint32_t GetAreaIndex() const override { return m_areaIndex; }
    void GetPathCell(std::uint32_t* column, std::uint32_t* row) const override;
    std::uint32_t GetRouteArea() const override { return 160; }
    void SetCruiseHeight(std::int32_t) override {}
    void ClearPathFlags() override { m_flags &= ~(4u | 8u); }
    void SetCoarsePathFlag() override { m_flags |= 4u; }
    void SetFinePathFlag() override { m_flags |= 8u; }
    void SetNoPathFlag() override { m_flags |= 16u; }
    void ClearNoPathFlag() override { m_flags &= ~16u; }
    void SetPathCell(std::uint32_t column, std::uint32_t row) override {
        m_pathCell[0] = column;
        m_pathCell[1] = row;
    }
    bool IsWithinReach(const Vector4& goal, std::uint32_t goalArea, float radius, bool sameAreaOnly) const override;
    bool HasCoarsePath() const override { return (m_flags & 4u) != 0; }
    bool HasFinePath() const override { return (m_flags & 8u) != 0; }
    bool IsStalled() const override { return (m_flags & 2u) != 0; }
    bool HasNoPath() const override { return (m_flags & 16u) != 0; }
    bool HasRouteArea(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
    void SetFacing(float angle, bool) override {
        m_targetFacing = angle;
        m_facingForced = 0;
    }
    void ForceFacing(float) override {}
    void ClearFacing() override {
        m_targetFacing = kNoAngle;
        m_facingForced = 0;
    }

    void Init(std::uint32_t unitSlot);
    void BindToUnitSlot(std::uint32_t slot);
    void BindToActor(std::uint32_t actorId);
    void ClearActorBound() { m_actorBound = 0; }
    bool IsActorBound() const { return m_actorBound != 0; }
    bool IsNotActorBound() const { return m_actorBound == 0; }
    bool IsActive() const { return (m_flags & 1u) != 0; }
    void Refresh();
    // Modes 2..5 make the current place the wander centre.
    void SetWanderMode(std::uint32_t mode);
    void SetCommandWithPosition(std::uint32_t command, std::uint32_t area, const Vector4& position, float direction);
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

    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_goalPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_homePosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_prevPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t m_command = 0;
    std::uint32_t m_wanderMode = 0;
    Vector4 m_waypoints[kWaypoints] = {};
    std::uint32_t m_waypointCount = 0;
    Vector4 m_wanderPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t m_extraValue = 0;
    std::uint8_t m_extraByte = 0;
    float m_facing = 0.0f;
    float m_goalDirection = 0.0f;
    std::uint32_t m_unitSlot = kNoSlot;
    std::uint32_t m_targetSlot = kNoSlot;
    std::uint32_t m_areaIndex = 160;
    std::uint32_t m_goalArea = 160;
    std::uint32_t m_flags = 0;
    std::uint32_t m_pathCell[2] = {};
    std::int32_t m_moveSpeed = 0;
    std::uint64_t m_inputBits = 0;
    std::uint64_t m_lastInputBits = 0;
    float m_targetFacing = kNoAngle;
    float m_requestedFacing = kNoAngle;
    std::uint8_t m_facingForced = 0;
    std::uint32_t m_actorId = kNoActor;
    std::uint8_t m_actorBound = 0;
    const CAlgoFixData* m_algoData = nullptr;
    float m_thinkTimer = 0.0f;
    float m_walkTimer = 0.0f;
    float m_waitTimer = 0.0f;

private:
    bool IsUnitUsable() const;
    void StartWait();
};
