/*
 * Rolls random accessory bonuses, makes accessories from recipes and moves bonuses between
 * accessories through the CHermeticManager singleton. AlchemyWorld prepares the fix data, gold and
 * materials, and the operations work on that save block, so the tests read gold, item counts and
 * equipment entries afterwards. Synthesis and transfer return the index of the resulting equipment
 * entry, or -1 when refused. Where chance decides, StateDrawing finds a random state with the
 * wanted draws; it must be set right before the operation, since a draw in between would shift the
 * sequence.
 */
#include "SaveTestSupport.h"

#include "game/data/HermeticManager.h"
#include "source/system/Random.h"
#include "tools/fixtures/HermeticRecipes.h"

#include <gtest/gtest.h>

#include <initializer_list>

using savetest::SaveWorld;

namespace {

// A random state whose next draws of 0..99 are the given values (after one draw of
// the bonus chance when asked), found by trying states in turn; the operations then
// draw exactly these.
std::uint32_t StateDrawing(std::initializer_list<std::uint32_t> draws, bool afterChanceDraw = false) {
    // The search has no upper end, so the wanted draws must be possible: values from 0 to 99 and a
    // short list. Two draws match about one state in 10,000. The generator is left advanced past
    // the draws, which is why callers pass the returned state to SetRandomState again.
    for (std::uint32_t state = 1;; ++state) {
        SetRandomState(state);
        if (afterChanceDraw) RandomFloat(100.0f);
        bool all = true;
        // Once a draw differs, the && skips the remaining draws; that is harmless because the next
        // state starts the sequence afresh.
        for (std::uint32_t d : draws) all = all && RandomInt(100) == d;
        if (all) return state;
    }
}

// Recipes cost 300 gold.
CHermeticRecipeFixData Recipe(std::uint16_t id, std::uint16_t a, std::uint8_t kindA, std::uint8_t countA, std::uint16_t b,
                              std::uint8_t kindB, std::uint8_t countB, std::int16_t product, std::int16_t chance = 0) {
    // The final 30 is the price in tens of gold, which gives the 300 charged.
    return fixtures::HermeticRecipe(id, a, kindA, countA, b, kindB, countB, product, chance, 30);
}

// Accessory 40 draws among candidates of chances 30, 30, 40 and types 5, 200, 7;
// candidate 0's ladder is missing, candidate 2's is ladder 3 (base 20, step 5, weights
// 50, 30, 20, 0, 0). Accessory 41 has no candidates.
class AlchemyWorld {
public:
    AlchemyWorld() {
        CHermeticManager::Create();
        CAccessoryFixData a = savetest::Accessory(40);
        // The last two candidates are unused: type 0xFFFF with chance 0.
        const std::uint16_t types[5] = {5, 200, 7, 0xFFFF, 0xFFFF};
        const std::uint8_t chances[5] = {30, 30, 40, 0, 0};
        // No ladder 77 is ever put into the world, which is what makes candidate 0's ladder
        // missing.
        const std::uint8_t ladders[5] = {77, 3, 3, 0, 0};
        for (int i = 0; i < 5; ++i) {
            a.candidateBonusTypes[i] = types[i];
            a.candidateChances[i] = chances[i];
            a.candidateLadderIds[i] = ladders[i];
        }
        world.Put(a);
        world.Put(savetest::Accessory(41));
        CAccessoryBonusFixData ladder;
        ladder.Reset();
        ladder.id = 3;
        ladder.base = 20;
        ladder.step = 5;
        const std::uint8_t weights[5] = {50, 30, 20, 0, 0};
        for (int k = 0; k < 5; ++k) ladder.tierWeights[k] = weights[k];
        world.Put(ladder);
        world.Put(savetest::Item(1));
        world.Put(savetest::Item(2));
        // Kind 0 is an item and kind 1 an accessory. Recipe 10 takes two of item 1 and one of item
        // 2; recipe 11 takes one accessory 40 and three of item 2; both make accessory 41 with no
        // bonus chance. Recipe 12 takes one of each item and makes accessory 40, whose bonus is
        // always rolled.
        world.Put(Recipe(10, 1, 0, 2, 2, 0, 1, 41));
        world.Put(Recipe(11, 40, 1, 1, 2, 0, 3, 41));
        world.Put(Recipe(12, 1, 0, 1, 2, 0, 1, 40, 10000));
        Data().gold = 1000;
        Data().materialBag.AddItem(1, 5);
        Data().materialBag.AddItem(2, 5);
    }
    // The body runs before the members are destroyed, so the manager goes away while the save
    // world still exists.
    ~AlchemyWorld() { CHermeticManager::Destroy(); }
    CHermeticManager& H() { return *CHermeticManager::GetInstance(); }
    CGameSaveData& Data() { return world.Block(); }
    std::uint32_t Held(std::int32_t itemId) { return Data().materialBag.CountHeldItems(static_cast<std::uint32_t>(itemId)); }

