// The UI's 2D path through the OpenGL backend, off-screen on the software rasteriser,
// at 640 x 360 (the virtual screen at a third): primitives queued on the draw list,
// drawn with the generated UI programs and the generated common sheet, presented and
// compared with an image laid out by hand below.
#include "tests/platform/gpu/gl/GlRequired.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "platform/gpu/gl/GlBackend.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "source/system/WorkTexManager.h"
#include "tests/source/system/GameGraphicsFixture.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/UiShaderWriter.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kUiWidth = 640, kUiHeight = 360;
// Per channel, what the rasteriser's rounding and the blend's may move a pixel.
constexpr int kUiTolerance = 2;

struct UiRgb {
    int r, g, b;
};

class UiGlTest : public gamegfxtest::GameGraphicsFixture {
protected:
    void SetUp() override {
        setenv("OVT_GPU", "gl", 1);
        GameGraphicsFixture::SetUp();
        plat::HeadlessSetScreenSize(kUiWidth, kUiHeight);
        MakeWindow();
        savedResolution = GetResolutionIndex();
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
    }
    void TearDown() override {
        ReleaseTexture(&sheet);
        CPrimDrawList::Destroy();
        GameSettings().Set(SettingId::Resolution, savedResolution);
        GameGraphicsFixture::TearDown();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
        unsetenv("OVT_GPU");
    }

    // The device at 640 x 360 full screen, the list with the generated programs and
    // the generated Latin sheet, point-sampled.
    bool StartUi() {
        if (!CreateGameGraphicsDevice()) return false;
        backend = GameGlBackend();
        if (!backend) return false;
        WorkTexManager::Create();
        GameSettings().Set(SettingId::Resolution, 0);
        if (!ToggleFullScreen()) return false;
        backend->Drain();
        list = CPrimDrawList::Create();
        if (!list) return false;
        const std::vector<std::uint8_t> shaders = datagen::UiShaderFile();
        list->LoadShaderFile(shaders.data(), shaders.size());
        datagen::SheetLayout layout;
        std::string error;
        if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/common.txt", false, &layout, error))
            return false;
        srgb = ProbeSrgbTarget();
        sheetBytes = datagen::CommonSheetFile(layout, srgb);
        texture0 = datagen::CommonSheetPixels(layout, 0);
        sheet = CreateTextureFromMemory(sheetBytes.data(), sheetBytes.size());
        if (!sheet) return false;
        for (std::uint32_t i = 0; i < sheet->m_count; ++i) {
            fzgl::S_TEXTURE_BINDING* t = sheet->Slot(i);
            t->m_samplerWord = (t->m_samplerWord & ~0xFFFFull) | FilterSamplerBits(t->m_samplerWord & 0xFFFFu, 3);
        }
        return true;
    }

    // Whether the target encodes to sRGB: a grey of 128 drawn as it is shows about 188
    // through an sRGB target. The sheet's sRGB bit then follows, so texels show as
    // painted either way, while vertex colours (stored gamma-expanded) are encoded.
    bool ProbeSrgbTarget() {
        CPrimSprt grey;
        grey.SetPixelShader(kPixelShaderColor);
        grey.rect[2] = 1920.0f;
        grey.rect[3] = 1080.0f;
        grey.color = {128, 128, 128, 255};
        if (!BeginSceneRender(15, 0xFF000000u, 1.0f, 0)) return false;
        list->Add(grey, 0);
        list->DrawLayer(0);
        Present();
        return Pixel(320, 180).r > 160;
    }
    // What a colour byte the shader writes shows as, and the fade's black at alpha 128
    // over a shown value: blending happens on linear values in an sRGB target.
    static double SrgbEncode(double linear) {
        return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    }
    static double SrgbDecode(double shown) {
        return shown <= 0.04045 ? shown / 12.92 : std::pow((shown + 0.055) / 1.055, 2.4);
    }
    int Written(double value) const { return static_cast<int>(std::lround((srgb ? SrgbEncode(value / 255.0) * 255.0 : value))); }
    int Faded(int shown) const {
        const double keep = 127.0 / 255.0;
        if (!srgb) return static_cast<int>(std::lround(shown * keep));
        return static_cast<int>(std::lround(SrgbEncode(SrgbDecode(shown / 255.0) * keep) * 255.0));
    }

    // The texel (u, v) of common sprite `number` of texture 0 as the generator painted it.
    UiRgb SheetTexel(std::int32_t number, std::uint32_t u, std::uint32_t v, bool* opaque) const {
        const SpriteDef& d = CommonSpriteTable(true)[number];
        const std::uint8_t* p = texture0.data() + (std::size_t{d.y + v} * 1024 + d.x + u) * 4;
        *opaque = p[3] != 0;
        return {p[0], p[1], p[2]};
    }

    void Present() {
        EndSceneRender();
        PresentGameFrame();
        backend->Drain();
        shown = backend->LastPresent();
    }
    UiRgb Pixel(int x, int y) const {
        const std::uint8_t* p = shown.image.data() + y * shown.rowPitch + x * 4;
        return {p[2], p[1], p[0]};
    }
    static bool Near(UiRgb a, UiRgb b) {
        return std::abs(a.r - b.r) <= kUiTolerance && std::abs(a.g - b.g) <= kUiTolerance &&
               std::abs(a.b - b.b) <= kUiTolerance;
    }
    void WritePpm(const char* name) const {
        const std::string path = fixtures::MakeScratchFolder("ui_gl") + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return;
        std::fprintf(file, "P6\n%u %u\n255\n", shown.width, shown.height);
        for (std::uint32_t y = 0; y < shown.height; ++y) {
            for (std::uint32_t x = 0; x < shown.width; ++x) {
                const UiRgb c = Pixel(static_cast<int>(x), static_cast<int>(y));
                const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                             static_cast<std::uint8_t>(c.b)};
                std::fwrite(rgb, 1, 3, file);
            }
        }
        std::fclose(file);
        ADD_FAILURE() << "the shown frame is in " << path;
    }

    std::uint32_t savedResolution = 0;
    plat::GlBackend* backend = nullptr;
    bool srgb = false;
    CPrimDrawList* list = nullptr;
    TextureList* sheet = nullptr;
    std::vector<std::uint8_t> sheetBytes, texture0;
    plat::GlBackend::Presented shown;
};

TEST_F(UiGlTest, SpritesSliceBoxesScissorTransformAndFadeDrawAsLaidOut) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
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
    int differing = 0;
    for (int y = 0; y < kUiHeight; ++y) {
        for (int x = 0; x < kUiWidth; ++x) {
            if (!Near(Pixel(x, y), expected[y * kUiWidth + x])) ++differing;
        }
    }
    EXPECT_LE(differing, 2 * kUiWidth);
    struct Probe {
        const char* what;
        int x, y;
    } probes[] = {{"sprite inside", 112, 112}, {"sprite edge", 20, 112}, {"box border", 243, 60},
                  {"box middle", 320, 76},     {"25-slice centre", 520, 75}, {"25-slice border", 425, 75},
                  {"scissored band", 120, 260}, {"outside the scissor", 300, 260}, {"shrunk blue", 400, 230},
                  {"beside the shrunk blue", 500, 230}};
    for (const Probe& p : probes) {
        const UiRgb got = Pixel(p.x, p.y), want = expected[p.y * kUiWidth + p.x];
        EXPECT_TRUE(Near(got, want)) << p.what << " (" << p.x << ", " << p.y << "): " << got.r << " " << got.g << " "
                                     << got.b << " against " << want.r << " " << want.g << " " << want.b;
    }
    if (HasFailure()) WritePpm("ui.ppm");
}

} // namespace
