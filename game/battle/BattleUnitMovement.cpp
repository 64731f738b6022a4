// How a unit without an actor, or a crowd, walks the area grid: a step along its
// requested facing, tested against the field, kept inside the areas it may cross, or a
// jump back onto the navigation points when it stands where no area holds it.
#include "game/battle/AbstractMover.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BattleUnitSimulation.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/FieldQueries.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>

namespace {

constexpr double kMovePi = 3.14159265358979323846;
// The direction follows the move direction by at most a full turn a second.
constexpr float kTurnPerSecond = 6.2831855f;
// Steps shorter than this are dropped whole: the mover neither walks nor turns.
constexpr float kShortestStep = 0.0000119f;
constexpr float kTopHeight = 29000.0f;

std::int32_t MoveWord(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

// The remainder lands in [-pi, pi], so 3.5 becomes about -2.78. An infinite or NaN angle passes
// through unchanged; StepAbstractMover tests the requested facing itself before using it.
float MoveWrap(float angle) {
    if (!std::isfinite(angle)) return angle;
    return static_cast<float>(std::remainder(static_cast<double>(angle), 2.0 * kMovePi));
}

float ClampHeight(float y) { return y < 0.0f ? 0.0f : (y > kTopHeight ? kTopHeight : y); }

bool IsBattleFlag(std::uint32_t bit) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsBattleFlagSet(bit);
}

// The nearest cell centre of the area's cells within the radius (any distance for a
// negative radius).
bool NearestAreaCell(const S_BATTLE_AREA& area, const Vector4& position, float radius, Vector4* point, float* best) {
    bool found = false;
    for (std::uint32_t i = 0; i < area.entryCount && area.entries != nullptr; ++i) {
        // An entry packs a cell as row times 128 plus column: 389 gives column 5 (389 & 127) and
        // row 3 (389 >> 7).
        const std::uint16_t entry = area.entries[i];
        const Vector4 centre = FieldCellCenterVector(entry & 127u, entry >> 7);
        const float dx = centre.x - position.x;
        const float dz = centre.z - position.z;
        const float d2 = dx * dx + dz * dz;
        // Distances stay squared, so no root is needed. A cell exactly on the radius still counts,
        // and of two equally near cells the first listed wins. best comes from the caller, which
        // lets one search run on over several areas.
        if ((radius >= 0.0f && d2 > radius * radius) || d2 >= *best) continue;
        *best = d2;
        *point = centre;
        found = true;
    }
    return found;
}

float GridHeight(const Vector4& position) { return GetBattleServices().GetAreaCellValue(position.x, position.z); }

std::uint32_t MoverSide(const CArmy* unit) {
    // Crowds are enemy monsters and pass as side 1 does.
    return unit != nullptr && unit->IsOnSide() ? static_cast<std::uint32_t>(unit->GetSide()) : 1u;
}

// Off the grid: back onto the nearest navigation point (nothing in a non-combat scene).
void PutBackOnGrid(IAbstractMover& mover, CArmy* unit) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->IsNonCombatScene()) return;
    Vector4 point;
    std::uint32_t area = field::kNoArea;
    if (!FindNearestNavPoint(mover.GetPosition(), &point, &area)) return;
    // The point is a cell centre, so its height is read from the grid; nav mode 2 adds the unit's
    // own offset on top.
    point.y = GridHeight(point);
    if (unit != nullptr && mover.GetNavMode() == 2) point.y += static_cast<float>(unit->GetHeightOffset());
    mover.ApplyMove(point);
    // The area is stored with the position, so that the next step starts from a routable area
    // instead of ending here again.
    mover.SetAreaIndex(area);
}

bool TryMove(const IAbstractMover& mover, const Vector4& from, const Vector4& to, bool clearance) {
    return CanMoveBetween(mover.GetNavMode(), from, to, clearance);
}

} // namespace

