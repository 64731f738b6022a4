// The terrain shaders and the terrain's draw loop on recorded command words: attaching a
// shader (kinds, missing programs, the keys put back), the item groups each mode draws,
// the overlay pass's states per item, the layer parameters, the sun's two cascade maps a
// receiving draw binds, and the cover shader's shared default textures; then the shadow
// casters' selection.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/environment/TerrainPrograms.h"
#include "engine/environment/TerrainShader.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/model/Camera.h"
#include "engine/shader/GlobalConstants.h"
#include "tests/engine/environment/SunCascadeMaps.h"
#include "tests/engine/shader/AccessoryRig.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/TerrainWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

using namespace fzgl;
using fixtures::Bytes;
using shadertest::OfOp;

Bytes Program(const std::uint8_t* p, std::size_t n) { return Bytes(p, p + n); }

Bytes Pack(std::uint32_t count) {
    fixtures::G1tFile file;
    for (std::uint32_t i = 0; i < count; ++i) file.textures.push_back(fixtures::G1tPlainTexture(0, 1, 1, 1));
    return fixtures::WriteG1t(file);
}

struct TerrainRig {
    shadertest::ShaderRig rig;
    std::vector<CTerrain*> terrains;
    std::vector<CTerrainDisplayList*> lists;

    ~TerrainRig() {
        for (CTerrain* t : terrains) t->Release();
        for (CTerrainDisplayList* l : lists) l->Release();
    }

    template <class T = CBlendMapTerrainShader>
    T* Shader(const fixtures::ShaderLibrary& lib) {
        return static_cast<T*>(rig.Make<T>(fixtures::WriteShaderLibrary(lib), &T::ConstantTable()));
    }
    fixtures::ShaderLibrary Library(const std::string& name = "Terrain") const {
        return fixtures::TerrainShaderLibrary(Program(kTerrainVertexProgram, kTerrainVertexProgramSize),
                                              Program(kTerrainBasePixelProgram, kTerrainBasePixelProgramSize),
                                              Program(kTerrainBlendPixelProgram, kTerrainBlendPixelProgramSize), name);
    }
    // Four leaves of 100 units, three layers over a base pack of three and one blend map.
    static fixtures::TerrainDesc Desc() {
        fixtures::TerrainDesc d;
        d.levels = 2;
        d.layerCount = 3;
        d.lit = true;
        d.itemKey = 0x1000;
        d.blendMap = true;
        d.distinctLayerTextures = true;
        d.basePack = Pack(3);
        d.blendMapPack = Pack(1);
        d.layerParams[0][0] = 1, d.layerParams[0][1] = 2;
        d.layerParams[1][0] = 3, d.layerParams[1][1] = 4;
        d.layerParams[2][0] = 5, d.layerParams[2][1] = 6;
        return d;
    }
    CTerrain* Load(const fixtures::TerrainDesc& d) {
        const Bytes bytes = fixtures::WriteTerrain(d);
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        CTerrain* t = CTerrain::Load(&stream, rig.gfx, nullptr, nullptr);
        if (t) terrains.push_back(t);
        return t;
    }
    // A terrain of `d` with a shader of `lib` attached; both null unless it attached.
    struct Attached {
        CTerrain* terrain = nullptr;
        CBlendMapTerrainShader* shader = nullptr;
    };
    Attached LoadAttached(const fixtures::TerrainDesc& d, const fixtures::ShaderLibrary& lib) {
        CTerrain* t = Load(d);
        CBlendMapTerrainShader* s = t ? Shader(lib) : nullptr;
        if (!s || !static_cast<CBlendMapTerrain*>(t)->SetShader(s)) return {};
        return {t, s};
    }
    // Every leaf from above the field's middle, looking along +z.
    CTerrainDisplayList* Leaves(const CTerrain& t, CShader* shader) {
        CTerrainDisplayList* l = CTerrainDisplayList::Create(t.GetLeafCount(), nullptr);
        lists.push_back(l);
        CCamera c;
        c.Set(Vector4{100, 400, -300, 1}, Vector4{100, 0, 100, 1}, Vector4{0, 1, 0, 0}, 0, 1.5f, 1, 10000, 1, 0);
        c.Update(true, true);
        static_cast<S_CAMERA&>(shader->m_stateManager->m_defaultCamera) = c;
        Matrix44 identity;
        Matrix44Identity(&identity);
        t.SelectPatches(l, c, identity, 0.0f);
        return l;
    }
};

