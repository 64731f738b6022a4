#pragma once
// Unit switches: timed attachments a unit's switch rules turn on and off. A switch
// keeps its start time on the manager's clock, and the effect and sound the actors
// start for it, which are stopped when the switch goes, when the unit falls or when
// the battle restarts. Switches come from four fixed pools by the kind of unit.
#include "game/main/Singleton.h"

#include <cstdint>

class CArmy;

struct CArmySwitchEntry {
    static constexpr std::int32_t kNoEntry = -1;

    std::int32_t next = kNoEntry;
    std::int32_t previous = kNoEntry;
    float startTime = 0.0f;
    CArmy* owner = nullptr;
    std::int32_t effect = -1;
    std::int32_t sound = 0;
    std::int16_t rule = -1;
    std::uint8_t effectStarted = 0;
    std::uint8_t soundStarted = 0;

    bool IsFree() const { return owner == nullptr; }
};

// One switch as the collectors see it: its rule and its age in seconds.
struct SArmySwitchInfo {
    std::int32_t rule = -1;
    float elapsed = 0.0f;
};

class CArmySwitchMgr : public ISingleton<CArmySwitchMgr> {
public:
    // Pools: party members, other family members, ally monsters, every other unit.
    static constexpr std::uint32_t kPoolSizes[4] = {100, 50, 50, 600};
    static constexpr std::uint32_t kEntries = 800;
    static constexpr std::uint32_t kUnits = 536;

    CArmySwitchMgr() { Init(); }
    ~CArmySwitchMgr() override { ClearAll(); }
    void Init();
    // Every effect and sound stopped, every entry and list cleared.
    void ClearAll();
    void AdvanceClock(float seconds) { m_clock += seconds; }
    float GetClock() const { return m_clock; }

    bool AddSwitch(CArmy* unit, std::int32_t rule);
    // The unit's switches of the rule, or all of them for a rule of -1.
    bool RemoveSwitches(CArmy* unit, std::int32_t rule);
    // A defeated unit's switches. Off the stepping thread (the AI worker beside the
    // effect jobs) the effects and sounds are not stopped there: their handles wait
    // for FlushDeferredStops on the stepping thread.
    bool RemoveUnit(CArmy* unit);
    void FlushDeferredStops();
    std::uint32_t GetDeferredStopCount() const { return m_deferredCount; }
    // Forgets finished sounds and the effects whose id no longer names one.
    void UpdateUnit(CArmy* unit);
    // The unit's switches of a rule category (255 any); false for a slot past 535.
    bool CollectSwitches(std::uint32_t slot, std::uint8_t category, SArmySwitchInfo* out, std::uint32_t capacity,
                         std::uint32_t* count) const;
    // The effect and sound the actors started for a switch, kept when it has none yet.
    void AttachPlayback(std::uint32_t entry, std::int32_t effect, std::int32_t sound);
    const CArmySwitchEntry& GetEntry(std::uint32_t entry) const { return m_entries[entry < kEntries ? entry : 0]; }
    std::int32_t GetFirstEntry(std::uint32_t slot) const { return slot < kUnits ? m_heads[slot] : CArmySwitchEntry::kNoEntry; }
    std::uint32_t CountSwitches(std::uint32_t slot) const;

private:
    std::uint32_t PoolOf(const CArmy& unit) const;
    void Release(CArmySwitchEntry& entry, bool deferStops);
    void Unlink(std::uint32_t slot, std::int32_t index);

    CArmySwitchEntry m_entries[kEntries];
    std::int32_t m_heads[kUnits];
    float m_clock = 0.0f;
    std::int32_t m_deferred[kEntries * 2];
    std::uint32_t m_deferredCount = 0;
};
