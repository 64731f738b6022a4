/*
 * These tests drive the display side of the graphics layer: adapters, outputs, mode lists, refresh
 * timing, the legacy caps probe and swap chains. The fixture makes a 320x180 headless window and a
 * display factory on top of the null-backend device, and a test sets the pretend screen before
 * asking about it. Swap chain tests clear the back buffer through the immediate context, present,
 * then read the result from the null backend's records. Factories, chains, adapters and outputs
 * are released by hand, because the base fixture's owned list does not hold them.
 */
#include "GpuTestDevice.h"

#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/gpu/GpuDisplay.h"

namespace gputest {
namespace {

std::intptr_t GpuDisplayProc(Window*, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

class GpuDisplayTest : public GpuFixture {
protected:
    // The base call comes first because it creates the device that Chain() passes to the factory.
    // Headless windows are switched on before the class is registered and the window made, so both
    // belong to the headless platform. The reset gives the test a known screen.
    void SetUp() override {
        GpuFixture::SetUp();
        UseHeadlessWindows();
        HeadlessReset();
        ASSERT_TRUE(RegisterWindowClass("GPU_TEST", GpuDisplayProc));
        window = CreateWindow("GPU_TEST", u"Gpu", kStyleVisible, 0);
        ASSERT_NE(window, nullptr);
        SetWindowTopmost(window, 0, 0, 320, 180);
        ASSERT_EQ(CreateDisplayFactory(&factory), kGpuOk);
    }
    // The factory goes before the base teardown, which counts the device's live objects and then
    // releases the device. The last reset keeps a screen size or refresh rate set here from
    // reaching the next test; the timing test, for one, expects to start at 0 Hz.
    void TearDown() override {
        factory->Release();
        GpuFixture::TearDown();
        HeadlessReset();
    }
    // Leaves the mode's width and height at zero, so the back buffer takes the window's client
    // size. The chain is not passed to Keep(), so the caller has to release it before teardown.
    SwapChain* Chain(GpuFormat format = GpuFormat::B8G8R8A8UnormSrgb) {
        SwapChainDesc d{};
        d.mode.format = format;
        d.sample = {1, 0};
        d.bufferUsage = kUsageShaderInput | kUsageRenderTargetOutput;
        d.bufferCount = 3;
        d.window = window;
        d.windowed = true;
        SwapChain* chain = nullptr;
        EXPECT_EQ(factory->CreateSwapChain(device, d, &chain), kGpuOk);
        return chain;
    }
    Window* window = nullptr;
    DisplayFactory* factory = nullptr;
};

TEST_F(GpuDisplayTest, OutputsListTheDisplaysModesForDisplayFormatsOnly) {
    // The mode list is cut to this size, so it has to be set before the output is asked.
    HeadlessSetScreenSize(1366, 768);
    HeadlessSetRefreshRate(60, 1);
    DisplayAdapter* adapter = nullptr;
    ASSERT_EQ(factory->EnumAdapters(0, &adapter), kGpuOk);
    DisplayAdapter* none = nullptr;
    EXPECT_EQ(factory->EnumAdapters(1, &none), kGpuNotFound);
    DisplayOutput* output = nullptr;
    ASSERT_EQ(adapter->EnumOutputs(0, &output), kGpuOk);
    DisplayOutput* second = nullptr;
    EXPECT_EQ(adapter->EnumOutputs(1, &second), kGpuNotFound);

    std::uint32_t count = 0;
    // A null array asks for the number of modes; the second call passes that number as the room
    // available and gets the modes.
    ASSERT_EQ(output->GetDisplayModeList(GpuFormat::B8G8R8A8UnormSrgb, 0, &count, nullptr), kGpuOk);
    std::vector<DisplayModeDesc> modes(count);
    ASSERT_EQ(output->GetDisplayModeList(GpuFormat::B8G8R8A8UnormSrgb, 0, &count, modes.data()), kGpuOk);
    // 640x480, 800x600, 1024x768, 1280x720 fit; 1280x1024 and 1600x900 do not; then the screen.
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(modes[3].width, 1280u);
    EXPECT_EQ(modes[3].height, 720u);
    EXPECT_EQ(modes[4].width, 1366u);
    EXPECT_EQ(modes[4].refreshNumerator, 60u);
    EXPECT_EQ(modes[4].format, GpuFormat::B8G8R8A8UnormSrgb);
    // Room for two of the five modes: the call reports that more exist and leaves the count at 2,
    // not at the 5 that would be needed.
    std::uint32_t room = 2;
    EXPECT_EQ(output->GetDisplayModeList(GpuFormat::R8G8B8A8Unorm, 0, &room, modes.data()), kGpuMoreData);
    EXPECT_EQ(room, 2u);
    // A format that cannot be displayed is no error here. The call succeeds with a count of zero.
    EXPECT_EQ(output->GetDisplayModeList(GpuFormat::Bc1Unorm, 0, &count, nullptr), kGpuOk);
    EXPECT_EQ(count, 0u);

    DisplayModeDesc closest{};
    // No listed mode is 1300x730. 1280x720 is 20 and 10 away, while 1366x768 is 66 and 38 away, so
    // the smaller one wins.
    const DisplayModeDesc wanted{1300, 730, 60, 1, GpuFormat::R8G8B8A8Unorm, 0, 0};
    ASSERT_EQ(output->FindClosestMatchingMode(wanted, &closest), kGpuOk);
    EXPECT_EQ(closest.width, 1280u);
    EXPECT_EQ(closest.height, 720u);
    output->Release();
    adapter->Release();
}

TEST_F(GpuDisplayTest, CompositionTimingFailsWhenTheDisplayDoesNotSay) {
    CompositionTiming timing{};
    EXPECT_EQ(GetCompositionTiming(&timing), kGpuFail); // a virtual display reports 0 Hz
    // The rate is a fraction, 144000 / 1001 or about 143.86 Hz, and both parts must come back as
    // they were set, with no rounding to whole hertz.
    HeadlessSetRefreshRate(144000, 1001);
    ASSERT_EQ(GetCompositionTiming(&timing), kGpuOk);
    EXPECT_EQ(timing.refreshNumerator, 144000u);
    EXPECT_EQ(timing.refreshDenominator, 1001u);
}

TEST_F(GpuDisplayTest, LegacyProbeAnswersTheDisplayAndCanBeMadeToFail) {
    HeadlessSetScreenSize(1600, 900);
    LegacyCaps caps{};
    ASSERT_EQ(ProbeLegacyCaps(window, &caps), kGpuOk);
    EXPECT_EQ(caps.displayWidth, 1600u);
    EXPECT_EQ(caps.textureCaps & kLegacyCapsPow2, 0u);
    SetLegacyCapsProbeFails(true);
    EXPECT_EQ(ProbeLegacyCaps(window, &caps), kGpuFail);
    // The switch is a free function tied to no device or window, so it is turned off again here to
    // keep later probes working.
    SetLegacyCapsProbeFails(false);
    LegacyMarkerBegin begin = nullptr;
    LegacyMarkerEnd end = nullptr;
    EXPECT_FALSE(GetLegacyMarkerFunctions(&begin, &end));
}

TEST_F(GpuDisplayTest, PresentShowsTheBackBufferAndATestPresentShowsNothing) {
    SwapChain* chain = Chain();
    GpuTexture2D* back = nullptr;
    ASSERT_EQ(chain->GetBuffer(0, &back), kGpuOk);
    EXPECT_EQ(back->Desc().width, 320u); // the window's client size
    EXPECT_EQ(back->Desc().height, 180u);
    GpuTargetView* rtv = nullptr;
    const GpuViewDesc srgbTarget{GpuFormat::B8G8R8A8UnormSrgb, 4};
    ASSERT_EQ(device->CreateTargetView(back, &srgbTarget, &rtv), kGpuOk);
    const float blue[4] = {0, 0, 1, 1};
    immediate->ClearTargetView(rtv, blue);
    // Of the three presents, the test present and the real one leave records. The one with
    // interval 5 is refused before it reaches the backend, hence two entries below.
    EXPECT_EQ(chain->Present(0, kPresentTest), kGpuOk);
    EXPECT_EQ(chain->Present(1, 0), kGpuOk);
    EXPECT_EQ(chain->Present(5, 0), kGpuInvalidCall);
    const std::vector<GpuNullPresent> shown = null->Presents();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].test);
    EXPECT_TRUE(shown[0].image.empty());
    EXPECT_EQ(shown[1].syncInterval, 1u);
    ASSERT_EQ(shown[1].image.size(), 320u * 180u * 4u);
    EXPECT_EQ(shown[1].image[0], 255); // blue first in B8G8R8A8
    EXPECT_EQ(shown[1].image[2], 0);
    // The chain counts neither the test present nor the refused one, although the backend recorded
    // the first of them.
    EXPECT_EQ(chain->PresentCount(), 1u);

