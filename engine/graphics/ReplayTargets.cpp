// Scenes, render-target sets, clears, viewport, scissor and the render states.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsLog.h"
#include "engine/graphics/ReplayShaderInfo.h"
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/Surface.h"
#include "platform/gpu/GpuContext.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace fzgl {

namespace {

constexpr float kTargetsLowestFloat = -3.4028235e38f;
// One over 255: a byte of 255 becomes about 1.0.
constexpr float kTargetsByteScale = 0.003921569f;

// Colour and depth must agree in size, element count and multisample level to be bound together;
// ExecBeginScene pushes nothing when they differ.
bool TargetsSameShape(const CDX11Surface* a, const CDX11Surface* b) {
    return a->m_width == b->m_width && a->m_height == b->m_height && a->m_count == b->m_count &&
           a->m_multisampleLevel == b->m_multisampleLevel;
}

} // namespace

// The samplers, the owner and the derived alpha and clip values are set even when no target set
// can be pushed. The checks before the push then return without a clear.
void CReplayState::ExecBeginScene(std::uint32_t flags, std::uint32_t color, float depth, std::uint32_t stencil) {
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    plat::GpuSamplerState* samplers[kGfxTextureSlots];
    for (plat::GpuSamplerState*& sampler : samplers) sampler = m_defaultSampler;
    dc->SetSamplers(plat::ShaderStage::kPixel, 0, kGfxTextureSlots, samplers);
    m_ctx.m_owner = 0;
    // The frame-start transfer set the mirror's values directly: derive what follows from them.
    ComputeAlphaTestThreshold();
    BuildClipPlanes();
    // The push needs a free entry: with a capacity of 4, an index of 2 goes on and an index of 3
    // returns.
    if (m_ctx.m_rtIndex + 1 >= static_cast<std::int32_t>(m_ctx.m_rtCapacity)) return;
    CDX11GraphicsDevice* device = m_ctx.m_device;
    if (!device) return;
    CDX11Surface* colorSurface = device->GetBackBufferSurface(0);
    CDX11Surface* depthSurface = device->GetBackBufferDepthSurface();
    if (!colorSurface) return;
    if (depthSurface && !TargetsSameShape(colorSurface, depthSurface)) return;
    Flush2DBatch();
    if (!m_ctx.PushRenderTargetSet(&colorSurface, 1, depthSurface)) return;
    BindRenderTargets();
    // The bias key is scaled by the format of the bound depth surface, so a new target set makes
    // the old key stale.
    if (m_ctx.m_states.depthBiasEnable) {
        UpdateDepthBiasKey();
        m_ctx.m_states.dirty |= kReplayDirtyRasterizer;
    }
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    // Rectangles in an entry are x, y, width and height, not edges.
    const std::int32_t whole[4] = {0, 0, static_cast<std::int32_t>(colorSurface->m_width),
                                   static_cast<std::int32_t>(colorSurface->m_height)};
    std::memcpy(entry->viewport, whole, sizeof(whole));
    std::memcpy(entry->scissor, whole, sizeof(whole));
    ApplyViewportAndScissor();
    ExecClear(flags, color, depth, stencil);
}

// Closes the scene in a fixed order: the pop flushes the batch while its targets and views are
// still bound, and the shader slots are emptied after that. The counters are copied to their
// last-scene fields before they are zeroed.
void CReplayState::ExecEndScene(std::uint32_t word) {
    ExecPopRenderTargets(word);
    for (std::uint32_t stage = 0; stage < kGfxStageCount; ++stage) {
        for (std::uint32_t slot = 0; slot < kGfxTextureSlots; ++slot) UnbindViewSlot(stage, slot);
    }
    m_ctx.m_lastDrawCount = m_ctx.m_drawCount;
    m_ctx.m_lastBatchDrawCount = m_ctx.m_batchDrawCount;
    m_ctx.m_lastDispatchCount = m_ctx.m_dispatchCount;
    m_ctx.m_drawCount = m_ctx.m_batchDrawCount = m_ctx.m_dispatchCount = 0;
    ResetBindingCaches();
    m_ctx.m_states.dirty |= kReplayDirtyRasterizer | kReplayDirtyBlend | kReplayDirtyDepthStencil;
    m_ctx.m_owner = -1;
}

