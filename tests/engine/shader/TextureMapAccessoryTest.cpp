// Texture-map accessories: Fresnel terms from the refraction index (squared unless the
// old form is asked for), the environment texture from the material or the accessory,
// its scale from user chunk 0, the chained links of the transform and water-drop forms,
// the pattern projection, and where the normal maps land.
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/EnvMapAccessory.h"
#include "engine/shader/NormalMapAccessory.h"
#include "engine/shader/PatternMapAccessory.h"
#include "engine/shader/SceneInputs.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace fzgl;
using fixtures::ShaderSampler;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;
using Keys = std::vector<std::pair<std::string, std::uint32_t>>;

// Tests edit copies of this list by position: entry 2 is Transform, and pop_back takes away RGBS.
// A key added at the end or in the middle would make those edits hit a different one.
const Keys kEnvKeys = {{"MapType", 1}, {"Reflection", 0}, {"Transform", 0}, {"RGBS", 0}};
const Keys kNormalKeys = {{"Mirror", 0}, {"TexCoord", 0}, {"SpecularMap", 0}, {"Compress", 0}};

// The creators are registered before each test, so that a record naming one of these accessories
// can be built into a shader. Material writes a material record by hand, straight into the shader.
class TextureMap : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEnvMapCreator();
        RegisterWaterDropCreator();
        RegisterPatternMapCreator();
        RegisterNormalMapBlendCreator();
        RegisterFaceRobotCreator();
        RegisterNormalMapCreator();
    }
    // The material's entries: (texture index, kind) each.
    static void Material(CShader* shader, MaterialTextureList* list, std::vector<std::pair<std::uint16_t, std::uint16_t>> entries) {
        std::memset(shader->m_materialRecord, 0, sizeof shader->m_materialRecord);
        shader->m_materialRecord[0] = static_cast<std::uint8_t>(entries.size());
        shader->m_materialRecord[4] = shader->m_materialRecord[5] = 0xFF;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            // Byte 0 holds the entry count and the entries start at byte 8, 12 bytes apart, with
            // the index at offset 0 and the kind at offset 4. Entry 1 thus begins at byte 20 and
            // has its kind at byte 24.
            std::uint8_t* at = shader->m_materialRecord + 8 + 12 * e;
            at[0] = static_cast<std::uint8_t>(entries[e].first);
            at[4] = static_cast<std::uint8_t>(entries[e].second);
        }
        shader->m_materialTextures = list;
    }
    ShaderRig rig;
};

TEST_F(TextureMap, FresnelFromTheRefractionIndex) {
    // F0 is ((n - 1) / (n + 1)) squared: for 1.4 that is 0.4 / 2.4 = 0.1666667, squared 0.0277778,
    // and OldFresnel keeps the unsquared value. A fourth component other than 1 serves as the
    // index for all three channels: 1.33 gives (0.33 / 2.33) squared = 0.0200594, whatever 2, 3
    // and 9 say. The fourth result is a reciprocal index, such as 1 / 1.4 = 0.7142857 or 1 / 1.33
    // = 0.7518797.
    struct Case {
        Keys extra;
        Float4 index, f0;
    } const cases[] = {
        {{}, {1.4f, 1.4f, 1.4f, 1}, {0.0277778f, 0.0277778f, 0.0277778f, 0.7142857f}},
        {{{"OldFresnel", 1}}, {1.4f, 1.4f, 1.4f, 1}, {0.1666667f, 0.1666667f, 0.1666667f, 0.7142857f}},
        {{}, {2, 3, 9, 1.33f}, {0.0200594f, 0.0200594f, 0.0200594f, 0.7518797f}},
        {{}, {3, 1, 2, 1}, {0.25f, 0, 0.1111111f, 0.5f}},
    };
    for (const Case& c : cases) {
        Keys keys = kEnvKeys;
        keys.insert(keys.end(), c.extra.begin(), c.extra.end());
        AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"EnvMap", 0, keys}});
        ASSERT_NE(a.shader, nullptr);
        a.shader->m_constantSet->m_usedMask = ~std::uint64_t{0};
        a.SetOwn("cRefIdx", c.index);
        a.Find("EnvMap")->Apply(a.shader);
        shadertest::ExpectNear4(a.Own("cF0"), c.f0, 1e-6f, "cF0");
        const Float4 r = a.Own("rRefIdx");
        // The first reciprocal comes from the index's own x even where the fourth component
        // decides F0: in the third case it is 1 / 2, not 1 / 1.33.
        EXPECT_FLOAT_EQ(r[0], 1.0f / c.index[0]);
        EXPECT_FLOAT_EQ(r[3], c.f0[3]);
        // A clean index derives nothing.
        a.SetOwn("cF0", {7, 7, 7, 7});
        // CleanOwn has to come after SetOwn, as an index still marked dirty would make Apply
        // derive cF0 again. The 7 cannot come from the formula, which stays below 1 for positive
        // indices.
        a.CleanOwn();
        a.Find("EnvMap")->Apply(a.shader);
        EXPECT_EQ(a.Own("cF0")[0], 7.0f);
    }
    Keys noRgbs = kEnvKeys;
    noRgbs.pop_back();
    EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"EnvMap", 0, noRgbs}}).shader, nullptr);
}

