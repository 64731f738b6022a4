/*
 * Queues blocks of primitives by layer and records them as graphics commands one layer at a time.
 * Add stores only the bounds of an owner's block, so the records must stay in place until they are
 * drawn or copied. DrawLayer opens 2D mode, binds the default program and states, walks the
 * matching blocks through CPrim::Draw and puts the defaults back. The shader and render state
 * recorders compare with what the context already holds and skip words that would change nothing.
 */
#include "game/ui/prim/PrimDrawList.h"

#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "game/main/PackedContainer.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimStretch.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/Settings.h"

#include <cstring>

namespace {

// The single list: null until Create succeeds, and what the projection hook goes through.
CPrimDrawList* g_primDrawList = nullptr;
// Borrowed, may be null: DrawLayer then walks the owners' records directly.
IDrawListSnapshots* g_drawListSnapshots = nullptr;

// The engine's 2D program slots of pixel shaders 0..3, and the caller's own slot.
constexpr std::uint32_t kListBuiltinPixel[4] = {3, 4, 1, 0};
constexpr std::uint32_t kListCallerPixelSlot = 5;
constexpr std::uint32_t kListBuiltinModulate = 4;
constexpr std::uint32_t kListBuiltinColor = 0;

// What one blend mode sets: the blend word together with the write mask and alpha test that go
// with it.
struct ListBlend {
    std::uint32_t word;
    std::uint8_t rgb;   // colour write bits of target 0
    bool alphaWrite;
    bool alphaTest;
};
// Indexed by blend mode. Modes 6 and 7 write alpha only and mode 11 writes nothing; mode 8 is mode
// 0 without the alpha write; modes 5 and 10 differ only in the alpha test.
constexpr ListBlend kListBlends[13] = {
    {0x554400u, 7, true, true},  {0x114400u, 7, true, true}, {0x114422u, 7, true, true},
    {0x998800u, 7, true, true},  {0x118800u, 7, true, true}, {0x4400u, 7, true, false},
    {0x1100u, 0, true, false},   {0x1100u, 0, true, true},   {0x554400u, 7, false, true},
    {0x111100u, 7, true, true},  {0x4400u, 7, true, true},   {0x1100u, 0, false, false},
    {0x6600u, 7, true, true},
};

// Commit takes the address just past the last word written, so it has to agree with the count
// reserved. Without room the word is dropped.
void ListRecordWord(PrimContext* context, std::uint32_t word) {
    std::uint32_t* p = context->Reserve(1);
    if (!p) return;
    p[0] = word;
    context->Commit(p + 1);
}

// The pointer takes the two words after the command word, three in all.
void ListRecordPointer(PrimContext* context, std::uint32_t word, const void* pointer) {
    std::uint32_t* p = context->Reserve(3);
    if (!p) return;
    p[0] = word;
    fzgl::GfxPutPointer(p + 1, pointer);
    context->Commit(p + 3);
}

void ListRecord2DPixel(PrimContext* context, std::uint32_t slot, fzgl::CDX11HLPixelShader* shader) {
    fzgl::S_RENDER_STATE_MIRROR& s = context->m_states;
    // The slot alone does not settle it: all loaded shaders share the caller's slot, so the shader
    // pointer is compared too.
    if (s.pixelShader2DIndex == slot && context->m_customPixelShader2D == shader) return;
    ListRecordPointer(context, fzgl::GfxWord(fzgl::kGfxSet2DPixelShader, slot), shader);
    s.pixelShader2DIndex = slot;
    context->m_customPixelShader2D = shader;
    // Within 2D mode the 2D shader is also the current one, so the context's record of that has to
    // follow; a null shader means the slot's own program.
    if (context->m_in2D) context->m_pixelShader = shader ? shader : context->m_pixelShaders2D[slot];
}

// Takes the pointer by reference and clears it, so a second release finds null and does nothing.
template <class T>
void ListDropShader(T*& shader) {
    if (shader) fzgl::ReleaseRefLocked(shader);
    shader = nullptr;
}

} // namespace

// --- recorders shared by the primitives ----------------------------------------------

