#pragma once
// The action-effect manager: the actors' play requests in 150 slots, each with the
// handle word the requester keeps ({id, instance}; the id turns dead, above 2860, when
// the request ends), its owner, placement and attachment. Pooled effects are played
// and forgotten through a ring. With an effect system attached, each request plays,
// moves, recolours and stops its own instance there at once (applied then, or queued
// while the battle frame runs outside the system's update), under the system's
// request lock; the record keeps the instance's handle cell.
#include "game/action/effect/ActionEffects.h"
#include "game/effect/ActionEffectLimits.h"

#include <atomic>
#include <cstdint>

namespace Effect {

class CEffectSystem;

// How a request's instance is placed; the values are those the slot's word holds.
enum ActionEffectPlacementMode : std::uint8_t {
    kActionEffectNoPlacement = 0,
    kActionEffectPooledPlacement = 1,
    kActionEffectWorldPlacement = 2,
    kActionEffectAttachedPlacement = 3,
};

struct SActionEffectRecord {
    EffectHandle handle;
    std::int32_t id = -1;
    std::int32_t owner = -1;
    std::int32_t joint = -1;
    const void* attachObject = nullptr;
    Matrix44 placement;
    std::int32_t side = -1;
    float scale = 1.0f;
    float parameter = 0.0f;
    std::uint32_t word = 0;
    std::uint8_t flag = 0;
    std::uint8_t used = 0;
    std::uint32_t moves = 0;
    float speed = 1.0f;
    // The colour parameters and whether they are on.
    Vector4 colour = {1.0f, 1.0f, 1.0f, 1.0f};
    std::uint8_t coloured = 0;
    // How the request ended: its effect is cut off rather than faded out.
    std::uint8_t stopImmediate = 0;
    // The handle cell of the instance playing the request (null when none was made).
    EffectHandle* instance = nullptr;
    // The live category the admission counted the request in, -1 when none (or once
    // released): released exactly once, when the request or its instance ends.
    std::int8_t liveCategory = -1;
    // How it plays: world or hung on its model's joint. Pooled plays keep no record.
    ActionEffectPlacementMode placementMode = kActionEffectNoPlacement;
    // The sweeps the request has survived.
    std::uint32_t age = 0;
    // The request plays without the admission limits.
    std::uint8_t ignoreLimits = 0;
    // Its instance was stopped or ended and let go: the sweep frees the slot.
    std::uint8_t ended = 0;
};

// Ground effects: their id may give way to the variant of the ground they start on.
constexpr std::int32_t kFirstGroundEffectId = 1940, kLastGroundEffectId = 2419;
// A time advance no larger than this is none.
constexpr float kTimeAdvanceEpsilon = 1.1920929e-5f;

// Requests decided by the admission limits since the last take, by rule.
struct SActionEffectAdmissionCounts {
    std::uint32_t admitted = 0;
    std::uint32_t thinned = 0;
    std::uint32_t rateRefused = 0;
    std::uint32_t liveRefused = 0;
    std::uint32_t slotsFull = 0;
    std::uint32_t openPeak = 0;
    // Requests the sweep freed: their instance was never made or went without a stop.
    std::uint32_t swept = 0;
};

// A pooled play waiting for the effect system: played and forgotten.
struct SPooledEffectPlay {
    std::int32_t id = -1;
    Vector4 position{0, 0, 0, 1};
    // Placement flags: 1 snapped to the ground, 3 also turned to its normal.
    std::uint32_t flags = 0;
};

class CActionEffectManager final : public IActionEffects {
public:
    static constexpr std::uint32_t kSlots = 150;

    CActionEffectManager();

