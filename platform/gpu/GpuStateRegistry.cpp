#include "platform/gpu/GpuStateRegistry.h"

#include <algorithm>

namespace plat {

// Find and Add run with Lock() held by the caller; Forget takes it itself (it runs
// from a destructor on whichever thread dropped the last reference).
GpuObject* GpuStateRegistry::Find(int kind, const Key& key) {
    for (const Entry& e : m_entries)
        if (e.kind == kind && e.key == key && e.object->TryAddRef()) return e.object;
    return nullptr;
}

bool GpuStateRegistry::Full(int kind) const {
    return std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.kind == kind; }) >=
           kMaxUniqueStates;
}

void GpuStateRegistry::Add(int kind, Key key, GpuObject* object) {
    m_entries.push_back(Entry{kind, std::move(key), object});
}

void GpuStateRegistry::Forget(const GpuObject* object) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.object == object; }),
                    m_entries.end());
}

} // namespace plat
