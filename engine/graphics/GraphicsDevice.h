#pragma once
// The graphics device: the one recording context of the program, over the platform
// device's immediate context. So far it holds what recording needs: the platform
// device and its lock, the back-buffer surfaces, the replay context factory, the
// frame-slot rotation and the view maker for other formats. Bring-up, present,
// statistics text and the GPU frame timer follow with the device's own work.
#include "engine/graphics/PresentParameters.h"
#include "engine/graphics/SynergisticContext.h"
#include "platform/gpu/GpuFormat.h"
#include "platform/gpu/GpuResource.h"
#include "platform/Sync.h"

#include <cstddef>
#include <cstdint>

namespace plat {
struct Window;
class GpuDevice;
class GpuQuery;
class SwapChain;
struct ShaderReflection;
}

namespace fzgl {

struct S_TEXTURE_BINDING;
struct S_BLEND_WORDS;
struct S_RASTERIZER_WORDS;
struct S_DEPTH_STENCIL_WORDS;
struct S_SAMPLER_WORDS;
class CDX11Buffer;
class CDX11ConstantBuffer;
class CDX11IndexStream;
class CDX11VertexStream;
class CDX112DStreamset;
class CDX11Texture;
class CDX11CubeTexture;
class CDX11VolumeTexture;
class CDX11VertexDeclaration;
class CDX11InputLayoutSet;
class CDX11TexContext;
class CDX11TexContextMaster;
class CDebugTextWriter;
class CHeadUpDisplay;
class IInputStream;
struct S_VERTEX_ELEMENT;
struct S_STREAM_OUT_ELEMENT;
struct S_TEX_CONTEXT_SHARE;
struct S_G1T_HEADER;

// Linear and sRGB view formats per engine format kind (the texture reader's table).
struct S_VIEW_FORMAT_PAIR {
    plat::GpuFormat linear;
    plat::GpuFormat srgb;
};

struct S_GRAPHICS_DEVICE_DESC {
    plat::GpuDevice* gpu;          // one reference taken
    plat::GpuContext* immediate;   // one reference taken
    IMemoryAllocator* allocator;
    std::uint32_t frameSlots;
    S_CONTEXT_INIT_PARAM initParam;
    S_CONTEXT_DEVICE_PARAM deviceParam;
    // Where texture files' pixel data is read to before it goes to the GPU; null reads
    // it through `allocator`, whose arena is sized for the device's own objects only.
    IMemoryAllocator* resourceAllocator = nullptr;
};

class CDX11GraphicsDevice final : public CDX11SynergisticGraphicsContext {
public:
    // The device instance, or null.
    static CDX11GraphicsDevice* GetInstance();

    // Builds the device in a block of the allocator with its render-target stack
    // behind it, creates the device objects (and so the dispatcher); null on failure.
    static CDX11GraphicsDevice* Create(const S_GRAPHICS_DEVICE_DESC& setup);
    // Releases the device objects and destroys the device.
    void Shutdown();

    // A plain context on a new deferred device context with one reference: gets every
    // registered constant-buffer size, the initialisation and device-object records.
    CDX11GraphicsContext* CreateContext(const S_CONTEXT_INIT_PARAM& init, const S_CONTEXT_DEVICE_PARAM& param,
                                        bool doNotRegister);

    // Buffers and streams, each with one reference, or null (nothing made). Usages:
    // 0 default, 1 immutable, 2 dynamic, 3 staging; streams take 0 static, 1 dynamic.
    CDX11Buffer* CreateBuffer(const void* initial, std::uint64_t size, std::uint32_t elementFormat,
                              std::uint32_t usage, std::uint32_t bindFlags, bool drawIndirect);
    // A second engine buffer over `source`'s platform buffer with its own typed views
    // (flags 8 shader view, 0x80 unordered view).
    CDX11Buffer* CreateBufferViews(const CDX11Buffer& source, std::uint32_t elementFormat, std::uint32_t viewFlags);
    CDX11Buffer* CreateRawBuffer(const void* initial, std::uint64_t size, std::uint32_t usage,
                                 std::uint32_t bindFlags, bool drawIndirect);
    CDX11Buffer* CreateStructuredBuffer(const void* initial, std::uint64_t size, std::uint32_t stride,
                                        std::uint32_t usage, std::uint32_t bindFlags);
    CDX11ConstantBuffer* CreateConstantBuffer(std::uint64_t size);
    CDX11VertexStream* CreateVertexStream(const void* initial, std::uint64_t size, std::uint32_t dynamic);
    CDX11VertexStream* CreateStreamOutVertexStream(const void* initial, std::uint64_t size, std::uint32_t dynamic);
    // Index kind 1 (16-bit) or 2 (32-bit); a size below one index is refused.
    CDX11IndexStream* CreateIndexStream(const void* initial, std::uint64_t size, std::uint32_t indexKind,
                                        std::uint32_t dynamic);

