// The equipment view and change lists over a fixture save: which stored pieces each
// slot lists (by class, table, wearer), the paired costumes, sorting, equipping and
// refusals that leave the block as it was, taking guards and accessories off with X,
// the empty second weapon and the remembered row. Then the equipment screen over them
// on a stand-in showcase and loader: the weapon and costume hand-overs, the held input
// and ignored cancel while one is pending, and the preview following the cursor.
#include "ListFixture.h"
#include "tests/game/ui/RunningScreen.h"

#include "game/data/CharacterFixData.h"
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"
#include "game/main/Main.h"
#include "game/battle/UnitTypes.h"
#include "game/data/UnitType.h"
#include "game/ui/menu/CharaEquipMenu.h"
#include "game/ui/menu/CharaShowcase.h"
#include "game/ui/menu/EquipChangeMenu.h"
#include "game/ui/menu/EquipViewMenu.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/QueryFixture.h"
#include "tools/fixtures/SaveDataBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

using querytest::AddFixtureRecord;

constexpr std::int32_t kHero = 0;   // character record 0
constexpr std::int32_t kOther = 11; // character record 1

// Bag entries of the fixture save, by index.
enum Piece : std::int32_t {
    kSword = 0,        // weapon 1, class 2: a main weapon
    kOffhand = 1,      // weapon 2, class 0: a second weapon
    kOddClass = 2,     // weapon 3, class 20: no slot takes it
    kNoRecord = 3,     // weapon 9, not in the table
    kGuard = 4,        // guard 5
    kNoGuard = 5,      // guard 6, not in the table
    kRing = 6,         // accessory 7
    kBigId = 7,        // accessory 120, past the accessory ids
    kOthersGuard = 8,  // guard 5 the other member wears
    kHerosGuard = 9,   // guard 5 the hero wears
    kOthersSword = 10, // weapon 1 the other member wears
    kForbidden = 11,   // weapon 4, class 1, no class may wear it
    kAxe = 12,         // weapon 6, class 1
};

class EquipMenuTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        Plug(1);
        ASSERT_TRUE(CreateMenuValuePool(2048));
        SetUIWindowFrameOps(&uitest::kRunningScreenOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&uitest::g_runningScreen));
        uitest::g_runningScreen = {};
        for (std::int16_t id : {kHero, kOther}) AddFixtureRecord<CAllFamilyData>(querytest::ClassTwoFamily(id));
        struct WeaponRow {
            std::uint16_t id;
            std::int8_t cls;
            std::uint8_t mask;
        } const weapons[] = {{1, 2, 0x04}, {2, 0, 0x04}, {3, 20, 0x04}, {4, 1, 0x00}, {6, 1, 0x04}};
        for (const WeaponRow& w : weapons) {
            CWeaponFixData r = querytest::Weapon(w.id, w.cls, 10, 5);
            r.bytes36to38[0] = w.mask;
            AddFixtureRecord<CAllWeaponFixData>(r);
        }
        AddFixtureRecord<CAllGuardFixData>(querytest::ClassTwoGuard(5));
        CAccessoryFixData ring;
        ring.Reset();
        ring.id = 7;
        ring.bonusType = -1;
        AddFixtureRecord<CAllAccessoryFixData>(ring);
        for (std::uint16_t id : {5, 26, 27, 30, 31, 8}) {
            CCostumeFixData costume;
            costume.Reset();
            costume.id = id;
            costume.sortOrder = id;
            costume.familyId = id == 8 ? kOther : kHero;
            AddFixtureRecord<CAllCostumeFixData>(costume);
        }
        block = fixtures::SaveDataBuilder()
                    .Weapon(1).Weapon(2).Weapon(3).Weapon(9).Guard(5).Guard(6).Accessory(7).Accessory(120)
                    .Guard(5).Guard(5).Weapon(1).Weapon(4).Weapon(6)
                    .Build();
        SetCurrentGameData(block.get());
        for (std::int32_t costume : {5, 8, 26, 30, 31}) block->AddCostume(costume);
        Hero().joined = Other().joined = 1;
        Hero().UnequipAll();
        Other().UnequipAll();
        Hero().EquipSlot(0, kSword);
        Hero().EquipSlot(2, kHerosGuard);
        Hero().EquipSlot(3, kRing);
        Hero().costume = 30;
        Other().EquipSlot(0, kOthersSword);
        Other().EquipSlot(2, kOthersGuard);
    }
    void TearDown() override {
        change.Clear();
        view.Clear();
        SetCurrentGameData(nullptr);
        for (void (*destroy)() : {CAllFamilyData::Destroy, CAllWeaponFixData::Destroy, CAllGuardFixData::Destroy,
                                  CAllAccessoryFixData::Destroy, CAllCostumeFixData::Destroy})
            destroy();
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        uitest::g_runningScreen = {};
        DestroyMenuValuePool();
        plat::InputPadChanged(1, Pad());
        ListFixture::TearDown();
    }

    CCharacterRecord& Hero() { return block->characters[0]; }
    CCharacterRecord& Other() { return block->characters[1]; }
    static ItemRef Stored(std::int32_t entry) { return ItemRef{kItemRefStoredPiece, 999 + entry}; }

    // The change list of the hero's slot, opened with the focus.
    void OpenChange(std::int32_t slot) {
        ItemRef equipped{kItemRefNone, -1};
        GetEquippedRef(&equipped, kHero, slot);
        if (change.state == CPartWindow::kNotSetUp) change.Setup();
        change.Set(kHero, slot, &equipped);
        change.Open(true, true);
        change.SetInputFocus(true);
        change.Update(); // the first step after opening only takes the mode
    }
    void OpenView(std::int32_t member, std::int32_t row) {
        if (view.state == CPartWindow::kNotSetUp) view.Setup();
        view.SetMember(member, row);
        view.Open(true, true);
        view.SetInputFocus(true);
    }
    template <class Menu>
    static std::vector<ItemRef> Rows(const Menu& menu) {
        std::vector<ItemRef> rows;
        for (std::uint32_t i = 0; i < menu.list.count; ++i) {
            ItemRef ref;
            std::memcpy(&ref, menu.list.GetItem(i)->shownData, sizeof ref);
            rows.push_back(ref);
        }
        return rows;
    }
    template <class Menu>
    static bool Selectable(Menu& menu, const ItemRef& ref) {
        MenuValueRecord record;
        std::memcpy(&record, &ref, sizeof record);
        return menu.IsItemSelectable(&record);
    }
    // One press and release of pad buttons, a step each.
    template <class Menu>
    void Press(Menu& menu, std::uint16_t buttons) {
        plat::InputPadChanged(1, Pad(buttons));
        Step();
        menu.UpdateInput();
        menu.Update();
        plat::InputPadChanged(1, Pad());
        Step();
        menu.Update();
    }
    template <class Menu>
    void Decide(Menu& menu) {
        Key(kReturn, true);
        Step();
        menu.UpdateInput();
        menu.Update();
        Key(kReturn, false);
        Step();
        menu.Update();
    }
    void CursorTo(CMenuEquipChange& menu, const ItemRef& ref) { ASSERT_TRUE(menu.list.SelectByData(&ref, sizeof ref)); }

    std::unique_ptr<CGameSaveData> block;
    CMenuEquipChange change;
    CMenuEquipView view;
};

TEST_F(EquipMenuTest, EachSlotListsTheFittingPiecesNobodyElseWears) {
    struct Case {
        std::int32_t slot;
        std::set<std::int32_t> listed;    // bag entries
        std::set<std::int32_t> decidable; // of those
    } const cases[] = {
        // Class 1..19 only in the main slot; the other member's sword left out, the
        // hero's own listed but already worn; weapon 4 listed though nobody may wear it.
        {0, {kSword, kForbidden, kAxe}, {kAxe}},
        {1, {kOffhand}, {kOffhand}},          // class 0 only in the second slot
        {2, {kGuard, kHerosGuard}, {kGuard}}, // guard 6 is not in the table
        {3, {kRing}, {}},                     // accessory 120 is past the ids; the ring is worn
        {4, {kRing}, {}},
        {5, {kRing}, {}},
    };
    for (const Case& c : cases) {
        OpenChange(c.slot);
        std::set<std::int32_t> listed, decidable;
        for (const ItemRef& row : Rows(change)) {
            ASSERT_EQ(row.kind, kItemRefStoredPiece);
            listed.insert(row.id - 999);
            if (Selectable(change, row)) decidable.insert(row.id - 999);
        }
        EXPECT_EQ(listed, c.listed) << "slot " << c.slot;
        EXPECT_EQ(decidable, c.decidable) << "slot " << c.slot;
    }
    // The worn mark: the hero's own guard, not the free one.
    OpenChange(2);
    const ItemRef own = Stored(kHerosGuard), free = Stored(kGuard);
    EXPECT_TRUE(CMenuEquipChange::IsWornByMember(&change, &own, true));
    EXPECT_FALSE(CMenuEquipChange::IsWornByMember(&change, &free, true));
    // A slot the hero's record fills with the equipped piece puts the cursor on it.
    ItemRef cursor = change.GetCursorRef();
    EXPECT_EQ(cursor.id, own.id);
    // A bag with nothing fitting: an empty list, the board still on the equipped piece.
    block->equipmentBag.ClearEntry(kOffhand, 1);
    OpenChange(1);
    EXPECT_EQ(change.list.count, 0u);
    EXPECT_TRUE(change.boardShown);
}

