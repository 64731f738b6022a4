// Scene, render-target, texture, shader and state recorders. Each reserves its words
// through the one bound check and updates the cache only when its command was kept,
// so the cache stays where replay will be even while commands are dropped.
#include "engine/graphics/ConstantBuffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsLog.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureBinding.h"
#include "platform/Thread.h"
#include "platform/gpu/GpuResource.h"

#include <cstring>

namespace fzgl {

// The answer tells whether the word was kept. Callers test it before they touch the state mirror,
// so a dropped word leaves the old value there and the next call sees the difference and tries
// again.
bool CDX11SynergisticGraphicsContext::RecordWord(std::uint32_t word, bool balancing) {
    std::uint32_t* p = Reserve(1, balancing);
    if (!p) return false;
    p[0] = word;
    Commit(p + 1);
    return true;
}

// Writes the operand in the command word and the pointer in the two words after it. Replay reads
// the pointer later on another thread, so the object must live until the replay has passed this
// command; WaitRecordedCommands gives such a point.
bool CDX11SynergisticGraphicsContext::RecordPointer(std::uint32_t op, std::uint32_t high, const void* pointer) {
    std::uint32_t* p = Reserve(3);
    if (!p) return false;
    p[0] = GfxWord(op, high);
    GfxPutPointer(p + 1, pointer);
    Commit(p + 3);
    return true;
}

// Pushes the back buffer and its depth surface as the current set, then writes the command that
// makes replay do the same. On false no command was committed.
bool CDX11SynergisticGraphicsContext::BeginScene(std::uint8_t clearFlags, std::uint32_t clearColor, float clearDepth,
                                                 std::uint8_t clearStencil) {
    auto* device = static_cast<CDX11GraphicsDevice*>(m_device);
    // Reserve only hands out the words; m_write moves at Commit. The returns below can therefore
    // leave without a half-written command in the buffer.
    std::uint32_t* p = Reserve(3);
    if (!p || !device) return false;
    CDX11Surface* backBuffer = device->GetBackBufferSurface(0);
    if (!backBuffer) return false;
    S_RENDER_TARGET_ENTRY* entry = PushRenderTargetSet(&backBuffer, 1, device->GetBackBufferDepthSurface());
    if (!entry) return false;
    const std::int32_t whole[4] = {0, 0, static_cast<std::int32_t>(backBuffer->m_width),
                                   static_cast<std::int32_t>(backBuffer->m_height)};
    // Both rectangles are x, y, width, height, so a scene starts with viewport and scissor over
    // the whole back buffer.
    std::memcpy(entry->viewport, whole, sizeof(whole));
    std::memcpy(entry->scissor, whole, sizeof(whole));
    // Clear flags take the low byte and stencil the next: flags 0x3F with stencil 0x80 give the
    // operand 0x803F.
    p[0] = GfxWord(kGfxBeginScene, clearFlags | (static_cast<std::uint32_t>(clearStencil) << 8));
    p[1] = clearColor;
    p[2] = GfxFloatBits(clearDepth);
    Commit(p + 3);
    m_sceneClear = {clearColor, clearDepth, clearStencil};
    m_owner = plat::GetCurrentThreadId();
    return true;
}

// Closes the scene in a fixed order: statistics while the scene's set is still current, the pop,
// the counters, the command, then the kick. The counters roll over before the kick, so whatever
// the kick adds belongs to the next period.
void CDX11SynergisticGraphicsContext::EndScene(std::uint32_t popFlags) {
    if (auto* device = static_cast<CDX11GraphicsDevice*>(m_device)) device->DrawStatistics();
    if (HasRenderTargetSet()) {
        PopRenderTargetSet();
    } else {
        OVT_GFX_LOG("EndScene without a pushed render-target set\n");
    }
    m_stats.lastKicks = m_stats.kicks;
    m_stats.kicks = 0;
    m_stats.lastFullRingWaits = m_stats.fullRingWaits;
    m_stats.fullRingWaits = 0;
    m_stats.lastListsBegun = m_stats.listsBegun;
    m_stats.listsBegun = 0;
    // The set is already popped on this side, so replay has to get the command too, or its stack
    // would keep a set the recorder no longer has.
    if (std::uint32_t* p = Reserve(2, true)) {
        p[0] = kGfxEndScene;
        p[1] = popFlags;
        Commit(p + 2);
    }
    // Emptying the caches makes the next scene record its bindings again instead of skipping those
    // that look unchanged. The resource table belongs to this class, apart from the base's caches,
    // and is emptied beside them.
    ForgetBindings();
    for (auto& stage : m_boundTextures) {
        for (const plat::GpuResource*& texture : stage) texture = nullptr;
    }
    // The kick comes last so that END_SCENE lies inside the segment it hands over.
    Kick(true);
}

// Fills `colors` with the surfaces to push. With X and Y current, the request {A, null} becomes
// {A, Y}. The limit of 8 matches the arrays the callers pass in. On false, `colors` may be partly
// filled and is not to be used.
bool CDX11SynergisticGraphicsContext::ResolvePushColours(CDX11Surface* const* surfaces, std::uint32_t count,
                                                         CDX11Surface** colors) const {
    if (count > 8) return false;
    const S_RENDER_TARGET_ENTRY* current = CurrentEntry();
    for (std::uint32_t i = 0; i < count; ++i) {
        colors[i] = surfaces ? surfaces[i] : nullptr;
        if (colors[i]) continue;
        if (!current) {
            OVT_GFX_LOG("PushRenderTargets: a null surface with no set to take it from\n");
            return false;
        }
        colors[i] = i < current->count ? current->colors[i] : nullptr;
    }
    return true;
}

bool CDX11SynergisticGraphicsContext::PushRenderTargets(CDX11Surface* const* surfaces, std::uint32_t count,
                                                        std::uint8_t fullSize, std::uint8_t clearFlags,
                                                        std::uint32_t clearColor) {
    // The plain push never carries a depth surface, whatever the current set holds: a
    // target of another size, or one whose clear must not reach the frame's depth.
    CDX11Surface* colors[8] = {};
    if (!ResolvePushColours(surfaces, count, colors)) return false;
    // The depth and stencil clear values are placeholders here, since the push names no depth
    // surface.
    return RecordPushRenderTargets(colors, nullptr, count, fullSize, clearFlags, clearColor, 1.0f, 0);
}

bool CDX11SynergisticGraphicsContext::PushRenderTargetsWithDepth(CDX11Surface* const* surfaces, CDX11Surface* depth,
                                                                 std::uint32_t count, std::uint8_t fullSize,
                                                                 std::uint8_t clearFlags, std::uint32_t clearColor,
                                                                 float clearDepth, std::uint8_t clearStencil) {
    CDX11Surface* colors[8] = {};
    if (!ResolvePushColours(surfaces, count, colors)) return false;
    // No depth named keeps the current set's: a pass drawn into another target of the
    // frame still tests against what the frame drew.
    if (!depth && CurrentEntry()) depth = CurrentEntry()->depth;
    return RecordPushRenderTargets(colors, depth, count, fullSize, clearFlags, clearColor, clearDepth, clearStencil);
}

// A push with no colour surfaces. The null array is never read because the count is 0.
bool CDX11SynergisticGraphicsContext::PushDepthTarget(CDX11Surface* depth, std::uint8_t fullSize,
                                                      std::uint8_t clearFlags, float clearDepth,
                                                      std::uint8_t clearStencil) {
    if (!depth && CurrentEntry()) depth = CurrentEntry()->depth;
    return RecordPushRenderTargets(nullptr, depth, 0, fullSize, clearFlags, 0, clearDepth, clearStencil);
}

// The common end of the three pushes: it pushes the set on the recorder's stack, writes the
// command, then brings the texture and shader caches in line. On false nothing was pushed, so the
// caller owes no pop; popping anyway would remove an outer set.
bool CDX11SynergisticGraphicsContext::RecordPushRenderTargets(CDX11Surface* const* surfaces, CDX11Surface* depth,
                                                              std::uint32_t count, std::uint8_t fullSize,
                                                              std::uint8_t clearFlags, std::uint32_t clearColor,
                                                              float clearDepth, std::uint8_t clearStencil) {
    if (count > 8) return false;
    // Six fixed words, two for each colour pointer, and eight for viewport and scissor unless full
    // size: two colours without fullSize take 6 + 4 + 8 = 18. Reserving before the push keeps the
    // stack unchanged when the command is dropped.
    std::uint32_t* p = Reserve(6 + 2 * count + (fullSize ? 0 : 8));
    if (!p) return false;
    S_RENDER_TARGET_ENTRY* entry = PushRenderTargetSet(surfaces, count, depth);
    if (!entry) return false;
    p[0] = kGfxPushRenderTargets;
    // Count in the low byte, full size at bit 8, clear flags from bit 16, stencil from bit 24. Two
    // full-size colours with flags 0x3F and stencil 0x80 give 0x803F0102.
    p[1] = count | (fullSize ? 1u << 8 : 0u) | (static_cast<std::uint32_t>(clearFlags) << 16) |
           (static_cast<std::uint32_t>(clearStencil) << 24);
    p[2] = clearColor;
    p[3] = GfxFloatBits(clearDepth);
    GfxPutPointer(p + 4, depth);
    std::uint32_t* at = p + 6;
    for (std::uint32_t i = 0; i < count; ++i, at += 2) GfxPutPointer(at, surfaces[i]);
    if (!fullSize) {
        for (int i = 0; i < 4; ++i) *at++ = static_cast<std::uint32_t>(entry->viewport[i]);
        for (int i = 0; i < 4; ++i) *at++ = static_cast<std::uint32_t>(entry->scissor[i]);
    }
    Commit(at);
    // Direct3D 11 does not let a resource be a render target and a shader input at once; it clears
    // the shader slot by itself. Recording the unbinding keeps the cache in step, or a later bind
    // of the same view would be skipped as already set.
    for (std::uint32_t i = 0; i < count; ++i) UnbindSurfaceTexture(surfaces[i]->m_resource);
    if (depth) UnbindSurfaceTexture(depth->m_resource);
    ForgetShadersAfterPartialClear(clearFlags);
    return true;
}

// Works out whether the clear just recorded covered the whole target, and if not, empties the
// vertex and pixel shader cache so that the next setter records its shader even when it is the
// same one. Otherwise the next draw would run with the shaders of the clear. It reads the current
// entry, so it has to run after the push.
void CDX11SynergisticGraphicsContext::ForgetShadersAfterPartialClear(std::uint8_t clearFlags) {
    const S_RENDER_TARGET_ENTRY* entry = CurrentEntry();
    if (!(clearFlags & 0x3Fu) || !entry) return;
    std::int32_t rect[4];
    std::memcpy(rect, entry->viewport, sizeof(rect));
    // The scissor narrows the area only while it is enabled. Viewport {0, 0, 1280, 720} with
    // scissor {100, 0, 640, 720} first becomes {100, 0, 1180, 720}, then its width is cut to 640;
    // that is not the whole target, so the shaders are forgotten.
    if (m_states.scissorEnable) {
        const std::int32_t* scissor = entry->scissor;
        if (scissor[0] > rect[0]) {
            rect[2] -= scissor[0] - rect[0];
            rect[0] = scissor[0];
        }
        if (scissor[1] > rect[1]) {
            rect[3] -= scissor[1] - rect[1];
            rect[1] = scissor[1];
        }
        if (rect[2] > scissor[2]) rect[2] = scissor[2];
        if (rect[3] > scissor[3]) rect[3] = scissor[3];
    }
    const bool whole = rect[0] == 0 && rect[1] == 0 &&
                       rect[2] == static_cast<std::int32_t>(entry->sizeSurface->m_width) &&
                       rect[3] == static_cast<std::int32_t>(entry->sizeSurface->m_height);
    if (!whole && !m_in2D) {
        // Replay clears a part of a target by drawing with its own shaders.
        m_vertexShader = nullptr;
        m_pixelShader = nullptr;
    }
}

// Pops the recorder's set even if the command is then dropped, and does nothing at all when no set
// is pushed.
void CDX11SynergisticGraphicsContext::PopRenderTargets(std::uint32_t flags) {
    if (!HasRenderTargetSet()) {
        OVT_GFX_LOG("PopRenderTargets without a pushed set\n");
        return;
    }
    PopRenderTargetSet();
    // The surfaces of the outer set may have been sampled while the inner one was current. Their
    // unbinding is recorded ahead of the pop, so replay has cleared those slots before they become
    // targets again.
    if (const S_RENDER_TARGET_ENTRY* now = CurrentEntry()) {
        for (std::uint32_t i = 0; i < now->count; ++i) UnbindSurfaceTexture(now->colors[i]->m_resource);
        if (now->depth) UnbindSurfaceTexture(now->depth->m_resource);
    }
    if (std::uint32_t* p = Reserve(2, true)) {
        p[0] = kGfxPopRenderTargets;
        p[1] = flags;
        Commit(p + 2);
    }
}

// Writes the binding without touching the caches. It answers nothing, so callers compare m_write
// before and after to learn whether the command was kept. Stage is the low byte and slot the next:
// stage 4, slot 3 give 0x0304.
void CDX11SynergisticGraphicsContext::RecordTextureWords(std::uint32_t stage, std::uint32_t slot, std::uint64_t key,
                                                         const plat::GpuShaderView* view) {
    std::uint32_t* p = Reserve(5);
    if (!p) return;
    p[0] = GfxWord(kGfxSetTexture, ((slot & 0xFFu) << 8) | (stage & 0xFFu));
    GfxPut64(p + 1, key);
    GfxPutPointer(p + 3, view);
    Commit(p + 5);
}

// Clears the slots in which this resource is cached. It compares resources, not views, so a
// binding made through a slice's view is found too, and it walks the whole table because one
// texture may sit in several slots and stages.
void CDX11SynergisticGraphicsContext::UnbindSurfaceTexture(const plat::GpuResource* texture) {
    if (!texture) return;
    for (std::uint32_t stage = 0; stage < kGfxStageCount; ++stage) {
        for (std::uint32_t slot = 0; slot < kGfxTextureSlots; ++slot) {
            if (m_boundTextures[stage][slot] != texture) continue;
            // Both caches already say the slot is empty, so no words are spent on it.
            if (!m_views[stage][slot] && m_samplerWords[stage][slot] == kNoSamplerKey) continue;
            const std::uint32_t* before = m_write;
            RecordTextureWords(stage, slot, kNoSamplerKey, nullptr);
            // The command was dropped: the slot stays cached as bound, as it still is for replay,
            // and a later call can try again.
            if (m_write == before) continue;
            m_views[stage][slot] = nullptr;
            m_samplerWords[stage][slot] = kNoSamplerKey;
            m_boundTextures[stage][slot] = nullptr;
        }
    }
}

// Setting a viewport also resets the scissor to the same rectangle, so a caller that wants a
// smaller scissor sets it afterwards. Both live in the current set's entry, while the depth range
// goes to the state mirror.
void CDX11SynergisticGraphicsContext::SetViewport(const S_VIEWPORT& viewport) {
    S_RENDER_TARGET_ENTRY* entry = CurrentEntry();
    if (!entry) {
        OVT_GFX_LOG("SetViewport without a pushed render-target set\n");
        return;
    }
    std::uint32_t* p = Reserve(7);
    if (!p) return;
    const std::int32_t rect[4] = {static_cast<std::int32_t>(viewport.x), static_cast<std::int32_t>(viewport.y),
                                  static_cast<std::int32_t>(viewport.width), static_cast<std::int32_t>(viewport.height)};
    std::memcpy(entry->viewport, rect, sizeof(rect));
    std::memcpy(entry->scissor, rect, sizeof(rect));
    m_states.depthMin = viewport.minDepth;
    m_states.depthMax = viewport.maxDepth;
    p[0] = kGfxSetViewport;
    p[1] = viewport.x;
    p[2] = viewport.y;
    p[3] = viewport.width;
    p[4] = viewport.height;
    p[5] = GfxFloatBits(viewport.minDepth);
    p[6] = GfxFloatBits(viewport.maxDepth);
    Commit(p + 7);
}

// Changes the scissor of the current set only; the viewport and the sets below it on the stack
// keep theirs. The rectangle is recorded whether or not the scissor test is enabled.
void CDX11SynergisticGraphicsContext::SetScissorRect(const std::int32_t rect[4]) {
    S_RENDER_TARGET_ENTRY* entry = CurrentEntry();
    if (!entry) {
        OVT_GFX_LOG("SetScissorRect without a pushed render-target set\n");
        return;
    }
    std::uint32_t* p = Reserve(5);
    if (!p) return;
    std::memcpy(entry->scissor, rect, 4 * sizeof(std::int32_t));
    p[0] = kGfxSetScissorRect;
    for (int i = 0; i < 4; ++i) p[1 + i] = static_cast<std::uint32_t>(rect[i]);
    Commit(p + 5);
}

// The command names the source by its index in the current set and the destination by pointer, so
// it has to stand in the stream between that set's push and pop. A null rectangle means the whole
// surface.
void CDX11SynergisticGraphicsContext::CopySurfaceRect(std::uint32_t index, const std::int32_t* sourceRect,
                                                      CDX11Surface* destination, const std::int32_t* destinationRect) {
    const CDX11Surface* source = GetRenderTarget(index);
    if (!source || !destination) {
        OVT_GFX_LOG("CopySurfaceRect without a source surface %u in the current set\n", index);
        return;
    }
    std::uint32_t* p = Reserve(11);
    if (!p) return;
    const std::int32_t wholeSource[4] = {0, 0, static_cast<std::int32_t>(source->m_width),
                                         static_cast<std::int32_t>(source->m_height)};
    const std::int32_t wholeDestination[4] = {0, 0, static_cast<std::int32_t>(destination->m_width),
                                              static_cast<std::int32_t>(destination->m_height)};
    if (!sourceRect) sourceRect = wholeSource;
    if (!destinationRect) destinationRect = wholeDestination;
    p[0] = GfxWord(kGfxCopySurfaceRect, index);
    for (int i = 0; i < 4; ++i) p[1 + i] = static_cast<std::uint32_t>(sourceRect[i]);
    for (int i = 0; i < 4; ++i) p[5 + i] = static_cast<std::uint32_t>(destinationRect[i]);
    GfxPutPointer(p + 9, destination);
    Commit(p + 11);
    // Counted after Commit, so a kick set off here hands over the complete copy command.
    EndCommand();
}

// The binding is skipped only when both view and sampler word match the cache: the same view with
// another sampler is recorded again. A null texture clears the slot through a null view and
// kNoSamplerKey.
void CDX11SynergisticGraphicsContext::BindTextureCached(std::uint32_t stage, std::uint32_t slot,
                                                        const S_TEXTURE_BINDING* texture) {
    // The caches hold 16 sampler slots a stage (replay skips the rest too): a slot past
    // them would write into the next stage's row or past the table.
    if (stage >= kGfxStageCount || slot >= kGfxTextureSlots) return;
    const std::uint64_t key = texture ? texture->m_samplerWord : kNoSamplerKey;
    plat::GpuShaderView* view = texture ? texture->ActiveView() : nullptr;
    if (m_views[stage][slot] == view && m_samplerWords[stage][slot] == key) return;
    const std::uint32_t* before = m_write;
    RecordTextureWords(stage, slot, key, view);
    if (m_write == before) return;
    m_views[stage][slot] = view;
    m_samplerWords[stage][slot] = key;
    // The resource is kept beside the view so that UnbindSurfaceTexture can find this slot when
    // the texture becomes a render target.
    m_boundTextures[stage][slot] = texture ? texture->m_resource : nullptr;
}

void CDX11SynergisticGraphicsContext::SetTextureSlice(std::uint32_t stage, std::uint32_t slot, CDX11Texture* texture,
                                                      std::uint32_t slice) {
    if (!texture || !texture->m_surfacePerSlice || !texture->m_surfaces || slice >= texture->SliceCount()) return;
    // Surfaces: one a mip over the whole array, then one a mip of every slice.
    const std::uint32_t mips = texture->m_binding.MipCount();
    // The index of the slice's first mip. With 3 mips, entries 0 to 2 span the array, slice 0
    // starts at 3, slice 1 at 6 and slice 2 at 3 + 2 * 3 = 9. The 64-bit product cannot wrap
    // before the bound check.
    const std::uint64_t index = mips + std::uint64_t{slice} * mips;
    if (index >= texture->m_surfaceCount) return;
    plat::GpuShaderView* view = texture->m_surfaces[index].m_sliceView;
    if (!view) return;
    // The slice's view stands in for the texture's for this one binding.
    S_TEXTURE_BINDING& binding = texture->m_binding;
    // `active` is a reference into the binding's own table, so the swap makes the cached bind pick
    // up the slice's view. It is put back right after; the cache then holds the slice's view, and
    // a later bind of the whole texture counts as a change.
    plat::GpuShaderView*& active = binding.m_views[binding.Variant()];
    plat::GpuShaderView* own = active;
    active = view;
    BindTextureCached(stage, slot, &binding);
    active = own;
}

// Binds the texture through a view of another format. Its own format, or a null texture, takes the
// cached path; another format uses the one alternate view the texture keeps, made on first use.
void CDX11SynergisticGraphicsContext::SetTexture(std::uint32_t stage, std::uint32_t slot, S_TEXTURE_BINDING* texture,
                                                 std::uint32_t viewFormat) {
    if (!texture || viewFormat == texture->FormatKind()) {
        BindTextureCached(stage, slot, texture);
        return;
    }
    // A texture holds one alternate view at a time. Asking for formats A, B, A creates three views
    // and retires two, so switching back and forth within a frame uses up the retired list.
    if (texture->m_altView && texture->m_altKind != viewFormat) {
        // Unreplayed commands and replay's mirror may still name the old view.
        if (m_retiredCount == m_retiredCapacity) {
            OVT_GFX_LOG("SetTexture: too many replaced views this frame; binding refused\n");
            return;
        }
        // Ownership passes to the retired list. Emptying both fields here means that a failed
        // creation below leaves the texture without an alternate view, and the next call tries
        // afresh.
        m_retiredViews[m_retiredCount++] = texture->m_altView;
        texture->m_altView = nullptr;
        texture->m_altKind = kNoFormatKind;
    }
    if (!texture->m_altView) {
        auto* device = static_cast<CDX11GraphicsDevice*>(m_device);
        plat::GpuShaderView* view = device ? device->CreateAlternateView(*texture, viewFormat) : nullptr;
        if (!view) return;
        texture->m_altView = view;
        texture->m_altKind = static_cast<std::uint8_t>(viewFormat);
    }
    RecordTextureWords(stage, slot, texture->m_samplerWord, texture->m_altView);
}

// Like the three setters below, records only a change and updates the cache only if the command
// was kept. Null is a valid value and unbinds the shader.
void CDX11SynergisticGraphicsContext::SetGeometryShader(CDX11HLGeometryShader* shader) {
    if (shader != m_geometryShader && RecordPointer(kGfxSetGeometryShader, 0, shader)) m_geometryShader = shader;
}

void CDX11SynergisticGraphicsContext::SetHullShader(CDX11HLHullShader* shader) {
    if (shader != m_hullShader && RecordPointer(kGfxSetHullShader, 0, shader)) m_hullShader = shader;
}

void CDX11SynergisticGraphicsContext::SetDomainShader(CDX11HLDomainShader* shader) {
    if (shader != m_domainShader && RecordPointer(kGfxSetDomainShader, 0, shader)) m_domainShader = shader;
}

void CDX11SynergisticGraphicsContext::SetComputeProgram(CDX11HLComputeShader* program) {
    if (program != m_computeShader && RecordPointer(kGfxSetComputeShader, 0, program)) m_computeShader = program;
}

void CDX11SynergisticGraphicsContext::RecordDispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    if (std::uint32_t* p = Reserve(4)) {
        p[0] = kGfxDispatch;
        p[1] = x, p[2] = y, p[3] = z;
        Commit(p + 4);
    }
    // Reached even when the dispatch was dropped, so the countdown to the next kick does not
    // depend on room in the buffer.
    EndCommand();
}

