/*
 * Draws a chain of live particles as textured segments, one between each particle and the next on
 * the live list. ChainCull walks that list and writes into the starting particle what its segment
 * needs, including the far end's values and the width directions, then registers it with the
 * collector. ChainDraw reads that one node together with the parent's template particle, so it
 * depends on the cull having filled the node. It passes the segment, or pieces of it along the
 * parent's path, to TessellateChainSegment, which divides it by how much it bends.
 */
#include "engine/effect/element/ChainElement.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/draw/ParticleCull.h"
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/CallbackDraw.h"
#include "engine/effect/element/EffectPattern.h"
#include "engine/effect/element/EffectSpline.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ElementShared.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/math/MathMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

namespace ch = chain;
namespace el = element;
using callbackdraw::Cross;
using callbackdraw::Dot3;

// Compared with a squared length, so crosses shorter than about 0.0035 are refused.
constexpr float kTinyCross = 1.1920929e-5f;
constexpr float kPi = 3.14159265f;
// Node offsets (the particle's from its draw header on).
constexpr std::uint32_t N(std::uint32_t particleOffset) { return particleOffset - kParticleDrawPart; }

void Load3(const std::uint8_t* at, float* out) { std::memcpy(out, at, 12); }
void Store3(std::uint8_t* at, const float* v) { std::memcpy(at, v, 12); }
float Distance3(const std::uint8_t* a, const std::uint8_t* b) {
    float p[3], q[3];
    Load3(a, p), Load3(b, q);
    const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    return std::sqrt(Dot3(d, d));
}

// d x e normalised into `out`; `out` keeps its value when the cross is too short.
void CrossNormal(const float* d, const float* e, float* out) {
    float c[3];
    Cross(d, e, c);
    const float l2 = Dot3(c, c);
    // Also refuses NaN. Keeping the old direction carries the strip through places where the
    // segment points at the eye.
    if (!(l2 > kTinyCross)) return;
    const float inv = 1.0f / std::sqrt(l2);
    for (int k = 0; k < 3; ++k) out[k] = c[k] * inv;
}

std::uint8_t* ChainParent(const std::uint8_t* element) {
    // Only a record long enough to hold the field has a parent.
    if (EffectU32(element) < ch::kParent + 8) return nullptr;
    return ElementPointer<std::uint8_t>(element, ch::kParent);
}

std::uint32_t ChainPointCount(const std::uint8_t* element) {
    // For an element with this flag the count comes from its record and no block is visited.
    if (ElementFlags(element) & el::kFlagGpu) return EffectU32(element + el::kBlockCapacity);
    std::uint32_t n = 0;
    for (SPoolBlock* block = ElementFirstBlock(element); block; block = block->next) n += block->live;
    return n;
}

// Null gives null, so calls can be nested past the end of the list.
std::uint8_t* NextLive(std::uint8_t* particle) { return particle ? ParticleLinks(particle)->next : nullptr; }

// The extent of one end's width along a clip column: |column . axis| x width x scale.
float EndExtent(const Matrix44& m, std::uint32_t column, const std::uint8_t* particle, float scale) {
    float axis[3];
    Load3(particle + ch::kAxis, axis);
    // An axis is a direction, so the translation row is left out.
    const float c = axis[0] * m.m[0][column] + axis[1] * m.m[1][column] + axis[2] * m.m[2][column];
    return std::fabs(c) * EffectF32(particle + ch::kWidth) * scale;
}

// The segment P-Q against the view: its centre's clip position widened by the half
// diagonal and both ends' widths; answers the depth key W, or a negative value when
// the segment lies outside.
float SegmentDepth(const Matrix44& m, const std::uint8_t* p, const std::uint8_t* q, float scale) {
    float a[3], b[3];
    Load3(p + ch::kPosition, a), Load3(q + ch::kPosition, b);
    // The ends are points, whatever their fourth word holds.
    const float centre[4] = {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f, 1.0f};
    const float half[4] = {b[0] - centre[0], b[1] - centre[1], b[2] - centre[2], 0.0f};
    const SClip c = ToClip(m, centre);
    float e[4];
    for (std::uint32_t k = 0; k < 4; ++k) {
        const float h = half[0] * m.m[0][k] + half[1] * m.m[1][k] + half[2] * m.m[2][k] + half[3] * m.m[3][k];
        e[k] = std::fabs(h) + EndExtent(m, k, p, scale) + EndExtent(m, k, q, scale);
    }
    const float w = std::fabs(c.w) + e[3];
    // The extents widen the limits so that a segment partly in view is kept: with c.w 10, e[3] 1
    // and e[0] 2 the centre's x may lie anywhere within 13 of the middle.
    const bool visible = c.z + e[2] > -std::fabs(c.w - e[3]) && w > c.z - e[2] && -(e[0] + w) < c.x &&
                         c.x < e[0] + w && -(e[1] + w) < c.y && c.y < e[1] + w;
    // ChainCull takes a depth below zero to mean not visible.
    return visible ? w : -1.0f;
}

