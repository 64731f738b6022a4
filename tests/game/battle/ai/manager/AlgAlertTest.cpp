// An alert from a unit to the other side's armies, and a far actor handed back by its
// unit.
#include "tests/game/battle/ai/AlgFixture.h"

#include "game/battle/BattleServices.h"
#include "game/battle/ai/manager/AlgServices.h"

#include <vector>

namespace {

class NoticingSlots final : public IBattleServices {
public:
    bool PerceivesUnit(std::uint32_t, std::uint32_t listener, bool viewCone, std::int32_t, std::int32_t) const override {
        cones.push_back(viewCone);
        return listener == noticing;
    }
    // 536 is no army's slot, so nobody notices until a test picks a listener.
    std::uint32_t noticing = 536;
    mutable std::vector<bool> cones;
};

class AlgAlertTest : public AlgTest {
protected:
    void SetUp() override {
        AlgTest::SetUp();
        ArmyWithActor(0, 0, 0);
        ArmyWithActor(1, 1, 0);
        ArmyWithActor(5, 20, 1);
        ArmyWithActor(6, 21, 1);
        SetBattleServices(&m_services);
    }
    // The services are a member of this fixture, so the global pointer is dropped before they are
    // destroyed.
    void TearDown() override {
        SetBattleServices(nullptr);
        AlgTest::TearDown();
    }
    void Clear() {
        for (std::uint32_t slot : {0u, 1u, 20u, 21u}) m_ai->GetArmy(slot)->m_eventFlags = 0;
        m_services.cones.clear();
    }
    bool Alerted(std::uint32_t slot) const { return m_ai->GetArmy(slot)->HasEvent(8); }
    NoticingSlots m_services;
};

TEST_F(AlgAlertTest, KindEightReachesTheOtherSideWholeAndTheOthersOnlyWhoNotice) {
    NotifyAlert(0, 8);
    EXPECT_TRUE(Alerted(20));
    EXPECT_TRUE(Alerted(21));
    EXPECT_FALSE(Alerted(1)); // its own side
    EXPECT_TRUE(m_services.cones.empty());
    EXPECT_EQ(m_ai->GetArmy(21)->m_eventSources[0], 0u);
    struct Case {
        std::int32_t kind;
        bool cone;
    };
    // Two recorded questions per alert mean that both foes were asked and slot 1, on the source's
    // own side, was not.
    for (const Case c : {Case{1, true}, Case{2, true}, Case{6, true}, Case{0, false}, Case{3, false}, Case{4, false},
                         Case{5, false}, Case{7, false}}) {
        Clear();
        m_services.noticing = 21;
        NotifyAlert(0, c.kind);
        EXPECT_FALSE(Alerted(20)) << c.kind;
        EXPECT_TRUE(Alerted(21)) << c.kind;
        ASSERT_EQ(m_services.cones.size(), 2u) << c.kind;
        EXPECT_EQ(m_services.cones[0], c.cone) << c.kind;
    }
    Clear();
    NotifyAlert(316, 8); // no source
    NotifyAlert(7, 8);   // an actor without a unit
    EXPECT_FALSE(Alerted(20));
}

TEST_F(AlgAlertTest, AFarActorLeavesItsUnitUnlessTheUnitKeepsIt) {
    m_world->GetArmy(21).SetFlags2(0x2u); // a guard role keeps its actor
    ReleaseFarActor(6);
    EXPECT_EQ(m_world->GetArmy(21).GetActorId(), 6);
    // Unit 20 carries no such flag, so its actor id falls to -1.
    ReleaseFarActor(5);
    EXPECT_EQ(m_world->GetArmy(20).GetActorId(), -1);
    ReleaseFarActor(316); // nothing
}

} // namespace
