/*
 * Stateless questions about the battle field: which cell a point is in, angles and steps between
 * points, whether areas and cells are linked, and which surface is on top. Link questions go
 * through the CBattle singleton to the area records and to the link masks kept in the cell bytes.
 * Height, water and gimmick questions go to the battle services, with the height wrappers first
 * rejecting points off the field. The drop test combines both sources. Nothing is kept between
 * calls, since file-level data is constant and probes are locals, so the queries need no order
 * among themselves.
 */
#include "game/battle/FieldQueries.h"

#include "engine/math/MathScalar.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldGrid.h"
#include "source/system/MathUtil.h"

#include <cmath>

namespace {

constexpr float kFieldPi = 3.1415927f;
constexpr float kFieldTwoPi = 6.2831855f;
constexpr float kFieldEdge = 64000.0f;
constexpr std::uint32_t kStageCellSize = 250;

// Sorted by distance from the centre: squared lengths run 0, 1, 2, 4, 5, 8, 9, 10. Walking the
// indices upward therefore visits nearer cells first, and a prefix such as 0..8 is the full 3 x 3
// block.
constexpr std::int8_t kRingOffsets[37][2] = {
    {0, 0},  {0, 1},   {-1, 0},  {0, -1},  {1, 0},  {-1, 1}, {-1, -1}, {1, -1}, {1, 1},  {0, 2},
    {-2, 0}, {0, -2},  {2, 0},   {-1, 2},  {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {2, 1},
    {1, 2},  {-2, 2},  {-2, -2}, {2, -2},  {2, 2},  {0, 3},  {-3, 0},  {0, -3}, {3, 0},  {-1, 3},
    {-3, 1}, {-3, -1}, {-1, -3}, {1, -3},  {3, -1}, {3, 1},  {1, 3},
};

// A coordinate's cell of the given size through 64 bits; off-field coordinates (and
// those that are not numbers) give a cell no field has.
std::uint32_t FieldQueryCell(float value, std::uint32_t size) {
    std::int64_t t = 0;
    // The sign is tested after truncation, so -0.5 becomes 0 and counts as cell 0, while -1.0 is
    // off the field.
    if (!TruncateFieldCoordinate(value, &t) || t < 0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(t / size);
}

std::int32_t SignOfStep(std::int32_t v) { return v < 0 ? -1 : 1; }

// A walking point's stage cell; below 0 there is none (a cell no stage has).
std::uint32_t WalkCell(float v) { return v >= 0.0f && v < 4294967040.0f ? static_cast<std::uint32_t>(v) : 0xFFFFFFFFu; }

const S_BATTLE_AREA* QueryArea(std::uint32_t area) {
    const CBattle* world = CBattle::GetInstance();
    return world != nullptr ? world->GetArea(area) : nullptr;
}

// Link states 2 and 3 are the ones that let a link be used; the link tests below all go through
// this check.
bool IsUsableLinkState(std::uint8_t state) { return state == 2 || state == 3; }

// The link of a towards b; null without one.
const S_AREA_LINK* FindAreaLinkTo(std::uint32_t a, std::uint32_t b) {
    const S_BATTLE_AREA* area = QueryArea(a);
    if (area == nullptr) return nullptr;
    const std::uint32_t l = GetAreaLinkIndex(*area, b);
    // The pointer leads into the area's own record, so it is borrowed and must not be freed.
    return l < S_BATTLE_AREA::kNoLink ? &area->links[l] : nullptr;
}

// Three chances in order: the same area, a usable direct link, then a route cost strictly below
// the limit. The first two ignore the limit, so a linked neighbour passes even with limit 0.
bool WithinRouteCost(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t limit, bool stateAOnly) {
    if (a < 160 && b < 160 && a == b) return true;
    // The bound on c protects the stateA and stateB lookups; a larger c skips the link and leaves
    // the decision to the route cost.
    const S_AREA_LINK* link = c < 4 ? FindAreaLinkTo(a, b) : nullptr;
    if (link != nullptr && IsUsableLinkState(link->stateA[c]) && (stateAOnly || IsUsableLinkState(link->stateB[c])))
        return true;
    // Area 0's record stands in for an invalid area.
    const S_BATTLE_AREA* area = QueryArea(a < 160 ? a : 0);
    return area != nullptr && GetAreaRouteCost(*area, c, b, false) < limit;
}

bool IsAreaStateOf(std::uint32_t area, std::int8_t state) {
    const S_BATTLE_AREA* record = area < 160 ? QueryArea(area) : nullptr;
    return record != nullptr && record->state == state;
}

} // namespace

// The upper edges are exclusive and y has no ceiling, which is why probes at y 30000 pass. A
// coordinate that is not a number fails the comparisons.
bool IsInsideBattleField(const Vector4& p) {
    return p.x >= 0.0f && p.x < kFieldEdge && p.z >= 0.0f && p.z < kFieldEdge && p.y >= 0.0f;
}

void ClampToBattleField(Vector4* p) {
    // All four components, w too: a w of 1 stays 1. Not a number fails both tests and
    // would stay; it becomes 0.
    for (float* v : {&p->x, &p->y, &p->z, &p->w}) {
        // 63999 is the last whole unit on the field: it still falls in cell 127 of the 500-unit
        // grid and cell 255 of the 250-unit grid, whereas 64000 would be one past both.
        if (*v >= 63999.0f)
            *v = 63999.0f;
        else if (!(*v > 0.0f))
            *v = 0.0f;
    }
}

// y and w stay as they are. fmax drops an operand that is not a number, so such an x or z ends up
// at the lower side of the box.
void ClampToBoxXZ(Vector4* p, const Vector4& centre, float range) {
    p->x = std::fmin(std::fmax(p->x, centre.x - range), centre.x + range);
    p->z = std::fmin(std::fmax(p->z, centre.z - range), centre.z + range);
}

void ClampCellToRange(std::uint32_t* x, std::uint32_t* z, std::uint32_t cx, std::uint32_t cz, std::uint32_t rx,
                      std::uint32_t rz) {
    // Signed 64 bits keep c - r from wrapping. With centre 3 and range 5 the bounds are -2 and 8:
    // 0 stays 0 and 20 becomes 8. A negative low is never written back, because the unsigned input
    // cannot lie below it.
    auto clampAxis = [](std::uint32_t* v, std::uint32_t c, std::uint32_t r) {
        const std::int64_t low = static_cast<std::int64_t>(c) - r;
        const std::int64_t high = static_cast<std::int64_t>(c) + r;
        const std::int64_t value = *v;
        *v = static_cast<std::uint32_t>(value < low ? low : (value > high ? high : value));
    };
    clampAxis(x, cx, rx);
    clampAxis(z, cz, rz);
}

// Coordinates off the field share the value 0xFFFFFFFF, so two such coordinates on one axis
// compare equal.
bool IsSameFieldCell(const Vector4& a, const Vector4& b) {
    return FieldQueryCell(a.x, 500) == FieldQueryCell(b.x, 500) && FieldQueryCell(a.z, 500) == FieldQueryCell(b.z, 500);
}
bool IsSameStageCell(const Vector4& a, const Vector4& b) {
    return FieldQueryCell(a.x, kStageCellSize) == FieldQueryCell(b.x, kStageCellSize) &&
           FieldQueryCell(a.z, kStageCellSize) == FieldQueryCell(b.z, kStageCellSize);
}
bool IsInStageCell(const Vector4& p, std::uint32_t x, std::uint32_t z) {
    return FieldQueryCell(p.x, kStageCellSize) == x && FieldQueryCell(p.z, kStageCellSize) == z;
}

// Yaw is measured from +z towards +x: a target straight along +x gives pi/2, one along -z gives
// pi. Points with the same x and z give 0.
float GetYawTo(const Vector4& from, const Vector4& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    return dx == 0.0f && dz == 0.0f ? 0.0f : std::atan2(dx, dz);
}
float GetYawBetweenCells(std::uint32_t x0, std::uint32_t z0, std::uint32_t x1, std::uint32_t z1) {
    // Each index is converted before subtracting; unsigned subtraction from 5 to 2 would wrap
    // instead of giving -3.
    const float dx = static_cast<float>(x1) - static_cast<float>(x0);
    const float dz = static_cast<float>(z1) - static_cast<float>(z0);
    return dx == 0.0f && dz == 0.0f ? 0.0f : std::atan2(dx, dz);
}
// Signed turn from a to b in (-pi, pi]. Only one full turn is corrected, so both angles must
// already lie within a half turn of 0. From 3.0 to -3.0 the raw -6.0 becomes about 0.283, the
// short way round.
float WrapAngleDifference(float a, float b) {
    const float d = b - a;
    if (d > kFieldPi) return d - kFieldTwoPi;
    if (d <= -kFieldPi) return d + kFieldTwoPi;
    return d;
}
float AbsAngleDifference(float a, float b) { return std::fabs(WrapAngleDifference(a, b)); }
// Positive when the target is higher. The horizontal distance is never negative, so the result
// stays within -pi/2..pi/2, and a target straight above gives pi/2.
float GetPitchTo(const Vector4& from, const Vector4& to) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float flat = std::sqrt(dx * dx + dz * dz);
    return flat == 0.0f && dy == 0.0f ? 0.0f : std::atan2(dy, flat);
}
float GetAbsPitchTo(const Vector4& from, const Vector4& to) { return std::fabs(GetPitchTo(from, to)); }

// Picks one axis to step along and leaves the other step 0. The return value is the chosen step,
// or 0 for equal cells; it does not tell the axis, so callers must read sx and sz.
std::int32_t GetDominantAxisStepCells(std::int32_t* sx, std::int32_t* sz, std::uint32_t x0, std::uint32_t z0,
                                      std::uint32_t x1, std::uint32_t z1) {
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dz = static_cast<std::int64_t>(z1) - z0;
    *sx = *sz = 0;
    if (dx == 0 && dz == 0) return 0;
    // A tie goes to z: from (0, 0) to (3, 3) the step is sz = 1, sx = 0.
    if (std::llabs(dx) <= std::llabs(dz)) {
        *sz = SignOfStep(dz < 0 ? -1 : 1);
        return *sz;
    }
    *sx = SignOfStep(dx < 0 ? -1 : 1);
    return *sx;
}

// Same choice as GetDominantAxisStepCells, made on coordinates truncated to whole units: 10.2 to
// 10.9 is no movement, but 10.9 to 11.1 is a step of 1.
std::int32_t GetDominantAxisStep(std::int32_t* sx, std::int32_t* sz, const Vector4& from, const Vector4& to) {
    std::int64_t fx = 0, fz = 0, tx = 0, tz = 0;
    (void)TruncateFieldCoordinate(from.x, &fx);
    (void)TruncateFieldCoordinate(from.z, &fz);
    (void)TruncateFieldCoordinate(to.x, &tx);
    (void)TruncateFieldCoordinate(to.z, &tz);
    const std::int64_t dx = tx - fx, dz = tz - fz;
    *sx = *sz = 0;
    if (dx == 0 && dz == 0) return 0;
    if (std::llabs(dx) <= std::llabs(dz)) return *sz = dz < 0 ? -1 : 1;
    return *sx = dx < 0 ? -1 : 1;
}

// Splits the circle into four quarter turns centred on the axes, each including its lower bound:
// pi/4 gives +x and -pi/4 gives +z. The yaw must already be wrapped, because anything outside the
// three tested ranges falls through to -z, even a full turn of 2 pi.
void GetAxisStepFromYaw(std::int32_t* sx, std::int32_t* sz, float yaw) {
    constexpr float kQuarter = 0.7853982f, kThreeQuarters = 2.3561945f;
    *sx = *sz = 0;
    if (yaw >= -kQuarter && yaw < kQuarter)
        *sz = 1;
    else if (yaw >= kQuarter && yaw < kThreeQuarters)
        *sx = 1;
    else if (yaw >= -kThreeQuarters && yaw < -kQuarter)
        *sx = -1;
    else
        *sz = -1;
}

// An index outside 0..36 gives the same (0, 0) as index 0. The returned dz is no success flag
// either: index 2 is (-1, 0) and returns 0.
std::int32_t GetRingOffset(std::int32_t* dx, std::int32_t* dz, std::int32_t index) {
    if (index < 0 || index > 36) {
        *dx = *dz = 0;
        return 0;
    }
    *dx = kRingOffsets[index][0];
    *dz = kRingOffsets[index][1];
    return *dz;
}

// Spaces points 10 degrees apart over the range and wraps the index round. Range 90 has 9 steps,
// so indices 0..8 give 0..80 degrees and index 9 is back at 0. The w of 0 marks an offset: adding
// it to a position leaves the position's w alone.
void GetRingPointOffset(Vector4* out, float radius, std::int32_t index, std::int32_t range, bool turnAround) {
    const std::int32_t steps = range / 10;
    // A range below 10 has no step count to divide by: angle 0.
    float angle = steps > 0 ? static_cast<float>(10 * (index % steps)) * 0.017453292f : 0.0f;
    if (turnAround) {
        // The half turn can push the angle past pi, for example 80 to 260 degrees, which is
        // brought back to -100.
        angle += kFieldPi;
        if (angle > kFieldPi) angle -= kFieldTwoPi;
        if (angle <= -kFieldPi) angle += kFieldTwoPi;
    }
    *out = {std::sin(angle) * radius, 0.0f, std::cos(angle) * radius, 0.0f};
}

// Builds coefficients of a*x + b*z + c = 0, the form IntersectLineCircle solves, with slope dz/dx
// = tan(yaw + pi/2). The third term is chosen so that putting the point in gives 0. A zero cosine
// has no slope, hence the separate form -x + point.x = 0.
void MakeLineThroughPoint(SFieldLine* line, const Vector4& point, float yaw) {
    const float s = std::sin(yaw + kFieldPi / 2.0f);
    const float c = std::cos(yaw + kFieldPi / 2.0f);
    if (c != 0.0f)
        *line = {s / c, -1.0f, point.z - point.x * s / c};
    else
        *line = {-1.0f, 0.0f, point.x};
}

// Returns the number of intersections and writes just that many outputs, so second is untouched on
// 1 and both are on 0. The points take the centre's y.
std::int32_t IntersectLineCircle(const SFieldLine& l, const Vector4& centre, float r, Vector4* first, Vector4* second) {
    const float e = l.a * l.a + l.b * l.b;
    if (e == 0.0f) return 0;
    const float f = l.a * centre.x + l.b * centre.z + l.c;
    // q has the sign of the radius minus the line's distance from the centre, for a non-negative
    // radius. Line (-1, 0, 3), circle at the origin, radius 5: e = 1, f = 3, q = 16, the nearest
    // line point is (3, 0), and the results are z = -4 and z = 4.
    const float q = e * r * r - f * f;
    const float x0 = centre.x - l.a * f / e;
    const float z0 = centre.z - l.b * f / e;
    if (q > 0.0f) {
        const float s = std::sqrt(q);
        *first = {x0 - l.b * s / e, centre.y, z0 + l.a * s / e, 1.0f};
        *second = {x0 + l.b * s / e, centre.y, z0 - l.a * s / e, 1.0f};
        return 2;
    }
    if (q == 0.0f) {
        *first = {x0, centre.y, z0, 1.0f};
        return 1;
    }
    return 0;
}

bool IsAreaLinkOpen(std::uint32_t a, std::uint32_t b, bool stateAOnly, std::uint32_t c) {
    // Range checks come before the equality test, so an invalid area is not even open to itself.
    if (a >= 160 || b >= 160 || c >= 4) return false;
    if (a == b) return true;
    // Only the link from a towards b is read; the opposite direction is a separate question.
    const S_AREA_LINK* link = FindAreaLinkTo(a, b);
    if (link == nullptr) return false;
    return IsUsableLinkState(link->stateA[c]) && (stateAOnly || IsUsableLinkState(link->stateB[c]));
}
// Plain negation, so invalid areas, an invalid c and a missing link all read as closed.
bool IsAreaLinkClosed(std::uint32_t a, std::uint32_t b, bool stateAOnly, std::uint32_t c) {
    return !IsAreaLinkOpen(a, b, stateAOnly, c);
}
bool IsAreaWithinRouteCost(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t limit) {
    return WithinRouteCost(a, b, c, limit, false);
}
bool IsAreaWithinRouteCostA(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t limit) {
    return WithinRouteCost(a, b, c, limit, true);
}

bool IsAreaStepAllowed(const Vector4& from, const Vector4& to) {
    const CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return false;
    const std::uint32_t a = world->GetAreaIndexAt(from, true);
    const std::uint32_t b = world->GetAreaIndexAt(to, true);
    // Area 0 is refused as a destination before the equality test, so a step within area 0 fails
    // too, although leaving area 0 remains possible.
    if (b == 0 || a >= 160 || b >= 160) return false;
    if (a == b) return true;
    const S_AREA_LINK* link = FindAreaLinkTo(a, b);
    if (link == nullptr || !IsUsableLinkState(link->stateA[1])) return false;
    const std::uint8_t w = world->GetArea(a)->kind, v = world->GetArea(b)->kind;
    // The kinds make some links one-way: kind 3 may step to kind 2, but kind 2 may not step to
    // kind 3. Kind 1 reaches 1 and anything from 4 up; kinds not listed reach everything.
    switch (w) {
    case 1: return v == 1 || v >= 4;
    case 2: return v != 0 && v != 3;
    case 3: return v != 0;
    default: return true;
    }
}

bool AreCellsLinked(std::uint32_t ax, std::uint32_t az, std::uint32_t bx, std::uint32_t bz, std::uint32_t c, bool firstArea) {
    // Grid distance without diagonals: (0, 0) and (1, 1) are 2 apart and never linked. A cell is
    // linked to itself before the world or c is checked.
    const std::int64_t distance = std::llabs(static_cast<std::int64_t>(ax) - bx) + std::llabs(static_cast<std::int64_t>(az) - bz);
    if (distance == 0) return true;
    const CBattle* world = CBattle::GetInstance();
    if (distance > 1 || world == nullptr || c >= 4) return false;
    // Cells off the grid read cell (0, 0).
    const SFieldCell* cellA = GetFieldCell(world->GetCells(), ax, az);
    const SFieldCell* cellB = GetFieldCell(world->GetCells(), bx, bz);
    const std::uint8_t areaA = firstArea ? cellA->AreaA() : cellA->AreaB();
    const std::uint8_t areaB = firstArea ? cellB->AreaA() : cellB->AreaB();
    if (areaA == areaB) return true;
    const S_BATTLE_AREA* area = world->GetArea(areaA);
    if (area == nullptr) return false;
    const std::uint32_t i = GetAreaLinkIndex(*area, areaB);
    if (i >= S_BATTLE_AREA::kNoLink) return false;
    // Bytes 2..5 hold the first area's link masks and 6..9 the second's, one byte for each c. Bit
    // i refers to entry i of that area's link list, and the link's own state must agree, so a
    // single cell can close a link that is open for the area.
    const std::uint8_t mask = cellA->bytes[(firstArea ? 2 : 6) + c];
    return ((mask >> i) & 1u) != 0 && IsUsableLinkState(area->links[i].stateA[c]);
}

namespace {

// The area lookup the AI makes: the field cell's split decides between its two areas.
std::uint32_t DropQueryArea(const SFieldCell& cell, const Vector4& p) { return GetCellAreaIndex(cell, p, true); }

// The cell's link mask for the class of the area: the first area's when it is the
// cell's first area, else the second's.
std::uint8_t DropQueryMask(const SFieldCell& cell, std::uint32_t area, std::uint32_t c) {
    return cell.bytes[(cell.AreaA() == area ? 2 : 6) + c];
}

// Clamping keeps the probe on the field, so near the edge it can be closer than the distance asked
// for.
Vector4 DropQueryAhead(const Vector4& p, float yaw, float distance) {
    Vector4 out;
    PointOnCircleXZ(&out, &p, yaw, distance);
    ClampToBattleField(&out);
    return out;
}

} // namespace

bool IsDropToward(const Vector4& position, std::uint32_t c, float yaw, float distance) {
    if (c == 2) return false;
    const CBattle* world = CBattle::GetInstance();
    if (world == nullptr || c >= 4) return false;
    Vector4 probe = DropQueryAhead(position, yaw, distance);
    // The far side is examined from a fixed height, so its area and surface do not depend on how
    // high the walker stands.
    probe.y = 30000.0f;
    const SFieldCell* here = GetFieldCellAt(world->GetCells(), position);
    const SFieldCell* there = GetFieldCellAt(world->GetCells(), probe);
    if (here == nullptr || there == nullptr) return false;
    const std::uint32_t a = DropQueryArea(*here, position);
    const std::uint32_t b = DropQueryArea(*there, probe);
    if (a != b) {
        // Area 0's record stands in for an area the field does not have.
        const S_BATTLE_AREA* from = world->GetArea(a < 160 ? a : 0);
        const std::uint32_t i = from != nullptr ? GetAreaLinkIndex(*from, b) : S_BATTLE_AREA::kNoLink;
        // Without a link, or with this cell's mask bit clear, the areas are not connected here;
        // that is answered as no drop before any height is compared.
        if (i >= S_BATTLE_AREA::kNoLink) return false;
        if (((DropQueryMask(*here, a, c) >> i) & 1u) == 0) return false;
        const S_BATTLE_AREA* to = world->GetArea(b);
        // Link indices belong to one area's list, so the way back needs its own lookup in b's
        // record; i cannot be reused.
        const std::uint32_t j = to != nullptr ? GetAreaLinkIndex(*to, a) : S_BATTLE_AREA::kNoLink;
        if (j >= S_BATTLE_AREA::kNoLink) return true;
        // A one-way step down: the far side does not lead back.
        if (((DropQueryMask(*there, b, c) >> j) & 1u) == 0 && here->AreaA() != a) return true;
    }
    // The distance also serves as the height threshold. With distance 200 and y 500, a surface at
    // 250 is a drop (500 > 450), one at 300 is not.
    return position.y > GetTopSurfaceHeight(probe) + distance;
}

// With advance the start moves 100 units forward first, so the probe lies 300 units from the
// position instead of 200, unless the field edge clamps it.
bool IsDropAhead(const Vector4& position, std::uint32_t c, float yaw, bool advance) {
    return IsDropToward(advance ? DropQueryAhead(position, yaw, 100.0f) : position, c, yaw, 200.0f);
}

bool IsRayBlockedToward(const Vector4& position, float yaw, float distance) {
    Vector4 to;
    PointOnCircleXZ(&to, &position, yaw, distance);
    Vector4 hit{}, normal{};
    const std::int32_t id = CastCollisionRay(&hit, &normal, position, to, 24, nullptr);
    // Only ids 0..1023 count as blocking; any other result reads as a free ray. The hit point and
    // normal are not used.
    return id >= 0 && id < 1024;
}

// Scores how enclosed a cell is, using the second areas and c = 3. A side that cannot be entered
// adds 3; an enterable one adds 1 for each closed flank, so the most is 12, or 72000. Corner cell
// (0, 0) with everything else open gets 3 + 3 + 1 + 1 = 8, or 48000.
float GetCellWallPenalty(std::uint32_t x, std::uint32_t z) {
    static constexpr std::int32_t kSides[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    auto inGrid = [](std::int64_t v) { return v >= 0 && v < 128; };
    std::uint32_t count = 0;
    for (const auto& side : kSides) {
        // Signed 64 bits turn the neighbour of column 0 into -1, which inGrid rejects, instead of
        // a wrapped index.
        const std::int64_t nx = static_cast<std::int64_t>(x) + side[0];
        const std::int64_t nz = static_cast<std::int64_t>(z) + side[1];
        if (!inGrid(nx) || !inGrid(nz) ||
            !AreCellsLinked(x, z, static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(nz), 3, false)) {
            count += 3;
            continue;
        }
        for (const std::int32_t flank : {-1, 1}) {
            // Flanks lie across the direction of the side: for side (1, 0) they are the
            // neighbour's cells at z - 1 and z + 1.
            const std::int64_t fx = side[0] != 0 ? nx : nx + flank;
            const std::int64_t fz = side[0] != 0 ? nz + flank : nz;
            if (!inGrid(fx) || !inGrid(fz) ||
                !AreCellsLinked(static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(nz), static_cast<std::uint32_t>(fx),
                                static_cast<std::uint32_t>(fz), 3, false))
                ++count;
        }
    }
    return static_cast<float>(count * 6000);
}

float GetRouteStepCost(std::uint32_t seed, std::uint32_t ax, std::uint32_t az, std::uint32_t bx, std::uint32_t bz) {
    // This seed value selects the plain grid distance between the cells.
    if (seed == 0xFFFFFFFFu) {
        const std::int64_t d = std::llabs(static_cast<std::int64_t>(ax) - bx) + std::llabs(static_cast<std::int64_t>(az) - bz);
        return static_cast<float>(d);
    }
    // A repeatable pseudo-random cost from 0 to 2999 that depends on the seed and the destination
    // cell only, so a cell costs the same from whichever side it is entered. Unsigned wrap-around
    // is part of the mixing. Seed 0 and cell (0, 0) give h = 0, v = 12345 and cost 345.
    const std::uint32_t h = (seed + 320u * bx + 1040u * bz) * 1043968403u;
    const std::uint32_t v = (12345u - h) & 0x7FFFFFFFu;
    return static_cast<float>(v % 3000u);
}

// Walks from the centre of the start cell towards the goal cell, moving each time to the nearer of
// the next x and z cell borders and asking the stage about passage between cells.
bool IsStageGridLineClear(const Vector4& from, const Vector4& to) {
    const std::uint32_t sx = FieldQueryCell(from.x, kStageCellSize), sz = FieldQueryCell(from.z, kStageCellSize);
    const std::uint32_t ex = FieldQueryCell(to.x, kStageCellSize), ez = FieldQueryCell(to.z, kStageCellSize);
    // Off the field there is no stage cell to walk.
    if (sx > 255 || sz > 255 || ex > 255 || ez > 255) return false;
    const IBattleServices& stage = GetBattleServices();
    const float dx = static_cast<float>(static_cast<std::int32_t>(ex) - static_cast<std::int32_t>(sx));
    const float dz = static_cast<float>(static_cast<std::int32_t>(ez) - static_cast<std::int32_t>(sz));
    float px = static_cast<float>(sx) + 0.5f, pz = static_cast<float>(sz) + 0.5f;
    // Aims slightly past the border so that truncation lands in the next cell: from 5.5 the target
    // is about 6.00001 going up and 4.99999 going down. Stopping exactly on 5.0 when going down
    // would still read as cell 5.
    auto boundary = [](float p, float d) {
        const float t = std::trunc(p);
        return d > 0.0f ? t + 1.0000119f : (d < 0.0f ? t - 1.1920929e-5f : t);
    };
    // Compares by direction instead of equality, so passing the goal on one axis still counts as
    // arrival there; an axis without movement is always satisfied.
    auto reached = [](float n, float e, float d) { return d < 0.0f ? n <= e : (d > 0.0f ? n >= e : true); };
    for (int step = 0; step < 100; ++step) {
        const std::uint32_t cx = WalkCell(px), cz = WalkCell(pz);
        const float bx = boundary(px, dx), bz = boundary(pz, dz);
        // An axis without movement gets the largest float, so the other axis is always nearer and
        // nothing is divided by zero.
        const float tx = dx != 0.0f ? (bx - px) / dx : 3.4028235e38f;
        const float tz = dz != 0.0f ? (bz - pz) / dz : 3.4028235e38f;
        if (tz > tx) {
            px += dx * tx;
            pz += dz * tx;
        } else if (tx > tz) {
            px += dx * tz;
            pz += dz * tz;
        } else {
            px += dx * tx;
            pz += dz * tx;
            if (!stage.CanPassStageCells(cx, cz, WalkCell(bx), WalkCell(pz)) &&
                !stage.CanPassStageCells(cx, cz, WalkCell(px), WalkCell(bz)))
                return false;
        }
        const std::uint32_t nx = WalkCell(px), nz = WalkCell(pz);
        if (reached(static_cast<float>(nx), static_cast<float>(ex), dx) && reached(static_cast<float>(nz), static_cast<float>(ez), dz))
            return true;
        if (!stage.CanPassStageCells(cx, cz, nx, nz)) return false;
    }
    // The walk is limited to 100 moves; if none of them was refused by then, the line counts as
    // clear.
    return true;
}

// Highest of model ground, terrain and water, never below 0. Off the field it is also 0, so the
// value alone does not tell the two cases apart.
float GetTopSurfaceHeight(const Vector4& p) {
    if (!IsInsideBattleField(p)) return 0.0f;
    const IBattleServices& stage = GetBattleServices();
    float top = std::fmax(0.0f, std::fmax(stage.GetModelGroundHeight(p), stage.GetTerrainHeight(p.x, p.z)));
    float water = 0.0f;
    if (stage.GetWaterHeight(p, &water)) top = std::fmax(top, water);
    return top;
}

float GetFieldTerrainHeight(const Vector4& p) {
    if (!IsInsideBattleField(p)) return 0.0f;
    const float h = GetBattleServices().GetTerrainHeight(p.x, p.z);
    // Written as a positive test so that a height that is not a number becomes 0, just like a
    // negative one.
    return h > 0.0f ? h : 0.0f;
}

// Whole-unit variant that starts from the stage's cell value instead of the model ground.
// Fractions are cut, so terrain at 12.9 counts as 12 and does not beat a cell value of 12.
std::uint32_t GetTopSurfaceHeightInt(const Vector4& p) {
    if (!IsInsideBattleField(p)) return 0;
    const IBattleServices& stage = GetBattleServices();
    auto whole = [](float h) -> std::uint32_t {
        std::int64_t t = 0;
        // A height below the ground is no height: read unsigned it would top every other.
        return TruncateFieldCoordinate(h, &t) && t > 0 ? static_cast<std::uint32_t>(t) : 0u;
    };
    std::uint32_t top = stage.GetStageCellValue(p);
    const std::uint32_t terrain = whole(stage.GetTerrainHeight(p.x, p.z));
    if (terrain > top) top = terrain;
    float water = 0.0f;
    if (stage.GetWaterHeight(p, &water) && whole(water) > top) top = whole(water);
    return top;
}

bool IsAreaState1(std::uint32_t area) { return IsAreaStateOf(area, 1); }
bool IsAreaState3(std::uint32_t area) { return IsAreaStateOf(area, 3); }
bool IsAreaState5(std::uint32_t area) { return IsAreaStateOf(area, 5); }

std::uint32_t FindGimmickUnder(const Vector4& point, std::uint8_t option) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // 999 is the answer for no gimmick lookup, given while battle flag 50 is clear.
    if (env == nullptr || !env->IsBattleFlagSet(50)) return 999;
    // A local probe: the AI worker and the stepping thread may ask at once.
    const Vector4 probe = {point.x, 30000.0f, point.z, 1.0f};
    return GetBattleServices().FindGimmickBelow(probe, option);
}

std::uint32_t FindGimmickUnderAlways(const Vector4& point) { return FindGimmickUnder(point, 1); }

// The outputs get their defaults first, so each early return leaves a complete result; area 160
// means none.
void GetGimmickPlacement(float* yaw, Vector4* position, std::uint32_t* area, std::uint32_t gimmick) {
    *yaw = 0.0f;
    *position = {0.0f, 0.0f, 0.0f, 1.0f};
    *area = 160;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || !env->IsBattleFlagSet(50)) return;
    Vector4 at{}, rotation{};
    if (!GetBattleServices().GetGimmickTransform(gimmick, &at, &rotation)) return;
    // Needed before the table access below, which has no bounds check: clamped coordinates give
    // cells 0..127, so the record index is at most 127 * 128 + 127 = 16383.
    ClampToBattleField(&at);
    *position = at;
    *yaw = rotation.y;
    const CBattle* battle = CBattle::GetInstance();
    // Position and yaw are already written here; without a cell table only the area stays at 160.
    if (battle == nullptr || battle->GetCells() == nullptr) return;
    const SFieldCellPos c = PositionToFieldCell(at.x, at.z);
    const SFieldCell& cell = battle->GetCells()[FieldRecordIndex(c.x, c.z)];
    // A split cell's second area, unless it names none (0 counts as none here).
    const std::uint8_t second = cell.AreaB();
    *area = second != 0 && second < 160 ? second : cell.AreaA();
}

