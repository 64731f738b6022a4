// The standard transforms re-expressed for a program's own space and put back: a point
// reaches the projection and the shadow maps as it did through the world, and a constant
// rewritten in between is left as it was written.
#include "engine/math/MathMatrix.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/StandardTransforms.h"
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;

Matrix44 Placed(float scale, float x, float y, float z) {
    Matrix44 m;
    Matrix44Identity(&m);
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

Vector4 Times(const Vector4& p, const Matrix44& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2],
            p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3]};
}

// Local point through palette entry 0 (three transposed rows) into the "world".
Vector4 ThroughPalette(const Vector4& p, const Vector4* rows) {
    const auto dot = [&](const Vector4& r) { return r.x * p.x + r.y * p.y + r.z * p.z + r.w * p.w; };
    return {dot(rows[0]), dot(rows[1]), dot(rows[2]), 1.0f};
}

void ExpectNear(const Vector4& a, const Vector4& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
    EXPECT_NEAR(a.w, b.w, 1e-3f) << what;
}

struct Transforms {
    shadertest::ShaderRig rig;
    CShaderStateManager* manager = CShaderStateManager::Create(rig.gfx, nullptr);
    Matrix44 world = Placed(2.0f, 1000.0f, 5.0f, -300.0f);
    Matrix44 projection{}, shadow[4]{};

    Transforms() {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) projection.m[r][c] = float((r * 4 + c) % 7) * 0.25f + (r == c ? 1.0f : 0.0f);
        for (int i = 0; i < 4; ++i) shadow[i] = Placed(0.5f + float(i), float(i), 0.0f, 1.0f);
        CShaderStateManager::S_GLOBAL_DATA& d = *manager->m_data;
        d.w2p = projection;
        std::memcpy(d.w2s, shadow, sizeof shadow);
        for (int j = 0; j < 3; ++j) d.palette[j] = {world.m[0][j], world.m[1][j], world.m[2][j], world.m[3][j]};
    }
    ~Transforms() { manager->Release(); }
    CShaderStateManager::S_GLOBAL_DATA& Data() { return *manager->m_data; }
};

TEST(StandardTransforms, ThroughTheInverseWorldAPointLandsWhereItDidAndComesBackExactly) {
    Transforms t;
    ASSERT_NE(t.manager, nullptr);
    const CShaderStateManager::S_GLOBAL_DATA before = t.Data();
    const Vector4 local{3.0f, 7.0f, -2.0f, 1.0f};
    const Vector4 clip = Times(ThroughPalette(local, before.palette), before.w2p);
    const Vector4 shadow1 = Times(ThroughPalette(local, before.palette), before.w2s[1]);

    Matrix44 inverseWorld;
    Matrix44InverseCopy(&inverseWorld, &t.world);
    S_STANDARD_TRANSFORM_BLOCK block;
    CShaderConstantSet* set = t.manager->Set(kSetTransform);
    set->m_dirtyMask = 0;
    RebindStandardTransforms(t.manager, &block, inverseWorld, true);
    EXPECT_TRUE(set->IsDirty(kW2P) && set->IsDirty(kW2S) && set->IsDirty(kL2W));
    ExpectNear(ThroughPalette(local, t.Data().palette), local, "the terrain's space is the programs' world");
    ExpectNear(Times(ThroughPalette(local, t.Data().palette), t.Data().w2p), clip, "projection");
    ExpectNear(Times(ThroughPalette(local, t.Data().palette), t.Data().w2s[1]), shadow1, "shadow map 1");

    // The same rebinding again writes nothing new.
    set->m_dirtyMask = 0;
    RebindStandardTransforms(t.manager, &block, inverseWorld, true);
    EXPECT_EQ(set->m_dirtyMask, 0u);

    RebindStandardTransformsCurrent(t.manager, &block);
    EXPECT_EQ(std::memcmp(&t.Data(), &before, sizeof before), 0) << "every value back bit for bit";
    EXPECT_FALSE(block.rebound);
    set->m_dirtyMask = 0;
    RebindStandardTransformsCurrent(t.manager, &block);
    EXPECT_EQ(set->m_dirtyMask, 0u) << "nothing stale: nothing written";
}

TEST(StandardTransforms, AConstantRewrittenMeanwhileStaysAndASingularMatrixRebindsNothing) {
    Transforms t;
    ASSERT_NE(t.manager, nullptr);
    const CShaderStateManager::S_GLOBAL_DATA before = t.Data();
    Matrix44 inverseWorld;
    Matrix44InverseCopy(&inverseWorld, &t.world);
    S_STANDARD_TRANSFORM_BLOCK block;
    RebindStandardTransforms(t.manager, &block, inverseWorld, true);

    // A biased projection written in world space while rebound: kept when the current
    // matrices come back, and taken as the world's by the next rebinding.
    const Matrix44 biased = Placed(1.0f, 0.0f, 0.0f, 0.5f);
    SetConstantMatrixIfChanged(t.manager->Set(kSetTransform), kW2P, biased);
    RebindStandardTransforms(t.manager, &block, inverseWorld, true);
    EXPECT_TRUE(MatrixEquals(block.w2pWorld, biased));
    RebindStandardTransformsCurrent(t.manager, &block);
    EXPECT_TRUE(MatrixEquals(t.Data().w2p, biased));
    EXPECT_EQ(std::memcmp(t.Data().w2s, before.w2s, sizeof before.w2s), 0);
    EXPECT_EQ(std::memcmp(t.Data().palette, before.palette, 3 * sizeof(Vector4)), 0);

    // Without the palette flag the palette is left alone; a matrix with no inverse puts
    // the current matrices back instead of writing non-finite ones.
    RebindStandardTransforms(t.manager, &block, inverseWorld, false);
    EXPECT_EQ(std::memcmp(t.Data().palette, before.palette, 3 * sizeof(Vector4)), 0);
    EXPECT_FALSE(MatrixEquals(t.Data().w2p, biased));
    Matrix44 flat = Placed(1.0f, 0.0f, 0.0f, 0.0f);
    flat.m[1][1] = 0.0f;
    RebindStandardTransforms(t.manager, &block, flat, true);
    EXPECT_TRUE(MatrixEquals(t.Data().w2p, biased));
    EXPECT_FALSE(block.rebound);
}

}  // namespace
