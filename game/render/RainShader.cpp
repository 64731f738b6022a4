/*
 * Draws rain by scrolling a texture offset and stepping through a set of pattern frames chosen
 * from the engine clock. ResetRainShader puts the defaults in place and ties the inverse view
 * matrix to its constant; Setup and Destroy both go through it. Begin clears the pending textures,
 * SetResource fills them or the held set, and Apply computes the camera, pattern and scroll
 * constants before handing over to the base class.
 */
#include "game/render/RainShader.h"

#include "engine/core/Resource.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderConstantSet.h"
#include "source/system/FrameStep.h"

#include <cmath>
#include <cstring>

using namespace fzgl;

namespace {

// Type codes are (value type << 8) | stage mask: bit 0 vertex, bit 1 pixel.
constexpr S_SHADER_CONSTANT_DESC kRainNames[kRainConstants] = {
    {"g_uvOffset", 0x02, kShaderFloat2, 0, 0},         {"g_vViewInfo", 0x03, kShaderFloat4, 0, 0},
    {"g_mV2W", 0x02, kShaderMatrix, 0, 0},             {"g_vRainParam", 0x02, kShaderFloat4, 0, 0},
    {"g_vReflectionScale", 0x02, kShaderFloat3, 0, 0}, {"g_vW2H", 0x02, kShaderFloat4, 0, 0}};
constexpr CShaderConstantTable kRainTable{nullptr, 0, kRainConstants, kRainNames};

constexpr std::uint32_t kDirectSlotA = 24;
constexpr std::uint32_t kDirectSlotB = 130;

} // namespace

const CShaderConstantTable* CRainShader::ConstantTable() { return &kRainTable; }

std::uint32_t RainPatternFrame(float seconds, float cycles, float cycleLength, std::uint32_t count) {
    if (count == 0) return 0;
    // Summed in double, since a float loses the fraction of a second once the clock has run long.
    // A total of 19 frames with a count of 8 shows frame 3.
    const double frames = std::floor((static_cast<double>(seconds) + static_cast<double>(cycles) * cycleLength) *
                                     kRainFramesPerSecond);
    // Truncated to 32 bits as the frame counter is; a clock that is no number shows frame 0.
    if (!std::isfinite(frames) || frames < 0.0) return 0;
    // Reduced below 2^32 before the cast, because converting a larger double to a 32-bit integer
    // is undefined: 4294967301 becomes 5.
    return static_cast<std::uint32_t>(std::fmod(frames, 4294967296.0)) % count;
}

float StepRainOffset(float offset, float step) {
    offset += step;
    // Subtracts the wrap length at most once, so a step has to be shorter than that length; a
    // negative offset is not wrapped.
    if (offset > kRainOffsetWrap) offset -= kRainOffsetWrap;
    return offset;
}

CRainShader::~CRainShader() { m_textures.Drop(); }

void CRainShader::Destroy() {
    ResetRainShader();
    CShader::Destroy();
}

void CRainShader::ResetRainShader() {
    m_textures.Drop();
    m_alternativeFormat = 0;
    // An all-zero matrix differs from any real inverse view, so the next Apply stores and uploads
    // the current one.
    std::memset(&m_inverseViewStore, 0, sizeof m_inverseViewStore);
    if (CShaderConstantSet* set = m_constantSet) {
        // The constant reads this member in place, so later changes need only a store and
        // MarkDirty, and the member must outlive the binding.
        set->BindExternal(kRainV2W, &m_inverseViewStore, sizeof m_inverseViewStore);
        const float w2h[4] = {10.0f, 10.0f, 32000.0f, 32000.0f};
        SetConstantVectorCached(set, kRainW2H, w2h);
    }
    m_reflectionScale[0] = m_reflectionScale[1] = m_reflectionScale[2] = 1.0f;
    m_scrollOffset[1] = 0.0f;
    m_scrollSpeed[0] = m_scrollSpeed[1] = 0.04f;
    m_rangeStart = 3000.0f;
    m_rangeEnd = 6000.0f;
}

