/*
 * Keeps a linked list of numbered modules and calls their tick and event functions in list order.
 * The context and its records come from the allocator given to Create, and go back through the
 * matching free function. Create has to come before registration, and Terminate releases whatever
 * is still listed. Failures of a registration or removal are also kept as a last error, which the
 * next reader takes and clears.
 */
#include "game/online/OnlineModuleRegistry.h"

#include <cstring>
#include <new>

namespace {

struct RegistryContext {
    // Copied from the creator's configuration, so that structure need not outlive Create.
    OnlineModuleRegistry::Configuration callbacks;
    OnlineModuleRegistry::ModuleRecord* modules;
    std::uint32_t lastError;
    // While nonzero, RecordError leaves lastError unchanged.
    std::uint32_t hold;
    std::uint32_t values[3];
    std::uint32_t mode;
};

RegistryContext* g_registry = nullptr;

// Allocates through the registry's own callbacks, so g_registry has to be set already. Returns
// null when the allocator does.
OnlineModuleRegistry::ModuleRecord* NewRecord(std::uint32_t number) {
    void* memory = g_registry->callbacks.allocate(16, sizeof(OnlineModuleRegistry::ModuleRecord));
    if (!memory) return nullptr;
    std::memset(memory, 0, sizeof(OnlineModuleRegistry::ModuleRecord));
    auto* record = new (memory) OnlineModuleRegistry::ModuleRecord{};
    record->number = number;
    return record;
}

void FreeEverything() {
    OnlineModuleRegistry::ModuleRecord* record = g_registry->modules;
    // Copied out because the context that holds it is itself released at the end.
    const OnlineModuleRegistry::FreeFn release = g_registry->callbacks.free;
    while (record) {
        // Read before the release, after which the record may no longer be touched.
        OnlineModuleRegistry::ModuleRecord* next = record->next;
        release(record);
        record = next;
    }
    release(g_registry);
    g_registry = nullptr;
}

} // namespace

namespace OnlineModuleRegistry {

std::uint32_t Create(const Configuration* configuration) {
    if (g_registry) return kErrorExists;
    if (!configuration || !configuration->allocate || !configuration->free) return kErrorBadConfiguration;
    void* memory = configuration->allocate(16, sizeof(RegistryContext));
    if (!memory) return kErrorAllocation;
    // Set before the base record is made, because NewRecord reaches the allocator through it.
    g_registry = new (memory) RegistryContext{};
    g_registry->callbacks.kind = configuration->kind;
    g_registry->callbacks.allocate = configuration->allocate;
    g_registry->callbacks.free = configuration->free;
    // The caller fields are taken over only for kind 1; for other kinds they keep their initial
    // values.
    if (configuration->kind == 1) {
        g_registry->callbacks.callerA = configuration->callerA;
        g_registry->callbacks.callerB = configuration->callerB;
        g_registry->callbacks.callerValueA = configuration->callerValueA;
        g_registry->callbacks.callerValueB = configuration->callerValueB;
    }
    for (std::uint32_t i = 0; i < 3; ++i) g_registry->values[i] = configuration->values[i];
    g_registry->mode = kModeAtCreation;

    std::uint32_t error = 0;
    if (g_registry->modules) {
        error = kErrorBaseRecordExists;
    } else if (!(g_registry->modules = NewRecord(kBaseModule))) {
        error = kErrorAllocation;
    }
    if (error) {
        // A missing base record undoes the whole creation. g_registry is null again, so Create can
        // be tried anew.
        FreeEverything();
        return error;
    }
    return 0;
}

std::uint32_t Terminate() {
    if (!g_registry) return kErrorNoRegistry;
    FreeEverything();
    return 0;
}

bool Exists() { return g_registry != nullptr; }

// Null means either that the number is not listed or that there is no registry.
ModuleRecord* FindModule(std::uint32_t number) {
    if (!g_registry) return nullptr;
    for (ModuleRecord* record = g_registry->modules; record; record = record->next)
        if (record->number == number) return record;
    return nullptr;
}

const ModuleRecord* GetModuleList() { return g_registry ? g_registry->modules : nullptr; }

// Without a registry nothing is registered; the code says so rather than a false 0.
std::uint32_t RegisterModule(std::uint32_t number, void* userData, EventFn onEvent, TickFn onTick) {
    if (!g_registry) return kErrorNoRegistry;
    // Numbers are unique; a second registration changes nothing in the existing record.
    if (FindModule(number)) {
        RecordError(kErrorModuleRegistered);
        return kErrorModuleRegistered;
    }
    // A list holding just one record numbered 0 gets that record reused. Otherwise a new one goes
    // to the end, so modules tick in the order they were registered.
    ModuleRecord* record = g_registry->modules;
    if (record && record->number == 0 && !record->next) {
        // An empty head record is filled in place.
    } else {
        record = NewRecord(number);
        if (!record) {
            RecordError(kErrorAllocation);
            return kErrorAllocation;
        }
        // Walks the links rather than the records, so an empty list and a long one are extended
        // the same way.
        ModuleRecord** tail = &g_registry->modules;
        while (*tail) tail = &(*tail)->next;
        *tail = record;
    }
    record->number = number;
    record->userData = userData;
    record->onEvent = onEvent;
    record->onTick = onTick;
    return 0;
}

std::uint32_t UnregisterModule(std::uint32_t number) {
    if (!g_registry) return kErrorNoRegistry;
    // Holding the address of the link lets the head be removed like any other record.
    for (ModuleRecord** link = &g_registry->modules; *link; link = &(*link)->next) {
        if ((*link)->number != number) continue;
        ModuleRecord* record = *link;
        *link = record->next;
        g_registry->callbacks.free(record);
        return 0;
    }
    RecordError(kErrorModuleMissing);
    return kErrorModuleMissing;
}

void TickModules() {
    if (!g_registry) return;
    for (ModuleRecord* record = g_registry->modules; record;) {
        // A tick may unregister its own module.
        ModuleRecord* next = record->next;
        // The saved next record has to survive this call: a tick must neither unregister the
        // module after its own nor terminate the registry.
        if (record->onTick) record->onTick();
        record = next;
    }
}

void Broadcast(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (!g_registry) return;
    // Unlike in TickModules, the next link is read after the call, so an event function must not
    // unregister its own module.
    for (ModuleRecord* record = g_registry->modules; record; record = record->next)
        if (record->onEvent) record->onEvent(a, b, c);
}

void RecordError(std::uint32_t code) {
    // A newer code overwrites an older one that nobody has taken. Without a registry the code is
    // dropped.
    if (g_registry && g_registry->hold == 0) g_registry->lastError = code;
}

std::uint32_t TakeLastError() {
    if (!g_registry) return 0;
    // Reading clears the code, so a second call answers 0 unless something was recorded in
    // between. 0 is also the answer without a registry.
    const std::uint32_t error = g_registry->lastError;
    g_registry->lastError = 0;
    return error;
}

void SetErrorHold(std::uint32_t hold) {
    if (g_registry) g_registry->hold = hold;
}
std::uint32_t GetErrorHold() { return g_registry ? g_registry->hold : 0; }

void SetMode(std::uint32_t mode) {
    if (g_registry) g_registry->mode = mode;
}
std::uint32_t GetMode() { return g_registry ? g_registry->mode : 0; }

std::uint32_t GetConfigurationValue(std::uint32_t index) {
    // Indexes 0 to 2 give the values copied at creation; a larger index, or no registry, gives 0.
    return g_registry && index < 3 ? g_registry->values[index] : 0;
}

} // namespace OnlineModuleRegistry
