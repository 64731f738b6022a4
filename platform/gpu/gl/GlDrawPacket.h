#pragma once
#include "platform/gpu/GpuCall.h"

#include <cstdint>
#include <vector>

namespace plat {

// Storage-block bindings: buffer views at their slot below this, unordered views at
// this plus their slot.
constexpr int kGlDrawFirstBufferUnordered = 24;

// What one draw needs on the GL thread: the state as it was at the call, with a
// reference held on every object the draw reads. Shader views and samplers are
// copied only where the bound programs sample them, and buffer views below the
// unordered bindings; the other slots are left empty, since counting every slot of
// every stage at each draw cost more than the draw.
struct GlDrawPacket {
    GpuPipelineState state;
    GpuOp op = GpuOp::Draw;
    std::uint32_t u[5] = {};
    GpuObject* arguments = nullptr; // the argument buffer of an indirect call
    GpuObject* held[96];
    std::uint32_t heldCount = 0;
    std::vector<GpuObject*> moreHeld;

    GlDrawPacket() = default;
    GlDrawPacket(const GlDrawPacket&) = delete;
    GlDrawPacket& operator=(const GlDrawPacket&) = delete;
    ~GlDrawPacket();
    void Hold(GpuObject* o);
};

// Made on the calling thread; freed on the GL thread after the draw.
GlDrawPacket* GlDrawPack(const GpuCall& call, const GpuPipelineState& from);

} // namespace plat
