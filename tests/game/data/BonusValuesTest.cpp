// Bonus values: whole and fractional types, equipment and skill sums, limits, the
// party sum and the equipment view.
#include "game/data/BonusValues.h"
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/EquipmentIds.h"
#include "game/data/SkillFixData.h"
#include "game/data/UnitType.h"

#include "SaveTestSupport.h"

#include "tests/game/data/TableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using savetest::SaveWorld;

TEST(BonusValues, WholeTypesAndTenths) {
    // The whole/fractional split covers any number: 100 and 250 count as whole although the value
    // object below refuses type 100. A true result therefore does not show that a type can be
    // stored.
    const std::uint32_t whole[] = {0, 6, 20, 23, 31, 34, 50, 52, 99, 100, 250};
    const std::uint32_t fractional[] = {7, 19, 21, 22, 32, 33, 51, 53, 98};
    for (std::uint32_t t : whole) EXPECT_TRUE(IsBonusTypeWhole(t)) << t;
    for (std::uint32_t t : fractional) EXPECT_FALSE(IsBonusTypeWhole(t)) << t;

    CBonusValues v;
    // Values are held as tenths, so -1.5 is kept as -15. GetInt cuts toward zero and gives -1;
    // rounding down would give -2.
    v.SetFloat(7, -1.5f);
    EXPECT_EQ(v.GetRaw(7), -15);
    EXPECT_EQ(v.GetInt(7), -1);
    EXPECT_FLOAT_EQ(v.GetFloat(7), -1.5f);
    EXPECT_TRUE(v.Has(7));
    v.AddWhole(0, 3);
    EXPECT_EQ(v.GetInt(0), 3);
    EXPECT_EQ(v.GetFloat(0), 0.0f); // whole types have no float form
    EXPECT_FALSE(v.AddWhole(100, 1));
    EXPECT_FALSE(v.AddFloat(-1, 1.0f));
    EXPECT_EQ(v.GetInt(100), 0);

    // Slots: whole types drop their tenths; negative ladder bonuses sum negative.
    EXPECT_TRUE(v.AddBonusSlot({27, 20, 0}));
    // The slot amount is in tenths as well. 27 is 2.7, and whole type 20 keeps 2, stored as 20,
    // while fractional type 21 below keeps all of its -27.
    EXPECT_EQ(v.GetRaw(20), 20);
    EXPECT_TRUE(v.AddBonusSlot({-27, 21, 0}));
    EXPECT_EQ(v.GetRaw(21), -27);
    EXPECT_FALSE(v.AddBonusSlot({5, 100, 0}));

    // Sums stay within the 32-bit range; a value that is no number adds nothing.
    v.SetWhole(40, 2000000000);
    // A whole amount is multiplied by ten on storing: 2,000,000,000 becomes 20,000,000,000, which
    // is past 2,147,483,647 and is held at that maximum.
    EXPECT_EQ(v.GetRaw(40), INT32_MAX);
    v.AddWhole(40, 5);
    EXPECT_EQ(v.GetRaw(40), INT32_MAX);
    v.SetFloat(41, 1.0f);
    v.AddFloat(41, NAN);
    v.AddFloat(41, INFINITY);
    EXPECT_EQ(v.GetRaw(41), 10);
    // A huge finite amount is treated differently from infinity: it is clamped to the lowest
    // value, whereas NAN and INFINITY above leave the 10 as it was.
    v.AddFloat(42, -1e30f);
    EXPECT_EQ(v.GetRaw(42), INT32_MIN);

    CBonusValues w;
    w.AddWhole(20, 1);
    w.AddAll(v);
    // AddAll adds the stored tenths type by type: 1 whole is 10, plus the 20 already in v, gives
    // 30.
    EXPECT_EQ(w.GetRaw(20), 30);
    v.Reset();
    EXPECT_EQ(v.GetRaw(20), 0);
}

TEST(BonusValues, LimitsFromParameterBlock64) {
    SaveWorld world;
    world.SetParameter(64, 0, 250);
    world.SetParameter(64, 10, 9);
    // Each limited type has its own entry in block 64: type 34 reads entry 0 and type 86 reads
    // entry 10. Limits are plain units, not tenths, so the float form of 9 is 9.0. A type without
    // a limit, or a negative one, reads 0.
    EXPECT_EQ(GetBonusLimit(34), 250);
    EXPECT_EQ(GetBonusLimit(86), 9);
    EXPECT_FLOAT_EQ(GetBonusLimitFloat(86), 9.0f);
    EXPECT_EQ(GetBonusLimit(20), 0);
    EXPECT_EQ(GetBonusLimit(-1), 0);
}

