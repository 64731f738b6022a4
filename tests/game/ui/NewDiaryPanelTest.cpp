// The new-adventure panel on a stand-in diary frame, driven by the headless pad: the
// slot choice, the twins' choice and names with their refusals, the three settings
// menus and their refusals, the game data created and saved through the real save job
// and worker into a documents folder of the test's own, and the waits that must end.
#include "SettingsFixture.h"
#include "tests/source/system/SaveFolderFixture.h"
#include "tests/game/data/SaveManagerImageHooks.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/SaveDataManager.h"
#include "game/main/SaveDataJob.h"
#include "game/main/SaveRequest.h"
#include "game/ui/flow/NameChecker.h"
#include "game/ui/flow/NewDiaryPanel.h"
#include "platform/Thread.h"
#include "source/system/Settings.h"
#include "source/system/WorkerThreadMgr.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"
#include "game/data/CharacterFixData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The diary frame's part: its message window shows a row whole at once and is
// confirmed when the test says so; the yes/no answer is the test's.
class StandInDiaryFrame final : public INewDiaryPanelHost {
public:
    void ShowMessage(std::uint32_t row, bool waitsForPlayer) override {
        rows.push_back(row);
        shown = true;
        waits = waitsForPlayer;
        confirmed = false;
    }
    void CloseMessage() override { shown = confirmed = false; }
    bool IsMessageFullyShown() const override { return shown; }
    bool IsMessageConfirmed() const override { return shown && waits && confirmed; }
    void OpenYesNo(bool cursorOnNo) override {
        ++yesNoOpened;
        yesNoOnNo = cursorOnNo;
    }
    void SetMainMenuShown(bool on) override { mainMenuShown = on; }
    void ShowLoadingIcon(std::int32_t mode) override { loadingModes.push_back(mode); }
    void CloseLoadingIcon() override { ++loadingClosed; }
    void StartFadeOut() override { fading = true; }
    bool IsFadeOutDone() const override { return fading; }

    std::vector<std::uint32_t> rows;
    bool shown = false, waits = false, confirmed = false;
    int yesNoOpened = 0;
    bool yesNoOnNo = false;
    bool mainMenuShown = false;
    std::vector<std::int32_t> loadingModes;
    int loadingClosed = 0;
    bool fading = false;
};

// The preview world the game installs, as a record: what ran, and the answers the
// test sets.
class StandInPreviewWorld final : public IProtagonistPreviewWorld {
public:
    void Build() override { ++builds; }
    void TearDown(bool destroyActors) override {
        ++tearDowns;
        if (destroyActors) ++actorsDestroyed;
    }
    void LoadResources() override { ++loads; }
    void SpawnActors() override { ++spawns; }
    bool IsResourceWorkDone() override { return workDone; }
    void UpdateShowcase() override { ++updates; }
    void DrawShowcase() override { ++draws; }
    bool IsPlayerModelReady(std::int32_t) override { return ready; }
    std::int32_t GetFirstWorkTexture() override { return firstWorkTexture; }
    TextureHandle GetWorkTexture(std::int32_t slot) override {
        lastSlot = slot;
        return texture;
    }
    void SetDisplayBytes(std::uint8_t value) override { displayBytes.push_back(value); }

    int builds = 0, tearDowns = 0, actorsDestroyed = 0, loads = 0, spawns = 0, updates = 0, draws = 0;
    bool ready = false, workDone = true;
    std::int32_t firstWorkTexture = -1, lastSlot = -1;
    TextureHandle texture = nullptr;
    std::vector<std::uint8_t> displayBytes;
};

