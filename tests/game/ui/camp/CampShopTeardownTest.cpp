// The camp shop's teardown: its eleven counters go before the windows they share, the
// last counter first, and of the shared windows the last built goes first (the goods
// list before the parameter window built ahead of it).
#include "tests/game/ui/RemovalLog.h"

#include "game/ui/camp/CampShop.h"
#include "game/ui/menu/ChurchShop.h"
#include "game/ui/menu/TheaterShop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(CampShopTeardown, TheCountersGoFirstThenTheSharedWindowsLastBuiltFirst) {
    removallog::Scope screen;
    auto shop = std::make_unique<CUICampShop>();
    auto& theater = *static_cast<CUIShopModuleTheater*>(shop->GetModule(CUICampShop::kTheater));
    auto& church = *static_cast<CUIShopModuleChurch*>(shop->GetModule(CUICampShop::kChurch));
    const std::vector<const CUIWindow*> expected = {&theater.window,       &church.topMenu,          &shop->countWindow,
                                                    &shop->priceConfirm,   &shop->characterSelect,  &shop->goodsList,
                                                    &shop->parameterWindow};
    removallog::Scope::Register({&shop->goodsList, &shop->parameterWindow, &church.topMenu, &shop->countWindow,
                                 &theater.window, &shop->characterSelect, &shop->priceConfirm});
    shop.reset();
    EXPECT_EQ(removallog::g_removed, expected);
}

} // namespace
