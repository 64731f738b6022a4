// Draws on the OpenGL backend with programs built by the shader build step: window
// space (row 0 at the top), culling and winding, constant buffers, textures with
// samplers, scissors and viewports. Targets are 64 px; probes are exact.
#include "GlTestDevice.h"

namespace gltest {
namespace {

// Colour comes first, so the position starts at byte 16 and a vertex takes 28 bytes. The input
// layouts in these tests spell out those offsets, so reordering or adding a field means changing
// them too.
struct FlatVertex {
    float col[4];
    float pos[3];
};

// Tests call Prepare first and then override single pieces of state before drawing. Objects go
// through Keep as they are created, and the target is 64 x 64 with four bytes a pixel, which Pixel
// relies on.
class GlDrawTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!device) return;
        // The bytecode is kept as well as the shader, because an input layout is created against a
        // vertex program's bytes. StreamOutputAppendsAndDrawAutoDrawsWhatWasCaptured uses it again
        // for a second layout over the same program.
        vsBytes = ShaderFile("flat.vs.cso");
        ASSERT_FALSE(vsBytes.empty());
        vs = Program(ShaderStage::kVertex, "flat.vs.cso");
        const GpuInputElement elements[] = {
            {"COLOR", 0, GpuFormat::R32G32B32A32Float, 0, 0, 0, 0},
            {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 16, 0, 0},
        };
        ASSERT_EQ(device->CreateInputLayout(elements, 2, vsBytes.data(), vsBytes.size(), &layout), kGpuOk);
        Keep(layout);
        target = Texture(Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget));
        targetView = TargetView(target);
    }

    // Uses EXPECT because googletest's ASSERT macros only compile in functions returning void. A
    // failure is recorded with the file name and the test carries on.
    GpuShader* Program(ShaderStage stage, const char* file) {
        const std::vector<std::uint8_t> bytes = ShaderFile(file);
        GpuShader* s = nullptr;
        EXPECT_EQ(device->CreateShader(stage, bytes.data(), bytes.size(), &s), kGpuOk) << file;
        return Keep(s);
    }

    // Binds the target, a full viewport, the flat vertex program and `ps`, and a
    // vertex buffer of the given vertices.
    void Prepare(GpuShader* ps, const std::vector<FlatVertex>& vertices) {
        // The size follows the vertex count: the three vertices of UpperLeft make 3 * 28 = 84
        // bytes. An immutable buffer gets its contents at creation, so every Prepare makes a new
        // one.
        GpuBuffer* vb = Buffer(static_cast<std::uint32_t>(vertices.size() * sizeof(FlatVertex)), kUsageImmutable,
                               kBindVertexBuffer, vertices.data());
        const std::uint32_t stride = sizeof(FlatVertex), offset = 0;
        immediate->SetVertexBuffers(0, 1, &vb, &stride, &offset);
        immediate->SetInputLayout(layout);
        immediate->SetTopology(kTopologyTriangleList);
        // Only the vertex and pixel stages are set here. Geometry, hull and domain programs, the
        // rasterizer, depth and blend states, scissors, views, samplers and constant buffers stay
        // as the test left them, so a second Prepare in one test is not a full reset.
        immediate->SetShader(ShaderStage::kVertex, vs);
        immediate->SetShader(ShaderStage::kPixel, ps);
        const GpuViewport vp{0, 0, 64, 64, 0, 1};
        immediate->SetViewports(1, &vp);
        // The null depth view takes off a depth buffer bound earlier. A test that needs one has to
        // call SetRenderTargets again after Prepare, and the same order holds for its own
        // viewport, layout, topology or vertex program.
        immediate->SetRenderTargets(1, &targetView, nullptr);
        // Opaque black: a pixel no draw touched reads back as {0, 0, 0, 255}, the value the tests
        // expect wherever nothing may land.
        const float clear[4] = {0, 0, 0, 1};
        immediate->ClearTargetView(targetView, clear);
    }

    // The triangle over the upper-left half of the target (x + y < 64), wound
    // clockwise on screen.
    static std::vector<FlatVertex> UpperLeft(float r, float g, float b) {
        // Top left, top right, bottom left in clip space, which is (0, 0), (64, 0), (0, 64) in
        // pixels. A pixel counts by its centre: (61, 1) gives 61.5 + 1.5 = 63 and is inside, (62,
        // 62) gives 125 and is outside.
        return {{{r, g, b, 1}, {-1, 1, 0}}, {{r, g, b, 1}, {1, 1, 0}}, {{r, g, b, 1}, {-1, -1, 0}}};
    }

    static std::vector<std::uint8_t> Pixel(const std::vector<std::uint8_t>& image, int x, int y) {
        // Takes tightly packed rows of 64 four-byte pixels: pixel (1, 1) starts at byte (64 + 1) *
        // 4 = 260. It suits only images of that width and format, with x and y from 0 to 63, since
        // nothing checks the range.
        return std::vector<std::uint8_t>(image.begin() + (y * 64 + x) * 4, image.begin() + (y * 64 + x) * 4 + 4);
    }

    // Scissoring is off unless asked for, and then a bound scissor rectangle has no effect. The
    // returned state still has to be set on the context, after which it holds for later draws,
    // across Prepare too.
    GpuRasterizerState* Rasterizer(std::uint32_t cull, bool frontCcw, bool scissor = false) {
        GpuRasterizerDesc d{kFillSolid, cull, frontCcw, 0, 0, 0, true, scissor, false, false};
        GpuRasterizerState* s = nullptr;
        EXPECT_EQ(device->CreateRasterizerState(d, &s), kGpuOk);
        return Keep(s);
    }

    std::vector<std::uint8_t> vsBytes;
    GpuShader* vs = nullptr;
    GpuInputLayout* layout = nullptr;
    GpuTexture2D* target = nullptr;
    GpuTargetView* targetView = nullptr;
};

using Rgba = std::vector<std::uint8_t>;

