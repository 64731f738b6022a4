// The camp field's 2D layer through OpenGL: the bobbing marker over a point (a white pin,
// cut out by its shader), a story balloon (a green speech balloon with its mark) beside a
// character's head and the party's faces at the lower left, drawn with the generated
// common and gauge sheets.
#include "game/action/model/ModelRscManagers.h"
#include "game/battle/Battle.h"
#include "game/data/GameSaveData.h"
#include "game/ui/camp/CampMarkers.h"
#include "game/ui/hud/HudSheets.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/FlatHudView.h"
#include "tests/game/ui/gl/UiGlFixture.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/HudSheetWriter.h"

#include <memory>

namespace {

using uigltest::UiRgb;

class CampFieldGlTest : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        CommonSheet = nullptr;
        ReleaseTexture(&HudGaugeSheet);
        SetUIViewQuery(nullptr);
        SetCurrentGameData(nullptr);
        CBattle::Destroy();
        UiGlFixture::TearDown();
    }
    TextureList* MakeGaugeSheet() {
        datagen::SheetLayout layout;
        std::string error;
        std::vector<std::uint8_t> file, pixels;
        if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/hud_gauge.txt", false, &layout,
                                      error) ||
            !datagen::HudSheetFile(layout, srgb, &file, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return CreateTexContextFromMemory(file.data(), file.size());
    }
    // How many pixels of a rectangle (output pixels) show anything.
    std::uint32_t Lit(int x0, int y0, int x1, int y1) const {
        std::uint32_t n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Pixel(x, y).r + Pixel(x, y).g + Pixel(x, y).b > 30 ? 1u : 0u;
        return n;
    }
};

TEST_F(CampFieldGlTest, TheMarkerABalloonAndThePartyPanelShowWhereTheyBelong) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    CommonSheet = sheet;
    HudGaugeSheet = MakeGaugeSheet();
    ASSERT_NE(HudGaugeSheet, nullptr);
    SetFrameStep(1);
    SetUIViewQuery(FlatHudView);

    auto data = std::make_unique<CGameSaveData>();
    data->Reset();
    for (std::int32_t i = 0; i < 13; ++i) {
        data->characters[i].joined = 1;
        data->characters[i].level = static_cast<std::int16_t>(10 + i);
    }
    data->party.Reset();
    data->party.positions[0] = 0;
    data->party.positions[1] = 3;
    data->party.positions[2] = 5;
    SetCurrentGameData(data.get());

    CBattle::Create();
    CBattle* battle = CBattle::GetInstance();
    CArmy& army = battle->GetArmy(5);
    army.SetFlags(1);
    army.SetSide(0);
    army.SetActorId(-1);
    army.SetPosition({-300.0f, 0.0f, 1000.0f, 1.0f}); // head at virtual (660, 360)
    battle->SetFamilyUnitSlot(3, 5);

    CCampMarkerLayer layer;
    const float point[4] = {300.0f, 0.0f, 1000.0f, 1.0f}; // virtual (1260, 540)
    layer.SetTarget(CCampMarkerLayer::kNoUnit, point);
    for (int i = 0; i < 10; ++i) layer.Update();
    layer.AddNotice(3, CCampMarkerLayer::kStoryNotice);
    CCampPartyPanel panel;
    panel.Update();

    ASSERT_TRUE(BeginSceneRender(0x3F, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(4);
    layer.DrawNotices();
    layer.DrawTarget();
    panel.Draw();
    list->ClearDefaultLayer();
    list->DrawLayer(4);
    list->DrawLayer(CPrimDrawList::kNoLayer);
    Present();

    // The point marker, 48 x 60 virtual, risen 20 sin(10/45 pi) above its point.
    EXPECT_GT(Lit(412, 154, 428, 174), 60u) << "the marker";
    // The balloon: left at head x + 32, bottom at the head.
    EXPECT_GT(Lit(231, 96, 255, 120), 60u) << "the story balloon";
    // The leader's card frame at (92, 912) virtual and the member rows above it.
    EXPECT_GT(Lit(31, 304, 79, 350), 200u) << "the leader's card";
    EXPECT_EQ(Lit(560, 0, 640, 60), 0u) << "nothing at the upper right";
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "camp_field", 64u);
}

} // namespace
