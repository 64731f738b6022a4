// Shader objects made from containers the shader tool built out of the HLSL in shaders/:
// handles come from the containers' reflection, never from hand-made tables.
#include "engine/graphics/Shader.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/gpu/GpuResource.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using gfxtest::GfxFixture;

// Reads a whole file from the directory named by the OVT_GFX_SHADERS macro. Binary mode keeps
// bytes untranslated on platforms that rewrite line ends. A file that cannot be opened gives an
// empty vector rather than an error, so the first symptom is a failed emptiness check or a null
// shader.
std::vector<std::uint8_t> GfxShaderBytes(const char* name) {
    std::ifstream in(std::string(OVT_GFX_SHADERS) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives back the one reference a Create call handed to the test, then nulls the caller's own
// pointer, which is why the parameter is a reference to a pointer. A null argument is accepted, so
// the threaded test can drop the result of a failed creation.
template <class T>
void GfxShaderDrop(T*& object) {
    if (object) fzgl::ReleaseRefLocked(object);
    object = nullptr;
}

// A registered context that refuses every constant copy.
class GfxShaderRefusingContext final : public fzgl::CDX11GraphicsContext {
public:
    // A shader that needs constant space must get it from each context in the device's list, so
    // this single false is enough to make a creation fail.
    bool ReserveStageScratch(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override { return false; }
    // Does nothing because the object is a local of the test and its storage ends with the scope.
    void Destroy() override {}
};

using GfxShader = GfxFixture;

// Handles pack the slot into the top 4 bits, the count of float4 registers into the next 12 and
// the byte offset into the low 16. For vLight that is 2 << 28 | 4 << 16 | 0x20 = 0x20040020. Zero
// means no handle, and a real constant cannot collide with it because its count is at least 1.
TEST_F(GfxShader, VertexHandlesComeFromReflectionAndHideTheClipPlanes) {
    const std::vector<std::uint8_t> bytes = GfxShaderBytes("consts.vs.cso");
    ASSERT_FALSE(bytes.empty());
    fzgl::CDX11HLVertexShader* vs = gfx->CreateVertexShader(bytes.data(), bytes.size());
    ASSERT_NE(vs, nullptr);
    // The caller owns exactly one reference, which the drop at the end gives back.
    EXPECT_EQ(vs->m_refCount, 1u);
    struct Case {
        const char* name;
        std::uint32_t handle;
    } const cases[] = {
        {"vLight", 0x20040020u},       // four float4 at byte 32 of slot 2
        {"vFog", 0x20010000u},
        {"vAmbient", 0x20010010u},
        {"vTail", 0x300100C0u},        // after twelve float4 in slot 3
        {"fsgClipPlane", 0u},          // hidden from the vertex class
        {"vNothing", 0u},
    };
    for (const Case& c : cases) EXPECT_EQ(vs->FindConstant(c.name), c.handle) << c.name;
    // The same lookup with an empty exclusion list does find the planes: slot 0, ten registers
    // (0xA), byte 0. So the name is filtered out by FindConstant and is present in the reflected
    // data.
    EXPECT_EQ(vs->FindConstantExcept("fsgClipPlane", nullptr, 0), 0x000A0000u);
    // Only the listed names are hidden: vFog vanishes while its neighbour vAmbient, one register
    // further on, keeps its handle.
    const char* const except[] = {"vFog"};
    EXPECT_EQ(vs->FindConstantExcept("vFog", except, 1), 0u);
    EXPECT_EQ(vs->FindConstantExcept("vAmbient", except, 1), 0x20010010u);
    EXPECT_EQ(vs->m_clipPlaneHandle, 0x000A0000u);
    // The handle still carries the reflected count of ten; only this separate count is clamped.
    EXPECT_EQ(vs->m_clipPlaneCount, 8u) << "ten planes are read as eight";

    // 200 bytes of cbOdd make a 208-byte buffer and a 1024-byte table entry.
    bool sawOdd = false;
    // The entries are searched by their slot field, so the test does not depend on the order in
    // which reflection lists the buffers.
    for (std::uint32_t k = 0; k < vs->m_constantBufferCount; ++k) {
        const fzgl::S_SHADER_CONSTANT_BUFFER& entry = vs->m_constantBuffers[k];
        EXPECT_EQ(entry.size, entry.buffer->Desc().byteWidth);
        EXPECT_EQ(entry.buffer->Desc().usage, plat::kUsageDynamic);
        EXPECT_EQ(entry.buffer->Desc().bindFlags, plat::kBindConstantBuffer);
        EXPECT_EQ(entry.buffer->Desc().cpuAccess, plat::kCpuWrite);
        if (entry.slot == 3) {
            sawOdd = true;
            // Buffer sizes are rounded up to a multiple of 16: 200 / 16 is 12.5, so 13 registers
            // of 16 bytes make 208.
            EXPECT_EQ(entry.size, 208u);
        }
    }
    EXPECT_TRUE(sawOdd);
    EXPECT_EQ(vs->m_constantBufferCount, 3u);
    // The table is indexed by stage, then slot. Vertex is stage 0 and pixel is stage 4, so slot 3
    // has a size here and still reads 0 for stage 4 below, and the unused vertex slot 1 stays 0 as
    // well.
    EXPECT_EQ(gfx->StageConstantBufferSize(0, 3), 1024u);
    EXPECT_EQ(gfx->StageConstantBufferSize(0, 2), 1024u);
    EXPECT_EQ(gfx->StageConstantBufferSize(0, 0), 1024u);
    EXPECT_EQ(gfx->StageConstantBufferSize(0, 1), 0u);
    EXPECT_EQ(gfx->StageConstantBufferSize(4, 3), 0u);

    // The bytecode is kept for later input layouts.
    ASSERT_EQ(vs->m_bytecodeSize, bytes.size());
    EXPECT_EQ(std::memcmp(vs->m_bytecode, bytes.data(), bytes.size()), 0);
    // Equal content at a different address shows that the shader holds its own copy, so the caller
    // may free its bytes once creation returns.
    EXPECT_NE(vs->m_bytecode, bytes.data());
    GfxShaderDrop(vs);
}

// Each shader holds one reference on its layout set, and shaders with matching input signatures
// find the same set through the device's list. The count therefore goes 2, 1, then the set is
// freed, while the third shader's different signature gives it a set of its own.
TEST_F(GfxShader, VertexShadersOfOneInputSignatureShareTheirLayoutSet) {
    const std::vector<std::uint8_t> first = GfxShaderBytes("consts.vs.cso");
    const std::vector<std::uint8_t> same = GfxShaderBytes("same.vs.cso");
    const std::vector<std::uint8_t> other = GfxShaderBytes("other.vs.cso");
    fzgl::CDX11HLVertexShader* a = gfx->CreateVertexShader(first.data(), first.size());
    fzgl::CDX11HLVertexShader* b = gfx->CreateVertexShader(same.data(), same.size());
    fzgl::CDX11HLVertexShader* c = gfx->CreateVertexShader(other.data(), other.size());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->m_layoutSet, b->m_layoutSet);
    EXPECT_EQ(a->m_layoutSet->m_refCount, 2u);
    EXPECT_NE(c->m_layoutSet, a->m_layoutSet);
    // A shader without constant buffers is valid: it gets an empty table and zero clip plane
    // fields, not a failure.
    EXPECT_EQ(c->m_constantBufferCount, 0u);
    EXPECT_EQ(c->m_clipPlaneHandle, 0u);
    EXPECT_EQ(c->m_clipPlaneCount, 0u);
    GfxShaderDrop(a);
    EXPECT_EQ(b->m_layoutSet->m_refCount, 1u);
    GfxShaderDrop(b);
    GfxShaderDrop(c);
    EXPECT_EQ(gfx->m_layoutSets, nullptr) << "the last shader's release frees its set";
}

// A layout is remembered per declaration: a declaration made where a released one lay
// gets a layout of its own elements, never the old one's.
TEST_F(GfxShader, LayoutsFollowTheirDeclarationsAcrossReuse) {
    const std::vector<std::uint8_t> bytes = GfxShaderBytes("consts.vs.cso");
    fzgl::CDX11HLVertexShader* vs = gfx->CreateVertexShader(bytes.data(), bytes.size());
    ASSERT_NE(vs, nullptr);
    const std::uint32_t perSlot[1] = {1};
    // The fields used here are stream, byte offset, format code and, fifth, usage. The first
    // declaration has a three-float position and its second element at byte 12; the other has a
    // four-float position, which pushes that element to byte 16. The two layouts can thus be told
    // apart by format and offset.
    const fzgl::S_VERTEX_ELEMENT first[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}};
    const fzgl::S_VERTEX_ELEMENT second[] = {{0, 0, 3, 0, 0, 0}, {0, 16, 10, 0, 5, 0}};
    fzgl::CDX11VertexDeclaration* a = gfx->CreateVertexDeclaration(first, 2);
    ASSERT_NE(a, nullptr);
    plat::GpuInputLayout* la = vs->m_layoutSet->GetInputLayout(a, perSlot, vs->m_bytecode, vs->m_bytecodeSize);
    ASSERT_NE(la, nullptr);
    // Asking again with the same declaration and per-slot data returns the very same object, so
    // the set caches layouts instead of building one per call.
    EXPECT_EQ(vs->m_layoutSet->GetInputLayout(a, perSlot, vs->m_bytecode, vs->m_bytecodeSize), la);
    EXPECT_EQ(la->Element(0).format, plat::GpuFormat::R32G32B32Float);
    // The release has to come before the next creation, as only then can the allocator hand the
    // old address to the new declaration. A cache keyed on the bare address would then return the
    // three-float layout.
    GfxShaderDrop(a);
    fzgl::CDX11VertexDeclaration* b = gfx->CreateVertexDeclaration(second, 2);
    ASSERT_NE(b, nullptr);
    plat::GpuInputLayout* lb = vs->m_layoutSet->GetInputLayout(b, perSlot, vs->m_bytecode, vs->m_bytecodeSize);
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(lb->Element(0).format, plat::GpuFormat::R32G32B32A32Float);
    EXPECT_EQ(lb->Element(1).format, plat::GpuFormat::R16G16Float);
    EXPECT_EQ(lb->Element(1).alignedByteOffset, 16u);
    GfxShaderDrop(b);
    GfxShaderDrop(vs);
}

// Reserved constants are taken into member handles at creation and hidden from FindConstant by
// name. The rule is the class's, not the single shader's: vATest reads 0 both where the container
// has it and where it does not, and only m_alphaTestHandle tells the two apart.
TEST_F(GfxShader, PixelAndGeometryClassesKeepTheirReservedConstants) {
    const std::vector<std::uint8_t> atest = GfxShaderBytes("atest.ps.cso");
    const std::vector<std::uint8_t> plain = GfxShaderBytes("plain.ps.cso");
    const std::vector<std::uint8_t> points = GfxShaderBytes("points.gs.cso");
    fzgl::CDX11HLPixelShader* ps = gfx->CreatePixelShader(atest.data(), atest.size());
    fzgl::CDX11HLPixelShader* ps2 = gfx->CreatePixelShader(plain.data(), plain.size());
    fzgl::CDX11HLGeometryShader* gs = gfx->CreateGeometryShader(points.data(), points.size());
    ASSERT_TRUE(ps && ps2 && gs);

    EXPECT_EQ(ps->m_alphaTestHandle, 0x00010000u) << "the globals' buffer in slot 0, byte 0";
    EXPECT_EQ(ps->FindConstant("vATest"), 0u);
    EXPECT_EQ(ps->FindConstant("vColor"), 0x00010010u);
    EXPECT_EQ(ps2->m_alphaTestHandle, 0u);
    EXPECT_EQ(ps2->FindConstant("vATest"), 0u);
    // Slot 1, one register, byte 0. In the other pixel shader the same name lies in slot 0 at byte
    // 16, so a handle belongs to the shader it was read from and cannot be reused with another.
    EXPECT_EQ(ps2->FindConstant("vColor"), 0x10010000u);

    // Starts at a value that is not the expected slot, so the check on 2 proves that FindSampler
    // wrote it.
    std::uint32_t slot = 99;
    EXPECT_TRUE(ps->FindSampler("smpPoint", &slot));
    EXPECT_EQ(slot, 2u);
    EXPECT_FALSE(ps->FindSampler("texBase", &slot)) << "a texture is no sampler";
    EXPECT_FALSE(ps->FindSampler("smpNone", &slot));

    // Offsets are in bytes, not registers: three scalars share the first register at bytes 0, 4
    // and 8, and each still counts as one register. vOffset begins the next register at byte 16.
    EXPECT_EQ(gs->m_pointSizeHandle, 0x00010000u);
    EXPECT_EQ(gs->m_pointScaleHandle, 0x00010004u);
    EXPECT_EQ(gs->m_pointSpriteEnableHandle, 0x00010008u);
    for (const char* hidden : {"fzglPointSize", "fzglPointScale", "fzglPointSpriteEnable"})
        EXPECT_EQ(gs->FindConstant(hidden), 0u) << hidden;
    EXPECT_EQ(gs->FindConstant("vOffset"), 0x00010010u);
    EXPECT_EQ(gs->GetShader()->Stage(), plat::ShaderStage::kGeometry);
    GfxShaderDrop(ps);
    GfxShaderDrop(ps2);
    GfxShaderDrop(gs);
}

TEST_F(GfxShader, HullAndComputeStages) {
    const std::vector<std::uint8_t> hull = GfxShaderBytes("patch.hs.cso");
    const std::vector<std::uint8_t> wide = GfxShaderBytes("wide.cs.cso");
    fzgl::CDX11HLHullShader* hs = gfx->CreateHullShader(hull.data(), hull.size());
    fzgl::CDX11HLComputeShader* cs = gfx->CreateComputeShader(wide.data(), wide.size());
    ASSERT_TRUE(hs && cs);
    EXPECT_EQ(hs->m_controlPoints, 4u);
    EXPECT_EQ(hs->FindConstant("fTess"), 0x00010000u);
    // A count past 12 bits has no handle, never another slot's.
    EXPECT_EQ(cs->FindConstant("vMany"), 0u);
    EXPECT_EQ(cs->FindConstant("vNear"), 0x00010000u);
    // The table must hold the whole buffer even though vMany has no handle: 4096 registers of 16
    // bytes are 65536 bytes. vNear, in slot 0, is unaffected by its neighbour's refusal.
    EXPECT_EQ(gfx->StageConstantBufferSize(5, 1), 65536u);
    EXPECT_EQ(gfx->StageConstantBufferSize(1, 0), 1024u);
    GfxShaderDrop(hs);
    GfxShaderDrop(cs);
}

// The second case fills each field it can: 13, 0xFFF and 0xFFFF give 0xDFFFFFFF. The last three
// would alias other constants if merely shifted together. Offset 0x10000 would run into the count
// bits, count 0x1000 would run into the slot bits, and slot 16 would lose its only set bit and
// look like slot 0.
TEST(GfxShaderHandle, FieldsThatDoNotFitGiveNoHandle) {
    struct Case {
        std::uint32_t slot, offset, count, handle;
    } const cases[] = {
        {2, 32, 4, 0x20040020u},   {13, 0xFFFF, 0xFFF, 0xDFFFFFFFu}, {0, 0x10000, 1, 0u},
        {1, 0, 0x1000, 0u},        {16, 0, 1, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fzgl::MakeConstantHandle(c.slot, c.offset, c.count), c.handle) << c.slot << " " << c.offset;
}

TEST_F(GfxShader, WrongOrDamagedBytesMakeNothing) {
    const std::vector<std::uint8_t> vs = GfxShaderBytes("consts.vs.cso");
    // Taken before any attempt, so the later comparison catches a shader or buffer left behind by
    // any of the refused creations.
    const int live = gpu->LiveObjects();
    EXPECT_EQ(gfx->CreatePixelShader(vs.data(), vs.size()), nullptr) << "a vertex container";
    EXPECT_EQ(gfx->CreateVertexShader(vs.data(), vs.size() / 2), nullptr);
    EXPECT_EQ(gfx->CreateVertexShader(nullptr, 0), nullptr);
    std::vector<std::uint8_t> flipped = vs;
    // One changed bit in the middle, with the length intact, must be refused just like the
    // truncated container.
    flipped[flipped.size() / 2] ^= 0x40;
    EXPECT_EQ(gfx->CreateVertexShader(flipped.data(), flipped.size()), nullptr);
    EXPECT_EQ(gpu->LiveObjects(), live);
    // The refused attempts must not leave a size in the table either; slot 3 is one that a
    // successful creation from these bytes fills.
    EXPECT_EQ(gfx->StageConstantBufferSize(0, 3), 0u);
}

TEST_F(GfxShader, AFailureAtEachCreationStepLeavesNothing) {
    const std::vector<std::uint8_t> vs = GfxShaderBytes("consts.vs.cso");
    const int live = gpu->LiveObjects();
    // The shader, then one buffer per cbuffer; the fifth creation is past them all.
    for (int step = 1; step <= 4; ++step) {
        // Arms the null device to fail its step-th creation. Step 1 fails the shader itself, and
        // steps 2 to 4 fail the first, second and third constant buffer, so each later step has
        // more finished work to undo.
        null->FailCreationAt(step);
        EXPECT_EQ(gfx->CreateVertexShader(vs.data(), vs.size()), nullptr) << step;
        // Disarms the failure, so that it cannot carry over into the next round or into the final
        // creation, which must succeed.
        null->FailCreationAt(0);
        EXPECT_EQ(gpu->LiveObjects(), live) << step;
        EXPECT_EQ(gfx->m_layoutSets, nullptr) << step;
    }
    // The same bytes work once nothing is armed, which shows that the nulls above came from the
    // injected failures.
    fzgl::CDX11HLVertexShader* made = gfx->CreateVertexShader(vs.data(), vs.size());
    EXPECT_NE(made, nullptr);
    GfxShaderDrop(made);
}

TEST_F(GfxShader, SizesGrowIntoEveryRegisteredContextOrNotAtAll) {
    // The last argument decides membership: with false the context joins the device's list and
    // gets constant copies, with true it stays outside and its shadow pointers remain null.
    fzgl::CDX11GraphicsContext* registered =
        gfx->CreateContext(fzgl::kDefaultContextInitParam, fzgl::kDefaultContextDeviceParam, false);
    fzgl::CDX11GraphicsContext* loose =
        gfx->CreateContext(fzgl::kDefaultContextInitParam, fzgl::kDefaultContextDeviceParam, true);
    ASSERT_TRUE(registered && loose);
    const std::vector<std::uint8_t> plain = GfxShaderBytes("plain.ps.cso");
    fzgl::CDX11HLPixelShader* ps = gfx->CreatePixelShader(plain.data(), plain.size());
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(gfx->StageConstantBufferSize(4, 1), 1024u);
    EXPECT_NE(registered->m_constantShadows[4][1], nullptr);
    EXPECT_EQ(loose->m_constantShadows[4][1], nullptr);

    // Bytes written into a copy survive its growth; a smaller size changes nothing.
    registered->m_constantShadows[4][1][1000] = 0x5A;
    EXPECT_TRUE(gfx->SetStageConstantBufferSize(4, 1, 4096));
    EXPECT_EQ(registered->m_constantShadows[4][1][1000], 0x5A);
    // Asking for less than the present size counts as success and keeps 4096; only growth does any
    // work.
    EXPECT_TRUE(gfx->SetStageConstantBufferSize(4, 1, 2048));
    EXPECT_EQ(gfx->StageConstantBufferSize(4, 1), 4096u);
    // Both indexes are just past the end: stages run from 0 to 5 and slots from 0 to 13.
    EXPECT_FALSE(gfx->SetStageConstantBufferSize(6, 0, 1024));
    EXPECT_FALSE(gfx->SetStageConstantBufferSize(0, 14, 1024));

    // A context that refuses: no shader, the table as it was.
    GfxShaderRefusingContext refusing;
    // Linked behind the registered context, so a creation meets one context that can grow and one
    // that refuses. The sizes in the table must still read 0 afterwards.
    registered->m_nextContext = &refusing;
    const std::vector<std::uint8_t> vs = GfxShaderBytes("consts.vs.cso");
    const int live = gpu->LiveObjects();
    EXPECT_EQ(gfx->CreateVertexShader(vs.data(), vs.size()), nullptr);
    EXPECT_EQ(gpu->LiveObjects(), live);
    EXPECT_EQ(gfx->StageConstantBufferSize(0, 0), 0u);
    EXPECT_EQ(gfx->StageConstantBufferSize(0, 2), 0u);
    // The local context must be unlinked before the drops below and before it goes out of scope,
    // or the list would point at a dead stack object.
    registered->m_nextContext = nullptr;

    GfxShaderDrop(registered);
    GfxShaderDrop(loose);
    EXPECT_EQ(gfx->m_nextContext, nullptr) << "a released context leaves the list";
    GfxShaderDrop(ps);
}

TEST_F(GfxShader, StreamOutputElementsNameShaderSideSemantics) {
    const std::vector<std::uint8_t> points = GfxShaderBytes("points.gs.cso");
    // Bytes per vertex for each output buffer: four floats make 16 and two floats make 8.
    const std::uint32_t strides[] = {16, 8};
    // The second field is a usage code that becomes a semantic name: 0 turns into SV_Position and
    // 5 into TEXCOORD. The third is the semantic index, the fifth the component count and the
    // sixth the output slot.
    const fzgl::S_STREAM_OUT_ELEMENT withPosition[] = {{0, 0, 0, 0, 4, 0, {}}, {1, 5, 2, 0, 2, 1, {}}};
    fzgl::CDX11HLGeometryShader* gs =
        gfx->CreateGeometryShaderWithStreamOutput(points.data(), points.size(), withPosition, 2, strides, 2);
    ASSERT_NE(gs, nullptr);
    const plat::GpuStreamOutDecl& decl = gs->GetShader()->StreamOut();
    ASSERT_EQ(decl.entries.size(), 2u);
    EXPECT_STREQ(decl.entries[0].semanticName, "SV_Position");
    EXPECT_STREQ(decl.entries[1].semanticName, "TEXCOORD");
    EXPECT_EQ(decl.entries[1].semanticIndex, 2u);
    EXPECT_EQ(decl.entries[1].outputSlot, 1u);
    // Writing a position keeps stream 0 rasterized; the declaration further down has none, and its
    // shader only streams out.
    EXPECT_EQ(decl.rasterizedStream, 0u);
    EXPECT_EQ(gs->m_pointSizeHandle, 0x00010000u);
    GfxShaderDrop(gs);

    const fzgl::S_STREAM_OUT_ELEMENT withoutPosition[] = {{0, 5, 0, 0, 2, 0, {}}};
    gs = gfx->CreateGeometryShaderWithStreamOutput(points.data(), points.size(), withoutPosition, 1, strides, 1);
    ASSERT_NE(gs, nullptr);
    EXPECT_EQ(gs->GetShader()->StreamOut().rasterizedStream, plat::kNoRasterizedStream);
    GfxShaderDrop(gs);
    // Usage code 14 has no semantic name to map to, so the whole creation is refused, not just
    // this element.
    const fzgl::S_STREAM_OUT_ELEMENT badSemantic[] = {{0, 14, 0, 0, 2, 0, {}}};
    EXPECT_EQ(gfx->CreateGeometryShaderWithStreamOutput(points.data(), points.size(), badSemantic, 1, strides, 1),
              nullptr);
}

// Creation and release touch state shared by the device: the size table, the layout set list and
// the registered context's copies. Two threads load each vertex container, so layout sets are
// shared, freed and made again while other threads look them up.
TEST_F(GfxShader, LoadersOnFourThreadsMakeAndReleaseShaders) {
    fzgl::CDX11GraphicsContext* registered =
        gfx->CreateContext(fzgl::kDefaultContextInitParam, fzgl::kDefaultContextDeviceParam, false);
    ASSERT_NE(registered, nullptr);
    const std::vector<std::uint8_t> vs = GfxShaderBytes("consts.vs.cso");
    const std::vector<std::uint8_t> same = GfxShaderBytes("same.vs.cso");
    const std::vector<std::uint8_t> ps = GfxShaderBytes("plain.ps.cso");
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while threads start.
        // The rest is captured by reference and outlives the threads, since they are joined before
        // the scope ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const std::vector<std::uint8_t>& bytes = (t & 1) ? same : vs;
                fzgl::CDX11HLVertexShader* v = gfx->CreateVertexShader(bytes.data(), bytes.size());
                fzgl::CDX11HLPixelShader* p = gfx->CreatePixelShader(ps.data(), ps.size());
                // The two vertex containers hold different constants, so a shader passes if it has
                // vScale or else has vLight at its known handle. Failures are counted atomically
                // and checked once on the main thread after the join.
                if (!v || !p || (v->FindConstant("vScale") == 0 && v->FindConstant("vLight") != 0x20040020u))
                    failures.fetch_add(1);
                GfxShaderDrop(v);
                GfxShaderDrop(p);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // All shaders are gone by now, yet the sizes remain: releasing a shader does not shrink the
    // table. The layout sets, in contrast, go with their last shader.
    EXPECT_EQ(gfx->StageConstantBufferSize(0, 3), 1024u);
    EXPECT_EQ(gfx->StageConstantBufferSize(4, 1), 1024u);
    EXPECT_NE(registered->m_constantShadows[0][3], nullptr);
    EXPECT_EQ(gfx->m_layoutSets, nullptr);
    GfxShaderDrop(registered);
}

// Inputs read from a real container: an input no element feeds takes the first element's
// description, and a system value is never fed.
TEST_F(GfxShader, LayoutsFeedTheShadersInputsFromItsContainer) {
    const std::vector<std::uint8_t> feedBytes = GfxShaderBytes("feed.vs.cso");
    const std::vector<std::uint8_t> constsBytes = GfxShaderBytes("consts.vs.cso");
    fzgl::CDX11HLVertexShader* feed = gfx->CreateVertexShader(feedBytes.data(), feedBytes.size());
    fzgl::CDX11HLVertexShader* consts = gfx->CreateVertexShader(constsBytes.data(), constsBytes.size());
    ASSERT_TRUE(feed && consts);
    EXPECT_NE(feed->m_layoutSet, consts->m_layoutSet);

    // Position in stream 0 at byte 4, colour per instance in stream 1.
    const fzgl::S_VERTEX_ELEMENT elements[] = {{0, 4, 2, 0, 0, 0}, {1, 0, 13, 0, 10, 0}};
    fzgl::CDX11VertexDeclaration* declaration = gfx->CreateVertexDeclaration(elements, 2);
    ASSERT_NE(declaration, nullptr);
    // One value per stream: 1 leaves stream 0 per vertex, and 0 makes stream 1 advance per
    // instance, with a step rate of 1 in the result.
    const std::uint32_t perSlot[2] = {1, 0};
    plat::GpuInputLayout* layout =
        feed->m_layoutSet->GetInputLayout(declaration, perSlot, feed->m_bytecode, feed->m_bytecodeSize);
    ASSERT_NE(layout, nullptr);
    // Two declared elements become three layout entries, because entries follow the shader's
    // inputs: POSITION and COLOR find their elements, while TEXCOORD3 finds none and repeats
    // stream 0, byte 4, three floats.
    ASSERT_EQ(layout->ElementCount(), 3u) << "the vertex id is never fed";
    struct Expected {
        const char* semantic;
        std::uint32_t index;
        plat::GpuFormat format;
        std::uint32_t slot, offset, perInstance;
    } const expected[] = {
        {"POSITION", 0, plat::GpuFormat::R32G32B32Float, 0, 4, 0},
        {"COLOR", 0, plat::GpuFormat::R8G8B8A8Unorm, 1, 0, 1},
        {"TEXCOORD", 3, plat::GpuFormat::R32G32B32Float, 0, 4, 0}, // the first element's description
    };
    for (std::uint32_t i = 0; i < 3; ++i) {
        const plat::GpuInputElement& e = layout->Element(i);
        EXPECT_STREQ(e.semanticName, expected[i].semantic) << i;
        EXPECT_EQ(e.semanticIndex, expected[i].index) << i;
        EXPECT_EQ(e.format, expected[i].format) << i;
        EXPECT_EQ(e.inputSlot, expected[i].slot) << i;
        EXPECT_EQ(e.alignedByteOffset, expected[i].offset) << i;
        EXPECT_EQ(e.perInstance, expected[i].perInstance) << i;
        // The step rate equals the per-instance flag in each row: 0 for per-vertex data, as
        // Direct3D 11 requires, and 1 for the colour.
        EXPECT_EQ(e.instanceStepRate, expected[i].perInstance) << i;
    }
    GfxShaderDrop(declaration);
    GfxShaderDrop(feed);
    GfxShaderDrop(consts);
}

} // namespace