// Binds a buffer and, if it was locked since its last upload, carries its contents in the command.
// The copy is taken now, so the caller may refill the buffer for the next draw before replay has
// reached this one. The cache is not consulted: binding the same buffer again still takes three
// words.
void CDX11SynergisticGraphicsContext::SetConstantBuffer(std::uint32_t stage, std::uint32_t slot,
                                                        CDX11ConstantBuffer* buffer) {
    const bool withData = buffer && buffer->m_lockCount != buffer->m_uploadedCount;
    std::uint64_t dataWords = withData ? (buffer->m_size + 3) / 4 : 0;
    // Keeps the narrowed length and the three words added to it within 32 bits. The drop is
    // counted by hand because Reserve is not reached.
    if (dataWords > 0x0FFFFFFFu) {
        CountDropped();
        return;
    }
    std::uint32_t* p = Reserve(3 + static_cast<std::uint32_t>(dataWords));
    if (!p) return;
    // Slot in the low byte, stage from bit 8, and bit 12 says that data follows: slot 2 of stage 1
    // with data gives 0x1102.
    p[0] = GfxWord(kGfxSetConstantBuffer, (slot & 0xFFu) | ((stage & 15u) << 8) | (withData ? 1u << 12 : 0u));
    GfxPutPointer(p + 1, buffer);
    if (withData) {
        // The size is rounded up to whole words: 50 bytes take 13 words, or 52 bytes. Zeroing the
        // last word before the copy gives the two bytes past the contents a fixed value.
        p[3 + dataWords - 1] = 0;
        std::memcpy(p + 3, buffer->m_shadow, buffer->m_size);
        // Marked as uploaded only once the data is in the buffer; after a drop the counts still
        // differ and the next bind sends the contents again.
        buffer->m_uploadedCount = buffer->m_lockCount;
    }
    Commit(p + 3 + dataWords);
    m_constantBuffers[stage][slot] = buffer;
}

