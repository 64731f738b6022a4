#pragma once
// What the grass and tree frames share: a 320 x 180 frame, the world-to-projection matrix a
// view's scene would hand the state manager, the golden-image check and the count of pixels
// two frames disagree on.
#include "engine/model/Camera.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
};

} // namespace gltest