TEST_F(EquipMenuTest, CostumesFollowOwnershipAndTheirPairs) {
    OpenChange(CMenuEquipChange::kCostumeSlot);
    std::set<std::int32_t> listed;
    for (const ItemRef& row : Rows(change)) {
        ASSERT_EQ(row.kind, kItemRefCostume);
        listed.insert(row.id);
    }
    // 30 is hidden once 26 is owned; 31 stays while 27 is not owned; 8 is another's;
    // 27 is not owned.
    EXPECT_EQ(listed, (std::set<std::int32_t>{5, 26, 31}));
    const ItemRef c26{kItemRefCostume, 26}, c5{kItemRefCostume, 5};
    EXPECT_EQ(change.GetCursorRef().id, 26) << "wearing 30 puts the cursor on 26";
    EXPECT_FALSE(Selectable(change, c26)) << "26 is already worn through 30";
    EXPECT_TRUE(CMenuEquipChange::IsWornByMember(&change, &c26, true));
    EXPECT_TRUE(Selectable(change, c5));
    // Y does nothing on the costume slot.
    Press(change, plat::kPadY);
    EXPECT_EQ(change.sortMode, CMenuEquipChange::kBySortNumber);
    // Choosing costume 5 writes it; an unowned costume is refused by the record.
    CursorTo(change, c5);
    EXPECT_TRUE(change.ApplySelection());
    EXPECT_EQ(Hero().costume, 5);
}

TEST_F(EquipMenuTest, YFlipsTheOrderAndKeepsTheCursorOnTheEquippedPiece) {
    OpenChange(0);
    EXPECT_EQ(change.sortMode, CMenuEquipChange::kBySortNumber) << "a fresh list is in sort-number order";
    Press(change, plat::kPadY);
    EXPECT_EQ(change.sortMode, CMenuEquipChange::kByName);
    EXPECT_EQ(change.GetCursorRef().id, Stored(kSword).id);
    Press(change, plat::kPadY);
    EXPECT_EQ(change.sortMode, CMenuEquipChange::kBySortNumber);
    EXPECT_EQ(change.GetCursorRef().id, Stored(kSword).id);
}

TEST_F(EquipMenuTest, EquippingWritesTheSlotAndARefusalLeavesTheBlockByteIdentical) {
    // The second weapon goes on only beside a class-1 main weapon: the sword is class 2.
    OpenChange(1);
    CursorTo(change, Stored(kOffhand));
    const fixtures::Bytes before = fixtures::SaveImage(*block);
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(change.ApplySelection());
    EXPECT_EQ(fixtures::SaveImage(*block), before);
    // A piece nobody may wear is refused the same way.
    OpenChange(0);
    CursorTo(change, Stored(kForbidden));
    EXPECT_FALSE(change.ApplySelection());
    EXPECT_EQ(fixtures::SaveImage(*block), before);
    // The axe (class 1) goes on; the piece stays at its bag index, the bag unchanged.
    CursorTo(change, Stored(kAxe));
    EXPECT_TRUE(change.ApplySelection());
    EXPECT_EQ(Hero().GetEntryValue(0), kAxe);
    EXPECT_TRUE(block->equipmentBag.GetEntry(kSword)->IsOccupied());
    EXPECT_EQ(change.GetCursorRef().id, Stored(kAxe).id) << "the list stays as it was";
    // Now the second weapon fits beside it.
    OpenChange(1);
    CursorTo(change, Stored(kOffhand));
    EXPECT_TRUE(change.ApplySelection());
    EXPECT_EQ(Hero().GetEntryValue(1), kOffhand);
    EXPECT_TRUE(fixtures::SaveRoundTrips(*block));
}

