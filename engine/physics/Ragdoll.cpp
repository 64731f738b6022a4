/*
 * Builds a ragdoll in a physics scene: one body per chosen bone of a pose, joined to the nearest
 * ancestor bone that also has a body. CreateRagdoll enters the object in the scene's family list,
 * and Build then makes all bodies, a tiny anchor body and finally the joints. The per-part arrays
 * share a single memory block, and three pose copies belong to the ragdoll. Teardown undoes all of
 * this and serves the destructor, the start of Build and its failures alike. DestroyRagdoll takes
 * the object out of the list before freeing it.
 */
#include "engine/physics/Ragdoll.h"

#include <cmath>
#include <new>

#include "engine/collision/ShapeOps.h"
#include "engine/core/System.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathVector.h"
#include "engine/model/ik/Pose.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysMemory.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

namespace {

const S_ALLOC_INFO kRagdollAllocInfo{kPhysAllocTag, 0, 0};
const Quaternion kRagdollIdentity{0, 0, 0, 1};

// Common starting values for part bodies and the anchor. CreatePartBody replaces the mass,
// inertia, friction and restitution, while the anchor keeps these.
S_PHYS_ENTITY_DESC RagdollBodyDesc(const Vector4& position, const Quaternion& rotation, CCollisionShape* shape) {
    S_PHYS_ENTITY_DESC desc{};
    desc.position = Vector4{position.x, position.y, position.z, 1.0f};
    desc.rotation = rotation;
    desc.centreOfMass = Vector4{0, 0, 0, 1};
    desc.principalRotation = kRagdollIdentity;
    desc.inertia = Vector4{1, 1, 1, 0};
    desc.mass = 1.0f;
    desc.friction = 0.2f;
    desc.restitution = 0.2f;
    desc.shape = shape;
    desc.localFrame = 1;
    return desc;
}

// The meaning of size depends on the kind. A box takes full edge lengths, so {2,4,6} gives half
// extents 1, 2 and 3; a sphere takes its radius unhalved; the axis kind takes a diameter and a
// full length, so {1,4} gives radius 0.5 and half length 2. An unknown kind yields null.
CCollisionShape* RagdollShape(CCollisionContext* context, uint32_t kind, const float* size) {
    switch (kind) {
    case kRagdollShapeBox: {
        S_SHAPE_BOX box{};
        SetOrientedBoxFromRotation(&box, Vector4{0, 0, 0, 1}, kRagdollIdentity,
                                   Vector4{size[0] * 0.5f, size[1] * 0.5f, size[2] * 0.5f, 0});
        return CCollisionShape::CreateBox(context, box);
    }
    case kRagdollShapeSphere: {
        S_SHAPE_SPHERE sphere{};
        sphere.centre = Vector4{0, 0, 0, 0};
        sphere.radius = size[0];
        return CCollisionShape::CreateSphere(context, sphere);
    }
    case kRagdollShapeAxis: {
        S_SHAPE_CAPSULE capsule{};
        capsule.centre = Vector4{0, 0, 0, 0};
        capsule.axis = Vector4{0, 1, 0, 0};
        capsule.radius = size[0] * 0.5f;
        capsule.halfLength = size[1] * 0.5f;
        return CCollisionShape::CreateCapsule(context, capsule);
    }
    default: return nullptr;
    }
}

}  // namespace

CPhysRagdoll* CPhysRagdoll::Create(IMemoryAllocator* allocator) {
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->Alloc(sizeof(CPhysRagdoll), kRagdollAllocInfo);
    if (memory == nullptr) return nullptr;
    return new (memory) CPhysRagdoll(allocator);
}

// Scene and list cell are stored only after the list has accepted the ragdoll. Build returns false
// as long as m_scene is null.
CPhysRagdoll* CreateRagdoll(CPhysScene* scene) {
    CPhysRagdoll* ragdoll = CPhysRagdoll::Create(scene->GetPhysicsAllocator());
    if (ragdoll == nullptr) return nullptr;
    PhysCell* cell = scene->GetFamilyList().PushBack(static_cast<IPhysFamily*>(ragdoll));
    if (cell == nullptr) {
        ragdoll->DestroyFamily();
        return nullptr;
    }
    ragdoll->m_scene = scene;
    ragdoll->m_sceneNode = cell;
    return ragdoll;
}

// The list entry goes first, so the scene's family list does not hold a pointer to freed memory.
// Null is accepted.
void DestroyRagdoll(CPhysRagdoll* ragdoll) {
    if (ragdoll == nullptr) return;
    if (ragdoll->m_scene != nullptr && ragdoll->m_sceneNode != nullptr)
        ragdoll->m_scene->GetFamilyList().Erase(ragdoll->m_sceneNode);
    ragdoll->m_sceneNode = nullptr;
    ragdoll->DestroyFamily();
}

