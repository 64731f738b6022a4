#pragma once
// Advances registered real-time timers by the measured frame time, once per frame
// step. Which timers advance depends on their kind, on whether battle time runs and
// on the battle setting's flags.
#include <atomic>
#include <cstdint>

namespace fzgl { class CDX11CriticalSection; }

constexpr std::uint32_t kRealTimeKindNone = 0xFFFFFFFFu;

// Owned by its user; the updater's list only points at it, so the timer leaves the list
// when it dies (pooled actors die in place) and a copy starts out of the list.
struct SRealTimeTimer {
    SRealTimeTimer() = default;
    SRealTimeTimer(const SRealTimeTimer& other);
    // Takes the other's values; this timer's place in the list stays as it was.
    SRealTimeTimer& operator=(const SRealTimeTimer& other);
    ~SRealTimeTimer();

    std::uint32_t kind = kRealTimeKindNone;
    std::uint8_t registered = 0;
    float elapsedSeconds = 0.0f;
    float interval = -1.0f; // -1.0: none
    std::uint64_t stamp = 0; // frame time stamp of the last advance
};

// Answers whether the battle setting has any bit of the mask (false without one). The
// battle layer installs it; until then no battle-setting flag counts as set.
using BattleSettingFlagTest = bool (*)(std::uint64_t mask);
void SetRealTimeBattleSettingTest(BattleSettingFlagTest test);

// A game-wide singleton. The game layer's singleton base sits above this layer, so
// the updater keeps its own instance pointer with the same accessor.
class CRealTimeUpdater {
public:
    static constexpr std::int32_t kCapacity = 5120;
    static constexpr std::uint64_t kBattleTimeRuns = 1;

    CRealTimeUpdater();
    virtual ~CRealTimeUpdater();
    CRealTimeUpdater(const CRealTimeUpdater&) = delete;
    CRealTimeUpdater& operator=(const CRealTimeUpdater&) = delete;

    static CRealTimeUpdater* GetInstance() { return s_instance; }
    static void SetInstance(CRealTimeUpdater* instance) { s_instance = instance; }

    // One frame step: deltaSeconds is the application's clamped frame time, stamp its
    // frame time stamp.
    void Update(float deltaSeconds, std::uint64_t stamp);

    // Appends the timer once. Refused for kind none, a full list, a list that could
    // not be allocated and a timer the list holds though its flag is clear; an already
    // registered timer is left as it is.
    bool Register(SRealTimeTimer* timer);
    // Takes a registered timer out of the list, whatever its kind, keeping the others'
    // order, and clears its flag. True when it is out: not registered, or removed.
    bool Unregister(SRealTimeTimer* timer);

    void SetBattleTimeRuns(bool runs);
    std::uint64_t GetFlags() const { return m_flags.load(std::memory_order_relaxed); }
    std::int32_t GetCount() const { return m_count; }
    std::int32_t GetCapacity() const { return m_capacity; }

private:
    bool Advances(std::uint32_t kind) const;

    SRealTimeTimer** m_list = nullptr;
    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
    std::uint8_t m_ownsList = 0;
    std::atomic<std::uint64_t> m_flags{0};
    fzgl::CDX11CriticalSection* m_lock = nullptr;

    static inline CRealTimeUpdater* s_instance = nullptr;
};

// The singleton's life, from SystemHeap. Create answers false when the object
// cannot be allocated.
bool CreateRealTimeUpdater();
void DestroyRealTimeUpdater();