// A null viewport selects the whole target and the scissor argument is then ignored. With a
// viewport given, the scissor must be given too, because it is copied without a check.
void CReplayState::ExecPushRenderTargetsAndClear(CDX11Surface* const* colors, std::uint32_t count, CDX11Surface* depth,
                                             const std::int32_t* viewport, const std::int32_t* scissor,
                                             std::uint32_t flags, std::uint32_t color, float clearDepth,
                                             std::uint32_t stencil) {
    // Primitives already batched belong to the set they were drawn for.
    Flush2DBatch();
    if (!m_ctx.PushRenderTargetSet(colors, count, depth)) return;
    BindRenderTargets();
    if (m_ctx.m_states.depthBiasEnable) {
        UpdateDepthBiasKey();
        m_ctx.m_states.dirty |= kReplayDirtyRasterizer;
    }
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    if (!viewport) {
        const std::int32_t whole[4] = {0, 0, static_cast<std::int32_t>(entry->sizeSurface->m_width),
                                       static_cast<std::int32_t>(entry->sizeSurface->m_height)};
        std::memcpy(entry->viewport, whole, sizeof(whole));
        std::memcpy(entry->scissor, whole, sizeof(whole));
    } else {
        std::memcpy(entry->viewport, viewport, 16);
        std::memcpy(entry->scissor, scissor, 16);
    }
    // The rectangles must be in the entry before this call and before the clear, since both read
    // them from there.
    ApplyViewportAndScissor();
    ExecClear(flags, color, clearDepth, stencil);
}

void CReplayState::ExecPopRenderTargets(std::uint32_t word) {
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    if (!entry) return; // a pop of an empty stack
    Flush2DBatch();
    // Bit 30 of the word asks for the depth contents to be copied into the resolve resource, at
    // the same subresource index. This comes after the flush, so batched primitives are included,
    // and before the entry is cleared, because the surface is reached through it.
    if ((word & 0x40000000u) && entry->depth && entry->depth->m_resolveResource) {
        CDX11Surface* d = entry->depth;
        m_ctx.m_deviceContext->CopySubresourceRegion(d->m_resolveResource, d->m_index, 0, 0, 0, d->m_resource,
                                                     d->m_index, nullptr);
    }
    std::memset(entry->colors, 0, sizeof(entry->colors));
    entry->count = 0;
    entry->depth = nullptr;
    entry->sizeSurface = nullptr;
    m_ctx.PopRenderTargetSet();
    // The set below becomes current again, and its own viewport and scissor come back from its
    // entry.
    if (m_ctx.HasRenderTargetSet()) {
        BindRenderTargets();
        ApplyViewportAndScissor();
    }
}

// Puts the current entry on the device context. Its surfaces are first taken out of the shader
// slots, because D3D11 does not let a resource be read by a shader while it is bound for output.
// The rasterizer key is adjusted last, as it depends on the new target.
void CReplayState::BindRenderTargets() {
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    if (!entry) return;
    plat::GpuTargetView* views[8] = {};
    for (std::uint32_t i = 0; i < entry->count; ++i) {
        views[i] = static_cast<plat::GpuTargetView*>(entry->colors[i]->m_targetView);
        UnbindFromShaderStages(entry->colors[i]->m_resource);
    }
    plat::GpuDepthView* depthView = nullptr;
    if (entry->depth) {
        depthView = static_cast<plat::GpuDepthView*>(entry->depth->m_targetView);
        UnbindFromShaderStages(entry->depth->m_resource);
    }
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    // Pixel-stage unordered views share slot numbers with the colour targets in D3D11, so they
    // start after the last colour. With 2 colours and a count of 5, views 2 to 4 are bound and the
    // first two entries are passed over.
    if (m_ctx.m_pixelUavCount > entry->count) {
        dc->SetRenderTargetsAndUnorderedViews(entry->count, views, depthView, entry->count,
                                              m_ctx.m_pixelUavCount - entry->count,
                                              m_ctx.m_pixelUavs + entry->count);
    } else {
        dc->SetRenderTargets(entry->count, views, depthView);
    }
    S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    // Bit 4 of the key needs both the requested state and a multisampled target. An entry that
    // reaches this line must therefore have its size surface set.
    const bool multisample = s.multisample && entry->sizeSurface->m_multisampleLevel != 0;
    s.rasterizerKey[0] = (s.rasterizerKey[0] & ~16u) | (multisample ? 16u : 0u);
    s.dirty |= kReplayDirtyRasterizer;
}

