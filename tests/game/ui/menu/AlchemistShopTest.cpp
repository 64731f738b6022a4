#include "tests/game/ui/menu/ShopRig.h"

#include "tests/game/ui/GoodsSheetStandIn.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/HermeticManager.h"
#include "game/data/ItemFixData.h"
#include "game/data/SaveDataManager.h"
#include "game/stage/GimmickCalls.h"
#include "game/ui/menu/AlchemistShop.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/query/EquipmentQueries.h"
#include "platform/DebugOutput.h"
#include "source/system/Random.h"
#include "tools/fixtures/HermeticRecipes.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace shoprig {

namespace {

constexpr std::uint32_t kOpenBit = 1u << CUIShopModuleAlchemist::kOpenFlag;

// Recipes cost 100 gold.
CHermeticRecipeFixData Recipe(std::uint16_t id, std::uint16_t a, std::uint8_t kindA, std::uint8_t countA, std::uint16_t b,
                              std::uint8_t kindB, std::uint8_t countB, std::int16_t product, std::int16_t chance) {
    return fixtures::HermeticRecipe(id, a, kindA, countA, b, kindB, countB, product, chance, 10);
}

CItemFixData Material(std::uint16_t id, std::uint8_t bag) {
    CItemFixData item;
    item.Reset();
    item.id = id;
    item.bag = bag;
    return item;
}

// Accessory 40 always rolls bonus type 7 worth 2.0; accessory 41 never rolls one.
CAccessoryFixData ShopAccessory(std::uint16_t id, bool rolls) {
    CAccessoryFixData a;
    a.id = id;
    for (std::uint32_t i = 0; i < CAccessoryFixData::kCandidates; ++i) {
        a.candidateBonusTypes[i] = 0xFFFF;
        a.candidateChances[i] = 0;
        a.candidateLadderIds[i] = 0;
    }
    if (rolls) {
        a.candidateBonusTypes[0] = 7;
        a.candidateChances[0] = 100;
        a.candidateLadderIds[0] = 3;
    }
    return a;
}

std::vector<std::string> g_lines;
void CaptureLine(const char* text, void*) { g_lines.emplace_back(text); }

} // namespace

class AlchemistTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        PutHero();
        CHermeticManager::Create();
        // Recipes are learned through the save manager, which the camp's program holds.
        if (CSaveDataManager::GetInstance() == nullptr) {
            CSaveDataManager::Create();
            ownsSaveManager = true;
        }
        SetRandomState(7);
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(Material(1, 0)));
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(Material(2, 0)));
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(Material(3, 1))); // important: never a gift
        ASSERT_TRUE(fixtures::PutTableRecord<CAllAccessoryFixData>(ShopAccessory(40, true)));
        ASSERT_TRUE(fixtures::PutTableRecord<CAllAccessoryFixData>(ShopAccessory(41, false)));
        CAccessoryBonusFixData ladder;
        ladder.Reset();
        ladder.id = 3;
        ladder.base = 20;
        ladder.step = 5;
        ladder.tierWeights[0] = 100;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllAccessoryBonusFixData>(ladder));
        // Recipe 9: two of item 1 and one of item 2 make accessory 41.
        ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(Recipe(9, 1, 0, 2, 2, 0, 1, 41, 0)));
        // Recipe 10 makes accessory 40 with a sure bonus.
        ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(Recipe(10, 1, 0, 1, 2, 0, 1, 40, 10000)));
        // Recipe 11 remakes a stored accessory 40 with one of item 2 into accessory 41.
        ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(Recipe(11, 40, 1, 1, 2, 0, 1, 41, 0)));
        // Recipe 12 starts with an important item.
        ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(Recipe(12, 3, 0, 1, 1, 0, 1, 41, 0)));
        ClearGimmickCalls();
        g_lines.clear();
        plat::SetDebugSink(CaptureLine, nullptr);
        UseOpen(fixtures::SaveDataBuilder().Gold(1000).Item(1, 5).Item(2, 5), true);
    }
    void TearDown() override {
        plat::SetDebugSink(nullptr, nullptr);
        CHermeticManager::Destroy();
        if (ownsSaveManager) CSaveDataManager::Destroy();
        CAllHermeticRecipeFixData::Destroy();
        CAllAccessoryBonusFixData::Destroy();
        CAllAccessoryFixData::Destroy();
        CAllItemFixData::Destroy();
        CAllFamilyData::Destroy();
        ShopRig::TearDown();
    }

    // The builder's save with the counter open, the hero joined, the bags at full room
    // and, unless asked, the introduction already seen.
    void UseOpen(fixtures::SaveDataBuilder&& b, bool introduced) { UseOpen(b, introduced); }
    void UseOpen(fixtures::SaveDataBuilder& b, bool introduced) {
        UseSave(b.With([introduced](CGameSaveData& s) {
            s.flagWords3388[0] |= kOpenBit;
            if (introduced) s.flagWords3428[0] |= CUIShopModuleAlchemist::kIntroductionBit;
            s.characters[0].joined = 1;
            s.equipmentBag.SetUsableCapacity(999);
            s.materialBag.SetUsableCapacity(150);
        }));
    }

    bool ownsSaveManager = false;
    std::int32_t YesNoCursor() {
        const auto* r = static_cast<const MenuValueRecord*>(YesNo().list.GetCursorData());
        return r != nullptr ? r->value : -99;
    }
    CUIShopModuleAlchemist& A() { return *static_cast<CUIShopModuleAlchemist*>(Current()); }
    void Confirm() {
        Message().textBox.pageDone = 1;
        Message().textBox.advanced = 1;
        ShopFrames(2);
    }
    // The states a visit passes through while every line is confirmed, until `stop`.
    std::vector<std::int32_t> ConfirmUntil(std::int32_t stop, int limit = 40) {
        std::vector<std::int32_t> seen;
        for (int i = 0; i < limit && A().state != stop; ++i) {
            if (seen.empty() || seen.back() != A().state) seen.push_back(A().state);
            Confirm();
        }
        seen.push_back(A().state);
        return seen;
    }
    void Visit() {
        StartCounter(CUICampShop::kAlchemist);
        ShopFrames(2);
    }
    void ToTopMenu() {
        Visit();
        ConfirmUntil(5);
        ASSERT_EQ(A().state, 5);
    }
    void Choose(CUIShopOperateWnd& window, std::int32_t result) {
        window.result = result;
        window.resultReady = true;
        ShopFrames(2);
    }
    // A decision reported in the current state; the frames after enter the next one.
    template <class F>
    void Decide(F&& decide) {
        decide();
        ShopFrames(2);
    }
    void Answer(bool yes) {
        A().OnYesNoDecided(yes);
        ShopFrames(2);
    }
    // Frames as the camp runs them with its windows: the pad read, the registered
    // windows (input to the focus), the message window, the counter.
    void PadRun(std::initializer_list<PadStep> script) {
        for (const PadStep& s : script) {
            if (s.key != kNoKey) plat::InputKeyEvent(s.key, true);
            for (int i = 0; i < s.frames; ++i) {
                Step();
                const std::vector<CUIWindow*> windows = camptest::g_campScreen.slots;
                for (CUIWindow* w : windows) {
                    if (w == camptest::g_campScreen.focus) w->UpdateInput();
                    w->Update();
                }
                Message().Update();
                if (A().IsActive()) A().Update();
            }
            if (s.key != kNoKey) plat::InputKeyEvent(s.key, false);
        }
    }
    // From the top menu: make, the accessory, then the recipe.
    void ChooseRecipe(std::int32_t accessory, std::int32_t recipe) {
        Choose(A().topMenu, 0);
        ConfirmUntil(8);
        const ItemRef product{kItemRefAccessory, accessory};
        Decide([&] { A().DecideProduct(&product); });
        ConfirmUntil(16);
        Decide([&] { A().DecideRecipe(recipe); });
    }
    // The hero wears the stored piece in the first accessory slot.
    void Wear(std::int32_t index) {
        Block().characters[0].SetEntry(3, static_cast<std::uint32_t>(index),
                                       static_cast<std::uint32_t>(Block().equipmentBag.GetEntry(index)->serial));
    }
    void Learn(std::int32_t recipe) { ASSERT_TRUE(LearnRecipe(recipe)); }
    std::int32_t Store(std::int16_t accessory, std::initializer_list<std::pair<std::uint8_t, std::int16_t>> bonuses) {
        const std::int32_t index = Block().AddAccessoryById(accessory);
        for (const auto& [type, value] : bonuses) Block().equipmentBag.GetEntry(index)->item.AddBonus(type, value);
        return index;
    }
    static ItemRef Piece(std::int32_t index) { return ItemRef{kItemRefStoredPiece, kStoredPieceIdsPerBag + index}; }
    std::uint32_t Held(std::int32_t item) { return Block().materialBag.CountHeldItems(static_cast<std::uint32_t>(item)); }
    std::vector<GimmickCall> Calls() {
        std::vector<GimmickCall> out;
        for (std::uint32_t i = 0; i < CountGimmickCalls(); ++i) out.push_back(*GetGimmickCall(i));
        return out;
    }
    // From state 19 or 44 after yes: the sequence and its result confirmed.
    void RunSequence() {
        for (int i = 0; i < 1200 && A().state != 22 && A().state != 47; ++i) ShopFrame();
        ASSERT_TRUE(A().state == 22 || A().state == 47);
        ShopFrames(3);
        Confirm();
    }
};

