/*
 * Renders two depth-of-field passes. The merge functor turns the camera into a table of weights
 * indexed by depth, then draws onto the input scene with only alpha writes enabled. The hexagonal
 * functor blurs along pairs of directions through two work targets and adds three groups of
 * results into two outputs. Both change colour write masks on the context and put them back when
 * done, so an early return added after such a change must restore them too.
 */
#include "engine/posteffect/PostEffectFunctorDOF.h"

#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathScalar.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectVertexShader.h"
#include "engine/shader/ShaderStateCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

constexpr std::uint32_t kDofFloatType = 21;
constexpr std::uint32_t kDofAdditiveBlend = 0x111100u;
constexpr float kDofThird = 2.0943952f; // 120 degrees

// A float parameter by semantic. `required`: absent refuses; else absent leaves `out`.
bool DofReadFloat(CPostEffectParamContainer* container, const char* semantic, float* out, bool required) {
    std::uint32_t size = 0, type = 0, count = 0;
    const void* value = container ? container->GetValueBySemantic(semantic, &size, &type, &count) : nullptr;
    // Only absence is forgiven for an optional parameter; one of the wrong type or under 4 bytes
    // refuses either way.
    if (!value) return !required;
    if (type != kDofFloatType || size < 4) return false;
    std::memcpy(out, value, 4);
    return true;
}

// Translates the three package formats whose device number differs; other values pass through
// unchanged.
std::uint32_t DofDeviceFormat(std::uint32_t packageFormat) {
    switch (packageFormat) {
    case 9: return 0;
    case 10: return 1;
    case 24: return 15;
    default: return packageFormat;
    }
}

// Colour is all or nothing: any saved colour bits give mask 7 and none gives 0. Alpha follows its
// own flag.
void DofGiveColorWrite(CDX11SynergisticGraphicsContext* context, std::uint32_t target, std::uint8_t bits,
                       std::uint8_t alpha) {
    RecordColorWrite(context, target, bits ? 7u : 0u, alpha != 0);
}

} // namespace

// --- merge -----------------------------------------------------------------------------

CPostEffectFunctorDOFMerge::~CPostEffectFunctorDOFMerge() {
    for (CDX11Texture*& t : m_tables) PostEffectDropShared(t);
}

bool CPostEffectFunctorDOFMerge::Prepare(CPostEffect*, CPostEffectShader* shader, IPostEffectTextureCreator*,
                                         CDX11GraphicsDevice* device) {
    for (CDX11Texture*& t : m_tables) PostEffectDropShared(t);
    const S_POSTEFFECT_TEXTURE_SIZE* info = shader ? shader->FindTextureInfo("texWeight") : nullptr;
    // A package without this texture is valid: no tables are made and PrepareWeights leaves out
    // the weight step.
    if (!info) return true;
    if (!device || info->width == 0 || info->height == 0) return false;
    // Two tables of equal size are made, so that Execute can alternate between them.
    for (CDX11Texture*& t : m_tables) {
        t = device->CreateShaderTexture(info->width, info->height, 1, DofDeviceFormat(info->format), 1);
        if (!t) return false;
    }
    return true;
}

// Fills one row in which texel i stands for depth i / (count - 1). Depth becomes a distance, the
// distance a blur size, and that a byte: about 127 in focus, falling towards 0 in front of the
// focus and rising towards 255 behind it.
void CPostEffectFunctorDOFMerge::FillWeightTable(std::uint8_t* texels, std::uint32_t count,
                                                 std::uint32_t bytesPerTexel, const S_DOF_CAMERA& c, float height,
                                                 float z0, float z1) {
    const float t = std::tan(c.fov * 0.5f);
    const float n = c.nearZ, f = c.farZ, d = c.focus;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A table of one texel has only the near end.
        const float z = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        // Inverts the perspective depth: z0 gives the near distance and z1 the far one. With near
        // 1, far 100 and a depth range of 0 to 1, z = 0.5 gives 1 / 0.505, about 1.98.
        const float dist = 1.0f / (z * (n - f) / (n * f * (z1 - z0)) + (1.0f + (f - n) * z0 / ((z1 - z0) * f)) / n) +
                           1e-5f;
        // The small term added keeps 1 / blur finite at the exact focus distance.
        const float blur = std::fabs(1.0f - d / dist) * (height * c.aperture) / (d * 2.0f * t) + 1e-5f;
        const float w = std::clamp(1.0f / blur, 0.0f, 1.0f);
        const float s = dist - d > 0.0f ? 1.0f : -1.0f;
        // A blur of 1 or less gives w = 1 and 127.5, stored as 127. A blur of 4 gives w = 0.25, so
        // 223 behind the focus and 31 in front of it.
        const float v = ((1.0f - w) * 0.5f * s + 0.5f) * 255.0f;
        // Degenerate cameras (no depth range, near at 0 or at far) are drawn in focus.
        const std::uint8_t texel = std::isfinite(v) ? static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)) : 127;
        // Every byte of the texel gets the same value, so the table reads alike with one or four
        // bytes per texel.
        std::memset(texels + std::uint64_t{i} * bytesPerTexel, texel, bytesPerTexel);
    }
}

