#pragma once
// The achievement listener: the table of the 50 achievements with the state the
// platform service last reported, the stats request and its answers, unlocks and
// stores, and the one rule kept here: achievement 0 is given as soon as every other
// achievement is held.
//
// Handlers run inside the service's per-frame callbacks on the main thread; the
// operations run on the thread that steps the frame. The flags between them are
// atomics.
#include <atomic>
#include <cstdint>

namespace plat {
struct ServiceEvent;
enum class ServiceEventKind : std::uint8_t;
}

constexpr int kAchievementCount = 50;
// Calls of a settle test, while its answer is outstanding, after which it gives up
// waiting once (one minute at 60 frames per second).
constexpr std::uint32_t kSettleCalls = 3600;

const char* AchievementApiName(int index); // null outside 0..49

class CPlatformAchievements {
public:
    CPlatformAchievements();
    ~CPlatformAchievements();
    CPlatformAchievements(const CPlatformAchievements&) = delete;
    CPlatformAchievements& operator=(const CPlatformAchievements&) = delete;

    bool RequestUserStats();
    bool IsStatsRequestSettled();
    bool IsAchievementStoreIdle();
    void UnlockAchievement(std::uint32_t index);
    bool AchievementUnlock(std::uint32_t index);
    bool SetAchievementByName(const char* name);

    void OnUserStatsReceived(const plat::ServiceEvent& event);
    void OnUserStatsStored(const plat::ServiceEvent& event);
    void OnUserAchievementStored(const plat::ServiceEvent& event);
    void OnGameOverlayActivated(const plat::ServiceEvent& event);

    bool IsAchieved(int index) const;
    bool IsStatsReady() const { return m_statsReady.load(); }
    bool IsRequestPending() const { return m_requestPending.load(); }
    bool IsComplete() const { return m_complete.load(); }
    bool IsStoring() const { return m_storing.load(); }
    std::uint64_t AppId() const { return m_appId.load(); }

private:
    // One registration with the service; binding again first drops the old one.
    class Callback {
    public:
        void Bind(plat::ServiceEventKind kind, void (*handler)(const plat::ServiceEvent&, void*), void* context);
        void Unbind();
        bool IsRegistered() const { return m_handle >= 0; }

    private:
        int m_handle = -1;
    };

    bool SendStatsRequest();
    bool SendUnlock(const char* name);
    static bool Settle(const std::atomic<bool>& outstanding, std::atomic<std::uint32_t>& counter);

    Callback m_statsReceived;
    Callback m_statsStored;
    Callback m_achievementStored;
    Callback m_overlayActivated;
    std::atomic<std::uint64_t> m_appId{0};
    std::atomic<bool> m_statsReady{false};
    std::atomic<bool> m_storing{false};
    std::atomic<bool> m_requestPending{false};
    std::atomic<bool> m_complete{false};
    std::atomic<bool> m_achieved[kAchievementCount] = {};
    // Calls of the settle tests while their answer is outstanding (one listener
    // exists per process, so these are the process's counters).
    std::atomic<std::uint32_t> m_requestCounter{0};
    std::atomic<std::uint32_t> m_storeCounter{0};
};
