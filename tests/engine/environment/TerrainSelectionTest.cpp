// Patch selection and occlusion culling, worked by hand on a flat field of 4 x 4 leaf
// patches of 100 units (three levels, the field from (0, 0) to (400, 400)), then checked
// against a brute-force frustum oracle on random views of a finer field.
#include "engine/collision/Frustum.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/math/Math.h"
#include "engine/math/VectorOperators.h"
#include "engine/model/Camera.h"
#include "engine/model/Occluder.h"
#include "tools/fixtures/CofWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/TerrainWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <vector>

namespace {

using Nodes = std::vector<std::int64_t>;

class TerrainSelection : public ::testing::Test {
protected:
    TerrainSelection() : m_device(64ull << 20), m_memory(16u << 20) {
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        Matrix44Identity(&m_identity);
    }
    ~TerrainSelection() override {
        for (fzgl::CTerrain* t : m_terrains) t->Release();
        for (fzgl::CTerrainDisplayList* l : m_lists) l->Release();
        EXPECT_EQ(m_heap.GetUsedBytes(), 0u);
    }

    fzgl::CTerrain* Field(std::uint16_t levels = 3) {
        fixtures::TerrainDesc d;
        d.levels = levels;
        const fixtures::Bytes bytes = fixtures::WriteTerrain(d);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        fzgl::CTerrain* t = fzgl::CTerrain::Load(&stream, m_device.gfx, &m_heap, nullptr);
        if (t) m_terrains.push_back(t);
        return t;
    }
    fzgl::CTerrainDisplayList* List(std::uint32_t capacity) {
        fzgl::CTerrainDisplayList* l = fzgl::CTerrainDisplayList::Create(capacity, &m_heap);
        m_lists.push_back(l);
        return l;
    }
    // A 90-degree square view: the parameter p gives the root range 2^2 x 100 / (2 p).
    static fzgl::CCamera Camera(const Vector4& eye, const Vector4& target) {
        fzgl::CCamera c;
        c.Set(eye, target, {0, 1, 0, 0}, 0, 1.5707964f, 1, 10000, 1, 0);
        c.Update(true, true);
        return c;
    }
    static std::vector<std::int64_t> Picked(const fzgl::CTerrain& t, const fzgl::CTerrainDisplayList& l) {
        std::vector<std::int64_t> out;
        for (std::uint32_t i = 0; i < l.m_count; ++i) out.push_back(l.m_entries[i].node - t.m_nodes);
        return out;
    }

