#pragma once
// Marks effect ids pooled or not in a system's attribute table the way the attribute
// file does (bit 0 of the id's word), keeping every other attribute the table holds.
#include "game/effect/EffectTables.h"
#include "tests/game/effect/EffectTestHeap.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace fixtures {

inline bool SetPooledAttribute(Effect::CEffectTables& tables, std::initializer_list<std::int32_t> ids, bool pooled = true) {
    // The table's copy lives on the system heap.
    if (!effecttest::EnsureSystemHeap()) return false;
    constexpr std::uint32_t kIds = Effect::CEffectTables::kIds;
    std::vector<std::uint8_t> bytes(std::size_t{kIds} * 4u, 0);
    for (std::uint32_t id = 0; id < kIds; ++id) {
        std::uint32_t word = tables.GetAttributes(static_cast<std::int32_t>(id));
        for (std::int32_t marked : ids)
            if (marked == static_cast<std::int32_t>(id)) word = pooled ? word | 1u : word & ~1u;
        for (std::uint32_t b = 0; b < 4; ++b) bytes[4u * id + b] = static_cast<std::uint8_t>(word >> (8u * b));
    }
    return tables.SetAttributes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

} // namespace fixtures
