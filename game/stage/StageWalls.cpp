/*
 * Turns the area grid's cell codes into wall segments in the ground plane and tests moving spheres
 * and rays against them. BuildWalls reads each cell with its four neighbours, and AddWall hangs
 * each segment on the chain of its cell, so queries visit only cells near the path. SweepSphere
 * finds the nearest contact and pushes the sphere off it; MoveSphere sweeps up to twice, to settle
 * corners, and can then check the result against the area data. RaycastWalls follows the same
 * chains with a plain line test. The chains must be built or reset before any query.
 */
#include "game/stage/StageWalls.h"

#include "game/stage/StageAreaData.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kWallEpsilon = 1.1920929e-5f;
constexpr float kWallFieldSize = 64000.0f;
constexpr float kWallCellSize = 500.0f;
constexpr float kDiagonal = 0.70710677f;

// End points of each type relative to the cell corner, in cells: {x0, z0, x1, z1}.
constexpr float kWallEnds[8][4] = {{0, 0, 1, 0}, {1, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 1, 1},
                                   {0, 1, 1, 0}, {0, 0, 1, 1}, {1, 1, 0, 0}, {1, 0, 0, 1}};
// Each normal points from the wall into the open part of its cell: type 0 lies on the low z edge
// and faces +z, type 4 runs from (0, 1) to (1, 0) and faces +x +z.
constexpr float kWallNormals[8][2] = {{0, 1},          {0, -1},         {1, 0},           {-1, 0},
                                      {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal}, {kDiagonal, -kDiagonal},
                                      {-kDiagonal, -kDiagonal}};

// The edge layer's codes by edge direction: {own, right, left, below, above} for a
// split of 0, for the split pair that cuts a corner, and for any other split.
struct SEdgeCodes {
    std::uint8_t plain[5];
    std::uint8_t splitA, splitB;
    std::uint8_t corner[5];
    bool anySplit;
};
// Direction 1 closes right and below, giving walls of types 3 and 1; with a split of 3 or 4 its
// own code 5 replaces both by the one diagonal of type 7.
constexpr SEdgeCodes kEdgeCodes[8] = {
    {{0, 0, 0, 1, 0}, 0, 0, {}, true},          {{0, 1, 0, 1, 0}, 3, 4, {5, 0, 0, 0, 0}, false},
    {{0, 1, 0, 0, 0}, 0, 0, {}, true},          {{0, 1, 0, 0, 1}, 1, 2, {3, 0, 0, 0, 0}, false},
    {{0, 0, 0, 0, 1}, 0, 0, {}, true},          {{0, 0, 1, 0, 1}, 3, 4, {4, 0, 0, 0, 0}, false},
    {{0, 0, 1, 0, 0}, 0, 0, {}, true},          {{0, 0, 1, 1, 0}, 1, 2, {2, 0, 0, 0, 0}, false},
};

bool WallCodeIn(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return code == a || code == b || code == c;
}

// Closest points of two 2D segments p + s (q - p) and a + t (b - a): s and t in [0, 1].
void WallClosestParams(float px, float pz, float qx, float qz, float ax, float az, float bx, float bz, float* s,
                       float* t) {
    const float d1x = qx - px, d1z = qz - pz, d2x = bx - ax, d2z = bz - az;
    const float rx = px - ax, rz = pz - az;
    // a and e are squared lengths, so a segment shorter than about 0.0035 counts as a point.
    const float a = d1x * d1x + d1z * d1z, e = d2x * d2x + d2z * d2z, f = d2x * rx + d2z * rz;
    auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    if (a <= kWallEpsilon && e <= kWallEpsilon) {
        *s = *t = 0.0f;
        return;
    }
    if (a <= kWallEpsilon) {
        *s = 0.0f;
        *t = clamp01(f / e);
        return;
    }
    const float c = d1x * rx + d1z * rz;
    if (e <= kWallEpsilon) {
        *t = 0.0f;
        *s = clamp01(-c / a);
        return;
    }
    const float b = d1x * d2x + d1z * d2z;
    const float denom = a * e - b * b;
    float sv = denom != 0.0f ? clamp01((b * f - c * e) / denom) : 0.0f;
    float tv = (b * sv + f) / e;
    // Clamping t moves the point on the second segment to one of its ends, so s is solved again
    // for that end.
    if (tv < 0.0f) {
        tv = 0.0f;
        sv = clamp01(-c / a);
    } else if (tv > 1.0f) {
        tv = 1.0f;
        sv = clamp01((b - c) / a);
    }
    *s = sv;
    *t = tv;
}

