// The AI manager's two phases: which battle flags stop which, the update stamp, the
// crowd pressure, the threat points and the armies around a lone party member.
#include "tests/game/battle/ai/AlgFixture.h"

#include "game/battle/BattlePlayer.h"
#include "tools/fixtures/BattleSetupWriter.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/ai/manager/AlgServices.h"
#include "source/system/FrameStep.h"

using AlgManagerTest = AlgTest;

TEST_F(AlgManagerTest, BattleFlagsStopThePhasesByTheirMasks) {
    CAlgArmy& army = Army(20, 1);
    army.m_program = &army; // any program: the full step counts the timers
    struct Case {
        std::uint64_t flags;
        bool moversRun;
        bool directorRuns;
    };
    const Case cases[] = {
        {0, true, true},
        {1ull << 4, false, true},
        {1ull << 8, false, true},
        {1ull << 19, false, false},
        {1ull << 52, false, false},
        {1ull << 0, true, true}, // outside both masks
    };
    (void)SetFrameStep(1);
    for (const Case& c : cases) {
        m_env.SetFlags(c.flags);
        m_ai->m_director.m_threatQueryDone = true;
        army.m_playerAttackTimer = 1.0f;
        m_ai->PreUpdate(0.25f);
        EXPECT_EQ(army.m_playerAttackTimer == 1.0f, !c.moversRun) << std::hex << c.flags;
        EXPECT_EQ(m_ai->m_director.m_threatQueryDone, !c.directorRuns) << std::hex << c.flags;
        const std::uint32_t stamp = m_ai->GetUpdateStamp();
        m_ai->Update(0.25f);
        EXPECT_EQ(m_ai->GetUpdateStamp() != stamp, c.moversRun) << std::hex << c.flags;
    }
    m_env.SetFlags(0);
}

TEST_F(AlgManagerTest, TheStampAdvancesByTheFrameStepAlignedToIt) {
    struct Case {
        std::uint32_t step;
        std::uint32_t from;
        std::uint32_t next[3];
    };
    const Case cases[] = {
        {1, 5, {6, 7, 8}},
        {0, 5, {6, 7, 8}}, // below 2 counts as 1
        {2, 3, {4, 6, 8}},
        {3, 4, {6, 9, 12}},
    };
    for (const Case& c : cases) {
        (void)SetFrameStep(c.step);
        m_ai->SetUpdateStamp(c.from);
        for (std::uint32_t expected : c.next) {
            m_ai->Update(0.0f);
            EXPECT_EQ(m_ai->GetUpdateStamp(), expected) << c.step;
        }
    }
    (void)SetFrameStep(1);
}

TEST_F(AlgManagerTest, CrowdPressureRisesFrom75To150Units) {
    struct Case {
        std::uint32_t units;
        float pressure;
    };
    const Case cases[] = {{60, 0.0f}, {112, 0.49333334f}, {150, 1.0f}, {200, 1.0f}};
    for (const Case& c : cases) {
        m_world->Init();
        OpenField();
        for (std::uint32_t s = 0; s < c.units; ++s) Place(s, kFoe, static_cast<std::int32_t>(s % 2));
        m_ai->PreUpdate(0.0f);
        EXPECT_NEAR(m_ai->GetCrowdPressure(), c.pressure, 1e-6f) << c.units;
    }
}

TEST_F(AlgManagerTest, ThreatPointsKeepTheFirst32MarkedRecords) {
    LoadParameterWordsForTest({{{60, 31}, 100}, {{60, 32}, 500}});
    CAlgManager::SThreatRecord records[40];
    for (std::uint32_t i = 0; i < 40; ++i) {
        records[i].position = {static_cast<float>(i), 0.0f, 0.0f, 0.0f};
        records[i].range = static_cast<float>(i);
        records[i].marked = 1;
    }
    records[0].marked = 0;
    m_ai->StoreThreatPoints(records, 40);
    ASSERT_EQ(m_ai->GetThreatCount(), 32);
    EXPECT_EQ(m_ai->GetThreatPoint(0).x, 1.0f); // the unmarked first is skipped
    EXPECT_EQ(m_ai->GetThreatPoint(0).w, 1.0f);
    EXPECT_EQ(m_ai->GetThreatPoint(31).x, 32.0f);
    EXPECT_EQ(m_ai->GetThreatRadius(31), 132.0f);
    EXPECT_FALSE(m_ai->GetThreatAlert()); // no range reaches 500
    records[5].range = 600.0f;
    m_ai->StoreThreatPoints(records, 40);
    EXPECT_TRUE(m_ai->GetThreatAlert());
    m_ai->StoreThreatPoints(nullptr, 0);
    EXPECT_EQ(m_ai->GetThreatCount(), 0);
    EXPECT_FALSE(m_ai->GetThreatAlert());
}

