// The adventure diary through OpenGL at 640 x 360 over the generated sheets, font
// pages and game text, against golden images kept beside this test: the main screen
// with its menu and help bar and the help panel over it, in English and Korean. The
// rasteriser's edges may move a pixel here and there: at most 64 pixels may differ by
// more than the fixture's tolerance (2 per channel).
#include "game/action/model/ModelRscManagers.h"
#include "game/app/AdventureDiaryFrame.h"
#include "game/data/SaveDataManager.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/menu/AdventureDiaryMenu.h"
#include "platform/Input.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/HudSheetWriter.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "tools/datagen/MenuSheetWriter.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using uigltest::UiRgb;

class DiaryGl : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        CMain::Instance()->SetFixedFrameStep(false);
        if (frame != nullptr) {
            frame->End();
            CMain::Instance()->SetCurrentFrame(nullptr);
            delete frame;
        }
        CBackReadScheduler::Terminate();
        if (CPadManager::Instance() != nullptr) TermPadManager();
        CSaveDataManager::Destroy();
        CUIPrimPool::Destroy();
        CUIPlayLog::Destroy();
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        ReleaseTexture(&font);
        ReleaseCandidateSheet();
        ReleaseMemberPictureSheet();
        CommonSheet = nullptr;
        SetTextLanguage(kLanguageEnglish);
        SetFrameStep(1);
        UiGlFixture::TearDown();
    }
    // The diary in a language, loaded and stepped until its menu has opened.
    void StartDiary(std::uint32_t language) {
        ASSERT_NE(uigltest::UseGlLanguage(language, &font, SheetFor(language)), nullptr);
        // The diary sheet as the generator paints it, sRGB as the target shows it.
        datagen::SheetLayout layout;
        std::string error;
        ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/diary.txt", false, &layout, error))
            << error;
        std::vector<std::uint8_t> pixels[7];
        for (std::uint32_t t = 0; t < 7 && layout.width[t] != 0; ++t)
            pixels[t] = datagen::MenuSheetPixels(layout, kDiarySheetIndex, t);
        const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, srgb);
        ReleaseCandidateSheet();
        DiarySheet = CreateTexContextFromMemory(file.data(), file.size());
        ASSERT_NE(DiarySheet, nullptr);
        // The member pictures as the generator paints them; the frame's loading job keeps
        // a sheet already there and releases it at the end.
        datagen::SheetLayout faces;
        std::vector<std::uint8_t> facesFile;
        ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/faces.txt", false, &faces, error))
            << error;
        ASSERT_TRUE(datagen::HudSheetFile(faces, srgb, &facesFile, error)) << error;
        ReleaseMemberPictureSheet();
        FaceIconSheet = CreateTexContextFromMemory(facesFile.data(), facesFile.size());
        ASSERT_NE(FaceIconSheet, nullptr);
        CUIPrimPool::Create();
        CUIPlayLog::Create();
        ASSERT_TRUE(CBackReadScheduler::Initialize());
        SetFrameStep(1);
        // The talk lines type themselves out on the application's clock: it counts a
        // sixtieth a step, as a headless program's does, so a picture shows as much of a
        // line whatever the machine's load and whatever case ran before (the clock keeps
        // its last step otherwise).
        CMain::Instance()->SetFixedFrameStep(true);
        frame = new CAdventureDiaryFrame(&result);
        ASSERT_NE(frame, nullptr);
        CMain::Instance()->SetCurrentFrame(frame);
        frame->Begin();
        ASSERT_NE(DiarySheet, nullptr);
        for (int i = 0; i < 4000 && frame->GetPhase() == CAdventureDiaryFrame::kPhaseLoading; ++i) {
            CBackReadScheduler::Update();
            Step();
            // The job runs on the loading thread; give it the time it takes.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(frame->GetPhase(), CAdventureDiaryFrame::kPhaseRunning);
        for (int i = 0; i < 30; ++i) Step();
        ASSERT_EQ(frame->GetMode(), CAdventureDiaryFrame::kMenu);
    }
    void EndDiary() {
        frame->End();
        CMain::Instance()->SetCurrentFrame(nullptr);
        delete frame;
        frame = nullptr;
        CBackReadScheduler::Terminate();
    }
    void Step() {
        CMain::Instance()->UpdateDeltaTime();
        if (CPadManager::Instance() != nullptr) UpdateInput();
        if (CUIPrimPool* pool = CUIPrimPool::Get()) pool->Open();
        frame->PreUpdate();
        list->ResetQueue();
    }
    // The frame's drawing as the loop draws it: its own pass, then the windows.
    void DrawFrame() {
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        if (CUIPrimPool* pool = CUIPrimPool::Get()) pool->Open();
        frame->PostUpdate();
        frame->Draw2D();
        list->DrawLayer(CPrimDrawList::kNoLayer);
        list->DrawLayer(0);
        list->DrawLayer(1);
        list->ResetQueue();
        Present();
    }
    // A key of the keyboard pressed for one step, then steps until the windows settle.
    void Press(std::uint8_t key) {
        plat::InputKeyEvent(key, true);
        Step();
        plat::InputKeyEvent(key, false);
        for (int i = 0; i < 30; ++i) Step();
    }
    // Saves in slots 2 (a story completed) and 5, and with `extra` slot 10 (the second
    // protagonist), with the pad manager to choose them.
    void SavedSlots(bool extra = false) {
        CSaveDataManager::Create();
        ASSERT_NE(CSaveDataManager::GetInstance(), nullptr);
        CSaveDataManager::GetInstance()->Reset();
        const struct {
            std::uint32_t slot;
            const char* name;
            std::int16_t level;
            std::uint8_t completed;
        } saved[] = {{2, "Aren", 40, 1}, {5, "Lysa", 7, 0}};
        for (const auto& d : saved) {
            fixtures::SaveDataBuilder builder;
            builder.With([&](CGameSaveData& b) {
                b.characters[0].joined = 1;
                b.characters[0].level = d.level;
                std::strncpy(b.namesOther[0], d.name, sizeof b.namesOther[0] - 1);
                b.headBytes6196[7] = d.completed;
                b.playRecord.playSeconds = 3600u * d.level + 125u;
                b.playRecord.saveYear = 2031;
                b.playRecord.saveMonth = 4;
                b.playRecord.saveDay = static_cast<std::uint8_t>(d.slot + 10);
                b.playRecord.saveHour = 9;
                b.playRecord.saveMinute = 30;
            });
            CSaveDataManager::GetInstance()->GetBlock(d.slot) = builder.Block();
        }
        if (extra) {
            fixtures::SaveDataBuilder builder;
            builder.With([](CGameSaveData& b) {
                b.characters[1].joined = 1;
                b.characters[1].level = 99;
                b.protagonistChoice = 1;
                std::strncpy(b.namesOther[1], "Corin", sizeof b.namesOther[1] - 1);
                b.playRecord.playSeconds = 1000u * 3600u + 59u * 60u;
                b.playRecord.saveYear = 2030;
                b.playRecord.saveMonth = 12;
                b.playRecord.saveDay = 31;
                b.playRecord.saveHour = 23;
                b.playRecord.saveMinute = 59;
            });
            CSaveDataManager::GetInstance()->GetBlock(10) = builder.Block();
        }
        InitPadManager();
        ASSERT_NE(CPadManager::Instance(), nullptr);
    }

    // The shown colour of a diary-sheet cell drawn as painted.
    UiRgb SheetCell(std::uint32_t cell) const {
        std::uint8_t c[4];
        datagen::MenuSheetColour(kDiarySheetIndex, cell, c);
        const auto shown = [this](std::uint8_t v) {
            return srgb ? static_cast<int>(v) : static_cast<int>(std::lround(SrgbDecode(v / 255.0) * 255.0));
        };
        return {shown(c[0]), shown(c[1]), shown(c[2])};
    }
    void Probe(const char* what, int x, int y, UiRgb want) {
        const UiRgb got = Pixel(x, y);
        EXPECT_TRUE(Near(got, want)) << what << " (" << x << ", " << y << "): " << got.r << " " << got.g << " " << got.b
                                     << " against " << want.r << " " << want.g << " " << want.b;
    }

    // The diary sheet's place in the generator's list of menu sheets.
    static constexpr std::uint32_t kDiarySheetIndex = 5;
    CAdventureDiaryFrame* frame = nullptr;
    DiaryFrameResult result;
    TextureList* font = nullptr;
};