float TurnTowards(float current, float target, float maxStep) {
    // Wrapping the difference picks the shorter way round. From 3.0 to -3.0 the raw difference is
    // -6.0, which wraps to about 0.28; with a step of 0.1 the result is 3.1, not 2.9.
    float d = MoveWrap(target - current);
    if (d > maxStep) d = maxStep;
    if (d < -maxStep) d = -maxStep;
    return MoveWrap(current + d);
}

bool AreAreasLinked(std::uint32_t a, std::uint32_t b, bool strict, std::uint32_t side) {
    const CBattle* world = CBattle::GetInstance();
    if (world == nullptr || a >= field::kNoArea || b >= field::kNoArea) return false;
    if (a == b) return true;
    if (side >= S_AREA_LINK::kClasses) return false;
    // Only a's own list is read, so a passage from a to b says nothing about the way back. The
    // first link that names b decides, whatever later ones hold.
    for (const S_AREA_LINK& link : world->GetArea(a)->links) {
        if (link.neighbour != b) continue;
        return link.stateA[side] == 2 && (!strict || link.stateB[side] == 2);
    }
    return false;
}

bool FindNavPointInArea(const Vector4& position, std::uint32_t area, float radius, Vector4* point) {
    const CBattle* world = CBattle::GetInstance();
    if (world == nullptr || area >= field::kNoArea || point == nullptr) return false;
    float best = INFINITY;
    if (!NearestAreaCell(*world->GetArea(area), position, radius, point, &best)) return false;
    point->y = position.y;
    return true;
}

bool FindNearestNavPoint(const Vector4& position, Vector4* point, std::uint32_t* area) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return false;
    float best = INFINITY;
    bool found = false;
    // best runs on across the areas, so point and area end up as a matching pair for the nearest
    // cell overall. Area 0 is not searched.
    for (std::uint32_t a = 1; a < field::kNoArea; ++a) {
        if (!IsAreaRoutable(world->GetFieldTables().areas, a)) continue;
        if (NearestAreaCell(*world->GetArea(a), position, -1.0f, point, &best)) {
            *area = a;
            found = true;
        }
    }
    return found;
}

bool CanMoveBetween(std::int32_t /*navMode*/, const Vector4& /*from*/, const Vector4& to, bool /*clearance*/) {
    return to.x >= 0.0f && to.x < 64000.0f && to.z >= 0.0f && to.z < 64000.0f &&
           GetBattleServices().GetStageCellValue(to) < 30000;
}

Vector4 LimitMove(const Vector4& /*from*/, const Vector4& to) { return to; }

