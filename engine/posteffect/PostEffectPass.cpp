// The steps a functor runs one pass with: begin on the output, sampling offsets,
// parameters, textures, rectangles, constants and samplers, the quad, the end. They
// only record command words; the functors decide their order and how often.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectFunctor.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectVertexShader.h"
#include "engine/shader/ShaderStateCommands.h"

#include <algorithm>
#include <cstring>

namespace fzgl {

namespace {

// Turns one technique pass into command words, while the shader remembers which pass, functor and
// targets are current. BeginPass has to succeed first, since the later steps find their pass
// through m_currentPass. CopyParameters and BindTextureList fill the constant bytes and texture
// slots that ApplyPassResources then records, so both belong before it, as do the offsets and
// rectangles left in the vertex shader. The draw follows, and FinishPass unbinds the pass's
// textures, drops the functor and forgets the pass. Programs and textures go through state cached
// on the context, which has to agree with what was recorded.
constexpr std::uint32_t kPassLocalOffsetBytes = 256;
constexpr S_POSTEFFECT_RENDER_STATE kPassDefaultRenderState{0, 0, 0, kDefaultBlendWord, 7};

// Records three header words and then the raw data. The caller guarantees that data holds the full
// size, which PassWriteBytes computes; nothing here can check it. False means that nothing was
// recorded.
bool PassRecordConstants(CDX11SynergisticGraphicsContext* context, std::uint32_t op, std::uint32_t location,
                         const void* data, std::uint32_t type, std::uint32_t count) {
    const S_POSTEFFECT_TYPE_SHAPE shape = PostEffectTypeShape(type);
    if (!context || !data || !(shape.flagA || shape.flagB)) return false;
    std::uint32_t elementSize = 4, elements = 0;
    // flagA types go out as single four-byte elements: 2 rows, 3 columns and a count of 2 give 12
    // elements, 48 bytes.
    if (shape.flagA) {
        elements = shape.rows * shape.columns * count;
    } else if (type == 41) {
        elementSize = 64;
        elements = count;
    } else {
        // One element per row, tightly sized for one to three columns and 16 bytes otherwise. With
        // 1 row, 3 columns and a count of 2 that is 2 elements of 12 bytes, so 3 + 6 words are
        // reserved.
        elementSize = shape.columns >= 1 && shape.columns <= 3 ? shape.columns * 4 : 16;
        elements = shape.rows * count;
    }
    const std::uint32_t bytes = elements * elementSize;
    // The element count travels in the upper 16 bits of p[2], so a larger one would lose its top
    // bits. Refusing before Reserve leaves the command stream untouched.
    if (elements == 0 || elements > 0xFFFFu) return false;
    std::uint32_t* p = context->Reserve(3 + bytes / 4);
    if (!p) return false;
    p[0] = GfxWord(op, elementSize);
    p[1] = location;
    p[2] = elements << 16;
    std::memcpy(p + 3, data, bytes);
    context->Commit(p + 3 + bytes / 4);
    return true;
}

// Bytes one element of the type's write carries (the constant's data must hold them).
std::uint32_t PassWriteBytes(std::uint32_t type, std::uint32_t count) {
    const S_POSTEFFECT_TYPE_SHAPE shape = PostEffectTypeShape(type);
    if (shape.flagA) return shape.rows * shape.columns * count * 4;
    if (type == 41) return 64 * count;
    if (!shape.flagB) return 0;
    const std::uint32_t elementSize = shape.columns >= 1 && shape.columns <= 3 ? shape.columns * 4 : 16;
    return shape.rows * count * elementSize;
}

// A null texture measures 0, which SetPassRects treats as having no reference or no target.
std::uint32_t PassTextureWidth(const CDX11Texture* t) { return t ? t->m_binding.m_width : 0u; }
std::uint32_t PassTextureHeight(const CDX11Texture* t) { return t ? t->m_binding.m_height : 0u; }

} // namespace

bool WritePixelConstants(CDX11SynergisticGraphicsContext* context, std::uint32_t location, const void* data,
                         std::uint32_t type, std::uint32_t count) {
    return PassRecordConstants(context, kGfxSetPsConstantArray, location, data, type, count);
}

bool WriteVertexConstants(CDX11SynergisticGraphicsContext* context, std::uint32_t location, const void* data,
                          std::uint32_t type, std::uint32_t count) {
    return PassRecordConstants(context, kGfxSetVsConstantArray, location, data, type, count);
}

namespace {
// Records a null program pointer but leaves the context's cached pointer alone; the caller has to
// clear that itself.
void PassRecordNoProgram(CDX11SynergisticGraphicsContext* context, std::uint32_t op) {
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = op;
        GfxPut64(p + 1, 0);
        context->Commit(p + 3);
    }
}
} // namespace