void CReplayState::UnbindFromShaderStages(const plat::GpuResource* resource) {
    if (!resource) return;
    for (std::uint32_t stage = 0; stage < kGfxStageCount; ++stage) {
        for (std::uint32_t slot = 0; slot < kGfxTextureSlots; ++slot) {
            plat::GpuShaderView* view = m_ctx.m_views[stage][slot];
            // The comparison is by resource and not by view, so a view of another part of the same
            // resource is unbound as well.
            if (view && view->Resource() == resource) UnbindViewSlot(stage, slot);
        }
    }
}

void CReplayState::UnbindViewSlot(std::uint32_t stage, std::uint32_t slot) {
    // Batched primitives may still sample the view.
    if (m_ctx.m_views[stage][slot]) Flush2DBatch();
    plat::GpuContext* dc = m_ctx.m_deviceContext;
    plat::GpuShaderView* none = nullptr;
    dc->SetShaderViews(static_cast<plat::ShaderStage>(stage), slot, 1, &none);
    dc->SetSamplers(static_cast<plat::ShaderStage>(stage), slot, 1, &m_defaultSampler);
    // The device slot is cleared before the mirror lets go of its reference. The sampler word
    // becomes all ones, because the slot now holds the default sampler and not the one the old
    // word named.
    plat::GpuHold(m_ctx.m_views[stage][slot], static_cast<plat::GpuShaderView*>(nullptr));
    m_ctx.m_samplerWords[stage][slot] = ~0ull;
}

void CReplayState::ApplyViewport(const std::int32_t rect[4]) {
    const plat::GpuViewport viewport = {static_cast<float>(rect[0]), static_cast<float>(rect[1]),
                                        static_cast<float>(rect[2]), static_cast<float>(rect[3]),
                                        m_ctx.m_states.depthMin, m_ctx.m_states.depthMax};
    m_ctx.m_deviceContext->SetViewports(1, &viewport);
    // The geometry shader's copy of the inverse viewport size has to follow the viewport. For 1280
    // by 720 it is about 0.00078 and 0.00139; an empty rectangle is skipped to avoid dividing by
    // zero.
    const S_REPLAY_SHADER_INFO* gs = Info(3);
    if (gs && gs->pointScaleLocation != kNoConstantLocation && rect[2] > 0 && rect[3] > 0) {
        const float scale[2] = {1.0f / static_cast<float>(rect[2]), 1.0f / static_cast<float>(rect[3])};
        WriteConstant(3, gs->pointScaleLocation, scale, sizeof(scale));
    }
}

void CReplayState::ApplyViewportAndScissor() {
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    if (!entry) return;
    ApplyViewport(entry->viewport);
    const std::int32_t* s = entry->scissor;
    // The device takes edges, so {10, 20, 100, 50} becomes left 10, top 20, right 110, bottom 70.
    const plat::GpuRect rect = {s[0], s[1], s[0] + s[2], s[1] + s[3]};
    m_ctx.m_deviceContext->SetScissorRects(1, &rect);
}

void CReplayState::ExecSetViewport(const std::int32_t rect[4], float minDepth, float maxDepth) {
    Flush2DBatch();
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    // The depth range is stored even without a target set, and the next ApplyViewport picks it up.
    m_ctx.m_states.depthMin = minDepth;
    m_ctx.m_states.depthMax = maxDepth;
    if (!entry) return;
    std::memcpy(entry->viewport, rect, 16);
    // A new viewport also replaces the scissor, so a caller that wants a different one has to set
    // it afterwards.
    std::memcpy(entry->scissor, rect, 16);
    ApplyViewportAndScissor();
    // The default 2D vertex shader depends on the viewport's values, so they are written again
    // when it is the one bound in 2D mode.
    if (m_ctx.m_in2D && m_ctx.m_vertexShader == m_ctx.m_defaultVertexShader2D) Write2DViewport();
}

