/*
 * Runs a horizon-based ambient occlusion effect as a short list of passes: up to two depth
 * pre-passes, the occlusion pass and two blur passes in pixel or compute form. GetPassCount builds
 * the list of pass kinds, and BeginPass, Apply, GetComputeDispatch and ResetPass look up the kind
 * of the current pass in it, so the count has to be taken before a pass begins. Apply picks input
 * textures, sampling and constants for that kind, then hands over to the base class. Setters hold
 * textures by reference or write words of the desired parameter set, and the resolved parameter
 * words steer the pass choices.
 */
#include "engine/shader/AmbientOcclusionShader.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SurfaceView.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderStateCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// The order must match the parameter enum in the class, since Apply and SetProjection address
// constants by that index. The fourth value is the element count of an array: 8 for the per-level
// vectors, 7 for nSwitchRef, and 0 for a single value.
constexpr S_SHADER_CONSTANT_DESC kAoNames[8] = {
    {"vResolutionParam", 0x23, kShaderFloat4, 0, 0}, {"vDepthParam", 0x22, kShaderFloat4, 0, 0},
    {"vViewParam", 2, kShaderFloat4, 0, 0},          {"vRadiusParam", 2, kShaderFloat4, 8, 0},
    {"vRayParam", 2, kShaderFloat4, 8, 0},           {"vOccParam", 2, kShaderFloat4, 8, 0},
    {"vBlurParam", 0x22, kShaderFloat4, 0, 0},       {"nSwitchRef", 2, kShaderInt, 7, 0}};
constexpr CShaderConstantTable kAoTable{nullptr, 0, 8, kAoNames};
// Resource codes handed to PendingSlotOfResource, which turns them into the pixel texture slot of
// the current program. A result of kShaderTextureSlots or more means there is no slot to fill.
constexpr std::uint32_t kAoDepthResource = 56, kAoNoiseResource = 57, kAoAuxiliaryResource = 58,
                        kAoOcclusionResource = 59, kAoMaskResource = 60;
constexpr std::uint32_t kAoComputeStage = 5;

// The new texture gains its reference before the old one loses its own, and the early return keeps
// a repeated set from touching the counts. Passing null just releases what was held.
void HoldAoTexture(CDX11Texture** held, CDX11Texture* texture) {
    if (texture == *held) return;
    if (texture) AddRefLocked(texture);
    CDX11Texture* old = *held;
    *held = texture;
    if (old) ReleaseRefLocked(old);
}

// Addressing (clamp or wrap) and minification and magnification filters (linear or point).
void SetAoSampling(const S_TEXTURE_BINDING* binding, bool clamp, bool linear) {
    // The word lives in the texture's own binding, so a change made for one pass stays until
    // another call replaces it. This is why Apply sets the sampling again for each pass.
    auto* t = const_cast<S_TEXTURE_BINDING*>(binding);
    std::uint64_t w = t->m_samplerWord;
    // Only bits 0-7 and 16-23 are replaced. With clamp and linear, 0xAB1234 becomes 0xAB1211 and
    // then 0x111211, so bits 8-15 keep their 0x12.
    w = (w & ~std::uint64_t{0xFF}) | (clamp ? 0x11u : 0x00u);
    w = (w & ~(std::uint64_t{0xFF} << 16)) | (std::uint64_t{linear ? 0x11u : 0x00u} << 16);
    t->m_samplerWord = w;
}

const S_TEXTURE_BINDING* BindingOf(const CDX11Texture* t) { return t ? &t->m_binding : nullptr; }

void MarkLevels(CShaderConstantSet* set, std::uint32_t index, std::uint32_t n) {
    // A constant with any other storage is left alone. For an external one the dirty range is
    // widened to the first n vectors, so the levels just filled are covered.
    if (set->Slot(index)->storage != kStorageExternal) return;
    set->MarkDirty(index);
    set->WidenDirty(index, 0, n);
}

} // namespace

const CShaderConstantTable* CHorizonBasedAmbientOcclusionShader::ConstantTable() { return &kAoTable; }

CHorizonBasedAmbientOcclusionShader::CHorizonBasedAmbientOcclusionShader() { m_flags |= 1; }

