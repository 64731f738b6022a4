#include "game/render/SceneRenderSystems.h"

namespace {

SDeferredRendererState g_deferredRenderer;

} // namespace

CScreenTargetSet& GetScreenTargetSet() {
    static CScreenTargetSet set;
    return set;
}

void PrepareDeferredRenderer(std::int32_t withBuffers) { g_deferredRenderer.prepared = withBuffers; }
void CreateDeferredRendererResources() {
    if (g_deferredRenderer.prepared >= 0) g_deferredRenderer.resources = 1;
}
void RebuildDeferredRendererBuffers() { g_deferredRenderer.buffers = g_deferredRenderer.resources; }
void ApplyDeferredRendererView(std::uint32_t view) {
    if (view < 2) g_deferredRenderer.views[view] = g_deferredRenderer.buffers;
}
void ReleaseDeferredRenderer() { g_deferredRenderer = SDeferredRendererState{}; }
const SDeferredRendererState& GetDeferredRendererState() { return g_deferredRenderer; }
