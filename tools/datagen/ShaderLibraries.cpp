#include "tools/datagen/ShaderLibraries.h"

#include "engine/shader/StandardMaterialPrograms.h"

#include "tools/datagen/DataGenPrograms.h"
#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

namespace datagen {

namespace {

// The builder's programs come from the ones the shader build step compiled into
// this library: "X.ps.hlsl" is "X.ps.cso".
fixtures::Bytes EmbeddedProgram(const std::string& name, std::uint32_t) {
    const std::size_t dot = name.rfind(".hlsl");
    if (dot == std::string::npos) return {};
    const S_EMBEDDED_FILE* program = FindDataGenProgram((name.substr(0, dot) + ".cso").c_str());
    if (!program) return {};
    return fixtures::Bytes(program->bytes, program->bytes + program->size);
}

bool WriteFile(EntrySink& sink, std::uint32_t id, const char* prefix, std::uint32_t count, bool standardMaterial) {
    const bool withProgram = FindDataGenProgram("DepthCopy.ps.cso") != nullptr;
    // The character shaders are the standard material when the build carries its programs.
    const bool standard = standardMaterial && fzgl::FindStandardMaterialProgram("StandardMaterial.vs.cso") != nullptr;
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        shaderlib::BuildResult built =
            standard ? shaderlib::BuildShaderLibrary(shaderlib::StandardMaterialDescription(name),
                                                     shaderlib::StandardMaterialPrograms())
                     : shaderlib::BuildShaderLibrary(TestShaderDescription(name, i, withProgram), EmbeddedProgram);
        if (!built.ok) return sink.Fail("shader library " + name + ": " + built.message);
        container.Add(std::move(built.file));
    }
    return sink.PutRaw(Writer::ShaderLibraries, id, container.Build());
}

} // namespace

std::string TestShaderDescription(const std::string& name, std::uint32_t index, bool withProgram) {
    std::string d = "library " + name + "\n";
    d += "technique " + std::to_string(index) + " 0 0 0 0 0 0 0 0 0 0 0\n";
    d += withProgram ? "pass ps=DepthCopy.ps.hlsl tex=texDepth:0x81:0\n" : "pass\n";
    d += "accessory " + name + " 0 Index=" + std::to_string(index) + "\n";
    return d;
}

bool WriteShaderLibraries(EntrySink& sink) {
    return WriteFile(sink, kPassShaderFileId, "PassShader", kPassShaderCount, false) &&
           WriteFile(sink, kCharacterShaderFileId, "CharacterShader", kCharacterShaderCount, true);
}

} // namespace datagen
