// The whole-object operations of an effect object: one element primitive applied to
// every element (container) in index order.
#include "engine/effect/data/EffectObject.h"

#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/ParticleArea.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/effect/emit/TransformTracker.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathMatrix.h"

#include <cstring>

namespace fzgl {

namespace {

template <typename Visit>
void ForEachBlock(CEffectObject& object, Visit visit) {
    for (std::uint32_t c = 0; c < object.GetElementCount(); ++c) {
        CEffectContainer& container = object.Container(c);
        for (std::uint32_t k = 0; k < container.m_childCount; ++k) {
            CEffect* child = container.GetChild(k);
            if (child != nullptr && child->m_type == kParticleEffectType) visit(static_cast<CParticleEffect*>(child)->m_block);
        }
    }
}

// A burst at one point with no direction: {count 1, kind 1 (a point), the point}.
void BurstAt(CEffectObject& object, const float at[4]) {
    std::uint8_t burst[24] = {};
    burst[0] = 1;
    burst[4] = 1;
    const float* point = at;
    std::memcpy(burst + 8, &point, sizeof(point));
    ForEachBlock(object, [&](std::uint8_t* block) { BlockEmitAt(block, reinterpret_cast<std::uintptr_t>(burst)); });
}

} // namespace

void CEffectObject::SetElementsActive(bool on) {
    for (std::uint32_t c = 0; c < m_containerCount; ++c) m_containers[c].SetActive(on);
}

void CEffectObject::ResetElements() {
    m_placed = false;
    for (std::uint32_t c = 0; c < m_containerCount; ++c) m_containers[c].Reset();
}

void CEffectObject::StartEmitters() {
    // A start with no burst count: active again, emitting from the next step.
    for (std::uint32_t c = 0; c < m_containerCount; ++c) m_containers[c].Start(0.0f);
}

void CEffectObject::StopEmitters() {
    for (std::uint32_t c = 0; c < m_containerCount; ++c) m_containers[c].BeginFadeOut();
}

bool CEffectObject::IsAnyElementAlive() const {
    for (std::uint32_t c = 0; c < m_containerCount; ++c)
        if (!IsEffectInstanceFinished(m_containers[c])) return true;
    return false;
}

bool CEffectObject::IsSecondPassCandidate() const {
    if (m_containerCount == 0 || m_containers[0].m_childCount == 0) return false;
    const CEffect* first = m_containers[0].m_children[0];
    if (first == nullptr || first->m_type != kParticleEffectType) return false;
    float lead = 0.0f;
    std::memcpy(&lead, first->m_header, sizeof(lead));
    return lead == 1.0f;
}

bool CEffectObject::IsFirstElementActive() const { return m_containerCount != 0 && (m_containers[0].m_flags & 1u) != 0; }

void CEffectObject::SetWorldMatrix(const Matrix44& world) {
    const float at[4] = {world.m[3][0], world.m[3][1], world.m[3][2], 1.0f};
    // The move since the last placement, undone: a point where the placement holds it now
    // stood there before the move. Turning placements turn the points about their origin.
    Matrix44 undo;
    if (m_placed) {
        Matrix44 inverse;
        Matrix44Identity(&inverse);
        MatrixInverse4x4(&inverse, &world);
        Matrix44Product(&undo, &inverse, &m_placedWorld);
    }
    ForEachBlock(*this, [&](std::uint8_t* block) {
        for (std::uint32_t i = 0; i < BlockItemCount(block, kEmitterTable); ++i) {
            std::uint8_t* emitter = BlockItem(block, kEmitterTable, i);
            std::uint8_t* shape = GetEmitterShape(emitter);
            if (shape == nullptr) continue;
            // The shape moves the emitter; its tracker has to see that move too, or the
            // particles that inherit or spread the emitter's velocity stay behind it. The
            // first placement is where the play begins, not a move.
            if (m_placed) CarryTrackerBy(GetEmitterTracker(emitter), undo);
            std::memcpy(shape + shape::kTranslation, at, sizeof(at));
        }
    });
    // The areas the particles are tested in go with the emitters, which are born at the
    // placement: an area kept around the world's origin would take no particle of an
    // effect played anywhere else.
    const float by[3] = {at[0] - m_areaShift[0], at[1] - m_areaShift[1], at[2] - m_areaShift[2]};
    if (by[0] != 0.0f || by[1] != 0.0f || by[2] != 0.0f) {
        ForEachBlock(*this, [&](std::uint8_t* block) {
            for (std::uint32_t i = 0; i < BlockItemCount(block, kElementTable); ++i) {
                std::uint8_t* element = BlockItem(block, kElementTable, i);
                if (std::uint8_t* area = ElementOps(element).getParticleHook(element)) ShiftParticleArea(area, by);
            }
        });
        for (int k = 0; k < 3; ++k) m_areaShift[k] = at[k];
    }
    m_placed = true;
    m_placedWorld = world;
}

void CEffectObject::SetParameter(std::uint32_t index, float value) {
    if (index >= 12) return;
    for (std::uint32_t c = 0; c < m_containerCount; ++c) m_containers[c].SetEmitterParamByIndex(index, value);
}

void CEffectObject::ResetPlacementParameters() {
    for (std::uint32_t c = 0; c < m_containerCount; ++c) m_containers[c].ClearEmitterParams2And21();
}

void CEffectObject::SendPlacement(std::int32_t /*value*/, const Matrix44& world) {
    const float at[4] = {world.m[3][0], world.m[3][1], world.m[3][2], 1.0f};
    SetWorldMatrix(world);
    BurstAt(*this, at);
}

void CEffectObject::SendPlacementTowards(std::int32_t value, const Matrix44& world, const Matrix44& /*target*/) {
    // The bursts carry no direction of their own: a target changes nothing of where
    // they are born.
    SendPlacement(value, world);
}

void CEffectObject::Advance(float time) {
    for (std::uint32_t c = 0; c < m_containerCount; ++c) m_containers[c].Step(time);
    // The GPU elements take the same steps in the drawing side's passes.
    if (KeepsStepHistory()) PushStep(time);
}

} // namespace fzgl