// Before the story opens the counter the alchemist says one line and the visit ends;
// no window opens.
TEST_F(AlchemistTest, AClosedCounterSaysOneLineAndLeaves) {
    UseSave(fixtures::SaveDataBuilder());
    const fixtures::Bytes before = Snapshot();
    Visit();
    EXPECT_EQ(A().state, 0);
    Confirm();
    Message().state = CTalkWindow::kIdle;
    EXPECT_TRUE(RunUntilFinished(20));
    EXPECT_FALSE(A().topMenu.IsRegistered());
    EXPECT_FALSE(A().productMenu.IsRegistered());
    ExpectUnchanged(before, "closed visit");
}

// The first open visit teaches recipe 9 and hands over its materials, once a save;
// the next visit greets.
TEST_F(AlchemistTest, TheFirstVisitTeachesRecipeNineAndGivesItsMaterials) {
    UseOpen(fixtures::SaveDataBuilder().Gold(1000), false);
    Visit();
    const std::vector<std::int32_t> path = ConfirmUntil(5);
    EXPECT_EQ(path, (std::vector<std::int32_t>{53, 54, 55, 56, 57, 58, 59, 60, 61, 4, 5}));
    EXPECT_NE(Block().flagWords3428[0] & CUIShopModuleAlchemist::kIntroductionBit, 0u);
    EXPECT_EQ(CountLearnedRecipes(), 1);
    EXPECT_EQ(Held(1), 2u);
    EXPECT_EQ(Held(2), 1u);
    ExpectSaveSound("first visit");
    Choose(A().topMenu, -1);
    EXPECT_EQ(A().state, 1);
    Confirm();
    Message().state = CTalkWindow::kIdle;
    EXPECT_TRUE(RunUntilFinished(20));
    Shop().LeaveModule();
    Visit();
    EXPECT_EQ(A().state, 0) << "the second visit greets";
}

// The gifts go only into room the bag has, and only as materials the collection lists.
TEST_F(AlchemistTest, FirstVisitGiftsSkipAFullBagAndFlaggedItems) {
    fixtures::SaveDataBuilder full;
    full.Gold(1000);
    for (std::int16_t id = 100; id < 1200; ++id) full.Item(id, 1);
    UseOpen(full, false);
    ASSERT_LT(Block().materialBag.FindFirstFree(false), 0);
    Visit();
    ConfirmUntil(5);
    EXPECT_EQ(Held(1), 0u);
    EXPECT_EQ(Held(2), 0u);
    EXPECT_EQ(CountLearnedRecipes(), 1);
    ExpectSaveSound("full bag");

    // Recipe 9 whose first ingredient is an important item: only the second is given.
    ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(Recipe(9, 3, 0, 1, 2, 0, 4, 41, 0)));
    Shop().LeaveModule();
    UseOpen(fixtures::SaveDataBuilder().Gold(1000), false);
    Visit();
    ConfirmUntil(5);
    EXPECT_EQ(Held(3), 0u);
    EXPECT_EQ(Held(2), 4u);
}

