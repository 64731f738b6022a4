#pragma once
// Contact cells that carry features: the pair's penetration routine into a contact
// record, then the feature of each side from its point and the normal (negated for B).
// A cell that finds the shapes apart answers false and leaves the record untouched.

#include "engine/collision/ContactRecord.h"

namespace fzgl {

struct S_BOX_SAT_STATE;

bool ContactOrientedBoxCapsule(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_CAPSULE& b);
bool ContactOrientedBoxCylinder(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_CYLINDER& b);
bool ContactCapsuleCapsule(S_CONTACT* out, const S_CAPSULE& a, const S_CAPSULE& b);
bool ContactCylinderCylinder(S_CONTACT* out, const S_CYLINDER& a, const S_CYLINDER& b);
bool ContactCylinderCapsule(S_CONTACT* out, const S_CYLINDER& a, const S_CAPSULE& b);

// Second entries the collision world's tables bind; they only forward.
bool ContactOrientedBoxCapsuleEntry(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_CAPSULE& b);
bool ContactOrientedBoxCylinderEntry(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_CYLINDER& b);
bool ContactCapsuleCapsuleEntry(S_CONTACT* out, const S_CAPSULE& a, const S_CAPSULE& b);
bool ContactCylinderCylinderEntry(S_CONTACT* out, const S_CYLINDER& a, const S_CYLINDER& b);
bool ContactCylinderCapsuleEntry(S_CONTACT* out, const S_CYLINDER& a, const S_CAPSULE& b);

// After a successful overlap test and axis choice: the single contact of the axis of
// least penetration with the features of both boxes. A face axis names the reference
// face itself; the other box, and both boxes of an edge axis, are named by the
// feature the normal selects (direction only). Only (face, vertex), (vertex, face) and
// (edge, edge) keep their type bytes; any other pair is written as faces (type 0, codes
// kept).
void ContactBoxBoxFeatures(S_BOX_SAT_STATE* pair, S_CONTACT* out, const Vector4& centreDifference);
// Entry of the pair tables: overlap test, axis choice and the feature contact.
bool BoxBoxContact(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b);

}  // namespace fzgl