// Refused while a render-target set is pushed. True means the pass was made, not that every
// command fitted: a binding whose command was dropped stays cached, and another call takes it up
// again. Textures are cleared for the pixel stage only, and constant buffers are left as they are.
bool CDX11SynergisticGraphicsContext::UnbindAllShaders() {
    if (HasRenderTargetSet()) return false;
    if (m_vertexShader2D && RecordPointer(kGfxSet2DVertexShader, 0, nullptr)) m_vertexShader2D = nullptr;
    // The 2D pixel shader is held as an index or a custom pointer; index 0 with a null pointer
    // clears both at once.
    if ((m_states.pixelShader2DIndex || m_customPixelShader2D) && RecordPointer(kGfxSet2DPixelShader, 0, nullptr)) {
        m_states.pixelShader2DIndex = 0;
        m_customPixelShader2D = nullptr;
    }
    if (m_pixelShader && RecordPointer(kGfxSetPixelShader, 0, nullptr)) m_pixelShader = nullptr;
    if (m_vertexShader && RecordPointer(kGfxSetVertexShader, 0, nullptr)) m_vertexShader = nullptr;
    if (m_geometryShader && RecordPointer(kGfxSetGeometryShader, 0, nullptr)) m_geometryShader = nullptr;
    if (m_hullShader && RecordPointer(kGfxSetHullShader, 0, nullptr)) m_hullShader = nullptr;
    if (m_domainShader && RecordPointer(kGfxSetDomainShader, 0, nullptr)) m_domainShader = nullptr;
    if (m_computeShader && RecordPointer(kGfxSetComputeShader, 0, nullptr)) m_computeShader = nullptr;
    if (m_indexStream && RecordPointer(kGfxSetIndexStream, 0, nullptr)) m_indexStream = nullptr;
    for (std::uint32_t slot = 0; slot < kGfxTextureSlots; ++slot) {
        if (!m_views[kGfxPixelStage][slot] && m_samplerWords[kGfxPixelStage][slot] == kNoSamplerKey) continue;
        const std::uint32_t* before = m_write;
        RecordTextureWords(kGfxPixelStage, slot, kNoSamplerKey, nullptr);
        if (m_write == before) continue;
        m_views[kGfxPixelStage][slot] = nullptr;
        m_samplerWords[kGfxPixelStage][slot] = kNoSamplerKey;
        m_boundTextures[kGfxPixelStage][slot] = nullptr;
    }
    if (m_vertexDeclaration && RecordPointer(kGfxSetVertexDeclaration, 0, nullptr)) m_vertexDeclaration = nullptr;
    for (std::uint32_t slot = 0; slot < kGfxStreamSlots; ++slot) {
        // A slot counts as empty only when stream, stride and offset are all zero, so a stride
        // left behind without a stream is cleared too.
        if (!m_vertexStreams[slot] && !m_strides[slot] && !m_offsets[slot]) continue;
        std::uint32_t* p = Reserve(4);
        if (!p) continue;
        p[0] = GfxWord(kGfxSetVertexStream, slot);
        p[1] = 0;
        GfxPut64(p + 2, 0);
        Commit(p + 4);
        m_vertexStreams[slot] = nullptr;
        m_strides[slot] = m_offsets[slot] = m_stepFlags[slot] = 0;
    }
    return true;
}

