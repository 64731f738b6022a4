// The staff roll through OpenGL at 640 x 360 at movie second 600, over the generated
// sheet, against a golden image kept beside this test: two scrolling pages, each a
// flat grey of its cell, meeting where the scroll puts them.
#include "game/ui/StaffrollCtrl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/MoviePictureWriter.h"

namespace {

using uigltest::UiRgb;

class StaffrollGl : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        if (CUIStaffrollCtrl* roll = CUIStaffrollCtrl::Get()) roll->Unload();
        CUIStaffrollCtrl::Destroy();
        UiGlFixture::TearDown();
    }
};

TEST_F(StaffrollGl, TwoScrollingPagesAtSecond600) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    CUIStaffrollCtrl* roll = CUIStaffrollCtrl::Create();
    ASSERT_NE(roll, nullptr);
    const std::vector<std::uint8_t> sheet = datagen::StaffrollSheetFile();
    ASSERT_TRUE(roll->UseSheet(sheet.data(), sheet.size()));
    roll->SetTime(600 * 60);
    roll->Draw();
    ASSERT_EQ(roll->GetPlacedCount(), 2u);
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->DrawLayer(CPrimDrawList::kNoLayer);
    list->ResetQueue();
    Present();
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "staffroll_600", 64u);
    // 80 s of scrolling at 165.4 pixels a second: page 5 (cell 26) ends and page 6
    // (cell 27) starts at virtual y 2048 x 6 + 1080 - 13232 = 136, output row 45.3;
    // both are 1664 wide from x 128 (output 42.7 to 597.3). The cells are flat greys of
    // cell x 255 / 41, linear texels written through the target.
    const UiRgb page5{Written(161), Written(161), Written(161)}, page6{Written(167), Written(167), Written(167)};
    const struct {
        const char* what;
        int x, y;
        UiRgb want;
    } probes[] = {
        {"page 5", 320, 20, page5}, {"page 6", 320, 100, page6}, {"left of the pages", 20, 100, UiRgb{0, 0, 0}},
        {"right of the pages", 620, 100, UiRgb{0, 0, 0}},
    };
    for (const auto& p : probes) {
        const UiRgb got = Pixel(p.x, p.y);
        EXPECT_TRUE(Near(got, p.want)) << p.what << ": " << got.r << " " << got.g << " " << got.b << " against "
                                       << p.want.r << " " << p.want.g << " " << p.want.b;
    }
    if (HasFailure()) WritePpm("staffroll_600.ppm");
}

} // namespace
