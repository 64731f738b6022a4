// The skill window's picture on the small tree: where the cells sit and what each
// shows, the three animations frame by frame, and what the information panel says
// about a slot's requirement. Positions and alphas are worked out by hand.
#include "game/action/model/ModelRscManagers.h"
#include "game/data/CharacterRecord.h"
#include "game/data/TextLanguage.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/data/GameSaveData.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/window/SkillEditWnd.h"
#include "tests/game/ui/PrimFixture.h"
#include "tests/game/ui/SkillTreeFixture.h"
#include "tools/datagen/CommonSheetWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class SkillEditDrawTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        world.Start();
        SetListElementPool(64, pool);
        // A small blank texture stands for the sheet: only which sprites show matters.
        datagen::SheetLayout small;
        small.width[0] = small.height[0] = 8;
        std::vector<std::uint8_t> pixels[1] = {std::vector<std::uint8_t>(8 * 8 * 4, 255)};
        const std::vector<std::uint8_t> file = datagen::SheetFileOf(small, pixels, true);
        SkillSheet = CreateTexContextFromMemory(file.data(), file.size());
        ASSERT_NE(SkillSheet, nullptr);
        window = std::make_unique<CUISkillEditWnd>();
        window->windowPos[0] = 100.0f;
        window->windowPos[1] = 50.0f;
    }
    void TearDown() override {
        window.reset();
        list->ResetQueue();
        ReleaseSkillSheet();
        ClearListElementPool();
        world.Stop();
        PrimFixture::TearDown();
    }
    CCharacterRecord& Record() { return world.Record(); }
    void Browse() {
        window->SetViewMode(0);
        const std::int32_t ids[1] = {0};
        window->ShowMembers(ids, 1, 0);
        window->mode = window->requestedMode = 0;
    }
    const CUISkillEditWnd::Cell& Cell(std::int32_t slot) const { return window->prims.cells[slot]; }
    static float CentreX(const CPrimSprt& s) { return (s.rect[0] + s.rect[2]) * 0.5f; }
    static float CentreY(const CPrimSprt& s) { return (s.rect[1] + s.rect[3]) * 0.5f; }
    static float Width(const CPrimSprt& s) { return s.rect[2] - s.rect[0]; }
    // The sprite shows sheet sprite n.
    static bool Shows(const CPrimSprt& s, std::int32_t n) {
        const SpriteDef& d = SkillSheetSpriteTable()[n];
        return !s.IsHidden() && s.uv[0] == d.x / 1024.0f && s.uv[1] == d.y / 1024.0f;
    }

    SmallSkillWorld world;
    std::unique_ptr<CUISkillEditWnd> window;
    static inline CListElement pool[64];
};

// The cost badge's number stands centred on its badge, its digits side by side: at the
// cells' badge size 32 a digit is 36 x 40 x 32 / 60, the badge at (500, 300).
TEST_F(SkillEditDrawTest, TheCostBadgesNumberIsCentredOnTheBadge) {
    constexpr float k = 32.0f / 60.0f, digitW = 36.0f * k, digitH = 40.0f * k;
    struct Case {
        std::int32_t number;
        float left; // the first digit's left edge
        std::uint32_t digits;
    } cases[] = {
        {1, 500.0f + (32.0f - digitW) / 2.0f, 1},
        {12, 500.0f + (32.0f - 2.0f * digitW) / 2.0f, 2},
        {250, 500.0f + (32.0f - 2.0f * digitW) / 2.0f, 2}, // shown as 99
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        CPrimSprt badge, digits[2];
        const float at[2] = {500.0f, 300.0f};
        SetupSkillBadge(badge, digits, at, c.number, 80, 32.0f);
        ASSERT_FALSE(badge.IsHidden());
        EXPECT_FLOAT_EQ(CentreX(badge), 516.0f);
        for (std::uint32_t i = 0; i < 2; ++i) {
            ASSERT_EQ(digits[i].IsHidden(), i >= c.digits) << i;
            if (i >= c.digits) continue;
            EXPECT_NEAR(digits[i].rect[0], c.left + digitW * static_cast<float>(i), 1e-3f) << i;
            EXPECT_NEAR(Width(digits[i]), digitW, 1e-3f) << i;
            EXPECT_NEAR(CentreY(digits[i]), 316.0f, 1e-3f) << i;
            EXPECT_NEAR(digits[i].rect[3] - digits[i].rect[1], digitH, 1e-3f) << i;
        }
    }
    // Of 12 the one stands before the two.
    CPrimSprt badge, digits[2];
    const float at[2] = {500.0f, 300.0f};
    SetupSkillBadge(badge, digits, at, 12, 80, 32.0f);
    EXPECT_LT(digits[0].uv[0], digits[1].uv[0]) << "1 before 2 on the strip";
}

