/*
 * Runs a four-pass shader while telling the caller there are two passes. The caller's pass 0 is
 * shader pass 0, drawn into the first target; ending it in ResetPass runs shader passes 1 and 2 as
 * quad blurs, and the caller's pass 1 is shader pass 3, which reads the third target. Render
 * states saved when the lighting pass begins are put back after the blur, so BeginPass and
 * ResetPass must stay paired. Offsets and weights live in member arrays bound to the constant set
 * and are recomputed when the source size, the variances or the tap mode change.
 */
#include "engine/shader/SkinShader.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"

#include <algorithm>
#include <cmath>

namespace fzgl {

namespace {

// Indexed by the constant enum of the class, so the order here must follow it.
const S_SHADER_CONSTANT_DESC kSkinNames[CSkinShader::kSkinConstantCount] = {
    {"gbDis", 0, kShaderFloat3, 0, 0}, {"gbPix", 1, kShaderFloat2, 0, 0}, {"gbOff", 1, kShaderFloat4, 4, 0},
    {"gbW", 2, kShaderFloat4, 8, 0},   {"vLMOf", 2, kShaderFloat2, 0, 0}};
const CShaderConstantTable kSkinTable{nullptr, 0, CSkinShader::kSkinConstantCount, kSkinNames};

// Position float3, texture coordinate float2.
const S_VERTEX_ELEMENT kQuadElements[2] = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}};
// Five floats a vertex, which is the stride of 20 bytes RunBlur sets. The texture's v runs against
// y: corner (-1, 1) reads (0, 0) and corner (1, -1) reads (1, 1).
const float kQuad[20] = {-1, 1, 0.5f, 0, 0, 1, 1, 0.5f, 1, 0, -1, -1, 0.5f, 0, 1, 1, -1, 0.5f, 1, 1};
constexpr std::uint32_t kTriangleStrip = 4;
constexpr std::uint32_t kSecondSkinPass = 3;
constexpr std::uint32_t kBlurTargetCode = 128;
constexpr float kSkinTiny = 0.0011920929f;

const S_TEXTURE_BINDING* View(const CDX11Texture* t) { return t ? &t->m_binding : nullptr; }

} // namespace

const CShaderConstantTable& CSkinShader::ConstantTable() { return kSkinTable; }

CSkinShader::CSkinShader() { m_flags |= 1u; }

// Gives back the references taken by SetRenderTargets and the ones that came with the quad objects
// from Setup.
CSkinShader::~CSkinShader() {
    if (m_quadDeclaration) ReleaseRefLocked(m_quadDeclaration);
    if (m_quadStream) ReleaseRefLocked(m_quadStream);
    for (CDX11Texture*& t : m_targets) {
        if (t) ReleaseRefLocked(t);
        t = nullptr;
    }
    m_quadDeclaration = nullptr;
    m_quadStream = nullptr;
}

// May run again: the quad objects are created when absent and otherwise kept. Fails when either is
// missing, since the blur cannot draw without them.
bool CSkinShader::Setup() {
    if (!CShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet) {
        // 64 bytes cover the eight horizontal offsets. The vertical half of the array is not
        // bound; BlurPass writes it straight to the registers in pass 2.
        set->BindExternal(kGbOff, m_offsets, 64);
        set->BindExternal(kGbW, m_weights, sizeof m_weights);
        const float variance[3] = {25, 5, 0};
        SetShaderParamFloat3(set, kGbDis, variance);
    }
    // A cached size of zero makes the first blur from a real source compute its offsets and
    // weights. Bilinear taps are switched off here too, so SetBilinearTaps has to come after
    // Setup.
    m_cachedWidth = m_cachedHeight = 0;
    m_bilinearTaps = 0;
    CDX11GraphicsDevice* device = m_context ? m_context->m_device : nullptr;
    if (device && !m_quadDeclaration) m_quadDeclaration = device->CreateVertexDeclaration(kQuadElements, 2);
    if (device && !m_quadStream) m_quadStream = device->CreateVertexStream(kQuad, sizeof kQuad, 0);
    return m_quadDeclaration && m_quadStream;
}

