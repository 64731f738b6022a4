/*
 * Carries one directional light's shadow map through a frame. Focus settles the warp and the light
 * space from the pending receivers, GetCasterTest picks a test and reserves room for clipped
 * points, AcceptCaster feeds boxes into the fit record, and Fit turns that record into the
 * view-projection. These steps share m_lspFit and m_casterTest, so Focus has to come before the
 * caster test: an unfocused map is fitted at once and takes no casters.
 */
#include "engine/shadow/LspShadowMapper.h"

#include <algorithm>
#include <cstdint>

#include "engine/shadow/ShadowBounds.h"

namespace fzgl {

Vector4* ReserveShadowScratch(ShadowScratchArea* scratch, std::uint32_t bytes) {
    const std::uint32_t words = bytes / 4;
    // Subtracting used from capacity cannot wrap once used <= capacity is known, whereas adding
    // could. One caster asks for 784 bytes, so 196 words, and 197 must be free because the chained
    // size takes one more.
    if (!scratch || !scratch->cursor || scratch->usedWords > scratch->capacityWords ||
        scratch->capacityWords - scratch->usedWords < words + 1)
        return nullptr;
    // The running size at the old cursor is read before the caller gets the memory, since an
    // already aligned start lets the first point overwrite that word.
    std::uint32_t* old = scratch->cursor;
    scratch->cursor = old + words;
    scratch->usedWords += words;
    *scratch->cursor = *old + words;
    const auto start = (reinterpret_cast<std::uintptr_t>(old) + 15u) & ~std::uintptr_t{15};
    return reinterpret_cast<Vector4*>(start);
}

bool RunLspCasterTest(ELspCasterTest test, LspShadowFit* fit, const OrientedBox& box, float* depth) {
    switch (test) {
    case ELspCasterTest::kWeighted: return AddLspCasterWeighted(fit, box, depth);
    case ELspCasterTest::kClipped: return AddLspCaster(fit, box, depth);
    case ELspCasterTest::kUniform: {
        BoundingBox b = kEmptyBoundingBox;
        // A rejected box returns before the caster box, the depth or hasCasters is touched.
        if (!TestUniformCaster(*fit, &b, box)) return false;
        MergeBoundingBoxes(&fit->casterBox, b);
        *depth = b.min.z;
        if (fit->params && fit->params->stabilise) fit->casterNearMin = std::min(fit->casterNearMin, b.min.z);
        fit->hasCasters = 1;
        return true;
    }
    case ELspCasterTest::kNone: break;
    }
    return false;
}

bool ProbeLspCaster(const LspShadowFit& fit, const OrientedBox& box) {
    BoundingBox b = kEmptyBoundingBox;
    if (fit.params && fit.params->lspEnabled) {
        ClipPointSet points;
        return ClipLspCaster(fit, &points, &b, box);
    }
    return TestUniformCaster(fit, &b, box);
}

bool LspFocus(LspShadowFit* fit, const OrientedBox* receivers) {
    if (!fit->setup || !fit->params) return false;
    Vector4 forward;
    float cosine;
    // The decision gets the params before lspEnabled is read, so a change it makes there counts in
    // this same focus.
    DecideLspWarp(fit->params, *fit->setup, &forward, &cosine);
    if (fit->params->lspEnabled) {
        SetLspLightSpace(fit, forward, cosine);
        return FocusLspReceivers(fit, receivers);
    }
    SetUniformLightSpace(fit, forward);
    return FocusUniformReceivers(fit, receivers);
}

CLSPShadowMapper::CLSPShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits,
                                   IMemoryAllocator* allocator)
    : CShadowMapper(biasConstants, fits, allocator) {
    m_lspParams.cosLimitLsp = m_lspParams.cosLimitSqrt = 0.99f;
    m_lspParams.autoWarpDistance = 1;
    m_lspFit.setup = fits ? &fits->setup : nullptr;
    // Points into this same object, so the fit is valid only while the mapper stays where it is.
    m_lspFit.params = &m_lspParams;
    m_lspFit.receiverBox = m_lspFit.receiverLightBox = m_lspFit.casterBox = kEmptyBoundingBox;
}

bool CLSPShadowMapper::Focus() {
    const bool found = LspFocus(&m_lspFit, m_pendingReceivers);
    m_pendingReceivers = nullptr;
    return found;
}

void CLSPShadowMapper::Fit() {
    if (m_lspParams.lspEnabled) FitLspShadowProjection(&m_lspFit, &m_viewProjection);
    else FitLspUniformFallback(&m_lspFit, &m_viewProjection, nullptr);
    m_renderMask = m_lspFit.hasCasters;
    m_pendingReceivers = nullptr;
    m_depthParamsDirty = 1;
}

bool CLSPShadowMapper::ResetFit() {
    if (!m_fits || m_fits->setup.lightKind != kShadowLightDirectional) return false;
    return ResetLspFit(&m_lspFit);
}

bool CLSPShadowMapper::GetCasterTest(std::uint32_t kind, ShadowScratchArea* scratch, std::uint32_t casterCount) {
    // Cleared first, so after each false return AcceptCaster runs kNone and rejects every box.
    m_casterTest = ELspCasterTest::kNone;
    if (casterCount == 0 || kind != kShadowLightDirectional) return false;
    if (!m_lspFit.focusValid) {
        Fit();
        return false;
    }
    if (m_lspParams.lspEnabled) {
        Vector4* points = ReserveShadowScratch(scratch, GetPointBufferSize(casterCount));
        if (!points) {
            Fit();
            return false;
        }
        m_lspFit.casterPoints = points;
        m_lspFit.casterPointCount = 0;
        // Matches the reservation: 10 casters give 480 points of 16 bytes, 7680 bytes, plus 16 for
        // alignment.
        m_lspFit.casterPointCapacity = 48 * casterCount;
    }
    m_casterTest = LspCasterTestOf(m_lspParams);
    return true;
}

bool CLSPShadowMapper::AcceptCaster(const OrientedBox& box) {
    float depth = 0.0f;
    const bool accepted = RunLspCasterTest(m_casterTest, &m_lspFit, box, &depth);
    if (accepted && m_fits) m_fits->casterDepth[0] = depth;
    return accepted;
}

bool CLSPShadowMapper::ProbeCaster(const OrientedBox& box) const { return ProbeLspCaster(m_lspFit, box); }

}  // namespace fzgl
