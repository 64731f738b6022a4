// The medal exchange on the camp shop's shared windows: the goods list in its exchange
// mode, the parameter window, the price board and the yes/no window, with the weapon
// model begun at the price question and let go before the list comes back.
#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/MedalExchange.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/plate/ShopEquipMenus.h"
#include "game/ui/prim/PrimDrawList.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>
#include <vector>

namespace shoprig {
namespace {

// The exhibition as the counter drives it: begun weapons, ends, resets and frames run,
// with the mode and state a test moves on.
struct ShowcaseLog {
    std::vector<std::int32_t> begun;
    int ends = 0, resets = 0, updates = 0;
    std::int32_t mode = -1, state = -1;
};
ShowcaseLog g_showcase;
const ShopExhibitionOps kShowcase = {
    [](std::int32_t id) {
        g_showcase.begun.push_back(id);
        g_showcase.mode = 2;
        g_showcase.state = 1;
    },
    [] { ++g_showcase.ends; },
    [] {
        ++g_showcase.resets;
        g_showcase.mode = -1;
        g_showcase.state = -1;
    },
    [] { return false; },
    [] { return g_showcase.mode; },
    [] { return g_showcase.state; },
    [] { ++g_showcase.updates; },
    nullptr,
};

CMedalChangeFixData Medal(std::uint16_t id, std::int16_t price, std::int8_t kind, std::int16_t goods) {
    CMedalChangeFixData r;
    r.Reset();
    r.id = id;
    r.price = price;
    r.goodsKind = kind;
    r.goodsId = goods;
    return r;
}

class MedalShopTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        g_showcase = ShowcaseLog{};
        SetShopExhibitionOps(&kShowcase);
        CWeaponFixData w;
        w.Reset();
        w.id = 3;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponFixData>(w));
        CItemFixData item;
        item.Reset();
        item.id = 10;
        item.bag = 0; // a material
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(item));
        // 0: weapon 3 for 30 medals; 1: item 10 for 5.
        for (const CMedalChangeFixData& r : {Medal(0, 30, 0, 3), Medal(1, 5, 2, 10)})
            ASSERT_TRUE(fixtures::PutTableRecord<CAllMedalChangeFixData>(r));
        UseHero(fixtures::SaveDataBuilder().With([](CGameSaveData& s) {
            s.medals = 40;
            s.flagWords3388[0] |= 1u << CUIShopModuleMedal::kCounterOpenFlag;
            s.flagWords3428[0] |= CUIShopModuleMedal::kIntroductionBit;
        }));
        UseFakeKeeper(44);
    }
    void TearDown() override {
        SetShopExhibitionOps(nullptr);
        CAllMedalChangeFixData::Destroy();
        CAllItemFixData::Destroy();
        CAllWeaponFixData::Destroy();
        ShopRig::TearDown();
    }
    CUIShopModuleMedal& Counter() { return *static_cast<CUIShopModuleMedal*>(Current()); }
    CMenuShopWeapon& Goods() { return Shop().goodsList; }
    void Confirm() {
        Message().textBox.pageDone = 1;
        Message().textBox.advanced = 1;
        ShopFrames(2);
    }
    // Welcome, medal count and prompt, then the list.
    void EnterList() {
        StartCounter(CUICampShop::kMedal);
        ShopFrames(2);
        for (int i = 0; i < 10 && Counter().state != CUIShopModuleMedal::kBrowseState; ++i) Confirm();
        ASSERT_EQ(Counter().state, CUIShopModuleMedal::kBrowseState);
    }
    void Decide() {
        Goods().onDecideCallback(Goods().onDecideContext, 0);
        ShopFrame();
    }
    // The cursor on a medal change record.
    void Point(std::int32_t entry) {
        for (std::uint32_t i = 0; i < Goods().list.count; ++i) {
            Goods().list.cursor = i;
            if (Goods().SelectedExchangeId() == entry) return;
        }
        ADD_FAILURE() << "record " << entry << " not listed";
    }
};

