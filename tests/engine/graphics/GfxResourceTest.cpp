// Formats, state words, buffer factories and buffer locks over the null backend.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/ConstantBuffer.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/StateWords.h"
#include "engine/graphics/StreamSet2D.h"
#include "engine/graphics/TextureFormats.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <cstring>
#include <numeric>

namespace {

using plat::GpuFormat;

// Pins sample rows of the format table. Size, formats and block flag do not follow from one
// another: code 36 has formats but 0 bits, code 30 has 16 bits but no format, and code 71 has the
// block flag with neither. A caller has to test the column it uses.
TEST(GfxFormats, CodesGiveTheirFormatsBitsAndBlockFlag) {
    struct Row {
        std::uint32_t code;
        GpuFormat resource, targetLinear, targetSrgb, viewLinear;
        // Bits per texel, for block formats too: a BC1 block stores 16 texels in 8 bytes, which is
        // 4 bits each, and a BC7 block stores them in 16 bytes, which is 8.
        std::uint32_t bits;
        bool block;
    };
    const Row rows[] = {
        {0, GpuFormat::R8G8B8A8Typeless, GpuFormat::R8G8B8A8Unorm, GpuFormat::R8G8B8A8UnormSrgb, GpuFormat::R8G8B8A8Unorm, 32, false},
        {5, GpuFormat::R24G8Typeless, GpuFormat::D24UnormS8Uint, GpuFormat::Unknown, GpuFormat::R24UnormX8Typeless, 32, false},
        {6, GpuFormat::Bc1Typeless, GpuFormat::Bc1Unorm, GpuFormat::Bc1UnormSrgb, GpuFormat::Bc1Unorm, 4, true},
        {10, GpuFormat::B8G8R8A8Typeless, GpuFormat::B8G8R8A8Unorm, GpuFormat::B8G8R8A8UnormSrgb, GpuFormat::B8G8R8A8Unorm, 32, false},
        {21, GpuFormat::R16Typeless, GpuFormat::D16Unorm, GpuFormat::Unknown, GpuFormat::R16Unorm, 16, false},
        {30, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, 16, false},
        {36, GpuFormat::R16G16Typeless, GpuFormat::R16G16Unorm, GpuFormat::Unknown, GpuFormat::R16G16Unorm, 0, false},
        {71, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, 0, true},
        {84, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, 0, false},
        {99, GpuFormat::Bc4Typeless, GpuFormat::Bc4Unorm, GpuFormat::Unknown, GpuFormat::Bc4Unorm, 4, true},
        {102, GpuFormat::Bc7Typeless, GpuFormat::Bc7Unorm, GpuFormat::Bc7UnormSrgb, GpuFormat::Bc7Unorm, 8, true},
        {107, GpuFormat::R11G11B10Float, GpuFormat::R11G11B10Float, GpuFormat::Unknown, GpuFormat::R11G11B10Float, 32, false},
        {108, GpuFormat::R32G8X24Typeless, GpuFormat::D32FloatS8X24Uint, GpuFormat::Unknown, GpuFormat::R32FloatX8X24Typeless, 64, false},
        {110, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, 0, false},
        {111, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, GpuFormat::Unknown, 0, false},
    };
    for (const Row& r : rows) {
        const fzgl::S_TEXTURE_FORMAT& f = fzgl::GetTextureFormat(r.code);
        EXPECT_EQ(f.resource, r.resource) << r.code;
        EXPECT_EQ(f.target[0], r.targetLinear) << r.code;
        // Index 0 is the linear format and index 1 the sRGB one. Formats without an sRGB form,
        // such as the depth formats, have Unknown there.
        EXPECT_EQ(f.target[1], r.targetSrgb) << r.code;
        EXPECT_EQ(f.view[0], r.viewLinear) << r.code;
        EXPECT_EQ(f.bits, r.bits) << r.code;
        EXPECT_EQ(f.block, r.block) << r.code;
    }
    int depthCodes = 0;
    // Fixing the total over codes 0 to 119 catches a code that gains or loses the depth property
    // even when it has no row above.
    for (std::uint32_t code = 0; code < 120; ++code) depthCodes += fzgl::IsDepthFormatCode(code) ? 1 : 0;
    EXPECT_EQ(depthCodes, 15);
    EXPECT_TRUE(fzgl::IsDepthFormatCode(108));
    EXPECT_FALSE(fzgl::IsDepthFormatCode(22));
    EXPECT_EQ(fzgl::BufferElementBytes(3), 12u);
    EXPECT_EQ(fzgl::BufferElementFormat(38), GpuFormat::R8Sint);
    // Element code 39 has no size, and CreateBuffer is shown further down to refuse it.
    EXPECT_EQ(fzgl::BufferElementBytes(39), 0u);
    EXPECT_EQ(fzgl::IndexKindFormat(1), GpuFormat::R16Uint);
    // Index kind 0 has no format, so a zeroed kind cannot pass for 16-bit indices.
    EXPECT_EQ(fzgl::IndexKindFormat(0), GpuFormat::Unknown);
}

// The word holds wireframe in bit 0, the cull code in bits 1 and 2, scissor in bit 3 and a signed
// depth bias from bit 6 up. Here -3 << 6 is 0xFFFFFF40, and with 4, 8 and 1 the word is
// 0xFFFFFF4D. Shifting right by 6 with the sign kept gives -3 again; an unsigned shift would give
// 67108861.
TEST(GfxStateWords, RasterizerCullBiasAndFlags) {
    // Cull bits 2 (back), scissor, bias -3.
    const std::uint32_t word = (static_cast<std::uint32_t>(-3) << 6) | (2u << 1) | 0x8u | 0x1u;
    const plat::GpuRasterizerDesc d = fzgl::RasterizerDescFromWords({word, 1.5f});
    EXPECT_EQ(d.fillMode, plat::kFillWireframe);
    EXPECT_EQ(d.cullMode, plat::kCullBack);
    EXPECT_EQ(d.depthBias, -3);
    EXPECT_TRUE(d.scissorEnable);
    // Bits 4 and 5 are clear in this word. In that state multisampling is off, while
    // counter-clockwise front faces and depth clipping are on.
    EXPECT_FALSE(d.multisampleEnable);
    EXPECT_TRUE(d.frontCounterClockwise);
    EXPECT_TRUE(d.depthClipEnable);
    EXPECT_EQ(d.slopeScaledDepthBias, 1.5f);
    EXPECT_EQ(fzgl::RasterizerDescFromWords({3u << 1, 0}).cullMode, plat::kCullFront);
    // Cull codes are 1 for none, 2 for back and 3 for front. Code 0 passes through the conversion
    // as 0; it is CreateRasterizerState that refuses it.
    EXPECT_EQ(fzgl::RasterizerDescFromWords({0, 0}).cullMode, 0u);
}

TEST(GfxStateWords, BlendTargetsCopyTargetZeroUnlessPerTargetWordsAreOn) {
    // Target 0: enable, src SRC_ALPHA (4), dest INV_SRC_ALPHA (5), op ADD (0),
    // alpha src ONE (1), alpha dest ZERO (0), alpha op MAX (4); target 2 enabled.
    const std::uint32_t blend = 0x1u | 0x4u | (4u << 8) | (5u << 12) | (1u << 19) | (4u << 27);
    // Target 1's own word: src DEST_COLOR (6) at bit 8, dest INV_DEST_COLOR (7) at bit 16
    // (distinct, so a swap shows), op SUBTRACT (1), alpha op REV_SUBTRACT (2).
    const std::uint32_t perTarget[7] = {(6u << 8) | (7u << 16) | 1u | (2u << 4) | (3u << 12) | (2u << 20), 0, 0, 0, 0, 0, 0};
    const plat::GpuBlendDesc copied = fzgl::BlendDescFromWords({0x0000F30Fu, blend, perTarget});
    // Enable bits and write masks still differ by target when the factors are copied, so
    // independent blending has to stay on.
    EXPECT_TRUE(copied.independentBlend);
    EXPECT_TRUE(copied.target[0].blendEnable);
    EXPECT_EQ(copied.target[0].srcBlend, plat::kBlendSrcAlpha);
    EXPECT_EQ(copied.target[0].destBlend, plat::kBlendInvSrcAlpha);
    EXPECT_EQ(copied.target[0].srcBlendAlpha, plat::kBlendOne);
    EXPECT_EQ(copied.target[0].blendOpAlpha, plat::kBlendOpMax);
    // Each target's write mask is one hex digit of 0xF30F, lowest first: F, 0, 3, F.
    EXPECT_EQ(copied.target[0].writeMask, 0xF);
    EXPECT_FALSE(copied.target[1].blendEnable);
    EXPECT_EQ(copied.target[1].writeMask, 0x0);
    // Target 1 is switched off but still carries target 0's factors. Its own word was passed in as
    // well and is ignored here.
    EXPECT_EQ(copied.target[1].srcBlend, plat::kBlendSrcAlpha);
    EXPECT_TRUE(copied.target[2].blendEnable);
    EXPECT_EQ(copied.target[2].writeMask, 0x3);
    EXPECT_EQ(copied.target[3].writeMask, 0xF);

    // Bits 30 and 31 together turn on alpha to coverage and the per-target words, so target 1 now
    // reads its own factors.
    const plat::GpuBlendDesc own = fzgl::BlendDescFromWords({0, blend | (1u << 30) | (1u << 31), perTarget});
    EXPECT_TRUE(own.alphaToCoverage);
    EXPECT_EQ(own.target[1].srcBlend, plat::kBlendDestColor);
    EXPECT_EQ(own.target[1].destBlend, plat::kBlendInvDestColor);
    EXPECT_EQ(own.target[1].blendOp, plat::kBlendOpSubtract);
    EXPECT_EQ(own.target[1].blendOpAlpha, plat::kBlendOpRevSubtract);
    // Alpha factors have a numbering of their own: source alpha is 2 here but 4 among the colour
    // factors, and its inverse is 3 instead of 5. Decoding an alpha field with the colour
    // numbering would pick the wrong factor.
    EXPECT_EQ(own.target[1].srcBlendAlpha, plat::kBlendInvSrcAlpha); // alpha index 3
    EXPECT_EQ(own.target[1].destBlendAlpha, plat::kBlendSrcAlpha);   // alpha index 2
    // Target 2's own word is 0, and factor 0 is ZERO; with copying still on it would have been
    // source alpha.
    EXPECT_EQ(own.target[2].srcBlend, plat::kBlendZero);
}

TEST(GfxStateWords, DepthStencilFaces) {
    // Depth on, write, LESS_EQUAL (3); stencil on, read mask 0xF0, write mask 0x0F.
    const std::uint32_t depth = 0x1u | 0x2u | (3u << 2) | (1u << 5) | (0xF0u << 6) | (0x0Fu << 14);
    // Front: fail KEEP, depth fail INCR_SAT (3), pass REPLACE (2), func ALWAYS (7).
    const std::uint16_t front = static_cast<std::uint16_t>((3u << 3) | (2u << 6) | (7u << 9));
    // Fail code 5 is INVERT and compare code 1 is LESS. Both differ from the front word, so
    // exchanged faces would be noticed.
    const std::uint16_t back = static_cast<std::uint16_t>(5u | (1u << 9));
    const plat::GpuDepthStencilDesc d = fzgl::DepthStencilDescFromWords({depth, front, back});
    EXPECT_TRUE(d.depthEnable);
    EXPECT_TRUE(d.depthWriteAll);
    EXPECT_EQ(d.depthFunc, plat::kCmpLessEqual);
    EXPECT_TRUE(d.stencilEnable);
    EXPECT_EQ(d.stencilReadMask, 0xF0);
    EXPECT_EQ(d.stencilWriteMask, 0x0F);
    EXPECT_EQ(d.front.failOp, plat::kStencilKeep);
    EXPECT_EQ(d.front.depthFailOp, plat::kStencilIncrSat);
    EXPECT_EQ(d.front.passOp, plat::kStencilReplace);
    EXPECT_EQ(d.front.func, plat::kCmpAlways);
    EXPECT_EQ(d.back.failOp, plat::kStencilInvert);
    EXPECT_EQ(d.back.func, plat::kCmpLess);
}

// The filter word holds magnification in its lowest hex digit, minification in the next, the mip
// filter from bit 8 and comparison in bit 15. The result uses the Direct3D 11 values, mip linear
// 1, magnification linear 4 and minification linear 0x10, so 0x0211 gives 0x10 + 4 + 1 = 0x15.
// Anisotropic on either side makes the whole filter 0x55.
TEST(GfxStateWords, SamplerFiltersAndLevelOfDetail) {
    struct Row {
        std::uint16_t filter;
        std::uint32_t expected;
        float maxLod;
    };
    // The largest float, which leaves the level of detail without an upper bound.
    const float big = 3.402823466e38f;
    const Row rows[] = {
        {0x0000, 0x00, 0.0f},                         // point, no mip: LOD 0
        {0x0011 | 0x0200, 0x15, big},                 // linear, mip linear
        {0x0011 | 0x0100, 0x14, big},                 // linear, mip point
        {0x0010 | 0x0100, 0x10, big},                 // min linear only
        {0x0002 | 0x0200, 0x55, big},                 // magnification anisotropic
        {0x0020, 0x55, 0.0f},                         // minification anisotropic, no mip
        {static_cast<std::uint16_t>(0x8011), 0x94, 0.0f}, // comparison adds 0x80
        {0x0003, 0x00, big},                          // no filter for value 3
    };
    for (const Row& r : rows) {
        const plat::GpuSamplerDesc d = fzgl::SamplerDescFromWords({0x5321, r.filter, 0.25f});
        EXPECT_EQ(d.filter, r.expected) << std::hex << r.filter;
        EXPECT_EQ(d.maxLod, r.maxLod) << std::hex << r.filter;
        // The top digit of 0x5321 asks for a minimum level of 5. It is held to the maximum, so
        // where the maximum is 0 the minimum becomes 0 too and the range does not turn upside
        // down.
        EXPECT_EQ(d.minLod, std::min(r.maxLod, 5.0f)) << std::hex << r.filter;
    }
    // The low three digits of 0x0321 are the address modes, lowest first: U 1 clamp, V 2 mirror, W
    // 3 border. The top digit is 0, hence a minimum level of 0. Bits 11 to 13 of the filter word,
    // all set in 0x3800, select an anisotropy of 16.
    const plat::GpuSamplerDesc d = fzgl::SamplerDescFromWords({0x0321, 0x3800, -1.0f});
    EXPECT_EQ(d.addressU, plat::kAddressClamp);
    EXPECT_EQ(d.addressV, plat::kAddressMirror);
    EXPECT_EQ(d.addressW, plat::kAddressBorder);
    EXPECT_EQ(d.maxAnisotropy, 16u);
    EXPECT_EQ(d.comparison, plat::kCmpLessEqual);
    EXPECT_EQ(d.mipLodBias, -1.0f);
    EXPECT_EQ(d.minLod, 0.0f);
}

// Adds two probes to the graphics fixture: the present bytes of a buffer, and the number of
// whole-resource copies in the trace of the immediate context.
class GfxResource : public gfxtest::GfxFixture {
protected:
    // Takes the contents from the null backend and not through a lock, so the lock code is not
    // used to check itself.
    std::vector<std::uint8_t> BufferBytes(plat::GpuBuffer* buffer) const { return null->Bytes(*buffer, 0); }
    // The argument is a trace length noted earlier, so the entries from that index on are the new
    // ones.
    int CopiesSince(std::size_t from) const {
        const std::vector<plat::GpuCall> trace = ImmediateTrace();
        int copies = 0;
        for (std::size_t i = from; i < trace.size(); ++i) copies += trace[i].op == plat::GpuOp::CopyResource ? 1 : 0;
        return copies;
    }
};

TEST_F(GfxResource, StateFactoriesRefuseCullZero) {
    // The conversion accepts cull code 0, but the factory returns null for it. Code 1, used next,
    // means no culling and is accepted.
    EXPECT_EQ(gfx->CreateRasterizerState({0, 0.0f}), nullptr);
    plat::GpuRasterizerState* state = gfx->CreateRasterizerState({1u << 1, 0.0f});
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetDesc().cullMode, plat::kCullNone);
    state->Release();
    // The upper 32 bits, 0x3F800000, are the float 1.0 and become the mip bias.
    plat::GpuSamplerState* sampler = gfx->CreateSamplerState(fzgl::SamplerWordsFromPacked(0x3F80000000110111ull));
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->GetDesc().mipLodBias, 1.0f);
    EXPECT_EQ(sampler->GetDesc().filter, 0x14u);
    sampler->Release();
}

