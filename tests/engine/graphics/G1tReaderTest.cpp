// Texture files read through the device over the null backend, built by the fixture
// writer from the format: versions, kinds, chunks, mip limits, both passes, and every
// kind of bad file failing cleanly.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "engine/graphics/G1tFile.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "tests/engine/graphics/GfxFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TextureWriter.h"
#include "tools/fixtures/BlockEncoder.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/G1tWriter.h"

#include <cstring>
#include <string>

namespace {

using fixtures::Bytes;
using fixtures::G1tChunk;
using fixtures::G1tFile;
using fixtures::G1tTexture;

using fixtures::G1tTaggedPixels;

// Sizes are given as powers of two: log2W 4 and log2H 3 make a texture of 16 x 8.
G1tTexture G1tPlain(std::uint32_t code, std::uint32_t log2W, std::uint32_t log2H, std::uint32_t mips) {
    return fixtures::G1tPlainTexture(code, log2W, log2H, mips);
}

// Checks after every test that no device object or texture context is left over, so a test must
// release each context it still owns before it ends.
class G1tReader : public gfxtest::GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        // Counted after the base set-up, so that objects it leaves alive belong to the baseline.
        live = gpu->LiveObjects();
    }
    void TearDown() override {
        // These checks come before the base tear-down, while the device can still be asked.
        EXPECT_EQ(gpu->LiveObjects(), live);
        EXPECT_EQ(gfx->m_texMasters, nullptr);
        GfxFixture::TearDown();
    }

    // Returns a context the caller must release, or null when the file is refused. The defaults
    // drop no level and set a size cap that no texture reaches; drop counts top levels, and
    // maxLog2 limits the larger side to 2^maxLog2.
    fzgl::CDX11TexContext* Read(const Bytes& file, std::uint32_t drop = 0, std::uint32_t maxLog2 = 0x7FFFFFFF) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(file.data(), 0, file.size());
        return gfx->CreateTextureFromStreamLimited(&stream, drop, maxLog2);
    }
    // The bytes the device holds for a subresource.
    Bytes Held(const fzgl::S_TEXTURE_BINDING& record, std::uint32_t sub) const {
        // Subresources run slice by slice: slice times level count plus level. A volume has one
        // per level, with its depth slices inside.
        return null->Bytes(*record.m_resource, sub);
    }
    // Looks at the first count bytes and ignores what follows. Too few bytes count as a failure,
    // so a short subresource can't pass.
    static bool AllOf(const Bytes& bytes, std::uint8_t value, std::size_t count) {
        if (bytes.size() < count) return false;
        for (std::size_t i = 0; i < count; ++i) {
            if (bytes[i] != value) return false;
        }
        return true;
    }

    int live = 0;
};

TEST_F(G1tReader, EveryVersionReadsItsHeaderAndTexturesBackToBack) {
    const char* versions[] = {"0200", "0300", "0400", "0500", "0600", "1600", "2600", "3600"};
    for (const char* version : versions) {
        G1tFile file;
        file.version = version;
        // Moves the offset table 4 bytes away from the header, so the reader has to find it
        // through the header's table offset.
        file.gapAfterHeader = 4;
        G1tTexture rgba = G1tPlain(0, 4, 3, 1); // 16 x 8: 512 bytes, rows of 64
        // Old files never have an extended header: the top bits of word 1 mean nothing.
        rgba.sampler = 0x00110111;
        G1tTexture bc1 = G1tPlain(6, 2, 2, 1); // 4 x 4: one 8-byte block
        // Tagged pixels fill an image with a single byte, 16 x level + image number, so a byte
        // found in the device tells where it came from: 0x12 is image 2 of level 1.
        rgba.pixels = G1tTaggedPixels(rgba);
        Bytes bc1Pixels = {1, 2, 3, 4, 5, 6, 7, 8};
        bc1.pixels = bc1Pixels;
        file.textures = {rgba, bc1};
        Bytes bytes = fixtures::WriteG1t(file);
        // The versions are all four digits long, so comparing them as text orders them as numbers;
        // this picks 0200 to 0500.
        if (std::string(version) < "0600") bytes[20 + 4 + 8 + 7] |= 0x70; // word 1 bits 28-31 of texture 0
        fzgl::CDX11TexContext* context = Read(bytes);
        ASSERT_NE(context, nullptr) << version;
        ASSERT_EQ(context->m_count, 2u);
        const fzgl::S_TEXTURE_BINDING& a = *context->Slot(0);
        EXPECT_EQ(a.m_width, 16u);
        EXPECT_EQ(a.m_height, 8u);
        EXPECT_EQ(a.m_depth, 1u);
        // The kind sits in bits 7 to 9, so a texture of format 0 and kind 0 leaves just bit 10
        // set.
        EXPECT_EQ(a.m_packed, 0u | (1u << 10)) << version;
        EXPECT_TRUE(AllOf(Held(a, 0), 0, 512));
        EXPECT_EQ(a.m_resource->Kind(), plat::GpuResourceKind::Texture2D);
        const fzgl::S_TEXTURE_BINDING& b = *context->Slot(1);
        EXPECT_EQ(b.FormatKind(), 6u);
        // These eight bytes differ from one another and lie behind the first texture's 512, so a
        // wrong size there would shift them and show up here.
        EXPECT_EQ(Held(b, 0), bc1Pixels) << version;
        fzgl::ReleaseRefLocked(context);
    }
}

