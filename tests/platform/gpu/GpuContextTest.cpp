/*
 * Tests graphics contexts against a recording null backend: binding conflicts, clears, copies,
 * updates, maps, command lists, queries, markers and use from two threads. Calls on the immediate
 * context are carried out directly, while calls on a deferred context are recorded, closed into a
 * list by FinishCommandList and take effect when the immediate context executes that list. Results
 * are read from the bound state, the bytes of a resource, or the backend's trace and draw records.
 * Many refused calls return nothing, so the tests find them through DroppedCalls.
 */
#include "GpuTestDevice.h"

#include <thread>

namespace gputest {
namespace {

using GpuContextTest = GpuFixture;

// One texture with a view for reading and a view for writing, so a test can bind the same resource
// both ways and provoke a conflict.
struct ColourTarget {
    GpuTexture2D* texture;
    GpuShaderView* read;
    GpuTargetView* write;
};

class GpuBindingTest : public GpuFixture {
protected:
    // Targets bound together must agree in size, so the size is a parameter for the test that
    // needs two that differ.
    ColourTarget Target(std::uint32_t size = 4) {
        GpuTexture2D* t = Texture(Tex2D(size, size, GpuFormat::R8G8B8A8Unorm, kBindShaderResource | kBindRenderTarget));
        return {t, ShaderView(t), TargetView(t)};
    }
};

TEST_F(GpuBindingTest, BindingForOutputUnbindsEveryShaderViewOfTheResource) {
    ColourTarget a = Target(), b = Target();
    immediate->SetShaderViews(ShaderStage::kPixel, 3, 1, &a.read);
    immediate->SetShaderViews(ShaderStage::kVertex, 0, 1, &a.read);
    immediate->SetShaderViews(ShaderStage::kPixel, 4, 1, &b.read);
    // The new output wins over existing inputs: the views of this texture leave both the pixel and
    // the vertex stage.
    immediate->SetRenderTargets(1, &a.write, nullptr);
    const GpuPipelineState& s = immediate->State();
    // The stages array is indexed by shader stage; in these tests vertex is 0, pixel is 4 and
    // compute is 5.
    EXPECT_EQ(s.stages[4].views[3], nullptr);
    EXPECT_EQ(s.stages[0].views[0], nullptr);
    EXPECT_EQ(s.stages[4].views[4], b.read); // another resource stays bound
    // A view of a resource bound for output binds as empty.
    immediate->SetShaderViews(ShaderStage::kPixel, 5, 1, &a.read);
    EXPECT_EQ(s.stages[4].views[5], nullptr);
    // Replacing the target has two effects: the first texture may be read again, and the second
    // one's view is pushed out of slot 4.
    immediate->SetRenderTargets(1, &b.write, nullptr);
    immediate->SetShaderViews(ShaderStage::kPixel, 5, 1, &a.read);
    EXPECT_EQ(s.stages[4].views[5], a.read);
    EXPECT_EQ(s.stages[4].views[4], nullptr);
    // The trace keeps the call as the caller made it.
    const std::vector<GpuCall> trace = null->TraceOf(immediate->Id());
    // Index 4 is the fifth call: three view bindings, one target binding, then the binding to slot
    // 5. The trace names the view although the state recorded an empty slot.
    EXPECT_EQ(trace[4].op, GpuOp::SetShaderViews);
    EXPECT_EQ(trace[4].objects[0], a.read);
}

// The unbinding reaches high slots, and slots and outputs the state got back whole when
// a list ran with the immediate context's state kept.
TEST_F(GpuBindingTest, BindingForOutputUnbindsHighSlotsAndRestoredOnes) {
    ColourTarget a = Target();
    GpuBuffer* vb = Buffer(64, kUsageDefault, kBindVertexBuffer | kBindStreamOutput);
    const std::uint32_t stride = 16, offset = 0;
    GpuContext* deferred = Deferred();
    GpuCommandList* list = nullptr;
    // An empty list. Executed with the state kept, it does nothing but save the immediate
    // context's bindings and give them back.
    ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
    for (const bool throughAList : {false, true}) {
        SCOPED_TRACE(throughAList);
        immediate->ClearState();
        // The last slot of its kind, as is the vertex buffer slot below, so a search that stops
        // short of the end would leave the view bound and fail.
        immediate->SetShaderViews(ShaderStage::kCompute, kMaxShaderViews - 1, 1, &a.read);
        immediate->SetVertexBuffers(kMaxVertexBuffers - 1, 1, &vb, &stride, &offset);
        // On the second pass the inputs are bound by the restore rather than by a direct call, and
        // the conflict search has to find them all the same.
        if (throughAList) immediate->ExecuteCommandList(list, true);
        immediate->SetRenderTargets(1, &a.write, nullptr);
        immediate->SetStreamOutTargets(1, &vb, &offset);
        EXPECT_EQ(immediate->State().stages[5].views[kMaxShaderViews - 1], nullptr);
        EXPECT_EQ(immediate->State().vertexBuffers[kMaxVertexBuffers - 1], nullptr);
        // The outputs come back with the kept state, and still keep their views out.
        immediate->ExecuteCommandList(list, true);
        // Reading is asked for after the restore, so an empty slot here shows that the restored
        // target still counts as an output.
        immediate->SetShaderViews(ShaderStage::kPixel, 0, 1, &a.read);
        EXPECT_EQ(immediate->State().stages[4].views[0], nullptr);
    }
    list->Release();
}

TEST_F(GpuBindingTest, OtherOutputsUnbindTheirInputsToo) {
    GpuBuffer* so = Buffer(64, kUsageDefault, kBindVertexBuffer | kBindStreamOutput);
    const std::uint32_t stride = 16, offset = 0;
    immediate->SetVertexBuffers(2, 1, &so, &stride, &offset);
    // The same rule for buffers: becoming a stream output takes the buffer out of its vertex slot.
    immediate->SetStreamOutTargets(1, &so, &offset);
    EXPECT_EQ(immediate->State().vertexBuffers[2], nullptr);
    immediate->SetVertexBuffers(2, 1, &so, &stride, &offset); // still an output: binds empty
    EXPECT_EQ(immediate->State().vertexBuffers[2], nullptr);

    GpuTexture2D* t = Texture(Tex2D(8, 8, GpuFormat::R32Float, kBindShaderResource | kBindUnorderedAccess));
    GpuShaderView* read = ShaderView(t);
    GpuUnorderedView* write = nullptr;
    ASSERT_EQ(device->CreateUnorderedView(t, nullptr, &write), kGpuOk);
    Keep(write);
    immediate->SetShaderViews(ShaderStage::kCompute, 0, 1, &read);
    immediate->SetComputeUnorderedViews(0, 1, &write);
    EXPECT_EQ(immediate->State().stages[5].views[0], nullptr);
    // The write view itself stays bound; the read view is the one that gives way.
    EXPECT_EQ(immediate->State().computeUnordered[0], write);

    GpuTexture2D* depth = Texture(Tex2D(4, 4, GpuFormat::R24G8Typeless, kBindShaderResource | kBindDepthStencil));
    // The depth view and the shader view use different formats of one typeless texture. The
    // conflict goes by the resource behind the views, not by their formats.
    GpuViewDesc dv{GpuFormat::D24UnormS8Uint, 3};
    GpuViewDesc sv{GpuFormat::R24UnormX8Typeless, 4, 0, kAllMips};
    GpuDepthView* dsv = DepthView(depth, &dv);
    GpuShaderView* srv = ShaderView(depth, &sv);
    immediate->SetShaderViews(ShaderStage::kPixel, 0, 1, &srv);
    // No colour target is passed, so the depth view alone has to cause the unbinding.
    immediate->SetRenderTargets(0, nullptr, dsv);
    EXPECT_EQ(immediate->State().stages[4].views[0], nullptr);
}

TEST_F(GpuBindingTest, TargetsOfDifferentSizesAreRefused) {
    ColourTarget a = Target(4), b = Target(8);
    GpuTargetView* both[] = {a.write, b.write};
    immediate->SetRenderTargets(2, both, nullptr);
    // The call is refused as a whole: the first target would be valid alone, yet it is not bound
    // either.
    EXPECT_EQ(immediate->State().targets[0], nullptr);
    EXPECT_EQ(immediate->DroppedCalls(), 1);
}

TEST_F(GpuContextTest, ClearsActOnTheBytesOfTheViewedSubresourcesOnly) {
    // Two mips and two slices give four subresources, so a clear that hits the wrong one can be
    // seen.
    GpuTexture2D* t = Texture(Tex2D(4, 4, GpuFormat::R8G8B8A8Typeless, kBindShaderResource | kBindRenderTarget, 2, 2));
    GpuViewDesc slice1mip1{GpuFormat::R8G8B8A8UnormSrgb, 5, 1, 0, 1, 1};
    GpuTargetView* rtv = TargetView(t, &slice1mip1);
    const float colour[4] = {0.5f, 0.0f, 1.0f, 1.0f};
    immediate->ClearTargetView(rtv, colour);
    // Subresource = slice x mips + mip = 3; others untouched.
    EXPECT_EQ(BytesOf(t, 3), (std::vector<std::uint8_t>{188, 0, 255, 255, 188, 0, 255, 255, 188, 0, 255, 255,
                                                         188, 0, 255, 255}));
    // Subresource 1 is the 2 x 2 mip of slice 0 (16 bytes) and subresource 2 the 4 x 4 mip of
    // slice 1 (64 bytes).
    EXPECT_EQ(BytesOf(t, 1), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(BytesOf(t, 2), std::vector<std::uint8_t>(64, 0));

    GpuTexture2D* d = Texture(Tex2D(2, 1, GpuFormat::D24UnormS8Uint, kBindDepthStencil));
    GpuDepthView* dsv = DepthView(d);
    immediate->ClearDepthView(dsv, kClearDepth | kClearStencil, 1.0f, 0x5A);
    immediate->ClearDepthView(dsv, kClearDepth, 0.0f, 0); // depth only: the stencil stays
    // Each element holds depth in its low three bytes and stencil in the fourth. The first clear
    // set the depth bytes to 0xFF, so zeros prove the second clear ran, and 0x5A proves it spared
    // the stencil.
    EXPECT_EQ(BytesOf(d), (std::vector<std::uint8_t>{0, 0, 0, 0x5A, 0, 0, 0, 0x5A}));
    immediate->ClearDepthView(dsv, kClearDepth, 1.5f, 0); // outside 0..1: refused
    EXPECT_EQ(immediate->DroppedCalls(), 1);
}

// The backend keeps a whole clear unwritten until the bytes are read or partly written;
// whatever comes after it must still see exactly what the writes in order left.
TEST_F(GpuContextTest, ClearsReadAsWrittenThroughLaterUpdatesCopiesAndMaps) {
    using Bytes = std::vector<std::uint8_t>;
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    const Bytes r{255, 0, 0, 255}, b{0, 0, 255, 255};
    // Joins pixels in memory order; for the 2 x 2 textures here that is upper left, upper right,
    // lower left, lower right.
    const auto pixels = [](std::initializer_list<Bytes> each) {
        Bytes out;
        for (const Bytes& p : each) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const GpuTexture2DDesc colour = Tex2D(2, 2, GpuFormat::R8G8B8A8Unorm, kBindShaderResource | kBindRenderTarget);
    GpuTexture2D* a = Texture(colour);
    GpuTexture2D* c = Texture(colour);
    GpuTargetView* aw = TargetView(a);

    immediate->ClearTargetView(aw, red);
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    // A box gives left, top, front, then right, bottom, back, with the last three exclusive. This
    // one covers the single pixel (1,1).
    const GpuBox lowerRight{1, 1, 0, 2, 2, 1};
    // A partial write over a pending clear: the three pixels outside the box must still come out
    // red.
    immediate->UpdateSubresource(a, 0, &lowerRight, pixel, 4, 4);
    EXPECT_EQ(BytesOf(a), pixels({r, r, r, {1, 2, 3, 4}}));

    // A whole copy takes the clear as it was; clearing the source again leaves it.
    immediate->ClearTargetView(aw, blue);
    immediate->CopyResource(c, a);
    // The copy must own its blue by now; if it merely referred to the source's clear, it would
    // turn red here.
    immediate->ClearTargetView(aw, red);
    EXPECT_EQ(BytesOf(c), pixels({b, b, b, b}));
    const GpuBox leftColumn{0, 0, 0, 1, 2, 1};
    // The red left column lands at x = 1, the right column of the copy, so the pixels at index 1
    // and 3 change and 0 and 2 stay blue.
    immediate->CopySubresourceRegion(c, 0, 1, 0, 0, a, 0, &leftColumn);
    EXPECT_EQ(BytesOf(c), pixels({b, r, b, r}));
    // A null box means the whole subresource.
    immediate->CopySubresourceRegion(c, 0, 0, 0, 0, a, 0, nullptr);
    EXPECT_EQ(BytesOf(c), pixels({r, r, r, r}));

    // Read back through a staging copy and a map.
    immediate->ClearTargetView(aw, blue);
    GpuTexture2D* staging = Staging(2, 2, GpuFormat::R8G8B8A8Unorm);
    // The staging copy receives a clear that has not been written out yet, and the map must still
    // show its bytes.
    immediate->CopyResource(staging, a);
    GpuMapped mapped{};
    ASSERT_EQ(immediate->Map(staging, 0, GpuMap::Read, 0, &mapped), kGpuOk);
    const auto* read = static_cast<const std::uint8_t*>(mapped.data);
    EXPECT_EQ(Bytes(read, read + 16), pixels({b, b, b, b}));
    immediate->Unmap(staging, 0);

    // Clears of part of each element: stencil alone, then depth alone, from the zeros a
    // resource starts as.
    GpuTexture2D* d = Texture(Tex2D(2, 1, GpuFormat::D32FloatS8X24Uint, kBindDepthStencil));
    GpuDepthView* dsv = DepthView(d);
    immediate->ClearDepthView(dsv, kClearStencil, 0.0f, 7);
    // An element takes eight bytes: four of float depth, one of stencil and three unused. The
    // stencil value 7 therefore sits at offsets 4 and 12.
    EXPECT_EQ(BytesOf(d), (Bytes{0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}));
    immediate->ClearDepthView(dsv, kClearDepth, 1.0f, 0);
    // 1.0f is 0x3F800000, stored low byte first as 00 00 80 3F. The 7 from the earlier clear must
    // survive.
    EXPECT_EQ(BytesOf(d), (Bytes{0, 0, 0x80, 0x3F, 7, 0, 0, 0, 0, 0, 0x80, 0x3F, 7, 0, 0, 0}));
}

TEST_F(GpuContextTest, RegionCopiesMoveBytesAndBadBoxesAreDroppedWhole) {
    std::uint8_t pixels[4 * 4 * 4];
    // Each byte holds its own offset, so a copied byte tells where it came from. A row is 4 pixels
    // x 4 bytes = 16 bytes.
    for (int i = 0; i < 64; ++i) pixels[i] = static_cast<std::uint8_t>(i);
    const GpuSubresourceData init{pixels, 16, 64};
    GpuTexture2D* src = Texture(Tex2D(4, 4, GpuFormat::R8G8B8A8Unorm, kBindShaderResource), &init);
    GpuTexture2D* dst = Texture(Tex2D(4, 4, GpuFormat::R8G8B8A8Typeless, kBindShaderResource));
    const GpuBox box{1, 2, 0, 3, 4, 1}; // pixels (1,2)-(2,3)
    immediate->CopySubresourceRegion(dst, 0, 2, 0, 0, src, 0, &box);
    const std::vector<std::uint8_t> out = BytesOf(dst);
    // Destination row 0, pixels 2-3 = source row 2, pixels 1-2 (bytes 36..43).
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 8, out.begin() + 16),
              std::vector<std::uint8_t>(pixels + 36, pixels + 44));
    // The second copied row: destination row 1, pixel 2 starts at 16 + 8 = 24, and source row 3,
    // pixel 1 at 3 x 16 + 4 = 52.
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 24, out.begin() + 32),
              std::vector<std::uint8_t>(pixels + 52, pixels + 60));
    EXPECT_EQ(out[0], 0);

