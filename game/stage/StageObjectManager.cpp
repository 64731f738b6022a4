/*
 * Builds a stage's placed groups and objects from its packed data, streams their collision bodies
 * in and out around the viewers, and picks what each view draws and casts. A load counts
 * everything first, then carves groups, objects and body handles from one arena, with each filled
 * group pointing at its run of the object array. An object's index doubles as the tag on its
 * bodies, which is how collision notices find it again. Those notices wait in a queue behind a
 * lock until DeliverHits passes them to the gimmicks. UpdateEyeTrack should run before RecordView,
 * which reuses a still view's last draw states.
 */
#include "game/stage/StageObjectManager.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathVector.h"
#include "engine/model/Occluder.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ShapeSetResource.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/ViewManager.h"
#include "game/render/View.h"
#include "game/stage/GimmickLinkedHits.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageClothSlots.h"
#include "game/stage/StageGrass.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageFileBytes.h"
#include "game/stage/StageResourceManager.h"
#include "game/stage/StageTexturePool.h"
#include "source/system/SystemHeap.h"
#include "source/system/Random.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Set at the end of a successful Create and nulled by Destroy, so the collision callbacks below
// test for null before using it.
CStageObjectManager* g_objectManager = nullptr;

// Model record fields.
constexpr std::uint32_t kModelRotation = 16, kModelPosition = 32, kModelBoxMin = 48, kModelBoxMax = 64,
                        kModelIndices = 464, kFirstCollision = 478, kCollisionCount = 480, kDistanceClass = 482,
                        kShadowClass = 484,
                        kAlwaysCollide = 487, kPhysics = 488, kNoCameraBit = 492, kDeckMark = 493,
                        kLinkId = 503;
// Object type fields.
constexpr std::uint32_t kTypeFirstModel = 50, kTypeModelCount = 52, kTypeGimmick = 54, kTypeInstanced = 63;
// The area header's 16 ship group kinds.
constexpr std::uint32_t kAreaShipGroupKinds = 104;
// Placement fields.
constexpr std::uint32_t kPlacementScale = 0, kPlacementAngles = 16, kPlacementPosition = 32,
                        kPlacementType = 52, kPlacementFlags = 56;

// Reads three floats, 12 bytes, from the record; the fourth component comes from the caller, not
// from the data.
Vector4 ReadVector(const std::uint8_t* p, float w) {
    return Vector4{StageObjectF32(p), StageObjectF32(p + 4), StageObjectF32(p + 8), w};
}

void ReadAngles(const std::uint8_t* p, float* angles) {
    for (int k = 0; k < 3; ++k) angles[k] = StageObjectF32(p + 4 * k);
}

Vector4 TransformPoint(const Matrix44& m, const Vector4& p) {
    Vector4 out;
    Vector3TransformPoint(&out, &m, &p);
    return out;
}

// The rotation of a matrix without scale, as a quaternion.
Quaternion RotationOf(const Matrix44& world) {
    // The scale sits in the row lengths, so dividing it out leaves the turn: a row (0, 0, -3)
    // becomes (0, 0, -1). A row of zero length is left as it is, which avoids a division by zero.
    Matrix44 r = world;
    for (int i = 0; i < 3; ++i) {
        const float len = std::sqrt(r.m[i][0] * r.m[i][0] + r.m[i][1] * r.m[i][1] + r.m[i][2] * r.m[i][2]);
        if (len > 0.0f)
            for (int j = 0; j < 3; ++j) r.m[i][j] /= len;
    }
    // The branches below solve for whichever quaternion component is large enough to divide by.
    // The identity has trace 3, so s is 4 and w comes out as 1.
    const float trace = r.m[0][0] + r.m[1][1] + r.m[2][2];
    Quaternion q{0.0f, 0.0f, 0.0f, 1.0f};
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = Quaternion{(r.m[1][2] - r.m[2][1]) / s, (r.m[2][0] - r.m[0][2]) / s, (r.m[0][1] - r.m[1][0]) / s, 0.25f * s};
    } else if (r.m[0][0] > r.m[1][1] && r.m[0][0] > r.m[2][2]) {
        // Here s is four times x. A half turn about x has the diagonal 1, -1, -1 and trace -1: s
        // is sqrt(4) * 2 = 4, giving x = 1 and w = 0, where the first branch would have taken the
        // root of zero and divided by it.
        const float s = std::sqrt(1.0f + r.m[0][0] - r.m[1][1] - r.m[2][2]) * 2.0f;
        q = Quaternion{0.25f * s, (r.m[0][1] + r.m[1][0]) / s, (r.m[2][0] + r.m[0][2]) / s, (r.m[1][2] - r.m[2][1]) / s};
    } else if (r.m[1][1] > r.m[2][2]) {
        const float s = std::sqrt(1.0f + r.m[1][1] - r.m[0][0] - r.m[2][2]) * 2.0f;
        q = Quaternion{(r.m[0][1] + r.m[1][0]) / s, 0.25f * s, (r.m[1][2] + r.m[2][1]) / s, (r.m[2][0] - r.m[0][2]) / s};
    } else {
        const float s = std::sqrt(1.0f + r.m[2][2] - r.m[0][0] - r.m[1][1]) * 2.0f;
        q = Quaternion{(r.m[2][0] + r.m[0][2]) / s, (r.m[1][2] + r.m[2][1]) / s, 0.25f * s, (r.m[0][1] - r.m[1][0]) / s};
    }
    return q;
}

// The collision world's question about a stage body (its tag is the object's index):
// the model record's deck mark is its height kind (1 the ground of height rays, 2 left
// out of deployment probes) and byte 492 above 0 keeps the camera out.
bool StageModelOfObject(std::uint16_t slot, SStageModelCollision* out) {
    const CStageObjectManager* manager = CStageObjectManager::Get();
    const SStageObject* object = manager != nullptr ? manager->GetObject(slot) : nullptr;
    if (object == nullptr || object->definition == nullptr) return false;
    // A null out is allowed: the caller then learns just whether the slot names an object with a
    // model record.
    if (out != nullptr) {
        out->heightKind = object->definition[kDeckMark];
        // The byte is read as signed, so 1 gives cameraCollision 0, while 0 and 0xFF (-1) both
        // give 1.
        out->cameraCollision = static_cast<std::int8_t>(object->definition[kNoCameraBit]) > 0 ? 0 : 1;
    }
    return true;
}

// The collider's tag: the actor whose body or blow it is (the body may be gone by the
// step's delivery, so it is read as the notice comes).
std::int32_t ColliderActor(std::uint32_t otherId) {
    // With no collision world the tag falls back to 0xFFFF, the same value as an untagged body,
    // and both come out as actor -1.
    const CBattleCollisionWorld* world = GetBattleCollisionWorld();
    const std::uint16_t tag = world != nullptr ? world->GetObjectTagValue(otherId) : 0xFFFF;
    return tag == 0xFFFF ? -1 : static_cast<std::int32_t>(tag);
}

// The collision world's notices on a stage body: the body's tag is its object's index.
void QueueObjectHit(std::uint16_t slot, std::uint32_t otherId, std::int32_t /*otherGroup*/) {
    // The result can be dropped here because QueueHit counts a refused hit in the totals itself.
    if (CStageObjectManager* manager = CStageObjectManager::Get()) (void)manager->QueueHit(slot, ColliderActor(otherId));
}
void QueueObjectTouch(std::uint16_t slot, std::uint32_t otherId, std::int32_t /*otherGroup*/, const Vector4& vector) {
    if (CStageObjectManager* manager = CStageObjectManager::Get())
        (void)manager->QueueTouch(slot, ColliderActor(otherId), vector);
}

// The group of an object's bodies: the breakable and the attackable pieces (collision
// kind 4) are the stage objects the collision world reports hits and touches on to the
// gimmicks; every other piece is plain stage (group 3), the rolling stone included.
std::uint32_t CollisionGroupOf(const SStageObject& object) {
    // The kind is read when bodies are registered. BuildObject starts an object at kind 3, so a
    // change to kind 4 has to come before AddCollisionBodies to decide the group.
    return object.collisionKind == static_cast<std::int32_t>(CStageObjectManager::kGimmickCollisionGroup)
               ? CStageObjectManager::kGimmickCollisionGroup
               : CStageObjectManager::kCollisionGroup;
}

