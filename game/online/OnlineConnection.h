#pragma once
// The connection module (module 90 of the registry): up to two event handlers and
// the start/stop state of an internet or ad-hoc connection. No network exists
// behind it: a start or stop is accepted at once and its event is delivered to the
// handlers by the module's next tick, once a start has installed the connection's
// operations.
#include <cstdint>

namespace OnlineConnection {

constexpr std::uint32_t kModuleNumber = 90;

constexpr std::uint32_t kErrorBadHandler = 0x805a0002u;
constexpr std::uint32_t kErrorStartRefused = 0x805a0003u;
constexpr std::uint32_t kErrorNoHandler = 0x805a0005u;
constexpr std::uint32_t kErrorUnsupported = 0x805a0007u;
constexpr std::uint32_t kErrorSlotTaken = 0x805a0008u;

// Events: 1 internet started, 2 internet stopped, 3 status, 4 ad hoc started, 5 ad
// hoc stopped.
constexpr std::uint32_t kFlagKeepOperations = 0x1;
constexpr std::uint32_t kFlagRefuseStarts = 0x2;
constexpr std::uint32_t kFlagInternetStarted = 0x100;
constexpr std::uint32_t kFlagAdhocStarted = 0x200;

using FirstHandlerFn = std::int32_t (*)(std::uint32_t event, std::uint32_t value, std::uint32_t extra);
using SecondHandlerFn = std::int32_t (*)(std::uint32_t event, std::uint32_t value, std::uint32_t extra,
                                         std::uint32_t callerValue);

// Slot 0 takes `first`, slot 1 takes `second`.
struct Handler {
    FirstHandlerFn first;
    SecondHandlerFn second;
    std::uint32_t parameter; // below 3
};

std::uint32_t RegisterHandler(const Handler& handler, std::uint32_t slot);
// Clears the first handler; without a second one the module goes too.
std::uint32_t UnregisterHandler();

std::uint32_t StartInternet();
std::uint32_t StopInternet();
std::uint32_t StartAdhoc();
std::uint32_t StopAdhoc();

// The first handler's result, 0 without one, -1 when no handler at all exists.
std::int32_t DeliverEvent(std::uint32_t event, std::uint32_t value, std::uint32_t extra);
void DeliverPendingEvent();
void Tick();

// Forgets both handlers, the operations and any pending event (tests).
void ClearState();

std::uint32_t GetFlags();
void SetFlags(std::uint32_t flags);
std::uint32_t GetPendingEvent();
std::uint32_t GetHandlerParameter();
bool HasOperations();

} // namespace OnlineConnection
