// The statistical ocean's drawing as recorded command words: which patches, in which
// order, with which strips and instance offsets, and the clip planes around the far quad.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/environment/OceanShader.h"
#include "tests/engine/environment/OceanFixture.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <vector>

using namespace fzgl;
using gfxtest::DecodedCommand;
using oceantest::OceanTest;

namespace {

// One pass that always begins; applies are counted.
class OnePassShader : public COceanShader {
public:
    // Returns a flag the test can clear, so a draw can be run against a shader that refuses to
    // start; it accepts by default.
    bool Begin() override { return begins; }
    void End() override {}
    // A single pass, so one full draw counts one Apply however many patches it issues.
    std::uint32_t GetPassCount() override { return 1; }
    bool BeginPass(std::uint32_t) override { return true; }
    void EndPass() override {}
    void ResetPass() override {}
    void Apply() override { ++applies; }
    CShaderAccessory* FindAccessory(const char*) override { return nullptr; }
    bool begins = true;
    int applies = 0;
};

// `first` and `count` are in indices, `instanceOffset` in bytes.
struct DrawnPatch {
    std::uint32_t first, count, instanceOffset;
};

// Each indexed draw with the instance offset of stream 1 bound at the time.
std::vector<DrawnPatch> IndexedDraws(const std::vector<DecodedCommand>& commands) {
    std::vector<DrawnPatch> draws;
    // All ones marks a draw recorded before stream 1 was bound, so it can't be mistaken for a draw
    // at offset 0.
    std::uint32_t offset = 0xFFFFFFFFu;
    for (const DecodedCommand& c : commands) {
        // Word 0 holds the stream number in bits 16 to 20 and the stride in bits 24 to 31. With
        // stride 0 each vertex reads the same record, so the bound offset alone picks the patch's
        // data.
        if (c.op == kGfxSetVertexStream && ((c.words[0] >> 16) & 31u) == 1) {
            EXPECT_EQ(c.words[0] >> 24, 0u) << "the instance stream has stride 0";
            // A binding stays in force until the next one, so the offset carries over to the draws
            // that follow.
            offset = c.words[1];
        }
        if (c.op == kGfxDrawIndexed) {
            EXPECT_EQ(c.High(), 4u) << "strips";
            draws.push_back({c.words[1], c.words[2], offset});
        }
    }
    return draws;
}

// Plane equations in the order recorded, their floats stored as raw bits in words 1 to 4. Whether
// a plane is enabled is not looked at here.
std::vector<std::vector<float>> ClipPlanes(const std::vector<DecodedCommand>& commands) {
    std::vector<std::vector<float>> planes;
    for (const DecodedCommand& c : commands)
        if (c.op == kGfxSetClipPlane)
            planes.push_back({GfxBitsFloat(c.words[1]), GfxBitsFloat(c.words[2]), GfxBitsFloat(c.words[3]),
                              GfxBitsFloat(c.words[4])});
    return planes;
}

// A patch filter used as a probe: `data` is the vector given to SetPatchFilter, which has to
// outlive the draws. Returning false keeps the patch, which is why four recorded centres go with
// four drawn patches.
bool RecordCentres(Vector4* centre, const S_WATER_BOUNDS*, const S_CAMERA*, std::uint32_t, void* data) {
    static_cast<std::vector<Vector4>*>(data)->push_back(*centre);
    return false;
}

} // namespace

class OceanDrawTest : public OceanTest {
protected:
    std::vector<DecodedCommand> DrawAndDecode(CStatisticalOcean* ocean, const S_CAMERA& view) {
        // The write position before the draw is the start of the decoded range, so state set
        // earlier by a test doesn't show up in the result. Draw has to return true even when no
        // water is in view or the shader refuses.
        const std::uint32_t* from = m_graphics->gfx->m_write;
        EXPECT_TRUE(ocean->Draw(&shader, view));
        return gfxtest::DecodeWords(from, m_graphics->gfx->m_write);
    }
    // Shared by the draws of one test, so `applies` adds up over them; a new fixture for the next
    // test starts it at 0.
    OnePassShader shader;
};

