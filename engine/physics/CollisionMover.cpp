/*
 * Steps a capsule through a world of shapes: Move gathers the planes around it, bends the wanted
 * motion to them and applies what is left. The two world walks at the end call ContactWith and
 * Sweep back for each object, and these leave their planes in the contact array, m_newContact and
 * m_blockingContact for the mover to pick up afterwards. Resolve rewrites m_motion with the motion
 * really taken, so the order gather, resolve, apply is fixed. Position lives twice, in m_position
 * and in the capsule's centre, and code here that changes the first passes it on to the second.
 */
#include "engine/physics/CollisionMover.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/collision/HeightFieldShapeQueries.h"
#include "engine/collision/MeshCapsuleQueries.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/MoverGeometry.h"
#include "engine/physics/PairDispatch.h"

namespace fzgl {

namespace {

// The largest finite float, used as the depth of an empty found contact so that the first real
// plane compares as smaller.
constexpr float kMoverHuge = 3.4028235e38f;
constexpr float kMoverFine = 1.1920929e-5f;
constexpr float kMoverTolerance = 0.0011920929f;
constexpr float kMoverDegrees = 0.017453292f;
constexpr uint64_t kMoverGrowth = 64;
constexpr S_ALLOC_INFO kMoverAllocInfo{kCollisionRuntimeTag, 0, 0};

float MoverLength(const Vector4& v) { return std::sqrt(Dot3V(v, v)); }

// Zero for a vector too short (or not finite) to have a direction.
Vector4 MoverUnit(const Vector4& v) {
    const float l = MoverLength(v);
    // The negated comparison also catches a NaN length, which would pass a plain "less than" test.
    if (!(l >= kMoverFine) || !std::isfinite(l)) return Vector4{0, 0, 0, 0};
    return Vector4{v.x / l, v.y / l, v.z / l, 0.0f};
}

bool MoverIsZero(const Vector4& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Removes the component along a plane's normal; too short a result, or one turned
// against the wanted motion, is no motion.
Vector4 MoverSlide(const Vector4& motion, const Vector4& normal, const Vector4& wanted) {
    // For example motion (1, -1, 0) on a floor with normal (0, 1, 0) has a dot product of -1 and
    // slides as (1, 0, 0).
    Vector4 slid = WithW(motion - normal * Dot3V(motion, normal), 0.0f);
    if (MoverLength(slid) < kMoverFine || Dot3V(slid, wanted) < 0.0f) slid = Vector4{0, 0, 0, 0};
    return slid;
}

// Brings the two contacts of smallest approach to the front, ascending.
void MoverFrontTwo(S_MOVER_CONTACT* contacts, uint64_t count) {
    // A selection sort stopped after two places: the rest stays unordered. It moves whole records,
    // so an index into the contacts does not keep its meaning across a call.
    for (uint64_t k = 0; k < 2 && k < count; ++k) {
        uint64_t least = k;
        for (uint64_t i = k + 1; i < count; ++i) {
            if (contacts[i].approach < contacts[least].approach) least = i;
        }
        if (least != k) {
            const S_MOVER_CONTACT t = contacts[k];
            contacts[k] = contacts[least];
            contacts[least] = t;
        }
    }
}

}  // namespace

CCollisionMover* CCollisionMover::Create(const S_SHAPE_CAPSULE& capsule) {
    CCollisionContext* context = CCollisionContext::Get();
    if (context == nullptr) return nullptr;
    IMemoryAllocator* allocator = context->GetAllocator();
    void* memory = allocator->AllocAligned(sizeof(CCollisionMover), 128, kMoverAllocInfo);
    if (memory == nullptr) return nullptr;
    auto* mover = new (memory) CCollisionMover();
    mover->m_allocator = allocator;
    mover->m_shape = CCollisionShape::CreateCapsule(context, capsule);
    if (mover->m_shape == nullptr) {
        // The object was built by placement new, so the destructor is run by hand before the
        // memory goes back. m_shape is null at this point and the destructor skips its release.
        mover->~CCollisionMover();
        allocator->Free(memory);
        return nullptr;
    }
    mover->m_position = WithW(mover->m_shape->GetCentre(), 1.0f);
    mover->m_newContact.contact.depth = kMoverHuge;
    mover->m_blockingContact.contact.depth = kMoverHuge;
    mover->m_refCount = 1;
    return mover;
}

CCollisionMover::~CCollisionMover() {
    CCollisionContext* context = CCollisionContext::Get();
    if (context != nullptr) context->FreeBlock(m_contacts);
    // The capsule was made here: its last reference outside a world goes with the mover.
    if (m_shape != nullptr) ReleaseRefLocked(m_shape);
}

void CCollisionMover::Destroy() {
    // The allocator is copied out first, because the member may not be read once the destructor
    // has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CCollisionMover();
    if (allocator != nullptr) allocator->Free(this);
}

void CCollisionMover::Lock() { AcquireCollisionSpinLock(&m_lock); }
void CCollisionMover::Unlock() { ReleaseCollisionSpinLock(&m_lock, &m_lockCompanion); }

// Moves at once, with no gathering and no sweep, so nothing in the world stops it.
void CCollisionMover::Translate(const Vector4& delta) {
    m_position = WithW(m_position + delta, 1.0f);
    m_shape->SetCentre(m_position);
}

bool CCollisionMover::AttachToWorld(CCollisionWorld* world) {
    // A mover belongs to one world at a time, and attaching again fails even for the same world.
    // m_world is set only after the world took the capsule, so a failed call leaves the mover
    // detached.
    if (world == nullptr || m_world != nullptr || !world->AddObject(m_shape)) return false;
    m_world = world;
    return true;
}

void CCollisionMover::DetachFromWorld(CCollisionWorld* world) {
    if (world == nullptr || m_world != world) return;
    world->RemoveObject(m_shape);
    m_world = nullptr;
}

Vector4 CCollisionMover::GetCentre() const { return m_shape->GetCentre(); }
uint64_t CCollisionMover::GetCategoryBits() const { return m_shape->m_categoryBits; }
int32_t CCollisionMover::GetCategoryBitIndex() const {
    const uint64_t bits = m_shape->m_categoryBits;
    // The lowest set bit stands for the whole mask: bits 12 (binary 1100) give 2. Zero is answered
    // apart, since the builtin has no defined result for it.
    return bits == 0 ? -1 : int32_t(__builtin_ctzll(bits));
}
uint64_t CCollisionMover::GetIgnoreBits() const { return m_shape->m_ignoreBits; }
// The index wraps at 64, which keeps the shift defined: 64 sets bit 0.
void CCollisionMover::SetCategoryBit(uint32_t index) { m_shape->SetCategoryBits(uint64_t(1) << (index & 63)); }
void CCollisionMover::SetCategoryBits(uint64_t bits) { m_shape->SetCategoryBits(bits); }
void CCollisionMover::SetIgnoreBits(uint64_t bits) { m_shape->SetIgnoreBits(bits, false); }
void CCollisionMover::AddIgnoreBit(uint32_t index) { m_shape->SetIgnoreBits(uint64_t(1) << (index & 63), true); }

// Capacity counts records and grows by 64 at a time, starting from none. Growth can move the
// array, so no reference into m_contacts may be held across a call.
bool CCollisionMover::Append(const S_MOVER_CONTACT& contact) {
    if (m_contactCount == m_contactCapacity) {
        CCollisionContext* context = CCollisionContext::Get();
        void* block = m_contacts;
        // No room: the plane is dropped and the step goes on without it.
        if (context == nullptr ||
            !context->ReallocateBlock(&block, (m_contactCapacity + kMoverGrowth) * sizeof(S_MOVER_CONTACT))) {
            return false;
        }
        m_contacts = static_cast<S_MOVER_CONTACT*>(block);
        m_contactCapacity += kMoverGrowth;
    }
    m_contacts[m_contactCount++] = contact;
    return true;
}

// Either side can refuse the pair through its ignore bits. The identity test is needed because an
// attached capsule is itself among the objects the world walks.
bool CCollisionMover::SkipObject(const CCollisionShape* object) const {
    return object == m_shape || (object->m_categoryBits & m_shape->m_ignoreBits) != 0 ||
           (object->m_ignoreBits & m_shape->m_categoryBits) != 0;
}

void CCollisionMover::Move(uint8_t flag) {
    GatherContacts(flag);
    if (m_contactCount > 0) {
        Resolve(flag);
    } else {
        m_onGround = 0;
    }
    // Any push out of a penetration was already added by Resolve; this adds the motion alone.
    // m_motion may have been shortened or turned by then, so a caller who wants the full motion
    // next step has to set it again.
    m_position = WithW(m_position + m_motion, 1.0f);
    m_shape->SetCentre(m_position);
}

void CCollisionMover::GatherContacts(uint8_t flag) {
    // Planes from the last step start unconfirmed. MergePlane marks those found again, and the
    // rest are dropped below, which without a world means all of them.
    for (uint64_t i = 0; i < m_contactCount; ++i) m_contacts[i].seen = 0;
    m_newContact = {};
    m_newContact.contact.depth = kMoverHuge;
    m_blockingContact = {};
    m_blockingContact.contact.depth = kMoverHuge;
    if (m_world != nullptr) {
        S_CAPSULE& capsule = m_shape->MutableRecord<S_CAPSULE>();
        const float radius = capsule.radius;
        // The capsule is widened by the skin while planes are gathered, so that near surfaces
        // count before they touch: radius 0.4 with skin 0.005 becomes 0.402. The sweep after it
        // needs the true radius back.
        capsule.radius = radius * (1.0f + m_skin);
        m_world->GatherMoverContacts(this, flag);
        capsule.radius = radius;  // the saved value, never a division that drifts
        float time = 1.0f;
        // The time is not used here. The sweep is run for what RecordImpact stores: the nearest
        // plane ahead that is not yet known.
        m_world->SweepMover(&time, this, flag);
    }
    uint64_t kept = 0;
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        if (m_contacts[i].seen != 0) m_contacts[kept++] = m_contacts[i];
    }
    m_contactCount = kept;
    // One step adds at most two planes, a touching one and a blocking one, so the set around the
    // capsule builds up over several steps.
    if (m_newContact.found != 0) Append(m_newContact.contact);
    if (m_blockingContact.found != 0) Append(m_blockingContact.contact);
}

// Runs under the lock held by ContactWith. A known plane takes the new values on its first
// sighting in this gathering, and after that only from a deeper one, so it ends with its deepest
// contact.
void CCollisionMover::MergePlane(const Vector4& normal, float depth) {
    bool matched = false;
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        S_MOVER_CONTACT& c = m_contacts[i];
        if (!NormalsAlmostEqual(c.plane, normal)) continue;
        if (c.seen == 0 || depth < c.depth) {
            c.plane = normal;
            c.depth = depth;
        }
        c.seen = 1;
        matched = true;
        break;
    }
    if (depth < m_newContact.contact.depth) {
        m_newContact.contact = {};
        m_newContact.contact.plane = normal;
        m_newContact.contact.depth = depth;
        m_newContact.contact.seen = 1;
        // m_newContact follows the deepest plane of all, known or not. If -0.01 is unknown and a
        // later -0.02 matches a kept plane, found falls back to 0 and no touching plane is added
        // in this step.
        m_newContact.found = matched ? 0 : 1;
    }
}

