/*
 * Turns an ocean and a view into the textures, matrices and constants of the ocean shaders.
 * SetupForOcean runs first: it takes references to the sea's textures, derives the reflection,
 * refraction and effect cameras, writes the look constants and sets the vertex input. Apply then
 * places the textures in consecutive pending slots and picks the normal-map frame from the time
 * stored during that setup. The statistical form adds a surface texture and twelve more constants
 * in front of the same steps. Matrix rows live in the shader and are bound once in Setup, so later
 * changes only mark them dirty.
 */
#include "engine/environment/OceanShader.h"

#include "engine/environment/StatisticalOcean.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/model/WaterCameras.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Stages: 1 vertex, 2 pixel, 3 both; a count of 3 is a three-row matrix.
const S_SHADER_CONSTANT_DESC kOceanNames[COceanShader::kOceanConstantCount] = {
    {"vCameraPos", 3, kShaderFloat3, 0, 0},      {"clOceanColorV", 2, kShaderFloat3, 0, 0},
    {"clOceanColorH", 2, kShaderFloat3, 0, 0},   {"clOceanDiffuse", 2, kShaderFloat3, 0, 0},
    {"vNormalParam", 3, kShaderFloat3, 0, 0},    {"mRlW2T", 2, kShaderFloat4, 3, 0},
    {"vRlParam", 2, kShaderFloat3, 0, 0},        {"mRrW2T", 3, kShaderFloat4, 3, 0},
    {"vRrParam", 3, kShaderFloat4, 0, 0},        {"vD2Z", 3, kShaderFloat2, 0, 0},
    {"mEffectW2T", 1, kShaderFloat4, 3, 0},      {"vRrCameraPos", 3, kShaderFloat4, 0, 0},
    {"vRrCameraDir", 3, kShaderFloat4, 0, 0},    {"vHeightMaskUV", 3, kShaderFloat4, 0, 0},
    {"fWaterLevel", 1, kShaderFloat, 0, 0},      {"vAlbedoColor", 2, kShaderFloat4, 0, 0},
    {"vReflectance", 2, kShaderFloat4, 0, 0},    {"fRrRefractiveIndex", 2, kShaderFloat, 0, 0},
    {"fRrTransparency", 2, kShaderFloat, 0, 0},
};
// The base table starts at index 0 and has no parent. A name's position here is its constant
// index, so names and the shader's enum must keep the same order.
const CShaderConstantTable kOceanTable{nullptr, 0, COceanShader::kOceanConstantCount, kOceanNames};
const S_SHADER_CONSTANT_DESC kStatisticalNames[12] = {
    {"vCameraDirXZ", 3, kShaderFloat4, 0, 0},   {"vSurfaceUVScale", 1, kShaderFloat4, 0, 0},
    {"vSurfaceUVOffset", 1, kShaderFloat2, 0, 0}, {"vWaveDirect", 1, kShaderFloat4, 0, 0},
    {"vWaveParameter", 1, kShaderFloat4, 0, 0}, {"vWaveParameter2", 1, kShaderFloat4, 0, 0},
    {"vWaveFigure", 1, kShaderFloat4, 0, 0},    {"vWaveCurveSin", 1, kShaderFloat4, 0, 0},
    {"vWaveCurveCos", 1, kShaderFloat4, 0, 0},  {"vWaveNoiseTextureParam", 1, kShaderFloat4, 0, 0},
    {"vSurfaceColorScale", 2, kShaderFloat4, 0, 0}, {"vWaveParam", 2, kShaderFloat2, 0, 0},
};
// Chained behind the base table: its first index is the base count, so the twelve names follow on
// without overlapping it.
const CShaderConstantTable kStatisticalTable{&kOceanTable, COceanShader::kOceanConstantCount, 12, kStatisticalNames};

// Refraction bends the view by water's own index, whatever the ocean's look says.
constexpr float kOceanWaterIndex = 1.33299f;
constexpr float kOceanDegrees = 0.017453292f;

// A missing texture becomes a null binding, which clears the slot it is put in.
const S_TEXTURE_BINDING* OceanTextureBinding(const CDX11Texture* texture) {
    return texture ? &texture->m_binding : nullptr;
}

void SetOceanFloat3(CShaderConstantSet* set, std::uint32_t index, float x, float y, float z) {
    const float v[3] = {x, y, z};
    SetShaderParamFloat3(set, index, v);
}
void SetOceanFloat4(CShaderConstantSet* set, std::uint32_t index, const Vector4& v) {
    SetConstantVectorCached(set, index, &v.x);
}