TEST_F(GlDrawTest, ATriangleLandsWithRowZeroAtTheTop) {
    Prepare(Program(ShaderStage::kPixel, "flat.ps.cso"), UpperLeft(1, 0, 0));
    // No rasterizer state is set, so the default one applies and culls back faces. The triangle
    // shows only if clockwise on screen counts as the front.
    immediate->Draw(3, 0);
    const std::vector<std::uint8_t> image = ReadBack(target);
    EXPECT_EQ(Pixel(image, 1, 1), (Rgba{255, 0, 0, 255})) << "top left";
    // This is the probe that catches an upside-down image: a triangle flipped top to bottom would
    // cover the pixels on and below the diagonal from top left to bottom right, and (61, 1) would
    // be black.
    EXPECT_EQ(Pixel(image, 61, 1), (Rgba{255, 0, 0, 255})) << "top right";
    EXPECT_EQ(Pixel(image, 1, 61), (Rgba{255, 0, 0, 255})) << "bottom left";
    EXPECT_EQ(Pixel(image, 62, 62), (Rgba{0, 0, 0, 255})) << "bottom right";
    EXPECT_EQ(Pixel(image, 40, 40), (Rgba{0, 0, 0, 255}));
}

TEST_F(GlDrawTest, AClipDistanceTheVertexProgramWritesClipsAndGoesWithIt) {
    // The whole target in two triangles; the clipped program cuts off its left half.
    const std::vector<FlatVertex> quad = {{{1, 0, 0, 1}, {-1, 1, 0}}, {{1, 0, 0, 1}, {1, 1, 0}}, {{1, 0, 0, 1}, {-1, -1, 0}},
                                          {{1, 0, 0, 1}, {1, 1, 0}},  {{1, 0, 0, 1}, {1, -1, 0}}, {{1, 0, 0, 1}, {-1, -1, 0}}};
    GpuShader* flat = Program(ShaderStage::kPixel, "flat.ps.cso");
    Prepare(flat, quad);
    // Has to follow Prepare, which binds the flat vertex program. The layout made for the flat
    // program stays bound, so the clipped one must take the same COLOR and POSITION inputs.
    immediate->SetShader(ShaderStage::kVertex, Program(ShaderStage::kVertex, "clipped.vs.cso"));
    immediate->Draw(6, 0);
    std::vector<std::uint8_t> image = ReadBack(target);
    EXPECT_EQ(Pixel(image, 10, 32), (Rgba{0, 0, 0, 255})) << "clipped";
    EXPECT_EQ(Pixel(image, 54, 32), (Rgba{255, 0, 0, 255})) << "kept";
    // A program without clip distances clips nothing afterwards.
    Prepare(flat, quad);
    // GL switches clip distances on per context, not per program. A switch left on while the flat
    // program writes no distance gives undefined clipping, so the left half, cut off by the draw
    // before, must now be filled.
    immediate->Draw(6, 0);
    image = ReadBack(target);
    EXPECT_EQ(Pixel(image, 10, 32), (Rgba{255, 0, 0, 255}));
}

TEST_F(GlDrawTest, PixelProgramsReadStructuredBuffersAtTheirSlots) {
    // Makes a structured buffer of 16-byte elements, four floats each, and returns a view over all
    // of them. The float count must therefore be a multiple of four.
    const auto structured = [this](const std::vector<float>& values) {
        const std::uint32_t bytes = static_cast<std::uint32_t>(values.size() * sizeof(float));
        const GpuBufferDesc bd{bytes, kUsageImmutable, kBindShaderResource, 0, kMiscStructured, 16};
        const GpuSubresourceData init{values.data(), 0, 0};
        GpuBuffer* b = nullptr;
        EXPECT_EQ(device->CreateBuffer(bd, &init, &b), kGpuOk);
        Keep(b);
        // A structured buffer's view has no format of its own, hence Unknown; the element size
        // comes from the buffer. The view spans bytes / 16 elements from element 0, so eight
        // floats give 32 / 16 = 2.
        const GpuViewDesc vd{GpuFormat::Unknown, static_cast<std::uint32_t>(GpuShaderViewDim::Buffer), 0, 0, 0, 0,
                             0, bytes / 16, 0};
        GpuShaderView* v = nullptr;
        EXPECT_EQ(device->CreateShaderView(b, &vd, &v), kGpuOk);
        return Keep(v);
    };
    // Element 0 is blue and element 1 orange. The probe expects orange, with 0.5 * 255 = 127.5
    // stored as 128, so reading the first element instead shows up as blue. The triangle's own
    // colour is black and cannot pass for either.
    GpuShaderView* colours = structured({0, 0, 1, 1, 1, 0.5f, 0, 1});
    GpuShaderView* scale = structured({1, 1, 1, 1});
    Prepare(Program(ShaderStage::kPixel, "bufferread.ps.cso"), UpperLeft(0, 0, 0));
    immediate->SetShaderViews(ShaderStage::kPixel, 5, 1, &colours);
    immediate->SetShaderViews(ShaderStage::kPixel, 2, 1, &scale);
    immediate->Draw(3, 0);
    EXPECT_EQ(Pixel(ReadBack(target), 4, 4), (Rgba{255, 128, 0, 255}));
    // Prepare leaves shader views alone, so both slots are emptied by hand. The call takes an
    // array of views, hence the address of a null pointer.
    GpuShaderView* none = nullptr;
    immediate->SetShaderViews(ShaderStage::kPixel, 5, 1, &none);
    immediate->SetShaderViews(ShaderStage::kPixel, 2, 1, &none);
}

TEST_F(GlDrawTest, CullingFollowsTheWindingAndTheFrontFaceChoice) {
    struct Case {
        std::uint32_t cull;
        bool frontCcw;
        bool drawn;
    };
    // UpperLeft is wound clockwise. With frontCcw false it is a front face, with true a back face,
    // and it is drawn unless the cull mode names the side it is on.
    const Case cases[] = {
        {kCullBack, false, true},  // clockwise is front: kept
        {kCullBack, true, false},  // counter-clockwise is front: the triangle is a back face
        {kCullFront, false, false},
        {kCullFront, true, true},
        {kCullNone, true, true},
    };
    GpuShader* ps = Program(ShaderStage::kPixel, "flat.ps.cso");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cull " << c.cull << " front ccw " << c.frontCcw);
        // Clears the target on every pass, so a culled case reads black and not the green of the
        // case before. The rasterizer state outlives Prepare, which is why each case sets its own.
        Prepare(ps, UpperLeft(0, 1, 0));
        immediate->SetRasterizerState(Rasterizer(c.cull, c.frontCcw));
        immediate->Draw(3, 0);
        EXPECT_EQ(Pixel(ReadBack(target), 4, 4), (c.drawn ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 255}));
    }
}

