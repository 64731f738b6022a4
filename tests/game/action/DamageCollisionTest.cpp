// Damage collision over real attack objects and units: the routing of contacts, the
// touch filter, the recording of damage contacts and the damage pass's hits.
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DamageContacts.h"
#include "game/action/core/DamageHits.h"
#include "game/action/core/PairClasses.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusUnit.h"
#include "game/data/BonusValues.h"
#include "game/data/UnitType.h"
#include "source/system/Random.h"
#include "tests/game/action/AttackObjectFixture.h"
#include "tests/game/action/MotionNodeLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Units 0..9: side 0 below 6, side 1 from 6; each side hostile to the other. The
// damage takes the attack's amount from the target's HP and remembers who hit whom.
class DamageWorld final : public IActionWorld {
public:
    // Each unit starts at the 500 that GetMaxHpByActorIndex answers. m_hp has no initializer of
    // its own, so without this loop a unit's hit points would be indeterminate.
    DamageWorld() {
        for (std::int32_t& hp : m_hp) hp = 500;
    }
    std::int32_t GetSideOfUnit(std::uint32_t index) const override { return index < 6 ? 0 : 1; }
    // The mask has one bit per side: side 0 gets 2 (bit 1, side 1) and side 1 gets 1 (bit 0, side
    // 0). Both outputs are written even for a side of 2 or above, where the return value is false.
    bool GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostileMask) const override {
        *id = side;
        *hostileMask = side == 0 ? 2u : 1u;
        return side < 2;
    }
    // The slots of units 0 to 9 equal their indices, which lets a test index m_flags,
    // m_conditions, m_resistance and m_evade by actor id. Another index gets 536, which fails the
    // slot < 10 checks of the lookups below.
    std::uint32_t GetArmySlotOfUnit(std::uint32_t index) const override { return index < 10 ? index : 536; }
    bool GetArmyFlags(std::uint32_t slot, std::uint64_t* flags) const override {
        if (slot >= 10) return false;
        *flags = m_flags[slot];
        return true;
    }
    std::int32_t GetHpByActorIndex(std::uint32_t index) const override { return index < 10 ? m_hp[index] : 0; }
    std::int32_t GetMaxHpByActorIndex(std::uint32_t index) const override { return index < 10 ? 500 : 0; }
    // The key carries the unit's index and one of two kinds. m_allyMonster starts at 10, an index
    // rejected above, so units 0 to 9 are enemy monsters until a test names one of them as the
    // ally.
    bool GetUnitKeyOfUnit(std::uint32_t index, CUnitKey* key) const override {
        if (index >= 10) return false;
        *key = CUnitKey::Make(static_cast<std::uint16_t>(index), m_allyMonster == index ? CUnitKey::kAllyMonster
                                                                                          : CUnitKey::kEnemyMonster);
        return true;
    }
    // The first player plays unit 5 (the fixture's owner).
    bool GetPlayerUnitSlot(std::uint32_t player, std::uint32_t* slot) const override {
        if (player != 0) return false;
        *slot = 5;
        return true;
    }
    bool HasBattleEnv() const override { return true; }
    bool GetBattleEnvFlags(std::uint64_t* flags) const override {
        *flags = m_battleFlags;
        return true;
    }
    // The object's number becomes its x coordinate. A test can therefore tell from a resulting
    // point which object was asked for: object 40 lies at x 40.
    Vector4 GetCollisionObjectPosition(std::uint32_t object) const override {
        return {static_cast<float>(object), 0.0f, 0.0f, 1.0f};
    }
    Vector4 GetCollisionObjectExtent(std::uint32_t) const override { return {0.0f, m_objectHalfHeight, 0.0f, 0.0f}; }
    // Both the call and the full attack are recorded before the hit points drop, so a blow of
    // amount 0 still counts as a call. Nothing clamps the result: 30 hit points less 40 leaves
    // -10. The target indexes m_hp directly and must be below 10.
    std::int32_t CalculateUnitDamage(std::uint32_t attacker, std::uint32_t target, const SUnitAttack& attack,
                                     std::int32_t* extra) override {
        m_hits.push_back({attacker, target, attack.amount});
        m_attacks.push_back(attack);
        m_hp[target] -= attack.amount;
        *extra = attack.amount;
        return attack.amount;
    }
    // Unlike GetUnitKeyOfUnit, this lookup ignores m_allyMonster and answers an enemy monster for
    // each valid slot.
    bool GetArmyUnitKey(std::uint32_t slot, CUnitKey* key) const override {
        if (slot >= 10) return false;
        *key = CUnitKey::Make(static_cast<std::uint16_t>(slot), CUnitKey::kEnemyMonster);
        return true;
    }
    // The range test on the condition comes before the shift, because shifting a 64-bit value by a
    // negative count or by 64 or more is undefined. Bit n of m_conditions stands for condition n.
    bool HasArmyCondition(std::uint32_t slot, std::int32_t condition) const override {
        return slot < 10 && condition >= 0 && condition < 64 && ((m_conditions[slot] >> condition) & 1u) != 0;
    }
    // The answer is fixed by the test instead of rolled, so a row that expects a critical, or
    // none, gives the same result on each run.
    bool CriticalTest(std::uint32_t, std::uint32_t, std::int32_t, std::int32_t, float, bool) override { return m_critical; }
    // Index 1 alone answers the value a test set. A row that wants a full resist therefore also
    // sets the record's damage type to 1, as the judgement tables below do.
    std::int32_t GetArmyResistance(std::uint32_t slot, std::uint32_t index) const override {
        return slot < 10 && index == 1 ? m_resistance[slot] : 0;
    }
    std::int32_t GetArmyEvadeChance(std::uint32_t slot) const override { return slot < 10 ? m_evade[slot] : 0; }
    void ReportDefeat(std::int32_t killer, std::int32_t target, const SDefeatInfo&) override {
        m_defeats.push_back({static_cast<std::uint32_t>(killer), static_cast<std::uint32_t>(target), 0});
    }
    void AddGaugePoints(std::uint32_t slot, std::int32_t points) override { m_gauge.push_back({slot, 0, points}); }
    // Popups share m_popups with the no-damage mark below, and the middle field tells them apart:
    // 0 for a number, 1 for a mark. {6, 0, 40} is the number 40 over slot 6 and {6, 1, 0} is its
    // mark.
    void AddDamagePopup(std::int32_t shown, const Vector4&, float, std::uint32_t slot, bool, bool, bool) override {
        m_popups.push_back({slot, 0, shown});
    }
    void AddNoDamagePopup(const Vector4&, std::uint32_t slot) override { m_popups.push_back({slot, 1, 0}); }
    void PlayHitSoundAt(std::uint32_t sound, const Vector4&, std::int32_t listener, float) override {
        m_sounds.push_back({sound, static_cast<std::uint32_t>(listener), 0});
    }
    // The kind goes into the first field, the actor into the second and the channel state into the
    // amount, so a defeat of unit 6 on state 9 is recorded as {7, 6, 9}.
    void PlayUnitVoice(std::uint32_t state, std::uint32_t kind, std::uint32_t actor) override {
        m_voices.push_back({kind, actor, static_cast<std::int32_t>(state)});
    }
    void ShowTextId(std::int32_t text) override { m_texts.push_back(text); }
    void MarkUnitHitByBit54(std::uint32_t index) override { m_marked.push_back(index); }
    // The height alone is kept of the point, cut to a whole number, which is enough to check how
    // far above the ground the highlight begins.
    void BeginHitHighlight(std::uint32_t target, const Vector4& at) override {
        m_highlights.push_back({target, 0, static_cast<std::int32_t>(at.y)});
    }

    // One record serves several lists. In m_hits the fields mean what they say, while the other
    // recorders put slots, sounds, kinds or numbers into them. The defaulted comparison lets a
    // test compare a whole list, its order included, with one EXPECT_EQ.
    struct Hit {
        std::uint32_t attacker, target;
        std::int32_t amount;
        bool operator==(const Hit&) const = default;
    };
    std::int32_t m_hp[10];
    std::uint64_t m_flags[10] = {};
    std::uint64_t m_battleFlags = 0;
    std::vector<Hit> m_hits;
    std::vector<SUnitAttack> m_attacks;
    std::uint64_t m_conditions[10] = {};
    std::int32_t m_resistance[10] = {};
    std::int32_t m_evade[10] = {};
    bool m_critical = false;
    float m_objectHalfHeight = 0.0f;
    std::vector<Hit> m_defeats;
    std::vector<Hit> m_gauge;
    std::vector<Hit> m_popups;
    std::vector<Hit> m_sounds;
    std::vector<Hit> m_highlights;
    std::vector<Hit> m_voices;
    std::uint32_t m_allyMonster = 10;
    std::vector<std::int32_t> m_texts;
    std::vector<std::uint32_t> m_marked;
};

