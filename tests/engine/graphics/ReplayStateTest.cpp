// Replay's state keys, caches, draw-time resolution and constant copies.
#include "engine/graphics/ConstantBuffer.h"
#include "engine/graphics/ReplayStateCache.h"
#include "engine/graphics/StateWords.h"
#include "tests/engine/graphics/ReplayFixture.h"

#include <cstring>

namespace {

using gfxtest::Cmd;
using gfxtest::FloatWord;
using plat::GpuOp;

// Runs replay command words and checks what they leave in the mirrored state and which device
// calls follow. Key comparison and key decoding are tested without a device; the other cases use
// the replay fixture, where Run feeds commands, the context holds the mirror, and Trace and Count
// look at the calls made since the last Forget. Setting a render state only marks its key group
// dirty, and PrepareDraw later turns dirty groups into calls. The usual order is therefore bind
// something drawable, settle with one PrepareDraw, Forget, change state, then draw and count.
TEST(ReplayKeys, BlendKeysCompareTheirTargetWordsOnlyWhenTargetsDiffer) {
    fzgl::S_STATE_KEY a{0x10, {1, 2, 3, 4, 5, 6, 7}, false};
    fzgl::S_STATE_KEY b{0x10, {9, 9, 9, 9, 9, 9, 9}, false};
    EXPECT_EQ(fzgl::CompareStateKeys(a, b), 0);
    // With the flag set on both keys the target words take part, and 1 against 9 makes the first
    // key smaller. While the flag was clear the same words were ignored and the keys were equal.
    a.perTarget = b.perTarget = true;
    EXPECT_LT(fzgl::CompareStateKeys(a, b), 0);
    b = a;
    // The wrapped difference is 0x80000007, negative, so the key holding 7 sorts first. Comparing
    // the words as signed values would take 0x80000000 for the smallest number and reverse the
    // order.
    b.targets[6] = 0x80000000u; // 7 - 0x80000000 wraps to negative as a signed difference
    EXPECT_LT(fzgl::CompareStateKeys(a, b), 0);
    // As a signed 64-bit number this head would be negative and sort below the other, so the pair
    // tells unsigned comparison from signed.
    const fzgl::S_STATE_KEY high{0xFFFFFFFF00000000ull, {}, false};
    const fzgl::S_STATE_KEY low{0x7FFFFFFFFFFFFFFFull, {}, false};
    EXPECT_GT(fzgl::CompareStateKeys(high, low), 0) << "heads compare unsigned";
}

// Pins the reset values of the mirror and decodes keys back into device descriptions. The reset
// words are literal here because the later cases build on them: rasterizer word 4, for example, is
// the base to which they add depth bias.
TEST(ReplayKeys, InitialKeysAndTheirDescriptions) {
    fzgl::S_RENDER_STATE_MIRROR s;
    s.Reset();
    EXPECT_EQ(s.rasterizerKey[0], 4u);
    EXPECT_EQ(s.rasterizerKey[1], 0u);
    EXPECT_EQ(s.blendMask, 0xFFFFFFFFu);
    EXPECT_EQ(s.blendHead, 0x00080100u);
    EXPECT_EQ(s.blendTargets[6], 0x1100u);
    EXPECT_EQ(s.depthStencilKey, 0x003FFFC7u);
    EXPECT_EQ(s.stencilFaces[0], 0x0E00u);
    // The bits are 1 for rasterizer, 2 for blend and 4 for depth-stencil, so after a reset the
    // first draw has to bind each of the three.
    EXPECT_EQ(s.dirty, 7u);
    // Cull clockwise faces, solid, depth bias -3 in bits 6-31.
    const plat::GpuRasterizerDesc r =
        fzgl::RasterizerDescFromWords({4u | (static_cast<std::uint32_t>(-3) << 6), 0.5f});
    EXPECT_EQ(r.fillMode, plat::kFillSolid);
    EXPECT_EQ(r.cullMode, plat::kCullBack);
    // The key word is 0xFFFFFF44. An arithmetic shift right by 6 gives -3, while a logical shift
    // would give a large positive bias.
    EXPECT_EQ(r.depthBias, -3);
    // Clockwise culling is expressed as culling back faces with counter-clockwise as the front, so
    // this flag and the cull mode only make sense together.
    EXPECT_TRUE(r.frontCounterClockwise);
    const plat::GpuDepthStencilDesc d = fzgl::DepthStencilDescFromWords({0x003FFFC7u, 0x0E00, 0x0E00});
    EXPECT_TRUE(d.depthEnable);
    EXPECT_TRUE(d.depthWriteAll);
    EXPECT_EQ(d.depthFunc, plat::kCmpLess);
    EXPECT_EQ(d.front.func, plat::kCmpAlways);
    EXPECT_EQ(d.stencilReadMask, 255);
}

class Replay : public gfxtest::ReplayFixture {};

// GetRasterizerState looks up the key currently in the mirror, so each step writes the key first
// and then asks for the object. Live object counts show what the cache created and released, since
// a count of entries alone would not reveal a leaked object.
TEST_F(Replay, TheKeyPastTheLimitEmptiesTheCacheWholesale) {
    fzgl::CStateObjectCache& cache = r->Cache(1);
    ASSERT_EQ(cache.Limit(), 100u);
    const int before = gpu->LiveObjects();
    // The index goes into the depth bias field from bit 6 up, which gives 100 distinct keys, 0 to
    // 99, and fills the cache exactly to its limit without emptying it.
    for (std::uint32_t i = 0; i < 100; ++i) {
        ctx->m_states.rasterizerKey[0] = 4u | (i << 6);
        ASSERT_NE(r->GetRasterizerState(), nullptr);
    }
    EXPECT_EQ(cache.Count(), 100u);
    EXPECT_EQ(gpu->LiveObjects(), before + 100);
    // Bias 50 was stored by the loop, so this lookup must hit even though the cache is full: the
    // limit matters only when a new key has to be added.
    ctx->m_states.rasterizerKey[0] = 4u | (50u << 6);
    plat::GpuObject* again = r->GetRasterizerState();
    EXPECT_EQ(gpu->LiveObjects(), before + 100) << "a hit creates nothing";
    // Bias 100 is the 101st distinct key. The cache drops its 100 objects before storing the new
    // one, so state pointers obtained earlier from this cache must not be used after such a miss.
    ctx->m_states.rasterizerKey[0] = 4u | (100u << 6);
    ASSERT_NE(r->GetRasterizerState(), nullptr);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(gpu->LiveObjects(), before + 1) << "100 released, one made";
    (void)again;
    // Cull code 0 has no device mode: nothing is cached and null is bound.
    ctx->m_states.rasterizerKey[0] = 0;
    // The refused key neither takes an entry nor triggers another emptying: the single entry from
    // the previous step is still there.
    EXPECT_EQ(r->GetRasterizerState(), nullptr);
    EXPECT_EQ(cache.Count(), 1u);
}

// One state command tried twice from the reset state: once with the value already in force and
// once with a different one. The dirty groups are 1 for rasterizer, 2 for blend and 4 for
// depth-stencil.
struct ReplayStateRow {
    const char* name;
    std::vector<std::uint32_t> same;   // the initial value again
    std::vector<std::uint32_t> other;  // a new value
    std::uint32_t dirty;               // the key group it dirties (0: none)
    // For a row whose dirty value is 0 this names the call that must not appear.
    GpuOp call;                        // the call the next draw makes
};

// Each row starts over from the reset values, so a state changed by one row cannot hide or cause a
// change in the next.
TEST_F(Replay, StateCommandsDirtyTheirKeyOnlyOnChangeAndBindOnceAtTheDraw) {
    const std::vector<ReplayStateRow> rows = {
        {"depth write", Cmd(0x06, 1, {}), Cmd(0x06, 0, {}), 4, GpuOp::SetDepthStencil},
        {"colour mask", Cmd(0x07, 0x1700, {}), Cmd(0x07, 0x0100, {}), 2, GpuOp::SetBlend},
        {"multisample", Cmd(0x08, 0, {}), Cmd(0x08, 1, {}), 1, GpuOp::SetRasterizer},
        {"line antialias", Cmd(0x09, 0, {}), Cmd(0x09, 1, {}), 1, GpuOp::SetRasterizer},
        {"blend all", Cmd(0x0A, 0xFF, {0x1100}), Cmd(0x0A, 0xFF, {0x554400}), 2, GpuOp::SetBlend},
        {"blend target 3", Cmd(0x0A, 3, {0x1100}), Cmd(0x0A, 3, {0x554400}), 2, GpuOp::SetBlend},
        {"blend enable", Cmd(0x0B, 2, {}), Cmd(0x0B, 0x102, {}), 2, GpuOp::SetBlend},
        {"fill", Cmd(0x0C, 3, {}), Cmd(0x0C, 2, {}), 1, GpuOp::SetRasterizer},
        {"fill 1 is refused", Cmd(0x0C, 3, {}), Cmd(0x0C, 1, {}), 0, GpuOp::SetRasterizer},
        {"scissor test", Cmd(0x13, 0, {}), Cmd(0x13, 1, {}), 1, GpuOp::SetRasterizer},
        {"depth test", Cmd(0x15, 1, {}), Cmd(0x15, 0, {}), 4, GpuOp::SetDepthStencil},
        {"depth func", Cmd(0x16, 1, {}), Cmd(0x16, 3, {}), 4, GpuOp::SetDepthStencil},
        {"stencil test", Cmd(0x19, 0, {}), Cmd(0x19, 1, {}), 4, GpuOp::SetDepthStencil},
        {"stencil func", Cmd(0x1A, 0, {0xFF0007}), Cmd(0x1A, 0, {0xFF0503}), 4, GpuOp::SetDepthStencil},
        {"stencil ops", Cmd(0x1B, 0, {0}), Cmd(0x1B, 0, {0x20100}), 4, GpuOp::SetDepthStencil},
        {"stencil write", Cmd(0x1C, 255, {}), Cmd(0x1C, 15, {}), 4, GpuOp::SetDepthStencil},
        {"cull", Cmd(0x1D, 2, {}), Cmd(0x1D, 3, {}), 1, GpuOp::SetRasterizer},
        {"alpha to coverage", Cmd(0x58, 0, {}), Cmd(0x58, 1, {}), 2, GpuOp::SetBlend},
    };
    BindDrawable();
    for (const ReplayStateRow& row : rows) {
        SCOPED_TRACE(row.name);
        ctx->ResetRenderStates();
        // The reset leaves the key groups dirty. This draw binds them and clears the bits, and it
        // also settles topology and input layout, which is why the later draw of the same kind may
        // issue only the one state call.
        r->PrepareDraw(3);
        ASSERT_EQ(ctx->m_states.dirty, 0u);
        Run(row.same);
        EXPECT_EQ(ctx->m_states.dirty, 0u) << "an equal value does nothing";
        Run(row.other);
        EXPECT_EQ(ctx->m_states.dirty, row.dirty);
        // Drops the calls of the settling draw, so the counts below belong to the changed state
        // alone.
        Forget();
        ASSERT_TRUE(r->PrepareDraw(3));
        // The refused fill mode left its group clean, so the draw goes ahead with no call at all.
        EXPECT_EQ(Count(row.call), row.dirty ? 1u : 0u);
        EXPECT_EQ(Trace().size(), row.dirty ? 1u : 0u) << "one state call and nothing else";
    }
}

// Bit 30 of the blend head says that the targets differ, and bit 31 of target 0's word repeats it.
// Operand 0xFF addresses every target, a small number just one. The blendTargets array starts at
// target 1, so target 3 is found at index 2.
TEST_F(Replay, BlendWordsMarkTargetsThatDiffer) {
    Run(Cmd(0x0A, 0xFF, {0x554400}));
    EXPECT_EQ(ctx->m_states.blendHead & 0x40000000u, 0u);
    Run(Cmd(0x0A, 3, {0x1100}));
    EXPECT_NE(ctx->m_states.blendHead & 0x40000000u, 0u);
    EXPECT_NE(ctx->m_states.blendWord[0] & 0x80000000u, 0u) << "the differ mark";
    EXPECT_EQ(ctx->m_states.blendTargets[2], 0x1100u);
    // Writing the common word back to the one odd target must also take the mark away; otherwise
    // the key would go on comparing target words that no longer differ.
    Run(Cmd(0x0A, 3, {0x554400}));
    EXPECT_EQ(ctx->m_states.blendHead & 0x40000000u, 0u) << "all eight agree again";
    // Compared with target 0's word including the mark: the all-target form sees the change.
    Run(Cmd(0x0A, 3, {0x1100}));
    // Target 0 already holds 0x554400, but with the mark it reads 0x80554400, so the command is
    // not dismissed as unchanged and reaches target 3 as well. If the mark were masked off before
    // comparing, target 3 would keep 0x1100.
    Run(Cmd(0x0A, 0xFF, {0x554400}));
    EXPECT_EQ(ctx->m_states.blendTargets[2], 0x554400u);
    EXPECT_EQ(ctx->m_states.blendHead & 0x40000000u, 0u);
}

// The alpha function and reference collapse into one float threshold, and the depth bias is scaled
// by the depth format and packed into the rasterizer key. Both tables list inputs next to the
// exact result.
TEST_F(Replay, AlphaThresholdAndDepthBiasScales) {
    struct Row {
        std::uint32_t func, ref;
        float threshold;
    };
    // Code 4 lands a tenth of a step above the reference, 100.1/255 = 0.39254903, and code 6
    // exactly on it, 128/255 = 0.50196081. Code 5 gives a real threshold here only for reference
    // 0, code 2 only for 255; their other rows give the lowest float, the same value as with the
    // test off. Code 0 gives the largest float.
    const Row rows[] = {{4, 100, 0.39254903f}, {6, 128, 0.50196081f}, {5, 1, -3.4028235e38f}, {2, 254, -3.4028235e38f},
                        {2, 255, 1.0f},       {5, 0, 0.0003921569f}, {0, 0, 3.4028235e38f}};
    Run(Cmd(0x17, 1, {}));
    for (const Row& row : rows) {
        // The function sits in the low byte and the reference starts at bit 8.
        Run(Cmd(0x18, row.func | (row.ref << 8), {}));
        EXPECT_FLOAT_EQ(ctx->m_alphaThreshold, row.threshold) << row.func << " " << row.ref;
    }
    Run(Cmd(0x17, 0, {}));
    EXPECT_EQ(ctx->m_alphaThreshold, -3.4028235e38f);

    // Depth bias through the depth surface's format code.
    fzgl::CDX11Surface depth;
    MakeSurface(depth, true);
    struct Bias {
        std::uint32_t code;
        float bias;
        std::int32_t field;
    };
    // Code 20 scales by 65535: 0.5 gives 32767.5, stored as 32767. Code 5 turns 1.0 into 16777215,
    // which is 2^24 - 1. The field has 26 signed bits, so 4.0 and -1e9 stop at its ends, 33554431
    // and -33554432, instead of spilling into other bits. Code 7 yields no bias.
    const Bias biases[] = {{20, 0.5f, 32767},     {5, 1.0f, 16777215},  {78, -0.25f, -4194304},
                           {108, 4.0f, 33554431}, {20, -1e9f, -33554432}, {7, 1.0f, 0}};
    fzgl::CDX11Surface* color = &backBuffer;
    for (const Bias& b : biases) {
        // The format must be in place before the key is updated, because the same bias value packs
        // differently for each depth format.
        depth.m_formatKind = b.code;
        r->ExecPushRenderTargetsAndClear(&color, 1, &depth, nullptr, nullptr, 0, 0, 0, 0);
        Run(Cmd(0x23, 0, {FloatWord(0.25f), FloatWord(b.bias)}));
        Run(Cmd(0x22, 1, {}));
        r->UpdateDepthBiasKey();
        // The signed cast makes the shift bring back negative fields; the next check shows that
        // packing them left the low six bits alone.
        EXPECT_EQ(static_cast<std::int32_t>(ctx->m_states.rasterizerKey[0]) >> 6, b.field) << b.code << " " << b.bias;
        EXPECT_EQ(ctx->m_states.rasterizerKey[0] & 0x3Fu, 4u);
        EXPECT_EQ(ctx->m_states.rasterizerKey[1], FloatWord(0.25f));
        // Switching the bias off clears the field in the command itself, with no
        // UpdateDepthBiasKey in between.
        Run(Cmd(0x22, 0, {}));
        EXPECT_EQ(ctx->m_states.rasterizerKey[0] >> 6, 0u);
        r->ExecPopRenderTargets(0);
    }
}

// Covers the primitive kinds PrepareDraw refuses, the patch kind whose topology depends on the
// hull shader, and the draw that is skipped for want of an input layout. A false return means the
// caller must not draw.
TEST_F(Replay, PrepareDrawSetsTopologyAndFollowsTheHullShader) {
    BindDrawable();
    for (const std::uint32_t kind : {5u, 6u, 7u, 9u}) {
        Forget();
        EXPECT_FALSE(r->PrepareDraw(kind)) << kind;
        EXPECT_TRUE(Trace().empty());
    }
    fzgl::S_REPLAY_SHADER_INFO* hull = MakeShader(1);
    // Patch topologies start at 33 for one control point, so three points give 32 + 3 = 35.
    hull->controlPoints = 3;
    r->ExecSetShader(1, hull);
    Forget();
    ASSERT_TRUE(r->PrepareDraw(8));
    ASSERT_EQ(Count(GpuOp::SetTopology), 1u);
    EXPECT_EQ(Trace()[0].u[0], 35u);
    // The restore makes the mirrored topology unknown, so the same kind must be sent again, and
    // the control point count has to come from the hull shader that is still mirrored.
    Run(Cmd(0x55, 0, {}));
    Forget();
    ASSERT_TRUE(r->PrepareDraw(8));
    std::vector<plat::GpuCall> trace = Trace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace[0].op, GpuOp::SetTopology);
    EXPECT_EQ(trace[0].u[0], 35u) << "the restore keeps the hull shader's count";
    // Without a vertex shader there is no input layout: the draw is skipped.
    r->ExecSetShader(0, nullptr);
    r->SetVertexDeclaration(nullptr);
    EXPECT_FALSE(r->PrepareDraw(3));
}

