#pragma once
// The stage's gimmick data file ("DMIG", version 1): a value table, a directory of
// records by kind and id and their data area, read from the stage's object container,
// and the queue that carries a battle step's collision hits and touches on stage
// objects to their gimmicks. The file is outside bytes: tables must lie inside it, and
// an entry outside the data area or shorter than its kind's record is not found (the
// kind's default answers instead).
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <vector>

class CGimmickData {
public:
    static constexpr std::uint32_t kMagic = 0x47494D44u; // "DMIG"
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::uint32_t kKinds = 5;
    static constexpr std::uint32_t kTrackKeys = 32;
    static constexpr std::uint32_t kKeyBytes = 32;

    // False (nothing kept) for damaged tables; false with the copies kept for a wrong
    // magic or version.
    bool Load(const std::uint8_t* bytes, std::uint64_t size);
    void Unload();
    bool IsValid() const;
    // Entry i of the value table, else a shared -1.
    const std::uint32_t* GetValue(std::uint32_t i) const;
    // The record of the first entry with the kind and id, else the kind's default (null
    // for a kind outside 0..4). `size` (when given) receives the bytes it holds.
    const std::uint8_t* Find(std::uint32_t kind, std::uint32_t id, std::uint32_t* size = nullptr) const;
    const std::uint8_t* FindAny(std::uint32_t kind, std::uint32_t id, std::uint32_t* size = nullptr) const;
    float GetFloat(std::uint32_t id) const;
    // Samples track `id` of kind 1 or 2 at `seconds`; true when the track has ended.
    // Only the keys the entry holds are read.
    bool SampleTrack(std::uint32_t kind, std::uint32_t id, float seconds, Vector4* position, Vector4* rotation,
                     bool* loop) const;
    // How many of track `id`'s keys lie at or before `seconds` (0 for no track): the key
    // a sailing ship last passed is this less one.
    std::uint32_t CountTrackKeysPassed(std::uint32_t kind, std::uint32_t id, float seconds) const;
    // The frame of key k of the track (what a time is sampled at: `TrackFrame`); UINT32_MAX
    // past its keys.
    std::uint32_t GetTrackKeyFrame(std::uint32_t kind, std::uint32_t id, std::uint32_t k) const;
    static std::uint32_t TrackFrame(float seconds);

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_valueCount = 0;
    std::uint32_t m_entryCount = 0;
    std::uint64_t m_dataStart = 0;
};

// A step's hits (kind 5) and touches (kind 0) on stage objects in one 3,072-byte arena;
// a node that no longer fits is dropped.
class CStageObjectHitQueue {
public:
    static constexpr std::uint32_t kArenaBytes = 3072;
    struct SNode {
        Vector4 vector;
        std::int32_t object;
        std::int32_t collider;
        std::int32_t kind;
        bool touch;
    };
    // Whether the object's gimmick takes the hit (kind 5) or the touch; null: all taken.
    using Accepts = bool (*)(void* context, std::int32_t object, std::int32_t collider, std::int32_t kind, bool touch);
    using Deliver = void (*)(void* context, const SNode& node);

    void Setup(Accepts accepts, void* context);
    // False only when the node did not fit.
    bool QueueHit(std::int32_t object, std::int32_t collider, std::int32_t kind);
    bool QueueTouch(std::int32_t object, std::int32_t collider, std::int32_t kind, const Vector4& vector);
    // Hits newest first, then touches, then Reset.
    void Flush(Deliver deliver, void* context);
    void Reset();
    std::uint32_t GetUsedBytes() const { return m_used; }
    std::uint32_t GetHitCount() const { return m_hitCount; }
    std::uint32_t GetTouchCount() const { return m_touchCount; }

private:
    // Node sizes in the arena, as the nodes are laid at 16-byte steps.
    static constexpr std::uint32_t kHitBytes = 24;
    static constexpr std::uint32_t kTouchBytes = 40;
    static constexpr std::uint32_t kMaxNodes = kArenaBytes / kHitBytes;
    bool Take(std::uint32_t bytes);

    Accepts m_accepts = nullptr;
    void* m_context = nullptr;
    SNode m_hits[kMaxNodes] = {};
    SNode m_touches[kMaxNodes] = {};
    std::uint32_t m_hitCount = 0;
    std::uint32_t m_touchCount = 0;
    std::uint32_t m_used = 0;
};
