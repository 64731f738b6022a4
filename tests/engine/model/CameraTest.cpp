/*
 * Checks the matrices CCamera builds against values worked out by hand, for both projections,
 * roll, partial updates and its use as a model attachment. Set leaves the matrices ready to read;
 * later changes need Update, whose first argument forces the view and whose second forces the
 * projection. The roll is applied to view to give rolledView, and rolledView times projection
 * gives viewProjection. Points are row vectors, so translation sits in row 3 of a matrix.
 */
#include "engine/model/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace fzgl;

namespace {

constexpr float kHalfPi = 1.5707964f;

// Screen position and depth of a world point through the camera's view-projection.
Vector4 ProjectThrough(const CCamera& camera, const Vector4& p) {
    // The input w is ignored and taken as 1. The returned w is the undivided clip w, so its sign
    // still tells whether the point is in front of the eye.
    const Matrix44& m = camera.viewProjection;
    float out[4];
    for (int j = 0; j < 4; ++j) out[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    return Vector4{out[0] / out[3], out[1] / out[3], out[2] / out[3], out[3]};
}

// Stricter than comparing floats: 0.0 and -0.0 differ here, so a match means a copy or the very
// same arithmetic.
bool SameBits(const Matrix44& a, const Matrix44& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(EngineCamera, PerspectiveNumbersAndReversedDepth) {
    CCamera camera;
    camera.Set({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, kHalfPi, 1, 101, 2, 0);
    const Matrix44& p = camera.projection;
    // cot(fov / 2) is 1 for a quarter turn, and the aspect of 2 halves it for x. Depth uses far /
    // (near - far) = 101 / -100, and near * far / (near - far) gives the same number because near
    // is 1.
    EXPECT_FLOAT_EQ(p.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(p.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(p.m[2][2], -1.01f);
    EXPECT_FLOAT_EQ(p.m[3][2], -1.01f);
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    // In front of the eye at the near and far distances: depth 0 and 1; world +x is
    // screen right, world +y screen up.
    EXPECT_NEAR(ProjectThrough(camera, {0, 0, 4, 1}).z, 0.0f, 1e-6f);
    EXPECT_NEAR(ProjectThrough(camera, {0, 0, -96, 1}).z, 1.0f, 1e-6f);
    const Vector4 right = ProjectThrough(camera, {1, 2, 0, 1});
    EXPECT_GT(right.x, 0.0f);
    EXPECT_GT(right.y, 0.0f);
    EXPECT_GT(right.w, 0.0f);

    // The field is written directly rather than through a setter, so the projection has to be
    // forced. The depth terms become near / (far - near) = 0.01 and near * far / (far - near) =
    // 1.01.
    camera.flags = S_CAMERA::kReversedDepth;
    camera.Update(false, true);
    EXPECT_FLOAT_EQ(camera.projection.m[2][2], 0.01f);
    EXPECT_FLOAT_EQ(camera.projection.m[3][2], 1.01f);
    EXPECT_NEAR(ProjectThrough(camera, {0, 0, 4, 1}).z, 1.0f, 1e-6f);
    EXPECT_NEAR(ProjectThrough(camera, {0, 0, -96, 1}).z, 0.0f, 1e-6f);
}

TEST(EngineCamera, OrthographicFromTheTargetDistanceAndZoom) {
    CCamera camera;
    camera.flags = S_CAMERA::kOrthographic;
    camera.Set({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, kHalfPi, 1, 101, 1, 0);
    // The eye is 10 from the target, so the half height is 10 * tan(45 degrees) = 10 and the scale
    // 1 / 10. Depth needs no divide by distance: 1 / (near - far) = -0.01.
    EXPECT_FLOAT_EQ(camera.projection.m[0][0], 0.1f);
    EXPECT_FLOAT_EQ(camera.projection.m[1][1], 0.1f);
    EXPECT_FLOAT_EQ(camera.projection.m[2][2], -0.01f);
    EXPECT_FLOAT_EQ(camera.projection.m[3][2], -0.01f);
    EXPECT_EQ(camera.projection.m[3][3], 1.0f);
    camera.zoom = 2;
    camera.Update(false, true);
    // Zoom goes into clip w as 1 / zoom, so dividing by 0.5 doubles the screen position.
    EXPECT_EQ(camera.projection.m[3][3], 0.5f);
}

TEST(EngineCamera, RollTurnsTheViewRows) {
    CCamera camera;
    camera.Set({1, 2, 3, 1}, {4, -1, 7, 1}, {0, 1, 0, 0}, 0, 1, 1, 100, 1, 0);
    EXPECT_TRUE(SameBits(camera.rolledView, camera.view)) << "roll 0 copies";
    const Matrix44 view = camera.view;
    camera.SetRoll(kHalfPi);
    camera.Update(false, false);
    EXPECT_TRUE(SameBits(camera.view, view));
    for (int i = 0; i < 4; ++i) {
        // A quarter turn makes the new x the old y and the new y the negated old x. These two
        // columns are only near, since the cosine of the rounded angle is not exactly 0; the z and
        // w columns take no part and must match exactly.
        EXPECT_NEAR(camera.rolledView.m[i][0], view.m[i][1], 1e-5f) << i;
        EXPECT_NEAR(camera.rolledView.m[i][1], -view.m[i][0], 1e-5f) << i;
        EXPECT_EQ(camera.rolledView.m[i][2], view.m[i][2]) << i;
        EXPECT_EQ(camera.rolledView.m[i][3], view.m[i][3]) << i;
    }
    Matrix44 expected;
    Matrix44Product(&expected, &camera.rolledView, &camera.projection);
    EXPECT_TRUE(SameBits(camera.viewProjection, expected)) << "view-projection from the rolled view";
}

TEST(EngineCamera, SettersOnlyMarkAndUpdateRebuildsWhatIsDirtyOrForced) {
    CCamera camera;
    camera.Set({0, 0, 5, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 1, 1, 100, 1, 0);
    const CCamera before = camera;
    camera.Update(false, false);
    EXPECT_EQ(std::memcmp(static_cast<const S_CAMERA*>(&camera), static_cast<const S_CAMERA*>(&before),
                          sizeof(S_CAMERA)), 0);

    camera.SetEye({3, 0, 5, 1});
    camera.SetNearFar(2, 50);
    EXPECT_TRUE(SameBits(camera.view, before.view)) << "read before the update: the old matrices";
    EXPECT_TRUE(SameBits(camera.projection, before.projection));
    camera.Update(false, false);
    EXPECT_FALSE(SameBits(camera.view, before.view));
    EXPECT_FLOAT_EQ(camera.projection.m[3][2], 2.0f * 50.0f / (2.0f - 50.0f));
    EXPECT_EQ(camera.m_viewDirty, 0);
    EXPECT_EQ(camera.m_projectionDirty, 0);

    // Forcing the view rebuilds it and the product, never the projection.
    camera.projection.m[0][1] = 7;
    camera.eye = {0, 0, 9, 1};
    camera.Update(true, false);
    // The 7 planted in an element that a rebuild would overwrite shows that the projection was
    // left alone.
    EXPECT_EQ(camera.projection.m[0][1], 7.0f);
    EXPECT_FLOAT_EQ(camera.view.m[3][2], -9.0f);
    Matrix44 expected;
    Matrix44Product(&expected, &camera.rolledView, &camera.projection);
    EXPECT_TRUE(SameBits(camera.viewProjection, expected));

    // Copying from the plain S_CAMERA part marks both halves dirty, so the copy's next Update
    // rebuilds them even unforced.
    const CCamera copy(static_cast<const S_CAMERA&>(camera));
    EXPECT_EQ(copy.m_viewDirty, 1);
    EXPECT_EQ(copy.m_projectionDirty, 1);
}

TEST(EngineCamera, AttachmentIsTheCameraWorldTransform) {
    CCamera camera;
    camera.Set({1, 2, 3, 0.5f}, {1, 2, -7, 1}, {0, 1, 0, 0}, 0, 1, 1, 100, 1, 0);
    IModelAttachment& attach = camera;
    Matrix44 world;
    EXPECT_EQ(attach.GetBoneMatrix(0, &world), nullptr);
    // Looking down -z with y up gives identity axes, and the eye fills the last row unchanged,
    // including its w of 0.5.
    const Matrix44 expected{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 0.5f}}};
    EXPECT_TRUE(SameBits(world, expected));
    Matrix44 point;
    attach.GetAttachPointMatrix(5, &point);
    EXPECT_TRUE(SameBits(point, expected));
    Matrix44 inverse;
    attach.GetBoneMatrixInverse(0, &inverse);
    EXPECT_TRUE(SameBits(inverse, camera.rolledView));
    // An offset one unit along x, then the camera's transform.
    const Matrix44 offset{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}};
    Matrix44 placed;
    attach.TransformByBone(0, &placed, &offset);
    EXPECT_EQ(placed.m[3][0], 2.0f);
    EXPECT_EQ(placed.m[3][1], 2.0f);
    EXPECT_EQ(placed.m[3][2], 3.0f);
    EXPECT_EQ(attach.GetBoneMatrixPointer(0), nullptr);
    EXPECT_EQ(GetDepthConvention(), 2u);
    EXPECT_EQ(GetUpVector()->y, 1.0f);
}

} // namespace