TEST_F(G1tReader, KindsLayOutEveryFaceAndSliceOfEachLevel) {
    G1tFile file;
    G1tTexture plain = G1tPlain(0, 2, 2, 3);
    G1tTexture cube = G1tPlain(0, 2, 2, 2);
    cube.kind = 1;
    G1tTexture volume = G1tPlain(0, 2, 2, 3);
    volume.kind = 2;
    volume.log2Depth = 2;
    G1tTexture array = G1tPlain(0, 2, 2, 2);
    array.kind = 3;
    array.extended = true;
    array.layers = 3;
    G1tTexture cubes = G1tPlain(0, 2, 2, 2);
    cubes.kind = 4;
    cubes.extended = true;
    cubes.layers = 2;
    G1tTexture unknown = G1tPlain(0, 2, 2, 1);
    // Kind 5 is one past the last kind the reader makes a texture for.
    unknown.kind = 5;
    file.textures = {plain, cube, volume, array, cubes, unknown, plain};
    for (G1tTexture& t : file.textures) t.pixels = G1tTaggedPixels(t);
    // Must follow the loop, which has just filled this texture too. The reader takes no pixel data
    // for an unknown kind, so any bytes here would be read as the next texture's header.
    file.textures[5].pixels = Bytes{};
    fzgl::CDX11TexContext* context = Read(fixtures::WriteG1t(file));
    ASSERT_NE(context, nullptr);

    struct Expect {
        std::uint32_t kind, depth, mips, arraySize;
    };
    // Depth means something different for each kind: depth slices for the volume, layers for the
    // array, and whole cubes for the cube array, whose 2 cubes make 12 slices.
    const Expect expect[] = {{0, 1, 3, 1}, {1, 1, 2, 6}, {2, 4, 3, 0}, {3, 3, 2, 3}, {4, 2, 2, 12}};
    for (std::uint32_t i = 0; i < 5; ++i) {
        const fzgl::S_TEXTURE_BINDING& r = *context->Slot(i);
        ASSERT_NE(r.m_resource, nullptr) << i;
        EXPECT_EQ((r.m_packed >> 7) & 7u, expect[i].kind) << i;
        EXPECT_EQ(r.m_depth, expect[i].depth) << i;
        EXPECT_EQ(r.MipCount(), expect[i].mips) << i;
        ASSERT_NE(r.m_views[0], nullptr) << i;
    }
    // Array slice 2 at level 1 is subresource 2 x 2 + 1, holding image 2 of level 1.
    const fzgl::S_TEXTURE_BINDING& arrayRecord = *context->Slot(3);
    EXPECT_TRUE(AllOf(Held(arrayRecord, 5), 0x12, 16));
    EXPECT_EQ(arrayRecord.m_views[0]->Desc().arraySize, 3u);
    // Face 5 of cube 1 is slice 11: subresource 11 x 2 + 0, image 11 of level 0.
    const fzgl::S_TEXTURE_BINDING& cubeArray = *context->Slot(4);
    EXPECT_TRUE(AllOf(Held(cubeArray, 22), 11, 64));
    EXPECT_TRUE(AllOf(Held(cubeArray, 23), 0x1B, 16));
    // Face 5 of the single cube at level 1 is subresource 5 x 2 + 1 = 11, and its tag is 0x10 + 5.
    EXPECT_TRUE(AllOf(Held(*context->Slot(1), 11), 0x15, 16));
    // The volume's level 1 holds its two depth slices one after the other.
    const Bytes volumeLevel1 = Held(*context->Slot(2), 1);
    // The volume is 4 x 4 x 4, so level 1 is 2 x 2 x 2 texels of 4 bytes: 32 bytes, with the
    // second slice starting at byte 16.
    ASSERT_EQ(volumeLevel1.size(), 32u);
    EXPECT_TRUE(AllOf(volumeLevel1, 0x10, 16));
    EXPECT_EQ(volumeLevel1[16], 0x11);
    // The unknown kind makes nothing; the texture after it is read from right behind
    // its header.
    EXPECT_EQ(context->Slot(5)->m_resource, nullptr);
    EXPECT_TRUE(AllOf(Held(*context->Slot(6), 2), 0x20, 4));
    fzgl::ReleaseRefLocked(context);
}

