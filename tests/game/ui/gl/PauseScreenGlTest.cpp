// The pause screen's command list in the camp (with the story note and the gold) and in
// a battle, and the retreat question over it, through OpenGL on the generated common
// sheet, font page and English text, against golden images beside this test at the
// fixture's tolerance of 2 with at most 64 pixels off. OVT_UPDATE_GOLDEN=1 writes the
// images anew; look at them before committing them.
#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/InfoMenuWin.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"

#include <memory>

namespace {

class PauseScreenGlTest : public uigltest::GeneratedTextGlFixture {
protected:
    void SetUp() override {
        UiGlFixture::SetUp();
        CSaveDataManager::Create();
        GetOptionSettings()->SetDefaults();
        block = std::make_unique<CGameSaveData>();
        block->gold = 12345;
        block->descriptionIndex = 1;
        SetCurrentGameData(block.get());
        CBattleEnv::SetInstance(&env);
        SetListElementPool(kGlElements, glElements);
        ASSERT_TRUE(CreateMenuValuePool(512));
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        CUIPrimPool::Get()->Open();
        CUIPlayLog::Create();
    }
    void TearDown() override {
        CInfoMenuWin::Detach(nullptr);
        CInfoMenuWin::Destroy();
        CUIPlayLog::Destroy();
        CUIPrimPool::Destroy();
        DestroyMenuValuePool();
        ClearListElementPool();
        CBattleEnv::SetInstance(nullptr);
        SetCurrentGameData(nullptr);
        CSaveDataManager::Destroy();
        GeneratedTextGlFixture::TearDown();
    }
    // The pause screen of the scene type (0: camp), open and settled.
    CInfoMenuWin* Open(std::int32_t sceneType) {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = sceneType;
        setup.scenarioId = 0;
        env.SetScenarioSetupUnchecked(setup);
        CInfoMenuWin::Create();
        CInfoMenuWin::Attach(nullptr);
        CInfoMenuWin::OpenMenu();
        CInfoMenuWin* win = CInfoMenuWin::GetInstance();
        for (int i = 0; win != nullptr && i < 30 && win->pauseMenu.IsBusy(); ++i) win->pauseMenu.Update();
        return win;
    }
    bool Start() {
        if (!StartUi()) return false;
        PointSampleSheet();
        UseLanguage(kLanguageEnglish);
        return !HasFatalFailure();
    }

    static constexpr std::uint32_t kGlElements = 1024;
    static inline CListElement glElements[kGlElements];
    std::unique_ptr<CGameSaveData> block;
    CBattleEnv env;
};

// The camp's seven entries, the current objective note and the gold.
TEST_F(PauseScreenGlTest, TheCampPauseMenuWithItsNoteAndGold) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    CInfoMenuWin* win = Open(0);
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(win->pauseMenu.list.count, 7u);
    DrawDefaultLayer([&] { win->pauseMenu.DrawMain(); });
    if (HasFatalFailure()) return;
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "pause_menu_camp", 64u);
}

// The battle's eight entries with the battle note, the cursor on the retreat.
TEST_F(PauseScreenGlTest, TheBattlePauseMenu) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    CInfoMenuWin* win = Open(1);
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(win->pauseMenu.list.count, 8u);
    win->pauseMenu.list.SelectValue(CMenuBtlPause::kRetreat);
    win->pauseMenu.Update();
    DrawDefaultLayer([&] { win->pauseMenu.DrawMain(); });
    if (HasFatalFailure()) return;
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "pause_menu_battle", 64u);
}

// The retreat question typed out in the message window with its answers, No chosen.
TEST_F(PauseScreenGlTest, TheRetreatQuestion) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    CInfoMenuWin* win = Open(1);
    ASSERT_NE(win, nullptr);
    win->OpenSubMenu(CMenuBtlPause::kRetreat);
    ASSERT_EQ(win->GetDialogState(), CInfoMenuWin::kRetreatAsked);
    // The message types out by the sixtieths that pass; the test gives them itself.
    TalkTick tick{};
    tick.frameStep = 1;
    tick.deltaSeconds = 1.0f / 60.0f;
    for (int i = 0; i < 600 && (win->GetDialogState() != CInfoMenuWin::kRetreatAnswering || win->retreatYesNo.IsBusy()); ++i) {
        win->talkWindow.Step(tick);
        win->Update();
    }
    ASSERT_EQ(win->GetDialogState(), CInfoMenuWin::kRetreatAnswering);
    DrawDefaultLayer([&] {
        win->pauseMenu.DrawMain();
        win->talkWindow.Draw();
        win->retreatYesNo.DrawMain();
    });
    if (HasFatalFailure()) return;
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "pause_retreat_question", 64u);
}

} // namespace