bool IsChainRecord(std::uint8_t* particle) {
    EffectDrawCallback callback;
    std::memcpy(&callback, particle + kCallbackAt, sizeof(callback));
    // Both must match before the cull writes segment data into the particle, since those fields
    // have this meaning only for ChainDraw.
    return EffectU16(particle + kParticleDrawPart) == 5 && callback == ChainDraw;
}

} // namespace

// The width direction at a point is the segment's direction crossed with the direction to the eye.
// The normal found for this segment's end is remembered and becomes the next segment's start, so
// neighbours share an edge without a gap. The end position must already have been copied into the
// start's node.
void OrientChainToCamera(std::uint8_t* start, std::uint8_t* end, SChainWindow* s) {
    float p[3], q[3], d[3], e[3];
    Load3(start + N(ch::kPosition), p);
    Load3(start + N(ch::kEndPosition), q);
    for (int k = 0; k < 3; ++k) d[k] = q[k] - p[k];
    const float eye[3] = {s->eye.x, s->eye.y, s->eye.z};
    // A start that did not end the last segment oriented gets its own direction.
    std::uint8_t* startParticle = start - kParticleDrawPart;
    // After a skipped segment the remembered direction belongs to another point.
    if (startParticle != s->lastEnd) {
        for (int k = 0; k < 3; ++k) e[k] = eye[k] - p[k];
        CrossNormal(d, e, s->remembered);
    }
    // Stays as the end's normal when there is no further point, or when the cross below is too
    // short.
    float n1[3] = {s->remembered[0], s->remembered[1], s->remembered[2]};
    if (s->after) {
        float r[3];
        Load3(s->after + ch::kPosition, r);
        // The end's direction is taken from the segment that follows, the same one that will start
        // there.
        for (int k = 0; k < 3; ++k) d[k] = r[k] - q[k], e[k] = eye[k] - q[k];
        CrossNormal(d, e, n1);
    }
    Store3(start + N(ch::kStartNormal), s->remembered);
    Store3(start + N(ch::kEndNormal), n1);
    std::memcpy(s->remembered, n1, 12);
    s->lastEnd = end - kParticleDrawPart;
    AdvanceChainWindow(s);
}

void OrientChainByAxes(std::uint8_t* start, std::uint8_t* end) {
    const auto unit = [](const std::uint8_t* part, std::uint8_t* out) {
        float a[3];
        Load3(part + N(ch::kAxis), a);
        const float l2 = Dot3(a, a);
        // A zero axis stays zero rather than becoming NaN.
        if (l2 > 0.0f) {
            const float inv = 1.0f / std::sqrt(l2);
            for (float& c : a) c *= inv;
        }
        Store3(out, a);
    };
    unit(start, start + N(ch::kStartNormal));
    // The end's axis is read from its own part but stored with the start, the one node the draw
    // reads.
    unit(end, start + N(ch::kEndNormal));
}

void OrientChainFixed(std::uint8_t* start, std::uint8_t*, const float* axis) {
    Store3(start + N(ch::kStartNormal), axis);
    Store3(start + N(ch::kEndNormal), axis);
}

// Has to run once for each segment in camera mode, drawn or not, so that the window stays one
// point beyond the segment's end.
void AdvanceChainWindow(SChainWindow* s) { s->after = NextLive(s->after); }

void ChainCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera) {
    SPoolBlock* block = ElementFirstBlock(element);
    std::uint8_t* parent = ChainParent(element);
    const std::uint32_t n = ChainPointCount(element);
    // At least two points are needed, which also keeps the division by n - 1 below from being one
    // by zero.
    if (!block || !parent || n < 2) return;
    std::uint8_t* first = block->firstLive;
    if (!first || !NextLive(first)) return;
    SetElementPointer(element, el::kBlockCursor, block);
    std::uint8_t* parentRecord = ElementTemplate(parent);
    // Halved because the width extends to both sides of the centre line.
    const float scale = EffectF32(parentRecord + ch::kParentWidthScale) * 0.5f;
    const std::uint16_t groupFlags = EffectU16(parent + ch::kParentGroupFlags);
    // The mode's state: the eye and window for mode 0, the camera's axis for 2 and 3.
    const std::uint32_t mode = EffectU32(first + ch::kOrientMode);
    SChainWindow window;
    window.eye = camera->eye;
    // The third point, the one after the first segment's end; null in a chain of two.
    window.after = NextLive(NextLive(first));
    Matrix44 world;
    Matrix44InverseOrthonormal(&world, &camera->view);
    // Starts with the camera's first world axis, so there is a usable direction even if the first
    // cross is too short.
    for (int k = 0; k < 3; ++k) window.remembered[k] = world.m[0][k];
    float fixedAxis[3] = {world.m[0][0], world.m[0][1], world.m[0][2]};
    if (mode == 3)
        for (int k = 0; k < 3; ++k) fixedAxis[k] = -world.m[1][k];
    // Texture coordinates by length need the whole length first.
    const bool byLength = (groupFlags & ch::kGroupByLength) != 0;
    float total = 0.0f;
    if (byLength)
        for (std::uint8_t* p = first; NextLive(p); p = NextLive(p)) total += Distance3(p + ch::kPosition, NextLive(p) + ch::kPosition);
    const bool freeOutside = (element[el::kLifeFlags] & el::kLifeFreeOutsideView) != 0;
    const float last = static_cast<float>(n - 1);
    float along = 0.0f;
    std::uint32_t i = 0;
    for (std::uint8_t* p = first; NextLive(p); ++i) {
        // Fetched first, because freeing p below changes its links.
        std::uint8_t* q = NextLive(p);
        float start, end;
        if (byLength) {
            const float length = Distance3(p + ch::kPosition, q + ch::kPosition);
            // Segments of length 1 and 3 run from 0 to 0.25 and from 0.25 to 1. A chain of zero
            // length gets 0 throughout.
            start = total > 0.0f ? along / total : 0.0f;
            end = total > 0.0f ? (along + length) / total : 0.0f;
            along += length;
        } else {
            // Equal shares by number: with five points segment 1 runs from 0.25 to 0.5.
            start = static_cast<float>(i) / last;
            end = static_cast<float>(i + 1) / last;
        }
        SetEffectF32(p + ch::kTextureStart, start);
        SetEffectF32(p + ch::kTextureEnd, end);
        SetEffectU16(p + ch::kPointIndex, static_cast<std::uint16_t>(i));
        // Held at 65535 so that a longer chain doesn't wrap in the 16-bit field.
        SetEffectU16(p + ch::kPointCount, static_cast<std::uint16_t>(std::min<std::uint32_t>(n, 0xFFFFu)));
        const float depth = SegmentDepth(camera->m_depthViewProjection, p, q, scale);
        const bool visible = depth >= 0.0f;
        if (visible && (ParticleLinks(p)->state & kParticleStateDrawable) && IsChainRecord(p)) {
            // The far end is copied into the start, so the draw needs no second particle and
            // doesn't follow the list. The copy must come before the orientation, which reads the
            // end position.
            std::memcpy(p + ch::kEndColour, q + ch::kColour, 4);
            std::memcpy(p + ch::kEndWidth, q + ch::kWidth, 4);
            std::memcpy(p + ch::kEndPosition, q + ch::kPosition, 16);
            SetElementPointer(p, ch::kParentRecord, parentRecord);
            std::uint8_t* startPart = p + kParticleDrawPart;
            std::uint8_t* endPart = q + kParticleDrawPart;
            switch (mode) {
            case 1: OrientChainByAxes(startPart, endPart); break;
            case 2:
            case 3: OrientChainFixed(startPart, endPart, fixedAxis); break;
            default: OrientChainToCamera(startPart, endPart, &window); break;
            }
            collector->Register(startPart, std::min(depth, kPlaneDepthKeyLimit));
        } else {
            // Matches the default case above: those modes advance the window inside the
            // orientation, so a skipped segment must do it here. Otherwise later joints would be
            // aimed at the wrong point.
            if (mode == 0 || mode > 3) AdvanceChainWindow(&window);
            // Only being outside the view frees a particle; one that is merely not drawable stays.
            if (!visible && freeOutside) FreeParticle(element, p, block);
        }
        p = q;
    }
}

