#include "tools/datagen/WorldMapPicture.h"

#include "game/ui/camp/WorldMapTables.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr float kWmPi = 3.14159265f;

// Every place the map shows: the locations with an icon point, in map pixels.
struct WmSite {
    std::int32_t location;
    float x, y;
};

std::vector<WmSite> WmSites() {
    std::vector<WmSite> sites;
    for (std::int32_t l = 0; l < worldmap::kPointLocations; ++l) {
        if (!worldmap::HasIconPoint(l)) continue;
        const SWorldMapLocationPoint& p = worldmap::GetLocationPoint(l);
        sites.push_back({l, p.iconX, p.iconY});
    }
    return sites;
}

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

float WmUnit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return static_cast<float>(WmHash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

// Gradient noise on a lattice of unit spacing, about 0 (-1..1): each lattice point
// slopes one of 16 ways.
constexpr float kWmSlopes[16][2] = {{1.0f, 0.0f},       {0.92388f, 0.382683f},  {0.707107f, 0.707107f},  {0.382683f, 0.92388f},
                                    {0.0f, 1.0f},       {-0.382683f, 0.92388f}, {-0.707107f, 0.707107f}, {-0.92388f, 0.382683f},
                                    {-1.0f, 0.0f},      {-0.92388f, -0.382683f}, {-0.707107f, -0.707107f}, {-0.382683f, -0.92388f},
                                    {0.0f, -1.0f},      {0.382683f, -0.92388f}, {0.707107f, -0.707107f}, {0.92388f, -0.382683f}};
float WmNoise(float x, float y, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const std::int32_t ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    const float rx = x - fx, ry = y - fy;
    const auto slope = [&](std::int32_t i, std::int32_t j) {
        const float* g = kWmSlopes[WmHash(ix + i, iy + j, seed) & 15u];
        return g[0] * (rx - static_cast<float>(i)) + g[1] * (ry - static_cast<float>(j));
    };
    const float tx = rx * rx * rx * (rx * (rx * 6.0f - 15.0f) + 10.0f), ty = ry * ry * ry * (ry * (ry * 6.0f - 15.0f) + 10.0f);
    const float a = slope(0, 0), b = slope(1, 0), c = slope(0, 1), d = slope(1, 1);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return std::clamp(1.4f * (top + (bottom - top) * ty), -1.0f, 1.0f);
}

// Octaves of it, each twice as fine and half as strong, about 0 (-1..1, mostly within
// a third of that). Each octave is turned against the last, so no lattice shows.
float WmFbm(float x, float y, std::uint32_t seed, int octaves) {
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * WmNoise(x, y, seed + static_cast<std::uint32_t>(i));
        total += amplitude;
        const float tx = 1.6f * x - 1.2f * y + 17.1f, ty = 1.2f * x + 1.6f * y + 9.7f;
        x = tx;
        y = ty;
        amplitude *= 0.5f;
    }
    return sum / total;
}

float WmSmooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A line segment whose half-width runs from ra at a to rb at b.
struct WmStroke {
    float ax, ay, bx, by, ra, rb;
};

// The distance (map pixels) from the middle of each cell of a gw x gh grid over the map
// to the nearest stroke's edge (negative inside it), kept where it is below `reach`.
void WmStampStrokes(std::vector<float>& field, std::uint32_t gw, std::uint32_t gh, const std::vector<WmStroke>& strokes,
                    float reach) {
    const float cw = worldmap::kMapWidth / static_cast<float>(gw), ch = worldmap::kMapHeight / static_cast<float>(gh);
    for (const WmStroke& s : strokes) {
        const float pad = std::max(s.ra, s.rb) + reach;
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
                const float d = std::hypot(s.ax + dx * t - px, s.ay + dy * t - py) - (s.ra + (s.rb - s.ra) * t);
                float& at = field[std::size_t{static_cast<std::uint32_t>(v)} * gw + static_cast<std::uint32_t>(u)];
                at = std::min(at, d);
            }
        }
    }
}

