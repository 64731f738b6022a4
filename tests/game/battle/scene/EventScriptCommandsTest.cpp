/*
 * Runs event script commands by opcode through the event manager and checks what they did, either
 * as call lines logged by the test services or as state left in the manager, the units and the
 * battle environment. RunScript builds a script from lists of numbers, requests it and updates the
 * manager twice: the first update begins the script, the second runs its commands. Check adds the
 * comparison with the log for the table cases. Tests that need registers or an answer in place
 * when a command runs spell out the same steps, because these must be set between the two updates.
 */
#include "game/ui/prim/PrimDrawList.h"
#include "tests/game/battle/scene/EventScriptTestWorld.h"

#include <gtest/gtest.h>

namespace {

using fixtures::EventScriptWriter;

// The player (family 0) in slot 0 at the origin, the partner (family 11) in slot 1 at
// x 1000, a monster (id 5) in slot 100 at z 500 on side 1; the main-character byte is
// clear, so family 0 is the main character.
class EventCommandTest : public EventScriptWorld {
protected:
    // The units stand on the axes so that expected angles and distances are easy to work out. Slot
    // 0 is the controlled one, which is how a walk of family 100 finds the player.
    void SetUp() override {
        EventScriptWorld::SetUp();
        Place(0, CUnitKey::Make(0, 0, 0), 0.0f, 0.0f);
        Place(1, CUnitKey::Make(11, 0, 1), 1000.0f, 0.0f);
        Place(100, CUnitKey::Make(5, 2), 0.0f, 500.0f, 1);
        services_.controlledSlot = 0;
    }

    // Each string is one whole call line. Lines in expected must be in the log and lines in absent
    // must not; any other call is ignored.
    struct Case {
        const char* name;
        std::vector<std::vector<std::int32_t>> commands; // opcode, then operands
        std::vector<std::string> expected;
        std::vector<std::string> absent;
    };

