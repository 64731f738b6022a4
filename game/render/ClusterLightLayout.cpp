/*
 * Sizes the entry buffer of the clustered lists and fills the light lists on the processor.
 * ComputeClusterZ cuts the view depth into slices, and its boundaries reach the other functions
 * through SAssignInputs, so they must be filled in before a box is built. AssignOnProcessor takes
 * its offsets from ScreenOf, turns each tile and slice into a view-space box with ClusterBox and
 * tests the lights against it with SphereBoxExcess. Nothing is kept between calls.
 */
#include "game/render/ClusterLightLayout.h"

#include <algorithm>
#include <cmath>

namespace clusterlights {

SScreen ScreenOf(std::uint32_t width, std::uint32_t height) {
    SScreen s;
    // Rounds up so that a partly covered tile still gets clusters: 1920 x 1080 gives 30 x 17
    // tiles, 8160 clusters, a counter start of 32640 and 2,065,280 bytes. A zero width or height
    // gives no clusters.
    s.tilesX = (width + kTile - 1) / kTile;
    s.tilesY = (height + kTile - 1) / kTile;
    s.clusters = s.tilesX * s.tilesY * kSlices;
    s.counterStart = s.clusters * kHeaderEntries;
    s.listEnd = s.counterStart + kListEntries;
    s.indexBytes = s.listEnd * 2;
    return s;
}

SScreen DecalScreenOf(std::uint32_t width, std::uint32_t height) {
    SScreen s = ScreenOf(width, height);
    // Only the header size differs, so the offsets that follow from it are worked out again; tiles
    // and clusters stay as ScreenOf set them.
    s.counterStart = s.clusters * kDecalHeaderEntries;
    s.listEnd = s.counterStart + kListEntries;
    s.indexBytes = s.listEnd * 2;
    return s;
}

void ComputeClusterZ(float nearPlane, float farPlane, float out[kBoundaries]) {
    const float first = std::max(kNearClamp, nearPlane + 100.0f);
    const float last = std::min(kFarClamp, farPlane);
    out[0] = nearPlane;
    out[1] = first;
    out[kSlices] = last;
    // Fifteen steps, not sixteen: slice 0 is the linear piece from the near plane to the first
    // split. With splits from 500 to 20000 each boundary is about 1.279 times the one before, so
    // out[2] is about 639.
    const float step = (std::log2(last) - std::log2(first)) / 15.0f;
    for (std::uint32_t k = 2; k < kSlices; ++k)
        out[k] = std::exp2(std::log2(first) + static_cast<float>(k - 1) * step);
}

namespace {

void Transform(const Matrix44& m, const float v[4], float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
}

// The view-space point on the ray through window position (x, y) at distance `depth`.
void RayPoint(const SAssignInputs& in, float x, float y, float depth, float out[3]) {
    const float ndc[4] = {x / static_cast<float>(in.width) * 2.0f - 1.0f, 1.0f - y / static_cast<float>(in.height) * 2.0f,
                          0.5f, 1.0f};
    float p[4];
    Transform(in.projectionToView, ndc, p);
    // The 0.5 depth above is arbitrary, since dividing by this distance rescales the point along
    // its ray. The absolute value keeps the sign of the view's z axis, whichever way it looks.
    const float z = std::fabs(p[2] / p[3]);
    for (int i = 0; i < 3; ++i) out[i] = p[i] / p[3] / z * depth;
}

} // namespace

SBox ClusterBox(const SAssignInputs& in, std::uint32_t tileX, std::uint32_t tileY, std::uint32_t slice) {
    const float lowX = static_cast<float>(tileX * kTile), lowY = static_cast<float>(tileY * kTile);
    // The last column and row stop at the screen's edge: at height 1080 the bottom tiles run from
    // 1024 to 1080, not to 1088.
    const float highX = static_cast<float>(std::min((tileX + 1) * kTile, in.width));
    const float highY = static_cast<float>(std::min((tileY + 1) * kTile, in.height));
    const float zn = in.clusterZ[slice], zf = in.clusterZ[slice + 1];
    SBox box{};
    // The bits of c choose the corner: 1 for right, 2 for bottom, 4 for far. Corner 0 seeds the
    // bounds, as the zeroed box would otherwise stretch to the view's origin.
    for (std::uint32_t c = 0; c < 8; ++c) {
        float p[3];
        RayPoint(in, (c & 1) != 0 ? highX : lowX, (c & 2) != 0 ? highY : lowY, (c & 4) != 0 ? zf : zn, p);
        for (int i = 0; i < 3; ++i) {
            box.low[i] = c == 0 ? p[i] : std::min(box.low[i], p[i]);
            box.high[i] = c == 0 ? p[i] : std::max(box.high[i], p[i]);
        }
    }
    return box;
}

float SphereBoxExcess(const SAssignInputs& in, const SBox& box, const Vector4& light) {
    // An empty light (a dead light particle of the effects) has a negative radius and
    // reaches no box: squared, it would reach round the world's origin.
    if (!(light.w >= 0.0f)) return 1.0f;
    const float world[4] = {light.x, light.y, light.z, 1.0f};
    float v[4];
    Transform(in.worldToView, world, v);
    float gap = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // The distance outside the box on this axis, 0 between its faces. Gaps of 3 and 4 on two
        // axes with a range of 5 give 9 + 16 - 25 = 0, which still touches.
        const float d = std::max(std::max(box.low[i] - v[i], v[i] - box.high[i]), 0.0f);
        gap += d * d;
    }
    return gap - light.w * light.w;
}

