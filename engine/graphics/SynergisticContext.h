#pragma once
// The recording context. Drawing code records command words into its buffer; every
// kick interval of counted draws, and at each command-list boundary, the pending
// segment goes to the "SynergisticDispatcherTask" thread, which replays it onto the
// replay context's deferred device context and finishes the command lists that the
// present submits in order on the immediate context.
//
// Hand-offs between the two threads are atomics: ring head and tail, the replayed
// count, command-list slots and fence words. Every recorder reserves its words through
// one check; a command that does not fit is dropped, and so is everything after it
// until the next frame, except a small reserve for the commands that keep stacks and
// lists balanced (END_SCENE, POP_RENDER_TARGETS, END_2D, RESTORE_STATE).
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsContext.h"

#include <atomic>
#include <mutex>
#include <cstdarg>
#include <cstdint>

namespace plat {
class GpuCommandList;
struct Semaphore;
struct Thread;
} // namespace plat

namespace fzgl {

struct S_TEXTURE_BINDING;
class CDX11Texture;
class IGfxOutputStream;

// A replay handler executes one command and answers the word after it.
using GfxCommandHandler = const std::uint32_t* (*)(CDX11GraphicsContext* context, const std::uint32_t* command,
                                                   std::uint32_t word, std::uint32_t op);
// The walk without execution (the replay's own table is ReplayHandlerTable): steps over
// every command by its length, runs FENCE and SKIP; for timing and checking the walk.
const GfxCommandHandler* DefaultGfxHandlerTable();

enum ESubmissionKind : std::uint32_t {
    kSubmitCommandList = 0, kSubmitDisplayListEnd = 1, kSubmitTimestamp = 2, kSubmitBeginMarker = 3,
    kSubmitEndMarker = 4,
};
// Value of a command-list entry whose finish failed.
constexpr std::uintptr_t kFailedCommandList = ~static_cast<std::uintptr_t>(0);

struct S_SUBMISSION_ENTRY {
    std::uint32_t kind;
    // Command list (written by the dispatcher), query, or marker words.
    std::atomic<std::uintptr_t> value;
};

struct S_RING_ENTRY {
    const std::uint32_t* first;
    const std::uint32_t* end;
    CDX11GraphicsContext* replay;
    std::atomic<std::uintptr_t>* listSlot;
};

struct S_RECORDING_STATS {
    std::uint32_t kicks, lastKicks;
    std::uint32_t fullRingWaits, lastFullRingWaits;
    std::int64_t listWaitTicks;
    std::uint64_t bytesUsed, bytesPeak;
    std::uint32_t listsBegun, lastListsBegun;
    // Commands dropped because the buffer was full, this frame and last frame.
    std::uint32_t droppedCommands, lastDroppedCommands;
    // Submission entries refused because the list was full.
    std::uint32_t refusedEntries, lastRefusedEntries;
};

class CDX11SynergisticGraphicsContext : public CDX11GraphicsContext {
public:
    CDX11SynergisticGraphicsContext();
    ~CDX11SynergisticGraphicsContext() override;

    bool Initialize(const S_CONTEXT_INIT_PARAM& param, IMemoryAllocator* allocator, CDX11CriticalSection* lock,
                    S_RENDER_TARGET_ENTRY* stackMemory) override;
    bool CreateDeviceObjects(const S_CONTEXT_DEVICE_PARAM& param, CDX11GraphicsDevice* device,
                             std::uint32_t frameSlots) override;
    void ReleaseDeviceObjects() override;
    bool ReserveStageScratch(std::uint32_t stage, std::uint32_t slot, std::uint32_t keepBytes,
                             std::uint32_t newSize) override;

