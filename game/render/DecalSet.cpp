/*
 * Turns the bytes of a decal file into an array of records, then each frame writes the ones in
 * view in the form the GPU reads. ReadFile unpacks the container and hands item 0 to ReadRecords,
 * which checks the sizes before it decodes anything. CollectVisible walks the stored array in
 * order, drops what the culling object rejects, and has MakeDecalGpuRecord build each output
 * entry. Both readers clear the set first, so a failed read leaves it empty rather than holding
 * the previous decals.
 */
#include "game/render/DecalSet.h"

#include "engine/collision/ShapeOps.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathScalar.h"
#include "engine/math/MathVector.h"
#include "game/main/PackedContainer.h"

#include <cmath>
#include <cstring>

namespace {

std::uint16_t DecalU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t DecalU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Moves the bits through an integer and memcpy, so p needs no float alignment.
float DecalF32(const std::uint8_t* p) {
    const std::uint32_t bits = DecalU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
Vector4 DecalVector(const std::uint8_t* p, float w) { return {DecalF32(p), DecalF32(p + 4), DecalF32(p + 8), w}; }

// Bytes 12 to 15 and 44 to 47 are skipped, since w is supplied here: 1 for a position, 0 for a
// size. Bytes 90 to 95 are not read either.
void ReadDecal(const std::uint8_t* r, SDecalRecord* d) {
    d->centre = DecalVector(r, 1.0f);
    d->rotation = {DecalF32(r + 16), DecalF32(r + 20), DecalF32(r + 24), DecalF32(r + 28)};
    d->halfExtents = DecalVector(r + 32, 0.0f);
    for (std::uint32_t i = 0; i < CDecalSet::kTextures; ++i) {
        d->weights[i] = DecalF32(r + 48 + 4 * i);
        // The cast restores the sign: stored 0xFFFF becomes -1, which marks the texture as unused.
        d->textureIndices[i] = static_cast<std::int16_t>(DecalU16(r + 80 + 2 * i));
    }
    d->overallWeight = DecalF32(r + 64);
    d->angleDegrees = DecalF32(r + 68);
    d->valueP = DecalU32(r + 72);
    d->valueQ = DecalU32(r + 76);
    d->kind = DecalU16(r + 88);
}

} // namespace

bool CDecalSet::ReadRecords(const std::uint8_t* item, std::size_t size) {
    Clear();
    if (item == nullptr || size < kHeaderBytes) return false;
    // The sum below is done in 64 bits, so it cannot wrap. A count of 3 needs 16 + 3 * 96 = 304
    // bytes.
    const std::uint32_t count = DecalU16(item + 10);
    // The frame's buffers hold 1024 decals: a larger set is refused, not cut.
    if (count > kMaxDecals || kHeaderBytes + std::uint64_t{count} * kRecordBytes > size) return false;
    if (count == 0) return true;
    m_records = std::make_unique<SDecalRecord[]>(count);
    for (std::uint32_t i = 0; i < count; ++i) ReadDecal(item + kHeaderBytes + i * kRecordBytes, &m_records[i]);
    m_count = count;
    return true;
}

bool CDecalSet::ReadFile(std::uint8_t* file, std::size_t size) {
    Clear();
    CPackedContainer container;
    if (file == nullptr) return false;
    (void)container.Attach(0, file, size);
    if (container.GetCountHeld() == 0) return false;
    const std::uint8_t* item = container.GetItem(0);
    const std::uint32_t itemSize = container.GetItemSize(0);
    const bool read = item != nullptr && ReadRecords(item, itemSize);
    // Releasing here is fine because ReadRecords has decoded the values into its own array.
    container.Release();
    return read;
}

void CDecalSet::Clear() {
    m_records.reset();
    m_count = 0;
}

void MakeDecalGpuRecord(const SDecalRecord& decal, SDecalGpuRecord* out) {
    fzgl::S_ORIENTED_BOX box;
    fzgl::SetOrientedBoxFromRotation(&box, decal.centre, decal.rotation, decal.halfExtents);
    out->box[0] = box.centre;
    for (std::uint32_t i = 0; i < 3; ++i) out->box[1 + i] = box.axis[i];
    out->box[4] = box.halfExtents;
    out->kind = decal.kind;
    // The shader takes a point into the box's unit space through the inverse of the box's
    // full transform; its first three columns suffice for a point of w 1.
    const Vector4 scale{2.0f * decal.halfExtents.x, 2.0f * decal.halfExtents.y, 2.0f * decal.halfExtents.z, 0.0f};
    Matrix44 placed, inverse;
    Matrix44FromScaleRotationTranslation(&placed, &scale, &decal.rotation, &decal.centre);
    Matrix44InverseCopy(&inverse, &placed);
    // Each row is a column of the inverse, with the translation from m[3] in w, so a dot product
    // with (x, y, z, 1) gives one coordinate.
    for (std::uint32_t j = 0; j < 3; ++j)
        out->parameters[j] = {inverse.m[0][j], inverse.m[1][j], inverse.m[2][j], inverse.m[3][j]};
    float indices[4], weights[4];
    for (std::uint32_t i = 0; i < CDecalSet::kTextures; ++i) {
        indices[i] = static_cast<float>(decal.textureIndices[i]);
        // An unused texture gets weight 0 whatever the file says. Otherwise the two weights
        // multiply: 0.5 overall and 0.8 for the texture give 0.4.
        weights[i] = decal.textureIndices[i] >= 0 ? decal.overallWeight * decal.weights[i] : 0.0f;
    }
    out->parameters[3] = {indices[0], indices[1], indices[2], indices[3]};
    out->parameters[4] = {weights[0], weights[1], weights[2], weights[3]};
    out->parameters[5] = {CosApprox(decal.angleDegrees * (3.14159265f / 180.0f)), static_cast<float>(decal.valueP),
                          static_cast<float>(decal.valueQ), 0.0f};
}

std::uint32_t CDecalSet::CollectVisible(const Vector4& eye, const IDecalCulling& culling, SDecalGpuRecord* out) const {
    std::uint32_t k = 0;
    bool near = false;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const SDecalRecord& decal = m_records[i];
        // The half diagonal encloses the box under any rotation: half extents 3, 4, 12 give radius
        // 13.
        const float radius = Vector3Length(&decal.halfExtents);
        // A box of no size or of broken numbers meets nothing.
        if (!(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(decal.centre.x) ||
            !std::isfinite(decal.centre.y) || !std::isfinite(decal.centre.z))
            continue;
        if (culling.IsSphereCulled(decal.centre, radius)) continue;
        const Vector4 offset{decal.centre.x - eye.x, decal.centre.y - eye.y, decal.centre.z - eye.z, 0.0f};
        // Measured to the centre, not the box's surface; exactly 8000 still counts as near.
        if (!(Vector3Length(&offset) > kFarDistance)) near = true;
        MakeDecalGpuRecord(decal, &out[k++]);
    }
    // One near decal keeps the far ones too. When 0 is returned, out may still have been written
    // to.
    return near ? k : 0;
}