struct SWallContact {
    // Where the path meets the wall, or the path's end when only the radius reaches the wall.
    Vector4 point;
    Vector4 normal;
    float distance;
};

// 0 no contact, 1 a contact near or touching the wall, 2 the path crosses it.
std::int32_t TestWallContact(const SStageWall& w, const Vector4& from, const Vector4& to, float radius,
                             std::int32_t exclude, std::int32_t mask, SWallContact* out) {
    if (w.index == exclude || (mask & w.mask) == 0) return 0;
    const float nx = kWallNormals[w.type][0], nz = kWallNormals[w.type][1];
    // A one-sided wall is ignored when the step goes along its normal, so a sphere can leave it:
    // for a wall facing +z, a step from z 100 to 120 gives -20 and passes.
    if (w.mask != CStageWalls::kBothSidesMask && (from.x - to.x) * nx + (from.z - to.z) * nz < 0.0f) return 0;
    float s = 0.0f, t = 0.0f;
    WallClosestParams(from.x, from.z, to.x, to.z, w.x0, w.z0, w.x1, w.z1, &s, &t);
    const Vector4 path{from.x + s * (to.x - from.x), from.y + s * (to.y - from.y), from.z + s * (to.z - from.z), 1.0f};
    const float wx = w.x0 + t * (w.x1 - w.x0), wz = w.z0 + t * (w.z1 - w.z0);
    const float ex = path.x - wx, ez = path.z - wz;
    const float d = std::sqrt(ex * ex + ez * ez);
    const Vector4 wallNormal{nx, 0.0f, nz, 0.0f};
    if (d <= kWallEpsilon) {
        // Closest points that coincide: the path meets the wall line here.
        *out = {path, wallNormal, 0.0f};
        const bool crosses = s > 0.0f && s < 1.0f;
        return crosses ? 2 : 1;
    }
    // A radius equal to the distance is no contact. The normal below runs from the wall to the
    // path, so at a wall's end it turns round the tip instead of staying square to the wall.
    if (!(radius > d)) return 0;
    *out = {to, {ex / d, 0.0f, ez / d, 0.0f}, d};
    return 1;
}

float WallHorizontalDistance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool IsInsideWallField(const Vector4& p) {
    return p.x >= 0.0f && p.x < kWallFieldSize && p.z >= 0.0f && p.z < kWallFieldSize;
}

std::int32_t WallCellOf(float coordinate) {
    const float c = std::floor(coordinate / kWallCellSize);
    // Clamped before the conversion, since converting a float too large for the integer is
    // undefined. Both -1 and 128 mean outside the grid.
    return c < -1.0f ? -1 : (c > 128.0f ? 128 : static_cast<std::int32_t>(c));
}

} // namespace

void CStageWalls::Reset() {
    for (std::uint32_t& head : m_heads) head = kNone;
    m_count = 0;
}

Vector4 CStageWalls::GetWallNormal(std::int32_t type) {
    if (type < 0 || type > 7) return {0.0f, 1.0f, 0.0f, 0.0f};
    return {kWallNormals[type][0], 0.0f, kWallNormals[type][1], 0.0f};
}

