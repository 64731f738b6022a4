/*
 * These tests check which views the device agrees to create and which part of a resource a view
 * then covers. Good views go through the fixture's builders, which expect success and keep the
 * object; refused ones call the device directly and compare the error. Coverage is checked in two
 * ways, by asking the view's Covers() and by clearing through the view and reading the resource's
 * bytes back from the null backend.
 */
#include "GpuTestDevice.h"

namespace gputest {
namespace {

using GpuViewTest = GpuFixture;

TEST_F(GpuViewTest, DepthTexturesAreReadThroughTypelessViews) {
    // One typeless resource is written through the depth format and read through separate formats
    // for depth and for stencil. Unknown in the last column marks a resource without stencil.
    struct DepthCase {
        GpuFormat resource, depth, readDepth, readStencil;
    } const cases[] = {
        {GpuFormat::R24G8Typeless, GpuFormat::D24UnormS8Uint, GpuFormat::R24UnormX8Typeless, GpuFormat::X24TypelessG8Uint},
        {GpuFormat::R32G8X24Typeless, GpuFormat::D32FloatS8X24Uint, GpuFormat::R32FloatX8X24Typeless,
         GpuFormat::X32TypelessG8X24Uint},
        {GpuFormat::R32Typeless, GpuFormat::D32Float, GpuFormat::R32Float, GpuFormat::Unknown},
        {GpuFormat::R16Typeless, GpuFormat::D16Unorm, GpuFormat::R16Unorm, GpuFormat::Unknown},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.resource));
        GpuTexture2D* t = Texture(Tex2D(16, 16, c.resource, kBindDepthStencil | kBindShaderResource, 2));
        const GpuViewDesc dsv{c.depth, 3, 1};
        EXPECT_EQ(DepthView(t, &dsv)->Desc().mostDetailedMip, 1u);
        // The view must report the resolved number of levels, 2 from mip 0, and not the kAllMips
        // marker it was given.
        const GpuViewDesc depthRead{c.readDepth, 4, 0, kAllMips};
        EXPECT_EQ(ShaderView(t, &depthRead)->Desc().mipLevels, 2u);
        if (c.readStencil != GpuFormat::Unknown) {
            const GpuViewDesc stencilRead{c.readStencil, 4, 1, 1};
            ShaderView(t, &stencilRead);
        }
        GpuShaderView* sv = nullptr;
        EXPECT_EQ(device->CreateShaderView(t, nullptr, &sv), kGpuInvalidArg); // typeless: no format to show
        // The depth format belongs to the resource's family, yet it serves depth views only. A
        // shader has to use the matching read format.
        const GpuViewDesc depthAsShader{c.depth, 4, 0, kAllMips};
        EXPECT_EQ(device->CreateShaderView(t, &depthAsShader, &sv), kGpuInvalidArg);
    }
}

TEST_F(GpuViewTest, MipRangeViewsCoverOnlyTheirLevels) {
    // Seven levels are the full chain for 64x64: 64, 32, 16, 8, 4, 2, 1. Valid mips are therefore
    // 0 to 6 and valid slices 0 to 2.
    GpuTexture2D* t = Texture(Tex2D(64, 64, GpuFormat::Bc1Typeless, kBindShaderResource, 7, 3));
    const GpuViewDesc range{GpuFormat::Bc1UnormSrgb, 5, 2, 3, 1, kAllMips};
    GpuShaderView* v = ShaderView(t, &range);
    EXPECT_EQ(v->Desc().arraySize, 2u); // slices 1 and 2
    // Covers() takes the mip, then the slice. The view holds mips 2 to 4 and slices 1 and 2; the
    // refusals sit just outside, at mip 1, mip 5 and slice 0.
    EXPECT_FALSE(v->Covers(1, 1));
    EXPECT_TRUE(v->Covers(2, 1));
    EXPECT_TRUE(v->Covers(4, 2));
    EXPECT_FALSE(v->Covers(5, 2));
    EXPECT_FALSE(v->Covers(3, 0));
    struct RangeCase {
        const char* what;
        GpuViewDesc desc;
    } const bad[] = {
        {"first mip past the chain", {GpuFormat::Bc1Unorm, 5, 7, 1, 0, 1}},
        {"range past the chain", {GpuFormat::Bc1Unorm, 5, 5, 3, 0, 1}},
        {"no mips", {GpuFormat::Bc1Unorm, 5, 0, 0, 0, 1}},
        {"slices past the array", {GpuFormat::Bc1Unorm, 5, 0, kAllMips, 2, 2}},
        {"another block family", {GpuFormat::Bc2Unorm, 5, 0, kAllMips, 0, 1}},
        {"cube of a plain array", {GpuFormat::Bc1Unorm, 9, 0, kAllMips, 0, 1}},
        {"multisampled view of a plain texture", {GpuFormat::Bc1Unorm, 6, 0, 1, 0, 1}},
    };
    // After format and dimension the numbers are first mip, mip count, first slice and slice
    // count. Mips 5 + 3 = 8 overrun the 7 levels, and slices 2 + 2 = 4 overrun the 3 slices. The
    // other numbers of a row stay in range, so one rule is tested at a time.
    for (const RangeCase& c : bad) {
        GpuShaderView* out = nullptr;
        EXPECT_EQ(device->CreateShaderView(t, &c.desc, &out), kGpuInvalidArg) << c.what;
    }
}