// Browsing opens the exchange list with the parameter window and the counter; deciding
// a weapon begins its model, puts the price board up in the weapon layout and hides the
// list; a declined price brings the list back in the order the player chose, the model
// told to end, and nothing is paid.
TEST_F(MedalShopTest, AWeaponAtThePriceQuestionShowsItsModelAndADeclineRestoresTheList) {
    EnterList();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Goods().IsRegistered());
    EXPECT_EQ(Goods().mode, CMenuShopWeapon::kExchange);
    EXPECT_TRUE(Goods().HasInputFocus());
    EXPECT_TRUE(Shop().parameterWindow.IsRegistered());
    EXPECT_EQ(Goods().list.count, 2u);
    EXPECT_EQ(Counter().counter.shown, 40);
    // The other order of the pair, as a press of the sort button chooses it.
    Goods().ToggleSort(true);
    Goods().ApplySort();
    const std::int32_t chosenOrder = Goods().sortIndex;
    ASSERT_EQ(chosenOrder, 1);
    Counter().sortOrder = chosenOrder;
    Point(0);
    const fixtures::Bytes before = Snapshot();

    Decide();
    EXPECT_EQ(Counter().state, 12);
    EXPECT_EQ(g_showcase.begun, (std::vector<std::int32_t>{3}));
    EXPECT_FALSE(Goods().IsRegistered());
    EXPECT_FALSE(Shop().parameterWindow.IsRegistered());
    EXPECT_TRUE(Shop().priceConfirm.IsRegistered());
    EXPECT_EQ(Shop().priceConfirm.layoutMode, 0u) << "the weapon layout";

    // While the model shows, a second decide does nothing.
    Goods().onDecideCallback(Goods().onDecideContext, 0);
    EXPECT_EQ(Counter().nextState, 12);
    Message().textBox.pageDone = 1;
    ShopFrames(2);
    ASSERT_EQ(Counter().state, 13);
    EXPECT_TRUE(YesNo().CUIWindow::IsRegistered());
    EXPECT_GT(g_showcase.updates, 0) << "the model's frames run while it has a mode";

    Counter().OnYesNoDecided(false);
    EXPECT_EQ(g_showcase.ends, 1);
    ShopFrame();
    EXPECT_EQ(Counter().state, 21);
    EXPECT_TRUE(Goods().IsRegistered());
    EXPECT_FALSE(Shop().priceConfirm.IsRegistered());
    EXPECT_TRUE(Shop().parameterWindow.IsRegistered());
    EXPECT_EQ(Goods().sortIndex, chosenOrder);
    EXPECT_FALSE(YesNo().CUIWindow::IsRegistered());
    ExpectUnchanged(before, "a declined exchange");

    Message().textBox.pageDone = 1;
    ShopFrames(2);
    EXPECT_EQ(Counter().state, CUIShopModuleMedal::kBrowseState);
    EXPECT_TRUE(Goods().HasInputFocus());
    EXPECT_EQ(Goods().sortIndex, chosenOrder);
}

// An item reward takes the other layout and no model; yes pays the cost, the counter
// follows the medals, and the list comes back after the thanks.
TEST_F(MedalShopTest, AnItemExchangePaysAndTheCounterFollows) {
    EnterList();
    if (HasFatalFailure()) return;
    Point(1);
    Decide();
    EXPECT_EQ(Shop().priceConfirm.layoutMode, 1u);
    EXPECT_TRUE(g_showcase.begun.empty());
    Message().textBox.pageDone = 1;
    ShopFrames(2);
    ASSERT_EQ(Counter().state, 13);
    Counter().OnYesNoDecided(true);
    ShopFrame();
    EXPECT_EQ(Counter().state, 14);
    EXPECT_EQ(Block().medals, 35u);
    EXPECT_EQ(Block().materialBag.CountHeldItems(10), 1u);
    ExpectSaveSound("after the exchange");
    EXPECT_EQ(Counter().counter.shown, 35);
    EXPECT_FALSE(Shop().priceConfirm.IsRegistered());
    for (int i = 0; i < 10 && Counter().state != CUIShopModuleMedal::kBrowseState; ++i) Confirm();
    EXPECT_EQ(Counter().state, CUIShopModuleMedal::kBrowseState);
    EXPECT_TRUE(Goods().IsRegistered());

    // The counter is drawn while the list is up: the bar at (1456, 32 + 16).
    CPrimDrawList* drawList = CPrimDrawList::Create();
    ASSERT_NE(drawList, nullptr);
    drawList->ResetQueue();
    Counter().DrawFront();
    bool queued = false;
    for (std::uint32_t i = 0; i < drawList->Count(); ++i)
        queued = queued || drawList->Entries()[i].first == static_cast<const void*>(&Counter().counter.prims);
    EXPECT_TRUE(queued);
    EXPECT_EQ(Counter().counter.prims.bar.rect[0], 1456.0f);
    EXPECT_EQ(Counter().counter.prims.bar.rect[1], 48.0f);
    CPrimDrawList::Destroy();
}

} // namespace
} // namespace shoprig