TEST_F(OceanDrawTest, FourPatchesUnderADownwardViewThenTheFarQuad) {
    // Tiles of 1000 seen from 1000 up: the rectangle is +-1000, so the patches centred
    // at +-500 are in view and those at +-1500 are not (a fresh ocean's box is a point).
    CStatisticalOcean* ocean = MakeOcean(1000.0f, 1);
    ASSERT_NE(ocean, nullptr);
    std::vector<Vector4> centres;
    // The filter sees the patches in drawing order but not the far quad: four centres here, five
    // draws below.
    ocean->SetPatchFilter(RecordCentres, &centres);
    const std::vector<DecodedCommand> commands = DrawAndDecode(ocean, DownCamera(1000.0f));
    ASSERT_EQ(centres.size(), 4u);
    // z runs inside x, both rising.
    const float expected[4][2] = {{-500, -500}, {-500, 500}, {500, -500}, {500, 500}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(centres[i].x, expected[i][0]) << i;
        EXPECT_EQ(centres[i].z, expected[i][1]) << i;
    }
    const std::vector<DrawnPatch> draws = IndexedDraws(commands);
    ASSERT_EQ(draws.size(), 5u);
    // With one level every patch uses the one strip, at 8 bytes a record.
    const S_PATCH_RANGE& range = ocean->GetTile()->m_rangeTable[0];
    for (std::uint32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(draws[j].first, range.first);
        EXPECT_EQ(draws[j].count, range.count);
        EXPECT_EQ(draws[j].instanceOffset, 8 * j);
    }
    // The far quad: four indices from 0, reading the record after the patches.
    EXPECT_EQ(draws[4].first, 0u);
    EXPECT_EQ(draws[4].count, 4u);
    EXPECT_EQ(draws[4].instanceOffset, 32u);
    EXPECT_EQ(shader.applies, 1);
    // Both rings start at 0 and move on by one for a draw that records something.
    EXPECT_EQ(ocean->m_instanceRing, 1u);
    EXPECT_EQ(ocean->m_quadRing, 1u);
    EXPECT_NE(ocean->m_drawFences[ocean->m_vertexRing], 0u);
    // Clip planes end disabled.
    EXPECT_EQ(m_graphics->gfx->m_states.clipPlaneMask, 0u);
}

TEST_F(OceanDrawTest, ViewsTowardsMinusXAndMinusZStartAtTheFarEnd) {
    CStatisticalOcean* ocean = MakeOcean(1000.0f, 1);
    ASSERT_NE(ocean, nullptr);
    std::vector<Vector4> centres;
    ocean->SetPatchFilter(RecordCentres, &centres);
    // The view direction is (-1, -1000, -1), all but straight down: the same four patches stay in
    // view, and the small negative x and z alone turn the walking order round.
    const CCamera view = Camera(Vector4{0, 1000, 0, 1}, Vector4{-1, 0, -1, 1}, Vector4{0, 0, 1, 0});
    DrawAndDecode(ocean, view);
    ASSERT_EQ(centres.size(), 4u);
    EXPECT_EQ(centres[0].x, 500.0f);
    EXPECT_EQ(centres[0].z, 500.0f);
    // z is still the inner step: the second centre has moved in z, and x has changed by the last.
    EXPECT_EQ(centres[1].z, -500.0f);
    EXPECT_EQ(centres[3].x, -500.0f);
}

