#include "tools/datagen/MonsterModel.h"

#include "tools/datagen/CharacterModel.h"
#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace datagen {

namespace {

using Point = std::array<float, 3>;

// Where a body joint stands in the bind pose: the body's joints carry no bind rotation,
// so their translations add up the chain.
Point BodyJointAt(std::uint32_t joint) {
    Point at{0, 0, 0};
    for (std::int32_t j = static_cast<std::int32_t>(joint); j >= 0; j = CharacterParent(static_cast<std::uint32_t>(j))) {
        const auto t = CharacterBindTranslation(static_cast<std::uint32_t>(j));
        for (int c = 0; c < 3; ++c) at[c] += t[c];
    }
    return at;
}

Point Offset(Point p, float x, float y, float z) { return {p[0] + x, p[1] + y, p[2] + z}; }

Point Normalised(Point v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

Point Cross(Point a, Point b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

// One block of the brute: from `from` to `to` (overlapping its neighbours by `overhang`
// at both ends, so no seam opens where two blocks turn apart), `halfWidth` and
// `halfDepth` across, carried whole by `joint`.
struct SBlock {
    std::uint32_t part; // 0 the body, 1 the head, 2 the horns (the head's palette)
    std::uint32_t joint;
    Point from, to;
    float halfWidth, halfDepth, overhang;
};

// Blocks a beast of a build heavier than the character's: thick legs, a barrel chest
// twice as broad, long heavy forearms and fists, a blunt head with two horns.
std::vector<SBlock> BruteBlocks() {
    const auto at = BodyJointAt;
    std::vector<SBlock> blocks = {
        {0, 3, at(3), at(5), 10, 11, 3},   {0, 4, at(4), at(6), 10, 11, 3},   // thighs
        {0, 5, at(5), at(7), 9, 9, 3},     {0, 6, at(6), at(8), 9, 9, 3},     // shins
        {0, 7, at(7), at(23), 8, 5, 4},    {0, 8, at(8), at(24), 8, 5, 4},    // feet
        {0, 2, at(2), at(9), 20, 14, 6},   {0, 9, at(9), at(10), 22, 16, 2},  // pelvis, belly
        {0, 10, at(10), at(11), 26, 17, 2}, {0, 11, at(11), at(12), 28, 18, 4}, // the barrel chest
        {0, 14, at(14), at(16), 9, 9, 5},  {0, 15, at(15), at(17), 9, 9, 5},  // upper arms
        {0, 16, at(16), at(18), 10, 10, 2}, {0, 17, at(17), at(19), 10, 10, 2}, // forearms
        {0, 18, at(18), at(20), 11, 11, 2}, {0, 19, at(19), at(21), 11, 11, 2}, // fists
        {1, 13, Offset(at(13), 0, -4, 0), at(22), 15, 14, 2},                   // the head
    };
    for (float side : {1.0f, -1.0f})
        blocks.push_back({2, 13, Offset(at(13), 10 * side, 12, 0), Offset(at(13), 22 * side, 32, -4), 3.5f, 3.5f, 0});
    return blocks;
}

void AppendF32(fixtures::Bytes& bytes, float v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
}

fixtures::Bytes Float4(float a, float b, float c, float d) {
    fixtures::Bytes bytes;
    for (float v : {a, b, c, d}) AppendF32(bytes, v);
    return bytes;
}

fixtures::G1tTexture PlainColour(const std::uint8_t (&rgba)[4]) {
    fixtures::G1tTexture t = fixtures::G1tPlainTexture(0, 2, 2, 1);
    fixtures::Bytes texels;
    for (std::uint32_t i = 0; i < 16; ++i) texels.insert(texels.end(), rgba, rgba + 4);
    t.pixels = texels;
    return t;
}

} // namespace

fixtures::G1mModel MonsterModel() {
    using namespace fixtures;
    // The character's skeleton and bind matrices, so its motions pose the brute alike.
    const G1mModel character = CharacterModel();
    G1mModel model;
    model.skeletons = character.skeletons;
    model.matrices = character.matrices;
    model.extra = character.extra;
    G1mGeometry g;
    g.version = G1mVersion("4400");
    g.boxMin[0] = -80, g.boxMin[1] = 0, g.boxMin[2] = -30;
    g.boxMax[0] = 80, g.boxMax[1] = 200, g.boxMax[2] = 30;
    g.formats = character.geometry[0].formats; // skinned, two weights: mode 2
    // The hide, then the horns: each its own texture and colour.
    for (std::uint16_t m = 0; m < 2; ++m) {
        G1mMaterial material;
        material.a = 1;
        G1mTexture texture;
        texture.words[0] = m;
        material.textures.push_back(texture);
        g.materials.push_back(material);
        const std::uint8_t* c = m == 0 ? kMonsterHideColour : kMonsterHornColour;
        g.paramSets.push_back({G1mParam{"fBW", 0, 0xFFFF, 1, 1, Float4(1.0f, 0, 0, 0)},
                               G1mParam{"vColor", 0, 0xFFFF, 4, 1, Float4(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f)}});
        g.paramSets.back()[0].value.resize(4);
    }
    std::vector<G1mPaletteEntry> body, head;
    for (std::uint32_t j = 2; j < kCharacterJointCount; ++j) body.push_back({j, 0, j});
    for (std::uint32_t j : {12u, 13u, 22u}) head.push_back({j, 0, j});
    g.palettes = {body, head};
    const auto slotOf = [](const std::vector<G1mPaletteEntry>& palette, std::uint32_t joint) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (palette[i].target == joint) return static_cast<std::uint8_t>(i);
        return std::uint8_t{0};
    };
    // Flat-shaded blocks: four corners a face with the face's normal, weighted whole to
    // the block's joint (first weight 1), both windings drawn.
    Bytes vertices;
    std::vector<std::uint32_t> indices[3];
    std::uint32_t vertexCount = 0;
    for (const SBlock& block : BruteBlocks()) {
        const Point n = Normalised({block.to[0] - block.from[0], block.to[1] - block.from[1], block.to[2] - block.from[2]});
        const Point helper = std::fabs(n[1]) > 0.9f ? Point{1, 0, 0} : Point{0, 1, 0};
        const Point u = Normalised(Cross(helper, n)), v = Cross(n, u);
        const float half[3] = {block.halfWidth, block.halfDepth, 0};
        const Point axes[3] = {u, v, n};
        const auto corner = [&](int su, int sv, int sn) {
            const Point& end = sn ? block.to : block.from;
            Point p;
            for (int c = 0; c < 3; ++c)
                p[c] = end[c] + (su ? 1.0f : -1.0f) * half[0] * u[c] + (sv ? 1.0f : -1.0f) * half[1] * v[c] +
                       (sn ? 1.0f : -1.0f) * block.overhang * n[c];
            return p;
        };
        const std::uint8_t slot = slotOf(block.part == 0 ? body : head, block.joint);
        for (int axis = 0; axis < 3; ++axis) {
            for (int sign = 0; sign < 2; ++sign) {
                const std::uint32_t base = vertexCount;
                static constexpr int kAround[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (const auto& a : kAround) {
                    int bits[3];
                    bits[axis] = sign, bits[(axis + 1) % 3] = a[0], bits[(axis + 2) % 3] = a[1];
                    for (float x : corner(bits[0], bits[1], bits[2])) AppendF32(vertices, x);
                    AppendF32(vertices, 1.0f);
                    AppendF32(vertices, 0.0f);
                    vertices.insert(vertices.end(), {slot, slot, 0, 0});
                    for (int c = 0; c < 3; ++c) AppendF32(vertices, (sign ? 1.0f : -1.0f) * axes[axis][c]);
                    ++vertexCount;
                }
                for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u})
                    indices[block.part].push_back(base + i);
            }
        }
    }
    AddCharacterVertexBuffer(g, vertices);
    G1mIndexBuffer all;
    for (std::uint32_t part = 0; part < 3; ++part) {
        G1mSubmesh submesh;
        submesh.format = kCharacterSkinningMode;
        submesh.palette = part == 0 ? 0 : 1;
        submesh.highestBone = static_cast<std::uint32_t>((part == 0 ? body : head).size() - 1);
        submesh.paramSet = part == 2 ? 1 : 0;
        submesh.material = part == 2 ? 1 : 0;
        submesh.ranges.push_back({3, static_cast<std::int32_t>(all.indices.size()), static_cast<std::int32_t>(indices[part].size())});
        all.indices.insert(all.indices.end(), indices[part].begin(), indices[part].end());
        g.submeshes.push_back(submesh);
    }
    g.indexBuffers.push_back(all);
    G1mMeshGroup group;
    group.meshesA = {G1mMesh{"PBB-AN", 0, 0, 0, 0, {0}}, G1mMesh{"PBB-AN", 0, 0, 1, 0, {1, 2}}};
    g.groups.push_back(group);
    model.geometry.push_back(g);
    // The body's one capsule (the brute wears no cloth for other groups to hold).
    model.collisionPresent = true;
    model.collision.push_back(character.collision[0]);
    return model;
}

bool WriteMonsterModels(EntrySink& sink) {
    fixtures::G1tFile textures;
    textures.textures = {PlainColour(kMonsterHideColour), PlainColour(kMonsterHornColour)};
    fixtures::PackedContainerWriter container(0);
    container.Add(fixtures::WriteG1m(MonsterModel())).Add(fixtures::WriteG1t(textures));
    return sink.PutRaw(Writer::CharacterModels, kMonsterModelId, container.Build());
}

} // namespace datagen
