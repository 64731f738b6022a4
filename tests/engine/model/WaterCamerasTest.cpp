// Reflection and refraction cameras: eye and target mirrored or bent by the water, the
// roll negated or kept, up, near, far and aspect kept and the field of view scaled.
#include "engine/model/WaterCameras.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

// The eye (y = 5) lies above the water at y = 2 and the target (y = 1) below it, so both sides of
// the surface are covered.
S_CAMERA Current() {
    S_CAMERA c;
    c.eye = Vector4{1, 5, 2, 1};
    c.target = Vector4{3, 1, 4, 1};
    c.up = Vector4{0, 1, 0, 0};
    c.roll = 0.25f;
    c.fieldOfView = 1.0f;
    c.nearDistance = 0.5f;
    c.farDistance = 300;
    c.aspect = 1.5f;
    return c;
}

// Compares x, y and z only; w is not checked.
void ExpectPoint(const Vector4& got, float x, float y, float z, const char* what) {
    EXPECT_FLOAT_EQ(got.x, x) << what;
    EXPECT_FLOAT_EQ(got.y, y) << what;
    EXPECT_FLOAT_EQ(got.z, z) << what;
}

TEST(WaterCameras, MirrorAndRefractionMoveEyeAndTarget) {
    const S_CAMERA current = Current();
    // The plane y = 2: n = (0, 1, 0), d = -2.
    const Vector4 plane{0, 1, 0, -2};
    struct Case {
        const char* name;
        // Both builders share this signature, so one loop can check them. The last argument scales
        // the field of view: 1.0 x 2 = 2.0.
        CCamera* (*build)(CCamera*, const S_CAMERA&, const Vector4&, float);
        float eyeY, targetY, roll;
    } const planeCases[] = {
        {"mirrored", BuildMirroredCamera, -1, 3, -0.25f},                          // 2 x 2 - y
        {"refracted", BuildRefractedCamera, 5 + 0.33299005f * 3, 1 - 0.33299005f, 0.25f}, // y + 0.333 (y - 2)
    };
    for (const Case& c : planeCases) {
        CCamera camera;
        c.build(&camera, current, plane, 2.0f);
        // Only y may change, as the plane is horizontal. Mirroring takes 5 to -1 and 1 to 3;
        // refraction takes 5 to about 5.999 and 1 to about 0.667.
        ExpectPoint(camera.eye, 1, c.eyeY, 2, c.name);
        ExpectPoint(camera.target, 3, c.targetY, 4, c.name);
        EXPECT_FLOAT_EQ(camera.roll, c.roll) << c.name;
        EXPECT_FLOAT_EQ(camera.fieldOfView, 2.0f) << c.name;
        EXPECT_EQ(camera.nearDistance, 0.5f);
        EXPECT_EQ(camera.farDistance, 300.0f);
        EXPECT_EQ(camera.aspect, 1.5f);
        EXPECT_EQ(camera.up.y, 1.0f);
        EXPECT_NE(camera.viewProjection.m[3][3], 0.0f) << c.name << ": the matrices are rebuilt";
    }
    CCamera mirrored, refracted;
    BuildMirroredCameraAtHeight(&mirrored, current, 2, 1);
    ExpectPoint(mirrored.eye, 1, -1, 2, "mirrored at height");
    EXPECT_FLOAT_EQ(mirrored.roll, -0.25f);
    BuildRefractedCameraAtHeight(&refracted, current, 2, 1);
    // The same refraction, written from the surface: (5 - 2) x 1.33299 + 2 is about 5.999, equal
    // to 5 + 0.33299 x 3 in the plane case.
    ExpectPoint(refracted.eye, 1, 3 * 1.33299f + 2, 2, "refracted at height");
    ExpectPoint(refracted.target, 3, -1 * 1.33299f + 2, 4, "refracted target");
    EXPECT_FLOAT_EQ(refracted.roll, 0.25f);
}

} // namespace
