#pragma once
// Where loaders that open several archive entries get their packed containers: the data
// archive itself, or any other source of the same bytes.
#include <cstdint>

class CPackedContainer;

// Fills the container with archive entry `resourceId` as layout kind 0; false when it
// cannot be read (the container then holds nothing).
using ContainerLoader = bool (*)(CPackedContainer& container, std::uint32_t resourceId);

bool LoadArchiveContainer(CPackedContainer& container, std::uint32_t resourceId);