// Follows constants from the command into the CPU-side copy of a stage and slot, and from there to
// the device buffer at the next draw. Writes that do not fit a copy are dropped and counted
// instead of being cut short.
TEST_F(Replay, ConstantsGoToShadowsAndUploadForTheShaderAtTheDraw) {
    BindDrawable();
    r->PrepareDraw(3);
    // Three 8-byte elements at element 2 take one register each.
    std::vector<std::uint32_t> words = Cmd(0x3E, 8, {0x10u, 2u | (3u << 16), 1, 2, 3, 4, 5, 6});
    Run(words);
    const std::uint8_t* shadow = ctx->m_constantShadows[0][0];
    std::uint32_t got[4];
    for (int e = 0; e < 3; ++e) {
        // Element 2 begins 2 * 16 = 32 bytes after the offset, and each further element is one
        // 16-byte register on: element e holds the words 1 + 2e and 2 + 2e.
        std::memcpy(got, shadow + 0x10 + 32 + 16 * e, 8);
        EXPECT_EQ(got[0], 1u + 2 * e);
        EXPECT_EQ(got[1], 2u + 2 * e);
    }
    std::memcpy(got, shadow + 0x10 + 32 + 8, 8);
    EXPECT_EQ(got[0], 0u) << "the rest of each register is left";
    // Four 64-byte elements fill 256 contiguous bytes: past the 256-byte copy from 16.
    std::vector<std::uint32_t> big = Cmd(0x3F, 64, {0x10u, 4u << 16});
    // Three leading words, then 64 words of data, which are the 256 bytes of four 64-byte
    // elements.
    big.resize(3 + 64, 7u);
    Run(big);
    EXPECT_EQ(r->Counts().droppedConstantWrites, 1u);
    // With offset 0 the write ends exactly at byte 256 and is accepted, so the drop counter stays
    // where it was; the word at byte 252 is the last one written.
    big[1] = 0;
    Run(big);
    EXPECT_EQ(r->Counts().droppedConstantWrites, 1u);
    EXPECT_EQ(ctx->m_constantShadows[4][0][252], 7u);
    // A slot without a copy.
    Run(Cmd(0x38, 1, {0x50000000u, 9}));
    EXPECT_EQ(r->Counts().droppedConstantWrites, 2u);

    Forget();
    ASSERT_TRUE(r->PrepareDraw(3));
    EXPECT_EQ(Count(GpuOp::Map), 2u) << "vertex and pixel buffers, once each";
    EXPECT_EQ(ctx->m_constantDirty[0], 0u);
    // A shadow the shader does not read is not uploaded, and its bit is cleared.
    ASSERT_TRUE(ctx->ReserveStageScratch(0, 3, 0, 16));
    Run(Cmd(0x38, 1, {0x30000000u, 9}));
    Forget();
    ASSERT_TRUE(r->PrepareDraw(3));
    EXPECT_EQ(Count(GpuOp::Map), 0u);
    EXPECT_EQ(ctx->m_constantDirty[0], 0u);
}

