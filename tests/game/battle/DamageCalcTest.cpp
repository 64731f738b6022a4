/*
 * Checks the battle damage formulas by setting the figures of two fake units, running one
 * calculation and comparing the result with numbers worked out by hand. ApplyDamage takes a hit
 * description down to lost HP, DealDamage starts from a finished amount, and the spell and special
 * tests look at the power sums alone. The fixture loads parameter words and seeds the random
 * generator before each test, so the drawn spread repeats from run to run. The last test leaves
 * the formulas and checks how hit numbers and sounds leave the battle world.
 */
#include "game/battle/DamageCalc.h"

#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleCues.h"
#include "game/battle/BattleServices.h"
#include "game/data/CharacterFixData.h"
#include "source/system/Random.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <utility>
#include <vector>

namespace {

// A damage facet with the figures a case sets.
class FakeDamageUnit final : public IDamageCalcObject {
public:
    const CUnitType* GetUnitType() const override { return type; }
    // Ids run from 0 to 11; any other id reads as no resistance instead of reaching past the
    // array.
    std::int32_t GetResistance(std::uint32_t id) const override { return id < 12 ? resistances[id] : 0; }
    bool IsFamily() const override { return family; }
    std::int32_t GetStatA() const override { return statA; }
    std::int32_t GetStatB() const override { return statB; }
    std::int32_t GetStatC() const override { return statC; }
    std::int32_t GetUnitTypeValueA() const override { return guard; }
    const CBonusValues* GetBonusValues() const override { return withBonuses ? &bonuses : nullptr; }
    std::int32_t GetHp() const override { return hp; }
    std::int32_t GetMaxHp() const override { return maxHp; }
    std::int32_t AddHp(std::int32_t delta) override {
        // The sum is made in 64 bits because HP plus a large delta could overflow 32 bits before
        // the clamp to 0..maxHp sees it.
        const std::int64_t v = static_cast<std::int64_t>(hp) + delta;
        hp = static_cast<std::int32_t>(v < 0 ? 0 : (v > maxHp ? maxHp : v));
        return hp;
    }
    std::int32_t SetHp(std::int32_t value) override {
        hp = value < 0 ? 0 : (value > maxHp ? maxHp : value);
        return hp;
    }
    float GetHpRatio() const override { return maxHp == 0 ? 0.0f : static_cast<float>(hp) / static_cast<float>(maxHp); }
    void OnDamagedBy(IDamageCalcObject*) override { ++hits; }

    const CUnitType* type = nullptr;
    bool family = false;
    std::int32_t statA = 0, statB = 0, statC = 0, guard = 0;
    std::int32_t resistances[12] = {};
    bool withBonuses = false;
    CBonusValues bonuses;
    std::int32_t hp = 1000, maxHp = 1000;
    std::int32_t hits = 0;
};

class DamageCalcTest : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        // Power kept as given for every attacker kind.
        LoadParameterWordsForTest({{{2, 82}, 100}, {{2, 83}, 100}, {{2, 84}, 100}, {{2, 96}, 100}});
        SetRandomState(1234);
    }
    std::int32_t Physical(std::int32_t power) {
        SDamageHit hit;
        hit.power = power;
        return ApplyDamage(&attacker, &target, hit, nullptr);
    }
    FakeDamageUnit attacker;
    FakeDamageUnit target;
};

} // namespace

TEST_F(DamageCalcTest, APhysicalHitBelowTheDefenceStillTakesOnePoint) {
    attacker.statA = 100;
    target.statB = 400;
    EXPECT_EQ(Physical(100), 1); // 50 - 100 -> 0 after the spread -> the physical minimum
    EXPECT_EQ(target.hp, 999);
    EXPECT_EQ(target.hits, 1);
    target.hp = 0;
    EXPECT_EQ(Physical(100), 0); // no HP: nothing to hit
}

TEST_F(DamageCalcTest, TheSpreadIsOneSixteenthPlusOneEitherWay) {
    // Critical hits take the attack stat whole: base = atk * power / 100.
    struct SCase {
        // For 160 the sixteenth is 10, plus one makes 11, giving 149..171. For 15 the sixteenth
        // rounds down to 0, so just the plus one is left and the range is 14..16.
        std::int32_t base, low, high;
    };
    for (const SCase c : {SCase{15, 14, 16}, SCase{160, 149, 171}}) {
        attacker.statA = c.base;
        std::int32_t seenLow = 1 << 30, seenHigh = 0;
        for (std::int32_t i = 0; i < 2000; ++i) {
            // HP is refilled before each hit: 2000 hits of about 160 add up to some 320000, more
            // than the 100000 here, and an emptied target would give 0 and spoil the lowest value.
            target.hp = target.maxHp = 100000;
            SDamageHit hit;
            hit.power = 100;
            hit.critical = true;
            const std::int32_t d = ApplyDamage(&attacker, &target, hit, nullptr);
            seenLow = d < seenLow ? d : seenLow;
            seenHigh = d > seenHigh ? d : seenHigh;
        }
        EXPECT_EQ(seenLow, c.low) << c.base;
        EXPECT_EQ(seenHigh, c.high) << c.base;
    }
}

