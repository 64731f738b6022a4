// The deferred path's accessories: the G-buffer options table and the records that fill
// it, the inverse-transposed view, the cluster grid and the light and decal lists bound
// around Begin and End, the glossiness fader, the shared rim tables, the occlusion
// constants chosen by the record, and the fur direction-map record.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/FurAccessories.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;
using Keys = std::vector<std::pair<std::string, std::uint32_t>>;

// Gives each test a rig with the accessory creators registered, and afterwards puts back the state
// that outlives a test: the G-buffer options, the default parameters and the cluster distances.
// The rig is a member, so it is still alive during TearDown and in the destructor's body.
class DeferredAccessory : public ::testing::Test {
protected:
    // Registration comes before any shader is made, because a record is turned into an accessory
    // through the creator registered for its name.
    void SetUp() override {
        RegisterGBufferCreator();
        RegisterClusterLightListCreator();
        RegisterClusterDecalListCreator();
        RegisterGlossinessFaderCreator();
        RegisterIndexedRimCreator();
        RegisterAmbientOcclusionCreator();
        RegisterFurDirectionMapCreator();
    }
    void TearDown() override {
        // Process-wide state made from this test's engine heap goes before the heap.
        ResetGBufferOptions(0);
        // The default parameters are held in static state, so a test that sets one and releases
        // its own reference leaves the last one to be dropped here.
        CGlossinessFaderAccessory::SetDefaultParameter(nullptr);
        CIndexedRimLightingAccessory::SetDefaultParameter(nullptr);
        // One test moves the fade start to 60000, and without this reset later tests would inherit
        // it.
        SetClusterDistances(500.0f, 50000.0f);
        SetClusterFadeStart(2000.0f);
    }
    AccessoryShader Make(const std::vector<fixtures::ShaderAccessoryRecord>& records) {
        return shadertest::MakeAccessoryShader(rig, records);
    }
    // Pushes a target of the given size and sets the viewport to it.
    void Viewport(std::uint32_t width, std::uint32_t height) {
        // Call this at most once in a test: target keeps a single pointer, and the destructor pops
        // one set of targets and gives back one reference.
        target = rig.gfx->CreateRenderTexture(width, height, 1, 0, 0, 1);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
        rig.gfx->SetViewport(S_VIEWPORT{width, height, 0, 0, 0.0f, 1.0f});
    }
    static std::int32_t Int(const AccessoryShader& a, const char* name, int element = 0) {
        std::int32_t v = 0;
        // The slot's inline bytes hold integers for these constants, so the bits are copied out
        // unchanged instead of being read as floats. Elements are 4 bytes apart.
        std::memcpy(&v, a.shader->m_constantSet->Slot(a.Index(name))->value.bytes + 4 * element, 4);
        return v;
    }
    ShaderRig rig;
    CDX11Texture* target = nullptr;
    // Runs before the members are destroyed, so the device can still be used. The target is taken
    // off the device's stack before its reference is given back.
    ~DeferredAccessory() override {
        if (target) {
            rig.gfx->PopRenderTargets(0);
            ReleaseRefLocked(target);
        }
    }
};

