/*
 * Tracks scene set-up and buffers as two flags, both needed for readiness, and flushes the
 * resource loader's queued operations.
 */
#include "game/action/core/ActionSystem.h"
#include "game/action/model/RscLoader.h"

namespace {

bool g_sceneInitialised = false;
bool g_sceneBuffers = false;

} // namespace

void InitActionSystemScene() { g_sceneInitialised = true; }
// Without a preceding InitActionSystemScene the flag stays false.
void AllocActionSystemSceneBuffers() { g_sceneBuffers = g_sceneInitialised; }
void FreeActionSystemSceneBuffers() { g_sceneBuffers = false; }
void TermActionSystemScene() { g_sceneInitialised = false; }
bool IsActionSystemSceneReady() { return g_sceneInitialised && g_sceneBuffers; }

void StartUnitResourceLoader() {
    if (CVeskRscLoader* loader = GetRscLoader()) loader->FlushQueuedOperations();
}