// A slot can be fed from the shadow or from a buffer object, and the dirty bit decides whether the
// shadow is uploaded at the draw. Slot 2 of stage 4 corresponds to bit 4 of that stage's dirty
// word.
TEST_F(Replay, ConstantBufferObjectsClearTheDirtyBitOnlyWhenTheyChangeTheBinding) {
    fzgl::CDX11ConstantBuffer* buffer = gfx->CreateConstantBuffer(64);
    ASSERT_NE(buffer, nullptr);
    std::vector<std::uint32_t> bind = Cmd(0x2C, 2u | (4u << 8), {});
    gfxtest::PutPointer(bind, buffer);
    ctx->ReserveStageScratch(4, 2, 0, 64);
    Run(Cmd(0x39, 1, {0x20000000u, 5}));
    Run(bind);
    EXPECT_EQ(ctx->m_constantDirty[4] & 4u, 0u) << "another buffer: the shadow must not overwrite it";
    // Writes the shadow again so the bit is set once more; this time the bind names the buffer
    // already in the slot, so the shadow's newer values must still go out.
    Run(Cmd(0x39, 1, {0x20000000u, 5}));
    Run(bind);
    EXPECT_EQ(ctx->m_constantDirty[4] & 4u, 4u) << "the same buffer leaves the bit";
    // With data: the buffer is written by discard-map, whatever is bound.
    std::vector<std::uint32_t> data = Cmd(0x2C, 2u | (4u << 8) | 0x1000u, {});
    gfxtest::PutPointer(data, buffer);
    // The command word and a two-word pointer come first, then 16 words, the full 64 bytes of the
    // buffer.
    data.resize(3 + 16, 0xABu);
    Forget();
    Run(data);
    EXPECT_EQ(Count(GpuOp::Map), 1u);
    fzgl::ReleaseRefLocked(buffer);
}