// The rectangle lives in the current entry; without a target set it is dropped and not remembered.
void CReplayState::ExecSetScissorRect(const std::int32_t rect[4]) {
    Flush2DBatch();
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    if (!entry) return;
    std::memcpy(entry->scissor, rect, 16);
    const plat::GpuRect r = {rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]};
    m_ctx.m_deviceContext->SetScissorRects(1, &r);
}

// Any of the low four flag bits clears colour, 0x10 clears depth and 0x20 clears stencil. The area
// comes from the current viewport, narrowed by the scissor if that is enabled. An area equal to
// the whole target uses the device's clear calls, and a smaller one is drawn as a quad by
// ClearRectangle.
void CReplayState::ExecClear(std::uint32_t flags, std::uint32_t color, float depth, std::uint32_t stencil) {
    if ((flags & 0x3Fu) == 0) return;
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    if (!entry) return;
    std::int32_t x = entry->viewport[0], y = entry->viewport[1], w = entry->viewport[2], h = entry->viewport[3];
    if (m_ctx.m_states.scissorEnable) {
        const std::int32_t* s = entry->scissor;
        // Moving the left or top edge inwards shortens the size by the same amount before the
        // scissor's size caps it. Viewport {0, 0, 100, 100} with scissor {20, 30, 50, 100} gives x
        // 20, y 30, width 50, height 70.
        if (s[0] > x) {
            w -= s[0] - x;
            x = s[0];
        }
        if (s[1] > y) {
            h -= s[1] - y;
            y = s[1];
        }
        if (w > s[2]) w = s[2];
        if (h > s[3]) h = s[3];
    }
    if (w <= 0 || h <= 0) return;
    const CDX11Surface* size = entry->sizeSurface;
    // D3D11 view clears ignore viewport and scissor, so they fit only when the area covers the
    // full surface.
    if (x == 0 && y == 0 && static_cast<std::uint32_t>(w) == size->m_width &&
        static_cast<std::uint32_t>(h) == size->m_height) {
        Flush2DBatch();
        plat::GpuContext* dc = m_ctx.m_deviceContext;
        if ((flags & 0x0Fu) && entry->count) {
            // The lowest byte is the first channel: 0xFF0000FF gives red 1, green 0, blue 0, alpha
            // 1.
            const float rgba[4] = {static_cast<float>(color & 0xFFu) * kTargetsByteScale,
                                   static_cast<float>((color >> 8) & 0xFFu) * kTargetsByteScale,
                                   static_cast<float>((color >> 16) & 0xFFu) * kTargetsByteScale,
                                   static_cast<float>(color >> 24) * kTargetsByteScale};
            for (std::uint32_t i = 0; i < entry->count; ++i) {
                dc->ClearTargetView(static_cast<plat::GpuTargetView*>(entry->colors[i]->m_targetView), rgba);
            }
        }
        if ((flags & 0x30u) && entry->depth) {
            // Shifting by four turns 0x10 and 0x20 into 1 and 2, the D3D11 clear bits for depth
            // and stencil; 0x30 gives 3.
            dc->ClearDepthView(static_cast<plat::GpuDepthView*>(entry->depth->m_targetView), (flags >> 4) & 3u, depth,
                               static_cast<std::uint8_t>(stencil));
        }
        return;
    }
    ClearRectangle(x, y, w, h, flags, color, depth, stencil);
}

