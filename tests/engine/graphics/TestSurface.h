#pragma once
// A surface over a fresh texture of the platform device, as the device's own back
// buffer or depth buffer would be: a target (or depth) view, format code 0 or 5.
#include "engine/graphics/Surface.h"
#include "platform/gpu/GpuDevice.h"

#include <gtest/gtest.h>

#include <cstdint>

// Answers the texture (the surface holds its reference) or null after a failed
// assertion. extraBind adds bindings to a colour target's; srgb makes a colour target
// encode what is written to it, as the program's screen does.
inline plat::GpuTexture2D* MakeTestSurface(plat::GpuDevice* gpu, fzgl::CDX11Surface& surface, std::uint32_t width,
                                           std::uint32_t height, bool depth, std::uint32_t extraBind = 0,
                                           bool srgb = false) {
    const plat::GpuFormat colour = srgb ? plat::GpuFormat::R8G8B8A8UnormSrgb : plat::GpuFormat::R8G8B8A8Unorm;
    const plat::GpuTexture2DDesc desc{width, height, 1, 1,
                                      depth ? plat::GpuFormat::D24UnormS8Uint : colour,
                                      {1, 0}, plat::kUsageDefault,
                                      depth ? plat::kBindDepthStencil : (plat::kBindRenderTarget | extraBind),
                                      0, 0};
    plat::GpuTexture2D* texture = nullptr;
    EXPECT_EQ(gpu->CreateTexture2D(desc, nullptr, &texture), plat::kGpuOk);
    if (!texture) return nullptr;
    plat::GpuView* view = nullptr;
    if (depth) {
        plat::GpuDepthView* v = nullptr;
        EXPECT_EQ(gpu->CreateDepthView(texture, nullptr, &v), plat::kGpuOk);
        view = v;
    } else {
        plat::GpuTargetView* v = nullptr;
        EXPECT_EQ(gpu->CreateTargetView(texture, nullptr, &v), plat::kGpuOk);
        view = v;
    }
    if (!view) {
        texture->Release();
        return nullptr;
    }
    surface.Set(texture, view, width, height, depth ? 5 : 0, 0);
    surface.m_refCount = 1;
    texture->Release();
    view->Release();
    return texture;
}
