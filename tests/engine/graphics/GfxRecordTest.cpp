/*
 * Checks which 32-bit command words the graphics device appends for its calls, and when it appends
 * none because a request is already cached or is refused. Most tests note the write cursor
 * m_write, make their calls, then decode the words in between with RecordedSince and OpsOf, or
 * compare the cursor to show that nothing was recorded. The cursor has to be read again after
 * setup that records. Render target sets form a stack: BeginScene fills entry 0, pushes go on top
 * of it, and EndScene forgets the bindings. The last test reads texels back through a byte sink
 * instead.
 */
#include "engine/graphics/ConstantBuffer.h"
#include "engine/graphics/GfxOutputStream.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <functional>

namespace gfxtest {
namespace {

using namespace fzgl;

using GfxRecord = GfxFixture;

// Just a non-null address and not a real object. That is enough because the tests hand the pointer
// to a setter and never look through it.
CDX11HLGeometryShader* const kGeometryShader = reinterpret_cast<CDX11HLGeometryShader*>(std::uintptr_t{0x1000});
CDX11HLHullShader* const kHullShader = reinterpret_cast<CDX11HLHullShader*>(std::uintptr_t{0x2000});
CDX11HLDomainShader* const kDomainShader = reinterpret_cast<CDX11HLDomainShader*>(std::uintptr_t{0x3000});

// Each operation runs twice on a fresh device; the second call must record
// `secondWords` words (0 when it is skipped as cached).
TEST_F(GfxRecord, SkippedWhenTheCacheHoldsTheRequest) {
    // Static so that the captureless lambdas below can name it. The viewport and scissor are plain
    // locals, which is why their lambdas capture.
    static CDX11VertexStream stream;
    static S_TEXTURE_BINDING texture;
    texture.m_samplerWord = 0x0211;
    texture.m_views[0] = reinterpret_cast<plat::GpuShaderView*>(std::uintptr_t{0x4000});
    static CDX11ConstantBuffer buffer;
    const S_VIEWPORT viewport = {8, 8, 0, 0, 0.0f, 1.0f};
    const std::int32_t scissor[4] = {0, 0, 4, 4};
    const struct {
        const char* name;
        std::function<void(CDX11GraphicsDevice*)> action;
        // Counts the header word too: a viewport takes 1 + 6 words for its six fields and a
        // scissor 1 + 4. A nonzero value means the call is recorded again even though nothing
        // changed.
        std::size_t secondWords;
    } cases[] = {
        {"BindTextureCached", [](CDX11GraphicsDevice* g) { g->BindTextureCached(4, 0, &texture); }, 0},
        {"SetGeometryShader", [](CDX11GraphicsDevice* g) { g->SetGeometryShader(kGeometryShader); }, 0},
        {"SetHullShader", [](CDX11GraphicsDevice* g) { g->SetHullShader(kHullShader); }, 0},
        {"SetDomainShader", [](CDX11GraphicsDevice* g) { g->SetDomainShader(kDomainShader); }, 0},
        {"SetAlphaToCoverage", [](CDX11GraphicsDevice* g) { g->SetAlphaToCoverage(true); }, 0},
        {"SetLineAntialias", [](CDX11GraphicsDevice* g) { g->SetLineAntialias(true); }, 0},
        {"SetDefaultRenderStates", [](CDX11GraphicsDevice* g) { g->SetDefaultRenderStates(); }, 0},
        {"SetVertexStream", [](CDX11GraphicsDevice* g) { g->SetVertexStream(0, &stream, 12, 0); }, 0},
        {"SetIndexStream", [](CDX11GraphicsDevice* g) { g->SetIndexStream(reinterpret_cast<CDX11IndexStream*>(8)); }, 0},
        {"SetVertexDeclaration",
         [](CDX11GraphicsDevice* g) { g->SetVertexDeclaration(reinterpret_cast<CDX11VertexDeclaration*>(8)); }, 0},
        {"SetConstantBuffer", [](CDX11GraphicsDevice* g) { g->SetConstantBuffer(0, 1, &buffer); }, 3},
        {"SetViewport",
         [&](CDX11GraphicsDevice* g) {
             // A viewport needs a render target set. The first call opens the scene; the second
             // finds the set in place and skips BeginScene, so the count covers SetViewport alone.
             ASSERT_TRUE(g->HasRenderTargetSet() || g->BeginScene(0, 0, 1.0f, 0));
             g->SetViewport(viewport);
         },
         7},
        {"SetScissorRect",
         [&](CDX11GraphicsDevice* g) {
             ASSERT_TRUE(g->HasRenderTargetSet() || g->BeginScene(0, 0, 1.0f, 0));
             g->SetScissorRect(scissor);
         },
         5},
        {"DrawLine2D", [](CDX11GraphicsDevice* g) { g->DrawLine2D(0, 0, 1, 1, 0, 0); }, 7},
    };
    for (const auto& c : cases) {
        // gtest has already called SetUp once, hence the order: tear down, then set up. Each case
        // starts with fresh caches, and the last device is left for gtest's own TearDown.
        TearDown();
        SetUp();
        c.action(gfx);
        // Taken after the first call, so that just the repeat is measured. The pointer difference
        // below is in words, not bytes.
        const std::uint32_t* from = gfx->m_write;
        c.action(gfx);
        EXPECT_EQ(static_cast<std::size_t>(gfx->m_write - from), c.secondWords) << c.name;
    }
}

// Three calls give two commands. The second repeats stream, stride 16 and offset 0 and is dropped;
// the third differs in the offset alone and must be recorded, or later draws would read from the
// old offset.
TEST_F(GfxRecord, VertexStreamRebindsWhenOnlyTheOffsetChanges) {
    CDX11VertexStream stream;
    const std::uint32_t* from = gfx->m_write;
    gfx->SetVertexStream(2, &stream, 16, 0);
    gfx->SetVertexStream(2, &stream, 16, 0);
    gfx->SetVertexStream(2, &stream, 16, 64);
    const auto commands = RecordedSince(from);
    ASSERT_EQ(commands.size(), 2u);
    // Word 0 is the header and word 1 the offset, here the new 64.
    EXPECT_EQ(commands[1].words[1], 64u);
    EXPECT_EQ(commands[0].words[0] & (1u << 21), 0u) << "a per-vertex stream";
}

// The order of the six commands is part of the check. The list depends on the states a new device
// starts with, so changing those initial states changes what is expected here.
TEST_F(GfxRecord, DefaultRenderStatesInOrderThenNothing) {
    const std::uint32_t* from = gfx->m_write;
    gfx->SetDefaultRenderStates();
    // From the initial states: blending on, the default blend word for all targets,
    // the alpha function, the depth function, cull none, the 2D pixel shader.
    EXPECT_EQ(OpsOf(RecordedSince(from)),
              (std::vector<std::uint32_t>{kGfxSetBlendEnable, kGfxSetBlendFunc, kGfxSetAlphaFunc, kGfxSetDepthFunc,
                                          kGfxSetCullMode, kGfxSet2DPixelShader}));
    const auto commands = RecordedSince(from);
    EXPECT_EQ(commands[0].words[0], 0x0100000Bu);
    // Bits 16 to 23 of the header are all set, eight bits for eight targets, so one command with
    // one blend word serves them all.
    EXPECT_EQ(commands[1].words, (std::vector<std::uint32_t>{0x00FF000Au, 0x00554400u}));
    EXPECT_EQ(commands[2].words[0], 0x64040018u);
    EXPECT_EQ(commands[5].words[0], 0x00040046u);
    // The device keeps its own blend word per target, and the single command has to update all
    // eight entries.
    for (std::uint32_t t = 0; t < 8; ++t) EXPECT_EQ(gfx->m_states.blendWord[t], 0x00554400u);
    from = gfx->m_write;
    gfx->SetDefaultRenderStates();
    EXPECT_EQ(gfx->m_write, from);
}

// Three outcomes: with a set pushed, the call returns false and records nothing; with a shader and
// a stream bound, it returns true and records one command for each; with nothing bound, it returns
// true and records nothing. A true result therefore does not mean that commands were added.
TEST_F(GfxRecord, UnbindAllShadersRefusesWhileASetIsPushedAndClearsOnlyWhatIsBound) {
    CDX11VertexStream stream;
    gfx->SetGeometryShader(kGeometryShader);
    gfx->SetVertexStream(5, &stream, 12, 0);
    ASSERT_TRUE(gfx->BeginScene(0, 0, 1.0f, 0));
    const std::uint32_t* from = gfx->m_write;
    EXPECT_FALSE(gfx->UnbindAllShaders());
    EXPECT_EQ(gfx->m_write, from);
    gfx->EndScene(0); // forgets every binding, as replay does
    // EndScene dropped the bindings made above, so they are made again. Without this there would
    // be nothing left to unbind and the list would be empty.
    gfx->SetGeometryShader(kGeometryShader);
    gfx->SetVertexStream(5, &stream, 12, 0);
    from = gfx->m_write;
    EXPECT_TRUE(gfx->UnbindAllShaders());
    const auto commands = RecordedSince(from);
    EXPECT_EQ(OpsOf(commands), (std::vector<std::uint32_t>{kGfxSetGeometryShader, kGfxSetVertexStream}));
    // The upper half of the header is the stream slot, 5, and the zero words after it are the
    // empty binding. Slots that hold nothing get no command.
    EXPECT_EQ(commands[1].words, (std::vector<std::uint32_t>{0x00050028u, 0, 0, 0}));
    from = gfx->m_write;
    EXPECT_TRUE(gfx->UnbindAllShaders());
    EXPECT_EQ(gfx->m_write, from);
}

// Direct3D 11 does not let a resource be a render target and a shader input at the same time, so
// the device has to drop texture bindings when their surface becomes a target. Here the scene is
// entry 0, outer entry 1 and inner entry 2, and the pop makes outer current again.
TEST_F(GfxRecord, PopUnbindsTheTexturesOfTheSetThatBecomesCurrent) {
    CDX11Surface outer, inner;
    MakeSurface(outer, false);
    MakeSurface(inner, false);
    S_TEXTURE_BINDING outerTexture, innerTexture;
    // The shared resource is what ties a texture to its surface. The view addresses are arbitrary,
    // but distinct so that the checks can tell the two textures apart.
    outerTexture.m_resource = outer.m_resource;
    outerTexture.m_views[0] = reinterpret_cast<plat::GpuShaderView*>(std::uintptr_t{0x10});
    innerTexture.m_resource = inner.m_resource;
    innerTexture.m_views[0] = reinterpret_cast<plat::GpuShaderView*>(std::uintptr_t{0x20});
    ASSERT_TRUE(gfx->BeginScene(0, 0, 1.0f, 0));
    CDX11Surface* outerSet[1] = {&outer};
    CDX11Surface* innerSet[1] = {&inner};
    ASSERT_TRUE(gfx->PushRenderTargets(outerSet, 1, 1, 0, 0));
    ASSERT_TRUE(gfx->PushRenderTargets(innerSet, 1, 1, 0, 0));
    gfx->BindTextureCached(4, 0, &outerTexture);
    gfx->BindTextureCached(0, 3, &innerTexture);
    const std::uint32_t* from = gfx->m_write;
    gfx->PopRenderTargets(0);
    const auto commands = RecordedSince(from);
    // The unbinding must come before the pop in the list, because the pop is what turns outer back
    // into a target.
    ASSERT_EQ(OpsOf(commands), (std::vector<std::uint32_t>{kGfxSetTexture, kGfxPopRenderTargets}));
    // The upper half of the header is 4, the first argument of the bind that is undone. The
    // command then carries the key for no sampler and a null view.
    EXPECT_EQ(commands[0].words[0], 0x0004001Eu);
    EXPECT_EQ(commands[0].Operand64(1), kNoSamplerKey);
    EXPECT_EQ(commands[0].Operand64(3), 0u);
    EXPECT_EQ(gfx->m_views[0][3], innerTexture.m_views[0]) << "the popped set's textures stay bound";
    // Pushing a surface whose texture is bound unbinds it first.
    from = gfx->m_write;
    ASSERT_TRUE(gfx->PushRenderTargets(innerSet, 1, 1, 0, 0));
    // Here the unbinding command follows the push in the list, the reverse of the order used by
    // the pop.
    EXPECT_EQ(OpsOf(RecordedSince(from)), (std::vector<std::uint32_t>{kGfxPushRenderTargets, kGfxSetTexture}));
    gfx->PopRenderTargets(0);
    gfx->PopRenderTargets(0);
    gfx->EndScene(0);
}

TEST_F(GfxRecord, OperationsThatNeedASetDoNothingWithoutOne) {
    const S_VIEWPORT viewport = {8, 8, 0, 0, 0.0f, 1.0f};
    const std::int32_t scissor[4] = {0, 0, 4, 4};
    const std::uint32_t* from = gfx->m_write;
    gfx->SetViewport(viewport);
    gfx->SetScissorRect(scissor);
    gfx->PopRenderTargets(0);
    gfx->CopySurfaceRect(0, nullptr, &backBuffer, nullptr);
    EXPECT_FALSE(gfx->PushRenderTargets(nullptr, 1, 1, 0, 0)) << "a null entry with no set to take it from";
    EXPECT_EQ(gfx->m_write, from);
    EXPECT_FALSE(gfx->HasRenderTargetSet());
    // EndScene skips only the pop.
    gfx->EndScene(0);
    EXPECT_EQ(OpsOf(RecordedSince(from)), (std::vector<std::uint32_t>{kGfxEndScene, kGfxRestoreState}));
    // A set of one surface: colour 1 does not exist.
    ASSERT_TRUE(gfx->BeginScene(0, 0, 1.0f, 0));
    from = gfx->m_write;
    gfx->CopySurfaceRect(1, nullptr, &backBuffer, nullptr);
    EXPECT_EQ(gfx->m_write, from);
    gfx->CopySurfaceRect(0, nullptr, &backBuffer, nullptr);
    const auto copy = RecordedSince(from);
    ASSERT_EQ(copy.size(), 1u);
    // Null rectangles become the full 16 x 16 surface: after the header, words 1 to 8 hold two
    // rectangles, each 0, 0, 16, 16.
    EXPECT_EQ(std::vector<std::uint32_t>(copy[0].words.begin() + 1, copy[0].words.begin() + 9),
              (std::vector<std::uint32_t>{0, 0, 16, 16, 0, 0, 16, 16}));
}

TEST_F(GfxRecord, MismatchedOrOverfullSetsAreRefusedWithNothingRecorded) {
    CDX11Surface small;
    MakeSurface(small, false, 8);
    ASSERT_TRUE(gfx->BeginScene(0, 0, 1.0f, 0));
    CDX11Surface* mixed[2] = {&backBuffer, &small};
    const std::uint32_t* from = gfx->m_write;
    // The back buffer is 16 x 16 and small is 8 x 8, so the two colours disagree. The next call
    // passes mixed + 1, a list holding small alone, whose size disagrees with the depth surface
    // instead.
    EXPECT_FALSE(gfx->PushRenderTargets(mixed, 2, 1, 0, 0));
    EXPECT_FALSE(gfx->PushRenderTargetsWithDepth(mixed + 1, &backDepth, 1, 1, 0, 0, 1.0f, 0));
    EXPECT_EQ(gfx->m_write, from);
    // The scene holds entry 0; entries 1-31 fit, the 33rd push is refused.
    CDX11Surface* one[1] = {&backBuffer};
    for (int i = 1; i < 32; ++i) ASSERT_TRUE(gfx->PushRenderTargets(one, 1, 1, 0, 0)) << i;
    EXPECT_FALSE(gfx->PushRenderTargets(one, 1, 1, 0, 0));
    // The refused push leaves the index at 31, the last of 32 entries, and the top set stays
    // readable. Slot 1 gives null because that set has one colour.
    EXPECT_EQ(gfx->m_rtIndex, 31);
    EXPECT_EQ(gfx->GetRenderTarget(0), &backBuffer);
    EXPECT_EQ(gfx->GetRenderTarget(1), nullptr);
}

// Which depth a push carries: the one named, the current set's when the depth push names
// none, and none at all from the plain push, even over a set that has one.
TEST_F(GfxRecord, APushWithoutANamedDepthKeepsTheCurrentOnesAndThePlainPushHasNone) {
    CDX11Surface colour, depth, small;
    MakeSurface(colour, false);
    MakeSurface(depth, true);
    MakeSurface(small, false, 8);
    CDX11Surface* one[1] = {&colour};
    CDX11Surface* smallSet[1] = {&small};
    ASSERT_TRUE(gfx->BeginScene(0, 0, 1.0f, 0));
    const struct {
        const char* name;
        std::function<bool()> push;
        // The depth expected both in the new stack entry and in the recorded push command.
        CDX11Surface* depth;
    } cases[] = {
        {"depth named", [&] { return gfx->PushRenderTargetsWithDepth(one, &depth, 1, 1, 0, 0, 1.0f, 0); }, &depth},
        {"depth push naming none", [&] { return gfx->PushRenderTargetsWithDepth(one, nullptr, 1, 1, 0, 0, 1.0f, 0); },
         &backDepth},
        {"plain push", [&] { return gfx->PushRenderTargets(one, 1, 1, 0, 0); }, nullptr},
        {"plain push of another size", [&] { return gfx->PushRenderTargets(smallSet, 1, 1, 0, 0); }, nullptr},
    };
    for (const auto& c : cases) {
        const std::uint32_t* from = gfx->m_write;
        ASSERT_TRUE(c.push()) << c.name;
        EXPECT_EQ(gfx->CurrentEntry()->depth, c.depth) << c.name;
        const auto commands = RecordedSince(from);
        ASSERT_FALSE(commands.empty()) << c.name;
        // The command carries the depth pointer as a 64-bit operand at word 4; a set without depth
        // has zero there.
        EXPECT_EQ(commands[0].Operand64(4), reinterpret_cast<std::uintptr_t>(c.depth)) << c.name;
        // Returns to the scene's set before the next case. Otherwise the push that names no depth
        // would take over the depth of the case before it instead of backDepth.
        gfx->PopRenderTargets(0);
    }
    // The current set's depth does not fit a smaller target: only the plain push takes it.
    EXPECT_FALSE(gfx->PushRenderTargetsWithDepth(smallSet, nullptr, 1, 1, 0, 0, 1.0f, 0));
    // Over a set without depth the depth push naming none has none either.
    ASSERT_TRUE(gfx->PushRenderTargets(one, 1, 1, 0, 0));
    ASSERT_TRUE(gfx->PushRenderTargetsWithDepth(nullptr, nullptr, 1, 1, 0, 0, 1.0f, 0));
    EXPECT_EQ(gfx->CurrentEntry()->depth, nullptr);
    EXPECT_EQ(gfx->GetRenderTarget(0), &colour) << "a null entry keeps the current set's colour";
    gfx->PopRenderTargets(0);
    gfx->PopRenderTargets(0);
    gfx->EndScene(0);
}

// Asking for a format kind other than the texture's own makes a view on demand, kept in the
// binding as m_altView with its kind in m_altKind. Recorded commands hold the bare view pointer,
// so a replaced view cannot be released at once and waits for the next frame start.
TEST_F(GfxRecord, OtherFormatViewsAreNeverSkippedAndOutliveTheFrame) {
    const S_VIEW_FORMAT_PAIR formats[3] = {{plat::GpuFormat::R8G8B8A8Unorm, plat::GpuFormat::R8G8B8A8UnormSrgb},
                                           {plat::GpuFormat::R8G8B8A8Unorm, plat::GpuFormat::Unknown},
                                           {plat::GpuFormat::Unknown, plat::GpuFormat::Unknown}};
    gfx->SetViewFormatTable(formats, 3);
    plat::GpuTexture2DDesc desc{16, 16, 1, 1, plat::GpuFormat::R8G8B8A8Typeless, {1, 0}, plat::kUsageDefault,
                                plat::kBindShaderResource, 0, 0};
    plat::GpuTexture2D* resource = nullptr;
    ASSERT_EQ(gpu->CreateTexture2D(desc, nullptr, &resource), plat::kGpuOk);
    S_TEXTURE_BINDING texture;
    texture.m_resource = resource;
    // Kind 3 lies outside kinds 0 to 2, which the calls below ask for, so each of them takes the
    // other-format path.
    texture.m_packed = 3 | (1u << 10); // format kind 3, one mip
    texture.m_samplerWord = 0x0111;
    const std::uint32_t* from = gfx->m_write;
    gfx->SetTexture(4, 1, &texture, 0);
    gfx->SetTexture(4, 1, &texture, 0);
    ASSERT_NE(texture.m_altView, nullptr);
    plat::GpuShaderView* first = texture.m_altView;
    EXPECT_EQ(texture.m_altKind, 0);
    auto commands = RecordedSince(from);
    ASSERT_EQ(commands.size(), 2u) << "the other-format path is never skipped";
    EXPECT_EQ(commands[1].Operand64(3), reinterpret_cast<std::uintptr_t>(first));
    EXPECT_EQ(gfx->m_views[4][1], nullptr) << "and leaves the caches alone";
    // A third format replaces the view; the old one lives until the next frame starts.
    const int liveBefore = gpu->LiveObjects();
    gfx->SetTexture(4, 1, &texture, 1);
    EXPECT_NE(texture.m_altView, first);
    EXPECT_EQ(texture.m_altKind, 1);
    EXPECT_EQ(gpu->LiveObjects(), liveBefore + 1);
    // A kind without a format records nothing and leaves no alternate view.
    from = gfx->m_write;
    // Entry 2 of the table is Unknown in both halves, so no view can be made. The old view still
    // leaves the binding, so it cannot be taken for a view of this kind later.
    gfx->SetTexture(4, 1, &texture, 2);
    EXPECT_EQ(gfx->m_write, from);
    EXPECT_EQ(texture.m_altView, nullptr);
    EXPECT_EQ(texture.m_altKind, kNoFormatKind);
    gfx->SubmitFrame(nullptr);
    EXPECT_EQ(gpu->LiveObjects(), liveBefore - 1) << "both replaced views released at the frame start";
    resource->Release();
}

} // namespace
} // namespace gfxtest