void BindChainDrawCallback(std::uint8_t* element) {
    BindDrawCallback(ElementTemplate(element), ChainDraw, ChainParent(element));
}

void ChainRebindDrawCallback(std::uint8_t* element) {
    std::uint8_t* parent = ChainParent(element);
    BindChainDrawCallback(element);
    // Live particles hold their own copy of the callback and context, so changing the template
    // doesn't reach them.
    for (SPoolBlock* block = ElementFirstBlock(element); block; block = block->next)
        for (std::uint8_t* particle = block->firstLive; particle; particle = ParticleLinks(particle)->next)
            BindDrawCallback(particle, ChainDraw, parent);
}

// Blends two unit quaternions, using a normalised straight blend when they are close and arcs
// through their midpoint otherwise.
void QuaternionInterpolate(float* out, const float* a, const float* b, float t) {
    const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (!(d > -1.0f && d < 0.9f)) {
        // For unit inputs the blend's squared length is 1 - 2t(1 - t)(1 - d), so this normalises
        // it without measuring the result.
        const float inv = 1.0f / std::sqrt(1.0f - 2.0f * t * (1.0f - t) * (1.0f - d));
        for (int k = 0; k < 4; ++k) out[k] = (a[k] * (1.0f - t) + b[k] * t) * inv;
        return;
    }
    const float d2 = d * d;
    // The arc cosine as pi / 2 minus a series for the arc sine.
    const float angle = kPi * 0.5f - d * (1.0f + d2 * (1.0f / 6.0f + d2 * (0.075f + d2 * (0.0446429f + d2 * 0.0417919f))));
    const auto sine = [](float x) { return x * (120.0f - 20.0f * x * x + x * x * x * x) / 120.0f; };
    // The sum of two unit quaternions has squared length 2 + 2d, so this makes the midpoint unit
    // length. Working in halves keeps the sine arguments within a quarter turn, where its short
    // polynomial is close.
    const float invMid = 1.0f / std::sqrt(2.0f * d + 2.0f);
    float m[4];
    for (int k = 0; k < 4; ++k) m[k] = (a[k] + b[k]) * invMid;
    const float inv = 1.0f / sine(angle * 0.5f);
    const float* from = t < 0.5f ? a : m;
    const float* to = t < 0.5f ? m : b;
    // At t = 0 this weight equals the divisor and the result is a; at t = 0.5 the second half
    // starts the same way from the midpoint.
    const float f = t < 0.5f ? sine((0.5f - t) * angle) : sine((1.0f - t) * angle);
    const float g = t < 0.5f ? sine(t * angle) : sine((t - 0.5f) * angle);
    for (int k = 0; k < 4; ++k) out[k] = (from[k] * f + to[k] * g) * inv;
}

