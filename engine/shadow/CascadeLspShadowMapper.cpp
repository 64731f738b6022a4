/*
 * Takes the warped cascades through a frame in a fixed order: ResetFit clears the hits, Focus
 * marks the cascades that can be fitted, GetCasterTest and AcceptCaster collect casters, and Fit
 * turns the hits into matrices and cells. BeginPass and EndPass then draw one cascade each, and
 * ApplyToReceiver hands the result to a shader. Bit masks, one bit per cascade, link the steps:
 * Fit copies the hit mask to the render mask, while the clear mask remembers which cells hold old
 * contents.
 */
#include "engine/shadow/CascadeLspShadowMapper.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/ShaderStateCommands.h"

namespace fzgl {

// The records point at the params inside this same object, so a member-wise copy of the mapper
// would leave them reading the source's. With null fits the set-up stays null, and Focus and Fit
// skip the fitting.
CCascadeLSPShadowMapper::CCascadeLSPShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits,
                                                 IMemoryAllocator* allocator)
    : CShadowMapper(biasConstants, fits, allocator) {
    for (Matrix44& m : m_cascadeMatrices) m = kUndrawnCascadeMatrix;
    for (ShadowDepthParams& d : m_cascadeDepthParams) d = ShadowDepthParams{{0, 0, -1, 0}, {0, 0, 0, 1}};
    std::memset(&m_lspCascadeFit, 0, sizeof m_lspCascadeFit);
    LspShadowParams& p = m_lspCascadeFit.params;
    p.cosLimitLsp = p.cosLimitSqrt = 0.99f;
    p.autoWarpDistance = 1;
    m_lspCascadeFit.cascadeCount = 2;
    m_lspCascadeFit.setup = fits ? &fits->setup : nullptr;
    for (LspShadowFit& r : m_lspCascadeFit.cascadeRecords) {
        r.setup = m_lspCascadeFit.setup;
        r.params = &m_lspCascadeFit.params;
        r.receiverBox = r.receiverLightBox = r.casterBox = kEmptyBoundingBox;
    }
    m_passCount = m_lspCascadeFit.cascadeCount;
    m_clearMask = 0xFFFFFFFFu;
    m_renderMask = 0;
}

bool CCascadeLSPShadowMapper::LayoutLspCascadeRects(std::uint32_t count, CascadeRect* rects) const {
    return LayoutCascadeCells(*this, count, rects);
}

void CCascadeLSPShadowMapper::UpdateLspCascadeAtlasOffsets() {
    std::uint32_t aw, ah;
    CascadeTargetSize(*this, 0, &aw, &ah);
    for (std::uint32_t i = 0; i < m_passCount; ++i) {
        const CascadeRect& c = m_cascadeRects[i];
        if (m_perCascadeTextures) {
            std::uint32_t w = 1, h = 1;
            if (m_targets[i]) CascadeTargetSize(*this, i, &w, &h);
            const float fw = static_cast<float>(w), fh = static_cast<float>(h);
            m_atlasOffsets[i] = Vector4{(c.width + 2) / fw, (c.height + 2) / fh,
                                        (static_cast<float>(c.x) - 1) / fw + 0.5f / fw,
                                        (static_cast<float>(c.y) - 1) / fh + 0.5f / fh};
            continue;
        }
        if (aw == 0 || ah == 0) return;
        // A drawn neighbour above or below shares the border row: the cell loses it.
        const float p = i > 0 && (m_renderMask >> (i - 1)) & 1u ? 1.0f : 0.0f;
        const float q = i + 1 < m_passCount && (m_renderMask >> (i + 1)) & 1u ? 1.0f : 0.0f;
        const float fw = static_cast<float>(aw), fh = static_cast<float>(ah);
        // Has to agree with the viewport BeginPass sets. In a 1024 x 2048 atlas with two drawn
        // cascades, cell 0 (y = 1, height 1022) gets the vertical scale 1023 / 2048 and offset 1 /
        // 2048, for a viewport of 1023 rows from row 1. Cell 1 (y = 1025) gets the same scale and
        // the offset 0.5.
        m_atlasOffsets[i] = Vector4{(c.width + 2) / fw, (c.height + 2 - p - q) / fh,
                                    (static_cast<float>(c.x) - 1) / fw, (static_cast<float>(c.y) - 1 + q) / fh};
    }
}

