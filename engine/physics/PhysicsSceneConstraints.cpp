/*
 * Makes joints and contact constraints for a scene and takes them apart again. A constraint lives
 * in a block of the joint or contact pool and is linked through a cell of one shared constraint
 * list; the constraint keeps its cell and the cell keeps the constraint. Joints also need an edge
 * in the contact graph, so adding one builds it, links it, then asks for the edge, and unwinds
 * everything if the edge is refused. m_firstJoint and m_jointCount must follow each joint added or
 * destroyed, because BreakJoints walks the joints from them. m_clustersDirty and m_topologyChanged
 * tell the next step what has to be rebuilt.
 */
#include <new>

#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

namespace {

const S_ALLOC_INFO kConstraintAllocInfo{kPhysAllocTag, 0, 0};

// This pair lets AddJoint read the common part of a description whether it is the bare
// S_PHYS_JOINT_DESC or a larger one with a head. Both overloads match the bare type equally well
// and the non-template one wins, so the template's desc.head is not instantiated for it.
const S_PHYS_JOINT_DESC& JointHeadOf(const S_PHYS_JOINT_DESC& desc) { return desc; }
template <typename Desc>
const S_PHYS_JOINT_DESC& JointHeadOf(const Desc& desc) {
    return desc.head;
}

// A constraint built in a block of its pool with a free cell of the constraint list
// holding it, not yet linked; null with nothing kept when either cannot be had.
template <typename Constraint, typename... Args>
Constraint* MakePooledConstraint(CMemoryAllocator& pool, uint64_t blockSize, CPhysRefList& list, PhysCell** cell,
                                 const Args&... args) {
    // The block may be larger than the constraint: AddJoint passes GetLargestJointSize() whatever
    // the joint type, while contacts pass their exact size.
    void* block = pool.Alloc(blockSize, kConstraintAllocInfo);
    if (block == nullptr) return nullptr;
    auto* constraint = new (block) Constraint(args...);
    *cell = list.Allocate();
    // The constructor has already run here, so the way back is the destructor first and the block
    // second.
    if (*cell == nullptr) {
        constraint->~Constraint();
        pool.Free(block);
        return nullptr;
    }
    (*cell)->payload = constraint;
    // With this back link the destroy methods reach the cell from the constraint without searching
    // the list.
    constraint->m_listNode = *cell;
    return constraint;
}

}  // namespace

// Returns null, with the scene as it was, when the bodies do not qualify, memory runs out or the
// graph refuses the edge. The tests on the bodies come before the allocation, so a refused pair
// has nothing to undo.
template <typename Joint, typename Desc>
CPhysJointConstraint* CPhysScene::AddJoint(const Desc& desc) {
    const S_PHYS_JOINT_DESC& head = JointHeadOf(desc);
    CPhysEntity* a = head.bodyA;
    CPhysEntity* b = head.bodyB;
    if (a == nullptr || b == nullptr || a == b) return nullptr;
    if (a->IsStaticWithoutJoints() || b->IsStaticWithoutJoints()) return nullptr;
    if (a->IsImmovable() && b->IsImmovable()) return nullptr;
    // Both ends need a graph node for the edge.
    if (a->m_graphNode == nullptr || b->m_graphNode == nullptr) return nullptr;
    // A pair of bodies carries at most one joint; a second request for the same pair yields null.
    if (CPhysContactGraph::HasJointBetween(a, b)) return nullptr;
    PhysCell* cell = nullptr;
    Joint* joint = MakePooledConstraint<Joint>(m_jointPool, GetLargestJointSize(), m_constraintList, &cell, desc);
    if (joint == nullptr) return nullptr;
    // Kept for the way back: if the edge fails, m_firstJoint has to point at this cell again.
    PhysCell* formerFirst = m_firstJoint;
    m_constraintList.InsertBefore(formerFirst, cell);
    m_firstJoint = cell;
    ++m_jointCount;
    if (m_contactGraph->AddJointEdge(joint) != nullptr) {
        // An enabled edge may not lead into a frozen node.
        for (CPhysEntity* body : {a, b})
            if (body->m_graphNode->sleepingGroup != nullptr)
                m_contactGraph->WakeSleepingGroup(body->m_graphNode->sleepingGroup);
        // RunPhase1 rebuilds the rigid clusters while this flag is set.
        m_clustersDirty = 1;
        m_topologyChanged = 1;
        return joint;
    }
    // The edge was refused. The cell leaves the list before the joint is destroyed, so the list at
    // no time holds a dead payload.
    m_constraintList.Erase(cell);
    m_firstJoint = formerFirst;
    --m_jointCount;
    joint->~Joint();
    m_jointPool.Free(joint);
    return nullptr;
}