std::uint32_t CSkinShader::GetPassCount() {
    // No render target may still be bound as an input when the lighting pass draws into it.
    if (CDX11SynergisticGraphicsContext* c = m_context) {
        for (std::uint32_t i = 0; i < kShaderTextureSlots; ++i) {
            if (c->m_boundTextures[kGfxPixelStage][i]) c->BindTextureCached(kGfxPixelStage, i, nullptr);
        }
    }
    return 2;
}

bool CSkinShader::BeginPass(std::uint32_t pass) {
    if (pass == 0) return BeginLightingPass();
    if (pass == 1) return CShader::BeginPass(kSecondSkinPass);
    return false;
}

// The target is pushed before the shader pass begins, so a pass that fails to begin must pop it
// again. On success the pop is left to RunBlur.
bool CSkinShader::BeginLightingPass() {
    CDX11SynergisticGraphicsContext* c = m_context;
    CDX11Texture* target = m_targets[0];
    if (!c || !target || !target->m_surfaces || !c->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0)) return false;
    if (!CShader::BeginPass(0)) {
        c->PopRenderTargets(0);
        return false;
    }
    SaveAndClearStates();
    return true;
}

// Taken from the context's mirror before anything is changed. BlurPass calls ClearStates again
// without saving, so these values stay those from before the lighting pass until RestoreStates
// uses them.
void CSkinShader::SaveAndClearStates() {
    const S_RENDER_STATE_MIRROR& s = m_context->m_states;
    m_savedDepthWrite = s.depthWrite;
    m_savedDepthTest = s.depthTest;
    m_savedBlend = s.blendEnable[0];
    m_savedAlphaTest = s.alphaTest;
    m_savedCullMode = s.cullMode;
    m_savedColorWrite = s.colorWrite[0];
    m_savedAlphaWrite = s.alphaWrite[0];
    ClearStates();
    RecordColorWrite(m_context, 0, 7, true);
}

void CSkinShader::ClearStates() {
    CDX11SynergisticGraphicsContext* c = m_context;
    RecordDepthWrite(c, false);
    RecordDepthTest(c, false);
    RecordBlendEnable(c, 0, false);
    RecordAlphaTest(c, false);
    RecordCullMode(c, 1);
}

void CSkinShader::RestoreStates() {
    CDX11SynergisticGraphicsContext* c = m_context;
    RecordDepthWrite(c, m_savedDepthWrite != 0);
    RecordDepthTest(c, m_savedDepthTest != 0);
    RecordBlendEnable(c, 0, m_savedBlend != 0);
    RecordAlphaTest(c, m_savedAlphaTest != 0);
    RecordCullMode(c, m_savedCullMode);
    RecordColorWrite(c, 0, m_savedColorWrite, m_savedAlphaWrite != 0);
}

// A current pass of 0 means the lighting has just been drawn, the one moment when the blur must
// run. After the second skin pass the value is 3 and the blur is skipped.
void CSkinShader::ResetPass() {
    if (m_currentPass == 0 && m_context) RunBlur();
    m_currentPass = -1;
    CShader::ResetPass();
}

void CSkinShader::RunBlur() {
    CDX11SynergisticGraphicsContext* c = m_context;
    c->PopRenderTargets(0);
    CDX11VertexDeclaration* declaration = c->m_vertexDeclaration;
    CDX11VertexStream* stream = c->m_vertexStreams[0];
    const std::uint32_t stride = c->m_strides[0], offset = c->m_offsets[0];
    // The quad takes the place of the mesh's stream and declaration in the context. These
    // references keep both alive until they have been set again below.
    if (declaration) AddRefLocked(declaration);
    if (stream) AddRefLocked(stream);
    c->SetVertexStream(0, m_quadStream, 20, 0);
    c->SetVertexDeclaration(m_quadDeclaration);
    BlurPass(1, m_targets[0], m_targets[1]);
    // Slot 0 still holds the first target, which SetRenderTargets allows to be the third as well.
    // It is let go of here because the next blur draws into the third.
    c->BindTextureCached(kGfxPixelStage, 0, nullptr);
    BlurPass(2, m_targets[1], m_targets[2]);
    c->SetVertexStream(0, stream, stride, offset);
    c->SetVertexDeclaration(declaration);
    if (declaration) ReleaseRefLocked(declaration);
    if (stream) ReleaseRefLocked(stream);
    // The blur used slot 0 for its sources, so the material's own pending texture goes back there
    // for the second skin pass.
    if (m_pendingTextures[0] != kNoPendingTexture) c->BindTextureCached(kGfxPixelStage, 0, m_pendingTextures[0]);
    RestoreStates();
}