TEST_F(OceanDrawTest, PatchesBeyondTheDrawDistanceAreLeftToTheFarQuad) {
    // Looking along +z at 45 degrees down with a draw distance of 1000: a patch centre
    // more than 1000 plus half the diagonal (707) ahead is skipped.
    CStatisticalOcean* ocean = MakeOcean(1000.0f, 1, 1000.0f);
    ASSERT_NE(ocean, nullptr);
    std::vector<Vector4> centres;
    ocean->SetPatchFilter(RecordCentres, &centres);
    const CCamera view = Camera(Vector4{0, 1000, 0, 1}, Vector4{0, 0, 1000, 1}, Vector4{0, 1, 0, 0}, 1.0f, 20000.0f);
    DrawAndDecode(ocean, view);
    ASSERT_FALSE(centres.empty());
    // Guards the upper bound against passing for the wrong reason: a walk that stopped at the row
    // at 500 would also stay below it.
    bool sawNearEdge = false;
    for (const Vector4& c : centres) {
        // Half the diagonal of a 1000 tile is 707.1, so the limit is about 1707.1. Centres lie at
        // 500, 1500, 2500 and so on: 1500 passes, 2500 does not.
        EXPECT_LT(c.z, 1707.2f);
        sawNearEdge = sawNearEdge || c.z == 1500.0f;
    }
    EXPECT_TRUE(sawNearEdge);
}

TEST_F(OceanDrawTest, TheCapacityKeepsOneRecordForTheFarQuad) {
    // A draw distance of one tile gives 5 records: four patches, then the quad's.
    CStatisticalOcean* ocean = MakeOcean(1000.0f, 1, 1000.0f);
    ASSERT_NE(ocean, nullptr);
    ASSERT_EQ(ocean->GetInstanceCapacity(), 5u);
    // From 1999 up the visible rectangle is about +-1999, so the tiles centred at +-1500 reach
    // into it too. More patches ask for a record than the four that are left once the quad has its
    // own.
    const std::vector<DrawnPatch> draws = IndexedDraws(DrawAndDecode(ocean, DownCamera(1999.0f)));
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(ocean->m_lastPatchCount, 4u);
    EXPECT_EQ(draws[4].instanceOffset, 32u);
}

TEST_F(OceanDrawTest, NoVisibleWaterRecordsNothingAndKeepsTheRings) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    // The eye is above the water and looks straight up, so no part of the surface is in view.
    const CCamera up = Camera(Vector4{0, 10, 0, 1}, Vector4{0, 100, 0, 1}, Vector4{0, 0, 1, 0});
    const std::vector<DecodedCommand> commands = DrawAndDecode(ocean, up);
    EXPECT_TRUE(IndexedDraws(commands).empty());
    EXPECT_TRUE(ClipPlanes(commands).empty());
    EXPECT_EQ(shader.applies, 0);
    EXPECT_EQ(ocean->m_instanceRing, 0u);
    EXPECT_EQ(ocean->m_quadRing, 0u);
}

TEST_F(OceanDrawTest, ClipPlanesSplitPatchesAndQuadAtTheFarDepthBothWays) {
    // Straight down from 1000 with near 1 and far 2000: the water ahead lies at depth
    // 1000, which the depth buffer holds as 1998000 / 1999000 (normal) or 1000 / 1999000
    // (reversed); the patches keep 20 % of the depth beyond it.
    struct Case {
        bool reversed;
        // A point is kept where the plane's dot product with it is not negative. In the normal
        // case the patches keep depths up to 0.99949975 + 0.00050025 * 0.2 = 0.9995998, while the
        // quad begins at 0.99949975. The two overlap in that thin band, so no gap opens between
        // them. Reversed depth flips the signs: patches from 0.0004002 up, the quad from
        // 0.00050025 down.
        float patch[4], quad[4];
    } const cases[] = {
        {false, {0, 0, -1, 0.99949975f + (1 - 0.99949975f) * 0.2f}, {0, 0, 1, -0.99949975f}},
        {true, {0, 0, 1, -(0.00050025f * 0.8f)}, {0, 0, -1, 0.00050025f}},
    };
    for (const Case& c : cases) {
        CStatisticalOcean* ocean = MakeOcean(1000.0f, 1);
        ASSERT_NE(ocean, nullptr);
        const std::vector<std::vector<float>> planes = ClipPlanes(DrawAndDecode(ocean, DownCamera(1000.0f, c.reversed)));
        // The patches' plane is recorded first, the quad's second.
        ASSERT_EQ(planes.size(), 2u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(planes[0][k], c.patch[k], 1e-6f) << c.reversed << " " << k;
            EXPECT_NEAR(planes[1][k], c.quad[k], 1e-6f) << c.reversed << " " << k;
        }
    }
}

