#pragma once
// The crowd mover of one crowd slot: it copies its crowd's place each step, keeps its
// goal on the unit it follows and, when its think timer runs out, either picks the
// party unit nearest by area distance to chase or hands its goal to the route step.
#include "game/battle/ai/army/AlgMover.h"

#include <cstdint>

struct CAlgoFixData;
class CMob;

class CAlgMob final : public IAlgMover {
public:
    static constexpr std::uint32_t kNoSlot = 536;
    static constexpr float kNoAngle = 6.2831855f;

    CAlgMob() { Init(0); }

    // --- IAlgMover ---
    std::uint32_t GetMoverKind() const override { return 1; }
    std::uint32_t GetUnitSlot() const override { return m_mobIndex; }
    std::int32_t GetMoveClass() const override { return 0; }
    const Vector4* GetPosition() const override { return &m_position; }
    float GetDirection() const override { return m_facing; }
    std::int32_t GetHeightLevel() const override;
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

    void Init(std::uint32_t index);
    void Bind(std::uint32_t index);
    void Refresh();
    void Deactivate() { m_flags &= ~1u; }
    bool IsActive() const { return (m_flags & 1u) != 0; }
    void SetCommand(std::uint32_t command);
    void SetCommandWithTarget(std::uint32_t command, std::uint32_t slot);
    void SetCommandWithPosition(std::uint32_t command, std::uint32_t area, const Vector4& position, float direction);
    void SetInputBits(std::uint64_t bits) { m_inputBits = bits; }
    void SetTargetFacingForced(float facing, std::uint8_t forced) {
        m_targetFacing = facing;
        m_facingForced = forced;
    }
    bool IsThinkDue() const { return m_thinkTimer <= 0.0f; }
    void CountDownThinkTimer(float dt) { m_thinkTimer = m_thinkTimer > dt ? m_thinkTimer - dt : 0.0f; }

    // The stepping thread's part: the facing request, the sync, the follow, the timer.
    void Update(float dt);
    void Sync();
    void FollowTarget();
    // The worker's part, when the timer has run out.
    void Think();

    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_goalPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_homePosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_prevPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t m_command = 0;
    float m_facing = 0.0f;
    float m_goalDirection = 0.0f;
    std::uint32_t m_mobIndex = 0;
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
    const CAlgoFixData* m_algoData = nullptr;
    float m_thinkTimer = 0.0f;

private:
    CMob* Crowd() const;
    bool IsCrowdUsable() const;
};
