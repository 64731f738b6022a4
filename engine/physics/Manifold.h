#pragma once
// Pieces of a pair's contact set: the geometry the clipping and refresh use, dropping
// repeated feature pairs, and choosing the at most five contacts a pair keeps.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

class CPhysContactConstraint;
struct S_PHYS_CONTACT_DESC;

inline constexpr uint32_t kManifoldMaxContacts = 5;

// Two unit vectors perpendicular to the unit normal n; t1 lies in the plane of n's two
// larger components, t2 = n x t1.
void TangentBasis(const Vector4& n, Vector4* t1, Vector4* t2);
// Closest points of the lines P + s dP and Q + t dQ; false for (nearly) parallel lines.
bool LineClosestPoints(const Vector4& p, const Vector4& dp, const Vector4& q, const Vector4& dq, Vector4* onP,
                       Vector4* onQ, float* s, float* t);
// Where P0-P1 crosses the plane through Q with normal n; false when it runs along it.
bool SegmentPlaneIntersection(const Vector4& p0, const Vector4& p1, const Vector4& n, const Vector4& q, float epsilon,
                              Vector4* out);
// Drops every record whose two feature ids an earlier kept record already has.
uint32_t RemoveDuplicates(S_PHYS_CONTACT_DESC* records, uint32_t count);
// Marks the contacts to keep: among the valid ones the extremes of point A along the
// two tangents (turned by pi / 200 about the mean normal, so a square's corners never
// tie) and the deepest. Invalid contacts are never kept. Answers the kept count.
uint32_t SelectManifoldContacts(CPhysContactConstraint* const* contacts, uint32_t count, uint8_t* keep);

}  // namespace fzgl