// Takes the sign of the offset's dot product with the type's normal, left unscaled because only
// the sign counts. A point on the line is not behind.
bool CStageWalls::IsBehindWall(std::int32_t type, float dx, float dz) {
    switch (type) {
    case 0: return dz < 0.0f;
    case 1: return dz > 0.0f;
    case 2: return dx < 0.0f;
    case 3: return dx > 0.0f;
    case 4: return dx + dz < 0.0f;
    case 5: return dz - dx < 0.0f;
    case 6: return dx - dz < 0.0f;
    case 7: return -dx - dz < 0.0f;
    default: return false;
    }
}

// Type 4 at column 2, row 1 runs from (1000, 1000) to (1500, 500). The answer is kNone once the
// table is full or an argument is out of range.
std::uint32_t CStageWalls::AddWall(std::uint32_t column, std::uint32_t row, std::int32_t type, std::int32_t mask) {
    if (m_count >= kMaxWalls || column >= kCells || row >= kCells || type < 0 || type > 7) return kNone;
    const std::uint32_t i = m_count++;
    const float cx = static_cast<float>(column) * kWallCellSize, cz = static_cast<float>(row) * kWallCellSize;
    const float* e = kWallEnds[type];
    m_walls[i] = {cx + e[0] * kWallCellSize, cz + e[1] * kWallCellSize, cx + e[2] * kWallCellSize,
                  cz + e[3] * kWallCellSize, type, kNone, static_cast<std::int32_t>(i), mask};
    // Appended at the tail, so a chain keeps the order of adding, which decides between equally
    // near walls in the queries.
    std::uint32_t* link = &m_heads[row * kCells + column];
    while (*link != kNone) link = &m_walls[*link].next;
    *link = i;
    return i;
}

// Code 0 is open, 1 is closed, and 2 to 5 are cut by a diagonal with the open half towards +x -z,
// -x +z, +x +z and -x -z in turn.
void CStageWalls::AddCellWalls(std::uint32_t column, std::uint32_t row, std::uint32_t k, std::uint32_t right,
                               std::uint32_t left, std::uint32_t below, std::uint32_t above, std::int32_t mask) {
    switch (k) {
    case 4: (void)AddWall(column, row, 4, mask); break;
    case 3: (void)AddWall(column, row, 5, mask); break;
    case 2: (void)AddWall(column, row, 6, mask); break;
    case 5: (void)AddWall(column, row, 7, mask); break;
    default: break;
    }
    // A straight wall needs this cell open at the shared edge and the neighbour closed there: own
    // code 0 and right code 1 give type 3, facing back into this cell. Seen from the closed side
    // the same edge adds nothing, so it is not walled twice.
    if (WallCodeIn(k, 0, 2, 4) && WallCodeIn(right, 1, 2, 4)) (void)AddWall(column, row, 3, mask);
    if (WallCodeIn(k, 0, 3, 5) && WallCodeIn(left, 1, 3, 5)) (void)AddWall(column, row, 2, mask);
    if (WallCodeIn(k, 0, 3, 4) && WallCodeIn(below, 1, 3, 4)) (void)AddWall(column, row, 1, mask);
    if (WallCodeIn(k, 0, 2, 5) && WallCodeIn(above, 1, 2, 5)) (void)AddWall(column, row, 0, mask);
}