    // Four bytes per pixel, like the source, so the refusal of this copy rests on the format
    // family and not on the size.
    GpuTexture2D* other = Texture(Tex2D(4, 4, GpuFormat::R32Float, kBindShaderResource));
    GpuTexture2D* small = Texture(Tex2D(2, 2, GpuFormat::R8G8B8A8Unorm, kBindShaderResource));
    // One refused region copy: the destination, the offset in it and the source box. The text
    // names the failing case in the test output.
    struct BadCopy {
        const char* what;
        GpuResource* dst;
        std::uint32_t x, y;
        GpuBox box;
    } const bad[] = {
        {"box beyond the source", dst, 0, 0, {2, 0, 0, 5, 1, 1}},
        {"box upside down", dst, 0, 0, {2, 2, 0, 1, 3, 1}},
        {"empty box", dst, 0, 0, {1, 1, 0, 1, 2, 1}},
        {"destination too small", small, 1, 0, {0, 0, 0, 2, 2, 1}},
        {"destination offset past the edge", dst, 4, 0, {0, 0, 0, 1, 1, 1}},
        {"another format family", other, 0, 0, {0, 0, 0, 1, 1, 1}},
        {"depth beyond a 2D texture", dst, 0, 0, {0, 0, 0, 1, 1, 2}},
    };
    const std::vector<std::uint8_t> before = BytesOf(dst);
    for (const BadCopy& c : bad) {
        // The count is taken afresh for each case, so one wrong result does not spill over into
        // the cases after it.
        const int dropped = immediate->DroppedCalls();
        immediate->CopySubresourceRegion(c.dst, 0, c.x, c.y, 0, src, 0, &c.box);
        EXPECT_EQ(immediate->DroppedCalls(), dropped + 1) << c.what;
    }
    // Refused means nothing was written at all: a copy that was merely cut to fit would have
    // changed these bytes.
    EXPECT_EQ(BytesOf(dst), before);
    EXPECT_EQ(BytesOf(small), std::vector<std::uint8_t>(16, 0));
    immediate->CopySubresourceRegion(dst, 0, 0, 0, 0, src, 1, nullptr); // no such subresource
    immediate->CopySubresourceRegion(dst, 0, 0, 0, 0, dst, 0, nullptr); // onto itself
    EXPECT_EQ(BytesOf(dst), before);
}

