/*
 * Draws light streaks by blurring a source texture repeatedly along a line and adding the results
 * into one output. Configure has to come before Prepare, which creates the work targets for the
 * source id that Configure stores. Execute then rereads the container's parameters, works out
 * eight tap offsets and weights for each blur, and hands them to StarDrawBlur, which runs one
 * begin-to-end shader pass. Within a streak each blur reads what the previous one wrote. Because
 * the source's texture slot is pointed at work targets meanwhile, both Execute methods put it back
 * on success and on a failed draw.
 */
#include "engine/posteffect/PostEffectFunctorStar.h"

#include "engine/graphics/Texture.h"
#include "engine/math/MathScalar.h"
#include "engine/posteffect/PostEffectFunctorDefault.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectVertexShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

constexpr std::uint32_t kStarAdditiveBlend = 0x111100u;
constexpr std::uint32_t kStarTaps = 8;
// Codes as PostEffectTypeShape splits them: 21 is family 1, code 0, a scalar; 25 is family 1, code
// 4, a vector of four (16 bytes); 42 is family 2, code 0, again a scalar.
constexpr std::uint32_t kStarFloatType = 21, kStarFloat4Type = 25, kStarIntType = 42;
constexpr float kStarFringe[kStarTaps][3] = {
    {0.5f, 0.5f, 0.5f}, {0.8f, 0.3f, 0.3f}, {1.0f, 0.2f, 0.2f}, {0.5f, 0.2f, 0.6f},
    {0.2f, 0.2f, 1.0f}, {0.2f, 0.3f, 0.7f}, {0.2f, 0.6f, 0.2f}, {0.3f, 0.5f, 0.3f},
};
constexpr float kStarWhite = 0.63f;

// One blur of the chain: what differs between the draws.
struct S_STAR_BLUR {
    CDX11Texture* target;
    CDX11Texture* source;
    bool clearAllowed;
    float offsets[kStarTaps / 2][4]; // tap 2k in xy of register k, 2k + 1 in zw
    float weights[kStarTaps][4];
    float mergeWeight;
};

// Stores tap s and switches it off when it lies 0.9 or more of the image away on either axis. A
// cut tap still gets sampled, but at offset 0 with weight 0, so it adds nothing. Two taps share a
// register: s = 5 goes to register 2, components z and w.
void StarSetTap(S_STAR_BLUR& blur, std::uint32_t s, float u, float v, const float weight[4]) {
    const bool cut = std::fabs(u) >= 0.9f || std::fabs(v) >= 0.9f;
    float* tap = &blur.offsets[s / 2][(s % 2) * 2];
    tap[0] = cut ? 0.0f : u;
    tap[1] = cut ? 0.0f : v;
    for (int c = 0; c < 4; ++c) blur.weights[s][c] = cut ? 0.0f : weight[c];
}

// The pass of the functor drawn once over `blur.target`; false where the pass cannot
// begin or the program lacks the weights, the begun pass ended either way.
bool StarDrawBlur(CPostEffectFunctor* functor, CPostEffectParamContainer* container, CPostEffectShader* shader,
                  std::uint32_t sourceId, const S_STAR_BLUR& blur) {
    if (!shader->BeginPassOnTarget(functor, functor->m_technique, functor->m_pass, blur.target, blur.clearAllowed)) {
        // The override lasts one pass: not one that never began.
        shader->m_blendOverride = 0;
        return false;
    }
    // The runtime pass is asked for only after BeginPassOnTarget has succeeded, since the offsets
    // belong to the vertex shader of the pass now current.
    if (S_POSTEFFECT_RUNTIME_PASS* runtime = shader->CurrentRuntimePass(); runtime && runtime->vertexShader)
        runtime->vertexShader->SetSampleOffsets(&blur.offsets[0][0], kStarTaps / 2);
    if (!shader->SetConstantByName("g_vStarWeight", blur.weights, sizeof blur.weights) ||
        !shader->SetConstantByName("g_fStarMergeWeight", &blur.mergeWeight, 4)) {
        shader->EndPass();
        return false;
    }
    // The source slot is set after the container's parameters, so nothing copied from there can
    // replace this blur's source, and before ApplyPassResources, so that the draw uses it.
    shader->CopyParameters(container);
    if (sourceId < shader->TextureCount()) shader->SetTextureSlot(sourceId, &blur.source->m_binding);
    shader->SetPassRects(nullptr, nullptr);
    shader->ApplyPassResources();
    shader->DrawPassQuad();
    shader->EndPass();
    return true;
}

