/*
 * Does the per-request work of the shadow-map workers: one class per mapper kind turns a request
 * and a list of boxes into view-projections and caster masks. The kind record carries data both
 * ways: Setup reads the mapper's inputs from it, and StoreResult writes the outputs back into the
 * same record. In between, ComputeProjection focuses the fit on the boxes, GetCullTest picks a
 * cull function for a sub-map, the cull calls add casters to that fit, and EndSubMap and
 * EndRequest turn the fit into matrices. Each step reads what the step before left in the worker's
 * members, so the order is fixed and one worker can serve one request at a time.
 */
#include "engine/shadow/ShadowMapWorker.h"

#include <algorithm>
#include <cstring>

#include "engine/shadow/LspShadowMapper.h"
#include "engine/shadow/ShadowCasterTests.h"

namespace fzgl {

namespace {

void MakeIdentity(Matrix44* m) {
    *m = Matrix44{};
    for (int i = 0; i < 4; ++i) m->m[i][i] = 1.0f;
}

// Clears what one request gathers and nothing else. The stabilise flag and the resolution must
// survive, because Setup writes them before ComputeProjection calls this.
void ResetDirectionalRecord(DirectionalShadowFit* fit) {
    fit->receiverBounds = fit->casterBounds = kEmptyBoundingBox;
    fit->hasReceivers = fit->hasCasters = 0;
    fit->depthRange = kShadowFloatMax;
}

void ResetPerspectiveExtents(PerspectiveExtent* receivers, PerspectiveExtent* casters) {
    *receivers = *casters = kEmptyExtent;
}

// The cull functions share one signature so that a caller can hold them as a plain pointer. The
// downcast is valid because the worker's own GetCullTest hands the function out; passing another
// kind of worker is undefined behaviour. The sub-map index has no name here since this kind has a
// single map.
bool UniformDirectionalCull(CShadowMapWorkerBase* w, const OrientedBox& box, float* key, std::uint32_t) {
    auto* u = static_cast<CUniformShadowMapWorker*>(w);
    return TestDirectionalCaster(&u->m_directionalFit, box, key, u->m_lightView);
}
bool UniformPointCull(CShadowMapWorkerBase* w, const OrientedBox& box, float* key, std::uint32_t) {
    auto* u = static_cast<CUniformShadowMapWorker*>(w);
    return TestPointCaster(&u->m_pointFit, box, key, u->m_lightView);
}
bool UniformSpotCull(CShadowMapWorkerBase* w, const OrientedBox& box, float* key, std::uint32_t) {
    auto* u = static_cast<CUniformShadowMapWorker*>(w);
    return TestSpotCaster(&u->m_spotFit, box, key, u->m_lightView);
}

// The sub-map index is the cube face, and the six faces share one fit record.
bool CubeFaceCull(CShadowMapWorkerBase* w, const OrientedBox& box, float* key, std::uint32_t face) {
    return AddCubeCasterToFace(&static_cast<CCubeShadowMapWorker*>(w)->m_cubeFit, box, key, face);
}

// Tests a caster against one cascade's own record and light view. An accepted caster sets the
// cascade's bit in hitMask: cascade 2 adds 4. StoreResult reports that mask, so a cascade that
// took no caster keeps a zero bit.
bool CascadeCull(CShadowMapWorkerBase* w, const OrientedBox& box, float* key, std::uint32_t i) {
    CascadeShadowFit& c = static_cast<CCascadedShadowMapWorker*>(w)->m_cascadeFit;
    // The range check comes first because it guards both the shift, undefined for 32 and more, and
    // the array index below.
    if (i >= kMaxCascades || !((c.validMask >> i) & 1u)) return false;
    if (!TestDirectionalCaster(&c.cascadeRecords[i], box, key, c.cascadeLightViews[i])) return false;
    c.hitMask |= 1u << i;
    return true;
}

// The test to run was chosen once for the request in ComputeProjection and kept as a byte, so it
// is cast back to the enum here.
bool LspCull(CShadowMapWorkerBase* w, const OrientedBox& box, float* key, std::uint32_t) {
    auto* l = static_cast<CLSPShadowMapWorker*>(w);
    return RunLspCasterTest(static_cast<ELspCasterTest>(l->m_casterTest), &l->m_fit, box, key);
}

}  // namespace

ShadowLightRecord GetShadowLightRecord(const ShadowSetup& s) {
    return ShadowLightRecord{s.lightPosition, s.lightDirection, s.lightRangeSq, s.spotRangeSq, s.spotAngle};
}

// Writes the five light fields and leaves the rest of the setup, such as the light kind, as it
// was. It is the inverse of GetShadowLightRecord.
void SetShadowLightRecord(ShadowSetup* s, const ShadowLightRecord& light) {
    s->lightPosition = light.lightPosition;
    s->lightDirection = light.lightDirection;
    s->lightRangeSq = light.lightRangeSq;
    s->spotRangeSq = light.spotRangeSq;
    s->spotAngle = light.spotAngle;
}

namespace {

// A template because the plain and the warped cascade fits are separate types that both have
// cascadeCount and splitFar.
template <class Fit>
void SetCascadeSplitsOf(Fit* fit, std::uint32_t count, const float* splits) {
    // A count of 0 becomes 1, so splits must hold at least one value; a count above kMaxCascades
    // is cut to it.
    count = std::clamp<std::uint32_t>(count, 1, kMaxCascades);
    fit->cascadeCount = count;
    float last = splits[0];
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) {
        // Keeps the far distances from decreasing: splits 10, 5, 40 with a count of 3 give 10, 10,
        // 40. Slots past the count repeat the last value, so 10, 30 with a count of 2 fills the
        // remaining slots with 30.
        if (i < count) last = i == 0 ? splits[0] : std::max(last, splits[i]);
        fit->splitFar[i] = last;
    }
}

// Works as CascadeCull does, but the hit bits are gathered in the worker's m_hitMask and not in
// the fit. The bit is set after the test has passed, so a refused caster leaves the mask alone.
bool CascadeLspCull(CShadowMapWorkerBase* w, const OrientedBox& box, float* key, std::uint32_t i) {
    auto* c = static_cast<CCascadedLSPShadowMapWorker*>(w);
    if (i >= kMaxCascades || !((c->m_cascadeFit.validMask >> i) & 1u)) return false;
    if (!RunLspCasterTest(static_cast<ELspCasterTest>(c->m_casterTest), &c->m_cascadeFit.cascadeRecords[i], box, key))
        return false;
    c->m_hitMask |= 1u << i;
    return true;
}

// The sub-map index is the hemisphere, 0 or 1, and both share one fit.
bool ParaboloidCull(CShadowMapWorkerBase* w, const OrientedBox& box, float* key, std::uint32_t h) {
    return AddDualParaboloidCasterToHemisphere(&static_cast<CDualParaboloidShadowMapWorker*>(w)->m_fit, box, key, h);
}

}  // namespace