// Whether the struck object's group gimmick takes the hit or the touch (none: nothing
// would receive it).
bool GimmickTakes(void* context, std::int32_t object, std::int32_t collider, std::int32_t kind, bool touch) {
    const auto* manager = static_cast<const CStageObjectManager*>(context);
    // A negative index is turned away before the cast, which would make -1 into 4294967295.
    const SStageObject* o = object >= 0 ? manager->GetObject(static_cast<std::uint32_t>(object)) : nullptr;
    const CGimmickBasic* gimmick = o != nullptr && o->group != nullptr ? o->group->gimmick : nullptr;
    if (gimmick == nullptr) return false;
    // The two notices ask different questions of the gimmick: a touch asks whether it deals
    // damage, a hit whether it can be attacked.
    return touch ? gimmick->DealsDamage(object, collider, kind) : gimmick->CanBeAttacked(object, collider, kind);
}

// Types with these two gimmicks get one spare group and four spare objects. Build asks this both
// when counting and when filling, and the two answers must agree, or the object index would run
// past the slots that were reserved.
bool HasExtraGroup(const std::uint8_t* type) {
    const std::int16_t gimmick = StageObjectI16(type + kTypeGimmick);
    return gimmick == 6 || gimmick == 46;
}

} // namespace

// The definition's byte 497 + variant names the set (-1 none). The resource manager reads
// no texture-animation sets yet, so none is found and every object's clock stays at 0.
const SStageTextureAnimSet* FindObjectTextureAnimSet(const SStageObject& /*object*/, std::int32_t /*variant*/) {
    // With null here IsObjectAnimationDone answers true at once, so nothing that waits on an
    // object's animation is held up.
    return nullptr;
}

// Wipes pointers and counts before laying the defaults over them. It does not take bodies out of
// the collision world, so RemoveCollisionBodies must run first on a live object or its handles are
// lost. Afterwards bodyHandles is null with instanceCount 0, and the loops over bodies skip the
// object.
void SStageObject::Clear() {
    std::memset(this, 0, sizeof *this);
    // memset writes kNoEffect byte by byte, and it has to follow the wipe above, which would
    // otherwise leave zeros as handles.
    std::memset(effectHandles, kNoEffect, sizeof effectHandles);
    for (std::int16_t& m : modelIndices) m = -1;
    position = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    scale = Vector4{1.0f, 1.0f, 1.0f, 1.0f};
    localBoxMin = localBoxMax = worldBoxMin = worldBoxMax = centre = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    Matrix44Identity(&worldMatrix);
    // State 1 is the "too far" answer of ClassifyObjectForView. Starting there, and not at 0,
    // makes RecordView test the object before it is first drawn.
    drawState[0] = drawState[1] = 1;
    flags = 1;
    index = linkId = linkValue = collisionKind = collisionMode = poolTextureIndex = -1;
    clockSpeed = 1.0f;
}

// Can be run again at any time to bring the indices back to the record's. Without a record the
// object keeps what it has, flags included.
void SStageObject::CopyModelIndices() {
    if (definition == nullptr) return;
    bool none = true;
    for (int k = 0; k < 4; ++k) {
        modelIndices[k] = StageObjectI16(definition + kModelIndices + 2 * k);
        // One usable slot is enough to clear kNoModel: the indices -1, -1, -1, 7 still count as
        // having a model, as a water object that draws from the last slot needs.
        none &= modelIndices[k] < 0;
    }
    flags = none ? flags | kNoModel : flags & ~kNoModel;
    linkId = definition[kLinkId];
}

void SStageObject::ResetClock() {
    variant = 0;
    // A random start and a speed between 0.8 and 1.2 keep copies of one model from animating in
    // step. Both draws use the random sequence current at the call, which Build and Start set to
    // the manager's own.
    clockTime = RandomFloat(60.0f);
    clockSpeed = 1.0f + RandomFloatRange(-0.2f, 0.2f);
}

// The byte is signed, so the class may be negative and callers clamp it before indexing
// m_distance. An object without a record counts as class 5, the same value a cleared group starts
// with.
std::int32_t SStageObject::DistanceClass() const {
    return definition != nullptr ? static_cast<std::int8_t>(definition[kDistanceClass]) : 5;
}

// RecordView takes an object as a caster when this is above 0, so an object without a record casts
// nothing.
std::int32_t SStageObject::ShadowClass() const {
    return definition != nullptr ? static_cast<std::int8_t>(definition[kShadowClass]) : 0;
}

// One live handle is enough for true, so a partly registered object counts as having its bodies.
// With instanceCount 0 the handle array, then null, is not touched.
bool SStageObject::HasBodies() const {
    for (std::uint32_t i = 0; i < instanceCount; ++i)
        if (bodyHandles[i] != kBattleCollisionNone) return true;
    return false;
}

void SStageObjectGroup::Clear() {
    std::memset(this, 0, sizeof *this);
    Matrix44Identity(&world);
    position = centre = boxMin = boxMax = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    scale = Vector4{1.0f, 1.0f, 1.0f, 1.0f};
    index = scriptValue = -1;
    largestClass = 5;
    // All bits set means every part is taken as shown, so the first ApplyGimmickParts acts just on
    // the parts its gimmick hides.
    shownParts = ~0u;
}

namespace {
// std::fmin and std::fmax as they treat a missing (NaN) side, without the library call
// they cost where the bounds of every moving object are rebuilt each step.
inline float Lower(float a, float b) { return b < a || a != a ? b : a; }
inline float Higher(float a, float b) { return b > a || a != a ? b : a; }

// The same, for x, y and z at once in one register (the fourth lane is not used).
using Float4 = float __attribute__((vector_size(16)));
using Mask4 = std::int32_t __attribute__((vector_size(16)));
// A matrix row's first three terms taken one by one: the row was most often written a
// term at a time just before (a moving object's placement), which a whole-row load would
// wait on.
inline Float4 RowOf(const float* row) { return Float4{row[0], row[1], row[2], 0.0f}; }
inline Float4 Lower4(Float4 a, Float4 b) {
    // Each lane compares on its own. The a != a term is true for a NaN, so a missing a gives way
    // to b, and a missing b fails b < a and leaves a: NaN with 2 gives 2 either way round.
    const Mask4 takeB = (b < a) | (a != a);
    return takeB ? b : a;
}
inline Float4 Higher4(Float4 a, Float4 b) {
    const Mask4 takeB = (b > a) | (a != a);
    return takeB ? b : a;
}
} // namespace

// Rebuilds the matrix from scale, rotation and position, replacing whatever it held, so those
// three must be current. The bounds read the new matrix and therefore come second. With
// updateCollision false the bodies stay where they were.
void SStageObject::RebuildWorldMatrix(bool updateCollision) {
    Matrix44FromScaleRotationTranslation(&worldMatrix, &scale, &rotation, &position);
    UpdateObjectBounds(*this);
    if (updateCollision && bodyHandles != nullptr)
        if (CStageObjectManager* objects = GetStageObjectManager()) objects->SetCollisionPose(*this, worldMatrix, rotation);
}

