#pragma once
// Writes convex-hull ("HLP_") images from the format, with the builder's layout and its
// sampled octant tables (or none), and the hull shapes the tests and benches use.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/MathTypes.h"

namespace collisiontest {

using HullFace = std::array<uint16_t, 3>;

// Centres the vertices on their mean (unless it is within 0.0011920929 of the origin),
// then lays out header, faces, vertices, the eight support-vertex lists and the face
// table, sampling 144 x 144 directions for the tables when asked.
std::vector<uint8_t> WriteHullImage(const std::vector<Vector4>& vertices, const std::vector<HullFace>& faces,
                                    bool buildTables);

// Counter-clockwise seen from outside.
void MakeHullBox(const Vector4& halfExtents, std::vector<Vector4>* vertices, std::vector<HullFace>* faces);
// A prism of n sides around Y (radius, half height).
void MakeHullPrism(uint32_t sides, float radius, float halfHeight, std::vector<Vector4>* vertices,
                   std::vector<HullFace>* faces);
// An icosahedron split `levels` times (12, 42, 162, 642 vertices), pushed onto the sphere.
void MakeHullGeodesicSphere(uint32_t levels, float radius, std::vector<Vector4>* vertices,
                            std::vector<HullFace>* faces);

}  // namespace collisiontest
