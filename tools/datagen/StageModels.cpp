#include "tools/datagen/StageModels.h"

#include "game/stage/StageResourceManager.h"
#include "game/stage/StageTexturePool.h"
#include "tools/collision/ShapeSetWriter.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/StageCloth.h"
#include "tools/datagen/StageObjects.h"
#include "tools/fixtures/BlockEncoder.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/G2aWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <cmath>
#include <cstring>

namespace datagen {

namespace {

void AppendVertex(fixtures::Bytes& bytes, const StageVertex& v) {
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof(StageVertex));
    std::memcpy(bytes.data() + at, &v, sizeof(StageVertex));
}

} // namespace

fixtures::G1mModel StageRigidModel(const char* name, const std::vector<StageVertex>& vertices,
                                   const std::vector<std::uint32_t>& indices, const float color[4]) {
    using namespace fixtures;
    G1mModel model;
    G1mSkeleton skeleton;
    skeleton.idMap = {0};
    skeleton.segments = {0};
    skeleton.joints.push_back(G1mJoint{});
    model.skeletons.push_back(skeleton);
    model.matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    G1mGeometry g;
    g.version = G1mVersion("4400");
    for (int k = 0; k < 3; ++k) {
        g.boxMin[k] = vertices[0].position[k];
        g.boxMax[k] = vertices[0].position[k];
    }
    for (const StageVertex& v : vertices) {
        for (int k = 0; k < 3; ++k) {
            g.boxMin[k] = std::fmin(g.boxMin[k], v.position[k]);
            g.boxMax[k] = std::fmax(g.boxMax[k], v.position[k]);
        }
    }
    g.formats.push_back({});
    G1mMaterial material;
    material.a = 1;
    material.textures.push_back(G1mTexture{});
    g.materials.push_back(material);
    Bytes colorBytes(16);
    std::memcpy(colorBytes.data(), color, 16);
    g.paramSets.push_back({G1mParam{"vColor", 0, 0xFFFF, 4, 1, colorBytes}});
    g.palettes = {{G1mPaletteEntry{0, 0, 0}}};
    G1mVertexBuffer buffer;
    buffer.stride = sizeof(StageVertex);
    for (const StageVertex& v : vertices) AppendVertex(buffer.data, v);
    g.vertexBuffers.push_back(buffer);
    G1mLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, 2, 0, 0, 0}, {0, 12, 2, 0, 3, 0}, {0, 24, 1, 0, 5, 0}};
    g.layouts.push_back(layout);
    G1mIndexBuffer indexBuffer;
    indexBuffer.indices = indices;
    g.indexBuffers.push_back(indexBuffer);
    G1mSubmesh submesh;
    submesh.flags = 1;
    submesh.ranges.push_back({3, 0, static_cast<std::int32_t>(indices.size())}); // a triangle list
    g.submeshes.push_back(submesh);
    G1mMeshGroup group;
    group.meshesA = {G1mMesh{name, 0, 0, 0, 0, {0}}};
    g.groups.push_back(group);
    model.geometry.push_back(g);
    return model;
}

void AppendStageVertices(fixtures::Bytes& bytes, const std::vector<StageVertex>& vertices) {
    for (const StageVertex& v : vertices) AppendVertex(bytes, v);
}

void AppendStageBox(float hx, float hy, float hz, const std::array<float, 3>& at, std::vector<StageVertex>& vertices,
                    std::vector<std::uint32_t>& indices) {
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    const float e[3] = {hx, hy, hz};
    for (const Face& f : faces) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (int corner = 0; corner < 4; ++corner) {
            const float su = (corner == 1 || corner == 2) ? 1.0f : -1.0f, sv = corner >= 2 ? 1.0f : -1.0f;
            StageVertex v{};
            for (int k = 0; k < 3; ++k) v.position[k] = (f.n[k] + su * f.u[k] + sv * f.v[k]) * e[k] + at[k];
            v.position[1] += hy;
            for (int k = 0; k < 3; ++k) v.normal[k] = f.n[k];
            v.uv[0] = 0.5f + 0.5f * su;
            v.uv[1] = 0.5f - 0.5f * sv;
            vertices.push_back(v);
        }
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    }
}

