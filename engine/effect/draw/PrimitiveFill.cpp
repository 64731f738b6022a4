/*
 * Packs the words that sit around an effect vertex's position and texture coordinates. A table
 * built at compile time maps a primitive type to a row of fills, one per vertex-building path, and
 * the recorder calls the selected entry once the vertices hold their positions and coordinates.
 * Fills read the draw record for colour, value byte and sizes, and the view block for camera axes
 * and directions encoded beforehand. EncodeViewLightingWords therefore has to run after the camera
 * matrix is set and before a fill reads those words. Small helpers write one word group, and
 * larger fills are put together from them.
 */
#include "engine/effect/draw/PrimitiveFill.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectVector3.h"
#include "engine/effect/draw/PrimitivePrograms.h"
#include "engine/math/MathMatrix.h"

#include <array>
#include <cmath>
#include <utility>

namespace fzgl {

namespace {

namespace pr = primrec;

using namespace effectdraw;

V3 Row(const float* m, int r) { return {m[4 * r], m[4 * r + 1], m[4 * r + 2]}; }
V3 ViewRow(const S_PRIMITIVE_VIEW_BLOCK& view, int r) { return Row(&view.cameraWorld.m[0][0], r); }
// x along right, y along up, z along forward.
V3 ThroughView(const S_PRIMITIVE_VIEW_BLOCK& view, V3 h) {
    return ViewRow(view, 0) * h.x + ViewRow(view, 1) * h.y + ViewRow(view, 2) * h.z;
}
// Mirrors v in the plane perpendicular to f, which must have unit length: with f = (0, 0, 1),
// (0.3, 0, 0.6) becomes (0.3, 0, -0.6).
V3 Reflect(V3 v, V3 f) { return v - f * (2.0f * Dot(v, f)); }

// Truncates instead of rounding and clamps at both ends, so a float outside the byte range never
// reaches the cast, which C++ leaves undefined: 127.5 gives 127, 276 gives 255.
std::uint32_t ToByte(float t) {
    if (!(t > 0.0f)) return 0; // NaN too
    if (t >= 255.0f) return 255;
    return static_cast<std::uint32_t>(t);
}
std::uint32_t Enc(V3 v) { return EncodeDirection(v.x, v.y, v.z); }
std::uint32_t EncS(V3 v, float s) { return EncodeDirectionScaled(v.x, v.y, v.z, s); }
constexpr std::uint32_t kLow24 = 0xFFFFFFu;
// The low 24 bits hold a packed direction; the mask keeps the top byte clear so that an alpha or
// value byte can be ORed in.
std::uint32_t Word(const S_PRIMITIVE_VIEW_BLOCK& view, std::uint32_t i) { return view.lighting[i] & kLow24; }

std::uint32_t Colour(const std::uint8_t* r) { return EffectU32(r + pr::kColour); }
std::uint32_t Alpha(const std::uint8_t* r) { return r[pr::kColour + 3]; }
std::uint32_t Type(const std::uint8_t* r) { return EffectU16(r + pr::kType); }
// Reads the low 24 bits of the colour as a number. A float holds integers up to 2^24 exactly, so
// no cell number is rounded.
float Cell(const std::uint8_t* r) { return static_cast<float>(Colour(r) & kLow24); }
float Size(const std::uint8_t* r) { return EffectF32(r + pr::kSize); }
float DepthValue(const std::uint8_t* r) { return EffectF32(r + pr::kDepthValue); }
// The full value for types 49, 56 and 57, the half value for the others.
std::uint32_t ValueByType(const std::uint8_t* r) {
    const std::uint32_t t = Type(r);
    return (t == 49 || t == 56 || t == 57) ? DrawValueByte(r) : DrawHalfValueByte(r);
}
// The halved coordinate stays below 1 for inputs in [0, 1], so the integer part carries the size
// and the fraction the coordinate: u = 0.5 and size 5 give 0.25 + 3 = 3.25. A second application
// would halve the sum again, so a fill packs a given word once.
float PackedHalfSize(float incoming, const std::uint8_t* r) { return incoming * 0.5f + std::ceil(Size(r) * 0.5f); }
float PackedByte(float incoming, const std::uint8_t* r) { return incoming * 0.5f + static_cast<float>(r[pr::kSecondValue]); }
float PackedCeil(float incoming, float value) { return incoming * 0.5f + std::ceil(value); }

// Alpha raised so that a quad seen at a grazing angle keeps its strength: 255 when the
// alpha reaches 255 x |n . forward| (always, edge-on), else alpha / |n . forward|.
std::uint32_t AngleAlphaByte(std::uint32_t alpha, float facing) {
    const float f = std::fabs(facing);
    // At f = 0 the right side is 0 and the test holds for every alpha, 0 included, so the division
    // below never sees a zero divisor. Alpha 96 at f = 0.75 is under 191.25 and becomes 128; at f
    // = 0.25 the limit is 63.75 and the result is 255.
    if (static_cast<float>(alpha) >= 255.0f * f) return 255;
    return ToByte(static_cast<float>(alpha) / f);
}

template <typename F>
void Each(S_EFFECT_VERTEX* q, F f) {
    for (int i = 0; i < 4; ++i) f(q[i], i);
}
void SetAB(S_EFFECT_VERTEX* q, std::uint32_t a, std::uint32_t b) {
    Each(q, [&](S_EFFECT_VERTEX& v, int) { v.a = a, v.b = b; });
}
void SetAux(S_EFFECT_VERTEX* q, float aux) {
    Each(q, [&](S_EFFECT_VERTEX& v, int) { v.aux = aux; });
}
void HalfSizeAux(S_EFFECT_VERTEX* q, const std::uint8_t* r) { SetAux(q, Size(r) * 0.5f); }
void CellAux(S_EFFECT_VERTEX* q, const std::uint8_t* r) { SetAux(q, Cell(r)); }
void PackHalfSize(S_EFFECT_VERTEX* q, const std::uint8_t* r) {
    Each(q, [&](S_EFFECT_VERTEX& v, int) { v.packed = PackedHalfSize(v.packed, r); });
}
void PackByte(S_EFFECT_VERTEX* q, const std::uint8_t* r) {
    Each(q, [&](S_EFFECT_VERTEX& v, int) { v.packed = PackedByte(v.packed, r); });
}
void PackDepthCeil(S_EFFECT_VERTEX* q, const std::uint8_t* r) {
    Each(q, [&](S_EFFECT_VERTEX& v, int) { v.packed = PackedCeil(v.packed, DepthValue(r)); });
}

// ---- column 0: camera-facing quads ----
void FillNothing(const S_PRIMITIVE_VIEW_BLOCK&, S_EFFECT_VERTEX*, const std::uint8_t*, const float*) {}
void Plain(const S_PRIMITIVE_VIEW_BLOCK&, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float*) {
    SetAB(q, Colour(r), DrawValueByte(r) << 24);
}
void ViewNormal(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float*) {
    SetAB(q, Colour(r), DrawValueByte(r) << 24 | Word(view, kLightNF));
}
// The multiplication repeats the value byte in the three low bytes, 0x40 becoming 0x404040,
// without carries since the byte is at most 255. The top byte, where Plain puts the value, takes
// the record's second value here.
void Grey(const S_PRIMITIVE_VIEW_BLOCK&, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float*) {
    SetAux(q, DepthValue(r));
    SetAB(q, Colour(r), std::uint32_t{r[pr::kSecondValue]} << 24 | DrawValueByte(r) * 0x010101u);
}
void HemisphereNormals(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float*) {
    Each(q, [&](S_EFFECT_VERTEX& v, int i) {
        v.a = Colour(r);
        v.b = DrawValueByte(r) << 24 | Word(view, kLightC0 + i);
    });
}
void HalfSize(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* a) {
    Plain(view, q, r, a);
    HalfSizeAux(q, r);
}
void HalfSizeHemisphereNormals(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                               const float* a) {
    HemisphereNormals(view, q, r, a);
    HalfSizeAux(q, r);
}
// The encoded direction takes the low 24 bits of a, so of the colour only the alpha remains there.
// Fills that also need those colour bits send them through aux as a cell number. NR and NU are the
// camera's right and its negated up.
void ViewTangentWords(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float*,
                      std::uint32_t value) {
    SetAB(q, Alpha(r) << 24 | Word(view, kLightNR), value << 24 | Word(view, kLightNU));
}
void HemisphereReflection(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float*) {
    CellAux(q, r);
    Each(q, [&](S_EFFECT_VERTEX& v, int i) {
        v.a = Alpha(r) << 24 | Word(view, kLightC0 + i);
        v.b = DrawValueByte(r) << 24 | Word(view, kLightD0 + i);
    });
}
void HemisphereReflectionCeil(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                              const float* a) {
    HemisphereReflection(view, q, r, a);
    PackHalfSize(q, r);
}
void ViewNormalTangentCell(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float*) {
    CellAux(q, r);
    SetAB(q, Alpha(r) << 24 | Word(view, kLightNF), DrawValueByte(r) << 24 | Word(view, kLightNR));
}
void ViewNormalTangentCellCeil(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                               const float* a) {
    ViewNormalTangentCell(view, q, r, a);
    PackHalfSize(q, r);
}

// ---- column 1: rotated quads; a = (p, q) ----
constexpr float kDiagonal = 0.70710677f;
// The quad's diagonals turned by the rotation, vertex by vertex; (0, 1) gives h0..h3.
V3 RotatedCorner(const float* a, int i) {
    // p is the sine and q the cosine of the angle. A quarter turn, (1, 0), gives corner 0 the
    // value (-k, -k, 0.6) that corner 1 has without rotation. The vectors are about 1.17 long, so
    // a component can pass 1 after ThroughView; ToByte clamps it.
    const float p = a[0], q = a[1], k = kDiagonal;
    const V3 d[4] = {{-(p + q) * k, (q - p) * k, 0.6f},
                     {(p - q) * k, -(p + q) * k, 0.6f},
                     {(q - p) * k, (p + q) * k, 0.6f},
                     {(p + q) * k, (p - q) * k, 0.6f}};
    return d[i];
}
void RotatedHemisphereNormals(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                              const float* a) {
    Each(q, [&](S_EFFECT_VERTEX& v, int i) {
        v.a = Colour(r);
        v.b = DrawValueByte(r) << 24 | Enc(ThroughView(view, RotatedCorner(a, i)));
    });
}
void HalfSizeRotatedHemisphereNormals(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                                      const float* a) {
    RotatedHemisphereNormals(view, q, r, a);
    HalfSizeAux(q, r);
}
// t and b are the turned right axis and the negated turned up axis, the directions along which the
// recorder lays out a rotated quad. With (0, 1) they reduce to right and -up, the vectors behind
// the words NR and NU.
void RotatedTangentWords(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* a,
                         std::uint32_t value) {
    const V3 right = ViewRow(view, 0), up = ViewRow(view, 1);
    const V3 t = right * a[1] + up * a[0];
    const V3 b = right * a[0] - up * a[1];
    SetAB(q, Alpha(r) << 24 | Enc(t), value << 24 | Enc(b));
}
void NormalReflection(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* a) {
    const V3 f = ViewRow(view, 2);
    CellAux(q, r);
    Each(q, [&](S_EFFECT_VERTEX& v, int i) {
        const V3 n = ThroughView(view, RotatedCorner(a, i));
        v.a = Alpha(r) << 24 | Enc(n);
        v.b = DrawValueByte(r) << 24 | Enc(Reflect(n, f));
    });
}
void NormalReflectionCeil(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* a) {
    NormalReflection(view, q, r, a);
    PackHalfSize(q, r);
}
// Turning about the view axis leaves forward unchanged, so a can use the stored NF word and just
// the right axis has to be turned.
void RotatedNormalTangentCell(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                              const float* a) {
    CellAux(q, r);
    const V3 t = ViewRow(view, 0) * a[1] + ViewRow(view, 1) * a[0];
    SetAB(q, Alpha(r) << 24 | Word(view, kLightNF), DrawValueByte(r) << 24 | Enc(t));
}
void RotatedNormalTangentCeil(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                              const float* a) {
    RotatedNormalTangentCell(view, q, r, a);
    PackHalfSize(q, r);
}

// ---- column 2: oriented quads; a = the orientation matrix ----
struct Oriented {
    V3 n, u0, u1;
    // +1 when the camera lies on the side n points to, else -1; multiplying n by it turns the
    // normal towards the camera.
    float sign;
    V3 Corner(int i) const {
        // The order of the corners WriteQuad starts from: u0 runs along the width, u1 along the
        // height.
        const V3 d[4] = {u1 - u0, -u0 - u1, u0 + u1, u0 - u1};
        return d[i] * kDiagonal;
    }
};
Oriented Orient(const S_PRIMITIVE_VIEW_BLOCK& view, const float* m) {
    Oriented o;
    o.n = Unit(Row(m, 2));
    o.u0 = Unit(Row(m, 0));
    o.u1 = Unit(Row(m, 1));
    // Measured from the quad's centre, row 3, to the camera position. A camera exactly in the
    // plane gives 0 and counts as the front side.
    o.sign = Dot(ViewRow(view, 3) - Row(m, 3), o.n) >= 0.0f ? 1.0f : -1.0f;
    return o;
}
// The negative scale mirrors the normal inside the encoding: n = (0, 0, 1) seen from behind gives
// z = 127.5 - 127.5 = 0, while the x and y bytes stay at 127.
void FacingNormal(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* m) {
    const Oriented o = Orient(view, m);
    SetAB(q, Colour(r), DrawValueByte(r) << 24 | EncS(o.n, o.sign * 127.5f));
}
void FacingNormalDepth(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* m) {
    FacingNormal(view, q, r, m);
    SetAux(q, DepthValue(r));
}
// Takes the angle from the view's forward axis, the same over the whole quad. AngleAlphaByte uses
// the absolute value, so o.sign is not needed.
void AngleAlpha(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* m) {
    const Oriented o = Orient(view, m);
    const std::uint32_t alpha = AngleAlphaByte(Alpha(r), Dot(o.n, ViewRow(view, 2)));
    SetAB(q, (Colour(r) & kLow24) | alpha << 24, DrawValueByte(r) << 24);
}
void OrientedCornerNormals(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* m) {
    const Oriented o = Orient(view, m);
    Each(q, [&](S_EFFECT_VERTEX& v, int i) {
        v.a = Colour(r);
        v.b = DrawValueByte(r) << 24 | Enc(o.Corner(i) + o.n * (0.6f * o.sign));
    });
}
void OrientedCornerNormalsDepth(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                                const float* m) {
    OrientedCornerNormals(view, q, r, m);
    SetAux(q, DepthValue(r));
}
void OrientedCornerNormalsLit(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                              const float* m) {
    const Oriented o = Orient(view, m);
    CellAux(q, r);
    Each(q, [&](S_EFFECT_VERTEX& v, int i) {
        v.a = Alpha(r) << 24 | Enc(o.Corner(i) + o.n * 0.6f);
        v.b = DrawValueByte(r) << 24 | Enc(o.Corner(i) - o.n * 0.6f);
    });
}
// Both words depend on the camera's side: when the camera crosses the plane, a and b exchange
// their directions. OrientedCornerNormalsLit leaves o.sign out and keeps them fixed.
void OrientedCornerPair(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* m) {
    const Oriented o = Orient(view, m);
    CellAux(q, r);
    Each(q, [&](S_EFFECT_VERTEX& v, int i) {
        v.a = Alpha(r) << 24 | Enc(o.Corner(i) + o.n * (0.6f * o.sign));
        v.b = DrawValueByte(r) << 24 | Enc(o.Corner(i) - o.n * (0.6f * o.sign));
    });
    PackDepthCeil(q, r);
}
void OrientedTangentWords(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* m,
                          std::uint32_t value) {
    const Oriented o = Orient(view, m);
    SetAB(q, Alpha(r) << 24 | Enc(o.u0), value << 24 | Enc(-o.u1));
}

// The tangent fills of the three quad columns share their suffixes: the value byte
// (the half value, or the value by type for the cell forms), the aux word (cell number
// or half size) and the packed word at offset 24.
using TangentWordsOp = void (*)(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                                const float* a, std::uint32_t value);
enum class TangentSuffix { kPlain, kCell, kCellByte, kHalfSize, kCellCeil };
// Words writes a and b, while the suffix steps touch aux and packed, so no step overwrites
// another's result. Both parameters are known at compile time, which makes an instance a plain
// function with the QuadFillOp signature that the table can hold.
template <TangentWordsOp Words, TangentSuffix S>
void TangentFill(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* a) {
    constexpr bool kByType = S == TangentSuffix::kCell || S == TangentSuffix::kCellCeil;
    Words(view, q, r, a, kByType ? ValueByType(r) : DrawHalfValueByte(r));
    if constexpr (S == TangentSuffix::kCell || S == TangentSuffix::kCellByte || S == TangentSuffix::kCellCeil) CellAux(q, r);
    if constexpr (S == TangentSuffix::kHalfSize) HalfSizeAux(q, r);
    if constexpr (S == TangentSuffix::kCellByte) PackByte(q, r);
    if constexpr (S == TangentSuffix::kCellCeil) PackHalfSize(q, r);
}
using TS = TangentSuffix;
constexpr QuadFillOp ViewTangent = TangentFill<ViewTangentWords, TS::kPlain>;
constexpr QuadFillOp ViewTangentCell = TangentFill<ViewTangentWords, TS::kCell>;
constexpr QuadFillOp ViewTangentCellByte = TangentFill<ViewTangentWords, TS::kCellByte>;
constexpr QuadFillOp ViewTangentHalfSize = TangentFill<ViewTangentWords, TS::kHalfSize>;
constexpr QuadFillOp ViewTangentCellCeil = TangentFill<ViewTangentWords, TS::kCellCeil>;
constexpr QuadFillOp RotatedTangent = TangentFill<RotatedTangentWords, TS::kPlain>;
constexpr QuadFillOp RotatedTangentCell = TangentFill<RotatedTangentWords, TS::kCell>;
constexpr QuadFillOp RotatedTangentCellByte = TangentFill<RotatedTangentWords, TS::kCellByte>;
constexpr QuadFillOp RotatedTangentHalfSize = TangentFill<RotatedTangentWords, TS::kHalfSize>;
constexpr QuadFillOp RotatedTangentCellCeil = TangentFill<RotatedTangentWords, TS::kCellCeil>;
constexpr QuadFillOp OrientedTangent = TangentFill<OrientedTangentWords, TS::kPlain>;
constexpr QuadFillOp OrientedTangentCell = TangentFill<OrientedTangentWords, TS::kCell>;
constexpr QuadFillOp OrientedTangentCellByte = TangentFill<OrientedTangentWords, TS::kCellByte>;
void OrientedTangentFacing(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* m) {
    OrientedTangentWords(view, q, r, m, DrawHalfValueByte(r));
    const Oriented o = Orient(view, m);
    const std::uint32_t facing = EncS(o.n, o.sign * 127.5f);
    // The tangents occupy a and b, so the normal goes into aux as a number. It is below 2^24 and
    // therefore exact in a float: bytes 127, 127, 255 give 8355839.
    SetAux(q, static_cast<float>(facing)); // R x 65536 + G x 256 + B
    PackDepthCeil(q, r);
}
void OrientedTangentViewAngle(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r,
                              const float* m) {
    OrientedTangentWords(view, q, r, m, ValueByType(r));
    CellAux(q, r);
    PackDepthCeil(q, r);
    const Oriented o = Orient(view, m);
    const V3 eye = ViewRow(view, 3);
    Each(q, [&](S_EFFECT_VERTEX& v, int) {
        // Uses the vertex position, so the fill must run after the positions are written. The
        // absolute value makes c independent of o.sign.
        const float c = std::fabs(Dot(Unit(eye - V3{v.x, v.y, v.z}), o.n * o.sign));
        // c = 0.5 and v = 1 give 0.5 + 2048. At 4096 a float keeps 11 bits after the point, which
        // is the precision left for the coordinate.
        v.packed2 = PackedCeil(v.packed2, c * 4096.0f);
    });
}
// One signed scale serves both vectors, so normal and width axis flip together when the quad is
// seen from behind.
void FacingFrameCell(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* m) {
    const Oriented o = Orient(view, m);
    const float s = o.sign * 127.5f;
    CellAux(q, r);
    SetAB(q, Alpha(r) << 24 | EncS(o.n, s), DrawValueByte(r) << 24 | EncS(o.u0, s));
}
void FacingFrameCellCeil(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* q, const std::uint8_t* r, const float* m) {
    FacingFrameCell(view, q, r, m);
    PackDepthCeil(q, r);
}

// ---- column 3: one vertex with a normal ----
constexpr std::uint32_t kFlatHigh = 16u << 24;
void NormalNothing(const S_PRIMITIVE_VIEW_BLOCK&, S_EFFECT_VERTEX*, std::uint32_t, const float*) {}
void Flat(const S_PRIMITIVE_VIEW_BLOCK&, S_EFFECT_VERTEX* v, std::uint32_t w, const float*) {
    v->a = w;
    // These fills get no record, so a constant stands where the quad fills put the value byte.
    v->b = kFlatHigh;
}
// The sign comes from the forward axis and not from the camera position that column 2 uses. The
// normal is encoded as given; a length other than 1 would shift the bytes or run into the clamp.
void FacingFlat(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* v, std::uint32_t w, const float* normal) {
    const V3 n{normal[0], normal[1], normal[2]};
    v->a = w;
    v->b = kFlatHigh | EncS(n, Dot(n, ViewRow(view, 2)) >= 0.0f ? 127.5f : -127.5f);
}
void AngleAlphaFlat(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* v, std::uint32_t w, const float* normal) {
    const V3 n{normal[0], normal[1], normal[2]};
    v->a = (w & kLow24) | AngleAlphaByte(w >> 24, Dot(n, ViewRow(view, 2))) << 24;
    v->b = kFlatHigh;
}

// ---- column 4: one strip vertex ----
void StripNothing(const S_PRIMITIVE_VIEW_BLOCK&, S_EFFECT_VERTEX*, std::uint32_t, const std::uint8_t*) {}
void Strip(const S_PRIMITIVE_VIEW_BLOCK&, S_EFFECT_VERTEX* v, std::uint32_t w, const std::uint8_t* r) {
    v->a = w;
    v->b = DrawValueByte(r) << 24;
}
void StripViewTangent(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* v, std::uint32_t w, const std::uint8_t* r) {
    v->a = (w & 0xFF000000u) | Word(view, kLightNR);
    v->b = DrawHalfValueByte(r) << 24 | Word(view, kLightNU);
}
void StripViewTangentCell(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* v, std::uint32_t w,
                          const std::uint8_t* r) {
    v->a = (w & 0xFF000000u) | Word(view, kLightNR);
    v->b = ValueByType(r) << 24 | Word(view, kLightNU);
    // The cell number comes from the vertex's own colour, not from the record as in CellAux.
    v->aux = static_cast<float>(w & kLow24);
}

constexpr QuadFillOp kNoQuad = FillNothing;
// Columns 3 and 4 get empty functions and not null, so a call through the row needs no test.
constexpr S_PRIMITIVE_FILL_ROW QuadOnly(QuadFillOp c0, QuadFillOp c1, QuadFillOp c2) {
    return {{c0, c1, c2}, NormalNothing, StripNothing};
}

// A type without a case falls to the default and gets Grey, so raising kPrimitiveFillRowCount
// calls for new cases here.
constexpr S_PRIMITIVE_FILL_ROW RowOfType(std::uint32_t t) {
    switch (t) {
    case 0: case 1: case 4: case 6: case 7: case 8: return {{Plain, Plain, Plain}, Flat, Strip};
    case 2: case 5: return {{ViewNormal, ViewNormal, FacingNormal}, FacingFlat, Strip};
    case 3: return {{Plain, Plain, AngleAlpha}, AngleAlphaFlat, Strip};
    case 17: case 18: return {{HemisphereNormals, RotatedHemisphereNormals, OrientedCornerNormals}, FacingFlat, Strip};
    case 19: case 22: case 34: return QuadOnly(HalfSize, HalfSize, kNoQuad);
    case 20: case 21: return QuadOnly(HalfSizeHemisphereNormals, HalfSizeRotatedHemisphereNormals, kNoQuad);
    case 23: case 58: return {{ViewTangent, RotatedTangent, OrientedTangent}, NormalNothing, StripViewTangent};
    case 24: case 48: case 49:
        return {{ViewTangentCell, RotatedTangentCell, OrientedTangentCell}, NormalNothing, StripViewTangentCell};
    case 25: return QuadOnly(ViewTangentCellByte, RotatedTangentCellByte, OrientedTangentCellByte);
    case 26: case 27: case 28: case 29: case 30: case 31: case 35: return QuadOnly(kNoQuad, kNoQuad, FacingNormalDepth);
    case 32: case 33: return QuadOnly(kNoQuad, kNoQuad, OrientedCornerNormalsDepth);
    case 36: case 37: return QuadOnly(HemisphereReflection, NormalReflection, OrientedCornerNormalsLit);
    case 38: case 39: return QuadOnly(HemisphereReflectionCeil, NormalReflectionCeil, kNoQuad);
    case 40: case 41: return QuadOnly(kNoQuad, kNoQuad, OrientedCornerPair);
    case 42: case 43: return QuadOnly(ViewNormalTangentCell, RotatedNormalTangentCell, FacingFrameCell);
    case 44: case 45: return QuadOnly(ViewNormalTangentCellCeil, RotatedNormalTangentCeil, kNoQuad);
    case 46: case 47: return QuadOnly(kNoQuad, kNoQuad, FacingFrameCellCeil);
    case 50: case 59: return QuadOnly(ViewTangentHalfSize, RotatedTangentHalfSize, kNoQuad);
    case 51: case 52: case 56: return QuadOnly(ViewTangentCellCeil, RotatedTangentCellCeil, kNoQuad);
    case 53: case 60: return QuadOnly(kNoQuad, kNoQuad, OrientedTangentFacing);
    case 54: case 55: case 57: return QuadOnly(kNoQuad, kNoQuad, OrientedTangentViewAngle);
    default: return QuadOnly(Grey, kNoQuad, kNoQuad); // 9-16
    }
}

template <std::size_t... I>
constexpr auto MakeFillTable(std::index_sequence<I...>) {
    return std::array<S_PRIMITIVE_FILL_ROW, sizeof...(I)>{RowOfType(I)...};
}

} // namespace

// The initialiser is a constant expression, so the table is filled before dynamic initialisation
// starts. kEmptyFillRow in the recorder reads it during that phase and relies on this.
const std::array<S_PRIMITIVE_FILL_ROW, kPrimitiveFillRowCount> PrimitiveFillOps =
    MakeFillTable(std::make_index_sequence<kPrimitiveFillRowCount>{});

std::uint32_t EncodeDirection(float x, float y, float z) {
    return ToByte((x + 1.0f) * 127.5f) << 16 | ToByte((y + 1.0f) * 127.5f) << 8 | ToByte((z + 1.0f) * 127.5f);
}

// s = 127.5 gives the mapping of EncodeDirection and s = -127.5 that of the opposite vector, so
// the sign flips a direction without a separate negation.
std::uint32_t EncodeDirectionScaled(float x, float y, float z, float s) {
    return ToByte(x * s + 127.5f) << 16 | ToByte(y * s + 127.5f) << 8 | ToByte(z * s + 127.5f);
}

std::uint32_t DrawValueByte(const std::uint8_t* record) {
    const std::uint32_t add = (record[pr::kFlags] & pr::kFlagValueOffset) ? 128u : 0u;
    // With the flag, 200 becomes 328 and wraps to 72; the mask keeps the result in one byte so
    // that it can be shifted to bit 24.
    return (record[pr::kValue] + add) & 0xFFu;
}

std::uint32_t DrawHalfValueByte(const std::uint8_t* record) {
    const std::uint32_t top = (record[pr::kFlags] & pr::kFlagValueOffset) ? 128u : 0u;
    // The shift leaves bit 7 free for the flag: 200 becomes 100, or 228 with it. The lowest bit of
    // the value is lost.
    return (record[pr::kValue] >> 1) | top;
}

// The rows of cameraWorld need to be orthonormal, because Reflect assumes a forward axis of unit
// length.
void EncodeViewLightingWords(S_PRIMITIVE_VIEW_BLOCK* block) {
    const S_PRIMITIVE_VIEW_BLOCK& view = *block;
    const V3 right = ViewRow(view, 0), up = ViewRow(view, 1), forward = ViewRow(view, 2);
    block->lighting[kLightNF] = Enc(forward);
    block->lighting[kLightNR] = Enc(right);
    block->lighting[kLightNR2] = Enc(right);
    block->lighting[kLightNU] = Enc(-up);
    const float k = kDiagonal;
    // The directions RotatedCorner gives for angle 0: a corner diagonal in the view plane plus 0.6
    // along forward.
    const V3 h[4] = {{-k, k, 0.6f}, {-k, -k, 0.6f}, {k, k, 0.6f}, {k, -k, 0.6f}};
    for (int i = 0; i < 4; ++i) {
        const V3 v = ThroughView(view, h[i]);
        block->lighting[kLightC0 + i] = Enc(v);
        block->lighting[kLightD0 + i] = Enc(Reflect(v, forward));
    }
}

void SetViewLightingBlock(S_PRIMITIVE_VIEW_BLOCK* block, const Matrix44& view) {
    // The words are derived from this matrix, so the inverse comes first; the view may hold just
    // rotation and translation.
    Matrix44InverseOrthonormal(&block->cameraWorld, &view);
    EncodeViewLightingWords(block);
}

void InstallPrimitiveFillTables(S_PRIMITIVE_VIEW_BLOCK* block) {
    // Stays null until SetStateFromNode picks a row; a fill through it before that would
    // dereference null.
    block->fillRow = nullptr;
    block->fillOps = PrimitiveFillOps.data();
    block->programIds = PrimitiveProgramIds;
}

} // namespace fzgl
