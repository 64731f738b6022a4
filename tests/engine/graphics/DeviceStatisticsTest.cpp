/*
 * Checks the statistics text that the device draws through an attached debug text writer. A shared
 * helper records one statistics pass and turns its commands back into a string, and tests that
 * need more decode the same commands again. Contexts, render states and a head-up display are set
 * up by hand beforehand, so the figures and commands to expect are known. The writer belongs to
 * the test while the device points to it, which makes the order of teardown matter.
 */
#include "engine/graphics/DebugHud.h"
#include "engine/graphics/DebugTextWriter.h"
#include "engine/graphics/GraphicsDevice.h"
#include "tests/engine/graphics/ResetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace gfxtest {
namespace {

using namespace fzgl;

class DeviceStatistics : public ResetFixture {
protected:
    // Lines of 400 columns are wide enough that no statistics line checked here wraps.
    void SetUp() override {
        ResetFixture::SetUp();
        writer.InitDefaultFont(gfx, 0, 0, 400, 8, nullptr, 0);
    }
    void TearDown() override {
        // The device has to let go of the writer before the base class takes the device down. A
        // test that has already shut the device down leaves the pointer null, and then there is
        // nothing to detach.
        if (gfx) gfx->SetStatisticsDisplay(nullptr, 0);
        ResetFixture::TearDown();
    }
    // What one statistics pass recorded, and the text it drew.
    std::string Draw() {
        // The position is kept in a member, so a test can decode the commands of the latest pass
        // again after this returns. The writer goes back to the top left corner because it would
        // otherwise carry on where the last pass stopped.
        from = gfx->m_write;
        writer.m_row = writer.m_column = 0;
        gfx->DrawStatistics();
        return DrawnText(RecordedSince(from));
    }
    CDebugTextWriter writer;
    const std::uint32_t* from = nullptr;
};

TEST_F(DeviceStatistics, NothingWithoutADisplay) {
    EXPECT_EQ(Draw(), "");
    EXPECT_EQ(gfx->m_write, from) << "no states are recorded either";
}

TEST_F(DeviceStatistics, HeaderNamesTheBackBufferColourSpace) {
    gfx->SetStatisticsDisplay(&writer, 0);
    // Only the value 1 is shown as sRGB; 0 and 2 both read as linear. The writer is attached once,
    // ahead of the loop, and must survive the resets.
    for (std::uint32_t srgb : {1u, 0u, 2u}) {
        fzgl::S_PRESENT_PARAMETERS present = Params(16, 16);
        present.srgb = srgb;
        ASSERT_TRUE(gfx->Reset(&present, &settings));
        const std::string text = Draw();
        EXPECT_EQ(text, srgb == 1 ? "-- FZGL For DX11(x64)[R2.3.3:RTL] CS[sRGB] --"
                                  : "-- FZGL For DX11(x64)[R2.3.3:RTL] CS[Linear] --")
            << "srgb " << srgb;
    }
    // The frame parts and the values in their own colours, then the body colour.
    const std::vector<DecodedCommand> drawn = RecordedSince(from);
    std::vector<std::uint32_t> colors;
    for (const DecodedCommand& c : drawn) {
        if (c.op == kGfxDrawRect2D) colors.push_back(c.words[9]);
    }
    ASSERT_GE(colors.size(), 24u);
    EXPECT_EQ(colors[0], 0xAF2FAF2Fu);  // '-'
    // Index 22 counts the blanks as well: the text before 'R' has 22 characters, three of them
    // spaces, so a space is recorded as a rectangle too.
    EXPECT_EQ(colors[22], 0xAF5FAFAFu); // 'R'
    EXPECT_EQ(writer.m_color, 0xAFFFFFFFu);
}

TEST_F(DeviceStatistics, DrawCountsAreSummedOverRegisteredContexts) {
    CDX11GraphicsContext* registered =
        gfx->CreateContext(kDefaultContextInitParam, kDefaultContextDeviceParam, false);
    CDX11GraphicsContext* loose = gfx->CreateContext(kDefaultContextInitParam, kDefaultContextDeviceParam, true);
    ASSERT_TRUE(registered && loose);
    // The device is a context itself, so its own numbers enter the sums: 2 + 5 = 7 for 2D, 30 + 7
    // = 37 for 3D and 1 + 4 = 5 dispatches. The loose context holds 100 everywhere, so counting it
    // by mistake would show at once.
    gfx->m_lastBatchDrawCount = 2;
    gfx->m_lastDrawCount = 30;
    gfx->m_lastDispatchCount = 1;
    registered->m_lastBatchDrawCount = 5;
    registered->m_lastDrawCount = 7;
    registered->m_lastDispatchCount = 4;
    loose->m_lastBatchDrawCount = 100;
    loose->m_lastDrawCount = 100;
    loose->m_lastDispatchCount = 100;

    gfx->SetStatisticsDisplay(&writer, 1);
    const std::string text = Draw();
    EXPECT_NE(text.find("DRAW CALL 2D[7] 3D[37]"), std::string::npos) << text;
    EXPECT_NE(text.find("DISPATCH 5"), std::string::npos) << text;
    // The frame figures come first, in this order (their values follow the clock).
    const std::size_t clock = text.find("PU CLCK "), wait = text.find("V  WAIT "), fps = text.find("FPS     ");
    // A piece that is not found yields npos, the largest value, which breaks the chain at that
    // point. A missing clock, wait or FPS line therefore fails here as well.
    EXPECT_TRUE(clock < wait && wait < fps && fps < text.find("DRAW CALL")) << text;
    EXPECT_EQ(text.find("PLATFORM"), std::string::npos) << "level 1 stops before the platform block";

    ReleaseRefLocked(registered);
    ReleaseRefLocked(loose);
}

TEST_F(DeviceStatistics, LevelTwoAddsTimesAndTheRecorderBlockUnlessSwitchedOff) {
    gfx->SetStatisticsDisplay(&writer, 2);
    std::string text = Draw();
    for (const char* piece : {"-- FZGL PLATFORM INFO --", "CPU TIME 0.000ms", "GPU TIME 0.000ms",
                              "Synergistic List Info:", " Usage        : 0 (0.0%)", " Wait Finish  : 0.000ms",
                              "Display List Info:", " Command List : ", "Number of State Objects:",
                              " Sampler      : 0", " DepthStencil : 0"}) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;
    }
    // The switch removes both list blocks together but must leave the state object counts, which
    // are printed after them.
    gfx->SetStatisticsDispatcherBlock(false);
    text = Draw();
    EXPECT_EQ(text.find("Synergistic"), std::string::npos);
    EXPECT_EQ(text.find("Display List"), std::string::npos);
    EXPECT_NE(text.find("Number of State Objects:"), std::string::npos);
}