void SetCascadeSplits(CascadeShadowFit* fit, std::uint32_t count, const float* splits) {
    SetCascadeSplitsOf(fit, count, splits);
}
void SetCascadeSplits(CascadeLspShadowFit* fit, std::uint32_t count, const float* splits) {
    SetCascadeSplitsOf(fit, count, splits);
}

// Copies the request into the worker, so later steps need no access to the caller's. The copy goes
// into the same member each time, which keeps valid the pointers to m_setup that the cascade and
// LSP fits hold.
bool CShadowMapWorkerBase::Setup(const ShadowSetup& request, void*) {
    m_setup = request;
    return true;
}

// Gives the members defined values before the first request. The light matrix is set here because
// ResetDirectionalRecord does not touch it.
CUniformShadowMapWorker::CUniformShadowMapWorker() {
    ResetDirectionalRecord(&m_directionalFit);
    MakeIdentity(&m_directionalFit.lightWorld);
    MakeIdentity(&m_lightView);
    ResetPerspectiveExtents(&m_pointFit.receiverExtent, &m_pointFit.casterExtent);
    ResetPerspectiveExtents(&m_spotFit.receiverExtent, &m_spotFit.casterExtent);
    m_pointFit.depthRange = m_spotFit.depthRange = kShadowFloatMax;
    // A small positive near limit; Setup replaces the spot value from the record and leaves the
    // point value.
    m_pointFit.minNear = m_spotFit.minNear = 1e-5f;
}