// The three bound rows of a camera's world-to-texture matrix, dirty only when they change.
void StoreOceanTextureRows(CShaderConstantSet* set, std::uint32_t index, Matrix44* matrix, Vector4 rows[3],
                           const Matrix44& viewProjection) {
    // The matrix is rebuilt on each call, but the rows are compared as bytes before they are
    // copied. A camera that stands still therefore causes no upload. The copy goes into the same
    // array that Setup bound, never into a new one.
    BuildOceanWorldToTexture(matrix, viewProjection);
    Vector4 next[3];
    GetOceanTextureRows(*matrix, next);
    if (std::memcmp(next, rows, sizeof next) == 0) return;
    std::memcpy(rows, next, sizeof next);
    if (set) set->MarkDirty(index);
}

float OceanLength3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

} // namespace

// The frame of a looping animation, or -1 when there are no frames or the rate is not positive.
// Four frames at rate 2 loop every 2 seconds: at time 3.2 the remainder is 1.2, times 2 gives 2.4,
// hence frame 2.
std::int32_t SelectOceanNormalFrame(float time, std::uint32_t count, float rate) {
    if (count == 0 || !(rate > 0.0f)) return -1;
    const float frame = std::trunc(std::fmod(time, static_cast<float>(count) / rate) * rate);
    // Also catches a negative or NaN time, which would otherwise turn into a bad index.
    if (!(frame > 0.0f)) return 0;
    // Rounding in fmod and the product can land on count itself, so the result is held at the last
    // frame.
    return frame >= static_cast<float>(count - 1) ? static_cast<std::int32_t>(count - 1) : static_cast<std::int32_t>(frame);
}

// Folds the step from clip space to texture space into the matrix: after the division by w, u = (x
// + 1) / 2 and v = (1 - y) / 2. The top left corner (-1, 1) becomes (0, 0) and the bottom right
// (1, -1) becomes (1, 1). The caller's matrix is not changed.
void BuildOceanWorldToTexture(Matrix44* out, const Matrix44& vp) {
    Matrix44 m = vp;
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] = vp.m[r][0] * 0.5f + vp.m[r][3] * 0.5f;
        m.m[r][1] = vp.m[r][1] * -0.5f + vp.m[r][3] * 0.5f;
    }
    *out = m;
}

// Takes columns 0, 1 and 3, that is u, v and w; depth is not needed for a projected lookup. Each
// column is laid out as a row, so the shader gets a component from one dot product with the
// position.
void GetOceanTextureRows(const Matrix44& m, Vector4 rows[3]) {
    const int columns[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        const int c = columns[i];
        rows[i] = Vector4{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]};
    }
}