void CStageWalls::BuildWalls(const CStageAreaData& area) {
    Reset();
    const std::uint32_t w = area.GetWidth(), h = area.GetHeight();
    // A neighbour outside the grid is closed (code 1).
    auto code = [&](std::int64_t c, std::int64_t r, std::uint32_t shift) -> std::uint32_t {
        if (c < 0 || r < 0 || c >= w || r >= h) return 1;
        return (area.GetCell(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r)).WallCodes() >> shift) & 15u;
    };
    for (std::uint32_t row = 0; row < h && row < kCells; ++row) {
        for (std::uint32_t column = 0; column < w && column < kCells; ++column) {
            // The two 4-bit layers are built separately. The low one gets mask 6 and the high one
            // 2, so a query with mask 4 meets only the low layer and one with mask 2 meets both.
            for (const std::uint32_t shift : {0u, 4u}) {
                const std::uint32_t k = code(column, row, shift), right = code(column + 1, row, shift),
                                    left = code(static_cast<std::int64_t>(column) - 1, row, shift),
                                    below = code(column, row + 1, shift),
                                    above = code(column, static_cast<std::int64_t>(row) - 1, shift);
                if (k == 1 && right == 1 && left == 1 && below == 1 && above == 1) continue;
                AddCellWalls(column, row, k, right, left, below, above, shift == 0 ? 6 : 2);
            }
            const SStageAreaCell& cell = area.GetCell(column, row);
            if (cell.Value13() != 0 || cell.Value14() > 7) continue;
            const SEdgeCodes& edge = kEdgeCodes[cell.Value14()];
            const std::uint8_t split = cell.AreaKindTriple()[0];
            const std::uint8_t* codes = edge.plain;
            static constexpr std::uint8_t kNoEdge[5] = {};
            // A split outside the pair selects codes that are all 0, which yield no wall.
            if (split != 0 && !edge.anySplit) codes = split == edge.splitA || split == edge.splitB ? edge.corner : kNoEdge;
            AddCellWalls(column, row, codes[0], codes[1], codes[2], codes[3], codes[4], cell.Value15() == 0 ? 8 : 16);
        }
    }
}