CPhysJointConstraint* CPhysScene::AddBallJoint(const S_PHYS_BALL_JOINT_DESC& desc) { return AddJoint<CPhysBallJoint>(desc); }
CPhysJointConstraint* CPhysScene::AddBallJointShort(const S_PHYS_BALL_JOINT_SHORT_DESC& desc) {
    return AddJoint<CPhysBallJoint>(desc);
}
CPhysJointConstraint* CPhysScene::AddFixedJoint(const S_PHYS_FIXED_JOINT_DESC& desc) { return AddJoint<CPhysFixedJoint>(desc); }
CPhysJointConstraint* CPhysScene::AddFixedJointShort(const S_PHYS_JOINT_DESC& desc) { return AddJoint<CPhysFixedJoint>(desc); }
CPhysJointConstraint* CPhysScene::AddFreeJoint(const S_PHYS_JOINT_DESC& desc) { return AddJoint<CPhysFreeJoint>(desc); }
CPhysJointConstraint* CPhysScene::AddHingeJoint(const S_PHYS_HINGE_JOINT_DESC& desc) { return AddJoint<CPhysHingeJoint>(desc); }
CPhysJointConstraint* CPhysScene::AddHingeJointShort(const S_PHYS_HINGE_JOINT_SHORT_DESC& desc) {
    return AddJoint<CPhysHingeJoint>(desc);
}
CPhysJointConstraint* CPhysScene::AddRigidJoint(const S_PHYS_JOINT_DESC& desc) { return AddJoint<CPhysRigidJoint>(desc); }
CPhysJointConstraint* CPhysScene::AddUniversalJoint(const S_PHYS_UNIVERSAL_JOINT_DESC& desc) {
    return AddJoint<CPhysUniversalJoint>(desc);
}

// The clusters of both bodies are dissolved whether or not a joint came back. rigidCluster is read
// afresh for each body, after the first body's cluster has been dealt with.
CPhysJointConstraint* CPhysScene::AddRigidJointAndDissolve(const S_PHYS_JOINT_DESC& desc) {
    CPhysJointConstraint* joint = AddRigidJoint(desc);
    for (CPhysEntity* body : {desc.bodyA, desc.bodyB})
        if (body != nullptr && body->m_graphNode != nullptr && body->m_graphNode->rigidCluster != nullptr)
            m_contactGraph->DissolveRigidCluster(body->m_graphNode->rigidCluster);
    return joint;
}

// A null neighbour puts the contact at the front of the list. No graph edge is made here, and null
// means that the block or the cell could not be had.
CPhysContactConstraint* CPhysScene::AddContactConstraintBefore(CPhysEntity* bodyA, CPhysEntity* bodyB,
                                                               CPhysConstraint* neighbour,
                                                               const S_PHYS_CONTACT_DESC& desc) {
    PhysCell* cell = nullptr;
    auto* contact = MakePooledConstraint<CPhysContactConstraint>(m_contactPool, sizeof(CPhysContactConstraint),
                                                                 m_constraintList, &cell, bodyA, bodyB, desc);
    if (contact == nullptr) return nullptr;
    m_constraintList.InsertBefore(neighbour != nullptr ? neighbour->m_listNode : m_constraintList.First(), cell);
    return contact;
}

