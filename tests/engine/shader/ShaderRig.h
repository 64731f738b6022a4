#pragma once
// A null-backend device and its recording context for shader tests, shader files read
// from bytes, and the words recorded since a mark, decoded.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace shadertest {

using gfxtest::DecodedCommand;

inline fzgl::CShaderFile* ReadShaderFile(const fixtures::Bytes& bytes) {
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(bytes.data(), 0, bytes.size())) return nullptr;
    fzgl::IMemoryAllocator* heap = fzgl::GetSystem()->m_allocator;
    return fzgl::CShaderFile::CreateFromStream(&stream, heap, heap);
}

// A program the test build compiled ("Count.cs.cso"); empty without the shader tools.
inline fixtures::Bytes TestProgram(const char* name) {
#ifdef OVT_SHADER_TEST_PROGRAMS
    std::ifstream in(std::string(OVT_SHADER_TEST_PROGRAMS) + "/" + name, std::ios::binary);
    return fixtures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#else
    (void)name;
    return {};
#endif
}

// One of the standard material's embedded programs; empty without the shader tools.
inline fixtures::Bytes StandardProgram(const char* name) {
    const fzgl::S_EMBEDDED_FILE* f = fzgl::FindStandardMaterialProgram(name);
    return f ? fixtures::Bytes(f->bytes, f->bytes + f->size) : fixtures::Bytes{};
}

// A library of the given techniques with the standard material's programs and one pass
// of both a combination, `passes` combinations.
inline fixtures::ShaderLibrary StandardProgramLibrary(std::size_t passes = 1) {
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    lib.programs[0] = {StandardProgram("StandardMaterial.vs.cso")};
    lib.programs[1] = {StandardProgram("StandardMaterial.ps.cso")};
    lib.samplerTables = {{}};
    fixtures::ShaderPass pass;
    pass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes.assign(passes, pass);
    return lib;
}

struct ShaderRig {
    fixtures::NullGraphics rig{96ull << 20};
    fzgl::CDX11GraphicsDevice* gfx = rig.gfx;
    std::vector<fzgl::CShader*> shaders;
    std::vector<fzgl::CShaderFile*> files;

    ~ShaderRig() {
        for (fzgl::CShader* s : shaders) s->Release();
        for (fzgl::CShaderFile* f : files) f->Release();
    }

    // A shader of the file (taken over: released with the rig), or null.
    template <class T = fzgl::CStandardShader>
    fzgl::CShader* Make(const fixtures::Bytes& bytes, const fzgl::CShaderConstantTable* table = nullptr,
                        bool createPrograms = false) {
        fzgl::CShaderFile* file = ReadShaderFile(bytes);
        if (!file) return nullptr;
        files.push_back(file);
        return Make<T>(file, table, createPrograms);
    }
    template <class T = fzgl::CStandardShader>
    fzgl::CShader* Make(fzgl::CShaderFile* file, const fzgl::CShaderConstantTable* table, bool createPrograms) {
        fzgl::S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = file;
        args.table = table;
        args.createPrograms = createPrograms;
        fzgl::CShader* shader = fzgl::CreateShaderFromFile<T>(args);
        if (shader) shaders.push_back(shader);
        return shader;
    }

    const std::uint32_t* Mark() const { return gfx->m_write; }
    // One draw's pass loop around `inputs` (given after Begin); the words it recorded.
    template <class Inputs>
    std::vector<DecodedCommand> Draw(fzgl::CShader* shader, Inputs inputs) {
        const std::uint32_t* from = Mark();
        EXPECT_TRUE(shader->Begin());
        inputs();
        EXPECT_EQ(shader->GetPassCount(), 1u);
        EXPECT_TRUE(shader->BeginPass(0));
        shader->Apply();
        shader->ResetPass();
        shader->EndPass();
        shader->End();
        return Since(from);
    }
    std::vector<DecodedCommand> Draw(fzgl::CShader* shader) {
        return Draw(shader, [] {});
    }
    std::vector<DecodedCommand> Since(const std::uint32_t* from) const { return gfxtest::DecodeWords(from, gfx->m_write); }
};

// Commands of one opcode.
inline std::vector<DecodedCommand> OfOp(const std::vector<DecodedCommand>& all, std::uint32_t op) {
    std::vector<DecodedCommand> out;
    for (const DecodedCommand& c : all) {
        if (c.op == op) out.push_back(c);
    }
    return out;
}

inline float F(std::uint32_t bits) { return fzgl::GfxBitsFloat(bits); }

} // namespace shadertest
