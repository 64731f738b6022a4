/*
 * Checks what a GPU device does when asked to create things: which descriptions it refuses and
 * with what code, and what the objects it does make report about themselves. The tests go through
 * the fixture's device, with the immediate context added for lifetimes and the null driver to
 * force failures or narrow the sample counts. A raw create hands the test a reference, which it
 * passes to Keep or releases by hand. Where LiveObjects is expected to be 1, the test holds
 * nothing of its own at that point, so a higher count means a leaked object.
 */
#include "GpuTestDevice.h"

#include <thread>

namespace gputest {
namespace {

using GpuDeviceTest = GpuFixture;

TEST_F(GpuDeviceTest, RefusedBufferDescriptionsMakeNothing) {
    // The desc values run: byte size, usage, bind flags, CPU access, misc flags, structure stride.
    // Rows are otherwise well formed, so that the refusal can be laid on the rule they name. For
    // example, 65552 is 65536 + 16, still a multiple of 16, so it is only the size limit that
    // stops it; 72 is 4 * 16 + 8 and breaks the multiple instead; 60 bytes hold seven strides of 8
    // with 4 left over.
    struct BufferCase {
        const char* what;
        GpuBufferDesc desc;
        bool withData;
    } const cases[] = {
        {"empty", {0, kUsageDefault, kBindVertexBuffer, 0, 0, 0}, false},
        {"dynamic with unordered access", {64, kUsageDynamic, kBindUnorderedAccess, kCpuWrite, 0, 0}, false},
        {"dynamic as stream output", {64, kUsageDynamic, kBindStreamOutput, kCpuWrite, 0, 0}, false},
        {"dynamic without CPU write", {64, kUsageDynamic, kBindVertexBuffer, 0, 0, 0}, false},
        {"dynamic with CPU read", {64, kUsageDynamic, kBindVertexBuffer, kCpuWrite | kCpuRead, 0, 0}, false},
        {"immutable without data", {64, kUsageImmutable, kBindVertexBuffer, 0, 0, 0}, false},
        {"staging with a bind", {64, kUsageStaging, kBindVertexBuffer, kCpuRead, 0, 0}, false},
        {"staging without CPU access", {64, kUsageStaging, 0, 0, 0, 0}, false},
        {"default with CPU access", {64, kUsageDefault, kBindVertexBuffer, kCpuWrite, 0, 0}, false},
        {"constant not a multiple of 16", {72, kUsageDynamic, kBindConstantBuffer, kCpuWrite, 0, 0}, false},
        {"constant with another bind", {64, kUsageDefault, kBindConstantBuffer | kBindVertexBuffer, 0, 0, 0}, false},
        {"constant above 64 KiB", {65552, kUsageDefault, kBindConstantBuffer, 0, 0, 0}, false},
        {"depth-stencil buffer", {64, kUsageDefault, kBindDepthStencil, 0, 0, 0}, false},
        {"structured without stride", {64, kUsageDefault, kBindShaderResource, 0, kMiscStructured, 0}, false},
        {"structured size not whole strides", {60, kUsageDefault, kBindShaderResource, 0, kMiscStructured, 8}, false},
        {"structured and raw", {64, kUsageDefault, kBindShaderResource, 0, kMiscStructured | kMiscAllowRawViews, 16}, false},
        {"raw without a view bind", {64, kUsageDefault, kBindVertexBuffer, 0, kMiscAllowRawViews, 0}, false},
        {"unknown usage", {64, 4, kBindVertexBuffer, 0, 0, 0}, false},
    };
    const std::uint8_t data[128] = {};
    for (const BufferCase& c : cases) {
        GpuSubresourceData init{data, 0, 0};
        // A non-null start value that is never dereferenced. With nullptr here, a create that left
        // the out pointer untouched on failure would still pass the check below.
        GpuBuffer* b = reinterpret_cast<GpuBuffer*>(1);
        EXPECT_EQ(device->CreateBuffer(c.desc, c.withData ? &init : nullptr, &b), kGpuInvalidArg) << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
    }
    // Runs after the whole table, so a buffer left half made by one of the refusals shows up here
    // even though its out pointer was null.
    EXPECT_EQ(device->LiveObjects(), 1);
}

TEST_F(GpuDeviceTest, RefusedTextureDescriptionsMakeNothing) {
    // Takes the description by value: a row edits its own copy, and base stays valid for the next
    // one. The edit is a generic lambda, so rows need to name only the fields they change.
    auto with = [](GpuTexture2DDesc d, auto edit) {
        edit(d);
        return d;
    };
    const GpuTexture2DDesc base = Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindShaderResource);
    // Numbers sit just past a limit. A 64x64 chain is 64, 32, 16, 8, 4, 2, 1, seven levels, so 8
    // is one too many; a width of 30 is seven and a half 4-pixel blocks; sample is {count,
    // quality}, and with a single quality level at 4 samples, quality 1 is already out of range.
    // The dynamic rows also set CPU write, so that missing access cannot be what refuses them, and
    // the non-square cube has its full 6 faces for the same reason.
    struct TextureCase {
        const char* what;
        GpuTexture2DDesc desc;
    } const cases[] = {
        {"zero width", with(base, [](auto& d) { d.width = 0; })},
        {"too wide", with(base, [](auto& d) { d.width = 16385; })},
        {"more mips than the chain", with(base, [](auto& d) { d.mipLevels = 8; })},
        {"unknown format", with(base, [](auto& d) { d.format = static_cast<GpuFormat>(66); })},
        {"dynamic with unordered access",
         with(base, [](auto& d) { d.usage = kUsageDynamic; d.cpuAccess = kCpuWrite; d.bindFlags |= kBindUnorderedAccess; })},
        {"dynamic render target",
         with(base, [](auto& d) { d.usage = kUsageDynamic; d.cpuAccess = kCpuWrite; d.bindFlags |= kBindRenderTarget; })},
        {"depth format as render target", with(base, [](auto& d) { d.format = GpuFormat::D24UnormS8Uint; d.bindFlags = kBindRenderTarget; })},
        {"colour format as depth", with(base, [](auto& d) { d.bindFlags = kBindDepthStencil; })},
        {"block format as render target", with(base, [](auto& d) { d.format = GpuFormat::Bc1Unorm; d.bindFlags |= kBindRenderTarget; })},
        {"block format not whole blocks", with(base, [](auto& d) { d.format = GpuFormat::Bc3Unorm; d.width = 30; })},
        {"cube of 5 faces", with(base, [](auto& d) { d.arraySize = 5; d.miscFlags = kMiscTextureCube; })},
        {"cube not square", with(base, [](auto& d) { d.arraySize = 6; d.height = 32; d.miscFlags = kMiscTextureCube; })},
        {"multisampled with mips", with(base, [](auto& d) { d.sample = {4, 0}; d.mipLevels = 2; })},
        {"multisampled with unordered access", with(base, [](auto& d) { d.sample = {4, 0}; d.bindFlags |= kBindUnorderedAccess; })},
        {"quality beyond the levels", with(base, [](auto& d) { d.sample = {4, 1}; })},
        {"3 samples", with(base, [](auto& d) { d.sample = {3, 0}; })},
        {"zero samples", with(base, [](auto& d) { d.sample = {0, 0}; })},
        {"mip generation without target", with(base, [](auto& d) { d.miscFlags = kMiscGenerateMips; })},
        {"vertex-buffer bind", with(base, [](auto& d) { d.bindFlags |= kBindVertexBuffer; })},
        {"immutable without data", with(base, [](auto& d) { d.usage = kUsageImmutable; })},
    };
    for (const TextureCase& c : cases) {
        GpuTexture2D* t = nullptr;
        EXPECT_EQ(device->CreateTexture2D(c.desc, nullptr, &t), kGpuInvalidArg) << c.what;
        EXPECT_EQ(t, nullptr) << c.what;
    }
    // The extents and the single mip are ordinary, which leaves the depth format and depth-stencil
    // bind as the reason a volume is refused.
    GpuTexture3DDesc volume{16, 16, 16, 1, GpuFormat::D32Float, kUsageDefault, kBindDepthStencil, 0, 0};
    GpuTexture3D* v = nullptr;
    EXPECT_EQ(device->CreateTexture3D(volume, nullptr, &v), kGpuInvalidArg);
}

TEST_F(GpuDeviceTest, TexturesOfEveryShapeAreMadeWithFullChainsWhenAskedForZeroMips) {
    // The larger side sets the length of the chain. The height of 64 reaches 1 at level 6 and
    // stays there for levels 7 and 8 while the width goes on halving.
    GpuTexture2DDesc chain = Tex2D(256, 64, GpuFormat::R8G8B8A8Unorm, kBindShaderResource, 0);
    EXPECT_EQ(Texture(chain)->Desc().mipLevels, 9u); // 256 .. 1
    // Twelve slices are two cubes of six faces. The chain is counted in pixels, not blocks: 32,
    // 16, 8, 4, 2, 1 gives 6 levels, although the last three each fit in one 4x4 block.
    GpuTexture2DDesc cubes = Tex2D(32, 32, GpuFormat::Bc7Typeless, kBindShaderResource, 0, 12);
    cubes.miscFlags = kMiscTextureCube;
    GpuTexture2D* cubeArray = Texture(cubes);
    EXPECT_EQ(cubeArray->SubresourceCount(), 6u * 12u);
    // Subresources are numbered mip first, then slice: index = slice * mipLevels + mip, here 23.
    EXPECT_EQ(cubeArray->Shape(6 * 3 + 5).rowPitch, 16u); // face 3, mip 5: 1 pixel, still one 16-byte block
    GpuTexture2DDesc ms = Tex2D(64, 64, GpuFormat::D24UnormS8Uint, kBindDepthStencil);
    ms.sample = {4, 0};
    EXPECT_EQ(Texture(ms)->SampleCount(), 4u);
    GpuTexture2DDesc dynamic = Tex2D(8, 8, GpuFormat::B8G8R8A8Unorm, kBindShaderResource);
    // Dynamic is accepted with CPU write and a plain shader-resource bind; the refused dynamic
    // rows in the test above differ by one added bind.
    dynamic.usage = kUsageDynamic;
    dynamic.cpuAccess = kCpuWrite;
    Texture(dynamic);
    GpuTexture3DDesc volume{32, 16, 8, 0, GpuFormat::R16G16B16A16Float, kUsageDefault,
                            kBindShaderResource | kBindUnorderedAccess, 0, 0};
    GpuTexture3D* v = nullptr;
    // ASSERT rather than EXPECT, because the lines below dereference v and a failed create leaves
    // nothing to look at.
    ASSERT_EQ(device->CreateTexture3D(volume, nullptr, &v), kGpuOk);
    Keep(v);
    EXPECT_EQ(v->Desc().mipLevels, 6u);
    // Depth halves with the other sides, unlike an array's slice count: 8, 4, 2, 1 reaches 1 at
    // level 3, where the width is 32 >> 3 = 4. The chain still runs to level 5 because the width
    // is the largest side.
    EXPECT_EQ(v->Shape(3).depth, 1u);
    EXPECT_EQ(v->Shape(3).width, 4u);
}

TEST_F(GpuDeviceTest, InitialDataFillsEverySubresourceAtItsPitch) {
    // 4x2 RGBA8 with a padded source pitch, then its 2x1 mip.
    std::uint8_t top[2][20] = {};
    // Each pixel byte equals its index in the tightly packed image, 0 to 31, while the padding
    // stays 0. A copy that ignored the source pitch would put a padding 0 at index 16.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) top[y][x] = static_cast<std::uint8_t>(y * 16 + x);
    const std::uint8_t mip[8] = {200, 201, 202, 203, 204, 205, 206, 207};
    // One entry per subresource in index order, each with its own row pitch and slice pitch: 20
    // bytes a row and 2 * 20 = 40 for the top level, 8 and 8 for the single-row mip. Using the
    // first entry's pitches for both levels would be wrong.
    const GpuSubresourceData init[] = {{top, 20, 40}, {mip, 8, 8}};
    GpuTexture2D* t = Texture(Tex2D(4, 2, GpuFormat::R8G8B8A8Unorm, kBindShaderResource, 2), init);
    const std::vector<std::uint8_t> level0 = BytesOf(t, 0);
    // Two rows of 4 pixels at 4 bytes: the bytes read back carry no padding. It is an ASSERT
    // because the next lines index into the vector.
    ASSERT_EQ(level0.size(), 32u);
    EXPECT_EQ(level0[15], 15);
    EXPECT_EQ(level0[16], 16); // the 4 padding bytes of row 0 are skipped
    EXPECT_EQ(BytesOf(t, 1), std::vector<std::uint8_t>(mip, mip + 8));
}

TEST_F(GpuDeviceTest, StateObjectsAreCheckedAsDriversCheckThem) {
    // The pattern for each kind of state: a valid description is accepted first, then fields are
    // broken one at a time, so a refusal points at the field just changed.
    GpuRasterizerDesc raster{kFillSolid, kCullBack, true, 0, 0, 0, true, false, false, false};
    GpuRasterizerState* rs = nullptr;
    EXPECT_EQ(device->CreateRasterizerState(raster, &rs), kGpuOk);
    Keep(rs);
    raster.cullMode = 0; // what a packed word with no cull bits turns into
    EXPECT_EQ(device->CreateRasterizerState(raster, &rs), kGpuInvalidArg);
    // rs pointed at the state made above until this call, so null here proves that the refusal
    // overwrote it. Keep already has that state's reference, so losing the pointer loses nothing.
    EXPECT_EQ(rs, nullptr);
    // The cull mode is made valid again before the fill mode is broken, or the next refusal would
    // prove nothing about fillMode. kCullNone is a real value, distinct from the 0 refused above.
    raster.cullMode = kCullNone;
    raster.fillMode = 0;
    EXPECT_EQ(device->CreateRasterizerState(raster, &rs), kGpuInvalidArg);

    GpuBlendDesc blend{};
    blend.target[0] = {true, kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOpAdd, kBlendOne, kBlendZero, kBlendOpAdd, 0xF};
    GpuBlendState* bs = nullptr;
    EXPECT_EQ(device->CreateBlendState(blend, &bs), kGpuOk);
    Keep(bs);
    blend.target[0].srcBlendAlpha = kBlendSrcColor; // alpha factors name alpha only
    EXPECT_EQ(device->CreateBlendState(blend, &bs), kGpuInvalidArg);
    // Restores the factor, so that the zero operation is the one fault left in the target.
    blend.target[0].srcBlendAlpha = kBlendOne;
    blend.target[0].blendOp = 0; // the "none" entry of the engine's table
    EXPECT_EQ(device->CreateBlendState(blend, &bs), kGpuInvalidArg);
    blend.target[0].blendEnable = false; // a disabled target's factors are not read
    EXPECT_EQ(device->CreateBlendState(blend, &bs), kGpuOk);
    Keep(bs);

    GpuDepthStencilDesc depth{true, true, kCmpLessEqual, false, 0xFF, 0xFF,
                              {kStencilKeep, kStencilKeep, kStencilKeep, kCmpAlways},
                              {kStencilKeep, kStencilKeep, kStencilKeep, kCmpAlways}};
    GpuDepthStencilState* ds = nullptr;
    EXPECT_EQ(device->CreateDepthStencilState(depth, &ds), kGpuOk);
    Keep(ds);
    depth.depthFunc = 0;
    EXPECT_EQ(device->CreateDepthStencilState(depth, &ds), kGpuInvalidArg);

    GpuSamplerDesc sampler{kFilterMinMagMipLinear, kAddressClamp, kAddressClamp, kAddressClamp, 0, 1, kCmpNever,
                           {1, 1, 1, 1}, -3.402823466e38f, 3.402823466e38f};
    GpuSamplerState* ss = nullptr;
    EXPECT_EQ(device->CreateSamplerState(sampler, &ss), kGpuOk);
    Keep(ss);
    struct SamplerCase {
        const char* what;
        std::uint32_t filter, address, anisotropy, comparison;
        float minLod, maxLod;
    } const bad[] = {
        {"address 0", kFilterMinMagMipLinear, 0, 1, kCmpNever, 0, 1},
        {"filter bits beyond point and linear", 0x2, kAddressWrap, 1, kCmpNever, 0, 1},
        {"anisotropy 0", kFilterAnisotropic, kAddressWrap, 0, kCmpNever, 0, 1},
        {"anisotropy 17", kFilterAnisotropic, kAddressWrap, 17, kCmpNever, 0, 1},
        {"comparison filter with function 0", kFilterComparison | kFilterMinMagMipLinear, kAddressWrap, 1, 0, 0, 1},
        {"minimum above maximum", kFilterMinMagMipPoint, kAddressWrap, 1, kCmpNever, 2, 1},
    };
    for (const SamplerCase& c : bad) {
        // Starts from the accepted sampler, so values the row does not carry stay valid. Only
        // addressU takes the row's address; V and W keep clamp, which means one bad axis is enough
        // to refuse the sampler. The LOD row needs minimum above maximum: equal limits pass, as
        // the 0 and 0 of the next test show.
        GpuSamplerDesc d = sampler;
        d.filter = c.filter;
        d.addressU = c.address;
        d.maxAnisotropy = c.anisotropy;
        d.comparison = c.comparison;
        d.minLod = c.minLod;
        d.maxLod = c.maxLod;
        EXPECT_EQ(device->CreateSamplerState(d, &ss), kGpuInvalidArg) << c.what;
    }
}

TEST_F(GpuDeviceTest, EqualStateDescriptionsShareOneObjectUpToTheDriverLimit) {
    GpuSamplerDesc d{kFilterMinMagMipPoint, kAddressWrap, kAddressWrap, kAddressWrap, 0, 1, kCmpNever, {0, 0, 0, 0}, 0, 0};
    GpuSamplerState* a = nullptr;
    GpuSamplerState* b = nullptr;
    ASSERT_EQ(device->CreateSamplerState(d, &a), kGpuOk);
    ASSERT_EQ(device->CreateSamplerState(d, &b), kGpuOk);
    EXPECT_EQ(a, b);
    // Sharing gives out one reference per create, so two creates need two releases even though
    // there is one object.
    EXPECT_EQ(a->RefCount(), 2u);
    b->Release();
    d.maxLod = 1000.0f; // one field apart: another object
    ASSERT_EQ(device->CreateSamplerState(d, &b), kGpuOk);
    // a is still held while the two are compared. Had it been released first, the new sampler
    // could have been given the same address.
    EXPECT_NE(a, b);
    b->Release();
    a->Release();
    // The last release of a shared state must really destroy it; if the lookup for equal
    // descriptions held a reference of its own, the count would stay above 1.
    EXPECT_EQ(device->LiveObjects(), 1);

    // 4,096 unique descriptions of a kind live at once; one more is refused, an
    // existing one is still served, and a released one makes room.
    std::vector<GpuSamplerState*> held;
    for (int i = 0; i < kMaxUniqueStates; ++i) {
        // Whole numbers of this size are exact as floats, so no two passes build equal
        // descriptions. An equal pair would share an object and leave the limit unreached.
        d.mipLodBias = static_cast<float>(i);
        GpuSamplerState* s = nullptr;
        ASSERT_EQ(device->CreateSamplerState(d, &s), kGpuOk);
        held.push_back(s);
    }
    d.mipLodBias = -1.0f;
    // -1 lies outside the biases used in the loop, so this description is new and needs a slot of
    // its own. a still holds the address of a sampler released earlier, and the refusal has to
    // clear it.
    EXPECT_EQ(device->CreateSamplerState(d, &a), kGpuTooManyStateObjects);
    EXPECT_EQ(a, nullptr);
    d.mipLodBias = 7.0f;
    // Succeeds while the table is full, so the search for an equal description must come before
    // the limit check. The bias doubles as the index into held, hence held[7].
    ASSERT_EQ(device->CreateSamplerState(d, &a), kGpuOk);
    EXPECT_EQ(a, held[7]);
    a->Release();
    GpuRasterizerState* raster = nullptr; // other kinds count apart
    const GpuRasterizerDesc r{kFillSolid, kCullNone, true, 0, 0, 0, true, false, false, false};
    ASSERT_EQ(device->CreateRasterizerState(r, &raster), kGpuOk);
    raster->Release();
    // This is the sole reference to the last sampler, so releasing it destroys the object and
    // frees its slot. The description refused above then fits.
    held.back()->Release();
    held.pop_back();
    d.mipLodBias = -1.0f;
    ASSERT_EQ(device->CreateSamplerState(d, &a), kGpuOk);
    a->Release();
    for (GpuSamplerState* s : held) s->Release();
}

TEST_F(GpuDeviceTest, ObjectsLiveWhileAnythingHoldsThem) {
    GpuTexture2D* t = nullptr;
    ASSERT_EQ(device->CreateTexture2D(Tex2D(4, 4, GpuFormat::R8G8B8A8Unorm, kBindShaderResource), nullptr, &t), kGpuOk);
    GpuShaderView* view = nullptr;
    ASSERT_EQ(device->CreateShaderView(t, nullptr, &view), kGpuOk);
    // Counted while both the texture and its view exist; the checks below are relative to this
    // number.
    const int live = device->LiveObjects();
    EXPECT_EQ(t->Release(), 1u); // the view keeps it
    GpuResource* seen = nullptr;
    view->GetResource(&seen);
    EXPECT_EQ(seen, t);
    // GetResource adds a reference for the caller: the texture went from 1 to 2, and this release
    // brings it back to the view's one.
    EXPECT_EQ(seen->Release(), 1u);
    immediate->SetShaderViews(ShaderStage::kPixel, 0, 1, &view);
    EXPECT_EQ(view->Release(), 1u); // the context keeps the view
    EXPECT_EQ(device->LiveObjects(), live);
    immediate->ClearState();
    // Unbinding drops the last reference to the view, and the dying view drops the last one to the
    // texture, so one call removes two objects.
    EXPECT_EQ(device->LiveObjects(), live - 2);
}

TEST_F(GpuDeviceTest, TheKthCreationFailsAndNothingElse) {
    // The count starts here and runs across kinds: the query is 1, the first buffer 2, and the
    // buffer created directly is 3.
    null->FailCreationAt(3);
    GpuQuery* q = nullptr;
    EXPECT_EQ(device->CreateQuery(GpuQueryType::Event, &q), kGpuOk);
    Keep(q);
    Buffer(16, kUsageDefault, kBindVertexBuffer);
    GpuBuffer* third = nullptr;
    const GpuBufferDesc d{16, kUsageDefault, kBindVertexBuffer, 0, 0, 0};
    // The description matches the buffers that succeed before and after it, so the failure comes
    // from the driver's count, and it is reported as out of memory rather than as a bad argument.
    EXPECT_EQ(device->CreateBuffer(d, nullptr, &third), kGpuOutOfMemory);
    EXPECT_EQ(third, nullptr);
    // The fourth creation works again: the failure strikes once, not from the third onward.
    Buffer(16, kUsageDefault, kBindVertexBuffer);
}

TEST_F(GpuDeviceTest, FormatAndMultisampleAnswers) {
    std::uint32_t support = 0;
    ASSERT_EQ(device->CheckFormatSupport(GpuFormat::Bc1Unorm, &support), kGpuOk);
    EXPECT_TRUE(support & kSupportTexture2D);
    EXPECT_TRUE(support & kSupportTextureCube);
    EXPECT_FALSE(support & kSupportRenderTarget);
    ASSERT_EQ(device->CheckFormatSupport(GpuFormat::D24UnormS8Uint, &support), kGpuOk);
    EXPECT_TRUE(support & kSupportDepthStencil);
    EXPECT_FALSE(support & kSupportTexture3D);
    EXPECT_EQ(device->CheckFormatSupport(static_cast<GpuFormat>(66), &support), kGpuInvalidArg);

    // 9 matches neither expected answer, so the checks below show that the call wrote the value.
    std::uint32_t levels = 9;
    EXPECT_EQ(device->CheckMultisampleQualityLevels(GpuFormat::R8G8B8A8Unorm, 4, &levels), kGpuOk);
    EXPECT_EQ(levels, 1u);
    // A format that cannot be multisampled is not an error: the call succeeds and says so with 0
    // levels. Callers must look at the count, not just the result code.
    EXPECT_EQ(device->CheckMultisampleQualityLevels(GpuFormat::Bc1Unorm, 4, &levels), kGpuOk);
    EXPECT_EQ(levels, 0u);
    // A driver with 1 and 4 samples only answers 0 for 2, and textures of 2 are refused.
    null->SetSampleCounts(0x4);
    EXPECT_EQ(device->CheckMultisampleQualityLevels(GpuFormat::R8G8B8A8Unorm, 2, &levels), kGpuOk);
    EXPECT_EQ(levels, 0u);
    GpuTexture2DDesc two = Tex2D(8, 8, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget);
    // Quality has to be below the number of levels, and with 0 levels not even quality 0
    // qualifies.
    two.sample = {2, 0};
    GpuTexture2D* t = nullptr;
    EXPECT_EQ(device->CreateTexture2D(two, nullptr, &t), kGpuInvalidArg);
}

TEST_F(GpuDeviceTest, ShadersKeepTheirBytesAndStreamOutputDeclarations) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    // Entries run: stream, semantic name, semantic index, first component, component count, output
    // slot. The null name is a gap of 2 components that is skipped but still takes room. At 4
    // bytes a component, slot 0 needs (4 + 2) * 4 = 24 bytes and slot 1 needs 2 * 4 = 8, which are
    // the strides below.
    const GpuStreamOutEntry entries[] = {{0, "SV_Position", 0, 0, 4, 0}, {0, nullptr, 0, 0, 2, 0}, {0, "TEXCOORD", 1, 0, 2, 1}};
    const std::uint32_t strides[] = {24, 8};
    GpuShader* gs = nullptr;
    std::string name = "TEXCOORD";
    GpuStreamOutEntry withTemporaryName[3] = {entries[0], entries[1], entries[2]};
    // Points the entry at a string the test can change, unlike the literals in entries, to show
    // whether the shader copies the name or keeps the caller's pointer.
    withTemporaryName[2].semanticName = name.c_str();
    ASSERT_EQ(device->CreateGeometryShaderWithStreamOutput(bytes, sizeof(bytes), withTemporaryName, 3, strides, 2, 0, &gs),
              kGpuOk);
    Keep(gs);
    // As long as the old name, so the string has no need to grow. A shader that had kept the
    // pointer would read this text in the check of entry 2.
    name = "CHANGED!";
    EXPECT_EQ(gs->Stage(), ShaderStage::kGeometry);
    EXPECT_EQ(std::vector<std::uint8_t>(gs->Bytes(), gs->Bytes() + gs->Size()),
              std::vector<std::uint8_t>(bytes, bytes + 5));
    ASSERT_TRUE(gs->HasStreamOut());
    EXPECT_STREQ(gs->StreamOut().entries[2].semanticName, "TEXCOORD");
    EXPECT_EQ(gs->StreamOut().entries[1].semanticName, nullptr);
    EXPECT_EQ(gs->StreamOut().strides, (std::vector<std::uint32_t>{24, 8}));
    GpuStreamOutEntry wide = entries[0];
    wide.startComponent = 2; // components 2..5 do not exist
    EXPECT_EQ(device->CreateGeometryShaderWithStreamOutput(bytes, 5, &wide, 1, strides, 1, 0, &gs), kGpuInvalidArg);
    // Zero bytes of code are refused even though the pointer itself is valid.
    EXPECT_EQ(device->CreateVertexShader(bytes, 0, &gs), kGpuInvalidArg);
}

