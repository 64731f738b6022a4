/*
 * Checks how 2D drawing in a virtual 1920 x 1080 screen is converted to the chosen resolution, by
 * decoding the commands the device records. A test sets the resolution, pushes a target, notes the
 * write position, draws, and decodes the words added since then. Quads are scaled and cut to whole
 * pixels only when the target has the resolution's size; triangles, lines and scissors are scaled
 * on other targets as well. The resolution lives in shared game settings, so the fixture restores
 * the defaults after each test.
 */
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "source/system/Settings.h"
#include "source/system/VirtualScreen2D.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using gfxtest::DecodedCommand;

// Commands store floats as raw 32-bit words. Copying the bytes recovers the value without
// converting the integer and without breaking the aliasing rules.
float VirtualWordFloat(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

// A null-backend device whose current target is a colour texture of the asked size.
class VirtualScreen2D : public ::testing::Test {
protected:
    void TearDown() override {
        PopTarget();
        GameSettings().ResetToDefaults();
    }
    // In these tests index 3 goes with 1280 x 720 and index 6 with 1920 x 1080.
    void UseResolution(std::uint32_t index) { GameSettings().Set(SettingId::Resolution, index); }
    void PushTarget(std::uint32_t width, std::uint32_t height) {
        // The earlier target is dropped first, so a loop over cases keeps one target pushed rather
        // than stacking them up.
        PopTarget();
        target = rig.gfx->CreateRenderTexture(width, height, 1, 0, 0, 0);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
    }
    void PopTarget() {
        if (!target) return;
        // The target leaves the device's stack before its reference is released, so the device is
        // not left with surfaces of a destroyed texture. Clearing the pointer makes a second call
        // do nothing.
        rig.gfx->PopRenderTargets(0);
        fzgl::ReleaseRefLocked(target);
        target = nullptr;
    }
    // Decodes just the words between the noted position and the current one, so commands recorded
    // by pushing the target are not counted.
    std::vector<DecodedCommand> Recorded(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, rig.gfx->m_write);
    }

    fixtures::NullGraphics rig{256ull << 20};
    fzgl::CDX11Texture* target = nullptr;
};

