#include "game/render/View.h"
#include "game/render/ViewManager.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

Vector4 TransformPoint(const Matrix44& m, const Vector4& p) {
    Vector4 out;
    Vector4Transform(&out, &m, &p);
    return out;
}

// A view looking from (0, 100, -500) at the origin over a 1920 x 1080 viewport.
CView MakeTestView() {
    CView view;
    const SViewDescription d{40.0f, 32.0f, 80000.0f, 0.0f, 0.0f, 1920.0f, 1080.0f};
    view.Setup(&d);
    view.SetEye(Vector4{0.0f, 100.0f, -500.0f, 1.0f});
    view.SetTarget(Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    view.ComputeOrbitAngles();
    view.Update(true);
    return view;
}

TEST(View, SetupTakesTheDescriptionAndTheDefaultFarFollowsFogAndTheFarFactor) {
    CView view;
    EXPECT_EQ(view.m_setUp, 0);
    const SViewDescription d{60.0f, 10.0f, 5000.0f, 8.0f, 4.0f, 640.0f, 320.0f};
    view.Setup(&d);
    EXPECT_EQ(view.m_setUp, 1);
    EXPECT_NEAR(view.fieldOfView, 60.0f * 0.017453292f, 1e-6f);
    EXPECT_FLOAT_EQ(view.aspect, 2.0f);
    EXPECT_FLOAT_EQ(view.farDistance, 5000.0f);
    EXPECT_FLOAT_EQ(view.eye.x, 1000.0f);
    EXPECT_FLOAT_EQ(view.target.y, 116.0f);
    fzgl::S_VIEWPORT record{};
    view.GetViewportRecord(&record);
    EXPECT_EQ(record.width, 640u);
    EXPECT_EQ(record.height, 320u);
    EXPECT_EQ(record.x, 8u);
    EXPECT_EQ(record.y, 4u);
    EXPECT_EQ(record.maxDepth, 1.0f);

    // A "Fog" factor of one half halves the far plane; the far factor that undoes it
    // (1 / the factor) gives the full 80000 back.
    EXPECT_FLOAT_EQ(GetDefaultViewFar(0.5f), 40000.0f);
    SetViewFarFactor(2.0f);
    EXPECT_FLOAT_EQ(GetDefaultViewFar(0.5f), 80000.0f);
    SetViewFarFactor(1.0f);
    view.Setup(nullptr);
    EXPECT_FLOAT_EQ(view.farDistance, 80000.0f);
    EXPECT_FLOAT_EQ(view.m_viewportWidth, 1920.0f);
}

TEST(View, TheScreenMatrixMapsTheProjectionsCentreAndCornerOntoTheVirtualScreen) {
    const CView view = MakeTestView();
    Matrix44 unproject;
    Matrix44InverseCopy(&unproject, &view.viewProjection);
    struct Case {
        float ndcX, ndcY, screenX, screenY;
    };
    for (const Case& c : {Case{0.0f, 0.0f, 960.0f, 540.0f}, Case{1.0f, 1.0f, 1920.0f, 0.0f},
                          Case{-1.0f, -1.0f, 0.0f, 1080.0f}}) {
        const Vector4 world = TransformPoint(unproject, Vector4{c.ndcX, c.ndcY, 0.5f, 1.0f});
        const Vector4 screen = TransformPoint(view.m_worldToScreen, world);
        EXPECT_NEAR(screen.x / screen.w, c.screenX, 0.05f) << c.ndcX;
        EXPECT_NEAR(screen.y / screen.w, c.screenY, 0.05f) << c.ndcY;
        const Vector4 port = TransformPoint(view.m_worldToViewport, world);
        EXPECT_NEAR(port.x / port.w, c.screenX, 0.05f) << "the viewport is the whole screen";
    }
    // The camera world matrix undoes the view: the view's origin is the eye.
    const Vector4 eye = TransformPoint(view.m_cameraWorld, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(eye.y, 100.0f, 1e-3f);
    EXPECT_NEAR(eye.z, -500.0f, 1e-3f);
}

TEST(View, KeepDistanceMovesTheTargetAlongTheForwardVectorUnlessItWouldBeUnusable) {
    CView view;
    view.Setup(nullptr);
    view.SetEye(Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    view.SetTarget(Vector4{3.0f, 4.0f, 0.0f, 1.0f});
    view.Update(true);
    EXPECT_NEAR(view.target.x, 0.0f, 1e-5f);
    EXPECT_NEAR(view.target.y, 0.0f, 1e-5f);
    EXPECT_NEAR(view.target.z, 5.0f, 1e-5f);
    EXPECT_NEAR(view.m_directionYaw, std::atan2(0.0f, -1.0f), 1e-5f) << "target to eye looks back along -z";

    struct Case {
        const char* what;
        float pitch;
    };
    for (const Case& c : {Case{"not a number", std::numeric_limits<float>::quiet_NaN()},
                          Case{"straight up over the eye", 1.5707964f}}) {
        view.SetTarget(Vector4{3.0f, 4.0f, 0.0f, 1.0f});
        view.m_pitch = c.pitch;
        view.Update(true);
        EXPECT_EQ(view.target.x, 3.0f) << c.what;
        EXPECT_EQ(view.target.y, 4.0f) << c.what;
    }
}

// The convention the camera modules rely on: angles measured from eye and target, turned
// back into a target, give the same target, and it projects to the viewport's centre.
TEST(View, OrbitAnglesThenKeepDistanceGiveTheTargetBackAtTheViewportCentre) {
    const Vector4 eye{100.0f, 50.0f, -200.0f, 1.0f};
    const Vector4 directions[] = {{0, 0, 1, 0},  {1, 0, 0, 0},   {-1, 0, 0, 0},  {0, 0, -1, 0},
                                  {1, 1, 1, 0},  {-2, -1, 3, 0}, {0.5f, -3, -1, 0}, {-1, 0.2f, -4, 0}};
    for (const Vector4& dir : directions) {
        CView view;
        view.Setup(nullptr);
        const Vector4 target{eye.x + dir.x * 300.0f, eye.y + dir.y * 300.0f, eye.z + dir.z * 300.0f, 1.0f};
        view.SetEye(eye);
        view.SetTarget(target);
        view.ComputeOrbitAngles();
        view.Update(true);
        EXPECT_NEAR(view.target.x, target.x, 1e-4f * 300.0f) << dir.x << " " << dir.y << " " << dir.z;
        EXPECT_NEAR(view.target.y, target.y, 1e-4f * 300.0f) << dir.x << " " << dir.y << " " << dir.z;
        EXPECT_NEAR(view.target.z, target.z, 1e-4f * 300.0f) << dir.x << " " << dir.y << " " << dir.z;
        const Vector4 screen = TransformPoint(view.m_worldToViewport, target);
        EXPECT_NEAR(screen.x / screen.w, 960.0f, 0.05f);
        EXPECT_NEAR(screen.y / screen.w, 540.0f, 0.05f);
        const Vector4 right = view.GetRightVector();
        EXPECT_NEAR(Vector3Dot(&right, &view.m_forwardVector), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3Length(&right), 1.0f, 1e-5f);
    }
}

TEST(ViewManagerViews, CamerasTakeOnlyTheEnabledViewsAndAResolutionChangeKeepsTheTarget) {
    CViewManager views;
    views.Init();
    EXPECT_TRUE(views.IsAnyViewFlagged()) << "both views set up";
    for (std::uint32_t v = 0; v < 2; ++v) {
        CView* view = views.GetView(v);
        view->SetEye(Vector4{10.0f * static_cast<float>(v + 1), 0.0f, 0.0f, 1.0f});
        view->Update(false);
    }
    views.UpdateCameras();
    EXPECT_EQ(views.GetCamera(0)->eye.x, 10.0f);
    EXPECT_NE(views.GetCamera(1)->eye.x, 20.0f) << "view 1 is off";
    EXPECT_EQ(views.GetCamera(0)->viewProjection.m[3][3], views.GetView(0)->viewProjection.m[3][3]);
    views.SetViewEnabled(1, true);
    views.UpdateCameras();
    EXPECT_EQ(views.GetCamera(1)->eye.x, 20.0f);

    CView* view = views.GetView(0);
    view->SetTarget(Vector4{10.0f, 0.0f, 400.0f, 1.0f});
    view->ComputeOrbitAngles();
    view->Update(true);
    views.ChangeResolution(640.0f, 360.0f, 0.5f);
    EXPECT_FLOAT_EQ(view->m_viewportWidth, 640.0f);
    EXPECT_FLOAT_EQ(view->aspect, 640.0f / 360.0f);
    EXPECT_FLOAT_EQ(view->farDistance, 40000.0f);
    EXPECT_NEAR(view->target.z, 400.0f, 1e-3f);
    const Vector4 centre = TransformPoint(view->m_worldToViewport, view->target);
    EXPECT_NEAR(centre.x / centre.w, 320.0f, 0.05f);
    EXPECT_NEAR(centre.y / centre.w, 180.0f, 0.05f);
}

} // namespace