// Unbinds the pass's programs where the context still has them bound. BeginPass compares addresses
// to skip a bind, so a pointer left behind after its program is gone could match a new program at
// the same address. Returns whether either program was forgotten.
bool ForgetBoundPrograms(CDX11SynergisticGraphicsContext* context, const S_POSTEFFECT_RUNTIME_PASS& pass) {
    bool recorded = false;
    if (pass.pixelShader && context->m_pixelShader == pass.pixelShader) {
        PassRecordNoProgram(context, kGfxSetPixelShader);
        context->m_pixelShader = nullptr;
        recorded = true;
    }
    const CDX11HLVertexShader* vertex = pass.vertexShader ? pass.vertexShader->m_program : nullptr;
    if (vertex && context->m_vertexShader == vertex) {
        PassRecordNoProgram(context, kGfxSetVertexShader);
        context->m_vertexShader = nullptr;
        recorded = true;
    }
    return recorded;
}

CDX11SynergisticGraphicsContext* CPostEffectShader::Context() const { return m_device; }

S_POSTEFFECT_PASS_DESC* CPostEffectShader::CurrentPassDesc() const {
    const S_POSTEFFECT_PASS* pass = Pass(m_currentPass);
    return pass ? PassDesc(pass->descIndex) : nullptr;
}

S_POSTEFFECT_RUNTIME_PASS* CPostEffectShader::CurrentRuntimePass() const { return RuntimePass(m_currentPass); }

// The pass number counts from the technique's first pass: with firstPass 5, pass 2 reads record 7.
// 0xFFFFFFFF means that no description was found, and BeginPassToOutput then looks for no texture.
std::uint32_t CPostEffectShader::GetPassOutputId(std::uint32_t technique, std::uint32_t pass) const {
    const S_POSTEFFECT_TECHNIQUE* t = Technique(technique);
    const S_POSTEFFECT_PASS* record = t ? Pass(t->firstPass + pass) : nullptr;
    const S_POSTEFFECT_PASS_DESC* desc = record ? PassDesc(record->descIndex) : nullptr;
    return desc ? desc->targetId : 0xFFFFFFFFu;
}

// Here i is a position among the runtime pass's sampler bindings, not a texture index. The binding
// leads to a sampler state, and that state names the texture, which is checked against the texture
// table before it is returned.
std::uint32_t CPostEffectShader::GetPassTextureId(std::uint32_t i, std::uint32_t technique, std::uint32_t pass) const {
    const S_POSTEFFECT_TECHNIQUE* t = Technique(technique);
    const S_POSTEFFECT_RUNTIME_PASS* runtime = t && pass < t->passCount ? RuntimePass(t->firstPass + pass) : nullptr;
    if (!runtime || i >= runtime->samplerBindingCount) return 0xFFFFFFFFu;
    const S_POSTEFFECT_SAMPLER_STATE* state = SamplerState(runtime->samplerBindings[i].samplerIndex);
    return state && state->textureIndex < TextureCount() ? state->textureIndex : 0xFFFFFFFFu;
}