    // A 2D vertex writer over a stream of `vertexCount` 24-byte vertices; `kind` is the
    // primitive kind its batches are drawn with.
    CDX112DStreamset* Create2DStreamset(std::uint32_t kind, std::uint32_t vertexCount, std::uint32_t dynamic);

    // 2D textures by format code, with one reference, or null. Sampled textures may be
    // dynamic (1: CPU write, never unordered); render textures get one surface per mip
    // (and per slice and mip when asked); depth codes render into a second resource.
    CDX11Texture* CreateShaderTexture(std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                                      std::uint32_t code, std::uint32_t dynamic);
    CDX11Texture* CreateShaderTextureArray(std::uint32_t width, std::uint32_t height, std::uint32_t arraySize,
                                           std::uint32_t mips, std::uint32_t code, std::uint32_t dynamic);
    CDX11Texture* CreateUnorderedAccessTexture(std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                                               std::uint32_t code, std::uint32_t dynamic);
    CDX11Texture* CreateRenderTexture(std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                                      std::uint32_t code, std::uint32_t multisampleLevel, std::uint32_t srgbMode);
    CDX11Texture* CreateRenderTextureArray(std::uint32_t width, std::uint32_t height, std::uint32_t arraySize,
                                           std::uint32_t mips, std::uint32_t code, std::uint32_t multisampleLevel,
                                           std::uint32_t srgbMode, bool perSliceSurfaces);
    CDX11Texture* CreateUnorderedRenderTexture(std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                                               std::uint32_t code, std::uint32_t multisampleLevel,
                                               std::uint32_t srgbMode);
    CDX11Texture* CreateUnorderedRenderTextureArray(std::uint32_t width, std::uint32_t height, std::uint32_t arraySize,
                                                    std::uint32_t mips, std::uint32_t code,
                                                    std::uint32_t multisampleLevel, std::uint32_t srgbMode,
                                                    bool perSliceSurfaces);
    CDX11Texture* CreateUnorderedAccessTextureArray(std::uint32_t width, std::uint32_t height, std::uint32_t arraySize,
                                                    std::uint32_t mips, std::uint32_t code, std::uint32_t dynamic);
    // A texture sharing every platform object of `source` (one more reference each);
    // surfaces are re-made over the same views. Null on failure.
    CDX11Texture* CloneTexture(const CDX11Texture* source);

