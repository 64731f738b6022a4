/*
 * Works out the shape of the land from a map position: signed distances to coast and lakes, peak
 * heights, forest reach, and the strokes of roads and rivers. Distances are in map pixels and
 * negative inside water or a stroke. Hashed noise with fixed seeds stands in for randomness, so
 * equal arguments give equal results. Strokes are built first, then stamped into the caller's
 * distance grid, which is read back between its cell centres. Peaks likewise are made once as a
 * grid and then queried point by point.
 */
#include "tools/datagen/WorldMapTerrain.h"

#include "game/ui/camp/WorldMapTables.h"
#include "tools/datagen/WorldMapPicture.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr float kWmRiverPi = 3.14159265f;

// The 16 ways a lattice point of the gradient noise slopes.
constexpr float kWmSlopes[16][2] = {{1.0f, 0.0f},       {0.92388f, 0.382683f},  {0.707107f, 0.707107f},  {0.382683f, 0.92388f},
                                    {0.0f, 1.0f},       {-0.382683f, 0.92388f}, {-0.707107f, 0.707107f}, {-0.92388f, 0.382683f},
                                    {-1.0f, 0.0f},      {-0.92388f, -0.382683f}, {-0.707107f, -0.707107f}, {-0.382683f, -0.92388f},
                                    {0.0f, -1.0f},      {0.382683f, -0.92388f}, {0.707107f, -0.707107f}, {0.92388f, -0.382683f}};

// The rivers, from their springs in the northern mountains through their lakes to the
// sea, with their half-widths at the spring and at the mouth; drawn through these points
// on a smooth curve that meanders about them.
struct WmRiver {
    float points[10][2];
    // Points in use; the second river fills 9 of the 10 slots, and reading the zeroed last one
    // would drag its mouth to the map's corner.
    std::uint32_t count;
    // Half-widths in map pixels, blended evenly along the course: the first river is 6.75 at its
    // midpoint.
    float spring, mouth;
};
constexpr WmRiver kWmRivers[] = {
    {{{1420, 30}, {1400, 220}, {1370, 420}, {1290, 600}, {1150, 830}, {1020, 1010}, {900, 1140}, {700, 1180}, {420, 1150}, {150, 1140}},
     10, 3.5f, 10.0f},
    {{{2330, 80}, {2220, 320}, {2070, 500}, {2050, 760}, {2040, 1130}, {1910, 1320}, {1900, 1600}, {1950, 1850}, {2010, 2250}},
     9, 3.5f, 12.0f},
};

// The lakes the rivers run through: centre and radii (map pixels).
constexpr float kWmLakes[][4] = {{1150, 830, 150, 100}, {2040, 1130, 220, 150}};

// Where mountains rise (segments with a reach and a strength) and where hills roll.
constexpr float kWmRanges[][6] = {
    {1050, -40, 3500, 20, 300, 1.0f}, {3190, 1080, 3270, 1420, 170, 0.9f}, {1050, 1250, 1180, 1330, 160, 0.85f}};
// Each row is a centre, a radius and a strength, where a mountain row has a segment's two ends
// before its reach and strength.
constexpr float kWmHills[][4] = {{820, 260, 230, 0.8f},  {2720, 560, 210, 0.8f},  {1460, 1720, 200, 0.8f},
                                 {2790, 1490, 170, 0.8f}, {3560, 1250, 170, 0.7f}, {560, 1640, 160, 0.6f}};
// Where forests grow (centre and reach).
constexpr float kWmForests[][3] = {{640, 640, 320},   {1700, 640, 200},  {3170, 440, 320}, {2800, 1650, 280},
                                   {1000, 1760, 320}, {2380, 1000, 240}, {3480, 1350, 240}, {420, 900, 220},
                                   {1600, 1250, 220}, {2300, 1700, 200}, {1250, 560, 160}};

