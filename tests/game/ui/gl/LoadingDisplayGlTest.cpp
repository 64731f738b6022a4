// The loading display through OpenGL at 640 x 360, against golden images kept beside
// this test: the icon in its three styles, and the full loading screen over a movie
// picture (the generated second opening picture, whose flat colours are known) with
// its bar at 40 %.
#include "game/action/model/ModelRscManagers.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/text/CommonSheet.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "game/ui/prim/UIServices.h"
#include "tools/datagen/FlatCanvas.h"
#include "tools/datagen/OpeningPictureWriter.h"

namespace {

using uigltest::UiRgb;

// The movie picture the loading screen shows: a texture list of the test's.
class GlLoadingMovie final : public ILoadingMovieSource {
public:
    TextureHandle GetVideoTexture() override { return TextureOfList(picture, 0); }
    void GetTexCoords(float uv[4]) override {
        const float coords[4] = {0.0f, 0.0f, 1920.0f / 2048.0f, 1080.0f / 2048.0f};
        for (int i = 0; i < 4; ++i) uv[i] = coords[i];
    }
    void PlatformUpdate() override {}
    TextureList* picture = nullptr;
};

class LoadingDisplayGl : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        DestroyLoadingDisplay();
        SetLoadingMovieSource(nullptr);
        ReleaseTexture(&movie.picture);
        CommonSheet = nullptr;
        UiGlFixture::TearDown();
    }
    // Draws the display's window as the frame's 2D pass does, on layer 0.
    void DrawDisplay(CUILoadingDisp& display) {
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->SetDefaultLayer(0);
        display.DrawMain();
        list->DrawLayer(0);
        list->ClearDefaultLayer();
        list->ResetQueue();
        Present();
    }
    // A painted colour as the target shows it: texels of the sRGB picture come out as
    // painted through an sRGB target, decoded to linear otherwise.
    int Shown(std::uint8_t painted) const {
        return srgb ? painted : static_cast<int>(std::lround(SrgbDecode(painted / 255.0) * 255.0));
    }
    UiRgb ShownColour(const std::uint8_t c[4]) const { return {Shown(c[0]), Shown(c[1]), Shown(c[2])}; }

    GlLoadingMovie movie;
};

TEST_F(LoadingDisplayGl, TheIconInEachStyleAndTheLoadingScreenAtFortyPercent) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    PointSampleSheet();
    CommonSheet = sheet;
    CreateLoadingDisplay();
    CUILoadingDisp* display = CUILoadingDisp::Get();
    ASSERT_NE(display, nullptr);
    // The icon's animation at a fixed second; each style its own image. It sits in the
    // lower right corner only: the top half stays black.
    for (std::int32_t style = 0; style < 3; ++style) {
        display->Show(style, true, false);
        display->elapsed = 0.5f;
        DrawDisplay(*display);
        const std::string name = "loading_icon" + std::to_string(style);
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, name.c_str(), 16u);
        EXPECT_TRUE(Near(Pixel(320, 90), UiRgb{0, 0, 0})) << style;
        int lit = 0;
        for (int y = 300; y < 360; ++y)
            for (int x = 540; x < 640; ++x) lit += Pixel(x, y).r + Pixel(x, y).g + Pixel(x, y).b > 60;
        EXPECT_GT(lit, 20) << style << ": the icon shows";
    }

    const std::vector<std::uint8_t> picture = datagen::OpeningSecondPictureFile(0);
    movie.picture = CreateTexContextFromMemory(picture.data(), picture.size());
    ASSERT_NE(movie.picture, nullptr);
    SetLoadingMovieSource(&movie);
    display->Show(3, true, true);
    display->displayedProgress = 4000;
    display->slideTimer = 0.0f;
    display->elapsed = 0.5f;
    DrawDisplay(*display);
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "loading_screen", 64u);
    // The picture fills the screen one texel in three: the field, the band (virtual rows
    // 640..759) and the first language mark (96..191 both ways) above the bar.
    const struct {
        const char* what;
        int x, y;
        const std::uint8_t* colour;
    } probes[] = {
        {"field", 320, 120, datagen::kOpeningFieldColor},
        {"band", 320, 230, datagen::kOpeningBandColor},
        {"mark", 48, 48, datagen::kOpeningMarkColor},
        {"field right of the mark", 80, 48, datagen::kOpeningFieldColor},
    };
    for (const auto& p : probes) {
        const UiRgb got = Pixel(p.x, p.y), want = ShownColour(p.colour);
        EXPECT_TRUE(Near(got, want)) << p.what << ": " << got.r << " " << got.g << " " << got.b << " against "
                                     << want.r << " " << want.g << " " << want.b;
    }
    if (HasFailure()) WritePpm("loading_screen.ppm");
}

// A picture drawn into the capture texture is what the loading display shows without a
// movie: a 2048 x 1024 picture holds its image in the top-left 1280 x 720 (painted
// green; the rest red), which then fills the whole screen.
TEST_F(LoadingDisplayGl, APictureDrawnIntoTheCaptureTextureIsTheLoadingScreensPicture) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    datagen::FlatCanvas canvas(2048, 1024);
    const std::uint8_t red[4] = {200, 40, 40, 255}, green[4] = {40, 200, 60, 255};
    canvas.Fill(0, 0, 2048, 1024, red);
    canvas.Fill(0, 0, 1280, 720, green);
    const std::vector<std::uint8_t> file = datagen::FlatTextureFile(canvas);
    TextureList* picture = CreateTexContextFromMemory(file.data(), file.size());
    ASSERT_NE(picture, nullptr);
    DrawPictureToCaptureTexture(TextureOfList(picture, 0), 2048, 1024, true);
    ReleaseTexture(&picture);
    PointSampleSheet();
    CommonSheet = sheet;
    CreateLoadingDisplay();
    CUILoadingDisp* display = CUILoadingDisp::Get();
    ASSERT_NE(display, nullptr);
    display->Show(3, true, false);
    display->elapsed = 0.5f;
    DrawDisplay(*display);
    for (const auto& [x, y] : {std::pair{8, 8}, std::pair{632, 8}, std::pair{320, 120}, std::pair{632, 200}}) {
        const UiRgb got = Pixel(x, y), want = ShownColour(green);
        EXPECT_TRUE(Near(got, want)) << x << "," << y << ": " << got.r << " " << got.g << " " << got.b;
    }
    if (HasFailure()) WritePpm("capture_picture.ppm");
}

} // namespace
