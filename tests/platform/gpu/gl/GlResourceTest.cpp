// Resources on the OpenGL backend: initial data, clears, copies, updates and maps,
// read back through staging copies. Targets are 64 px; flat colours compare exactly.
#include "GlTestDevice.h"
#include "platform/gpu/gl/GlApi.h"
#include "platform/gpu/gl/GlObjects.h"

#include <algorithm>
#include <cmath>

namespace gltest {
namespace {

using GlResourceTest = GlFixture;

// A pattern in which every byte of every row differs from its neighbours'.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    // The i * 7 term sets neighbouring bytes 7 or 8 apart but repeats after 256 bytes, which is
    // exactly one 64-pixel RGBA8 row. The i / 251 term breaks that period: with seed 3, byte 0 is
    // 3 and byte 256 is 1792 + 3 + 1, stored as 4. Without it the rows would be identical and an
    // upload that swapped or repeated them would still compare equal.
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed + i / 251);
    return bytes;
}

struct FormatCase {
    GpuFormat format;
    const char* name;
};

// Formats whose bytes survive upload and readback unchanged, so the probe is exact.
// Floats are given patterns that are finite numbers (NaNs may be rewritten).
TEST_F(GlResourceTest, InitialDataComesBackByteForByteInEachFormat) {
    const FormatCase cases[] = {
        {GpuFormat::R8G8B8A8Unorm, "rgba8"},     {GpuFormat::B8G8R8A8Unorm, "bgra8"},
        {GpuFormat::R8G8B8A8Uint, "rgba8ui"},    {GpuFormat::R16G16Unorm, "rg16"},
        {GpuFormat::R10G10B10A2Unorm, "rgb10a2"}, {GpuFormat::R8Unorm, "r8"},
        {GpuFormat::B5G6R5Unorm, "b5g6r5"},       {GpuFormat::Bc1Unorm, "bc1"},
        {GpuFormat::Bc3Unorm, "bc3"},             {GpuFormat::Bc7Unorm, "bc7"},
        {GpuFormat::R32Float, "r32f"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GpuTexture2DDesc d = Tex2D(64, 64, c.format, kBindShaderResource);
        // Both counts come from the format because block-compressed images are stored as rows of
        // 4x4 blocks: 64x64 in BC1 is 16 rows of 16 eight-byte blocks, so 128 bytes by 16 rows,
        // not 64 rows.
        const std::uint32_t pitch = FormatRowBytes(c.format, 64), rows = FormatRowCount(c.format, 64);
        std::vector<std::uint8_t> bytes = Pattern(static_cast<std::size_t>(pitch) * rows, 3);
        // Byte 3 of a little-endian float holds the sign and the top seven exponent bits. With
        // 0x3F there the exponent cannot be all ones, so no pattern is a NaN or an infinity
        // whatever the other three bytes are.
        if (c.format == GpuFormat::R32Float)
            for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i + 3] = 0x3F; // 0.5 .. 1.0
        const GpuSubresourceData init{bytes.data(), pitch, 0};
        GpuTexture2D* t = Texture(d, &init);
        // The vectors are compared whole, size included, so padding left in the rows of the
        // staging copy would fail here as well as a wrong byte.
        EXPECT_EQ(ReadBack(t), bytes);
    }
}

