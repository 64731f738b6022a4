// A 640 x 360 frame (the smallest resolution) through the OpenGL backend: 2D drawn on
// the 1920 x 1080 virtual screen lands on the pixels of the resolution, and a debug box
// queued on the visualiser is drawn through a skinning shader's palette entry 0.
// Every expected pixel is worked out from the virtual coordinates by hand.
#include "engine/graphics/debug/Visualizer.h"
#include "engine/shader/Shader.h"
#include "source/system/Settings.h"
#include "source/system/VirtualScreen2D.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"

#include <gtest/gtest.h>

namespace {

using gltest::GlFrameProbe;

// Reads the whole file as bytes; binary mode keeps line-ending translation from altering the
// shader. A file that can't be opened gives an empty vector, not an error.
std::vector<std::uint8_t> DebugGlShaderFile(const char* name) {
    std::string path(OVT_GL_TEST_SHADERS);
    path.append("/").append(name);
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DebugGlFrame : public gltest::ReplayGlFrame {
protected:
    // Set in the constructor because the base fixture's SetUp runs later and has to find the size
    // in place.
    DebugGlFrame() {
        width = 640;
        height = 360;
    }
    void SetUp() override {
        // Has to name the same resolution as width and height, and is set before the base fixture
        // starts.
        GameSettings().Set(SettingId::Resolution, 0); // 640 x 360
        ReplayGlFrame::SetUp();
    }
    void TearDown() override {
        // Terminated while the device it was initialised with still exists. The first case never
        // initialises it, so this also runs with no instance.
        FzglUT::Terminate();
        // The settings are shared by the whole program, so a later case would otherwise inherit
        // this resolution.
        GameSettings().ResetToDefaults();
        ReplayGlFrame::TearDown();
    }
    void ExpectProbes(const std::vector<std::uint8_t>& image, const std::vector<GlFrameProbe>& probes) const {
        ReplayGlFrame::ExpectProbes(image, probes.data(), probes.size());
    }
};

TEST_F(DebugGlFrame, VirtualScreenQuadsAndScissorsLandOnTheResolutionsPixels) {
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    ASSERT_TRUE(gfx->Begin2D());
    Select2DPixelShader(0);
    // The probes read the back buffer, so the quads mustn't be going to an offscreen target.
    ASSERT_FALSE(IsOffscreenTarget());
    // x: 640 / 1920 x 100.7 = 33.57 -> 33, x 300 -> 100; y: 360 / 1080 x 90 = 30.
    const float rect[4] = {100.7f, 0.0f, 300.0f, 90.0f}, uv[4] = {0, 0, 1, 1};
    // In pixels the quad covers columns 33 to 99 and rows 0 to 29; the right and bottom edges, 100
    // and 30, are outside. Byte 0 of the colour is red, so 0xFF0000FF reads back as 255, 0, 0.
    DrawRect2D(rect, uv, 0xFF0000FFu, 0.5f);
    // The right edge: 1800 -> 600, width 400 -> 133, kept to 40; height 100 -> 33.
    Raw({fzgl::GfxWord(fzgl::kGfxSetScissorEnable, 1)});
    const std::int32_t scissor[4] = {1800, 0, 400, 100};
    SetScissor2D(scissor);
    const float everything[4] = {0.0f, 0.0f, 1920.0f, 1080.0f};
    // The quad covers the whole virtual screen, so the green that shows is exactly the scissor's
    // area: columns 600 to 639 and rows 0 to 32. From 600 a width of 133 would end at 733, past
    // the 640 columns there are.
    DrawRect2D(everything, uv, 0xFF00FF00u, 0.5f);
    Raw({fzgl::GfxWord(fzgl::kGfxSetScissorEnable, 0)});
    gfx->End2D();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    // Nothing polls here: the frame must already be replayed when SubmitFrame returns, or the
    // read-back below would come too early.
    ASSERT_TRUE(gfx->IsDispatcherIdle());

    ExpectProbes(ReadBackBuffer(), {
                                       {"left of the quad", 32, 10, {32, 32, 32, 255}, 0},
                                       {"quad's first column", 33, 10, {255, 0, 0, 255}, 0},
                                       {"quad's last column", 99, 29, {255, 0, 0, 255}, 0},
                                       {"right of the quad", 100, 10, {32, 32, 32, 255}, 0},
                                       {"below the quad", 50, 30, {32, 32, 32, 255}, 0},
                                       {"left of the scissor", 599, 5, {32, 32, 32, 255}, 0},
                                       {"scissor's first column", 600, 5, {0, 255, 0, 255}, 0},
                                       {"scissor's corner", 639, 32, {0, 255, 0, 255}, 0},
                                       {"below the scissor", 639, 33, {32, 32, 32, 255}, 0},
                                       {"outside both", 320, 200, {32, 32, 32, 255}, 0},
                                   });
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

TEST_F(DebugGlFrame, AQueuedBoxIsDrawnWhereItsWorldTransformPutsIt) {
    fzgl::CDX11HLVertexShader* vs = nullptr;
    fzgl::CDX11HLPixelShader* ps = nullptr;
    const std::vector<std::uint8_t> vsBytes = DebugGlShaderFile("DebugFigure.vs.cso");
    const std::vector<std::uint8_t> psBytes = DebugGlShaderFile("DebugFigure.ps.cso");
    vs = gfx->CreateVertexShader(vsBytes.data(), vsBytes.size());
    ps = gfx->CreatePixelShader(psBytes.data(), psBytes.size());
    ASSERT_TRUE(vs && ps);
    programs.push_back(vs);
    programs.push_back(ps);
    fzgl::CShader shader;
    // The palette and parameter locations are looked up by name in the vertex shader, so these
    // names must match the constants of the compiled file.
    shader.Setup(gfx, vs, ps, vs->FindConstant("vBones"), vs->FindConstant("vParams"));
    ASSERT_TRUE(FzglUT::Initialize(gfx, nullptr, 8, 4));

    // Half extents (0.5, 0.25, 0.25) about (0.25, 0, 0.5): clip x from -0.25 to 0.75,
    // y from -0.25 to 0.25, pixels x 240 .. 560, y 135 .. 225.
    const fzgl::S_INTERVAL_BOX box{{0.75f, 0.25f, 0.75f}, {-0.25f, -0.25f, 0.25f}};
    // Clip x becomes (x + 1) / 2 x 640, so -0.25 gives 240 and 0.75 gives 560. Clip y becomes (1 -
    // y) / 2 x 360, so 0.25 gives 135 and -0.25 gives 225.
    FzglUT::AddIntervalBox(box, 0xFFFF8000u, false, true); // bytes: 0x00, 0x80, 0xFF, 0xFF
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    // Drawn inside the scene, whose end makes the replay's mirror let go of the box's streams
    // before TearDown terminates the visualizer.
    FzglUT::DrawWrappers(&shader);
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    // The probes that follow stand a pixel or two off each edge, such as 241 and 238 around 240,
    // so they don't hang on how the edge itself is rasterised. Those on the box allow a difference
    // of 1 for rounding.
    ASSERT_TRUE(gfx->IsDispatcherIdle());

    // Red is byte 0 (0), green byte 1 (0x80), blue byte 2 (0xFF), alpha byte 3.
    ExpectProbes(ReadBackBuffer(), {
                                       {"box centre", 400, 180, {0, 128, 255, 255}, 1},
                                       {"box's left column", 241, 180, {0, 128, 255, 255}, 1},
                                       {"left of the box", 238, 180, {32, 32, 32, 255}, 0},
                                       {"box's right column", 558, 180, {0, 128, 255, 255}, 1},
                                       {"right of the box", 562, 180, {32, 32, 32, 255}, 0},
                                       {"box's top row", 400, 136, {0, 128, 255, 255}, 1},
                                       {"above the box", 400, 133, {32, 32, 32, 255}, 0},
                                       {"below the box", 400, 227, {32, 32, 32, 255}, 0},
                                   });
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

} // namespace