// The wall index is read first as the wall to ignore, with -1 ignoring none, and then overwritten
// with the wall met. Without a contact the position is the path's end.
bool CStageWalls::SweepSphere(const Vector4& from, const Vector4& to, float radius, Vector4* position,
                              Vector4* normal, std::int32_t* wallIndex, std::int32_t mask, std::uint8_t* marks) const {
    *position = to;
    if (!std::isfinite(from.x) || !std::isfinite(from.z) || !std::isfinite(to.x) || !std::isfinite(to.z) ||
        !std::isfinite(radius))
        return false;
    const float dx = to.x - from.x, dz = to.z - from.z;
    if (std::sqrt(dx * dx + dz * dz) < kWallEpsilon) return false;
    std::uint8_t ownMarks[kMarkBytes];
    std::uint8_t* visited = marks != nullptr ? marks : ownMarks;
    // One bit per cell, so a cell covered at several stops of the walk is tested once; otherwise
    // the same crossing would be summed twice. A caller's buffer must hold kMarkBytes.
    std::memset(visited, 0, kMarkBytes);
    const std::int32_t exclude = *wallIndex;
    const float r = radius > 0.0f ? radius : 0.0f;
    float bestDistance = kWallFieldSize, bestPointDistance = kWallFieldSize;
    Vector4 sumPoint{}, sumNormal{};
    std::uint32_t count = 0;
    auto visitCell = [&](std::uint32_t column, std::uint32_t row) {
        const std::uint32_t bit = row * kCells + column;
        if ((visited[bit >> 3] & (1u << (bit & 7))) != 0) return;
        visited[bit >> 3] = static_cast<std::uint8_t>(visited[bit >> 3] | (1u << (bit & 7)));
        for (std::uint32_t i = m_heads[bit]; i != kNone; i = m_walls[i].next) {
            SWallContact c{};
            if (TestWallContact(m_walls[i], from, to, r, exclude, mask, &c) == 0) continue;
            // Once a crossing is found bestDistance is 0, and contacts by radius alone drop out
            // here.
            if (c.distance > bestDistance + kWallEpsilon) continue;
            if (std::fabs(c.distance) <= kWallEpsilon) {
                const float p = WallHorizontalDistance(c.point, from);
                // Walls met equally far from the start are averaged, as at a corner: normals (0,
                // 1) and (-1, 0) in x and z give (-0.707, 0.707). The index stays that of the
                // first.
                if (std::fabs(p - bestPointDistance) <= kWallEpsilon) {
                    sumPoint = {sumPoint.x + c.point.x, sumPoint.y + c.point.y, sumPoint.z + c.point.z, 1.0f};
                    sumNormal = {sumNormal.x + c.normal.x, 0.0f, sumNormal.z + c.normal.z, 0.0f};
                    ++count;
                    continue;
                }
                if (!(p < bestPointDistance)) continue;
                bestPointDistance = p;
                bestDistance = 0.0f;
            } else {
                bestDistance = c.distance;
            }
            sumPoint = c.point;
            sumNormal = c.normal;
            count = 1;
            *wallIndex = m_walls[i].index;
        }
    };
    // Walk the cells the sphere passes, boundary by boundary along the path; the grid
    // bounds the walk (at most one step per column and row crossed).
    float t = 0.0f;
    for (std::uint32_t step = 0; step < 4 * kCells + 4; ++step) {
        const float x = from.x + t * dx, z = from.z + t * dz;
        const std::int32_t c0 = WallCellOf(x - r), c1 = WallCellOf(x + r), r0 = WallCellOf(z - r), r1 = WallCellOf(z + r);
        for (std::int32_t row = r0 < 0 ? 0 : r0; row <= (r1 > 127 ? 127 : r1); ++row)
            for (std::int32_t column = c0 < 0 ? 0 : c0; column <= (c1 > 127 ? 127 : c1); ++column)
                visitCell(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row));
        if (t >= 1.0f - kWallEpsilon) break;
        if (WallCellOf(x) < 0 || WallCellOf(x) > 127 || WallCellOf(z) < 0 || WallCellOf(z) > 127) break;
        float next = 1.0f;
        for (const std::int32_t axis : {0, 1}) {
            const float d = axis == 0 ? dx : dz, p = axis == 0 ? x : z, o = axis == 0 ? from.x : from.z;
            if (d == 0.0f) continue;
            // Finds the next cell border in the direction of travel. Going down from exactly 1000,
            // the floor gives 1000 itself, so one more cell is taken off, to 500.
            float boundary = std::floor(p / kWallCellSize) * kWallCellSize;
            if (d > 0.0f) boundary += kWallCellSize;
            else if (boundary >= p) boundary -= kWallCellSize;
            const float tb = (boundary - o) / d;
            if (tb > t && tb < next) next = tb;
        }
        t = next > t + kWallEpsilon ? next : t + kWallEpsilon;
        if (t > 1.0f) t = 1.0f;
    }
    if (count == 0) return false;
    Vector4 point = sumPoint, n = sumNormal;
    if (count > 1) {
        const float inv = 1.0f / static_cast<float>(count);
        point = {point.x * inv, point.y * inv, point.z * inv, 1.0f};
        const float length = std::sqrt(n.x * n.x + n.z * n.z);
        // Opposite normals can cancel; the sum then stays zero instead of being divided by a zero
        // length.
        if (length > 0.0f) n = {n.x / length, 0.0f, n.z / length, 0.0f};
    }
    // With radius 50, a wall 30 away pushes by 20 and a crossed wall by the full 50. The minimum
    // of 0.1 applies when the radius barely reaches or is 0.
    const float push = r - bestDistance > 0.1f ? r - bestDistance : 0.1f;
    *position = {point.x + n.x * push, point.y, point.z + n.z * push, 1.0f};
    if (normal != nullptr) *normal = n;
    return true;
}

