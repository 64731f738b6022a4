// The deferred renderer over the null backend: its tables against the generated pass
// shaders, its lifecycle behind the entry functions, the pass shaders built from an
// archive's file 173 (and stopped at the first row that does not build), the G-buffer
// pass's recorded words, the rebuild at a new screen size and the propagation drive.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/environment/PhysicallyBasedVegetationShaders.h"
#include "engine/model/Scene.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/LPVAccessory.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/Shader.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "game/action/core/ActionStage.h"
#include "game/render/ClusterLightLayout.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/LightPassShader.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/game/render/DeferredRendererArchive.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tools/datagen/DeferredRendererFiles.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Base = CDeferredRenderingBase;

// The pass-shader table says of every row what the generator builds it as.
TEST(DeferredRenderingTables, EveryPassShaderRowIsTheKindTheGeneratorBuilds) {
    // The row number is streamed into each failure, so one wrong row is named and the loop still
    // goes on to the rest.
    for (std::uint32_t i = 0; i < Base::kPassShaders; ++i)
        EXPECT_EQ(Base::PassShaderRow(i).kind, datagen::PassShaderKind(i)) << "row " << i;
    // P rows: 0-38 and 46-49, 52-55; E only the rain.
    std::uint32_t projected = 0, environment = 0;
    // Both fields are added up as 0 or 1, so the sums count rows. A sum alone would let two rows
    // trade places, which is why single rows are looked at as well further down.
    for (std::uint32_t i = 0; i < Base::kPassShaders; ++i) {
        projected += Base::PassShaderRow(i).takesStageProjection;
        environment += Base::PassShaderRow(i).takesEnvironmentMap;
    }
    // Written as the runs it comes from: rows 0 to 38 are 39, rows 46 to 49 and rows 52 to 55 are
    // two pairs each, 47 in all. A row added to the table or taken out of these runs must change
    // this sum too.
    EXPECT_EQ(projected, 39u + 2u + 2u + 2u + 2u);
    EXPECT_EQ(environment, 1u);
    EXPECT_EQ(Base::PassShaderRow(56).takesEnvironmentMap, 1u);
    // Row 50 lies in the gap between the runs 46 to 49 and 52 to 55, so this catches a table that
    // joined them into one run.
    EXPECT_EQ(Base::PassShaderRow(50).takesStageProjection, 0u);
}

TEST(DeferredRenderingTables, TheSlotMapPairsEachSceneSlotWithItsTwoShaders) {
    struct Case {
        std::uint32_t slot;
        std::int32_t gbuffer, reflective;
    };
    // Each case is a scene slot, its G-buffer shader and its reflective shadow map shader. The
    // number 78 stands for no shader of that pass: the G-buffer test below finds slot 128 empty,
    // and finds slot 84 still holding shader 32 after the reflective shaders are bound, because
    // its second number is 78.
    const Case cases[] = {
        {0, 4, 74},    {1, 4, 74},     {2, 5, 74},   {5, 29, 74},   {8, 7, 75},   {26, 15, 75},   {81, 26, 74},
        {83, 27, 74},  {84, 32, 78},   {89, 33, 78}, {90, 28, 74},  {101, 41, 74}, {105, 43, 74}, {111, 49, 76},
        {121, 45, 74}, {127, 53, 76},  {128, 78, 78}, {130, 78, 74}, {132, 78, 75}, {134, 78, 76}, {137, 78, 78},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base::SceneSlotRow(c.slot).gbuffer, c.gbuffer) << c.slot;
        EXPECT_EQ(Base::SceneSlotRow(c.slot).reflectiveShadowMap, c.reflective) << c.slot;
    }
}

// Without a renderer: false, null, or true for the propagation question; nothing changes.
TEST(DeferredRendererEntries, EveryEntryDoesNothingWithoutARenderer) {
    // The whole test rests on this. A renderer left behind by an earlier test would make the calls
    // below do real work without a device, so the test stops here instead of going on.
    ASSERT_EQ(GetDeferredRenderer(), nullptr);
    EXPECT_FALSE(BeginGBuffer(0));
    EXPECT_FALSE(CreateDeferredRendererResources());
    EXPECT_TRUE(IsPropagationVolumeEnabled());
    EXPECT_EQ(GetGBufferSurface(0), nullptr);
    EXPECT_EQ(GetLightSurface(0), nullptr);
    EXPECT_EQ(GetDepthSurface(), nullptr);
    EXPECT_EQ(GetSceneCopySurface(), nullptr);
    EXPECT_EQ(GetGrassShader(), nullptr);
    EXPECT_EQ(GetGrassReflectiveShadowMapShader(), nullptr);
    const float scale[4] = {1, 1, 1, 1};
    const std::uint32_t values[16] = {};
    // The entries that take nothing but one 32-bit number share a signature, so they sit in one
    // table and are called alike. A new entry of that shape belongs here; those with other
    // parameters are called one by one below.
    void (*const views[])(std::uint32_t) = {
        ApplyDeferredRendererView, PrepareDecals, RenderDeferredDecals, PrepareLightLists, RenderLighting,
        AppendEffectLights, AssignLightsToClusters, RenderAmbientOcclusion, RenderIndirectLighting,
        HandDeferredShadingToScreenTargets, RenderDeferredShading, RenderReflection, MergeReflection, BindLightLists,
        RenderReflectiveShadowMaps, UpdatePropagationVolume, PreparePropagationView, BuildPropagationLists,
        CommitPropagationLists};
    for (auto entry : views) entry(0);
    EndGBuffer();
    ApplyAmbientOcclusion();
    HandDeferredShadingToScreenTargetsEnd();
    ReleaseDeferredRendererResources();
    ReleaseDeferredRendererViewBindings();
    RebuildDeferredRendererBuffers();
    ReleaseDeferredRendererBuffers();
    ReleaseDeferredRendererTargets();
    RecreateDeferredRenderer();
    SetRainParameters(scale, 1, 1);
    SetPropagationParameters(values);
    ApplyDeferredTreeParameters(nullptr);
    SetRimLightingEntry(3, 1, 1, 1, 1);
    ApplyScarBlend(nullptr, 1.0f);
    // Destroying with nothing created has to be harmless too, since the fixture's TearDown calls
    // it whether or not a test made a renderer.
    DestroyDeferredRenderer();
    EXPECT_EQ(GetDeferredRenderer(), nullptr);
}

