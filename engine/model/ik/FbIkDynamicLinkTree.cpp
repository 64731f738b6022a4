/*
 * Brings mass into the link tree's inverse kinematics: masses, centres and inertias are summed
 * over subtrees and turned into Jacobians that map joint velocities to linear and angular
 * momentum. Targets on the centre of mass or on momentum become weighted rows that are solved
 * together with the ordinary ones. UpdateMassProperties does the summing on demand behind two
 * dirty flags, and whatever moves the pose must mark the sums stale. The summing needs parents to
 * have lower link indices than their children, with the root at index 0.
 */
#include "engine/model/ik/FbIkDynamicLinkTree.h"

#include <cmath>
#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/model/ik/FbIkTreeInternal.h"
#include "engine/model/ik/Pose.h"

namespace fzgl {

namespace {

constexpr uint32_t kDynamicTag = 18;

// 3 x 3 matrices kept as three rows of four floats.
struct DynMat3 {
    Vector4 r[3];
};

// Only the first three floats of a row take part, and the result's w is 0.
Vector4 DynMatVec(const Vector4* m, const Vector4& u) {
    return Vector4{FbIkDot3(m[0], u), FbIkDot3(m[1], u), FbIkDot3(m[2], u), 0.0f};
}

// m (|d|^2 E - d d^T) added to out.
void DynAddPointInertia(Vector4* out, const Vector4& d, float m) {
    // This is the parallel axis term: an offset adds nothing about its own direction. For d = (2,
    // 0, 0) and m = 3 the diagonal gains 0, 12 and 12, and the rest is unchanged.
    const float dd = FbIkDot3(d, d);
    const float c[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) {
        // Indexing from x relies on x, y and z lying next to each other; w is never written.
        float* row = &out[i].x;
        for (int j = 0; j < 3; ++j) row[j] += m * ((i == j ? dd : 0.0f) - c[i] * c[j]);
    }
}

// The link's centre of mass in world space, w from the bone's position.
Vector4 DynLinkCenter(CPose* pose, const CFbIkDynamicLink* link) {
    const Transform& w = *pose->GetWorldTransform(uint32_t(link->m_bone));
    const Vector4 c = FbIkPointToWorld(w, link->m_localCenterOfMass);
    return Vector4{c.x, c.y, c.z, w.position.w};
}

// Counts the axes chosen by the low three bits, which is the number of rows a target takes: mask 5
// gives 2. Higher bits are ignored.
uint32_t DynMaskBits(uint8_t mask) { return (mask & 1u) + ((mask >> 1) & 1u) + ((mask >> 2) & 1u); }

}  // namespace

// The principal moments are taken along the bone's own axes and about the link's centre of mass;
// later code turns them by the bone's rotation and nothing else.
CFbIkDynamicLink::CFbIkDynamicLink(IMemoryAllocator* allocator, CFbIkLinkTree* tree, CFbIkJoint* joint,
                                   int32_t linkIndex, int32_t parentLinkIndex, int32_t bone,
                                   const FbIkLinkMass& record)
    : CFbIkLink(allocator, tree, joint, linkIndex, parentLinkIndex, bone),
      m_localCenterOfMass(record.localCenterOfMass),
      m_principalInertia{record.principalMoments.x, record.principalMoments.y, record.principalMoments.z, 1.0f},
      m_mass(record.mass) {}

CFbIkDynamicLinkTree* CFbIkDynamicLinkTree::Create(IMemoryAllocator* allocator) {
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->AllocAligned(sizeof(CFbIkDynamicLinkTree), alignof(CFbIkDynamicLinkTree),
                                           S_ALLOC_INFO{kDynamicTag, 0, 0});
    if (memory == nullptr) return nullptr;
    auto* tree = new (memory) CFbIkDynamicLinkTree(allocator);
    if (!tree->StartSolverThread()) {
        // The object was made by placement new, so undoing it takes an explicit destructor call
        // before the block goes back to the allocator.
        tree->~CFbIkDynamicLinkTree();
        allocator->Free(memory);
        return nullptr;
    }
    return tree;
}

bool CFbIkDynamicLinkTree::Build(CPose* pose, const int32_t* bones, int32_t linkCount, const FbIkBuildParams& params,
                                 const FbIkJointDesc* descs, const FbIkLinkMass* masses) {
    // These members are set ahead of the base build because ConstructLink looks its mass up in the
    // table and OnLinkAdded lowers the 1e20 start value, which stands for no positive mass seen
    // yet.
    m_invMaxLinkMass = 1e20f;
    m_linkMassTable = masses;
    // The link count also bounds the search in FindLinkMass, so a non-null table must hold at
    // least that many records.
    m_massRecordCount = linkCount;
    m_excludedLinkA = m_excludedLinkB = -1;
    MarkMassPropertiesStale();
    if (!CFbIkLinkTree::Build(pose, bones, linkCount, params, descs)) return false;
    // A massless body has no mass to scale rows by: they keep their scale.
    if (m_invMaxLinkMass == 1e20f) m_invMaxLinkMass = 1.0f;
    return true;
}

// Searches by link index, so the records may come in any order; of duplicates the first one wins.
const FbIkLinkMass* CFbIkDynamicLinkTree::FindLinkMass(const FbIkLinkMass* table, int32_t count, int32_t linkIndex) {
    if (table == nullptr) return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (table[i].linkIndex == uint32_t(linkIndex)) return &table[i];
    return nullptr;
}

CFbIkLink* CFbIkDynamicLinkTree::ConstructLink(void* storage, int32_t linkIndex, int32_t parentLinkIndex, int32_t bone,
                                               CFbIkJoint* joint) {
    if (storage == nullptr) return nullptr;
    const FbIkLinkMass* record = FindLinkMass(m_linkMassTable, m_massRecordCount, linkIndex);
    // A link without a record, or with a negative, infinite or NaN mass, is not constructed. Zero
    // is accepted, and the sums below have a branch for massless subtrees.
    if (record == nullptr || !std::isfinite(record->mass) || record->mass < 0.0f) return nullptr;
    return new (storage) CFbIkDynamicLink(m_allocator, this, joint, linkIndex, parentLinkIndex, bone, *record);
}

void CFbIkDynamicLinkTree::OnLinkAdded(int32_t linkIndex, int32_t parentLinkIndex, const int32_t* bones) {
    CFbIkLinkTree::OnLinkAdded(linkIndex, parentLinkIndex, bones);
    const float mass = GetDynamicLink(linkIndex)->m_mass;
    // Keeps the inverse of the heaviest link's mass: masses 2 and 8 leave 0.125. Massless links
    // are passed over, which also avoids a division by zero.
    if (mass > 0.0f && 1.0f / mass < m_invMaxLinkMass) m_invMaxLinkMass = 1.0f / mass;
}

int32_t CFbIkDynamicLinkTree::AllocateWorkArrays() {
    if (CFbIkLinkTree::AllocateWorkArrays() != 0) return -1;
    const int32_t n = m_dofCount;
    // Three rows for the world axes and one column for each degree of freedom.
    if (!m_linearMomentumJacobian.Allocate(3, n, 3 * n) || !m_angularMomentumJacobian.Allocate(3, n, 3 * n)) return -1;
    return 0;
}

void CFbIkDynamicLinkTree::ApplyJointConstraints() {
    CFbIkLinkTree::ApplyJointConstraints();
    // Marked after the base call, since the sums come from the bones' world transforms and would
    // otherwise describe the pose from before it.
    MarkMassPropertiesStale();
}

void CFbIkDynamicLinkTree::IntegrateToPose() {
    CFbIkLinkTree::IntegrateToPose();
    MarkMassPropertiesStale();
}

void CFbIkDynamicLinkTree::SetExcludedLinks(int32_t a, int32_t b) {
    m_excludedLinkA = a;
    m_excludedLinkB = b;
    // Exclusion takes effect while the linear momentum Jacobian is built, and the angular one
    // reads that matrix, so a change here calls for both to be rebuilt. Build uses -1 for no
    // excluded link.
    MarkMassPropertiesStale();
}

// Works in two stages with a flag each. The first finds masses and centres of mass, the second the
// inertias, which only angular momentum needs. The second reads the centres left by the first, so
// their order is fixed.
void CFbIkDynamicLinkTree::UpdateMassProperties(bool withInertia) {
    if (m_comDirty != 0) {
        // Cleared in a pass of its own, because the next loop adds children into their parents
        // before it reaches the parents.
        for (int32_t i = 0; i < m_linkCount; ++i) {
            CFbIkDynamicLink* link = GetDynamicLink(i);
            if (link == nullptr) continue;
            link->m_subtreeMassMoment = Vector4{0, 0, 0, 0};
            link->m_subtreeMass = 0.0f;
        }
        // Runs from the last link to the first, so that a link's sums already hold all its
        // children when it is reached. A parent of mass 6 at x = 0 with a child of mass 2 at x = 4
        // ends with mass 8, moment 8 and centre x = 1.
        for (int32_t i = m_linkCount - 1; i >= 0; --i) {
            CFbIkDynamicLink* link = GetDynamicLink(i);
            if (link == nullptr) continue;
            const Vector4 c = DynLinkCenter(m_pose, link);
            link->m_worldCenterOfMass = c;
            Vector4& moment = link->m_subtreeMassMoment;
            moment = Vector4{moment.x + link->m_mass * c.x, moment.y + link->m_mass * c.y, moment.z + link->m_mass * c.z,
                             moment.w + link->m_mass * c.w};
            link->m_subtreeMass += link->m_mass;
            // A massless subtree has no weighted centre: it takes the link's own.
            if (link->m_subtreeMass > 0.0f) {
                const float inv = 1.0f / link->m_subtreeMass;
                link->m_subtreeCenterOfMass = Vector4{moment.x * inv, moment.y * inv, moment.z * inv, moment.w * inv};
            } else {
                link->m_subtreeCenterOfMass = c;
            }
            CFbIkDynamicLink* parent = GetDynamicLink(link->m_parentLinkIndex);
            if (parent != nullptr) {
                // The parent receives the mass-weighted moment, not the centre, so that its one
                // division by the total mass weights every link correctly.
                Vector4& pm = parent->m_subtreeMassMoment;
                pm = Vector4{pm.x + moment.x, pm.y + moment.y, pm.z + moment.z, pm.w + moment.w};
                parent->m_subtreeMass += link->m_subtreeMass;
            }
        }
        BuildLinearMomentumJacobian();
        m_comDirty = 0;
    }
    // When inertia is not asked for, its flag stays set and a later call that does ask still does
    // the work.
    if (withInertia && m_inertiaDirty != 0) {
        for (int32_t i = 0; i < m_linkCount; ++i) {
            CFbIkDynamicLink* link = GetDynamicLink(i);
            if (link != nullptr)
                for (Vector4& row : link->m_subtreeInertia) row = Vector4{0, 0, 0, 0};
        }
        // Children come before parents here too. Each tensor is kept about the centre of mass of
        // its own subtree, in world axes.
        for (int32_t i = m_linkCount - 1; i >= 0; --i) {
            CFbIkDynamicLink* link = GetDynamicLink(i);
            if (link == nullptr) continue;
            const Quaternion q = m_pose->GetWorldTransform(uint32_t(link->m_bone))->rotation;
            // Rows of R(q) are the bone's axes in world space: I_w = sum_k I_k a_k a_k^T.
            const Vector4 axes[3] = {FbIkRotate(q, Vector4{1, 0, 0, 0}), FbIkRotate(q, Vector4{0, 1, 0, 0}),
                                     FbIkRotate(q, Vector4{0, 0, 1, 0})};
            const float moments[3] = {link->m_principalInertia.x, link->m_principalInertia.y, link->m_principalInertia.z};
            for (int k = 0; k < 3; ++k) {
                const float a[3] = {axes[k].x, axes[k].y, axes[k].z};
                for (int r = 0; r < 3; ++r) {
                    float* row = &link->m_subtreeInertia[r].x;
                    for (int c = 0; c < 3; ++c) row[c] += moments[k] * a[r] * a[c];
                }
            }
            // Moves the link's own tensor from the link's centre to the subtree's centre, the
            // common reference point of everything added to it.
            DynAddPointInertia(link->m_subtreeInertia, FbIkSub(link->m_worldCenterOfMass, link->m_subtreeCenterOfMass),
                               link->m_mass);
            CFbIkDynamicLink* parent = GetDynamicLink(link->m_parentLinkIndex);
            if (parent != nullptr) {
                // The child's tensor is finished but refers to the child's subtree centre.
                // Treating that subtree as a point mass at its centre shifts the tensor to the
                // parent's centre, after which the two may be added row by row.
                DynAddPointInertia(parent->m_subtreeInertia,
                                   FbIkSub(link->m_subtreeCenterOfMass, parent->m_subtreeCenterOfMass),
                                   link->m_subtreeMass);
                for (int r = 0; r < 3; ++r)
                    parent->m_subtreeInertia[r] = FbIkAdd(parent->m_subtreeInertia[r], link->m_subtreeInertia[r]);
            }
        }
        // Must follow the first stage, because it reads the linear momentum Jacobian as well as
        // the inertias.
        BuildAngularMomentumJacobian();
        m_inertiaDirty = 0;
    }
}

void CFbIkDynamicLinkTree::BuildLinearMomentumJacobian() {
    // Excluded links keep the zero columns set here, so their joints neither help to meet a linear
    // momentum row nor count in GetLinearMomentum.
    m_linearMomentumJacobian.SetZero();
    for (int32_t i = 0; i < m_linkCount; ++i) {
        CFbIkDynamicLink* link = GetDynamicLink(i);
        if (link == nullptr) continue;
        // The bone comparison at the end also catches other links that sit on the same bone as an
        // excluded one.
        const bool excluded = i == m_excludedLinkA || i == m_excludedLinkB || IsBoneBelowLink(link, m_excludedLinkA) ||
                              IsBoneBelowLink(link, m_excludedLinkB) ||
                              (GetLink(m_excludedLinkA) != nullptr && GetLink(m_excludedLinkA)->m_bone == link->m_bone) ||
                              (GetLink(m_excludedLinkB) != nullptr && GetLink(m_excludedLinkB)->m_bone == link->m_bone);
        if (excluded) continue;
        Transform w, p;
        GetLinkWorldTransforms(link, &w, &p);
        // The joint's anchor in world space is the pivot that the rotational axes turn about.
        const Vector4 j = FbIkPointToWorld(w, Vector4{link->m_joint->GetAnchor().x, link->m_joint->GetAnchor().y,
                                                      link->m_joint->GetAnchor().z, 0.0f});
        const int32_t first = m_linkFirstDof[i];
        for (int32_t k = 0; k < link->m_joint->GetDofCount(); ++k) {
            bool rotational;
            Vector4 u{0, 0, 0, 0};
            link->m_joint->GetDofAxis(w, p, k, &rotational, &u);
            // A column is the momentum the subtree gets from unit speed in one degree of freedom:
            // its mass times the velocity of its centre. With mass 2, a turn about z and the
            // centre 3 along x from the pivot, the velocity is (0, 3, 0) and the column (0, 6, 0).
            const Vector4 column =
                FbIkScale(rotational ? FbIkCross(u, FbIkSub(link->m_subtreeCenterOfMass, j)) : u, link->m_subtreeMass);
            m_linearMomentumJacobian.SetColumn3(0, first + k, column);
        }
    }
}

void CFbIkDynamicLinkTree::BuildAngularMomentumJacobian() {
    m_angularMomentumJacobian.SetZero();
    CFbIkDynamicLink* root = GetDynamicLink(0);
    if (root == nullptr) return;
    // The reference point for all columns is the centre of mass of the root's subtree, which
    // stands for the whole body.
    const Vector4 r = root->m_subtreeCenterOfMass;
    for (int32_t i = 0; i < m_linkCount; ++i) {
        CFbIkDynamicLink* link = GetDynamicLink(i);
        if (link == nullptr) continue;
        Transform w, p;
        GetLinkWorldTransforms(link, &w, &p);
        const int32_t first = m_linkFirstDof[i];
        const Vector4 offset = FbIkSub(link->m_subtreeCenterOfMass, r);
        for (int32_t k = 0; k < link->m_joint->GetDofCount(); ++k) {
            bool rotational;
            Vector4 u{0, 0, 0, 0};
            link->m_joint->GetDofAxis(w, p, k, &rotational, &u);
            if (!rotational) continue;
            // Read back from the linear Jacobian, which therefore has to be built for this same
            // pose first.
            const Vector4 linear{m_linearMomentumJacobian.Get(0, first + k), m_linearMomentumJacobian.Get(1, first + k),
                                 m_linearMomentumJacobian.Get(2, first + k), 0.0f};
            // The first part is the subtree's spin about its own centre, the second the momentum
            // of that centre moving about the body's centre. For the root the offset is zero and
            // only the spin remains.
            m_angularMomentumJacobian.SetColumn3(
                0, first + k, FbIkAdd(DynMatVec(link->m_subtreeInertia, u), FbIkCross(offset, linear)));
        }
    }
}

namespace {

// Mass-weighted mean of the link centres in a pose; the root bone's position when
// nothing has mass.
float DynCenterOfMass(const CFbIkDynamicLinkTree& tree, CPose* pose, Vector4* out) {
    // Sums over the links directly and leaves the cached subtree values alone, so it can be asked
    // about a pose other than the tree's own.
    Vector4 sum{0, 0, 0, 0};
    float mass = 0.0f;
    for (int32_t i = 0; i < tree.m_linkCount; ++i) {
        const CFbIkDynamicLink* link = tree.GetDynamicLink(i);
        if (link == nullptr) continue;
        const Vector4 c = DynLinkCenter(pose, link);
        sum = Vector4{sum.x + link->m_mass * c.x, sum.y + link->m_mass * c.y, sum.z + link->m_mass * c.z,
                      sum.w + link->m_mass * c.w};
        mass += link->m_mass;
    }
    if (mass > 0.0f) {
        *out = Vector4{sum.x / mass, sum.y / mass, sum.z / mass, sum.w / mass};
    } else {
        const CFbIkDynamicLink* root = tree.GetDynamicLink(0);
        *out = root != nullptr ? pose->GetWorldTransform(uint32_t(root->m_bone))->position : Vector4{0, 0, 0, 0};
    }
    return mass;
}

}  // namespace

// Computed afresh from the tree's current pose, whatever the dirty flags say; totalMass may be
// null.
void CFbIkDynamicLinkTree::GetCenterOfMass(Vector4* out, float* totalMass) {
    const float mass = DynCenterOfMass(*this, m_pose, out);
    if (totalMass != nullptr) *totalMass = mass;
}

void CFbIkDynamicLinkTree::GetCenterOfMassOfPose(CPose* pose, Vector4* out) const {
    DynCenterOfMass(*this, pose, out);
    // The sum carries a weighted w from the bones' positions, which is cleared here but left in
    // place by GetCenterOfMass.
    out->w = 0.0f;
}

const Vector4* CFbIkDynamicLinkTree::GetSubtreeCenterOfMassOfRoot() {
    UpdateMassProperties(false);
    CFbIkDynamicLink* root = GetDynamicLink(0);
    // Points into the root link, so the value behind it changes when the sums are next brought up
    // to date.
    return root != nullptr ? &root->m_subtreeCenterOfMass : nullptr;
}

namespace {

// Multiplies a Jacobian of three rows by the first column of dq, which needs one row for each
// Jacobian column.
Vector4 DynJacobianTimes(const CFbIkMatrix& j, const CFbIkMatrix& dq) {
    float out[3] = {0, 0, 0};
    for (int r = 0; r < 3; ++r)
        for (int32_t c = 0; c < j.Cols(); ++c) out[r] += j.Get(r, c) * dq.Get(c, 0);
    return Vector4{out[0], out[1], out[2], 0.0f};
}

}  // namespace

void CFbIkDynamicLinkTree::GetLinearMomentum(Vector4* out) {
    UpdateMassProperties(false);
    *out = DynJacobianTimes(m_linearMomentumJacobian, m_dofVelocity);
}

void CFbIkDynamicLinkTree::GetAngularMomentum(Vector4* out) {
    // Asks for inertia, unlike the linear case, because the angular Jacobian is rebuilt only in
    // that stage.
    UpdateMassProperties(true);
    *out = DynJacobianTimes(m_angularMomentumJacobian, m_dofVelocity);
}

void CFbIkDynamicLinkTree::GetLinkCenterOfMassVelocity(int32_t link, Vector4* linear, Vector4* angular) const {
    const CFbIkDynamicLink* l = GetDynamicLink(link);
    if (l == nullptr) {
        *linear = *angular = Vector4{0, 0, 0, 0};
        return;
    }
    // The point is given in the bone's space, the same one DynLinkCenter takes to world space.
    PointVelocity(link, l->m_localCenterOfMass, linear, angular);
}

void CFbIkDynamicLinkTree::ComputeMomentaFromVelocities(Vector4* linear, Vector4* angular, Vector4* centerOfMass,
                                                        float* totalMass) {
    Vector4 total;
    float mass;
    GetCenterOfMass(&total, &mass);
    *linear = *angular = Vector4{0, 0, 0, 0};
    // Adds up the links one at a time from their own velocities instead of using the momentum
    // Jacobians. Each adds its mass times velocity, that momentum's moment about the body's
    // centre, and its spin.
    for (int32_t i = 0; i < m_linkCount; ++i) {
        const CFbIkDynamicLink* link = GetDynamicLink(i);
        if (link == nullptr) continue;
        Vector4 v, w;
        GetLinkCenterOfMassVelocity(i, &v, &w);
        const Vector4 c = DynLinkCenter(m_pose, link);
        const Vector4 p = FbIkScale(v, link->m_mass);
        *linear = FbIkAdd(*linear, p);
        const Quaternion q = m_pose->GetWorldTransform(uint32_t(link->m_bone))->rotation;
        Vector4 iw{0, 0, 0, 0};
        const Vector4 axes[3] = {FbIkRotate(q, Vector4{1, 0, 0, 0}), FbIkRotate(q, Vector4{0, 1, 0, 0}),
                                 FbIkRotate(q, Vector4{0, 0, 1, 0})};
        const float moments[3] = {link->m_principalInertia.x, link->m_principalInertia.y, link->m_principalInertia.z};
        // Applies the inertia without forming a tensor: the angular velocity is split along the
        // principal axes, each part scaled by its moment and put back. With moments 1, 2, 3, an
        // unrotated bone and w = (0, 0, 4) this gives (0, 0, 12).
        for (int k = 0; k < 3; ++k) iw = FbIkAdd(iw, FbIkScale(axes[k], moments[k] * FbIkDot3(axes[k], w)));
        *angular = FbIkAdd(*angular, FbIkAdd(FbIkCross(FbIkSub(c, total), p), iw));
    }
    *centerOfMass = total;
    *totalMass = mass;
}

void CFbIkDynamicLinkTree::ComputeMomenta(Vector4 out[4]) {
    Vector4 c;
    float m;
    // The first two results come from summing the links and the last two from the Jacobians,
    // linear before angular in both pairs, so the two ways can be compared.
    ComputeMomentaFromVelocities(&out[0], &out[1], &c, &m);
    GetLinearMomentum(&out[2]);
    GetAngularMomentum(&out[3]);
}

bool CFbIkDynamicLinkTree::IsDynamicTargetConverged(const FbIkDynamicTarget* target) {
    if (target == nullptr) {
        // Resets the remembered velocity error to a value far from any ordinary norm, so the next
        // velocity check will not pass by comparison with an old one.
        m_lastVelocityError = 1e20f;
        return false;
    }
    FbIkAxisFrame frame{};
    frame.axes = target->frame;
    frame.axisMask = target->axisMask;
    frame.useFrame = target->useFrame;
    if (target->kind == kFbIkDynamicComPosition) {
        UpdateMassProperties(false);
        const CFbIkDynamicLink* root = GetDynamicLink(0);
        if (root == nullptr) return true;
        const float n = MaskedNorm(frame, FbIkSub(root->m_subtreeCenterOfMass, target->value));
        // Converged means that the error has stopped changing between calls, not that it is small:
        // 5.000 followed by 4.995 passes, though the centre is still about 5 away. The remembered
        // error belongs to the tree, not to the target.
        const bool converged = std::fabs(n - m_lastComError) <= 0.01f;
        m_lastComError = n;
        return converged;
    }
    if (target->kind == kFbIkDynamicComVelocity) {
        const float n = MaskedNorm(frame, Vector4{target->velocity.x, target->velocity.y, target->velocity.z, 0.0f});
        const bool converged = std::fabs(n - m_lastVelocityError) <= 0.5f;
        m_lastVelocityError = n;
        return converged;
    }
    // The momentum kinds have no test of their own and count as converged.
    return true;
}

void CFbIkDynamicLinkTree::SetSolveTargets(const FbIkTarget* targets, uint32_t count, const FbIkDynamicTarget* dynamic,
                                           int32_t dynamicCount) {
    SetTargets(targets, count);
    // Only the pointer is kept, so the array must stay alive and unchanged until the solve that
    // reads it is done.
    m_dynamicTargets = dynamic;
    m_dynamicTargetCount = dynamicCount;
}

void CFbIkDynamicLinkTree::SolveAsync(const FbIkTarget* targets, uint32_t count, const FbIkDynamicTarget* dynamic,
                                      int32_t dynamicCount) {
    SetSolveTargets(targets, count, dynamic, dynamicCount);
    KickSolver();
}

bool CFbIkDynamicLinkTree::Update() {
    // A dynamic tree only ever takes its own lock.
    if (m_mutex != nullptr) m_mutex->Lock();
    const bool ok = RunDynamicIterations(m_targets, m_targetCount, m_dynamicTargets, m_dynamicTargetCount);
    if (m_mutex != nullptr) m_mutex->Unlock();
    return ok;
}

bool CFbIkDynamicLinkTree::RunDynamicIterations(const FbIkTarget* targets, uint32_t count,
                                                const FbIkDynamicTarget* dynamic, int32_t dynamicCount) {
    // The rows hold only for the pose they were built from, so every pass builds them again. A
    // failed pass ends the loop, and nothing here undoes the passes before it.
    for (int32_t iteration = 0; iteration < m_iterationCount; ++iteration)
        if (!RunDynamicOnce(targets, count, dynamic, dynamicCount)) return false;
    return true;
}

bool CFbIkDynamicLinkTree::RunDynamicOnce(const FbIkTarget* targets, uint32_t count, const FbIkDynamicTarget* dynamic,
                                          int32_t dynamicCount) {
    // The ordinary rows come first and the dynamic ones are appended to them, so that Step weighs
    // both kinds against each other in one system.
    BuildRows(targets, count);
    AddDynamicRows(dynamic, dynamicCount);
    // Every target's axes count, whatever its kind.
    uint32_t rows = 0;
    for (int32_t i = 0; i < dynamicCount; ++i) rows += DynMaskBits(dynamic[i].axisMask);
    m_dynamicRowCount = rows;
    const bool ok = Step();
    OnPoseModified();
    return ok;
}

bool CFbIkDynamicLinkTree::AddDynamicRows(const FbIkDynamicTarget* dynamic, int32_t count) {
    bool withInertia = false;
    // One angular momentum target is enough to need the inertia stage. Updating once for the whole
    // list lets the target functions use the Jacobians directly.
    for (int32_t i = 0; i < count; ++i) withInertia = withInertia || dynamic[i].kind == kFbIkDynamicAngularMomentum;
    UpdateMassProperties(withInertia);
    for (int32_t i = 0; i < count; ++i) {
        bool ok = true;
        switch (dynamic[i].kind) {
            case kFbIkDynamicComPosition: ok = AddComPositionTarget(dynamic[i], m_timeStep); break;
            case kFbIkDynamicComVelocity: ok = AddComVelocityTarget(dynamic[i]); break;
            case kFbIkDynamicLinearMomentum: ok = AddLinearMomentumTarget(dynamic[i]); break;
            case kFbIkDynamicAngularMomentum: ok = AddAngularMomentumTarget(dynamic[i]); break;
            // An unknown kind adds no rows and is not a failure.
            default: break;
        }
        if (!ok) return false;
    }
    return true;
}

bool CFbIkDynamicLinkTree::AddMomentumRows(const FbIkDynamicTarget& target, const CFbIkMatrix& jacobian,
                                           const Vector4& value, float w) {
    // Appends one equation per chosen axis, asking that the weighted Jacobian times the joint
    // velocities equal the weighted value, less what m_dofBias already contributes.
    const int32_t count = int32_t(DynMaskBits(target.axisMask));
    int32_t first = 0;
    if (!AddRows(count, &first)) return false;
    m_jacobianScratch.SetZero();
    for (int32_t c = 0; c < m_dofCount; ++c) {
        const Vector4 j{jacobian.Get(0, c), jacobian.Get(1, c), jacobian.Get(2, c), 0.0f};
        // The scratch matrix gets the plain column in world axes; the solver's matrix gets the
        // weighted one, either projected on the target's frame or picked by the mask.
        m_jacobianScratch.SetColumn3(0, c, j);
        const Vector4 wj = FbIkScale(j, w);
        if (target.useFrame != 0)
            m_jacobian.WriteProjectedColumn(first, c, target.axisMask, target.frame, wj);
        else
            m_jacobian.WriteMaskedColumn(first, c, target.axisMask, wj);
    }
    float b[3];
    // The rows just written already carry the weight, so the bias term comes out weighted and only
    // the wanted value is multiplied by w below.
    m_jacobian.RowDotMasked(first, m_dofBias, target.axisMask, b);
    const float parts[3] = {value.x, value.y, value.z};
    int32_t row = first;
    for (int k = 0; k < 3; ++k) {
        if ((target.axisMask & (1u << k)) == 0) continue;
        const float* axis = target.frame.m[k];
        const float v = target.useFrame != 0 ? axis[0] * value.x + axis[1] * value.y + axis[2] * value.z : parts[k];
        // Rows are packed while b is indexed by axis: mask 5 writes x to the first row with b[0]
        // and z to the second with b[2].
        m_taskVelocity.Set(row++, 0, w * v - b[k]);
    }
    return true;
}

namespace {

Vector4 DynLimitSpeed(const Vector4& v, float max) {
    // A limit of zero or less means no limit. With a limit of 2, (3, 0, 4) has length 5 and
    // becomes (1.2, 0, 1.6), so the direction is kept.
    const float len = FbIkLength3(v);
    if (max > 0.0f && len > max) return FbIkScale(v, max / len);
    return Vector4{v.x, v.y, v.z, 0.0f};
}

}  // namespace

bool CFbIkDynamicLinkTree::AddComPositionTarget(const FbIkDynamicTarget& target, float dt) {
    UpdateMassProperties(false);
    const CFbIkDynamicLink* root = GetDynamicLink(0);
    if (root == nullptr) return false;
    FbIkDynamicTarget copy = target;
    copy.kind = kFbIkDynamicComVelocity;
    // Asks for the speed that closes the gain's share of the gap within one step: 0.1 away with
    // gain 0.5 and dt 0.05 gives 0.5 / 0.05 x 0.1 = 1. The speed cap is applied afterwards, to the
    // value with the gain in it. The time step must not be zero.
    copy.velocity = FbIkScale(FbIkSub(target.value, root->m_subtreeCenterOfMass), target.gain / dt);
    return AddComVelocityTarget(copy);
}

bool CFbIkDynamicLinkTree::AddComVelocityTarget(const FbIkDynamicTarget& target) {
    const CFbIkDynamicLink* root = GetDynamicLink(0);
    if (root == nullptr) return false;
    const Vector4 v = DynLimitSpeed(target.velocity, m_maxLinearSpeed);
    // Dividing by the heaviest link's mass keeps the size of these rows from growing with the
    // masses in the table, so that weights compare with those of other rows.
    const float w = m_invMaxLinkLength * target.weight * m_invMaxLinkMass;
    // The linear Jacobian gives momentum, so the wanted velocity is multiplied by the mass of the
    // root's subtree.
    return AddMomentumRows(target, m_linearMomentumJacobian, FbIkScale(v, root->m_subtreeMass), w);
}

bool CFbIkDynamicLinkTree::AddLinearMomentumTarget(const FbIkDynamicTarget& target) {
    const CFbIkDynamicLink* root = GetDynamicLink(0);
    if (root == nullptr) return false;
    Vector4 c;
    float unused;
    GetCenterOfMass(&c, &unused);
    // The target's value is a position here. The speed that would close the whole gap in one step
    // is capped first and scaled by the gain later, the reverse of the order for a position
    // target.
    const Vector4 v = DynLimitSpeed(FbIkScale(FbIkSub(target.value, c), 1.0f / m_timeStep), m_maxLinearSpeed);
    Vector4 p;
    GetLinearMomentum(&p);
    const float m = root->m_subtreeMass;
    const Vector4 wanted = FbIkScale(target.velocity, m);
    // Moves the current momentum toward the wanted one by momentumGain and adds a pull toward the
    // target position. With momentumGain 1 the current momentum cancels out; with 0 it is kept and
    // only the pull changes it.
    const Vector4 value = FbIkAdd(FbIkAdd(p, FbIkScale(FbIkSub(wanted, p), target.momentumGain)),
                                  FbIkScale(v, target.gain * m));
    const float w = m_invMaxLinkLength * target.weight * m_invMaxLinkMass;
    return AddMomentumRows(target, m_linearMomentumJacobian, value, w);
}

bool CFbIkDynamicLinkTree::AddAngularMomentumTarget(const FbIkDynamicTarget& target) {
    // Angular momentum has one more unit of length than linear momentum, hence the second length
    // factor.
    const float w = m_invMaxLinkLength * m_invMaxLinkLength * target.weight * m_invMaxLinkMass;
    // The value is the wanted angular momentum itself, about the body's centre of mass, and no
    // speed cap applies to it.
    return AddMomentumRows(target, m_angularMomentumJacobian, target.value, w);
}

}  // namespace fzgl
