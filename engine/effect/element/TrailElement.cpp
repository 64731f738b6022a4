/*
 * Keeps the path a moving particle has taken and draws it as a ribbon, a line or a blade. A step
 * passes the current point or edges to AdvanceHistory, which ages the samples in a ring inside the
 * particle, adds those that are due and trims the oldest; with the smooth flag, SmoothHistory then
 * moves samples between keys onto a spline. Culling tests the stretch from the current point to
 * the tail and registers the draw part, whose bound callback builds vertices from the same ring.
 * Trail and blade share the stepping code through SHistory's offsets, and the draw code's own
 * offsets have to agree with them.
 */
#include "engine/effect/element/TrailElement.h"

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

namespace tr = trail;
namespace el = element;
using callbackdraw::Cross;
using callbackdraw::Dot3;

constexpr float kTinyCross = 1.1920929e-05f;
constexpr float kTrailDepthKeyLimit = 0.9988079f;
constexpr std::uint32_t kMaxSamples = 255;

// Where a history kind keeps its fields: one edge for the trails, two for the blade.
struct SHistory {
    // From head to samples these are byte offsets in the particle, with the tail index in the byte
    // after head. sampleBytes is the stride of the ring, and edges is the number of 16-byte points
    // that open a sample.
    std::uint32_t head, colour, alpha, velocity, curvature, samples, sampleBytes, edges;
    // From age to key these are offsets inside a sample, starting behind its points: at 16 for one
    // edge, at 32 for two. drawBase is the part of the draw length that doesn't depend on the
    // samples. The draw callbacks use the age and colour offsets as literals, so a change here
    // must reach them too.
    std::uint32_t age, sampleAlpha, sampleColour, key, drawBase;
};
constexpr SHistory kTrailHistory = {tr::kHead, tr::kColour, tr::kAlpha, tr::kVelocity, tr::kCurvature,
                                    tr::kSamples, tr::kSampleBytes, 1, 16, 20, 24, 28, 112};
constexpr SHistory kBladeHistory = {tr::kBladeHead, tr::kBladeColour, tr::kBladeAlpha, tr::kBladeVelocity,
                                    tr::kBladeCurvature, tr::kBladeSamples, tr::kBladeSampleBytes, 2, 32, 36, 40, 44, 208};

struct SVec4 {
    float v[4];
};

SVec4 Load4(const std::uint8_t* at) {
    SVec4 r;
    std::memcpy(r.v, at, 16);
    return r;
}
void Store4(std::uint8_t* at, const SVec4& v) { std::memcpy(at, v.v, 16); }

// Saturated: an alpha above 1 would wrap the byte, NaN gives 0.
std::uint32_t AlphaByte(float alpha, float scale) {
    // The added 0.5 rounds to the nearest byte: an alpha of 0.5 at scale 1 gives 127.5 + 0.5 =
    // 128.
    const float b = alpha * scale * 255.0f + 0.5f;
    if (!(b > 0.0f)) return 0;
    return b >= 255.0f ? 255u : static_cast<std::uint32_t>(b);
}
std::uint32_t WithAlpha(std::uint32_t colour, std::uint32_t alpha) { return (colour & 0xFFFFFFu) | alpha << 24; }

// A ring over the particle's sample slots, newest at Head and oldest at Tail, so that Next goes
// from new to old. The indices can't express an empty ring: a fresh particle has both at 0 and a
// negative age in slot 0, which AdvanceHistory tests for.
struct SRing {
    std::uint8_t* particle;
    const SHistory* h;
    std::uint32_t n;
    std::uint8_t* Sample(std::uint32_t i) const { return particle + h->samples + std::uint64_t{h->sampleBytes} * i; }
    std::uint8_t& Head() const { return particle[h->head]; }
    std::uint8_t& Tail() const { return particle[h->head + 1]; }
    float Age(std::uint32_t i) const { return EffectF32(Sample(i) + h->age); }
    std::uint32_t Next(std::uint32_t i) const { return i + 1 == n ? 0 : i + 1; }
    std::uint32_t Before(std::uint32_t i) const { return i == 0 ? n - 1 : i - 1; }
    std::uint32_t Count() const {
        // Head 6 and tail 1 in a ring of 8 give 1 - 6 + 1 = -4, and adding 8 makes 4: slots 6, 7,
        // 0 and 1. A full ring has its tail just before its head, which gives 0 or n and so n
        // either way. Equal indices count as one sample.
        const std::int32_t c = std::int32_t{Tail()} - std::int32_t{Head()} + 1;
        return static_cast<std::uint32_t>(c > 0 ? c : c + static_cast<std::int32_t>(n));
    }
    template <typename Visit>
    void Walk(Visit visit) const {
        std::uint32_t i = Head();
        for (std::uint32_t k = 0, count = Count(); k < count; ++k, i = Next(i)) visit(i, k);
    }
    // A new newest sample; a full ring drops its oldest.
    std::uint8_t* Push() const {
        // Head moves backwards, from 0 to n - 1, which keeps ages rising along Next. If it lands
        // on the tail, the tail steps back as well and its old slot is handed out. The slot still
        // holds its former bytes, so the caller must fill it.
        Head() = static_cast<std::uint8_t>((Head() == 0 ? n : Head()) - 1);
        if (Head() == Tail()) Tail() = static_cast<std::uint8_t>((Tail() == 0 ? n : Tail()) - 1);
        return Sample(Head());
    }
};

void WriteSample(const SRing& ring, std::uint8_t* s, float age, float alpha, std::uint32_t colour, float scale,
                 std::uint8_t key) {
    // The float alpha is stored without the scale, which goes into the colour's byte alone. The
    // next step decays the float, so a block fade is applied afresh and doesn't build up from step
    // to step.
    SetEffectF32(s + ring.h->age, age);
    SetEffectF32(s + ring.h->sampleAlpha, alpha);
    SetEffectU32(s + ring.h->sampleColour, WithAlpha(colour, AlphaByte(alpha, scale)));
    s[ring.h->key] = key;
}