// The top menu's choices by what the save holds.
TEST_F(AlchemistTest, TopMenuChoicesFollowTheSave) {
    struct Case {
        const char* what;
        std::int32_t choice;
        std::uint32_t gold;
        bool learned, fullBag, pair;
        std::int32_t next;
    } cases[] = {
        {"make with a full equipment bag", 0, 1000, true, true, false, 27},
        {"make without a recipe", 0, 1000, false, false, false, 9},
        {"make", 0, 1000, true, false, false, 7},
        {"fuse with 499 gold and a pair", 1, 499, false, false, true, 52},
        {"fuse without a pair", 1, 500, false, false, false, 48},
        {"fuse", 1, 500, false, false, true, 31},
        {"ask", 2, 0, false, false, false, 62},
        {"cancel", -1, 0, false, false, false, 1},
    };
    for (const Case& c : cases) {
        UseOpen(fixtures::SaveDataBuilder().Gold(c.gold), true);
        if (c.learned) Learn(9);
        if (c.fullBag) Block().equipmentBag.SetUsableCapacity(0);
        if (c.pair) {
            Store(41, {});
            Store(41, {});
        }
        ToTopMenu();
        Choose(A().topMenu, c.choice);
        EXPECT_EQ(A().state, c.next) << c.what;
        Shop().LeaveModule();
    }
}

// The top menu and the topics by pad: down twice onto "ask", up onto the last topic; a
// cancel leaves the topics for the prompt and the top menu for the farewell.
TEST_F(AlchemistTest, TheMenusAnswerThePad) {
    ToTopMenu();
    PadRun({{kNoKey, 30}, {kDown, 1}, {kNoKey, 4}, {kDown, 1}, {kNoKey, 4}, {kDecide, 1}, {kNoKey, 30}});
    EXPECT_EQ(ConfirmUntil(63).back(), 63);
    PadRun({{kNoKey, 30}, {kUp, 1}, {kNoKey, 4}, {kDecide, 1}, {kNoKey, 30}});
    EXPECT_EQ(A().state, 70) << "up wraps onto the last topic";
    EXPECT_EQ(ConfirmUntil(63).back(), 63);
    PadRun({{kNoKey, 30}, {kDown, 1}, {kNoKey, 4}, {kDecide, 1}, {kNoKey, 30}});
    EXPECT_EQ(A().state, 65) << "the topics open on the first again; down is the second";
    ConfirmUntil(63);
    PadRun({{kNoKey, 30}, {kCancel, 1}, {kNoKey, 30}});
    EXPECT_EQ(A().state, 5) << "a cancel leaves the topics, through the prompt, for the top menu";
    PadRun({{kNoKey, 30}, {kCancel, 1}, {kNoKey, 4}});
    EXPECT_EQ(A().state, 1) << "a cancel leaves the top menu";
}

// The topics: each ends back at the prompt, a cancel at "anything else" and the menu.
TEST_F(AlchemistTest, TopicsReturnToThePromptAndCancelToTheMenu) {
    ToTopMenu();
    Choose(A().topMenu, 2);
    EXPECT_EQ(ConfirmUntil(63).back(), 63);
    Choose(A().topicsMenu, 1);
    EXPECT_EQ(ConfirmUntil(63), (std::vector<std::int32_t>{65, 66, 67, 62, 63}));
    Choose(A().topicsMenu, -1);
    EXPECT_EQ(A().state, 6);
    EXPECT_EQ(ConfirmUntil(5).back(), 5);
}

// A recipe of two materials: the fee paid, the materials used, the accessory stored
// with its sure bonus; the cauldron's calls in order, the counter and the next offer.
TEST_F(AlchemistTest, MakingFromMaterialsRunsTheSequenceAtEveryFrameStep) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        UseFrameStep(step);
        UseOpen(fixtures::SaveDataBuilder().Gold(1000).Item(1, 5).Item(2, 5), true);
        Learn(10);
        ClearGimmickCalls();
        ToTopMenu();
        Choose(A().topMenu, 0);
        EXPECT_EQ(ConfirmUntil(8).back(), 8);
        const ItemRef accessory{kItemRefAccessory, 40};
        Decide([&] { A().DecideProduct(&accessory); });
        EXPECT_EQ(A().state, 15);
        EXPECT_EQ(ConfirmUntil(16).back(), 16);
        EXPECT_EQ(A().recipeMenu.filter.kind, kItemRefAccessory);
        EXPECT_EQ(A().recipeMenu.filter.id, 40);
        Decide([&] { A().DecideRecipe(10); });
        EXPECT_EQ(A().state, 18);
        EXPECT_EQ(A().detailPanel.recipeId, 10u);
        EXPECT_EQ(A().detailPanel.product.id, 40);
        EXPECT_EQ(ConfirmUntil(19).back(), 19);
        EXPECT_TRUE(YesNo().CUIWindow::IsRegistered());
        Answer(true);
        EXPECT_EQ(A().state, 20) << step;
        EXPECT_EQ(Block().gold, 900u);
        EXPECT_EQ(Held(1), 4u);
        EXPECT_EQ(Held(2), 4u);
        EXPECT_EQ(A().madeHasBonus, 1);
        const CBagEntry* made = Block().equipmentBag.GetEntry(A().resultRef.id - kStoredPieceIdsPerBag);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->item.id, 40);
        EXPECT_EQ(made->item.slots[0].type, 7);
        // The stirring and boiling each come once, whatever the step.
        int modeChanges = 0;
        std::int32_t mode = A().makingEffect.mode;
        for (int i = 0; i < 1200 && A().state == 20; ++i) {
            ShopFrame();
            if (A().makingEffect.mode != mode) ++modeChanges;
            mode = A().makingEffect.mode;
        }
        EXPECT_EQ(modeChanges, 4) << step << ": -1 to 1, 2, 3, then 0 entering the jingle";
        RunSequence();
        EXPECT_EQ(A().state, 24) << step;
        EXPECT_EQ(Block().playRecord.counters[CUIShopModuleAlchemist::kAlchemyCounter], 1u);
        const std::vector<GimmickCall> calls = Calls();
        ASSERT_EQ(calls.size(), 5u) << step;
        EXPECT_EQ(calls[0].kind, GimmickCallKind::kMotionState);
        EXPECT_EQ(calls[0].value, 2);
        EXPECT_EQ(calls[1].kind, GimmickCallKind::kEffect);
        EXPECT_EQ(calls[1].value, 0);
        EXPECT_EQ(calls[2].kind, GimmickCallKind::kEffect);
        EXPECT_EQ(calls[2].value, 1);
        EXPECT_EQ(calls[3].kind, GimmickCallKind::kStopEffects);
        EXPECT_EQ(calls[4].kind, GimmickCallKind::kMotionState);
        EXPECT_EQ(calls[4].value, 3);
        for (const GimmickCall& c : calls) EXPECT_EQ(c.gimmick, 0);
        ExpectSaveSound("made");
        Shop().LeaveModule();
    }
}

