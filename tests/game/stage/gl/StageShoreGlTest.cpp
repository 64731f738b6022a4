// Stage 0 of the generated archive as a battle's view sees it, on the OpenGL backend at
// 640 x 360: the stage system created, stage 0 loaded, its objects and gimmicks finished
// and the stage started through its lifecycle, then stepped and drawn through its draw
// hooks (the forward path: no deferred renderer here) from a fixed camera over the east
// shore, looking out to sea towards the horizon. The morning (time 0) and the night (time
// 3) against their golden images: the land falling to the sea, the sea to the horizon, the
// sky above it, the night's stars and its darker, moonlit sea, the height fog over the far
// sea (the back buffer's depth is a texture, as the game's reset makes it). The rasteriser's edges may move a
// pixel here and there: at most 64 pixels may differ by more than 2 per channel.
#include "engine/environment/Gust.h"
#include "engine/physics/CollisionContext.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/render/LightManager.h"
#include "game/render/ViewManager.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickGate.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageEnvironmentDraw.h"
#include "game/stage/StageClothSlots.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageModelObject.h"
#include "game/stage/StageObjectDraw.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageSystem.h"
#include "engine/graphics/Texture.h"
#include "engine/model/Camera.h"
#include "platform/Drive.h"
#include "source/system/Random.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/engine/graphics/gl/ExpectGolden.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tools/datagen/StageModels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 640, kHeight = 360;
constexpr std::uint32_t kClear = 0xFFFF00FFu;
constexpr int kTolerance = 2;
constexpr std::uint32_t kAllowedDiffering = 64;
const fzgl::S_SYSTEM_CREATE_PARAM kWithFiles = {{0x220007, 10, 64, 1, 0, 0}, nullptr};

// Over the slope east of the island (the land 200 under the eye), looking east along the
// field's middle row a little below the horizon: the coast some 4,000 ahead, the sea from
// there to the horizon.
const Vector4 kEye{49000.0f, 650.0f, 32000.0f, 1.0f};
const Vector4 kTarget{60000.0f, 250.0f, 32000.0f, 1.0f};

struct SProbe {
    const char* name;
    std::uint32_t x, y, width, height;
};
// The sky's top rows and the whole sky above the horizon; the open sea between the coast
// and the horizon; the land before the camera.
constexpr SProbe kSkyProbe{"sky rows", 0, 0, 640, 60};
constexpr SProbe kStarProbe{"sky", 0, 0, 640, 150};
constexpr SProbe kSeaProbe{"sea", 0, 196, 640, 30};
constexpr SProbe kLandProbe{"land", 0, 320, 640, 40};
// The fog's two sides: the sky just above the horizon beside the sky above it, and the far
// sea just below the horizon beside the sea nearer the coast.
constexpr SProbe kUpperSkyProbe{"upper sky", 0, 134, 640, 14};
constexpr SProbe kHorizonSkyProbe{"horizon sky", 0, 150, 640, 14};
constexpr SProbe kFarSeaProbe{"far sea", 0, 168, 640, 12};
constexpr SProbe kNearSeaProbe{"near sea", 440, 232, 200, 12};
// The water's own colour band: open sea right of the view, under the haze and above the
// coast, in both frames.
constexpr SProbe kWaterProbe{"water", 440, 226, 200, 20};