// Projects the point on the segment and clamps to its ends, so beyond an end the distance is to
// that end. The floor on the squared length keeps a zero-length segment from dividing by zero.
float WmSegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    return std::hypot(ax + dx * t - x, ay + dy * t - y);
}

// Takes the strongest range rather than a sum, so overlapping ranges never exceed their own
// strengths. At 80 pixels from the third range, half its reach of 160, the result is 0.5 * 0.85 =
// 0.425.
float WmMountainReach(float x, float y) {
    float reach = 0.0f;
    for (const auto& r : kWmRanges)
        reach = std::max(reach, r[5] * WmSmooth(1.0f, 0.0f, WmSegmentDistance(x, y, r[0], r[1], r[2], r[3]) / r[4]));
    return reach;
}

float WmHillReach(float x, float y) {
    float reach = 0.0f;
    for (const auto& r : kWmHills) reach = std::max(reach, r[3] * WmSmooth(1.0f, 0.0f, std::hypot(x - r[0], y - r[1]) / r[2]));
    return reach;
}

} // namespace

// Sites come out in ascending location order, and WorldMapRoads relies on that for its from < to.
std::vector<WmSite> WmSites() {
    std::vector<WmSite> sites;
    for (std::int32_t l = 0; l < worldmap::kPointLocations; ++l) {
        if (!worldmap::HasIconPoint(l)) continue;
        const SWorldMapLocationPoint& p = worldmap::GetLocationPoint(l);
        sites.push_back({l, p.iconX, p.iconY});
    }
    return sites;
}

// The casts to unsigned make negative lattice coordinates and overflow wrap in a defined way.
// Changing any constant here moves every tree, peak, bend and noise on the map.
std::uint32_t WmHash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
                      (seed + 1u) * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and strictly
// below 1; a full 32-bit value could round up to 1.
float WmUnit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return static_cast<float>(WmHash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

// Gradient noise: zero at whole coordinates, smooth between them. floor, not a bare cast, keeps
// the offsets in 0..1 for negative positions too.
float WmNoise(float x, float y, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const std::int32_t ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    const float rx = x - fx, ry = y - fy;
    // A corner's contribution is its slope dotted with the offset from that corner to the point.
    const auto slope = [&](std::int32_t i, std::int32_t j) {
        const float* g = kWmSlopes[WmHash(ix + i, iy + j, seed) & 15u];
        return g[0] * (rx - static_cast<float>(i)) + g[1] * (ry - static_cast<float>(j));
    };
    const float tx = rx * rx * rx * (rx * (rx * 6.0f - 15.0f) + 10.0f), ty = ry * ry * ry * (ry * (ry * 6.0f - 15.0f) + 10.0f);
    const float a = slope(0, 0), b = slope(1, 0), c = slope(0, 1), d = slope(1, 1);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    // With unit slopes the blend stays within about 0.707, so 1.4 stretches it to nearly the whole
    // of -1..1.
    return std::clamp(1.4f * (top + (bottom - top) * ty), -1.0f, 1.0f);
}

// Needs at least one octave, as the sum is divided by the total weight; that division keeps the
// result in -1..1. Octave i uses seed + i, so callers wanting unrelated noises must space their
// seeds by the octave count.
float WmFbm(float x, float y, std::uint32_t seed, int octaves) {
    // Each octave is turned against the last, so no lattice shows.
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * WmNoise(x, y, seed + static_cast<std::uint32_t>(i));
        total += amplitude;
        // A turn of about 37 degrees and a doubling in one step (1.6 squared plus 1.2 squared is
        // 4), plus a shift that moves the lattice points off one another at the origin.
        const float tx = 1.6f * x - 1.2f * y + 17.1f, ty = 1.2f * x + 1.6f * y + 9.7f;
        x = tx;
        y = ty;
        amplitude *= 0.5f;
    }
    return sum / total;
}

// The edges may be given in falling order, which turns the ramp round: from 1 to 0, x = 0 gives 1
// and x = 1 gives 0. They must differ, or the division fails.
float WmSmooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}


