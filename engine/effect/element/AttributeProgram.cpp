/*
 * Runs small programs of operation and argument pairs that give a new particle its starting
 * attributes from the element's template, the emission source, the spawn matrix and position, and
 * an optional parent. InitParticleAttributes walks a program forwards; FinishParticleAttributes
 * walks the same program backwards to restart clocks, write working copies back to their twins and
 * derive inverse matrices. Both write through raw byte offsets and index tables by argument
 * without checking, so VerifyAttributeProgram has to accept a program first. Its checks repeat,
 * operation by operation, the attributes and byte ranges the run code touches, so the two sides
 * have to change together. Later entries may read what earlier ones wrote, which makes the entry
 * order part of the data.
 */
#include "engine/effect/element/AttributeProgram.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/EffectPattern.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmissionSource.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathScalar.h"

#include <cmath>
#include <cstring>

namespace fzgl {

// Entry k names the attribute paired with attribute k for operations 12 to 15; -1 means no pair,
// and the check refuses such an argument. Most pairs point at each other, such as 9 and 20 or 28
// and 43. Attributes 8, 13, 61 and 62 point one way only: 8 names 7, while 7 names 19.
const std::int32_t AttributeTwinMap[kAttributeIdCount] = {
    -1, -1, -1, -1, -1, -1, -1, 19, 7,  20, 21, 22, -1, 12, 23, 24, 25, 26, -1, 7,  9,  10, 11, 14, 15, 16,
    17, -1, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, -1, 28, 29, 30, 31, 32, 33, 34, 35, 36,
    37, 38, 39, 40, 41, -1, -1, -1, -1, 48, 49, 68, 69, 70, 71, 72, 63, 64, 65, 66, 67, -1, -1, -1,
};

namespace {

using Context = S_PARTICLE_SPAWN_CONTEXT;
// When set, ScaleOfSource answers 1.0 and the inertia step leaves out its squared scale.
constexpr std::uint32_t kElementFlagNoSourceScale = 0x20000;
// When set, the pivot of attribute 15 keeps its template length whatever the source's scale is.
constexpr std::uint32_t kElementFlagUnitPivot = 0x40000;
// Operation 16 with argument 2 copies 8 bytes from here, so the check asks for an element record
// of at least 576 bytes.
constexpr std::uint32_t kElementSecondValue = 568;

// Group 0 layouts: the highest particle byte each one touches (start and finish), the
// template bytes it reads, and the element record bytes it reads (its pattern and
// cell fields). Layout 2 also reaches 12 bytes a segment past 332.
constexpr std::uint32_t kLayoutCount = 11;
// Each number is the end of the last field a layout writes. Layout 3 ends with a float at 160,
// giving 164; layout 7 with a word at 376, giving 380. A new field past the end needs a larger
// number here, or CheckLayout accepts particles that are too small. Layouts 9 and 10 write
// nothing.
constexpr std::uint32_t kLayoutExtent[kLayoutCount] = {112, 160, 332, 164, 164, 276, 176, 380, 224, 0, 0};
// Template reads often end earlier than particle writes: layout 3 reads its last template bytes,
// the colour, at 84 to 87, hence 88.
constexpr std::uint32_t kLayoutTemplateExtent[kLayoutCount] = {64, 64, 332, 88, 88, 136, 176, 372, 196, 0, 0};
// 580 covers a 4-byte field at 576, and 584 one at 580. Zero means that CheckLayout makes no
// record size test for the layout.
constexpr std::uint32_t kLayoutRecordExtent[kLayoutCount] = {0, 0, 0, 580, 0, 580, 584, 584, 0, 0, 0};
constexpr std::uint32_t kTrailSegments = 328;
// The record bytes from 576 on change meaning with the layout: 3 and 5 read a pattern link, 6
// reads a mode and a count, and 7 tests a bit of the first byte.
constexpr std::uint32_t kSecondPattern = 576;
constexpr std::uint32_t kCellMode = 576;
constexpr std::uint32_t kCellCount = 578;
// Offset 580 is shared too: the weight list link for layout 6, the group pattern link for layout
// 7.
constexpr std::uint32_t kCellWeights = 580;
constexpr std::uint32_t kGroupPattern = 580;

struct Matrix4 {
    float m[16];
};

Matrix4 IdentityMatrix4() {
    Matrix4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

Matrix4 LoadAttrMatrix(const std::uint8_t* at) {
    Matrix4 r;
    for (int k = 0; k < 16; ++k) r.m[k] = EffectF32(at + 4 * k);
    return r;
}

void StoreAttrMatrix(std::uint8_t* at, const Matrix4& r) {
    for (int k = 0; k < 16; ++k) SetEffectF32(at + 4 * k, r.m[k]);
}

void StoreAttrVector(std::uint8_t* at, const float* v) {
    for (int k = 0; k < 4; ++k) SetEffectF32(at + 4 * k, v[k]);
}

// With row vectors the left matrix acts first, so a frame is multiplied by its parent as frame
// times parent. Swapping the arguments changes the result.
Matrix4 MultiplyAttrMatrices(const Matrix4& a, const Matrix4& b) {
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[4 * i + j] += a.m[4 * i + k] * b.m[4 * k + j];
    return r;
}

// Row-vector convention: a point takes row 3 as its translation.
void PointThrough(float* out, const float* p, const Matrix4& a) {
    // The input's w is not read and counts as 1. The sums go to a local array first, so out may be
    // the same memory as p.
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = p[0] * a.m[j] + p[1] * a.m[4 + j] + p[2] * a.m[8 + j] + a.m[12 + j];
    std::memcpy(out, r, sizeof(r));
}

// Transposes the 3x3 part and turns the negated translation through it, which is an inverse only
// when the axes are perpendicular and of unit length. A pure translation of (3, 0, 0) gives (-3,
// 0, 0). Matrices that may carry scale go through GeneralInverse instead.
Matrix4 RigidInverse(const Matrix4& a) {
    Matrix4 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[4 * i + j] = a.m[4 * j + i];
    for (int j = 0; j < 3; ++j)
        r.m[12 + j] = -(a.m[12] * r.m[j] + a.m[13] * r.m[4 + j] + a.m[14] * r.m[8 + j]);
    r.m[15] = 1.0f;
    return r;
}

Matrix4 GeneralInverse(const Matrix4& a) {
    Matrix44 in;
    std::memcpy(&in, a.m, sizeof(a.m));
    // The output starts as a copy of the input, so it holds defined values before the inversion
    // gets it.
    Matrix44 out = in;
    MatrixInverse4x4(&out, &in);
    Matrix4 r;
    std::memcpy(r.m, &out, sizeof(r.m));
    return r;
}

// A direction through the 3x3 part; w is kept.
void RotateBy(float* v, const Matrix4& a) {
    // All three sums are formed before v is overwritten, since each needs the old x, y and z.
    const float r[3] = {v[0] * a.m[0] + v[1] * a.m[4] + v[2] * a.m[8], v[0] * a.m[1] + v[1] * a.m[5] + v[2] * a.m[9],
                        v[0] * a.m[2] + v[1] * a.m[6] + v[2] * a.m[10]};
    std::memcpy(v, r, sizeof(r));
}

// The 3x3 axes each scaled to unit length (a zero axis stays zero), w of each row
// kept, row 3 (0, 0, 0, 1).
Matrix4 UnitAxes(const Matrix4& a) {
    Matrix4 r = a;
    for (int i = 0; i < 3; ++i) {
        const float* row = &a.m[4 * i];
        const float l = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        // The test also keeps a zero-length axis from dividing by zero.
        const float k = l > 0.0f ? 1.0f / l : 0.0f;
        for (int j = 0; j < 3; ++j) r.m[4 * i + j] = row[j] * k;
    }
    r.m[12] = r.m[13] = r.m[14] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

// All four floats of p are copied, so its w lands in the corner element; a position with w other
// than 1 would change the matrix's last column.
Matrix4 WithTranslation(Matrix4 m, const float* p) {
    std::memcpy(&m.m[12], p, 4 * sizeof(float));
    return m;
}

Matrix4 WithoutTranslation(Matrix4 m) {
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
    return m;
}

// A negative offset means the element's particles lack this attribute. Callers treat the null
// answer as "skip this write", which is why the check can let many attributes be absent.
std::uint8_t* ParticleAttr(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    const std::int32_t offset = ElementAttributeOffset(element, id);
    return offset < 0 ? nullptr : particle + offset;
}

float SourceValue(const Context& c, EmissionSourceParam p) { return EmissionSourceValue(c.source, p); }

// A spawn without a matrix uses the identity, so callers need no null test of their own.
Matrix4 ContextMatrix(const Context& c) {
    Matrix4 r = IdentityMatrix4();
    if (c.matrix) std::memcpy(r.m, c.matrix, sizeof(r.m));
    return r;
}

void ContextPosition(const Context& c, float* p) {
    const float origin[4] = {0, 0, 0, 1};
    std::memcpy(p, c.position ? c.position : origin, 4 * sizeof(float));
}

// Reads the frame 16 bytes into the parent's tracker, the place where RestartParticleTracker puts
// its first matrix. Without a parent it answers false and leaves *w unset, so the result has to be
// tested before w is read.
bool ParentMatrix(const Context& c, Matrix4* w) {
    if (!c.parentLink) return false;
    *w = LoadAttrMatrix(c.parentLink + 16);
    return true;
}

float ScaleOfSource(const std::uint8_t* element, const Context& c) {
    return (ElementFlags(element) & kElementFlagNoSourceScale) ? 1.0f : SourceValue(c, EmissionSourceParam::kScale);
}

// Null on either side means an absent attribute and copies nothing. The move form allows the two
// ranges to overlap.
void CopyParticleBytes(std::uint8_t* to, const std::uint8_t* from, std::uint32_t bytes) {
    if (to && from) std::memmove(to, from, bytes);
}

// Pattern record of the element (self-relative at +512), null when there is none.
const std::uint8_t* ElementPattern(std::uint8_t* element) {
    return EffectI32(element + 512) ? EffectLinkTarget(element + 512) : nullptr;
}

void ScaleColorBytes(std::uint8_t* to, const std::uint8_t* from, const Context& c) {
    // The factors are listed in the order of the stored bytes, blue first, so that index k matches
    // both arrays below.
    const float scale[4] = {SourceValue(c, EmissionSourceParam::kColorScaleB),
                            SourceValue(c, EmissionSourceParam::kColorScaleG),
                            SourceValue(c, EmissionSourceParam::kColorScaleR),
                            SourceValue(c, EmissionSourceParam::kColorScaleA)};
    if (scale[0] == 1.0f && scale[1] == 1.0f && scale[2] == 1.0f && scale[3] == 1.0f) {
        std::memcpy(to, from, 4); // the common unscaled spawn
        return;
    }
    // Plain comparisons: every spawn passes here, and a NaN scale falls to 0.
    for (int k = 0; k < 4; ++k) {
        // The cast drops the fraction: 101 times 0.5 is 50.5 and stores 50, while 200 times 1.5 is
        // 300 and stores 255. Limiting before the cast matters, because converting an out-of-range
        // float to a byte is undefined.
        const float v = static_cast<float>(from[k]) * scale[k];
        to[k] = v >= 255.0f ? std::uint8_t{255} : v > 0.0f ? static_cast<std::uint8_t>(v) : std::uint8_t{0};
    }
}

// The template's material index moved by the birth frame, wrapping in 16 bits.
std::uint16_t ShiftedMaterialIndex(const std::uint8_t* tpl, float birth) {
    // The sum is unsigned and then cut to 16 bits, so a negative birth frame also works: index 10
    // with birth -3 gives 7, and index 65535 with birth 1 gives 0.
    return static_cast<std::uint16_t>(std::uint32_t{EffectU16(tpl + 44)} + static_cast<std::uint32_t>(FloatToInt32Clamped(birth)));
}

// Layouts 0 and 1: header, birth frame, pattern seed and first rectangle, colour.
void InitPatternedHeader(std::uint8_t* element, std::uint8_t* particle, const Context& c, std::uint32_t clock) {
    // clock is the particle offset of a 16-byte group: the start frame as an integer at +0, the
    // running position as a float at +4 and another float at +12. Layout 6 uses this function as
    // well, with its clock at 160.
    std::uint8_t* tpl = ElementTemplate(element);
    // These 16 bytes include the material index at 44, so the copy has to come before the shifted
    // index is written.
    std::memcpy(particle + 32, tpl + 32, 16);
    const float birth = SourceValue(c, EmissionSourceParam::kBirthFrame);
    SetEffectU16(particle + 44, ShiftedMaterialIndex(tpl, birth));
    if (const std::uint8_t* p = ElementPattern(element)) {
        // Cleared before the pattern gets the clock, because the rectangle call below reads this
        // float back.
        SetEffectF32(particle + clock + 12, 0.0f);
        const float start = SourceValue(c, EmissionSourceParam::kRandomStart);
        PatternOps(p).setPatternFrame(p, particle + clock, static_cast<std::uint32_t>(FloatToInt32Clamped(start)));
        // The position is read back from the clock instead of reusing the start value, so the
        // rectangle follows the frame the pattern settled on.
        const float position = EffectF32(particle + clock + 4);
        PatternOps(p).getPatternRect(p, particle + 64, static_cast<std::uint32_t>(FloatToInt32Clamped(position)),
                              EffectF32(particle + clock + 12));
    }
    ScaleColorBytes(particle + 48, tpl + 48, c);
}

const std::uint8_t* RecordLinkOrNull(std::uint8_t* element, std::uint32_t field) {
    return EffectI32(element + field) ? EffectLinkTarget(element + field) : nullptr;
}

// The block copy comes first because it would overwrite the shifted material index at 44. bytes
// has to reach past that index; the callers pass 16 or 32.
void CopyHeaderAndBirth(std::uint8_t* particle, const std::uint8_t* tpl, const Context& c, std::uint32_t bytes) {
    std::memcpy(particle + 32, tpl + 32, bytes);
    const float birth = SourceValue(c, EmissionSourceParam::kBirthFrame);
    SetEffectU16(particle + 44, ShiftedMaterialIndex(tpl, birth));
}

// The pattern seed without a first rectangle (layouts 3, 5, 7); answers the start
// value it was seeded with.
std::uint32_t SeedPattern(const std::uint8_t* pattern, std::uint8_t* particle, const Context& c, std::uint32_t clock) {
    // The float at +12 is cleared even when the element has no pattern. The start value is
    // returned so that a second pattern can be seeded from the same number.
    SetEffectF32(particle + clock + 12, 0.0f);
    const std::int32_t start = FloatToInt32Clamped(SourceValue(c, EmissionSourceParam::kRandomStart));
    if (pattern) PatternOps(pattern).setPatternFrame(pattern, particle + clock, static_cast<std::uint32_t>(start));
    return static_cast<std::uint32_t>(start);
}

// Layouts 3 and 5: the second pattern's cell for the start value goes to the first
// and the current second frame.
void SeedSecondFrame(std::uint8_t* element, std::uint8_t* particle, std::uint32_t start, std::uint32_t at) {
    const std::uint8_t* second = RecordLinkOrNull(element, kSecondPattern);
    if (!second) return;
    const std::uint32_t cell = PatternOps(second).wrapPatternFrame(second, start);
    // The frame is held in one byte, so a cell of 300 is stored as 255. The byte at `at` keeps the
    // first frame, and the finish step copies it over the current one at `at + 1`.
    particle[at] = particle[at + 1] = static_cast<std::uint8_t>(cell > 255u ? 255u : cell);
}

// Layout 2: the group particle's trail header.
void ResetTrailHeader(std::uint8_t* particle, const std::uint8_t* tpl) {
    SetEffectF32(particle + 320, 0.0f);
    std::memset(particle + 304, 0, 8);
    const std::uint32_t segments = EffectU32(tpl + kTrailSegments);
    SetEffectU32(particle + kTrailSegments, segments);
    // Each segment takes 12 bytes: a start value, a current value that begins equal to it, and a
    // cleared word. Segment 2 lies at 356. CheckLayout has bounded the count against both the
    // particle and the template.
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::uint32_t at = 332 + 12 * k;
        std::memcpy(particle + at, tpl + at, 4);
        std::memcpy(particle + at + 4, tpl + at, 4);
        SetEffectU32(particle + at + 8, 0);
    }
    // From 96 on lies a 224-byte block with the same shape as the tracker layout 7 keeps at 144:
    // its size, a 1 at +4, a count of 1 at +8, and matrices at +16 and +80.
    SetEffectU32(particle + 96, 224);
    SetEffectU32(particle + 100, 1);
    SetEffectU32(particle + 104, 1);
    StoreAttrMatrix(particle + 112, IdentityMatrix4());
    StoreAttrMatrix(particle + 176, IdentityMatrix4());
    std::memset(particle + 240, 0, 64);
}

// Layout 7: the emitter group particle's tracker starts over at the identity, alive,
// held by the particle itself, without velocity or sources.
void RestartParticleTracker(std::uint8_t* particle) {
    // The 224 bytes end exactly at 368, where layout 7's own values begin. The clearing has to
    // come before the fields below are set.
    std::uint8_t* t = particle + 144;
    std::memset(t, 0, 224);
    SetEffectU32(t, 224);
    SetEffectU16(t + 4, 1);
    SetEffectU32(t + 8, 1);
    StoreAttrMatrix(t + 16, IdentityMatrix4());
    StoreAttrMatrix(t + 80, IdentityMatrix4());
}

// Layout 6: which texture cell a mesh particle shows, drawn by the element's weights.
void ChooseMeshCell(std::uint8_t* element, std::uint8_t* particle) {
    const std::uint16_t mode = EffectU16(element + kCellMode);
    const std::uint32_t count = EffectU16(element + kCellCount);
    // Other modes, or an empty list, leave the cell field at 156 untouched. CheckLayout repeats
    // this condition to decide whether the weight list must exist, so both have to agree.
    if ((mode != 1 && mode != 3 && mode != 5) || count == 0) return;
    const std::uint8_t* weights = EffectLinkTarget(element + kCellWeights);
    float u = EffectRandom01();
    if (mode == 1) {
        std::uint32_t chosen = count - 1;
        // Walks from the last cell down, taking each weight off u until one is larger than the
        // rest. With weights 0.5, 0.3, 0.2 and u = 0.4, cell 2 leaves 0.2 and cell 1 is chosen. If
        // the weights sum to too little, the last cell stays chosen.
        for (std::uint32_t k = count; k-- > 0;) {
            const float w = EffectF32(weights + 4 * k);
            if (w > u) {
                chosen = k;
                break;
            }
            u -= w;
        }
        // Mode 1 stores an integer cell index here, while modes 3 and 5 store a float in the same
        // four bytes.
        SetEffectU32(particle + 156, chosen);
        return;
    }
    // u reaches 1.0 at the top of the generator: the index stays inside the list.
    std::int32_t at = FloatToInt32Clamped(std::floor(static_cast<float>(count) * u));
    if (at > static_cast<std::int32_t>(count)) at = static_cast<std::int32_t>(count);
    // Slot 0 stands for 0.0 and slot n for list value n - 1. With four values, u = 0.1 gives 0.0,
    // u = 0.6 gives slot 2 and so the second value, and u = 1.0 gives slot 4, the last value.
    SetEffectF32(particle + 156, at <= 0 ? 0.0f : EffectF32(weights + 4 * (at - 1)));
}

// Layout 6: sized particle types carry their size as a mantissa byte and an exponent.
void EncodeMeshSize(std::uint8_t* element, std::uint8_t* particle, const std::uint8_t* tpl, const Context& c) {
    // The type byte came with the header copy, so InitPatternedHeader has to run first. The mask's
    // set bits select types 150 to 153, 156, 157, 161 to 165 and 167; the range test keeps the
    // shift below 18.
    const std::uint32_t type = particle[42];
    const bool sized = type >= 150 && type < 168 && ((0x2F8CFu >> (type - 150)) & 1u);
    if (!sized) {
        // Other types take the four template bytes as they are, without the source's scale.
        std::memcpy(particle + 152, tpl + 172, 4);
        return;
    }
    const float size = EffectF32(tpl + 172) * ScaleOfSource(element, c);
    int exponent = 0;
    // frexp gives a fraction from 0.5 up to 1, which the next line spreads over the byte range.
    // Size 6 is 0.75 times 2 to the 3rd: 127.5 before conversion, with 131 as the stored exponent.
    // Zero and non-finite sizes end as mantissa 0 and exponent 128. A negative size also gets
    // mantissa 0.
    const float m = std::isfinite(size) ? std::frexp(size, &exponent) : 0.0f;
    const std::int32_t mantissa = FloatToInt32Clamped((m * 2.0f - 1.0f) * 255.0f);
    particle[47] = static_cast<std::uint8_t>(mantissa < 0 ? 0 : mantissa > 255 ? 255 : mantissa);
    SetEffectU32(particle + 152, static_cast<std::uint32_t>(exponent + 128));
}

// Writes the fields that belong to a particle layout as a whole, at fixed offsets instead of
// through the attribute table. Every offset used here has to stay below the layout's entry in
// kLayoutExtent.
void InitHeaderOfLayout(std::uint8_t* element, std::uint8_t* particle, const Context& c, std::uint32_t layout) {
    std::uint8_t* tpl = ElementTemplate(element);
    switch (layout) {
    case 0:
        InitPatternedHeader(element, particle, c, 96);
        // The word at 32 has just been copied from the template, so this test has to follow the
        // header step. Only a zero there brings the four bytes at 60 along.
        if (EffectU16(particle + 32) == 0) std::memcpy(particle + 60, tpl + 60, 4);
        break;
    case 1: InitPatternedHeader(element, particle, c, 144); break;
    case 2: ResetTrailHeader(particle, tpl); break;
    case 3:
    case 5: {
        // Layouts 3 and 5 hold the same fields at different offsets. FinishHeaderOfLayout repeats
        // these pairs and has to match.
        const std::uint32_t clock = layout == 3 ? 96 : 160;
        const std::uint32_t colour = layout == 3 ? 84 : 132;
        CopyHeaderAndBirth(particle, tpl, c, 32);
        const std::uint32_t start = SeedPattern(ElementPattern(element), particle, c, clock);
        SeedSecondFrame(element, particle, start, layout == 3 ? 82 : 130);
        ScaleColorBytes(particle + colour, tpl + colour, c);
        break;
    }
    case 6:
        InitPatternedHeader(element, particle, c, 160);
        // Runs after the header copy, because it reads the type byte at 42 and replaces byte 47,
        // both of which that copy writes.
        EncodeMeshSize(element, particle, tpl, c);
        ChooseMeshCell(element, particle);
        break;
    case 7:
        CopyHeaderAndBirth(particle, tpl, c, 16);
        SeedPattern(RecordLinkOrNull(element, kGroupPattern), particle, c, 128);
        ScaleColorBytes(particle + 48, tpl + 48, c);
        RestartParticleTracker(particle);
        // The template value goes to a start slot at 368 and a current slot at 372; the finish
        // step resets the current one from the start.
        std::memcpy(particle + 368, tpl + 368, 4);
        std::memcpy(particle + 372, tpl + 368, 4);
        SetEffectU32(particle + 376, 0);
        SetEffectF32(particle + 140, 0.0f);
        // For layout 7 the byte at 576 holds flags, not a link; this bit decides whether the eight
        // bytes at 56 are taken from the template.
        if (element[kSecondPattern] & 0x10u) std::memcpy(particle + 56, tpl + 56, 8);
        break;
    case 4:
    case 8: {
        CopyHeaderAndBirth(particle, tpl, c, 32);
        const std::uint32_t colour = layout == 4 ? 84 : 64;
        ScaleColorBytes(particle + colour, tpl + colour, c);
        if (layout == 4) {
            SetEffectF32(particle + 108, 0.0f);
        } else {
            SetEffectF32(particle + 220, 0.0f);
            std::memcpy(particle + 192, tpl + 192, 4);
        }
        break;
    }
    default: break; // 9, 10: nothing
    }
}

// The running position restarts at the start frame's value (not at its bit pattern).
std::uint32_t RestartClock(std::uint8_t* particle, std::uint32_t clock) {
    // The start frame is an integer and the position a float, so frame 3 becomes 3.0. The integer
    // is returned for the caller's first rectangle.
    const std::uint32_t start = EffectU32(particle + clock);
    SetEffectF32(particle + clock + 4, static_cast<float>(start));
    SetEffectF32(particle + clock + 12, 0.0f);
    return start;
}

// Runs after the start frames and matrices may have been changed, and brings the values that
// depend on them back in line. The clock offsets have to equal those used in InitHeaderOfLayout.
void FinishHeaderOfLayout(std::uint8_t* element, std::uint8_t* particle, std::uint32_t layout) {
    switch (layout) {
    case 0:
    case 1:
    case 6: {
        const std::uint32_t start = RestartClock(particle, layout == 0 ? 96 : layout == 1 ? 144 : 160);
        // The rectangle chosen at init may belong to another frame, so it is fetched again for the
        // final start frame.
        if (const std::uint8_t* p = ElementPattern(element)) PatternOps(p).getPatternRect(p, particle + 64, start, 0.0f);
        break;
    }
    case 2: {
        SetEffectF32(particle + 320, 0.0f);
        // The particle's count came from the template, which the load check bounded.
        const std::uint32_t segments = EffectU32(ElementTemplate(element) + kTrailSegments);
        // Puts each segment's current value back to its start value.
        for (std::uint32_t k = 0; k < segments; ++k)
            std::memcpy(particle + 332 + 12 * k + 4, particle + 332 + 12 * k, 4);
        // The frame at 32 becomes the tracker's matrix at 112. The inverse below is built from
        // that copy, so the move has to come first.
        std::memmove(particle + 112, particle + 32, 64);
        std::memset(particle + 240, 0, 64);
        StoreAttrMatrix(particle + 176, GeneralInverse(LoadAttrMatrix(particle + 112)));
        break;
    }
    case 3:
    case 5: {
        const std::uint32_t frames = layout == 3 ? 82 : 130;
        RestartClock(particle, layout == 3 ? 96 : 160);
        particle[frames + 1] = particle[frames];
        // The same reset as operation 16: layouts 3 and 4 use the fields at 80 and 160 like its
        // argument 0, and layout 5 those at 128 and 272 like its argument 1.
        SetEffectU16(particle + (layout == 3 ? 80 : 128), 0);
        SetEffectF32(particle + (layout == 3 ? 160 : 272), -1.0f);
        break;
    }
    case 4:
        SetEffectU16(particle + 80, 0);
        SetEffectF32(particle + 160, -1.0f);
        break;
    case 7:
        RestartClock(particle, 128);
        std::memcpy(particle + 372, particle + 368, 4);
        SetEffectU32(particle + 376, 0);
        // The two copies together move the 64-byte frame at 64 to the tracker's matrix at 160,
        // from which its inverse at 224 is then computed.
        std::memcpy(particle + 160, particle + 64, 16);
        std::memcpy(particle + 176, particle + 80, 48);
        std::memset(particle + 288, 0, 64);
        StoreAttrMatrix(particle + 224, GeneralInverse(LoadAttrMatrix(particle + 160)));
        break;
    default: break; // 8-10: nothing
    }
}

Matrix4 SourceOrientationMatrix(const Context& c) {
    Matrix4 r = IdentityMatrix4();
    if (c.source) SourceOrientation(c.source, r.m);
    return r;
}

// Members 10 and 13-15: the source's orientation turns the spawn frame; attribute 7
// keeps the orientation alone when it lies apart from attribute 5.
void OrientFromSource(std::uint8_t* element, std::uint8_t* particle, const Context& c, const float* p) {
    // Members 11 and 12 come through here as well. Attribute 7 gets the bare orientation, without
    // spawn matrix, position or parent.
    const Matrix4 o = SourceOrientationMatrix(c);
    std::uint8_t* a5 = ParticleAttr(element, particle, 5);
    std::uint8_t* a7 = ParticleAttr(element, particle, 7);
    if (a7 && a7 != a5) StoreAttrMatrix(a7, o);
    // The position replaces the translation before the parent is applied, so the parent's frame
    // moves the position too. After the multiplication it would be taken as a world position.
    Matrix4 r = WithTranslation(MultiplyAttrMatrices(o, ContextMatrix(c)), p);
    Matrix4 w;
    if (ParentMatrix(c, &w)) r = MultiplyAttrMatrices(r, w);
    if (a5) StoreAttrMatrix(a5, r);
}

// Members 8 to 15: frames that carry the source's orientation.
void InitOrientedSpawn(std::uint8_t* element, std::uint8_t* particle, const Context& c, std::uint32_t member) {
    float p[4];
    ContextPosition(c, p);
    Matrix4 w;
    const bool hasParent = ParentMatrix(c, &w);
    const Matrix4 m = ContextMatrix(c);
    std::uint8_t* a5 = ParticleAttr(element, particle, 5);
    std::uint8_t* a7 = ParticleAttr(element, particle, 7);
    std::uint8_t* a9 = ParticleAttr(element, particle, 9);
    std::uint8_t* a12 = ParticleAttr(element, particle, 12);
    // This is the frame in the parent's space: orientation first, then the spawn matrix, with the
    // spawn position as translation.
    const Matrix4 oriented = WithTranslation(MultiplyAttrMatrices(SourceOrientationMatrix(c), m), p);
    switch (member) {
    // Both attributes get the world frame. Member 9 differs by keeping the frame without the
    // parent in attribute 7.
    case 8: {
        const Matrix4 r = hasParent ? MultiplyAttrMatrices(oriented, w) : oriented;
        if (a5) StoreAttrMatrix(a5, r);
        if (a7 && a7 != a5) StoreAttrMatrix(a7, r);
        break;
    }
    case 9:
        // Attribute 7 is written first, so if both attributes share one address, the world frame
        // of attribute 5 is what remains.
        if (a7) StoreAttrMatrix(a7, oriented);
        if (a5) StoreAttrMatrix(a5, hasParent ? MultiplyAttrMatrices(oriented, w) : oriented);
        break;
    case 10:
    case 13: {
        OrientFromSource(element, particle, c, p);
        // Attribute 12 gets the spawn frame without the source's orientation; member 10 carries it
        // into the parent's space, and member 13 leaves it local.
        Matrix4 r = WithTranslation(m, p);
        if (member == 10 && hasParent) r = MultiplyAttrMatrices(r, w);
        if (a12) StoreAttrMatrix(a12, r);
        break;
    }
    case 11:
    case 12:
    case 14:
    case 15: {
        OrientFromSource(element, particle, c, p);
        // Members 12 and 15 store a frame without translation, yet the local point below is still
        // taken through the inverse of the whole matrix. With a matrix moved by (10, 0, 0) and a
        // position of (12, 0, 0), attribute 9 gets (2, 0, 0) for all four members.
        const Matrix4 frame = (member == 12 || member == 15) ? WithoutTranslation(m) : m;
        float local[4];
        PointThrough(local, p, RigidInverse(m));
        local[3] = 1.0f;
        if (a9) StoreAttrVector(a9, local);
        // Members 11 and 12 include the parent; 14 and 15 are their counterparts that stay in
        // local space.
        const Matrix4 r = (member <= 12 && hasParent) ? MultiplyAttrMatrices(frame, w) : frame;
        if (a12) StoreAttrMatrix(a12, r);
        break;
    }
    default: break;
    }
}

void InitSpawnTransform(std::uint8_t* element, std::uint8_t* particle, const Context& c, std::uint32_t member) {
    // Members 0 to 7 write attribute 6 as a world position and may add a frame without source
    // orientation; the rest have their own function.
    if (member >= 8) {
        InitOrientedSpawn(element, particle, c, member);
        return;
    }
    float p[4];
    ContextPosition(c, p);
    Matrix4 w;
    const bool hasParent = ParentMatrix(c, &w);
    float world[4];
    std::memcpy(world, p, sizeof(world));
    if (hasParent) PointThrough(world, p, w);
    if (std::uint8_t* a6 = ParticleAttr(element, particle, 6)) StoreAttrVector(a6, world);
    std::uint8_t* a9 = ParticleAttr(element, particle, 9);
    std::uint8_t* a12 = ParticleAttr(element, particle, 12);
    // Members 2, 3 and 4 build the same frames as 5, 6 and 7 and differ only in the parent
    // multiplication further down.
    const std::uint32_t own = member >= 2 && member <= 4 ? member + 3 : member;
    if (own == 1 && a9) StoreAttrVector(a9, p);
    if (own >= 5 && own <= 7 && a12) {
        Matrix4 m = ContextMatrix(c);
        float local[4] = {0, 0, 0, 1};
        if (own == 5) {
            // The frame itself sits at the spawn position, so the local point in attribute 9 stays
            // at the origin.
            std::memcpy(&m.m[12], p, sizeof(p));
        } else if (own == 6) {
            PointThrough(local, p, RigidInverse(m));
        } else {
            // The translation goes before the inverse is taken, so the local point is the whole
            // position seen along the frame's axes. Members 12 and 15 do this differently.
            m.m[12] = m.m[13] = m.m[14] = 0.0f;
            m.m[15] = 1.0f;
            PointThrough(local, p, RigidInverse(m));
        }
        if (a9) StoreAttrVector(a9, local);
        if (member >= 2 && member <= 4 && hasParent) m = MultiplyAttrMatrices(m, w);
        StoreAttrMatrix(a12, m);
    }
}

// Reads the template, not the particle, so running the step again gives the same value instead of
// scaling twice.
void ScaleTemplateScalar(std::uint8_t* element, std::uint8_t* particle, std::uint32_t id, float x) {
    std::uint8_t* to = ParticleAttr(element, particle, id);
    const std::uint8_t* from = TemplateAttributeAddress(element, id);
    if (to && from) SetEffectF32(to, x * EffectF32(from));
}

void ScaleTemplateVector(std::uint8_t* element, std::uint8_t* particle, std::uint32_t id, float x) {
    std::uint8_t* to = ParticleAttr(element, particle, id);
    const std::uint8_t* from = TemplateAttributeAddress(element, id);
    if (!to || !from) return;
    // Only x, y and z are scaled; the fourth float is copied as it is.
    for (int k = 0; k < 3; ++k) SetEffectF32(to + 4 * k, x * EffectF32(from + 4 * k));
    std::memcpy(to + 12, from + 12, 4);
}

// Setter n from 1 to 3 scales the first n of attributes 33, 34 and 35. Setter 4 scales the vector
// in attribute 14, and 0 does nothing.
void RunScaledSetter(std::uint8_t* element, std::uint8_t* particle, std::uint32_t setter, float x) {
    if (setter >= 1 && setter <= 3)
        for (std::uint32_t k = 0; k < setter; ++k) ScaleTemplateScalar(element, particle, 33 + k, x);
    if (setter == 4) ScaleTemplateVector(element, particle, 14, x);
}

// Scales the pivot into attribute 15 and then shifts the frame in attribute 5 by it. An earlier
// entry has to have filled that frame, and each further run would shift it again, because the
// result is added in place.
void RunPivotStep(std::uint8_t* element, std::uint8_t* particle, float x) {
    const float b = (ElementFlags(element) & kElementFlagUnitPivot) ? 1.0f : x;
    ScaleTemplateVector(element, particle, 15, b);
    std::uint8_t* a15 = ParticleAttr(element, particle, 15);
    std::uint8_t* a5 = ParticleAttr(element, particle, 5);
    if (!a15 || !a5) return;
    Matrix4 m = LoadAttrMatrix(a5);
    const float pv[4] = {EffectF32(a15), EffectF32(a15 + 4), EffectF32(a15 + 8), EffectF32(a15 + 12)};
    // The pivot is turned through the frame's own axes, scale included: a pivot of (1, 0, 0) with
    // first row (0, 2, 0) moves the translation by (0, 2, 0).
    for (int j = 0; j < 3; ++j) m.m[12 + j] += pv[0] * m.m[j] + pv[1] * m.m[4 + j] + pv[2] * m.m[8 + j];
    m.m[15] += pv[3];
    StoreAttrMatrix(a5, m);
}

void RunInertiaStep(std::uint8_t* element, std::uint8_t* particle, const Context& c, float x) {
    const std::uint8_t* a28 = ParticleAttr(element, particle, 28);
    // A mass attribute on the particle wins over the source's mass, so an entry that fills
    // attribute 28 has to come before this one.
    float m = a28 ? EffectF32(a28) : SourceValue(c, EmissionSourceParam::kMass);
    // Besides the mass, the template vector is multiplied by the squared scale: mass 3 at scale 2
    // gives a factor of 12.
    if (!(ElementFlags(element) & kElementFlagNoSourceScale)) m = x * x * m;
    ScaleTemplateVector(element, particle, 16, m);
}

// At init, attribute k is loaded from its twin; at finish, the copy runs the other way, so changes
// made to k in between reach the twin.
void CopyTwin(std::uint8_t* element, std::uint8_t* particle, std::uint32_t k, std::uint32_t bytes, bool toTwin) {
    const std::int32_t twin = AttributeTwinMap[k];
    if (twin < 0) return;
    std::uint8_t* a = ParticleAttr(element, particle, k);
    std::uint8_t* b = ParticleAttr(element, particle, static_cast<std::uint32_t>(twin));
    if (toTwin) CopyParticleBytes(b, a, bytes);
    else CopyParticleBytes(a, b, bytes);
}

// Init and finish both run it in the same direction: attribute k becomes the inverse of its twin.
// The finish run is what picks up later changes to the twin.
void InvertTwin(std::uint8_t* element, std::uint8_t* particle, std::uint32_t k) {
    const std::int32_t twin = AttributeTwinMap[k];
    std::uint8_t* a = ParticleAttr(element, particle, k);
    if (twin < 0 || !a) return;
    std::uint8_t* b = ParticleAttr(element, particle, static_cast<std::uint32_t>(twin));
    if (b) StoreAttrMatrix(a, RigidInverse(LoadAttrMatrix(b)));
}

// Operation 5's argument: which attribute a source parameter starts (binding 5 is the
// constant 1.0, whatever source parameter it names).
struct SSpawnParameterBinding {
    std::uint32_t attribute;
    EmissionSourceParam source;
};
// Indexed directly by the operation's argument, which CheckProgramEntry keeps below 8.
constexpr SSpawnParameterBinding SpawnParameterBindings[8] = {
    {4, EmissionSourceParam::kParam4},   {28, EmissionSourceParam::kMass},   {29, EmissionSourceParam::kParam29},
    {30, EmissionSourceParam::kParam30}, {40, EmissionSourceParam::kParam40}, {41, EmissionSourceParam::kScale},
    {31, EmissionSourceParam::kParam31}, {32, EmissionSourceParam::kParam32},
};
// Operation 11's argument: the colour float attribute 36 + argument takes the source's scale.
constexpr EmissionSourceParam ColorScaleBindings[4] = {EmissionSourceParam::kColorScaleR,
                                                      EmissionSourceParam::kColorScaleG,
                                                      EmissionSourceParam::kColorScaleB,
                                                      EmissionSourceParam::kColorScaleA};
constexpr std::uint32_t kColorByteOfChannel[4] = {2, 1, 0, 3}; // R, G, B, A in B, G, R, A bytes

// Arguments index tables and choose offsets without a test here; VerifyAttributeProgram holds
// those rules. Most cases skip an absent attribute by themselves, the exceptions being those whose
// check uses Need.
void RunInitOperation(std::uint8_t* element, std::uint8_t* particle, const Context& c, std::uint32_t op,
                      std::uint32_t arg) {
    switch (op) {
    case 0: InitHeaderOfLayout(element, particle, c, arg); break;
    case 1: InitSpawnTransform(element, particle, c, arg); break;
    case 2:
        if (std::uint8_t* a10 = ParticleAttr(element, particle, 10)) {
            const Matrix4 m = ContextMatrix(c);
            float v[4] = {0, 0, 0, 0};
            if (c.source) SampleEmissionVelocity(c.source, v, m.m);
            Matrix4 w;
            // Argument 0 turns the sampled velocity into the parent's space, 1 keeps it as
            // sampled, and 2 turns it back through the spawn matrix's transposed axes.
            if (arg == 0 && ParentMatrix(c, &w)) RotateBy(v, w);
            if (arg == 2) {
                Matrix4 t = m;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) t.m[4 * i + j] = m.m[4 * j + i];
                RotateBy(v, t);
            }
            StoreAttrVector(a10, v);
        }
        break;
    case 3:
        if (std::uint8_t* a11 = ParticleAttr(element, particle, 11)) {
            float v[4] = {0, 0, 0, 0};
            if (c.source) SampleEmissionSpin(c.source, v);
            // Arguments 0 and 1 turn the spin by the spawn matrix, and 2 keeps it as sampled.
            if (arg <= 1) RotateBy(v, ContextMatrix(c));
            Matrix4 w;
            // The parent's axes are brought to unit length first, so a scaled parent turns the
            // spin axis without changing the spin's speed.
            if (arg == 0 && ParentMatrix(c, &w)) RotateBy(v, UnitAxes(w));
            StoreAttrVector(a11, v);
        }
        break;
    case 19:
        if (std::uint8_t* a18 = ParticleAttr(element, particle, 18)) {
            Matrix4 r = UnitAxes(ContextMatrix(c));
            Matrix4 w;
            if (arg == 0 && ParentMatrix(c, &w)) r = MultiplyAttrMatrices(r, UnitAxes(w));
            // For perpendicular unit axes the transpose is the inverse rotation. It is read from
            // the copy u, because r is being overwritten.
            if (arg == 1) {
                const Matrix4 u = r;
                r = IdentityMatrix4();
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = u.m[4 * j + i];
            }
            StoreAttrMatrix(a18, r);
        }
        break;
    case 4:
        if (std::uint8_t* a27 = ParticleAttr(element, particle, 27)) {
            std::memcpy(a27, &c.parentLink, sizeof(c.parentLink));
            // The count at +8 rises once for each parent pointer stored, and not at all when the
            // particle has no attribute 27, so it matches the number of holders.
            if (c.parentLink) SetEffectU32(c.parentLink + 8, EffectU32(c.parentLink + 8) + 1);
        }
        break;
    case 5:
        if (std::uint8_t* to = ParticleAttr(element, particle, SpawnParameterBindings[arg].attribute))
            SetEffectF32(to, arg == 5 ? 1.0f : SourceValue(c, SpawnParameterBindings[arg].source));
        break;
    case 6:
    case 7:
    case 8:
    case 9: {
        // The four operations share the scaled setter; 7 and 9 add the pivot step, and 8 and 9 the
        // inertia step.
        const float x = ScaleOfSource(element, c);
        RunScaledSetter(element, particle, arg, x);
        if (op == 7 || op == 9) RunPivotStep(element, particle, x);
        if (op == 8 || op == 9) RunInertiaStep(element, particle, c, x);
        break;
    }
    case 10: {
        const std::uint8_t* colour = ParticleAttr(element, particle, 1);
        std::uint8_t* to = ParticleAttr(element, particle, 36 + arg);
        if (colour && to) SetEffectF32(to, ColorByteToFloat(colour[kColorByteOfChannel[arg]]));
        break;
    }
    case 11:
        if (std::uint8_t* to = ParticleAttr(element, particle, 36 + arg))
            SetEffectF32(to, SourceValue(c, ColorScaleBindings[arg]));
        break;
    case 12: InvertTwin(element, particle, arg); break;
    case 13: CopyTwin(element, particle, arg, 64, false); break;
    case 14: CopyTwin(element, particle, arg, 16, false); break;
    case 15: CopyTwin(element, particle, arg, 4, false); break;
    case 16:
        if (arg == 0) {
            SetEffectU16(particle + 80, 0);
            SetEffectF32(particle + 160, -1.0f);
        } else if (arg == 1) {
            SetEffectU16(particle + 128, 0);
            SetEffectF32(particle + 272, -1.0f);
        } else {
            std::memcpy(particle + 200, element + kElementSecondValue, 8);
        }
        break;
    case 17:
        // Attachments need a particle manager, which no element holds yet.
        if (ElementPointer<void>(element, element::kParticleManager))
            if (std::uint8_t* a58 = ParticleAttr(element, particle, 58)) std::memset(a58, 0, 8);
        break;
    case 18: {
        std::uint8_t* a61 = ParticleAttr(element, particle, 61);
        std::uint8_t* a62 = ParticleAttr(element, particle, 62);
        Matrix4 w;
        // Without a parent, arguments 0 and 1 change nothing. The attributes are used without a
        // null test because the check requires them.
        if (arg <= 1 && ParentMatrix(c, &w)) {
            auto rowLength = [&](int r) {
                return std::sqrt(w.m[4 * r] * w.m[4 * r] + w.m[4 * r + 1] * w.m[4 * r + 1] +
                                 w.m[4 * r + 2] * w.m[4 * r + 2]);
            };
            // The length of a parent row is its scale along that axis: a row of (0, 3, 4) has
            // length 5 and turns a value of 2 into 10.
            SetEffectF32(a61, EffectF32(a61) * rowLength(0));
            if (arg == 1) SetEffectF32(a62, EffectF32(a62) * rowLength(1));
        } else if (arg >= 2) {
            CopyParticleBytes(a61, ParticleAttr(element, particle, 33), 4);
            if (arg == 3) CopyParticleBytes(a62, ParticleAttr(element, particle, 34), 4);
        }
        break;
    }
    default: break; // refused at load
    }
}

// Handles only the operations that have something to restore or write back; every other one falls
// to the default.
void RunFinishOperation(std::uint8_t* element, std::uint8_t* particle, std::uint32_t op, std::uint32_t arg) {
    switch (op) {
    case 0: FinishHeaderOfLayout(element, particle, arg); break;
    case 10: {
        std::uint8_t* colour = ParticleAttr(element, particle, 1);
        const std::uint8_t* from = ParticleAttr(element, particle, 36 + arg);
        if (colour && from) colour[kColorByteOfChannel[arg]] = ColorFloatToByte(EffectF32(from));
        break;
    }
    case 12: InvertTwin(element, particle, arg); break;
    case 13: CopyTwin(element, particle, arg, 64, true); break;
    case 14: CopyTwin(element, particle, arg, 16, true); break;
    case 15: CopyTwin(element, particle, arg, 4, true); break;
    default: break; // nothing to write back
    }
}

// Checks one attribute a program touches: present, and `width` bytes inside the particle.
struct ProgramCheck {
    // Range failures are collected in ok while the walk goes on; impossible arguments make the
    // check functions return false at once. Both results have to be looked at.
    const std::uint8_t* element;
    std::uint32_t particleSize;
    const std::uint8_t* blockBegin;
    const std::uint8_t* blockEnd;
    bool ok = true;

