/*
 * Keeps the state that cloth objects share: a root frame, a list of collision shapes placed
 * relative to that root, and snapshots of bone pointers that hand a frame's pose to the step.
 * Entries and snapshot halves start in the object's own block and move to an allocated one when
 * the list outgrows it. Each entry remembers its transform from the last step, and step
 * preparation turns the difference to the new pose into motion per substep. The root must be set
 * before a step is prepared, because shapes are brought into root space through its stored
 * inverse.
 */
#include "engine/cloth/ClothBaseObject.h"

#include "engine/cloth/ClothCollisionShape.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/ClothWorkStack.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"
#include "platform/Assert.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Rounded up to a multiple of 16 so that the snapshot halves behind the lock stay aligned; a
// 40-byte lock would take 48.
constexpr std::uint64_t kClothLockSpace = (sizeof(plat::CriticalSection) + 15) & ~std::uint64_t{15};
constexpr std::uint32_t kClothAllocTag = 8;
// Top bit of a bone number: when set, the remaining bits are an id in the base model instead of
// the object's own model.
constexpr std::uint32_t kExternalBone = 0x80000000u;

std::uint32_t BaseHalfCount(bool doubleBuffered) { return doubleBuffered ? 2u : 1u; }

// n-th root of the rotation of R (its z and y rows rebuilt orthonormal first).
Matrix44 RotationRoot(const Matrix44& rotation, std::uint32_t n) {
    Matrix44 R = ClothOrthonormalFromZY(rotation);
    ClothSetRow(&R, 3, Vector4{0, 0, 0, 1});
    Quaternion q;
    QuaternionFromMatrix(&q, &R);
    // For a unit quaternion this is the squared sine of half the angle. Up to 1e-6, a turn of
    // about 0.11 degrees, the root is taken as identity, which also keeps the later divisions by
    // the sine away from zero.
    const float s2 = q.x * q.x + q.y * q.y + q.z * q.z;
    if (s2 <= 1e-6f) return ClothIdentity();
    // w is rebuilt from x, y and z so that the quaternion has unit length. If rounding pushes
    // their squared length to 1 or more, they are normalised and w becomes 0, a half turn.
    float w = 1.0f - s2;
    if (w > 0.0f) {
        w = std::sqrt(w);
    } else {
        const float r = 1.0f / std::sqrt(s2);
        q.x *= r, q.y *= r, q.z *= r;
        w = 0.0f;
    }
    q.w = w;
    Quaternion out;
    if (n == 2) {
        // Half-angle formulas give the square root without trigonometric calls. For a 90 degree
        // turn w = 0.7071, so l = 0.9239 and k = 0.5412; the vector part shrinks from 0.7071 to
        // 0.3827, the sine of 22.5 degrees, which is a 45 degree turn.
        const float l = std::sqrt((w + 1.0f) * 0.5f);
        if (l > 1e-6f) {
            const float k = 0.5f / l;
            out = Quaternion{q.x * k, q.y * k, q.z * k, l};
        } else {
            out = Quaternion{q.x * 0.70710677f, q.y * 0.70710677f, q.z * 0.70710677f, 0.70710677f};
        }
    } else {
        const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        if (s < 1.1920929e-5f) {
            out = q;
        } else {
            // h is half the angle divided by n, and k rescales the vector part from sin(half
            // angle) to sin(h). With 90 degrees and n = 3, h is 15 degrees, so each substep turns
            // by 30.
            const float h = std::atan2(s, w) / static_cast<float>(n);
            const float k = std::sin(h) / s;
            out = Quaternion{q.x * k, q.y * k, q.z * k, std::cos(h)};
        }
    }
    Matrix44 m;
    Matrix44FromQuaternion(&m, &out);
    return m;
}

} // namespace

// The type is stored as raw integer bits in the value array. Copying the bytes keeps those bits,
// where a numeric conversion of the value would change them. The bone number in the next slot is
// read the same way.
std::uint32_t ClothShapeType(const S_MODEL_COLL_SHAPE& shape) {
    std::uint32_t v;
    std::memcpy(&v, &shape.values[0], 4);
    return v;
}
std::uint32_t ClothShapeBone(const S_MODEL_COLL_SHAPE& shape) {
    std::uint32_t v;
    std::memcpy(&v, &shape.values[1], 4);
    return v;
}
// The shape's matrix relative to its bone starts at values[8]. It is returned as a copy, so
// callers can change it without touching the model data.
Matrix44 ClothShapeLocal(const S_MODEL_COLL_SHAPE& shape) {
    Matrix44 m;
    std::memcpy(m.m, &shape.values[8], sizeof m.m);
    return m;
}

// One half is a fixed header followed by one 8-byte bone pointer per entry, rounded up to 16 so
// that a second half placed right behind it is aligned.
std::uint64_t CClothBaseObject::SnapshotHalfBytes(std::uint32_t n) {
    return (kClothSnapshotHeaderBytes + 8ull * n + 15) & ~std::uint64_t{15};
}

// Size of the layout used both in the object's block and in grown blocks: n entries, the lock
// space, then one or two halves. The constructor and ReserveCollisions place their pointers by the
// same order, so a change here has to be made in both.
std::uint64_t CClothBaseObject::CollisionMemorySize(std::uint32_t n, bool doubleBuffered) {
    return std::uint64_t{n} * sizeof(S_CLOTH_COLLISION) + kClothLockSpace +
           BaseHalfCount(doubleBuffered) * SnapshotHalfBytes(n);
}