bool HavePrograms() { return kTerrainVertexProgramSize != 0; }

TEST(TerrainShader, AttachingTurnsKeysIntoProgramIndicesAndRefusesWhatCannotDrawTheTerrain) {
    if (!HavePrograms()) GTEST_SKIP() << "built without the shader tools";
    TerrainRig r;
    CTerrain* t = r.Load(TerrainRig::Desc());
    ASSERT_NE(t, nullptr);
    auto* terrain = static_cast<CBlendMapTerrain*>(t);
    CBlendMapTerrainShader* shader = r.Shader(r.Library());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetProgramCount(), 3u);
    EXPECT_EQ(shader->FindProgram(0x1000), 2);

    ASSERT_TRUE(terrain->SetShader(shader));
    EXPECT_EQ(t->m_items[0].program, 0u) << "key 0 is the normal program, index 0";
    EXPECT_EQ(t->m_items[1].program, 2u);
    std::uint32_t keys[8] = {};
    ASSERT_EQ(t->CollectProgramKeys(keys, sizeof keys), 3u);
    EXPECT_EQ(keys[2], 0x1000u) << "keys through the attached shader, not its indices";
    ASSERT_TRUE(terrain->SetShader(nullptr));
    EXPECT_EQ(t->m_items[1].program, 0x1000u) << "detaching puts the keys back";

    // The physically based kind is refused for a plain terrain, and a cover shader always.
    fixtures::ShaderLibrary pbLib = r.Library();
    auto* pb = r.Shader<CPhysicallyBasedBlendMapTerrainShader>(pbLib);
    ASSERT_NE(pb, nullptr);
    EXPECT_FALSE(terrain->SetShader(pb));
    EXPECT_EQ(t->GetShader(), nullptr);

    // A physically based terrain takes only the physically based shader.
    fixtures::TerrainDesc pbDesc = TerrainRig::Desc();
    pbDesc.physicallyBased = true;
    auto* pbTerrain = static_cast<CBlendMapTerrain*>(r.Load(pbDesc));
    ASSERT_NE(pbTerrain, nullptr);
    EXPECT_FALSE(pbTerrain->SetShader(shader));
    EXPECT_TRUE(pbTerrain->SetShader(pb));
    EXPECT_TRUE(pbTerrain->SetShader(nullptr));

    // A library without the blended program: refused, and every item keeps its key.
    fixtures::ShaderLibrary partial = r.Library();
    partial.parameterSets.pop_back();
    partial.passes.pop_back();
    CBlendMapTerrainShader* lacking = r.Shader(partial);
    ASSERT_NE(lacking, nullptr);
    EXPECT_FALSE(terrain->SetShader(lacking));
    EXPECT_EQ(t->GetShader(), nullptr);
    for (std::uint32_t i = 0; i < t->m_counts.itemCount; ++i)
        EXPECT_EQ(t->m_items[i].program, i % 4 == 0 ? 0u : 0x1000u) << "item " << i;
}

