/*
 * Keeps a fixed pool of request entries in caller-supplied memory and lends them out by handle. An
 * entry leaves its free list for the active list, is passed to the engine in the first update
 * phase while it has change bits, and returns once its sound is over and its handle is no longer
 * held. Plain and positional entries share one record array, plain ones first, so the index alone
 * tells the pool.
 */
#include "sound/fzsl/se/FzslSeManager.h"

#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"

#include <new>

namespace fzsl {

using impl::se::SSeRequestEntry;

namespace {

constexpr std::size_t SeManagerAlign16(std::size_t n) { return (n + 15) & ~std::size_t(15); }

impl::se::SSeConfig SeManagerEngineConfig(const SFzslSeConfig& c) {
    return impl::se::SSeConfig{c.unused0, c.slotCount, c.banksPerSlot, c.voiceCount};
}

} // namespace

CFzslSeManager::CFzslSeManager() {
    m_lock.Initialize();
    m_enumLock.Initialize();
}

CFzslSeManager::~CFzslSeManager() {
    m_enumLock.Delete();
    m_lock.Delete();
}

// Counts the engine area, the records, one status byte per entry and the manager object itself,
// which Initialize does not carve from workArea. Ten entries need 12 status bytes after rounding
// to 4. The sizes and rounding have to agree with the offsets in InitializeLocked.
std::uint32_t CFzslSeManager::WorkSize(const SFzslSeConfig& c) {
    const std::size_t entries = std::size_t(c.plainCount) + c.positionalCount;
    const std::size_t bytes = SeManagerAlign16(sizeof(CFzslSeManager)) +
                              SeManagerAlign16(impl::se::CSeEngine::GetWorkSize(SeManagerEngineConfig(c))) +
                              SeManagerAlign16(entries * sizeof(SSeRequestEntry)) + ((entries + 3) & ~std::size_t(3));
    return static_cast<std::uint32_t>(SeManagerAlign16(bytes));
}

std::int32_t CFzslSeManager::Initialize(CFzslDeviceCore* device, const SFzslSeConfig& c, unsigned char* workArea) {
    plat::Lock worker(device->WorkerLock());
    const std::int32_t rc = InitializeLocked(device, c, workArea);
    if (rc != kFzslOk) return rc;
    // The device's main lock comes before this manager's lock, so registration
    // happens outside it; the worker lock keeps the update away meanwhile.
    const std::int32_t slot = device->RegisterSe(this);
    if (slot < 0) return slot;
    plat::Lock hold(m_lock);
    m_deviceSlot = slot;
    m_engine.SetDeviceSlot(slot);
    return kFzslOk;
}

std::int32_t CFzslSeManager::InitializeLocked(CFzslDeviceCore* device, const SFzslSeConfig& c,
                                              unsigned char* workArea) {
    plat::Lock hold(m_lock);
    const std::uint32_t total = c.plainCount + c.positionalCount;
    // Each count is checked on its own because the 32-bit sum can wrap: 0xFFFFFFFF plain and 2
    // positional entries give a total of 1.
    if (!workArea || c.slotCount == 0 || c.banksPerSlot == 0 || c.plainCount > 240 || c.positionalCount > 240 ||
        total < 1 || total > 240)
        return kFzslBadArgument;
    m_device = device;
    m_config = c;
    const std::int32_t rc = m_engine.Initialize(device, SeManagerEngineConfig(c), workArea);
    if (rc != kFzslOk) return rc;
    unsigned char* at = workArea + SeManagerAlign16(impl::se::CSeEngine::GetWorkSize(SeManagerEngineConfig(c)));
    m_records = reinterpret_cast<SSeRequestEntry*>(at);
    m_status = at + SeManagerAlign16(std::size_t(total) * sizeof(SSeRequestEntry));
    m_active = nullptr;
    m_plainFree.Clear();
    m_positionalFree.Clear();
    for (std::uint32_t i = 0; i < total; ++i) {
        SSeRequestEntry* e = new (&m_records[i]) SSeRequestEntry();
        // The id is the entry's index in both m_records and m_status, and FreeEntry picks the pool
        // from it, so it has to stay fixed.
        e->params.requestId = i;
        m_status[i] = 0;
        (i < c.plainCount ? m_plainFree : m_positionalFree).PushBack(e);
    }
    return kFzslOk;
}

void CFzslSeManager::Terminate() {
    plat::Lock worker(m_device ? m_device->WorkerLock() : m_lock);
    if (m_deviceSlot >= 0 && m_device) m_device->UnregisterSe(this);
    plat::Lock hold(m_lock);
    m_deviceSlot = -1;
    m_engine.Terminate();
    m_records = nullptr;
    m_status = nullptr;
    m_active = nullptr;
    m_plainFree.Clear();
    m_positionalFree.Clear();
    m_config.slotCount = m_config.banksPerSlot = 0;
    m_config.plainCount = m_config.positionalCount = 0;
}

SSeRequestEntry* CFzslSeManager::TakeEntry(bool positional) {
    SSeRequestEntry* e = (positional ? m_positionalFree : m_plainFree).PopFront();
    if (!e) return nullptr;
    e->prev = nullptr;
    e->next = m_active;
    if (m_active) m_active->prev = e;
    m_active = e;
    impl::se::MakeRequestHandle(e);
    return e;
}

SSeRequestEntry* CFzslSeManager::FindHandle(std::uint32_t handle) {
    // The low 16 bits are the record index. The full handle is compared as well, so a value with
    // the right index but other upper bits gives null.
    const std::uint32_t index = handle & 0xFFFF;
    if (!m_records || index >= EntryCount()) return nullptr;
    SSeRequestEntry* e = &m_records[index];
    if (!(e->state & impl::se::kEntryHeld) || e->handle != handle) return nullptr;
    return e;
}

void CFzslSeManager::FreeEntry(SSeRequestEntry* e) {
    if (e->prev) e->prev->next = e->next; else m_active = e->next;
    if (e->next) e->next->prev = e->prev;
    // An enumeration standing on this entry moves on to the next active one; otherwise it would
    // continue into the free list the entry joins below.
    if (m_enumCursor == e) m_enumCursor = e->next;
    e->handle = 0;
    e->state = 0;
    e->changes = 0;
    e->age = 0;
    (e->params.requestId < m_config.plainCount ? m_plainFree : m_positionalFree).PushBack(e);
}

void CFzslSeManager::Reclaim() {
    if (!m_records) return;
    m_engine.GetPlayingIds(m_status, EntryCount(), 0);
    for (SSeRequestEntry* e = m_active; e;) {
        // Saved first because FreeEntry relinks e into a free list.
        SSeRequestEntry* next = e->next;
        // An entry whose start is still pending is left alone: the engine need not report its id
        // yet, and it would be freed before it was ever heard.
        if (!(e->changes & impl::se::kChangeStart)) {
            if (!((e->state & impl::se::kEntryPlaying) && (m_status[e->params.requestId] & 1))) {
                e->state &= static_cast<std::uint16_t>(~impl::se::kEntryPlaying);
                if (!(e->state & impl::se::kEntryHeld)) FreeEntry(e);
            }
        }
        e = next;
    }
}

void CFzslSeManager::UpdateFirstPhase() {
    plat::Lock hold(m_lock);
    for (SSeRequestEntry* e = m_active; e; e = e->next) {
        if (e->changes) m_engine.ApplyRequest(e);
        ++e->age;
    }
}

void CFzslSeManager::UpdateSecondPhase() {
    plat::Lock hold(m_lock);
    // The tick comes first, so the playing ids that Reclaim reads already reflect sounds that
    // ended in this update.
    m_engine.Tick();
    Reclaim();
}

} // namespace fzsl
