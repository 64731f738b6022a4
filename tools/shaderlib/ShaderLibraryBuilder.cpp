/*
 * Turns a text description into the bytes of a shader library file. The build reads the
 * description line by line and hands each line's words to a Builder, which files the statements
 * into one library record and gets programs through the caller's ProgramSource. Pass lines need
 * the reflection of those programs to find where each texture is bound, so a container is parsed
 * as soon as it is fetched. The pass count, the mask of globals and the initial values depend on
 * the whole description and are settled after the last line. The first failure ends the build with
 * a message and no file.
 */
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include "platform/gpu/ShaderContainerReader.h"
#include "platform/gpu/ShaderReflection.h"
#include "tools/fixtures/ShaderInitialValues.h"
#include "tools/fixtures/ShaderLibraryWriter.h"
#include "tools/shadertool/ShaderTool.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>

namespace shaderlib {

namespace {

using fixtures::Bytes;

// Takes the whole word or nothing. Base 0 lets the prefix choose the base, so "0x10" is 16 and
// "010" is 8. On failure *out is left as it was.
bool Number(const std::string& text, std::uint32_t* out) {
    if (text.empty()) return false;
    // strtoull sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // strtoull accepts a minus sign and wraps the result, which could bring a large negative
    // number back into range as a small positive one; hence the test of the first character.
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull || text[0] == '-') return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

// The signed counterpart of Number, with the same prefixes and the same whole-word rule, limited
// to the 32-bit signed range.
bool SignedNumber(const std::string& text, std::int32_t* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<std::int32_t>(v);
    return true;
}

// Unlike the integer readers, this writes *out before it knows whether the word was good, so the
// value counts only when the result is true.
bool FloatNumber(const std::string& text, float* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    *out = std::strtof(text.c_str(), &end);
    return errno == 0 && *end == '\0';
}

// Reads the N operands after the statement's own word at index 0, and fails on one too few or too
// many. A failure part way leaves the earlier elements filled in.
template <std::size_t N>
bool Numbers(const std::vector<std::string>& words, std::array<std::uint32_t, N>* out) {
    if (words.size() != N + 1) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (!Number(words[i + 1], &(*out)[i])) return false;
    }
    return true;
}

// A fetched container kept with its parsed reflection, which TextureSlots and GlobalMask look
// things up in.
struct Program {
    Bytes container;
    plat::ShaderReflection reflection;
};

// The state of one build. BuildShaderLibrary initialises it as an aggregate, so the order of the
// fields has to match the initialiser list there. `source` is a reference and must outlive the
// builder.
struct Builder {
    const ProgramSource& source;
    fixtures::ShaderLibrary lib;
    // The position of a name here is its bit in the library's global mask.
    std::vector<std::string> globals;
    // One map for each stage, in the order vs, ps, hs, ds, gs, cs, as kStages in Pass lists them.
    // The same file name under two stages makes two entries.
    std::array<std::map<std::string, std::int16_t>, 6> programIndex;
    std::array<std::vector<Program>, 6> programs;
    std::string error;
    fixtures::InitialValueBlock initial;
    bool hasInitial = false;

    // Index of the named program of a stage, compiled or fetched once; -1 on failure.
    std::int16_t ProgramOf(const std::string& name, std::uint32_t stage) {
        // Passes that name the same program share one index, so a description with many passes
        // fetches each file once a stage.
        const auto found = programIndex[stage].find(name);
        if (found != programIndex[stage].end()) return found->second;
        Program p;
        p.container = source(name, stage);
        if (p.container.empty()) {
            error = "program " + name + " could not be had";
            return -1;
        }
        if (plat::ReadShaderContainer(p.container.data(), p.container.size(), p.reflection) !=
            plat::ShaderContainerError::kOk) {
            error = "program " + name + " is not a shader container";
            return -1;
        }
        // The index is taken before the push and serves both programs[stage] and
        // lib.programs[stage], so the two lists must grow together.
        const auto index = static_cast<std::int16_t>(programs[stage].size());
        programs[stage].push_back(std::move(p));
        // p has been moved from by now, so the bytes are copied from the stored program.
        lib.programs[stage].push_back(programs[stage].back().container);
        programIndex[stage][name] = index;
        return index;
    }

