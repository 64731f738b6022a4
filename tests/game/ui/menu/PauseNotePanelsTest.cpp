#include "tests/game/ui/menu/PauseMenuRig.h"

#include "game/data/GameTextSet.h"
#include "game/ui/menu/PauseNotePanels.h"

#include <algorithm>

namespace pauserig {

namespace {

struct FixedNote final : IBattleNoteSource {
    std::uint32_t GetBattleNoteIndex() const override { return index; }
    std::uint32_t index = 0;
};

class PauseNotePanelsTest : public PauseMenuRig {
protected:
    void TearDown() override {
        SetBattleNoteSource(nullptr);
        PauseMenuRig::TearDown();
    }
    FixedNote note;
};

// Only a scenario of kind 1 shows the battle note, bar and icon included; an index of
// 100 or more, or no paragraphs, shows the bar and icon without a text.
TEST_F(PauseNotePanelsTest, TheBattleNoteNeedsAKindOneScenario) {
    PutScenario(0, 1);
    PutScenario(1, 2);
    CUIBattleNotePanel panel;
    panel.Reset();
    EXPECT_EQ(panel.position[0], 980.0f);
    EXPECT_EQ(panel.position[1], 68.0f);
    SetBattleNoteSource(&note);
    struct Case {
        std::uint32_t scenario;
        std::uint32_t index;
        bool installed;
        bool shown;
        std::uint32_t row; // 0: no text
    };
    const Case cases[] = {
        {0, 0, true, true, 3301},  {0, 99, true, true, 3400}, {0, 100, true, true, 0},
        {0, 3, false, true, 0},    {1, 0, true, false, 0},    {2, 0, true, false, 0},
        {CUIBattleNotePanel::kNone, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        note.index = c.index;
        SetBattleNoteSource(c.installed ? &note : nullptr);
        panel.Set(c.scenario);
        drawList->ResetQueue();
        panel.Draw();
        EXPECT_EQ(Queued(&panel.bar), c.shown) << c.scenario << " " << c.index;
        EXPECT_EQ(Queued(&panel.icon), c.shown);
        EXPECT_EQ(drawList->Count(), c.shown ? 3u : 0u);
        if (c.shown) {
            EXPECT_EQ(Inked(panel.glyphs, CUIBattleNotePanel::kGlyphs), c.row ? Letters(GetGameText(c.row)) : 0u);
        }
    }
}

// Step 100 hides the whole progress note; step 99 shows row 4300 in glyphs borrowed
// from the frame's pool, and a pool that cannot give them drops only the body.
TEST_F(PauseNotePanelsTest, TheProgressNoteFollowsTheStep) {
    CUIProgressNotePanel panel;
    panel.Reset();
    EXPECT_EQ(panel.position[0], 1016.0f);
    EXPECT_EQ(panel.position[1], 120.0f);
    std::uint32_t count = 0;
    for (std::uint32_t step : {100u, CUIProgressNotePanel::kNone}) {
        panel.Set(step);
        drawList->ResetQueue();
        panel.Draw();
        EXPECT_EQ(drawList->Count(), 0u) << step;
    }
    panel.Set(99);
    drawList->ResetQueue();
    panel.Draw();
    const CPrimSprt* body = panel.GetBody(&count);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Inked(body, count), Letters(GetGameText(4300)));
    EXPECT_EQ(Inked(panel.heading, CUIProgressNotePanel::kHeadingGlyphs), Letters(GetGameText(3046)));
    EXPECT_TRUE(Queued(&panel.box));
    EXPECT_TRUE(Queued(&panel.bar));
    EXPECT_TRUE(Queued(body));
    // The body wraps inside the box.
    float right = 0.0f, bottom = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        right = std::max(right, body[i].rect[2]);
        bottom = std::max(bottom, body[i].rect[3]);
    }
    // A glyph's quad reaches a few pixels past its advance (its outline).
    EXPECT_LE(right, 1016.0f + 48.0f + 736.0f + kGlyphOverhang);
    EXPECT_GT(bottom, 120.0f + 84.0f + 32.0f + 8.0f) << "more than one line";

    CUIPrimPool::Get()->Open();
    ASSERT_NE(CUIPrimPool::Get()->Alloc(kPoolSprites - 8), nullptr);
    drawList->ResetQueue();
    panel.Draw();
    EXPECT_EQ(panel.GetBody(&count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(Queued(&panel.box));
    EXPECT_EQ(drawList->Count(), 3u) << "box, bar and heading";
}

} // namespace

} // namespace pauserig
