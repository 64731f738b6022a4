/*
 * Turns a draw frame's lights into one packed vector array for the effect shaders. The build step
 * takes the frame snapshot, the view's camera and a sun with its ambient, then passes them to the
 * collect step, which picks the point and spot lights nearest the camera's target and writes sun,
 * points, spots and ambient back to back. An absent light leaves no gap, so the later sections
 * move forward and only the section counts tell where each begins. Two counters record the builds
 * for the figures query.
 */
#include "game/render/EffectSceneLights.h"

#include "game/render/DeferredRendererEntries.h"
#include "game/render/PointLightPool.h"
#include "game/render/RenderManager.h"
#include "game/render/SpotLightPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Both use relaxed order and are updated separately, so a reader may see the counts of one build
// beside the total of another.
std::atomic<std::uint64_t> g_recordsBuilt{0};
std::atomic<std::uint32_t> g_lastCounts{0};

// Ignores w; the square is enough, as distances are only compared with each other.
float DistanceSquared(const Vector4& a, const Vector4& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The `keep` visible lights nearest the focus, nearest first (ties in list order).
template <class Pool>
std::uint32_t Nearest(const Pool& pool, std::uint32_t view, const Vector4& focus, std::uint32_t keep,
                      std::uint32_t* chosen) {
    const std::uint32_t n = std::min<std::uint32_t>(pool.GetVisibleCount(view), Pool::kLights);
    std::uint32_t taken = 0;
    float distances[4] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        const float d = DistanceSquared(pool.GetVisible(view, i).position, focus);
        // Insertion from the far end: with keep 2 and squared distances 9, 4, 1, chosen goes {0},
        // {1, 0}, {2, 1}. The strict comparison keeps the earlier light first on a tie.
        std::uint32_t at = taken;
        while (at > 0 && distances[at - 1] > d) --at;
        if (at >= keep) continue;
        // Starts at the last kept slot when the list is full, so the farthest light drops out;
        // keep must be at least 1 or keep - 1 wraps.
        for (std::uint32_t k = std::min(taken, keep - 1); k > at; --k) {
            chosen[k] = chosen[k - 1];
            distances[k] = distances[k - 1];
        }
        chosen[at] = i, distances[at] = d;
        taken = std::min(taken + 1, keep);
    }
    return taken;
}

// Positions and colours alike go with a w of 1.
Vector4 WithW1(const Vector4& v) { return {v.x, v.y, v.z, 1.0f}; }

} // namespace

void CollectEffectSceneLights(const CPointLightPool& points, const CSpotLightPool& spots, std::uint32_t view,
                              const Vector4& focus, const SEffectSceneSun* sun, const Vector4& ambient,
                              SEffectSceneLights* out) {
    // Four is the size of both chosen here and distances in Nearest; raising a slot count past it
    // means enlarging both.
    static_assert(SEffectSceneLights::kPoints <= 4 && SEffectSceneLights::kSpots <= 4);
    *out = SEffectSceneLights{};
    Vector4* at = out->entries;
    std::uint32_t counts = 0;
    if (sun != nullptr) {
        *at++ = sun->direction;
        *at++ = WithW1(sun->colour);
        counts |= 1u;
    }
    std::uint32_t chosen[4] = {};
    const std::uint32_t nearPoints = Nearest(points, view, focus, SEffectSceneLights::kPoints, chosen);
    for (std::uint32_t k = 0; k < nearPoints; ++k) {
        const SPointLightDescription& light = points.GetVisible(view, chosen[k]);
        const Vector4& a = light.attenuation;
        // The pool keeps the reach squared where the shading reads its inverse.
        *at++ = WithW1(light.position);
        *at++ = WithW1(light.colour);
        *at++ = {0, 0, 0, 0};
        *at++ = {a.x != 0.0f ? 1.0f / a.x : 0.0f, a.y, a.z, 0.0f};
    }
    counts |= nearPoints << 4;
    // Reuses chosen, which the point loop has finished reading.
    const std::uint32_t nearSpots = Nearest(spots, view, focus, SEffectSceneLights::kSpots, chosen);
    for (std::uint32_t k = 0; k < nearSpots; ++k) {
        const SSpotLightDescription& light = spots.GetVisible(view, chosen[k]);
        // Unlike a point light's, the attenuation x goes in unchanged.
        const Vector4& a = light.attenuation;
        *at++ = WithW1(light.position);
        *at++ = {light.direction.x, light.direction.y, light.direction.z, 0.0f};
        *at++ = WithW1(light.colour);
        *at++ = {0, 0, 0, 0};
        *at++ = {a.x, a.y, a.z, 0.0f};
        // The cone's whole and outer cosines, as the deferred shading derives them.
        *at++ = {std::cos(0.5f * light.cone.y), std::cos(0.5f * light.cone.z), 0.0f, 0.0f};
    }
    counts |= nearSpots << 8;
    *at++ = {0, 1, 0, 0};
    *at++ = WithW1(ambient);
    *at++ = {0, 0, 0, 0};
    // The ambient section is counted even without a sun. Sun, two points and one spot give 0x1121
    // and fill all 19 vectors.
    counts |= 1u << 12;
    out->counts = counts;
}

bool BuildEffectSceneLights(std::uint32_t view, SEffectSceneLights* out) {
    const CRenderManager* frames = GetDeferredRendererFrameSource();
    const SFrameSnapshot* frame = frames != nullptr ? frames->GetFrameSnapshot(true) : nullptr;
    const fzgl::CCamera* camera = frames != nullptr ? frames->GetDrawView(view) : nullptr;
    // A null frame source leaves both pointers null, so this test covers it too.
    if (frame == nullptr || camera == nullptr) return false;
    SEffectSceneSun sun{};
    Vector4 ambient{0, 0, 0, 0};
    // The frame's first published directional light and its environment colour of the
    // view; a frame recorded without the light manager's lights gives the view's one sun.
    bool hasSun = frames->FrameMainLight(view, &sun.direction, &sun.colour);
    if (hasSun)
        ambient = frame->environment[view];
    else
        hasSun = frames->GetViewLighting(view, &ambient, &sun.direction, &sun.colour);
    // If neither source gave a sun, null leaves its section out.
    CollectEffectSceneLights(frame->points, frame->spots, view, camera->target, hasSun ? &sun : nullptr, ambient, out);
    g_lastCounts.store(out->counts, std::memory_order_relaxed);
    g_recordsBuilt.fetch_add(1, std::memory_order_relaxed);
    return true;
}

SEffectSceneLightFigures GetEffectSceneLightFigures() {
    return {g_recordsBuilt.load(std::memory_order_relaxed), g_lastCounts.load(std::memory_order_relaxed)};
}
