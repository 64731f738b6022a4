// Pool images on the OpenGL backend: a two-level BC5 image uploaded into pool slots (its
// first level into a slot of its size, its second into a slot half as large) and each
// slot's bound view drawn on the standard material's lit quad, so the texels the GPU
// decodes are the level the slot was given.
#include "engine/graphics/Texture.h"
#include "game/stage/StageTexturePool.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/fixtures/BlockEncoder.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace fzgl;

using StageTexturePoolGl = gltest::MaterialGlScene;

// A 64 x 64 BC5 image whose two levels are each one colour: level 0 (50, 200), level 1
// (204, 102) in red and green.
fixtures::Bytes TwoLevelImage() {
    fixtures::Bytes pixels;
    const std::uint8_t colours[2][2] = {{50, 200}, {204, 102}};
    for (std::uint32_t level = 0; level < 2; ++level) {
        const std::uint32_t edge = 64u >> level;
        fixtures::Bytes rgba(std::size_t{edge} * edge * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = colours[level][0];
            rgba[i + 1] = colours[level][1];
            rgba[i + 3] = 255;
        }
        const fixtures::Bytes blocks = fixtures::EncodeBc5(rgba.data(), edge, edge);
        pixels.insert(pixels.end(), blocks.begin(), blocks.end());
    }
    fixtures::G1tTexture texture = fixtures::G1tPlainTexture(CStageTexturePool::kFormat, 6, 6, 2);
    texture.pixels = pixels;
    texture.extended = true;
    fixtures::G1tFile file;
    file.textures = {texture};
    return fixtures::WriteG1t(file);
}

TEST_F(StageTexturePoolGl, EachSlotDrawsTheLevelItWasGiven) {
    const fixtures::Bytes library = shaderlib::BuildStandardMaterialLibrary("StandardMaterial");
    ASSERT_FALSE(library.empty());
    ASSERT_NE(MakeShader(library), nullptr);
    auto pool = std::make_unique<CStageTexturePool>();
    // The first slots of the 64 and 32 ranges, made on the device as the pool makes all.
    StageTextureSlot& large = pool->GetSlot(CStageTexturePool::kRangeEnds[2]);
    StageTextureSlot& small = pool->GetSlot(CStageTexturePool::kRangeEnds[1]);
    pool->CreateSlot(large, 64);
    pool->CreateSlot(small, 32);
    ASSERT_NE(large.descriptor, nullptr);
    ASSERT_NE(small.descriptor, nullptr);
    const fixtures::Bytes image = TwoLevelImage();
    ASSERT_TRUE(pool->UploadImage(large, image.data(), image.size(), 0, 0));
    ASSERT_TRUE(pool->UploadImage(small, image.data(), image.size(), 1, 0));
    EXPECT_FALSE(pool->UploadImage(small, image.data(), image.size(), 0, 0)) << "level 0 is 64 across";
    EXPECT_EQ(large.inUse + small.inUse, 2);

    // The lit quad of the standard material's test: texel t gives 0.75 x (0.85 r, 0.6 g,
    // 0.6 b) + 0.25 of blue fog; BC5 samples as (r, g, 0). Level 0: (50, 200) gives
    // (0.125, 0.353, 0.25); level 1: (204, 102) gives (0.51, 0.18, 0.25).
    struct SCase {
        const char* what;
        StageTextureSlot* slot;
        std::uint8_t rgba[4];
    } cases[] = {{"the slot of the image's size", &large, {32, 90, 64, 255}},
                 {"the smaller slot, one level skipped", &small, {130, 46, 64, 255}}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // What a model binds: the slot's context shows its descriptor copy.
        ASSERT_EQ(c.slot->context->m_slots[0], c.slot->descriptor);
        const std::vector<std::uint8_t> frame = DrawQuadWith(*c.slot->descriptor, [] {});
        ASSERT_FALSE(frame.empty());
        const gltest::GlFrameProbe probes[] = {
            {"quad centre", 40, 32, {c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]}, 2},
            {"quad near its corner", 34, 26, {c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]}, 2},
            {"beside the quad", 24, 32, {32, 32, 32, 255}, 0},
        };
        ExpectProbes(frame, probes, sizeof probes / sizeof probes[0]);
    }
}

} // namespace
