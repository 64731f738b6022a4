#pragma once
// The battle's collision world: the one owner of the engine collision objects of a
// battle scene (also camp and town). It wraps the engine world of the battle's physics
// with a table of 1,024 object slots, so the rest of the game names an object by its
// id (0-1023) instead of a pointer, keeps the removal queue that the next update
// flushes, caches the last four ray casts of a step, and sits in the engine world's
// pair-filter and hit lists: the group rules below decide which pairs are tested and
// how, and every hit goes on to the actor layer's damage collision and the stage.
//
// Groups are 0-15; an object's group field holds one bit, 1 << group. Groups 0, 10 and
// 11 are treated alike by most rules, and group 10 counts as groups 0 and 1 together.
//
// Locking: the update, every ray cast, slot claims and the removal queue take the
// world's lock, a re-entrant critical section (the hit report may cast rays). The id
// operations take none; every write to an engine object is made under its own lock.
#include <cstdint>

#include "engine/core/LazyFunctionoid.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/CollisionWorld.h"
#include "platform/Sync.h"

namespace fzgl {
class CCollisionContext;
class CCollisionShape;
class CCollisionWorld;
class CConvexHullResource;
class CDX11CriticalSection;
class CHeightField;
class CMeshBvhResource;
struct CCollisionBpPair;
struct S_CE_BNP_INPUT;
struct S_CE_BNP_OUTPUT;
struct S_ORIENTED_BOX;
struct S_SPHERE;
struct S_CYLINDER;
struct S_CAPSULE;
struct S_TRIANGLE;
struct S_SHAPE_INSTANCE;
struct S_HEIGHTFIELD_PLACEMENT;
}  // namespace fzgl

inline constexpr std::uint32_t kBattleCollisionObjects = 1024;
inline constexpr std::uint32_t kBattleCollisionNone = 0xFFFFFFFFu;

// What an object registration adds besides the slot.
enum EBattleCollisionMode : std::uint32_t {
    kBattleCollisionOnly = 0,    // entered into the engine world
    kBattleCollisionFixed = 1,   // a fixed physics body (the scene enters it)
    kBattleCollisionDynamic = 2, // a dynamic physics body
};

class CBattleCollisionWorld {
public:
    struct SRayCacheEntry {
        Vector4 hitPoint;
        Vector4 hitNormal;
        Vector4 origin;
        Vector4 direction;
        float length;
        std::uint64_t groups;
        std::int32_t objectId;
    };
    static constexpr std::uint32_t kRayCacheEntries = 4;

    CBattleCollisionWorld();
    ~CBattleCollisionWorld();
    CBattleCollisionWorld(const CBattleCollisionWorld&) = delete;
    CBattleCollisionWorld& operator=(const CBattleCollisionWorld&) = delete;

    // Over the engine world given (the battle physics' own by default); without one the
    // world registers nothing. Term first.
    bool Init(fzgl::CCollisionWorld* engineWorld);
    void Term();

    // Takes over the caller's reference of the object. The new id, or
    // kBattleCollisionNone (the object released) when no slot is free, the object is in
    // the engine world already (it keeps its reference then) or its add fails.
    std::uint32_t AddObject(fzgl::CCollisionShape* object, std::uint32_t group, std::uint32_t mode);
    // The object leaves at the next update; a full queue drops the id.
    void QueueObject(std::uint32_t id);
    void RemoveAllObjects();
    // Reset cache, flush the removal queue, broad phase with the pair filter, narrow
    // phase with the hit report: all under the lock.
    void Update();
    bool IsUpdating();

    // Out hit point (w 1) and normal, written only on a hit; the hit id or -1. A cast
    // matching a cached one (groups exactly; length, origin and direction within
    // 0.0011920929) answers the cached hit whatever the visitor.
    std::int32_t CastRay(Vector4* hit, Vector4* normal, const Vector4& origin, const Vector4& direction, float length,
                         std::uint64_t groups, fzgl::ICollisionObjectVisitor* visitor);

    void SetObjectMask(std::uint32_t id, std::uint16_t mask);
    void SetObjectTag(std::uint32_t id, std::uint16_t value);
    std::uint16_t GetObjectTagValue(std::uint32_t id) const;
    // Shape centre with w 1; out untouched for an id without an object.
    void GetObjectCenter(std::uint32_t id, Vector4* out) const;
    // Half extents with w 0: a box's; a sphere (r, r, r); a cylinder or capsule
    // (radius, half height or half length, radius); a triangle (1, 1, 1).
    void GetObjectExtents(std::uint32_t id, Vector4* out) const;

    fzgl::CCollisionShape* GetObject(std::uint32_t id) const;
    fzgl::CCollisionWorld* GetEngineWorld() const { return m_engineWorld; }
    std::uint32_t GetObjectCount() const;
    std::uint32_t GetQueuedCount() const { return m_removalCount; }
    const SRayCacheEntry& GetRayCacheEntry(std::uint32_t index) const { return m_rayCache[index & 3]; }

