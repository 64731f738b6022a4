#pragma once
// Small fixed-capacity records the actor layer shares: a list of operation parameters
// (a vector with a type and a flag each), a list of id-tagged vectors, and the entry
// and pair records. A full list refuses without allocating.
#include "engine/math/MathTypes.h"

#include <cstdint>

class COperationParamList {
public:
    static constexpr std::uint32_t kCapacity = 50;
    struct SEntry {
        const Vector4* vector = nullptr;
        std::uint8_t type = 0xFF;
        std::uint8_t flag = 0;
    };
    // Type 9, 2 or 5 by the add operation; null when the list is full.
    const SEntry* AddType9(const Vector4& vector, std::uint8_t flag) { return Add(vector, flag, 9); }
    const SEntry* AddType2(const Vector4& vector, std::uint8_t flag) { return Add(vector, flag, 2); }
    const SEntry* AddType5(const Vector4& vector, std::uint8_t flag) { return Add(vector, flag, 5); }
    void Clear();
    std::uint32_t GetCount() const { return m_count; }
    const SEntry& GetEntry(std::uint32_t i) const { return m_entries[i < kCapacity ? i : 0]; }

private:
    const SEntry* Add(const Vector4& vector, std::uint8_t flag, std::uint8_t type);

    Vector4 m_vectors[kCapacity] = {};
    SEntry m_entries[kCapacity];
    std::uint32_t m_count = 0;
};

class CTaggedVectorList {
public:
    static constexpr std::uint32_t kCapacity = 200;
    struct SEntry {
        std::uint16_t id = 0;
        std::uint8_t value = 0;
        const Vector4* vector = nullptr;
    };
    CTaggedVectorList();
    bool HasRoom() const { return m_count < kCapacity; }
    // False (nothing stored) when the list is full.
    bool Add(std::uint16_t id, std::uint8_t value, const Vector4& vector);
    std::uint32_t GetCount() const { return m_count; }
    const SEntry& GetEntry(std::uint32_t i) const { return m_entries[i < kCapacity ? i : 0]; }

private:
    Vector4 m_vectors[kCapacity];
    SEntry m_entries[kCapacity];
    std::uint32_t m_count = 0;
};

struct SActorEntryRecord {
    std::uint64_t value = 0;
    std::uint16_t id = 0xFFFF;
};

struct SActorPairRecord {
    const void* pointer = nullptr;
    std::uint8_t kind = 0;
    std::uint8_t flag = 0;
};
