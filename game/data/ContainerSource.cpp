/*
 * Fills a container from the data archive, always as layout kind 0.
 */
#include "game/data/ContainerSource.h"

#include "game/main/PackedContainer.h"

bool LoadArchiveContainer(CPackedContainer& container, std::uint32_t resourceId) {
    return container.LoadFile(0, resourceId);
}