// Calls the base class's BeginPass and ResetPass by name: this class's own BeginPass would turn
// pass 1 into the second skin pass. A missing destination or a pass that does not begin skips the
// blur step with nothing to undo.
void CSkinShader::BlurPass(std::uint32_t pass, CDX11Texture* source, CDX11Texture* destination) {
    CDX11SynergisticGraphicsContext* c = m_context;
    if (!destination || !destination->m_surfaces || !CShader::BeginPass(pass)) return;
    if (!c->PushRenderTargets(&destination->m_surfaces, 1, 1, 0, 0)) {
        CShader::ResetPass();
        return;
    }
    c->BindTextureCached(kGfxPixelStage, 0, View(source));
    const std::uint32_t w = source ? source->m_binding.m_width : 0, h = source ? source->m_binding.m_height : 0;
    // Offsets and weights depend on the source's size, so sources of different sizes cause a
    // recompute in each blur step.
    if (w != m_cachedWidth || h != m_cachedHeight) {
        m_cachedWidth = w;
        m_cachedHeight = h;
        UpdateBlurOffsets();
        ComputeBlurWeights();
    }
    // The context keeps sixteen texture slots a stage: a sampler total of 16 has no slot.
    const std::int32_t extra = m_samplerCounts[3];
    if (extra >= 0 && extra < static_cast<std::int32_t>(kShaderTextureSlots)) {
        c->BindTextureCached(kGfxPixelStage, static_cast<std::uint32_t>(extra), View(source));
    }
    ClearStates();
    if (CShaderConstantSet* set = m_constantSet) {
        CommitFull(set, c, set->m_dirtyMask & set->m_usedMask);
        set->m_dirtyMask = 0;
        // Has to follow the commit above, which may write the horizontal offsets to the same
        // registers. Two float2 offsets share one register, so 3 taps need (3 + 1) / 2 = 2
        // registers and 7 taps need 4.
        if (pass == 2) {
            const std::uint32_t registers = (ActiveTapWord() + 1) / 2;
            WriteConstantArrayDirect(c, *set->Slot(kGbOff), reinterpret_cast<const Vector4*>(m_offsets[kTaps]), registers);
        }
    }
    // A strip of four vertices from vertex 0. If no command space can be reserved the draw is
    // dropped, but the pass and the target are still closed below.
    if (std::uint32_t* p = c->Reserve(3)) {
        p[0] = GfxWord(kGfxDraw, kTriangleStrip);
        p[1] = 0;
        p[2] = 4;
        c->Commit(p + 3);
        c->EndCommand();
    }
    CShader::ResetPass();
    c->PopRenderTargets(0);
}

std::uint32_t CSkinShader::ActiveTapWord() const {
    // A library's own word is taken as it stands elsewhere; only here it is kept to 0-7.
    return std::min<std::uint32_t>(ParameterBlockWord(this, m_parameterBlock, 0), kTaps - 1);
}

void CSkinShader::UpdateBlurOffsets() {
    const std::uint32_t W = m_cachedWidth, H = m_cachedHeight;
    if (!W || !H || !m_constantSet) return;
    const std::uint32_t n = ActiveTapWord();
    const float pix[2] = {0.5f / static_cast<float>(W), 0.5f / static_cast<float>(H)};
    SetShaderParamFloat2(m_constantSet, kGbPix, pix);
    // Bilinear taps sit halfway between two texels so that one fetch blends both: 1.5, 3.5, 5.5
    // texels instead of 1, 2, 3. With a source 256 wide the second tap is then at 3.5 / 256.
    // SetChannelWeights must use the same distances.
    const float first = m_bilinearTaps ? 1.5f : 1.0f, step = m_bilinearTaps ? 2.0f : 1.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float k = first + static_cast<float>(i) * step;
        m_offsets[i][0] = k / static_cast<float>(W);
        m_offsets[i][1] = 0;
        m_offsets[kTaps + i][0] = 0;
        m_offsets[kTaps + i][1] = k / static_cast<float>(H);
    }
    m_constantSet->MarkDirty(kGbOff);
    m_constantSet->WidenDirty(kGbOff, 0, (n + 1) / 2);
}