TEST_F(AlgManagerTest, ProvokedArmiesGiveTheirCentreAndTheHoldCountsDownWithoutThem) {
    LoadParameterWordsForTest({{{60, 129}, 30}});
    CAlgArmy& a = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& b = Army(21, 1, {3000.0f, 0.0f, 2000.0f, 1.0f});
    a.m_playerAttackTimer = 5.0f;
    b.m_playerAttackTimer = 5.0f;
    m_ai->PreUpdate(0.0f);
    EXPECT_EQ(m_ai->GetProvokedCount(), 2);
    EXPECT_FLOAT_EQ(m_ai->m_provokedCentre.x, 2000.0f);
    EXPECT_FLOAT_EQ(m_ai->m_provokedCentre.z, 1500.0f);
    EXPECT_FLOAT_EQ(m_ai->GetProvokedHold(), 3.0f);
    a.m_playerAttackTimer = b.m_playerAttackTimer = 0.0f;
    m_ai->PreUpdate(1.0f);
    EXPECT_EQ(m_ai->GetProvokedCount(), 0);
    EXPECT_EQ(m_ai->m_provokedCentre.x, 0.0f);
    EXPECT_EQ(m_ai->m_provokedCentre.w, 1.0f);
    EXPECT_FLOAT_EQ(m_ai->GetProvokedHold(), 2.0f);
    m_ai->SetCooldownA(0.5f);
    m_ai->PreUpdate(1.0f);
    EXPECT_EQ(m_ai->GetCooldownA(), 0.0f); // clamped, never below 0
}

