/*
 * Drives the graphics device through resets, scenes and presents on a null GPU backend and reads
 * the results from the device, its swap chain and the backend's own records. Two tests of static
 * helpers come first and need no device. The others fill in present parameters and settings, call
 * Reset and look at what it built, since settings take effect there. Some install hooks in the
 * backend, to fail a chosen creation or to move the GPU clock, and take them out again before they
 * end. The window tests swap in a recording procedure to see what the device passes on.
 */
#include "engine/graphics/BuiltinPrograms.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Shader.h"
#include "platform/Message.h"
#include "platform/WindowProcedure.h"
#include "platform/gpu/GpuDisplay.h"
#include "platform/gpu/GpuNullBackend.h"
#include "tests/engine/graphics/ResetFixture.h"
#include "tools/datagen/DataGenPrograms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {


TEST(DeviceRefresh, TakesOnlyUsableRates) {
    struct Case {
        plat::CompositionTiming composition;
        bool composed;
        plat::DisplayModeDesc closest;
        bool matched;
        std::uint32_t numerator, denominator;
    };
    // 60000/1001 is about 59.94 Hz. Keeping numerator and denominator apart lets the test see that
    // the fraction comes through exactly and is not rounded to 60/1.
    const plat::DisplayModeDesc mode{0, 0, 60000, 1001, plat::GpuFormat::R8G8B8A8Unorm, 0, 0};
    const plat::DisplayModeDesc zeroMode{0, 0, 0, 0, plat::GpuFormat::R8G8B8A8Unorm, 0, 0};
    const Case cases[] = {
        {{144, 1}, true, mode, true, 144, 1},        // the compositor wins
        {{0, 1}, true, mode, true, 60000, 1001},     // 0 Hz compositor: the closest mode
        {{60, 0}, true, zeroMode, true, 60, 1},      // zero denominator, zero mode: 60/1
        {{1, 2}, true, zeroMode, false, 60, 1},      // half a hertz is no rate
        {{0, 0}, false, zeroMode, false, 60, 1},     // neither says
    };
    for (const Case& c : cases) {
        // A null pointer stands for a source that has nothing to say, so a row can switch off the
        // compositor and the closest mode independently.
        const fzgl::S_REFRESH_RATE rate =
            fzgl::ChooseRefreshRate(c.composed ? &c.composition : nullptr, c.matched ? &c.closest : nullptr);
        EXPECT_EQ(rate.numerator, c.numerator);
        EXPECT_EQ(rate.denominator, c.denominator);
    }
}

// The size counts the terminator: 5 gives four letters and a zero at index 4, and index 5 must
// keep its 'x'. Size 1 has room for the terminator alone, and size 0 leaves the buffer as it was
// but still returns it.
TEST(DeviceErrorText, CutsToTheBufferAndNeverWritesIntoNone) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(fzgl::CDX11GraphicsDevice::GetErrorText(0x887A0004u, buffer, 0), buffer);
    EXPECT_EQ(buffer[0], 'x') << "size 0 writes nothing";
    EXPECT_STREQ(fzgl::CDX11GraphicsDevice::GetErrorText(0x887A0004u, buffer, 1), "");
    EXPECT_STREQ(fzgl::CDX11GraphicsDevice::GetErrorText(0x887A0004u, buffer, 5), "Unsu");
    EXPECT_EQ(buffer[5], 'x');
    EXPECT_STREQ(fzgl::CDX11GraphicsDevice::GetErrorText(0x887A0005u, buffer, 8), "Hardwar");
    // This is the first code with its top bit cleared, and it gives an empty text. The next code
    // has a clear top bit as well but gives the unknown text, so that bit alone does not decide
    // the outcome.
    EXPECT_STREQ(fzgl::CDX11GraphicsDevice::GetErrorText(0x087A0004u, buffer, 8), "");
    EXPECT_STREQ(fzgl::CDX11GraphicsDevice::GetErrorText(0x12345678u, buffer, 8), "Unknown");
}

using DeviceReset = gfxtest::ResetFixture;