    // Each command needs at least its opcode. The log holds this script's calls alone, but units,
    // tracks and service switches stay as earlier runs left them.
    void RunScript(const std::vector<std::vector<std::int32_t>>& commands) {
        EventScriptWriter w;
        for (const auto& c : commands) {
            std::vector<std::int32_t> args(c.begin() + 1, c.end());
            // Missing operands become 0, so a case may leave out trailing zeros; anything past
            // eleven would be cut off.
            args.resize(11, 0);
            w.Command(static_cast<std::uint16_t>(c[0]), {args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                                                         args[7], args[8], args[9], args[10]});
        }
        // The script stays running, so what the commands did is seen before any end.
        w.WaitTime(100000);
        // Resetting ends the previous script, which can log calls of its own, such as stops of
        // kept effects. That is why the log is cleared after this and before the request.
        mgr().ResetRunState();
        // Clears bits 19 and 20 only. Other flags a test has set, such as flag 5 in the visibility
        // test, stay in force while the script runs.
        env_.SetFlags(env_.GetFlags() & ~(3ull << 19));
        Load(w);
        services_.calls.clear();
        ASSERT_TRUE(mgr().RequestScript(0, 0, 0xFFFFFFFFu));
        mgr().Update(); // begin
        mgr().Update(); // the commands
    }
    void Check(const Case& k) {
        SCOPED_TRACE(k.name);
        RunScript(k.commands);
        std::string log;
        for (const std::string& call : services_.calls) log += call + "; ";
        for (const std::string& line : k.expected) EXPECT_TRUE(services_.Called(line)) << line << " in " << log;
        for (const std::string& line : k.absent) EXPECT_FALSE(services_.Called(line)) << line;
    }
};

TEST_F(EventCommandTest, SpawnsWalksAndMotionsOfTheFirstGroup) {
    // Directions count in steps of pi/4 and are wrapped: 5 is 3.93, logged as -2.4, and -4 comes
    // out as +3.1. The logged height is 7 above the operand: 5 gives 12, 2 gives 9 and 0 gives 7.
    // Angle 0 looks along +z, so both walks, which change z alone, log 0.
    const Case cases[] = {
        // Direction 4 is pi; family 100 is out of range for a spawn.
        {"spawn family", {{1, 3, 100, 5, 200, 4, 2, 7}}, {"Spawn 0 3 0 100 12 200 3.1"}, {}},
        {"spawn family 100", {{1, 100, 0, 0, 0}}, {}, {"Spawn 0 100 0 0 7 0 0"}},
        {"direction 5", {{1, 3, 0, 0, 0, 5}}, {"Spawn 0 3 0 0 7 0 -2.4"}, {}},
        {"direction -4", {{1, 3, 0, 0, 0, -4}}, {"Spawn 0 3 0 0 7 0 3.1"}, {}},
        {"main character", {{76, 10, 0, 20, 0, 3}}, {"Spawn 0 0 0 10 7 20 0"}, {}},
        {"partner", {{77, 10, 0, 20, 0, 3}}, {"Spawn 0 11 0 10 7 20 0"}, {}},
        {"monster, kind 7 is 0", {{37, 5, 1, 2, 3, 0, 7, 1}}, {"Spawn 0 5 2 1 9 3 0"}, {}},
        // A walk of family 100 moves the controlled player's unit.
        {"walk the player", {{9, 100, 0, 0, 1000}}, {"InputAngle 0 0"}, {}},
        {"walk the partner", {{80, 1000, 0, 1000}}, {"InputAngle 1 0"}, {}},
        {"motion on the main character", {{73, 44, -1}}, {"Motion 0 44", "MotionFlag 0 0"}, {}},
        {"motion on the partner", {{74, 45, 3}}, {"Motion 1 45", "MotionFlag 1 1"}, {}},
        {"motion on a monster", {{45, 5, 46, -1, 1}}, {"Motion 100 46", "MotionFlag 100 1"}, {}},
        {"motion by reference", {{72, 1, 5, 47, 0}}, {"Motion 100 47"}, {}},
        {"turn to the partner", {{20, 11}}, {"Motion 0 530"}, {}},
        {"clear the motion flag", {{71}}, {"MotionFlag 1 0"}, {}},
    };
    for (const Case& k : cases) {
        Check(k);
        // The cases share one battle, so these slots and the walk tracks are emptied, or a unit or
        // walk of one case could still be there in the next.
        for (std::uint32_t slot = 520; slot < 536; ++slot) battle().GetArmy(slot).Reset(slot);
        mgr().m_moveTracks.Clear();
    }
}

TEST_F(EventCommandTest, CamerasFadesSoundAndMusic) {
    // In the two-shot the sine of -150 degrees, -0.5, gives x -57.5 and the cosine, -0.866, gives
    // z -99.6. The point pair is logged with its second point first. The swing's point lies
    // straight along +z from the player, hence the turn's angle of 0.
    const Case cases[] = {
        // Both anchors start on the player: with no heading between them each moves 115
        // towards -150 degrees and sinks 35.
        {"two-shot on the player", {{14, 3, 0, 0, 30, 40, 1, 1, 1}},
         {"CameraPath 3 -57.5 -35 -99.6 -57.5 -35 -99.6 30 40 11 1"}, {}},
        {"camera path past 99", {{13, 100}}, {}, {"CameraPath 100 0 0 0 0 0 0 0 0 10 0"}},
        {"point pair", {{13, 4, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0}}, {"CameraPath 4 4 5 6 1 2 3 0 0 10 0"}, {}},
        {"talk camera far float", {{59, 65536, 65535, 1, 0}}, {"TalkCamera 30 65535 1 0"}, {}},
        {"close talk camera", {{61, 1}}, {"CloseTalkCamera 1"}, {}},
        {"world map camera", {{28}}, {"CameraType 9 0"}, {}},
        {"sound", {{3, 2, 9}}, {"SE 2 9"}, {}},
        {"sound category past 15", {{3, 16, 9}}, {}, {"SE 16 9"}},
        {"sound at the partner", {{90, 1, 2}}, {"SEAt 1 2 1000 0"}, {}},
        {"music", {{4, 12}}, {"BGM 12 1 0 0"}, {}},
        {"music past 239", {{4, 240}}, {}, {"BGM 240 1 0 0"}},
        {"scenario music", {{129, 12}}, {"BGM 12 1 0 0"}, {}},
        {"game music falls back to scenario 0", {{128}}, {"BGM 30 1 0 0"}, {}},
        {"swing towards a point", {{107, 0, 0, 100, 20}}, {"CameraTurn 20 0"}, {}},
        {"shake", {{109, 3}}, {"Shake 3"}, {}},
    };
    for (const Case& k : cases) Check(k);

    // The fade switches stay on once set, so these checks come after the table and in this order.
    services_.fade = true;
    Check({"fade in over 0 frames", {{22, 1, 0}}, {"FadeFrames 0 0 11"}, {}});
    // The negative length is taken as 0.
    Check({"fade out of a negative length", {{23, 0, -30}}, {"SubFade 1 0 10"}, {}});
    services_.fadeActiveB = true;
    // 30 frames are passed on as 0.5, which is 30 / 60.
    Check({"fade in on channel B", {{22, 0, 30}}, {"SubFade 0 0.5 10"}, {}});
}

TEST_F(EventCommandTest, MarkersMessagesEffectsAndFlags) {
    services_.talks[0] = {};
    // Cell (0, 0) is marked at its middle, 250 by 250, with 536 for no unit, while the flash
    // carries the monster's z of 500 and its slot 100.
    const Case cases[] = {
        {"cell marker", {{102, 0, 0, 1, 3}}, {"Marker 3 250 250 536"}, {}},
        {"flash at the monster", {{99, 1, 5, 0, 0}}, {"Flash 0 500 100"}, {}},
        {"clear marker", {{104, 15}}, {"ClearMarker 15"}, {}},
        {"clear marker past 15", {{104, 16}}, {}, {"ClearMarker 16"}},
        {"battle message", {{121, 7}}, {"Panel text"}, {}},
        {"message with a name", {{122, 5, 3}}, {"Panel Beware Aren!"}, {}},
        {"notice", {{33, 4}}, {"Notice 1 4"}, {}},
        {"condition on the partner", {{137, 9, 1}}, {"AddCondition 1 9"}, {}},
        {"condition off the player", {{136, 9, -1}}, {"RemoveCondition 0 9"}, {}},
        {"crowd actors near the monster", {{48, 1, 5, 300}}, {}, {"CrowdActor 100"}},
    };
    for (const Case& k : cases) Check(k);

    // Two effects of one id: each stop takes the first kept one only.
    RunScript({{85, 40, 1, 2, 3}, {85, 40, 4, 5, 6}, {87, 40, -1}});
    EXPECT_TRUE(services_.Called("StopEffect 40 1"));
    EXPECT_EQ(mgr().m_effects.GetCount(), 1);
    mgr().ResetRunState(); // the end of a script stops the one kept
    EXPECT_EQ(mgr().m_effects.GetCount(), 0);

    RunScript({{84, 0}});
    // 0x3C is bits 2 to 5: operand 0 sets all four and operand 2 clears them again.
    EXPECT_EQ(mgr().m_displayFlags & 0x3Cu, 0x3Cu);
    RunScript({{84, 2}});
    EXPECT_EQ(mgr().m_displayFlags & 0x3Cu, 0u);
    RunScript({{84, -1}, {124, 256 + 7}});
    // Compared as a whole value: bits 2 and 7 are set and bits 3 to 5 are not.
    EXPECT_EQ(mgr().m_displayFlags, 0x84u);
    RunScript({{110, 0}});
    // The flag is read after the masks are applied, so this call has to come before the check.
    env_.ApplyFlagMasks();
    EXPECT_TRUE(env_.IsBattleFlagSet(28));
}

TEST_F(EventCommandTest, VisibilityAndHaltingBySide) {
    // On the same side as the monster, so hiding that side must pass this slot over.
    Place(490, CUnitKey::Make(20, 0), 0.0f, 0.0f, 1);
    RunScript({{40, 0, 1}});
    // 0x4000 is the bit for a hidden unit and 0x2000, further down, the one for a halted unit.
    EXPECT_EQ(battle().GetArmy(100).GetFlags() & 0x4000u, 0x4000u); // the other side hidden
    EXPECT_EQ(battle().GetArmy(0).GetFlags() & 0x4000u, 0u);
    EXPECT_EQ(battle().GetArmy(490).GetFlags() & 0x4000u, 0u); // characters' slots untouched
    RunScript({{41, 1, 0}});
    EXPECT_EQ(battle().GetArmy(100).GetFlags() & 0x2000u, 0x2000u);
    EXPECT_EQ(battle().GetArmy(0).GetFlags() & 0x2000u, 0u);
    // Hide around the player, then show the player again.
    RunScript({{52, 600, -1}});
    // The monster at distance 500 is inside the radius of 600.
    EXPECT_EQ(battle().GetArmy(100).GetFlags() & 0x4000u, 0x4000u);
    EXPECT_EQ(battle().GetArmy(0).GetFlags() & 0x4000u, 0u);
    EXPECT_EQ(battle().GetArmy(1).GetFlags() & 0x4000u, 0u); // 1000 away
    // A party member stays hidden while battle flag 5 holds.
    battle().GetArmy(0).SetFlags(0x4000);
    env_.SetFlags(1ull << 5);
    RunScript({{64, 1}});
    EXPECT_EQ(battle().GetArmy(0).GetFlags() & 0x4000u, 0x4000u);
}

// Registers 0 to 7 offer eight members, and the operand 8 names the register that holds unit 300.
// The logged 7 shows that the eighth member is left out.
TEST_F(EventCommandTest, ActorGroupTakesTheFirstSevenFromTheRegisters) {
    for (std::uint32_t i = 0; i < 8; ++i) {
        Place(200 + i, CUnitKey::Make(14, 2), 0.0f, 0.0f, 1);
        mgr().m_registers[i] = 200 + i;
    }
    Place(300, CUnitKey::Make(14, 2), 0.0f, 0.0f, 1);
    // The registers live through the request only while no reset comes between.
    EventScriptWriter w;
    w.Command(113, {8});
    w.WaitTime(5);
    Load(w);
    ASSERT_TRUE(mgr().RequestScript(0, 0, 0xFFFFFFFFu));
    mgr().Update();
    // Filled again after the update that begins the script and before the one that runs command
    // 113, which reads them.
    for (std::uint32_t i = 0; i < 8; ++i) mgr().m_registers[i] = 200 + i;
    mgr().m_registers[8] = 300;
    mgr().Update();
    EXPECT_TRUE(services_.Called("FormGroup 300 7"));

    // Six members are too few: the group is cleared.
    services_.calls.clear();
    mgr().ResetRunState();
    env_.SetFlags(0);
    EventScriptWriter v;
    v.Command(113, {8});
    v.WaitTime(5);
    Load(v);
    ASSERT_TRUE(mgr().RequestScript(0, 0, 0xFFFFFFFFu));
    mgr().Update();
    // Only six are filled. Registers 6 and 7 must no longer hold 206 and 207 from the first run,
    // or seven members would be found again.
    for (std::uint32_t i = 0; i < 6; ++i) mgr().m_registers[i] = 200 + i;
    mgr().m_registers[8] = 300;
    mgr().Update();
    EXPECT_FALSE(services_.Called("FormGroup 300 6"));
    // A first entry of -1 marks the group as empty.
    EXPECT_EQ(mgr().m_actorGroup[0], -1);
}

TEST_F(EventCommandTest, AnswerResultGoesToTheParagraphs) {
    RunScript({{133}});
    EXPECT_EQ(services_.paragraphValues[0], 1);
    EventScriptWriter w;
    // No wait follows the command, so the script also ends in the update that runs it.
    w.Command(133);
    Load(w);
    env_.SetFlags(0);
    mgr().ResetRunState();
    ASSERT_TRUE(mgr().RequestScript(0, 0, 0xFFFFFFFFu));
    mgr().Update();
    // Set after the beginning update, so the start of the script cannot overwrite it. An answer of
    // 1 is written as 2; without one, the run above wrote 1.
    mgr().m_answer = 1;
    mgr().Update();
    // The command wrote 2; the end of the script wrote the same no.
    EXPECT_EQ(services_.paragraphValues[0], 2);
}

TEST_F(EventCommandTest, MoviesPlayNowOrQueueForTheScene) {
    RunScript({{24, 7}});
    EXPECT_TRUE(services_.Called("Movie 7"));
    services_.backRead = true;
    // With backRead on, movie 8 goes to the environment's request queue instead of playing. Movie
    // 70 is refused, so the queue holds one request.
    RunScript({{24, 8}, {24, 70}});
    EXPECT_FALSE(services_.Called("Movie 8"));
    ASSERT_EQ(env_.GetRequestCount(), 1u);
    EXPECT_EQ(env_.PopRequest().movie, 8);
}

} // namespace