TEST_F(GpuContextTest, BlockCompressedCopiesMoveWholeBlocks) {
    // This format stores 4 x 4 pixels in a 16-byte block, so an 8 x 8 texture is 2 x 2 blocks, or
    // 64 bytes with 32 per block row. The mips of 4, 2 and 1 pixels take one block each.
    std::uint8_t blocks[2 * 2 * 16];
    for (int i = 0; i < 64; ++i) blocks[i] = static_cast<std::uint8_t>(100 + i);
    const GpuSubresourceData init[] = {{blocks, 32, 64}, {blocks, 16, 16}, {blocks, 16, 16}, {blocks, 16, 16}};
    GpuTexture2D* src = Texture(Tex2D(8, 8, GpuFormat::Bc3Unorm, kBindShaderResource, 4), init);
    GpuTexture2D* dst = Texture(Tex2D(8, 8, GpuFormat::Bc3Typeless, kBindShaderResource, 4));
    const GpuBox lowerRight{4, 4, 0, 8, 8, 1};
    immediate->CopySubresourceRegion(dst, 0, 0, 0, 0, src, 0, &lowerRight);
    const std::vector<std::uint8_t> out = BytesOf(dst);
    // The lower right quarter is the fourth block, bytes 48 to 63, and it arrives as the first
    // block of the destination.
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 16),
              std::vector<std::uint8_t>(blocks + 48, blocks + 64));
    // A 2x2 mip is one partial block: its edge counts as aligned.
    const GpuBox wholeMip{0, 0, 0, 2, 2, 1};
    immediate->CopySubresourceRegion(dst, 2, 0, 0, 0, src, 2, &wholeMip);
    EXPECT_EQ(BytesOf(dst, 2), std::vector<std::uint8_t>(blocks, blocks + 16));
    // The box runs from x = 2 to 6 and cuts through two blocks, which cannot be copied in part, so
    // the call is dropped.
    const GpuBox unaligned{2, 0, 0, 6, 4, 1};
    immediate->CopySubresourceRegion(dst, 0, 0, 0, 0, src, 0, &unaligned);
    EXPECT_EQ(immediate->DroppedCalls(), 1);
}