// Runs each test with the renderer system and the null device started, and leaves no renderer
// behind. The base class brings the archive helpers. A test creates its own renderer, because some
// need the archive written first and others need the reduced form.
class DeferredRenderer : public DeferredRendererArchive {
protected:
    void SetUp() override {
        // A skip leaves SetUp at once, but GoogleTest still calls TearDown. The device has then
        // not been started, which is why TearDown tests device.gfx before it touches the display
        // list.
        if (!HasPrograms()) GTEST_SKIP() << "no programs in this build";
        // A fatal assertion inside a helper only returns from that helper. The wrapper makes SetUp
        // stop as well, so the device is not started on a renderer system that failed to come up.
        ASSERT_NO_FATAL_FAILURE(StartRendererSystem());
        device.Start();
    }
    void TearDown() override {
        // What was recorded is replayed before the objects it names go.
        if (device.gfx != nullptr) device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
        // The renderer goes before the view manager, and both go while the device still runs. The
        // list is then closed and waited for a second time, so that whatever the destruction
        // recorded is replayed before the device stops. The renderer system, started first, is
        // stopped last.
        DestroyDeferredRenderer();
        CViewManager::Destroy();
        if (device.gfx != nullptr) device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
        device.Stop();
        StopRendererSystem();
    }
    fzgl::CDX11GraphicsDevice* Gfx() const { return device.gfx; }
    // Decodes the command words written between a saved write position and the present one. Both
    // must lie in the same word buffer, so a test takes the position just before the call it
    // studies and decodes before it closes the display list.
    std::vector<gfxtest::DecodedCommand> Since(const std::uint32_t* from) const {
        return gfxtest::DecodeWords(from, Gfx()->m_write);
    }
    // Keeps the commands of one operation in the order they were recorded. The result holds
    // copies, so it may outlive the list it was picked from, and an empty result means the
    // operation was not recorded at all.
    static std::vector<gfxtest::DecodedCommand> OfOp(const std::vector<gfxtest::DecodedCommand>& all, std::uint32_t op) {
        std::vector<gfxtest::DecodedCommand> out;
        for (const auto& c : all)
            if (c.op == op) out.push_back(c);
        return out;
    }

    NullGfxDevice device;
};

TEST_F(DeferredRenderer, CreatingTwiceLeavesOneRendererAndTerminatingTwiceIsHarmless) {
    CreateDeferredRenderer(true);
    CClusteredShadingMgr* first = GetDeferredRenderer();
    ASSERT_NE(first, nullptr);
    // The argument true asks for the reduced form, which starts with reflection and ambient
    // occlusion switched off. The full form made further down starts with reflection on.
    EXPECT_TRUE(first->IsReduced());
    EXPECT_EQ(first->GetReflectionSwitch(), 0u);
    EXPECT_EQ(first->GetAmbientOcclusionSwitch(), 0u);
    // 44, 84, 46 and 85 have no device format in the engine's table: 9 is the first it renders into.
    EXPECT_EQ(first->GetOcclusionFormat(), 9u);
    // This compares addresses: the engine's default rim parameter is the very object the renderer
    // returns, not a copy. So the default has to change hands when the renderer is replaced and be
    // withdrawn when it ends.
    EXPECT_EQ(fzgl::CIndexedRimLightingAccessory::GetDefaultParameter(), first->GetRimLightingParameter());
    // Creating again with no destroy in between replaces the renderer. The pointer kept in first
    // is not used after this call. The rim check below guards the handover: if the old renderer's
    // end ran after the new one had set the default, it would clear the new renderer's table.
    CreateDeferredRenderer(false);
    CClusteredShadingMgr* second = GetDeferredRenderer();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsReduced());
    EXPECT_EQ(second->GetReflectionSwitch(), 1u);
    EXPECT_EQ(fzgl::CIndexedRimLightingAccessory::GetDefaultParameter(), second->GetRimLightingParameter())
        << "the engine's current rim table is the new renderer's";
    // The surfaces at the screen's size, gamma-correct views on 0, 2 and 3.
    for (std::uint32_t i = 0; i < Base::kGBufferSurfaces; ++i) {
        ASSERT_NE(second->GetGBufferSurface(i), nullptr) << i;
        EXPECT_EQ(second->GetGBufferSurface(i)->m_binding.m_width, 1280u);
        EXPECT_EQ(second->GetGBufferSurface(i)->m_binding.m_height, 720u);
        EXPECT_EQ(second->IsGammaSurface(i), i == 0 || i == 2 || i == 3) << i;
    }
    // An index past the last surface still gives one. With five G-buffer surfaces 7 leads to
    // surface 2, as 7 - 5 does, and with two light surfaces 2 leads to surface 0.
    EXPECT_EQ(GetGBufferSurface(7), second->GetGBufferSurface(2));
    EXPECT_EQ(GetLightSurface(2), second->GetLightSurface(0));
    EXPECT_EQ(GetDepthSurface(), Gfx()->DepthTexture());
    // The sea's scene copy: the screen-sized 8-bit copy surface.
    ASSERT_NE(GetSceneCopySurface(), nullptr);
    EXPECT_EQ(GetSceneCopySurface(), second->GetCopyTexture());
    EXPECT_EQ(GetSceneCopySurface()->m_binding.m_width, 1280u);
    EXPECT_EQ(GetSceneCopySurface()->m_binding.m_height, 720u);
    EXPECT_TRUE(IsPropagationVolumeEnabled()) << "no baked volume: the propagation drives the indirect light";
    // Terminate is called by hand twice, and the destroy below then meets a renderer that has
    // already ended. Every release in it must therefore cope with objects that are gone and
    // pointers that are null.
    second->Terminate();
    second->Terminate();
    EXPECT_EQ(second->GetGBufferSurface(0), nullptr);
    EXPECT_EQ(second->GetRimLightingParameter(), nullptr);
    // The engine's default pointed into this renderer, so it must be null after the end. Otherwise
    // engine code asking for the default would read a table that is gone.
    EXPECT_EQ(fzgl::CIndexedRimLightingAccessory::GetDefaultParameter(), nullptr);
    DestroyDeferredRenderer();
    EXPECT_EQ(GetDeferredRenderer(), nullptr);
}

TEST_F(DeferredRenderer, TheRimEntryKeepsItsWeightAboveAHundredthAndEntryZeroIsReset) {
    CreateDeferredRenderer(false);
    SetRimLightingEntry(3, 1.0f, 0.5f, 0.25f, 0.0f);
    const fzgl::CIndexedRimLightingParameter* rim = GetDeferredRenderer()->GetRimLightingParameter();
    ASSERT_NE(rim, nullptr);
    // The call passes colour 1, 0.5, 0.25 and weight 0. The colour is stored as given and the
    // weight is raised to 0.01, the smallest that is kept. Entry 0 was not named in the call, yet
    // it must hold black with the same least weight.
    const float three[4] = {1.0f, 0.5f, 0.25f, 0.01f}, zero[4] = {0, 0, 0, 0.01f};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(rim->m_rimColors[3][c], three[c]) << c;
        EXPECT_FLOAT_EQ(rim->m_rimColors[0][c], zero[c]) << c;
    }
}