// Takes requests of any light kind. The request is copied before the null check, so a false answer
// for a missing record still leaves the new request in m_setup.
bool CUniformShadowMapWorker::Setup(const ShadowSetup& request, void* kindRecord) {
    CShadowMapWorkerBase::Setup(request, kindRecord);
    if (!kindRecord) return false;
    const auto* in = static_cast<const UniformShadowResult*>(kindRecord);
    m_spotFit.minNear = in->spotMinNear;
    m_directionalFit.stabilise = in->stabilise;
    m_directionalFit.resolutionX = in->resolution[0];
    m_directionalFit.resolutionY = in->resolution[1];
    return true;
}

void CUniformShadowMapWorker::ComputeProjection(const OrientedBox* boxes) {
    // Cleared ahead of the switch, so a light kind outside the three reports no casters instead of
    // the previous request's flag.
    m_casterFlag = 0;
    switch (m_setup.lightKind) {
    case kShadowLightDirectional:
        // Just the fit of the request's light kind is reset and focused; the other two keep old
        // contents, which does no harm as the later steps switch on the same kind.
        ResetDirectionalRecord(&m_directionalFit);
        FocusDirectionalShadow(&m_directionalFit, &m_lightView, m_setup, boxes);
        break;
    case kShadowLightPoint:
        ResetPerspectiveExtents(&m_pointFit.receiverExtent, &m_pointFit.casterExtent);
        m_pointFit.hasReceivers = m_pointFit.hasCasters = 0;
        m_pointFit.lightPosition = Vector4{0, 0, 0, 0};
        FocusPointShadow(&m_pointFit, &m_lightView, m_setup, boxes);
        break;
    case kShadowLightSpot:
        ResetPerspectiveExtents(&m_spotFit.receiverExtent, &m_spotFit.casterExtent);
        m_spotFit.hasReceivers = m_spotFit.hasCasters = 0;
        FocusSpotShadow(&m_spotFit, &m_lightView, m_setup, boxes);
        break;
    default: break;
    }
}

// Has to follow the cull calls, since the projection is fitted from the record those calls were
// given. The caster flag is read from that record once the fit is done.
void CUniformShadowMapWorker::EndRequest() {
    switch (m_setup.lightKind) {
    case kShadowLightDirectional:
        FitDirectionalShadowProjection(&m_directionalFit, &m_viewProjection, &m_lightView, &m_depthParams, &m_setup);
        m_casterFlag = m_directionalFit.hasCasters;
        break;
    case kShadowLightPoint:
        FitPointShadowProjection(&m_pointFit, &m_viewProjection, m_lightView, &m_depthParams);
        m_casterFlag = m_pointFit.hasCasters;
        break;
    case kShadowLightSpot:
        FitSpotShadowProjection(&m_spotFit, &m_viewProjection, m_lightView, &m_depthParams);
        m_casterFlag = m_spotFit.hasCasters;
        break;
    default: break;
    }
}

