#pragma once
// The UI's 2D path through the OpenGL backend, off-screen on the software rasteriser,
// at 640 x 360 (the virtual screen at a third): a game graphics device shown full
// screen, the draw list with the generated UI programs and the generated common sheet,
// and what the presented image should show, worked out from how an sRGB target
// encodes and blends.
#include "game/action/model/ModelRscManagers.h"
#include "tests/platform/gpu/gl/GlRequired.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "platform/gpu/gl/GlBackend.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/Settings.h"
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
#include <iterator>
#include <string>
#include <vector>

namespace uigltest {


constexpr int kUiWidth = 640, kUiHeight = 360;
// Per channel, what the rasteriser's rounding and the blend's may move a pixel.
constexpr int kUiTolerance = 2;

struct UiRgb {
    int r, g, b;
};

class UiGlFixture : public gamegfxtest::GameGraphicsFixture {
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
        ReleaseTexture(&asianSheet);
        for (TextureList*& own : letteredSheets) ReleaseTexture(&own);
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
        sheet = CreateTexContextFromMemory(sheetBytes.data(), sheetBytes.size());
        // Korean and Chinese read the sheet of their own layout: its table places the
        // pad buttons and the loading ring elsewhere on the wide texture.
        datagen::SheetLayout asian;
        if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/common.txt", true, &asian, error))
            return false;
        const std::vector<std::uint8_t> asianBytes = datagen::CommonSheetFile(asian, srgb, kLanguageKorean);
        asianSheet = CreateTexContextFromMemory(asianBytes.data(), asianBytes.size());
        return sheet != nullptr && asianSheet != nullptr;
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
    // The black of a fade at `alpha` over a shown value.
    int Faded(int shown, int alpha = 128) const {
        const double keep = 1.0 - alpha / 255.0;
        if (!srgb) return static_cast<int>(std::lround(shown * keep));
        return static_cast<int>(std::lround(SrgbEncode(SrgbDecode(shown / 255.0) * keep) * 255.0));
    }

    void PointSampleSheet() {
        for (TextureList* list : {sheet, asianSheet}) {
            for (std::uint32_t i = 0; i < list->m_count; ++i) {
                fzgl::S_TEXTURE_BINDING* t = list->Slot(i);
                t->m_samplerWord = (t->m_samplerWord & ~0xFFFFull) | FilterSamplerBits(t->m_samplerWord & 0xFFFFu, 3);
            }
        }
    }
    // The common sheet the language's table reads.
    TextureList* SheetFor(std::uint32_t language) const {
        return language == kLanguageKorean || language == kLanguageTraditionalChinese ? asianSheet : sheet;
    }
    // The language's own common file, with the cells lettered in its words (the shared
    // sheets above carry English's and Korean's), made when first asked for.
    TextureList* LetteredSheetFor(std::uint32_t language) {
        if (language >= std::size(letteredSheets)) return nullptr;
        if (letteredSheets[language] == nullptr) {
            const bool wide = language == kLanguageKorean || language == kLanguageTraditionalChinese;
            datagen::SheetLayout layout;
            std::string error;
            if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/common.txt", wide, &layout, error))
                return nullptr;
            const std::vector<std::uint8_t> bytes = datagen::CommonSheetFile(layout, srgb, language);
            letteredSheets[language] = CreateTexContextFromMemory(bytes.data(), bytes.size());
        }
        return letteredSheets[language];
    }
    bool CompareImage(const std::vector<UiRgb>& expected, int allowedDiffering) {
        int differing = 0;
        for (int y = 0; y < kUiHeight; ++y) {
            for (int x = 0; x < kUiWidth; ++x) {
                if (!Near(Pixel(x, y), expected[y * kUiWidth + x])) ++differing;
            }
        }
        EXPECT_LE(differing, allowedDiffering);
        return differing <= allowedDiffering;
    }
    void ExpectProbe(const char* what, int x, int y, const std::vector<UiRgb>& expected) {
        const UiRgb got = Pixel(x, y), want = expected[y * kUiWidth + x];
        EXPECT_TRUE(Near(got, want)) << what << " (" << x << ", " << y << "): " << got.r << " " << got.g << " "
                                     << got.b << " against " << want.r << " " << want.g << " " << want.b;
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
public:
    // What the golden comparison reads of the shown frame.
    UiRgb ShownPixel(int x, int y) const { return Pixel(x, y); }
    void WriteShownPpm(const char* name) const { WritePpm(name); }

protected:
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
    TextureList* asianSheet = nullptr;
    TextureList* letteredSheets[7] = {};
    std::vector<std::uint8_t> sheetBytes, texture0;
    plat::GlBackend::Presented shown;
};

} // namespace uigltest
