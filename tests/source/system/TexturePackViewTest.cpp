// The texture pack view over writer-made packs: mip reduction, entry parts, filling
// and uploading a device texture level by level, chunk hand-out, and packs whose
// entries reach outside them.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuNullBackend.h"
#include "source/system/TexturePackView.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using fixtures::Bytes;
using fixtures::G1tTexture;

// Sizes are powers of two given as exponents. Kind 0 with 10 levels at 512 x 512 packs as
// 0x009900A0: mips in bits 4 to 7, width from bit 16, height from bit 20, depth from bit 24.
std::uint32_t PackWord(std::uint32_t kind, std::uint32_t mips, std::uint32_t w, std::uint32_t h, std::uint32_t d) {
    return kind | mips << 4 | w << 16 | h << 20 | d << 24;
}

TEST(TexturePackView, ReduceMipLevelsDropsAskedLevelsThenCapsTheLargestSide) {
    struct Case {
        std::uint32_t word, skip, maxExponent, removed, after;
    };
    // Each removed level lowers the exponents and the level count by one. In the second row the
    // larger exponent 10 exceeds the cap of 8 by 2, so both sides lose 2 and 11 levels become 9.
    // In the volume row the depth exponent 4 exceeds the cap of 2, which takes width and height
    // from 2 to 0.
    const Case cases[] = {
        {PackWord(0, 10, 9, 9, 0), 2, 0x7FFFFFFF, 2, PackWord(0, 8, 7, 7, 0)},  // 512 -> 128, 8 levels
        {PackWord(0, 11, 10, 9, 0), 0, 8, 2, PackWord(0, 9, 8, 7, 0)},          // 1024 x 512 -> 256 x 128
        {PackWord(0, 4, 3, 3, 0), 20, 0x7FFFFFFF, 3, PackWord(0, 1, 0, 0, 0)},  // one level stays
        {PackWord(0, 1, 6, 6, 0), 5, 2, 0, PackWord(0, 1, 6, 6, 0)},            // one level: untouched
        {PackWord(2, 5, 2, 2, 4), 0, 2, 2, PackWord(2, 3, 0, 0, 2)},            // a volume's depth counts
        {PackWord(3, 5, 4, 4, 0), 0, 1, 0, PackWord(3, 5, 4, 4, 0)},            // arrays take no cap
    };
    for (const Case& c : cases) {
        // The function rewrites the word in place and returns how many levels it removed, so it
        // works on a copy and the table row stays intact for the messages.
        std::uint32_t word = c.word;
        EXPECT_EQ(ReduceMipLevels(&word, c.skip, c.maxExponent), c.removed) << std::hex << c.word;
        EXPECT_EQ(word, c.after) << std::hex << c.word;
    }
}

class TexturePackViewDevice : public ::testing::Test {
protected:
    // Live device objects are counted before the test body and compared afterwards, so a test that
    // forgets to release a texture fails in TearDown.
    void SetUp() override { live = rig.gpu->LiveObjects(); }
    void TearDown() override { EXPECT_EQ(rig.gpu->LiveObjects(), live); }

    // Reads back what the null backend stores for one subresource. Subresources run level by level
    // within a slice: slice * level count + level.
    Bytes Held(const fzgl::CDX11Texture& t, std::uint32_t sub) {
        return rig.gpu->NullBackend()->Bytes(*t.m_binding.m_resource, sub);
    }

    fixtures::NullGraphics rig{64ull << 20};
    int live = 0;
};

G1tTexture PackTexture(std::uint32_t code, std::uint32_t log2W, std::uint32_t log2H, std::uint32_t mips) {
    G1tTexture t = fixtures::G1tPlainTexture(code, log2W, log2H, mips);
    t.extended = true;
    // The pixels are filled with tags that name their origin, level in the high half of the byte
    // and slice in the low half. Level 2 of slice 0 is 0x20, which lets a test see which source
    // level reached the device.
    t.pixels = fixtures::G1tTaggedPixels(t);
    return t;
}