TEST_F(GfxResource, BufferFactoriesDescribeBuffersAndViews) {
    const int live = gpu->LiveObjects();
    // Element code 3 is 12 bytes wide. The two bind flags each bring a view, and the last argument
    // sets the indirect-arguments flag. No vertex binding is asked for, so m_vertexStream stays
    // null.
    fzgl::CDX11Buffer* typed = gfx->CreateBuffer(nullptr, 100, 3, 0, plat::kBindShaderResource | plat::kBindUnorderedAccess, true);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->m_refCount, 1u);
    EXPECT_EQ(typed->m_buffer->Desc().miscFlags, plat::kMiscDrawIndirectArgs);
    ASSERT_NE(typed->m_shaderView, nullptr);
    ASSERT_NE(typed->m_uavView, nullptr);
    EXPECT_EQ(typed->m_shaderView->Desc().elementCount, 8u); // 100 / 12, rounded down
    EXPECT_EQ(typed->m_uavView->Desc().elementCount, 8u);
    EXPECT_EQ(typed->m_shaderView->Desc().format, GpuFormat::R32G32B32Float);
    EXPECT_EQ(typed->m_vertexStream, nullptr);

    // Usage 2 is dynamic, which brings CPU write access. A raw buffer is viewed in 4-byte
    // elements, so 64 bytes give 16. The vertex binding adds a stream that refers to the same GPU
    // buffer, not to a second one.
    fzgl::CDX11Buffer* raw = gfx->CreateRawBuffer(nullptr, 64, 2, plat::kBindShaderResource | plat::kBindVertexBuffer, false);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->m_buffer->Desc().usage, plat::kUsageDynamic);
    EXPECT_EQ(raw->m_buffer->Desc().cpuAccess, plat::kCpuWrite);
    EXPECT_EQ(raw->m_shaderView->Desc().dimension, static_cast<std::uint32_t>(plat::GpuShaderViewDim::BufferEx));
    EXPECT_EQ(raw->m_shaderView->Desc().elementCount, 16u);
    ASSERT_NE(raw->m_vertexStream, nullptr);
    EXPECT_EQ(raw->m_vertexStream->m_dynamic, 1);
    EXPECT_EQ(raw->m_vertexStream->m_buffer, raw->m_buffer);

    // The element count is the size over the stride, 96 / 24 = 4.
    fzgl::CDX11Buffer* structured = gfx->CreateStructuredBuffer(nullptr, 96, 24, 0, plat::kBindShaderResource);
    ASSERT_NE(structured, nullptr);
    EXPECT_EQ(structured->m_buffer->Desc().structureStride, 24u);
    EXPECT_EQ(structured->m_shaderView->Desc().elementCount, 4u);

    // 208 is 13 * 16; Direct3D 11 wants constant buffer sizes in multiples of 16. The shadow copy
    // must start on a 16-byte boundary as well, which matters to anyone changing how its block is
    // allocated.
    fzgl::CDX11ConstantBuffer* constants = gfx->CreateConstantBuffer(208);
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->m_buffer->Desc().bindFlags, plat::kBindConstantBuffer);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(constants->m_shadow) % 16, 0u);
    std::memset(constants->m_shadow, 0xAB, 208); // the whole copy lies inside the block

    // One release brings each object to 0 references. The raw buffer's vertex stream is not
    // released by hand: it has to go with its owner, or the live count below would not match.
    for (fzgl::CResource* object : std::initializer_list<fzgl::CResource*>{typed, raw, structured, constants}) {
        EXPECT_EQ(fzgl::ReleaseRefLocked(object), 0u);
    }
    EXPECT_EQ(gpu->LiveObjects(), live);
}