// A target of 0xFF addresses all targets with one word. The mirror gets the same target and word
// as replay, so both work out the same state.
void CDX11SynergisticGraphicsContext::RecordBlendFunc(std::uint32_t target, std::uint32_t word) {
    std::uint32_t* p = Reserve(2);
    if (!p) return;
    p[0] = GfxWord(kGfxSetBlendFunc, target);
    p[1] = word;
    Commit(p + 2);
    m_states.SetBlendFunc(target, word);
}

// Brings the listed states to fixed defaults and records only those that differ, so a second call
// in a row adds nothing if the first was kept in full. A caller that wants its states back copies
// m_states and the custom 2D pixel shader first and hands both to RestoreRenderStates.
void CDX11SynergisticGraphicsContext::SetDefaultRenderStates() {
    S_RENDER_STATE_MIRROR& s = m_states;
    if (!s.blendEnable[0] && RecordWord(0x0100000Bu)) s.SetBlendEnable(0, true);
    if (s.blendWord[0] != kDefaultBlendWord) RecordBlendFunc(0xFF, kDefaultBlendWord);
    // The bare command word has a zero operand, which turns the test off; the stencil test below
    // is switched off the same way.
    if (s.alphaTest && RecordWord(kGfxSetAlphaTest)) s.SetAlphaTest(false);
    // Function and reference share one operand, 4 | (100 << 8) = 0x6404, so a difference in either
    // rewrites both.
    if ((s.alphaFunc != 4 || s.alphaRef != 100) && RecordWord(GfxWord(kGfxSetAlphaFunc, 4 | (100u << 8)))) {
        s.SetAlphaFunc(4, 100);
    }
    if (!s.depthTest && RecordWord(GfxWord(kGfxSetDepthTest, 1))) s.SetDepthTest(true);
    if (s.depthFunc != 3 && RecordWord(GfxWord(kGfxSetDepthFunc, 3))) s.SetDepthFunc(3);
    if (s.stencilTest && RecordWord(kGfxSetStencilTest)) s.SetStencilTest(false);
    if (s.fillMode != 3 && RecordWord(GfxWord(kGfxSetFillMode, 3))) s.SetFillMode(3);
    if (s.cullMode != 1 && RecordWord(GfxWord(kGfxSetCullMode, 1))) s.SetCullMode(1);
    if ((s.colorWrite[0] != 7 || !s.alphaWrite[0]) && RecordWord(0x17000007u)) s.SetColorWriteMask(0, 7, true);
    if (!s.depthWrite && RecordWord(GfxWord(kGfxSetDepthWrite, 1))) s.SetDepthWrite(true);
    // The pointer is checked as well, because a custom shader may be set while the index already
    // reads 4.
    if ((s.pixelShader2DIndex != 4 || m_customPixelShader2D) && RecordPointer(kGfxSet2DPixelShader, 4, nullptr)) {
        s.pixelShader2DIndex = 4;
        m_customPixelShader2D = nullptr;
    }
}