TEST(BonusValues, EquipmentAddsRecordsAndSlotsAndTheLargestCandidate) {
    SaveWorld world;
    CGameSaveData& b = world.Block();
    world.Put(savetest::Weapon(3, 0, 7, 2));     // type 7 +2
    world.Put(savetest::Guard(1, 20, 1));        // type 20 +1
    world.Put(savetest::Accessory(28, 86, 3));   // candidate 3
    world.Put(savetest::Accessory(5, 120, 4));   // type out of range: nothing
    CBagItem sword = CBagItem::Make(CBagItem::kWeapon, 3, 1);
    sword.AddBonus(20, 27); // whole: 20
    sword.AddBonus(9, -5);
    CBagItem ringA = CBagItem::Make(CBagItem::kAccessory, 28, 1);
    CBagItem ringB = CBagItem::Make(CBagItem::kAccessory, 28, 1);
    ringB.AddBonus(86, 20); // candidate 3 + 2 = 5
    ringB.AddBonus(21, 4);
    CCharacterRecord& r = b.characters[0];
    // A record slot holds the number of a bag entry, not the item itself, so each item has to be
    // in the bag before it is equipped. Slot 0 takes a weapon, slot 2 a guard, and slots 3 to 5
    // accessories.
    r.EquipSlot(0, static_cast<std::uint32_t>(b.equipmentBag.AddEquipment(sword)));
    r.EquipSlot(2, static_cast<std::uint32_t>(b.AddGuardById(1)));
    r.EquipSlot(3, static_cast<std::uint32_t>(b.equipmentBag.AddEquipment(ringA)));
    r.EquipSlot(4, static_cast<std::uint32_t>(b.equipmentBag.AddEquipment(ringB)));
    r.EquipSlot(5, static_cast<std::uint32_t>(b.AddAccessoryById(5)));

    CBonusValues v;
    ASSERT_TRUE(v.SumEquipment(r));
    EXPECT_EQ(v.GetRaw(7), 20);
    EXPECT_EQ(v.GetRaw(20), 10 + 20);
    EXPECT_EQ(v.GetRaw(9), -5);
    EXPECT_EQ(v.GetRaw(21), 4);
    // Type 86 is not summed across items. Each ring first adds its own slot to its record's
    // amount, 30 for ringA and 30 + 20 = 50 for ringB, and the largest of these is taken.
    EXPECT_EQ(v.GetRaw(86), 50); // the larger candidate, not 3 + 5

    // A freed and refilled entry is another item: it adds nothing.
    b.equipmentBag.RemoveCount(r.GetEntryValue(0), 1);
    b.equipmentBag.AddEquipment(sword);
    CBonusValues after;
    after.SumEquipment(r);
    // The same sword lands in the freed entry, but the slot still carries the old serial. Both the
    // weapon's own +2 and its bonus slots drop out, leaving the guard's +1, which is 10 in tenths.
    EXPECT_EQ(after.GetRaw(7), 0);
    EXPECT_EQ(after.GetRaw(20), 10);
}

TEST(BonusValues, LearnedPassiveSkillsAdd) {
    SaveWorld world;
    world.Put(savetest::Family(0, 10, 0xFFFF, 0xFFFF, 2));
    world.Put(savetest::Weapon(10, 3));
    CSkillSystemFixData system;
    system.Reset();
    // The tree is chosen by two records: its row is the 2 in the family and its column the type 3
    // of weapon 10. If either differed, the learned slots would lead to no skills.
    system.row = 2;
    system.column = 3;
    system.entries[0] = {40, 0, 0, -1};
    system.entries[1] = {41, 0, 0, -1};
    system.entries[2] = {42, 0, 0, -1};
    world.Put(system);
    const auto skill = [&world](std::int16_t id, std::uint8_t kind, std::uint16_t type, std::int16_t amount) {
        CSkillFixData s;
        s.Reset();
        s.id = id;
        s.kind = kind;
        s.actionOrBonusType = type;
        // The field is unsigned, so an amount of -1 goes in as 0xFFFF. The sum has to read it back
        // as signed, or skill 41 would add 65535.
        s.mpCostOrAmount = static_cast<std::uint16_t>(amount);
        world.Put(s);
    };
    skill(40, 1, 25, 3);
    skill(41, 1, 25, -1);
    skill(42, 0, 25, 9); // active: no bonus
    CGameSaveData& b = world.Block();
    CCharacterRecord& r = b.characters[0];
    r.EquipSlot(0, static_cast<std::uint32_t>(b.AddWeaponById(10)));
    r.LearnSkillFree(0);
    r.LearnSkillFree(1);
    r.LearnSkillFree(2);
    CBonusValues v;
    v.SumLearnedSkills(r);
    // Passive skills 40 and 41 give 3 - 1 = 2, stored as 20. Counting the active skill's 9 too
    // would give 110.
    EXPECT_EQ(v.GetRaw(25), 20);
    // Without an equipped weapon the tree column is missing.
    r.UnequipAll();
    CBonusValues none;
    none.SumLearnedSkills(r);
    EXPECT_EQ(none.GetRaw(25), 0);
}