namespace {

std::uint32_t LerpColour(std::uint32_t a, std::uint32_t b, float t) {
    std::uint32_t out = 0;
    for (std::uint32_t shift = 0; shift < 32; shift += 8) {
        const float x = static_cast<float>(a >> shift & 0xFFu), y = static_cast<float>(b >> shift & 0xFFu);
        // Needs t within 0 to 1: the result isn't masked, so a value beyond a byte would spill
        // into the next channel. Fractions are cut off, so halfway between 0 and 255 is 127.
        out |= static_cast<std::uint32_t>(x + (y - x) * t) << shift;
    }
    return out;
}

// The edge fade: the alpha falls where the line of sight runs along the width.
std::uint32_t FadeEdge(std::uint32_t colour, const float* at, const float* normal, const float* eye) {
    float v[3] = {eye[0] - at[0], eye[1] - at[1], eye[2] - at[2]};
    const float l2 = Dot3(v, v);
    if (l2 > 0.0f)
        for (float& c : v) c /= std::sqrt(l2);
    const float c = Dot3(v, normal);
    // The sine of the angle between the sight line and the width: a cosine of 0.6 leaves about 0.8
    // of the alpha. An eye exactly at the point gives a zero vector and no fade.
    const float f = std::sqrt(std::max(0.0f, 1.0f - c * c));
    return (colour & 0xFFFFFFu) | static_cast<std::uint32_t>(static_cast<float>(colour >> 24) * f) << 24;
}

// The subdivision count of a bend of unit dot product d: NaN (a zero-length edge) is one.
std::uint32_t BendCount(float d, std::uint32_t count) {
    if (count <= 1) return 1;
    if (!std::isfinite(d)) return 1;
    // A bend of 60 degrees with a count of 8 gives 2.67 and so 3 parts; a straight piece gives 1,
    // and a half turn is capped at the count.
    const float bend = std::acos(std::clamp(d, -1.0f, 1.0f)) * (1.0f / kPi) * static_cast<float>(count);
    return std::min(static_cast<std::uint32_t>(bend) + 1u, count);
}

float UnitDot(const float* a0, const float* a1, const float* b0, const float* b1) {
    float u[3], v[3];
    for (int k = 0; k < 3; ++k) u[k] = a1[k] - a0[k], v[k] = b1[k] - b0[k];
    // An edge of zero length divides zero by zero; BendCount turns that NaN into one part.
    return Dot3(u, v) / std::sqrt(Dot3(u, u) * Dot3(v, v));
}

} // namespace

void TessellateChainSegment(EffectPrimitiveRecorder* r, const SChainSegment& s, const SChainTexture& t, bool edgeFade,
                            const float* eye, const std::uint8_t* node) {
    std::uint32_t c0 = s.startColour, c1 = s.endColour;
    if (edgeFade) {
        c0 = FadeEdge(c0, s.start, s.startNormal, eye);
        c1 = FadeEdge(c1, s.end, s.endNormal, eye);
    }
    float a0[3], b0[3], a1[3], b1[3];
    for (int k = 0; k < 3; ++k) {
        // The widths are half widths: the a points lie against the normal and the b points along
        // it.
        a0[k] = s.start[k] - s.startNormal[k] * s.startWidth, b0[k] = s.start[k] + s.startNormal[k] * s.startWidth;
        a1[k] = s.end[k] - s.endNormal[k] * s.endWidth, b1[k] = s.end[k] + s.endNormal[k] * s.endWidth;
    }
    // Divisions along the segment come from the angle between its two edges, those across it from
    // the turn between its end normals.
    const std::uint32_t along = BendCount(UnitDot(a0, a1, b0, b1), s.along);
    const std::uint32_t across = BendCount(Dot3(s.startNormal, s.endNormal), s.across);
    // The point at (along the segment, across it).
    const auto emit = [&](float f, float x) {
        float p[3];
        for (int k = 0; k < 3; ++k) {
            // Goes across the width at both ends first and then along the segment, so a twisted
            // segment becomes a curved surface. Colour changes only along the segment.
            const float from = a0[k] + (b0[k] - a0[k]) * x, to = a1[k] + (b1[k] - a1[k]) * x;
            p[k] = from + (to - from) * f;
        }
        const float tex = s.startTexture + (s.endTexture - s.startTexture) * f;
        const float u = t.a[0] + (t.b[0] - t.a[0]) * x + tex * t.run[0];
        const float v = t.a[1] + (t.b[1] - t.a[1]) * x + tex * t.run[1];
        EmitCallbackVertex(r, p, u, v, LerpColour(c0, c1, f), node);
    };
    if (along == 1 && across == 1) {
        if (!BeginVertices(r, 4) || r->vertexCount == 0) return;
        emit(0, 0), emit(0, 1), emit(1, 0), emit(1, 1);
        CloseEntryAndClearLayer(r);
        return;
    }
    // min(S, X) strips of max(S, X) + 1 pairs, joined by repeating a vertex.
    const bool stripsAcross = along >= across;
    const std::uint32_t strips = std::min(along, across), length = std::max(along, across);
    // Each strip has length + 1 pairs and each join adds two vertices: 2 strips of length 3 make 2
    // x 8 + 2 = 18, which the formula gives. It must agree with what the loop emits.
    if (!BeginVertices(r, strips * (length + 2) * 2 - 2) || r->vertexCount == 0) return;
    for (std::uint32_t j = 0; j < strips; ++j) {
        const float lo = static_cast<float>(j) / static_cast<float>(strips);
        const float hi = static_cast<float>(j + 1) / static_cast<float>(strips);
        for (std::uint32_t k = 0; k <= length; ++k) {
            const float run = static_cast<float>(k) / static_cast<float>(length);
            // Repeats the new strip's first vertex; with the repeat of the last strip's final
            // vertex below, the joining triangles have no area. Two extra vertices also keep the
            // winding the same.
            if (j > 0 && k == 0) stripsAcross ? emit(run, lo) : emit(lo, run);
            if (stripsAcross) emit(run, lo), emit(run, hi);
            else emit(lo, run), emit(hi, run);
        }
        if (j + 1 < strips) stripsAcross ? emit(1.0f, hi) : emit(hi, 1.0f);
    }
    CloseEntryAndClearLayer(r);
}