struct SMean {
    float r = 0, g = 0, b = 0;
};
SMean MeanOf(const std::vector<std::uint8_t>& rgba, const SProbe& p) {
    double r = 0, g = 0, b = 0;
    for (std::uint32_t y = p.y; y < p.y + p.height; ++y)
        for (std::uint32_t x = p.x; x < p.x + p.width; ++x) {
            const std::uint8_t* q = &rgba[(std::size_t{y} * kWidth + x) * 4];
            r += q[0], g += q[1], b += q[2];
        }
    const double n = static_cast<double>(p.width) * p.height;
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)};
}
// The stage's sea takes its colour from blue over green over red (its colours looking
// down, 0.02, 0.12, 0.16, and along the surface, 0.25, 0.42, 0.5): the water's band keeps
// that order by day and by night, each channel a step above the next, so a black or a
// uniform band fails.
void ExpectWaterColours(const SMean& water, const char* when) {
    EXPECT_GT(water.b, water.g + 4.0f) << "the " << when << " water: " << water.r << ", " << water.g << ", " << water.b;
    EXPECT_GT(water.g, water.r + 4.0f) << "the " << when << " water: " << water.r << ", " << water.g << ", " << water.b;
}
std::uint32_t CountClear(const std::vector<std::uint8_t>& rgba) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 255;
    return n;
}
// A star is a point: a pixel brighter (channels summed) than each of its four neighbours by
// 12 or more.
std::uint32_t StarPoints(const std::vector<std::uint8_t>& rgba, const SProbe& p) {
    const auto level = [&rgba](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* q = &rgba[(std::size_t{y} * kWidth + x) * 4];
        return int{q[0]} + int{q[1]} + int{q[2]};
    };
    std::uint32_t points = 0;
    for (std::uint32_t y = p.y + 1; y + 1 < p.y + p.height; ++y)
        for (std::uint32_t x = p.x + 1; x + 1 < p.x + p.width; ++x) {
            const int l = level(x, y) - 12;
            points += l >= level(x - 1, y) && l >= level(x + 1, y) && l >= level(x, y - 1) && l >= level(x, y + 1);
        }
    return points;
}

class StageShoreGl : public gltest::ReplayGlFrame {
protected:
    StageShoreGl() {
        width = kWidth;
        height = kHeight;
        systemParam = &kWithFiles;
    }

