// A reported pair's contact set: new points from the touching features, merged with
// the persistent contacts by feature identity, the rest refreshed, five kept.
#include "engine/collision/ContactRecord.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionPairRecords.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/Manifold.h"
#include "engine/physics/ManifoldMath.h"
#include "engine/physics/PairDispatch.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverLinks.h"

namespace fzgl {

namespace {

// Contacts a link can hold between a merge and its reduction: five kept, the scratch
// records new.
constexpr uint32_t kManifoldMaxHeld = kManifoldMaxContacts + kManifoldScratch;

uint32_t ContactsOnLink(const S_PHYS_GRAPH_EDGE* link) { return link != nullptr ? link->constraintCount : 0; }

bool ContactsIsFace(uint8_t kind) { return kind == FEATURE_FACE || kind == FEATURE_HULL_FACE; }

}  // namespace

// Reduces the manifold to its deepest contact, whose feature pair decides how GenerateContacts
// goes on. It returns false and leaves the output untouched when there is no manifold or the
// manifold is empty.
bool NarrowContactRecord(const S_PHYS_CONTACT_RECORD* pair, S_PHYS_CONTACT_DESC* out) {
    // The world's contact job made the manifold, feature ids and all, for this step.
    if (pair->manifold == nullptr) return false;
    const S_CONTACT_MANIFOLD& manifold = *pair->manifold;
    const int count = manifold.count;
    int best = -1;
    float deepest = 0.0f;
    for (int i = 0; i < count && i < 4; ++i) {
        const S_CONTACT& c = manifold.contacts[i];
        // Positive when the points overlap along the normal, negative when there is a gap.
        const float depth = ManifoldDot3(c.normal, c.pointA - c.pointB);
        // The first contact is taken whatever its sign, so a manifold of separated points still
        // gives an answer: depths of -0.03 and -0.01 pick the second. Equal depths keep the
        // earlier one.
        if (best < 0 || depth > deepest) {
            best = i;
            deepest = depth;
        }
    }
    if (best >= 0) {
        const S_CONTACT& c = manifold.contacts[best];
        out->pointA = c.pointA;
        out->pointB = c.pointB;
        out->normal = WithW(c.normal, -deepest);
        out->featureKey1 = c.featureA;
        out->featureKey2 = c.featureB;
        return true;
    }
    return false;
}

// Updates the contact that has the same two feature keys in place, and adds a new one when none
// matches. It must run before RefreshContacts, which uses the touched flags to find the contacts
// that got no point. The records may be changed, since their normals can be turned.
void MergeContacts(S_PHYS_GRAPH_EDGE* link, CPhysScene* scene, S_PHYS_CONTACT_DESC* records, uint32_t count) {
    // Clearing the flags on the whole link first means that whatever stays unset after the loop
    // received no new point.
    ForEachLinkConstraint(link, [](CPhysConstraint* c) {
        auto* contact = static_cast<CPhysContactConstraint*>(c);
        contact->m_isTouched = 0;
        contact->m_isValid = 0;
    });
    S_PHYS_CONTACT_RECORD* pair = link->contactRecord;
    CPhysContactGraph* graph = scene->GetContactGraph();
    for (uint32_t r = 0; r < count; ++r) {
        S_PHYS_CONTACT_DESC& record = records[r];
        // Turns the normal to agree with the step from pointB to pointA, so the depth measured
        // along it is not negative.
        if (ManifoldDot3(record.normal, record.pointA - record.pointB) < 0.0f) record.normal = -record.normal;
        CPhysContactConstraint* match = nullptr;
        ForEachLinkConstraint(link, [&](CPhysConstraint* c) {
            auto* contact = static_cast<CPhysContactConstraint*>(c);
            if (match == nullptr && contact->m_featureKey1 == record.featureKey1 &&
                contact->m_featureKey2 == record.featureKey2)
                match = contact;
        });
        if (match != nullptr) {
            match->m_localAnchorA = WithW(record.pointA, 0.0f);
            match->m_localAnchorB = WithW(record.pointB, 0.0f);
            match->m_normal = record.normal;
            match->m_isTouched = 1;
            match->m_isValid = 1;
            continue;
        }
        if (pair == nullptr) break;
        // The lock is held just for the insertion; the search for a match above runs without it.
        graph->GetContactLock().Enter();
        CPhysContactConstraint* made =
            scene->AddContactConstraintBefore(pair->bodyA, pair->bodyB, link->constraint, record);
        graph->GetContactLock().Leave();
        if (made == nullptr) break;
        made->m_graphLink = link;
        made->m_isTouched = 1;
        made->m_isValid = 1;
        // The new contact goes in front and becomes the head: with head C, records X and Y give Y,
        // X, C. ReduceContacts walks from this head, so leaving it unchanged would hide the new
        // contacts.
        link->constraint = made;
        // The row count is not updated here; ReduceContacts sets it from the contacts that remain.
        ++link->constraintCount;
    }
}

// Keeps the contacts that SelectManifoldContacts marks, destroys the others and rewrites the
// link's head and counts. A result of 0 tells the caller to release the pair.
uint32_t ReduceContacts(S_PHYS_GRAPH_EDGE* link, CPhysScene* scene) {
    CPhysContactConstraint* contacts[kManifoldMaxHeld] = {};
    uint8_t keep[kManifoldMaxHeld];
    uint32_t count = 0;
    // The contacts are gathered before any is destroyed, so the walk does not step through a
    // contact that is gone.
    ForEachLinkConstraint(link, [&](CPhysConstraint* c) {
        if (count < kManifoldMaxHeld) contacts[count++] = static_cast<CPhysContactConstraint*>(c);
    });
    const uint32_t kept = SelectManifoldContacts(contacts, count, keep);
    // The contacts run in list order from the head, so the first kept one leads.
    CPhysConstraint* head = nullptr;
    for (uint32_t i = 0; i < count && head == nullptr; ++i)
        if (keep[i]) head = contacts[i];
    CPhysContactGraph* graph = scene->GetContactGraph();
    graph->GetContactLock().Enter();
    for (uint32_t i = 0; i < count; ++i)
        if (!keep[i]) scene->DestroyContactConstraint(contacts[i]);
    graph->GetContactLock().Leave();
    link->constraint = kept > 0 ? head : nullptr;
    link->constraintCount = kept;
    // Each contact takes three rows, so five contacts give 15.
    link->rowCount = 3 * kept;
    return kept;
}

// Uses the deepest contact's feature kinds to choose between clipping, segment ends and the single
// narrow point. The points are then merged into the pair's link, or a link is created for them,
// and the result is reduced. It returns 0 even when there was nothing to do; kPhysGenerateFailed
// means that a link or its contacts could not be made.
uint64_t GenerateContacts(CPhysContactGraph* graph, S_PHYS_CONTACT_RECORD* pair) {
    CPhysEntity* bodyA = pair->bodyA;
    CPhysEntity* bodyB = pair->bodyB;
    if (bodyA->IsStaticWithoutJoints() || bodyB->IsStaticWithoutJoints()) return 0;
    CPhysScene* scene = graph->GetScene();
    const float tolerance = scene->m_contactTolerance;
    S_PHYS_CONTACT_DESC narrow{};
    // Without a narrow contact the pair's existing link is left as it stands, neither refreshed
    // nor reduced.
    if (!NarrowContactRecord(pair, &narrow)) return 0;
    const uint8_t a = GetFeatureType(narrow.featureKey1);
    const uint8_t b = GetFeatureType(narrow.featureKey2);
    const uint32_t have = ContactsOnLink(pair->link);
    S_PHYS_CONTACT_DESC records[kManifoldScratch];
    uint32_t n = 0;
    bool generated = false;
    // Covers face against face and face against edge in either order. A vertex on a face is not
    // included and ends up in the last branch with its one point.
    const bool faceCase = (ContactsIsFace(a) && (ContactsIsFace(b) || b == FEATURE_EDGE)) ||
                          (a == FEATURE_EDGE && ContactsIsFace(b));
    S_FEATURE_GEOMETRY_QUERY ga{};
    S_FEATURE_GEOMETRY_QUERY gb{};
    if (faceCase) {
        // A link that already holds four contacts gets no new points. With n left at 0 the merge
        // only clears the flags, and RefreshContacts then recomputes the whole set.
        if (have < 4) {
            // No face to clip against (a lone triangle): the narrow point stands.
            if (HasReferenceFace(bodyA->GetShape(), bodyB->GetShape(), narrow)) {
                n = ClipFeatures(bodyA->GetShape(), bodyB->GetShape(), tolerance, narrow, records);
            } else {
                records[0] = narrow;
                n = 1;
            }
            generated = true;
        }
    } else if (ParallelSegments(narrow, bodyA->GetShape(), bodyB->GetShape(), &ga, &gb)) {
        // Parallel segments have at most two contact points, so a link with two is only refreshed.
        if (have < 2) {
            n = SegmentContacts(ga, gb, tolerance, records);
            generated = true;
        }
    } else {
        records[0] = narrow;
        n = RemoveDuplicates(records, 1);
    }
    if (generated && n >= 2) n = RemoveDuplicates(records, n);
    if (pair->link != nullptr) {
        MergeContacts(pair->link, scene, records, n);
        RefreshContacts(pair->link, tolerance);
    } else {
        // Returning before the link is made keeps a pair with no points from getting an empty one.
        if (n == 0) return 0;
        // The link and the pair are pointed at each other under the pair lock. It is released
        // before the contact lock is taken below, so the two are not held together here.
        graph->GetPairLock().Enter();
        S_PHYS_GRAPH_EDGE* link = graph->AddContactEdge(bodyA, bodyB);
        if (link != nullptr) {
            link->contactRecord = pair;
            pair->link = link;
            pair->freshLink = 1;
        }
        graph->GetPairLock().Leave();
        if (link == nullptr) return kPhysGenerateFailed;
        // The same turning of normals that MergeContacts does, needed here because a fresh link
        // does not pass through it.
        for (uint32_t i = 0; i < n; ++i)
            if (ManifoldDot3(records[i].normal, records[i].pointA - records[i].pointB) < 0.0f)
                records[i].normal = -records[i].normal;
        graph->GetContactLock().Enter();
        CPhysContactConstraint* first = scene->AddContactConstraints(bodyA, bodyB, records, n);
        graph->GetContactLock().Leave();
        // The link is already tied to the pair at this point, so the pair is released before the
        // failure is reported.
        if (first == nullptr) {
            graph->ReleasePairContacts(pair);
            return kPhysGenerateFailed;
        }
        // Not the graph's own setter: that one reads the cell past the run.
        link->constraint = first;
        link->constraintCount = n;
        link->rowCount = 3 * n;
        ForEachLinkConstraint(link, [link](CPhysConstraint* c) { c->m_graphLink = link; });
    }
    // Both paths end here, so a fresh link is cut down in the same way as an old one.
    if (ReduceContacts(pair->link, scene) == 0) graph->ReleasePairContacts(pair);
    return 0;
}

}  // namespace fzgl