    // --- frames, kicks, submission (hand-over) ---
    void StartFrame(std::uint32_t bufferIndex);
    void Kick(bool withCommandList);
    void SubmitCommandLists(std::uint32_t count, bool force, std::int64_t* waitTicks);
    // The present's part: the closing kick, submission of every entry, statistics, next frame.
    void SubmitFrame(std::int64_t* waitTicks);
    std::uint64_t CloseDisplayList();
    bool IsDisplayListDone(std::uint64_t handle);
    bool PollDisplayList(std::uint64_t handle, bool flush);
    bool PollDisplayListAndFlush(std::uint64_t handle) { return PollDisplayList(handle, true); }
    void WaitDisplayList(std::uint64_t handle);
    // Returns once every command recorded so far has been replayed and handed to the
    // device: a display list closed and waited for, or, when the frame has none left,
    // a kick, the dispatcher's idle and the submission. What goes after it (a texture,
    // a program) is named by no unreplayed word.
    void WaitRecordedCommands();
    std::uint64_t InsertFence();
    bool IsFenceDone(std::uint64_t handle) const;
    bool PollFence(std::uint64_t handle);
    void WaitFence(std::uint64_t handle);
    bool WriteTimestamp(std::uint32_t index);
    // True when every kicked segment has been replayed.
    bool IsDispatcherIdle() const;
    // Sleeps until the dispatcher has replayed every segment handed over.
    void WaitDispatcherIdle();

    // --- scene and render targets ---
    bool BeginScene(std::uint8_t clearFlags, std::uint32_t clearColor, float clearDepth, std::uint8_t clearStencil);
    void EndScene(std::uint32_t popFlags);
    // Without a depth surface, even when the current set has one.
    bool PushRenderTargets(CDX11Surface* const* surfaces, std::uint32_t count, std::uint8_t fullSize,
                           std::uint8_t clearFlags, std::uint32_t clearColor);
    // A null depth takes the current set's (none when no set is current).
    bool PushRenderTargetsWithDepth(CDX11Surface* const* surfaces, CDX11Surface* depth, std::uint32_t count,
                                    std::uint8_t fullSize, std::uint8_t clearFlags, std::uint32_t clearColor,
                                    float clearDepth, std::uint8_t clearStencil);
    bool PushDepthTarget(CDX11Surface* depth, std::uint8_t fullSize, std::uint8_t clearFlags, float clearDepth,
                         std::uint8_t clearStencil);
    // Null entries take the current set's colour surface at the same index.
    bool ResolvePushColours(CDX11Surface* const* surfaces, std::uint32_t count, CDX11Surface** colors) const;
    bool RecordPushRenderTargets(CDX11Surface* const* surfaces, CDX11Surface* depth, std::uint32_t count,
                                 std::uint8_t fullSize, std::uint8_t clearFlags, std::uint32_t clearColor,
                                 float clearDepth, std::uint8_t clearStencil);
    void ForgetShadersAfterPartialClear(std::uint8_t clearFlags);
    void PopRenderTargets(std::uint32_t flags);
    void UnbindSurfaceTexture(const plat::GpuResource* texture);
    void SetViewport(const S_VIEWPORT& viewport);
    void SetScissorRect(const std::int32_t rect[4]);
    // Rectangles are {left, top, right, bottom}.
    void CopySurfaceRect(std::uint32_t index, const std::int32_t* sourceRect, CDX11Surface* destination,
                         const std::int32_t* destinationRect);

    // --- textures and shaders ---
    void BindTextureCached(std::uint32_t stage, std::uint32_t slot, const S_TEXTURE_BINDING* texture);
    // One slice of an array texture made with per-slice surfaces, through its own view;
    // nothing for a texture or slice without one.
    void SetTextureSlice(std::uint32_t stage, std::uint32_t slot, CDX11Texture* texture, std::uint32_t slice);
    void SetTexture(std::uint32_t stage, std::uint32_t slot, S_TEXTURE_BINDING* texture, std::uint32_t viewFormat);
    void SetGeometryShader(CDX11HLGeometryShader* shader);
    void SetHullShader(CDX11HLHullShader* shader);
    void SetDomainShader(CDX11HLDomainShader* shader);
    void SetConstantBuffer(std::uint32_t stage, std::uint32_t slot, CDX11ConstantBuffer* buffer);
    // Compute work: the program is recorded only when it is not the one last recorded
    // here; a dispatch counts toward the kick, so long compute runs reach the
    // dispatcher thread as draws do.
    void SetComputeProgram(CDX11HLComputeShader* program);
    void RecordDispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    bool UnbindAllShaders();
    void SetDefaultRenderStates();
    // Records what puts back each state SetDefaultRenderStates sets, where `saved`
    // (taken before) differs from the current one, with the 2D pixel shader saved beside it.
    void RestoreRenderStates(const S_RENDER_STATE_MIRROR& saved, CDX11HLPixelShader* savedCustom2D);
    void SetAlphaToCoverage(bool on);
    void SetLineAntialias(bool on);

