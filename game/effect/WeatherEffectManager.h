#pragma once
// The weather's effects: each weather kind the stage switches on for a player plays
// its effects around that player's unit and carries them along every frame until the
// kind is switched off. Kinds 1 and 2 carry effects; the rest are switched on and off
// without any.
#include "game/action/effect/ActionEffects.h"

#include <cstdint>

namespace Effect {

class CEffectSystem;
class CNormalEffectObject;

struct SWeatherEffectRecord {
    static constexpr std::uint32_t kEntries = 3;
    std::uint8_t active = 0;
    std::uint32_t effectIds[kEntries] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EffectHandle* instances[kEntries] = {};
    // 1: this manager made the entry's instance, and moves and stops it.
    std::uint32_t managed[kEntries] = {};

    void Clear() { *this = SWeatherEffectRecord{}; }
};

// Switches and instances since the last take, for the scene's log.
struct SWeatherEffectCounts {
    std::uint32_t started = 0;
    std::uint32_t stopped = 0;
    std::uint32_t made = 0;
};

class CWeatherEffectManager {
public:
    static constexpr std::uint32_t kPlayers = 2;
    static constexpr std::uint32_t kKinds = 32;
    // Where player 0 or 1's unit stands; whether player 1's weather follows its unit.
    using PlayerPositionQuery = Vector4 (*)(std::int32_t player);
    using SecondPlayerQuery = bool (*)();

    virtual ~CWeatherEffectManager() = default;

    void AttachSystem(CEffectSystem* system) { m_system = system; }
    // Tests stand in for the players; null restores the battle's own.
    void SetPlayerQueries(PlayerPositionQuery position, SecondPlayerQuery secondFollows);

    bool ResetRecords();
    // Kinds 1..31 and players 0..1; anything else is refused.
    void Start(std::int32_t kind, std::int32_t player);
    // Kinds 0..31 and players 0..1.
    void Stop(std::int32_t kind, std::int32_t player);
    bool Update();
    EffectHandle* CreateAtPlayer(std::uint32_t id, std::int32_t player);
    void StopWeatherInstance(const EffectHandle* handle);
    void FollowPlayer(const EffectHandle* handle, std::int32_t player);
    // The instance behind the cell is going: the records that hold it let go.
    void ForgetInstance(const EffectHandle* cell);
    Vector4 GetPlayerPlacement(std::int32_t player) const;

    const SWeatherEffectRecord& GetRecord(std::uint32_t player, std::uint32_t kind) const {
        return m_records[player < kPlayers ? player : 0][kind < kKinds ? kind : 0];
    }
    SWeatherEffectCounts TakeCounts();

private:
    static bool IsWeatherId(std::uint32_t id) { return id >= 2470 && id <= 2489; }
    bool IsPooled(std::uint32_t id) const;
    // The entry's instance, or null when its handle leads to none any more.
    CNormalEffectObject* InstanceOf(const EffectHandle* handle) const;

    CEffectSystem* m_system = nullptr;
    PlayerPositionQuery m_position = nullptr;
    SecondPlayerQuery m_secondFollows = nullptr;
    SWeatherEffectRecord m_records[kPlayers][kKinds];
    SWeatherEffectCounts m_counts;
    std::uint32_t m_randomState = 0x2470u;
};

} // namespace Effect
