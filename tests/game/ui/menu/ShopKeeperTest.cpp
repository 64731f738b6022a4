#include "tests/game/ui/menu/ShopRig.h"

#include "game/ui/camp/CampMainParts.h"
#include "game/ui/camp/CampMarkers.h"
#include "game/ui/camp/CampScreenParts.h"
#include "game/ui/menu/BarShop.h"
#include "game/ui/menu/WeaponShop.h"

#include <gtest/gtest.h>

namespace shoprig {

// The camp shop's own keeper over the camp's keeper table and the program's marker
// layer: a visit takes the keeper's shop notice off the field, a story notice stays.
class CampShopKeeperTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        SetCampMainParts(&GetCampScreenParts());
        Markers().Reset();
    }
    void TearDown() override {
        Markers().Reset();
        SetCampMainParts(nullptr);
        ShopRig::TearDown();
    }
    static CCampMarkerLayer& Markers() { return GetCampScreenParts().GetMarkers(); }
};

TEST_F(CampShopKeeperTest, AVisitTakesOnlyTheKeepersShopNotice) {
    UseSave(fixtures::SaveDataBuilder().With([](CGameSaveData& s) { s.words6232[0] |= CUIShopModuleBar::kIntroBit; }));
    const std::int32_t weaponKeeper = CUICampMain::kKeeperCharacters[CUICampShop::kWeapon];
    const std::int32_t barKeeper = CUICampMain::kKeeperCharacters[CUICampShop::kBar];
    const std::int32_t guardKeeper = CUICampMain::kKeeperCharacters[CUICampShop::kGuard];
    Markers().AddNotice(weaponKeeper, CCampMarkerLayer::kShopNotice);
    Markers().AddNotice(guardKeeper, CCampMarkerLayer::kShopNotice);
    Markers().AddNotice(barKeeper, CCampMarkerLayer::kStoryNotice);

    StartCounter(CUICampShop::kWeapon);
    ShopFrames(2);
    ASSERT_EQ(Current()->state, 0);
    EXPECT_FALSE(Markers().HasNotice(weaponKeeper)) << "the weapon keeper's notice goes with the greeting";
    EXPECT_TRUE(Markers().HasNotice(guardKeeper)) << "another keeper's notice stays";
    ASSERT_NE(GetShopKeeper(), nullptr);
    EXPECT_EQ(GetShopKeeper()->GetSpeaker(), weaponKeeper);
    Shop().LeaveModule();

    StartCounter(CUICampShop::kBar);
    ShopFrames(2);
    ASSERT_EQ(Current()->state, 0);
    EXPECT_EQ(GetShopKeeper()->GetSpeaker(), barKeeper);
    EXPECT_EQ(Markers().GetNoticeKind(barKeeper), CCampMarkerLayer::kStoryNotice) << "a story notice outlives the visit";
    Shop().LeaveModule();

    // Past the eleven counters the weapon shop runs without a keeper to speak for it.
    StartCounter(12);
    EXPECT_EQ(GetShopKeeper()->GetSpeaker(), -1);
    ShopFrames(2);
    EXPECT_TRUE(Markers().HasNotice(guardKeeper));
    Shop().LeaveModule();
}

} // namespace shoprig
