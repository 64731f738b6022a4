/*
 * Implements twelve kinds of emitter shape as operations on raw byte records: measuring their
 * extent, drawing random points, testing and wrapping points, and counting texture references. The
 * kind number stored in a record selects its table row and also indexes the small per-kind arrays,
 * so it must be in range before most functions here run. An initialiser writes size, kind, row
 * pointer and default parameters. A derive step then caches cosines, tangents and power
 * differences behind the inputs, and the samplers, measures and containment tests read those
 * cached values, so it must run again after an input changes. Samplers place their points through
 * the shape matrix, while containment and wrapping work on local coordinates. The texture kind
 * instead holds counted texture pointers, from which UV and depth decode constants are computed.
 */
#include "engine/effect/emit/EmitterShape.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathTypes.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

using mathconst::kPi;
// Slightly below 2 pi, so that a full turn whose bounds were rounded to float still counts as
// full.
constexpr float kFullAzimuthSpan = 6.2831736f;
// Compared with a difference of cosines, not of angles: a whole sphere gives cos 0 - cos pi = 2,
// and this sits just under it for rounding.
constexpr float kFullPolarSpan = 1.9999881f;
constexpr float kShapeHalfPi = 1.5707964f;

// Parameter offsets shared by the kinds that have them.
constexpr std::uint32_t kInner = 80, kOuter = 84;

// Offsets count bytes from the start of the record, not from kParams.
float SP(const std::uint8_t* s, std::uint32_t offset) { return EffectF32(s + offset); }
void SetSP(std::uint8_t* s, std::uint32_t offset, float v) { SetEffectF32(s + offset, v); }
// Uniform between the bounds for a uniform draw; reversed bounds work too, since the difference
// simply turns negative.
float ShapeLerp(float lo, float hi) { return lo + EffectRandom01() * (hi - lo); }

// Copying the 64 bytes out avoids reading the byte record through a float pointer.
void LoadShapeMatrix(const std::uint8_t* s, float* m) { std::memcpy(m, s + shape::kMatrix, 64); }

// A local point (w 1) placed by the shape matrix.
void PlaceShapePoint(const std::uint8_t* s, float* out, float x, float y, float z) {
    float m[16];
    LoadShapeMatrix(s, m);
    // Row-vector product: each output component takes one matrix column, with row 3 added as the
    // translation. Four floats are written, and the last comes from the matrix's fourth column
    // rather than being forced to 1.
    for (int j = 0; j < 4; ++j) out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
}

float ShapeRowLength(const std::uint8_t* s, int row) {
    // The length of a matrix row is the scale applied to that local axis: row 0 for X, 1 for Y, 2
    // for Z. The fourth component is left out.
    const float x = SP(s, shape::kMatrix + 16 * row), y = SP(s, shape::kMatrix + 16 * row + 4),
                z = SP(s, shape::kMatrix + 16 * row + 8);
    return std::sqrt(x * x + y * y + z * z);
}

float ShapeDeterminant(const std::uint8_t* s) {
    float m[16];
    LoadShapeMatrix(s, m);
    return Determinant3x3(m);
}

// Azimuth parameter offsets per kind (min; max follows at +4), 0 when none.
constexpr std::uint32_t kAzimuthMin[kEmitterShapeKindCount] = {88, 0, 88, 84, 88, 0, 84, 88, 84, 0, 0, 0};

float AzimuthSpanOf(const std::uint8_t* s) {
    // Meaningful just for kinds with a nonzero table entry; an offset of 0 would read the record
    // header as angles.
    const std::uint32_t at = kAzimuthMin[EffectI32(s + shape::kKind)];
    return SP(s, at + 4) - SP(s, at);
}

// The side decision wants the bound within [-pi, pi]: steps of pi as authored, but a
// value far outside is folded first so an animated or damaged bound cannot spin.
float NormaliseAzimuthBound(float a) {
    // After this fold the value already lies within one pi of zero, so the loops below run a few
    // steps at most.
    if (std::fabs(a) > 4.0f * kPi) a = std::fmod(a, kPi);
    while (a < -kPi) a += kPi;
    while (a > kPi) a -= kPi;
    return a;
}

bool AzimuthTest(const std::uint8_t* s, float x, float z, float tanMax, float tanMin) {
    // A point at azimuth a has x = r sin a and z = r cos a, so each bound is a line x = z
    // tan(bound) through the axis. The tangents come from the derive step and are passed maximum
    // first.
    const std::uint32_t at = kAzimuthMin[EffectI32(s + shape::kKind)];
    const float lo = SP(s, at), hi = SP(s, at + 4);
    const float span = hi - lo;
    // A full turn needs no side test, and its two bounds fall on the same line, which could not
    // tell the sides apart.
    if (span >= kFullAzimuthSpan) return true;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
    const float nlo = NormaliseAzimuthBound(lo), nhi = NormaliseAzimuthBound(hi);
    // Multiplying by z instead of dividing keeps z = 0 valid. The comparison flips once the bound
    // passes a quarter turn, because cos(bound) is then negative and the allowed side of the line
    // changes over.
    const bool sideMin = std::fabs(nlo) < kShapeHalfPi ? z * tanMin <= x : x <= z * tanMin;
    const bool sideMax = std::fabs(nhi) < kShapeHalfPi ? x <= z * tanMax : z * tanMax <= x;
    // A wedge narrower than pi is where both half planes overlap; a wider one is their union. For
    // -3pi/4 to 3pi/4 the tangents are 1 and -1: point x 0, z 1 passes 0 <= 1 and is inside, while
    // x 0, z -1 fails both sides and falls in the excluded rear quarter.
    return span < kPi ? (sideMin && sideMax) : (sideMin || sideMax);
}

