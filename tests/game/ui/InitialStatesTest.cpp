// What the shop modules, the loading display and the two small value records start as,
// and the item reference's stored-piece and bag-item conversions.
#include "game/data/BagItem.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/AlchemistShop.h"
#include "game/ui/menu/BarShop.h"
#include "game/ui/menu/ChurchShop.h"
#include "game/ui/menu/CommendationCounter.h"
#include "game/ui/menu/MedalExchange.h"
#include "game/ui/menu/PostOffice.h"
#include "game/ui/menu/QuestCounter.h"
#include "game/ui/menu/ShrineShop.h"
#include "game/ui/menu/TheaterShop.h"
#include "game/ui/menu/WeaponShop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ItemRefRecord, StoredPiecesBagItemsAndKindQueries) {
    // Each row gives a type and index, the id they must join to, and what splitting that id must
    // return. Type 0 ids equal the index, type 1 starts at 999 and type 2 at 1998, so {1, 5}
    // becomes 999 + 5 = 1004. Index 999 and types from 3 on are refused with -1.
    struct Piece {
        std::uint32_t type, index;
        std::int32_t id, splitType, splitIndex;
    } pieces[] = {
        {0, 0, 0, 0, 0},       {0, 998, 998, 0, 998}, {2, 0, 1998, 2, 0},
        {1, 5, 1004, 1, 5},    {3, 0, -1, -1, -1},    {0, 999, -1, -1, -1},
        {0xFFFFFFFFu, 0, -1, -1, -1},
    };
    for (const Piece& p : pieces) {
        const ItemRef ref = MakeStoredPieceRef(p.type, p.index);
        EXPECT_EQ(ref.kind, 5u);
        EXPECT_EQ(ref.id, p.id) << p.type << " " << p.index;
        // Starts at 7, which no row expects, so a split that fails must write -1 itself to pass.
        std::int32_t type = 7, index = 7;
        SplitStoredPiece(ref, &type, &index);
        EXPECT_EQ(type, p.splitType) << p.id;
        EXPECT_EQ(index, p.splitIndex) << p.id;
    }
    std::int32_t type = 7, index = 7;
    // As a stored piece, 1998 would split into type 2, index 0; the weapon kind alone must make it
    // fail.
    SplitStoredPiece(ItemRef{kItemRefWeapon, 1998}, &type, &index);
    EXPECT_EQ(type, -1) << "only a stored piece splits";
    EXPECT_EQ(index, -1);

    // Bag kinds map to reference kinds 1 to 4 with the id kept; kind 4 and the empty kind must
    // give the empty reference {0, -1}.
    struct Bag {
        std::uint8_t kind;
        ItemRef want;
    } bags[] = {
        {CBagItem::kWeapon, {1, 12}}, {CBagItem::kGuard, {2, 12}}, {CBagItem::kAccessory, {3, 12}},
        {CBagItem::kItem, {4, 12}},   {4, {0, -1}},                {CBagItem::kEmpty, {0, -1}},
    };
    for (const Bag& b : bags) {
        const CBagItem item = CBagItem::Make(b.kind, 12, 1);
        // Neither 9 is a wanted value, so both fields must be written even for an empty item.
        ItemRef got{9, 9};
        ItemRefFromBagItem(&got, &item);
        EXPECT_EQ(got.kind, b.want.kind) << int(b.kind);
        EXPECT_EQ(got.id, b.want.id) << int(b.kind);
    }

    const ItemRef guard{kItemRefGuard, 40};
    EXPECT_EQ(ItemRefIdAs(guard, kItemRefWeapon), -1) << "a guard has no weapon id";
    EXPECT_EQ(ItemRefIdAs(guard, kItemRefGuard), 40);
    // Kind, then the answers of IsWeaponOrGuardRef and IsEquipmentRef. Accessories (3) are
    // equipment only, and a stored piece (5) is neither, because the queries look at the kind and
    // not at what the piece holds.
    const std::pair<std::uint32_t, std::pair<bool, bool>> kinds[] = {
        {0, {false, false}}, {1, {true, true}}, {2, {true, true}}, {3, {false, true}},
        {4, {false, false}}, {5, {false, false}}, {9, {false, false}},
    };
    for (const auto& [kind, want] : kinds) {
        EXPECT_EQ(IsWeaponOrGuardRef(ItemRef{kind, 1}), want.first) << kind;
        EXPECT_EQ(IsEquipmentRef(ItemRef{kind, 1}), want.second) << kind;
    }
}

