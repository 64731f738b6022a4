#include "engine/shadow/CascadeShadowMapper.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowReceiver.h"

namespace fzgl {

namespace {

constexpr Matrix44 kUndrawnCascadeMatrix{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}};

std::uint32_t CascadeMaskOf(std::uint32_t count) { return (1u << count) - 1u; }

void ResetCascadeRecord(DirectionalShadowFit* record) {
    record->receiverBounds = record->casterBounds = kEmptyBoundingBox;
    record->hasReceivers = record->hasCasters = 0;
    record->depthRange = kShadowFloatMax;
}

// Columns x rows of an atlas of `count` cells.
void CascadeGrid(std::uint32_t count, std::uint32_t w, std::uint32_t h, std::uint32_t* columns, std::uint32_t* rows) {
    *columns = *rows = 1;
    if (count == 2 || count == 3) {
        (w > h ? *columns : *rows) = count;
    } else if (count == 4) {
        const std::uint32_t a = std::min(w / 4, h), b = std::min(h / 4, w), c = std::min(w / 2, h / 2);
        if (a < b && b > c) *rows = 4;
        else if (a <= b || a <= c) *columns = *rows = 2;
        else *columns = 4;
    }
}

}  // namespace

CCascadeShadowMapper::CCascadeShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits,
                                           IMemoryAllocator* allocator)
    : CShadowMapper(biasConstants, fits, allocator) {
    for (Matrix44& m : m_cascadeMatrices) m = kUndrawnCascadeMatrix;
    for (ShadowDepthParams& d : m_cascadeDepthParams) d = ShadowDepthParams{{0, 0, -1, 0}, {0, 0, 0, 1}};
    std::memset(&m_cascadeFit, 0, sizeof m_cascadeFit);
    for (DirectionalShadowFit& r : m_cascadeFit.cascadeRecords) {
        ResetCascadeRecord(&r);
        for (int i = 0; i < 4; ++i) r.lightWorld.m[i][i] = 1.0f;
    }
    for (Matrix44& m : m_cascadeFit.cascadeLightViews)
        for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    m_cascadeFit.cascadeCount = 2;
    m_cascadeFit.setup = fits ? &fits->setup : nullptr;
    m_passCount = m_cascadeFit.cascadeCount;
    m_clearMask = CascadeMaskOf(m_passCount);
}

void CCascadeShadowMapper::CascadeTargetSize(std::uint32_t i, std::uint32_t* w, std::uint32_t* h) const {
    const CDX11Texture* t = m_targets[m_perCascadeTextures ? i : 0];
    *w = t ? t->m_binding.m_width : m_defaultWidth;
    *h = t ? t->m_binding.m_height : m_defaultHeight;
}

bool CCascadeShadowMapper::LayoutCascadeRects(std::uint32_t count, CascadeRect* rects) const {
    if (m_perCascadeTextures) {
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < m_passCount && k < count; ++i) {
            if (count != m_passCount && !(m_renderMask & (1u << i))) continue;
            std::uint32_t w, h;
            CascadeTargetSize(i, &w, &h);
            rects[k++] = CascadeRect{1, 1, w - 2, h - 2};
        }
        return true;
    }
    std::uint32_t w, h;
    CascadeTargetSize(0, &w, &h);
    if (w < 2 || h < 2) return false;
    std::uint32_t columns, rows;
    CascadeGrid(count, w, h, &columns, &rows);
    const std::uint32_t cw = w / columns, ch = h / rows;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t k = 0; k < columns; ++k)
            rects[r * columns + k] = CascadeRect{1 + k * cw, 1 + r * ch, cw - 2, ch - 2};
    return true;
}