// The cubic of one edge through the newest sample A (old velocity V, curvature Q) and
// the current point P at x = h: p(x) = A + V x + K2 x^2 + N x^3.
struct SCubic {
    SVec4 a, v, k2, n;
    SVec4 At(float x) const {
        SVec4 r;
        for (int c = 0; c < 4; ++c) r.v[c] = a.v[c] + v.v[c] * x + k2.v[c] * x * x + n.v[c] * x * x * x;
        return r;
    }
};

// k is the gap between the old velocity and the chord slope (P - A) / h. The curve meets P at x =
// h for any s, because k2 is derived from n. At s = 0 it is a parabola; at s = 1 / h^2 it arrives
// with the chord's slope. With A = 0, V = 1, P = 2 and h = 1, k is -1: s = 0 gives x + x^2 and s =
// 1 gives x + 2x^2 - x^3, both 2 at x = 1. h must not be 0.
SCubic FitCubic(const SVec4& a, const SVec4& v, const SVec4& q, const SVec4& p, float h, float step, float weight) {
    const float m = 1.0f / h;
    SVec4 k;
    for (int c = 0; c < 4; ++c) k.v[c] = v.v[c] - (p.v[c] - a.v[c]) * m;
    const float l = (h - step) * 0.5f;
    float e2 = 0.0f, k2 = 0.0f;
    for (int c = 0; c < 3; ++c) {
        // e is how far P lies from the place the old velocity and curvature predict at x = h -
        // step. The fourth component is fitted like the others but has no part in this measure.
        const float e = (step - h) * (l * q.v[c] + v.v[c]) + (p.v[c] - a.v[c]);
        e2 += e * e;
        k2 += k.v[c] * k.v[c];
    }
    const float err = e2 * m * m;
    // An error that is large against k2 * weight pulls s towards 0, a small one lets it approach 1
    // / h^2. The small constant keeps the division defined when both are 0, as in straight motion
    // at an even speed.
    const float s = (1.0f - err / (k2 * weight + err + 0.0000119209f)) * m * m;
    SCubic f{a, v, {}, {}};
    for (int c = 0; c < 4; ++c) {
        f.n.v[c] = k.v[c] * s;
        f.k2.v[c] = -k.v[c] * m - f.n.v[c] * h;
    }
    return f;
}