float GetFieldModelGroundHeight(const Vector4& p) {
    if (!IsInsideBattleField(p)) return 0.0f;
    const float h = GetBattleServices().GetModelGroundHeight(p);
    return h > 0.0f ? h : 0.0f;
}

float GetFieldWaterHeight(const Vector4& p) {
    if (!IsInsideBattleField(p)) return 0.0f;
    float water = 0.0f;
    // No water and a water level below 0 both read as 0.
    return GetBattleServices().GetWaterHeight(p, &water) && water > 0.0f ? water : 0.0f;
}

bool IsModelGroundOnTop(const Vector4& p) {
    const float ground = GetFieldModelGroundHeight(p);
    // Ties go to the model ground. Where all three heights are 0, the answer rests on
    // CanPlaceUnitAt alone.
    if (GetFieldTerrainHeight(p) > ground || GetFieldWaterHeight(p) > ground) return false;
    return !GetBattleServices().CanPlaceUnitAt(p);
}

bool IsWaterOnTop(const Vector4& point) {
    const Vector4 high = {point.x, 30000.0f, point.z, 1.0f};
    const float water = GetFieldWaterHeight(high);
    // Strictly higher, so water level with the ground does not count, and neither does a point off
    // the field, where all heights are 0.
    return water > GetFieldTerrainHeight(high) && water > GetFieldModelGroundHeight(high);
}