// The object must sit at the start of a block of blockSize bytes, with headerSize covering the
// complete derived object, because the arrays are placed at this + headerSize. Room for the lock
// space and the halves is needed even at capacity 0, since the halves are cleared regardless.
CClothBaseObject::CClothBaseObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set,
                                   CModelData* modelData, CModelObject* modelObject, std::uint32_t rootBone,
                                   CModelData* baseModelData, bool doubleBuffered)
    : m_blockSize(static_cast<std::uint32_t>(blockSize)), m_rootMatrix(ClothIdentity()),
      m_inverseRootMatrix(ClothIdentity()), m_rootBone(rootBone), m_modelObject(modelObject),
      m_modelData(modelData), m_baseModelData(baseModelData), m_set(set) {
    OVT_ASSERT(headerSize % 16 == 0 && headerSize <= blockSize);
    if (m_modelData != nullptr) AddRefLocked(m_modelData);
    if (m_baseModelData != nullptr) AddRefLocked(m_baseModelData);
    const std::uint64_t room = blockSize - headerSize;
    const std::uint32_t halves = BaseHalfCount(doubleBuffered);
    // This first estimate leaves out the snapshot headers and the rounding, so it can be too high
    // but not too low; the loop below lowers it until the whole layout fits.
    std::uint64_t n = room > kClothLockSpace ? (room - kClothLockSpace) / (sizeof(S_CLOTH_COLLISION) + 8ull * halves) : 0;
    while (n > 0 && CollisionMemorySize(static_cast<std::uint32_t>(n), doubleBuffered) > room) --n;
    m_collisionCapacity = static_cast<std::uint32_t>(n);
    auto* base = reinterpret_cast<std::uint8_t*>(this) + headerSize;
    m_ownCollisions = m_collisions = reinterpret_cast<S_CLOTH_COLLISION*>(base);
    std::uint8_t* lockAt = base + n * sizeof(S_CLOTH_COLLISION);
    if (doubleBuffered) {
        m_lock = new (lockAt) plat::CriticalSection;
        m_lock->Initialize();
    }
    // The own pointers remember the in-block location after m_halfA and m_halfB move to a grown
    // block. Without double buffering both names refer to one half.
    m_ownHalfA = m_halfA = reinterpret_cast<S_CLOTH_FRAME_SNAPSHOT*>(lockAt + kClothLockSpace);
    m_ownHalfB = m_halfB =
        doubleBuffered ? reinterpret_cast<S_CLOTH_FRAME_SNAPSHOT*>(reinterpret_cast<std::uint8_t*>(m_halfA) +
                                                                    SnapshotHalfBytes(m_collisionCapacity))
                       : m_halfA;
    std::memset(m_halfA, 0, SnapshotHalfBytes(m_collisionCapacity));
    if (doubleBuffered) std::memset(m_halfB, 0, SnapshotHalfBytes(m_collisionCapacity));
    const Vector4* up = GetUpVector();
    // Gravity points against the up vector: up (0, 1, 0, 0) gives (0, -980, 0, 0).
    m_gravity = Vector4{up->x * -980.0f, up->y * -980.0f, up->z * -980.0f, up->w * -980.0f};
}

CClothBaseObject::~CClothBaseObject() {
    // The collisions go first because clearing them takes the object's lock, which is destroyed at
    // the end.
    ClearCollisions();
    if (m_modelData != nullptr) ReleaseRefLocked(m_modelData);
    if (m_baseModelData != nullptr) ReleaseRefLocked(m_baseModelData);
    if (m_lock != nullptr) {
        m_lock->Delete();
        m_lock->~CriticalSection();
    }
}

// Tells the in-block array from an allocated one; the in-block array is part of the object and
// must not be passed to the allocator.
bool CClothBaseObject::OwnsArray(const void* p) const { return p == m_ownCollisions; }

// Resolves the i-th listed index to a group record. Null stands for no model, no collision table,
// or an index outside the table, so callers skip bad entries instead of checking indices
// themselves.
const S_MODEL_COLL_GROUP* CClothBaseObject::ListedGroup(std::uint32_t i) const {
    const S_MODEL_TABLE* table = m_modelData != nullptr ? m_modelData->m_collision : nullptr;
    if (table == nullptr || i >= m_collisionGroupCount) return nullptr;
    const std::int32_t index = m_collisionGroups[i];
    if (index < 0 || static_cast<std::uint32_t>(index) >= table->count) return nullptr;
    return &table->Records<S_MODEL_COLL_GROUP>()[index];
}

// Counts shapes of all kinds and skips indices outside the table, as ListedGroup does, but works
// on the model and list passed in and reads no member state.
std::uint32_t CClothBaseObject::CountCollisionGroupShapes(const CModelData& model, std::uint32_t count,
                                                          const std::int32_t* groups) {
    std::uint32_t shapes = 0;
    const S_MODEL_TABLE* table = model.m_collision;
    for (std::uint32_t i = 0; i < count && groups != nullptr; ++i) {
        const std::int32_t g = groups[i];
        if (table != nullptr && g >= 0 && static_cast<std::uint32_t>(g) < table->count)
            shapes += table->Records<S_MODEL_COLL_GROUP>()[g].shapeCount;
    }
    return shapes;
}