class NewDiaryPanelTest : public SettingsFixture, public SaveFolderFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        SetUpSaveFolder();
        UseLanguage(kLanguageEnglish);
        saves = CSaveDataManager::GetInstance();
        saves->Reset();
        SetSaveImageHooks(&kManagerImageHooks);
        CSaveDataJob::Create();
        ASSERT_TRUE(CreateWorkerThreadMgr());
        // The twins' family records, which joining reads.
        for (std::int32_t id : {0, 11}) {
            CFamilyData twin;
            twin.Reset();
            twin.id = id;
            ASSERT_TRUE(fixtures::PutTableRecord<CAllFamilyData>(twin));
        }
        CProtagonistPreview::SetWorld(&world);
        panel = std::make_unique<CNewDiaryPanel>();
        panel->Begin(&frame);
    }
    void TearDown() override {
        panel->End();
        panel.reset();
        CProtagonistPreview::SetWorld(nullptr);
        ShutdownWorkerThreadMgr();
        CSaveDataJob::Destroy();
        SetSaveImageHooks(nullptr);
        CUINameChecker::Destroy();
        CAllFamilyData::Destroy();
        GameTextSet().Unload();
        SetTextLanguage(kLanguageEnglish);
        TearDownSaveFolder();
        SettingsFixture::TearDown();
    }
    static void UseLanguage(std::uint32_t language) {
        GameTextSet().Unload();
        SetTextLanguage(language);
        GameTextSet().Load(language, LoadGeneratedTextContainer);
        ASSERT_TRUE(GameTextSet().IsLoaded());
    }

    // One frame of the diary frame: the windows' turn, then the panel's.
    void Frame() {
        Tick();
        panel->Update();
        panel->Draw();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Press(std::uint8_t key) {
        Key(key, true);
        Frame();
        Key(key, false);
        Frame();
    }
    // A key once the window has finished opening or scrolling.
    void PressOn(CMenuWindow& window, std::uint8_t key) {
        for (int i = 0; i < 60 && (window.IsBusy() || window.list.IsScrolling()); ++i) Frame();
        Press(key);
        Frames(2);
    }
    bool RunUntil(std::int32_t state, int limit = 100) {
        for (int i = 0; i < limit && panel->State() != state; ++i) Frame();
        return panel->State() == state;
    }
    void Confirm() {
        frame.confirmed = true;
        Frames(2);
    }
    void Answer(bool yes) {
        panel->OnYesNo(yes);
        Frames(2);
    }
    // The name typed, then the keyboard's confirm cell decided by the pad.
    void EnterName(const char* name) {
        CNameEntryKeyboard& kb = panel->keyboard;
        kb.SetName(name);
        if (kb.GetScript() == CNameEntryKeyboard::Script::kLatin) {
            kb.page = CNameEntryKeyboard::kControlPage, kb.row = 1, kb.column = 0;
        } else {
            kb.inputState = 0, kb.mode = kb.ConfirmMode(), kb.row = kb.column = kb.firstRow = 0;
        }
        Press(kReturn);
        Frames(2);
    }
    void RunSave() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (panel->State() == 25 && frame.rows.back() != CNewDiaryPanel::kNotSavedRow &&
               std::chrono::steady_clock::now() < deadline) {
            Frame();
            plat::YieldThread();
        }
    }
    // From the slot window (on its first empty slot) to the first name.
    void ToFirstName(bool second) {
        Frames(2);
        PressOn(panel->slotList, kReturn);
        ASSERT_EQ(panel->State(), 3);
        Confirm();
        ASSERT_EQ(panel->State(), 4);
        Confirm();
        ASSERT_EQ(panel->State(), 5);
        if (second) Press(kDown);
        Press(kReturn);
        ASSERT_TRUE(RunUntil(7));
    }
    // On to the names question.
    void ToNames(bool second, const char* first, const char* other) {
        ToFirstName(second);
        EnterName(first);
        ASSERT_EQ(panel->State(), 9);
        Confirm();
        ASSERT_EQ(panel->State(), 10);
        EnterName(other);
        ASSERT_EQ(panel->State(), 13);
    }
    // The confirm row of an options menu: a decide on a row moves there, the next
    // decides it.
    void ConfirmOptions(COptionsMenu& menu) {
        PressOn(menu, kReturn);
        PressOn(menu, kReturn);
    }

    // A name typed on the Korean or Chinese keyboard by the pad alone: from the mode list
    // into the grid of mode 0, its first cell decided (in Korean the consonant ㄱ, whose
    // first candidate is then typed), back out to the mode list and down to its confirm
    // mode.
    void TypeFirstCellAndConfirm(bool candidates) {
        CNameEntryKeyboard& kb = panel->keyboard;
        ASSERT_EQ(kb.inputState, 0);
        ASSERT_EQ(kb.mode, 0);
        Press(kReturn); // the grid
        Press(kReturn); // Korean: the candidates of ㄱ; Chinese: ㄅ typed
        if (candidates) Press(kReturn); // the first candidate typed
        for (int i = 0; i < 2 && kb.inputState != 0; ++i) Press(kBackspace);
        ASSERT_EQ(kb.inputState, 0) << "back in the mode list";
        for (int i = 0; i < 5 && kb.mode != kb.ConfirmMode(); ++i) Press(kDown);
        ASSERT_EQ(kb.mode, kb.ConfirmMode());
        Press(kReturn);
        Frames(2);
    }

    CSaveDataManager* saves = nullptr;
    StandInPreviewWorld world;
    StandInDiaryFrame frame;
    std::unique_ptr<CNewDiaryPanel> panel;
};