namespace gfxtest {
namespace {

// Appends each piece in the order it arrives, so the data may come in one call or row by row.
// Write always reports success, so a failing sink is not exercised here.
struct GfxBytesSink : fzgl::IGfxOutputStream {
    bool Write(const void* bytes, std::uint64_t size) override {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        data.insert(data.end(), b, b + size);
        return true;
    }
    std::vector<std::uint8_t> data;
};

// A row of the 16 x 16 target is 16 * 4 = 64 bytes. Asking for 72 gives those 64 and 8 zeros, 1152
// bytes in all; asking for 8 gives the first two texels of each row, 128 in all.
TEST_F(GfxRecord, ReadBackCutsOrPadsEachRow) {
    for (std::uint32_t displayLists : {8u, 0u}) { // without queries the list is ended by a kick
        // The device from the fixture's own SetUp has to go first, as the parameters are applied
        // when a device is set up.
        TearDown();
        GfxParams params;
        params.displayLists = displayLists;
        SetUpWith(params);
        std::vector<std::uint8_t> texels(16 * 16 * 4);
        // Steps of 7 make neighbouring bytes differ, and each row starts 64 * 7 = 448, or 192
        // modulo 256, after the one before, so a wrong row pitch shows up.
        for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint8_t>(i * 7 + 1);
        immediate->UpdateSubresource(backBuffer.m_resource, 0, nullptr, texels.data(), 64, 0);
        ASSERT_TRUE(gfx->BeginScene(0, 0, 1.0f, 0));
        const struct {
            std::uint32_t rowBytes;
        } cases[] = {{72}, {8}};
        for (const auto& c : cases) {
            GfxBytesSink sink;
            ASSERT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, c.rowBytes), std::uint64_t{c.rowBytes} * 16) << c.rowBytes;
            ASSERT_EQ(sink.data.size(), std::size_t{c.rowBytes} * 16);
            for (std::uint32_t y = 0; y < 16; ++y) {
                for (std::uint32_t x = 0; x < c.rowBytes; ++x) {
                    const std::uint8_t expected = x < 64 ? texels[y * 64 + x] : 0;
                    ASSERT_EQ(sink.data[y * c.rowBytes + x], expected) << c.rowBytes << " row " << y << " byte " << x;
                }
            }
        }
        GfxBytesSink none;
        // The scene's set has colour 0 alone, so index 1 gives a byte count of 0 and leaves the
        // sink empty.
        EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(none, 1, 64), 0u);
        EXPECT_TRUE(none.data.empty());
    }
}

} // namespace
} // namespace gfxtest
