/*
 * Builds the shapes of a collision world and routes operations on them to the routine of their
 * kind. The creation functions funnel into Construct, which takes a pool slot, copies a record
 * into it and derives the starting orientation; Clone fills a slot directly. Setters run under the
 * shape's lock, go through kShapeKindTable and report the change to the world, while readers use
 * the same table without locking. Hull, mesh and heightfield records carry one counted reference
 * on shared data, which the destructor drops.
 */
#include "engine/physics/CollisionShape.h"

#include <cstring>

#include "engine/collision/InstanceTransform.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/ConvexHullResource.h"
#include "engine/physics/MeshBvhResource.h"
#include "engine/physics/ShapeKindTable.h"

namespace fzgl {

namespace {

// Indexed by kind, so the order must follow the kind numbers. Hull and mesh share
// S_SHAPE_INSTANCE, hence its two entries.
const uint32_t kShapeRecordSizes[kShapeKindCount] = {
    sizeof(S_ORIENTED_BOX),   sizeof(S_SPHERE),         sizeof(S_CYLINDER),       sizeof(S_CAPSULE),
    sizeof(S_TRIANGLE),       sizeof(S_SHAPE_INSTANCE), sizeof(S_SHAPE_INSTANCE), sizeof(S_HEIGHTFIELD_PLACEMENT),
};

// The shared data a record of kind 5, 6 or 7 holds one reference on (null otherwise).
CResource* ShapeSharedData(uint8_t kind, const void* record) {
    if (kind == SHAPE_CONVEX_HULL || kind == SHAPE_MESH) {
        return static_cast<const S_SHAPE_INSTANCE*>(record)->owner;
    }
    if (kind == SHAPE_HEIGHTFIELD) return static_cast<const S_HEIGHTFIELD_PLACEMENT*>(record)->heightField;
    return nullptr;
}

// Null is accepted, so the answer of ShapeSharedData can be passed on for any kind without a test.
void ShapeAddDataReference(CResource* data) {
    if (data != nullptr) AddRefLocked(data);
}
void ShapeDropDataReference(CResource* data) {
    if (data != nullptr) ReleaseRefLocked(data);
}

// Reads the rotation a record's geometry already implies, so that a new shape's stored orientation
// agrees with it. Spheres and heightfields take the default branch and keep the identity set
// first.
void InitialOrientation(const CCollisionShape& shape, Quaternion* q) {
    *q = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    switch (shape.GetKind()) {
        case SHAPE_BOX: GetBoxOrientation(shape.GetRecord<S_ORIENTED_BOX>(), q); break;
        case SHAPE_CYLINDER: GetAxisOrientation(shape.GetRecord<S_CYLINDER>(), q); break;
        case SHAPE_CAPSULE: GetAxisOrientation(shape.GetRecord<S_CAPSULE>(), q); break;
        case SHAPE_TRIANGLE: GetTriangleOrientation(shape.GetRecord<S_TRIANGLE>(), q); break;
        case SHAPE_CONVEX_HULL:
        case SHAPE_MESH: GetInstanceOrientation(shape.GetRecord<S_SHAPE_INSTANCE>(), q); break;
        default: break;
    }
}

// The identity placement of shared data whose own box is given.
S_SHAPE_INSTANCE IdentityInstance(const S_AABB& box, const void* view, CResource* owner) {
    S_SHAPE_INSTANCE r;
    InitConvexMeshRecord(&r);
    r.box = box;
    // Only the address of the view is stored, and nothing is counted here: the caller must add the
    // reference on owner.
    r.data = view;
    r.owner = owner;
    return r;
}

}  // namespace

uint32_t GetShapeRecordSize(uint32_t kind) { return kind < kShapeKindCount ? kShapeRecordSizes[kind] : 0; }

// The box is widened by COLLISION_EPSILON on each side and compared strictly, so a point lying
// exactly on a face counts as inside. The point's w is ignored.
bool PointInBoxTolerant(const S_AABB& b, const Vector4& p) {
    const float e = COLLISION_EPSILON;
    return b.minimum.x - e < p.x && p.x < b.maximum.x + e && b.minimum.y - e < p.y && p.y < b.maximum.y + e &&
           b.minimum.z - e < p.z && p.z < b.maximum.z + e;
}

// One-axis form of the same test: axis 0 is x, 1 is y, and any other value is read as z.
bool IsWithinBoxOnAxis(const S_AABB& b, float value, uint32_t axis) {
    const float lo = axis == 0 ? b.minimum.x : (axis == 1 ? b.minimum.y : b.minimum.z);
    const float hi = axis == 0 ? b.maximum.x : (axis == 1 ? b.maximum.y : b.maximum.z);
    return lo - COLLISION_EPSILON < value && value < hi + COLLISION_EPSILON;
}

// The count starts at 1 for the creator. Zeroing the record leaves its shared data pointer null
// until a real record is copied in.
CCollisionShape::CCollisionShape(uint8_t kind) : m_kind(kind) {
    m_refCount = 1;
    std::memset(m_record, 0, sizeof m_record);
}

CCollisionShape::~CCollisionShape() { ShapeDropDataReference(ShapeSharedData(m_kind, m_record)); }

// Adds no reference to shared data: on success the pointer in the copied record belongs to the
// shape, on null the caller still holds it. The size must fit kShapeRecordCapacity; callers pass
// the size of the record type.
CCollisionShape* CCollisionShape::Construct(CCollisionContext* context, uint8_t kind, const void* record,
                                            uint32_t size) {
    if (context == nullptr || kind >= kShapeKindCount) return nullptr;
    void* slot = context->AllocateShapeSlot();
    if (slot == nullptr) return nullptr;
    auto* shape = new (slot) CCollisionShape(kind);
    std::memcpy(shape->m_record, record, size);
    Quaternion q;
    // The record has to be in place first, since the orientation is read from it. No world is
    // attached yet, so SetOrientation notifies nobody.
    InitialOrientation(*shape, &q);
    shape->SetOrientation(q);
    return shape;
}

CCollisionShape* CCollisionShape::CreateBox(CCollisionContext* c, const S_SHAPE_BOX& r) {
    return Construct(c, SHAPE_BOX, &r, sizeof r);
}
CCollisionShape* CCollisionShape::CreateSphere(CCollisionContext* c, const S_SHAPE_SPHERE& r) {
    return Construct(c, SHAPE_SPHERE, &r, sizeof r);
}
CCollisionShape* CCollisionShape::CreateCylinder(CCollisionContext* c, const S_SHAPE_CYLINDER& r) {
    return Construct(c, SHAPE_CYLINDER, &r, sizeof r);
}
CCollisionShape* CCollisionShape::CreateCapsule(CCollisionContext* c, const S_SHAPE_CAPSULE& r) {
    return Construct(c, SHAPE_CAPSULE, &r, sizeof r);
}
CCollisionShape* CCollisionShape::CreateTriangle(CCollisionContext* c, const S_SHAPE_TRIANGLE& r) {
    return Construct(c, SHAPE_TRIANGLE, &r, sizeof r);
}
CCollisionShape* CCollisionShape::CreateHullInstance(CCollisionContext* c, const S_SHAPE_INSTANCE& r) {
    return Construct(c, SHAPE_CONVEX_HULL, &r, sizeof r);
}
CCollisionShape* CCollisionShape::CreateMeshInstance(CCollisionContext* c, const S_SHAPE_INSTANCE& r) {
    return Construct(c, SHAPE_MESH, &r, sizeof r);
}
CCollisionShape* CCollisionShape::CreateHeightfieldFromRecord(CCollisionContext* c, const S_SHAPE_HEIGHTFIELD& r) {
    return Construct(c, SHAPE_HEIGHTFIELD, &r, sizeof r);
}

// The reference is taken before creation, so the finished shape already owns one. With an owner
// count of 4, it rises to 5 and stays there with the shape, or returns to 4 when creation fails.
CCollisionShape* CCollisionShape::CreateHullInstanceAddRef(CCollisionContext* c, const S_SHAPE_INSTANCE& r) {
    ShapeAddDataReference(r.owner);
    CCollisionShape* shape = CreateHullInstance(c, r);
    if (shape == nullptr) ShapeDropDataReference(r.owner);
    return shape;
}
CCollisionShape* CCollisionShape::CreateMeshInstanceAddRef(CCollisionContext* c, const S_SHAPE_INSTANCE& r) {
    ShapeAddDataReference(r.owner);
    CCollisionShape* shape = CreateMeshInstance(c, r);
    if (shape == nullptr) ShapeDropDataReference(r.owner);
    return shape;
}
CCollisionShape* CCollisionShape::CreateHeightfieldAddRef(CCollisionContext* c, const S_SHAPE_HEIGHTFIELD& r) {
    ShapeAddDataReference(r.heightField);
    CCollisionShape* shape = CreateHeightfieldFromRecord(c, r);
    if (shape == nullptr) ShapeDropDataReference(r.heightField);
    return shape;
}

CCollisionShape* CCollisionShape::CreateMeshShape(CCollisionContext* c, CMeshBvhResource* mesh) {
    if (mesh == nullptr) return nullptr;
    S_AABB box;
    mesh->GetLocalBounds(&box);
    return CreateMeshInstanceAddRef(c, IdentityInstance(box, &mesh->GetView(), mesh));
}

CCollisionShape* CCollisionShape::CreateHullShape(CCollisionContext* c, CConvexHullResource* hull) {
    if (hull == nullptr) return nullptr;
    S_AABB box;
    hull->GetLocalBounds(&box);
    return CreateHullInstanceAddRef(c, IdentityInstance(box, &hull->GetView(), hull));
}

CCollisionShape* CCollisionShape::CreateHeightfield(CCollisionContext* c, CHeightField* heightField) {
    if (heightField == nullptr) return nullptr;
    S_HEIGHTFIELD_PLACEMENT r{};
    // The refresh works on this record, so the pointer has to be in it beforehand.
    r.heightField = heightField;
    RefreshHeightFieldPlacement(&r);
    return CreateHeightfieldAddRef(c, r);
}

CCollisionShape* CCollisionShape::Clone(CCollisionContext* context, const CCollisionShape* source) {
    if (context == nullptr || source == nullptr) return nullptr;
    void* slot = context->AllocateShapeSlot();
    if (slot == nullptr) return nullptr;
    auto* shape = new (slot) CCollisionShape(source->m_kind);
    std::memcpy(shape->m_record, source->m_record, source->GetRecordSize());
    // The byte copy duplicated the pointer to shared data but not its count; without this
    // reference the two destructors would drop one reference twice.
    ShapeAddDataReference(ShapeSharedData(shape->m_kind, shape->m_record));
    // Copied directly, without SetOrientation, because the copied record already reflects it. Tag,
    // physics owner and world keep their initial values, so the clone starts outside any world.
    shape->m_orientation = source->m_orientation;
    shape->m_categoryBits = source->m_categoryBits;
    shape->m_ignoreBits = source->m_ignoreBits;
    return shape;
}

void CCollisionShape::Destroy() {
    CCollisionContext* context = CCollisionContext::Get();
    if (context != nullptr) {
        context->FreeShapeSlot(this);
    } else {
        // Without a context there is no pool to take the slot back, but the destructor must still
        // drop the shared data.
        this->~CCollisionShape();
    }
}

void CCollisionShape::Lock() { AcquireCollisionSpinLock(&m_lock); }

void CCollisionShape::Unlock() { ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion); }