TEST_F(DeferredRenderer, TheGeneratedPassShadersAllBuildAndABrokenRowStopsTheRest) {
    WritePassShaders();
    CreateDeferredRenderer(false);
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    // Files 195 and 197-199 are not in this archive: the answer is false, the shaders stay.
    EXPECT_FALSE(CreateDeferredRendererResources());
    EXPECT_EQ(renderer->GetPassShaderCount(), Base::kPassShaders);
    ASSERT_NE(GetGrassShader(), nullptr);
    EXPECT_NE(GetGrassReflectiveShadowMapShader(), nullptr);
    ASSERT_NE(renderer->GetVolumeSystem(), nullptr);
    // The volume system uses pass shaders 72 and 73 themselves instead of building its own. The
    // two getters return different pointer types, so the casts reduce the check to a comparison of
    // addresses.
    EXPECT_EQ(static_cast<const void*>(renderer->GetVolumeSystem()->GetInjectionShader()),
              static_cast<const void*>(renderer->GetPassShader(72)));
    EXPECT_EQ(static_cast<const void*>(renderer->GetVolumeSystem()->GetPropagationShader()),
              static_cast<const void*>(renderer->GetPassShader(73)));
    ReleaseDeferredRendererResources();
    EXPECT_EQ(renderer->GetPassShaderCount(), 0u);
    // Because those shaders are shared, releasing the pass shaders must also clear the volume
    // system's pointers. The system itself stays, and would otherwise keep the address of a shader
    // that is gone.
    EXPECT_EQ(renderer->GetVolumeSystem()->GetInjectionShader(), nullptr);

    // The open archive is closed before it is written anew, so that the second build reads the new
    // rows and not the ones already opened.
    CloseDataArchive();
    // This archive is made so that row 40 does not build. Rows 0 to 39 must exist and everything
    // from 40 on must be null: the build neither skips the bad row and goes on nor throws away
    // what it has already made.
    WritePassShaders(40);
    EXPECT_FALSE(CreateDeferredRendererResources());
    for (std::uint32_t i = 0; i < Base::kPassShaders; ++i)
        EXPECT_EQ(renderer->GetPassShader(i) != nullptr, i < 40) << "pass shader " << i;
    EXPECT_EQ(GetGrassShader(), nullptr);
}