    void Lock();
    void Unlock();

private:
    void ResetRayCache();
    void ReleaseSlot(std::uint32_t id);

    fzgl::CCollisionContext* m_system = nullptr;
    fzgl::CCollisionWorld* m_engineWorld = nullptr;
    fzgl::CCollisionShape* m_slots[kBattleCollisionObjects] = {};
    std::uint32_t m_removalCount = 0;
    std::uint32_t m_rayCursor = 0;
    std::uint32_t m_removalQueue[kBattleCollisionObjects];
    SRayCacheEntry m_rayCache[kRayCacheEntries];
    gp::LazyConcreteFunctionoid<fzgl::CCollisionBpPair*> m_pairFilter;
    gp::LazyConcreteFunctionoid<fzgl::S_CE_BNP_INPUT*, fzgl::S_CE_BNP_OUTPUT*> m_hitReport;
    fzgl::CDX11CriticalSection* m_lockObject = nullptr;
    // Stands in when the engine has no system object to make a lock object.
    plat::CriticalSection m_ownLock;
    bool m_updating = false;
};

// --- lifecycle, on the one instance ---
// The one collision context (parallel queries allowed, 512 shapes a block, the engine
// system's allocator), made at start-up before anything makes a world or loads a stage's
// collision file; an existing context is adopted. False only when none can be had
// (logged "Collision Context Failed"). The release drops the reference taken here.
bool CreateBattleCollisionContext();
void ReleaseBattleCollisionContext();
void CreateBattleCollisionWorld();
void DestroyBattleCollisionWorld();
CBattleCollisionWorld* GetBattleCollisionWorld();
void UpdateBattleCollisionWorld();
void RebuildBattleCollisionBroadPhase();
bool IsBattleCollisionUpdating();