CHorizonBasedAmbientOcclusionShader::~CHorizonBasedAmbientOcclusionShader() {
    // m_auxiliary is missing from this list on purpose of ownership: it is a plain pointer into
    // the texture that m_auxiliaryHolder keeps alive.
    for (CDX11Texture** t : {&m_depth, &m_noise, &m_mask, &m_auxiliaryHolder, &m_prePassA, &m_prePassBTarget, &m_occlusion,
                             &m_occlusionAfterB, &m_blur, &m_computeOutput})
        HoldAoTexture(t, nullptr);
}

// Reads one word of the resolved parameter block, with a fallback when the shader's set is too
// short to have it. Word 10 needs a set of at least 44 bytes, for example; with 40 bytes the
// caller gets the absent value.
std::uint32_t CHorizonBasedAmbientOcclusionShader::Word(std::uint32_t word, std::uint32_t absent) const {
    if (!m_shaderFile || m_shaderFile->GetParameterSetSize() < 4 * (word + 1) || !m_parameterBlock) return absent;
    return ParameterBlockWord(this, m_parameterBlock, word);
}

// The base setup has to succeed first. The member arrays are then bound as outside storage for the
// constants, so they must stay at the same address while the constant set uses them.
bool CHorizonBasedAmbientOcclusionShader::Setup() {
    if (!CShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet) {
        set->BindExternal(kRadiusParam, m_radiusParams, sizeof m_radiusParams);
        set->BindExternal(kRayParam, m_rayParams, sizeof m_rayParams);
        set->BindExternal(kOccParam, m_occParams, sizeof m_occParams);
        set->BindExternal(kSwitchRef, m_switchRefs, sizeof m_switchRefs);
    }
    // Maps a missing file, a negative slot or a slot beyond 15 to 16, which the later "< 16" tests
    // read as not bound.
    const auto slot = [this](std::uint16_t code) {
        const std::int32_t s = m_shaderFile ? m_shaderFile->FindBindingSlot(4, code) : 16;
        return s >= 0 && s < 16 ? static_cast<std::uint32_t>(s) : 16u;
    };
    m_computeDepthSlot = slot(128);
    m_computeOcclusionSlot = slot(131);
    return true;
}

bool CHorizonBasedAmbientOcclusionShader::Begin() {
    if (!CShader::Begin()) return false;
    // Clears the inputs chosen in an earlier run, so a texture the coming passes do not set is not
    // carried over.
    for (const S_TEXTURE_BINDING*& t : m_pendingTextures) t = kNoPendingTexture;
    return true;
}

std::uint32_t CHorizonBasedAmbientOcclusionShader::GetPassCount() {
    CShader::GetPassCount();
    // The parameter block must be current before word 0 is read, because that word decides whether
    // pre-pass A exists.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    m_passCount = 0;
    // A skip flag removes only the pass. DepthInput goes on reading that pass's target, so the
    // target must already hold its depth. With word 0 set, pre-pass B on, nothing skipped and no
    // compute blur the list is 0, 1, 2, 3, 4 and the count is 5.
    if (Word(0, 0) != 0 && !m_skipPrePassA) m_passKinds[m_passCount++] = 0;
    if (m_prePassB && !m_skipPrePassB) m_passKinds[m_passCount++] = 1;
    m_passKinds[m_passCount++] = 2;
    // Without an output texture the compute request falls back to the pixel blur, kinds 3 and 4.
    const bool compute = m_computeBlur && m_computeOutput;
    m_passKinds[m_passCount++] = compute ? 5 : 3;
    m_passKinds[m_passCount++] = compute ? 6 : 4;
    return m_passCount;
}

void CHorizonBasedAmbientOcclusionShader::EndPass() {
    // From here GetPassKind gives -1 and BeginPass refuses any index until GetPassCount runs
    // again. ResetPass needs the kind to restore state, so it has to come before this call.
    m_passCount = 0;
    CShader::EndPass();
}

// Translates the index of the running pass into its kind, or -1 when the index lies outside the
// current list.
std::int32_t CHorizonBasedAmbientOcclusionShader::GetPassKind() const {
    return m_currentPass >= 0 && static_cast<std::uint32_t>(m_currentPass) < m_passCount
               ? static_cast<std::int32_t>(m_passKinds[m_currentPass])
               : -1;
}