// A unit type of the test's units with bonus values the test sets.
class BonusUnitType final : public CUnitType {
public:
    // The key is built the way DamageWorld builds a non-ally unit's key, so a type of id 6 has the
    // same key as unit 6.
    explicit BonusUnitType(std::uint16_t id) : m_key(CUnitKey::Make(id, CUnitKey::kEnemyMonster)) {}
    std::uint32_t GetPersonalId() const override { return 0; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }
    // The pointer leads to the member itself, whatever argument is passed, so a test can change
    // m_bonuses between two hits without registering the type again.
    const CBonusValues* GetBonusValues(std::uint32_t) const override { return &m_bonuses; }
    CBonusValues m_bonuses;

private:
    CUnitKey m_key;
};

// The base fixture supplies the owner, the records and the actors; this one adds the recording
// world and three hostile units. Tests either report contacts with Touch and let Damage().Step()
// judge them, or build a hit object and call Run on it, which skips the contact list.
class DamageCollisionTest : public AttackObjectTest {
protected:
    // The base set-up comes first, since the units and records used here belong to it. The
    // distances from the owner at x 1000 are 300, 100 and 200 for units 6, 7 and 8, so the order
    // of distance differs from the order of ids. The 40 is the amount later seen in m_hits.
    void SetUp() override {
        AttackObjectTest::SetUp();
        SetActionWorld(&m_world);
        // The array index is the actor id less 6: m_units[0] is actor 6, m_units[1] is actor 7 and
        // m_units[2] is actor 8.
        for (std::int32_t id : {6, 7, 8}) m_units[id - 6] = MakeUnit(0, id);
        m_units[0]->GetPositionModule()->Warp({1300.0f, 0.0f, 1000.0f, 1.0f});
        m_units[1]->GetPositionModule()->Warp({1100.0f, 0.0f, 1000.0f, 1.0f});
        m_units[2]->GetPositionModule()->Warp({1200.0f, 0.0f, 1000.0f, 1.0f});
        m_records[0].damageValueA = 40;
    }
    void TearDown() override {
        // The world is a member of this fixture, so the global pointer is taken back before the
        // fixture is destroyed and the pointer could dangle.
        SetActionWorld(nullptr);
        AttackObjectTest::TearDown();
    }
    CVeskCollideDamageManager& Damage() { return GetActionSystem()->m_damage; }
    std::uint32_t IdOf(const CVeskDataBase* actor) {
        return static_cast<std::uint32_t>(actor->GetStatusModule()->GetId());
    }
    CVeskDataBase* Stone() {
        // The shot uses record 0 and belongs to whatever m_owner is at the time of the call; tests
        // swap m_owner to get stones of different owners. A null result is passed on without the
        // start-up, so callers assert on it before using the stone.
        CVeskDataBase* shot = Shot(0, {1000.0f, 0.0f, 1000.0f, 1.0f});
        if (shot != nullptr) Aad(shot).StartUp();
        return shot;
    }
    // The report of a category-5 primitive of the object against a body primitive.
    void Touch(const CVeskDataBase* object, std::uint32_t target, std::int32_t primitive = 40) {
        // The six values are two triples of actor or object, primitive and category. Here
        // primitive 3 of category 5 on the attack object meets a category 1 primitive of the
        // target, a pair that RouteContact sends to DamageAB.
        const std::int32_t values[6] = {static_cast<std::int32_t>(IdOf(object)), 3, 5,
                                        static_cast<std::int32_t>(target), primitive, 1};
        const Vector4 contact{0.0f, 0.0f, 0.0f, 0.0f};
        ReportCollisionContact(values, &contact);
    }

    DamageWorld m_world;
    CVeskDataBase* m_units[3] = {};
};

// RouteContact is a plain function of two categories, so no world is needed. The suffix tells
// which side leads: (5, 1) gives DamageAB and the swapped (1, 5) gives DamageBA. Equal categories
// have no natural leader, and (5, 5) and (14, 14) come out as BA. Swapped rows are listed
// separately because the order of the rules could make them differ.
TEST(DamageContactRouting, TheFirstMatchingRuleDecides) {
    const struct {
        std::uint32_t a, b;
        ContactRoute route;
    } kCases[] = {
        {0, 0, ContactRoute::Body},          {10, 11, ContactRoute::Body},
        {0, 3, ContactRoute::StageAB},       {12, 4, ContactRoute::StageAB},
        {4, 12, ContactRoute::StageBA},      {1, 5, ContactRoute::DamageBA},
        {5, 1, ContactRoute::DamageAB},      {10, 7, ContactRoute::TouchAB},
        {7, 11, ContactRoute::TouchBA},      {7, 7, ContactRoute::Category7},
        {7, 3, ContactRoute::StageAB},       {8, 8, ContactRoute::Body},
        {3, 7, ContactRoute::StageBA},       {5, 5, ContactRoute::TouchBA},
        {4, 5, ContactRoute::StageTouchBA},  {5, 3, ContactRoute::StageTouchAB},
        {9, 0, ContactRoute::TouchBA},       {0, 9, ContactRoute::TouchAB},
        {11, 13, ContactRoute::Category13AB}, {13, 10, ContactRoute::Category13BA},
        {14, 14, ContactRoute::Category14BA}, {3, 15, ContactRoute::Category15BA},
        {15, 3, ContactRoute::Category15AB},  {15, 0, ContactRoute::Category15AB},
        {1, 1, ContactRoute::Drop},          {12, 12, ContactRoute::Drop},
        {5, 0, ContactRoute::Drop},          {13, 13, ContactRoute::Drop},
    };
    for (const auto& c : kCases) EXPECT_EQ(RouteContact(c.a, c.b), c.route) << c.a << " against " << c.b;
}

TEST_F(DamageCollisionTest, TheTouchFilterKeepsAttackObjectsApartUnlessOneClashes) {
    CVeskCollideDamageManager& damage = Damage();
    // An actor is blocked against itself without any entry in the tables. The next two lines show
    // that two units, or an attack object and a unit, start out free to touch.
    EXPECT_TRUE(damage.IsTouchBlocked(6, 6));
    EXPECT_FALSE(damage.IsTouchBlocked(6, 7));
    EXPECT_FALSE(damage.IsTouchBlocked(800, 7));
    damage.ExcludeTouch(800, 7);
    EXPECT_TRUE(damage.IsTouchBlocked(800, 7));
    EXPECT_TRUE(damage.IsTouchBlocked(7, 800));
    // The mask has 32 actors to a word, so word 9 bit 31 is 9 x 32 + 31 = 319. Actor 320 would
    // need a tenth index that the array does not have, and the test expects it to stay unblocked.
    const std::uint32_t mask[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1u << 31}; // actor 319
    damage.ExcludeTouches(801, mask);
    EXPECT_TRUE(damage.IsTouchBlocked(801, 319));
    EXPECT_FALSE(damage.IsTouchBlocked(801, 320));
    // Nothing excluded this pair. Two attack objects are kept apart by default, and a clash mark
    // is what lifts that.
    EXPECT_TRUE(damage.IsTouchBlocked(800, 801));
    // The mark is made for 801 against unit 6, yet it also frees 801 against 800: it is enough
    // that one of the two attack objects has clashed, in either argument order.
    damage.MarkClash(801, 6);
    EXPECT_FALSE(damage.IsTouchBlocked(800, 801));
    EXPECT_FALSE(damage.IsTouchBlocked(801, 800));
    // The step clears every per-step table; the entry point answers the negation.
    damage.Step();
    // The exclusion of 800 and 7 is gone, so they may touch again. The clash mark is gone too, so
    // the default block between 800 and 801 is back.
    EXPECT_FALSE(damage.IsTouchBlocked(800, 7));
    EXPECT_TRUE(damage.IsTouchBlocked(800, 801));
    EXPECT_FALSE(CanActorsCollide(800, 801));
    EXPECT_TRUE(CanActorsCollide(800, 7));
}

TEST_F(DamageCollisionTest, RecordingKeepsOneContactAPairAndSkipsShieldedOrBadIds) {
    DamageContactList& list = Damage().GetDamageContacts();
    list.Record(800, 6, 40);
    list.Record(800, 6, 41); // a single-primitive body: the second contact is ignored
    list.Record(800, 7, 42);
    // The shield is read from the army flags at the time of recording, so the bit has to be set
    // before the contact of unit 8 is offered.
    m_world.m_flags[8] = std::uint64_t{1} << 17;
    list.Record(800, 8, 43); // flag 17 shields the unit
    // The rejected neighbours mark the limits: attack objects run from 763 to 1062, and targets
    // stop at 319.
    list.Record(762, 6, 44); // no attack object
    list.Record(1063, 6, 45);
    list.Record(800, 320, 46); // no bit in the row
    ASSERT_EQ(list.GetContactCount(), 2u);
    EXPECT_EQ(list.GetContact(0).collisionObject, 40);
    EXPECT_EQ(list.GetContact(1).target, 7);
    // The 451st contact of a step is lost.
    for (std::uint32_t object = 763; object < 763 + 150; ++object)
        for (std::uint32_t target : {100u, 101u, 102u}) list.Record(object, target, 1);
    EXPECT_EQ(list.GetContactCount(), 450u);
    list.Record(1000, 103, 1);
    EXPECT_EQ(list.GetContactCount(), 450u);
}

