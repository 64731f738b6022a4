#include "tools/datagen/StageModels.h"

#include "game/stage/StageFiles.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"

#include <cmath>
#include <cstring>

namespace datagen {

namespace {

struct SStageVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

void AppendVertex(fixtures::Bytes& bytes, const SStageVertex& v) {
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof(SStageVertex));
    std::memcpy(bytes.data() + at, &v, sizeof(SStageVertex));
}

// One rigid mesh "name" of the given vertices and triangles, on a one-joint skeleton:
// position, normal and texture coordinate in stream 0, one material and its colour.
fixtures::G1mModel RigidModel(const char* name, const std::vector<SStageVertex>& vertices,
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
    for (const SStageVertex& v : vertices) {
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
    buffer.stride = sizeof(SStageVertex);
    for (const SStageVertex& v : vertices) AppendVertex(buffer.data, v);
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

} // namespace

fixtures::G1mModel StageGroundModel() {
    constexpr std::uint32_t kCells = 8;
    constexpr float kCell = 2.0f * kStageGroundHalf / kCells;
    std::vector<SStageVertex> vertices;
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
    return RigidModel("ground", vertices, indices, color);
}

fixtures::G1mModel StageRockModel() {
    // A ring of six around a top vertex: a low pyramid with a hexagonal base.
    std::vector<SStageVertex> vertices;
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
    return RigidModel("rock", vertices, indices, color);
}

bool WriteStageClothObjects(EntrySink& /*sink*/) { return true; }

bool WriteStageModels(EntrySink& sink) {
    // The ground is the stage's terrain; the flat ground model stays a test model only.
    return sink.PutRaw(Writer::StageModels, kStandInRockModelId, fixtures::WriteG1m(StageRockModel())) &&
           WriteStageClothObjects(sink);
}

} // namespace datagen