// Writes and binds the current weight table, if there is one, then saves target 0's write mask and
// turns its colour off. With a table, all five camera parameters are required.
bool CPostEffectFunctorDOFMerge::PrepareWeights(CPostEffectParamContainer* container,
                                                CDX11SynergisticGraphicsContext* context, CPostEffectShader* shader) {
    if (CDX11Texture* table = m_tables[m_currentTable]) {
        S_DOF_CAMERA camera{};
        if (!DofReadFloat(container, "CAMERA_PARAM_EYE_TO_AT_LENGTH", &camera.focus, true) ||
            !DofReadFloat(container, "CAMERA_PARAM_FOV", &camera.fov, true) ||
            !DofReadFloat(container, "CAMERA_PARAM_APERTURE", &camera.aperture, true) ||
            !DofReadFloat(container, "CAMERA_PARAM_NEAR", &camera.nearZ, true) ||
            !DofReadFloat(container, "CAMERA_PARAM_FAR", &camera.farZ, true)) {
            return false;
        }
        const CDX11Surface* back = context->m_device ? context->m_device->GetBackBufferSurface(0) : nullptr;
        S_VIEWPORT viewport{};
        context->GetViewport(&viewport);
        // The height scales the blur. It comes from the back buffer, or from the viewport when
        // there is none, and the shader's override size may replace it.
        std::uint32_t width = back ? back->m_width : viewport.width, height = back ? back->m_height : viewport.height;
        shader->GetOverrideSize(&width, &height);
        const std::uint32_t format = table->GetFormatKind();
        const std::uint32_t bytesPerTexel = format == 15 || format == 24 ? 1u : 4u;
        void* bits = nullptr;
        const std::uint32_t pitch = table->LockRect(&bits, 0, 3);
        const std::uint32_t count = m_tables[0]->m_binding.m_width;
        // The row must fit in the pitch: 256 texels of 4 bytes need at least 1024.
        if (bits && pitch >= std::uint64_t{count} * bytesPerTexel) {
            FillWeightTable(static_cast<std::uint8_t*>(bits), count, bytesPerTexel, camera,
                            static_cast<float>(height), viewport.minDepth, viewport.maxDepth);
        }
        if (bits) table->UnlockRect(0);
        if (!container->SetTexture("texWeight", &table->m_binding)) return false;
    }
    // Every refusal lies above this point, so Execute has no mask to restore when this method
    // returns false.
    m_savedColourBits = context->m_states.colorWrite[0];
    m_savedAlpha = context->m_states.alphaWrite[0];
    RecordColorWrite(context, 0, 0, true);
    return true;
}

// The target is the input scene itself, which is why Execute has its colour writes turned off
// before this runs.
bool CPostEffectFunctorDOFMerge::Render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                        CPostEffectShader* shader) {
    CDX11Texture* scene = m_textureList ? m_textureList->FindBySemantic("INPUT_SCENE") : nullptr;
    if (!shader || !scene || !shader->BeginPassOnTarget(this, m_technique, m_pass, scene, false)) return false;
    const bool ok = PrepareBegunPass(container, context, shader);
    return FinishBegunPass(shader, ok);
}

bool CPostEffectFunctorDOFMerge::Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                         CPostEffectShader* shader) {
    if (!context || !shader || !m_textureList || !m_textureList->FindBySemantic("INPUT_SCENE")) return false;
    if (!PrepareWeights(container, context, shader)) return false;
    const bool ok = Render(container, context, shader);
    // The tables swap only after a successful run, so the next run does not overwrite the table
    // this one has just drawn with.
    if (ok) m_currentTable = 1 - m_currentTable;
    // The scene's colour is written again whatever the pass did.
    DofGiveColorWrite(context, 0, m_savedColourBits, m_savedAlpha);
    return ok;
}

