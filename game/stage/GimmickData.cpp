/*
 * Keeps a copy of the stage's gimmick data and answers lookups in it, and holds a step's collision
 * events until they are delivered. Load works out where the directory and the data area lie,
 * FindAny searches the directory and checks the entry it picks, and Find falls back to a built-in
 * record, so kinds 0 to 4 always give something to read. The track functions go through Find and
 * turn seconds into frames with TrackFrame. The hit queue stands apart from this: the Queue calls
 * fill it and Flush empties it.
 */
#include "game/stage/GimmickData.h"

#include "game/stage/StageObjectData.h"

#include <cmath>
#include <cstring>

namespace {

// Four words: kind at 0, size at 4, id at 8 and, at 12, the offset from the start of the data
// area.
constexpr std::uint32_t kEntryBytes = 16;
// Each kind's smallest record: a parameter record, a track's first key, one float, the
// 36-byte parameter record.
constexpr std::uint32_t kRecordBytes[CGimmickData::kKinds] = {16, CGimmickData::kKeyBytes, CGimmickData::kKeyBytes, 4, 36};

// What Find answers with when the file has no usable record. The zeroed track key has its in-use
// bit clear, so an unknown track counts as ended at once. The float is 1000, which the last word
// of the kind 4 record holds too.
struct SGimmickDefaults {
    std::uint8_t kind0[16];
    std::uint8_t track[CGimmickData::kKeyBytes] = {};
    std::uint8_t kind3[4];
    std::uint8_t kind4[36] = {};
    SGimmickDefaults() {
        std::memset(kind0, 0xFF, sizeof kind0);
        const float far = 1000.0f;
        std::memcpy(kind3, &far, 4);
        std::memcpy(kind4 + 32, &far, 4);
    }
    const std::uint8_t* Of(std::uint32_t kind) const {
        switch (kind) {
        case 0: return kind0;
        case 1:
        case 2: return track;
        case 3: return kind3;
        case 4: return kind4;
        default: return nullptr;
        }
    }
};

const SGimmickDefaults& GimmickDefaults() {
    static const SGimmickDefaults defaults;
    return defaults;
}

const std::uint32_t g_noValue = 0xFFFFFFFFu;

// One key as ReadKey decodes it: position at byte 0, rotation in degrees at 12, frame at 24 and
// flags at 28. Flag bit 0 marks a key in use, bit 1 a loop.
struct STrackKey {
    float position[3];
    float rotation[3];
    std::uint32_t frame;
    std::uint8_t flags;
};

STrackKey ReadKey(const std::uint8_t* p) {
    STrackKey key;
    for (int k = 0; k < 3; ++k) {
        key.position[k] = StageObjectF32(p + 4 * k);
        key.rotation[k] = StageObjectF32(p + 12 + 4 * k);
    }
    key.frame = StageObjectU32(p + 24);
    key.flags = p[28];
    return key;
}

// Rotations come in as degrees and go out as radians, so 90 becomes about 1.5708. Either target
// may be null.
void PutKey(const STrackKey& key, Vector4* position, Vector4* rotation) {
    constexpr float kRadians = 0.017453292f;
    if (position != nullptr) *position = Vector4{key.position[0], key.position[1], key.position[2], 1.0f};
    if (rotation != nullptr)
        *rotation = Vector4{key.rotation[0] * kRadians, key.rotation[1] * kRadians, key.rotation[2] * kRadians, 0.0f};
}

} // namespace

bool CGimmickData::Load(const std::uint8_t* bytes, std::uint64_t size) {
    Unload();
    if (bytes == nullptr || size < 16) return false;
    const std::uint32_t values = StageObjectU16(bytes + 8), entries = StageObjectU16(bytes + 10);
    // With 3 values and 2 entries the data starts at 16 + 12 + 32 = 60, and a shorter file is
    // refused before anything is copied.
    const std::uint64_t dataStart = 16 + std::uint64_t{values} * 4 + std::uint64_t{entries} * kEntryBytes;
    if (dataStart > size) return false;
    m_bytes.assign(bytes, bytes + size);
    m_valueCount = values;
    m_entryCount = entries;
    m_dataStart = dataStart;
    return IsValid();
}

// Pointers into the file from GetValue and Find end here. Load calls this first, so a reload ends
// them too.
void CGimmickData::Unload() {
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    m_valueCount = m_entryCount = 0;
    m_dataStart = 0;
}

bool CGimmickData::IsValid() const {
    return m_bytes.size() >= 16 && StageObjectU32(m_bytes.data()) == kMagic && StageObjectU32(m_bytes.data() + 4) == kVersion;
}