// Sine on x and cosine on z match the yaw from GetYawTo. The point is not clamped: beyond the
// field edge the answer is false.
bool IsWaterOnTopToward(const Vector4& position, float yaw, float distance) {
    float s = 0.0f, c = 0.0f;
    SinCos(yaw, &s, &c);
    // A local probe: the AI worker and the stepping thread may ask at once.
    return IsWaterOnTop({position.x + s * distance, position.y, position.z + c * distance, 1.0f});
}

// Samples the cell at two points 62 units either side of its centre along x; cell (0, 0) is tested
// at x 63 and 187, both with z 125. A nonzero requireBoth needs both blocked, zero needs just one.
bool TestStageCellAttribute(std::uint32_t cellX, std::uint32_t cellZ, std::int8_t requireBoth) {
    const float cx = static_cast<float>(cellX) * 250.0f + 125.0f;
    const float cz = static_cast<float>(cellZ) * 250.0f + 125.0f;
    const IBattleServices& stage = GetBattleServices();
    const bool a = stage.IsStageAttributeBlocked({cx - 62.0f, 0.0f, cz, 1.0f});
    const bool b = stage.IsStageAttributeBlocked({cx + 62.0f, 0.0f, cz, 1.0f});
    return requireBoth != 0 ? a && b : a || b;
}