TEST_F(G1tReader, TexturesTakeTheirChunksInTurnWithRewrittenLastFlags) {
    G1tFile file;
    G1tTexture first = G1tPlain(0, 0, 0, 1);
    // A chunk is an id and its payload words. The ids are out of order, so a lookup has to compare
    // them and can't use them as positions.
    first.chunks = {G1tChunk{3, {7}}, G1tChunk{0, {1, 0x3F800000}}};
    G1tTexture none = G1tPlain(0, 0, 0, 1);
    G1tTexture last = G1tPlain(0, 0, 0, 1);
    last.chunks = {G1tChunk{7, {}}};
    file.textures = {first, none, last};
    fzgl::CDX11TexContext* context = Read(fixtures::WriteG1t(file));
    ASSERT_NE(context, nullptr);
    const fzgl::S_TEXTURE_BINDING& a = *context->Slot(0);
    const std::uint32_t* payload = nullptr;
    std::uint32_t bytes = 0;
    ASSERT_TRUE(fzgl::FindUserChunk(a, 0, &payload, &bytes));
    // Two payload words of 4 bytes each.
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(payload[1], 0x3F800000u);
    ASSERT_TRUE(fzgl::FindUserChunk(a, 3, &payload, &bytes));
    EXPECT_EQ(payload[0], 7u);
    EXPECT_EQ(a.m_userChunks[0] >> 24, 0u); // not the last of its texture
    EXPECT_FALSE(fzgl::FindUserChunk(a, 7, nullptr, nullptr)) << "the next texture's chunk is not searched";
    // A texture without chunks gets a null pointer and takes nothing from the next texture's
    // share.
    EXPECT_EQ(context->Slot(1)->m_userChunks, nullptr);
    const fzgl::S_TEXTURE_BINDING& c = *context->Slot(2);
    // A chunk without payload is still found, with a size of 0; the result alone tells it from a
    // missing one. Either output pointer may be null.
    EXPECT_TRUE(fzgl::FindUserChunk(c, 7, nullptr, &bytes));
    EXPECT_EQ(bytes, 0u);
    // The top byte of a chunk's first word is the last flag. It is set per texture, which is what
    // ends a search before it reaches another texture's chunks.
    EXPECT_EQ(c.m_userChunks[0] >> 24, 1u);
    fzgl::ReleaseRefLocked(context);
}

