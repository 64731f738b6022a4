#pragma once
// Keyframe tracks that place attached objects, read in place from a block of archive
// data: a u32 track count, a u16 start-index table of count + 1 entries (track n's keys
// are [start[n], start[n + 1])), then 16-byte keys from the first 16-byte boundary
// after the table. A key: u16 (low 12 bits time in frames, high 4 bits channel),
// i16 quaternion x, y, z, w (/ 10000), i16 translation x, y, z.
#include <cstddef>
#include <cstdint>

struct Matrix44;

class KeyframeTrackSet {
public:
    static constexpr std::size_t kKeyBytes = 16;

    // Takes the block only when its count, index table and every key range lie within
    // length bytes and the start indices never decrease; otherwise the set is left
    // empty and false comes back. The block must outlive the set.
    bool Attach(const std::uint8_t* block, std::size_t length);
    void Detach();

    const std::uint8_t* GetBlock() const { return m_block; }
    std::uint32_t GetTrackCount() const { return m_count; }
    std::uint16_t GetTrackStart(std::uint32_t track) const;
    // The key's 16 bytes; the index must lie below the last start index.
    const std::uint8_t* GetKey(std::uint32_t index) const;

private:
    const std::uint8_t* m_block = nullptr;
    std::uint32_t m_count = 0;
    const std::uint8_t* m_indexTable = nullptr;
    const std::uint8_t* m_keys = nullptr;
};

// The pose of the track's channel at time (frames), between the two keys around it;
// the run's last key outside them. Identity for a missing track or channel.
void SampleKeyframeTrack(const KeyframeTrackSet& set, Matrix44* out, std::int32_t track, float time,
                         std::uint32_t channel);