// Derives the world box, centre, extent and diagonal from worldMatrix and the local box, so it
// must run again after either changes: distance tests, occlusion, streaming and water heights all
// read these results.
void UpdateObjectBounds(SStageObject& object) {
    const Vector4& a = object.localBoxMin;
    const Vector4& b = object.localBoxMax;
    const Matrix44& m = object.worldMatrix;
    // All eight corners: four opposite corners span the box only while it turns about the
    // vertical, and a tilted object (a falling door part way, a lowered drawbridge) would
    // lose the corners that reach furthest up or down. Each side's term is taken once and
    // the smaller or larger of each pair is summed in the order a point's transform sums
    // them (translation first): rounding keeps that order, so the bounds are those of the
    // eight transformed corners to the bit, and for an upright turn the four corners'.
    // The three axes at once, each lane summed as one axis alone would be.
    const Float4 rx = RowOf(m.m[0]), ry = RowOf(m.m[1]), rz = RowOf(m.m[2]), t = RowOf(m.m[3]);
    const Float4 xa = a.x * rx, xb = b.x * rx;
    const Float4 ya = a.y * ry, yb = b.y * ry;
    const Float4 za = a.z * rz, zb = b.z * rz;
    // A side whose row is negative swaps its ends, which is why both products are compared. With a
    // box from x -2 to 5 and an x row of (0, 0, -1), the z terms are 2 and -5: low takes -5 and
    // high takes 2.
    const Float4 low = t + Lower4(xa, xb) + Lower4(ya, yb) + Lower4(za, zb);
    const Float4 high = t + Higher4(xa, xb) + Higher4(ya, yb) + Higher4(za, zb);
    const Vector4 lo{low[0], low[1], low[2], 1.0f}, hi{high[0], high[1], high[2], 1.0f};
    object.worldBoxMin = lo;
    object.worldBoxMax = hi;
    object.centre = Vector4{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, 1.0f};
    // The wider of the two horizontal sides; height is left out. RecordView takes half of it off
    // the distance it hands to the draw.
    object.extent = Higher(hi.x - lo.x, hi.z - lo.z);
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    object.diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Variants 0 and 1 loop and have no end to wait for, so they are reported done. From 2 up the
// clock has to reach the set's length.
bool IsObjectAnimationDone(const SStageObject& object) {
    const SStageTextureAnimSet* set = FindObjectTextureAnimSet(object, object.variant);
    if (set == nullptr || object.variant < 2) return true;
    const float length = static_cast<float>(set->frames) / set->rate;
    // A rate of 0 makes the length infinite or NaN. Such a set counts as done, since its clock is
    // held at 0 and would never get there.
    return !std::isfinite(length) || !(length > 0.0f) || object.clockTime >= length;
}

// Moves the object's clock by dt at its own speed and returns the set's frame count, or 0 when
// there is no set.
std::uint16_t AdvanceObjectClock(SStageObject& object, float dt, const SStageTextureAnimSet* set) {
    if (set == nullptr) {
        object.clockTime = 0.0f;
        return 0;
    }
    // Length in clock time: 30 frames at a rate of 15 last 2.
    const float length = static_cast<float>(set->frames) / set->rate;
    object.clockTime += dt * object.clockSpeed;
    if (!std::isfinite(length) || !(length > 0.0f) || !std::isfinite(object.clockTime)) {
        object.clockTime = 0.0f;
    } else if (object.variant >= 2) {
        // A one-shot variant stops exactly on the length, which is the value IsObjectAnimationDone
        // tests for.
        object.clockTime = std::fmin(object.clockTime, length);
    } else if (object.clockTime >= length) {
        // fmod keeps the overshoot and copes with a step longer than a whole loop: with a length
        // of 2, a clock at 2.5 goes to 0.5 and one at 5 goes to 1.
        object.clockTime = std::fmod(object.clockTime, length);
    }
    return set->frames;
}

// Needs the objects' own bounds to be up to date. A group without objects keeps the values Clear
// gave it.
void UpdateGroupBounds(SStageObjectGroup& group) {
    if (group.firstObject == nullptr || group.objectCount == 0) return;
    Vector4 lo = group.firstObject->worldBoxMin, hi = group.firstObject->worldBoxMax;
    std::int32_t largest = group.firstObject->DistanceClass();
    for (std::uint32_t i = 1; i < group.objectCount; ++i) {
        const SStageObject& o = group.firstObject[i];
        lo = Vector4{Lower(lo.x, o.worldBoxMin.x), Lower(lo.y, o.worldBoxMin.y), Lower(lo.z, o.worldBoxMin.z), 1.0f};
        hi = Vector4{Higher(hi.x, o.worldBoxMax.x), Higher(hi.y, o.worldBoxMax.y), Higher(hi.z, o.worldBoxMax.z), 1.0f};
        // The member seen from farthest away sets the class for the whole group, so the group test
        // in RecordView does not drop it along with its nearer-class neighbours.
        if (o.DistanceClass() > largest) largest = o.DistanceClass();
    }
    group.boxMin = lo;
    group.boxMax = hi;
    group.centre = Vector4{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, 1.0f};
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    // StreamPass uses the horizontal diagonal as the group's size, while RecordView uses the full
    // one.
    group.horizontalDiagonal = std::sqrt(dx * dx + dz * dz);
    group.diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    group.largestClass = largest;
}

// Calling it again once a manager exists does nothing and returns true. The new manager is
// published after its allocations have been checked, so Get does not hand out one that lacks its
// arena, grid or cloth slots.
bool CStageObjectManager::Create() {
    if (g_objectManager != nullptr) return true;
    auto* made = new (std::nothrow) CStageObjectManager;
    if (made == nullptr) return false;
    made->m_arena.reset(new (std::nothrow) std::uint8_t[kArenaBytes]);
    made->m_grid.reset(new (std::nothrow) SStageSectorGrid);
    made->m_cloth.reset(new (std::nothrow) CStageClothSlots);
    if (made->m_arena == nullptr || made->m_grid == nullptr || made->m_cloth == nullptr) {
        // Deleting the manager also frees whichever of the three allocations did succeed.
        delete made;
        return false;
    }
    made->SetupDistances(0, false);
    made->m_grid->Clear();
    made->m_hits.Setup(GimmickTakes, made);
    g_objectManager = made;
    // The hooks go in after g_objectManager is set, because the callbacks reach the manager
    // through Get.
    SBattleCollisionStageHooks hooks;
    hooks.getStageModel = StageModelOfObject;
    hooks.notifyHit = QueueObjectHit;
    hooks.notifyHitAt = QueueObjectTouch;
    SetBattleCollisionStageHooks(hooks);
    return true;
}

void CStageObjectManager::Destroy() {
    if (g_objectManager == nullptr) return;
    // Unload has to run before the delete: it queues out the collision bodies through handles that
    // live in the manager's arena.
    g_objectManager->Unload();
    SetBattleCollisionStageHooks(SBattleCollisionStageHooks{});
    delete g_objectManager;
    g_objectManager = nullptr;
}

CStageObjectManager* CStageObjectManager::Get() { return g_objectManager; }

// Entries 0 to 9 are the reach of each distance class, 10 is where a draw is marked as distant,
// and 13 is how far shadow casters are taken. Entries 11 and 12 do not change with detail. Reduced
// detail halves the distances, so class 3 goes from 8000 to 4000.
void CStageObjectManager::SetupDistances(std::int32_t stageId, bool reducedDetail) {
    static constexpr float kClasses[10] = {0, 4000, 6000, 8000, 12000, 16000, 24000, 32000, 64000, 128000};
    // Despite its name the factor is 1 at full detail and 0.5 when detail is reduced.
    const float half = reducedDetail ? 0.5f : 1.0f;
    for (std::uint32_t c = 0; c < 10; ++c) m_distance[c] = kClasses[c] * half;
    m_distance[10] = 8000.0f * half;
    m_distance[11] = 0.7f;
    m_distance[12] = 0.4f;
    m_distance[13] = (stageId == 10 ? 9000.0f : 6000.0f) * half;
}

bool CStageObjectManager::ReadyObjects() {
    // Puts the distances back to full detail for the loaded stage, undoing a reduced setting made
    // earlier.
    SetupDistances(m_stageId, false);
    for (std::uint32_t o = 0; o < m_objectCount; ++o) m_objects[o].CopyModelIndices();
    return true;
}

bool CStageObjectManager::Load(std::int32_t stageId) {
    // Clears the old stage even when the new file cannot be read. LoadContainer unloads again for
    // callers that come to it directly, and then finds nothing left to do.
    Unload();
    return ParseStageFile(ContainerId(stageId), [&](std::uint8_t* bytes, std::uint32_t size) {
        return LoadContainer(bytes, size, stageId);
    });
}

bool CStageObjectManager::LoadContainer(const std::uint8_t* bytes, std::uint64_t size, std::int32_t stageId) {
    Unload();
    m_stageId = stageId;
    SetupDistances(stageId, false);
    CPackedContainer container;
    // The view reads the caller's bytes only.
    (void)container.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    // The tests run left to right, so Build starts only when the container holds exactly two items
    // and both have parsed: item 0 the object data, item 1 the gimmick data.
    const bool ok = bytes != nullptr && container.GetCountHeld() == 2 && container.GetCount() == 2 &&
                    container.GetItem(0) != nullptr && container.GetItem(1) != nullptr &&
                    m_data.Load(container.GetItem(0), container.GetItemSize(0)) &&
                    m_gimmickData.Load(container.GetItem(1), container.GetItemSize(1)) && Build(stageId);
    container.Release();
    // A failure at any point goes through Unload, so no half-built stage stays behind a false
    // result.
    if (!ok) Unload();
    return ok;
}

// The order matters: cloth, bodies and effects are let go while the objects and their handle
// arrays are still in place, and the records in m_data, which groups and objects point into, are
// released after those pointers are dropped.
void CStageObjectManager::Unload() {
    m_cloth->ReleaseAll();
    RemoveAllBodies();
    for (std::uint32_t o = 0; o < m_objectCount; ++o) m_objects[o].StopEffects();
    // The pieces still flying leave the collision world with the stage's objects.
    for (std::uint32_t r = 0; r < CStageDebrisPool::kRecords; ++r)
        m_debris.Remove(m_debris.GetRecord(r).id);
    m_debris.ResetAll();
    // The gimmicks were handed pointers to the groups, so they are cleared before the groups go.
    // With no groups built there is nothing of this stage for them to hold.
    if (CGimmickManager* gimmicks = CGimmickManager::Instance(); gimmicks != nullptr && m_groups != nullptr) gimmicks->Clear();
    m_groups = nullptr;
    m_objects = nullptr;
    // Zero counts turn the loops over groups and objects into no-ops, so Unload can be repeated.
    m_groupCount = m_objectCount = 0;
    m_grid->Clear();
    // The arena memory stays allocated and the next Build carves it afresh, so old contents must
    // be expected there.
    m_arenaUsed = 0;
    m_data.Release();
    m_gimmickData.Unload();
    {
        std::lock_guard<std::mutex> lock(m_hitLock);
        m_hits.Reset();
        m_hitTotals = {};
    }
    // Blows meant for the stage's bound units that no step delivered die with it.
    ClearLinkedGimmickHits();
    // A timer at or below zero lets the next stage's first stream pass run without waiting.
    m_streamTimer = -1.0f;
}

bool CStageObjectManager::QueueHit(std::int32_t object, std::int32_t collider) {
    std::lock_guard<std::mutex> lock(m_hitLock);
    // A hit the queue refuses is counted as dropped and reported as false, so the caller need not
    // keep its own tally.
    if (m_hits.QueueHit(object, collider, 5)) return true;
    ++m_hitTotals.dropped;
    return false;
}

bool CStageObjectManager::QueueTouch(std::int32_t object, std::int32_t collider, const Vector4& vector) {
    std::lock_guard<std::mutex> lock(m_hitLock);
    if (m_hits.QueueTouch(object, collider, 0, vector)) return true;
    ++m_hitTotals.dropped;
    return false;
}

CStageObjectManager::SHitTotals CStageObjectManager::GetHitTotals() const {
    // Copied under the lock, so the counts returned belong to the same moment.
    std::lock_guard<std::mutex> lock(m_hitLock);
    return m_hitTotals;
}

void CStageObjectManager::DeliverHits() {
    // The lock is held while the gimmicks are called. std::mutex is not recursive, so OnHit and
    // OnTouch must not call QueueHit, QueueTouch or GetHitTotals on this thread, or they would
    // deadlock.
    std::lock_guard<std::mutex> lock(m_hitLock);
    m_hits.Flush(
        [](void* context, const CStageObjectHitQueue::SNode& node) {
            auto* manager = static_cast<CStageObjectManager*>(context);
            // The object and its gimmick are looked up again at delivery, since the queue holds
            // indices and not pointers. If no gimmick is found the notice goes without being
            // counted as delivered or dropped.
            SStageObject* object = node.object >= 0 ? manager->GetObject(static_cast<std::uint32_t>(node.object)) : nullptr;
            CGimmickBasic* gimmick = object != nullptr && object->group != nullptr ? object->group->gimmick : nullptr;
            if (gimmick == nullptr) return;
            if (node.touch) {
                gimmick->OnTouch(node.object, node.collider);
                ++manager->m_hitTotals.touches;
            } else {
                gimmick->OnHit(node.object, node.collider);
                ++manager->m_hitTotals.hits;
            }
        },
        this);
}

// Either pointer may be null, and its fields then keep their cleared values. The object count is
// set here but firstObject is not: Build links it once it knows where the group's run starts.
void CStageObjectManager::BuildGroup(SStageObjectGroup& group, std::int32_t index, const std::uint8_t* placement,
                                     const std::uint8_t* definition) {
    group.Clear();
    if (placement != nullptr) {
        float angles[3];
        ReadAngles(placement + kPlacementAngles, angles);
        group.position = ReadVector(placement + kPlacementPosition, 1.0f);
        group.scale = ReadVector(placement + kPlacementScale, 1.0f);
        QuaternionFromEuler(&group.rotation, angles);
        Matrix44 scale, rotation;
        Matrix44Identity(&scale);
        scale.m[0][0] = group.scale.x;
        scale.m[1][1] = group.scale.y;
        scale.m[2][2] = group.scale.z;
        Matrix44FromQuaternion(&rotation, &group.rotation);
        // Points are row vectors, so the scale applies first and the turn second. The translation
        // is then written into the last row, where neither of them touches it.
        Matrix44Product(&group.world, &scale, &rotation);
        group.world.m[3][0] = group.position.x;
        group.world.m[3][1] = group.position.y;
        group.world.m[3][2] = group.position.z;
        // The group keeps pointers to its placement and type records, so m_data must hold them as
        // long as the group is in use.
        group.placement = placement;
        if ((StageObjectU32(placement + kPlacementFlags) & 1u) != 0) group.flags |= SStageObjectGroup::kWater;
    }
    if (definition != nullptr) {
        group.definition = definition;
        group.objectCount = StageObjectU16(definition + kTypeModelCount);
        if (definition[kTypeInstanced] == 1) group.flags |= SStageObjectGroup::kInstanced;
    }
    group.index = index;
}

// The group must be finished first, because its world matrix and its water and instanced flags are
// carried over to the object.
void CStageObjectManager::BuildObject(SStageObject& object, std::int32_t index, SStageObjectGroup& group,
                                      const std::uint8_t* model, std::int32_t linkValue) {
    object.Clear();
    object.index = index;
    object.group = &group;
    object.definition = model;
    object.linkValue = linkValue;
    object.CopyModelIndices();
    object.poolTextureIndex = object.modelIndices[0];
    const std::int32_t cls = static_cast<std::int8_t>(model[kDistanceClass]);
    // Class 0 or below has no reach and starts hidden. A class above 9 is clamped for the lookup,
    // so 12 reads the entry for 9.
    if (cls <= 0 || std::fabs(m_distance[cls > 9 ? 9 : cls]) <= 1.1920929e-5f) object.flags |= SStageObject::kHidden;
    if ((group.flags & SStageObjectGroup::kWater) != 0) object.flags |= SStageObject::kWater;
    if ((group.flags & SStageObjectGroup::kInstanced) != 0) object.flags |= SStageObject::kInstanced;
    object.localBoxMin = ReadVector(model + kModelBoxMin, 1.0f);
    object.localBoxMax = ReadVector(model + kModelBoxMax, 1.0f);
    // World = the model's place in its group, then the group's world.
    float angles[3];
    ReadAngles(model + kModelRotation, angles);
    const Vector4 local = ReadVector(model + kModelPosition, 1.0f);
    Matrix44 localMatrix;
    Matrix44FromEulerTranslation(&localMatrix, angles, &local);
    // The left matrix applies first. A model placed at x 100 in an unturned group scaled by 2 and
    // standing at x 1000 ends up at 2 * 100 + 1000 = 1200.
    Matrix44Product(&object.worldMatrix, &localMatrix, &group.world);
    object.position = Vector4{object.worldMatrix.m[3][0], object.worldMatrix.m[3][1], object.worldMatrix.m[3][2], 1.0f};
    // Collision bodies take a plain rotation, so it is extracted from the matrix with the scale
    // divided out.
    object.rotation = RotationOf(object.worldMatrix);
    UpdateObjectBounds(object);
    // A negative first entry means the model has no collision shape. The flag keeps StreamPass
    // from trying to add bodies for it.
    if (StageObjectI16(model + kFirstCollision) < 0) object.flags |= SStageObject::kCollisionOff;
    object.collisionKind = 3;
    // Mode 1 makes AddCollisionBodies drop bit 0x40 from the mask. Mode 2, which is not set here,
    // keeps bodies in place when StreamPass would remove them.
    object.collisionMode = static_cast<std::int8_t>(model[kPhysics]) > 0 ? 1 : 0;
    object.ResetClock();
}

bool CStageObjectManager::LoadTexturePool(std::uint32_t stageId) {
    CStageResourceManager* resources = GetStageResourceManager();
    if (resources == nullptr || resources->GetTexturePool() == nullptr) return false;
    // The pool orders and writes its users; the objects' own fields are copied in and
    // its answers copied back.
    StageTexturePoolUser* users = nullptr;
    // With no objects the list stays null and the pool is still loaded. With objects, a failed
    // allocation ends the call before anything is read.
    if (m_objectCount > 0) {
        users = static_cast<StageTexturePoolUser*>(
            SystemHeapAllocAligned(16, sizeof(StageTexturePoolUser) * std::uint64_t{m_objectCount}));
        if (users == nullptr) return false;
        for (std::uint32_t i = 0; i < m_objectCount; ++i)
            users[i] = {m_objects[i].poolTextureIndex, m_objects[i].diagonal, m_objects[i].poolTexture};
    }
    const bool read = resources->LoadTexturePool(stageId, users, m_objectCount);
    // The answers are matched by index, so the list must keep the objects' order. They are copied
    // back even when the read reports failure; each entry started out as the object's current
    // texture.
    for (std::uint32_t i = 0; i < m_objectCount; ++i) m_objects[i].poolTexture = users[i].poolTexture;
    if (users != nullptr) SystemHeapFree(users);
    return read;
}

// Counts objects and not distinct textures: two objects sharing one texture add 2. Objects left on
// the pool's default texture are not counted.
std::uint32_t CStageObjectManager::CountPoolTextures() const {
    const CStageResourceManager* resources = GetStageResourceManager();
    const fzgl::CDX11TexContext* fallback = resources != nullptr ? resources->GetPoolDefaultTexture() : nullptr;
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < m_objectCount; ++i)
        n += m_objects[i].poolTexture != nullptr && m_objects[i].poolTexture != fallback ? 1 : 0;
    return n;
}

