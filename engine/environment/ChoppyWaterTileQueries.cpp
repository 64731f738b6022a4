/*
 * Answers height and normal queries against the complete vertex image of a tile that repeats in x
 * and z. GetHeight and GetHeightAndNormal treat the grid as undisplaced and blend the four corners
 * of the cell under the point. The two surface queries share FindWaterSurface, which starts from
 * that same cell, walks across neighbours until a displaced cell seems to enclose the point, then
 * weighs the corners of the triangle that holds it. Queries read the image in place, so the
 * buffers must not be swapped while one runs.
 */
#include "engine/collision/ClosestPoint.h"
#include "engine/collision/ShapeOps.h"
#include "engine/environment/ChoppyWaterTile.h"
#include "engine/environment/WaterSurfaceCell.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

constexpr float kWaterWeightTolerance = 1.19209e-05f;

// Cell i along x and j along z, with tx and tz the fractions of the way across it.
struct WaterCellLocation {
    std::uint32_t i, j;
    float tx, tz;
};

// A cell index in 0 .. count - 1 from a cell coordinate of any size; values that are not
// finite take cell 0, so a query never indexes outside the image.
void LocateWaterAxis(float f, std::uint32_t count, std::uint32_t* index, float* t) {
    // A tile size of 0 makes the caller divide by zero and ends up here.
    if (!std::isfinite(f)) {
        *index = 0;
        *t = 0.0f;
        return;
    }
    // fmod keeps the sign of its input, so negative cells are shifted up by one period. With count
    // 64, f = -0.25 gives whole = -1, cell 63 and t = 0.75.
    const float whole = std::floor(f);
    float cell = std::fmod(whole, static_cast<float>(count));
    if (cell < 0.0f) cell += static_cast<float>(count);
    std::uint32_t i = static_cast<std::uint32_t>(cell);
    *index = i < count ? i : count - 1;
    *t = f - whole;
}

WaterCellLocation LocateWaterCell(const CChoppyWaterTileCommon& tile, const Vector4& position) {
    WaterCellLocation at{};
    LocateWaterAxis(static_cast<float>(tile.m_nResolutionX) * position.x / tile.m_fSizeX, tile.m_nResolutionX, &at.i,
                    &at.tx);
    LocateWaterAxis(static_cast<float>(tile.m_nResolutionZ) * position.z / tile.m_fSizeZ, tile.m_nResolutionZ, &at.j,
                    &at.tz);
    return at;
}

// Rows are N + 3 wide because one extra vertex lies before the grid and one after its closing
// edge. Indices 0 .. N are therefore valid without wrapping, so i + 1 works in the last cell. With
// N = 64, vertex (0, 0) is element 68.
const S_WATER_VERTEX& WaterGridVertex(const CChoppyWaterTileCommon& tile, std::uint32_t i, std::uint32_t j) {
    return tile.GetCompleteVertices()[(i + 1) + (j + 1) * (tile.m_nResolutionX + 3)];
}

Vector4 DecodeWaterNormal(const S_WATER_VERTEX& v) {
    const float x = DecodeWaterHalf(v.slopeX), z = DecodeWaterHalf(v.slopeZ);
    // The stored slopes serve as the x and z of a unit normal, and y is what completes the length:
    // x = 0.6, z = 0 gives y = 0.8. The clamp keeps rounding from putting a negative number under
    // the root.
    return Vector4{x, std::sqrt(std::fmax(0.0f, 1.0f - x * x - z * z)), z, 0.0f};
}

Vector4 NormalizeWaterNormal(const Vector4& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    return Vector4{v.x / length, v.y / length, v.z / length, 0.0f};
}

Vector4 BlendWaterNormals(const Vector4& a, const Vector4& b, float t) {
    return NormalizeWaterNormal(Vector4{a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t,
                                        a.z * (1.0f - t) + b.z * t, 0.0f});
}

// Positive when v lies on the +z side of u = +x; the corner and edge tests below depend on this
// sign.
float WaterCross(float ux, float uz, float vx, float vz) { return ux * vz - uz * vx; }

