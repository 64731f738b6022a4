/*
 * Compares two light sets field by field, reading only the fields that matter for each part.
 */
#include "game/stage/StageLightSet.h"

#include <algorithm>

bool AreLightSetsEqual(const SStageLightSet& a, const SStageLightSet& b) {
    if (a.entryCount != b.entryCount || a.lightCount != b.lightCount || a.entryIndex != b.entryIndex) return false;
    if (a.entryCount > SStageLightSet::kEntries || a.lightCount > SStageLightSet::kEntries) return false;
    if (a.entries[0].fields[3] != b.entries[0].fields[3]) return false;
    const auto same = [&](std::uint32_t i, std::uint32_t field) {
        return a.entries[i].fields[field] == b.entries[i].fields[field];
    };
    for (std::uint32_t i = 1; i < a.lightCount; ++i)
        if (!same(i, 1) || !same(i, 3) || !same(i, 4) || !same(i, 5)) return false;
    // Starts at 1 even without a first part, as entry 0 is already compared: lightCount 0 and
    // entryCount 3 check entries 1 and 2.
    for (std::uint32_t i = std::max<std::uint32_t>(1, a.lightCount); i < a.entryCount; ++i)
        if (!same(i, 1) || !same(i, 2) || !same(i, 3)) return false;
    return true;
}