// Answers true on every path, also when nothing is drawn.
bool ChainDraw(std::uint8_t* node, EffectPrimitiveRecorder* r, const Matrix44* transform) {
    std::uint8_t* parent = CallbackContext(node);
    if (!parent) return true;
    std::uint8_t* parentRecord = ElementTemplate(parent);
    std::uint8_t* parentNode = parentRecord + kParticleDrawPart;
    // State and fade come from the parent's template particle, so they are the same for the
    // segments of one chain.
    const SDrawOpening o = OpenCallbackDraw(parentNode, r, transform, N(ch::kParentColour));
    if (!o.draws) return true;
    // The texture rectangle of the parent's frame, run along u or v.
    float rect[4] = {0, 0, 1, 1};
    if (EffectI32(parent + ch::kParentPattern) != 0) {
        const std::uint8_t* pattern = EffectLinkTarget(parent + ch::kParentPattern);
        std::uint8_t bytes[16];
        const float frame = EffectF32(parentRecord + ch::kParentFrame);
        // A negative or NaN frame becomes 0 before the unsigned cast.
        PatternOps(pattern).getPatternRect(pattern, bytes, frame > 0.0f ? static_cast<std::uint32_t>(frame) : 0u,
                                    EffectF32(parentRecord + ch::kParentAge));
        std::memcpy(rect, bytes, 16);
    }
    const std::uint16_t flags = EffectU16(parent + ch::kParentGroupFlags);
    const bool alongV = (flags & ch::kGroupAlongV) != 0;
    // a to b spans the width, and run moves along the chain on the other axis. Along v with
    // rectangle (u0, v0, u1, v1), a is (u0, v0), b is (u1, v0) and the run is v1 - v0.
    SChainTexture texture{{rect[0], rect[1]}, {alongV ? rect[2] : rect[0], alongV ? rect[1] : rect[3]}, {0, 0}};
    const int axis = alongV ? 1 : 0;
    float run = alongV ? rect[3] - rect[1] : rect[2] - rect[0];
    const std::uint16_t capacity = EffectU16(parent + ch::kParentPathCapacity);
    if ((flags & ch::kGroupScaleByCount) && capacity > 0)
        run *= static_cast<float>(EffectU16(node + N(ch::kPointCount))) / static_cast<float>(capacity);
    if (flags & ch::kGroupReversed) {
        run = -run;
        // Both width corners move to the far edge, because the negated run now counts back from
        // there.
        texture.a[axis] = texture.b[axis] = alongV ? rect[3] : rect[2];
    }
    texture.run[axis] = run;
    // Colours by the parent's colour; the alpha also by the fade.
    const std::uint32_t tint = EffectU32(parentRecord + ch::kParentColour);
    const auto tinted = [&](std::uint32_t c) {
        std::uint32_t out = 0;
        for (std::uint32_t shift = 0; shift < 32; shift += 8)
            out |= ((c >> shift & 0xFFu) * (tint >> shift & 0xFFu) / 255u) << shift;
        return CallbackVertexColour(out, o.alpha);
    };
    SChainSegment s{};
    Load3(node + N(ch::kPosition), s.start);
    Load3(node + N(ch::kEndPosition), s.end);
    Load3(node + N(ch::kStartNormal), s.startNormal);
    Load3(node + N(ch::kEndNormal), s.endNormal);
    const float w = EffectF32(parentRecord + ch::kParentWidthScale) * 0.5f;
    s.startWidth = w * EffectF32(node + N(ch::kWidth));
    s.endWidth = w * EffectF32(node + N(ch::kEndWidth));
    s.startColour = tinted(EffectU32(node + N(ch::kColour)));
    s.endColour = tinted(EffectU32(node + N(ch::kEndColour)));
    s.startTexture = EffectF32(node + N(ch::kTextureStart));
    s.endTexture = EffectF32(node + N(ch::kTextureEnd));
    s.along = node[N(ch::kAlongCount)];
    s.across = node[N(ch::kAcrossCount)];
    float eye[3];
    CallbackEye(r, transform, eye);
    const bool edgeFade = (parentNode[primrec::kFlags] & 0x2u) != 0;
    // Along the parent's path in c pieces, when it has one through this segment.
    const std::uint32_t pieces = flags >> 8;
    const std::uint8_t* path = ElementPointer<std::uint8_t>(parentRecord, ch::kParentPath);
    const std::uint32_t index = EffectU16(node + N(ch::kPointIndex));
    // Point index + 1 must exist on the path for this segment to have a curve. Otherwise, or with
    // no pieces to divide by, the segment is drawn straight between its ends.
    if (!(flags & ch::kGroupSubdivide) || pieces == 0 || !path || index + 1 >= EffectU32(path + spline::kUsedCount)) {
        TessellateChainSegment(r, s, texture, edgeFade, eye, node);
        return true;
    }
    const std::uint32_t mode = EffectU32(node + N(ch::kOrientMode));
    // Kept whole because s is overwritten for each piece, while colours and texture are blended
    // from the full segment's ends.
    const SChainSegment whole = s;
    float from[4];
    EvaluateSplineSegment(path, from, index, 0.0f);
    float fromNormal[3] = {whole.startNormal[0], whole.startNormal[1], whole.startNormal[2]};
    for (std::uint32_t k = 1; k <= pieces; ++k) {
        const float t0 = static_cast<float>(k - 1) / static_cast<float>(pieces);
        const float t = static_cast<float>(k) / static_cast<float>(pieces);
        float to[4];
        EvaluateSplineSegment(path, to, index, t);
        float toNormal[4] = {whole.endNormal[0], whole.endNormal[1], whole.endNormal[2], 0.0f};
        if (mode <= 1) {
            const float a[4] = {whole.startNormal[0], whole.startNormal[1], whole.startNormal[2], 0.0f};
            const float b[4] = {whole.endNormal[0], whole.endNormal[1], whole.endNormal[2], 0.0f};
            // The normals pass as quaternions with a fourth part of 0, which keeps them near unit
            // length between the ends. In other modes the piece takes the end's normal as it is.
            QuaternionInterpolate(toNormal, a, b, t);
        }
        std::memcpy(s.start, from, 12), std::memcpy(s.end, to, 12);
        std::memcpy(s.startNormal, fromNormal, 12), std::memcpy(s.endNormal, toNormal, 12);
        // The path's fourth component serves as the width here, in place of the widths stored in
        // the node.
        s.startWidth = w * from[3], s.endWidth = w * to[3];
        // With 4 pieces the second one runs from 0.25 to 0.5 of the segment's colours and texture.
        s.startColour = LerpColour(whole.startColour, whole.endColour, t0);
        s.endColour = LerpColour(whole.startColour, whole.endColour, t);
        s.startTexture = whole.startTexture + (whole.endTexture - whole.startTexture) * t0;
        s.endTexture = whole.startTexture + (whole.endTexture - whole.startTexture) * t;
        TessellateChainSegment(r, s, texture, edgeFade, eye, node);
        // The end is reused as the next start, so pieces meet exactly and the path is evaluated
        // once per piece.
        std::memcpy(from, to, 16);
        std::memcpy(fromNormal, toNormal, 12);
    }
    return true;
}

} // namespace fzgl