TEST_F(G1tReader, MipLimitsDropTopLevelsAndSkipTheirData) {
    struct Case {
        std::uint32_t log2W, log2H, mips, drop, maxLog2;
        std::uint32_t width, height, keptMips, dropped;
    };
    // The levels dropped are the larger of the request and what the cap needs, but at most the
    // level count less one. In the third row 8 x 8 with a cap of 2^1 needs 2, which covers the one
    // asked for, and leaves 2 x 2 with 2 of 4 levels.
    const Case cases[] = {
        {10, 8, 11, 0, 8, 256, 64, 9, 2},        // larger side 2^10 brought to 2^8
        {3, 3, 4, 20, 0x7FFFFFFF, 1, 1, 1, 3},   // more dropped than there are: one stays
        {3, 3, 4, 1, 1, 2, 2, 2, 2},             // one asked, then one more for the cap
        {5, 2, 1, 3, 0, 32, 4, 1, 0},            // a single level is never reduced
    };
    for (const Case& c : cases) {
        G1tFile file;
        file.textures = {G1tPlain(0, c.log2W, c.log2H, c.mips)};
        file.textures[0].pixels = G1tTaggedPixels(file.textures[0]);
        fzgl::CDX11TexContext* context = Read(fixtures::WriteG1t(file), c.drop, c.maxLog2);
        ASSERT_NE(context, nullptr) << c.log2W;
        const fzgl::S_TEXTURE_BINDING& r = *context->Slot(0);
        EXPECT_EQ(r.m_width, c.width);
        EXPECT_EQ(r.m_height, c.height);
        EXPECT_EQ(r.MipCount(), c.keptMips);
        EXPECT_EQ(r.m_droppedMips, c.dropped);
        // The tag proves that the dropped levels' bytes were skipped and not loaded as the new
        // top: with 2 dropped, level 0 must hold 0x20 throughout.
        EXPECT_TRUE(AllOf(Held(r, 0), static_cast<std::uint8_t>(16 * c.dropped), c.width * c.height * 4));
        fzgl::ReleaseRefLocked(context);
    }
}

// The pixels are read through the resource allocator when the device has one: a large
// sheet needs its bytes in one piece for a moment, which the device's own arena, holding
// its long-lived objects, cannot promise. Nothing of it is kept there after the read.
TEST_F(G1tReader, PixelsAreReadThroughTheResourceAllocatorAndGivenBack) {
    // Static, which keeps 2 MiB off the stack.
    alignas(16) static unsigned char memory[2 << 20];
    fzgl::CMemoryAllocator resources;
    resources.Initialize(memory, sizeof(memory), 4, 4, 16);
    gfx->m_resourceAllocator = &resources;
    G1tFile file;
    file.textures = {G1tPlain(0, 8, 8, 1)}; // 256 x 256 RGBA: 256 KiB in one level
    file.textures[0].pixels = G1tTaggedPixels(file.textures[0]);
    fzgl::CDX11TexContext* context = Read(fixtures::WriteG1t(file));
    // Cleared before the first assertion can leave the test, since the device must not keep a
    // pointer to a local allocator.
    gfx->m_resourceAllocator = nullptr;
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Held(*context->Slot(0), 0), file.textures[0].pixels);
    // The peak shows that the whole level went through this allocator at some time, and the block
    // count below that nothing stayed there.
    EXPECT_GE(resources.GetPeakUsedBytes(), 256u * 256u * 4u);
    EXPECT_EQ(resources.CountUsedBlocks(), 0u);
    fzgl::ReleaseRefLocked(context);
    resources.Terminate();
}