    void SetUp() override {
        // The generated archive in the folder the file system works in.
        char tmpl[] = "/tmp/ovt_shore_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        for (const char* d : {"/play", "/play/x", "/disc", "/save"}) mkdir((root + d).c_str(), 0777);
        ASSERT_TRUE(plat::MapDrive('T', root.c_str(), plat::DriveType::Fixed));
        ASSERT_TRUE(plat::MapDrive('D', (root + "/disc").c_str(), plat::DriveType::CdRom));
        ASSERT_NE(getcwd(savedCwd, sizeof savedCwd), nullptr);
        ASSERT_EQ(chdir((root + "/play/x").c_str()), 0);
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root + "/play/x", error)) << error;
        ReplayGlFrame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The back buffer's depth a texture, as the game's reset makes it: the fog reads it.
        fzgl::CDX11Texture* depth = gfx->CreateRenderTexture(kWidth, kHeight, 1, 5, 0, 0);
        ASSERT_TRUE(depth != nullptr && depth->m_surfaces != nullptr);
        gfx->SetBackBufferDepthTexture(depth);
        fzgl::ReleaseRefLocked(depth);
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        heaps = true;
        ASSERT_TRUE(SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2));
        CMain::Instance()->SetQuitFlag(0);
        collision = fzgl::CCollisionContext::Create(nullptr, 1, nullptr, 512, true);
        ASSERT_NE(collision, nullptr);
        ASSERT_TRUE(OpenDataArchive());
        archive = true;
        CViewManager::Create();
        ASSERT_NE(CViewManager::Get(), nullptr);
        PlaceView();
        // The scene's lights, which the environment's sets light the field and the sea by.
        lights = std::make_unique<CLightManager>();
        lights->Init();
        (void)lights->LoadPresets();
        SetStageEnvLightManager(lights.get());
        // The lifecycle a battle's loading jobs run, from one draw of the game's random
        // numbers whichever test ran before (the sea's waves and the ships' sway take theirs).
        SetRandomState(0x5EA5u);
        CreateStageSystem();
        stage = true;
        ASSERT_TRUE(LoadStage(0));
        ASSERT_TRUE(FinishStageObjectLoad());
        (void)StartStageGimmicks();
        RefreshStageTextureBindings();
        BeginStageView(0);
        StartStage();
    }

    void TearDown() override {
        if (gfx != nullptr) gfx->WaitDisplayList(gfx->CloseDisplayList());
        if (stage) {
            ReleaseStageEnvironmentDraws();
            UnloadStage();
            DestroyStageSystem();
        }
        SetStageEnvLightManager(nullptr);
        if (lights != nullptr) lights->Reset();
        lights.reset();
        CViewManager::Destroy();
        if (archive) CloseDataArchive();
        if (collision != nullptr) fzgl::ReleaseRefLocked(collision);
        if (heaps) {
            SystemHeap::Terminate();
            SystemHeap::Reset();
            FreeSystemMemoryBlocks();
            SetLargeMemoryFlag(true);
        }
        ReplayGlFrame::TearDown();
        if (savedCwd[0] != '\0') (void)chdir(savedCwd);
        plat::ResetDrives();
        if (!root.empty()) (void)std::system(("rm -rf " + root).c_str());
    }

    // The fixed camera, as the camera system leaves view 0 before each step.
    static void PlaceView(const Vector4& eye = kEye, const Vector4& target = kTarget) {
        CView* view = CViewManager::Get()->GetView(0);
        view->Set(eye, target, Vector4{0, 1, 0, 0}, 0.0f, 0.698f, 32.0f, 80000.0f,
                  static_cast<float>(kWidth) / kHeight, 0);
        view->fzgl::CCamera::Update(true, true);
    }

    // The time of day set at once as the paragraph command sets it, then a few steps each
    // drawn: the first draw builds the sky, the sea and the grass, the steps after it give
    // them the view's values. The last frame's pixels.
    std::vector<std::uint8_t> FrameAt(std::int32_t time, const Vector4& eye = kEye, const Vector4& target = kTarget) {
        SetStageTimeOfDay(time);
        std::vector<std::uint8_t> frame;
        for (int i = 0; i < 3; ++i) {
            PlaceView(eye, target);
            StepStage(1.0f / 60.0f);
            // The record step hands the view's objects over as the battle's does.
            RegisterStageDisplayLists(0);
            EXPECT_TRUE(gfx->BeginScene(0x31, kClear, 1.0f, 0));
            gfx->SetDefaultRenderStates();
            DrawStageOpaque(0);
            gfx->EndScene(0);
            gfx->SubmitFrame(nullptr);
            frame = ReadBackBuffer();
        }
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return frame;
    }

    static void ExpectGolden(const std::vector<std::uint8_t>& rgba, const std::string& name,
                             std::uint32_t allowed = kAllowedDiffering) {
        gltest::ExpectFrameWithinGolden(gltest::GoldenFromRgba(rgba, kWidth, kHeight),
                                        std::string(OVT_GOLDEN_DIR) + "/" + name + ".rgbz", name + ".rgbz", kTolerance,
                                        allowed);
    }

    std::string root;
    char savedCwd[4096] = {};
    bool heaps = false, archive = false, stage = false;
    fzgl::CCollisionContext* collision = nullptr;
    std::unique_ptr<CLightManager> lights;
};

