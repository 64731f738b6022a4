// A new adventure in the wide scripts, through the whole program on the generated data:
// the language is the one the settings store names, as the program reads it at start.
// Korean is played on the keyboard alone, Traditional Chinese on the pad alone, each
// from the title through the diary's new-adventure panel, both names typed on the
// language's own keyboard, to the loading display story mode shows first.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/game/data/SaveManagerImageHooks.h"

#include "game/action/core/ActorQueries.h"
#include "game/app/AdventureDiaryFrame.h"
#include "game/app/Flows.h"
#include "game/data/CharacterFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/flow/NewDiaryPanel.h"
#include "game/ui/menu/AdventureDiaryMenu.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/Registry.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/PadKeyMap.h"
#include "source/system/SaveFile.h"
#include "source/system/Settings.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace widerun {
namespace {

// How a player presses: the keyboard's keys or the pad's buttons.
enum class Device : std::uint8_t { kKeyboard, kPad };
enum Action : std::uint8_t { kDecide, kUp, kDown, kStart, kActions };

constexpr std::uint8_t kKeys[kActions] = {kKeyReturn, kKeyArrowUp, kKeyArrowDown, kKeyEscape};
// The stored pad-decide choice 1 puts decide on the right face button.
constexpr std::uint16_t kButtons[kActions] = {plat::kPadB, plat::kPadUp, plat::kPadDown, plat::kPadStart};
constexpr std::int64_t kPadId = 11;
// A run that has not reached story mode's loading display by then has lost its way.
constexpr int kFrameLimit = 5000;

// The player, asked at the start of every frame step: one press at a time, held for
// two steps with six quiet ones after it, and only once the window it is meant for
// has opened (a press while a window opens is lost).
struct WidePlayer {
    Device device = Device::kKeyboard;
    std::int32_t twin = 0;
    int releaseAt = -1;
    bool holding = false;
    Action held = kDecide;
    int quietUntil = 0;
    std::int32_t lastState = -99;
    int enteredAt = 0;
    std::size_t nameBytesAtEntry = 0;
    bool movedToYes = false, movedToTwin = false;
    std::vector<std::int32_t> states;
    std::vector<std::int32_t> flows;
    // The preview's actors while the twins are chosen, and the showcase's first work
    // texture then (negative: no pictures).
    bool actorStood[2] = {false, false};
    std::int32_t firstWorkTexture = -1;
    // Both twins' models valid once the waits for them (states 6 and 14) were left.
    bool modelsReadyAfterWait[2] = {false, false};
    // The slot current when story mode was asked for.
    std::int32_t slotIntoStory = -1;
    // Slot 0 as it stood then.
    CGameSaveData slotMade{};
    // Once the panel had finished: neither actor left.
    bool actorsAfterPanel = true;
    bool panelDone = false;
    std::int32_t loadingMode = -1;
    int lastFrame = 0;
};
WidePlayer g_wide;

bool Ready(CPartWindow& window) { return window.state == CPartWindow::kOpen && !window.IsBusy(); }

void Send(int frame, Action action, bool down) {
    if (g_wide.device == Device::kKeyboard) {
        plat::HeadlessInputKey(frame, kKeys[action], down);
    } else {
        plat::HeadlessInputPad(frame, kPadId, plat::PadState{down ? kButtons[action] : std::uint16_t{0}, 0, 0, 0, 0, 0, 0});
    }
}

// A name on the Korean or Chinese keyboard: decide until one character more stands
// in the name (mode 0's grid, its first group, the group's first candidate), then
// Start onto the confirm mode and decide it.
Action NextOnWideKeyboard(const CNameEntryKeyboard& kb, std::size_t bytesAtEntry) {
    if (std::strlen(kb.name) == bytesAtEntry) return kDecide;
    return kb.inputState == 0 && kb.mode == kb.ConfirmMode() ? kDecide : kStart;
}

void WideStep(int frame) {
    WidePlayer& p = g_wide;
    p.lastFrame = frame;
    if (frame == 1 && p.device == Device::kPad) plat::HeadlessInputPadConnect(frame, kPadId, true);
    if (frame >= kFrameLimit) CMain::Instance()->SetQuitFlag(1);
    CAdventureDiaryFrame* diary = CAdventureDiaryFrame::GetRunning();
    if (p.panelDone && diary == nullptr) {
        p.actorsAfterPanel = p.actorsAfterPanel && (IsActorPresent(300) || IsActorPresent(301));
        // Story mode's first screen: its loading display ends the run.
        if (!p.flows.empty() && p.flows.back() == kFlowStoryMode && IsLoadingDisplayOpen()) {
            p.loadingMode = CUILoadingDisp::Get()->mode;
            CMain::Instance()->SetQuitFlag(1);
        }
        return;
    }
    if (p.holding) {
        if (frame >= p.releaseAt) {
            Send(frame, p.held, false);
            p.holding = false;
            p.quietUntil = frame + 6;
        }
        return;
    }
    if (frame < p.quietUntil) return;
    auto press = [&](Action action) {
        Send(frame, action, true);
        p.holding = true;
        p.held = action;
        p.releaseAt = frame + 2;
    };
    if (diary == nullptr) {
        if (frame % 10 == 0) press(kDecide);
        return;
    }
    if (diary->GetPhase() != CAdventureDiaryFrame::kPhaseRunning) return;
    if (diary->GetMode() == CAdventureDiaryFrame::kMenu) {
        CMenuAdventureDiary* menu = diary->mainMenu;
        if (menu == nullptr || !Ready(*menu) || menu->list.count == 0) return;
        const MenuValueRecord* cursor = menu->GetCursorData();
        press(cursor != nullptr && cursor->value == CMenuAdventureDiary::kNewAdventure ? kDecide : kDown);
        return;
    }
    if (diary->GetMode() != CAdventureDiaryFrame::kNewDiary) return;
    CNewDiaryPanel& panel = diary->newPanel;
    const std::int32_t state = panel.State();
    if (state != p.lastState) {
        p.lastState = state;
        p.enteredAt = frame;
        p.states.push_back(state);
        p.nameBytesAtEntry = std::strlen(panel.keyboard.name);
        if (state == 7 || state == 15)
            p.modelsReadyAfterWait[state == 15] = IsActorModelValid(300) && IsActorModelValid(301);
    }
    if (state == -1 || panel.IsFinished()) p.panelDone = true;
    switch (state) {
    case 0:
        if (Ready(panel.slotList) && !panel.slotList.list.IsScrolling()) press(kDecide);
        break;
    case 5:
        if (frame - p.enteredAt < 30) break;
        p.actorStood[0] = IsActorPresent(300);
        p.actorStood[1] = IsActorPresent(301);
        p.firstWorkTexture = panel.preview.FirstWorkTexture();
        press(p.twin == 1 && !p.movedToTwin ? kDown : kDecide);
        p.movedToTwin = true;
        break;
    case 7:
    case 10:
        if (frame - p.enteredAt < 20) break;
        if (frame - p.enteredAt == 20) p.nameBytesAtEntry = std::strlen(panel.keyboard.name);
        press(NextOnWideKeyboard(panel.keyboard, p.nameBytesAtEntry));
        break;
    case 13:
        if (!Ready(diary->yesNo)) break;
        press(p.movedToYes ? kDecide : kUp);
        p.movedToYes = true;
        break;
    case 17:
        if (Ready(panel.systemConfig) && !panel.systemConfig.list.IsScrolling()) press(kDecide);
        break;
    case 19:
        if (Ready(panel.actionType)) press(kDecide);
        break;
    case 20:
        if (Ready(panel.cameraConfig) && !panel.cameraConfig.list.IsScrolling()) press(kDecide);
        break;
    case 3: case 4: case 8: case 9: case 11: case 15: case 18: case 21: case 26:
        // The messages: a press while one types out shows it whole, the next confirms it.
        if (frame - p.enteredAt >= 10 && (frame - p.enteredAt) % 15 == 0) press(kDecide);
        break;
    default: break;
    }
}

CGameflow* WideFlows(std::int32_t number) {
    g_wide.flows.push_back(number);
    if (number == kFlowStoryMode) {
        CSaveDataManager* saves = CSaveDataManager::GetInstance();
        g_wide.slotIntoStory = saves != nullptr ? saves->GetCurrentSlot() : -1;
        if (saves != nullptr) g_wide.slotMade = saves->GetBlock(0);
    }
    return CreateGameflow(number);
}

class GeneratedNewAdventure : public FsFixture {
protected:
    // Steps counted, not timed: the case costs its steps' work, not their real time.
    HeadlessStepping stepping_;
    void SetUp() override {
        FsFixture::SetUp();
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        AttachLogStream(log_);
        CMain::Instance()->SetQuitFlag(0);
        savedLanguage_ = GetTextLanguage();
        savedPadDecide_ = GameSettings().Get(SettingId::PadDecide);
        // The saves and the settings store are the test's own.
        plat::SetDocumentsFolderOverride((root_ + "/save").c_str());
        plat::SetRegistryStorePath((root_ + "/registry.txt").c_str());
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
    }
    void TearDown() override {
        CMain::Instance()->SetQuitFlag(0);
        SetTextLanguage(savedLanguage_);
        GameSettings().Set(SettingId::PadDecide, savedPadDecide_);
        plat::SetRegistryStorePath(nullptr);
        plat::SetDocumentsFolderOverride(nullptr);
        ResetLogFileForNewRun();
        std::fclose(log_);
        FsFixture::TearDown();
    }