TEST_F(DamageCollisionTest, AnOwnedStoneHurtsTheHostileUnitItTouchesOnce) {
    CVeskDataBase* stone = Stone();
    ASSERT_NE(stone, nullptr);
    Touch(stone, 6);
    Touch(stone, 6); // the same pair again in the step: one hit
    Touch(stone, 5); // the owner's own side
    // Two contacts remain of the three reported: the repeat for unit 6 is merged, while the one
    // with unit 5 is judged but does no damage because both are on side 0.
    EXPECT_EQ(Damage().Step(), 2u);
    // The attacker in the damage call is the owner, unit 5, and not the stone's own id.
    EXPECT_EQ(m_world.m_hits, (std::vector<DamageWorld::Hit>{{5, 6, 40}}));
    EXPECT_EQ(m_world.m_hp[6], 460);
    // A unit already hit is not hit again by the same object.
    Touch(stone, 6);
    Damage().Step();
    EXPECT_EQ(m_world.m_hits.size(), 1u);
    // The count runs on across steps: two contacts from the first step and one from the second.
    // The last contact is still judged, though the stone's earlier hit on unit 6 keeps it from
    // doing damage.
    EXPECT_EQ(Damage().GetJudgedHitCount(), 3u);
}

TEST_F(DamageCollisionTest, BattleFlagsEightAndTenStopEveryDamageContact) {
    CVeskDataBase* stone = Stone();
    ASSERT_NE(stone, nullptr);
    // Each bit is tried alone. A return of 0 means that the contact was not even judged, unlike
    // the own-side contact of the previous test, which still counted. As the stone lands no hit in
    // the first round, the second round cannot pass because of an earlier hit.
    for (const std::uint64_t flag : {std::uint64_t{1} << 8, std::uint64_t{1} << 10}) {
        m_world.m_battleFlags = flag;
        Touch(stone, 6);
        EXPECT_EQ(Damage().Step(), 0u);
    }
    EXPECT_TRUE(m_world.m_hits.empty());
}

TEST_F(DamageCollisionTest, AnOwnerlessStoneHitsNobody) {
    CVeskDataBase* stone = Stone();
    ASSERT_NE(stone, nullptr);
    // The owner is removed after the stone exists, which leaves a live attack object whose owner
    // is gone. The contact is then dropped before judgement, so the step answers 0.
    m_owner->GetStatusModule()->SetState(actorstate::kRemoved);
    Touch(stone, 6);
    EXPECT_EQ(Damage().Step(), 0u);
    EXPECT_TRUE(m_world.m_hits.empty());
}

// The contacts arrive in the order 6, 7, 8, and the nearest unit is the middle one. Taking the
// first or the last contact would give a different unit, so the test separates a choice by
// distance from a choice by order.
TEST_F(DamageCollisionTest, AStoneOfFlag45HitsOnlyTheUnitNearestItsOwner) {
    m_records[0].flagsA = std::uint64_t{1} << 45;
    CVeskDataBase* stone = Stone();
    ASSERT_NE(stone, nullptr);
    // Units 6, 7 and 8 stand 300, 100 and 200 from the owner.
    for (std::uint32_t target : {6u, 7u, 8u}) Touch(stone, target);
    Damage().Step();
    EXPECT_EQ(m_world.m_hits, (std::vector<DamageWorld::Hit>{{5, 7, 40}}));
}

TEST_F(DamageCollisionTest, TheFirstPlayersAttacksAreJudgedFirst) {
    CVeskDataBase* other = MakeUnit(0, 4);
    other->GetPositionModule()->Warp({1000.0f, 0.0f, 1100.0f, 1.0f});
    CVeskDataBase* first = Stone();
    // Stone() reads m_owner, so the first stone belongs to unit 5 and the second to unit 4.
    m_owner = other;
    CVeskDataBase* second = Stone();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The player state goes to unit 4 even though the world's GetPlayerUnitSlot names unit 5. The
    // contact of unit 4's stone is reported second but judged first, so the state on the owner
    // decides the order.
    other->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    Touch(first, 6);
    Touch(second, 7);
    Damage().Step();
    EXPECT_EQ(m_world.m_hits, (std::vector<DamageWorld::Hit>{{4, 7, 40}, {5, 6, 40}}));
}