TEST_F(StageShoreGl, TheSeaRunsFromTheShoreToTheHorizonByDayAndByNight) {
    const std::vector<std::uint8_t> day = FrameAt(0);
    ASSERT_EQ(day.size(), std::size_t{kWidth} * kHeight * 4);
    const SStageEnvironmentDrawCounts counts = GetStageEnvironmentDrawCounts();
    EXPECT_TRUE(counts.sky && counts.ocean && counts.grass && counts.fog) << "stage 0 draws a sky, a sea, grass and fog";
    EXPECT_GT(counts.oceanDraws, 0u);
    EXPECT_EQ(CountClear(day), 0u) << "land, sea and sky leave no pixel of the clear";
    ExpectGolden(day, "shore_morning");
    const SMean sky = MeanOf(day, kSkyProbe), sea = MeanOf(day, kSeaProbe), land = MeanOf(day, kLandProbe);
    EXPECT_GT(sea.b, sea.r + 10.0f) << "the sea is blue: " << sea.r << ", " << sea.g << ", " << sea.b;
    EXPECT_GT(sky.r + sky.g + sky.b, sea.r + sea.g + sea.b + 60.0f) << "the morning sky is brighter than the sea";
    EXPECT_GT(land.r + land.g, 2.0f * land.b) << "the land before the camera is earth and grass, not water";
    EXPECT_LT(StarPoints(day, kStarProbe), 3u) << "no stars by day";
    ExpectWaterColours(MeanOf(day, kWaterProbe), "morning");
    // The morning's haze thickens over the far sea and leaves the sky as it is.
    const SMean farSea = MeanOf(day, kFarSeaProbe), nearSea = MeanOf(day, kNearSeaProbe);
    EXPECT_GT(farSea.r, nearSea.r + 20.0f) << "fog over the far sea: " << farSea.r << " against " << nearSea.r;
    const SMean upperSky = MeanOf(day, kUpperSkyProbe), horizonSky = MeanOf(day, kHorizonSkyProbe);
    EXPECT_NEAR(horizonSky.r + horizonSky.g + horizonSky.b, upperSky.r + upperSky.g + upperSky.b, 15.0f)
        << "no fog over the sky at the horizon";

    const std::vector<std::uint8_t> night = FrameAt(3);
    ExpectGolden(night, "shore_night");
    const SMean nightSky = MeanOf(night, kSkyProbe), nightSea = MeanOf(night, kSeaProbe);
    EXPECT_LT(nightSky.r + nightSky.g + nightSky.b, 0.5f * (sky.r + sky.g + sky.b)) << "the night sky is dark";
    EXPECT_GT(nightSky.b, nightSky.r) << "and blue";
    EXPECT_GE(StarPoints(night, kStarProbe), 10u) << "the night's stars";
    ExpectWaterColours(MeanOf(night, kWaterProbe), "night");
    // The sea's colours are lit by the view's sun and ambient: under the moon it is darker.
    EXPECT_LT(nightSea.r + nightSea.g + nightSea.b, sea.r + sea.g + sea.b - 30.0f) << "the sea is darker at night";
    // The night's fog is darker than the moonlit sea it lies over.
    const SMean nightFar = MeanOf(night, kFarSeaProbe), nightNear = MeanOf(night, kNearSeaProbe);
    EXPECT_LT(nightFar.r + nightFar.g + nightFar.b, nightNear.r + nightNear.g + nightNear.b - 8.0f)
        << "the night's fog darkens the far sea";
}

} // namespace

