#pragma once
// Pieces of a pair's contact set: the geometry the clipping and refresh use, dropping
// repeated feature pairs, and choosing the at most five contacts a pair keeps.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

class CCollisionShape;
class CPhysContactConstraint;
class CPhysContactGraph;
class CPhysScene;
struct S_FEATURE_GEOMETRY_QUERY;
struct S_PHYS_CONTACT_DESC;
struct S_PHYS_CONTACT_RECORD;
struct S_PHYS_GRAPH_EDGE;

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

// What GenerateContacts answers when a contact link or contact cannot be made.
inline constexpr uint64_t kPhysGenerateFailed = 0xFFFFFFFFu;
// Scratch records of one pair's generation.
inline constexpr uint32_t kManifoldScratch = 33;

// The pair's new contacts from its narrow test, merged with the persistent ones,
// refreshed and reduced to five; 0, or kPhysGenerateFailed (the pair's new link undone).
uint64_t GenerateContacts(CPhysContactGraph* graph, S_PHYS_CONTACT_RECORD* pair);
// The narrow test's contact with its two feature ids, deepest first; false when the
// shapes do not touch.
bool NarrowContactRecord(const S_PHYS_CONTACT_RECORD* pair, S_PHYS_CONTACT_DESC* out);
// A lone triangle or a face without a normal is no reference: the pair then keeps the
// narrow test's own point.
bool HasReferenceFace(const CCollisionShape* a, const CCollisionShape* b, const S_PHYS_CONTACT_DESC& narrow);
// Clipped points of a face (or edge) against a face; the face is the reference. Answers
// 0 when neither side is a face of three or more corners.
uint32_t ClipFeatures(const CCollisionShape* a, const CCollisionShape* b, float tolerance,
                      const S_PHYS_CONTACT_DESC& narrow, S_PHYS_CONTACT_DESC* out);
// B's polygon clipped by A's side planes; records carry A's feature in key 1.
uint32_t ClipPolygon(const S_FEATURE_GEOMETRY_QUERY& a, const S_FEATURE_GEOMETRY_QUERY& b, float tolerance,
                     S_PHYS_CONTACT_DESC* out);
// Both features rounded segments lying within a degree of parallel.
bool ParallelSegments(const S_PHYS_CONTACT_DESC& narrow, const CCollisionShape* a, const CCollisionShape* b,
                      S_FEATURE_GEOMETRY_QUERY* ga, S_FEATURE_GEOMETRY_QUERY* gb);
// The two ends of the overlap of two parallel rounded segments (0 to 2 records).
uint32_t SegmentContacts(const S_FEATURE_GEOMETRY_QUERY& ga, const S_FEATURE_GEOMETRY_QUERY& gb, float tolerance,
                         S_PHYS_CONTACT_DESC* out);
// Records matched to the link's contacts by both feature ids; the rest become new
// contacts at the head of the link.
void MergeContacts(S_PHYS_GRAPH_EDGE* link, CPhysScene* scene, S_PHYS_CONTACT_DESC* records, uint32_t count);
// Contacts no record touched are recomputed from their features at the current poses.
void RefreshContacts(S_PHYS_GRAPH_EDGE* link, float tolerance);
// Keeps at most five valid contacts; answers how many remain.
uint32_t ReduceContacts(S_PHYS_GRAPH_EDGE* link, CPhysScene* scene);

}  // namespace fzgl