TEST_F(OceanDrawTest, DrawRestoresBlendAndAlphaTestEvenWhenTheShaderRefuses) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    CDX11GraphicsDevice* gfx = m_graphics->gfx;
    // Recorded before DrawAndDecode notes its start, so this command isn't among those decoded:
    // the first and last blend commands checked below are the draw's own.
    gfx->m_states.SetBlendEnable(0, true);
    shader.begins = false;
    const std::vector<DecodedCommand> commands = DrawAndDecode(ocean, DownCamera(1000.0f));
    EXPECT_TRUE(IndexedDraws(commands).empty());
    EXPECT_EQ(gfx->m_states.blendEnable[0], 1);
    // Keeps front() and back() off an empty list and makes them two separate commands.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands.front().op, kGfxSetBlendEnable);
    EXPECT_EQ(commands.back().op, kGfxSetBlendEnable);
}

TEST_F(OceanDrawTest, UpdatesAcrossPresentedFramesDoNotWaitOnOldFences) {
    // A display-list handle names a list of its own frame: waiting on it frames later
    // would wait for ever.
    CStatisticalOcean* ocean = MakeOcean(1000.0f, 1);
    ASSERT_NE(ocean, nullptr);
    CDX11GraphicsDevice* gfx = m_graphics->gfx;
    // A wait on a stale handle would show as a test that hangs, not as a failed expectation.
    for (int frame = 0; frame < 4; ++frame) {
        ocean->Update(1.0f / 60.0f);
        DrawAndDecode(ocean, DownCamera(1000.0f));
        EXPECT_NE(ocean->m_drawFences[ocean->m_vertexRing], 0u);
        // Ends the frame, so the handle just stored belongs to an earlier frame by the next
        // Update.
        gfx->SubmitFrame(nullptr);
    }
    ocean->Update(1.0f / 60.0f);
    // The box of a simulated image reaches into more patches than the fresh point did.
    EXPECT_GE(ocean->m_lastPatchCount, 4u);
}

namespace {

// A shader file of one pass whose sampler table holds `samplers`, read back.
CShaderFile* OnePassFile(std::vector<fixtures::ShaderSampler> samplers) {
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    lib.samplerTables = {{0, std::move(samplers)}};
    lib.passes = {fixtures::ShaderPass{}};
    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(lib);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    // The caller owns the returned file and has to release it.
    return CShaderFile::CreateFromStream(&stream, GetSystem()->m_allocator, GetSystem()->m_allocator);
}

// Two 4 x 4 textures in a list.
CDX11TexContext* TwoTextures(CDX11GraphicsDevice* gfx) {
    fixtures::G1tFile file;
    file.textures = {fixtures::G1tPlainTexture(0, 2, 2, 1), fixtures::G1tPlainTexture(0, 2, 2, 1)};
    const fixtures::Bytes bytes = fixtures::WriteG1t(file);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    return gfx->CreateTextureFromStream(&stream);
}

// `view` is the address of the bound view as a number, 0 when the slot is cleared.
struct BoundTexture {
    std::uint32_t stage, slot;
    std::uint64_t view;
};

// The upper half of word 0 holds the stage in its low 8 bits and the slot above them: 0x0502 would
// be stage 2, slot 5. The view's address is split, low half in word 3 and high half in word 4.
std::vector<BoundTexture> TextureBindings(const std::vector<DecodedCommand>& commands) {
    std::vector<BoundTexture> bound;
    for (const DecodedCommand& c : commands)
        if (c.op == kGfxSetTexture)
            bound.push_back({c.High() & 0xFFu, c.High() >> 8, c.words[3] | std::uint64_t{c.words[4]} << 32});
    return bound;
}

} // namespace