void RecordPrimVertexShader(PrimContext* context, fzgl::CDX11HLVertexShader* shader) {
    if (context->m_vertexShader == shader) return;
    ListRecordPointer(context, fzgl::kGfxSetVertexShader, shader);
    context->m_vertexShader = shader;
}

void RecordPrimVsConstants(PrimContext* context, std::uint32_t handle, const float* values, std::uint32_t count) {
    // Handle 0 stands for no constant: ReleaseShaders sets the handles to it, so uploads are
    // skipped while no program is loaded.
    if (handle == 0) return;
    std::uint32_t* p = context->Reserve(2 + count);
    if (!p) return;
    p[0] = fzgl::GfxWord(fzgl::kGfxSetVsConstants, count);
    p[1] = handle;
    // The values are copied into the command stream, so the caller's array may be a local, as the
    // matrix in DrawTransform is. A matrix takes 18 words: command, handle and 16 floats.
    std::memcpy(p + 2, values, 4u * count);
    context->Commit(p + 2 + count);
}

// Indices 0 to 3 are engine programs, mapped through kListBuiltinPixel; the following ones are
// loaded shaders, so kPixelShaderTextured, 9, reads pixelShaders[5]. An index past both ranges
// records nothing and leaves the bound shader.
void RecordPrimPixelShader(PrimContext* context, CPrimDrawList* list, std::uint32_t index) {
    if (index < 4) {
        ListRecord2DPixel(context, kListBuiltinPixel[index], nullptr);
    } else if (index < 4 + CPrimDrawList::kLoadedPixelShaders) {
        fzgl::CDX11HLPixelShader* shader = list->pixelShaders[index - 4];
        if (shader) {
            ListRecord2DPixel(context, kListCallerPixelSlot, shader);
        } else {
            // Without the shader file the engine's own programs stand in: colour for
            // the untextured shader, texture times colour for the rest.
            ListRecord2DPixel(context, index == kPixelShaderColor ? kListBuiltinColor : kListBuiltinModulate, nullptr);
        }
    }
}

// A mode past the table is drawn as mode 0. Write mask, alpha test and blend word are compared one
// by one, so going from mode 5 to 10 records only the alpha test.
void RecordPrimBlendMode(PrimContext* context, std::uint32_t mode) {
    const ListBlend& b = kListBlends[mode < 13 ? mode : 0];
    fzgl::S_RENDER_STATE_MIRROR& s = context->m_states;
    if (s.colorWrite[0] != b.rgb || (s.alphaWrite[0] != 0) != b.alphaWrite) {
        ListRecordWord(context, fzgl::S_RENDER_STATE_MIRROR::ColorWriteWord(0, b.rgb, b.alphaWrite));
        s.SetColorWriteMask(0, b.rgb, b.alphaWrite);
    }
    if ((s.alphaTest != 0) != b.alphaTest) {
        ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetAlphaTest, b.alphaTest ? 1 : 0));
        s.SetAlphaTest(b.alphaTest);
    }
    if (s.blendWord[0] != b.word) {
        if (std::uint32_t* p = context->Reserve(2)) {
            p[0] = fzgl::GfxWord(fzgl::kGfxSetBlendFunc, 0xFF);
            p[1] = b.word;
            context->Commit(p + 2);
            // The mirror changes only when the words were recorded, so after a refused reservation
            // the next call tries again.
            s.SetBlendFunc(0xFF, b.word);
        }
    }
}

void RecordPrimDepthFunc(PrimContext* context, std::uint32_t code) {
    if (context->m_states.depthFunc == code) return;
    ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetDepthFunc, code));
    context->m_states.SetDepthFunc(code);
}

void RecordPrimDepthWrite(PrimContext* context, bool on) {
    // The mirror's value is reduced to true or false before the comparison.
    if ((context->m_states.depthWrite != 0) == on) return;
    ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetDepthWrite, on ? 1 : 0));
    context->m_states.SetDepthWrite(on);
}