TEST_F(GlDrawTest, ConstantBuffersReachTheirSlotOfTheirStage) {
    const float tint[4] = {0, 1, 0.5f, 1};
    GpuBuffer* cb = Buffer(16, kUsageDefault, kBindConstantBuffer, tint);
    // The red decoy sits in the two places a wrong mapping would read: slot 0 of the pixel stage
    // and slot 1 of the vertex stage. The temporary vector lives until the end of this statement,
    // long enough for the call to read it.
    GpuBuffer* decoy = Buffer(16, kUsageDefault, kBindConstantBuffer, std::vector<float>{1, 0, 0, 1}.data());
    Prepare(Program(ShaderStage::kPixel, "tinted.ps.cso"), UpperLeft(1, 1, 1));
    GpuBuffer* pixelSlots[2] = {decoy, cb};
    immediate->SetConstantBuffers(ShaderStage::kPixel, 0, 2, pixelSlots);
    // GL has one set of uniform buffer bindings for all stages, while slots here are numbered per
    // stage. If both slots 1 landed on the same binding, this later call would replace the tint
    // and the pixel would turn red.
    immediate->SetConstantBuffers(ShaderStage::kVertex, 1, 1, &decoy); // slot 1 of another stage
    immediate->Draw(3, 0);
    EXPECT_EQ(Pixel(ReadBack(target), 4, 4), (Rgba{0, 255, 128, 255}));
}