// Between commands 0x59 and 0x5A edits change only the mirrored sampler words; the samplers are
// bound when the batch closes. Two textured slots of one stage show that several edits cost one
// call per slot.
TEST_F(Replay, SamplerEditsTakeEffectAtTheEndOfTheOutermostBatch) {
    plat::GpuTexture2D* texture = nullptr;
    const plat::GpuTexture2DDesc desc{2, 2, 1, 1, plat::GpuFormat::R8G8B8A8Unorm, {1, 0}, 0, plat::kBindShaderResource, 0, 0};
    ASSERT_EQ(gpu->CreateTexture2D(desc, nullptr, &texture), plat::kGpuOk);
    plat::GpuShaderView* view = nullptr;
    ASSERT_EQ(gpu->CreateShaderView(texture, nullptr, &view), plat::kGpuOk);
    owned.push_back(view);
    owned.push_back(texture);
    r->ExecSetTexture(4, 0, 0x00000111ull, view);
    r->ExecSetTexture(4, 5, 0x00000222ull, view);
    Forget();
    Run(Cmd(0x59, 4, {}));
    Run(Cmd(0x5B, 4, {0x333}));
    Run(Cmd(0x5C, 4, {0x011}));
    EXPECT_EQ(Count(GpuOp::SetSamplers), 0u);
    Run(Cmd(0x5A, 4, {}));
    EXPECT_EQ(Count(GpuOp::SetSamplers), 2u) << "each slot once";
    // Command 0x5B replaced the low part 0x111 by 0x333, and 0x5C put 0x011 in from bit 16 up.
    EXPECT_EQ(ctx->m_samplerWords[4][0], 0x00110333ull);
    EXPECT_EQ(ctx->m_samplerWords[4][1], ~0ull) << "the default sampler is never edited";
    Forget();
    Run(Cmd(0x5D, 4, {FloatWord(0.0f)}));
    EXPECT_EQ(Count(GpuOp::SetSamplers), 0u) << "the bias is already 0 everywhere";
    // Outside a batch an edit takes effect at once, again for the two slots that hold a real
    // sampler.
    Run(Cmd(0x5D, 4, {FloatWord(1.5f)}));
    EXPECT_EQ(Count(GpuOp::SetSamplers), 2u);
}