CPhysRagdoll::~CPhysRagdoll() { Teardown(); }

// The allocator is copied to a local because m_allocator cannot be read once the destructor has
// run, and the memory must go back to it.
void CPhysRagdoll::DestroyFamily() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CPhysRagdoll();
    allocator->Free(this);
}

// Every pointer and count is reset after its release, so a second run finds nothing left to do.
// That matters because Build starts with it, even on a new ragdoll.
void CPhysRagdoll::Teardown() {
    for (CPose** pose : {&m_reference, &m_workA, &m_workB}) {
        if (*pose != nullptr) ReleaseRefLocked(*pose);
        *pose = nullptr;
    }
    // The bodies must go before m_partBlock is freed, since m_bodies is an array inside that
    // block.
    for (int32_t i = 0; i < m_partCount; ++i)
        if (m_bodies[i] != nullptr) m_scene->RemoveEntity(nullptr, m_bodies[i]);
    m_partCount = 0;
    if (m_anchor != nullptr) m_scene->RemoveEntity(nullptr, m_anchor);
    m_anchor = nullptr;
    // The five arrays are views into this one block, so one Free covers them and the pointers are
    // merely cleared.
    if (m_partBlock != nullptr) m_allocator->Free(m_partBlock);
    m_partBlock = nullptr;
    m_boneOfPart = nullptr;
    m_partOfBone = nullptr;
    m_bodies = nullptr;
    m_joints = nullptr;
    m_offsets = nullptr;
    m_boneCount = 0;
}

// Replaces whatever was built before; the old parts are gone even if the new arguments are
// refused. On false the ragdoll is empty. The caller's parts array is not read-only: its first
// record is changed.
bool CPhysRagdoll::Build(int32_t partCount, const uint32_t* bones, const CPose* pose, S_PHYS_RAGDOLL_PART* parts,
                         const Matrix44& placement) {
    Teardown();
    if (m_scene == nullptr || pose == nullptr || partCount < 0) return false;
    const uint32_t boneCount = pose->GetJointCount();
    // Bad records are refused before anything is made.
    for (int32_t i = 0; i < partCount; ++i) {
        if (bones[i] >= boneCount || parts[i].shapeKind > kRagdollShapeAxis) return false;
        // A bone may appear once only, because m_partOfBone has room for a single part index per
        // bone.
        for (int32_t k = 0; k < i; ++k)
            if (bones[k] == bones[i]) return false;
    }
    const uint64_t n = uint64_t(partCount);
    // Arrays with the strictest alignment come first, so each one starts aligned. With 10 parts
    // and 50 bones the offsets start at 0, bodies at 160, joints at 240, bone indices at 320 and
    // part indices at 360; the last ends at 560 of the 576 bytes.
    m_partBlock = m_allocator->AllocAligned(36 * n + 4ull * boneCount + 16, 16, kRagdollAllocInfo);
    if (m_partBlock == nullptr) return false;
    auto* at = static_cast<uint8_t*>(m_partBlock);
    m_offsets = reinterpret_cast<Vector4*>(at);
    m_bodies = reinterpret_cast<CPhysEntity**>(at + 16 * n);
    m_joints = reinterpret_cast<CPhysJointConstraint**>(at + 24 * n);
    m_boneOfPart = reinterpret_cast<uint32_t*>(at + 32 * n);
    m_partOfBone = reinterpret_cast<int32_t*>(at + 36 * n);
    m_boneCount = boneCount;
    // Each pose is created only if the one before it was, so the test of m_reference below covers
    // all three.
    m_workA = CPose::Create(boneCount, m_allocator);
    m_workB = m_workA != nullptr ? CPose::Create(boneCount, m_allocator) : nullptr;
    m_reference = m_workB != nullptr ? CPose::Create(boneCount, m_allocator) : nullptr;
    if (m_reference == nullptr || !m_reference->CopyFrom(*pose)) {
        Teardown();
        return false;
    }
    // -1 marks a bone without a part; FindParentPart steps over such bones.
    for (uint32_t j = 0; j < boneCount; ++j) m_partOfBone[j] = -1;
    for (int32_t i = 0; i < partCount; ++i) {
        m_boneOfPart[i] = bones[i];
        m_offsets[i] = parts[i].offset;
        m_bodies[i] = nullptr;
        m_joints[i] = nullptr;
        m_partOfBone[bones[i]] = i;
    }
    // Set only after the body slots have been nulled. Teardown trusts this count, and would
    // otherwise read uninitialised pointers.
    m_partCount = partCount;
    bool ok = true;
    // All bodies exist before the first joint is made, because a part's parent may stand later in
    // the array.
    for (int32_t i = 0; i < partCount && ok; ++i) ok = CreatePartBody(i, parts[i], placement);
    ok = ok && CreateAnchor();
    if (ok && partCount >= 1) {
        // The root part always hangs on a free joint, whatever the caller asked.
        parts[0].jointKind = kRagdollJointFree;
        parts[0].jointFrame = kRagdollIdentity;
    }
    for (int32_t i = 0; i < partCount && ok; ++i) ok = CreateJoint(i, parts[i], placement);
    if (!ok) {
        // Removing the bodies takes their joints with them.
        Teardown();
        return false;
    }
    return true;
}

