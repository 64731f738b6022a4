/*
 * Checks the vertex and index data written for the simple figures: box, plane, cylinder, sphere,
 * hemisphere and cone. Small builders size the arrays with the count functions, let the writers
 * fill them and hand the result to one geometric check that suits every solid here. Further tests
 * pin down exact counts, corner order and the places where vertices are repeated for the sake of
 * their normals. No device is involved; it is all plain arithmetic on arrays.
 */
#include "engine/graphics/FigureMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kColor = 0x80402010u;

struct Mesh {
    std::vector<S_FIGURE_VERTEX> vertices;
    std::vector<std::uint32_t> indices;
};

struct Vec {
    float x, y, z;
};
Vec Sub(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Every triangle faces away from `inside`, every normal is unit (within the
// polynomial sine and cosine) and points away from
// it, every index is in range and every vertex carries the colour.
void ExpectOutwardSolid(const Mesh& m, const float inside[3], const char* name) {
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[t + k], m.vertices.size()) << name << " triangle " << t / 3;
        const float* a = m.vertices[m.indices[t]].position;
        const float* b = m.vertices[m.indices[t + 1]].position;
        const float* c = m.vertices[m.indices[t + 2]].position;
        const Vec n = Cross(Sub(b, a), Sub(c, a));
        EXPECT_GT(Dot(n, Sub(a, inside)), 1e-6f) << name << " triangle " << t / 3;
    }
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const S_FIGURE_VERTEX& v = m.vertices[i];
        const Vec n = {v.normal[0], v.normal[1], v.normal[2]};
        EXPECT_NEAR(Dot(n, n), 1.0f, 1e-4f) << name << " vertex " << i;
        EXPECT_GT(Dot(n, Sub(v.position, inside)), 0.0f) << name << " vertex " << i;
        EXPECT_EQ(v.color, kColor) << name << " vertex " << i;
    }
}

// The writer gets bare pointers and no sizes, so the count functions must match it exactly. If it
// wrote too little, the zeroed rest would be caught by the outward check: a zero normal is not
// unit length, and three zero indices make a triangle without area.
Mesh Cylinder(std::uint32_t s, std::uint32_t r) {
    Mesh m{std::vector<S_FIGURE_VERTEX>(FigureCylinderVertexCount(s, r)),
           std::vector<std::uint32_t>(FigureCylinderIndexCount(s, r))};
    WriteFigureCylinder(m.vertices.data(), m.indices.data(), 1.5f, 2.0f, s, r, kColor);
    return m;
}
Mesh Sphere(std::uint32_t s, std::uint32_t t, bool hemisphere) {
    Mesh m{std::vector<S_FIGURE_VERTEX>(hemisphere ? FigureHemisphereVertexCount(s, t) : FigureSphereVertexCount(s, t)),
           std::vector<std::uint32_t>(hemisphere ? FigureHemisphereIndexCount(s, t) : FigureSphereIndexCount(s, t))};
    WriteFigureSphere(m.vertices.data(), m.indices.data(), 2.0f, s, t, hemisphere, kColor);
    return m;
}
Mesh Spot(std::uint32_t s, std::uint32_t n) {
    Mesh m{std::vector<S_FIGURE_VERTEX>(FigureSpotVertexCount(s, n)),
           std::vector<std::uint32_t>(FigureSpotIndexCount(s, n))};
    WriteFigureSpot(m.vertices.data(), m.indices.data(), 1.0f, 3.0f, s, n, kColor);
    return m;
}