// Finishing the list without keeping state returns the deferred context to its defaults while the
// mirror still describes the old bindings. The restore reissues targets, rectangles and shaders
// directly, and leaves state objects, topology and input layout to the next draw.
TEST_F(Replay, RestoreStateReissuesTheMirrorAfterAListBoundary) {
    BindDrawable();
    fzgl::CDX11Surface* color = &backBuffer;
    r->ExecPushRenderTargetsAndClear(&color, 1, &backDepth, nullptr, nullptr, 0, 0, 0, 0);
    r->PrepareDraw(3);
    plat::GpuCommandList* list = nullptr;
    ASSERT_EQ(ctx->m_deviceContext->FinishCommandList(false, &list), plat::kGpuOk);
    list->Release();
    Forget();
    Run(Cmd(0x55, 0, {}));
    EXPECT_EQ(Count(GpuOp::SetTargets), 1u);
    EXPECT_EQ(Count(GpuOp::SetViewports), 1u);
    EXPECT_EQ(Count(GpuOp::SetScissors), 1u);
    EXPECT_EQ(Count(GpuOp::SetShader), 6u) << "vertex, pixel, hull, domain, geometry off the 2D path, compute";
    EXPECT_EQ(ctx->m_states.dirty & 15u, 15u);
    // Kind 9 is one that PrepareDraw refuses, so no real draw kind can match it and the topology
    // is sent again.
    EXPECT_EQ(ctx->m_topologyKind, 9u);
    Forget();
    ASSERT_TRUE(r->PrepareDraw(3));
    EXPECT_EQ(Count(GpuOp::SetInputLayout), 1u);
    EXPECT_EQ(Count(GpuOp::SetRasterizer), 1u);
    EXPECT_EQ(Count(GpuOp::SetBlend), 1u);
    EXPECT_EQ(Count(GpuOp::SetDepthStencil), 1u);
    r->ExecPopRenderTargets(0);
}

