#include "engine/effect/emit/FieldObject.h"

#include "engine/effect/emit/ForceField.h"
#include "engine/math/MathMatrix.h"

#include <cstring>

namespace fzgl {

const float GlobalVectorSlots[kGlobalVectorCount][4] = {};

namespace {

constexpr std::uint32_t kSpawnAttr = 6;
constexpr std::uint32_t kPositionAttr = 9;
constexpr std::uint32_t kFieldFrameAttr = 13;
constexpr std::uint32_t kOwnerAttr = 27;
// The owner keeps its rotation rows in its second matrix.
constexpr std::uint32_t kOwnerSecondMatrix = 80;
constexpr std::uint32_t kData = 16;

std::int32_t KindOf(const std::uint8_t* o) { return EffectI32(o + 4); }
std::uint8_t* LinkOf(std::uint8_t* field) { return EffectI32(field) ? EffectLinkTarget(field) : nullptr; }
void Load4(float* out, const std::uint8_t* at) { std::memcpy(out, at, 16); }
void PointOf(const std::uint8_t* element, const std::uint8_t* particle, std::uint32_t id, float* out) {
    Load4(out, particle + ElementAttributeOffset(element, id));
}
// The owner the particle hangs from; null when it has none (then nothing turns by it).
const std::uint8_t* OwnerOf(const std::uint8_t* element, const std::uint8_t* particle) {
    const std::uint8_t* owner;
    std::memcpy(&owner, particle + ElementAttributeOffset(element, kOwnerAttr), sizeof owner);
    return owner;
}
// xyz = v.x R0 + v.y R1 + v.z R2 with rows of four floats at `rows`; w stays.
void TurnByRows(float* v, const std::uint8_t* rows) {
    float r[3][4];
    std::memcpy(r, rows, sizeof r);
    const float x = v[0], y = v[1], z = v[2];
    for (int c = 0; c < 3; ++c) v[c] = x * r[0][c] + y * r[1][c] + z * r[2][c];
}
void ByOwner(float* v, const std::uint8_t* element, const std::uint8_t* particle) {
    if (const std::uint8_t* owner = OwnerOf(element, particle)) TurnByRows(v, owner + kOwnerSecondMatrix);
}
void ByFrame(float* v, const std::uint8_t* element, const std::uint8_t* particle) {
    TurnByRows(v, particle + ElementAttributeOffset(element, kFieldFrameAttr));
}
enum Turn { TurnOwner = 1, TurnFrame = 2, TurnBoth = 3 };
void TurnAs(float* v, int turn, const std::uint8_t* element, const std::uint8_t* particle) {
    if (turn & TurnOwner) ByOwner(v, element, particle);
    if (turn & TurnFrame) ByFrame(v, element, particle);
}
void Add4(float* out, const float* v) {
    for (int c = 0; c < 4; ++c) out[c] += v[c];
}

std::uint8_t* Shape(std::uint8_t* o) { return LinkOf(o + kData); }
void SampleShape(std::uint8_t* shape, const float* point, float* out) { EvaluateForceField(shape, out, point); }
// Shapes i0..i1-1 of the list at `links`, each at `point`, summed into `sum`.
void SumShapes(std::uint8_t* links, std::uint32_t i0, std::uint32_t i1, const float* point, float* sum) {
    for (std::uint32_t k = i0; k < i1; ++k) {
        float v[4];
        SampleShape(LinkOf(links + 4 * k), point, v);
        Add4(sum, v);
    }
}

void NoBind(std::uint8_t*) {}

// Kinds 0-3, 7-9: one shape. The owner slot of kinds 7 and 8 is not written: no force
// field kind reads an owner while it is evaluated, so the value is the same without it
// and the shared record stays untouched while other blocks sample it.
template <std::uint32_t At, int Turning>
void ApplyShape(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    float point[4];
    PointOf(element, particle, At, point);
    SampleShape(Shape(o), point, out);
    TurnAs(out, Turning, element, particle);
}
void ApplyOwnerSpace(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    float point[4];
    PointOf(element, particle, kSpawnAttr, point);
    if (const std::uint8_t* owner = OwnerOf(element, particle)) {
        Matrix44 m;
        std::memcpy(m.m, owner + kOwnerSecondMatrix, 64);
        Vector4 in, moved;
        std::memcpy(&in, point, 16);
        Vector4Transform(&moved, &m, &in);
        std::memcpy(point, &moved, 16);
    }
    SampleShape(Shape(o), point, out);
    ByFrame(out, element, particle);
}

// Composite A (kinds 4-6): counts A, B at +16, +20, links from +24.
template <int Turning>
void ApplyCompositeA(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    const std::uint32_t a = EffectU32(o + kData), b = EffectU32(o + kData + 4);
    std::uint8_t* links = o + kData + 8;
    float position[4];
    PointOf(element, particle, kPositionAttr, position);
    std::memset(out, 0, 16);
    SumShapes(links, 0, a, position, out);
    if (b <= a) return;
    float spawn[4], second[4] = {};
    PointOf(element, particle, kSpawnAttr, spawn);
    SumShapes(links, a, b, spawn, second);
    TurnAs(second, Turning, element, particle);
    Add4(out, second);
}
// Kind 10: all shapes at the position, the first A alone and the rest with the owner
// (whose slot is not written, as for kind 7).
void ApplyOwnedList(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    const std::uint32_t b = EffectU32(o + kData + 4);
    float position[4];
    PointOf(element, particle, kPositionAttr, position);
    std::memset(out, 0, 16);
    SumShapes(o + kData + 8, 0, b, position, out);
}
// Composite B (kinds 11, 12): counts A, B, C at +16, +20, +24, links from +28.
template <int Turning>
void ApplyCompositeB(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    const std::uint32_t a = EffectU32(o + kData), c = EffectU32(o + kData + 8);
    std::uint8_t* links = o + kData + 12;
    float position[4], spawn[4], second[4] = {};
    PointOf(element, particle, kPositionAttr, position);
    PointOf(element, particle, kSpawnAttr, spawn);
    std::memset(out, 0, 16);
    SumShapes(links, 0, a, position, out);
    SumShapes(links, a, c, spawn, second);
    TurnAs(second, Turning, element, particle);
    Add4(out, second);
}
const float* Global(const std::uint8_t* o) { return GlobalVectorSlots[EffectU32(o + kData)]; }
template <int Turning>
void ApplyGlobal(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    std::memcpy(out, Global(o), 16);
    TurnAs(out, Turning, element, particle);
}
void BindNested(std::uint8_t* o) { BindFieldObject(LinkOf(o + kData + 16)); }
template <int Turning>
void ApplyNestedPlusGlobal(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    ApplyFieldObject(LinkOf(o + kData + 16), element, particle, out);
    float g[4];
    std::memcpy(g, Global(o), 16);
    TurnAs(g, Turning, element, particle);
    Add4(out, g);
}

} // namespace

const FieldObjectPair FieldObjectOps[kFieldObjectKindCount] = {
    {NoBind, ApplyShape<kPositionAttr, 0>},
    {NoBind, ApplyShape<kSpawnAttr, TurnOwner>},
    {NoBind, ApplyShape<kSpawnAttr, TurnFrame>},
    {NoBind, ApplyShape<kSpawnAttr, TurnBoth>},
    {NoBind, ApplyCompositeA<TurnOwner>},
    {NoBind, ApplyCompositeA<TurnFrame>},
    {NoBind, ApplyCompositeA<TurnBoth>},
    {NoBind, ApplyShape<kPositionAttr, 0>},
    {NoBind, ApplyShape<kSpawnAttr, TurnFrame>},
    {NoBind, ApplyOwnerSpace},
    {NoBind, ApplyOwnedList},
    {NoBind, ApplyCompositeB<TurnFrame>},
    {NoBind, ApplyCompositeB<TurnBoth>},
    {NoBind, ApplyGlobal<0>},
    {NoBind, ApplyGlobal<TurnOwner>},
    {NoBind, ApplyGlobal<TurnFrame>},
    {NoBind, ApplyGlobal<TurnBoth>},
    {BindNested, ApplyNestedPlusGlobal<0>},
    {BindNested, ApplyNestedPlusGlobal<TurnOwner>},
    {BindNested, ApplyNestedPlusGlobal<TurnFrame>},
    {BindNested, ApplyNestedPlusGlobal<TurnBoth>},
};

void BindFieldObject(std::uint8_t* object) {
    const FieldObjectPair* pair = &FieldObjectOps[KindOf(object)];
    pair->bind(object);
    std::memcpy(object + 8, &pair, sizeof pair);
}
void ApplyFieldObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* out) {
    FieldObjectOps[KindOf(object)].apply(object, element, particle, out);
}