// Lowers each cell to its distance from the nearest stroke's edge. The field must be filled
// beforehand with the far value, since cells outside a stroke's padded box are left alone and the
// minimum lets strokes be stamped in any order or in several calls.
void WmStampStrokes(std::vector<float>& field, std::uint32_t gw, std::uint32_t gh, const std::vector<WmStroke>& strokes,
                    float reach) {
    const float cw = worldmap::kMapWidth / static_cast<float>(gw), ch = worldmap::kMapHeight / static_cast<float>(gh);
    for (const WmStroke& s : strokes) {
        const float pad = std::max(s.ra, s.rb) + reach;
        // Clamps before the cast, so a stroke running off the map still gives a valid index. With
        // 16-pixel cells position 100 gives 5.75, hence cell 5; the upper bounds add one to take
        // in the next centre.
        const auto cellOf = [](float at, float size, std::uint32_t n) {
            return static_cast<std::int32_t>(std::clamp(at / size - 0.5f, 0.0f, static_cast<float>(n - 1)));
        };
        const std::int32_t u0 = cellOf(std::min(s.ax, s.bx) - pad, cw, gw), u1 = cellOf(std::max(s.ax, s.bx) + pad, cw, gw) + 1;
        const std::int32_t v0 = cellOf(std::min(s.ay, s.by) - pad, ch, gh), v1 = cellOf(std::max(s.ay, s.by) + pad, ch, gh) + 1;
        const float dx = s.bx - s.ax, dy = s.by - s.ay;
        const float length2 = std::max(dx * dx + dy * dy, 1e-6f);
        for (std::int32_t v = v0; v <= std::min(v1, static_cast<std::int32_t>(gh) - 1); ++v) {
            for (std::int32_t u = u0; u <= std::min(u1, static_cast<std::int32_t>(gw) - 1); ++u) {
                const float px = (static_cast<float>(u) + 0.5f) * cw, py = (static_cast<float>(v) + 0.5f) * ch;
                const float t = std::clamp(((px - s.ax) * dx + (py - s.ay) * dy) / length2, 0.0f, 1.0f);
                // The radius is blended by the same t as the position, so a stroke tapers from ra
                // to rb.
                const float d = std::hypot(s.ax + dx * t - px, s.ay + dy * t - py) - (s.ra + (s.rb - s.ra) * t);
                float& at = field[std::size_t{static_cast<std::uint32_t>(v)} * gw + static_cast<std::uint32_t>(u)];
                at = std::min(at, d);
            }
        }
    }
}

// Bilinear reading between cell centres; positions past the outermost centres take the edge value.
// The grid must be at least 2 by 2.
float WmSampleGrid(const std::vector<float>& field, std::uint32_t gw, std::uint32_t gh, float x, float y) {
    const float gx = std::clamp(x / worldmap::kMapWidth * static_cast<float>(gw) - 0.5f, 0.0f, static_cast<float>(gw - 1));
    const float gy = std::clamp(y / worldmap::kMapHeight * static_cast<float>(gh) - 0.5f, 0.0f, static_cast<float>(gh - 1));
    // Stopping at the last cell but one keeps the right and lower neighbours in range: at the far
    // edge of 240 columns gx is 239, u is 238 and tx is 1.
    const std::uint32_t u = std::min(static_cast<std::uint32_t>(gx), gw - 2), v = std::min(static_cast<std::uint32_t>(gy), gh - 2);
    const float tx = gx - static_cast<float>(u), ty = gy - static_cast<float>(v);
    const float* row = &field[std::size_t{v} * gw + u];
    const float top = row[0] + (row[1] - row[0]) * tx, bottom = row[gw] + (row[gw + 1] - row[gw]) * tx;
    return top + (bottom - top) * ty;
}

