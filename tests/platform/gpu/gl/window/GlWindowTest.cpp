// Presents on the OpenGL backend into an X11 window of the SDL window layer, on a
// virtual X server the test starts itself: the back buffer reaches the window top
// row first and scaled to the window's size.
#include "tests/platform/gpu/gl/GlRequired.h"
#include "platform/Window.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuDisplay.h"
#include "platform/gpu/gl/GlBackend.h"
#include "platform/gpu/gl/GlThread.h"
#include "tools/fixtures/VirtualXServer.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <string>
#include <vector>

// The SDL window layer's session-bus connection keeps a buffer for the life of the
// process, which the leak checker reports at exit; it is the bus library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace plat;

std::intptr_t GlWindowProc(Window*, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

std::vector<std::uint8_t> GlWindowPixel(const GlBackend::Presented& shown, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = static_cast<std::size_t>(y) * shown.rowPitch + x * 4;
    return std::vector<std::uint8_t>(shown.image.begin() + at, shown.image.begin() + at + 4);
}

TEST(GlWindowTest, PresentsReachTheWindowTopRowFirstScaledToItsSize) {
    fixtures::VirtualXServer server;
    std::string why;
    const std::string display = server.Start(&why);
    if (display.empty()) GTEST_SKIP() << why;
    setenv("DISPLAY", display.c_str(), 1);
    ASSERT_TRUE(RegisterWindowClass("GL_WINDOW_TEST", GlWindowProc));
    Window* window = CreateWindow("GL_WINDOW_TEST", u"Gl", kStyleVisible, 0);
    ASSERT_NE(window, nullptr);
    SetWindowTopmost(window, 0, 0, 64, 48);
    GlWindowTarget target;
    char name[64] = {};
    ASSERT_TRUE(GetX11WindowForDrawing(window, name, sizeof(name), &target.window))
        << "the window layer did not give an X11 window";
    target.displayName = name;
    std::unique_ptr<GlBackend> backend = GlBackend::Create(&why, &target);
    if (!backend) OVT_GL_CONTEXT_MISSING("on the window: " << why);

    GpuDevice* device = nullptr;
    GpuContext* immediate = nullptr;
    GpuDeviceOptions options{backend.get(), false};
    ASSERT_EQ(GpuDevice::Create(&options, &device, &immediate), kGpuOk);
    DisplayFactory* factory = nullptr;
    ASSERT_EQ(CreateDisplayFactory(&factory), kGpuOk);
    // A back buffer of half the window's size: the window shows it doubled.
    SwapChainDesc d{};
    d.mode.width = 32;
    d.mode.height = 24;
    d.mode.format = GpuFormat::R8G8B8A8Unorm;
    d.sample = {1, 0};
    d.bufferUsage = kUsageRenderTargetOutput;
    d.bufferCount = 2;
    d.window = window;
    d.windowed = true;
    SwapChain* chain = nullptr;
    ASSERT_EQ(factory->CreateSwapChain(device, d, &chain), kGpuOk);
    GpuTexture2D* back = nullptr;
    ASSERT_EQ(chain->GetBuffer(0, &back), kGpuOk);
    GpuTargetView* backView = nullptr;
    ASSERT_EQ(device->CreateTargetView(back, nullptr, &backView), kGpuOk);
    const float blue[4] = {0, 0, 1, 1};
    immediate->ClearTargetView(backView, blue);
    // The top 4 rows red.
    std::vector<std::uint8_t> red(32 * 4 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    const GpuBox top{0, 0, 0, 32, 4, 1};
    immediate->UpdateSubresource(back, 0, &top, red.data(), 32 * 4, 0);

    backend->CaptureWindowPresents(true);
    ASSERT_EQ(chain->Present(1, 0), kGpuOk);
    backend->Drain();
    const GlBackend::Presented shown = backend->LastPresent();
    EXPECT_EQ(backend->PresentCount(), 1u);
    ASSERT_EQ(shown.width, 64u);
    ASSERT_EQ(shown.height, 48u);
    ASSERT_EQ(shown.image.size(), 64u * 48u * 4u);
    using Rgba = std::vector<std::uint8_t>;
    // Rows 0-7 come from the red rows (row 7 still samples inside them); the
    // filtered seam lies at rows 7-8; from row 9 on all is blue.
    EXPECT_EQ(GlWindowPixel(shown, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(GlWindowPixel(shown, 63, 6), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(GlWindowPixel(shown, 10, 10), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(GlWindowPixel(shown, 63, 47), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(backend->Thread().Errors(), 0u);

    backView->Release();
    back->Release();
    chain->Release();
    factory->Release();
    immediate->Release();
    backend->Drain();
    device->Release();
    backend.reset();
    DestroyWindow(window);
}

} // namespace
