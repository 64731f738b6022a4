/*
 * Carries the cascades through a frame by handing bit masks from stage to stage. Focus leaves in
 * validMask the cascades that found receivers, AcceptCaster tests casters against just those and
 * collects the hits in hitMask, and Fit copies the hits to m_renderMask, from which BeginPass
 * decides what to draw. m_clearMask remembers which cells hold old content, so it decides both the
 * clears and whether the cells are packed again. ResetFit belongs before a new round of casters,
 * because AcceptCaster only adds to hitMask and the caster bounds.
 */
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
#include "engine/shadow/CascadeCells.h"
#include "engine/shadow/ShadowReceiver.h"

namespace fzgl {

namespace {

// One bit per cascade from bit 0 up: a count of 3 gives binary 111. The counts passed here stay
// within 1 to 4, far below the width of the shift.
std::uint32_t CascadeMaskOf(std::uint32_t count) { return (1u << count) - 1u; }

// Leaves the light matrix, the resolutions and the stabilise flag alone, so ResetFit can empty a
// record without losing its set-up.
void ResetCascadeRecord(DirectionalShadowFit* record) {
    record->receiverBounds = record->casterBounds = kEmptyBoundingBox;
    record->hasReceivers = record->hasCasters = 0;
    record->depthRange = kShadowFloatMax;
}

}  // namespace

CCascadeShadowMapper::CCascadeShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits,
                                           IMemoryAllocator* allocator)
    : CShadowMapper(biasConstants, fits, allocator) {
    for (Matrix44& m : m_cascadeMatrices) m = kUndrawnCascadeMatrix;
    for (ShadowDepthParams& d : m_cascadeDepthParams) d = ShadowDepthParams{{0, 0, -1, 0}, {0, 0, 0, 1}};
    // The zero fill has to come before the loops below: they write the empty bounds over it and
    // rely on it to make identity matrices by setting the diagonals alone.
    std::memset(&m_cascadeFit, 0, sizeof m_cascadeFit);
    for (DirectionalShadowFit& r : m_cascadeFit.cascadeRecords) {
        ResetCascadeRecord(&r);
        for (int i = 0; i < 4; ++i) r.lightWorld.m[i][i] = 1.0f;
    }
    for (Matrix44& m : m_cascadeFit.cascadeLightViews)
        for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    m_cascadeFit.cascadeCount = 2;
    // Without fits the set-up stays null, and Focus and Fit then skip the cascade maths.
    m_cascadeFit.setup = fits ? &fits->setup : nullptr;
    m_passCount = m_cascadeFit.cascadeCount;
    m_clearMask = CascadeMaskOf(m_passCount);
}

bool CCascadeShadowMapper::LayoutCascadeRects(std::uint32_t count, CascadeRect* rects) const {
    return LayoutCascadeCells(*this, count, rects);
}

void CCascadeShadowMapper::UpdateCascadeAtlasOffsets() {
    for (std::uint32_t i = 0; i < m_passCount; ++i) {
        std::uint32_t w, h;
        CascadeTargetSize(*this, i, &w, &h);
        // A cascade that lacks its own texture counts as 1 by 1, so the zero-size return below
        // does not cut off the cascades after it.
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
    // No cell counts as drawn and every cell counts as stale, since old content no longer matches
    // the new cells.
    m_renderMask = 0;
    m_clearMask = 0xFFFFFFFFu;
    if (!m_manualLayout) LayoutCascadeRects(m_passCount, m_cascadeRects);
    ApplyCascadeLayout();
}

// Each cascade snaps at the resolution of its own cell (its border texels included),
// then the receivers' atlas offsets follow the layout.
void CCascadeShadowMapper::ApplyCascadeLayout() {
    for (std::uint32_t i = 0; i < m_cascadeFit.cascadeCount; ++i) {
        m_cascadeFit.cascadeRecords[i].resolutionX = static_cast<std::int32_t>(m_cascadeRects[i].width + 2);
        m_cascadeFit.cascadeRecords[i].resolutionY = static_cast<std::int32_t>(m_cascadeRects[i].height + 2);
    }
    UpdateCascadeAtlasOffsets();
}

void CCascadeShadowMapper::CompactCascadeRects() {
    if (!m_manualLayout) {
        const std::uint32_t all = CascadeMaskOf(m_passCount);
        // After a frame's passes m_clearMask holds the cascades drawn then, so equal masks mean
        // the same set and the cells can stay. With two cascades, clear 11 and render 01 differ
        // and cause a re-pack. After ResetLayout the mask is all ones, which matches the full
        // layout when every cascade draws.
        if ((m_renderMask & all) == (m_clearMask & all)) return;
        if (!PackDrawnCascades(this)) return;
    }
    ApplyCascadeLayout();
}

bool CCascadeShadowMapper::SetTarget(CDX11Texture* atlas, CDX11Surface* partner, std::uint32_t flag) {
    const bool ok = CShadowMapper::BaseSetTarget(atlas, partner, flag);
    // The flags change before ResetLayout because the offsets it computes depend on whether each
    // cascade has its own texture. The layout is redone even when the base call reports failure.
    m_perCascadeTextures = 0;
    m_keepTargetPushed = 0;
    ResetLayout();
    return ok;
}

// Refuses every call and changes nothing: this mapper takes an atlas or one texture per cascade.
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
    // Both counts must stay equal: the passes go by the first, the fit records by the second.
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
    // The receiver list serves one focus only; dropping the pointer keeps a later call from
    // reading a list that may be gone.
    m_pendingReceivers = nullptr;
    return m_cascadeFit.validMask != 0;
}

