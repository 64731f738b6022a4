// The camera manager's scripted flights from the camera-control table and its shakes
// from the scene director's presets.
#include "game/action/core/ActionRenderManager.h"
#include "game/data/CameraPathFixData.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/BlockHeap.h"
#include "source/system/Random.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

// A render side whose view 0 camera stands at the origin.
class EyeAtOrigin final : public IActionRenderManager {
public:
    std::uint32_t GetUpdateIndex() const override { return 0; }
    std::uint32_t GetDrawIndex() const override { return 0; }
    void SetViewList(std::uint32_t, std::uint32_t, CSceneCoordinatorCloth*) override {}
    void SetListTechniques(std::uint32_t, std::uint32_t, const char* const*, std::uint32_t) override {}
    bool DrawViewLists(std::uint32_t, EListOperation, std::uint32_t, std::uint32_t) override { return false; }
    std::uint32_t RegisterShader(std::uint32_t, fzgl::CShader*) override { return 256; }
    void UnregisterShader(std::uint32_t) override {}
    fzgl::CDX11SynergisticGraphicsContext* GetDrawContext() const override { return nullptr; }
    bool GetViewCameraPosition(std::uint32_t view, float* position) const override {
        if (view != 0) return false;
        position[0] = position[1] = position[2] = 0.0f;
        position[3] = 1.0f;
        return true;
    }
};

CCameraCtlFixData CameraRecord(std::int16_t id, std::uint16_t time, std::int16_t next, std::int16_t a, std::int16_t b,
                               std::int16_t c, std::int16_t d) {
    CCameraCtlFixData record{};
    record.Reset();
    record.id = id;
    record.time = time;
    record.nextId = next;
    record.distances[0] = a;
    record.distances[1] = b;
    record.distances[2] = c;
    record.distances[3] = d;
    for (auto& angle : record.angles) angle[0] = angle[1] = 0;
    return record;
}

class CameraManagerTest : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 4u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        CCameraManager::Create();
        CViewSceneDirector::Create();
        SetRandomState(3);
    }
    void TearDown() override {
        SetActionRenderManager(nullptr);
        CViewManager::Destroy();
        CAllCameraCtlFixData::Destroy();
        CViewSceneDirector::Destroy();
        CCameraManager::Destroy();
        SystemHeap::Reset();
        std::free(m_heap);
    }
    static CCameraManager& Camera() { return *CCameraManager::Get(); }
    void* m_heap = nullptr;
};

