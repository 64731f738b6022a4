/*
 * Checks how a view turns a lens description, an eye and a target into matrices, and how the view
 * manager owns two such views, copies them into cameras and decides which of them draw. Most view
 * tests follow one order: Setup, eye and target, ComputeOrbitAngles, then Update(true), which
 * rebuilds the target from the angles. Screen size, fog, far factor, screen flags and the
 * exhibition manager are process-wide state, so the tests that change them use the ViewSettings
 * fixture, which resets them. The last test runs the stepping side on a second thread against the
 * queries of the main one.
 */
#include "game/render/View.h"
#include "game/render/ViewManager.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "engine/model/Scene.h"
#include "game/main/ExhibitionManager.h"
#include "game/main/Main.h"
#include "source/system/Settings.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// The screen and the "Fog" setting the default description reads, put back afterwards.
class ViewSettings : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        m_resolution = GameSettings().Get(SettingId::Resolution);
        m_fog = GameSettings().Get(SettingId::Fog);
        Use(6, 0); // 1920 x 1080, full distance
    }
    // The settings return to the values saved in SetUp and the other globals to neutral ones. The
    // views are destroyed before the base class takes down the system heap from which their
    // private heap comes.
    void TearDown() override {
        Use(m_resolution, m_fog);
        SetViewFarFactor(1.0f);
        CMain::Instance()->SetScreenFlags(0);
        // Tests publish an exhibition manager that lives on their own stack, so the global pointer
        // must not survive into the next test.
        CExhibitionManager::SetInstance(nullptr);
        CViewManager::Destroy();
        SystemHeapTest::TearDown();
    }
    // Values used here: resolution 3 is 1280 x 720 and 6 is 1920 x 1080; fog 0 keeps the full draw
    // distance and 2 halves it.
    static void Use(std::uint32_t resolution, std::uint32_t fog) {
        GameSettings().Set(SettingId::Resolution, resolution);
        GameSettings().Set(SettingId::Fog, fog);
    }
    std::uint32_t m_resolution = 0, m_fog = 0;
};

// Returns the point without dividing by w; callers divide x and y themselves after a projecting
// matrix.
Vector4 TransformPoint(const Matrix44& m, const Vector4& p) {
    Vector4 out;
    Vector4Transform(&out, &m, &p);
    return out;
}