// A recipe the player cannot afford is refused before the materials are looked at;
// one with too few materials asks again.
TEST_F(AlchemistTest, RecipeChoicesCheckTheFeeFirst) {
    struct Case {
        const char* what;
        std::uint32_t gold;
        std::int32_t item1;
        std::int32_t next;
    } cases[] = {
        {"fee above the gold, materials missing", 99, 0, 29},
        {"materials missing", 100, 0, 10},
        {"both held", 100, 5, 18},
    };
    for (const Case& c : cases) {
        fixtures::SaveDataBuilder b;
        b.Gold(c.gold).Item(2, 5);
        if (c.item1 > 0) b.Item(1, c.item1);
        UseOpen(b, true);
        Learn(10);
        ToTopMenu();
        ChooseRecipe(40, 10);
        EXPECT_EQ(A().state, c.next) << c.what;
        Decide([&] { A().DecideRecipe(-1); });
        Shop().LeaveModule();
    }
}

// The remake of a worn piece: the owned accessory is chosen, the wearer asked (cursor
// on no), and yes takes it off before the making.
TEST_F(AlchemistTest, RemakingAWornPieceTakesItOffFirst) {
    Learn(11);
    const std::int32_t worn = Store(40, {});
    Wear(worn);
    const ItemRef piece = Piece(worn);
    ASSERT_EQ(FindEquippingCharacter(&piece), 0);
    ToTopMenu();
    ChooseRecipe(41, 11);
    EXPECT_EQ(A().state, 11);
    EXPECT_EQ(A().selectionA.kind, kItemRefAccessory);
    EXPECT_EQ(ConfirmUntil(12).back(), 12);
    EXPECT_EQ(A().productMenu.mode, CMenuAlchemistProduct::kCopiesOfAccessory);
    Decide([&] { A().DecideProduct(&piece); });
    EXPECT_EQ(A().state, 13);
    EXPECT_EQ(ConfirmUntil(14).back(), 14);
    EXPECT_EQ(YesNoCursor(), 1) << "the cursor starts on no";
    Answer(true);
    EXPECT_EQ(A().state, 18);
    EXPECT_LT(FindEquippingCharacter(&piece), 0);
    ConfirmUntil(19);
    Answer(true);
    EXPECT_EQ(A().state, 20);
    EXPECT_FALSE(Block().equipmentBag.GetEntry(worn)->IsOccupied() &&
                 Block().equipmentBag.GetEntry(worn)->item.id == 40)
        << "the worn piece was used up";
    // The alchemies counter stops at 9999.
    Block().playRecord.counters[CUIShopModuleAlchemist::kAlchemyCounter] = 9999;
    RunSequence();
    EXPECT_EQ(A().state, 24);
    EXPECT_EQ(Block().playRecord.counters[CUIShopModuleAlchemist::kAlchemyCounter], 9999u);
    ExpectSaveSound("remade");
}

// A remake refused after the wearer took the piece off: the piece stays off and in the
// bag, the gold and materials stay, and nothing plays.
TEST_F(AlchemistTest, ARefusedRemakeKeepsTheUnequip) {
    Learn(11);
    const std::int32_t worn = Store(40, {});
    Wear(worn);
    const ItemRef piece = Piece(worn);
    ToTopMenu();
    ChooseRecipe(41, 11);
    ConfirmUntil(12);
    Decide([&] { A().DecideProduct(&piece); });
    ConfirmUntil(14);
    Answer(false);
    EXPECT_EQ(A().state, 17) << "no keeps the piece on";
    EXPECT_EQ(FindEquippingCharacter(&piece), 0);
    ConfirmUntil(16);
    Decide([&] { A().DecideRecipe(11); });
    ConfirmUntil(12);
    Decide([&] { A().DecideProduct(&piece); });
    ConfirmUntil(14);
    Answer(true);
    ConfirmUntil(19);
    // The recipe now asks for another accessory than the chosen piece.
    ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(Recipe(11, 41, 1, 1, 2, 0, 1, 41, 0)));
    Answer(true);
    EXPECT_EQ(A().state, 6);
    EXPECT_LT(FindEquippingCharacter(&piece), 0);
    EXPECT_TRUE(Block().equipmentBag.GetEntry(worn)->IsOccupied());
    EXPECT_EQ(Block().gold, 1000u);
    EXPECT_EQ(Held(2), 5u);
    EXPECT_EQ(g_lines.size(), 1u);
    ExpectSaveSound("refused remake");
}

// A making the save refuses plays nothing, counts nothing, goes to "anything else" and
// logs a line; the save is as it was.
TEST_F(AlchemistTest, ARefusedMakingPlaysNothingAndChangesNothing) {
    Learn(10);
    ToTopMenu();
    ChooseRecipe(40, 10);
    ASSERT_EQ(A().state, 18);
    ConfirmUntil(19);
    // The recipe changes under the confirmation into one the manager refuses: an
    // accessory ingredient for a plain making.
    ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(Recipe(10, 1, 0, 1, 40, 1, 1, 40, 10000)));
    const fixtures::Bytes before = Snapshot();
    ClearGimmickCalls();
    Answer(true);
    EXPECT_EQ(A().state, 6);
    EXPECT_EQ(CountGimmickCalls(), 0u);
    ExpectUnchanged(before, "refused making");
    EXPECT_EQ(Block().playRecord.counters[CUIShopModuleAlchemist::kAlchemyCounter], 0u);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("refused"), std::string::npos);
}

