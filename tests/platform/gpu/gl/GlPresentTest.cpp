// Presents on the OpenGL backend over a headless window: what is shown is the back
// buffer with row 0 at the top, frames are paced to the sync interval.
#include "GlTestDevice.h"

#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/gpu/GpuDisplay.h"

#include <chrono>

namespace gltest {
namespace {

std::intptr_t GlPresentProc(Window*, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

class GlPresentTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!device) return;
        UseHeadlessWindows();
        HeadlessReset();
        ASSERT_TRUE(RegisterWindowClass("GL_PRESENT_TEST", GlPresentProc));
        window = CreateWindow("GL_PRESENT_TEST", u"Gl", kStyleVisible, 0);
        ASSERT_NE(window, nullptr);
        SetWindowTopmost(window, 0, 0, 64, 64);
        ASSERT_EQ(CreateDisplayFactory(&factory), kGpuOk);
        SwapChainDesc d{};
        d.mode.format = GpuFormat::R8G8B8A8Unorm;
        d.sample = {1, 0};
        d.bufferUsage = kUsageRenderTargetOutput;
        d.bufferCount = 2;
        d.window = window;
        d.windowed = true;
        ASSERT_EQ(factory->CreateSwapChain(device, d, &chain), kGpuOk);
        GpuTexture2D* back = nullptr;
        ASSERT_EQ(chain->GetBuffer(0, &back), kGpuOk);
        Keep(back);
        backView = TargetView(back);
    }
    void TearDown() override {
        if (chain) chain->Release();
        if (factory) factory->Release();
        GlFixture::TearDown();
        HeadlessReset();
    }
    Window* window = nullptr;
    DisplayFactory* factory = nullptr;
    SwapChain* chain = nullptr;
    GpuTargetView* backView = nullptr;
};

TEST_F(GlPresentTest, APresentShowsTheBackBufferAsDrawnTopRowFirst) {
    const float blue[4] = {0, 0, 1, 1}, red[4] = {1, 0, 0, 1};
    immediate->ClearTargetView(backView, blue);
    // The top 8 rows red, by a copy from a small texture.
    GpuTexture2D* strip = Texture(Tex2D(64, 8, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget));
    immediate->ClearTargetView(TargetView(strip), red);
    GpuTexture2D* back = chain->BackBufferTexture();
    immediate->CopySubresourceRegion(back, 0, 0, 0, 0, strip, 0, nullptr);
    const std::uint64_t before = backend->PresentCount();
    EXPECT_EQ(chain->Present(0, kPresentTest), kGpuOk);
    EXPECT_EQ(chain->Present(0, 0), kGpuOk);
    backend->Drain();
    EXPECT_EQ(backend->PresentCount(), before + 1) << "a test present shows nothing";
    const GlBackend::Presented shown = backend->LastPresent();
    ASSERT_EQ(shown.width, 64u);
    ASSERT_EQ(shown.height, 64u);
    const std::uint8_t* top = shown.image.data();
    const std::uint8_t* below = shown.image.data() + 8 * shown.rowPitch;
    EXPECT_EQ(std::vector<std::uint8_t>(top, top + 4), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(below, below + 4), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

TEST_F(GlPresentTest, PresentsWithASyncIntervalArePacedToTheRefresh) {
    const auto start = std::chrono::steady_clock::now();
    // Six frames at one refresh each: at least five refresh periods between the first
    // and the last, however fast the GL thread is.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(chain->Present(1, 0), kGpuOk);
    backend->Drain();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count(),
              static_cast<long long>(5 * GlBackend::kFrameNs));
    EXPECT_EQ(backend->LastPresent().syncInterval, 1u);
}

// A headless run counted by its frames turns both off: its presents wait for no
// refresh, and only the one a capture reads keeps a picture.
TEST_F(GlPresentTest, OffscreenPresentsUnpacedAndUnreadKeepNoPictureUntilReadBackIsOn) {
    backend->PaceOffscreenPresents(false);
    backend->ReadBackOffscreenPresents(false);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 60; ++i) EXPECT_EQ(chain->Present(1, 0), kGpuOk);
    backend->Drain();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count(),
              static_cast<long long>(59 * GlBackend::kFrameNs));
    EXPECT_TRUE(backend->LastPresent().image.empty());
    EXPECT_EQ(backend->LastPresent().width, 64u);
    const float green[4] = {0, 1, 0, 1};
    immediate->ClearTargetView(backView, green);
    backend->ReadBackOffscreenPresents(true);
    EXPECT_EQ(chain->Present(1, 0), kGpuOk);
    backend->Drain();
    const GlBackend::Presented shown = backend->LastPresent();
    ASSERT_GE(shown.image.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(shown.image.begin(), shown.image.begin() + 4),
              (std::vector<std::uint8_t>{0, 255, 0, 255}));
    backend->PaceOffscreenPresents(true);
}

} // namespace
} // namespace gltest
