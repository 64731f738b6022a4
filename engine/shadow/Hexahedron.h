#pragma once
// Convex bodies of eight corners and six faces (camera frusta, caster and receiver boxes,
// boxes carried through a projection) and their intersection into a cloud of at most 48
// points: the corners of each body inside the other and the crossings of each body's
// edges with the other's faces. Callers only ever take bounds of the cloud, never faces.
// A point is inside a face when its distance is >= 0 (a full 4-component product, so a
// corner carried through a projection with w near 0 stands for a point at infinity).
#include <cstdint>

#include "engine/shadow/ShadowTypes.h"

namespace fzgl {

// The four corners on each plane; each edge's corners and the two planes meeting at it.
inline constexpr uint8_t kPlaneCorners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
inline constexpr uint8_t kHexahedronEdges[12][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {4, 5}, {6, 7},
                                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
inline constexpr uint8_t kEdgePlanePairs[12][2] = {{0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 2}, {1, 3},
                                                   {1, 4}, {1, 5}, {2, 4}, {2, 5}, {3, 4}, {3, 5}};
inline constexpr uint32_t kPlaneBits[6] = {1, 2, 4, 8, 16, 32};

// Corner builders (no planes).
void MakeBoxCorners(Vector4 corners[8], const Vector4& min, const Vector4& max);
// Corners of the box carried through matrix, undivided (w as the product gives it).
void TransformBoxCorners(Vector4 corners[8], const Vector4& min, const Vector4& max, const Matrix44& matrix);
void MakeOrientedBoxCorners(Vector4 corners[8], const OrientedBox& box);

// Body builders; none touches the masks (callers set them, usually with SetAllMasks).
void BuildHexahedronFromBox(ConvexHexahedron* body, const Vector4& min, const Vector4& max);
// The half axes must be non-zero.
void BuildHexahedronFromOrientedBox(ConvexHexahedron* body, const OrientedBox& box);
void BuildHexahedronFromTransformedBox(ConvexHexahedron* body, const OrientedBox& box, const Matrix44& matrix);
// Planes 0-5: left, right, bottom, top, near, far; forward must be unit length.
void BuildHexahedronFromFrustum(ConvexHexahedron* body, const Vector4& position, const Vector4& forward,
                                const Vector4& up, const Vector4& right, float near, float far, float tanX,
                                float tanY);
// The same from a basis (rows right, up, forward, position).
void BuildHexahedronFromBasis(ConvexHexahedron* body, const Matrix44& basis, float near, float far, float tanX,
                              float tanY);
void BuildHexahedronFromBasisExtent(ConvexHexahedron* body, const Matrix44& basis, const PerspectiveExtent& extent);
// A box of a post-projective space carried back: corners through cornerMatrix (divided by
// w unless w is near 0), planes through planeMatrix (renormalised unless degenerate).
void BuildHexahedronFromMappedBox(ConvexHexahedron* body, const Vector4& min, const Vector4& max,
                                  const Matrix44& cornerMatrix, const Matrix44& planeMatrix);
void MakePlaneFromNormalAndPoint(Vector4* plane, const Vector4& point, const Vector4& normal);
// Also derives the corner and edge masks: corners on a disabled plane and edges not
// between two enabled planes are switched off.
void SetHexahedronPlaneMask(ConvexHexahedron* body, uint32_t planeMask);
inline void SetAllMasks(ConvexHexahedron* body) {
    body->planeMask = kAllPlanes;
    body->edgeMask = kAllEdges;
    body->cornerMask = kAllCorners;
}

// Tests.
bool IsInsideOtherPlanes(const ConvexHexahedron& body, const Vector4& point, int skipPlane);
// 2 when the box straddles the plane, 0 when wholly on the inner side (touching counts),
// 1 when wholly outside.
int ClassifyOrientedBoxAgainstPlane(const Vector4& plane, const OrientedBox& box);

// Accessors of the clip records.
inline float GetClipDistance(const HexahedronClipRecord& r, int corner, int plane) {
    return r.corner[corner].distance[plane];
}
inline bool IsSameSideOfPlane(const HexahedronClipRecord& r, int a, int b, int plane) {
    return ((r.corner[a].outcode ^ r.corner[b].outcode) & kPlaneBits[plane]) == 0;
}
inline bool IsCornerValid(const ConvexHexahedron& body, int corner) { return (body.cornerMask >> corner) & 1u; }
inline bool IsEdgeEnabled(const ConvexHexahedron& body, int edge) { return (body.edgeMask >> edge) & 1u; }
inline bool IsPlaneEnabled(const ConvexHexahedron& body, int plane) { return (body.planeMask >> plane) & 1u; }
inline bool IsCornerInsideAll(const HexahedronClipRecord& r, int corner) {
    return IsCornerValid(*r.body, corner) && r.corner[corner].outcode == kAllPlanes;
}
void InitClipRecord(HexahedronClipRecord* record, const ConvexHexahedron* body);
inline void ClearPointSet(ClipPointSet* set) { set->count = 0; }

// Unmasked: every corner finite; appends to set (the caller zeroes count first).
void IntersectHexahedra(ClipPointSet* set, const ConvexHexahedron& a, const ConvexHexahedron& b);
// Masked: restarts the set from 0.
void IntersectMaskedHexahedra(ClipPointSet* set, const ConvexHexahedron& a, const ConvexHexahedron& b);
// The steps of the masked variant.
void ComputeCrossOutcodes(HexahedronClipRecord* a, HexahedronClipRecord* b);
bool ClipMaskedEdge(const HexahedronClipRecord& edgeBody, int edge, const HexahedronClipRecord& planeBody, int plane,
                    Vector4* point);
// The edge read as a ray from the valid corner through the corner at infinity.
bool ClipHalfOpenEdge(const HexahedronClipRecord& edgeBody, int validCorner, int otherCorner,
                      const HexahedronClipRecord& planeBody, int plane, Vector4* point);

}  // namespace fzgl