float WaterDistance(const S_WATER_POINT_XZ& a, const S_WATER_POINT_XZ& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float WaterDistanceSquared(const S_WATER_POINT_XZ& a, const S_WATER_POINT_XZ& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool WithinWaterTolerance(float v) { return v >= -kWaterWeightTolerance && v <= kWaterWeightTolerance; }

// A length ratio whose edge may have no length: the far corner then takes no weight.
float WaterRatio(float part, float whole) { return whole == 0.0f ? 0.0f : part / whole; }

struct WaterSurfaceHit {
    float height;
    Vector4 normal;
};

// Displacement can move the surface over a point away from its grid cell, so the cell has to be
// searched for. Each round tests the point against the four displaced edges and steps across those
// it lies outside of.
bool FindWaterSurface(const CChoppyWaterTileCommon& tile, const Vector4& position, WaterSurfaceHit* hit) {
    const std::int32_t n = static_cast<std::int32_t>(tile.m_nResolutionX);
    const std::int32_t m = static_cast<std::int32_t>(tile.m_nResolutionZ);
    const float lx = tile.m_fSizeX, lz = tile.m_fSizeZ;
    const WaterCellLocation start = LocateWaterCell(tile, position);
    std::int32_t i = static_cast<std::int32_t>(start.i), j = static_cast<std::int32_t>(start.j);
    // Vertex positions are centred on the tile while cells count from its edge, so the point is
    // wrapped and shifted by half a size. With lx = 100, x = -25 becomes 25, which is three
    // quarters along the tile, as its cell is.
    float qx = std::fmod(position.x, lx);
    qx = qx >= 0.0f ? qx - lx / 2.0f : qx + lx / 2.0f;
    float qz = std::fmod(position.z, lz);
    qz = qz >= 0.0f ? qz - lz / 2.0f : qz + lz / 2.0f;
    // Matches cell 0, which LocateWaterAxis picks for the same input.
    if (!std::isfinite(qx)) qx = -lx / 2.0f;
    if (!std::isfinite(qz)) qz = -lz / 2.0f;
    // The previous step is never (0, 0), so a folded first cell still has a direction to leave by.
    std::int32_t previousX = 1, previousZ = 1;
    const std::int32_t budget = n > m ? n : m;
    std::int32_t steps = 0;
    for (;;) {
        const S_WATER_VERTEX* corner[4] = {&WaterGridVertex(tile, i, j), &WaterGridVertex(tile, i + 1, j),
                                           &WaterGridVertex(tile, i + 1, j + 1), &WaterGridVertex(tile, i, j + 1)};
        float turn[4];
        std::int32_t negative = 0;
        for (int v = 0; v < 4; ++v) {
            const S_WATER_VERTEX& here = *corner[v];
            const S_WATER_VERTEX& next = *corner[(v + 1) & 3];
            const S_WATER_VERTEX& prev = *corner[(v + 3) & 3];
            // Positive at each corner of an undisplaced cell. Negative values count the corners
            // that displacement has turned inside out.
            turn[v] = WaterCross(next.x - here.x, next.z - here.z, prev.x - here.x, prev.z - here.z);
            if (turn[v] < 0.0f) ++negative;
        }
        std::int32_t sx = previousX, sz = previousZ;
        // Edges: 0 left (Q0 to Q3), 1 far (Q3 to Q2), 2 right (Q2 to Q1), 3 near (Q1 to Q0).
        static constexpr int kEdgeCorner[4] = {0, 3, 2, 1};
        float test[4] = {}, distance[4] = {};
        bool found = false;
        // With three or four corners turned over, the edge signs no longer tell inside from
        // outside, so the walk just continues in its previous direction.
        if (negative <= 2) {
            for (int e = 0; e < 4; ++e) {
                const S_WATER_VERTEX& v = *corner[kEdgeCorner[e]];
                const S_WATER_VERTEX& prev = *corner[(kEdgeCorner[e] + 3) & 3];
                const float ex = prev.x - v.x, ez = prev.z - v.z;
                // Zero or more means the point is on the inner side of the edge. In a unit cell at
                // the origin, point (1.5, 0.5) gives 1.5 left, 0.5 far, -0.5 right and 0.5 near,
                // so the step is +x.
                test[e] = WaterCross(qx - v.x, qz - v.z, ex, ez);
                distance[e] = WaterRatio(std::fabs(test[e]), std::sqrt(ex * ex + ez * ez));
            }
            const bool inLeft = test[0] >= 0.0f, inFar = test[1] >= 0.0f, inRight = test[2] >= 0.0f,
                       inNear = test[3] >= 0.0f;
            // Corners of each edge: left Q0 Q3, far Q3 Q2, right Q2 Q1, near Q1 Q0.
            auto cornersAllow = [&](int a, int b) {
                // In a partly folded cell an edge's line can cut through the cell itself, so a
                // failed edge causes a step only if enough of its end corners are unfolded.
                const int good = (turn[a] >= 0.0f ? 1 : 0) + (turn[b] >= 0.0f ? 1 : 0);
                if (negative == 0) return true;
                if (negative == 1) return good == 2;
                return good >= 1;
            };
            // Pairs of neighbouring failed edges come first and give a diagonal step; single edges
            // are tried after them.
            if (!inLeft && !inFar) {
                sx = -1, sz = 1;
            } else if (inFar && !inRight && !inNear) {
                sx = 1, sz = -1;
            } else if (inLeft && !inFar && !inRight) {
                sx = 1, sz = 1;
            } else if (!inNear && !inLeft) {
                sx = -1, sz = -1;
            } else if (!inLeft && cornersAllow(0, 3)) {
                sx = -1, sz = 0;
            } else if (!inFar && cornersAllow(3, 2)) {
                sx = 0, sz = 1;
            } else if (!inRight && cornersAllow(2, 1)) {
                sx = 1, sz = 0;
            } else if (!inNear && cornersAllow(1, 0)) {
                sx = 0, sz = -1;
            } else {
                found = true;
            }
        }
        if (found) break;
        // Stepping straight back would bounce between two cells until the budget ran out, so an
        // exact reversal is bent.
        if (sx == -previousX && sz == -previousZ) {
            const float dLeft = distance[0], dFar = distance[1], dRight = distance[2], dNear = distance[3];
            if (sx != 0 && sz != 0) {
                const float dX = sx < 0 ? dLeft : dRight;
                const float dZ = sz > 0 ? dFar : dNear;
                // A diagonal reversal keeps the axis on which the point is farther outside: dX =
                // 2, dZ = 1 leaves only the x step.
                if (dX > dZ || (dX == dZ && sx == sz))
                    sz = 0;
                else
                    sx = 0;
            } else if (sz == 0) {
                // A straight reversal gains a sideways step towards the nearer of the two side
                // edges.
                sz = dNear < dFar ? -1 : 1;
            } else {
                sx = dLeft < dRight ? -1 : 1;
            }
        }
        // The image holds one period, so when the cell wraps the point moves by a whole tile with
        // it, keeping their relative position.
        i += sx;
        if (i < 0) {
            i += n;
            qx += lx;
        } else if (i >= n) {
            i -= n;
            qx -= lx;
        }
        j += sz;
        if (j < 0) {
            j += m;
            qz += lz;
        } else if (j >= m) {
            j -= m;
            qz -= lz;
        }
        previousX = sx;
        previousZ = sz;
        // With a 64 x 64 grid the start cell and up to 64 more are tested before giving up.
        if (++steps > budget) return false;
    }
    // This corner order differs from the walk's: index 1 is now (i, j + 1) and index 2 is (i + 1,
    // j).
    const S_WATER_VERTEX* c[4] = {&WaterGridVertex(tile, i, j), &WaterGridVertex(tile, i, j + 1),
                                  &WaterGridVertex(tile, i + 1, j), &WaterGridVertex(tile, i + 1, j + 1)};
    const S_WATER_POINT_XZ corners[4] = {{c[0]->x, c[0]->z}, {c[1]->x, c[1]->z}, {c[2]->x, c[2]->z}, {c[3]->x, c[3]->z}};
    const S_WATER_POINT_XZ q{qx, qz};
    const int triangle = FindWaterCellTriangle(corners, q);
    // The edge tests can accept a folded cell whose triangles both miss the point.
    if (triangle < 0) return false;
    // Must equal kSplit in FindWaterCellTriangle, whose result selects the row.
    static constexpr int kTriangleCorners[2][3] = {{0, 1, 2}, {3, 2, 1}};
    const int* t = kTriangleCorners[triangle];
    float weights[3];
    GetWaterTriangleWeights(q, corners[t[0]], corners[t[1]], corners[t[2]], weights);
    hit->height = weights[0] * c[t[0]]->y + weights[1] * c[t[1]]->y + weights[2] * c[t[2]]->y;
    Vector4 sum{0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        const Vector4 normal = DecodeWaterNormal(*c[t[k]]);
        sum = Vector4{sum.x + weights[k] * normal.x, sum.y + weights[k] * normal.y, sum.z + weights[k] * normal.z, 0.0f};
    }
    hit->normal = NormalizeWaterNormal(sum);
    return true;
}

} // namespace

float DecodeWaterHalf(std::uint16_t bits) {
    const std::uint32_t sign = (bits & 0x8000u) << 16;
    const std::uint32_t exponent = (bits >> 10) & 0x1Fu;
    const std::uint32_t mantissa = bits & 0x3FFu;
    // Adding 112 turns the half exponent bias of 15 into the float bias of 127: 0x3C00 has
    // exponent 15, gets 127 and decodes to 1. Exponent 0 stays 0, so a zero half gives zero.
    const std::uint32_t out = sign | (exponent == 0 ? 0u : (exponent + 112u) << 23) | (mantissa << 13);
    float value;
    std::memcpy(&value, &out, 4);
    return value;
}

// Splits the cell along the diagonal from corner 1 to corner 2 and tests flattened triangles, as
// heights must not affect the result. A point on the shared diagonal goes to triangle 0.
int FindWaterCellTriangle(const S_WATER_POINT_XZ corners[4], const S_WATER_POINT_XZ& p) {
    static constexpr int kSplit[2][3] = {{0, 1, 2}, {3, 2, 1}};
    const Vector4 point{p.x, 0.0f, p.z, 0.0f};
    for (int t = 0; t < 2; ++t) {
        S_TRIANGLE triangle;
        for (int k = 0; k < 3; ++k) {
            const S_WATER_POINT_XZ& v = corners[kSplit[t][k]];
            triangle.vertex[k] = Vector4{v.x, 0.0f, v.z, 0.0f};
        }
        UpdateTrianglePlane(&triangle);
        if (IsPointOnTriangle(triangle, point)) return t;
    }
    return -1;
}

void GetWaterTriangleWeights(const S_WATER_POINT_XZ& p, const S_WATER_POINT_XZ& p0, const S_WATER_POINT_XZ& p1,
                             const S_WATER_POINT_XZ& p2, float weights[3]) {
    const S_WATER_POINT_XZ* corner[3] = {&p0, &p1, &p2};
    for (int k = 0; k < 3; ++k) {
        // Taken first so that a point on a corner gets that corner exactly, even in a triangle
        // without area.
        if (WithinWaterTolerance(WaterDistanceSquared(p, *corner[k]))) {
            weights[0] = weights[1] = weights[2] = 0.0f;
            weights[k] = 1.0f;
            return;
        }
    }
    auto area = [](const S_WATER_POINT_XZ& a, const S_WATER_POINT_XZ& b, const S_WATER_POINT_XZ& c) {
        return std::fabs(WaterCross(b.x - a.x, b.z - a.z, c.x - a.x, c.z - a.z));
    };
    // Each corner is weighted by the area opposite it. For corners (0, 0), (1, 0), (0, 1) and p =
    // (0.25, 0.25) the doubled areas are 0.5, 0.25 and 0.25, which are also the weights.
    const float a0 = area(p, p1, p2), a1 = area(p, p0, p2), a2 = area(p, p0, p1);
    const float s = a0 + a1 + a2;
    if (!WithinWaterTolerance(s)) {
        weights[0] = a0 / s;
        // Sharing out the remainder, instead of dividing each area by s, keeps the sum of the
        // weights at 1.
        weights[1] = WaterRatio(a1, a1 + a2) * (1.0f - weights[0]);
        weights[2] = 1.0f - weights[0] - weights[1];
        return;
    }
    const float third = 1.0f / 3.0f;
    if (WithinWaterTolerance(WaterDistanceSquared(p0, p1)) && WithinWaterTolerance(WaterDistanceSquared(p1, p2)) &&
        WithinWaterTolerance(WaterDistanceSquared(p2, p0))) {
        weights[0] = weights[1] = weights[2] = third;
        return;
    }
    // Collinear corners: the point lies on the line, weigh along the segment it is on.
    const float e = (p2.x - p0.x) * (p1.x - p0.x) + (p2.z - p0.z) * (p1.z - p0.z);
    // Negative when p lies between p1 and p2, positive when both are on the same side of it.
    const float f = (p1.x - p.x) * (p2.x - p.x) + (p1.z - p.z) * (p2.z - p.z);
    const float v = WaterDistanceSquared(p1, p0), w = WaterDistanceSquared(p2, p0);
    auto alongP0P1 = [&]() {
        weights[1] = WaterRatio(WaterDistance(p, p0), WaterDistance(p1, p0));
        weights[0] = 1.0f - weights[1];
        weights[2] = 0.0f;
    };
    auto alongP0P2 = [&]() {
        weights[2] = WaterRatio(WaterDistance(p, p0), WaterDistance(p2, p0));
        weights[0] = 1.0f - weights[2];
        weights[1] = 0.0f;
    };
    // With the corners at 0, 1 and 3 on a line and p at 0.25, e and f are positive and p1 is
    // nearer to p0 than p2, so p0 gets 0.75 and p1 0.25.
    if ((e <= 0.0f && f <= 0.0f) || (e >= 0.0f && f >= 0.0f && v <= w)) {
        alongP0P1();
    } else if (e <= 0.0f && f == 0.0f) {
        alongP0P2();
    } else if (e < 0.0f) {
        weights[0] = weights[1] = weights[2] = third;
    } else if (f >= 0.0f && v >= w) {
        alongP0P2();
    } else if (f <= 0.0f) {
        // On the same line p = 2 gives f = -1, so p1 and p2 get 0.5 each.
        weights[2] = WaterRatio(WaterDistance(p, p1), WaterDistance(p2, p1));
        weights[1] = 1.0f - weights[2];
        weights[0] = 0.0f;
    } else {
        weights[0] = weights[1] = weights[2] = third;
    }
}

void CChoppyWaterTileCommon::GetHeight(Vector4* position) const {
    const WaterCellLocation at = LocateWaterCell(*this, *position);
    const float y00 = WaterGridVertex(*this, at.i, at.j).y, y01 = WaterGridVertex(*this, at.i, at.j + 1).y;
    const float y10 = WaterGridVertex(*this, at.i + 1, at.j).y, y11 = WaterGridVertex(*this, at.i + 1, at.j + 1).y;
    // Blends along z first, then x. Heights y00 = 0, y01 = 4, y10 = 2, y11 = 6 with tz = 0.25 and
    // tx = 0.5 give columns 1 and 3, then 2.
    const float column0 = y00 * (1.0f - at.tz) + y01 * at.tz;
    const float column1 = y10 * (1.0f - at.tz) + y11 * at.tz;
    position->y = column0 * (1.0f - at.tx) + column1 * at.tx;
}

void CChoppyWaterTileCommon::GetHeightAndNormal(Vector4* position, Vector4* normal) const {
    GetHeight(position);
    // GetHeight changed only y, so this finds the same cell again.
    const WaterCellLocation at = LocateWaterCell(*this, *position);
    const Vector4 column0 = BlendWaterNormals(DecodeWaterNormal(WaterGridVertex(*this, at.i, at.j)),
                                              DecodeWaterNormal(WaterGridVertex(*this, at.i, at.j + 1)), at.tz);
    const Vector4 column1 = BlendWaterNormals(DecodeWaterNormal(WaterGridVertex(*this, at.i + 1, at.j)),
                                              DecodeWaterNormal(WaterGridVertex(*this, at.i + 1, at.j + 1)), at.tz);
    *normal = BlendWaterNormals(column0, column1, at.tx);
}

bool CChoppyWaterTileCommon::GetSurfaceHeight(Vector4* position) const {
    WaterSurfaceHit hit;
    if (!FindWaterSurface(*this, *position, &hit)) return false;
    // x and z keep the caller's values; the wrapped point stays inside the search.
    position->y = hit.height;
    return true;
}

bool CChoppyWaterTileCommon::GetSurfaceHeightAndNormal(Vector4* position, Vector4* normal) const {
    WaterSurfaceHit hit;
    if (!FindWaterSurface(*this, *position, &hit)) return false;
    position->y = hit.height;
    *normal = hit.normal;
    return true;
}

} // namespace fzgl