TEST_F(EquipMenuTest, TheViewListsTheSlotsAndXTakesOffOnlyGuardsAndAccessories) {
    Hero().costume = 5;
    OpenView(kHero, 0);
    const std::vector<ItemRef> rows = Rows(view);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].id, Stored(kSword).id);
    EXPECT_EQ(rows[1].kind, kItemRefNone);
    EXPECT_EQ(rows[1].id, 0) << "no second weapon: the value item";
    EXPECT_EQ(rows[2].id, Stored(kHerosGuard).id);
    EXPECT_EQ(rows[3].id, Stored(kRing).id);
    EXPECT_EQ(rows[4].id, -1);
    EXPECT_EQ(rows[6].kind, kItemRefCostume);
    EXPECT_EQ(rows[6].id, 5);
    EXPECT_EQ(view.memberCount, 0u) << "the fixture's formation and roster are empty";

    // X on the weapon, the empty accessory and the costume rows changes nothing.
    const fixtures::Bytes before = fixtures::SaveImage(*block);
    for (std::uint32_t row : {0u, 4u, 6u}) {
        view.list.SetCursor(row);
        Press(view, plat::kPadX);
        EXPECT_EQ(fixtures::SaveImage(*block), before) << "row " << row;
    }
    // The empty second weapon hides the board and cannot be decided.
    view.list.SetCursor(1);
    view.Update();
    EXPECT_FALSE(view.boardShown);
    EXPECT_FALSE(Selectable(view, rows[1]));
    EXPECT_TRUE(Selectable(view, rows[4])) << "an empty slot can be decided";
    sounds().clear();
    Decide(view);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{5});

    // X on the ring empties its slot; the row shows nothing and the cursor stays.
    view.list.SetCursor(3);
    view.Update();
    EXPECT_TRUE(view.CanTakeOffCursorPiece());
    Press(view, plat::kPadX);
    EXPECT_GE(static_cast<std::uint32_t>(Hero().GetEntryValue(3)), 999u);
    EXPECT_EQ(view.list.cursor, 3u);
    EXPECT_EQ(Rows(view)[3].id, -1);
    EXPECT_STREQ(view.GetItemText(reinterpret_cast<const MenuValueRecord*>(view.list.GetCursorData())), "");
    // And on the guard.
    view.list.SetCursor(2);
    Press(view, plat::kPadX);
    EXPECT_GE(static_cast<std::uint32_t>(Hero().GetEntryValue(2)), 999u);
    EXPECT_EQ(Hero().GetEntryValue(0), kSword) << "the weapon stays";
}

TEST_F(EquipMenuTest, TheRememberedRowIsClampedInSignedArithmetic) {
    // Row 6 on the seven rows: the costume row, with the top row moved so it shows.
    OpenView(kHero, 6);
    EXPECT_EQ(view.list.cursor, 6u);
    EXPECT_EQ(view.list.top, 1u);
    // A member without a record has no rows: the cursor is not set past them.
    OpenView(99, 6);
    EXPECT_EQ(view.list.count, 0u);
    EXPECT_EQ(view.list.cursor, 0u);
    EXPECT_EQ(view.list.top, 0u);
    view.Update();
    EXPECT_TRUE(view.boardShown);
    EXPECT_EQ(view.board.item.id, -1);
}