TEST_F(DamageCalcTest, GuardsCannotKillAndInstantKills) {
    // The first flag after the amount marks a guarded hit, the second a failed guard, the fourth a
    // hit that cannot kill. A guarded hit is halved and then loses the target's guard value.
    target.guard = 6;
    std::int32_t dealt = -1;
    // Guarded 10: 5 - 6 is below 1.
    EXPECT_EQ(DealDamage(&attacker, &target, 10, true, false, false, false, false, &dealt), 0);
    EXPECT_EQ(dealt, 0);
    // Bonus 63 keeps its parameter's share of the hit, at least 1.
    attacker.withBonuses = true;
    (void)attacker.bonuses.SetWhole(63, 1);
    // 30 percent of the full 10 gives 3, so the share is taken from the hit before the guard
    // halves it.
    SetBonusTypeParam(63, 30);
    EXPECT_EQ(DealDamage(&attacker, &target, 10, true, false, false, false, false, &dealt), 3);
    SetBonusTypeParam(63, 0);
    EXPECT_EQ(DealDamage(&attacker, &target, 10, true, false, false, false, false, &dealt), 1);
    attacker.withBonuses = false;
    // A failed guard halves and still takes one.
    EXPECT_EQ(DealDamage(&attacker, &target, 1, false, true, false, false, false, &dealt), 1);

    // A hit that cannot kill leaves 1 HP, and 0 HP stays 0.
    target.hp = 80;
    EXPECT_EQ(DealDamage(&attacker, &target, 500, false, false, false, true, false, &dealt), 79);
    EXPECT_EQ(target.hp, 1);
    target.hp = 0;
    EXPECT_EQ(DealDamage(&attacker, &target, 500, false, false, false, true, false, &dealt), 0);
    EXPECT_EQ(target.hp, 0);

    // An instant kill takes the whole maximum and answers 0.
    target.hp = 700;
    attacker.withBonuses = true;
    (void)attacker.bonuses.SetWhole(95, 100);
    // The kill shows in the dealt output and not in the return value: dealt gets the maximum of
    // 1000 though just 700 HP were left. A caller reading the return alone would see a hit of 0.
    EXPECT_EQ(DealDamage(&attacker, &target, 5, false, false, false, false, false, &dealt), 0);
    EXPECT_EQ(dealt, 1000);
    EXPECT_EQ(target.hp, 0);
    // A target resisting 100 of resistance 9 is never killed at once.
    target.hp = 700;
    target.resistances[9] = 100;
    // Bonus 95 is still set, so it is the resistance that turns the kill back into the plain 5
    // points.
    EXPECT_EQ(DealDamage(&attacker, &target, 5, false, false, false, false, false, &dealt), 5);
}

