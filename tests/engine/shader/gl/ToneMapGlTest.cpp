// The tone map's shared constants on the OpenGL backend: a flat colour through a pixel
// program that reads the curve factor and the exposure, with curve type 3 and exposure
// mode 1 fixed by the record and a default parameter of white 4 and exposure 1.
#include "engine/graphics/VertexStream.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ToneMapAccessory.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace fzgl;

using ToneMapGl = gltest::ReplayGlFrame;

// Reads a compiled program whole, byte for byte. A file that can't be opened yields an empty
// result instead of an error, so the caller has to check for emptiness before it builds a library
// from it.
fixtures::Bytes TestProgram(const char* name) {
    std::ifstream in(std::string(OVT_SHADER_TEST_PROGRAMS) + "/" + name, std::ios::binary);
    return fixtures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ToneMapGl, AFlatColourThroughTheCurveMatchesTheHandValues) {
    // Tone map state lives outside the fixture, so it is reset on the way in and again on the way
    // out; otherwise a default parameter installed here would carry over to another test.
    ResetToneMapStateForTest();
    RegisterToneMapCreator();
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    lib.globalMask = kGlobalMaskBits;
    lib.programs[0] = {TestProgram("Flat.vs.cso")};
    lib.programs[1] = {TestProgram("ToneMapFlat.ps.cso")};
    ASSERT_FALSE(lib.programs[0][0].empty());
    ASSERT_FALSE(lib.programs[1][0].empty());
    lib.samplerTables = {{}};
    fixtures::ShaderPass pass;
    // Each entry indexes its own stage's program list: the first two stages both take program 0 of
    // their lists, and -1 leaves the other four without a program.
    pass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes = {pass};
    lib.accessories = {{"ToneMap", 0, {{"Type", 3}, {"Exposure", 1}}}};
    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(lib);
    CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Attach(bytes.data(), 0, bytes.size()));
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
    ASSERT_NE(file, nullptr);
    S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = file;
    args.createPrograms = true;
    CShader* shader = CreateShaderFromFile<CStandardShader>(args);
    ASSERT_NE(shader, nullptr);
    CToneMapParameter* parameter = CToneMapParameter::Create(nullptr);
    ASSERT_NE(parameter, nullptr);
    parameter->SetWhite(4);
    parameter->SetExposure(1);
    InstallDefaultToneMapParameter(parameter);

    // Two triangles cover the whole of clip space at depth 0.5, so both probes land on the quad. A
    // vertex is three floats, which gives the stride of 12 below.
    const float quad[6][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}};
    CDX11VertexStream* vertices = gfx->CreateVertexStream(quad, sizeof quad, 0);
    const S_VERTEX_ELEMENT element[1] = {{0, 0, 2, 0, 0, 0}};
    CDX11VertexDeclaration* layout = gfx->CreateVertexDeclaration(element, 1);
    ASSERT_TRUE(vertices && layout);
    // A grey clear: a quad not drawn reads (64, 64, 64).
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF404040u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    gfx->SetVertexDeclaration(layout);
    gfx->SetVertexStream(0, vertices, 12, 0);
    ASSERT_TRUE(shader->Begin());
    ASSERT_TRUE(shader->BeginPass(0));
    shader->Apply();
    // These two checks separate a wrong curve from constants that never reached the program: the
    // pixel program must know the name, and the shared set must have a constant in use.
    EXPECT_NE(shader->m_programs[1][0]->program->FindConstant("vExposureParams"), 0u);
    EXPECT_NE(CToneMapAccessory::GetSharedSet(nullptr)->m_usedMask, 0u) << "the shared set is bound to the program";
    // The draw is written by hand as three words: the header with its length, a zero, and the six
    // vertices of the two triangles. Commit takes the address just past the last word written, so
    // it has to match the number reserved.
    std::uint32_t* p = gfx->Reserve(3);
    ASSERT_NE(p, nullptr);
    p[0] = GfxWord(kGfxDraw, 3);
    p[1] = 0;
    p[2] = 6;
    gfx->Commit(p + 3);
    shader->ResetPass();
    shader->EndPass();
    shader->End();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    // The image is read only after the submitted commands have run; an idle dispatcher is the
    // proof of that.
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();

    // Type 3, white 4: f = 1 / 16; mode 1: exposure 1. c (1 + c / 16) / (1 + c):
    // 0.5 -> 0.34375, 0.25 -> 0.203125, 1 -> 0.53125: bytes (88, 52, 135).
    const gltest::GlFrameProbe probes[] = {
        {"frame centre", 32, 32, {88, 52, 135, 255}, 2},
        {"a corner", 4, 60, {88, 52, 135, 255}, 2},
    };
    // The curve factor shows in the result: without its c / 16 term, 0.5 would map to 0.3333 (byte
    // 85) and 1 to 0.5 (byte 128), not 88 and 135.
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);

    shader->Release();
    file->Release();
    ReleaseRefLocked(vertices);
    ReleaseRefLocked(layout);
    // The reset runs while the parameter is still alive, because the test gives up its own
    // reference only afterwards.
    ResetToneMapStateForTest();
    ReleaseRefLocked(parameter);
}

} // namespace