TEST_F(DeferredAccessory, OptionsTableKeysEntriesAndRefusals) {
    CGBufferAccOptions& t = *GetGBufferOptions();
    // This relies on the table having no capacity when the test starts, which is also how TearDown
    // leaves it with ResetGBufferOptions(0).
    EXPECT_EQ(t.Add(7), nullptr) << "never initialised: no room";
    ASSERT_TRUE(ResetGBufferOptions(4));
    EXPECT_FALSE(t.Init(8, nullptr)) << "entries exist";
    S_GBUFFER_OPTIONS_ENTRY* a = t.Add(7);
    S_GBUFFER_OPTIONS_ENTRY* b = t.Add(9);
    ASSERT_NE(a, nullptr);
    // Entries lie next to each other in the order they were added, so pointer steps and GetByIndex
    // agree.
    EXPECT_EQ(b, a + 1);
    // A type already in the table is refused by Add. Find is the way to reach its entry.
    EXPECT_EQ(t.Add(7), nullptr);
    EXPECT_EQ(t.Find(9), b);
    EXPECT_EQ(t.GetByIndex(1), b);
    // Index 2 is below the capacity of 4 but not below the count of 2, and the count is the limit.
    EXPECT_EQ(t.GetByIndex(2), nullptr);
    // Type 0 marks a free entry: refused, and the count stays within the capacity.
    EXPECT_EQ(t.Add(0), nullptr);
    EXPECT_EQ(t.Count(), 2u);
    S_GBUFFER_OPTIONS_ENTRY* c = t.Add(11);
    EXPECT_EQ(c, b + 1);
    EXPECT_EQ(t.Add(12), c + 1);
    EXPECT_EQ(t.Add(13), nullptr) << "full";
    EXPECT_EQ(t.GetByIndex(4), nullptr);
    t.Clear();
    EXPECT_EQ(t.Find(7), nullptr);
    // Init was refused while entries existed. After Clear the table is empty and accepts a new
    // capacity.
    EXPECT_TRUE(t.Init(2, nullptr));
}

TEST_F(DeferredAccessory, GBufferRecordsFillTheOptionsTableOncePerType) {
    // An accessory that cannot get its table entry makes the creation of the whole shader fail,
    // not just its own.
    EXPECT_EQ(Make({{"GBuffer", 0, {{"ShaderType", 4}}}}).shader, nullptr) << "no room in the table";
    ASSERT_TRUE(ResetGBufferOptions(1));
    // 0xFFFFFFFF is -1 as a signed type. The refusal must not use up the single entry, since type
    // 4 still needs it on the next line.
    EXPECT_EQ(Make({{"GBuffer", 0, {{"ShaderType", 0xFFFFFFFFu}}}}).shader, nullptr) << "negative type";
    ASSERT_NE(Make({{"GBuffer", 0, {{"ShaderType", 4}, {"DepthInMRT", 1}, {"MRTNum", 3}}}}).shader, nullptr);
    // The same type again needs no entry; another type finds the table full.
    EXPECT_NE(Make({{"GBuffer", 0, {{"ShaderType", 4}, {"MRTNum", 5}}}}).shader, nullptr);
    EXPECT_EQ(Make({{"GBuffer", 0, {{"ShaderType", 5}}}}).shader, nullptr);
    const S_GBUFFER_OPTIONS_ENTRY* e = GetGBufferOptions()->Find(4);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depthInMrt, 1u);
    EXPECT_EQ(e->mrtCount, 3u) << "the first record's layout stays";
}

