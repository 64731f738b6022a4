// The new adventure's twin choice of a whole in-process run on the generated data,
// drawn through OpenGL at 640 x 360: the showcase renders each twin (actors 300 and
// 301) through the exhibition camera into its work texture on the main thread's draw,
// and the panel shows the chosen twin's picture over the diary, against a golden image.
// The frame is taken once both twins' models have been drawn a while, as the shown
// twin's idle node starts over, so the pose is the same run after run. The rasteriser's
// edges may move a pixel here and there: at most 64 pixels may differ by more than 2 per
// channel.
#include "game/app/AdventureDiaryFrame.h"
#include "game/app/Flows.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/app/exhibition/ExhibitionHost.h"
#include "game/app/exhibition/ProtagonistPreviewWorld.h"
#include "game/main/FrameRender.h"
#include "game/main/Main.h"
#include "game/render/PostEffectManager.h"
#include "game/ui/flow/NewDiaryPanel.h"
#include "game/ui/menu/ProtagonistCards.h"
#include "game/ui/menu/AdventureDiaryMenu.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/gpu/gl/GlBackend.h"
#include "sound/SoundDevice.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/PadKeyMap.h"
#include "source/system/Random.h"
#include "source/system/SceneRender.h"
#include "source/system/SystemTick.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/tools/datagen/GeneratedDataOnce.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace twinsgl {
namespace {

constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 360;
constexpr int kTolerance = 2;
constexpr std::uint32_t kAllowedDiffering = 64;
// The panel's state while the twins are chosen.
constexpr std::int32_t kTwinChoice = 5;
// Frames drawn with both twins before the one kept: the picture has faded in whole.
constexpr std::uint64_t kShownAfter = 60;
constexpr int kFrameLimit = 3000;
// The generated character's right upper arm and hand: in the bind pose the arm stands
// straight out, the hand level with the shoulder; hanging in the idle motion the hand is
// some 45 cm lower.
constexpr std::int32_t kRightShoulder = 16;
constexpr std::int32_t kRightHand = 20;
constexpr float kHangingHandDrop = 20.0f;

struct STwinsRun {
    int releaseAt = -1;
    int quietUntil = 0;
    bool holding = false;
    std::uint8_t held = 0;
    bool reachedChoice = false;
    // The draw count of view 0 when both views had first drawn a model.
    std::uint64_t bothDrawnAt = 0;
    bool taken = false;
    // The shown twin's action clock at the last tick.
    float twinClock = -1.0f;
    // How far below each twin's right shoulder its hand hangs, in centimetres, when the
    // frame was kept (about 0 in the bind pose, the arms held straight out).
    float handDrop[2] = {0.0f, 0.0f};
    std::uint32_t models[2] = {0, 0};
    // The showcase's views drawn and the post effects' luminance read-backs answered by
    // then, and the luminance view 0's exposure followed.
    std::uint64_t deferredViews = 0;
    std::uint64_t luminanceReads = 0;
    float luminance = 0.0f;
    plat::GlBackend::Presented shown;
};
STwinsRun g_run;

bool Ready(CPartWindow& window) { return window.state == CPartWindow::kOpen && !window.IsBusy(); }

// Through the title and the diary's menu to the new adventure's first slot, its
// messages confirmed, and on to the twin choice, where the run waits for the picture.
void TwinsStep(int frame) {
    STwinsRun& r = g_run;
    if (frame >= kFrameLimit || r.taken) {
        CMain::Instance()->SetQuitFlag(1);
        return;
    }
    if (r.holding) {
        if (frame >= r.releaseAt) {
            plat::HeadlessInputKey(frame, r.held, false);
            r.holding = false;
            r.quietUntil = frame + 6;
        }
        return;
    }
    if (frame < r.quietUntil) return;
    const auto press = [&](std::uint8_t key) {
        plat::HeadlessInputKey(frame, key, true);
        r.holding = true;
        r.held = key;
        r.releaseAt = frame + 2;
    };
    CAdventureDiaryFrame* diary = CAdventureDiaryFrame::GetRunning();
    if (diary == nullptr) {
        if (frame % 10 == 0) press(kKeyReturn);
        return;
    }
    if (diary->GetPhase() != CAdventureDiaryFrame::kPhaseRunning) return;
    if (diary->GetMode() == CAdventureDiaryFrame::kMenu) {
        CMenuAdventureDiary* menu = diary->mainMenu;
        if (menu == nullptr || !Ready(*menu) || menu->list.count == 0) return;
        const MenuValueRecord* cursor = menu->GetCursorData();
        press(cursor != nullptr && cursor->value == CMenuAdventureDiary::kNewAdventure ? kKeyReturn : kKeyArrowDown);
        return;
    }
    if (diary->GetMode() != CAdventureDiaryFrame::kNewDiary) return;
    CNewDiaryPanel& panel = diary->newPanel;
    const std::int32_t state = panel.State();
    if (state == kTwinChoice) {
        r.reachedChoice = true;
        return;
    }
    if (state == 0 && Ready(panel.slotList) && !panel.slotList.list.IsScrolling()) press(kKeyReturn);
    // The messages: a press while one types out shows it whole, the next confirms it.
    if ((state == 3 || state == 4) && frame % 15 == 0) press(kKeyReturn);
}

void CaptureSystemTick() {
    SystemTick(fzgl::CSoundDevice::Get(0), nullptr);
    STwinsRun& r = g_run;
    if (!r.reachedChoice || r.taken) return;
    const std::uint64_t drawn = GetExhibitionDrawnFrames(0);
    if (r.bothDrawnAt == 0) {
        if (GetExhibitionDrawnModels(0) > 0 && GetExhibitionDrawnModels(1) > 0) r.bothDrawnAt = drawn;
        return;
    }
    if (drawn < r.bothDrawnAt + kShownAfter) return;
    // The twins play their idle motion from when the loader let them be spawned, which
    // varies from run to run: the frame is kept as the shown twin's node starts over.
    const CVeskDataBase* twin = GetActorById(CAppProtagonistPreviewWorld::kViewActors[0]);
    const float clock = twin != nullptr ? twin->GetActionModule()->m_actionClock : -1.0f;
    const bool startedOver = clock >= 0.0f && clock < r.twinClock;
    r.twinClock = clock;
    if (!startedOver) return;
    plat::GlBackend* backend = GameGlBackend();
    if (backend == nullptr) return;
    backend->Drain();
    r.shown = backend->LastPresent();
    for (std::uint32_t k = 0; k < 2; ++k) {
        CVeskDataBase* shown = GetActorById(CAppProtagonistPreviewWorld::kViewActors[k]);
        CVeskModuleModelBase* model = shown != nullptr ? shown->GetModelModule() : nullptr;
        if (model == nullptr) continue;
        r.handDrop[k] = model->GetJointMatrix(kRightShoulder)->m[3][1] - model->GetJointMatrix(kRightHand)->m[3][1];
    }
    r.models[0] = GetExhibitionDrawnModels(0);
    r.models[1] = GetExhibitionDrawnModels(1);
    r.deferredViews = GetExhibitionDeferredViews();
    if (const CPostEffectManager* pfx = GetPostEffectManager()) {
        r.luminanceReads = pfx->Pfx().LuminanceReads();
        r.luminance = pfx->Pfx().GetMeasuredLuminance(0);
    }
    r.taken = true;
}

const FrameRenderHooks kCaptureHooks{CaptureSystemTick, BeginSceneRender, EndSceneRender};

class NewAdventureTwinsGl : public FsFixture {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        AttachLogStream(log_);
        CMain::Instance()->SetQuitFlag(0);
        plat::SetDocumentsFolderOverride((root_ + "/save").c_str());
        plat::SetRegistryStorePath((root_ + "/registry.txt").c_str());
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
        setenv("OVT_GPU", "gl", 1);
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        plat::ResetInputForTest();
        plat::HeadlessSetScreenSize(static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight));
        ASSERT_TRUE(plat::RegisterWindowClass("NEW_ADVENTURE_TWINS_GL", plat::DefaultWindowProc));
        GameWindow() = GameWindowState{};
        GameWindow().window = plat::CreateWindow("NEW_ADVENTURE_TWINS_GL", u"Run", plat::kStyleVisible, 0);
        GameWindow().active = true;
        ASSERT_NE(GameWindow().window, nullptr);
        g_run = STwinsRun{};
    }
    void TearDown() override {
        SetFrameRenderHooks(nullptr);
        plat::SetHeadlessInputFrameHook(nullptr);
        GameWindow() = GameWindowState{};
        plat::HeadlessReset();
        plat::ResetInputForTest();
        unsetenv("OVT_GPU");
        CMain::Instance()->SetQuitFlag(0);
        CMain::Instance()->SetFixedFrameStep(false);
        plat::SetRegistryStorePath(nullptr);
        plat::SetDocumentsFolderOverride(nullptr);
        ResetLogFileForNewRun();
        std::fclose(log_);
        g_run = STwinsRun{};
        FsFixture::TearDown();
    }
    std::FILE* log_ = nullptr;
};

