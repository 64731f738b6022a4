#pragma once
// Archive entries for loaders that open containers by id: entry id -> bytes, with a log
// of the ids opened. The loaders see the bytes in place, as the archive's would be.
#include "game/data/ContainerSource.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tabletest {

struct FakeContainers {
    std::map<std::uint32_t, std::vector<std::uint8_t>> entries;
    std::vector<std::uint32_t> opened;
};

// The entries the loader below reads; cleared by each Use.
FakeContainers& UseFakeContainers();
bool LoadFakeContainer(CPackedContainer& container, std::uint32_t resourceId);

} // namespace tabletest