// --- hexagonal blur --------------------------------------------------------------------

CPostEffectFunctorRenderHexDOFBase::~CPostEffectFunctorRenderHexDOFBase() {
    for (CDX11Texture*& t : m_work) PostEffectDropShared(t);
}

// These words serve both as ids for the texture list and as texture slot numbers in the shader,
// hence the checks against TextureCount.
void CPostEffectFunctorRenderHexDOFBase::Configure(const float* arguments) {
    m_secondOutput = PostEffectArgumentWord(arguments[0]);
    m_sourceA = PostEffectArgumentWord(arguments[1]);
    m_sourceB = PostEffectArgumentWord(arguments[2]);
}

// Needs Configure to have run, because the work targets are made from m_sourceA.
bool CPostEffectFunctorRenderHexDOFBase::Prepare(CPostEffect* postEffect, CPostEffectShader*,
                                                 IPostEffectTextureCreator* creator, CDX11GraphicsDevice*) {
    return PostEffectCreateWorkTargets(postEffect, creator, m_sourceA, m_work, GetWorkTextureCount());
}

// The group number is ignored here and in GetSecondOutputTexture, so all three groups add into the
// same two textures.
CDX11Texture* CPostEffectFunctorRenderHexDOFBase::GetOutputTexture(std::uint32_t, CPostEffectShader* shader) {
    return m_textureList && shader ? m_textureList->Find(shader->GetPassOutputId(m_technique, m_pass)) : nullptr;
}

CDX11Texture* CPostEffectFunctorRenderHexDOFBase::GetSecondOutputTexture(std::uint32_t, CPostEffectShader*) {
    return m_textureList ? m_textureList->Find(m_secondOutput) : nullptr;
}

void CPostEffectFunctorRenderHexDOFBase::SetPassBlend(CPostEffectShader* shader, bool enable, std::uint32_t word) {
    PostEffectSetPassBlend(shader, enable, word);
}

// Both parameters are optional; an absent one keeps the value the functor already holds.
bool CPostEffectFunctorRenderHexDOFBase::ReadHexDofParameters(CPostEffectParamContainer* container) {
    return DofReadFloat(container, "HEX_DOF_PARAM_INCLINATION", &m_inclination, false) &&
           DofReadFloat(container, "HEX_DOF_PARAM_SCALE", &m_scale, false);
}

// Checks what Render uses without testing: source A with a non-zero size, which Render divides by,
// both work targets and both outputs. Source B may be missing.
bool CPostEffectFunctorRenderHexDOFBase::ShouldRun(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                                   CPostEffectShader* shader) {
    const CDX11Texture* a = m_textureList ? m_textureList->Find(m_sourceA) : nullptr;
    if (!context || !a || !a->m_binding.m_width || !a->m_binding.m_height || !m_work[0] || !m_work[1] ||
        !GetOutputTexture(0, shader) || !GetSecondOutputTexture(0, shader)) {
        return false;
    }
    for (std::uint32_t t = 0; t < 2; ++t) {
        m_savedWrites[2 * t] = context->m_states.colorWrite[t];
        m_savedWrites[2 * t + 1] = context->m_states.alphaWrite[t];
    }
    // The blur draws into two targets at once, so target 1 borrows target 0's mask. Nothing has
    // been changed when the checks above refuse.
    DofGiveColorWrite(context, 1, m_savedWrites[0], m_savedWrites[1]);
    return true;
}

void CPostEffectFunctorRenderHexDOFBase::RestoreTarget1(CDX11SynergisticGraphicsContext* context) {
    DofGiveColorWrite(context, 1, m_savedWrites[2], m_savedWrites[3]);
}

void CPostEffectFunctorRenderHexDOFBase::RestoreSources(CPostEffectShader* shader, CDX11Texture* a, CDX11Texture* b) {
    // The slots pointed at work targets during the blurs: the list's textures again.
    if (m_sourceA < shader->TextureCount()) shader->SetTextureSlot(m_sourceA, &a->m_binding);
    if (b && m_sourceB < shader->TextureCount()) shader->SetTextureSlot(m_sourceB, &b->m_binding);
}

