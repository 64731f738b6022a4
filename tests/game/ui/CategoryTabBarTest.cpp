/*
 * Drives the category tab bar with tab lists of chosen size, family and ids, then checks where
 * Draw puts its blocks, which sprites it hides, what its queries answer and how the pad moves the
 * current tab. Draw queues the bar's own members, so the drawing tests compare the queue by
 * address. Timers link input and drawing: a switch in HandleInput sets them, Tick runs them down
 * and Draw turns them into icon sizes. The input test uses the pad fixture and does not draw.
 */
#include "game/action/model/ModelRscManagers.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/CategoryTabBar.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/PrimFixture.h"
#include "tools/datagen/CommonSheetWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint32_t> g_tabSounds;

// The bar over the generated common sheet on the recording device.
class CategoryTabBarTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        // Seven small blank textures stand for the sheet: the fixture's heap holds no
        // sheet-sized texture, and only which sprites are set matters here.
        datagen::SheetLayout small;
        for (int t = 0; t < 7; ++t) small.width[t] = small.height[t] = 8;
        const std::vector<std::uint8_t> file = datagen::CommonSheetFile(small);
        sheet = CreateTexContextFromMemory(file.data(), file.size());
        ASSERT_NE(sheet, nullptr);
        CommonSheet = sheet;
        g_tabSounds.clear();
        SetFixedSoundObserver([](std::uint32_t id) { g_tabSounds.push_back(id); });
    }
    void TearDown() override {
        SetFixedSoundObserver(nullptr);
        CommonSheet = nullptr;
        // The queue points at the bar's sprites and these use the sheet, so it is emptied and
        // flushed before the texture is released.
        list->ResetQueue();
        Flush();
        ReleaseTexture(&sheet);
        SetFrameStep(1);
        PrimFixture::TearDown();
    }
    // Fills all 16 entries whatever the count. A slot past the given ids takes its own index, so a
    // bar of 8 tabs still has id 8 in slot 8. The position (100, 50) is the origin of the expected
    // coordinates.
    static CategoryTabParams Tabs(std::uint32_t count, std::uint32_t kind, std::vector<std::int32_t> ids) {
        CategoryTabParams p{};
        p.position[0] = 100.0f;
        p.position[1] = 50.0f;
        p.count = count;
        for (std::uint32_t i = 0; i < 16; ++i) {
            p.kinds[i] = kind;
            p.ids[i] = i < ids.size() ? ids[i] : static_cast<std::int32_t>(i);
        }
        return p;
    }
    // The queued blocks in order.
    std::vector<const void*> Queued() const {
        std::vector<const void*> out;
        for (const CPrimDrawList::Entry* e = list->Entries(); e->first != nullptr; ++e) out.push_back(e->first);
        return out;
    }
    static float Side(const CPrimSprt& s) { return s.rect[2] - s.rect[0]; }

    TextureList* sheet = nullptr;
    CategoryTabBar bar;
};

// At timer 2 the old tab has u = 0.2 and side 2 x (0.8 x 32 + 0.2 x 48) = 70.4, the new one u =
// 0.8 and side 89.6. Tab 2 takes no part, so it stays at 64.
TEST_F(CategoryTabBarTest, TheTabTimersShrinkAndGrowBetweenSixtyFourAndNinetySix) {
    bar.Init(Tabs(3, 0, {0, 1, 2}));
    bar.current = 1;
    bar.tabTimers[0] = 10;
    bar.tabTimers[1] = 10;
    struct Step {
        std::int32_t timer;
        float oldSide, newSide;
    };
    // u = t / 10 for the old tab, 1 - t / 10 for the new one; side 2 x ((1 - u) 32 + u 48).
    for (const Step s : {Step{10, 96, 64}, Step{5, 80, 80}, Step{2, 70.4f, 89.6f}, Step{0, 64, 96}}) {
        bar.tabTimers[0] = s.timer;
        bar.tabTimers[1] = s.timer;
        bar.Draw();
        EXPECT_FLOAT_EQ(Side(bar.tabIcons[0]), s.oldSide) << s.timer;
        EXPECT_FLOAT_EQ(Side(bar.tabIcons[1]), s.newSide) << s.timer;
        EXPECT_FLOAT_EQ(Side(bar.tabIcons[2]), 64.0f);
        // The rects live in the bar, so the checks after the loop still read the last draw, at
        // timer 0.
        list->ResetQueue();
    }
    // Centres by slot: X + 136 + 64 i, Y + 28.
    EXPECT_FLOAT_EQ(bar.tabIcons[2].rect[0] + 32.0f, 100.0f + 136.0f + 128.0f);
    EXPECT_FLOAT_EQ(bar.tabIcons[2].rect[1] + 32.0f, 50.0f + 28.0f);
    EXPECT_EQ(bar.tabIcons[1].PixelShader(), 10u);
    EXPECT_EQ(bar.tabIcons[0].PixelShader(), 9u);
    EXPECT_EQ(bar.currentOverlay.BlendMode(), 1u);
    EXPECT_EQ(bar.currentOverlay.color, GetUIColor(47));
    EXPECT_FLOAT_EQ(bar.currentOverlay.rect[0], bar.tabIcons[1].rect[0]);
    // Ticks by the frame step: at 20 updates a second 10 frames take four ticks.
    SetFrameStep(3);
    bar.tabTimers[0] = 10;
    // A tick takes off the frame step: 10, 7, 4, 1. The fourth reaches or passes zero; the test
    // leaves open whether the timer is clamped.
    for (int i = 0; i < 3; ++i) bar.Tick();
    EXPECT_EQ(bar.tabTimers[0], 1);
    bar.Tick();
    EXPECT_LE(bar.tabTimers[0], 0);
}