// The showcase and the loader as the menus see them: a begun exhibition loads for one
// step (state 0) and then shows (1); an ended one is ended (3) at the next step. A
// weapon request keeps the loader busy until the test lets it finish.
class StandInShowcase : public ICharaShowcase {
public:
    std::int32_t GetMode() const override { return mode; }
    std::int32_t GetState() const override { return state; }
    bool IsBusy() const override { return state == 0; }
    void Begin(std::int32_t m, std::int32_t subKind, std::int32_t id, std::int32_t, std::int32_t) override {
        if (state != -1) return;
        mode = m;
        state = 0;
        begun.push_back({subKind, id});
    }
    void End() override {
        if (mode >= 0 && mode <= 2) state = 2;
    }
    void Reset() override { mode = state = -1; }
    void DrawView(float, float, float, float, std::uint32_t) override {}
    void SetMenuInUse(bool inUse) override { menuInUse = inUse; }
    void SetFullUpdate(bool full) override { fullUpdate = full; }
    bool IsLoaderIdle() const override { return loaderIdle; }
    void StepLoader() override {}
    bool IsFullUpdate() const override { return fullUpdate; }
    void RequestWeapon(std::int32_t weaponId, std::int32_t, bool) override {
        requested.push_back(weaponId);
        loaderIdle = false;
    }
    void ReleaseWeapon(std::int32_t weaponId, std::int32_t) override { released.push_back(weaponId); }
    void CancelLoaderRequests() override { ++cancels; }
    void FinishLoaderWork() override { ++finished; }
    void RefreshSubjectModel() override { ++refreshes; }
    // The exhibition's own step.
    void Step() {
        if (state == 0) state = 1;
        else if (state == 2) state = 3;
    }

    struct Shown {
        std::int32_t subKind, id;
    };
    std::int32_t mode = -1, state = -1;
    bool menuInUse = false, fullUpdate = false, loaderIdle = true;
    std::vector<Shown> begun;
    std::vector<std::int32_t> requested, released;
    int cancels = 0, finished = 0, refreshes = 0;
};