// Answers null when the light's fit has no receivers. The flags are those of the current request
// only after ComputeProjection has run.
ShadowCullTest CUniformShadowMapWorker::GetCullTest(std::uint32_t lightKind, std::uint32_t) {
    switch (lightKind) {
    case kShadowLightDirectional: return m_directionalFit.hasReceivers ? &UniformDirectionalCull : nullptr;
    case kShadowLightPoint: return m_pointFit.hasReceivers ? &UniformPointCull : nullptr;
    case kShadowLightSpot: return m_spotFit.hasReceivers ? &UniformSpotCull : nullptr;
    default: return nullptr;
    }
}

// Writes the outputs and leaves the inputs that Setup read, such as the resolution, unchanged in
// the record.
void CUniformShadowMapWorker::StoreResult(void* kindRecord) {
    auto* out = static_cast<UniformShadowResult*>(kindRecord);
    out->viewProjection = m_viewProjection;
    out->lightView = m_lightView;
    out->depthParams = m_depthParams;
    out->casterFlag = m_casterFlag;
    out->lightKind = m_setup.lightKind;
    out->light = GetShadowLightRecord(m_setup);
}

CCubeShadowMapWorker::CCubeShadowMapWorker() {
    m_subMapCount = 6;
    ResetCubeShadowFit(&m_cubeFit);
    m_cubeFit.minNear = 0.0001f;
}

// The kind is checked before the copy, so a request that is not for a point light leaves m_setup
// as it was. A null record is refused after the copy.
bool CCubeShadowMapWorker::Setup(const ShadowSetup& request, void* kindRecord) {
    if (request.lightKind != kShadowLightPoint) return false;
    CShadowMapWorkerBase::Setup(request, kindRecord);
    if (!kindRecord) return false;
    m_cubeFit.minNear = static_cast<const CubeShadowResult*>(kindRecord)->minNear;
    return true;
}

void CCubeShadowMapWorker::ComputeProjection(const OrientedBox* boxes) {
    ResetCubeShadowFit(&m_cubeFit);
    if (m_setup.lightKind == kShadowLightPoint || m_setup.lightKind == kShadowLightSpot)
        FocusCubeShadow(&m_cubeFit, m_setup, boxes);
}

void CCubeShadowMapWorker::EndRequest() {
    FitCubeShadowProjections(&m_cubeFit, m_faceViewProjection, &m_distanceMatrix, m_distanceParams);
}

ShadowCullTest CCubeShadowMapWorker::GetCullTest(std::uint32_t lightKind, std::uint32_t face) {
    if (lightKind != kShadowLightPoint && lightKind != kShadowLightSpot) return nullptr;
    // With a faceMask of 5, faces 0 and 2 get the cull function and the others null. The face is
    // checked first to keep the shift in range.
    return face < 6 && ((m_cubeFit.faceMask >> face) & 1u) ? &CubeFaceCull : nullptr;
}

void CCubeShadowMapWorker::StoreResult(void* kindRecord) {
    auto* out = static_cast<CubeShadowResult*>(kindRecord);
    out->distanceMatrix = m_distanceMatrix;
    // Packs the five distance values into two vectors: the first four fill one, the fifth goes
    // into x of the next, and the rest is zero.
    out->distanceParams[0] = Vector4{m_distanceParams[0], m_distanceParams[1], m_distanceParams[2], m_distanceParams[3]};
    out->distanceParams[1] = Vector4{m_distanceParams[4], 0, 0, 0};
    for (int i = 0; i < 6; ++i) out->faceViewProjection[i] = m_faceViewProjection[i];
    out->hitMask = m_cubeFit.hitMask;
}

CCascadedShadowMapWorker::CCascadedShadowMapWorker() {
    for (DirectionalShadowFit& r : m_cascadeFit.cascadeRecords) {
        ResetDirectionalRecord(&r);
        MakeIdentity(&r.lightWorld);
    }
    for (Matrix44& m : m_cascadeFit.cascadeLightViews) MakeIdentity(&m);
    m_cascadeFit.cascadeCount = 2;
    // Must agree with cascadeCount. The cascade channel's constructor raises it to kMaxCascades,
    // and Setup then sets it for each request.
    m_subMapCount = 2;
}