TEST_F(GlResourceTest, InitialDataOfEveryMipAndSliceLandsInItsOwnSubresource) {
    // Three mips and two slices give six subresources, numbered mip + slice * 3. Subresource 4 is
    // therefore mip 1 of slice 1, and sub % 3 yields its mip, so its side is 64 >> 1 = 32.
    const GpuTexture2DDesc d = Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindShaderResource, 3, 2);
    std::vector<std::vector<std::uint8_t>> images;
    std::vector<GpuSubresourceData> init;
    // The seed sub * 40 runs from 0 to 200, so it fits in a byte and differs for each subresource;
    // data landing in the wrong one shows up as a mismatch.
    for (std::uint32_t sub = 0; sub < 6; ++sub) {
        const std::uint32_t w = 64u >> (sub % 3);
        // Source rows wider than the image: the pitch is honoured.
        images.push_back(Pattern(static_cast<std::size_t>(w * 4 + 12) * w, static_cast<std::uint8_t>(sub * 40)));
    }
    // These entries only point into images, which has to stay alive and unchanged while the
    // texture is made and for the comparison below. For the 32-pixel mip the pitch is 32 * 4 + 12
    // = 140 bytes, of which 128 are pixels.
    for (std::uint32_t sub = 0; sub < 6; ++sub) init.push_back({images[sub].data(), (64u >> (sub % 3)) * 4 + 12, 0});
    GpuTexture2D* t = Texture(d, init.data());
    for (std::uint32_t sub = 0; sub < 6; ++sub) {
        SCOPED_TRACE(sub);
        const std::uint32_t w = 64u >> (sub % 3);
        const std::vector<std::uint8_t> got = ReadBack(t, sub);
        // The read-back rows are tight while the source rows carry 12 extra bytes, so the rows are
        // compared one by one with different strides. The size is asserted first because memcmp
        // below reads got by offset.
        ASSERT_EQ(got.size(), static_cast<std::size_t>(w) * w * 4);
        for (std::uint32_t row = 0; row < w; ++row)
            ASSERT_EQ(0, std::memcmp(got.data() + row * w * 4, images[sub].data() + row * (w * 4 + 12), w * 4))
                << "row " << row;
    }
}

// Builds the expected bytes of a single-colour image by repeating one pixel; the length of pixel
// sets the bytes per pixel, and zero pixels give an empty vector.
std::vector<std::uint8_t> Flat(std::size_t pixels, std::vector<std::uint8_t> pixel) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < pixels; ++i) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return bytes;
}

TEST_F(GlResourceTest, ClearsIgnoreScissorAndWriteMasksAndEncodeSrgb) {
    GpuTexture2D* t = Texture(Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget));
    GpuTexture2D* s = Texture(Tex2D(64, 64, GpuFormat::R8G8B8A8UnormSrgb, kBindRenderTarget));
    // State that would narrow a clear in GL: a small scissor and a blend writing nothing.
    GpuRasterizerDesc rd{kFillSolid, kCullNone, false, 0, 0, 0, true, true, false, false};
    GpuRasterizerState* rs = nullptr;
    ASSERT_EQ(device->CreateRasterizerState(rd, &rs), kGpuOk);
    Keep(rs);
    GpuBlendDesc bd{};
    for (auto& target : bd.target) target = {false, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOne, kBlendZero, kBlendOpAdd, 0};
    GpuBlendState* bs = nullptr;
    ASSERT_EQ(device->CreateBlendState(bd, &bs), kGpuOk);
    Keep(bs);
    // A clear that obeyed this 4x4 scissor would fill 16 of the 4096 pixels, and one that obeyed
    // the blend state would fill none, so the full-image comparisons catch either.
    const GpuRect scissor{0, 0, 4, 4};
    // The states must be bound before the clears, or the test would show nothing about their
    // influence.
    immediate->SetRasterizerState(rs);
    immediate->SetScissorRects(1, &scissor);
    immediate->SetBlendState(bs, nullptr, 0xFFFFFFFFu);
    const float red[4] = {1, 0, 0, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
    immediate->ClearTargetView(TargetView(t), red);
    immediate->ClearTargetView(TargetView(s), grey);
    EXPECT_EQ(ReadBack(t), Flat(64 * 64, {255, 0, 0, 255}));
    // Linear 0.5 is 0.7354 encoded: 187.5, either neighbour.
    const std::vector<std::uint8_t> srgb = ReadBack(s);
    EXPECT_NEAR(srgb[0], 188, 1);
    // The first byte has just been checked against the encoding, so it serves as the reference for
    // uniformity: every pixel must match it in all three colours. Alpha stays 255 because sRGB
    // encoding applies to colour only.
    EXPECT_EQ(srgb, Flat(64 * 64, {srgb[0], srgb[0], srgb[0], 255}));
}

