// The camp counters' screens through OpenGL at 640 x 360 with the generated sheet, font
// and game text, against golden images kept beside this test: the medal exchange's
// goods list with its medal counter, and the bag's material pocket in its list state.
// OVT_UPDATE_GOLDEN=1 writes the images anew; look at them before committing them.
#include "game/data/ConditionFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/BagMenu.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/MedalExchange.h"
#include "game/ui/menu/PauseBag.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/fixtures/StoredRecords.h"

#include <memory>

namespace {

class ShopGlTest : public uigltest::GeneratedTextGlFixture {
protected:
    void TearDown() override {
        SetCurrentGameData(nullptr);
        if (goods != nullptr) goods->Terminate();
        goods.reset();
        CUIPrimPool::Destroy();
        DestroyMenuValuePool();
        ClearListElementPool();
        if (pauseBag != nullptr) pauseBag->Terminate();
        pauseBag.reset();
        CAllMedalChangeFixData::Destroy();
        CAllHermeticRecipeFixData::Destroy();
        CAllAccessoryFixData::Destroy();
        CAllRecoverStoneFixData::Destroy();
        CAllItemFixData::Destroy();
        CAllWeaponFixData::Destroy();
        GeneratedTextGlFixture::TearDown();
    }
    void UsePools() {
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        SetListElementPool(kElements, elements.get());
        ASSERT_TRUE(CreateMenuValuePool(kElements));
    }
    static CMedalChangeFixData Medal(std::uint16_t id, std::int16_t price, std::int8_t kind, std::int16_t goodsId) {
        CMedalChangeFixData r;
        r.Reset();
        r.id = id;
        r.price = price;
        r.goodsKind = kind;
        r.goodsId = goodsId;
        return r;
    }

    static constexpr std::uint32_t kElements = 4096;
    std::unique_ptr<CListElement[]> elements = std::make_unique<CListElement[]>(kElements);
    std::unique_ptr<CMenuShopWeapon> goods;
    std::unique_ptr<CMenuPauseBag> pauseBag;
    // The bag's top list set up and shown, with the pocket it opens.
    void OpenPauseBag(std::int32_t pocket) {
        pauseBag = std::make_unique<CMenuPauseBag>();
        pauseBag->Initialize();
        pauseBag->Open(true, true);
        for (int i = 0; i < 4; ++i) pauseBag->Update();
        ASSERT_TRUE(pauseBag->top.OnItemDecided(pocket));
        pauseBag->top.UpdatePocket(BagPadInput{}, 1);
    }
    void DrawPauseBag(const char* golden) {
        CUIPrimPool::Get()->Open();
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->SetDefaultLayer(0);
        pauseBag->DrawMain();
        list->DrawLayer(0);
        list->ClearDefaultLayer();
        Present();
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, golden, 64u);
    }
    std::unique_ptr<CGameSaveData> save = std::make_unique<CGameSaveData>();

    void ShowMaterialPocket(std::int32_t language, const char* golden) {
        UseLanguage(language);
        if (HasFatalFailure()) return;
        UsePools();
        if (HasFatalFailure()) return;
        for (std::uint16_t id : {1, 10, 11}) {
            CItemFixData item;
            item.Reset();
            item.id = id;
            item.bag = 0;
            ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(item));
        }
        save->Reset();
        save->materialBag.SetUsableCapacity(150);
        save->materialBag.AddItem(1, 3);
        save->materialBag.AddItem(10, 12);
        save->materialBag.AddItem(11, 99);
        SetCurrentGameData(save.get());
        auto bag = std::make_unique<CMenuBag>();
        bag->SetBagKind(CMenuBag::kMaterials);
        bag->OnOpen();
        bag->Update(BagPadInput{}, 1);
        ASSERT_EQ(bag->m_state, 0);
        ASSERT_EQ(bag->m_itemCount, 3);
        bag->m_cursor = 1;

        CUIPrimPool::Get()->Open();
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->SetDefaultLayer(0);
        bag->Draw();
        list->DrawLayer(0);
        list->ClearDefaultLayer();
        Present();
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, golden, 64u);
    }
};