// The body's rotation is put together from the placement, the bone's world rotation and the part's
// own rotation, in that order. The pose comes from m_reference, so that copy has to be filled
// first.
bool CPhysRagdoll::CreatePartBody(int32_t i, const S_PHYS_RAGDOLL_PART& part, const Matrix44& placement) {
    CCollisionContext* context = CCollisionContext::Get();
    if (context == nullptr) return false;
    const Quaternion qW = RagdollPlacementRotation(placement);
    const Transform& t = *m_reference->GetWorldTransform(m_boneOfPart[i]);
    const Vector4 centre = RagdollPartCentre(t, part.offset, placement);
    Quaternion boneFrame, rotation;
    QuaternionMultiply(&boneFrame, &qW, &t.rotation);
    QuaternionMultiply(&rotation, &boneFrame, &part.rotation);
    CCollisionShape* shape = RagdollShape(context, part.shapeKind, part.size);
    if (shape == nullptr) return false;
    S_PHYS_ENTITY_DESC desc = RagdollBodyDesc(centre, rotation, shape);
    desc.inertia = Vector4{part.inertia.x, part.inertia.y, part.inertia.z, 0};
    desc.mass = part.mass;
    desc.friction = part.friction;
    desc.restitution = part.restitution;
    desc.kind = kPhysBodyDynamic;
    CPhysEntity* body = m_scene->AddEntity(desc, 1);
    // The local reference is dropped whether or not the body was made, hence before the null test.
    ReleaseRefLocked(shape);
    if (body == nullptr) return false;
    // Stored at once, so that Teardown also removes this body if a later part fails.
    m_bodies[i] = body;
    body->m_ragdoll = this;
    body->m_ragdollPartIndex = i;
    body->m_userValue = part.userTag;
    if (body->GetMotion() != nullptr) body->GetMotion()->m_angularDamping = 1.0f;
    return true;
}

// Gives parts without a parent something to be joined to. It is a box with half extents of 1e-5,
// placed at y = -1000, and it is kept apart from m_bodies.
bool CPhysRagdoll::CreateAnchor() {
    CCollisionContext* context = CCollisionContext::Get();
    if (context == nullptr) return false;
    S_SHAPE_BOX box{};
    SetOrientedBoxFromRotation(&box, Vector4{0, 0, 0, 1}, kRagdollIdentity, Vector4{1e-5f, 1e-5f, 1e-5f, 0});
    CCollisionShape* shape = CCollisionShape::CreateBox(context, box);
    if (shape == nullptr) return false;
    S_PHYS_ENTITY_DESC desc = RagdollBodyDesc(Vector4{0, -1000, 0, 1}, kRagdollIdentity, shape);
    desc.kind = 1;
    m_anchor = m_scene->AddEntity(desc, 1);
    ReleaseRefLocked(shape);
    return m_anchor != nullptr;
}

// Climbs from the bone's parent, not from the bone itself, to the first bone with a part. In the
// chain 0-1-2-3 with parts on 0 and 3, the search from 3 passes 2 and 1 and returns the part of
// bone 0. -1 means that no ancestor has one.
int32_t CPhysRagdoll::FindParentPart(uint32_t bone) const {
    for (int32_t at = m_reference->GetParent(bone); at >= 0; at = m_reference->GetParent(uint32_t(at)))
        if (m_partOfBone[at] >= 0) return m_partOfBone[at];
    return -1;
}

// Part 0 is reported as having no parent without a search. Other parts get kRagdollNoPart too if
// no ancestor bone has a part.
uint32_t CPhysRagdoll::GetParentPartIndex(int32_t part) const {
    if (part == 0) return kRagdollNoPart;
    const int32_t parent = FindParentPart(m_boneOfPart[part]);
    return parent < 0 ? kRagdollNoPart : uint32_t(parent);
}