bool RadialTest(const std::uint8_t* s, float d2) {
    // Takes the squared distance, which spares the callers a square root. Points exactly on either
    // radius count as inside.
    const float inner = SP(s, kInner), outer = SP(s, kOuter);
    return !(d2 > outer * outer || inner * inner > d2);
}

// Reflects the listed components through the axis or centre by the radial rule.
float RadialWrapFactor(const std::uint8_t* s, float d) {
    const float inner = SP(s, kInner), outer = SP(s, kOuter);
    // Mirrors the distance across the inner radius: with inner 2, d = 1 becomes 3, a factor of 3.
    // The d > 0 check avoids dividing by zero, so a point at the centre falls through to 1 and
    // stays there.
    if (d > 0.0f && d < inner) return (2.0f * inner - d) / d;
    // Mirrors the distance across the outer radius: with outer 10, d = 12 becomes 8, a factor of 8
    // / 12. Beyond twice the outer radius the factor turns negative, which cancels the callers'
    // negation and leaves the point on its own side.
    if (d > outer) return (2.0f * outer - d) / d;
    // Within the shell the distance is kept, yet the callers still negate the result, so the point
    // moves to the opposite side.
    return 1.0f;
}

float BoxAxisWrap(float v, float h, bool mirror) {
    // The overshoot past the half extent h, 0 while inside.
    const float e = std::fmax(0.0f, std::fabs(v) - h);
    // A point outside is sent to the opposite side; with mirror set, a point inside is negated as
    // well.
    const float m = (mirror || e > 0.0f) ? -v : v;
    const float b = m >= h ? h : (-h >= m ? -h : m);
    // The overshoot is carried inwards from the opposite face. With h = 10, v = 12 gives e = 2, m
    // = -12, b = -10 and a result of -8. One call brings a point back for overshoots up to 2h: v =
    // 35 gives -10 + 25 = 15, still outside.
    return v >= 0.0f ? b + e : b - e;
}

// --- per-kind operations ----------------------------------------------------------

std::uint32_t DimensionOf(const std::uint8_t* s) {
    // Volumes are 3, surfaces 2, curves 1, and the point and texture kinds 0; this tells whether
    // the measure is a volume, an area or a length.
    static constexpr std::uint32_t kDims[kEmitterShapeKindCount] = {3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 0, 0};
    return kDims[EffectI32(s + shape::kKind)];
}
std::uint32_t StoredCountOf(const std::uint8_t* s) {
    // Counts floats from kParams on, inputs first and derived values after them. A sphere volume
    // stores 11, of which 6 are inputs and 5 are filled in by its derive step.
    static constexpr std::uint32_t kStored[kEmitterShapeKindCount] = {11, 3, 8, 7, 7, 2, 4, 7, 3, 1, 0, 0};
    return kStored[EffectI32(s + shape::kKind)];
}
std::uint32_t InputCountOf(const std::uint8_t* s) {
    // Just the inputs. Where this is lower than the stored count, the remaining floats belong to
    // updateDerived and are overwritten by it.
    static constexpr std::uint32_t kInput[kEmitterShapeKindCount] = {6, 3, 5, 5, 4, 2, 4, 5, 3, 1, 0, 0};
    return kInput[EffectI32(s + shape::kKind)];
}

float MeasureSphereVolume(const std::uint8_t* s) {
    // Uses the cached outer³ - inner³ and the cached cosines. With radius 100 and full angles this
    // is 1e6 * 2 * 2pi / 3, the familiar 4/3 pi r³, times the matrix determinant. The absolute
    // value absorbs a mirroring matrix or reversed bounds.
    return std::fabs(ShapeDeterminant(s) * SP(s, 104) * (SP(s, 112) - SP(s, 108)) * AzimuthSpanOf(s) / 3.0f);
}
float MeasureBoxVolume(const std::uint8_t* s) {
    return std::fabs(ShapeDeterminant(s) * SP(s, 80) * SP(s, 84) * SP(s, 88));
}
float MeasureCylinderVolume(const std::uint8_t* s) {
    // Offset 100 holds outer² - inner², so half of it times the angle span is the ring area, and
    // offset 96 is the height.
    return std::fabs(ShapeDeterminant(s) * SP(s, 100) * SP(s, 96) * AzimuthSpanOf(s) * 0.5f);
}
float MeasureSphereSurface(const std::uint8_t* s) {
    const float r = SP(s, 80);
    // Area of a zone on a sphere: radius squared times the azimuth span times the difference of
    // the polar cosines.
    return std::fabs((SP(s, 104) - SP(s, 100)) * AzimuthSpanOf(s)) * r * r;
}
float MeasureDiscArea(const std::uint8_t* s) {
    // The plane is spanned by local X and Z, so rows 0 and 2 supply the scale; their product is
    // the exact area factor while those rows stay perpendicular.
    return std::fabs(ShapeRowLength(s, 0) * ShapeRowLength(s, 2) * SP(s, 96) * AzimuthSpanOf(s) * 0.5f);
}
float MeasureRectangleArea(const std::uint8_t* s) {
    return std::fabs(ShapeRowLength(s, 0) * ShapeRowLength(s, 2) * SP(s, 80) * SP(s, 84));
}
float MeasureCylinderSurface(const std::uint8_t* s) { return std::fabs(AzimuthSpanOf(s) * SP(s, 92) * SP(s, 80)); }
float MeasureConeSurface(const std::uint8_t* s) {
    // The radii here are distances along the slope. The circle at distance r has radius r
    // sin(angle), and integrating it from inner to outer gives half the cached outer² - inner²
    // times that sine.
    return std::fabs(std::sin(SP(s, 96)) * SP(s, 100) * AzimuthSpanOf(s) * 0.5f);
}
float MeasureCircleArc(const std::uint8_t* s) { return std::fabs(AzimuthSpanOf(s) * SP(s, 80)); }
// The segment runs along local Y, hence the scale of row 1.
float MeasureLineSegment(const std::uint8_t* s) { return ShapeRowLength(s, 1) * SP(s, 80); }
float MeasureUnit(const std::uint8_t*) { return 1.0f; }