TEST(FigureMesh, CountsOfTheSmallestAndUsualShapes) {
    // Worked out from the ring layouts: caps of s + 1, r + 1 side rings; poles and
    // t - 1 rings; apex copies, n rings, the rim and the base centre.
    EXPECT_EQ(FigureCylinderVertexCount(3, 1), 14u);
    EXPECT_EQ(FigureCylinderIndexCount(3, 1), 36u);
    EXPECT_EQ(FigureSphereVertexCount(8, 2), 10u);
    EXPECT_EQ(FigureSphereIndexCount(8, 2), 48u);
    // One pole and two rings of 4 make 9 vertices. The pole fan has 4 triangles and the band below
    // it 8, so 12 * 3 = 36 indices.
    EXPECT_EQ(FigureHemisphereVertexCount(4, 2), 9u);
    EXPECT_EQ(FigureHemisphereIndexCount(4, 2), 36u);
    EXPECT_EQ(FigureSpotVertexCount(3, 1), 10u);
    EXPECT_EQ(FigureSpotIndexCount(3, 1), 18u);
    // 16 apex copies, 16 rings of 16, a rim of 16 and the centre make 289 vertices, at 28 bytes
    // each: two float triples and a colour.
    EXPECT_EQ(FigureSpotVertexCount(16, 16) * 28, 8092u);
    EXPECT_EQ(FigureSpotIndexCount(16, 16), 1536u);
}

TEST(FigureMesh, ClosedShapesFaceOutwards) {
    const float origin[3] = {0, 0, 0};
    // The origin cannot serve for the cone because it is the apex itself: it lies in the plane of
    // every side face, and the dot product there would be 0. For the hemisphere the origin does
    // work, as no face closes it at the bottom.
    const float insideCone[3] = {0, -2.0f, 0}; // 3 long, radius 1: radius 2/3 at this depth
    const struct {
        const char* name;
        Mesh mesh;
        const float* inside;
    } cases[] = {
        {"cylinder 3x1", Cylinder(3, 1), origin},     {"cylinder 16x4", Cylinder(16, 4), origin},
        {"sphere 3x2", Sphere(3, 2, false), origin},  {"sphere 12x7", Sphere(12, 7, false), origin},
        {"hemisphere 3x2", Sphere(3, 2, true), origin}, {"hemisphere 9x5", Sphere(9, 5, true), origin},
        {"spot 3x1", Spot(3, 1), insideCone},         {"spot 16x16", Spot(16, 16), insideCone},
    };
    for (const auto& c : cases) ExpectOutwardSolid(c.mesh, c.inside, c.name);

    Mesh box{std::vector<S_FIGURE_VERTEX>(kFigureBoxVertices), {}};
    WriteFigureBox(box.vertices.data(), 2, 4, 6, kColor);
    // The box is written as a plain triangle list with no shared vertices, so counting upwards
    // gives the index list that the common check needs.
    for (std::uint32_t i = 0; i < kFigureBoxVertices; ++i) box.indices.push_back(i);
    ExpectOutwardSolid(box, origin, "box");
    // First vertex: corner 6 (+hx, +hy, +hz) on the +X face.
    EXPECT_EQ(box.vertices[0].position[0], 1.0f);
    EXPECT_EQ(box.vertices[0].position[1], 2.0f);
    EXPECT_EQ(box.vertices[0].position[2], 3.0f);
    EXPECT_EQ(box.vertices[0].normal[0], 1.0f);
}

TEST(FigureMesh, PlaneFacesPlusZWithItsTextureCorners) {
    S_FIGURE_TEX_VERTEX v[6];
    WriteFigurePlane(v, 4, 2, kColor);
    // A size of 4 by 2 gives x = -2 or 2 and y = -1 or 1. The texture's v runs downwards, 0 at the
    // top edge. Vertices 4 and 5 repeat vertices 0 and 2, the diagonal shared by the two
    // triangles.
    const float expected[6][4] = {{-2, 1, 0, 0}, {-2, -1, 0, 1}, {2, -1, 1, 1}, {2, 1, 1, 0}, {-2, 1, 0, 0}, {2, -1, 1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].position[0], expected[i][0]) << i;
        EXPECT_EQ(v[i].position[1], expected[i][1]) << i;
        EXPECT_EQ(v[i].uv[0], expected[i][2]) << i;
        EXPECT_EQ(v[i].uv[1], expected[i][3]) << i;
        EXPECT_EQ(v[i].normal[2], 1.0f) << i;
        EXPECT_EQ(v[i].color, kColor);
    }
    for (int t = 0; t < 6; t += 3) {
        const Vec n = Cross(Sub(v[t + 1].position, v[t].position), Sub(v[t + 2].position, v[t].position));
        EXPECT_GT(n.z, 0.0f) << t;
    }
}

