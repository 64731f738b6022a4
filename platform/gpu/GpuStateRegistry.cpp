#include "platform/gpu/GpuStateRegistry.h"

#include <algorithm>

namespace plat {

namespace {

std::uint64_t StateKeyHash(const GpuStateRegistry::Key& key) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t word : key) {
        h ^= word;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

// Find and Add run with Lock() held by the caller; Forget takes it itself (it runs
// from a destructor on whichever thread dropped the last reference).
GpuObject* GpuStateRegistry::Find(int kind, const Key& key) {
    const std::uint64_t hash = StateKeyHash(key);
    for (const Entry& e : m_entries)
        if (e.hash == hash && e.kind == kind && e.key == key && e.object->TryAddRef()) return e.object;
    return nullptr;
}

bool GpuStateRegistry::Full(int kind) const {
    return m_counts[kind] >= kMaxUniqueStates;
}

void GpuStateRegistry::Add(int kind, Key key, GpuObject* object) {
    const std::uint64_t hash = StateKeyHash(key);
    m_entries.push_back(Entry{kind, hash, std::move(key), object});
    ++m_counts[kind];
}

void GpuStateRegistry::Forget(const GpuObject* object) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].object != object) continue;
        --m_counts[m_entries[i].kind];
        m_entries[i] = std::move(m_entries.back());
        m_entries.pop_back();
        return;
    }
}

} // namespace plat
