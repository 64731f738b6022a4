/*
 * Serves container bytes from a shared in-memory map, which each use empties, in place of an
 * archive.
 */
#include "FakeContainers.h"

#include "game/main/PackedContainer.h"

namespace tabletest {

namespace {
FakeContainers g_fake;
}

FakeContainers& UseFakeContainers() {
    g_fake = {};
    return g_fake;
}

bool LoadFakeContainer(CPackedContainer& container, std::uint32_t resourceId) {
    // Logged before the lookup, so failed opens are recorded too.
    g_fake.opened.push_back(resourceId);
    auto it = g_fake.entries.find(resourceId);
    if (it == g_fake.entries.end() || it->second.empty()) return false;
    container.Attach(0, it->second.data(), it->second.size());
    return true;
}

} // namespace tabletest
