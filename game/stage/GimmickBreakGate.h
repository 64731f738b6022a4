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
    // The broken gate's bound units felled and its cells freed, with its log line; how
    // many units fell.
    std::uint32_t ReleaseBroken(bool silent);
    // What a step of the gimmicks left to do to the units and the AI's grid, done, and a
    // step of the watch on the gate's cells.
    void FinishStep();
    // The fine cell of footprint point k (0..11) under the gate as it stands; false for a
    // point outside the grid.
    bool FootprintCell(std::uint32_t k, std::uint32_t* cx, std::uint32_t* cz) const;
    // The footprint points (bit k for point k) whose cell under the gate holds the position.
    std::uint16_t WatchedPointsAt(const Vector4& position) const;
    // The watch on the gate's cells begun afresh: the cells under it now, and the units
    // standing on them, which count only once they have stepped off and back.
    void BeginCellWatch();
    // One step of the watch: while the gate stands, the cells the AI's units come onto
    // anyway; once it broke, the first unit the AI leads onto one of the others (its freed
    // cells crossed) is logged.
    void WatchCells();
    void Restore();
    void ResumeEffects();
    void SuspendEffects();
    static bool IsIntact(std::int32_t s) { return s <= kRattling; }
    void MarkBlockedCells(bool set);
    // How many of the footprint's cells the AI's grid holds blocked.
    std::uint32_t CountBlockedCells() const;
    // The fine cell of a world x or z: truncated, negative and non-finite values outside
    // the grid (UINT32_MAX), else divided by the cell size.
    static std::uint32_t CellOf(float world);

    std::uint8_t effectsSuspended = 1;
    // Left by the gimmicks' step for its end (the AI worker then owns the units and the
    // grid): the worn-down gate's break, a break's release (1 loud, 2 silent) and the
    // cells' marking (1 blocked, 2 freed).
    std::uint8_t breakPending = 0;
    std::uint8_t releasePending = 0;
    std::uint8_t cellsPending = 0;
    // 0 unwatched, 1 watched while whole, 2 watched since the break.
    std::uint8_t watchPhase = 0;
    std::uint8_t crossingLogged = 1;
    // The footprint points whose cells a unit came onto while the gate stood.
    std::uint16_t enteredWhileWhole = 0;
    static constexpr std::uint32_t kStandingKept = 4;
    std::int16_t standingAtWatch[kStandingKept] = {-1, -1, -1, -1};
    std::uint32_t stepsWatched = 0;
    // The cells under the gate (cx * 256 + cz), UINT16_MAX for a point off the grid.
    std::uint16_t watchedCells[kFootprintPoints] = {};
};
