// The still of the last frame through OpenGL at 640 x 360: a frame drawn and shown,
// copied into the capture texture, survives the next frame's clear and comes back as a
// sprite, modulated by the sprite's colour (the battle pause's dim overlay).
#include "tests/game/ui/gl/UiGlFixture.h"

namespace {

using uigltest::UiRgb;

class CaptureLastFrameGl : public uigltest::UiGlFixture {};

TEST_F(CaptureLastFrameGl, TheLastFrameComesBackFromTheCaptureTextureUnderTheSpritesColour) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    // The frame: left half a red, right half a blue, over black.
    struct alignas(8) Halves {
        CPrimSprt left, right;
    } halves;
    const Rgba8 left{200, 60, 30, 255}, right{40, 120, 220, 255};
    for (CPrimSprt* half : {&halves.left, &halves.right}) {
        half->SetPixelShader(kPixelShaderColor);
        half->rect[1] = 0.0f;
        half->rect[3] = 1080.0f;
    }
    halves.left.rect[2] = halves.right.rect[0] = 960.0f;
    halves.right.rect[2] = 1920.0f;
    halves.left.color = left;
    halves.right.color = right;
    ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
    list->Add(halves, 0);
    list->DrawLayer(0);
    Present();
    ASSERT_TRUE(CaptureLastFrame());

    // The next frame clears to black and shows the still, once white (as it was) and
    // once under a dark tint. The tint multiplies the linear colour bytes.
    ASSERT_NE(GetCaptureTexture(), nullptr);
    const float screen[4] = {0.0f, 0.0f, 1920.0f, 1080.0f}, whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (const Rgba8 tint : {Rgba8{255, 255, 255, 255}, Rgba8{0x60, 0x4D, 0x34, 255}}) {
        SCOPED_TRACE(tint.r);
        CPrimSprt still;
        still.SetPicture(GetCaptureTexture(), screen, whole, 255);
        still.color = tint;
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->Add(still, 0);
        list->DrawLayer(0);
        list->ResetQueue();
        Present();
        for (const auto& [x, y, c] : {std::tuple{40, 40, left}, std::tuple{300, 330, left}, std::tuple{340, 20, right},
                                      std::tuple{620, 340, right}}) {
            const UiRgb got = Pixel(x, y);
            const UiRgb want{Written(c.r * tint.r / 255.0), Written(c.g * tint.g / 255.0), Written(c.b * tint.b / 255.0)};
            EXPECT_TRUE(Near(got, want)) << x << "," << y << ": " << got.r << " " << got.g << " " << got.b << " against "
                                         << want.r << " " << want.g << " " << want.b;
        }
    }
    if (HasFailure()) WritePpm("capture_last_frame.ppm");
}

} // namespace