    // A texture's slots from the bind points of the pass's programs.
    bool TextureSlots(const fixtures::ShaderPass& pass, const std::string& name, fixtures::ShaderSampler* out) {
        // Stages are tried in index order and the first one that reads the texture decides both
        // slots; later stages are not compared with it.
        for (std::uint32_t s = 0; s < 6; ++s) {
            if (pass.programs[s] < 0) continue;
            const plat::ShaderReflection& r = programs[s][static_cast<std::size_t>(pass.programs[s])].reflection;
            const plat::ShaderResourceBinding* texture = r.FindResource(name);
            if (!texture || texture->type != plat::kShaderInputTexture) continue;
            out->textureSlot = static_cast<std::int16_t>(texture->bindPoint);
            // The sampler the program was recorded as sampling this texture with. Entries without
            // a sampler are passed over.
            for (const plat::ShaderSamplerPair& pair : r.samplerPairs) {
                if (pair.textureSlot == texture->bindPoint && pair.samplerSlot != plat::kShaderNoSlot) {
                    out->samplerSlot = static_cast<std::int16_t>(pair.samplerSlot);
                    break;
                }
            }
            if (out->samplerSlot < 0) {
                // Without a recorded pairing, a sampler declared under the texture's name.
                for (const plat::ShaderResourceBinding& b : r.resources) {
                    // rfind from position 0 is a prefix test: for texture "sDepth", a sampler
                    // called "sDepthSampler" would match. If nothing matches, the sampler slot
                    // stays negative and the texture is still accepted, as a program may read it
                    // without a sampler.
                    if (b.type == plat::kShaderInputSampler && b.name.rfind(name, 0) == 0) {
                        out->samplerSlot = static_cast<std::int16_t>(b.bindPoint);
                        break;
                    }
                }
            }
            return true;
        }
        error = "texture " + name + " is read by none of the pass's programs";
        return false;
    }

    // Handles a line such as "pass vs=A ps=B tex=sDepth:8:0". The comma expressions in the returns
    // set `error` and yield false.
    bool Pass(const std::vector<std::string>& words) {
        static const char* const kStages[6] = {"vs", "ps", "hs", "ds", "gs", "cs"};
        fixtures::ShaderPass pass;
        fixtures::ShaderSamplerTable table;
        // Textures are only collected in the first loop and resolved after it, because their slots
        // come from the pass's programs and a tex= word may stand before the stage words.
        std::vector<std::array<std::string, 3>> textures;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            const std::size_t eq = w.find('=');
            if (eq == std::string::npos) return (error = "expected key=value: " + w, false);
            const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
            bool known = false;
            for (std::uint32_t s = 0; s < 6; ++s) {
                if (key != kStages[s]) continue;
                known = true;
                if (pass.programs[s] >= 0) return (error = "stage given twice: " + key, false);
                pass.programs[s] = ProgramOf(value, s);
                if (pass.programs[s] < 0) return false;
            }
            if (key == "tex") {
                // Splits at the first two colons: "sDepth:8:0" gives the name sDepth, code 8 and
                // second code 0. With no first colon the second search starts at npos and finds
                // nothing either.
                const std::size_t a = value.find(':'), b = value.find(':', a == std::string::npos ? a : a + 1);
                if (a == std::string::npos || b == std::string::npos) return (error = "tex=<name>:<A>:<B>", false);
                textures.push_back({value.substr(0, a), value.substr(a + 1, b - a - 1), value.substr(b + 1)});
                known = true;
            }
            if (!known) return (error = "unknown pass key: " + key, false);
        }
        for (const auto& t : textures) {
            fixtures::ShaderSampler sampler;
            std::uint32_t a = 0, b = 0;
            // Both codes are stored in 16 bits, so larger values are refused instead of being cut
            // short.
            if (!Number(t[1], &a) || !Number(t[2], &b) || a > 0xFFFF || b > 0xFFFF) {
                return (error = "bad texture codes of " + t[0], false);
            }
            sampler.code = static_cast<std::uint16_t>(a);
            sampler.secondCode = static_cast<std::uint16_t>(b);
            sampler.name = t[0];
            if (!TextureSlots(pass, t[0], &sampler)) return false;
            table.samplers.push_back(sampler);
        }
        // Every pass gets a sampler table of its own, even an empty one. The index is the table
        // count before the push.
        pass.samplerTable = static_cast<std::uint32_t>(lib.samplerTables.size());
        lib.samplerTables.push_back(std::move(table));
        lib.passes.push_back(pass);
        return true;
    }