// The history step both kinds share; `current` holds the edges' points now.
void AdvanceHistory(std::uint8_t* element, std::uint8_t* particle, float step, const SHistory& h, const SVec4* current) {
    const SRing ring{particle, &h, EffectU16(element + tr::kCapacity)};
    if (ring.n == 0 || ring.n > kMaxSamples) return; // refused at load
    const float interval = EffectF32(element + tr::kInterval);
    const float rate = EffectF32(element + tr::kFadeRate);
    const float weight = EffectF32(element + tr::kSmoothing);
    const std::uint8_t flags = element[tr::kFlags];
    const float scale = (flags & tr::kFlagBlockFade) ? elementshared::OwningFadeFactor(element) : 1.0f;
    const float alpha = EffectF32(particle + h.alpha);
    const std::uint32_t colour = EffectU32(particle + h.colour);

    // 1. Ageing: a decay per step, not per unit of time.
    if (ring.Head() == 0 && ring.Tail() == 0 && ring.Age(0) < 0.0f) {
        std::uint8_t* s = ring.Sample(0);
        for (std::uint32_t e = 0; e < h.edges; ++e) Store4(s + 16 * e, current[e]);
        // The first sample starts with the step as its age and is decayed for that step at once,
        // just as an existing sample would be.
        WriteSample(ring, s, step, alpha / (step * rate + 1.0f), colour, scale, 0);
    } else {
        ring.Walk([&](std::uint32_t i, std::uint32_t) {
            std::uint8_t* s = ring.Sample(i);
            // With a rate of 1, one step of 1 leaves 1/2 of the alpha, but two steps of 0.5 leave
            // 1 / (1.5 * 1.5), about 0.44. The sample keeps the colour it was made with, so a
            // later change of the particle's colour shows in newer samples.
            const float decayed = EffectF32(s + h.sampleAlpha) / (step * rate + 1.0f);
            WriteSample(ring, s, EffectF32(s + h.age) + step, decayed, EffectU32(s + h.sampleColour), scale, s[h.key]);
        });
    }

    // 2. The samples due since the newest one.
    const float headAge = ring.Age(ring.Head());
    // A head exactly one interval old adds nothing yet. An interval of 2 and a head age of 7 give
    // c = 3: samples at x = 2, 4 and 6 after the old head, with ages 5, 3 and 1, so the new head
    // is again within one interval.
    if (headAge > interval) {
        const double due = static_cast<double>(headAge) / static_cast<double>(interval);
        // The quotient is capped before the conversion, which would be undefined beyond 32 bits.
        // With c = 10 and n = 4 the pushes then start at 7, and 7 to 10 fill the ring exactly
        // once.
        const std::uint32_t c = due >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(due);
        // Only the last n pushes survive; the velocity still spans all c intervals.
        const std::uint32_t first = c > ring.n ? c - ring.n + 1 : 1;
        const std::uint8_t* head = ring.Sample(ring.Head());
        SCubic fit[2];
        const bool linear = ring.Head() == ring.Tail();
        // The fits must be complete before the first Push. Pushing can reuse the slot of the old
        // head, from which A is read, and it changes the head and tail that decide `linear`.
        for (std::uint32_t e = 0; e < h.edges; ++e) {
            const SVec4 a = Load4(head + 16 * e), p = current[e];
            std::uint8_t* vAt = particle + h.velocity + 16 * e;
            std::uint8_t* qAt = particle + h.curvature + 16 * e;
            // A single sample has no earlier motion behind it, so the velocity is the plain chord
            // slope and the curvature starts at zero.
            if (linear) {
                SVec4 v;
                for (int k = 0; k < 4; ++k) v.v[k] = (p.v[k] - a.v[k]) / headAge;
                // p(x) = P - (h - x) V, written as a cubic about A.
                fit[e] = {a, v, {}, {}};
                Store4(vAt, v);
                Store4(qAt, SVec4{});
            } else {
                fit[e] = FitCubic(a, Load4(vAt), Load4(qAt), p, headAge, step, weight);
                const float t = static_cast<float>(static_cast<double>(c) * interval);
                SVec4 v, q;
                for (int k = 0; k < 4; ++k) {
                    // This is the slope of the cubic at t, the place of the newest sample about to
                    // be pushed. That sample is point A of the next fit, so its velocity has to be
                    // taken there and not at the current point.
                    v.v[k] = fit[e].v.v[k] + 2.0f * t * fit[e].k2.v[k] + 3.0f * t * t * fit[e].n.v[k];
                    q.v[k] = 3.0f * t * fit[e].n.v[k] + 2.0f * fit[e].k2.v[k];
                }
                Store4(vAt, v);
                Store4(qAt, q);
            }
        }
        // j is 64 bits wide because c can be 0xFFFFFFFF: a 32-bit counter could never exceed that,
        // and the loop would not end.
        for (std::uint64_t j = first; j <= c; ++j) {
            const float x = static_cast<float>(static_cast<double>(j) * interval);
            const float age = headAge - x;
            std::uint8_t* s = ring.Push();
            for (std::uint32_t e = 0; e < h.edges; ++e) {
                SVec4 at;
                if (linear)
                    for (int k = 0; k < 4; ++k) at.v[k] = current[e].v[k] - age * fit[e].v.v[k];
                else
                    at = fit[e].At(x);
                Store4(s + 16 * e, at);
            }
            // A new sample takes the particle's present alpha and decays it once by its whole age,
            // whereas existing samples decay step by step. A fitted batch gets one key, its newest
            // sample; a linear batch gets none here.
            WriteSample(ring, s, age, alpha / (age * rate + 1.0f), colour, scale, linear ? 0 : (j == c ? 1 : 0));
        }
        // Push may have moved the tail onto an ordinary sample. Marked as a key, it gives
        // SmoothHistory an end point that covers the oldest stretch.
        ring.Sample(ring.Tail())[h.key] = 1;
    }

    // 3. The tail never lies further back than (n - 1) intervals.
    const float limit = static_cast<float>(ring.n - 1) * interval;
    std::uint8_t* tail = ring.Sample(ring.Tail());
    const float tailAge = EffectF32(tail + h.age);
    // The tail slides towards its newer neighbour: with a limit of 6, a neighbour aged 5 and a
    // tail aged 7, u is 0.5 and the tail lands halfway. If the neighbour has itself reached the
    // limit, the tail takes its place, so the division never meets a zero span. TrailTexture
    // spreads the texture over the same length, so an older tail would run past its rectangle.
    if (tailAge > limit) {
        const std::uint8_t* before = ring.Sample(ring.Before(ring.Tail()));
        const float beforeAge = EffectF32(before + h.age);
        for (std::uint32_t e = 0; e < h.edges; ++e) {
            SVec4 t = Load4(tail + 16 * e);
            const SVec4 b = Load4(before + 16 * e);
            if (limit > beforeAge) {
                const float u = (limit - beforeAge) / (tailAge - beforeAge);
                for (int k = 0; k < 4; ++k) t.v[k] = u * t.v[k] + (1.0f - u) * b.v[k];
            } else {
                t = b;
            }
            Store4(tail + 16 * e, t);
        }
        SetEffectF32(tail + h.age, limit);
    }

    // 4. The draw data reaches the last live sample.
    const std::uint32_t spanned = ring.Tail() >= ring.Head() ? ring.Tail() + 1u : ring.n;
    SetEffectU32(particle + tr::kDrawLength, h.drawBase + h.sampleBytes * spanned);
}

// One spline per edge through the key samples, the first point being the edge now;
// the samples between keys are placed along it by their ages. The spline lives on the
// stack of whichever thread steps the particle, so it spans at most kMaxSplineKeys keys;
// samples past the last of them keep the places the fit gave them.
constexpr std::uint32_t kMaxSplineKeys = 64;