TEST_F(VirtualScreen2D, QuadsLandOnWholePixelsOfTheResolutionUnlessDrawnOffScreen) {
    struct Case {
        const char* name;
        std::uint32_t resolution, targetWidth, targetHeight;
        float depth;
        float left, top, right, bottom; // recorded corners
        float recordedDepth;
        bool offscreen;
    };
    // The rectangle (100.7, 10.5) - (1920, 1080) of the virtual screen, depth as given.
    const Case cases[] = {
        // 1280 / 1920 x 100.7 = 67.13 and 720 / 1080 x 10.5 = 7: cut toward zero.
        {"1280x720", 3, 1280, 720, 0.5f, 67, 7, 1280, 720, 0.5f, false},
        {"1920x1080 only truncates", 6, 1920, 1080, 0.25f, 100, 10, 1920, 1080, 0.25f, false},
        {"depth above 0.9999", 6, 1920, 1080, 1.5f, 100, 10, 1920, 1080, 0.9999f, false},
        {"depth below 0", 6, 1920, 1080, -0.2f, 100, 10, 1920, 1080, 0.0f, false},
        {"512x512 work texture", 3, 512, 512, 0.5f, 100.7f, 10.5f, 1920, 1080, 0.5f, true},
        {"a target of the resolution's width only", 3, 1280, 512, 0.5f, 100.7f, 10.5f, 1920, 1080, 0.5f, true},
    };
    // Both arrays are given as left, top, right, bottom; the draw call expands them to four
    // corners.
    const float rect[4] = {100.7f, 10.5f, 1920.0f, 1080.0f};
    const float uv[4] = {0.125f, 0.25f, 0.75f, 1.0f};
    for (const Case& c : cases) {
        UseResolution(c.resolution);
        PushTarget(c.targetWidth, c.targetHeight);
        // Taken after the target is pushed and before the draw, so that exactly one command is
        // expected.
        const std::uint32_t* from = rig.gfx->m_write;
        DrawRect2D(rect, uv, 0x80402010u, c.depth);
        const auto recorded = Recorded(from);
        ASSERT_EQ(recorded.size(), 1u) << c.name;
        const DecodedCommand& q = recorded[0];
        ASSERT_EQ(q.op, fzgl::kGfxDrawQuad2DColors) << c.name;
        // One leading word, 8 corner values, 8 texture values, 4 colours and the depth make 22,
        // which gives the offsets 1, 9, 17 and 21 used below.
        ASSERT_EQ(q.words.size(), 22u);
        // Top-left, top-right, bottom-left, bottom-right.
        const float corners[8] = {c.left, c.top, c.right, c.top, c.left, c.bottom, c.right, c.bottom};
        const float texture[8] = {0.125f, 0.25f, 0.75f, 0.25f, 0.125f, 1.0f, 0.75f, 1.0f};
        for (int i = 0; i < 8; ++i) {
            // Exact comparison works here: on-screen corners are whole numbers after the cut, and
            // off-screen ones pass through unchanged.
            EXPECT_EQ(VirtualWordFloat(q.words[1 + i]), corners[i]) << c.name << " corner value " << i;
            EXPECT_EQ(VirtualWordFloat(q.words[9 + i]), texture[i]) << c.name << " texture value " << i;
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(q.words[17 + i], 0x80402010u) << c.name;
        EXPECT_EQ(VirtualWordFloat(q.words[21]), c.recordedDepth) << c.name;
        EXPECT_EQ(IsOffscreenTarget(), c.offscreen) << c.name;
    }
}

TEST_F(VirtualScreen2D, EveryQuadFormReachesTheSameCommandWithItsOwnColours) {
    UseResolution(3);
    PushTarget(1280, 720);
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const std::uint32_t colours[4] = {1, 2, 3, 4};
    // The same four corners appear as integers, as floats and as a rectangle, so the four calls
    // must record identical positions.
    const std::int32_t intCorners[8] = {-30, 3, 1919, 3, -30, 1080, 1919, 1080};
    const float corners[8] = {-30.0f, 3.0f, 1919.0f, 3.0f, -30.0f, 1080.0f, 1919.0f, 1080.0f};
    const std::int32_t intRect[4] = {-30, 3, 1919, 1080};
    const std::uint32_t* from = rig.gfx->m_write;
    DrawQuad2D(corners, uv, colours, 0.0f);
    DrawQuad2DInt(intCorners, uv, colours, 0.0f);
    DrawQuad2DOneColour(corners, uv, 9, 0.0f);
    DrawRect2DInt(intRect, uv, 9, 0.0f);
    const auto recorded = Recorded(from);
    ASSERT_EQ(recorded.size(), 4u);
    // -20 (negative values cut toward zero), 2, 1279.33 -> 1279, 720.
    const float expected[8] = {-20, 2, 1279, 2, -20, 720, 1279, 720};
    for (std::size_t k = 0; k < recorded.size(); ++k) {
        ASSERT_EQ(recorded[k].op, fzgl::kGfxDrawQuad2DColors) << k;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(VirtualWordFloat(recorded[k].words[1 + i]), expected[i]) << k << " " << i;
        // The first two calls pass four separate colours; the last two pass one, which has to be
        // repeated for each corner.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(recorded[k].words[17 + i], k < 2 ? colours[i] : 9u) << k;
    }
}

TEST_F(VirtualScreen2D, TrianglesAndLinesScaleWithoutTruncationEvenOffScreen) {
    UseResolution(3);
    // A 512 x 512 target is off-screen for this resolution; a quad would keep its raw coordinates
    // here, but triangles and lines are still scaled by 2/3.
    PushTarget(512, 512);
    const float corners[6] = {100.7f, 10.5f, 300.0f, 0.0f, 0.0f, 540.0f};
    const std::int32_t intCorners[6] = {3, 3, 300, 0, 0, 540};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    const std::uint32_t colours[3] = {5, 6, 7};
    const std::uint32_t* from = rig.gfx->m_write;
    DrawTriangle2D(corners, uv, colours, 2.0f);
    DrawTriangle2DOneColour(corners, uv, 8, -1.0f);
    DrawTriangle2DInt(intCorners, uv, colours, 0.5f);
    DrawTriangle2DIntOneColour(intCorners, uv, 8, 0.5f);
    DrawLine2D(100.7f, 10.5f, 1920.0f, 1080.0f, 0xFF00FF00u, 7.0f);
    const auto recorded = Recorded(from);
    ASSERT_EQ(recorded.size(), 5u);
    // 100.7 x 2/3 = 67.1333 keeps its fraction, 300 becomes 200 and 540 becomes 360. The integer
    // corners start at 3, which gives 2.
    const float floatScaled[6] = {67.13333f, 7.0f, 200.0f, 0.0f, 0.0f, 360.0f};
    const float intScaled[6] = {2.0f, 2.0f, 200.0f, 0.0f, 0.0f, 360.0f};
    // Depths of 2 and -1 are clamped to 0.9999 and 0; the two integer calls pass 0.5 through.
    const float depths[4] = {0.9999f, 0.0f, 0.5f, 0.5f};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(recorded[k].op, fzgl::kGfxDrawTriangle2DColors) << k;
        // One leading word, 6 corner values, 6 texture values, 3 colours and the depth make 17, so
        // colours start at 13 and the depth is word 16.
        ASSERT_EQ(recorded[k].words.size(), 17u);
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(VirtualWordFloat(recorded[k].words[1 + i]), k < 2 ? floatScaled[i] : intScaled[i])
                << k << " " << i;
        // Odd positions are the calls with a single colour, which is repeated for the three
        // corners.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(recorded[k].words[13 + i], k % 2 ? 8u : colours[i]) << k;
        EXPECT_EQ(VirtualWordFloat(recorded[k].words[16]), depths[k]) << k;
    }
    EXPECT_NE(VirtualWordFloat(recorded[0].words[1]), 67.0f) << "not truncated";
    const DecodedCommand& line = recorded[4];
    ASSERT_EQ(line.op, fzgl::kGfxDrawLine2D);
    EXPECT_FLOAT_EQ(VirtualWordFloat(line.words[1]), 67.1333f);
    EXPECT_FLOAT_EQ(VirtualWordFloat(line.words[2]), 7.0f);
    EXPECT_FLOAT_EQ(VirtualWordFloat(line.words[3]), 1280.0f);
    EXPECT_FLOAT_EQ(VirtualWordFloat(line.words[4]), 720.0f);
    EXPECT_EQ(line.words[5], 0xFF00FF00u);
    EXPECT_EQ(VirtualWordFloat(line.words[6]), 0.9999f);
}

