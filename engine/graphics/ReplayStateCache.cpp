/*
 * Keeps finished state objects in an array sorted by CompareStateKeys, so that a lookup is a
 * binary search. Find and Insert both go through LowerBound, which needs the entries in strict key
 * order. Insert holds that order by shifting the tail up one place, and a full array is emptied
 * before the position is searched.
 */
#include "engine/graphics/ReplayStateCache.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsTags.h"
#include "platform/gpu/GpuObject.h"

#include <cstring>

namespace fzgl {

int CompareStateKeys(const S_STATE_KEY& a, const S_STATE_KEY& b) {
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    if (!a.perTarget) return 0;
    for (int i = 0; i < 7; ++i) {
        const std::int32_t d = static_cast<std::int32_t>(a.targets[i] - b.targets[i]);
        if (d != 0) return d < 0 ? -1 : 1;
    }
    return 0;
}

bool CStateObjectCache::Initialize(IMemoryAllocator* allocator, std::uint32_t limit) {
    // Dropping the old contents first lets a cache be initialised again. A limit of zero succeeds
    // without an array.
    Terminate();
    m_allocator = allocator;
    m_limit = limit;
    if (limit == 0) return true;
    m_entries = static_cast<Entry*>(allocator->AllocZeroed(sizeof(Entry) * limit, {kGraphicsObjectTag, 0, 0}));
    if (!m_entries) m_limit = 0;
    return m_entries != nullptr;
}

void CStateObjectCache::Terminate() {
    Empty();
    if (m_entries) m_allocator->Free(m_entries);
    m_entries = nullptr;
    m_limit = 0;
}

void CStateObjectCache::Empty() {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].object) m_entries[i].object->Release();
    }
    m_count = 0;
}

std::uint32_t CStateObjectCache::LowerBound(const S_STATE_KEY& key) const {
    std::uint32_t low = 0, high = m_count;
    while (low < high) {
        const std::uint32_t mid = (low + high) / 2;
        if (CompareStateKeys(m_entries[mid].key, key) < 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

plat::GpuObject* CStateObjectCache::Find(const S_STATE_KEY& key) const {
    const std::uint32_t at = LowerBound(key);
    if (at < m_count && CompareStateKeys(m_entries[at].key, key) == 0) return m_entries[at].object;
    return nullptr;
}

void CStateObjectCache::Insert(const S_STATE_KEY& key, plat::GpuObject* object) {
    if (m_limit == 0) {
        // Without an array the reference handed over has no owner, so it is dropped at once.
        if (object) object->Release();
        return;
    }
    // Emptying must precede LowerBound, whose index depends on the count; it also guarantees room
    // for the shift below.
    if (Full()) Empty();
    const std::uint32_t at = LowerBound(key);
    std::memmove(&m_entries[at + 1], &m_entries[at], sizeof(Entry) * (m_count - at));
    m_entries[at] = {key, object};
    ++m_count;
}

} // namespace fzgl
