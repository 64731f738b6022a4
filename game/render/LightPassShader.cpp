/*
 * Gathers the textures, matrices and camera terms of a light pass and hands them to the shader's
 * constants when the pass is applied. The setters only record state: some also set a parameter
 * word, which picks the shader variant, and a mirror of that word, which Apply reads to decide
 * which constants to fill. Apply resolves the variant first, then binds textures and constants,
 * and leaves the rest to the base class. The matrices live in this object and the constant set
 * points at them, so they change through StoreMatrix, which also marks them dirty.
 */
#include "game/render/LightPassShader.h"

#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/SceneInputs.h"

#include <cmath>
#include <cstring>

using namespace fzgl;

namespace {

// Type codes are (value type << 8) | stage mask: bit 0 vertex, bit 1 pixel.
constexpr S_SHADER_CONSTANT_DESC kLightNames[kLightConstants] = {
    {"mL2V", 0x01, kShaderMatrix, 0, 0},       {"mV2P", 0x01, kShaderMatrix, 0, 0},
    {"mV2W", 0x02, kShaderMatrix, 0, 0},       {"uvOffset", 0x02, kShaderFloat4, 0, 0},
    {"vCamRange", 0x02, kShaderFloat4, 0, 0},  {"vViewAngle", 0x03, kShaderFloat2, 0, 0},
    {"mV2Cs", 0x02, kShaderMatrix, 0, 0},      {"uvAnimation", 0x02, kShaderFloat2, 0, 0},
    {"fOccPower", 0x02, kShaderFloat, 0, 0},   {"fViewForward", 0x02, kShaderFloat, 0, 0},
    {"vCubeLit", 0x02, kShaderFloat4, 0, 0},   {"fCubeShadow", 0x02, kShaderFloat, 0, 0}};
// The rows stand in the order of E_LIGHT_PASS_CONSTANT, because Apply addresses the constants by
// those numbers. A new constant goes at the same place in both.
constexpr CShaderConstantTable kLightTable{nullptr, 0, kLightConstants, kLightNames};

constexpr float kScrollSpeed = 0.01f;
const Matrix44 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The constant set reads the matrix straight from `store`, so a change has to be marked by hand or
// the old upload stays in use. An equal matrix costs no upload.
void StoreMatrix(CShaderConstantSet* set, std::uint32_t index, Matrix44* store, const Matrix44& value) {
    if (MatrixEquals(*store, value)) return;
    *store = value;
    set->MarkDirty(index);
}

} // namespace

const CShaderConstantTable* CLightPassShader::ConstantTable() { return &kLightTable; }

// With a start of 10 and an end of 30 the scale is 0.05 and the offset 1.5, so offset - distance *
// scale is 1 at 10 and 0 at 30.
void LightPassFadeTerms(float start, float end, float* scale, float* offset) {
    const float span = end - start;
    // Equal ends would divide by zero and turn every lit pixel into NaN: no fade instead.
    *scale = span > 0.0f ? 1.0f / span : 0.0f;
    *offset = span > 0.0f ? end / span : 0.0f;
}

CLightPassShader::~CLightPassShader() { m_textures.Drop(); }

void CLightPassShader::Destroy() {
    // The reset comes before the base's Destroy because it still writes to the constant set and
    // the parameter words.
    ResetLightPassShader();
    CShader::Destroy();
}

void CLightPassShader::ResetLightPassShader() {
    m_textures.Drop();
    m_alternativeFormat = 0;
    m_matrixA = m_matrixB = kIdentity;
    if (CShaderConstantSet* set = m_constantSet) {
        // Ties these four constants to the members that StoreMatrix writes. The set keeps the
        // addresses, so the stores must stay where they are as long as the set is in use.
        set->BindExternal(kLightL2V, &m_l2vStore, sizeof m_l2vStore);
        set->BindExternal(kLightV2P, &m_v2pStore, sizeof m_v2pStore);
        set->BindExternal(kLightV2W, &m_v2wStore, sizeof m_v2wStore);
        set->BindExternal(kLightV2Cs, &m_v2csStore, sizeof m_v2csStore);
    }
    // The words and the mirrors below must be cleared together; otherwise Apply would fill
    // constants for a variant that is no longer chosen.
    for (std::uint32_t w : {kLightWordMode, kLightWordDepthFade, kLightWordProjection, kLightWordOcclusion})
        SetDesiredParameterWord(this, w, 0);
    m_mode = 0;
    m_depthFade = m_projection = m_occlusionPowerOn = 0;
    m_cubeShadowOn = 0;
}

bool CLightPassShader::Setup() {
    if (!CShader::Setup()) return false;
    ResetLightPassShader();
    return true;
}

void CLightPassShader::SetupSamplers(S_SAMPLER_BLOCK* block) {
    CShader::SetupSamplers(block);
    m_textures.RecordSlots(this, kFirstResource);
}

bool CLightPassShader::Begin() {
    if (!CShader::Begin()) return false;
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    return true;
}

void CLightPassShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    // Ids 128 to 135 become slots 0 to 7 of this class's own textures, so the cube at 131 is slot
    // 3 and the stage texture at 135 is slot 7. Other ids belong to the base.
    if (id < kFirstResource || id >= kFirstResource + kResources) {
        CShader::SetResource(id, texture, owner);
        return;
    }
    m_textures.Set(id - kFirstResource, texture, owner, false);
}

bool CLightPassShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    for (std::uint32_t w : {kLightWordMode, kLightWordDepthFade, kLightWordProjection, kLightWordOcclusion}) {
        if (ParameterBlockWord(this, candidate, w) != ParameterBlockWord(this, desired, w)) return false;
    }
    return true;
}

