#pragma once
// Where an actor is and what lies around it: draw and joint positions, the checked
// position setter and the pull towards a point, the ground height under a unit, rays
// cast against the battle collision world (past characters with `CCharaVisitor`) and
// the collision objects of an actor's body.
#include "engine/math/MathTypes.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/CollisionObjectVisitor.h"

#include <cstdint>

class CVeskDataBase;
class CVeskModulePositionBase;

// Lets a cast stop only at objects of groups 8 and 16: an object of a stage model
// while that model is shown, any other only while the stage world is inactive.
class CCharaVisitor final : public ICollisionObjectVisitor {
public:
    bool Visit(const SBattleCollisionObject& object) override;
};

// The model's root joint position while the actor is initialised and its model
// valid, else the position module's; the origin for a missing actor.
const Vector4* GetActorDrawPosition(std::int32_t actorId);
const Vector4* GetActorJointTranslation(std::int32_t actorId, std::int32_t joint);

// Sets the position; a unit (outside an inactive stage world) that lands in an area
// it may not enter gets its draw position back.
void SetActorPositionChecked(std::int32_t actorId, const Vector4& position);
void PullPositionTowards(CVeskModulePositionBase* module, const Vector4& target);

// What a stage gimmick reads of an attack object.
struct SAttackObjectSnapshot {
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    const void* parameter = nullptr;
    std::uint32_t armyIndex = 536;
    std::uint32_t side = 2;
    std::int32_t controllingPlayer = -1;
    float parameterValue = 0.0f;
    // Bit 0 a controlling player, 1 an owner of kind 9 or 10, 4 an owner hostile to the
    // player, 5 an owner whose unit is marked B.
    std::uint8_t flags = 0;
    std::uint8_t flags2 = 0;
};
// Kinds 47..76 only; false, nothing written, for any other actor or none.
bool FillAttackObjectSnapshot(std::int32_t actorId, SAttackObjectSnapshot* out);

// Visible while the view's culling byte is clear; otherwise the exhibition and the
// stage's view tests decide.
bool IsSphereVisibleInView(std::uint32_t view, const Vector4& position, float radius);

bool UsesFlatGroundHeight(std::int32_t unitId);
float GetUnitGroundHeight(std::int32_t unitId, const Vector4& position, Vector4* normal, std::int32_t* material,
                          float raise);

// From one point to another, the ray pulled back by margin at the start and reaching
// margin past the end; group mask 24. False when from = to or nothing was hit. With a
// margin above 0 the hit point is pulled back towards from by margin and takes to.y.
bool CastRayFromTo(const Vector4& from, const Vector4& to, float margin, Vector4* hit,
                   IActionWorld::SCollisionHitInfo* info);
bool CastRayWithCharaVisitor(const Vector4& from, const Vector4& to, float margin, Vector4* hit,
                             IActionWorld::SCollisionHitInfo* info, std::uint32_t* objectId);
// Over the full length with group mask 2 and no visitor.
bool CastSegment(const Vector4& from, const Vector4& to, Vector4* hit, IActionWorld::SCollisionHitInfo* info);

// The body objects (kind 1) of the actor's collision primitives, at most max; each
// output may be null.
std::uint32_t CollectActorCollisionObjects(std::int32_t actorId, Vector4* centres, std::uint32_t max, float* percents,
                                           Vector4* positions, std::uint32_t* ids);
// The collision object centre of the actor nearest the reference actor's position;
// (0, 0, 0, 0) when it has none.
Vector4 FindNearestCollisionPoint(std::int32_t actorId, const CVeskDataBase* referenceActor, Vector4* position);