class AlchemistFusionTest : public AlchemistTest {
protected:
    // From the top menu to the material choice with base and material stored.
    void ToMaterialChoice(std::int32_t base, std::int32_t material) {
        ToTopMenu();
        Choose(A().topMenu, 1);
        EXPECT_EQ(ConfirmUntil(32).back(), 32);
        const ItemRef b = Piece(base);
        Decide([&] { A().DecideProduct(&b); });
        EXPECT_EQ(ConfirmUntil(34).back(), 34);
        EXPECT_EQ(A().productMenu.mode, CMenuAlchemistProduct::kTwinsOfPiece);
        const ItemRef m = Piece(material);
        Decide([&] { A().DecideProduct(&m); });
    }
};

// A material's bonus handed onto a base with a free slot.
TEST_F(AlchemistFusionTest, AMaterialBonusGoesIntoTheBasesFreeSlot) {
    const std::int32_t base = Store(41, {{1, 10}, {2, 20}});
    const std::int32_t material = Store(41, {{5, 35}});
    ToMaterialChoice(base, material);
    EXPECT_EQ(A().state, 37);
    EXPECT_EQ(ConfirmUntil(38).back(), 38);
    Decide([&] { A().DecideInheritance(true, CBagBonusSlot{35, 5, 0}, 0); });
    EXPECT_EQ(A().state, 43);
    EXPECT_EQ(A().resultPanel.bonusCount, 3u);
    EXPECT_EQ(A().resultPanel.bonuses[2].type, 5u);
    EXPECT_EQ(A().resultPanel.bonuses[2].value, 35u);
    ConfirmUntil(44);
    EXPECT_EQ(YesNoCursor(), 0) << "the cursor starts on yes";
    Answer(true);
    EXPECT_EQ(A().state, 45);
    const CBagItem& fused = Block().equipmentBag.GetEntry(base)->item;
    EXPECT_EQ(fused.CountBonuses(), 3u);
    EXPECT_EQ(fused.slots[2].type, 5);
    EXPECT_FALSE(Block().equipmentBag.GetEntry(material)->IsOccupied());
    EXPECT_EQ(Block().gold, 500u);
    RunSequence();
    EXPECT_EQ(A().state, 6) << "no pair left";
    ExpectSaveSound("fused");
}

// A material without bonuses onto a full base: the player discards one first, and the
// fusion rolls a new one; with pairs left and 500 gold the alchemist offers another.
TEST_F(AlchemistFusionTest, AFullBaseDiscardsFirstAndARollFillsTheSlot) {
    UseOpen(fixtures::SaveDataBuilder().Gold(1500), true);
    const std::int32_t base = Store(40, {{1, 10}, {2, 20}, {3, 30}});
    const std::int32_t material = Store(40, {});
    Store(41, {});
    Store(41, {});
    ToMaterialChoice(base, material);
    EXPECT_EQ(A().state, 39);
    EXPECT_EQ(ConfirmUntil(40).back(), 40);
    const fixtures::Bytes before = Snapshot();
    Decide([&] { A().DecideDiscard(true, 1); });
    EXPECT_EQ(A().state, 43);
    ExpectUnchanged(before, "the discard works on a copy");
    EXPECT_EQ(A().discardedBonus.type, 2);
    EXPECT_EQ(A().sourceSlot, -1);
    EXPECT_EQ(A().resultPanel.bonuses[2].type, 0xFFFFFFFFu) << "the rolled row is unknown";
    ConfirmUntil(44);
    Answer(true);
    EXPECT_EQ(A().state, 45);
    const CBagItem& fused = Block().equipmentBag.GetEntry(base)->item;
    EXPECT_EQ(fused.slots[0].type, 1);
    EXPECT_EQ(fused.slots[1].type, 3);
    EXPECT_EQ(fused.slots[2].type, 7) << "the rolled bonus";
    RunSequence();
    EXPECT_EQ(A().state, 50);
}

// Handing on nothing where the roll yields nothing: refused, the base keeps the bonus
// the player discarded, the gold and the material stay.
TEST_F(AlchemistFusionTest, HandingOnNothingThatRollsNothingRestoresTheBase) {
    const std::int32_t base = Store(41, {{1, 10}, {2, 20}, {3, 30}});
    const std::int32_t material = Store(41, {{4, 40}});
    ToMaterialChoice(base, material);
    ConfirmUntil(38);
    Decide([&] { A().DecideInheritance(true, CBagBonusSlot{0, 0xFF, 0}, -1); });
    EXPECT_EQ(A().state, 39);
    ConfirmUntil(40);
    Decide([&] { A().DecideDiscard(true, 0); });
    ConfirmUntil(44);
    const fixtures::Bytes before = Snapshot();
    ClearGimmickCalls();
    Answer(true);
    EXPECT_EQ(A().state, 6);
    ExpectUnchanged(before, "refused fusion");
    EXPECT_EQ(Block().equipmentBag.GetEntry(base)->item.slots[0].type, 1);
    EXPECT_EQ(CountGimmickCalls(), 0u);
    EXPECT_EQ(g_lines.size(), 1u);
}

// The discard menu by pad: the new bonus's row is refused and the menu stays; a base
// bonus's row is decided.
TEST_F(AlchemistFusionTest, TheDiscardMenuAnswersThePad) {
    const std::int32_t base = Store(40, {{1, 10}, {2, 20}, {3, 30}});
    const std::int32_t material = Store(40, {});
    ToMaterialChoice(base, material);
    ASSERT_EQ(ConfirmUntil(40).back(), 40);
    ASSERT_TRUE(A().discardMenu.IsRegistered());
    PadRun({{kNoKey, 30}, {kDown, 1}, {kNoKey, 4}, {kDown, 1}, {kNoKey, 4}, {kDown, 1}, {kNoKey, 4}, {kDecide, 1},
            {kNoKey, 10}});
    EXPECT_EQ(A().state, 40) << "the new bonus cannot go";
    PadRun({{kUp, 1}, {kNoKey, 4}, {kDecide, 1}, {kNoKey, 10}});
    EXPECT_TRUE(A().state == 43 || A().state == 44) << A().state << ": on to the confirmation";
    EXPECT_EQ(A().discardedBonus.type, 3);
}

