/*
 * Builds and tears down everything that depends on the swap chain and the present settings. Reset
 * drives it: it releases the old objects, creates or resizes the swap chain, makes the back buffer
 * and depth surfaces, timer queries and built-in 2D objects, then gives each context in the chain
 * its device objects again. m_resetFailed is set at the start and cleared only at the very end, so
 * a failure at any step leaves the device marked as unusable. Partly made objects stay in their
 * members, where the release step of the next Reset finds them.
 */
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/BuiltinPrograms.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsTags.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureFormats.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuDisplay.h"

#include <cstring>

namespace fzgl {

namespace {

// Back buffers use this texture format code whatever the caller asked for: Reset writes it over
// backBufferFormat.
constexpr std::uint32_t kResetBackBufferCode = 1;
constexpr std::uint32_t kResetQueriesPerSet = 3;

// Only the value 1 selects sRGB. Creation and resizing both take the format from here, so they
// agree for the same setting.
plat::GpuFormat ResetBackBufferFormat(std::uint32_t srgb) {
    return srgb == 1 ? plat::GpuFormat::B8G8R8A8UnormSrgb : plat::GpuFormat::B8G8R8A8Unorm;
}

// The 2D pixel programs by slot; slot 5 is the caller's own and stays empty.
constexpr const char* kResetPixelPrograms2D[7] = {"Draw2DColor.ps.cso",   "Draw2DGlyph.ps.cso",
                                                 "Draw2DTextureAlpha.ps.cso", "Draw2DTexture.ps.cso",
                                                 "Draw2DModulate.ps.cso", nullptr,
                                                 "Draw2DArraySlice.ps.cso"};
// The 24-byte 2D vertex: position (three floats), colour (four bytes), texture coordinates.
constexpr S_VERTEX_ELEMENT kResetVertex2D[3] = {{0, 0, 2, 0, 0, 0}, {0, 12, 13, 0, 10, 0}, {0, 16, 1, 0, 5, 0}};

// Refuses zero parts and rates below 1 Hz: 60000/1001 passes, while 0/0 and 1/2 do not.
bool ResetRateUsable(std::uint32_t numerator, std::uint32_t denominator) {
    return numerator != 0 && denominator != 0 && numerator >= denominator;
}

} // namespace

// The desktop compositor's rate comes first, then the closest display mode, then 60/1. Either
// pointer may be null, and an unusable rate counts as a missing one.
S_REFRESH_RATE ChooseRefreshRate(const plat::CompositionTiming* composition, const plat::DisplayModeDesc* closest) {
    if (composition && ResetRateUsable(composition->refreshNumerator, composition->refreshDenominator))
        return {composition->refreshNumerator, composition->refreshDenominator};
    if (closest && ResetRateUsable(closest->refreshNumerator, closest->refreshDenominator))
        return {closest->refreshNumerator, closest->refreshDenominator};
    return {60, 1};
}

// Finds, for each of the three multisample levels, the highest quality index that every format
// supporting that level can take, so one value fits colour and depth targets alike.
void CDX11GraphicsDevice::ProbeMultisampleQuality() {
    for (std::uint32_t level = 0; level < 3; ++level) {
        std::uint32_t limit = kNoMultisampleQuality;
        for (std::uint32_t code = 0; code < kTextureFormatCodeCount; ++code) {
            const plat::GpuFormat format = GetTextureFormat(code).target[0];
            std::uint32_t levels = 0;
            // Formats without support for this sample count are skipped instead of pulling the
            // limit down. If no format supports it, kNoMultisampleQuality stays.
            if (format == plat::GpuFormat::Unknown ||
                plat::GpuFailed(m_gpu->CheckMultisampleQualityLevels(format, kMultisampleCounts[level], &levels)) ||
                levels == 0)
                continue;
            // Quality indices start at 0, so the highest is one below the count: formats reporting
            // 17 and 5 levels give a limit of 4.
            if (levels - 1 < limit) limit = levels - 1;
        }
        m_multisampleQuality[level] = limit;
    }
}

// Walks from the device to its adapter, then to the factory that makes the swap chain and the
// first output that describes the display. Each of these is a counted reference and is dropped as
// soon as it is no longer needed.
bool CDX11GraphicsDevice::CreateSwapChain(const S_PRESENT_PARAMETERS& present) {
    plat::DisplayAdapter* adapter = nullptr;
    if (plat::GpuFailed(plat::GetDeviceAdapter(m_gpu, &adapter))) return false;
    plat::DisplayFactory* factory = nullptr;
    adapter->GetParent(&factory);
    plat::DisplayOutput* output = nullptr;
    const plat::GpuResult enumerated = adapter->EnumOutputs(0, &output);
    adapter->Release();
    if (!factory || plat::GpuFailed(enumerated)) {
        if (factory) factory->Release();
        return false;
    }
    plat::CompositionTiming timing{};
    const bool composed = !plat::GpuFailed(plat::GetCompositionTiming(&timing));
    plat::DisplayModeDesc closest{};
    bool matched = false;
    // The closest mode is looked up only when the compositor gives no timing, as its rate would
    // not be used otherwise.
    if (!composed) {
        const plat::DisplayModeDesc wanted{present.width, present.height, 0, 0, plat::GpuFormat::R8G8B8A8Unorm, 0, 0};
        matched = !plat::GpuFailed(output->FindClosestMatchingMode(wanted, &closest));
    }
    const S_REFRESH_RATE rate = ChooseRefreshRate(composed ? &timing : nullptr, matched ? &closest : nullptr);
    // The first listed mode gives the format, scan-line order and scaling.
    const plat::GpuFormat format = ResetBackBufferFormat(present.srgb);
    plat::DisplayModeDesc first{0, 0, 0, 0, format, 0, 0};
    std::uint32_t count = 1;
    const plat::GpuResult listed = output->GetDisplayModeList(format, 0, &count, &first);
    output->Release();
    // Room for a single mode was offered, so "more data" is the normal answer on a display with
    // several modes and does not count as a failure.
    if (plat::GpuFailed(listed) && listed != plat::kGpuMoreData) {
        factory->Release();
        return false;
    }
    plat::SwapChainDesc desc{};
    desc.mode = {present.width, present.height, rate.numerator, rate.denominator, format, first.scanlineOrdering,
                 first.scaling};
    // The level indexes two three-entry tables, so it must be 0 to 2; Reset checks this before
    // calling.
    desc.sample = {kMultisampleCounts[present.multisampleLevel], m_multisampleQuality[present.multisampleLevel]};
    desc.bufferUsage = plat::kUsageShaderInput | plat::kUsageRenderTargetOutput;
    desc.bufferCount = present.bufferCount;
    desc.window = m_settings.window;
    desc.windowed = m_settings.windowed != 0;
    desc.swapEffect = plat::kSwapEffectDiscard;
    const plat::GpuResult made = factory->CreateSwapChain(m_gpu, desc, &m_swapChain);
    if (!plat::GpuFailed(made)) {
        // Keeps the display runtime from switching to full screen by itself on Alt+Enter, which
        // would bypass m_settings.windowed.
        factory->MakeWindowAssociation(m_settings.window, plat::kWindowAssociationNoAltEnter);
        m_refreshRate = static_cast<float>(rate.numerator) / static_cast<float>(rate.denominator);
    }
    factory->Release();
    return !plat::GpuFailed(made);
}

// Allocates one zeroed pointer array for all sets, three queries each. With 2 sets there are 6
// entries, and entry 5 (5 % 3 = 2) is the second set's disjoint query.
bool CDX11GraphicsDevice::CreateTimerQueries(std::uint32_t sets) {
    if (sets == 0) return true;
    const std::uint64_t bytes = std::uint64_t{sets} * kResetQueriesPerSet * sizeof(plat::GpuQuery*);
    m_timerQueries = static_cast<plat::GpuQuery**>(m_allocator->AllocAlignedZeroed(bytes, 16, {kGraphicsObjectTag, 0, 0}));
    if (!m_timerQueries) return false;
    // Set before the queries are made: if one fails halfway, the release loop covers the whole
    // array and skips the entries that are still null.
    m_timerSets = sets;
    m_timerCurrent = 0;
    static constexpr plat::GpuQueryType kTypes[kResetQueriesPerSet] = {
        plat::GpuQueryType::Timestamp, plat::GpuQueryType::Timestamp, plat::GpuQueryType::TimestampDisjoint};
    for (std::uint32_t i = 0; i < sets * kResetQueriesPerSet; ++i) {
        if (plat::GpuFailed(m_gpu->CreateQuery(kTypes[i % kResetQueriesPerSet], &m_timerQueries[i]))) return false;
    }
    return true;
}

bool CDX11GraphicsDevice::CreateBuiltin2D() {
    const S_EMBEDDED_FILE* vertex = FindBuiltinProgram("Draw2D.vs.cso");
    // A build without the shader tools carries no programs: 2D drawing then draws
    // nothing, as on a device whose programs were never loaded.
    if (!vertex) return true;
    // Marked before the first object is made, so that ReleaseBuiltin2D also drops a set that
    // failed partway.
    m_builtin2DMade = 1;
    m_defaultVertexShader2D = CreateVertexShader(vertex->bytes, vertex->size);
    if (!m_defaultVertexShader2D) return false;
    // Looked up once here and kept; ReleaseBuiltin2D resets it together with the shader it belongs
    // to.
    m_viewportConstant = m_defaultVertexShader2D->FindConstant("fzglViewport");
    for (std::uint32_t slot = 0; slot < 7; ++slot) {
        if (!kResetPixelPrograms2D[slot]) continue;
        const S_EMBEDDED_FILE* pixel = FindBuiltinProgram(kResetPixelPrograms2D[slot]);
        if (!pixel) return false;
        m_pixelShaders2D[slot] = CreatePixelShader(pixel->bytes, pixel->size);
        if (!m_pixelShaders2D[slot]) return false;
    }
    m_inputLayout2D = CreateVertexDeclaration(kResetVertex2D, 3);
    if (!m_inputLayout2D) return false;
    plat::GpuSamplerDesc sampler{};
    sampler.filter = plat::kFilterMinMagMipLinear;
    sampler.addressU = sampler.addressV = sampler.addressW = plat::kAddressClamp;
    sampler.maxAnisotropy = 1;
    sampler.comparison = plat::kCmpNever;
    for (float& channel : sampler.borderColor) channel = 1.0f;
    // The full float range leaves the mip level unclamped.
    sampler.minLod = -3.402823466e38f;
    sampler.maxLod = 3.402823466e38f;
    return !plat::GpuFailed(m_gpu->CreateSamplerState(sampler, &m_defaultSampler));
}

// Copies the device's 2D objects as plain pointers without adding references. The device remains
// the owner, so this must run again whenever the set changes, including when it is cleared.
void CDX11GraphicsDevice::ShareBuiltin2D() {
    for (CDX11GraphicsContext* context = this; context; context = context->m_nextContext) {
        context->m_defaultVertexShader2D = m_defaultVertexShader2D;
        std::memcpy(context->m_pixelShaders2D, m_pixelShaders2D, sizeof(m_pixelShaders2D));
        context->m_inputLayout2D = m_inputLayout2D;
    }
    // The replay context is updated separately from the chain above.
    if (m_replay[0]) {
        m_replay[0]->m_defaultVertexShader2D = m_defaultVertexShader2D;
        std::memcpy(m_replay[0]->m_pixelShaders2D, m_pixelShaders2D, sizeof(m_pixelShaders2D));
        m_replay[0]->m_inputLayout2D = m_inputLayout2D;
    }
}

void CDX11GraphicsDevice::ReleaseBuiltin2D() {
    // Objects a caller put in the slots itself (a device never reset) are the caller's.
    if (!m_builtin2DMade) return;
    m_builtin2DMade = 0;
    // The pointers are saved locally first, because the members must be null before sharing and
    // the objects can be released only after that.
    CDX11HLVertexShader* vertex = m_defaultVertexShader2D;
    CDX11HLPixelShader* pixel[7];
    std::memcpy(pixel, m_pixelShaders2D, sizeof(pixel));
    CDX11VertexDeclaration* declaration = m_inputLayout2D;
    // No context may keep a pointer to what is dropped here.
    m_defaultVertexShader2D = nullptr;
    std::memset(m_pixelShaders2D, 0, sizeof(m_pixelShaders2D));
    m_inputLayout2D = nullptr;
    ShareBuiltin2D();
    m_viewportConstant = 0;
    if (vertex) ReleaseRefLocked(vertex);
    for (CDX11HLPixelShader* shader : pixel) {
        if (shader) ReleaseRefLocked(shader);
    }
    if (declaration) ReleaseRefLocked(declaration);
    if (m_defaultSampler) m_defaultSampler->Release();
    m_defaultSampler = nullptr;
}

bool CDX11GraphicsDevice::RestoreConstantBufferSizes() {
    // The contexts' device objects were made again without their constant storage:
    // each size is given again from nothing so every context grows to it. One hold of
    // the (re-entrant) lock: a shader made meanwhile on a loading thread waits.
    plat::Lock lock(m_contextLock);
    for (std::uint32_t stage = 0; stage < static_cast<std::uint32_t>(kGfxStageCount); ++stage) {
        for (std::uint32_t slot = 0; slot < static_cast<std::uint32_t>(kGfxConstantSlots); ++slot) {
            // These sizes outlive the release of the device objects and serve as the record of
            // what to restore; 0 means that the slot was never given a size.
            const std::uint32_t bytes = m_constantBufferSizes[stage][slot];
            if (bytes == 0) continue;
            m_constantBufferSizes[stage][slot] = 0;
            if (!SetStageConstantBufferSize(stage, slot, bytes)) {
                // Kept for the next reset to try again.
                m_constantBufferSizes[stage][slot] = bytes;
                return false;
            }
        }
    }
    return true;
}

// Drops what depends on the back buffers or the settings but keeps the swap chain. It must run
// before ResizeBuffers, which fails while anything still refers to a back buffer. Null members are
// skipped, so it also works on a device that was never reset or only partly built.
void CDX11GraphicsDevice::ReleaseResetObjects() {
    for (CDX11GraphicsContext* context = this; context; context = context->m_nextContext) {
        context->ReleaseDeviceObjects();
    }
    ReleaseBuiltin2D();
    // The surfaces go before m_depthTexture, since the depth surface may live inside that texture.
    SetBackBufferSurfaces(nullptr, nullptr);
    if (m_depthTexture) {
        ReleaseRefLocked(m_depthTexture);
        m_depthTexture = nullptr;
    }
    if (m_timerQueries) {
        for (std::uint32_t i = 0; i < m_timerSets * kResetQueriesPerSet; ++i) {
            if (m_timerQueries[i]) m_timerQueries[i]->Release();
        }
        m_allocator->Free(m_timerQueries);
        m_timerQueries = nullptr;
    }
    m_timerSets = 0;
    // This is the reference Reset took for m_settings; m_defaultSettings holds one of its own.
    if (m_settings.output) {
        m_settings.output->Release();
        m_settings.output = nullptr;
    }
}

void CDX11GraphicsDevice::ReleaseSwapChain() {
    if (m_defaultSettings.output) {
        m_defaultSettings.output->Release();
        m_defaultSettings.output = nullptr;
    }
    if (!m_swapChain) return;
    // A swap chain must leave full screen before its last release.
    m_swapChain->SetFullscreenState(false, nullptr);
    m_swapChain->Release();
    m_swapChain = nullptr;
}

// A null present or settings falls back to the default parameters or to the settings of the last
// successful Reset. Returns false on the first step that fails, with the old objects already gone.
bool CDX11GraphicsDevice::Reset(const S_PRESENT_PARAMETERS* present, const S_CONTEXT_SETTINGS* settings) {
    m_resetFailed = 1;
    // Read before m_settings is replaced, to tell below whether the window mode really changes.
    const std::uint8_t wasWindowed = m_settings.windowed;
    ReleaseResetObjects();
    m_settings = settings ? *settings : m_defaultSettings;
    // The new settings hold their own reference, which the next ReleaseResetObjects drops.
    if (m_settings.output) m_settings.output->AddRef();

    S_PRESENT_PARAMETERS work = present ? *present : kDefaultPresentParameters;
    if (work.bufferCount < 1) work.bufferCount = 1;
    work.backBufferFormat = kResetBackBufferCode;
    work.width2 = work.width;
    work.height2 = work.height;
    // Levels above 2 would run past the multisample tables, and an empty size has no surface to
    // make.
    if (work.multisampleLevel > 2 || work.width == 0 || work.height == 0) return false;

    if (!m_swapChain) {
        ProbeMultisampleQuality();
        if (!CreateSwapChain(work)) return false;
        // Done only on the path that creates the swap chain; SubclassWindow itself also refuses to
        // run twice.
        SubclassWindow();
    } else {
        if (plat::GpuFailed(m_swapChain->ResizeBuffers(work.bufferCount, work.width, work.height,
                                                       ResetBackBufferFormat(work.srgb), 0)))
            return false;
        // The mode is switched only on a change. An output may be named only when entering full
        // screen; leaving it requires null.
        if (m_settings.windowed != wasWindowed &&
            plat::GpuFailed(m_swapChain->SetFullscreenState(m_settings.windowed == 0,
                                                            m_settings.windowed ? nullptr : m_settings.output)))
            return false;
    }

    plat::GpuTexture2D* back = nullptr;
    if (plat::GpuFailed(m_swapChain->GetBuffer(0, &back))) return false;
    CDX11Surface* color =
        CreateSurfaceFromTexture(work.width, work.height, kResetBackBufferCode, work.multisampleLevel, work.srgb, back);
    // GetBuffer handed out a reference, which is dropped here whether or not the surface was made.
    back->Release();
    if (!color) return false;
    CDX11Surface* depth = nullptr;
    CDX11Texture* depthTexture = nullptr;
    if (work.depthIsTexture) {
        depthTexture = CreateRenderTexture(work.width, work.height, 1, work.depthFormat, work.multisampleLevel, 0);
        if (depthTexture && depthTexture->m_surfaces) {
            depth = depthTexture->m_surfaces;
            // The surface belongs to the texture, so a reference is added. Both branches then
            // leave depth with one reference to drop below.
            AddRefLocked(depth);
        }
    } else {
        depth = CreateDepthSurface(work.width, work.height, work.depthFormat, work.multisampleLevel, 0);
    }
    SetBackBufferSurfaces(color, depth);
    ReleaseRefLocked(color);
    if (depth) ReleaseRefLocked(depth);
    // The depth surface lives inside its texture: the texture is kept until the
    // surface is dropped.
    m_depthTexture = depthTexture;
    // Checked only after m_depthTexture is stored, so a texture without a usable surface is still
    // released by the next Reset.
    if (!depth) return false;

    // One query set per frame slot. With 0 slots there is no array, and BeginGpuFrameTimer then
    // does nothing.
    if (!CreateTimerQueries(m_settings.frameSlots)) return false;
    if (!CreateBuiltin2D()) return false;

    for (CDX11GraphicsContext* context = this; context; context = context->m_nextContext) {
        // Every context takes the settings' parameters: its own were cleared by the release.
        if (!context->CreateDeviceObjects(m_settings.deviceParam, this, m_settings.frameSlots)) return false;
    }
    // Shared only now, when the contexts have their device objects and the built-in set is
    // complete.
    ShareBuiltin2D();
    if (!RestoreConstantBufferSizes()) return false;

    m_presentParams = work;
    m_presentParams.retryValue = present ? present->retryValue : kDefaultPresentParameters.retryValue;
    // The reference is added before the old one is dropped: if both settings name the same output,
    // its count never reaches zero in between.
    if (m_settings.output) m_settings.output->AddRef();
    if (m_defaultSettings.output) m_defaultSettings.output->Release();
    m_defaultSettings = m_settings;
    // Restarts the CPU timing, so the next frame's figure does not include the time spent in this
    // reset.
    if (CDX11System* system = GetSystem()) m_lastPresentEnd = system->GetTimerCount();
    m_resetFailed = 0;
    return true;
}

bool CDX11GraphicsDevice::SetSyncInterval(std::int32_t interval) {
    // Negative values become 0, which presents without waiting for vertical sync. Present reads
    // this on its next call, and a successful Reset replaces it with the value from its
    // parameters.
    m_presentParams.syncInterval = interval > 0 ? static_cast<std::uint32_t>(interval) : 0u;
    return true;
}

} // namespace fzgl