void CCascadeLSPShadowMapper::ResetLayout() {
    m_clearMask = 0xFFFFFFFFu;
    m_renderMask = 0;
    if (!m_manualLayout) LayoutLspCascadeRects(m_passCount, m_cascadeRects);
    UpdateLspCascadeAtlasOffsets();
}

// Once BeginPass has run for every cascade, the clear mask holds just the drawn ones, so equal
// masks mean that the cells were packed for this same set and can stay. A manual layout keeps its
// cells, but its offsets still depend on which neighbours are drawn.
void CCascadeLSPShadowMapper::CompactLspCascadeRects() {
    if (!m_manualLayout) {
        if (m_renderMask == m_clearMask) return;
        if (!PackDrawnCascades(this)) return;
    }
    UpdateLspCascadeAtlasOffsets();
}

bool CCascadeLSPShadowMapper::SetTarget(CDX11Texture* atlas, CDX11Surface* partner, std::uint32_t flag) {
    const bool ok = CShadowMapper::BaseSetTarget(atlas, partner, flag);
    m_perCascadeTextures = 0;
    m_keepTargetPushed = 0;
    ResetLayout();
    return ok;
}

bool CCascadeLSPShadowMapper::SetCascadeTargets(CDX11Texture* const* textures, CDX11Surface* const* partners,
                                                std::uint32_t count) {
    if (!SetShadowMapperTargets(this, textures, partners, count)) return false;
    m_perCascadeTextures = 1;
    m_keepTargetPushed = 0;
    ResetLayout();
    return true;
}

void CCascadeLSPShadowMapper::SetCascadeCount(std::uint32_t count) {
    count = std::clamp<std::uint32_t>(count, 1, kMaxCascades);
    m_passCount = m_lspCascadeFit.cascadeCount = count;
    ResetLayout();
}

const Matrix44& CCascadeLSPShadowMapper::GetCascadeMatrix(std::uint32_t i) const {
    if (i >= kMaxCascades) return kUndrawnCascadeMatrix;
    // Cascade 0 keeps its own matrix even when undrawn, because the select constants are derived
    // from it.
    return i == 0 || (m_renderMask >> i) & 1u ? m_cascadeMatrices[i] : kUndrawnCascadeMatrix;
}

bool CCascadeLSPShadowMapper::Focus() {
    if (m_lspCascadeFit.setup) FocusLspCascades(&m_lspCascadeFit, m_pendingReceivers);
    m_pendingReceivers = nullptr;
    return m_lspCascadeFit.validMask != 0;
}

void CCascadeLSPShadowMapper::Fit() {
    if (m_lspCascadeFit.setup) FitLspCascades(&m_lspCascadeFit, m_cascadeMatrices, &m_selectConstants);
    // Only cascades that took a caster are drawn. The mask is set before the packing, which reads
    // it for both cells and offsets.
    m_renderMask = m_hitMask;
    CompactLspCascadeRects();
    m_depthParamsDirty = 1;
}

bool CCascadeLSPShadowMapper::ResetFit() {
    if (!m_fits || m_fits->setup.lightKind != kShadowLightDirectional) return false;
    m_hitMask = 0;
    if (ResetLspCascades(&m_lspCascadeFit)) return true;
    m_lspCascadeFit.validMask = 0;
    return false;
}