TEST_F(DeferredAccessory, GBufferWritesTheInverseTransposedViewOnlyWhileUsed) {
    ASSERT_TRUE(ResetGBufferOptions(1));
    AccessoryShader a = Make({{"GBuffer", 0, {{"ShaderType", 4}}}});
    ASSERT_NE(a.shader, nullptr);
    // A view that scales x by 2 and moves by (1, 2, 3): its inverse scales by 1/2.
    S_CAMERA& camera = a.shader->m_stateManager->m_defaultCamera;
    Matrix44 view{};
    view.m[0][0] = 2, view.m[1][1] = 1, view.m[2][2] = 1, view.m[3][3] = 1;
    view.m[3][0] = 1, view.m[3][1] = 2, view.m[3][2] = 3;
    camera.rolledView = view;
    const std::uint32_t index = a.Index("mITW2V");
    // This constant is bound by pointer: the slot refers to a matrix stored elsewhere, and Apply
    // rewrites that matrix in place.
    auto* bound = static_cast<const Matrix44*>(a.shader->m_constantSet->Slot(index)->value.bound.pointer);
    ASSERT_NE(bound, nullptr);
    // With the used bit cleared, Apply has to skip the constant. The 1 expected below is the value
    // from before the call, where a computed result would be 0.5.
    a.shader->m_constantSet->m_usedMask &= ~(std::uint64_t{1} << index);
    a.Find("GBuffer")->Apply(a.shader);
    EXPECT_EQ(bound->m[0][0], 1.0f) << "not used: untouched";
    a.shader->m_constantSet->m_usedMask |= std::uint64_t{1} << index;
    // The dirty marks are cleared first, so a mark found afterwards can come only from this Apply.
    a.CleanOwn();
    a.Find("GBuffer")->Apply(a.shader);
    // The view maps x to 2x + 1, so the inverse maps x to 0.5x - 0.5. That gives the scale 0.5 and
    // the translation -0.5 checked next.
    EXPECT_FLOAT_EQ(bound->m[0][0], 0.5f);
    // Inverse translation (-0.5, -2, -3) sits in row 3; transposed it is column 3.
    EXPECT_FLOAT_EQ(bound->m[0][3], -0.5f);
    EXPECT_FLOAT_EQ(bound->m[1][3], -2.0f);
    EXPECT_FLOAT_EQ(bound->m[2][3], -3.0f);
    EXPECT_EQ(bound->m[3][0], 0.0f);
    EXPECT_TRUE(a.OwnDirty("mITW2V"));
    a.CleanOwn();
    // The camera has not moved, so the same matrix comes out and the constant must not be marked
    // for another upload.
    a.Find("GBuffer")->Apply(a.shader);
    EXPECT_FALSE(a.OwnDirty("mITW2V")) << "unchanged";
}

TEST(ClusterGrid, PitchAndDepthParameters) {
    const S_CLUSTER_GRID g = ComputeClusterGrid(1920, 1080, 64, 16, 1.0f, 1000.0f, false, 500.0f, 50000.0f);
    // 1920 / 64 = 30 clusters to a row. 1080 / 64 = 16.875 is rounded up to 17 rows, and 30 x 17 =
    // 510 clusters make one depth slice.
    EXPECT_EQ(g.pitch[0], 30);
    EXPECT_EQ(g.pitch[1], 510);
    // log2 500 = 8.965784, log2 50000 = 15.609640.
    const float s = 15.0f / (8.965784f - 15.609640f);
    EXPECT_NEAR(g.zParameters[2], -2.2577f, 1e-4f);
    EXPECT_NEAR(g.zParameters[3], s * 8.965784f + 1.0f, 1e-4f);
    // With these two values, zParameters[0] x d + zParameters[1] runs from 1 / near = 1 at d = 0
    // to -0.999 + 1 = 0.001 = 1 / far at d = 1.
    EXPECT_FLOAT_EQ(g.zParameters[0], (1.0f - 1000.0f) / 1000.0f);
    EXPECT_FLOAT_EQ(g.zParameters[1], 1.0f);
    // A width of 65 is one pixel more than a cluster and needs a second column, while a height of
    // 64 fills exactly one row: 2 and 2 x 1 = 2.
    const S_CLUSTER_GRID r = ComputeClusterGrid(65, 64, 64, 16, 1.0f, 1000.0f, true, 500.0f, 50000.0f);
    EXPECT_EQ(r.pitch[0], 2);
    EXPECT_EQ(r.pitch[1], 2);
    EXPECT_FLOAT_EQ(r.zParameters[1], 0.001f) << "reversed depth exchanges near and far";
}

// A complete light-list record that the tests below alter. FadeOut has to stay the last entry,
// because one of them switches it off through back().
const Keys kClusterKeys = {{"IndicesSlot", 10}, {"PositionsSlot", 11}, {"AttributesSlot", 12},
                           {"ClusterSize", 64}, {"ClusterZNum", 16}, {"FadeOut", 1}};