void RecordPrimScissorEnable(PrimContext* context, bool on) {
    if ((context->m_states.scissorEnable != 0) == on) return;
    ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetScissorEnable, on ? 1 : 0));
    context->m_states.SetScissorEnable(on);
}

// --- the kinds, by their flag word ----------------------------------------------------

const CPrim* CPrim::Draw(PrimContext* context, CPrimDrawList* list) const {
    // The kind in the flag word stands in for a virtual table, so it must match the real type of
    // the record: the casts and the step to the next record rely on it. Kind leaves out the hidden
    // bit, so hidden records are dispatched too and still answer their end.
    switch (Kind()) {
    case kPrimSprt: return static_cast<const CPrimSprt*>(this)->DrawSprt(context, list);
    case kPrimQuad: return static_cast<const CPrimQuad*>(this)->DrawQuad(context, list);
    case kPrimLine: return static_cast<const CPrimLine*>(this)->DrawLine(context, list);
    case kPrimStretch3: return static_cast<const CPrimStretch3*>(this)->DrawStretch(context, list);
    case kPrimStretch9: return static_cast<const CPrimStretch9*>(this)->DrawStretch(context, list);
    case kPrimStretch25: return static_cast<const CPrimStretch25*>(this)->DrawStretch(context, list);
    case kPrimVSTrans2D: return static_cast<const CPrimVSTrans2D*>(this)->DrawTransform(context, list);
    case kPrimScissor: return static_cast<const CPrimScissor*>(this)->DrawScissor(context, list);
    case kPrimBeginScene: return static_cast<const CPrimBeginScene*>(this)->DrawBeginScene(context, list);
    case kPrimEndScene: return static_cast<const CPrimEndScene*>(this)->DrawEndScene(context, list);
    default: return nullptr;
    }
}

const CPrim* CPrim::Next() const {
    std::size_t size = 0;
    // Has to list the same kinds as Draw, or stepping over a block and drawing it would end at
    // different records. A line is 28 bytes of fields padded to 32, so the step is 32.
    switch (Kind()) {
    case kPrimSprt: size = sizeof(CPrimSprt); break;
    case kPrimQuad: size = sizeof(CPrimQuad); break;
    case kPrimLine: size = sizeof(CPrimLine); break;
    case kPrimStretch3: size = sizeof(CPrimStretch3); break;
    case kPrimStretch9: size = sizeof(CPrimStretch9); break;
    case kPrimStretch25: size = sizeof(CPrimStretch25); break;
    case kPrimVSTrans2D: size = sizeof(CPrimVSTrans2D); break;
    case kPrimScissor: size = sizeof(CPrimScissor); break;
    case kPrimBeginScene: size = sizeof(CPrimBeginScene); break;
    case kPrimEndScene: size = sizeof(CPrimEndScene); break;
    default: return nullptr;
    }
    return reinterpret_cast<const CPrim*>(reinterpret_cast<const std::uint8_t*>(this) + size);
}

// --- the list ----------------------------------------------------------------------

void SetDrawListSnapshots(IDrawListSnapshots* snapshots) { g_drawListSnapshots = snapshots; }
IDrawListSnapshots* GetDrawListSnapshots() { return g_drawListSnapshots; }

// A valid layer wins, then a valid default; with neither the answer is kNoLayer.
std::uint32_t ResolveDrawListLayer(std::uint32_t layer, std::uint32_t defaultLayer) {
    if (layer < CPrimDrawList::kLayers) return layer;
    return defaultLayer < CPrimDrawList::kLayers ? defaultLayer : CPrimDrawList::kNoLayer;
}

// The write position points into the list's own array, so a bytewise copy of a list would go on
// writing into the original.
CPrimDrawList::CPrimDrawList() : m_writePos(m_entries) {
    for (Entry& e : m_entries) e = {nullptr, nullptr, kNoLayer};
}

namespace {
// The hook carries no argument, so it finds the list through the global.
void DrawListProjectionChanged() {
    if (g_primDrawList) g_primDrawList->UpdateScreenSize();
}
} // namespace

