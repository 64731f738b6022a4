/*
 * Loads a motion from a stream into one memory block and evaluates its tracks at a given time.
 * Loading checks the header, sizes the block, fills the joint table, track data and curve
 * segments, then runs CheckTracks before handing the motion out. The sampling methods walk the
 * same tables without bounds checks, so they depend on that pass. Times in seconds become frame
 * numbers with 16 fraction bits, which select a segment of four packed coefficient words; the
 * cubic they form gives a rotation vector, translation or scale.
 */
#include "engine/model/MotionData.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/math/MathScalar.h"
#include "engine/model/ModelData.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

// 64 MiB. The counts that decide the block size come from the file, so this bounds the allocation
// they can ask for.
constexpr std::uint64_t kMotionSizeCeiling = 64ull << 20;

// Builds the value byte by byte, lowest byte first, so neither the alignment of p nor the host's
// byte order matters.
std::uint32_t MotionLoadU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// 2^(e - 15) for the sixteen exponents: a product by a power of two is exact, as the
// scaling it replaces.
constexpr float kMotionExponentScale[16] = {
    1.0f / 32768, 1.0f / 16384, 1.0f / 8192, 1.0f / 4096, 1.0f / 2048, 1.0f / 1024, 1.0f / 512, 1.0f / 256,
    1.0f / 128,   1.0f / 64,    1.0f / 32,   1.0f / 16,   1.0f / 8,    1.0f / 4,    1.0f / 2,   1.0f};

// Example: a field of 0xFFFFF becomes 0xFFFFF000 after the left shift and -1 after the right one.
// Values run from -524288 to 524287 before scaling, and the left shift also drops the neighbouring
// fields' bits.
float MotionComponent(std::uint64_t word, int shift, float scale) {
    // Shifting the 20-bit field to the top of a signed word extends its sign.
    const std::int32_t value = static_cast<std::int32_t>(static_cast<std::uint32_t>(word >> shift) << 12) >> 12;
    return static_cast<float>(value) * scale;
}

} // namespace

// The top 4 bits choose a scale shared by all three components; x, y and z follow as 20-bit fields
// from high to low. With exponent 5 the scale is 1/1024, so a field of 512 decodes to 0.5. The
// shift by 60 leaves 0 to 15, which always fits the table.
Vector4 DecodeCoefficientWord(std::uint64_t word) {
    const float scale = kMotionExponentScale[word >> 60];
    return Vector4{MotionComponent(word, 40, scale), MotionComponent(word, 20, scale), MotionComponent(word, 0, scale),
                   0.0f};
}

// The vector's direction is the axis and its length the angle in radians. For (pi, 0, 0), theta is
// pi, s is 1 and f is 1/pi, giving about (1, 0, 0, 0).
Quaternion RotationVectorToQuaternion(const Vector4& v) {
    const float theta = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    float s, c;
    SinCos(theta * 0.5f, &s, &c);
    // Near zero the division loses meaning, and at zero it would be 0/0. The other branch uses the
    // limit of sin(theta/2)/theta, which is one half, so a zero vector gives the identity.
    if (theta > 1.1920929e-5f) {
        const float f = s / theta;
        return Quaternion{v.x * f, v.y * f, v.z * f, c};
    }
    return Quaternion{v.x * 0.5f, v.y * 0.5f, v.z * 0.5f, c};
}

