/*
 * Runs the plate layer and its gauge drawing against made-up battle data and checks what they put
 * out. The fixture hands the layer a fake world, a battle environment and a flat view through
 * global setters; a test then fills the world, calls `Draw()` and reads the layer's sprites,
 * gauges and counters. One layer draws several times within a test, so these checks also rely on
 * `Draw()` restarting its counts. The gauge test needs none of this and calls `DrawPlateGauge`
 * directly.
 */
#include "game/battle/BattleEnv.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/WorldPlateLayer.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/data/TextLanguage.h"
#include "source/system/Settings.h"

#include "tests/game/ui/FlatHudView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Unit = IHudPlateWorld::SPlateUnit;

// Units by slot on two sides; every unit stands at the origin unless moved, with an actor.
class PlateWorld : public IHudPlateWorld {
public:
    std::uint32_t GetPlayer0Unit() const override { return player; }
    std::uint32_t GetSideUnitCount(std::uint32_t side) const override {
        std::uint32_t n = 0;
        for (const auto& u : units) n += u.second.side == side;
        return n;
    }
    std::uint32_t GetSideUnit(std::uint32_t side, std::uint32_t index) const override {
        // `index` counts down only on units of the wanted side, because `&&` stops before the
        // decrement for the others. With slots 7 (side 0), 3 and 9 (side 1), side 1 and index 1
        // gives slot 9.
        for (const auto& u : units)
            if (u.second.side == side && index-- == 0) return u.first;
        // Past the end the answer is 536, the value `player` also starts with; the tests here add
        // no unit at that slot.
        return 536;
    }
    bool GetPlateUnit(std::uint32_t slot, Unit& out) const override {
        for (const auto& u : units)
            if (u.first == slot) return out = u.second, true;
        return false;
    }
    bool GetDestinationPoint(std::uint32_t index, float position[3], const char** name) const override {
        if (index >= points) return false;
        position[0] = position[1] = position[2] = 0.0f;
        *name = "Gate";
        return true;
    }
    // The reference points into the vector, so it must be used before the next `Add`, which may
    // reallocate. Slots aren't checked for duplicates: a lookup by slot finds the first one added.
    Unit& Add(std::uint32_t slot, std::uint32_t side) {
        Unit u;
        u.side = side;
        u.hasActor = true;
        u.hp = 30;
        u.maxHp = 60;
        units.push_back({slot, u});
        return units.back().second;
    }
    std::vector<std::pair<std::uint32_t, Unit>> units;
    std::uint32_t player = 536;
    std::uint32_t points = 0;
};

class WorldPlateLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTextLanguage(kLanguageEnglish);
        CTextDrawer* drawer = CTextDrawer::Create();
        // A fatal failure here leaves `SetUp` early and skips the test body, but `TearDown` still
        // runs.
        ASSERT_NE(drawer, nullptr);
        drawer->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = 1;
        env.SetScenarioSetupUnchecked(setup);
        // The globals receive the addresses of fixture members, so `TearDown` must clear them
        // before the fixture is destroyed.
        CBattleEnv::SetInstance(&env);
        SetHudPlateWorld(&world);
        SetUIViewQuery(FlatHudView);
    }
    void TearDown() override {
        SetUIViewQuery(nullptr);
        SetHudPlateWorld(nullptr);
        CBattleEnv::SetInstance(nullptr);
        CTextDrawer::Destroy();
    }
    CBattleEnv env;
    PlateWorld world;
    CWorldPlateLayer layer;
};