// Takes an index into the list from GetPassCount, not a kind. It saves the caller's state,
// redirects output if the kind needs it and sets the render states that ResetPass later undoes.
bool CHorizonBasedAmbientOcclusionShader::BeginPass(std::uint32_t pass) {
    if (pass >= m_passCount || !m_context) return false;
    CDX11SynergisticGraphicsContext* c = m_context;
    // Read before a target is pushed, so that these are the caller's values and not those of the
    // pass.
    c->GetViewport(&m_savedViewport);
    m_savedDepthTest = c->m_states.depthTest;
    m_savedColorWrite = c->m_states.colorWrite[0];
    m_savedAlphaWrite = c->m_states.alphaWrite[0];
    m_savedBlend = c->m_states.blendEnable[0];
    const std::uint32_t kind = m_passKinds[pass];
    CDX11Texture* target = nullptr;
    m_pushedTarget = 1;
    m_popFlag = 1;
    // Kind 4 pushes nothing and so draws into whatever target the caller has bound. Kind 5 pushes
    // nothing either, as its result goes through an unordered access view. Kind 6 pushes the
    // occlusion target and is the one kind that pops with flag 0.
    switch (kind) {
    case 0: target = m_prePassA; break;
    case 1: target = m_prePassBTarget; break;
    case 2: case 6: target = OcclusionTarget(); break;
    case 3: target = m_blur; break;
    default: m_pushedTarget = 0; break;
    }
    if (kind == 6) m_popFlag = 0;
    if (m_pushedTarget) {
        if (!target || !target->m_surfaces) return false;
        if (!c->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0)) return false;
    }
    // Intermediate passes overwrite their targets with blending off. The last pixel blur keeps the
    // caller's color write and blend states, so the caller decides how the occlusion is combined
    // with the scene; just the depth test is turned off.
    if (kind != 4) {
        RecordColorWrite(c, 0, 7, true);
        RecordBlendEnable(c, 0, false);
    } else {
        RecordDepthTest(c, false);
    }
    // The base class receives the kind, so its pass numbers stay fixed however many passes were
    // left out. With pre-pass A skipped and B on, index 0 begins base pass 1.
    if (!CShader::BeginPass(kind)) {
        if (m_pushedTarget) c->PopRenderTargets(0);
        m_pushedTarget = 0;
        return false;
    }
    m_currentPass = static_cast<std::int32_t>(pass);
    return true;
}

void CHorizonBasedAmbientOcclusionShader::ResetPass() {
    // Looked up before the base call, so the cleanup below does not depend on what that call
    // leaves in m_currentPass.
    const std::int32_t kind = GetPassKind();
    CShader::ResetPass();
    CDX11SynergisticGraphicsContext* c = m_context;
    if (!c || kind < 0) return;
    // Direct3D 11 does not allow a texture to be a shader input and an unordered access output at
    // once. The blur target is written by kind 5 and read by kind 6, so both inputs and the output
    // are unbound after each compute pass.
    if (kind == 5 || kind == 6) {
        if (m_computeDepthSlot < 16) c->BindTextureCached(kAoComputeStage, m_computeDepthSlot, nullptr);
        if (m_computeOcclusionSlot < 16) c->BindTextureCached(kAoComputeStage, m_computeOcclusionSlot, nullptr);
        // One command word followed by a 64-bit pointer makes three words. Nothing is recorded
        // when the reservation fails.
        if (std::uint32_t* p = c->Reserve(3)) {
            p[0] = GfxWord(kGfxSetComputeUav, 0);
            GfxPutPointer(p + 1, static_cast<const void*>(nullptr));
            c->Commit(p + 3);
        }
    }
    if (m_pushedTarget) c->PopRenderTargets(m_popFlag);
    m_pushedTarget = 0;
    // Mirrors the split in BeginPass. The viewport is set after the pop, so the saved one is what
    // remains in force.
    if (kind != 4) {
        RecordColorWrite(c, 0, m_savedColorWrite, m_savedAlphaWrite != 0);
        RecordBlendEnable(c, 0, m_savedBlend != 0);
        c->SetViewport(m_savedViewport);
    } else {
        RecordDepthTest(c, m_savedDepthTest != 0);
    }
}