TEST(TerrainShader, EachModeDrawsItsItemGroupAndTheOverlayBiasesOnlyEachPatchsFirstItem) {
    if (!HavePrograms()) GTEST_SKIP() << "built without the shader tools";
    TerrainRig r;
    fixtures::TerrainDesc d = TerrainRig::Desc();
    d.overlayItems = 2;
    CTerrain* t = r.Load(d);
    ASSERT_NE(t, nullptr);
    CBlendMapTerrainShader* shader = r.Shader(r.Library());
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(static_cast<CBlendMapTerrain*>(t)->SetShader(shader));
    CTerrainDisplayList* list = r.Leaves(*t, shader);
    ASSERT_EQ(list->m_count, 4u);

    // Normal pass: one item of each patch (its distance class's group), drawn as a strip
    // from the item's first index past the patch's base index.
    const std::uint32_t* from = r.rig.Mark();
    t->Draw(r.rig.gfx, *list, nullptr, nullptr);
    auto words = r.rig.Since(from);
    auto draws = OfOp(words, kGfxDrawIndexed);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(t->GetLastDrawCalls(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const S_TERRAIN_PATCH& p = *list->GetEntryPatch(i);
        Vector4 c;
        const std::uint32_t cls = list->GetMorphConstants(i, &c);
        const std::uint32_t item = p.first + (cls == 3 ? p.morphEnd : cls == 2 ? p.nearEnd : p.overlayEnd);
        EXPECT_EQ(draws[i].High(), 4u) << "a strip";
        EXPECT_EQ(draws[i].words[1], t->m_items[item].firstIndex + p.baseIndex);
        EXPECT_EQ(draws[i].words[2], t->m_items[item].indexCount);
    }

    // Overlay pass: the two overlay items of every patch; the first opaque with depth
    // writes and the biased projection, the second blended on the unbiased one.
    t->EnableDepthBias(true);
    t->SetDepthBias(0.01f);
    from = r.rig.Mark();
    t->DrawOverlay(r.rig.gfx, *list);
    words = r.rig.Since(from);
    EXPECT_EQ(OfOp(words, kGfxDrawIndexed).size(), 8u);
    std::vector<std::uint32_t> depthWrites;
    for (const auto& w : words) {
        if (w.op == kGfxSetDepthWrite) depthWrites.push_back(w.High());
        if (w.op == kGfxDrawIndexed) depthWrites.push_back(99);
    }
    // Off before each patch's second draw, on again before the next patch's first: written
    // only on change, so the first patch's (depth writes are on already) is not recorded,
    // and End puts them back on.
    const std::vector<std::uint32_t> expected = {99, 0, 99, 1, 99, 0, 99, 1, 99, 0, 99, 1, 99, 0, 99, 1};
    std::vector<std::uint32_t> seen(depthWrites.begin(), depthWrites.begin() + std::min<std::size_t>(16, depthWrites.size()));
    EXPECT_EQ(seen, expected);
    EXPECT_NE(shader->m_biasedViewProjection.m[3][2], shader->m_viewProjection.m[3][2]) << "the bias moved depth";

    // Shadow mode draws the base item, with no shadow shader nothing at all.
    from = r.rig.Mark();
    t->DrawShadow(r.rig.gfx, *list);
    EXPECT_TRUE(OfOp(r.rig.Since(from), kGfxDrawIndexed).empty());
    t->SetShadowShader(shader);
    from = r.rig.Mark();
    t->DrawShadow(r.rig.gfx, *list);
    draws = OfOp(r.rig.Since(from), kGfxDrawIndexed);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].words[2], t->m_items[list->GetEntryPatch(0)->first].indexCount);
    t->SetShadowShader(nullptr);
}

