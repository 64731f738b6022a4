#pragma once
// A pixel test program over the whole 64 x 64 frame: a shader built from the flat
// vertex program, the given pixel program and accessory records, drawn once over a grey
// clear (a quad not drawn reads (64, 64, 64)).
#include "engine/shader/GlobalConstants.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <fstream>
#include <iterator>
#include <string>

namespace gltest {

class FlatProgramGl : public ShaderGlFrame {
protected:
    static fixtures::Bytes TestProgram(const char* name) {
        std::ifstream in(std::string(OVT_SHADER_TEST_PROGRAMS) + "/" + name, std::ios::binary);
        return fixtures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fzgl::CShader* MakeShader(const char* pixelProgram, const std::vector<fixtures::ShaderAccessoryRecord>& records) {
        fixtures::ShaderLibrary lib;
        lib.techniques = {std::array<std::uint32_t, 12>{}};
        // The extra sets are bound behind every global.
        lib.globalMask = fzgl::kGlobalMaskBits;
        lib.programs[0] = {TestProgram("Flat.vs.cso")};
        lib.programs[1] = {TestProgram(pixelProgram)};
        EXPECT_FALSE(lib.programs[0][0].empty() || lib.programs[1][0].empty());
        lib.samplerTables = {{}};
        fixtures::ShaderPass pass;
        pass.programs = {0, 0, -1, -1, -1, -1};
        lib.passes = {pass};
        lib.accessories = records;
        return MakeShaderFrom(fixtures::WriteShaderLibrary(lib));
    }

    std::vector<std::uint8_t> DrawFrame() {
        const float quad[6][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}};
        const fzgl::S_VERTEX_ELEMENT element[1] = {{0, 0, 2, 0, 0, 0}};
        if (!MakeVertices(quad, sizeof quad, element, 1)) return {};
        return DrawPass(0xFF404040u, 12, [] {}, [] {});
    }
};

} // namespace gltest
