/*
 * Drives the bar manager through visits in a battle world and checks who is called, where they are
 * seated and what is reported back. The fixture supplies a save, a family table, matching unit
 * types, a hook recorder and a fixed random seed, all installed through process-wide setters or
 * managers. A visit starts with Begin, advances one state at a time through Step or the world's
 * Update, rests once seated, and runs down to idle after RequestLeave. Tests that need several
 * visits call Init in between to drop the current one.
 */
#include "game/battle/ArmySpawn.h"
#include "game/battle/BarManager.h"
#include "game/data/CharacterFixData.h"
#include "game/data/GameSaveData.h"
#include "source/system/Random.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Families of character indices 1..12; character 0 (family 0) is the protagonist.
constexpr std::int32_t kRosterFamilies[12] = {11, 12, 13, 2, 3, 7, 8, 9, 5, 6, 4, 43};

// Turns each callback into text and keeps the texts in call order, so one vector shows which hooks
// ran, when, and with what argument.
struct RecordingHooks final : IBarHooks {
    void OnBarMembersSeated() override { calls.push_back("seated"); }
    void OnBarClosed(std::int32_t argument) override { calls.push_back("closed " + std::to_string(argument)); }
    void InitPartySlots() override { calls.push_back("party slots"); }
    void ResetActor(std::uint32_t actor) override { calls.push_back("reset actor " + std::to_string(actor)); }
    std::vector<std::string> calls;
};

// A camp with the whole roster joined, the family table holding the roster's
// families (named index = position in the table) and a unit type for each.
class BarTest : public UnitLifeTest {
protected:
    // The base fixture comes first because its battle world makes the bar that the last check
    // looks for.
    void SetUp() override {
        UnitLifeTest::SetUp();
        m_save = std::make_unique<CGameSaveData>();
        // Bytes past the first thirteen keep 0xFF, so only entries 0 to 12 name a character.
        std::memset(m_save->party.roster, 0xFF, sizeof m_save->party.roster);
        for (std::uint8_t c = 0; c < 13; ++c) m_save->party.roster[c] = c;
        m_save->protagonistChoice = 0;
        SetCurrentGameData(m_save.get());
        CAllFamilyData::Create();
        fixtures::Bytes stored;
        for (const std::int32_t family : kRosterFamilies) {
            CFamilyData record{};
            record.Reset();
            record.id = static_cast<std::int16_t>(family);
            fixtures::Append(stored, fixtures::WriteRecord(record));
        }
        // The table is filled from stored records in append order, which fixes the named indices:
        // family 11 gets 0, family 2 gets 3.
        ASSERT_TRUE(fixtures::ReadInto(*CAllFamilyData::GetInstance(), stored));
        for (std::uint32_t i = 0; i < 12; ++i) {
            // The manager receives a plain pointer while the fixture keeps ownership, so these
            // types must outlive its use of them.
            m_familyTypes[i] = std::make_unique<LifeUnitType>(Family(kRosterFamilies[i]), 200);
            ASSERT_TRUE(CUnitTypeManager::GetInstance()->Add(m_familyTypes[i].get()));
        }
        SetBarHooks(&m_hooks);
        SetRandomState(5);
        ASSERT_NE(CBarManager::GetInstance(), nullptr) << "the battle world makes the bar";
    }
    // The hooks and the current game data point into this fixture and are unset before its members
    // go. The unit types are released last, after the base teardown has finished with the world.
    void TearDown() override {
        SetBarHooks(nullptr);
        CAllFamilyData::Destroy();
        SetCurrentGameData(nullptr);
        UnitLifeTest::TearDown();
        for (auto& type : m_familyTypes) type.reset();
    }
    static CUnitKey Family(std::int32_t id, std::uint8_t party = 0xFF) {
        return CUnitKey::Make(static_cast<std::uint16_t>(id), CUnitKey::kFamilyMember, party);
    }
    CBarManager& Bar() { return *CBarManager::GetInstance(); }
    // Steps until the state is reached; the number of steps taken (-1 after 100).
    std::int32_t StepUntil(std::uint32_t state) {
        // The state is tested after a step, never before it, so the result is at least 1 even when
        // the state already holds. A result of 7 means the seventh step made the change.
        for (std::int32_t n = 1; n <= 100; ++n) {
            Bar().Step();
            if (Bar().GetState() == state) return n;
        }
        return -1;
    }
    std::vector<std::int32_t> Members() {
        std::vector<std::int32_t> members;
        for (std::uint32_t i = 0; i < Bar().GetMemberCount(); ++i) members.push_back(Bar().GetMember(i));
        return members;
    }
    // The slot of the alive unit of a family, 536 when none.
    std::uint32_t SlotOfFamily(std::int32_t family) {
        // The id alone is not enough, since a monster key can carry the same number; the unit must
        // also be alive and of the family kind. The lowest matching slot wins.
        for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
            const CArmy& army = m_world->GetArmy(slot);
            if (army.IsAlive() && army.IsFamily() && army.GetKey().id == family) return slot;
        }
        return CBattle::kArmyCount;
    }

    std::unique_ptr<CGameSaveData> m_save;
    std::unique_ptr<LifeUnitType> m_familyTypes[12];
    RecordingHooks m_hooks;
};