void CLightPassShader::Apply() {
    S_VIEWPORT viewport{};
    if (m_context) m_context->GetViewport(&viewport);
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    m_textures.Bind(this, kFirstResource, m_alternativeFormat, kOwnFormat);
    CShaderConstantSet* set = m_constantSet;
    if (set && m_stateManager) {
        // Only mode 2 uses the vertex matrices, so other modes leave the stored ones as they are.
        if (m_mode == 2) {
            StoreMatrix(set, kLightL2V, &m_l2vStore, m_matrixA);
            StoreMatrix(set, kLightV2P, &m_v2pStore, m_matrixB);
        }
        const float w = static_cast<float>(m_gbufferWidth), h = static_cast<float>(m_gbufferHeight);
        // The viewport as a fraction of the G-buffer: a 1280 wide viewport in a 1600 wide surface
        // gives 0.8. A size of 0 gives 0 instead of a division by zero.
        const float uv[4] = {w > 0 ? viewport.x / w : 0.0f, h > 0 ? viewport.y / h : 0.0f,
                             w > 0 ? viewport.width / w : 0.0f, h > 0 ? viewport.height / h : 0.0f};
        SetConstantVectorCached(set, kLightUvOffset, uv);
        const S_CAMERA& camera = CurrentViewCamera(this);
        Matrix44 inverseView;
        Matrix44InverseCopy(&inverseView, &camera.view);
        StoreMatrix(set, kLightV2W, &m_v2wStore, inverseView);
        // Half the view's height and width at distance 1. A vertical field of 90 degrees with an
        // aspect of 1.78 gives 1.78 and 1.
        const float t = std::tan(camera.fieldOfView * 0.5f);
        const float angle[2] = {t * camera.aspect, t};
        SetShaderParamFloat2(set, kLightViewAngle, angle);
        // The sign of view z in front of the eye: the engine's cameras look down -z (their
        // projection's w is -z), a left-handed one down +z.
        SetShaderParamFloat(set, kLightViewForward, camera.projection.m[2][3] < 0.0f ? -1.0f : 1.0f);
        const float n = camera.nearDistance, f = camera.farDistance, d = viewport.maxDepth;
        float scale = 0.0f, offset = 0.0f;
        LightPassFadeTerms(m_fadeStart, m_fadeEnd, &scale, &offset);
        // The first two terms turn a stored depth back into a distance. With near 1, far 101 and a
        // maximum depth of 1 they are -1.01 and 1.01, and 1.01 / (1.01 - depth) is 1 at depth 0
        // and 101 at depth 1.
        const float range[4] = {f * d / (n - f), n * f * d / (f - n), scale, offset};
        SetConstantVectorCached(set, kLightCamRange, range);
        if (m_projection) {
            Matrix44 v2cs;
            // From view space to the world, then from the world to the projected texture; the
            // order of the factors matters.
            Matrix44Product(&v2cs, &inverseView, &m_stageProjection);
            StoreMatrix(set, kLightV2Cs, &m_v2csStore, v2cs);
            const S_FLOAT4 clock = EngineTimer(this);
            // Wrapping both the inner and the outer term keeps the offset small however long the
            // clock has run, so the scroll does not lose float precision. Both axes get the same
            // value, which makes the texture slide diagonally.
            const float u = SignedFrac(kScrollSpeed * clock.x + SignedFrac(kScrollSpeed * clock.z) * clock.y);
            const float animation[2] = {u, u};
            SetShaderParamFloat2(set, kLightUvAnimation, animation);
        }
        if (m_occlusionPowerOn) SetShaderParamFloat(set, kLightOccPower, m_occlusionPower);
        // Written even when the shadow is off, since the constant would otherwise keep the 1 of an
        // earlier light. The cube's own terms matter only while it is on.
        SetShaderParamFloat(set, kLightCubeShadow, m_cubeShadowOn != 0 ? 1.0f : 0.0f);
        if (m_cubeShadowOn != 0) SetConstantVectorCached(set, kLightCubeLit, &m_cubeLit.x);
    }
    CShader::Apply();
}

void SetLightPassDepthTexture(CLightPassShader* shader, const S_TEXTURE_BINDING* texture, CResource* owner,
                              std::uint32_t format) {
    if (!shader) return;
    shader->SetResource(CLightPassShader::kFirstResource, texture, owner);
    shader->m_alternativeFormat = format;
}

void SetLightPassMode(CLightPassShader* shader, std::uint32_t mode) {
    if (!shader) return;
    // The word picks the variant and the mirror tells Apply which matrices to fill, so neither may
    // be set alone.
    SetDesiredParameterWord(shader, kLightWordMode, mode);
    shader->m_mode = mode;
}

void SetLightPassCubeShadow(CLightPassShader* shader, const S_TEXTURE_BINDING* cube, CResource* owner,
                            const Vector4& lit) {
    if (!shader) return;
    shader->SetResource(CLightPassShader::kCubeResource, cube, owner);
    shader->m_cubeLit = lit;
    // The shadow needs both the cube and its owner; with either one null the flag goes to 0.
    shader->m_cubeShadowOn = cube != nullptr && owner != nullptr ? 1 : 0;
}

void BindLightPassStageTexture(CLightPassShader* shader, CDX11TexContext* set, std::int32_t index) {
    if (!shader) return;
    if (!set) {
        shader->SetResource(CLightPassShader::kStageResource, nullptr, nullptr);
        return;
    }
    const bool inside = index >= 0 && static_cast<std::uint32_t>(index) < set->m_count;
    shader->SetResource(CLightPassShader::kStageResource, inside ? set->Slot(static_cast<std::uint32_t>(index)) : nullptr,
                        set);
}
