/*
 * Describes one display output and one adapter, and shows a device's back buffer in a window
 * through a swap chain. Callers go from a factory to its adapter and on to the output, whose modes
 * come from the window layer; the factory also makes swap chains. Objects handed out are reference
 * counted and the caller releases them, while an adapter keeps its factory alive. A swap chain
 * owns a single back buffer built from its stored description, so resizing means changing that
 * description and building the texture again. The timing and legacy probes stand apart and read
 * only the desktop's display mode, plus a switch that forces one of them to fail.
 */
#include "platform/gpu/GpuDisplay.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// Atomic so that the switch can be set on one thread while another runs ProbeLegacyCaps.
std::atomic<bool> g_legacyProbeFails{false};

// Refresh rate in thousandths of a hertz, so close rates stay apart in whole numbers: 60000/1001
// gives 59940 and 60/1 gives 60000. A zero denominator gives 0, which the mode search reads as "no
// rate wanted".
std::uint64_t DisplayRateMilli(std::uint32_t numerator, std::uint32_t denominator) {
    return denominator ? static_cast<std::uint64_t>(numerator) * 1000 / denominator : 0;
}

// Takes signed 64-bit values so that a smaller unsigned size minus a larger one does not wrap.
std::uint64_t DisplayDistance(std::int64_t a, std::int64_t b) { return static_cast<std::uint64_t>(std::llabs(a - b)); }

} // namespace

bool IsDisplayFormat(GpuFormat f) {
    return f == GpuFormat::R8G8B8A8Unorm || f == GpuFormat::R8G8B8A8UnormSrgb || f == GpuFormat::B8G8R8A8Unorm ||
           f == GpuFormat::B8G8R8A8UnormSrgb || f == GpuFormat::R10G10B10A2Unorm ||
           f == GpuFormat::R16G16B16A16Float;
}

// ---- output -------------------------------------------------------------------------

void DisplayOutput::GetDesc(DisplayOutputDesc* out) const {
    *out = DisplayOutputDesc{};
    // One byte less than the array is copied; the description was zeroed above, so the name always
    // ends in a zero.
    std::strncpy(out->name, "DISPLAY1", sizeof(out->name) - 1);
    std::int32_t w = 0, h = 0;
    GetScreenSize(&w, &h);
    out->desktop = Rect{0, 0, w, h};
    out->attached = true;
}

GpuResult DisplayOutput::GetDisplayModeList(GpuFormat format, std::uint32_t, std::uint32_t* count,
                                            DisplayModeDesc* modes) const {
    if (!count) return kGpuInvalidCall;
    DisplayMode listed[kMaxDisplayModes];
    // A format that cannot be displayed is not an error: it lists zero modes and returns kGpuOk.
    const int available = IsDisplayFormat(format) ? GetDisplayModes(listed, kMaxDisplayModes) : 0;
    if (!modes) {
        *count = static_cast<std::uint32_t>(available);
        return kGpuOk;
    }
    // Read before the count is overwritten. With 10 modes and room for 4, four are written, the
    // count becomes 4 and kGpuMoreData is returned.
    const std::uint32_t room = *count;
    std::uint32_t written = 0;
    for (int i = 0; i < available && written < room; ++i)
        modes[written++] = DisplayModeDesc{static_cast<std::uint32_t>(listed[i].width),
                                           static_cast<std::uint32_t>(listed[i].height), listed[i].refreshNumerator,
                                           listed[i].refreshDenominator, format, 0, 0};
    *count = written;
    return written < static_cast<std::uint32_t>(available) ? kGpuMoreData : kGpuOk;
}

GpuResult DisplayOutput::FindClosestMatchingMode(const DisplayModeDesc& wanted, DisplayModeDesc* closest) const {
    const GpuFormat format = wanted.format == GpuFormat::Unknown ? GpuFormat::R8G8B8A8Unorm : wanted.format;
    DisplayModeDesc modes[kMaxDisplayModes];
    // The same limit that GetDisplayModeList lists by, so the call cannot run out of room.
    std::uint32_t count = kMaxDisplayModes;
    if (GpuFailed(GetDisplayModeList(format, 0, &count, modes)) || count == 0) return kGpuNotFound;
    const std::uint64_t wantRate = DisplayRateMilli(wanted.refreshNumerator, wanted.refreshDenominator);
    const DisplayModeDesc* best = nullptr;
    std::uint64_t bestSize = 0, bestRate = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const DisplayModeDesc& m = modes[i];
        // Size distance is the width and height differences added up: for 1900x1080, a 1920x1080
        // mode scores 20 and a 1680x1050 mode 250.
        const std::uint64_t size = (wanted.width ? DisplayDistance(m.width, wanted.width) : 0) +
                                   (wanted.height ? DisplayDistance(m.height, wanted.height) : 0);
        const std::uint64_t rate =
            wantRate ? DisplayDistance(DisplayRateMilli(m.refreshNumerator, m.refreshDenominator), wantRate) : 0;
        // Refresh only breaks ties in size, and the strict comparisons keep the first listed mode
        // when both are equal.
        if (!best || size < bestSize || (size == bestSize && rate < bestRate)) {
            best = &m;
            bestSize = size;
            bestRate = rate;
        }
    }
    *closest = *best;
    return kGpuOk;
}