TEST_F(DeferredAccessory, ClusterLightRecordsAndTheirRefusals) {
    struct Case {
        Keys change;
        bool built;
        const char* why;
    } const cases[] = {
        {{}, true, "plain"},
        {{{"AttCurv", 3}, {"OccRate", 0}}, false, "curve 3 has extra data: its slot is required"},
        {{{"AttCurv", 3}, {"ExAttributesSlot", 13}}, true, "curve 3 with its slot"},
        {{{"AttCurv", 1}, {"ExAttributesSlot", 500}}, true, "no extra values: the slot is not read"},
        {{{"SptOccRate", 1}}, false, "spot occlusion needs its slot"},
        {{{"SptAttributesSlot", 128}}, false, "slot past 127"},
        {{{"ClusterSize", 0}}, false, "cluster size 0 would divide by zero"},
        {{{"ClusterZNum", 0}}, false, "no depth slices"},
    };
    for (const Case& c : cases) {
        // A changed key replaces the one in the base record and a new key is appended, so no key
        // of the base record appears twice.
        Keys keys = kClusterKeys;
        for (const auto& k : c.change) {
            bool replaced = false;
            for (auto& have : keys)
                if (have.first == k.first) have.second = k.second, replaced = true;
            if (!replaced) keys.push_back(k);
        }
        EXPECT_EQ(Make({{"ClusterLightList", 0, keys}}).shader != nullptr, c.built) << c.why;
    }
    // Leaves out one of these keys at a time while the other five stay, so a refusal can be due
    // only to the missing key.
    for (const char* required : {"IndicesSlot", "ClusterSize", "ClusterZNum", "FadeOut"}) {
        Keys keys;
        for (const auto& k : kClusterKeys)
            if (k.first != required) keys.push_back(k);
        EXPECT_EQ(Make({{"ClusterLightList", 0, keys}}).shader, nullptr) << required;
    }
    const Keys decal = {{"IndicesSlot", 1}, {"PositionsSlot", 2}, {"AttributesSlot", 3}, {"ClusterSize", 32},
                        {"ClusterZNum", 8}};
    EXPECT_NE(Make({{"ClusterDecalList", 0, decal}}).shader, nullptr);
    // Drops the last key, ClusterZNum, which the decal list cannot do without. The record above
    // shows that it does not need FadeOut.
    EXPECT_EQ(Make({{"ClusterDecalList", 0, Keys(decal.begin(), decal.end() - 1)}}).shader, nullptr);
}

TEST_F(DeferredAccessory, ClusterLightListBindsAroundBeginAndWritesTheGrid) {
    Keys keys = kClusterKeys;
    keys.push_back({"SptAttributesSlot", 20});
    AccessoryShader a = Make({{"ClusterLightList", 0, keys}});
    ASSERT_NE(a.shader, nullptr);
    // The grid is worked out from the current viewport, so this must come before OnBegin. The size
    // matches the ClusterGrid test, hence the same 30 and 510 below.
    Viewport(1920, 1080);
    CShaderAccessory* lists = a.Find("ClusterLightList");
    // Places the fade start beyond the far cluster distance of 50000 to reach the case where the
    // fade has no room.
    SetClusterFadeStart(60000.0f);
    // Marks the current end of the command stream, so that only commands recorded after this point
    // are counted.
    const std::uint32_t* from = rig.Mark();
    EXPECT_TRUE(lists->OnBegin(a.shader));
    const auto bound = shadertest::OfOp(rig.Since(from), kGfxSetBufferResource);
    ASSERT_EQ(bound.size(), 4u) << "indices, positions, attributes, spot attributes";
    // The upper half of the first command word holds the slot shifted left by 8, together with the
    // shader stage. Slots 10 and 20 are the record's IndicesSlot and SptAttributesSlot.
    EXPECT_EQ(bound[0].words[0] >> 16, (10u << 8) | kGfxPixelStage);
    EXPECT_EQ(bound[3].words[0] >> 16, (20u << 8) | kGfxPixelStage);
    EXPECT_EQ(Int(a, "nClstPtch", 0), 30);
    EXPECT_EQ(Int(a, "nClstPtch", 1), 510);
    EXPECT_EQ(a.Own("vFadeDist")[0], 0.0f) << "a fade start past Z2 gives 0";
    EXPECT_EQ(a.Own("vFadeDist")[1], -50000.0f);
    from = rig.Mark();
    lists->OnEnd(a.shader);
    // OnEnd issues one buffer command for each of the four slots that OnBegin set, so the optional
    // spot attributes are covered too.
    EXPECT_EQ(shadertest::OfOp(rig.Since(from), kGfxSetBufferResource).size(), 4u);

    Keys noFade = kClusterKeys;
    noFade.back().second = 0;
    AccessoryShader b = Make({{"ClusterLightList", 0, noFade}});
    ASSERT_NE(b.shader, nullptr);
    b.Find("ClusterLightList")->OnBegin(b.shader);
    EXPECT_EQ(b.Own("vFadeDist"), (Float4{0, 0, 0, 0})) << "fade-out off leaves it";
}