// A parameter by semantic: absent leaves `out`; another type refuses.
bool StarReadValue(CPostEffectParamContainer* container, const char* semantic, std::uint32_t type, void* out,
                   std::uint32_t bytes) {
    // The default already in `out` survives a missing parameter, which counts as success. A held
    // value may be larger than `bytes`; only the leading part is copied.
    std::uint32_t size = 0, held = 0, count = 0;
    const void* value = container ? container->GetValueBySemantic(semantic, &size, &held, &count) : nullptr;
    if (!value) return true;
    if (held != type || size < bytes) return false;
    std::memcpy(out, value, bytes);
    return true;
}

// The list entry is looked up by the output id of the functor's own pass; null when the functor
// has no texture list or no shader is given.
CDX11Texture* StarOutput(const CPostEffectFunctor& functor, CPostEffectShader* shader) {
    return functor.m_textureList && shader ? functor.m_textureList->Find(shader->GetPassOutputId(functor.m_technique,
                                                                                                  functor.m_pass))
                                           : nullptr;
}

// The source's slot pointed at work targets during the blurs: the list's texture again.
void StarRestoreSource(CPostEffectShader* shader, std::uint32_t sourceId, CDX11Texture* source) {
    if (sourceId < shader->TextureCount()) shader->SetTextureSlot(sourceId, &source->m_binding);
}

// NaN fails both comparisons and is therefore refused.
bool StarInRange(float value) { return value >= 0.0f && value <= 1.0f; }

// About 0.474, the falloff exponent per tap in the first blur; the next two use 3.79 and 30.3.
float StarScale0() { return std::atan(0.3926991f) + 0.1f; }


} // namespace

// --- star ----------------------------------------------------------------------------

CPostEffectFunctorRenderStarBase::~CPostEffectFunctorRenderStarBase() {
    // Walks every slot instead of asking GetWorkTextureCount(), because a virtual call made here
    // would no longer reach a derived class's override.
    for (CDX11Texture*& t : m_work) PostEffectDropShared(t);
}

// Expects at least two floats. An argument 0 of 0, or one that reads as kPostEffectNone, keeps the
// current line count; a request for 100 lines becomes 64. The same number becomes the bound that
// later STAR_PARAM_LINE_NUM values are checked against.
void CPostEffectFunctorRenderStarBase::Configure(const float* arguments) {
    const std::uint32_t lines = PostEffectArgumentWord(arguments[0]);
    if (arguments[0] != 0.0f && lines != kPostEffectNone) m_maxLines = m_lineCount = std::min(lines, kLineLimit);
    m_sourceId = PostEffectArgumentWord(arguments[1]);
}

// An override of GetWorkTextureCount must stay between 2, which Execute needs, and the 8 slots of
// m_work.
bool CPostEffectFunctorRenderStarBase::Prepare(CPostEffect* postEffect, CPostEffectShader*,
                                               IPostEffectTextureCreator* creator, CDX11GraphicsDevice*) {
    return PostEffectCreateWorkTargets(postEffect, creator, m_sourceId, m_work, GetWorkTextureCount());
}

// The line number is ignored here, so all lines add up in one texture; an override can send each
// line elsewhere and combine them in Finish.
CDX11Texture* CPostEffectFunctorRenderStarBase::GetOutputTexture(std::uint32_t, CPostEffectShader* shader) {
    return StarOutput(*this, shader);
}

void CPostEffectFunctorRenderStarBase::SetPassBlend(CPostEffectShader* shader, bool enable, std::uint32_t word) {
    PostEffectSetPassBlend(shader, enable, word);
}

// Members double as defaults, so a parameter missing from the container keeps the value of the
// previous call. The line count goes through a signed local, which lets a negative number be
// refused before the cast. Zero lines are accepted: Execute then draws nothing and goes straight
// to Finish.
bool CPostEffectFunctorRenderStarBase::ReadStarParameters(CPostEffectParamContainer* container) {
    std::int32_t lines = static_cast<std::int32_t>(m_lineCount);
    if (!StarReadValue(container, "STAR_PARAM_LINE_NUM", kStarIntType, &lines, 4) ||
        !StarReadValue(container, "STAR_PARAM_LENGTH", kStarFloatType, &m_length, 4) ||
        !StarReadValue(container, "STAR_PARAM_ATTENUATION", kStarFloatType, &m_attenuation, 4) ||
        !StarReadValue(container, "STAR_PARAM_INCLINATION", kStarFloatType, &m_inclination, 4)) {
        return false;
    }
    if (lines < 0 || static_cast<std::uint32_t>(lines) > m_maxLines) return false;
    m_lineCount = static_cast<std::uint32_t>(lines);
    return m_length >= 0.0f && StarInRange(m_attenuation) && std::isfinite(m_inclination);
}