TEST_F(GlResourceTest, ClearOfAViewTouchesOnlyItsMipAndSlice) {
    // Two mips and three slices number the subresources as mip + slice * 2, so mip 1 of slice 2 is
    // 1 + 2 * 2 = 5.
    GpuTexture2D* t = Texture(Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget, 2, 3));
    const float black[4] = {0, 0, 0, 0}, blue[4] = {0, 0, 1, 1};
    immediate->ClearTargetView(TargetView(t), black); // every slice of mip 0
    // The view selects mip 1 and the single slice 2. Mip 1 of slices 0 and 1 is written by neither
    // clear, so its contents are not compared below.
    const GpuViewDesc one{GpuFormat::R8G8B8A8Unorm, static_cast<std::uint32_t>(GpuTargetViewDim::Texture2DArray), 1, 1, 2, 1, 0, 0, 0};
    immediate->ClearTargetView(TargetView(t, &one), blue);
    EXPECT_EQ(ReadBack(t, 5), Flat(32 * 32, {0, 0, 255, 255})) << "mip 1 of slice 2";
    EXPECT_EQ(ReadBack(t, 4), Flat(64 * 64, {0, 0, 0, 0})) << "mip 0 of slice 2";
    EXPECT_EQ(ReadBack(t, 2), Flat(64 * 64, {0, 0, 0, 0})) << "mip 0 of slice 1";
}

TEST_F(GlResourceTest, DepthClearsWriteDepthAndStencilAsAsked) {
    GpuTexture2D* d32 = Texture(Tex2D(64, 64, GpuFormat::D32Float, kBindDepthStencil));
    immediate->ClearDepthView(DepthView(d32), kClearDepth, 0.25f, 0);
    const std::vector<std::uint8_t> got = ReadBack(d32);
    // 0.25 is exact in binary floating point, so the first texel can be tested for equality; its
    // bytes are then repeated over the whole image to show that the clear reached every texel.
    float first = 0;
    std::memcpy(&first, got.data(), 4);
    EXPECT_EQ(first, 0.25f);
    std::vector<std::uint8_t> want(got.size());
    for (std::size_t i = 0; i < want.size(); i += 4) std::memcpy(&want[i], &first, 4);
    EXPECT_EQ(got, want);
}

// The engine's packed word holds depth in bits 0-23 and stencil in 24-31 (GL keeps
// them the other way round). A word written through a staging copy is read that
// way by the GPU: a depth-only clear afterwards keeps its stencil.
TEST_F(GlResourceTest, PackedDepthStencilWordsKeepTheEnginesLayoutBothWays) {
    GpuTexture2D* ds = Texture(Tex2D(8, 8, GpuFormat::D24UnormS8Uint, kBindDepthStencil));
    // Depth 1.0 becomes 0xFFFFFF and the stencil is 0x5A, so the packed word is 0x5AFFFFFF, read
    // as bytes FF FF FF 5A. In GL's own order the same texel would read 5A FF FF FF.
    immediate->ClearDepthView(DepthView(ds), kClearDepth | kClearStencil, 1.0f, 0x5A);
    std::vector<std::uint8_t> got = ReadBack(ds);
    ASSERT_EQ(got.size(), 8u * 8u * 4u);
    EXPECT_EQ((std::vector<std::uint8_t>(got.begin(), got.begin() + 4)), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x5A}));

    GpuTexture2D* staging = Staging(ds->Desc());
    GpuMapped m{};
    ASSERT_EQ(immediate->Map(staging, 0, GpuMap::Write, 0, &m), kGpuOk);
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 8; ++x) {
            // As a little-endian word this is 0x33800000. Taken in GL's order it would mean
            // stencil 0x00, and the check after the clear would not find 0x33, so a conversion
            // left out in both directions cannot cancel itself out.
            const std::uint8_t word[4] = {0x00, 0x00, 0x80, 0x33}; // depth 0x800000, stencil 0x33
            std::memcpy(static_cast<std::uint8_t*>(m.data) + row * m.rowPitch + x * 4, word, 4);
        }
    immediate->Unmap(staging, 0);
    immediate->CopyResource(ds, staging);
    // Clearing depth to 0 changes the three low bytes on the GPU, so the expected 0, 0, 0, 0x33
    // proves that the GPU itself understood the stencil and did not just hand back the copied
    // bytes.
    immediate->ClearDepthView(DepthView(ds), kClearDepth, 0.0f, 0);
    got = ReadBack(ds);
    EXPECT_EQ((std::vector<std::uint8_t>(got.begin(), got.begin() + 4)), (std::vector<std::uint8_t>{0, 0, 0, 0x33}))
        << "the stencil byte written through the copy survives a depth-only clear";
}