void SampleSphereVolume(const std::uint8_t* s, float* out) {
    const float a = ShapeLerp(SP(s, 88), SP(s, 92));
    // Drawing the cosine of the polar angle uniformly, not the angle itself, spreads points evenly
    // over the sphere; an even angle would crowd them at the poles.
    const float c = ShapeLerp(SP(s, 108), SP(s, 112));
    // The clamp guards against 1 - c * c rounding just below zero, which would make the root NaN.
    const float sn = std::sqrt(std::fmax(0.0f, 1.0f - c * c));
    const float inner = SP(s, kInner), outer = SP(s, kOuter);
    // A zero outer radius gives ratio 0 instead of a division by zero.
    const float q = outer != 0.0f ? inner / outer : 0.0f;
    // Volume grows with the cube of the radius, so the draw is uniform in r³ between the cubed
    // ratio and 1. With inner 50 and outer 100, k is 0.125, and a draw of 0.5 gives outer *
    // cbrt(0.5625), about 82.5.
    const float k = q * q * q;
    // The cube root is a polynomial a few parts in 10^4 high near 1: kept inside the
    // shell, or the outermost samples would land outside the sphere they came from.
    float r = outer * CubeRoot(k + EffectRandom01() * (1.0f - k));
    // The clamp is skipped when the radii are reversed, as there is no valid range to clamp to.
    if (inner <= outer) r = std::fmax(inner, std::fmin(r, outer));
    PlaceShapePoint(s, out, r * sn * std::sin(a), r * c, r * sn * std::cos(a));
}
void SampleBoxVolume(const std::uint8_t* s, float* out) {
    // Each draw has its own statement because C++ leaves the evaluation order of function
    // arguments open, so draws written into the call below could land on different axes. The
    // parameters are full edge lengths, centred on the origin.
    const float x = (EffectRandom01() - 0.5f) * SP(s, 80);
    const float y = (EffectRandom01() - 0.5f) * SP(s, 84);
    const float z = (EffectRandom01() - 0.5f) * SP(s, 88);
    PlaceShapePoint(s, out, x, y, z);
}
float SampleAnnulusRadius(const std::uint8_t* s, float outerSquaredMinusInner) {
    const float inner = SP(s, kInner);
    // Uniform over a ring's area rather than over its radius. With inner 60 and outer 100 the
    // cached difference is 6400, so a draw of 0.5 gives sqrt(3600 + 3200), about 82.5. The caller
    // passes the difference because its offset varies by kind.
    return std::sqrt(std::fmax(0.0f, inner * inner + EffectRandom01() * outerSquaredMinusInner));
}
void SampleCylinderVolume(const std::uint8_t* s, float* out) {
    const float a = ShapeLerp(SP(s, 88), SP(s, 92));
    // Drawn before the radius; swapping the two would give different points for the same random
    // sequence.
    const float v = EffectRandom01();
    const float r = SampleAnnulusRadius(s, SP(s, 100));
    PlaceShapePoint(s, out, r * std::sin(a), (v - 0.5f) * SP(s, 96), r * std::cos(a));
}
void SampleSphereSurface(const std::uint8_t* s, float* out) {
    const float a = ShapeLerp(SP(s, 84), SP(s, 88));
    // Offsets 100 and 104 are the cached cosines of the polar maximum and minimum, drawn evenly
    // for equal density per area.
    const float c = ShapeLerp(SP(s, 100), SP(s, 104));
    const float sn = std::sqrt(std::fmax(0.0f, 1.0f - c * c));
    const float r = SP(s, 80);
    PlaceShapePoint(s, out, r * sn * std::sin(a), r * c, r * sn * std::cos(a));
}
void SampleDiscArea(const std::uint8_t* s, float* out) {
    const float a = ShapeLerp(SP(s, 88), SP(s, 92));
    const float r = SampleAnnulusRadius(s, SP(s, 96));
    PlaceShapePoint(s, out, r * std::sin(a), 0.0f, r * std::cos(a));
}
void SampleRectangleArea(const std::uint8_t* s, float* out) {
    const float x = (EffectRandom01() - 0.5f) * SP(s, 80);
    const float z = (EffectRandom01() - 0.5f) * SP(s, 84);
    PlaceShapePoint(s, out, x, 0.0f, z);
}
void SampleCylinderSurface(const std::uint8_t* s, float* out) {
    const float a = ShapeLerp(SP(s, 84), SP(s, 88));
    const float y = (EffectRandom01() - 0.5f) * SP(s, 92);
    const float r = SP(s, 80);
    PlaceShapePoint(s, out, r * std::sin(a), y, r * std::cos(a));
}
void SampleConeSurface(const std::uint8_t* s, float* out) {
    const float a = ShapeLerp(SP(s, 88), SP(s, 92));
    const float c = SP(s, 104);
    const float sn = std::sqrt(std::fmax(0.0f, 1.0f - c * c));
    // Distance along the slope from the apex at the local origin. The cone's circles widen in
    // proportion to it, so the ring rule gives an even density here as well.
    const float r = SampleAnnulusRadius(s, SP(s, 100));
    PlaceShapePoint(s, out, r * sn * std::sin(a), r * c, r * sn * std::cos(a));
}
void SampleCircleArc(const std::uint8_t* s, float* out) {
    const float a = ShapeLerp(SP(s, 84), SP(s, 88));
    const float r = SP(s, 80);
    PlaceShapePoint(s, out, r * std::sin(a), 0.0f, r * std::cos(a));
}
void SampleLineSegment(const std::uint8_t* s, float* out) {
    PlaceShapePoint(s, out, 0.0f, (EffectRandom01() - 0.5f) * SP(s, 80), 0.0f);
}
// No draw: the translation row as it stands.
void SampleShapeOrigin(const std::uint8_t* s, float* out) { std::memcpy(out, s + shape::kTranslation, 16); }