TEST(TerrainShader, ParameterTwoHoldsLayerOnesValuesReversedAndAnItemWithoutLayersKeepsThem) {
    if (!HavePrograms()) GTEST_SKIP() << "built without the shader tools";
    TerrainRig r;
    const auto [t, shader] = r.LoadAttached(TerrainRig::Desc(), r.Library());
    ASSERT_NE(shader, nullptr);
    shadertest::AccessoryShader a{r.rig, shader};
    CTerrainDisplayList* list = r.Leaves(*t, shader);
    t->Draw(r.rig.gfx, *list, nullptr, nullptr);
    shadertest::ExpectNear4(a.Own("vTerrainLayer01"), {1, 2, 4, 3}, 0, "layer 0 in order, layer 1 reversed");
    for (std::uint32_t i = 0; i < kShaderTextureSlots; ++i)
        EXPECT_EQ(r.rig.gfx->m_boundTextures[kGfxPixelStage][i], nullptr) << "End let go of slot " << i;
    shadertest::ExpectNear4(a.Own("vTerrainLayer2"), {5, 6, 0, 0}, 0, "layer 2");

    // An item of no layers leaves the textures and values of the item before.
    S_TERRAIN_ITEM bare = t->m_items[1];
    bare.layerCount = 0;
    ASSERT_TRUE(shader->Begin());
    shader->SetupPass(kTerrainModeNormal);
    shader->LendLayers(t->m_layers, t->m_basePack);
    shader->SetItemTextures(t->m_items[1], nullptr);
    const S_TEXTURE_BINDING* layer0 = shader->m_bindings[CBlendMapTerrainShader::kBindLayer0];
    shader->SetItemTextures(bare, nullptr);
    shader->Apply();
    shadertest::ExpectNear4(a.Own("vTerrainLayer01"), {1, 2, 4, 3}, 0, "kept");
    ASSERT_NE(layer0, nullptr);
    EXPECT_EQ(shader->m_bindings[CBlendMapTerrainShader::kBindLayer0], layer0) << "the layer texture kept";
    shader->End();
    EXPECT_EQ(shader->m_bindings[CBlendMapTerrainShader::kBindLayer0], nullptr) << "End clears the bindings";
    EXPECT_EQ(shader->m_passMode, kTerrainOutsideDraw);
}

// The terrain's libraries name only its own textures: with a scene mapper the shader takes
// both cascade maps itself (slots 4 and 5) and lets go of them when the draw ends.
TEST(TerrainShader, AReceivingDrawBindsBothCascadeMapsAfterItsOwnTextures) {
    if (!HavePrograms()) GTEST_SKIP() << "built without the shader tools";
    TerrainRig r;
    const auto [t, shader] = r.LoadAttached(TerrainRig::Desc(), r.Library());
    ASSERT_NE(shader, nullptr);
    envtest::SunCascadeMaps sun(r.rig.gfx, shader->m_stateManager);
    ASSERT_TRUE(sun.Ok());
    ASSERT_TRUE(shader->Begin());
    shader->SetupPass(kTerrainModeNormal);
    shader->LendLayers(t->m_layers, t->m_basePack);
    shader->SetItemTextures(t->m_items[1], nullptr);
    shader->Apply();
    sun.ExpectBoundAt(CBlendMapTerrainShader::kShadowMapSlot, true);
    shader->End();
    sun.ExpectBoundAt(CBlendMapTerrainShader::kShadowMapSlot, false);
}