// Pass the list WmSites gives, because WorldMapRoads names locations from its own call to it and
// an unknown location falls back to the first site.
std::vector<WmStroke> WmRoadStrokes(const std::vector<WmSite>& sites, float halfWidth) {
    // A quadratic curve through a point pushed off the road's middle, so the network
    // does not look ruled.
    std::vector<WmStroke> strokes;
    const auto at = [&](std::int32_t location) {
        for (const WmSite& s : sites)
            if (s.location == location) return s;
        return sites.front();
    };
    for (const WorldMapRoad& road : WorldMapRoads()) {
        const WmSite a = at(road.from), b = at(road.to);
        const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        // Between -0.12 and 0.12 of the road's length. It depends on the two ids alone, so calls
        // with different half-widths follow the same curve, and the broad mask stays on the
        // painted road.
        const float bend = (WmUnit(road.from, road.to, 71) - 0.5f) * 0.24f;
        const float cx = (a.x + b.x) * 0.5f - dy * bend, cy = (a.y + b.y) * 0.5f + dx * bend;
        // About 24 pixels a piece: a 240-pixel road gets 10, and one shorter than 24 still gets 1.
        const std::uint32_t pieces = std::max(1u, static_cast<std::uint32_t>(length / 24.0f));
        float px = a.x, py = a.y;
        for (std::uint32_t i = 1; i <= pieces; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(pieces), s = 1.0f - t;
            const float qx = s * s * a.x + 2.0f * s * t * cx + t * t * b.x, qy = s * s * a.y + 2.0f * s * t * cy + t * t * b.y;
            strokes.push_back({px, py, qx, qy, halfWidth, halfWidth});
            px = qx;
            py = qy;
        }
    }
    return strokes;
}

std::vector<WmStroke> WmRiverStrokes() {
    std::vector<WmStroke> strokes;
    std::uint32_t seed = 200;
    for (const WmRiver& river : kWmRivers) {
        // Repeats the first and last points beyond the ends, giving the end spans the four points
        // the curve needs.
        const auto point = [&](std::int32_t i) {
            const std::int32_t last = static_cast<std::int32_t>(river.count) - 1;
            return river.points[std::clamp(i, 0, last)];
        };
        // Catmull-Rom through the points, 12 steps a span, pushed sideways by a slow noise.
        std::vector<float> xs, ys;
        for (std::int32_t i = 0; i + 1 < static_cast<std::int32_t>(river.count); ++i) {
            const float* p0 = point(i - 1);
            const float* p1 = point(i);
            const float* p2 = point(i + 1);
            const float* p3 = point(i + 2);
            for (int k = 0; k < 12; ++k) {
                const float t = static_cast<float>(k) / 12.0f, t2 = t * t, t3 = t2 * t;
                float q[2];
                for (int c = 0; c < 2; ++c)
                    q[c] = 0.5f * (2.0f * p1[c] + (p2[c] - p0[c]) * t + (2.0f * p0[c] - 5.0f * p1[c] + 4.0f * p2[c] - p3[c]) * t2 +
                                   (3.0f * p1[c] - p0[c] - 3.0f * p2[c] + p3[c]) * t3);
                xs.push_back(q[0]);
                ys.push_back(q[1]);
            }
        }
        // Each span stops short of its end point, so the mouth is added here; 10 points give 9 *
        // 12 + 1 = 109 samples.
        xs.push_back(river.points[river.count - 1][0]);
        ys.push_back(river.points[river.count - 1][1]);
        const std::size_t n = xs.size();
        std::vector<float> mx(n), my(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t a = i == 0 ? 0 : i - 1, b = std::min(i + 1, n - 1);
            // The direction comes from the neighbours on the unpushed curve, which is why the
            // moved points go to separate arrays. The floor avoids dividing by zero where samples
            // coincide.
            const float dx = xs[b] - xs[a], dy = ys[b] - ys[a], length = std::max(std::hypot(dx, dy), 1e-3f);
            // Neither end moves: the spring stays in its mountains, the mouth in the sea.
            const float keep = std::sin(kWmRiverPi * static_cast<float>(i) / static_cast<float>(n - 1));
            const float push = 34.0f * keep * WmFbm(static_cast<float>(i) * 0.09f, 0.5f, seed, 3);
            mx[i] = xs[i] - dy / length * push;
            my[i] = ys[i] + dx / length * push;
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const float ta = static_cast<float>(i) / static_cast<float>(n - 1), tb = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            const float ra = river.spring + (river.mouth - river.spring) * ta, rb = river.spring + (river.mouth - river.spring) * tb;
            strokes.push_back({mx[i], my[i], mx[i + 1], my[i + 1], ra, rb});
        }
        // Gives the next river its own meanders; the three octaves use only seed to seed + 2.
        seed += 10;
    }
    return strokes;
}