// If the functor's list has no texture for the output id, the count is 0: BeginPass then pushes
// nothing and clears nothing, and the pass draws into whatever targets the context already has.
bool CPostEffectShader::BeginPassToOutput(CPostEffectFunctor* functor, std::uint32_t technique, std::uint32_t pass) {
    const std::uint32_t id = GetPassOutputId(technique, pass);
    CDX11Texture* output = nullptr;
    if (functor && functor->m_textureList && id != 0xFFFFFFFFu && id != kPostEffectNoIndex)
        output = functor->m_textureList->Find(id);
    return BeginPass(functor, technique, pass, &output, output ? 1 : 0, true);
}

bool CPostEffectShader::BeginPassOnTarget(CPostEffectFunctor* functor, std::uint32_t technique, std::uint32_t pass,
                                          CDX11Texture* target, bool clearAllowed) {
    return BeginPass(functor, technique, pass, &target, target ? 1 : 0, clearAllowed);
}

// Checks its arguments first, then pushes targets, records state and programs, and makes the pass
// current last, so a false return leaves the previous pass and functor in place. Blend and alpha
// overrides must be set before this call, because they are read only here. The limit of 4 matches
// the local surface array and the pop masks in FinishPass.
bool CPostEffectShader::BeginPass(CPostEffectFunctor* functor, std::uint32_t technique, std::uint32_t pass,
                                  CDX11Texture* const* targets, std::uint32_t count, bool clearAllowed) {
    const S_POSTEFFECT_TECHNIQUE* t = Technique(technique);
    CDX11SynergisticGraphicsContext* context = Context();
    if (!functor || !t || !context || !m_runtimePasses || count > 4) return false;
    const std::uint32_t index = t->firstPass + pass;
    const S_POSTEFFECT_PASS* record = Pass(index);
    if (!record || pass >= t->passCount) return false;
    S_POSTEFFECT_PASS_DESC* desc = PassDesc(record->descIndex);
    if (targets && count) {
        CDX11Surface* surfaces[4] = {};
        for (std::uint32_t i = 0; i < count; ++i) {
            // The held textures also serve SetPassRects, which measures the first one. They stay
            // held until FinishPass pops them.
            PostEffectHoldShared(m_heldTargets[i], targets[i]);
            surfaces[i] = targets[i] ? targets[i]->m_surfaces : nullptr;
        }
        m_heldTargetCount = count;
        std::uint8_t clearFlags = 0;
        std::uint32_t clearColour = 0;
        if (desc && desc->clear && clearAllowed) {
            clearFlags = 15;
            clearColour = desc->clearColour;
            // Later begins of this pass keep what the first one cleared.
            if (desc->clearOnce) desc->clear = 0;
        }
        // A failed push releases the targets again, so the caller has nothing to pop.
        if (!context->PushRenderTargets(surfaces, count, 1, clearFlags, clearColour)) {
            for (std::uint32_t i = 0; i < m_heldTargetCount; ++i) PostEffectDropShared(m_heldTargets[i]);
            m_heldTargetCount = 0;
            return false;
        }
    }
    const S_POSTEFFECT_RENDER_STATE* stored = RenderState(index);
    // Overrides are applied to this copy; the pass's stored state stays as it was for the next
    // run.
    S_POSTEFFECT_RENDER_STATE state = stored ? *stored : kPassDefaultRenderState;
    if (m_blendOverride) {
        state.blendEnable = m_blendOverrideEnable;
        state.blendWord = m_blendOverrideWord;
    }
    if (m_alphaOverride) {
        state.alphaTest = m_alphaOverrideEnable;
        state.alphaFunction = m_alphaOverrideFunction;
        state.alphaReference = m_alphaOverrideReference;
    }
    // Eight is the Direct3D 11 limit on simultaneous render targets. count would not do here,
    // since it is 0 when the pass draws into targets that were set earlier.
    for (std::uint32_t i = 0; i < 8; ++i) RecordBlendEnable(context, i, state.blendEnable != 0);
    SetBlendStateAllTargetsCached(context, state.blendWord);
    RecordAlphaTest(context, state.alphaTest != 0);
    RecordAlphaFunc(context, state.alphaFunction, state.alphaReference);
    S_POSTEFFECT_RUNTIME_PASS& runtime = m_runtimePasses[index];
    if (runtime.pixelShader && context->m_pixelShader != runtime.pixelShader) {
        // The cached pointer changes only once the words are recorded, so if Reserve fails the
        // next begin tries the bind again.
        if (std::uint32_t* p = context->Reserve(3)) {
            p[0] = kGfxSetPixelShader;
            GfxPutPointer(p + 1, runtime.pixelShader);
            context->Commit(p + 3);
            context->m_pixelShader = runtime.pixelShader;
        }
    }
    if (runtime.vertexShader) runtime.vertexShader->Bind(context);
    m_currentPass = index;
    // Count the new functor before dropping the old one: they may be the same object, and dropping
    // first could release its last reference.
    ++functor->m_refCount;
    PostEffectDrop(m_currentFunctor);
    m_currentFunctor = functor;
    return true;
}

