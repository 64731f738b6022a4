#pragma once
// The breakable swing gate (types 55 and 56): a double door that attacks wear down. While
// whole it blocks the AI's cells under its footprint; broken it scatters its breakable
// leaves, defeats the battle units bound to it and frees those cells.
#include "game/stage/GimmickGate.h"

#include <cstdint>

class CGimmickAllBreakGate : public CGimmickGate {
public:
    enum : std::int32_t { kBreaking = 7, kParked = 8 };
    static constexpr std::uint32_t kFootprintPoints = 12;
    static constexpr std::uint32_t kCellSize = 250;
    static constexpr std::uint32_t kGridCells = 256;

    void InitFromData(SStageObjectGroup* data) override;
    void Update(float step) override;
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return IsIntact(state); }
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    void OnHitWithAttacker(std::int32_t object, std::int32_t actor);
    // A hit meant for a unit bound to the gate, with its attack: only while intact.
    void OnAttackHit(const SGimmickAttack* attack);
    void UpdateDurability();
    void Break(bool silent);
    void Restore();
    void ResumeEffects();
    void SuspendEffects();
    static bool IsIntact(std::int32_t s) { return s <= kRattling; }
    void MarkBlockedCells(bool set);
    // The fine cell of a world x or z: truncated, negative and non-finite values outside
    // the grid (UINT32_MAX), else divided by the cell size.
    static std::uint32_t CellOf(float world);

    std::uint8_t effectsSuspended = 1;
};
