// The action type menu over the options in use: where its cursor begins and the
// option each way out leaves.
#include "SettingsFixture.h"

#include "game/data/GameOptions.h"
#include "game/ui/menu/ActionTypeMenu.h"

#include <gtest/gtest.h>

namespace {

// The base SetUp runs first, then the language and the option defaults are set on top of it, so
// each test begins with English text and option 24 at its default of 1.
class ActionTypeMenuTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        SetTextLanguage(kLanguageEnglish);
        Options().SetDefaults();
    }
};

// The option is negated into a cursor position: 1 opens on choice 0, and 0 opens on choice 1. Any
// non-zero followOption turns this on, as the cases with 1 and 0xFFFFFFFF show; with 0 the cursor
// opens on choice 0 whatever the option holds.
TEST_F(ActionTypeMenuTest, TheCursorFollowsTheNegatedOptionOnlyWhileAskedTo) {
    EXPECT_EQ(Options().GetFlagOption(24), 1) << "the default";
    struct Case {
        std::uint8_t option;
        std::uint32_t follow;
        std::int32_t cursor;
    } const cases[] = {{1, 0xFFFFFFFFu, 0}, {0, 0xFFFFFFFFu, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << int(c.option) << " follow " << c.follow);
        Options().bytes[24] = c.option;
        // A new menu for each case, so no cursor position carries over from the case before.
        CMenuDiaryActionType menu;
        menu.followOption = c.follow;
        Show(menu);
        EXPECT_EQ(menu.list.count, 2u);
        EXPECT_EQ(menu.GetCursorValue(), c.cursor);
        EXPECT_FALSE(menu.IsDone());
        menu.Terminate();
    }
}

TEST_F(ActionTypeMenuTest, DecidingWritesTheOptionAtOnceAndCancelLeavesIt) {
    CMenuDiaryActionType menu;
    Show(menu);
    ASSERT_EQ(menu.GetCursorValue(), 0);
    Tap(kDown);
    ASSERT_EQ(menu.GetCursorValue(), 1);
    // Drops what was recorded up to here, so the list compared below holds only the sound of the
    // decision.
    sounds().clear();
    Tap(kReturn);
    EXPECT_TRUE(menu.IsDone());
    EXPECT_EQ(Options().bytes[24], 0) << "choice 1 stores 0";
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{1});
    menu.Terminate();

    // Choice 0 stores 1 again; a cancel leaves what the option holds.
    CMenuDiaryActionType again;
    // followOption is left at its initial value here, and the menu still opens on choice 1 for the
    // stored 0.
    Show(again);
    EXPECT_EQ(again.GetCursorValue(), 1);
    Tap(kUp);
    Tap(kReturn);
    EXPECT_EQ(Options().bytes[24], 1);
    again.Terminate();
    CMenuDiaryActionType cancelled;
    Show(cancelled);
    // Moves to choice 1 first, which would store 0 if decided; the byte still being 1 afterwards
    // shows that the cancel wrote nothing.
    Tap(kDown);
    Tap(kBackspace);
    EXPECT_TRUE(cancelled.IsDone());
    EXPECT_EQ(cancelled.GetDecidedValue(), -1);
    EXPECT_EQ(Options().bytes[24], 1);
    cancelled.Terminate();
}

TEST_F(ActionTypeMenuTest, WithoutASlotTheManagersCopyTakesTheChoice) {
    // No slot is current: the options in use are the manager's own copy.
    ASSERT_FALSE(IsSaveSlotActive());
    EXPECT_EQ(GetOptionSettings(), &CSaveDataManager::GetInstance()->GetOptionsCopy());
    // Taken before the menu runs, so the working block can be compared with its own earlier value.
    const std::uint8_t working = CSaveDataManager::GetInstance()->GetWorking().options.bytes[24];
    CMenuDiaryActionType menu;
    Show(menu);
    Tap(kDown);
    Tap(kReturn);
    EXPECT_EQ(CSaveDataManager::GetInstance()->GetOptionsCopy().bytes[24], 0);
    EXPECT_EQ(CSaveDataManager::GetInstance()->GetWorking().options.bytes[24], working) << "no block is touched";
    menu.Terminate();
}

} // namespace