fixtures::G1mModel StageGroundModel() {
    constexpr std::uint32_t kCells = 8;
    constexpr float kCell = 2.0f * kStageGroundHalf / kCells;
    std::vector<StageVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (std::uint32_t z = 0; z <= kCells; ++z) {
        for (std::uint32_t x = 0; x <= kCells; ++x) {
            const float px = -kStageGroundHalf + kCell * static_cast<float>(x);
            const float pz = -kStageGroundHalf + kCell * static_cast<float>(z);
            vertices.push_back({{px, 0.0f, pz}, {0, 1, 0}, {static_cast<float>(x), static_cast<float>(z)}});
        }
    }
    // Counter-clockwise seen from above.
    for (std::uint32_t z = 0; z < kCells; ++z) {
        for (std::uint32_t x = 0; x < kCells; ++x) {
            const std::uint32_t i = z * (kCells + 1) + x;
            for (std::uint32_t k : {i, i + kCells + 1, i + 1, i + 1, i + kCells + 1, i + kCells + 2}) indices.push_back(k);
        }
    }
    const float color[4] = {0.35f, 0.45f, 0.3f, 1.0f};
    return StageRigidModel("ground", vertices, indices, color);
}

fixtures::G1mModel StageRockModel() {
    // A ring of six around a top vertex: a low pyramid with a hexagonal base.
    std::vector<StageVertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.push_back({{0, 50, 0}, {0, 1, 0}, {0.5f, 0.5f}});
    for (int k = 0; k < 6; ++k) {
        const float angle = static_cast<float>(k) * 3.14159265f / 3.0f;
        const float c = std::cos(angle), s = std::sin(angle);
        vertices.push_back({{40 * c, 0, 40 * s}, {0.78f * c, 0.62f, 0.78f * s}, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
    }
    for (std::uint32_t k = 0; k < 6; ++k) {
        for (std::uint32_t i : {0u, 1 + (k + 1) % 6, 1 + k}) indices.push_back(i);
    }
    const float color[4] = {0.5f, 0.48f, 0.45f, 1.0f};
    return StageRigidModel("rock", vertices, indices, color);
}

fixtures::G1mModel StageBoulderModel() {
    // A ball of latitude rings: 8 bands of 12 sides, outward normals.
    constexpr int kBands = 8, kSides = 12;
    std::vector<StageVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int b = 0; b <= kBands; ++b) {
        const float polar = static_cast<float>(b) * 3.14159265f / kBands;
        for (int k = 0; k <= kSides; ++k) {
            const float around = static_cast<float>(k) * 2.0f * 3.14159265f / kSides;
            const float n[3] = {std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
            vertices.push_back({{kStageBoulderRadius * n[0], kStageBoulderRadius * n[1], kStageBoulderRadius * n[2]},
                                {n[0], n[1], n[2]},
                                {static_cast<float>(k) / kSides, static_cast<float>(b) / kBands}});
        }
    }
    for (std::uint32_t b = 0; b < kBands; ++b) {
        for (std::uint32_t k = 0; k < kSides; ++k) {
            const std::uint32_t i = b * (kSides + 1) + k, j = i + kSides + 1;
            for (std::uint32_t v : {i, i + 1, j, i + 1, j + 1, j}) indices.push_back(v);
        }
    }
    const float color[4] = {0.46f, 0.44f, 0.42f, 1.0f};
    return StageRigidModel("boulder", vertices, indices, color);
}

fixtures::G1mModel GoldCoinModel() {
    // Two octagonal faces (front at z = +3, back at z = -3) and the rim between them.
    constexpr int kSides = 8;
    constexpr float kRadius = 12.0f, kHalfThickness = 3.0f;
    std::vector<StageVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const float side : {1.0f, -1.0f}) {
        const auto centre = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({{0, 0, side * kHalfThickness}, {0, 0, side}, {0.5f, 0.5f}});
        for (int k = 0; k < kSides; ++k) {
            const float angle = static_cast<float>(k) * 2.0f * 3.14159265f / kSides;
            const float c = std::cos(angle), s = std::sin(angle);
            vertices.push_back({{kRadius * c, kRadius * s, side * kHalfThickness}, {0, 0, side}, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
        }
        for (std::uint32_t k = 0; k < kSides; ++k) {
            const std::uint32_t a = centre + 1 + k, b = centre + 1 + (k + 1) % kSides;
            // Counter-clockwise seen from the face's own side.
            if (side > 0) for (std::uint32_t i : {centre, a, b}) indices.push_back(i);
            else for (std::uint32_t i : {centre, b, a}) indices.push_back(i);
        }
    }
    for (int k = 0; k < kSides; ++k) {
        const float a0 = static_cast<float>(k) * 2.0f * 3.14159265f / kSides;
        const float a1 = static_cast<float>(k + 1) * 2.0f * 3.14159265f / kSides;
        const float mid = 0.5f * (a0 + a1);
        const float n[3] = {std::cos(mid), std::sin(mid), 0.0f};
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const float z : {kHalfThickness, -kHalfThickness}) {
            vertices.push_back({{kRadius * std::cos(a0), kRadius * std::sin(a0), z}, {n[0], n[1], n[2]}, {0.0f, 0.0f}});
            vertices.push_back({{kRadius * std::cos(a1), kRadius * std::sin(a1), z}, {n[0], n[1], n[2]}, {1.0f, 0.0f}});
        }
        for (std::uint32_t i : {0u, 2u, 1u, 1u, 2u, 3u}) indices.push_back(base + i);
    }
    const float color[4] = {1.0f, 0.8f, 0.25f, 1.0f};
    return StageRigidModel("coin", vertices, indices, color);
}

fixtures::G1mModel MapMarkerModel() {
    // A crystal of eight faces: its apex kTop up, its point at the origin, its waist of
    // four corners kWaist up.
    constexpr float kTop = 70.0f, kWaist = 45.0f, kRadius = 18.0f;
    std::vector<StageVertex> vertices;
    std::vector<std::uint32_t> indices;
    const float corners[4][2] = {{kRadius, 0.0f}, {0.0f, kRadius}, {-kRadius, 0.0f}, {0.0f, -kRadius}};
    for (const float tip : {kTop, 0.0f}) {
        for (int k = 0; k < 4; ++k) {
            const float* a = corners[k];
            const float* b = corners[(k + 1) % 4];
            // The face's normal: the cross of its two edges from the tip, outward.
            const float e1[3] = {a[0], kWaist - tip, a[1]}, e2[3] = {b[0], kWaist - tip, b[1]};
            float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const float mid[3] = {0.5f * (a[0] + b[0]), 0.0f, 0.5f * (a[1] + b[1])};
            const bool flipped = n[0] * mid[0] + n[2] * mid[2] < 0.0f;
            if (flipped)
                for (float& c : n) c = -c;
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& c : n) c /= length;
            const auto base = static_cast<std::uint32_t>(vertices.size());
            vertices.push_back({{0.0f, tip, 0.0f}, {n[0], n[1], n[2]}, {0.5f, tip > 0.0f ? 0.0f : 1.0f}});
            vertices.push_back({{a[0], kWaist, a[1]}, {n[0], n[1], n[2]}, {0.0f, 0.5f}});
            vertices.push_back({{b[0], kWaist, b[1]}, {n[0], n[1], n[2]}, {1.0f, 0.5f}});
            // Counter-clockwise seen from outside: (tip, a, b) turns about the edges' cross.
            if (flipped) for (std::uint32_t i : {0u, 2u, 1u}) indices.push_back(base + i);
            else for (std::uint32_t i : {0u, 1u, 2u}) indices.push_back(base + i);
        }
    }
    const float color[4] = {1.0f, 0.85f, 0.4f, 1.0f};
    fixtures::G1mModel model = StageRigidModel("marker", vertices, indices, color);
    // The mesh rides joint 0; joints 2 and 3 (the apex and the point) carry its glows.
    const float at[kMapMarkerJoints][2] = {{-1.0f, 0.0f}, {0.0f, kWaist}, {1.0f, kTop - kWaist}, {1.0f, -kWaist}};
    fixtures::G1mSkeleton skeleton;
    skeleton.segments = {static_cast<std::uint16_t>(kMapMarkerJoints - 1)};
    model.matrices.clear();
    float worldY[kMapMarkerJoints] = {};
    for (std::uint32_t j = 0; j < kMapMarkerJoints; ++j) {
        skeleton.idMap.push_back(static_cast<std::uint16_t>(j));
        fixtures::G1mJoint joint;
        joint.parent = static_cast<std::int32_t>(at[j][0]);
        joint.translation[1] = at[j][1];
        worldY[j] = at[j][1] + (joint.parent >= 0 ? worldY[joint.parent] : 0.0f);
        skeleton.joints.push_back(joint);
        model.matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -worldY[j], 0, 1});
    }
    model.skeletons = {skeleton};
    return model;
}

