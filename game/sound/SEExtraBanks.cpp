/*
 * Streams sound banks from one packed container through two places, slots 17 and 18, each with its
 * own memory arena. Loading a container sizes both arenas for its largest item; loading an entry
 * then replaces the bank of whichever record is next in turn. Both steps need m_effects, and an
 * entry can load only after a container has set m_extraFile. Teardown runs the other way: voices,
 * banks, arenas, then the shared lock.
 */
#include "engine/core/CriticalSection.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/System.h"
#include "game/main/PackedContainer.h"
#include "game/sound/SEManager.h"
#include "game/sound/SoundManager.h"
#include "sound/SoundDevice.h"
#include "sound/SoundEffectManager.h"
#include "source/system/SystemHeap.h"

#include <new>

namespace {

constexpr std::uint32_t kExtraContainerKind = 0;
constexpr std::uint32_t kExtraSlackBytes = 4096;
constexpr std::uint32_t kExtraFirstSlot = 17;

void ExtraResetRecord(ExtraBankRecord& record) { record = ExtraBankRecord{nullptr, nullptr, 0xFFFFFFFFu, 255, 255}; }

} // namespace

bool CSEManager::LoadExtraBanks(std::uint32_t fileId) {
    if (!m_effects) return false;
    // The old container goes before the new index is read, so a failed index load leaves
    // m_extraFile at -1 and later entry loads return false.
    UnloadExtraBanks();
    CPackedContainer index;
    if (!index.LoadIndex(kExtraContainerKind, fileId, nullptr)) return false;
    // Either arena must be able to take any item: items of 10000 and 60000 bytes give both arenas
    // 60000 + 4096 = 64096 bytes.
    std::uint64_t largest = 0;
    for (std::uint32_t i = 0; i < index.GetCount(); ++i)
        if (index.GetItemSize(i) > largest) largest = index.GetItemSize(i);
    const std::uint64_t size = largest + kExtraSlackBytes;
    if (!m_extraLock) {
        fzgl::CDX11System* system = fzgl::GetSystem();
        m_extraLock = system ? system->CreateCriticalSection() : nullptr;
    }
    for (std::uint32_t r = 0; r < 2; ++r) {
        ExtraBankRecord& record = m_extra[r];
        ExtraResetRecord(record);
        // The banks' objects are released on the library's worker too: the arena locks.
        record.memory = m_extraLock ? SoundAlloc(size) : nullptr;
        if (record.memory) {
            record.allocator = new (std::nothrow) fzgl::CExclusiveSafeMemoryAllocator(m_extraLock);
            if (record.allocator) {
                record.allocator->Initialize(record.memory, size, 4, 4, 16);
            } else {
                GetSoundAllocator()->Free(record.memory);
                record.memory = nullptr;
            }
        }
        record.slot = kExtraFirstSlot + r;
        record.bank = 0;
    }
    m_extraFile = static_cast<std::int32_t>(fileId);
    m_extraLoaded = 0;
    return true;
}

bool CSEManager::LoadExtraBankEntry(std::uint32_t entry) {
    if (!m_effects || m_extraFile < 0) return false;
    CPackedContainer index;
    if (!index.LoadIndex(kExtraContainerKind, static_cast<std::uint32_t>(m_extraFile), nullptr) ||
        entry >= index.GetCount())
        return false;
    void* bytes = index.ReadItem(entry, nullptr, 0);
    if (!bytes) return false;
    ResumeAllPaused();
    bool loaded = false;
    CPackedContainer banks;
    // m_extraLoaded grows only on success: counts 0, 1, 2 pick slots 17, 18, 17 and mark blocks
    // 415, 416, 415, while a failed load leaves the same record next in turn.
    ExtraBankRecord& record = m_extra[m_extraLoaded % 2];
    banks.Attach(kExtraContainerKind, bytes, index.GetItemSize(entry));
    if (record.allocator && banks.IsLoaded() && banks.GetCount() >= 2) {
        UnloadBank(record.slot, record.bank);
        loaded = LoadBankPair(record.slot, record.bank, banks.GetItem(0), banks.GetItemSize(0), banks.GetItem(1),
                              banks.GetItemSize(1), record.allocator);
        if (loaded) {
            m_slots[record.slot][record.bank] = kExtraBlockFirst + m_extraLoaded % 2;
            record.entry = entry;
            ++m_extraLoaded;
        }
    }
    // The container is attached to bytes, so it lets go before the buffer is freed.
    banks.Release();
    SystemHeap::Free(bytes, true);
    return loaded;
}

bool CSEManager::IsExtraEntryLoaded(std::uint32_t entry) const {
    return m_extra[0].entry == entry || m_extra[1].entry == entry;
}

bool CSEManager::UnloadExtraBanks() {
    if (!m_effects) return false;
    ResumeAllPaused();
    for (std::uint32_t r = 0; r < 2; ++r) m_effects->StopGroup(static_cast<std::uint8_t>(kExtraFirstSlot + r), 0, 0);
    CommitSound();
    for (std::uint32_t r = 0; r < 2; ++r)
        if (m_slots[kExtraFirstSlot + r][0] < kEmptyBlock) UnloadBank(kExtraFirstSlot + r, 0);
    // The banks were loaded through these allocators, so an arena may end only after UnloadBank
    // has run for its slot.
    for (ExtraBankRecord& record : m_extra) {
        if (record.allocator) {
            record.allocator->Terminate();
            delete record.allocator;
        }
        if (record.memory) GetSoundAllocator()->Free(record.memory);
        ExtraResetRecord(record);
    }
    // Both allocators were built on this lock, so it goes after them.
    if (m_extraLock) fzgl::ReleaseRefLocked(m_extraLock);
    m_extraLock = nullptr;
    m_extraLoaded = 0;
    m_extraFile = -1;
    return true;
}