bool CRainShader::Setup() {
    if (!CShader::Setup()) return false;
    ResetRainShader();
    return true;
}

void CRainShader::SetupSamplers(S_SAMPLER_BLOCK* block) {
    CShader::SetupSamplers(block);
    m_textures.RecordSlots(this, kFirstResource);
}

bool CRainShader::Begin() {
    if (!CShader::Begin()) return false;
    // Keeps textures of an earlier draw from carrying over into this one.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    return true;
}

void CRainShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    // These two go straight to their pending slot and their owner is not kept, so the caller keeps
    // the texture alive until the draw.
    if (id == kDirectSlotA || id == kDirectSlotB) {
        const std::uint32_t slot = PendingSlotOfResource(this, id);
        if (slot < kShaderTextureSlots) m_pendingTextures[slot] = texture;
        return;
    }
    if (id < kFirstResource || id >= kFirstResource + kResources) {
        CShader::SetResource(id, texture, owner);
        return;
    }
    m_textures.Set(id - kFirstResource, texture, owner, true);
}

void CRainShader::Apply() {
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    m_textures.Bind(this, kFirstResource, m_alternativeFormat, kRainOwnFormat);
    CShaderConstantSet* set = m_constantSet;
    if (set && m_stateManager) {
        const S_CAMERA& camera = CurrentViewCamera(this);
        const float t = std::tan(camera.fieldOfView * 0.5f);
        const float n = camera.nearDistance, f = camera.farDistance;
        // Half extents of the view at distance 1, then two depth terms. With near 1 and far 101
        // they are -1.01 and 1.01, and a depth d between 0 and 1 gives the distance w / (-z - d):
        // 1 at depth 0, 101 at depth 1.
        const float info[4] = {t * camera.aspect, t, f / (n - f), n * f / (f - n)};
        SetConstantVectorCached(set, kRainViewInfo, info);
        Matrix44 inverse;
        MatrixInverse4x4(&inverse, &camera.view);
        if (!MatrixEquals(inverse, m_inverseViewStore)) {
            m_inverseViewStore = inverse;
            set->MarkDirty(kRainV2W);
        }
        if (m_patternFrames) {
            const S_FLOAT4 clock = EngineTimer(this);
            const std::uint32_t frame = RainPatternFrame(clock.x, clock.y, clock.z, m_patternFrames->m_count);
            CDX11TexContext* frames = const_cast<CDX11TexContext*>(m_patternFrames);
            // The frame is below the count except for an empty set, where both are 0 and a null
            // texture is passed.
            SetResource(kPatternResource, frame < m_patternFrames->m_count ? frames->Slot(frame) : nullptr, frames);
        }
    }
    // The scroll advances with each Apply, even without a constant set.
    const float step = static_cast<float>(GetFrameStep());
    m_scrollOffset[0] = StepRainOffset(m_scrollOffset[0], step * m_scrollSpeed[0]);
    m_scrollOffset[1] = StepRainOffset(m_scrollOffset[1], step * m_scrollSpeed[1]);
    if (set) {
        // An empty ramp (start at or past its end) has no fade: both terms 0.
        const float span = m_rangeEnd - m_rangeStart;
        // With the default range of 3000 to 6000 the terms are 1/3000 and 2, so w - distance * z
        // falls from 1 at the start to 0 at the end.
        const bool ramp = span > 0.0f;
        const float rain[4] = {m_scrollOffset[0], m_scrollOffset[1], ramp ? 1.0f / span : 0.0f,
                               ramp ? m_rangeEnd / span : 0.0f};
        SetConstantVectorCached(set, kRainParam, rain);
        SetShaderParamFloat3(set, kRainReflectionScale, m_reflectionScale);
    }
    CShader::Apply();
}