TEST_F(GlResourceTest, UpdatesAndRegionCopiesMoveOnlyTheirBox) {
    GpuTexture2D* a = Texture(Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget));
    GpuTexture2D* b = Texture(Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget));
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    immediate->ClearTargetView(TargetView(a), white);
    immediate->ClearTargetView(TargetView(b), black);
    // 3x2 pixels at (10, 20), source rows 100 bytes apart.
    std::vector<std::uint8_t> src(200, 0);
    // The first row holds 1 to 12 and the second 101 to 112. None of these is 0 or 255, so a pixel
    // of the block cannot be mistaken for either clear colour.
    for (int i = 0; i < 12; ++i) src[i] = static_cast<std::uint8_t>(i + 1), src[100 + i] = static_cast<std::uint8_t>(i + 101);
    // The right, bottom and back edges are exclusive: columns 10 to 12, rows 20 and 21, depth 0.
    const GpuBox box{10, 20, 0, 13, 22, 1};
    // The update has to come before the region copy, which takes its pixels from the same box of
    // a; the other way round b would receive white.
    immediate->UpdateSubresource(a, 0, &box, src.data(), 100, 0);
    // The 3x2 block goes from (10, 20) of a to (40, 50) of b.
    immediate->CopySubresourceRegion(b, 0, 40, 50, 0, a, 0, &box);
    const std::vector<std::uint8_t> ga = ReadBack(a), gb = ReadBack(b);
    // Finds a pixel in a tight 64-pixel-wide RGBA8 image: (10, 20) starts at byte (20 * 64 + 10) *
    // 4 = 5160.
    auto at = [](const std::vector<std::uint8_t>& img, int x, int y) { return img.data() + (y * 64 + x) * 4; };
    EXPECT_EQ(0, std::memcmp(at(ga, 10, 20), src.data(), 12));
    EXPECT_EQ(0, std::memcmp(at(ga, 10, 21), src.data() + 100, 12));
    EXPECT_EQ(at(ga, 13, 20)[0], 255) << "the pixel right of the box keeps the clear";
    EXPECT_EQ(at(ga, 10, 22)[0], 255) << "the pixel below the box keeps the clear";
    EXPECT_EQ(0, std::memcmp(at(gb, 40, 50), src.data(), 12));
    EXPECT_EQ(0, std::memcmp(at(gb, 40, 51), src.data() + 100, 12));
    // The copied block covers columns 40 to 42 of b, so columns 39 and 43 must still have the
    // black clear's red value of 0.
    EXPECT_EQ(at(gb, 39, 50)[0], 0);
    EXPECT_EQ(at(gb, 43, 51)[0], 0);
}

TEST_F(GlResourceTest, BufferBytesFollowInitialDataUpdatesAndWriteMapsInOrder) {
    const std::vector<std::uint8_t> initial = Pattern(256, 9);
    GpuBuffer* fixed = Buffer(256, kUsageDefault, kBindVertexBuffer, initial.data());
    EXPECT_EQ(ReadBack(fixed), initial);

    const std::uint8_t patch[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    // For a buffer the box counts bytes along its first axis, here 100 up to but not including
    // 104; the other two axes are one unit thick.
    const GpuBox box{100, 0, 0, 104, 1, 1};
    immediate->UpdateSubresource(fixed, 0, &box, patch, 0, 0);
    std::vector<std::uint8_t> want = initial;
    std::memcpy(want.data() + 100, patch, 4);
    EXPECT_EQ(ReadBack(fixed), want);

    // Two discards, each copied out before the next: each copy sees its own bytes.
    GpuBuffer* dynamic = Buffer(64, kUsageDynamic, kBindVertexBuffer);
    GpuBuffer* first = Buffer(64, kUsageStaging, 0);
    GpuBuffer* second = Buffer(64, kUsageStaging, 0);
    GpuMapped m{};
    ASSERT_EQ(immediate->Map(dynamic, 0, GpuMap::WriteDiscard, 0, &m), kGpuOk);
    std::memset(m.data, 0x11, 64);
    immediate->Unmap(dynamic, 0);
    immediate->CopyResource(first, dynamic);
    ASSERT_EQ(immediate->Map(dynamic, 0, GpuMap::WriteDiscard, 0, &m), kGpuOk);
    std::memset(m.data, 0x22, 64);
    immediate->Unmap(dynamic, 0);
    immediate->CopyResource(second, dynamic);
    // Both copies are read only after the second discard has been written. If that write could
    // overtake the first copy, first would hold 0x22 here.
    EXPECT_EQ(MapBytes(first, 0), std::vector<std::uint8_t>(64, 0x11));
    EXPECT_EQ(MapBytes(second, 0), std::vector<std::uint8_t>(64, 0x22));
}

TEST_F(GlResourceTest, StagingWritesReachADefaultTextureThroughACopy) {
    const GpuTexture2DDesc d = Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindShaderResource);
    GpuTexture2D* staging = Staging(d);
    GpuTexture2D* t = Texture(d);
    GpuMapped m{};
    ASSERT_EQ(immediate->Map(staging, 0, GpuMap::Write, 0, &m), kGpuOk);
    const std::vector<std::uint8_t> bytes = Pattern(64 * 64 * 4, 77);
    // The source rows are tight at 64 * 4 = 256 bytes, while the mapped rows are rowPitch apart,
    // which may be more, so the image is copied row by row.
    for (int row = 0; row < 64; ++row) std::memcpy(static_cast<std::uint8_t*>(m.data) + row * m.rowPitch, &bytes[row * 256], 256);
    immediate->Unmap(staging, 0);
    immediate->CopyResource(t, staging);
    EXPECT_EQ(ReadBack(t), bytes);
}