TEST_F(GpuContextTest, UpdatesTakeTheCallersBytesAtTheCall) {
    GpuTexture2D* t = Texture(Tex2D(4, 2, GpuFormat::R8Unorm, kBindShaderResource));
    GpuContext* deferred = Deferred();
    std::uint8_t rows[2][8] = {{1, 2, 3, 0, 0, 0, 0, 0}, {4, 5, 6, 0, 0, 0, 0, 0}};
    // Three pixels wide from x = 1 over both rows. Three bytes are taken from each 8-byte source
    // row, and column 0 keeps its zero, giving 0 1 2 3 and 0 4 5 6.
    const GpuBox box{1, 0, 0, 4, 2, 1};
    deferred->UpdateSubresource(t, 0, &box, rows, 8, 16);
    std::memset(rows, 0xEE, sizeof(rows)); // the caller's buffer is reused at once
    GpuCommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
    immediate->ExecuteCommandList(list, false);
    list->Release();
    EXPECT_EQ(BytesOf(t), (std::vector<std::uint8_t>{0, 1, 2, 3, 0, 4, 5, 6}));

    GpuBuffer* constants = Buffer(32, kUsageDefault, kBindConstantBuffer);
    const std::uint8_t data[32] = {7};
    const GpuBox part{0, 0, 0, 16, 1, 1};
    // A box is refused here even though it fits the buffer; the same update without a box goes
    // through.
    immediate->UpdateSubresource(constants, 0, &part, data, 0, 0); // constant buffers update whole
    immediate->UpdateSubresource(constants, 0, nullptr, data, 0, 0);
    EXPECT_EQ(BytesOf(constants)[0], 7);
    GpuBuffer* dynamic = Buffer(32, kUsageDynamic, kBindVertexBuffer);
    immediate->UpdateSubresource(dynamic, 0, nullptr, data, 0, 0); // dynamic data arrives by maps
    // The box ends at x = 5 in a texture 4 wide.
    const GpuBox outside{0, 0, 0, 5, 1, 1};
    immediate->UpdateSubresource(t, 0, &outside, data, 8, 8);
    // Three refusals: the boxed constant update, the update of the dynamic buffer and the box past
    // the edge.
    EXPECT_EQ(immediate->DroppedCalls(), 3);
}

TEST_F(GpuContextTest, ResolvesMipGenerationAndWholeCopiesCheckTheirResources) {
    GpuTexture2DDesc msDesc = Tex2D(4, 4, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget);
    msDesc.sample = {4, 0};
    GpuTexture2D* ms = Texture(msDesc);
    GpuTexture2D* single = Texture(Tex2D(4, 4, GpuFormat::R8G8B8A8Typeless, kBindShaderResource));
    GpuTexture2D* smaller = Texture(Tex2D(2, 2, GpuFormat::R8G8B8A8Unorm, kBindShaderResource));
    const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    immediate->ClearTargetView(TargetView(ms), grey);
    // The destination is typeless, so the call has to name the format in which the samples are
    // combined.
    immediate->ResolveSubresource(single, 0, ms, 0, GpuFormat::R8G8B8A8Unorm);
    // 0.2 x 255 = 51; all samples hold the same grey, so averaging leaves it unchanged.
    EXPECT_EQ(BytesOf(single)[0], 51);
    immediate->ResolveSubresource(smaller, 0, ms, 0, GpuFormat::R8G8B8A8Unorm); // sizes differ
    immediate->ResolveSubresource(single, 0, smaller, 0, GpuFormat::R8G8B8A8Unorm); // nothing to resolve
    immediate->ResolveSubresource(single, 0, ms, 0, GpuFormat::B8G8R8A8Unorm);  // not a view of either
    EXPECT_EQ(immediate->DroppedCalls(), 3);

    GpuTexture2DDesc mipped = Tex2D(8, 8, GpuFormat::R8G8B8A8Unorm, kBindShaderResource | kBindRenderTarget, 0);
    mipped.miscFlags = kMiscGenerateMips;
    immediate->GenerateMips(ShaderView(Texture(mipped)));
    immediate->GenerateMips(ShaderView(smaller)); // made without mip generation
    // One more than before, so the first of the two mip calls was accepted and the second refused.
    EXPECT_EQ(immediate->DroppedCalls(), 4);

    // 4 x 4 against 2 x 2: a whole copy needs equal sizes and has no box to narrow it.
    immediate->CopyResource(single, smaller);
    immediate->CopyResource(single, ms); // sample counts differ
    EXPECT_EQ(immediate->DroppedCalls(), 6);
    // Formats of one group copy (the bytes are the same kind); other groups do not.
    immediate->CopyResource(smaller, Texture(Tex2D(2, 2, GpuFormat::R8G8B8A8UnormSrgb, kBindShaderResource)));
    // The count stays at 6, so the copy between the plain and the sRGB format was accepted.
    EXPECT_EQ(immediate->DroppedCalls(), 6);
    immediate->CopyResource(smaller, Texture(Tex2D(2, 2, GpuFormat::R32Float, kBindShaderResource)));
    EXPECT_EQ(immediate->DroppedCalls(), 7);
}