// Compares with the part bodies only, so the anchor does not count as contained.
bool CPhysRagdoll::ContainsBody(const CPhysEntity* body) const {
    for (int32_t i = 0; i < m_partCount; ++i)
        if (m_bodies[i] == body) return true;
    return false;
}

// A kind beyond kRagdollJointFree asks for no joint: that is a success, and m_joints[i] stays
// null. False means the scene did not make the joint, which makes Build fail as a whole.
bool CPhysRagdoll::CreateJoint(int32_t i, const S_PHYS_RAGDOLL_PART& part, const Matrix44& placement) {
    const uint32_t kind = part.jointKind;
    if (kind > kRagdollJointFree) return true;  // no joint for this part
    const int32_t parent = FindParentPart(m_boneOfPart[i]);
    const Quaternion qW = RagdollPlacementRotation(placement);
    const Transform& t = *m_reference->GetWorldTransform(m_boneOfPart[i]);
    S_PHYS_JOINT_DESC head{};
    // The parent is bodyA and the part bodyB; without a parent the anchor stands in.
    head.bodyA = parent >= 0 ? m_bodies[parent] : m_anchor;
    head.bodyB = m_bodies[i];
    if (parent >= 0) {
        const Vector4 p{t.position.x, t.position.y, t.position.z, 1.0f};
        Vector4Transform(&head.anchor, &placement, &p);
    } else {
        // With a parent the joint sits at the bone's placed position; without one it sits at the
        // part body's own position.
        head.anchor = m_bodies[i]->GetPosition();
    }
    head.anchor.w = 1.0f;
    Quaternion boneFrame, frame;
    QuaternionMultiply(&boneFrame, &qW, &t.rotation);
    QuaternionMultiply(&frame, &boneFrame, &part.jointFrame);
    head.frameB = frame;
    // With a parent both ends get the same frame, so the frames coincide in the pose the ragdoll
    // was built from. Against the anchor, frame A is the placement's rotation alone.
    head.frameA = parent >= 0 ? frame : qW;
    // The same slot means different things by joint kind: v[2] is the friction of a hinge but a
    // plain description value for a universal joint, whose friction is v[4].
    const float* v = part.jointValue;
    CPhysJointConstraint* joint = nullptr;
    switch (kind) {
    case kRagdollJointHinge: {
        const S_PHYS_HINGE_JOINT_DESC desc{head, v[0], v[1], v[3], v[4], {v[5], v[6]}};
        joint = m_scene->AddHingeJoint(desc);
        // The friction is not part of the description, so it is set on the finished joint. The
        // cast holds because AddHingeJoint builds a CPhysHingeJoint.
        if (joint != nullptr) static_cast<CPhysHingeJoint*>(joint)->m_friction = v[2];
        break;
    }
    case kRagdollJointUniversal: {
        const S_PHYS_UNIVERSAL_JOINT_DESC desc{head, v[0], v[1], v[2], v[3], v[5], v[6], {v[7], v[8]}};
        joint = m_scene->AddUniversalJoint(desc);
        if (joint != nullptr) static_cast<CPhysUniversalJoint*>(joint)->m_friction = v[4];
        break;
    }
    case kRagdollJointBall: {
        S_PHYS_BALL_JOINT_DESC desc{};
        desc.head = head;
        desc.swingPosZ = v[0];
        desc.swingNegZ = v[1];
        desc.swingNegY = v[2];
        desc.swingPosY = v[3];
        // Slots 4 to 8 are the five minimum values and 9 to 13 the maximum ones; k = 4 reads v[8]
        // and v[13].
        for (int k = 0; k < 5; ++k) {
            desc.twistMin[k] = v[4 + k];
            desc.twistMax[k] = v[9 + k];
        }
        desc.twistTable = part.twistTable;
        desc.linearErp = part.linearErp;
        desc.swingErp = part.swingErp;
        desc.twistErp = part.twistErp;
        desc.stored[0] = part.stored[0];
        desc.stored[1] = part.stored[1];
        joint = m_scene->AddBallJoint(desc);
        if (joint != nullptr) {
            static_cast<CPhysBallJoint*>(joint)->m_swingFriction = part.swingFriction;
            static_cast<CPhysBallJoint*>(joint)->m_twistFriction = part.twistFriction;
        }
        break;
    }
    default: joint = m_scene->AddFreeJoint(head); break;
    }
    m_joints[i] = joint;
    return joint != nullptr;
}

}  // namespace fzgl