TEST_F(DeviceReset, FirstResetMakesTheSwapChainFromTheFirstTwoSizes) {
    fzgl::S_PRESENT_PARAMETERS present = Params(64, 32);
    // These values are meant to be overridden: a count of 0 becomes 1, format 7 becomes 1, and the
    // second size pair is replaced by the first. The retry value has to come through unchanged.
    present.bufferCount = 0;
    present.backBufferFormat = 7;
    present.width2 = 999;
    present.height2 = 555;
    present.retryValue = 3;
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    ASSERT_NE(gfx->SwapChain(), nullptr);
    const plat::SwapChainDesc& desc = gfx->SwapChain()->Desc();
    EXPECT_EQ(desc.bufferCount, 1u);
    EXPECT_EQ(desc.mode.width, 64u);
    EXPECT_EQ(desc.mode.height, 32u);
    EXPECT_EQ(desc.mode.format, plat::GpuFormat::B8G8R8A8UnormSrgb);
    EXPECT_EQ(desc.bufferUsage, 0x30u);
    // A headless display reports 0 Hz: the swap chain keeps 60/1.
    EXPECT_EQ(desc.mode.refreshNumerator, 60u);
    EXPECT_EQ(desc.mode.refreshDenominator, 1u);
    EXPECT_FLOAT_EQ(gfx->RefreshRate(), 60.0f);
    // The device keeps the corrected parameters, not the caller's, so later readers see the values
    // the swap chain was really made with.
    const fzgl::S_PRESENT_PARAMETERS& kept = gfx->PresentParameters();
    EXPECT_EQ(kept.bufferCount, 1u);
    EXPECT_EQ(kept.backBufferFormat, 1u);
    EXPECT_EQ(kept.width2, 64u);
    EXPECT_EQ(kept.height2, 32u);
    EXPECT_EQ(kept.retryValue, 3u);
    ASSERT_NE(gfx->GetBackBufferSurface(0), nullptr);
    EXPECT_EQ(gfx->GetBackBufferSurface(0)->m_width, 64u);
    ASSERT_NE(gfx->GetBackBufferDepthSurface(), nullptr);
    EXPECT_EQ(gfx->GetBackBufferDepthSurface()->m_height, 32u);
    EXPECT_FALSE(gfx->LastResetFailed());
}

TEST_F(DeviceReset, EveryResetMakesThe2DObjectsAndGivesConstantSizesAgain) {
    if (!fzgl::FindBuiltinProgram("Draw2D.vs.cso")) GTEST_SKIP() << "built without the shader tools";
    fzgl::S_PRESENT_PARAMETERS present = Params(64, 32);
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    EXPECT_EQ(gfx->MultisampleQuality(0), 0u) << "one sample: every format has quality 0 only";
    EXPECT_EQ(gfx->SwapChain()->Desc().sample.quality, gfx->MultisampleQuality(0));
    fzgl::CDX11GraphicsContext* registered =
        gfx->CreateContext(fzgl::kDefaultContextInitParam, fzgl::kDefaultContextDeviceParam, false);
    ASSERT_NE(registered, nullptr);
    // The second reset runs with the extra context in place, so the object count taken below
    // already includes what a reset makes for it. Counting earlier would make the first comparison
    // in the loop fail.
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    EXPECT_EQ(registered->m_timestampsPerFrame, 4u) << "every context takes the settings' parameters";
    const int live = gpu->LiveObjects();
    for (int reset = 0; reset < 2; ++reset) {
        ASSERT_NE(gfx->m_defaultVertexShader2D, nullptr);
        EXPECT_NE(gfx->ViewportConstant(), 0u);
        for (int slot = 0; slot < 7; ++slot) {
            // Both sides are truth values: slot 5 has to be empty and the other six filled. The
            // replay context must hold the very same pointers, as stale ones would refer to
            // shaders dropped by the reset.
            EXPECT_EQ(gfx->m_pixelShaders2D[slot] == nullptr, slot == 5) << "slot " << slot;
            EXPECT_EQ(gfx->m_replay[0]->m_pixelShaders2D[slot], gfx->m_pixelShaders2D[slot]) << "replay slot " << slot;
        }
        ASSERT_NE(gfx->m_inputLayout2D, nullptr);
        EXPECT_EQ(gfx->m_replay[0]->m_inputLayout2D, gfx->m_inputLayout2D);
        ASSERT_NE(gfx->DefaultSampler(), nullptr);
        const plat::GpuSamplerDesc& sampler = gfx->DefaultSampler()->GetDesc();
        EXPECT_EQ(sampler.filter, 0x15u) << "min, mag and mip linear";
        EXPECT_EQ(sampler.addressU, 3u);
        EXPECT_EQ(sampler.addressW, 3u);
        EXPECT_EQ(sampler.comparison, 1u);
        EXPECT_EQ(sampler.borderColor[3], 1.0f);
        EXPECT_EQ(sampler.minLod, -3.402823466e38f);
        // "fzglViewport" is one float4 in vertex constant buffer 0: a context's storage
        // for it, freed by the reset's release, is there again.
        EXPECT_GE(gfx->StageConstantBufferSize(0, 0), 16u);
        // A registered context and the replay context keep their own shadow storage, so each is
        // checked apart from the device. One float4 takes 4 * 4 = 16 bytes, the least that will
        // do.
        EXPECT_GE(registered->m_constantShadowSizes[0][0], 16u);
        EXPECT_GE(gfx->m_replay[0]->m_constantShadowSizes[0][0], 16u);
        ASSERT_TRUE(gfx->Reset(&present, &settings));
        EXPECT_EQ(gpu->LiveObjects(), live) << "a reset drops what the previous one made";
    }
    // The test gives up its own hold last, so the context stays alive through the resets above.
    fzgl::ReleaseRefLocked(registered);
}