bool CPostEffectFunctorRenderStarBase::Execute(CPostEffectParamContainer* container,
                                               CDX11SynergisticGraphicsContext* context, CPostEffectShader* shader) {
    if (!shader || !m_textureList || !ReadStarParameters(container)) return false;
    CDX11Texture* source = m_textureList->Find(m_sourceId);
    CDX11Texture* output = GetOutputTexture(0, shader);
    // Checked before the first draw: the blurs need both work targets, and width and height are
    // divisors below.
    if (!source || !output || !m_work[0] || !m_work[1] || !source->m_binding.m_width || !source->m_binding.m_height)
        return false;
    // Tint per blur and tap, sliding from white towards the fringe colours as r goes 1, 2/3, 1/3.
    // The first blur gives 0.315 + 0.5 * 0.63 = 0.63 everywhere; in the third, the red of tap 2 is
    // 0.315 + 0.5 * (2/3 * 1.0 + 1/3 * 0.63), about 0.753. The fourth component stays 0.
    float colours[3][kStarTaps][4] = {};
    for (std::uint32_t p = 0; p < 3; ++p) {
        const float r = static_cast<float>(3 - p) / 3.0f;
        for (std::uint32_t s = 0; s < kStarTaps; ++s)
            for (int c = 0; c < 3; ++c)
                colours[p][s][c] = 0.315f + 0.5f * ((1.0f - r) * kStarFringe[s][c] + r * kStarWhite);
    }
    const float w = static_cast<float>(source->m_binding.m_width), h = static_cast<float>(source->m_binding.m_height);
    const float theta0 = m_inclination * 0.017453292f;
    for (std::uint32_t i = 0; i < m_lineCount; ++i) {
        float sine = 0.0f, cosine = 0.0f;
        // Lines are spread over the full circle and turned by the inclination, given in degrees:
        // four lines at 25 point to 25, 115, 205 and 295. Sine drives u and cosine v, so angle 0
        // runs along v.
        SinCos(static_cast<float>(i) * 6.2831855f / static_cast<float>(m_lineCount) + theta0, &sine, &cosine);
        // One step is 0.3 source texels per unit of length; dividing by width and height
        // separately keeps the angle true on images that are not square.
        float du = sine * 0.3f / w * m_length, dv = cosine * 0.3f / h * m_length, scale = StarScale0();
        m_pingPong = 0;
        S_STAR_BLUR blur{};
        blur.source = source;
        for (std::uint32_t p = 0; p < 3; ++p) {
            // The blurs write work 0, work 1, then the output, while reading the source, work 0
            // and work 1, so none of them reads the texture it is writing.
            blur.target = p == 2 ? GetOutputTexture(i, shader) : m_work[m_pingPong];
            blur.clearAllowed = p < 2 || i == 0;
            // Lines are averaged as they add up: with four lines each contributes a quarter.
            blur.mergeWeight = p == 2 ? 1.0f / static_cast<float>(m_lineCount) : 1.0f;
            for (std::uint32_t s = 0; s < kStarTaps; ++s) {
                // Falloff by distance, times a gain of 0.5, 1 or 1.5 for the three blurs. With
                // attenuation 0.95, tap 7 of the first blur gets 0.95^3.32 * 0.5, about 0.42.
                // Attenuation 0 still leaves tap 0 lit, since pow(0, 0) is 1.
                const float fall = std::pow(m_attenuation, static_cast<float>(s) * scale) *
                                   static_cast<float>(p + 1) * 0.5f;
                const float weight[4] = {colours[p][s][0] * fall, colours[p][s][1] * fall, colours[p][s][2] * fall,
                                         0.0f};
                StarSetTap(blur, s, static_cast<float>(s) * du, static_cast<float>(s) * dv, weight);
            }
            // Needed before every draw, because the blend override lasts for one pass only.
            SetPassBlend(shader, true, kStarAdditiveBlend);
            if (!StarDrawBlur(this, container, shader, m_sourceId, blur)) {
                StarRestoreSource(shader, m_sourceId, source);
                return false;
            }
            blur.source = blur.target;
            // Eight taps span 8 steps, so the next blur can space its taps 8 apart without leaving
            // gaps; the three together reach 7 + 56 + 448 = 511 steps. The falloff scale grows by
            // the same factor, which keeps the dimming per distance equal across blurs.
            du *= 8.0f;
            dv *= 8.0f;
            scale *= 8.0f;
            m_pingPong = 1 - m_pingPong;
        }
    }
    StarRestoreSource(shader, m_sourceId, source);
    return Finish(context, shader);
}

// --- anamorphic ------------------------------------------------------------------------

