#pragma once
// The replay side of a graphics context on a deferred device context: executes the
// recorded commands, keeps the mirror of what is set on the device context, calls
// the device only where a value changes, folds render states into the four state
// keys that are resolved into cached state objects when something is drawn, keeps
// the CPU copies of the shader constants and uploads them per draw, and collects 2D
// primitives in a batch drawn with one call.
//
// A replay state belongs to one context and is used by one thread at a time (the
// dispatcher while it replays, the recording thread for the frame-start transfer
// before the frame's first kick): it takes no lock.
//
// The mirror's shader views, unordered views, stream-output buffers, bound constant
// buffers, vertex and index streams, vertex declaration and shaders (the 2D overrides
// included, and the streams and declaration 2D mode saved) each carry one reference of
// the mirror's own, taken when the binding is mirrored and dropped when it is replaced
// or forgotten. A segment ends in a command list that lets go of what the device
// context had bound, and the next segment binds the mirror again: an owner that
// released its object in between must not leave the mirror naming freed memory.
#include "engine/graphics/ReplayShaderInfo.h"
#include "engine/graphics/ReplayStateCache.h"

#include <cstdint>

#include "platform/gpu/GpuResource.h"

namespace fzgl {

class CDX11GraphicsContext;
class CDX11Surface;
class CDX11VertexStream;
class CDX11IndexStream;
class CDX11VertexDeclaration;
class CDX11ConstantBuffer;
class CDX11Buffer;
class CDX112DStreamset;
struct S_RENDER_TARGET_ENTRY;

constexpr std::uint32_t kReplayDirtyRasterizer = 1;
constexpr std::uint32_t kReplayDirtyBlend = 2;
constexpr std::uint32_t kReplayDirtyDepthStencil = 4;
constexpr std::uint32_t kReplayDirtyInputLayout = 8;

// The 2D pixel shaders replay selects itself.
constexpr std::uint32_t kPixel2DColor = 0;
constexpr std::uint32_t kPixel2DTexture = 3;
constexpr std::uint32_t kPixel2DCaller = 5;
constexpr std::uint32_t kPixel2DArraySlice = 6;

// What replay could not carry out: commands with operands outside their arrays,
// and constant writes that fell outside the copies.
struct S_REPLAY_COUNTS {
    std::uint32_t skippedCommands;
    std::uint32_t droppedConstantWrites;
    std::uint32_t stoppedSegments;
};

class CReplayState {
public:
    explicit CReplayState(CDX11GraphicsContext& context);
    ~CReplayState();
    CReplayState(const CReplayState&) = delete;
    CReplayState& operator=(const CReplayState&) = delete;

    // Caches from the context's limits, the default sampler and the 2D batch buffers.
    bool Initialize();

    // --- draw-time resolution ---
    bool PrepareDraw(std::uint32_t kind);
    void FlushStageConstants(std::uint32_t stage, const S_REPLAY_SHADER_INFO* shader);
    void MarkGrownConstantBuffers(std::uint32_t stage, const S_REPLAY_SHADER_INFO* shader);
    plat::GpuObject* GetRasterizerState();
    plat::GpuObject* GetBlendState();
    plat::GpuObject* GetDepthStencilState();
    plat::GpuObject* GetSamplerState(std::uint64_t word);
    CStateObjectCache& Cache(std::uint32_t kind) { return m_caches[kind]; }

    // Writes `size` bytes into the copy of (stage, slot) and marks the slot dirty;
    // a write past the copy, or to a slot without one, is dropped and counted.
    bool WriteConstant(std::uint32_t stage, std::uint32_t location, const void* bytes, std::uint32_t size);
    bool ExecSetConstantArray(std::uint32_t stage, std::uint32_t location, std::uint32_t first, std::uint32_t count,
                            std::uint32_t elementSize, const void* bytes);

    // --- control ---
    void RestoreDeviceState();
    void ResetBindingCaches();
    // Drops the mirror's references and clears the slots they were in.
    void LetGoOfBindings();
    bool ExecEnableMarkers(bool on);
    void ExecBeginMarker(std::uint32_t color, const char* text);
    void ExecEndMarker();