// A worn material asks first (cursor on no); no goes back to the material choice.
TEST_F(AlchemistFusionTest, AWornMaterialAsksFirst) {
    const std::int32_t base = Store(41, {});
    const std::int32_t material = Store(41, {});
    Wear(material);
    ToMaterialChoice(base, material);
    EXPECT_EQ(A().state, 35);
    ConfirmUntil(36);
    EXPECT_EQ(YesNoCursor(), 1);
    Answer(false);
    EXPECT_EQ(A().state, 49);
}

// Random choices over many visits, the generator seeded: the save stays sound, gold
// never goes below what it was less what was spent, and every visit can still end.
TEST_F(AlchemistFusionTest, RandomPlayKeepsTheSaveSound) {
    UseOpen(fixtures::SaveDataBuilder().Gold(5000).Item(1, 40).Item(2, 40), false);
    Learn(10);
    Learn(11);
    for (int i = 0; i < 6; ++i) Store(i % 2 == 0 ? 40 : 41, {{static_cast<std::uint8_t>(1 + i), 10}});
    std::mt19937 random(1234);
    const auto pick = [&](int n) { return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n)); };
    Visit();
    int visits = 1;
    for (int frame = 0; frame < 6000; ++frame) {
        if (!A().IsActive()) {
            Shop().LeaveModule();
            Visit();
            ++visits;
            continue;
        }
        const std::int32_t s = A().state;
        if (pick(4) == 0) {
            Message().textBox.pageDone = 1;
            Message().textBox.advanced = 1;
        }
        if (s == 3) Message().state = CTalkWindow::kIdle;
        if (s == 5 && pick(3) == 0) {
            A().topMenu.result = pick(4) - 1;
            A().topMenu.resultReady = true;
        } else if (s == 63 && pick(3) == 0) {
            A().topicsMenu.result = pick(5) - 1;
            A().topicsMenu.resultReady = true;
        } else if ((s == 8 || s == 12 || s == 32 || s == 34) && pick(3) == 0) {
            const ItemRef refs[] = {{kItemRefAccessory, 40}, {kItemRefAccessory, 41}, Piece(pick(8)), {kItemRefNone, -1}};
            A().DecideProduct(&refs[pick(4)]);
        } else if (s == 16 && pick(3) == 0) {
            A().DecideRecipe(pick(4) + 8);
        } else if (s == 38 && pick(3) == 0) {
            A().DecideInheritance(pick(4) != 0, CBagBonusSlot{10, static_cast<std::uint8_t>(pick(10)), 0}, pick(4) - 1);
        } else if (s == 40 && pick(3) == 0) {
            A().DecideDiscard(pick(4) != 0, pick(4));
        } else if ((s == 14 || s == 19 || s == 36 || s == 44) && pick(3) == 0) {
            A().OnYesNoDecided(pick(2) == 0);
        }
        ShopFrame();
        if (frame % 500 == 0) ExpectSaveSound("random play");
    }
    ExpectSaveSound("random play end");
    EXPECT_GT(visits, 1) << "visits end";
    EXPECT_LE(Block().gold, 5000u);
}

// The result card's top edge over the sequence clock, worked out from the curve's
// four pieces.
TEST(AlchemistDrawing, CardHeightCurve) {
    struct Case {
        float clock, expected;
    } cases[] = {
        {0.05f, 500.0f},            // before 7/60 s the height is left alone
        {7.0f / 60.0f, 314.0f},     // rising starts
        {0.2f, 314.0f - 105.0f},    // (0.2 - 7/60) x 7.5 x 168 = 105
        {0.25f, 146.0f},            // the top
        {0.35f, 146.0f + 88.6154f}, // 0.1 x 4.6153846 x 192
        {28.0f / 60.0f, 338.0f},    // the bottom
        {0.49f, 338.0f - 16.8f},    // (0.49 - 28/60) x 30 x 24
        {0.6f, 314.0f},
        {1.1666666f, 314.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CUIShopModuleAlchemist::CardHeight(c.clock, 500.0f), c.expected, 0.05f) << c.clock;
}

// The banner grows over 30 frames, holds until 120 and fades over 15, counted by the
// frame step.
TEST(AlchemistDrawing, BannerCountsByFrameStep) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        CUIShopModuleAlchemist m;
        int frames = 0;
        while (m.bannerFrames < 30) {
            m.AnimateResultBanner(step);
            ++frames;
        }
        EXPECT_EQ(frames, static_cast<int>((30 + step - 1) / step)) << step;
        EXPECT_EQ(m.bannerOpacity, 255u);
        EXPECT_FLOAT_EQ(m.bannerScale, 1.0f);
        EXPECT_FLOAT_EQ(m.bannerRise, 100.0f);
        while (m.bannerFrames < 120) m.AnimateResultBanner(step);
        EXPECT_EQ(m.bannerOpacity, 255u);
        int fade = 0;
        while (m.bannerOpacity > 0 && fade < 100) {
            m.AnimateResultBanner(step);
            ++fade;
        }
        EXPECT_LE(m.bannerFrames, 120u + 15u + 2 * step) << step;
        EXPECT_EQ(m.bannerOpacity, 0u);
    }
}

// The ingredients are unseen for the first second, fly the waypoints and are gone at two.
TEST(AlchemistDrawing, IngredientFlight) {
    float p[2], opacity = 0.0f;
    EXPECT_FALSE(AlchemyFlightPoint(0.99f, true, p, &opacity));
    ASSERT_TRUE(AlchemyFlightPoint(1.0f, true, p, &opacity));
    EXPECT_FLOAT_EQ(p[0], 628.0f);
    EXPECT_FLOAT_EQ(p[1], 240.0f);
    EXPECT_FLOAT_EQ(opacity, 1.0f);
    ASSERT_TRUE(AlchemyFlightPoint(1.125f, false, p, &opacity)); // phase 0, halfway
    EXPECT_FLOAT_EQ(p[0], 1110.0f);
    EXPECT_FLOAT_EQ(p[1], 172.0f);
    ASSERT_TRUE(AlchemyFlightPoint(1.625f, true, p, &opacity)); // phase 2, halfway
    EXPECT_FLOAT_EQ(p[0], 852.0f);
    EXPECT_FLOAT_EQ(opacity, 0.75f);
    ASSERT_TRUE(AlchemyFlightPoint(2.0f, true, p, &opacity));
    EXPECT_FLOAT_EQ(p[0], 856.0f);
    EXPECT_FLOAT_EQ(p[1], 408.0f);
    EXPECT_FLOAT_EQ(opacity, 0.0f);
}