bool CPostEffectFunctorRenderHexDOFBase::AfterRun(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                                  CPostEffectShader*) {
    RestoreTarget1(context);
    return true;
}

// Makes six draws, two for each of three groups. The first blurs the sources into the work
// targets, the second blurs those into the outputs along a direction 120 degrees further on. With
// no inclination the groups use 0 and 120, 120 and 240, and 240 and 360 degrees.
bool CPostEffectFunctorRenderHexDOFBase::Render(CPostEffectParamContainer* container,
                                                CDX11SynergisticGraphicsContext* context, CPostEffectShader* shader) {
    // Every failure puts target 1's mask back: the default run skips AfterRun then.
    if (!ReadHexDofParameters(container)) {
        RestoreTarget1(context);
        return false;
    }
    CDX11Texture* a = m_textureList->Find(m_sourceA);
    CDX11Texture* b = m_textureList->Find(m_sourceB);
    const float w = static_cast<float>(a->m_binding.m_width), h = static_cast<float>(a->m_binding.m_height);
    const float theta0 = m_inclination * 0.017453292f;
    for (std::uint32_t g = 0; g < 3; ++g) {
        const float base = static_cast<float>(g) * kDofThird + theta0;
        CDX11Texture* inputs[2] = {a, b};
        for (std::uint32_t k = 0; k < 2; ++k) {
            float sine = 0.0f, cosine = 0.0f;
            SinCos(base + static_cast<float>(k) * kDofThird, &sine, &cosine);
            // Dividing by the size of source A makes the offsets count in its texels. At angle 0
            // the step is purely vertical, 1 / h.
            const float du = sine / w, dv = cosine / h;
            CDX11Texture* targets[2] = {k == 0 ? m_work[0] : GetOutputTexture(g, shader),
                                        k == 0 ? m_work[1] : GetSecondOutputTexture(g, shader)};
            float offsets[4][4];
            // Eight samples lie on one side of the pixel, 0.5 to 7.5 steps away times the scale,
            // packed two to a vector. Sample 5 goes to offsets[2][2] and [2][3] at 5.5 steps.
            for (std::uint32_t j = 0; j < 8; ++j) {
                const float along = (static_cast<float>(j) + 0.5f) * m_scale;
                offsets[j / 2][(j % 2) * 2] = du * along;
                offsets[j / 2][(j % 2) * 2 + 1] = dv * along;
            }
            SetPassBlend(shader, true, kDofAdditiveBlend);
            // The last argument is false only for the second draw of groups 1 and 2, whose outputs
            // already hold earlier groups that the additive blend must build on.
            if (!shader->BeginPass(this, m_technique, m_pass, targets, 2, !(k == 1 && g > 0))) {
                // The pass never began, so there is no EndPass to call and the blend override is
                // cleared by hand.
                shader->m_blendOverride = 0;
                RestoreTarget1(context);
                RestoreSources(shader, a, b);
                return false;
            }
            if (S_POSTEFFECT_RUNTIME_PASS* runtime = shader->CurrentRuntimePass(); runtime && runtime->vertexShader)
                runtime->vertexShader->SetSampleOffsets(&offsets[0][0], 4);
            // Three groups add up in the outputs, so each counts a third there; the draws into the
            // work targets keep full weight.
            const float weight = k == 1 ? 1.0f / 3.0f : 1.0f;
            if (!shader->SetConstantBySemantic("HEX_DOF_PARAM_RENDER_WEIGHT", &weight, 4)) {
                shader->EndPass();
                RestoreTarget1(context);
                RestoreSources(shader, a, b);
                return false;
            }
            shader->CopyParameters(container);
            // The slots are pointed at this draw's inputs after the container's parameters are
            // copied and before the resources are applied.
            if (m_sourceA < shader->TextureCount()) shader->SetTextureSlot(m_sourceA, &inputs[0]->m_binding);
            if (m_sourceB < shader->TextureCount() && inputs[1])
                shader->SetTextureSlot(m_sourceB, &inputs[1]->m_binding);
            shader->SetPassRects(nullptr, nullptr);
            shader->ApplyPassResources();
            shader->DrawPassQuad();
            shader->EndPass();
            // What the first draw wrote is what the second one reads. The next group starts again
            // from the sources.
            inputs[0] = targets[0];
            inputs[1] = targets[1];
        }
    }
    RestoreSources(shader, a, b);
    return Finish(context, shader);
}

} // namespace fzgl