TEST_F(GfxResource, RefusedArgumentsAndFailuresAtEveryStepLeaveNothing) {
    const int live = gpu->LiveObjects();
    // Index kind 3 is unknown. The next line fails on usage 2, which an index stream refuses
    // although CreateBuffer takes 2 as dynamic.
    EXPECT_EQ(gfx->CreateIndexStream(nullptr, 64, 3, 0), nullptr);
    EXPECT_EQ(gfx->CreateIndexStream(nullptr, 64, 1, 2), nullptr);
    EXPECT_EQ(gfx->CreateIndexStream(nullptr, 3, 2, 0), nullptr); // below one index
    EXPECT_EQ(gfx->CreateVertexStream(nullptr, 64, 2), nullptr);
    // This and the next two fail on an element code without a size, a usage past 3 (staging), and
    // a size of 0.
    EXPECT_EQ(gfx->CreateBuffer(nullptr, 64, 39, 0, plat::kBindShaderResource, false), nullptr);
    EXPECT_EQ(gfx->CreateBuffer(nullptr, 64, 0, 4, 0, false), nullptr);
    EXPECT_EQ(gfx->CreateBuffer(nullptr, 0, 0, 0, plat::kBindShaderResource, false), nullptr);
    EXPECT_EQ(gpu->LiveObjects(), live);
    // Buffer, shader view, unordered view: each creation in turn fails.
    for (int step = 1; step <= 3; ++step) {
        // Makes the creation with this number fail, and 0 switches the failure off again. From
        // step 2 on the GPU buffer already exists when the failure comes, so the factory has to
        // release what it has made before it returns null.
        null->FailCreationAt(step);
        EXPECT_EQ(gfx->CreateBuffer(nullptr, 64, 23, 0,
                                    plat::kBindShaderResource | plat::kBindUnorderedAccess | plat::kBindVertexBuffer,
                                    false),
                  nullptr)
            << step;
        null->FailCreationAt(0);
        EXPECT_EQ(gpu->LiveObjects(), live) << step;
    }
}