bool CCascadedShadowMapWorker::Setup(const ShadowSetup& request, void* kindRecord) {
    if (request.lightKind != kShadowLightDirectional) return false;
    CShadowMapWorkerBase::Setup(request, kindRecord);
    if (!kindRecord) return false;
    const auto* in = static_cast<const CascadeShadowResult*>(kindRecord);
    // The fit reads the request through this pointer, which leads to the worker's own copy and not
    // to the caller's request.
    m_cascadeFit.setup = &m_setup;
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) {
        DirectionalShadowFit& r = m_cascadeFit.cascadeRecords[i];
        r.stabilise = in->stabilise;
        r.resolutionX = in->resolution[i][0];
        r.resolutionY = in->resolution[i][1];
    }
    SetCascadeSplits(&m_cascadeFit, in->cascadeCount, in->splits);
    // Takes the clamped count and not the record's: a record asking for 0 cascades gives one
    // sub-map.
    m_subMapCount = m_cascadeFit.cascadeCount;
    return true;
}

void CCascadedShadowMapWorker::ComputeProjection(const OrientedBox* boxes) {
    for (DirectionalShadowFit& r : m_cascadeFit.cascadeRecords) ResetDirectionalRecord(&r);
    // CascadeCull only adds bits to hitMask, so without this a cascade hit in the last request
    // would still be reported as hit.
    m_cascadeFit.validMask = m_cascadeFit.hitMask = 0;
    FocusCascades(&m_cascadeFit, boxes);
}

// Fits one cascade after its casters have been culled. The index is not checked here and must be
// below kMaxCascades.
void CCascadedShadowMapWorker::EndSubMap(std::uint32_t i) {
    FitCascade(&m_cascadeFit, &m_viewProjection[i], i, &m_depthParams[i]);
}

void CCascadedShadowMapWorker::EndRequest() {
    // Uses the first cascade's matrix, so EndSubMap(0) has to run before this.
    MakeCascadeSelectConstants(m_cascadeFit, &m_selectConstants, m_viewProjection[0]);
}

ShadowCullTest CCascadedShadowMapWorker::GetCullTest(std::uint32_t lightKind, std::uint32_t i) {
    if (lightKind != kShadowLightDirectional || i >= kMaxCascades) return nullptr;
    // Needs both the cascade's valid bit and receivers in its record. A validMask of 5 gives null
    // for cascade 1 whatever its record says.
    return (m_cascadeFit.validMask >> i) & 1u && m_cascadeFit.cascadeRecords[i].hasReceivers ? &CascadeCull : nullptr;
}

void CCascadedShadowMapWorker::StoreResult(void* kindRecord) {
    auto* out = static_cast<CascadeShadowResult*>(kindRecord);
    // Copies every slot, including those past the cascade count, which this request did not fit;
    // fittedCount tells how many belong to it.
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) {
        out->viewProjection[i] = m_viewProjection[i];
        out->depthParams[i] = m_depthParams[i];
    }
    out->selectConstants = m_selectConstants;
    out->fittedCount = m_cascadeFit.cascadeCount;
    out->cascadeMask = m_cascadeFit.hitMask;
    out->lightKind = m_setup.lightKind;
    out->light = GetShadowLightRecord(m_setup);
}

CLSPShadowMapWorker::CLSPShadowMapWorker() {
    m_params.cosLimitLsp = m_params.cosLimitSqrt = 0.99f;
    m_params.autoWarpDistance = 1;
    // The fit points at this worker's own members, so Setup changes what it sees by assigning to
    // them. A copied worker's fit would still point into the source object.
    m_fit.setup = &m_setup;
    m_fit.params = &m_params;
    m_fit.receiverBox = m_fit.receiverLightBox = m_fit.casterBox = kEmptyBoundingBox;
}