TEST_F(WorldPlateLayerTest, EachUnitKindGetsItsIconAndGauge) {
    // Neighbouring rows often differ in one field to isolate its effect: `armsFlag` removes the
    // arms unit's icon, `allyParam` 1 instead of 5 drops only the gauge, and `typeId` 45 instead
    // of 44 leaves no plate.
    struct Case {
        const char* name;
        // `flags` holds the mask while the case names give the bit number: flag 2 is 4, flag 4 is
        // 16, flag 8 is 256.
        std::uint32_t side, flags;
        bool party, arms, armsFlag, ally;
        std::int32_t allyParam;
        bool kindNone, character;
        std::uint32_t keyKind;
        std::int32_t typeId;
        // expected: sprites (0 no plate, 1 icon only), gauges, icon height, icon colour preset
        std::uint32_t sprites, gauges;
        float iconHeight;
        // 0 stands for plain white here, not for preset 0.
        std::uint32_t colour;
    } cases[] = {
        {"party member", 0, 0, true, false, false, false, 0, false, true, 0, 1, 0, 0, 0, 0},
        {"arms unit", 0, 0, false, true, false, false, 0, false, false, 4, 1, 1, 0, 40, 56},
        {"arms unit with its flag", 0, 0, false, true, true, false, 0, false, false, 4, 1, 0, 0, 0, 0},
        {"ally monster", 0, 0, false, false, false, true, 5, false, false, 1, 3, 1, 1, 40, 26},
        {"ally monster, param 1", 0, 0, false, false, false, true, 1, false, false, 1, 3, 1, 0, 40, 26},
        {"plain friend", 0, 0, false, false, false, false, 0, false, true, 0, 1, 0, 0, 0, 0},
        {"flagged friend", 0, 1, false, false, false, false, 0, false, true, 0, 1, 1, 0, 48, 0},
        {"flagged friend of type 52, none", 0, 1, false, false, false, false, 0, true, true, 0, 52, 0, 0, 0, 0},
        {"enemy flag 2", 1, 4, false, false, false, false, 0, false, false, 0, 1, 1, 1, 40, 0},
        {"enemy flag 8", 1, 256, false, false, false, false, 0, false, false, 0, 1, 1, 1, 40, 0},
        {"enemy leader flag 4", 1, 16, false, false, false, false, 0, false, true, 0, 1, 1, 1, 40, 57},
        {"enemy monster 44", 1, 0, false, false, false, false, 0, false, true, 2, 44, 1, 0, 40, 0},
        {"enemy monster 45", 1, 0, false, false, false, false, 0, false, true, 2, 45, 0, 0, 0, 0},
        {"enemy not a character", 1, 16, false, false, false, false, 0, false, false, 2, 44, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.units.clear();
        Unit& u = world.Add(7, c.side);
        u.displayFlags = c.flags;
        u.partyMember = c.party;
        u.arms = c.arms;
        u.armsFlag = c.armsFlag;
        u.allyMonster = c.ally;
        u.allyMonsterParam = c.allyParam;
        u.kindNone = c.kindNone;
        u.character = c.character;
        u.keyKind = c.keyKind;
        u.typeId = c.typeId;
        layer.Draw();
        EXPECT_EQ(layer.spriteCount, c.sprites);
        EXPECT_EQ(layer.gaugeCount, c.gauges);
        // Without a plate, `sprites[0]` holds nothing drawn for this case, so the height and
        // colour columns go unread.
        if (c.sprites == 0) continue;
        const CPrimSprt& icon = layer.sprites[0];
        EXPECT_FLOAT_EQ(icon.rect[3] - icon.rect[1], c.iconHeight);
        const Rgba8 want = c.colour ? GetUIColor(c.colour) : Rgba8{255, 255, 255, 255};
        EXPECT_EQ(icon.color.r, want.r);
        EXPECT_EQ(icon.color.g, want.g);
        EXPECT_EQ(icon.color.b, want.b);
    }
}

TEST_F(WorldPlateLayerTest, TheThirtyThirdGaugeIsSkippedItsNameDrawnAndTheSpritePoolStaysBelow1280) {
    // Side 1 with flag 4 gives one icon and one gauge per unit, so the last unit loses its gauge
    // but keeps its icon: 33 sprites, 32 gauges.
    for (std::uint32_t i = 0; i < 33; ++i) world.Add(i, 1).displayFlags = 4;
    layer.Draw();
    EXPECT_EQ(layer.gaugeCount, 32u);
    EXPECT_EQ(layer.spriteCount, 33u);

    // 41 sprites a plate (40 glyphs of a longer name and the icon): 31 plates fill 1,271;
    // the 32nd would reach 1,312 and is left out whole.
    world.units.clear();
    const std::string longName(50, 'A');
    for (std::uint32_t i = 0; i < 33; ++i) {
        Unit& u = world.Add(i, 0);
        // On side 0 this flag gives an icon without a gauge, so only the sprite limit is at work.
        u.displayFlags = 1;
        std::snprintf(u.displayName, sizeof u.displayName, "%s", longName.c_str());
    }
    layer.Draw();
    EXPECT_EQ(layer.spriteCount, 31u * 41u);
    EXPECT_EQ(layer.gaugeCount, 0u);
}

TEST_F(WorldPlateLayerTest, PlatesSkipThePlayerOffScreenUnitsAndSceneStatesWithout) {
    // Of the four enemies only slot 1 gets a plate; each of the others fails for one reason of its
    // own.
    world.Add(1, 1).displayFlags = 4;
    world.Add(2, 1).displayFlags = 4;
    world.units.back().second.anchor[0] = 5000.0f; // off screen
    world.Add(3, 1).displayFlags = 4;
    world.units.back().second.hasActor = false;
    world.Add(4, 1).displayFlags = 4;
    world.player = 4;
    world.points = 2;
    layer.Draw();
    EXPECT_EQ(layer.gaugeCount, 1u);
    EXPECT_EQ(layer.spriteCount, 1u + 2u * 5u); // one icon, two points of "Gate" and their icons
    // Both depths fit 0.5 at the origin, less 1/10000 per unit toward the camera: 200 gives 0.48.
    // The unit's icon comes first in the pool, the points after it.
    EXPECT_NEAR(layer.sprites[0].depth, 0.48f, 1e-6f); // the anchor moved 200 toward the camera
    // A point 250 up moves 75 along (0, 250, 1000) / 1030.78: z by 72.76.
    EXPECT_NEAR(layer.sprites[1].depth, 0.492724f, 1e-5f);
    // The world still holds what gave 11 sprites above, so an empty result comes from the single
    // flag set.
    for (std::uint64_t flags : {1ull << 22, 1ull << 23, 1ull << 24}) {
        env.SetFlags(flags);
        layer.Draw();
        EXPECT_EQ(layer.spriteCount, 0u);
    }
    // Flags return to zero so that the last check depends on `sceneType` 0 alone.
    env.SetFlags(0);
    S_BATTLE_SCENARIO_SETUP town;
    town.sceneType = 0;
    env.SetScenarioSetupUnchecked(town);
    layer.Draw();
    EXPECT_EQ(layer.spriteCount, 0u);
}

TEST(PlateGauge, CentredWithAOnePixelBorderFullAtMaximumZeroAndLongerOverIt) {
    SPlateGauge g;
    // x is the gauge's centre but y its top edge: a width of 84 around 100 spans 58 to 142, and a
    // height of 6 from 50 ends at 56. The border lies one pixel outside on each side.
    DrawPlateGauge(g, {100.0f, 50.0f}, 0.25f, 60, 15, 200, 84.0f, 6.0f, 39);
    const float border[4] = {57.0f, 49.0f, 143.0f, 57.0f}, back[4] = {58.0f, 50.0f, 142.0f, 56.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(g.border.rect[i], border[i]);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(g.background.rect[i], back[i]);
    // 15 of 60 fills a quarter of 84, which is 21.
    EXPECT_FLOAT_EQ(g.fill.rect[2], 58.0f + 21.0f);
    EXPECT_EQ(g.fill.color.a, 200);
    EXPECT_FLOAT_EQ(g.fill.depth, 0.25f);
    // A maximum of 0 can't be divided by; the bar is expected full, up to 142.
    DrawPlateGauge(g, {100.0f, 50.0f}, 0.25f, 0, 15, 255, 84.0f, 6.0f, 39);
    EXPECT_FLOAT_EQ(g.fill.rect[2], 142.0f);
    // The fill isn't clamped: 90 of 60 gives 126, reaching 184, past the background's right edge
    // at 142.
    DrawPlateGauge(g, {100.0f, 50.0f}, 0.25f, 60, 90, 255, 84.0f, 6.0f, 39);
    EXPECT_FLOAT_EQ(g.fill.rect[2], 58.0f + 126.0f);
}

} // namespace