TEST_F(SkillEditDrawTest, CellsSitOnTheirBlocksAndShowTheirState) {
    Browse();
    window->DrawMain();
    struct Case {
        std::int32_t slot;
        float x, y; // the cell's centre: window (100, 50) + the block's first cell + 96 a step
        std::int32_t icon;
    } const cases[] = {
        {0, 100 + 212, 50 + 156, 21},       // the 3 x 3 block, available: 2 x 10 + 1
        {8, 100 + 404, 50 + 348, 164},      // its last cell, no skill
        {12, 100 + 116, 50 + 540, 166},     // the 4 x 4 block, locked
        {27, 100 + 404, 50 + 828, 164},
        {32, 100 + 932, 50 + 156, 166},     // the 5 x 5 block's first row ends at column 8
        {53, 100 + 548, 50 + 732, 164},     // the 2 x 5 block
        {62, 100 + 932, 50 + 828, 164},
    };
    for (const Case& c : cases) {
        const CPrimSprt& icon = Cell(c.slot).icon;
        EXPECT_TRUE(Shows(icon, c.icon)) << c.slot;
        EXPECT_FLOAT_EQ(CentreX(icon), c.x) << c.slot;
        EXPECT_FLOAT_EQ(CentreY(icon), c.y) << c.slot;
        EXPECT_FLOAT_EQ(Width(icon), 64.0f) << c.slot;
    }
    // Slot 0 is available at cost 1: a badge in colour 80 and a new-skill mark; the
    // locked slot 32 shows neither.
    EXPECT_TRUE(Shows(Cell(0).badge, CUISkillEditWnd::kBadgeSprite));
    EXPECT_FALSE(Cell(0).digits[0].IsHidden());
    EXPECT_EQ(Cell(0).digits[0].color, GetUIColor(80));
    EXPECT_FALSE(Cell(0).newMark[0].IsHidden());
    EXPECT_TRUE(Cell(32).badge.IsHidden());
    EXPECT_TRUE(Cell(32).newMark[0].IsHidden());
    // The cursor frame, 128 x 120, on the cursor's cell (the snap went down to slot 12).
    ASSERT_EQ(CUISkillEditWnd::GetCellSlot(window->cursorCol, window->cursorRow), 12);
    const CPrimSprt& cursor = window->prims.cursor;
    EXPECT_TRUE(Shows(cursor, CUISkillEditWnd::kCursorSprite));
    EXPECT_FLOAT_EQ(CentreX(cursor), 100 + 116);
    EXPECT_FLOAT_EQ(CentreY(cursor), 50 + 540);
    EXPECT_FLOAT_EQ(Width(cursor), 128.0f);
    EXPECT_FLOAT_EQ(cursor.rect[3] - cursor.rect[1], 120.0f);

    // Learned: the badge turns colour 79 and the icon 2 x 10.
    Record().skillPoints = 5;
    ASSERT_TRUE(Record().LearnSkillSlot(0));
    window->DrawMain();
    EXPECT_TRUE(Shows(Cell(0).icon, 20));
    EXPECT_EQ(Cell(0).digits[0].color, GetUIColor(79));
}