bool CStageWalls::MoveSphere(const Vector4& from, const Vector4& to, float radius, Vector4* position, Vector4* normal,
                             std::int32_t* wallType, std::int32_t* wallMask, std::int32_t mask, bool adjust,
                             std::uint8_t* marks) const {
    if (wallType != nullptr) *wallType = 8;
    if (wallMask != nullptr) *wallMask = 0;
    // Here the position is left unwritten, unlike at the next early return.
    if (!IsInsideWallField(from) || !IsInsideWallField(to)) return false;
    *position = to;
    if (WallHorizontalDistance(from, to) < kWallEpsilon) return false;
    std::int32_t wall = -1;
    Vector4 first{}, n{};
    if (!SweepSphere(from, to, radius, &first, &n, &wall, mask, marks)) return false;
    std::int32_t last = wall;
    Vector4 result = first;
    Vector4 second{}, n2{};
    // The push off the first wall may have carried the sphere into another. The path to the pushed
    // position is swept again without the first wall, and a contact there replaces the first
    // result.
    if (SweepSphere(from, first, radius, &second, &n2, &wall, mask, marks)) {
        result = second;
        n = n2;
        last = wall;
    }
    if (normal != nullptr) *normal = n;
    if (last >= 0 && static_cast<std::uint32_t>(last) < m_count) {
        if (wallType != nullptr) *wallType = m_walls[last].type;
        if (wallMask != nullptr) *wallMask = m_walls[last].mask;
    }
    if (adjust && m_area != nullptr) {
        const std::int32_t kind = m_area->GetAreaKind(result);
        // Kind 13 is open only to a mask of exactly 4. A result on a closed kind cancels the step,
        // and one under 3 units from the start keeps the start's x and z but takes the target's
        // height. Both cases still return true with the wall reported.
        const bool closed = kind == 3 || kind == 7 || kind == 15 || (mask != 4 && kind == 13);
        if (closed)
            result = from;
        else if (WallHorizontalDistance(result, from) < 3.0f)
            result = {from.x, to.y, from.z, from.w};
    }
    *position = result;
    return true;
}

// Unlike the sweep, this ignores which way a wall faces and leaves none out by index.
bool CStageWalls::RaycastWalls(const Vector4& from, const Vector4& to, Vector4* hit, Vector4* normal,
                               std::int32_t* wallType, std::int32_t mask, float tolerance) const {
    *hit = to;
    const float dx = to.x - from.x, dz = to.z - from.z;
    if (!(std::fabs(std::sqrt(dx * dx + dz * dz)) > kWallEpsilon)) return false;
    const float cells[4] = {from.x * 0.002f, to.x * 0.002f, from.z * 0.002f, to.z * 0.002f};
    for (const float c : cells)
        if (!(c >= 0.0f && c < 128.0f)) return false;
    const auto c0 = static_cast<std::uint32_t>(std::fmin(cells[0], cells[1]));
    const auto c1 = static_cast<std::uint32_t>(std::fmax(cells[0], cells[1]));
    const auto r0 = static_cast<std::uint32_t>(std::fmin(cells[2], cells[3]));
    const auto r1 = static_cast<std::uint32_t>(std::fmax(cells[2], cells[3]));
    float best = kWallFieldSize;
    bool found = false;
    for (std::uint32_t row = r0; row <= r1; ++row) {
        for (std::uint32_t column = c0; column <= c1; ++column) {
            for (std::uint32_t i = m_heads[row * kCells + column]; i != kNone; i = m_walls[i].next) {
                const SStageWall& w = m_walls[i];
                if ((w.mask & mask) == 0) continue;
                const float ex = w.x1 - w.x0, ez = w.z1 - w.z0;
                // Solves from + s * d = wall start + u * e by cross products. From (100, 250) to
                // (900, 250) against an edge from (500, 0) to (500, 500), cross is 400000, s and u
                // are both 0.5, and the hit lies at x = 500.
                const float cross = dx * ez - dz * ex;
                if (std::fabs(cross) <= kWallEpsilon) continue;
                const float qx = w.x0 - from.x, qz = w.z0 - from.z;
                const float s = (qx * ez - qz * ex) / cross;
                const float u = (qx * dz - qz * dx) / cross;
                // The tolerance is a fraction of each length, not a distance: 0.01 lengthens a
                // straight wall of 500 by 5 at either end.
                if (s < -tolerance || s > 1.0f + tolerance || u < -tolerance || u > 1.0f + tolerance) continue;
                const Vector4 point{from.x + s * dx, from.y + s * (to.y - from.y), from.z + s * dz, 1.0f};
                const float distance = WallHorizontalDistance(point, from);
                if (!(distance < best)) continue;
                best = distance;
                found = true;
                *hit = point;
                if (normal != nullptr) *normal = GetWallNormal(w.type);
                if (wallType != nullptr) *wallType = w.type;
            }
        }
    }
    return found;
}
