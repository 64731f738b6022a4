// One light propagation step on the OpenGL backend: a 32-cube volume holding one lit cell
// in its middle, propagated by the propagation shader's compute program (inputs at the
// compute slots of codes 128-130 of binding table E, outputs at unordered slots 0-2,
// groups from the volume's width), read back: the light has reached exactly the six face
// neighbours.
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shader/LPVShader.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;

// Runs a single compute dispatch over float volumes that the processor fills beforehand and reads
// back afterwards. Volume creates them and keeps them for TearDown, Fill writes the inputs through
// a locked box, and Read fetches one value at a time. The test packs the compiled program into a
// shader library in memory, creates the shader from it and records the dispatch by hand between
// Apply and ResetPass. Reads come after SubmitFrame, because until then the dispatch is only
// recorded.
class LPVPropagationGl : public gltest::ShaderGlFrame {
protected:
    void TearDown() override {
        // Released before the base fixture tears down. Volume never stores a null, so the entries
        // need no check here.
        for (CDX11VolumeTexture* v : volumes) ReleaseRefLocked(v);
        ShaderGlFrame::TearDown();
    }
    CDX11VolumeTexture* Volume() {
        CDX11VolumeTexture* v = gfx->CreateUnorderedVolumeTexture(kSize, kSize, kSize, 1, 4);
        // A null is reported but still returned, so the caller has to check the pointer before
        // using it.
        EXPECT_NE(v, nullptr);
        if (v) volumes.push_back(v);
        return v;
    }
    // Every cell zero but `lit`, which holds `value`.
    void Fill(CDX11VolumeTexture* v, bool lit, float value) {
        std::uint32_t pitches[2] = {};
        void* base = nullptr;
        v->LockBox(pitches, &base, 0, 0, 0, 0, 1);
        ASSERT_NE(base, nullptr);
        // Cleared row by row because the pitches come from the lock and may exceed the 32 x 16 =
        // 512 bytes of cells in a row.
        for (std::uint32_t z = 0; z < kSize; ++z)
            for (std::uint32_t y = 0; y < kSize; ++y)
                std::memset(static_cast<std::uint8_t*>(base) + z * pitches[1] + y * pitches[0], 0, kSize * 16);
        if (lit) {
            // Slice and row offsets are in bytes, the x offset in floats: 4 x 16 = 64 floats along
            // the row. Only the first of the cell's four floats is set.
            float* cell = reinterpret_cast<float*>(static_cast<std::uint8_t*>(base) + kMid * pitches[1] + kMid * pitches[0]) +
                          4 * kMid;
            cell[0] = value;
        }
        v->UnlockBox(0);
    }
    float Read(CDX11VolumeTexture* v, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        std::uint32_t pitches[2] = {};
        void* cell = nullptr;
        v->LockBox(pitches, &cell, 0, x, y, z, 0);
        // Stays -1 when the lock gives no address, a value no check expects, so a failed lock
        // cannot pass as a dark cell.
        float value = -1.0f;
        if (cell) std::memcpy(&value, cell, 4);
        v->UnlockBox(0);
        return value;
    }
    static constexpr std::uint32_t kSize = 32, kMid = 16;
    std::vector<CDX11VolumeTexture*> volumes;
};