// A picture drawn from a stand-in sheet: its texture (which names the cell's texture),
// the u, v of its top-left corner, and its rectangle.
struct SAlchemyPictureCase {
    const char* what;
    const CPrimSprt* sprite;
    TextureList* sheet; // null: hidden
    std::uint32_t texture;
    float u0, v0, x, y, size;
};

void ExpectAlchemyPictures(const SAlchemyPictureCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const SAlchemyPictureCase& c = cases[i];
        SCOPED_TRACE(c.what);
        if (c.sheet == nullptr) {
            EXPECT_TRUE(c.sprite->IsHidden());
            continue;
        }
        ASSERT_FALSE(c.sprite->IsHidden());
        EXPECT_EQ(c.sprite->texture, TextureOfList(c.sheet, c.texture));
        EXPECT_FLOAT_EQ(c.sprite->uv[0], c.u0);
        EXPECT_FLOAT_EQ(c.sprite->uv[1], c.v0);
        const float rect[4] = {c.x, c.y, c.x + c.size, c.y + c.size};
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(c.sprite->rect[k], rect[k]) << k;
    }
}

// The ingredients fly as an accessory's picture at 160 and a material's at 120; the
// result card is the made piece's accessory picture at 240 on the card's height; what
// the sheets have no cell for, and a refused result, show nothing.
TEST_F(AlchemistTest, TheSequencesShowTheIngredientsAndTheMadePiece) {
    goodssheets::StandIns sheets;
    StartCounter(CUICampShop::kAlchemist);
    CUIShopModuleAlchemist& m = A();
    m.state = 20;
    m.sequenceClock = 1.0f;
    m.leftIngredient = CBagItem::Make(CBagItem::kAccessory, 41, 1);
    m.rightIngredient = CBagItem::Make(CBagItem::kItem, 40, 2);
    m.Draw(0);
    // Accessory 41: the tenth of texture 2's sixteen; item 40: the ninth of texture 1's 32.
    const SAlchemyPictureCase flight[] = {
        {"left", &m.sprites[0], sheets.accessory, 2, 240.0f / 1024, 480.0f / 1024, 628.0f, 240.0f, 160.0f},
        {"right", &m.sprites[1], sheets.small, 1, 0.0f, 120.0f / 512, 1172.0f, 240.0f, 120.0f},
    };
    ExpectAlchemyPictures(flight, std::size(flight));
    EXPECT_EQ(m.sprites[0].color.a, 255);
    m.leftIngredient = CBagItem::Make(CBagItem::kAccessory, 52, 1);
    m.rightIngredient = CBagItem::Make(CBagItem::kItem, 68, 1);
    m.Draw(0);
    EXPECT_TRUE(m.sprites[0].IsHidden());
    EXPECT_TRUE(m.sprites[1].IsHidden());

    m.state = 22;
    m.sequenceClock = 0.6f;
    m.resultRef = Piece(Store(40, {}));
    m.Draw(0);
    const SAlchemyPictureCase card[] = {
        {"card", &m.sprites[2], sheets.accessory, 2, 0.0f, 480.0f / 1024, 840.0f, 314.0f, 240.0f},
    };
    ExpectAlchemyPictures(card, std::size(card));
    m.resultRef = ItemRef{kItemRefStoredPiece, -1};
    m.Draw(0);
    EXPECT_TRUE(m.sprites[2].IsHidden()) << "a refused piece has no card";
}

// Each menu and panel shows its accessory's picture at 120 over its frame's top-left
// corner (the summary at its own corner), and none for an id past the sheet's 52.
TEST_F(AlchemistTest, MenusAndPanelsShowTheAccessoryPicture) {
    goodssheets::StandIns sheets;
    StartCounter(CUICampShop::kAlchemist);
    CUIShopModuleAlchemist& m = A();
    const auto drawAll = [&](std::int16_t id) {
        const CBagItem accessory = CBagItem::Make(CBagItem::kAccessory, id, 1);
        m.recipeMenu.filter = ItemRef{kItemRefAccessory, id};
        m.recipeMenu.DrawMain();
        m.inheritMenu.itemA = accessory;
        m.inheritMenu.DrawMain();
        m.discardMenu.accessory = accessory;
        m.discardMenu.DrawMain();
        m.infoPanel.product = accessory;
        m.infoPanel.Draw();
        m.detailPanel.product = accessory;
        m.detailPanel.Draw();
        m.resultPanel.SetResult(static_cast<std::uint32_t>(id), 0, nullptr);
        m.resultPanel.Draw();
    };
    drawAll(41);
    const float u = 240.0f / 1024, v = 480.0f / 1024;
    TextureList* a = sheets.accessory;
    const SAlchemyPictureCase cases[] = {
        {"recipe menu", &m.recipeMenu.picture, a, 2, u, v, 370.0f - 12.0f, 112.0f + 2.0f, 120.0f},
        {"inheritance menu", &m.inheritMenu.prims.picture, a, 2, u, v, 608.0f - 12.0f, 170.0f + 2.0f, 120.0f},
        {"discard menu", &m.discardMenu.picture, a, 2, u, v, 608.0f - 12.0f, 170.0f + 2.0f, 120.0f},
        {"summary", &m.infoPanel.contentsPart.picture, a, 2, u, v, 120.0f, 212.0f, 120.0f},
        {"recipe card", &m.detailPanel.contentsPart.picture, a, 2, u, v, 410.0f - 12.0f, 295.0f + 2.0f, 120.0f},
        {"result preview", &m.resultPanel.contentsPart.picture, a, 2, u, v, 608.0f - 12.0f, 170.0f + 2.0f, 120.0f},
    };
    ExpectAlchemyPictures(cases, std::size(cases));
    drawAll(52);
    for (const SAlchemyPictureCase& c : cases) EXPECT_TRUE(c.sprite->IsHidden()) << c.what;
    // A material heads no window with a picture.
    m.inheritMenu.itemA = CBagItem::Make(CBagItem::kItem, 1, 1);
    m.inheritMenu.DrawMain();
    EXPECT_TRUE(m.inheritMenu.prims.picture.IsHidden());
}

