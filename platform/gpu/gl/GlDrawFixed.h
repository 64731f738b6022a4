#pragma once
// The fixed-function part of a draw (rasterizer, blending, depth and stencil), set
// from the engine's state objects through the draw cache: only what changed is told
// to GL. GL thread only.
#include "platform/gpu/GpuCall.h"
#include "platform/gpu/gl/GlDrawCache.h"

#include <cstdint>

namespace plat {

std::uint32_t GlDrawCompare(std::uint32_t func);
void GlDrawRasterizer(GlDrawCache& cache, const GpuRasterizerState* state);
void GlDrawBlendState(GlDrawCache& cache, const GpuPipelineState& s);
void GlDrawDepthStencil(GlDrawCache& cache, const GpuPipelineState& s);

} // namespace plat