CPrimDrawList* CPrimDrawList::Create() {
    // A second call answers the existing list and loads nothing again.
    if (g_primDrawList) return g_primDrawList;
    CPrimDrawList* list = CreateHeapInstance(g_primDrawList);
    if (!list) return nullptr;
    list->ResetAll();
    list->LoadShaders();
    // Installed last, once the list is ready to be updated.
    SetProjection2DHook(DrawListProjectionChanged);
    return list;
}

void CPrimDrawList::Destroy() {
    if (!g_primDrawList) return;
    // The hook goes first, so a projection change cannot reach a list that is being taken down.
    SetProjection2DHook(nullptr);
    g_primDrawList->ReleaseShaders();
    DestroyHeapInstance(g_primDrawList);
}

CPrimDrawList* CPrimDrawList::Get() { return g_primDrawList; }

// Two factors and two offsets that take pixels to clip space, y turned over. At 1920 x 1080, x 960
// gives 960 * 2 / 1920 - 1 = 0, and y 0 gives 1 while y 1080 gives -1.
void CPrimDrawList::UpdateScreenSize() {
    const float w = static_cast<float>(GetResolutionWidth()), h = static_cast<float>(GetResolutionHeight());
    screenSize[0] = 2.0f / w;
    screenSize[1] = -2.0f / h;
    screenSize[2] = -1.0f;
    screenSize[3] = 1.0f;
}

void CPrimDrawList::LoadShaders() {
    // Comes before the early returns, so the factors are set even without a device or shader file.
    UpdateScreenSize();
    if (!fzgl::CDX11GraphicsDevice::GetInstance()) return;
    CPackedContainer file;
    if (!file.LoadFile(0, kShaderFileId)) return;
    LoadShaderFile(nullptr, 0, &file);
}

void CPrimDrawList::LoadShaderFile(const void* bytes, std::uint64_t size, const CPackedContainer* loaded) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    // Declared out here because `loaded` may point at it until the end of the function.
    CPackedContainer attached;
    if (!loaded) {
        // The view only reads: the caller's bytes are not written through it.
        if (!bytes) return;
        attached.Attach(0, const_cast<void*>(bytes), size);
        loaded = &attached;
    }
    if (!device) return;
    // The old programs go before any new one is made, so an item absent from the new file leaves
    // its field null rather than keeping the earlier program.
    ReleaseShaders();
    // Item 0 is the default vertex program, item 1 the transform one, and the pixel shaders follow
    // from item 2.
    const auto item = [&](std::uint32_t i, std::uint32_t* itemSize) -> const void* {
        *itemSize = loaded->GetItemSize(i);
        return loaded->GetItem(i);
    };
    std::uint32_t itemSize = 0;
    if (const void* program = item(0, &itemSize); program && itemSize) {
        defaultShader = device->CreateVertexShader(program, itemSize);
        if (defaultShader) screenSizeReg = defaultShader->FindConstant("ScreenSize");
    }
    if (const void* program = item(1, &itemSize); program && itemSize) {
        transformShader = device->CreateVertexShader(program, itemSize);
        if (transformShader) {
            // The same constant name is looked up for each program, since a handle found in one is
            // not used with the other.
            transformScreenSizeReg = transformShader->FindConstant("ScreenSize");
            transformMatReg = transformShader->FindConstant("mat");
        }
    }
    // Item 2 + i becomes pixel shader index 4 + i: item 7 is the textured shader, 9, and item 10
    // the colour shader, 12.
    for (std::uint32_t i = 0; i < kLoadedPixelShaders; ++i) {
        if (const void* program = item(2 + i, &itemSize); program && itemSize) {
            pixelShaders[i] = device->CreatePixelShader(program, itemSize);
        }
    }
}

