#pragma once
// A null-backend device of its own for each ocean test, oceans made on it, and the
// cameras the tests look at the sea with.
#include "engine/environment/StatisticalOcean.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace oceantest {

class OceanTest : public ::testing::Test {
protected:
    void SetUp() override { m_graphics = std::make_unique<fixtures::NullGraphics>(192ull << 20); }
    void TearDown() override {
        // Everything recorded is replayed before the buffers it names go.
        fzgl::CDX11GraphicsDevice* gfx = m_graphics->gfx;
        gfx->WaitDisplayList(gfx->CloseDisplayList());
        for (fzgl::CStatisticalOcean* ocean : m_oceans) fzgl::ReleaseRefLocked(ocean);
        m_oceans.clear();
        m_graphics.reset();
    }

    fzgl::CStatisticalOcean* MakeOcean(float size = 1000.0f, std::uint32_t lodCount = 1, float drawDistance = 100000.0f,
                                       float period = 100.0f, std::uint32_t n = 16) {
        const fzgl::OceanSimulationOptions options{3, 1, 0};
        fzgl::CStatisticalOcean* ocean = fzgl::CStatisticalOcean::Create(
            m_graphics->gfx, nullptr, n, n, size, size, period, lodCount, drawDistance, 2, options, nullptr);
        if (ocean) m_oceans.push_back(ocean);
        return ocean;
    }

    static fzgl::CCamera Camera(const Vector4& eye, const Vector4& target, const Vector4& up, float nearPlane = 1.0f,
                                float farPlane = 2000.0f, bool reversed = false) {
        fzgl::CCamera camera;
        camera.flags = reversed ? fzgl::S_CAMERA::kReversedDepth : 0;
        camera.Set(eye, target, up, 0.0f, 1.5707964f, nearPlane, farPlane, 1.0f, 0);
        return camera;
    }
    // Straight down from `height` over the origin: a square of half-size `height` on y = 0.
    static fzgl::CCamera DownCamera(float height, bool reversed = false) {
        return Camera(Vector4{0, height, 0, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 0, 1, 0}, 1.0f, 2000.0f, reversed);
    }

    std::unique_ptr<fixtures::NullGraphics> m_graphics;
    std::vector<fzgl::CStatisticalOcean*> m_oceans;
};

} // namespace oceantest