// The normal pass reads the base program's slot and the overlay pass the blended
// program's four; both the sun's cascades. A pass lets go of a texture at a slot it never
// reads, yet an item whose program reads more (the three-layer program drawn in the
// normal pass) still binds its own.
TEST(TerrainShader, EachPassLetsGoOfTexturesItsProgramsNeverReadAndEndClearsTheMark) {
    if (!HavePrograms()) GTEST_SKIP() << "built without the shader tools";
    TerrainRig r;
    const auto [t, shader] = r.LoadAttached(TerrainRig::Desc(), r.Library());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->m_normalSlots.textures, 0b110001u);
    EXPECT_EQ(shader->m_overlaySlots.textures, 0b111111u);

    CDX11Texture* stale = r.rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_NE(stale, nullptr);
    const auto held = [&](std::uint32_t slot) { return r.rig.gfx->m_boundTextures[kGfxPixelStage][slot]; };
    for (std::uint32_t slot : {2u, 9u}) r.rig.gfx->BindTextureCached(kGfxPixelStage, slot, &stale->m_binding);
    ASSERT_TRUE(shader->Begin());
    shader->SetupPass(kTerrainModeNormal);
    EXPECT_EQ(shader->m_stateManager->m_slotUsage, &shader->m_normalSlots);
    EXPECT_EQ(held(2), nullptr);
    EXPECT_EQ(held(9), nullptr);
    shader->LendLayers(t->m_layers, t->m_basePack);
    shader->SetItemTextures(t->m_items[1], nullptr);
    shader->Apply();
    ASSERT_NE(shader->m_bindings[CBlendMapTerrainShader::kBindLayer2], nullptr);
    EXPECT_EQ(held(2), shader->m_bindings[CBlendMapTerrainShader::kBindLayer2]->m_resource) << "layer 2 at role E";

    r.rig.gfx->BindTextureCached(kGfxPixelStage, 9, &stale->m_binding);
    shader->SetupPass(kTerrainModeOverlay);
    EXPECT_EQ(shader->m_stateManager->m_slotUsage, &shader->m_overlaySlots);
    EXPECT_NE(held(2), nullptr) << "the overlay pass reads slot 2";
    EXPECT_EQ(held(9), nullptr);
    shader->End();
    EXPECT_EQ(shader->m_stateManager->m_slotUsage, nullptr);
    ReleaseRefLocked(stale);
}

// Items of the kinds that shade in the terrain's space get the eye and the standard
// transforms there; the next item of another kind, and the draw's end, put the world's back.
TEST(TerrainShader, TerrainSpaceKindsRebindTheTransformsThroughTheInverseTerrainMatrix) {
    if (!HavePrograms()) GTEST_SKIP() << "built without the shader tools";
    TerrainRig r;
    fixtures::TerrainDesc d = TerrainRig::Desc();
    d.itemKey = 0x2000;
    fixtures::ShaderLibrary lib = r.Library();
    lib.parameterSets.push_back(Bytes{0x00, 0x20, 0x00, 0x00});
    lib.passes.push_back(lib.passes.back());
    const auto [t, shader] = r.LoadAttached(d, lib);
    ASSERT_NE(shader, nullptr);
    CShaderStateManager* manager = shader->m_stateManager;
    CCamera c;
    c.Set(Vector4{100, 400, -300, 1}, Vector4{100, 0, 100, 1}, Vector4{0, 1, 0, 0}, 0, 1.5f, 1, 10000, 1, 0);
    c.Update(true, true);
    static_cast<S_CAMERA&>(manager->m_defaultCamera) = c;
    SetConstantMatrixIfChanged(manager->Set(kSetTransform), kW2P, c.viewProjection);
    Matrix44 world;
    Matrix44Identity(&world);
    world.m[3][0] = 1000.0f, world.m[3][2] = -500.0f;
    const auto eye = [&] { return shadertest::AccessoryShader::Get(manager->Set(kSetEye), kEye); };

    ASSERT_TRUE(shader->Begin());
    shader->SetupPass(kTerrainModeNormal);
    shader->LendLayers(t->m_layers, t->m_basePack);
    shader->SetChunkConstants(*t, nullptr, world);
    EXPECT_FLOAT_EQ(manager->PaletteRows()[0].w, 1000.0f) << "palette entry 0 holds the terrain's world";
    shader->SetItemTextures(t->m_items[1], nullptr);
    ASSERT_EQ(shader->GetCurrentProgramKey(), 0x2000u);
    shader->Apply();
    shadertest::ExpectNear4(eye(), {-900, 400, 200, 1}, 1e-3f, "the eye in the terrain's space");
    EXPECT_FLOAT_EQ(manager->PaletteRows()[0].w, 0.0f) << "the terrain's space is the programs' world";
    Matrix44 expected;
    Matrix44Product(&expected, &world, &c.viewProjection);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(manager->m_data->w2p.m[i][j], expected.m[i][j], 1e-3f);

    // The normal pass's own program (kind 0) shades in the world again.
    S_TERRAIN_ITEM base = t->m_items[0];
    shader->SetItemTextures(base, nullptr);
    ASSERT_EQ(shader->GetCurrentProgramKey(), kTerrainNormalProgramKey);
    shader->Apply();
    shadertest::ExpectNear4(eye(), {100, 400, -300, 1}, 0, "the world's eye");
    EXPECT_TRUE(MatrixEquals(manager->m_data->w2p, c.viewProjection));
    EXPECT_FLOAT_EQ(manager->PaletteRows()[0].w, 1000.0f);

    shader->SetItemTextures(t->m_items[1], nullptr);
    shader->Apply();
    shader->End();
    EXPECT_TRUE(MatrixEquals(manager->m_data->w2p, c.viewProjection)) << "the next shader draws in the world";
    EXPECT_FLOAT_EQ(manager->PaletteRows()[0].w, 1000.0f);
}