TEST_F(DeferredRenderer, TheGeneratedRendererFilesCompleteTheResources) {
    // The second argument adds the renderer's other files to the archive. With the pass shaders
    // alone the resource creation answers false, as the test above shows; here it must answer
    // true.
    WritePassShaders(78, true);
    CreateDeferredRenderer(false);
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    EXPECT_TRUE(CreateDeferredRendererResources());
    EXPECT_TRUE(renderer->AreResourcesComplete());
    EXPECT_EQ(renderer->GetPassShaderCount(), Base::kPassShaders);
    for (std::uint32_t item : {0u, 2u, 5u}) EXPECT_NE(renderer->GetComputeProgram(item), nullptr) << item;
    EXPECT_NE(renderer->GetOcclusionComposite(), nullptr);
    ASSERT_NE(renderer->GetPatternTextures(), nullptr);
    EXPECT_EQ(renderer->GetPatternTextures()->m_count, datagen::kRainPatternFrames);
    EXPECT_NE(renderer->GetScarTexture(0), nullptr);
    EXPECT_NE(renderer->GetScarTexture(1), nullptr);
    // The stage-less decal set of file 200: the field's two decals and their textures.
    EXPECT_EQ(renderer->GetDecalSet().GetCount(), 2u);
    for (std::uint32_t i = 0; i < CDecalSet::kTextures; ++i) EXPECT_NE(renderer->GetDecalTexture(i), nullptr) << i;
    // No battle: the stage-less volume of file 202, its chunk's data kept, no propagation.
    ASSERT_NE(renderer->GetIrradianceVolume(), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(renderer->GetVolumeDimensions()[i], 32.0f) << i;
    EXPECT_EQ(renderer->GetIrradianceDataBytes(), 24u);
    // The baked volume just checked is what turns the propagation off. In the lifecycle test no
    // such volume was loaded and the same question was answered with true.
    EXPECT_FALSE(IsPropagationVolumeEnabled());
    // The light pass reads the G-buffer; the rain its pattern once a view is applied.
    ApplyDeferredRendererView(0);
    EXPECT_TRUE(IsPropagationVolumeEnabled()) << "a view without a stage object drives the propagation";
    // The stage's switches, applied with its views: a permitted effect keeps its switch, a
    // forbidden one goes off (and a later permit leaves it so: the merge turns reflection
    // back on), the propagation follows the stage's inhibit; the resources' release forgets
    // the stage.
    struct Case {
        const char* what;
        std::uint16_t reflection, occlusion, inhibited;
        std::uint32_t reflectionSwitch, occlusionSwitch;
        bool propagation;
    };
    // The switch value is read from the renderer instead of written as a number, so the cases only
    // say whether an effect keeps its value. The two assertions make that meaningful: the value
    // must differ from the off value, and both effects must start with it.
    const std::uint32_t on = renderer->GetReflectionSwitch();
    ASSERT_NE(on, CClusteredShadingMgr::kSwitchOff);
    ASSERT_EQ(renderer->GetAmbientOcclusionSwitch(), on);
    // The order of the cases matters, because the switches carry over from one to the next. The
    // second case turns occlusion off. The third permits it again and still expects it off, so
    // moving the third case ahead of the second would change its expected value.
    const Case cases[] = {
        {"both permitted, the volume inhibited", 1, 1, 1, on, on, false},
        {"occlusion forbidden", 1, 0, 0, on, CClusteredShadingMgr::kSwitchOff, true},
        {"reflection forbidden", 0, 1, 0, CClusteredShadingMgr::kSwitchOff, CClusteredShadingMgr::kSwitchOff, true},
    };
    for (const Case& c : cases) {
        screenspace::SStagePermits permits;
        permits.exists = true;
        permits.reflection = c.reflection;
        permits.occlusion = c.occlusion;
        permits.propagationInhibited = c.inhibited;
        // Handing over the permits is one half of the step; the view applied on the next line puts
        // them into effect. The expectations are therefore read after both calls.
        SetDeferredRendererStage(permits);
        ApplyDeferredRendererView(0);
        EXPECT_EQ(renderer->GetReflectionSwitch(), c.reflectionSwitch) << c.what;
        EXPECT_EQ(renderer->GetAmbientOcclusionSwitch(), c.occlusionSwitch) << c.what;
        EXPECT_EQ(IsPropagationVolumeEnabled(), c.propagation) << c.what;
    }
    ReleaseDeferredRendererResources();
    EXPECT_FALSE(renderer->GetStagePermits().exists);
}

// A volume whose chunk is shorter than the eight bytes that head its data is refused: the
// texture stays, no data is kept and the propagation drives the indirect light.
TEST_F(DeferredRenderer, AnIrradianceChunkShorterThanItsHeadIsRefused) {
    // The texture itself has to be good, so that only its chunk can be at fault. A log2Depth of 2
    // gives 1 << 2 = 4 slices, and the first dimension checked below is 4 as well.
    fixtures::G1tTexture volume = fixtures::G1tPlainTexture(0, 2, 2, 1);
    volume.kind = 2;
    volume.log2Depth = 2;
    volume.extended = true;
    fixtures::G1tChunk chunk;
    // The chunk carries the id the renderer looks for, so it is found and then judged by its
    // length: one byte, where the head alone needs eight. With another id the test would pass
    // without reaching the length check.
    chunk.id = datagen::kIrradianceChunkId;
    chunk.payload = {32};
    volume.chunks.push_back(chunk);
    fixtures::G1tFile file;
    file.textures.push_back(volume);
    datagen::EntrySink sink;
    ASSERT_TRUE(sink.PutRaw(datagen::Writer::DeferredRenderer, datagen::kIrradianceVolumeFileId, fixtures::WriteG1t(file)));
    WriteArchive(sink.Archive());
    // The archive must be open before the renderer is created. This test does not ask for the
    // resources, yet the volume is there afterwards, so it is creation that reads it.
    ASSERT_TRUE(OpenDataArchive());
    CreateDeferredRenderer(false);
    const CClusteredShadingMgr* renderer = GetDeferredRenderer();
    ASSERT_NE(renderer->GetIrradianceVolume(), nullptr) << "the texture stays";
    EXPECT_FLOAT_EQ(renderer->GetVolumeDimensions()[0], 4.0f);
    EXPECT_EQ(renderer->GetIrradianceDataBytes(), 0u);
    EXPECT_TRUE(IsPropagationVolumeEnabled());
}

TEST_F(DeferredRenderer, TheGBufferPassClearsColourOnlyForTheFirstViewAndSetsTheSceneSlots) {
    WritePassShaders();
    // The G-buffer pass puts its shaders into override slots of the view manager's scene. Without
    // the manager and its Init there would be no scene to look at.
    CViewManager::Create();
    CViewManager::Get()->Init();
    fzgl::CScene* scene = CViewManager::Get()->GetScene();
    ASSERT_NE(scene, nullptr);
    CreateDeferredRenderer(false);
    (void)CreateDeferredRendererResources();
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    fzgl::CDX11Texture* screen = Gfx()->CreateRenderTexture(64, 64, 1, 3, 0, 0);
    ASSERT_NE(screen, nullptr);
    // A target of the test's own goes on the stack first, so the pass pushes on top of an existing
    // entry and its pop uncovers that entry again. It is popped by hand at the end.
    ASSERT_TRUE(Gfx()->PushRenderTargets(&screen->m_surfaces, 1, 1, 0, 0));
    for (std::uint32_t view : {0u, 1u}) {
        const std::uint32_t* from = Gfx()->m_write;
        ASSERT_TRUE(BeginGBuffer(view)) << view;
        // The entry is read between begin and end, while the pass's own targets are on top. After
        // EndGBuffer the current entry would be the test's 64 x 64 target.
        const fzgl::S_RENDER_TARGET_ENTRY* entry = Gfx()->CurrentEntry();
        ASSERT_EQ(entry->count, 5u);
        for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(entry->colors[i], renderer->GetGBufferSurface(i)->m_surfaces);
        EndGBuffer();
        const auto words = Since(from);
        const auto pushes = OfOp(words, fzgl::kGfxPushRenderTargets), pops = OfOp(words, fzgl::kGfxPopRenderTargets);
        ASSERT_EQ(pushes.size(), 1u);
        // The push packs its facts into one word: the number of colour surfaces in the low byte
        // and the clear bits in bits 16 to 23. For view 0 those are 63, or 0x3F. View 1 has 48, or
        // 0x30, the same bits without the four lowest, and those four are the colour clears.
        EXPECT_EQ(pushes[0].words[1] & 0xFFu, 5u);
        EXPECT_EQ((pushes[0].words[1] >> 16) & 0xFFu, view == 0 ? 63u : 48u) << "view 1 keeps view 0's colour";
        ASSERT_EQ(pops.size(), 1u);
        // The low five bits, 0x1F, match the five surfaces of the pass. The light pass below pops
        // with 3, two bits for its two surfaces.
        EXPECT_EQ(pops[0].words[1], 0x4000001Fu);
        for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Gfx()->m_states.blendEnable[i], 0u) << i;
    }
    EXPECT_EQ(renderer->GetGBufferPassesBegun(), 2u);
    EXPECT_EQ(scene->GetOverrideShader(0), renderer->GetPassShader(4));
    EXPECT_EQ(scene->GetOverrideShader(2), renderer->GetPassShader(5));
    EXPECT_EQ(scene->GetOverrideShader(84), renderer->GetPassShader(32));
    EXPECT_EQ(scene->GetOverrideShader(128), nullptr);
    // Binding for the reflective shadow maps replaces the G-buffer shaders in the same slots: slot
    // 0 goes from shader 4 to 74. A slot whose table row names no reflective shader is left alone,
    // so slot 84 keeps 32 and slot 128 stays empty.
    renderer->BindReflectiveShadowMapShaders();
    EXPECT_EQ(scene->GetOverrideShader(0), renderer->GetPassShader(74));
    EXPECT_EQ(scene->GetOverrideShader(111), renderer->GetPassShader(76));
    EXPECT_EQ(scene->GetOverrideShader(84), renderer->GetPassShader(32)) << "the hair keeps its G-buffer shader";
    for (std::uint32_t slot : {128u, 135u, 136u, 137u}) EXPECT_EQ(scene->GetOverrideShader(slot), nullptr) << slot;
    ReleaseDeferredRendererViewBindings();
    // All slots are checked, not just those bound above. The scene belongs to the view manager and
    // outlives the renderer, so a shader left in a slot would be a pointer to something destroyed.
    for (std::uint32_t s = 0; s < Base::kSceneSlots; ++s) EXPECT_EQ(scene->GetOverrideShader(s), nullptr) << s;
    Gfx()->PopRenderTargets(0);
    // The recorded words still name the screen target. The list is closed and waited for before
    // the last reference to it is dropped.
    Gfx()->WaitDisplayList(Gfx()->CloseDisplayList());
    fzgl::ReleaseRefLocked(screen);
}