TEST_F(OceanDrawTest, TheWaveNoiseEntryGoesToTheVertexStageAtItsSamplersSlot) {
    CStatisticalOcean* ocean = MakeOcean(1000.0f, 1);
    ASSERT_NE(ocean, nullptr);
    // The slot number 5 in this record is what the binding below has to come back with.
    CShaderFile* file = OnePassFile({{kOceanWaveNoiseSampler, 0, 5, 5, "sWaveNoise"}});
    ASSERT_NE(file, nullptr);
    CDX11TexContext* noise = TwoTextures(m_graphics->gfx);
    ASSERT_NE(noise, nullptr);
    shader.m_shaderFile = file;
    shader.m_passSamplerTable = file->GetPassRecord(0).samplerTable;
    ocean->m_waveNoiseTextures = noise;

    // Indices 1 and 0 name the two textures; 2 is just past the list and -1 before it, and both
    // mean no texture. The order matters, since a binding equal to the current one leaves no
    // command.
    struct Case {
        std::int32_t index;
        std::uint64_t view; // 0: no texture
    } const cases[] = {{1, reinterpret_cast<std::uintptr_t>(noise->Slot(1)->ActiveView())},
                       {0, reinterpret_cast<std::uintptr_t>(noise->Slot(0)->ActiveView())},
                       {2, 0}, {-1, 0}};
    // The last case binds what the one before left: nothing new is recorded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ocean->m_waveNoiseIndex = c.index;
        const std::vector<BoundTexture> bound = TextureBindings(DrawAndDecode(ocean, DownCamera(1000.0f)));
        if (c.index == -1) {
            EXPECT_TRUE(bound.empty());
            continue;
        }
        ASSERT_EQ(bound.size(), 1u);
        EXPECT_EQ(bound[0].stage, kOceanVertexStage);
        EXPECT_EQ(bound[0].slot, 5u);
        EXPECT_EQ(bound[0].view, c.view);
    }
    // Without the sampler record nothing is bound.
    ocean->m_waveNoiseIndex = 1;
    // A table index of -1 means the pass has no samplers. The wave index is valid again and the
    // slot was last cleared, so a binding made here would be recorded and seen.
    shader.m_passSamplerTable = -1;
    EXPECT_TRUE(TextureBindings(DrawAndDecode(ocean, DownCamera(1000.0f))).empty());

    // The test releases the list and the file itself, so the ocean and the shader drop their
    // pointers first and can't reach them during teardown.
    ocean->m_waveNoiseTextures = nullptr;
    shader.m_shaderFile = nullptr;
    // The recorded bindings replay before the textures go.
    CDX11GraphicsDevice* gfx = m_graphics->gfx;
    // Clears the device's cached binding, which would otherwise still name a view of the list
    // about to be released.
    gfx->BindTextureCached(kOceanVertexStage, 5, nullptr);
    gfx->WaitDisplayList(gfx->CloseDisplayList());
    ReleaseRefLocked(noise);
    file->Release();
}

