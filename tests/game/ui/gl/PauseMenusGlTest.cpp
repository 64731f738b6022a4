// The pause screen's system menu and action list through OpenGL on the generated
// common sheet, font page and English text, against golden images beside this test at
// the fixture's tolerance of 2 with at most 64 pixels off. OVT_UPDATE_GOLDEN=1 writes
// the images anew; look at them before committing them.
#include "game/battle/BattleEnv.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/data/SkillFixData.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/BattleActionMenu.h"
#include "game/ui/menu/SystemMenu.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/QueryFixture.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"

#include <memory>

namespace {

class PauseMenusGlTest : public uigltest::GeneratedTextGlFixture {
protected:
    void SetUp() override {
        UiGlFixture::SetUp();
        CSaveDataManager::Create();
        GetOptionSettings()->SetDefaults();
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
        for (std::uint32_t i = 0; i < 2; ++i) {
            CFamilyData family;
            family.Reset();
            family.id = static_cast<std::int16_t>(CharacterIndexToFamilyId(i));
            querytest::AddFixtureRecord<CAllFamilyData>(family);
            block->characters[i].Reset(static_cast<std::uint16_t>(i));
            block->characters[i].joined = 1;
            block->party.roster[i] = static_cast<std::uint8_t>(i);
            block->party.positions[i] = static_cast<std::int8_t>(i);
        }
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = 0;
        env.SetScenarioSetupUnchecked(setup);
        CBattleEnv::SetInstance(&env);
        SetListElementPool(kGlElements, glElements);
        ASSERT_TRUE(CreateMenuValuePool(512));
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        CUIPrimPool::Get()->Open();
    }
    void TearDown() override {
        CUIPrimPool::Destroy();
        DestroyMenuValuePool();
        ClearListElementPool();
        CBattleEnv::SetInstance(nullptr);
        CAllActionOperateFixData::Destroy();
        CAllFamilyData::Destroy();
        SetCurrentGameData(nullptr);
        CSaveDataManager::Destroy();
        GeneratedTextGlFixture::TearDown();
    }
    bool Start() {
        if (!StartUi()) return false;
        PointSampleSheet();
        UseLanguage(kLanguageEnglish);
        return !HasFatalFailure();
    }
    void DrawAndCompare(CPartWindow& window, const char* name) {
        DrawDefaultLayer([&] { window.DrawMain(); });
        if (HasFatalFailure()) return;
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, name, 64u);
    }

    static constexpr std::uint32_t kGlElements = 1024;
    static inline CListElement glElements[kGlElements];
    std::unique_ptr<CGameSaveData> block;
    CBattleEnv env;
};

// The camp's system menu with the quest entry, the cursor on the manual.
TEST_F(PauseMenusGlTest, TheSystemMenuWithItsFourEntries) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    block->flagWords3388[0] = 1u << CMenuConfigMain::kQuestFlag;
    auto menu = std::make_unique<CMenuConfigMain>();
    menu->Initialize();
    menu->Open(true, true);
    menu->SetInputFocus(true);
    menu->list.SelectValue(CMenuConfigMain::kManual);
    menu->Update();
    DrawAndCompare(*menu, "pause_system_menu");
    menu->Clear();
    menu->Terminate();
}

// The hero's actions under the default type, the cursor on the second row with its
// description, the switch hint shown for a party of two.
TEST_F(PauseMenusGlTest, TheActionListWithItsDescription) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    for (std::int16_t id : {0, 4, 8}) {
        CActionOperateFixData action;
        action.Reset();
        action.id = id;
        action.familyId = id == 8 ? 0 : -1;
        action.optionFlag = 0;
        action.availability = id == 4 ? 1 : 255;
        querytest::AddFixtureRecord<CAllActionOperateFixData>(action);
    }
    auto menu = std::make_unique<CMenuBtlAction>();
    menu->Initialize();
    menu->Open(true, true);
    menu->SetInputFocus(true);
    ASSERT_EQ(menu->list.count, 3u);
    ASSERT_TRUE(menu->canSwitch);
    menu->list.PlaceCursor(1);
    menu->Update();
    DrawAndCompare(*menu, "pause_action_list");
    menu->Clear();
    menu->Terminate();
}

} // namespace