const S_TEXTURE_BINDING* CHorizonBasedAmbientOcclusionShader::DepthInput(std::uint32_t kind) const {
    // Pre-pass A reads the scene depth, and the occlusion pass reads the output of pre-pass B when
    // B is on. Pre-pass B itself and the blur passes read the output of A if word 0 is set,
    // otherwise the scene depth; they never read B's target.
    if (kind == 0) return BindingOf(m_depth);
    if (kind == 2 && m_prePassB) return BindingOf(m_prePassBTarget);
    return Word(0, 0) != 0 ? BindingOf(m_prePassA) : BindingOf(m_depth);
}

void CHorizonBasedAmbientOcclusionShader::Apply() {
    const std::int32_t n = m_currentPass;
    const std::int32_t signedKind = GetPassKind();
    if (signedKind < 0) return;
    const std::uint32_t kind = static_cast<std::uint32_t>(signedKind);
    // Slots and parameter words are read all through this method, so the parameter set and the
    // program are brought up to date first.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    const bool compute = kind == 5 || kind == 6;
    CDX11SynergisticGraphicsContext* c = m_context;
    // Compute inputs are bound at once, while pixel inputs are queued in m_pendingTextures. The
    // result is true just for a queued pixel input, which is what the depth view override near the
    // end has to know.
    const auto bindInput = [&](const S_TEXTURE_BINDING* t, std::uint32_t computeSlot, std::uint32_t resource) {
        if (compute) {
            if (computeSlot < 16 && c) c->SetTexture(kAoComputeStage, computeSlot, const_cast<S_TEXTURE_BINDING*>(t), t->FormatKind());
            return false;
        }
        const std::uint32_t slot = PendingSlotOfResource(this, resource);
        if (slot >= kShaderTextureSlots) return false;
        m_pendingTextures[slot] = t;
        return true;
    };
    // 2. The depth input, filtered as the pass wants it.
    bool depthToPixel = false;
    const S_TEXTURE_BINDING* depth = DepthInput(kind);
    if (depth) {
        // Pre-passes sample depth by point. The occlusion pass filters linearly only if word 8
        // exists, which takes 36 bytes, and is zero. Blur passes filter linearly when word 5 is
        // set.
        bool linear = false;
        if (kind == 2) linear = m_shaderFile && m_shaderFile->GetParameterSetSize() >= 36 && Word(8, 0) == 0;
        else if (kind >= 3) linear = Word(5, 0) != 0;
        SetAoSampling(depth, true, linear);
        depthToPixel = bindInput(depth, m_computeDepthSlot, kAoDepthResource);
    }
    // 3-5. Noise, mask and auxiliary textures.
    std::uint32_t maskSlot = kShaderTextureSlots;
    bool maskBySurface = false;
    if (m_noise) {
        const std::uint32_t slot = PendingSlotOfResource(this, kAoNoiseResource);
        if (slot < kShaderTextureSlots) {
            // Wrap and point sampling let a small noise texture repeat over the screen without its
            // values being mixed.
            SetAoSampling(&m_noise->m_binding, false, false);
            m_pendingTextures[slot] = &m_noise->m_binding;
        }
    }
    if (m_mask) {
        maskSlot = PendingSlotOfResource(this, kAoMaskResource);
        if (maskSlot < kShaderTextureSlots) {
            m_pendingTextures[maskSlot] = &m_mask->m_binding;
            // Word 11 needs a set of 48 bytes. A value of 4 asks for the mask to be bound again
            // through a surface view, which is put off until after the base Apply.
            maskBySurface = m_shaderFile && m_shaderFile->GetParameterSetSize() >= 48 && Word(11, 0) == 4;
        }
    }
    if (m_auxiliary) {
        const std::uint32_t slot = PendingSlotOfResource(this, kAoAuxiliaryResource);
        if (slot < kShaderTextureSlots) {
            SetAoSampling(m_auxiliary, false, false);
            m_pendingTextures[slot] = m_auxiliary;
        }
    }
    // 6. The occlusion input of the blur passes.
    if (kind >= 3) {
        // m_blur is the middle step of both blur forms: kinds 3 and 5 fill it from the occlusion
        // target, and kinds 4 and 6 read it back.
        const CDX11Texture* source = (kind == 3 || kind == 5) ? OcclusionTarget() : m_blur;
        if (source) {
            SetAoSampling(&source->m_binding, true, Word(5, 0) != 0);
            bindInput(&source->m_binding, m_computeOcclusionSlot, kAoOcclusionResource);
        }
    }
    // 7. The size the pass works at.
    float w = 0, h = 0;
    if (compute) {
        const CDX11Texture* output = kind == 5 ? m_blur : m_computeOutput;
        if (output) {
            // A texture about to be written by the compute pass must not stay bound as a pixel
            // input. Its queue entry is cleared too, so it is not queued for binding again.
            for (std::uint32_t i = 0; i < kShaderTextureSlots; ++i) {
                if (m_pendingTextures[i] != &output->m_binding) continue;
                if (c) c->BindTextureCached(kGfxPixelStage, i, nullptr);
                m_pendingTextures[i] = kNoPendingTexture;
            }
            if (c) {
                if (std::uint32_t* p = c->Reserve(3)) {
                    p[0] = GfxWord(kGfxSetComputeUav, 0);
                    GfxPutPointer(p + 1, output->m_binding.m_uav);
                    c->Commit(p + 3);
                }
            }
            w = output->m_binding.m_width;
            h = output->m_binding.m_height;
        }
    } else if (c) {
        // Pixel passes work at the size of the current viewport, compute passes at the size of
        // their output texture.
        S_VIEWPORT viewport{};
        c->GetViewport(&viewport);
        w = static_cast<float>(viewport.width);
        h = static_cast<float>(viewport.height);
    }
    CShaderConstantSet* set = m_constantSet;
    // Guards the reciprocals against an empty size. A 1920 x 1080 pass gets {1920, 1080, 0.00052,
    // 0.00093}.
    if (set && w > 0 && h > 0) {
        const float resolution[4] = {w, h, 1.0f / w, 1.0f / h};
        SetConstantVectorCached(set, kResolutionParam, resolution);
    }
    // 9. The occlusion pass's per-level constants; the level count is kept to 1-8.
    if (set && kind == 2) {
        // Word 10 says which arrays vary by level: bits 0-1 the radius, bits 2-3 the rays, bits
        // 4-5 the occlusion values. With mask 4 and two levels, two ray vectors are filled but
        // just one radius and one occlusion vector. The mask counts as 0 when the set has no word
        // 10, and the level count as 2 when it has no word 12.
        const std::uint32_t mask = Word(10, 0);
        const std::uint32_t levels = std::min<std::uint32_t>(std::max<std::uint32_t>(Word(12, 2), 1), kLevels);
        // This is the value SetProjection stored, minus tangent times aspect, so the projection
        // must be set before this pass is applied.
        const float viewZ = SlotFloat4(set, kViewParam).z;
        const float auxW = m_auxiliary && m_auxiliary->m_width ? m_auxiliary->m_width : 1.0f;
        const float auxH = m_auxiliary && m_auxiliary->m_height ? m_auxiliary->m_height : 1.0f;
        std::uint32_t count = (mask & 3) ? levels : 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            // The radius must not be zero, because its squared reciprocal is used. The minus signs
            // of -0.5 and viewZ cancel: radius 50, width 1920 and viewZ -1 give 48000. The last
            // component caps the radius by the shorter side, 108 for 1920 x 1080 and a fraction of
            // 0.1.
            const float r = m_levels[i].radius;
            m_radiusParams[i] = {r * r, -1.0f / (r * r), r * -0.5f * w / viewZ, std::min(w, h) * m_levels[i].maxRadiusFraction};
        }
        MarkLevels(set, kRadiusParam, count);
        count = (mask & 12) ? levels : 1;
        // The count is sent here whether or not it is also fixed in the parameter set. It is
        // divided by below, so it must not be zero.
        const float directions = static_cast<float>(m_directions);
        for (std::uint32_t i = 0; i < count; ++i)
            m_rayParams[i] = {directions, static_cast<float>(m_levels[i].steps), 1.0f / directions,
                              std::tan(m_levels[i].angleBias)};
        MarkLevels(set, kRayParam, count);
        count = (mask & 48) ? levels : 1;
        for (std::uint32_t i = 0; i < count; ++i)
            m_occParams[i] = {m_levels[i].occlusionA, m_levels[i].occlusionB, w / auxW, h / auxH};
        MarkLevels(set, kOccParam, count);
    }
    // 10. The blur's weights.
    if (set && kind >= 3) {
        const bool fast = Word(5, 0) != 0;
        // SetBlurTaps keeps the count odd, so this is the number of taps on each side of the
        // center. For 17 taps k is 8, s is 4.5 and the falloff is 1 / 40.5, about 0.0247, or
        // 0.0356 in the fast form. Sharpness 10 becomes about 16.65 in the fast form.
        const std::int32_t k = (static_cast<std::int32_t>(m_blurTaps) - 1) / 2;
        const float s = (static_cast<float>(k) + 1.0f) * 0.5f;
        const float blur[4] = {static_cast<float>(k), (fast ? 1.442695f : 1.0f) / (2.0f * s * s),
                               m_blurSharpness * (fast ? 1.6651093f : 1.0f), 0.0f};
        SetConstantVectorCached(set, kBlurParam, blur);
    }
    // The base class numbers its passes by kind, as in BeginPass, so the kind stands in for the
    // index during this call. The index is put back afterwards because GetPassKind looks it up in
    // the list.
    m_currentPass = static_cast<std::int32_t>(kind);
    CShader::Apply();
    m_currentPass = n;
    // 12. Views other than the textures' own.
    if (depthToPixel && depth == BindingOf(m_depth) && m_depthViewFormat != 111 && c) {
        const std::uint32_t slot = PendingSlotOfResource(this, kAoDepthResource);
        c->SetTexture(kGfxPixelStage, slot, &m_depth->m_binding, m_depthViewFormat);
    }
    if (maskBySurface && c) BindSurfaceView(c, kGfxPixelStage, maskSlot, m_mask);
}