void SmoothHistory(std::uint8_t* element, std::uint8_t* particle, const SHistory& h, const SVec4* current) {
    const SRing ring{particle, &h, EffectU16(element + tr::kCapacity)};
    if (ring.n == 0 || ring.n > kMaxSamples) return;
    std::uint32_t keys[kMaxSplineKeys];
    std::uint32_t keyCount = 0, allKeys = 0, live = 0;
    // Keys are gathered from new to old. allKeys goes on counting after the array is full, so
    // comparing it with live still tells whether any sample lies between keys. Without such a
    // sample there is nothing to place, and with fewer than two keys there is no span to place it
    // in.
    ring.Walk([&](std::uint32_t i, std::uint32_t) {
        ++live;
        if (!ring.Sample(i)[h.key]) return;
        ++allKeys;
        if (keyCount < kMaxSplineKeys) keys[keyCount++] = i;
    });
    if (allKeys == live || keyCount < 2) return;
    // The buffer is sized from kMaxSplineKeys, so keyCount must not exceed it; the cap in the walk
    // above sees to that.
    alignas(16) std::uint8_t spline[(kMaxSplineKeys - 1) * 52 + (kMaxSplineKeys + 4) * 16 + 64];
    // The spline starts at the edge now, with age 0, instead of at the newest key sample. Its
    // first span therefore runs from age 0 to the second key's age, and the newest key sample is
    // itself moved onto the curve.
    const float firstSpan = ring.Age(keys[1]);
    for (std::uint32_t e = 0; e < h.edges; ++e) {
        InitSpline(spline, keyCount);
        for (std::uint32_t k = 0; k < keyCount; ++k) {
            const SVec4 p = k == 0 ? current[e] : Load4(ring.Sample(keys[k]) + 16 * e);
            SetSplinePoint(spline, k, p.v);
        }
        BuildSpline(spline);
        std::uint32_t key = 0; // the key sample at or before the walk
        ring.Walk([&](std::uint32_t i, std::uint32_t) {
            std::uint8_t* s = ring.Sample(i);
            const bool isKey = s[h.key] != 0;
            if (isKey && i != keys[0]) ++key;
            if (isKey && key >= 1) return; // later keys keep their places
            // This must come before keys[key + 1] is read, because key also counts the keys that
            // found no room in the array.
            if (key + 1 >= keyCount && key != 0) return; // past the spline's last key
            const float age = EffectF32(s + h.age);
            // The whole part is the span and the fraction is the place within it by age. With keys
            // aged 1, 4 and 9, a sample aged 2 gets 2 / 4 = 0.5 and one aged 6 gets 1 + (6 - 4) /
            // 5 = 1.4.
            float at;
            if (key == 0) {
                at = age / firstSpan;
            } else {
                const float from = ring.Age(keys[key]), to = ring.Age(keys[key + 1]);
                at = static_cast<float>(key) + (age - from) / (to - from);
            }
            if (!std::isfinite(at)) at = static_cast<float>(key); // equal ages
            SVec4 p;
            EvaluateSpline(spline, p.v, at);
            Store4(s + 16 * e, p);
        });
    }
}

// The size travels in w, so it is fitted, interpolated and smoothed along with the position.
// RibbonDraw reads it back from byte 12 of a sample.
SVec4 TrailCurrent(const std::uint8_t* particle) {
    SVec4 p = Load4(particle + tr::kPosition);
    p.v[3] = EffectF32(particle + tr::kSize);
    return p;
}

// Edge 0 is the matrix's row 3 and edge 1 lies one width further along row 1. Both are stored in a
// sample, so past samples keep the width they had.
void BladeCurrent(const std::uint8_t* particle, SVec4* edges) {
    const SVec4 direction = Load4(particle + tr::kBladeMatrix + 16);
    edges[0] = Load4(particle + tr::kBladeMatrix + 48);
    const float width = EffectF32(particle + tr::kBladeWidth);
    for (int k = 0; k < 4; ++k) edges[1].v[k] = edges[0].v[k] + width * direction.v[k];
}

// ---- culling ----

bool IsHistoryCallback(EffectDrawCallback callback) {
    // This list has to cover whatever KindCallback can return: CullHistory compares the particle's
    // stored pointer with it, and a callback missing here would not be registered.
    return callback == RibbonDraw || callback == LineDraw || callback == BladeDraw;
}

// A sphere from the current point to the tail, widened by the size, against the view.
template <typename Sphere>
void CullHistory(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera, Sphere sphere) {
    const Matrix44& p = camera->m_depthProjection;
    // The callers pass the full distance between the two ends plus a width, while the centre lies
    // midway. The factor 0.5 turns that length into a radius before the projection scales it.
    const float sx = p.m[0][0] * 0.5f, sy = p.m[1][1] * 0.5f, sz = std::fabs(-p.m[2][2] - p.m[2][3]) * 0.5f;
    // kmin lies just above near / far and is the floor of the depth key; a far distance of 0 makes
    // the floor 0.
    const float kmin = camera->farDistance != 0.0f ? camera->nearDistance / camera->farDistance * 1.0000119f : 0.0f;
    const Matrix44 vp = camera->m_depthViewProjection;
    const bool freeOutside = (element[el::kLifeFlags] & el::kLifeFreeOutsideView) != 0;
    for (SPoolBlock* block = ElementFirstBlock(element); block;) {
        // The next block and the next particle are both read before FreeParticle can run, since
        // the links of a freed particle can't be relied on.
        SPoolBlock* nextBlock = block->next;
        SetElementPointer(element, el::kBlockCursor, block);
        for (std::uint8_t* particle = block->firstLive; particle;) {
            std::uint8_t* following = ParticleLinks(particle)->next;
            float centre[4], r = 0.0f;
            sphere(particle, centre, &r);
            const SClip c = ToClip(vp, centre);
            // The sphere is kept if it reaches inside each plane, even with its centre outside.
            // With |w| = 10, x = 11 and a scaled radius of 2, 11 - 2 is still below 10, so the
            // right side passes.
            const float a = std::fabs(c.w);
            const bool inside = -a < c.z + r * sz && a > c.z - r * sz && -a < c.x + r * sx && a > c.x - r * sx &&
                                -a < c.y + r * sy && a > c.y - r * sy;
            if (inside) {
                EffectDrawCallback callback;
                std::memcpy(&callback, particle + kCallbackAt, sizeof(callback));
                // Only a record the kind's reset bound is offered: its bytes come from the file.
                if ((ParticleLinks(particle)->state & kParticleStateDrawable) && EffectU16(particle + kParticleDrawPart) == 5 &&
                    IsHistoryCallback(callback))
                    collector->Register(particle + kParticleDrawPart, std::max(kmin, std::min(a, kTrailDepthKeyLimit)));
            } else if (freeOutside) {
                FreeParticle(element, particle, block);
            }
            particle = following;
        }
        block = nextBlock;
    }
}

