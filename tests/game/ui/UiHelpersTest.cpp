// The screens' small helpers at their edges: sprite-sheet coordinates, the open/close
// timer, the bounded flag sets of the save data and indexed access past the bound.
#include "game/ui/UiFlagSets.h"
#include "game/ui/UiIndexed.h"
#include "game/ui/UiTimers.h"
#include "game/ui/prim/SpriteSheet.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// 128 x 64 texels at (64, 32) of a 256 x 128 sheet.
constexpr SpriteDef kDef{0, 0, 64, 32, 128, 64, 256, 128};

TEST(UiSpriteSheet, PositionsSizesCellsAndPartsOnTheSheet) {
    const Ui::STexRect whole = Ui::TextureRect(kDef);
    EXPECT_EQ(whole.u0, 0.25f);
    EXPECT_EQ(whole.v0, 0.25f);
    EXPECT_EQ(whole.u1, 0.75f);
    EXPECT_EQ(whole.v1, 0.75f);
    // Grid of 4 x 2: cell 5 is column 1 of row 1, 32 x 32 texels.
    const Ui::STexRect cell = Ui::GridCellRect(kDef, 4, 2, 5, 0.0f, 0.0f);
    // Column 1 starts at 64 + 32 = 96 texels and row 1 at 32 + 32 = 64, hence 96 / 256 and 64 /
    // 128.
    EXPECT_EQ(cell.u0, 0.375f);
    EXPECT_EQ(cell.v0, 0.5f);
    EXPECT_EQ(cell.u1, 0.5f);
    EXPECT_EQ(cell.v1, 0.75f);
    // An 8-texel margin leaves cells of 30 texels.
    const Ui::STexRect trimmed = Ui::GridCellRect(kDef, 4, 2, 1, 8.0f, 0.0f);
    // The margin comes off the whole row once, (128 - 8) / 4 = 30, and the columns are then 30
    // apart: cell 1 starts at 64 + 30 = 94.
    EXPECT_EQ(trimmed.u0, 94.0f / 256.0f);
    EXPECT_EQ(trimmed.u1, 94.0f / 256.0f + 30.0f / 256.0f);
    // Offset and size are in texels within the sprite: 64 + 16 = 80 to 112 across, 32 + 8 = 40 to
    // 56 down.
    const Ui::STexRect part = Ui::SubRect(kDef, {16.0f, 8.0f}, {32.0f, 16.0f});
    EXPECT_EQ(part.u0, 80.0f / 256.0f);
    EXPECT_EQ(part.v0, 40.0f / 128.0f);
    EXPECT_EQ(part.u1, 0.4375f);
    EXPECT_EQ(part.v1, 0.4375f);
    // The step is whole texels: 128 / 3 -> 42.
    EXPECT_EQ(Ui::GridStep(kDef, 3, 2).x, 42.0f);
    EXPECT_EQ(Ui::GridStep(kDef, 3, 2).y, 32.0f);
    EXPECT_EQ(Ui::SheetSize(kDef).x, 256.0f);
    EXPECT_EQ(Ui::SheetPosition(kDef).y, 32.0f);
}

TEST(UiTimers, RequestsThatRepeatTheWalkAreIgnoredAndTheLimitsEndOpeningAndClosing) {
    struct Case {
        std::uint32_t from, request, phase;
        bool restarted;
    };
    const Case cases[] = {
        {Ui::kPhaseClosed, Ui::kPhaseOpening, Ui::kPhaseOpening, true},
        {Ui::kPhaseOpening, Ui::kPhaseOpening, Ui::kPhaseOpening, false},
        {Ui::kPhaseOpen, Ui::kPhaseOpening, Ui::kPhaseOpen, false},
        {Ui::kPhaseClosing, Ui::kPhaseOpening, Ui::kPhaseOpening, true},
        {Ui::kPhaseOpen, Ui::kPhaseClosing, Ui::kPhaseClosing, true},
        {Ui::kPhaseClosed, Ui::kPhaseClosing, Ui::kPhaseClosed, false},
        {Ui::kPhaseClosing, Ui::kPhaseClosing, Ui::kPhaseClosing, false},
        {Ui::kPhaseOpening, Ui::kPhaseOpen, Ui::kPhaseOpen, true},
    };
    for (const Case& c : cases) {
        Ui::COpenCloseTimer timer;
        timer.Set(c.from);
        // Moves the counter off zero, far from both limits, so that a restarted walk can be told
        // from an ignored request.
        if (c.from == Ui::kPhaseOpening || c.from == Ui::kPhaseClosing) timer.Update(4, 100, 100);
        const std::uint32_t before = timer.GetCounter();
        timer.Request(c.request);
        EXPECT_EQ(timer.GetPhase(), c.phase) << c.from << " asked " << c.request;
        EXPECT_EQ(timer.GetCounter(), c.restarted ? 0u : before) << c.from << " asked " << c.request;
    }
    Ui::COpenCloseTimer timer;
    timer.Request(Ui::kPhaseOpening);
    // The counter goes 2, 4, 6. The limit is tested before the step is added, so reaching 6 does
    // not yet open; the next update does.
    for (int i = 0; i < 3; ++i) timer.Update(2, 6, 4);
    EXPECT_EQ(timer.GetPhase(), Ui::kPhaseOpening) << "the counter has just reached 6";
    timer.Update(2, 6, 4);
    EXPECT_EQ(timer.GetPhase(), Ui::kPhaseOpen);
    timer.Update(2, 6, 4);
    EXPECT_EQ(timer.GetCounter(), 0u) << "open stands still";
    timer.Request(Ui::kPhaseClosing);
    // Closing uses the last argument, 4, as its limit: two updates reach it and the third closes.
    for (int i = 0; i < 3; ++i) timer.Update(2, 6, 4);
    EXPECT_EQ(timer.GetPhase(), Ui::kPhaseClosed);
}