TEST_F(BarTest, AVisitSeatsTheRosterAndEmptiesTheFieldAgain) {
    // A helper of side 0 leaves; the player's unit, the kept named unit and side 1 stay.
    const CUnitKey monster = CUnitKey::Make(20, CUnitKey::kEnemyMonster);
    (void)AddType(monster, 100);
    CArmy& helper = Place(400, monster, 0);
    CArmy& kept = Place(401, monster, 0);
    // This registration as named unit 92 is all that sets slot 401 apart from the helper in slot
    // 400, and it is what keeps the unit on the field.
    m_world->SetFamilyUnitSlot(92, 401);
    CArmy& enemy = Place(402, monster, 1);
    (void)AddType(Family(0, 0), 500);
    CArmy& hero = Place(0, Family(0, 0), 0);
    ASSERT_TRUE(hero.IsPlayerControlled());

    EXPECT_FALSE(Bar().IsSeated());
    EXPECT_FALSE(Bar().RequestLeave()) << "not seated";
    ASSERT_TRUE(Bar().IsIdle());
    ASSERT_TRUE(Bar().Begin());
    EXPECT_FALSE(Bar().Begin()) << "a visit runs";
    EXPECT_EQ(Bar().GetState(), 0u);

    Bar().Step();
    EXPECT_EQ(Bar().GetState(), 1u);
    EXPECT_FALSE(helper.IsAlive()) << "a side-0 helper leaves at once";
    EXPECT_TRUE(kept.IsAlive());
    EXPECT_TRUE(enemy.IsAlive());
    EXPECT_TRUE(hero.IsAlive());
    // The order is drawn at random, so both lists are sorted and only the membership is compared.
    std::vector<std::int32_t> sorted = Members();
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> roster(std::begin(kRosterFamilies), std::end(kRosterFamilies));
    std::sort(roster.begin(), roster.end());
    EXPECT_EQ(sorted, roster) << "every joined member but the protagonist";

    // Seven steps of waiting, one more, then the members sit down.
    EXPECT_EQ(StepUntil(CBarManager::kEnterLast), 7);
    EXPECT_EQ(StepUntil(CBarManager::kSeat), 1);
    EXPECT_TRUE(m_hooks.calls.empty());
    EXPECT_EQ(StepUntil(CBarManager::kSeated), 1);
    EXPECT_TRUE(Bar().IsSeated());
    EXPECT_EQ(Bar().GetFocusWord(), 5);
    ASSERT_FALSE(m_hooks.calls.empty());
    EXPECT_EQ(m_hooks.calls[0], "seated");
    const struct {
        float x, z, facing;
    } seats[3] = {{9560.0f, 12250.0f, 0.0f}, {9500.0f, 12440.0f, 2.84f}, {8840.0f, 13180.0f, 2.0f}};
    // Seats go by position in the drawn order, not by family: whoever is member 0 gets the first
    // seat.
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t slot = SlotOfFamily(Bar().GetMember(i));
        ASSERT_LT(slot, CBattle::kArmyCount) << i;
        const CArmy& member = m_world->GetArmy(slot);
        EXPECT_EQ(member.GetPosition().x, seats[i].x) << i;
        EXPECT_EQ(member.GetPosition().z, seats[i].z) << i;
        EXPECT_EQ(member.GetDirection(), seats[i].facing) << i;
        EXPECT_EQ(member.GetSide(), 0) << i;
        // Bit 16 marks a unit as seated at the bar; the special talk roll depends on it.
        EXPECT_NE(member.GetFlags2() & (1u << 16), 0u) << i;
        // Named index = the family's place in the table.
        const std::int32_t named = static_cast<std::int32_t>(std::find(std::begin(kRosterFamilies), std::end(kRosterFamilies),
                                                                       Bar().GetMember(i)) -
                                                             std::begin(kRosterFamilies));
        EXPECT_EQ(m_world->GetFamilyUnitSlot(static_cast<std::uint32_t>(named)), slot) << i;
    }
    for (std::int32_t n = 0; n < 20; ++n) Bar().Step();
    EXPECT_TRUE(Bar().IsSeated()) << "seated until asked to leave";

    ASSERT_TRUE(Bar().RequestLeave());
    EXPECT_FALSE(Bar().RequestLeave());
    EXPECT_EQ(StepUntil(CBarManager::kLeaveWait), 1);
    for (const std::int32_t family : kRosterFamilies) EXPECT_EQ(SlotOfFamily(family), CBattle::kArmyCount) << family;
    EXPECT_TRUE(kept.IsAlive());
    EXPECT_TRUE(hero.IsAlive());
    EXPECT_EQ(StepUntil(CBarManager::kLeaveLast), 7);
    EXPECT_EQ(StepUntil(CBarManager::kClose), 1);
    EXPECT_EQ(StepUntil(CBarManager::kIdle), 1);
    // Exactly three calls over the whole visit also means that no actor was reset.
    ASSERT_EQ(m_hooks.calls.size(), 3u);
    EXPECT_EQ(m_hooks.calls[1], "closed 1");
    EXPECT_EQ(m_hooks.calls[2], "party slots");
    EXPECT_TRUE(Bar().Begin()) << "the next visit";
}