// ---- adapter and factory ------------------------------------------------------------

DisplayAdapter::DisplayAdapter(DisplayFactory* factory) : GpuObject(nullptr), m_factory(factory) {
    // The adapter counts its factory, so GetParent works even after the caller has let the factory
    // go. The factory keeps no pointer back, so no cycle forms.
    m_factory->AddRef();
}

DisplayAdapter::~DisplayAdapter() { m_factory->Release(); }

// Each call makes a new output object, so asking twice gives two objects for the same display.
GpuResult DisplayAdapter::EnumOutputs(std::uint32_t index, DisplayOutput** out) {
    *out = nullptr;
    if (index != 0) return kGpuNotFound;
    *out = new DisplayOutput();
    return kGpuOk;
}

void DisplayAdapter::GetDesc(DisplayAdapterDesc* out) const {
    *out = DisplayAdapterDesc{};
    const char16_t kName[] = u"Orvanthe graphics adapter";
    // The range of the array includes its closing zero, so the copied text is terminated.
    std::copy(std::begin(kName), std::end(kName), out->description);
    out->dedicatedVideoMemory = 256ull << 20;
}

void DisplayAdapter::GetParent(DisplayFactory** out) {
    m_factory->AddRef();
    *out = m_factory;
}

GpuResult CreateDisplayFactory(DisplayFactory** out) {
    *out = new DisplayFactory();
    return kGpuOk;
}

GpuResult GetDeviceAdapter(GpuDevice* device, DisplayAdapter** out) {
    *out = nullptr;
    if (!device) return kGpuInvalidCall;
    DisplayFactory* factory = nullptr;
    CreateDisplayFactory(&factory);
    const GpuResult r = factory->EnumAdapters(0, out);
    // The adapter took its own reference to the factory, so dropping this one leaves the factory
    // alive as long as the adapter needs it.
    factory->Release();
    return r;
}

GpuResult DisplayFactory::EnumAdapters(std::uint32_t index, DisplayAdapter** out) {
    *out = nullptr;
    if (index != 0) return kGpuNotFound;
    *out = new DisplayAdapter(this);
    return kGpuOk;
}

// Only records the request. CreateSwapChain copies the flags into each new chain, so a later call
// does not change chains that already exist.
GpuResult DisplayFactory::MakeWindowAssociation(Window* window, std::uint32_t flags) {
    m_window = window;
    m_associationFlags = flags;
    return kGpuOk;
}

GpuResult DisplayFactory::CreateSwapChain(GpuDevice* device, const SwapChainDesc& given, SwapChain** out) {
    *out = nullptr;
    if (!device || !given.window || !IsWindow(given.window)) return kGpuInvalidCall;
    SwapChainDesc desc = given;
    if (desc.mode.width == 0 || desc.mode.height == 0) {
        Rect client{};
        GetClientRect(desc.window, &client);
        // Each zero side is filled in on its own. A window with an empty client area, as when
        // minimised, gives 1, since a texture needs at least one pixel each way.
        if (desc.mode.width == 0) desc.mode.width = static_cast<std::uint32_t>(std::max(client.right, 1));
        if (desc.mode.height == 0) desc.mode.height = static_cast<std::uint32_t>(std::max(client.bottom, 1));
    }
    if (!IsDisplayFormat(desc.mode.format) || desc.bufferCount < 1 || desc.bufferCount > 16 ||
        desc.swapEffect != kSwapEffectDiscard || desc.sample.count == 0 ||
        !(desc.bufferUsage & kUsageRenderTargetOutput))
        return kGpuInvalidCall;
    auto* chain = new SwapChain(device, desc);
    // Kept out of the constructor because it can fail. On failure the Release below lets the
    // destructor drop whatever was made.
    const GpuResult r = chain->MakeBackBuffer();
    if (GpuFailed(r)) {
        chain->Release();
        return r;
    }
    chain->m_fullscreen = !desc.windowed;
    chain->m_association = m_associationFlags;
    *out = chain;
    return kGpuOk;
}

// ---- swap chain ---------------------------------------------------------------------

SwapChain::SwapChain(GpuDevice* device, const SwapChainDesc& desc)
    : GpuObject(nullptr), m_device(device), m_desc(desc) {}

// The device is not counted by the chain, so it has to outlive the chain's use of it.
SwapChain::~SwapChain() {
    if (m_back) m_back->Release();
    if (m_output) m_output->Release();
}

