/*
 * Follows the graphics start-up from creating the device to presenting frames, and then display
 * resets and the depth copy. A window must exist before the device, the work textures come after
 * it, and a frame runs from BeginSceneRender through EndSceneRender to PresentGameFrame. The tests
 * look at the device, the swap chain, the render target nesting and the recorded GPU commands. Two
 * table tests cover the arithmetic alone: the letterbox offset and the choice of a resolution that
 * fits the screen.
 */
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "platform/Memory.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/gpu/GpuDisplay.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"
#include "source/system/SceneRender.h"
#include "source/system/WorkTexManager.h"
#include "tests/source/system/GameGraphicsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Letterbox, TopRowOfTheCopiedMainTarget) {
    struct Case {
        bool windowed;
        std::uint32_t width, height, displayWidth, displayHeight;
        std::int32_t top;
    };
    const Case cases[] = {
        {true, 1280, 720, 1920, 1200, 0},    // 16:9 window: fills the back buffer
        {false, 1920, 1080, 1920, 1200, 54}, // (1200 - 1080) / 2 scaled by 1080 / 1200
        {true, 1920, 1200, 1920, 1080, 60},  // a window taller than 16:9
        {false, 1280, 720, 1366, 768, 0},    // -0.18 cuts towards zero
        {false, 1280, 720, 1280, 1024, 106}, // (1024 - 720) / 2 = 152, times 720 / 1024: 106.875
    };
    for (const Case& c : cases) {
        // Full-screen rows fit a 16:9 picture to the display's width, then convert the bar to rows
        // of the rendered picture. For 1366x768 the picture is 768.375 high, the bar (768 -
        // 768.375) / 2 = -0.1875, times 720 / 768 about -0.18, which becomes 0. The third row is
        // windowed and uses its own size: 1920 wide needs 1080 rows, so (1200 - 1080) / 2 = 60.
        EXPECT_EQ(LetterboxTop(c.windowed, c.width, c.height, c.displayWidth, c.displayHeight), c.top)
            << c.width << "x" << c.height << " on " << c.displayWidth << "x" << c.displayHeight;
    }
}

using gamegfxtest::g_graphicsQuit;
class GameGraphicsTest : public gamegfxtest::GameGraphicsFixture {};

TEST_F(GameGraphicsTest, WithoutAWindowStartUpGoesOnWithoutADevice) {
    // Success here does not mean that a device exists. Callers have to ask HasGraphicsDevice, or
    // heed a false from BeginSceneRender, before they draw.
    EXPECT_TRUE(CreateGameGraphicsDevice());
    EXPECT_FALSE(g_graphicsQuit);
    EXPECT_EQ(fzgl::CDX11GraphicsDevice::GetInstance(), nullptr);
    EXPECT_FALSE(HasGraphicsDevice());
    EXPECT_FALSE(BeginSceneRender(1, 0, 1.0f, 0));
}

TEST_F(GameGraphicsTest, TheFirstCandidateTakesAndFramesAreDrawnThroughTheMainTarget) {
    MakeWindow();
    ASSERT_TRUE(CreateGameGraphicsDevice());
    EXPECT_FALSE(g_graphicsQuit);
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    ASSERT_NE(device, nullptr);
    // The device keeps the retry value of the candidate that was accepted, because later resets
    // pass the same one again.
    EXPECT_EQ(device->PresentParameters().retryValue, 9u);
    EXPECT_EQ(device->PresentParameters().width, 1920u);
    EXPECT_EQ(device->SwapChain()->Desc().bufferCount, 3u);
    // Creating the device also fills in this hook, through which the window code switches the swap
    // chain without knowing the device. It is asserted first because the next line calls it.
    ASSERT_NE(GameWindow().setSwapChainFullScreen, nullptr);
    GameWindow().setSwapChainFullScreen(true);
    EXPECT_TRUE(device->SwapChain()->IsFullscreen());
    GameWindow().setSwapChainFullScreen(false);
    EXPECT_FALSE(device->SwapChain()->IsFullscreen());

    WorkTexManager::Create();
    ASSERT_NE(WorkTexManager::Get(), nullptr);
    ASSERT_NE(WorkTexManager::Get()->MainTarget(), nullptr);
    EXPECT_NE(WorkTexManager::Get()->GetTexture(4), nullptr) << "index 4 reads slot 0";
    EXPECT_EQ(WorkTexManager::Get()->GetTexture(2), nullptr) << "slot 5 waits for a request";
    EXPECT_FALSE(WorkTexManager::Get()->AreOnDemandSlotsReady());
    WorkTexManager::Get()->CreateOnDemandSlots();
    EXPECT_TRUE(WorkTexManager::Get()->AreOnDemandSlotsReady());
    // Creating the on-demand slots does not give every index a texture: index 5 still answers
    // null, so callers must check the result.
    EXPECT_EQ(WorkTexManager::Get()->GetTexture(5), nullptr);

    // The game's frame count runs on across devices and is compared as a difference. The swap
    // chain's count starts with this device, so it is exactly 3 at the end.
    const std::uint64_t before = PresentedGameFrames();
    for (int frame = 0; frame < 3; ++frame) {
        const std::int32_t nesting = RenderTargetNesting();
        // Each successful begin pushes the main target and needs one EndSceneRender to pop it. A
        // failed begin must stop the test here, or the end would have nothing to match.
        ASSERT_TRUE(BeginSceneRender(1, 0xFF204060u, 1.0f, 0));
        EXPECT_EQ(RenderTargetNesting(), nesting + 1) << "the main target is pushed";
        EndSceneRender();
        EXPECT_EQ(RenderTargetNesting(), nesting);
        PresentGameFrame();
    }
    EXPECT_EQ(PresentedGameFrames(), before + 3);
    EXPECT_EQ(device->SwapChain()->PresentCount(), 3u);
}

} // namespace