// The counts are indexed by model record, not by object, and a record with no instanced objects is
// skipped.
void CStageObjectManager::BuildInstanceSets(const std::uint16_t* counts, std::uint32_t records) {
    CStageResourceManager* resources = GetStageResourceManager();
    if (resources == nullptr) return;
    // Each model of a record with instanced objects gets room for all of them; a model
    // that cannot be instanced keeps drawing its objects one at a time.
    for (std::uint32_t r = 0; r < records; ++r) {
        const std::uint8_t* model = counts[r] != 0 ? m_data.GetModel(r) : nullptr;
        if (model == nullptr) continue;
        for (std::uint32_t g = 0; g < 4; ++g) {
            const std::int16_t index = StageObjectI16(model + kModelIndices + 2 * g);
            if (index >= 0) (void)resources->BuildModelInstanceSet(g, index, model[kLinkId], counts[r]);
        }
    }
}

// Works in two passes over the placements, one to count and one to fill. Both read the same type
// and model fields, and a new kind of slot has to be added to both. On false the caller unloads.
bool CStageObjectManager::Build(std::int32_t stageId) {
    // The seed depends on the stage id alone, so loading the same stage again draws the same clock
    // starts for the same objects.
    m_loadRandom = 0x5D1A0000u ^ static_cast<std::uint32_t>(stageId);
    CRandomSequenceScope ownSequence(&m_loadRandom);
    // Counts first, in 64 bits, and the whole arena checked before anything is carved.
    std::uint64_t groups = 0, objects = 0, instances = 0;
    for (std::uint32_t p = 0; p < m_data.GetPlacementCount(); ++p) {
        const std::uint8_t* type = m_data.GetObjectType(StageObjectU16(m_data.GetPlacement(p) + kPlacementType));
        const std::uint32_t n = StageObjectU16(type + kTypeModelCount);
        const std::int32_t first = StageObjectI16(type + kTypeFirstModel);
        groups += 1;
        objects += n;
        for (std::uint32_t j = 0; j < n; ++j) {
            const std::uint16_t count = StageObjectU16(m_data.GetModel(static_cast<std::uint32_t>(first) + j) + kCollisionCount);
            // A model with no collision count still takes one handle, so counts of 0, 1 and 3 need
            // 5. The fill below uses the same rule for instanceCount.
            instances += count == 0 ? 1 : count;
        }
        if (HasExtraGroup(type)) {
            groups += 1;
            objects += 4;
        }
    }
    // Rounds up to the next multiple of 16, so each array starts on that boundary: 33 becomes 48
    // and 32 stays 32.
    const auto align = [](std::uint64_t v) { return (v + 15) & ~std::uint64_t{15}; };
    const std::uint64_t bytes = align(groups * sizeof(SStageObjectGroup)) + align(objects * sizeof(SStageObject)) +
                                align(instances * sizeof(std::uint32_t));
    // This check comes before any pointer is set, so a stage that is too large leaves the arena
    // unused.
    if (bytes > kArenaBytes) return false;
    std::uint8_t* at = m_arena.get();
    m_groups = reinterpret_cast<SStageObjectGroup*>(at);
    at += align(groups * sizeof(SStageObjectGroup));
    m_objects = reinterpret_cast<SStageObject*>(at);
    at += align(objects * sizeof(SStageObject));
    auto* handles = reinterpret_cast<std::uint32_t*>(at);
    m_arenaUsed = bytes;
    m_groupCount = static_cast<std::uint32_t>(groups);
    m_objectCount = static_cast<std::uint32_t>(objects);
    // The arena is raw memory that may hold an earlier stage, so groups and objects must be
    // cleared before anything reads them.
    for (std::uint32_t g = 0; g < m_groupCount; ++g) m_groups[g].Clear();
    for (std::uint32_t o = 0; o < m_objectCount; ++o) m_objects[o].Clear();

    // The extra groups follow the placements' own, left cleared. The instanced objects
    // are counted per model record as they are built.
    std::vector<std::uint16_t> instanced(m_data.GetModelCount(), 0);
    bool water = false;
    // k runs through the object array across all placements and is both the slot and the object's
    // index.
    std::uint32_t k = 0;
    for (std::uint32_t p = 0; p < m_data.GetPlacementCount(); ++p) {
        const std::uint8_t* placement = m_data.GetPlacement(p);
        const std::uint8_t* type = m_data.GetObjectType(StageObjectU16(placement + kPlacementType));
        SStageObjectGroup& group = m_groups[p];
        BuildGroup(group, static_cast<std::int32_t>(p), placement, type);
        water |= (group.flags & SStageObjectGroup::kWater) != 0;
        const std::int32_t first = StageObjectI16(type + kTypeFirstModel);
        // An empty group gets null, not the address of the next group's first object, and loops
        // elsewhere test for it.
        group.firstObject = group.objectCount != 0 ? &m_objects[k] : nullptr;
        for (std::uint32_t j = 0; j < group.objectCount; ++j, ++k) {
            const std::uint8_t* model = m_data.GetModel(static_cast<std::uint32_t>(first) + j);
            const std::uint32_t link = m_data.FindValue(k);
            SStageObject& object = m_objects[k];
            BuildObject(object, static_cast<std::int32_t>(k), group, model, static_cast<std::int32_t>(link));
            const std::uint8_t* summary = m_data.GetModelSummary(static_cast<std::uint32_t>(first) + j);
            object.partTable = summary != nullptr ? summary : CStageObjectData::DefaultModelSummary();
            const std::uint16_t count = StageObjectU16(model + kCollisionCount);
            object.instanceCount = count == 0 ? 1 : count;
            object.bodyHandles = handles;
            // The handles come from raw memory, so they need the "none" value before HasBodies
            // looks at them.
            for (std::uint32_t i = 0; i < object.instanceCount; ++i) handles[i] = kBattleCollisionNone;
            handles += object.instanceCount;
            const std::uint32_t record = static_cast<std::uint32_t>(first) + j;
            // The count stops at 65535 so that it cannot wrap back to a small number.
            if ((object.flags & SStageObject::kInstanced) != 0 && record < instanced.size() && instanced[record] < 0xFFFF)
                ++instanced[record];
            const std::int32_t cls = object.DistanceClass();
            // kFarClass exempts the group from the distance skip in RecordView, so one class 9
            // object keeps the whole group under consideration.
            if (cls >= 9) group.flags |= SStageObjectGroup::kFarClass;
            else if (cls >= 7) group.flags |= SStageObjectGroup::kMidClass;
        }
        // Has to follow the object loop, since it joins the world boxes that BuildObject worked
        // out.
        UpdateGroupBounds(group);
        // The four spare objects lie directly behind this placement's own, while the spare group
        // comes after all the placements' groups. They stay cleared, with index -1.
        if (HasExtraGroup(type)) k += 4;
    }
    BuildInstanceSets(instanced.data(), static_cast<std::uint32_t>(instanced.size()));
    if (CStageEnvSystem* env = GetStageEnvSystem()) env->SetWaterGroups(water);
    const CStageAreaData* area = GetStageAreaData();
    m_grid->Build(m_groups, m_groupCount, area != nullptr && area->IsLoaded() ? area : nullptr);
    // One gimmick a group whose type names one: the ship groups from the area first, the
    // chained ones activated once every ship is filed.
    if (CGimmickManager* gimmicks = CGimmickManager::Instance(); gimmicks != nullptr && gimmicks->Initialize()) {
        gimmicks->SetupShipGroups(area != nullptr && area->IsLoaded() ? area->GetHeader() + kAreaShipGroupKinds : nullptr);
        // Placement p and group p belong together, which is why the loop runs over placements: the
        // spare groups behind them get no gimmick here. The load still succeeds when there is no
        // gimmick manager.
        for (std::uint32_t p = 0; p < m_data.GetPlacementCount(); ++p)
            m_groups[p].gimmick = gimmicks->AddGimmickFromData(&m_groups[p]);
        gimmicks->ActivateShipGroups();
    }
    return true;
}