TEST_F(NewDiaryPanelTest, ANewAdventureIsCreatedSavedAndReadBackByAFreshManager) {
    WriteFirstSave();
    saves->GetOptionsCopy().bytes[24] = 1;
    panel->Start(-1, false);
    ToNames(true, "Kael", "Mira");
    EXPECT_TRUE(frame.yesNoOnNo);
    Answer(true);
    ASSERT_TRUE(RunUntil(15));
    Confirm();
    ASSERT_EQ(panel->State(), 17);
    ConfirmOptions(panel->systemConfig);
    ASSERT_EQ(panel->State(), 18);
    Confirm();
    ASSERT_EQ(panel->State(), 19);
    PressOn(panel->actionType, kDown);
    PressOn(panel->actionType, kReturn);
    ASSERT_EQ(panel->State(), 20);
    ConfirmOptions(panel->cameraConfig);
    ASSERT_EQ(panel->State(), 21);
    Confirm();
    ASSERT_EQ(panel->State(), 25);
    RunSave();
    ASSERT_EQ(panel->State(), 26);
    EXPECT_EQ(CSaveRequest::Instance()->GetResult(), CSaveRequest::kSucceeded);
    Confirm();
    Frames(4);
    EXPECT_TRUE(panel->IsFinished());
    EXPECT_EQ(panel->Result().slot, 0);
    EXPECT_EQ(panel->Result().requestedFlow, 4);
    const std::vector<std::uint32_t> rows = {3098, 3089, 3114, 3097, 3084, 3210, 3080, 3280, 2937, 3085};
    EXPECT_EQ(frame.rows, rows);
    EXPECT_EQ(frame.loadingModes, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(frame.loadingClosed, 2) << "each icon closed once";

    CGameSaveData& slot = saves->GetBlock(0);
    EXPECT_STREQ(slot.GetProtagonistNameA(), "Mira") << "the first name is the chosen twin's, family 11";
    EXPECT_STREQ(slot.GetProtagonistNameB(), "Kael");
    EXPECT_EQ(slot.protagonistChoice, 1);
    EXPECT_EQ(slot.GetScenarioState(2), 1);
    EXPECT_EQ(slot.currentScenario, 2u);
    EXPECT_EQ(slot.headBytes6196[6], 0) << "progress stage 0";
    EXPECT_EQ(slot.options.bytes[24], 0) << "the second action type";
    EXPECT_EQ(slot.CountJoined(), 1);
    EXPECT_EQ(slot.characters[1].joined, 1) << "family 11 joined";
    EXPECT_TRUE(slot.IsValid());
    const fixtures::Bytes stored = fixtures::SaveImage(slot);

    panel->End();
    ReadSaveFileWithFreshManager(savePath, &saves);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(fixtures::SaveImage(saves->GetBlock(0)) == stored) << "the slot read back differs";
    panel->Begin(&frame);
}


// The first name against the checker's list and the twin's default name; in Korean a
// one-byte Latin letter is refused with its own row. A refused name comes back empty.
TEST_F(NewDiaryPanelTest, RefusedNamesSayWhyAndComeBackEmpty) {
    CUINameChecker* checker = CUINameChecker::Create();
    ASSERT_NE(checker, nullptr);
    ASSERT_TRUE(checker->AddWord(CUINameChecker::kExact, "Grimbold"));
    struct Case {
        const char* what;
        std::uint32_t language;
        const char* name;
        std::uint32_t row; // 0: accepted
    } const cases[] = {
        {"the twin's default name", kLanguageEnglish, "Lysa", 3123},
        {"a listed word", kLanguageEnglish, "Grimbold", 3123},
        {"its own default name", kLanguageEnglish, "Aren", 0},
        {"a Latin letter in Korean", kLanguageKorean, "\xB0\xA1" "A", 3136},
        {"two-byte characters in Korean", kLanguageKorean, "\xB0\xA1\xB0\xA2", 0},
        {"a Latin letter in Traditional Chinese", kLanguageTraditionalChinese, "\xA4\x40" "A", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->End();
        UseLanguage(c.language);
        checker->Clear();
        ASSERT_TRUE(checker->AddWord(CUINameChecker::kExact, "Grimbold"));
        saves->Reset();
        panel->Begin(&frame);
        panel->Start(-1, false);
        ToFirstName(false);
        frame.rows.clear();
        EnterName(c.name);
        if (c.row == 0) {
            EXPECT_EQ(panel->State(), 9);
            EXPECT_STREQ(panel->names[0], c.name);
            continue;
        }
        ASSERT_EQ(panel->State(), 8);
        EXPECT_EQ(frame.rows, std::vector<std::uint32_t>{c.row});
        EXPECT_STREQ(panel->names[0], "");
        Confirm();
        ASSERT_EQ(panel->State(), 7);
        EXPECT_STREQ(panel->keyboard.Name(), "") << "the entry comes back empty";
        EXPECT_EQ(panel->keyboard.hidden, 0);
    }
}

// Cancelling the second name goes back to the first with the first name restored;
// declining each settings menu steps back one screen.
TEST_F(NewDiaryPanelTest, CancelsStepBackOneScreen) {
    panel->Start(-1, false);
    ToFirstName(false);
    EnterName("Kael");
    Confirm();
    ASSERT_EQ(panel->State(), 10);
    panel->keyboard.SetName("");
    Press(kBackspace);
    Frames(2);
    ASSERT_EQ(panel->State(), 7);
    EXPECT_STREQ(panel->keyboard.Name(), "Kael");
    EnterName("Kael");
    Confirm();
    EnterName("Mira");
    ASSERT_EQ(panel->State(), 13);
    Answer(true);
    ASSERT_TRUE(RunUntil(15));
    Confirm();
    ASSERT_EQ(panel->State(), 17);
    PressOn(panel->systemConfig, kBackspace);
    EXPECT_TRUE(RunUntil(13)) << "declining the system settings shows the names again";
    Answer(true);
    ASSERT_TRUE(RunUntil(15));
    Confirm();
    ConfirmOptions(panel->systemConfig);
    Confirm();
    ASSERT_EQ(panel->State(), 19);
    PressOn(panel->actionType, kBackspace);
    EXPECT_EQ(panel->State(), 17) << "declining the action type returns to the system settings";
    ConfirmOptions(panel->systemConfig);
    Confirm();
    PressOn(panel->actionType, kReturn);
    ASSERT_EQ(panel->State(), 20);
    PressOn(panel->cameraConfig, kBackspace);
    EXPECT_EQ(panel->State(), 19) << "declining the camera settings returns to the action type";
    EXPECT_EQ(panel->Result().slot, -1) << "nothing created";
}

// A used slot asks before it is overwritten; an empty one does not (the first test).
// A hand-over starts at the protagonists with its slot, and cancelling there finishes.
TEST_F(NewDiaryPanelTest, AUsedSlotAsksAndAHandOverStartsAtTheTwins) {
    // Every slot used: the save list's cursor stays on slot 0.
    for (std::uint32_t i = 0; i < 10; ++i) saves->GetBlock(i).characters[0].joined = 1;
    panel->Start(-1, false);
    Frames(2);
    PressOn(panel->slotList, kReturn);
    ASSERT_EQ(panel->State(), 2) << "the warning is fully shown at once here";
    EXPECT_EQ(frame.rows, (std::vector<std::uint32_t>{3098, 3094}));
    EXPECT_EQ(frame.yesNoOpened, 1);
    EXPECT_TRUE(frame.yesNoOnNo);
    Answer(false);
    ASSERT_EQ(panel->State(), 0);
    EXPECT_EQ(panel->slotList.GetCursorSlot(), 0);
    PressOn(panel->slotList, kDown);
    PressOn(panel->slotList, kReturn);
    ASSERT_EQ(panel->State(), 2);
    Answer(false);
    ASSERT_EQ(panel->State(), 0);
    EXPECT_EQ(panel->slotList.GetCursorSlot(), 1) << "the cursor comes back on the slot chosen before";
    PressOn(panel->slotList, kUp);
    PressOn(panel->slotList, kReturn);
    Frames(2);
    Answer(true);
    EXPECT_EQ(panel->State(), 3);
    EXPECT_EQ(panel->chosenSlot, 0);

    panel->End();
    panel->Begin(&frame);
    panel->Start(6, true);
    Frame();
    EXPECT_EQ(panel->State(), 3);
    EXPECT_EQ(panel->chosenSlot, 6);
    Confirm();
    Confirm();
    ASSERT_EQ(panel->State(), 5);
    Press(kBackspace);
    EXPECT_TRUE(RunUntil(-1));
    EXPECT_TRUE(panel->IsFinished());
    EXPECT_EQ(panel->Result().slot, -1);
}

// A save that fails (no save image loaded) is said with the not-saved row and one log
// line; the adventure still starts.
TEST_F(NewDiaryPanelTest, AFailedSaveIsSaidAndTheAdventureStillStarts) {
    panel->Start(-1, false);
    ToNames(false, "Kael", "Mira");
    Answer(true);
    ASSERT_TRUE(RunUntil(15));
    Confirm();
    ConfirmOptions(panel->systemConfig);
    Confirm();
    PressOn(panel->actionType, kReturn);
    ConfirmOptions(panel->cameraConfig);
    Confirm();
    ASSERT_EQ(panel->State(), 25);
    RunSave();
    EXPECT_EQ(CSaveRequest::Instance()->GetResult(), CSaveRequest::kFailed);
    ASSERT_EQ(frame.rows.back(), CNewDiaryPanel::kNotSavedRow);
    Frames(3);
    EXPECT_EQ(panel->State(), 25) << "the row waits for the player";
    Confirm();
    ASSERT_EQ(panel->State(), 26);
    Confirm();
    EXPECT_TRUE(RunUntil(-1));
    EXPECT_EQ(panel->Result().slot, 0);
    EXPECT_EQ(panel->Result().requestedFlow, 4);
    const std::string log = LogText();
    const std::string line = "NewDiary : the save into slot 0 failed, nothing was saved\n";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line));
    EXPECT_STREQ(saves->GetBlock(0).GetProtagonistNameA(), "Kael") << "the slot in memory holds the adventure";
}