std::uint32_t AssignOnProcessor(const SAssignInputs& in, std::uint16_t* entries, std::uint32_t entryCount) {
    const SScreen s = ScreenOf(in.width, in.height);
    if (entries == nullptr || entryCount < s.listEnd) return 0;
    const std::uint32_t points = std::min(in.pointCount, kPointLights), spots = std::min(in.spotCount, kSpotLights);
    std::uint32_t next = s.counterStart;
    for (std::uint32_t slice = 0; slice < kSlices; ++slice) {
        for (std::uint32_t ty = 0; ty < s.tilesY; ++ty) {
            for (std::uint32_t tx = 0; tx < s.tilesX; ++tx) {
                const std::uint32_t cluster = (slice * s.tilesY + ty) * s.tilesX + tx;
                const SBox box = ClusterBox(in, tx, ty, slice);
                // The counter can run past the end once the lists are full; clamping keeps the
                // header's start inside the buffer, with both counts then 0.
                const std::uint32_t base = std::min(next, s.listEnd);
                std::uint32_t at = base, p = 0, q = 0, found = 0;
                // Points go first, so a list that runs out of room loses its spot lights before
                // its points.
                for (std::uint32_t i = 0; i < points; ++i) {
                    if (SphereBoxExcess(in, box, in.points[i]) > 0.0f) continue;
                    ++found;
                    if (at < s.listEnd) entries[at++] = static_cast<std::uint16_t>(i), ++p;
                }
                for (std::uint32_t j = 0; j < spots; ++j) {
                    if (SphereBoxExcess(in, box, in.spots[j]) > 0.0f) continue;
                    ++found;
                    if (at < s.listEnd) entries[at++] = static_cast<std::uint16_t>(j), ++q;
                }
                // The counter grows by what was found, kept or not, as on the device.
                next += (found + 1) & ~1u;
                std::uint16_t* header = entries + cluster * kHeaderEntries;
                // A start can exceed 16 bits: 70000 is stored as 4464 and 1, since 65536 + 4464 =
                // 70000.
                header[0] = static_cast<std::uint16_t>(base & 0xFFFF);
                header[1] = static_cast<std::uint16_t>(base >> 16);
                header[2] = static_cast<std::uint16_t>(p);
                header[3] = static_cast<std::uint16_t>(q);
            }
        }
    }
    // Counts the padding entries that keep the starts even, and is capped at kListEntries.
    return std::min(next, s.listEnd) - s.counterStart;
}

} // namespace clusterlights