// Marks the draw groups of list 0 whose skeleton is missing or has no joint for this bone. The id
// is looked up in the model that the top bit selects.
void CClothBaseObject::MarkBoneMaps(std::uint32_t bone) {
    const CModelData* model = (bone & kExternalBone) ? m_baseModelData : m_modelData;
    if (model == nullptr) return;
    const std::uint32_t id = bone & ~kExternalBone;
    for (std::uint32_t g = 0; g < model->m_groupCount[0]; ++g) {
        const S_MODEL_SKELETON* skeleton = model->Group(0, g)->skeleton;
        if (skeleton == nullptr || skeleton->JointOfId(id) < 0) MarkDrawGroup(g);
    }
}

// Covers the root bone and the shape bones of kind 1 groups, the kind that SetCollisionGroups ties
// to the object's own model.
void CClothBaseObject::RefreshBoneMapMask() {
    MarkBoneMaps(m_rootBone);
    for (std::uint32_t i = 0; i < m_collisionGroupCount; ++i) {
        const S_MODEL_COLL_GROUP* group = ListedGroup(i);
        if (group == nullptr || group->kind != 1) continue;
        for (std::uint32_t s = 0; s < group->shapeCount; ++s) MarkBoneMaps(ClothShapeBone(group->shapes[s]));
    }
}

// Keeps the caller's index array by pointer, so it has to stay valid as long as the groups are in
// use. Space is reserved for shapes of all kinds, but entries are made just for kind 1: groups of
// 4, 2 and 3 shapes with kinds 1, 1 and 2 reserve 9 and add 6. Other kinds can be added later with
// AddCollisionGroup.
void CClothBaseObject::SetCollisionGroups(std::uint32_t count, const std::int32_t* indices) {
    m_collisionGroupCount = indices != nullptr ? count : 0;
    m_collisionGroups = indices;
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < m_collisionGroupCount; ++i)
        if (const S_MODEL_COLL_GROUP* group = ListedGroup(i)) total += group->shapeCount;
    if (!ReserveCollisions(total) || m_modelObject == nullptr) return;
    for (std::uint32_t i = 0; i < m_collisionGroupCount; ++i) {
        const S_MODEL_COLL_GROUP* group = ListedGroup(i);
        if (group == nullptr || group->kind != 1) continue;
        // The plain entry call leaves the transform at identity; ApplyPose computes it when the
        // object is first posed.
        for (std::uint32_t s = 0; s < group->shapeCount; ++s) (void)AddCollisionEntry(&group->shapes[s], m_modelObject);
    }
}

// An entry is identified by shape and model object together, so one shape may be listed once for
// each of several models. The pointer is good until the array grows or entries are removed.
S_CLOTH_COLLISION* CClothBaseObject::FindCollision(const S_MODEL_COLL_SHAPE* shape, const CModelObject* modelObject) {
    for (std::uint32_t i = 0; i < m_collisionCount; ++i)
        if (m_collisions[i].shape == shape && m_collisions[i].modelObject == modelObject) return &m_collisions[i];
    return nullptr;
}

bool CClothBaseObject::AddCollisionEntry(const S_MODEL_COLL_SHAPE* shape, CModelObject* modelObject) {
    // ReserveCollisions takes this lock again further down on the same thread, so the lock has to
    // allow nested holds.
    CClothObjectLock hold(*this);
    if (shape == nullptr || FindCollision(shape, modelObject) != nullptr) return false;
    // Growth starts at 16 for capacities up to 8 and doubles after that, so adding entries one by
    // one seldom reallocates.
    if (m_collisionCount == m_collisionCapacity &&
        !ReserveCollisions(m_collisionCapacity <= 8 ? 16 : m_collisionCapacity * 2)) {
        return false;
    }
    S_CLOTH_COLLISION& entry = m_collisions[m_collisionCount++];
    entry.shape = shape;
    entry.modelObject = modelObject;
    entry.enabled = 1;
    entry.transform = ClothIdentity();
    // Snapshot bone pointers are indexed like the entries, so the half due to be written next is
    // refilled to match the new list.
    RefreshSnapshotPointers();
    return true;
}

S_CLOTH_COLLISION* CClothBaseObject::AddCollisionShape(const S_MODEL_COLL_SHAPE* shape, CModelObject* modelObject) {
    if (!AddCollisionEntry(shape, modelObject)) return nullptr;
    CClothObjectLock hold(*this);
    S_CLOTH_COLLISION* entry = &m_collisions[m_collisionCount - 1];
    // On a posed object the new entry gets its current transform at once; left at identity, the
    // next step would read the gap to the real pose as motion. An unposed object gets it from
    // ApplyPose.
    if (IsPosed() && m_modelObject != nullptr) {
        Matrix44 root;
        m_modelObject->GetAttachPointMatrix(m_rootBone, &root);
        Matrix44 inverse = ClothIdentity();
        MatrixInverse4x4(&inverse, &root);
        ComputeEntryTransform(entry, inverse);
    }
    return entry;
}

