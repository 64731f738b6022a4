#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/CampMarkers.h"
#include "game/ui/camp/CampScreenParts.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/menu/WeaponShop.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace shoprig {

class WeaponShopTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        PutHero();
        // 500 gold to buy, 200 back.
        ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponFixData>(SoldWeapon(3, 2, 0, 50, 20)));
    }
    void TearDown() override {
        CAllWeaponFixData::Destroy();
        CAllFamilyData::Destroy();
        ShopRig::TearDown();
    }
    CUIShopModuleGoods& Goods() { return *static_cast<CUIShopModuleGoods*>(Current()); }
    // The current message shown whole and confirmed; the step asks for the next state
    // and the frame after enters it.
    void Confirm() {
        Message().textBox.pageDone = 1;
        Message().textBox.advanced = 1;
        ShopFrames(2);
    }
    void Choose(std::int32_t entry) {
        Goods().operateWindow.result = entry;
        Goods().operateWindow.resultReady = true;
        ShopFrame();
        ShopFrame();
    }
    // Through the greeting into the buy list.
    void EnterBuyList(std::int32_t counter) {
        StartCounter(counter);
        ShopFrames(2);
        while (Goods().state != 8 && frames < 200) Confirm();
        ShopFrame();
        ASSERT_EQ(Goods().state, 8);
        Choose(0);
        ASSERT_EQ(Goods().state, 10);
        Confirm();
    }
    void Decide() {
        Shop().goodsList.onDecideCallback(Shop().goodsList.onDecideContext, 0);
        ShopFrame();
    }
};

// The keeper speaks the greeting with the shop's portrait and face, and its shop
// notice goes as the greeting begins. The weapon keeper asks no face, so the text box
// talks with its own default (5) off the battlefield.
TEST_F(WeaponShopTest, TheKeeperGreetsAndItsShopNoticeGoes) {
    struct Case {
        std::int32_t counter, speaker;
        std::int32_t portrait, face;
    } cases[] = {{CUICampShop::kWeapon, 39, 2, 5}, {CUICampShop::kGuard, 40, 1, 4}};
    for (const Case& c : cases) {
        UseHero(fixtures::SaveDataBuilder().With([](CGameSaveData& s) { s.words6232[0] |= CUIShopModuleGoods::kGuardIntroBit; }));
        FakeKeeper& k = UseFakeKeeper(c.speaker);
        k.noticesRemoved = 0;
        StartCounter(c.counter);
        ShopFrames(2);
        ASSERT_EQ(Goods().state, 0);
        EXPECT_EQ(k.noticesRemoved, 1) << c.counter;
        EXPECT_EQ(Message().textBox.speakerUnit, k.unit) << c.counter;
        EXPECT_EQ(Message().textBox.blipKind, c.portrait) << c.counter;
        EXPECT_EQ(Message().textBox.talkMotion, c.face) << c.counter;
        while (Goods().state != 8 && frames < 400) Confirm();
        ASSERT_EQ(Goods().state, 8);
        Choose(-1);
        ASSERT_EQ(Goods().state, 1);
        EXPECT_EQ(k.noticesRemoved, 1) << "only the greeting removes it";
        Shop().LeaveModule();
    }
}

// The price board comes up beside the question in the shop's own layout and goes once
// the purchase is answered.
TEST_F(WeaponShopTest, ThePriceBoardShowsTheGoodsUntilThePurchaseIsAnswered) {
    struct Case {
        std::int32_t counter;
        bool yes;
        std::uint32_t layout;
    } cases[] = {{CUICampShop::kWeapon, true, 0}, {CUICampShop::kWeapon, false, 0}};
    for (const Case& c : cases) {
        UseHero(fixtures::SaveDataBuilder().Gold(500));
        EnterBuyList(c.counter);
        Decide();
        ASSERT_EQ(Goods().state, 11);
        EXPECT_TRUE(Shop().priceConfirm.IsRegistered());
        EXPECT_EQ(Shop().priceConfirm.layoutMode, c.layout);
        Confirm();
        Shop().ForwardYesNoDecided(&Shop(), c.yes);
        ShopFrames(2);
        EXPECT_EQ(Goods().state, c.yes ? 16 : 25);
        EXPECT_FALSE(Shop().priceConfirm.IsRegistered()) << (c.yes ? "one wearer: the board gives way to the offer"
                                                                   : "declined: back to the list");
        EXPECT_EQ(Shop().priceConfirm.layoutMode, c.layout);
        Shop().LeaveModule();
    }
}