// A segment ends in a command list, which lets go of everything bound on the deferred
// context; the owners may drop their views before the next segment's restore binds the
// mirror again. The mirror's own references keep them alive until replay replaces or
// forgets them.
TEST_F(Replay, TheMirrorKeepsItsBindingsAliveAcrossAListBoundaryAndLetsGoWhenTheyChange) {
    ASSERT_NE(r->GetSamplerState(0x0111ull), nullptr); // the cache's, alive past the test body
    // The sampler made above is already in this count; created later it would stay in the cache
    // and upset the final comparison.
    const int before = gpu->LiveObjects();
    // The unordered view has a texture of its own: binding it for output would unbind
    // the other's shader views.
    plat::GpuTexture2D* texture = nullptr;
    plat::GpuTexture2D* uavTexture = nullptr;
    const plat::GpuTexture2DDesc desc{2, 2, 1, 1, plat::GpuFormat::R8G8B8A8Unorm, {1, 0}, 0,
                                      plat::kBindShaderResource | plat::kBindUnorderedAccess, 0, 0};
    ASSERT_EQ(gpu->CreateTexture2D(desc, nullptr, &texture), plat::kGpuOk);
    ASSERT_EQ(gpu->CreateTexture2D(desc, nullptr, &uavTexture), plat::kGpuOk);
    plat::GpuShaderView* view = nullptr;
    plat::GpuShaderView* replaced = nullptr;
    plat::GpuUnorderedView* uav = nullptr;
    ASSERT_EQ(gpu->CreateShaderView(texture, nullptr, &view), plat::kGpuOk);
    ASSERT_EQ(gpu->CreateShaderView(texture, nullptr, &replaced), plat::kGpuOk);
    ASSERT_EQ(gpu->CreateUnorderedView(uavTexture, nullptr, &uav), plat::kGpuOk);
    plat::GpuBuffer* streamOut = nullptr;
    const plat::GpuBufferDesc soDesc{64, 0, plat::kBindStreamOutput, 0, 0, 0};
    ASSERT_EQ(gpu->CreateBuffer(soDesc, nullptr, &streamOut), plat::kGpuOk);
    r->ExecSetTexture(4, 3, 0x0111ull, replaced);
    r->ExecSetTexture(4, 3, 0x0111ull, view); // the slot's first view is given up
    // The same view now sits in two slots, so giving up one of them would not be enough to free
    // it.
    r->ExecSetTexture(0, 9, 0x0111ull, view);
    r->SetComputeUav(2, uav);
    r->SetStreamOutput(1, streamOut, 16);
    plat::GpuCommandList* list = nullptr;
    ASSERT_EQ(ctx->m_deviceContext->FinishCommandList(false, &list), plat::kGpuOk);
    list->Release();
    // The owners let go between the two segments.
    view->Release();
    replaced->Release();
    uav->Release();
    streamOut->Release();
    texture->Release();
    uavTexture->Release();
    EXPECT_EQ(gpu->LiveObjects(), before + 5) << "the bound view, the unordered view, their textures and the buffer";
    Forget();
    Run(Cmd(0x55, 0, {}));
    std::size_t viewsNamed = 0;
    bool uavNamed = false, streamOutNamed = false;
    for (const plat::GpuCall& call : Trace()) {
        if (call.op == GpuOp::SetShaderViews && call.objects[0] == view) ++viewsNamed;
        if (call.op == GpuOp::SetComputeUnorderedViews && call.start == 2) uavNamed = call.objects[0] == uav;
        // The buffer was set at stream-out slot 1, and the call lists its targets from slot 0,
        // hence index 1.
        if (call.op == GpuOp::SetStreamOutTargets) streamOutNamed = call.objects[1] == streamOut;
    }
    EXPECT_EQ(viewsNamed, 2u) << "the pixel and the vertex slot";
    EXPECT_TRUE(uavNamed);
    EXPECT_TRUE(streamOutNamed);
    // The end of the scene forgets the mirror; the last list lets go of the rest.
    r->ResetBindingCaches();
    ASSERT_EQ(ctx->m_deviceContext->FinishCommandList(false, &list), plat::kGpuOk);
    list->Release();
    EXPECT_EQ(gpu->LiveObjects(), before);
}