// Expects the shape's lock to be held. Only the step from clean to dirty reaches the world: three
// setters in a row on a clean shape call MarkObjectDirty once. The flag must therefore be tested
// before it is set.
void CCollisionShape::MarkChanged() {
    if (m_dirty == 0 && m_world != nullptr) m_world->MarkObjectDirty(m_slotIndex);
    m_dirty = 1;
}

void CCollisionShape::SetOrientation(const Quaternion& rotation) {
    Lock();
    m_orientation = rotation;
    kShapeKindTable.setOrientation[m_kind](*this, rotation);
    MarkChanged();
    Unlock();
}

void CCollisionShape::SetCentre(const Vector4& point) {
    Lock();
    kShapeKindTable.setCentre[m_kind](*this, point);
    MarkChanged();
    Unlock();
}

void CCollisionShape::SetSize(const Vector4& size) {
    Lock();
    kShapeKindTable.setSize[m_kind](*this, size);
    MarkChanged();
    Unlock();
}

void CCollisionShape::Scale(float factor) {
    Lock();
    kShapeKindTable.scale[m_kind](*this, Vector4{factor, factor, factor, 0.0f});
    MarkChanged();
    Unlock();
}

// Clearing with 0 never calls the world, and raising the flag does so only from 0: passing 2 to a
// shape already at 1 just stores the 2.
void CCollisionShape::SetDirty(uint8_t flag) {
    Lock();
    if (m_dirty == 0 && flag != 0 && m_world != nullptr) m_world->MarkObjectDirty(m_slotIndex);
    m_dirty = flag;
    Unlock();
}