TEST_F(TextureMap, EnvironmentTextureFromTheMaterialOrTheAccessoryWithItsScale) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"EnvMap", 0, kEnvKeys}}, {ShaderSampler{6, 0, 3, 3, "sEnv"}});
    ASSERT_NE(a.shader, nullptr);
    // Chunk 0, two words, last item: flags with bit 0, then the scale.
    const std::uint32_t chunks[3] = {0u | 2u << 16 | 1u << 24, 1u, std::bit_cast<std::uint32_t>(2.5f)};
    S_TEXTURE_BINDING own{}, material{}, plain{};
    own.m_userChunks = chunks;
    a.shader->SetResource(6, &own, nullptr);
    a.SetOwn("cRefl", {0.5f, 0.25f, 0.125f, 9});
    for (const S_TEXTURE_BINDING*& t : a.shader->m_pendingTextures) t = kNoPendingTexture;
    a.Find("EnvMap")->Apply(a.shader);
    EXPECT_EQ(a.shader->m_pendingTextures[3], &own) << "no material: the accessory's own, placed";
    EXPECT_EQ(a.Own("cRl"), (Float4{0.5f, 0.25f, 0.125f, 2.5f}));

    MaterialTextureList list;
    list.m_count = 2;
    list.m_textures[0] = &material;
    list.m_textures[1] = &plain;
    // Both textures are zero-filled bindings without user chunks. With a material in place the
    // accessory's own 2.5 no longer counts, and the scale falls back to 1.
    Material(a.shader, &list, {{0, 6}, {1, 6}});
    for (const S_TEXTURE_BINDING*& t : a.shader->m_pendingTextures) t = kNoPendingTexture;
    a.Find("EnvMap")->Apply(a.shader);
    EXPECT_EQ(a.shader->m_pendingTextures[3], kNoPendingTexture) << "the material binds its own";
    EXPECT_EQ(a.Own("cRl")[3], 1.0f) << "the last kind-6 entry has no chunk 0";
    // The list was declared after the shader and is destroyed before it, so the shader must not
    // keep this pointer into its teardown.
    a.shader->m_materialTextures = nullptr;
}

TEST_F(TextureMap, TransformAndWaterDropFormsChainTheirLinks) {
    Keys transform = kEnvKeys;
    transform[2].second = 1;
    AccessoryShader env = shadertest::MakeAccessoryShader(rig, {{"EnvMap", 0, transform}});
    ASSERT_NE(env.shader, nullptr);
    EXPECT_EQ(env.Index("mW2E"), env.Index("cRl") + 6);
    EXPECT_EQ(env.shader->m_constantSet->Slot(env.Index("mW2E"))->storage, kStorageStatic);

    Keys drop = transform;
    for (const char* k : {"Normal", "UseNormalTexCoord", "NormalMapEnvMask", "Mirror", "Compress"}) drop.push_back({k, 0});
    AccessoryShader water = shadertest::MakeAccessoryShader(rig, {{"WaterDrop", 0, drop}});
    ASSERT_NE(water.shader, nullptr);
    const std::uint32_t first = water.Index("cRl");
    // The water-drop form puts its two own constants between the six that start at cRl and the
    // matrix, which moves mW2E from offset 6 to 8. A total of 9 then means that cRl sits at index
    // 0.
    EXPECT_EQ(water.Index("clDropAlpha"), first + 6);
    EXPECT_EQ(water.Index("clDropOpaque"), first + 7);
    EXPECT_EQ(water.Index("mW2E"), first + 8);
    EXPECT_EQ(water.shader->m_constantSet->GetConstantCount(), 9u);
    EXPECT_EQ(water.Own("clDropAlpha"), (Float4{1, 1, 1, 1}));
    drop.pop_back();
    EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"WaterDrop", 0, drop}}).shader, nullptr);
}