TEST_F(BarTest, TheSeatingOrderFollowsTheSeedAndSkipsMembersAlreadyOnTheField) {
    SetRandomState(5);
    ASSERT_TRUE(Bar().Begin());
    Bar().Step();
    const std::vector<std::int32_t> first = Members();
    // Init abandons the visit after its first step, so Begin is accepted again without leaving
    // properly.
    Bar().Init();
    SetRandomState(6);
    ASSERT_TRUE(Bar().Begin());
    Bar().Step();
    const std::vector<std::int32_t> second = Members();
    EXPECT_EQ(first.size(), 12u);
    EXPECT_NE(first, second);
    Bar().Init();
    SetRandomState(5);
    ASSERT_TRUE(Bar().Begin());
    Bar().Step();
    EXPECT_EQ(Members(), first) << "one seed, one order";

    // Family 7 already fights on the field among the shared-HP units.
    CArmy& onField = Place(300, Family(7), 0);
    // The seed is not set again here, so only the count, 12 - 1 = 11, and the absence of family 7
    // are checked, not the order.
    ASSERT_TRUE(m_world->AddToSharedHp(onField.GetSlot()));
    Bar().Init();
    ASSERT_TRUE(Bar().Begin());
    Bar().Step();
    const std::vector<std::int32_t> members = Members();
    EXPECT_EQ(members.size(), 11u);
    EXPECT_EQ(std::count(members.begin(), members.end(), 7), 0);
}

