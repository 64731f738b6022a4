#pragma once
// The process-wide table of particle elements whose particles carry proxies. An element's
// slot index travels in byte 7 of each proxy handle, so a handle leads back to its
// element. The table also counts the steps that are running over such elements, so a
// thread that changes them can wait until none is.
#include "engine/core/Resource.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;

inline constexpr std::uint32_t kParticleManagerSlots = 256;
inline constexpr std::uint32_t kNoParticleManager = 0xFFFFFFFFu;

class CEffectParticleManagerTable : public CSafeResource {
public:
    // Clears the process-wide pointer, runs the destructor, frees the memory.
    void Destroy() override;

    IMemoryAllocator* m_allocator = nullptr;
    std::uint8_t* m_managers[kParticleManagerSlots] = {};
    std::atomic<std::uint32_t> m_busyCount{0};
    // Threads asleep until the count drains; the last step out wakes them only then.
    std::atomic<std::uint32_t> m_idleSleepers{0};
};

// Null until the first acquisition.
CEffectParticleManagerTable* GetParticleManagerTable();
// Makes the table on first use (null allocator: the engine system's) and takes a
// reference; null when it cannot be allocated.
CEffectParticleManagerTable* AcquireParticleManagerTable(IMemoryAllocator* allocator);
// Drops one reference; the last destroys the table.
void ReleaseParticleManagerTable(CEffectParticleManagerTable* table);

// The element's index (the lowest free slot the first time); kNoParticleManager when the
// table is full. A null element gets the lowest free index and the slot stays free.
// Slots are read and written without a lock: registration happens on the thread that
// changes an element's particle manager.
std::uint32_t RegisterParticleManager(CEffectParticleManagerTable* table, std::uint8_t* element);
void UnregisterParticleManager(CEffectParticleManagerTable* table, const std::uint8_t* element);
std::uint32_t FindParticleManager(const CEffectParticleManagerTable* table, const std::uint8_t* element);
inline std::uint32_t GetParticleManagerIndex(std::uint64_t handle) { return static_cast<std::uint32_t>(handle >> 56); }
std::uint8_t* GetParticleManager(const CEffectParticleManagerTable* table, std::uint64_t handle);

void BeginParticleManagerUse(CEffectParticleManagerTable* table);
void EndParticleManagerUse(CEffectParticleManagerTable* table);
// Yields until no step over elements with particle managers is running.
void WaitParticleManagersIdle(CEffectParticleManagerTable* table);

} // namespace fzgl