    // Scene start: the default limits, and no live count left from the scene before
    // (none of its instances outlives it). The hold counters keep running down.
    void ResetWithDefaultLimits();
    // Once a frame: the hold counters run down by the frame step.
    void TickRateLimits();
    // Once a frame: requests whose instance is gone (never made, destroyed without a
    // stop) free their slots; the others age by one. Without a system the records are
    // only records and nothing ends them but a stop.
    void SweepSlots();
    // The frame's step: the sweep, then the hold counters.
    void Update();
    std::int32_t GetRateCategory(std::uint32_t id, std::int32_t owner) const;
    std::int32_t GetLiveCategory(std::uint32_t id, std::int32_t owner) const;
    bool TryTakeRateSlot(std::int32_t category, const Vector4& position);
    bool TryAddLive(std::int32_t category);
    bool ReleaseLive(std::int32_t category);
    bool HasLiveRoom(std::int32_t category) const;
    const SActionEffectRateLimit& GetRateLimit(std::uint32_t category) const {
        return m_rateLimits[category < kActionEffectLimitCategories ? category : 0];
    }
    const SActionEffectLiveLimit& GetLiveLimit(std::uint32_t category) const {
        return m_liveLimits[category < kActionEffectLimitCategories ? category : 0];
    }
    // The world the limits ask (null: every owner a party member, every place at a
    // camera, no node matrices). The game installs its own.
    void SetAdmissionWorld(const IActionEffectAdmissionWorld* world) { m_world = world; }
    // The counts since the last take, zeroed by it.
    SActionEffectAdmissionCounts TakeAdmissionCounts();

    EffectHandle* Play(std::int32_t id, const SActionEffectParam& request, std::int32_t joint) override;
    void MoveByHandle(EffectHandle* handle, const Matrix44& placement) override;
    void MoveById(std::int32_t owner, std::int32_t id, const Matrix44& placement) override;
    void Stop(EffectHandle* handle, bool immediate) override;
    void StopById(std::int32_t owner, std::int32_t id, bool immediate) override;
    void StopAllOfOwner(std::int32_t owner) override;
    // Attribute bit 0 of the id in the effect system's attribute table; false without a
    // system or its table.
    bool IsPooledEffect(std::int32_t id) const override;
    void PlayPooledAt(std::int32_t id, const Vector4& position) override;
    void SetColor(EffectHandle* handle, const Vector4& colour) override;
    void ReleaseOwner(const void* model) override;

    // Scene end: every slot free, its instance left to the system (which ends them all
    // there); the limits stay.
    void ResetSlots();
    // Only kind 0 is a kind: a slot is taken and filled, and since the request names no
    // effect it starts nothing and the slot is free again. False for another kind or a
    // full table.
    bool PlayRequestOnly(std::uint32_t kind, const SActionEffectParam& request);
    // The owner's first request, when placed (in the world or on a joint), is moved; one
    // whose instance is gone frees its slot.
    void MoveByOwner(std::uint32_t kind, std::int32_t owner, const Matrix44& placement);
    // The owner's first request, faded out unless `immediate`; kind 0 only.
    void StopByKindAndOwner(std::uint32_t kind, std::int32_t owner, bool immediate);
    // Every request hung on the model, torn down; the model's instances stay the system's.
    void StopAllOfAttachObject(const void* model);
    // Only the entry whose instance has the handle's value is stopped (torn down) and its
    // live count released; the slot stays until the sweep finds nothing alive in it.
    void StopInstance(EffectHandle instance);
    // Starts a filled slot: admission, the ground's variant, the instance and its time
    // advance; a slot that started nothing is free again. Always true.
    bool StartSlot(SActionEffectRecord& slot);
    // Stops the slot, or with a `filter` only its entry whose instance has that value.
    void StopSlot(SActionEffectRecord& slot, bool immediate, const EffectHandle* filter);
    SActionEffectRecord* FindFreeSlot();
    SActionEffectRecord* FindSlotByOwnerAndId(std::int32_t owner, std::int32_t id);
    SActionEffectRecord* FindSlotByKindAndOwner(std::int32_t owner, std::uint32_t kind);
    // The slot in use whose instance's handle equals `instance` in id and number.
    SActionEffectRecord* FindSlotByHandle(EffectHandle instance);

    // A free-standing request kept by a handle word rather than by its record's handle:
    // (instance << 16) | (slot + 1), never 0; 0 when refused or pooled.
    std::uint32_t PlayWithMatrix(std::int32_t id, const Matrix44& placement, float speed, std::uint32_t flag);
    // The live request of the word; null once it ended or its slot serves another.
    SActionEffectRecord* FindByWord(std::uint32_t handle);

