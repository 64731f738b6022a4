/*
 * Edits spirv-cross's GLSL as lines of text and matches its declarations with the reflection.
 * Declarations are recognised by the exact prefixes spirv-cross writes, so a change in its
 * formatting would slip past these functions. They rely on ReflectSpirv having filled the resource
 * list, the signature and ReflectExtras. AssignSamplerUnits and NameOutputs also append to the
 * reflection, so each is meant to run once per program.
 */
#include "tools/shadertool/ShaderToolGlsl.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace shadertool {
namespace {

std::vector<std::string> GlslLines(const std::string& glsl) {
    std::vector<std::string> lines;
    std::istringstream in(glsl);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Ends every line with a newline, the last one included, even if the split text had none there.
std::string GlslJoin(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool GlslStartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The last identifier before ';' or '[' of a declaration line.
std::string GlslDeclaredName(const std::string& line) {
    // Cutting at the bracket or the semicolon, whichever comes first, gives Scene for both uniform
    // vec4 Scene[4]; and uniform vec4 Scene;. A line with neither gives an empty name.
    std::size_t end = line.find_first_of("[;");
    if (end == std::string::npos) return {};
    std::size_t start = end;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '_')) --start;
    return line.substr(start, end - start);
}

// The returned pointer leads into r.resources and holds only as long as that vector is not
// changed.
const plat::ShaderResourceBinding* GlslFind(const plat::ShaderReflection& r, const std::string& name, std::uint32_t type) {
    for (const plat::ShaderResourceBinding& b : r.resources)
        if (b.name == name && b.type == type) return &b;
    return nullptr;
}

}  // namespace

bool AssignSamplerUnits(std::string& glsl, plat::ShaderReflection& r, const ReflectExtras& extras, std::string& error) {
    static const std::string kPrefix = "SPIRV_Cross_Combined";
    static const std::string kDummy = "SPIRV_Cross_DummySampler";
    std::vector<std::string> lines = GlslLines(glsl);
    // With a stage value of 4 the units start at 64, and the third pair gets 64 + 2 = 66. Stages
    // thus never compete for a texture unit when they are linked together.
    const std::uint32_t firstUnit = static_cast<std::uint32_t>(r.stage) * kTextureUnitsPerStage;
    for (std::string& line : lines) {
        if (!GlslStartsWith(line, "layout(binding = ") || line.find(" uniform ") == std::string::npos ||
            line.find("sampler") == std::string::npos)
            continue;
        const std::string name = GlslDeclaredName(line);
        if (!GlslStartsWith(name, kPrefix)) {
            error = "sampler " + name + " is not a texture and sampler pair";
            return false;
        }
        // What follows the prefix is the texture's name joined directly to the sampler's:
        // gDiffusegLinear for gDiffuse and gLinear.
        const std::string pair = name.substr(kPrefix.size());
        const plat::ShaderResourceBinding* texture = nullptr;
        const plat::ShaderResourceBinding* sampler = nullptr;
        // Counts every way to split the name instead of taking the first. With textures a and ab
        // and samplers bc and c, the pair abc splits twice and is refused, since a guess could
        // bind the wrong texture.
        int matches = 0;
        for (const std::string& t : extras.textureNames) {
            if (!GlslStartsWith(pair, t)) continue;
            const std::string rest = pair.substr(t.size());
            // A texture read without a sampler carries the dummy's name; its pair is recorded with
            // kShaderNoSlot.
            if (rest == kDummy) {
                texture = GlslFind(r, t, plat::kShaderInputTexture);
                sampler = nullptr;
                ++matches;
            }
            for (const std::string& s : extras.samplerNames) {
                if (rest == s) {
                    texture = GlslFind(r, t, plat::kShaderInputTexture);
                    sampler = GlslFind(r, s, plat::kShaderInputSampler);
                    ++matches;
                }
            }
        }
        if (matches != 1 || texture == nullptr) {
            error = "cannot tell the texture and sampler of " + name;
            return false;
        }
        // Tested before the pair is added, so a seventeenth pair cannot run into the units of the
        // next stage.
        if (r.samplerPairs.size() == kTextureUnitsPerStage) {
            error = "more than 16 texture and sampler pairs";
            return false;
        }
        plat::ShaderSamplerPair p;
        p.uniformName = name;
        p.unit = firstUnit + static_cast<std::uint32_t>(r.samplerPairs.size());
        p.textureSlot = texture->bindPoint;
        p.samplerSlot = sampler ? sampler->bindPoint : plat::kShaderNoSlot;
        // Only the number is replaced; everything from the first closing parenthesis on is kept.
        const std::size_t close = line.find(')');
        line = "layout(binding = " + std::to_string(p.unit) + line.substr(close);
        r.samplerPairs.push_back(std::move(p));
    }
    glsl = GlslJoin(lines);
    return true;
}