TEST_F(DeviceStatistics, TextIsDrawnWithDefaultStatesAndTheFramesComeBack) {
    gfx->SetStatisticsDisplay(&writer, 0);
    // A frame that left alpha test on, additive blending without blend enable, wireframe.
    gfx->m_states.SetAlphaTest(true);
    gfx->m_states.SetBlendEnable(0, false);
    gfx->m_states.SetBlendFunc(0xFF, 0x00112233u);
    gfx->m_states.SetFillMode(2);
    // The copy is taken after the changes above, so it holds the state the frame left behind and
    // not the defaults.
    const S_RENDER_STATE_MIRROR before = gfx->m_states;
    Draw();
    const std::vector<DecodedCommand> recorded = RecordedSince(from);
    std::size_t begin2D = 0, end2D = 0;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        // Both indices start at 0, so the assertion after the loop also fails when either bracket
        // of the 2D pass was never recorded.
        if (recorded[i].op == kGfxBegin2D) begin2D = i;
        if (recorded[i].op == kGfxEnd2D) end2D = i;
    }
    ASSERT_LT(begin2D, end2D);
    // Before the text: the defaults for what differed.
    std::vector<std::uint32_t> setup;
    for (std::size_t i = 0; i < begin2D; ++i) setup.push_back(recorded[i].words[0]);
    EXPECT_NE(std::find(setup.begin(), setup.end(), GfxWord(kGfxSetAlphaTest, 0)), setup.end());
    // Payload 0x100 switches blending on for target 0, and the plain 0 expected after the text
    // switches it off again.
    EXPECT_NE(std::find(setup.begin(), setup.end(), GfxWord(kGfxSetBlendEnable, 0x100)), setup.end());
    EXPECT_NE(std::find(setup.begin(), setup.end(), GfxWord(kGfxSetFillMode, 3)), setup.end());
    // After it: the frame's own states again, and the cache agrees.
    std::vector<std::uint32_t> restore;
    for (std::size_t i = end2D + 1; i < recorded.size(); ++i) restore.push_back(recorded[i].words[0]);
    EXPECT_NE(std::find(restore.begin(), restore.end(), GfxWord(kGfxSetAlphaTest, 1)), restore.end());
    EXPECT_NE(std::find(restore.begin(), restore.end(), GfxWord(kGfxSetBlendEnable, 0)), restore.end());
    EXPECT_NE(std::find(restore.begin(), restore.end(), GfxWord(kGfxSetFillMode, 2)), restore.end());
    // Only the first word of a command is compared, which covers the operation and its mask. The
    // blend factors themselves are checked through the cached word below.
    EXPECT_NE(std::find(restore.begin(), restore.end(), GfxWord(kGfxSetBlendFunc, 0xFF)), restore.end());
    EXPECT_EQ(gfx->m_states.alphaTest, before.alphaTest);
    EXPECT_EQ(gfx->m_states.blendEnable[0], before.blendEnable[0]);
    EXPECT_EQ(gfx->m_states.blendWord[0], before.blendWord[0]);
    EXPECT_EQ(gfx->m_states.fillMode, before.fillMode);
    EXPECT_EQ(gfx->m_states.pixelShader2DIndex, before.pixelShader2DIndex);

    // A frame already in the defaults gets nothing recorded before the text.
    gfx->SetDefaultRenderStates();
    Draw();
    const std::vector<DecodedCommand> plain = RecordedSince(from);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain[0].op, kGfxBegin2D);
}