    bool Inside(const std::uint8_t* at, std::uint64_t bytes) const {
        // The size is compared with the bytes left instead of being added to the pointer, so a
        // huge size cannot wrap past the end.
        return at >= blockBegin && at <= blockEnd && bytes <= static_cast<std::uint64_t>(blockEnd - at);
    }

    // Present, inside the particle, and (where the template holds it) inside the
    // template, which lacks the gap bytes after the split.
    void Need(std::uint32_t id, std::uint32_t width) {
        const std::int64_t offset = ElementAttributeOffset(element, id);
        const std::int64_t split = EffectI32(element + element::kAttributeSplit);
        const std::int64_t gap = EffectI32(element + element::kAttributeShift);
        // The same mapping as in TemplateAttributeAddress. With a split at 80 and a gap of 48,
        // particle offset 128 is template offset 80. The 64-bit types keep offset plus width from
        // overflowing.
        const std::int64_t inTemplate = offset > split ? offset - gap : offset;
        if (offset < 0 || offset + width > particleSize) ok = false;
        if (inTemplate < 0 || inTemplate + width > TemplateBytes()) ok = false;
    }
    std::int64_t TemplateBytes() const {
        return std::int64_t{particleSize} - EffectI32(element + element::kAttributeShift);
    }
    // For attributes the run code skips when absent: missing is fine, but a present one has to
    // fit.
    void MayHave(std::uint32_t id, std::uint32_t width) {
        if (ElementAttributeOffset(element, id) >= 0) Need(id, width);
    }
    void NeedTwin(std::uint32_t k, std::uint32_t width, bool selfOptional) {
        // The range test comes first, because k is taken from the program and indexes the twin
        // table.
        if (k >= kAttributeIdCount || AttributeTwinMap[k] < 0) {
            ok = false;
            return;
        }
        Need(static_cast<std::uint32_t>(AttributeTwinMap[k]), width);
        if (selfOptional) MayHave(k, width);
        else Need(k, width);
    }
    void NeedBytes(std::uint32_t end) {
        if (end > particleSize) ok = false;
    }
};

bool CheckPatternAt(const ProgramCheck& check, std::uint32_t field) {
    if (EffectI32(check.element + field) == 0) return true;
    const std::uint8_t* p = EffectLinkTarget(const_cast<std::uint8_t*>(check.element) + field);
    // A pattern is handed on only once its first 16 bytes lie inside the block, along with the
    // number of bytes left. A zero link passes, since the run code treats it as no pattern.
    return check.Inside(p, 16) && VerifyEffectPattern(p, static_cast<std::uint64_t>(check.blockEnd - p));
}

bool CheckLayout(ProgramCheck& check, std::uint32_t layout) {
    if (layout >= kLayoutCount) return false;
    check.NeedBytes(kLayoutExtent[layout]);
    if (check.TemplateBytes() < kLayoutTemplateExtent[layout]) return false;
    const std::uint32_t recordBytes = kLayoutRecordExtent[layout];
    // Both the size the record states in its first word and the bytes really left in the block
    // have to cover the fields, and this has to be settled before they are read below.
    if (recordBytes && (EffectU32(check.element) < recordBytes || !check.Inside(check.element, recordBytes)))
        return false;
    const std::uint8_t* tpl = ElementTemplate(const_cast<std::uint8_t*>(check.element));
    switch (layout) {
    case 2: {
        // Every segment the template names is written into each particle.
        const std::uint64_t end = 332u + 12u * std::uint64_t{EffectU32(tpl + kTrailSegments)};
        // The end is computed in 64 bits so that a large count cannot wrap to a small one. Three
        // segments end at 368.
        if (end > check.particleSize || static_cast<std::int64_t>(end) > check.TemplateBytes()) return false;
        return true;
    }
    case 3:
    case 5: return CheckPatternAt(check, kSecondPattern);
    case 6: {
        const std::uint16_t mode = EffectU16(check.element + kCellMode);
        const std::uint32_t count = EffectU16(check.element + kCellCount);
        if ((mode != 1 && mode != 3 && mode != 5) || count == 0) return true;
        // ChooseMeshCell follows this link without a zero test, so a missing list is refused for
        // the modes that use one.
        if (EffectI32(check.element + kCellWeights) == 0) return false;
        return check.Inside(EffectLinkTarget(const_cast<std::uint8_t*>(check.element) + kCellWeights), 4u * count);
    }
    case 7: return CheckPatternAt(check, kGroupPattern);
    default: return true;
    }
}

// Mirrors RunInitOperation and RunFinishOperation case by case. An attribute or width added there
// has to be added here too.
bool CheckProgramEntry(ProgramCheck& check, std::uint32_t op, std::uint32_t arg) {
    switch (op) {
    case 0: return CheckLayout(check, arg);
    case 1:
        if (arg >= 16) return false;
        if (arg < 8) check.MayHave(6, 16);
        check.MayHave(9, 16);
        // Members 2 to 7 and 10 to 15 fill attribute 12; for them its absence refuses the program.
        if ((arg >= 2 && arg <= 7) || arg >= 10) check.Need(12, 64);
        if (arg >= 8) {
            check.MayHave(5, 64);
            check.MayHave(7, 64);
        }
        return true;
    case 2:
    case 3:
    case 19: {
        // Velocity, spin and orientation write one attribute each, when it is there.
        if (arg > (op == 19 ? 1u : 2u)) return false;
        // Orientation is a 64-byte matrix, while velocity and spin are four floats each.
        check.MayHave(op == 2 ? 10 : op == 3 ? 11 : 18, op == 19 ? 64 : 16);
        return true;
    }
    case 4: check.MayHave(27, 8); return true;
    case 5:
        if (arg >= 8) return false;
        check.MayHave(SpawnParameterBindings[arg].attribute, 4);
        return true;
    case 6:
    case 7:
    case 8:
    case 9:
        if (arg > 4) return false;
        for (std::uint32_t k = 0; arg >= 1 && arg <= 3 && k < arg; ++k) check.MayHave(33 + k, 4);
        if (arg == 4) check.MayHave(14, 16);
        if (op == 7 || op == 9) {
            check.Need(15, 16);
            check.Need(5, 64);
        }
        if (op == 8 || op == 9) {
            check.Need(16, 16);
            check.MayHave(28, 4);
        }
        return true;
    case 10:
        if (arg > 3) return false;
        check.Need(1, 4);
        check.Need(36 + arg, 4);
        return true;
    case 11:
        if (arg > 3) return false;
        check.MayHave(36 + arg, 4);
        return true;
    case 12:
    case 13: check.NeedTwin(arg, 64, false); return true;
    case 14: check.NeedTwin(arg, 16, false); return true;
    // Only this operation lets attribute k itself be missing; the copy then does nothing.
    case 15: check.NeedTwin(arg, 4, true); return true;
    case 16:
        if (arg > 2) return false;
        // Each number is the end of the last field the argument writes: 160 + 4, 272 + 4 and 200 +
        // 8.
        check.NeedBytes(arg == 0 ? 164 : arg == 1 ? 276 : 208);
        if (arg == 2 && EffectU32(check.element) < kElementSecondValue + 8) return false;
        return true;
    case 17: check.MayHave(58, 8); return true;
    case 18:
        if (arg > 3) return false;
        check.Need(61, 4);
        if (arg == 1 || arg == 3) check.Need(62, 4);
        if (arg >= 2) check.Need(33, 4);
        if (arg == 3) check.Need(34, 4);
        return true;
    default: return false;
    }
}

} // namespace

float ColorByteToFloat(std::uint8_t byte) {
    // Rounds up to steps of 1/4096 in integer arithmetic, so both ends are exact: 0 gives 0, 255
    // gives 4096 and thus 1.0, and 1 gives 17/4096.
    const std::uint32_t scaled = (std::uint32_t{byte} * 4096u + 254u) / 255u;
    return static_cast<float>(scaled) / 4096.0f;
}

std::uint8_t ColorFloatToByte(float value) {
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Values outside 0 to 1
    // end at 0 or 255.
    const std::int32_t v = FloatToInt32Clamped(value * 255.0f + 0.5f);
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

void PackColorFloats(std::uint8_t* bytes, const float* rgba) {
    for (int k = 0; k < 4; ++k) bytes[kColorByteOfChannel[k]] = ColorFloatToByte(rgba[k]);
}

// The template has no bytes for the particle's gap, so offsets past the split move down by its
// size; an offset equal to the split stays. Null when the element lacks the attribute.
std::uint8_t* TemplateAttributeAddress(std::uint8_t* element, std::uint32_t attribute) {
    const std::int32_t offset = ElementAttributeOffset(element, attribute);
    if (offset < 0) return nullptr;
    const std::int32_t split = EffectI32(element + element::kAttributeSplit);
    const std::int32_t gap = EffectI32(element + element::kAttributeShift);
    return ElementTemplate(element) + (offset > split ? offset - gap : offset);
}

void InitParticleAttributes(std::uint8_t* program, std::uint8_t* element, std::uint8_t* particle,
                            const std::uint8_t* source, const float* matrix, const float* position,
                            std::uint8_t* parentLink) {
    const Context context{source, matrix, position, parentLink};
    const std::uint32_t count = EffectU32(program);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A program is a 32-bit count followed by 4-byte entries, each a 16-bit operation and a
        // 16-bit argument.
        const std::uint8_t* entry = program + 4 + 4 * i;
        RunInitOperation(element, particle, context, EffectU16(entry), EffectU16(entry + 2));
    }
}

void FinishParticleAttributes(std::uint8_t* program, std::uint8_t* element, std::uint8_t* particle) {
    // Going backwards undoes the entries in reverse: a value loaded by a late entry is written
    // back before an earlier entry finishes with it. A count of 0 runs nothing.
    for (std::uint32_t i = EffectU32(program); i-- > 0;) {
        const std::uint8_t* entry = program + 4 + 4 * i;
        RunFinishOperation(element, particle, EffectU16(entry), EffectU16(entry + 2));
    }
}

bool VerifyAttributeProgram(const std::uint8_t* element, const std::uint8_t* program, const std::uint8_t* blockBegin,
                            const std::uint8_t* programEnd, std::uint32_t particleSize) {
    // The count itself needs four bytes, so a shorter range is refused before it is read.
    if (programEnd < program || programEnd - program < 4) return false;
    const std::uint32_t count = EffectU32(program);
    // Multiplied in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
    if (std::uint64_t{count} * 4u > static_cast<std::uint64_t>(programEnd - program - 4)) return false;
    const std::int32_t gap = EffectI32(element + element::kAttributeShift);
    // The gap has to lie between 0 and the particle size, or the template size derived from it
    // would be negative or larger than the particle.
    if (gap < 0 || static_cast<std::uint32_t>(gap) > particleSize) return false;
    ProgramCheck check{element, particleSize, blockBegin, programEnd};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = program + 4 + 4 * i;
        // Read as signed, so values from 0x8000 up turn negative and are refused together with
        // unknown operations.
        const std::int16_t op = static_cast<std::int16_t>(EffectU16(entry));
        const std::int16_t arg = static_cast<std::int16_t>(EffectU16(entry + 2));
        if (op < 0 || arg < 0 || op >= static_cast<std::int16_t>(kAttributeOperationCount)) return false;
        if (!CheckProgramEntry(check, static_cast<std::uint32_t>(op), static_cast<std::uint32_t>(arg))) return false;
    }
    // Every entry had a possible form; this last answer adds whether all the attribute and byte
    // ranges fitted.
    return check.ok;
}

} // namespace fzgl