void CCascadeShadowMapper::Fit() {
    m_renderMask = m_cascadeFit.hitMask;
    // Packing comes before the matrices because it writes the cell resolutions into the records
    // that FitCascades works from.
    CompactCascadeRects();
    const std::uint32_t stabilise = m_fits && m_fits->directionalFit.stabilise ? 1u : 0u;
    for (std::uint32_t i = 0; i < m_cascadeFit.cascadeCount; ++i) m_cascadeFit.cascadeRecords[i].stabilise = stabilise;
    if (m_cascadeFit.setup) FitCascades(&m_cascadeFit, m_cascadeMatrices, &m_selectConstants, m_cascadeDepthParams);
}

// For any other light kind the records and masks are left untouched.
bool CCascadeShadowMapper::ResetFit() {
    if (!m_fits || m_fits->setup.lightKind != kShadowLightDirectional) return false;
    for (DirectionalShadowFit& r : m_cascadeFit.cascadeRecords) ResetCascadeRecord(&r);
    m_cascadeFit.validMask = m_cascadeFit.hitMask = 0;
    return true;
}

// Tests the box in the cascade's light space. There is no lower depth limit, so a caster in front
// of the receivers still counts, while one starting at or past their largest depth does not. The
// side tests are strict: x from 2 to 4 against receivers from 4 to 9 gives 4 < 4, a miss.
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
        // Holds the smallest depth of the latest accepted caster, while casterBounds grows over
        // all of them.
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
    // With no valid cascade AcceptCaster could take nothing, so there is no caster test to wait
    // for.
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
    // With the target kept pushed, the first cascade pushes and the last pops; otherwise each pass
    // does both.
    const bool needPush = !m_keepTargetPushed || cascade == 0;
    bool needPop = !m_keepTargetPushed || cascade == m_passCount - 1;
    const std::uint32_t bit = 1u << cascade;
    // An atlas is cleared whole, once, at cascade 0 if any cell is stale; separate textures are
    // cleared one by one.
    const bool mustClear = m_perCascadeTextures ? (m_clearMask & bit) != 0 : cascade == 0 && m_clearMask != 0;
    const bool draw = (m_renderMask & bit) != 0;
    // Must follow mustClear, which needs the old bit. A cascade drawn now becomes stale for the
    // next frame; one not drawn has no more to clear.
    m_clearMask = (m_clearMask & ~bit) | (m_renderMask & bit);
    if (m_renderMask == 0 && m_clearMask == 0) {
        // Later passes will leave at the first test above, so the pop cannot wait for the last
        // cascade. With render 0 and clear 01, cascade 0 empties the mask and has to pop itself.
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
            // A colour map without a depth partner has no depth: the frame's is of another size.
            pushed = partner ? context->PushRenderTargetsWithDepth(&surface, partner, 1, 1, clear, 0xFFFFFFu, clearDepth, 0)
                             : context->PushRenderTargets(&surface, 1, 1, clear, 0xFFFFFFu);
        }
        if (!pushed) return false;
    } else {
        colors = m_depthMap ? (partner ? 1u : 0u) : 1u;
    }
    // A pass that only clears, or only closes a kept target, pops here, since false tells the
    // caller not to draw.
    if (!draw) {
        if (needPop) context->PopRenderTargets(((1u << colors) - 1u) | m_popFlags | (m_depthMap ? kShadowCopyDepthOnPop : 0u));
        return false;
    }

    const Vector4 bias = ApplyDerivedSlopeBias(this, m_cascadeDepthParams[cascade].row0.z);
    if (m_depthMap) SetCasterPassStates(this, context, bias);
    SetPassColorWrites(this, context, colors, 0);

    const CascadeRect& c = m_cascadeRects[cascade];
    // The viewport takes in the one-texel border and the scissor keeps it out: a cell at 1, 510
    // wide, has a viewport from 0 to 512 and a scissor from 1 to 511.
    context->SetViewport(S_VIEWPORT{c.width + 2, c.height + 2, c.x - 1, c.y - 1, context->m_states.depthMin,
                                    context->m_states.depthMax});
    RecordScissorEnable(context, true);
    std::int32_t scissor[4] = {static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y),
                               static_cast<std::int32_t>(c.width), static_cast<std::int32_t>(c.height)};
    if (m_perCascadeTextures) {
        // Neighbouring cascades overlap by a row so the selection never falls between maps.
        if (cascade > 0) {
            // Moving the top up a row needs one more row of height to keep the bottom in place. A
            // middle cascade at y = 1, 510 high, ends at y = 0, 512 high.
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
    // Read before the index is cleared. A kept target stays bound until the last cascade; if that
    // one is not drawn, BeginPass has popped it already.
    const bool last = m_currentCascade == static_cast<std::int16_t>(m_passCount - 1);
    m_currentCascade = -1;
    if (m_keepTargetPushed && !last) return;
    context->PopRenderTargets(m_popFlags | flags);
}

void CCascadeShadowMapper::ApplyCascadeReceiver(const ShadowReceiverTarget& target) {
    const ShadowMapperThreadCheck check(this);
    ApplyCascadeReceiverForm(this, target, false);
}

void CCascadeShadowMapper::ApplyToReceiver(CShader* shader) {
    if (!shader) return;
    ShadowReceiveRecord record;
    ApplyCascadeReceiver(ShadowReceiverOf(shader, &record));
}

}  // namespace fzgl