// The stage as a view's binds see it: one environment-map entry for every view, a
// projected-texture set, and the shaders each bind was asked for.
struct ViewBindStage : IActionStage {
    fzgl::CDX11TexContext* entry = nullptr;
    fzgl::CDX11TexContext* projected = nullptr;
    mutable std::vector<std::pair<std::uint32_t, const fzgl::CShader*>> envMapBinds;
    mutable std::vector<const fzgl::CShader*> projectionBinds;
    const fzgl::CDX11TexContext* GetStageEnvMapEntry(std::uint32_t) const override { return entry; }
    void BindStageEnvMap(std::uint32_t view, fzgl::CShader* shader) const override {
        envMapBinds.emplace_back(view, shader);
    }
    void BindStageProjectedTexture(fzgl::CShader* shader) const override { projectionBinds.push_back(shader); }
    fzgl::CDX11TexContext* GetStageProjectedTextures() const override { return projected; }
};

// A view applied binds the stage's view into the pass shaders: the materials, trees and
// grass take the entry as ambient map and first specular map, the rain the view's
// environment map, every pattern-taking shader the projected texture, the light pass the
// projected set's second texture (its only one for a set of one); the release lets the
// stage's textures go again.
TEST_F(DeferredRenderer, AnAppliedViewBindsTheStagesTexturesIntoThePassShaders) {
    WritePassShaders();
    CreateDeferredRenderer(false);
    (void)CreateDeferredRendererResources();
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    ASSERT_EQ(renderer->GetPassShaderCount(), Base::kPassShaders);

    // The bindings stay empty, since the test only follows their addresses: a shader holding
    // &textures[2] can only have got it from slot 2. Both sets share the same slot array and
    // differ in how many slots they count.
    fzgl::S_TEXTURE_BINDING textures[3] = {};
    fzgl::S_TEXTURE_BINDING* slots[3] = {&textures[0], &textures[1], &textures[2]};
    fzgl::CDX11TexContext entry, projected;
    for (fzgl::CDX11TexContext* set : {&entry, &projected}) {
        // This one reference belongs to the test. The sets are local objects, so their count must
        // not reach zero when the renderer lets go of them; it also gives the number to return to
        // after the release.
        set->m_refCount = 1;
        set->m_slots = slots;
    }
    entry.m_count = 3;
    ViewBindStage stage;
    stage.entry = &entry;
    stage.projected = &projected;
    SetActionStage(&stage);

    auto* lightPass = static_cast<CLightPassShader*>(renderer->GetPassShader(Base::kLightPass));
    // The same view is applied twice, first with two projected textures and then with one. The
    // light pass takes textures[1] the first time and must fall back to textures[0] the second,
    // instead of reading past a set of one.
    for (std::uint32_t count : {2u, 1u}) {
        projected.m_count = count;
        // The records are emptied before each apply, so the counts checked after the loop are
        // those of the last apply alone. Without this the rain's single bind would be counted
        // twice.
        stage.envMapBinds.clear();
        stage.projectionBinds.clear();
        ApplyDeferredRendererView(1);
        EXPECT_EQ(lightPass->m_textures.handles[7], &textures[count == 1 ? 0 : 1]) << count;
    }
    for (std::uint32_t i : {0u, 4u, 32u}) {
        const auto& pb = static_cast<fzgl::CPhysicallyBasedStandardShader*>(renderer->GetPassShader(i))->m_pb;
        EXPECT_EQ(pb.specularMaps[0], &textures[0]) << "pass shader " << i;
        EXPECT_EQ(pb.ambientMap, &textures[2]) << "pass shader " << i;
    }
    EXPECT_EQ(static_cast<fzgl::CPhysicallyBasedTreeShader*>(renderer->GetPassShader(48))->m_pb.specularMaps[0],
              &textures[0]);
    EXPECT_EQ(static_cast<fzgl::CPhysicallyBasedGrassShader*>(renderer->GetPassShader(54))->m_pb.specularMaps[0],
              &textures[0]);
    ASSERT_EQ(stage.envMapBinds.size(), 1u) << "the rain alone takes the view's environment map";
    EXPECT_EQ(stage.envMapBinds[0].first, 1u);
    EXPECT_EQ(stage.envMapBinds[0].second, renderer->GetPassShader(Base::kRainPass));
    std::uint32_t patterned = 0;
    for (std::uint32_t i = 0; i < Base::kPassShaders; ++i) patterned += Base::PassShaderRow(i).takesStageProjection;
    // One projection bind is expected for each row whose table entry asks for it, so the expected
    // number follows the table instead of being written out again here.
    EXPECT_EQ(stage.projectionBinds.size(), patterned);
    EXPECT_EQ(stage.projectionBinds[0], renderer->GetPassShader(0));
    // Each shader that took a texture also holds a reference to its set, which is what keeps the
    // set alive while it is bound. The exact number is left open; only the return to 1 after the
    // release matters.
    EXPECT_GT(entry.m_refCount, 1u);
    EXPECT_GT(projected.m_refCount, 1u);

    ReleaseDeferredRendererViewBindings();
    // The counts are read only after the list has been closed and waited for, so that a reference
    // held until the replay has been dropped as well.
    Gfx()->WaitDisplayList(Gfx()->CloseDisplayList());
    EXPECT_EQ(entry.m_refCount, 1u) << "the entry is held by no pass shader";
    EXPECT_EQ(projected.m_refCount, 1u);
    // The stage is a local object, so the global pointer to it is taken back before the test ends.
    // It also sets up the last check, a view applied with no stage at all.
    SetActionStage(nullptr);
    // Without a stage a view binds nothing of it.
    ApplyDeferredRendererView(0);
    EXPECT_EQ(lightPass->m_textures.handles[7], nullptr);
    EXPECT_EQ(entry.m_refCount, 1u);
    ReleaseDeferredRendererViewBindings();
    // The sets are cut off from the local slot array before they go out of scope, so that their
    // end does not work through slots they do not own.
    for (fzgl::CDX11TexContext* set : {&entry, &projected}) {
        set->m_slots = nullptr;
        set->m_count = 0;
    }
}

// The weather query is a plain function pointer and cannot carry state, so the answer lives in a
// variable that the steps set.
bool g_testRaining = false;
bool TestRaining() { return g_testRaining; }

