/*
 * Casts a ray from a joint of the owner's model on each position pass and stores where it ends as
 * the object's position. When the tip meets a body or the terrain, the ground height is set to
 * that level, and the motion update tests for this contact to spawn the follow-up or to end it.
 * The impact flag joins the two, so a lasting contact spawns only once.
 */
#include "game/action/actions/BeamAction.h"

#include "engine/math/MathMatrix.h"
#include "game/action/ActorAngles.h"
#include "game/action/AttackRecordRules.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/ModelModuleBases.h"

namespace {

constexpr std::int32_t kBeamImpactPairs = 19;

// Null covers a missing owner, a missing model and a model that is not valid, so callers test one
// pointer.
const CVeskModuleModelBase* BeamOwnerModel(const CVeskDataBase* owner) {
    const CVeskModuleModelBase* model = owner != nullptr ? const_cast<CVeskDataBase*>(owner)->GetModelModule() : nullptr;
    return model != nullptr && model->IsModelValid() ? model : nullptr;
}

} // namespace

void CVeskModuleActionBeam::Init() {
    CVeskModuleActionAAD::Init();
    m_reserved = 0;
    m_impactSpawned = 0;
}

float CVeskModuleActionBeam::GetBeamLength() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return 0.0f;
    const float x = GetActionTime() * static_cast<float>(r->launchSpeed);
    const float tether = static_cast<float>(r->tetherDistance);
    // With launch speed 50, an action time of 10 gives 500; a tether of 300 cuts that to 300, and
    // a tether of 0 leaves it.
    return tether != 0.0f && x > tether ? tether : x;
}

void CVeskModuleActionBeam::GetBeamOrigin(Vector4* out) const {
    *out = {0.0f, 0.0f, 0.0f, 1.0f};
    const SAttackRecordView* r = GetParam();
    const CVeskModuleModelBase* model = BeamOwnerModel(ResolveOwner());
    const Matrix44* joint = model != nullptr && r != nullptr ? model->GetJointMatrix(r->launchJoint) : nullptr;
    if (joint == nullptr) return;
    *out = {joint->m[3][0], joint->m[3][1], joint->m[3][2], 1.0f};
    ApplyAttackOffsetToPosition(r->offset, out, 0.0f);
}

void CVeskModuleActionBeam::UpdatePositionPost(CVeskModulePositionBase* position) {
    CVeskModuleActionAAD::UpdatePositionPost(position);
    const SAttackRecordView* r = GetParam();
    const CVeskModuleModelBase* model = BeamOwnerModel(ResolveOwner());
    // The joint is looked up here as well because GetBeamOrigin answers (0, 0, 0, 1) without one,
    // and laying the beam out from there would throw it to the world's origin.
    const Matrix44* joint = model != nullptr && r != nullptr ? model->GetJointMatrix(r->launchJoint) : nullptr;
    // Without the owner's model the beam keeps its last tip and origin.
    if (joint == nullptr) return;
    Vector4 o;
    GetBeamOrigin(&o);
    PlaceBeam(position, *joint, o);
}

void CVeskModuleActionBeam::PlaceBeam(CVeskModulePositionBase* position, const Matrix44& joint,
                                      const Vector4& o) const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return;
    position->m_auxVectorA = o;
    position->m_auxVectorD = o;
    Matrix44 m = joint;
    // Clearing the translation leaves only the joint's orientation, whose third row is the
    // direction the beam follows; the position comes from the origin passed in.
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    m.m[3][3] = 1.0f;
    const float pitch = WrapAngle(static_cast<float>(r->shotPitch) * 0.017453292f);
    Matrix44PreRotateX(&m, &m, pitch);
    const float length = GetBeamLength();
    const Vector4 e = {o.x + length * m.m[2][0], o.y + length * m.m[2][1], o.z + length * m.m[2][2], o.w};
    Vector4 h = e;
    IActionWorld::SCollisionHitInfo info;
    std::uint32_t objectId = 0;
    if (CastRayWithCharaVisitor(o, e, 0.0f, &h, &info, &objectId)) {
        // The tip rests on what it met.
        position->SetGroundHeight(h.y);
    } else {
        // The ray's output is dropped on a miss, and the end is lifted straight up if it lies
        // below the terrain: y -20 over terrain at 5 becomes 5, with x and z unchanged.
        h = e;
        const float terrain = GetActionStage().GetTerrainHeight(e);
        if (e.y < terrain) {
            h.y = terrain;
            position->SetGroundHeight(terrain);
        }
    }
    position->SetPosition({h.x, h.y < 0.0f ? 0.0f : (h.y > 30000.0f ? 30000.0f : h.y), h.z, 1.0f});
}

void CVeskModuleActionBeam::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionAAD::UpdateFromMotion(motion);
    const SAttackRecordView* r = GetParam();
    const CVeskModulePositionBase* position = GetActivePositionModule();
    // A negative successor index means there is nothing to spawn, and it takes the same path as a
    // tip that touches nothing.
    if (r != nullptr && r->hitSuccessor >= 0 && position->IsAtGroundWithSpeed(0, 0.0f)) {
        if (m_impactSpawned == 0) {
            SpawnAttackObject(m_state.attackList, r->hitSuccessor, m_status->GetActor(), ResolveOwner(), nullptr, false,
                              false, false);
            m_impactSpawned = 1;
        }
        return;
    }
    if (m_impactSpawned == 0) return;
    // The follow-up's pairs end at the next pair pass.
    if (CVeskActionSystem* system = GetActionSystem()) {
        const std::int32_t job = m_status->GetJobIndex();
        system->m_pairs.QueueRemovalRequest(static_cast<std::uint32_t>(m_status->GetId()), kBeamImpactPairs,
                                            static_cast<std::uint32_t>(job >= 0 ? job : 0));
    }
    // Cleared even when there is no action system to take the removal request, so the next contact
    // can spawn again.
    m_impactSpawned = 0;
}