TEST_F(LPVPropagationGl, OneLitCellReachesItsSixNeighboursInOneStep) {
    const S_EMBEDDED_FILE* program = FindStandardMaterialProgram("LpvPropagate.cs.cso");
    if (!program) GTEST_SKIP() << "no programs in this build";
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    // Index 5 is the compute stage, matching the one entry of the pass's program list that is not
    // -1.
    lib.programs[5] = {fixtures::Bytes(program->bytes, program->bytes + program->size)};
    fixtures::ShaderSamplerTable codes;
    // Code 128 goes with slot 0, 129 with slot 1 and 130 with slot 2.
    for (std::uint16_t i = 0; i < 3; ++i)
        codes.samplers.push_back(fixtures::ShaderSampler{static_cast<std::uint16_t>(128 + i), 0, static_cast<std::int16_t>(i), -1, "lpvIn"});
    lib.samplerTables = {{}, codes};
    // Entry 4 is table E; it selects sampler table 1, the codes just listed, while table 0 is
    // empty.
    lib.bindingTables[4] = 1;
    fixtures::ShaderPass pass;
    pass.programs = {-1, -1, -1, -1, -1, 0};
    lib.passes = {pass};
    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(lib);
    CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Attach(bytes.data(), 0, bytes.size()));
    file = CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
    ASSERT_NE(file, nullptr);
    S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = file;
    args.table = CLPVPropagationShader::GetConstantTable();
    args.createPrograms = true;
    shader = CreateShaderFromFile<CLPVPropagationShader>(args);
    ASSERT_NE(shader, nullptr);
    // The volume setters and the amplifier need the derived type; the cast holds because the
    // factory call above created exactly that type.
    auto* propagation = static_cast<CLPVPropagationShader*>(shader);

    CDX11VolumeTexture* in[3] = {Volume(), Volume(), Volume()};
    CDX11VolumeTexture* out[3] = {Volume(), Volume(), Volume()};
    for (CDX11VolumeTexture* v : in) ASSERT_NE(v, nullptr);
    for (CDX11VolumeTexture* v : out) ASSERT_NE(v, nullptr);
    Fill(in[0], true, 1.0f);
    Fill(in[1], false, 0.0f);
    Fill(in[2], false, 0.0f);
    propagation->SetInputs(&in[0]->m_binding, &in[1]->m_binding, &in[2]->m_binding, nullptr);
    propagation->SetOutputs(&out[0]->m_binding, &out[1]->m_binding, &out[2]->m_binding, nullptr);
    // Each neighbour gives a sixth times the amplifier: 6 makes a neighbour's share 1.
    propagation->m_fluxAmplifier = 6.0f;

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    ASSERT_TRUE(shader->Begin());
    ASSERT_TRUE(shader->BeginPass(0));
    shader->Apply();
    std::uint32_t x = 0, y = 0, z = 0;
    ASSERT_TRUE(shader->GetComputeDispatch(&x, &y, &z));
    // 32 cells over 4 groups are 8 cells a group in x; 32 over 8 are 4 a group in z.
    EXPECT_EQ(x, 4u);
    EXPECT_EQ(z, 8u);
    // Four words: the command and its three group counts. Commit takes the address just past the
    // last word written.
    std::uint32_t* p = gfx->Reserve(4);
    ASSERT_NE(p, nullptr);
    p[0] = kGfxDispatch;
    p[1] = x, p[2] = y, p[3] = z;
    gfx->Commit(p + 4);
    shader->ResetPass();
    shader->EndPass();
    shader->End();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    EXPECT_TRUE(gfx->IsDispatcherIdle());
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);

    const std::uint32_t m = kMid;
    const std::uint32_t neighbours[6][3] = {{m + 1, m, m}, {m - 1, m, m}, {m, m + 1, m},
                                            {m, m - 1, m}, {m, m, m + 1}, {m, m, m - 1}};
    // The lit 1.0 x 1/6 x 6 gives 1 in each cell that has one coordinate at 15 or 17 and the
    // others at 16.
    for (const auto& c : neighbours) EXPECT_FLOAT_EQ(Read(out[0], c[0], c[1], c[2]), 1.0f) << c[0] << "," << c[1] << "," << c[2];
    // A cell gathers from its neighbours and does not keep its own light; all six around the
    // middle were dark.
    EXPECT_EQ(Read(out[0], m, m, m), 0.0f) << "the lit cell itself";
    EXPECT_EQ(Read(out[0], m + 1, m + 1, m), 0.0f) << "a diagonal";
    EXPECT_EQ(Read(out[0], m + 2, m, m), 0.0f) << "two steps away";
    EXPECT_EQ(Read(out[1], m + 1, m, m), 0.0f) << "the green volume stays dark";
}

} // namespace
