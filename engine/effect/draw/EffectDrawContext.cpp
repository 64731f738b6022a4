/*
 * Replays a recorded effect frame onto the graphics context, and separately draws a container's
 * GPU elements through indirect arguments. Both draws take the same path: save the render states,
 * let BeginShader fill m_items and begin the shader, hand over items between BeginPass and
 * EndPass, end the shader, then unbind slot 0 and put the states back. m_items is the record
 * through which the shaders see the context, the white texture and the blend words, so Init has to
 * succeed first. DrawGroup reads plain vertices and mesh instances from one shared stream, while
 * DrawGpuElement binds a stream for each element.
 */
#include "engine/effect/draw/EffectDrawContext.h"

#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/PrimitivePrograms.h"
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/shader/ShaderStateCommands.h"
#include "platform/gpu/GpuDevice.h"

namespace fzgl {

namespace {

constexpr std::uint32_t kCullNone = 1;
constexpr std::uint32_t kPlainStride = 32;
constexpr std::uint32_t kInstanceStride = 64;
constexpr std::uint32_t kRenewSceneBit = 1;

// Position, the two colours (bytes blue, green, red, alpha) and the texture coordinate.
const S_VERTEX_ELEMENT kEffectVertexElements[4] = {
    {0, 0, 3, 0, 0, 0}, {0, 16, 14, 0, 10, 0}, {0, 20, 14, 0, 10, 1}, {0, 24, 1, 0, 5, 0}};

// The binding is written only once both the texture and its view exist. After a failure it still
// holds what it held before, so Teardown finds null pointers there and skips them.
bool MakeWhiteTexture(CDX11GraphicsDevice* device, S_TEXTURE_BINDING& binding) {
    if (device->m_gpu == nullptr) return false;
    static const std::uint8_t kWhite[4] = {255, 255, 255, 255};
    const plat::GpuTexture2DDesc desc{1, 1, 1, 1, plat::GpuFormat::R8G8B8A8Unorm, {1, 0}, plat::kUsageImmutable,
                                      plat::kBindShaderResource, 0, 0};
    const plat::GpuSubresourceData initial{kWhite, 4, 4};
    plat::GpuTexture2D* texture = nullptr;
    if (plat::GpuFailed(device->m_gpu->CreateTexture2D(desc, &initial, &texture))) return false;
    plat::GpuShaderView* view = nullptr;
    if (plat::GpuFailed(device->m_gpu->CreateShaderView(texture, nullptr, &view))) {
        texture->Release();
        return false;
    }
    binding.m_resource = texture;
    binding.m_views[0] = view;
    binding.m_samplerWord = 0x00000111ull; // clamp, point
    binding.m_width = binding.m_height = 1;
    return true;
}

// The three mirrored fields are tested together, so a slot that is already empty costs no command.
void UnbindSlot(CDX11SynergisticGraphicsContext* context, std::uint32_t slot) {
    if (context->m_vertexStreams[slot] || context->m_strides[slot] || context->m_offsets[slot])
        context->SetVertexStream(slot, nullptr, 0, 0);
}

void RecordCullModeCached(CDX11SynergisticGraphicsContext* context, std::uint32_t mode) {
    if (context->m_states.cullMode != mode) RecordCullMode(context, mode);
}

// The states the walk may change, as they were before it.
struct SSavedEffectStates {
    std::uint32_t cullMode, alphaFunc, alphaRef, blendWord;
    bool depthWrite, alphaTest, blendEnable;

    // The flags are reduced to bool here and again in Restore, so two different nonzero mirror
    // values count as the same state.
    explicit SSavedEffectStates(const S_RENDER_STATE_MIRROR& s)
        : cullMode(s.cullMode), alphaFunc(s.alphaFunc), alphaRef(s.alphaRef), blendWord(s.blendWord[0]),
          depthWrite(s.depthWrite != 0), alphaTest(s.alphaTest != 0), blendEnable(s.blendEnable[0] != 0) {}