// Starts from the refracted camera that the helper builds, then fits its near and far planes to
// the water. The near plane moves out towards the highest wave, and the far plane is chosen to
// reach what the view itself sees at its far distance.
void BuildOceanRefractionCamera(CCamera* out, const S_CAMERA& view, float level, float maxWave, float fovScale) {
    BuildRefractedCameraAtHeight(out, view, level, fovScale);
    const Vector4 eye = out->eye, target = out->target;
    float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    const float length = OceanLength3(dx, dy, dz);
    if (length > 0.0f) dx /= length, dy /= length, dz /= length;
    float down = -dy;
    // Rounding may leave the cosine slightly outside -1 to 1, where acos gives NaN.
    down = down < -1.0f ? -1.0f : (down > 1.0f ? 1.0f : down);
    // Measured from straight down: 0 looks at the sea bed, pi / 2 at the horizon.
    const float angle = std::acos(down);
    // Height above the highest crest rather than the still level, so that waves are not cut by the
    // near plane.
    const float height = eye.y - (level + maxWave);
    const float fov = view.fieldOfView * fovScale;
    // These stay in force when the eye is below the crests or the frustum's lower edge does not
    // point downwards.
    float nearPlane = view.nearDistance, farPlane = view.farDistance * kOceanWaterIndex;
    // angle - fov / 2 is the lower edge of the frustum. With a field of 60 degrees and an angle of
    // 100 it is 70, under 90, so that edge still meets the water.
    if (height > 0.0f && angle - fov / 2 < 1.5707964f) {
        // The half angle to a corner of the image, along the diagonal, which is wider than fov /
        // 2.
        const float g = std::atan(std::sqrt(view.aspect * view.aspect + 1.0f) * std::tan(fov / 2));
        // height / cos(angle - g) is the length of the corner ray down to the crests, and cos(g)
        // projects it on the view axis. Looking straight down the two cosines cancel and the near
        // plane is exactly the height.
        nearPlane = std::cos(g) * height / std::cos(angle - g);
        // The top centre of the view's far plane, measured along the bent direction.
        float vx = view.target.x - view.eye.x, vy = view.target.y - view.eye.y, vz = view.target.z - view.eye.z;
        const float vl = OceanLength3(vx, vy, vz);
        if (vl > 0.0f) vx /= vl, vy /= vl, vz /= vl;
        // The view's up vector need not be square to its direction, so the part along the
        // direction is taken out and the rest scaled to length 1.
        const float upDot = view.up.x * vx + view.up.y * vy + view.up.z * vz;
        float ux = view.up.x - upDot * vx, uy = view.up.y - upDot * vy, uz = view.up.z - upDot * vz;
        const float ul = OceanLength3(ux, uy, uz);
        if (ul > 0.0f) ux /= ul, uy /= ul, uz /= ul;
        // Half the height of the view's far plane, from its centre to its top edge.
        const float rise = view.farDistance * std::tan(view.fieldOfView / 2);
        const float px = view.eye.x + vx * view.farDistance + ux * rise;
        const float py = view.eye.y + vy * view.farDistance + uy * rise;
        const float pz = view.eye.z + vz * view.farDistance + uz * rise;
        farPlane = (px - eye.x) * dx + (py - eye.y) * dy + (pz - eye.z) * dz;
    }
    out->flags = view.flags;
    out->Set(eye, target, view.up, view.roll, fov, nearPlane, farPlane, view.aspect, 1);
}

// Gives two numbers with which 1 / distance = out[0] + out[1] * depth, where depth runs from d0 to
// d1. With n = 1, f = 100 and depths 0 to 1 they are 1 and -0.99: depth 0 gives distance 1, depth
// 1 gives 0.01 and so distance 100.
void GetOceanDepthToDistance(float out[2], float n, float f, bool reversed, float d0, float d1) {
    // Reversed depth puts the far plane at d0, which is the same formula with the planes
    // exchanged.
    if (reversed) {
        const float t = n;
        n = f, f = t;
    }
    out[0] = (1.0f + (f - n) * d0 / ((d1 - d0) * f)) / n;
    out[1] = (n - f) / (n * f * (d1 - d0));
}