TEST_F(GpuContextTest, ImmediateMapsFollowUsage) {
    const std::uint32_t words[4] = {11, 22, 33, 44};
    GpuBuffer* source = Buffer(16, kUsageDefault, kBindVertexBuffer, words);
    GpuBuffer* staging = Buffer(16, kUsageStaging, 0);
    // A default-usage buffer refuses to be mapped, as the table below checks, so its contents are
    // read through a staging copy.
    immediate->CopyResource(staging, source);
    GpuMapped mapped{};
    ASSERT_EQ(immediate->Map(staging, 0, GpuMap::Read, 0, &mapped), kGpuOk);
    EXPECT_EQ(static_cast<const std::uint32_t*>(mapped.data)[3], 44u);
    immediate->Unmap(staging, 0);

    GpuBuffer* dynamic = Buffer(16, kUsageDynamic, kBindVertexBuffer);
    ASSERT_EQ(immediate->Map(dynamic, 0, GpuMap::WriteDiscard, 0, &mapped), kGpuOk);
    static_cast<std::uint8_t*>(mapped.data)[0] = 9;
    immediate->Unmap(dynamic, 0);
    EXPECT_EQ(BytesOf(dynamic)[0], 9);

    // Usage and CPU access are set by hand to get a texture that the CPU may map for writing.
    GpuTexture2DDesc td = Tex2D(4, 4, GpuFormat::R8G8B8A8Unorm, kBindShaderResource);
    td.usage = kUsageDynamic;
    td.cpuAccess = kCpuWrite;
    GpuTexture2D* dynamicTexture = Texture(td);
    // One map call the immediate context must refuse, each row pairing a resource with a map type
    // its usage does not allow.
    struct MapCase {
        const char* what;
        GpuResource* resource;
        GpuMap type;
    } const refused[] = {
        {"default usage", source, GpuMap::WriteDiscard},
        {"dynamic for reading", dynamic, GpuMap::Read},
        {"dynamic plain write", dynamic, GpuMap::Write},
        {"staging discard", staging, GpuMap::WriteDiscard},
        {"no-overwrite on a texture", dynamicTexture, GpuMap::WriteNoOverwrite},
    };
    for (const MapCase& c : refused) {
        EXPECT_EQ(immediate->Map(c.resource, 0, c.type, 0, &mapped), kGpuInvalidArg) << c.what;
        // The struct still holds the pointer of an earlier successful map, so null here shows that
        // a failed map clears it.
        EXPECT_EQ(mapped.data, nullptr) << c.what;
    }
    ASSERT_EQ(immediate->Map(dynamicTexture, 0, GpuMap::WriteDiscard, 0, &mapped), kGpuOk);
    // Four pixels of four bytes make a row of 16 bytes.
    EXPECT_EQ(mapped.rowPitch, 16u);
    immediate->Unmap(dynamicTexture, 0);
}

// --- deferred contexts and command lists -------------------------------------------------

class GpuListTest : public GpuFixture {
protected:
    void SetUp() override {
        // The base set-up goes first, because the deferred context and the shaders are made
        // through what it prepares.
        GpuFixture::SetUp();
        deferred = Deferred();
        vs = Shader(ShaderStage::kVertex);
        ps = Shader(ShaderStage::kPixel);
    }
    GpuContext* deferred = nullptr;
    GpuShader* vs = nullptr;
    GpuShader* ps = nullptr;
};

TEST_F(GpuListTest, FinishAndExecuteResetOrKeepStateAsAsked) {
    // The first flag asks the deferred context to keep its state after finishing; the second asks
    // the immediate context to get its own state back after executing.
    struct ResetCase {
        bool finishRestores, executeRestores;
    } const cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const ResetCase& c : cases) {
        // Numbers the rounds 0 to 3, with the finish flag counting 2 and the execute flag 1.
        SCOPED_TRACE(c.finishRestores * 2 + c.executeRestores);
        immediate->SetShader(ShaderStage::kPixel, ps);
        deferred->ClearState();
        deferred->SetShader(ShaderStage::kVertex, vs);
        GpuCommandList* first = nullptr;
        ASSERT_EQ(deferred->FinishCommandList(c.finishRestores, &first), kGpuOk);
        EXPECT_EQ(deferred->State().stages[0].shader, c.finishRestores ? vs : nullptr);
        // The second list binds nothing itself, so this draw shows the state with which a list
        // begins.
        deferred->Draw(3, 0);
        GpuCommandList* second = nullptr;
        ASSERT_EQ(deferred->FinishCommandList(false, &second), kGpuOk);

        // Drops the records of the previous round, so that exactly one draw is expected below.
        null->ClearRecords();
        immediate->ExecuteCommandList(first, c.executeRestores);
        immediate->ExecuteCommandList(second, c.executeRestores);
        // The second list starts from the defaults or from what its context kept, never
        // from the immediate context's state.
        const std::vector<GpuNullDraw> draws = null->Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].state.stages[0].shader, c.finishRestores ? vs : nullptr);
        EXPECT_EQ(draws[0].state.stages[4].shader, nullptr);
        // The pixel shader bound before the lists ran comes back or is cleared, according to the
        // execute flag.
        EXPECT_EQ(immediate->State().stages[4].shader, c.executeRestores ? ps : nullptr);
        // The vertex shader set inside a list never leaks into the immediate context, whichever
        // flags are used.
        EXPECT_EQ(immediate->State().stages[0].shader, nullptr);
        first->Release();
        second->Release();
    }
}

TEST_F(GpuListTest, CommandListsHoldWhatTheyName) {
    GpuBuffer* vb = nullptr;
    const GpuBufferDesc d{64, kUsageDefault, kBindVertexBuffer, 0, 0, 0};
    // Created directly on the device, so this test holds the reference and gives it up itself
    // further down.
    ASSERT_EQ(device->CreateBuffer(d, nullptr, &vb), kGpuOk);
    const std::uint32_t stride = 16, offset = 0;
    deferred->SetVertexBuffers(0, 1, &vb, &stride, &offset);
    deferred->Draw(4, 0);
    GpuCommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
    // Release answers with the references that remain; the test may not use the buffer through its
    // own reference after this.
    EXPECT_GE(vb->Release(), 1u); // the list still names it
    // With false the immediate context returns to the defaults, so no binding of its own keeps the
    // buffer alive when the list goes.
    immediate->ExecuteCommandList(list, false);
    ASSERT_EQ(null->Draws().size(), 1u);
    EXPECT_EQ(null->Draws()[0].state.vertexBuffers[0], vb);
    const int live = device->LiveObjects();
    list->Release();
    EXPECT_EQ(device->LiveObjects(), live - 2); // the list and the buffer
}