TEST_F(GfxResource, IndexStreamRangeAndRepeatLimit) {
    const std::uint16_t indices[3] = {7, 3, 9};
    fzgl::CDX11IndexStream* stream = gfx->CreateIndexStream(indices, sizeof(indices), 1, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->m_indexCount, 3u);
    // The limit is how often 3 indices fit into a 32-bit count: 0xFFFFFFFF / 3 = 1431655765.
    EXPECT_EQ(stream->GetRepeatLimit(), 0xFFFFFFFFu / 3);
    // The indices run from 3 to 9, so the span is 9 - 3 + 1 = 7 with both ends included. The 5
    // passed in is kept as the range stamp.
    EXPECT_TRUE(stream->ComputeIndexRange(5));
    EXPECT_EQ(stream->m_minIndex, 3u);
    EXPECT_EQ(stream->m_indexSpan, 7u);
    EXPECT_EQ(stream->m_rangeStamp, 5u);
    // Size 0 means that no lock is open, so computing the range must not leave one behind.
    EXPECT_EQ(stream->m_lock.size, 0u);
    fzgl::ReleaseRefLocked(stream);
    // With no indices there is nothing to divide by, and the limit is the full 32-bit range.
    fzgl::CDX11IndexStream empty;
    EXPECT_EQ(empty.GetRepeatLimit(), 0xFFFFFFFFu);
}