TEST_F(DiaryGl, TheMainScreenWithItsHelpBarInEnglishAndKorean) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ASSERT_STREQ(datagen::kMenuSheetFiles[kDiarySheetIndex].layout, "diary.txt");
    const struct {
        std::uint32_t language;
        const char* name;
    } cases[] = {{kLanguageEnglish, "diary_main_english"}, {kLanguageKorean, "diary_main_korean"}};
    for (const auto& c : cases) {
        StartDiary(c.language);
        DrawFrame();
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, c.name, 64u);
        // The background fills the screen where no window stands.
        Probe("background", 320, 20, SheetCell(kDiaryBackgroundSprite));
        Probe("background", 40, 300, SheetCell(kDiaryBackgroundSprite));
        if (HasFailure()) WritePpm((std::string(c.name) + ".ppm").c_str());
        EndDiary();
    }
}

// Latin scripts lay text 3055 out in one measured block; Korean and Traditional
// Chinese take fourteen rows on a panel of fixed size.
TEST_F(DiaryGl, BothHelpPanelLayoutsOverTheMainScreen) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    const struct {
        std::uint32_t language;
        const char* name;
    } cases[] = {{kLanguageEnglish, "diary_help_english"}, {kLanguageKorean, "diary_help_korean"}};
    for (const auto& c : cases) {
        StartDiary(c.language);
        frame->RequestMode(CAdventureDiaryFrame::kHelp);
        for (int i = 0; i < 5; ++i) Step();
        ASSERT_EQ(frame->GetMode(), CAdventureDiaryFrame::kHelp);
        DrawFrame();
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, c.name, 64u);
        Probe("background beside the panel", 40, 300, SheetCell(kDiaryBackgroundSprite));
        if (HasFailure()) WritePpm((std::string(c.name) + ".ppm").c_str());
        EndDiary();
    }
}