void CPrimDrawList::ReleaseShaders() {
    // Recorded words may still name the programs: they are replayed before the
    // programs go. Replay binds what is bound again at each segment, so the ones still
    // bound are taken off first.
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    // With nothing loaded, as on a first load, there is nothing to wait for.
    bool loaded = defaultShader || transformShader;
    for (fzgl::CDX11HLPixelShader* shader : pixelShaders) loaded = loaded || shader;
    if (device && loaded) {
        UnbindVertexShader(device);
        for (fzgl::CDX11HLPixelShader* shader : pixelShaders) {
            if (shader && device->m_customPixelShader2D == shader) {
                ListRecord2DPixel(device, kListBuiltinPixel[0], nullptr);
                // The context holds one custom 2D shader at a time, so no other can match.
                break;
            }
        }
        device->WaitRecordedCommands();
    }
    for (fzgl::CDX11HLPixelShader*& shader : pixelShaders) ListDropShader(shader);
    ListDropShader(transformShader);
    ListDropShader(defaultShader);
    // Handles belong to the released programs; zero turns constant uploads off.
    screenSizeReg = transformScreenSizeReg = transformMatReg = 0;
}

// `bytes` covers the whole run of records, and the stored end is one past it. A full, disabled or
// empty call is dropped without a sign to the caller.
void CPrimDrawList::Add(const void* first, std::uint32_t bytes, std::uint32_t layer) {
    if (m_disabled || bytes == 0 || !first || m_count >= kMaxEntries) return;
    const auto* begin = static_cast<const CPrim*>(first);
    *m_writePos = {begin,
                   reinterpret_cast<const CPrim*>(static_cast<const std::uint8_t*>(first) + bytes),
                   ResolveDrawListLayer(layer, m_defaultLayer)};
    ++m_writePos;
    ++m_count;
    // Clears the slot after the newest entry. With kMaxEntries queued that is index kMaxEntries,
    // which m_entries must have room for.
    m_writePos->first = nullptr;
}

std::uint32_t CPrimDrawList::GetQueued(std::uint32_t layer) const {
    std::uint32_t n = 0;
    // Drawn entries have a null start and no longer count.
    for (std::uint32_t i = 0; i < m_count; ++i) n += m_entries[i].first && m_entries[i].layer == layer ? 1 : 0;
    return n;
}

void CPrimDrawList::ResetQueue() {
    m_writePos = m_entries;
    m_count = 0;
    m_entries[0].first = nullptr;
    // The default layer goes with the queue, so it has to be chosen again for the next batch.
    m_defaultLayer = kNoLayer;
}

// 13, 15 and 7 differ from the defaults 0, 9 and 3, so the next ApplyDefault2DStates goes through
// the recorders instead of trusting the cache.
void CPrimDrawList::ResetStateCache() {
    cachedBlendMode = 13;
    cachedPixelShader = kPixelShaderNone;
    cachedDepthFunc = 7;
    cachedTexture = nullptr;
    transformActive = false;
}

void CPrimDrawList::ResetAll() {
    ResetQueue();
    ResetStateCache();
}

void CPrimDrawList::SetScreenSizeConstant(PrimContext* context, const float* screenSizeOverride) {
    RecordPrimVsConstants(context, screenSizeReg, screenSizeOverride ? screenSizeOverride : screenSize, 4);
}

void CPrimDrawList::BindDefaultShader(PrimContext* context, const float* screenSizeOverride) {
    // Without a loaded program whatever 2D mode has bound stays in use.
    if (!defaultShader) return;
    RecordPrimVertexShader(context, defaultShader);
    SetScreenSizeConstant(context, screenSizeOverride);
}

void CPrimDrawList::BindDefaultShaderOnly(PrimContext* context) {
    if (defaultShader) RecordPrimVertexShader(context, defaultShader);
    transformActive = false;
}

void CPrimDrawList::UnbindVertexShader(PrimContext* context) {
    // Only this list's programs are taken off: the engine's own 2D program that the
    // 2D mode binds stays for whoever draws next.
    fzgl::CDX11HLVertexShader* bound = context->m_vertexShader;
    if (bound && (bound == defaultShader || bound == transformShader)) RecordPrimVertexShader(context, nullptr);
}