// The sampler is a template argument, so each table row gets its own loop with a direct call.
// Points lie four floats apart: out needs room for 4 * count floats, and a count of 0 writes
// nothing.
template <void (*Sample)(const std::uint8_t*, float*)>
void SampleMany(const std::uint8_t* s, std::uint32_t count, float* out) {
    for (std::uint32_t i = 0; i < count; ++i) Sample(s, out + 4 * i);
}

bool ContainsSphereVolume(const std::uint8_t* s, const float* p) {
    // The point is taken in the shape's local space; the matrix is not applied here.
    const float d2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    if (!RadialTest(s, d2)) return false;
    const float cosMax = SP(s, 108), cosMin = SP(s, 112);
    // The square root is needed just for a limited polar range. cosMax belongs to the largest
    // angle and so is the smaller number; comparing y with cosine times d avoids a division at the
    // centre.
    if (cosMin - cosMax < kFullPolarSpan) {
        const float d = std::sqrt(d2);
        if (cosMax * d > p[1] || p[1] > cosMin * d) return false;
    }
    return AzimuthTest(s, p[0], p[2], SP(s, 116), SP(s, 120));
}
bool ContainsBoxVolume(const std::uint8_t* s, const float* p) {
    // The comparisons are strict: a point exactly on a face is outside, as is everything when an
    // edge length is 0.
    return std::fabs(p[0]) < SP(s, 80) * 0.5f && std::fabs(p[1]) < SP(s, 84) * 0.5f &&
           std::fabs(p[2]) < SP(s, 88) * 0.5f;
}
bool ContainsCylinderVolume(const std::uint8_t* s, const float* p) {
    // The end caps count as inside here, unlike the faces of a box.
    const float h = SP(s, 96) * 0.5f;
    if (p[1] < -h || p[1] > h) return false;
    if (!RadialTest(s, p[0] * p[0] + p[2] * p[2])) return false;
    return AzimuthTest(s, p[0], p[2], SP(s, 104), SP(s, 108));
}
bool ContainsDiscArea(const std::uint8_t* s, const float* p) {
    // Local y is ignored, so a point at any height above or below the disc passes.
    if (!RadialTest(s, p[0] * p[0] + p[2] * p[2])) return false;
    return AzimuthTest(s, p[0], p[2], SP(s, 100), SP(s, 104));
}
bool ContainsRectangleArea(const std::uint8_t* s, const float* p) {
    // Height is ignored here too: the test covers the whole column over the rectangle.
    return std::fabs(p[0]) < SP(s, 80) * 0.5f && std::fabs(p[2]) < SP(s, 84) * 0.5f;
}
// Checks just the position along the axis, so the test region is a slab between the segment's
// ends, however far the point lies from the axis.
bool ContainsLineSegment(const std::uint8_t* s, const float* p) { return std::fabs(p[1]) < SP(s, 80) * 0.5f; }
bool ContainsNothing(const std::uint8_t*, const float*) { return false; }