TEST(FigureMesh, HemisphereEndsOnTheEquatorWithoutABottom) {
    const Mesh m = Sphere(4, 2, true);
    // The pole is vertex 0 and the first ring takes 1 to 4, so the equator ring starts at 5.
    for (std::uint32_t j = 0; j < 4; ++j) EXPECT_NEAR(m.vertices[1 + 4 + j].position[1], 0.0f, 1e-6f) << j;
    for (const S_FIGURE_VERTEX& v : m.vertices) EXPECT_GE(v.position[1], -1e-6f);
}

TEST(FigureMesh, ConeApexPerSliceAndBaseNormalsDown) {
    const std::uint32_t s = 4, n = 2;
    const Mesh m = Spot(s, n);
    // Radius 1 and height 3 give a side length of sqrt(10), about 3.162. The side normal leans
    // outwards by 3 / 3.162 = 0.949 and upwards by 1 / 3.162 = 0.316. It differs from slice to
    // slice, which is why the apex is stored once per slice.
    const float slant = std::sqrt(1.0f + 9.0f);
    for (std::uint32_t j = 0; j < s; ++j) {
        const S_FIGURE_VERTEX& apex = m.vertices[j];
        EXPECT_EQ(apex.position[0], 0.0f);
        EXPECT_EQ(apex.position[1], 0.0f);
        // Slice j of 4 is at a quarter turn each: (cos, sin) = (1,0), (0,1), (-1,0), (0,-1).
        const float cs[4] = {1, 0, -1, 0}, sn[4] = {0, 1, 0, -1};
        EXPECT_NEAR(apex.normal[0], cs[j] * 3.0f / slant, 1e-5f) << j;
        EXPECT_NEAR(apex.normal[1], 1.0f / slant, 1e-5f) << j;
        EXPECT_NEAR(apex.normal[2], sn[j] * 3.0f / slant, 1e-5f) << j;
        // The rim repeats the last ring's positions with the base normal.
        const S_FIGURE_VERTEX& ring = m.vertices[s * n + j];
        const S_FIGURE_VERTEX& rim = m.vertices[s * (n + 1) + j];
        for (int k = 0; k < 3; ++k) EXPECT_EQ(rim.position[k], ring.position[k]);
        EXPECT_EQ(rim.normal[1], -1.0f);
        EXPECT_EQ(rim.normal[0], 0.0f);
    }
    const S_FIGURE_VERTEX& centre = m.vertices.back();
    EXPECT_EQ(centre.position[1], -3.0f);
    EXPECT_EQ(centre.normal[1], -1.0f);
}

TEST(FigureMesh, BoxHelpersAndIndexRanges) {
    float corners[32];
    WriteFigureBoxCorners(corners, 2, 4, 6);
    // Each corner takes four floats with a final 1, so corner 5 starts at 5 * 4 = 20.
    const float c5[4] = {1, -2, 3, 1};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(corners[20 + k], c5[k]);
    std::uint32_t indices[36];
    WriteFigureBoxIndices(indices);
    std::uint32_t lo = 0, hi = 0;
    FigureIndexRange32(indices, 36, &lo, &hi);
    EXPECT_EQ(lo, 0u);
    // The highest index is 35, so these indices address a list of 36 separate vertices and not the
    // 8 corners. Both ends of the reported range are inclusive.
    EXPECT_EQ(hi, 35u);
    const std::uint16_t small[3] = {7, 3, 9};
    FigureIndexRange16(small, 3, &lo, &hi);
    EXPECT_EQ(lo, 3u);
    EXPECT_EQ(hi, 9u);
    FigureIndexRange16(small, 0, &lo, &hi);
    // Low ends up above high, which no range with an index in it can give, so a caller can
    // recognise the empty case.
    EXPECT_EQ(lo, 0xFFFFFFFFu) << "an empty range keeps its starting values";
    EXPECT_EQ(hi, 0u);
}

} // namespace
