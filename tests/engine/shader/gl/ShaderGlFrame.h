#pragma once
// One shader pass drawn into the 64 x 64 frame on the OpenGL backend: the shader from
// library bytes, then a scene cleared, the vertex stream bound, the pass applied and six
// vertices drawn, and the frame read back. The shader, its file and the vertex objects
// are released with the test.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/VertexStream.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gltest {

class ShaderGlFrame : public ReplayGlFrame {
protected:
    // One technique and one pass of a vertex and a pixel program with the pass's
    // samplers; a failure reported when either program is missing.
    static fixtures::ShaderLibrary OnePassLibrary(fixtures::Bytes vertex, fixtures::Bytes pixel,
                                                  std::vector<fixtures::ShaderSampler> samplers = {}) {
        EXPECT_FALSE(vertex.empty() || pixel.empty()) << "a program is missing";
        fixtures::ShaderLibrary lib;
        lib.techniques = {std::array<std::uint32_t, 12>{}};
        lib.programs[0] = {std::move(vertex)};
        lib.programs[1] = {std::move(pixel)};
        lib.samplerTables = {{0, std::move(samplers)}};
        fixtures::ShaderPass pass;
        pass.programs = {0, 0, -1, -1, -1, -1};
        lib.passes = {pass};
        return lib;
    }

    // A w x h texture of one texel value (bytes in channel order), or null (reported).
    fzgl::CDX11Texture* MakeFilledTexture(std::uint32_t w, std::uint32_t h, const std::uint8_t texel[4]) {
        fzgl::CDX11Texture* texture = gfx->CreateShaderTexture(w, h, 1, 0, 0);
        EXPECT_NE(texture, nullptr);
        if (!texture) return nullptr;
        void* bits = nullptr;
        const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
        EXPECT_NE(bits, nullptr);
        for (std::uint32_t y = 0; bits && y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) std::memcpy(static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x, texel, 4);
        }
        if (bits) texture->UnlockRect(0);
        return texture;
    }

    // One of the engine's embedded programs; empty when the build carries none.
    static fixtures::Bytes EmbeddedProgram(const char* name) {
        const fzgl::S_EMBEDDED_FILE* f = fzgl::FindStandardMaterialProgram(name);
        return f ? fixtures::Bytes(f->bytes, f->bytes + f->size) : fixtures::Bytes{};
    }

    // The library's shader of class T (its own constants from `table`, the caller's extra
    // sets after them), or null (a failure already reported).
    template <class T = fzgl::CStandardShader>
    T* MakeShaderFrom(const fixtures::Bytes& library, const fzgl::CShaderConstantTable* table = nullptr,
                      std::uint32_t extraSetCount = 0, fzgl::CShaderConstantSet* const* extraSets = nullptr) {
        fzgl::CByteArrayInputStream stream;
        EXPECT_TRUE(stream.Attach(library.data(), 0, library.size()));
        file = fzgl::CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
        EXPECT_NE(file, nullptr);
        if (!file) return nullptr;
        fzgl::S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = file;
        args.table = table;
        args.extraSetCount = extraSetCount;
        args.extraSets = extraSets;
        args.createPrograms = true;
        shader = fzgl::CreateShaderFromFile<T>(args);
        EXPECT_NE(shader, nullptr);
        return static_cast<T*>(shader);
    }

    // The stream and its layout, kept until the test ends; false when either failed.
    bool MakeVertices(const void* data, std::uint32_t bytes, const fzgl::S_VERTEX_ELEMENT* elements,
                      std::uint32_t count) {
        vertices = gfx->CreateVertexStream(data, bytes, 0);
        layout = gfx->CreateVertexDeclaration(elements, count);
        EXPECT_TRUE(vertices && layout);
        return vertices && layout;
    }

    // `afterBegin` sets the draw inputs, `beforeApply` runs inside the pass.
    template <class AfterBegin, class BeforeApply>
    std::vector<std::uint8_t> DrawPass(std::uint32_t clear, std::uint32_t stride, AfterBegin afterBegin,
                                       BeforeApply beforeApply) {
        using namespace fzgl;
        EXPECT_TRUE(gfx->BeginScene(0x31, clear, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        gfx->SetVertexDeclaration(layout);
        gfx->SetVertexStream(0, vertices, stride, 0);
        EXPECT_TRUE(shader->Begin());
        afterBegin();
        EXPECT_EQ(shader->GetPassCount(), 1u);
        EXPECT_TRUE(shader->BeginPass(0));
        beforeApply();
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
        std::vector<std::uint8_t> image = ReadBackBuffer();
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return image;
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