TEST_F(CategoryTabBarTest, OneTabHasNoBarAndAMissingIconKeepsItsSlotHidden) {
    bar.Init(Tabs(1, 0, {0}));
    bar.Draw();
    EXPECT_EQ(Queued(), (std::vector<const void*>{&bar.tabIcons[0], &bar.currentOverlay}));
    EXPECT_FLOAT_EQ(Side(bar.tabIcons[0]), 96.0f);
    EXPECT_FALSE(bar.tabIcons[0].IsHidden());
    list->ResetQueue();
    // Family 0's id 12 has no icon: the old sprite does not show under the new place,
    // but the tab is queued and widens the bar (64 x 3 + 208).
    bar.Init(Tabs(3, 0, {0, 12, 2}));
    bar.current = 0;
    bar.tabIcons[1].SetHidden(false);
    bar.Draw();
    EXPECT_TRUE(bar.tabIcons[1].IsHidden());
    // The bar is 400 wide and ends at x = 500, which puts the arrow at 468 and the button at 412.
    // Without the slot of the missing icon both would move 64 to the left.
    EXPECT_FLOAT_EQ(bar.rightArrow.rect[0], 100.0f + 400.0f - 32.0f);
    EXPECT_FLOAT_EQ(bar.rightButton.rect[0], 100.0f + 400.0f - 88.0f);
    EXPECT_FLOAT_EQ(bar.leftButton.rect[0], 132.0f);
    // The current icon is queued after the other tabs although it is slot 0: at 96 wide in a slot
    // of 64 it reaches 16 into its neighbours.
    const std::vector<const void*> expected = {&bar.backBox,     &bar.leftButton,  &bar.rightButton,
                                               &bar.leftArrow,   &bar.rightArrow,  &bar.tabIcons[1],
                                               &bar.tabIcons[2], &bar.tabIcons[0], &bar.currentOverlay};
    EXPECT_EQ(Queued(), expected);
}

TEST_F(CategoryTabBarTest, IconsByFamily) {
    struct Case {
        std::uint32_t kind;
        std::int32_t id;
        std::int32_t sprite; // -1 none
    };
    // No icon and sprite 214 are different results: family 0's ids 12 and 15 and family 4's id 7
    // have no sprite, while whole families and kind 9 get 214.
    for (const Case c : {Case{0, 0, 208}, Case{0, 13, 199}, Case{0, 12, -1}, Case{0, 15, -1}, Case{0, 25, 214},
                         Case{0, CategoryTabBar::kWholeFamily, 214}, Case{1, 0, 212}, Case{1, 3, 214},
                         Case{4, 0, 214}, Case{4, 6, 213}, Case{4, 7, -1}, Case{4, CategoryTabBar::kWholeFamily, 214},
                         Case{9, 5, 214}}) {
        const CategoryTabIcon icon = CategoryTabBar::GetTabIcon(c.kind, c.id);
        if (c.sprite < 0) {
            EXPECT_EQ(icon.def, nullptr) << c.kind << " " << c.id;
        } else {
            EXPECT_EQ(icon.def, &GetCommonSpriteDef(c.sprite)) << c.kind << " " << c.id;
            EXPECT_EQ(icon.textures, sheet);
        }
    }
}

TEST_F(CategoryTabBarTest, FamilyThreeTakesTheMenuPartsBadges) {
    // TearDown does not clear this global; the null set further down does. The checks before it
    // are EXPECTs, which go on after a failure, so that line is reached.
    MenuPartsSheet = sheet;
    CategoryTabIcon icon = CategoryTabBar::GetTabIcon(3, 0);
    EXPECT_EQ(icon.def, &GetMenuPartsSprite(5));
    EXPECT_EQ(icon.textures, sheet);
    EXPECT_EQ(CategoryTabBar::GetTabIcon(3, 1).def, &GetMenuPartsSprite(6));
    EXPECT_EQ(CategoryTabBar::GetTabIcon(3, 2).def, &GetCommonSpriteDef(214));
    EXPECT_EQ(CategoryTabBar::GetTabIcon(3, CategoryTabBar::kWholeFamily).def, &GetCommonSpriteDef(214));
    // Without the menu parts sheet the badge tab shows nothing but keeps its slot.
    MenuPartsSheet = nullptr;
    icon = CategoryTabBar::GetTabIcon(3, 1);
    EXPECT_EQ(icon.textures, nullptr);
    bar.Init(Tabs(2, 3, {0, 1}));
    bar.tabIcons[1].SetHidden(false);
    bar.Draw();
    EXPECT_TRUE(bar.tabIcons[1].IsHidden());
    EXPECT_FLOAT_EQ(bar.rightArrow.rect[0], 100.0f + 336.0f - 32.0f);
}

