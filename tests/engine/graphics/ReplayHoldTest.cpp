// The replay mirror's own references on the engine objects it names: streams, the
// vertex declaration and shaders, made by the device from real shader containers.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/graphics/ReplayFixture.h"

#include <array>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using plat::GpuOp;

std::vector<std::uint8_t> HoldShaderBytes(const char* name) {
    std::ifstream in(std::string(OVT_GFX_SHADERS) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replay reads these shaders through their own classes, not the fixture's records.
class ReplayHold : public gfxtest::ReplayFixture {
protected:
    void SetUp() override {
        ReplayFixture::SetUp();
        fzgl::SetReplayShaderInfoSource(nullptr);
        const std::vector<std::uint8_t> vsBytes = HoldShaderBytes("consts.vs.cso");
        const std::vector<std::uint8_t> psBytes = HoldShaderBytes("plain.ps.cso");
        ASSERT_FALSE(vsBytes.empty());
        ASSERT_FALSE(psBytes.empty());
        vs = gfx->CreateVertexShader(vsBytes.data(), vsBytes.size());
        ps = gfx->CreatePixelShader(psBytes.data(), psBytes.size());
        vertices = gfx->CreateVertexStream(nullptr, 64, 0);
        indices = gfx->CreateIndexStream(nullptr, 12, 1, 0);
        const fzgl::S_VERTEX_ELEMENT elements[] = {{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}};
        decl = gfx->CreateVertexDeclaration(elements, 2);
        ASSERT_TRUE(vs && ps && vertices && indices && decl);
    }
    void TearDown() override {
        // Whatever a failed case left in the mirror goes while its classes can still read it.
        if (r) r->ResetBindingCaches();
        for (fzgl::CResource* object : Objects()) {
            if (object) fzgl::ReleaseRefLocked(object);
        }
        ReplayFixture::TearDown();
    }
    // The owners let go; the fixture's pointers stay for the checks, the objects are no
    // longer theirs.
    void OwnersRelease() {
        for (fzgl::CResource* object : Objects()) {
            fzgl::ReleaseRefLocked(object);
        }
    }
    std::array<fzgl::CResource*, 5> Objects() const { return {vs, ps, vertices, indices, decl}; }
    // The mirror drops the last references once the owners have let go: the fixture no
    // longer names the objects.
    void LetTheMirrorGo() {
        r->ResetBindingCaches();
        EndList();
        vs = nullptr;
        ps = nullptr;
        vertices = nullptr;
        indices = nullptr;
        decl = nullptr;
    }
    void EndList() {
        plat::GpuCommandList* list = nullptr;
        ASSERT_EQ(ctx->m_deviceContext->FinishCommandList(false, &list), plat::kGpuOk);
        list->Release();
    }
    std::vector<std::uint32_t> BindWords() const {
        std::vector<std::uint32_t> words = gfxtest::Cmd(fzgl::kGfxSetVertexStream, 2u | (12u << 8), {16});
        gfxtest::PutPointer(words, vertices);
        for (const auto& [op, object] : {std::pair<std::uint32_t, const void*>{fzgl::kGfxSetIndexStream, indices},
                                         {fzgl::kGfxSetVertexDeclaration, decl},
                                         {fzgl::kGfxSetVertexShader, vs},
                                         {fzgl::kGfxSetPixelShader, ps}}) {
            words.push_back(fzgl::GfxWord(op, 0));
            gfxtest::PutPointer(words, object);
        }
        return words;
    }

    fzgl::CDX11HLVertexShader* vs = nullptr;
    fzgl::CDX11HLPixelShader* ps = nullptr;
    fzgl::CDX11VertexStream* vertices = nullptr;
    fzgl::CDX11IndexStream* indices = nullptr;
    fzgl::CDX11VertexDeclaration* decl = nullptr;
};

// A segment ends in a command list; the owners free their stream, index stream,
// declaration and shaders before the next segment's restore binds the mirror again and
// its first draw builds a layout from the declaration. The mirror keeps them alive
// until the end of the scene forgets it.
TEST_F(ReplayHold, TheOwnersReleaseBetweenTheListAndTheRestore) {
    const int before = gpu->LiveObjects();
    plat::GpuBuffer* vertexBuffer = vertices->m_buffer;
    plat::GpuBuffer* indexBuffer = indices->m_buffer;
    plat::GpuShader* vertexShader = vs->m_shader;
    plat::GpuShader* pixelShader = ps->m_shader;
    Run(BindWords());
    EndList();
    OwnersRelease();
    EXPECT_EQ(gpu->LiveObjects(), before) << "nothing the owners made is gone yet";
    Forget();
    Run(gfxtest::Cmd(fzgl::kGfxRestoreState, 0, {}));
    Run(gfxtest::Cmd(fzgl::kGfxDraw, 3, {0, 3}));
    bool vertexBound = false, indexBound = false, vsBound = false, psBound = false, drawn = false;
    for (const plat::GpuCall& call : Trace()) {
        if (call.op == GpuOp::SetVertexBuffers && call.start == 2) vertexBound = call.objects[0] == vertexBuffer;
        if (call.op == GpuOp::SetIndexBuffer) indexBound = call.objects[0] == indexBuffer;
        if (call.op == GpuOp::SetShader && call.stage == static_cast<std::int32_t>(plat::ShaderStage::kVertex)) {
            vsBound = call.objects[0] == vertexShader;
        }
        if (call.op == GpuOp::SetShader && call.stage == static_cast<std::int32_t>(plat::ShaderStage::kPixel)) {
            psBound = call.objects[0] == pixelShader;
        }
        drawn = drawn || call.op == GpuOp::Draw;
    }
    EXPECT_TRUE(vertexBound);
    EXPECT_TRUE(indexBound);
    EXPECT_TRUE(vsBound);
    EXPECT_TRUE(psBound);
    EXPECT_TRUE(drawn) << "the layout came from the declaration";
    LetTheMirrorGo();
    EXPECT_LT(gpu->LiveObjects(), before) << "the mirror's were the last references";
}

// Replacing a binding hands the old object back to its owner's count: once the owner
// has let go, the replacement frees it; binding the same object again takes nothing.
TEST_F(ReplayHold, ReplacingABindingDropsTheMirrorsReference) {
    Run(BindWords());
    Run(BindWords());
    EXPECT_EQ(fzgl::ReadRefCount(vs), 2u) << "one reference however often it is bound";
    EXPECT_EQ(fzgl::ReadRefCount(vertices), 2u);
    EXPECT_EQ(fzgl::ReadRefCount(decl), 2u);
    r->ExecSetShader(0, nullptr);
    r->ExecSetShader(4, nullptr);
    r->ExecSetVertexStream(2, nullptr, 0, 0, 1);
    r->SetIndexStream(nullptr);
    r->SetVertexDeclaration(nullptr);
    for (const fzgl::CResource* object : Objects()) {
        EXPECT_EQ(fzgl::ReadRefCount(object), 1u);
    }
}

// 2D mode saves the stream of slot 0, the index stream and the declaration it replaces
// and binds them again at its end, which may come in a later segment than the owners'
// release.
TEST_F(ReplayHold, TheEndOf2DModeBindsWhatItSavedAfterTheOwnersLetGo) {
    // The fixture's 2D shaders are its own records, which the shader classes cannot read.
    ctx->m_defaultVertexShader2D = nullptr;
    for (auto*& shader : ctx->m_pixelShaders2D) shader = nullptr;
    plat::GpuBuffer* vertexBuffer = vertices->m_buffer;
    plat::GpuBuffer* indexBuffer = indices->m_buffer;
    r->ExecSetVertexStream(0, vertices, 12, 0, 1);
    r->SetIndexStream(indices);
    r->SetVertexDeclaration(decl);
    r->ExecBegin2D();
    // The batch takes slot 0 and the index stream: only what 2D mode saved names them.
    const float corners[8] = {0, 0, 4, 0, 0, 4, 4, 4}, uv[8] = {};
    const std::uint32_t colors[4] = {};
    r->AddQuad2D(corners, uv, colors, 0.0f);
    r->Flush2DBatch();
    ASSERT_NE(ctx->m_vertexStreams[0], vertices);
    ASSERT_NE(ctx->m_indexStream, indices);
    EndList();
    OwnersRelease();
    Forget();
    r->RestoreDeviceState();
    r->ExecEnd2D();
    bool vertexBound = false, indexBound = false;
    for (const plat::GpuCall& call : Trace()) {
        if (call.op == GpuOp::SetVertexBuffers && call.start == 0) vertexBound = call.objects[0] == vertexBuffer;
        if (call.op == GpuOp::SetIndexBuffer) indexBound = call.objects[0] == indexBuffer;
    }
    EXPECT_TRUE(vertexBound);
    EXPECT_TRUE(indexBound);
    EXPECT_EQ(ctx->m_vertexDeclaration, decl);
    LetTheMirrorGo();
}

} // namespace