float Distance3(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

EffectDrawCallback KindCallback(std::int32_t kind) {
    return kind == 5 ? LineDraw : kind == 6 ? BladeDraw : RibbonDraw;
}

// The texture along the history: side A and B at one age.
struct STrailTexture {
    // slope is texture distance per unit of age and is already negative when reversed, so At adds
    // it either way. For u from 0 to 1 over a length of 4, age 1 gives 0.25, or 1 - 0.25 = 0.75
    // reversed.
    float umin = 0, vmin = 0, umax = 1, vmax = 1, slope = 0;
    bool alongV = false, reversed = false;
    void At(float age, float* ua, float* va, float* ub, float* vb) const {
        if (!alongV) {
            const float start = reversed ? umax : umin;
            *ua = *ub = start + age * slope;
            *va = vmin;
            *vb = vmax;
        } else {
            const float start = reversed ? vmax : vmin;
            *va = *vb = start + age * slope;
            *ua = umin;
            *ub = umax;
        }
    }
};

STrailTexture TrailTexture(std::uint8_t* element, const std::uint8_t* node, std::uint32_t frameAt, std::uint32_t ageAt) {
    STrailTexture t;
    if (EffectI32(element + tr::kSecondPattern) != 0) {
        const std::uint8_t* pattern = EffectLinkTarget(element + tr::kSecondPattern);
        std::uint8_t rect[16];
        PatternOps(pattern).getPatternRect(pattern, rect, node[frameAt], EffectF32(node + ageAt));
        t.umin = EffectF32(rect), t.vmin = EffectF32(rect + 4), t.umax = EffectF32(rect + 8), t.vmax = EffectF32(rect + 12);
    }
    const std::uint8_t flags = element[tr::kFlags];
    t.alongV = (flags & tr::kFlagAlongV) != 0;
    t.reversed = (flags & tr::kFlagReversed) != 0;
    // This equals the tail limit in AdvanceHistory, so a tail at full age sits exactly on the far
    // edge of the rectangle. A capacity of 1 makes the length 0, and the slope is then 0 instead
    // of a division by zero.
    const float length = static_cast<float>(EffectU16(element + tr::kCapacity) - 1) * EffectF32(element + tr::kInterval);
    const float run = t.alongV ? t.vmax - t.vmin : t.umax - t.umin;
    t.slope = length > 0.0f ? run / length : 0.0f;
    if (t.reversed) t.slope = -t.slope;
    return t;
}

// Node offsets of the ribbon and line (the particle's from byte 32 on).
constexpr std::uint32_t kNodePosition = tr::kPosition - kParticleDrawPart;
constexpr std::uint32_t kNodeHead = tr::kHead - kParticleDrawPart;
constexpr std::uint32_t kNodeSecondFrame = 51;
constexpr std::uint32_t kNodeColour = tr::kColour - kParticleDrawPart;
constexpr std::uint32_t kNodeSize = tr::kSize - kParticleDrawPart;
constexpr std::uint32_t kNodeAge = tr::kClock + 12 - kParticleDrawPart;
constexpr std::uint32_t kNodeSamples = tr::kSamples - kParticleDrawPart;
// The blade's.
constexpr std::uint32_t kNodeMatrix = tr::kBladeMatrix - kParticleDrawPart;
constexpr std::uint32_t kNodeBladeHead = tr::kBladeHead - kParticleDrawPart;
constexpr std::uint32_t kNodeBladeSecondFrame = 99;
constexpr std::uint32_t kNodeBladeColour = tr::kBladeColour - kParticleDrawPart;
constexpr std::uint32_t kNodeBladeWidth = tr::kBladeWidth - kParticleDrawPart;
constexpr std::uint32_t kNodeBladeAge = tr::kBladeClock + 12 - kParticleDrawPart;
constexpr std::uint32_t kNodeBladeSamples = tr::kBladeSamples - kParticleDrawPart;

// The reading counterpart of SRing, based on the draw part instead of the particle. Sample takes
// the distance k from the newest sample, not a slot number.
struct SNodeRing {
    const std::uint8_t* node;
    std::uint32_t head, tail, n, samples, bytes;
    std::uint32_t Count() const {
        const std::int32_t c = static_cast<std::int32_t>(tail) - static_cast<std::int32_t>(head) + 1;
        return static_cast<std::uint32_t>(c > 0 ? c : c + static_cast<std::int32_t>(n));
    }
    const std::uint8_t* Sample(std::uint32_t k) const {
        return node + samples + std::uint64_t{bytes} * ((head + k) % n);
    }
};

SNodeRing NodeRing(const std::uint8_t* node, std::uint8_t* element, std::uint32_t headAt, std::uint32_t samples,
                   std::uint32_t bytes) {
    const std::uint32_t n = EffectU16(element + tr::kCapacity);
    // The modulo keeps stored indices inside the ring. n must not be 0 here, which the draw
    // callbacks test beforehand.
    return {node, node[headAt] % n, node[headAt + 1] % n, n, samples, bytes};
}

void Sub3(const float* a, const float* b, float* out) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

// The frame rectangle of a pattern-frame record at `at` (self-relative), the whole
// texture without one.
void PatternRect(std::uint8_t* element, std::uint32_t at, float frame, float age, std::uint8_t* rect) {
    const float whole[4] = {0, 0, 1, 1};
    std::memcpy(rect, whole, 16);
    if (EffectI32(element + at) == 0) return;
    const std::uint8_t* pattern = EffectLinkTarget(element + at);
    // A negative or NaN frame fails the comparison and becomes frame 0.
    PatternOps(pattern).getPatternRect(pattern, rect, frame > 0.0f ? static_cast<std::uint32_t>(frame) : 0u, age);
}

constexpr std::uint32_t kFirstPattern = 512;
constexpr std::uint32_t kNodeClockFrame = tr::kClock + 4 - kParticleDrawPart;
constexpr std::uint32_t kNodeBladeClockFrame = tr::kBladeClock + 4 - kParticleDrawPart;
constexpr std::uint32_t kNodeBladeValueC = 112;
constexpr std::uint32_t kHeadHeaderBytes = 16;
constexpr std::uint32_t kDrawLengthAt = 4;

// The alpha byte scaled and truncated, not clamped (the head sprite's colour).
std::uint32_t HeadColour(std::uint32_t colour, float alpha) {
    const float a = static_cast<float>(colour >> 24) * alpha;
    // The cap is the largest float below 2^32, which keeps the conversion defined for huge values.
    // A colour alpha of 128 with a factor of 0.5 gives 64.
    const std::uint32_t byte = !(a > 0.0f) ? 0u : static_cast<std::uint32_t>(std::min(a, 4294967040.0f));
    return (colour & 0xFFFFFFu) | (byte & 0xFFu) << 24;
}

// The ribbon's head: a billboard twice the size at the current position.
bool DrawRibbonHead(std::uint8_t* element, const std::uint8_t* node, EffectPrimitiveRecorder* r, const Matrix44* transform,
                    float alpha) {
    std::uint8_t record[primrec::kSpritePattern + 8] = {};
    // The node's first 16 bytes are copied before the other fields are set, because the draw
    // length at byte 4 lies inside them and has to be replaced.
    std::memcpy(record, node, kHeadHeaderBytes);
    SetEffectU16(record + primrec::kKind, 0);
    SetEffectU32(record + kDrawLengthAt, 64);
    SetEffectU32(record + primrec::kColour, HeadColour(EffectU32(node + kNodeColour), alpha));
    const float size = EffectF32(node + kNodeSize);
    SetEffectF32(record + primrec::kSize, 2.0f * size);
    SetEffectF32(record + primrec::kSecondSize, 2.0f * size);
    const float frame = EffectF32(node + kNodeClockFrame);
    PatternRect(element, kFirstPattern, frame, EffectF32(node + kNodeAge), record + primrec::kRect);
    Vector4 p{EffectF32(node + kNodePosition), EffectF32(node + kNodePosition + 4), EffectF32(node + kNodePosition + 8), 1.0f};
    // RibbonDraw has set the recorder's transform to identity, so the instance's transform is
    // applied to the position here. It moves the sprite but leaves its size at twice the node's.
    if (transform) Vector4Transform(&p, transform, &p);
    SetEffectF32(record + primrec::kPosition, p.x);
    SetEffectF32(record + primrec::kPosition + 4, p.y);
    SetEffectF32(record + primrec::kPosition + 8, p.z);
    SetEffectF32(record + primrec::kPosition + 12, 1.0f);
    SetEffectF32(record + primrec::kSpritePattern, frame);
    return EffectPrimitiveOps[0](r, record);
}

// The blade's head: an axis billboard about the blade's direction, value C wide and
// the blade's width high, centred on the blade's middle.
bool DrawBladeHead(std::uint8_t* element, const std::uint8_t* node, EffectPrimitiveRecorder* r, const Matrix44* transform,
                   float alpha) {
    std::uint8_t record[primrec::kOrientedPattern + 8] = {};
    std::memcpy(record, node, kHeadHeaderBytes);
    SetEffectU16(record + primrec::kKind, 2);
    record[primrec::kFlags] = primrec::kFlagAxisBillboard;
    SetEffectU32(record + kDrawLengthAt, 112);
    SetEffectU32(record + primrec::kColour, HeadColour(EffectU32(node + kNodeBladeColour), alpha));
    const float width = EffectF32(node + kNodeBladeWidth);
    SetEffectF32(record + primrec::kSize, EffectF32(node + kNodeBladeValueC));
    SetEffectF32(record + primrec::kSecondSize, width);
    const float frame = EffectF32(node + kNodeBladeClockFrame);
    PatternRect(element, kFirstPattern, frame, EffectF32(node + kNodeBladeAge), record + primrec::kRect);
    Matrix44 m;
    std::memcpy(&m, node + kNodeMatrix, sizeof(m));
    if (transform) {
        const Matrix44 own = m;
        Matrix44Multiply(&m, transform, &own); // the node's frame, then the instance's
    }
    // The matrix's origin lies on edge A, and half the width along row 1 leads to the middle
    // between the edges: for a width of 4, two lengths of row 1.
    for (int k = 0; k < 4; ++k) m.m[3][k] += 0.5f * width * m.m[1][k];
    std::memcpy(record + primrec::kPosition, &m, sizeof(m));
    SetEffectF32(record + primrec::kOrientedPattern, frame);
    return EffectPrimitiveOps[2](r, record);
}

} // namespace

