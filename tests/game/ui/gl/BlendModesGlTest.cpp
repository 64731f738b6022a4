// The thirteen blend modes through OpenGL: an untextured sprite at half alpha and one
// at alpha 0 over a known background, one column a mode, read back against what each
// mode's factors, write mask and alpha test give, worked out by hand below.
#include "tests/game/ui/gl/UiGlFixture.h"

#include <algorithm>

namespace {

using uigltest::UiRgb;

class BlendModesGlTest : public uigltest::UiGlFixture {};

TEST_F(BlendModesGlTest, EachModeBlendsMasksAndTestsAsItsTableRowSays) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    // Linear colour bytes: the background d (alpha 255) and the source s.
    const double d[3] = {40, 120, 160}, s[3] = {200, 60, 30};
    const double a = 128.0 / 255.0; // the source's alpha; the target's stays 1
    struct Mode {
        // The colour of the half-alpha sprite from (s, d); whether one at alpha 0 is
        // discarded (alpha test on) or blended, and what that blend gives.
        double (*half)(double s, double d, double a);
        double (*zero)(double s, double d);
    };
    const auto keep = [](double, double d) { return d; };
    const Mode modes[13] = {
        {[](double s, double d, double a) { return s * a + d * (1 - a); }, keep},           // 0 transparency
        {[](double s, double d, double a) { return std::min(255.0, s * a + d); }, keep},    // 1 additive
        {[](double s, double d, double a) { return std::max(0.0, d - s * a); }, keep},      // 2 d - s
        {[](double s, double, double) { return s; }, keep},                                 // 3 by target alpha 1
        {[](double s, double d, double) { return std::min(255.0, s + d); }, keep},          // 4 s + d by alpha 1
        {[](double s, double, double a) { return s * a; }, [](double, double) { return 0.0; }}, // 5 no test
        {[](double, double d, double) { return d; }, keep},                                 // 6 alpha only
        {[](double, double d, double) { return d; }, keep},                                 // 7 alpha only
        {[](double s, double d, double a) { return s * a + d * (1 - a); }, keep},           // 8 colour only
        {[](double s, double d, double) { return std::min(255.0, s + d); }, keep},          // 9 one / one
        {[](double s, double, double a) { return s * a; }, keep},                           // 10 as 5, tested
        {[](double, double d, double) { return d; }, keep},                                 // 11 nothing
        {[](double s, double d, double) { return s * d / 255.0; }, keep},                   // 12 multiply
    };

    // The background by mode 5 at alpha 255: colour d, target alpha 1.
    CPrimSprt background;
    background.SetPixelShader(kPixelShaderColor);
    background.SetBlendMode(5);
    background.rect[2] = 1920.0f;
    background.rect[3] = 1080.0f;
    background.color = {40, 120, 160, 255};
    // Column m (144 virtual units, 48 pixels): the half-alpha sprite over the top half,
    // the alpha-0 sprite over the bottom half.
    struct alignas(8) Cells {
        CPrimSprt half[13];
        CPrimSprt zero[13];
    } cells;
    for (std::uint32_t m = 0; m < 13; ++m) {
        for (CPrimSprt* c : {&cells.half[m], &cells.zero[m]}) {
            c->SetPixelShader(kPixelShaderColor);
            c->SetBlendMode(m);
            c->rect[0] = 144.0f * m;
            c->rect[2] = 144.0f * m + 144.0f;
        }
        cells.half[m].rect[1] = 0.0f;
        cells.half[m].rect[3] = 540.0f;
        cells.half[m].color = {200, 60, 30, 128};
        cells.zero[m].rect[1] = 540.0f;
        cells.zero[m].rect[3] = 1080.0f;
        cells.zero[m].color = {200, 60, 30, 0};
    }
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->Add(background, 0);
    list->Add(cells, 0);
    list->DrawLayer(0);
    Present();

    for (std::uint32_t m = 0; m < 13; ++m) {
        const int x = static_cast<int>(48 * m + 24);
        const UiRgb gotHalf = ShownPixel(x, 90), gotZero = ShownPixel(x, 270);
        const int wantHalf[3] = {Written(modes[m].half(s[0], d[0], a)), Written(modes[m].half(s[1], d[1], a)),
                                 Written(modes[m].half(s[2], d[2], a))};
        const int wantZero[3] = {Written(modes[m].zero(s[0], d[0])), Written(modes[m].zero(s[1], d[1])),
                                 Written(modes[m].zero(s[2], d[2]))};
        const int gh[3] = {gotHalf.r, gotHalf.g, gotHalf.b}, gz[3] = {gotZero.r, gotZero.g, gotZero.b};
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(gh[c], wantHalf[c], uigltest::kUiTolerance) << "mode " << m << " half alpha, channel " << c;
            EXPECT_NEAR(gz[c], wantZero[c], uigltest::kUiTolerance) << "mode " << m << " alpha 0, channel " << c;
        }
    }
}

} // namespace