// A view looking from (0, 100, -500) at the origin over a 1920 x 1080 viewport.
CView MakeTestView() {
    CView view;
    // The fields are the field of view in degrees, near and far distance, then the viewport's x,
    // y, width and height.
    const SViewDescription d{40.0f, 32.0f, 80000.0f, 0.0f, 0.0f, 1920.0f, 1080.0f};
    view.Setup(&d);
    view.SetEye(Vector4{0.0f, 100.0f, -500.0f, 1.0f});
    view.SetTarget(Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    // Must come before Update(true): the update places the target from the stored angles, so stale
    // angles would swing it away from the origin.
    view.ComputeOrbitAngles();
    view.Update(true);
    return view;
}

TEST_F(ViewSettings, SetupTakesTheDescriptionAndTheDefaultFarFollowsFogAndTheFarFactor) {
    CView view;
    EXPECT_EQ(view.m_setUp, 0);
    const SViewDescription d{60.0f, 10.0f, 5000.0f, 8.0f, 4.0f, 640.0f, 320.0f};
    view.Setup(&d);
    EXPECT_EQ(view.m_setUp, 1);
    // The description is in degrees and the view keeps radians: 60 degrees become about 1.0472.
    EXPECT_NEAR(view.fieldOfView, 60.0f * 0.017453292f, 1e-6f);
    EXPECT_FLOAT_EQ(view.aspect, 2.0f);
    EXPECT_FLOAT_EQ(view.farDistance, 5000.0f);
    // The description has no camera position; Setup itself puts the eye and target at these
    // starting values.
    EXPECT_FLOAT_EQ(view.eye.x, 1000.0f);
    EXPECT_FLOAT_EQ(view.target.y, 116.0f);
    fzgl::S_VIEWPORT record{};
    view.GetViewportRecord(&record);
    EXPECT_EQ(record.width, 640u);
    EXPECT_EQ(record.height, 320u);
    EXPECT_EQ(record.x, 8u);
    EXPECT_EQ(record.y, 4u);
    EXPECT_EQ(record.maxDepth, 1.0f);

    // Without a description the lens and viewport come from the defaults and the screen setting,
    // replacing everything the first Setup took.
    view.Setup(nullptr);
    EXPECT_FLOAT_EQ(view.farDistance, 80000.0f);
    EXPECT_FLOAT_EQ(view.m_viewportWidth, 1920.0f);
    EXPECT_FLOAT_EQ(view.m_viewportHeight, 1080.0f);

    // "Fog" 2 (factor one half) halves the far plane; scenario 190's far factor undoes
    // it, any other scenario's leaves it.
    Use(3, 2);
    struct Case {
        std::uint32_t scenario;
        float far;
    };
    for (const Case& c : {Case{12, 40000.0f}, Case{190, 80000.0f}, Case{0xFFFFFFFFu, 40000.0f}}) {
        // The far factor has to be set before Setup, which works it into the far distance. Fog
        // alone gives 80000 * 0.5 = 40000; an unset scenario of 0xFFFFFFFF behaves like any
        // ordinary one.
        SetViewFarFactor(GetScenarioViewFarFactor(c.scenario, GetDrawDistanceScale()));
        view.Setup(nullptr);
        EXPECT_FLOAT_EQ(view.farDistance, c.far) << c.scenario;
        EXPECT_FLOAT_EQ(view.m_viewportWidth, 1280.0f) << "the screen of the setting";
        EXPECT_FLOAT_EQ(view.aspect, 1280.0f / 720.0f);
    }
}

TEST(View, APendingDescriptionChangesTheLensBetweenStepsAndKeepsTheCamera) {
    CView view = MakeTestView();
    EXPECT_FALSE(view.ApplyPendingDescription()) << "nothing pending";
    view.SetPendingDescription(SViewDescription{60.0f, 10.0f, 5000.0f, 0.0f, 0.0f, 960.0f, 540.0f});
    // Compared exactly: setting a pending description must not touch the current lens at all.
    EXPECT_EQ(view.fieldOfView, 40.0f * 0.017453292f) << "held until applied";
    ASSERT_TRUE(view.ApplyPendingDescription());
    EXPECT_FALSE(view.HasPendingDescription());
    EXPECT_NEAR(view.fieldOfView, 60.0f * 0.017453292f, 1e-6f);
    EXPECT_FLOAT_EQ(view.farDistance, 5000.0f);
    EXPECT_FLOAT_EQ(view.nearDistance, 10.0f);
    EXPECT_FLOAT_EQ(view.eye.z, -500.0f);
    // The matrices follow at once: the target is the new viewport's centre.
    const Vector4 centre = TransformPoint(view.m_worldToViewport, view.target);
    // Half of the new 960 x 540 viewport. This passes without a call to Update, so applying the
    // description has to rebuild the matrices itself.
    EXPECT_NEAR(centre.x / centre.w, 480.0f, 0.05f);
    EXPECT_NEAR(centre.y / centre.w, 270.0f, 0.05f);
    EXPECT_FALSE(view.ApplyPendingDescription()) << "applied once";
}

TEST(View, TheScreenMatrixMapsTheProjectionsCentreAndCornerOntoTheVirtualScreen) {
    const CView view = MakeTestView();
    Matrix44 unproject;
    // The inverse leads from a chosen spot in the projection back to a world point, which the
    // screen matrix must then place correctly.
    Matrix44InverseCopy(&unproject, &view.viewProjection);
    struct Case {
        float ndcX, ndcY, screenX, screenY;
    };
    // Projection y points up and screen y points down, so the corner (1, 1) is the top right of
    // the screen at (1920, 0).
    for (const Case& c : {Case{0.0f, 0.0f, 960.0f, 540.0f}, Case{1.0f, 1.0f, 1920.0f, 0.0f},
                          Case{-1.0f, -1.0f, 0.0f, 1080.0f}}) {
        // The result keeps its own w. That is harmless, since the next matrix is linear and the
        // division after it cancels the scale.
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
    // The angles were not measured, so the view still faces along +z. The update keeps just the
    // distance, sqrt(3 * 3 + 4 * 4) = 5, and puts the target at (0, 0, 5).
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
        // Written straight into the field, because measured angles would replace it. With a NaN,
        // or a forward vector parallel to the up axis, no usable target can be formed, so the
        // update leaves the old one exactly as it was.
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
    // These are not unit vectors: they cover both signs of each axis and diagonals, and their
    // lengths vary the distance that must be kept.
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
        // The allowance is 0.03 units, room for float rounding through the angles and back.
        EXPECT_NEAR(view.target.x, target.x, 1e-4f * 300.0f) << dir.x << " " << dir.y << " " << dir.z;
        EXPECT_NEAR(view.target.y, target.y, 1e-4f * 300.0f) << dir.x << " " << dir.y << " " << dir.z;
        EXPECT_NEAR(view.target.z, target.z, 1e-4f * 300.0f) << dir.x << " " << dir.y << " " << dir.z;
        const Vector4 screen = TransformPoint(view.m_worldToViewport, target);
        EXPECT_NEAR(screen.x / screen.w, 960.0f, 0.05f);
        EXPECT_NEAR(screen.y / screen.w, 540.0f, 0.05f);
        const Vector4 right = view.GetRightVector();
        // The right vector must be perpendicular to the forward vector and of unit length
        // whichever way the view faces.
        EXPECT_NEAR(Vector3Dot(&right, &view.m_forwardVector), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3Length(&right), 1.0f, 1e-5f);
    }
}

TEST_F(ViewSettings, ViewOneFollowsTheDiaryScreensAndTheExhibitionsInSceneMode) {
    CExhibitionManager exhibition;
    struct Case {
        const char* what;
        std::uint32_t diaryFlags;
        bool exhibits;
        std::uint32_t mode;
        bool view1;
    };
    // The diary flag alone turns view 1 on, while another screen flag doesn't. An exhibition
    // manager does so in mode 2 but not in mode 1 or with no mode set.
    for (const Case& c : {Case{"a battle", 0, false, 0, false},
                          Case{"other screen flags", 2, false, 0, false},
                          Case{"the diary", CMain::kDiaryScreenFlag, false, 0, true},
                          Case{"exhibition mode 2", 0, true, 2, true},
                          Case{"exhibition mode 1 (its own views)", 0, true, 1, false},
                          Case{"no exhibition mode", 0, true, 0xFFFFFFFFu, false}}) {
        CMain::Instance()->SetScreenFlags(c.diaryFlags);
        exhibition.SetMode(c.mode);
        // A null instance stands for no exhibition running, in which case the mode set on the
        // local object has no effect.
        CExhibitionManager::SetInstance(c.exhibits ? &exhibition : nullptr);
        EXPECT_TRUE(CViewManager::IsViewEnabled(0)) << c.what;
        EXPECT_EQ(CViewManager::IsViewEnabled(1), c.view1) << c.what;
        EXPECT_FALSE(CViewManager::IsViewEnabled(2)) << c.what;
    }
}

TEST_F(ViewSettings, TheSceneAndItsContextComeFromThePrivateHeapAndGoWithIt) {
    CViewManager::Create();
    CViewManager* views = CViewManager::Get();
    ASSERT_NE(views, nullptr);
    ASSERT_TRUE(views->IsHeapReady());
    EXPECT_LE(views->GetPrivateHeap().GetHeapSize(), CViewManager::kPrivateHeapBytes);
    ASSERT_NE(views->GetScene(), nullptr);
    ASSERT_NE(views->GetSceneContext(), nullptr);
    EXPECT_EQ(views->GetSceneContext()->m_allocator, &views->GetPrivateHeap());
    EXPECT_EQ(views->GetSceneContext()->Capacity(0), 5u);
    EXPECT_NE(views->GetSceneContext()->AmbientSlot(), nullptr);
    EXPECT_EQ(views->GetPrivateHeap().CountUsedBlocks(), 2u) << "the scene and its context";
    EXPECT_EQ(GetViewScene(), views->GetScene()) << "published with the views";
    // Taken after Create has already set up one private heap, so a second Init that kept the first
    // would show up as higher use.
    const std::uint64_t systemUsed = UsedBytes();
    views->Init();
    EXPECT_EQ(UsedBytes(), systemUsed) << "a second Init gives the first heap back";
    EXPECT_EQ(views->GetPrivateHeap().CountUsedBlocks(), 2u);
    // Term empties the manager but leaves the object itself, which is why it can still be asked;
    // Destroy then clears the instance.
    views->Term();
    EXPECT_EQ(views->GetScene(), nullptr);
    EXPECT_EQ(views->GetSceneContext(), nullptr);
    EXPECT_FALSE(views->IsHeapReady());
    CViewManager::Destroy();
    EXPECT_EQ(CViewManager::Get(), nullptr);
}

TEST_F(ViewSettings, CamerasTakeOnlyTheEnabledViewsAndAResolutionChangeKeepsTheTarget) {
    // Has to precede Init, where the views take their size from the screen setting.
    Use(3, 0); // 1280 x 720
    CViewManager views;
    views.Init();
    EXPECT_FLOAT_EQ(views.GetView(0)->m_viewportWidth, 1280.0f);
    EXPECT_TRUE(views.IsAnyViewFlagged()) << "both views set up";
    for (std::uint32_t v = 0; v < 2; ++v) {
        CView* view = views.GetView(v);
        // The eyes at x = 10 and x = 20 tell which view a camera was copied from.
        view->SetEye(Vector4{10.0f * static_cast<float>(v + 1), 0.0f, 0.0f, 1.0f});
        // False leaves the target where it is instead of moving it along the view direction.
        view->Update(false);
    }
    views.UpdateCameras();
    EXPECT_EQ(views.GetCamera(0)->eye.x, 10.0f);
    EXPECT_NE(views.GetCamera(1)->eye.x, 20.0f) << "view 1 is off";
    EXPECT_EQ(views.GetCamera(0)->viewProjection.m[3][3], views.GetView(0)->viewProjection.m[3][3]);
    CMain::Instance()->SetScreenFlags(CMain::kDiaryScreenFlag);
    views.UpdateCameras();
    EXPECT_EQ(views.GetCamera(1)->eye.x, 20.0f);

    CView* view = views.GetView(0);
    // Straight ahead of the eye at (10, 0, 0), so a lost target would show in z and in the
    // projected centre below.
    view->SetTarget(Vector4{10.0f, 0.0f, 400.0f, 1.0f});
    view->ComputeOrbitAngles();
    view->Update(true);
    // The third argument scales the far distance: 80000 * 0.5 = 40000. The target must come
    // through unchanged and project to the centre of the new viewport, (320, 180).
    views.ChangeResolution(640.0f, 360.0f, 0.5f);
    EXPECT_FLOAT_EQ(view->m_viewportWidth, 640.0f);
    EXPECT_FLOAT_EQ(view->aspect, 640.0f / 360.0f);
    EXPECT_FLOAT_EQ(view->farDistance, 40000.0f);
    EXPECT_NEAR(view->target.z, 400.0f, 1e-3f);
    const Vector4 centre = TransformPoint(view->m_worldToViewport, view->target);
    EXPECT_NEAR(centre.x / centre.w, 320.0f, 0.05f);
    EXPECT_NEAR(centre.y / centre.w, 180.0f, 0.05f);
    EXPECT_FLOAT_EQ(views.GetView(1)->m_viewportHeight, 360.0f) << "every view";
}

// The stepping thread writes the views and copies them into the cameras while the main
// thread asks which views draw and the screens turn the second view on and off.
TEST_F(ViewSettings, ViewEnabledIsAskedWhileTheStepWritesTheViews) {
    CViewManager::Create();
    CViewManager* views = CViewManager::Get();
    ASSERT_NE(views, nullptr);
    CExhibitionManager exhibition;
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> steps{0};
    // Only EXPECT checks may stand between here and the join: an ASSERT would return early and
    // destroy a joinable thread, which terminates the process.
    std::thread step([&] {
        for (std::uint32_t i = 0; !stop.load(); ++i, steps.fetch_add(1)) {
            CView* view = views->GetView(i & 1u);
            // Sweeps the yaw from 0 to 6.27, nearly a full turn, so the matrices keep changing.
            view->m_yaw = static_cast<float>(i % 628u) * 0.01f;
            view->Update(true);
            views->UpdateCameras();
            // Changes every two steps between mode 2, which turns view 1 on, and mode 1, which
            // doesn't.
            exhibition.SetMode((i & 2u) != 0 ? 2u : 1u);
        }
    });
    std::uint32_t view1 = 0;
    // Until the step has run a while too: the asks overlap its writes.
    for (std::uint32_t i = 0; i < 20000 || steps.load() < 2000; ++i) {
        // Published while the other thread is already setting its mode, so the asks meet both a
        // null and a live manager.
        if (i == 100) CExhibitionManager::SetInstance(&exhibition);
        // Toggled every 64 asks: off from 0, on from 64, off again from 128. View 1 is therefore
        // on at some point whatever the exhibition mode, which the count at the end relies on.
        if ((i & 63u) == 0) CMain::Instance()->SetScreenFlags((i & 64u) != 0 ? CMain::kDiaryScreenFlag : 0u);
        EXPECT_TRUE(CViewManager::IsViewEnabled(0));
        view1 += CViewManager::IsViewEnabled(1) ? 1u : 0u;
    }
    stop.store(true);
    // The thread uses the exhibition and the views by reference, so it must have ended before the
    // one leaves scope and the other is destroyed in TearDown.
    step.join();
    CExhibitionManager::SetInstance(nullptr);
    EXPECT_GT(view1, 0u);
    EXPECT_GT(views->GetCameraUpdates(), 0u);
}

} // namespace
