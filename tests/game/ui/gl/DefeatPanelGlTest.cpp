// The lost battle's retry question as a player sees it, through OpenGL on the generated
// common sheet, font page and English text: the defeat panel's box with the question typed
// out, and over it the yes/no window with both answers and the cursor on yes, drawn as the
// running screen draws its windows after the HUD. Against a golden image beside this test
// at the fixture's tolerance of 2 with at most 64 pixels off; OVT_UPDATE_GOLDEN=1 writes it
// anew (look at it before committing it).
#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/UIWindow.h"
#include "game/ui/hud/DefeatPanel.h"
#include "game/ui/list/ListElement.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/HudPartyStandIn.h"
#include "tests/game/ui/RunningScreen.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using uitest::g_runningScreen;
using uitest::kRunningScreenOps;

class DefeatPanelGlTest : public uigltest::GeneratedTextGlFixture {
protected:
    void SetUp() override {
        UiGlFixture::SetUp();
        CSaveDataManager::Create();
        GetOptionSettings()->SetDefaults();
        SetListElementPool(kGlElements, glElements);
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        CUIPrimPool::Get()->Open();
        g_runningScreen = {};
        SetUIWindowFrameOps(&kRunningScreenOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&g_runningScreen));
        party.AddMember(10, 0);
        SetHudParty(&party);
        SetFrameStep(1);
    }
    void TearDown() override {
        panel->Reset();
        panel->yesNo.Terminate();
        SetHudParty(nullptr);
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        g_runningScreen = {};
        CUIPrimPool::Destroy();
        ClearListElementPool();
        CSaveDataManager::Destroy();
        GeneratedTextGlFixture::TearDown();
    }
    // One frame: the panel's step, then the screen's windows updated, as the battle's
    // frame runs them.
    void Frame(std::uint32_t pressed) {
        panel->Step(TalkTick{1.0f / 60.0f, 1, pressed, kButtonFaceBottom});
        for (CUIWindow* window : std::vector<CUIWindow*>(g_runningScreen.slots)) window->Update();
    }

    static constexpr std::uint32_t kGlElements = 64;
    static inline CListElement glElements[kGlElements];
    HudPartyStandIn party;
    std::unique_ptr<CDefeatPanel> panel = std::make_unique<CDefeatPanel>();
};

TEST_F(DefeatPanelGlTest, TheRetryQuestionShowsTheYesNoWindowWithItsCursorOnYes) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    UseLanguage(kLanguageEnglish);
    panel->Reset();
    panel->StartDefeatPanel(1);
    for (int i = 0; i < 70; ++i) Frame(0);
    for (int i = 0; i < 600 && panel->state != CDefeatPanel::kAnswering; ++i) Frame(i % 2 == 0 ? kButtonFaceBottom : 0);
    ASSERT_EQ(panel->state, CDefeatPanel::kAnswering);
    // The window's opening runs its twelve frames.
    for (int i = 0; i < 20; ++i) Frame(0);
    ASSERT_FALSE(panel->yesNo.IsBusy());
    DrawDefaultLayer([&] {
        panel->Draw();
        for (CUIWindow* window : g_runningScreen.slots) window->Draw();
    });
    if (HasFatalFailure()) return;

    ExpectYesNoAnswersShow();
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "defeat_retry_question", 64u);
    if (HasFailure()) WritePpm("defeat_retry_question.ppm");
}

} // namespace