// Records 5 -> 6 and 8 -> (missing) 9; record 10 puts its first eye on its target.
// Distances A, B place the targets from the target base, C, D the eyes from the eye
// base, straight along z with no angles.
TEST_F(CameraManagerTest, AFlyThroughFollowsTheRecordChainAroundItsTwoBases) {
    CAllCameraCtlFixData::Create();
    fixtures::Bytes bytes;
    for (const CCameraCtlFixData& r : {CameraRecord(5, 20, 6, 100, 200, 300, 400), CameraRecord(6, 30, -1, 10, 20, 500, 600),
                                       CameraRecord(8, 10, 9, 100, 100, 300, 300), CameraRecord(10, 10, -1, 50, 60, 50, 70)})
        fixtures::Append(bytes, fixtures::WriteRecord(r));
    ASSERT_TRUE(fixtures::ReadInto(*CAllCameraCtlFixData::GetInstance(), bytes));
    const Vector4 eyeBase{1000.0f, 0.0f, 1000.0f, 1.0f};
    const Vector4 targetBase{2000.0f, 0.0f, 2000.0f, 1.0f};

    ASSERT_TRUE(Camera().SetupFlyThroughFromData(0, 5, eyeBase, targetBase, 12, 18, 10, 1));
    const CameraPath& path = *Camera().GetPath(0);
    struct Point {
        float eyeZ, targetZ;
        std::uint16_t frames;
    };
    // Point 0 is record 5's start; points 1 and 2 the ends of records 5 and 6; each
    // moves for the next record's frames, the last for none.
    const Point points[] = {{1300.0f, 2100.0f, 20}, {1400.0f, 2200.0f, 30}, {1600.0f, 2020.0f, 0}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(path.eyePoints[i].x, 1000.0f);
        EXPECT_EQ(path.eyePoints[i].z, points[i].eyeZ);
        EXPECT_EQ(path.lookAtPoints[i].x, 2000.0f);
        EXPECT_EQ(path.lookAtPoints[i].z, points[i].targetZ);
        EXPECT_EQ(path.eyePoints[i].travel, points[i].frames);
        EXPECT_EQ(path.eyePoints[i].hold, 0);
    }
    EXPECT_FALSE(path.eyePoints[3].IsValid());
    EXPECT_EQ(path.GetTotalFrames(), 50.0f);
    EXPECT_EQ(path.eyeCursor, 0u);
    EXPECT_EQ(path.fadeInFrames, 12.0f);
    EXPECT_EQ(path.fadeOutFrames, 18.0f);
    EXPECT_EQ(path.fadeColor, 10u);
    EXPECT_EQ(path.holdAtEnd, 1);
    EXPECT_EQ(Camera().GetRequestedType(0), CCameraManager::kFlyThrough);
    EXPECT_TRUE(Camera().GetKeepView(0));
    Camera().PreStep();
    Camera().Update(49);
    EXPECT_FALSE(Camera().IsFlyThroughDone(0));
    Camera().Update(1);
    EXPECT_TRUE(Camera().IsFlyThroughDone(0)) << "the flight lasts the path's frames";

    // A missing record fails and changes nothing; so does a chain naming one.
    EXPECT_FALSE(Camera().SetupFlyThroughFromData(0, 7, eyeBase, targetBase, 0, 0, 10, 0));
    EXPECT_FALSE(Camera().SetupFlyThroughFromData(0, 8, eyeBase, targetBase, 0, 0, 10, 0));
    EXPECT_FALSE(Camera().SetupFlyThroughFromData(0, -1, eyeBase, targetBase, 0, 0, 10, 0));
    EXPECT_EQ(path.GetTotalFrames(), 50.0f);
    EXPECT_EQ(Camera().GetRequestedType(0), CCameraManager::kNone);
    // The same base for both: record 10's first eye meets its target.
    EXPECT_FALSE(Camera().SetupFlyThroughFromData(0, 10, eyeBase, eyeBase, 0, 0, 10, 0));
    EXPECT_FALSE(path.eyePoints[0].IsValid());
    EXPECT_EQ(path.eyeCursor, 0u);
    EXPECT_EQ(path.lookAtCursor, 0u);
    EXPECT_FALSE(Camera().SetupFlyThroughFromData(2, 5, eyeBase, targetBase, 0, 0, 10, 0));
}