// Each contact goes in front of the one before, so the list holds them in reverse: three
// descriptions end up as 2, 1, 0, and the contact of descs[2] is returned. A count of zero returns
// null, just as a failure does.
CPhysContactConstraint* CPhysScene::AddContactConstraints(CPhysEntity* bodyA, CPhysEntity* bodyB,
                                                          const S_PHYS_CONTACT_DESC* descs, uint32_t count) {
    CPhysContactConstraint* newest = nullptr;
    uint32_t made = 0;
    for (uint32_t i = 0; i < count; ++i) {
        PhysCell* position = newest != nullptr ? newest->m_listNode : m_constraintList.First();
        PhysCell* cell = nullptr;
        auto* contact = MakePooledConstraint<CPhysContactConstraint>(m_contactPool, sizeof(CPhysContactConstraint),
                                                                     m_constraintList, &cell, bodyA, bodyB, descs[i]);
        if (contact == nullptr) {
            // Undo this call's constraints, newest first through the following cells.
            PhysCell* c = newest != nullptr ? newest->m_listNode : nullptr;
            // If the third contact fails, made is 2: the walk starts at contact 1 and Erase hands
            // over the cell of contact 0. The payload is read before Erase, since the cell is
            // given up there.
            for (uint32_t k = 0; k < made; ++k) {
                auto* undo = static_cast<CPhysContactConstraint*>(c->payload);
                c = m_constraintList.Erase(c);
                undo->~CPhysContactConstraint();
                m_contactPool.Free(undo);
            }
            return nullptr;
        }
        m_constraintList.InsertBefore(position, cell);
        newest = contact;
        ++made;
    }
    return newest;
}

// Destroys up to count constraints in list order from first, joints and contacts mixed, and stops
// early at the end of the list. A null first does nothing.
void CPhysScene::DestroyConstraints(CPhysConstraint* first, uint32_t count) {
    PhysCell* cell = first != nullptr ? first->m_listNode : nullptr;
    for (uint32_t i = 0; i < count && cell != nullptr && cell != m_constraintList.End(); ++i) {
        auto* constraint = static_cast<CPhysConstraint*>(cell->payload);
        if (constraint->IsJoint()) {
            auto* joint = static_cast<CPhysJointConstraint*>(constraint);
            // The listener is called before the destructor, so it still receives a whole joint.
            if (m_onJointRemoved != nullptr) m_onJointRemoved(joint);
            joint->~CPhysJointConstraint();
            m_jointPool.Free(joint);
            --m_jointCount;
            m_clustersDirty = 1;
        } else {
            constraint->~CPhysConstraint();
            m_contactPool.Free(constraint);
        }
        // Compared before Erase gives up the cell. If the first joint goes, the cell after it
        // takes its place, so m_firstJoint does not keep pointing at an erased cell.
        const bool wasFirstJoint = cell == m_firstJoint;
        PhysCell* following = m_constraintList.Erase(cell);
        if (wasFirstJoint) m_firstJoint = following;
        cell = following;
    }
}

// The cell is fetched first because m_listNode cannot be read once the contact is destroyed and
// its block freed.
void CPhysScene::DestroyContactConstraint(CPhysContactConstraint* contact) {
    PhysCell* cell = contact->m_listNode;
    contact->~CPhysContactConstraint();
    m_contactPool.Free(contact);
    if (cell != nullptr) m_constraintList.Erase(cell);
}

// RunPhase1 calls this after its last cluster rebuild, so the node list walked here belongs to the
// current clusters.
void CPhysScene::RemoveClusterContacts() {
    for (PhysCell* c = m_rigidClusterNodeList.First(); c != m_rigidClusterNodeList.End(); c = c->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
        if (node->contactEdgeCount > 0) m_contactGraph->RemoveContactsOfNode(node);
    }
}

// A joint without an edge leaves the scene and its topology flag untouched.
void CPhysScene::RemoveJointEdge(CPhysJointConstraint* joint) {
    S_PHYS_GRAPH_EDGE* edge = CPhysContactGraph::GetJointEdge(joint);
    if (edge == nullptr) return;
    m_contactGraph->RemoveEdge(nullptr, edge->edgeCell, true, true);
    m_topologyChanged = 1;
}

}  // namespace fzgl