bool CCollisionShape::ContainsPoint(const Vector4& point) const {
    return kShapeKindTable.containsPoint[m_kind](*this, point);
}

void CCollisionShape::GetAabb(S_AABB* out) const { kShapeKindTable.getAabb[m_kind](*this, out); }

bool CCollisionShape::RayCast(Vector4* point, Vector4* normal, const S_RAY& ray, const void* extra) const {
    return kShapeKindTable.rayCast[m_kind](*this, point, normal, ray, extra);
}

Vector4* CCollisionShape::GetCentre(Vector4* out) const {
    kShapeKindTable.getCentre[m_kind](*this, out);
    return out;
}

Vector4 CCollisionShape::GetCentre() const {
    Vector4 c;
    GetCentre(&c);
    return c;
}

Vector4* CCollisionShape::GetHalfExtents(Vector4* out) const {
    // Set first, so that w has a value even where the kind's routine writes only x, y and z.
    out->w = 0.0f;
    kShapeKindTable.getHalfExtents[m_kind](*this, out);
    return out;
}

Matrix44* CCollisionShape::GetWorldMatrix(Matrix44* out) const {
    const Vector4 one{1.0f, 1.0f, 1.0f, 1.0f};
    const Vector4 c = GetCentre();
    // The translation needs w 1, whatever the kind's routine left in the centre's w.
    const Vector4 t{c.x, c.y, c.z, 1.0f};
    return Matrix44FromScaleRotationTranslation(out, &one, &m_orientation, &t);
}

}  // namespace fzgl