// The smallest of the distances to three straight shores and to the round seas that bite into
// them. The north has no straight shore: at (760, 0) the sea centred above the edge gives 120 -
// 280 = -160.
float WmCoastDistance(float x, float y) {
    float d = std::min({x - 210.0f, 3680.0f - x, 2060.0f - y});
    static constexpr float kSeas[][3] = {{0, 0, 430},      {760, -120, 280},  {0, 2160, 860},    {3840, 2160, 540},
                                         {3840, 0, 250},   {250, 1150, 230},  {1250, 2160, 240}, {2700, 2200, 180}};
    for (const auto& s : kSeas) d = std::min(d, std::hypot(x - s[0], y - s[1]) - s[2]);
    return d;
}


// One jittered peak a cell, stored row by row; seeds from seed to seed + 3 are used. Mountains at
// full reach stand 0.62 to 1.12 high, hills 0.2 to 0.34, before the reach scales them.
WmPeakGrid WmMakePeaks(float cell, std::uint32_t seed, bool hills) {
    WmPeakGrid grid;
    grid.cell = cell;
    // The extra column covers the remainder: 3840 / 90 gives 42 whole cells, so 43 columns.
    grid.columns = static_cast<std::uint32_t>(worldmap::kMapWidth / cell) + 1;
    grid.rows = static_cast<std::uint32_t>(worldmap::kMapHeight / cell) + 1;
    for (std::uint32_t j = 0; j < grid.rows; ++j) {
        for (std::uint32_t i = 0; i < grid.columns; ++i) {
            const std::int32_t si = static_cast<std::int32_t>(i), sj = static_cast<std::int32_t>(j);
            const float x = (static_cast<float>(i) + 0.15f + 0.7f * WmUnit(si, sj, seed)) * cell;
            const float y = (static_cast<float>(j) + 0.15f + 0.7f * WmUnit(si, sj, seed + 1)) * cell;
            const float reach = hills ? WmHillReach(x, y) : WmMountainReach(x, y);
            const float height = reach * (hills ? 0.2f + 0.14f * WmUnit(si, sj, seed + 2) : 0.62f + 0.5f * WmUnit(si, sj, seed + 2));
            grid.peaks.push_back({x, y, height, cell * (hills ? 1.0f + 0.4f * WmUnit(si, sj, seed + 3) : 0.95f + 0.5f * WmUnit(si, sj, seed + 3))});
        }
    }
    // Marks the cells within two of a peak that has height, so WmPeakHeight can leave early over
    // flat land. The two must match the search distance there.
    grid.close.assign(grid.peaks.size(), 0);
    for (std::uint32_t j = 0; j < grid.rows; ++j) {
        for (std::uint32_t i = 0; i < grid.columns; ++i) {
            if (grid.peaks[std::size_t{j} * grid.columns + i].height <= 0.0f) continue;
            for (std::uint32_t b = j < 2 ? 0 : j - 2; b <= std::min(j + 2, grid.rows - 1); ++b)
                for (std::uint32_t a = i < 2 ? 0 : i - 2; a <= std::min(i + 2, grid.columns - 1); ++a) grid.close[std::size_t{b} * grid.columns + a] = 1;
        }
    }
    return grid;
}