void CSkinShader::ComputeBlurWeights() {
    if (!m_constantSet) return;
    // Read back from the constant, so variances set from outside count as well. The fourth channel
    // takes the widest of the three: 25, 5, 0 gives it 25.
    const S_FLOAT4 v = SlotFloat4(m_constantSet, kGbDis);
    SetChannelWeights(v.x, 0);
    SetChannelWeights(v.y, 1);
    SetChannelWeights(v.z, 2);
    SetChannelWeights(std::max({v.x, v.y, v.z}), 3);
    m_constantSet->MarkDirty(kGbW);
    m_constantSet->WidenDirty(kGbW, 0, kTaps);
}

// Fills one column of the weights with a Gaussian: entry 0 is the centre and entry k the k-th tap
// on either side.
void CSkinShader::SetChannelWeights(float variance, std::uint32_t c) {
    if (c >= 4) return;
    const std::uint32_t n = ActiveTapWord() + 1;
    // The programs always read eight taps: those past the count weigh nothing.
    for (std::uint32_t k = n; k < kTaps; ++k) m_weights[k][c] = 0.0f;
    // A variance of about zero would divide by zero in the exponent; the channel keeps its centre
    // tap alone and is not blurred.
    if (std::fabs(variance) <= kSkinTiny) {
        for (std::uint32_t k = 0; k < n; ++k) m_weights[k][c] = k == 0 ? 1.0f : 0.0f;
        return;
    }
    // Distances are scaled to a source 256 wide, so the kernel covers the same share of the image
    // at any width: at width 512, tap 2 counts as distance 1. The vertical blur uses these weights
    // too.
    const float s = m_cachedWidth ? 256.0f / static_cast<float>(m_cachedWidth) : 0.0f;
    m_weights[0][c] = 1.0f;
    float sum = 1.0f;
    for (std::uint32_t k = 1; k < n; ++k) {
        const float x = m_bilinearTaps ? s * (static_cast<float>(k - 1) * 2.0f + 1.5f) : s * static_cast<float>(k);
        m_weights[k][c] = std::exp(-0.5f * x * x / variance);
        // Each tap is read on both sides of the centre, hence the factor two. With variance 25,
        // width 256 and one tap, the weight is exp(-0.02) = 0.980 and the sum 2.960, giving 0.338
        // for the centre and 0.331 a side; 0.338 + 2 x 0.331 makes 1.
        sum += 2.0f * m_weights[k][c];
    }
    if (std::fabs(sum) > kSkinTiny) {
        for (std::uint32_t k = 0; k < n; ++k) m_weights[k][c] /= sum;
    }
}

// With the feature bit set, parameter word 2 is made to follow the texture stage scale of the slot
// that takes the blurred light: nonzero asks for 1, zero for 0 unless the stage keeps its
// coordinates. A resource without a slot counts as zero.
void CSkinShader::Apply() {
    if (m_featureBits & (2u << 12)) {
        if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
        BuildShaderSamplerNames();
        const std::uint32_t slot = PendingSlotOfResource(this, kBlurTargetCode);
        const float v = slot < kShaderTextureSlots ? m_textureStageScale[slot] : 0.0f;
        const std::uint32_t active = ParameterBlockWord(this, m_parameterBlock, 2);
        bool changed = false;
        if (v != 0 && (!m_parameterBlock || active == 0)) {
            changed = SetDesiredParameterWord(this, 2, 1);
        } else if (v == 0 && active != 0 && !TextureStageKeepsCoordinates(this)) {
            changed = SetDesiredParameterWord(this, 2, 0);
        }
        // A changed word may select another program with other samplers, so the set is resolved
        // and the names are built again before slots are looked up below.
        if (changed) {
            if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
            BuildShaderSamplerNames();
        }
    } else {
        BuildShaderSamplerNames();
    }
    // Done ahead of the base Apply so that changed variances already have their weights when it
    // runs.
    if (m_constantSet && m_constantSet->IsDirty(kGbDis)) ComputeBlurWeights();
    CShader::Apply();
    if (m_currentPass == static_cast<std::int32_t>(kSecondSkinPass) && m_context) {
        const std::uint32_t slot = PendingSlotOfResource(this, kBlurTargetCode);
        if (slot < kShaderTextureSlots) {
            // Replaces whatever was pending at that slot with the blurred light, in the pending
            // list and on the context alike, so the two agree.
            m_pendingTextures[slot] = View(m_targets[2]);
            m_context->BindTextureCached(kGfxPixelStage, slot, m_pendingTextures[slot]);
        }
    }
}

