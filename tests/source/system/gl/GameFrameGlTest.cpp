// The game's frame through the OpenGL backend, off-screen on the software rasteriser:
// a 640 x 360 back buffer shown full screen on a 640 x 480 (4:3) screen, so the 16:9
// main target is copied into a band with black bars above and below. The expected
// image is laid out by hand below; probes name the rows that carry the letterbox.
#include "tests/platform/gpu/gl/GlRequired.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/Memory.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/gpu/gl/GlBackend.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"
#include "source/system/WorkTexManager.h"
#include "tests/source/system/GameGraphicsFixture.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kFrameWidth = 640, kFrameHeight = 360;

struct FrameRgb {
    std::uint8_t r, g, b;
};
constexpr FrameRgb kFrameBlack{0, 0, 0}, kFrameGreen{0, 255, 0}, kFrameRed{255, 0, 0};

// Rectangles in back-buffer pixels, later ones over earlier ones. The band starts at
// t = (480 - 640 x 0.5625) x 0.5 x (360 / 480) = 45 and ends at 360 - 45 = 315; the main
// target's rows 60 and 300 land on 45 + 60 x 0.75 = 90 and 45 + 300 x 0.75 = 270. Every
// edge falls between texel rows, so filtering leaves each pixel one colour.
struct FrameRect {
    int left, top, right, bottom;
    FrameRgb color;
};
constexpr FrameRect kExpectedFrame[] = {
    {0, 0, 640, 360, kFrameBlack},
    {0, 45, 640, 315, kFrameGreen},
    {160, 90, 480, 270, kFrameRed},
};

std::vector<FrameRgb> ExpectedFrameImage() {
    std::vector<FrameRgb> image(kFrameWidth * kFrameHeight);
    for (const FrameRect& r : kExpectedFrame) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) image[y * kFrameWidth + x] = r.color;
        }
    }
    return image;
}

// The shown image for a failed comparison, next to the test's scratch files.
void WriteFramePpm(const std::string& path, const plat::GlBackend::Presented& shown) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%u %u\n255\n", shown.width, shown.height);
    for (std::uint32_t y = 0; y < shown.height; ++y) {
        for (std::uint32_t x = 0; x < shown.width; ++x) {
            const std::uint8_t* p = shown.image.data() + y * shown.rowPitch + x * 4;
            const std::uint8_t rgb[3] = {p[2], p[1], p[0]};
            std::fwrite(rgb, 1, 3, file);
        }
    }
    std::fclose(file);
}

class GameFrameGl : public gamegfxtest::GameGraphicsFixture {
protected:
    void SetUp() override {
        setenv("OVT_GPU", "gl", 1);
        GameGraphicsFixture::SetUp();
        plat::HeadlessSetScreenSize(640, 480);
        MakeWindow();
        savedResolution = GetResolutionIndex();
    }
    void TearDown() override {
        GameSettings().Set(SettingId::Resolution, savedResolution);
        GameGraphicsFixture::TearDown();
        unsetenv("OVT_GPU");
    }

    // Colour rectangles through the built-in colour program (slot 0).
    void FillRect(fzgl::CDX11GraphicsDevice& device, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                  std::uint32_t color) {
        const std::int32_t screen[4] = {l, t, r, b};
        const float uv[4] = {0, 0, 1, 1};
        device.DrawRect2DInt(screen, uv, color, 0.0f);
    }
    void SelectColorProgram(fzgl::CDX11GraphicsDevice& device) {
        std::uint32_t* p = device.Reserve(3);
        ASSERT_NE(p, nullptr);
        p[0] = fzgl::GfxWord(fzgl::kGfxSet2DPixelShader, 0);
        p[1] = p[2] = 0;
        device.Commit(p + 3);
        device.m_states.pixelShader2DIndex = 0;
    }

    std::uint32_t savedResolution = 0;
};