// Player 0's actor in a shielding node (as the step last took it) keeps ordinary hits
// from every unit; a special hit still lands, and so does every hit once it has left.
TEST_F(DamageCalcTest, PlayerZerosShieldingNodeStopsOrdinaryHitsOnly) {
    const struct {
        bool shields;
        bool special;
        std::int32_t removed;
    } cases[] = {{false, false, 10}, {true, false, 0}, {true, true, 10}, {false, true, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shields " << c.shields << ", special " << c.special);
        target.hp = 100;
        target.hits = 0;
        SetPlayerNodeShieldsUnits(c.shields);
        std::int32_t dealt = -1;
        EXPECT_EQ(DealDamage(&attacker, &target, 10, false, false, false, false, c.special, &dealt), c.removed);
        EXPECT_EQ(target.hp, 100 - c.removed);
        EXPECT_EQ(dealt, c.removed);
    }
    // The switch is no member of the fixture, so the test puts it back itself for whatever runs
    // next.
    SetPlayerNodeShieldsUnits(false);
}

// One draw per case is enough, since the ranges for the full and the halved rate do not overlap:
// 1499 at the least against 851 at the utmost. Values outside 0..100 are ignored, not clamped; 150
// clamped to 100 would give far less than 1499.
TEST_F(DamageCalcTest, ResistancesOutsideZeroToHundredLeaveTheRate) {
    attacker.statA = 1600;
    struct SCase {
        std::int32_t resistance, low, high;
    };
    // 1600 at rate 1.0 spreads over 1499..1701; 50 halves it to 800, over 749..851.
    for (const SCase c : {SCase{150, 1499, 1701}, SCase{-20, 1499, 1701}, SCase{50, 749, 851}}) {
        target.resistances[0] = c.resistance;
        target.hp = target.maxHp = 100000;
        SDamageHit hit;
        hit.power = 100;
        hit.critical = true;
        const std::int32_t d = ApplyDamage(&attacker, &target, hit, nullptr);
        EXPECT_GE(d, c.low) << c.resistance;
        EXPECT_LE(d, c.high) << c.resistance;
    }
}

TEST_F(DamageCalcTest, SpellTiersWithTheLevel99StatAndZeroDivisors) {
    CAllGrowFixData::Create();
    CGrowFixData grow{};
    grow.Reset();
    grow.familyId = 3;
    grow.rows[99].level = 99;
    grow.rows[99].stats[2] = 1000;
    // The family id is the sub-file's index in the stored container.
    fixtures::PackedContainerWriter container(0);
    // Three empty sub-files push the record to index 3, where family id 3 is looked up.
    for (std::uint32_t i = 0; i < 3; ++i) container.Add(fixtures::Bytes{});
    container.Add(fixtures::WriteRecord(grow));
    fixtures::Bytes stored = container.Build();
    ASSERT_TRUE(fixtures::ReadInto(*CAllGrowFixData::GetInstance(), stored));
    ASSERT_NE(CAllGrowFixData::GetInstance()->GetById(3), nullptr);
    LifeUnitType& type = AddType(CUnitKey::Make(3, CUnitKey::kFamilyMember), 100);
    attacker.type = &type;
    attacker.family = true;
    // 450 lies between rank 2's tiers of 300 and 600 but above rank 0's upper tier of 400, so one
    // value exercises two branches.
    attacker.statC = 450;
    // Unit 1000 / 10 = 100; tiers: lower 1, 2, 3 and upper 4, 5, 6.
    LoadParameterWordsForTest({{{2, 96}, 100}, {{2, 103}, 10}, {{2, 97}, 1}, {{2, 98}, 2}, {{2, 99}, 3},
                               {{2, 100}, 4}, {{2, 101}, 5}, {{2, 102}, 6}});
    EXPECT_EQ(CalcSpellDamage(&attacker, 100, 2), 150);           // 100 + 150 * 100 / 300
    EXPECT_EQ(CalcSpellDamage(&attacker, 100, 5), 150);           // ranks above 2 are rank 2
    EXPECT_EQ(CalcSpellDamage(&attacker, 100, 0), 208);           // 50 * 100 / 600 + 200
    attacker.statC = 50;
    EXPECT_EQ(CalcSpellDamage(&attacker, 100, 0), 100);           // below the lower tier
    // An upper tier at the level-99 stat leaves the top term without a divisor.
    LoadParameterWordsForTest({{{2, 96}, 100}, {{2, 103}, 10}, {{2, 99}, 3}, {{2, 102}, 10}});
    // The upper tier is 10 * 100 = 1000, equal to the level-99 stat, so 1000 - 1000 would be the
    // divisor of the top term. The term is left out and the result stays at the flat 200.
    attacker.statC = 1500;
    EXPECT_EQ(CalcSpellDamage(&attacker, 100, 2), 200);
    // Equal tiers: the middle term has no divisor either.
    LoadParameterWordsForTest({{{2, 96}, 100}, {{2, 103}, 10}, {{2, 99}, 3}, {{2, 102}, 3}});
    // Both tiers are 3 * 100 = 300, and the stat is exactly on them. The result is the lower
    // tier's flat 100, not the 200 of the upper one.
    attacker.statC = 300;
    EXPECT_EQ(CalcSpellDamage(&attacker, 100, 2), 100);
    CAllGrowFixData::Destroy();
}

TEST_F(DamageCalcTest, ANegativeSpecialBaseGivesNoPowerNotGarbage) {
    LifeUnitType& type = AddType(CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 100);
    type.level = 50;
    CArmy& army = Place(0, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 0);
    FakeDamageUnit other;
    // 1.5 ^ 0.5 * ((50 * 100 / 100 + 100) / 2 - 0) * 100 / 100 = 1.2247 * 75 = 91.85
    LoadParameterWordsForTest({{{2, 105}, 100}, {{2, 106}, 100}, {{2, 107}, -2}});
    // A negative base raised to a fractional power has no real result; pow answers with NaN, whose
    // conversion to an integer is undefined in C++. The expected answer here is a plain 0.
    EXPECT_EQ(CalcSpecialDamage(&army, &other, 100), 0);
    LoadParameterWordsForTest({{{2, 105}, 100}, {{2, 106}, 100}, {{2, 107}, 4}});
    EXPECT_EQ(CalcSpecialDamage(&army, &other, 100), 150); // 4 ^ 0.5 * 75
}

TEST_F(DamageCalcTest, AConditionBlockedHitOnAUnitKeepsOnlyThePhysicalMinimum) {
    LifeUnitType& monster = AddType(CUnitKey::Make(20, CUnitKey::kEnemyMonster), 500);
    monster.stats[0] = 400;
    AddType(CUnitKey::Make(21, CUnitKey::kEnemyMonster), 500);
    CArmy& a = Place(70, CUnitKey::Make(20, CUnitKey::kEnemyMonster), 1);
    CArmy& t = Place(71, CUnitKey::Make(21, CUnitKey::kEnemyMonster), 0);
    SDamageHit hit;
    hit.power = 100;
    EXPECT_GT(ApplyDamage(&a, &t, hit, nullptr), 1);
    // The unit's counter base scales what reaches it.
    t.SetHp(500);
    // A base of 0 wipes out the whole hit; the one-point physical minimum does not bring it back.
    t.SetCounterBase(0);
    EXPECT_EQ(ApplyDamage(&a, &t, hit, nullptr), 0);
}

namespace {

struct PopupRecorder final : IBattleServices {
    void ShowDamagePopup(std::uint32_t slot, std::int32_t amount, const Vector4& position, bool isMp,
                         bool healStyle) const override {
        ++shown;
        lastSlot = slot;
        lastAmount = amount;
        lastX = position.x;
        lastMp = isMp;
        lastHeal = healStyle;
    }
    mutable int shown = 0;
    mutable std::uint32_t lastSlot = 0;
    mutable std::int32_t lastAmount = 0;
    mutable float lastX = 0.0f;
    // Both start true, so the false values expected later prove that the call wrote them.
    mutable bool lastMp = true, lastHeal = true;
};

// Kept at namespace level because the observer is a plain function with nowhere to carry a
// recorder.
std::vector<std::pair<std::uint32_t, float>> g_cues;
void RecordCue(std::uint32_t id, const Vector4* position) { g_cues.emplace_back(id, position ? position->x : -1.0f); }

} // namespace

// A hit's number reaches the battle HUD as a loss at the hit point and its sounds the
// battle's cue player there; a blow that did nothing is only counted.
TEST(BattleHitPresentation, NumbersReachTheHudSoundsTheCuePlayerAndEveryRequestIsCounted) {
    PopupRecorder hud;
    // The service pointer and the sound observer are shared by the whole program, so both are
    // taken back before hud goes out of scope.
    SetBattleServices(&hud);
    g_cues.clear();
    SetBattleSoundObserver(RecordCue);
    CBattleActionWorld world;
    const Vector4 at = {120.0f, 5.0f, -3.0f, 1.0f};
    world.AddDamagePopup(37, at, 1.5f, 12, true, true, false);
    world.AddNoDamagePopup(at, 12);
    world.PlayHitSoundAt(1334, at, 4, 1.0f);
    world.PlayHitSoundAt(1327, at, -1, 1.0f);
    SetBattleSoundObserver(nullptr);
    SetBattleServices(nullptr);
    EXPECT_EQ(g_cues, (std::vector<std::pair<std::uint32_t, float>>{{1334, 120.0f}, {1327, 120.0f}}));
    EXPECT_EQ(hud.shown, 1) << "the no-damage mark has no HUD number";
    EXPECT_EQ(hud.lastSlot, 12u);
    EXPECT_EQ(hud.lastAmount, 37);
    EXPECT_EQ(hud.lastX, 120.0f);
    EXPECT_FALSE(hud.lastMp);
    EXPECT_FALSE(hud.lastHeal);
    EXPECT_EQ(world.GetDamagePopupCount(), 1u);
    EXPECT_EQ(world.GetNoDamagePopupCount(), 1u);
    EXPECT_EQ(world.GetHitSoundCount(), 2u);
}