// Compares against the eye and direction kept at the last reported move, not those of the last
// step. Slow drift therefore adds up until it passes the limit instead of slipping by in small
// steps.
bool CStageObjectManager::UpdateEyeTrack(std::uint32_t view, const Vector4& eye, const Vector4& target) {
    SEyeTrack& track = m_eyeTrack[view & 1];
    const float tx = target.x - eye.x, ty = target.y - eye.y, tz = target.z - eye.z;
    const float length = std::sqrt(tx * tx + ty * ty + tz * tz);
    // An eye on its target looks nowhere: no kept direction matches it.
    const float scale = length > 0.0f && std::isfinite(length) ? 1.0f / length : 0.0f;
    const Vector4 direction{tx * scale, ty * scale, tz * scale, 0.0f};
    const float dot = direction.x * track.direction.x + direction.y * track.direction.y + direction.z * track.direction.z;
    // Written as a negated test so that a NaN in the dot product counts as movement. The distance
    // test below does the same.
    bool moved = !(dot >= SEyeTrack::kDirectionDot);
    if (!moved) {
        const float ex = eye.x - track.eye.x, ey = eye.y - track.eye.y, ez = eye.z - track.eye.z;
        moved = !(ex * ex + ey * ey + ez * ez <= SEyeTrack::kEyeReach * SEyeTrack::kEyeReach);
    }
    if (moved) {
        track.eye = Vector4{eye.x, eye.y, eye.z, 1.0f};
        track.direction = direction;
    }
    // RecordView reads this flag to decide whether objects drawn last time can be kept without
    // testing them again.
    track.moved = moved ? 1 : 0;
    return moved;
}