namespace {

// The battle's two threads on the environment's lock: the step thread adds time, applies
// the view's set (the sky's colours, the sea's level, wind and light) and records the
// winds, while the drawing thread draws the sky, the sea, the grass and the fog of the
// same stage. Every frame is whole and the sea moves on by the time the steps gave it.
TEST_F(StageShoreGl, TheStepWritesTheSkyAndSeaWhileTheDrawingThreadDrawsThem) {
    (void)FrameAt(0);
    CStageEnvSystem* env = GetStageEnvSystem();
    ASSERT_NE(env, nullptr);
    const SStageEnvParam set = env->GetViewRecord(0).env;
    fzgl::CCamera camera;
    camera.Set(kEye, kTarget, Vector4{0, 1, 0, 0}, 0.0f, 0.698f, 32.0f, 80000.0f, static_cast<float>(kWidth) / kHeight, 0);
    camera.Update(true, true);
    const std::uint64_t seaBefore = GetStageEnvironmentDrawCounts().oceanDraws;
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> steps{0};
    std::thread step([&] {
        const fzgl::S_CAMERA* cameras[2] = {&camera, nullptr};
        while (!stop.load()) {
            StepStageEnvironmentDraws(1.0f / 60.0f);
            ApplyStageEnvironmentView(0, set, Vector4{0.6f, 0.42f, -0.68f, 0}, Vector4{1, 0.9f, 0.8f, 1}, 1.0f);
            RecordStageEnvironmentFrame(0, cameras);
            SetStageEnvironmentStars(true, 0.5f);
            steps.fetch_add(1);
        }
    });
    // The stage manager's grass, which nothing unloads while this test draws.
    ASSERT_NE(CStageManager::GetInstance(), nullptr);
    CStageGrass* grass = CStageManager::GetInstance()->GetGrass();
    ASSERT_NE(grass, nullptr) << "stage 0 has grass";
    std::uint32_t cleared = 0;
    for (int frame = 0; frame < 6; ++frame) {
        EXPECT_TRUE(gfx->BeginScene(0x31, kClear, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        DrawStageEnvironmentOcean(0, camera);
        DrawStageEnvironmentGrass(0, camera, 0, false, grass);
        DrawStageEnvironmentSky(0, camera);
        DrawStageEnvironmentClouds(0, camera);
        DrawStageEnvironmentHeightFog(0, camera);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        cleared += CountClear(ReadBackBuffer());
    }
    while (steps.load() < 10) std::this_thread::yield();
    stop = true;
    step.join();
    EXPECT_EQ(cleared, 0u) << "every frame whole";
    EXPECT_EQ(GetStageEnvironmentDrawCounts().oceanDraws, seaBefore + 6);
}

} // namespace

namespace {

// The harbour north of the gimmick yard by day, from over its water by the south-east
// corner, looking north-west along it: its water sunk below the sea's level, the two
// chained ships moored at its far end, the dummy ship anchored in the middle of the moving
// ship's round. The moving ship, set sailing as the test battle's paragraphs set it (its
// request 25), is drawn at two points of its round: out on its first leg along +x, its
// gangways stowed, and back north up its western leg. The grass, whose wind the frames
// could not repeat, lies beyond the frame's near ground; what of it stands on the yard's
// bank at the right moves a few hundred pixels from run to run. Under the thread checker
// the water's ripples came out 771 pixels off as well (rows 99-237, the whole width): its
// surface does not yet repeat when the workers run slower. The ships' places are checked
// on their own below.
constexpr std::uint32_t kHarbourAllowedDiffering = 2000;
const Vector4 kHarbourEye{34400.0f, 1100.0f, 38300.0f, 1.0f};
const Vector4 kHarbourTarget{31400.0f, 0.0f, 41400.0f, 1.0f};
constexpr std::int32_t kMoveShipId = 87, kDummyShipId = 88;
// The harbour's open water between the bank and the dummy ship.
constexpr SProbe kHarbourWaterProbe{"harbour water", 40, 300, 120, 30};

std::uint32_t CountDiffering(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        n += std::abs(int{a[i]} - int{b[i]}) + std::abs(int{a[i + 1]} - int{b[i + 1]}) + std::abs(int{a[i + 2]} - int{b[i + 2]}) > 24;
    return n;
}

// A frame's objects are laid out once for the view, then drawn by each pass of the frame
// (the main pass, the far objects at the sky, the water and blended parts after it); the
// next frame lays its own out.
TEST_F(StageShoreGl, AFramesObjectsAreLaidOutOnceForEveryPassThatDrawsThem) {
    ResetStageObjectDrawTotals();
    (void)FrameAt(1, kHarbourEye, kHarbourTarget);
    const SStageObjectDrawTotals totals = GetStageObjectDrawTotals();
    EXPECT_GT(totals.chosenObjects, 0u) << "the harbour's ships are in view";
    EXPECT_GT(totals.passEntries[0], 0u) << "the main pass drew them";
    EXPECT_EQ(totals.drawnViews, 9u) << "three frames of three passes";
    EXPECT_EQ(totals.laidOutViews, 3u) << "one layout a frame";
}

// The water's surfaces draw with the environment's own texture set: the common
// environment package's texture (the sky's faint haze, mostly clear), once the draw side
// has built the loaded stage's environment, and none once the stage is gone. Seen from
// above, the generated pool is a clear sheet over the grass; through the stage's own set
// (its plain white image under the model's colour) it was an opaque brown slab.
TEST_F(StageShoreGl, TheWaterDrawsWithTheEnvironmentsTextureSetWhileItsStageIsLoaded) {
    EXPECT_EQ(GetStageEnvironmentTextureSet(), nullptr) << "nothing drawn yet";
    const CStageObjectManager& objects = *GetStageObjectManager();
    const SStageObject* pool = nullptr;
    for (std::uint32_t i = 0; i < objects.GetObjectCount() && pool == nullptr; ++i)
        if (const SStageObject* o = objects.GetObject(i); o != nullptr && (o->flags & SStageObject::kWater) != 0) pool = o;
    ASSERT_NE(pool, nullptr) << "stage 0 has a water group";
    const Vector4 at = pool->centre;
    ResetStageObjectDrawTotals();
    const std::vector<std::uint8_t> frame =
        FrameAt(0, Vector4{at.x - 600.0f, at.y + 500.0f, at.z - 600.0f, 1.0f}, at);
    EXPECT_GT(GetStageObjectDrawTotals().passEntries[1], 0u) << "the water pass drew the pool";
    const SMean middle = MeanOf(frame, SProbe{"the pool", 300, 160, 40, 40});
    EXPECT_GT(middle.g, middle.r + 30.0f) << "the grass shows through the pool: " << middle.r << ", " << middle.g << ", "
                                          << middle.b;
    const fzgl::MaterialTextureList* set = GetStageEnvironmentTextureSet();
    ASSERT_NE(set, nullptr);
    // The generated package's texture holds the sky's two images: by heading and by height.
    ASSERT_EQ(set->m_count, 2u);
    EXPECT_TRUE(set->m_textures[0] != nullptr && set->m_textures[1] != nullptr);
    ReleaseStageEnvironmentDraws();
    UnloadStage();
    EXPECT_EQ(GetStageEnvironmentTextureSet(), nullptr) << "the stage is gone";
    ASSERT_TRUE(LoadStage(0));
    ASSERT_TRUE(FinishStageObjectLoad());
}

TEST_F(StageShoreGl, TheHarboursShipsFloatOnItsWaterAndTheMovingShipSailsItsRound) {
    auto* mover = dynamic_cast<CGimmickMoveShip*>(CGimmickManager::Instance()->FindById(kMoveShipId));
    auto* dummy = dynamic_cast<CGimmickShipBasic*>(CGimmickManager::Instance()->FindById(kDummyShipId));
    ASSERT_TRUE(mover != nullptr && mover->group != nullptr && dummy != nullptr && dummy->group != nullptr);
    // Afloat: each keel under the sea's level, its deck (160 above the keel) over it.
    for (const CGimmickShipBasic* ship : {static_cast<const CGimmickShipBasic*>(mover), static_cast<const CGimmickShipBasic*>(dummy)}) {
        EXPECT_LT(ship->group->position.y, 0.0f) << "the keel in the water";
        EXPECT_GT(ship->group->position.y + 160.0f, 0.0f) << "the deck above it";
    }
    ASSERT_TRUE(mover->RequestState(25));
    // Steps of the stage until the round has gone `seconds` of its track.
    const auto sailTo = [&](float seconds) {
        for (int i = 0; i < 60 * 30 && !(mover->trackPart.state == SShipTrack::kSailing && mover->trackPart.time >= seconds); ++i) {
            PlaceView(kHarbourEye, kHarbourTarget);
            StepStage(1.0f / 60.0f);
        }
        ASSERT_EQ(mover->trackPart.state, SShipTrack::kSailing);
    };
    sailTo(1.6f);
    const Vector4 out = mover->group->position;
    const std::vector<std::uint8_t> first = FrameAt(1, kHarbourEye, kHarbourTarget);
    ASSERT_EQ(first.size(), std::size_t{kWidth} * kHeight * 4);
    EXPECT_EQ(CountClear(first), 0u);
    ExpectGolden(first, "harbour_sailing_out", kHarbourAllowedDiffering);
    sailTo(17.0f);
    const Vector4 back = mover->group->position;
    const std::vector<std::uint8_t> second = FrameAt(1, kHarbourEye, kHarbourTarget);
    ExpectGolden(second, "harbour_west_leg", kHarbourAllowedDiffering);
    // Out along the northern leg, then back north up the western one.
    EXPECT_GT(out.x, 32600.0f);
    EXPECT_NEAR(out.z, 41700.0f, 1.0f);
    EXPECT_NEAR(back.x, 32000.0f, 1.0f);
    EXPECT_LT(back.z, 40500.0f);
    const SMean water = MeanOf(first, kHarbourWaterProbe);
    EXPECT_GT(water.b, water.r + 10.0f) << "the harbour's water is blue: " << water.r << ", " << water.g << ", " << water.b;
    EXPECT_GT(CountDiffering(first, second), 400u) << "the moving ship is drawn where it sails";
}

} // namespace

namespace {

// Stage 0's skinned banner, away from the fight (every story view leaves it out), seen by
// day from 6 m before its face and a little above: the green frame of two posts and a
// crossbar and the sheet hanging from it, which the cloth slot steps in the morning's
// wind and the draw poses from the step's bones. The frame after 120 steps matches its
// golden; 30 steps later the sheet has moved, and with the banner hidden the meadow
// behind it shows instead.
constexpr SProbe kBannerProbe{"skinned banner", 270, 70, 100, 215};
// Where the sheet hangs below the crossbar, between the posts.
constexpr SProbe kSheetProbe{"banner sheet", 285, 82, 70, 75};
std::uint32_t DifferingIn(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, const SProbe& p) {
    std::uint32_t n = 0;
    for (std::uint32_t y = p.y; y < p.y + p.height; ++y)
        for (std::uint32_t x = p.x; x < p.x + p.width; ++x) {
            const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
            n += std::abs(int{a[i]} - int{b[i]}) > kTolerance || std::abs(int{a[i + 1]} - int{b[i + 1]}) > kTolerance ||
                 std::abs(int{a[i + 2]} - int{b[i + 2]}) > kTolerance;
        }
    return n;
}

// The wind's gusts draw from their own sequence, which only the first gust of a process
// seeds: it starts afresh here, so that the sheet flies the same way whichever case ran
// before.
class StageBannerGl : public StageShoreGl {
protected:
    void SetUp() override {
        fzgl::WindRandom() = fzgl::S_WIND_RANDOM{};
        StageShoreGl::SetUp();
    }
};

TEST_F(StageBannerGl, TheSkinnedBannerHangsFromItsCrossbarAndMovesInTheWind) {
    CStageObjectManager* objects = GetStageObjectManager();
    ASSERT_NE(objects, nullptr);
    const std::int16_t model = datagen::StageGroupModelIndex(0, "skinnedbanner");
    ASSERT_GE(model, 0);
    std::int32_t index = -1;
    for (std::uint32_t o = 0; o < objects->GetObjectCount(); ++o)
        if (objects->GetObject(o)->modelIndices[0] == model) index = static_cast<std::int32_t>(o);
    ASSERT_GE(index, 0);
    SStageObject& banner = *objects->GetObject(static_cast<std::uint32_t>(index));
    // Before its face: the sheet lies in the model's x-y plane, turned by the placement.
    const Vector4 at{banner.worldMatrix.m[3][0], banner.worldMatrix.m[3][1] + 130.0f, banner.worldMatrix.m[3][2], 1.0f};
    const Vector4 face{banner.worldMatrix.m[2][0], banner.worldMatrix.m[2][1], banner.worldMatrix.m[2][2], 0.0f};
    const Vector4 eye{at.x + 600.0f * face.x, at.y + 60.0f, at.z + 600.0f * face.z, 1.0f};
    const auto steps = [&](int count) {
        for (int step = 0; step < count; ++step) {
            PlaceView(eye, at);
            StepStage(1.0f / 60.0f);
        }
    };
    steps(117);
    const CStageClothModelObject* slot = objects->GetClothSlots()->FindSlot(index);
    ASSERT_NE(slot, nullptr) << "the banner in view has its cloth slot";
    ASSERT_NE(slot->GetSteppedJoints(), nullptr);
    const std::vector<std::uint8_t> first = FrameAt(0, eye, at);
    ASSERT_EQ(first.size(), std::size_t{kWidth} * kHeight * 4);
    EXPECT_EQ(CountClear(first), 0u);
    ExpectGolden(first, "skinned_banner");
    steps(27);
    const std::vector<std::uint8_t> later = FrameAt(0, eye, at);
    EXPECT_GT(DifferingIn(first, later, kSheetProbe), 200u) << "the sheet moved in the wind";
    objects->HideObject(banner);
    const std::vector<std::uint8_t> hidden = FrameAt(0, eye, at);
    EXPECT_GT(DifferingIn(later, hidden, kBannerProbe), 5000u) << "the frame and its sheet were drawn";
}

} // namespace

namespace {

// Stage 0's yard gate (the double swing gate closing the yard, type 0) by day, from 7 m
// before its face (on its +z side) and a little above: drawn closed as the stage starts
// it, then opened as the story battle opens it. The battle's packs go through the gimmick
// data's id list: the yard's lever is pulled (script index 10, its request 3) and, once it
// stands pulled, the gate is asked to open (script index 2, its request 3); the stage
// steps until the gate stands open. Closed, its two leaves stand across the view side by
// side; open, each has turned a quarter and stands edge on, the field behind showing
// between and beside them.
constexpr std::int32_t kYardGateId = 70, kYardLeverId = 41;
constexpr std::uint32_t kYardLeverScript = 10, kYardGateOpenScript = 2;
// Where the closed leaves stand in the frame, above the grass before them (the open
// leaves, edge on, cover less than a quarter of it).
constexpr SProbe kYardGateProbe{"yard gate", 236, 104, 168, 96};

// The grass before the gate sways in the wind's gusts: they start afresh here as for the
// banner, so that the grass stands the same way whichever case ran before.
class StageYardGateGl : public StageBannerGl {};

TEST_F(StageYardGateGl, TheYardGateStandsClosedAndOpensOnceItsLeverIsPulled) {
    CGimmickManager* gimmicks = CGimmickManager::Instance();
    ASSERT_NE(gimmicks, nullptr);
    auto* gate = dynamic_cast<CGimmickGate*>(gimmicks->FindById(kYardGateId));
    ASSERT_TRUE(gate != nullptr && gate->type == 0 && gate->leaves[0] != nullptr && gate->leaves[1] != nullptr);
    ASSERT_NE(gimmicks->FindById(kYardLeverId), nullptr);
    ASSERT_TRUE(gate->IsInState(0)) << "the stage starts it closed";
    // The gate's middle, between its leaves' placements, and 1.1 m up (half a leaf).
    const Matrix44& a = gate->leaves[0]->worldMatrix;
    const Matrix44& b = gate->leaves[1]->worldMatrix;
    const Vector4 at{0.5f * (a.m[3][0] + b.m[3][0]), 0.5f * (a.m[3][1] + b.m[3][1]) + 110.0f, 0.5f * (a.m[3][2] + b.m[3][2]), 1.0f};
    const Vector4 eye{at.x, at.y + 120.0f, at.z + 700.0f, 1.0f};
    const std::vector<std::uint8_t> closed = FrameAt(0, eye, at);
    ASSERT_EQ(closed.size(), std::size_t{kWidth} * kHeight * 4);
    EXPECT_EQ(CountClear(closed), 0u);
    ExpectGolden(closed, "yard_gate_closed");

    const auto stepUntil = [&](std::uint32_t script) {
        for (int i = 0; i < 60 * 10 && !IsScriptGimmickInState(script); ++i) {
            PlaceView(eye, at);
            StepStage(1.0f / 60.0f);
        }
        return IsScriptGimmickInState(script);
    };
    ASSERT_TRUE(RequestScriptGimmickState(kYardLeverScript));
    ASSERT_TRUE(stepUntil(kYardLeverScript)) << "the lever stands pulled";
    EXPECT_TRUE(gate->IsInState(0)) << "the lever alone leaves the gate shut";
    ASSERT_TRUE(RequestScriptGimmickState(kYardGateOpenScript));
    EXPECT_EQ(gate->state, CGimmickGateBasic::kOpening);
    ASSERT_TRUE(stepUntil(kYardGateOpenScript)) << "the gate opens";
    EXPECT_EQ(gate->state, CGimmickGateBasic::kOpen);
    const std::vector<std::uint8_t> open = FrameAt(0, eye, at);
    EXPECT_EQ(CountClear(open), 0u);
    ExpectGolden(open, "yard_gate_open");
    EXPECT_GT(DifferingIn(closed, open, kYardGateProbe), 8000u) << "the leaves turned away";
}

} // namespace