// False means there is nothing to dispatch: no compute program is set, or the current pass is not
// a compute blur.
bool CHorizonBasedAmbientOcclusionShader::GetComputeDispatch(std::uint32_t* x, std::uint32_t* y, std::uint32_t* z) {
    if (!m_stateManager || !m_stateManager->GetProgram(kAoComputeStage)) return false;
    const std::int32_t kind = GetPassKind();
    // Group counts are rounded up so a partial group still covers the edge. At 1920 x 1080 and a
    // group width of 320, kind 5 gives 6 x 1080 groups along rows and kind 6 gives 4 x 1920 groups
    // along columns.
    const std::uint32_t group = m_groupWidth ? m_groupWidth : 1;
    if (kind == 5 && m_blur) {
        *x = (m_blur->m_binding.m_width + group - 1) / group, *y = m_blur->m_binding.m_height, *z = 1;
        return true;
    }
    if (kind == 6 && m_computeOutput) {
        *x = (m_computeOutput->m_binding.m_height + group - 1) / group, *y = m_computeOutput->m_binding.m_width, *z = 1;
        return true;
    }
    return false;
}

bool CHorizonBasedAmbientOcclusionShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    if (!CShader::MatchesParameterSet(candidate, desired)) return false;
    const std::uint32_t size = m_shaderFile ? m_shaderFile->GetParameterSetSize() : 0;
    // The words compared grow with the size of the set, so words a shorter set lacks are not read.
    // A set of 48 bytes compares twelve words and one of 56 bytes fourteen.
    std::uint32_t words = 6;
    if (size >= 32) words = 8;
    if (size >= 40) words = 10;
    if (size >= 48) words = 12;
    if (size >= 56) words = 14;
    for (std::uint32_t w = 0; w < words; ++w)
        if (ParameterBlockWord(this, candidate, w) != ParameterBlockWord(this, desired, w)) return false;
    return true;
}