TEST_F(GpuViewTest, CubeAndVolumeViews) {
    GpuTexture2DDesc cubes = Tex2D(16, 16, GpuFormat::R16G16B16A16Float, kBindShaderResource | kBindRenderTarget, 1, 12);
    // Twelve slices with the cube flag are two cubes of six faces, so the default view below is a
    // cube array and not a plain one.
    cubes.miscFlags = kMiscTextureCube;
    GpuTexture2D* t = Texture(cubes);
    EXPECT_EQ(ShaderView(t)->Desc().dimension, static_cast<std::uint32_t>(GpuShaderViewDim::TextureCubeArray));
    // The first slice is counted in faces but the length in cubes: starting at 6 with length 1
    // covers slices 6 to 11.
    const GpuViewDesc secondCube{GpuFormat::R16G16B16A16Float, 10, 0, kAllMips, 6, 1};
    GpuShaderView* v = ShaderView(t, &secondCube);
    EXPECT_FALSE(v->Covers(0, 5));
    EXPECT_TRUE(v->Covers(0, 11));
    const GpuViewDesc face{GpuFormat::R16G16B16A16Float, 5, 0, 0, 6 * 1 + 4, 1}; // cube 1, face 4
    // A target view of the array counts single slices, so it covers slice 10 alone.
    GpuTargetView* rtv = TargetView(t, &face);
    EXPECT_TRUE(rtv->Covers(0, 10));
    EXPECT_FALSE(rtv->Covers(0, 11));

    GpuTexture3DDesc vd{8, 8, 8, 2, GpuFormat::R8G8B8A8Unorm, kUsageDefault, kBindShaderResource | kBindRenderTarget, 0, 0};
    GpuTexture3D* volume = nullptr;
    ASSERT_EQ(device->CreateTexture3D(vd, nullptr, &volume), kGpuOk);
    Keep(volume);
    // For a volume the slice range runs over depth, and kAllMips here means all slices left: mip 1
    // is 8 / 2 = 4 deep, less the skipped first slice gives 3.
    const GpuViewDesc slices{GpuFormat::R8G8B8A8Unorm, 8, 1, 0, 1, kAllMips};
    GpuTargetView* mip1 = TargetView(volume, &slices);
    EXPECT_EQ(mip1->Desc().arraySize, 3u); // depth 4 at mip 1, from slice 1
    const float red[4] = {1, 0, 0, 1};
    immediate->ClearTargetView(mip1, red);
    // Subresource 1 is mip 1, 4x4x4 texels of 4 bytes. One depth slice is 64 bytes, so offset 64
    // is the first byte of slice 1.
    const std::vector<std::uint8_t> bytes = BytesOf(volume, 1);
    ASSERT_EQ(bytes.size(), 4u * 4u * 4u * 4u);
    EXPECT_EQ(bytes[0], 0);              // slice 0 untouched
    EXPECT_EQ(bytes[4 * 4 * 4], 255);    // slice 1 cleared
    EXPECT_EQ(BytesOf(volume, 0)[0], 0); // mip 0 untouched
}