// The recipe, inheritance and discard menus and the recipe and result cards wear the
// emblem (common sprite 258, the sheet's one 160 x 160 cell) 28 left of and 14 above
// their frame's corner, queued before the accessory's picture. Its texels show in the
// OpenGL test's golden image.
TEST_F(AlchemistTest, TheWindowsAndCardsWearTheEmblemOnTheirCorner) {
    CPrimDrawList* drawList = CPrimDrawList::Create();
    ASSERT_NE(drawList, nullptr);
    StartCounter(CUICampShop::kAlchemist);
    CUIShopModuleAlchemist& m = A();
    const CBagItem accessory = CBagItem::Make(CBagItem::kAccessory, 41, 1);
    drawList->ResetQueue();
    m.recipeMenu.filter = ItemRef{kItemRefAccessory, 41};
    m.recipeMenu.DrawMain();
    std::int32_t emblemAt = -1, pictureAt = -1;
    for (std::uint32_t i = 0; i < drawList->Count(); ++i) {
        if (drawList->Entries()[i].first == static_cast<const void*>(&m.recipeMenu.emblem)) emblemAt = static_cast<std::int32_t>(i);
        if (drawList->Entries()[i].first == static_cast<const void*>(&m.recipeMenu.picture)) pictureAt = static_cast<std::int32_t>(i);
    }
    ASSERT_GE(emblemAt, 0);
    EXPECT_LT(emblemAt, pictureAt) << "the picture lies over the emblem";
    m.inheritMenu.itemA = accessory;
    m.inheritMenu.DrawMain();
    m.discardMenu.accessory = accessory;
    m.discardMenu.DrawMain();
    m.detailPanel.product = accessory;
    m.detailPanel.Draw();
    m.resultPanel.SetResult(60, 0, nullptr);
    m.resultPanel.Draw();
    const struct {
        const char* what;
        const CPrimSprt* emblem;
        float x, y;
    } cases[] = {
        {"recipe menu", &m.recipeMenu.emblem, 370.0f, 112.0f},
        {"inheritance menu", &m.inheritMenu.prims.emblem, 608.0f, 170.0f},
        {"discard menu", &m.discardMenu.emblem, 608.0f, 170.0f},
        {"recipe card", &m.detailPanel.contentsPart.emblem, 410.0f, 295.0f},
        {"result card, no picture cell", &m.resultPanel.contentsPart.emblem, 608.0f, 170.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.emblem->IsHidden());
        const float rect[4] = {c.x - 28.0f, c.y - 14.0f, c.x + 132.0f, c.y + 146.0f};
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(c.emblem->rect[k], rect[k]) << k;
    }
    CPrimDrawList::Destroy();
}

// Each card lays its caption and name out in glyphs and its three bonus rows as row
// plates at (x + 20, y + 116 + 60 r): a bonus shows its value, the rest are empty plates.
TEST_F(AlchemistFusionTest, TheFusionCardsDrawTheirBonusRows) {
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    const auto ink = [](const CPrimSprt* s, std::uint32_t n) {
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < n; ++i) k += !s[i].IsHidden() && !CTextDrawer::Get()->IsSpaceGlyphSprite(s[i]) ? 1 : 0;
        return k;
    };
    const std::int32_t base = Store(41, {{1, 150}, {7, 25}});
    CAlchemyFusionPanel panel;
    panel.position[0] = 106.0f;
    panel.position[1] = 168.0f;
    const ItemRef a = Piece(base), none{kItemRefNone, -1};
    panel.SetItems(&a, &none);
    panel.Draw();
    for (std::uint32_t card = 0; card < 2; ++card) {
        const CAlchemyFusionPanel::CardPrims& p = panel.cards[card];
        const float y = 168.0f + 332.0f * static_cast<float>(card);
        EXPECT_FLOAT_EQ(p.caption[0].rect[1], y + 16.0f) << card;
        for (std::uint32_t r = 0; r < 3; ++r) {
            SCOPED_TRACE(card * 10 + r);
            EXPECT_FALSE(p.rows[r].boxes[0].IsHidden());
            EXPECT_FLOAT_EQ(p.rows[r].boxes[0].rect[0], 106.0f + 20.0f);
            EXPECT_FLOAT_EQ(p.rows[r].boxes[0].rect[1], y + 116.0f + 60.0f * static_cast<float>(r));
            const bool bonus = card == 0 && r < 2;
            EXPECT_EQ(ink(p.rows[r].value, 72) > 0, bonus);
        }
    }
    // 15 whole and 2.5 in tenths: at least their two digits in ink.
    EXPECT_GE(ink(panel.cards[0].rows[0].value, 72), 2u);
    EXPECT_GE(ink(panel.cards[0].rows[1].value, 72), 2u);
    EXPECT_GT(ink(panel.cards[0].name, CAlchemyFusionPanel::kNameGlyphs), 0u) << "the base's name and bonus count";
    EXPECT_EQ(ink(panel.cards[1].name, CAlchemyFusionPanel::kNameGlyphs), 0u) << "no material";
    CTextDrawer::Destroy();
}

// The cover lies over the material's card until a material is chosen.
TEST_F(AlchemistFusionTest, TheFusionPanelsCoverFollowsTheMaterial) {
    // Type 1 counts whole, type 7 in tenths.
    const std::int32_t base = Store(41, {{1, 15}, {7, 15}});
    const std::int32_t material = Store(41, {});
    CAlchemyFusionPanel panel;
    panel.position[0] = 106.0f;
    panel.position[1] = 168.0f;
    const ItemRef a = Piece(base), none{kItemRefNone, -1}, b = Piece(material);
    panel.SetItems(&a, &none);
    panel.Draw();
    EXPECT_FLOAT_EQ(panel.cover.rect[1], 168.0f + 332.0f);
    EXPECT_EQ(panel.texts[0].rowTypes[0], 1);
    EXPECT_FLOAT_EQ(panel.texts[0].rowValues[0], 1.0f);
    EXPECT_FLOAT_EQ(panel.texts[0].rowValues[1], 1.5f);
    EXPECT_EQ(panel.texts[0].rowTypes[2], -1);
    EXPECT_EQ(panel.texts[1].rowTypes[0], -1);
    panel.SetItems(&a, &b);
    panel.Draw();
    EXPECT_FLOAT_EQ(panel.cover.rect[1], 168.0f);
}

} // namespace shoprig
