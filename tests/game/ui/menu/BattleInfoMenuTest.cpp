#include "tests/game/ui/menu/PauseMenuRig.h"

#include "game/data/GameTextSet.h"
#include "game/ui/menu/BattleInfoMenu.h"

#include <algorithm>

namespace pauserig {

namespace {

class BattleInfoMenuTest : public PauseMenuRig {
protected:
    // The horizontal extent of the inked glyphs.
    static float InkedWidth(const CPrimSprt* s, std::uint32_t n) {
        float left = 1e9f, right = -1e9f;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (s[i].IsHidden() || CTextDrawer::Get()->IsSpaceGlyphSprite(s[i])) continue;
            left = std::min(left, s[i].rect[0]);
            right = std::max(right, s[i].rect[2]);
        }
        return right > left ? right - left : 0.0f;
    }
    StandInOwner<CMenuBtlInfo> owner;
};

// The generated test battle (scenario 0, kind 1) has a long title: its bar widens to
// the panel's 864 and the title is shrunk into 576; the body is the note of the story
// step. A short title's bar stays narrower, centred on the panel.
TEST_F(BattleInfoMenuTest, ALongTitleWidensTheBarAndShrinks) {
    PutScenario(0, 1);
    PutScenario(1, 0);
    save->descriptionIndex = 4;
    UseScene(0, 1, 1);
    CMenuBtlInfo& menu = *owner.Open();
    EXPECT_EQ(menu.panel.GetScenarioId(), 0u);
    drawList->ResetQueue();
    menu.DrawMain();
    const CUIScenarioInfoPanel& p = menu.panel;
    EXPECT_EQ(p.position[0], 528.0f);
    EXPECT_EQ(p.titleBar.rect[0], 528.0f);
    EXPECT_EQ(p.titleBar.rect[2] - p.titleBar.rect[0], 864.0f);
    EXPECT_EQ(p.titleBar.rect[1], 312.0f - 20.0f);
    EXPECT_GT(InkedWidth(p.titleGlyphs, CUIScenarioInfoPanel::kTitleGlyphs), 400.0f);
    // A glyph's quad reaches a few pixels past its advance (its outline).
    EXPECT_LE(InkedWidth(p.titleGlyphs, CUIScenarioInfoPanel::kTitleGlyphs), 576.0f + kGlyphOverhang);
    EXPECT_EQ(Inked(p.titleGlyphs, CUIScenarioInfoPanel::kTitleGlyphs), Letters(GetGameText(1730)));
    EXPECT_EQ(Inked(p.bodyGlyphs, p.GetBodyGlyphCount()), Letters(GetGameText(4205)));
    EXPECT_TRUE(Queued(&p.outerBox));
    EXPECT_TRUE(Queued(&p.innerBox));
    EXPECT_TRUE(Queued(&p.titleBar));
    EXPECT_TRUE(Queued(p.bodyGlyphs));

    owner.Close();
    UseScene(1, 1, 1);
    CMenuBtlInfo& other = *owner.Open();
    other.DrawMain();
    const CUIScenarioInfoPanel& q = other.panel;
    const float width = q.titleBar.rect[2] - q.titleBar.rect[0];
    EXPECT_LT(width, 864.0f);
    EXPECT_GT(width, 240.0f);
    EXPECT_EQ(q.titleBar.rect[0] + width / 2.0f, 528.0f + 432.0f);
}

// No scenario (500 or more, or no environment) shows the empty frame only.
TEST_F(BattleInfoMenuTest, NoScenarioShowsTheEmptyFrame) {
    for (std::int32_t scenario : {500, -1}) {
        UseScene(scenario, 1, 1);
        CMenuBtlInfo& menu = *owner.Open();
        drawList->ResetQueue();
        menu.DrawMain();
        EXPECT_TRUE(Queued(&menu.panel.outerBox)) << scenario;
        EXPECT_TRUE(Queued(&menu.panel.innerBox));
        EXPECT_FALSE(Queued(&menu.panel.titleBar));
        EXPECT_EQ(drawList->Count(), 2u);
        owner.Close();
    }
    CBattleEnv::SetInstance(nullptr);
    CMenuBtlInfo& menu = *owner.Open();
    EXPECT_EQ(menu.panel.GetScenarioId(), CUIScenarioInfoPanel::kNone);
    owner.Close();
    CBattleEnv::SetInstance(&env);
}

class BattleInfoHeapTest : public BattleInfoMenuTest {
protected:
    BattleInfoHeapTest() { programHeap = true; }
};

// Nothing to choose: cancel marks the page done for its owner; its one record comes
// from the owner's reserved stretch every time, and it takes nothing of the heap.
TEST_F(BattleInfoHeapTest, CancelHandsBack) {
    PutScenario(0, 1);
    const std::uint32_t used = GetMenuValuePoolUsed();
    const std::uint64_t heap = HeapUsed();
    for (int i = 0; i < 10; ++i) {
        CMenuBtlInfo& menu = *owner.Open();
        menu.Update();
        menu.Draw();
        EXPECT_EQ(HeapUsed(), heap) << "while open";
        EXPECT_EQ(menu.list.count, 0u);
        menu.OnCancel();
        EXPECT_TRUE(menu.inputDone);
        owner.Close();
        EXPECT_EQ(GetMenuValuePoolUsed(), used);
        EXPECT_EQ(HeapUsed(), heap);
    }
}

} // namespace

} // namespace pauserig