// --- setters ---

void CHorizonBasedAmbientOcclusionShader::UpdateNoiseWord() {
    // Word 1 carries the noise value only while a noise texture is held and word 3 is nonzero;
    // otherwise it is 0. Each setter that changes one of these inputs has to run this again.
    const std::uint32_t noiseSwitch = ParameterBlockWord(this, m_desiredParameters, 3);
    SetDesiredParameterWord(this, 1, m_noise && noiseSwitch ? m_noiseValue : 0);
}

void CHorizonBasedAmbientOcclusionShader::SetDepthTexture(CDX11Texture* t) { HoldAoTexture(&m_depth, t); }
void CHorizonBasedAmbientOcclusionShader::SetNoiseTexture(CDX11Texture* t, std::uint32_t value) {
    HoldAoTexture(&m_noise, t);
    m_noiseValue = value;
    UpdateNoiseWord();
}
void CHorizonBasedAmbientOcclusionShader::SetNoiseValue(std::uint32_t value) {
    m_noiseValue = value;
    UpdateNoiseWord();
}
void CHorizonBasedAmbientOcclusionShader::SetNoiseSwitch(std::uint32_t value) {
    // Written first, because the update reads word 3 back from the desired set.
    SetDesiredParameterWord(this, 3, value);
    UpdateNoiseWord();
}
void CHorizonBasedAmbientOcclusionShader::SetMaskTexture(CDX11Texture* t) { HoldAoTexture(&m_mask, t); }
// A nonzero skip drops the pass from the list but keeps the texture as a depth input for later
// passes.
void CHorizonBasedAmbientOcclusionShader::SetPrePassATarget(CDX11Texture* t, std::uint8_t skip) {
    HoldAoTexture(&m_prePassA, t);
    m_skipPrePassA = skip;
}
void CHorizonBasedAmbientOcclusionShader::SetPrePassBTarget(CDX11Texture* t, std::uint8_t skip) {
    HoldAoTexture(&m_prePassBTarget, t);
    m_skipPrePassB = skip;
}
void CHorizonBasedAmbientOcclusionShader::SetOcclusionTarget(CDX11Texture* t) { HoldAoTexture(&m_occlusion, t); }
void CHorizonBasedAmbientOcclusionShader::SetOcclusionTargetAfterB(CDX11Texture* t) { HoldAoTexture(&m_occlusionAfterB, t); }
void CHorizonBasedAmbientOcclusionShader::SetBlurTarget(CDX11Texture* t) { HoldAoTexture(&m_blur, t); }
void CHorizonBasedAmbientOcclusionShader::SetComputeOutput(CDX11Texture* t) { HoldAoTexture(&m_computeOutput, t); }
void CHorizonBasedAmbientOcclusionShader::SetAuxiliaryTexture(CDX11Texture* holder) {
    HoldAoTexture(&m_auxiliaryHolder, holder);
    // Borrowed from the holder, so both change together and the pointer is null when the holder
    // is.
    m_auxiliary = BindingOf(holder);
}
void CHorizonBasedAmbientOcclusionShader::UsePrePassA(std::uint8_t on) {
    SetDesiredParameterWord(this, 0, on);
    // Without pre-pass A, word 8 is set to 1, which makes the occlusion pass sample its depth by
    // point. Turning the pre-pass on again leaves word 8 as it is.
    if (on == 0 && m_shaderFile && m_shaderFile->GetParameterSetSize() >= 36) SetDesiredParameterWord(this, 8, 1);
}
// This and the next four setters write the same value to all eight levels, so values meant for a
// single level have to be stored in m_levels afterwards.
void CHorizonBasedAmbientOcclusionShader::SetRadius(float v) { for (S_LEVEL& l : m_levels) l.radius = v; }
void CHorizonBasedAmbientOcclusionShader::SetSteps(std::uint32_t v) { for (S_LEVEL& l : m_levels) l.steps = v; }
void CHorizonBasedAmbientOcclusionShader::SetAngleBias(float v) { for (S_LEVEL& l : m_levels) l.angleBias = v; }
void CHorizonBasedAmbientOcclusionShader::SetOcclusionA(float v) { for (S_LEVEL& l : m_levels) l.occlusionA = v; }
void CHorizonBasedAmbientOcclusionShader::SetOcclusionB(float v) { for (S_LEVEL& l : m_levels) l.occlusionB = v; }