// The result codes shown here are 2 for a target still standing, 0 for a defeated one and 1 for an
// ignored one. In the second row 30 - 40 = -10 makes a defeat. A power of 0 still reaches the
// damage calculation once, whereas a fallen target without flag 23 does not.
TEST_F(DamageCollisionTest, AHitJudgesDefeatedTargetsAndHarmlessBlows) {
    const struct {
        const char* name;
        std::int32_t hp;
        bool flag23;
        std::uint16_t power;
        std::int32_t result, outcome;
        std::size_t damageCalls;
    } kCases[] = {
        {"a plain hit lands", 500, false, 40, 2, 0, 1},
        {"the killing blow", 30, false, 40, 0, 0, 1},
        {"a fallen target is ignored", 0, false, 40, 1, 0, 0},
        {"flag 23 hits the fallen too", 0, true, 40, 0, 0, 1},
        {"no damage is a plain outcome", 500, false, 0, 2, 0, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        m_world.m_hits.clear();
        m_world.m_hp[6] = c.hp;
        m_records[0].damageValueA = c.power;
        m_records[0].flagsA = c.flag23 ? std::uint64_t{1} << 23 : 0;
        // Each row gets a new stone, because an attack object remembers the units it has hit and
        // an earlier row must not influence a later one.
        CVeskDataBase* stone = Stone();
        ASSERT_NE(stone, nullptr);
        CVeskCollideDamageObj2Unit hit(stone, m_units[0], 40);
        // The master is already known after construction, before Run does any judging.
        EXPECT_EQ(hit.m_master, m_owner);
        hit.Run();
        EXPECT_EQ(hit.m_result, c.result);
        EXPECT_EQ(hit.m_outcome, c.outcome);
        EXPECT_EQ(m_world.m_hits.size(), c.damageCalls);
        // The attack comes from the owner at (1000, 1000), straight down -x from unit 6.
        EXPECT_NEAR(hit.m_attackAngle, -1.5707964f, 1e-5f);
        // A fallen target still gets its reaction worked out, knock-back angle and all.
        EXPECT_NEAR(hit.m_knockbackAngle, 1.5707964f, 1e-5f);
        // Without a personal row the hit point is the touched object's centre (the
        // test world keeps object 40 at x 40), lifted 10 above the target's ground.
        EXPECT_EQ(hit.m_hitTransform.m[3][0], 40.0f);
        EXPECT_EQ(hit.m_hitTransform.m[3][1], 10.0f);
        Actors().ClearRequests();
    }
}

// The judgement's cases in their order, over a target that faces the attack: each
// row sets what the target has and expects the outcome, the reaction, the result and
// whether the damage calculation ran (with the guarded or guard-failed switch).
// Unit 6 runs node 0 of a set of its own: a node that takes hit reactions (bit 9) with
// the node flags a test gives it.
class DamageJudgementTest : public DamageCollisionTest {
protected:
    void SetUp() override {
        // The base set-up must run first because it makes unit 6. The type manager has to exist
        // before m_type can be added, and TearDown destroys it while m_type, a member of this
        // fixture, is still alive.
        DamageCollisionTest::SetUp();
        CUnitTypeManager::Create();
        ASSERT_TRUE(CUnitTypeManager::GetInstance()->Add(&m_type));
        EnterTargetNode(0);
        // Guarding depends on this facing. With the yaw turned to +1.5707964 the same guard
        // attempt ends in outcome 8 instead of 9, as the table of cases below shows.
        m_units[0]->GetPositionModule()->m_rotation.y = -1.5707964f; // towards the owner
        m_records[0].bytes[21] = 7;                                 // the push-back of a block
        for (std::uint32_t i = 90; i < 94; ++i) m_records[0].bytes[i] = 0xFF; // no critical window
    }
    void TearDown() override {
        CUnitTypeManager::Destroy();
        DamageCollisionTest::TearDown();
    }
    // One stone of record 0 judged on the target's primitive; the requests its hit made
    // are dropped.
    std::optional<CVeskCollideDamageObj2Unit> Strike(CVeskDataBase* target, std::int32_t object = 40) {
        CVeskDataBase* stone = Stone();
        // An empty optional tells the caller that no stone could be made. Tests therefore assert
        // on the result before they read from the hit.
        if (stone == nullptr) return std::nullopt;
        std::optional<CVeskCollideDamageObj2Unit> hit(std::in_place, stone, target, object);
        hit->Run();
        // Clearing the requests does not undo what the hit wrote to the modules: tests still read
        // m_requestFlags, m_stateFlags and m_hitFeedback after Strike returns.
        Actors().ClearRequests();
        return hit;
    }
    // Bit 9 is added to whatever flags the caller gives, because without it the node would not
    // take hit reactions. The cast requires unit 6's action module to be a
    // CVeskModuleActionMotNode. A failed assertion in here ends this helper alone, and the calling
    // test goes on.
    void EnterTargetNode(std::uint64_t flags) {
        fixtures::MotionNodeFields node;
        node.flags = (std::uint64_t{1} << 9) | flags;
        fixtures::MotionCartridgeWriter writer;
        writer.AddNode(node);
        auto& controller = static_cast<CVeskModuleActionMotNode&>(*m_units[0]->GetActionModule());
        ASSERT_TRUE(LoadMotionNodes(controller, m_set, m_bytes, writer));
        EnterMotionNode(controller, 0, 0.0f, 1.0f);
    }

    BonusUnitType m_type{6};
    CVeskMotionCartridgeData m_set;
    fixtures::Bytes m_bytes;
};

TEST_F(DamageJudgementTest, TheFirstMatchingCaseGivesTheOutcome) {
    // A reaction of -1 means that none is played. The distance is the block push-back of 7 in the
    // rows that end in outcome 9 or 14 and 0 in the others. The three switch columns are checked
    // against the attack that reached the damage calculation, so they are looked at only where
    // damaged is true.
    const struct {
        const char* name;
        std::uint64_t conditions;
        std::int32_t guardBonus, evade, resistance;
        std::uint8_t damageType;
        bool critical, behind;
        std::int32_t hp;
        std::int32_t outcome, reaction, result;
        bool damaged, guardedSwitch, guardFailedSwitch;
        float distance;
    } kCases[] = {
        {"condition 33 blocks", 1ull << 33, 0, 0, 0, 0, false, false, 500, 14, -1, 2, false, false, false, 7.0f},
        {"condition 34 lifts it", (1ull << 33) | (1ull << 34), 0, 0, 0, 0, false, false, 500, 0, 0, 2, true, false,
         false, 0.0f},
        {"evaded", 0, 0, 100, 0, 1, false, false, 500, 11, -1, 2, false, false, false, 0.0f},
        {"evasion needs damage type 1 or 2", 0, 0, 100, 0, 0, false, false, 500, 0, 0, 2, true, false, false, 0.0f},
        {"guarded by the roll", 0, 100, 0, 0, 0, false, false, 500, 9, -1, 2, true, true, false, 7.0f},
        {"a guarded death reacts 12", 0, 100, 0, 0, 0, false, false, 30, 9, 12, 0, true, true, false, 7.0f},
        {"guarded from behind fails", 0, 100, 0, 0, 0, false, true, 500, 8, 0, 2, true, false, true, 0.0f},
        // Neither a full resist nor a condition outcome reacts.
        {"a full resist", 0, 0, 0, 100, 1, false, false, 500, 15, -1, 2, true, false, false, 0.0f},
        // The guard roll's outcome 9 comes after the damage, which saw outcome 15.
        {"guarded and fully resisted", 0, 100, 0, 100, 1, false, false, 500, 9, -1, 2, true, false, false, 7.0f},
        {"a critical", 0, 0, 0, 0, 0, true, false, 500, 4, 0, 2, true, false, false, 0.0f},
        {"a plain hit", 0, 0, 0, 0, 0, false, false, 500, 0, 0, 2, true, false, false, 0.0f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        m_world.m_hits.clear();
        m_world.m_attacks.clear();
        m_world.m_conditions[6] = c.conditions;
        m_world.m_evade[6] = c.evade;
        m_world.m_resistance[6] = c.resistance;
        m_world.m_critical = c.critical;
        m_world.m_hp[6] = c.hp;
        // The bonuses are emptied before entry 68 gets the row's guard value. The rows use 0 and
        // 100 alone, for guarding and evading alike, so the rolls have a fixed answer and the
        // table does not depend on chance.
        m_type.m_bonuses.Reset();
        ASSERT_TRUE(m_type.m_bonuses.SetWhole(68, c.guardBonus));
        // The damage type travels in ownerLinkMode. It matters for evasion, which the table shows
        // working for type 1 and not for type 0, and for resistance, which the test world answers
        // for index 1.
        m_records[0].ownerLinkMode = c.damageType;
        m_units[0]->GetPositionModule()->m_rotation.y = c.behind ? 1.5707964f : -1.5707964f;
        CVeskDataBase* stone = Stone();
        ASSERT_NE(stone, nullptr);
        CVeskCollideDamageObj2Unit hit(stone, m_units[0], 40);
        hit.Run();
        EXPECT_EQ(hit.m_outcome, c.outcome);
        EXPECT_EQ(hit.m_reaction, c.reaction);
        EXPECT_EQ(hit.m_result, c.result);
        EXPECT_EQ(hit.m_knockbackDistance, c.distance);
        // This is an assertion and not an expectation because the next lines read element 0, which
        // does not exist for blocked and evaded hits.
        ASSERT_EQ(m_world.m_attacks.size(), c.damaged ? 1u : 0u);
        if (c.damaged) {
            // The switches show what was known when the damage was calculated, not the final
            // outcome. In the row that is both guarded and fully resisted, outcome 9 is set after
            // the calculation, so switch 10 is still false there.
            EXPECT_EQ(m_world.m_attacks[0].Switch(10), c.guardedSwitch);
            EXPECT_EQ(m_world.m_attacks[0].Switch(11), c.guardFailedSwitch);
            EXPECT_EQ(m_world.m_attacks[0].Switch(8), c.critical);
        }
        Actors().ClearRequests();
    }
}

TEST_F(DamageJudgementTest, AHarmlessBlowIsAPlainOutcomeUnlessFullyResisted) {
    m_records[0].damageValueA = 0;
    // Both rows deal 0 damage with the critical test answering yes. At resistance 0 the critical
    // is dropped and the outcome is 0; at resistance 100 the full resist gives 15 and is kept even
    // without damage.
    for (const auto& [resistance, outcome] : {std::pair{0, 0}, std::pair{100, 15}}) {
        m_world.m_resistance[6] = resistance;
        m_records[0].ownerLinkMode = 1;
        m_world.m_critical = true; // outcome 4 falls back to 0 without damage
        CVeskDataBase* stone = Stone();
        ASSERT_NE(stone, nullptr);
        CVeskCollideDamageObj2Unit hit(stone, m_units[0], 40);
        hit.Run();
        EXPECT_EQ(hit.m_outcome, outcome) << resistance;
        EXPECT_EQ(hit.m_damage, 0);
        Actors().ClearRequests();
    }
}

TEST_F(DamageJudgementTest, ADefeatIsReportedAndOnlyDamageGrantsGauge) {
    // This is the gauge gain of the record. It appears unchanged in the recorded points for slot
    // 5, the master's slot.
    m_records[0].damageValueC = 30;
    m_world.m_hp[6] = 30;
    CVeskDataBase* stone = Stone();
    ASSERT_NE(stone, nullptr);
    CVeskCollideDamageObj2Unit hit(stone, m_units[0], 40);
    hit.Run();
    EXPECT_EQ(hit.m_result, 0);
    EXPECT_EQ(m_world.m_defeats, (std::vector<DamageWorld::Hit>{{5, 6, 0}}));
    // The gauge of a first hit: the whole gain, to the master's army.
    EXPECT_EQ(m_world.m_gauge, (std::vector<DamageWorld::Hit>{{5, 0, 30}}));
    m_world.m_gauge.clear();
    Actors().ClearRequests();
    m_records[0].damageValueA = 0;
    CVeskDataBase* second = Stone();
    ASSERT_NE(second, nullptr);
    // The first blow left unit 6 at 30 - 40 = -10. Without new hit points the second hit would be
    // ignored as one on a fallen target, and the empty gauge list would say nothing about harmless
    // blows.
    m_world.m_hp[6] = 500;
    CVeskCollideDamageObj2Unit harmless(second, m_units[0], 40);
    harmless.Run();
    EXPECT_TRUE(m_world.m_gauge.empty());
}

TEST_F(DamageJudgementTest, TheKnockBackFollowsTheRecordsFlagsAndTurn) {
    // From the owner at (1000, 1000) to unit 6 at (1300, 1000): the base yaw is +x.
    const struct {
        const char* name;
        std::uint64_t flags;
        std::int16_t degrees;
        float yaw;
    } kCases[] = {
        {"away from the master", 0, 0, 1.5707964f},
        {"towards the attacker (31)", 1ull << 31, 0, -1.5707964f},
        {"a quarter turn on top", 0, 90, 3.1415927f},
        {"a quarter turn past pi wraps", 0, 180, -1.5707964f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        m_records[0].flagsA = c.flags;
        // The turn is a signed 16-bit number of degrees stored low byte first, so 180 becomes B4
        // and 00 in hexadecimal.
        m_records[0].bytes[114] = static_cast<std::uint8_t>(c.degrees & 0xFF);
        m_records[0].bytes[115] = static_cast<std::uint8_t>((c.degrees >> 8) & 0xFF);
        CVeskDataBase* stone = Stone();
        ASSERT_NE(stone, nullptr);
        CVeskCollideDamageObj2Unit hit(stone, m_units[0], 40);
        hit.Run();
        EXPECT_NEAR(hit.m_knockbackAngle, c.yaw, 1e-5f);
        Actors().ClearRequests();
    }
}

// A wall across the field at x = wallX: a move from short of it ends at its face.
class WallStage final : public IActionStage {
public:
    // The area is ignored and the work passed to ResolveStageObjectsAt, so both entry points treat
    // the wall alike.
    bool ResolveStageObjects(Vector4* first, Vector4* second, const Vector4& position, const Vector4& displacement,
                             std::int32_t /*area*/) const override {
        return ResolveStageObjectsAt(first, second, position, displacement);
    }
    bool ResolveStageObjectsAt(Vector4* first, Vector4* second, const Vector4& position,
                               const Vector4& displacement) const override {
        // The position handed in is the end of the move, so the start is found by going back along
        // the displacement. With the wall at 1312, a move of 10 that ends at 1315 starts at 1305
        // and is cut to 7. A move that starts beyond the wall is left alone. The cut displacement
        // goes to both outputs.
        const float startX = position.x - displacement.x;
        const float endX = startX <= wallX ? std::min(position.x, wallX) : position.x;
        *first = {endX - startX, displacement.y, displacement.z, displacement.w};
        *second = *first;
        return true;
    }
    // The default lies far outside the field, so the stage has no effective wall until a test sets
    // one.
    float wallX = 1.0e9f;
};

// A landed blow throws the struck unit back when the blow's reaction link leads it into
// its reaction node: at the blow's knock-back speed x (word 52 + r x word 53) / 100 (r = 1
// under the record's byte 0 bit 3), along the knock-back yaw, the speed halving every
// frame of the node (about twice the speed in all), and never through the stage's walls.
TEST_F(DamageJudgementTest, ALandedBlowThrowsTheUnitBackAlongItsKnockBackUpToTheWall) {
    // The knock-back code reads these words from the shared parameter block, so the test writes
    // into the block itself. With 100 and 50, a speed of 10 at full strength becomes 10 x 150 /
    // 100 = 15. Halving it each frame gives 15 + 7.5 + 3.75 and so on, a total of 30, which is the
    // distance the table expects.
    std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
    common[52] = 100;
    common[53] = 50;
    // From the owner at (1000, 1000) to unit 6 at (1300, 1000): away from the master is +x.
    const struct {
        const char* name;
        std::uint8_t speed;
        std::uint8_t byte0;
        std::int16_t degrees;
        std::uint64_t reactionNodeFlags;
        float wallX;
        float dx, dz;
    } kCases[] = {
        // r is drawn below 1, so the random share adds at most 0.99 x 50 percent.
        {"straight back, at least the blow's speed twice", 10, 0, 0, 0, 1.0e9f, 20.0f, 0.0f},
        {"full strength (byte 0 bit 3): 150 percent", 10, 1u << 3, 0, 0, 1.0e9f, 30.0f, 0.0f},
        {"a quarter turn on top: towards -z", 10, 1u << 3, 90, 0, 1.0e9f, 0.0f, -30.0f},
        {"a reaction node of header flag 21 keeps its speeds", 10, 1u << 3, 0, std::uint64_t{1} << 21, 1.0e9f, 0.0f,
         0.0f},
        {"no knock-back, no move", 0, 1u << 3, 0, 0, 1.0e9f, 0.0f, 0.0f},
        {"a wall 12 behind stops it at its face", 10, 1u << 3, 0, 0, 1312.0f, 12.0f, 0.0f},
    };
    WallStage stage;
    SetActionStage(&stage);
    auto& controller = static_cast<CVeskModuleActionMotNode&>(*m_units[0]->GetActionModule());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Bit 3 marks the link that a reaction follows. Node 0 idles and its one link leads to
        // node 1, so reaching node 1 later proves that the blow set off the reaction.
        constexpr std::uint32_t kReactionLink = 1u << 3;
        fixtures::MotionCartridgeWriter writer;
        const std::size_t idle = writer.AddNode({.motionNumber = 0, .length = 200, .moveMode = 5});
        writer.AddLink(idle, {.target = 1, .flags = kReactionLink});
        writer.AddNode({.motionNumber = 1, .flags = c.reactionNodeFlags, .length = 200, .moveMode = 5});
        ASSERT_TRUE(LoadMotionNodes(controller, m_set, m_bytes, writer));
        EnterMotionNode(controller, 0, 0.0f, 1.0f);
        // The whole word is overwritten and not just added to, so requests left from the previous
        // row cannot take part in this one.
        controller.m_requestFlags = motreq::kNewNodeMotion;
        stage.wallX = c.wallX;
        m_records[0].valueA = c.speed;
        m_records[0].bytes[0] = c.byte0;
        m_records[0].bytes[114] = static_cast<std::uint8_t>(c.degrees & 0xFF);
        m_records[0].bytes[115] = static_cast<std::uint8_t>((c.degrees >> 8) & 0xFF);
        // The previous row may have thrown the unit, so it is put back at x 1300, the point from
        // which the distances below are measured.
        m_units[0]->GetPositionModule()->Warp({1300.0f, 0.0f, 1000.0f, 1.0f});
        CVeskDataBase* stone = Stone();
        ASSERT_NE(stone, nullptr);
        // The count of knock-backs grows across the rows, so the value before the blow is kept and
        // the difference is compared.
        const std::uint32_t thrownBefore = Damage().GetDamageContacts().GetKnockBackCount();
        Touch(stone, 6);
        ASSERT_EQ(Damage().Step(), 1u);
        // After 40 halvings nothing measurable is left of the starting speed, so the unit has come
        // to rest well within the 0.01 tolerance.
        for (std::int32_t frame = 0; frame < 40; ++frame) RunAllActionPhases();
        EXPECT_EQ(Damage().GetDamageContacts().GetKnockBackCount() - thrownBefore,
                  c.dx != 0.0f || c.dz != 0.0f ? 1u : 0u);
        // The reaction node is reached in each row, including those without movement. A missing
        // throw is therefore due to the speed or the node's flag, not to a reaction that failed to
        // start.
        EXPECT_EQ(controller.GetCurrentNodeId(), 1);
        const Vector4 at = m_units[0]->GetPositionModule()->GetPosition();
        if (c.byte0 != 0) {
            EXPECT_NEAR(at.x - 1300.0f, c.dx, 0.01f);
        } else {
            EXPECT_GE(at.x - 1300.0f, c.dx - 0.01f);
            // The random share is at most 0.99 x 50 percent, so the starting speed is at most 10 x
            // 1.495 and the distance at most 20 x 1.495 = 29.9. The lower bound of 20 is the case
            // where the share is 0.
            EXPECT_LE(at.x - 1300.0f, c.dx * 1.495f + 0.01f);
        }
        EXPECT_NEAR(at.z - 1000.0f, c.dz, 0.01f);
        Actors().ClearRequests();
    }
    // The stage is a local variable, so the global pointer has to be cleared before the function
    // returns.
    SetActionStage(nullptr);
}

TEST_F(DamageCollisionTest, AttackObjectsClashOnlyWithTheSameOwnerOrBothAllowing) {
    // A clash is visible as the reaction request on the object's own action module, which is why
    // both stones are asked separately.
    const auto clashed = [](CVeskDataBase* object) {
        return (object->GetActionModule()->m_requestFlags & CVeskModuleActionAAD::kReaction) != 0;
    };
    const auto touch = [this](CVeskDataBase* a, CVeskDataBase* b) {
        // Both primitives are of category 5, a pair that RouteContact sends to TouchBA. The
        // contact thus lands in the touch list and not among the damage contacts.
        const std::int32_t values[6] = {static_cast<std::int32_t>(IdOf(a)), 3, 5, static_cast<std::int32_t>(IdOf(b)), 4, 5};
        const Vector4 contact{0.0f, 0.0f, 0.0f, 0.0f};
        ReportCollisionContact(values, &contact);
    };
    CVeskDataBase* first = Stone();
    CVeskDataBase* second = Stone();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    touch(first, second);
    // Reporting a contact just stores it. The clash itself is worked out in Step, which also
    // empties the list.
    EXPECT_EQ(Damage().GetTouchCount(), 1u);
    Damage().Step();
    EXPECT_EQ(Damage().GetTouchCount(), 0u);
    EXPECT_EQ(Damage().GetTouchEvent(0).firstActor, 0xFFFF); // reset after use
    EXPECT_TRUE(clashed(first));
    EXPECT_TRUE(clashed(second));
    // Another owner's stone clashes only when both records allow it.
    CVeskDataBase* other = MakeUnit(0, 4);
    for (const bool allow : {false, true}) {
        // Both stones are made from record 0, so bit 30 is set for both or for neither. New stones
        // are made in each round, which keeps the reaction flag of an earlier clash out of the
        // result.
        m_records[0].flagsB = allow ? 1u << 30 : 0u;
        m_owner = other;
        CVeskDataBase* mine = Stone();
        m_owner = m_units[1];
        CVeskDataBase* theirs = Stone();
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(theirs, nullptr);
        touch(mine, theirs);
        Damage().Step();
        EXPECT_EQ(clashed(mine), allow);
        EXPECT_EQ(clashed(theirs), allow);
    }
}

// The stage parts an attack stopped at, as the stage hears of them.
class ModelHitStage final : public IActionStage {
public:
    // Only this notification is overridden; the other stage calls keep the behaviour of the base
    // class.
    void MarkModelGimmickHit(std::uint32_t part) override { parts.push_back(part); }
    std::vector<std::uint32_t> parts;
};

TEST_F(DamageCollisionTest, AnAttackObjectStopsOnlyAtStageObjectsAboveAStepAndTellsTheStage) {
    ModelHitStage stage;
    SetActionStage(&stage);
    // The half height is the one thing that differs between the rounds. At 0 the stone passes and
    // the stage hears nothing; at 500 the stone is stopped (request bit 13) and the stage is told
    // of part 9, the object number given in the contact.
    for (const float halfHeight : {0.0f, 500.0f}) {
        m_world.m_objectHalfHeight = halfHeight;
        stage.parts.clear();
        CVeskDataBase* stone = Stone();
        ASSERT_NE(stone, nullptr);
        // A contact of its category-5 primitive with stage object 9 (category 3).
        const std::int32_t values[6] = {static_cast<std::int32_t>(IdOf(stone)), 3, 5, 9, 40, 3};
        const Vector4 contact{1.0f, 0.0f, 0.0f, 0.0f};
        ReportCollisionContact(values, &contact);
        Damage().Step();
        const bool stopped = (stone->GetActionModule()->m_requestFlags & (1u << 13)) != 0;
        EXPECT_EQ(stopped, halfHeight > 0.0f) << halfHeight;
        EXPECT_EQ(stage.parts, stopped ? std::vector<std::uint32_t>{9} : std::vector<std::uint32_t>{}) << halfHeight;
    }
    SetActionStage(nullptr);
}

TEST_F(DamageJudgementTest, APlayersHitShowsItsNumberAndABlockedOneItsMarkAndSound) {
    // The number is shown for a player's hit. The same hit by a computer-controlled owner that is
    // no ally shows none, as the test of the allied monster's hit checks.
    m_owner->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    CVeskDataBase* stone = Stone();
    ASSERT_NE(stone, nullptr);
    CVeskCollideDamageObj2Unit hit(stone, m_units[0], 40);
    hit.Run();
    EXPECT_EQ(m_world.m_popups, (std::vector<DamageWorld::Hit>{{6, 0, 40}}));
    EXPECT_TRUE(m_world.m_sounds.empty()); // the stone has no hit sound of its own
    Actors().ClearRequests();
    // Condition 33 blocks: no damage, the no-damage mark and the blocked sound, heard
    // by the player's actor.
    m_world.m_popups.clear();
    // Condition 33 makes the outcome 14, which skips the damage. The popup then turns from {6, 0,
    // 40} into the mark {6, 1, 0}, and sound 786 is played with actor 5, the owner, as the
    // listener.
    m_world.m_conditions[6] = 1ull << 33;
    CVeskDataBase* second = Stone();
    ASSERT_NE(second, nullptr);
    CVeskCollideDamageObj2Unit blocked(second, m_units[0], 40);
    blocked.Run();
    EXPECT_EQ(blocked.m_outcome, 14);
    EXPECT_EQ(m_world.m_popups, (std::vector<DamageWorld::Hit>{{6, 1, 0}}));
    EXPECT_EQ(m_world.m_sounds, (std::vector<DamageWorld::Hit>{{786, 5, 0}}));
}

TEST_F(DamageJudgementTest, TheNoDamageMarkWaitsWhileTheBattleHoldsPopupsBackUnlessFlag19Or20Releases) {
    m_owner->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    m_world.m_conditions[6] = 1ull << 33; // blocked: outcome 14
    constexpr std::uint64_t kBit = 1;
    // Flags 22, 37 and 52 each hold the mark back when set alone. Flag 19 next to 22, or flag 20
    // next to 51, lets it through again, and flag 19 by itself changes nothing. In all rows the
    // hit is blocked, so a missing mark comes from the battle flags and not from another outcome.
    const struct {
        std::uint64_t flags;
        bool mark;
    } cases[] = {
        {0, true},
        {kBit << 22, false},
        {kBit << 37, false},
        {kBit << 52, false},
        {(kBit << 22) | (kBit << 19), true},
        {(kBit << 51) | (kBit << 20), true},
        {kBit << 19, true},
        {kBit << 21, true}, // not a holding flag
    };
    for (const auto& c : cases) {
        m_world.m_battleFlags = c.flags;
        m_world.m_popups.clear();
        Actors().ClearRequests();
        CVeskDataBase* stone = Stone();
        ASSERT_NE(stone, nullptr);
        CVeskCollideDamageObj2Unit blocked(stone, m_units[0], 40);
        blocked.Run();
        ASSERT_EQ(blocked.m_outcome, 14);
        EXPECT_EQ(m_world.m_popups.size(), c.mark ? 1u : 0u) << std::hex << c.flags;
    }
}


void SetU16(SAttackRecordView& record, std::uint32_t at, std::uint16_t value) {
    // The low byte goes first, and the value takes up the bytes at and at + 1. For example 100
    // written at 160 puts 100 into byte 160 and 0 into byte 161.
    record.bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    record.bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

TEST_F(DamageJudgementTest, AReactionPlaysOnlyBelowTheTargetsThreshold) {
    // The comparison is strict: with a threshold of 10, reaction 9 plays and reaction 10 does not,
    // and a threshold of 0 lets none through. The upper limit holds separately, so 34 plays under
    // 255 but 35 does not.
    const struct {
        std::int32_t threshold, reaction;
        bool applied;
    } kCases[] = {
        {10, 9, true}, {10, 10, false}, {10, 20, false}, {35, 34, true}, {255, 34, true}, {0, 0, false},
        // Reactions from 35 on are never requested, whatever the threshold.
        {255, 35, false},
    };
    CVeskModuleActionBase* target = m_units[0]->GetActionModule();
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " " << c.reaction);
        target->m_hitFeedback.reactionThreshold = c.threshold;
        m_records[0].valueC = c.reaction;
        const auto hit = Strike(m_units[0]);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->m_result, 2);
        // The reaction is still worked out and kept in the hit when the threshold refuses it. Code
        // that needs to know whether it was really played has to look at m_reactionApplied.
        EXPECT_EQ(hit->m_reaction, c.reaction);
        EXPECT_EQ(hit->m_reactionApplied, c.applied);
    }
}