void CCollisionMover::ContactWith(CCollisionShape* object, uint8_t flag) {
    (void)flag;
    if (SkipObject(object)) return;
    Lock();
    const S_CAPSULE& capsule = m_shape->GetRecord<S_CAPSULE>();
    if (object->GetKind() == SHAPE_MESH) {
        S_MESH_CONTACT planes[kMeshCapsuleContactCapacity];
        const int n = GetCapsuleMeshContactPlanes(object->GetRecord<S_SHAPE_INSTANCE>(), planes, capsule);
        for (int i = 0; i < n; ++i) {
            // Only unit normals are kept; a plane without a direction is no plane.
            const Vector4 normal = MoverUnit(planes[i].normalDepth);
            if (MoverIsZero(normal)) continue;
            // A positive separation, possible within the skin, is cut to 0 to keep depths at 0 or
            // below.
            MergePlane(normal, std::fmin(planes[i].normalDepth.w, 0.0f));
        }
        Unlock();
        return;
    }
    S_AABB mine, theirs;
    m_shape->GetAabb(&mine);
    object->GetAabb(&theirs);
    // Cheap rejection before the exact contact query. Boxes that just touch are not apart.
    const bool apart = mine.minimum.x > theirs.maximum.x || theirs.minimum.x > mine.maximum.x ||
                       mine.minimum.y > theirs.maximum.y || theirs.minimum.y > mine.maximum.y ||
                       mine.minimum.z > theirs.maximum.z || theirs.minimum.z > mine.maximum.z;
    Vector4 a{}, b{}, unused{};
    if (apart || !ContactObjects(&a, &b, m_shape, object, &unused)) {
        Unlock();
        return;
    }
    const Vector4 d = WithW(b - a, 0.0f);
    const float depth = -MoverLength(d);
    Vector4 normal{};
    // When the two points almost coincide their difference is mostly rounding, so the direction is
    // taken from the contact point to the capsule's core segment. Otherwise the difference serves:
    // a at height -0.1 and b at height 0 give depth -0.1 and a normal straight up.
    if (depth > -kMoverTolerance) {
        S_SEGMENT core;
        GetAxisSegment(&core, capsule);
        normal = MoverUnit(ClosestPointOnSegment(core, a) - a);
    } else {
        normal = MoverUnit(d);
    }
    // A contact point on the core itself has no direction of its own: push away from the
    // object's centre, or up.
    if (MoverIsZero(normal)) normal = MoverUnit(capsule.centre - object->GetCentre());
    if (MoverIsZero(normal)) normal = m_up;
    MergePlane(normal, depth);
    Unlock();
}

