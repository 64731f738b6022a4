#pragma once
// Geometry a feature word names on a placed mesh or hull: a face's three vertices (ids
// from the data's triangle table) with the face normal, an edge's two, a vertex; a hull
// also names a face by three vertex ids. Vertices world (w 1), normal unit (zero unless
// a face). Answers the vertex count, 0 for a word naming nothing in the data.

#include <cstdint>

#include "engine/collision/CollisionData.h"

namespace fzgl {

int GetMeshFeatureGeometry(Vector4 outVertices[4], uint16_t outIds[4], Vector4* outNormal, float* outRadius,
                           const S_SHAPE_INSTANCE& mesh, uint64_t feature);
int GetConvexFeatureGeometry(Vector4 outVertices[4], uint16_t outIds[4], Vector4* outNormal, float* outRadius,
                             const S_SHAPE_INSTANCE& hull, uint64_t feature);

}  // namespace fzgl