// The guard shop explains itself on the first visit of a save only; the weapon shop
// never does.
TEST_F(WeaponShopTest, GuardExplanationsComeOncePerSave) {
    std::vector<std::int32_t> seen;
    for (std::int32_t counter : {CUICampShop::kGuard, CUICampShop::kGuard, CUICampShop::kWeapon}) {
        StartCounter(counter);
        bool explained = false;
        for (int i = 0; i < 20 && Goods().state != 8; ++i) {
            explained = explained || (Goods().state >= 4 && Goods().state <= 7);
            Confirm();
        }
        seen.push_back(explained ? 1 : 0);
        ExpectSaveSound("visit");
        Choose(-1);
        EXPECT_EQ(Goods().state, 1) << "cancelling the menu says goodbye";
        Confirm();
        Message().state = CTalkWindow::kIdle;
        EXPECT_TRUE(RunUntilFinished(10));
        Shop().LeaveModule();
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_NE(Block().words6232[0] & CUIShopModuleGoods::kGuardIntroBit, 0u);
}

// Offering the piece to its wearer dims the screen over 40 frames to alpha 224 behind
// the message window; declining lifts the dim.
TEST_F(WeaponShopTest, OfferingThePieceDimsTheScreenUntilDeclined) {
    UseHero(fixtures::SaveDataBuilder().Gold(500));
    EnterBuyList(CUICampShop::kWeapon);
    Decide();
    Confirm();
    Shop().ForwardYesNoDecided(&Shop(), true);
    ShopFrame();
    ASSERT_EQ(Goods().state, 16);
    EXPECT_EQ(Goods().dimCounter, -1);
    Confirm();
    ASSERT_EQ(Goods().state, 18);
    EXPECT_GE(Goods().dimCounter, 0);
    EXPECT_LT(Goods().dimCounter, 40);
    ShopFrames(60);
    EXPECT_EQ(Goods().dimCounter, 40) << "clamped";
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    Goods().Draw(0);
    ASSERT_EQ(list->Count(), 1u);
    EXPECT_EQ(Goods().dimSprite.color, (Rgba8{0, 0, 0, 224}));
    EXPECT_EQ(Goods().dimSprite.rect[2], 1920.0f);
    EXPECT_EQ(Goods().dimSprite.rect[3], 1080.0f);
    Shop().ForwardYesNoDecided(&Shop(), false);
    EXPECT_EQ(Goods().dimCounter, -1);
    list->ResetQueue();
    Goods().Draw(0);
    EXPECT_EQ(list->Count(), 0u);
    CPrimDrawList::Destroy();
    Shop().LeaveModule();
}

// Entering a counter takes its keeper's shop notice off the camp field; a story notice
// on another keeper stays through that keeper's visit.
TEST_F(WeaponShopTest, AVisitTakesTheKeepersShopNoticeAwayButNotAStoryNotice) {
    CCampMarkerLayer& markers = GetCampScreenParts().GetMarkers();
    const std::int32_t weaponKeeper = CUICampMain::kKeeperCharacters[CUICampShop::kWeapon];
    const std::int32_t guardKeeper = CUICampMain::kKeeperCharacters[CUICampShop::kGuard];
    markers.AddNotice(weaponKeeper, CCampMarkerLayer::kShopNotice);
    markers.AddNotice(guardKeeper, CCampMarkerLayer::kStoryNotice);
    for (std::int32_t counter : {CUICampShop::kWeapon, CUICampShop::kGuard}) {
        StartCounter(counter);
        ShopFrames(2);
        for (int i = 0; i < 20 && Goods().state != 8; ++i) Confirm();
        ASSERT_EQ(Goods().state, 8);
        Shop().LeaveModule();
    }
    EXPECT_FALSE(markers.HasNotice(weaponKeeper));
    EXPECT_TRUE(markers.HasNotice(guardKeeper));
    EXPECT_EQ(markers.GetNoticeKind(guardKeeper), CCampMarkerLayer::kStoryNotice);
    markers.RemoveNotice(guardKeeper, true);
}

// While the goods list is up, every frame shows the gold held on the shop's gold panel
// and hands the selected goods to the parameter window.
TEST_F(WeaponShopTest, TheListKeepsTheGoldPanelAndTheParametersUpToDate) {
    UseHero(fixtures::SaveDataBuilder().Gold(500));
    Shop().goldValue = 7;
    EnterBuyList(CUICampShop::kWeapon);
    EXPECT_EQ(Shop().goldValue, 500u);
    ItemRef selected{kItemRefNone, -1};
    ASSERT_TRUE(Shop().goodsList.GetSelectedRef(&selected));
    EXPECT_EQ(Shop().parameterWindow.item.kind, selected.kind);
    EXPECT_EQ(Shop().parameterWindow.item.id, selected.id);
    Block().gold = 120;
    ShopFrame();
    EXPECT_EQ(Shop().goldValue, 120u) << "the panel follows the gold every frame";
    ASSERT_TRUE(Shop().goodsList.IsRegistered());
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    Shop().Draw();
    bool queued = false;
    for (std::uint32_t i = 0; i < list->Count(); ++i) queued = queued || list->Entries()[i].first == static_cast<const void*>(&Shop().goldPanel);
    EXPECT_TRUE(queued) << "the gold panel is drawn with the list";
    CPrimDrawList::Destroy();
    Shop().LeaveModule();
}

// Buying with exactly the price leaves no gold and the piece in the bag; short of gold
// or with a full bag, the refusal writes nothing.
TEST_F(WeaponShopTest, BuyingPaysExactlyAndRefusalsWriteNothing) {
    UseHero(fixtures::SaveDataBuilder().Gold(500));
    const FakeKeeper& k = UseFakeKeeper(39);
    EnterBuyList(CUICampShop::kWeapon);
    ASSERT_EQ(Shop().goodsList.list.count, 1u);
    Decide();
    EXPECT_EQ(Goods().state, 11);
    Confirm();
    EXPECT_EQ(Goods().state, 12);
    Shop().ForwardYesNoDecided(&Shop(), true);
    ShopFrame();
    EXPECT_EQ(Goods().state, 16) << "the one character who can wear it is offered";
    EXPECT_EQ(Block().GetGold(), 0u);
    EXPECT_EQ(Block().equipmentBag.CountHeldWeapons(3), 1u);
    EXPECT_EQ(Goods().item.kind, static_cast<std::uint32_t>(kItemRefStoredPiece));
    EXPECT_EQ(Goods().chosenCharacter, 0);
    ExpectSaveSound("bought");
    EXPECT_EQ(Message().textBox.speakerUnit, k.unit) << "the keeper offers the wearer";
    Confirm();
    ASSERT_EQ(Goods().state, 18);
    Shop().ForwardYesNoDecided(&Shop(), true);
    ShopFrames(3);
    EXPECT_EQ(Goods().state, 22) << "equipped";
    EXPECT_EQ(Message().textBox.speakerUnit, CTalkTextBox::kNoUnit) << "the equipping line is nobody's";
    EXPECT_EQ(Block().characters[0].GetEntryValue(0), Goods().item.id - 999);
    ExpectSaveSound("equipped");
    Shop().LeaveModule();

    struct Case {
        std::uint32_t gold;
        bool full;
        std::int32_t refusal;
    } cases[] = {{499, false, 13}, {900, true, 14}};
    for (const Case& c : cases) {
        fixtures::SaveDataBuilder b;
        b.Gold(c.gold);
        UseHero(b);
        if (c.full) Block().equipmentBag.SetUsableCapacity(0);
        EnterBuyList(CUICampShop::kWeapon);
        // Browsing the list marks the goods seen; the refusal itself writes nothing.
        const fixtures::Bytes before = Snapshot();
        Decide();
        EXPECT_EQ(Goods().state, c.refusal);
        Confirm();
        EXPECT_EQ(Goods().state, 26) << "back to the list";
        ExpectUnchanged(before, "refused");
        Shop().LeaveModule();
    }
}

} // namespace shoprig