// The wait for the models ends: at once when nothing would show them, after 600 frame
// steps with one log line when they never load, and as soon as both are ready.
TEST_F(NewDiaryPanelTest, TheModelWaitEnds) {
    struct Case {
        const char* what;
        std::int32_t workTexture;
        bool ready;
        int minFrames, maxFrames;
        bool logged;
    } const cases[] = {
        {"no work textures", -1, false, 4, 6, false},
        {"never ready", 0, false, 600, 606, true},
        {"both ready", 0, true, 4, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->End();
        saves->Reset();
        panel->Begin(&frame);
        world.firstWorkTexture = c.workTexture;
        world.ready = c.ready;
        panel->Start(-1, false);
        Frames(2);
        PressOn(panel->slotList, kReturn);
        Confirm();
        Confirm();
        Press(kReturn);
        ASSERT_TRUE(RunUntil(6, 4));
        const std::size_t before = LogText().size();
        int frames = 0;
        while (panel->State() == 6 && frames < 1000) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(panel->State(), 7);
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        const std::string added = LogText().substr(before);
        const std::string line = "NewDiary : the protagonist models did not load in 600 frame steps, going on\n";
        EXPECT_EQ(added.find(line) != std::string::npos, c.logged) << added;
        EXPECT_EQ(added.find(line), added.rfind(line));
    }
}

// What is drawn follows the state: both cards from the twins' appearance, the chosen
// one highlighted once the choice begins; the guide bar ends at the screen's right
// edge; the names shown with the chosen twin's label first.
TEST_F(NewDiaryPanelTest, TheDrawingFollowsTheState) {
    panel->Start(-1, false);
    Frames(2);
    PressOn(panel->slotList, kReturn);
    Confirm();
    ASSERT_EQ(panel->State(), 4);
    panel->Draw();
    EXPECT_EQ(panel->cards[0].index, 0);
    EXPECT_EQ(panel->cards[1].index, 1);
    EXPECT_EQ(panel->cards[0].highlighted + panel->cards[1].highlighted, 0) << "nothing highlighted while they appear";
    Confirm();
    ASSERT_EQ(panel->State(), 5);
    Press(kDown);
    panel->Draw();
    EXPECT_EQ(panel->cards[0].highlighted, 0);
    EXPECT_EQ(panel->cards[1].highlighted, 1);
    EXPECT_FLOAT_EQ(panel->guideBars[0].x + panel->guideBars[0].width, 1920.0f);
    EXPECT_GE(panel->guideBars[0].width, 148.0f);
    // Both plates lie along their texts: the title's from (96, 84) and the guide's from
    // y 980, 32 high each.
    for (const CPrimStretch3* plate : {&panel->titleBar, &panel->guideBars[0].bar}) {
        EXPECT_EQ(plate->horizontal, 1);
        EXPECT_LE(plate->rect[1], plate == &panel->titleBar ? 84.0f : 980.0f);
        EXPECT_GE(plate->rect[3], (plate == &panel->titleBar ? 84.0f : 980.0f) + 32.0f);
    }
    Press(kReturn);
    ASSERT_TRUE(RunUntil(7));
    EnterName("Kael");
    Confirm();
    EnterName("Mira");
    ASSERT_EQ(panel->State(), 13);
    panel->Draw();
    EXPECT_EQ(panel->nameLabels[1].headingRow, 3095u) << "the chosen twin's label";
    EXPECT_EQ(panel->nameLabels[0].headingRow, 3087u) << "the other twin's label";
}

// The Korean and Chinese name keyboards' guide bar: Mode, Delete and Confirm each drawn
// after the picture of its button (cancel back to the mode list, the left face button,
// Start), the word beside it, the three pictures of three different buttons.
TEST_F(NewDiaryPanelTest, TheWideKeyboardsGuideBarShowsEachButtonsPicture) {
    constexpr float kTextX[3] = {1440.0f, 1590.0f, 1740.0f};
    for (const std::uint32_t language : {kLanguageKorean, kLanguageTraditionalChinese}) {
        SCOPED_TRACE(language);
        panel->End();
        UseLanguage(language);
        CTextDrawer* drawer = CTextDrawer::Create();
        ASSERT_NE(drawer, nullptr);
        drawer->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
        saves->Reset();
        panel->Begin(&frame);
        panel->Start(-1, false);
        ToFirstName(false);
        if (HasFatalFailure()) return;
        panel->Draw();
        const CNewDiaryPanel::SGuideBar& bar = panel->guideBars[1];
        float firstU[3] = {};
        for (std::uint32_t i = 0; i < 3; ++i) {
            // The picture, then the word's two glyphs from 32 to its right.
            ASSERT_EQ(bar.counts[i], 3u) << "entry " << i;
            const CPrimSprt& icon = bar.glyphs[i][0];
            EXPECT_FLOAT_EQ(icon.rect[0], kTextX[i]);
            EXPECT_FLOAT_EQ(icon.rect[2] - icon.rect[0], 32.0f);
            EXPECT_FLOAT_EQ(bar.glyphs[i][1].rect[0], kTextX[i] + 32.0f);
            firstU[i] = icon.uv[0] + 2.0f * icon.uv[1];
        }
        EXPECT_NE(firstU[0], firstU[1]);
        EXPECT_NE(firstU[1], firstU[2]);
        EXPECT_NE(firstU[0], firstU[2]);
        CTextDrawer::Destroy();
    }
}

// Opacity by hand: sqrt(t / 8) x 255 in, (1 - t / 32)^2 x 255 out, clamped.
TEST(ProtagonistPreviewTest, PicturesFadeOverEightAndThirtyTwoSteps) {
    struct Case {
        float t;
        std::uint8_t in, out;
    } const cases[] = {{-1.0f, 0, 255}, {0.0f, 0, 255}, {2.0f, 127, 224}, {8.0f, 255, 143},
                       {16.0f, 255, 63}, {32.0f, 255, 0}, {40.0f, 255, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CProtagonistPreview::FadeInOpacity(c.t), c.in) << c.t;
        EXPECT_EQ(CProtagonistPreview::FadeOutOpacity(c.t), c.out) << c.t;
    }
    CProtagonistPreview preview;
    preview.BuildPreviewWorld();
    preview.TearDownPreviewWorld();
    EXPECT_EQ(preview.actorsSpawned, 0) << "torn down before the models loaded: no actors";
    preview.BuildPreviewWorld();
    preview.RequestPreviewLoad();
    preview.UpdatePreview();
    EXPECT_EQ(preview.worldReady, 1) << "without a BackRead thread nothing is waited for";
    EXPECT_EQ(preview.actorsSpawned, 1);
    preview.TearDownPreviewWorld();
    EXPECT_EQ(preview.actorsSpawned, 0);
}

// The read job only asks for the twins' resources: twins spawned before the loader has
// read them start with their models missing and stay frozen in their bind pose.
TEST(ProtagonistPreviewTest, TheTwinsWaitForTheirResourcesBeforeTheyAreSpawned) {
    StandInPreviewWorld world;
    world.workDone = false;
    CProtagonistPreview::SetWorld(&world);
    CProtagonistPreview preview;
    preview.BuildPreviewWorld();
    preview.RequestPreviewLoad();
    for (int step = 0; step < 3; ++step) preview.UpdatePreview();
    EXPECT_EQ(world.loads, 1);
    EXPECT_EQ(world.spawns, 0);
    EXPECT_EQ(preview.worldReady, 0);
    world.workDone = true;
    preview.UpdatePreview();
    EXPECT_EQ(world.spawns, 1);
    EXPECT_EQ(preview.actorsSpawned, 1);
    preview.TearDownPreviewWorld();
    EXPECT_EQ(world.actorsDestroyed, 1);
    CProtagonistPreview::SetWorld(nullptr);
}

// The preview world: built with the panel, its read once a slot is chosen, its actors
// spawned once the read is done and destroyed only then; the showcase's display bytes 1
// only while the twins are chosen; the pictures are the work textures of views 0 and 1
// (first slot + 2k), 1920 x 1080 around their centre, and none without a first slot.
TEST_F(NewDiaryPanelTest, ThePreviewWorldShowsTheTwinsThroughTheShowcase) {
    EXPECT_EQ(world.builds, 1);
    panel->End();
    EXPECT_EQ(world.tearDowns, 1);
    EXPECT_EQ(world.actorsDestroyed, 0) << "torn down before the models loaded: no actors";
    EXPECT_EQ(world.loads, 0);

    fzgl::S_TEXTURE_BINDING* const texture = reinterpret_cast<fzgl::S_TEXTURE_BINDING*>(static_cast<std::uintptr_t>(0x2000));
    world.texture = texture;
    world.firstWorkTexture = 4;
    panel->Begin(&frame);
    panel->Start(-1, false);
    Frames(2);
    PressOn(panel->slotList, kReturn);
    ASSERT_EQ(panel->State(), 3);
    EXPECT_EQ(world.loads, 1) << "read once a slot is chosen";
    Frames(2);
    EXPECT_EQ(world.spawns, 1);
    EXPECT_GT(world.updates, 0);
    Confirm();
    ASSERT_EQ(panel->State(), 4);
    // Chosen twin 0 fades in from timer 0 (2 steps grown: sqrt(2 / 8) x 255 = 127), the
    // other fades out from 32 (gone).
    Frames(2);
    world.lastSlot = -1;
    panel->Draw();
    EXPECT_EQ(world.lastSlot, 4) << "view 0's work texture";
    EXPECT_EQ(panel->pictures[0].texture, texture);
    EXPECT_FLOAT_EQ(panel->pictures[0].rect[0], 0.0f);
    EXPECT_FLOAT_EQ(panel->pictures[0].rect[1], 0.0f);
    EXPECT_FLOAT_EQ(panel->pictures[0].rect[2], 1920.0f);
    EXPECT_FLOAT_EQ(panel->pictures[0].rect[3], 1080.0f);
    EXPECT_EQ(panel->pictures[0].color.a, 127);
    world.displayBytes.clear();
    Confirm();
    ASSERT_EQ(panel->State(), 5);
    Press(kDown);
    EXPECT_EQ(world.displayBytes, std::vector<std::uint8_t>{1}) << "1 while the twins are chosen";
    world.ready = true;
    Press(kReturn);
    ASSERT_TRUE(RunUntil(7));
    EXPECT_EQ(world.displayBytes, (std::vector<std::uint8_t>{1, 0, 0}));
    EnterName("Kael");
    Confirm();
    EnterName("Mira");
    ASSERT_EQ(panel->State(), 13);
    Frames(8);
    world.lastSlot = -1;
    panel->Draw();
    EXPECT_EQ(world.lastSlot, 4) << "the other twin, view 0, drawn last";
    EXPECT_FLOAT_EQ(panel->pictures[1].rect[0], 358.0f - 960.0f) << "the chosen twin on the left";
    EXPECT_FLOAT_EQ(panel->pictures[0].rect[0], 922.0f - 960.0f);
    EXPECT_EQ(panel->pictures[0].color.a, 255);

    world.firstWorkTexture = -1;
    world.lastSlot = -1;
    panel->pictures[0].texture = panel->pictures[1].texture = nullptr;
    panel->Draw();
    EXPECT_EQ(world.lastSlot, -1) << "no work-texture slot: no picture";
    EXPECT_EQ(panel->pictures[0].texture, nullptr);
    EXPECT_EQ(panel->nameLabels[1].headingRow, 3095u) << "the labels still drawn";
    panel->End();
    EXPECT_EQ(world.actorsDestroyed, 1);
    panel->Begin(&frame);
}

// The whole run in the two scripts of the wide keyboards: each twin's default name with
// one character typed after it (Korean: the first syllable of ㄱ, 0xB0A1, through the
// candidate list; Chinese: ㄅ, Big5 0xA374, from the Bopomofo grid), both names checked,
// the three settings confirmed, the slot created and saved.
TEST_F(NewDiaryPanelTest, KoreanAndChineseNamesAreTypedOnTheirKeyboardsAndTheAdventureStarts) {
    struct Case {
        const char* what;
        std::uint32_t language;
        bool candidates;
        const char* typed;
    } const cases[] = {
        {"Korean", kLanguageKorean, true, "\xB0\xA1"},
        {"Traditional Chinese", kLanguageTraditionalChinese, false, "\xA3\x74"},
    };
    WriteFirstSave();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->End();
        UseLanguage(c.language);
        saves->Reset();
        panel->Begin(&frame);
        panel->Start(-1, false);
        ToFirstName(false);
        const std::string first = std::string(GameTextSet().GetGameText(0)) + c.typed;
        const std::string second = std::string(GameTextSet().GetGameText(11)) + c.typed;
        TypeFirstCellAndConfirm(c.candidates);
        if (HasFatalFailure()) return;
        ASSERT_EQ(panel->State(), 9);
        EXPECT_EQ(std::string(panel->names[0]), first);
        Confirm();
        ASSERT_EQ(panel->State(), 10);
        TypeFirstCellAndConfirm(c.candidates);
        if (HasFatalFailure()) return;
        ASSERT_EQ(panel->State(), 13);
        Answer(true);
        ASSERT_TRUE(RunUntil(15));
        Confirm();
        ConfirmOptions(panel->systemConfig);
        Confirm();
        PressOn(panel->actionType, kReturn);
        ConfirmOptions(panel->cameraConfig);
        Confirm();
        ASSERT_EQ(panel->State(), 25);
        RunSave();
        ASSERT_EQ(panel->State(), 26);
        EXPECT_EQ(CSaveRequest::Instance()->GetResult(), CSaveRequest::kSucceeded);
        Confirm();
        EXPECT_TRUE(RunUntil(-1));
        EXPECT_TRUE(panel->IsFinished());
        EXPECT_EQ(panel->Result().requestedFlow, 4);
        const CGameSaveData& slot = saves->GetBlock(0);
        EXPECT_EQ(std::string(slot.GetProtagonistNameA()), first);
        EXPECT_EQ(std::string(slot.GetProtagonistNameB()), second);
        EXPECT_EQ(slot.protagonistChoice, 0);
        EXPECT_EQ(slot.GetScenarioState(2), 1);
    }
}

} // namespace