// Compares with the current mirror rather than with the defaults, so a listed state changed again
// in between is also put back. States outside the list, such as alpha to coverage, keep their
// present value.
void CDX11SynergisticGraphicsContext::RestoreRenderStates(const S_RENDER_STATE_MIRROR& saved,
                                                          CDX11HLPixelShader* savedCustom2D) {
    S_RENDER_STATE_MIRROR& s = m_states;
    const bool enable = saved.blendEnable[0] != 0;
    if (s.blendEnable[0] != saved.blendEnable[0] && RecordWord(GfxWord(kGfxSetBlendEnable, enable ? 0x100u : 0u))) {
        s.SetBlendEnable(0, enable);
    }
    // Targets that differed before get their own words back; otherwise one word for all.
    if ((saved.blendWord[0] & 0x80000000u) == 0) {
        // A clear top bit in the first saved word means that one blend function served every
        // target.
        if (s.blendWord[0] != saved.blendWord[0]) RecordBlendFunc(0xFF, saved.blendWord[0]);
    } else {
        for (std::uint32_t target = 0; target < 8; ++target) {
            // In target 0 the top bit is the per-target mark and no part of the function, so it is
            // left out of both the comparison and the recorded word: a saved 0x80000123 is sent as
            // 0x00000123.
            const std::uint32_t mask = target == 0 ? 0x7FFFFFFFu : 0xFFFFFFFFu;
            if ((s.blendWord[target] & mask) != (saved.blendWord[target] & mask)) {
                RecordBlendFunc(target, saved.blendWord[target] & mask);
            }
        }
    }
    if (s.alphaTest != saved.alphaTest && RecordWord(GfxWord(kGfxSetAlphaTest, saved.alphaTest))) {
        s.SetAlphaTest(saved.alphaTest != 0);
    }
    if ((s.alphaFunc != saved.alphaFunc || s.alphaRef != saved.alphaRef) &&
        RecordWord(GfxWord(kGfxSetAlphaFunc, (saved.alphaFunc & 0xFFu) | (saved.alphaRef << 8)))) {
        s.SetAlphaFunc(saved.alphaFunc, saved.alphaRef);
    }
    if (s.depthTest != saved.depthTest && RecordWord(GfxWord(kGfxSetDepthTest, saved.depthTest))) {
        s.SetDepthTest(saved.depthTest != 0);
    }
    if (s.depthFunc != saved.depthFunc && RecordWord(GfxWord(kGfxSetDepthFunc, saved.depthFunc))) {
        s.SetDepthFunc(saved.depthFunc);
    }
    if (s.stencilTest != saved.stencilTest && RecordWord(GfxWord(kGfxSetStencilTest, saved.stencilTest))) {
        s.SetStencilTest(saved.stencilTest != 0);
    }
    if (s.fillMode != saved.fillMode && RecordWord(GfxWord(kGfxSetFillMode, saved.fillMode))) {
        s.SetFillMode(saved.fillMode);
    }
    if (s.cullMode != saved.cullMode && RecordWord(GfxWord(kGfxSetCullMode, saved.cullMode))) {
        s.SetCullMode(saved.cullMode);
    }
    // Colour and alpha write masks travel in one word, so a change in either sends both saved
    // values.
    if ((s.colorWrite[0] != saved.colorWrite[0] || s.alphaWrite[0] != saved.alphaWrite[0]) &&
        RecordWord(S_RENDER_STATE_MIRROR::ColorWriteWord(0, saved.colorWrite[0], saved.alphaWrite[0] != 0))) {
        s.SetColorWriteMask(0, saved.colorWrite[0], saved.alphaWrite[0] != 0);
    }
    if (s.depthWrite != saved.depthWrite && RecordWord(GfxWord(kGfxSetDepthWrite, saved.depthWrite))) {
        s.SetDepthWrite(saved.depthWrite != 0);
    }
    // Index and pointer are restored together in one command. The saved custom shader must still
    // exist when replay gets here.
    if ((s.pixelShader2DIndex != saved.pixelShader2DIndex || m_customPixelShader2D != savedCustom2D) &&
        RecordPointer(kGfxSet2DPixelShader, saved.pixelShader2DIndex, savedCustom2D)) {
        s.pixelShader2DIndex = saved.pixelShader2DIndex;
        m_customPixelShader2D = savedCustom2D;
    }
}

// The present setting is read from the top bit of blendHead, with no flag of its own. The mirror's
// setter has to keep that bit current, or repeated calls would be recorded or skipped wrongly.
void CDX11SynergisticGraphicsContext::SetAlphaToCoverage(bool on) {
    if (((m_states.blendHead >> 31) != 0) == on) return;
    if (RecordWord(GfxWord(kGfxSetAlphaToCoverage, on ? 1 : 0))) m_states.SetAlphaToCoverage(on);
}

// Here the setting is bit 5 of the first rasterizer key word: with 0x20 set, a call with true
// returns without recording.
void CDX11SynergisticGraphicsContext::SetLineAntialias(bool on) {
    if (((m_states.rasterizerKey[0] >> 5) & 1u) == (on ? 1u : 0u)) return;
    if (RecordWord(GfxWord(kGfxSetLineAntialias, on ? 1 : 0))) m_states.SetLineAntialias(on);
}

} // namespace fzgl