// False means that no caster test is ready. When no cascade is valid, or the point buffer cannot
// be reserved, Fit runs here at once with the hits gathered so far, which are none just after
// ResetFit.
bool CCascadeLSPShadowMapper::GetCasterTest(std::uint32_t kind, ShadowScratchArea* scratch,
                                            std::uint32_t casterCount) {
    m_casterTest = ELspCasterTest::kNone;
    if (casterCount == 0 || kind != kShadowLightDirectional) return false;
    if (m_lspCascadeFit.validMask == 0) {
        Fit();
        return false;
    }
    const std::uint32_t cascades = m_lspCascadeFit.cascadeCount;
    if (m_lspCascadeFit.params.lspEnabled) {
        Vector4* points = ReserveShadowScratch(scratch, LspPointBufferBytes(casterCount, cascades));
        if (!points) {
            Fit();
            return false;
        }
        for (std::uint32_t i = 0; i < cascades; ++i) {
            LspShadowFit& r = m_lspCascadeFit.cascadeRecords[i];
            // One reservation is cut into equal runs of 48 points per caster: with 10 casters each
            // cascade owns 480 points, and cascade 2 starts at point 960.
            r.casterPoints = points + 48 * casterCount * i;
            r.casterPointCount = 0;
            r.casterPointCapacity = 48 * casterCount;
        }
    }
    m_casterTest = LspCasterTestOf(m_lspCascadeFit.params);
    return true;
}

// Returns bit i for each valid cascade that takes the box, so cascades 0 and 2 give 5. A cascade's
// depth slot is overwritten by each caster it takes and so holds the last one's.
std::uint32_t CCascadeLSPShadowMapper::AcceptCaster(const OrientedBox& box) {
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < m_lspCascadeFit.cascadeCount; ++i) {
        if (!((m_lspCascadeFit.validMask >> i) & 1u)) continue;
        float depth = 0.0f;
        if (!RunLspCasterTest(m_casterTest, &m_lspCascadeFit.cascadeRecords[i], box, &depth)) continue;
        if (m_fits) m_fits->casterDepth[i] = depth;
        mask |= 1u << i;
    }
    m_hitMask |= mask;
    return mask;
}

std::uint32_t CCascadeLSPShadowMapper::ProbeCaster(const OrientedBox& box) const {
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < m_lspCascadeFit.cascadeCount; ++i)
        if ((m_lspCascadeFit.validMask >> i) & 1u && ProbeLspCaster(m_lspCascadeFit.cascadeRecords[i], box))
            mask |= 1u << i;
    return mask;
}