// Clears part of the targets by drawing a solid quad through the 2D batch. The caller's shaders
// and states are saved, replaced for the quad and put back. The setters used here do not flush, so
// the batch is flushed by hand around each change that matters to it.
void CReplayState::ClearRectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                  std::uint32_t flags, std::uint32_t color, float depth, std::uint32_t stencil) {
    S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    // 2D mode is left at the end only if it was entered here, so a clear issued inside 2D drawing
    // does not end the caller's mode.
    const bool entered = !m_ctx.m_in2D;
    if (entered) ExecBegin2D();
    // The caller's pending primitives must be drawn with the caller's states, before anything
    // below alters them.
    Flush2DBatch();
    // The built-in 2D vertex shader places the quad, whatever override the caller set.
    const void* override2D = m_ctx.m_vertexShader2D;
    if (override2D) ExecSet2DVertexShader(nullptr);
    const std::uint32_t index = s.pixelShader2DIndex;
    const void* caller = m_ctx.m_customPixelShader2D;
    // The copy is taken after 2D mode was entered, so the restore puts back the states as that
    // mode had them, and ExecEnd2D runs after it. The index and custom shader are read earlier
    // because the next call replaces them.
    const S_RENDER_STATE_MIRROR saved = s;
    ExecSet2DPixelShader(kPixel2DColor, nullptr);
    if (s.SetAlphaTest(false)) {
        ComputeAlphaTestThreshold();
        WriteAlphaThreshold();
    }
    if (s.blendEnable[0]) Flush2DBatch();
    s.SetBlendEnable(0, false);
    // No colour bit: only depth or stencil is cleared, and the colour must stay.
    const bool colorBits = (flags & 0x0Fu) != 0;
    if (!colorBits) {
        for (std::uint32_t t = 0; t < 8; ++t) s.SetColorWriteMask(t, 0, false);
    }
    // D3D11 writes no depth while the depth test is off, so clearing depth needs the test on as
    // well as the write. The value itself arrives as the quad's z.
    if (flags & 0x10u) {
        s.SetDepthFunc(7);
        s.SetDepthWrite(true);
        s.SetDepthTest(true);
    } else {
        s.SetDepthTest(false);
    }
    if (flags & 0x20u) {
        // The clear value travels as the stencil reference, cut to eight bits, and the write mask
        // of 255 lets every bit of it through.
        s.SetStencilFunc(7, stencil & 0xFFu, 255);
        s.SetStencilOps(0, 0, 2);
        s.SetStencilWriteMask(255);
        s.SetStencilTest(true);
    } else {
        s.SetStencilTest(false);
    }
    // 2D vertices count from the viewport's origin.
    S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    // With the viewport at x 100 and the area at x 120, the quad starts at 20.
    const float left = static_cast<float>(x - entry->viewport[0]);
    const float top = static_cast<float>(y - entry->viewport[1]);
    const float corners[8] = {left, top, left + static_cast<float>(w), top,
                              left, top + static_cast<float>(h), left + static_cast<float>(w), top + static_cast<float>(h)};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const std::uint32_t colors[4] = {color, color, color, color};
    AddQuad2D(corners, uv, colors, depth);
    // The other colour targets are covered one at a time, each bound alone. Depth and stencil were
    // handled by the first quad and no depth view is bound here, so both tests go off, after the
    // flush that draws that first quad.
    if (entry->count > 1 && colorBits) {
        Flush2DBatch();
        s.SetDepthTest(false);
        s.SetStencilTest(false);
        for (std::uint32_t i = 1; i < entry->count; ++i) {
            plat::GpuTargetView* view = static_cast<plat::GpuTargetView*>(entry->colors[i]->m_targetView);
            m_ctx.m_deviceContext->SetRenderTargets(1, &view, nullptr);
            AddQuad2D(corners, uv, colors, depth);
            // The batch is drawn to whatever is bound when it is flushed, so each quad has to go
            // out before the next target is bound.
            Flush2DBatch();
        }
        // The loop left a single target bound without depth; this brings the full set back.
        BindRenderTargets();
    }
    // The last quad must be drawn before the states it relies on are restored.
    Flush2DBatch();
    s.SetDepthTest(saved.depthTest);
    s.SetDepthFunc(saved.depthFunc);
    s.SetDepthWrite(saved.depthWrite);
    s.SetStencilTest(saved.stencilTest);
    s.SetStencilFunc(saved.stencilFunc, saved.stencilRef, saved.stencilReadMask);
    s.SetStencilOps(saved.stencilFail, saved.stencilDepthFail, saved.stencilPass);
    s.SetStencilWriteMask(saved.stencilWriteMask);
    for (std::uint32_t t = 0; t < 8; ++t) s.SetColorWriteMask(t, saved.colorWrite[t], saved.alphaWrite[t] != 0);
    s.SetBlendEnable(0, saved.blendEnable[0] != 0);
    // The threshold is derived from the alpha state, so it is recomputed and written again if the
    // restore changed the test.
    if (s.SetAlphaTest(saved.alphaTest)) {
        ComputeAlphaTestThreshold();
        WriteAlphaThreshold();
    }
    ExecSet2DPixelShader(index, caller);
    if (override2D) ExecSet2DVertexShader(override2D);
    if (entered) ExecEnd2D();
}