    // Compares against the context's mirror as it stands now, so a state the walk changed and
    // changed back records nothing. Function and reference of the alpha test travel in one
    // command, hence a difference in either sends both.
    void Restore(CDX11SynergisticGraphicsContext* context) const {
        const S_RENDER_STATE_MIRROR& s = context->m_states;
        if ((s.depthWrite != 0) != depthWrite) RecordDepthWrite(context, depthWrite);
        if ((s.blendEnable[0] != 0) != blendEnable) RecordBlendEnable(context, 0, blendEnable);
        if ((s.alphaTest != 0) != alphaTest) RecordAlphaTest(context, alphaTest);
        if (s.alphaFunc != alphaFunc || s.alphaRef != alphaRef) RecordAlphaFunc(context, alphaFunc, alphaRef);
        SetBlendStateAllTargetsCached(context, blendWord);
        RecordCullModeCached(context, cullMode);
    }
};

} // namespace

// The second range also lies above kFirstMeshInstanceKey: key 85 is both special and a mesh
// instance, while key 55 is special but drawn from plain vertices.
bool IsSpecialDrawKey(std::uint32_t key) { return (key >= 52 && key <= 57) || (key >= 84 && key <= 87); }

// A null device is refused before Teardown, so an earlier successful setup survives that call.
// With a real device the earlier setup is released first, which makes repeated calls possible.
bool CEffectDrawContext::Init(CDX11GraphicsDevice* device) {
    if (device == nullptr) return false;
    Teardown();
    // Set before anything is created, because Teardown returns at once while m_device is null and
    // could not release a half-finished setup.
    m_device = device;
    // The chain stops at the first failure and leaves the later members null. Teardown copes with
    // that, and it calls ReleasePrograms even when CreatePrograms was never reached.
    const bool ok = MakeWhiteTexture(device, m_white) &&
                    (m_declarations[0] = device->CreateVertexDeclaration(kEffectVertexElements, 4)) != nullptr &&
                    (m_declarations[1] = device->CreateVertexDeclaration(kEffectVertexElements, 4)) != nullptr &&
                    m_defaultShader.CreatePrograms(device);
    if (!ok) {
        Teardown();
        return false;
    }
    m_items.context = device;
    // m_items points into this very object, so the address of m_white has to stay fixed for as
    // long as shaders use it; the deleted copy operations keep to that.
    m_items.defaultTexture = &m_white;
    return true;
}

// Uses m_device to release things, so the device must still be alive here, also when the call
// comes from the destructor. Clearing m_device last turns a second call into a no-op.
void CEffectDrawContext::Teardown() {
    if (m_device == nullptr) return;
    m_defaultShader.ReleasePrograms(m_device);
    for (CDX11VertexDeclaration*& d : m_declarations) {
        if (d == nullptr) continue;
        // The device is told to let go first, so that its current declaration does not go on
        // naming one whose reference is given up on the next line.
        if (m_device->m_vertexDeclaration == d) m_device->SetVertexDeclaration(nullptr);
        ReleaseRefLocked(d);
        d = nullptr;
    }
    if (m_white.m_views[0] != nullptr) m_white.m_views[0]->Release();
    if (m_white.m_resource != nullptr) m_white.m_resource->Release();
    m_white = S_TEXTURE_BINDING{};
    m_items = EffectDrawContext{};
    m_device = nullptr;
}

// The back group goes first, with depth writes on and blending off; the front group then blends
// over it without writing depth. The result is true even when the shader fails to begin: nothing
// is drawn then, but the states are still restored.
bool CEffectDrawContext::DrawFrame(const S_EFFECT_FRAME& frame, IEffectShader* shader, const void* lights,
                                   const void* object, const std::uint32_t* drawState, const S_CAMERA* camera,
                                   bool drawBackGroup, bool drawFrontGroup, std::uint32_t backOption) {
    if (m_device == nullptr || frame.stream == nullptr) return false;
    CDX11GraphicsDevice* context = m_device;
    // Taken before BeginShader, so that changes made by the shader's own Begin are undone as well.
    const SSavedEffectStates saved(context->m_states);
    if (shader == nullptr) shader = &m_defaultShader;
    if (BeginShader(frame, shader, lights, object, drawState, camera)) {
        if (drawBackGroup) {
            context->SetVertexDeclaration(m_declarations[0]);
            context->SetVertexStream(0, frame.stream, kPlainStride, 0);
            DrawGroup(frame, shader, true, backOption);
        }
        if (drawFrontGroup) {
            // Bound again because the back walk can end on a mesh-instance key, and DrawGroup
            // rebinds slot 0 only when a plain key follows one.
            context->SetVertexDeclaration(m_declarations[0]);
            context->SetVertexStream(0, frame.stream, kPlainStride, 0);
            DrawGroup(frame, shader, false, 0);
        }
        shader->End(m_items);
    }
    m_drawState = nullptr;
    UnbindSlot(context, 0);
    saved.Restore(context);
    return true;
}

// Fills m_items anew for each draw. The scene and fog records live on this stack frame, so a
// shader that needs them after Begin has to copy them.
bool CEffectDrawContext::BeginShader(const S_EFFECT_FRAME& frame, IEffectShader* shader, const void* lights,
                                     const void* object, const std::uint32_t* drawState, const S_CAMERA* camera) {
    // Set ahead of Begin so that CurrentDrawState already answers during it. Both callers clear it
    // afterwards, also when Begin returns false.
    m_drawState = drawState;
    // Row 0 of the draw state's blend words, by the entries' blend index.
    for (std::uint32_t i = 0; i < 8; ++i) m_items.blendWords[i] = drawState ? drawState[i < 7 ? i : 6] : 0x554400u;
    for (std::uint32_t i = 0; i < 8; ++i) m_items.blendWords1[i] = drawState ? drawState[7 + (i < 7 ? i : 6)] : 0x554400u;
    const S_CAMERA& view = camera ? *camera : frame.camera;
    S_EFFECT_SCENE scene;
    scene.camera = &view;
    // Copies the matrix transposed: m[3][0], for example, lands in transform[3].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) scene.transform[4 * r + c] = view.viewProjection.m[c][r];
    const S_EFFECT_FOG noFog{{0, 0, 0, 1}, 0, 0.0f, 1.0f};
    const std::uint32_t option = frame.extraGiven ? frame.frameOption : 0u;
    return shader->Begin(m_items, scene, noFog, lights, object, option);
}

// Needs a frame stream like DrawFrame, although the vertices come from each element's own work
// buffer. Children that are not particle effects, or have no block, are passed over.
bool CEffectDrawContext::DrawContainerGpu(CEffectContainer& container, CResource* resource, const S_EFFECT_FRAME& frame,
                                          IEffectShader* shader, const void* lights, const void* object,
                                          const std::uint32_t* drawState, const S_CAMERA* camera) {
    if (m_device == nullptr || frame.stream == nullptr) return false;
    CDX11GraphicsDevice* context = m_device;
    const SSavedEffectStates saved(context->m_states);
    if (shader == nullptr) shader = &m_defaultShader;
    if (BeginShader(frame, shader, lights, object, drawState, camera)) {
        context->SetVertexDeclaration(m_declarations[0]);
        // The same states as for the front group: no culling, blending on, depth writes off. They
        // are set once, ahead of all elements.
        RecordCullModeCached(context, kCullNone);
        if (context->m_states.blendEnable[0] == 0) RecordBlendEnable(context, 0, true);
        if (context->m_states.depthWrite != 0) RecordDepthWrite(context, false);
        for (std::uint32_t c = 0; c < container.m_childCount; ++c) {
            CEffect* child = container.GetChild(c);
            if (child == nullptr || child->m_type != kParticleEffectType) continue;
            // The drawing side's own copy of the block, as the GPU passes read it: the
            // stepping thread moves the live block on (and resets it on a stop) meanwhile.
            const auto* particles = static_cast<const CParticleEffect*>(child);
            std::uint8_t* block = particles->m_gpuRenderBlock ? particles->m_gpuRenderBlock : particles->m_block;
            if (block == nullptr) continue;
            for (std::uint32_t i = 0; i < BlockItemCount(block, kElementTable); ++i)
                DrawGpuElement(BlockItem(block, kElementTable, i), resource, shader);
        }
        shader->End(m_items);
    }
    m_drawState = nullptr;
    UnbindSlot(context, 0);
    saved.Restore(context);
    return true;
}

// Draws one element in a pass of its own. Elements without the GPU flag, without a work buffer
// that has a vertex stream, or with a mode other than 0 and 2 are skipped before any command is
// recorded.
void CEffectDrawContext::DrawGpuElement(std::uint8_t* e, CResource* resource, IEffectShader* shader) {
    if (e == nullptr || (ElementFlags(e) & element::kFlagGpu) == 0) return;
    auto* work = ElementPointer<CDX11Buffer>(e, element::kGpuWorkBuffer);
    if (work == nullptr || work->m_vertexStream == nullptr) return;
    const std::uint8_t* record = ElementTemplate(e);
    const auto mode = static_cast<std::int16_t>(EffectU16(record + 4));
    if (mode != 0 && mode != 2) return;
    // The template's material state, where a CPU particle's draw record has it.
    const std::uint8_t* material = record + 32;
    const auto key = static_cast<std::uint16_t>(PrimitiveProgramOfType(EffectU16(material + primrec::kType)));
    // The scene copy is renewed before the pass opens, so that the pass begins with the new copy.
    if (material[primrec::kFlags] & primrec::kFlagOption2) shader->RenewSceneCopy();
    shader->BeginPass(m_items, key);
    const std::uint32_t word =
        PackEntry(3, EffectU16(material + primrec::kCategory), 0, EffectU16(material + primrec::kMaterial), 0);
    // The indirect arguments follow the particle storage (particle size x capacity).
    const std::uint32_t arguments = EffectU32(record) * EffectU32(e + element::kBlockCapacity);
    // Inverted alpha is taken from the fourth colour byte: 200 becomes 55. Without the flag the
    // item carries 0.
    const std::uint8_t alpha = (material[primrec::kFlags] & primrec::kFlagInvertedAlpha)
                                   ? static_cast<std::uint8_t>(255u - material[primrec::kColour + 3])
                                   : 0;
    CDX11GraphicsDevice* context = m_device;
    // Stride and offset are compared as well as the stream, since the same stream bound with
    // another layout would be read wrongly.
    if (context->m_vertexStreams[0] != work->m_vertexStream || context->m_strides[0] != kPlainStride ||
        context->m_offsets[0] != 0)
        context->SetVertexStream(0, work->m_vertexStream, kPlainStride, 0);
    auto* textures = static_cast<CDX11TexContext*>(resource);
    // The item has the same shape as in DrawGroup, but two places mean something else here: the
    // second is the byte offset of the indirect arguments, not a first vertex, and the last is the
    // particle buffer, not a mesh.
    const EffectDrawItem item{word, arguments, textures, alpha, ElementPointer<CDX11Buffer>(e, element::kGpuParticleBuffer)};
    shader->DrawItem(m_items, item);
    shader->EndPass(m_items);
}

// Walks one group in recorded order and keeps a pass open across neighbouring entries with equal
// keys. It relies on the caller having bound the plain declaration and slot 0.
void CEffectDrawContext::DrawGroup(const S_EFFECT_FRAME& frame, IEffectShader* shader, bool back,
                                   std::uint32_t backOption) {
    const S_EFFECT_DRAW_LIST& list = frame.list;
    std::uint32_t total = list.frontCount;
    // With 10 back entries of which 3 are special, option 1 expects 3, option 2 expects 7 and any
    // other value 10. The number ends the walk as soon as the last wanted entry is drawn.
    if (back) total = backOption == 1 ? list.specialCount : backOption == 2 ? list.backCount - list.specialCount : list.backCount;
    if (total == 0) return;
    CDX11GraphicsDevice* context = m_device;
    RecordCullModeCached(context, kCullNone);
    if ((context->m_states.blendEnable[0] != 0) != !back) RecordBlendEnable(context, 0, !back);
    if ((context->m_states.depthWrite != 0) != back) RecordDepthWrite(context, back);
    // Front entries are never filtered; for back entries option 1 keeps the special keys and
    // option 2 the rest.
    auto accepts = [&](std::uint32_t key) {
        if (!back || backOption == 0) return true;
        return IsSpecialDrawKey(key) == (backOption == 1);
    };
    // Back entries run from the array's end upward, front ones from its start.
    const std::uint32_t available = back ? list.backCount : list.frontCount;
    auto entryAt = [&](std::uint32_t i) -> const S_EFFECT_DRAW_ENTRY& {
        // With a capacity of 100 and 10 back entries, indices 0 to 9 read entries 90 to 99.
        return back ? list.entries[list.entryCapacity - list.backCount + i] : list.entries[i];
    };
    std::uint32_t drawn = 0;
    bool open = false;
    std::uint32_t passKey = 0;
    for (std::uint32_t i = 0; i < available && drawn < total; ++i) {
        const S_EFFECT_DRAW_ENTRY& e = entryAt(i);
        const std::uint32_t key = e.state;
        if (!accepts(key)) continue;
        const bool renew = (e.option2 & kRenewSceneBit) != 0;
        if (!open) {
            // Plain vertices and instance records share the frame's stream: slot 0 reads it in
            // steps of 32 bytes, slot 1 in steps of 64. m_perVertex belongs to that shared stream,
            // so it has to follow the kind of key being drawn.
            if (key >= kFirstMeshInstanceKey) {
                frame.stream->m_perVertex = 0;
                context->SetVertexStream(1, frame.stream, kInstanceStride, 0);
            }
            shader->BeginPass(m_items, key);
            open = true;
        } else {
            if (renew) shader->RenewSceneCopy();
            // A renewed scene copy splits the pass even under an unchanged key: three entries of
            // one key, the third with the renew bit, give two passes.
            if (key != passKey || renew) {
                shader->EndPass(m_items);
                const bool wasInstance = passKey >= kFirstMeshInstanceKey, isInstance = key >= kFirstMeshInstanceKey;
                if (wasInstance && !isInstance) {
                    frame.stream->m_perVertex = 1;
                    context->SetVertexStream(0, frame.stream, kPlainStride, 0);
                    context->SetVertexDeclaration(m_declarations[0]);
                    RecordCullModeCached(context, kCullNone);
                    if (context->m_states.depthWrite != 0) RecordDepthWrite(context, false);
                } else if (!wasInstance && isInstance) {
                    frame.stream->m_perVertex = 0;
                    context->SetVertexStream(1, frame.stream, kInstanceStride, 0);
                }
                shader->BeginPass(m_items, key);
            }
        }
        passKey = key;
        // The entry's key is the registering object's shared resource: the texture
        // context its material numbers index (absent slots draw the white texture).
        auto* textures = static_cast<CDX11TexContext*>(reinterpret_cast<CResource*>(static_cast<std::uintptr_t>(e.key)));
        // A mesh-instance entry's geometry is the mesh part it names.
        const void* mesh = key >= kFirstMeshInstanceKey ? reinterpret_cast<const void*>(static_cast<std::uintptr_t>(e.mesh)) : nullptr;
        // A mesh-instance entry packs its record's place (32-byte units) into bits 18-39 of
        // its first eight bytes, over the word and the low byte of the vertex field.
        const std::uint32_t first =
            mesh != nullptr ? static_cast<std::uint32_t>(((std::uint64_t{e.firstVertex} << 32 | e.word) >> 18) & 0x3FFFFFu)
                            : e.firstVertex;
        // For a mesh instance the place is put together from two fields: a word of 10 << 18 with a
        // low vertex byte of 1 gives 10 + 16384 = 16394. An instance key whose mesh is null falls
        // back to the plain first vertex.
        const EffectDrawItem item{e.word, first, textures, e.option1, mesh};
        shader->DrawItem(m_items, item);
        ++drawn;
    }
    // The stream outlives this walk, so its per-vertex setting is put back when the last entry was
    // an instance. After a plain last entry the switch inside the loop has already done so.
    if (passKey >= kFirstMeshInstanceKey) {
        frame.stream->m_perVertex = 1;
        UnbindSlot(context, 1);
    }
    shader->EndPass(m_items);
}

} // namespace fzgl