// An impact on a plane already held only refreshes its normal; Sweep still returns the time. Only
// an unknown plane can become the blocking one, and the nearest wins. Its depth is a distance,
// such as 0.5 for a motion of length 2 hit at 0.25, and being no less than 0 it never causes a
// push in Resolve.
void CCollisionMover::RecordImpact(const Vector4& normal, float time) {
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        if (m_contacts[i].seen != 0 && NormalsAlmostEqual(m_contacts[i].plane, normal)) {
            m_contacts[i].plane = normal;
            return;
        }
    }
    if (m_newContact.found != 0 && NormalsAlmostEqual(m_newContact.contact.plane, normal)) {
        m_newContact.contact.plane = normal;
        return;
    }
    const float distance = MoverLength(m_motion) * time;
    if (distance < m_blockingContact.contact.depth) {
        m_blockingContact.contact = {};
        m_blockingContact.contact.plane = normal;
        m_blockingContact.contact.depth = distance;
        m_blockingContact.contact.seen = 1;
        m_blockingContact.found = 1;
    }
}

float CCollisionMover::Sweep(CCollisionShape* object, uint8_t flag) {
    (void)flag;
    if (SkipObject(object) || MoverIsZero(m_motion)) return 1.0f;
    Lock();
    S_CAPSULE& capsule = m_shape->MutableRecord<S_CAPSULE>();
    // The loop below moves the real capsule record forward for its distance queries, so the start
    // is kept and put back before the method ends.
    const Vector4 start = capsule.centre;
    float time = 0.0f;
    Vector4 normal{};
    bool impact = false;
    if (object->GetKind() == SHAPE_MESH) {
        impact = SweepCapsuleMesh(object->GetRecord<S_SHAPE_INSTANCE>(), &time, &normal, capsule, m_motion);
        normal = MoverUnit(normal);
    } else if (object->GetKind() == SHAPE_HEIGHTFIELD) {
        impact = SweepCapsuleHeightfield(object->GetRecord<S_HEIGHTFIELD_PLACEMENT>(), &time, &normal, capsule,
                                         m_motion);
        normal = MoverUnit(normal);
    } else {
        // Objects out of reach of the whole motion are never touched.
        S_AABB swept, theirs;
        m_shape->GetAabb(&swept);
        object->GetAabb(&theirs);
        // The box is stretched only toward the motion: x motion -2 gives lo -2 and hi 0.
        const float lo[3] = {std::fmin(0.0f, m_motion.x), std::fmin(0.0f, m_motion.y), std::fmin(0.0f, m_motion.z)};
        const float hi[3] = {std::fmax(0.0f, m_motion.x), std::fmax(0.0f, m_motion.y), std::fmax(0.0f, m_motion.z)};
        const float t = kMoverTolerance;
        if (swept.minimum.x + lo[0] - t > theirs.maximum.x || theirs.minimum.x > swept.maximum.x + hi[0] + t ||
            swept.minimum.y + lo[1] - t > theirs.maximum.y || theirs.minimum.y > swept.maximum.y + hi[1] + t ||
            swept.minimum.z + lo[2] - t > theirs.maximum.z || theirs.minimum.z > swept.maximum.z + hi[2] + t) {
            Unlock();
            return 1.0f;
        }
        const float speed = MoverLength(m_motion);
        Vector4 a{}, b{};
        // Advances by the gap divided by the closing speed until the gap is below tolerance. With
        // motion (10, 0, 0) and a gap of 4 straight ahead, time becomes 0.4 and the next round
        // finds contact. An impact is assumed from the start, so running out of rounds also counts
        // as one, at the time reached so far.
        impact = true;
        for (uint64_t k = 0; k < m_maxSweepIterations; ++k) {
            if (!ClosestPointsObjects(&a, &b, m_shape, object)) {
                Vector4 unused{};
                // Without a pair of closest points the normal below still needs a point to start
                // from: a contact point, or failing that the object's centre.
                if (!ContactObjects(&a, &b, m_shape, object, &unused)) a = object->GetCentre();
                break;
            }
            const Vector4 d = WithW(b - a, 0.0f);
            const float u = MoverLength(d);
            if (u < kMoverTolerance) break;
            const float approach = Dot3V(m_motion, d) * (1.0f / u);
            // Closing at under about 4 percent of the speed is a graze or a retreat and counts as
            // a miss. It also keeps the division below away from zero.
            if (approach < speed * 0.04f + kMoverTolerance) {
                impact = false;
                break;
            }
            time += u / approach;
            if (time > 1.0f) {
                impact = false;
                break;
            }
            // Computed from the start each round, so rounding does not add up.
            capsule.centre = WithW(start + m_motion * time, start.w);
        }
        if (impact) {
            // Has to come before the centre is restored, because the core segment must be that of
            // the capsule at the impact.
            S_SEGMENT core;
            GetAxisSegment(&core, capsule);
            normal = MoverUnit(ClosestPointOnSegment(core, a) - a);
            if (MoverIsZero(normal)) normal = MoverUnit(capsule.centre - object->GetCentre());
        }
        capsule.centre = start;
    }
    // Moving along or away from the plane, or a plane with no direction, is no impact.
    if (!impact || MoverIsZero(normal) || Dot3V(normal, m_motion) > -kMoverFine) {
        Unlock();
        return 1.0f;
    }
    RecordImpact(normal, time);
    Unlock();
    return time;
}

