#pragma once
// The GL thread's side of the backend: scratch framebuffers and the pieces of work
// that need them. Every member runs on the GL thread.
#include "platform/gpu/GpuCall.h"
#include "platform/gpu/gl/GlBackend.h"
#include "platform/gpu/gl/GlDrawCache.h"
#include "platform/gpu/gl/GlObjects.h"

#include <cstdint>
#include <vector>

namespace plat {

struct GlBackend::Work {
    void Start();
    void Stop();
    void Clear(GpuView& view, GpuOp op, const std::vector<float>& f, const std::vector<std::uint32_t>& u);
    void Copy(const GlRegion& from, const GlRegion& to);
    // `indirect`: the argument buffer of an indirect draw or dispatch.
    // `u`: the call's five words (counts, starts, offsets) as the front end gave them.
    void Draw(const GpuPipelineState& state, GpuOp op, const std::uint32_t* u, std::uint32_t indirect);
    // Copies a 2D texture's top mip into the window (framebuffer 0), scaled to the
    // window's size and turned so that row 0 shows at the top; `capture` reads the
    // window back (RGBA, rows from the top).
    void ShowInWindow(const GlResourceBacking& back, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint8_t>* capture, std::uint32_t* shownWidth, std::uint32_t* shownHeight);
    // Averages the samples of one subresource into another.
    void Resolve(const GlRegion& from, const GlRegion& to);

    std::uint32_t resolveRead = 0, resolveDraw = 0;
    std::uint32_t presentRead = 0; // the back buffer, read by the window blit
    std::uint32_t captureQuery = 0; // primitives written by stream output

    std::uint32_t colourFbo = 0; // clears of one colour target
    std::uint32_t depthFbo = 0;  // clears of one depth target
    std::uint32_t drawFbo = 0;
    std::uint32_t pipeline = 0;
    std::uint32_t vertexArray = 0;
    std::uint32_t indexScratch = 0, indexScratchSize = 0; // indices of offset indirect draws
    GlThread* thread = nullptr;
    GlDrawCache cache; // what draws last set; clears and resolves forget it
};

// Attaches a view at `attachment` of `fbo` (0 detaches); `layer` picks one slice of
// a view attached slice by slice.
void GlAttachView(std::uint32_t fbo, std::uint32_t attachment, const GlViewBacking* view, std::uint32_t layer);

} // namespace plat