// Ties the shapes of the listed groups of one kind to the given model object. If a reservation
// fails the call stops, and entries already added stay.
void CClothBaseObject::AddCollisionGroup(CModelObject* modelObject, std::uint32_t groupKind) {
    for (std::uint32_t i = 0; i < m_collisionGroupCount; ++i) {
        const S_MODEL_COLL_GROUP* group = ListedGroup(i);
        if (group == nullptr || group->kind != groupKind) continue;
        if (!ReserveCollisions(m_collisionCount + group->shapeCount)) return;
        for (std::uint32_t s = 0; s < group->shapeCount; ++s) (void)AddCollisionShape(&group->shapes[s], modelObject);
    }
}

// Null pointers in the list are skipped, though they still count toward the reservation, and pairs
// already present are not added twice.
void CClothBaseObject::AddCollisionShapes(CModelObject* modelObject, const S_MODEL_COLL_SHAPE* const* shapes,
                                          std::uint32_t count) {
    if (shapes == nullptr || count == 0 || !ReserveCollisions(m_collisionCount + count)) return;
    for (std::uint32_t s = 0; s < count; ++s)
        if (shapes[s] != nullptr) (void)AddCollisionShape(shapes[s], modelObject);
}

bool CClothBaseObject::ReplaceEntryShape(S_CLOTH_COLLISION* entry, const S_MODEL_COLL_SHAPE* shape) {
    if (entry == nullptr || shape == nullptr || entry->shape == nullptr) return false;
    CClothObjectLock hold(*this);
    // transform = local * bone * root^-1: the new local replaces the old one in front.
    const Matrix44 oldLocal = ClothShapeLocal(*entry->shape);
    // A singular matrix leaves the all-zero start as it was (an inverse ends in w = 1).
    Matrix44 inverse{};
    MatrixInverse4x4(&inverse, &oldLocal);
    if (inverse.m[3][3] != 1.0f) return false;
    // Cancels the old local matrix and puts the new one in its place, so neither bone nor root is
    // needed. With translations along one axis, old local 2, bone 10 and root 1 give 11; a new
    // local of 5 gives 5 - 2 + 11 = 14, the same as 5 + 10 - 1.
    Matrix44 t = ClothProduct(ClothProduct(ClothShapeLocal(*shape), inverse), entry->transform);
    if (ClothShapeType(*shape) == 3) t = ClothOrthonormalFromZY(t);
    entry->shape = shape;
    entry->transform = t;
    return true;
}

// Brings the stored transforms up to date after the shape's own data has changed. It does nothing
// before the object is posed, since ApplyPose computes them then.
void CClothBaseObject::RefreshShapeEntries(const S_MODEL_COLL_SHAPE* shape) {
    if (shape == nullptr || !IsPosed() || m_modelObject == nullptr) return;
    CClothObjectLock hold(*this);
    Matrix44 root;
    m_modelObject->GetAttachPointMatrix(m_rootBone, &root);
    Matrix44 inverse = ClothIdentity();
    MatrixInverse4x4(&inverse, &root);
    for (std::uint32_t e = 0; e < m_collisionCount; ++e)
        if (m_collisions[e].shape == shape) ComputeEntryTransform(&m_collisions[e], inverse);
}

void CClothBaseObject::SetCollisionGroupEnabled(std::uint32_t groupKind, std::int8_t enabled) {
    CClothObjectLock hold(*this);
    for (std::uint32_t i = 0; i < m_collisionGroupCount; ++i) {
        const S_MODEL_COLL_GROUP* group = ListedGroup(i);
        if (group == nullptr || group->kind != groupKind) continue;
        // Membership is decided by address: a group's shapes form one contiguous array, so an
        // entry belongs to it when its shape pointer falls inside. Entries match whichever model
        // object they are tied to.
        for (std::uint32_t e = 0; e < m_collisionCount; ++e)
            if (m_collisions[e].shape >= group->shapes && m_collisions[e].shape < group->shapes + group->shapeCount)
                m_collisions[e].enabled = enabled;
    }
}

// Removes the half-open range [first, end) and keeps the order of the rest; an end past the count
// is cut to it. With 10 entries, removing 2 to 5 moves 5 down and leaves 7. It neither locks nor
// refreshes the snapshot pointers, which the removal methods below do around it.
void CClothBaseObject::RemoveCollisionRange(std::uint32_t first, std::uint32_t end) {
    if (first >= end || first >= m_collisionCount) return;
    if (end > m_collisionCount) end = m_collisionCount;
    const std::uint32_t moved = m_collisionCount - end;
    if (moved != 0) std::memmove(&m_collisions[first], &m_collisions[end], std::size_t{moved} * sizeof(S_CLOTH_COLLISION));
    m_collisionCount = first + moved;
}

namespace {
// Removes each maximal run of entries the test picks.
template <class Pick> void RemoveClothRuns(CClothBaseObject* object, Pick pick) {
    std::uint32_t i = 0;
    while (i < object->GetCollisionCount()) {
        if (!pick(*object->GetCollision(i))) {
            ++i;
            continue;
        }
        std::uint32_t end = i + 1;
        while (end < object->GetCollisionCount() && pick(*object->GetCollision(end))) ++end;
        // i stays put, because the entry after the run has moved into its place. Removing a run at
        // once saves moves: dropping entries 1 to 3 of 6 shifts the last two a single time.
        object->RemoveCollisionRange(i, end);
    }
}
} // namespace