// Scales the pass's offsets from texels to texture coordinates: at a width of 640, an offset of 2
// becomes 0.003125. A width or height of 0 gives a scale of 0, which collapses the offsets on that
// axis. Passes without a sampling constant or vertex shader are left alone.
void CPostEffectShader::SetSamplingOffsets(std::uint32_t width, std::uint32_t height) {
    const S_POSTEFFECT_PASS_DESC* desc = CurrentPassDesc();
    S_POSTEFFECT_RUNTIME_PASS* runtime = CurrentRuntimePass();
    if (!desc || !runtime || !runtime->vertexShader || desc->samplingConstant == kPostEffectNoSamplingConstant) return;
    const S_POSTEFFECT_CONSTANT* c = Constant(desc->samplingConstant);
    std::uint32_t size = 0;
    const std::uint8_t* data = GetConstantData(desc->samplingConstant, &size);
    // Sixteen elements of 16 bytes fill the 256-byte local buffer exactly.
    if (!c || !data || c->elementCount == 0 || c->elementCount > 16) return;
    // The elements must lie inside the constant's own bytes as well as the buffer.
    const std::uint32_t bytes = std::uint32_t{c->elementCount} * 16;
    if (bytes > std::min(size, c->size)) return;
    alignas(16) float local[kPassLocalOffsetBytes / 4] = {};
    // Scaling works on a copy, because doing it in place would shrink the offsets again each time
    // the pass ran.
    std::memcpy(local, data, bytes);
    const float sx = width ? 1.0f / static_cast<float>(width) : 0.0f;
    const float sy = height ? 1.0f / static_cast<float>(height) : 0.0f;
    // Each 16-byte element holds two x, y pairs, and both are scaled.
    for (std::uint32_t i = 0; i < bytes / 4; i += 2) {
        local[i] *= sx;
        local[i + 1] *= sy;
    }
    runtime->vertexShader->SetSampleOffsets(local, c->elementCount);
}

void CPostEffectShader::CopyParameters(CPostEffectParamContainer* container) {
    // Nothing changed since a pass last copied the values in: the shader holds them all.
    if (!container || container->DirtyEntries() == 0) return;
    // One walk of the list in its order: the first entry of an index is the one that
    // counts, later ones of the same index are passed over, as a search per index would.
    std::uint64_t seenConstants[1024], seenTextures[1024];
    // Rounds up to whole 64-bit words, so 65 constants take 2. Only the words in use are zeroed;
    // the 1024 in each array cover 65,536 indices.
    const std::uint32_t constantWords = (ConstantCount() + 63) / 64, textureWords = (TextureCount() + 63) / 64;
    std::memset(seenConstants, 0, constantWords * 8);
    std::memset(seenTextures, 0, textureWords * 8);
    for (S_POSTEFFECT_PARAM* e = container->Entries(); e; e = e->next) {
        const bool texture = e->type == kPostEffectTextureParamType;
        const std::uint32_t i = e->index;
        // Entries with no place in this shader, such as added ones with index 0x7FFFFFFF, are
        // skipped without being cleared. A dirty one therefore keeps the dirty count above zero,
        // and the walk repeats on later calls.
        if (i >= (texture ? TextureCount() : ConstantCount())) continue;
        std::uint64_t& seen = (texture ? seenTextures : seenConstants)[i / 64];
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if (seen & bit) continue;
        // Marked before the dirty test, so that a clean first entry still hides a dirty later one
        // with the same index.
        seen |= bit;
        if (!e->dirty) continue;
        if (texture) {
            S_TEXTURE_BINDING* binding = nullptr;
            // The value is the pointer itself, stored in the bytes after the entry; memcpy reads
            // it without relying on their alignment.
            std::memcpy(&binding, e->Value(), sizeof binding);
            m_textureSlots[i] = binding;
        } else {
            std::uint32_t size = 0;
            std::uint8_t* data = GetConstantData(i, &size);
            const std::uint32_t want = ElementSize(e->type) * std::max<std::uint32_t>(e->count, 1);
            // The smallest limit wins: a 64-byte value for a 48-byte constant copies 48 bytes.
            // This protects both the source entry and the destination buffer.
            const std::uint32_t bytes = std::min({want, m_constants[i].size, size, e->valueSize});
            if (data && bytes) std::memcpy(data, e->Value(), bytes);
        }
        container->ClearDirty(e);
    }
}