    // The pooled plays not taken yet, oldest first, into `out` (at most `capacity`).
    // One taker (the effect system's step); any thread may play.
    std::uint32_t TakePooledPlays(SPooledEffectPlay* out, std::uint32_t capacity);
    static constexpr std::uint32_t kPooledRing = 64;
    // Pooled plays the full ring turned away.
    std::uint32_t GetPooledOverflowCount() const { return m_pooledOverflow.load(std::memory_order_relaxed); }
    // Ends every request (the stage going down).
    void Clear();
    // The system the requests play in (null: records only). Set by the system.
    void AttachSystem(CEffectSystem* system) { m_system = system; }
    // An instance the system let go: no request names its cell any more.
    void ForgetInstance(const EffectHandle* cell);

    const SActionEffectRecord& GetRecord(std::uint32_t slot) const { return m_records[slot < kSlots ? slot : 0]; }
    std::uint32_t CountActive() const;
    std::uint32_t CountActiveOfOwner(std::int32_t owner) const;
    // Totals since construction, for logs and tests.
    std::uint32_t GetPlayCount() const { return m_plays; }
    std::uint32_t GetPooledPlayCount() const { return m_pooledPlays; }
    std::uint32_t GetRefusedCount() const { return m_refused; }
    std::uint32_t GetStopCount() const { return m_stops; }
    // Requests the sweep freed because their instance was gone.
    std::uint32_t GetSweptCount() const { return m_swept; }

private:
    SActionEffectRecord* RecordOf(const EffectHandle* handle);
    // Ends the request and stops its instance (faded out unless `immediate`).
    void End(SActionEffectRecord& record, bool immediate);
    // The slot free again without a stop: its count goes back, its word turns dead.
    void FreeSlot(SActionEffectRecord& record);
    // The record out of use, the open count with it (a free record stays as it is).
    void MarkFree(SActionEffectRecord& record) {
        if (record.used == 0) return;
        record.used = 0;
        --m_open;
    }
    // Whether the slot's instance cell can name an instance (non-null, id at most 2860).
    static bool IsCellUsable(const EffectHandle* cell) { return cell != nullptr && cell->id <= kEffectIdCount; }
    void PlayInstance(SActionEffectRecord& record);
    void MoveInstance(SActionEffectRecord& record);
    // The three rules in order; on admission `liveCategory` is the category counted.
    bool Admit(std::uint32_t id, std::int32_t owner, const Vector4& position, std::int8_t* liveCategory);
    Vector4 AdmissionPosition(const SActionEffectRecord& slot) const;
    // The entry's instance let go: its count back, its cell forgotten; the slot stays
    // in use until the sweep.
    void EndEntry(SActionEffectRecord& slot);
    void ReleaseRecordLive(SActionEffectRecord& record);
    // The id a ground effect plays as where it starts; other ids unchanged.
    std::int32_t GroundVariant(std::int32_t id, std::int32_t owner, const Vector4& position) const;
    void QueuePooledPlay(std::int32_t id, const Vector4& position, std::uint32_t flags);

    CEffectSystem* m_system = nullptr;
    const IActionEffectAdmissionWorld* m_world = nullptr;
    SActionEffectRateLimit m_rateLimits[kActionEffectLimitCategories];
    SActionEffectLiveLimit m_liveLimits[kActionEffectLimitCategories];
    SActionEffectAdmissionCounts m_admission;

    SActionEffectRecord m_records[kSlots];
    // The records in use, kept as they change: each play reads it for the peak, and a
    // walk of the 150 records per play cost more than the admission itself.
    std::uint32_t m_open = 0;
    std::uint16_t m_nextInstance = 0;
    std::uint32_t m_plays = 0;
    std::uint32_t m_pooledPlays = 0;
    std::uint32_t m_refused = 0;
    std::uint32_t m_stops = 0;
    std::uint32_t m_swept = 0;
    // The pooled plays' ring: a writer claims a cell by the write cursor and marks it
    // ready; the taker reads ready cells from its own cursor and frees them.
    struct SPooledCell {
        SPooledEffectPlay play;
        std::atomic<std::uint32_t> ready{0};
    };
    SPooledCell m_pooledRing[kPooledRing];
    std::atomic<std::uint32_t> m_pooledWrite{0};
    std::atomic<std::uint32_t> m_pooledRead{0};
    std::atomic<std::uint32_t> m_pooledOverflow{0};
};

// The one manager of the running game, installed as the actors' road to effects.
void CreateActionEffectManager();
void DestroyActionEffectManager();
CActionEffectManager* GetActionEffectManager();

} // namespace Effect