void WrapSphereVolume(const std::uint8_t* s, float* out, const float* p) {
    // The factor is computed before out is written, so out may be the same array as p.
    const float f = RadialWrapFactor(s, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    const float w = p[3];
    // The negation sends the point through the centre: with outer 10, a point at x = 12 comes back
    // at x = -8.
    out[0] = -f * p[0], out[1] = -f * p[1], out[2] = -f * p[2], out[3] = w;
}
void WrapBoxVolume(const std::uint8_t* s, float* out, const float* p) {
    const float w = p[3];
    out[0] = BoxAxisWrap(p[0], SP(s, 80) * 0.5f, false);
    out[1] = BoxAxisWrap(p[1], SP(s, 84) * 0.5f, false);
    out[2] = BoxAxisWrap(p[2], SP(s, 88) * 0.5f, false);
    out[3] = w;
}
void WrapAroundAxis(const std::uint8_t* s, float* out, const float* p, float y) {
    // The distance excludes y, which the caller has already computed and passes by value; the
    // point crosses the axis rather than the centre.
    const float f = RadialWrapFactor(s, std::sqrt(p[0] * p[0] + p[2] * p[2]));
    const float w = p[3];
    out[0] = -f * p[0], out[1] = y, out[2] = -f * p[2], out[3] = w;
}
void WrapCylinderVolume(const std::uint8_t* s, float* out, const float* p) {
    // Height and radius wrap independently, so a point that leaves through a cap is also carried
    // across the axis.
    WrapAroundAxis(s, out, p, BoxAxisWrap(p[1], SP(s, 96) * 0.5f, false));
}
void WrapDiscArea(const std::uint8_t* s, float* out, const float* p) { WrapAroundAxis(s, out, p, p[1]); }
void WrapRectangleArea(const std::uint8_t* s, float* out, const float* p) {
    const float y = p[1], w = p[3];
    // Mirror mode negates a coordinate that is still inside, so leaving across one edge flips the
    // other axis too.
    out[0] = BoxAxisWrap(p[0], SP(s, 80) * 0.5f, true);
    out[2] = BoxAxisWrap(p[2], SP(s, 84) * 0.5f, true);
    out[1] = y, out[3] = w;
}
void WrapLineSegment(const std::uint8_t* s, float* out, const float* p) {
    const float x = p[0], z = p[2], w = p[3];
    out[1] = BoxAxisWrap(p[1], SP(s, 80) * 0.5f, true);
    out[0] = x, out[2] = z, out[3] = w;
}
// memmove permits out and p to be the same array, which memcpy would not.
void WrapUnchanged(const std::uint8_t*, float* out, const float* p) { std::memmove(out, p, 16); }

void DeriveSphereVolume(std::uint8_t* s) {
    const float inner = SP(s, kInner), outer = SP(s, kOuter);
    SetSP(s, 104, outer * outer * outer - inner * inner * inner);
    // The order reverses: offset 108 takes the cosine of the polar maximum and 112 that of the
    // minimum, because cosine falls from 0 to pi. This keeps 108 <= 112 for ordered angles in that
    // range, as the containment test expects.
    SetSP(s, 108, std::cos(SP(s, 100)));
    SetSP(s, 112, std::cos(SP(s, 96)));
    // The tangent of the azimuth maximum goes first, matching the argument order of AzimuthTest.
    SetSP(s, 116, std::tan(SP(s, 92)));
    SetSP(s, 120, std::tan(SP(s, 88)));
}
void DeriveAnnulus(std::uint8_t* s, std::uint32_t at) {
    const float inner = SP(s, kInner), outer = SP(s, kOuter);
    // The offset is a parameter because cylinders and cones keep another input at 96 and store
    // this at 100, while a disc stores it at 96.
    SetSP(s, at, outer * outer - inner * inner);
}
void DeriveCylinderVolume(std::uint8_t* s) {
    DeriveAnnulus(s, 100);
    SetSP(s, 104, std::tan(SP(s, 92)));
    SetSP(s, 108, std::tan(SP(s, 88)));
}
void DeriveDiscArea(std::uint8_t* s) {
    DeriveAnnulus(s, 96);
    SetSP(s, 100, std::tan(SP(s, 92)));
    SetSP(s, 104, std::tan(SP(s, 88)));
}
void DeriveSphereSurface(std::uint8_t* s) {
    SetSP(s, 100, std::cos(SP(s, 96)));
    SetSP(s, 104, std::cos(SP(s, 92)));
}
void DeriveConeSurface(std::uint8_t* s) {
    DeriveAnnulus(s, 100);
    SetSP(s, 104, std::cos(SP(s, 96)));
}
void ShapeDoesNothing(std::uint8_t*) {}

// The arguments follow a different order from the struct: derive comes before wrap here, while the
// row puts the two count functions between them. Rows built this way get empty reference
// functions.
#define OVT_SHAPE_ROW(measure, sample, contains, derive, wrap)                                                        \
    {DimensionOf,   measure,        sample,           SampleMany<sample>, contains,        derive,                    \
     StoredCountOf, InputCountOf,   wrap,             ShapeDoesNothing,   ShapeDoesNothing}

constexpr std::uint32_t kTextureFields[2] = {shape::kTextureA, shape::kTextureB};

// The pointer lives in the record as a 64-bit integer and is rebuilt on each read; reading it adds
// no reference.
CDX11Texture* HeldTexture(const std::uint8_t* s, std::uint32_t field) {
    return reinterpret_cast<CDX11Texture*>(static_cast<std::uintptr_t>(EffectU64(s + field)));
}
void HoldTexture(std::uint8_t* s, std::uint32_t field, CDX11Texture* texture) {
    SetEffectU64(s + field, reinterpret_cast<std::uintptr_t>(texture));
}

// Each record that holds a texture pointer owns one reference of it: the shape and
// its backup copy count apart, so restoring the backup releases and adds in pairs.
void AddTextureReferences(std::uint8_t* s) {
    // If both fields hold the same texture it is counted twice, which the release matches by
    // dropping it once per field.
    for (std::uint32_t field : kTextureFields)
        if (CDX11Texture* t = HeldTexture(s, field)) AddRefLocked(t);
}
void ReleaseTextureReferences(std::uint8_t* s) {
    for (std::uint32_t field : kTextureFields) {
        CDX11Texture* t = HeldTexture(s, field);
        // The field is cleared before its reference goes, so a second release finds null and drops
        // nothing.
        HoldTexture(s, field, nullptr);
        if (t) ReleaseRefLocked(t);
    }
}

// The size of the surface the device draws into, 0 x 0 without a device.
void RenderSurfaceSize(std::uint32_t* width, std::uint32_t* height) {
    *width = *height = 0;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (const CDX11Surface* surface = device ? device->GetBackBufferSurface(0) : nullptr) {
        *width = surface->m_width;
        *height = surface->m_height;
    }
}

// Texture A, else B; null when neither is held.
const CDX11Texture* SizingTexture(const std::uint8_t* s) {
    const CDX11Texture* a = HeldTexture(s, shape::kTextureA);
    return a ? a : HeldTexture(s, shape::kTextureB);
}

} // namespace