TEST_F(NewAdventureTwinsGl, TheTwinChoiceShowsTheChosenTwinDrawnIntoItsPicture) {
    SetRandomState(0);
    // The clock steps a sixtieth a frame, as a headless program's does: the capes' cloth
    // then swings by the frame count alone, not by how long a loaded machine took for it.
    CMain::Instance()->SetFixedFrameStep(true);
    ASSERT_TRUE(CMain::Instance()->Init());
    if (GameGlBackend() == nullptr) {
        CMain::Instance()->Term();
        GTEST_SKIP() << "no OpenGL context: " << ReadCapturedLog(log_);
    }
    SetFrameRenderHooks(&kCaptureHooks);
    plat::SetHeadlessInputFrameHook(TwinsStep);
    CMain::Instance()->RunFlows();
    plat::SetHeadlessInputFrameHook(nullptr);
    SetFrameRenderHooks(nullptr);
    CMain::Instance()->Term();

    ASSERT_TRUE(g_run.reachedChoice) << "the twin choice was not reached: " << ReadCapturedLog(log_);
    ASSERT_TRUE(g_run.taken) << "the twins' views never both drew a model, or the shown twin's idle motion never "
                                "started over (a twin that never plays its motion stands in its bind pose)";
    // The twins' views are framed by the showcase's exhibition cameras, which the preview
    // world's camera manager runs and ends with the world.
    const std::string text = ReadCapturedLog(log_);
    EXPECT_NE(text.find("Camera Manager : view 0 stepped by its camera modules"), std::string::npos) << text;
    // Each view drew its twin's body, through the diary's deferred renderer and the final
    // post-effect package: the picture is transparent but for the twin.
    EXPECT_GT(GetExhibitionDeferredViews(), 0u);
    // The exposure follows the picture: the read-back answers about every few views while
    // the GL thread stays busy with later frames, and the twin (not the see-through
    // background) sets the measured luminance, well above the floor.
    std::printf("twins: %llu showcase views, %llu luminance read-backs, view 0 luminance %.4f\n",
                static_cast<unsigned long long>(g_run.deferredViews), static_cast<unsigned long long>(g_run.luminanceReads),
                static_cast<double>(g_run.luminance));
    EXPECT_GE(g_run.luminanceReads * 8, g_run.deferredViews);
    EXPECT_GT(g_run.luminance, 0.05f);
    EXPECT_EQ(g_run.models[0], 1u);
    EXPECT_EQ(g_run.models[1], 1u);
    // Both twins play their idle motion: their arms hang instead of standing out.
    EXPECT_GT(g_run.handDrop[0], kHangingHandDrop);
    EXPECT_GT(g_run.handDrop[1], kHangingHandDrop);
    const plat::GlBackend::Presented& shown = g_run.shown;
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    gltest::GoldenImage frame{kWidth, kHeight, std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 3)};
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = shown.image.data() + std::size_t{y} * shown.rowPitch + std::size_t{x} * 4;
            std::uint8_t* o = &frame.rgb[(std::size_t{y} * kWidth + x) * 3];
            o[0] = p[2], o[1] = p[1], o[2] = p[0];
        }
    }
    // The twin's grey body stands clear of both cards: drawn over them it hid their names.
    std::uint32_t bodyOnCards = 0;
    const float scale = static_cast<float>(kWidth) / 1920.0f;
    constexpr float cardX = CProtagonistCard::kX, cardW = CProtagonistCard::kWidth, cardH = CProtagonistCard::kHeight;
    for (float cardY : CProtagonistCard::kY) {
        for (auto y = static_cast<std::uint32_t>(cardY * scale); y < static_cast<std::uint32_t>((cardY + cardH) * scale); ++y) {
            for (auto x = static_cast<std::uint32_t>(cardX * scale); x < static_cast<std::uint32_t>((cardX + cardW) * scale); ++x) {
                const std::uint8_t* o = &frame.rgb[(std::size_t{y} * kWidth + x) * 3];
                const bool grey = std::abs(o[0] - o[1]) < 10 && std::abs(o[1] - o[2]) < 14 && o[0] > 90 && o[0] < 170;
                bodyOnCards += grey ? 1u : 0u;
            }
        }
    }
    EXPECT_EQ(bodyOnCards, 0u);
    const std::string path = std::string(OVT_GOLDEN_DIR) + "/new_adventure_twins.rgbz";
    if (gltest::UpdatingGoldenImages()) {
        ASSERT_TRUE(gltest::WriteGoldenImage(path, frame));
        return;
    }
    gltest::GoldenImage golden;
    ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
    const std::uint32_t differing = gltest::CountGoldenDifferences(frame, golden, kTolerance);
    if (differing > kAllowedDiffering)
        (void)gltest::WriteGoldenImage(::testing::TempDir() + "new_adventure_twins.rgbz", frame);
    EXPECT_LE(differing, kAllowedDiffering) << "pixels off the golden image by more than " << kTolerance
                                            << " (the frame was written to the temporary folder)";
}

} // namespace
} // namespace twinsgl