void CCascadeShadowMapper::UpdateCascadeAtlasOffsets() {
    for (std::uint32_t i = 0; i < m_passCount; ++i) {
        std::uint32_t w, h;
        CascadeTargetSize(i, &w, &h);
        if (m_perCascadeTextures && !m_targets[i]) w = h = 1;
        if (w == 0 || h == 0) return;
        const CascadeRect& c = m_cascadeRects[i];
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        m_atlasOffsets[i] = Vector4{(c.width + 2) / fw, (c.height + 2) / fh,
                                    (static_cast<float>(c.x) - 1) / fw + 0.5f / fw,
                                    (static_cast<float>(c.y) - 1) / fh + 0.5f / fh};
    }
}

// The cells of every cascade anew, the records' snapping resolutions and the offsets.
void CCascadeShadowMapper::ResetLayout() {
    m_renderMask = 0;
    m_clearMask = 0xFFFFFFFFu;
    if (!m_manualLayout) LayoutCascadeRects(m_passCount, m_cascadeRects);
    for (std::uint32_t i = 0; i < m_cascadeFit.cascadeCount; ++i) {
        m_cascadeFit.cascadeRecords[i].resolutionX = static_cast<std::int32_t>(m_cascadeRects[i].width + 2);
        m_cascadeFit.cascadeRecords[i].resolutionY = static_cast<std::int32_t>(m_cascadeRects[i].height + 2);
    }
    UpdateCascadeAtlasOffsets();
}

void CCascadeShadowMapper::CompactCascadeRects() {
    if (!m_manualLayout) {
        const std::uint32_t all = CascadeMaskOf(m_passCount);
        if ((m_renderMask & all) == (m_clearMask & all)) return;
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < m_passCount; ++i) k += (m_renderMask >> i) & 1u;
        CascadeRect packed[kMaxCascades] = {};
        // Per-cascade textures lay out only the drawn cascades when k is below the count.
        if (!LayoutCascadeRects(k ? k : 1, packed)) return;
        for (std::uint32_t i = 0, n = 0; i < m_passCount; ++i)
            m_cascadeRects[i] = (m_renderMask >> i) & 1u ? packed[n++] : CascadeRect{0, 0, 1, 1};
    }
    for (std::uint32_t i = 0; i < m_cascadeFit.cascadeCount; ++i) {
        m_cascadeFit.cascadeRecords[i].resolutionX = static_cast<std::int32_t>(m_cascadeRects[i].width + 2);
        m_cascadeFit.cascadeRecords[i].resolutionY = static_cast<std::int32_t>(m_cascadeRects[i].height + 2);
    }
    UpdateCascadeAtlasOffsets();
}

bool CCascadeShadowMapper::SetTarget(CDX11Texture* atlas, CDX11Surface* partner, std::uint32_t flag) {
    const bool ok = CShadowMapper::SetTarget(atlas, partner, flag);
    m_perCascadeTextures = 0;
    m_keepTargetPushed = 0;
    ResetLayout();
    return ok;
}

bool CCascadeShadowMapper::SetTargetSlice(CDX11Texture*, std::int32_t, CDX11Surface*, std::uint32_t) { return false; }

bool CCascadeShadowMapper::SetCascadeTargets(CDX11Texture* const* textures, CDX11Surface* const* partners,
                                             std::uint32_t count) {
    if (!SetShadowMapperTargets(this, textures, partners, count)) return false;
    m_perCascadeTextures = 1;
    m_keepTargetPushed = 0;
    ResetLayout();
    return true;
}

void CCascadeShadowMapper::SetCascadeCount(std::uint32_t count) {
    count = std::clamp<std::uint32_t>(count, 1, kMaxCascades);
    m_passCount = m_cascadeFit.cascadeCount = count;
    ResetLayout();
}

const Matrix44& CCascadeShadowMapper::GetCascadeMatrix(std::uint32_t i) const {
    if (i >= kMaxCascades) return kUndrawnCascadeMatrix;
    return i == 0 || (m_renderMask >> i) & 1u || m_renderMask == 0 ? m_cascadeMatrices[i] : kUndrawnCascadeMatrix;
}