namespace {

// A box of the half extents standing on y = 0 around the origin, faces outward.
fixtures::G1mModel BoxModel(const char* name, float hx, float hy, float hz, const float color[4], float centreX = 0.0f) {
    std::vector<StageVertex> vertices;
    std::vector<std::uint32_t> indices;
    AppendStageBox(hx, hy, hz, {centreX, 0.0f, 0.0f}, vertices, indices);
    return StageRigidModel(name, vertices, indices, color);
}

// A square pyramid (a tent) of the half width and height on y = 0.
fixtures::G1mModel PyramidModel(const char* name, float half, float height, const float color[4]) {
    std::vector<StageVertex> vertices;
    std::vector<std::uint32_t> indices;
    const float corners[4][2] = {{half, half}, {half, -half}, {-half, -half}, {-half, half}};
    for (int k = 0; k < 4; ++k) {
        const float* a = corners[k];
        const float* b = corners[(k + 1) % 4];
        const float mx = 0.5f * (a[0] + b[0]), mz = 0.5f * (a[1] + b[1]);
        const float len = std::sqrt(mx * mx + mz * mz + 1e-6f);
        const float n[3] = {mx / len * height, half, mz / len * height};
        const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({{0, height, 0}, {n[0] / nl, n[1] / nl, n[2] / nl}, {0.5f, 0.0f}});
        vertices.push_back({{b[0], 0, b[1]}, {n[0] / nl, n[1] / nl, n[2] / nl}, {1.0f, 1.0f}});
        vertices.push_back({{a[0], 0, a[1]}, {n[0] / nl, n[1] / nl, n[2] / nl}, {0.0f, 1.0f}});
        for (std::uint32_t i : {0u, 1u, 2u}) indices.push_back(base + i);
    }
    return StageRigidModel(name, vertices, indices, color);
}

// The counted record stream: 8 bytes unread, the count, 4 bytes unread, the records.
fixtures::Bytes CountedRecords(const std::vector<fixtures::Bytes>& records) {
    fixtures::Bytes out(16, 0);
    const auto count = static_cast<std::uint32_t>(records.size());
    for (int k = 0; k < 4; ++k) out[8 + k] = static_cast<std::uint8_t>(count >> (8 * k));
    for (const fixtures::Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// A motion turning joint 0 a quarter turn about y over its frames (a door, a lever).
fixtures::Bytes TurnMotion(std::uint16_t frames, float angle) {
    fixtures::G2aMotion motion;
    motion.frameCount = frames;
    fixtures::G2aJoint joint;
    fixtures::G2aTrack rotation;
    rotation.kind = 0;
    rotation.keyFrames = {0};
    const fixtures::G2aVector from{0, 0, 0}, to{0, angle, 0}, slope{0, angle, 0};
    rotation.segments = {fixtures::G2aHermite(from, to, slope, slope)};
    joint.tracks.push_back(rotation);
    motion.joints.push_back(joint);
    return fixtures::WriteG2a(motion);
}

// Shape sets of boxes, one per collision object (half extents in metres, standing on 0).
fixtures::Bytes BoxShapeSet(float hx, float hy, float hz, float centreX = 0.0f) {
    collisiontest::ShapeSetLayout layout;
    layout.types = {0};
    layout.count = 1;
    const Vector4 x{1, 0, 0, 0}, y{0, 1, 0, 0}, z{0, 0, 1, 0};
    collisiontest::PackShapeSetBox(layout.body, fzgl::S_ORIENTED_BOX{{centreX, hy, 0, 0}, {x, y, z}, {hx, hy, hz, 0}});
    return collisiontest::WriteShapeSetImage(layout);
}

// A ball of the radius about the origin.
fixtures::Bytes SphereShapeSet(float radius) {
    collisiontest::ShapeSetLayout layout;
    layout.types = {1};
    layout.count = 1;
    collisiontest::PackShapeSetSphere(layout.body, fzgl::S_SPHERE{{0, 0, 0, 0}, radius});
    return collisiontest::WriteShapeSetImage(layout);
}

// A breakable gate's leaf standing on y = 0, of the leaf's width and the given half
// height: twenty upright boards a little apart, held by two ledges the leaf's full width
// across both faces near its foot and its head.
fixtures::G1mModel GateLeafModel(const char* name, float halfHeight, const float color[4]) {
    constexpr int kBoards = 20;
    constexpr float kGap = 2.0f, kLedgeHalfHeight = 8.0f, kLedgeProud = 2.0f;
    constexpr float board = kBreakGateLeafHalfWidth / kBoards, boardThickness = kDoorLeafHalfThickness - kLedgeProud;
    std::vector<StageVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int b = 0; b < kBoards; ++b) {
        const float x = -kBreakGateLeafHalfWidth + board * static_cast<float>(2 * b + 1);
        AppendStageBox(board - 0.5f * kGap, halfHeight, boardThickness, {x, 0.0f, 0.0f}, vertices, indices);
    }
    for (const float y : {0.2f, 0.8f})
        AppendStageBox(kBreakGateLeafHalfWidth, kLedgeHalfHeight, kDoorLeafHalfThickness,
                       {0.0f, 2.0f * halfHeight * y - kLedgeHalfHeight, 0.0f}, vertices, indices);
    fixtures::G1mModel model = StageRigidModel(name, vertices, indices, color);
    // The boards' grain, image 1 of the stage texture; every face of a board or ledge
    // spans the image once.
    model.geometry[0].materials[0].textures[0].words[0] = kGateGrainImage;
    return model;
}

// Image 0 of the stage texture, which every material without an image of its own names:
// plain white, so such a model draws in its colour alone.
fixtures::G1tTexture PlainWhiteImage() {
    fixtures::G1tTexture image = fixtures::G1tPlainTexture(0, 3, 3, 1);
    image.pixels = fixtures::Bytes(8 * 8 * 4, 0xFF);
    return image;
}

// Image 1: upright grain in grey (the boards' colour tints it), 64 texels on a side.
// Fine dark lines wander a little along the board's height, and the board's two long
// edges darken where the light falls off into the gap beside them.
fixtures::G1tTexture GateGrainImage() {
    constexpr std::uint32_t kSize = 64;
    constexpr float kPi = 3.14159265f;
    fixtures::Bytes rgba(std::size_t{kSize} * kSize * 4);
    for (std::uint32_t y = 0; y < kSize; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / kSize;
        for (std::uint32_t x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize;
            const float wander = 0.06f * std::sin(2.0f * kPi * (1.5f * v + 0.2f)) + 0.02f * std::sin(2.0f * kPi * 5.0f * v);
            const float grain = 0.5f + 0.5f * std::sin(2.0f * kPi * 7.0f * (u + wander));
            const float edge = std::fmin(u, 1.0f - u) < 0.06f ? 0.75f : 1.0f;
            const float level = (0.74f + 0.26f * grain * grain) * edge;
            std::uint8_t* p = &rgba[(std::size_t{y} * kSize + x) * 4];
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255.0f * level + 0.5f);
            p[3] = 255;
        }
    }
    fixtures::G1tTexture image = fixtures::G1tPlainTexture(0, 6, 6, 1);
    image.pixels = rgba;
    return image;
}

// The camp's canvas, the one image of stage 52's shared list: broad upright bands of
// plain and darker cloth, the cloth's colour tinting both; on a tent's face they run
// from the hem to the peak.
fixtures::G1tTexture CanvasStripeImage() {
    constexpr std::uint32_t kSize = 32;
    fixtures::Bytes rgba(std::size_t{kSize} * kSize * 4);
    for (std::uint32_t y = 0; y < kSize; ++y) {
        for (std::uint32_t x = 0; x < kSize; ++x) {
            const std::uint8_t level = (x / 4) % 2 == 1 ? 165 : 255;
            std::uint8_t* p = &rgba[(std::size_t{y} * kSize + x) * 4];
            p[0] = p[1] = p[2] = level;
            p[3] = 255;
        }
    }
    fixtures::G1tTexture image = fixtures::G1tPlainTexture(0, 5, 5, 1);
    image.pixels = rgba;
    return image;
}

} // namespace

