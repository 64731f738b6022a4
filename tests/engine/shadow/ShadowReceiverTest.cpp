/*
 * Checks what ApplyShadowReceiver writes into the shader state from a shadow mapper, along with
 * the texture-matrix and cascade-count helpers. The fixture holds one rig, one set of fits and one
 * mapper; a test sets mapper fields or fits by hand, applies a technique number, then reads
 * constants back from the global set. State carries over between calls inside a test, so dirty
 * masks are cleared just before the call whose marks are examined.
 */
#include "engine/math/MathLookAt.h"
#include "engine/math/MathVector.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shadow/ShadowReceiver.h"
#include "tests/engine/shadow/ShadowMapperRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace fzgl;
using shadowtest::MapperRig;

namespace {

struct Receiver : ::testing::Test {
    MapperRig r;
    ShadowMapperFits fits;
    // Takes r.bias and the address of fits, so both must stay declared above it: members are
    // constructed in declaration order and destroyed in reverse.
    CShadowMapper m{r.bias, &fits, nullptr};
    ShadowReceiveRecord record{0, 0, 0, 0};
    CShaderConstantSet* Global() { return r.state->Set(kSetGlobal); }
    Vector4 Value(std::uint32_t index) {
        Vector4 v;
        std::memcpy(&v, Global()->Slot(index)->value.bytes, sizeof v);
        return v;
    }
    void Apply(std::int32_t technique) {
        record.shadowTechnique = technique;
        ApplyShadowReceiver(&m, ShadowReceiverTarget{r.state, r.gfx, &record});
    }
};

void ExpectVector(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TEST(ShadowTextureMatrix, ClipPointsLandInMapTextureSpace) {
    Matrix44 vp{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {0.5f, -1, 0.25f, 2}}};
    const Matrix44 t = MakeShadowTextureMatrix(vp);
    // Clip is (2.5, 5, 3.25, 2), so tex is (2.25, -1.5, 3.25, 2). A clip w of 2 rather than 1
    // shows that the half offset is scaled by w and so survives the later divide.
    const Vector4 p{1, 2, 3, 1};
    Vector4 clip, tex;
    Vector4Transform(&clip, &vp, &p);
    Vector4Transform(&tex, &t, &p);
    ExpectVector(tex, 0.5f * clip.x + 0.5f * clip.w, -0.5f * clip.y + 0.5f * clip.w, clip.z, clip.w);
}

TEST(ShadowTextureMatrix, CascadeCountsByVariantReadOneOutsideTheTable) {
    EXPECT_EQ(CascadeCountOfVariant(8), 4u);
    EXPECT_EQ(CascadeCountOfVariant(13), 2u);
    EXPECT_EQ(CascadeCountOfVariant(-1), 1u);
    EXPECT_EQ(CascadeCountOfVariant(16), 1u);
}

TEST_F(Receiver, MapSizeAndMatricesAndNothingMoreWithoutARecord) {
    ASSERT_TRUE(m.SetTarget(r.Target(1024, 512, 78), nullptr, 0));
    m.m_viewProjection = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Global()->m_dirtyMask = 0;
    ApplyShadowReceiver(&m, ShadowReceiverTarget{r.state, r.gfx, nullptr});
    // Reciprocal size, then size: 1/1024, 1/512, 1024, 512. The next constant holds -1.5 texels
    // and 2 texels on each axis, for example -1.5/1024 = -0.00146484375. Unequal sides expose a
    // swapped width and height.
    ExpectVector(Value(kScSM), 0.0009765625f, 0.001953125f, 1024, 512);
    ExpectVector(Value(kScSM2), -0.00146484375f, -0.0029296875f, 0.001953125f, 0.00390625f);
    // With an identity view-projection this is the bare clip-to-texture step: x gains 0.5 through
    // the translation row and y is scaled by -0.5.
    const Matrix44& w2s = r.state->m_data->w2s[0];
    EXPECT_FLOAT_EQ(w2s.m[3][0], 0.5f);
    EXPECT_FLOAT_EQ(w2s.m[1][1], -0.5f);
    EXPECT_FALSE(Global()->IsDirty(kLPlane));
    EXPECT_FALSE(Global()->IsDirty(kJitter));
}

TEST_F(Receiver, ASecondCallWithUnchangedValuesMarksNoValueConstant) {
    ASSERT_TRUE(m.SetTarget(r.Target(256, 256, 78), nullptr, 0));
    fits.setup.lightDirection = Vector4{0, -1, 0, 0};
    Apply(8);
    Global()->m_dirtyMask = 0;
    r.state->Set(kSetTransform)->m_dirtyMask = 0;
    Apply(8);
    for (std::uint32_t c : {kScSM, kScSM2, kJitter, kNSSLoop})
        EXPECT_FALSE(Global()->IsDirty(c)) << c;
    EXPECT_TRUE(Global()->IsDirty(kLPlane)) << "bound arrays are marked again";
    EXPECT_TRUE(r.state->Set(kSetTransform)->IsDirty(kP2S));
}

TEST_F(Receiver, JitterTechniquesScaleTheJitterAndTechniqueEightAddsTheLightPlane) {
    Apply(5);
    const Vector4 j = Value(kJitter);
    EXPECT_FLOAT_EQ(j.x, 0.03125f);
    EXPECT_FLOAT_EQ(j.y, 0.03125f);
    EXPECT_FLOAT_EQ(j.w, 1.0f);
    m.m_viewProjection = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    m.m_lightVector = Vector4{0, -1, 0, 0};
    Apply(8);
    EXPECT_FLOAT_EQ(m.m_lightPlanes[2].w, 1000.0f) << "planeDistance";
    // The texture matrix scales y by -0.5, whose inverse transpose is -2, and -2 times -1 gives 2.
    EXPECT_FLOAT_EQ(m.m_lightPlanes[2].y, 2.0f) << "(0, -1, 0) through the inverse transpose of the texture matrix";
    EXPECT_EQ(Global()->Slot(kLPlane)->value.bound.pointer, m.m_lightPlanes);
    // The dirty range must reach past index 2, or the plane just written there would not be
    // covered.
    EXPECT_GE(Global()->Slot(kLPlane)->dirtyFirst + Global()->Slot(kLPlane)->dirtyCount, 3);
    std::int32_t loops;
    std::memcpy(&loops, Global()->Slot(kNSSLoop)->value.bytes, 4);
    EXPECT_EQ(loops, 12);
}

TEST_F(Receiver, TechniqueNineRecoversTheLightViewDepthOfATexturePoint) {
    fits.setup.lightDirection = Vector4{0.48f, -0.8f, 0.36f, 0};
    fits.setup.cameraPosition = Vector4{10, 2, -5, 1};
    // Any invertible light projection: the rows must carry a texture point back exactly.
    m.m_viewProjection = Matrix44{{{0.01f, 0.002f, 0, 0}, {0, 0.02f, 0.001f, 0}, {0.003f, 0, 0.0005f, 0},
                                   {0.1f, -0.2f, 0.4f, 1}}};
    // The matrix above is assigned directly, so the flag is raised by hand to have the depth rows
    // rebuilt from it; the call must lower it again.
    m.m_depthParamsDirty = 1;
    Apply(9);
    EXPECT_EQ(m.m_depthParamsDirty, 0);
    EXPECT_EQ(Global()->Slot(kS2LZ)->value.bound.pointer, m.m_depthParams);
    const Vector4 world{30, -4, 12, 1};
    const Matrix44 t = MakeShadowTextureMatrix(m.m_viewProjection);
    Vector4 q, lv;
    Vector4Transform(&q, &t, &world);
    Matrix44 look;
    // The expected light view has its eye 1000 above the camera in y (2 becomes 1002) and is given
    // the negated light direction.
    const Vector4 eye{10, 1002, -5, 1};
    MatrixLookAt(&look, eye, Vector4{-0.48f, 0.8f, -0.36f, 0}, Vector4{0, 1, 0, 0});
    Vector4Transform(&lv, &look, &world);
    auto dot = [](const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; };
    // Row 0 dotted with the texture point gives view z and row 1 gives view w. The z tolerance is
    // relative because the distant eye makes z large.
    EXPECT_NEAR(dot(q, m.m_depthParams[0]), lv.z, 2e-5f * std::fabs(lv.z)) << "float inverse of the projection";
    EXPECT_NEAR(dot(q, m.m_depthParams[1]), lv.w, 1e-4f);
    float size;
    std::memcpy(&size, Global()->Slot(kLSize)->value.bytes, 4);
    EXPECT_FLOAT_EQ(size, 0.003f);
}

}  // namespace