    // Dispatches one statement; w must hold at least one word. The conditions also check operands,
    // and Number leaves its value in `n` for the branch. A known statement with operands that fail
    // its condition therefore falls through to the final "unknown or malformed" error.
    bool Line(const std::vector<std::string>& w) {
        const std::string& op = w[0];
        std::uint32_t n = 0;
        if (op == "library" && w.size() == 2) {
            lib.name = w[1];
        } else if (op == "version" && w.size() == 2 && (w[1] == "3000" || w[1] == "5300")) {
            lib.version = w[1];
        } else if (op == "globals") {
            // 65 words are the statement and 64 names, one for each bit of the 64-bit mask.
            if (w.size() > 65) return (error = "at most 64 globals", false);
            globals.assign(w.begin() + 1, w.end());
        } else if (op == "passes" && w.size() == 2 && Number(w[1], &n) && n > 0) {
            lib.passCount = n;
        } else if (op == "technique") {
            std::array<std::uint32_t, 12> v{};
            if (!Numbers(w, &v)) return (error = "technique takes 12 numbers", false);
            lib.techniques.push_back(v);
        } else if (op == "variant1" && w.size() == 2 && Number(w[1], &n)) {
            lib.variant1.push_back(n);
        } else if (op == "variant5" && w.size() == 2 && Number(w[1], &n)) {
            lib.variant5.push_back(n);
        } else if (op == "skinning") {
            std::array<std::uint32_t, 4> v{};
            if (!Numbers(w, &v)) return (error = "skinning takes 4 numbers", false);
            lib.skinning.push_back(v);
        } else if (op == "colorsource") {
            std::array<std::uint32_t, 2> v{};
            if (!Numbers(w, &v)) return (error = "colorsource takes 2 numbers", false);
            lib.colorSources.push_back(v);
        } else if (op == "texturestage") {
            std::array<std::uint32_t, 10> v{};
            if (!Numbers(w, &v)) return (error = "texturestage takes 10 numbers", false);
            lib.textureStages.push_back(v);
        } else if (op == "parameters" && w.size() == 2 && Number(w[1], &n) && n % 4 == 0 && n <= 0x10000) {
            lib.parameterSetSize = n;
        } else if (op == "block") {
            // The block's length is checked against the size known so far, so "parameters" has to
            // come first. After "parameters 16" a block needs four words, as in "block 0 0 0 0".
            if (w.size() - 1 != lib.parameterSetSize / 4) return (error = "block size is not the parameters'", false);
            fixtures::ByteWriter b;
            for (std::size_t i = 1; i < w.size(); ++i) {
                if (!Number(w[i], &n)) return (error = "bad number " + w[i], false);
                b.U32(n);
            }
            lib.parameterSets.push_back(b.Take());
        } else if (op == "pass") {
            return Pass(w);
        } else if (op == "binding" && w.size() == 2 && Number(w[1], &n) && n < 5) {
            if (lib.passes.empty()) return (error = "binding before any pass", false);
            // Points binding table n at the sampler table of the latest pass, so the statement's
            // place among the pass lines matters.
            lib.bindingTables[n] = static_cast<std::int32_t>(lib.passes.back().samplerTable);
        } else if (op == "initial" && w.size() == 2 && w[1].size() == 4) {
            initial.version = w[1];
            hasInitial = true;
        } else if (op == "constant" && w.size() >= 5) {
            fixtures::InitialConstant c;
            c.name = w[1];
            std::uint32_t type = 0;
            if (!Number(w[2], &type) || type < 1 || type > 7 || !Number(w[3], &c.count) || !Number(w[4], &c.flags))
                return (error = "constant <name> <type 1-7> <count> <flags> [<default> ...]", false);
            c.type = static_cast<std::int32_t>(type);
            for (std::size_t i = 5; i < w.size(); ++i) {
                float f = 0;
                if (!FloatNumber(w[i], &f)) return (error = "bad default " + w[i], false);
                c.defaults.push_back(f);
            }
            initial.constants.push_back(std::move(c));
            hasInitial = true;
        } else if (op == "resource" && (w.size() == 6 || w.size() == 7)) {
            fixtures::InitialResource r;
            r.name = w[1];
            std::uint32_t byte20 = 0;
            if (!SignedNumber(w[2], &r.key) || !SignedNumber(w[3], &r.secondKey) || !SignedNumber(w[4], &r.fixedSlot) ||
                !Number(w[5], &r.flags) || (w.size() == 7 && (!Number(w[6], &byte20) || byte20 > 0xFF)))
                return (error = "resource <name> <key> <second key> <slot> <flags> [<byte 20>]", false);
            r.byte20 = static_cast<std::uint8_t>(byte20);
            initial.resources.push_back(std::move(r));
            hasInitial = true;
        } else if (op == "embedded" && w.size() == 2 && w[1].size() % 2 == 0) {
            for (std::size_t i = 0; i < w[1].size(); i += 2) {
                std::uint32_t byte = 0;
                // The added "0x" makes each pair hexadecimal whatever its digits: "10" becomes 16.
                if (!Number("0x" + w[1].substr(i, 2), &byte)) return (error = "embedded <hex bytes>", false);
                lib.embedded.push_back(static_cast<std::uint8_t>(byte));
            }
        } else if (op == "accessory" && w.size() >= 3 && Number(w[2], &n)) {
            fixtures::ShaderAccessoryRecord a;
            a.creator = w[1];
            a.flags = n;
            for (std::size_t i = 3; i < w.size(); ++i) {
                const std::size_t eq = w[i].find('=');
                std::uint32_t v = 0;
                if (eq == std::string::npos || !Number(w[i].substr(eq + 1), &v)) {
                    return (error = "expected key=number: " + w[i], false);
                }
                a.keys.emplace_back(w[i].substr(0, eq), v);
            }
            lib.accessories.push_back(std::move(a));
        } else {
            return (error = "unknown or malformed statement: " + op, false);
        }
        return true;
    }