// The default data's file 0 is what the depth copy makes its pixel program from.
TEST_F(DeviceReset, TheDefaultDataDepthProgramIsAPixelProgram) {
    const datagen::S_EMBEDDED_FILE* program = datagen::FindDataGenProgram("DepthCopy.ps.cso");
    if (!program) GTEST_SKIP() << "built without the shader tools";
    fzgl::CDX11HLPixelShader* shader = gfx->CreatePixelShader(program->bytes, program->size);
    ASSERT_NE(shader, nullptr);
    fzgl::ReleaseRefLocked(shader);
}

TEST_F(DeviceReset, LaterResetsResizeAndSwitchFullScreenOnlyOnAModeChange) {
    fzgl::S_PRESENT_PARAMETERS present = Params(64, 32);
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    // The pointer is kept across all the resets below. Reading size and full-screen state through
    // it also proves that they changed on the same swap chain.
    plat::SwapChain* chain = gfx->SwapChain();
    present = Params(32, 16);
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    EXPECT_EQ(gfx->SwapChain(), chain) << "a later reset keeps the swap chain";
    EXPECT_EQ(chain->Desc().mode.width, 32u);
    EXPECT_EQ(gfx->GetBackBufferSurface(0)->m_width, 32u);
    EXPECT_FALSE(chain->IsFullscreen());
    // The size stays at 32 by 16 here, so the windowed flag is the one thing that can cause the
    // switch.
    settings.windowed = 0;
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    EXPECT_TRUE(chain->IsFullscreen());
    // Null settings take the remembered ones: still full screen.
    ASSERT_TRUE(gfx->Reset(&present, nullptr));
    EXPECT_TRUE(chain->IsFullscreen());
    settings.windowed = 1;
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    EXPECT_FALSE(chain->IsFullscreen());
}

// A window procedure is a plain function with no place for test data, so the messages go to a
// global list that its user must clear first.
std::vector<std::uint32_t> g_resetTestMessages;
std::intptr_t ResetTestRecordingProc(plat::Window*, std::uint32_t message, std::uintptr_t, std::intptr_t) {
    g_resetTestMessages.push_back(message);
    // An unusual result lets the sender see that the answer came from this procedure, even when
    // the device's own procedure sits in front of it.
    return 7;
}

TEST_F(DeviceReset, WithoutTheWindowOptionTheProcedureIsLeftAlone) {
    fzgl::S_PRESENT_PARAMETERS present = Params(32, 16);
    // Full screen by itself must not be enough to replace the procedure; the window option has to
    // be set too.
    settings.windowed = 0;
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    EXPECT_FALSE(gfx->IsWindowSubclassed());
    EXPECT_EQ(plat::GetWindowProcedure(window), &gfxtest::ResetTestWindowProc);
}

