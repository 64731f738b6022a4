#pragma once
// What the grass and tree frames share: a 320 x 180 frame, the world-to-projection matrix a
// view's scene would hand the state manager, the golden-image check and the count of pixels
// two frames disagree on.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/model/Camera.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace gltest {

class VegetationGlFrame : public ShaderGlFrame {
protected:
    static constexpr std::uint32_t kFrameWidth = 320, kFrameHeight = 180;

    VegetationGlFrame() {
        width = kFrameWidth;
        height = kFrameHeight;
    }

    void UseCamera(fzgl::CShader* s, const fzgl::CCamera& camera) {
        static_cast<fzgl::S_CAMERA&>(s->m_stateManager->m_defaultCamera) = camera;
        fzgl::SetConstantMatrixIfChanged(s->m_stateManager->Set(fzgl::kSetTransform), fzgl::kW2P,
                                         camera.viewProjection);
    }

    // Against golden/<name>.rgbz; OVT_UPDATE_GOLDEN=1 writes it instead.
    void ExpectGolden(const std::vector<std::uint8_t>& rgba, const std::string& name) {
        const GoldenImage frame = GoldenFromRgba(rgba, kFrameWidth, kFrameHeight);
        const std::string path = std::string(OVT_GOLDEN_DIR) + "/" + name + ".rgbz";
        if (UpdatingGoldenImages()) {
            ASSERT_TRUE(WriteGoldenImage(path, frame));
            return;
        }
        GoldenImage golden;
        ASSERT_TRUE(ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
        constexpr int kTolerance = 2;
        const std::uint32_t differing = CountGoldenDifferences(frame, golden, kTolerance);
        if (differing != 0) (void)WriteGoldenImage(::testing::TempDir() + name + ".rgbz", frame);
        EXPECT_EQ(differing, 0u) << "pixels off the golden image by more than " << kTolerance;
    }

    // Pixels of rows [firstRow, endRow) whose red and green move by more than 24 in all.
    static std::uint32_t CountMoved(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                    std::uint32_t firstRow, std::uint32_t endRow) {
        std::uint32_t moved = 0;
        for (std::uint32_t y = firstRow; y < endRow; ++y) {
            for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
                const std::size_t i = (std::size_t{y} * kFrameWidth + x) * 4;
                moved += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) > 24;
            }
        }
        return moved;
    }

    // A G-buffer of the frame's size: layers 0 and 1 in the presentation format, layer 2
    // (the depth) in four floats; each is read by putting the back buffer in its place.
    static constexpr std::uint32_t kGBufferLayers = 3;
    void MakeGBufferLayers(fzgl::CDX11Texture* (&layers)[kGBufferLayers]) {
        for (std::uint32_t i = 0; i < kGBufferLayers; ++i) {
            layers[i] = gfx->CreateRenderTexture(kFrameWidth, kFrameHeight, 1, i == 2 ? 3 : 0, 0, 0);
            ASSERT_NE(layers[i], nullptr);
        }
    }
    // One frame of `draw` into the layers cleared to 0, blending off, with the back buffer
    // standing for layer `shown`: that layer's pixels.
    std::vector<std::uint8_t> DrawGBufferLayer(fzgl::CDX11Texture* const (&layers)[kGBufferLayers], std::uint32_t shown,
                                               const std::function<void()>& draw) {
        EXPECT_TRUE(gfx->BeginScene(0x31, 0x00000000u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        fzgl::CDX11Surface* targets[kGBufferLayers] = {layers[0]->m_surfaces, layers[1]->m_surfaces, layers[2]->m_surfaces};
        targets[shown] = &backBuffer;
        EXPECT_TRUE(gfx->PushRenderTargetsWithDepth(targets, &backDepth, kGBufferLayers, 1, 63, 0, 1.0f, 0));
        for (std::uint32_t t = 0; t < kGBufferLayers; ++t) fzgl::RecordBlendEnable(gfx, t, false);
        draw();
        gfx->PopRenderTargets(1);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }
};

} // namespace gltest
