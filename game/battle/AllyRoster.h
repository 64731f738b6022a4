#pragma once
// A player seat's two small collections: the allied monsters recruited in this battle
// that can be called onto the field, and the quick commands from the save data. Both
// confirm in two steps (a first request marks a slot, a second starts its timed state)
// and share a pool of 24 timers each; a missing timer ends a timed state at once.
#include "game/battle/UnitTimer.h"

#include <cstdint>

class CAllyEntry {
public:
    enum State : std::uint32_t { kFree, kReady, kCalled, kReleasing, kDismissing, kGone };

    CAllyEntry() { Reset(); }
    void Reset();
    bool Fill(std::uint32_t monsterId, std::uint32_t variant, std::uint32_t cost);
    bool Call(std::uint32_t nearUnitSlot);
    bool SetMark(SUnitTimer* cycleTimer);
    bool ClearMark();
    bool StartRelease(SUnitTimer* timer);
    bool StartDismiss(SUnitTimer* timer);
    void ReleaseTimer();
    bool IsReleaseDone() const;
    float GetReleaseProgress() const;
    bool IsDismissDone() const;
    float GetDismissProgress() const;
    // Kills the called unit at once; false without a unit still in the records.
    bool Remove();
    void SetState(std::uint32_t state);

    std::uint32_t state;
    std::uint8_t mark;
    std::uint8_t freshMark;
    std::uint32_t monsterId;
    std::uint32_t variant;
    std::uint32_t cost;
    std::uint32_t unitSlot;
    SUnitTimer* timer;
};

class CAllyRoster {
public:
    static constexpr std::uint32_t kStorage = 24;
    static constexpr float kCycleSeconds = 1.2f;

    CAllyRoster() { Clear(); }
    // The capacity is the save's ally budget (a cost sum), at most 24 entries.
    void Prepare();
    void Clear();
    // Appends a ready entry; false beyond the cost budget, for a full list, or for a
    // monster without an allied record.
    bool Add(std::uint32_t monsterId, std::uint32_t variant);
    // Calls the current entry next to the unit; false when nothing was called.
    bool CallCurrent(std::uint32_t nearUnitSlot);
    bool StartRelease(std::uint32_t index);
    bool StartReleaseCurrent() { return m_current >= 0 && StartRelease(static_cast<std::uint32_t>(m_current)); }
    bool DropAllyUnit(std::uint32_t unitSlot);
    bool StartDismiss(std::uint32_t index);
    void ClearMarks();
    bool HasUnit(std::uint32_t unitSlot) const;
    std::uint32_t GetTotalCost() const;
    float GetCycleProgress() const;
    std::uint32_t GetVariantPageCount(std::uint32_t monsterId, std::uint32_t row) const;
    // One step of the given seconds: finished releases and dismissals leave the list,
    // marked entries keep the cycle timer going.
    void Update(float seconds);

    std::uint32_t GetCount() const { return m_count; }
    std::uint32_t GetCapacity() const { return m_capacity; }
    std::int32_t GetCurrent() const { return m_current; }
    void SetCurrent(std::int32_t index) { m_current = index >= 0 && static_cast<std::uint32_t>(index) < m_count ? index : -1; }
    // Null outside the list.
    CAllyEntry* GetEntry(std::uint32_t index) { return index < m_count ? &m_entries[index] : nullptr; }

private:
    SUnitTimer* FindFreeTimer();
    void RemoveEntry(std::uint32_t index);
    void FinishEntry(std::uint32_t index);

    CAllyEntry m_entries[kStorage];
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    SUnitTimer m_timers[kStorage];
    SUnitTimer m_cycleTimer;
    std::int32_t m_current = -1;
};

class CCommandSlot {
public:
    enum State : std::uint32_t { kEmpty, kReady, kUsed, kTimed };

    CCommandSlot() { Reset(); }
    void Reset();
    bool Fill(std::int32_t command);
    bool SetCommand(std::int32_t command);
    bool Use(std::uint32_t unitSlot, bool consume);
    bool SetMark() {
        mark = 1;
        return true;
    }
    bool StartTimed(SUnitTimer* slotTimer);
    void EndTimed();
    bool IsTimedDone() const;
    float GetTimedProgress() const;
    void SetState(std::uint32_t next);

    std::uint32_t state;
    std::uint8_t mark;
    std::uint8_t consume;
    std::int32_t command;
    SUnitTimer* timer;
};

class CCommandPalette {
public:
    static constexpr std::uint32_t kStorage = 24;

    CCommandPalette() { Clear(); }
    // From the save data's palette count and entries.
    void Prepare();
    void Clear();
    bool AddCommand(std::int32_t command);
    bool SetSlotCommand(std::uint32_t index, std::int32_t command);
    bool UseCurrent(std::uint32_t unitSlot, bool consume);
    bool StartTimedSlot(std::uint32_t index);
    bool EndTimedSlot(std::uint32_t index);
    void ClearMarks();
    // One step of the given seconds: finished timed slots end, then a pending reorder.
    void Update(float seconds);

    std::uint32_t GetCount() const { return m_count; }
    std::uint32_t GetCapacity() const { return m_capacity; }
    std::int32_t GetCurrent() const { return m_current; }
    void SetCurrent(std::int32_t index) { m_current = index >= 0 && static_cast<std::uint32_t>(index) < m_count ? index : -1; }
    CCommandSlot* GetSlot(std::uint32_t index) { return index < m_count ? &m_slots[index] : nullptr; }

private:
    SUnitTimer* FindFreeTimer();
    void EndDueSlots();
    void Reorder();

    CCommandSlot m_slots[kStorage];
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    SUnitTimer m_timers[kStorage];
    std::int32_t m_current = -1;
    std::uint32_t m_reorder = 0;
};
