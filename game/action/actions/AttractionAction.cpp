/*
 * Turns the record and its kind block into one signed step per frame and shifts things by it along
 * the line to the field's centre: positive draws them in, negative pushes them out. The step is
 * worked out once, after the base class update, and the same value serves the pass over hostile
 * armies and the optional pass over the owner's attack objects. Without a record a frame only
 * advances the elapsed time.
 */
#include "game/action/actions/AttractionAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/FieldArmies.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/data/UnitKey.h"
#include "source/system/MathUtil.h"

#include <cmath>

namespace {

constexpr float kAttractionDegree = 0.017453292f;

// The heading from one point to another on the ground plane; 0 for no offset.
float AttractionHeading(const Vector4& from, const Vector4& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    if (std::fabs(dx) <= 1.1920929e-05f && std::fabs(dz) <= 1.1920929e-05f) return 0.0f;
    // The x offset is the first argument, so the angle runs from +z towards +x, and sin gives back
    // the x part and cos the z part: an offset of (5, 0) gives pi/2, which becomes a step of (s,
    // 0).
    return WrapAngle(std::atan2(dx, dz));
}

// The word is cut to an integer before the mask, so 0.5 and 256 both count as clear, while 1 and
// -1 count as set.
bool IsLowByteSet(float word) { return (static_cast<std::int32_t>(word) & 0xFF) != 0; }

} // namespace

void CVeskModuleActionAttraction::Init() {
    CVeskModuleActionAAD::Init();
    m_elapsed = 0.0f;
}

void CVeskModuleActionAttraction::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionAAD::UpdateFromMotion(motion);
    m_elapsed += m_actionStep;
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return;
    const CVeskModulePositionBase* position = GetActivePositionModule();
    const Vector4 c = position->GetPosition();
    const Vector4 rotation = position->m_rotation;
    float s = static_cast<float>(r->valueA) * m_actionStep;
    if (IsLowByteSet(KindWord(1))) s = -s;
    ForHostileFieldArmies(m_status->GetActor(), [&](std::uint32_t army) { MoveArmy(army, c, rotation, s); });
    if (KindWord(3) >= 0.0f) GatherOwnObjects(c, s);
}

void CVeskModuleActionAttraction::MoveArmy(std::uint32_t army, const Vector4& c, const Vector4& rotation, float s) {
    IActionWorld& world = GetActionWorld();
    CUnitKey key;
    // An army whose unit key cannot be read passes only while kind word 2 is clear, since nothing
    // then proves it is the unit asked for.
    if (world.GetArmyUnitKey(army, &key)) {
        if (HasPersonalRankAbove1(key)) return; // large units stand
        if (IsLowByteSet(KindWord(2)) && !((key.kind == 1 || key.kind == 2) && key.id == 8)) return;
    } else if (IsLowByteSet(KindWord(2))) {
        return;
    }
    const float inner = KindWord(4);
    const float outer = GetShapeHeight();
    // Word 0 is the full opening, while the cone test takes the half angle in radians: 90 degrees
    // give 0.785.
    const float half = KindWord(0) * 0.5f * kAttractionDegree;
    if (world.GetArmyMoverMode(army) == 2) {
        Vector4 p;
        if (!world.GetArmyPosition(army, &p) || !IsPointInCone(&c, &p, &rotation, inner, outer, half)) return;
        Vector4 q;
        PointOnCircleXZ(&q, &p, AttractionHeading(p, c), s);
        // Never onto a cell the area grid closes.
        if (GetActionStage().GetAreaCellValue(q) < 30000.0f) world.ApplyArmyMove(army, {q.x, q.y, q.z, 1.0f});
        return;
    }
    CVeskDataBase* actor = GetActorById(world.GetArmyActorId(army));
    if (actor == nullptr) return;
    CVeskModuleActionBase* action = actor->GetActionModule();
    if (action != nullptr && action->QueryNodeAttribute(18)) return;
    CVeskModulePositionBase* place = actor->GetPositionModule();
    const Vector4 p = place->GetPosition();
    if (!IsPointInCone(&c, &p, &rotation, inner, outer, half)) return;
    Vector4 v = {0.0f, 0.0f, 0.0f, 0.0f};
    if (IsLowByteSet(KindWord(5))) {
        // Dividing by the length leaves only the direction, so the pull does not depend on the
        // distance: offset (3, 0, 4) with s = 10 gives (6, 0, 8).
        const float dx = c.x - p.x, dy = c.y - p.y, dz = c.z - p.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A unit on the centre has no direction to be pulled in.
        if (length > 0.0f) v = {dx / length * s, dy / length * s, dz / length * s, 0.0f};
    } else {
        const float b = AttractionHeading(p, c);
        v = {std::sin(b) * s, 0.0f, std::cos(b) * s, 0.0f};
    }
    place->AddMoveTarget(v);
    if (s < 0.0f && action != nullptr) action->Reserved46();
}

// The objects are found as the second actor of pairs that involve the owner, in the lists of kinds
// 2, 3 and 5; each list ends at a null entry.
void CVeskModuleActionAttraction::GatherOwnObjects(const Vector4& c, float s) {
    const CVeskDataBase* owner = ResolveOwner();
    const CVeskActionSystem* system = GetActionSystem();
    if (owner == nullptr || system == nullptr) return;
    const auto group = static_cast<std::int32_t>(KindWord(3));
    for (const std::uint32_t kind : {2u, 3u, 5u}) {
        for (CVeskPairBase* const* pair = system->m_pairs.GetKindList(kind); *pair != nullptr; ++pair) {
            if (!(*pair)->Involves(owner) || (*pair)->m_second == nullptr) continue;
            CVeskDataBase* object = (*pair)->m_second;
            const SAttackRecordView* record = object->GetActionModule()->GetAttackRecord();
            if (record == nullptr || record->objectGroup != group) continue;
            CVeskModulePositionBase* place = object->GetPositionModule();
            const float b = AttractionHeading(place->GetPosition(), c);
            place->AddPosition({std::sin(b) * s, 0.0f, std::cos(b) * s, 0.0f});
            // The shift goes straight into the position, and clearing the velocity keeps an
            // earlier linear velocity from carrying the object on.
            place->SetLinearVelocity({0.0f, 0.0f, 0.0f, 1.0f});
        }
    }
}
