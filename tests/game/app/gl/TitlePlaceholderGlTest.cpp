// The title's placeholder screen half-way through its fade-in, as the program draws
// it: its picture queued in the frame's step, the screen fade queued by the frame's
// 2D pass, layers 0 and 1 drawn in the scene, presented through OpenGL at 640 x 360
// and compared with an image laid out by hand.
#include "game/app/PlaceholderFrame.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/prim/UIColor.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/gl/UiGlFixture.h"

namespace {

using uigltest::kUiHeight;
using uigltest::kUiWidth;
using uigltest::UiRgb;

class TitlePlaceholderGl : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        CommonSheet = nullptr;
        CScreenFade::Destroy();
        UiGlFixture::TearDown();
    }
};

TEST_F(TitlePlaceholderGl, HalfFadedInItShowsItsPlateUnderTheFadesBlack) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    CommonSheet = sheet;
    CScreenFade* fade = CScreenFade::Create();
    ASSERT_NE(fade, nullptr);
    SetFrameStep(1);
    // The screen before it left the picture covered.
    fade->StartFade(CScreenFade::kFadeOut, 0.0f, CScreenFade::kBlackPreset);
    CPlaceholderFrame frame(30);
    // Eight steps into the fade-in of 15 frames and a tail of 3: 10 frames left, the
    // black at trunc(7 / 15 x 255) = 119.
    for (int step = 0; step < 9; ++step) {
        fade->Update();
        frame.Update();
    }
    ASSERT_EQ(fade->AlphaA(), 119u);
    frame.PostUpdate();
    frame.Draw2D();
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->DrawLayer(0);
    list->DrawLayer(1);
    Present();
    ASSERT_EQ(shown.width, static_cast<std::uint32_t>(kUiWidth));

    std::vector<UiRgb> expected(kUiWidth * kUiHeight);
    // The backdrop: UI colours 20 at the top and 66 at the bottom, blended down the rows.
    const Rgba8 top = GetUIColor(20), bottom = GetUIColor(66);
    for (int y = 0; y < kUiHeight; ++y) {
        const double t = (y + 0.5) / kUiHeight;
        const UiRgb c{Written(top.r + (bottom.r - top.r) * t), Written(top.g + (bottom.g - top.g) * t),
                      Written(top.b + (bottom.b - top.b) * t)};
        for (int x = 0; x < kUiWidth; ++x) expected[y * kUiWidth + x] = c;
    }
    // The plate: sprite 141 cut 16 | 8 | 16 both ways at three times, so its 16-pixel
    // borders show texels one to one, over (160, 100) to (480, 260).
    const auto plateTexel = [](int p, int size) { return p < 16 ? p : (p >= size - 16 ? 24 + p - (size - 16) : 20); };
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool opaque = false;
            const UiRgb t = SheetTexel(141, static_cast<std::uint32_t>(plateTexel(x, 320)),
                                       static_cast<std::uint32_t>(plateTexel(y, 160)), &opaque);
            if (opaque) expected[(100 + y) * kUiWidth + 160 + x] = t;
        }
    }
    // The emblem: sprite 41 one texel a pixel over (272, 132) to (368, 228).
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            bool opaque = false;
            const UiRgb t = SheetTexel(41, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), &opaque);
            if (opaque) expected[(132 + y) * kUiWidth + 272 + x] = t;
        }
    }
    for (UiRgb& c : expected) c = {Faded(c.r, 119), Faded(c.g, 119), Faded(c.b, 119)};

    // Within 2 per channel, with at most two rows' worth of pixels beyond it.
    CompareImage(expected, 2 * kUiWidth);
    ExpectProbe("backdrop top", 40, 10, expected);
    ExpectProbe("backdrop bottom", 600, 350, expected);
    ExpectProbe("plate light edge", 165, 180, expected);
    ExpectProbe("plate inside", 200, 180, expected);
    ExpectProbe("emblem inside", 320, 180, expected);
    if (HasFailure()) WritePpm("title.ppm");
}

} // namespace