// Puts the list's textures into the slots, replacing what CopyParameters may have stored there
// earlier. Kind 5 slots are left alone, and so is any slot the list has no texture for.
bool CPostEffectShader::BindTextureList(CPostEffectTextureList* list) {
    if (!list) return true;
    for (std::uint32_t t = 0; t < TextureCount(); ++t) {
        if (m_textures[t].kind == 5) continue;
        if (CDX11Texture* texture = list->Find(t)) m_textureSlots[t] = &texture->m_binding;
    }
    return true;
}

// Works out the scissor and the texture range of the quad. Source is measured against the pass's
// reference texture and target against the first held target, so BeginPass must have run. A null
// rectangle means the whole texture, grown by the border from the description.
void CPostEffectShader::SetPassRects(const S_POSTEFFECT_RECT* source, const S_POSTEFFECT_RECT* target) {
    const S_POSTEFFECT_PASS_DESC* desc = CurrentPassDesc();
    CDX11SynergisticGraphicsContext* context = Context();
    CDX11Texture* reference = nullptr;
    if (desc && desc->referenceId != kPostEffectNoIndex && m_currentFunctor && m_currentFunctor->m_textureList)
        reference = m_currentFunctor->m_textureList->Find(desc->referenceId);
    const std::int32_t rw = static_cast<std::int32_t>(PassTextureWidth(reference));
    const std::int32_t rh = static_cast<std::int32_t>(PassTextureHeight(reference));
    S_POSTEFFECT_RECT s{};
    const bool hasSource = source || (reference && rw && rh);
    if (source) {
        s = *source;
    } else if (hasSource) {
        const std::int32_t bx = desc ? desc->referenceBorderX : 0, by = desc ? desc->referenceBorderY : 0;
        // A border of 2 on a 100 by 50 reference gives -2, -2, 102, 52.
        s = {-bx, -by, rw + bx, rh + by};
    }
    m_scissorOn = 0;
    CDX11Texture* first = HeldTarget(0);
    const std::int32_t tw = static_cast<std::int32_t>(PassTextureWidth(first));
    const std::int32_t th = static_cast<std::int32_t>(PassTextureHeight(first));
    S_POSTEFFECT_RECT g{};
    const bool hasTarget = first && tw && th;
    if (hasTarget) {
        const std::int32_t bx = desc ? desc->targetBorderX : 0, by = desc ? desc->targetBorderY : 0;
        g = target ? *target : S_POSTEFFECT_RECT{-bx, -by, tw + bx, th + by};
        if (g.x0 != 0 || g.y0 != 0 || g.x1 != tw || g.y1 != th) {
            m_scissorOn = 1;
            RecordScissorEnable(context, true);
            // SetScissorRect is given origin and size, not edges: 10, 20, 110, 70 becomes 10, 20,
            // 100, 50.
            const std::int32_t rect[4] = {g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0};
            context->SetScissorRect(rect);
        }
    }
    float l = 0.0f, t = 0.0f, r = 1.0f, b = 1.0f;
    if (hasSource && rw && rh) {
        const float w = static_cast<float>(rw), h = static_cast<float>(rh);
        l = static_cast<float>(s.x0) / w;
        t = static_cast<float>(s.y0) / h;
        // Equals x1 / w: for a width of 200 and x1 of 150, 1 - 50/200 = 0.75. Without a sized
        // reference the range stays 0 to 1, even if a source was given.
        r = 1.0f - static_cast<float>(rw - s.x1) / w;
        b = 1.0f - static_cast<float>(rh - s.y1) / h;
    }
    // Widens the range by the target rectangle's margins, as fractions of the target: width 200
    // with x0 20 and x1 180 turns 0..1 into -0.1..1.1. Negative margins narrow it, so equal
    // borders on a reference and target of equal size cancel: -2/100 + 2/100 = 0.
    if (hasTarget) {
        const float w = static_cast<float>(tw), h = static_cast<float>(th);
        l -= static_cast<float>(g.x0) / w;
        t -= static_cast<float>(g.y0) / h;
        r += static_cast<float>(tw - g.x1) / w;
        b += static_cast<float>(th - g.y1) / h;
    }
    const float rect[4] = {l, t, r, b};
    SetTexRect(rect);
}

