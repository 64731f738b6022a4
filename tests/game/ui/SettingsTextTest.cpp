// The plates and the names of keys and buttons over the generated game text.
#include "game/data/GameTextSet.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/settings/KeyConfigMenu.h"
#include "game/ui/settings/MouseConfigMenu.h"
#include "game/ui/settings/OptionPlates.h"
#include "source/system/FrameStep.h"
#include "source/system/Settings.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <set>
#include <utility>

namespace {

class SettingsTextTest : public GeneratedTextFixture {
protected:
    static std::string KeyName(std::uint8_t code) {
        char out[64];
        CMenuKeyConfig::FormatKeyName(code, out, sizeof out);
        return out;
    }
    static std::string ButtonName(std::uint8_t code) {
        char out[64];
        CMenuMouseConfig::FormatButtonName(code, out, sizeof out);
        return out;
    }
};

TEST_F(SettingsTextTest, KeysWithoutANameShowTheirCodeAndUnboundShowsNothing) {
    EXPECT_EQ(KeyName(0x10), "Q");
    EXPECT_EQ(KeyName(0x39), "Space");
    EXPECT_EQ(KeyName(0x54), "Key 84");
    EXPECT_EQ(KeyName(255), "");
    char tiny[4];
    CMenuKeyConfig::FormatKeyName(0x54, tiny, sizeof tiny);
    EXPECT_EQ(std::string(tiny), "Key") << "bounded by the buffer";
}

TEST_F(SettingsTextTest, EveryMouseButtonHasANameOfItsOwn) {
    std::set<std::string> names;
    for (std::uint8_t b = 0; b < 10; ++b) {
        const std::string name = ButtonName(b);
        EXPECT_FALSE(name.empty()) << int(b);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 10u);
    EXPECT_EQ(ButtonName(3), "Button 3");
    EXPECT_EQ(ButtonName(10), "");
    EXPECT_EQ(ButtonName(255), "");
}

// --- plates ------------------------------------------------------------------------

class OptionPlateTest : public SettingsTextTest {
protected:
    void SetUp() override {
        SettingsTextTest::SetUp();
        drawList = CPrimDrawList::Create();
        ASSERT_NE(drawList, nullptr);
        ASSERT_NE(CTextDrawer::Create(), nullptr);
    }
    void TearDown() override {
        CTextDrawer::Destroy();
        CPrimDrawList::Destroy();
        SettingsTextTest::TearDown();
    }
    std::uint32_t Queued() {
        const std::uint32_t n = drawList->GetQueued(CPrimDrawList::kNoLayer);
        drawList->ResetQueue();
        return n;
    }
    CPrimDrawList* drawList = nullptr;
};

TEST_F(OptionPlateTest, SetDataStoresSelectionsAboveOneAsZeroAndSlidersStartMidway) {
    const std::pair<std::int32_t, std::int32_t> selections[] = {{5, 0}, {2, 0}, {1, 1}, {0, 0}, {-1, -1}};
    for (const auto& [given, kept] : selections) {
        CAlternativePlate plate;
        plate.position[0] = 9.0f;
        plate.isCursor = true;
        plate.SetData({1, given, 344.0f, 8.0f, 392.0f});
        EXPECT_EQ(plate.selection, kept) << given;
        EXPECT_EQ(plate.position[0], 0.0f);
        EXPECT_FALSE(plate.isCursor);
    }
    CVolumePlate slider;
    slider.SetData({1, 5, 390.0f, 34.0f, 304.0f});
    EXPECT_EQ(slider.value, 3u);
    slider.SetData({0, 10, 312.0f, 34.0f, 376.0f});
    EXPECT_EQ(slider.value, 5u);
}

TEST_F(OptionPlateTest, ArrowsQueueOnlyOnTheCursorRowAndSwingOncePerSixtySteps) {
    CAlternativePlate plate;
    plate.SetData({4, 0, 344.0f, 8.0f, 392.0f}); // a kind without labels
    plate.position[0] = 100.0f;
    plate.position[1] = 200.0f;
    plate.Draw();
    EXPECT_EQ(plate.glyphCounts[0] + plate.glyphCounts[1], 0u);
    EXPECT_EQ(Queued(), 0u) << "no text and no cursor: nothing";
    plate.isCursor = true;
    plate.Draw();
    EXPECT_EQ(Queued(), 1u) << "the two arrows as one entry";
    const float restX = plate.arrows[1].rect[0];
    for (std::uint32_t step : {2u, 3u}) {
        SetFrameStep(step);
        plate.counter = 0;
        for (std::uint32_t i = 0; i < 30 / step; ++i) plate.Update(nullptr, true);
        EXPECT_EQ(plate.counter, 30u);
        plate.Draw();
        EXPECT_NEAR(plate.arrows[1].rect[0] - restX, 12.0f, 1e-3f) << "the widest swing at half a second";
        for (std::uint32_t i = 0; i < 30 / step; ++i) plate.Update(nullptr, true);
        EXPECT_EQ(plate.counter, 0u);
        plate.Draw();
        EXPECT_NEAR(plate.arrows[1].rect[0], restX, 1e-3f);
        Queued();
    }
    SetFrameStep(1);
}

TEST_F(OptionPlateTest, TheResolutionPlateLaysOutOnlyTheChosenChoice) {
    CGraphicConfigPlate plate;
    plate.kind = 5;
    plate.choiceCount = CGraphicConfigPlate::ChoiceCountOf(5);
    plate.selection = 2;
    plate.Draw();
    for (std::uint32_t i = 0; i < CGraphicConfigPlate::kChoices; ++i)
        EXPECT_EQ(plate.glyphCounts[i] != 0, i == 2) << "choice " << i;
    plate.kind = 3;
    plate.choiceCount = CGraphicConfigPlate::ChoiceCountOf(3);
    plate.Draw();
    EXPECT_EQ(plate.choiceCount, 4);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_NE(plate.glyphCounts[i], 0u) << "choice " << i;
}

} // namespace
