// The grass and tree shaders on recorded words: defaults, change-only writes, the far
// scale's clamps, the wind caches from a wind and from a queued record, the held atlas's
// references, the detail-enable vector and the tree library's version; the sun's two
// cascade maps bound while the blades draw and let go of when the draw ends.
#include "engine/environment/GrassShader.h"
#include "engine/environment/PhysicallyBasedVegetationShaders.h"
#include "engine/environment/TreeShader.h"
#include "engine/environment/TreeWind.h"
#include "engine/shader/ShaderFromMemory.h"
#include "tests/engine/environment/SunCascadeMaps.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <thread>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ExpectNear4;
using shadertest::ShaderRig;

// The library carries one resource record, tGrassAtlas, so the atlas has a slot to bind to. The
// result is null when the rig cannot make the shader, so callers assert on it first. The tests
// leave the shader to the rig; the one that releases it by hand empties rig.shaders beforehand.
CGrassShader* MakeGrass(ShaderRig& rig) {
    return static_cast<CGrassShader*>(rig.Make<CGrassShader>(
        fixtures::WriteShaderLibrary(AccessoryShader::Library({}, {{kGrassAtlasResource, 0, 0, 0, "tGrassAtlas"}})),
        &CGrassShader::ConstantTable()));
}

shadertest::Float4 Get(const CGrassShader* s, std::uint32_t i) {
    const S_FLOAT4 v = s->GetParameter(i);
    return {v.x, v.y, v.z, v.w};
}

TEST(GrassShader, SetupWritesDefaultsAndWritesMarkOnlyChanges) {
    ShaderRig rig;
    CGrassShader* grass = MakeGrass(rig);
    ASSERT_NE(grass, nullptr);
    ExpectNear4(Get(grass, CGrassShader::kAttribute), {10, 0.7f, 6, 0.5f}, 0, "attribute");
    // 7 is 10 x 0.7 and 60 is 10 x 6, products of the attribute components checked above.
    ExpectNear4(Get(grass, CGrassShader::kAttCache0), {7, 0, 60, 0}, 0, "cache 0");
    EXPECT_EQ(grass->GetParameter(CGrassShader::kFarClipEnd).x, 20000.0f);
    ExpectNear4(Get(grass, CGrassShader::kPigmentMapScale), {1, 1, 0, 0}, 0, "pigment scale");

    CShaderConstantSet* set = grass->m_constantSet;
    // Marks left over from set-up would let the next check pass even if SetNearClip marked
    // nothing.
    set->m_dirtyMask = 0;
    grass->SetNearClip(32.0f);
    EXPECT_TRUE(set->IsDirty(CGrassShader::kNearClip));
    // Cleared again, or the bit from the first call would still stand and hide whether the second
    // call wrote.
    set->m_dirtyMask = 0;
    grass->SetNearClip(32.0f);
    EXPECT_FALSE(set->IsDirty(CGrassShader::kNearClip)) << "the same value again";

    // Width 0 stores -1; a huge height stops at the largest float.
    grass->SetFarScale(1500.0f, 3000.0f, 0.0f, INFINITY);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kFarScaleBegin).x, 1500.0f);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kWidthScale).x, -1.0f);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kHeightScale).x, FLT_MAX);
    // Widths are stored less one, so 2.5 gives 1.5 just as 0 gave -1. A begin below zero, here -5,
    // is stored as -1.
    grass->SetFarScale(-5.0f, 3000.0f, 2.5f, 1.0f);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kFarScaleBegin).x, -1.0f);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kWidthScale).x, 1.5f);
}

// The maps are the next frame's shadow targets: a pixel slot that kept one would be read
// while the shadow pass writes it.
TEST(GrassShader, TheSunsTwoMapsAreBoundWhileTheBladesDrawAndLetGoOfAtTheEnd) {
    ShaderRig rig;
    CGrassShader* grass = MakeGrass(rig);
    ASSERT_NE(grass, nullptr);
    envtest::SunCascadeMaps sun(rig.gfx, grass->m_stateManager);
    ASSERT_TRUE(sun.Ok());
    ASSERT_TRUE(grass->Begin());
    ASSERT_TRUE(grass->BeginPass(0));
    grass->Apply();
    sun.ExpectBoundAt(CGrassShader::kShadowMapSlot, true);
    grass->EndPass();
    grass->End();
    // This runs after both EndPass and End, so it holds whichever of the two clears the slots. A
    // shader that bound the maps and kept them would pass the first check and fail here.
    sun.ExpectBoundAt(CGrassShader::kShadowMapSlot, false);
}