const std::uint32_t* CGimmickData::GetValue(std::uint32_t i) const {
    if (i >= m_valueCount) return &g_noValue;
    return reinterpret_cast<const std::uint32_t*>(m_bytes.data() + 16 + std::uint64_t{i} * 4);
}

const std::uint8_t* CGimmickData::FindAny(std::uint32_t kind, std::uint32_t id, std::uint32_t* size) const {
    if (!IsValid() || kind >= kKinds) return nullptr;
    const std::uint8_t* directory = m_bytes.data() + 16 + std::uint64_t{m_valueCount} * 4;
    const std::uint64_t dataBytes = m_bytes.size() - m_dataStart;
    for (std::uint32_t e = 0; e < m_entryCount; ++e) {
        const std::uint8_t* entry = directory + std::uint64_t{e} * kEntryBytes;
        if (StageObjectU32(entry) != kind || StageObjectU32(entry + 8) != id) continue;
        // The offset is tested before it is subtracted, so the difference cannot wrap. With 100
        // data bytes, a 16-byte record at offset 90 fails because 16 exceeds the 10 left.
        const std::uint64_t bytes = StageObjectU32(entry + 4), offset = StageObjectU32(entry + 12);
        // The first match decides: one outside the data or too short is not found.
        if (bytes < kRecordBytes[kind] || offset > dataBytes || bytes > dataBytes - offset) return nullptr;
        if (size != nullptr) *size = static_cast<std::uint32_t>(bytes);
        return m_bytes.data() + m_dataStart + offset;
    }
    return nullptr;
}

const std::uint8_t* CGimmickData::Find(std::uint32_t kind, std::uint32_t id, std::uint32_t* size) const {
    if (const std::uint8_t* record = FindAny(kind, id, size)) return record;
    if (size != nullptr) *size = kind < kKinds ? kRecordBytes[kind] : 0;
    return GimmickDefaults().Of(kind);
}

// Kind 3 has a default, so Find does not return null here and an unknown id reads 1000.
float CGimmickData::GetFloat(std::uint32_t id) const { return StageObjectF32(Find(3, id)); }

// A NaN or negative time samples frame 0; a huge one the last key.
std::uint32_t CGimmickData::TrackFrame(float seconds) {
    // Sixty frames a second, rounded to the nearest: 0.51 s is 30.6 and gives frame 31. An
    // infinite time gives 0 as well.
    const double frames = std::isfinite(seconds) ? std::floor(double{seconds} * 60.0 + 0.5) : 0.0;
    return frames <= 0.0 ? 0u : frames >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(frames);
}

bool CGimmickData::SampleTrack(std::uint32_t kind, std::uint32_t id, float seconds, Vector4* position,
                               Vector4* rotation, bool* loop) const {
    if (kind != 1 && kind != 2) return true;
    std::uint32_t bytes = 0;
    const std::uint8_t* keys = Find(kind, id, &bytes);
    // Whole keys only, and at most 32: a 100-byte record holds 3. FindAny refuses a record shorter
    // than one key, so held is at least 1.
    const std::uint32_t held = bytes / kKeyBytes < kTrackKeys ? bytes / kKeyBytes : kTrackKeys;
    const STrackKey first = ReadKey(keys);
    if ((first.flags & 1u) == 0) return true;
    const std::uint32_t frame = TrackFrame(seconds);
    for (std::uint32_t k = 0; k < held; ++k) {
        const STrackKey cur = ReadKey(keys + k * kKeyBytes);
        const bool hasNext = k + 1 < held && (keys[(k + 1) * kKeyBytes + 28] & 1u) != 0;
        if (cur.frame == frame || !hasNext) {
            PutKey(cur, position, rotation);
            if (loop != nullptr) *loop = (cur.flags & 2u) != 0;
            // The track ends at its last key; a key met exactly in the middle goes on.
            return !hasNext;
        }
        const STrackKey next = ReadKey(keys + (k + 1) * kKeyBytes);
        if (cur.frame < frame && frame < next.frame) {
            // The strict test above keeps the divisor over zero. With keys at 30 and 60, frame 45
            // gives t 0.5. Angles are mixed as plain numbers, so going from 350 to 10 passes
            // through 180, not 0.
            const float t = static_cast<float>(frame - cur.frame) / static_cast<float>(next.frame - cur.frame);
            STrackKey mixed = cur;
            for (int c = 0; c < 3; ++c) {
                mixed.position[c] = cur.position[c] + (next.position[c] - cur.position[c]) * t;
                mixed.rotation[c] = cur.rotation[c] + (next.rotation[c] - cur.rotation[c]) * t;
            }
            PutKey(mixed, position, rotation);
            if (loop != nullptr) *loop = false;
            return false;
        }
    }
    // Only reached with a full track whose every key is before the frame.
    const STrackKey last = ReadKey(keys + (held - 1) * kKeyBytes);
    PutKey(last, position, rotation);
    if (loop != nullptr) *loop = last.frame == frame && (last.flags & 2u) != 0;
    return true;
}