bool TrailFieldsValid(const std::uint8_t* element) {
    // The limit of 255 fits head and tail, which are single bytes. AdvanceHistory divides by the
    // interval to find the samples due, so a zero, negative, infinite or NaN interval is refused.
    const std::uint32_t n = EffectU16(element + tr::kCapacity);
    const float interval = EffectF32(element + tr::kInterval);
    return n >= 1 && n <= kMaxSamples && std::isfinite(interval) && interval > 0.0f;
}

void AdvanceTrailHistory(std::uint8_t* element, std::uint8_t* particle, float step) {
    const SVec4 current = TrailCurrent(particle);
    SetEffectF32(particle + tr::kPosition + 12, current.v[3]);
    AdvanceHistory(element, particle, step, kTrailHistory, &current);
    // The position's w must be 1 again afterwards: TrailCull derives the centre's w from it, 1 *
    // 0.5 + 0.5 = 1.
    SetEffectF32(particle + tr::kPosition + 12, 1.0f);
    // Smoothing follows the step because it works from the ages and key marks the step has just
    // written.
    if (element[tr::kFlags] & tr::kFlagSmooth) SmoothTrailHistory(element, particle);
}

void SmoothTrailHistory(std::uint8_t* element, std::uint8_t* particle) {
    const SVec4 current = TrailCurrent(particle);
    SmoothHistory(element, particle, kTrailHistory, &current);
}

