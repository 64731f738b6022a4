/*
 * Turns a vertex list and a triangle list into one flat byte image, and generates boxes, prisms
 * and spheres to feed it. The generators fill the caller's vectors, which can go straight into the
 * writer. The writer first gathers the octant lists, then derives byte offsets from the list
 * sizes, and then allocates a zeroed buffer and fills fields in place. The lists must therefore be
 * complete before the first offset is computed. Vertex numbers are 16 bits wide throughout, which
 * bounds the size of a hull.
 */
#include "tools/collision/HullImageWriter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "tools/collision/ImageBytes.h"

namespace collisiontest {

namespace {

// Packs the three signs into 0 to 7, one bit per axis. A zero component counts as negative: (1, 0,
// -1) gives 1 and (-1, 2, 3) gives 6.
uint32_t HullOctantOf(const Vector4& d) { return (d.z > 0.0f ? 4u : 0u) + (d.y > 0.0f ? 2u : 0u) + (d.x > 0.0f ? 1u : 0u); }

// The position from lower_bound is both the insertion place and the duplicate test, so a list
// stays ascending and unique however often the sampling finds the same index.
void InsertSorted(std::vector<uint16_t>& list, uint16_t v) {
    const auto at = std::lower_bound(list.begin(), list.end(), v);
    if (at == list.end() || *at != v) list.insert(at, v);
}

}  // namespace

// Needs at least one vertex, because the mean divides by the count. The shift is applied to a
// copy, so the caller's vertices keep their position.
std::vector<uint8_t> WriteHullImage(const std::vector<Vector4>& input, const std::vector<HullFace>& faces,
                                    bool buildTables) {
    std::vector<Vector4> v = input;
    Vector4 c{0, 0, 0, 0};
    for (const Vector4& p : v) c = Vector4{c.x + p.x, c.y + p.y, c.z + p.z, 0};
    const float inv = 1.0f / static_cast<float>(v.size());
    c = Vector4{c.x * inv, c.y * inv, c.z * inv, 0};
    const float e = 0.0011920929f;
    const bool nearOrigin = c.x > -e && c.x < e && c.y > -e && c.y < e && c.z > -e && c.z < e;
    // The rays below start at the origin, so the origin has to lie inside the hull. A mean within
    // e is not subtracted, but it is still stored at offset 64.
    if (!nearOrigin) {
        for (Vector4& p : v) p = Vector4{p.x - c.x, p.y - c.y, p.z - c.z, 0};
    }

    std::vector<uint16_t> vertexLists[8], faceLists[8];
    if (buildTables) {
        // The step is 2 pi / 144. Because b also runs over a full circle, the directions cover the
        // sphere twice: (a, b) and (a + pi, pi - b) give the same d. InsertSorted absorbs the
        // repeats.
        const float step = 0.043633234f;
        for (float a = 0.0f; a < 6.2831855f; a += step) {
            for (float b = 0.0f; b < 6.2831855f; b += step) {
                float sa, ca, sb, cb;
                SinCos(a, &sa, &ca);
                SinCos(b, &sb, &cb);
                const Vector4 d{ca * cb, sb, sa * cb, 0};
                const uint32_t k = HullOctantOf(d);
                uint32_t best = 0;
                float bestDot = -FLT_MAX;
                for (uint32_t i = 0; i < v.size(); ++i) {
                    const float dot = v[i].x * d.x + v[i].y * d.y + v[i].z * d.z;
                    // The strict comparison lets the lowest index win a tie, for example when d is
                    // perpendicular to a box face.
                    if (dot > bestDot) {
                        bestDot = dot;
                        best = i;
                    }
                }
                InsertSorted(vertexLists[k], static_cast<uint16_t>(best));
                const fzgl::S_RAY ray{Vector4{0, 0, 0, 0}, d};
                for (uint32_t f = 0; f < faces.size(); ++f) {
                    fzgl::S_TRIANGLE t{{v[faces[f][0]], v[faces[f][1]], v[faces[f][2]]}, {}};
                    fzgl::UpdateTrianglePlane(&t);
                    const Vector4& n = t.plane.nd;
                    // Seen from inside, a ray leaves through a face whose normal points along d.
                    // Faces turned the other way are dropped before the hit test, which relies on
                    // outward winding.
                    if (n.x * d.x + n.y * d.y + n.z * d.z < 0.0f) continue;
                    if (fzgl::RayHitsTriangle(t, ray)) InsertSorted(faceLists[k], static_cast<uint16_t>(f));
                }
            }
        }
    }

    const size_t F = faces.size(), V = v.size();
    // Rounds the end of the faces up to 16 bytes. A box with 12 faces ends at 80 + 72 = 152, so
    // its vertices start at 160 and its vertex lists at 160 + 128 = 288.
    const size_t vertexAt = (80 + 15 + 6 * F) / 16 * 16;
    size_t listAt = vertexAt + 16 * V;
    size_t vertexListAt[8];
    for (int k = 0; k < 8; ++k) {
        vertexListAt[k] = listAt;
        listAt += 2 * vertexLists[k].size();
    }
    // The table has eight entries of 4 bytes, hence the 32, followed directly by the face lists.
    // Its space is reserved even when the lists are empty.
    const size_t tableAt = (listAt + 15) / 16 * 16;
    size_t total = tableAt + 32;
    for (int k = 0; k < 8; ++k) total += 2 * faceLists[k].size();
    std::vector<uint8_t> out(total, 0);
    std::memcpy(out.data(), "HLP_", 4);
    PutImageU32(out, 4, 51);
    PutImageU32(out, 12, static_cast<uint32_t>(total));
    PutImageU32(out, 16, static_cast<uint32_t>(F));
    PutImageU32(out, 20, 80);
    PutImageU32(out, 24, static_cast<uint32_t>(V));
    // This offset and those of the lists and the table are 16-bit fields. PutImageU16 keeps the
    // low 16 bits, so these sections must start below 65536.
    PutImageU16(out, 28, static_cast<uint32_t>(vertexAt));
    PutImageU16(out, 30, faceLists[0].empty() ? 0u : static_cast<uint32_t>(tableAt));
    for (int k = 0; k < 8; ++k) {
        PutImageU16(out, 32 + 4 * k, static_cast<uint32_t>(vertexListAt[k]));
        PutImageU16(out, 34 + 4 * k, static_cast<uint32_t>(vertexLists[k].size()));
        for (size_t i = 0; i < vertexLists[k].size(); ++i) PutImageU16(out, vertexListAt[k] + 2 * i, vertexLists[k][i]);
    }
    PutImageF32(out, 64, c.x);
    PutImageF32(out, 68, c.y);
    PutImageF32(out, 72, c.z);
    PutImageF32(out, 76, c.w);
    for (size_t f = 0; f < F; ++f) {
        for (int j = 0; j < 3; ++j) PutImageU16(out, 80 + 6 * f + 2 * j, faces[f][j]);
    }
    for (size_t i = 0; i < V; ++i) {
        PutImageF32(out, vertexAt + 16 * i, v[i].x);
        PutImageF32(out, vertexAt + 16 * i + 4, v[i].y);
        PutImageF32(out, vertexAt + 16 * i + 8, v[i].z);
    }
    size_t faceListAt = tableAt + 32;
    for (int k = 0; k < 8; ++k) {
        // Face list offsets count from the table, so the first is 32, whereas the vertex list
        // offsets above count from the start of the image.
        PutImageU16(out, tableAt + 4 * k, static_cast<uint32_t>(faceListAt - tableAt));
        PutImageU16(out, tableAt + 4 * k + 2, static_cast<uint32_t>(faceLists[k].size()));
        for (size_t i = 0; i < faceLists[k].size(); ++i) PutImageU16(out, faceListAt + 2 * i, faceLists[k][i]);
        faceListAt += 2 * faceLists[k].size();
    }
    return out;
}

// The box is centred on the origin. Vertex 5 is binary 101, so it sits at (+x, -y, +z).
void MakeHullBox(const Vector4& h, std::vector<Vector4>* vertices, std::vector<HullFace>* faces) {
    vertices->clear();
    // Vertex i has +x when bit 0 is set, +y for bit 1, +z for bit 2.
    for (int i = 0; i < 8; ++i) {
        vertices->push_back(Vector4{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z, 0});
    }
    *faces = {{0, 2, 3}, {0, 3, 1},   // -z
              {4, 5, 7}, {4, 7, 6},   // +z
              {0, 1, 5}, {0, 5, 4},   // -y
              {2, 6, 7}, {2, 7, 3},   // +y
              {0, 4, 6}, {0, 6, 2},   // -x
              {1, 3, 7}, {1, 7, 5}};  // +x
}

// Needs at least 3 sides. Vertices come in pairs, top at 2i and bottom at 2i + 1, and the face
// indices below depend on that order.
void MakeHullPrism(uint32_t sides, float radius, float halfHeight, std::vector<Vector4>* vertices,
                   std::vector<HullFace>* faces) {
    vertices->clear();
    faces->clear();
    for (uint32_t i = 0; i < sides; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(sides);
        vertices->push_back(Vector4{std::cos(a) * radius, halfHeight, std::sin(a) * radius, 0});
        vertices->push_back(Vector4{std::cos(a) * radius, -halfHeight, std::sin(a) * radius, 0});
    }
    for (uint32_t i = 0; i < sides; ++i) {
        const uint16_t t0 = static_cast<uint16_t>(2 * i), b0 = static_cast<uint16_t>(2 * i + 1);
        // The modulo joins the last side to the first: with 6 sides, i = 5 gives t1 = 0 and b1 =
        // 1.
        const uint16_t t1 = static_cast<uint16_t>(2 * ((i + 1) % sides)), b1 = static_cast<uint16_t>(t1 + 1);
        faces->push_back({t0, t1, b1});
        faces->push_back({t0, b1, b0});
    }
    // Each cap is a fan of sides - 2 triangles around vertex 0 or 1. The angle runs from +x to +z,
    // so the top fan takes its corners in reverse to face +y. With 4 sides the top is {0, 4, 2}
    // and {0, 6, 4}.
    for (uint32_t k = 1; k + 1 < sides; ++k) {
        faces->push_back({0, static_cast<uint16_t>(2 * (k + 1)), static_cast<uint16_t>(2 * k)});
        faces->push_back({1, static_cast<uint16_t>(2 * k + 1), static_cast<uint16_t>(2 * (k + 1) + 1)});
    }
}

// Each level turns a face into four, giving 20 * 4^levels faces. Vertex numbers fit 16 bits up to
// level 6, which has 40962 vertices.
void MakeHullGeodesicSphere(uint32_t levels, float radius, std::vector<Vector4>* vertices,
                            std::vector<HullFace>* faces) {
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector4> v = {{-1, t, 0, 0}, {1, t, 0, 0}, {-1, -t, 0, 0}, {1, -t, 0, 0},
                              {0, -1, t, 0}, {0, 1, t, 0}, {0, -1, -t, 0}, {0, 1, -t, 0},
                              {t, 0, -1, 0}, {t, 0, 1, 0}, {-t, 0, -1, 0}, {-t, 0, 1, 0}};
    std::vector<HullFace> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                               {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    auto unit = [](const Vector4& p) {
        const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        return Vector4{p.x / l, p.y / l, p.z / l, 0};
    };
    for (Vector4& p : v) p = unit(p);
    for (uint32_t level = 0; level < levels; ++level) {
        // Two faces share an edge but walk it in opposite directions. Ordering the key by minmax
        // gives both the same midpoint, so the surface stays closed without doubled vertices.
        std::map<std::pair<uint16_t, uint16_t>, uint16_t> middles;
        auto middle = [&](uint16_t a, uint16_t b) {
            const auto key = std::minmax(a, b);
            const auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            v.push_back(unit(Vector4{v[a].x + v[b].x, v[a].y + v[b].y, v[a].z + v[b].z, 0}));
            const uint16_t m = static_cast<uint16_t>(v.size() - 1);
            middles.emplace(key, m);
            return m;
        };
        std::vector<HullFace> next;
        for (const HullFace& face : f) {
            const uint16_t a = middle(face[0], face[1]), b = middle(face[1], face[2]), c = middle(face[2], face[0]);
            next.push_back({face[0], a, c});
            next.push_back({face[1], b, a});
            next.push_back({face[2], c, b});
            next.push_back({a, b, c});
        }
        f = std::move(next);
    }
    // The radius comes last, since the midpoints were normalised to length 1.
    for (Vector4& p : v) p = Vector4{p.x * radius, p.y * radius, p.z * radius, 0};
    *vertices = std::move(v);
    *faces = std::move(f);
}

}  // namespace collisiontest