TEST_F(DamageJudgementTest, AnAppliedReactionSetsTheTargetsHitSlide) {
    // The two bytes have different scales: a rate of 50 and a time of 5 both come out as 0.5. A
    // rate byte of 0xFF is read as -1, and the time has 10 as its unset value. Zero is a real
    // setting for both and not the same as unset.
    const struct {
        std::uint8_t rate, time;
        float slideRate, slideTime;
    } kCases[] = {
        {50, 5, 0.5f, 0.5f},
        // -1 and 10 mean unset.
        {0xFF, 10, -1.0f, -1.0f},
        {0, 0, 0.0f, 0.0f},
    };
    SVeskHitFeedback& target = m_units[0]->GetActionModule()->m_hitFeedback;
    for (const auto& c : kCases) {
        m_records[0].bytes[82] = c.rate;
        m_records[0].bytes[18] = c.time;
        const auto hit = Strike(m_units[0]);
        ASSERT_TRUE(hit);
        // The slide is set together with the reaction, so the values below mean something only if
        // the reaction was applied.
        ASSERT_TRUE(hit->m_reactionApplied);
        EXPECT_FLOAT_EQ(target.slideRate, c.slideRate);
        EXPECT_FLOAT_EQ(target.slideTime, c.slideTime);
    }
}