// Converts the fractional depth bias into whole steps of the bound depth format and packs it above
// the six flag bits of the rasterizer key. A bias of 0.0001 on kind 20 gives 6.55, cut to 6,
// stored as 6 << 6 = 384. The dirty bit is left to the callers, which raise it after this call.
void CReplayState::UpdateDepthBiasKey() {
    S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    const S_RENDER_TARGET_ENTRY* entry = m_ctx.CurrentEntry();
    std::int32_t bias = 0;
    std::uint32_t slope = 0;
    if (s.depthBiasEnable && entry && entry->depth) {
        double scale = 0.0;
        switch (entry->depth->m_formatKind) {
        case 5: scale = 16777215.0; break;
        case 20: scale = 65535.0; break;
        case 78:
        case 108: scale = 16777216.0; break;
        // Other formats keep a scale of zero: the constant bias becomes 0, while the slope is
        // still used.
        default: break;
        }
        // The field holds 26 bits: saturate rather than wrap.
        constexpr double kMax = 33554431.0, kMin = -33554432.0;
        double product = std::trunc(static_cast<double>(s.depthBias) * scale);
        // A NaN, such as an infinite bias times a zero scale, would pass both comparisons below,
        // and its conversion to an integer is undefined.
        if (std::isnan(product)) product = 0.0;
        if (product > kMax) product = kMax;
        if (product < kMin) product = kMin;
        bias = static_cast<std::int32_t>(product);
        // The slope enters the key as its bit pattern, so keys compare exactly without float
        // arithmetic.
        std::memcpy(&slope, &s.slopeBias, 4);
    }
    s.rasterizerKey[0] = (s.rasterizerKey[0] & 0x3Fu) | (static_cast<std::uint32_t>(bias) << 6);
    s.rasterizerKey[1] = slope;
}

// Folds the alpha test's function and reference into one number. With a reference of 128, function
// 6 gives about 0.50196 and function 4 about 0.50235; the added 0.1 lands above step 128 and below
// 129. When the test is off, or a function and reference have no case here, the lowest float
// stays. The result is only stored; WriteAlphaThreshold passes it to the shader's constants.
void CReplayState::ComputeAlphaTestThreshold() {
    const S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    float threshold = kTargetsLowestFloat;
    if (s.alphaTest) {
        const std::uint32_t r = s.alphaRef;
        switch (s.alphaFunc) {
        case 0: threshold = std::numeric_limits<float>::max(); break;
        case 2: if (r == 255) threshold = 1.0f; break;
        case 4: threshold = (static_cast<float>(r) + 0.1f) * kTargetsByteScale; break;
        case 5: if (r == 0) threshold = 0.0003921569f; break;
        case 6: threshold = static_cast<float>(r) * kTargetsByteScale; break;
        default: break;
        }
    }
    m_ctx.m_alphaThreshold = threshold;
}

void CReplayState::WriteAlphaThreshold() {
    const S_REPLAY_SHADER_INFO* ps = Info(4);
    // A pixel shader without the constant needs no write; the threshold remains in the context.
    if (ps && ps->alphaTestLocation != kNoConstantLocation) {
        WriteConstant(4, ps->alphaTestLocation, &m_ctx.m_alphaThreshold, 4);
    }
}

void CReplayState::BuildClipPlanes() {
    const S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    for (std::uint32_t i = 0; i < 8; ++i) {
        // Each plane owns four mask bits and counts as enabled if any is set: 0xF0 enables plane 1
        // alone. A disabled plane becomes the zero vector, so its dot product with a position is
        // zero.
        if ((s.clipPlaneMask >> (4 * i)) & 15u) {
            std::memcpy(m_clipVectors[i], s.clipPlanes[i], 16);
        } else {
            std::memset(m_clipVectors[i], 0, 16);
        }
    }
}

