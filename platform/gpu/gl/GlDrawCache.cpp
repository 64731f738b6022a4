/*
 * Empties the draw cache so that the next draw tells GL everything again, and does so whenever the
 * count of deleted names has moved since the last check.
 */
#include "platform/gpu/gl/GlDrawCache.h"

#include <algorithm>
#include <iterator>

namespace plat {

// Structs fall back to a false known flag and plain values to kUnknown or -1. A wanted struct has
// known set, so it cannot equal the emptied one and Differs answers true.
void GlDrawCache::Forget() {
    pipelineBound = framebufferBound = vertexArrayBound = false;
    std::fill(std::begin(programs), std::end(programs), kUnknown);
    clipDistances = kUnknown;
    std::fill(std::begin(uniforms), std::end(uniforms), kUnknown);
    std::fill(std::begin(unitTextures), std::end(unitTextures), kUnknown);
    std::fill(std::begin(unitSamplers), std::end(unitSamplers), kUnknown);
    std::fill(std::begin(unordered), std::end(unordered), GlUnorderedValues{});
    std::fill(std::begin(colour), std::end(colour), GlAttachValues{});
    depth = GlAttachValues{};
    std::fill(std::begin(drawBuffers), std::end(drawBuffers), kUnknown);
    defaultWidth = defaultHeight = -1;
    raster = GlRasterValues{};
    std::fill(std::begin(blendTargets), std::end(blendTargets), GlTargetBlendValues{});
    blend = GlBlendValues{};
    depthStencil = GlDepthValues{};
    std::fill(std::begin(viewports), std::end(viewports), GlRectValues{});
    std::fill(std::begin(scissors), std::end(scissors), GlRectValues{});
    std::fill(std::begin(attribs), std::end(attribs), GlAttribValues{});
    std::fill(std::begin(divisors), std::end(divisors), kUnknown);
    std::fill(std::begin(vertexBuffers), std::end(vertexBuffers), GlVertexBufferValues{});
    elements = kUnknown;
    patchVertices = -1;
}

void GlDrawCache::Check(std::uint64_t deletionsNow) {
    // Any change of the count matters, not only a rise. The new count is stored, so later draws
    // with the same count keep what was cached.
    if (deletionsNow == deletions) return;
    deletions = deletionsNow;
    Forget();
}

} // namespace plat