// In these rows a lock maps the buffer itself in two cases: a whole staging buffer, and a whole
// dynamic buffer in mode 3. The others go through a staging copy, and Unlock writes back just the
// locked range, or nothing in mode 0.
TEST_F(GfxResource, LockPathsAndWriteBack) {
    // A buffer of bytes 0..63; each lock writes 0xEE over what it got, then unlocks.
    struct Row {
        std::uint32_t usage; // CDX11Buffer usage
        // Size 0 with offset 0 asks for the whole buffer.
        std::uint32_t mode, offset, size;
        bool staged;         // through a staging copy
        std::uint32_t changedFrom, changedTo; // bytes changed after unlock
    };
    const Row rows[] = {
        {0, 1, 8, 16, true, 8, 24},    // only the locked range goes back
        {0, 2, 0, 0, true, 0, 64},
        {0, 0, 0, 0, true, 0, 0},      // read: nothing written back
        {0, 3, 60, 4, true, 60, 64},
        {2, 3, 0, 0, false, 0, 64},    // dynamic whole discard maps the buffer
        {2, 3, 16, 8, true, 16, 24},   // partial discard is staged and copied back
        {2, 1, 0, 0, true, 0, 64},
        {3, 2, 0, 64, false, 0, 64},   // staging usage whole maps itself
        {3, 1, 4, 4, true, 4, 8},
    };
    std::uint8_t initial[64];
    std::iota(initial, initial + 64, 0);
    for (const Row& r : rows) {
        // Direct3D 11 allows no bind flags on a staging buffer and requires at least one on a
        // dynamic buffer.
        const std::uint32_t bind = r.usage == 3 ? 0u : (r.usage == 2 ? plat::kBindVertexBuffer : plat::kBindShaderResource);
        fzgl::CDX11Buffer* buffer = gfx->CreateBuffer(initial, 64, 35, r.usage, bind, false);
        ASSERT_NE(buffer, nullptr);
        if (r.usage == 2 || r.usage == 3) {
            // Dynamic and staging buffers get their contents through a whole-map write.
            void* whole = nullptr;
            // Mode 3 is the one that maps a dynamic buffer directly; a staging buffer takes mode
            // 1. Lock returns the number of bytes locked, here all 64.
            ASSERT_EQ(buffer->Lock(&whole, r.usage == 2 ? 3 : 1, 0, 0), 64u);
            std::memcpy(whole, initial, 64);
            buffer->Unlock();
        }
        // Marked after the filling above, so that its calls are not counted with those of the lock
        // under test.
        const std::size_t mark = ImmediateTrace().size();
        void* data = nullptr;
        const std::uint32_t locked = buffer->Lock(&data, r.mode, r.offset, r.size);
        const std::uint32_t expectedSize = r.size ? r.size : 64;
        ASSERT_EQ(locked, expectedSize) << r.usage << " " << r.mode << " " << r.offset;
        ASSERT_NE(data, nullptr);
        // Mode 3 discards the old contents, so what the pointer shows at first is not checked for
        // it.
        if (r.mode != 3) {
            EXPECT_EQ(static_cast<std::uint8_t*>(data)[0], initial[r.offset]);
        }
        // Counted before Unlock, so this is the single copy made while opening a staged lock; the
        // write-back comes later and is not included.
        EXPECT_EQ(CopiesSince(mark), r.staged ? 1 : 0) << r.usage << " " << r.mode << " " << r.offset;
        // Done in the mode 0 row too, to show that Unlock drops writes made under a read lock.
        std::memset(data, 0xEE, expectedSize);
        buffer->Unlock();
        const std::vector<std::uint8_t> bytes = BufferBytes(buffer->m_buffer);
        for (std::uint32_t i = 0; i < 64; ++i) {
            // The range is half open. Equal ends, as in the mode 0 row, mean that no byte may
            // change.
            const bool changed = i >= r.changedFrom && i < r.changedTo;
            ASSERT_EQ(bytes[i], changed ? 0xEE : initial[i]) << r.usage << " " << r.mode << " byte " << i;
        }
        EXPECT_EQ(buffer->m_lock.staging, nullptr);
        EXPECT_EQ(fzgl::ReleaseRefLocked(buffer), 0u);
    }
}