// Three rewards (weapon 1, guard 5, item 10: rows the generator names) in the exchange list, the one costing more
// than the 25 medals held greyed, and the counter at the upper right showing 25.
TEST_F(ShopGlTest, TheMedalExchangeListsItsRewardsBesideTheMedalCounter) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    UsePools();
    if (HasFatalFailure()) return;
    CWeaponFixData w;
    w.Reset();
    w.id = 1;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponFixData>(w));
    CGuardFixData g;
    g.Reset();
    g.id = 5;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllGuardFixData>(g));
    CItemFixData item;
    item.Reset();
    item.id = 10;
    item.bag = 0;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(item));
    for (const CMedalChangeFixData& r : {Medal(0, 30, 0, 1), Medal(1, 12, 1, 5), Medal(2, 5, 2, 10)})
        ASSERT_TRUE(fixtures::PutTableRecord<CAllMedalChangeFixData>(r));
    save->Reset();
    save->medals = 25;
    SetCurrentGameData(save.get());

    goods = std::make_unique<CMenuShopWeapon>();
    goods->Initialize();
    goods->BuildMode(CMenuShopWeapon::kExchange);
    goods->Open(true, true);
    for (int i = 0; i < 4; ++i) goods->Update();
    ASSERT_EQ(goods->list.count, 3u);
    CUIShopModuleMedal medal;
    medal.Init(nullptr);
    medal.counter.shown = 25;

    CUIPrimPool::Get()->Open();
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(0);
    goods->DrawMain();
    // Drawn as the counter's front layer does while the list is up.
    medal.DrawCounter();
    list->DrawLayer(0);
    list->ClearDefaultLayer();
    Present();
    // The rasteriser's edges may move a pixel here and there.
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "medal_exchange", 64u);
    CAllGuardFixData::Destroy();
}

// The material pocket holding three stacks, the cursor on the second: the frame and
// title, the rows with their counts, the count pair of entries and limit, the caption
// and sort labels, and the cursor row's description.
TEST_F(ShopGlTest, TheMaterialPocketListsItsStacksWithTheirCounts) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ShowMaterialPocket(kLanguageEnglish, "bag_material_list");
}

// The same in Korean: the pocket's name in the title plate and the rows' counts.
TEST_F(ShopGlTest, TheKoreanMaterialPocketNamesItselfInItsTitle) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ShowMaterialPocket(kLanguageKorean, "bag_material_list_korean");
}

// The bag's top list under its header (the title and the 25 medals held) with five
// pocket rows, and the recipe pocket opened beside it: two learnt recipes in the made
// accessory's order, the cursor on the first, its success rate, cost and ingredients.
TEST_F(ShopGlTest, TheBagTopListAndTheRecipePocket) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    UsePools();
    if (HasFatalFailure()) return;
    for (std::uint16_t id : {1, 10}) {
        CItemFixData item;
        item.Reset();
        item.id = id;
        item.bag = 0;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(item));
    }
    for (const auto& [id, key] : {std::pair<std::uint16_t, std::uint16_t>{3, 5}, {4, 2}}) {
        CAccessoryFixData a;
        a.Reset();
        a.id = id;
        a.sortOrder = key;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllAccessoryFixData>(a));
    }
    for (const auto& [id, made] : {std::pair<std::uint16_t, std::int16_t>{2, 3}, {5, 4}}) {
        CHermeticRecipeFixData r;
        r.Reset();
        r.id = id;
        r.cost = 120;
        r.bonusChance = 8550;
        r.materialIds[0] = 1;
        r.materialIds[1] = 10;
        r.materialKinds[0] = r.materialKinds[1] = 0; // items
        r.materialCounts[0] = 2;
        r.materialCounts[1] = 5;
        r.productAccessoryId = made;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(r));
    }
    save->Reset();
    save->medals = 25;
    save->recipeSet[0] = (1u << 2) | (1u << 5);
    SetCurrentGameData(save.get());
    OpenPauseBag(CMenuBagTop::kRecipes);
    if (HasFatalFailure()) return;
    ASSERT_EQ(pauseBag->top.recipes.itemCount, 2);
    EXPECT_EQ(pauseBag->top.recipes.items[0].id, 5) << "made accessory 4 (key 2) before 3 (key 5)";
    DrawPauseBag("bag_top_recipes");
}

// The cure-stone pocket holding three stones, the cursor on the second: the rows with
// their icons and no price, and the cursor stone's description.
TEST_F(ShopGlTest, TheCureStonePocketListsTheHeldStones) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    UsePools();
    if (HasFatalFailure()) return;
    for (std::int16_t id : {0, 1, 3}) {
        CRecoverStoneFixData stone;
        stone.Reset();
        stone.id = id;
        stone.priceUnit = 25;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllRecoverStoneFixData>(stone));
    }
    save->Reset();
    save->flagWords3388[0] |= 1u << 9;
    save->slotCount = 3;
    save->slotList[0] = 3;
    save->slotList[1] = 0;
    save->slotList[2] = 1;
    SetCurrentGameData(save.get());
    OpenPauseBag(CMenuBagTop::kCureStones);
    if (HasFatalFailure()) return;
    ASSERT_EQ(pauseBag->top.cureStones.itemCount, 3);
    pauseBag->top.cureStones.cursor = 1;
    DrawPauseBag("bag_cure_stones");
}

} // namespace