    // --- scene, targets, render states ---
    void ExecBeginScene(std::uint32_t flags, std::uint32_t color, float depth, std::uint32_t stencil);
    void ExecEndScene(std::uint32_t word);
    // Colours: `count` surfaces; rectangles {x, y, width, height} or null for the whole target.
    void ExecPushRenderTargetsAndClear(CDX11Surface* const* colors, std::uint32_t count, CDX11Surface* depth,
                                   const std::int32_t* viewport, const std::int32_t* scissor, std::uint32_t flags,
                                   std::uint32_t color, float clearDepth, std::uint32_t stencil);
    void ExecPopRenderTargets(std::uint32_t word);
    void ExecClear(std::uint32_t flags, std::uint32_t color, float depth, std::uint32_t stencil);
    void ExecSetViewport(const std::int32_t rect[4], float minDepth, float maxDepth);
    void ExecSetScissorRect(const std::int32_t rect[4]);
    void BindRenderTargets();
    void ApplyViewport(const std::int32_t rect[4]);
    void ApplyViewportAndScissor();
    void UnbindFromShaderStages(const plat::GpuResource* resource);
    void UpdateDepthBiasKey();
    void ComputeAlphaTestThreshold();
    void WriteAlphaThreshold();
    void BuildClipPlanes();
    void UploadClipPlanes();
    // Render-state commands (0x06-0x0C, 0x13, 0x15-0x1D, 0x22-0x27, 0x58) by their command word.
    void SetRenderState(std::uint32_t op, std::uint32_t high, const std::uint32_t* operands);

    // --- bindings and draws ---
    void ExecSetShader(std::uint32_t stage, const void* shader);
    void ExecSetTexture(std::uint32_t stage, std::uint32_t slot, std::uint64_t samplerWord, plat::GpuShaderView* view);
    void SetBufferView(std::uint32_t stage, std::uint32_t slot, CDX11Buffer* buffer);
    void SetPixelUav(std::uint32_t slot, plat::GpuUnorderedView* view);
    void SetComputeUav(std::uint32_t slot, plat::GpuUnorderedView* view);
    void ExecSetVertexStream(std::uint32_t slot, CDX11VertexStream* stream, std::uint32_t stride, std::uint32_t offset,
                         std::uint32_t perVertex);
    void SetIndexStream(CDX11IndexStream* stream);
    void SetVertexDeclaration(CDX11VertexDeclaration* declaration);
    void SetStreamOutput(std::uint32_t slot, plat::GpuBuffer* buffer, std::uint32_t offset);
    void SetConstantBuffer(std::uint32_t stage, std::uint32_t slot, CDX11ConstantBuffer* buffer, const void* data);
    void Draw(std::uint32_t op, std::uint32_t kind, const std::uint32_t* operands);
    void ExecDrawUserVertices(std::uint32_t kind, std::uint32_t stride, std::uint32_t count, const void* vertices);
    void ExecDispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    void ExecCopyRenderTarget(std::uint32_t index, const std::int32_t a[4], CDX11Surface* destination,
                          const std::int32_t b[4]);
    void CopyBuffer(CDX11Buffer* destination, CDX11Buffer* source);
    void BeginSamplerBatch(std::uint32_t stage);
    void EndSamplerBatch(std::uint32_t stage);
    void EditSamplers(std::uint32_t op, std::uint32_t stage, std::uint32_t value);

    // --- 2D ---
    void ExecBegin2D();
    void ExecEnd2D();
    void ExecSet2DPixelShader(std::uint32_t index, const void* shader);
    void ExecSet2DVertexShader(const void* shader);
    // The caller's 2D pixel shader into the mirror, with the mirror's reference (also the
    // frame-start transfer's way in).
    void MirrorCustom2DPixelShader(const void* shader);
    void Write2DViewport();
    void Flush2DBatch();
    bool Map2DBatch();
    // Corners top-left, top-right, bottom-left, bottom-right; uv likewise.
    void AddQuad2D(const float corners[8], const float uv[8], const std::uint32_t colors[4], float z);
    void AddTriangle2D(const float corners[6], const float uv[6], const std::uint32_t colors[3], float z);
    void AddLine2D(float x0, float y0, float x1, float y1, std::uint32_t color, float z);
    void ExecDraw2DStream(CDX112DStreamset* set, std::uint32_t first, std::uint32_t count);
    bool BatchOpen() const { return m_batchVertices != nullptr; }
    CDX11VertexStream* BatchVertexStream() const { return m_batchVertexStream; }
    CDX11IndexStream* BatchIndexStream() const { return m_batchIndexStream; }
    std::uint32_t BatchStartVertex() const { return m_startVertex; }
    std::uint32_t BatchEndVertex() const { return m_endVertex; }
    std::uint32_t BatchKind() const { return m_batchKind; }

