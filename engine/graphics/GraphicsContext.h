#pragma once
// A graphics context: one device context with a complete cache of the pipeline state
// set on it. The recording context (the graphics device) filters commands against this
// cache; the replay context, on a deferred device context, keeps the same fields as
// it executes them, so the recorder's cache always describes where replay will be.
#include "engine/core/Resource.h"
#include "engine/graphics/ContextParams.h"
#include "engine/graphics/RenderStateMirror.h"

#include <cstdint>

namespace plat {
class GpuContext;
class GpuQuery;
class GpuShaderView;
class GpuUnorderedView;
class GpuBuffer;
class GpuResource;
} // namespace plat

namespace fzgl {

class IMemoryAllocator;
class CDX11CriticalSection;
class CDX11Surface;
class CDX11ConstantBuffer;
class CDX11VertexStream;
class CDX11IndexStream;
class CDX11VertexDeclaration;
class CDX11GraphicsDevice;
class CReplayState;
// Shader objects of each stage; the cache only says what is bound.
class CDX11HLVertexShader;
class CDX11HLPixelShader;
class CDX11HLGeometryShader;
class CDX11HLHullShader;
class CDX11HLDomainShader;
class CDX11HLComputeShader;

constexpr int kGfxStageCount = 6;
constexpr int kGfxTextureSlots = 16;
constexpr int kGfxViewSlots = 128;
constexpr int kGfxConstantSlots = 14;
constexpr int kGfxStreamSlots = 32;
constexpr std::uint32_t kGfxPixelStage = 4;

struct S_RENDER_TARGET_ENTRY {
    std::uint32_t count;
    CDX11Surface* depth;
    CDX11Surface* colors[8];
    CDX11Surface* sizeSurface;
    std::int32_t* scissor;
    std::int32_t* viewport;
    std::int32_t ownScissor[4];  // {x, y, width, height}
    std::int32_t ownViewport[4];
};

// {width, height, x, y, minimum depth, maximum depth}, as callers pass and receive it.
struct S_VIEWPORT {
    std::uint32_t width, height, x, y;
    float minDepth, maxDepth;
};

class CDX11GraphicsContext : public CSafeResource {
public:
    CDX11GraphicsContext();
    ~CDX11GraphicsContext() override;
    // The immediate context's wrapper (the device) ignores its last release; any other
    // context is destroyed and its block returned to the device's allocator.
    void Destroy() override;

    virtual bool Initialize(const S_CONTEXT_INIT_PARAM& param, IMemoryAllocator* allocator,
                            CDX11CriticalSection* lock, S_RENDER_TARGET_ENTRY* stackMemory);
    virtual bool CreateDeviceObjects(const S_CONTEXT_DEVICE_PARAM& param, CDX11GraphicsDevice* device,
                                     std::uint32_t frameSlots);
    virtual void ReleaseDeviceObjects();
    virtual bool ReserveStageScratch(std::uint32_t stage, std::uint32_t slot, std::uint32_t keepBytes,
                                     std::uint32_t newSize);

    void ResetRenderStates() { m_states.Reset(); }
    void GetViewport(S_VIEWPORT* out) const;
    // Colour surface `index` of the current set, or null.
    CDX11Surface* GetRenderTarget(std::uint32_t index) const;
    S_RENDER_TARGET_ENTRY* CurrentEntry() const { return m_rtIndex >= 0 ? &m_rtEntries[m_rtIndex] : nullptr; }
    bool HasRenderTargetSet() const { return m_rtIndex >= 0; }

    // Pushes a set on this context's own stack: refused (null) when the stack is full
    // or the surfaces differ in size or sample count.
    S_RENDER_TARGET_ENTRY* PushRenderTargetSet(CDX11Surface* const* colors, std::uint32_t count,
                                               CDX11Surface* depth);
    void PopRenderTargetSet();

    // Direct writes into the CPU constant copies (replay's own bookkeeping).
    void WriteStageConstant(std::uint32_t stage, std::uint32_t location, const void* bytes, std::uint32_t size);
    void WriteStageConstantArray(std::uint32_t stage, std::uint32_t location, std::uint32_t first,
                                 std::uint32_t count, const float* vectors);

    // Forgets every binding, as END_SCENE does: views, samplers, unordered views,
    // constant buffers, stream output, streams, declaration, shaders, topology.
    void ForgetBindings();