void CHorizonBasedAmbientOcclusionShader::SetDirections(std::uint32_t count, std::uint8_t dynamic) {
    m_directions = count;
    m_dynamicDirections = dynamic;
    // A dynamic count is marked by 0 in the parameter set and reaches the program through
    // vRayParam instead.
    SetDesiredParameterWord(this, 2, dynamic ? 0 : count);
}

void CHorizonBasedAmbientOcclusionShader::SetBlurTaps(std::uint32_t taps, std::uint8_t dynamic) {
    std::uint32_t t = std::min<std::uint32_t>(std::max<std::uint32_t>(taps, 1), 33);
    // The rounding depends on word 5 of the desired set, so that word should have its final value
    // before the taps are set.
    const bool fast = ParameterBlockWord(this, m_desiredParameters, 5) != 0;
    // The plain blur needs an odd count, so 16 becomes 17. The fast blur needs one more than a
    // multiple of four: 16 becomes 17, 18 becomes 21 and 32 becomes 33. The result therefore never
    // goes above the limit of 33.
    if (!fast) {
        if ((t & 1) == 0) t += 1;
    } else if (t % 4 != 1) {
        t = ((t + 2) & ~3u) + 1;
    }
    m_blurTaps = t;
    m_dynamicTaps = dynamic;
    SetDesiredParameterWord(this, 4, dynamic ? 0 : t);
}

