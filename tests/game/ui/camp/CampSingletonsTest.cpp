// The camp's single instances: the world map keeps its first instance on a second
// create, and the camp's window accessors answer only while a camp screen exists.
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/WorldMapShow.h"
#include "tests/game/ui/camp/CampFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace camptest {
namespace {

using CampSingletonsTest = CampFixture;

TEST_F(CampSingletonsTest, TheWorldMapKeepsItsFirstInstanceAndTheCampWindowsNeedACamp) {
    CUIWorldMapShow::Destroy();
    CUIWorldMapShow::Destroy();
    EXPECT_FALSE(CUIWorldMapShow::Exists());
    CUIWorldMapShow::Create();
    CUIWorldMapShow* first = CUIWorldMapShow::GetInstance();
    ASSERT_NE(first, nullptr);
    CUIWorldMapShow::Create();
    EXPECT_EQ(CUIWorldMapShow::GetInstance(), first);
    CUIWorldMapShow::Destroy();
    EXPECT_EQ(CUIWorldMapShow::GetInstance(), nullptr);

    EXPECT_EQ(CUICampMain::GetCampTalkWindow(), &camp->GetMessageWindow());
    EXPECT_EQ(CUICampMain::GetCampYesNoWindow(), &camp->GetYesNoWindow());
    camp->Term();
    camp.reset();
    EXPECT_EQ(CUICampMain::GetCampTalkWindow(), nullptr);
    EXPECT_EQ(CUICampMain::GetCampYesNoWindow(), nullptr);
    camp = std::make_unique<CUICampMain>(); // the fixture's teardown ends one
    camp->Init();
}

} // namespace
} // namespace camptest