void AdvanceBladeHistory(std::uint8_t* element, std::uint8_t* particle, float step) {
    SVec4 edges[2];
    BladeCurrent(particle, edges);
    AdvanceHistory(element, particle, step, kBladeHistory, edges);
    if (element[tr::kFlags] & tr::kFlagSmooth) SmoothBladeHistory(element, particle);
}

void SmoothBladeHistory(std::uint8_t* element, std::uint8_t* particle) {
    SVec4 edges[2];
    BladeCurrent(particle, edges);
    SmoothHistory(element, particle, kBladeHistory, edges);
}

void TrailCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera) {
    const std::uint32_t n = EffectU16(element + tr::kCapacity);
    if (n == 0) return;
    CullHistory(element, collector, camera, [&](std::uint8_t* particle, float* centre, float* r) {
        // The stored tail index is reduced modulo n, which keeps the read inside the ring.
        const std::uint8_t* tail = particle + tr::kSamples + std::uint64_t{tr::kSampleBytes} * (particle[tr::kHead + 1] % n);
        const SVec4 p = Load4(particle + tr::kPosition), t = Load4(tail);
        for (int k = 0; k < 3; ++k) centre[k] = (p.v[k] + t.v[k]) * 0.5f;
        // The tail sample's w holds a size and can't be averaged as a coordinate, so the
        // position's w is averaged with 1 instead.
        centre[3] = p.v[3] * 0.5f + 0.5f;
        *r = Distance3(p.v, t.v) + EffectF32(particle + tr::kSize);
    });
}

// The blade's edge B plays no part: edge A now and at the tail, widened by the width.
void BladeCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera) {
    const std::uint32_t n = EffectU16(element + tr::kCapacity);
    if (n == 0) return;
    CullHistory(element, collector, camera, [&](std::uint8_t* particle, float* centre, float* r) {
        const std::uint8_t* tail =
            particle + tr::kBladeSamples + std::uint64_t{tr::kBladeSampleBytes} * (particle[tr::kBladeHead + 1] % n);
        const SVec4 p = Load4(particle + tr::kBladeMatrix + 48), t = Load4(tail);
        for (int k = 0; k < 3; ++k) centre[k] = (p.v[k] + t.v[k]) * 0.5f;
        centre[3] = p.v[3] * 0.5f + 0.5f;
        *r = Distance3(p.v, t.v) + EffectF32(particle + tr::kBladeWidth);
    });
}

void BindTrailDrawCallback(std::uint8_t* element) {
    BindDrawCallback(ElementTemplate(element), KindCallback(EffectI32(element + el::kKind)), element);
}

void RebindTrailDrawCallbacks(std::uint8_t* element) {
    // Binding the template does not change live particles. They carry their own callback pointer,
    // which CullHistory checks, so the loop below binds them one by one.
    BindTrailDrawCallback(element);
    const EffectDrawCallback callback = KindCallback(EffectI32(element + el::kKind));
    for (SPoolBlock* block = ElementFirstBlock(element); block; block = block->next)
        for (std::uint8_t* particle = block->firstLive; particle; particle = ParticleLinks(particle)->next)
            BindDrawCallback(particle, callback, element);
}

bool RibbonDraw(std::uint8_t* node, EffectPrimitiveRecorder* r, const Matrix44* transform) {
    std::uint8_t* element = CallbackContext(node);
    // Having nothing to draw counts as success; false is returned just when the head sprite's
    // primitive fails.
    if (!element || EffectU16(element + tr::kCapacity) == 0) return true;
    const SDrawOpening o = OpenCallbackDraw(node, r, transform, kNodeColour);
    if (!o.draws) return true;
    // The head sprite is placed in the world itself; the strip goes through the transform.
    if (element[tr::kFlags] & tr::kFlagHeadSprite) {
        SetIdentityTransform(r);
        if (!DrawRibbonHead(element, node, r, transform, o.alpha)) return false;
        if (transform) SetVertexTransform(r, *transform);
    }
    const SNodeRing ring = NodeRing(node, element, kNodeHead, kNodeSamples, tr::kSampleBytes);
    // With a single sample the ribbon has no strip, though its head sprite may already be drawn.
    // BladeDraw has no such exit.
    if (ring.head == ring.tail) return true;
    float eye[3];
    CallbackEye(r, transform, eye);
    const float* current = reinterpret_cast<const float*>(node + kNodePosition);
    float position[3];
    std::memcpy(position, current, 12);
    const float size = EffectF32(node + kNodeSize);
    const std::uint32_t count = ring.Count();
    // The first side vector wide enough against the size.
    float side[3] = {}, toEye[3], toSample[3];
    Sub3(eye, position, toEye);
    // The search stops at the first sample whose cross product is longer than half the size,
    // passing over samples close to the current point or to the line of sight. If none qualifies,
    // the last product stays in `side`, and the test below either accepts it or falls back to the
    // first row of the camera's matrix.
    for (std::uint32_t k = 0; k < count; ++k) {
        float sample[3];
        std::memcpy(sample, ring.Sample(k), 12);
        Sub3(sample, position, toSample);
        Cross(toEye, toSample, side);
        if (Dot3(side, side) > 0.25f * size * size) break;
    }
    const float length2 = Dot3(side, side);
    if (length2 > kTinyCross * size * size) {
        const float inv = 1.0f / std::sqrt(length2);
        for (float& c : side) c *= inv;
    } else {
        for (int k = 0; k < 3; ++k) side[k] = r->view.cameraWorld.m[0][k];
    }
    // Two vertices for the current point and two per sample; the code below has to emit exactly
    // that many.
    if (!BeginVertices(r, 2 * count + 2) || r->vertexCount == 0) return true;
    const STrailTexture texture = TrailTexture(element, node, kNodeSecondFrame, kNodeAge);
    float ua, va, ub, vb, a[3], b[3];
    texture.At(0.0f, &ua, &va, &ub, &vb);
    const std::uint32_t head = CallbackVertexColour(EffectU32(node + kNodeColour), o.alpha);
    for (int k = 0; k < 3; ++k) a[k] = position[k] + side[k] * size, b[k] = position[k] - side[k] * size;
    EmitCallbackVertex(r, a, ua, va, head, node);
    EmitCallbackVertex(r, b, ub, vb, head, node);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t* s = ring.Sample(k);
        float sample[3];
        std::memcpy(sample, s, 12);
        const float sampleSize = EffectF32(s + 12);
        // The last sample has no successor and keeps the side vector before it. So does a sample
        // whose segment is very short or points at the eye, where the cross product is too small
        // to give a direction.
        if (k + 1 < count) {
            float next[3], along[3], view[3], turned[3];
            std::memcpy(next, ring.Sample(k + 1), 12);
            Sub3(eye, next, view);
            Sub3(next, sample, along);
            Cross(view, along, turned);
            const float l2 = Dot3(turned, turned);
            if (l2 > kTinyCross * sampleSize * sampleSize) {
                float inv = 1.0f / std::sqrt(l2);
                // The cross product can turn to the other side as the path bends. Flipping it to
                // agree with the previous side keeps a and b on their own edges, so the strip
                // doesn't twist.
                if (Dot3(turned, side) < 0.0f) inv = -inv;
                for (int c = 0; c < 3; ++c) side[c] = turned[c] * inv;
            }
        }
        texture.At(EffectF32(s + 16), &ua, &va, &ub, &vb);
        const std::uint32_t colour = CallbackVertexColour(EffectU32(s + 24), o.alpha);
        for (int c = 0; c < 3; ++c) a[c] = sample[c] + side[c] * sampleSize, b[c] = sample[c] - side[c] * sampleSize;
        EmitCallbackVertex(r, a, ua, va, colour, node);
        EmitCallbackVertex(r, b, ub, vb, colour, node);
    }
    CloseEntryAndClearLayer(r);
    return true;
}