    void CountSkipped() { ++m_counts.skippedCommands; }
    void CountStoppedSegment() { ++m_counts.stoppedSegments; }
    const S_REPLAY_COUNTS& Counts() const { return m_counts; }
    plat::GpuSamplerState* DefaultSampler() const { return m_defaultSampler; }
    const plat::GpuBuffer* BoundConstantBuffer(std::uint32_t stage, std::uint32_t slot) const {
        return m_boundConstants[stage][slot];
    }
    const float* ClipPlaneVectors() const { return m_clipVectors[0]; }
    std::uint32_t ControlPoints() const { return m_controlPoints; }

private:
    const S_REPLAY_SHADER_INFO* Info(std::uint32_t stage) const;
    const void* BoundShader(std::uint32_t stage) const;
    void BindShaderCall(std::uint32_t stage, const S_REPLAY_SHADER_INFO* info);
    // Moves a reference from the counted object behind `previous` to the one behind
    // `next`, shaders of `stage`.
    void HoldShader(std::uint32_t stage, const void* next, const void* previous);
    void LetGoOfSaved2D();
    void ResolveSampler(std::uint32_t stage, std::uint32_t slot);
    void UnbindViewSlot(std::uint32_t stage, std::uint32_t slot);
    bool BatchFits(std::uint32_t kind, std::uint32_t vertices, std::uint32_t indices);
    bool PrepareBatch(std::uint32_t kind, std::uint32_t vertices, std::uint32_t indices);
    void ClearRectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t flags,
                        std::uint32_t color, float depth, std::uint32_t stencil);
    void DrawCopyQuad(CDX11Surface* source, CDX11Surface* destination, const std::int32_t a[4],
                      const std::int32_t b[4]);
    bool MakeCopyView(CDX11Surface* source);
    CDX11IndexStream* SharedIndexStream(bool quads, std::uint32_t count);
    plat::GpuObject* LookUp(std::uint32_t kind, const S_STATE_KEY& key);

    CDX11GraphicsContext& m_ctx;
    // What Info() last read of each stage's shader.
    mutable S_REPLAY_SHADER_INFO m_stageInfo[6];
    CStateObjectCache m_caches[4]; // sampler, rasterizer, blend, depth-stencil
    plat::GpuSamplerState* m_defaultSampler = nullptr;
    plat::GpuBuffer* m_boundConstants[6][14] = {};
    float m_clipVectors[8][4] = {};
    std::uint32_t m_controlPoints = 0;
    S_REPLAY_COUNTS m_counts{};

    // 2D mode and the batch.
    CDX11VertexStream* m_batchVertexStream = nullptr;
    CDX11IndexStream* m_batchIndexStream = nullptr;
    std::uint32_t m_batchCapacity = 0;
    std::uint32_t m_batchIndexCapacity = 0;
    std::uint8_t* m_batchVertices = nullptr;
    std::uint16_t* m_batchIndices = nullptr;
    std::uint32_t m_startVertex = 0, m_startIndex = 0, m_endVertex = 0, m_endIndex = 0;
    std::uint32_t m_batchKind = 4;
    std::uint32_t m_saved2DDepthTest = 0;
    std::uint32_t m_saved2DCull = 0;
    std::uint32_t m_saved2DClipMask = 0;
    CDX11VertexStream* m_saved2DStream = nullptr;
    std::uint32_t m_saved2DStride = 0, m_saved2DOffset = 0;
    CDX11VertexDeclaration* m_saved2DDeclaration = nullptr;
    CDX11IndexStream* m_saved2DIndexStream = nullptr;
    CDX11IndexStream* m_quadIndices = nullptr;
    std::uint32_t m_quadCapacity = 0;
    CDX11IndexStream* m_fanIndices = nullptr;
    std::uint32_t m_fanCapacity = 0;
};

} // namespace fzgl