TEST_F(GfxResource, LocksRefusedOutsideTheBufferOrWhileOpen) {
    const int live = gpu->LiveObjects();
    fzgl::CDX11VertexStream* stream = gfx->CreateVertexStream(nullptr, 64, 0);
    ASSERT_NE(stream, nullptr);
    struct Row {
        std::uint32_t mode, offset, size;
    };
    // In order: an offset with size 0; an end at 68, past 64; a start past the end; a sum that
    // wraps, as 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits and would look in range; and a mode above 3.
    const Row refused[] = {{1, 4, 0}, {1, 60, 8}, {1, 65, 1}, {1, 0xFFFFFFF0u, 0x20}, {4, 0, 0}};
    for (const Row& r : refused) {
        // Starts out non-null, so the null seen afterwards must have been written by Lock. A
        // refused lock also leaves the lock record closed, with size 0.
        void* data = reinterpret_cast<void*>(1);
        stream->Lock(&data, r.mode, r.offset, r.size);
        EXPECT_EQ(data, nullptr) << r.offset << " " << r.size;
        EXPECT_EQ(stream->m_lock.size, 0u);
    }
    void* first = nullptr;
    stream->Lock(&first, 1, 0, 32);
    ASSERT_NE(first, nullptr);
    plat::GpuBuffer* staging = stream->m_lock.staging;
    void* second = nullptr;
    // A stream has one lock record, so a second lock is refused even for bytes 32 to 63, which do
    // not overlap the first. The record must stay as it was, or Unlock would write back the wrong
    // range.
    stream->Lock(&second, 1, 32, 32);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(stream->m_lock.staging, staging);
    EXPECT_EQ(stream->m_lock.offset, 0u);
    std::memset(first, 0x5A, 32);
    stream->Unlock();
    stream->Unlock(); // harmless
    // Byte 31 is the last one inside the locked range and byte 32 the first one outside it.
    EXPECT_EQ(BufferBytes(stream->m_buffer)[31], 0x5A);
    EXPECT_EQ(BufferBytes(stream->m_buffer)[32], 0x00);

    // For a vertex stream usage 1 is the dynamic one and 2 is refused, whereas CreateBuffer uses 2
    // for dynamic.
    fzgl::CDX11VertexStream* dynamicStream = gfx->CreateVertexStream(nullptr, 48, 1);
    ASSERT_NE(dynamicStream, nullptr);
    void* whole = nullptr;
    dynamicStream->LockAll(&whole, 3);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(dynamicStream->m_lock.staging, nullptr);
    dynamicStream->Unlock();
    fzgl::ReleaseRefLocked(dynamicStream);
    fzgl::ReleaseRefLocked(stream);
    EXPECT_EQ(gpu->LiveObjects(), live);
}

} // namespace