    // Sampled cube maps (cube arrays when `cubes` is 1 or more) and volume textures.
    CDX11CubeTexture* CreateCubeTexture(std::uint32_t edge, std::uint32_t mips, std::uint32_t code);
    CDX11CubeTexture* CreateCubeTextureArray(std::uint32_t edge, std::uint32_t cubes, std::uint32_t mips,
                                             std::uint32_t code);
    // Cube targets: a surface per cube, face and mip (edge halving per mip, at least 1).
    CDX11CubeTexture* CreateCubeRenderTexture(std::uint32_t edge, std::uint32_t mips, std::uint32_t code,
                                              std::uint32_t multisampleLevel, std::uint32_t srgbMode);
    CDX11CubeTexture* CreateCubeRenderTextureArray(std::uint32_t edge, std::uint32_t cubes, std::uint32_t mips,
                                                   std::uint32_t code, std::uint32_t multisampleLevel,
                                                   std::uint32_t srgbMode);
    CDX11VolumeTexture* CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                            std::uint32_t mips, std::uint32_t code, bool unordered = false);
    CDX11VolumeTexture* CreateUnorderedVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                                     std::uint32_t mips, std::uint32_t code) {
        return CreateVolumeTexture(width, height, depth, mips, code, true);
    }
    // A stand-alone depth (or colour, for colour codes) target, and a surface over a
    // given texture's mip 0 (the back buffer's), holding a reference to it.
    CDX11Surface* CreateDepthSurface(std::uint32_t width, std::uint32_t height, std::uint32_t code,
                                     std::uint32_t multisampleLevel, std::uint32_t srgbMode);
    CDX11Surface* CreateSurfaceFromTexture(std::uint32_t width, std::uint32_t height, std::uint32_t code,
                                           std::uint32_t multisampleLevel, std::uint32_t srgbMode,
                                           plat::GpuTexture2D* texture);

    // Texture sets. A master of `recordCount` empty records and `freeBytes` behind them,
    // linked into the device's master list; a context of `count` empty slots; a context
    // whose slots point at a master's records, holding a reference to it.
    CDX11TexContextMaster* CreateTexContextMaster(std::uint32_t recordCount, std::uint64_t freeBytes);
    CDX11TexContext* CreateTexContext(std::uint32_t count);
    CDX11TexContext* CreateTexContextFromContext(const S_TEX_CONTEXT_SHARE& share);
    bool ForgetTexContextMaster(CDX11TexContextMaster* master);
    // One binding record from the device allocator (empty), and the way back for it.
    void* AllocateBindingRecord();
    void FreeDeviceBlock(void* block);
    // A texture set read from a file: a context of `count` slots bound to a new master
    // of `masterCount` records and `freeBytes` of free area (no master for a master
    // count of 0), or null.
    CDX11TexContext* CreateTexContextForFile(std::uint32_t count, std::uint32_t masterCount,
                                             std::uint64_t freeBytes);
    // Texture files: the header check (leaves the stream at the offset table), the
    // one-pass read with optional mip limits, and the two-pass form (headers, then the
    // data from the whole file again). Every failure answers false or null and
    // releases what the call made.
    bool CheckTextureFileHeader(IInputStream* stream, S_G1T_HEADER* header);
    CDX11TexContext* CreateTextureFromStream(IInputStream* stream);
    CDX11TexContext* CreateTextureFromStreamLimited(IInputStream* stream, std::uint32_t dropMips,
                                                    std::uint32_t maxLog2Size);
    void CreateTextureHeadersFromStream(CDX11TexContext** out, IInputStream* stream);
    CDX11TexContext* ReadTextureData(CDX11TexContext* context, IInputStream* stream);

    // A shared declaration of at most 32 elements (equal elements give the same object
    // with one more reference), or null.
    CDX11VertexDeclaration* CreateVertexDeclaration(const S_VERTEX_ELEMENT* elements, std::uint32_t count);
    CDX11VertexDeclaration* ExtendVertexDeclaration(const CDX11VertexDeclaration* declaration,
                                                    const S_VERTEX_ELEMENT* extra, std::uint32_t extraCount);
    // The input-layout set whose records match the shader's inputs in any order (one
    // more reference), else a new one; null on failure.
    CDX11InputLayoutSet* AcquireInputLayoutSet(const plat::ShaderReflection& reflection);
    // Called by a declaration or set on its last release: unlinks it, or answers false
    // when a creator took it again meanwhile (it then lives on).
    bool ForgetVertexDeclaration(CDX11VertexDeclaration* declaration);
    bool ForgetInputLayoutSet(CDX11InputLayoutSet* set);
    // Drops a shader's reference to its set under the list lock, so that no creator
    // finds the set between its last release and its unlinking.
    void ReleaseInputLayoutSet(CDX11InputLayoutSet* set);

    // Shader objects from container bytes, each with one reference, or null (nothing
    // made). Their constant buffers grow the size table of their stage and slots.
    CDX11HLVertexShader* CreateVertexShader(const void* bytes, std::size_t size);
    CDX11HLHullShader* CreateHullShader(const void* bytes, std::size_t size);
    CDX11HLDomainShader* CreateDomainShader(const void* bytes, std::size_t size);
    CDX11HLGeometryShader* CreateGeometryShader(const void* bytes, std::size_t size);
    CDX11HLPixelShader* CreatePixelShader(const void* bytes, std::size_t size);
    CDX11HLComputeShader* CreateComputeShader(const void* bytes, std::size_t size);
    CDX11HLGeometryShader* CreateGeometryShaderWithStreamOutput(const void* bytes, std::size_t size,
                                                                const S_STREAM_OUT_ELEMENT* elements,
                                                                std::uint32_t elementCount,
                                                                const std::uint32_t* strides,
                                                                std::uint32_t strideCount);
    // Grows every registered context's CPU constant copy of (stage, slot) to `bytes`;
    // false (table unchanged) on the first context that refuses. Sizes only grow.
    bool SetStageConstantBufferSize(std::uint32_t stage, std::uint32_t slot, std::uint32_t bytes);
    std::uint32_t StageConstantBufferSize(std::uint32_t stage, std::uint32_t slot);
    // Takes a context made with registration out of the device's list.
    void UnregisterContext(CDX11GraphicsContext* context);

    // State objects from the packed state words, or null (a word the device refuses).
    plat::GpuBlendState* CreateBlendState(const S_BLEND_WORDS& words);
    plat::GpuRasterizerState* CreateRasterizerState(const S_RASTERIZER_WORDS& words);
    plat::GpuDepthStencilState* CreateDepthStencilState(const S_DEPTH_STENCIL_WORDS& words);
    plat::GpuSamplerState* CreateSamplerState(const S_SAMPLER_WORDS& words);

    // Back-buffer colour surface for index 0 (null for any other), and its depth surface.
    CDX11Surface* GetBackBufferSurface(std::uint32_t index) const { return index == 0 ? m_backBuffer : nullptr; }
    CDX11Surface* GetBackBufferDepthSurface() const { return m_backBufferDepth; }
    // The device keeps a reference to each (null clears).
    void SetBackBufferSurfaces(CDX11Surface* color, CDX11Surface* depth);
    // The back buffer's depth as a reset with a depth texture leaves it: `depth`'s surface
    // becomes the depth surface and `DepthTexture()` answers `depth` (both held; null
    // clears both). For a device whose back buffer is not a swap chain's.
    void SetBackBufferDepthTexture(CDX11Texture* depth);

    // A view of the same resource limited to mips first .. last, or null (a buffer or
    // multisampled view, or a range outside the view).
    plat::GpuShaderView* CreateMipRangeView(plat::GpuShaderView* view, std::uint32_t first, std::uint32_t last);
    // Whether a 32 x 32 shader texture of `resourceCode` can be viewed in the view format
    // of `viewCode`.
    bool CanCreateView(std::uint32_t resourceCode, std::uint32_t viewCode);
    // Kind 0 2D, 1 cube, 2 volume, 3 2D array, 4 cube array; kinds 1, 2 and 4 allow only
    // multisample level 0.
    bool IsTextureFormatSupported(std::uint32_t kind, std::uint32_t code, std::uint32_t multisampleLevel,
                                  std::uint32_t column);
    bool IsFormatSupported(std::int32_t kind, std::int32_t code);
    bool IsMultisampleSupported(std::int32_t code, std::int32_t level, std::int32_t column);

    // A shader view of the texture in another format kind, or null (the kind has no
    // format, or the view cannot be made).
    plat::GpuShaderView* CreateAlternateView(const S_TEXTURE_BINDING& texture, std::uint32_t formatKind);
    void SetViewFormatTable(const S_VIEW_FORMAT_PAIR* table, std::uint32_t count);

    // The first reset makes the swap chain over the settings' window, later ones
    // resize it (and switch full screen when the windowed flag changed); each rebuilds
    // the back-buffer surfaces, the GPU timer and every context's device objects.
    // `settings` null takes the remembered defaults. A failed reset leaves the device
    // refusing scenes and presents until a reset succeeds.
    bool Reset(const S_PRESENT_PARAMETERS* present, const S_CONTEXT_SETTINGS* settings);
    // Submits the frame and shows it at the sync interval (a test flag only asks
    // whether it could be shown); null takes the creation's test flag.
    void Present(const std::uint8_t* testFlag);
    bool SetSyncInterval(std::int32_t interval);
    // The message text of a device or display result code, cut to `size - 1`
    // characters; a buffer of size 0 gets nothing written.
    static char* GetErrorText(std::uint32_t code, char* buffer, std::uint32_t size);
    const S_PRESENT_PARAMETERS& PresentParameters() const { return m_presentParams; }
    const S_CONTEXT_SETTINGS& ContextSettings() const { return m_settings; }
    plat::SwapChain* SwapChain() const { return m_swapChain; }
    float RefreshRate() const { return m_refreshRate; }
    bool LastResetFailed() const { return m_resetFailed != 0; }
    float GpuTimeMs() const { return m_gpuTimeMs; }
    float CpuTimeMs() const { return m_cpuTimeMs; }
    std::int64_t PresentTicks() const { return m_presentTicks; }
    void SetPresentTestFlag(std::uint8_t flag) { m_presentTestFlag = flag; }

    // The statistics text goes to `display` (null: none) at each scene end; level 1 adds
    // the frame figures and draw counts, level 2 the timings and the recorder's figures
    // (its command-buffer block only while `dispatcherBlock` is set).
    void SetStatisticsDisplay(CDebugTextWriter* display, std::uint32_t level) {
        m_statisticsDisplay = display;
        m_statisticsLevel = level;
    }
    void SetStatisticsDispatcherBlock(bool on) { m_statisticsDispatcher = on ? 1 : 0; }
    void DrawStatistics();
    // The head-up display drawn after the statistics text; the HUD counts the device's
    // hold on it when it attaches (null detaches).
    void SetHeadUpDisplay(CHeadUpDisplay* hud) { m_headUpDisplay = hud; }
    CHeadUpDisplay* HeadUpDisplay() const { return m_headUpDisplay; }
    // 2D, 3D and dispatch calls of the last finished frame, summed over every registered context.
    struct S_DRAW_COUNTS {
        std::uint32_t draws2D, draws3D, dispatches;
    };
    S_DRAW_COUNTS SumDrawCounts();
    // Window option bit 0: the first reset puts WindowProc in front of `window`'s
    // procedure (null: the settings' window), so that a full-screen device minimises on
    // a task switch and comes back on return; the device's release puts it back.
    void SetWindowOptions(std::uint32_t options, plat::Window* window) {
        m_windowOptions = options;
        m_subclassWindow = window;
    }
    static std::intptr_t WindowProc(plat::Window* window, std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam);
    bool IsWindowSubclassed() const { return m_savedWindowProc != nullptr; }
    // Debugger marker loading: nothing yet.
    void BeginGpuFrameTimer();
    void ResolveGpuFrameTimer();
    bool GetPerfMarkerFunctions() { return false; }
    std::uint32_t GpuTimerSet() const { return m_gpuTimerSet; }
    // The highest sample quality every format that multisamples at a level (0-2)
    // supports, probed at the first reset; kNoMultisampleQuality when none does.
    static constexpr std::uint32_t kNoMultisampleQuality = 0xFFFFFFFFu;
    std::uint32_t MultisampleQuality(std::uint32_t level) const { return level < 3 ? m_multisampleQuality[level] : kNoMultisampleQuality; }
    // Clears the current targets (flags as a scene begin takes them) with the clear
    // values of the last scene begun.
    void ClearTargets(std::uint32_t clearFlags);
    // The depth texture the last reset made (null when depth is a plain surface).
    CDX11Texture* DepthTexture() const { return m_depthTexture; }
    // 2D draws through `shader` (the caller's own, kept alive by the caller until the
    // frame has been replayed) or, for null, through built-in slot `builtinSlot`.
    void Set2DPixelShader(CDX11HLPixelShader* shader, std::uint32_t builtinSlot = 4);
    // The built-in 2D objects a reset made (null while none were made).
    std::uint32_t ViewportConstant() const { return m_viewportConstant; }
    plat::GpuSamplerState* DefaultSampler() const { return m_defaultSampler; }

    void Destroy() override {}

    // What a higher layer keeps for the process over this device (tables every model
    // shares) goes at the start of Shutdown through `release(argument)`, last added
    // first; a pair already added is not added twice. False when the places are taken.
    bool AddShutdownRelease(void (*release)(void*), void* argument);

    plat::GpuDevice* m_gpu = nullptr;
    // The reading buffers' allocator (S_GRAPHICS_DEVICE_DESC::resourceAllocator), or null.
    IMemoryAllocator* m_resourceAllocator = nullptr;
    // Bit 0: every texture gets both its linear and its sRGB shader view.
    std::uint32_t m_creationOptions = 0;
    // Guards the declaration, input-layout-set and texture-master lists, which loaders share.
    plat::CriticalSection m_declarationLock;
    CDX11VertexDeclaration* m_declarations = nullptr;
    CDX11InputLayoutSet* m_layoutSets = nullptr;
    CDX11TexContextMaster* m_texMasters = nullptr;
    // Guards the size table and the list of registered contexts (the device first,
    // then through each context's m_nextContext): shaders are made on loading threads.
    plat::CriticalSection m_contextLock;
    std::uint32_t m_constantBufferSizes[kGfxStageCount][kGfxConstantSlots] = {};