void ClearFieldObjectRuntime(std::uint8_t* object) {
    for (std::uint32_t depth = 0; object && depth < kFieldObjectMaxDepth; ++depth) {
        std::memset(object + 8, 0, 8);
        if (KindOf(object) < FieldNestedPlusGlobal) return;
        object = LinkOf(object + kData + 16);
    }
}

namespace {

bool ShapeOk(const MotionTreeCheck& c, const std::uint8_t* shape) {
    return shape && c.Record(shape, 32) && VerifyForceFieldItem(shape, c.begin, c.end);
}
bool ShapeList(const MotionTreeCheck& c, const std::uint8_t* links, std::uint32_t count) {
    if (count > kFieldObjectMaxShapes || !c.Record(links, 4ull * count)) return false;
    for (std::uint32_t k = 0; k < count; ++k)
        if (!ShapeOk(c, c.Link(links + 4 * k))) return false;
    return true;
}
// The attributes a turning reads.
bool TurnOk(const MotionTreeCheck& c, int turning) {
    return (!(turning & TurnOwner) || c.Owner()) && (!(turning & TurnFrame) || c.Carries(kFieldFrameAttr, 48));
}
int TurningOf(std::int32_t kind) {
    switch (kind) {
    case 1: case 4: case 14: case 18: return TurnOwner;
    case 2: case 5: case 8: case 9: case 11: case 15: case 19: return TurnFrame;
    case 3: case 6: case 12: case 16: case 20: return TurnBoth;
    default: return 0;
    }
}

} // namespace