TEST_F(G1tReader, BlockLevelsBelowOneBlockReadTheirFormulaBytesAndArePadded) {
    G1tFile file;
    // The format takes 4 bits per texel, so the sizes come from the texel count and not from whole
    // blocks: 2 x 2 gives 2 bytes, and 1 x 1 gives half a byte, rounded down to 0.
    G1tTexture bc1 = G1tPlain(6, 3, 3, 4); // 8, 4, 2, 1: 32 + 8 + 2 + 0 bytes
    G1tTexture after = G1tPlain(0, 0, 0, 1);
    Bytes pixels(42);
    // Values start at 1, so a zero in the device can only be padding.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i + 1);
    bc1.pixels = pixels;
    after.pixels = Bytes{9, 9, 9, 9};
    file.textures = {bc1, after};
    fzgl::CDX11TexContext* context = Read(fixtures::WriteG1t(file));
    ASSERT_NE(context, nullptr);
    const fzgl::S_TEXTURE_BINDING& r = *context->Slot(0);
    EXPECT_EQ(Held(r, 1), Bytes(pixels.begin() + 32, pixels.begin() + 40));
    // The device needs a whole 8-byte block, so the 2 bytes from the file are followed by zeros.
    EXPECT_EQ(Held(r, 2), (Bytes{41, 42, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Held(r, 3), Bytes(8, 0));
    // The next texture starts right after byte 42. Had the small levels consumed whole blocks, its
    // header would have been read from the wrong place.
    EXPECT_EQ(Held(*context->Slot(1), 0), (Bytes{9, 9, 9, 9}));
    fzgl::ReleaseRefLocked(context);
}

TEST_F(G1tReader, SamplerWordsAndColourSpaceViewsComeFromTheHeaders) {
    G1tFile file;
    G1tTexture t = G1tPlain(0, 2, 2, 2);
    t.kind = 3;
    t.sampler = 0x05221032; // U 2, V 3, W 0, mag 1, min 2, mip 2, anisotropy 5
    t.extended = true;
    t.lodBias = 1.5f;
    t.minLod = 3;
    t.layers = 1;
    t.srgb = true;
    G1tTexture flat = t;
    flat.kind = 0;
    flat.mips = 1;
    flat.srgb = false;
    file.textures = {t, flat};
    const Bytes bytes = fixtures::WriteG1t(file);
    // With option 0 a texture gets only the view of its own colour space, index 1 for sRGB and 0
    // for linear; with option 1 it gets both.
    for (std::uint32_t options = 0; options < 2; ++options) {
        gfx->m_creationOptions = options;
        fzgl::CDX11TexContext* context = Read(bytes);
        ASSERT_NE(context, nullptr);
        const fzgl::S_TEXTURE_BINDING& r = *context->Slot(0);
        // The upper half is the bias stored as a float, where 1.5 is 0x3FC00000.
        EXPECT_EQ(r.m_samplerWord, 0x3FC00000'2A213032ull); // filter 0x2A21, address 0x3032, bias 1.5
        EXPECT_EQ(r.Variant(), 1u);
        EXPECT_EQ(r.m_views[0] != nullptr, options == 1);
        ASSERT_NE(r.m_views[1], nullptr);
        EXPECT_EQ(r.m_views[1]->Desc().format, plat::GpuFormat::R8G8B8A8UnormSrgb);
        // One level: no mip filter; kind 0 addresses W clamped.
        const fzgl::S_TEXTURE_BINDING& f = *context->Slot(1);
        // Same sampler word in the file, yet two digits differ from the array's result: the filter
        // goes from 2A21 to 2821 and the address from 3032 to 3132.
        EXPECT_EQ(f.m_samplerWord, 0x3FC00000'28213132ull);
        EXPECT_EQ(f.m_views[1] != nullptr, options == 1);
        fzgl::ReleaseRefLocked(context);
    }
    gfx->m_creationOptions = 0;
}

TEST_F(G1tReader, TwoPassesGiveWhatOnePassGives) {
    G1tFile file;
    G1tTexture a = G1tPlain(8, 4, 3, 3);
    a.chunks = {G1tChunk{3, {1, 2}}};
    G1tTexture b = G1tPlain(0, 1, 1, 2);
    b.kind = 1;
    file.textures = {a, b};
    const Bytes bytes = fixtures::WriteG1t(file);
    fzgl::CDX11TexContext* one = Read(bytes);
    ASSERT_NE(one, nullptr);
    fzgl::CByteArrayInputStream headers;
    // The header pass skips pixel data by the offsets and stops after the last header.
    const std::uint32_t lastHeaderAt = 28 + bytes[32] + (std::uint32_t{bytes[33]} << 8);
    // Offsets count from the table at byte 28, and the entry at byte 32 belongs to texture 1. Its
    // header is 8 bytes, so the stream ends before its pixels, and a header pass that touched them
    // would fail.
    headers.Attach(bytes.data(), 0, lastHeaderAt + 8);
    fzgl::CDX11TexContext* two = nullptr;
    gfx->CreateTextureHeadersFromStream(&two, &headers);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->Slot(0)->m_resource, nullptr);
    // The header pass already fills in the packed description, while the resource stays null until
    // the data pass.
    EXPECT_EQ(two->Slot(1)->m_packed, one->Slot(1)->m_packed);
    fzgl::CByteArrayInputStream data;
    data.Attach(bytes.data(), 0, bytes.size());
    // On success the data pass returns the context it was given, now with resources.
    ASSERT_EQ(gfx->ReadTextureData(two, &data), two);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const fzgl::S_TEXTURE_BINDING& x = *one->Slot(i);
        const fzgl::S_TEXTURE_BINDING& y = *two->Slot(i);
        EXPECT_EQ(x.m_packed, y.m_packed);
        EXPECT_EQ(x.m_samplerWord, y.m_samplerWord);
        for (std::uint32_t sub = 0; sub < x.MipCount(); ++sub) EXPECT_EQ(Held(x, sub), Held(y, sub)) << i;
    }
    EXPECT_TRUE(fzgl::FindUserChunk(*two->Slot(0), 3, nullptr, nullptr));
    fzgl::ReleaseRefLocked(one);
    fzgl::ReleaseRefLocked(two);

    // A second pass over another file loses the context.
    gfx->CreateTextureHeadersFromStream(&two, (headers.SetPosition(0), &headers));
    ASSERT_NE(two, nullptr);
    // Changes one header word of texture 1, so the headers in this stream no longer agree with
    // those kept.
    file.textures[1].sampler = 0x00110000;
    const Bytes other = fixtures::WriteG1t(file);
    data.Attach(other.data(), 0, other.size());
    // On a mismatch the data pass gives up the context itself, so two is dangling from here on and
    // must not be released.
    EXPECT_EQ(gfx->ReadTextureData(two, &data), nullptr);
}

// Texture 1's offset names a second header behind the pixel data, the same in words 0
// and 1 but with another layer count: the headers pass keeps that one, the data pass
// reads the header in the stream. A texture of the kept slices may not be made from
// the other header's images (more slices than entries reads past them).
TEST_F(G1tReader, TheDataPassRefusesAnotherLayerCountThanTheHeadersPassKept) {
    // Covers both directions: more layers kept than the stream holds, and fewer.
    struct Case {
        std::uint32_t kept, streamed;
    } cases[] = {{341, 4}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        const Bytes bytes = fixtures::G1tLayerMismatchFile(c.kept, c.streamed);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        fzgl::CDX11TexContext* context = nullptr;
        gfx->CreateTextureHeadersFromStream(&context, &stream);
        // The header pass has no second header to compare with, so it succeeds; the mismatch can
        // only show in the data pass.
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->Slot(1)->m_depth, c.kept);
        stream.SetPosition(0);
        EXPECT_EQ(gfx->ReadTextureData(context, &stream), nullptr);
    }
}

TEST_F(G1tReader, HeaderPassRefusesOffsetsThatDoNotPassTheHeader) {
    G1tFile file;
    file.textures = {G1tPlain(0, 1, 1, 1), G1tPlain(0, 1, 1, 1)};
    Bytes bytes = fixtures::WriteG1t(file);
    // Texture 1's offset 4 bytes past texture 0's: less than texture 0's header.
    const std::uint32_t at = bytes[28] + 4;
    // The offsets are little-endian and small enough in this file to fit in their low byte, so
    // changing one byte is enough.
    bytes[32] = static_cast<std::uint8_t>(at);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    fzgl::CDX11TexContext* context = nullptr;
    gfx->CreateTextureHeadersFromStream(&context, &stream);
    EXPECT_EQ(context, nullptr);
}

// Texture 0 is good in all the cases and most faults are in texture 1, so the reader often fails
// with a finished texture in hand and has to release it.
TEST_F(G1tReader, BadFilesFailAndReleaseWhatWasMade) {
    struct Case {
        const char* what;
        // Changes the description before the file is written. When null, the finished bytes are
        // patched instead, with patch stored at patchAt.
        void (*bend)(G1tFile&);
        std::size_t patchAt = 0;
        std::uint32_t patch = 0;
    };
    // Several rows sit just past a limit: a 2 x 2 texture has 2 levels, so 3 are too many; it
    // needs 16 bytes of pixels, and 15 are given; 342 cubes are 2052 slices, over the 2048 that an
    // array may have, while 341 would make 2046.
    const Case cases[] = {
        {"magic", nullptr, 0, 0x47315448},
        {"version 0700", [](G1tFile& f) { f.version = "0700"; }},
        {"platform 1", [](G1tFile& f) { f.platform = 1; }},
        {"table offset inside the header", nullptr, 12, 20},
        {"count above the limit", [](G1tFile& f) { f.count = 65537; }},
        {"extra block above the limit", [](G1tFile& f) { f.extraBytes = (16u << 20) + 1; }},
        {"count beyond the file", [](G1tFile& f) { f.count = 3; }},
        {"no mip levels", [](G1tFile& f) { f.textures[1].mips = 0; }},
        {"more levels than the sizes", [](G1tFile& f) { f.textures[1].mips = 3; }},
        {"width 2^15", [](G1tFile& f) { f.textures[1].log2Width = 15; f.textures[1].pixels = Bytes{}; }},
        {"array of 2049", [](G1tFile& f) { auto& t = f.textures[1]; t.kind = 3; t.extended = true; t.layers = 2049; }},
        {"342 cubes", [](G1tFile& f) { auto& t = f.textures[1]; t.kind = 4; t.extended = true; t.layers = 342; }},
        {"code 36 of no bits", [](G1tFile& f) { f.textures[1].code = 36; }},
        {"code 27 of no format", [](G1tFile& f) { f.textures[1].code = 27; }},
        {"code 200", [](G1tFile& f) { f.textures[1].code = 200; }},
        {"chunks past the block", [](G1tFile& f) { f.textures[1].chunkCount = 2; }},
        {"extended header below 12", [](G1tFile& f) { f.textures[1].extended = true; f.textures[1].extendedSize = 8; }},
        {"short pixel data", [](G1tFile& f) { f.textures[1].pixels = Bytes(15); }},
        {"BC1 top level below a block", [](G1tFile& f) { f.textures[1] = G1tPlain(6, 1, 1, 1); }},
    };
    for (const Case& c : cases) {
        G1tFile file;
        file.textures = {G1tPlain(0, 2, 2, 1), G1tPlain(0, 1, 1, 1)};
        file.textures[1].chunks = {G1tChunk{1, {5}}};
        if (c.bend) c.bend(file);
        Bytes bytes = fixtures::WriteG1t(file);
        if (!c.bend) {
            // Stored low byte first, the order in which the file keeps its words.
            for (int k = 0; k < 4; ++k) bytes[c.patchAt + k] = static_cast<std::uint8_t>(c.patch >> (8 * k));
        }
        EXPECT_EQ(Read(bytes), nullptr) << c.what;
        // Checked for every row as well as in TearDown, so a leak is reported with the name of its
        // case.
        EXPECT_EQ(gpu->LiveObjects(), live) << c.what;
        EXPECT_EQ(gfx->m_texMasters, nullptr) << c.what;
    }
}

// An extended header, a chunk, block-compressed levels and a second texture put the cuts into many
// different parts of the file. The last bytes are pixels, so even a file one byte short has to
// fail.
TEST_F(G1tReader, EveryPrefixOfAFileFailsCleanly) {
    G1tFile file;
    G1tTexture a = G1tPlain(8, 3, 3, 2);
    a.extended = true;
    a.chunks = {G1tChunk{2, {1}}};
    file.textures = {a, G1tPlain(0, 1, 0, 2)};
    const Bytes bytes = fixtures::WriteG1t(file);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<long>(size));
        ASSERT_EQ(Read(prefix), nullptr) << size;
        ASSERT_EQ(gpu->LiveObjects(), live) << size;
    }
    // The whole file must load, or the failures above could come from a bad file and not from the
    // cuts.
    fzgl::CDX11TexContext* whole = Read(bytes);
    ASSERT_NE(whole, nullptr);
    fzgl::ReleaseRefLocked(whole);
}