void CStageObjectManager::Start() {
    // The track starts empty: its zero direction matches none, so the first step moves,
    // and until then every object is classified.
    for (SEyeTrack& track : m_eyeTrack) track = SEyeTrack{};
    CRandomSequenceScope ownSequence(&m_loadRandom);
    for (std::uint32_t o = 0; o < m_objectCount; ++o) m_objects[o].ResetClock();
    m_cloth->Start(m_objects, m_objectCount, GetStageResourceManager());
    // Cleared so the pass just below runs now, giving the objects near the eye their bodies before
    // the first step.
    m_streamTimer = -1.0f;
    StreamFromViews();
}

void CStageObjectManager::StepCloth(float dt, const Vector4& wind) {
    m_cloth->Step(m_objects, m_objectCount, GetStageResourceManager(), wind, dt);
}

void CStageObjectManager::StreamFromViews() {
    if (m_streamTimer > 0.0f) return;
    // View 0's eye decides; view 1's joins it only in reduced detail.
    Vector4 eyes[2];
    std::uint32_t count = 0;
    const CViewManager* views = CViewManager::Get();
    if (views != nullptr && CViewManager::IsViewEnabled(0)) {
        eyes[count++] = views->GetView(0)->eye;
        if (IsReducedStageDetail() && CViewManager::IsViewEnabled(1)) eyes[count++] = views->GetView(1)->eye;
    }
    // With view 0 off the count is 0 and no group is near, so the pass leaves bodies just to the
    // objects marked to always collide and to those in mode 2.
    StreamPass(eyes, count);
}

void CStageObjectManager::Update(float dt) {
    // A NaN or infinite step would stay in the stream timer for good, so such a step is ignored
    // altogether.
    if (!std::isfinite(dt)) return;
    // Parts are shown or hidden before the clocks move, following the state the gimmicks have
    // reached by this call.
    ApplyGimmickParts();
    m_debris.Update(dt);
    for (std::uint32_t i = 0; i < m_objectCount; ++i) {
        SStageObject& object = m_objects[i];
        (void)AdvanceObjectClock(object, dt, FindObjectTextureAnimSet(object, object.variant));
    }
    // The timer runs down here, but the pass itself is started by StreamFromViews or StreamPass,
    // so Update alone adds or removes no bodies by distance.
    m_streamTimer -= dt;
}

void CStageObjectManager::StreamPass(const Vector4* eyes, std::uint32_t eyeCount) {
    if (m_streamTimer > 0.0f) return;
    // Restarted before the work, so calls within the period return at once however many there are.
    m_streamTimer = kStreamPeriod;
    for (std::uint32_t g = 0; g < m_groupCount; ++g) {
        SStageObjectGroup& group = m_groups[g];
        bool near = false;
        // One eye in reach is enough, so the loop stops at the first.
        for (std::uint32_t e = 0; e < eyeCount && !near; ++e) {
            const float dx = eyes[e].x - group.centre.x, dy = eyes[e].y, dz = eyes[e].z - group.centre.z;
            near = std::sqrt(dx * dx + dy * dy + dz * dz) < group.horizontalDiagonal * 0.5f + kStreamReach;
        }
        for (std::uint32_t i = 0; i < group.objectCount && group.firstObject != nullptr; ++i) {
            SStageObject& object = group.firstObject[i];
            const bool always = object.definition != nullptr && static_cast<std::int8_t>(object.definition[kAlwaysCollide]) > 0;
            // Adding is a no-op for an object that already has bodies, and a failed add is tried
            // again on the next pass. Otherwise the bodies go, except in mode 2, which keeps them
            // even when far away or switched off.
            if ((near || always) && (object.flags & SStageObject::kCollisionOff) == 0) (void)AddCollisionBodies(object);
            else if (object.collisionMode != 2) RemoveCollisionBodies(object);
        }
    }
}

// True also means there was nothing to do: the object has bodies already or its collision is off.
// False means that no body was added.
bool CStageObjectManager::AddCollisionBodies(SStageObject& object) {
    if (object.HasBodies() || (object.flags & SStageObject::kCollisionOff) != 0) return true;
    const CStageResourceManager* resources = GetStageResourceManager();
    CBattleCollisionWorld* world = GetBattleCollisionWorld();
    if (resources == nullptr || world == nullptr || object.definition == nullptr) return false;
    const std::int32_t first = StageObjectI16(object.definition + kFirstCollision);
    // The kind gives the base mask and the object's settings take bits away: 0xFF with both bits
    // dropped becomes 0xFF - 0x20 - 0x40 = 0x9F.
    std::uint16_t mask = GetStageObjectMask(object.collisionKind);
    if (static_cast<std::int8_t>(object.definition[kNoCameraBit]) > 0) mask = static_cast<std::uint16_t>(mask & ~0x20u);
    if (object.collisionMode == 1) mask = static_cast<std::uint16_t>(mask & ~0x40u);
    bool added = false;
    for (std::uint32_t i = 0; i < object.instanceCount; ++i) {
        // The object's shapes are consecutive entries from the first. The loop stops at the first
        // gap and keeps the bodies added before it.
        const StageCollisionEntry* entry = resources->GetCollisionEntry(first + static_cast<std::int32_t>(i));
        if (entry == nullptr || entry->object == nullptr) break;
        const fzgl::CCollisionShape* shape = entry->object->GetShape(0);
        if (shape == nullptr) break;
        const std::uint32_t id = RegisterCopyOf(shape, CollisionGroupOf(object), static_cast<std::uint32_t>(object.collisionMode));
        if (id == kBattleCollisionNone) {
            // A failed registration undoes the earlier ones. Left in place they would make
            // HasBodies true, and later passes would take the object as complete.
            RemoveCollisionBodies(object);
            return false;
        }
        // The shape's own centre is in the model's space: it moves with the object.
        Vector4 centre{0.0f, 0.0f, 0.0f, 1.0f};
        world->GetObjectCenter(id, &centre);
        SetObjectRotation(id, object.rotation);
        SetObjectPosition(id, TransformPoint(object.worldMatrix, centre));
        world->SetObjectMask(id, mask);
        // StageModelOfObject and the hit callbacks turn this tag back into an object. It is cut to
        // 16 bits and 0xFFFF reads as no tag, so object indices must stay below 65535.
        world->SetObjectTag(id, static_cast<std::uint16_t>(object.index));
        // Stored per instance, so that SetCollisionPose can pair body i with entry first + i.
        object.bodyHandles[i] = id;
        added = true;
    }
    return added;
}

// Can be called whether or not the object has bodies, since empty handles are passed over. The
// handle is forgotten even when the collision world is already gone, so a later add starts afresh.
void CStageObjectManager::RemoveCollisionBodies(SStageObject& object) {
    CBattleCollisionWorld* world = GetBattleCollisionWorld();
    for (std::uint32_t i = 0; i < object.instanceCount; ++i) {
        if (object.bodyHandles[i] == kBattleCollisionNone) continue;
        if (world != nullptr) world->QueueObject(object.bodyHandles[i]);
        object.bodyHandles[i] = kBattleCollisionNone;
    }
}