TEST_F(GpuListTest, DeferredMapsAreDiscardThenNoOverwriteNeverRead) {
    GpuBuffer* dynamic = Buffer(8, kUsageDynamic, kBindVertexBuffer);
    GpuBuffer* fixed = Buffer(8, kUsageDefault, kBindVertexBuffer);
    GpuBuffer* staging = Buffer(8, kUsageStaging, 0);
    GpuMapped m{};
    // No-overwrite adds to bytes mapped earlier in the same list. Without a discard there are
    // none, which has its own error, apart from the plain invalid argument of the cases below.
    EXPECT_EQ(deferred->Map(dynamic, 0, GpuMap::WriteNoOverwrite, 0, &m), kGpuDeferredNeedsDiscard);
    EXPECT_EQ(deferred->Map(dynamic, 0, GpuMap::Read, 0, &m), kGpuInvalidArg);
    EXPECT_EQ(deferred->Map(dynamic, 0, GpuMap::Write, 0, &m), kGpuInvalidArg);
    EXPECT_EQ(deferred->Map(fixed, 0, GpuMap::WriteDiscard, 0, &m), kGpuInvalidArg);
    EXPECT_EQ(deferred->Map(staging, 0, GpuMap::Read, 0, &m), kGpuInvalidArg);

    ASSERT_EQ(deferred->Map(dynamic, 0, GpuMap::WriteDiscard, 0, &m), kGpuOk);
    std::memcpy(m.data, "ABCDEFGH", 8);
    deferred->Unmap(dynamic, 0);
    deferred->Draw(1, 0);
    ASSERT_EQ(deferred->Map(dynamic, 0, GpuMap::WriteNoOverwrite, 0, &m), kGpuOk);
    EXPECT_EQ(std::memcmp(m.data, "ABCDEFGH", 8), 0); // it sees that discard's bytes
    static_cast<char*>(m.data)[7] = 'Z';
    deferred->Unmap(dynamic, 0);
    deferred->Draw(2, 0);
    GpuCommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
    // A new list starts over: no-overwrite needs its own discard.
    EXPECT_EQ(deferred->Map(dynamic, 0, GpuMap::WriteNoOverwrite, 0, &m), kGpuDeferredNeedsDiscard);

    EXPECT_EQ(BytesOf(dynamic), std::vector<std::uint8_t>(8, 0)); // nothing until executed
    null->ClearRecords();
    immediate->ExecuteCommandList(list, false);
    list->Release();
    const std::vector<GpuOp> ops = null->ExecutedOps();
    // The maps leave no operation of their own; each unmap becomes an update at its place in the
    // order. The state resets at both ends come from executing with false.
    const std::vector<GpuOp> expected = {GpuOp::ClearState, GpuOp::UpdateSubresource, GpuOp::Draw,
                                         GpuOp::UpdateSubresource, GpuOp::Draw, GpuOp::ClearState};
    EXPECT_EQ(ops, expected); // uploads stay in order with the draws
    const std::vector<std::uint8_t> bytes = BytesOf(dynamic);
    // Both updates have run: the discard wrote the eight letters, and the second map changed the
    // last one to Z.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ABCDEFGZ");
}

// An unmap's update reads the mapped bytes where the map left them, so a later
// no-overwrite map must not change what the earlier update uploads; and lists made in
// the room earlier lists gave back hold only their own records.
TEST_F(GpuListTest, EachUpdateUploadsItsUnmapsBytesAndListsInReusedRoomStartEmpty) {
    GpuBuffer* dynamic = Buffer(8, kUsageDynamic, kBindVertexBuffer);
    GpuBuffer* snapshot = Buffer(8, kUsageDefault, kBindVertexBuffer);
    // Texts of eight bytes that differ from round to round, so leftovers of an earlier list would
    // show up in the comparison.
    const char* const firsts[] = {"ABCDEFGH", "abcdefgh", "01234567", "IJKLMNOP"};
    for (const char* first : firsts) {
        SCOPED_TRACE(first);
        GpuMapped m{};
        ASSERT_EQ(deferred->Map(dynamic, 0, GpuMap::WriteDiscard, 0, &m), kGpuOk);
        std::memcpy(m.data, first, 8);
        deferred->Unmap(dynamic, 0);
        // Recorded between the two unmaps, so it must capture the first version of the bytes.
        deferred->CopyResource(snapshot, dynamic);
        ASSERT_EQ(deferred->Map(dynamic, 0, GpuMap::WriteNoOverwrite, 0, &m), kGpuOk);
        EXPECT_EQ(std::memcmp(m.data, first, 8), 0);
        static_cast<char*>(m.data)[7] = 'Z';
        deferred->Unmap(dynamic, 0);
        GpuCommandList* list = nullptr;
        ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
        EXPECT_EQ(list->Calls().size(), 3u); // update, copy, update
        immediate->ExecuteCommandList(list, false);
        list->Release();
        const std::vector<std::uint8_t> copied = BytesOf(snapshot), last = BytesOf(dynamic);
        // If both updates read the same final bytes, the snapshot would already end in Z.
        EXPECT_EQ(std::string(copied.begin(), copied.end()), std::string(first, 8));
        EXPECT_EQ(std::string(last.begin(), last.end()), std::string(first, 7) + "Z");
    }
}

// A record keeps its first few arguments in itself and the rest beside it, and a list
// keeps the bytes of its updates in shared chunks: a wide binding, several viewports and
// many updates (one larger than a chunk's share) all come through a list intact.
TEST_F(GpuListTest, WideBindingsAndManyUpdatesComeThroughAListWhole) {
    GpuShaderView* views[12];
    for (GpuShaderView*& v : views) v = ShaderView(Texture(Tex2D(2, 2, GpuFormat::R8G8B8A8Unorm, kBindShaderResource)));
    // Twelve views from slot 3 on fill slots 3 to 14.
    deferred->SetShaderViews(ShaderStage::kPixel, 3, 12, views);
    GpuViewport ports[3];
    for (int i = 0; i < 3; ++i) ports[i] = GpuViewport{float(i), 0, 64.0f + float(i), 32, 0, 1};
    deferred->SetViewports(3, ports);
    const GpuRect rects[3] = {{0, 0, 8, 8}, {1, 2, 9, 10}, {3, 4, 11, 12}};
    deferred->SetScissorRects(3, rects);
    std::vector<GpuBuffer*> small;
    for (int i = 0; i < 40; ++i) {
        small.push_back(Buffer(24, kUsageDefault, kBindVertexBuffer));
        // The vector dies at the end of each round, so the list has to hold its own copy of the
        // bytes. The fill value i + 1 differs for each buffer and is never the zero a buffer
        // starts with.
        const std::vector<std::uint8_t> bytes(24, static_cast<std::uint8_t>(i + 1));
        deferred->UpdateSubresource(small.back(), 0, nullptr, bytes.data(), 24, 0);
    }
    GpuBuffer* large = Buffer(70000, kUsageDefault, kBindVertexBuffer);
    std::vector<std::uint8_t> largeBytes(70000);
    // Multiples of 7 cut to a byte repeat every 256 bytes, so a copy that lost or shifted a few
    // bytes would not compare equal.
    for (std::size_t i = 0; i < largeBytes.size(); ++i) largeBytes[i] = static_cast<std::uint8_t>(i * 7);
    deferred->UpdateSubresource(large, 0, nullptr, largeBytes.data(), 70000, 0);
    deferred->Draw(3, 0);
    GpuCommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
    null->ClearRecords();
    immediate->ExecuteCommandList(list, false);
    list->Release();

    const std::vector<GpuNullDraw> draws = null->Draws();
    ASSERT_EQ(draws.size(), 1u);
    const GpuPipelineState& s = draws[0].state;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.stages[4].views[3 + i], views[i]) << i;
    // The slot just after the last bound view must remain empty.
    EXPECT_EQ(s.stages[4].views[15], nullptr);
    ASSERT_EQ(s.viewportCount, 3u);
    EXPECT_EQ(s.viewports[2].x, 2.0f);
    // The third viewport has i = 2, so its x is 2 and its width 64 + 2 = 66.
    EXPECT_EQ(s.viewports[2].width, 66.0f);
    ASSERT_EQ(s.scissorCount, 3u);
    EXPECT_EQ(s.scissors[2].left, 3);
    EXPECT_EQ(s.scissors[2].bottom, 12);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(BytesOf(small[i]), std::vector<std::uint8_t>(24, std::uint8_t(i + 1))) << i;
    EXPECT_EQ(BytesOf(large), largeBytes);
}