    // The program on the generated data with the language the settings store names,
    // played by `player` from an empty save; the slot it made, read back from
    // "SAVEDATA.BIN" by a fresh manager, must be the same.
    void Run(std::uint32_t language, const WidePlayer& player) {
        SaveLanguageSetting(language);
        SavePadDecideSetting(1);
        LoadAllSettings(&GameSettings(), true);
        ASSERT_EQ(GetTextLanguage(), language);
        g_wide = player;
        HeadlessNullGpuWindow window("NEW_ADVENTURE_WIDE");
        ASSERT_TRUE(window.made);
        plat::SetHeadlessInputFrameHook(WideStep);
        ASSERT_TRUE(CMain::Instance()->Init());
        SetGameflowFactory(WideFlows);
        CMain::Instance()->RunFlows();
        SetGameflowFactory(nullptr);
        plat::SetHeadlessInputFrameHook(nullptr);
        CSaveDataManager* saves = CSaveDataManager::GetInstance();
        ASSERT_NE(saves, nullptr);
        slot_ = g_wide.slotIntoStory;
        const CAllFamilyData* families = CAllFamilyData::GetInstance();
        secondTwinRecord_ = families != nullptr && families->GetById(11) != nullptr;
        made_ = g_wide.slotMade;
        const fixtures::Bytes stored = fixtures::SaveImage(made_);
        char folder[kSavePathChars] = "";
        ASSERT_NE(GetSaveFolderPath(nullptr, folder, sizeof folder), nullptr);
        // Read back while the program's managers still stand; its Term ends the fresh one.
        ReadSaveFileWithFreshManager(std::string(folder) + kSaveDataFileName, &saves);
        readBackSame_ = saves != nullptr && fixtures::SaveImage(saves->GetBlock(0)) == stored;
        CMain::Instance()->Term();
        logText_ = ReadCapturedLog(log_);
        for (std::int32_t s : g_wide.states) states_ += std::to_string(s) + " ";
    }