TEST_F(GpuDeviceTest, InputLayoutsResolveAppendedOffsetsPerSlot) {
    // One arbitrary byte serves as shader code: creating a layout succeeds without a readable
    // input signature in it.
    const std::uint8_t vs[] = {9};
    // An appended element starts where the previous one in its slot ended. In slot 0 the position
    // takes 12 bytes, the colour 4 and the coordinates 8, giving offsets 0, 12 and 16 and an end
    // at 24.
    const GpuInputElement elements[] = {
        {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 0, 0, 0},
        {"COLOR", 0, GpuFormat::R8G8B8A8Unorm, 0, kAppendAlignedElement, 0, 0},
        {"TEXCOORD", 0, GpuFormat::R32G32Float, 0, kAppendAlignedElement, 0, 0},
        {"TEXCOORD", 1, GpuFormat::R32G32B32A32Float, 1, kAppendAlignedElement, 1, 1},
    };
    GpuInputLayout* layout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(elements, 4, vs, 1, &layout), kGpuOk);
    Keep(layout);
    EXPECT_EQ(layout->Element(1).alignedByteOffset, 12u);
    EXPECT_EQ(layout->Element(2).alignedByteOffset, 16u); // the 24-byte 2D vertex
    EXPECT_EQ(layout->Element(3).alignedByteOffset, 0u);  // a slot of its own starts at 0
    GpuInputElement bad = elements[0];
    bad.format = GpuFormat::Bc1Unorm;
    EXPECT_EQ(device->CreateInputLayout(&bad, 1, vs, 1, &layout), kGpuInvalidArg);
    // Copied afresh from the good element, so the block format of the previous case cannot cause
    // this refusal.
    bad = elements[0];
    bad.instanceStepRate = 1; // a step rate on per-vertex data
    EXPECT_EQ(device->CreateInputLayout(&bad, 1, vs, 1, &layout), kGpuInvalidArg);
}

// Loading threads create while others do: every object arrives whole and counted.
TEST_F(GpuDeviceTest, FactoriesServeSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kEach = 200; // enough overlap for the sanitizer to see a race in the counters
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                const std::uint32_t data[4] = {1, 2, 3, static_cast<std::uint32_t>(i)};
                GpuSubresourceData init{data, 0, 0};
                GpuBuffer* b = nullptr;
                const GpuBufferDesc d{16, kUsageImmutable, kBindVertexBuffer, 0, 0, 0};
                // A failed create is not reported from the worker; it leaves made short, and the
                // main thread sees that after the joins.
                if (device->CreateBuffer(d, &init, &b) != kGpuOk) continue;
                made.fetch_add(1);
                // Releasing at once makes destruction overlap with creation in other threads, so
                // the live count is raised and lowered concurrently.
                b->Release();
            }
        });
    // All joins come before the checks: the totals are final only then, and destroying a
    // std::thread that is still joinable would end the process.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(made.load(), kThreads * kEach);
    // 4 * 200 = 800 creations and as many releases must cancel out. A lost update in either
    // direction would leave the count off 1.
    EXPECT_EQ(device->LiveObjects(), 1);
}

} // namespace
} // namespace gputest