TEST_F(TexturePackViewDevice, EntriesFillAndUploadTheKeptLevels) {
    fixtures::G1tFile file;
    G1tTexture big = PackTexture(0, 6, 6, 7);
    big.sampler = 0x05221032;
    big.lodBias = 2.0f;
    big.minLod = 1;
    big.srgb = true;
    big.chunks = {fixtures::G1tChunk{3, {9}}};
    // The first texture is 64 x 64 with 7 levels, the second 8 x 4 with 4.
    file.textures = {big, PackTexture(6, 3, 2, 4)};
    Bytes pack = fixtures::WriteG1t(file);
    const TexturePackView view(pack.data(), pack.size());
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(view.GetTextureCount(), 2u);
    EXPECT_EQ(view.GetExtraCount(), 8u);
    // The pack starts with 28 bytes, then one 4-byte offset per texture (8 here), then 8 bytes of
    // extra data, and entry 0 follows. An entry has 8 bytes before its extension block, which
    // takes 12 here, and the pixels come after that.
    EXPECT_EQ(view.GetExtraWords(), pack.data() + 28 + 8);
    EXPECT_EQ(view.GetEntry(0), pack.data() + 28 + 8 + 8);
    EXPECT_EQ(view.GetEntryPixels(0), view.GetEntry(0) + 8 + 12);
    EXPECT_EQ(view.GetEntryExtensionCount(0), 1u);

    fzgl::CDX11Texture* texture = rig.gfx->CreateShaderTexture(16, 16, 5, 0, 0);
    ASSERT_NE(texture, nullptr);
    // Without the skip the levels are not the texture's: refused, nothing changed.
    EXPECT_FALSE(view.CreateTexture(*texture, 0));
    EXPECT_EQ(texture->m_binding.m_samplerWord, fzgl::DefaultSamplerWord(5));
    EXPECT_EQ(texture->m_binding.m_droppedMips, 0u);
    // Skipping 2 of the 7 levels turns 64 x 64 into 16 x 16 with 5 levels, which is exactly the
    // shape the texture was created with.
    ASSERT_TRUE(view.CreateTexture(*texture, 0, 2));
    EXPECT_EQ(texture->m_binding.m_width, 16u);
    EXPECT_EQ(texture->m_binding.MipCount(), 5u);
    EXPECT_EQ(texture->m_binding.m_droppedMips, 2u);
    // Level 0 of the texture holds the pack's level 2 (tag 0x20), and its 1 x 1 level 4 holds the
    // pack's level 6 (tag 0x60).
    EXPECT_EQ(Held(*texture, 0), Bytes(16 * 16 * 4, 0x20));
    EXPECT_EQ(Held(*texture, 4), Bytes(4, 0x60));
    // Address 0x1032 (minimum LOD 1), filter 0x2A21, bias 2.0; the sRGB view active.
    EXPECT_EQ(texture->m_binding.m_samplerWord, 0x40000000'2A211132ull);
    EXPECT_EQ(texture->m_binding.Variant(), 1u);
    // The cursor is a writable pointer into the pack itself, which is why the pack is not const
    // here. Taking the extensions moves it past this texture's chunks, in this case 8 bytes on to
    // entry 0.
    std::uint8_t* cursor = static_cast<std::uint8_t*>(const_cast<void*>(view.GetExtraWords()));
    ASSERT_TRUE(view.TakeExtensions(*texture, 0, &cursor));
    EXPECT_EQ(cursor, pack.data() + 28 + 8 + 8);
    EXPECT_TRUE(fzgl::FindUserChunk(texture->m_binding, 3, nullptr, nullptr));
    EXPECT_EQ(pack[28 + 8 + 3], 1);
    fzgl::ReleaseRefLocked(texture);

    // BC1 8 x 4: levels 16, 4 and 1 byte by the formula; the small ones padded.
    fzgl::CDX11Texture* bc1 = rig.gfx->CreateShaderTexture(8, 4, 4, 6, 0);
    ASSERT_NE(bc1, nullptr);
    ASSERT_TRUE(view.CreateTexture(*bc1, 1));
    EXPECT_EQ(Held(*bc1, 0), Bytes(16, 0x00));
    // At half a byte per texel, the 2 x 1 level has 1 byte in the pack, while a BC1 block on the
    // device takes 8; the other 7 are zero. The 1 x 1 level comes to 0 bytes by the same sum, so
    // its whole block is zero.
    EXPECT_EQ(Held(*bc1, 2), (Bytes{0x20, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Held(*bc1, 3), Bytes(8, 0));
    fzgl::ReleaseRefLocked(bc1);
}

TEST_F(TexturePackViewDevice, ArrayEntriesUploadEverySliceOfEachLevel) {
    fixtures::G1tFile file;
    G1tTexture array = PackTexture(0, 2, 2, 2);
    array.kind = 3;
    array.layers = 2;
    // The helper tagged pixels for a single plain image; they are made again once kind and layers
    // are set, so that the second slice has data too.
    array.pixels = fixtures::G1tTaggedPixels(array);
    file.textures = {array};
    const Bytes pack = fixtures::WriteG1t(file);
    const TexturePackView view(pack.data(), pack.size());
    fzgl::CDX11Texture* texture = rig.gfx->CreateShaderTextureArray(4, 4, 2, 2, 0, 0);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(view.FillTexture(*texture, 0, 0, 0x7FFFFFFF, 0xFFFFFFFF));
    EXPECT_EQ(texture->m_binding.m_depth, 2u);
    // The size covers both slices: 4 x 4 x 4 = 64 bytes each for level 0 and 2 x 2 x 4 = 16 each
    // for level 1, 160 in total.
    ASSERT_TRUE(UploadTextureLevels(*texture, view.GetEntry(0), view.GetEntryPixels(0), 2 * 64 + 2 * 16));
    EXPECT_EQ(Held(*texture, 1), Bytes(16, 0x10)); // slice 0, level 1
    EXPECT_EQ(Held(*texture, 2), Bytes(64, 0x01)); // slice 1, level 0
    EXPECT_EQ(Held(*texture, 3), Bytes(16, 0x11));
    fzgl::ReleaseRefLocked(texture);
}

TEST_F(TexturePackViewDevice, EntriesReachingOutsideThePackLeaveTheTextureAlone) {
    fixtures::G1tFile file;
    file.textures = {PackTexture(0, 2, 2, 3)};
    const Bytes good = fixtures::WriteG1t(file);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::size_t size;
    };
    const std::size_t whole = good.size();
    // Each row overwrites one word of a good pack or shortens it. With one texture the offset
    // table is at 28 and the entry at 32, so 28 + 4 + 4 is the entry's second word and 28 + 4 + 8
    // its extension size. The row for levels relies on the size: one byte less and the last level
    // no longer fits.
    const Case cases[] = {
        {"entry offset past the end", 28, 0x1000, whole},
        {"extension size past the end", 28 + 4 + 8, 0x1000, whole},
        {"extension size below its fields", 28 + 4 + 8, 4, whole},
        {"no extension block", 28 + 4 + 4, 0x00110111, whole},
        {"levels past the end", 0, 0x47315447, whole - 1},
        {"no textures", 16, 0, whole},
        {"version 0500", 4, 0x30303530, whole},
    };
    for (const Case& c : cases) {
        Bytes pack = good;
        // The word is stored low byte first, so 0x1000 becomes 00 10 00 00 whatever the byte order
        // of the host.
        for (int k = 0; k < 4; ++k) pack[c.at + k] = static_cast<std::uint8_t>(c.value >> (8 * k));
        const TexturePackView view(pack.data(), c.size);
        fzgl::CDX11Texture* texture = rig.gfx->CreateShaderTexture(4, 4, 3, 0, 0);
        ASSERT_NE(texture, nullptr);
        const std::uint16_t packed = texture->m_binding.m_packed;
        EXPECT_FALSE(view.CreateTexture(*texture, 0)) << c.what;
        // The pack has one texture, so index 1 is out of range whatever the row changed.
        EXPECT_FALSE(view.CreateTexture(*texture, 1)) << c.what;
        // A refusal has to come before anything is written: the packed description, the sampler
        // word and the 64 zero bytes of level 0 are as they were after creation.
        EXPECT_EQ(texture->m_binding.m_packed, packed) << c.what;
        EXPECT_EQ(texture->m_binding.m_samplerWord, fzgl::DefaultSamplerWord(3)) << c.what;
        EXPECT_EQ(Held(*texture, 0), Bytes(64, 0)) << c.what;
        fzgl::ReleaseRefLocked(texture);
    }
    // A null pointer makes the view invalid even with a size that is not zero, and lookups on it
    // return null.
    const TexturePackView none(nullptr, 100);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetEntry(0), nullptr);
}

TEST(TexturePackView, ExtraWordsOffWordAlignmentAreRefused) {
    fixtures::G1tFile file;
    G1tTexture t = fixtures::G1tPlainTexture(0, 0, 0, 1);
    t.extended = true;
    t.chunks = {fixtures::G1tChunk{1, {1}}};
    file.textures = {t};
    const Bytes good = fixtures::WriteG1t(file);
    // A table offset of 29 (the file's word at 12) puts the extra words at byte 33.
    Bytes oddTable = good;
    // Only the low byte needs changing, as the offset is below 256. The single 4-byte table entry
    // then ends at 29 + 4 = 33, which is no multiple of 4.
    oddTable[12] = 29;
    EXPECT_EQ(TexturePackView(oddTable.data(), oddTable.size()).GetExtraWords(), nullptr);
    // The pack itself one byte off a word boundary.
    Bytes shifted(good.size() + 1);
    // Here the offsets inside the pack are right and only its address is off, so the check has to
    // look at the final pointer, not just at the offset.
    std::copy(good.begin(), good.end(), shifted.begin() + 1);
    EXPECT_EQ(TexturePackView(shifted.data() + 1, good.size()).GetExtraWords(), nullptr);
    EXPECT_EQ(TexturePackView(good.data(), good.size()).GetExtraWords(), good.data() + 28 + 4);
}

TEST_F(TexturePackViewDevice, ChunksPastTheExtraDataAreRefused) {
    fixtures::G1tFile file;
    G1tTexture t = PackTexture(0, 0, 0, 1);
    t.chunks = {fixtures::G1tChunk{1, {1}}};
    // The entry claims two chunks while the extra data holds one, so the second would start past
    // its end.
    t.chunkCount = 2;
    file.textures = {t};
    Bytes pack = fixtures::WriteG1t(file);
    const TexturePackView view(pack.data(), pack.size());
    fzgl::CDX11Texture* texture = rig.gfx->CreateShaderTexture(1, 1, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    std::uint8_t* cursor = pack.data() + 28 + 4;
    EXPECT_FALSE(view.TakeExtensions(*texture, 0, &cursor));
    // The first chunk alone would be readable, yet it is not handed out either: the cursor stays
    // put and the texture gets no chunks.
    EXPECT_EQ(cursor, pack.data() + 28 + 4);
    EXPECT_EQ(texture->m_binding.m_userChunks, nullptr);
    fzgl::ReleaseRefLocked(texture);
}

} // namespace