    SaveWorld world;
};

} // namespace

TEST(HermeticManager, RollFollowsTheCandidatesAndTiersAsWritten) {
    AlchemyWorld w;
    // The first draw walks the candidates: 65 passes candidate 0 and leaves 65 - 30 = 35,
    // candidate 1 is skipped without subtracting its chance, and 35 is below candidate 2's 40. A
    // first draw of 10 falls on candidate 0, but the roll still ends at candidate 2. The second
    // draw walks the weights 50, 30, 20: 0 to 49 gives 20, 50 to 79 gives 20 + 5 = 25, and 80 to
    // 99 gives 20 + 2 * 5 = 30.
    struct Case {
        std::uint32_t first, tier;
        std::int16_t value; // type 7 always: candidate 0's ladder is missing, 1 has type 200
    } cases[] = {{65, 0, 20}, {65, 49, 20}, {65, 50, 25}, {69, 79, 25}, {60, 80, 30}, {10, 99, 30}};
    for (const Case& c : cases) {
        SetRandomState(StateDrawing({c.first, c.tier}));
        const CBagBonusSlot b = CHermeticManager::RollAccessoryBonus(40);
        EXPECT_EQ(b.type, 7) << c.first << " " << c.tier;
        EXPECT_EQ(b.value, c.value) << c.first << " " << c.tier;
        EXPECT_EQ(b.extra, 0);
    }
    // 70..99 passes candidate 0 (r - 30) and candidate 2 (40 <= r - 30).
    SetRandomState(StateDrawing({70}));
    // In turn: a draw beyond the last candidate, an accessory without candidates, an id with no
    // record and a negative id. Each gives an unused slot.
    EXPECT_FALSE(CHermeticManager::RollAccessoryBonus(40).IsUsed());
    EXPECT_FALSE(CHermeticManager::RollAccessoryBonus(41).IsUsed());
    EXPECT_FALSE(CHermeticManager::RollAccessoryBonus(99).IsUsed());
    EXPECT_FALSE(CHermeticManager::RollAccessoryBonus(-1).IsUsed());
}

TEST(HermeticManager, SynthesisPaysConsumesAndAddsTheProduct) {
    AlchemyWorld w;
    const std::int32_t at = w.H().Synthesize(10);
    ASSERT_GE(at, 0);
    // One synthesis costs 1000 - 300 = 700 gold, and takes two of item 1 (5 to 3) and one of item
    // 2 (5 to 4).
    EXPECT_EQ(w.Data().gold, 700u);
    EXPECT_EQ(w.Held(1), 3u);
    EXPECT_EQ(w.Held(2), 4u);
    const CBagItem& made = w.Data().equipmentBag.GetEntry(at)->item;
    EXPECT_EQ(made.kind, CBagItem::kAccessory);
    EXPECT_EQ(made.id, 41);
    EXPECT_EQ(made.CountBonuses(), 0u); // chance 0: never rolled

    // Chance 10,000 always rolls: accessory 40 then draws candidate 2, tier 1.
    SetRandomState(StateDrawing({65, 60}, true));
    const std::int32_t rolled = w.H().Synthesize(12);
    ASSERT_GE(rolled, 0);
    EXPECT_EQ(w.Data().equipmentBag.GetEntry(rolled)->item.CountBonuses(), 1u);
    EXPECT_EQ(w.Data().equipmentBag.GetEntry(rolled)->item.slots[0].type, 7);
    EXPECT_EQ(w.Data().equipmentBag.GetEntry(rolled)->item.slots[0].value, 25);

    // Gold is 400, three of item 2 are left and the accessory 40 just made is in the bag, so
    // nothing is lacking. Synthesize still refuses, since a recipe with an accessory material has
    // to go through SynthesizeWithAccessory, where the caller names the entry to use up.
    EXPECT_EQ(w.H().Synthesize(11), -1); // one accessory material
    EXPECT_EQ(w.H().Synthesize(99), -1);
}