    std::FILE* log_ = nullptr;
    std::uint32_t savedLanguage_ = 0, savedPadDecide_ = 0;
    std::int32_t slot_ = -1;
    CGameSaveData made_{};
    bool readBackSame_ = false;
    bool secondTwinRecord_ = false;
    std::string states_;
    std::string logText_;
};

// The run goes straight through the panel and into story mode, whose first screen shows
// the loading display. The preview's twins (families 0 and 11) stand as actors 300 and
// 301 while they are chosen, with the showcase's work textures for their pictures; the
// panel's waits for their models end because both are ready, not by the waits' limit;
// the actors are gone once the panel has ended.
void ExpectStraightRun(const std::string& states, bool secondTwinRecord, const std::string& log) {
    EXPECT_EQ(g_wide.flows, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(states, "0 3 4 5 6 7 9 10 12 13 15 17 18 19 20 21 25 26 27 28 -1 ");
    EXPECT_LT(g_wide.lastFrame, kFrameLimit) << "the run lost its way";
    // The first screen of story mode is the gossip frame, with the loading icon of style 0.
    EXPECT_EQ(g_wide.loadingMode, 0) << "story mode's loading display was not reached";
    EXPECT_TRUE(secondTwinRecord) << "the generated data has no family 11";
    EXPECT_TRUE(g_wide.actorStood[0]) << "the first twin's preview actor";
    EXPECT_TRUE(g_wide.actorStood[1]) << "the second twin's preview actor";
    EXPECT_GE(g_wide.firstWorkTexture, 0) << "the showcase has no work textures: no pictures";
    EXPECT_TRUE(g_wide.modelsReadyAfterWait[0]) << "state 6 ended without both models";
    EXPECT_TRUE(g_wide.modelsReadyAfterWait[1]) << "state 14 ended without both models";
    EXPECT_EQ(log.find("did not load"), std::string::npos) << log;
    EXPECT_FALSE(g_wide.actorsAfterPanel) << "the preview's actors outlive the panel";
}

// Korean by the keyboard alone: the first twin; each name gets 가 (0xB0A1), the first
// candidate of ㄱ, typed after 아렌 and 리사.
TEST_F(GeneratedNewAdventure, KoreanByTheKeyboardAloneIsSavedAndReachesStoryModesLoadingDisplay) {
    WidePlayer player;
    player.device = Device::kKeyboard;
    player.twin = 0;
    Run(kLanguageKorean, player);
    if (HasFatalFailure()) return;
    ExpectStraightRun(states_, secondTwinRecord_, logText_);
    EXPECT_EQ(slot_, 0) << "the slot story mode is entered with";
    EXPECT_TRUE(readBackSame_) << "the slot read back from the save file differs";
    EXPECT_EQ(made_.protagonistChoice, 0);
    // The chosen twin joined as character 0 (family 0), in the party.
    EXPECT_EQ(made_.characters[0].joined, 1);
    EXPECT_TRUE(made_.party.HasCharacter(0));
    EXPECT_STREQ(made_.namesKorean[0], "\xBE\xC6\xB7\xBB\xB0\xA1") << "아렌가";
    EXPECT_STREQ(made_.namesKorean[1], "\xB8\xAE\xBB\xE7\xB0\xA1") << "리사가";
    EXPECT_EQ(made_.GetScenarioState(2), 1);
}

// Traditional Chinese by the pad alone: the second twin, whose name is asked first
// (with 莉莎 as its default); each name gets ㄅ (Big5 0xA374), the first cell of mode
// 0's Bopomofo grid. The names are kept by twin, not by the order they were asked in.
TEST_F(GeneratedNewAdventure, TraditionalChineseByThePadAloneIsSavedAndReachesStoryModesLoadingDisplay) {
    WidePlayer player;
    player.device = Device::kPad;
    player.twin = 1;
    Run(kLanguageTraditionalChinese, player);
    if (HasFatalFailure()) return;
    ExpectStraightRun(states_, secondTwinRecord_, logText_);
    EXPECT_EQ(slot_, 0) << "the slot story mode is entered with";
    EXPECT_TRUE(readBackSame_) << "the slot read back from the save file differs";
    EXPECT_EQ(made_.protagonistChoice, 1);
    // The chosen twin joined as character 1 (family 11), in the party; the first did not.
    EXPECT_EQ(made_.characters[1].joined, 1);
    EXPECT_TRUE(made_.party.HasCharacter(1));
    EXPECT_EQ(made_.characters[0].joined, 0);
    EXPECT_STREQ(made_.namesChinese[0], "\xA8\xC8\xAD\xDB\xA3\x74") << "亞倫ㄅ, family 0's";
    EXPECT_STREQ(made_.namesChinese[1], "\xB2\xFA\xB2\xEF\xA3\x74") << "莉莎ㄅ, family 11's";
    EXPECT_EQ(made_.GetScenarioState(2), 1);
}

} // namespace
} // namespace widerun