TEST(UiFlagSets, IndicesPastTheBoundSetNothingAndTestFalse) {
    Ui::CBoundedFlagSet<500> flags;
    flags.Set(499, true);
    flags.Set(500, true);
    EXPECT_TRUE(flags.Test(499));
    EXPECT_FALSE(flags.Test(500));
    EXPECT_FALSE(flags.Test(498));
    flags.Set(499, false);
    EXPECT_FALSE(flags.Test(499));

    Ui::CSplitFlagSet150 split;
    // The indices sit on both sides of the split at 100 and at the end, 149; 150 is past the bound
    // and is dropped.
    for (std::uint32_t i : {0u, 99u, 100u, 149u, 150u}) split.Set(i, true);
    for (std::uint32_t i : {0u, 99u, 100u, 149u}) EXPECT_TRUE(split.Test(i)) << i;
    EXPECT_FALSE(split.Test(150));
    EXPECT_FALSE(split.Test(101));

    Ui::CTwoBitSet<200> pairs;
    // Neighbouring pairs hold 3 and 2 while entry 4 stays 0, so a write must touch its own two
    // bits alone.
    pairs.Set(5, 3);
    pairs.Set(6, 2);
    pairs.Set(200, 3);
    EXPECT_EQ(pairs.Get(5), 3u);
    EXPECT_EQ(pairs.Get(6), 2u);
    EXPECT_EQ(pairs.Get(4), 0u);
    EXPECT_EQ(pairs.Get(200), 0u);

    Ui::CModeFlagSet24 modes;
    modes.Set(23, true);
    modes.Set(24, true);
    modes.SetByte(7);
    // Modes 0 and 1 pass just when the stored byte equals the last argument; mode 2 looks at the
    // flag alone. Flag 24 fails even so, being past the bound.
    EXPECT_TRUE(modes.Test(23, 0, 7));
    EXPECT_FALSE(modes.Test(23, 1, 6)) << "modes 0 and 1 need the byte";
    EXPECT_TRUE(modes.Test(23, 2, 6));
    EXPECT_FALSE(modes.Test(24, 2, 7));

    Ui::CLevelBytes<200> levels;
    // Levels are limited to 0 to 5 when stored: 9 becomes 5 and -2 becomes 0.
    levels.Set(0, 9);
    levels.Set(1, -2);
    levels.Set(199, 4);
    levels.Set(200, 4);
    EXPECT_EQ(levels.Get(0), 5u);
    EXPECT_EQ(levels.Get(1), 0u);
    EXPECT_EQ(levels.Get(199), 4u);
    EXPECT_EQ(levels.Get(200), 0u);

    // The bit index wraps at 32, so 33 sets bit 1.
    EXPECT_EQ(Ui::SetMaskBit(0, 33), 2u);
    EXPECT_EQ(Ui::ClearMaskBit(0xFFFFFFFFu, 31), 0x7FFFFFFFu);
}

TEST(UiIndexed, PastTheBoundIsNoneZeroOrTheDefault) {
    int records[2] = {4, 5};
    EXPECT_EQ(Ui::ElementOrNull(records, 1), &records[1]);
    EXPECT_EQ(Ui::ElementOrNull(records, 2), nullptr);
    const float values[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(Ui::FloatOrZero(values, 10), 10.0f);
    EXPECT_EQ(Ui::FloatOrZero(values, 11), 0.0f);
    const std::uint8_t list[8] = {1, 2, 3};
    EXPECT_NE(Ui::CountedElementOrNull(list, 3, 2), nullptr);
    EXPECT_EQ(Ui::CountedElementOrNull(list, 3, 3), nullptr);
    // Index 8 is below the count of 20 but past the eight stored elements, so the count alone must
    // not admit it.
    EXPECT_EQ(Ui::CountedElementOrNull(list, 20, 8), nullptr) << "a count past the capacity";
    EXPECT_EQ(Ui::ElementOrDefault(list, 3, 1, std::uint8_t{99}), 2u);
    // The array does have an element 3, a zero, but the count of 3 decides and the default comes
    // back.
    EXPECT_EQ(Ui::ElementOrDefault(list, 3, 3, std::uint8_t{99}), 99u);
}

} // namespace