// The bytes of one entry of the archive the sink built; empty when its record points
// outside the body.
Bytes ArchiveEntry(const datagen::EntrySink& sink, std::uint32_t id) {
    std::vector<std::uint8_t> index, body;
    sink.Archive().Build(index, body);
    // Index records are 32 bytes, with the offset in the first word and the size in the third,
    // both little-endian. The id must belong to an entry of the archive.
    const std::uint8_t* record = index.data() + 32u * id;
    const std::uint32_t offset = record[0] | record[1] << 8 | record[2] << 16 | record[3] << 24;
    const std::uint32_t size = record[8] | record[9] << 8 | record[10] << 16 | record[11] << 24;
    // Added in 64 bits, because in 32 an offset of 0xFFFFFFF0 and a size of 0x20 would wrap round
    // to 0x10 and pass.
    if (std::uint64_t{offset} + size > body.size()) return {};
    return Bytes(body.begin() + offset, body.begin() + offset + size);
}

TEST_F(G1tReader, TheArchiveAtlasDecodesToTheAtlasInEveryFormat) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteTestTextures(sink));
    fzgl::CDX11TexContext* context = Read(ArchiveEntry(sink, datagen::kTestAtlasId));
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->m_count, 3u);
    const Bytes atlas64 = fixtures::TestAtlasRgba(6);
    // The temporary from Held lives until the end of the statement, long enough for the decoder to
    // read it.
    const Bytes bc1 = fixtures::DecodeBc1(Held(*context->Slot(0), 0).data(), 64, 64);
    const Bytes bc3 = fixtures::DecodeBc3(Held(*context->Slot(1), 0).data(), 64, 64);
    const Bytes rgba = Held(*context->Slot(2), 0);
    const Bytes atlas32 = fixtures::TestAtlasRgba(5);
    // One probe inside each quadrant, away from the cross: the quadrant colours.
    const std::uint8_t colours[4][3] = {{220, 40, 40}, {40, 200, 60}, {50, 70, 230}, {240, 210, 40}};
    for (std::uint32_t q = 0; q < 4; ++q) {
        // Bit 0 of q picks the column and bit 1 the row, so q = 3 probes texel (48, 48). The 32 x
        // 32 texture is probed at half of that, (24, 24).
        const std::uint32_t x = (q & 1) ? 48 : 16, y = (q & 2) ? 48 : 16;
        const std::size_t at = (std::size_t{y} * 64 + x) * 4;
        const std::size_t small = (std::size_t{y / 2} * 32 + x / 2) * 4;
        for (int c = 0; c < 3; ++c) {
            // Block compression keeps its end colours in 5 or 6 bits a channel, so exact values
            // are lost: the nearest 5-bit red to 220 expands to 222. The uncompressed texture must
            // match exactly.
            EXPECT_NEAR(bc1[at + c], colours[q][c], 4) << q;
            EXPECT_NEAR(bc3[at + c], colours[q][c], 4) << q;
            EXPECT_EQ(rgba[small + c], colours[q][c]) << q;
        }
        EXPECT_NEAR(bc3[at + 3], atlas64[at + 3], 4) << q;
        EXPECT_EQ(rgba[small + 3], atlas32[small + 3]) << q;
    }
    // A full chain: 64 down to 1 is 7 levels, and 32 down to 1 is 6.
    EXPECT_EQ(context->Slot(0)->MipCount(), 7u);
    EXPECT_EQ(context->Slot(2)->MipCount(), 6u);
    fzgl::ReleaseRefLocked(context);
}