TEST(GrassShader, WindFillsItsCachesDirectlyOrQueuedUntilApply) {
    ShaderRig rig;
    CGrassShader* grass = MakeGrass(rig);
    ASSERT_NE(grass, nullptr);
    grass::CWind wind;
    // Unit length (0.36 + 0.64 = 1) with x and z both set and unequal, so swapped axes or a lost
    // sign show up in the cache values.
    wind.m_direction = Vector4{0.6f, 0.0f, 0.8f, 0.0f};
    wind.m_strength = 2.0f;
    wind.m_attribute = Vector4{10.0f, 0.7f, 6.0f, 0.25f};
    wind.m_phase = 1.5f;
    grass->SetWind(wind);
    // (d.x p a.y a.x, d.z p a.y a.x, a.z d.z a.x, -a.z d.x a.x) and a.w.
    ExpectNear4(Get(grass, CGrassShader::kAttCache0), {8.4f, 11.2f, 48.0f, -36.0f}, 1e-4f, "cache 0");
    EXPECT_EQ(grass->GetParameter(CGrassShader::kAttCache1).x, 0.25f);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kPhase).x, 1.5f);

    S_GRASS_WIND queued{};
    queued.direction = Vector4{1, 0, 0, 0};
    queued.power = 1.0f;
    queued.attribute = Vector4{2, 1, 3, 0.5f};
    queued.phase = 0.5f;
    queued.oscillationPhase = 0.75f;
    grass->QueueWind(queued);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kPhase).x, 1.5f) << "nothing before the next Apply";
    const Vector4 eye = Vector4{1, 2, 3, 1};
    // Set directly, before the Apply that binds the queued wind, so the check further down can
    // tell whether Apply overwrote it.
    grass->SetEyePosition(eye);
    shadertest::ApplyPassZero(grass);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kPhase).x, 0.5f);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kOscPhase).x, 0.75f);
    // The same products with p = 1, a = (2, 1, 3, 0.5) and d = (1, 0, 0): 1 x 1 x 1 x 2 = 2, two
    // zeros because d.z is 0, and -3 x 1 x 2 = -6.
    ExpectNear4(Get(grass, CGrassShader::kAttCache0), {2, 0, 0, -6}, 1e-5f, "queued caches");
    // Nothing may stay pending once Apply has taken the record over.
    EXPECT_EQ(grass->m_pending.load(), 0);
    // Without a copy flag Apply leaves the eye and clip values alone.
    ExpectNear4(Get(grass, CGrassShader::kEyePosition), {1, 2, 3, 1}, 0, "eye");
    EXPECT_EQ(grass->GetParameter(CGrassShader::kFarClipBegin).x, 10000.0f);
}

TEST(GrassShaderThreads, WindQueuedFromAnotherThreadArrivesWhole) {
    ShaderRig rig;
    CGrassShader* grass = MakeGrass(rig);
    ASSERT_NE(grass, nullptr);
    // Every record's power equals its phase, as the values before the first: a torn
    // hand-over would show them apart.
    grass->SetPhase(1.0f);
    // The test adds no lock of its own, so QueueWind and Apply must manage the hand-over between
    // them. The loop below looks only 200 times at 2000 records, so records may be overwritten
    // unseen; what may not happen is a mix of two.
    std::thread producer([grass] {
        for (int i = 1; i <= 2000; ++i) {
            S_GRASS_WIND w{};
            w.power = w.phase = static_cast<float>(i);
            w.direction = Vector4{1, 0, 0, 0};
            grass->QueueWind(w);
        }
    });
    int torn = 0;
    for (int i = 0; i < 200; ++i) {
        shadertest::ApplyPassZero(grass);
        // QueueWind leaves the parameters alone until an Apply, so both reads see what this
        // thread's own pass wrote, and a difference can only come from the record it was given.
        torn += grass->GetParameter(CGrassShader::kWindPower).x != grass->GetParameter(CGrassShader::kPhase).x;
    }
    // Joining before the last Apply makes sure record 2000 has been queued; without it that pass
    // could bind an earlier one. Whole numbers of this size are exact in a float, so the
    // comparison needs no tolerance.
    producer.join();
    EXPECT_EQ(torn, 0);
    shadertest::ApplyPassZero(grass);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kPhase).x, 2000.0f) << "the last record";
}