std::vector<fixtures::G1mModel> StageGroupModels(std::uint32_t stageId) {
    const float stone[4] = {0.5f, 0.48f, 0.45f, 1.0f}, wood[4] = {0.45f, 0.3f, 0.18f, 1.0f};
    const float iron[4] = {0.3f, 0.3f, 0.32f, 1.0f}, cloth[4] = {0.75f, 0.68f, 0.5f, 1.0f};
    std::vector<fixtures::G1mModel> models;
    if (stageId == 52) {
        models.push_back(PyramidModel("tent", 150, 220, cloth));
        models.back().geometry[0].materials[0].textures[0].words[2] = kSharedTextureKind;
        models.push_back(BoxModel("fence", 200, 45, 6, wood));
        models.push_back(BoxModel("cauldron", 40, 35, 40, iron));
        models.push_back(BoxModel("signpost", 8, 90, 8, wood));
        return models;
    }
    models.push_back(BoxModel("ground", 300, 20, 300, stone));
    models.push_back(BoxModel("wall", 250, 120, 20, stone));
    models.push_back(BoxModel("bridge", kBridgeDeckHalfLength, kBridgeDeckHalfThickness, kBridgeDeckHalfWidth, wood));
    models.push_back(BoxModel("door", kDoorLeafHalfWidth, kDoorLeafHalfHeight, kDoorLeafHalfThickness, wood));
    models.push_back(BoxModel("lever", 5, 40, 5, iron));
    models.push_back(BoxModel("breakwall", 150, 100, 25, stone));
    models.push_back(BoxModel("debris", 25, 20, 25, stone));
    models.push_back(BoxModel("hull", kHullHalfWidth, kHullHalfHeight, kHullHalfLength, wood));
    models.push_back(StageRockModel());
    const float bark[4] = {0.36f, 0.25f, 0.16f, 1.0f}, leaves[4] = {0.2f, 0.38f, 0.16f, 1.0f};
    models.push_back(BoxModel("trunk", 14, 90, 14, bark));
    models.push_back(PyramidModel("crown", 130, 420, leaves));
    models.push_back(BoxModel("crossing", kCrossingHalfLength, kCrossingHalfThickness, kCrossingHalfWidth, wood));
    models.push_back(StageBannerModel());
    models.push_back(StageBoulderModel());
    models.push_back(StageFlagModel());
    const float oak[4] = {0.34f, 0.22f, 0.12f, 1.0f};
    models.push_back(GateLeafModel("gateleaf", kDoorLeafHalfHeight, oak));
    models.push_back(StageSkinnedBannerModel());
    // The harbour's pieces at their own sizes: a ship's gangway and the plank it replaces,
    // its mast, the harbour's pier.
    models.push_back(BoxModel("gangway", 20, 4, 80, wood));
    models.push_back(BoxModel("plank", 20, 4, 60, wood));
    models.push_back(BoxModel("mast", 14, 300, 14, bark));
    models.push_back(BoxModel("pier", 200, 20, 600, wood));
    // A swing gate's leaves hung at their posts: the door's box with its origin at the
    // hinge edge (the left leaf reaching +x from its post, the right leaf -x), so that a
    // leaf turned about its origin swings about its post.
    models.push_back(BoxModel("leftleaf", kDoorLeafHalfWidth, kDoorLeafHalfHeight, kDoorLeafHalfThickness, wood, kDoorLeafHalfWidth));
    models.push_back(BoxModel("rightleaf", kDoorLeafHalfWidth, kDoorLeafHalfHeight, kDoorLeafHalfThickness, wood, -kDoorLeafHalfWidth));
    // The story field's low fence: the gate leaf's boards at the fence's height.
    models.push_back(GateLeafModel("fenceleaf", kFieldFenceLeafHalfHeight, oak));
    return models;
}

