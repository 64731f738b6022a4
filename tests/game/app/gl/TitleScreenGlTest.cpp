// The title and the opening's pictures through OpenGL at 640 x 360, against golden
// images kept beside this test: the title with fixed clocks over its generated sheet
// and pictures, the first opening picture half faded in, the second one shown, and
// the fade frame's white at a quarter second. Probes check the flat colours of the art
// where nothing is blended over them.
#include "game/action/model/ModelRscManagers.h"
#include "game/app/OpeningFrames.h"
#include "game/app/TitleFrame.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/OpeningPictureWriter.h"
#include "tools/datagen/TitleScreenWriter.h"

namespace {

using uigltest::UiRgb;

TextureList* GlTitleLoad(std::uint32_t fileId) {
    std::vector<std::uint8_t> bytes;
    if (fileId == kTitleSheetFileId) bytes = datagen::TitleSheetFile(0);
    else if (fileId >= kTitleFirstPictureId && fileId < kTitleFirstPictureId + kTitlePictures)
        bytes = datagen::TitlePictureFile(fileId - kTitleFirstPictureId);
    return bytes.empty() ? nullptr : CreateTexContextFromMemory(bytes.data(), bytes.size());
}
constexpr STitleTextureOps kGlTitleOps{GlTitleLoad, ReleaseTexture};

class TitleScreenGl : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        ReleaseTitleTextures();
        SetTitleTextureOps(nullptr);
        for (TextureList*& t : pictures) ReleaseTexture(&t);
        SetFrameStep(1);
        UiGlFixture::TearDown();
    }
    // Draws what the frame queued without a layer, as its draw pass does.
    void DrawNoLayer() {
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->DrawLayer(CPrimDrawList::kNoLayer);
        list->ResetQueue();
        Present();
    }
    int Shown(std::uint8_t painted) const {
        return srgb ? painted : static_cast<int>(std::lround(SrgbDecode(painted / 255.0) * 255.0));
    }
    UiRgb ShownColour(const std::uint8_t c[4]) const { return {Shown(c[0]), Shown(c[1]), Shown(c[2])}; }
    void Probe(const char* what, int x, int y, UiRgb want) {
        const UiRgb got = Pixel(x, y);
        EXPECT_TRUE(Near(got, want)) << what << " (" << x << ", " << y << "): " << got.r << " " << got.g << " "
                                     << got.b << " against " << want.r << " " << want.g << " " << want.b;
    }
    TextureList* Texture(const std::vector<std::uint8_t>& bytes) {
        TextureList* t = CreateTexContextFromMemory(bytes.data(), bytes.size());
        for (TextureList*& slot : pictures) {
            if (!slot) {
                slot = t;
                break;
            }
        }
        return t;
    }

    TextureList* pictures[4] = {};
};

TEST_F(TitleScreenGl, TheTitleWithFixedClocks) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    SetTitleTextureOps(&kGlTitleOps);
    LoadTitleTextures();
    ASSERT_TRUE(IsTitleLoaded());
    CTitleCreditFrame frame;
    TitleTimers timers;
    timers.driftTime = 5.0f;
    timers.pulseTime = 5.5f;
    timers.crossTime[0] = 1.0f;
    timers.crossTime[1] = 3.0f;
    timers.twinkleTime[0] = 0.4f;
    timers.twinkleTime[1] = 2.0f;
    timers.twinklePeriod[0] = timers.twinklePeriod[1] = 5.0f;
    frame.SetTimers(timers);
    // Without a frame delta the clocks stay where they were set.
    frame.PostUpdate();
    DrawNoLayer();
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "title", 64u);
    // The logo (960 x 200, centred at y 96) and the prompt (640 x 64 around y 918) are
    // drawn last, opaque, their plates in their flat colours beside the lettering.
    Probe("logo", 170, 40, ShownColour(datagen::kTitleLogoColor));
    Probe("prompt", 218, 306, ShownColour(datagen::kTitlePromptColor));
    if (HasFailure()) WritePpm("title.ppm");
}

TEST_F(TitleScreenGl, TheOpeningPicturesAndTheFadeToWhite) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    SetFrameStep(1);
    COpeningPictureFrame frame;
    frame.SetTexture(1, Texture(datagen::OpeningFirstPictureFile()));
    frame.SetTexture(2, Texture(datagen::OpeningSecondPictureFile(0)));
    frame.SetSkippable(true);
    frame.SetPicture(1, false);
    // Sixteen steps: the cover at 1 - 15 / 30, black over the white backdrop.
    for (int i = 0; i < 16; ++i) frame.Step(false);
    ASSERT_NEAR(frame.GetCover(), 0.5f, 1e-4f);
    frame.PostUpdate();
    DrawNoLayer();
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "opening_first", 64u);
    // The plate (1200 x 144 at (360, 468)) and the white around it, both half black.
    const int cover = static_cast<int>(0.5f * 255.0f);
    Probe("white around the plate", 40, 40, UiRgb{Faded(255, cover), Faded(255, cover), Faded(255, cover)});
    const UiRgb plate = ShownColour(datagen::kOpeningPlateColor);
    Probe("plate", 140, 160, UiRgb{Faded(plate.r, cover), Faded(plate.g, cover), Faded(plate.b, cover)});
    const UiRgb bar = ShownColour(datagen::kOpeningBarColor);
    Probe("bar", 320, 180, UiRgb{Faded(bar.r, cover), Faded(bar.g, cover), Faded(bar.b, cover)});
    if (HasFailure()) WritePpm("opening_first.ppm");

    // Skip to picture 2 and let it fade in fully: its field, band and mark show as painted.
    frame.Step(true);
    while (frame.GetPictureIndex() == 1) frame.Step(false);
    while (frame.GetPhase() != COpeningPictureFrame::kHolding) frame.Step(false);
    frame.PostUpdate();
    DrawNoLayer();
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "opening_second", 64u);
    Probe("field", 320, 120, ShownColour(datagen::kOpeningFieldColor));
    Probe("band", 320, 230, ShownColour(datagen::kOpeningBandColor));
    Probe("mark", 48, 48, ShownColour(datagen::kOpeningMarkColor));
    if (HasFailure()) WritePpm("opening_second.ppm");

    // The fade frame a quarter second in: white at alpha 127 over black.
    COpeningFadeFrame fade;
    fade.OnBegin();
    for (int i = 0; i < 15; ++i) fade.Update();
    fade.PostUpdate();
    DrawNoLayer();
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "opening_fade", 16u);
    // White at alpha 127 over black blends to 127 / 255 of full light, as written.
    const int white = Written(127.0);
    Probe("half white", 320, 180, UiRgb{white, white, white});
    if (HasFailure()) WritePpm("opening_fade.ppm");
}

} // namespace
