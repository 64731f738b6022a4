// One 64 x 64 frame recorded by the graphics device, replayed by its dispatcher onto
// a deferred context and presented through the OpenGL backend's immediate context,
// drawn with the built-in 2D programs. Probes are exact except on blends (+-1).
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/TextureContext.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/fixtures/BlockEncoder.h"
#include "tools/fixtures/G1tTextures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using gltest::GlFrameProbe;
using gltest::ReplayGlFrame;

TEST_F(ReplayGlFrame, RecordedTwoDimensionalFrameBecomesPixels) {
    // A 2 x 2 texture, point sampled: white, blue / yellow, magenta.
    const std::uint8_t texels[16] = {255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 0, 255, 255, 0, 255, 255};
    fzgl::S_TEXTURE_BINDING binding;
    MakeTexture(2, 2, texels, binding);

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    ASSERT_TRUE(gfx->Begin2D());
    Select2DPixelShader(0);
    Rect(0, 0, 16, 16, 0xFF0000FFu);   // red
    Rect(16, 0, 32, 16, 0xFF00FF00u);  // green
    Select2DPixelShader(3);
    gfx->BindTextureCached(4, 0, &binding);
    Rect(32, 0, 48, 16, 0xFFFFFFFFu);
    Select2DPixelShader(0);
    Rect(0, 16, 32, 32, 0x800000FFu);  // half-transparent red over the clear colour
    gfx->DrawLine2D(0, 40, 63, 40, 0xFFFFFF00u, 0.0f);
    // Scissored partial clear: the rectangle is the scissor's.
    Raw({fzgl::GfxWord(fzgl::kGfxSetScissorEnable, 1)});
    const std::int32_t scissor[4] = {48, 48, 8, 8};
    gfx->SetScissorRect(scissor);
    Raw({fzgl::GfxWord(fzgl::kGfxClear, 0x01), 0xFFFF0000u, fzgl::GfxFloatBits(1.0f)});
    Raw({fzgl::GfxWord(fzgl::kGfxSetScissorEnable, 0)});
    // A viewport at (16, 16): the clear covers the viewport, not a rectangle shifted twice.
    const fzgl::S_VIEWPORT viewport = {24, 24, 16, 16, 0.0f, 1.0f}; // width, height, x, y
    gfx->SetViewport(viewport);
    Raw({fzgl::GfxWord(fzgl::kGfxClear, 0x01), 0xFF0080FFu, fzgl::GfxFloatBits(1.0f)});
    gfx->End2D();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());

    const std::vector<std::uint8_t> image = ReadBackBuffer();
    const GlFrameProbe probes[] = {
        {"red", 8, 8, {255, 0, 0, 255}, 0},
        {"green", 24, 8, {0, 255, 0, 255}, 0},
        {"texel 0,0", 36, 4, {255, 255, 255, 255}, 0},
        {"texel 1,0", 44, 4, {0, 0, 255, 255}, 0},
        {"texel 0,1", 36, 12, {255, 255, 0, 255}, 0},
        {"texel 1,1", 44, 12, {255, 0, 255, 255}, 0},
        {"clear colour", 56, 8, {32, 32, 32, 255}, 0},
        // 255 x 128/255 + 32 x 127/255; alpha 128 x 128/255 + 255 x 127/255.
        {"blend", 8, 24, {144, 16, 16, 191}, 1},
        {"line", 10, 40, {0, 255, 255, 255}, 0},
        {"below the line", 10, 41, {32, 32, 32, 255}, 0},
        {"scissored clear", 50, 50, {0, 0, 255, 255}, 0},
        {"left of the scissor", 47, 50, {32, 32, 32, 255}, 0},
        {"right of the scissor", 57, 60, {32, 32, 32, 255}, 0},
        {"viewport clear", 20, 20, {255, 128, 0, 255}, 0},
        {"viewport clear's far corner", 39, 39, {255, 128, 0, 255}, 0},
        {"right of the viewport", 40, 20, {32, 32, 32, 255}, 0},
        {"left of the viewport", 15, 20, {144, 16, 16, 191}, 1},
        {"above the viewport", 20, 15, {0, 255, 0, 255}, 0},
    };
    if (std::getenv("OVT_DUMP_FRAME")) {
        for (int y = 0; y < 64; y += 2) {
            for (int x = 0; x < 64; x += 2) std::printf("%x", image[(y * 64 + x) * 4] >> 4);
            std::printf("\n");
        }
    }
    ExpectProbes(image, probes, std::size(probes));
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

// The 16 x 16 test atlas as BC1, BC3 and RGBA8 in one texture file, read by the
// device and drawn twice its size with point sampling: pixel (x, y) is the encoder's
// own decode of top-level texel (x / 2, y / 2), blended over opaque black (colour x
// alpha; alpha a x a + 255 x (255 - a)).
TEST_F(ReplayGlFrame, TextureFileBlocksAndPixelsDrawAsTheEncoderDecodesThem) {
    fixtures::G1tFile file;
    file.textures = {fixtures::TestAtlasTexture(6, 4), fixtures::TestAtlasTexture(8, 4),
                     fixtures::TestAtlasTexture(0, 4)};
    const fixtures::Bytes bytes = fixtures::WriteG1t(file);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    fzgl::CDX11TexContext* context = gfx->CreateTextureFromStream(&stream);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->m_count, 3u);
    const fixtures::Bytes expected[3] = {fixtures::DecodeBc1(file.textures[0].pixels->data(), 16, 16),
                                         fixtures::DecodeBc3(file.textures[1].pixels->data(), 16, 16),
                                         fixtures::TestAtlasRgba(4)};
    const int origin[3][2] = {{0, 0}, {32, 0}, {0, 32}};

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    ASSERT_TRUE(gfx->Begin2D());
    Select2DPixelShader(3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Point filtering whatever the file says: magnified, a linear filter mixes neighbours.
        context->Slot(i)->m_samplerWord = 0x00000111ull; // clamp, point
        gfx->BindTextureCached(4, 0, context->Slot(i));
        const float x = static_cast<float>(origin[i][0]), y = static_cast<float>(origin[i][1]);
        Rect(x, y, x + 32, y + 32, 0xFFFFFFFFu);
    }
    gfx->End2D();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    fzgl::ReleaseRefLocked(context);

    const char* const names[3] = {"BC1", "BC3", "RGBA8"};
    for (int i = 0; i < 3; ++i) {
        int bad = 0;
        for (int y = 0; y < 32 && bad < 4; ++y) {
            for (int x = 0; x < 32 && bad < 4; ++x) {
                const std::uint8_t* texel = expected[i].data() + ((y / 2) * 16 + x / 2) * 4;
                const std::uint8_t* pixel = image.data() + ((origin[i][1] + y) * 64 + origin[i][0] + x) * 4;
                const int a = texel[3];
                const int want[4] = {texel[0] * a / 255, texel[1] * a / 255, texel[2] * a / 255,
                                     (a * a + 255 * (255 - a)) / 255};
                for (int c = 0; c < 4; ++c) {
                    if (std::abs(pixel[c] - want[c]) > 2) {
                        ++bad;
                        ADD_FAILURE() << names[i] << " texel " << x << "," << y << " channel " << c << ": "
                                      << int{pixel[c]} << " for " << want[c];
                    }
                }
            }
        }
    }
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

} // namespace