namespace shoprig {

// A category-0 weapon goes on only beside a category-1 one: the refused equipping
// thanks without the equipping message, and the piece stays in the bag unworn.
TEST_F(WeaponShopTest, ARefusedEquippingGoesToTheThanks) {
    ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponFixData>(SoldWeapon(4, 0, 1, 10)));
    UseHero(fixtures::SaveDataBuilder().Gold(1000));
    EnterBuyList(CUICampShop::kWeapon);
    ASSERT_EQ(Shop().goodsList.list.count, 2u);
    Shop().goodsList.list.cursor = 1;
    Decide();
    Confirm();
    Shop().ForwardYesNoDecided(&Shop(), true);
    ShopFrame();
    ASSERT_EQ(Goods().state, 16);
    Confirm();
    Shop().ForwardYesNoDecided(&Shop(), true);
    ShopFrames(3);
    EXPECT_EQ(Goods().state, 19);
    EXPECT_EQ(Block().GetGold(), 900u);
    EXPECT_GE(static_cast<std::uint32_t>(Block().characters[0].GetEntryValue(1)), 999u) << "nothing worn";
    ExpectSaveSound("refused equipping");
}

// Random presses on random valid saves, 2,000 frames at each goods counter: the block
// stays valid and survives its image, and gold falls only by a whole price.
TEST_F(WeaponShopTest, RandomPlayKeepsTheSaveSound) {
    int purchases = 0;
    for (std::uint32_t seed : {1u, 7u}) {
        fixtures::SaveDataBuilder b = fixtures::SaveDataBuilder::Random(seed);
        UseHero(b);
        std::uint32_t s = seed;
        auto next = [&s](std::uint32_t below) {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) % below;
        };
        for (std::int32_t counter : {CUICampShop::kWeapon, CUICampShop::kGuard}) {
            StartCounter(counter);
            for (int frame = 0; frame < 2000; ++frame) {
                const std::uint32_t gold = Block().GetGold();
                switch (next(8)) {
                case 0:
                    Message().textBox.pageDone = 1;
                    Message().textBox.advanced = 1;
                    break;
                case 1:
                    Goods().operateWindow.result = static_cast<std::int32_t>(next(3)) - 1;
                    Goods().operateWindow.resultReady = true;
                    break;
                case 2: Shop().goodsList.onDecideCallback(Shop().goodsList.onDecideContext, 0); break;
                case 3: Shop().goodsList.onCancelCallback(Shop().goodsList.onCancelContext, -1); break;
                case 4: Shop().ForwardYesNoDecided(&Shop(), next(2) == 0); break;
                case 5: Message().state = CTalkWindow::kIdle; break;
                default: break;
                }
                ShopFrame();
                ASSERT_LE(Block().GetGold(), CGameSaveData::kMaxGold) << "frame " << frame;
                if (Block().GetGold() < gold) {
                    ++purchases;
                    EXPECT_EQ(gold - Block().GetGold(), 500u) << "one weapon's price";
                }
                if (!Current()->IsActive()) StartCounter(counter);
                if (frame % 100 == 0) {
                    ASSERT_TRUE(Block().IsValid()) << "frame " << frame;
                }
            }
            ExpectSaveSound("random play");
            Shop().LeaveModule();
        }
    }
    EXPECT_GT(purchases, 0) << "the presses reached a purchase";
}

} // namespace shoprig