// Word 0 must be equal, word 1 need only agree on zero or nonzero, and word 2 is one-sided: a
// candidate with 1 serves a request for 0, but one with 0 does not serve a request for 1.
bool CSkinShader::MatchesParameterSet(const std::uint8_t* a, const std::uint8_t* b) {
    const auto word = [this](const std::uint8_t* block, std::uint32_t i) { return ParameterBlockWord(this, block, i); };
    return CShader::MatchesParameterSet(a, b) && (word(a, 1) != 0) == (word(b, 1) != 0) && word(a, 0) == word(b, 0) &&
           (word(a, 2) == word(b, 2) || (word(a, 2) == 1 && word(b, 2) == 0));
}

bool CSkinShader::SetRenderTargets(CDX11Texture* first, CDX11Texture* second, CDX11Texture* third) {
    // Each blur step would otherwise read the texture it draws into. First and third may be the
    // same, since the second stands between them.
    if (second && (second == first || second == third)) return false;
    CDX11Texture* given[3] = {first, second, third};
    for (CDX11Texture* t : given) {
        if (!t) continue;
        // New references are taken before the old ones are released further down, so giving a
        // texture that is already held cannot drop its last reference in between.
        AddRefLocked(t);
        // Edits the sampler word of the texture itself, so other users of its binding see the
        // change. Bits 8-15 stay, bits 0-7 are cleared, the next sixteen are masked and get 0x11,
        // and the upper 32 bits are untouched: a low half of 0x12345678 becomes 0x10115600.
        std::uint64_t& w = t->m_binding.m_samplerWord;
        const std::uint64_t low = (w & 0xFFFFu) & 0xFF00u;
        const std::uint64_t high = ((((w >> 16) & 0xFFFFu) & 0xF811u) | 0x11u) << 16;
        w = (w & ~std::uint64_t{0xFFFFFFFFu}) | low | high;
    }
    if (third && m_constantSet) {
        const float half[2] = {0.5f / static_cast<float>(std::max<std::uint16_t>(third->m_binding.m_width, 1)),
                               0.5f / static_cast<float>(std::max<std::uint16_t>(third->m_binding.m_height, 1))};
        SetShaderParamFloat2(m_constantSet, kVLMOf, half);
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (m_targets[i]) ReleaseRefLocked(m_targets[i]);
        m_targets[i] = given[i];
    }
    return true;
}

void CSkinShader::SetBilinearTaps(bool on) {
    if ((m_bilinearTaps != 0) == on) return;
    m_bilinearTaps = on ? 1 : 0;
    // Dirty variances make Apply compute the weights anew, and the zeroed width below makes the
    // next blur redo both offsets and weights for the new tap positions.
    if (m_constantSet && m_constantSet->Slot(kGbDis)->storage != kStorageUnbound) m_constantSet->MarkDirty(kGbDis);
    m_cachedWidth = 0;
}

void CSkinShader::SetTapCount(std::int32_t n) {
    SetDesiredParameterWord(this, 0, static_cast<std::uint32_t>(std::clamp(n, 1, 7)));
}

void CSkinShader::SetSkinWord1(bool on) { SetDesiredParameterWord(this, 1, on ? 1u : 0u); }
// With the feature bit set, Apply may overwrite this word from the texture stage scale.
void CSkinShader::SetSkinWord2(bool on) { SetDesiredParameterWord(this, 2, on ? 1u : 0u); }

} // namespace fzgl