void StepAbstractMover(IAbstractMover& mover, CArmy* unit, float t) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return;
    CAlgManager* ai = CAlgManager::GetInstance();
    CAlgArmy* record = unit != nullptr && ai != nullptr ? ai->GetArmy(unit->GetSlot()) : nullptr;
    // The AI's think step is the AI's own; its one-shot snap request is read here.
    const bool snap = record != nullptr && record->TakeControlFlag(3);
    const Vector4 position = mover.GetPosition();
    std::uint32_t area = mover.GetAreaIndex();
    // The height tests are written as negated comparisons so that a NaN counts as off the grid
    // too.
    if (!IsAreaRoutable(world->GetFieldTables().areas, area) || !(GridHeight(position) < 30000.0f) || !(position.y < 28500.0f)) {
        PutBackOnGrid(mover, unit);
        return;
    }
    if (snap) {
        Vector4 point;
        // A snap replaces the whole step: no turn, no walk. With no cell of its own area within
        // 3000 the unit stays put.
        if (FindNavPointInArea(position, area, 3000.0f, &point)) {
            mover.ApplyMove(point);
            mover.SetAreaIndex(area);
        }
        return;
    }
    float v = 0.0f;
    if (unit != nullptr && mover.GetNavMode() == 2) {
        const std::uint64_t flags = unit->GetFlags();
        const float rise = static_cast<float>(MoveWord(2, 18));
        // Flag 44 climbs and flag 45 sinks; with both set the climb wins.
        v = (flags & (1ull << 44)) != 0 ? rise : ((flags & (1ull << 45)) != 0 ? -rise : 0.0f);
        v *= static_cast<float>(MoveWord(61, 16)) / 100.0f * t * 60.0f;
    }
    Vector4 to = position;
    float direction = mover.GetDirection();
    const float moveDirection = mover.GetRequestedFacing();
    // With a size rate of 1, a move stat of 50 and 0.05 s the step is 1 * 3 * 50 / 10 = 15 units
    // long.
    const float length = mover.GetSizeRate() * t * 60.0f * static_cast<float>(mover.GetMoveStat()) / 10.0f;
    if (moveDirection != IAbstractMover::kNoFacing && std::isfinite(moveDirection) && length >= kShortestStep) {
        // A mover that cannot move still turns. Over 0.05 s the turn is at most about 0.31, or 18
        // degrees.
        direction = TurnTowards(direction, moveDirection, kTurnPerSecond * t);
        if (mover.CanMove()) {
            // The step follows the requested facing itself, not the direction turned so far, so a
            // mover may walk sideways while it is still turning.
            Vector4 target = {position.x + length * std::sin(moveDirection), position.y,
                              position.z + length * std::cos(moveDirection), 1.0f};
            ClampToBattleField(&target);
            target.w = 1.0f;
            Vector4 from = position;
            if (mover.GetNavMode() == 1) {
                const float grid = GridHeight(position);
                from.y = target.y = (grid > position.y ? grid : position.y) + 240.0f;
            }
            const bool clearance = false;
            if (TryMove(mover, from, target, clearance)) {
                to = target;
            } else {
                // A blocked step slides along one axis. dX and dZ are what each slide gives up:
                // for a step of 30 in x and 10 in z, dX is 10 and dZ is 30, so alongX is taken.
                // With both blocked, to stays at the old position.
                const Vector4 alongX = {target.x, target.y, from.z, 1.0f};
                const Vector4 alongZ = {from.x, target.y, target.z, 1.0f};
                const bool x = TryMove(mover, from, alongX, clearance);
                const bool z = TryMove(mover, from, alongZ, clearance);
                const float dX = std::fabs(target.z - from.z);
                const float dZ = std::fabs(target.x - from.x);
                if (x && z)
                    to = dX <= dZ ? alongX : alongZ;
                else if (x)
                    to = alongX;
                else if (z)
                    to = alongZ;
            }
            to = LimitMove(from, to);
            to.y = position.y;
        }
    }
    if (mover.GetNavMode() != 2) to.y = GridHeight(to);
    if (const SFieldCell* cell = GetFieldCellAt(world->GetCells(), to)) {
        const std::uint32_t pointArea = GetCellAreaIndex(*cell, to, IsBattleFlag(2));
        const bool split = cell->SplitKind() == 5;
        // In a cell of split kind 5 either of its two areas counts as the mover's own; elsewhere
        // the area at the exact point decides.
        const bool keeps = split ? (cell->AreaA() == area || cell->AreaB() == area) : pointArea == area;
        if (!keeps) {
            // A new area is taken over only when it is routable and the old one has an open link
            // to it for this side. Otherwise the mover returns to the nearest cell centre of its
            // old area within 2000 of the point it reached, or to where it started.
            if (pointArea < field::kNoArea && IsAreaRoutable(world->GetFieldTables().areas, pointArea) &&
                AreAreasLinked(area, pointArea, false, MoverSide(unit))) {
                area = pointArea;
            } else {
                Vector4 back;
                to = FindNavPointInArea(to, area, 2000.0f, &back) ? back : position;
            }
        }
    }
    // v comes last, since the grid height or a pull-back above would overwrite it.
    to.y = ClampHeight(to.y + v);
    to.w = 1.0f;
    mover.ApplyMove(to);
    mover.SetAreaIndex(area);
    mover.SetDirection(direction);
}