bool CLSPShadowMapWorker::Setup(const ShadowSetup& request, void* kindRecord) {
    if (request.lightKind != kShadowLightDirectional) return false;
    CShadowMapWorkerBase::Setup(request, kindRecord);
    if (!kindRecord) return false;
    m_params = static_cast<const LspShadowResult*>(kindRecord)->params;
    return true;
}

void CLSPShadowMapWorker::ComputeProjection(const OrientedBox* boxes) {
    m_casterFlag = 0;
    // Starts at none and is set last, so a failed reset or focus leaves it there and GetCullTest
    // then answers null.
    m_casterTest = static_cast<std::uint8_t>(ELspCasterTest::kNone);
    if (!ResetLspFit(&m_fit) || !LspFocus(&m_fit, boxes)) return;
    m_casterTest = static_cast<std::uint8_t>(LspCasterTestOf(m_params));
}

ShadowCullTest CLSPShadowMapWorker::GetCullTest(std::uint32_t lightKind, std::uint32_t) {
    if (lightKind != kShadowLightDirectional || !m_fit.focusValid) return nullptr;
    return m_casterTest != static_cast<std::uint8_t>(ELspCasterTest::kNone) ? &LspCull : nullptr;
}

void CLSPShadowMapWorker::EndRequest() {
    // The parameters choose between the warped fit and the uniform one; both write the same
    // matrix, so StoreResult need not know which ran.
    if (m_params.lspEnabled) FitLspShadowProjection(&m_fit, &m_viewProjection);
    else FitLspUniformFallback(&m_fit, &m_viewProjection, nullptr);
    m_casterFlag = m_fit.hasCasters;
}

void CLSPShadowMapWorker::StoreResult(void* kindRecord) {
    auto* out = static_cast<LspShadowResult*>(kindRecord);
    out->lightKind = m_setup.lightKind;
    out->light = GetShadowLightRecord(m_setup);
    out->viewProjection = m_viewProjection;
    // This worker computes a single matrix, so the second field is set to identity and does not
    // keep old contents.
    MakeIdentity(&out->second);
    out->casterFlag = m_casterFlag;
}

CDualParaboloidShadowMapWorker::CDualParaboloidShadowMapWorker() {
    InitDualParaboloidFit(&m_fit);
    // One sub-map per hemisphere.
    m_subMapCount = 2;
}

bool CDualParaboloidShadowMapWorker::Setup(const ShadowSetup& request, void* kindRecord) {
    if (request.lightKind != kShadowLightPoint) return false;
    CShadowMapWorkerBase::Setup(request, kindRecord);
    if (!kindRecord) return false;
    m_fit.minNear = static_cast<const DualParaboloidShadowResult*>(kindRecord)->minNear;
    return true;
}

void CDualParaboloidShadowMapWorker::ComputeProjection(const OrientedBox* boxes) {
    // The focus is skipped when the reset refuses the setup.
    if (ResetDualParaboloidFit(&m_fit, m_setup)) FocusDualParaboloidShadow(&m_fit, m_setup, boxes);
}

ShadowCullTest CDualParaboloidShadowMapWorker::GetCullTest(std::uint32_t lightKind, std::uint32_t h) {
    if (lightKind != kShadowLightPoint || h > 1) return nullptr;
    // A receiverMask of 2 means that hemisphere 1 alone has receivers, so hemisphere 0 gets null.
    return (m_fit.receiverMask >> h) & 1u ? &ParaboloidCull : nullptr;
}

void CDualParaboloidShadowMapWorker::EndRequest() {
    FitDualParaboloidShadow(&m_fit, m_views, m_viewProjection, m_depthRange, &m_firstViewProjection,
                            m_distanceParams);
}

