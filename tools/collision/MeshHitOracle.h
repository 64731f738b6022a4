#pragma once
// The reference for the mesh hit lists: every triangle of a placed mesh in world space,
// built from the vertex and index lists the image was written from (not from the image),
// so a test can loop over all of them with the pair tests.

#include <vector>

#include "engine/collision/CollisionData.h"
#include "tools/collision/MeshImageWriter.h"

namespace collisiontest {

// In list order; a mirrored placement takes vertices 0, 2, 1. Planes computed.
std::vector<fzgl::S_TRIANGLE> WorldMeshTriangles(const std::vector<Vector4>& vertices,
                                                 const std::vector<MeshTriangleIndices>& triangles,
                                                 const fzgl::S_SHAPE_INSTANCE& instance);

// Same three corners in the same cyclic order, each within tolerance.
bool SameWorldTriangle(const fzgl::S_TRIANGLE& a, const fzgl::S_TRIANGLE& b, float tolerance);

}  // namespace collisiontest