TEST_F(DeviceReset, AFullScreenDeviceFollowsTaskSwitchesThroughTheWindowProcedure) {
    g_resetTestMessages.clear();
    EXPECT_EQ(plat::SetWindowProcedure(nullptr, ResetTestRecordingProc), nullptr) << "no window, nothing replaced";
    // The recorder has to be in place before the reset, because the device remembers whichever
    // procedure it finds at that moment and forwards to it.
    ASSERT_NE(plat::SetWindowProcedure(window, ResetTestRecordingProc), nullptr);
    fzgl::S_PRESENT_PARAMETERS present = Params(32, 16);
    // The option is set ahead of the reset, which is the call that installs the device's
    // procedure.
    gfx->SetWindowOptions(1, nullptr);
    settings.windowed = 0;
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    ASSERT_TRUE(gfx->IsWindowSubclassed());
    EXPECT_NE(plat::GetWindowProcedure(window), &ResetTestRecordingProc);
    plat::SwapChain* chain = gfx->SwapChain();
    // Leaving the program minimises a full-screen window; coming back restores it and
    // full screen. Every message still reaches the procedure that was there before.
    EXPECT_EQ(plat::SendMessage(window, plat::kMsgActivateApp, 0, 0), 7);
    EXPECT_TRUE(plat::IsMinimized(window));
    // Full screen is dropped by hand so that finding it on again after the next message can only
    // be the work of the device's procedure.
    chain->SetFullscreenState(false, nullptr);
    // The parameter 0x10001 is not 1 but still has to count as coming back to the program.
    EXPECT_EQ(plat::SendMessage(window, plat::kMsgActivateApp, 0x10001, 0), 7);
    EXPECT_FALSE(plat::IsMinimized(window));
    EXPECT_TRUE(chain->IsFullscreen());
    plat::SendMessage(window, plat::kMsgClose + 1000, 0, 0);
    // The two activation messages are 28 each, and the last is the close message, 16, plus 1000.
    // The exact list also shows that no message was forwarded twice.
    EXPECT_EQ(g_resetTestMessages, (std::vector<std::uint32_t>{28, 28, 1016}));

    // A windowed device lets the switch pass untouched.
    settings.windowed = 1;
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    plat::SendMessage(window, plat::kMsgActivateApp, 0, 0);
    EXPECT_FALSE(plat::IsMinimized(window));

    gfx->Shutdown();
    gfx = nullptr;
    EXPECT_EQ(plat::GetWindowProcedure(window), &ResetTestRecordingProc) << "release puts the procedure back";
}

TEST_F(DeviceReset, AFailedResetRefusesScenesAndPresentsUntilAGoodOne) {
    fzgl::S_PRESENT_PARAMETERS present = Params(32, 16);
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    // Each pass fails a different creation, so the reset breaks off at three depths. Setting the
    // number back to 0 turns the failure off before the refusals are checked, which ties them to
    // the remembered result and not to a backend that is still failing.
    for (int step = 1; step <= 3; ++step) {
        null->FailCreationAt(step);
        EXPECT_FALSE(gfx->Reset(&present, &settings)) << "creation " << step;
        null->FailCreationAt(0);
        EXPECT_TRUE(gfx->LastResetFailed());
        EXPECT_FALSE(gfx->BeginScene(1, 0, 1.0f, 0));
        const std::size_t before = Presents();
        gfx->Present(nullptr);
        EXPECT_EQ(Presents(), before);
    }
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    ASSERT_TRUE(gfx->BeginScene(1, 0xFF102030u, 1.0f, 0));
    gfx->EndScene(0);
    gfx->Present(nullptr);
    // A total of one means that none of the presents tried after the failed resets reached the
    // swap chain.
    ASSERT_EQ(Presents(), 1u);
    EXPECT_EQ(null->Presents()[0].syncInterval, 1u);
    EXPECT_FALSE(null->Presents()[0].test);
}

