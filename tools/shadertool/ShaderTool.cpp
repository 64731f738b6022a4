/*
 * Drives one HLSL source through glslangValidator, spirv-val and spirv-cross as child processes
 * and packs what they yield into a shader container. CompileShader parses glslang's SPIR-V, lets
 * the reflection step patch bindings and locations in the module's words, and writes those words
 * back to disk, so the validator and spirv-cross work on the patched program. The GLSL is then
 * rewritten in memory until it fits the reflection tables. The container is built last, from a
 * reflection that by then holds SPIR-V, GLSL and tables. The first failing step ends the run with
 * its message.
 */
#include "tools/shadertool/ShaderTool.h"

#include "platform/gpu/ShaderContainerWriter.h"
#include "tools/shadertool/ShaderToolGlsl.h"
#include "tools/shadertool/ShaderToolProcess.h"
#include "tools/shadertool/ShaderToolReflect.h"
#include "tools/shadertool/SpirvModule.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace shadertool {
namespace {

// Ties a file suffix to glslang's -S name and to the stage, so a new stage needs one row for both
// lookups.
struct StageName {
    const char* suffix;
    const char* glslang;
    plat::ShaderStage stage;
};
constexpr StageName kStageNames[] = {
    {".vs.hlsl", "vert", plat::ShaderStage::kVertex},   {".hs.hlsl", "tesc", plat::ShaderStage::kHull},
    {".ds.hlsl", "tese", plat::ShaderStage::kDomain},   {".gs.hlsl", "geom", plat::ShaderStage::kGeometry},
    {".ps.hlsl", "frag", plat::ShaderStage::kPixel},    {".cs.hlsl", "comp", plat::ShaderStage::kCompute},
};

bool ToolReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is the normal way out, so only bad(), a real read error, counts
    // as failure.
    return !in.bad();
}

// Writes beside the target and renames afterwards, so that path never shows a half-written file.
bool ToolWriteFile(const std::string& path, const void* data, std::size_t size) {
    const std::string temporary = path + ".part";
    {
        // The stream has a block of its own because its destructor must flush and close the file
        // before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Assembles little-endian words whatever the host's byte order: the bytes 03 02 23 07 give
// 0x07230203. One to three trailing bytes are dropped, so 10 bytes give 2 words. The cast to
// unsigned char keeps a byte such as 0xFF from spreading its sign over the higher bits.
std::vector<std::uint32_t> ToolWords(const std::string& bytes) {
    std::vector<std::uint32_t> words(bytes.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b)
            words[i] |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i * 4 + static_cast<std::size_t>(b)])) << (8 * b);
    return words;
}

const char* ToolGlslangStage(plat::ShaderStage stage) {
    for (const StageName& s : kStageNames)
        if (s.stage == stage) return s.glslang;
    return "vert";
}

ShaderToolResult ToolFail(std::string message) {
    ShaderToolResult result;
    result.message = std::move(message);
    return result;
}

// HLSL to SPIR-V; the constant buffers of each stage get their own UBO bindings.
bool ToolCompileSpirv(const ShaderToolOptions& o, const std::string& source, plat::ShaderStage stage,
                      const std::string& spvPath, SpirvModule& module, std::string& error) {
    const std::string st = ToolGlslangStage(stage);
    // The functionality1 flag makes glslang keep each HLSL semantic as a decoration, without which
    // the signatures could not be built. The shifts move b slots into the stage's own range and u
    // slots up to kUavBindingBase; t and s slots stay as they are.
    std::vector<std::string> args = {o.glslang, "-D", "-V", "--hlsl-offsets", "--hlsl-iomap", "-fhlsl_functionality1",
                                     "-S", st, "-e", o.entry,
                                     "--shift-UBO-binding", st, std::to_string(static_cast<std::uint32_t>(stage) * kUboBindingsPerStage),
                                     "--shift-uav-binding", st, std::to_string(kUavBindingBase)};
    for (const std::string& folder : o.includeFolders) args.push_back("-I" + folder);
    // A bare -D tells glslang that the input is HLSL, so a define has to be joined to its flag.
    for (const std::string& define : o.defines) args.push_back("-D" + define);
    args.insert(args.end(), {"-o", spvPath, source});
    const ProcessResult run = RunProgram(args);
    // A program that could not be started keeps the exit code -1 and lands here too.
    if (run.exitCode != 0) {
        error = "glslang failed on " + source + ":\n" + run.output;
        return false;
    }
    std::string bytes;
    if (!ToolReadFile(spvPath, bytes) || !module.Parse(ToolWords(bytes), error)) {
        error = "glslang wrote no readable SPIR-V for " + source + (error.empty() ? "" : ": " + error);
        return false;
    }
    return true;
}

}  // namespace

std::optional<plat::ShaderStage> StageFromFileName(const std::string& path) {
    for (const StageName& s : kStageNames) {
        const std::string suffix = s.suffix;
        if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) return s.stage;
    }
    return std::nullopt;
}