TEST_F(GlResourceTest, DeferredListsRunTheirWorkWhenExecuted) {
    GpuTexture2D* t = Texture(Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget));
    GpuContext* deferred = nullptr;
    ASSERT_EQ(device->CreateDeferredContext(&deferred), kGpuOk);
    Keep(deferred);
    const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
    immediate->ClearTargetView(TargetView(t), red);
    // Recorded after the immediate red clear, so if recording already ran the work, green would
    // cover the red and the first read-back below would fail.
    deferred->ClearTargetView(TargetView(t), green);
    GpuCommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
    Keep(list);
    EXPECT_EQ(ReadBack(t), Flat(64 * 64, {255, 0, 0, 255})) << "not run before it is executed";
    immediate->ExecuteCommandList(list, false);
    EXPECT_EQ(ReadBack(t), Flat(64 * 64, {0, 255, 0, 255}));
}

TEST_F(GlResourceTest, EventQueriesAnswerOnceTheirWorkRanWithoutBlocking) {
    GpuQuery* q = nullptr;
    ASSERT_EQ(device->CreateQuery(GpuQueryType::Event, &q), kGpuOk);
    Keep(q);
    immediate->End(q);
    std::uint32_t done = 0;
    GpuResult r = kGpuFalse;
    // GetData returns kGpuFalse while the query is pending, and the polling is bounded so that a
    // stuck query cannot hang the test. Running out of turns is not a failure in itself: the Drain
    // that follows lets the issued work finish, and the answer is checked after it.
    for (int spin = 0; spin < 100000 && r == kGpuFalse; ++spin) r = immediate->GetData(q, &done, 4, 0);
    backend->Drain();
    EXPECT_EQ(immediate->GetData(q, &done, 4, 0), kGpuOk);
    EXPECT_EQ(done, 1u);
}