    // --- identity ---
    plat::GpuContext* m_deviceContext = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    std::uint8_t m_isImmediate = 0;
    CDX11CriticalSection* m_lock = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    // The device's list of registered contexts, which constant-size changes reach.
    CDX11GraphicsContext* m_nextContext = nullptr;
    std::uint8_t m_registered = 0;
    // --- parameters ---
    S_CONTEXT_INIT_PARAM m_initParam{};
    S_CONTEXT_DEVICE_PARAM m_deviceParam{};
    std::int64_t m_owner = -1;
    // --- render-target stack ---
    S_RENDER_TARGET_ENTRY* m_rtEntries = nullptr;
    std::uint32_t m_rtCapacity = 0;
    std::int32_t m_rtIndex = -1;
    // --- bindings ---
    CDX11IndexStream* m_indexStream = nullptr;
    CDX11VertexDeclaration* m_vertexDeclaration = nullptr;
    CDX11HLVertexShader* m_vertexShader = nullptr;
    CDX11HLVertexShader* m_vertexShader2D = nullptr;
    CDX11HLPixelShader* m_pixelShader = nullptr;
    CDX11HLPixelShader* m_customPixelShader2D = nullptr;
    CDX11HLHullShader* m_hullShader = nullptr;
    CDX11HLDomainShader* m_domainShader = nullptr;
    CDX11HLGeometryShader* m_geometryShader = nullptr;
    CDX11HLComputeShader* m_computeShader = nullptr;
    std::uint32_t m_topologyKind = kTopologyNoneKind;
    // --- render states and keys ---
    S_RENDER_STATE_MIRROR m_states{};
    float m_alphaThreshold = -3.4028235e38f;
    // --- streams ---
    CDX11VertexStream* m_vertexStreams[kGfxStreamSlots] = {};
    std::uint32_t m_strides[kGfxStreamSlots] = {};
    std::uint32_t m_offsets[kGfxStreamSlots] = {};
    std::uint32_t m_stepFlags[kGfxStreamSlots] = {};
    // --- views and samplers ---
    plat::GpuShaderView* m_views[kGfxStageCount][kGfxViewSlots] = {};
    std::uint64_t m_samplerWords[kGfxStageCount][kGfxTextureSlots];
    std::uint32_t m_samplerBatchDepth[kGfxStageCount] = {};
    std::uint32_t m_samplerDirty[kGfxStageCount] = {};
    plat::GpuUnorderedView* m_computeUavs[8] = {};
    plat::GpuUnorderedView* m_pixelUavs[8] = {};
    std::uint32_t m_pixelUavCount = 0;
    // --- constants ---
    CDX11ConstantBuffer* m_constantBuffers[kGfxStageCount][kGfxConstantSlots] = {};
    std::uint8_t* m_constantShadows[kGfxStageCount][kGfxConstantSlots] = {};
    std::uint32_t m_constantShadowSizes[kGfxStageCount][kGfxConstantSlots] = {};
    std::uint32_t m_constantDirty[kGfxStageCount] = {};
    std::uint32_t m_boundConstantSizes[kGfxStageCount][kGfxConstantSlots] = {};
    // --- stream output ---
    plat::GpuBuffer* m_streamOut[4] = {};
    std::uint32_t m_streamOutOffsets[4] = {};
    // --- 2D ---
    std::uint8_t m_in2D = 0;
    CDX11HLVertexShader* m_defaultVertexShader2D = nullptr;
    CDX11HLPixelShader* m_pixelShaders2D[7] = {};
    CDX11VertexDeclaration* m_inputLayout2D = nullptr;
    std::uint32_t m_batchKind = 3;
    struct S_2D_SAVE {
        std::uint8_t depthTest;
        std::uint32_t cullMode;
        CDX11VertexDeclaration* declaration;
        CDX11VertexStream* stream;
        std::uint32_t offset;
        std::uint32_t stride;
        CDX11IndexStream* indexStream;
        std::uint32_t clipPlaneMask;
    } m_save2D{0, 1, nullptr, nullptr, 0, 0, nullptr, 0};
    std::uint8_t m_passFlag = 0;
    // --- frame timing ---
    std::uint32_t m_frameSlot = 0;
    std::uint32_t m_frameSlots = 0;
    std::uint32_t m_timestampsPerFrame = 0;
    plat::GpuQuery** m_timestampQueries = nullptr; // frame slots x per frame
    std::uint8_t* m_timestampWritten = nullptr;
    // The values of the block read back N - 1 frames after it was issued (0: not
    // issued, or no data), one per time stamp of a frame, and that frame's frequency.
    std::uint64_t* m_timestampResults = nullptr;
    std::uint64_t m_timestampFrequency = 1;
    // --- counters ---
    std::uint32_t m_drawCount = 0, m_batchDrawCount = 0, m_dispatchCount = 0;
    std::uint32_t m_lastDrawCount = 0, m_lastBatchDrawCount = 0, m_lastDispatchCount = 0;
    // --- markers ---
    std::uint8_t m_markersOn = 0;
    // Executors of the recorded commands: made on deferred device contexts only.
    CReplayState* m_replayState = nullptr;

    static constexpr std::uint32_t kTopologyNoneKind = 9;

protected:
    void FreeTimestampQueries();
};

} // namespace fzgl