// The screen overlays' file: four white patterns whose alpha draws them, each with
// every level of a 64 x 64 chain.
TEST_F(G1tReader, TheArchiveOverlaysAreFourWhitePatterns) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteOverlayTextures(sink));
    fzgl::CDX11TexContext* context = Read(ArchiveEntry(sink, datagen::kOverlayTextureFileId));
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->m_count, 4u);
    // {pattern, x, y, alpha}: stripes 4 wide on the diagonals every 16, 8-texel checks
    // starting clear, dots of radius 3 at the centres of 16-texel cells, every fourth row.
    const std::uint32_t probes[][4] = {{0, 0, 0, 255}, {0, 3, 0, 255},  {0, 4, 0, 0},    {0, 8, 8, 255},
                                       {1, 0, 0, 0},   {1, 8, 0, 255},  {1, 8, 8, 0},    {2, 8, 8, 255},
                                       {2, 11, 8, 255}, {2, 12, 8, 0},  {2, 0, 0, 0},    {3, 5, 0, 255},
                                       {3, 5, 1, 0},   {3, 5, 60, 255}, {3, 5, 63, 0}};
    // Probes come in pairs around an edge: the dot centred on (8, 8) still covers x = 11, three
    // texels away, but not x = 12.
    for (const auto& p : probes) {
        const Bytes level = Held(*context->Slot(p[0]), 0);
        // Asserted before indexing, since the probes reach into the last row.
        ASSERT_EQ(level.size(), 64u * 64u * 4u);
        const std::size_t at = (std::size_t{p[2]} * 64 + p[1]) * 4;
        EXPECT_EQ(level[at + 3], p[3]) << "pattern " << p[0] << " at " << p[1] << ", " << p[2];
        // The colour is white even where alpha is 0, so the pattern lives in alpha alone.
        EXPECT_EQ(level[at], 255u);
    }
    for (std::uint32_t t = 0; t < 4; ++t) EXPECT_EQ(context->Slot(t)->MipCount(), 7u) << t;
    fzgl::ReleaseRefLocked(context);
}

} // namespace