// A negative interval is accepted and acts as 0. A test present goes out with interval 0 although
// 2 is set. The test flag can come from the argument of one call or from the device, where it also
// covers calls that pass null.
TEST_F(DeviceReset, PresentTakesTheSyncIntervalOrTheTestFlag) {
    fzgl::S_PRESENT_PARAMETERS present = Params(16, 16);
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    EXPECT_TRUE(gfx->SetSyncInterval(-3));
    gfx->Present(nullptr);
    EXPECT_TRUE(gfx->SetSyncInterval(2));
    const std::uint8_t test = 1;
    gfx->Present(&test);
    gfx->SetPresentTestFlag(1);
    gfx->Present(nullptr);
    const auto presents = null->Presents();
    ASSERT_EQ(presents.size(), 3u);
    EXPECT_EQ(presents[0].syncInterval, 0u);
    EXPECT_FALSE(presents[0].test);
    EXPECT_EQ(presents[1].syncInterval, 0u);
    EXPECT_TRUE(presents[1].test);
    EXPECT_TRUE(presents[2].test);
}

std::uint64_t g_resetTestStepNs = 0;
void ResetTestAdvanceClock(void* backend) {
    static_cast<plat::GpuNullBackend*>(backend)->AdvanceGpuClock(g_resetTestStepNs);
}

TEST_F(DeviceReset, GpuTimeIsReadFramesLateWithoutWaitingOnUnissuedSets) {
    // Every executed call moves the fake GPU clock, so a frame's time stamps differ.
    null->SetExecuteHook(ResetTestAdvanceClock, null);
    // A failed ASSERT inside a lambda leaves the lambda and not the test, so the lines after the
    // call still run.
    auto frame = [&] {
        ASSERT_TRUE(gfx->BeginScene(1, 0, 1.0f, 0));
        gfx->EndScene(0);
        gfx->Present(nullptr);
    };
    g_resetTestStepNs = 1000;
    settings.frameSlots = 4;
    fzgl::S_PRESENT_PARAMETERS present = Params(16, 16);
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    // The first three frames read sets never issued: no wait, no time yet.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(gfx->GpuTimeMs(), 0.0f);
    // With four slots the fourth frame is the first to come round to a set that was issued, the
    // one from frame one.
    frame();
    const float fourSlots = gfx->GpuTimeMs();
    EXPECT_GT(fourSlots, 0.0f);
    // One set: each frame reads its own time stamps at once.
    g_resetTestStepNs = 100000;
    settings.frameSlots = 1;
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    frame();
    // The clock step grew from 1000 to 100000, a factor of 100. Asking for more than 10 leaves
    // room for a different number of executed calls between the two time stamps.
    EXPECT_GT(gfx->GpuTimeMs(), fourSlots * 10.0f);
    null->SetExecuteHook(nullptr, nullptr);
}

TEST_F(DeviceReset, ContextTimeStampsAreReadBackWhenTheirBlockComesRound) {
    null->SetExecuteHook(ResetTestAdvanceClock, null);
    g_resetTestStepNs = 1000;
    settings.frameSlots = 4;
    fzgl::S_PRESENT_PARAMETERS present = Params(16, 16);
    ASSERT_TRUE(gfx->Reset(&present, &settings));
    auto frame = [&](bool stamp) {
        ASSERT_TRUE(gfx->BeginScene(1, 0, 1.0f, 0));
        if (stamp) {
            // Stamps 1 and 3 are left out on purpose: their results must stay 0 even when the
            // block they share with 0 and 2 is read.
            ASSERT_TRUE(gfx->WriteTimestamp(0));
            ASSERT_TRUE(gfx->WriteTimestamp(2));
        }
        gfx->EndScene(0);
        gfx->Present(nullptr);
    };
    // Stamps 0 and 2 in the first frame; with four slots their block is read at the
    // end of the fourth frame, and the blocks before it were never issued.
    frame(true);
    for (int i = 0; i < 2; ++i) {
        frame(false);
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(gfx->m_timestampResults[k], 0u) << i << " " << k;
    }
    frame(false);
    EXPECT_GT(gfx->m_timestampResults[0], 0u);
    EXPECT_GT(gfx->m_timestampResults[2], 0u);
    EXPECT_EQ(gfx->m_timestampResults[1], 0u);
    EXPECT_EQ(gfx->m_timestampResults[3], 0u);
    EXPECT_GT(gfx->m_timestampFrequency, 1u);
    // Read once: the next time the block comes round it holds nothing.
    for (int i = 0; i < 4; ++i) frame(false);
    EXPECT_EQ(gfx->m_timestampResults[0], 0u);
    null->SetExecuteHook(nullptr, nullptr);
}

} // namespace