Vector4 CCollisionMover::ProjectMotion(Vector4 motion) {
    m_onGround = 0;
    // A plane is ground when its normal leans from m_up by less than m_groundAngle. At 45 degrees
    // the limit is about 0.707, so a 30 degree slope (0.866) is ground and a 60 degree one (0.5)
    // is not. m_up must have unit length for this.
    const float groundCos = std::cos(m_groundAngle * kMoverDegrees);
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        m_contacts[i].projected = 0;
        if (Dot3V(m_contacts[i].plane, m_up) > groundCos) m_onGround = 1;
    }
    for (uint64_t i = 0; i < m_contactCount; ++i) m_contacts[i].approach = Dot3V(motion, m_contacts[i].plane);
    if (m_contactCount > 1) {
        // Only the two planes the motion runs into hardest shape the result. Others are left to
        // the sweep in Resolve.
        MoverFrontTwo(m_contacts, m_contactCount);
        const S_MOVER_CONTACT& first = m_contacts[0];
        const S_MOVER_CONTACT& second = m_contacts[1];
        if (first.approach < -m_contactTolerance) {
            motion = MoverSlide(motion, first.plane, m_motion);
            if (second.approach < -m_contactTolerance && Dot3V(motion, second.plane) < 0.0f) {
                // Into a crease of two planes: only along their common line.
                const Vector4 crease = MoverUnit(Cross3V(first.plane, second.plane));
                // Motion (1, -1, 1) against a floor (0, 1, 0) and a wall (-1, 0, 0) slides to (1,
                // 0, 1), still enters the wall, and ends as (0, 0, 1) along their edge. Parallel
                // planes have no common line, so the crease is zero and the motion stops.
                motion = crease * Dot3V(crease, motion);
                motion.w = 0.0f;
                if (Dot3V(motion, m_motion) < 0.0f) motion = Vector4{0, 0, 0, 0};
            }
        }
    } else if (m_contactCount == 1 && m_contacts[0].approach <= -kMoverTolerance) {
        motion = MoverSlide(motion, m_contacts[0].plane, m_motion);
    }
    return motion;
}