TEST_F(CategoryTabBarTest, QueriesAndTheirRanges) {
    CategoryTabParams p = Tabs(8, 4, {0, 1, CategoryTabBar::kWholeFamily, 3, 4, 5, 6, -1});
    p.kinds[1] = 0;
    bar.Init(p);
    EXPECT_EQ(bar.GetFamily4Id(0), 0);
    EXPECT_EQ(bar.GetFamily4Id(1), 1) << "not of family 4: the default";
    EXPECT_EQ(bar.GetFamily4Id(2), 1) << "the whole family";
    EXPECT_EQ(bar.GetFamily4Id(4), 4);
    // Tab 6 is of family 4 and holds id 6, yet it gets the default because it lies past tab 4.
    EXPECT_EQ(bar.GetFamily4Id(6), 1) << "tabs 0..4 only";
    EXPECT_EQ(bar.GetFamily4Id(-1), 1);
    EXPECT_EQ(bar.GetFamily0Id(1), 1);
    EXPECT_EQ(bar.GetFamily0Id(0), -1);
    EXPECT_EQ(bar.GetFamily1Id(1), -1);
    EXPECT_TRUE(bar.IsAllTab(2));
    EXPECT_FALSE(bar.IsAllTab(16));
    EXPECT_FALSE(bar.IsAllTab(-3));
    // Here -1 is the id stored in tab 7. Tab 8 has id 8 in the parameters, so its -1 shows that
    // the count decides.
    EXPECT_EQ(bar.GetTabId(7), -1);
    EXPECT_EQ(bar.GetTabId(8), -1) << "past the count";
    EXPECT_EQ(bar.GetTabId(99), -1);
    // A count past the arrays is held to 16 tabs.
    p.count = 40;
    bar.Init(p);
    EXPECT_EQ(bar.tabCount, 16u);
}

} // namespace

#include "tests/source/system/PadFixture.h"

namespace {

class CategoryTabInputTest : public PadManagerTest {};

TEST_F(CategoryTabInputTest, HoldingStopsOnTheLastTabAndAFreshPressWraps) {
    std::vector<std::uint32_t> sounds;
    // The observer lambda captures nothing; a static can be named without a capture, so it reaches
    // the local vector through this pointer.
    static std::vector<std::uint32_t>* seen = nullptr;
    seen = &sounds;
    SetFixedSoundObserver([](std::uint32_t id) { seen->push_back(id); });
    Plug(1);
    for (const std::uint32_t step : {1u, 2u, 3u}) {
        SetFrameStep(step);
        CategoryTabBar bar;
        CategoryTabParams p{};
        p.count = 3;
        bar.Init(p);
        sounds.clear();
        plat::InputPadChanged(1, Pad(plat::kPadRightShoulder));
        // The button stays down for all 120 frames. It moves the bar from 0 to 1 to 2 with one
        // sound per move, and then neither wraps nor plays anything.
        for (int f = 0; f < 120; ++f) {
            Step();
            bar.HandleInput();
            bar.Tick();
        }
        EXPECT_EQ(bar.current, 2) << "holding stops on the last tab, step " << step;
        EXPECT_EQ(sounds.size(), 2u);
        // A frame with nothing held makes the next press a fresh one; a button still held would
        // leave the bar on tab 2.
        plat::InputPadChanged(1, Pad());
        Step();
        bar.HandleInput();
        plat::InputPadChanged(1, Pad(plat::kPadRightShoulder));
        Step();
        bar.HandleInput();
        EXPECT_EQ(bar.current, 0) << "a fresh press wraps";
        EXPECT_EQ(bar.tabTimers[2], 10);
        EXPECT_EQ(bar.tabTimers[0], 10);
        EXPECT_EQ(sounds.size(), 3u);
        EXPECT_EQ(sounds.back(), 0u);
        plat::InputPadChanged(1, Pad(plat::kPadLeftShoulder));
        Step();
        bar.HandleInput();
        EXPECT_EQ(bar.current, 2) << "left wraps from the first tab";
        plat::InputPadChanged(1, Pad());
        Step();
    }
    // Removed before sounds goes out of scope, since the observer writes to it through seen.
    SetFixedSoundObserver(nullptr);
}

} // namespace
