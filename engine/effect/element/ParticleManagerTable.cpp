/*
 * Keeps one shared, reference-counted table, made on first use, that ties a slot index to an
 * element and counts the steps in progress. Registration fills the lowest free slot, and the top
 * byte of a proxy handle later indexes the same slot. BeginParticleManagerUse and
 * EndParticleManagerUse must be paired, since WaitParticleManagersIdle sleeps until their count is
 * back at zero.
 */
#include "engine/effect/element/ParticleManagerTable.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "platform/AddressWait.h"

#include <new>

namespace fzgl {

namespace {
constexpr std::uint32_t kManagerTableAllocTag = 9;
CEffectParticleManagerTable* g_particleManagerTable = nullptr;
} // namespace

void CEffectParticleManagerTable::Destroy() {
    if (g_particleManagerTable == this) g_particleManagerTable = nullptr;
    // Read out before the destructor ends the object's lifetime; the memory is still to be freed
    // through it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectParticleManagerTable();
    if (allocator) allocator->Free(this);
}

CEffectParticleManagerTable* GetParticleManagerTable() { return g_particleManagerTable; }

CEffectParticleManagerTable* AcquireParticleManagerTable(IMemoryAllocator* allocator) {
    if (!g_particleManagerTable) {
        allocator = EffectAllocatorOrSystem(allocator);
        if (!allocator) return nullptr;
        void* memory = allocator->AllocAligned(sizeof(CEffectParticleManagerTable), alignof(CEffectParticleManagerTable),
                                               S_ALLOC_INFO{kManagerTableAllocTag, 0, 0});
        if (!memory) return nullptr;
        auto* table = new (memory) CEffectParticleManagerTable();
        table->m_allocator = allocator;
        g_particleManagerTable = table;
    }
    // The call that makes the table passes here too, so each successful call owes one
    // ReleaseParticleManagerTable.
    AddRefLocked(g_particleManagerTable);
    return g_particleManagerTable;
}

void ReleaseParticleManagerTable(CEffectParticleManagerTable* table) {
    if (table) ReleaseRefLocked(table);
}

std::uint32_t RegisterParticleManager(CEffectParticleManagerTable* table, std::uint8_t* element) {
    if (element) {
        const std::uint32_t known = FindParticleManager(table, element);
        if (known != kNoParticleManager) return known;
    }
    for (std::uint32_t k = 0; k < kParticleManagerSlots; ++k) {
        if (table->m_managers[k]) continue;
        table->m_managers[k] = element;
        return k;
    }
    return kNoParticleManager;
}

void UnregisterParticleManager(CEffectParticleManagerTable* table, const std::uint8_t* element) {
    const std::uint32_t k = FindParticleManager(table, element);
    if (k != kNoParticleManager) table->m_managers[k] = nullptr;
}

std::uint32_t FindParticleManager(const CEffectParticleManagerTable* table, const std::uint8_t* element) {
    // Free slots hold null, so a null search would match the first free one.
    if (!element) return kNoParticleManager;
    for (std::uint32_t k = 0; k < kParticleManagerSlots; ++k)
        if (table->m_managers[k] == element) return k;
    return kNoParticleManager;
}

std::uint8_t* GetParticleManager(const CEffectParticleManagerTable* table, std::uint64_t handle) {
    // The shift leaves 0 to 255, which fits the 256 slots: 0x0300000000000000 reads slot 3. A free
    // slot gives null.
    return table->m_managers[GetParticleManagerIndex(handle)];
}

void BeginParticleManagerUse(CEffectParticleManagerTable* table) { table->m_busyCount.fetch_add(1); }
void EndParticleManagerUse(CEffectParticleManagerTable* table) {
    // fetch_sub returns the count before the decrement. With two steps running, the first out sees
    // 2 and wakes nobody, the second sees 1 and wakes the sleepers.
    if (table->m_busyCount.fetch_sub(1) == 1) plat::WakeOnWordIfSleeping(table->m_busyCount, table->m_idleSleepers);
}
void WaitParticleManagersIdle(CEffectParticleManagerTable* table) {
    plat::WaitOnWordUntil(table->m_busyCount, table->m_idleSleepers, [table] { return table->m_busyCount.load() == 0; });
}

} // namespace fzgl