// True obliges the caller to finish with EndPass. After false EndPass must not run, since a pop
// that was due has been done here.
bool CCascadeLSPShadowMapper::BeginPass(CDX11SynergisticGraphicsContext* context, std::uint32_t cascade) {
    if ((m_renderMask == 0 && m_clearMask == 0) || cascade >= m_passCount || !context) return false;
    const std::uint32_t t = m_perCascadeTextures ? cascade : 0;
    CDX11Texture* target = m_targets[t];
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    if (!target || !state || !target->m_surfaces) return false;
    CDX11Surface* surface = &target->m_surfaces[0];
    const bool needPush = !m_keepTargetPushed || cascade == 0;
    bool needPop = !m_keepTargetPushed || cascade == m_passCount - 1;
    const std::uint32_t bit = 1u << cascade;
    // The atlas is cleared whole, by the push of cascade 0, as soon as one cell is stale; separate
    // textures are cleared one by one. Read this before the mask changes below.
    const bool mustClear = m_perCascadeTextures ? (m_clearMask & bit) != 0 : cascade == 0 && m_clearMask != 0;
    const bool draw = (m_renderMask & bit) != 0;
    const std::uint32_t all = (1u << m_passCount) - 1u;
    // A drawn cascade stays marked so that its contents are cleared next time. With four cascades,
    // render mask 5 and a clear mask of all ones, the four calls leave 15, 13, 13 and 5.
    m_clearMask = all & ((m_clearMask & ~bit) | (m_renderMask & bit));
    // With both masks empty the later calls return at the first test, so a target kept pushed has
    // to be popped by this one. Otherwise an idle call may leave early only if it would both push
    // and pop, or do neither: an undrawn cascade 0 still pushes a kept target for the others.
    if (m_renderMask == 0 && m_clearMask == 0) {
        needPop = true;
        if (needPush && !mustClear && !draw) return false;
    } else if (needPush == needPop && !mustClear && !draw) {
        return false;
    }
    CDX11Surface* partner = m_partnerTargets[t];
    if (needPush) {
        const std::uint8_t clear = static_cast<std::uint8_t>(mustClear ? m_clearFlags : 0u);
        const float clearDepth = context->m_states.depthMax;
        bool pushed;
        // A colour map without a depth partner has no depth: the frame's is of another size.
        if (!m_depthMap)
            pushed = partner ? context->PushRenderTargetsWithDepth(&surface, partner, 1, 1, clear, 0xFFFFFFu, clearDepth, 0)
                             : context->PushRenderTargets(&surface, 1, 1, clear, 0xFFFFFFu);
        else if (partner)
            pushed = context->PushRenderTargetsWithDepth(&partner, surface, 1, 1, clear, 0, clearDepth, 0);
        else
            pushed = context->PushDepthTarget(surface, 1, static_cast<std::uint8_t>(clear & ~15u), clearDepth, 0);
        if (!pushed) return false;
    }
    if (!draw) {
        if (needPop) context->PopRenderTargets(m_popFlags | (m_depthMap ? kShadowCopyDepthOnPop : 1u));
        return false;
    }
    if (m_depthMap) {
        SetCasterPassStates(this, context, GetShadowBias(*this));
        SetPassColorWrites(this, context, 1, 0);
    }

    const CascadeRect& c = m_cascadeRects[cascade];
    // The viewport spans the cell with its one-texel border, and the scissor starts one texel
    // inside. Undrawn cascades, whose packed cell {0, 0, 1, 1} would give an origin of -1, have
    // already returned.
    std::int32_t viewport[4] = {static_cast<std::int32_t>(c.x) - 1, static_cast<std::int32_t>(c.y) - 1,
                                static_cast<std::int32_t>(c.width) + 2, static_cast<std::int32_t>(c.height) + 2};
    std::int32_t scissor[4] = {static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y),
                               static_cast<std::int32_t>(c.width), static_cast<std::int32_t>(c.height)};
    const bool previousDrawn = cascade > 0 && (m_renderMask >> (cascade - 1)) & 1u;
    const bool nextDrawn = cascade + 1 < m_passCount && (m_renderMask >> (cascade + 1)) & 1u;
    // The pass count decides here, not which neighbours are drawn. For a cell {1, 1, 510, 510} a
    // middle cascade's scissor grows from 510 rows at y = 1 to 512 rows at y = 0.
    if (m_perCascadeTextures) {
        if (cascade > 0) scissor[3] += 1;
        if (cascade + 1 < m_passCount) {
            scissor[1] -= 1;
            scissor[3] += 1;
        }
    } else {
        // The rows shared with a drawn neighbour belong to that neighbour's viewport.
        if (previousDrawn) viewport[3] -= 1;
        if (nextDrawn) {
            viewport[1] += 1;
            viewport[3] -= 1;
        }
    }
    context->SetViewport(S_VIEWPORT{static_cast<std::uint32_t>(viewport[2]), static_cast<std::uint32_t>(viewport[3]),
                                    static_cast<std::uint32_t>(viewport[0]), static_cast<std::uint32_t>(viewport[1]),
                                    context->m_states.depthMin, context->m_states.depthMax});
    RecordScissorEnable(context, true);
    context->SetScissorRect(scissor);
    SetConstantMatrixIfChanged(state->Set(kSetTransform), kW2P, m_cascadeMatrices[cascade]);
    m_currentCascade = static_cast<std::int16_t>(cascade);
    return true;
}

void CCascadeLSPShadowMapper::EndPass(CDX11SynergisticGraphicsContext* context) {
    if (!context) return;
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    if (state && m_fits) SetConstantMatrixIfChanged(state->Set(kSetTransform), kW2P, m_fits->setup.cameraViewProjection);
    const std::uint32_t flags = m_depthMap ? RestorePassStates(this, context) : 1u;
    RecordScissorEnable(context, false);
    // A kept target is popped after the last cascade only; when that one is not drawn, BeginPass
    // pops it instead.
    if (m_keepTargetPushed && m_currentCascade != static_cast<std::int16_t>(m_passCount - 1)) return;
    context->PopRenderTargets(m_popFlags | flags);
}

void CCascadeLSPShadowMapper::ApplyToReceiver(CShader* shader) {
    if (!shader) return;
    ShadowReceiveRecord record;
    ApplyCascadeReceiver(ShadowReceiverOf(shader, &record));
}

}  // namespace fzgl
