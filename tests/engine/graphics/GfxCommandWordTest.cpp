/*
 * Checks the exact words that recording writes for graphics commands, and the lengths read back
 * from words built by hand. Each fixture test notes the write position, calls the device and then
 * decodes everything from that position up to the current one, so setup calls made earlier stay
 * out of the result. The decoder steps by GfxCommandLength, so a wrong length would also misplace
 * the commands that follow it. Expected values are spelled out as bit fields and word indexes,
 * which makes a changed layout show as a failed comparison.
 */
#include "engine/graphics/ConstantBuffer.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/SurfaceView.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <cstring>

namespace gfxtest {
namespace {

using namespace fzgl;

// Lengths read from hand-built words: the dependent ones from their own fields.
TEST(GfxCommandLength, DependentAndFixedLengths) {
    CDX11ConstantBuffer buffer;
    buffer.m_size = 10; // 3 words of data once rounded up
    // Bit 12 of the high half says that the contents follow the pointer: 1 command word, 2 pointer
    // words and 3 data words give 6. The same command without that bit ends after the pointer, at
    // 3.
    std::uint32_t cb[3] = {GfxWord(kGfxSetConstantBuffer, 2 | (4u << 8) | (1u << 12)), 0, 0};
    // The amount of data is not held in the command words. It comes from m_size of the buffer
    // pointed to, so this has to be the address of a live object.
    GfxPutPointer(cb + 1, &buffer);
    std::uint32_t cbPlain[3] = {GfxWord(kGfxSetConstantBuffer, 2 | (4u << 8)), 0, 0};
    GfxPutPointer(cbPlain + 1, &buffer);
    // A push takes 6 words plus 2 per surface, and 8 more for two rectangles when bit 8 is clear:
    // n = 8 gives 6 + 16 + 8 = 30. A constant array takes 3 words plus S x c bytes: 16 x 3 = 48
    // bytes give 3 + 12 = 15. Inline vertices take 2 words plus their bytes rounded up to words: 6
    // bytes give 2 + 2 = 4.
    const struct {
        const char* name;
        std::vector<std::uint32_t> words;
        std::uint32_t length;
    } cases[] = {
        {"push full-size n=0", {kGfxPushRenderTargets, 0x0100u}, 6},
        {"push full-size n=3", {kGfxPushRenderTargets, 0x0103u}, 12},
        {"push with rects n=0", {kGfxPushRenderTargets, 0x0000u}, 14},
        {"push with rects n=8", {kGfxPushRenderTargets, 0x0008u}, 30},
        {"constants n=5", {GfxWord(kGfxSetPsConstants, 5)}, 7},
        {"constant array S=16 c=3", {GfxWord(kGfxSetVsConstantArray, 16), 0, 3u << 16}, 15},
        {"constant array S=8 c=2", {GfxWord(kGfxSetCsConstantArray, 8), 0, (2u << 16) | 1}, 7},
        {"inline vertices 3 x 12", {GfxWord(kGfxDrawInlineVertices, 3 | (12u << 8)), 3}, 11},
        {"inline vertices 1 x 6", {GfxWord(kGfxDrawInlineVertices, 1 | (6u << 8)), 1}, 4},
        {"begin event n=2", {GfxWord(kGfxBeginEvent, 2)}, 4},
        {"skip n=0", {GfxWord(kGfxSkip, 0)}, 1},
        {"skip n=5", {GfxWord(kGfxSkip, 5)}, 6},
        {"fence", {kGfxFence, kFenceRecorded}, 2},
        {"rect", {kGfxDrawRect2D}, 11},
        {"quad colours", {kGfxDrawQuad2DColors}, 22},
        {"line", {kGfxDrawLine2D}, 7},
        {"copy rect", {kGfxCopySurfaceRect}, 11},
        {"sampler anisotropy", {kGfxSetSamplerMaxAnisotropy}, 2},
        {"constant buffer with data", {cb[0], cb[1], cb[2]}, 6},
        {"constant buffer without data", {cbPlain[0], cbPlain[1], cbPlain[2]}, 3},
        {"opcode past the table", {0x60u}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> words = c.words;
        // The longest case needs 30 words, so padding to 64 keeps the bound from mattering. A 0
        // can then come only from the opcode.
        words.resize(64, 0);
        EXPECT_EQ(GfxCommandLength(words.data(), words.size()), c.length) << c.name;
    }
    // A command whose length reaches past the words given is no whole command.
    const std::uint32_t skip[2] = {GfxWord(kGfxSkip, 4), 0};
    // The skip claims 1 + 4 = 5 words while only two are given.
    EXPECT_EQ(GfxCommandLength(skip, 2), 0u);
    EXPECT_EQ(GfxCommandLength(skip, 0), 0u);
}

using GfxWords = GfxFixture;

TEST_F(GfxWords, PushRenderTargetsCarriesRectanglesOnlyWithoutTheFullSizeFlag) {
    ASSERT_TRUE(gfx->BeginScene(0x11, 0xFF00FF00u, 1.0f, 7));
    CDX11Surface* eight[8];
    for (CDX11Surface*& s : eight) s = &backBuffer;
    const std::int32_t scissor[4] = {1, 2, 3, 4};
    gfx->SetScissorRect(scissor);
    // Taken after BeginScene and SetScissorRect, so that the four pushes below are the only
    // commands decoded.
    const std::uint32_t* from = gfx->m_write;
    ASSERT_TRUE(gfx->PushRenderTargets(eight, 8, 0, 0x01, 0x12345678u));
    ASSERT_TRUE(gfx->PushRenderTargets(eight, 1, 1, 0, 0));
    ASSERT_TRUE(gfx->PushDepthTarget(&backDepth, 1, 0x10, 0.5f, 3));
    ASSERT_TRUE(gfx->PushDepthTarget(nullptr, 0, 0, 0.25f, 0));
    const auto commands = RecordedSince(from);
    ASSERT_EQ(commands.size(), 4u);
    // n = 8 with rectangles: 6 + 16 + 8 words; the scissor set above is the stored one.
    const DecodedCommand& first = commands[0];
    ASSERT_EQ(first.words.size(), 30u);
    // The surface count sits in the low byte, the full-size flag at bit 8 and the clear flags from
    // bit 16. Here the flag is 0, which is why the rectangles follow.
    EXPECT_EQ(first.words[1], 8u | (0x01u << 16));
    EXPECT_EQ(first.words[2], 0x12345678u);
    EXPECT_EQ(GfxBitsFloat(first.words[3]), 1.0f);
    EXPECT_EQ(first.Operand64(4), 0u) << "PushRenderTargets makes a set without depth";
    // Surface pointers start at word 6 and take two words each, so the eighth is at 6 + 2 x 7 =
    // 20.
    EXPECT_EQ(first.Operand64(20), reinterpret_cast<std::uintptr_t>(&backBuffer));
    // The rectangles start behind the eight pointers, at 6 + 16 = 22.
    const std::vector<std::uint32_t> rects(first.words.begin() + 22, first.words.end());
    // The first rectangle covers the 16 x 16 target, the second is the scissor.
    EXPECT_EQ(rects, (std::vector<std::uint32_t>{0, 0, 16, 16, 1, 2, 3, 4}));
    EXPECT_EQ(commands[1].words.size(), 8u);
    EXPECT_EQ(commands[1].words[1], 1u | (1u << 8));
    // n = 0: the depth surface alone gives the size.
    EXPECT_EQ(commands[2].words.size(), 6u);
    // With no colour surface the low byte stays 0. The full-size flag, the clear flags 0x10 and
    // the stencil value 3 fill the bytes above it.
    EXPECT_EQ(commands[2].words[1], (1u << 8) | (0x10u << 16) | (3u << 24));
    EXPECT_EQ(commands[2].Operand64(4), reinterpret_cast<std::uintptr_t>(&backDepth));
    EXPECT_EQ(commands[3].words.size(), 14u);
    EXPECT_EQ(commands[3].Operand64(4), reinterpret_cast<std::uintptr_t>(&backDepth)) << "a null depth takes the current one";
}

TEST_F(GfxWords, ConstantBufferCarriesItsContentsOnlyAfterAChange) {
    alignas(16) std::uint8_t storage[sizeof(CDX11ConstantBuffer) + 16] = {};
    CDX11ConstantBuffer buffer;
    buffer.m_size = 6;
    // The contents live outside the buffer object, in the 16 bytes at the end of storage. That
    // leaves room for the 6 bytes once they are rounded up to 8.
    buffer.m_shadow = storage + sizeof(CDX11ConstantBuffer);
    void* data = nullptr;
    ASSERT_EQ(buffer.Lock(&data, 3), 6u);
    std::memcpy(data, "\x01\x02\x03\x04\x05\x06", 6);
    buffer.Unlock();
    const std::uint32_t* from = gfx->m_write;
    // Both calls pass the same arguments. The first one follows a Lock and Unlock and so carries
    // the contents, while the second finds nothing changed since.
    gfx->SetConstantBuffer(4, 2, &buffer);
    gfx->SetConstantBuffer(4, 2, &buffer);
    const auto commands = RecordedSince(from);
    ASSERT_EQ(commands.size(), 2u);
    // Three words of command and pointer, then 6 bytes rounded up to two words.
    EXPECT_EQ(commands[0].words.size(), 5u);
    // The high half 0x1402 is the data bit 0x1000, the first argument 4 in bits 8 and up, and the
    // second argument 2 in the low byte.
    EXPECT_EQ(commands[0].words[0], 0x1402002Cu);
    EXPECT_EQ(commands[0].words[3], 0x04030201u);
    // Six bytes fill one and a half words, so only the low half of the last word belongs to the
    // contents.
    EXPECT_EQ(commands[0].words[4] & 0xFFFFu, 0x0605u);
    EXPECT_EQ(commands[1].words.size(), 3u) << "unchanged contents are not carried again";
    EXPECT_EQ(commands[1].words[0], 0x0402002Cu);
    EXPECT_EQ(commands[1].Operand64(1), reinterpret_cast<std::uintptr_t>(&buffer));
}

TEST_F(GfxWords, StreamAndTextureWordsWithUnalignedPointers) {
    CDX11VertexStream perInstance;
    perInstance.m_perVertex = 0;
    S_TEXTURE_BINDING texture;
    texture.m_samplerWord = 0x3F80000002110111ull;
    // Made-up addresses whose high and low halves differ, so that a swapped or lost half would
    // show in the words.
    texture.m_views[0] = reinterpret_cast<plat::GpuShaderView*>(std::uintptr_t{0x123456789ABCull});
    texture.m_views[1] = reinterpret_cast<plat::GpuShaderView*>(std::uintptr_t{0xFEDCBA987654ull});
    texture.m_packed = 1u << 15;
    const std::uint32_t* from = gfx->m_write;
    gfx->SetVertexStream(3, &perInstance, 24, 16);
    gfx->SetVertexStream(4, nullptr, 24, 0);
    gfx->BindTextureCached(4, 9, &texture);
    gfx->SetIndexStream(reinterpret_cast<CDX11IndexStream*>(std::uintptr_t{0x1122334455ull}));
    gfx->SetVertexDeclaration(reinterpret_cast<CDX11VertexDeclaration*>(std::uintptr_t{0x66778899AAull}));
    gfx->DrawLine2D(1.5f, 2.0f, 3.0f, -4.0f, 0xAABBCCDDu, 0.5f);
    const auto commands = RecordedSince(from);
    ASSERT_EQ(commands.size(), 6u);
    // Stride 24 from bit 24, the per-instance bit 21 because m_perVertex is 0, slot 3 from bit 16,
    // and the opcode at the bottom.
    EXPECT_EQ(commands[0].words[0], (24u << 24) | (1u << 21) | (3u << 16) | 0x28u);
    EXPECT_EQ(commands[0].words[1], 16u);
    EXPECT_EQ(commands[0].Operand64(2), reinterpret_cast<std::uintptr_t>(&perInstance));
    EXPECT_EQ(commands[1].words[0], (24u << 24) | (4u << 16) | 0x28u) << "a null stream is not per instance";
    // SET_TEXTURE: slot and stage, the key at words 1-2, the view at words 3-4.
    EXPECT_EQ(commands[2].words[0], ((9u << 8 | 4u) << 16) | 0x1Eu);
    // A 64-bit operand may start at an odd word, so it is read as two words and does not rely on
    // 8-byte alignment.
    EXPECT_EQ(commands[2].Operand64(1), 0x3F80000002110111ull);
    EXPECT_EQ(commands[2].Operand64(3), 0xFEDCBA987654ull) << "bit 15 selects the second view";
    // The low half comes first: 0x1122334455 splits into 0x22334455 and 0x11.
    EXPECT_EQ(commands[3].words, (std::vector<std::uint32_t>{0x29u, 0x22334455u, 0x11u}));
    EXPECT_EQ(commands[4].words, (std::vector<std::uint32_t>{0x2Au, 0x778899AAu, 0x66u}));
    // Floats are stored as their bits: 1.5 is 0x3FC00000 and -4 is 0xC0800000. The colour keeps
    // its integer value and the depth 0.5 comes last.
    EXPECT_EQ(commands[5].words, (std::vector<std::uint32_t>{0x4Eu, 0x3FC00000u, 0x40000000u, 0x40400000u,
                                                             0xC0800000u, 0xAABBCCDDu, 0x3F000000u}));
}

TEST_F(GfxWords, SurfaceViewTakesThePlaceOfTheTexturesViewForTheBinding) {
    auto* own = reinterpret_cast<plat::GpuShaderView*>(std::uintptr_t{0x1111ull});
    auto* ofSurface = reinterpret_cast<plat::GpuShaderView*>(std::uintptr_t{0x2222ull});
    CDX11Surface surface;
    surface.m_textureView = ofSurface;
    CDX11Texture texture;
    texture.m_binding.m_views[0] = own;
    texture.m_binding.m_samplerWord = 0x00110111ull;
    texture.m_surfaces = &surface;
    texture.m_surfaceCount = 1;
    const std::uint32_t* from = gfx->m_write;
    BindSurfaceView(gfx, 4, 2, &texture);
    BindSurfaceView(gfx, 4, 2, &texture); // cached: nothing more
    // Same slot and same binding, but the slot now holds the surface's view, so the cache must not
    // swallow this call.
    gfx->BindTextureCached(4, 2, &texture.m_binding);
    surface.m_textureView = nullptr; // a mip chain's surface has no view of its own
    // With no view on the surface, the binding falls back to the texture's own view.
    BindSurfaceView(gfx, 4, 3, &texture);
    BindSurfaceView(gfx, 4, 3, nullptr);
    const auto commands = RecordedSince(from);
    // Five binds give four commands, because the repeated one is dropped.
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].Operand64(3), 0x2222ull);
    EXPECT_EQ(commands[1].Operand64(3), 0x1111ull) << "the texture's own view is unchanged";
    EXPECT_EQ(commands[2].Operand64(3), 0x1111ull);
    EXPECT_EQ(commands[3].Operand64(3), 0u);
    // Cleared before the locals go out of scope, so that the end of the texture meets neither the
    // made-up view address nor the local surface.
    texture.m_binding.m_views[0] = nullptr;
    texture.m_surfaces = nullptr;
    texture.m_surfaceCount = 0;
}

TEST_F(GfxWords, MarkerTextsAreZeroTerminatedWholeWords) {
    ASSERT_TRUE(gfx->EnableMarkers(true));
    const struct {
        const char* text;
        // Words taken by the text with its terminating zero: "abc" is 4 bytes and fits in 1 word,
        // "abcd" is 5 bytes and needs 2.
        std::uint32_t n;
    } cases[] = {{"", 1}, {"abc", 1}, {"abcd", 2}};
    for (const auto& c : cases) {
        const std::uint32_t* from = gfx->m_write;
        ASSERT_TRUE(gfx->BeginMarker(0x11223344u, c.text));
        const auto commands = RecordedSince(from);
        ASSERT_EQ(commands.size(), 1u) << c.text;
        EXPECT_EQ(commands[0].words[0], GfxWord(kGfxBeginEvent, c.n)) << c.text;
        EXPECT_EQ(commands[0].words[1], 0x11223344u);
        // Reading the operand as a C string works only if the terminator lies inside the recorded
        // words.
        EXPECT_STREQ(reinterpret_cast<const char*>(&commands[0].words[2]), c.text);
    }
    const std::uint32_t* from = gfx->m_write;
    gfx->EndMarker();
    EXPECT_EQ(OpsOf(RecordedSince(from)), (std::vector<std::uint32_t>{kGfxEndEvent}));
    ASSERT_TRUE(gfx->EnableMarkers(false));
    EXPECT_FALSE(gfx->BeginMarker(0, "off")) << "markers off record nothing";
}

TEST_F(GfxWords, RectanglesAndInlineVertices) {
    const float screen[4] = {0, 1, 2, 3}, uv[4] = {0, 0, 1, 1};
    const std::int32_t screenInt[4] = {0, 1, 2, 3};
    const std::uint8_t vertices[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::uint32_t* from = gfx->m_write;
    gfx->DrawRect2D(screen, uv, 0xFFFFFFFFu, 0.0f);
    gfx->DrawRect2DInt(screenInt, uv, 0xFFFFFFFFu, 0.0f);
    gfx->DrawInlineVertices(4, 3, vertices, 3);
    const auto commands = RecordedSince(from);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].words, commands[1].words) << "the integer form converts to floats";
    EXPECT_EQ(commands[2].words[0], GfxWord(kGfxDrawInlineVertices, 4 | (3u << 8)));
    // Two leading words, then 3 vertices of 3 bytes: 9 bytes round up to 3 words.
    EXPECT_EQ(commands[2].words.size(), 5u);
    // Compares just the 9 bytes given, as the last 3 bytes of the final word are padding.
    EXPECT_EQ(std::memcmp(&commands[2].words[2], vertices, 9), 0);
    // Corners, texture coordinates, colours, depth.
    const std::int32_t corners[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float cornerUv[8] = {};
    const std::uint32_t colors[4] = {0x11, 0x22, 0x33, 0x44};
    from = gfx->m_write;
    gfx->DrawQuad2DColorsInt(corners, cornerUv, colors, 0.5f);
    // A triangle uses three corners, so the array of eight zeros is long enough for both the
    // positions and the texture coordinates.
    gfx->DrawTriangle2D(cornerUv, cornerUv, 0x55u, 1.0f);
    const auto more = RecordedSince(from);
    ASSERT_EQ(more.size(), 2u);
    ASSERT_EQ(more[0].words.size(), 22u);
    // The eight corner values fill words 1 to 8, so word 8 holds the last one.
    EXPECT_EQ(more[0].words[8], 0x41000000u) << "integer 8 as a float";
    // Eight texture coordinates fill words 9 to 16. The four colours and the depth follow from 17,
    // which makes 22 words in all.
    EXPECT_EQ(std::vector<std::uint32_t>(more[0].words.begin() + 17, more[0].words.end()),
              (std::vector<std::uint32_t>{0x11, 0x22, 0x33, 0x44, 0x3F000000u}));
    ASSERT_EQ(more[1].words.size(), 15u);
    // Six position words and six coordinate words come after the command word, so the colour is at
    // 1 + 12 = 13 and the depth ends the command at 14.
    EXPECT_EQ(more[1].words[13], 0x55u);
}

} // namespace
} // namespace gfxtest