// Preset 0: one degree of pitch halving each frame of a decaying shake; preset 1 the
// constant shake's yaw with a zoom of two degrees.
TEST_F(CameraManagerTest, ShakesDecayOrRunTheirFramesAndAWeakerOneLeavesAStrongerOne) {
    SShakePreset presets[2];
    presets[0].pitchAmplitude = 100;
    presets[0].pitchDecay = 50;
    presets[1].yawAmplitude = 100;
    presets[1].zoomAmplitude = 200;
    CViewSceneDirector::GetInstance()->SetShakePresets(presets, 2);
    const Vector4 origin{0.0f, 0.0f, 0.0f, 1.0f};

    Camera().Shake(0, 2, origin, 0.0f, 0);
    EXPECT_FALSE(Camera().IsShaking(0)) << "no preset of type 2";
    Camera().Shake(0, 0, origin, 0.0f, 0);
    ASSERT_TRUE(Camera().IsShaking(0));
    EXPECT_FLOAT_EQ(Camera().GetShake(0)->GetPitch().amplitude, kDegree);
    EXPECT_FLOAT_EQ(Camera().GetShake(0)->GetPitch().decay, 0.5f);
    // The halved amplitude reaches 1.1920929e-5 at the eleventh frame (2^-11 degrees).
    for (int frame = 1; frame <= 10; ++frame) {
        Camera().Update(1);
        ASSERT_TRUE(Camera().IsShaking(0)) << frame;
    }
    Camera().Update(1);
    EXPECT_FALSE(Camera().IsShaking(0));
    EXPECT_EQ(Camera().GetShake(0)->GetPitch().offset, 0.0f);

    // Constant for 30 frames: the closing delta hands back the offset at frame 31; the
    // zoom is 0 at the first frame, its amplitude where 15 frames remain, and idle after
    // the frame where one remained.
    CCameraShake shake;
    shake.Start(&presets[1], 30.0f, 1.0f);
    float sum = 0.0f;
    for (int frame = 1; frame <= 31; ++frame) {
        SShakeStep step;
        const bool ran = shake.Update(1.0f, &step);
        sum += step.yaw;
        if (frame == 1) {
            EXPECT_EQ(step.zoom, 0.0f);
        } else if (frame == 16) {
            EXPECT_FLOAT_EQ(step.zoom, 2.0f * kDegree);
        } else if (frame == 30) {
            EXPECT_EQ(shake.GetZoomTotal(), 0.0f);
        }
        EXPECT_EQ(shake.GetYaw().amplitude > 0.0f, frame < 31) << frame;
        EXPECT_TRUE(ran) << frame;
    }
    EXPECT_NEAR(sum, 0.0f, 1e-6f);
    EXPECT_FALSE(shake.IsShaking());
    // At frame step 2 the constant shake closes at its 16th step.
    shake.Start(&presets[1], 30.0f, 1.0f);
    for (int step = 1; step <= 15; ++step) (void)shake.Update(2.0f, nullptr);
    EXPECT_GT(shake.GetYaw().amplitude, 0.0f);
    (void)shake.Update(2.0f, nullptr);
    EXPECT_EQ(shake.GetYaw().amplitude, 0.0f);

    // A weaker shake leaves a running one; a stronger one takes over its amplitude,
    // decay and frames but keeps its offset.
    shake.Start(&presets[1], 30.0f, 0.5f);
    (void)shake.Update(1.0f, nullptr);
    const float offset = shake.GetYaw().offset;
    shake.Start(&presets[1], 40.0f, 0.25f);
    EXPECT_FLOAT_EQ(shake.GetYaw().amplitude, 0.5f * kDegree);
    EXPECT_EQ(shake.GetYaw().remaining, 29.0f);
    shake.Start(&presets[1], 40.0f, 1.0f);
    EXPECT_FLOAT_EQ(shake.GetYaw().amplitude, kDegree);
    EXPECT_EQ(shake.GetYaw().remaining, 40.0f);
    EXPECT_EQ(shake.GetYaw().offset, offset);
}

// Attenuated by the distance from the view's eye: 1 up to 300, 0.55 at 1650, 0.1 at
// 3000, nothing beyond; nothing without the view manager or the eye.
TEST_F(CameraManagerTest, AnAttenuatedShakeWeakensWithTheDistanceFromTheEye) {
    SShakePreset preset;
    preset.pitchAmplitude = 100;
    preset.pitchDecay = 50;
    CViewSceneDirector::GetInstance()->SetShakePresets(&preset, 1);
    EyeAtOrigin eye;
    SetActionRenderManager(&eye);
    Camera().Shake(0, 0, Vector4{300.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 1);
    EXPECT_FALSE(Camera().IsShaking(0)) << "no view manager";
    CViewManager::Create();
    struct Case {
        float distance;
        float factor;
    };
    for (const Case c : {Case{300.0f, 1.0f}, Case{100.0f, 1.0f}, Case{1650.0f, 0.55f}, Case{3000.0f, 0.1f}, Case{3000.01f, 0.0f}}) {
        SCOPED_TRACE(c.distance);
        CCameraManager::Destroy();
        CCameraManager::Create();
        Camera().Shake(0, 0, Vector4{0.0f, 0.0f, c.distance, 1.0f}, 0.0f, 1);
        EXPECT_EQ(Camera().IsShaking(0), c.factor > 0.0f);
        EXPECT_NEAR(Camera().GetShake(0)->GetPitch().amplitude, c.factor * kDegree, 1e-7f);
    }
    CCameraManager::Destroy();
    CCameraManager::Create();
    Camera().Shake(1, 0, Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 1);
    EXPECT_FALSE(Camera().IsShaking(1)) << "view 1 has no eye";
    Camera().Shake(1, 0, Vector4{0.0f, 0.0f, 9000.0f, 1.0f}, 0.0f, 0);
    EXPECT_TRUE(Camera().IsShaking(1)) << "unattenuated at any distance";
}

} // namespace