void CClothBaseObject::RemoveCollisionShape(const S_MODEL_COLL_SHAPE* shape) {
    CClothObjectLock hold(*this);
    RemoveClothRuns(this, [shape](const S_CLOTH_COLLISION& e) { return e.shape == shape; });
    RefreshSnapshotPointers();
}

// Entries hold a bare pointer to their model object, and poses are read through it, so they have
// to be removed before that object goes away.
void CClothBaseObject::RemoveCollisionsOfModel(const CModelObject* modelObject) {
    CClothObjectLock hold(*this);
    RemoveClothRuns(this, [modelObject](const S_CLOTH_COLLISION& e) { return e.modelObject == modelObject; });
    RefreshSnapshotPointers();
}

// Matches by the address range of the group's shapes, as SetCollisionGroupEnabled does, and so
// removes them for all model objects.
void CClothBaseObject::RemoveCollisionGroup(std::uint32_t groupKind) {
    CClothObjectLock hold(*this);
    for (std::uint32_t i = 0; i < m_collisionGroupCount; ++i) {
        const S_MODEL_COLL_GROUP* group = ListedGroup(i);
        if (group == nullptr || group->kind != groupKind) continue;
        RemoveClothRuns(this, [group](const S_CLOTH_COLLISION& e) {
            return e.shape >= group->shapes && e.shape < group->shapes + group->shapeCount;
        });
    }
    RefreshSnapshotPointers();
}

// The halves go back into the own block (sized for the in-block capacity, which an
// empty array never exceeds), so no half points into a freed array.
void CClothBaseObject::MoveHalvesHome() {
    if (m_halfA == m_ownHalfA) return;
    // Just the header is copied. The bone pointers behind it are left out because the caller is
    // about to empty the entry list.
    std::memcpy(m_ownHalfA, m_halfA, kClothSnapshotHeaderBytes);
    if (m_ownHalfB != m_ownHalfA) std::memcpy(m_ownHalfB, m_halfB, kClothSnapshotHeaderBytes);
    m_halfA = m_ownHalfA;
    m_halfB = m_ownHalfB;
}

void CClothBaseObject::ClearCollisions() {
    CClothObjectLock hold(*this);
    if (m_collisions != nullptr && !OwnsArray(m_collisions)) {
        // The halves live in the same allocation as a grown entry array, so they have to move out
        // before it is freed.
        MoveHalvesHome();
        m_set->GetAllocator()->Free(m_collisions);
    }
    m_collisions = nullptr;
    m_collisionCount = 0;
    // With a null array and capacity 0, the next reservation of one or more entries allocates a
    // block; the in-block array is not taken up again.
    m_collisionCapacity = 0;
}

// Makes room for at least n entries in total, not n more. Existing entries keep their order but
// may move, which invalidates pointers to them. On failure it returns false with the old array and
// halves untouched.
bool CClothBaseObject::ReserveCollisions(std::uint32_t n) {
    CClothObjectLock hold(*this);
    if (n <= m_collisionCapacity && m_collisions != nullptr) return true;
    if (n == 0) return true;
    // Takes the larger of double the capacity and n: from 16, a request for 20 gives 32 and one
    // for 50 gives 50.
    std::uint32_t capacity = m_collisionCapacity * 2;
    if (capacity < n) capacity = n;
    const bool doubleBuffered = IsDoubleBuffered();
    IMemoryAllocator* allocator = m_set != nullptr ? m_set->GetAllocator() : nullptr;
    if (allocator == nullptr) return false;
    auto* block = static_cast<std::uint8_t*>(
        allocator->AllocAlignedZeroed(CollisionMemorySize(capacity, doubleBuffered), 16, S_ALLOC_INFO{kClothAllocTag, 0, 0}));
    if (block == nullptr) return false;
    auto* entries = reinterpret_cast<S_CLOTH_COLLISION*>(block);
    if (m_collisionCount != 0) std::memcpy(entries, m_collisions, std::size_t{m_collisionCount} * sizeof(S_CLOTH_COLLISION));
    // The halves follow the new entries in both modes (the lock space stays reserved).
    auto* halfA = reinterpret_cast<S_CLOTH_FRAME_SNAPSHOT*>(block + std::uint64_t{capacity} * sizeof(S_CLOTH_COLLISION) +
                                                            kClothLockSpace);
    auto* halfB = doubleBuffered ? reinterpret_cast<S_CLOTH_FRAME_SNAPSHOT*>(reinterpret_cast<std::uint8_t*>(halfA) +
                                                                            SnapshotHalfBytes(capacity))
                                 : halfA;
    // The headers must be copied before the old block is freed below, since a grown block holds
    // the halves too. Bone pointers start out null in the zeroed block, and
    // RefreshSnapshotPointers fills those of one half.
    std::memcpy(halfA, m_halfA, kClothSnapshotHeaderBytes);
    if (doubleBuffered) std::memcpy(halfB, m_halfB, kClothSnapshotHeaderBytes);
    if (m_collisions != nullptr && !OwnsArray(m_collisions)) allocator->Free(m_collisions);
    m_collisions = entries;
    m_collisionCapacity = capacity;
    m_halfA = halfA;
    m_halfB = halfB;
    RefreshSnapshotPointers();
    return true;
}