std::int16_t StageGroupModelIndex(std::uint32_t stageId, const char* name) {
    const std::vector<fixtures::G1mModel> models = StageGroupModels(stageId);
    for (std::size_t i = 0; i < models.size(); ++i) {
        const fixtures::G1mModel& m = models[i];
        if (!m.geometry.empty() && !m.geometry[0].groups.empty() && !m.geometry[0].groups[0].meshesA.empty() &&
            m.geometry[0].groups[0].meshesA[0].name == name)
            return static_cast<std::int16_t>(i);
    }
    return -1;
}

fixtures::Bytes BuildStageModelPackage(std::uint32_t stageId) {
    std::vector<fixtures::Bytes> records;
    for (const fixtures::G1mModel& model : StageGroupModels(stageId)) records.push_back(fixtures::WriteG1m(model));
    const fixtures::Bytes blob = CountedRecords(records);
    // The group table: N, the blob sizes, padded to 16 bytes, then the blobs.
    fixtures::Bytes table(16, 0);
    table[0] = 1;
    for (int k = 0; k < 4; ++k) table[4 + k] = static_cast<std::uint8_t>(blob.size() >> (8 * k));
    table.insert(table.end(), blob.begin(), blob.end());
    fixtures::G1tFile texture;
    texture.textures = {PlainWhiteImage(), GateGrainImage()};
    fixtures::PackedContainerWriter motions(0);
    if (stageId != 52) motions.Add(TurnMotion(60, 1.5707964f)).Add(TurnMotion(30, 0.7853982f));
    fixtures::PackedContainerWriter package(0);
    package.Add(table).Add(fixtures::WriteG1t(texture)).Add(motions.Build());
    if (stageId == 52) {
        fixtures::G1tFile shared;
        shared.textures = {CanvasStripeImage()};
        package.Add(fixtures::WriteG1t(shared));
    }
    return package.Build();
}