CPostEffectFunctorRenderAnamorphicStarBase::~CPostEffectFunctorRenderAnamorphicStarBase() {
    for (CDX11Texture*& t : m_work) PostEffectDropShared(t);
}

void CPostEffectFunctorRenderAnamorphicStarBase::Configure(const float* arguments) {
    m_sourceId = PostEffectArgumentWord(arguments[0]);
}

// At most 4 work targets fit in m_work, and Execute refuses to run without the first two.
bool CPostEffectFunctorRenderAnamorphicStarBase::Prepare(CPostEffect* postEffect, CPostEffectShader*,
                                                         IPostEffectTextureCreator* creator, CDX11GraphicsDevice*) {
    return PostEffectCreateWorkTargets(postEffect, creator, m_sourceId, m_work, GetWorkTextureCount());
}

CDX11Texture* CPostEffectFunctorRenderAnamorphicStarBase::GetOutputTexture(std::uint32_t, CPostEffectShader* shader) {
    return StarOutput(*this, shader);
}

void CPostEffectFunctorRenderAnamorphicStarBase::SetPassBlend(CPostEffectShader* shader, bool enable,
                                                              std::uint32_t word) {
    PostEffectSetPassBlend(shader, enable, word);
}

// All four attenuations must lie within 0 to 1, although the tap weights use only the first three.
// The comparison with 0 also refuses a NaN length.
bool CPostEffectFunctorRenderAnamorphicStarBase::ReadAnamorphicParameters(CPostEffectParamContainer* container) {
    if (!StarReadValue(container, "STAR_PARAM_ANAMORPHIC_LENGTH", kStarFloatType, &m_length, 4) ||
        !StarReadValue(container, "STAR_PARAM_ANAMORPHIC_ATTENUATION", kStarFloat4Type, m_attenuation, 16)) {
        return false;
    }
    for (float a : m_attenuation)
        if (!StarInRange(a)) return false;
    return m_length >= 0.0f;
}

bool CPostEffectFunctorRenderAnamorphicStarBase::Execute(CPostEffectParamContainer* container,
                                                         CDX11SynergisticGraphicsContext* context,
                                                         CPostEffectShader* shader) {
    if (!shader || !m_textureList || !ReadAnamorphicParameters(container)) return false;
    CDX11Texture* source = m_textureList->Find(m_sourceId);
    CDX11Texture* output = GetOutputTexture(0, shader);
    // Only the width is checked: the taps never move in v, so the height is not divided by.
    if (!source || !output || !m_work[0] || !m_work[1] || !source->m_binding.m_width) return false;
    const float w = static_cast<float>(source->m_binding.m_width);
    for (std::uint32_t d = 0; d < 2; ++d) {
        // Direction 0 steps to positive u, direction 1 to negative u. At width 1920 and length 20
        // the third blur steps 0.3 / 1920 * 20 * 64 = 0.2, so tap 4 at 0.8 is kept while taps 5 to
        // 7 are cut.
        float du = (d == 0 ? 0.3f : -0.3f) / w * m_length, scale = StarScale0();
        m_pingPong = 0;
        S_STAR_BLUR blur{};
        blur.source = source;
        for (std::uint32_t p = 0; p < 3; ++p) {
            blur.target = p == 2 ? GetOutputTexture(d, shader) : m_work[m_pingPong];
            // The second direction must keep what the first one drew, and each enters the output
            // at half weight.
            blur.clearAllowed = p < 2 || d == 0;
            blur.mergeWeight = p == 2 ? 0.5f : 1.0f;
            for (std::uint32_t s = 0; s < kStarTaps; ++s) {
                const float at = static_cast<float>(s) * scale;
                // Red, green and blue fade at their own rates, so unequal attenuations colour the
                // streak towards its ends. There is no fringe table or per-blur gain here; tap 0
                // weighs 0.63 in each blur.
                const float weight[4] = {std::pow(m_attenuation[0], at) * 0.63f, std::pow(m_attenuation[1], at) * 0.63f,
                                         std::pow(m_attenuation[2], at) * 0.63f, 0.0f};
                StarSetTap(blur, s, static_cast<float>(s) * du, 0.0f, weight);
            }
            SetPassBlend(shader, true, kStarAdditiveBlend);
            if (!StarDrawBlur(this, container, shader, m_sourceId, blur)) {
                StarRestoreSource(shader, m_sourceId, source);
                return false;
            }
            blur.source = blur.target;
            du *= 8.0f;
            scale *= 8.0f;
            m_pingPong = 1 - m_pingPong;
        }
    }
    // By now the slot holds the last work target that was read, so it is restored before Finish or
    // a later pass can use it.
    StarRestoreSource(shader, m_sourceId, source);
    return Finish(context, shader);
}

} // namespace fzgl