namespace shoprig {

namespace {
// The exhibition as the goods counters drive it.
struct ModelLog {
    std::vector<std::int32_t> weapons;
    std::vector<std::int32_t> wearers; // family, weapon, slot
    int ends = 0, resets = 0, updates = 0;
    std::int32_t mode = -1, state = -1;
};
ModelLog g_models;
const ShopExhibitionOps kModels = {
    [](std::int32_t id) {
        g_models.weapons.push_back(id);
        g_models.mode = 2;
        g_models.state = 1;
    },
    [] { g_models.state = 3; ++g_models.ends; },
    [] {
        ++g_models.resets;
        g_models.mode = -1;
        g_models.state = -1;
    },
    [] { return false; },
    [] { return g_models.mode; },
    [] { return g_models.state; },
    [] { ++g_models.updates; },
    [](std::int32_t family, std::int32_t weapon, std::int32_t slot) {
        g_models.wearers.insert(g_models.wearers.end(), {family, weapon, slot});
        g_models.mode = 2;
        g_models.state = 1;
    },
};
} // namespace

// The price question shows the weapon's model with the parameter window put away; a
// declined price lets the model go and brings the list and the parameters back. Bought,
// its one wearer is presented holding it; declining that offer lets the presentation go
// before the list returns with its parameters.
TEST_F(WeaponShopTest, TheModelAtThePriceQuestionAndTheWearersPresentation) {
    g_models = ModelLog{};
    SetShopExhibitionOps(&kModels);
    UseHero(fixtures::SaveDataBuilder().Gold(1000));
    EnterBuyList(CUICampShop::kWeapon);
    ASSERT_TRUE(Shop().parameterWindow.IsRegistered());
    Decide();
    ASSERT_EQ(Goods().state, 11);
    EXPECT_EQ(g_models.weapons, (std::vector<std::int32_t>{3}));
    EXPECT_FALSE(Shop().parameterWindow.IsRegistered());
    EXPECT_FALSE(Shop().goodsList.IsRegistered());
    Confirm();
    ASSERT_EQ(Goods().state, 12);
    EXPECT_GT(g_models.updates, 0) << "the model runs its frames";
    Shop().ForwardYesNoDecided(&Shop(), false);
    EXPECT_EQ(g_models.ends, 1);
    ShopFrame();
    EXPECT_EQ(Goods().state, 25);
    EXPECT_TRUE(Shop().goodsList.IsRegistered());
    EXPECT_TRUE(Shop().goodsList.HasInputFocus());
    EXPECT_TRUE(Shop().parameterWindow.IsRegistered());

    // Decided again once the list is back: the ended model is reset and begun anew.
    Confirm();
    Decide();
    ASSERT_EQ(Goods().state, 11);
    EXPECT_EQ(g_models.weapons, (std::vector<std::int32_t>{3, 3}));
    EXPECT_GE(g_models.resets, 1);
    Confirm();
    Shop().ForwardYesNoDecided(&Shop(), true);
    ShopFrame();
    ASSERT_EQ(Goods().state, 16);
    EXPECT_EQ(g_models.ends, 2) << "one wearer: the weapon's model goes";
    Confirm();
    ASSERT_EQ(Goods().state, 18);
    ASSERT_EQ(g_models.wearers.size(), 3u);
    EXPECT_EQ(g_models.wearers[0], 0) << "the hero";
    EXPECT_EQ(g_models.wearers[1], 3) << "holding the bought weapon";
    Shop().ForwardYesNoDecided(&Shop(), false);
    ShopFrame();
    ASSERT_EQ(Goods().state, 19);
    EXPECT_EQ(g_models.ends, 3) << "the presentation is told to end";
    Confirm();
    EXPECT_EQ(Goods().state, 26);
    EXPECT_EQ(g_models.mode, -1) << "reset before the list returns";
    EXPECT_TRUE(Shop().goodsList.IsRegistered());
    EXPECT_TRUE(Shop().parameterWindow.IsRegistered());
    Shop().LeaveModule();
    SetShopExhibitionOps(nullptr);
}

class WeaponShopSaleTest : public WeaponShopTest {
protected:
    void SetUp() override {
        WeaponShopTest::SetUp();
        CItemFixData herb;
        herb.Reset();
        herb.id = 10;
        herb.bag = 0;
        herb.salePrice = 4;
        herb.rank = 0;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(herb));
    }
    void TearDown() override {
        CAllItemFixData::Destroy();
        WeaponShopTest::TearDown();
    }
    // Through the greeting and the sell menu into the list of items (0) or equipment (1).
    void EnterSellList(std::int32_t what) {
        StartCounter(CUICampShop::kWeapon);
        ShopFrames(2);
        while (Goods().state != 8 && frames < 200) Confirm();
        ShopFrame();
        Choose(1);
        ASSERT_EQ(Goods().state, 28);
        Confirm();
        ASSERT_EQ(Goods().state, 29);
        Choose(what);
        if (Goods().state == 30) Confirm();
    }
    void Answer(bool yes) {
        Shop().ForwardYesNoDecided(&Shop(), yes);
        ShopFrames(2);
    }
    void Count(std::int32_t n) {
        Shop().ForwardCountDecided(&Shop(), n);
        ShopFrames(2);
    }
};