    fixtures::NullGraphics m_device;
    std::vector<std::uint8_t> m_memory;
    fzgl::CSafeMemoryAllocator m_heap;
    Matrix44 m_identity;
    std::vector<fzgl::CTerrain*> m_terrains;
    std::vector<fzgl::CTerrainDisplayList*> m_lists;
};

// From z = -100 at height 50, looking along +z: depth = z + 100.
const Vector4 kEye{200, 50, -100, 1};
const Vector4 kAhead{200, 50, 300, 1};

TEST_F(TerrainSelection, LevelsFollowTheRangeFrontToBack) {
    fzgl::CTerrain* t = Field();
    ASSERT_NE(t, nullptr);
    fzgl::CTerrainDisplayList* l = List(t->GetLeafCount());
    const fzgl::CCamera c = Camera(kEye, kAhead);
    // Leaves are 5 + 4 z + x, level-1 nodes 1 + 2 z + x.
    struct Case {
        float parameter;
        Nodes expected;
    };
    const Case cases[] = {
        // R = 400: the root (min depth 100) and the near row of level 1 (min depth 100 < 200)
        // split; the far row (min depth 300 >= 200) stays whole.
        {0.5f, {5, 6, 9, 10, 7, 8, 11, 12, 3, 4}},
        // R = 200: level 1 (min depths 100 and 300 against 100) is fine enough.
        {1.0f, {1, 2, 3, 4}},
        {FLT_MAX, {0}},
        {0.0f, {5, 6, 9, 10, 7, 8, 11, 12, 13, 14, 17, 18, 15, 16, 19, 20}},
        {-3.0f, {5, 6, 9, 10, 7, 8, 11, 12, 13, 14, 17, 18, 15, 16, 19, 20}},
    };
    for (const Case& k : cases) {
        t->SelectPatches(l, c, m_identity, k.parameter);
        EXPECT_EQ(Picked(*t, *l), k.expected) << k.parameter;
    }
    t->SelectPatches(l, c, m_identity, 0.5f);
    EXPECT_EQ(l->GetQuadrant(), 0u);
    EXPECT_FLOAT_EQ(l->m_rootRange, 400.0f);
    EXPECT_FLOAT_EQ(l->m_depthPlane.z, 1.0f);
    EXPECT_FLOAT_EQ(l->m_depthPlane.w, 100.0f);
    EXPECT_FLOAT_EQ(l->GetMinDepth(8), 300.0f);  // node 3: z from 200 to 400
    EXPECT_FLOAT_EQ(l->GetMaxDepth(8), 500.0f);
    EXPECT_EQ(l->GetEntryPatch(8), &t->m_patches[3]);

    // The field moved by (1000, 0, 500) and seen from as far moved picks the same patches,
    // the depths taken in terrain space.
    Matrix44 moved = m_identity;
    moved.m[3][0] = 1000;
    moved.m[3][2] = 500;
    const Vector4 shift{1000, 0, 500, 0};
    t->SelectPatches(l, Camera(kEye + shift, kAhead + shift), moved, 0.5f);
    EXPECT_EQ(Picked(*t, *l), (Nodes{5, 6, 9, 10, 7, 8, 11, 12, 3, 4}));
    EXPECT_EQ(l->m_flags & 1u, 1u);
    EXPECT_NEAR(l->GetMinDepth(8), 300.0f, 1e-3f);

    // Looking towards -x and -z the children go 3, 2, 1, 0 at every level.
    t->SelectPatches(l, Camera({450, 50, 500, 1}, {-50, 50, 0, 1}), m_identity, 0.0f);
    EXPECT_EQ(l->GetQuadrant(), 3u);
    EXPECT_EQ(Picked(*t, *l), (Nodes{20, 19, 16, 15, 18, 17, 14, 13, 12, 11, 8, 7, 10, 9, 6, 5}));

    // Looking back along -z nothing of the field is in view.
    t->SelectPatches(l, Camera(kEye, {200, 50, -500, 1}), m_identity, 0.5f);
    EXPECT_EQ(l->m_count, 0u);
    EXPECT_EQ(l->GetQuadrant(), 2u);
}

TEST_F(TerrainSelection, NodesWithoutAPatchAreSplitOrSkipped) {
    fzgl::CTerrain* t = Field();
    ASSERT_NE(t, nullptr);
    fzgl::CTerrainDisplayList* l = List(t->GetLeafCount());
    const fzgl::CCamera c = Camera(kEye, kAhead);
    t->m_nodes[0].flags |= fzgl::kTerrainNodeNoPatch;  // an inner node without a patch always splits
    t->m_nodes[6].flags |= fzgl::kTerrainNodeNoPatch;  // a leaf without one is never drawn
    t->SelectPatches(l, c, m_identity, FLT_MAX);
    EXPECT_EQ(Picked(*t, *l), (Nodes{1, 2, 3, 4}));
    t->SelectPatches(l, c, m_identity, 0.0f);
    EXPECT_EQ(l->m_count, 15u);
    for (std::int64_t n : Picked(*t, *l)) EXPECT_NE(n, 6);

    // A full list records no more.
    fzgl::CTerrainDisplayList* small = List(3);
    t->SelectPatches(small, c, m_identity, 0.0f);
    EXPECT_EQ(Picked(*t, *small), (Nodes{5, 9, 10}));
}

TEST_F(TerrainSelection, MorphConstantsAndDistanceClasses) {
    fzgl::CTerrain* t = Field();
    ASSERT_NE(t, nullptr);
    fzgl::CTerrainDisplayList* l = List(t->GetLeafCount());
    l->SetMorphRatio(10.0f);
    EXPECT_FLOAT_EQ(l->GetMorphRatio(), 1.0f);
    l->SetMorphRatio(2.0f / 3.0f);
    t->SelectPatches(l, Camera(kEye, kAhead), m_identity, 0.5f);
    // Node 3 (level 1): F = 400, H = 200, S = 200 + 200 x 2/3, k = 1 / (F - S) = 0.015.
    Vector4 m;
    EXPECT_EQ(l->GetMorphConstants(8, &m), 2u);  // depth 300..500: min below F, max beyond S
    EXPECT_FLOAT_EQ(m.x, 0.0f);
    EXPECT_FLOAT_EQ(m.z, 0.015f);
    EXPECT_NEAR(m.w, 0.015f * 100.0f - 0.015f * (200.0f + 400.0f / 3.0f), 1e-5f);
    // Leaf 9 (level 2): F = 200; its depths 200..300 begin at F: far.
    EXPECT_EQ(l->GetMorphConstants(2, &m), 3u);
    // Leaf 5: depths 100..200 against S = 166.7: morphing.
    EXPECT_EQ(l->GetMorphConstants(0, &m), 2u);

    // Ratio 1: no morph band; only an entry whose maximum depth reaches F morphs.
    l->SetMorphRatio(1.0f);
    fzgl::CTerrain* fine = Field(4);
    ASSERT_NE(fine, nullptr);
    fzgl::CTerrainDisplayList* many = List(fine->GetLeafCount());
    many->SetMorphRatio(1.0f);
    fine->SelectPatches(many, Camera({400, 80, -50, 1}, {400, 0, 400, 1}), m_identity, 0.3f);
    ASSERT_GT(many->m_count, 4u);
    for (std::uint32_t i = 0; i < many->m_count; ++i) {
        const std::uint32_t cls = many->GetMorphConstants(i, &m);
        EXPECT_EQ(m.x, 0.0f);
        EXPECT_EQ(m.z, 0.0f);
        EXPECT_EQ(m.w, 0.0f);
        const float f = 2.0f * many->m_rootRange / float(1u << many->GetEntryPatch(i)->level);
        if (cls == 2) {
            EXPECT_GE(many->GetMaxDepth(i), f) << i;
        }
    }
}

TEST_F(TerrainSelection, OccludedEntriesAreDroppedInOrder) {
    fzgl::CTerrain* t = Field();
    ASSERT_NE(t, nullptr);
    fzgl::CTerrainDisplayList* l = List(t->GetLeafCount());
    const fzgl::CCamera c = Camera(kEye, kAhead);
    t->SelectPatches(l, c, m_identity, 0.5f);
    EXPECT_TRUE(l->CullOccluded(nullptr));
    EXPECT_EQ(l->m_count, 10u);

    // A wall across the field at z = 150 hides what lies wholly behind it: nodes 3 and 4.
    fzgl::COccluder* wall = fzgl::COccluder::Create(2, &m_heap);
    ASSERT_NE(wall, nullptr);
    const float c0[3] = {-2000, 2000, 150}, c1[3] = {-2000, -2000, 150}, c2[3] = {2000, -2000, 150},
                c3[3] = {2000, 2000, 150};
    const fixtures::Bytes cof = fixtures::WriteCof(fixtures::CofFile{{fixtures::MakeCofQuad(c0, c1, c2, c3)}});
    fzgl::CByteArrayInputStream stream;
    stream.Attach(cof.data(), 0, cof.size());
    ASSERT_GE(wall->Load(&stream), 0);
    ASSERT_TRUE(wall->Build(c));
    EXPECT_TRUE(l->CullOccluded(wall));
    EXPECT_EQ(Picked(*t, *l), (Nodes{5, 6, 9, 10, 7, 8, 11, 12}));

    // The same wall moved with the field hides the same entries: boxes go through the matrix.
    Matrix44 moved = m_identity;
    moved.m[3][0] = 1000;
    const Vector4 shift{1000, 0, 0, 0};
    const fzgl::CCamera movedCamera = Camera(kEye + shift, kAhead + shift);
    t->SelectPatches(l, movedCamera, moved, 0.5f);
    fzgl::COccluder* movedWall = fzgl::COccluder::Create(2, &m_heap);
    ASSERT_NE(movedWall, nullptr);
    const float m0[3] = {-1000, 2000, 150}, m1[3] = {-1000, -2000, 150}, m2[3] = {3000, -2000, 150},
                m3[3] = {3000, 2000, 150};
    const fixtures::Bytes movedCof = fixtures::WriteCof(fixtures::CofFile{{fixtures::MakeCofQuad(m0, m1, m2, m3)}});
    stream.Attach(movedCof.data(), 0, movedCof.size());
    ASSERT_GE(movedWall->Load(&stream), 0);
    ASSERT_TRUE(movedWall->Build(movedCamera));
    l->CullOccluded(movedWall);
    EXPECT_EQ(Picked(*t, *l), (Nodes{5, 6, 9, 10, 7, 8, 11, 12}));
    movedWall->Release();
    wall->Release();
}

// Every leaf whose box the engine's own frustum test keeps is covered by exactly one
// entry; entries never overlap; each inner entry is one the range rule could stop at.
TEST_F(TerrainSelection, RandomViewsCoverEveryVisibleLeafOnce) {
    fzgl::CTerrain* t = Field(4);  // 8 x 8 leaves over 800 x 800
    ASSERT_NE(t, nullptr);
    fzgl::CTerrainDisplayList* l = List(t->GetLeafCount());
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const std::uint32_t firstLeaf = fixtures::TerrainNodeIndex(3, 0, 0);
    for (int view = 0; view < 200; ++view) {
        const Vector4 eye{u(rng) * 1200 - 200, 20 + u(rng) * 400, u(rng) * 1200 - 200, 1};
        const Vector4 target{u(rng) * 800, 0, u(rng) * 800, 1};
        const fzgl::CCamera c = Camera(eye, target);
        const float parameter = 0.05f + u(rng);
        t->SelectPatches(l, c, m_identity, parameter);
        fzgl::S_FRUSTUM frustum;
        fzgl::BuildFrustum(&frustum, c.viewProjection, false, fzgl::FRUSTUM_NEAR_Z_ZERO);
        for (std::uint32_t i = firstLeaf; i < t->m_counts.nodeCount; ++i) {
            const fzgl::S_TERRAIN_NODE& leaf = t->m_nodes[i];
            int covering = 0;
            for (std::uint32_t e = 0; e < l->m_count; ++e) {
                const fzgl::S_TERRAIN_NODE& n = *l->m_entries[e].node;
                if (std::fabs(leaf.centre.x - n.centre.x) <= n.halfExtents.x &&
                    std::fabs(leaf.centre.z - n.centre.z) <= n.halfExtents.z)
                    ++covering;
            }
            fzgl::S_AABB box;
            box.maximum = Vector4{leaf.centre.x + leaf.halfExtents.x, 0.01f, leaf.centre.z + leaf.halfExtents.z, 0};
            box.minimum = Vector4{leaf.centre.x - leaf.halfExtents.x, -0.01f, leaf.centre.z - leaf.halfExtents.z, 0};
            ASSERT_LE(covering, 1) << "view " << view << " leaf " << i;
            if (fzgl::IsAabbInFrustum(frustum, box)) {
                ASSERT_EQ(covering, 1) << "view " << view << " leaf " << i;
            }
        }
        for (std::uint32_t e = 0; e < l->m_count; ++e) {
            const fzgl::S_TERRAIN_NODE& n = *l->m_entries[e].node;
            const std::uint32_t level = l->GetEntryPatch(e)->level;
            const float range = std::ldexp(l->m_rootRange, -int(level));
            if (n.flags & fzgl::kTerrainNodeInner) {
                EXPECT_LE(range, l->GetMinDepth(e) + 1e-3f);
            }
        }
    }
}

}  // namespace
