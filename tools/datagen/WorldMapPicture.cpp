#include "tools/datagen/WorldMapPicture.h"

#include "game/ui/camp/WorldMapTables.h"
#include "tools/datagen/WorldMapTerrain.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr float kWmVillagePi = 3.14159265f;

struct WmColour {
    float r, g, b;
};

WmColour WmMix(WmColour a, WmColour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
WmColour WmScale(WmColour a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// The locations from 13 up share one plain name plate: outposts, not towns.
constexpr std::int32_t kWmFirstOutpost = 13;

// The palette: a watercolour's soft tones, as the other generated pictures use.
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
// outposts), round the place's point; the icon covers the middle.
constexpr float kWmClearingRadius = 46.0f;
bool WmVillageAt(float x, float y, const WmSite& site, float texel, WmColour* out) {
    const float dx = x - site.x, dy = y - site.y, d = std::hypot(dx, dy);
    if (d > kWmClearingRadius + texel) return false;
    *out = kWmClearing;
    const bool town = site.location < kWmFirstOutpost;
    const int count = town ? 5 : 4;
    for (int k = 0; k < count; ++k) {
        const float angle = 2.0f * kWmVillagePi * (static_cast<float>(k) / static_cast<float>(count) + 0.12f * WmUnit(site.location, k, 401));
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
    WmStampStrokes(nearRiver, kGw, kGh, WmRiverStrokes(), kReach);
    std::vector<float> road(texels, 2.0f * texel + kRoadEdge), river(road);
    WmStampStrokes(road, width, height, WmRoadStrokes(sites, kRoadHalf), 2.0f * texel + kRoadEdge);
    WmStampStrokes(river, width, height, WmRiverStrokes(), 2.0f * texel);

    // The broad noises, worked out on the grid (or on one twice as fine, for the coast
    // and the forests' edges) and read between its cells: the texels only add detail.
    const auto onGrid = [&](std::uint32_t gw, std::uint32_t gh, auto value) {
        std::vector<float> field(std::size_t{gw} * gh);
        for (std::uint32_t v = 0; v < gh; ++v)
            for (std::uint32_t u = 0; u < gw; ++u)
                field[std::size_t{v} * gw + u] = value((static_cast<float>(u) + 0.5f) * worldmap::kMapWidth / static_cast<float>(gw),
                                                       (static_cast<float>(v) + 0.5f) * worldmap::kMapHeight / static_cast<float>(gh));
        return field;
    };
    const std::vector<float> coastNoise = onGrid(2 * kGw, 2 * kGh, [](float x, float y) { return 300.0f * WmFbm(x / 640.0f, y / 640.0f, 11, 6); });
    const std::vector<float> growNoise = onGrid(2 * kGw, 2 * kGh, [](float x, float y) {
        return 2.2f * WmFbm(x / 260.0f, y / 260.0f, 61, 4) + 0.9f * WmForestReach(x, y) - 0.52f;
    });
    const std::vector<float> lakeNoise = onGrid(kGw, kGh, [](float x, float y) { return 60.0f * WmFbm(x / 180.0f, y / 180.0f, 21, 3); });
    const std::vector<float> swell = onGrid(kGw, kGh, [](float x, float y) { return 0.06f * WmFbm(x / 260.0f, y / 260.0f, 51, 3); });
    const std::vector<float> wetness = onGrid(kGw, kGh, [](float x, float y) { return 0.5f + 1.6f * WmFbm(x / 700.0f, y / 700.0f, 71, 3); });
    const std::vector<float> wash = onGrid(kGw, kGh, [](float x, float y) { return 0.05f * WmFbm(x / 900.0f, y / 900.0f, 95, 2); });
    const std::vector<float> farmland = onGrid(kGw, kGh, [&](float x, float y) {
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
            const float shore = std::max({WmLakeDistance(x, y) + WmSampleGrid(lakeNoise, kGw, kGh, x, y), 120.0f - dSite, 40.0f - dRoad});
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
                const std::size_t left = u > 0 ? i - 1 : i, right = u + 1 < width ? i + 1 : i;
                const std::size_t up = v > 0 ? i - width : i, down = v + 1 < height ? i + width : i;
                const float lit = ((relief[right] - relief[left]) + (relief[down] - relief[up])) * (4.0f / texel);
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
            const float speck = WmUnit(static_cast<std::int32_t>(u), static_cast<std::int32_t>(v), 91) - 0.5f;
            const float grain = 1.0f + 0.05f * WmNoise(x / 26.0f, y / 26.0f, 81) + 0.03f * speck + WmSampleGrid(wash, kGw, kGh, x, y);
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