fixtures::Bytes StagePoolImage(std::uint32_t log2Size, std::uint32_t seed) {
    // A two-channel pattern (red and green: the detail a baked image carries), every
    // level down to 4 x 4 encoded.
    const std::uint32_t size = 1u << log2Size;
    fixtures::Bytes rgba(std::size_t{size} * size * 4);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            std::uint8_t* p = &rgba[(std::size_t{y} * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(96 + 64 * std::sin(0.05f * static_cast<float>(x + seed * 7)));
            p[1] = static_cast<std::uint8_t>(96 + 64 * std::cos(0.07f * static_cast<float>(y + seed * 3)));
            p[2] = 0;
            p[3] = 255;
        }
    }
    fixtures::Bytes pixels;
    std::uint32_t mips = 0;
    for (std::uint32_t edge = size; edge >= 4; edge /= 2, ++mips) {
        const fixtures::Bytes level = fixtures::EncodeBc5(rgba.data(), edge, edge);
        pixels.insert(pixels.end(), level.begin(), level.end());
        if (edge > 4) rgba = fixtures::HalveRgba(rgba, edge, edge);
    }
    fixtures::G1tTexture texture = fixtures::G1tPlainTexture(CStageTexturePool::kFormat, log2Size, log2Size, mips);
    texture.pixels = pixels;
    texture.extended = true;
    fixtures::G1tFile file;
    file.textures = {texture};
    return fixtures::WriteG1t(file);
}