TEST_F(DeviceStatistics, AnAttachedHeadUpDisplayFollowsTheTextAndIsHeldByTheDevice) {
    CHeadUpDisplay* hud = CHeadUpDisplay::GetOrCreate(nullptr);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(gfx->HeadUpDisplay(), nullptr);
    hud->AttachDevice(gfx);
    EXPECT_EQ(gfx->HeadUpDisplay(), hud);
    EXPECT_EQ(hud->m_refCount, 2u) << "the device's hold is counted";
    gfx->SetStatisticsDisplay(&writer, 0);
    // The two headers meet without a gap because a line feed draws no rectangle: the closing "--"
    // of one runs into the opening "--" of the other.
    EXPECT_EQ(Draw(), "-- FZGL For DX11(x64)[R2.3.3:RTL] CS[sRGB] ---- FZGL HUD( 0)[DISABLE] --");
    hud->AttachDevice(nullptr);
    EXPECT_EQ(gfx->HeadUpDisplay(), nullptr);
    EXPECT_EQ(hud->m_refCount, 1u);
    EXPECT_EQ(Draw(), "-- FZGL For DX11(x64)[R2.3.3:RTL] CS[sRGB] --");

    // Attached at shutdown: the device lets its hold go and the HUD outlives it.
    hud->AttachDevice(gfx);
    gfx->Shutdown();
    gfx = nullptr;
    EXPECT_EQ(hud->m_refCount, 1u);
    // The shutdown must clear the display's pointer back to the device as well as drop the hold,
    // or the surviving display would point to a device that is gone. The release below gives up
    // the last hold, after which no instance is registered.
    EXPECT_EQ(hud->GetDevice(), nullptr);
    ReleaseRefLocked(hud);
    EXPECT_EQ(CHeadUpDisplay::Get(), nullptr);
}

} // namespace
} // namespace gfxtest
