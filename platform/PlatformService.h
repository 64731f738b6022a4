#pragma once
// The platform service: the outside service that keeps the user's achievements.
// Calls go to a backend; answers come back as events, delivered only inside
// RunPlatformServiceCallbacks on the thread that calls it.
//
// Backends: the default keeps achievements in a small per-user file
// (PlatformServiceFile.cpp); tests script one (PlatformServiceScripted.h).
#include <cstdint>

namespace plat {

enum class ServiceEventKind : std::uint8_t { StatsReceived, StatsStored, AchievementStored, OverlayActivated };

struct ServiceEvent {
    ServiceEventKind kind;
    std::uint64_t gameId;
    std::int32_t result; // 1 success
};

using ServiceHandler = void (*)(const ServiceEvent& event, void* context);

// Handlers may be registered before main runs (from static constructors): the
// registry is built on first use. Answers a handle, -1 when the registry is full.
constexpr int kMaxServiceHandlers = 16;
int RegisterServiceHandler(ServiceEventKind kind, ServiceHandler handler, void* context);
void UnregisterServiceHandler(int handle);

class PlatformServiceBackend {
public:
    virtual ~PlatformServiceBackend() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // The three interfaces a started service offers; a backend may lack any.
    virtual bool HasUser() = 0;
    virtual bool HasUserStats() = 0;
    virtual bool HasUtils() = 0;
    virtual bool LoggedOn() = 0;
    virtual std::uint64_t AppId() = 0;
    virtual std::uint32_t ServerTime() = 0;
    // Answered later by a StatsReceived event.
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    // Answered later by StatsStored and, for new achievements, AchievementStored.
    virtual bool StoreStats() = 0;
    // Once per RunPlatformServiceCallbacks, before delivery: queue what is due.
    virtual void Pump() = 0;
};

// For backends: events wait here until the next RunPlatformServiceCallbacks.
constexpr int kServiceEventCapacity = 64;
bool QueueServiceEvent(const ServiceEvent& event);

// Chooses the backend the next start uses; null chooses the per-user file.
void UsePlatformServiceBackend(PlatformServiceBackend* backend);

bool StartPlatformService();
void StopPlatformService();
// The started backend, or null: a service that is not running offers no interfaces.
PlatformServiceBackend* ActivePlatformService();
// Pumps the backend and delivers every queued event to its handlers.
void RunPlatformServiceCallbacks();

// The default backend's file; null restores the per-user default
// ($XDG_DATA_HOME or ~/.local/share, folder "ovt-platform").
void SetPlatformServiceFile(const char* path);
PlatformServiceBackend* FilePlatformService();

} // namespace plat