// The line's entry carries key 0; the node's key is restored afterwards.
bool LineDraw(std::uint8_t* node, EffectPrimitiveRecorder* r, const Matrix44* transform) {
    std::uint8_t* element = CallbackContext(node);
    if (!element || EffectU16(element + tr::kCapacity) == 0) return true;
    const SDrawOpening o = OpenCallbackDraw(node, r, transform, kNodeColour);
    if (!o.draws) return true;
    const std::uint64_t key = r->key;
    r->takeNodeUserValue = false;
    r->key = 0;
    const SNodeRing ring = NodeRing(node, element, kNodeHead, kNodeSamples, tr::kSampleBytes);
    const std::uint32_t count = ring.Count();
    if (ReserveVerticesAs(r, count + 1, 2) != nullptr) {
        EmitCallbackVertex(r, reinterpret_cast<const float*>(node + kNodePosition), 0.0f, 0.0f,
             CallbackVertexColour(EffectU32(node + kNodeColour), o.alpha), node);
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint8_t* s = ring.Sample(k);
            EmitCallbackVertex(r, reinterpret_cast<const float*>(s), 0.0f, 0.0f, CallbackVertexColour(EffectU32(s + 24), o.alpha), node);
        }
        CloseEntry(r);
    }
    // These lines stand outside the branch so that a failed reservation also restores the
    // recorder, and later draws don't inherit the line's key of 0.
    r->takeNodeUserValue = true;
    r->key = key;
    return true;
}

bool BladeDraw(std::uint8_t* node, EffectPrimitiveRecorder* r, const Matrix44* transform) {
    std::uint8_t* element = CallbackContext(node);
    if (!element || EffectU16(element + tr::kCapacity) == 0) return true;
    const SDrawOpening o = OpenCallbackDraw(node, r, transform, kNodeBladeColour);
    if (!o.draws) return true;
    if (element[tr::kFlags] & tr::kFlagHeadSprite) {
        SetIdentityTransform(r);
        if (!DrawBladeHead(element, node, r, transform, o.alpha)) return false;
        if (transform) SetVertexTransform(r, *transform);
    }
    const SNodeRing ring = NodeRing(node, element, kNodeBladeHead, kNodeBladeSamples, tr::kBladeSampleBytes);
    const std::uint32_t count = ring.Count();
    if (!BeginVertices(r, 2 * count + 2) || r->vertexCount == 0) return true;
    const STrailTexture texture = TrailTexture(element, node, kNodeBladeSecondFrame, kNodeBladeAge);
    float ua, va, ub, vb, a[3], b[3];
    texture.At(0.0f, &ua, &va, &ub, &vb);
    const float width = EffectF32(node + kNodeBladeWidth);
    for (int k = 0; k < 3; ++k) {
        // These are the same edges BladeCurrent yields, so the strip begins at the blade's present
        // place, ahead of the newest sample. No eye vector is needed, as the edges already give
        // the strip its width.
        a[k] = EffectF32(node + kNodeMatrix + 48 + 4 * k);
        b[k] = a[k] + width * EffectF32(node + kNodeMatrix + 16 + 4 * k);
    }
    const std::uint32_t head = CallbackVertexColour(EffectU32(node + kNodeBladeColour), o.alpha);
    EmitCallbackVertex(r, a, ua, va, head, node);
    EmitCallbackVertex(r, b, ub, vb, head, node);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t* s = ring.Sample(k);
        // Age and colour lie at 32 and 40, behind two edge points; in the ribbon's samples they
        // are at 16 and 24.
        texture.At(EffectF32(s + 32), &ua, &va, &ub, &vb);
        const std::uint32_t colour = CallbackVertexColour(EffectU32(s + 40), o.alpha);
        EmitCallbackVertex(r, reinterpret_cast<const float*>(s), ua, va, colour, node);
        EmitCallbackVertex(r, reinterpret_cast<const float*>(s + 16), ub, vb, colour, node);
    }
    CloseEntryAndClearLayer(r);
    return true;
}

} // namespace fzgl
