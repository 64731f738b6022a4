#pragma once
// Crowd units: up to 256 identical enemy monsters held as one cheap unit while the
// player is far, with one centre, one direction, one pool of hit points and member
// positions computed from one offset table shared by every crowd. When the player
// comes near, the crowd breaks up into battle units that share its hit points.
#include "engine/math/MathTypes.h"
#include "game/battle/AbstractMover.h"
#include "game/data/UnitKey.h"
#include "game/data/UnitType.h"

#include <cstdint>

struct CAlgoFixData;
class CVeskMotionCartridgeData;

// A motion pack's variant bit of an event index (0..190) that its mask enables.
bool TestMotionPackBit(const CVeskMotionCartridgeData* pack, std::uint32_t index, std::uint32_t bit);

class CMob final : public IAbstractMover, public IDamageCalcObject {
public:
    static constexpr std::uint32_t kCount = 256;
    static constexpr std::int32_t kMaxMembers = 256;
    static constexpr std::uint32_t kActiveFlag = 1u;
    static constexpr std::uint32_t kRemovalFlag = 1u << 4;

    void Reset(std::uint32_t index);
    // False for a monster the table lacks or a member count outside 1..256.
    bool Setup(const Vector4& position, float direction, std::uint32_t monsterId, std::int32_t memberCount);
    bool Deactivate() {
        m_flags = 0;
        return true;
    }
    bool IsActive() const { return (m_flags & kActiveFlag) != 0; }
    std::uint32_t GetFlags() const { return m_flags; }
    void RequestRemoval() { m_flags |= kRemovalFlag; }
    // An event holds active crowds still with bit 3 while it runs.
    void SetFlagBits(std::uint32_t mask) { m_flags |= mask; }
    void ClearFlagBits(std::uint32_t mask) { m_flags &= ~mask; }
    std::int32_t GetIndex() const { return m_index; }
    std::int32_t GetMonsterId() const { return m_monsterId; }
    std::int32_t GetMemberCount() const { return m_memberCount; }
    const Vector4& GetPosition() const override { return m_position; }
    void SetPosition(const Vector4& position) override { m_position = position; }
    // A crowd moves without meeting the field.
    void ApplyMove(const Vector4& position) override { SetPosition(position); }
    float GetDirection() const override { return m_direction; }
    void SetDirection(float direction) override { m_direction = direction; }
    std::uint32_t GetAreaIndex() const override { return m_area; }
    void SetAreaIndex(std::uint32_t area) override { m_area = area; }
    // The type's movement stat, unclamped; 0 without a type.
    std::int32_t GetMoveStat() const override;
    // 2 pi when none is asked; the AI hands each crowd its mover's facing.
    float GetRequestedFacing() const override { return m_facingRequest; }
    void SetRequestedFacing(float facing) override { m_facingRequest = facing; }
    float GetSizeRate() const override { return 1.0f; }
    std::int32_t GetNavMode() const override { return 0; }
    bool CanMove() const override { return true; }
    // Active and in neither inactive state (bits 2 and 3), not defeated.
    bool IsSimulated() const { return (m_flags & (kActiveFlag | 0x0Cu)) == kActiveFlag; }
    void MarkDefeated() { m_flags |= kRemovalFlag; }
    float GetAttackTimer() const { return m_attackTimer; }
    void SetAttackTimer(float seconds) { m_attackTimer = seconds; }
    float GetHeightOffset(std::uint32_t j) const { return m_heightOffsets[j % 8]; }
    // Member j's place; the centre for a member outside 0..count-1.
    Vector4 GetMemberPosition(std::int32_t member) const;
    // Spawns the members as battle units sharing the hit points; the crowd is freed.
    void BreakUp();
    // The crowd's share of the battle step: breaking up near the player, removal.
    void UpdateEngagement();
    CUnitKey GetActorKey() const;

    // --- the damage facet ---
    bool IsMonster() const override { return true; }
    bool IsMob() const override { return true; }
    const CUnitType* GetUnitType() const override;
    // The AI record of the crowd's unit type; null without one.
    const CAlgoFixData* GetAlgoFixData() const;
    // The motion pack of the crowd's actor key, and whether its motion 0..190 has the
    // attribute bit the pack enables.
    const CVeskMotionCartridgeData* GetMotionPack() const;
    bool HasMotionAttribute(std::uint32_t motion, std::uint32_t bit) const;
    std::int32_t GetStatA() const override;
    std::int32_t GetStatB() const override;
    std::int32_t GetStatC() const override;
    std::int32_t GetUnitTypeValueA() const override;
    std::int32_t GetResistance(std::uint32_t id) const override;
    float GetDamageRate() const override { return 1.0f; }
    std::int32_t GetHp() const override { return m_hp; }
    std::int32_t GetMaxHp() const override { return m_maxHp; }
    // No lower bound: a crowd's pool may go below 0.
    std::int32_t AddHp(std::int32_t delta) override;
    std::int32_t SetHp(std::int32_t value) override {
        m_hp = value;
        return m_hp;
    }
    float GetHpRatio() const override {
        return m_maxHp == 0 ? 0.0f : static_cast<float>(m_hp) / static_cast<float>(m_maxHp);
    }

private:
    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t m_index = -1;
    float m_direction = 0.0f;
    std::uint32_t m_area = 160;
    std::uint32_t m_flags = 0;
    std::int32_t m_hp = 0;
    std::int32_t m_maxHp = 0;
    std::int32_t m_monsterId = -1;
    std::int32_t m_memberCount = 0;
    float m_facingRequest = kNoFacing;
    float m_attackTimer = 0.0f;
    float m_heightOffsets[8] = {};
};

// The index of the crowd made, or -1.
std::int32_t SpawnMob(const Vector4& position, float direction, std::uint32_t monsterId, std::int32_t memberCount);
bool RemoveMob(std::uint32_t index);
// The battle world's crowd, or null for an index above 255 or without a world.
CMob* GetMobUnit(std::uint32_t index);
// The shared offsets: entry 0 the centre, the others within 500 on both axes.
void FillCrowdOffsetTable();
const Vector4& GetCrowdOffset(std::uint32_t member);
// Player 0's unit stands within the engagement distance of the crowd.
bool IsMobNearPlayer(const CMob& mob);
