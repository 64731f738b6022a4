// The status menu's pictures through OpenGL on the generated common sheet (no font: the
// texts stay hidden, the boxes, bars, frames, icons and arrows show): the member list
// with its page panel, the four status pages under the header, and the all-members
// summary with four and with two panels, against golden images beside this test, at
// the fixture's tolerance of 2 with at most 64 pixels off. OVT_UPDATE_GOLDEN=1 writes
// the images anew; look at them before committing them.
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/CharaStatusMenu.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/QueryFixture.h"
#include "tests/game/ui/gl/UiGolden.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

class CharaMenuGlTest : public uigltest::UiGlFixture {
protected:
    void SetUp() override {
        UiGlFixture::SetUp();
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
        for (std::uint32_t i = 0; i < 13; ++i) {
            CFamilyData family;
            family.Reset();
            family.id = static_cast<std::int16_t>(CharacterIndexToFamilyId(i));
            family.jobRow = 2;
            querytest::AddFixtureRecord<CAllFamilyData>(family);
            block->characters[i].Reset(static_cast<std::uint16_t>(i));
            block->characters[i].level = static_cast<std::int16_t>(10 + i);
        }
        SetListElementPool(kGlElements, glElements);
        ASSERT_TRUE(CreateMenuValuePool(512));
    }
    void TearDown() override {
        if (menu) menu->Terminate();
        menu.reset();
        DestroyMenuValuePool();
        ClearListElementPool();
        CAllFamilyData::Destroy();
        SetCurrentGameData(nullptr);
        CommonSheet = nullptr;
        UiGlFixture::TearDown();
    }
    bool Start() {
        if (!StartUi()) return false;
        PointSampleSheet();
        CommonSheet = sheet;
        return true;
    }

    // Party by character index, the roster the party and then the reserve.
    void UseParty(std::uint32_t party, std::uint32_t reserve) {
        block->party.Reset();
        for (std::uint32_t i = 0; i < party + reserve; ++i) {
            block->characters[i].joined = 1;
            block->party.roster[i] = static_cast<std::uint8_t>(i);
            if (i < party) block->party.positions[i] = static_cast<std::int8_t>(i);
        }
        menu = std::make_unique<CMenuCharaStatus>();
        menu->Initialize();
        menu->Open(true, true);
        menu->Update();
    }
    void DrawAndCompare(const std::function<void()>& queue, const char* name) {
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->SetDefaultLayer(0);
        queue();
        list->DrawLayer(0);
        list->ClearDefaultLayer();
        Present();
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, name, 64u);
    }

    static constexpr std::uint32_t kGlElements = 2048;
    static inline CListElement glElements[kGlElements];
    std::unique_ptr<CGameSaveData> block;
    std::unique_ptr<CMenuCharaStatus> menu;
};

TEST_F(CharaMenuGlTest, TheMemberListWithItsPagePanel) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseParty(2, 9); // three pages: the panel's indicator shows three dots
    ASSERT_EQ(menu->mode, CMenuCharaBase::kModeList);
    ASSERT_EQ(menu->pageCount, 3);
    DrawAndCompare([&] { menu->DrawMain(); }, "chara_member_list");
}

TEST_F(CharaMenuGlTest, TheFourStatusPagesUnderTheHeader) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseParty(2, 0);
    menu->header.SetMember(0, 536);
    const char* names[4] = {"chara_status_param", "chara_status_equip", "chara_status_skill", "chara_status_magic"};
    for (std::int32_t i = 0; i < 4; ++i) {
        CUICharaStatusBase* page = menu->PageAt(i);
        page->SetCharacter(0);
        page->Open(true, true);
        page->Update();
        DrawAndCompare(
            [&] {
                menu->header.Draw();
                page->DrawMain();
            },
            names[i]);
    }
}

TEST_F(CharaMenuGlTest, TheSummaryWithFourAndWithTwoPanels) {
    if (!Start()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseParty(4, 1); // two summary pages: the right arrow shows on the first
    menu->RequestMode(CMenuCharaBase::kModeSummary);
    menu->Update();
    ASSERT_EQ(menu->summaryShown, 4);
    DrawAndCompare([&] { menu->DrawMain(); }, "chara_summary_four");
    menu->Terminate();
    UseParty(2, 0);
    menu->RequestMode(CMenuCharaBase::kModeSummary);
    menu->Update();
    ASSERT_EQ(menu->summaryShown, 2);
    DrawAndCompare([&] { menu->DrawMain(); }, "chara_summary_two");
}

} // namespace