TEST(HermeticManager, AFullEquipmentBagRefusesBeforeAnythingIsTaken) {
    AlchemyWorld w;
    // Accessories are added until the bag refuses one, which leaves no entry free for a product.
    while (w.Data().AddAccessoryById(40) >= 0) {
    }
    EXPECT_EQ(w.H().Synthesize(10), -1);
    EXPECT_EQ(w.Data().gold, 1000u);
    EXPECT_EQ(w.Held(1), 5u);
    // With an accessory material, the used-up accessory makes the room.
    const std::int32_t made = w.H().SynthesizeWithAccessory(11, 7);
    // The product lands in entry 7, the very entry whose accessory was used up.
    EXPECT_EQ(made, 7);
    EXPECT_EQ(w.Data().equipmentBag.GetEntry(7)->item.id, 41);
    EXPECT_EQ(w.Held(2), 2u);
    EXPECT_EQ(w.Data().gold, 700u);
}

TEST(HermeticManager, SynthesisWithAnAccessoryNeedsThatAccessory) {
    AlchemyWorld w;
    const std::int32_t wrong = w.Data().AddAccessoryById(41);
    const std::int32_t right = w.Data().AddAccessoryById(40);
    EXPECT_EQ(w.H().SynthesizeWithAccessory(11, wrong), -1);
    // Entry 998 holds nothing in this world.
    EXPECT_EQ(w.H().SynthesizeWithAccessory(11, 998), -1);
    EXPECT_EQ(w.H().SynthesizeWithAccessory(10, right), -1); // two item materials
    // The three refusals took no gold, so the conditions are checked before payment.
    EXPECT_EQ(w.Data().gold, 1000u);
    const std::int32_t made = w.H().SynthesizeWithAccessory(11, right);
    ASSERT_GE(made, 0);
    // The accessory 40 is used up; the two of id 41 are the one added at the start and the new
    // product.
    EXPECT_EQ(w.Data().equipmentBag.CountHeldAccessories(40), 0u);
    EXPECT_EQ(w.Data().equipmentBag.CountHeldAccessories(41), 2u);
}

TEST(HermeticManager, TransferMovesABonusForFiveHundredGold) {
    AlchemyWorld w;
    // This is less than the price of 500, yet the transfer goes through and gold stops at 0
    // instead of wrapping around.
    w.Data().gold = 300;
    const std::int32_t t = w.Data().AddAccessoryById(40);
    const std::int32_t d = w.Data().AddAccessoryById(40);
    ASSERT_TRUE(w.Data().equipmentBag.GetEntry(d)->item.AddBonus(12, 35));
    // The arguments are target entry, target slot, donor entry and donor slot. Slot 5 means the
    // first free slot, which is slot 0 on a bare accessory.
    EXPECT_EQ(w.H().TransferBonus(t, 5, d, 0), t);
    EXPECT_EQ(w.Data().gold, 0u);
    EXPECT_EQ(w.Data().equipmentBag.GetEntry(t)->item.slots[0].type, 12);
    EXPECT_EQ(w.Data().equipmentBag.GetEntry(t)->item.slots[0].value, 35);
    EXPECT_FALSE(w.Data().equipmentBag.GetEntry(d)->IsOccupied());
}

