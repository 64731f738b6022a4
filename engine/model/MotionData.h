#pragma once
// One loaded motion file: a joint table, track headers with key frame numbers, and key
// segments that each hold a cubic of a 3-vector in packed 32-byte form, all in one
// block. Every track, key count and segment index is checked on loading, so sampling
// an entry below the entry count never reads outside the block.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class IInputStream;
class IMemoryAllocator;

constexpr std::uint32_t kTagMotionFile = 0x4732415F; // "_A2G"

// A pose's joint transform: scale (the fourth word keeps the bind record's parent),
// rotation, translation (w = 1).
struct S_JOINT_TRANSFORM {
    Vector4 scale;
    Quaternion rotation;
    Vector4 translation;
};
static_assert(sizeof(S_JOINT_TRANSFORM) == 48);

// Track kinds.
constexpr std::uint16_t kTrackRotation = 0;
constexpr std::uint16_t kTrackTranslation = 1;
constexpr std::uint16_t kTrackScale = 2;

Quaternion RotationVectorToQuaternion(const Vector4& v);
// One coefficient word as a vector (w = 0).
Vector4 DecodeCoefficientWord(std::uint64_t word);

class CMotionData2 final : public CResource {
public:
    // A motion with one reference, or null with nothing left allocated. Null
    // allocator: the system's.
    static CMotionData2* CreateFromStream(IInputStream* stream, IMemoryAllocator* allocator);
    void Destroy() override;

    // 16.16 frame time of seconds: negative counts as 0, capped at the frame count.
    std::uint32_t TimeToFrame16(float seconds) const;
    bool SampleTranslation(Vector4* out, std::uint32_t jointId, float seconds) const;
    void SampleJointTracks(std::uint32_t entry, std::uint32_t time16, Vector4* rotation, Vector4* translation,
                           float* scaleX, float* scaleY, float* scaleZ) const;
    // Missing tracks leave their part of out unchanged.
    void SampleJointTransform(S_JOINT_TRANSFORM* out, std::uint32_t entry, std::uint32_t time16) const;
    void EvaluateTrack(Vector4* out, const std::uint8_t* track, std::uint32_t time16) const;

    std::uint32_t EntryJointId(std::uint32_t entry) const { return (m_jointTable[entry] >> 4) & 0xFFF; }
    std::uint32_t EntryTrackCount(std::uint32_t entry) const { return m_jointTable[entry] & 15; }
    // The entry's first track header.
    const std::uint8_t* EntryTracks(std::uint32_t entry) const { return m_tracks + 4ull * (m_jointTable[entry] >> 16); }
    static std::uint16_t TrackKind(const std::uint8_t* track) { return static_cast<std::uint16_t>(track[0] | track[1] << 8); }
    static std::uint16_t TrackKeyCount(const std::uint8_t* track) {
        return static_cast<std::uint16_t>(track[2] | track[3] << 8);
    }
    static const std::uint8_t* NextTrack(const std::uint8_t* track) {
        return track + 8 + 4 * ((TrackKeyCount(track) + 1u) / 2);
    }

    IMemoryAllocator* m_allocator = nullptr;
    float m_frameRate = 0.0f;
    std::uint16_t m_frameCount = 0;
    std::uint16_t m_jointWordLow = 0;
    std::uint16_t m_entryCount = 0;
    std::uint32_t m_mappingMarker = 0; // 0x7FFFFFFF: ids go through the skeleton's id map
    std::uint8_t m_flags = 0;
    const std::uint32_t* m_jointTable = nullptr;
    const std::uint8_t* m_tracks = nullptr;
    const std::uint64_t* m_keys = nullptr;
    std::uint32_t m_trackBytes = 0;
    std::uint32_t m_keyCount = 0;

private:
    CMotionData2() = default;
    ~CMotionData2() override = default;
    bool CheckTracks() const;
};

} // namespace fzgl