// The light accumulation: view 0's first run clears both light surfaces; with the draw
// frame's point lights listed (not volumes) later runs leave them as they are unless the
// stage rains; view 1 adds without clearing; without the light buffers nothing runs.
TEST_F(DeferredRenderer, TheLightSurfacesAreClearedOnceAndKeptWhileNoLightVolumeIsDrawn) {
    CreateDeferredRenderer(false);
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    fzgl::CDX11Texture* screen = Gfx()->CreateRenderTexture(64, 64, 1, 3, 0, 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Gfx()->PushRenderTargets(&screen->m_surfaces, 1, 1, 0, 0));
    struct Step {
        const char* what;
        bool buffers, volumes, raining;
        std::uint32_t view;
        std::int32_t clear; // -1: nothing recorded
    };
    // The steps are one running story and must stay in this order. The third records nothing only
    // because the second has already cleared the surfaces; the fourth and fifth show that rain or
    // light volumes make view 0 clear again with 15, and the sixth adds view 1 on top with 0.
    const Step steps[] = {
        {"no light buffers", false, true, false, 0, -1},
        {"first run of view 0", true, false, false, 0, 15},
        {"listed lights: kept", true, false, false, 0, -1},
        {"listed lights in the rain: drawn", true, false, true, 0, 15},
        {"light volumes in view 0", true, true, false, 0, 15},
        {"light volumes in view 1", true, true, false, 1, 0},
    };
    SetStageWeatherEffect2Query(&TestRaining);
    for (const Step& step : steps) {
        // The buffers are rebuilt for every step that wants them, also when they already exist.
        // The third step still records nothing, so a rebuild does not make the renderer forget
        // that the surfaces were cleared.
        if (step.buffers) RebuildDeferredRendererBuffers();
        else ReleaseDeferredRendererBuffers();
        renderer->SetClusteredLights(0, step.volumes);
        g_testRaining = step.raining;
        // The shading shader follows the same condition as the drawing: 65 when volumes are drawn
        // or it rains, 63 when the light surfaces are left as they are.
        EXPECT_EQ(renderer->SelectDeferredShadingShader(2), renderer->GetPassShader(step.volumes || step.raining ? 65 : 63))
            << step.what;
        const std::uint32_t* from = Gfx()->m_write;
        RenderLighting(step.view);
        const auto words = Since(from);
        const auto pushes = OfOp(words, fzgl::kGfxPushRenderTargets), pops = OfOp(words, fzgl::kGfxPopRenderTargets);
        if (step.clear < 0) {
            EXPECT_TRUE(pushes.empty() && pops.empty()) << step.what;
            continue;
        }
        ASSERT_EQ(pushes.size(), 1u) << step.what;
        EXPECT_EQ(pushes[0].words[1] & 0xFFu, 2u) << step.what;
        EXPECT_EQ((pushes[0].words[1] >> 16) & 0xFFu, static_cast<std::uint32_t>(step.clear)) << step.what;
        ASSERT_EQ(pops.size(), 1u) << step.what;
        EXPECT_EQ(pops[0].words[1], 3u) << step.what;
        EXPECT_EQ(Gfx()->m_states.blendEnable[0], 0u) << step.what << ": the saved states come back";
    }
    // The query is global, so it is taken back before the test ends; a later test would otherwise
    // ask this one about the rain.
    SetStageWeatherEffect2Query(nullptr);
    g_testRaining = false;
    EXPECT_FALSE(IsStageWeatherEffect2()) << "no query: no rain";
    // Four of the six steps draw: the second, fourth, fifth and sixth. The two that record nothing
    // must not be counted as passes.
    EXPECT_EQ(renderer->GetLightingPasses(), 4u);
    Gfx()->PopRenderTargets(0);
    Gfx()->WaitDisplayList(Gfx()->CloseDisplayList());
    fzgl::ReleaseRefLocked(screen);
}

TEST_F(DeferredRenderer, AStencilTestSetTwiceRecordsOnce) {
    const std::uint32_t* from = Gfx()->m_write;
    SetStencilTest(true, 3, 1, 0xFF);
    const auto first = Since(from);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(Gfx()->m_states.stencilWriteMask, 0u) << "stencil writes off while testing";
    // The write position is taken anew, so an empty result speaks for the second call alone. The
    // call compares its values with those already set and records only a difference.
    from = Gfx()->m_write;
    SetStencilTest(true, 3, 1, 0xFF);
    EXPECT_TRUE(Since(from).empty());
    // Switching the test off must also give back the full write mask of 255. If it stayed 0, later
    // passes could not write stencil at all.
    SetStencilTest(false, 0, 0, 0);
    EXPECT_EQ(Gfx()->m_states.stencilTest, 0u);
    EXPECT_EQ(Gfx()->m_states.stencilWriteMask, 255u);
}

TEST_F(DeferredRenderer, ADisplayModeChangeRebuildsEverySurfaceAtTheNewSize) {
    // The generated files, as the graphics settings screen's change finds them: every read
    // of the rebuild succeeds and the resources come back complete.
    WritePassShaders(78, true);
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    // The log is captured from before the renderer is created, so a failure reported by the first
    // build is caught as well as one reported by the rebuild.
    AttachLogStream(log);
    CreateDeferredRenderer(true);
    ASSERT_TRUE(CreateDeferredRendererResources());
    RebuildDeferredRendererBuffers();
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    // Releasing the targets also takes the light buffers, although they were rebuilt just above.
    // The recreation has to bring back both, and this state makes sure it cannot pass by keeping
    // the old ones.
    ReleaseDeferredRendererTargets();
    EXPECT_FALSE(renderer->AreBuffersCreated());
    EXPECT_EQ(renderer->GetGBufferSurface(0), nullptr);
    const std::uint32_t* from = Gfx()->m_write;
    EXPECT_FALSE(BeginGBuffer(0)) << "no surfaces: the pass does not start";
    EXPECT_TRUE(OfOp(Since(from), fzgl::kGfxPushRenderTargets).empty());
    // Setting 0 is the 640 x 360 screen the surfaces are measured against at the end. It has to be
    // changed before the recreation, which takes the new size from the settings.
    GameSettings().Set(SettingId::Resolution, 0);
    RecreateDeferredRenderer();
    EXPECT_EQ(GetDeferredRenderer(), renderer) << "rebuilt in place";
    EXPECT_FALSE(renderer->IsReduced()) << "the reduced form is dropped";
    EXPECT_TRUE(renderer->AreBuffersCreated());
    EXPECT_TRUE(renderer->AreResourcesComplete());
    EXPECT_EQ(renderer->GetPassShaderCount(), Base::kPassShaders);
    EXPECT_NE(renderer->GetScarTexture(0), nullptr);
    EXPECT_NE(renderer->GetIrradianceVolume(), nullptr);
    const std::string text = ReadCapturedLog(log);
    // The stream is detached from the log before it is closed. In the other order the next log
    // line would be written to a closed file.
    AttachLogStream(nullptr);
    ResetLogFileForNewRun();
    std::fclose(log);
    EXPECT_EQ(text.find("Failed"), std::string::npos) << text;
    const fzgl::CDX11Texture* surfaces[] = {renderer->GetGBufferSurface(0), renderer->GetGBufferSurface(4),
                                            renderer->GetLightSurface(0), renderer->GetLightSurface(1),
                                            renderer->GetGBufferCopy(0), renderer->GetGBufferCopy(4),
                                            renderer->GetCopyTexture()};
    for (const fzgl::CDX11Texture* s : surfaces) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_binding.m_width, 640u);
        EXPECT_EQ(s->m_binding.m_height, 360u);
    }
}

