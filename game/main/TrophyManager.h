#pragma once
// Trophies are earned through numbered checkers: game code anywhere requests a checker
// (ids 0..40) right after changing what it tests; once per frame step the manager runs
// the requested checkers, which award trophies (ids 0..49). An award is recorded in the
// save data's play record and queued; at most one queued trophy is sent to the platform
// per step.
//
// Requests come from the stepping thread and from the battle's own threads, so the
// request set is one atomic word: a request is a fetch_or, and a run takes the whole
// set at once.
#include "game/main/Singleton.h"

#include <atomic>
#include <cstdint>

class CTrophyManager;

using TrophyChecker = void (*)(CTrophyManager& manager);

// What the checkers and the awards reach of the game; the game installs it.
struct TrophyWorld {
    // 50 entries, ids 0..40 may be filled; null entries are empty.
    const TrophyChecker* checkers;
    // A game slot is active (the save manager's current slot is 0..10).
    bool (*isGameSlotActive)();
    // Records the trophy in the play record's earned set unless it or the trophy
    // list's own set holds it; nothing without current game data.
    void (*recordEarned)(std::uint32_t trophyId);
};
// Null: no checker runs and nothing is recorded.
void SetTrophyWorld(const TrophyWorld* world);

class CTrophyManager final : public ISingleton<CTrophyManager> {
public:
    static constexpr std::uint32_t kCheckerCount = 41;
    static constexpr std::uint32_t kTrophyCount = 50;

    CTrophyManager() { Reset(); }

    // Sets the checker's request bit when the manager exists, is enabled and the id is
    // below 41; nothing otherwise. Any thread.
    static void RequestUnlock(std::uint32_t checkerId);
    // Once per frame step: the requested checkers, then at most one send. Nothing
    // without a manager or while the save data does not match what was loaded.
    static void Flush();

    void RunCheckers();
    // For checkers: records and queues a trophy (queued at most once per run).
    void Award(std::uint32_t trophyId);
    // Sends the lowest pending trophy once the platform has the stats and is not
    // storing; a refused trophy is not retried.
    void SendOne();

    // The three sets cleared and requests enabled again.
    void Reset();
    bool IsRequested(std::uint32_t checkerId) const;
    void ClearRequests() { m_requests.store(0); }
    bool IsEnabled() const { return m_enabled.load() != 0; }
    void SetEnabled(bool on) { m_enabled.store(on ? 1 : 0); }
    bool IsPending(std::uint32_t trophyId) const { return trophyId < kTrophyCount && (m_pending >> trophyId & 1u) != 0; }
    bool IsQueued(std::uint32_t trophyId) const { return trophyId < kTrophyCount && (m_queued >> trophyId & 1u) != 0; }

private:
    // Bits 0..49; touched only by the thread that steps the frame.
    std::uint64_t m_pending = 0;
    std::uint64_t m_queued = 0;
    // Bits 0..40.
    std::atomic<std::uint64_t> m_requests{0};
    std::atomic<std::uint8_t> m_enabled{1};
};