namespace {

TEST_F(EventCommandTest, ManagerFlagsTrackedObjectsAndTheLastUnitCommands) {
    // Idle motions are added for the monster (1, 5) and the partner (0, 11). Command 112 then
    // takes the monster's away, which leaves unit 11.
    RunScript({{130}, {132}, {92, -1}, {111, 1, 5, 9, 0, 1}, {111, 0, 11, 8, 4, 1}, {112, 1, 5}});
    EXPECT_EQ(mgr().m_campFlag, 1);
    EXPECT_EQ(mgr().m_keepEventUnits, 1);
    EXPECT_EQ(mgr().m_tracked.object, &battle().GetArmy(0));
    EXPECT_EQ(mgr().m_tracked.enabled, 0);
    ASSERT_EQ(mgr().m_idleMotions.GetCount(), 1);
    EXPECT_EQ(mgr().m_idleMotions.Get(0).unitId, 11u);
    RunScript({{94, 10, 20, 30, 1}});
    // Tracking a fixed point drops the unit pointer, so object and position are not both in use.
    EXPECT_EQ(mgr().m_tracked.object, nullptr);
    EXPECT_EQ(mgr().m_tracked.position.z, 30.0f);
    EXPECT_EQ(mgr().m_tracked.enabled, 1);

    // A waypoint joins the last track only while it holds 1..19.
    RunScript({{80, 1000, 0, 3000}, {108, 0, 0, 0}});
    ASSERT_EQ(mgr().m_moveTracks.GetCount(), 1);
    // Walk command 80 leaves a track of one waypoint; 108 adds the second, which starts where the
    // first walk ended, at z 3000.
    EXPECT_EQ(mgr().m_moveTracks[0].count, 2u);
    EXPECT_EQ(mgr().m_moveTracks[0].waypoints[1].start.z, 3000.0f);
    RunScript({{108, 0, 0, 0}});
    // With no track to join, command 108 does nothing and makes none.
    EXPECT_EQ(mgr().m_moveTracks.GetCount(), 0);

    // The flag byte of 134 clears bit 58 when set (-1 is 1) and sets it when 0.
    RunScript({{134, 1, 5, 0}});
    EXPECT_NE(battle().GetArmy(100).GetFlags() & (1ull << 58), 0u);
    RunScript({{134, 1, 5, -1}});
    EXPECT_EQ(battle().GetArmy(100).GetFlags() & (1ull << 58), 0u);

    // The sound of the script stops with 140; the register's unit leaves with 127.
    RunScript({{3, 1, 1}, {140}});
    EXPECT_TRUE(services_.Called("StopSE 65536"));
    EXPECT_EQ(mgr().m_soundHandle, 0u);
    mgr().m_registers[2] = 100;
    EventScriptWriter w;
    w.Command(127, {2});
    w.WaitTime(1000);
    Load(w);
    mgr().ResetRunState();
    ASSERT_TRUE(mgr().LoadScript(0));
    // The state is set by hand and RunCommands called directly, skipping the request and the
    // updates. The register is filled after the reset and the load, so command 127 finds unit 100
    // in it.
    mgr().m_runState = CGossipEventMgr::kRunning;
    mgr().m_registers[2] = 100;
    mgr().RunCommands();
    EXPECT_TRUE(services_.Called("Remove 100"));
    // 536 means no unit, so the register does not go on naming the one removed.
    EXPECT_EQ(mgr().m_registers[2], 536u);
}

TEST_F(EventCommandTest, PooledEffectsAreNotKeptAndOnlyLowIdsStopAtTheEnd) {
    services_.pooled = true;
    RunScript({{85, 40, 0, 0, 0}, {86, 41, 5, 0, 0}, {139, 42, 0, 0, 0, 50}});
    EXPECT_FALSE(services_.Called("Effect 40 0 0 0"));
    EXPECT_TRUE(services_.Called("PooledEffect 41 5"));
    EXPECT_EQ(mgr().m_effects.GetCount(), 0);
    services_.pooled = false;
    // The scale operand is a percentage: 200 is passed on as 2. With the pool off, both effects
    // are kept.
    RunScript({{138, 2861, 0, 0, 0, 200}, {85, 7, 0, 0, 0}});
    EXPECT_TRUE(services_.Called("EffectScaled 2861 2"));
    ASSERT_EQ(mgr().m_effects.GetCount(), 2);
    // Cleared so that the log holds only the stops made by the reset: effect 7 is stopped, 2861 is
    // left to run.
    services_.calls.clear();
    mgr().ResetRunState();
    EXPECT_TRUE(services_.Called("StopEffect 7 0"));
    EXPECT_FALSE(services_.Called("StopEffect 2861 0"));
}

TEST_F(EventCommandTest, TheSkipDialogDrawsOnLayerZeroAndGivesTheLayerBack) {
    // Remembers whether the list was missing, so that the test destroys only a list it made
    // itself.
    const bool made = CPrimDrawList::Get() == nullptr;
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    list->SetDefaultLayer(3);
    mgr().DrawSkipDialog();
    EXPECT_EQ(list->GetDefaultLayer(), 3u);
    list->SetDefaultLayer(9);
    mgr().DrawSkipDialog();
    EXPECT_EQ(list->GetDefaultLayer(), CPrimDrawList::kNoLayer);
    if (made) CPrimDrawList::Destroy();
}

} // namespace