// A complete, settled draw state comes first, so an empty trace means the commands themselves were
// dropped and not that a draw lacked something.
TEST_F(Replay, CommandsNamingNothingAreSkipped) {
    BindDrawable();
    ASSERT_TRUE(r->PrepareDraw(3));
    Forget();
    Run(Cmd(0x2F, 3, {4}));                  // the whole bound index stream, with none bound
    Run(Cmd(0x32, 3, {0, 0, 0}));            // indirect arguments in no buffer
    Run(Cmd(0x50, 0, {0, 0, 0, 0}));         // a copy between no buffers
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(ctx->m_drawCount, 0u);
    // Out-of-range operands are skipped and counted.
    Run(Cmd(0x1E, 7u | (3u << 8), {0, 0, 0, 0}));  // stage 7
    Run(Cmd(0x07, 9u | (7u << 8), {}));            // target 9
    Run(Cmd(0x25, 8, {0, 0, 0, 0}));               // clip plane 8
    // Only the three out-of-range commands are counted; the earlier ones that named no object were
    // passed over without touching this counter.
    EXPECT_EQ(r->Counts().skippedCommands, 3u);
    EXPECT_TRUE(Trace().empty());
}

} // namespace

namespace {

class ReplayMarkers : public gfxtest::ReplayFixture {};

TEST_F(ReplayMarkers, TextIsConvertedFromTheCodePageAndTheSettingIsHonoured) {
    EXPECT_TRUE(r->ExecEnableMarkers(true));
    Forget();
    // "Grüße" in UTF-8 (the process code page): seven bytes, five characters.
    r->ExecBeginMarker(0xFF00FF00u, "Gr\xC3\xBC\xC3\x9F" "e");
    r->ExecEndMarker();
    std::vector<std::u16string> texts;
    for (const plat::GpuCall& call : Trace()) {
        if (call.op == GpuOp::BeginEvent) texts.push_back(call.text);
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Gr\u00FC\u00DFe"}));
    EXPECT_EQ(Count(GpuOp::EndEvent), 1u);

    // Without the annotation interface markers need the marker functions, which this
    // platform lacks: switching on is refused and nothing is issued.
    EXPECT_TRUE(r->ExecEnableMarkers(false));
    ctx->m_deviceParam.noAnnotation = 1;
    EXPECT_FALSE(r->ExecEnableMarkers(true));
    // The failed switch leaves markers off, so the begin and end below are both silent and no
    // unmatched event is issued.
    EXPECT_EQ(ctx->m_markersOn, 0);
    Forget();
    r->ExecBeginMarker(0, "off");
    r->ExecEndMarker();
    EXPECT_EQ(Count(GpuOp::BeginEvent), 0u);
    EXPECT_EQ(Count(GpuOp::EndEvent), 0u);
    ctx->m_deviceParam.noAnnotation = 0;
}

} // namespace