    // Sets bit i when a program of any stage marks a constant named globals[i] as used; a variable
    // that is declared but not used leaves it clear.
    std::uint64_t GlobalMask() const {
        std::uint64_t mask = 0;
        for (const auto& stage : programs) {
            for (const Program& p : stage) {
                for (const plat::ShaderConstantBuffer& cb : p.reflection.constantBuffers) {
                    for (const plat::ShaderVariable& v : cb.variables) {
                        if (!(v.flags & plat::kShaderVariableUsed)) continue;
                        for (std::size_t i = 0; i < globals.size(); ++i) {
                            if (globals[i] == v.name) mask |= std::uint64_t{1} << i;
                        }
                    }
                }
            }
        }
        return mask;
    }
};

// An axis with no entries still counts as one choice; a plain zero would wipe out the whole
// product of combinations.
std::uint64_t Extent(std::size_t n) { return n ? n : 1; }

} // namespace

// The folders are captured by value, so the returned function can outlive the arguments. The stage
// is ignored. A failed compile gives empty bytes, which ProgramOf reports as a program that could
// not be had.
ProgramSource CompileFromFolder(const std::string& folder, const std::string& workFolder) {
    return [folder, workFolder](const std::string& name, std::uint32_t) {
        shadertool::ShaderToolOptions options;
        options.source = folder + "/" + name;
        options.output = workFolder + "/" + name + ".cso";
        options.includeFolders.push_back(folder);
        shadertool::ShaderToolResult r = shadertool::CompileShader(options);
        return r.ok ? Bytes(r.container.begin(), r.container.end()) : Bytes{};
    };
}

BuildResult BuildShaderLibrary(const std::string& description, const ProgramSource& programs) {
    BuildResult result;
    Builder b{programs, {}, {}, {}, {}, {}, {}, false};
    std::istringstream in(description);
    std::string line;
    // Blank and comment lines are counted too, so the number in a message matches the
    // description's text.
    for (std::uint32_t number = 1; std::getline(in, line); ++number) {
        const std::size_t hash = line.find('#');
        // Cuts from the first '#' on, wherever it stands, so no name or value can contain one.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (!b.Line(w)) {
            result.message = "line " + std::to_string(number) + ": " + b.error;
            return result;
        }
    }
    const fixtures::ShaderLibrary& lib = b.lib;
    // Without this, the empty list of blocks would count as one combination below and the mistake
    // would go unnoticed.
    if (lib.parameterSetSize != 0 && lib.parameterSets.empty()) {
        result.message = "parameters given without a block";
        return result;
    }
    // One pass line is needed for every combination of the axes, times the passes of each. The
    // effect library has one technique, no other axis and "passes 98", so it needs 98 lines; two
    // parameter blocks would double that.
    const std::uint64_t expected = Extent(lib.techniques.size()) * Extent(lib.variant1.size()) *
                                   Extent(lib.skinning.size()) * Extent(lib.colorSources.size()) *
                                   Extent(lib.textureStages.size()) * Extent(lib.variant5.size()) *
                                   Extent(lib.parameterSets.size()) * lib.passCount;
    if (lib.passes.size() != expected) {
        result.message = "the combinations need " + std::to_string(expected) + " pass lines, found " +
                         std::to_string(lib.passes.size());
        return result;
    }
    // Taken only now, when all programs are loaded, so "globals" may stand before or after the
    // pass lines.
    b.lib.globalMask = b.GlobalMask();
    if (b.hasInitial) b.lib.initialValues = fixtures::WriteInitialValues(b.initial);
    result.file = fixtures::WriteShaderLibrary(b.lib);
    result.ok = true;
    return result;
}

} // namespace shaderlib
