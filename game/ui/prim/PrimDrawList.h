#pragma once
// The one layered 2D queue. During a step, owners add blocks of primitives with a
// layer (or the default layer); during the draw, callers draw the list layer by layer
// at fixed points of their rendering. The list also owns the UI's shaders (archive
// file 64), the "ScreenSize" constant, the default 2D states and the state cache that
// primitives use to skip repeated state commands. In threaded drawing a render
// manager copies the queued blocks at the end of each update step and the draw side
// replays that copy.
#include "game/ui/prim/Prim.h"

#include <cstdint>

namespace fzgl {
class CDX11HLVertexShader;
class CDX11HLPixelShader;
} // namespace fzgl

class CPrimDrawList;
class CPackedContainer;

// What the draw list asks of the render manager in threaded drawing.
class IDrawListSnapshots {
public:
    virtual ~IDrawListSnapshots() = default;
    // True between the draw side's begin and end of a draw frame.
    virtual bool IsInsideDrawFrame() const = 0;
    // Copies the live entries into the current update frame and empties the queue.
    virtual void CopyDrawList2D(CPrimDrawList& list) = 0;
    // Draws the recorded entries of `layer` of the frame being drawn.
    virtual void DrawList2DLayer(PrimContext* context, CPrimDrawList& list, std::uint32_t layer) = 0;
};
// The render manager installs itself while it exists (null: none).
void SetDrawListSnapshots(IDrawListSnapshots* snapshots);
IDrawListSnapshots* GetDrawListSnapshots();

class CPrimDrawList {
public:
    static constexpr std::uint32_t kMaxEntries = 1023;
    static constexpr std::uint32_t kLayers = 6;
    static constexpr std::uint32_t kNoLayer = 0xFFFFFFFFu;
    // Drawn by the battle scene inside its views while battle flag 30 stands, after the
    // lighting and before the translucent passes and the effects: a picture that stands
    // in for the field (the movie's, the world map's).
    static constexpr std::uint32_t kMovieLayer = 5;
    static constexpr std::uint32_t kShaderFileId = 64;
    static constexpr std::uint32_t kLoadedPixelShaders = 11; // pixel shaders 4..14

    struct Entry {
        const CPrim* first; // null: drawn already, or the end of the live entries
        const CPrim* end;
        std::uint32_t layer;
    };

    static CPrimDrawList* Create(); // the existing list when there is one
    static void Destroy();
    static CPrimDrawList* Get();

    void LoadShaders();
    // The programs from the bytes of a shader file (or a container already loaded).
    void LoadShaderFile(const void* bytes, std::uint64_t size, const CPackedContainer* loaded = nullptr);
    void ReleaseShaders();
    void UpdateScreenSize();

    // Queues [first, first + bytes). Layer 0..5 as given, anything else takes the
    // default layer, or no layer when there is none. Dropped while disabled, for 0
    // bytes, and once 1023 entries are queued.
    void Add(const void* first, std::uint32_t bytes, std::uint32_t layer);
    template <class T>
    void Add(const T& block, std::uint32_t layer = kNoLayer) {
        Add(&block, sizeof(T), layer);
    }
    bool CanAdd(std::uint32_t bytes) const { return bytes != 0 && m_count < kMaxEntries; }
    void SetDefaultLayer(std::uint32_t layer) { m_defaultLayer = layer; }
    void ClearDefaultLayer() { m_defaultLayer = kNoLayer; }
    std::uint32_t GetDefaultLayer() const { return m_defaultLayer; }
    void SetDisabled(bool disabled) { m_disabled = disabled; }
    bool IsDisabled() const { return m_disabled; }

    // Draws one layer (kNoLayer: the no-layer bucket); `live` draws the live entries
    // even while a render manager replays snapshots.
    void DrawLayer(std::uint32_t layer, bool live = false);
    void Snapshot();
    void ResetQueue();
    void ResetAll();
    void ResetStateCache();

    void BindDefaultShader(PrimContext* context, const float* screenSizeOverride = nullptr);
    void BindDefaultShaderOnly(PrimContext* context);
    void UnbindVertexShader(PrimContext* context);
    void SetScreenSizeConstant(PrimContext* context, const float* screenSizeOverride = nullptr);
    void ApplyDefault2DStates(PrimContext* context);

    // The queue as the snapshot walk reads it: entries up to the first with no block.
    const Entry* Entries() const { return m_entries; }
    std::uint32_t Count() const { return m_count; }
    // Live entries still queued on a layer (kNoLayer: without one).
    std::uint32_t GetQueued(std::uint32_t layer) const;

    // Draws the primitives of [first, end) in order: the walk stops at `end` or at a
    // kind it does not know.
    void DrawBlock(PrimContext* context, const CPrim* first, const CPrim* end);

    // --- the shaders and state cache, read and written by the primitives ---
    fzgl::CDX11HLVertexShader* transformShader = nullptr;
    std::uint32_t transformScreenSizeReg = 0;
    std::uint32_t transformMatReg = 0;
    bool transformActive = false;
    fzgl::CDX11HLVertexShader* defaultShader = nullptr;
    std::uint32_t screenSizeReg = 0;
    float screenSize[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    fzgl::CDX11HLPixelShader* pixelShaders[kLoadedPixelShaders] = {};
    std::uint32_t cachedPixelShader = kPixelShaderNone;
    std::uint32_t cachedBlendMode = 13;
    std::uint32_t cachedDepthFunc = 7;
    TextureHandle cachedTexture = nullptr;

private:
    CPrimDrawList();
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    Entry m_entries[kMaxEntries + 1];
    Entry* m_writePos;
    std::uint32_t m_count = 0;
    std::uint32_t m_defaultLayer = kNoLayer;
    bool m_disabled = false;
};

// The layer an entry gets: the given one when 0..5, else the default when 0..5,
// else none.
std::uint32_t ResolveDrawListLayer(std::uint32_t layer, std::uint32_t defaultLayer);

// The words the 2D state commands take, shared by the primitives.
void RecordPrimVertexShader(PrimContext* context, fzgl::CDX11HLVertexShader* shader);
void RecordPrimVsConstants(PrimContext* context, std::uint32_t handle, const float* values, std::uint32_t count);
void RecordPrimPixelShader(PrimContext* context, CPrimDrawList* list, std::uint32_t index);
void RecordPrimBlendMode(PrimContext* context, std::uint32_t mode);
void RecordPrimDepthFunc(PrimContext* context, std::uint32_t code);
void RecordPrimDepthWrite(PrimContext* context, bool on);
void RecordPrimScissorEnable(PrimContext* context, bool on);
