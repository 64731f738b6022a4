// The material detail view through OpenGL at 640 x 360 with the generated common
// sheet: its frame and its text box show their sprites' insides where the view puts
// them, and nothing lies outside the frame.
#include "game/ui/menu/ItemDetail.h"
#include "tests/game/ui/gl/UiGlFixture.h"

#include <memory>

namespace {

using uigltest::UiRgb;

class DetailViewGlTest : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        CommonSheet = nullptr;
        UiGlFixture::TearDown();
    }
    // The middle texel of a common sprite, as the generator painted it.
    UiRgb Inside(std::int32_t number) const {
        const SpriteDef& d = GetCommonSpriteDef(number);
        bool opaque = false;
        const UiRgb c = SheetTexel(number, d.w / 2u, d.h / 2u, &opaque);
        EXPECT_TRUE(opaque) << number;
        return c;
    }
};

TEST_F(DetailViewGlTest, TheMaterialViewShowsItsFrameAndTextBoxWhereItStands) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    CommonSheet = sheet;
    auto view = std::make_unique<SMaterialDetailRecord>();
    view->pos[0] = 624.0f;
    view->pos[1] = 132.0f;
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->SetDefaultLayer(0);
    view->panel.Draw(*view);
    list->ClearDefaultLayer();
    list->DrawLayer(0);
    Present();
    // A pixel is three virtual units. Virtual (1000, 600): inside the frame (624..1296 x
    // 132..844), clear of its boxes and bars.
    const UiRgb frame = Inside(41), textBox = Inside(5);
    ASSERT_FALSE(Near(frame, UiRgb{0, 0, 0}) || Near(textBox, UiRgb{0, 0, 0})) << "told apart from the clear colour";
    EXPECT_TRUE(Near(Pixel(333, 200), frame))
        << Pixel(333, 200).r << " " << Pixel(333, 200).g << " " << Pixel(333, 200).b << " against " << frame.r << " "
        << frame.g << " " << frame.b;
    // Virtual (960, 744): the middle of the text box (656..1264 x 680..804).
    EXPECT_TRUE(Near(Pixel(320, 248), textBox))
        << Pixel(320, 248).r << " " << Pixel(320, 248).g << " " << Pixel(320, 248).b << " against " << textBox.r
        << " " << textBox.g << " " << textBox.b;
    // Virtual (450, 450) and (1350, 450): left and right of the frame.
    EXPECT_TRUE(Near(Pixel(150, 150), UiRgb{0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(450, 150), UiRgb{0, 0, 0}));
    if (HasFailure()) WritePpm("material_detail.ppm");
}

} // namespace
