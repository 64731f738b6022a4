/*
 * Checks a block of packed keyframes once, then samples poses from it in place without copying.
 * Attach proves that the index table and the keys lie inside the block, which lets the later reads
 * go without length checks. Sampling finds the channel's run of keys within a track, blends the
 * two keys around the time and writes a matrix.
 */
#include "game/action/KeyframeTracks.h"

#include <cmath>

#include "engine/math/Math.h"
#include "platform/Assert.h"

namespace {

std::uint16_t KeyframeReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::int16_t KeyframeReadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(KeyframeReadU16(p)); }

std::uint32_t KeyframeReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The low 12 bits limit times to 0..4095 frames. A first word of 0x3012 means frame 18, channel 3.
float KeyframeTime(const std::uint8_t* key) { return static_cast<float>(KeyframeReadU16(key) & 0x0FFFu); }

std::uint32_t KeyframeChannel(const std::uint8_t* key) { return KeyframeReadU16(key) >> 12; }

Quaternion KeyframeRotation(const std::uint8_t* key) {
    return Quaternion{KeyframeReadI16(key + 2) / 10000.0f, KeyframeReadI16(key + 4) / 10000.0f,
                      KeyframeReadI16(key + 6) / 10000.0f, KeyframeReadI16(key + 8) / 10000.0f};
}

Vector4 KeyframeTranslation(const std::uint8_t* key) {
    return Vector4{static_cast<float>(KeyframeReadI16(key + 10)), static_cast<float>(KeyframeReadI16(key + 12)),
                   static_cast<float>(KeyframeReadI16(key + 14)), 1.0f};
}

}  // namespace

bool KeyframeTrackSet::Attach(const std::uint8_t* block, std::size_t length) {
    // Dropping the old block first means a refused one leaves the set empty, not still on the
    // earlier data.
    Detach();
    if (block == nullptr || length < 4) return false;
    const std::uint64_t count = KeyframeReadU32(block);
    const std::uint64_t tableEnd = 4 + (count + 1) * 2;
    // The table ends at 2 * count + 6; adding 15 and masking rounds that up to a multiple of 16.
    // Count 5 ends at 16 and stays there, count 6 ends at 18 and moves to 32. The 64-bit sums keep
    // a huge count from wrapping past the length test.
    const std::uint64_t keysOffset = (count * 2 + 21) & ~std::uint64_t{15};
    if (tableEnd > length || keysOffset > length) return false;
    const std::uint8_t* table = block + 4;
    std::uint16_t previous = 0;
    for (std::uint64_t i = 0; i <= count; ++i) {
        const std::uint16_t start = KeyframeReadU16(table + i * 2);
        if (start < previous) return false;
        previous = start;
    }
    // The last start index ends every track, so it bounds every key read.
    if (keysOffset + std::uint64_t{previous} * kKeyBytes > length) return false;
    m_block = block;
    m_count = static_cast<std::uint32_t>(count);
    m_indexTable = table;
    m_keys = block + keysOffset;
    return true;
}

void KeyframeTrackSet::Detach() {
    m_block = nullptr;
    m_count = 0;
    m_indexTable = nullptr;
    m_keys = nullptr;
}

std::uint16_t KeyframeTrackSet::GetTrackStart(std::uint32_t track) const {
    // track may equal the count, because the table's extra last entry is the end of the last
    // track.
    OVT_ASSERT(track <= m_count && m_indexTable != nullptr);
    return KeyframeReadU16(m_indexTable + std::size_t{track} * 2);
}

const std::uint8_t* KeyframeTrackSet::GetKey(std::uint32_t index) const { return m_keys + std::size_t{index} * kKeyBytes; }

void SampleKeyframeTrack(const KeyframeTrackSet& set, Matrix44* out, std::int32_t track, float time,
                         std::uint32_t channel) {
    Matrix44Identity(out);
    // An empty set has a track count of 0, so it returns here before its null table is read.
    if (track < 0 || static_cast<std::uint32_t>(track) >= set.GetTrackCount()) return;
    const std::uint32_t begin = set.GetTrackStart(static_cast<std::uint32_t>(track));
    const std::uint32_t end = set.GetTrackStart(static_cast<std::uint32_t>(track) + 1);
    std::uint32_t first = begin;
    while (first < end && KeyframeChannel(set.GetKey(first)) != channel) ++first;
    // Only the first unbroken run of the channel is used; keys of the same channel after another
    // channel's are not seen.
    if (first == end) return;
    std::uint32_t runEnd = first + 1;
    while (runEnd < end && KeyframeChannel(set.GetKey(runEnd)) == channel) ++runEnd;

    // The last key is the default, so a time before the first key also gives the last pose, as
    // does a run of one key.
    const std::uint8_t* pose = set.GetKey(runEnd - 1);
    Quaternion rotation = KeyframeRotation(pose);
    Vector4 translation = KeyframeTranslation(pose);
    for (std::uint32_t k = first; k + 1 < runEnd; ++k) {
        const std::uint8_t* a = set.GetKey(k);
        const std::uint8_t* b = set.GetKey(k + 1);
        const float ta = KeyframeTime(a), tb = KeyframeTime(b);
        // The half-open test gives a time on a key to the pair that starts there. It also skips
        // pairs with equal times, so the division below never has a zero divisor. Keys at 10 and
        // 20 with time 15 give u = 0.5.
        if (!(ta <= time && time < tb)) continue;
        const float u = (time - ta) / (tb - ta);
        rotation = KeyframeRotation(a);
        translation = KeyframeTranslation(a);
        // On the first key itself its pose is kept exactly, with no blend.
        if (std::fabs(u) > mathconst::kEpsilon) {
            const Quaternion qb = KeyframeRotation(b);
            QuaternionSlerp(&rotation, &rotation, &qb, u);
            const Vector4 pb = KeyframeTranslation(b);
            translation = Vector4{(1.0f - u) * translation.x + u * pb.x, (1.0f - u) * translation.y + u * pb.y,
                                  (1.0f - u) * translation.z + u * pb.z, 1.0f};
        }
        break;
    }
    Matrix44FromQuaternionTranslation(out, &rotation, &translation);
}