// Turns uniform vec4 Scene[4]; into a block Scene_flat with the member vec4 Scene[4];. The block
// has no instance name, so the program's code still reaches the array as Scene.
bool WrapFlattenedBlocks(std::string& glsl, const ReflectExtras& extras, std::string& error) {
    std::vector<std::string> lines = GlslLines(glsl);
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (!GlslStartsWith(line, "uniform vec4 ")) {
            out.push_back(line);
            continue;
        }
        const std::string name = GlslDeclaredName(line);
        const ReflectExtras::Block* block = nullptr;
        for (const ReflectExtras::Block& b : extras.blocks)
            if (b.glslName == name) block = &b;
        if (!block) {
            error = "flattened block " + name + " matches no constant buffer";
            return false;
        }
        out.push_back("layout(binding = " + std::to_string(block->binding) + ", std140) uniform " + name + "_flat");
        out.push_back("{");
        // Drops the eight characters of the leading word uniform and its space.
        out.push_back("    " + line.substr(8));
        out.push_back("};");
    }
    glsl = GlslJoin(out);
    return true;
}

// A hull program without a fractional spacing mode gets equal_spacing, so the words never start
// with a comma.
std::string TessellationModeWords(const SpirvModule& hull) {
    std::string words = hull.Mode(spv::kModeSpacingFractionalOdd)    ? "fractional_odd_spacing"
                        : hull.Mode(spv::kModeSpacingFractionalEven) ? "fractional_even_spacing"
                                                                     : "equal_spacing";
    if (hull.Mode(spv::kModeVertexOrderCw)) words += ", cw";
    if (hull.Mode(spv::kModeVertexOrderCcw)) words += ", ccw";
    if (hull.Mode(spv::kModePointMode)) words += ", point_mode";
    return words;
}

void AddTessellationModes(std::string& glsl, const std::string& modes) {
    std::vector<std::string> lines = GlslLines(glsl);
    // Ends up behind the last input layout line. The minimum below keeps the insertion inside a
    // text that has no lines at all.
    std::size_t at = 1;  // after #version when the program has no input layout
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (GlslStartsWith(lines[i], "layout(") && lines[i].find(") in;") != std::string::npos) at = i + 1;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(std::min(at, lines.size())), "layout(" + modes + ") in;");
    glsl = GlslJoin(lines);
}

// Needs extras.outputLocations and extras.outputBuiltIns to run parallel to r.outputs, one entry
// per register, which is how the reflection fills them.
bool NameOutputs(const std::string& glsl, plat::ShaderReflection& r, const ReflectExtras& extras, std::string& error) {
    std::map<std::uint32_t, std::string> byLocation;
    for (const std::string& line : GlslLines(glsl)) {
        if (!GlslStartsWith(line, "layout(location = ") || line.find(" out ") == std::string::npos) continue;
        // The prefix is 18 characters long, and atoi stops at the first character after the
        // number.
        const std::uint32_t location = static_cast<std::uint32_t>(std::atoi(line.c_str() + 18));
        byLocation[location] = GlslDeclaredName(line);
    }
    for (std::size_t i = 0; i < r.outputs.size(); ++i) {
        plat::ShaderOutputName n;
        n.semanticName = r.outputs[i].semanticName;
        n.semanticIndex = r.outputs[i].semanticIndex;
        n.stream = r.outputs[i].stream;
        if (extras.outputLocations[i] == kNoLocation) {
            n.varying = extras.outputBuiltIns[i];
        } else {
            // An array or matrix output declares its first location only.
            auto found = byLocation.upper_bound(extras.outputLocations[i]);
            // Steps back to the nearest declared location at or below the wanted one. With an
            // array declared at 3, the element at location 5 becomes name[2].
            if (found != byLocation.begin()) {
                --found;
                const std::uint32_t element = extras.outputLocations[i] - found->first;
                n.varying = element == 0 ? found->second : found->second + "[" + std::to_string(element) + "]";
            }
        }
        // Also reached by a built-in output for which the reflection recorded no GLSL name.
        if (n.varying.empty()) {
            error = "no GLSL output carries " + n.semanticName + std::to_string(n.semanticIndex);
            return false;
        }
        r.outputNames.push_back(std::move(n));
    }
    return true;
}

}  // namespace shadertool