TEST(GlossinessFaderRange, KeepsItsInvariant) {
    struct Case {
        float a, b, s;
        float start, end, strength;
        Float4 fader;
    } const cases[] = {
        {-5, 10, 2, 0, 10, 1, {0.1f, -0.0f, 1, 0}},
        {4, 2, 0.5f, 4, 4, 0.5f, {0, -0.0f, 0.5f, 0}},
        {2, 6, -1, 2, 6, 0, {0.25f, -0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        CGlossinessFaderParameter p;
        p.Initialize(nullptr);
        // SetRange raises a negative start to 0, raises the end to at least the start and limits
        // the strength to 0 to 1. The fader is (1 / width, -start / width, strength, 0): for 2 to
        // 6 that is 0.25 and -0.5, so 2 maps to 0 and 6 to 1. A width of zero gives a slope of 0
        // instead of a division by zero.
        p.SetRange(c.a, c.b, c.s);
        EXPECT_EQ(p.m_start, c.start);
        EXPECT_EQ(p.m_end, c.end);
        EXPECT_EQ(p.m_strength, c.strength);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p.m_fader[i], c.fader[i]) << c.a << " " << i;
    }
}

TEST_F(DeferredAccessory, GlossinessFaderWritesItsOwnOrTheDefaultParameter) {
    AccessoryShader a = Make({{"GlossinessFader", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    CShaderAccessory* fader = a.Find("GlossinessFader");
    fader->Apply(a.shader);
    EXPECT_FALSE(a.OwnDirty("vGfPrm")) << "neither parameter: nothing written";
    CGlossinessFaderParameter* standard = CGlossinessFaderParameter::Create(nullptr);
    CGlossinessFaderParameter* own = CGlossinessFaderParameter::Create(nullptr);
    ASSERT_TRUE(standard && own);
    standard->SetRange(0, 4, 1);
    own->SetRange(0, 2, 0.5f);
    CGlossinessFaderAccessory::SetDefaultParameter(standard);
    // The shader has no parameter of its own yet, so the default is used: a range of 0 to 4 gives
    // a slope of 1 / 4.
    fader->Apply(a.shader);
    EXPECT_EQ(a.Own("vGfPrm"), (Float4{0.25f, -0.0f, 1, 0}));
    EXPECT_TRUE(CGlossinessFaderAccessory::SetShaderParameter(a.shader, own));
    EXPECT_EQ(CGlossinessFaderAccessory::GetShaderParameter(a.shader), own);
    // The shader's own parameter now wins over the default, which is still set. Its range of 0 to
    // 2 gives 1 / 2.
    fader->Apply(a.shader);
    EXPECT_EQ(a.Own("vGfPrm"), (Float4{0.5f, -0.0f, 0.5f, 0}));
    ReleaseRefLocked(own);
    ReleaseRefLocked(standard);

    AccessoryShader plain = Make({{"AmbientOcc", 0, {}}});
    ASSERT_NE(plain.shader, nullptr);
    // A shader without the fader accessory has nowhere to keep a parameter, so even setting null
    // reports failure.
    EXPECT_FALSE(CGlossinessFaderAccessory::SetShaderParameter(plain.shader, nullptr));
    EXPECT_EQ(CGlossinessFaderAccessory::GetShaderParameter(plain.shader), nullptr);
}

TEST_F(DeferredAccessory, RimTablesAreOneSharedSetWithDirtyElementRanges) {
    CIndexedRimLightingParameter* rim = CIndexedRimLightingParameter::Create(nullptr);
    ASSERT_NE(rim, nullptr);
    // The tables have 64 entries, and the first and last stand for the rest.
    for (std::uint32_t i : {0u, 63u}) {
        EXPECT_EQ(rim->m_rimExt[i][2], 0xFFFFFFFFu);
        EXPECT_EQ(rim->m_rimExt[i][0] | rim->m_rimExt[i][1] | rim->m_rimExt[i][3], 0u);
        EXPECT_EQ(rim->m_rimColors[i][3], 2.0f);
        // Reflection has two elements for each entry, and the second of entry i sits at 2i + 1.
        EXPECT_EQ(rim->m_reflection[2 * i + 1][0], 1.0f);
    }
    CShaderConstantSet* set = rim->m_set;
    set->m_dirtyMask = 0;
    const float two[4] = {2, 2, 2, 2};
    // The colour starts as four times 2, so this writes the value already there. The call still
    // returns true: the result tells that the index was valid, not that something changed.
    EXPECT_TRUE(rim->SetRimColor(3, two));
    EXPECT_EQ(set->m_dirtyMask, 0u) << "unchanged value";
    const float pair[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Pair 5 covers elements 10 and 11. The empty range is placed at 10 beforehand so that the
    // range after the call consists of exactly those two.
    set->Slot(CIndexedRimLightingParameter::kEmissionPairs)->dirtyFirst = 10;
    set->Slot(CIndexedRimLightingParameter::kEmissionPairs)->dirtyCount = 0;
    EXPECT_TRUE(rim->SetEmissionPair(5, pair));
    EXPECT_TRUE(set->IsDirty(CIndexedRimLightingParameter::kEmissionPairs));
    EXPECT_EQ(set->Slot(CIndexedRimLightingParameter::kEmissionPairs)->dirtyFirst, 10u);
    EXPECT_EQ(set->Slot(CIndexedRimLightingParameter::kEmissionPairs)->dirtyCount, 2u) << "elements 10 and 11";
    EXPECT_EQ(rim->m_emission[11][3], 8.0f);
    EXPECT_FALSE(rim->SetRimColor(64, two)) << "entries past 63 are refused";
    EXPECT_FALSE(rim->SetEmissionPair(64, pair));
    EXPECT_FALSE(rim->SetRimExtZ(64, 1));

    // Without a default parameter a carrying shader shares no set.
    AccessoryShader bare = Make({{"IndexedRim", 0, {}}});
    ASSERT_NE(bare.shader, nullptr);
    EXPECT_EQ(bare.shader->m_extraConstantSets[0], nullptr);

    // The default has to be set before the shaders are made. The one above was made without it and
    // got no shared set.
    CIndexedRimLightingAccessory::SetDefaultParameter(rim);
    AccessoryShader a = Make({{"IndexedRim", 0, {}}});
    AccessoryShader b = Make({{"IndexedRim", 0, {}}});
    ASSERT_TRUE(a.shader && b.shader);
    bool inA = false, inB = false;
    // Looks through all the extra sets, so the test does not depend on which position the shared
    // one takes.
    for (CShaderConstantSet* s : a.shader->m_extraConstantSets) inA |= s == set;
    for (CShaderConstantSet* s : b.shader->m_extraConstantSets) inB |= s == set;
    EXPECT_TRUE(inA && inB);
    // The tables are shared, but the index into them is a constant of each shader and starts at 0.
    EXPECT_EQ(Int(a, "rmIndex"), 0);
    ReleaseRefLocked(rim);
}

TEST_F(DeferredAccessory, AmbientOcclusionConstantsFollowTheRecord) {
    struct Case {
        Keys keys;
        // Without the key, or with 0xFFFFFFFF, the pack is 5. Other values keep their low 16 bits:
        // 0x12345 becomes 0x2345.
        std::uint16_t pack;
        // The scale constant exists when Scaler is not 0. The diffuse constant exists when either
        // DiffuseOcclusion key is 2, and a value of 1 alone does not add it.
        bool scale, diffuse;
    } const cases[] = {
        {{}, 5, false, false},
        {{{"Pack", 0xFFFFFFFFu}}, 5, false, false},
        {{{"Pack", 0x12345}, {"Scaler", 1}}, 0x2345, true, false},
        {{{"Scaler", 1}, {"DiffuseOcclusionSub", 2}}, 5, true, true},
        {{{"DiffuseOcclusionMain", 2}}, 5, false, true},
        {{{"DiffuseOcclusionMain", 1}, {"DiffuseOcclusionSub", 2}}, 5, false, true},
        {{{"Scaler", 0}, {"DiffuseOcclusionMain", 1}}, 5, false, false},
    };
    for (const Case& c : cases) {
        AccessoryShader a = Make({{"AmbientOcc", 0, c.keys}});
        ASSERT_NE(a.shader, nullptr);
        auto* occ = static_cast<CAmbientOcclusionAccessory*>(a.Find("AmbientOcc"));
        ASSERT_NE(occ, nullptr);
        EXPECT_EQ(occ->m_pack, c.pack);
        const std::uint32_t none = 0xFFFFFFFFu;
        // A shader that ends up with no constants has no set at all, so the lookups by name below
        // must not be reached.
        if (!a.shader->m_constantSet) {
            EXPECT_FALSE(c.scale || c.diffuse) << "no constants: no set";
            continue;
        }
        EXPECT_EQ(a.Index("fOccScaler") != none, c.scale) << c.keys.size();
        EXPECT_EQ(a.Index("fDiffuseOcclusion") != none, c.diffuse) << c.keys.size();
        if (c.scale) {
            EXPECT_EQ(a.Own("fOccScaler")[0], 1.0f);
            EXPECT_EQ(a.Index("fOccScaler"), occ->m_constants.First());
        }
        if (c.diffuse) {
            // The accessory's constants are numbered one after another from First(). The diffuse
            // one moves up by one only when the scaler stands before it, so a fixed offset would
            // pick the wrong constant.
            EXPECT_EQ(a.Index("fDiffuseOcclusion"), occ->m_constants.First() + (c.scale ? 1u : 0u));
            EXPECT_EQ(a.Own("fDiffuseOcclusion"), (Float4{0, 0, 0, 0}));
        }
    }
}

TEST_F(DeferredAccessory, FurDirectionRecordNeedsBothKeys) {
    const AccessoryShader both = Make({{"Dir", 0, {{"Type", 2}, {"DrawBase", 1}}}});
    ASSERT_NE(both.shader, nullptr);
    auto* dir = static_cast<CFurDirectionMapAccessory*>(both.Find("Dir"));
    // Type 2 in the record is stored as 1, so the member is not a plain copy of the key.
    EXPECT_EQ(dir->m_directionMap, 1);
    EXPECT_EQ(dir->m_drawBase, 1);
    // Each key is left out once, and either gap makes the creation of the shader fail rather than
    // fall back to a default.
    EXPECT_EQ(Make({{"Dir", 0, {{"Type", 2}}}}).shader, nullptr);
    EXPECT_EQ(Make({{"Dir", 0, {{"DrawBase", 1}}}}).shader, nullptr);
    // "BlendColor" has no creator at start-up: an optional record is skipped.
    EXPECT_NE(Make({{"BlendColor", 0, {}}}).shader, nullptr);
}

} // namespace