// The flags are cleared first because AddCollisionBodies does nothing while kCollisionOff is set.
// The bodies come in at once whatever the distance, and the next stream pass may take them out
// again if no eye is near.
void CStageObjectManager::ShowObject(SStageObject& object) {
    object.flags &= ~(SStageObject::kHidden | SStageObject::kCollisionOff);
    (void)AddCollisionBodies(object);
}

// Setting kCollisionOff as well stops StreamPass from putting the bodies back while the object is
// hidden. Unlike that pass, this also removes the bodies of a mode 2 object.
void CStageObjectManager::HideObject(SStageObject& object) {
    object.flags |= SStageObject::kHidden | SStageObject::kCollisionOff;
    RemoveCollisionBodies(object);
}

// Clears the flags on each object of the group, including those BuildObject hid because of their
// class or flagged as having no collision shape.
void CStageObjectManager::ShowGroupObjects(SStageObjectGroup& group) {
    for (std::uint32_t i = 0; i < group.objectCount && group.firstObject != nullptr; ++i) ShowObject(group.firstObject[i]);
}

// Neither this nor ShowGroupObjects updates shownParts, so ApplyGimmickParts still compares with
// the mask it applied last.
void CStageObjectManager::HideGroupObjects(SStageObjectGroup& group) {
    for (std::uint32_t i = 0; i < group.objectCount && group.firstObject != nullptr; ++i) HideObject(group.firstObject[i]);
}

// Switches the bodies without touching kHidden, so an object can stay visible with nothing to hit.
void CStageObjectManager::SetObjectCollision(SStageObject& object, bool on) {
    if (on) {
        object.flags &= ~SStageObject::kCollisionOff;
        (void)AddCollisionBodies(object);
    } else {
        object.flags |= SStageObject::kCollisionOff;
        RemoveCollisionBodies(object);
    }
}

// Moves bodies that exist and adds none. The matrix and rotation are passed separately because the
// bodies take a rotation without scale, while the centre has to go through the full matrix.
void CStageObjectManager::SetCollisionPose(SStageObject& object, const Matrix44& world, const Quaternion& rotation) {
    const CStageResourceManager* resources = GetStageResourceManager();
    if (resources == nullptr || object.definition == nullptr) return;
    const std::int32_t first = StageObjectI16(object.definition + kFirstCollision);
    for (std::uint32_t i = 0; i < object.instanceCount; ++i) {
        if (object.bodyHandles[i] == kBattleCollisionNone) continue;
        const StageCollisionEntry* entry = resources->GetCollisionEntry(first + static_cast<std::int32_t>(i));
        const fzgl::CCollisionShape* shape = entry != nullptr && entry->object != nullptr ? entry->object->GetShape(0) : nullptr;
        if (shape == nullptr) continue;
        // The centre is taken afresh from the shape, in model space, so repeated calls do not pile
        // up one move on another.
        const Vector4 centre{shape->GetCentre().x, shape->GetCentre().y, shape->GetCentre().z, 1.0f};
        SetObjectRotation(object.bodyHandles[i], rotation);
        SetObjectPosition(object.bodyHandles[i], TransformPoint(world, centre));
    }
}

void CStageObjectManager::ApplyGimmickParts() {
    for (std::uint32_t g = 0; g < m_groupCount; ++g) {
        SStageObjectGroup& group = m_groups[g];
        const CGimmickBasic* gimmick = group.gimmick;
        if (gimmick == nullptr || group.firstObject == nullptr) continue;
        const std::int32_t type = gimmick->type;
        // Part masks are applied for these four gimmick types; groups of other types keep their
        // objects as they are.
        if (type != 10 && type != 40 && type != 45 && type != 62) continue;
        // In state 3 all parts count as hidden, whatever the mask says.
        const std::uint32_t shown = gimmick->state == 3 ? 0u : gimmick->shownParts;
        // Only differing bits are acted on. With 0b111 applied and 0b101 wanted, the result is
        // 0b010 and object 1 alone is hidden, so unchanged objects do not have their bodies
        // touched each step.
        const std::uint32_t changed = shown ^ group.shownParts;
        if (changed == 0) continue;
        // The mask has 32 bits, so objects from the 33rd on are not controlled by it.
        for (std::uint32_t i = 0; i < group.objectCount && i < 32; ++i) {
            if ((changed >> i & 1u) == 0) continue;
            if ((shown >> i & 1u) != 0) ShowObject(group.firstObject[i]);
            else HideObject(group.firstObject[i]);
        }
        group.shownParts = shown;
    }
}

void CStageObjectManager::RemoveAllBodies() {
    for (std::uint32_t o = 0; o < m_objectCount; ++o) RemoveCollisionBodies(m_objects[o]);
}

std::uint32_t CStageObjectManager::CountBodies() const {
    std::uint32_t n = 0;
    for (std::uint32_t o = 0; o < m_objectCount; ++o)
        for (std::uint32_t i = 0; i < m_objects[o].instanceCount; ++i) n += m_objects[o].bodyHandles[i] != kBattleCollisionNone;
    return n;
}

// Answers with the highest water object box top over the point, going by world boxes and not by
// the surface mesh. When it returns false, out is left unwritten.
bool CStageObjectManager::GetWaterHeight(float x, float z, float* out) const {
    float best = -3.4028235e38f;
    for (std::uint16_t node = m_grid->waterHead; node != SStageSectorGrid::kNone; node = m_grid->Next(node)) {
        const SStageObjectGroup* listed = m_grid->GroupOf(node);
        // A group whose top is no higher than the best so far cannot improve on it, so its objects
        // are not searched.
        if (listed == nullptr || listed->boxMax.y <= best) continue;
        const SStageObjectGroup& group = *listed;
        if (x < group.boxMin.x || x > group.boxMax.x || z < group.boxMin.z || z > group.boxMax.z) continue;
        for (std::uint32_t i = 0; i < group.objectCount; ++i) {
            const SStageObject& o = group.firstObject[i];
            if (x >= o.worldBoxMin.x && x <= o.worldBoxMax.x && z >= o.worldBoxMin.z && z <= o.worldBoxMax.z &&
                o.worldBoxMax.y > best)
                best = o.worldBoxMax.y;
        }
    }
    // A best below 0 means no water: that covers both the untouched start value and water lying
    // under height 0. A top at exactly 0 still counts.
    if (best < 0.0f) return false;
    if (out != nullptr) *out = best;
    return true;
}

// Transforms the eight corners to clip space and notes which planes each one is outside of. The
// box is reported outside only if one plane has all the corners beyond it, so a box near a corner
// of the view may be kept though nothing of it shows.
bool IsBoxOutsideClip(const Matrix44& viewProjection, const Matrix44& world, const Vector4& boxMin, const Vector4& boxMax) {
    Matrix44 m;
    Matrix44Product(&m, &world, &viewProjection);
    std::uint32_t outside = 0x3F;
    for (int c = 0; c < 8; ++c) {
        const float x = (c & 1) ? boxMax.x : boxMin.x, y = (c & 2) ? boxMax.y : boxMin.y, z = (c & 4) ? boxMax.z : boxMin.z;
        const float px = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
        const float py = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
        const float pz = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
        // For a corner behind the eye w is negative. Its absolute value keeps the limits in order,
        // so a w of -5 still gives the range -5 to 5.
        const float pw = std::fabs(x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3]);
        std::uint32_t bits = 0;
        if (pz < 0.0f) bits |= 1;
        if (pz > pw) bits |= 2;
        if (py < -pw) bits |= 4;
        if (py > pw) bits |= 8;
        if (px < -pw) bits |= 16;
        if (px > pw) bits |= 32;
        // Only planes shared by all corners so far survive the AND: codes 16 and 20 leave 16, and
        // a single corner with code 0 settles that the box is not outside.
        outside &= bits;
    }
    return outside != 0;
}

std::int32_t CStageObjectManager::ViewEyeRegion(std::uint32_t view) {
    const CStageEnvSystem* env = GetStageEnvSystem();
    // -1 stands for no region when the environment system does not exist.
    return env != nullptr ? env->GetViewRecord(view).eyeRegion : -1;
}