TEST_F(GpuViewTest, BufferViewsCountElementsInsideTheBuffer) {
    GpuBuffer* typed = Buffer(100, kUsageDefault, kBindShaderResource | kBindUnorderedAccess);
    // Six elements of 16 bytes use 96 of the 100 bytes. The 4 left over do not make a seventh.
    const GpuViewDesc floats{GpuFormat::R32G32B32A32Float, 1, 0, 0, 0, 0, 0, 6};
    ShaderView(typed, &floats);
    GpuViewDesc tooMany = floats;
    tooMany.elementCount = 7; // 112 bytes
    GpuShaderView* v = nullptr;
    EXPECT_EQ(device->CreateShaderView(typed, &tooMany, &v), kGpuInvalidArg);

    GpuBuffer* raw = Buffer(64, kUsageDefault, kBindShaderResource | kBindUnorderedAccess, nullptr, kMiscAllowRawViews);
    const GpuViewDesc rawRead{GpuFormat::R32Typeless, 11, 0, 0, 0, 0, 0, 16, kBufferExRaw};
    ShaderView(raw, &rawRead);
    // Raw views count 4-byte words. Starting at word 2 with 14 words covers bytes 8 to 63, exactly
    // to the end of the 64-byte buffer.
    const GpuViewDesc rawWrite{GpuFormat::R32Typeless, 1, 0, 0, 0, 0, 2, 14, kBufferUavRaw};
    GpuUnorderedView* uav = nullptr;
    ASSERT_EQ(device->CreateUnorderedView(raw, &rawWrite, &uav), kGpuOk);
    Keep(uav);
    // Every covered word gets the first value, stored low byte first, so 0xEF opens a word and
    // 0xDE closes it.
    const std::uint32_t fill[4] = {0xDEADBEEF, 0, 0, 0};
    immediate->ClearUnorderedViewUint(uav, fill);
    const std::vector<std::uint8_t> bytes = BytesOf(raw);
    EXPECT_EQ(bytes[7], 0);     // element 1 is before the view
    EXPECT_EQ(bytes[8], 0xEF);  // element 2 is its first
    EXPECT_EQ(bytes[63], 0xDE); // element 15 its last
    // Sixteen words would fit in this buffer's 100 bytes, so the refusal comes from the missing
    // flag and not from the range.
    EXPECT_EQ(device->CreateShaderView(typed, &rawRead, &v), kGpuInvalidArg); // made without raw views

    GpuBuffer* structured = Buffer(96, kUsageDefault, kBindShaderResource, nullptr, kMiscStructured, 24);
    // Without a description the view spans the whole buffer: 96 bytes / 24 per structure = 4.
    EXPECT_EQ(ShaderView(structured)->Desc().elementCount, 4u);
    EXPECT_EQ(device->CreateShaderView(typed, nullptr, &v), kGpuInvalidArg); // typed buffers say their format
    GpuDepthView* dv = nullptr;
    EXPECT_EQ(device->CreateDepthView(typed, nullptr, &dv), kGpuInvalidArg);
}

TEST_F(GpuViewTest, UnsignedUnorderedClearsWriteTheLowBitsUnconverted) {
    // Values are cut to the channel's width and stored as bits, with neither clamping nor number
    // conversion: 0x1FF in 8 bits becomes 0xFF, and 0x12345 in 16 bits becomes 0x2345, bytes 45
    // 23. For the float format 0x3C00 is already the half pattern of 1.0.
    struct BitsCase {
        GpuFormat format;
        std::uint32_t values[4];
        std::vector<std::uint8_t> element;
    } const cases[] = {
        {GpuFormat::R32Uint, {0xDEADBEEF, 0, 0, 0}, {0xEF, 0xBE, 0xAD, 0xDE}},
        {GpuFormat::R8G8B8A8Uint, {0x101, 2, 3, 0x1FF}, {1, 2, 3, 0xFF}},
        {GpuFormat::R16G16Float, {0x3C00, 0x12345, 0, 0}, {0x00, 0x3C, 0x45, 0x23}},
    };
    for (const BitsCase& c : cases) {
        GpuTexture2D* t = Texture(Tex2D(2, 1, c.format, kBindUnorderedAccess));
        GpuUnorderedView* uav = nullptr;
        ASSERT_EQ(device->CreateUnorderedView(t, nullptr, &uav), kGpuOk);
        Keep(uav);
        immediate->ClearUnorderedViewUint(uav, c.values);
        // The texture is two texels wide, so the element is expected twice. This shows that the
        // clear goes past the first texel.
        std::vector<std::uint8_t> both = c.element;
        both.insert(both.end(), c.element.begin(), c.element.end());
        EXPECT_EQ(BytesOf(t), both) << static_cast<int>(c.format);
    }
}

TEST_F(GpuViewTest, ViewsNeedTheirBindFlag) {
    GpuTexture2D* t = Texture(Tex2D(4, 4, GpuFormat::R8G8B8A8Unorm, kBindShaderResource));
    GpuTargetView* rtv = nullptr;
    // The format and the default description are fine for this texture; what is missing is the
    // render target bind flag, and below that the unordered access one.
    EXPECT_EQ(device->CreateTargetView(t, nullptr, &rtv), kGpuInvalidArg);
    GpuUnorderedView* uav = nullptr;
    EXPECT_EQ(device->CreateUnorderedView(t, nullptr, &uav), kGpuInvalidArg);
    GpuTexture2DDesc ms = Tex2D(4, 4, GpuFormat::R8G8B8A8Unorm, kBindShaderResource | kBindRenderTarget);
    ms.sample = {4, 0};
    GpuTexture2D* msTexture = Texture(ms);
    // With four samples the default view turns into the multisampled dimension by itself.
    EXPECT_EQ(ShaderView(msTexture)->Desc().dimension, static_cast<std::uint32_t>(GpuShaderViewDim::Texture2DMs));
    const GpuViewDesc plain{GpuFormat::R8G8B8A8Unorm, 4, 0, 0, 0, 1};
    // The bind flag is present this time. The refusal comes from asking for a single-sample
    // dimension on a multisampled texture.
    EXPECT_EQ(device->CreateTargetView(msTexture, &plain, &rtv), kGpuInvalidArg);
}

} // namespace
} // namespace gputest