TEST(TerrainShader, OnlyAnRtt2ShaderTouchesTheSecondTargetsBlend) {
    if (!HavePrograms()) GTEST_SKIP() << "built without the shader tools";
    for (const char* name : {"Terrain", "TerrainRtt2"}) {
        TerrainRig r;
        fixtures::TerrainDesc d = TerrainRig::Desc();
        d.overlayItems = 1;
        CTerrain* t = r.Load(d);
        ASSERT_NE(t, nullptr);
        CBlendMapTerrainShader* shader = r.Shader(r.Library(name));
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(static_cast<CBlendMapTerrain*>(t)->SetShader(shader));
        CTerrainDisplayList* list = r.Leaves(*t, shader);
        const std::uint32_t* from = r.rig.Mark();
        t->DrawOverlay(r.rig.gfx, *list);
        bool target1 = false;
        for (const auto& w : r.rig.Since(from))
            if (w.op == kGfxSetBlendEnable && (w.High() & 0xFF) == 1) target1 = true;
        EXPECT_EQ(target1, std::string(name) == "TerrainRtt2") << name;
    }
}

TEST(TerrainShader, TheCoverShadersDefaultTexturesAreMadeOnceAndItsProgramsFallBackToEachOther) {
    TerrainRig r;
    fixtures::ShaderLibrary lib = r.Library();
    // Only the blended cover program: both indices name it, and the flat second texture is used.
    lib.parameterSets.resize(1);
    lib.passes.resize(1);
    lib.parameterSets[0] = Bytes{0x00, 0x01, 0x00, 0x70};
    auto* cover = r.Shader<CCoverTerrainShader>(lib);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->m_program, 0);
    EXPECT_EQ(cover->m_blendProgram, 0);
    EXPECT_TRUE(cover->m_lacksBaseProgram);

    S_TERRAIN_LAYER layers[2] = {};
    layers[0].texture = -1, layers[0].secondTexture = -1, layers[0].fadeRow = 1, layers[0].params[0] = 2;
    layers[0].params[1] = 3;
    layers[1] = layers[0];
    S_TERRAIN_ITEM item{};
    item.layerCount = 2;
    item.layers[1] = 1;
    ASSERT_TRUE(cover->Begin());
    cover->LendLayers(layers, nullptr);
    cover->SetItemTextures(item, nullptr);
    CDX11Texture* white = cover->m_white;
    CDX11Texture* flat = cover->m_flatSecond;
    ASSERT_NE(white, nullptr);
    ASSERT_NE(flat, nullptr);
    cover->SetItemTextures(item, nullptr);
    EXPECT_EQ(cover->m_white, white) << "made once";
    EXPECT_EQ(cover->m_flatSecond, flat);
    // Fade row 1 is (0, -1, 1, 0): parameter 0 = (0, 0, -2, 1), parameter 1 = (3, 0, 0, 0).
    shadertest::AccessoryShader a{r.rig, cover};
    shadertest::ExpectNear4(a.Own("vCoverFadeA"), {0, 0, -2, 1}, 0, "fade A");
    shadertest::ExpectNear4(a.Own("vCoverFadeB"), {3, 0, 0, 0}, 0, "fade B");
    cover->End();

    // Neither cover program: the set-up fails.
    fixtures::ShaderLibrary none = r.Library();
    EXPECT_EQ(r.Shader<CCoverTerrainShader>(none), nullptr);
}

