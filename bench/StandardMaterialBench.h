#pragma once
// The standard material's embedded programs as a one-pass shader library, and a shader
// of such a library made on a device, for the benchmarks that draw through it.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

namespace benchshader {

// One technique, the standard programs in one pass, the tables `lib` already holds; empty
// in a build without the shader tools.
inline fixtures::Bytes StandardMaterialLibrary(fixtures::ShaderLibrary lib) {
    if (lib.techniques.empty()) lib.techniques = {std::array<std::uint32_t, 12>{}};
    for (std::uint32_t stage : {0u, 1u}) {
        const fzgl::S_EMBEDDED_FILE* f =
            fzgl::FindStandardMaterialProgram(stage ? "StandardMaterial.ps.cso" : "StandardMaterial.vs.cso");
        if (!f) return {};
        lib.programs[stage] = {fixtures::Bytes(f->bytes, f->bytes + f->size)};
    }
    lib.samplerTables = {{}};
    fixtures::ShaderPass pass;
    pass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes = {pass};
    return fixtures::WriteShaderLibrary(lib);
}

// The shader of the library with its programs created, and its file in *file; null (and
// nothing left) when either cannot be made.
inline fzgl::CShader* MakeStandardShader(const fixtures::Bytes& library, fzgl::CDX11GraphicsDevice* gfx,
                                         fzgl::CShaderFile** file) {
    fzgl::IMemoryAllocator* heap = fzgl::GetSystem()->m_allocator;
    fzgl::CByteArrayInputStream stream;
    stream.Attach(library.data(), 0, library.size());
    *file = fzgl::CShaderFile::CreateFromStream(&stream, heap, heap);
    if (!*file) return nullptr;
    fzgl::S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = *file;
    args.createPrograms = true;
    fzgl::CShader* shader = fzgl::CreateShaderFromFile<fzgl::CStandardShader>(args);
    if (!shader) {
        (*file)->Release();
        *file = nullptr;
    }
    return shader;
}

} // namespace benchshader
