#pragma once
// Double-precision oracles for the shadow geometry tests: the intersection of two convex
// bodies found independently of the clipper (every vertex where three of the twelve
// planes meet and which lies inside all of them), and seeded random bodies.
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/shadow/Hexahedron.h"

namespace shadowtest {

struct OraclePlane {
    double n[3], d;  // inside when n . p + d >= 0
};

struct OracleBounds {
    bool empty = true;
    double min[3] = {1e300, 1e300, 1e300}, max[3] = {-1e300, -1e300, -1e300};
};

// The six planes of a body, rebuilt in double from its corners (three corners of each face,
// oriented towards the body's centroid), so the oracle does not trust the builders' planes.
inline void OraclePlanesFromCorners(const fzgl::ConvexHexahedron& body, OraclePlane out[6]) {
    double c[8][3], centroid[3] = {0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const double w = body.corner[i].w;
        c[i][0] = body.corner[i].x / w;
        c[i][1] = body.corner[i].y / w;
        c[i][2] = body.corner[i].z / w;
        for (int k = 0; k < 3; ++k) centroid[k] += c[i][k] / 8.0;
    }
    for (int j = 0; j < 6; ++j) {
        const double* a = c[fzgl::kPlaneCorners[j][0]];
        const double* b = c[fzgl::kPlaneCorners[j][1]];
        const double* e = c[fzgl::kPlaneCorners[j][3]];  // the corner opposite a on the face
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {e[0] - a[0], e[1] - a[1], e[2] - a[2]};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& x : n) x /= l;
        double d = -(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]);
        if (n[0] * centroid[0] + n[1] * centroid[1] + n[2] * centroid[2] + d < 0) {
            for (double& x : n) x = -x;
            d = -d;
        }
        out[j] = OraclePlane{{n[0], n[1], n[2]}, d};
    }
}

inline OracleBounds OracleIntersectionBounds(const fzgl::ConvexHexahedron& a, const fzgl::ConvexHexahedron& b) {
    OraclePlane p[12];
    OraclePlanesFromCorners(a, p);
    OraclePlanesFromCorners(b, p + 6);
    OracleBounds r;
    for (int i = 0; i < 12; ++i)
        for (int j = i + 1; j < 12; ++j)
            for (int k = j + 1; k < 12; ++k) {
                const double* n0 = p[i].n;
                const double* n1 = p[j].n;
                const double* n2 = p[k].n;
                const auto cross = [](const double* u, const double* v, double* o) {
                    o[0] = u[1] * v[2] - u[2] * v[1];
                    o[1] = u[2] * v[0] - u[0] * v[2];
                    o[2] = u[0] * v[1] - u[1] * v[0];
                };
                double c12[3], c20[3], c01[3];
                cross(n1, n2, c12);
                cross(n2, n0, c20);
                cross(n0, n1, c01);
                const double det = n0[0] * c12[0] + n0[1] * c12[1] + n0[2] * c12[2];
                if (std::fabs(det) < 1e-9) continue;
                const double r0 = -p[i].d, r1 = -p[j].d, r2 = -p[k].d;
                const double x = (r0 * c12[0] + r1 * c20[0] + r2 * c01[0]) / det;
                const double y = (r0 * c12[1] + r1 * c20[1] + r2 * c01[1]) / det;
                const double z = (r0 * c12[2] + r1 * c20[2] + r2 * c01[2]) / det;
                bool inside = true;
                for (const OraclePlane& q : p)
                    if (q.n[0] * x + q.n[1] * y + q.n[2] * z + q.d < -1e-7) inside = false;
                if (!inside) continue;
                const double v[3] = {x, y, z};
                r.empty = false;
                for (int m = 0; m < 3; ++m) {
                    r.min[m] = std::fmin(r.min[m], v[m]);
                    r.max[m] = std::fmax(r.max[m], v[m]);
                }
            }
    return r;
}

// Bounds of a clip result, each point divided by its w.
inline OracleBounds PointSetBounds(const fzgl::ClipPointSet& set) {
    OracleBounds r;
    for (uint32_t i = 0; i < set.count; ++i) {
        const Vector4& q = set.point[i];
        const double v[3] = {q.x / q.w, q.y / q.w, q.z / q.w};
        r.empty = false;
        for (int m = 0; m < 3; ++m) {
            r.min[m] = std::fmin(r.min[m], v[m]);
            r.max[m] = std::fmax(r.max[m], v[m]);
        }
    }
    return r;
}

// A random rigid box: half extents in [0.2, 2], centre in [-1.5, 1.5]^3.
inline fzgl::OrientedBox RandomOrientedBox(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), size(0.2f, 2.0f), pos(-1.5f, 1.5f);
    float q[4];
    float l = 0;
    do {
        l = 0;
        for (float& x : q) {
            x = unit(rng);
            l += x * x;
        }
    } while (l < 0.01f || l > 1.0f);
    l = std::sqrt(l);
    for (float& x : q) x /= l;
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float rot[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                             {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                             {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
    const float h[3] = {size(rng), size(rng), size(rng)};
    fzgl::OrientedBox b;
    Vector4* axes[3] = {&b.halfAxis0, &b.halfAxis1, &b.halfAxis2};
    for (int k = 0; k < 3; ++k) *axes[k] = Vector4{rot[k][0] * h[k], rot[k][1] * h[k], rot[k][2] * h[k], 0.0f};
    b.centre = Vector4{pos(rng), pos(rng), pos(rng), 1.0f};
    return b;
}

inline fzgl::ConvexHexahedron BodyOfBox(const fzgl::OrientedBox& box) {
    fzgl::ConvexHexahedron body;
    fzgl::BuildHexahedronFromOrientedBox(&body, box);
    fzgl::SetAllMasks(&body);
    return body;
}

inline fzgl::ConvexHexahedron BodyOfAxisBox(Vector4 min, Vector4 max) {
    fzgl::ConvexHexahedron body;
    fzgl::BuildHexahedronFromBox(&body, min, max);
    fzgl::SetAllMasks(&body);
    return body;
}

}  // namespace shadowtest
