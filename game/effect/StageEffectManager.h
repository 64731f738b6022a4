#pragma once
// The stage's long-lived effects: stage objects and gimmicks ask for them by stage effect
// number (0..511) with a position and rotation, optionally on a stage model that may move.
// The stage effect table turns a number into an effect id, a sound and pooled firing
// times; up to 255 records run at once. Each frame the manager starts at most two
// records (none while effect memory is low), keeps attached ones on their model with a
// rate mode by their distance and view, fires pooled ones at their interval, switches
// three effects by the players' distance, keeps each record's sound going and offers
// the farthest attached effects for eviction, restarting the nearest evicted one once
// memory is plentiful again.
#include "game/action/effect/ActionEffects.h"

#include <cstdint>

namespace Effect {

class CEffectSystem;
class CNormalEffectObject;

struct SStageEffectRecord {
    static constexpr std::uint32_t kNoLight = 512;
    std::int32_t number = -1; // above 511 read as unsigned: free
    Vector4 position{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};
    EffectHandle* instance = nullptr;
    std::uint32_t sound = 0;
    std::uint32_t handle = 0;
    // -2 start asked, -1 stop asked, 0 and up: frames since the start.
    std::int32_t state = 0;
    std::int32_t stageModel = -1;
    std::uint32_t light = kNoLight;
    float cameraDistance = 0.0f;
    // -1 never started with an instance, 0 may be evicted, 1 evicted.
    std::int32_t evictionState = -1;
    SStageEffectRecord* next = nullptr;

    bool InUse() const { return static_cast<std::uint32_t>(number) <= 511u; }
    void Reset() { *this = SStageEffectRecord{.handle = handle}; }
};

// What the records ask of the running game; tests stand in for it.
class IStageEffectWorld {
public:
    virtual ~IStageEffectWorld() = default;
    virtual bool IsBattleFrame() const = 0;
    // False when the stage has no such model.
    virtual bool GetStageModelMatrix(std::int32_t model, Matrix44* out) const = 0;
    virtual float DistanceToNearestCamera(const Vector4& position) const = 0;
    virtual float DistanceToNearestPlayer(const Vector4& position) const = 0;
    virtual std::uint32_t CountViews() const = 0;
    virtual bool IsOutsideView(std::uint32_t view, const Vector4& position, float radius) const = 0;
    // A battle setting that keeps the players' distance effects off.
    virtual bool AreDistanceEffectsSuppressed() const = 0;
    virtual std::int32_t GetStageNumber() const = 0;
    virtual bool IsSoundLoaded() const = 0;
    // The sound's handle, 0 when none played.
    virtual std::uint32_t PlaySound(std::int32_t id, const Vector4& position, float volume) = 0;
    virtual bool IsSoundPlaying(std::uint32_t sound) const = 0;
    virtual void StopSound(std::uint32_t sound) = 0;
    // The light's slot, 512 when none was made.
    virtual std::uint32_t AddLight(const Vector4& position, std::int32_t colour, std::int32_t range, std::int32_t intensity) = 0;
    virtual void ReleaseLight(std::uint32_t light) = 0;
    virtual void MoveLight(std::uint32_t light, const Vector4& position) = 0;
};

IStageEffectWorld* GetGameStageEffectWorld();

// Records started, evicted and restarted, pooled firings, since the last take.
struct SStageEffectCounts {
    std::uint32_t requested = 0;
    std::uint32_t started = 0;
    std::uint32_t evicted = 0;
    std::uint32_t restarted = 0;
    std::uint32_t fired = 0;
    std::uint32_t stopped = 0;
    std::uint32_t inUsePeak = 0;
};

class CStageEffectManager {
public:
    static constexpr std::uint32_t kRecords = 255;
    static constexpr std::uint32_t kStartsPerFrame = 2;

    CStageEffectManager();
    virtual ~CStageEffectManager() = default;

    void AttachSystem(CEffectSystem* system) { m_system = system; }
    // Null restores the running game's.
    void SetWorld(IStageEffectWorld* world) { m_world = world; }

    // Every record free, its handle its index. The lights and sounds records hold are
    // given back first, so that a long stage's resets leave none behind.
    bool ResetRecords();
    void Reset();
    std::int32_t Request(std::uint32_t number, const Vector4& position, const Vector4& rotation, std::int32_t stageModel);
    bool RequestStop(std::uint32_t handle);
    void Update(bool low, bool plenty);
    void BuildEvictionList();
    EffectHandle* PopEvictionCandidate();
    // The instance behind the cell is going: the records that hold it let go.
    void ForgetInstance(const EffectHandle* cell);

    std::int32_t GetEffectId(std::int32_t number) const;
    std::int32_t GetSoundId(std::int32_t number) const;
    bool IsPooledNumber(std::int32_t number) const;
    bool IsRepeatingNumber(std::int32_t number) const;
    const SStageEffectRecord* GetRecord(std::uint32_t index) const { return index < kRecords ? &m_records[index] : nullptr; }
    static bool IsValidIndex(std::uint32_t index) { return index < kRecords; }
    SStageEffectRecord* FindFreeRecord();
    SStageEffectRecord* FindRecordByHandle(std::int32_t handle);
    static bool IsNumberAllowed(std::int32_t number) { return number != -1; }
    std::uint32_t CountInUse() const;
    const SStageEffectRecord* GetEvictionHead() const { return m_evictionHead; }
    SStageEffectCounts TakeCounts();
    // Inside Update: the registry evicts nothing then (the pass holds the list).
    bool IsUpdating() const { return m_updating; }

    // The rate mode of an instance by its view and camera distance.
    void ChooseRateMode(CNormalEffectObject* instance, float radius, const Vector4& position, float cameraDistance,
                        std::uint32_t views) const;

private:
    IStageEffectWorld& World() const { return m_world != nullptr ? *m_world : *GetGameStageEffectWorld(); }
    CNormalEffectObject* InstanceOf(const EffectHandle* handle) const;
    bool StartRecord(SStageEffectRecord& r);
    bool StopRecord(SStageEffectRecord& r);
    // The lights and sounds of a record about to be reset, given back.
    void ReleaseHeld(SStageEffectRecord& r);
    void UpdateRecords(bool plenty);
    bool WorldMatrix(const SStageEffectRecord& r, Matrix44* out) const;
    Vector4 WorldPosition(const SStageEffectRecord& r) const;
    void AddLightAt(SStageEffectRecord& r, const Vector4& position);
    bool HasLightEntry(std::int32_t number) const;
    void PlaySound(SStageEffectRecord& r, std::int32_t id, const Vector4& position);
    void SoftStop(SStageEffectRecord& r);
    EffectHandle* PlayAt(std::int32_t id, const Matrix44& matrix);
    void FirePooled(std::int32_t number, const Vector4& position, const Vector4& rotation, std::int32_t elapsed,
                    bool withRotation);
    void InsertFarthestFirst(SStageEffectRecord& r);
    const std::uint8_t* Entry(std::int32_t number) const;

    SStageEffectRecord m_records[kRecords];
    std::uint32_t m_reserved = 0;
    SStageEffectRecord* m_evictionHead = nullptr;
    std::uint8_t m_startsThisFrame = 0;
    std::uint8_t m_hold = 0;
    CEffectSystem* m_system = nullptr;
    IStageEffectWorld* m_world = nullptr;
    std::uint32_t m_randomState = 0x5747u;
    bool m_updating = false;
    std::uint32_t m_loggedStarts = 0;
    SStageEffectCounts m_counts;
};

} // namespace Effect