TEST(TerrainShadowSelection, TakesEveryLeafTheRendererAcceptsAndFiltersByCascade) {
    TerrainRig r;
    fixtures::TerrainDesc d;
    d.levels = 3;
    CTerrain* t = r.Load(d);
    ASSERT_NE(t, nullptr);
    CTerrainDisplayList* source = CTerrainDisplayList::Create(16, nullptr);
    CTerrainDisplayList* target = CTerrainDisplayList::Create(16, nullptr);
    r.lists.push_back(source);
    r.lists.push_back(target);
    CCamera c;
    c.Set(Vector4{200, 50, -100, 1}, Vector4{200, 50, 300, 1}, Vector4{0, 1, 0, 0}, 0, 1.5f, 1, 10000, 1, 0);
    c.Update(true, true);
    Matrix44 world;
    Matrix44Identity(&world);
    world.m[3][0] = 1000.0f;  // the field moved 1000 along x
    t->SelectPatches(source, c, world, FLT_MAX);

    // The renderer takes boxes that begin left of x = 1200 (the field's left half); they
    // reach cascade 1 too when they begin left of x = 1100.
    struct Seen {
        std::vector<S_TERRAIN_WORLD_BOX> added;
    } seen;
    S_TERRAIN_SHADOW_RENDERER renderer;
    renderer.world = &world;
    renderer.user = &seen;
    renderer.testBox = [](void*, const S_TERRAIN_WORLD_BOX& b) -> std::uint32_t {
        if (b.centre.x - b.halfExtents.x >= 1200.0f) return 0;
        return b.centre.x - b.halfExtents.x < 1100.0f ? 3u : 1u;
    };
    renderer.addBox = [](void* user, const S_TERRAIN_WORLD_BOX& b) { static_cast<Seen*>(user)->added.push_back(b); };
    t->SelectShadowPatches(target, *source, 0.0f, &renderer);
    // Leaves are 100 wide: x from 1000 to 1200 is two columns of four rows.
    EXPECT_EQ(target->m_count, 8u);
    ASSERT_EQ(seen.added.size(), 8u);
    for (const auto& b : seen.added) EXPECT_LT(b.centre.x, 1200.0f);
    EXPECT_EQ(target->m_rootRange, FLT_MAX) << "a non-positive parameter always subdivides";

    // Cascades: 0 takes every accepted leaf, 1 only the first column.
    CTerrainDisplayList* second = CTerrainDisplayList::Create(16, nullptr);
    r.lists.push_back(second);
    CTerrainDisplayList* const targets[6] = {target, second, nullptr, nullptr, nullptr, nullptr};
    seen.added.clear();
    t->SelectShadowPatchesCascaded(targets, *source, 0.0f, &renderer);
    EXPECT_EQ(target->m_count, 8u);
    EXPECT_EQ(second->m_count, 4u);
    EXPECT_EQ(t->m_flags & 2u, 0u) << "cascade filtering ends with the call";

    S_TERRAIN_WORLD_BOX boxes[6];
    S_TERRAIN_SHADOW_RENDERER collector;
    collector.world = &world;
    collector.boxes = boxes;
    collector.boxCapacity = 6;
    t->CollectShadowBoxes(*second, &collector);
    EXPECT_EQ(collector.boxCount, 4u);
    EXPECT_FLOAT_EQ(boxes[0].centre.x, 1050.0f);
    t->CollectShadowBoxes(*second, &collector);
    EXPECT_EQ(collector.boxCount, 6u) << "never past the capacity";
}

}  // namespace