    // --- streams (inline recorders of every drawing module) ---
    void EndCommand();
    void SetVertexStream(std::uint32_t slot, CDX11VertexStream* stream, std::uint32_t stride, std::uint32_t offset);
    void SetIndexStream(CDX11IndexStream* stream);
    void SetVertexDeclaration(CDX11VertexDeclaration* declaration);

    // --- 2D ---
    bool Begin2D();
    void End2D();
    void DrawRect2D(const float screen[4], const float texture[4], std::uint32_t color, float z);
    void DrawRect2DInt(const std::int32_t screen[4], const float texture[4], std::uint32_t color, float z);
    void DrawQuad2D(const float positions[8], const float uv[8], std::uint32_t color, float z);
    void DrawQuad2DInt(const std::int32_t positions[8], const float uv[8], std::uint32_t color, float z);
    void DrawQuad2DColors(const float positions[8], const float uv[8], const std::uint32_t colors[4], float z);
    void DrawQuad2DColorsInt(const std::int32_t positions[8], const float uv[8], const std::uint32_t colors[4],
                             float z);
    void DrawTriangle2D(const float positions[6], const float uv[6], std::uint32_t color, float z);
    void DrawTriangle2DInt(const std::int32_t positions[6], const float uv[6], std::uint32_t color, float z);
    void DrawTriangle2DColors(const float positions[6], const float uv[6], const std::uint32_t colors[3], float z);
    void DrawTriangle2DColorsInt(const std::int32_t positions[6], const float uv[6], const std::uint32_t colors[3],
                                 float z);
    void DrawLine2D(float x0, float y0, float x1, float y1, std::uint32_t color, float z);
    void DrawLine2DInt(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t color,
                       float z);
    void DrawInlineVertices(std::uint32_t topology, std::uint32_t count, const void* vertices, std::uint32_t stride);