namespace {

// Both modes must leave the same bytes behind. A capacity of 3 at 24 bytes a vertex gives the 72
// bytes checked below, and Begin takes the index of the first vertex to write.
TEST_F(GfxResource, StreamSetsWriteVerticesAndStopAtCapacity) {
    for (std::uint32_t mode = 0; mode < 2; ++mode) {
        fzgl::CDX112DStreamset* set = gfx->Create2DStreamset(6, 3, mode);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_param0, 6u);
        ASSERT_TRUE(set->Begin(0));
        // AddVertex hands back the colour it was given.
        EXPECT_EQ(set->AddVertex(1.0f, 2.0f, 0.5f, 0.25f, 0xFF00FF00u, 0.75f), 0xFF00FF00u);
        set->End();
        ASSERT_TRUE(set->Begin(1));
        // Begin(1) leaves places 1 and 2, so two of these four calls store a vertex and the others
        // are dropped, with m_next held at 3.
        for (int i = 0; i < 4; ++i) set->AddVertex(9.0f, 9.0f, 9.0f, 9.0f, 0x11223344u, 9.0f);
        EXPECT_EQ(set->m_next, 3u) << "the fourth vertex is past the capacity";
        set->End();
        // This value in m_first marks a set that is not between Begin and End.
        EXPECT_EQ(set->m_first, 0xFFFFFFFFu);
        const std::vector<std::uint8_t> bytes = null->Bytes(*set->m_stream->m_buffer, 0);
        ASSERT_EQ(bytes.size(), 72u);
        float head[3];
        std::uint32_t colour = 0;
        float tail[2];
        // The order in memory is not that of the arguments: the last argument, 0.75, lands at byte
        // 8, the colour at byte 12 and the fourth argument, 0.25, at byte 20.
        std::memcpy(head, bytes.data(), 12);
        std::memcpy(&colour, bytes.data() + 12, 4);
        std::memcpy(tail, bytes.data() + 16, 8);
        EXPECT_EQ(head[0], 1.0f);
        EXPECT_EQ(head[2], 0.75f);
        EXPECT_EQ(colour, 0xFF00FF00u);
        EXPECT_EQ(tail[1], 0.25f);
        // Vertex 1 starts at byte 24. Since vertex 0 above still has its own values, the second
        // Begin must keep what was written earlier, in either mode.
        std::memcpy(&colour, bytes.data() + 24 + 12, 4);
        EXPECT_EQ(colour, 0x11223344u) << mode;
        fzgl::ReleaseRefLocked(set);
    }
    EXPECT_EQ(gfx->Create2DStreamset(6, 3, 2), nullptr);
}

} // namespace