TEST_F(GpuListTest, AListCannotEndMappedAndAFailedFinishStillResets) {
    GpuBuffer* dynamic = Buffer(8, kUsageDynamic, kBindVertexBuffer);
    GpuMapped m{};
    ASSERT_EQ(deferred->Map(dynamic, 0, GpuMap::WriteDiscard, 0, &m), kGpuOk);
    // Starts as a pointer that is not null and must not be used, so the check below proves that
    // the failed call wrote null.
    GpuCommandList* list = reinterpret_cast<GpuCommandList*>(1);
    EXPECT_EQ(deferred->FinishCommandList(false, &list), kGpuInvalidCall);
    EXPECT_EQ(list, nullptr);

    null->SetFinishFails(true);
    deferred->SetShader(ShaderStage::kVertex, vs);
    // Here the backend is made to fail, which is a different error from the open map above, but
    // the context is reset just the same.
    EXPECT_EQ(deferred->FinishCommandList(false, &list), kGpuFail);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(deferred->State().stages[0].shader, nullptr);
    null->SetFinishFails(false);
    deferred->Draw(3, 0);
    // The buffer was never unmapped, so success here also shows that a failed finish ends the open
    // map.
    ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
    EXPECT_EQ(list->Calls().size(), 1u); // the failed list's calls are gone with it
    list->Release();
    // The immediate context has nothing recorded to close, so it refuses to make a list.
    EXPECT_EQ(immediate->FinishCommandList(false, &list), kGpuInvalidCall);
}

TEST_F(GpuListTest, TracesKeepEveryCallOfEachContextUnfiltered) {
    deferred->SetShader(ShaderStage::kVertex, vs);
    deferred->SetShader(ShaderStage::kVertex, vs);
    immediate->SetShader(ShaderStage::kPixel, ps);
    immediate->SetShader(ShaderStage::kPixel, vs); // wrong stage: refused, still traced
    const std::vector<GpuCall> d = null->TraceOf(deferred->Id());
    // Setting the same shader twice leaves two entries; the trace does not leave out calls that
    // change nothing.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].op, GpuOp::SetShader);
    EXPECT_EQ(d[1].objects[0], vs);
    const std::vector<GpuCall> i = null->TraceOf(immediate->Id());
    ASSERT_EQ(i.size(), 2u);
    // The refused call is traced with its error, while the state keeps the shader bound before it.
    EXPECT_EQ(i[1].result, kGpuInvalidArg);
    EXPECT_EQ(immediate->State().stages[4].shader, ps);
}

TEST_F(GpuListTest, DrawsAreRecordedWithTheStateBoundAtTheTime) {
    GpuBuffer* ib = Buffer(12, kUsageDefault, kBindIndexBuffer);
    immediate->SetShader(ShaderStage::kVertex, vs);
    immediate->SetIndexBuffer(ib, GpuFormat::R16Uint, 2);
    immediate->SetTopology(kTopologyTriangleList);
    const GpuViewport vp{0, 0, 320, 180, 0, 1};
    immediate->SetViewports(1, &vp);
    immediate->DrawIndexed(3, 0, -1);
    // Changes the state after the first draw; that draw's record must keep the vertex shader it
    // was made with.
    immediate->SetShader(ShaderStage::kVertex, nullptr);
    immediate->DrawIndexed(3, 3, 0);
    const std::vector<GpuNullDraw> draws = null->Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].state.stages[0].shader, vs);
    EXPECT_EQ(draws[0].state.indexBuffer, ib);
    EXPECT_EQ(draws[0].state.indexOffset, 2u);
    EXPECT_EQ(draws[0].state.viewports[0].width, 320.0f);
    // The base vertex is signed but stored in an unsigned argument word, so it is cast back before
    // comparing.
    EXPECT_EQ(static_cast<std::int32_t>(draws[0].call.u[2]), -1);
    EXPECT_EQ(draws[1].state.stages[0].shader, nullptr);
    // Indices of 8 bits are refused. The count of 1 also shows that none of the earlier calls was
    // dropped.
    immediate->SetIndexBuffer(ib, GpuFormat::R8Uint, 0);
    EXPECT_EQ(immediate->DroppedCalls(), 1);
}

TEST_F(GpuListTest, IndirectArgumentsMustFitTheirBuffer) {
    GpuBuffer* args = Buffer(20, kUsageDefault, kBindUnorderedAccess, nullptr, kMiscDrawIndirectArgs | kMiscAllowRawViews);
    GpuBuffer* plain = Buffer(64, kUsageDefault, kBindVertexBuffer);
    // An indexed draw reads five 32-bit words, a plain one four and a dispatch three. The offsets
    // make each end exactly at the buffer's 20 bytes: 0 + 20, 4 + 16 and 8 + 12.
    immediate->DrawIndexedInstancedIndirect(args, 0);
    immediate->DrawInstancedIndirect(args, 4);
    immediate->DispatchIndirect(args, 8);
    EXPECT_EQ(immediate->DroppedCalls(), 0);
    immediate->DrawIndexedInstancedIndirect(args, 4); // 4 + 20 > 20
    // 2 + 16 = 18 would fit into the buffer, so the offset's alignment alone causes this refusal.
    immediate->DrawInstancedIndirect(args, 2);        // not on a word
    immediate->DrawInstancedIndirect(plain, 0);       // not made for arguments
    EXPECT_EQ(immediate->DroppedCalls(), 3);
    // The three accepted calls, the dispatch among them, left a record; the refused ones left
    // none.
    EXPECT_EQ(null->Draws().size(), 3u);
}

// --- queries -------------------------------------------------------------------------