// Takes the highest peak over the point, not a sum. Pass the same hills flag the grid was made
// with, and positions not below zero, as only the far side is clamped.
float WmPeakHeight(const WmPeakGrid& grid, float x, float y, bool hills) {
    const std::int32_t ci = static_cast<std::int32_t>(x / grid.cell), cj = static_cast<std::int32_t>(y / grid.cell);
    float best = 0.0f;
    if (grid.close[static_cast<std::size_t>(std::min(cj, static_cast<std::int32_t>(grid.rows) - 1)) * grid.columns +
                   static_cast<std::size_t>(std::min(ci, static_cast<std::int32_t>(grid.columns) - 1))] == 0)
        return best;
    // Two cells each way are enough: a peak three cells off is at least 2.15 cells away, and no
    // radius exceeds 1.45 cells. Larger radii or jitter would need a wider search and wider marks.
    for (std::int32_t j = std::max(cj - 2, 0); j <= std::min(cj + 2, static_cast<std::int32_t>(grid.rows) - 1); ++j) {
        for (std::int32_t i = std::max(ci - 2, 0); i <= std::min(ci + 2, static_cast<std::int32_t>(grid.columns) - 1); ++i) {
            const WmPeak& p = grid.peaks[static_cast<std::size_t>(j) * grid.columns + static_cast<std::size_t>(i)];
            // The fall-off is at most 1, so a peak no higher than the best cannot raise it.
            if (p.height <= best) continue;
            const float t = std::hypot(x - p.x, y - p.y) / p.radius;
            if (t >= 1.0f) continue;
            // Hills are rounded domes and mountains straight cones: halfway out a hill keeps
            // 0.5625 of its height, a mountain 0.5.
            const float fall = hills ? (1.0f - t * t) * (1.0f - t * t) : 1.0f - t;
            best = std::max(best, p.height * fall);
        }
    }
    return best;
}


// Measures in units of the radii and scales by the second, shorter one, so the zero line is exact
// but distances along the long axis read low: 100 pixels beyond the first lake's east shore gives
// about 67.
float WmLakeDistance(float x, float y) {
    float shore = 1e9f;
    for (const auto& l : kWmLakes) {
        const float ex = (x - l[0]) / l[2], ey = (y - l[1]) / l[3];
        shore = std::min(shore, (std::sqrt(ex * ex + ey * ey) - 1.0f) * l[3]);
    }
    return shore;
}

// Full within a fifth of a forest's reach and zero at its rim; the strongest forest counts.
float WmForestReach(float x, float y) {
    float wood = 0.0f;
    for (const auto& r : kWmForests) wood = std::max(wood, WmSmooth(1.0f, 0.2f, std::hypot(x - r[0], y - r[1]) / r[2]));
    return wood;
}

std::vector<WorldMapRoad> WorldMapRoads() {
    const std::vector<WmSite> sites = WmSites();
    std::vector<WorldMapRoad> roads;
    const auto distance = [](const WmSite& a, const WmSite& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    for (std::size_t i = 0; i < sites.size(); ++i) {
        for (std::size_t j = i + 1; j < sites.size(); ++j) {
            const float d = distance(sites[i], sites[j]);
            // A third place blocks the pair only if it is strictly nearer to both, so ties keep
            // the road. With places at 0, 100 and 200 on a line, the 200-long road is blocked by
            // the middle one, whose larger distance is 100.
            bool blocked = false;
            for (std::size_t k = 0; k < sites.size() && !blocked; ++k)
                blocked = k != i && k != j && std::max(distance(sites[i], sites[k]), distance(sites[j], sites[k])) < d;
            if (!blocked) roads.push_back({sites[i].location, sites[j].location});
        }
    }
    return roads;
}

} // namespace datagen