// The light that tints the water colours: ambient plus the first directional light, weighted by
// how steeply it falls. Ambient 0.2 and a white light with direction y = -0.5 give 0.7. Without a
// scene the result is white, which leaves the colours as they are.
Vector4 GetOceanLight(const S_SCENE_VIEW_BLOCK* scene) {
    if (!scene) return Vector4{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 c{scene->m_ambient.x, scene->m_ambient.y, scene->m_ambient.z, 1.0f};
    if (scene->m_lightCounts[kLightDirectional] > 0 && scene->Directional()) {
        const S_DIRECTIONAL_LIGHT& light = scene->Directional()[0];
        // A light shining upwards adds nothing instead of darkening the water.
        const float k = -light.direction.y > 0.0f ? -light.direction.y : 0.0f;
        c.x += k * light.color.x, c.y += k * light.color.y, c.z += k * light.color.z;
    }
    auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    return Vector4{clamp01(c.x), clamp01(c.y), clamp01(c.z), 1.0f};
}

// --- the ocean shader ---

const CShaderConstantTable& COceanShader::ConstantTable() { return kOceanTable; }

// These are the shader's own references, taken in SetOceanTextures; the sea holds and drops its
// own separately.
COceanShader::~COceanShader() {
    ReplaceOceanReference(m_normalMapAnimation, static_cast<CDX11TexContext*>(nullptr));
    ReplaceOceanReference(m_reflectionTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_refractionTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_refractionDepthTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_fifthTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_effectTexture, static_cast<CDX11Texture*>(nullptr));
    ReplaceOceanReference(m_heightMaskList, static_cast<CDX11TexContext*>(nullptr));
}

bool COceanShader::Setup() {
    if (!CShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet) {
        // The set refers to these arrays from here on, so they must stay where they are while the
        // shader is in use. StoreOceanTextureRows refills them in place.
        set->BindExternalStatic(kRlW2T, m_reflectionRows, sizeof m_reflectionRows);
        set->BindExternalStatic(kRrW2T, m_refractionRows, sizeof m_refractionRows);
        set->BindExternalStatic(kEffectW2T, m_effectRows, sizeof m_effectRows);
    }
    // Remembered because an environment map also needs the reflection constants, even when the sea
    // has no reflection texture.
    m_hasEnvMap = FindAccessory("EnvMap") ? 1 : 0;
    m_shoaling = 0;
    if (m_shaderFile) {
        const std::uint32_t hash = ShaderNameHash("OcWave");
        for (std::uint32_t i = 0; i < m_shaderFile->GetAccessoryCount(); ++i) {
            const std::uint8_t* record = m_shaderFile->GetAccessoryRecord(i);
            if (!record || accessory_record::Hash(record) != hash) continue;
            std::uint32_t value = 0;
            // Shoaling is on only when the first OcWave record has the key with a value other than
            // 0; a missing record or key leaves it off.
            m_shoaling = AccessoryKey(record, "Shoaling", &value) && value != 0 ? 1 : 0;
            break;
        }
    }
    return true;
}

const S_TEXTURE_BINDING* OceanListEntry(const CDX11TexContext* list, std::int32_t index) {
    return list && index >= 0 ? list->Slot(static_cast<std::uint32_t>(index)) : nullptr;
}

// Finds the texture slot of the sampler with the given code in the current pass.
// kShaderTextureSlots means none, so callers test against it before binding. The first record with
// the code decides: if its slot is out of range, the search does not go on.
std::uint32_t FindOceanSamplerSlot(const CShader* shader, std::uint16_t code) {
    if (!shader || !shader->m_shaderFile || shader->m_passSamplerTable < 0) return kShaderTextureSlots;
    const CShaderFile& file = *shader->m_shaderFile;
    const auto table = static_cast<std::uint32_t>(shader->m_passSamplerTable);
    for (std::uint32_t i = 0; i < file.GetSamplerCount(table); ++i) {
        const S_SHADER_SAMPLER_RECORD r = file.GetSampler(table, i);
        if (r.code != code) continue;
        return r.textureSlot >= 0 && r.textureSlot < static_cast<std::int32_t>(kShaderTextureSlots)
                   ? static_cast<std::uint32_t>(r.textureSlot)
                   : kShaderTextureSlots;
    }
    return kShaderTextureSlots;
}

// The ocean's textures start after the count held in entry 3; a negative count is treated as 0.
std::uint32_t COceanShader::FirstOceanSlot() const {
    return m_samplerCounts[3] < 0 ? 0u : static_cast<std::uint32_t>(m_samplerCounts[3]);
}

void COceanShader::BindOceanTextures() {
    const std::uint32_t s = FirstOceanSlot();
    const S_TEXTURE_BINDING* textures[kOceanSlotCount] = {
        nullptr,
        OceanTextureBinding(m_reflectionTexture),
        OceanTextureBinding(m_refractionTexture),
        OceanTextureBinding(m_refractionDepthTexture),
        OceanTextureBinding(m_fifthTexture),
        OceanTextureBinding(m_effectTexture),
        OceanListEntry(m_heightMaskList, m_heightMaskIndex)};
    // Chosen at bind time from m_time and m_normalMapFrameRate, both stored by SetOceanParameters.
    // A rate that is not positive gives index -1 and so no texture.
    if (m_normalMapAnimation)
        textures[kNormalSlot] = OceanListEntry(
            m_normalMapAnimation, SelectOceanNormalFrame(m_time, m_normalMapAnimation->m_count, m_normalMapFrameRate));
    // Null entries are written too, so a texture the sea no longer has does not linger in its
    // slot. Slots past the table's end are skipped.
    for (std::uint32_t k = 0; k < kOceanSlotCount; ++k)
        if (s + k < kShaderTextureSlots) m_pendingTextures[s + k] = textures[k];
    // Shoaling waves rise over the shallows: the vertex program reads the height mask too.
    if (m_shoaling && m_heightMaskList && m_context) {
        // The vertex stage has its own slot numbering, so the slot is looked up by sampler code
        // rather than taken from FirstOceanSlot. The texture is bound directly on the context, not
        // through the pending table.
        const std::uint32_t slot = FindOceanSamplerSlot(this, kOceanHeightMaskSampler);
        if (slot < kShaderTextureSlots) m_context->BindTextureCached(kOceanVertexStage, slot, textures[kHeightMaskSlot]);
    }
}

// The pending slots are filled before the base class applies the shader.
void COceanShader::Apply() {
    BindOceanTextures();
    CShader::Apply();
}

// Each reference is counted anew and the old one dropped, so calling this for every draw with the
// same sea does not let the counts grow.
bool COceanShader::SetOceanTextures(const COcean& ocean) {
    ReplaceOceanReference(m_normalMapAnimation, ocean.GetNormalMapAnimation());
    ReplaceOceanReference(m_reflectionTexture, ocean.GetReflectionTexture());
    ReplaceOceanReference(m_refractionTexture, ocean.GetRefractionTexture());
    ReplaceOceanReference(m_refractionDepthTexture, ocean.GetRefractionDepthTexture());
    ReplaceOceanReference(m_fifthTexture, ocean.GetFifthTexture());
    ReplaceOceanReference(m_effectTexture, ocean.GetEffectTexture());
    ReplaceOceanReference(m_heightMaskList, ocean.GetHeightMask().first);
    m_heightMaskIndex = ocean.GetHeightMask().second;
    return true;
}

// Each camera is derived only when the sea has the texture that needs it; otherwise the matrix and
// rows keep their last values. The rows are kept up to date even without a constant set.
bool COceanShader::UpdateCameras(const COcean& ocean, const S_CAMERA& view) {
    CShaderConstantSet* set = m_constantSet;
    if (ocean.GetReflectionTexture()) {
        CCamera mirror;
        mirror.flags = view.flags;
        BuildMirroredCameraAtHeight(&mirror, view, ocean.m_waterLevel, m_reflectionFovScale * ocean.m_reflectionScale);
        StoreOceanTextureRows(set, kRlW2T, &m_reflectionMatrix, m_reflectionRows, mirror.viewProjection);
    }
    if (ocean.GetRefractionTexture()) {
        // With this flag the refraction texture is looked up through the unbent view itself.
        if (ocean.GetViewCameraRefraction()) m_refractionCamera = CCamera(view);
        else BuildOceanRefractionCamera(&m_refractionCamera, view, ocean.m_waterLevel, ocean.GetMaxWaveHeight(),
                                        m_refractionFovScale);
        const CCamera& r = m_refractionCamera;
        StoreOceanTextureRows(set, kRrW2T, &m_refractionMatrix, m_refractionRows, r.viewProjection);
        if (set) {
            SetOceanFloat4(set, kRrCameraPos, r.eye);
            float dx = r.target.x - r.eye.x, dy = r.target.y - r.eye.y, dz = r.target.z - r.eye.z;
            const float length = OceanLength3(dx, dy, dz);
            if (length > 0.0f) dx /= length, dy /= length, dz /= length;
            SetOceanFloat4(set, kRrCameraDir, Vector4{dx, dy, dz, r.target.w - r.eye.w});
            // Lets the shader turn a depth read from the refraction texture into a distance from
            // the refraction camera, so it uses that camera's planes and not the view's.
            float d2z[2];
            GetOceanDepthToDistance(d2z, r.nearDistance, r.farDistance, (view.flags & S_CAMERA::kReversedDepth) != 0,
                                    0.0f, 1.0f);
            SetShaderParamFloat2(set, kD2Z, d2z);
        }
    }
    if (ocean.GetEffectTexture()) {
        CCamera effect(view);
        // The same camera with its field of view scaled; everything else is taken from the view.
        effect.Set(view.eye, view.target, view.up, view.roll, view.fieldOfView * m_effectFovScale, view.nearDistance,
                   view.farDistance, view.aspect, view.extra);
        StoreOceanTextureRows(set, kEffectW2T, &m_effectMatrix, m_effectRows, effect.viewProjection);
    }
    return true;
}

bool COceanShader::SetOceanParameters(const COcean& ocean, const S_CAMERA& view) {
    CShaderConstantSet* set = m_constantSet;
    if (set) {
        const Vector4 light = GetOceanLight(m_stateManager ? m_stateManager->GetSceneContext() : nullptr);
        const Vector4& v = ocean.m_verticalColor;
        const Vector4& h = ocean.m_horizontalColor;
        // Only the vertical and horizontal colours are tinted by the scene's light; the diffuse
        // colour goes in as it is.
        SetOceanFloat3(set, kColorV, light.x * v.x, light.y * v.y, light.z * v.z);
        SetOceanFloat3(set, kColorH, light.x * h.x, light.y * h.y, light.z * h.z);
        SetOceanFloat3(set, kDiffuse, ocean.m_diffuseColor.x, ocean.m_diffuseColor.y, ocean.m_diffuseColor.z);
        SetOceanFloat3(set, kCameraPos, view.eye.x, view.eye.y, view.eye.z);
        if (ocean.GetNormalMapAnimation()) {
            m_normalMapFrameRate = ocean.GetNormalMapFrameRate();
            const float a = ocean.GetNormalMapAngle() * kOceanDegrees;
            // The angle is given in degrees and the tiling as a length: with the defaults 0 and
            // 1000 the constant is (0, 1, 0.001).
            SetOceanFloat3(set, kNormalParam, std::sin(a), std::cos(a), 1.0f / ocean.GetNormalMapTiling());
        }
        const float n = ocean.m_refractiveIndex;
        if (ocean.GetReflectionTexture() || m_hasEnvMap) {
            // Squared below, this is the share of light reflected at perpendicular incidence: an
            // index of 1.33299 gives 0.1427, squared about 0.0204.
            const float r = (n - 1.0f) / (n + 1.0f);
            SetOceanFloat3(set, kRlParam, ocean.m_reflectionScale, r * r, ocean.m_reflectionBias);
        }
        if (ocean.GetRefractionTexture()) {
            const float depth = ocean.m_transparencyDepth;
            // For an index of 1.33299 and a depth of 100 this is (0.7502, 0.33299, 800, -0.01).
            SetOceanFloat4(set, kRrParam, Vector4{1.0f / n, std::fabs(n - 1.0f), 8.0f * depth, -1.0f / depth});
            SetShaderParamFloat(set, kRefractiveIndex, n);
            SetShaderParamFloat(set, kTransparency, depth);
        }
        if (ocean.GetHeightMask().first) {
            SetOceanFloat4(set, kHeightMaskUV,
                           Vector4{1.0f / ocean.m_heightMaskScaleX, 1.0f / ocean.m_heightMaskScaleZ,
                                   ocean.m_heightMaskOffsetX, ocean.m_heightMaskOffsetZ});
            SetShaderParamFloat(set, kWaterLevel, ocean.m_waterLevel);
        }
        const Vector4& albedo = ocean.GetAlbedoColor();
        const Vector4& reflectance = ocean.GetReflectanceColor();
        SetOceanFloat4(set, kAlbedoColor, Vector4{albedo.x, albedo.y, albedo.z, ocean.GetColorWeight()});
        SetOceanFloat4(set, kReflectance, Vector4{reflectance.x, reflectance.y, reflectance.z, ocean.GetColorWeight()});
    }
    // Stored even without a constant set, since BindOceanTextures needs it to choose the
    // normal-map frame.
    m_time = static_cast<float>(ocean.GetTime());
    return true;
}

bool COceanShader::SetVertexInput(const COcean& ocean) {
    SetSkinningMatrixCount(0, 0, 0, 0);
    // Only the third input changes here; it carries the sea's fourth colour.
    m_vertexInput[2] = ocean.m_fourthColor;
    SetVertexFormat(0x100, m_vertexInput);
    return true;
}

// Stops at the first step that fails, and a null shader gives false. The wave constants are not
// part of it: SetWaveConstants is a separate call.
bool COceanShader::SetupForOcean(COceanShader* shader, const COcean& ocean, const S_CAMERA& view) {
    return shader && shader->SetOceanTextures(ocean) && shader->UpdateCameras(ocean, view) &&
           shader->SetOceanParameters(ocean, view) && shader->SetVertexInput(ocean);
}

// --- the statistical form ---

const CShaderConstantTable& CStatisticalOceanShaderCommon::ConstantTable() { return kStatisticalTable; }

// Only the surface list is dropped here; the base destructor drops the other seven.
CStatisticalOceanShaderCommon::~CStatisticalOceanShaderCommon() {
    ReplaceOceanReference(m_surfaceTextures, static_cast<CDX11TexContext*>(nullptr));
}

// The surface texture is set before the base Apply, which fills the other ocean slots and then
// applies the shader.
void CStatisticalOceanShaderCommon::Apply() {
    const std::uint32_t slot = FirstOceanSlot() + kSurfaceSlot;
    if (slot < kShaderTextureSlots) m_pendingTextures[slot] = OceanListEntry(m_surfaceTextures, m_surfaceTextureIndex);
    COceanShader::Apply();
}

bool CStatisticalOceanShaderCommon::SetOceanTextures(const COcean& ocean) {
    // The cast is unchecked, so this shader may only be given a CStatisticalOcean; the same holds
    // for the two methods below.
    const auto& sea = static_cast<const CStatisticalOcean&>(ocean);
    ReplaceOceanReference(m_surfaceTextures, sea.m_surfaceTextures);
    m_surfaceTextureIndex = sea.m_surfaceTextureIndex;
    return COceanShader::SetOceanTextures(ocean);
}

bool CStatisticalOceanShaderCommon::SetOceanParameters(const COcean& ocean, const S_CAMERA& view) {
    const auto& sea = static_cast<const CStatisticalOcean&>(ocean);
    if (CShaderConstantSet* set = m_constantSet) {
        float dx = view.target.x - view.eye.x, dz = view.target.z - view.eye.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        // A view straight up or down has no horizontal direction and leaves (0, 0) instead of
        // dividing by zero.
        if (length > 0.0f) dx /= length, dz /= length;
        SetOceanFloat4(set, kCameraDirXZ, Vector4{dx, dz, 1.0f / sea.m_drawDistance, sea.m_waterLevel});
        if (sea.m_surfaceTextures) {
            const float wx = sea.m_surfaceWrapX, wz = sea.m_surfaceWrapZ;
            // One over the wrap length, then the repeats across one tile: a tile of 100 on a wrap
            // of 400 gives 0.0025 and 0.25. The scroll offset below is divided by the same
            // lengths.
            SetOceanFloat4(set, kSurfaceUVScale, Vector4{1.0f / wx, 1.0f / wz, sea.m_sizeX / wx, sea.m_sizeZ / wz});
            const float offset[2] = {sea.m_scrollOffsetX / wx, sea.m_scrollOffsetZ / wz};
            SetShaderParamFloat2(set, kSurfaceUVOffset, offset);
            SetOceanFloat4(set, kSurfaceColorScale, sea.m_surfaceColorScale);
        }
        const float amplitude = sea.GetTile() ? sea.GetTile()->m_waveAmplitude : 0.0f;
        // Divided by the tile's wave amplitude: a scale of 1 with an amplitude of 50 gives 2.
        // Without a tile, or with flat waves, the factor is 0.
        const float shading[2] = {amplitude != 0.0f ? sea.m_heightShadingScale * 100.0f / amplitude : 0.0f, 0.0f};
        SetShaderParamFloat2(set, kWaveParam, shading);
    }
    return COceanShader::SetOceanParameters(ocean, view);
}

void CStatisticalOceanShaderCommon::SetWaveConstants(const COcean& sea) {
    CShaderConstantSet* set = m_constantSet;
    if (!set) return;
    const auto& ocean = static_cast<const CStatisticalOcean&>(sea);
    const S_OCEAN_WAVE_BLOCK& w = ocean.m_waveBlock;
    SetOceanFloat4(set, kWaveDirect, w.waveDirect);
    SetOceanFloat4(set, kWaveParameter, w.waveParameter);
    SetOceanFloat4(set, kWaveParameter2, w.waveParameter2);
    SetOceanFloat4(set, kWaveFigure, w.waveFigure);
    SetOceanFloat4(set, kWaveCurveSin, w.waveCurveSin);
    SetOceanFloat4(set, kWaveCurveCos, w.waveCurveCos);
    const Vector4& noise = ocean.m_waveNoiseParameters;
    // Only three noise values are used; w is fixed at 0.
    SetOceanFloat4(set, kWaveNoiseTextureParam, Vector4{noise.x, noise.y, noise.z, 0.0f});
}

const std::uint8_t* CDX11StatisticalOceanShader::GetAccessoryRecord(std::uint32_t index) const {
    return m_shaderFile ? m_shaderFile->GetAccessoryRecord(index) : nullptr;
}

// A shader without a file reports no accessories, so a loop over the count never asks for a
// record.
std::uint32_t CDX11StatisticalOceanShader::GetAccessoryCount() const {
    return m_shaderFile ? m_shaderFile->GetAccessoryCount() : 0;
}

} // namespace fzgl
