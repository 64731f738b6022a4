// The UI's primitives through OpenGL: a point-sampled sheet sprite, a nine- and a
// 25-slice box, a scissor, a transform at scale 0.5 and the fade's black at alpha 128,
// against an image laid out by hand.
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimStretch.h"
#include "tests/game/ui/gl/UiGlFixture.h"

namespace {

using uigltest::kUiHeight;
using uigltest::kUiWidth;
using uigltest::UiRgb;

class UiGlTest : public uigltest::UiGlFixture {};

TEST_F(UiGlTest, SpritesSliceBoxesScissorTransformAndFadeDrawAsLaidOut) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    ASSERT_NE(list->defaultShader, nullptr);
    ASSERT_NE(list->transformShader, nullptr);
    ASSERT_NE(list->transformMatReg, 0u);
    for (auto* shader : list->pixelShaders) ASSERT_NE(shader, nullptr);

    // 1. Common sprite 41 (96 x 96) at twice its size, point-sampled: output (16, 16)
    //    to (208, 208), each texel two by two pixels.
    CPrimSprt sprite;
    sprite.SetSpriteRect(&CommonSpriteTable(true)[41], sheet, {48.0f, 48.0f}, {576.0f, 576.0f});
    // 2. A nine-slice box of common sprite 141 (192 x 120) cut 16 | 160 | 16 by
    //    16 | 88 | 16, its borders at one texel a pixel: output (240, 16) to (400, 136).
    CPrimStretch9 nine;
    nine.SetSprite(&CommonSpriteTable(true)[141], sheet);
    nine.left = nine.right = nine.top = nine.bottom = 16.0f;
    nine.center = 160.0f;
    nine.middle = 88.0f;
    nine.sheetWidth = nine.sheetHeight = 1024.0f;
    nine.capScale = 3.0f;
    nine.rect[0] = 720.0f;
    nine.rect[1] = 48.0f;
    nine.rect[2] = 1200.0f;
    nine.rect[3] = 408.0f;
    // 3. An untextured 25-slice box, columns and rows of 10 at three units each: output
    //    (420, 20) to (620, 130), inner columns of 60 pixels, inner rows of 30; its centre
    //    cell at half alpha over black.
    CPrimStretch25 boxes;
    boxes.SetPixelShader(kPixelShaderColor);
    for (int i = 0; i < 5; ++i) boxes.columns[i] = boxes.rows[i] = 10.0f;
    boxes.capScale = 3.0f;
    boxes.rect[0] = 1260.0f;
    boxes.rect[1] = 60.0f;
    boxes.rect[2] = 1860.0f;
    boxes.rect[3] = 390.0f;
    boxes.color = {200, 0, 0, 255};
    for (std::uint8_t& a : boxes.cornerAlpha[12]) a = 128;
    // 4. A band of green under a scissor rectangle: only output (20, 220) to (220, 300).
    struct alignas(8) ScissorBlock {
        CPrimScissor on;
        CPrimQuad band;
        CPrimScissor off;
    } clip;
    clip.on.enabled = 1;
    clip.on.x = 60;
    clip.on.y = 660;
    clip.on.width = 600;
    clip.on.height = 240;
    clip.band.SetPixelShader(kPixelShaderColor);
    const float band[8] = {0, 600, 1920, 600, 0, 960, 1920, 960};
    for (int i = 0; i < 8; ++i) clip.band.corners[i] = band[i];
    for (Rgba8& c : clip.band.colors) c = {0, 220, 0, 255};
    // 5. A blue rectangle of output (320, 200) to (640, 360) through a transform at scale
    //    0.5 about the centre: it lands on (320, 190) to (480, 270).
    struct alignas(8) TransformBlock {
        CPrimVSTrans2D enter;
        CPrimSprt blue;
        CPrimVSTrans2D exit;
    } shrink;
    shrink.enter.enabled = 1;
    shrink.enter.scale = 0.5f;
    shrink.blue.SetPixelShader(kPixelShaderColor);
    shrink.blue.rect[0] = 960.0f;
    shrink.blue.rect[1] = 600.0f;
    shrink.blue.rect[2] = 1920.0f;
    shrink.blue.rect[3] = 1080.0f;
    shrink.blue.color = {0, 0, 240, 255};
    // 6. The fade's black at alpha 128 over everything.
    CPrimSprt fade;
    fade.SetPixelShader(kPixelShaderColor);
    fade.SetDepthFunc(0);
    fade.rect[2] = 1920.0f;
    fade.rect[3] = 1080.0f;
    fade.color = {0, 0, 0, 128};

    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->Add(sprite, 0);
    list->Add(nine, 0);
    list->Add(boxes, 0);
    list->Add(clip, 0);
    list->Add(shrink, 0);
    list->Add(fade, 0);
    list->DrawLayer(0);
    Present();
    ASSERT_EQ(shown.width, static_cast<std::uint32_t>(kUiWidth));
    ASSERT_EQ(shown.height, static_cast<std::uint32_t>(kUiHeight));

    // The image before the fade, by hand; then every pixel times (1 - 128 / 255).
    std::vector<UiRgb> expected(kUiWidth * kUiHeight, UiRgb{0, 0, 0});
    auto fill = [&](int l, int t, int r, int b, UiRgb c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) expected[y * kUiWidth + x] = c;
    };
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 192; ++x) {
            bool opaque = false;
            const UiRgb t = SheetTexel(41, static_cast<std::uint32_t>(x / 2), static_cast<std::uint32_t>(y / 2), &opaque);
            if (opaque) expected[(16 + y) * kUiWidth + 16 + x] = t;
        }
    }
    // The nine-slice box: rows at one texel a pixel; its 16-pixel side columns show the
    // sprite's side texels, the stretched middle the sprite's inside column 96.
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            const int u = x < 16 ? x : (x >= 144 ? x + 32 : 96);
            bool texelOpaque = false;
            const UiRgb t =
                SheetTexel(141, static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(y), &texelOpaque);
            if (texelOpaque) expected[(16 + y) * kUiWidth + 240 + x] = t;
        }
    }
    fill(420, 20, 620, 130, UiRgb{Written(200), 0, 0});
    fill(490, 60, 550, 90, UiRgb{Written(200.0 * 128.0 / 255.0), 0, 0}); // at alpha 128 over black
    fill(20, 220, 220, 300, UiRgb{0, Written(220), 0});
    fill(320, 190, 480, 270, UiRgb{0, 0, Written(240)});
    for (UiRgb& c : expected) c = {Faded(c.r), Faded(c.g), Faded(c.b)};

    // Within the tolerance per channel, with at most two rows' worth of pixels beyond it
    // (the rasteriser's edges).
    CompareImage(expected, 2 * kUiWidth);
    struct Probe {
        const char* what;
        int x, y;
    } probes[] = {{"sprite inside", 112, 112}, {"sprite edge", 20, 112}, {"box border", 243, 60},
                  {"box middle", 320, 76},     {"25-slice centre", 520, 75}, {"25-slice border", 425, 75},
                  {"scissored band", 120, 260}, {"outside the scissor", 300, 260}, {"shrunk blue", 400, 230},
                  {"beside the shrunk blue", 500, 230}};
    for (const Probe& p : probes) ExpectProbe(p.what, p.x, p.y, expected);
    if (HasFailure()) WritePpm("ui.ppm");
}

} // namespace