namespace {

// Global because the release callback is a plain function and cannot capture a local vector. It
// outlives the test, which therefore clears it first.
std::vector<int> g_shutdownOrder;
// The argument must point to an int that still exists when the release runs.
void RecordShutdownRelease(void* argument) { g_shutdownOrder.push_back(*static_cast<int*>(argument)); }

} // namespace

// Function and argument together identify an entry. Adding the pair for 1 again returns true but
// takes no place and does not move it, so 1, 2, 3 and 4 fill the four places and the fifth is
// refused. Run backwards, that gives 4, 3, 2, 1.
TEST_F(GfxResource, ShutdownReleasesRunLastAddedFirstEachPairOnce) {
    g_shutdownOrder.clear();
    int values[5] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(gfx->AddShutdownRelease(RecordShutdownRelease, &values[0]));
    EXPECT_TRUE(gfx->AddShutdownRelease(RecordShutdownRelease, &values[1]));
    EXPECT_TRUE(gfx->AddShutdownRelease(RecordShutdownRelease, &values[0])) << "already there";
    EXPECT_TRUE(gfx->AddShutdownRelease(RecordShutdownRelease, &values[2]));
    EXPECT_TRUE(gfx->AddShutdownRelease(RecordShutdownRelease, &values[3]));
    EXPECT_FALSE(gfx->AddShutdownRelease(RecordShutdownRelease, &values[4])) << "four places";
    // Called here and not left to the fixture, because the arguments point into the local array,
    // which no longer exists when TearDown runs.
    gfx->Shutdown();
    // Cleared because the device is already shut down by the time the fixture's TearDown runs.
    gfx = nullptr;
    EXPECT_EQ(g_shutdownOrder, (std::vector<int>{4, 3, 2, 1}));
}