TEST(HermeticManager, TransferRefusalsChangeNothing) {
    AlchemyWorld w;
    const std::int32_t full = w.Data().AddAccessoryById(40);
    const std::int32_t donor = w.Data().AddAccessoryById(40);
    const std::int32_t other = w.Data().AddAccessoryById(41);
    const std::int32_t otherDonor = w.Data().AddAccessoryById(41);
    const std::int32_t weapon = w.Data().AddWeaponById(3);
    const std::int32_t weapon2 = w.Data().AddWeaponById(3);
    // Three bonuses fill every slot, so there is no free one left for the first case.
    for (int i = 0; i < 3; ++i) w.Data().equipmentBag.GetEntry(full)->item.AddBonus(1, 10);
    w.Data().equipmentBag.GetEntry(donor)->item.AddBonus(2, 20);
    // The numbers go to TransferBonus in the order target entry, target slot, donor entry, donor
    // slot. Accessory 41 has no candidates, so its rolled bonus comes out empty; the transfer must
    // then be refused without using up the donor.
    struct Case {
        const char* what;
        std::int32_t t, s, d, k;
    } cases[] = {
        {"target slot 5 on a full accessory", full, 5, donor, 0},
        {"target and donor the same entry", donor, 1, donor, 0},
        {"different accessory ids", other, 0, donor, 0},
        {"two weapons", weapon, 0, weapon2, 0},
        {"empty donor slot", full, 0, donor, 1},
        {"rolled bonus empty into a free slot", other, 5, otherDonor, 3},
        {"rolled bonus empty into slot 0", other, 0, otherDonor, 3},
        {"no such entry", 998, 0, donor, 0},
    };
    // The cases share one world, so gold and donors are checked after each of them, under that
    // case's own name.
    for (const Case& c : cases) {
        EXPECT_EQ(w.H().TransferBonus(c.t, c.s, c.d, c.k), -1) << c.what;
        EXPECT_EQ(w.Data().gold, 1000u) << c.what;
        EXPECT_TRUE(w.Data().equipmentBag.GetEntry(donor)->IsOccupied()) << c.what;
        EXPECT_TRUE(w.Data().equipmentBag.GetEntry(otherDonor)->IsOccupied()) << c.what;
        EXPECT_TRUE(w.Data().equipmentBag.GetEntry(weapon2)->IsOccupied()) << c.what;
    }
}

// The alchemist's -1 means "roll a bonus" as a donor slot and "the first free slot" as
// a target slot, the same as 3 and above.
TEST(HermeticManager, MinusOneRollsABonusIntoTheFirstFreeSlot) {
    AlchemyWorld w;
    const std::int32_t t = w.Data().AddAccessoryById(40);
    const std::int32_t d = w.Data().AddAccessoryById(40);
    // Slot 0 of the target is taken, so the first free slot is slot 1.
    ASSERT_TRUE(w.Data().equipmentBag.GetEntry(t)->item.AddBonus(1, 10));
    // Draw 65 falls on candidate 2 (type 7, ladder 3); draw 60 on its second tier: 20 + 5.
    SetRandomState(StateDrawing({65, 60}));
    EXPECT_EQ(w.H().TransferBonus(t, -1, d, -1), t);
    const CBagItem& item = w.Data().equipmentBag.GetEntry(t)->item;
    EXPECT_EQ(item.slots[0].type, 1);
    EXPECT_EQ(item.slots[1].type, 7);
    EXPECT_EQ(item.slots[1].value, 25);
    EXPECT_EQ(w.Data().gold, 500u);
    EXPECT_FALSE(w.Data().equipmentBag.GetEntry(d)->IsOccupied());
}

TEST(HermeticManager, ConsumingAndRemovingNeedGameData) {
    AlchemyWorld w;
    EXPECT_TRUE(w.H().ConsumeMaterial(1, 2));
    EXPECT_EQ(w.Held(1), 3u);
    // Consuming an item that is not held still counts as success; true does not prove that
    // anything was taken.
    EXPECT_TRUE(w.H().ConsumeMaterial(9, 2)); // not held
    CGameSaveData* was = GetCurrentGameData();
    SetCurrentGameData(nullptr);
    EXPECT_FALSE(w.H().ConsumeMaterial(1, 1));
    EXPECT_FALSE(w.H().RemoveEquipment(0));
    EXPECT_EQ(w.H().Synthesize(10), -1);
    // The block is put back before the world is torn down, so the null pointer does not outlast
    // these checks.
    SetCurrentGameData(was);
}