class BonusUnit final : public CUnitType {
public:
    std::uint32_t GetPersonalId() const override { return 0; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return key; }
    // The argument is ignored, so this unit hands out the same values whichever set the caller
    // asks for.
    const CBonusValues* GetBonusValues(std::uint32_t) const override { return &values; }
    CUnitKey key;
    CBonusValues values;
};

TEST(BonusValues, PartySumOverThePartyUnits) {
    tabletest::EnsureSystemHeap();
    CUnitTypeManager::Create();
    CUnitTypeManager& manager = *CUnitTypeManager::GetInstance();
    BonusUnit a, b;
    a.key = CUnitKey::Make(4, CUnitKey::kFamilyMember, 0);
    b.key = CUnitKey::Make(9, CUnitKey::kFamilyMember, 3);
    a.values.SetFloat(30, 2.9f);
    b.values.SetFloat(30, -1.0f);
    manager.Add(&a);
    manager.Add(&b);
    EXPECT_EQ(SumPartyBonus(30), 1); // 2 + -1: each unit's whole value
    // Each unit is cut to its whole value before adding, in the float form too: 2.9 becomes 2, and
    // 2 - 1 = 1.0. Adding first would give 1.9.
    EXPECT_FLOAT_EQ(SumPartyBonusFloat(30), 1.0f);
    EXPECT_EQ(SumPartyBonus(100), 0);
    // The units live on the stack and were added by address, so the manager goes before they do.
    // Without a manager the party sum is 0.
    CUnitTypeManager::Destroy();
    EXPECT_EQ(SumPartyBonus(30), 0);
}

TEST(EquipmentIds, ViewFromRecordAndFamily) {
    SaveWorld world;
    CGameSaveData& b = world.Block();
    CWeaponFixData sword = savetest::Weapon(10, 4);
    sword.attack = 12000;
    world.Put(sword);
    CGuardFixData shield = savetest::Guard(2);
    shield.defence = -5;
    world.Put(shield);
    CCharacterRecord& r = b.characters[0];
    r.EquipSlot(0, static_cast<std::uint32_t>(b.AddWeaponById(10)));
    r.EquipSlot(2, static_cast<std::uint32_t>(b.AddGuardById(2)));
    r.costume = 7;
    CEquipmentIds ids;
    ids.FromRecord(r);
    EXPECT_EQ(ids.GetWeapon(0), 10);
    EXPECT_EQ(ids.GetWeapon(1), -1);
    // Index 2 is past the two weapon slots. It must read as empty and not run on into the guard
    // slot, which holds id 2 here.
    EXPECT_EQ(ids.GetWeapon(2), -1);
    EXPECT_EQ(ids.GetGuard(0), 2);
    EXPECT_EQ(ids.costume, 7);
    // The view limits what it reports to 0..9999: an attack of 12000 gives 9999 and a defence of
    // -5 gives 0.
    EXPECT_EQ(ids.GetWeaponAttack(), 9999);
    EXPECT_EQ(ids.GetGuardDefence(), 0);
    EXPECT_EQ(ids.GetWeaponType(), 4);
    EXPECT_TRUE(ids.HasWeapon(0));
    EXPECT_FALSE(ids.HasAccessory(0));

    // Filling from a family replaces the whole view. Ids are taken over without a record look-up,
    // so weapon 33 is reported although its type cannot be found; 0xFFFF becomes -1.
    ids.FromFamily(savetest::Family(5, 33, 0xFFFF, 4));
    EXPECT_EQ(ids.GetWeapon(0), 33);
    EXPECT_EQ(ids.GetWeapon(1), -1);
    EXPECT_EQ(ids.GetGuard(0), 4);
    EXPECT_EQ(ids.GetAccessory(0), -1);
    EXPECT_EQ(ids.GetWeaponType(), -1); // no record for weapon 33

    struct Case {
        std::int16_t a, b, c;
        bool match;
    };
    // A match needs three equal ids, so one empty slot breaks it. Equality alone is not enough
    // either: three times 100 is no match.
    for (const Case& c : {Case{5, 5, 5, true}, Case{5, 5, -1, false}, Case{5, 5, 6, false}, Case{100, 100, 100, false}}) {
        ids.SetAccessory(0, c.a);
        ids.SetAccessory(1, c.b);
        ids.SetAccessory(2, c.c);
        EXPECT_EQ(ids.HasMatchingAccessories(), c.match) << c.a << " " << c.b << " " << c.c;
    }
}

} // namespace