// The result is 0 to draw, 1 too far, 2 outside the view and 3 behind an occluder. The tests run
// in that order and stop at the first that fails, so the corner transforms and the occluder query
// are spared for distant objects.
std::int32_t CStageObjectManager::ClassifyObjectForView(SStageObject& object, std::uint32_t view, float distanceSquared,
                                                       const SViewClassify& how) const {
    const std::int32_t cls = object.DistanceClass();
    // These classes skip the distance and occluder tests but must still pass the clip test. It
    // also keeps a class above 9 away from the table lookup below.
    const bool anyDistance = cls >= 9 || (how.alternate && cls >= how.alternateFrom);
    std::int32_t state = 0;
    if (!anyDistance) {
        // Half the diagonal lets an object count as near when its edge is: class 2 reaches 6000,
        // so with a diagonal of 400 and no margin it is kept out to 6200. Squares are compared to
        // avoid a root.
        const float reach = m_distance[cls < 0 ? 0 : cls] + how.margin + object.diagonal * 0.5f;
        if (distanceSquared > reach * reach) state = 1;
    }
    if (state == 0 && IsBoxOutsideClip(*how.viewProjection, object.worldMatrix, object.localBoxMin, object.localBoxMax))
        state = 2;
    // The landmark classes and the alternate lighting's far classes are drawn behind
    // anything.
    if (state == 0 && how.occluders != nullptr && !anyDistance) {
        fzgl::S_AABB box;
        box.maximum = object.worldBoxMax;
        box.minimum = object.worldBoxMin;
        if (how.occluders->IsBoxOccluded(box)) state = 3;
    }
    // Kept per view, so that RecordView can see next time whether the object was drawn.
    object.drawState[view & 1] = state;
    return state;
}

std::uint32_t CStageObjectManager::RecordView(std::uint32_t view, const Vector4& eye, const Matrix44& viewProjection,
                                              SViewDraw* out, std::uint32_t capacity, std::int32_t eyeRegion,
                                              SViewCasters* casters) {
    // The draw count is shared by the views of a frame and restarts with view 0, which therefore
    // has to be recorded before view 1.
    if (view == 0) m_drawCount = 0;
    if (casters != nullptr) casters->count = 0;
    const float shadowReach = m_distance[13];
    view &= 1;
    const CStageAreaData* area = GetStageAreaData();
    // Under the alternate lighting every region counts as seen, and the far classes are
    // drawn whatever their distance (from class 5 on the battle's stage 4).
    const bool alternate = IsStageAlternateLighting();
    const CBattleEnv* battleEnv = CBattleEnv::GetInstance();
    // The first class that alternate lighting draws at any distance, used for the single-object
    // test; the group test below uses 4 on any stage.
    const std::int32_t alternateFrom = battleEnv != nullptr && battleEnv->GetStageId() == 4 ? 5 : 4;
    m_grid->BuildVisible(view, viewProjection, eyeRegion, alternate, area != nullptr && area->IsLoaded() ? area : nullptr);
    // The view's occluder set as this thread last built it for the view's camera
    // (`CStageAreaData::UpdateOccluders`): only this thread writes it, so its queries here
    // need no lock.
    const fzgl::COccluder* occluders = area != nullptr && area->IsLoaded() ? area->GetOccluders(view) : nullptr;
    const SViewClassify how{&viewProjection, occluders, alternate, alternateFrom};
    std::uint32_t n = 0;
    const auto squared = [&](const Vector4& p) {
        const float dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
        return dx * dx + dy * dy + dz * dz;
    };
    // A still view keeps what it drew (see UpdateEyeTrack).
    const bool moved = m_eyeTrack[view].moved != 0;
    for (std::uint16_t node = m_grid->visibleHead[view]; node != SStageSectorGrid::kNone && m_drawCount < kMaxDraws;
         node = m_grid->NextVisible(view, node)) {
        const SStageObjectGroup* visible = m_grid->GroupOf(node);
        if (visible == nullptr) continue;
        const SStageObjectGroup& group = *visible;
        if (group.firstObject == nullptr || (group.flags & (SStageObjectGroup::kTooClose | SStageObjectGroup::kGimmickHidden)) != 0)
            continue;
        // Groups holding a class-9 object are never skipped here.
        if ((group.flags & SStageObjectGroup::kFarClass) == 0 && !(alternate && group.largestClass >= 4)) {
            const std::int32_t cls = group.largestClass < 0 ? 0 : group.largestClass > 9 ? 9 : group.largestClass;
            // The same reach as for a single object, with the group's largest class and full
            // diagonal, so a whole group can be dropped with one comparison.
            const float reach = m_distance[cls] + how.margin + group.diagonal * 0.5f;
            if (squared(group.centre) > reach * reach) continue;
        }
        // The groups whose gimmicks move their objects are looked at every step.
        const bool alwaysListed = (group.flags & SStageObjectGroup::kAlwaysListed) != 0;
        for (std::uint32_t i = 0; i < group.objectCount; ++i) {
            SStageObject& object = group.firstObject[i];
            // Read before the line below overwrites it, as it decides whether the object must be
            // tested again.
            const std::int32_t last = object.drawState[view];
            // A hidden object is not drawn, so once shown again it is classified anew.
            object.drawState[view] = 1;
            if ((object.flags & (SStageObject::kHidden | SStageObject::kNoModel)) != 0) continue;
            const std::int32_t cls = object.DistanceClass();
            const float d2 = squared(object.centre);
            // An object drawn last time in a still view is kept without tests. One that was not
            // drawn is tested even then, since it may have moved into view or come out from behind
            // something.
            const bool classify = moved || alwaysListed || last != 0;
            if (!classify) object.drawState[view] = 0;
            const std::int32_t state = classify ? ClassifyObjectForView(object, view, d2, how) : 0;
            // Too far ends the matter here, for shadows as well as for drawing. States 2 and 3 go
            // on, since such an object may still cast.
            if (state == 1) continue;
            // A caster need not be in view to shadow what is; the cloth casts through its
            // own sheets, the water not at all.
            if (casters != nullptr && casters->count < SViewCasters::kCapacity && object.ShadowClass() > 0 &&
                d2 < shadowReach * shadowReach && (object.flags & (SStageObject::kCloth | SStageObject::kWater)) == 0 &&
                object.modelIndices[0] >= 0) {
                // The box, class and draw arrays are filled at the same position, and count moves
                // on in the last of these statements. Raising it earlier would misalign them.
                casters->boxMin[casters->count] = object.worldBoxMin;
                casters->boxMax[casters->count] = object.worldBoxMax;
                casters->shadowClass[casters->count] = static_cast<std::int8_t>(object.ShadowClass());
                // A caster uses model slot 0 and the plain distance to its centre, while the draw
                // below measures to the object's near side.
                casters->draws[casters->count++] = SViewDraw{object.worldMatrix, object.modelIndices[0], 0, 0,
                                                             std::sqrt(d2), static_cast<std::uint32_t>(object.index)};
            }
            // Outside the view or behind an occluder it still casts (above), but is not drawn.
            if (state != 0) continue;
            const bool water = (object.flags & SStageObject::kWater) != 0;
            // Water objects take their surface from the last model slot, other objects from the
            // first.
            const std::int16_t model = object.modelIndices[water ? 3 : 0];
            // The output array and the frame's shared draw count are separate limits. An object
            // that meets either is left out though it was classified as visible.
            if (model < 0 || n >= capacity || m_drawCount >= kMaxDraws) continue;
            // Half the extent is taken off to measure to the near side: 1000 away with an extent
            // of 600 gives 700. The floor at 0 covers an eye inside that reach.
            const float distance = std::fmax(std::sqrt(d2) - object.extent * 0.5f, 0.0f);
            out[n++] = SViewDraw{object.worldMatrix, model, static_cast<std::uint8_t>(water), static_cast<std::uint8_t>(distance >= m_distance[10]),
                                 distance, static_cast<std::uint32_t>(object.index),
                                 static_cast<std::uint8_t>(!water && (object.flags & SStageObject::kInstanced) != 0),
                                 water ? kWaterObjects : cls >= 9 ? kFarObjects : kRegularObjects,
                                 static_cast<std::uint8_t>((object.flags & SStageObject::kEmissive) != 0),
                                 object.emissionIntensity, object.emissionScale};
            ++m_drawCount;
        }
    }
    // Debris goes in after the placed objects, so when room runs short the objects have already
    // taken theirs.
    RecordDebris(eye, viewProjection, out, n, capacity, casters);
    // Each caster takes a draw state of the frame after the view's own draws, while the
    // frame's states last.
    if (casters != nullptr) {
        // Casters get what the draws left over: with 10 states left and 25 casters the first 10
        // are kept. They are added to the shared count, so view 1 starts with what view 0 did not
        // use.
        const std::uint32_t left = m_drawCount < kMaxDraws ? kMaxDraws - m_drawCount : 0u;
        if (casters->count > left) casters->count = left;
        m_drawCount += casters->count;
    }
    return n;
}