// Items: the count window offers at most 99 of 150 held, a count of 0 goes back
// without a sale, and a sale at 999,990 gold stops at 999,999 but takes the items.
TEST_F(WeaponShopSaleTest, ItemsSellInCountsOfAtMost99) {
    UseHero(fixtures::SaveDataBuilder().Gold(999990).Item(10, 150));
    EnterSellList(0);
    ASSERT_EQ(Goods().state, 31);
    const fixtures::Bytes before = Snapshot();
    Decide();
    EXPECT_EQ(Goods().state, 38);
    Confirm();
    ASSERT_EQ(Goods().state, 39);
    EXPECT_EQ(Shop().countWindow.maxQuantity, 99);
    EXPECT_EQ(Shop().countWindow.quantity, 1);
    Count(0);
    EXPECT_EQ(Goods().state, 31) << "back to the list (30 passes on while the last page stands)";
    ExpectUnchanged(before, "a count of 0");
    Confirm();
    Decide();
    Confirm();
    Count(5);
    EXPECT_EQ(Goods().state, 41);
    Confirm();
    ASSERT_EQ(Goods().state, 42);
    EXPECT_EQ(YesNo().list.cursor, 1u) << "the sale asks with the cursor on no";
    Answer(false);
    EXPECT_EQ(Goods().state, 43);
    ExpectUnchanged(before, "answered no");
    Confirm();
    Decide();
    Confirm();
    Count(5);
    Confirm();
    Answer(true);
    EXPECT_EQ(Goods().state, 44);
    EXPECT_EQ(Block().GetGold(), 999999u);
    EXPECT_EQ(Block().materialBag.CountHeldItems(10), 145u);
    ExpectSaveSound("sold");
}