TEST_F(TextureMap, PatternProjectionShearsByTheDepthAndNeverDividesByNone) {
    const Matrix44 identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // For d = (1, 0, -2) a point shifts by -d.x / d.z = 0.5 in x per unit of depth, and the x
    // scale of -1 / 2 turns that into -0.25; the negative depth also makes z -1. A d.z of 0 or
    // 1e-6 counts as no depth, since dividing by 1e-6 would give a shear of 500000.
    struct Case {
        Vector4 d;
        Vector4 row2;
    } const cases[] = {
        {{0, 0, 1, 0}, {0, 0, 1, 0}},
        {{1, 0, -2, 0}, {-0.25f, 0, -1, 0}},
        {{1, 1, 0, 0}, {0, 0, 1, 0}},          // no depth: no shear, no flip
        {{1, 1, 1e-6f, 0}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        Matrix44 out;
        BuildPatternProjection(&out, c.d, identity, 2, 4, 1, 0);
        // The scales are the negated reciprocals of the sizes 2 and 4; the translations 1.5 and
        // 0.5 match the offsets 1 and 0 plus a half.
        EXPECT_EQ(out.m[0][0], -0.5f);
        EXPECT_EQ(out.m[1][1], -0.25f);
        EXPECT_EQ(out.m[3][0], 1.5f);
        EXPECT_EQ(out.m[3][1], 0.5f);
        const Vector4& r = out.Row(2);
        EXPECT_EQ(r.x, c.row2.x);
        EXPECT_EQ(r.y, c.row2.y);
        EXPECT_EQ(r.z, c.row2.z);
    }
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"PatternMap", 0, {{"MapType", 0}}}},
                                                        {ShaderSampler{7, 0, 9, 2, "sPattern"}});
    ASSERT_NE(a.shader, nullptr);
    auto* pattern = static_cast<CPatternMapAccessory*>(a.Find("PatternMap"));
    EXPECT_EQ(pattern->m_patternSamplerSlot, 9);
    EXPECT_EQ(a.Own("fPtn")[0], 1.0f);
    a.shader->m_constantSet->m_usedMask = ~std::uint64_t{0};
    pattern->m_patternPlanes[0] = Vector4{0.25f, 0.75f, 1, 1};
    // The plane was written straight into the member, which marks nothing, so the slot is marked
    // dirty by hand for Apply to take it up.
    a.shader->m_constantSet->MarkDirty(a.Index("fPtnPlSub"));
    pattern->Apply(a.shader);
    EXPECT_EQ(a.Own("fPtn1"), (Float4{0.25f, 0.75f, 0, 0}));
    EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"PatternMap", 0, {}}}).shader, nullptr);
}

TEST_F(TextureMap, NormalMapsLandAroundSamplerCode3sSlot) {
    S_TEXTURE_BINDING first{}, second{}, blend{};
    MaterialTextureList list;
    list.m_count = 3;
    list.m_textures[0] = &first;
    list.m_textures[1] = &second;
    list.m_textures[2] = &blend;
    // Of the kind-3 entries the first goes one slot before that of sampler 3 and the second to the
    // slot itself, so slot 5 gives 4 and 5. With slot 0 only the second has a valid place. For
    // NormalMapBlend, a kind-21 entry stops both placements.
    struct Case {
        const char* kind;
        std::int16_t slot;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> entries;
        std::int32_t firstAt, secondAt;  // -1: placed nowhere
    } const cases[] = {
        {"FaceRobot", 5, {{0, 3}, {1, 3}}, 4, 5},
        {"FaceRobot", 5, {{0, 3}}, 4, -1},
        {"FaceRobot", 0, {{0, 3}, {1, 3}}, -1, 0},   // slot -1 lies outside
        {"NormalMapBlend", 5, {{0, 3}, {1, 3}}, 4, 5},
        {"NormalMapBlend", 5, {{0, 3}, {1, 3}, {2, 21}}, -1, -1},
        {"NormalMap", 5, {{0, 3}, {1, 3}}, -1, -1},
    };
    for (const Case& c : cases) {
        AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{c.kind, 0, kNormalKeys}},
                                                            {ShaderSampler{3, 0, c.slot, 0, "sNormal"}});
        ASSERT_NE(a.shader, nullptr) << c.kind;
        Material(a.shader, &list, c.entries);
        for (const S_TEXTURE_BINDING*& t : a.shader->m_pendingTextures) t = kNoPendingTexture;
        a.Find(c.kind)->Apply(a.shader);
        for (std::int32_t s = 0; s < 16; ++s) {
            // An expected position of -1 never equals s, so such a texture must be missing from
            // all 16 slots.
            const S_TEXTURE_BINDING* want = s == c.firstAt ? &first : s == c.secondAt ? &second : kNoPendingTexture;
            EXPECT_EQ(a.shader->m_pendingTextures[s], want) << c.kind << " slot " << s;
        }
        a.shader->m_materialTextures = nullptr;
    }
    Keys noCompress = kNormalKeys;
    noCompress.pop_back();
    EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"NormalMapBlend", 0, noCompress}}).shader, nullptr);
    AccessoryShader blendShader = shadertest::MakeAccessoryShader(rig, {{"NormalMapBlend", 0, kNormalKeys}});
    ASSERT_NE(blendShader.shader, nullptr);
    // No Apply has run yet: building the shader alone leaves fBW dirty, with a count of 16.
    EXPECT_TRUE(blendShader.OwnDirty("fBW"));
    EXPECT_EQ(blendShader.shader->m_constantSet->Slot(blendShader.Index("fBW"))->dirtyCount, 16u);
}

} // namespace