// Stored as scale, then offset: left 0.25 and right 0.75 give a scale of 0.5 and an offset of
// 0.25. Call it before ApplyPassResources, which uploads the vertex shader's constants.
void CPostEffectShader::SetTexRect(const float rect[4]) {
    S_POSTEFFECT_RUNTIME_PASS* runtime = CurrentRuntimePass();
    if (!runtime || !runtime->vertexShader) return;
    float* p = runtime->vertexShader->m_texParam;
    p[0] = rect[2] - rect[0];
    p[1] = rect[3] - rect[1];
    p[2] = rect[0];
    p[3] = rect[1];
}

// Records constants and textures as they stand at this moment; values or slots changed afterwards
// do not reach the coming draw.
void CPostEffectShader::ApplyPassResources() {
    S_POSTEFFECT_RUNTIME_PASS* runtime = CurrentRuntimePass();
    CDX11SynergisticGraphicsContext* context = Context();
    if (!runtime || !context) return;
    if (runtime->vertexShader) runtime->vertexShader->UploadConstants(context);
    for (std::uint32_t j = 0; j < runtime->constantBindingCount; ++j) {
        const S_POSTEFFECT_CONSTANT_BINDING& binding = runtime->constantBindings[j];
        // Location 0 stands for "not used" in either stage.
        if (!binding.pixelLocation && !binding.vertexLocation) continue;
        const S_POSTEFFECT_CONSTANT* c = Constant(binding.constantIndex);
        std::uint32_t size = 0;
        const std::uint8_t* data = GetConstantData(binding.constantIndex, &size);
        if (!c || !data) continue;
        // The program may declare more elements than the package gave bytes for.
        std::uint32_t count = binding.elementCount;
        const std::uint32_t one = PassWriteBytes(binding.type, 1);
        const std::uint32_t held = std::min(size, c->size);
        // Eight declared elements of 16 bytes with 96 bytes held are cut to 6. The product is
        // taken in 64 bits so that a large count cannot wrap and pass the test.
        if (one && std::uint64_t{count} * one > held) count = held / one;
        if (count == 0) continue;
        if (binding.pixelLocation) WritePixelConstants(context, binding.pixelLocation, data, binding.type, count);
        if (binding.vertexLocation) WriteVertexConstants(context, binding.vertexLocation, data, binding.type, count);
    }
    for (std::uint32_t j = 0; j < runtime->samplerBindingCount; ++j) {
        const S_POSTEFFECT_SAMPLER_BINDING& binding = runtime->samplerBindings[j];
        if (!binding.found) continue;
        const S_POSTEFFECT_SAMPLER_STATE* state = SamplerState(binding.samplerIndex);
        if (!state || state->textureIndex >= TextureCount()) continue;
        S_TEXTURE_BINDING* texture = m_textureSlots[state->textureIndex];
        if (!texture) continue;
        if (m_textures[state->textureIndex].kind != 5) {
            // Rebuilds the low 32 bits of the sampler word: stateC in bits 0-3, stateD in 4-7,
            // stateB in 16-19 and stateA in 20-23. Bits 8-15, 27-31 and the upper half are kept,
            // while 24-26 become zero. With stateC 1 and stateD 2 the lowest byte is 0x21.
            std::uint64_t word = texture->m_samplerWord;
            const std::uint64_t first = (word & 0xFF00u) | ((state->stateD & 0xFu) << 4) | (state->stateC & 0xFu);
            const std::uint64_t second =
                ((word >> 16) & 0xF800u) | ((state->stateA & 0xFu) << 4) | (state->stateB & 0xFu);
            word = (word & ~0xFFFFFFFFull) | first | (second << 16);
            // This changes the texture's own binding, so the setting outlasts the pass. The bind
            // has to follow at once, because another sampler reading the same texture rewrites the
            // word.
            texture->m_samplerWord = word;
        }
        context->BindTextureCached(kGfxPixelStage, binding.slot, texture);
    }
}

