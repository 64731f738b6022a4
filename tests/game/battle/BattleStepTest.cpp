// The battle world's start and step around the units: the starting units and the party
// beside its leader, the spawn and respawn points and what an area's change of hands
// does to them, the party's contact, the stuck units, scenario 190, freezing, and the
// seat's respawn list, gauge request and experience.
#include "game/battle/ArmySpawn.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BattleStop.h"
#include "game/data/Archive.h"
#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/GameSaveData.h"
#include "source/system/Random.h"
#include "tests/game/battle/BattlePlayersFixture.h"
#include "tests/game/battle/BattleStateHash.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tools/fixtures/BattleSetupWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <string>

namespace {

// Drives the battle world through its start, single parts of its step and its retry, and checks
// the unit slots, party places, points and seat values that come out. The helpers write scenario
// records, placements, party members and field areas straight into the world and the environment;
// a case then calls one step of the world or the seat and reads the result back. Two fixtures
// build on this one, adding a stage with anchored points and the tables for levels. The last case
// runs a whole battle twice from one seed and compares the hashes. Services, parameter words and
// data tables are global, so each case loads what it needs.
class BattleStepTest : public BattlePlayersTest {
protected:
    // The services pointer names a local of the case, so it is dropped here along with the
    // scenario table. Destroy also runs after cases that did not create the table.
    void TearDown() override {
        SetBattleServices(nullptr);
        CAllBtlSnFixData::Destroy();
        BattlePlayersTest::TearDown();
    }
    static CUnitTypeManager& Types() { return *CUnitTypeManager::GetInstance(); }
    // The scenario table holds scenario 1, so the party may join its leader.
    void AddScenarioRecord(std::int16_t guest0 = -1, std::int16_t guest1 = -1) {
        CAllBtlSnFixData::Create();
        CBtlSnFixData scenario{};
        scenario.Reset();
        scenario.id = 1;
        scenario.type = 1;
        scenario.guestFamilyIds[0] = guest0;
        scenario.guestFamilyIds[1] = guest1;
        // ASSERT_TRUE leaves only this helper when it fails. The case goes on, already marked as
        // failed.
        ASSERT_TRUE(fixtures::ReadInto(*CAllBtlSnFixData::GetInstance(), fixtures::WriteRecord(scenario)));
    }
    S_PLACEMENT_RECORD& Placement(std::uint32_t i) { return m_world->GetScenarioObjects().placements[i]; }
    // Record i names army slot i, so the number a case passes here is also the slot it looks at
    // after the placement.
    void SetPlacement(std::uint32_t i, const CUnitKey& key, std::int32_t side, Vector4 at, float direction = 0.0f) {
        S_PLACEMENT_RECORD& record = Placement(i);
        record.unitSlot = i;
        record.key = key;
        record.side = side;
        record.position = at;
        record.direction = direction;
        record.valueA = -1;
    }
    void SetPartyRecord(std::uint32_t m, const CUnitKey& key) {
        // The set-up is copied, changed in one party record and handed back whole, so members set
        // by earlier calls stay.
        S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
        setup.party[m].key = key;
        m_env.SetScenarioSetupUnchecked(setup);
    }
    // Player 0 on side 0 with the unit of the slot in party place 0.
    CArmy& PlaceParty(std::uint32_t slot, Vector4 at) {
        const CUnitKey key = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
        // A case may place the party twice, as the scenario 190 one does, so the type is added
        // only the first time.
        if (Types().FindUnitType(key) == nullptr) AddType(key, 500);
        CArmy& unit = Place(slot, key, 0, at);
        MakePlayer(slot);
        m_world->SetPartyUnitSlot(0, slot);
        return unit;
    }
    // Columns [from, to) of the field belong to the area (both halves of each cell).
    void SetColumnsArea(std::uint32_t from, std::uint32_t to, std::uint8_t area, std::uint8_t kind) {
        // The struct is held by value, but its cells and areas are the world's own, so these
        // writes change the field that the units are located on. A column is 500 wide: column 10
        // starts at x 5000.
        SFieldTables field = m_world->GetFieldTables();
        for (std::uint32_t row = 0; row < field::kCells; ++row) {
            for (std::uint32_t column = from; column < to; ++column) {
                field.cells[FieldRecordIndex(column, row)].bytes[0] = area;
                field.cells[FieldRecordIndex(column, row)].bytes[1] = area;
            }
        }
        field.areas[area].state = 0;
        // In these cases kind 1 is ground held by the player's side and kind 2 ground held by
        // others.
        field.areas[area].kind = kind;
    }
    // Height is ignored, and the 0.01 of slack absorbs the rounding of a turned offset. A case
    // that cares about the last bit of a float has to compare exactly instead.
    static bool Near(const Vector4& v, float x, float z) { return std::fabs(v.x - x) < 0.01f && std::fabs(v.z - z) < 0.01f; }
};

// Records are taken in order, and the first one whose key carries party byte 0 on side 0 becomes
// the leader. Record 11 qualifies as well but comes later, so it stands on the field as an
// ordinary unit outside the party.
TEST_F(BattleStepTest, TheFirstControlledPlacementLeadsAndThePartyStandsAtItsTurnedOffsets) {
    AddScenarioRecord();
    const CUnitKey leader = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    const CUnitKey second = CUnitKey::Make(7, CUnitKey::kFamilyMember, 0);
    const CUnitKey member1 = CUnitKey::Make(4, CUnitKey::kFamilyMember, 1);
    const CUnitKey member3 = CUnitKey::Make(6, CUnitKey::kFamilyMember, 3);
    const CUnitKey enemy = CUnitKey::Make(120, CUnitKey::kEnemyMonster);
    const CUnitKey helper = CUnitKey::Make(121, CUnitKey::kEnemyMonster);
    for (const CUnitKey& key : {leader, second, member1, member3, enemy, helper}) AddType(key, 100);
    SetPlacement(0, enemy, 1, {3000.0f, 0.0f, 3000.0f, 1.0f});
    SetPlacement(5, enemy, 1, {3000.0f, 0.0f, 3100.0f, 1.0f});   // records 4..9 are never placed
    SetPlacement(10, leader, 0, {1000.0f, 0.0f, 1000.0f, 1.0f}, 1.5707964f);
    SetPlacement(11, second, 0, {1500.0f, 0.0f, 1000.0f, 1.0f}); // a party byte again, but not first
    SetPlacement(12, enemy, 2, {3000.0f, 0.0f, 3200.0f, 1.0f});  // no side
    SetPlacement(13, helper, 0, {2000.0f, 0.0f, 2000.0f, 1.0f});
    SetPartyRecord(1, member1);
    SetPartyRecord(3, member3); // member 2's record is empty: skipped

    m_world->PlaceStartingUnits();
    EXPECT_TRUE(m_world->GetArmy(0).IsActive());
    EXPECT_FALSE(m_world->GetArmy(5).IsActive());
    EXPECT_FALSE(m_world->GetArmy(12).IsActive());
    EXPECT_TRUE(m_world->GetArmy(11).IsActive());
    EXPECT_EQ(m_world->GetPartyMemberCount(), 3u);
    EXPECT_EQ(m_world->GetPartyUnitSlot(0), 10u);
    // A member's army slot is the number of its set-up record, while the party places are filled
    // without gaps. With record 2 empty, record 3 keeps slot 3 but moves up to place 2.
    EXPECT_EQ(m_world->GetPartyUnitSlot(1), 1u);
    EXPECT_EQ(m_world->GetPartyUnitSlot(2), 3u);
    // The lookup goes by family number: family 3 is the leader's, and the leader stands in slot
    // 10.
    EXPECT_EQ(m_world->GetFamilyUnitSlot(3), 10u);
    EXPECT_EQ(Player().GetUnitSlot(), 10u);
    EXPECT_EQ(Player().GetSide(), 0);
    EXPECT_TRUE(Player().HasPartyUnit(10));
    EXPECT_TRUE(Player().HasPartyUnit(1));
    EXPECT_TRUE(Player().HasPartyUnit(3));
    EXPECT_FALSE(Player().HasPartyUnit(11));
    // Facing +x (a quarter turn), member 1's (-200, -60) is (-60, +200) and member 3's
    // (-100, -100) is (-100, +100).
    EXPECT_TRUE(Near(m_world->GetArmy(1).GetPosition(), 940.0f, 1200.0f));
    // The turned offset is added to the leader's (1000, 1000): 1000 - 100 = 900 and 1000 + 100 =
    // 1100. A quarter turn takes (x, z) to (z, -x).
    EXPECT_TRUE(Near(m_world->GetArmy(3).GetPosition(), 900.0f, 1100.0f));
    EXPECT_FLOAT_EQ(m_world->GetArmy(1).GetDirection(), 1.5707964f);
    // Only the ordinary unit fighting on the party's side is marked.
    EXPECT_NE(m_world->GetArmy(13).GetFlags() & (1ull << 18), 0u);
    // Slot 0 misses the mark by its side, and slot 10 by being a party unit although its side is
    // right.
    EXPECT_EQ(m_world->GetArmy(0).GetFlags() & (1ull << 18), 0u);
    EXPECT_EQ(m_world->GetArmy(10).GetFlags() & (1ull << 18), 0u);
}

TEST_F(BattleStepTest, PartyMembersTheScenarioListsAsGuestsTakeTheirGuestSlots) {
    // The guests are listed in the opposite order to the party, so a mix-up of guest place and
    // party place would show.
    AddScenarioRecord(6, 4);
    const CUnitKey leader = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    const CUnitKey member1 = CUnitKey::Make(4, CUnitKey::kFamilyMember, 1);
    const CUnitKey member2 = CUnitKey::Make(5, CUnitKey::kFamilyMember, 2);
    const CUnitKey member3 = CUnitKey::Make(6, CUnitKey::kFamilyMember, 3);
    for (const CUnitKey& key : {leader, member1, member2, member3}) AddType(key, 100);
    SetPlacement(10, leader, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    SetPartyRecord(1, member1);
    SetPartyRecord(2, member2);
    SetPartyRecord(3, member3);
    // 536 stands for no unit, here and in the party places.
    EXPECT_EQ(m_world->GetGuestUnitSlot(0), 536u);
    m_world->PlaceStartingUnits();
    EXPECT_EQ(m_world->GetGuestUnitSlot(0), 3u); // family 6
    EXPECT_EQ(m_world->GetGuestUnitSlot(1), 1u); // family 4
    // Family 5 is in the party but not on the guest list, so member 2 takes no guest place and the
    // third stays empty.
    EXPECT_EQ(m_world->GetGuestUnitSlot(2), 536u);
}

TEST_F(BattleStepTest, TheRegroupGathersThePartyAtItsOffsetsOnThePlayersAreaOnly) {
    // Words 77 and 78 are the x and z of the first offset, 79 and 80 those of the second: (100, 0)
    // and (0, 200). The unit in party place 3 gets the second one, because place 2 is empty.
    LoadParameterWordsForTest({{{1, 77}, 100}, {{1, 78}, 0}, {{1, 79}, 0}, {{1, 80}, 200}});
    const CUnitKey key = CUnitKey::Make(4, CUnitKey::kFamilyMember, 1);
    AddType(key, 100);
    CArmy& player = PlaceParty(0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Place(1, key, 0, {3000.0f, 0.0f, 3000.0f, 1.0f});
    Place(2, key, 0, {3000.0f, 0.0f, 3500.0f, 1.0f});
    m_world->SetPartyUnitSlot(1, 1);
    m_world->SetPartyUnitSlot(2, 536); // an empty place counts no offset
    m_world->SetPartyUnitSlot(3, 2);
    struct Case {
        float yaw;
        bool keep;
        float x1, z1, x2, z2;
    };
    // Turned a quarter, (100, 0) is (0, -100) and (0, 200) is (200, 0).
    const Case cases[] = {{0.0f, false, 5100.0f, 5000.0f, 5000.0f, 5200.0f},
                          {1.5707964f, false, 5000.0f, 4900.0f, 5200.0f, 5000.0f}};
    for (const Case& c : cases) {
        RegroupParty({5000.0f, 0.0f, 5000.0f, 1.0f}, c.yaw, c.keep);
        EXPECT_TRUE(Near(m_world->GetArmy(1).GetPosition(), c.x1, c.z1)) << c.yaw;
        EXPECT_TRUE(Near(m_world->GetArmy(2).GetPosition(), c.x2, c.z2)) << c.yaw;
        EXPECT_FLOAT_EQ(m_world->GetArmy(2).GetDirection(), c.yaw);
    }
    EXPECT_TRUE(Near(player.GetPosition(), 1000.0f, 1000.0f)); // the player stays
    // The camera's focus goes to the gathering point even though the player's unit is not moved
    // there.
    EXPECT_TRUE(Near(m_ai->GetCameraFocus(), 5000.0f, 5000.0f));
    // Columns from 10 on (x 5000 and beyond) are another area: member 1's point there
    // becomes the player's own unless the points are kept.
    SetColumnsArea(10, field::kCells, 1, 1);
    // The area test compares each member's point with the area of the player's unit, so that is
    // fixed at 0 by hand.
    player.SetAreaIndex(0);
    // Member 1's point is 4950 + 100 = 5050, in column 10 and so in area 1. Member 2's point keeps
    // x 4950, column 9, and is still on the player's ground.
    RegroupParty({4950.0f, 0.0f, 3000.0f, 1.0f}, 0.0f, false);
    EXPECT_TRUE(Near(m_world->GetArmy(1).GetPosition(), 1000.0f, 1000.0f));
    EXPECT_TRUE(Near(m_world->GetArmy(2).GetPosition(), 4950.0f, 3200.0f));
    RegroupParty({4950.0f, 0.0f, 3000.0f, 1.0f}, 0.0f, true);
    EXPECT_TRUE(Near(m_world->GetArmy(1).GetPosition(), 5050.0f, 3000.0f));
}

TEST_F(BattleStepTest, TheOffsetsStandOneStepPastTheirRoundNumbers) {
    AddScenarioRecord();
    const CUnitKey leader = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    const CUnitKey member1 = CUnitKey::Make(4, CUnitKey::kFamilyMember, 1);
    const CUnitKey member2 = CUnitKey::Make(5, CUnitKey::kFamilyMember, 2);
    for (const CUnitKey& key : {leader, member1, member2}) AddType(key, 100);
    // Small coordinates are chosen because the spacing of floats grows with their size. Near 1000
    // a difference this small would be rounded away.
    SetPlacement(10, leader, 0, {300.0f, 0.0f, 100.0f, 1.0f});
    SetPartyRecord(1, member1);
    SetPartyRecord(2, member2);
    m_world->PlaceStartingUnits();
    // Unturned: 100 - 60.000004 and 300 + 120.00001, not 40 and 420.
    EXPECT_EQ(m_world->GetArmy(1).GetPosition().z, 39.999996f);
    // Between 32 and 64 floats lie 2^-18 apart, and 39.999996 is the one directly below 40. Near
    // would accept both, so the comparison is exact.
    EXPECT_NE(m_world->GetArmy(1).GetPosition().z, 40.0f);
    EXPECT_EQ(m_world->GetArmy(2).GetPosition().x, 420.00001f);
    // This offset is exactly -80: 100 - 80 = 20, with no extra step.
    EXPECT_EQ(m_world->GetArmy(2).GetPosition().z, 20.0f);
}

TEST_F(BattleStepTest, WithoutAControlledPlacementThereIsNoLeaderAndNoParty) {
    AddScenarioRecord();
    const CUnitKey outsider = CUnitKey::Make(3, CUnitKey::kFamilyMember, 2); // party byte 2: nobody's
    AddType(outsider, 100);
    AddType(CUnitKey::Make(4, CUnitKey::kFamilyMember, 1), 100);
    SetPlacement(10, outsider, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // A valid member record is present, so only the missing leader can keep member 1 off the field
    // and the count at 0.
    SetPartyRecord(1, CUnitKey::Make(4, CUnitKey::kFamilyMember, 1));
    m_world->PlaceStartingUnits();
    // The party byte decides only who leads. The unit itself is placed like the others.
    EXPECT_TRUE(m_world->GetArmy(10).IsActive());
    EXPECT_EQ(m_world->GetPartyMemberCount(), 0u);
    EXPECT_FALSE(m_world->GetArmy(1).IsActive());
    EXPECT_EQ(Player().GetUnitSlot(), CBattlePlayer::kNoSlot);
}

TEST_F(BattleStepTest, ARetryPlacesTheStartingUnitsAgainAndTheLeadersSeatTakesItsUnitBack) {
    const CUnitKey leader = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    const CUnitKey enemy = CUnitKey::Make(120, CUnitKey::kEnemyMonster);
    AddType(leader, 100);
    AddType(enemy, 100);
    SetPlacement(10, leader, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    SetPlacement(11, enemy, 1, {3000.0f, 0.0f, 3000.0f, 1.0f});
    m_world->Setup();
    ASSERT_EQ(Player().GetUnitSlot(), 10u);
    // One unit is killed and another moved away, so the retry has to bring back both life and
    // position.
    m_world->GetArmy(11).KillNow();
    m_world->GetArmy(10).SetPosition({9000.0f, 0.0f, 9000.0f, 1.0f});
    // Either way of being gone will do: taken off the field, or still there but dead.
    ASSERT_FALSE(m_world->GetArmy(11).IsActive() && m_world->GetArmy(11).IsAlive());

    m_world->Restart();
    EXPECT_TRUE(m_world->GetArmy(11).IsAlive());
    EXPECT_TRUE(Near(m_world->GetArmy(10).GetPosition(), 1000.0f, 1000.0f));
    EXPECT_EQ(Player().GetUnitSlot(), 10u);
    EXPECT_EQ(Player().GetSide(), 0);
    // No scenario record was added in this case, and the leader still counts as a party of one.
    EXPECT_EQ(m_world->GetPartyMemberCount(), 1u);
}

// The scene's paragraph rules as a retry asks for them: what was asked, in order, and
// where the leader stood when the start-up rules ran.
class RetryParagraphServices final : public IBattleServices {
public:
    void ReloadParagraphs() override { calls += "reload "; }
    void RunStartupParagraphs() override {
        calls += "startup ";
        const CBattle* world = CBattle::GetInstance();
        // Slot 10 is fixed here, so a case that uses these services has to place its leader with
        // record 10.
        leaderAtStartup = world != nullptr ? world->GetArmyOrNull(10) : nullptr;
        // The position is copied during the call. Read after Restart had returned, it would be the
        // placed one whichever came first, the rules or the units.
        if (leaderAtStartup != nullptr) at = leaderAtStartup->GetPosition();
    }
    std::string calls;
    const CArmy* leaderAtStartup = nullptr;
    Vector4 at{};
};

// A retry files the battle's rules again and runs the start-up ones on the field placed
// anew: without it the battle fought again has no opening talk, no messages and no rule
// that ends it.
TEST_F(BattleStepTest, ARetryReloadsTheParagraphsAndRunsTheStartUpRulesOnceTheUnitsStandAgain) {
    const CUnitKey leader = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    AddType(leader, 100);
    SetPlacement(10, leader, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    RetryParagraphServices rules;
    SetBattleServices(&rules);
    m_world->Setup();
    // The first start runs the start-up rules without a reload. The reload belongs to the retry
    // alone.
    EXPECT_EQ(rules.calls, "startup ");
    m_world->GetArmy(10).SetPosition({9000.0f, 0.0f, 9000.0f, 1.0f});
    rules.calls.clear();

    m_world->Restart();
    EXPECT_EQ(rules.calls, "reload startup ");
    ASSERT_NE(rules.leaderAtStartup, nullptr);
    EXPECT_TRUE(Near(rules.at, 1000.0f, 1000.0f)) << "the start-up rules ran before the units were placed again";
    SetBattleServices(nullptr);
}

TEST_F(BattleStepTest, ARetryPutsTheCellsAreaValuesAndTheAreasLinksBackAsTheStageHadThem) {
    SFieldTables field = m_world->GetFieldTables();
    SFieldCell& open = field.cells[FieldRecordIndex(10, 10)];
    SFieldCell& outside = field.cells[FieldRecordIndex(11, 10)];
    open.bytes[14] = 5;
    open.bytes[17] = 7;
    outside.bytes[10] = 6; // not of this field: left as it is
    outside.bytes[15] = 9;
    S_AREA_LINK& link = field.areas[0].links[0];
    link.neighbour = 1;
    link.baseA[2] = 1; // switchable: open again after the retry
    link.stateA[2] = 0;
    // Each link state is derived from its base value: base 1 gives state 2, base 0 gives state 0.
    // Both states are preset to the other result, so a retry that left them alone would fail.
    link.baseB[0] = 0;
    link.stateB[0] = 2;
    m_world->Restart();
    // The area values go back to 60 whatever they held, here 5 and 7. The cell outside the field
    // keeps its 9.
    EXPECT_EQ(open.bytes[14], 60);
    EXPECT_EQ(open.bytes[17], 60);
    EXPECT_EQ(outside.bytes[15], 9);
    EXPECT_EQ(link.stateA[2], 2);
    EXPECT_EQ(link.stateB[0], 0);
}

// The HUD's popup as a case asks for it.
class PopupServices final : public IBattleServices {
public:
    bool IsPopupDialogShown() const override { return shown; }
    bool shown = false;
};

TEST_F(BattleStepTest, ContactFollowsEveryStepAndTheFirstIsMarkedOnlyIntoSilence) {
    // Word 5 of group 1 is the contact distance.
    LoadParameterWordsForTest({{{1, 5}, 800}});
    PopupServices popup;
    SetBattleServices(&popup);
    CArmy& member = PlaceParty(0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // The party as the placement leaves it: one member.
    SetPlacement(0, member.GetKey(), 0, member.GetPosition());
    m_world->PlaceStartingUnits();
    ASSERT_EQ(m_world->GetPartyMemberCount(), 1u);
    CArmy& enemy = PlaceEnemy(100, 120, {1000.0f, 0.0f, 1900.0f, 1.0f});

    m_world->CheckContact();
    EXPECT_FALSE(m_world->IsInContact()); // 900 apart
    // Now exactly 800 apart, which still counts as contact.
    enemy.SetPosition({1000.0f, 0.0f, 1800.0f, 1.0f});
    popup.shown = true;
    m_world->CheckContact();
    EXPECT_TRUE(m_world->IsInContact());
    EXPECT_FALSE(m_world->HadFirstContact()); // not over the popup
    popup.shown = false;
    m_world->CheckContact();
    EXPECT_TRUE(m_world->HadFirstContact());
    enemy.SetPosition({1000.0f, 0.0f, 5000.0f, 1.0f});
    // Contact is worked out anew by each check and is lost at 4000 apart, while the first-contact
    // mark stays once it is set.
    m_world->CheckContact();
    EXPECT_FALSE(m_world->IsInContact());
    EXPECT_TRUE(m_world->HadFirstContact());
    // Monsters 140 and 143 are in contact wherever they stand.
    PlaceEnemy(101, 140, {60000.0f, 0.0f, 60000.0f, 1.0f});
    m_world->CheckContact();
    EXPECT_TRUE(m_world->IsInContact());
    // Flag 6 holds the check: the flag stays as it was.
    m_world->GetArmy(101).KillNow();
    // With 101 dead and the other enemy 4000 away, a check that ran would clear the contact. It
    // stays true because the check is skipped.
    m_env.SetFlags(1ull << 6);
    m_world->CheckContact();
    EXPECT_TRUE(m_world->IsInContact());
}

TEST_F(BattleStepTest, OneToThreeStuckUnitsGiveUpTheirTargetsButAFullListIsLeftAlone) {
    LoadParameterWordsForTest({{{1, 6}, 30}});
    for (std::uint32_t slot = 100; slot < 104; ++slot) {
        PlaceEnemy(slot, 120, {1000.0f + static_cast<float>(slot), 0.0f, 1000.0f, 1.0f});
        m_ai->GetArmy(slot)->m_flags |= 1u;
        // Slot 7 is just a target other than 536, so a target given up can be told from one left
        // alone.
        m_ai->GetArmy(slot)->SetTargetDirect(7);
    }
    ASSERT_TRUE(m_world->AddStuckUnit(100));
    ASSERT_TRUE(m_world->AddStuckUnit(101));
    m_world->UpdateStuckUnits();
    for (const std::uint32_t slot : {100u, 101u}) {
        EXPECT_NE(m_world->GetArmy(slot).GetFlags() & (1ull << 7), 0u) << slot;
        EXPECT_EQ(m_ai->GetArmy(slot)->m_targetSlot, 536u) << slot;
    }
    EXPECT_EQ(m_ai->GetArmy(102)->m_targetSlot, 7u);

    // The first update left 100 and 101 on the list, so these two make it four entries, a full
    // list. Had the update emptied it, two entries would give up their targets as before.
    ASSERT_TRUE(m_world->AddStuckUnit(102));
    ASSERT_TRUE(m_world->AddStuckUnit(103));
    m_world->UpdateStuckUnits();
    EXPECT_EQ(m_world->GetArmy(102).GetFlags() & (1ull << 7), 0u);
    EXPECT_EQ(m_ai->GetArmy(103)->m_targetSlot, 7u);
}

TEST_F(BattleStepTest, EnemiesOutsideTheHeldAreasAreCounted) {
    SetColumnsArea(10, field::kCells, 1, 2); // x >= 5000: held by others
    CArmy& inside = PlaceEnemy(100, 120, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& outside = PlaceEnemy(101, 120, {8000.0f, 0.0f, 1000.0f, 1.0f});
    // The areas are checked first, because the count below means nothing unless the two enemies
    // really stand on different ground.
    ASSERT_EQ(inside.GetAreaIndex(), 0u);
    ASSERT_EQ(outside.GetAreaIndex(), 1u);
    // The count of outside enemies is made by the same update that handles the stuck units, here
    // with no stuck unit listed.
    m_world->UpdateStuckUnits();
    EXPECT_EQ(m_world->GetOutsideEnemyCount(), 1u);
}

TEST_F(BattleStepTest, InScenario190TheEnemiesAIFollowsThePlayerIntoArea7) {
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.scenarioId = 190;
    m_env.SetScenarioSetupUnchecked(setup);
    // Only column 20 is area 7, x 10000 to 10500, and the player stands in the middle of it at
    // 10250.
    SetColumnsArea(20, 21, 7, 2);
    CArmy& player = PlaceParty(0, {10250.0f, 0.0f, 1000.0f, 1.0f});
    ASSERT_EQ(player.GetAreaIndex(), 7u);
    PlaceEnemy(100, 120, {3000.0f, 0.0f, 3000.0f, 1.0f});
    PlaceEnemy(101, 120, {3100.0f, 0.0f, 3000.0f, 1.0f});
    m_ai->GetArmy(100)->m_flags = 1u;
    m_ai->GetArmy(101)->m_flags = 1u | (1ull << 19); // kept out of it
    m_world->UpdateScenario190();
    EXPECT_NE(m_ai->GetArmy(100)->m_flags & (1ull << 22), 0u);
    EXPECT_EQ(m_ai->GetArmy(101)->m_flags & (1ull << 22), 0u);
    // The same slot is placed again on area 0. The next update then has to take bit 22 back from
    // the enemy that had it.
    PlaceParty(0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    m_world->UpdateScenario190();
    EXPECT_EQ(m_ai->GetArmy(100)->m_flags & (1ull << 22), 0u);
}

TEST_F(BattleStepTest, FreezingStopsEveryUnitButThePlayersAndUnfreezingFreesThem) {
    CArmy& player = PlaceParty(0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& enemy = PlaceEnemy(100, 120, {2000.0f, 0.0f, 1000.0f, 1.0f});
    m_world->FreezeNonPlayerUnits();
    // Bits 13 and 14 make up the freeze, and both have to be set, so the masked value is compared
    // rather than tested for non-zero.
    EXPECT_EQ(enemy.GetFlags() & 0x6000u, 0x6000u);
    EXPECT_EQ(player.GetFlags() & 0x6000u, 0u);
    m_world->UnfreezeNonPlayerUnits(32, nullptr);
    EXPECT_EQ(enemy.GetFlags() & 0x6000u, 0u);
    // Back at a respawn point (31 or less), the party gathers there around the player.
    LoadParameterWordsForTest({{{1, 77}, 100}, {{1, 78}, 0}});
    // The member holds party place 1, so it gets the first offset, (100, 0).
    CArmy& member = Place(1, player.GetKey(), 0, {3000.0f, 0.0f, 3000.0f, 1.0f});
    m_world->SetPartyUnitSlot(1, 1);
    const Vector4 point = {2000.0f, 0.0f, 2500.0f, 1.0f};
    // With 32 the point is ignored even though one is given. With 31 the same point gathers the
    // party, at 2000 + 100 = 2100 and 2500.
    m_world->UnfreezeNonPlayerUnits(32, &point);
    EXPECT_TRUE(Near(member.GetPosition(), 3000.0f, 3000.0f));
    m_world->UnfreezeNonPlayerUnits(31, &point);
    EXPECT_TRUE(Near(member.GetPosition(), 2100.0f, 2500.0f));
}

// Adds a stage whose area 3 starts in other hands, with a guard, a spawn and a respawn anchor on
// it and a scenario entry for each. One change of the area group's kind can then be followed
// through all three sorts of point.
class BattleAreaStepsTest : public BattleStepTest {
protected:
    // Area 3 covers columns 20..29 (x 10000..15000); the stage's anchors stand in it,
    // one respawn anchor stands in area 0.
    void SetUp() override {
        BattleStepTest::SetUp();
        SetColumnsArea(20, 30, 3, 2);
        fixtures::AreaGroupWriter groups;
        // The cases change the ground through group 4, whose only member is area 3.
        groups.Group(4, {3});
        // An anchor's first number pairs it with its scenario entry: guard 2 with arms[2], spawn 5
        // with spawnPoints[5], respawn 1 and 2 with the same rows of table9. An anchor's last
        // number is its angle in degrees.
        groups.GuardAnchor(2, 12000, 0, 4000, 90);
        groups.SpawnAnchor(5, 12500, 100, 4000, 0);
        groups.RespawnAnchor(1, 13000, 0, 4000, 180);
        groups.RespawnAnchor(2, 2000, 0, 2000, 0);
        const fixtures::Bytes table = groups.Build();
        ASSERT_TRUE(m_world->LoadAreaGroupBytes(table.data(), table.size()));
        S_SCENARIO_OBJECTS& objects = m_world->GetScenarioObjects();
        objects.arms[2] = {2, 0, 1};
        objects.spawnPoints[5].index = 5;
        objects.spawnPoints[5].state = 0;
        objects.spawnPoints[5].enabled = 1;
        objects.table9[1].words[0] = 1;
        objects.table9[1].words[1] = 0;
        objects.table9[2].words[0] = 2;
        objects.table9[2].words[1] = 0;
        AddType(CUnitKey::Make(1, CUnitKey::kArms), 100);
    }
};

TEST_F(BattleAreaStepsTest, TheSetUpPlacesThePointsAtTheirAnchorsAndOnlyHeldGroundIsOpen) {
    m_world->SetUpSpawnPoints();
    m_world->SetUpRespawnPoints();
    const S_SPAWN_POINT* spawn = m_world->GetSpawnPointRecord(5);
    EXPECT_EQ(spawn->index, 5);
    EXPECT_EQ(spawn->kind, 1);
    EXPECT_EQ(spawn->area, 3u);
    EXPECT_FLOAT_EQ(spawn->position.y, 100.0f);
    // An index of -1 marks a spawn point that the scenario does not use.
    EXPECT_EQ(m_world->GetSpawnPointRecord(6)->index, -1);
    const SRespawnPoint* far = m_world->GetRespawnPoint(1);
    // The area comes from where the anchor stands: x 13000 is column 26, inside columns 20 to 29.
    EXPECT_EQ(far->area, 3u);
    // The anchor's 180 degrees are kept as radians.
    EXPECT_FLOAT_EQ(far->angle, 3.1415927f);
    EXPECT_EQ(far->enabled, 0); // area 3 is not the player's
    EXPECT_EQ(m_world->GetRespawnPoint(2)->enabled, 1);
    EXPECT_EQ(m_world->GetRespawnPoint(0)->area, 160u); // table 9 does not list it
}

TEST_F(BattleAreaStepsTest, ATakenAreaBringsItsArmsSpawnAndRespawnPointsAndALostOneTakesThemBack) {
    m_world->SetUpSpawnPoints();
    m_world->SetUpRespawnPoints();
    // Both set-ups have to run before this, since the change of kind acts on the points they have
    // placed.
    ASSERT_TRUE(m_world->SetAreaGroupKind(4, 1));
    // Arms entry n stands in slot 488 + n, so entry 2 is slot 490.
    CArmy& arms = m_world->GetArmy(490);
    EXPECT_TRUE(arms.IsActive());
    EXPECT_TRUE(arms.IsArms());
    EXPECT_EQ(m_world->GetSpawnPointRecord(5)->state, 1);
    EXPECT_EQ(m_world->GetRespawnPoint(1)->enabled, 1);
    EXPECT_EQ(m_world->GetArmy(488).IsActive(), false); // arms entry 0 is unused

    ASSERT_TRUE(m_world->SetAreaGroupKind(4, 2));
    EXPECT_FALSE(arms.IsActive() && arms.IsAlive());
    EXPECT_EQ(m_world->GetRespawnPoint(1)->enabled, 0);
    EXPECT_EQ(m_world->GetRespawnPoint(2)->enabled, 1); // another area's
}

TEST_F(BattleAreaStepsTest, TheRespawnListSkipsItsFirstEntryAndGivesUpItsLastWhenFull) {
    m_world->SetUpRespawnPoints();
    for (std::uint32_t i = 3; i < 9; ++i) {
        SRespawnPoint* point = m_world->GetRespawnPoint(i);
        point->area = 0;
        point->enabled = 1;
    }
    // Point 2 stands in area 0 by its anchor. Moving it out makes point 3 the first candidate.
    m_world->GetRespawnPoint(2)->area = 9; // not area 0 this time
    Player().AddRespawnCandidates(0);
    // Points 3..8 of area 0: the fifth place is taken by each newer point in turn.
    ASSERT_EQ(Player().GetRespawnPointCount(), 5u);
    EXPECT_EQ(Player().GetRespawnPointEntry(0), 3);
    EXPECT_EQ(Player().GetRespawnPointEntry(3), 6);
    EXPECT_EQ(Player().GetRespawnPointEntry(4), 8);
    // Point 3 is met again and skipped because it is already the first entry. With the list full,
    // the second pass leaves the early places as they were.
    Player().AddRespawnCandidates(0); // point 3 is the first entry: never twice
    EXPECT_EQ(Player().GetRespawnPointEntry(0), 3);
    EXPECT_EQ(Player().GetRespawnPointEntry(1), 4);
}

TEST_F(BattleAreaStepsTest, TheSeatComesBackAtAHeldRespawnPointElseItsPlacementElseWhereItStands) {
    m_world->SetUpRespawnPoints();
    // Slot 20 has no placement record yet and no respawn point is listed, so the unit's own
    // position and direction are the answer.
    CArmy& unit = PlaceParty(20, {5000.0f, 0.0f, 6000.0f, 1.0f});
    unit.SetDirection(0.5f);
    Vector4 at;
    float angle = 0.0f;
    ASSERT_TRUE(Player().GetRespawnPosition(&at, &angle));
    EXPECT_TRUE(Near(at, 5000.0f, 6000.0f));
    EXPECT_FLOAT_EQ(angle, 0.5f);

    SetPlacement(20, unit.GetKey(), 0, {7000.0f, 0.0f, 7000.0f, 1.0f}, 1.0f);
    ASSERT_TRUE(Player().GetRespawnPosition(&at, &angle));
    EXPECT_TRUE(Near(at, 7000.0f, 7000.0f));
    EXPECT_FLOAT_EQ(angle, 1.0f);

    // Being enabled is enough for a point to get onto the list. Whether its area is held is
    // decided when the position is asked for, which is why point 1 is counted but passed over for
    // point 2.
    m_world->GetRespawnPoint(1)->enabled = 1; // listed, but area 3 is not held
    Player().AddRespawnCandidates(3);
    Player().AddRespawnCandidates(0);
    ASSERT_EQ(Player().GetRespawnPointCount(), 2u);
    ASSERT_TRUE(Player().GetRespawnPosition(&at, &angle));
    EXPECT_TRUE(Near(at, 2000.0f, 2000.0f));
}

TEST_F(BattleStepTest, TheGaugeIsReleasedByItsButtonOnlyForAFreeUnitWithAFullGauge) {
    // Word 112 of group 2 is the size of a full gauge, so 100 is full and 99 is one short.
    LoadParameterWordsForTest({{{2, 112}, 100}});
    CArmy& unit = PlaceParty(0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // Each row after the first changes one thing from the row that releases the gauge, so a
    // failing name points at the one condition that broke.
    const struct {
        const char* name;
        std::uint64_t buttons;
        std::int32_t gauge;
        std::uint64_t unitFlags;
        bool released;
    } rows[] = {
        {"button with a full gauge", 1ull << 3, 100, 0, true},
        {"no button", 0, 100, 0, false},
        {"button 35 held with it", (1ull << 3) | (1ull << 35), 100, 0, false},
        {"gauge short of its size", 1ull << 3, 99, 0, false},
        {"unit blocked", 1ull << 3, 100, 1ull << 14, false},
        {"unit down", 1ull << 3, 100, 1ull << 3, false},
    };
    for (const auto& row : rows) {
        // Bit 46 stays from a row that released the gauge, and bits 14 and 3 from the rows that
        // block the unit. Without clearing them the first row's release would still show in the
        // second.
        unit.ClearFlags((1ull << 46) | (1ull << 14) | (1ull << 3));
        unit.SetFlags(row.unitFlags);
        unit.SetGauge(row.gauge);
        Player().UpdateGaugeRequest(row.buttons);
        EXPECT_EQ((unit.GetFlags() & (1ull << 46)) != 0, row.released) << row.name;
    }
}

// Family 3 reaches level 2 at 200 experience.
class BattleExperienceTest : public BattleStepTest {
protected:
    void SetUp() override {
        BattleStepTest::SetUp();
        CAllFamilyData::Create();
        CFamilyData family{};
        family.Reset();
        family.id = 3;
        ASSERT_TRUE(fixtures::ReadInto(*CAllFamilyData::GetInstance(), fixtures::WriteRecord(family)));
        CGrowFixData growth{};
        growth.Reset();
        growth.rows[2].exp = 200;
        growth.rows[2].level = 2;
        CAllGrowFixData::Create();
        fixtures::PackedContainerWriter container(0);
        // A growth record is found by its place in the container. Three empty entries put this one
        // at index 3, family 3's.
        for (std::uint32_t i = 0; i < 3; ++i) container.Add(fixtures::Bytes{});
        container.Add(fixtures::WriteRecord(growth));
        fixtures::Bytes stored = container.Build();
        CArchive ar;
        ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
        ASSERT_TRUE(CAllGrowFixData::GetInstance()->ReadAll(ar, true));
    }
    void TearDown() override {
        CAllGrowFixData::Destroy();
        CAllFamilyData::Destroy();
        BattleStepTest::TearDown();
    }
};

TEST_F(BattleExperienceTest, ALevelReachedRefreshesTheUnitUnlessAnotherSeatGaveTheExperience) {
    const CUnitKey key = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    ASSERT_TRUE(Types().AddUnitType(key));
    CArmy& unit = Place(0, key, 0);
    MakePlayer(0);
    m_world->SetPartyUnitSlot(0, 0);
    // The experience is read from the family type, hence the cast. It gives null if the unit got a
    // type of another kind.
    const auto* type = dynamic_cast<const CUnitTypeFamily*>(unit.GetUnitType());
    ASSERT_NE(type, nullptr);
    // 150 is short of the 200 needed, so no level is reached and bit 39 stays clear. The second
    // argument is the slot of the unit the experience comes from.
    Player().AddExperience(150, 0);
    EXPECT_EQ(type->GetExp(), 150);
    EXPECT_EQ(unit.GetFlags() & (1ull << 39), 0u);
    // The level comes from a unit of no seat: the player's own unit is not refreshed.
    Player().AddExperience(60, 200);
    // 150 + 60 = 210 passes 200. The experience is credited all the same; only the refresh is held
    // back.
    EXPECT_EQ(type->GetExp(), 210);
    EXPECT_EQ(unit.GetFlags() & (1ull << 39), 0u);
    // From the seat's own unit it is.
    Player().AddExperience(10, 0);
    // The 200 was already passed by the call before, and this one sets bit 39 all the same. The
    // refresh is therefore not tied to the very call that crosses the threshold.
    EXPECT_NE(unit.GetFlags() & (1ull << 39), 0u);
    // The seat's own tally takes in all three gains, whoever gave them: 150 + 60 + 10 = 220.
    EXPECT_EQ(Player().GetPartyExperience(0), 220u);
}

// The scene's talk as a case has it.
class TalkServices final : public IBattleServices {
public:
    // Both questions are answered with yes, so a false result in the case can come only from the
    // silent channel.
    bool IsEventTalkVoiced() const override { return true; }
    bool IsParagraphTalkVoiced() const override { return true; }
};

TEST_F(BattleStepTest, AVoicedTalkIsNotPlayingWhileVoiceChannelZeroIsSilent) {
    TalkServices talk;
    SetBattleServices(&talk);
    m_env.SetFlags(1ull << 20);
    // The answer is checked with flag 20 set and then clear, and silence wins both times.
    EXPECT_FALSE(IsTalkVoicePlaying());
    m_env.SetFlags(0);
    EXPECT_FALSE(IsTalkVoicePlaying());
}

// What two runs of one battle must agree on besides the units and the seat's target:
// the crowds, the waves, the seat's gains and the result.
std::uint64_t HashWholeBattle(CBattle& world, const CBattlePlayer& seat, const CBattleEnv& env) {
    // Carries on from the state hash with the same mixing step. The order of the calls counts:
    // equal values mixed in another order give another hash.
    std::uint64_t h = HashBattleState(world, seat);
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (std::uint32_t c = 0; c < CMob::kCount; ++c) mix(world.GetMob(c)->IsActive() ? 1u : 0u);
    for (std::uint32_t w = 0; w < CBattle::kWaveCount; ++w) mix(static_cast<std::uint32_t>(world.GetWave(w)->placed));
    mix(static_cast<std::uint32_t>(seat.GetOwnGold()));
    mix(seat.GetTotalExperience());
    mix(static_cast<std::uint32_t>(env.GetResult()));
    return h;
}

// One lambda plays the battle from start to result, and the case calls it twice on the same
// objects. The timeline is fixed by step number: the crowd is checked at step 1, the switch asked
// for at 600, the retry made at 1800, the wipe-out set at 3000, and the end comes at 3600.
TEST_F(BattleStepTest, AWholeBattleRunsItsWavesSquadCrowdSwitchRetryAndWipeOutAlikeTwice) {
    AddScenarioRecord();
    const CUnitKey leader = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    const CUnitKey member = CUnitKey::Make(4, CUnitKey::kFamilyMember, 1);
    const CUnitKey foe = CUnitKey::Make(120, CUnitKey::kEnemyMonster);
    AddType(leader, 500);
    AddType(member, 500);
    AddType(foe, 100).SetRewards(10, 5);
    (void)SetFrameStep(1);
    auto save = std::make_unique<CGameSaveData>();
    // The save is a local of this case and is reached through a global pointer, which is why the
    // pointer is cleared at the end.
    SetCurrentGameData(save.get());
    // Apart from the hash, each default differs from the value expected below, so a stage of the
    // battle that was not reached fails its check.
    struct SRun {
        std::uint64_t hash = 0;
        std::int32_t squadUnits = 0;
        bool crowdBrokeUp = false;
        std::int32_t wavePlaced = 0;
        std::int32_t switchedTo = -1;
        std::int32_t spawnedBeforeRetry = 0;
        bool restartedWhole = false;
        std::int32_t result = -1;
        std::int32_t savedScenario = -1;
    };
    // Units in the spawn slots 64..463: the squads' and the waves'.
    auto CountSpawned = [this] {
        std::int32_t n = 0;
        for (std::uint32_t slot = 64; slot < 464; ++slot) n += m_world->GetArmy(slot).IsActive() ? 1 : 0;
        return n;
    };
    auto run = [&]() {
        SRun out;
        // The world's crowd offsets are drawn at its initialisation.
        SetRandomState(4321);
        // The second run uses the world, environment, players and types that the first one left
        // behind, so all four are reset here. A value carried over could change the second hash.
        m_world->Init();
        OpenField();
        m_env.Reset();
        UseCombatScene();
        S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
        setup.scenarioWord30 = 1;
        setup.started = 1;
        setup.party[1].key = member;
        m_env.SetScenarioSetupUnchecked(setup);
        CPlayerManager::GetInstance()->Prepare();
        CUnitTypeManager::GetInstance()->ResetAll();
        // Both runs share one save, so they have to begin with the same gold.
        save->gold = 0;
        fixtures::AreaGroupWriter groups;
        groups.SpawnAnchor(0, 20000, 0, 20000, 0);
        const fixtures::Bytes table = groups.Build();
        EXPECT_TRUE(m_world->LoadAreaGroupBytes(table.data(), table.size()));
        SetPlacement(10, leader, 0, {5000.0f, 0.0f, 5000.0f, 1.0f});
        for (std::uint32_t i = 0; i < 4; ++i) SetPlacement(11 + i, foe, 1, {9000.0f + 300.0f * static_cast<float>(i), 0.0f, 9000.0f, 1.0f});
        S_SCENARIO_OBJECTS& objects = m_world->GetScenarioObjects();
        objects.groups[0].index = 0;
        // The group's own key is its leader and the entry adds three more, which gives the 1 + 3 =
        // 4 units counted after Setup.
        objects.groups[0].key = foe;
        objects.groups[0].entries[0].key = foe;
        objects.groups[0].entries[0].count = 3;
        objects.links[0].index = 0;
        objects.links[0].target = 0;
        objects.links[0].side = 1;
        objects.links[0].flag = 0;
        objects.links[0].cellX0 = objects.links[0].cellZ0 = 60;
        objects.links[0].cellX1 = objects.links[0].cellZ1 = 62;
        objects.spawnPoints[0] = {0, 0, 1, 1, -1, 100};
        objects.waves[0].index = 0;
        objects.waves[0].spawnPoint = 0;
        objects.waves[0].duration = 2;
        objects.waves[0].entries[0].key = foe;
        objects.waves[0].entries[0].count = 4;

        // No battle start: without an action system the actors it hands out would not
        // exist, and a unit whose actor is gone cannot be switched to.
        m_world->Setup();
        out.squadUnits = CountSpawned();
        // The crowd stands 600 from the leader at x 5000, and the first update is expected to
        // break it up.
        EXPECT_TRUE(SetupCrowdForTest(*m_world->GetMob(0), {5600.0f, 0.0f, 5000.0f, 1.0f}, 120, 6));
        // No area changes hands in this battle, so the spawn point gets the state that a taken
        // area would give it. The wave started below uses this point.
        m_world->GetSpawnPointRecord(0)->SetState(1);
        S_SPAWN_WAVE::SStartRequest start;
        start.delay = 1;
        EXPECT_TRUE(m_world->GetWave(0)->StartWave(start));
        // The checks come before Update, so at a given step they see the result of that many
        // updates.
        for (std::int32_t step = 0; step < 3600; ++step) {
            if (step == 1) out.crowdBrokeUp = !m_world->GetMob(0)->IsActive();
            if (step == 600) {
                out.wavePlaced = m_world->GetWave(0)->placed;
                // The switch is only requested here. The update of this same step carries it out,
                // and step 601 reads the new party slot.
                EXPECT_TRUE(m_world->RequestPartySwitch(0, 1, 0));
            }
            if (step == 601) out.switchedTo = CUnitTypeManager::GetInstance()->GetControlledPartySlot(0);
            if (step == 1800) {
                // Slot 11 is one of the placed foes, outside the counted spawn slots. Killing it
                // gives the retry a unit to bring back without changing the count.
                m_world->GetArmy(11).KillNow();
                out.spawnedBeforeRetry = CountSpawned();
                // Restart is called between two updates and the loop goes on with the same step
                // numbers, so the battle fought again has 1800 steps, the wipe-out falling 1200
                // steps into it.
                m_world->Restart();
                // The wave's units are gone; the squad stands again as placed.
                out.restartedWhole = m_world->GetArmy(11).IsAlive() && m_world->GetPartyMemberCount() == 2 && CountSpawned() == 4;
            }
            if (step == 3000) CPlayerManager::GetInstance()->SetStateBit(0, CBattlePlayer::kWipeOut, true);
            m_world->Update();
            m_env.ApplyFlagMasks();
        }
        out.result = m_env.GetResult();
        SBattleResultSummary* summary = new SBattleResultSummary;
        Player().BuildResultSummary(summary);
        EXPECT_EQ(summary->ownGold, static_cast<std::uint32_t>(Player().GetOwnGold()));
        delete summary;
        Player().CommitToSaveData();
        out.savedScenario = save->worldProgress.scenarioId;
        // The hash is taken last, after the summary and the commit, so it also covers what they
        // change in the seat or the environment.
        out.hash = HashWholeBattle(*m_world, Player(), m_env);
        return out;
    };
    const SRun first = run();
    const SRun second = run();
    EXPECT_EQ(first.squadUnits, 4); // the leader and its three
    EXPECT_TRUE(first.crowdBrokeUp);
    EXPECT_GE(first.wavePlaced, 1);
    EXPECT_EQ(first.switchedTo, 1);
    // The squad alone is four, so a higher count shows that units of the wave were on the field
    // when the retry came.
    EXPECT_GT(first.spawnedBeforeRetry, 4);
    EXPECT_TRUE(first.restartedWhole);
    EXPECT_EQ(first.result, 0);
    // The lost battle was committed as the save's last battle.
    EXPECT_EQ(first.savedScenario, 1);
    // The two runs are compared with each other and not with a stored number, so a change of the
    // game's values does not break the case, while a result that differs between runs does.
    EXPECT_EQ(first.hash, second.hash);
    SetCurrentGameData(nullptr);
}

} // namespace