// Only the texture kind holds references; the other kinds have nothing to count.
const S_EMITTER_SHAPE_OPS EmitterShapeOpTable[kEmitterShapeKindCount] = {
    OVT_SHAPE_ROW(MeasureSphereVolume, SampleSphereVolume, ContainsSphereVolume, DeriveSphereVolume, WrapSphereVolume),
    OVT_SHAPE_ROW(MeasureBoxVolume, SampleBoxVolume, ContainsBoxVolume, ShapeDoesNothing, WrapBoxVolume),
    OVT_SHAPE_ROW(MeasureCylinderVolume, SampleCylinderVolume, ContainsCylinderVolume, DeriveCylinderVolume,
                  WrapCylinderVolume),
    OVT_SHAPE_ROW(MeasureSphereSurface, SampleSphereSurface, ContainsNothing, DeriveSphereSurface, WrapUnchanged),
    OVT_SHAPE_ROW(MeasureDiscArea, SampleDiscArea, ContainsDiscArea, DeriveDiscArea, WrapDiscArea),
    OVT_SHAPE_ROW(MeasureRectangleArea, SampleRectangleArea, ContainsRectangleArea, ShapeDoesNothing,
                  WrapRectangleArea),
    OVT_SHAPE_ROW(MeasureCylinderSurface, SampleCylinderSurface, ContainsNothing, ShapeDoesNothing, WrapUnchanged),
    OVT_SHAPE_ROW(MeasureConeSurface, SampleConeSurface, ContainsNothing, DeriveConeSurface, WrapUnchanged),
    OVT_SHAPE_ROW(MeasureCircleArc, SampleCircleArc, ContainsNothing, ShapeDoesNothing, WrapUnchanged),
    OVT_SHAPE_ROW(MeasureLineSegment, SampleLineSegment, ContainsLineSegment, ShapeDoesNothing, WrapLineSegment),
    OVT_SHAPE_ROW(MeasureUnit, SampleShapeOrigin, ContainsNothing, ShapeDoesNothing, WrapUnchanged),
    {DimensionOf, MeasureUnit, SampleShapeOrigin, SampleMany<SampleShapeOrigin>, ContainsNothing, ShapeDoesNothing,
     StoredCountOf, InputCountOf, WrapUnchanged, AddTextureReferences, ReleaseTextureReferences},
};
#undef OVT_SHAPE_ROW

// Each size is the 80-byte header plus the kind's stored floats, rounded up to 16: a sphere volume
// needs 80 + 44 = 124 and gets 128. The texture kind has its own layout and takes 160. A new
// stored float must still fit its kind's size.
const std::uint32_t EmitterShapeRecordSize[kEmitterShapeKindCount] = {128, 96, 112, 112, 112, 96,
                                                                       96,  112, 96, 96,  80,  160};

void BindEmitterShapeOps(std::uint8_t* s) {
    // The kind indexes the table without a range check, so it must be valid beforehand, either
    // written by an initialiser or accepted by VerifyEmitterShape.
    const S_EMITTER_SHAPE_OPS* row = &EmitterShapeOpTable[EffectI32(s + shape::kKind)];
    SetEffectU64(s + shape::kOps, reinterpret_cast<std::uintptr_t>(row));
}

void ClearEmitterShapeOps(std::uint8_t* s) { SetEffectU64(s + shape::kOps, 0); }

const S_EMITTER_SHAPE_OPS& ShapeOps(const std::uint8_t* s) { return EmitterShapeOpTable[EffectI32(s + shape::kKind)]; }

bool IsEmitterShapeBound(const std::uint8_t* s) { return EffectU64(s + shape::kOps) != 0; }

namespace {

void InitShapeHeader(std::uint8_t* s, std::int32_t kind) {
    SetEffectU32(s + shape::kSize, EmitterShapeRecordSize[kind]);
    // The kind has to be stored before binding, because BindEmitterShapeOps reads it back from the
    // record.
    SetEffectU32(s + shape::kKind, static_cast<std::uint32_t>(kind));
    BindEmitterShapeOps(s);
}

void InitAnnulusAzimuth(std::uint8_t* s, std::int32_t kind) {
    InitShapeHeader(s, kind);
    SetSP(s, kInner, 0.0f);
    SetSP(s, kOuter, 100.0f);
    // A span of a full turn, so AzimuthTest accepts each direction by default.
    SetSP(s, 88, -kPi);
    SetSP(s, 92, kPi);
}

void InitRadiusAzimuth(std::uint8_t* s, std::int32_t kind) {
    InitShapeHeader(s, kind);
    SetSP(s, 80, 100.0f);
    SetSP(s, 84, -kPi);
    SetSP(s, 88, kPi);
}

} // namespace

void InitSphereVolume(std::uint8_t* s) {
    InitAnnulusAzimuth(s, SphereVolume);
    SetSP(s, 96, 0.0f);
    SetSP(s, 100, kPi);
    // Runs last, once the radii and angles it reads are in place.
    DeriveSphereVolume(s);
}
void InitBoxVolume(std::uint8_t* s) {
    InitShapeHeader(s, BoxVolume);
    SetSP(s, 80, 100.0f), SetSP(s, 84, 100.0f), SetSP(s, 88, 100.0f);
}
void InitCylinderVolume(std::uint8_t* s) {
    InitAnnulusAzimuth(s, CylinderVolume);
    SetSP(s, 96, 100.0f);
    DeriveCylinderVolume(s);
}
void InitSphereSurface(std::uint8_t* s) {
    InitRadiusAzimuth(s, SphereSurface);
    SetSP(s, 92, 0.0f);
    SetSP(s, 96, kPi);
    DeriveSphereSurface(s);
}
void InitDiscArea(std::uint8_t* s) {
    InitAnnulusAzimuth(s, DiscArea);
    DeriveDiscArea(s);
}
void InitRectangleArea(std::uint8_t* s) {
    InitShapeHeader(s, RectangleArea);
    SetSP(s, 80, 100.0f), SetSP(s, 84, 100.0f);
}
void InitCylinderSurface(std::uint8_t* s) {
    InitRadiusAzimuth(s, CylinderSurface);
    SetSP(s, 92, 100.0f);
}
void InitConeSurface(std::uint8_t* s) {
    InitAnnulusAzimuth(s, ConeSurface);
    // The cone's angle from the Y axis in radians, pi / 6; the derive call below caches its
    // cosine.
    SetSP(s, 96, 0.5235988f);
    DeriveConeSurface(s);
}
void InitCircleArc(std::uint8_t* s) { InitRadiusAzimuth(s, CircleArc); }
void InitLineSegment(std::uint8_t* s) {
    InitShapeHeader(s, LineSegment);
    SetSP(s, 80, 100.0f);
}
void InitPointShape(std::uint8_t* s) { InitShapeHeader(s, PointShape); }
void InitTextureSource(std::uint8_t* s) {
    InitShapeHeader(s, TextureSource);
    // Overwrites the pointers without releasing them, so the record must not be holding texture
    // references when this runs.
    SetEffectU64(s + shape::kTextureA, 0);
    SetEffectU64(s + shape::kTextureB, 0);
    SetEffectU64(s + shape::kTextureCamera, 0);
}