// Gives the bits of a float as a 32-bit word, so 1.0 becomes 0x3F800000. The propagation record is
// an array of words in which some hold floats; a cast would convert the number instead. The copy
// through memcpy is the well-defined way to reread the bits.
std::uint32_t FloatWord(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

TEST_F(DeferredRenderer, ThePropagationHalvesWithTheShaderSettingAndStartsFromNoLastValue) {
    CreateDeferredRenderer(false);
    const std::uint32_t shader = GameSettings().Get(SettingId::Shader);
    std::uint32_t values[16] = {};
    // The step count sits in the upper half of its word: 12 << 16 is 0x000C0000, and the update
    // reads 12 back from it.
    values[1] = 12u << 16;
    values[2] = FloatWord(2.0f);
    values[5] = FloatWord(0.75f);
    values[7] = FloatWord(0.5f);
    values[8] = FloatWord(8.0f);
    values[4] = FloatWord(1.0f);
    SetPropagationParameters(values);
    const float injection[3] = {1.5f, 0.25f, 0.0f};
    SetPropagationInjection(injection);
    const CClusteredShadingMgr* renderer = GetDeferredRenderer();
    GameSettings().Set(SettingId::Shader, 0);
    UpdatePropagationVolume(0);
    CClusteredShadingMgr::SPropagationStep step = renderer->GetLastPropagation();
    EXPECT_EQ(step.steps, 12u);
    // The injection: value 4 the displacement, the record's values its flux scale, the
    // weighting and the occlusion, whatever the shader setting.
    EXPECT_FLOAT_EQ(step.displacement, 1.0f);
    EXPECT_FLOAT_EQ(step.fluxScale, 1.5f);
    EXPECT_EQ(step.weighting, 1u);
    EXPECT_EQ(step.occlusionA, 1u);
    EXPECT_EQ(step.occlusionB, 0u);
    EXPECT_FLOAT_EQ(step.occlusionAmplifier, 0.25f);
    EXPECT_FLOAT_EQ(step.extent[0], 64.0f) << "2 x the 32-cell grid";
    EXPECT_FLOAT_EQ(step.scaleA, 0.75f);
    EXPECT_FLOAT_EQ(step.lastValue, 0.0f) << "the first frame";
    // The second update reports 8, which is value 8 of the record. Each step carries forward what
    // the one before it used, and the first had nothing to carry, hence its 0.
    UpdatePropagationVolume(0);
    EXPECT_FLOAT_EQ(renderer->GetLastPropagation().lastValue, 8.0f);
    // Setting 1 halves the work: 12 steps become 6, the extent goes from 64 to 32 and the 0.5 of
    // value 7 becomes 0.25. The record is not set again, so the halving must be done on the way
    // out and must not change the stored values.
    GameSettings().Set(SettingId::Shader, 1);
    UpdatePropagationVolume(0);
    step = renderer->GetLastPropagation();
    EXPECT_EQ(step.steps, 6u);
    EXPECT_FLOAT_EQ(step.extent[2], 32.0f);
    EXPECT_FLOAT_EQ(step.scaleB, 0.25f);
    // At setting 2 the update stops short of propagating and switches the engine's own volume off
    // too. It has to be an update that switches it on again, which the return to setting 0 below
    // shows.
    GameSettings().Set(SettingId::Shader, 2);
    UpdatePropagationVolume(0);
    EXPECT_EQ(renderer->GetLastPropagation().engineVolumeOff, 1u);
    EXPECT_EQ(renderer->GetLastPropagation().propagated, 0u);
    ASSERT_NE(fzgl::GetDefaultLPVParameter(), nullptr);
    EXPECT_FALSE(fzgl::GetDefaultLPVParameter()->IsEnabled()) << "the engine's volume goes off";
    GameSettings().Set(SettingId::Shader, 0);
    UpdatePropagationVolume(0);
    EXPECT_TRUE(fzgl::GetDefaultLPVParameter()->IsEnabled()) << "and comes back with a higher setting";
    GameSettings().Set(SettingId::Shader, shader);
}

} // namespace

namespace {

TEST_F(DeferredRenderer, TheScreenTargetSetFollowsTheScreenSizeAndKeepsItsFilterWidth) {
    const std::uint32_t resolution = GameSettings().Get(SettingId::Resolution);
    CScreenTargetSet set;
    set.Setup();
    EXPECT_TRUE(set.IsReady());
    for (std::uint32_t i = 0; i < CScreenTargetSet::kTargets; ++i) {
        const fzgl::CDX11Texture* target = set.GetTarget(i);
        ASSERT_NE(target, nullptr) << i;
        EXPECT_EQ(target->m_binding.m_width, GetResolutionWidth());
        EXPECT_EQ(target->m_binding.m_height, GetResolutionHeight());
        EXPECT_EQ(target->m_binding.FormatKind(), 3u);
        EXPECT_EQ(target->m_binding.MipCount(), 1u);
        EXPECT_EQ(target->m_binding.m_samplerWord & 0x7FF, 0u);
    }
    EXPECT_EQ(set.GetFilterShader(), nullptr) << "this archive has no filter file: the shader stays null";
    EXPECT_EQ(set.GetFilterWidth(), 0.006f);
    EXPECT_NE(set.GetQuad(), nullptr) << "the quad in the set's own heap";
    fzgl::S_CAMERA camera;
    // The mark says that this frame's inputs were written. Filter takes it away even when it has
    // no shader and does nothing, so that old inputs are not mistaken for those of a later frame.
    set.MarkInputsWritten();
    EXPECT_FALSE(set.Filter(0, &camera)) << "no shader, no filter";
    EXPECT_FALSE(set.AreInputsWritten()) << "the frame's inputs are spent";
    GameSettings().Set(SettingId::Resolution, 0);
    ASSERT_TRUE(set.Rebuild());
    for (std::uint32_t i = 0; i < CScreenTargetSet::kTargets; ++i) {
        ASSERT_NE(set.GetTarget(i), nullptr) << i;
        EXPECT_EQ(set.GetTarget(i)->m_binding.m_width, 640u);
        EXPECT_EQ(set.GetTarget(i)->m_binding.m_height, 360u);
    }
    EXPECT_EQ(set.GetFilterWidth(), 0.006f) << "a rebuild keeps the filter width";
    EXPECT_NE(set.GetQuad(), nullptr) << "a rebuild keeps the quad";
    set.End();
    EXPECT_FALSE(set.IsReady());
    EXPECT_EQ(set.GetTarget(0), nullptr);
    EXPECT_EQ(set.GetQuad(), nullptr);
    GameSettings().Set(SettingId::Resolution, resolution);

    // The program's set follows a display reset only while it is set up.
    CScreenTargetSet& program = GetScreenTargetSet();
    // The shared set has not been set up yet, so a display reset must leave it without targets
    // instead of creating them early.
    RebuildScreenTargetSetForDisplay();
    EXPECT_EQ(program.GetTarget(0), nullptr);
    // Set up at the old resolution first, so that the width of 640 found afterwards can only come
    // from the rebuild.
    program.Setup();
    GameSettings().Set(SettingId::Resolution, 0);
    RebuildScreenTargetSetForDisplay();
    ASSERT_NE(program.GetTarget(2), nullptr);
    EXPECT_EQ(program.GetTarget(2)->m_binding.m_width, 640u);
    // This set is shared by the whole program and outlives the test. It is ended here, while the
    // device that holds its targets is still running.
    program.End();
    GameSettings().Set(SettingId::Resolution, resolution);
}

} // namespace