TEST_F(VirtualScreen2D, ScissorsScaleAlwaysAndStayInsideTheResolution) {
    struct Case {
        const char* name;
        std::uint32_t resolution, targetSize;
        std::int32_t rect[4];
        std::int32_t recorded[4];
    };
    // Rectangles are x, y, width, height. At 1920 wide, x 1800 leaves 1920 - 1800 = 120 of the 400
    // asked for, and y 1000 leaves 80 of 200. A start beyond the picture keeps its position and
    // gets a size of zero.
    const Case cases[] = {
        {"clipped to the right edge", 6, 1920, {1800, 0, 400, 100}, {1800, 0, 120, 100}},
        {"clipped to the bottom edge", 6, 1920, {0, 1000, 10, 200}, {0, 1000, 10, 80}},
        // x beyond the picture: an empty rectangle, never a negative width.
        {"starting beyond the picture", 6, 1920, {2000, 1200, 10, 10}, {2000, 1200, 0, 0}},
        // 1280 / 1920 x 301 = 200.67, 720 / 1080 x 151 = 100.67.
        {"scaled at 1280x720", 3, 1280, {301, 151, 301, 151}, {200, 100, 200, 100}},
        {"scaled while off-screen too", 3, 512, {301, 151, 301, 151}, {200, 100, 200, 100}},
    };
    for (const Case& c : cases) {
        UseResolution(c.resolution);
        // The case names only a width; 1920 and 1280 get the height of their resolution, and 512
        // becomes a square that counts as off-screen.
        PushTarget(c.targetSize, c.targetSize == 1920 ? 1080 : c.targetSize == 1280 ? 720 : c.targetSize);
        const std::uint32_t* from = rig.gfx->m_write;
        SetScissor2D(c.rect);
        const auto recorded = Recorded(from);
        ASSERT_EQ(recorded.size(), 1u) << c.name;
        ASSERT_EQ(recorded[0].op, fzgl::kGfxSetScissorRect) << c.name;
        // The words are read as signed, so a width that went below zero would show as a negative
        // number in the message.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(static_cast<std::int32_t>(recorded[0].words[1 + i]), c.recorded[i]) << c.name << " " << i;
    }
}

} // namespace
