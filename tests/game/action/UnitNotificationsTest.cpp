// What actors tell the battle and the AI about their units: entry marks, orders,
// targets turning to face their attacker, player flags and unit events.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/UnitQueries.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/RecordingActors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Unit id n is army slot n, all of one flag word; events and notices are recorded.
class NoticeWorld final : public IActionWorld {
public:
    // Ids from 316 up have no army slot, and 536 is the value that says so. The tests use 316 as
    // the first invalid id.
    std::uint32_t GetArmySlotOfUnit(std::uint32_t index) const override { return index < 316 ? index : 536; }
    bool GetArmyFlags(std::uint32_t, std::uint64_t* flags) const override {
        *flags = armyFlags;
        return true;
    }
    void SetArmyFlags(std::uint32_t, std::uint64_t mask) override { armyFlags |= mask; }
    void ClearArmyFlags(std::uint32_t, std::uint64_t mask) override { armyFlags &= ~mask; }
    bool GetUnitKeyOfUnit(std::uint32_t, CUnitKey* key) const override {
        *key = CUnitKey::Make(1, 0, 0);
        return true;
    }
    std::int32_t GetControllingPlayerIndex(const CUnitKey&) const override { return 1; }
    // A mount's order is recorded with 1000 added, so one list shows both the id and the flag.
    void NotifyAlgOrder(std::int32_t id, std::int32_t, std::int32_t, bool mount, bool) override {
        orders.push_back(mount ? id + 1000 : id);
    }
    void NotifyAlgTarget(std::int32_t, std::int32_t target) override { targets.push_back(target); }
    void AddAlgUnitEvent(std::uint32_t slot, const Vector4&, std::int32_t kind) override {
        // Slot and kind are packed into one number: slot 2 with kind 199 becomes 2199.
        events.push_back(static_cast<std::int32_t>(slot) * 1000 + kind);
    }
    void SetPlayerRecordFlag(std::uint32_t player, std::uint32_t bit) override { playerFlags.push_back(player * 100 + bit); }
    std::uint32_t GetArmyIndexOfSlot(std::uint32_t slot) const override { return slot + 40; }
    void NotifyBattle2DUnit(std::uint32_t armyIndex) override { uiUnits.push_back(armyIndex); }

    std::uint64_t armyFlags = 0;
    std::vector<std::int32_t> orders, targets, events;
    std::vector<std::uint32_t> playerFlags;
    std::vector<std::uint32_t> uiUnits;
};

class UnitNotificationsTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        // The factory is in place before the action system is initialised, and the world is set
        // last, once the base fixture is ready.
        Actors().SetActorFactory(&RecordingActorFactory());
        InitActionSystem();
        SetActionWorld(&m_world);
    }
    void TearDown() override {
        // The world is a member of this fixture, so the global pointer is cleared before the
        // fixture goes away.
        SetActionWorld(nullptr);
        ActionSystemTest::TearDown();
    }
    NoticeWorld m_world;
};

TEST_F(UnitNotificationsTest, TargetsTurnToFaceTheirAttacker) {
    CVeskDataBase* unit = MakeUnit(0, 2);
    CVeskDataBase* target = MakeUnit(0, 3);
    unit->GetPositionModule()->Warp({10.0f, 0.0f, 0.0f, 1.0f});
    target->GetPositionModule()->Warp({0.0f, 0.0f, 0.0f, 1.0f});
    // Unit 2 attacks unit 3: the AI hears of the target, and the target, not the attacker, is
    // turned.
    NotifyUnitTarget(2, 3);
    EXPECT_EQ(m_world.targets, (std::vector<std::int32_t>{3}));
    EXPECT_NEAR(target->GetPositionModule()->m_rotation.y, 1.5707964f, 1e-6f); // atan2(10, 0)
    NotifyUnitTarget(316, 3); // no unit id: nothing
    EXPECT_EQ(m_world.targets.size(), 1u);
    // The opposite direction, from x = 10 to x = 0, gives atan2(-10, 0) = -pi / 2. A null actor
    // gives 0 instead of an angle.
    EXPECT_NEAR(YawFromActorToActor(unit, target), -1.5707964f, 1e-6f);
    EXPECT_EQ(YawFromActorToActor(unit, nullptr), 0.0f);
}

TEST_F(UnitNotificationsTest, MarksOrdersFlagsAndEvents) {
    CVeskDataBase* unit = MakeUnit(0, 2);
    // Bit 21 is set beforehand because the B mark replaces it with bit 22. The A mark only adds
    // bit 9 and leaves bit 22 alone, and a null actor changes nothing.
    m_world.armyFlags = std::uint64_t{1} << 21;
    MarkUnitEntryB(unit);
    EXPECT_EQ(m_world.armyFlags, std::uint64_t{1} << 22);
    MarkUnitEntryA(unit);
    MarkUnitEntryA(nullptr);
    EXPECT_EQ(m_world.armyFlags, (std::uint64_t{1} << 22) | (std::uint64_t{1} << 9));

    MakeUnit(10, 4); // a mount
    NotifyUnitOrder(2, 1, 0);
    NotifyUnitOrder(4, 1, 0);
    // Both calls pass the same arguments apart from the id, so the mount flag must come from the
    // actor found for unit 4.
    EXPECT_EQ(m_world.orders, (std::vector<std::int32_t>{2, 1004}));

    SetPlayerFlagOfUnit(2); // army flag 37 clear: nothing
    m_world.armyFlags |= std::uint64_t{1} << 37;
    SetPlayerFlagOfUnit(2);
    // 102 is player 1 * 100 + bit 2. A single entry proves that the call made before army flag 37
    // was set recorded nothing.
    EXPECT_EQ(m_world.playerFlags, (std::vector<std::uint32_t>{102}));

    AddUnitEvent(2, 199, {0.0f, 0.0f, 0.0f, 1.0f});
    // Kind 199 is the last one accepted. Kind 200 is dropped, and so is the event for id 316,
    // which is no unit.
    AddUnitEvent(2, 200, {0.0f, 0.0f, 0.0f, 1.0f});
    AddUnitEvent(316, 5, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(m_world.events, (std::vector<std::int32_t>{2199}));

    // The 2D layer hears the army index of the unit's army, 536 without one.
    NotifyUnitUi(unit);
    NotifyUnitUi(nullptr);
    // 42 is slot 2 + 40 from the world's lookup. The null actor's 536 arrives without the added
    // 40, so it doesn't pass through that lookup.
    EXPECT_EQ(m_world.uiUnits, (std::vector<std::uint32_t>{42, 536}));
}

} // namespace