TEST_F(GameFrameGl, MainTargetIsCopiedLetterboxedAndPresented) {
    ASSERT_TRUE(CreateGameGraphicsDevice());
    plat::GlBackend* backend = GameGlBackend();
    if (!backend) OVT_GL_CONTEXT_MISSING("the run log says why");
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->ViewportConstant(), 0u) << "the built-in 2D programs were made at reset";
    WorkTexManager::Create();
    GameSettings().Set(SettingId::Resolution, 0);
    ASSERT_TRUE(ToggleFullScreen());
    ASSERT_FALSE(GameWindow().windowed);
    ASSERT_EQ(device->PresentParameters().width, 640u);
    backend->Drain(); // the switch's black frame is shown first

    // Cleared black, a green rectangle over the whole target, a red one inside.
    ASSERT_TRUE(BeginSceneRender(1, 0xFF000000u, 1.0f, 0));
    ASSERT_TRUE(device->Begin2D());
    SelectColorProgram(*device);
    FillRect(*device, 0, 0, 640, 360, 0xFF00FF00u);
    FillRect(*device, 160, 60, 480, 300, 0xFF0000FFu);
    device->End2D();
    EndSceneRender();
    const std::uint64_t before = backend->PresentCount();
    PresentGameFrame();
    backend->Drain();
    ASSERT_EQ(backend->PresentCount(), before + 1);
    EXPECT_FALSE(gamegfxtest::g_graphicsQuit);

    const plat::GlBackend::Presented shown = backend->LastPresent();
    ASSERT_EQ(shown.width, static_cast<std::uint32_t>(kFrameWidth));
    ASSERT_EQ(shown.height, static_cast<std::uint32_t>(kFrameHeight));
    ASSERT_GE(shown.image.size(), static_cast<std::size_t>(shown.rowPitch) * kFrameHeight);
    // The back buffer is blue, green, red, alpha in memory.
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = shown.image.data() + y * shown.rowPitch + x * 4;
        return FrameRgb{p[2], p[1], p[0]};
    };
    auto near = [](FrameRgb a, FrameRgb b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    };

    struct Probe {
        const char* what;
        int x, y;
        FrameRgb color;
    };
    const Probe probes[] = {
        {"top bar", 320, 0, kFrameBlack},          {"last row of the top bar", 320, 44, kFrameBlack},
        {"first band row", 20, 45, kFrameGreen},   {"last band row", 20, 314, kFrameGreen},
        {"first row of the bottom bar", 20, 315, kFrameBlack}, {"bottom bar", 620, 359, kFrameBlack},
        {"above the red rectangle", 320, 89, kFrameGreen},     {"its first row", 320, 90, kFrameRed},
        {"its last row", 320, 269, kFrameRed},                 {"below it", 320, 270, kFrameGreen},
        {"left of it", 159, 180, kFrameGreen},                 {"its first column", 160, 180, kFrameRed},
        {"its last column", 479, 180, kFrameRed},              {"right of it", 480, 180, kFrameGreen},
    };
    for (const Probe& probe : probes) {
        const FrameRgb got = pixel(probe.x, probe.y);
        EXPECT_TRUE(near(got, probe.color, 2))
            << probe.what << " (" << probe.x << ", " << probe.y << "): " << int(got.r) << " " << int(got.g) << " "
            << int(got.b);
    }

    // The whole image: within 2 per channel (the rasteriser's rounding), with at most
    // one row's worth of pixels beyond that.
    const std::vector<FrameRgb> expected = ExpectedFrameImage();
    int differing = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            if (!near(pixel(x, y), expected[y * kFrameWidth + x], 2)) ++differing;
        }
    }
    EXPECT_LE(differing, kFrameWidth);
    if (HasFailure()) {
        const std::string path = fixtures::MakeScratchFolder("game_frame_gl") + "/shown.ppm";
        WriteFramePpm(path, shown);
        ADD_FAILURE() << "the shown frame is in " << path;
    }
}

} // namespace