void CCollisionMover::Resolve(uint8_t flag) {
    (void)flag;
    // A motion of no length has no direction: no turn is measured against it.
    const Vector4 dir = MoverUnit(m_motion);
    const float turnCos = std::cos(m_maxTurnAngle * kMoverDegrees);
    Vector4 v = ProjectMotion(m_motion);
    // Reads m_onGround as the latest ProjectMotion left it, so it must be called after one. Off
    // the ground no turn is too far, and neither is a motion of no length.
    auto turnsTooFar = [&](const Vector4& motion) {
        const Vector4 unit = MoverUnit(motion);
        return !MoverIsZero(unit) && Dot3V(unit, dir) < turnCos && m_onGround != 0;
    };
    if (turnsTooFar(v)) v = Vector4{0, 0, 0, 0};

    Vector4 push{0, 0, 0, 0};
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        S_MOVER_CONTACT& c = m_contacts[i];
        c.approach = c.depth;
        if (!(c.depth < -m_contactTolerance)) continue;
        // Up to the skin, 80 percent of the depth is undone; beyond it, all but a fifth of the
        // skin. With skin 0.005, depth -0.004 pushes 0.0032 and -0.02 pushes 0.019. Both formulas
        // give 0.004 at the skin itself, so the push does not jump there.
        const float out = c.depth >= -m_skin ? -c.depth * 0.8f : -(c.depth + 0.2f * m_skin);
        push = push + c.plane * out;
    }
    m_position = WithW(m_position + push, 1.0f);
    m_shape->SetCentre(m_position);

    m_motion = v;
    // Cleared so that only a plane met by the next sweep, from the pushed position and with the
    // bent motion, can be appended below.
    m_blockingContact = {};
    m_blockingContact.contact.depth = kMoverHuge;
    float t = 1.0f;
    if (m_world != nullptr) m_world->SweepMover(&t, this, flag);
    // A stop in the first fifth of the motion earns a second try with the new plane included. A
    // later stop just cuts the motion, and the remainder is lost for this step.
    if (t < 0.2f) {
        if (m_blockingContact.found != 0) Append(m_blockingContact.contact);
        const Vector4 w = ProjectMotion(v);
        // At t 0.1 this is one tenth of the blocked motion and nine tenths of the newly bent one.
        // If the bent one does not lead forward, v stays whole and the second sweep cuts it.
        if (Dot3V(dir, w) > 0.0f) v = WithW(v * t + w * (1.0f - t), 0.0f);
        const Vector4 unit = MoverUnit(v);
        // The second condition limits climbing: with m_maxTurnAngle 30 the bound is cos 60, or
        // 0.5, so only motion rising by more than 30 degrees is cancelled.
        if (turnsTooFar(v) && Dot3V(unit, m_up) > std::cos((90.0f - m_maxTurnAngle) * kMoverDegrees)) {
            v = Vector4{0, 0, 0, 0};
        }
        m_motion = v;
        t = 1.0f;
        if (m_world != nullptr) m_world->SweepMover(&t, this, flag);
    }
    m_motion = WithW(v * t, 0.0f);
}