bool VerifyFieldObject(const MotionTreeCheck& c, const std::uint8_t* o, std::uint32_t depth) {
    if (!o || depth >= kFieldObjectMaxDepth || !c.Header(o)) return false;
    const std::int32_t kind = KindOf(o);
    if (kind < 0 || kind >= kFieldObjectKindCount || !TurnOk(c, TurningOf(kind))) return false;
    const bool position = c.Carries(kPositionAttr, 16), spawn = c.Carries(kSpawnAttr, 16);
    switch (kind) {
    case FieldAtPosition:
    case FieldOwnedAtPosition:
        return position && (kind == FieldAtPosition || c.Owner()) && c.Record(o, kData + 4) && ShapeOk(c, c.Link(o + kData));
    case FieldAtSpawnByOwner:
    case FieldAtSpawnByFrame:
    case FieldAtSpawnByOwnerFrame:
    case FieldOwnedAtSpawnByFrame:
    case FieldOwnerSpaceByFrame:
        return spawn && (kind < FieldOwnedAtSpawnByFrame || c.Owner()) && c.Record(o, kData + 4) &&
               ShapeOk(c, c.Link(o + kData));
    case FieldCompositeByOwner:
    case FieldCompositeByFrame:
    case FieldCompositeByOwnerFrame:
    case FieldOwnedList: {
        if (!c.Record(o, kData + 8)) return false;
        const std::uint32_t a = EffectU32(o + kData), b = EffectU32(o + kData + 4);
        if (a > b || !position || (kind == FieldOwnedList ? !c.Owner() : b > a && !spawn)) return false;
        return ShapeList(c, o + kData + 8, b);
    }
    case FieldCompositeBByFrame:
    case FieldCompositeBByOwnerFrame: {
        if (!c.Record(o, kData + 12) || !c.Owner()) return false;
        const std::uint32_t a = EffectU32(o + kData), b = EffectU32(o + kData + 4), n = EffectU32(o + kData + 8);
        return a < b && b <= n && position && spawn && ShapeList(c, o + kData + 12, n);
    }
    default: // the global vector kinds, 17-20 over a nested field
        if (!c.Record(o, kData + 4) || EffectU32(o + kData) >= kGlobalVectorCount) return false;
        if (kind < FieldNestedPlusGlobal) return true;
        return c.Record(o, kData + 20) && VerifyFieldObject(c, c.Link(o + kData + 16), depth + 1);
    }
}

} // namespace fzgl