TEST(GrassShader, CameraCopyFlagsTakeTheViewsEyeAndClipDistances) {
    ShaderRig rig;
    CGrassShader* grass = MakeGrass(rig);
    ASSERT_NE(grass, nullptr);
    S_CAMERA camera;
    camera.eye = Vector4{5, 6, 7, 1};
    camera.nearDistance = 20.0f;
    camera.farDistance = 9000.0f;
    S_SCENE_VIEW_BLOCK scene{};
    scene.m_camera = &camera;
    grass->m_stateManager->SetSceneContext(&scene);
    // The flags run eye, far, near. With the middle one off, the near distance becomes the
    // camera's 20 while the far end keeps its default.
    grass->SetCameraCopyFlags(true, false, true);
    shadertest::ApplyPassZero(grass);
    ExpectNear4(Get(grass, CGrassShader::kEyePosition), {5, 6, 7, 1}, 0, "eye");
    EXPECT_EQ(grass->GetParameter(CGrassShader::kNearClip).x, 20.0f);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kFarClipEnd).x, 20000.0f) << "far copy off";
    // Left out, the far flag counts as on. The camera has a single far distance, so begin and end,
    // until now 10000 and 20000, both become 9000.
    grass->SetCameraCopyFlags(true);
    shadertest::ApplyPassZero(grass);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kFarClipBegin).x, 9000.0f);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kFarClipEnd).x, 9000.0f);
    // The scene block and camera are locals declared after the rig and so die before it. Without
    // this the state manager would hold a dangling pointer while the rig is torn down.
    grass->m_stateManager->SetSceneContext(nullptr);
}

TEST(GrassShader, AtlasOwnerIsHeldUntilReplacedOrReleased) {
    ShaderRig rig;
    CGrassShader* grass = MakeGrass(rig);
    ASSERT_NE(grass, nullptr);
    shadertest::CountedOwner first, second;
    // Each count starts with the test's own reference, so the shader's releases never take these
    // stack objects to zero. A count of 2 means the shader holds one.
    first.m_refCount = second.m_refCount = 1;
    // The texture is null, yet the owner is still counted: the reference follows the owner
    // argument, not the texture.
    grass->SetResource(kGrassAtlasResource, nullptr, &first);
    EXPECT_EQ(first.m_refCount, 2u);
    grass->SetResource(kGrassAtlasResource, nullptr, &second);
    EXPECT_EQ(first.m_refCount, 1u);
    EXPECT_EQ(second.m_refCount, 2u);
    // The pigment map holds a reference of its own, so the first owner can come back here while
    // the atlas keeps the second.
    grass->SetResource(kGrassPigmentResource, nullptr, &first);
    EXPECT_EQ(first.m_refCount, 2u);
    // The rig's list must stop naming the shader before it is released by hand. That release then
    // has to give back both the atlas's and the pigment map's owner.
    rig.shaders.clear();
    grass->Release();
    EXPECT_EQ(first.m_refCount, 1u);
    EXPECT_EQ(second.m_refCount, 1u);
}

TEST(TreeShader, DetailEnableNeedsTheFirstTextureAndOldLibrariesFailSetup) {
    const struct {
        bool a, b, c;
        shadertest::Float4 want;
    } cases[] = {{false, true, false, {0, 0, 0, 0}}, {true, true, false, {1, 1, 0, 0}},
                 {true, false, true, {1, 0, 1, 0}}, {false, true, true, {0, 0, 0, 0}}};
    // The rows amount to (a, a and b, a and c, 0): with the first texture missing, {false, true,
    // true} still gives all zeros.
    for (const auto& c : cases) {
        float out[4];
        TreeDetailEnable(c.a, c.b, c.c, out);
        ExpectNear4({out[0], out[1], out[2], out[3]}, c.want, 0, "detail");
    }

    ShaderRig rig;
    fixtures::ShaderLibrary lib = AccessoryShader::Library({});
    // Only the version differs between the two libraries, so the null result can be put down to it
    // once 3000 succeeds.
    lib.version = "2000";
    EXPECT_EQ(rig.Make<CTreeShader>(fixtures::WriteShaderLibrary(lib), &CTreeShader::ConstantTable()), nullptr);
    lib.version = "3000";
    auto* trees = static_cast<CTreeShader*>(
        rig.Make<CTreeShader>(fixtures::WriteShaderLibrary(lib), &CTreeShader::ConstantTable()));
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(trees->GetParameter(kTreeScale).x, 100.0f);
    EXPECT_EQ(trees->GetParameter(kTreeWindDir).z, 1.0f);

    tree::CWind wind;
    wind.m_direction = Vector4{0, 0, 1, 0};
    wind.m_strength = 3.0f;
    // Differs from the default of 100, so the write can be seen, and it stays in the constant for
    // the record check at the end.
    wind.m_parameters.shaderScale = 50.0f;
    wind.m_parameters.boxOffset = 7.0f;
    // The phases map onto components in order, so element 2 must arrive in z.
    wind.m_outputPhases[2] = 1.25f;
    wind.m_attribute1 = Vector4{1, 2, 3, 0};
    wind.m_leafCardDirection = Vector4{0, -1, 0, 0};
    BindTreeWind(trees, wind);
    EXPECT_EQ(trees->GetParameter(kTreeWindPower).x, 3.0f);
    EXPECT_EQ(trees->GetParameter(kTreeBoxOffset).x, 7.0f);
    EXPECT_EQ(trees->GetParameter(kTreePhase).z, 1.25f);
    EXPECT_EQ(trees->GetParameter(kTreeAttribute1).y, 2.0f);
    EXPECT_EQ(trees->GetParameter(kTreeLeafCardDir).y, -1.0f);
    EXPECT_EQ(trees->GetParameter(kTreeScale).x, 50.0f);
    S_TREE_WIND record{};
    record.power = 4.0f;
    // The scale still holds 50 at this point. A binding that merely skipped the scale would leave
    // 50 and fail; the record has to write 100 itself.
    BindTreeWindRecord(trees, record);
    EXPECT_EQ(trees->GetParameter(kTreeScale).x, 100.0f) << "the record's scale is fixed";
    EXPECT_EQ(trees->GetParameter(kTreeWindPower).x, 4.0f);
}