void CReplayState::UploadClipPlanes() {
    const S_REPLAY_SHADER_INFO* vs = Info(0);
    if (!vs || vs->clipPlaneLocation == kNoConstantLocation || vs->clipPlaneCount == 0) return;
    // Writes no more planes than the shader declares or the array holds; a count of 3 uploads 48
    // bytes.
    const std::uint32_t count = vs->clipPlaneCount < 8 ? vs->clipPlaneCount : 8;
    WriteConstant(0, vs->clipPlaneLocation, m_clipVectors, 16 * count);
}

// Applies one render-state command. Most cases compare with the mirror first, so a repeated value
// costs neither a flush nor a state change. On a change the flush comes before the setter, because
// batched primitives are drawn with the states current at the flush. Small operands arrive in the
// high part of the command word, larger ones in the operand array.
void CReplayState::SetRenderState(std::uint32_t op, std::uint32_t high, const std::uint32_t* operands) {
    S_RENDER_STATE_MIRROR& s = m_ctx.m_states;
    const bool on = high != 0;
    switch (op) {
    case 0x06: if (s.depthWrite != on) { Flush2DBatch(); s.SetDepthWrite(on); } break;
    case 0x07: {
        // The target is in bits 0 to 7, the colour mask in bits 8 to 10 and alpha from bit 12 up:
        // 0x1702 means target 2, mask 7, alpha on.
        const std::uint32_t target = high & 0xFFu;
        const std::uint32_t rgb = (high >> 8) & 7u;
        const bool alpha = (high >> 12) != 0;
        if (target >= 8) {
            CountSkipped();
        } else if (s.colorWrite[target] != rgb || (s.alphaWrite[target] != 0) != alpha) {
            Flush2DBatch();
            s.SetColorWriteMask(target, rgb, alpha);
        }
        break;
    }
    case 0x08: if (s.multisample != on) { Flush2DBatch(); s.SetMultisample(on); } break;
    // The current value is read back from bit 5 of the rasterizer key.
    case 0x09: if (((s.rasterizerKey[0] >> 5) & 1u) != (on ? 1u : 0u)) { Flush2DBatch(); s.SetLineAntialias(on); } break;
    case 0x0A: {
        const std::uint32_t target = high;
        const std::uint32_t word = operands[0];
        // This is evaluated before the range check below, so the index is forced into the array
        // even for a target that is then skipped. A target of 0xFF is valid and compares with word
        // 0 including its top bit, which target 0 leaves out.
        const std::uint32_t current =
            target == 0xFF ? s.blendWord[0] : (target == 0 ? (s.blendWord[0] & 0x7FFFFFFFu) : s.blendWord[target < 8 ? target : 0]);
        if (target != 0xFF && target >= 8) {
            CountSkipped();
        } else if (current != word) {
            Flush2DBatch();
            s.SetBlendFunc(target, word);
        }
        break;
    }
    case 0x0B: {
        // 0x103 enables blending on target 3.
        const std::uint32_t target = high & 0xFFu;
        const bool enable = (high >> 8) != 0;
        if (target >= 8) {
            CountSkipped();
        } else if ((s.blendEnable[target] != 0) != enable) {
            Flush2DBatch();
            s.SetBlendEnable(target, enable);
        }
        break;
    }
    case 0x0C: if (high != 1 && s.fillMode != high) { Flush2DBatch(); s.SetFillMode(high); } break;
    case 0x13: if (s.scissorEnable != on) { Flush2DBatch(); s.SetScissorEnable(on); } break;
    case 0x15: if (s.depthTest != on) { Flush2DBatch(); s.SetDepthTest(on); } break;
    case 0x16: if (s.depthFunc != high) { Flush2DBatch(); s.SetDepthFunc(high); } break;
    case 0x17:
    case 0x18: {
        // For 0x18 the low byte is the function and the rest the reference: 0x8006 is function 6
        // with reference 128.
        const bool changed = op == 0x17 ? s.alphaTest != on : (s.alphaFunc != (high & 0xFFu) || s.alphaRef != (high >> 8));
        if (!changed) break;
        Flush2DBatch();
        if (op == 0x17) {
            s.SetAlphaTest(on);
        } else {
            s.SetAlphaFunc(high & 0xFFu, high >> 8);
        }
        ComputeAlphaTestThreshold();
        WriteAlphaThreshold();
        break;
    }
    case 0x19: if (s.stencilTest != on) { Flush2DBatch(); s.SetStencilTest(on); } break;
    case 0x1A: {
        const std::uint32_t w = operands[0];
        // 0x00FF0102 is function 2, reference 1, read mask 255.
        const std::uint32_t func = w & 0xFFu, ref = (w >> 8) & 0xFFu, mask = (w >> 16) & 0xFFu;
        if (s.stencilFunc != func || s.stencilRef != ref || s.stencilReadMask != mask) {
            Flush2DBatch();
            s.SetStencilFunc(func, ref, mask);
        }
        break;
    }
    case 0x1B: {
        const std::uint32_t w = operands[0];
        const std::uint32_t fail = w & 0xFFu, depthFail = (w >> 8) & 0xFFu, pass = w >> 16;
        if (s.stencilFail != fail || s.stencilDepthFail != depthFail || s.stencilPass != pass) {
            Flush2DBatch();
            s.SetStencilOps(fail, depthFail, pass);
        }
        break;
    }
    case 0x1C: if (s.stencilWriteMask != high) { Flush2DBatch(); s.SetStencilWriteMask(high); } break;
    case 0x1D: s.SetCullMode(high); break; // no flush: 2D drawing culls nothing
    case 0x22:
        if (s.depthBiasEnable != on) {
            Flush2DBatch();
            s.SetDepthBiasEnable(on);
            UpdateDepthBiasKey();
            s.dirty |= kReplayDirtyRasterizer;
        }
        break;
    case 0x23: {
        float slope, bias;
        std::memcpy(&slope, &operands[0], 4);
        std::memcpy(&bias, &operands[1], 4);
        const bool enabled = s.depthBiasEnable != 0;
        // While the bias is disabled the new values are just kept in the mirror; case 0x22 works
        // them into the key once it is enabled.
        if (s.SetDepthBias(slope, bias) && enabled) {
            Flush2DBatch();
            UpdateDepthBiasKey();
            s.dirty |= kReplayDirtyRasterizer;
        }
        break;
    }
    case 0x24:
        if (s.SetClipPlaneMask(operands[0])) {
            BuildClipPlanes();
            UploadClipPlanes();
        }
        break;
    case 0x25: {
        // The index selects one of eight planes, so a larger one is counted as skipped before the
        // operands are read.
        if (high >= 8) {
            CountSkipped();
            break;
        }
        float plane[4];
        std::memcpy(plane, operands, 16);
        if (s.SetClipPlane(high, plane)) {
            BuildClipPlanes();
            const S_REPLAY_SHADER_INFO* vs = Info(0);
            // The vectors are rebuilt in any case, but uploaded only if the bound vertex shader
            // declares enough planes to reach this one.
            if (vs && vs->clipPlaneCount > high) UploadClipPlanes();
        }
        break;
    }
    case 0x26:
        // The mirror keeps the value even if the bound geometry shader has no place for it.
        if (s.SetPointSprite(high)) {
            const S_REPLAY_SHADER_INFO* gs = Info(3);
            if (gs && gs->pointSpriteLocation != kNoConstantLocation) WriteConstant(3, gs->pointSpriteLocation, &high, 4);
        }
        break;
    case 0x27: {
        float size;
        std::memcpy(&size, operands, 4);
        if (s.SetPointSize(size)) {
            const S_REPLAY_SHADER_INFO* gs = Info(3);
            if (gs && gs->pointSizeLocation != kNoConstantLocation) WriteConstant(3, gs->pointSizeLocation, &size, 4);
        }
        break;
    }
    // Alpha-to-coverage has its current value in the top bit of the blend head, so the comparison
    // reads it there.
    case 0x58: if (((s.blendHead >> 31) != 0) != on) { Flush2DBatch(); s.SetAlphaToCoverage(on); } break;
    default: break;
    }
}

} // namespace fzgl