bool CMotionData2::CheckTracks() const {
    for (std::uint32_t e = 0; e < m_entryCount; ++e) {
        // The upper 16 bits of a table word are the offset of the entry's tracks in 4-byte units:
        // 5 means byte 20. The sum is kept in 64 bits so that later additions cannot wrap.
        std::uint64_t at = 4ull * (m_jointTable[e] >> 16);
        int lastKind = -1;
        for (std::uint32_t t = 0; t < EntryTrackCount(e); ++t) {
            // The 8-byte track header must lie inside the data before its kind, key count and
            // first segment are read.
            if (at + 8 > m_trackBytes) return false;
            const std::uint8_t* track = m_tracks + at;
            const std::uint32_t kind = TrackKind(track);
            const std::uint32_t keys = TrackKeyCount(track);
            const std::uint32_t first = MotionLoadU32(track + 4);
            // Key frames take 2 bytes each, padded to a multiple of 4 after the header. Three keys
            // give 8 + 4 * 2 = 16 bytes.
            const std::uint64_t size = 8 + 4ull * ((keys + 1) / 2);
            // Kinds come in order, each once; every key needs its segment (an empty
            // track still evaluates its first one).
            if (kind > kTrackScale || static_cast<int>(kind) <= lastKind || at + size > m_trackBytes ||
                std::uint64_t{first} + (keys ? keys : 1) > m_keyCount) {
                return false;
            }
            lastKind = static_cast<int>(kind);
            at += size;
        }
    }
    return true;
}

// Returns null on a bad header, a short read, a failed allocation or tracks that do not check out.
// On success the caller holds the first reference.
CMotionData2* CMotionData2::CreateFromStream(IInputStream* stream, IMemoryAllocator* allocator) {
    if (!stream) return nullptr;
    std::uint8_t head[32];
    if (stream->Read(head, 0, 8) != 8 || MotionLoadU32(head) != kTagMotionFile) return nullptr;
    const std::uint32_t step = MotionLoadU32(head + 4) - 0x30303130u;
    if (step != 0 && step != 0x100 && step != 0x200 && step != 0x300) return nullptr;
    const bool latest = step == 0x300;
    // The newest accepted layout has 4 more header bytes, where the flags come from; older ones
    // get flags of 0. With the 8 bytes already read, 24 more fill head exactly.
    const std::uint32_t headerBytes = latest ? 24 : 20;
    if (stream->Read(head + 8, 0, headerBytes) != headerBytes) return nullptr;
    float rate;
    const std::uint32_t rateWord = MotionLoadU32(head + 12);
    std::memcpy(&rate, &rateWord, 4);
    const std::uint16_t frames = static_cast<std::uint16_t>(head[16] | head[17] << 8);
    std::uint16_t jointWord = static_cast<std::uint16_t>(head[18] | head[19] << 8);
    // The two oldest layouts store the entry count without the 4 low bits used later. Shifting
    // gives them the newer form: 300 becomes 4800, and the shift right below returns 300.
    if (step < 0x200) jointWord = static_cast<std::uint16_t>(jointWord << 4);
    const std::uint32_t trackBytes = MotionLoadU32(head + 20);
    const std::uint32_t keys = MotionLoadU32(head + 24);
    const std::uint8_t flags = latest ? head[28] : 0;
    // Written as a negated comparison beside the finite test, so NaN, infinity, zero and negative
    // rates all fail; TimeToFrame16 multiplies by this value unchecked.
    if (!std::isfinite(rate) || !(rate > 0.0f)) return nullptr;
    const std::uint32_t entries = jointWord >> 4;
    const std::uint64_t recordBytes = (sizeof(CMotionData2) + 31) & ~31ull;
    const std::uint64_t tableBytes = 4ull * entries + trackBytes;
    // The block holds the record, then joint table and tracks together, then the segments, with
    // the first two parts rounded up to 32 bytes. Each key takes 32 bytes, four 8-byte words. The
    // sum is 64-bit, so large file counts cannot wrap past the ceiling test.
    const std::uint64_t size = recordBytes + ((tableBytes + 31) & ~31ull) + 32ull * keys;
    if (size > kMotionSizeCeiling) return nullptr;
    if (!allocator) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
    }
    if (!allocator) return nullptr;
    void* block = allocator->AllocAligned(size, 32, S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    CMotionData2* motion = new (block) CMotionData2();
    // Set before anything can fail, because Destroy needs the allocator to release the block.
    motion->m_allocator = allocator;
    motion->m_frameRate = rate;
    motion->m_frameCount = frames;
    motion->m_jointWordLow = jointWord & 15;
    motion->m_entryCount = static_cast<std::uint16_t>(entries);
    motion->m_mappingMarker = (jointWord & 15) ? 0x7FFFFFFFu : 0u;
    motion->m_flags = flags;
    std::uint8_t* base = static_cast<std::uint8_t*>(block);
    auto* table = reinterpret_cast<std::uint32_t*>(base + recordBytes);
    std::uint8_t* tracks = base + recordBytes + 4ull * entries;
    auto* segments = reinterpret_cast<std::uint64_t*>(base + recordBytes + ((tableBytes + 31) & ~31ull));
    bool ok = true;
    for (std::uint32_t e = 0; e < entries && ok; ++e) {
        std::uint8_t word[4];
        ok = stream->Read(word, 0, 4) == 4;
        table[e] = MotionLoadU32(word);
    }
    ok = ok && (trackBytes == 0 || stream->Read(tracks, 0, trackBytes) == trackBytes);
    for (std::uint64_t k = 0; k < 4ull * keys && ok; ++k) {
        std::uint8_t word[8];
        ok = stream->Read(word, 0, 8) == 8;
        segments[k] = std::uint64_t{MotionLoadU32(word)} | std::uint64_t{MotionLoadU32(word + 4)} << 32;
    }
    // The pointers and counts must be in place before CheckTracks, which reads through them.
    motion->m_jointTable = table;
    motion->m_tracks = tracks;
    motion->m_keys = segments;
    motion->m_trackBytes = trackBytes;
    motion->m_keyCount = keys;
    // After a short read the first test ends the condition, so CheckTracks never walks partly
    // filled tables.
    if (!ok || !motion->CheckTracks()) {
        motion->Destroy();
        return nullptr;
    }
    motion->m_refCount = 1;
    return motion;
}