void InitEmitterShape(std::uint8_t* s, std::int32_t kind) {
    using Init = void (*)(std::uint8_t*);
    // Entries must stay in the order of EmitterShapeKind, as the kind is the index.
    static constexpr Init kInits[kEmitterShapeKindCount] = {
        InitSphereVolume,    InitBoxVolume,   InitCylinderVolume, InitSphereSurface,
        InitDiscArea,        InitRectangleArea, InitCylinderSurface, InitConeSurface,
        InitCircleArc,       InitLineSegment, InitPointShape,     InitTextureSource};
    // An unknown kind leaves the record untouched.
    if (kind >= 0 && static_cast<std::uint32_t>(kind) < kEmitterShapeKindCount) kInits[kind](s);
}

float ShapeParam(const std::uint8_t* s, std::uint32_t offset) { return SP(s, offset); }
// Does not refresh the derived values: after changing a radius or angle, run the row's
// updateDerived, or sampling and containment keep using the old ones.
void SetShapeParam(std::uint8_t* s, std::uint32_t offset, float value) { SetSP(s, offset, value); }
float ShapeAngleSpan(const std::uint8_t* s, std::uint32_t minOffset) { return SP(s, minOffset + 4) - SP(s, minOffset); }

float Determinant3x3(const float* m) {
    // Takes a 4x4 matrix and reads its upper-left 3x3, hence the stride of four. The result is
    // signed and is negative for a mirroring matrix.
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

bool VerifyEmitterShape(const std::uint8_t* s, const std::uint8_t* begin, const std::uint8_t* end) {
    // The range is checked before the subtraction so that the unsigned cast cannot turn a negative
    // distance into a huge one. The 80 bytes cover the header and matrix that are read next.
    if (s < begin || s > end || static_cast<std::uint64_t>(end - s) < 80) return false;
    const std::int32_t kind = EffectI32(s + shape::kKind);
    // Must precede the table lookups below, which use the kind as an index.
    if (kind < 0 || static_cast<std::uint32_t>(kind) >= kEmitterShapeKindCount) return false;
    const std::uint32_t size = EmitterShapeRecordSize[kind];
    // The size must match exactly, and the whole record, not just its header, must fit before end.
    if (EffectU32(s + shape::kSize) != size || static_cast<std::uint64_t>(end - s) < size) return false;
    for (std::uint32_t at = shape::kMatrix; at < shape::kParams; at += 4)
        if (!std::isfinite(EffectF32(s + at))) return false;
    if (kind == TextureSource) return true; // its pointers are cleared, its numbers are texel counts
    // The stored count is used, so the derived floats are checked along with the inputs.
    const std::uint32_t words = StoredCountOf(s);
    for (std::uint32_t k = 0; k < words; ++k)
        if (!std::isfinite(EffectF32(s + shape::kParams + 4 * k))) return false;
    return true;
}

void ClearEmitterShapeRuntime(std::uint8_t* s) {
    // Texture pointers are zeroed below without a release, since what loading leaves in them
    // carries no reference. On a record that does hold references, release them first.
    ClearEmitterShapeOps(s);
    if (EffectI32(s + shape::kKind) == TextureSource) {
        SetEffectU64(s + shape::kTextureA, 0);
        SetEffectU64(s + shape::kTextureB, 0);
        SetEffectU64(s + shape::kTextureCamera, 0);
    }
}

void SetTextureSource(std::uint8_t* s, CDX11Texture* textureA, CDX11Texture* textureB, void* camera,
                      std::uint32_t depthFormat, const std::int32_t* rectangle, const std::uint32_t* viewport,
                      bool wholeTarget, bool flag) {
    // The new reference first: handing the texture already held must not free it.
    const std::uint32_t fields[2] = {shape::kTextureA, shape::kTextureB};
    CDX11Texture* given[2] = {textureA, textureB};
    for (int k = 0; k < 2; ++k) {
        // Each non-null texture gains a reference before the old one is dropped. If the same
        // texture is passed as both A and B, it is counted once per field.
        if (given[k]) AddRefLocked(given[k]);
        CDX11Texture* old = HeldTexture(s, fields[k]);
        HoldTexture(s, fields[k], given[k]);
        if (old) ReleaseRefLocked(old);
    }
    // The camera pointer is stored without taking a reference, so its lifetime stays with the
    // caller.
    SetEffectU64(s + shape::kTextureCamera, reinterpret_cast<std::uintptr_t>(camera));
    SetEffectU32(s + shape::kDepthFormat, depthFormat);
    // Stored as left, top, width, height, although the argument gives corners: {10, 20, 110, 70}
    // becomes {10, 20, 100, 50}.
    std::int32_t rect[4] = {0, 0, 1, 1};
    if (rectangle) {
        rect[0] = rectangle[0], rect[1] = rectangle[1];
        // Widths in 64 bits: two extreme corners must not overflow.
        const auto span = [](std::int32_t from, std::int32_t to) {
            const std::int64_t d = std::int64_t{to} - from;
            // Limits the difference to the 32-bit range before narrowing; a corner pair of
            // INT32_MIN and INT32_MAX gives INT32_MAX.
            return static_cast<std::int32_t>(d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : d);
        };
        rect[2] = span(rectangle[0], rectangle[2]);
        rect[3] = span(rectangle[1], rectangle[3]);
    } else if (const CDX11Texture* t = SizingTexture(s)) {
        // SizingTexture reads the record, so this depends on the loop above having stored the new
        // textures already.
        rect[2] = t->m_binding.m_width;
        rect[3] = t->m_binding.m_height;
    }
    for (int k = 0; k < 4; ++k) SetEffectU32(s + shape::kSourceRect + 4 * k, static_cast<std::uint32_t>(rect[k]));
    std::uint32_t port[6] = {1, 1, 0, 0, 0, 0x3F800000u}; // depth range 0.0 to 1.0
    if (viewport) {
        // Six raw words: four integers and then two floats, copied bit for bit without conversion.
        std::memcpy(port, viewport, sizeof(port));
    } else if (SizingTexture(s)) {
        std::uint32_t w = 0, h = 0;
        RenderSurfaceSize(&w, &h);
        // Without a device or with an empty surface the viewport stays 1 x 1, which keeps its size
        // nonzero.
        if (w && h) port[0] = w, port[1] = h;
    }
    // The last two words land at kDepthRange, where the depth decode reads them as floats.
    for (int k = 0; k < 6; ++k) SetEffectU32(s + shape::kViewport + 4 * k, port[k]);
    // Bit 0 makes the UV transform skip the viewport and the depth decode apply the depth range;
    // bit 1 just records the second flag.
    SetEffectU32(s + shape::kTextureFlags, (wholeTarget ? 1u : 0u) | (flag ? 2u : 0u));
}

void SetTextureSource(std::uint8_t* s, const S_TEXTURE_SOURCE_ARGS& a) {
    SetTextureSource(s, a.textureA, a.textureB, a.camera, a.depthFormat, a.rectangle, a.viewport, a.wholeTarget != 0,
                     a.flag != 0);
}

void ReleaseTextureSource(std::uint8_t* s) { ReleaseTextureReferences(s); }

void GetTextureSourceUvTransform(const std::uint8_t* s, float* out) {
    // Zeroed first, so each early return leaves a defined result.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const CDX11Texture* t = SizingTexture(s);
    if (!t) return;
    // Scale and offset pairs taking clip coordinates to 0..1. X -1 maps to 0 and 1 maps to 1; the
    // Y scale is negative because clip Y points up while V runs down, so Y 1 maps to 0.
    float base[4] = {0.5f, 0.5f, -0.5f, 0.5f};
    if (!(EffectU32(s + shape::kTextureFlags) & 1u)) {
        std::uint32_t w = 0, h = 0;
        RenderSurfaceSize(&w, &h);
        // An absent surface counts as 1 x 1 to avoid dividing by zero.
        const float W = w ? static_cast<float>(w) : 1.0f, H = h ? static_cast<float>(h) : 1.0f;
        const float vw = static_cast<float>(EffectI32(s + shape::kViewport));
        const float vh = static_cast<float>(EffectI32(s + shape::kViewport + 4));
        const float vx = static_cast<float>(EffectI32(s + shape::kViewport + 8));
        const float vy = static_cast<float>(EffectI32(s + shape::kViewport + 12));
        // Maps clip space onto the viewport's part of the surface. With a surface 200 wide and a
        // viewport 100 wide at left 50, the scale is 0.25 and the offset 0.5, so X runs from 0.25
        // to 0.75.
        base[0] = vw / 2.0f / W, base[1] = (vx + vw / 2.0f) / W;
        base[2] = -(vh / 2.0f) / H, base[3] = (vy + vh / 2.0f) / H;
    }
    // A texture of no texels maps nothing rather than dividing by zero.
    if (t->m_binding.m_width == 0 || t->m_binding.m_height == 0) return;
    const float tw = t->m_binding.m_width, th = t->m_binding.m_height;
    const float rx = static_cast<float>(EffectI32(s + shape::kSourceRect));
    const float ry = static_cast<float>(EffectI32(s + shape::kSourceRect + 4));
    const float rw = static_cast<float>(EffectI32(s + shape::kSourceRect + 8));
    const float rh = static_cast<float>(EffectI32(s + shape::kSourceRect + 12));
    // Narrows the 0..1 range to the source rectangle, in texture widths. With width 64 at left 16
    // in a texture 128 wide and the default base, the scale is 0.25 and the offset 0.375, so X -1
    // gives 16 / 128 and X 1 gives 80 / 128.
    out[0] = rw * base[0] / tw;
    out[1] = (rw * base[1] + rx) / tw;
    out[2] = rh * base[2] / th;
    out[3] = (rh * base[3] + ry) / th;
}

void GetTextureSourceDepthDecode(const std::uint8_t* s, float* out) {
    // Stays 1 unless bit 0 is set; then it is the inverse of the depth range, so a range from 0.25
    // to 0.75 doubles the weights.
    float scale = 1.0f;
    if (EffectU32(s + shape::kTextureFlags) & 1u) {
        const float range = SP(s, shape::kDepthRange + 4) - SP(s, shape::kDepthRange);
        scale = 1.0f / range;
    }
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    switch (EffectU32(s + shape::kDepthFormat)) {
    case 1:
    case 5:
        // Rebuilds a depth split over three channels, highest part first. A channel holding byte
        // 128 reads as 128 / 255, and the first weight turns that into 128 / 256 = 0.5. The three
        // weights add up to exactly scale, so a texel of all ones decodes to the full value.
        out[0] = 255.0f / 256.0f * scale, out[1] = 255.0f / 65536.0f * scale, out[2] = scale / 65536.0f;
        break;
    case 2:
    case 6:
        // The same weights in reverse channel order, with the highest part in the fourth
        // component.
        out[1] = scale / 65536.0f, out[2] = 255.0f / 65536.0f * scale, out[3] = 255.0f / 256.0f * scale;
        break;
    case 3:
    case 7: out[0] = scale; break;
    case 4:
    case 8: out[3] = scale; break;
    // Other format numbers keep all four weights at zero.
    default: break;
    }
}

} // namespace fzgl