#include "engine/graphics/BuiltinPrograms.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuNullBackend.h"
#include "source/system/DepthTexManager.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/Settings.h"
#include "tests/engine/graphics/GfxDecoder.h"

#include <vector>

namespace {

TEST(DisplayModes, ResolutionsTheScreenHolds) {
    struct Case {
        std::uint32_t screenWidth, screenHeight, saved, highest, fitted;
    };
    const Case cases[] = {
        {1366, 768, 6, 4, 4},  // 1360 x 765 is the last that fits
        {1366, 768, 2, 4, 2},  // a setting that fits stays
        {1920, 1080, 6, 6, 6},
        {1920, 1200, 5, 6, 5},
        {600, 400, 3, 0, 0},   // smaller than 640 x 360: nothing fits, 0 stays
        {1024, 700, 6, 2, 2},
    };
    for (const Case& c : cases) {
        // The highest index is the last resolution that fits in both directions: on 1024 x 700
        // that is index 2, 1024 x 576. FitResolution then takes the smaller of it and the saved
        // index. A result of 0 can also mean that nothing fits, as for 600 x 400.
        EXPECT_EQ(FindHighestResolution(c.screenWidth, c.screenHeight), c.highest) << c.screenWidth;
        EXPECT_EQ(FitResolution(c.saved, c.screenWidth, c.screenHeight), c.fitted) << c.screenWidth;
    }
}

TEST_F(GameGraphicsTest, DisplayResetsFollowTheResolutionAndWindowMode) {
    plat::HeadlessSetScreenSize(1366, 768);
    MakeWindow();
    ASSERT_TRUE(CreateGameGraphicsDevice());
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const std::uint32_t saved = GetResolutionIndex();
    GameSettings().Set(SettingId::Resolution, 6);
    // Full screen keeps 1920 x 1080 only until the reset fits it to the screen.
    ASSERT_TRUE(ToggleFullScreen());
    EXPECT_FALSE(GameWindow().windowed);
    EXPECT_TRUE(device->SwapChain()->IsFullscreen());
    // Index 6 is too large for 1366 x 768, and index 4, 1360 x 765, is the largest that fits. Full
    // screen does not require a listed display mode, so the result can be higher than for a window
    // on the same screen.
    EXPECT_EQ(GetResolutionIndex(), 4u);
    EXPECT_EQ(device->PresentParameters().width, 1360u);
    EXPECT_EQ(device->PresentParameters().retryValue, 9u) << "the accepted candidate is passed again";
    ASSERT_TRUE(ToggleFullScreen());
    EXPECT_TRUE(GameWindow().windowed);
    EXPECT_FALSE(device->SwapChain()->IsFullscreen());

    // A refused reset is retried with the previous size: the device stays usable. The
    // refusal is the null backend's (ctest runs this program with OVT_GPU=null).
    ASSERT_NE(device->m_gpu->NullBackend(), nullptr) << "run with OVT_GPU=null: the refusal needs the null backend";
    // Only the next creation is refused. The retry with the old size therefore succeeds, which is
    // why ResetDisplay returns false while LastResetFailed is false as well: the change was
    // refused but the device works.
    device->m_gpu->NullBackend()->FailCreationAt(1);
    GameSettings().Set(SettingId::Resolution, 3);
    EXPECT_FALSE(ResetDisplay());
    EXPECT_FALSE(device->LastResetFailed());
    EXPECT_EQ(device->PresentParameters().width, 1360u);
    EXPECT_FALSE(g_graphicsQuit);
    // The setting still holds index 3 from before the refusal, so simply resetting again applies
    // 1280 x 720.
    ASSERT_TRUE(ResetDisplay());
    EXPECT_EQ(device->PresentParameters().width, 1280u);
    GameSettings().Set(SettingId::Resolution, saved);
}

// The reader is a plain function with no context argument, so the test hands it the file and
// learns the requested id through these globals.
std::vector<std::uint8_t> g_depthFileBytes;
// -1 means that nothing was asked for, since 0 is a real file id.
std::int32_t g_depthFileAsked = -1;
bool DepthFileReader(std::int32_t fileId, std::vector<std::uint8_t>* bytes) {
    g_depthFileAsked = fileId;
    *bytes = g_depthFileBytes;
    return !g_depthFileBytes.empty();
}

TEST_F(GameGraphicsTest, DepthCopyTakesFileZeroAndFollowsTheDeviceDepthTexture) {
    const fzgl::S_EMBEDDED_FILE* program = fzgl::FindBuiltinProgram("Draw2DTexture.ps.cso");
    // The third case needs the bytes of a real pixel program, which exist only when the shader
    // tools took part in the build.
    if (!program) GTEST_SKIP() << "built without the shader tools";
    MakeWindow();
    ASSERT_TRUE(CreateGameGraphicsDevice());
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    WorkTexManager::Create();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool shader;
    };
    const Case cases[] = {
        {"no file", {}, false},
        {"a program of no instructions", std::vector<std::uint8_t>(16, 0), false},
        {"a pixel program", std::vector<std::uint8_t>(program->bytes, program->bytes + program->size), true},
    };
    for (const Case& c : cases) {
        g_depthFileBytes = c.file;
        g_depthFileAsked = -1;
        // The shader is made from the file during Create, so each case creates its own manager and
        // destroys it at the end. Having no shader is not a failure: the manager exists in all
        // three cases.
        DepthTexManager::Create(DepthFileReader);
        DepthTexManager* manager = DepthTexManager::Get();
        ASSERT_NE(manager, nullptr) << c.what;
        EXPECT_EQ(g_depthFileAsked, 0) << c.what;
        EXPECT_EQ(manager->Shader() != nullptr, c.shader) << c.what;
        ASSERT_NE(device->DepthTexture(), nullptr);
        EXPECT_EQ(manager->DepthTarget(), device->DepthTexture());
        ASSERT_TRUE(BeginSceneRender(1, 0, 1.0f, 0));
        const std::int32_t nesting = RenderTargetNesting();
        // Marks the current write position in the command stream, so that only the commands added
        // by the copy are decoded.
        const std::uint32_t* from = device->m_write;
        manager->CopyDepthTo(WorkTexManager::Get()->GetTexture(4));
        if (c.shader) {
            // The copy reads the depth texture through its own view (a view of another
            // kind does not fit a depth format and would bind nothing).
            const auto own = reinterpret_cast<std::uintptr_t>(device->DepthTexture()->m_binding.ActiveView());
            bool bound = false;
            for (const gfxtest::DecodedCommand& command : gfxtest::DecodeWords(from, device->m_write))
                bound |= command.op == fzgl::kGfxSetTexture && command.Operand64(3) == own;
            EXPECT_TRUE(bound) << c.what;
        }
        // A null target must be accepted. The nesting check below covers both copies: whatever
        // they push has to be popped again before the scene ends.
        manager->CopyDepthTo(nullptr);
        EXPECT_EQ(RenderTargetNesting(), nesting);
        EndSceneRender();
        PresentGameFrame();
        if (c.shader) {
            // A display reset makes a new depth texture: the copy follows it.
            const std::uint32_t saved = GetResolutionIndex();
            // Picks an index other than the current one, so the reset really changes the size. It
            // runs after the frame has been presented, outside any scene.
            GameSettings().Set(SettingId::Resolution, saved == 0 ? 1 : 0);
            ASSERT_TRUE(ResetDisplay());
            ASSERT_NE(device->DepthTexture()->m_surfaces, nullptr);
            EXPECT_EQ(device->DepthTexture()->m_surfaces->m_width, GetResolutionWidth());
            // A manager that had kept the texture from its creation would fail here, since the
            // device has replaced it.
            EXPECT_EQ(manager->DepthTarget(), device->DepthTexture());
            GameSettings().Set(SettingId::Resolution, saved);
        }
        DepthTexManager::Destroy();
        EXPECT_EQ(DepthTexManager::Get(), nullptr);
    }
}

} // namespace
