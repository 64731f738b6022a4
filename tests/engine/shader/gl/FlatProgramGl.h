#pragma once
// A pixel test program over the whole 64 x 64 frame: a shader built from the flat
// vertex program, the given pixel program and accessory records, drawn once.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/VertexStream.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace gltest {

class FlatProgramGl : public ReplayGlFrame {
protected:
    static fixtures::Bytes TestProgram(const char* name) {
        std::ifstream in(std::string(OVT_SHADER_TEST_PROGRAMS) + "/" + name, std::ios::binary);
        return fixtures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The shader, or null (a failure already reported).
    fzgl::CShader* MakeShader(const char* pixelProgram, const std::vector<fixtures::ShaderAccessoryRecord>& records) {
        fixtures::ShaderLibrary lib;
        lib.techniques = {std::array<std::uint32_t, 12>{}};
        lib.globalMask = fzgl::kGlobalMaskBits;
        lib.programs[0] = {TestProgram("Flat.vs.cso")};
        lib.programs[1] = {TestProgram(pixelProgram)};
        EXPECT_FALSE(lib.programs[0][0].empty() || lib.programs[1][0].empty());
        lib.samplerTables = {{}};
        fixtures::ShaderPass pass;
        pass.programs = {0, 0, -1, -1, -1, -1};
        lib.passes = {pass};
        lib.accessories = records;
        const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(lib);
        fzgl::CByteArrayInputStream stream;
        EXPECT_TRUE(stream.Attach(bytes.data(), 0, bytes.size()));
        file = fzgl::CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
        EXPECT_NE(file, nullptr);
        if (!file) return nullptr;
        fzgl::S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = file;
        args.createPrograms = true;
        shader = fzgl::CreateShaderFromFile<fzgl::CStandardShader>(args);
        EXPECT_NE(shader, nullptr);
        return shader;
    }

    // One full-frame quad over a grey clear (a quad not drawn reads (64, 64, 64)).
    std::vector<std::uint8_t> DrawFrame() {
        using namespace fzgl;
        const float quad[6][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}};
        vertices = gfx->CreateVertexStream(quad, sizeof quad, 0);
        const S_VERTEX_ELEMENT element[1] = {{0, 0, 2, 0, 0, 0}};
        layout = gfx->CreateVertexDeclaration(element, 1);
        EXPECT_TRUE(vertices && layout);
        if (!vertices || !layout) return {};
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF404040u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        gfx->SetVertexDeclaration(layout);
        gfx->SetVertexStream(0, vertices, 12, 0);
        EXPECT_TRUE(shader->Begin());
        EXPECT_TRUE(shader->BeginPass(0));
        shader->Apply();
        std::uint32_t* p = gfx->Reserve(3);
        EXPECT_NE(p, nullptr);
        if (p) {
            p[0] = GfxWord(kGfxDraw, 3);
            p[1] = 0;
            p[2] = 6;
            gfx->Commit(p + 3);
        }
        shader->ResetPass();
        shader->EndPass();
        shader->End();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        return ReadBackBuffer();
    }

    void TearDown() override {
        if (shader) shader->Release();
        if (file) file->Release();
        if (vertices) fzgl::ReleaseRefLocked(vertices);
        if (layout) fzgl::ReleaseRefLocked(layout);
        ReplayGlFrame::TearDown();
    }

    fzgl::CShaderFile* file = nullptr;
    fzgl::CShader* shader = nullptr;
    fzgl::CDX11VertexStream* vertices = nullptr;
    fzgl::CDX11VertexDeclaration* layout = nullptr;
};

} // namespace gltest