TEST_F(OceanTest, ShoalingBindsTheHeightMaskToTheVertexStageToo) {
    CShaderFile* file = OnePassFile({{kOceanHeightMaskSampler, 0, 3, 3, "sHeightMask"}});
    ASSERT_NE(file, nullptr);
    CDX11TexContext* masks = TwoTextures(m_graphics->gfx);
    ASSERT_NE(masks, nullptr);
    CDX11GraphicsDevice* gfx = m_graphics->gfx;

    // The vertex stage gets the mask just when shoaling is on and a list is present; the other two
    // cases each take one of these away.
    struct Case {
        bool shoaling, list;
        std::int32_t index;
        bool bound;
    } const cases[] = {{true, true, 1, true}, {false, true, 1, false}, {true, false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shoaling << c.list);
        COceanShader s;
        s.m_context = gfx;
        s.m_samplerCounts[3] = 0; // no samplers of its own: the ocean slots start at 0
        s.m_shaderFile = file;
        s.m_passSamplerTable = file->GetPassRecord(0).samplerTable;
        s.m_shoaling = c.shoaling;
        s.m_heightMaskList = c.list ? masks : nullptr;
        s.m_heightMaskIndex = c.index;
        const std::uint32_t* from = gfx->m_write;
        // Called directly, without a draw, so the decoded words come from this call alone.
        s.BindOceanTextures();
        // The pending slot follows the list and not the shoaling flag: in the second case the mask
        // is still queued there although the vertex stage gets nothing.
        EXPECT_EQ(s.m_pendingTextures[s.FirstOceanSlot() + COceanShader::kHeightMaskSlot],
                  c.list ? masks->Slot(1) : nullptr);
        std::vector<BoundTexture> vertex;
        // Bindings for other stages may be recorded as well and are left out of the count.
        for (const BoundTexture& b : TextureBindings(gfxtest::DecodeWords(from, gfx->m_write)))
            if (b.stage == kOceanVertexStage) vertex.push_back(b);
        if (c.bound) {
            ASSERT_EQ(vertex.size(), 1u);
            EXPECT_EQ(vertex[0].slot, 3u);
            EXPECT_EQ(vertex[0].view, reinterpret_cast<std::uintptr_t>(masks->Slot(1)->ActiveView()));
        } else {
            EXPECT_TRUE(vertex.empty());
        }
        // The shader goes out of scope at the end of each turn, while the list and the file serve
        // the next one, so it must not hold them by then.
        s.m_heightMaskList = nullptr;
        s.m_shaderFile = nullptr;
        // Clearing the slot keeps a case from being hidden by the cache: a mask left bound by the
        // one before would make an equal binding record nothing.
        gfx->BindTextureCached(kOceanVertexStage, 3, nullptr);
    }
    gfx->WaitDisplayList(gfx->CloseDisplayList());
    ReleaseRefLocked(masks);
    file->Release();
}

TEST_F(OceanTest, TheLeafShaderReadsItsFilesAccessoryRecordsAndCount) {
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    lib.samplerTables = {{0, {}}};
    lib.passes = {fixtures::ShaderPass{}};
    // Two records, the first with a parameter and the second without, so the second is found only
    // if the first one's length is read correctly.
    lib.accessories = {{"OcWave", 0, {{"Shoaling", 1}}}, {"Caustics", 0, {}}};
    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(lib);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, GetSystem()->m_allocator, GetSystem()->m_allocator);
    ASSERT_NE(file, nullptr);
    CDX11StatisticalOceanShader shader;
    EXPECT_EQ(shader.GetAccessoryCount(), 0u) << "no file";
    EXPECT_EQ(shader.GetAccessoryRecord(0), nullptr);
    shader.m_shaderFile = file;
    EXPECT_EQ(shader.GetAccessoryCount(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        ASSERT_NE(shader.GetAccessoryRecord(i), nullptr);
        // Equal pointers: the shader hands out the file's own records, not copies, so they last no
        // longer than the file.
        EXPECT_EQ(shader.GetAccessoryRecord(i), file->GetAccessoryRecord(i));
    }
    EXPECT_EQ(accessory_record::Hash(shader.GetAccessoryRecord(0)), ShaderNameHash("OcWave"));
    EXPECT_EQ(shader.GetAccessoryRecord(2), nullptr) << "past the count";
    // Detached before the release below, as the shader outlives the file in this scope.
    shader.m_shaderFile = nullptr;
    file->Release();
}