// Runs before and after a layer and after each scene switch. The first states are compared with
// the context's mirror; shader, blend and depth compare go by the list's cache, so a draw that
// changes one of these must keep its cached value in step.
void CPrimDrawList::ApplyDefault2DStates(PrimContext* context) {
    fzgl::S_RENDER_STATE_MIRROR& s = context->m_states;
    if (!s.blendEnable[0]) {
        ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetBlendEnable, 0x100u));
        s.SetBlendEnable(0, true);
    }
    if (s.alphaFunc != 4 || s.alphaRef != 0) {
        ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetAlphaFunc, 4u));
        s.SetAlphaFunc(4, 0);
    }
    if (!s.depthTest) {
        ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetDepthTest, 1));
        s.SetDepthTest(true);
    }
    if (s.stencilTest) {
        ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetStencilTest, 0));
        s.SetStencilTest(false);
    }
    if (s.fillMode != 3) {
        ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetFillMode, 3));
        s.SetFillMode(3);
    }
    if (!s.alphaTest) {
        ListRecordWord(context, fzgl::GfxWord(fzgl::kGfxSetAlphaTest, 1));
        s.SetAlphaTest(true);
    }
    // Ends any scissor a block left on, so it does not reach the next layer.
    RecordPrimScissorEnable(context, false);
    RecordPrimDepthWrite(context, true);
    if (cachedPixelShader != kPixelShaderTextured) {
        RecordPrimPixelShader(context, this, kPixelShaderTextured);
        cachedPixelShader = kPixelShaderTextured;
    }
    if (cachedBlendMode != 0) {
        RecordPrimBlendMode(context, 0);
        cachedBlendMode = 0;
    }
    if (cachedDepthFunc != 3) {
        RecordPrimDepthFunc(context, 3);
        cachedDepthFunc = 3;
    }
}

void CPrimDrawList::DrawBlock(PrimContext* context, const CPrim* first, const CPrim* end) {
    // An unknown kind answers null and ends this block only; the other entries are still drawn.
    for (const CPrim* p = first; p && p < end;) p = p->Draw(context, this);
}

void CPrimDrawList::Snapshot() {
    if (!m_disabled && g_drawListSnapshots) g_drawListSnapshots->CopyDrawList2D(*this);
}

void CPrimDrawList::DrawLayer(std::uint32_t layer, bool live) {
    // A disabled list drops what was queued rather than holding it back.
    if (m_disabled) {
        ResetAll();
        return;
    }
    PrimContext* context = fzgl::CDX11GraphicsDevice::GetInstance();
    IDrawListSnapshots* snapshots = g_drawListSnapshots;
    // Inside a draw frame the layer comes from the snapshot's copy, so the owners' records are not
    // read and the queue is left as it is; `live` forces the queue instead.
    if (!live && snapshots && snapshots->IsInsideDrawFrame()) {
        if (!context || !context->Begin2D()) return;
        BindDefaultShader(context);
        ApplyDefault2DStates(context);
        snapshots->DrawList2DLayer(context, *this, layer);
        ApplyDefault2DStates(context);
        UnbindVertexShader(context);
        context->End2D();
        ResetStateCache();
        return;
    }
    if (m_count < 1) {
        ResetAll();
        return;
    }
    // Without a device nothing records; the entries stay until the frame empties them.
    if (!context || !context->Begin2D()) return;
    // Comes after Begin2D, which binds the engine's own 2D program and would replace this one.
    BindDefaultShader(context);
    ApplyDefault2DStates(context);
    bool pending = false;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        Entry& entry = m_entries[i];
        // Already drawn in an earlier layer's pass; it does not count as pending.
        if (!entry.first) continue;
        if (entry.layer != layer) {
            pending = true;
            continue;
        }
        DrawBlock(context, entry.first, entry.end);
        // Marks the entry drawn but keeps its slot. With layers 0 and 2 queued, drawing 0 leaves
        // `pending` true; drawing 2 then skips the spent entries, finds nothing pending and
        // empties the queue.
        entry.first = nullptr;
    }
    ApplyDefault2DStates(context);
    UnbindVertexShader(context);
    context->End2D();
    // Other code may change the context before the next layer, so the cached values are not
    // carried over.
    ResetStateCache();
    // The queue empties only once every queued layer has been drawn.
    if (!pending) ResetAll();
}
