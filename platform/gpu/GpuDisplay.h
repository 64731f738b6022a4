#pragma once
// The display side: a factory that lists adapters, an adapter that lists outputs,
// outputs that list display modes (from the window layer's display), and swap chains
// that own a window's back buffer and present it. Also the desktop's composition
// timing and the legacy start-up probe the game makes before its device exists.
#include "platform/Window.h"
#include "platform/gpu/GpuDevice.h"

#include <cstdint>

namespace plat {

constexpr GpuResult kGpuMoreData = static_cast<GpuResult>(0x887A0003u);

struct DisplayModeDesc {
    std::uint32_t width, height;
    std::uint32_t refreshNumerator, refreshDenominator;
    GpuFormat format;
    std::uint32_t scanlineOrdering; // 0 unspecified
    std::uint32_t scaling;          // 0 unspecified
};

struct DisplayOutputDesc {
    char name[32];
    Rect desktop;
    bool attached;
};

struct DisplayAdapterDesc {
    char16_t description[128];
    std::uint64_t dedicatedVideoMemory;
};

class DisplayFactory;

class DisplayOutput final : public GpuObject {
public:
    DisplayOutput() : GpuObject(nullptr) {}
    void GetDesc(DisplayOutputDesc* out) const;
    // With `modes` null, `*count` receives the number of modes; otherwise `*count`
    // is the room in `modes` on entry and the number written on return (kGpuMoreData
    // when there were more). Only the formats a display shows list modes.
    GpuResult GetDisplayModeList(GpuFormat format, std::uint32_t flags, std::uint32_t* count,
                                 DisplayModeDesc* modes) const;
    // The listed mode nearest to `wanted` (size first, then refresh; a zero field
    // matches anything). An unknown format is taken as R8G8B8A8.
    GpuResult FindClosestMatchingMode(const DisplayModeDesc& wanted, DisplayModeDesc* closest) const;
};

class DisplayAdapter final : public GpuObject {
public:
    explicit DisplayAdapter(DisplayFactory* factory);
    // kGpuNotFound past the last output (headless machines still have one).
    GpuResult EnumOutputs(std::uint32_t index, DisplayOutput** out);
    void GetDesc(DisplayAdapterDesc* out) const;
    void GetParent(DisplayFactory** out);

private:
    ~DisplayAdapter() override;
    DisplayFactory* m_factory;
};

constexpr std::uint32_t kUsageShaderInput = 0x10;
constexpr std::uint32_t kUsageRenderTargetOutput = 0x20;
constexpr std::uint32_t kSwapEffectDiscard = 0;
constexpr std::uint32_t kPresentTest = 0x1;
constexpr std::uint32_t kWindowAssociationNoAltEnter = 0x2;

struct SwapChainDesc {
    DisplayModeDesc mode; // width and height 0 take the window's client size
    GpuSampleDesc sample;
    std::uint32_t bufferUsage;
    std::uint32_t bufferCount;
    Window* window;
    bool windowed;
    std::uint32_t swapEffect;
    std::uint32_t flags;
};

class SwapChain final : public GpuObject {
public:
    SwapChain(GpuDevice* device, const SwapChainDesc& desc);
    // Buffer 0 is the back buffer the device draws to; counted for the caller.
    GpuResult GetBuffer(std::uint32_t index, GpuTexture2D** out);
    // Shows the back buffer; kPresentTest only asks whether it could be shown.
    GpuResult Present(std::uint32_t syncInterval, std::uint32_t flags);
    // Every reference to the old back buffer must be gone (views included).
    GpuResult ResizeBuffers(std::uint32_t count, std::uint32_t width, std::uint32_t height, GpuFormat format,
                            std::uint32_t flags);
    GpuResult SetFullscreenState(bool fullscreen, DisplayOutput* output);
    bool IsFullscreen() const { return m_fullscreen; }
    const SwapChainDesc& Desc() const { return m_desc; }
    GpuTexture2D* BackBufferTexture() const { return m_back; }
    std::uint32_t PresentCount() const { return m_presents; }
    std::uint32_t WindowAssociation() const { return m_association; }

private:
    friend class DisplayFactory;
    ~SwapChain() override;
    GpuResult MakeBackBuffer();
    GpuDevice* m_device;
    SwapChainDesc m_desc;
    GpuTexture2D* m_back = nullptr;
    bool m_fullscreen = false;
    DisplayOutput* m_output = nullptr;
    std::uint32_t m_presents = 0;
    std::uint32_t m_association = 0;
};

class DisplayFactory final : public GpuObject {
public:
    DisplayFactory() : GpuObject(nullptr) {}
    // One adapter (index 0); kGpuNotFound past it.
    GpuResult EnumAdapters(std::uint32_t index, DisplayAdapter** out);
    GpuResult CreateSwapChain(GpuDevice* device, const SwapChainDesc& desc, SwapChain** out);
    // Records which window keys the factory may act on (Alt+Enter is never acted on).
    GpuResult MakeWindowAssociation(Window* window, std::uint32_t flags);
    Window* AssociatedWindow() const { return m_window; }
    std::uint32_t AssociationFlags() const { return m_associationFlags; }

private:
    Window* m_window = nullptr;
    std::uint32_t m_associationFlags = 0;
};

GpuResult CreateDisplayFactory(DisplayFactory** out);
// The adapter a device runs on.
GpuResult GetDeviceAdapter(GpuDevice* device, DisplayAdapter** out);

// Whether the format can be a back buffer and list display modes.
bool IsDisplayFormat(GpuFormat format);

// The desktop compositor's refresh rate; kGpuFail when the display does not report
// one (callers then ask the output for its mode, or take 60/1).
struct CompositionTiming {
    std::uint32_t refreshNumerator, refreshDenominator;
};
GpuResult GetCompositionTiming(CompositionTiming* out);

// The legacy start-up probe: the capabilities of a throw-away device for the
// window's display. Texture capability bit kLegacyCapsPow2 set means textures must
// have power-of-two sizes (never here).
constexpr std::uint32_t kLegacyCapsPow2 = 0x2;
struct LegacyCaps {
    std::uint32_t textureCaps;
    std::uint32_t maxTextureWidth, maxTextureHeight;
    std::uint32_t displayWidth, displayHeight;
};
GpuResult ProbeLegacyCaps(Window* window, LegacyCaps* out);
// Tests make the probe fail as a machine without the legacy runtime would.
void SetLegacyCapsProbeFails(bool fails);

// The legacy debugger-marker entry points. There is no legacy runtime here: false,
// and callers mark through their context (GpuContext::BeginEvent).
using LegacyMarkerBegin = int (*)(std::uint32_t colour, const char16_t* name);
using LegacyMarkerEnd = int (*)();
bool GetLegacyMarkerFunctions(LegacyMarkerBegin* begin, LegacyMarkerEnd* end);

} // namespace plat
