/*
 * Turns start and stop requests into events for up to two registered handlers. A request only
 * stores its event in the shared state; the module registry's tick later calls Tick, which
 * delivers it through the installed operations. A handler has to be registered first, since that
 * is what puts Tick into the registry and resets the state.
 */
#include "game/online/OnlineConnection.h"

#include "game/online/OnlineModuleRegistry.h"

namespace {

struct ConnectionOperations {
    std::int32_t (*first)();
    std::int32_t (*second)();
    bool (*third)();
    void (*deliver)();
};

std::int32_t ConnectionAnswerZero() { return 0; }
bool ConnectionAnswerTrue() { return true; }

const ConnectionOperations kConnectionOperations = {ConnectionAnswerZero, ConnectionAnswerZero, ConnectionAnswerTrue,
                                                    OnlineConnection::DeliverPendingEvent};

struct ConnectionState {
    OnlineConnection::FirstHandlerFn first;
    OnlineConnection::SecondHandlerFn second;
    const ConnectionOperations* operations;
    std::uint32_t parameter;
    std::uint32_t flags;
    std::uint32_t pendingEvent;
    std::uint32_t pendingValue;
};

ConnectionState g_connection = {};

// There is room for one event. A start followed by a stop before the next tick delivers only the
// stop.
void Pend(std::uint32_t event) {
    g_connection.pendingEvent = event;
    g_connection.pendingValue = 0;
}

std::uint32_t Start(std::uint32_t startedFlag, std::uint32_t event) {
    if (g_connection.flags & OnlineConnection::kFlagRefuseStarts) return OnlineConnection::kErrorStartRefused;
    // kFlagKeepOperations leaves the operations as they are, even when none are installed.
    if (!(g_connection.flags & OnlineConnection::kFlagKeepOperations)) g_connection.operations = &kConnectionOperations;
    g_connection.flags |= startedFlag;
    Pend(event);
    return 0;
}

} // namespace

namespace OnlineConnection {

std::uint32_t RegisterHandler(const Handler& handler, std::uint32_t slot) {
    // Any slot other than 0 is looked at as slot 1 here; the next line then refuses slots above 1.
    const bool missing = slot == 0 ? handler.first == nullptr : handler.second == nullptr;
    if (missing || slot > 1) return kErrorBadHandler;
    const bool slotTaken = slot == 0 ? g_connection.first != nullptr : g_connection.second != nullptr;
    if (slotTaken) return kErrorSlotTaken;
    const bool otherTaken = slot == 0 ? g_connection.second != nullptr : g_connection.first != nullptr;
    // The first handler to arrive, in either slot, registers the module and sets the parameter. A
    // later one only fills its slot, and its own parameter is ignored.
    if (!otherTaken) {
        if (handler.parameter >= 3) return kErrorBadHandler;
        const std::uint32_t error = OnlineModuleRegistry::RegisterModule(kModuleNumber, nullptr, nullptr, Tick);
        if (error) return error;
        // Cleared only after registration succeeded, so a refusal leaves the state as it was. This
        // also drops old flags and any pending event.
        g_connection = {};
        g_connection.parameter = handler.parameter;
    }
    if (slot == 0) g_connection.first = handler.first;
    else g_connection.second = handler.second;
    return 0;
}

std::uint32_t UnregisterHandler() {
    g_connection.first = nullptr;
    // While the second handler remains, the module, flags and pending event are kept.
    if (g_connection.second) return 0;
    g_connection = {};
    return OnlineModuleRegistry::UnregisterModule(kModuleNumber);
}

std::uint32_t StartInternet() { return Start(kFlagInternetStarted, 1); }
// A stop does not install operations. Without an earlier start its event stays pending until one
// of the starts installs them, and that start replaces the event with its own.
std::uint32_t StopInternet() {
    g_connection.flags &= ~kFlagInternetStarted;
    Pend(2);
    return 0;
}
std::uint32_t StartAdhoc() { return Start(kFlagAdhocStarted, 4); }
std::uint32_t StopAdhoc() {
    g_connection.flags &= ~kFlagAdhocStarted;
    Pend(5);
    return 0;
}

std::int32_t DeliverEvent(std::uint32_t event, std::uint32_t value, std::uint32_t extra) {
    // A nonzero value is recorded as an error before the handlers run, whether or not there are
    // any.
    if (value != 0) OnlineModuleRegistry::RecordError(value);
    if (!g_connection.second && !g_connection.first) {
        OnlineModuleRegistry::RecordError(kErrorNoHandler);
        return -1;
    }
    // The second handler is called first, and its result is dropped; the caller sees only the
    // first handler's.
    if (g_connection.second) g_connection.second(event, value, 0, extra);
    return g_connection.first ? g_connection.first(event, value, 0) : 0;
}

void DeliverPendingEvent() {
    if (g_connection.pendingEvent == 0) return;
    const std::uint32_t event = g_connection.pendingEvent, value = g_connection.pendingValue;
    // Cleared before delivery, so a handler that starts or stops the connection can leave a new
    // event for the next tick.
    g_connection.pendingEvent = 0;
    g_connection.pendingValue = 0;
    if (DeliverEvent(event, value, 0) < 0) OnlineModuleRegistry::RecordError(kErrorNoHandler);
}

void Tick() {
    if (g_connection.operations) g_connection.operations->deliver();
}

void ClearState() { g_connection = {}; }

std::uint32_t GetFlags() { return g_connection.flags; }
void SetFlags(std::uint32_t flags) { g_connection.flags = flags; }
std::uint32_t GetPendingEvent() { return g_connection.pendingEvent; }
std::uint32_t GetHandlerParameter() { return g_connection.parameter; }
bool HasOperations() { return g_connection.operations != nullptr; }

} // namespace OnlineConnection