// The load list on the slot of the latest save, then the continue-type question
// beside the row of a completed story; the delete panel's question over its list.
TEST_F(DiaryGl, TheLoadListWithTheContinueTypeMenuAndTheDeleteQuestion) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    SavedSlots();
    StartDiary(kLanguageEnglish);
    frame->RequestMode(CAdventureDiaryFrame::kLoad);
    for (int i = 0; i < 30; ++i) Step();
    ASSERT_TRUE(frame->loadPanel.slotWindow.IsRegistered());
    ASSERT_EQ(frame->loadPanel.slotWindow.GetCursorSlot(), 5) << "the latest save";
    for (int k = 0; k < 5 && frame->loadPanel.slotWindow.GetCursorSlot() != 2; ++k) Press(200); // up
    ASSERT_EQ(frame->loadPanel.slotWindow.GetCursorSlot(), 2);
    Press(28);
    ASSERT_EQ(frame->loadPanel.GetState(), 1);
    ASSERT_TRUE(frame->loadPanel.continueType.IsRegistered());
    DrawFrame();
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "diary_load_continue_type", 64u);
    Probe("background beside the list", 40, 300, SheetCell(kDiaryBackgroundSprite));
    if (HasFailure()) WritePpm("diary_load_continue_type.ppm");
    EndDiary();

    StartDiary(kLanguageEnglish);
    frame->RequestMode(CAdventureDiaryFrame::kDelete);
    for (int i = 0; i < 30; ++i) Step();
    ASSERT_EQ(frame->deletePanel.slotWindow.GetCursorSlot(), 2);
    // The question types itself out before the answers open.
    Press(28);
    for (int i = 0; i < 1000 && frame->deletePanel.GetState() != 2; ++i) Step();
    ASSERT_EQ(frame->deletePanel.GetState(), 2);
    for (int i = 0; i < 30; ++i) Step();
    // The picture is the same whenever it is taken: the prompt's bob stands still.
    frame->messageWindow.promptTime = 0.0f;
    DrawFrame();
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "diary_delete_question", 64u);
    if (HasFailure()) WritePpm("diary_delete_question.ppm");
}

// The load list with the extra slot's plate chosen above the list: its prompt cursor
// beside it, the portraits of both protagonists and 1000 hours shown as 000.
TEST_F(DiaryGl, TheLoadListOnTheExtraSlotWithItsPromptAndPortraits) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    SavedSlots(true);
    StartDiary(kLanguageEnglish);
    frame->RequestMode(CAdventureDiaryFrame::kLoad);
    for (int i = 0; i < 30; ++i) Step();
    ASSERT_TRUE(frame->loadPanel.slotWindow.IsRegistered());
    for (int k = 0; k < 12 && frame->loadPanel.slotWindow.GetCursorSlot() != 10; ++k) Press(200); // up
    ASSERT_EQ(frame->loadPanel.slotWindow.GetCursorSlot(), 10);
    frame->messageWindow.promptTime = 0.0f;
    DrawFrame();
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "diary_slot_ten_prompt", 64u);
    if (HasFailure()) WritePpm("diary_slot_ten_prompt.ppm");
}

} // namespace