private:
    CDX11GraphicsDevice() {
        m_declarationLock.Initialize();
        m_contextLock.Initialize();
    }
    ~CDX11GraphicsDevice() override;

    CDX11Surface* m_backBuffer = nullptr;
    CDX11Surface* m_backBufferDepth = nullptr;
    const S_VIEW_FORMAT_PAIR* m_viewFormats = nullptr;
    std::uint32_t m_viewFormatCount = 0;
    std::uint32_t m_gpuTimerSet = 0;
    // What the disjoint query of the timer set read last said: the frequency (1 when
    // it could not be read) and whether the frame's time stamps are usable.
    std::uint64_t m_timerFrequency = 1;
    bool m_timerDisjoint = true;

    bool CreateSwapChain(const S_PRESENT_PARAMETERS& present);
    bool CreateTimerQueries(std::uint32_t sets);
    void ProbeMultisampleQuality();
    bool CreateBuiltin2D();
    void ReleaseBuiltin2D();
    // Every context, and the replay context behind each, draws 2D with the device's objects.
    void ShareBuiltin2D();
    bool RestoreConstantBufferSizes();
    void ReleaseResetObjects();
    void ReleaseSwapChain();
    void ReadOldestTimerSet();
    // Reads the per-context time stamps of the block `slot` into the context's results.
    void ReadContextTimestamps(CDX11GraphicsContext& context, std::uint32_t slot);
    void PrintStatistics(CDebugTextWriter* w, std::int64_t interval);

    plat::SwapChain* m_swapChain = nullptr;
    CDX11Texture* m_depthTexture = nullptr;
    S_PRESENT_PARAMETERS m_presentParams = kDefaultPresentParameters;
    S_CONTEXT_SETTINGS m_settings = kDefaultContextSettings;
    S_CONTEXT_SETTINGS m_defaultSettings = kDefaultContextSettings;
    float m_refreshRate = 60.0f;
    std::uint32_t m_multisampleQuality[3] = {kNoMultisampleQuality, kNoMultisampleQuality, kNoMultisampleQuality};
    std::uint32_t m_viewportConstant = 0;
    std::uint8_t m_builtin2DMade = 0;
    plat::GpuSamplerState* m_defaultSampler = nullptr;
    std::uint8_t m_resetFailed = 0;
    std::uint8_t m_presentTestFlag = 0;
    // Three queries per set: begin and end time stamps, then the disjoint query.
    plat::GpuQuery** m_timerQueries = nullptr;
    std::uint32_t m_timerSets = 0;
    std::uint32_t m_timerCurrent = 0;
    float m_gpuTimeMs = 0.0f;
    float m_cpuTimeMs = 0.0f;
    std::int64_t m_presentTicks = 0;
    std::int64_t m_lastPresentEnd = 0;
    CDebugTextWriter* m_statisticsDisplay = nullptr;
    std::uint32_t m_statisticsLevel = 0;
    std::uint8_t m_statisticsDispatcher = 1;
    std::int64_t m_lastStatistics = 0;
    // State-object counts of the executor, read while the dispatcher is idle.
    std::uint32_t m_stateObjectCounts[4] = {};
    CHeadUpDisplay* m_headUpDisplay = nullptr;
    using SavedWindowProc = std::intptr_t (*)(plat::Window*, std::uint32_t, std::uintptr_t, std::intptr_t);
    std::uint32_t m_windowOptions = 0;
    plat::Window* m_subclassWindow = nullptr;
    plat::Window* m_subclassedWindow = nullptr;
    SavedWindowProc m_savedWindowProc = nullptr;
    struct S_SHUTDOWN_RELEASE {
        void (*release)(void*);
        void* argument;
    } m_shutdownReleases[4] = {};
    std::uint32_t m_shutdownReleaseCount = 0;
    void SubclassWindow();
    void RestoreWindowProc();
};

} // namespace fzgl