TEST_F(GlDrawTest, TexturesAreReadThroughTheSamplerOfTheirPair) {
    // 2x2 texels: red, green / blue, white; sampled at the centre of each quarter.
    const std::uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The row pitch is 8 bytes, two texels of four. The first row holds red and green, so those
    // belong to the top of the texture, at v = 0.25.
    const GpuSubresourceData init{texels, 8, 0};
    GpuTexture2D* image = Texture(Tex2D(2, 2, GpuFormat::R8G8B8A8Unorm, kBindShaderResource), &init);
    GpuShaderView* view = ShaderView(image);
    GpuSamplerDesc sd{kFilterMinMagMipPoint, kAddressClamp, kAddressClamp, kAddressClamp, 0, 1, kCmpNever, {0, 0, 0, 0}, 0, 1000};
    GpuSamplerState* sampler = nullptr;
    ASSERT_EQ(device->CreateSamplerState(sd, &sampler), kGpuOk);
    Keep(sampler);
    // Four quads, each a pair of triangles, whose colour picks one texel.
    std::vector<FlatVertex> vertices;
    const float coords[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (int q = 0; q < 4; ++q) {
        // Quads 0 and 1 form the top row, 2 and 3 the bottom one, each one clip unit or 32 pixels
        // wide. For q = 2, x0 = -1 and y1 = 0 give the bottom-left quarter, whose coordinate
        // (0.25, 0.75) picks the blue texel.
        const float x0 = (q % 2) ? 0 : -1, y1 = (q / 2) ? 0 : 1;
        const float u = coords[q][0], v = coords[q][1];
        const FlatVertex a{{u, v, 0, 1}, {x0, y1, 0}}, b{{u, v, 0, 1}, {x0 + 1, y1, 0}},
            c{{u, v, 0, 1}, {x0, y1 - 1, 0}}, d{{u, v, 0, 1}, {x0 + 1, y1 - 1, 0}};
        // Both triangles run clockwise on screen, a-b-c and b-d-c, so they survive the default
        // back-face culling. The four corners share one coordinate, so a whole quad reads a single
        // texel.
        vertices.insert(vertices.end(), {a, b, c, b, d, c});
    }
    Prepare(Program(ShaderStage::kPixel, "textured.ps.cso"), vertices);
    // The texture is at slot 2 and the sampler at slot 1 on purpose. GL joins the two on one
    // texture unit, so the backend has to match them by the pair the program uses and not by equal
    // slot numbers.
    immediate->SetShaderViews(ShaderStage::kPixel, 2, 1, &view);
    immediate->SetSamplers(ShaderStage::kPixel, 1, 1, &sampler);
    immediate->Draw(24, 0);
    const std::vector<std::uint8_t> got = ReadBack(target);
    EXPECT_EQ(Pixel(got, 16, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(got, 48, 16), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(got, 16, 48), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(got, 48, 48), (Rgba{255, 255, 255, 255}));
}

TEST_F(GlDrawTest, ScissorsAndViewportsCountRowsFromTheTop) {
    GpuShader* ps = Program(ShaderStage::kPixel, "flat.ps.cso");
    // A full-target quad through a scissor over the top 16 rows of the left half.
    std::vector<FlatVertex> quad = UpperLeft(1, 1, 0);
    // The lower-right triangle, clockwise like the first, completes the square.
    quad.push_back({{1, 1, 0, 1}, {1, 1, 0}});
    quad.push_back({{1, 1, 0, 1}, {1, -1, 0}});
    quad.push_back({{1, 1, 0, 1}, {-1, -1, 0}});
    Prepare(ps, quad);
    immediate->SetRasterizerState(Rasterizer(kCullNone, false, true));
    // Covers columns 0 to 31 and rows 0 to 15, the far edges being excluded: (31, 15) is the last
    // pixel inside, and one step down or right is out. Counted from the bottom, as GL does, the
    // rows would be 48 to 63 and (31, 15) would stay black.
    const GpuRect scissor{0, 0, 32, 16};
    immediate->SetScissorRects(1, &scissor);
    immediate->Draw(6, 0);
    std::vector<std::uint8_t> got = ReadBack(target);
    EXPECT_EQ(Pixel(got, 31, 15), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(Pixel(got, 31, 16), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(got, 32, 15), (Rgba{0, 0, 0, 255}));

    // A viewport over the bottom-right quarter takes the quad there.
    Prepare(ps, quad);
    // The scissor rectangle from the first half is still bound, and Prepare does not lift it. Left
    // enabled, it would cut away the whole bottom-right quarter drawn next.
    immediate->SetRasterizerState(Rasterizer(kCullNone, false));
    // Origin and size, not two corners: columns and rows 32 to 63. The probes take the first and
    // last pixel inside and one just outside on the left and on the top.
    const GpuViewport quarter{32, 32, 32, 32, 0, 1};
    immediate->SetViewports(1, &quarter);
    immediate->Draw(6, 0);
    got = ReadBack(target);
    EXPECT_EQ(Pixel(got, 32, 32), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(Pixel(got, 63, 63), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(Pixel(got, 31, 40), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(got, 40, 31), (Rgba{0, 0, 0, 255}));
}

// The GL thread sets only what changed since the last draw. A clear in between
// changes GL's scissor switch, and a deleted buffer's number can come back for a new
// buffer (whether the driver hands it back at once is its own choice): neither may
// leave the next draw with stale state.
TEST_F(GlDrawTest, DrawsAfterClearsAndReusedNamesSeeTheirOwnState) {
    std::vector<FlatVertex> quad = UpperLeft(1, 1, 1);
    quad.push_back({{1, 1, 1, 1}, {1, 1, 0}});
    quad.push_back({{1, 1, 1, 1}, {1, -1, 0}});
    quad.push_back({{1, 1, 1, 1}, {-1, -1, 0}});
    Prepare(Program(ShaderStage::kPixel, "tinted.ps.cso"), quad);
    immediate->SetRasterizerState(Rasterizer(kCullNone, false, true));
    const GpuRect scissor{0, 0, 32, 16};
    immediate->SetScissorRects(1, &scissor);
    const float green[4] = {0, 1, 0, 1};
    // Not handed to Keep, because the test releases this buffer itself partway through, at the
    // moment its GL name should become free.
    GpuBuffer* first = nullptr;
    const GpuBufferDesc cbDesc{16, kUsageDefault, kBindConstantBuffer, 0, 0, 0};
    GpuSubresourceData init{green, 0, 0};
    ASSERT_EQ(device->CreateBuffer(cbDesc, &init, &first), kGpuOk);
    immediate->SetConstantBuffers(ShaderStage::kPixel, 1, 1, &first);
    // Puts the scissor and the constant buffer into GL, so the draw after the clear finds nothing
    // changed from the caller's side. If only the caller's changes were tracked, the switch turned
    // off by the clear would stay off and green would spill into row 16.
    immediate->Draw(6, 0);
    const float black[4] = {0, 0, 0, 1};
    immediate->ClearTargetView(targetView, black);
    immediate->Draw(6, 0); // nothing set again: the scissor still holds
    std::vector<std::uint8_t> got = ReadBack(target);
    EXPECT_EQ(Pixel(got, 31, 15), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(got, 31, 16), (Rgba{0, 0, 0, 255})) << "the clear switched the scissor off";

    // The order matters: the slot is emptied so the context no longer uses the buffer, then the
    // last reference goes, then the drain lets the deletion happen before the next buffer is
    // created and can take over the name.
    GpuBuffer* none = nullptr;
    immediate->SetConstantBuffers(ShaderStage::kPixel, 1, 1, &none);
    first->Release();
    backend->Drain(); // the buffer's GL name is deleted
    const float red[4] = {1, 0, 0, 1};
    init.data = red;
    GpuBuffer* second = nullptr;
    ASSERT_EQ(device->CreateBuffer(cbDesc, &init, &second), kGpuOk);
    Keep(second);
    // If the new buffer has the old name, a comparison by name alone would find slot 1 unchanged
    // and skip the bind. The target is not cleared in between, so a stale or failed draw leaves
    // green where red is expected.
    immediate->SetConstantBuffers(ShaderStage::kPixel, 1, 1, &second);
    immediate->Draw(6, 0);
    EXPECT_EQ(Pixel(ReadBack(target), 4, 4), (Rgba{255, 0, 0, 255}));
}

TEST_F(GlDrawTest, QueriesCountSamplesAndStampTimesInOrder) {
    GpuQuery* occlusion = nullptr;
    GpuQuery* before = nullptr;
    GpuQuery* after = nullptr;
    ASSERT_EQ(device->CreateQuery(GpuQueryType::Occlusion, &occlusion), kGpuOk);
    ASSERT_EQ(device->CreateQuery(GpuQueryType::Timestamp, &before), kGpuOk);
    ASSERT_EQ(device->CreateQuery(GpuQueryType::Timestamp, &after), kGpuOk);
    Keep(occlusion), Keep(before), Keep(after);
    // The upper-left quarter: edges on pixel boundaries, so 32 x 32 samples whatever
    // the rule for pixels on an edge.
    const std::vector<FlatVertex> quarter = {{{1, 1, 1, 1}, {-1, 1, 0}}, {{1, 1, 1, 1}, {0, 1, 0}},
                                             {{1, 1, 1, 1}, {-1, 0, 0}}, {{1, 1, 1, 1}, {0, 1, 0}},
                                             {{1, 1, 1, 1}, {0, 0, 0}},  {{1, 1, 1, 1}, {-1, 0, 0}}};
    Prepare(Program(ShaderStage::kPixel, "flat.ps.cso"), quarter);
    immediate->SetRasterizerState(Rasterizer(kCullNone, false));
    // A timestamp query has only an End, which marks its moment. The occlusion query needs Begin
    // and End around the draw it counts. Both stamps lie outside that pair, so t0 comes before the
    // draw and t1 after it.
    immediate->End(before);
    immediate->Begin(occlusion);
    immediate->Draw(6, 0);
    immediate->End(occlusion);
    immediate->End(after);
    // Results arrive only once the GL work has run. Draining first lets the test demand kGpuOk
    // from the first GetData, with no polling loop.
    backend->Drain();
    std::uint64_t samples = 0, t0 = 0, t1 = 0;
    EXPECT_EQ(immediate->GetData(occlusion, &samples, 8, 0), kGpuOk);
    EXPECT_EQ(samples, 32u * 32u);
    EXPECT_EQ(immediate->GetData(before, &t0, 8, 0), kGpuOk);
    EXPECT_EQ(immediate->GetData(after, &t1, 8, 0), kGpuOk);
    EXPECT_GT(t0, 0u);
    // Equal stamps are accepted, since a coarse clock may not advance over so small a draw.
    EXPECT_GE(t1, t0);
}

// The upper-left quarter of the target as a full-screen quad's four corners.
std::vector<FlatVertex> QuarterCorners(float r, float g, float b, float z) {
    // Order is top left, top right, bottom left, bottom right. Callers build the quad from corners
    // 0, 1, 2 and 1, 3, 2, both clockwise, and corners 0 to 2 alone give its upper-left half.
    return {{{r, g, b, 1}, {-1, 1, z}}, {{r, g, b, 1}, {0, 1, z}}, {{r, g, b, 1}, {-1, 0, z}}, {{r, g, b, 1}, {0, 0, z}}};
}

// The instance stream at slot 1, and at slot 31 past GL's sixteen bindings, where the
// engine's model instances sit.
class GlInstancedDrawTest : public GlDrawTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(GlInstancedDrawTest, IndexedInstancedDrawsUseOffsetsBaseVertexAndInstanceData) {
    const std::uint32_t slot = GetParam();
    const std::vector<std::uint8_t> bytes = ShaderFile("instanced.vs.cso");
    GpuShader* ivs = Program(ShaderStage::kVertex, "instanced.vs.cso");
    // Colour and position step per vertex from slot 0. The last element reads two floats from the
    // slot under test and steps once per instance, as its final two values say.
    const GpuInputElement elements[] = {
        {"COLOR", 0, GpuFormat::R32G32B32A32Float, 0, 0, 0, 0},
        {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 16, 0, 0},
        {"TEXCOORD", 1, GpuFormat::R32G32Float, slot, 0, 1, 1},
    };
    GpuInputLayout* ilayout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(elements, 3, bytes.data(), bytes.size(), &ilayout), kGpuOk);
    Keep(ilayout);
    // A stray vertex first (skipped by the base vertex), then the quarter's corners.
    std::vector<FlatVertex> vertices = {{{1, 0, 0, 1}, {1, -1, 0}}};
    for (const FlatVertex& v : QuarterCorners(0, 0, 1, 0)) vertices.push_back(v);
    Prepare(Program(ShaderStage::kPixel, "flat.ps.cso"), vertices);
    // A stray index first, skipped by the buffer offset: read from the start, the
    // first triangle would fold to a line and leave the quarter's upper-left half.
    const std::uint16_t indices[7] = {0, 0, 1, 2, 1, 3, 2};
    GpuBuffer* ib = Buffer(sizeof(indices), kUsageImmutable, kBindIndexBuffer, indices);
    // Instance 0 stays; instance 1 moves to the bottom-right quarter.
    const float shifts[4] = {0, 0, 1, -1};
    // Each instance takes 8 bytes, an x and a y shift in clip units. Instance 1 reads (1, -1) at
    // byte 8, which is 32 pixels right and 32 down.
    GpuBuffer* instances = Buffer(sizeof(shifts), kUsageImmutable, kBindVertexBuffer, shifts);
    const std::uint32_t stride = 8, offset = 0;
    immediate->SetVertexBuffers(slot, 1, &instances, &stride, &offset);
    // The offset is in bytes, so 2 skips one 16-bit index. The draw then reads 0, 1, 2, 1, 3, 2,
    // and the base vertex of 1 turns these into vertices 1, 2, 3, 2, 4, 3, never the red stray at
    // 0.
    immediate->SetIndexBuffer(ib, GpuFormat::R16Uint, 2);
    immediate->SetInputLayout(ilayout);
    immediate->SetShader(ShaderStage::kVertex, ivs);
    immediate->SetRasterizerState(Rasterizer(kCullNone, false));
    // The same draw from an argument record: GL's indirect form has no index
    // buffer offset of its own, yet the bound one still applies.
    const std::uint32_t record[5] = {6, 2, 0, 1, 0};
    // The record holds the direct call's arguments in the same order: 6 indices, 2 instances,
    // first index 0, base vertex 1, first instance 0. To honour the bound 2-byte offset, GL's
    // first index has to become 1.
    GpuBuffer* args = Buffer(sizeof(record), kUsageImmutable, kBindShaderResource, record, kMiscDrawIndirectArgs);
    for (const bool indirect : {false, true}) {
        SCOPED_TRACE(indirect ? "indirect" : "direct");
        const float black[4] = {0, 0, 0, 1};
        // Without this clear the indirect pass could succeed on pixels the direct pass left
        // behind.
        immediate->ClearTargetView(targetView, black);
        if (indirect) immediate->DrawIndexedInstancedIndirect(args, 0);
        else immediate->DrawIndexedInstanced(6, 2, 0, 1, 0);
        const std::vector<std::uint8_t> got = ReadBack(target);
        // The quarter's two triangles meet along x + y = 32. Pixel (8, 8) is in the first and (16,
        // 16), with its centre at 16.5 + 16.5 = 33, in the second; (40, 40) and (48, 48) are the
        // same points moved by instance 1.
        EXPECT_EQ(Pixel(got, 8, 8), (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(Pixel(got, 16, 16), (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(Pixel(got, 40, 40), (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(Pixel(got, 48, 48), (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(Pixel(got, 48, 16), (Rgba{0, 0, 0, 255}));
        EXPECT_EQ(Pixel(got, 16, 48), (Rgba{0, 0, 0, 255}));
    }
}
INSTANTIATE_TEST_SUITE_P(Slots, GlInstancedDrawTest, ::testing::Values(1u, 31u));

TEST_F(GlDrawTest, DepthTestsAndBlendingFollowTheirStateObjects) {
    GpuTexture2D* depth = Texture(Tex2D(64, 64, GpuFormat::D24UnormS8Uint, kBindDepthStencil));
    GpuDepthView* depthView = DepthView(depth);
    GpuShader* ps = Program(ShaderStage::kPixel, "flat.ps.cso");
    std::vector<FlatVertex> near = QuarterCorners(0, 1, 0, 0.25f), far = QuarterCorners(1, 0, 0, 0.75f);
    std::vector<FlatVertex> both;
    // The near quad goes in first, so without a working depth test the far red one would paint
    // over it.
    for (const auto* quad : {&near, &far})
        for (int i : {0, 1, 2, 1, 3, 2}) both.push_back((*quad)[i]);
    Prepare(ps, both);
    immediate->SetRasterizerState(Rasterizer(kCullNone, false));
    immediate->SetRenderTargets(1, &targetView, depthView);
    // Depth starts at 1, the farthest value. The near quad passes with 0.25 < 1 and stores 0.25;
    // the far one fails, as 0.75 is not below it.
    immediate->ClearDepthView(depthView, kClearDepth | kClearStencil, 1.0f, 0);
    // The default depth state tests "less": the far quad drawn second loses.
    immediate->Draw(12, 0);
    EXPECT_EQ(Pixel(ReadBack(target), 16, 16), (Rgba{0, 255, 0, 255}));

    // Depth off, additive blending writing red and alpha only: 0.4 + 0.2 = 0.6 is 153.
    const GpuStencilFaceDesc keep{kStencilKeep, kStencilKeep, kStencilKeep, kCmpAlways};
    GpuDepthStencilState* off = nullptr;
    ASSERT_EQ(device->CreateDepthStencilState({false, false, kCmpLess, false, 0xFF, 0xFF, keep, keep}, &off), kGpuOk);
    Keep(off);
    GpuBlendDesc bd{};
    // The mask 0x9 is red (1) plus alpha (8). Green and blue keep the base 0.4, stored as 102,
    // although the source has 1 there. Alpha takes the source alone, factors one and zero, and
    // stays 255.
    bd.target[0] = {true, kBlendOne, kBlendOne, kBlendOpAdd, kBlendOne, kBlendZero, kBlendOpAdd, 0x9};
    GpuBlendState* add = nullptr;
    ASSERT_EQ(device->CreateBlendState(bd, &add), kGpuOk);
    Keep(add);
    Prepare(ps, std::vector<FlatVertex>{QuarterCorners(0.2f, 1, 1, 0.5f)[0], QuarterCorners(0.2f, 1, 1, 0.5f)[1],
                                        QuarterCorners(0.2f, 1, 1, 0.5f)[2]});
    const float base[4] = {0.4f, 0.4f, 0.4f, 1};
    // Replaces the black clear done by Prepare with the grey that the blend adds to. It must come
    // before the draw, as the sum depends on it.
    immediate->ClearTargetView(targetView, base);
    immediate->SetRasterizerState(Rasterizer(kCullNone, false));
    immediate->SetDepthStencilState(off, 0);
    immediate->SetBlendState(add, nullptr, 0xFFFFFFFFu);
    immediate->Draw(3, 0);
    EXPECT_EQ(Pixel(ReadBack(target), 4, 4), (Rgba{153, 102, 102, 255}));
}

TEST_F(GlDrawTest, StreamOutputCapturesNamedOutputsWithGapsWithoutRasterising) {
    const std::vector<std::uint8_t> bytes = ShaderFile("capture.gs.cso");
    ASSERT_FALSE(bytes.empty());
    // Position, then a gap of one component, then the colour: 9 floats a vertex.
    const GpuStreamOutEntry entries[] = {
        {0, "SV_Position", 0, 0, 4, 0},
        {0, nullptr, 0, 0, 1, 0},
        {0, "COLOR", 0, 0, 4, 0},
    };
    // Nine floats of four bytes, the gap's component included.
    const std::uint32_t stride = 36;
    GpuShader* gs = nullptr;
    ASSERT_EQ(device->CreateGeometryShaderWithStreamOutput(bytes.data(), bytes.size(), entries, 3, &stride, 1,
                                                           kNoRasterizedStream, &gs),
              kGpuOk);
    Keep(gs);
    std::vector<FlatVertex> triangle = UpperLeft(0.1f, 0.2f, 0.3f);
    // The capture program doubles the colour it receives: 0.1, 0.2, 0.3, 0.25 come out as 0.2,
    // 0.4, 0.6, 0.5. This shows the data comes from the geometry stage, and doubling a float is
    // exact, so the checks can use EXPECT_EQ.
    for (FlatVertex& v : triangle) v.col[3] = 0.25f;
    Prepare(Program(ShaderStage::kPixel, "flat.ps.cso"), triangle);
    // Room for exactly three vertices of nine floats, filled with a value the program does not
    // output here, so a component nothing wrote can be told apart.
    const std::vector<float> sentinel(27, -7.0f);
    GpuBuffer* out = Buffer(27 * 4, kUsageDefault, kBindStreamOutput, sentinel.data());
    const std::uint32_t offset = 0;
    immediate->SetShader(ShaderStage::kGeometry, gs);
    immediate->SetStreamOutTargets(1, &out, &offset);
    immediate->Draw(3, 0);
    GpuBuffer* none = nullptr;
    // The buffer is taken off the output slot before it is read back, so that no capture is still
    // open on it.
    immediate->SetStreamOutTargets(1, &none, &offset);
    const std::vector<std::uint8_t> got = ReadBack(out);
    std::vector<float> floats(27);
    std::memcpy(floats.data(), got.data(), got.size());
    const float positions[3][2] = {{-1, 1}, {1, 1}, {-1, -1}};
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const float* at = &floats[v * 9];
        EXPECT_EQ(at[0], positions[v][0]);
        EXPECT_EQ(at[1], positions[v][1]);
        EXPECT_EQ(at[2], 0.0f);
        EXPECT_EQ(at[3], 1.0f);
        EXPECT_EQ(at[4], -7.0f) << "the gap keeps what was there";
        EXPECT_EQ(at[5], 0.2f);
        EXPECT_EQ(at[6], 0.4f);
        EXPECT_EQ(at[7], 0.6f);
        EXPECT_EQ(at[8], 0.5f);
    }
    // The default rasterizer state would have drawn this clockwise triangle at (2, 2);
    // kNoRasterizedStream in the shader's creation is what keeps it off the target.
    EXPECT_EQ(Pixel(ReadBack(target), 2, 2), (Rgba{0, 0, 0, 255})) << "nothing rasterised";
}

TEST_F(GlDrawTest, StreamOutputAppendsAndDrawAutoDrawsWhatWasCaptured) {
    const std::vector<std::uint8_t> bytes = ShaderFile("capture.gs.cso");
    // Position then colour, in a 48-byte stride: 16 bytes of padding a vertex.
    const GpuStreamOutEntry entries[] = {{0, "SV_Position", 0, 0, 4, 0}, {0, "COLOR", 0, 0, 4, 0}};
    const std::uint32_t stride = 48;
    GpuShader* gs = nullptr;
    // Here stream 0 is rasterized as well as captured, so the two capturing draws also colour the
    // target. That is why it is cleared again before DrawAuto.
    ASSERT_EQ(device->CreateGeometryShaderWithStreamOutput(bytes.data(), bytes.size(), entries, 2, &stride, 1, 0, &gs),
              kGpuOk);
    Keep(gs);
    std::vector<FlatVertex> triangle = UpperLeft(0.1f, 0.2f, 0.3f);
    for (FlatVertex& v : triangle) v.col[3] = 0.25f;
    GpuShader* ps = Program(ShaderStage::kPixel, "flat.ps.cso");
    Prepare(ps, triangle);
    // Two triangles of three vertices at 12 floats each, plus 12 spare: 84 floats. The spare
    // vertex keeps its sentinel unless the capture runs too far.
    const std::vector<float> sentinel(2 * 3 * 12 + 12, -7.0f);
    GpuBuffer* out = Buffer(static_cast<std::uint32_t>(sentinel.size() * 4), kUsageDefault,
                            kBindStreamOutput | kBindVertexBuffer, sentinel.data());
    immediate->SetShader(ShaderStage::kGeometry, gs);
    // An offset of 0 starts at the beginning of the buffer; all ones means to continue after what
    // was last written. The second draw therefore lands at byte 3 * 48 = 144.
    const std::uint32_t start = 0, append = 0xFFFFFFFFu;
    immediate->SetStreamOutTargets(1, &out, &start);
    immediate->Draw(3, 0);
    immediate->SetStreamOutTargets(1, &out, &append);
    immediate->Draw(3, 0);
    GpuBuffer* none = nullptr;
    immediate->SetStreamOutTargets(1, &none, &start);
    std::vector<float> floats(sentinel.size());
    // The vector returned by ReadBack is a temporary that lives to the end of the statement, so
    // its data is still there for the copy.
    std::memcpy(floats.data(), ReadBack(out).data(), floats.size() * 4);
    for (int v = 0; v < 6; ++v) {
        SCOPED_TRACE(v);
        // A vertex spans 12 floats: position at 0 to 3, colour at 4 to 7, padding from 8. Vertices
        // 3 to 5 come from the appended draw, so they fail if it overwrote the first.
        EXPECT_EQ(floats[v * 12 + 3], 1.0f) << "position w";
        EXPECT_EQ(floats[v * 12 + 4], 0.2f) << "colour red";
        EXPECT_EQ(floats[v * 12 + 8], -7.0f) << "padding kept";
    }
    EXPECT_EQ(floats[6 * 12], -7.0f) << "nothing past the second triangle";

    // The captured vertices drawn again without a count: position at 0, colour at 16.
    const GpuInputElement elements[] = {
        {"COLOR", 0, GpuFormat::R32G32B32A32Float, 0, 16, 0, 0},
        {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 0, 0, 0},
    };
    GpuInputLayout* captured = nullptr;
    ASSERT_EQ(device->CreateInputLayout(elements, 2, vsBytes.data(), vsBytes.size(), &captured), kGpuOk);
    Keep(captured);
    const float black[4] = {0, 0, 0, 1};
    immediate->ClearTargetView(targetView, black);
    // The capture program must go, or it would double the colours a second time and red would read
    // 102, not 51. Prepare would not have removed it.
    immediate->SetShader(ShaderStage::kGeometry, nullptr);
    immediate->SetInputLayout(captured);
    const std::uint32_t offset = 0;
    immediate->SetVertexBuffers(0, 1, &out, &stride, &offset);
    // The vertex count comes from the capture: 6 * 48 = 288 bytes make six vertices, the same
    // triangle twice. The spare seventh in the buffer is not part of it.
    immediate->DrawAuto();
    const std::vector<std::uint8_t> image = ReadBack(target);
    // 0.2, 0.4, 0.6, 0.5 of 255: 51, 102, 153 and 127.5 (either neighbour).
    const Rgba p = Pixel(image, 2, 2);
    EXPECT_EQ((Rgba{p[0], p[1], p[2]}), (Rgba{51, 102, 153}));
    EXPECT_NEAR(p[3], 128, 1);
    EXPECT_EQ(Pixel(image, 62, 62), (Rgba{0, 0, 0, 255}));
}

TEST_F(GlDrawTest, PatchesAreTessellatedWithTheHullProgramsWinding) {
    // Prepare comes first because it binds the flat program, its layout and the triangle list, all
    // of which are replaced below. Its vertex buffer stays and supplies the control points.
    Prepare(Program(ShaderStage::kPixel, "flat.ps.cso"), UpperLeft(1, 0, 1));
    const std::vector<std::uint8_t> bytes = ShaderFile("patch.vs.cso");
    GpuInputLayout* patchLayout = nullptr;
    const GpuInputElement elements[] = {
        {"COLOR", 0, GpuFormat::R32G32B32A32Float, 0, 0, 0, 0},
        {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 16, 0, 0},
    };
    ASSERT_EQ(device->CreateInputLayout(elements, 2, bytes.data(), bytes.size(), &patchLayout), kGpuOk);
    Keep(patchLayout);
    immediate->SetInputLayout(patchLayout);
    immediate->SetShader(ShaderStage::kVertex, Program(ShaderStage::kVertex, "patch.vs.cso"));
    immediate->SetShader(ShaderStage::kHull, Program(ShaderStage::kHull, "patch.hs.cso"));
    immediate->SetShader(ShaderStage::kDomain, Program(ShaderStage::kDomain, "patch.ds.cso"));
    // Patch topologies are numbered by control points, so two past the one-point list is the
    // three-point list, and Draw(3, 0) submits a single patch.
    immediate->SetTopology(kTopologyPatchList1 + 2);
    // The default rasterizer culls back faces: wrongly wound pieces would vanish.
    immediate->Draw(3, 0);
    const std::vector<std::uint8_t> image = ReadBack(target);
    // The three lit probes lie near two corners and near the middle of the long edge, so a missing
    // piece of the patch is likely to be noticed.
    EXPECT_EQ(Pixel(image, 1, 1), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(Pixel(image, 30, 30), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(Pixel(image, 61, 1), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(Pixel(image, 62, 62), (Rgba{0, 0, 0, 255}));
}

} // namespace
} // namespace gltest

namespace gltest {
namespace {

// A whole-target quad whose colour is the coordinate (0.5, 0.5): the texture's centre.
std::vector<FlatVertex> CentreQuad() {
    // The coordinate is the same at all four corners, so it has no gradient and sampling stays on
    // the most detailed mip. Both triangles are clockwise and pass the default culling.
    const FlatVertex a{{0.5f, 0.5f, 0, 1}, {-1, 1, 0}}, b{{0.5f, 0.5f, 0, 1}, {1, 1, 0}},
        c{{0.5f, 0.5f, 0, 1}, {-1, -1, 0}}, d{{0.5f, 0.5f, 0, 1}, {1, -1, 0}};
    return {a, b, c, b, d, c};
}

// Depth textures of the engine's kind (typeless storage, a depth view to draw, a shader
// view to read) give their depth to a plain sampler, both the texture drawn into and a
// copy of it, as the render textures keep one: a depth of 0.25 reads as 64 in red.
TEST_F(GlDrawTest, DepthWrittenThroughADepthViewIsReadThroughAShaderView) {
    // One depth format under three names: typeless for the texture, a depth format for the view
    // that is cleared, a colour-like format for the view that is sampled.
    struct DepthCase {
        GpuFormat storage, depth, read;
        const char* name;
    };
    const DepthCase cases[] = {
        {GpuFormat::R24G8Typeless, GpuFormat::D24UnormS8Uint, GpuFormat::R24UnormX8Typeless, "d24s8"},
        {GpuFormat::R32Typeless, GpuFormat::D32Float, GpuFormat::R32Float, "d32"},
        {GpuFormat::R16Typeless, GpuFormat::D16Unorm, GpuFormat::R16Unorm, "d16"},
        {GpuFormat::R32G8X24Typeless, GpuFormat::D32FloatS8X24Uint, GpuFormat::R32FloatX8X24Typeless, "d32s8"},
    };
    // A plain point filter with no comparison, so the sampler returns the stored depth. A
    // comparing one would yield a pass or fail result instead of 0.25.
    GpuSamplerDesc sd{kFilterMinMagMipPoint, kAddressClamp, kAddressClamp, kAddressClamp, 0, 1, kCmpNever, {0, 0, 0, 0}, 0, 1000};
    GpuSamplerState* sampler = nullptr;
    ASSERT_EQ(device->CreateSamplerState(sd, &sampler), kGpuOk);
    Keep(sampler);
    GpuShader* ps = Program(ShaderStage::kPixel, "textured.ps.cso");
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GpuTexture2DDesc desc = Tex2D(64, 64, c.storage, kBindDepthStencil | kBindShaderResource);
        GpuTexture2D* drawn = Texture(desc);
        GpuTexture2D* copy = Texture(desc);
        GpuViewDesc dv{};
        dv.format = c.depth;
        dv.dimension = static_cast<std::uint32_t>(GpuDepthViewDim::Texture2D);
        dv.arraySize = 1;
        GpuDepthView* depthView = DepthView(drawn, &dv);
        // The clear alone writes the depth; nothing is drawn with this view bound. It has to
        // precede the copy, which would otherwise pick up undefined contents.
        immediate->ClearDepthView(depthView, kClearDepth | kClearStencil, 0.25f, 0);
        immediate->CopySubresourceRegion(copy, 0, 0, 0, 0, drawn, 0, nullptr);
        GpuViewDesc sv{};
        sv.format = c.read;
        sv.dimension = static_cast<std::uint32_t>(GpuShaderViewDim::Texture2D);
        sv.mipLevels = kAllMips;
        sv.arraySize = 1;
        for (GpuTexture2D* source : {drawn, copy}) {
            GpuShaderView* view = ShaderView(source, &sv);
            // Prepare binds the target without a depth view, so the texture being sampled is not
            // attached for depth at the same time.
            Prepare(ps, CentreQuad());
            immediate->SetShaderViews(ShaderStage::kPixel, 2, 1, &view);
            immediate->SetSamplers(ShaderStage::kPixel, 1, 1, &sampler);
            immediate->Draw(6, 0);
            // 0.25 * 255 = 63.75 is stored as 64. The small rounding of the 16-bit and 24-bit
            // formats does not change that, so one value serves all four cases.
            EXPECT_EQ(Pixel(ReadBack(target), 32, 32)[0], 64) << (source == drawn ? "drawn" : "copy");
        }
    }
}

// A texture stored typeless and read through a view of one of its typed formats (with
// every mip, as a view in another format kind asks) reads its texels.
TEST_F(GlDrawTest, ATypelessTextureReadsThroughAViewOfAnotherTypedFormat) {
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 4 * 4; ++i) texels.insert(texels.end(), {200, 100, 50, 255});
    const std::uint8_t small[16] = {};
    // One entry per mip: four texels of 4 bytes give a pitch of 16, two give 8. The smaller level
    // is all zero, so reading the wrong mip gives 0 instead of 200.
    const GpuSubresourceData init[2] = {{texels.data(), 16, 0}, {small, 8, 0}};
    GpuTexture2D* image = Texture(Tex2D(4, 4, GpuFormat::R8G8B8A8Typeless, kBindShaderResource | kBindRenderTarget, 2), init);
    GpuSamplerDesc sd{kFilterMinMagMipPoint, kAddressClamp, kAddressClamp, kAddressClamp, 0, 1, kCmpNever, {0, 0, 0, 0}, 0, 1000};
    GpuSamplerState* sampler = nullptr;
    ASSERT_EQ(device->CreateSamplerState(sd, &sampler), kGpuOk);
    Keep(sampler);
    // The same texture serves both views, so the second pass shows that reading it in one format
    // leaves the other unaffected.
    for (GpuFormat f : {GpuFormat::R8G8B8A8Unorm, GpuFormat::R8G8B8A8UnormSrgb}) {
        GpuViewDesc sv{};
        sv.format = f;
        sv.dimension = static_cast<std::uint32_t>(GpuShaderViewDim::Texture2D);
        sv.mipLevels = kAllMips;
        sv.arraySize = 1;
        GpuShaderView* view = ShaderView(image, &sv);
        Prepare(Program(ShaderStage::kPixel, "textured.ps.cso"), CentreQuad());
        immediate->SetShaderViews(ShaderStage::kPixel, 2, 1, &view);
        immediate->SetSamplers(ShaderStage::kPixel, 1, 1, &sampler);
        immediate->Draw(6, 0);
        // The sRGB view decodes 200 to 0.578 (147); the target stores it linear.
        const std::uint8_t red = f == GpuFormat::R8G8B8A8Unorm ? 200 : 147;
        EXPECT_NEAR(Pixel(ReadBack(target), 32, 32)[0], red, 1) << static_cast<int>(f);
    }
}

} // namespace
} // namespace gltest