TEST_F(GlResourceTest, VolumesKeepTheirSlicesThroughDataCopiesAndSliceClears) {
    const GpuTexture3DDesc d{8, 8, 4, 1, GpuFormat::R8G8B8A8Unorm, kUsageDefault, kBindRenderTarget, 0, 0};
    const std::vector<std::uint8_t> bytes = Pattern(8 * 8 * 4 * 4, 21);
    // A row is 8 * 4 = 32 bytes and a slice 8 * 32 = 256, so the four slices take 1024 bytes. They
    // form one subresource, which is why the volume is read back through subresource 0 alone.
    const GpuSubresourceData init{bytes.data(), 32, 256};
    GpuTexture3D* volume = nullptr;
    ASSERT_EQ(device->CreateTexture3D(d, &init, &volume), kGpuOk);
    Keep(volume);
    // The fixture's Staging and ReadBack take 2D textures, so the CPU-readable copy of the volume
    // is made by hand and filled again after the clear.
    GpuTexture3DDesc sd = d;
    sd.usage = kUsageStaging;
    sd.bindFlags = 0;
    sd.cpuAccess = kCpuRead | kCpuWrite;
    GpuTexture3D* staging = nullptr;
    ASSERT_EQ(device->CreateTexture3D(sd, nullptr, &staging), kGpuOk);
    Keep(staging);
    immediate->CopyResource(staging, volume);
    EXPECT_EQ(MapBytes(staging, 0), bytes);

    // Depth slice 2 alone cleared through a target view of it.
    const GpuViewDesc slice{GpuFormat::R8G8B8A8Unorm, static_cast<std::uint32_t>(GpuTargetViewDim::Texture3D), 0, 1, 2, 1, 0, 0, 0};
    const float white[4] = {1, 1, 1, 1};
    immediate->ClearTargetView(TargetView(volume, &slice), white);
    immediate->CopyResource(staging, volume);
    std::vector<std::uint8_t> want = bytes;
    // White is 255 in all four channels, so slice 2, bytes 512 to 767, becomes 255 throughout and
    // the other three slices must keep their initial data.
    std::fill(want.begin() + 2 * 256, want.begin() + 3 * 256, 255);
    EXPECT_EQ(MapBytes(staging, 0), want);
}

TEST_F(GlResourceTest, CubeAndArrayViewsOfOneArrayAreMade) {
    // The typeless format lets the views below read the same storage as sRGB, normalized and
    // integer data. Twelve slices make two cubes of six faces.
    GpuTexture2DDesc d = Tex2D(16, 16, GpuFormat::R8G8B8A8Typeless, kBindShaderResource, 1, 12);
    d.miscFlags = kMiscTextureCube;
    GpuTexture2D* cubes = Texture(d);
    // The views overlap in different ways: this one is the second cube, slices 6 to 11; the next
    // covers both cubes, counted in cubes rather than slices; the last takes slices 3 to 7 and so
    // crosses the border between the cubes.
    const GpuViewDesc cube{GpuFormat::R8G8B8A8UnormSrgb, static_cast<std::uint32_t>(GpuShaderViewDim::TextureCube), 0, 1, 6, 6, 0, 0, 0};
    const GpuViewDesc cubeArray{GpuFormat::R8G8B8A8Unorm, static_cast<std::uint32_t>(GpuShaderViewDim::TextureCubeArray), 0, 1, 0, 2, 0, 0, 0};
    const GpuViewDesc slices{GpuFormat::R8G8B8A8Uint, static_cast<std::uint32_t>(GpuShaderViewDim::Texture2DArray), 0, 1, 3, 5, 0, 0, 0};
    ShaderView(cubes, &cube);
    ShaderView(cubes, &cubeArray);
    ShaderView(cubes, &slices);
    // GL refusing any of these views shows as an error at the end of the test.
}

// A name whose holder outlives the GL thread (an object released after the device
// at the end of a run) goes with the context: its release neither reaches the stopped
// thread nor touches GL.
TEST(GlNameLifetime, ANameReleasedAfterItsThreadStoppedIsDroppedWithTheContext) {
    std::string why;
    // The test stops its thread midway, so it starts one of its own instead of using the backend
    // the other tests share.
    std::unique_ptr<GlThread> thread = GlThread::Start(&why);
    if (!thread) OVT_GL_CONTEXT_MISSING(why);
    std::shared_ptr<GlName> kept = GlMakeName(*thread, GlName::Texture);
    std::shared_ptr<GlName> released = GlMakeName(*thread, GlName::Texture);
    // The posted work holds plain pointers and writes value on the GL thread, so both names must
    // stay alive, and value must not be read, until Wait returns.
    for (GlName* name : {kept.get(), released.get()})
        thread->Post([name] { glCreateTextures(GL_TEXTURE_2D, 1, &name->value); });
    thread->Wait();
    EXPECT_NE(kept->value, 0u);
    // A release while the thread runs is deleted there and counted.
    released.reset();
    thread->Wait();
    // The count is one because kept still holds its name.
    EXPECT_EQ(thread->Deletions(), 1u);
    // This order is the point of the test: the thread goes first, then the last holder of the
    // name. No check follows, since a crash or a hang in the late release is how a failure would
    // show.
    thread.reset();
    kept.reset();
}

} // namespace
} // namespace gltest