// Builds from m_desc, so the description must be in place first. If the texture succeeds but the
// backing fails, m_back stays set and the caller must release it.
GpuResult SwapChain::MakeBackBuffer() {
    GpuTexture2DDesc t{};
    t.width = m_desc.mode.width;
    t.height = m_desc.mode.height;
    t.mipLevels = 1;
    t.arraySize = 1;
    t.format = m_desc.mode.format;
    t.sample = m_desc.sample;
    t.usage = kUsageDefault;
    t.bindFlags = kBindRenderTarget | ((m_desc.bufferUsage & kUsageShaderInput) ? kBindShaderResource : 0u);
    const GpuResult r = m_device->CreateTexture2D(t, nullptr, &m_back);
    return GpuFailed(r) ? r : m_device->Backend().CreateSwapChainBacking(*this);
}

GpuResult SwapChain::GetBuffer(std::uint32_t index, GpuTexture2D** out) {
    *out = nullptr;
    if (index != 0 || !m_back) return kGpuInvalidCall;
    m_back->AddRef();
    *out = m_back;
    return kGpuOk;
}

GpuResult SwapChain::Present(std::uint32_t syncInterval, std::uint32_t flags) {
    // Intervals 0 to 4 are accepted.
    if (syncInterval > 4) return kGpuInvalidCall;
    const bool test = flags & kPresentTest;
    const GpuResult r = m_device->Backend().Present(*this, syncInterval, test);
    // Test presents and anything other than a plain kGpuOk leave the count alone.
    if (r == kGpuOk && !test) ++m_presents;
    return r;
}

GpuResult SwapChain::ResizeBuffers(std::uint32_t count, std::uint32_t width, std::uint32_t height, GpuFormat format,
                                   std::uint32_t flags) {
    // Views and callers still holding the back buffer would point at a buffer that
    // no longer shows: the resize is refused until they let go. Work the backend has
    // queued holds it too, but only until that work has run: it is waited for first.
    if (m_back && m_back->RefCount() > 1) m_device->Backend().Drain();
    if (m_back && m_back->RefCount() > 1) return kGpuInvalidCall;
    // Changes are made on a copy, so a refusal below leaves the chain as it was. A zero count or
    // an Unknown format keeps the current value.
    SwapChainDesc next = m_desc;
    if (count) next.bufferCount = count;
    if (format != GpuFormat::Unknown) next.mode.format = format;
    if (!IsDisplayFormat(next.mode.format) || next.bufferCount > 16) return kGpuInvalidCall;
    Rect client{};
    GetClientRect(next.window, &client);
    next.mode.width = width ? width : static_cast<std::uint32_t>(std::max(client.right, 1));
    next.mode.height = height ? height : static_cast<std::uint32_t>(std::max(client.bottom, 1));
    next.flags = flags;
    // The old buffer is kept until the new one stands. m_back is cleared so that, after a failure,
    // a non-null pointer can only be the new texture, which is released before the old state is
    // put back.
    GpuTexture2D* old = m_back;
    m_back = nullptr;
    const SwapChainDesc previous = m_desc;
    m_desc = next;
    const GpuResult r = MakeBackBuffer();
    if (GpuFailed(r)) {
        if (m_back) m_back->Release();
        m_desc = previous;
        m_back = old;
        return r;
    }
    if (old) old->Release();
    return kGpuOk;
}

// Leaving fullscreen takes no output, so it also drops the one held before. Only the state is
// recorded; the back buffer keeps its size.
GpuResult SwapChain::SetFullscreenState(bool fullscreen, DisplayOutput* output) {
    if (!fullscreen && output) return kGpuInvalidCall;
    GpuHold(m_output, output);
    m_fullscreen = fullscreen;
    m_desc.windowed = !fullscreen;
    return kGpuOk;
}

// ---- timing and legacy probes ---------------------------------------------------------

GpuResult GetCompositionTiming(CompositionTiming* out) {
    *out = CompositionTiming{};
    DisplayMode mode{};
    // Both parts of the rate are required, so a caller that gets kGpuOk can divide by the
    // denominator.
    if (!GetDesktopDisplayMode(&mode) || mode.refreshNumerator == 0 || mode.refreshDenominator == 0) return kGpuFail;
    *out = CompositionTiming{mode.refreshNumerator, mode.refreshDenominator};
    return kGpuOk;
}

GpuResult ProbeLegacyCaps(Window* window, LegacyCaps* out) {
    *out = LegacyCaps{};
    DisplayMode mode{};
    // A null window is accepted and means the desktop's display; only a non-null pointer that is
    // not a window is refused.
    if (g_legacyProbeFails.load() || (window && !IsWindow(window)) || !GetDesktopDisplayMode(&mode)) return kGpuFail;
    *out = LegacyCaps{0, 16384, 16384, static_cast<std::uint32_t>(mode.width), static_cast<std::uint32_t>(mode.height)};
    return kGpuOk;
}

void SetLegacyCapsProbeFails(bool fails) { g_legacyProbeFails = fails; }

// Either pointer may be null. Those given are cleared, so a caller that ignores the result still
// sees that there is no function to call.
bool GetLegacyMarkerFunctions(LegacyMarkerBegin* begin, LegacyMarkerEnd* end) {
    if (begin) *begin = nullptr;
    if (end) *end = nullptr;
    return false;
}

} // namespace plat