// Every module starts with the base's fields: no state until its first step applies a
// requested one, the showcase idle, no owner, value and flags clear.
template <class Module>
void ExpectFreshModule(const char* name) {
    // The -1 and 0xFFFFFFFF checks below cannot pass on memory that is merely zeroed, so they show
    // that the initial values were really set. The name goes into each message because eleven
    // modules share this function.
    const auto m = std::make_unique<Module>();
    EXPECT_EQ(m->state, -1) << name;
    EXPECT_EQ(m->nextState, -1) << name;
    EXPECT_EQ(m->stateTimer, 0u) << name;
    EXPECT_EQ(m->modelViewStep, -1) << name;
    EXPECT_EQ(m->shownWeaponId, 0xFFFFFFFFu) << name;
    EXPECT_EQ(m->noRestart, 0) << name;
    EXPECT_EQ(m->owner, nullptr) << name;
    EXPECT_EQ(m->countdown, 0) << name;
    EXPECT_EQ(m->waiting, 0) << name;
    EXPECT_EQ(m->modelView, 0) << name;
    EXPECT_FALSE(m->IsActive()) << name;
}

TEST(ShopModuleInitialState, EveryModuleStartsWithoutAState) {
    ExpectFreshModule<CUIShopModuleWeapon>("weapon");
    ExpectFreshModule<CUIShopModuleGuard>("guard");
    ExpectFreshModule<CUIShopModuleChurch>("church");
    ExpectFreshModule<CUIShopModulePost>("post");
    ExpectFreshModule<CUIShopModuleMedal>("medal");
    ExpectFreshModule<CUIShopModuleBar>("bar");
    ExpectFreshModule<CUIShopModuleQuest>("quest");
    ExpectFreshModule<CUIShopModuleCommendation>("commendation");
    ExpectFreshModule<CUIShopModuleAlchemist>("alchemist");
    ExpectFreshModule<CUIShopModuleShrine>("shrine");
    ExpectFreshModule<CUIShopModuleTheater>("theater");

    // The weapon module also holds a goods reference. Its empty form needs id -1, since 0 is a
    // usable id.
    const auto goods = std::make_unique<CUIShopModuleWeapon>();
    EXPECT_EQ(goods->item.kind, 0u);
    EXPECT_EQ(goods->item.id, -1);
    const auto alchemist = std::make_unique<CUIShopModuleAlchemist>();
    for (const ItemRef* r : {&alchemist->selectionA, &alchemist->selectionB, &alchemist->resultRef}) {
        EXPECT_EQ(r->kind, 0u);
        EXPECT_EQ(r->id, -1);
    }
    // An empty bag item needs more than its kind: the id, the count and the bonus slots must be
    // clear too.
    for (const CBagItem* b : {&alchemist->targetItem, &alchemist->leftIngredient, &alchemist->rightIngredient}) {
        EXPECT_EQ(b->kind, CBagItem::kEmpty);
        EXPECT_EQ(b->id, -1);
        EXPECT_EQ(b->count, 0);
        for (const CBagBonusSlot& s : b->slots) EXPECT_FALSE(s.IsUsed());
    }
}

TEST(LoadingDisplayInitialState, StyleNoneProgressZeroTimersStopped) {
    const auto d = std::make_unique<CUILoadingDisp>();
    EXPECT_EQ(d->mode, -1) << "display style none";
    // Exact float comparison is fine here, as these values are set and not calculated.
    EXPECT_EQ(d->steppedProgress, 0.0f);
    EXPECT_EQ(d->displayedProgress, 0u);
    EXPECT_EQ(d->elapsed, 0.0f);
    EXPECT_EQ(d->iconState[0] + d->iconState[1], 0.0f);
    EXPECT_EQ(d->zoomTimer, -1.0f) << "stopped";
    EXPECT_EQ(d->slideTimer, 0.0f);
    EXPECT_FALSE(d->finished);
}

} // namespace