TEST_F(SkillEditDrawTest, TheScreenIsQueuedBackToFrontWithTheMessageWindowLast) {
    Browse();
    window->infoPanel.familyId = 0;
    window->infoPanel.slot = 0;
    window->messageWindow.ShowMessage(-1, "Welcome.", 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1.0f, 0, 31.0f, 0, 0);
    for (int i = 0; i < 8; ++i) window->messageWindow.Step(TalkTick{1.0f / 60.0f, 1, 0, 0});
    list->ResetQueue();
    window->DrawMain();
    const CUISkillEditWnd::Prims& p = window->prims;
    const std::vector<const void*> expected = {&p.frame,          p.heading,
                                               p.subBoxes,        p.cells,
                                               &p.highlightFlash, &p.cursor,
                                               &p.portrait,       &window->infoPanel.boxes,
                                               &window->infoPanel.glyphs, &p.points};
    std::vector<const void*> queued;
    for (const CPrimDrawList::Entry* e = list->Entries(); e->first != nullptr; ++e) queued.push_back(e->first);
    ASSERT_GT(queued.size(), expected.size()) << "the message window follows";
    EXPECT_EQ(std::vector<const void*>(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

TEST_F(SkillEditDrawTest, TheHighlightFlashesThenShowsTheIconAndLastTheBadge) {
    Browse();
    window->highlightSlot = 0;
    struct Case {
        std::int32_t frame;
        std::int32_t flash, icon, badge; // alpha bytes; 0 hidden
    } const cases[] = {
        {0, 255, 0, 0},   {1, 255, 0, 0},    {12, 127, 127, 0}, {20, 25, 229, 0},
        {22, 0, 255, 0},  {25, 0, 255, 0},   {30, 0, 255, 85},  {40, 0, 255, 255},
    };
    for (const Case& c : cases) {
        window->highlightFrames = c.frame;
        window->DrawMain();
        const CPrimSprt& flash = window->prims.highlightFlash;
        EXPECT_EQ(flash.IsHidden() ? 0 : flash.color.a, c.flash) << c.frame;
        EXPECT_EQ(Cell(0).icon.IsHidden() ? 0 : Cell(0).icon.color.a, c.icon) << c.frame;
        EXPECT_EQ(Cell(0).badge.IsHidden() ? 0 : Cell(0).badge.color.a, c.badge) << c.frame;
    }
}

TEST_F(SkillEditDrawTest, TheLearningGrowsShrinksFlashesAndBringsTheCursorBack) {
    Browse();
    Record().skillPoints = 5;
    ASSERT_TRUE(Record().LearnSkillSlot(0));
    window->learnSlot = 0;
    struct Case {
        float frame;
        std::int32_t icon;
        float size;              // the icon's width
        std::int32_t flash;      // alpha bytes; 0 hidden
        float ring;              // its width; 0 hidden
        std::int32_t cursor;
        bool sparkle;
    } const cases[] = {
        {0, 21, 64, 0, 0, 0, true},              // the old look
        {10, 21, 64, 0, 64 * (4 - 3.8f * 4 / 14), 0, true},
        {18, 20, 64 * (1 + 1 / 3.0f), 255, 64 * (4 - 3.8f * 12 / 14), 0, true},
        {24, 20, 64 * 1.5f, 176, 0, 0, false}, // 9 / 13
        {30, 20, 64, 58, 0, 0, false},         // 3 / 13
        {38, 20, 64, 0, 0, 127, false},        // the cursor half back
    };
    for (const Case& c : cases) {
        window->learnFrames = c.frame;
        window->learnSoundPlayed = true;
        window->DrawMain();
        EXPECT_TRUE(Shows(Cell(0).icon, c.icon)) << c.frame;
        EXPECT_NEAR(Width(Cell(0).icon), c.size, 1e-3) << c.frame;
        const CPrimSprt& flash = window->prims.learnFlash;
        EXPECT_EQ(flash.IsHidden() ? 0 : flash.color.a, c.flash) << c.frame;
        const CPrimSprt& ring = window->prims.learnRing;
        EXPECT_NEAR(ring.IsHidden() ? 0.0f : Width(ring), c.ring, 1e-3) << c.frame;
        const CPrimSprt& cursor = window->prims.cursor;
        EXPECT_EQ(cursor.IsHidden() ? 0 : cursor.color.a, c.cursor) << c.frame;
        EXPECT_EQ(!window->prims.learnSparkle.IsHidden(), c.sparkle) << c.frame;
        // The badge keeps the available colour as long as the icon its old look.
        EXPECT_EQ(Cell(0).digits[0].color, GetUIColor(c.icon == 21 ? 80 : 79)) << c.frame;
    }
    // The sparkle starts straight above the cell, 48 away.
    window->learnFrames = 0;
    window->DrawMain();
    EXPECT_FLOAT_EQ(CentreX(window->prims.learnSparkle), 100 + 212);
    EXPECT_FLOAT_EQ(CentreY(window->prims.learnSparkle), 50 + 156 - 48);
    // At frame 43 the drawing ends the animation.
    window->learnFrames = 43;
    window->DrawMain();
    EXPECT_EQ(window->learnFrames, 80.0f);
}

TEST_F(SkillEditDrawTest, TheResetViewFadesForgottenIconsAndHidesTheCursorAndPanel) {
    Browse();
    Record().skillPoints = 5;
    ASSERT_TRUE(Record().LearnSkillSlot(0));
    window->SetViewMode(1);
    const std::int32_t ids[1] = {0};
    window->ShowMembers(ids, 1, 0);
    EXPECT_EQ(window->refundTotal, 1);
    window->ForgetAllSkills();
    ASSERT_TRUE(window->highlightFlags[0]);
    struct Case {
        std::int32_t elapsed;
        std::int32_t old; // the learned icon's alpha over the available one; 0 hidden
    } const cases[] = {{0, 255}, {2, 255}, {27, 127}, {51, 5}, {52, 0}};
    for (const Case& c : cases) {
        window->resetTimer = CUISkillEditWnd::kResetTimer - c.elapsed;
        window->DrawMain();
        const CPrimSprt& old = Cell(0).oldIcon;
        EXPECT_EQ(old.IsHidden() ? 0 : old.color.a, c.old) << c.elapsed;
        if (!old.IsHidden()) {
            EXPECT_TRUE(Shows(old, 20)) << c.elapsed;
        }
        EXPECT_TRUE(Shows(Cell(0).icon, 21)) << c.elapsed;
    }
    EXPECT_TRUE(window->prims.cursor.IsHidden());
    // Nothing of the information panel is queued in the reset view.
    for (const CPrimDrawList::Entry* e = list->Entries(); e->first != nullptr; ++e)
        EXPECT_NE(static_cast<const void*>(e->first), static_cast<const void*>(&window->infoPanel.boxes));
}

TEST_F(SkillEditDrawTest, ThePortraitAndPanelMoveForTheTwoByteLanguagesAndTheResetView) {
    PortraitSheet = SkillSheet; // only where the portrait goes matters
    Browse();
    struct Case {
        std::uint32_t language;
        std::int32_t view;
        float portraitX, portraitSize, panelY;
    } const cases[] = {
        {kLanguageEnglish, 0, 1064, 240, 320},
        {kLanguageKorean, 0, 1016, 288, 360},
        {kLanguageTraditionalChinese, 0, 1016, 288, 360},
        {kLanguageEnglish, 1, 1016, 288, -1},
    };
    for (const Case& c : cases) {
        SetTextLanguage(c.language);
        window->viewMode = c.view;
        window->infoPanel.pos[1] = -1.0f;
        window->DrawMain();
        const CPrimSprt& portrait = window->prims.portrait;
        EXPECT_FALSE(portrait.IsHidden()) << c.language;
        EXPECT_FLOAT_EQ(portrait.rect[0], 100 + c.portraitX) << c.language << " " << c.view;
        EXPECT_FLOAT_EQ(portrait.rect[1], 50 + 88.0f) << c.language << " " << c.view;
        EXPECT_FLOAT_EQ(Width(portrait), c.portraitSize) << c.language << " " << c.view;
        EXPECT_FLOAT_EQ(window->infoPanel.pos[1], c.panelY < 0 ? -1.0f : 50 + c.panelY) << c.language;
    }
    SetTextLanguage(kLanguageEnglish);
    PortraitSheet = nullptr;
}

TEST_F(SkillEditDrawTest, TheRequirementLineNamesWhatUnlocksTheSlot) {
    Browse();
    SkillInfoPanel& panel = window->infoPanel;
    panel.familyId = 0;
    panel.treeRow = window->treeRow;
    panel.treeColumn = window->treeColumn;
    struct Case {
        const char* name;
        std::int32_t slot;
        std::uint32_t row;
        std::int32_t parameter;
    } const cases[] = {
        {"no requirement kind", 0, 2885, -1},
        {"skill 20, whose slot 0 is available", 12, 2943, 20},
        {"level 99", 32, 2944, 99},
        {"slot 9's entry costs nothing", 9, 2861, -1},
        {"outside the grid", -1, 2876, -1},
    };
    for (const Case& c : cases) {
        panel.slot = c.slot;
        std::int32_t parameter = 7;
        EXPECT_EQ(panel.GetRequirementText(&parameter), c.row) << c.name;
        EXPECT_EQ(parameter, c.parameter) << c.name;
    }
    // Skill 20 is not named while its slot is locked, nor for a member without a record.
    Record().unlocked[0] = Record().learned[0] = 0;
    panel.slot = 12;
    std::int32_t parameter = 0;
    EXPECT_EQ(panel.GetRequirementText(&parameter), 2876u);
    panel.familyId = 50;
    EXPECT_EQ(panel.GetRequirementText(&parameter), 2876u);
    // Slot -1 queues nothing.
    list->ResetQueue();
    panel.slot = -1;
    panel.Draw();
    EXPECT_EQ(list->Entries()[0].first, nullptr);
}

} // namespace
