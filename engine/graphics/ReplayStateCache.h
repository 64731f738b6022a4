#pragma once
// A bounded map from a state key to the device state object made for it. The entries
// live in one sorted array taken at initialisation; the cache never grows and never
// evicts a single entry: when it is full, the next miss empties it wholesale.
#include <cstdint>

namespace plat {
class GpuObject;
}

namespace fzgl {

class IMemoryAllocator;

// The head compares as an unsigned 64-bit value. Blend keys whose targets differ
// (`perTarget`) compare their seven words after an equal head, as signed differences.
struct S_STATE_KEY {
    std::uint64_t head;
    std::uint32_t targets[7];
    bool perTarget;
};

class CStateObjectCache {
public:
    CStateObjectCache() = default;
    CStateObjectCache(const CStateObjectCache&) = delete;
    CStateObjectCache& operator=(const CStateObjectCache&) = delete;
    ~CStateObjectCache() { Terminate(); }

    bool Initialize(IMemoryAllocator* allocator, std::uint32_t limit);
    // Releases every object and frees the array.
    void Terminate();

    // The cached object, or null.
    plat::GpuObject* Find(const S_STATE_KEY& key) const;
    // Empties the cache first when it is full; takes over the caller's reference.
    void Insert(const S_STATE_KEY& key, plat::GpuObject* object);
    bool Full() const { return m_count >= m_limit; }
    void Empty();
    std::uint32_t Count() const { return m_count; }
    std::uint32_t Limit() const { return m_limit; }

private:
    struct Entry {
        S_STATE_KEY key;
        plat::GpuObject* object;
    };
    // Index of the first entry not below `key`.
    std::uint32_t LowerBound(const S_STATE_KEY& key) const;

    IMemoryAllocator* m_allocator = nullptr;
    Entry* m_entries = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_limit = 0;
};

// Negative, zero or positive as a is below, equal to or above b.
int CompareStateKeys(const S_STATE_KEY& a, const S_STATE_KEY& b);

} // namespace fzgl
