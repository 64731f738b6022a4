/*
 * Picks, per light kind, a function that tests an oriented caster box against the mapper's fit for
 * that light, and adapts the fit tests to one signature per family. The tests take a mutable
 * mapper and pass on its fit and first casterDepth entry by pointer, while the probes take mapper
 * and fit as const. GetCasterTest settles the missing-fits case up front, so the tests dereference
 * m_fits unchecked.
 */
#include "engine/shadow/ShadowCasterTests.h"
#include "engine/shadow/ShadowMapper.h"

namespace fzgl {

namespace {

bool MapperDirectionalTest(CShadowMapper* m, const OrientedBox& box) {
    ShadowMapperFits& f = *m->m_fits;
    return TestDirectionalCaster(&f.directionalFit, box, &f.casterDepth[0], f.lightView);
}
bool MapperPointTest(CShadowMapper* m, const OrientedBox& box) {
    ShadowMapperFits& f = *m->m_fits;
    return TestPointCaster(&f.pointFit, box, &f.casterDepth[0], f.lightView);
}
bool MapperSpotTest(CShadowMapper* m, const OrientedBox& box) {
    ShadowMapperFits& f = *m->m_fits;
    return TestSpotCaster(&f.spotFit, box, &f.casterDepth[0], f.lightView);
}

// Probes are handed out without looking at a mapper, so each checks m_fits itself and answers
// false without it.
bool MapperDirectionalProbe(const CShadowMapper& m, const OrientedBox& box) {
    return m.m_fits && ProbeDirectionalCaster(m.m_fits->directionalFit, box, m.m_fits->lightView);
}
bool MapperPointProbe(const CShadowMapper& m, const OrientedBox& box) {
    return m.m_fits && ProbePointCaster(m.m_fits->pointFit, box, m.m_fits->lightView);
}
bool MapperSpotProbe(const CShadowMapper& m, const OrientedBox& box) {
    return m.m_fits && ProbeSpotCaster(m.m_fits->spotFit, box, m.m_fits->lightView);
}

}  // namespace

// hasReceivers is read at the time of this call, so a pointer kept across a refit may no longer
// match the fit.
ShadowMapperCasterTest GetCasterTest(const CShadowMapper& mapper, std::uint32_t kind) {
    const ShadowMapperFits* f = mapper.m_fits;
    if (!f) return nullptr;
    switch (kind) {
    case kShadowLightDirectional: return f->directionalFit.hasReceivers ? &MapperDirectionalTest : nullptr;
    case kShadowLightPoint: return f->pointFit.hasReceivers ? &MapperPointTest : nullptr;
    case kShadowLightSpot: return f->spotFit.hasReceivers ? &MapperSpotTest : nullptr;
    default: return nullptr;
    }
}

ShadowMapperCasterProbe GetCasterProbe(std::uint32_t kind) {
    switch (kind) {
    case kShadowLightDirectional: return &MapperDirectionalProbe;
    case kShadowLightPoint: return &MapperPointProbe;
    case kShadowLightSpot: return &MapperSpotProbe;
    default: return nullptr;
    }
}

}  // namespace fzgl