namespace {

std::uint32_t g_effectFirst = 0, g_effectRoom = 0, g_effectCalls = 0;
// Stands in for the effect system. It notes the first free index and the room it was offered, then
// claims 5000 lights, far more than any room it can be given, so the caller has to do the
// limiting.
std::uint32_t TooManyEffectLights(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first, std::uint32_t room) {
    EXPECT_NE(buffers[0], nullptr);
    g_effectFirst = first, g_effectRoom = room, ++g_effectCalls;
    return 5000;
}
std::uint32_t g_spotFirst = 0, g_spotRoom = 0, g_spotCalls = 0;
fzgl::CDX11Buffer* g_spotBuffers[3] = {};
// The same for spot lights, claiming 3000. It also keeps the three buffers it was handed, so the
// test can compare them with the ones the light lists read.
std::uint32_t TooManyEffectSpotLights(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first, std::uint32_t room) {
    for (int k = 0; k < 3; ++k) g_spotBuffers[k] = buffers[k];
    g_spotFirst = first, g_spotRoom = room, ++g_spotCalls;
    return 3000;
}

} // namespace

// The light lists of a frame: view 1 never uploads and never draws its point lights as
// volumes; the effect system is given the room left of the 2048 and what it claims
// beyond that is not counted; with the manager's lights drawn as volumes the effect
// lights start the lists; the effect's spot lights follow the frame's own alike; the
// "PARTICLE" setting 2 keeps them out.
TEST_F(DeferredRenderer, TheEffectLightsGetTheRoomLeftAndViewOneUploadsNothing) {
    WritePassShaders(78, true);
    CreateDeferredRenderer(false);
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    ASSERT_TRUE(CreateDeferredRendererResources());
    RebuildDeferredRendererBuffers();
    ASSERT_TRUE(renderer->AreBuffersCreated());
    ASSERT_NE(renderer->GetClusterIndexBuffer(), nullptr);
    // The index buffer is sized from the screen, so the expected bytes are computed with the same
    // layout function for the current resolution and not written as a number.
    EXPECT_EQ(renderer->GetClusterIndexBuffer()->m_size,
              clusterlights::ScreenOf(GetResolutionWidth(), GetResolutionHeight()).indexBytes);
    // Frame 0 is marked as drawing its lights as volumes first, so the check below shows that
    // preparing view 1 takes that mark away and does not merely find it missing.
    renderer->SetClusteredLights(0, true);
    PrepareLightLists(1);
    EXPECT_FALSE(renderer->AreLightsVolumes(0));
    EXPECT_EQ(renderer->GetPointCount(0), 0u);
    EXPECT_EQ(renderer->GetSpotCount(0), 0u);

    CClusteredShadingMgr::SetEffectLightAppender(&TooManyEffectLights);
    g_effectCalls = 0;
    AppendEffectLights(0);
    EXPECT_EQ(g_effectCalls, 1u);
    EXPECT_EQ(g_effectFirst, 0u);
    EXPECT_EQ(g_effectRoom, 2048u);
    EXPECT_EQ(renderer->GetPointCount(0), 2048u) << "what the effect system claims past the room is not counted";
    // The lists hold 2048 of 2048, so the room left is 0 and the appender is not called. The count
    // of calls shows this; the light count alone would look the same after a call that was cut
    // down to nothing.
    AppendEffectLights(0);
    EXPECT_EQ(g_effectCalls, 1u) << "a full frame does not ask for more";
    EXPECT_EQ(renderer->GetPointCount(0), 2048u);
    // Once the lights are drawn as volumes, the 2048 already counted no longer take up room in the
    // lists. The appender is asked again and starts at index 0.
    renderer->SetClusteredLights(0, true);
    AppendEffectLights(0);
    EXPECT_EQ(g_effectCalls, 2u);
    EXPECT_EQ(g_effectFirst, 0u) << "the volumes leave the lists to the effect lights";

    // The spot lights alike: after the frame's own, into the buffers the lists read, the
    // room left of the 1024, what is claimed beyond it not counted.
    renderer->SetClusteredLights(0, false); // the point lists stay full
    CClusteredShadingMgr::SetEffectSpotLightAppender(&TooManyEffectSpotLights);
    g_spotCalls = 0;
    AppendEffectLights(0);
    EXPECT_EQ(g_spotCalls, 1u);
    EXPECT_EQ(g_spotFirst, 0u);
    EXPECT_EQ(g_spotRoom, 1024u);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(g_spotBuffers[k], renderer->GetSpotBuffer(0, k, false)) << k;
    EXPECT_EQ(renderer->GetSpotCount(0), 1024u);
    AppendEffectLights(0);
    EXPECT_EQ(g_spotCalls, 1u) << "a full frame does not ask for more";

    // The setting is read first so that it can be put back. Preparing view 0 brings both counts to
    // 0, so there would be room for everything; that neither appender is called is then the work
    // of the setting alone.
    const std::uint32_t particle = GameSettings().Get(SettingId::PARTICLE);
    GameSettings().Set(SettingId::PARTICLE, 2);
    PrepareLightLists(0);
    AppendEffectLights(0);
    EXPECT_EQ(g_effectCalls, 2u);
    EXPECT_EQ(g_spotCalls, 1u);
    EXPECT_EQ(renderer->GetPointCount(0), 0u);
    EXPECT_EQ(renderer->GetSpotCount(0), 0u);
    GameSettings().Set(SettingId::PARTICLE, particle);
    // Both appenders are held outside the renderer and survive its destruction, so they are
    // cleared here. A later test would otherwise receive the lights of this one.
    CClusteredShadingMgr::SetEffectLightAppender(nullptr);
    CClusteredShadingMgr::SetEffectSpotLightAppender(nullptr);
}