// Places the shape relative to the root: local, then bone, then inverse root. A bone matrix passed
// in takes precedence over the model object's current one; with neither, the bone counts as
// identity. Type 3 shapes are made orthonormal, which removes any scale from their axes.
void CClothBaseObject::ComputeEntryTransform(S_CLOTH_COLLISION* entry, const Matrix44& rootInverse,
                                             const Matrix44* boneMatrix) {
    Matrix44 bone = ClothIdentity();
    if (boneMatrix != nullptr) {
        bone = *boneMatrix;
    } else if (entry->modelObject != nullptr) {
        entry->modelObject->GetAttachPointMatrix(ClothShapeBone(*entry->shape), &bone);
    }
    Matrix44 t = ClothProduct(ClothProduct(ClothShapeLocal(*entry->shape), bone), rootInverse);
    if (ClothShapeType(*entry->shape) == 3) t = ClothOrthonormalFromZY(t);
    entry->transform = t;
}

// Sets the transforms to the present pose without producing motion, so the next step measures from
// here. Root and bones come from the snapshot where it has them and from the model objects
// otherwise.
void CClothBaseObject::UpdateCollisionTransforms(const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    CClothObjectLock hold(*this);
    Matrix44 root = ClothIdentity();
    if (snapshot != nullptr && snapshot->rootBone != nullptr) {
        root = *snapshot->rootBone;
    } else if (m_modelObject != nullptr) {
        m_modelObject->GetAttachPointMatrix(m_rootBone, &root);
    }
    Matrix44 inverse = ClothIdentity();
    MatrixInverse4x4(&inverse, &root);
    for (std::uint32_t i = 0; i < m_collisionCount; ++i) {
        const Matrix44* bone = snapshot != nullptr ? snapshot->entryBones[i] : nullptr;
        ComputeEntryTransform(&m_collisions[i], inverse, bone);
    }
    // The entries themselves did not change; only the caller's thread's own recompute
    // rewrites the halves' pointers.
    if (snapshot == nullptr) RefreshSnapshotPointers();
}

// True when the general switch is on and at least one entry is enabled, which lets a step skip its
// work areas altogether.
bool CClothBaseObject::HasActiveCollision() const {
    if (m_collisionCount == 0 || m_collisionOn == 0) return false;
    for (std::uint32_t i = 0; i < m_collisionCount; ++i)
        if (m_collisions[i].enabled != 0) return true;
    return false;
}

// Fills one step record from the entry's previous transform P and its new one M, both in root
// space. The record starts at P and carries the rotation and translation to apply per substep to
// arrive at M.
void CClothBaseObject::PrepareCollisionShape(S_CLOTH_COLLISION* entry, std::uint32_t substeps, float fraction,
                                             float enable, const Matrix44& rootInverse, const Matrix44& boneSide,
                                             S_CLOTH_COLLISION_SHAPE* out, std::uint32_t shapeType) {
    out->remainingSubsteps = static_cast<std::int32_t>(substeps);
    out->currentFrame = 0;
    out->kind = shapeType;
    Matrix44 M = ClothProduct(boneSide, rootInverse);
    if (shapeType == 3) M = ClothOrthonormalFromZY(M);
    if (entry->enabled != 0) {
        out->enable = enable;
        const Matrix44& P = entry->transform;
        out->world[0] = P;
        out->inverse[0] = ClothGeneralInverse(P);
        out->target = M;
        Matrix44 R;
        Matrix44Multiply3x3(&R, &M, &out->inverse[0]);
        const Vector4 d = ClothSub(ClothRow(M, 3), ClothRow(P, 3));
        if (substeps < 2) {
            out->substepRotation = R;
            out->substepTranslation = d;
        } else {
            // Applying this root once per substep adds up to the full rotation, while the
            // translation is split evenly: a move of 6 over 3 substeps is 2 each.
            out->substepRotation = RotationRoot(R, substeps);
            out->substepTranslation = ClothScale(d, fraction);
        }
    } else {
        // A negative value marks the record as disabled; its matrices are left unset and must not
        // be read.
        out->enable = -1.0f;
    }
    // Stored for disabled entries as well, so that one enabled later starts from its latest pose
    // and does not sweep across the distance covered meanwhile.
    entry->transform = M;
}

// Advances the entries' stored transforms, so it should run once per step. It needs substeps of at
// least 1, a nonzero stepTime and a current m_inverseRootMatrix. For a step of 1/60 with 2
// substeps the fraction is 0.5 and the enable value 120, the number of substeps per second.
void CClothBaseObject::PrepareCollisionStep(std::uint32_t count, S_CLOTH_COLLISION_SHAPE* records, float stepTime,
                                            std::uint32_t substeps, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    const float n = static_cast<float>(substeps);
    for (std::uint32_t i = 0; i < count && i < m_collisionCount; ++i) {
        S_CLOTH_COLLISION& entry = m_collisions[i];
        const Matrix44 local = ClothShapeLocal(*entry.shape);
        Matrix44 G = local;
        // Both paths form local x bone with the same product, so a snapshot step and an
        // immediate step of the same pose agree bit for bit.
        if (snapshot != nullptr) {
            if (const Matrix44* bone = snapshot->entryBones[i]) Matrix44Product(&G, &local, bone);
        } else if (entry.modelObject != nullptr) {
            entry.modelObject->TransformByBone(ClothShapeBone(*entry.shape), &G, &local);
        }
        PrepareCollisionShape(&entry, substeps, 1.0f / n, n / stepTime, m_inverseRootMatrix, G, &records[i],
                              ClothShapeType(*entry.shape));
    }
}

