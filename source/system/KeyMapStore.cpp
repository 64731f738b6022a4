/*
 * Holds one atomic pointer that it never deletes; the installer keeps ownership.
 */
#include "source/system/KeyMapStore.h"

#include <atomic>

namespace {
std::atomic<IKeyMapStore*> g_store{nullptr};
}

void SetKeyMapStore(IKeyMapStore* store) { g_store.store(store); }
IKeyMapStore* GetKeyMapStore() { return g_store.load(); }