std::uint32_t CGimmickData::CountTrackKeysPassed(std::uint32_t kind, std::uint32_t id, float seconds) const {
    if (kind != 1 && kind != 2) return 0;
    std::uint32_t bytes = 0;
    const std::uint8_t* keys = Find(kind, id, &bytes);
    const std::uint32_t held = bytes / kKeyBytes < kTrackKeys ? bytes / kKeyBytes : kTrackKeys;
    // With keys in use at frames 0, 30 and 60, half a second is frame 30 and counts 2 keys.
    const std::uint32_t frame = TrackFrame(seconds);
    std::uint32_t passed = 0;
    // The keys SampleTrack reads: in order, up to the first without its in-use bit.
    while (passed < held && (keys[passed * kKeyBytes + 28] & 1u) != 0 && ReadKey(keys + passed * kKeyBytes).frame <= frame)
        ++passed;
    return passed;
}

std::uint32_t CGimmickData::GetTrackKeyFrame(std::uint32_t kind, std::uint32_t id, std::uint32_t k) const {
    if (kind != 1 && kind != 2) return UINT32_MAX;
    std::uint32_t bytes = 0;
    const std::uint8_t* keys = Find(kind, id, &bytes);
    const std::uint32_t held = bytes / kKeyBytes < kTrackKeys ? bytes / kKeyBytes : kTrackKeys;
    // Each key up to k is tested, so a key behind an unused one is not found. The held test comes
    // first to keep the read inside the record.
    for (std::uint32_t i = 0; i <= k; ++i)
        if (i >= held || (keys[i * kKeyBytes + 28] & 1u) == 0) return UINT32_MAX;
    return ReadKey(keys + k * kKeyBytes).frame;
}

void CStageObjectHitQueue::Setup(Accepts accepts, void* context) {
    m_accepts = accepts;
    m_context = context;
    Reset();
}

bool CStageObjectHitQueue::Take(std::uint32_t bytes) {
    // Each node starts at a multiple of 16: a hit leaves m_used at 24 and the next one starts at
    // 32. So 96 hits or 64 touches fill the arena before a node array is full. A failed call
    // leaves m_used alone.
    const std::uint32_t at = (m_used + 15u) & ~15u;
    if (at > kArenaBytes || bytes > kArenaBytes - at) return false;
    m_used = at + bytes;
    return true;
}

bool CStageObjectHitQueue::QueueHit(std::int32_t object, std::int32_t collider, std::int32_t kind) {
    // Only hits of kind 5 ask the gimmick; an unanswered one is not queued but not lost.
    if (kind == 5 && m_accepts != nullptr && !m_accepts(m_context, object, collider, kind, false)) return true;
    if (m_hitCount >= kMaxNodes || !Take(kHitBytes)) return false;
    // Stored as kind 5 with a zero vector, whatever kind came in.
    m_hits[m_hitCount++] = SNode{Vector4{0.0f, 0.0f, 0.0f, 0.0f}, object, collider, 5, false};
    return true;
}

bool CStageObjectHitQueue::QueueTouch(std::int32_t object, std::int32_t collider, std::int32_t kind,
                                      const Vector4& vector) {
    if (m_accepts != nullptr && !m_accepts(m_context, object, collider, kind, true)) return true;
    if (m_touchCount >= kMaxNodes || !Take(kTouchBytes)) return false;
    m_touches[m_touchCount++] = SNode{vector, object, collider, 0, true};
    return true;
}

void CStageObjectHitQueue::Flush(Deliver deliver, void* context) {
    if (deliver != nullptr) {
        // Counting down gives the newest first. A hit queued from inside deliver is not delivered,
        // since the Reset below drops it.
        for (std::uint32_t i = m_hitCount; i-- > 0;) deliver(context, m_hits[i]);
        for (std::uint32_t i = m_touchCount; i-- > 0;) deliver(context, m_touches[i]);
    }
    Reset();
}

void CStageObjectHitQueue::Reset() {
    m_hitCount = m_touchCount = 0;
    m_used = 0;
}