void CMotionData2::Destroy() {
    // Copied out first, since the member must not be read once the destructor has run. One Free
    // also releases the tables, which share the object's block.
    IMemoryAllocator* allocator = m_allocator;
    this->~CMotionData2();
    allocator->Free(this);
}

// Half a second at 30 frames per second is frame 15, returned as 983040. Times past the end stop
// at the frame count, whose largest value, 65535 * 65536, still fits 32 bits.
std::uint32_t CMotionData2::TimeToFrame16(float seconds) const {
    const std::uint32_t cap = std::uint32_t{m_frameCount} * 65536u;
    // The negated test also sends NaN to frame 0.
    if (!(seconds > 0.0f)) return 0;
    const float f = seconds * m_frameRate * 65536.0f;
    // Compared as floats before the cast, because converting a float beyond the unsigned range is
    // undefined.
    if (!(f < static_cast<float>(cap))) return cap;
    return static_cast<std::uint32_t>(f);
}

void CMotionData2::EvaluateTrack(Vector4* out, const std::uint8_t* track, std::uint32_t time16) const {
    const std::uint32_t n = TrackKeyCount(track);
    const std::uint32_t first = MotionLoadU32(track + 4);
    const std::uint8_t* frames = track + 8;
    auto key = [frames](std::uint32_t i) { return static_cast<std::uint32_t>(frames[2 * i] | frames[2 * i + 1] << 8); };
    const std::uint32_t frame = time16 >> 16;
    std::uint32_t i = 0, t0 = 0, t1 = m_frameCount;
    if (n > 0) {
        // Binary search for the last key at or before the frame. With keys 0, 10, 20 and frame 12,
        // the first step moves i to 1 and the second rejects key 2, so the interval is 10 to 20. A
        // frame before the first key leaves i at 0.
        std::uint32_t d = n;
        while (d > 1) {
            const std::uint32_t h = d / 2;
            if (frame < key(i + h)) {
                d = h;
            } else {
                d = (d + 1) / 2;
                i += h;
            }
        }
        t0 = key(i);
        // The last key has no successor, so its segment runs to the end of the motion.
        t1 = i + 1 < n ? key(i + 1) : m_frameCount;
    }
    // An empty interval has no slope to run along: its segment starts it.
    float t = 0.0f;
    if (t1 > t0) {
        // The signed difference lets a time before the first key give a negative t instead of
        // wrapping. Doubles hold these values exactly, where floats would drop low bits of late
        // frames. Frame 12 between 10 and 20 gives 0.2.
        t = static_cast<float>(static_cast<double>(static_cast<std::int64_t>(time16) - std::int64_t{t0} * 65536) /
                               (static_cast<double>(t1 - t0) * 65536.0));
    }
    const std::uint64_t* segment = m_keys + 4ull * (first + i);
    const Vector4 c0 = DecodeCoefficientWord(segment[0]), c1 = DecodeCoefficientWord(segment[1]),
                  c2 = DecodeCoefficientWord(segment[2]), c3 = DecodeCoefficientWord(segment[3]);
    const float t2 = t * t, t3 = t2 * t;
    *out = Vector4{c0.x + c1.x * t + c2.x * t2 + c3.x * t3, c0.y + c1.y * t + c2.y * t2 + c3.y * t3,
                   c0.z + c1.z * t + c2.z * t2 + c3.z * t3, 0.0f};
}