// A gw x gh grid's value at map point (x, y), bilinear between the cells' middles.
float WmSampleGrid(const std::vector<float>& field, std::uint32_t gw, std::uint32_t gh, float x, float y) {
    const float gx = std::clamp(x / worldmap::kMapWidth * static_cast<float>(gw) - 0.5f, 0.0f, static_cast<float>(gw - 1));
    const float gy = std::clamp(y / worldmap::kMapHeight * static_cast<float>(gh) - 0.5f, 0.0f, static_cast<float>(gh - 1));
    const std::uint32_t u = std::min(static_cast<std::uint32_t>(gx), gw - 2), v = std::min(static_cast<std::uint32_t>(gy), gh - 2);
    const float tx = gx - static_cast<float>(u), ty = gy - static_cast<float>(v);
    const float* row = &field[std::size_t{v} * gw + u];
    const float top = row[0] + (row[1] - row[0]) * tx, bottom = row[gw] + (row[gw + 1] - row[gw]) * tx;
    return top + (bottom - top) * ty;
}

// Each road bends a little to one side (a quadratic curve through a point pushed off its
// middle), so the network does not look ruled.
std::vector<WmStroke> WmRoadStrokes(const std::vector<WmSite>& sites, float halfWidth) {
    std::vector<WmStroke> strokes;
    const auto at = [&](std::int32_t location) {
        for (const WmSite& s : sites)
            if (s.location == location) return s;
        return sites.front();
    };
    for (const WorldMapRoad& road : WorldMapRoads()) {
        const WmSite a = at(road.from), b = at(road.to);
        const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        const float bend = (WmUnit(road.from, road.to, 71) - 0.5f) * 0.24f;
        const float cx = (a.x + b.x) * 0.5f - dy * bend, cy = (a.y + b.y) * 0.5f + dx * bend;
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

// The rivers, from their springs in the northern mountains through their lakes to the
// sea, with their half-widths at the spring and at the mouth; drawn through these points
// on a smooth curve that meanders about them.
struct WmRiver {
    float points[10][2];
    std::uint32_t count;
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

std::vector<WmStroke> WmRiverStrokes(float widen) {
    std::vector<WmStroke> strokes;
    std::uint32_t seed = 200;
    for (const WmRiver& river : kWmRivers) {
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
        xs.push_back(river.points[river.count - 1][0]);
        ys.push_back(river.points[river.count - 1][1]);
        const std::size_t n = xs.size();
        std::vector<float> mx(n), my(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t a = i == 0 ? 0 : i - 1, b = std::min(i + 1, n - 1);
            const float dx = xs[b] - xs[a], dy = ys[b] - ys[a], length = std::max(std::hypot(dx, dy), 1e-3f);
            // Neither end moves: the spring stays in its mountains, the mouth in the sea.
            const float keep = std::sin(kWmPi * static_cast<float>(i) / static_cast<float>(n - 1));
            const float push = 34.0f * keep * WmFbm(static_cast<float>(i) * 0.09f, 0.5f, seed, 3);
            mx[i] = xs[i] - dy / length * push;
            my[i] = ys[i] + dx / length * push;
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const float ta = static_cast<float>(i) / static_cast<float>(n - 1), tb = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            const float ra = river.spring + (river.mouth - river.spring) * ta, rb = river.spring + (river.mouth - river.spring) * tb;
            strokes.push_back({mx[i], my[i], mx[i + 1], my[i + 1], ra + widen, rb + widen});
        }
        seed += 10;
    }
    return strokes;
}

// How far inside the land a point is before the coast's own wandering (negative out at
// sea): the sea along the west, east and south edges, cut into the corners and into two
// bays; the land runs on past the top edge but for the north-west.
float WmCoastDistance(float x, float y) {
    float d = std::min({x - 210.0f, 3680.0f - x, 2060.0f - y});
    static constexpr float kSeas[][3] = {{0, 0, 430},      {760, -120, 280},  {0, 2160, 860},    {3840, 2160, 540},
                                         {3840, 0, 250},   {250, 1150, 230},  {1250, 2160, 240}, {2700, 2200, 180}};
    for (const auto& s : kSeas) d = std::min(d, std::hypot(x - s[0], y - s[1]) - s[2]);
    return d;
}

// Where mountains rise (segments with a reach and a strength) and where hills roll.
constexpr float kWmRanges[][6] = {
    {1050, -40, 3500, 20, 300, 1.0f}, {3190, 1080, 3270, 1420, 170, 0.9f}, {1050, 1250, 1180, 1330, 160, 0.85f}};
constexpr float kWmHills[][4] = {{820, 260, 230, 0.8f},  {2720, 560, 210, 0.8f},  {1460, 1720, 200, 0.8f},
                                 {2790, 1490, 170, 0.8f}, {3560, 1250, 170, 0.7f}, {560, 1640, 160, 0.6f}};
// Where forests grow (centre and reach).
constexpr float kWmForests[][3] = {{640, 640, 320},   {1700, 640, 200},  {3170, 440, 320}, {2800, 1650, 280},
                                   {1000, 1760, 320}, {2380, 1000, 240}, {3480, 1350, 240}, {420, 900, 220},
                                   {1600, 1250, 220}, {2300, 1700, 200}, {1250, 560, 160}};

float WmSegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    return std::hypot(ax + dx * t - x, ay + dy * t - y);
}

// Mountains and hills as peaks: one in each cell of a grid where a range or a hill
// reaches, jittered, its height the reach there; a point takes the highest of the
// peaks' slopes over it, so ridges and saddles run between them.
struct WmPeak {
    float x, y, height, radius;
};
struct WmPeakGrid {
    float cell = 0.0f;
    std::uint32_t columns = 0, rows = 0;
    std::vector<WmPeak> peaks;       // one a cell; height 0 where none stands
    std::vector<std::uint8_t> close; // 1 where a peak stands within two cells
};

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

WmPeakGrid WmMakePeaks(float cell, std::uint32_t seed, bool hills) {
    WmPeakGrid grid;
    grid.cell = cell;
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

// The highest slope over (x, y): a mountain falls away straight (a cone), a hill rounded.
float WmPeakHeight(const WmPeakGrid& grid, float x, float y, bool hills) {
    const std::int32_t ci = static_cast<std::int32_t>(x / grid.cell), cj = static_cast<std::int32_t>(y / grid.cell);
    float best = 0.0f;
    if (grid.close[static_cast<std::size_t>(std::min(cj, static_cast<std::int32_t>(grid.rows) - 1)) * grid.columns +
                   static_cast<std::size_t>(std::min(ci, static_cast<std::int32_t>(grid.columns) - 1))] == 0)
        return best;
    for (std::int32_t j = std::max(cj - 2, 0); j <= std::min(cj + 2, static_cast<std::int32_t>(grid.rows) - 1); ++j) {
        for (std::int32_t i = std::max(ci - 2, 0); i <= std::min(ci + 2, static_cast<std::int32_t>(grid.columns) - 1); ++i) {
            const WmPeak& p = grid.peaks[static_cast<std::size_t>(j) * grid.columns + static_cast<std::size_t>(i)];
            if (p.height <= best) continue;
            const float t = std::hypot(x - p.x, y - p.y) / p.radius;
            if (t >= 1.0f) continue;
            const float fall = hills ? (1.0f - t * t) * (1.0f - t * t) : 1.0f - t;
            best = std::max(best, p.height * fall);
        }
    }
    return best;
}

struct WmColour {
    float r, g, b;
};

WmColour WmMix(WmColour a, WmColour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
WmColour WmScale(WmColour a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// The palette: a watercolour's soft tones, as the other generated pictures use.
constexpr std::int32_t kWmFirstOutpost = 13;

constexpr WmColour kWmDeepSea{40, 82, 136}, kWmSea{62, 124, 170}, kWmShallows{106, 172, 192}, kWmRipple{156, 204, 216};
constexpr WmColour kWmInk{44, 70, 92}, kWmLakeDeep{64, 126, 170}, kWmLakeShallows{104, 166, 188};
constexpr WmColour kWmSand{224, 208, 160}, kWmMeadowDry{164, 172, 100}, kWmMeadowLush{106, 148, 82};
constexpr WmColour kWmFields[3] = {{198, 184, 110}, {146, 170, 92}, {122, 140, 78}};
constexpr WmColour kWmHillside{150, 146, 92}, kWmRock{150, 128, 106}, kWmSnow{238, 240, 242};
constexpr WmColour kWmForestFloor{46, 82, 52}, kWmCrown{66, 120, 66}, kWmCrownLit{112, 158, 84}, kWmCrownShade{36, 70, 46};
constexpr WmColour kWmRiver{76, 138, 182}, kWmRiverBank{54, 94, 116};
constexpr WmColour kWmRoad{208, 180, 128}, kWmRoadEdge{126, 98, 66};
constexpr WmColour kWmClearing{190, 182, 124}, kWmRoof{176, 74, 58}, kWmWall{230, 216, 186}, kWmStone{150, 146, 140};

// Coverage of a shape edge at signed distance d (negative inside) for texels `texel` wide.
float WmCover(float d, float texel) { return std::clamp(0.5f - d / texel, 0.0f, 1.0f); }

// The little trees of a forest: one in each 22-pixel cell, jittered; the texel takes the
// lowest crown over it (the nearest to the viewer), lit from the upper left.
constexpr float kWmTreeCell = 22.0f;
bool WmTreeAt(float x, float y, const std::vector<float>& forest, std::uint32_t w, std::uint32_t h, WmColour* out) {
    const std::int32_t cx = static_cast<std::int32_t>(std::floor(x / kWmTreeCell));
    const std::int32_t cy = static_cast<std::int32_t>(std::floor(y / kWmTreeCell));
    float best = -1.0f;
    for (std::int32_t j = -1; j <= 1; ++j) {
        for (std::int32_t i = -1; i <= 1; ++i) {
            const std::int32_t gx = cx + i, gy = cy + j;
            const float tx = (static_cast<float>(gx) + 0.15f + 0.7f * WmUnit(gx, gy, 301)) * kWmTreeCell;
            const float ty = (static_cast<float>(gy) + 0.15f + 0.7f * WmUnit(gx, gy, 302)) * kWmTreeCell;
            const float r = 10.0f + 3.5f * WmUnit(gx, gy, 303);
            const float dx = x - tx, dy = y - ty;
            if (dx * dx + dy * dy > r * r || ty <= best) continue;
            const std::uint32_t u = std::min(static_cast<std::uint32_t>(std::max(tx, 0.0f) / worldmap::kMapWidth * static_cast<float>(w)), w - 1);
            const std::uint32_t v = std::min(static_cast<std::uint32_t>(std::max(ty, 0.0f) / worldmap::kMapHeight * static_cast<float>(h)), h - 1);
            if (forest[std::size_t{v} * w + u] < 0.5f) continue;
            best = ty;
            const float light = (-dx - dy) / (1.414f * r); // -1 at the lower right .. 1 at the upper left
            *out = light > 0.0f ? WmMix(kWmCrown, kWmCrownLit, light * 1.2f - 0.25f) : WmMix(kWmCrown, kWmCrownShade, -light);
        }
    }
    return best >= 0.0f;
}

// The farmland round the towns: a patchwork of strips on a slightly turned grid, each
// strip wheat, young green or dark green.
WmColour WmFieldAt(float x, float y) {
    const float gx = (0.95f * x + 0.31f * y) / 34.0f, gy = (-0.31f * x + 0.95f * y) / 22.0f;
    const std::int32_t i = static_cast<std::int32_t>(std::floor(gx)), j = static_cast<std::int32_t>(std::floor(gy));
    return kWmFields[WmHash(i, j, 501) % 3u];
}

// A village's clearing and houses (the towns), or a ring of standing stones (the
// outposts, the locations from 13 up, which share one plain name plate), round the
// place's point; the icon covers the middle.
constexpr float kWmClearingRadius = 46.0f;
bool WmVillageAt(float x, float y, const WmSite& site, float texel, WmColour* out) {
    const float dx = x - site.x, dy = y - site.y, d = std::hypot(dx, dy);
    if (d > kWmClearingRadius + texel) return false;
    *out = kWmClearing;
    const bool town = site.location < kWmFirstOutpost;
    const int count = town ? 5 : 4;
    for (int k = 0; k < count; ++k) {
        const float angle = 2.0f * kWmPi * (static_cast<float>(k) / static_cast<float>(count) + 0.12f * WmUnit(site.location, k, 401));
        const float ring = 34.0f + 6.0f * WmUnit(site.location, k, 402);
        const float hx = site.x + ring * std::cos(angle), hy = site.y + ring * std::sin(angle);
        if (town) {
            if (std::fabs(x - hx - 2.0f) < 6.0f && std::fabs(y - hy - 2.0f) < 5.0f) *out = WmScale(kWmClearing, 0.7f);
            if (std::fabs(x - hx) < 6.0f && std::fabs(y - hy) < 5.0f) *out = y < hy ? kWmRoof : kWmWall;
        } else if (std::hypot(x - hx, y - hy) < 5.0f) {
            *out = kWmStone;
        }
    }
    return true;
}

} // namespace

std::vector<WorldMapRoad> WorldMapRoads() {
    const std::vector<WmSite> sites = WmSites();
    std::vector<WorldMapRoad> roads;
    const auto distance = [](const WmSite& a, const WmSite& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    for (std::size_t i = 0; i < sites.size(); ++i) {
        for (std::size_t j = i + 1; j < sites.size(); ++j) {
            const float d = distance(sites[i], sites[j]);
            bool blocked = false;
            for (std::size_t k = 0; k < sites.size() && !blocked; ++k)
                blocked = k != i && k != j && std::max(distance(sites[i], sites[k]), distance(sites[j], sites[k])) < d;
            if (!blocked) roads.push_back({sites[i].location, sites[j].location});
        }
    }
    return roads;
}

WorldMapPicture PaintWorldMap(std::uint32_t width, std::uint32_t height) {
    WorldMapPicture picture;
    picture.width = width = std::max(width, 16u);
    picture.height = height = std::max(height, 16u);
    const std::size_t texels = std::size_t{width} * height;
    const float texel = worldmap::kMapWidth / static_cast<float>(width); // map pixels a texel spans
    const std::vector<WmSite> sites = WmSites();

    // Distances to the places, roads and rivers on a grid of 16-pixel cells, for the
    // broad masks (the land round the places, the valleys the mountains leave them),
    // and at the texels for the strokes themselves.
    constexpr std::uint32_t kGw = 240, kGh = 135;
    constexpr float kReach = 400.0f;
    std::vector<float> nearSite(std::size_t{kGw} * kGh, kReach), nearTown(nearSite), nearRoad(nearSite), nearRiver(nearSite);
    std::vector<WmStroke> points, towns;
    for (const WmSite& s : sites) {
        points.push_back({s.x, s.y, s.x, s.y, 0.0f, 0.0f});
        if (s.location < kWmFirstOutpost) towns.push_back(points.back());
    }
    WmStampStrokes(nearSite, kGw, kGh, points, kReach);
    WmStampStrokes(nearTown, kGw, kGh, towns, kReach);
    constexpr float kRoadHalf = 5.5f, kRoadEdge = 3.0f;
    WmStampStrokes(nearRoad, kGw, kGh, WmRoadStrokes(sites, 0.0f), kReach);
    WmStampStrokes(nearRiver, kGw, kGh, WmRiverStrokes(0.0f), kReach);
    std::vector<float> road(texels, 2.0f * texel + kRoadEdge), river(road);
    WmStampStrokes(road, width, height, WmRoadStrokes(sites, kRoadHalf), 2.0f * texel + kRoadEdge);
    WmStampStrokes(river, width, height, WmRiverStrokes(0.0f), 2.0f * texel);

    // The broad noises, worked out on the grid (or on one twice as fine, for the coast
    // and the forests' edges) and read between its cells: the texels only add detail.
    const auto fine = [&](std::uint32_t gw, std::uint32_t gh, auto value) {
        std::vector<float> field(std::size_t{gw} * gh);
        for (std::uint32_t v = 0; v < gh; ++v)
            for (std::uint32_t u = 0; u < gw; ++u)
                field[std::size_t{v} * gw + u] = value((static_cast<float>(u) + 0.5f) * worldmap::kMapWidth / static_cast<float>(gw),
                                                       (static_cast<float>(v) + 0.5f) * worldmap::kMapHeight / static_cast<float>(gh));
        return field;
    };
    const std::vector<float> coastNoise = fine(2 * kGw, 2 * kGh, [](float x, float y) { return 300.0f * WmFbm(x / 640.0f, y / 640.0f, 11, 6); });
    const std::vector<float> growNoise = fine(2 * kGw, 2 * kGh, [](float x, float y) {
        float wood = 0.0f;
        for (const auto& r : kWmForests) wood = std::max(wood, WmSmooth(1.0f, 0.2f, std::hypot(x - r[0], y - r[1]) / r[2]));
        return 2.2f * WmFbm(x / 260.0f, y / 260.0f, 61, 4) + 0.9f * wood - 0.52f;
    });
    const std::vector<float> lakeNoise = fine(kGw, kGh, [](float x, float y) { return 60.0f * WmFbm(x / 180.0f, y / 180.0f, 21, 3); });
    const std::vector<float> swell = fine(kGw, kGh, [](float x, float y) { return 0.06f * WmFbm(x / 260.0f, y / 260.0f, 51, 3); });
    const std::vector<float> wetness = fine(kGw, kGh, [](float x, float y) { return 0.5f + 1.6f * WmFbm(x / 700.0f, y / 700.0f, 71, 3); });
    const std::vector<float> wash = fine(kGw, kGh, [](float x, float y) { return 0.05f * WmFbm(x / 900.0f, y / 900.0f, 95, 2); });
    const std::vector<float> farmland = fine(kGw, kGh, [&](float x, float y) {
        return WmSmooth(190.0f, 110.0f, WmSampleGrid(nearTown, kGw, kGh, x, y) + 70.0f * WmFbm(x / 120.0f, y / 120.0f, 75, 2));
    });

    // The fields of the land: how far inland (sea below 0), how far from a lake's shore
    // (lake below 0), the height and the forest.
    std::vector<float> land(texels), lake(texels), heightField(texels), relief(texels), forest(texels);
    const WmPeakGrid mountains = WmMakePeaks(90.0f, 31, false), hills = WmMakePeaks(75.0f, 41, true);
    for (std::uint32_t v = 0; v < height; ++v) {
        for (std::uint32_t u = 0; u < width; ++u) {
            const std::size_t i = std::size_t{v} * width + u;
            const float x = (static_cast<float>(u) + 0.5f) * texel, y = (static_cast<float>(v) + 0.5f) * texel;
            const float dSite = WmSampleGrid(nearSite, kGw, kGh, x, y), dRoad = WmSampleGrid(nearRoad, kGw, kGh, x, y);
            const float dRiver = WmSampleGrid(nearRiver, kGw, kGh, x, y);
            // Every place stands well inland, and every road runs on land.
            float coast = WmCoastDistance(x, y) + WmSampleGrid(coastNoise, 2 * kGw, 2 * kGh, x, y);
            // However far the coast wanders, the sea keeps the west, east and south edges:
            // a smooth minimum, so the coast bends off the edge without a ruled line.
            const float edge = std::min({x, worldmap::kMapWidth - x, worldmap::kMapHeight - y}) - 90.0f;
            const float blend = std::clamp(0.5f + 0.5f * (edge - coast) / 120.0f, 0.0f, 1.0f);
            coast = edge + (coast - edge) * blend - 120.0f * blend * (1.0f - blend);
            coast = std::max({coast, 170.0f - dSite, 60.0f - dRoad});
            float shore = 1e9f;
            for (const auto& l : kWmLakes) {
                const float ex = (x - l[0]) / l[2], ey = (y - l[1]) / l[3];
                shore = std::min(shore, (std::sqrt(ex * ex + ey * ey) - 1.0f) * l[3]);
            }
            shore = std::max({shore + WmSampleGrid(lakeNoise, kGw, kGh, x, y), 120.0f - dSite, 40.0f - dRoad});
            land[i] = coast;
            lake[i] = shore;
            // Mountains and hills keep away from the places, the roads (their passes)
            // and the rivers (their valleys), and from the shores.
            const float keep = WmSmooth(100.0f, 280.0f, dSite) * WmSmooth(30.0f, 150.0f, dRoad) * WmSmooth(20.0f, 120.0f, dRiver) *
                               WmSmooth(20.0f, 160.0f, std::min(coast, shore));
            float rise = keep > 0.0f ? std::max(WmPeakHeight(mountains, x, y, false), WmPeakHeight(hills, x, y, true)) : 0.0f;
            // Rock is rough: a fine noise breaks the cones' straight flanks.
            if (rise > 0.0f) rise *= 1.0f + 0.18f * WmFbm(x / 60.0f, y / 60.0f, 31, 3);
            heightField[i] = keep * rise;
            relief[i] = heightField[i] + WmSampleGrid(swell, kGw, kGh, x, y);
            const float grow = WmSampleGrid(growNoise, 2 * kGw, 2 * kGh, x, y);
            forest[i] = grow <= 0.0f ? 0.0f
                                     : WmSmooth(0.0f, 0.06f, grow) * WmSmooth(26.0f, 40.0f, dRoad) * WmSmooth(70.0f, 90.0f, dSite) *
                                           WmSmooth(8.0f, 20.0f, dRiver) * WmSmooth(40.0f, 70.0f, std::min(coast, shore)) *
                                           WmSmooth(0.4f, 0.3f, heightField[i]);
        }
    }

    picture.rgba.assign(texels * 4, 255);
    picture.ground.assign(texels, WorldMapGround::Plain);
    for (std::uint32_t v = 0; v < height; ++v) {
        for (std::uint32_t u = 0; u < width; ++u) {
            const std::size_t i = std::size_t{v} * width + u;
            const float x = (static_cast<float>(u) + 0.5f) * texel, y = (static_cast<float>(v) + 0.5f) * texel;
            WmColour c;
            WorldMapGround kind = WorldMapGround::Plain;
            const float coast = land[i], shore = lake[i];
            if (coast < 0.0f || shore < 0.0f) {
                const bool sea = coast < 0.0f;
                const float depth = sea ? -coast : -shore;
                kind = sea ? WorldMapGround::Sea : WorldMapGround::Lake;
                c = sea ? WmMix(WmMix(kWmShallows, kWmSea, depth / 90.0f), kWmDeepSea, (depth - 90.0f) / 260.0f)
                        : WmMix(kWmLakeShallows, kWmLakeDeep, depth / 70.0f);
                // Ripples drawn along the coast, and the ink line of the shore itself.
                if (sea) {
                    c = WmMix(c, kWmRipple, 0.55f * WmCover(std::fabs(depth - 26.0f) - 2.5f, texel));
                    c = WmMix(c, kWmRipple, 0.3f * WmCover(std::fabs(depth - 58.0f) - 2.0f, texel));
                }
                c = WmMix(c, kWmInk, 0.8f * WmCover(depth - 4.0f, texel));
            } else {
                // The ground: meadows from dry to lush, a beach along the sea, hills and
                // mountains shaded from the upper left with snow on the high peaks.
                const float rise = heightField[i];
                const auto at = [&](std::int32_t du, std::int32_t dv) {
                    const std::uint32_t uu = static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(u) + du, 0, static_cast<std::int32_t>(width) - 1));
                    const std::uint32_t vv = static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(v) + dv, 0, static_cast<std::int32_t>(height) - 1));
                    return relief[std::size_t{vv} * width + uu];
                };
                const float lit = ((at(1, 0) - at(-1, 0)) + (at(0, 1) - at(0, -1))) * (4.0f / texel);
                c = WmMix(kWmMeadowDry, kWmMeadowLush, WmSampleGrid(wetness, kGw, kGh, x, y));
                const float farm = WmSampleGrid(farmland, kGw, kGh, x, y);
                if (farm > 0.0f) c = WmMix(c, WmFieldAt(x, y), 0.75f * farm);
                c = WmMix(c, kWmHillside, WmSmooth(0.08f, 0.3f, rise));
                c = WmMix(c, kWmRock, WmSmooth(0.38f, 0.6f, rise));
                c = WmMix(c, kWmSnow, WmSmooth(0.78f, 0.86f, rise + 0.08f * lit));
                c = WmScale(c, std::clamp(1.0f + 7.0f * lit, 0.6f, 1.32f));
                if (rise > 0.45f) kind = WorldMapGround::Mountain;
                else if (rise > 0.16f) kind = WorldMapGround::Hill;
                const float beach = 1.0f - WmSmooth(14.0f, 28.0f, coast);
                if (beach > 0.5f) kind = WorldMapGround::Shore;
                c = WmMix(c, kWmSand, beach);
                c = WmMix(c, kWmInk, 0.35f * WmCover(shore - 5.0f, texel)); // a lake's darker rim
                if (forest[i] > 0.0f) {
                    WmColour tree{};
                    const WmColour under = WmMix(c, kWmForestFloor, forest[i]);
                    if (WmTreeAt(x, y, forest, width, height, &tree)) {
                        c = tree;
                        kind = WorldMapGround::Forest;
                    } else {
                        c = under;
                        if (forest[i] > 0.5f) kind = WorldMapGround::Forest;
                    }
                }
                const float wet = river[i];
                if (wet < texel) {
                    c = WmMix(c, kWmRiverBank, WmCover(wet - 1.5f, texel));
                    c = WmMix(c, kWmRiver, WmCover(wet + 1.0f, texel));
                    if (wet < 0.0f) kind = WorldMapGround::River;
                }
                for (const WmSite& s : sites) {
                    WmColour place;
                    if (std::fabs(x - s.x) > kWmClearingRadius + texel || std::fabs(y - s.y) > kWmClearingRadius + texel) continue;
                    if (!WmVillageAt(x, y, s, texel, &place)) continue;
                    const float d = std::hypot(x - s.x, y - s.y) - kWmClearingRadius;
                    c = WmMix(c, place, WmCover(d, texel));
                    if (d < 0.0f) kind = WorldMapGround::Village;
                }
                // Roads: a dark edge, then the light track over it, meeting in the villages.
                const float track = road[i];
                if (track < kRoadEdge + texel) {
                    c = WmMix(c, kWmRoadEdge, WmCover(track - kRoadEdge, texel));
                    c = WmMix(c, kWmRoad, WmCover(track + 1.0f, texel));
                    if (track < 0.0f && kind != WorldMapGround::Village) kind = WorldMapGround::Road;
                }
            }
            // The brush's grain and a broad wash, the same over land and sea.
            const float grain = 1.0f + 0.05f * WmNoise(x / 26.0f, y / 26.0f, 81) +
                                0.03f * (WmUnit(static_cast<std::int32_t>(u), static_cast<std::int32_t>(v), 91) - 0.5f) + WmSampleGrid(wash, kGw, kGh, x, y);
            c = WmScale(c, grain);
            std::uint8_t* p = &picture.rgba[i * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(c.r + 0.5f, 0.0f, 255.0f));
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g + 0.5f, 0.0f, 255.0f));
            p[2] = static_cast<std::uint8_t>(std::clamp(c.b + 0.5f, 0.0f, 255.0f));
            picture.ground[i] = kind;
        }
    }
    return picture;
}

const WorldMapPicture& SheetWorldMapPicture() {
    static const WorldMapPicture picture = PaintWorldMap(kWorldMapPictureWidth, kWorldMapPictureHeight);
    return picture;
}

} // namespace datagen
