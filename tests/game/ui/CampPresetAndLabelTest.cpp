/*
 * Checks when the camp preset picked by index counts as usable, and where a label's glyphs land.
 * The preset tests publish a camp record, a battle environment, a dialog service and a quit hook
 * through global setters, then change conditions and ask IsCampPresetUsable again. Three of these
 * globals point into the fixture object, so TearDown has to clear them before it dies. The label
 * test needs only the generated text drawer and reads positions and colours back from the glyph
 * sprites.
 */
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/data/BattleFixData.h"
#include "game/ui/Curves2D.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/query/CampScreens.h"
#include "source/system/GameHooks.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Answers the dialog query from a plain flag that a test can flip; everything else keeps the
// behaviour of the base class.
class DialogServices final : public IBattleServices {
public:
    bool IsPopupDialogShown() const override { return shown; }
    bool shown = false;
};

// Kept at file scope because the quit hook is a lambda without captures and cannot reach fixture
// members. TearDown sets it back to false, or the next test would start out quitting.
bool g_presetTestQuit = false;

// Scenario 3 is a side scenario, 4 a main one; the camp publishes presets 0 (empty),
// 1 (id 7, flag set), 2 (id 150) and 3 (id 9, flag clear).
class CampPresetTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        for (const auto& [id, type] : {std::pair{3, 1}, std::pair{4, 0}}) {
            CBtlSnFixData r;
            r.Reset();
            r.id = static_cast<decltype(r.id)>(id);
            r.type = static_cast<std::uint8_t>(type);
            ASSERT_TRUE(fixtures::PutTableRecord<CAllBtlSnFixData>(r));
        }
        CBattleEnv::SetInstance(&env);
        env.SetScenarioId(3);
        // Static because the presets keep its address after SetUp has returned. Preset 0 is left
        // as camp{} zeroed it, which makes it the empty one.
        static const int record = 0;
        camp.presets[1] = {7, &record, 1};
        camp.presets[2] = {150, &record, 1};
        camp.presets[3] = {9, &record, 0};
        SetCampMain(&camp);
        SetBattleServices(&services);
        GameHooks hooks{};
        hooks.isQuitRequested = [] { return g_presetTestQuit; };
        InstallGameHooks(hooks);
    }
    void TearDown() override {
        InstallGameHooks(GameHooks{});
        g_presetTestQuit = false;
        SetBattleServices(nullptr);
        SetCampMain(nullptr);
        SetCampPresetIndex(0);
        CBattleEnv::SetInstance(nullptr);
        CAllBtlSnFixData::Destroy();
        ArchiveFixture::TearDown();
    }
    CBattleEnv env;
    CampMainRecord camp{};
    DialogServices services;
};

TEST_F(CampPresetTest, AnEntryCountsWhenSetUnderIdOneHundredFiftyAndFlaggedWhenAsked) {
    struct Case {
        std::int32_t index;
        bool plain, flagged;
    };
    // Index 2 fails because its id is 150 and only ids below that count. Index 3 passes until the
    // flag is asked for. Indices -1 and 4 lie just outside the filled presets.
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, false, false}, Case{3, true, false},
                          Case{-1, false, false}, Case{4, false, false}}) {
        SetCampPresetIndex(c.index);
        EXPECT_EQ(IsCampPresetUsable(false), c.plain) << c.index;
        EXPECT_EQ(IsCampPresetUsable(true), c.flagged) << c.index;
    }
    SetCampMain(nullptr);
    SetCampPresetIndex(1);
    EXPECT_FALSE(IsCampPresetUsable(false)) << "no camp screen";
}

TEST_F(CampPresetTest, NeverInAMainScenarioUnderFlagTenWhileQuittingOrUnderTheDialog) {
    SetCampPresetIndex(1);
    // Proves that the starting state is usable, so each refusal below can be put down to the one
    // condition changed before it.
    ASSERT_TRUE(IsCampPresetUsable(true));
    env.SetScenarioId(4);
    EXPECT_FALSE(IsCampPresetUsable(false)) << "a main scenario";
    env.SetScenarioId(3);
    env.SetFlags(1u << 10);
    EXPECT_FALSE(IsCampPresetUsable(false)) << "battle flag 10";
    // SetFlags replaces the whole set: if bit 10 survived this call, the preset would still be
    // refused.
    env.SetFlags(1u << 9);
    EXPECT_TRUE(IsCampPresetUsable(false)) << "another flag";
    g_presetTestQuit = true;
    EXPECT_FALSE(IsCampPresetUsable(false)) << "quitting";
    g_presetTestQuit = false;
    services.shown = true;
    EXPECT_FALSE(IsCampPresetUsable(false)) << "the dialog stands";
    services.shown = false;
    CBattleEnv::SetInstance(nullptr);
    EXPECT_FALSE(IsCampPresetUsable(false)) << "no battle environment";
}

class LabelTextTest : public GeneratedTextDrawerFixture {
protected:
    CPrimSprt glyphs[8];
};

// English is a Latin-script language: the label starts 48 left of origin + offset.
TEST_F(LabelTextTest, TheLabelStartsAtItsOffsetMovedLeftInLatinScripts) {
    const float origin[2] = {300.0f, 200.0f};
    // With no offset given the label uses (36, 14), so it starts at 300 + 36 - 48 = 288 across and
    // 214 down.
    DrawLabelText(glyphs, 8, "Ab", origin, nullptr, 3);
    ASSERT_FALSE(glyphs[0].IsHidden());
    EXPECT_FLOAT_EQ(glyphs[0].rect[0], 300.0f + 36.0f - 48.0f);
    EXPECT_FLOAT_EQ(glyphs[0].rect[1], 200.0f + 14.0f);
    EXPECT_TRUE(glyphs[2].IsHidden()) << "two letters, two glyphs";
    // The colours are copied out because the later draws reuse the same glyph objects and
    // overwrite them.
    const Rgba8 colour3 = glyphs[0].color;
    const float offset[2] = {10.0f, 20.0f};
    DrawLabelText(glyphs, 8, "A", origin, offset, 57);
    EXPECT_FLOAT_EQ(glyphs[0].rect[0], 300.0f + 10.0f - 48.0f);
    EXPECT_FLOAT_EQ(glyphs[0].rect[1], 220.0f);
    EXPECT_TRUE(glyphs[1].IsHidden()) << "the earlier label's glyph is hidden";
    const Rgba8 colour57 = glyphs[0].color;
    DrawLabelText(glyphs, 8, "A", origin, offset, 14);
    EXPECT_EQ(glyphs[0].color.Word(), colour57.Word()) << "57 falls back to colour 14";
    EXPECT_NE(colour3.Word(), colour57.Word());
}

} // namespace