void CDualParaboloidShadowMapWorker::StoreResult(void* kindRecord) {
    auto* out = static_cast<DualParaboloidShadowResult*>(kindRecord);
    for (int h = 0; h < 2; ++h) {
        out->views[h] = m_views[h];
        out->viewProjection[h] = m_viewProjection[h];
        out->depthRange[h] = m_depthRange[h];
    }
    for (int i = 0; i < 6; ++i) out->distanceParams[i] = m_distanceParams[i];
    out->hitMask = m_fit.hitMask;
}

CCascadedLSPShadowMapWorker::CCascadedLSPShadowMapWorker() {
    m_cascadeFit.params.cosLimitLsp = m_cascadeFit.params.cosLimitSqrt = 0.99f;
    m_cascadeFit.params.autoWarpDistance = 1;
    m_cascadeFit.cascadeCount = 2;
    m_cascadeFit.setup = &m_setup;
    // The records share one setup and one parameter block, so the single assignment to params in
    // Setup reaches each cascade.
    for (LspShadowFit& r : m_cascadeFit.cascadeRecords) {
        r.setup = &m_setup;
        r.params = &m_cascadeFit.params;
        r.receiverBox = r.receiverLightBox = r.casterBox = kEmptyBoundingBox;
    }
    m_subMapCount = 2;
}

bool CCascadedLSPShadowMapWorker::Setup(const ShadowSetup& request, void* kindRecord) {
    if (request.lightKind != kShadowLightDirectional) return false;
    CShadowMapWorkerBase::Setup(request, kindRecord);
    if (!kindRecord) return false;
    const auto* in = static_cast<const CascadeLspShadowResult*>(kindRecord);
    m_cascadeFit.params = in->params;
    SetCascadeSplits(&m_cascadeFit, in->cascadeCount, in->splits);
    m_subMapCount = m_cascadeFit.cascadeCount;
    return true;
}

void CCascadedLSPShadowMapWorker::ComputeProjection(const OrientedBox* boxes) {
    // The masks and the test are cleared before the reset can fail. After an early return no
    // cascade is valid and the test is none, so GetCullTest answers null for each index.
    m_hitMask = 0;
    m_cascadeFit.validMask = 0;
    m_casterTest = static_cast<std::uint8_t>(ELspCasterTest::kNone);
    if (!ResetLspCascades(&m_cascadeFit)) return;
    FocusLspCascades(&m_cascadeFit, boxes);
    m_casterTest = static_cast<std::uint8_t>(LspCasterTestOf(m_cascadeFit.params));
}

ShadowCullTest CCascadedLSPShadowMapWorker::GetCullTest(std::uint32_t lightKind, std::uint32_t i) {
    if (lightKind != kShadowLightDirectional || i >= kMaxCascades || !((m_cascadeFit.validMask >> i) & 1u))
        return nullptr;
    return m_casterTest != static_cast<std::uint8_t>(ELspCasterTest::kNone) ? &CascadeLspCull : nullptr;
}

void CCascadedLSPShadowMapWorker::EndSubMap(std::uint32_t i) { FitLspCascade(&m_cascadeFit, &m_viewProjection[i], i); }

void CCascadedLSPShadowMapWorker::EndRequest() {
    // Reads the first cascade's matrix, so EndSubMap(0) must have run.
    MakeLspCascadeSelectConstants(m_cascadeFit, &m_selectConstants, m_viewProjection[0]);
}

void CCascadedLSPShadowMapWorker::StoreResult(void* kindRecord) {
    auto* out = static_cast<CascadeLspShadowResult*>(kindRecord);
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) out->viewProjection[i] = m_viewProjection[i];
    out->selectConstants = m_selectConstants;
    out->fittedCount = m_cascadeFit.cascadeCount;
    // The hits come from the worker's own mask, where CascadeLspCull gathers them. With hits in
    // cascades 0 and 2 it is 5.
    out->cascadeMask = m_hitMask;
    out->lightKind = m_setup.lightKind;
    out->light = GetShadowLightRecord(m_setup);
}

}  // namespace fzgl