TEST_F(AlgManagerTest, ArmiesBeyondReachOfTheLoneMemberLetItGoWhenEnoughAreNear) {
    LoadParameterWordsForTest({{{60, 22}, 1000}, {{60, 96}, 2}});
    CAlgArmy& member = Army(0, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    ASSERT_TRUE(m_world->GetSide(0)->AddKeyUnit(0));
    CAlgArmy& nearA = Army(10, 1, {1500.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& nearB = Army(11, 1, {1000.0f, 0.0f, 1500.0f, 1.0f});
    CAlgArmy& far = Army(12, 1, {5000.0f, 0.0f, 1000.0f, 1.0f});
    for (CAlgArmy* a : {&nearA, &nearB, &far}) a->SetCommandTarget(1, 0);
    ASSERT_EQ(member.m_attackers.Count(), 3);
    m_ai->PreUpdate(0.0f);
    EXPECT_EQ(m_ai->m_playerAttackers, 3);
    EXPECT_EQ(far.m_targetSlot, 536u);
    EXPECT_TRUE(far.HasEvent(15));
    EXPECT_EQ(nearA.m_targetSlot, 0u);
    EXPECT_EQ(member.m_attackers.Count(), 2);
    // With two members counted nobody is near and nobody lets go.
    Army(1, 0, {1000.0f, 0.0f, 1200.0f, 1.0f});
    ASSERT_TRUE(m_world->GetSide(0)->AddKeyUnit(1));
    far.SetCommandTarget(1, 0);
    m_ai->PreUpdate(0.0f);
    EXPECT_EQ(m_ai->m_playerAttackers, 0);
    EXPECT_EQ(far.m_targetSlot, 0u);
}

TEST_F(AlgManagerTest, AControlSwapCutsTheAttackersToTheAllowanceEachTakesOver) {
    CAlgArmy& from = Army(0, 0);
    CAlgArmy& to = Army(1, 0);
    from.m_maxAttackers = 5;
    to.m_maxAttackers = 2;
    for (std::uint32_t s = 10; s < 14; ++s) Army(s, 1).SetCommandTarget(1, 0);
    ASSERT_EQ(from.m_attackers.Count(), 4);
    to.m_commandMode = 1;
    from.MarkFlag(38);
    from.IssueOrderAt(10, 0, {5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f, false);
    m_ai->SwapControlledUnit(0, 1);
    EXPECT_EQ(from.m_attackers.Count(), 2); // the allowance of the unit it hands over to
    EXPECT_EQ(from.m_maxAttackers, 2u);
    EXPECT_EQ(to.m_maxAttackers, 5u);
    EXPECT_EQ(from.m_orderKind, 0u);
    EXPECT_FALSE(from.HasFlag(38));
    EXPECT_EQ(to.m_commandMode, 0u);
    EXPECT_TRUE(to.HasEvent(15));
    std::uint32_t reset = 0;
    for (std::uint32_t s = 10; s < 14; ++s) reset += m_ai->GetArmy(s)->m_targetSlot == 536 ? 1 : 0;
    EXPECT_EQ(reset, 2u);
}

TEST_F(AlgManagerTest, AUnitJoinsTheNearestGroupOfItsKindWithRoomElseAFreeOne) {
    Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Army(21, 1, {3000.0f, 0.0f, 1000.0f, 1.0f});
    Army(30, 1, {2600.0f, 0.0f, 1000.0f, 1.0f});
    m_ai->GetGroup(2)->Form(20, 0, 20);
    m_ai->GetGroup(3)->Form(21, 0, 20);
    EXPECT_EQ(m_ai->FindGroupForUnit(30, 5000.0f), 3u);
    EXPECT_EQ(m_ai->FindGroupForUnit(30, 100.0f), 0u); // none near enough: the first free group
    for (std::uint32_t s = 22; s < 25; ++s) ASSERT_TRUE(m_ai->GetGroup(3)->AddMember(s)); // full (4)
    EXPECT_EQ(m_ai->FindGroupForUnit(30, 5000.0f), 2u);
    EXPECT_EQ(m_ai->FindGroupForUnit(536, 5000.0f), 128u);
}

namespace {
std::uint32_t g_thinks = 0;
void CountThink(CAlgArmy&, float) { ++g_thinks; }
} // namespace

TEST_F(AlgManagerTest, AnArmyThinksWhenItsTimersRunOutOrAWatchedEventComes) {
    CAlgArmy& army = Army(20, 1);
    CAlgArmy& without = Army(21, 1); // no behaviour file: never thinks
    army.m_program = &army;
    army.m_thinkTimer = 0.0f;
    g_thinks = 0;
    CAlgManager::SetThinkFunction(&CountThink);
    m_ai->Update(0.0f);
    EXPECT_EQ(g_thinks, 1u);
    EXPECT_FLOAT_EQ(army.m_thinkTimer, 1.6f);
    m_ai->Update(0.0f); // not due
    EXPECT_EQ(g_thinks, 1u);
    army.m_watchFlags = 1u << 7;
    army.OnAttacked(21, false);
    m_ai->Update(0.0f);
    EXPECT_EQ(g_thinks, 2u);
    EXPECT_EQ(army.m_eventFlags, 0u); // spent by the think
    // A crowded battle thinks less often, up to the cap; a fixed interval replaces it.
    m_ai->m_crowdPressure = 0.5f;
    EXPECT_FLOAT_EQ(m_ai->ScheduleNextThink(army), 1.6f);
    army.MarkFlag(28);
    LoadParameterWordsForTest({{{60, 125}, 50}});
    EXPECT_FLOAT_EQ(m_ai->ScheduleNextThink(army), 0.5f);
    (void)without;
    CAlgManager::SetThinkFunction(nullptr);
}

TEST_F(AlgManagerTest, ThePartyBonusIsCappedAfterEachMemberAndThePartyListKeepsPartyOrder) {
    struct Case {
        std::int32_t cap; // AI word 201, hundredths
        std::int32_t bonus[3];
        float expected;
    };
    const Case cases[] = {
        {100, {30, 50, 40}, 1.0f},
        {60, {50, 50, -30}, 0.3f}, // capped at 0.6 before the last member lowers it
        {200, {10, 0, 5}, 0.15f},
        {0, {30, 50, 40}, 0.0f},
    };
    const CUnitKey keys[3] = {CUnitKey::Make(40, CUnitKey::kEnemyMonster), CUnitKey::Make(41, CUnitKey::kEnemyMonster),
                              CUnitKey::Make(42, CUnitKey::kEnemyMonster)};
    LifeUnitType* types[3];
    for (std::uint32_t i = 0; i < 3; ++i) types[i] = &AddType(keys[i], 100);
    const std::uint32_t slots[3] = {7, 3, 5};
    for (std::uint32_t i = 0; i < 3; ++i) Place(slots[i], keys[i], 0);
    // Party place 1 is empty: the list closes up in party order.
    m_world->SetPartyUnitSlot(0, 7);
    m_world->SetPartyUnitSlot(1, 536);
    m_world->SetPartyUnitSlot(2, 3);
    m_world->SetPartyUnitSlot(3, 5);
    for (const Case& c : cases) {
        LoadParameterWordsForTest({{{60, 201}, c.cap}});
        for (std::uint32_t i = 0; i < 3; ++i) types[i]->SetBonus(27, c.bonus[i]);
        m_ai->SetupParty();
        EXPECT_NEAR(m_ai->GetPartyBonus(), c.expected, 1e-6f) << c.cap;
        EXPECT_EQ(m_ai->m_director.m_partyCount, 3u);
        EXPECT_EQ(m_ai->m_director.m_partyList[0], 7u);
        EXPECT_EQ(m_ai->m_director.m_partyList[1], 3u);
        EXPECT_EQ(m_ai->m_director.m_partyList[2], 5u);
        EXPECT_EQ(m_ai->m_director.m_partyList[3], 536u);
    }
}

TEST_F(AlgManagerTest, ARestartResetsTheMoversButKeepsTheDirectorAndTheStatistics) {
    CAlgArmy& army = Army(20, 1);
    m_ai->GetGroup(2)->Form(20, 0, 20);
    m_ai->SetUpdateStamp(40);
    m_ai->m_crowdPressure = 0.5f;
    m_ai->m_director.AddPartyMember(20);
    m_ai->ResetBattle();
    EXPECT_FALSE(army.IsRunning());
    EXPECT_FALSE(m_ai->GetGroup(2)->IsActive());
    EXPECT_EQ(m_ai->GetUpdateStamp(), 0u);
    EXPECT_FLOAT_EQ(m_ai->GetCrowdPressure(), 0.5f);
    EXPECT_EQ(m_ai->m_director.m_partyCount, 1u);
}

TEST_F(AlgManagerTest, TheThinkIntervalFollowsTheActorsUpdateClassTheSorterSets) {
    CAlgArmy& army = ArmyWithActor(5, 20, 1);
    struct Case {
        std::int32_t set;
        float pressure;
        float expected;
    };
    const Case cases[] = {
        {-1, 0.0f, 0.13f}, // class 0 until the sorter classes the actor
        {2, 0.0f, 0.8f},
        {0, 0.0f, 0.8f}, // 0 and 4 are not the sorter's: the class stays
        {4, 0.0f, 0.8f},
        {1, 0.5f, 0.42f},
        {3, 0.0f, 1.6f},
        {3, 1.0f, 1.6f}, // capped
    };
    for (const Case& c : cases) {
        if (c.set >= 0) SetActorUpdateClass(5, c.set);
        m_ai->m_crowdPressure = c.pressure;
        EXPECT_NEAR(m_ai->ScheduleNextThink(army), c.expected, 1e-6f) << c.set;
    }
    m_world->GetArmy(20).SetActorId(-1); // no actor: 1.6 seconds
    m_ai->m_crowdPressure = 0.0f;
    EXPECT_FLOAT_EQ(m_ai->ScheduleNextThink(army), 1.6f);
}

namespace {

// The main view: its eye at (10000, 0, 0) looking along +z with a 60-degree view.
class DirectorCamera final : public IBattleServices {
public:
    bool GetCameraMatrix(std::uint32_t view, Matrix44* m) const override {
        if (view != 0) return false;
        *m = Matrix44{};
        m->m[0][0] = m->m[1][1] = m->m[2][2] = m->m[3][3] = 1.0f;
        m->m[3][0] = 10000.0f;
        return true;
    }
    bool GetCameraFieldOfView(std::uint32_t view, float* degrees) const override {
        *degrees = 60.0f;
        return view == 0;
    }
};

} // namespace

// Player 0's unit at (10000, 0, 10000); an attacker at (20000, 0, 10000) lies pi/4 off
// the view's axis, outside its half width of 30 degrees, and 10000 from the player: it
// is sent to a point 10000 from the player at half that width (15 degrees) to the
// nearer side, which it sees 37.5 degrees to its left.
TEST_F(AlgManagerTest, TheDirectorSendsAnAttackerTheViewDoesNotShowRoundToItsNearerSide) {
    LoadParameterWordsForTest({{{60, 154}, 10}, {{60, 162}, 600}, {{60, 163}, 1000}, {{60, 165}, 50}, {{60, 166}, 100},
                               {{60, 168}, 600}, {{60, 169}, 2000}, {{60, 170}, 1200}});
    DirectorCamera camera;
    SetBattleServices(&camera);
    Army(535, 0, {10000.0f, 0.0f, 10000.0f, 1.0f});
    Army(20, 1, {20000.0f, 0.0f, 10000.0f, 1.0f});
    CAlgDirector& director = m_ai->m_director;
    EXPECT_NEAR(director.GetApproachAngle(20, 535), -1.5707964f, 1e-5f); // no view seen yet: straight at it
    director.Update(0.1f);
    EXPECT_FLOAT_EQ(director.m_cameraYaw, 0.0f);
    EXPECT_NEAR(director.m_viewAngle, 1.0471976f, 1e-5f);
    EXPECT_FLOAT_EQ(director.m_cameraDist2, 1.0e8f);
    EXPECT_NEAR(director.GetApproachAngle(20, 535), -0.6544985f, 1e-4f);
    // In view (half the width is 30 degrees) it comes straight on.
    m_world->GetArmy(20).SetPosition({14000.0f, 0.0f, 10000.0f, 1.0f});
    m_ai->GetArmy(20)->m_position = {14000.0f, 0.0f, 10000.0f, 1.0f};
    EXPECT_NEAR(director.GetApproachAngle(20, 535), -1.5707964f, 1e-5f);
    // A target other than the player's unit is always approached straight.
    Army(21, 0, {10000.0f, 0.0f, 12000.0f, 1.0f});
    m_ai->GetArmy(20)->m_position = {20000.0f, 0.0f, 12000.0f, 1.0f};
    EXPECT_NEAR(director.GetApproachAngle(20, 21), -1.5707964f, 1e-5f);
    SetBattleServices(nullptr);
}

// Character ids 5, 2, 9, 3 in party order: (2, 3) is the first pair the party holds.
TEST_F(AlgManagerTest, TheDirectorGroupsThePartyByTheFirstPairItHolds) {
    const std::uint16_t ids[4] = {5, 2, 9, 3};
    CAlgDirector& director = m_ai->m_director;
    director.ClearPartyList();
    for (std::uint32_t i = 0; i < 4; ++i) {
        const CUnitKey key = CUnitKey::Make(ids[i], CUnitKey::kFamilyMember);
        AddType(key, 100);
        Place(30 + i, key, 0);
        director.AddPartyMember(30 + i);
    }
    director.Update(0.1f);
    EXPECT_EQ(director.GetGroupOf(31), 0);
    EXPECT_EQ(director.GetGroupOf(33), 0);
    EXPECT_EQ(director.GetGroupOf(30), 1);
    EXPECT_TRUE(director.AreInSameGroup(30, 32));
    EXPECT_FALSE(director.AreInSameGroup(30, 31));
    EXPECT_EQ(director.GetGroupMember(33, 0), 31u);
    EXPECT_EQ(director.GetGroupMember(33, 1), 33u);
    EXPECT_EQ(director.GetGroupMember(33, 2), 536u);
    EXPECT_EQ(director.GetGroupOf(40), -1);
    director.m_pairingOn = false;
    EXPECT_EQ(director.GetGroupOf(31), -1);
    EXPECT_EQ(director.GetGroupMember(31, 0), 536u);
}

TEST_F(AlgManagerTest, WithoutAPairThePartySplitsInTwoHalves) {
    const std::uint16_t ids[4] = {1, 7, 10, 14};
    CAlgDirector& director = m_ai->m_director;
    director.ClearPartyList();
    for (std::uint32_t i = 0; i < 4; ++i) {
        const CUnitKey key = CUnitKey::Make(ids[i], CUnitKey::kFamilyMember);
        AddType(key, 100);
        Place(30 + i, key, 0);
        director.AddPartyMember(30 + i);
    }
    director.Update(0.1f);
    EXPECT_TRUE(director.AreInSameGroup(30, 31));
    EXPECT_TRUE(director.AreInSameGroup(32, 33));
    EXPECT_FALSE(director.AreInSameGroup(31, 32));
}

// Player 0 locks onto unit 20; with a keep range of 1000 the focus holds at 900 and is
// dropped at 1100, or when the unit falls.
TEST_F(AlgManagerTest, TheFocusUnitIsThePlayersTargetWhileItStaysWithinTheKeepRange) {
    m_record.distance1 = 10;
    m_record.weight = 4;
    Army(535, 0, {10000.0f, 0.0f, 10000.0f, 1.0f});
    Army(20, 1, {10900.0f, 0.0f, 10000.0f, 1.0f});
    CAlgDirector& director = m_ai->m_director;
    CBattlePlayer* player = CPlayerManager::GetInstance()->GetPlayer(0);
    player->LockTarget(20);
    director.Update(0.1f);
    EXPECT_EQ(director.GetFocusUnit(), 20u);
    EXPECT_EQ(director.m_focusPriority, 4);
    player->UnlockTarget();
    director.Update(0.1f);
    EXPECT_EQ(director.GetFocusUnit(), 20u); // kept without a new target
    m_ai->GetArmy(20)->m_position = {11100.0f, 0.0f, 10000.0f, 1.0f};
    director.Update(0.1f);
    EXPECT_EQ(director.GetFocusUnit(), 536u);
    EXPECT_EQ(director.m_focusPriority, 0);
}

// A companion whose attack period is off holds back, but not against monster 8 at a
// fifth of its HP (the limit is half).
TEST_F(AlgManagerTest, ACompanionOffItsPeriodStillAttacksASpecialMonsterNearItsEnd) {
    LoadParameterWordsForTest({{{60, 195}, 50}});
    const CUnitKey special = CUnitKey::Make(8, CUnitKey::kEnemyMonster);
    AddType(special, 100);
    CAlgArmy& companion = Army(30, 0);
    ASSERT_TRUE(companion.HasFlag(2));
    Army(20, 1);
    Place(21, special, 1);
    CAlgDirector& director = m_ai->m_director;
    director.ClearPartyList();
    director.AddPartyMember(30);
    director.m_partyToggles[0] = false;
    EXPECT_FALSE(director.MayAttack(30, 20));
    EXPECT_FALSE(director.MayAttack(30, 21)); // at full HP
    m_world->GetArmy(21).SetHp(20);
    EXPECT_TRUE(director.MayAttack(30, 21));
}

// Areas 1 and 2 of eight field cells each; twelve enemies stand in area 1, one army of
// the player's side in area 2 is not counted. Area 1 holds half again its room: a
// quarter of the seeds find it crowded ((12 - 8) x 100 / (2 x 8) = 25); area 2 is free,
// and an area without room is always crowded.
TEST_F(AlgManagerTest, TheDirectorCountsTheEnemiesIntoTheAreasByTheirRoom) {
    fixtures::StageWriter stage;
    stage.Area(1, 0, 1, 1).Area(2, 0, 3, 1);
    stage.Cells(0, 0, 1, 3, 160, 1, 0).Cells(2, 0, 3, 3, 160, 2, 0);
    const fixtures::Bytes bytes = stage.Build();
    ASSERT_TRUE(m_world->LoadStageBytes(bytes.data(), bytes.size()));
    ASSERT_EQ(m_world->GetArea(1)->entryCount, 8u);
    for (std::uint32_t slot = 40; slot < 52; ++slot) Army(slot, 1).m_areaIndex = 1;
    Army(60, 0).m_areaIndex = 2;
    CAlgDirector& director = m_ai->m_director;
    director.Update(0.1f); // the work table is made
    director.Update(0.1f); // every army counted: the table is published
    std::uint32_t crowded = 0;
    for (std::uint32_t seed = 0; seed < 100; ++seed) crowded += director.IsAreaCrowded(seed, 1) ? 1 : 0;
    EXPECT_EQ(crowded, 25u);
    EXPECT_FALSE(director.IsAreaCrowded(0, 2));
    EXPECT_TRUE(director.IsAreaCrowded(0, 3));
}