void CHorizonBasedAmbientOcclusionShader::SetProjection(const S_CAMERA& camera, const S_VIEWPORT& viewport) {
    float n = camera.nearDistance, f = camera.farDistance;
    // With reversed depth the near and far distances trade places, and the formulas below then
    // hold unchanged.
    if (camera.flags & S_CAMERA::kReversedDepth) std::swap(n, f);
    const float d0 = viewport.minDepth, d1 = viewport.maxDepth;
    const float d = (d1 - d0) * f * n;
    CShaderConstantSet* set = m_constantSet;
    if (!set) return;
    // The first two values turn a stored depth D into one over the view distance, as x * D + y.
    // For near 1, far 100 and a 0-1 depth range they are -0.99 and 1, so D = 0 gives distance 1
    // and D = 1 gives 100. The third is just short of the far distance and uses the camera's own,
    // unswapped value.
    const float depth[4] = {-(f - n) / d, (d1 * f - d0 * n) / d, 0.9997f * camera.farDistance, 0.0f};
    SetConstantVectorCached(set, kDepthParam, depth);
    const float t = std::tan(camera.fieldOfView * 0.5f), a = camera.aspect;
    // Scale and offset that take 0-1 screen coordinates to view slopes, with y flipped. A 90
    // degree field of view and aspect 1 give {2, -2, -1, 1}, so the left edge maps to -1 and the
    // right edge to 1.
    const float view[4] = {2.0f * t * a, -2.0f * t, -t * a, t};
    SetConstantVectorCached(set, kViewParam, view);
}

// The state wraps at 32 bits and its upper 16 bits are scaled to 0-255. Blue is drawn before
// green, and swapping them would change the pattern. From state 1 the first texel gets blue 0 and
// green 28.
void CHorizonBasedAmbientOcclusionShader::NoiseTexel(std::uint32_t* x, std::uint8_t* green, std::uint8_t* blue) {
    // Float arithmetic: in integers nearly every value would truncate to 0.
    const auto next = [x] {
        *x = *x * 69069u + 1u;
        return static_cast<std::uint8_t>(std::trunc(static_cast<float>(*x >> 16) / 65535.0f * 255.0f));
    };
    *blue = next();
    *green = next();
}

CDX11Texture* CHorizonBasedAmbientOcclusionShader::CreateNoiseTexture(CDX11GraphicsDevice* device) {
    if (!device) return nullptr;
    CDX11Texture* texture = device->CreateUnorderedAccessTexture(4, 4, 1, 1, 0);
    if (!texture) return nullptr;
    void* bits = nullptr;
    const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
    // Four texels of four bytes need a pitch of at least 16. If the lock gives less, the texture
    // is still returned, but no noise is written to it.
    if (pitch >= 16 && bits) {
        // One state runs through all sixteen texels from a fixed start, so each call produces the
        // same pattern.
        std::uint32_t x = 1;
        for (std::uint32_t row = 0; row < 4; ++row) {
            auto* p = static_cast<std::uint8_t*>(bits) + std::uint64_t{row} * pitch;
            for (std::uint32_t i = 0; i < 4; ++i, p += 4) {
                p[0] = p[3] = 0;
                NoiseTexel(&x, &p[1], &p[2]);
            }
        }
        texture->UnlockRect(0);
    }
    SetAoSampling(&texture->m_binding, false, false);
    return texture;
}

} // namespace fzgl
