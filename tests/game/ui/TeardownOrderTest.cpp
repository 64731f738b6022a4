// How UI objects go: a nested window leaves the running screen as its owner's teardown
// reaches it, last member first; a window deleted on its own gives its block back to
// the system heap; the head-up display's parts in their build order.
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/ui/RemovalLog.h"

#include "game/ui/FreeWin.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/menu/ChurchShop.h"
#include "game/ui/menu/SystemMenu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using removallog::g_removed;
using removallog::g_slots;

// The church's windows leave in the reverse of their build order: the advice window
// first, then the character select, the stone list, the stone action window, the slot
// window, and the top menu last. A window that was never registered leaves nothing.
TEST(TeardownOrder, TheChurchModuleTakesItsWindowsOutLastBuiltFirst) {
    removallog::Scope screen;
    auto church = std::make_unique<CUIShopModuleChurch>();
    const std::vector<const CUIWindow*> expected = {&church->advice,      &church->characterSelect, &church->stoneList,
                                                    &church->stoneAction, &church->slotWindow,      &church->topMenu};
    // Registered in an order of their own: the teardown, not the slots, sets the order.
    removallog::Scope::Register({&church->topMenu, &church->stoneList, &church->advice, &church->slotWindow,
                                 &church->characterSelect, &church->stoneAction});
    church.reset();
    EXPECT_EQ(g_removed, expected);
    EXPECT_TRUE(g_slots.empty());
}

// The system menu's four nested menus leave the last built first: the settings, the
// manual, the quest list, the character choice; then the system menu itself.
TEST(TeardownOrder, TheSystemMenuTakesItsNestedMenusOutSettingsFirst) {
    removallog::Scope screen;
    auto system = std::make_unique<CMenuConfigMain>();
    const CUIWindow* self = system.get();
    const std::vector<const CUIWindow*> expected = {&system->settingsHub, &system->manual, &system->questList,
                                                    &system->charaSelect, self};
    removallog::Scope::Register({self, &system->charaSelect, &system->manual, &system->settingsHub, &system->questList});
    system.reset();
    EXPECT_EQ(g_removed, expected);
    EXPECT_TRUE(g_slots.empty());
}

// Between frames (no running screen) a window is destroyed without reaching any.
TEST(TeardownOrder, AWindowDestroyedBetweenFramesTouchesNoScreen) {
    removallog::Scope screen;
    CMain::Instance()->SetCurrentFrame(nullptr);
    auto yesNo = std::make_unique<CUITalkYesNoWnd>();
    removallog::Scope::Register({yesNo.get()});
    yesNo.reset();
    EXPECT_TRUE(g_removed.empty());
    EXPECT_EQ(g_slots.size(), 1u) << "the slots are left as they were";
}

class WindowHeap : public SystemHeapTest {};

// Windows and message panels made on their own live in the system heap, 16-byte
// aligned, and go back there whole; before the heap is laid the run-time heap serves.
TEST_F(WindowHeap, AWindowMadeOnItsOwnLivesInTheSystemHeap) {
    const std::uint64_t used = UsedBytes();
    const std::uint64_t count = SystemHeap::GetAllocationCount();
    auto* yesNo = new CUITalkYesNoWnd;
    auto* panel = new CFreeWin;
    ASSERT_NE(yesNo, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(SystemHeap::Contains(yesNo));
    EXPECT_TRUE(SystemHeap::Contains(panel));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(yesNo) % 16, 0u);
    EXPECT_EQ(SystemHeap::GetAllocationCount(), count + 2) << "one block each, members inside";
    EXPECT_GE(UsedBytes(), used + sizeof(CUITalkYesNoWnd) + sizeof(CFreeWin));
    delete yesNo;
    delete panel;
    EXPECT_EQ(UsedBytes(), used);
}

TEST(WindowHeapUnlaid, BeforeTheHeapIsLaidTheRunTimeHeapServesAndTakesItBack) {
    ASSERT_FALSE(SystemHeap::IsLaid());
    auto* yesNo = new CUITalkYesNoWnd;
    ASSERT_NE(yesNo, nullptr);
    EXPECT_FALSE(SystemHeap::Contains(yesNo));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(yesNo) % 16, 0u);
    delete yesNo; // the leak checker sees the block return
}

// The head-up display's parts in their build order, which its teardown reverses: the
// caption line's glyph buffer is the last built (destroyed first), the mini-map with
// its markers the first (destroyed last).
TEST(TeardownOrder, TheHudBuildsItsMarkerLayerFirstAndItsCaptionLast) {
    auto hud = std::make_unique<CBattle2D>();
    const auto at = [&](const void* member) { return reinterpret_cast<std::uintptr_t>(member); };
    const std::uintptr_t parts[] = {at(&hud->miniMap),    at(&hud->damagePopups),  at(&hud->messagePanel),
                                    at(&hud->unitInfo),   at(&hud->titleCard),     at(&hud->worldPointer),
                                    at(&hud->noticePanel), at(&hud->caption)};
    for (std::size_t i = 1; i < std::size(parts); ++i) EXPECT_LT(parts[i - 1], parts[i]) << "part " << i;
}

} // namespace