// A piece: its price is asked, the sale empties the list and leads back to the menu;
// with nothing in the item bag, selling items is refused before the list opens.
TEST_F(WeaponShopSaleTest, TheLastPieceSoldEmptiesTheList) {
    UseHero(fixtures::SaveDataBuilder().Gold(10).Weapon(3));
    EnterSellList(1);
    ASSERT_EQ(Goods().state, 31);
    ASSERT_EQ(Shop().goodsList.list.count, 1u);
    Decide();
    EXPECT_EQ(Goods().state, 40);
    EXPECT_TRUE(Shop().priceConfirm.IsRegistered()) << "the sale's price board";
    EXPECT_EQ(Shop().priceConfirm.layoutMode, 1u) << "every sale takes the second layout";
    Confirm();
    Answer(true);
    ASSERT_EQ(Goods().state, 44);
    EXPECT_FALSE(Shop().priceConfirm.IsRegistered()) << "the answer takes the board away";
    EXPECT_EQ(Block().equipmentBag.CountHeldWeapons(3), 0u);
    EXPECT_EQ(Block().GetGold(), 210u) << "its sale price of 20 tens";
    Confirm();
    EXPECT_EQ(Goods().state, 9) << "the emptied list goes back to the menu";
    ExpectSaveSound("sold");
    Shop().LeaveModule();

    UseHero(fixtures::SaveDataBuilder().Gold(10));
    EnterSellList(0);
    EXPECT_EQ(Goods().state, 32) << "nothing to sell";
    Confirm();
    EXPECT_EQ(Goods().state, 28);
}

} // namespace shoprig

