/*
 * Builds world-space triangles straight from mesh lists and compares triangles corner by corner.
 * The corner order matters in both steps, because it decides which way a computed plane faces.
 */
#include "tools/collision/MeshHitOracle.h"

#include <cmath>

#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"

namespace collisiontest {

std::vector<fzgl::S_TRIANGLE> WorldMeshTriangles(const std::vector<Vector4>& vertices,
                                                 const std::vector<MeshTriangleIndices>& triangles,
                                                 const fzgl::S_SHAPE_INSTANCE& instance) {
    std::vector<fzgl::S_TRIANGLE> out;
    out.reserve(triangles.size());
    // A reflection reverses the winding, so swapping the last two corners turns the normal back to
    // its original side.
    const int order[2][3] = {{0, 1, 2}, {0, 2, 1}};
    const int* o = order[instance.mirrored != 0 ? 1 : 0];
    for (const MeshTriangleIndices& t : triangles) {
        fzgl::S_TRIANGLE w{};
        for (int k = 0; k < 3; ++k) {
            const Vector4& v = vertices[t[o[k]]];
            // The fourth component is 1 so that the translation applies, and it is reset to 0 in
            // the stored corner.
            Vector4 p{v.x, v.y, v.z, 1.0f}, q;
            Vector4Transform(&q, &instance.matrix, &p);
            w.vertex[k] = Vector4{q.x, q.y, q.z, 0.0f};
        }
        fzgl::UpdateTrianglePlane(&w);
        out.push_back(w);
    }
    return out;
}

bool SameWorldTriangle(const fzgl::S_TRIANGLE& a, const fzgl::S_TRIANGLE& b, float tolerance) {
    auto near = [&](const Vector4& p, const Vector4& q) {
        return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance && std::fabs(p.z - q.z) <= tolerance;
    };
    // Tries the three rotations; shift 1 pairs corners 0, 1, 2 of a with 1, 2, 0 of b. Reversed
    // order is not tried.
    for (int shift = 0; shift < 3; ++shift) {
        if (near(a.vertex[0], b.vertex[shift]) && near(a.vertex[1], b.vertex[(shift + 1) % 3]) &&
            near(a.vertex[2], b.vertex[(shift + 2) % 3])) {
            return true;
        }
    }
    return false;
}

}  // namespace collisiontest
