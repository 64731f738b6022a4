#pragma once
// What every cloth kind holds around its solver: the driving root bone and its motion,
// gravity and wind, the collision entries placed into the root bone's space, the
// bone-map mask of the draw groups that do not need the object, and the lock and two
// frame-snapshot halves through which the recording thread hands bone-matrix pointers
// to the cloth worker. The object, its entries, its lock and its halves are one block.
#include "engine/cloth/ClothRootMotion.h"
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class CClothObjectSet;
class CModelData;
class CModelObject;
struct S_MODEL_OBJECT;
struct S_MODEL_COLL_SHAPE;
struct S_MODEL_COLL_GROUP;
struct S_CLOTH_COLLISION_SHAPE;
struct S_CLOTH_CONTACT;
struct SClothWorkAreas;

struct alignas(16) S_CLOTH_COLLISION {
    const S_MODEL_COLL_SHAPE* shape;
    CModelObject* modelObject; // whose skeleton the shape's bone belongs to
    std::int32_t enabled;
    Matrix44 transform; // shape space into the root bone's space
};

// One half: seven words, then one bone-matrix pointer per collision entry of capacity.
struct S_CLOTH_FRAME_SNAPSHOT {
    Matrix44* drawMatrices;
    Matrix44* baseDrawMatrices;
    std::int32_t countField;
    std::int32_t baseCountField;
    const std::int16_t* boneMap;
    const std::int16_t* baseBoneMap;
    std::int32_t boneCount;
    std::int32_t baseBoneCount;
    const Matrix44* rootBone;
    const Matrix44* entryBones[1];
};
constexpr std::uint64_t kClothSnapshotHeaderBytes = 8 * 7;
static_assert(sizeof(void*) == 8 && __builtin_offsetof(S_CLOTH_FRAME_SNAPSHOT, entryBones) == kClothSnapshotHeaderBytes);

// Flag bits of the base object.
enum : std::uint32_t {
    kClothNotPosed = 1u << 0,
    kClothSuspended = 1u << 1,
    kClothHardLimit = 1u << 2,
    kClothSoftLimit = 1u << 3,
    kClothRootSet = 1u << 4,
    kClothResetRequested = 1u << 6,
};

// A step's collision areas: one shape record per entry and one contact per particle,
// both null when collision is off.
struct SClothStepCollision {
    S_CLOTH_COLLISION_SHAPE* shapes = nullptr;
    S_CLOTH_CONTACT* contacts = nullptr;
    std::uint32_t count = 0;
};

// Collision-shape record words: type, bone (bit 31: base model), then the local matrix.
std::uint32_t ClothShapeType(const S_MODEL_COLL_SHAPE& shape);
std::uint32_t ClothShapeBone(const S_MODEL_COLL_SHAPE& shape);
Matrix44 ClothShapeLocal(const S_MODEL_COLL_SHAPE& shape);

class CClothBaseObject : public CResource {
public:
    // Bytes of n collision entries, the lock space and one or two halves for n.
    static std::uint64_t CollisionMemorySize(std::uint32_t n, bool doubleBuffered);
    static std::uint64_t SnapshotHalfBytes(std::uint32_t n);
    // Shapes of the listed collision groups (indices outside the table count none).
    static std::uint32_t CountCollisionGroupShapes(const CModelData& model, std::uint32_t count,
                                                   const std::int32_t* groups);

    CClothBaseObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set, CModelData* modelData,
                     CModelObject* modelObject, std::uint32_t rootBone, CModelData* baseModelData,
                     bool doubleBuffered);
    ~CClothBaseObject() override;

    // Marks the draw groups whose bone maps lack the root bone or a collision bone;
    // each kind adds its own bones.
    virtual void RefreshBoneMapMask();
    void MarkBoneMaps(std::uint32_t bone);

    // Collision entries (each takes the lock when double-buffered).
    void SetCollisionGroups(std::uint32_t count, const std::int32_t* indices);
    bool AddCollisionEntry(const S_MODEL_COLL_SHAPE* shape, CModelObject* modelObject);
    S_CLOTH_COLLISION* AddCollisionShape(const S_MODEL_COLL_SHAPE* shape, CModelObject* modelObject);
    void AddCollisionGroup(CModelObject* modelObject, std::uint32_t groupKind);
    // A caller's list of shapes with one model object, as a group's are added.
    void AddCollisionShapes(CModelObject* modelObject, const S_MODEL_COLL_SHAPE* const* shapes, std::uint32_t count);
    // Gives the entry another shape record, its transform corrected by the change of
    // local matrix (false, nothing changed, when the old local matrix cannot be inverted).
    bool ReplaceEntryShape(S_CLOTH_COLLISION* entry, const S_MODEL_COLL_SHAPE* shape);
    // After a caller changed a shape record in place: its entries' transforms taken
    // again from the record and the pose, when the object is posed.
    void RefreshShapeEntries(const S_MODEL_COLL_SHAPE* shape);
    void SetCollisionGroupEnabled(std::uint32_t groupKind, std::int8_t enabled);
    void RemoveCollisionShape(const S_MODEL_COLL_SHAPE* shape);
    void RemoveCollisionsOfModel(const CModelObject* modelObject);
    void RemoveCollisionGroup(std::uint32_t groupKind);
    void RemoveCollisionRange(std::uint32_t first, std::uint32_t end);
    S_CLOTH_COLLISION* FindCollision(const S_MODEL_COLL_SHAPE* shape, const CModelObject* modelObject);
    void ClearCollisions();
    bool ReserveCollisions(std::uint32_t n);
    // With a snapshot the bones are the snapshot's (the cloth worker never reads the
    // model object's live matrices, which the recording thread is filling).
    void UpdateCollisionTransforms(const S_CLOTH_FRAME_SNAPSHOT* snapshot = nullptr);
    bool HasActiveCollision() const;

    // Fills one shape record for the coming step and stores the entry's new transform.
    void PrepareCollisionShape(S_CLOTH_COLLISION* entry, std::uint32_t substeps, float fraction, float enable,
                               const Matrix44& rootInverse, const Matrix44& boneSide, S_CLOTH_COLLISION_SHAPE* out,
                               std::uint32_t shapeType);
    // Every entry's record for a step of time T in n sub-steps.
    void PrepareCollisionStep(std::uint32_t count, S_CLOTH_COLLISION_SHAPE* records, float stepTime,
                              std::uint32_t substeps, const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    // Pushes a step's collision areas and prepares the shapes for a step of time T in n
    // sub-steps, under the lock. False, both areas null, when collision is on and a push
    // was refused.
    bool PushCollisionStep(SClothWorkAreas* areas, std::uint32_t particleCount, float stepTime, std::uint32_t substeps,
                           const S_CLOTH_FRAME_SNAPSHOT* snapshot, SClothStepCollision* out);
    // A restart's push-out: with collision on, every shape placed for one step of 1.0
    // (under the lock) and the particles first..end-1 pushed out along their directions.
    void PushOutOfShapes(std::uint32_t first, std::uint32_t end, Vector4* points, const Vector4* directions,
                         const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    // Takes the root and, when not posed, the collision transforms; clears bit 0.
    void ApplyPose(const S_CLOTH_FRAME_SNAPSHOT* snapshot);

    // Root, settings and state.
    void SetRootMatrix(const S_CLOTH_FRAME_SNAPSHOT* snapshot);
    void SetActive(bool active);
    void RequestRootReset(float settleFactor);
    void InvalidatePose();
    void SetHardLimits(float linear, float angular);
    void SetSoftLimits(float linear, float angular);
    void SetHardLimitSquares(float linear2, float angular2);
    void SetSoftLimitSquares(float linear2, float angular2);
    void SetHardLimitEnabled(bool on);
    void SetSoftLimitEnabled(bool on);
    void SetWind(const Vector4& wind);
    void SetBaseModel(CModelData* baseModelData);
    void SetFlagBits(std::uint32_t bits, bool on);

    // Root-frame motion: false when the hard limit is exceeded (the new root already
    // stored). FollowRoot tracks the root without forces.
    bool ComputeRootMotion(S_CLOTH_ROOT_MOTION* out, float dt, float inverseDt, const S_CLOTH_FRAME_SNAPSHOT* snapshot,
                           std::uint8_t* reset);
    void FollowRoot(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot);

    // Frame snapshots: the producer fills one half while the consumer reads the other.
    void WriteFrameSnapshot(const S_MODEL_OBJECT& state);
    const S_CLOTH_FRAME_SNAPSHOT* TakeFrameSnapshot();
    void RefreshSnapshotPointers();

    bool IsDoubleBuffered() const { return m_halfA != m_halfB; }
    bool IsPosed() const { return (GetFlags() & kClothNotPosed) == 0; }
    bool IsSuspended() const { return (GetFlags() & kClothSuspended) != 0; }
    // Flags and mask are read by the recording thread and the cloth worker alike; they
    // change only under the lock (flags) or by setting bits (mask).
    std::uint32_t GetFlags() const { return m_flags.load(std::memory_order_relaxed); }
    std::uint32_t GetBoneMapMask() const { return m_boneMapMask.load(std::memory_order_relaxed); }
    void MarkDrawGroup(std::uint32_t group) { m_boneMapMask.fetch_or(1u << (group & 31u), std::memory_order_relaxed); }
    CModelObject* GetModelObject() const { return m_modelObject; }
    CModelData* GetModelData() const { return m_modelData; }
    CModelData* GetBaseModelData() const { return m_baseModelData; }
    CClothObjectSet* GetSet() const { return m_set; }
    std::uint32_t GetRootBone() const { return m_rootBone; }
    std::uint32_t GetCollisionCount() const { return m_collisionCount; }
    std::uint32_t GetCollisionCapacity() const { return m_collisionCapacity; }
    S_CLOTH_COLLISION* GetCollision(std::uint32_t i) { return i < m_collisionCount ? &m_collisions[i] : nullptr; }
    const Matrix44& GetRootMatrix() const { return m_rootMatrix; }
    const Matrix44& GetInverseRootMatrix() const { return m_inverseRootMatrix; }
    const Vector4& GetRootLinearVelocity() const { return m_rootLinearVelocity; }
    const Vector4& GetRootAngularVelocity() const { return m_rootAngularVelocity; }
    const Vector4& GetGravity() const { return m_gravity; }
    float GetSettleFactor() const { return m_settleFactor; }

    // Dispatches the kind's step (kind 0 only until the other kinds exist).
    std::uint32_t m_kind = 0;
    std::uint32_t m_blockSize = 0;
    std::atomic<std::uint32_t> m_boneMapMask{0};
    Matrix44 m_rootMatrix;
    Matrix44 m_inverseRootMatrix;
    Vector4 m_rootLinearVelocity{0, 0, 0, 0};
    Vector4 m_rootAngularVelocity{0, 0, 0, 0};
    std::atomic<std::uint32_t> m_flags{kClothNotPosed | kClothHardLimit | kClothSoftLimit};
    std::uint32_t m_rootBone = 0;
    std::int32_t m_simulationMode = 2;
    std::int32_t m_collisionOn = 1;
    plat::CriticalSection* m_lock = nullptr;
    std::uint32_t m_snapshotToggles = 0;
    S_CLOTH_FRAME_SNAPSHOT* m_halfA = nullptr;
    S_CLOTH_FRAME_SNAPSHOT* m_halfB = nullptr;
    Vector4 m_gravity;
    Vector4 m_wind{0, 0, 0, 0};
    CModelObject* m_modelObject = nullptr;
    CModelData* m_modelData = nullptr;
    CModelData* m_baseModelData = nullptr;
    S_CLOTH_COLLISION* m_collisions = nullptr;
    float m_hardLinear2 = 129599995904.0f;
    float m_hardAngular2 = 31977518.0f;
    float m_softLinear2 = 51840000.0f;
    float m_softAngular2 = 15791.368f;
    float m_rootDisplacementScale = 1.0f;
    std::uint32_t m_collisionCount = 0;
    float m_settleFactor = -1.0f;
    float m_curveScale = 0.0f;
    std::uint32_t m_collisionCapacity = 0;
    std::uint32_t m_collisionGroupCount = 0;
    const std::int32_t* m_collisionGroups = nullptr;
    CClothObjectSet* m_set = nullptr;

protected:
    // The group record of a listed group, or null for an index outside the table.
    const S_MODEL_COLL_GROUP* ListedGroup(std::uint32_t i) const;

private:
    bool OwnsArray(const void* p) const;
    void MoveHalvesHome();
    void ComputeEntryTransform(S_CLOTH_COLLISION* entry, const Matrix44& rootInverse, const Matrix44* bone = nullptr);
    Matrix44 TakeRoot(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const;

    S_CLOTH_COLLISION* m_ownCollisions = nullptr;
    S_CLOTH_FRAME_SNAPSHOT* m_ownHalfA = nullptr;
    S_CLOTH_FRAME_SNAPSHOT* m_ownHalfB = nullptr;
};

// Takes the object's lock only when it is double-buffered.
class CClothObjectLock {
public:
    explicit CClothObjectLock(const CClothBaseObject& object)
        : m_lock(object.IsDoubleBuffered() ? object.m_lock : nullptr) {
        if (m_lock != nullptr) m_lock->Enter();
    }
    ~CClothObjectLock() {
        if (m_lock != nullptr) m_lock->Leave();
    }
    CClothObjectLock(const CClothObjectLock&) = delete;
    CClothObjectLock& operator=(const CClothObjectLock&) = delete;

private:
    plat::CriticalSection* m_lock;
};

} // namespace fzgl