namespace shoprig {

// The buy list's model view by the Back button: the goods list hides (still
// registered) and the weapon's model begins; Back or cancel leaves the view without
// reaching the list (the visit stays at the list), and the list takes input again with
// its parameters only 16 frames later, once the exhibition is idle.
TEST_F(WeaponShopTest, BackShowsTheModelAndTheListReturnsSixteenFramesAfterLeaving) {
    constexpr std::uint8_t kBackKey = 2; // the "1" key, bound to the pad's Back button
    SetShopExhibitionOps(&kModels);
    UseHero(fixtures::SaveDataBuilder().Gold(1000));
    for (const std::uint8_t leave : {kBackKey, static_cast<std::uint8_t>(kCancel)}) {
        SCOPED_TRACE(leave == kBackKey ? "left by Back" : "left by cancel");
        g_models = ModelLog{};
        EnterBuyList(CUICampShop::kWeapon);
        ASSERT_EQ(Goods().state, 10);
        Tap(kBackKey);
        ASSERT_EQ(Goods().modelView, 1);
        EXPECT_EQ(g_models.weapons, (std::vector<std::int32_t>{3}));
        CMenuShopWeapon& list = Shop().goodsList;
        EXPECT_TRUE(list.IsRegistered());
        EXPECT_EQ(list.state, static_cast<std::uint32_t>(CPartWindow::kClosed));
        EXPECT_FALSE(list.HasInputFocus());
        EXPECT_FALSE(Shop().parameterWindow.IsRegistered());
        ShopFrames(3);
        EXPECT_EQ(Goods().modelView, 1) << "the view stays until it is left";

        Tap(leave);
        EXPECT_EQ(Goods().modelView, 0);
        EXPECT_EQ(g_models.ends, 1);
        EXPECT_EQ(Goods().state, 10) << "leaving the view is not the list's cancel";
        // Two frames of the tap have passed; the list is still held back.
        ShopFrames(12);
        EXPECT_FALSE(list.HasInputFocus()) << "within the 16 frames";
        ShopFrames(4);
        EXPECT_TRUE(list.HasInputFocus());
        EXPECT_EQ(list.state, static_cast<std::uint32_t>(CPartWindow::kOpen));
        EXPECT_TRUE(Shop().parameterWindow.IsRegistered());
        EXPECT_EQ(Goods().waiting, 0);
        EXPECT_EQ(g_models.mode, -1) << "the ended exhibition is reset";
        EXPECT_EQ(Goods().state, 10);
        Shop().LeaveModule();
    }
    SetShopExhibitionOps(nullptr);
}

} // namespace shoprig