// Comes after ApplyPassResources. The vertex count is the vertex shader's, or 4, a plain quad,
// when the pass has none.
void CPostEffectShader::DrawPassQuad() {
    S_POSTEFFECT_RUNTIME_PASS* runtime = CurrentRuntimePass();
    CDX11SynergisticGraphicsContext* context = Context();
    if (!runtime || !context) return;
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = 0x0004002Du; // triangle strip
        p[1] = 0;
        p[2] = runtime->vertexShader ? runtime->vertexShader->m_vertexCount : 4u;
        context->Commit(p + 3);
        context->EndCommand();
    }
}

// With popTargets false the targets stay pushed and held, and a later call has to pop them. The
// rest of the pass's state is reset either way.
bool CPostEffectShader::FinishPass(bool popTargets) {
    CDX11SynergisticGraphicsContext* context = Context();
    // Only a scissor that SetPassRects switched on is switched off; one set elsewhere stays.
    if (m_scissorOn && context && context->m_states.scissorEnable) RecordScissorEnable(context, false);
    m_scissorOn = 0;
    if (popTargets) {
        if (m_heldTargetCount && context) {
            // One bit for each held target: three targets give 7.
            constexpr std::uint32_t kPopMasks[5] = {0, 1, 3, 7, 15};
            context->PopRenderTargets(kPopMasks[std::min<std::uint32_t>(m_heldTargetCount, 4)]);
        }
        for (std::uint32_t i = 0; i < m_heldTargetCount; ++i) PostEffectDropShared(m_heldTargets[i]);
        m_heldTargetCount = 0;
    }
    PostEffectDrop(m_currentFunctor);
    S_POSTEFFECT_RUNTIME_PASS* runtime = CurrentRuntimePass();
    if (runtime && context) {
        // Direct3D 11 does not let a texture be a shader input and a render target at once, so
        // inputs are unbound here in case a later pass draws into one of them.
        for (std::uint32_t j = 0; j < runtime->samplerBindingCount; ++j) {
            const S_POSTEFFECT_SAMPLER_BINDING& binding = runtime->samplerBindings[j];
            if (!binding.found || binding.slot >= kGfxTextureSlots) continue;
            // A slot with neither a view nor a sampler key is already empty and needs no command.
            if (context->m_views[kGfxPixelStage][binding.slot] ||
                context->m_samplerWords[kGfxPixelStage][binding.slot] != kNoSamplerKey) {
                context->BindTextureCached(kGfxPixelStage, binding.slot, nullptr);
            }
        }
    }
    // Reset only now, since CurrentRuntimePass above depends on it. The overrides last for one
    // pass and must be set again before the next begin.
    m_currentPass = 0xFFFFFFFFu;
    m_blendOverride = 0;
    m_alphaOverride = 0;
    return true;
}

} // namespace fzgl
