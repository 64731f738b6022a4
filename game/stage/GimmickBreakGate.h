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

    // The fine cell of footprint point k (0..11) under the gate as it stands; false for a
    // point outside the grid.
    bool FootprintCell(std::uint32_t k, std::uint32_t* cx, std::uint32_t* cz) const;
    bool IsInFootprint(const Vector4& position) const;
    // Once broken: the first unit the AI moves that steps onto the freed cells is logged
    // (units standing on them as the gate broke are not counted).
    void WatchFreedCells();

    std::uint8_t effectsSuspended = 1;
    std::uint8_t crossingLogged = 1;
    static constexpr std::uint32_t kStandingKept = 4;
    std::int16_t standingAtBreak[kStandingKept] = {-1, -1, -1, -1};
    std::uint32_t stepsSinceBreak = 0;
};