// Copies the source without its comments, then looks for the whole word, so mytbuffer and tbuffer2
// do not match. Nothing is preprocessed: a tbuffer in an included file goes unseen here and is
// refused later by the reflection.
bool DeclaresTBuffer(const std::string& source) {
    std::string code;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n') ++i;
            // The loop's own step passes the newline that ended the comment, so it is put back by
            // hand.
            code += '\n';
        } else if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            // Stops on the closing slash, which the loop's step then passes. An unclosed comment
            // swallows the rest of the source.
            i = end == std::string::npos ? source.size() : end + 1;
            code += ' ';
        } else {
            code += source[i];
        }
    }
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t at = code.find("tbuffer"); at != std::string::npos; at = code.find("tbuffer", at + 1))
        if ((at == 0 || !word(code[at - 1])) && (at + 7 >= code.size() || !word(code[at + 7]))) return true;
    return false;
}

ShaderToolResult CompileShader(const ShaderToolOptions& o) {
    // A stage given in the options wins over the one the file name implies.
    const std::optional<plat::ShaderStage> stage = o.stage ? o.stage : StageFromFileName(o.source);
    if (!stage) return ToolFail(o.source + ": name the stage (.vs/.hs/.ds/.gs/.ps/.cs.hlsl)");
    std::string source;
    if (!ToolReadFile(o.source, source)) return ToolFail(o.source + ": cannot be read");
    if (DeclaresTBuffer(source)) return ToolFail(o.source + ": tbuffers are not supported; use a cbuffer or a StructuredBuffer");

    std::string error;
    SpirvModule module;
    const std::string spvPath = o.output + ".spv";
    if (!ToolCompileSpirv(o, o.source, *stage, spvPath, module, error)) return ToolFail(error);

    ShaderToolResult result;
    plat::ShaderReflection& r = result.reflection;
    ReflectExtras extras;
    if (!ReflectSpirv(module, *stage, r, extras, error)) return ToolFail(o.source + ": " + error);
    // Has to follow ReflectSpirv, which changes bindings and locations in these words.
    r.spirv = module.Words();
    if (!ToolWriteFile(spvPath, r.spirv.data(), r.spirv.size() * 4)) return ToolFail(spvPath + ": cannot be written");

    // Every program is validated: glslang has written invalid SPIR-V for valid HLSL.
    const ProcessResult valid = RunProgram({o.spirvVal, spvPath});
    if (valid.exitCode != 0) return ToolFail(o.source + ": spirv-val refuses the SPIR-V:\n" + valid.output);

    const std::string glslPath = o.output + ".glsl";
    std::vector<std::string> cross = {o.spirvCross, "--version", "450", "--separate-shader-objects",
                                      "--combined-samplers-inherit-bindings", spvPath, "--output", glslPath};
    // The unflattened form is tried first; the second run writes to the same GLSL path, and only
    // its output appears in a failure message.
    ProcessResult translated = RunProgram(cross);
    bool flattened = false;
    if (translated.exitCode != 0) {
        // std140 cannot hold every HLSL packing (a float3 after a float, a float2 at
        // offset 4): such buffers go over as vec4 arrays.
        cross.push_back("--flatten-ubo");
        translated = RunProgram(cross);
        flattened = true;
    }
    if (translated.exitCode != 0) return ToolFail(o.source + ": spirv-cross failed:\n" + translated.output);
    if (!ToolReadFile(glslPath, r.glsl)) return ToolFail(glslPath + ": cannot be read");
    if (flattened && !WrapFlattenedBlocks(r.glsl, extras, error)) return ToolFail(o.source + ": " + error);
    if (!AssignSamplerUnits(r.glsl, r, extras, error)) return ToolFail(o.source + ": " + error);

    if (*stage == plat::ShaderStage::kDomain) {
        std::string hull = o.hullSource;
        // Eight is the length of .ds.hlsl: wave.ds.hlsl leads to wave.hs.hlsl.
        if (hull.empty()) hull = o.source.substr(0, o.source.size() - 8) + ".hs.hlsl";
        SpirvModule hullModule;
        if (!ToolCompileSpirv(o, hull, plat::ShaderStage::kHull, o.output + ".hull.spv", hullModule, error))
            return ToolFail(o.source + ": the hull program for its tessellation modes: " + error);
        // Both programs must agree on each of the three domain modes, as spacing and winding taken
        // from a hull program of another domain would not fit this one.
        for (std::uint32_t mode : {spv::kModeTriangles, spv::kModeQuads, spv::kModeIsolines})
            if (hullModule.Mode(mode).has_value() != module.Mode(mode).has_value())
                return ToolFail(o.source + ": its domain differs from the one of " + hull);
        AddTessellationModes(r.glsl, TessellationModeWords(hullModule));
    }
    // These are the stages whose outputs GL can capture, which needs the names of the varyings.
    if (*stage == plat::ShaderStage::kVertex || *stage == plat::ShaderStage::kDomain || *stage == plat::ShaderStage::kGeometry)
        if (!NameOutputs(r.glsl, r, extras, error)) return ToolFail(o.source + ": " + error);
    if (!ToolWriteFile(glslPath, r.glsl.data(), r.glsl.size())) return ToolFail(glslPath + ": cannot be written");

    result.container = plat::WriteShaderContainer(r);
    if (!ToolWriteFile(o.output, result.container.data(), result.container.size()))
        return ToolFail(o.output + ": cannot be written");
    result.ok = true;
    return result;
}

}  // namespace shadertool