// Prefers the snapshot's root bone, then the model object's current bone, then identity. All three
// pass through ClothRootFromBone, so callers get the same form of matrix from each source.
Matrix44 CClothBaseObject::TakeRoot(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const {
    if (snapshot != nullptr && snapshot->rootBone != nullptr) return ClothRootFromBone(*snapshot->rootBone);
    Matrix44 m = ClothIdentity();
    if (m_modelObject != nullptr) m_modelObject->GetBoneMatrix(m_rootBone, &m);
    return ClothRootFromBone(m);
}

void CClothBaseObject::SetRootMatrix(const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    // Setting the root directly is a jump, not motion, so the velocities are zeroed and the cloth
    // gets no push from it.
    m_rootLinearVelocity = Vector4{0, 0, 0, 0};
    m_rootAngularVelocity = Vector4{0, 0, 0, 0};
    m_rootMatrix = TakeRoot(snapshot);
    MatrixInverse4x4(&m_inverseRootMatrix, &m_rootMatrix);
    SetFlagBits(kClothRootSet, true);
}

// Returns true with an empty result when there is nothing to collide with, and false when a work
// area cannot be pushed. Contacts are sized at one per particle. The lock is held throughout so
// that count and records describe the same entry list.
bool CClothBaseObject::PushCollisionStep(SClothWorkAreas* areas, std::uint32_t particleCount, float stepTime,
                                         std::uint32_t substeps, const S_CLOTH_FRAME_SNAPSHOT* snapshot,
                                         SClothStepCollision* out) {
    *out = SClothStepCollision{};
    CClothObjectLock hold(*this);
    if (!HasActiveCollision()) return true;
    const std::uint32_t count = m_collisionCount;
    void* shapes = areas->Push(std::uint64_t{count} * sizeof(S_CLOTH_COLLISION_SHAPE));
    void* contacts = shapes != nullptr ? areas->Push(std::uint64_t{particleCount} * sizeof(S_CLOTH_CONTACT)) : nullptr;
    if (contacts == nullptr) return false;
    *out = SClothStepCollision{static_cast<S_CLOTH_COLLISION_SHAPE*>(shapes), static_cast<S_CLOTH_CONTACT*>(contacts), count};
    PrepareCollisionStep(count, out->shapes, stepTime, substeps, snapshot);
    return true;
}

// Moves points out of the shapes at their current pose, using one substep over a step time of 1.
// Preparing the records also updates the entries' stored transforms.
void CClothBaseObject::PushOutOfShapes(std::uint32_t first, std::uint32_t end, Vector4* points,
                                       const Vector4* directions, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    if (m_collisionOn == 0 || m_collisionCount == 0) return;
    S_CLOTH_WORK_STACK* stack = m_set->GetWorkStack();
    S_CLOTH_COLLISION_SHAPE* shapes = nullptr;
    std::uint32_t count = 0;
    {
        // The lock covers the preparation alone; the push itself works on the copied records on
        // the work stack.
        CClothObjectLock hold(*this);
        count = m_collisionCount;
        shapes = static_cast<S_CLOTH_COLLISION_SHAPE*>(
            ClothWorkPush(stack, std::uint64_t{count} * sizeof(S_CLOTH_COLLISION_SHAPE)));
        if (shapes != nullptr) PrepareCollisionStep(count, shapes, 1.0f, 1, snapshot);
    }
    if (shapes == nullptr) return;
    PushParticlesOut(first, end, points, directions, count, shapes);
    ClothWorkPop(stack);
}

// The root is set on each call, but collision transforms are reset just when the object was not
// posed, so that the first step sees no shape motion. On later calls they keep the last step's
// pose, from which motion is measured. The root comes first and the flag is cleared last.
void CClothBaseObject::ApplyPose(const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    SetRootMatrix(snapshot);
    if (!IsPosed()) {
        UpdateCollisionTransforms(snapshot);
        SetFlagBits(kClothNotPosed, false);
    }
}

// The atomic operations change just the named bits and leave the others as they are.
void CClothBaseObject::SetFlagBits(std::uint32_t bits, bool on) {
    CClothObjectLock hold(*this);
    if (on) {
        m_flags.fetch_or(bits, std::memory_order_relaxed);
    } else {
        m_flags.fetch_and(~bits, std::memory_order_relaxed);
    }
}

void CClothBaseObject::SetActive(bool active) {
    if (!active) {
        SetFlagBits(kClothSuspended, true);
        return;
    }
    if (!IsSuspended()) return;
    // Shapes may have moved while the object was suspended. Their transforms are refreshed before
    // the flag is cleared, so the first step does not take that whole distance as motion.
    if (IsPosed()) UpdateCollisionTransforms();
    SetFlagBits(kClothSuspended, false);
}

// Flag and factor are set under one lock, so a reader holding it sees them together.
void CClothBaseObject::RequestRootReset(float settleFactor) {
    CClothObjectLock hold(*this);
    m_flags.fetch_or(kClothResetRequested, std::memory_order_relaxed);
    m_settleFactor = settleFactor;
}

void CClothBaseObject::InvalidatePose() { SetFlagBits(kClothNotPosed, true); }

// Limits are kept squared: 30 is stored as 900. Setting one does not turn it on; the enable calls
// below do that separately.
void CClothBaseObject::SetHardLimits(float linear, float angular) { SetHardLimitSquares(linear * linear, angular * angular); }
void CClothBaseObject::SetSoftLimits(float linear, float angular) { SetSoftLimitSquares(linear * linear, angular * angular); }
void CClothBaseObject::SetHardLimitSquares(float linear2, float angular2) {
    m_hardLinear2 = linear2;
    m_hardAngular2 = angular2;
}
void CClothBaseObject::SetSoftLimitSquares(float linear2, float angular2) {
    m_softLinear2 = linear2;
    m_softAngular2 = angular2;
}
void CClothBaseObject::SetHardLimitEnabled(bool on) { SetFlagBits(kClothHardLimit, on); }
void CClothBaseObject::SetSoftLimitEnabled(bool on) { SetFlagBits(kClothSoftLimit, on); }
// Under the lock: the actor code sets the wind every frame while a cloth worker may be
// reading it for the step.
void CClothBaseObject::SetWind(const Vector4& wind) {
    CClothObjectLock hold(*this);
    m_wind = Vector4{wind.x, wind.y, wind.z, 0.0f};
}

void CClothBaseObject::SetBaseModel(CModelData* baseModelData) {
    if (baseModelData == m_baseModelData) return;
    // The new model is referenced before the old one is released. Marking the object as not posed
    // makes the next ApplyPose recompute the collision transforms, and the mask is refreshed
    // because bones with the top bit set are looked up in this model.
    if (baseModelData != nullptr) AddRefLocked(baseModelData);
    if (m_baseModelData != nullptr) ReleaseRefLocked(m_baseModelData);
    m_baseModelData = baseModelData;
    SetFlagBits(kClothNotPosed, true);
    RefreshBoneMapMask();
}

// Stores pointers to the frame's matrices, not copies, so the matrices have to stay in place until
// the step has read them. Bit 0 of the toggles picks the half to write, bit 1 the half to read.
// From 0: write A (1), take A (3), write B (2), take B (0), so paired calls meet in the same half.
void CClothBaseObject::WriteFrameSnapshot(const S_MODEL_OBJECT& state) {
    S_CLOTH_FRAME_SNAPSHOT* half;
    {
        CClothObjectLock hold(*this);
        half = (m_snapshotToggles & 1u) ? m_halfB : m_halfA;
        m_snapshotToggles ^= 1u;
    }
    // All fields are cleared first, so a missing side or skeleton leaves null pointers and zero
    // counts in place of an older frame's values.
    const auto fillSide = [](const S_MODEL_OBJECT* side, Matrix44** draw, std::int32_t* countField,
                             const std::int16_t** map, std::int32_t* mapped) {
        *draw = nullptr, *countField = 0, *map = nullptr, *mapped = 0;
        if (side == nullptr) return;
        *draw = side->jointMatrices;
        const S_MODEL_MESH_GROUP* group = side->Group();
        if (group == nullptr || group->skeleton == nullptr) return;
        *countField = static_cast<std::int16_t>(group->skeleton->jointCount);
        *map = reinterpret_cast<const std::int16_t*>(group->skeleton->IdMap());
        *mapped = group->skeleton->mapLength;
    };
    fillSide(&state, &half->drawMatrices, &half->countField, &half->boneMap, &half->boneCount);
    fillSide(state.external, &half->baseDrawMatrices, &half->baseCountField, &half->baseBoneMap, &half->baseBoneCount);
    // Without a model object this is null, and TakeRoot then falls back to its other sources.
    half->rootBone = m_modelObject != nullptr ? m_modelObject->GetBoneMatrixPointer(m_rootBone) : nullptr;
    for (std::uint32_t i = 0; i < m_collisionCount; ++i) {
        const S_CLOTH_COLLISION& entry = m_collisions[i];
        half->entryBones[i] =
            entry.modelObject != nullptr ? entry.modelObject->GetBoneMatrixPointer(ClothShapeBone(*entry.shape)) : nullptr;
    }
}

// Gives out the halves in the order they were written, flipping its own bit. The result points
// into the object's storage and is overwritten when that half comes round again.
const S_CLOTH_FRAME_SNAPSHOT* CClothBaseObject::TakeFrameSnapshot() {
    CClothObjectLock hold(*this);
    const S_CLOTH_FRAME_SNAPSHOT* half = (m_snapshotToggles & 2u) ? m_halfB : m_halfA;
    m_snapshotToggles ^= 2u;
    return half;
}

// Refills the entry pointers of the half that the next WriteFrameSnapshot will use, without
// flipping the toggle. Single-buffered objects skip this.
void CClothBaseObject::RefreshSnapshotPointers() {
    if (!IsDoubleBuffered()) return;
    S_CLOTH_FRAME_SNAPSHOT* half = (m_snapshotToggles & 1u) ? m_halfB : m_halfA;
    for (std::uint32_t i = 0; i < m_collisionCount; ++i) {
        const S_CLOTH_COLLISION& entry = m_collisions[i];
        half->entryBones[i] =
            entry.modelObject != nullptr ? entry.modelObject->GetBoneMatrixPointer(ClothShapeBone(*entry.shape)) : nullptr;
    }
}

} // namespace fzgl
