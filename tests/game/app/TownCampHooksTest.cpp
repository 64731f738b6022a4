/*
 * Checks the hooks through which the camp reaches the town: a keeper's home yaw, the turning unit,
 * the talk kind and the story markers. Each test installs the hooks, drives them from the camp's
 * side and removes them again. Their answers change as characters are placed and a marker layer is
 * bound, so the order of the steps matters.
 */
#include "TownWorld.h"

#include "game/app/town/TownCampHooks.h"
#include "game/app/town/TownServices.h"
#include "game/ui/camp/CampMarkers.h"
#include "game/battle/BattleEnv.h"
#include "game/ui/camp/CampMainParts.h"

#include <gtest/gtest.h>

namespace {

// The town is given whole degrees and the hooks answer radians: -135 comes back as about -2.356.
constexpr float kDegree = 3.14159265358979f / 180.0f;

TEST_F(TownWorld, TheCampsKeepersTurnHomeToTheAnglesTheTownPlacedThemAt) {
    CBattleEnv record;
    record.SetScenarioId(0);
    record.SetScenarioSetupWord(0);
    CBattleEnv::SetInstance(&record);
    InstallTownCampHooks();
    ICampTownHooks& hooks = GetCampTownHooks();
    float yaw = 0.0f;
    EXPECT_FALSE(hooks.GetKeeperHomeYaw(9, &yaw)) << "keeper 9's character is not placed yet";
    EXPECT_EQ(hooks.GetTurnUnit(), nullptr);
    // Keeper 9 is character 33; slot 38 is the town's own turning unit.
    Town().SpawnTownCharacter(5, 0, 0, 0, -135, 33, 4);
    Town().SpawnTownCharacter(3, 1, 2, 3, 90, 38, 1);
    ASSERT_TRUE(hooks.GetKeeperHomeYaw(9, &yaw));
    EXPECT_FLOAT_EQ(yaw, -135.0f * kDegree);
    EXPECT_FALSE(hooks.GetKeeperHomeYaw(0, &yaw));
    EXPECT_FALSE(hooks.GetKeeperHomeYaw(10, &yaw)) << "the town keeps no angle for the theater keeper";
    ICampTownHooks::TurnUnit* turn = hooks.GetTurnUnit();
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->unit, Town().GetNpc38().unitSlot);
    EXPECT_FLOAT_EQ(turn->yaw, 90.0f * kDegree);
    // The hook hands out a pointer to state it keeps, so a value written here must be there on the
    // next call.
    turn->cooldown = 600;
    EXPECT_EQ(hooks.GetTurnUnit()->cooldown, 600) << "the camp's cooldown is kept between frames";
    hooks.SetTalkKind(2);
    EXPECT_EQ(Town().GetTalkMode(), 2);
    RemoveTownCampHooks();
    EXPECT_FALSE(GetCampTownHooks().GetKeeperHomeYaw(9, &yaw)) << "the neutral hooks know no yaw";
    // The record lives on this test's stack, so the instance must not point at it after the test
    // returns.
    CBattleEnv::SetInstance(nullptr);
}

// While the camp stands, the town's saved story markers and the markers its rules show
// or hide are story notices on the camp's layer; a scene's own services stay.
TEST_F(TownWorld, TheCampsMarkerLayerShowsTheTownsStoryMarkers) {
    InstallTownCampHooks();
    ICampTownHooks& hooks = GetCampTownHooks();
    // The bit's place in the word is the marker's number: bit 7 gives notice 7.
    Block().words6204[0] = 1u << 7;
    // With no services set, binding a layer installs the camp's own; the second half starts with a
    // scene's services instead.
    SetTownServices(nullptr);
    CCampMarkerLayer layer;
    hooks.BindMarkers(&layer);
    EXPECT_EQ(layer.GetNoticeKind(7), 1) << "the saved marker at once";
    const STownServices* services = GetTownServices();
    ASSERT_NE(services, nullptr) << "the camp's services stand with it";
    services->showMarker(9);
    EXPECT_EQ(layer.GetNoticeKind(9), 1);
    services->hideMarker(7);
    EXPECT_FALSE(layer.HasNotice(7));
    hooks.BindMarkers(nullptr);
    EXPECT_EQ(GetTownServices(), nullptr) << "and go with it";

    SetTownServices(&TownRecorder::Services());
    hooks.BindMarkers(&layer);
    EXPECT_EQ(GetTownServices(), &TownRecorder::Services()) << "a scene's own services are kept";
    RemoveTownCampHooks();
    EXPECT_EQ(GetTownServices(), &TownRecorder::Services());
}

} // namespace