TEST_F(GpuContextTest, EventQueriesNeverBlockAndANeverEndedQueryIsAnError) {
    GpuQuery* event = nullptr;
    ASSERT_EQ(device->CreateQuery(GpuQueryType::Event, &event), kGpuOk);
    Keep(event);
    std::uint32_t done = 0;
    // The query was never ended, so there is nothing to wait for. This is an error and not a "not
    // ready yet", which a polling caller would repeat forever.
    EXPECT_EQ(immediate->GetData(event, &done, 4, 0), kGpuInvalidCall);
    immediate->Begin(event); // events have no begin
    EXPECT_EQ(immediate->DroppedCalls(), 2);
    immediate->End(event);
    // The end has not been flushed and the flag forbids flushing, so the answer is "not ready".
    EXPECT_EQ(immediate->GetData(event, &done, 4, kGetDataDoNotFlush), kGpuFalse);
    // An event's answer is four bytes, and a size that does not match is refused.
    EXPECT_EQ(immediate->GetData(event, &done, 8, 0), kGpuInvalidArg);
    // Null with size 0 asks whether the query is ready without fetching the answer.
    EXPECT_EQ(immediate->GetData(event, nullptr, 0, kGetDataDoNotFlush), kGpuFalse);
    immediate->Flush();
    EXPECT_EQ(immediate->GetData(event, &done, 4, kGetDataDoNotFlush), kGpuOk);
    EXPECT_EQ(done, 1u);
    immediate->End(event);
    EXPECT_EQ(immediate->GetData(event, &done, 4, 0), kGpuOk); // asking without the flag flushes
    GpuContext* deferred = Deferred();
    // Answers can be read on the immediate context only, even when the query is already done.
    EXPECT_EQ(deferred->GetData(event, &done, 4, 0), kGpuInvalidCall);

    // From here on even a flushed query reports "not ready", which lets a test exercise a caller's
    // waiting.
    null->SetQueriesNeverReady(true);
    immediate->End(event);
    immediate->Flush();
    EXPECT_EQ(immediate->GetData(event, &done, 4, 0), kGpuFalse);
}

TEST_F(GpuContextTest, TimestampsFollowTheFakeClockAndDisjointAnswersNanoseconds) {
    GpuQuery* disjoint = nullptr;
    GpuQuery* begin = nullptr;
    GpuQuery* end = nullptr;
    ASSERT_EQ(device->CreateQuery(GpuQueryType::TimestampDisjoint, &disjoint), kGpuOk);
    ASSERT_EQ(device->CreateQuery(GpuQueryType::Timestamp, &begin), kGpuOk);
    ASSERT_EQ(device->CreateQuery(GpuQueryType::Timestamp, &end), kGpuOk);
    Keep(disjoint), Keep(begin), Keep(end);
    // A disjoint query spans an interval and needs Begin, unlike the timestamps below, which are
    // only ended.
    immediate->End(disjoint); // no begin yet
    EXPECT_EQ(immediate->DroppedCalls(), 1);
    immediate->Begin(disjoint);
    GpuTimestampDisjoint answer{};
    EXPECT_EQ(immediate->GetData(disjoint, &answer, sizeof(answer), 0), kGpuInvalidCall); // still open
    immediate->End(begin);
    immediate->Draw(3, 0);
    immediate->Draw(3, 0);
    null->AdvanceGpuClock(5000);
    immediate->End(end);
    immediate->End(disjoint);
    std::uint64_t t0 = 0, t1 = 0;
    ASSERT_EQ(immediate->GetData(disjoint, &answer, sizeof(answer), 0), kGpuOk);
    // A thousand million ticks a second makes one tick a nanosecond, so timestamps can be
    // subtracted and compared with nanoseconds directly.
    EXPECT_EQ(answer.frequency, 1000000000u);
    EXPECT_EQ(answer.disjoint, 0);
    ASSERT_EQ(immediate->GetData(begin, &t0, 8, 0), kGpuOk);
    ASSERT_EQ(immediate->GetData(end, &t1, 8, 0), kGpuOk);
    // Between the two timestamps lie two draws, each costing a fixed kNsPerWork, and the 5000
    // added by hand.
    EXPECT_EQ(t1 - t0, 2 * GpuNullBackend::kNsPerWork + 5000);
    EXPECT_EQ(sizeof(GpuTimestampDisjoint), 16u);
}

TEST_F(GpuContextTest, QueriesEndedInAListAnswerOnceTheListRan) {
    GpuQuery* event = nullptr;
    ASSERT_EQ(device->CreateQuery(GpuQueryType::Event, &event), kGpuOk);
    Keep(event);
    GpuContext* deferred = Deferred();
    deferred->End(event);
    GpuCommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
    std::uint32_t done = 0;
    // The end is only recorded so far, so to the immediate context the query still counts as never
    // ended.
    EXPECT_EQ(immediate->GetData(event, &done, 4, 0), kGpuInvalidCall);
    immediate->ExecuteCommandList(list, false);
    list->Release();
    EXPECT_EQ(immediate->GetData(event, &done, 4, 0), kGpuOk);
}

TEST_F(GpuContextTest, MarkersReachTheBackendInOrder) {
    GpuContext* deferred = Deferred();
    deferred->BeginEvent(u"Shadow");
    deferred->SetMarker(u"cascade 0");
    deferred->EndEvent();
    GpuCommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(false, &list), kGpuOk);
    immediate->BeginEvent(u"Frame");
    immediate->ExecuteCommandList(list, false);
    immediate->EndEvent();
    list->Release();
    // The prefixes are + for begin, = for a marker and - for end. The list was recorded before
    // Frame began but its markers appear inside it, because they are issued when the list runs.
    const std::vector<std::u16string> expected = {u"+Frame", u"+Shadow", u"=cascade 0", u"-", u"-"};
    EXPECT_EQ(null->Markers(), expected);
}

// --- one thread per context ------------------------------------------------------------

struct ContextHold {
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    bool armed = false;
};

// Called by the backend while it executes a call. The first call after arming reports itself and
// waits for release; later ones return at once.
void GpuHoldInside(void* context) {
    auto* hold = static_cast<ContextHold*>(context);
    if (!hold->armed) return;
    // Disarmed before signalling, so the second thread cannot get caught here as well.
    hold->armed = false;
    hold->inside = true;
    while (!hold->release) std::this_thread::yield();
}

TEST_F(GpuContextTest, ASecondThreadInsideAContextIsReported) {
    ContextHold hold;
    null->SetExecuteHook(GpuHoldInside, &hold);
    hold.armed = true;
    std::thread first([&] { immediate->Draw(3, 0); });
    while (!hold.inside) std::this_thread::yield();
    // One thread inside the context, even for a long time, is not a conflict.
    EXPECT_EQ(device->ConcurrentUseReports(), 0);
    // Enters the same context while the first thread is still held in its draw. The call is
    // reported and returns, so the join below finishes without the release.
    std::thread second([&] { immediate->SetTopology(kTopologyTriangleList); });
    second.join();
    // Must be set before joining the first thread, which would otherwise wait in the hook forever.
    hold.release = true;
    first.join();
    // The hook points at a local variable, and the third thread's draw should run without it.
    null->SetExecuteHook(nullptr, nullptr);
    EXPECT_EQ(device->ConcurrentUseReports(), 1);
    // One thread after another is fine.
    std::thread third([&] { immediate->Draw(3, 0); });
    third.join();
    EXPECT_EQ(device->ConcurrentUseReports(), 1);
}

} // namespace
} // namespace gputest
