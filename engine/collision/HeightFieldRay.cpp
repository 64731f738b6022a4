/*
 * Casts rays at a placed heightfield without visiting the whole grid. RunHeightFieldRay moves the
 * ray into the field's local frame, clips it to the field's box, marches the clipped span until it
 * changes side of the surface and tests the triangles of the cells around that change. Both public
 * queries share this path and differ in the anyHit flag; each keeps its state in a
 * HeightFieldRayContext on its own stack, which must be filled before the helpers read it. The
 * direction is taken as unit length, since step and limit lengths multiply it directly.
 */
#include "engine/collision/HeightFieldRay.h"

#include <cfloat>
#include <cmath>

#include "engine/collision/Geometry.h"
#include "engine/collision/HeightField.h"
#include "engine/collision/HeightFieldInterpolation.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"

namespace fzgl {

namespace {

// Inclusive bounds with column0 <= column1 and row0 <= row1. GetCellIndices has clamped them to
// the grid, so the vertices at c + 1 and r + 1 exist.
struct HeightFieldRayCells {
    uint32_t column0, column1, row0, row1;
};

bool HeightFieldRayIsFinite(const S_RAY& ray) {
    return std::isfinite(ray.origin.x) && std::isfinite(ray.origin.y) && std::isfinite(ray.origin.z) &&
           std::isfinite(ray.direction.x) && std::isfinite(ray.direction.y) && std::isfinite(ray.direction.z);
}

// The clipped span S..X of the local ray inside the field's box widened by 1 in height.
bool ClipRayToHeightField(const HeightFieldRayContext& context, Vector4* start, Vector4* end) {
    const CHeightField& f = *context.heightField;
    // S_AABB lists its maximum first. The extra unit above and below gives a flat field, whose
    // minimum equals its maximum, a box 2 high instead of one without thickness.
    S_AABB box{{f.GetXExtent(), f.GetMaximumHeight() + 1.0f, f.GetZExtent(), 0.0f},
               {0.0f, f.GetMinimumHeight() - 1.0f, 0.0f, 0.0f}};
    SeparateEqualIntervalBounds(&box);
    const S_RAY ray{context.origin, context.direction};
    const Vector4& o = context.origin;
    // An origin less than the epsilon beyond a face counts as inside, so the span starts at the
    // origin itself and not at a computed entry point.
    const bool outside = box.minimum.x - COLLISION_EPSILON >= o.x || o.x >= box.maximum.x + COLLISION_EPSILON ||
                         box.minimum.y - COLLISION_EPSILON >= o.y || o.y >= box.maximum.y + COLLISION_EPSILON ||
                         box.minimum.z - COLLISION_EPSILON >= o.z || o.z >= box.maximum.z + COLLISION_EPSILON;
    S_RAY_SPAN span;
    if (!IntersectRayAabb(&span, box, ray)) return false;
    *start = outside ? GetRayPoint(ray, span.t.x) : o;
    // A length that ends inside the box ends before the exit: no need to find the exit.
    if (context.maximumLength > 0.0f) {
        const Vector4 reach = *start + context.direction * context.maximumLength;
        if (reach.x >= box.minimum.x && reach.x <= box.maximum.x && reach.y >= box.minimum.y &&
            reach.y <= box.maximum.y && reach.z >= box.minimum.z && reach.z <= box.maximum.z) {
            *end = reach;
            return true;
        }
    }
    // The exit is where the reversed ray from well beyond the box enters it.
    const Vector4 size = box.maximum - box.minimum;
    // A sum, not a length: squaring a vast height range would overflow.
    const float across = 2.0f * (std::fabs(size.x) + std::fabs(size.y) + std::fabs(size.z));
    // Twice the sum of the sides exceeds any line through the box, so this start lies beyond the
    // exit: 48 along the ray for a box of 10 by 4 by 10. When the reversed ray finds no entry, the
    // span shrinks to the start point.
    const S_RAY back{*start + context.direction * across, -context.direction};
    *end = IntersectRayAabb(&span, box, back) && span.t.x > 0.0f ? GetRayPoint(back, span.t.x) : *start;
    if (context.maximumLength > 0.0f && context.maximumLength < Length3(*end - *start)) {
        *end = *start + context.direction * context.maximumLength;
    }
    return true;
}

// A point exactly on the surface counts as below it.
bool HeightFieldPointBelow(const CHeightField& f, const Vector4& p) { return p.y <= f.GetLocalHeight(p.x, p.z); }

// The rectangle of cells between the last two samples of the march.
HeightFieldRayCells MarchHeightField(const HeightFieldRayContext& context, const Vector4& start, const Vector4& end) {
    const CHeightField& f = *context.heightField;
    const float length = Length3(end - start);
    float stepLength = f.GetCellSize();
    float steps = length / stepLength;
    // A huge height range would otherwise march without end; rays across ordinary
    // terrain never reach the cap.
    const float cap = 4.0f * float(f.GetWidth() + f.GetHeight()) + 64.0f;
    // Written as a negation so that a NaN count is capped too. A 64 by 64 grid gives 4 * 128 + 64
    // = 576 steps; a longer span gets longer steps, so the march still covers it.
    if (!(steps <= cap)) {
        steps = cap;
        stepLength = length / cap;
    }
    // A span of 2.5 cells gives n = 4 and samples at 1, 2 and the exact end. n is at least 2, so
    // even an empty span takes one sample.
    const uint32_t n = uint32_t(std::floor(steps)) + 2;
    const bool startBelow = HeightFieldPointBelow(f, start);
    Vector4 previous = start, sample = start;
    for (uint32_t i = 1; i < n; ++i) {
        previous = sample;
        sample = i == n - 1 ? end : previous + context.direction * stepLength;
        // If no sample changes side the loop runs out, and the cells of the last pair are tested
        // all the same.
        if (HeightFieldPointBelow(f, sample) != startBelow) break;
    }
    uint32_t c0, r0, c1, r1;
    f.GetCellIndices(previous.x, previous.z, &c0, &r0);
    f.GetCellIndices(sample.x, sample.z, &c1, &r1);
    return {c0 < c1 ? c0 : c1, c0 < c1 ? c1 : c0, r0 < r1 ? r0 : r1, r0 < r1 ? r1 : r0};
}

// Closest (or, with anyHit, the first acceptable) hit over the cells, in local frame.
bool TestHeightFieldCells(HeightFieldRayContext* context, const HeightFieldRayCells& cells, bool anyHit) {
    const CHeightField& f = *context->heightField;
    const S_RAY ray{context->origin, context->direction};
    // Squared, to compare with squared distances from the ray's origin without a root. Zero or a
    // negative length means no limit.
    const float limit = context->maximumLength > 0.0f ? context->maximumLength * context->maximumLength : FLT_MAX;
    float best = FLT_MAX;
    bool hit = false;
    for (uint32_t r = cells.row0; r <= cells.row1; ++r) {
        for (uint32_t c = cells.column0; c <= cells.column1; ++c) {
            // Corners read once per cell; a plane is built only for a hit that is kept.
            const Vector4 corners[4] = {f.GetVertex(c, r), f.GetVertex(c + 1, r), f.GetVertex(c, r + 1),
                                        f.GetVertex(c + 1, r + 1)};
            // The two triangles of a cell are regions 0 and 1, or 2 and 3 when its flag byte is
            // non-zero.
            const uint32_t firstRegion = f.GetSampleFlags(c, r) != 0 ? 2 : 0;
            for (uint32_t region = firstRegion; region < firstRegion + 2; ++region) {
                S_TRIANGLE triangle;
                for (int k = 0; k < 3; ++k) triangle.vertex[k] = corners[kHeightFieldRegionCorners[region][k]];
                Vector4 p;
                if (!IntersectRayTriangle(&p, triangle, ray)) continue;
                const Vector4 d = p - context->origin;
                const float q = Dot3V(d, d);
                if (anyHit) {
                    if (q <= limit) return true;
                    continue;
                }
                // The strict test keeps the earlier of two equal hits, such as those on an edge
                // two triangles share.
                if (q < best) {
                    best = q;
                    context->hitPoint = p;
                    UpdateTrianglePlane(&triangle);
                    context->normal = WithW(triangle.plane.nd, 0.0f);
                    hit = true;
                }
            }
        }
    }
    return hit;
}

bool RunHeightFieldRay(HeightFieldRayContext* context, const S_HEIGHTFIELD_PLACEMENT& record, const S_RAY& ray,
                       const S_RAY_QUERY_OPTIONS* options, bool anyHit) {
    if (!HeightFieldRayIsFinite(ray)) return false;
    const CHeightField& f = *record.heightField;
    context->heightField = &f;
    context->origin = f.ShiftToLocal(ray.origin);
    // The shift is a pure translation, so the direction and all distances along the ray hold
    // unchanged in the local frame.
    context->direction = ray.direction;
    context->maximumLength = options != nullptr ? options->maximumLength : 0.0f;
    Vector4 start, end;
    if (!ClipRayToHeightField(*context, &start, &end)) return false;
    return TestHeightFieldCells(context, MarchHeightField(*context, start, end), anyHit);
}

}  // namespace

// Writes the outputs only on a hit. The point has to go back to world space, while the normal is
// the same in both frames.
bool CastRayHeightField(Vector4* point, Vector4* normal, const S_HEIGHTFIELD_PLACEMENT& record, const S_RAY& ray,
                        const S_RAY_QUERY_OPTIONS* options) {
    HeightFieldRayContext context;
    if (!RunHeightFieldRay(&context, record, ray, options, false)) return false;
    *point = WithW(context.heightField->ShiftToWorld(context.hitPoint), 1.0f);
    *normal = context.normal;
    return true;
}

bool RayHitsHeightField(const S_HEIGHTFIELD_PLACEMENT& record, const S_RAY& ray, const S_RAY_QUERY_OPTIONS* options) {
    HeightFieldRayContext context;
    return RunHeightFieldRay(&context, record, ray, options, true);
}

Vector4 WorldToHeightFieldFrame(const CHeightField& heightField, const Vector4& point) {
    return heightField.ShiftToLocal(point);
}

}  // namespace fzgl
