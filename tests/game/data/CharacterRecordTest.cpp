// Character records (equipment, skills, levels), the party and joining.
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/MotionFixData.h"
#include "game/data/SkillFixData.h"

#include "SaveTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

#include <utility>
#include <vector>

namespace {

using savetest::SaveWorld;

CGrowFixData CharacterGrowth() {
    CGrowFixData g;
    g.Reset();
    // Rows are indexed by level, so row 0 stays as Reset left it. Level 5 needs (5 - 1) * 100 =
    // 400 experience and has 5 * 200 = 1000 in stats[0]. Each level after the first brings 2 skill
    // points.
    for (std::int32_t l = 1; l <= 99; ++l) {
        g.rows[l].exp = static_cast<std::uint32_t>((l - 1) * 100);
        g.rows[l].skillPoints = l == 1 ? 0 : 2;
        g.rows[l].stats[0] = static_cast<std::int16_t>(l * 200); // stat 3
    }
    return g;
}

// Family 0 (character index 0): tree row 2, column 3 from its first weapon 10.
// Slot 0 skill 5 free; slot 1 skill 6 costs 3 from level 6; slot 2 skill 7 costs 2
// once skill 6 is learned; slot 3 and slot 12 hold the active skill 8.
void CharacterTree(SaveWorld& world) {
    world.Put(savetest::Family(0, 10, 0xFFFF, 0xFFFF, 2));
    world.Put(savetest::Weapon(10, 3));
    world.PutGrowth(0, CharacterGrowth());
    CSkillSystemFixData system;
    system.Reset();
    system.row = 2;
    system.column = 3;
    system.entries[0] = {5, 0, 0, -1};
    // An entry holds the skill id, the required value, the cost and the kind of requirement: 0
    // compares the value with the level, 1 takes it as a skill id that must be learned, and -1
    // asks for nothing. The two sixes here and in the next entry thus mean level 6 and skill 6.
    system.entries[1] = {6, 6, 3, 0};
    system.entries[2] = {7, 6, 2, 1};
    system.entries[3] = {8, 0, 4, -1};
    world.Put(system);
    CSkillLearnFixData learn;
    learn.Reset();
    learn.row = 2;
    learn.column = 3;
    // This record continues the numbering after the 12 basic slots, so its entry 0 is slot 12. It
    // costs 1, while the same skill costs 4 in slot 3.
    learn.entries[0] = {8, 0, 1, -1};
    world.Put(learn);
    CSkillFixData skill;
    skill.Reset();
    skill.id = 8;
    skill.kind = 0;
    world.Put(skill);
}

TEST(CharacterRecord, AGrowthRecordStartsReset) {
    // Reset is not called here: the constructor itself has to leave the record empty, with row 0
    // included and a level of 1, not 0, in each row.
    const CGrowFixData growth;
    EXPECT_EQ(growth.familyId, 0xFFFFFFFFu);
    for (std::int32_t level = 0; level <= CGrowFixData::kMaxLevel; ++level) {
        EXPECT_EQ(growth.rows[level].exp, 0u);
        EXPECT_EQ(growth.rows[level].level, 1);
    }
}

TEST(CharacterRecord, SkillsFollowLevelCostAndRequirements) {
    SaveWorld world;
    CharacterTree(world);
    CCharacterRecord& r = world.Block().characters[0];
    // SetLevel takes the experience from the level's row and adds up the points of the levels
    // passed. InitSkills comes afterwards because slot states depend on the level.
    r.SetLevel(5);
    EXPECT_EQ(r.experience, 400u);
    EXPECT_EQ(r.skillPoints, 8); // levels 2..5 give 2 each
    r.InitSkills();
    // Slot states are 0 locked, 1 unlocked, 2 learned and -1 for a slot that does not exist. No
    // weapon is equipped in this test: the tree column comes from the family's first weapon.
    EXPECT_EQ(r.GetSkillSlotState(0), 2); // free skills start learned
    EXPECT_EQ(r.GetSkillSlotState(1), 0); // level 6 needed
    EXPECT_EQ(r.GetSkillSlotState(3), 1); // no requirement: unlocked
    EXPECT_FALSE(r.UnlockSkillSlot(1));

    // 400 + 100 = 500 is exactly the threshold of level 6, whose 2 points raise 8 to 10. Reaching
    // the level does not open slot 1 by itself; UnlockSkillSlot still has to be called.
    r.AddExp(100);
    EXPECT_EQ(r.level, 6);
    EXPECT_EQ(r.skillPoints, 10);
    EXPECT_TRUE(world.TrophyRequested(1));
    EXPECT_FALSE(r.UnlockSkillSlot(2)); // skill 6 not learned yet
    EXPECT_TRUE(r.UnlockSkillSlot(1));
    EXPECT_FALSE(r.UnlockSkillSlot(1)); // already unlocked

    std::uint32_t reason = 0;
    // CheckLearn only tests and spends nothing. LearnSkillSlot then takes the cost of 3, leaving
    // 10 - 3 = 7.
    EXPECT_TRUE(r.CheckLearn(&reason, 1));
    EXPECT_TRUE(r.LearnSkillSlot(1));
    EXPECT_EQ(r.skillPoints, 7);
    EXPECT_FALSE(r.CheckLearn(&reason, 1));
    // The reasons are 1 for already learned, 2 for still locked, 0 for too few points and
    // 0xFFFFFFFF for no such slot. As 0 is a real reason, callers must go by the return value and
    // not by the reason.
    EXPECT_EQ(reason, 1u);
    EXPECT_FALSE(r.CheckLearn(&reason, 2));
    EXPECT_EQ(reason, 2u);
    EXPECT_TRUE(r.UnlockSkillSlot(2));
    r.skillPoints = 1;
    EXPECT_FALSE(r.CheckLearn(&reason, 2));
    EXPECT_EQ(reason, 0u);
    EXPECT_FALSE(r.CheckLearn(&reason, 63));
    EXPECT_EQ(reason, 0xFFFFFFFFu);

    // Learning slot 12 of an active skill learns the basic slot of the same skill.
    r.skillPoints = 5;
    EXPECT_EQ(r.GetSkillSlotState(12), 1); // no requirement: unlocked by InitSkills
    EXPECT_TRUE(r.LearnSkillSlot(12));
    EXPECT_EQ(r.GetSkillSlotState(3), 2);
    // Only the cost of the slot that was asked for is paid: 5 - 1 = 4. The cost of 4 in slot 3 is
    // not charged for the copy.
    EXPECT_EQ(r.skillPoints, 4);
    EXPECT_TRUE(r.ForgetSkillSlot(12));
    // Forgetting works on both slots of the skill too, and it locks them: the state goes from 2 to
    // 0, not back to 1.
    EXPECT_EQ(r.GetSkillSlotState(3), 0);
    EXPECT_EQ(r.skillPoints, 4); // not given back

    EXPECT_FALSE(r.ForgetSkillSlot(0)); // cost 0
    EXPECT_TRUE(r.ForgetSkillSlot(1));
    EXPECT_EQ(r.GetSkillSlotState(1), 0);
    EXPECT_EQ(r.GetSkillSlotState(-1), -1);
    EXPECT_EQ(r.GetSkillSlotState(63), -1);
    // The stats array begins at stat 3, so stat 3 is stats[0], 6 * 200 = 1200. Stat 5 is stats[2],
    // which the growth data leaves at 0.
    EXPECT_EQ(r.GetLevelStat(3), 1200);
    EXPECT_EQ(r.GetLevelStat(5), 0);
}

TEST(CharacterRecord, SkillSlotsAreFoundAndTheirRequirementsReadByTree) {
    SaveWorld world;
    CharacterTree(world);
    // Skill 8 sits in slot 3 and again in slot 12: the basic slots are searched first.
    EXPECT_EQ(FindSkillSlot(8, 2, 3), 3u);
    EXPECT_EQ(FindSkillSlot(7, 2, 3), 2u);
    // An unknown skill id, a row or column without a tree and a negative id give the same
    // not-found value. Callers must test for it before using the result as a slot number.
    for (auto [skill, row, column] : {std::tuple{9, 2, 3}, {7, 2, 4}, {7, 30, 3}, {250, 2, 3}, {-1, 2, 3}})
        EXPECT_EQ(FindSkillSlot(skill, row, column), 0xFFFFFFFFu) << skill << " " << row << " " << column;
    std::int32_t kind = 0, value = 0;
    EXPECT_TRUE(GetSkillSlotRequirement(&kind, &value, 1, 2, 3));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(value, 6);
    EXPECT_TRUE(GetSkillSlotRequirement(&kind, &value, 2, 2, 3));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(value, 6);
    EXPECT_FALSE(GetSkillSlotRequirement(&kind, &value, 1, 2, 4)) << "no tree there";
    // A failed query overwrites both outputs with -1, so the 1 and 6 of the previous call cannot
    // be mistaken for an answer.
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(GetSkillSlotRequirement(&kind, &value, 63, 2, 3));
}

TEST(CharacterRecord, DamagedLevelsAndExperienceStayInRange) {
    SaveWorld world;
    CharacterTree(world);
    CCharacterRecord& r = world.Block().characters[0];
    struct Case {
        std::int16_t level;
        std::uint32_t experience;
        std::int32_t add;
        std::int16_t levelAfter;
        std::uint32_t experienceAfter;
    };
    const Case cases[] = {
        {0, 0, 50, 1, 50},
        {300, 0, 0, 99, 0},
        {-4, 0, 250, 3, 250},
        {5, 0xFFFFFFFFu, 1, 99, 9999999},
        {10, 900, -5000, 10, 0},
        {1, 0, 9800, 99, 9800},
    };
    // AddExp first brings the level into 1..99, then adds, limits the experience to 0..9999999 and
    // raises the level to fit. It does not lower a level: 300 with no experience ends at 99, and
    // 10 stays 10 when 900 - 5000 is held at 0. 0xFFFFFFFF + 1 must end at the maximum and not
    // wrap to 0.
    for (const Case& c : cases) {
        r.level = c.level;
        r.experience = c.experience;
        r.skillPoints = 0;
        r.AddExp(c.add);
        EXPECT_EQ(r.level, c.levelAfter) << c.level << " +" << c.add;
        EXPECT_EQ(r.experience, c.experienceAfter) << c.level << " +" << c.add;
        EXPECT_GE(r.skillPoints, 0);
        EXPECT_LE(r.skillPoints, 10000);
    }
    // Unlike AddExp, SetLevel stores the level as given, without limiting it. IsValid is what
    // reports such a record.
    r.SetLevel(300); // no growth row: the experience is kept
    EXPECT_EQ(r.level, 300);
    EXPECT_FALSE(r.IsValid());
}

// Family 0 at job row 2 wears weapon 10 (type 3) in slot 0. Its attack is value A of
// a motion category: its own when set, else row 2 column 3 of the male table
// (category 20) or of the female table (category 21); stat 4 is stored below range.
TEST(CharacterRecord, LevelValuesTakeGrowthStatsAndTheMotionAttack) {
    struct Case {
        const char* name;
        std::uint16_t ownCategory;
        std::int8_t selector;
        bool equipped;
        std::int16_t maleCell;
        std::int32_t attack;
    };
    // The family's own category needs neither weapon nor table. Otherwise selector 0 picks the
    // male table, 3 the female one and -1 none. The column needs a weapon worn in slot 0; the
    // family's first weapon is no substitute here, unlike for the skill tree. A missing step gives
    // an attack of 0.
    const Case cases[] = {
        {"own category, clamped", 7, 0, false, 20, 9999},
        {"male row and weapon type", 0xFFFF, 0, true, 20, 350},
        {"female row and weapon type", 0xFFFF, 3, true, 20, 40},
        {"no weapon in slot 0", 0xFFFF, 0, false, 20, 0},
        {"no motion table", 0xFFFF, -1, true, 20, 0},
        {"cell without unit-motion record", 0xFFFF, 0, true, 22, 0},
    };
    for (const Case& c : cases) {
        SaveWorld world;
        CFamilyData family = savetest::Family(0, 10, 0xFFFF, 0xFFFF, 2);
        family.battleMotionCategory = c.ownCategory;
        family.motionDefSelector = c.selector;
        world.Put(family);
        world.Put(savetest::Weapon(10, 3));
        CGrowFixData growth = CharacterGrowth();
        // stats[1] is stat 4. The stored -30 at level 5 must come out as 0.
        growth.rows[5].stats[1] = -30;
        world.PutGrowth(0, growth);
        std::vector<CMotionDefData> male(3), female(3);
        // Three rows are enough for job row 2. Each is reset first, so the one cell set below is
        // the one that leads to a motion category.
        for (CMotionDefData* row : {&male[0], &male[1], &male[2], &female[0], &female[1], &female[2]}) row->Reset();
        male[2].categories[3] = c.maleCell;
        female[2].categories[3] = 21;
        world.PutMotionRows(false, male);
        world.PutMotionRows(true, female);
        // Category 22 is left out on purpose for the last case. The 12000 of category 7 shows the
        // upper limit of 9999.
        for (auto [category, a] : {std::pair<std::int16_t, std::int16_t>{7, 12000}, {20, 350}, {21, 40}}) {
            CUnitMotionData m;
            m.Reset();
            m.category = category;
            m.valueA = a;
            world.Put(m);
        }
        CCharacterRecord& r = world.Block().characters[0];
        if (c.equipped) r.EquipSlot(0, static_cast<std::uint32_t>(world.Block().AddWeaponById(10)));
        // The level is set directly, and the experience stays 0. The values follow the level
        // alone: 5 * 200 = 1000.
        r.level = 5;
        const CCharacterRecord::LevelValues v = r.GetLevelValues();
        EXPECT_EQ(v.stat3, 1000) << c.name;
        EXPECT_EQ(v.stat4, 0) << c.name;
        EXPECT_EQ(v.third, 0) << c.name;
        EXPECT_EQ(v.attack, c.attack) << c.name;
        r.level = 0; // no growth row
        EXPECT_EQ(r.GetLevelValues().stat3, 0) << c.name;
    }
}

TEST(CharacterRecord, EquipmentNamesBagEntriesOfTheRightKindAndSerial) {
    SaveWorld world;
    CGameSaveData& block = world.Block();
    CCharacterRecord& r = block.characters[1];
    ASSERT_EQ(block.AddWeaponById(30), 0);
    ASSERT_EQ(block.AddGuardById(4), 1);
    ASSERT_EQ(block.AddAccessoryById(9), 2);

    // An entry of the wrong kind is refused when equipping, and the slot stays empty.
    r.EquipSlot(2, 0); // a weapon in the guard slot
    EXPECT_EQ(r.GetEntryValue(2), -1);
    r.EquipSlot(0, 0);
    r.EquipSlot(2, 1);
    r.EquipSlot(4, 2);
    EXPECT_EQ(r.GetWeaponId(0), 30);
    EXPECT_EQ(r.GetGuardId(0), 4);
    EXPECT_EQ(r.GetAccessoryId(1), 9);
    EXPECT_EQ(r.GetAccessoryId(0), -1);
    EXPECT_EQ(r.GetGuardId(1), -1);
    // The slot keeps the entry's serial next to its number. The serial is what later tells the
    // equipped item from another one in the same entry.
    EXPECT_EQ(r.GetEntrySerial(0), block.equipmentBag.GetEntry(0)->serial);
    r.EquipSlot(6, 0); // slot 6 is never filled
    EXPECT_EQ(r.GetEntryValue(6), -1);

    r.EquipSlot(4, 999);
    // A number without a bag entry is stored all the same, so a slot that is not -1 does not prove
    // that an item is worn. The id look-up has to check the entry and gives -1.
    EXPECT_EQ(r.GetEntryValue(4), 999);
    EXPECT_EQ(r.GetAccessoryId(1), -1);

    // The weapon sold and another bought into the same entry: not worn.
    block.equipmentBag.RemoveCount(0, 1);
    ASSERT_EQ(block.AddWeaponById(31), 0);
    // Entry 0 is in use again and holds a weapon, so its number and kind still fit the slot. Only
    // the new serial shows that weapon 31 is not the one equipped.
    EXPECT_EQ(r.GetWeaponId(0), -1);
    r.UnequipAll();
    EXPECT_EQ(r.GetGuardId(0), -1);
}

TEST(CharacterRecord, JoiningEquipsDefaultsAndLeavingHandsBackTheWeapon) {
    SaveWorld world;
    CGameSaveData& block = world.Block();
    world.Put(savetest::Family(2, 20, 0xFFFF, 5, 0, 3)); // family 2: character index 4, extra weapon 16
    world.Put(savetest::Weapon(20, 1));
    world.Put(savetest::Weapon(16, 1));
    CCostumeFixData costume;
    costume.Reset();
    costume.id = 12;
    costume.familyId = 2;
    costume.defaultFlag = 0;
    world.Put(costume);

    ASSERT_TRUE(block.JoinCharacter(2));
    CCharacterRecord& r = block.characters[4];
    EXPECT_EQ(r.joined, 1);
    EXPECT_EQ(r.level, 3);
    EXPECT_EQ(block.equipmentBag.GetEntry(0)->item.id, 20);
    EXPECT_EQ(block.equipmentBag.GetEntry(1)->item.id, 16);
    // Joining adds weapon 20 as entry 0 and the extra weapon 16 as entry 1, and equips each in
    // turn, so slot 0 ends on entry 1.
    EXPECT_EQ(r.GetEntryValue(0), 1); // the last weapon added
    EXPECT_EQ(r.GetWeaponId(0), 16);
    EXPECT_EQ(r.GetGuardId(0), 5);
    EXPECT_EQ(r.costume, 12);
    EXPECT_TRUE(block.HasCostume(12));
    EXPECT_EQ(block.party.GetMember(0), 4);
    EXPECT_EQ(block.party.GetRosterCount(), 1);
    EXPECT_EQ(block.CountJoined(), 1);
    EXPECT_FALSE(block.JoinCharacter(2));
    EXPECT_FALSE(block.JoinCharacter(1)); // no character index
    // The two refused joins added nothing: the bag still holds weapons 20 and 16 and guard 5.
    EXPECT_EQ(block.equipmentBag.CountItems(), 3);

    ASSERT_TRUE(block.LeaveCharacter(2));
    EXPECT_EQ(r.joined, 0);
    EXPECT_EQ(block.party.CountMembers(), 0);
    EXPECT_EQ(block.party.GetRosterCount(), 0);
    // Leaving puts the slot back on entry 0, clears the guard and takes the character out of both
    // the party and the roster.
    EXPECT_EQ(r.GetEntryValue(0), 0); // the family's own weapon 20 again
    EXPECT_EQ(r.GetGuardId(0), -1);
    EXPECT_FALSE(block.LeaveCharacter(2));

    ASSERT_TRUE(block.RejoinCharacter(2));
    EXPECT_EQ(block.party.GetRosterEntry(0), 4);
    // Rejoining restores the roster entry but no party position, whereas the first join filled
    // both.
    EXPECT_EQ(block.party.CountMembers(), 0);
    EXPECT_FALSE(block.RejoinCharacter(2));
}

TEST(CharacterRecord, OtherProtagonistCountsAsPresentInStages7And8) {
    SaveWorld world;
    CGameSaveData& block = world.Block();
    struct Case {
        std::uint8_t choice;
        std::int8_t stage;
        std::uint32_t index;
        bool active;
    };
    // With choice 0 the other protagonist is index 1, and with choice 1 it is index 0. The stage
    // is a signed value in a byte: -1 is stored as 0xFF and must not count as a late stage.
    for (const Case& c : {Case{0, 7, 1, true}, Case{0, 8, 1, true}, Case{0, 6, 1, false}, Case{0, 7, 0, false}, Case{1, 8, 0, true},
                          Case{1, -1, 0, false}}) {
        block.protagonistChoice = c.choice;
        block.headBytes6196[6] = static_cast<std::uint8_t>(c.stage);
        EXPECT_EQ(block.IsOtherProtagonistActive(c.index), c.active) << int(c.choice) << " " << int(c.stage) << " " << c.index;
    }
    block.characters[0].joined = 1;
    block.protagonistChoice = 1;
    block.headBytes6196[6] = 7;
    EXPECT_FALSE(block.IsOtherProtagonistActive(0)); // already joined
    EXPECT_EQ(block.GetProtagonistFamilyId(), 11);
}

TEST(PartyFormation, PositionsAndRoster) {
    CPartyFormation p{};
    p.Reset();
    ASSERT_TRUE(p.AddMember(0));
    ASSERT_TRUE(p.AddMember(3));
    // A character can stand in the party once, and indexes from 16 up are refused.
    EXPECT_FALSE(p.AddMember(3));
    EXPECT_FALSE(p.AddMember(16));
    ASSERT_TRUE(p.AddMember(5));
    EXPECT_EQ(p.GetMember(2), 5);
    ASSERT_TRUE(p.RemoveMemberAt(0));
    // Removing a member closes the gap: 0, 3, 5 becomes 3, 5 and an empty position. Code that
    // keeps a position number must look it up again afterwards.
    EXPECT_EQ(p.GetMember(0), 3);
    EXPECT_EQ(p.GetMember(1), 5);
    EXPECT_EQ(p.GetMember(2), -1);
    EXPECT_EQ(p.GetMemberFamilyId(0), 13);
    EXPECT_FALSE(p.RemoveMemberAt(4));
    p.AddMember(1);
    p.AddMember(2);
    // 3, 5, 1 and 2 fill all four positions, so a further member is refused.
    EXPECT_TRUE(p.IsFull());
    EXPECT_FALSE(p.AddMember(7));

    for (std::uint32_t i : {0u, 4u, 9u}) p.AddToRoster(i);
    EXPECT_EQ(p.GetRosterCount(), 3);
    EXPECT_EQ(p.FindRosterIndex(9), 2);
    EXPECT_EQ(p.GetRosterFamilyId(1), 2);
    ASSERT_TRUE(p.RemoveRosterEntry(0));
    EXPECT_EQ(p.GetRosterEntry(0), 4);
    EXPECT_EQ(p.GetRosterEntry(1), 9);
    // The roster closes its gap as well, and the freed last byte goes back to 0xFF, the end marker
    // by which entries are counted.
    EXPECT_EQ(p.roster[2], 0xFF);
    EXPECT_FALSE(p.RemoveRosterEntry(2));

    // Bytes from a damaged save: a position of 16 reads as empty; a roster with no end
    // marker counts as empty.
    p.positions[1] = 16;
    EXPECT_EQ(p.GetMember(1), -1);
    EXPECT_FALSE(p.IsValid());
    // The positions now hold 3, 16, 1 and 2. Counting skips the bad byte and goes on, giving 3 and
    // not stopping at 1.
    EXPECT_EQ(p.CountMembers(), 3);
    EXPECT_FALSE(p.HasCharacter(16));
    for (std::uint8_t& r : p.roster) r = 3;
    EXPECT_EQ(p.GetRosterCount(), 0);
    EXPECT_FALSE(p.AddToRoster(1));
    EXPECT_EQ(p.GetRosterEntry(0), -1);
}

TEST(CharacterRecord, PartyExperienceGoesToJoinedMembers) {
    SaveWorld world;
    CGameSaveData& block = world.Block();
    block.party.AddMember(0);
    block.party.AddMember(5);
    block.characters[0].joined = 1;
    // Character 5 stands in the party but has not joined, so it gets nothing. This test puts in no
    // growth data, and the experience is added all the same.
    block.AddExpToParty(70);
    EXPECT_EQ(block.characters[0].experience, 70u);
    EXPECT_EQ(block.characters[5].experience, 0u);
}

} // namespace
