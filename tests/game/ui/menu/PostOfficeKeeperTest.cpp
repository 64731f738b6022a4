// The post office's keeper: an open office's greeting takes the keeper's shop notice
// down once; a closed office only greets and leaves the notice.
#include "game/ui/menu/PostOffice.h"
#include "tests/game/ui/menu/ShopRig.h"

#include <gtest/gtest.h>

namespace {

class PostOfficeKeeperTest : public shoprig::ShopRig {};

TEST_F(PostOfficeKeeperTest, OnlyAnOpenOfficeTakesTheKeepersNoticeDown) {
    for (const bool open : {true, false}) {
        UseSave(fixtures::SaveDataBuilder().With([open](CGameSaveData& s) {
            if (open) s.flagWords3388[0] |= 1u << 1;                       // the office is open
            s.words6232[0] |= 1u << CUIShopModulePost::kPostFirstVisitBit; // its explanations given
        }));
        shoprig::FakeKeeper& keeper = UseFakeKeeper(41);
        keeper.noticesRemoved = 0;
        StartCounter(CUICampShop::kPost);
        ShopFrames(2);
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(Current()->state, 0) << "open " << open;
        EXPECT_EQ(keeper.noticesRemoved, open ? 1 : 0) << "open " << open;
        // The keeper speaks the greeting: its unit reaches the text box, with the face
        // of an ordinary row.
        EXPECT_EQ(Message().textBox.speakerUnit, keeper.unit) << "open " << open;
        EXPECT_EQ(Message().textBox.talkMotion, 4) << "open " << open;
        ShopFrames(3);
        EXPECT_EQ(keeper.noticesRemoved, open ? 1 : 0) << "once a visit, open " << open;
        Shop().LeaveModule();
    }
}

} // namespace
