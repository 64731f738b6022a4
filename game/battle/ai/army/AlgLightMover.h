#pragma once
// What the crowd and villager movers share: they walk as class 0, keep only a facing
// request and a word of input bits for their unit, and plan through the route step
// with the path flags of the mover interface (bit 0 active, 1 stalled, 2 coarse path,
// 3 fine path, 4 no path).
#include "game/battle/ai/army/AlgMover.h"

#include <cstdint>

struct CAlgoFixData;

class CAlgLightMover : public IAlgMover {
public:
    static constexpr std::uint32_t kNoSlot = 536;
    static constexpr float kNoAngle = 6.2831855f;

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

    bool IsActive() const { return (m_flags & 1u) != 0; }
    void Deactivate() { m_flags &= ~1u; }
    void SetCommand(std::uint32_t command);
    void SetCommandWithPosition(std::uint32_t command, std::uint32_t area, const Vector4& position, float direction);
    void SetInputBits(std::uint64_t bits) { m_inputBits = bits; }
    void SetTargetFacingForced(float facing, std::uint8_t forced) {
        m_targetFacing = facing;
        m_facingForced = forced;
    }

    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_goalPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_homePosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_prevPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t m_command = 0;
    float m_facing = 0.0f;
    float m_goalDirection = 0.0f;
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

protected:
    // Back to the rest values (the goal on the position).
    void ResetLightMover();
    // Area, position and facing from the unit; its speed and AI record on binding.
    void TakeFrom(const Vector4& position, float facing, bool withRecord, std::int32_t moveStat, const CAlgoFixData* record);
    // The step's keeping of the unit: the ground snap of an unusable area, the stall
    // bit, and the facing passed on without input (within 60 degrees) or the last
    // input that holds more than the height bits.
    void SyncKept();
};