TEST_F(BarTest, TheBattleStepWalksTheVisitButNotWhileTheWorldIsFrozen) {
    ASSERT_TRUE(Bar().Begin());
    // Bit 51 freezes the world. Ten updates would otherwise be enough to seat everyone, so state 0
    // shows that the bar took no step.
    m_env.SetFlags(1ull << 51);
    for (std::int32_t n = 0; n < 10; ++n) m_world->Update();
    EXPECT_EQ(Bar().GetState(), 0u);
    m_env.SetFlags(0);
    // One step to state 1, seven to the last waiting state and one to kSeat make nine; the tenth
    // seats the members.
    for (std::int32_t n = 0; n < 9; ++n) m_world->Update();
    EXPECT_EQ(Bar().GetState(), CBarManager::kSeat);
    m_world->Update();
    EXPECT_TRUE(Bar().IsSeated());
}

TEST_F(BarTest, ASpecialTalkIsRolledOncePerMemberAndOncePerVisit) {
    // Character 4 (family 2) at level 40 with 12 visits; its play-record bit chooses 2.
    CCharacterRecord& record = m_save->characters[4];
    record.Reset(4);
    record.joined = 1;
    record.level = 40;
    m_save->playRecord.characterCounters[4] = 12;
    CArmy& member = Place(100, Family(2), 0);
    const std::uint32_t slot = member.GetSlot();
    EXPECT_EQ(Bar().RollSpecialEvent(slot), 0) << "not seated at the bar";
    member.SetFlags2(1u << 16);

    struct Case {
        const char* what;
        std::int16_t level;
        std::uint16_t visits;
        std::uint8_t joined;
    };
    // Each row spoils one condition and keeps passing values for the other two. Init gives every
    // row a fresh visit, so an earlier roll cannot be what blocks it.
    for (const Case& c : {Case{"level 34", 34, 12, 1}, Case{"nine visits", 40, 9, 1}, Case{"not joined", 40, 12, 0}}) {
        Bar().Init();
        record.level = c.level;
        m_save->playRecord.characterCounters[4] = c.visits;
        record.joined = c.joined;
        EXPECT_EQ(Bar().RollSpecialEvent(slot), 0) << c.what;
    }
    record.level = 40;
    m_save->playRecord.characterCounters[4] = 12;
    record.joined = 1;

    // The chance is spent for the member whether it comes up or not.
    std::int32_t tries = 0;
    std::int32_t result = 0;
    // Each turn is a new visit with one fresh roll. At ten percent, 200 misses in a row have a
    // chance of about 0.9^200, or 7e-10.
    for (; tries < 200 && result == 0; ++tries) {
        Bar().Init();
        result = Bar().RollSpecialEvent(slot);
        if (result == 0) {
            EXPECT_EQ(Bar().RollSpecialEvent(slot), 0) << "the member's roll is done";
        }
    }
    ASSERT_EQ(result, 1) << "a ten percent chance came up within 200 visits";
    EXPECT_EQ(Bar().RollSpecialEvent(slot), 0) << "once a visit";

    // The bit number is the character index, so bit 4 belongs to character 4 and turns a
    // successful roll's result from 1 into 2.
    m_save->playRecord.flags5092 = static_cast<std::uint16_t>(1u << 4);
    result = 0;
    for (tries = 0; tries < 200 && result == 0; ++tries) {
        Bar().Init();
        result = Bar().RollSpecialEvent(slot);
    }
    EXPECT_EQ(result, 2);
    // kArmyCount is one past the last slot, the same value SlotOfFamily gives for no unit, and it
    // yields no event.
    EXPECT_EQ(Bar().RollSpecialEvent(CBattle::kArmyCount), 0);
}

} // namespace
