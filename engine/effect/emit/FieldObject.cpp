/*
 * Evaluates field objects: records that sample force-field shapes at a particle's position or
 * spawn point, or read a global vector, and turn the result by the owner's rows, the particle's
 * frame, or both. The kind at +4 selects a bind and apply pair in FieldObjectOps, and apply writes
 * a vector of four floats. VerifyFieldObject has to accept an object before use, since applying it
 * checks neither the kind, the counts nor the links. BindFieldObject stores the pair's address at
 * +8 and ClearFieldObjectRuntime zeroes it again. Kinds 17 to 20 wrap another field object, so
 * binding, applying, clearing and verifying all follow that chain.
 */
#include "engine/effect/emit/FieldObject.h"

#include "engine/effect/emit/ForceField.h"
#include "engine/math/MathMatrix.h"

#include <cstring>

namespace fzgl {

// Selected by the index at +16 of the global kinds, which VerifyFieldObject keeps below
// kGlobalVectorCount.
const float GlobalVectorSlots[kGlobalVectorCount][4] = {};

namespace {

// These ids are turned into byte offsets by ElementAttributeOffset for the particle's element, so
// the attributes' places can differ between elements.
constexpr std::uint32_t kFoSpawnAttr = 6;
constexpr std::uint32_t kFoPositionAttr = 9;
constexpr std::uint32_t kFoFieldFrameAttr = 13;
constexpr std::uint32_t kFoOwnerAttr = 27;
// The owner keeps its rotation rows in its second matrix.
constexpr std::uint32_t kFoOwnerSecondMatrix = 80;
// The kind's own data starts here, after the kind at +4 and the pair pointer at +8.
constexpr std::uint32_t kFoData = 16;

std::int32_t FoKindOf(const std::uint8_t* o) { return EffectI32(o + 4); }
// An offset of 0 means no link and gives null instead of the address of the link itself.
std::uint8_t* FoLinkOf(std::uint8_t* field) { return EffectI32(field) ? EffectLinkTarget(field) : nullptr; }
void FoLoad4(float* out, const std::uint8_t* at) { std::memcpy(out, at, 16); }
void FoPointOf(const std::uint8_t* element, const std::uint8_t* particle, std::uint32_t id, float* out) {
    FoLoad4(out, particle + ElementAttributeOffset(element, id));
}
// The owner the particle hangs from; null when it has none (then nothing turns by it).
const std::uint8_t* FoOwnerOf(const std::uint8_t* element, const std::uint8_t* particle) {
    // The attribute holds a raw pointer, copied out bytewise so its place in the particle needs no
    // pointer alignment.
    const std::uint8_t* owner;
    std::memcpy(&owner, particle + ElementAttributeOffset(element, kFoOwnerAttr), sizeof owner);
    return owner;
}
// xyz = v.x R0 + v.y R1 + v.z R2 with rows of four floats at `rows`; w stays.
void FoTurnByRows(float* v, const std::uint8_t* rows) {
    float r[3][4];
    std::memcpy(r, rows, sizeof r);
    // The inputs are saved first because v is overwritten in place. With rows (0, 1, 0), (-1, 0,
    // 0) and (0, 0, 1), the vector (2, 0, 0) becomes (0, 2, 0).
    const float x = v[0], y = v[1], z = v[2];
    for (int c = 0; c < 3; ++c) v[c] = x * r[0][c] + y * r[1][c] + z * r[2][c];
}
void FoByOwner(float* v, const std::uint8_t* element, const std::uint8_t* particle) {
    if (const std::uint8_t* owner = FoOwnerOf(element, particle)) FoTurnByRows(v, owner + kFoOwnerSecondMatrix);
}
void FoByFrame(float* v, const std::uint8_t* element, const std::uint8_t* particle) {
    FoTurnByRows(v, particle + ElementAttributeOffset(element, kFoFieldFrameAttr));
}
// A bit mask: FoTurnBoth is the other two combined, and FoTurnAs and FoTurnOk test the bits
// separately.
enum FoTurn { FoTurnOwner = 1, FoTurnFrame = 2, FoTurnBoth = 3 };
void FoTurnAs(float* v, int turn, const std::uint8_t* element, const std::uint8_t* particle) {
    // The owner's turn comes before the frame's. Rotations do not commute, so swapping these lines
    // would change the result of the FoTurnBoth kinds.
    if (turn & FoTurnOwner) FoByOwner(v, element, particle);
    if (turn & FoTurnFrame) FoByFrame(v, element, particle);
}
void FoAdd4(float* out, const float* v) {
    for (int c = 0; c < 4; ++c) out[c] += v[c];
}

std::uint8_t* FoShape(std::uint8_t* o) { return FoLinkOf(o + kFoData); }
void FoSampleShape(std::uint8_t* shape, const float* point, float* out) { EvaluateForceField(shape, out, point); }
// Shapes i0..i1-1 of the list at `links`, each at `point`, summed into `sum`.
void FoSumShapes(std::uint8_t* links, std::uint32_t i0, std::uint32_t i1, const float* point, float* sum) {
    // Adds to what sum already holds, so callers zero it first. An empty range leaves it
    // unchanged.
    for (std::uint32_t k = i0; k < i1; ++k) {
        // Not initialised: the shape's evaluation has to write all four floats.
        float v[4];
        FoSampleShape(FoLinkOf(links + 4 * k), point, v);
        FoAdd4(sum, v);
    }
}

void FoNoBind(std::uint8_t*) {}

// Kinds 0-3, 7-9: one shape. The owner slot of kinds 7 and 8 is not written: no force
// field kind reads an owner while it is evaluated, so the value is the same without it
// and the shared record stays untouched while other blocks sample it.
template <std::uint32_t At, int Turning>
void FoApplyShape(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    // At picks the sample point and Turning the rotation, so seven kinds share this body.
    float point[4];
    FoPointOf(element, particle, At, point);
    FoSampleShape(FoShape(o), point, out);
    FoTurnAs(out, Turning, element, particle);
}
void FoApplyOwnerSpace(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    float point[4];
    FoPointOf(element, particle, kFoSpawnAttr, point);
    if (const std::uint8_t* owner = FoOwnerOf(element, particle)) {
        // Carries the spawn point through the owner's full 4 x 4 matrix before sampling. Without
        // an owner the point is used as it is.
        Matrix44 m;
        std::memcpy(m.m, owner + kFoOwnerSecondMatrix, 64);
        Vector4 in, moved;
        std::memcpy(&in, point, 16);
        Vector4Transform(&moved, &m, &in);
        std::memcpy(point, &moved, 16);
    }
    FoSampleShape(FoShape(o), point, out);
    // The owner moves the sample point but does not turn the result; the frame alone does that.
    FoByFrame(out, element, particle);
}

// Composite A (kinds 4-6): counts A, B at +16, +20, links from +24.
template <int Turning>
void FoApplyCompositeA(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    // Shapes 0 to A-1 are sampled at the position and A to B-1 at the spawn point. With A = 2 and
    // B = 5, shapes 0 and 1 use the position and 2, 3 and 4 the spawn point.
    const std::uint32_t a = EffectU32(o + kFoData), b = EffectU32(o + kFoData + 4);
    std::uint8_t* links = o + kFoData + 8;
    float position[4];
    FoPointOf(element, particle, kFoPositionAttr, position);
    std::memset(out, 0, 16);
    FoSumShapes(links, 0, a, position, out);
    // Leaves before the spawn attribute is touched: VerifyFieldObject demands that attribute only
    // when B is above A.
    if (b <= a) return;
    float spawn[4], second[4] = {};
    FoPointOf(element, particle, kFoSpawnAttr, spawn);
    FoSumShapes(links, a, b, spawn, second);
    // Turning the sum once equals turning each shape, because the rotation is linear. The position
    // part in out stays unturned.
    FoTurnAs(second, Turning, element, particle);
    FoAdd4(out, second);
}
// Kind 10: all shapes at the position, the first A alone and the rest with the owner
// (whose slot is not written, as for kind 7).
void FoApplyOwnedList(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    const std::uint32_t b = EffectU32(o + kFoData + 4);
    float position[4];
    FoPointOf(element, particle, kFoPositionAttr, position);
    std::memset(out, 0, 16);
    FoSumShapes(o + kFoData + 8, 0, b, position, out);
}
// Composite B (kinds 11, 12): counts A, B, C at +16, +20, +24, links from +28.
template <int Turning>
void FoApplyCompositeB(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    // The spawn group runs from A to C-1, so B plays no part here: A = 1, B = 2 and C = 4 sample
    // shape 0 at the position and 1 to 3 at the spawn point. Verification requires A < B <= C, so
    // that group is never empty and needs no early exit.
    const std::uint32_t a = EffectU32(o + kFoData), c = EffectU32(o + kFoData + 8);
    std::uint8_t* links = o + kFoData + 12;
    float position[4], spawn[4], second[4] = {};
    FoPointOf(element, particle, kFoPositionAttr, position);
    FoPointOf(element, particle, kFoSpawnAttr, spawn);
    std::memset(out, 0, 16);
    FoSumShapes(links, 0, a, position, out);
    FoSumShapes(links, a, c, spawn, second);
    FoTurnAs(second, Turning, element, particle);
    FoAdd4(out, second);
}
const float* FoGlobal(const std::uint8_t* o) { return GlobalVectorSlots[EffectU32(o + kFoData)]; }
template <int Turning>
void FoApplyGlobal(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    // Copied to out first so that the turn works on the caller's vector and the shared slot stays
    // as it is.
    std::memcpy(out, FoGlobal(o), 16);
    FoTurnAs(out, Turning, element, particle);
}
// The nested object may be of a nested kind itself, in which case this recurses. The link sits at
// +32.
void FoBindNested(std::uint8_t* o) { BindFieldObject(FoLinkOf(o + kFoData + 16)); }
template <int Turning>
void FoApplyNestedPlusGlobal(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* out) {
    // The nested object overwrites out, so it has to run before the global vector is added.
    // Turning applies to the global vector alone; the nested result keeps the turn of its own
    // kind.
    ApplyFieldObject(FoLinkOf(o + kFoData + 16), element, particle, out);
    float g[4];
    std::memcpy(g, FoGlobal(o), 16);
    FoTurnAs(g, Turning, element, particle);
    FoAdd4(out, g);
}

} // namespace

// Indexed by kind. The turning in each row must agree with FoTurningOf, which decides the
// attributes verification asks for.
const FieldObjectPair FieldObjectOps[kFieldObjectKindCount] = {
    {FoNoBind, FoApplyShape<kFoPositionAttr, 0>},
    {FoNoBind, FoApplyShape<kFoSpawnAttr, FoTurnOwner>},
    {FoNoBind, FoApplyShape<kFoSpawnAttr, FoTurnFrame>},
    {FoNoBind, FoApplyShape<kFoSpawnAttr, FoTurnBoth>},
    {FoNoBind, FoApplyCompositeA<FoTurnOwner>},
    {FoNoBind, FoApplyCompositeA<FoTurnFrame>},
    {FoNoBind, FoApplyCompositeA<FoTurnBoth>},
    {FoNoBind, FoApplyShape<kFoPositionAttr, 0>},
    {FoNoBind, FoApplyShape<kFoSpawnAttr, FoTurnFrame>},
    {FoNoBind, FoApplyOwnerSpace},
    {FoNoBind, FoApplyOwnedList},
    {FoNoBind, FoApplyCompositeB<FoTurnFrame>},
    {FoNoBind, FoApplyCompositeB<FoTurnBoth>},
    {FoNoBind, FoApplyGlobal<0>},
    {FoNoBind, FoApplyGlobal<FoTurnOwner>},
    {FoNoBind, FoApplyGlobal<FoTurnFrame>},
    {FoNoBind, FoApplyGlobal<FoTurnBoth>},
    {FoBindNested, FoApplyNestedPlusGlobal<0>},
    {FoBindNested, FoApplyNestedPlusGlobal<FoTurnOwner>},
    {FoBindNested, FoApplyNestedPlusGlobal<FoTurnFrame>},
    {FoBindNested, FoApplyNestedPlusGlobal<FoTurnBoth>},
};

// The pair's address is stored after its bind has run, so a nested object is bound before the one
// that holds it.
void BindFieldObject(std::uint8_t* object) {
    const FieldObjectPair* pair = &FieldObjectOps[FoKindOf(object)];
    pair->bind(object);
    std::memcpy(object + 8, &pair, sizeof pair);
}
void ApplyFieldObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* out) {
    FieldObjectOps[FoKindOf(object)].apply(object, element, particle, out);
}