// --- registration: the new id, or kBattleCollisionNone ---
std::uint32_t RegisterOrientedBox(const fzgl::S_ORIENTED_BOX& box, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterOrientedBoxFromRotation(const Vector4& position, const Quaternion& rotation,
                                              const Vector4& halfExtents, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterSphere(const fzgl::S_SPHERE& sphere, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterSphereAt(const Vector4& centre, float radius, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterCylinder(const fzgl::S_CYLINDER& cylinder, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterCapsule(const fzgl::S_CAPSULE& capsule, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterCapsuleFrom(const Vector4& centre, const Vector4& axis, float halfLength, float radius,
                                  std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterTriangle(const fzgl::S_TRIANGLE& triangle, std::uint32_t group, std::uint32_t mode);
// Without a normal the plane comes from the vertices; with one, its distance from a.
std::uint32_t RegisterTriangleFromPoints(const Vector4& a, const Vector4& b, const Vector4& c, std::uint32_t group,
                                         std::uint32_t mode, const Vector4* normal);
// Placed shared data: each adds its own reference to the data.
std::uint32_t RegisterMeshInstance(const fzgl::S_SHAPE_INSTANCE& instance, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterConvexInstance(const fzgl::S_SHAPE_INSTANCE& instance, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterHeightfieldInstance(const fzgl::S_HEIGHTFIELD_PLACEMENT& instance, std::uint32_t group,
                                          std::uint32_t mode);
// Shared data placed with the identity matrix (the heightfield by its own fields).
std::uint32_t RegisterMesh(fzgl::CMeshBvhResource* mesh, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterConvex(fzgl::CConvexHullResource* hull, std::uint32_t group, std::uint32_t mode);
std::uint32_t RegisterHeightfield(fzgl::CHeightField* heightField, std::uint32_t group, std::uint32_t mode);
// Shape record, rotation, group field and exclusion mask copied from an engine object.
std::uint32_t RegisterCopyOf(const fzgl::CCollisionShape* source, std::uint32_t group, std::uint32_t mode);

// --- operations on ids (nothing, or the default, without the world or the object) ---
void RemoveAllBattleCollisionObjects();
void SetObjectGroup(std::uint32_t id, std::uint32_t group);
// -1 without an object or a group.
std::int32_t GetObjectGroup(std::uint32_t id);
void AddObjectMaskBit(std::uint32_t id, std::uint32_t bit);
std::uint16_t GetObjectMask(std::uint32_t id);
std::uint16_t GetTagValueOfObject(const fzgl::CCollisionShape* object);
std::uint32_t GetObjectId(const fzgl::CCollisionShape* object);
// Moves the shape's centre and the physics body's, when there is one.
void SetObjectPosition(std::uint32_t id, const Vector4& position);
void SetObjectExtents(std::uint32_t id, const Vector4& extents);
void SetObjectRotation(std::uint32_t id, const Quaternion& rotation);
// Angles in the order of the engine's Euler routines (x, y, z).
void SetObjectRotationEuler(std::uint32_t id, const Vector4& angles);
void GetObjectRotation(std::uint32_t id, Quaternion* out);
// Out untouched for an id without an object.
void GetObjectRotationEuler(std::uint32_t id, Vector4* out);
void GetObjectMatrix(std::uint32_t id, Matrix44* out);
fzgl::CCollisionShape* GetBattleCollisionObject(std::uint32_t id);
fzgl::CCollisionWorld* GetBattleCollisionEngineWorld();
fzgl::CCollisionContext* GetBattleCollisionSystem();
// The default exclusion mask of a stage object kind.
std::uint16_t GetStageObjectMask(std::int32_t kind);

// --- ray casts, under the world lock: the hit id or -1 ---
std::int32_t CastCollisionRayDir(Vector4* hit, Vector4* normal, const Vector4& origin, const Vector4& direction,
                                 float length, std::uint64_t groups, fzgl::ICollisionObjectVisitor* visitor);
std::int32_t CastCollisionRayDirAll(Vector4* hit, Vector4* normal, const Vector4& origin, const Vector4& direction,
                                    float length, fzgl::ICollisionObjectVisitor* visitor);
std::int32_t CastCollisionRayDirExcept(Vector4* hit, Vector4* normal, const Vector4& origin, const Vector4& direction,
                                       float length, std::uint64_t excluded, fzgl::ICollisionObjectVisitor* visitor);
std::int32_t CastCollisionRay(Vector4* hit, Vector4* normal, const Vector4& from, const Vector4& to,
                              std::uint64_t groups, fzgl::ICollisionObjectVisitor* visitor);
std::int32_t CastCollisionRayAll(Vector4* hit, Vector4* normal, const Vector4& from, const Vector4& to,
                                 fzgl::ICollisionObjectVisitor* visitor);
std::int32_t CastCollisionRayExcept(Vector4* hit, Vector4* normal, const Vector4& from, const Vector4& to,
                                    std::uint64_t excluded, fzgl::ICollisionObjectVisitor* visitor);

// --- the engine world's callbacks ---
// The rules' answer for a candidate pair: 1 contact (closest points), 0 overlap only,
// -1 dropped. The first rule that applies decides.
std::int32_t BattleCollisionPairResponse(const fzgl::CCollisionShape& a, const fzgl::CCollisionShape& b);
// Writes the pair's response into the engine world; always 0, so an unanswered pair is
// dropped.
std::uint64_t BattleCollisionPairFilter(fzgl::CCollisionBpPair* pair);
std::uint64_t BattleCollisionHitReport(fzgl::S_CE_BNP_INPUT* input, fzgl::S_CE_BNP_OUTPUT* output);

// The stage's side of the rules, installed by the stage object manager while it exists:
// a stage model slot's record, whether it blocks characters, and its hit notices. Absent
// functions: every slot blocks and the notices go nowhere. While the stage world is
// inactive every slot blocks. reportHit stands in for the actor layer's damage-collision
// report ({tag, id, group} of each side and the vector, null for none) when set.
// What a stage model slot's record says of collisions.
struct SStageModelCollision {
    std::int32_t heightKind = 0;
    std::int32_t cameraCollision = 0;
    std::int32_t characterCollision = 0;
};
struct SBattleCollisionStageHooks {
    void (*reportHit)(const std::int32_t* values, const Vector4* vector) = nullptr;
    // False when the value names no valid stage model slot (always, when absent).
    bool (*getStageModel)(std::uint16_t slot, SStageModelCollision* out) = nullptr;
    bool (*isCharacterSolid)(std::uint16_t slot) = nullptr;
    void (*notifyHit)(std::uint16_t slot, std::uint32_t otherId, std::int32_t otherGroup) = nullptr;
    void (*notifyHitAt)(std::uint16_t slot, std::uint32_t otherId, std::int32_t otherGroup,
                        const Vector4& vector) = nullptr;
    void (*markActorHit)(std::uint16_t tag) = nullptr;
};
void SetBattleCollisionStageHooks(const SBattleCollisionStageHooks& hooks);

// The game's cast visitors, by the object's group and its stage model slot's record.
// Ground height: everything while the stage world is inactive; else groups 3 and 4
// whose slot's height kind is 1.
class CHeightVisitor final : public fzgl::ICollisionObjectVisitor {
public:
    ~CHeightVisitor() override = default;
    bool Visit(fzgl::CCollisionShape* object) override;
};
// Deployment: groups 3 and 4 whose slot's height kind is not 2.
class CDeployVisitor final : public fzgl::ICollisionObjectVisitor {
public:
    ~CDeployVisitor() override = default;
    bool Visit(fzgl::CCollisionShape* object) override;
};
// Camera: groups 2, 3 and 4, unless a valid slot's camera collision is 0 or less.
class CCameraVisitor final : public fzgl::ICollisionObjectVisitor {
public:
    ~CCameraVisitor() override = default;
    bool Visit(fzgl::CCollisionShape* object) override;
};
