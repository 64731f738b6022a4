#pragma once
// A stage's fixed decals: oriented boxes whose four textures change the G-buffer where
// the box meets the scene. The set is read from item 0 of the decal file (a 16-byte
// header whose u16 at byte 10 counts the 96-byte records that follow), and each frame the
// decals in view are turned into the records the clustered decal passes read.
#include "engine/math/MathTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct SDecalRecord {
    Vector4 centre;      // w not read
    Quaternion rotation;
    Vector4 halfExtents; // w not read
    float weights[4];
    float overallWeight;
    float angleDegrees;
    std::uint32_t valueP, valueQ;
    std::int16_t textureIndices[4]; // negative: that texture is not used
    std::uint16_t kind;
};

// What the GPU reads of one decal: the box (centre, three axes, half extents), its kind,
// and six parameter rows (the first three columns of the box's inverse transform, the
// texture indices, the texture weights, then cos(angle), P and Q).
struct SDecalGpuRecord {
    Vector4 box[5];
    std::uint32_t kind;
    Vector4 parameters[6];
};

// The view's sphere test the decals are culled by: true when the sphere is not seen.
class IDecalCulling {
public:
    virtual bool IsSphereCulled(const Vector4& centre, float radius) const = 0;

protected:
    ~IDecalCulling() = default;
};

class CDecalSet {
public:
    static constexpr std::uint32_t kMaxDecals = 1024;
    static constexpr std::uint32_t kHeaderBytes = 16;
    static constexpr std::uint32_t kRecordBytes = 96;
    static constexpr std::uint32_t kTextures = 4;
    // Decals farther than this from the eye count as far; a frame whose decals in view
    // are all far draws none.
    static constexpr float kFarDistance = 8000.0f;

    // Item 0's bytes. False, and no decals, when the header is short, the count exceeds
    // what a frame's buffers hold, or the records run past the item.
    bool ReadRecords(const std::uint8_t* item, std::size_t size);
    // The whole decal file (a packed container of kind 0): item 0's records; items 1..4,
    // the textures, are the caller's.
    bool ReadFile(std::uint8_t* file, std::size_t size);
    void Clear();

    std::uint32_t GetCount() const { return m_count; }
    const SDecalRecord& GetRecord(std::uint32_t i) const { return m_records[i]; }

    // The decals in view, in file order, into out (room for kMaxDecals); the count, or 0
    // when every decal in view is far.
    std::uint32_t CollectVisible(const Vector4& eye, const IDecalCulling& culling, SDecalGpuRecord* out) const;

private:
    std::unique_ptr<SDecalRecord[]> m_records;
    std::uint32_t m_count = 0;
};

void MakeDecalGpuRecord(const SDecalRecord& decal, SDecalGpuRecord* out);