bool CCascadeShadowMapper::Focus() {
    const std::uint32_t stabilise = m_fits && m_fits->directionalFit.stabilise ? 1u : 0u;
    for (std::uint32_t i = 0; i < m_cascadeFit.cascadeCount; ++i) m_cascadeFit.cascadeRecords[i].stabilise = stabilise;
    if (m_cascadeFit.setup) FocusCascades(&m_cascadeFit, m_pendingReceivers);
    m_pendingReceivers = nullptr;
    return m_cascadeFit.validMask != 0;
}

void CCascadeShadowMapper::Fit() {
    m_renderMask = m_cascadeFit.hitMask;
    CompactCascadeRects();
    const std::uint32_t stabilise = m_fits && m_fits->directionalFit.stabilise ? 1u : 0u;
    for (std::uint32_t i = 0; i < m_cascadeFit.cascadeCount; ++i) m_cascadeFit.cascadeRecords[i].stabilise = stabilise;
    if (m_cascadeFit.setup) FitCascades(&m_cascadeFit, m_cascadeMatrices, &m_selectConstants, m_cascadeDepthParams);
}

bool CCascadeShadowMapper::ResetFit() {
    if (!m_fits || m_fits->setup.lightKind != kShadowLightDirectional) return false;
    for (DirectionalShadowFit& r : m_cascadeFit.cascadeRecords) ResetCascadeRecord(&r);
    m_cascadeFit.validMask = m_cascadeFit.hitMask = 0;
    return true;
}

bool CCascadeShadowMapper::TestCascade(std::uint32_t i, const OrientedBox& box, BoundingBox* b) const {
    const DirectionalShadowFit& record = m_cascadeFit.cascadeRecords[i];
    *b = kEmptyBoundingBox;
    TransformOrientedBoxBounds(b, box, m_cascadeFit.cascadeLightViews[i], record.lightWorld);
    const BoundingBox& r = record.receiverBounds;
    return b->min.z < r.max.z && std::max(b->min.x, r.min.x) < std::min(b->max.x, r.max.x) &&
           std::max(b->min.y, r.min.y) < std::min(b->max.y, r.max.y);
}

std::uint32_t CCascadeShadowMapper::AcceptCaster(const OrientedBox& box) {
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < m_cascadeFit.cascadeCount; ++i) {
        BoundingBox b;
        if (!((m_cascadeFit.validMask >> i) & 1u) || !TestCascade(i, box, &b)) continue;
        DirectionalShadowFit& record = m_cascadeFit.cascadeRecords[i];
        MergeBoundingBoxes(&record.casterBounds, b);
        if (m_fits) m_fits->casterDepth[i] = b.min.z;
        record.hasCasters = 1;
        mask |= 1u << i;
    }
    m_cascadeFit.hitMask |= mask;
    return mask;
}

std::uint32_t CCascadeShadowMapper::ProbeCaster(const OrientedBox& box) const {
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < m_cascadeFit.cascadeCount; ++i) {
        BoundingBox b;
        if ((m_cascadeFit.validMask >> i) & 1u && TestCascade(i, box, &b)) mask |= 1u << i;
    }
    return mask;
}

bool CCascadeShadowMapper::WantsCasterTest(std::uint32_t kind, std::uint32_t casterCount) {
    if (casterCount == 0 || kind != kShadowLightDirectional) return false;
    if (m_cascadeFit.validMask != 0) return true;
    Fit();
    return false;
}