    // The back buffer cannot be replaced while anything still holds it.
    EXPECT_EQ(chain->ResizeBuffers(3, 640, 360, GpuFormat::Unknown, 0), kGpuInvalidCall);
    // The view holds the texture as well, so both references have to go before the resize is
    // accepted.
    rtv->Release();
    back->Release();
    // GpuFormat::Unknown means keep the present format, which the format check below confirms.
    ASSERT_EQ(chain->ResizeBuffers(3, 640, 360, GpuFormat::Unknown, 0), kGpuOk);
    EXPECT_EQ(chain->BackBufferTexture()->Desc().width, 640u);
    EXPECT_EQ(chain->BackBufferTexture()->Desc().format, GpuFormat::B8G8R8A8UnormSrgb);
    // A backend failure comes out of Present as kGpuFail, distinct from the kGpuInvalidCall given
    // for bad arguments.
    null->SetPresentFails(true);
    EXPECT_EQ(chain->Present(1, 0), kGpuFail);
    null->SetPresentFails(false);
    chain->Release();
}

// The running program turns records off: many frames of clears, draws, markers and
// presents then leave nothing behind but the present count.
TEST_F(GpuDisplayTest, WithoutRecordsNothingIsKeptPerFrame) {
    // The fixture turned records on, so they are turned off before the chain and the frames exist;
    // otherwise the lists checked below would already hold entries.
    null->KeepRecords(false);
    SwapChain* chain = Chain();
    GpuTexture2D* back = nullptr;
    ASSERT_EQ(chain->GetBuffer(0, &back), kGpuOk);
    GpuTargetView* rtv = nullptr;
    const GpuViewDesc srgbTarget{GpuFormat::B8G8R8A8UnormSrgb, 4};
    ASSERT_EQ(device->CreateTargetView(back, &srgbTarget, &rtv), kGpuOk);
    const float red[4] = {1, 0, 0, 1};
    for (int frame = 0; frame < 50; ++frame) {
        immediate->BeginEvent(u"frame");
        immediate->ClearTargetView(rtv, red);
        immediate->Draw(3, 0);
        immediate->EndEvent();
        ASSERT_EQ(chain->Present(1, 0), kGpuOk);
    }
    EXPECT_EQ(null->PresentCount(), 50u);
    EXPECT_TRUE(null->Presents().empty());
    EXPECT_TRUE(null->Draws().empty());
    EXPECT_TRUE(null->ExecutedOps().empty());
    EXPECT_TRUE(null->Markers().empty());
    EXPECT_TRUE(null->TraceOf(immediate->Id()).empty());
    // Bytes() reads the texture's own contents, not a record, so it still works here. Red is the
    // third byte of B8G8R8A8, and linear 1.0 is 255 in sRGB too.
    EXPECT_EQ(null->Bytes(*back, 0)[2], 255) << "the work itself still runs: red lands in the back buffer";
    rtv->Release();
    back->Release();
    chain->Release();
}

TEST_F(GpuDisplayTest, SwapChainsCheckTheirDescriptionAndFullScreenState) {
    SwapChainDesc d{};
    d.mode = {64, 64, 60, 1, GpuFormat::Bc1Unorm, 0, 0};
    d.sample = {1, 0};
    d.bufferUsage = kUsageRenderTargetOutput;
    d.bufferCount = 2;
    d.window = window;
    d.windowed = true;
    SwapChain* chain = nullptr;
    // The description is sound apart from its block-compressed format. The next two calls likewise
    // have one thing wrong apiece, zero buffers and then no window, so a refusal points at one
    // check.
    EXPECT_EQ(factory->CreateSwapChain(device, d, &chain), kGpuInvalidCall);
    d.mode.format = GpuFormat::R8G8B8A8Unorm;
    d.bufferCount = 0;
    EXPECT_EQ(factory->CreateSwapChain(device, d, &chain), kGpuInvalidCall);
    d.bufferCount = 2;
    d.window = nullptr;
    EXPECT_EQ(factory->CreateSwapChain(device, d, &chain), kGpuInvalidCall);
    // None of the refused calls may have written a chain.
    EXPECT_EQ(chain, nullptr);

    // The association is set on the factory before the chain exists, and the chain made afterwards
    // for that window must report it.
    EXPECT_EQ(factory->MakeWindowAssociation(window, kWindowAssociationNoAltEnter), kGpuOk);
    chain = Chain(GpuFormat::R8G8B8A8Unorm);
    EXPECT_EQ(chain->WindowAssociation(), kWindowAssociationNoAltEnter);
    DisplayAdapter* adapter = nullptr;
    ASSERT_EQ(GetDeviceAdapter(device, &adapter), kGpuOk);
    DisplayOutput* output = nullptr;
    ASSERT_EQ(adapter->EnumOutputs(0, &output), kGpuOk);
    EXPECT_FALSE(chain->IsFullscreen());
    EXPECT_EQ(chain->SetFullscreenState(true, output), kGpuOk);
    EXPECT_TRUE(chain->IsFullscreen());
    // An output may be named only when entering full screen. Leaving with one is refused and the
    // chain stays full screen until the call with null.
    EXPECT_EQ(chain->SetFullscreenState(false, output), kGpuInvalidCall);
    EXPECT_EQ(chain->SetFullscreenState(false, nullptr), kGpuOk);
    output->Release();
    adapter->Release();
    chain->Release();
}

} // namespace
} // namespace gputest
