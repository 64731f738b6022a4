#pragma once
// The module registry beneath the online manager: one process-wide context made
// with the caller's allocation callbacks, a list of modules by number, and a
// last-error word. Every operation reports by its code; failures of allocation and
// registration are also kept as the last error unless the hold is set.
#include <cstdint>

namespace OnlineModuleRegistry {

constexpr std::uint32_t kErrorAllocation = 0x80010001u;
constexpr std::uint32_t kErrorBadConfiguration = 0x80010002u;
constexpr std::uint32_t kErrorExists = 0x80010008u;
constexpr std::uint32_t kErrorNoRegistry = 0x80010009u;
constexpr std::uint32_t kErrorModuleRegistered = 0x80011001u;
constexpr std::uint32_t kErrorModuleMissing = 0x80011002u;
constexpr std::uint32_t kErrorBaseRecordExists = 0x80011801u;

constexpr std::uint32_t kBaseModule = 1;
constexpr std::uint32_t kModeAtCreation = 6;

using AllocateFn = void* (*)(std::uint32_t alignment, std::uint64_t size);
using FreeFn = void (*)(void* block);
using CallerFn = void (*)(void* value);
using EventFn = void (*)(std::uint32_t a, std::uint32_t b, std::uint32_t c);
using TickFn = void (*)();

struct Configuration {
    std::uint32_t kind; // 1: the optional callbacks and values are taken too
    AllocateFn allocate;
    CallerFn callerA;
    CallerFn callerB;
    void* callerValueA;
    void* callerValueB;
    FreeFn free;
    std::uint32_t values[3];
};

struct ModuleRecord {
    ModuleRecord* next;
    void* userData;
    EventFn onEvent;
    TickFn onTick;
    std::uint32_t number;
};

std::uint32_t Create(const Configuration* configuration);
// Gives every record and then the context to the free callback.
std::uint32_t Terminate();
bool Exists();

std::uint32_t RegisterModule(std::uint32_t number, void* userData, EventFn onEvent, TickFn onTick);
std::uint32_t UnregisterModule(std::uint32_t number);
ModuleRecord* FindModule(std::uint32_t number);
const ModuleRecord* GetModuleList();

void TickModules();
void Broadcast(std::uint32_t a, std::uint32_t b, std::uint32_t c);

void RecordError(std::uint32_t code);
// Gives the last error and clears it; 0 without a registry.
std::uint32_t TakeLastError();
void SetErrorHold(std::uint32_t hold);
std::uint32_t GetErrorHold();

void SetMode(std::uint32_t mode);
std::uint32_t GetMode();
std::uint32_t GetConfigurationValue(std::uint32_t index);

} // namespace OnlineModuleRegistry