TEST_F(DamageJudgementTest, APlayersChainedHitHandsItsValuesToMasterAndTarget) {
    m_owner->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    CVeskModuleActionBase* master = m_owner->GetActionModule();
    CVeskModuleActionBase* target = m_units[0]->GetActionModule();
    // The record's fields are set one by one. The 5 at 76 arrives as the chain value on both
    // sides, and the 30 at 74 less the master's clock of 10 leaves a window of 20. The 100 at 160
    // is the clock limit, 77 is the motion to follow, and the recoil bytes are signed, so 0xFE is
    // -2.
    m_records[0].bytes[70] = 2; // both sides
    SetU16(m_records[0], 74, 30);
    SetU16(m_records[0], 76, 5);
    SetU16(m_records[0], 160, 100);
    SetU16(m_records[0], 140, 77);
    m_records[0].bytes[129] = 18;
    m_records[0].bytes[30] = 3;
    m_records[0].bytes[31] = 0xFE;
    master->m_actionClock = 10.0f;
    const auto hit = Strike(m_units[0]);
    ASSERT_TRUE(hit);
    ASSERT_EQ(hit->m_outcome, 0);
    // The touched primitive names no body part, so the hit counts as breaking: no bonus.
    EXPECT_FLOAT_EQ(master->m_hitFeedback.chainValue, 5.0f);
    EXPECT_FLOAT_EQ(master->m_hitFeedback.chainWindow, 20.0f);
    EXPECT_FLOAT_EQ(target->m_hitFeedback.receivedChain, 5.0f);
    EXPECT_EQ(master->m_hitFeedback.hitEvents[0], 0u);
    EXPECT_EQ(target->m_hitFeedback.followMotion, 77);
    EXPECT_FLOAT_EQ(target->m_hitFeedback.followRate, 0.5f);
    EXPECT_FLOAT_EQ(master->m_hitFeedback.recoil[0], 3.0f);
    EXPECT_FLOAT_EQ(master->m_hitFeedback.recoil[1], -2.0f);
    // Past the record's clock limit nothing is chained; without a motion the follower stops.
    master->m_hitFeedback = SVeskHitFeedback{};
    target->m_hitFeedback.receivedChain = 0.0f;
    master->m_actionClock = 150.0f;
    SetU16(m_records[0], 140, 0xFFFF);
    const auto second = Strike(m_units[0]);
    ASSERT_TRUE(second);
    EXPECT_EQ(master->m_hitFeedback.chainValue, 0.0f);
    EXPECT_EQ(target->m_hitFeedback.receivedChain, 0.0f);
    EXPECT_EQ(target->m_hitFeedback.followMotion, -1);
}

