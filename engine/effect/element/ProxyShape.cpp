/*
 * Gives a particle's proxy shape one set of operations over five record layouts: sizes, a local
 * matrix, placement from a matrix, and creation through the installed service. A record opens with
 * its byte size at 0, its kind at 4 and an operation pointer at 8, and the shape data follows from
 * byte 16. ConstructProxyShape fills a new record, while a loaded one has to pass VerifyProxyShape
 * first, because the dispatchers index ProxyShapeOpTable by the stored kind without a range check.
 * Without a service, creation returns 0.
 */
#include "engine/effect/element/ProxyShape.h"

#include "engine/collision/ShapeOps.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"

#include <cstring>

namespace fzgl {

namespace {

IParticleProxyService* g_psService = nullptr;

constexpr std::uint32_t kPsData = 16;
std::int32_t PsShapeKind(const std::uint8_t* s) { return EffectI32(s + 4); }
Vector4 PsLoad(const std::uint8_t* at) {
    Vector4 v;
    std::memcpy(&v, at, 16);
    return v;
}
void PsStore(std::uint8_t* at, const Vector4& v) { std::memcpy(at, &v, 16); }
void PsStoreF(std::uint8_t* at, float v) { SetEffectF32(at, v); }
// The w is 0 whatever the matrix holds there, and it ends up in the stored centre.
Vector4 PsRow3(const Matrix44* m) { return Vector4{m->m[3][0], m->m[3][1], m->m[3][2], 0.0f}; }

// The box's record is the collision library's oriented box from byte 16.
S_ORIENTED_BOX PsLoadBox(const std::uint8_t* s) {
    S_ORIENTED_BOX box;
    std::memcpy(&box, s + kPsData, sizeof box);
    return box;
}
Quaternion PsRotationOf(const Matrix44* m) {
    Quaternion q;
    QuaternionFromMatrix(&q, m);
    return q;
}
void PsPlaced(Matrix44* out, const Quaternion& q, const Vector4& at) {
    Matrix44 r;
    Matrix44FromQuaternion(&r, &q);
    Matrix44Translate(out, &r, &at);
}

std::uint32_t BoxCount(const std::uint8_t*) { return 3; }
// The record keeps half extents at bytes 80, 84 and 88, so a stored 5 is reported as an edge of
// 10. An index outside 0 to 2 gives 0.
float BoxSize(const std::uint8_t* s, std::int32_t i) {
    return i >= 0 && i < 3 ? 2.0f * EffectF32(s + 80 + 4 * i) : 0.0f;
}
void BoxMatrix(const std::uint8_t* s, Matrix44* out) {
    Quaternion q;
    GetBoxOrientation(PsLoadBox(s), &q);
    PsPlaced(out, q, PsLoad(s + kPsData));
}
// The box is loaded and written back whole, which carries the half extents through: the matrix
// supplies just the rotation and the centre.
void BoxFromMatrix(std::uint8_t* s, const Matrix44* m) {
    S_ORIENTED_BOX box = PsLoadBox(s);
    SetOrientedBoxRotation(&box, PsRotationOf(m));
    box.centre = PsRow3(m);
    std::memcpy(s + kPsData, &box, sizeof box);
}
std::uint64_t BoxProxy(const std::uint8_t* s, std::uint32_t index) {
    return g_psService ? g_psService->CreateBoxProxy(s + kPsData, index) : 0;
}

std::uint32_t PsOneSize(const std::uint8_t*) { return 1; }
// The radius comes back as stored, not doubled like the box's half extents, and the index is
// ignored.
float SphereSize(const std::uint8_t* s, std::int32_t) { return EffectF32(s + 32); }
void SphereMatrix(const std::uint8_t* s, Matrix44* out) {
    Matrix44Identity(out);
    const Vector4 c = PsLoad(s + kPsData);
    out->m[3][0] = c.x, out->m[3][1] = c.y, out->m[3][2] = c.z, out->m[3][3] = 1.0f;
}
void SphereFromMatrix(std::uint8_t* s, const Matrix44* m) { PsStore(s + kPsData, PsRow3(m)); }
std::uint64_t SphereProxy(const std::uint8_t* s, std::uint32_t index) {
    return g_psService ? g_psService->CreateSphereProxy(s + kPsData, index) : 0;
}

// The axial shapes keep centre, axis, radius and height: the axis is turned as the
// collision library turns a cylinder's.
S_CYLINDER PsLoadAxial(const std::uint8_t* s) {
    // Centre and axis are filled in and the rest stays zero, so this cylinder must not be copied
    // back over a record; AxialFromMatrix stores the two fields separately.
    S_CYLINDER c{};
    c.centre = PsLoad(s + kPsData);
    c.axis = PsLoad(s + 32);
    return c;
}
std::uint32_t AxialCount(const std::uint8_t*) { return 2; }
// Index 0 is the diameter, twice the radius at 48, and index 1 the height at 52 as stored: the
// defaults 5 and 10 both read as 10.
float AxialSize(const std::uint8_t* s, std::int32_t i) {
    return i == 0 ? 2.0f * EffectF32(s + 48) : i == 1 ? EffectF32(s + 52) : 0.0f;
}
void AxialMatrix(const std::uint8_t* s, Matrix44* out) {
    Quaternion q;
    GetAxisOrientation(PsLoadAxial(s), &q);
    PsPlaced(out, q, PsLoad(s + kPsData));
}
void AxialFromMatrix(std::uint8_t* s, const Matrix44* m) {
    S_CYLINDER c = PsLoadAxial(s);
    SetCylinderRotation(&c, PsRotationOf(m));
    PsStore(s + 32, c.axis);
    PsStore(s + kPsData, PsRow3(m));
}
std::uint64_t AxialProxyA(const std::uint8_t* s, std::uint32_t index) {
    return g_psService ? g_psService->CreateAxialProxyA(s + kPsData, index) : 0;
}
std::uint64_t AxialProxyB(const std::uint8_t* s, std::uint32_t index) {
    return g_psService ? g_psService->CreateAxialProxyB(s + kPsData, index) : 0;
}

float ThicknessSize(const std::uint8_t* s, std::int32_t) { return EffectF32(s + kPsData); }
void PsIdentityMatrix(const std::uint8_t*, Matrix44* out) { Matrix44Identity(out); }
void PsNoFromMatrix(std::uint8_t*, const Matrix44*) {}
// The thickness serves the GPU depth collision only: never a proxy.
std::uint64_t PsNoProxy(const std::uint8_t*, std::uint32_t) { return 0; }

} // namespace

// The kind is the row index, so a new or moved kind needs the same change here, in the enum and in
// kProxyShapeBytes.
const ProxyShapeOps ProxyShapeOpTable[kProxyShapeKindCount] = {
    {BoxCount, BoxSize, BoxMatrix, BoxFromMatrix, BoxProxy},
    {PsOneSize, SphereSize, SphereMatrix, SphereFromMatrix, SphereProxy},
    {AxialCount, AxialSize, AxialMatrix, AxialFromMatrix, AxialProxyA},
    {AxialCount, AxialSize, AxialMatrix, AxialFromMatrix, AxialProxyB},
    {PsOneSize, ThicknessSize, PsIdentityMatrix, PsNoFromMatrix, PsNoProxy},
};

void SetParticleProxyService(IParticleProxyService* service) { g_psService = service; }
IParticleProxyService* GetParticleProxyService() { return g_psService; }

// The kind at byte 4 must already be written and within the table, since it picks the row.
void BindShape(std::uint8_t* shape) {
    const ProxyShapeOps* ops = &ProxyShapeOpTable[PsShapeKind(shape)];
    std::memcpy(shape + 8, &ops, sizeof ops);
}

void ConstructProxyShape(std::uint8_t* shape, ProxyShapeKind kind) {
    std::memset(shape, 0, kProxyShapeBytes[kind]);
    SetEffectU32(shape, kProxyShapeBytes[kind]);
    SetEffectU32(shape + 4, static_cast<std::uint32_t>(kind));
    BindShape(shape);
    switch (kind) {
    case ProxyBox:
        // Bytes 32, 52 and 72 are the diagonal of the three 16-byte axes, giving an unrotated box.
        for (int a = 0; a < 3; ++a) PsStoreF(shape + 32 + 16 * a + 4 * a, 1.0f);
        for (int a = 0; a < 3; ++a) PsStoreF(shape + 80 + 4 * a, 5.0f);
        break;
    case ProxySphere: PsStoreF(shape + 32, 10.0f); break;
    case ProxyAxialA:
    case ProxyAxialB:
        PsStoreF(shape + 36, 1.0f);
        PsStoreF(shape + 48, 5.0f);
        PsStoreF(shape + 52, 10.0f);
        break;
    case ProxyThickness: PsStoreF(shape + kPsData, 10.0f); break;
    }
}

std::uint32_t GetProxyShapeSizeCount(const std::uint8_t* s) { return ProxyShapeOpTable[PsShapeKind(s)].getSizeCount(s); }
float GetProxyShapeSize(const std::uint8_t* s, std::int32_t i) { return ProxyShapeOpTable[PsShapeKind(s)].getSize(s, i); }
void GetProxyShapeLocalMatrix(const std::uint8_t* s, Matrix44* out) { ProxyShapeOpTable[PsShapeKind(s)].getLocalMatrix(s, out); }
void SetProxyShapeFromMatrix(std::uint8_t* s, const Matrix44* m) { ProxyShapeOpTable[PsShapeKind(s)].setFromMatrix(s, m); }
std::uint64_t CreateProxyShapeProxy(const std::uint8_t* s, std::uint32_t managerIndex) {
    return ProxyShapeOpTable[PsShapeKind(s)].createProxy(s, managerIndex);
}

// Eight bytes must exist before size and kind can be read. Then both the bytes at hand and the
// record's own size must cover the kind: a sphere needs 48, so 40 in either place is refused.
bool VerifyProxyShape(const std::uint8_t* shape, std::uint64_t bytes) {
    if (bytes < 8) return false;
    const std::int32_t kind = PsShapeKind(shape);
    return kind >= 0 && kind < kProxyShapeKindCount && bytes >= kProxyShapeBytes[kind] && EffectU32(shape) >= kProxyShapeBytes[kind];
}

} // namespace fzgl