// Hands out the rotation as the raw rotation vector, not a quaternion. Null outputs are skipped,
// and outputs without a track are not written, so the caller must fill in defaults first.
void CMotionData2::SampleJointTracks(std::uint32_t entry, std::uint32_t time16, Vector4* rotation,
                                     Vector4* translation, float* scaleX, float* scaleY, float* scaleZ) const {
    const std::uint8_t* track = EntryTracks(entry);
    for (std::uint32_t t = 0; t < EntryTrackCount(entry); ++t, track = NextTrack(track)) {
        Vector4 v;
        EvaluateTrack(&v, track, time16);
        switch (TrackKind(track)) {
        case kTrackRotation:
            if (rotation) *rotation = Vector4{v.x, v.y, v.z, 1.0f};
            break;
        case kTrackTranslation:
            if (translation) *translation = Vector4{v.x, v.y, v.z, 1.0f};
            break;
        // CheckTracks admits no kind above kTrackScale, so what reaches the default is handled as
        // scale.
        default:
            if (scaleX) *scaleX = v.x;
            if (scaleY) *scaleY = v.y;
            if (scaleZ) *scaleZ = v.z;
            break;
        }
    }
}

// Unlike SampleJointTracks, converts the rotation to a quaternion. Parts without a track keep what
// out already held, as does scale.w.
void CMotionData2::SampleJointTransform(S_JOINT_TRANSFORM* out, std::uint32_t entry, std::uint32_t time16) const {
    const std::uint8_t* track = EntryTracks(entry);
    for (std::uint32_t t = 0; t < EntryTrackCount(entry); ++t, track = NextTrack(track)) {
        Vector4 v;
        EvaluateTrack(&v, track, time16);
        switch (TrackKind(track)) {
        case kTrackRotation: out->rotation = RotationVectorToQuaternion(v); break;
        case kTrackTranslation: out->translation = Vector4{v.x, v.y, v.z, 1.0f}; break;
        default:
            out->scale.x = v.x;
            out->scale.y = v.y;
            out->scale.z = v.z;
            break;
        }
    }
}

bool CMotionData2::SampleTranslation(Vector4* out, std::uint32_t jointId, float seconds) const {
    for (std::uint32_t e = 0; e < m_entryCount; ++e) {
        if (EntryJointId(e) != jointId) continue;
        const std::uint8_t* track = EntryTracks(e);
        for (std::uint32_t t = 0; t < EntryTrackCount(e); ++t, track = NextTrack(track)) {
            if (TrackKind(track) != kTrackTranslation) continue;
            EvaluateTrack(out, track, TimeToFrame16(seconds));
            out->w = 1.0f;
            return true;
        }
        // The search ends at the first entry with this id, even when it has no translation track.
        // On false, out has not been written.
        return false;
    }
    return false;
}

} // namespace fzgl