bool CCollisionMover::SolveAgainstPlanes(Vector4* direction, uint64_t contact, float step) {
    *direction = Vector4{0, 0, 0, 0};
    if (contact >= m_contactCount || !(step > 0.0f) || !std::isfinite(step)) return false;
    // Copied by value, because the reordering below can put another contact at this index.
    const Vector4 chosen = m_contacts[contact].plane;
    // The rate that undoes the depth within the step: depth -0.02 and step 0.1 give 0.2 along the
    // normal. The approaches below are multiplied by the step again and so are distances.
    const Vector4 correction = WithW(chosen * (-m_contacts[contact].depth / step), 0.0f);
    for (uint64_t i = 0; i < m_contactCount; ++i) {
        m_contacts[i].approach = Dot3V(correction, m_contacts[i].plane) * step;
    }
    MoverFrontTwo(m_contacts, m_contactCount);
    // A candidate is scaled to meet the chosen plane by the step and must not push into
    // any later plane by more than the step.
    auto accept = [&](const Vector4& candidate, Vector4* out) {
        const Vector4 unit = MoverUnit(candidate);
        const float along = Dot3V(unit, chosen);
        if (MoverIsZero(unit) || std::fabs(along) < kMoverFine) return false;
        // Makes the part along the chosen normal equal to the step: unit (0.6, 0.8, 0) against (0,
        // 1, 0) with step 0.1 becomes (0.075, 0.1, 0). A negative part flips the candidate, so the
        // order of the cross product does not matter.
        const Vector4 scaled = WithW(unit * (step / along), 0.0f);
        for (uint64_t i = 2; i < m_contactCount; ++i) {
            if (-Dot3V(scaled, m_contacts[i].plane) > step) return false;
        }
        *out = scaled;
        return true;
    };
    // The common line of the front two planes is tried first, if the correction runs into both;
    // after that, the correction slid along the front plane.
    if (m_contactCount > 1 && m_contacts[0].approach < -m_contactTolerance &&
        m_contacts[1].approach < -m_contactTolerance &&
        accept(Cross3V(m_contacts[0].plane, m_contacts[1].plane), direction)) {
        return true;
    }
    const Vector4 tangent = correction - m_contacts[0].plane * Dot3V(correction, m_contacts[0].plane);
    if (accept(tangent, direction)) return true;
    *direction = correction;
    return false;
}

void CCollisionWorld::GatherMoverContacts(CCollisionMover* mover, uint8_t flag) {
    for (uint64_t i = 0; i < m_count; ++i) mover->ContactWith(m_objects[i], flag);
}

void CCollisionWorld::SweepMover(float* time, CCollisionMover* mover, uint8_t flag) {
    *time = 1.0f;
    // Goes on after a hit, since a later object may be nearer and each Sweep may also record its
    // plane.
    for (uint64_t i = 0; i < m_count; ++i) *time = std::fmin(*time, mover->Sweep(m_objects[i], flag));
}

}  // namespace fzgl