TEST_F(DamageJudgementTest, AGuardedMarkingHitLeavesItsMarkWhileAnEntryIsFree) {
    // The target guards (state bit 24) facing the attack: outcome 9, reaction 14.
    m_units[0]->GetActionModule()->m_stateFlags |= std::uint64_t{1} << 24;
    m_records[0].bytes[0] = 0x2;
    m_records[0].bytes[95] = 0xF9; // -7
    m_records[0].flagsA = std::uint64_t{1} << 47;
    std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
    // This parameter becomes the guard timer in the master's feedback, which is why both rounds
    // expect 90.
    common[49] = 90;
    SVeskHitFeedback& master = m_owner->GetActionModule()->m_hitFeedback;
    // All entries but the last are filled, so the first hit has exactly one place for its mark.
    // Comparing i + 1 with the count leaves the last entry out.
    for (std::uint32_t i = 0; i + 1 < SVeskHitFeedback::kGuardMarkCount; ++i) master.guardMarks[i] = 1;
    // The first round writes -7 into the last entry. The second finds no free entry, so the same
    // value must still be there and the entries set to 1 must be untouched.
    for (std::int16_t expected : {std::int16_t{-7}, std::int16_t{-7}}) {
        const auto hit = Strike(m_units[0]);
        ASSERT_TRUE(hit);
        ASSERT_EQ(hit->m_outcome, 9);
        ASSERT_EQ(hit->m_reaction, 14);
        EXPECT_EQ(master.guardMarks[SVeskHitFeedback::kGuardMarkCount - 1], expected);
        EXPECT_EQ(master.guardTimer, 90.0f);
    }
    // Full: the second mark found no entry and nothing else changed.
    for (std::uint32_t i = 0; i + 1 < SVeskHitFeedback::kGuardMarkCount; ++i) EXPECT_EQ(master.guardMarks[i], 1);
}

TEST_F(DamageJudgementTest, ACriticalIsCountedOnBothSidesAndAPlayersHitHighlightsTheTarget) {
    m_world.m_critical = true;
    const auto hit = Strike(m_units[0], 1000);
    ASSERT_TRUE(hit);
    ASSERT_EQ(hit->m_outcome, 4);
    // The critical is counted in entry 2 on the master's side and on the target's, no matter who
    // controls the owner. The highlight further down depends on the owner being a player.
    EXPECT_EQ(m_owner->GetActionModule()->m_hitFeedback.hitEvents[2], 1u);
    EXPECT_EQ(m_units[0]->GetActionModule()->m_hitFeedback.hitEvents[2], 1u);
    EXPECT_TRUE(m_world.m_highlights.empty()); // a computer's hit lights nothing
    m_owner->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    const auto players = Strike(m_units[0], 1000);
    ASSERT_TRUE(players);
    // At the hit point, 120 above the target's ground.
    EXPECT_EQ(m_world.m_highlights, (std::vector<DamageWorld::Hit>{{6, 0, 120}}));
}

TEST_F(DamageJudgementTest, TheTargetsNodeFlagsSetItsHitClassAndTurn) {
    const struct {
        const char* name;
        std::uint64_t flags;
        std::int32_t poise, reaction;
        float facing;
    } kCases[] = {
        {"every hit moves it", 0, 0, 0, 0.0f},
        {"bit 12 stands every hit", std::uint64_t{1} << 12, 2, -1, 0.0f},
        {"bit 11 moves only for flag 60", std::uint64_t{1} << 11, 1, -1, 0.0f},
        {"bit 13 before bit 11", (std::uint64_t{1} << 11) | (std::uint64_t{1} << 13), 0, 0, 0.0f},
        // Bit 57 turns the target to the attack (towards its owner, -x).
        {"bit 57 turns it", std::uint64_t{1} << 57, 0, 0, -1.5707964f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EnterTargetNode(c.flags);
        // The set-up has already turned the unit to -1.5707964, the very yaw that the bit 57 row
        // expects. Starting from 0 makes that row show a real turn and the other rows show that
        // none took place.
        m_units[0]->GetPositionModule()->m_rotation.y = 0.0f;
        const auto hit = Strike(m_units[0]);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->m_poiseLevel, c.poise);
        EXPECT_EQ(hit->m_reaction, c.reaction);
        EXPECT_NEAR(m_units[0]->GetPositionModule()->m_rotation.y, c.facing, 1e-5f);
    }
}

TEST_F(DamageJudgementTest, TheHitVoiceComesFromTheResultTheReactionAndTheMastersVoice) {
    CVeskDataBase* stone = Stone();
    ASSERT_NE(stone, nullptr);
    CVeskModuleStatusBase* master = m_owner->GetStatusModule();
    CVeskModuleStatusBase* target = m_units[0]->GetStatusModule();
    // The voice is partly drawn by chance, so a row lists every kind it allows, with -1 for
    // silence, and is repeated 20 times to catch a kind outside the list. The cool-down afterwards
    // has one fixed value: 120 when a plain hit starts it, unchanged in the other rows.
    const struct {
        const char* name;
        std::int32_t result, reaction, outcome;
        std::uint8_t bits;
        bool bit37;
        std::uint32_t cooldown;
        std::vector<std::int32_t> kinds;
        std::uint32_t cooldownAfter;
        // The default lets the other rows leave the hit points out. The hurt row uses 99 because a
        // fifth of 500 is 100 and the target must be below that.
        std::int32_t hp = 500;
    } kCases[] = {
        {"a defeat", 0, -1, 9, 0, false, 5, {7}, 5},
        {"no reaction", 2, -1, 0, 0, false, 0, {-1}, 0},
        {"reaction 17", 2, 17, 0, 0, false, 0, {-1}, 0},
        {"a guarded hit", 2, 14, 9, 0, false, 0, {-1}, 0},
        {"cooling down", 2, 0, 0, 0, false, 3, {-1}, 3},
        {"a plain hit starts the cool-down", 2, 0, 0, 0, false, 0, {4, 5}, 120},
        // Bit 0 with the target's bit 37: 60 for kind 4, 40 for none.
        {"voice bit 0", 2, 0, 0, 1, true, 0, {4, -1}, 0},
        {"voice bit 2 before the cool-down", 2, 0, 0, 4, false, 7, {6, 5, -1}, 7},
        // Under a fifth of its hit points the target's own pain comes first.
        {"a hurt target", 2, 0, 0, 0, false, 0, {5, 6, -1}, 0, 99},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t round = 0; round < 20; ++round) {
            // The hit is never run. Its result, reaction and outcome are written by hand, so
            // GetVoiceKind is tested apart from the judgement that normally fills them in.
            CVeskCollideDamageObj2Unit hit(stone, m_units[0], 40);
            hit.m_result = c.result;
            hit.m_reaction = c.reaction;
            hit.m_outcome = c.outcome;
            master->m_voice.bits = c.bits;
            // The cool-down is put back in every round, since a plain hit raises it to 120 and the
            // following rounds would then be silent.
            master->m_voice.cooldown = c.cooldown;
            m_world.m_hp[6] = c.hp;
            if (c.bit37) {
                target->SetState(std::uint64_t{1} << 37);
            } else {
                target->ClearState(std::uint64_t{1} << 37);
            }
            const std::int32_t kind = hit.GetVoiceKind();
            EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), kind), c.kinds.end()) << kind;
            EXPECT_EQ(master->m_voice.cooldown, c.cooldownAfter);
        }
    }
    // Without a master only a defeat has a voice.
    CVeskCollideDamageNoMasterObj2Unit masterless(stone, m_units[0], 40);
    masterless.m_result = 2;
    EXPECT_EQ(masterless.GetVoiceKind(), -1);
    masterless.m_result = 0;
    EXPECT_EQ(masterless.GetVoiceKind(), 7);
    // The cool-down runs out one frame at a time.
    master->m_voice.cooldown = 2;
    master->ClearPerFrameState();
    master->ClearPerFrameState();
    master->ClearPerFrameState();
    EXPECT_EQ(master->m_voice.cooldown, 0u);
}