// Walks the nested chain in a loop, clearing one pointer slot per object, and stops at the first
// kind without a nested link. A null link or the depth limit ends it too, so even a cyclic chain
// terminates.
void ClearFieldObjectRuntime(std::uint8_t* object) {
    for (std::uint32_t depth = 0; object && depth < kFieldObjectMaxDepth; ++depth) {
        std::memset(object + 8, 0, 8);
        if (FoKindOf(object) < FieldNestedPlusGlobal) return;
        object = FoLinkOf(object + kFoData + 16);
    }
}

namespace {

bool FoShapeOk(const MotionTreeCheck& c, const std::uint8_t* shape) {
    // The 32 bytes are checked before the item verifier gets the shape, and a null link fails
    // first.
    return shape && c.Record(shape, 32) && VerifyForceFieldItem(shape, c.begin, c.end);
}
bool FoShapeList(const MotionTreeCheck& c, const std::uint8_t* links, std::uint32_t count) {
    // The count limit comes before the size test, and the 64-bit product keeps the byte count from
    // wrapping.
    if (count > kFieldObjectMaxShapes || !c.Record(links, 4ull * count)) return false;
    for (std::uint32_t k = 0; k < count; ++k)
        if (!FoShapeOk(c, c.Link(links + 4 * k))) return false;
    return true;
}
// The attributes a turning reads.
bool FoTurnOk(const MotionTreeCheck& c, int turning) {
    // The frame needs 48 bytes because FoTurnByRows copies three rows of four floats.
    return (!(turning & FoTurnOwner) || c.Owner()) && (!(turning & FoTurnFrame) || c.Carries(kFoFieldFrameAttr, 48));
}
// Kinds 0, 7, 10, 13 and 17 turn nothing and fall to the default. Kind 9 counts as frame alone, as
// its owner matrix acts on the point.
int FoTurningOf(std::int32_t kind) {
    switch (kind) {
    case 1: case 4: case 14: case 18: return FoTurnOwner;
    case 2: case 5: case 8: case 9: case 11: case 15: case 19: return FoTurnFrame;
    case 3: case 6: case 12: case 16: case 20: return FoTurnBoth;
    default: return 0;
    }
}

} // namespace