    // --- markers and callbacks ---
    bool EnableMarkers(bool on);
    bool BeginMarker(std::uint32_t color, const char* text);
    bool BeginMarkerFormat(std::uint32_t color, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool BeginMarkerFormatNoColor(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool BeginMarkerFormatV(std::uint32_t color, const char* format, va_list args);
    void EndMarker();
    void InsertCallback(void (*function)(void* record, void* argument), void* argument);
    // Waits for everything recorded so far, then copies colour surface `index` of the
    // current set to the stream row by row, each row cut or zero-padded to `rowBytes`.
    // Answers rowBytes x height, or 0 with nothing written.
    std::uint64_t WaitAndReadBackRenderTarget(IGfxOutputStream& out, std::uint32_t index, std::uint32_t rowBytes);

    // Reserves `words` at the write pointer through the one bound check; null when the
    // command is dropped. Balancing commands may use the reserve at the buffer's end.
    std::uint32_t* Reserve(std::uint32_t words, bool balancing = false);
    void Commit(std::uint32_t* end) { m_write = end; }

    // Tests install their own replay table; null restores the default one.
    void SetReplayHandlers(const GfxCommandHandler* table);

    // --- fields the recording class adds ---
    plat::Thread* m_dispatcher = nullptr;
    plat::Semaphore* m_workSemaphore = nullptr;
    std::uint32_t m_bufferIndex = 0;
    CDX11GraphicsContext* m_replay[1] = {};
    // The clear values of the last scene begun: later clears of the scene reuse them.
    struct S_SCENE_CLEAR {
        std::uint32_t color;
        float depth;
        std::uint8_t stencil;
    } m_sceneClear{0, 1.0f, 0};
    std::uint32_t* m_commandBuffer[1] = {};
    S_SUBMISSION_ENTRY* m_submissions[1] = {};
    std::uint32_t m_submissionUsed = 0;
    std::uint32_t m_submissionDone = 0;
    std::uint32_t* m_segmentStart = nullptr;
    std::uint32_t* m_bufferEnd = nullptr;
    std::uint32_t* m_write = nullptr;
    std::uint32_t* m_lastRestore = nullptr;
    // Whether RESTORE_STATE stands at m_lastRestore: none is written at frame start.
    bool m_restoreWritten = false;
    std::int32_t m_kickCountdown = -1;
    // The state bit the shaders' texture-stage matching compares with their variant.
    std::uint8_t m_textureStageBit = 0;
    S_RING_ENTRY* m_ring = nullptr;
    std::atomic<std::uint32_t> m_ringHead{0};
    std::atomic<std::uint32_t> m_ringTail{0};
    std::atomic<std::uint32_t> m_ringReplayed{0};
    // Recording threads asleep on the ring's tail or replay count: the dispatcher
    // wakes them only while this is not zero.
    std::atomic<std::uint32_t> m_producerSleepers{0};
    std::atomic<bool> m_stopDispatcher{false};
    const plat::GpuResource* m_boundTextures[kGfxStageCount][kGfxTextureSlots] = {};
    plat::GpuQuery** m_displayListQueries = nullptr; // frame slots x per frame
    std::uint32_t* m_displayListUsed = nullptr;       // per frame slot
    std::uint32_t m_frameCounter = 0;
    S_RECORDING_STATS m_stats{};
    // Alternate views replaced this frame; released at the next frame start, when no
    // command or replay mirror can name them any more.
    plat::GpuShaderView** m_retiredViews = nullptr;
    std::uint32_t m_retiredCount = 0;
    std::uint32_t m_retiredCapacity = 0;
    // Keeps a replaced view alive until the next frame start; false when the list is full.
    bool RetireView(plat::GpuShaderView* view) {
        if (!view) return true;
        if (m_retiredCount == m_retiredCapacity) return false;
        m_retiredViews[m_retiredCount++] = view;
        return true;
    }

private:
    friend struct CDispatcherAccess;
    static std::uint32_t DispatcherThreadMain(void* context);
    void ReplaySegment(const S_RING_ENTRY& entry);
    // Held by each segment's replay and by a growth of the replay context's constant
    // scratch: a shader made on a loading thread may grow it while the dispatcher
    // replays into it.
    std::mutex m_replayScratchLock;
    void KickInternal(bool withCommandList, bool closing);
    bool AppendSubmission(std::uint32_t kind, std::uintptr_t value, bool closing, std::uint32_t* index);
    bool OnlyRestoreSinceMarker() const;
    void WriteRestoreState();
    void CountDropped();
    void SubmitEntries(std::uint32_t count, std::int64_t* waitTicks);
    void ReleaseRetiredViews();
    void TransferStatesToReplay();
    void RecordTextureWords(std::uint32_t stage, std::uint32_t slot, std::uint64_t key,
                            const plat::GpuShaderView* view);
    bool RecordWord(std::uint32_t word, bool balancing = false);
    bool RecordPointer(std::uint32_t op, std::uint32_t high, const void* pointer);
    void RecordBlendFunc(std::uint32_t target, std::uint32_t word);
    void DrawInline(std::uint32_t word, const std::uint32_t* operands, std::uint32_t count);
    void KickListInline();

    std::atomic<const GfxCommandHandler*> m_handlers{nullptr};
    bool m_overflowed = false;
    std::uint32_t m_reserveWords = 0;
};

} // namespace fzgl