bool CCascadeShadowMapper::BeginPass(CDX11SynergisticGraphicsContext* context, std::uint32_t cascade) {
    if ((m_renderMask == 0 && m_clearMask == 0) || cascade >= m_passCount || !context) return false;
    const std::uint32_t t = m_perCascadeTextures ? cascade : 0;
    CDX11Texture* target = m_targets[t];
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    if (!target || !state || !target->m_surfaces) return false;
    CDX11Surface* surface = &target->m_surfaces[0];
    const bool needPush = !m_keepTargetPushed || cascade == 0;
    bool needPop = !m_keepTargetPushed || cascade == m_passCount - 1;
    const std::uint32_t bit = 1u << cascade;
    const bool mustClear = m_perCascadeTextures ? (m_clearMask & bit) != 0 : cascade == 0 && m_clearMask != 0;
    const bool draw = (m_renderMask & bit) != 0;
    m_clearMask = (m_clearMask & ~bit) | (m_renderMask & bit);
    if (m_renderMask == 0 && m_clearMask == 0) {
        needPop = true;
        if (needPush && !mustClear && !draw) return false;
    } else if (needPush == needPop && !mustClear && !draw) {
        return false;
    }

    CDX11Surface* partner = m_partnerTargets[t];
    std::uint32_t colors = 0;
    if (needPush) {
        const std::uint8_t clear = static_cast<std::uint8_t>(mustClear ? m_clearFlags : 0u);
        const float clearDepth = context->m_states.depthMax;
        bool pushed;
        if (m_depthMap) {
            colors = partner ? 1u : 0u;
            pushed = colors ? context->PushRenderTargetsWithDepth(&partner, surface, 1, 1, clear, 0, clearDepth, 0)
                            : context->PushDepthTarget(surface, 1, static_cast<std::uint8_t>(clear & ~15u), clearDepth, 0);
        } else {
            colors = 1;
            pushed = context->PushRenderTargetsWithDepth(&surface, partner, 1, 1, clear, 0xFFFFFFu, clearDepth, 0);
        }
        if (!pushed) return false;
    } else {
        colors = m_depthMap ? (partner ? 1u : 0u) : 1u;
    }
    if (!draw) {
        if (needPop) context->PopRenderTargets(((1u << colors) - 1u) | m_popFlags | (m_depthMap ? kShadowCopyDepthOnPop : 0u));
        return false;
    }

    const Vector4 bias = ApplyDerivedSlopeBias(this, m_cascadeDepthParams[cascade].row0.z);
    if (m_depthMap) SetCasterPassStates(this, context, bias);
    SetPassColorWrites(this, context, colors, 0);

    const CascadeRect& c = m_cascadeRects[cascade];
    context->SetViewport(S_VIEWPORT{c.width + 2, c.height + 2, c.x - 1, c.y - 1, context->m_states.depthMin,
                                    context->m_states.depthMax});
    RecordScissorEnable(context, true);
    std::int32_t scissor[4] = {static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y),
                               static_cast<std::int32_t>(c.width), static_cast<std::int32_t>(c.height)};
    if (m_perCascadeTextures) {
        // Neighbouring cascades overlap by a row so the selection never falls between maps.
        if (cascade > 0) {
            scissor[1] -= 1;
            scissor[3] += 1;
        }
        if (cascade + 1 < m_passCount) scissor[3] += 1;
    }
    context->SetScissorRect(scissor);
    SetConstantMatrixIfChanged(state->Set(kSetTransform), kW2P, m_cascadeMatrices[cascade]);
    m_currentCascade = static_cast<std::int16_t>(cascade);
    return true;
}

void CCascadeShadowMapper::EndPass(CDX11SynergisticGraphicsContext* context) {
    if (!context) return;
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    if (state && m_fits) SetConstantMatrixIfChanged(state->Set(kSetTransform), kW2P, m_fits->setup.cameraViewProjection);
    const std::uint32_t flags = RestorePassStates(this, context);
    RecordScissorEnable(context, false);
    const bool last = m_currentCascade == static_cast<std::int16_t>(m_passCount - 1);
    m_currentCascade = -1;
    if (m_keepTargetPushed && !last) return;
    context->PopRenderTargets(m_popFlags | flags);
}