fixtures::Bytes BuildStageTexturePool(std::uint32_t stageId) {
    // One image per group model, 32 to 512 texels on a side.
    fixtures::PackedContainerWriter package(0);
    const std::uint32_t count = static_cast<std::uint32_t>(StageGroupModels(stageId).size());
    for (std::uint32_t i = 0; i < count; ++i) package.Add(StagePoolImage(5 + i % 5, i));
    return package.Build();
}

fixtures::Bytes BuildStageCollisionFile(std::uint32_t stageId) {
    std::vector<fixtures::Bytes> objects;
    // In the battle's units, the size of the models they stand for: the tent, the fence and
    // the cauldron; the wall, the bridge's deck, the door, the breakable wall, a piece,
    // the low crossing's deck, a ship's hull (its deck the hull model's top), the
    // rolling stone's ball, a breakable gate's leaf, the harbour's pier, a swing gate's
    // left and right leaves hung at their posts and a leaf of the story field's low fence.
    if (stageId == 52) {
        objects = {BoxShapeSet(150, 220, 150), BoxShapeSet(200, 45, 6), BoxShapeSet(40, 35, 40)};
    } else {
        objects = {BoxShapeSet(250, 120, 20), BoxShapeSet(kBridgeDeckHalfLength, kBridgeDeckHalfThickness, kBridgeDeckHalfWidth),
                   BoxShapeSet(kDoorLeafHalfWidth, kDoorLeafHalfHeight, kDoorLeafHalfThickness),
                   BoxShapeSet(150, 100, 25), BoxShapeSet(25, 20, 25),
                   BoxShapeSet(kCrossingHalfLength, kCrossingHalfThickness, kCrossingHalfWidth),
                   BoxShapeSet(kHullHalfWidth, kHullHalfHeight, kHullHalfLength), SphereShapeSet(kStageBoulderRadius),
                   BoxShapeSet(kBreakGateLeafHalfWidth, kDoorLeafHalfHeight, kDoorLeafHalfThickness),
                   BoxShapeSet(200, 20, 600),
                   BoxShapeSet(kDoorLeafHalfWidth, kDoorLeafHalfHeight, kDoorLeafHalfThickness, kDoorLeafHalfWidth),
                   BoxShapeSet(kDoorLeafHalfWidth, kDoorLeafHalfHeight, kDoorLeafHalfThickness, -kDoorLeafHalfWidth),
                   BoxShapeSet(kBreakGateLeafHalfWidth, kFieldFenceLeafHalfHeight, kDoorLeafHalfThickness)};
    }
    return CountedRecords(objects);
}

bool WriteStageModels(EntrySink& sink) {
    for (std::uint32_t stage : kStageModelStages) {
        if (!sink.PutRaw(Writer::StageModels, CStageResourceManager::kModelPackageBase + stage,
                         BuildStageModelPackage(stage)) ||
            !sink.PutRaw(Writer::StageModels, CStageResourceManager::kCollisionFileBase + stage,
                         BuildStageCollisionFile(stage)) ||
            !sink.PutRaw(Writer::StageModels, CStageResourceManager::kTexturePoolBase + stage,
                         BuildStageTexturePool(stage)))
            return false;
    }
    return true;
}

} // namespace datagen