class CharaEquipTest : public EquipMenuTest {
protected:
    void SetUp() override {
        EquipMenuTest::SetUp();
        SetCharaShowcase(&showcase);
        block->party.AddMember(0); // the hero leads
        CUnitTypeManager::Create();
        CUnitTypeManager::GetInstance()->SetFactory(&GetBattleUnitTypeFactory());
        // The scene's unit (the leader's type, index 0) and the showcase's copy (index 1)
        // as the exhibition bound them: the sword and costume 30.
        for (std::uint8_t index : {std::uint8_t{0}, std::uint8_t{1}}) {
            ASSERT_TRUE(CUnitTypeManager::GetInstance()->AddUnitType(CUnitKey::Make(kHero, CUnitKey::kFamilyMember, index)));
            Type(index).Equipment().SetWeapon(0, 1);
            Type(index).Equipment().costume = 30;
        }
        menu.Initialize();
        menu.Open(true, true);
        menu.SetInputFocus(true);
        Frame(); // the list
    }
    void TearDown() override {
        menu.Clear();
        CUnitTypeManager::Destroy();
        SetCharaShowcase(nullptr);
        EquipMenuTest::TearDown();
    }
    CUnitTypeFamily& Type(std::uint8_t index) {
        auto* type = dynamic_cast<CUnitTypeFamily*>(
            CUnitTypeManager::GetInstance()->FindUnitType(CUnitKey::Make(kHero, CUnitKey::kFamilyMember, index)));
        EXPECT_NE(type, nullptr);
        return *type;
    }
    // One step of the screen: the pad, the showcase, the focus window's input, then
    // every window in its slot.
    void Frame(std::uint16_t buttons = 0) {
        plat::InputPadChanged(1, Pad(buttons));
        Step();
        showcase.Step();
        const std::vector<CUIWindow*> windows = uitest::g_runningScreen.slots;
        if (uitest::g_runningScreen.focus != nullptr) uitest::g_runningScreen.focus->UpdateInput();
        for (CUIWindow* w : windows) w->Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Tap(std::uint16_t buttons) {
        Frame(buttons);
        Frame();
    }
    void DecideKey() {
        Key(kReturn, true);
        Frame();
        Key(kReturn, false);
        Frame();
    }
    // The hero's view with its input, then the change list of the slot.
    void OpenHeroView() {
        DecideKey();
        Frames(3);
        ASSERT_EQ(menu.subMode, CMenuCharaEquip::kSubView);
        ASSERT_TRUE(menu.view.HasInputFocus());
    }
    void OpenHeroChange(std::uint32_t slot) {
        OpenHeroView();
        menu.view.list.SetCursor(slot);
        DecideKey();
        Frames(2);
        ASSERT_EQ(menu.subMode, CMenuCharaEquip::kSubChange);
        ASSERT_EQ(menu.chosenSlot, static_cast<std::int32_t>(slot));
        ASSERT_TRUE(menu.change.HasInputFocus());
    }
    void DecideOn(const ItemRef& ref) {
        ASSERT_TRUE(menu.change.list.SelectByData(&ref, sizeof ref));
        DecideKey();
    }

    StandInShowcase showcase;
    CMenuCharaEquip menu;
};

TEST_F(CharaEquipTest, ANewWeaponWaitsForItsModelAndTheOldOneGoes30StepsLater) {
    ASSERT_EQ(Type(1).GetEquipment()->GetWeapon(0), 1) << "the showcase member holds the sword";
    OpenHeroChange(0);
    ASSERT_EQ(showcase.begun.size(), 1u);
    EXPECT_EQ(showcase.begun[0].subKind, 0) << "the member's model";
    DecideOn(Stored(kAxe));
    EXPECT_EQ(Hero().GetEntryValue(0), kAxe) << "equipped into the save at once";
    EXPECT_EQ(showcase.requested, std::vector<std::int32_t>{6});
    EXPECT_GE(showcase.cancels, 1);
    EXPECT_FALSE(menu.change.HasInputFocus()) << "the list's input is held while the model loads";
    // Cancel while the hand-over is pending is ignored: the list stays.
    menu.change.OnCancel();
    Frames(5);
    EXPECT_EQ(menu.subMode, CMenuCharaEquip::kSubChange);
    EXPECT_EQ(menu.requestedSubMode, CMenuCharaEquip::kSubChange);
    EXPECT_EQ(menu.change.state, CPartWindow::kOpen);
    EXPECT_FALSE(menu.change.HasInputFocus());
    EXPECT_EQ(Type(1).GetEquipment()->GetWeapon(0), 1) << "not before the model is there";

    showcase.loaderIdle = true;
    Frame();
    EXPECT_EQ(Type(1).GetEquipment()->GetWeapon(0), 6);
    EXPECT_EQ(showcase.refreshes, 1);
    EXPECT_EQ(showcase.finished, 1);
    EXPECT_EQ(menu.previousWeaponId, 1);
    Frames(29);
    EXPECT_TRUE(showcase.released.empty()) << "29 steps after the hand-over";
    EXPECT_FALSE(menu.change.HasInputFocus());
    Frame();
    EXPECT_EQ(showcase.released, std::vector<std::int32_t>{1});
    EXPECT_EQ(menu.previousWeaponId, -1);
    Frame();
    EXPECT_TRUE(menu.change.HasInputFocus()) << "input again once the hand-over is done";
    // Now cancel returns to the view.
    menu.change.OnCancel();
    Frames(2);
    EXPECT_EQ(menu.subMode, CMenuCharaEquip::kSubView);
}

TEST_F(CharaEquipTest, AGuardChangeLoadsNothingAndKeepsTheInput) {
    OpenHeroChange(2);
    DecideOn(Stored(kGuard));
    Frames(2);
    EXPECT_EQ(Hero().GetEntryValue(2), kGuard);
    EXPECT_TRUE(showcase.requested.empty());
    EXPECT_EQ(menu.reloadPending, 0);
    EXPECT_TRUE(menu.change.HasInputFocus());
    EXPECT_EQ(Type(0).GetEquipment()->GetGuard(0), 5) << "the live type followed the guard";
}

TEST_F(CharaEquipTest, ACostumeChangeIsCarriedOverToTheSceneUnit) {
    OpenHeroChange(CMenuEquipChange::kCostumeSlot);
    const std::size_t shownBefore = showcase.begun.size();
    DecideOn(ItemRef{kItemRefCostume, 5});
    EXPECT_EQ(Hero().costume, 5);
    // The member's model was taken down and is starting again; the hand-over waits for it.
    EXPECT_EQ(showcase.begun.size(), shownBefore + 1);
    EXPECT_EQ(showcase.state, 0);
    EXPECT_EQ(menu.applyPending, 1);
    EXPECT_EQ(Type(0).GetEquipment()->costume, 30);
    // The showcase rebuilt its member from the record with the new costume.
    Type(1).Equipment().costume = 5;
    Frame();
    EXPECT_TRUE(showcase.fullUpdate) << "the whole world updates for the hand-over";
    EXPECT_EQ(Type(0).GetEquipment()->costume, 5) << "the costumes changed places";
    Frames(3);
    EXPECT_EQ(showcase.state, 1);
    EXPECT_EQ(menu.applyPending, 0) << "handed over";
    EXPECT_FALSE(showcase.fullUpdate) << "the full update was asked for one step";
    EXPECT_EQ(Type(0).GetEquipment()->costume, 5) << "the scene's unit type wears it";
    EXPECT_TRUE(menu.change.HasInputFocus());
}

TEST_F(CharaEquipTest, ThePreviewFollowsTheCursorAfter30StepsOfRest) {
    OpenHeroChange(0);
    // Back on a weapon: the list is hidden, the showcase goes down and comes back with
    // the weapon's model 30 steps after the wait begins.
    Tap(plat::kPadBack);
    EXPECT_EQ(menu.previewOn, 1);
    EXPECT_EQ(menu.change.state, CPartWindow::kClosed);
    EXPECT_EQ(menu.modelId, 1);
    std::size_t before = showcase.begun.size();
    int steps = 0;
    while (menu.mode != CMenuCharaBase::kModeWaitModel && steps < 20) {
        Frame();
        ++steps;
    }
    ASSERT_EQ(menu.mode, CMenuCharaBase::kModeWaitModel);
    Frames(30);
    EXPECT_EQ(showcase.begun.size(), before) << "30 steps of waiting, nothing shown yet";
    Frames(3);
    ASSERT_EQ(showcase.begun.size(), before + 1);
    EXPECT_EQ(showcase.begun.back().subKind, 3);
    EXPECT_EQ(showcase.begun.back().id, 1);
    EXPECT_EQ(menu.mode, CMenuCharaBase::kModeModel);

    // Moving quickly over the list shows nothing until the cursor rests.
    before = showcase.begun.size();
    const std::uint32_t cursor = menu.change.list.cursor;
    for (int i = 0; i < 4; ++i) {
        Tap(plat::kPadDown);
        Frames(8);
    }
    EXPECT_NE(menu.change.list.cursor, cursor) << "the hidden list moved";
    EXPECT_EQ(showcase.begun.size(), before);
    Frames(40);
    ASSERT_EQ(showcase.begun.size(), before + 1);
    ItemRef base{kItemRefNone, -1};
    const ItemRef under = menu.change.GetCursorRef();
    ResolveStoredEquipment(&base, &under);
    EXPECT_EQ(showcase.begun.back().id, base.id) << "the piece the cursor rests on";
    EXPECT_EQ(Hero().GetEntryValue(0), kSword) << "browsing equips nothing";

    // Back again: the list returns with the member's model.
    Tap(plat::kPadBack);
    Frames(6);
    EXPECT_EQ(menu.previewOn, 0);
    EXPECT_EQ(menu.mode, CMenuCharaBase::kModeMember);
    EXPECT_EQ(menu.change.state, CPartWindow::kOpen);
    EXPECT_TRUE(menu.change.HasInputFocus());
    EXPECT_EQ(showcase.begun.back().subKind, 0);
}

TEST_F(CharaEquipTest, BackOnAnEmptyRowTheCostumeOrTheEmptySecondWeaponDoesNothing) {
    OpenHeroView();
    for (std::uint32_t row : {1u, 4u, 6u}) {
        menu.view.list.SetCursor(row);
        Tap(plat::kPadBack);
        EXPECT_EQ(menu.previewOn, 0) << "row " << row;
        EXPECT_EQ(menu.mode, CMenuCharaBase::kModeMember);
    }
    // On the guard it previews (without a model: mode 2 with no weapon).
    menu.view.list.SetCursor(2);
    Tap(plat::kPadBack);
    EXPECT_EQ(menu.previewOn, 1);
    EXPECT_EQ(menu.modelId, -1);
    // Cancel on the view goes back to the list.
    Tap(plat::kPadBack);
    Frames(6);
    ASSERT_EQ(menu.mode, CMenuCharaBase::kModeMember);
    menu.view.OnCancel();
    Frames(4);
    EXPECT_EQ(menu.mode, CMenuCharaBase::kModeList);
    EXPECT_EQ(menu.subMode, CMenuCharaEquip::kSubNone);
    EXPECT_TRUE(menu.HasInputFocus());
}

} // namespace