void CCascadeShadowMapper::ApplyCascadeReceiver(const ShadowReceiverTarget& target) {
    CShaderStateManager* state = target.state;
    if (!state) return;
    CShaderConstantSet* set = state->Set(kSetGlobal);
    const std::uint32_t n = m_passCount;
    if (m_perCascadeTextures) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const CDX11Texture* t = m_targets[i];
            const float w = t ? t->m_binding.m_width : 0.0f, h = t ? t->m_binding.m_height : 0.0f;
            m_cascadeTexelSizes[i] = t ? Vector4{1.0f / w, 1.0f / h, w, h} : Vector4{0, 0, 0, 0};
            m_cascadeTexelSteps[i] = t ? Vector4{-1.5f / w, -1.5f / h, 2.0f / w, 2.0f / h} : Vector4{0, 0, 0, 0};
        }
        BindReceiverArray(state, kScSMD, m_cascadeTexelSizes, 64, n);
        BindReceiverArray(state, kScSM2D, m_cascadeTexelSteps, 64, n);
    } else if (const CDX11Texture* atlas = m_boundTargets[0]) {
        WriteShadowMapSize(state, atlas->m_binding.m_width, atlas->m_binding.m_height);
    }
    Matrix44 textures[kMaxCascades];
    for (std::uint32_t i = 0; i < n; ++i)
        textures[i] = i > 0 && !((m_renderMask >> i) & 1u) ? kUndrawnCascadeMatrix
                                                           : MakeShadowTextureMatrix(m_cascadeMatrices[i]);
    WriteShadowMatrices(state, textures, n);
    SetConstantVectorCached(set, kS2VZ, &m_selectConstants.value[0]);
    const ShadowReceiveRecord* record = target.record;
    if (!record) return;
    const std::uint32_t c = CascadeCountOfVariant(record->cascadeVariant);
    if (c > 2) SetConstantVectorCached(set, kSMDF, &m_selectConstants.value[4]);
    BindReceiverArray(state, kSMOf, m_atlasOffsets, 64, n);
    const std::int32_t technique = record->shadowTechnique;
    if (technique == 9) {
        BindReceiverArray(state, kS2LZ, m_cascadeDepthParams, 128, 2 * n);
        SetShaderParamFloat(set, kLSize, m_lightSize * 0.003f);
    } else if (technique >= 4) {
        for (std::uint32_t i = 0; i < n; ++i) {
            Vector4Transform(&m_cascadePlanes[2 * i], &textures[i], &m_lightAxisU);
            Vector4Transform(&m_cascadePlanes[2 * i + 1], &textures[i], &m_lightAxisV);
        }
        BindReceiverArray(state, kLPlane, m_cascadePlanes, 192, 2 * c);
        if (technique & 4) {
            Vector4 jitter;
            std::memcpy(&jitter, set->Slot(kJitter)->value.bytes, sizeof jitter);
            jitter = Vector4{m_jitterScale / 32.0f, m_jitterScale / 32.0f, jitter.z, 1.0f};
            SetConstantVectorCached(set, kJitter, &jitter.x);
        } else if (technique == 8) {
            // Only as many planes as both the shader and the mapper have cascades, so the
            // planes never run into the axes of a cascade the shader does not read; an
            // undrawn cascade's matrix has no inverse and gets no plane.
            for (std::uint32_t i = 0; i < std::min(c, n); ++i) {
                const bool drawn = i == 0 || (m_renderMask >> i) & 1u;
                m_cascadePlanes[2 * c + i] =
                    drawn ? ShadowPlaneOfTexture(m_lightVector, textures[i], m_planeDistance) : Vector4{0, 0, 0, 0};
            }
            set->WidenDirty(kLPlane, 2 * c, c);
            SetSampleLoopConstant(state, m_sampleLoopCount);
            if (record->shadowSampling == 2) BindAuxiliaryTexture(*this, target.context);
        }
    }
    if (record->receiveFlags & kReceiveFadePlane) state->ComputeShadowFadePlane();
}

void CCascadeShadowMapper::ApplyToReceiver(CShader* shader) {
    if (!shader) return;
    ShadowReceiveRecord record;
    ApplyCascadeReceiver(ShadowReceiverOf(shader, &record));
}

}  // namespace fzgl