TEST_F(DamageJudgementTest, ATargetsDefeatSpeaksOnItsVoiceChannel) {
    // 30 hit points against a blow of 40 make this a defeat, which has voice kind 7. The target's
    // channel state of 9 is passed along with it.
    m_world.m_hp[6] = 30;
    m_units[0]->GetStatusModule()->m_voice.state = 9;
    const auto hit = Strike(m_units[0]);
    ASSERT_TRUE(hit);
    ASSERT_EQ(hit->m_result, 0);
    EXPECT_EQ(m_world.m_voices, (std::vector<DamageWorld::Hit>{{7, 6, 9}}));
}

TEST_F(DamageJudgementTest, TheMasterRemembersTheFirstMarkedTargetItHits) {
    auto* master = dynamic_cast<CVeskModuleStatusUnitCommon*>(m_owner->GetStatusModule());
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(master->IsHitTargetEnabled());
    // Only a target of status bit 37 is remembered.
    ASSERT_TRUE(Strike(m_units[0], 40));
    EXPECT_EQ(master->GetLinkedTargetActor(), nullptr);
    m_units[0]->GetStatusModule()->SetState(std::uint64_t{1} << 37);
    // Unit 7 gets the bit as well. When the later hit on it changes nothing, the reason is the
    // target already remembered and not a missing mark.
    m_units[1]->GetStatusModule()->SetState(std::uint64_t{1} << 37);
    m_records[0].bytes[1] = 0x20; // a record of byte 1 bit 5 leaves it alone
    ASSERT_TRUE(Strike(m_units[0], 40));
    EXPECT_EQ(master->GetLinkedTargetActor(), nullptr);
    m_records[0].bytes[1] = 0;
    ASSERT_TRUE(Strike(m_units[0], 40));
    EXPECT_EQ(master->GetLinkedTargetActor(), m_units[0]);
    EXPECT_EQ(master->GetHitTargetValue(), 40);
    EXPECT_EQ(master->GetLockValue(), 40);
    // A later hit on another keeps the remembered target and its object.
    ASSERT_TRUE(Strike(m_units[1], 41));
    EXPECT_EQ(master->GetLinkedTargetActor(), m_units[0]);
    EXPECT_EQ(master->GetHitTargetValue(), 40);
    EXPECT_EQ(master->GetLockValue(), 40);
}

TEST_F(DamageJudgementTest, AnAlliedMonstersHitShowsItsNumberAsAPlayersDoes) {
    // The value 10 matches none of the units, so the owner is an ordinary enemy and no number
    // appears. With 5 the owner itself is the ally, and its hit shows one number although no
    // player controls it.
    for (const auto& [ally, popups] : {std::pair{10u, std::size_t{0}}, std::pair{5u, std::size_t{1}}}) {
        m_world.m_allyMonster = ally;
        m_world.m_popups.clear();
        const auto hit = Strike(m_units[0]);
        ASSERT_TRUE(hit);
        EXPECT_EQ(m_world.m_popups.size(), popups) << ally;
    }
}

TEST_F(DamageJudgementTest, AnEvadedGuardBreakerTellsAPlayerTargetItMissed) {
    m_world.m_evade[6] = 100;
    m_records[0].ownerLinkMode = 1; // evasion needs damage type 1 or 2
    // This byte turns the record into the guard breaker of the test. The miss is then noted as
    // request bit 3 on the attacker's action module whoever the target is, while the text appears
    // for a player's target alone.
    m_records[0].bytes[43] = 1;
    for (const auto& [player, texts] : {std::pair{false, std::size_t{0}}, std::pair{true, std::size_t{1}}}) {
        if (player) m_units[0]->GetStatusModule()->SetState(actorstate::kPlayerControlled);
        m_world.m_texts.clear();
        const auto hit = Strike(m_units[0]);
        ASSERT_TRUE(hit);
        ASSERT_EQ(hit->m_outcome, 11);
        EXPECT_NE(hit->m_attackerAction->m_requestFlags & (1u << 3), 0u);
        // The parentheses choose the constructor of a count and a value: with texts at 0 the
        // expected list is empty, with 1 it holds 3626 once.
        EXPECT_EQ(m_world.m_texts, std::vector<std::int32_t>(texts, 3626)) << player;
    }
}

TEST_F(DamageJudgementTest, AnAirborneTargetTakesTheAirSlowWhereTheRecordRatesIt) {
    constexpr std::uint64_t kGroundSlow = std::uint64_t{1} << 37, kAirSlow = std::uint64_t{1} << 38;
    const struct {
        const char* name;
        bool airborne;
        std::uint8_t airRate, groundRate;
        std::uint64_t slow;
    } kCases[] = {
        {"on the ground", false, 50, 40, kGroundSlow},
        {"in the air", true, 50, 40, kAirSlow},
        // Without an air rate the ground slow serves the airborne target too.
        {"in the air, no air rate", true, 255, 40, kGroundSlow},
        {"no rate at all", true, 255, 255, 0},
    };
    SetU16(m_records[0], 72, 12);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Node flag bit 7 is what makes the target airborne here; its position stays on the
        // ground.
        EnterTargetNode(c.airborne ? std::uint64_t{1} << 7 : 0);
        m_records[0].bytes[78] = c.airRate;
        m_records[0].bytes[45] = c.groundRate;
        ASSERT_TRUE(Strike(m_units[0]));
        // Both slow bits are masked out and compared together, so a row also fails if the wrong
        // slow is requested next to the right one. A rate of 255 counts as no rate, and with both
        // rates at 255 neither bit is set.
        EXPECT_EQ(m_units[0]->GetActionModule()->m_requestFlags & (kGroundSlow | kAirSlow), c.slow);
    }
}

TEST_F(DamageJudgementTest, AnOwnersTrapPullsTheKnockBackTowardsItself) {
    m_records[0].valueA = 10; // the knock-back distance
    m_records[0].bytes[7] = 1;
    // A trap held by the owner, 300 ahead of unit 6 along +z.
    CVeskDataBase* trap = Shot(1, {1300.0f, 0.0f, 1300.0f, 1.0f});
    ASSERT_NE(trap, nullptr);
    // The pair of kind 12 is what makes the shot count as held by the owner. From unit 6 the trap
    // lies straight along +z, which is yaw 0, a quarter turn from the usual direction away from
    // the owner, so the two cannot be confused.
    CVeskPairBase* pair = GetActionSystem()->m_pairs.CreatePair(m_owner, trap, 12);
    ASSERT_NE(pair, nullptr);
    pair->SetKey(1.0f);
    std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
    // With a scale of 100 the record's distance of 10 becomes 30 for this trap 300 away. With 0 it
    // stays at 10, while the pull still decides the angle.
    for (const auto& [scale, distance] : {std::pair{100, 30.0f}, std::pair{0, 10.0f}}) {
        common[66] = scale; // 0 or below leaves the distance as it is
        const auto hit = Strike(m_units[0]);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->m_knockbackAngle, 0.0f, 1e-5f) << scale;
        EXPECT_NEAR(hit->m_knockbackDistance, distance, 1e-3f) << scale;
    }
    // Without the record's bit the knock-back leads away from the owner (+x).
    m_records[0].bytes[7] = 0;
    const auto plain = Strike(m_units[0]);
    ASSERT_TRUE(plain);
    EXPECT_NEAR(plain->m_knockbackAngle, 1.5707964f, 1e-5f);
    EXPECT_NEAR(plain->m_knockbackDistance, 10.0f, 1e-5f);
}

TEST_F(DamageJudgementTest, ASpecialRecordsHitMarksItsTargetForTheAi) {
    // A hit without flag 54 comes first and must leave the list empty, so the mark found
    // afterwards can be put down to the flag.
    ASSERT_TRUE(Strike(m_units[0]));
    EXPECT_TRUE(m_world.m_marked.empty());
    m_records[0].flagsA = std::uint64_t{1} << 54;
    const auto hit = Strike(m_units[0]);
    ASSERT_TRUE(hit);
    EXPECT_EQ(m_world.m_marked, std::vector<std::uint32_t>{6});
    EXPECT_NE(m_units[0]->GetActionModule()->m_stateFlags & (std::uint64_t{1} << 23), 0u);
}

} // namespace