// An accessory that only has to exist for the library's record to decorate the shader.
class TreeProbeCreator : public CShaderAccessoryCreator {
public:
    // The creator is not passed to any call that makes a shader. The name is the only link, so it
    // must equal the one in the library's record.
    TreeProbeCreator() : CShaderAccessoryCreator("TreeProbe") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CShaderAccessory); }
    // Builds in the storage handed in and allocates nothing, so the size reported above must stay
    // that of the type constructed here.
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override { return new (memory) CShaderAccessory; }
};

TEST(TreeShader, TheShadowFormMadeFromMemoryIsDecoratedByItsRecordsAndSetsUpTheTreeDefaults) {
    ShaderRig rig;
    TreeProbeCreator creator;
    CShadowMapper mapper;
    // The test's own reference, which keeps the mapper on the stack from reaching zero when a
    // shader lets go of it.
    mapper.m_refCount = 1;
    for (const bool decorated : {true, false}) {
        const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(
            AccessoryShader::Library(decorated ? std::vector<fixtures::ShaderAccessoryRecord>{{"TreeProbe", 0, {}}}
                                               : std::vector<fixtures::ShaderAccessoryRecord>{}));
        CTreeShadowMapShader* shadow = CreateShadowMapShaderFromMemory<CTreeShadowMapShader>(
            bytes.data(), bytes.size(), &mapper, false, 0, nullptr);
        ASSERT_NE(shadow, nullptr) << decorated;
        // The cast gives null for the plain shader, so this one line checks both rounds: one
        // record must yield the decorator, an empty list must not.
        EXPECT_EQ(dynamic_cast<CShaderDecorator<CTreeShadowMapShader>*>(shadow) != nullptr, decorated);
        EXPECT_EQ(shadow->m_constantSet->m_table, &CTreeShadowMapShader::ConstantTable())
            << "the tree's own names, so its set-up has slots to write";
        EXPECT_EQ(shadow->GetParameter(kTreeScale).x, 100.0f) << decorated;
        EXPECT_EQ(shadow->GetParameter(kTreeWindDir).z, 1.0f) << decorated;
        EXPECT_EQ(shadow->GetShadowMapper(), &mapper);
        // The count is checked inside the loop so that a leaked mapper reference is caught in the
        // round that caused it and the next round starts from 1.
        shadow->Release();
        EXPECT_EQ(mapper.m_refCount, 1u);
    }
}

TEST(PhysicallyBasedVegetation, AmbientConstantsFollowTheUserParametersAndTheWindStillBinds) {
    ShaderRig rig;
    auto* grass = static_cast<CPhysicallyBasedGrassShader*>(rig.Make<CPhysicallyBasedGrassShader>(
        fixtures::WriteShaderLibrary(AccessoryShader::Library({})), &CPhysicallyBasedGrassShader::ConstantTable()));
    ASSERT_NE(grass, nullptr);
    // Found by name but pinned by number, so a parameter slipped in ahead of vAmbParam shows up
    // here.
    EXPECT_EQ(CShaderConstantTable::FindIndex(&CPhysicallyBasedGrassShader::ConstantTable(), "vAmbParam"), 18u);
    EXPECT_EQ(grass->GetParameter(CGrassShader::kFarClipBegin).x, 10000.0f) << "the grass defaults";
    auto* trees = static_cast<CPhysicallyBasedTreeShader*>(rig.Make<CPhysicallyBasedTreeShader>(
        fixtures::WriteShaderLibrary(AccessoryShader::Library({})), &CPhysicallyBasedTreeShader::ConstantTable()));
    ASSERT_NE(trees, nullptr);
    tree::CWind wind;
    wind.m_strength = 2.5f;
    // BindTreeWind is written for the tree shader's parameter indices, so it works here only while
    // the derived table keeps those parameters at the same places.
    BindTreeWind(trees, wind);
    EXPECT_EQ(trees->GetParameter(kTreeWindPower).x, 2.5f) << "a chained table still holds the tree parameters";
    // No value is checked after these two passes; they only have to run through with no scene
    // context set by the test.
    shadertest::ApplyPassZero(trees);
    shadertest::ApplyPassZero(grass);
}

} // namespace
