#pragma once
// The device's list of live state objects by description: equal descriptions share
// one object, and each kind holds at most kMaxUniqueStates (drivers refuse more).
#include "platform/gpu/GpuObject.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

constexpr int kMaxUniqueStates = 4096;

class GpuStateRegistry {
public:
    using Key = std::vector<std::uint32_t>;
    // The live object of this kind and key with one more reference, or null.
    GpuObject* Find(int kind, const Key& key);
    bool Full(int kind) const;
    void Add(int kind, Key key, GpuObject* object);
    void Forget(const GpuObject* object);
    // Held around a find-or-make so two threads asking for one description share it.
    std::mutex& Lock() { return m_mutex; }

private:
    struct Entry {
        int kind;
        std::uint64_t hash;
        Key key;
        GpuObject* object;
    };
    static constexpr int kKinds = 4;
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    int m_counts[kKinds] = {};
};

} // namespace plat