bool VerifyFieldObject(const MotionTreeCheck& c, const std::uint8_t* o, std::uint32_t depth) {
    if (!o || depth >= kFieldObjectMaxDepth || !c.Header(o)) return false;
    const std::int32_t kind = FoKindOf(o);
    // The range test comes first, so FoTurningOf sees valid kinds only.
    if (kind < 0 || kind >= kFieldObjectKindCount || !FoTurnOk(c, FoTurningOf(kind))) return false;
    const bool position = c.Carries(kFoPositionAttr, 16), spawn = c.Carries(kFoSpawnAttr, 16);
    switch (kind) {
    case FieldAtPosition:
    case FieldOwnedAtPosition:
        // The two kinds differ in one demand: the owned one also needs the owner attribute, even
        // though its apply function does not read it.
        return position && (kind == FieldAtPosition || c.Owner()) && c.Record(o, kFoData + 4) && FoShapeOk(c, c.Link(o + kFoData));
    case FieldAtSpawnByOwner:
    case FieldAtSpawnByFrame:
    case FieldAtSpawnByOwnerFrame:
    case FieldOwnedAtSpawnByFrame:
    case FieldOwnerSpaceByFrame:
        return spawn && (kind < FieldOwnedAtSpawnByFrame || c.Owner()) && c.Record(o, kFoData + 4) &&
               FoShapeOk(c, c.Link(o + kFoData));
    case FieldCompositeByOwner:
    case FieldCompositeByFrame:
    case FieldCompositeByOwnerFrame:
    case FieldOwnedList: {
        if (!c.Record(o, kFoData + 8)) return false;
        const std::uint32_t a = EffectU32(o + kFoData), b = EffectU32(o + kFoData + 4);
        // A may equal B, leaving the second group empty; then the spawn attribute is not required.
        // The owned list needs the owner in its place, since it samples all its shapes at the
        // position.
        if (a > b || !position || (kind == FieldOwnedList ? !c.Owner() : b > a && !spawn)) return false;
        return FoShapeList(c, o + kFoData + 8, b);
    }
    case FieldCompositeBByFrame:
    case FieldCompositeBByOwnerFrame: {
        if (!c.Record(o, kFoData + 12) || !c.Owner()) return false;
        const std::uint32_t a = EffectU32(o + kFoData), b = EffectU32(o + kFoData + 4), n = EffectU32(o + kFoData + 8);
        // n, the third count, is the full number of links and therefore the one the list check
        // uses.
        return a < b && b <= n && position && spawn && FoShapeList(c, o + kFoData + 12, n);
    }
    default: // the global vector kinds, 17-20 over a nested field
        // The index is compared as unsigned, so a negative value reads as a huge one and is
        // refused.
        if (!c.Record(o, kFoData + 4) || EffectU32(o + kFoData) >= kGlobalVectorCount) return false;
        if (kind < FieldNestedPlusGlobal) return true;
        // The nested link at +32 needs 20 bytes of data. Passing depth + 1 bounds the chain, which
        // also makes a cycle fail.
        return c.Record(o, kFoData + 20) && VerifyFieldObject(c, c.Link(o + kFoData + 16), depth + 1);
    }
}

} // namespace fzgl
