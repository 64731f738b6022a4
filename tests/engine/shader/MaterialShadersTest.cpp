// The physically based material shaders, the eye shaders and the shadow-map shader: the
// ambient constants from the maps and the parameter object, the specular map count from
// the library, the parameter words compared, the eye's specular maximum carried into
// its pixel copy, and the shadow-map shader's active mapper, variant and blending.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/EyeShader.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/ShadowMapShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace {

using namespace fzgl;
using fixtures::ShaderSampler;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// A texture record told apart by its sampler word.
S_TEXTURE_BINDING FakeTexture(std::uint64_t key, std::uint16_t width, std::uint32_t mips) {
    S_TEXTURE_BINDING t;
    t.m_samplerWord = key;
    t.m_width = width;
    // The mip count sits from bit 10 up in the packed word, so nine mips become 0x2400. The shader
    // turns that count into its last mip level, which is why nine mips show up as 8 in the
    // constants below.
    t.m_packed = static_cast<std::uint16_t>(mips << 10);
    return t;
}

// Builds one parameter-set block of the given byte size. A size of 8 keeps only the first two
// words, and a size of 20 leaves the fifth word zero.
fixtures::Bytes Word4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t size) {
    fixtures::Bytes out(size, 0);
    const std::uint32_t w[5] = {a, b, c, d, 0};
    // The smaller of the two sizes is copied: a short block is not written past its end, and a
    // long one takes just the four given words.
    std::memcpy(out.data(), w, std::min<std::uint32_t>(size, 16));
    return out;
}

// The shader pointer is null when the library is refused, so the tests assert on it before they
// cast it to the concrete class.
template <class T>
AccessoryShader MakeShader(ShaderRig& rig, fixtures::ShaderLibrary lib) {
    AccessoryShader a{rig};
    a.shader = rig.Make<T>(fixtures::WriteShaderLibrary(lib), T::ConstantTable());
    return a;
}

fixtures::ShaderLibrary PbLibrary(std::vector<fixtures::ShaderAccessoryRecord> records = {}) {
    // Sampler id 26 is placed at slot 3 and id 27 at slot 5. The ids and slots differ on purpose
    // here, so a texture bound by id instead of by slot would be noticed.
    return AccessoryShader::Library(records, {ShaderSampler{26, 0, 3, 3, "sAmb"}, ShaderSampler{27, 0, 5, 5, "sAmbSpc"}});
}

TEST(PhysicallyBasedShader, AmbientConstantsWithoutAndWithAParameterObject) {
    ShaderRig rig;
    AccessoryShader a = MakeShader<CPhysicallyBasedStandardShader>(rig, PbLibrary());
    ASSERT_NE(a.shader, nullptr);
    auto* pb = static_cast<CPhysicallyBasedStandardShader*>(a.shader);
    // The two textures differ in width and mip count, so the constants show which one they were
    // taken from: 8 and 1/256 can only come from the specular map.
    S_TEXTURE_BINDING specular = FakeTexture(0x77, 256, 9), ambient = FakeTexture(0x66, 16, 1);
    pb->SetResource(27, &specular, nullptr);
    pb->SetResource(26, &ambient, nullptr);
    const auto words = rig.Draw(a.shader);
    // x tells whether an ambient map is bound, y is the material factor (1 without a parameter
    // object), z is the specular map's mip count less one, and w is one over its width.
    EXPECT_EQ(a.Own("vAmbParam"), (Float4{1, 1, 8, 1.0f / 256}));
    EXPECT_EQ(a.Own("vAmbOccRat"), (Float4{1, 0, 1, 0}));
    EXPECT_EQ(a.Own("vAmbDifScl"), (Float4{1, 1, 1, 1}));
    // The maps go to the slots the pass records for ids 26 and 27.
    std::uint32_t seen = 0;
    for (const auto& c : shadertest::OfOp(words, kGfxSetTexture)) {
        // Bits 1 and 2 record each map at its expected pixel slot, and bit 4 records either map at
        // any other place. A result of 3 therefore means that both were bound and neither went
        // astray.
        if (c.Operand64(1) == 0x66) seen |= (c.High() == ((3u << 8) | kGfxPixelStage)) ? 1u : 4u;
        if (c.Operand64(1) == 0x77) seen |= (c.High() == ((5u << 8) | kGfxPixelStage)) ? 2u : 4u;
    }
    EXPECT_EQ(seen, 3u);

    // Only the ambient map is taken away. The specular map stays bound, so z and w must survive
    // the second draw while x falls to 0.
    pb->SetResource(26, nullptr, nullptr);
    CPhysicallyBasedShaderParameter* p = CPhysicallyBasedShaderParameter::Create(nullptr);
    ASSERT_NE(p, nullptr);
    p->m_factor1 = 0.5f;
    // The second component of the constant is the remainder to one: a ratio of 0.25 gives 0.75,
    // just as the default ratio of 1 gave 0 above.
    p->m_occlusionRatioA = 0.25f;
    p->m_ambientSpecularScale[2] = 3.0f;
    pb->SetParameter(p);
    rig.Draw(a.shader);
    EXPECT_EQ(a.Own("vAmbParam"), (Float4{0, 0.5f, 8, 1.0f / 256})) << "no ambient map: x is 0";
    EXPECT_EQ(a.Own("vAmbOccRat"), (Float4{0.25f, 0.75f, 1, 0}));
    EXPECT_EQ(a.Own("vAmbSpcScl"), (Float4{1, 1, 3, 1}));
    // This drops the reference that Create gave the test. The shader holds one of its own from
    // SetParameter, so the object stays alive until the shader lets go too.
    ReleaseRefLocked(p);
}

TEST(PhysicallyBasedShader, SpecularMapCountAndTheBranchCount) {
    struct Case {
        std::uint32_t count;
        // Counts are clamped to eight maps, and the register count is the clamped count divided by
        // four, rounded up. Five maps need two registers, while 12 becomes 8 and so needs two, not
        // three.
        std::int32_t maps, registers;
    } const cases[] = {{1, 1, 1}, {5, 5, 2}, {8, 8, 2}, {12, 8, 2}, {0, 0, 0}};
    for (const Case& c : cases) {
        ShaderRig rig;
        AccessoryShader a = MakeShader<CPhysicallyBasedStandardShader>(
            rig, PbLibrary({{"MultiAmbientSpecularMap", 0, {{"Count", c.count}}}}));
        ASSERT_NE(a.shader, nullptr);
        auto* pb = static_cast<CPhysicallyBasedStandardShader*>(a.shader);
        EXPECT_EQ(pb->m_pb.specularCount, c.maps) << c.count;
        EXPECT_EQ(pb->m_pb.registerCount, c.registers) << c.count;
    }
    ShaderRig rig;
    // With "Branch" set, the number of maps in use is passed to the program as an integer
    // constant.
    AccessoryShader a = MakeShader<CPhysicallyBasedStandardShader>(
        rig, PbLibrary({{"MultiAmbientSpecularMap", 0, {{"Count", 4}, {"Branch", 1}}}}));
    ASSERT_NE(a.shader, nullptr);
    auto* pb = static_cast<CPhysicallyBasedStandardShader*>(a.shader);
    S_TEXTURE_BINDING m0 = FakeTexture(1, 64, 1), m2 = FakeTexture(2, 64, 1);
    EXPECT_EQ(pb->SetTexture(0, &m0, nullptr, 0.5f), 1u);
    // Map 1 is left empty on purpose. The expected count is then 3, the highest bound index plus
    // one, and not 2, the number of bound maps.
    EXPECT_EQ(pb->SetTexture(2, &m2, nullptr, 0.25f), 1u);
    a.CleanOwn();
    rig.Draw(a.shader);
    std::int32_t n = 0;
    // The constant holds an integer, so its bytes are copied out as one; reading it as a float
    // would give a different number.
    std::memcpy(&n, a.shader->m_constantSet->Slot(a.Index("nAmbSpcNum"))->value.bytes, 4);
    EXPECT_EQ(n, 3);
    const float* weights = static_cast<const float*>(a.shader->m_constantSet->Slot(a.Index("vAmbSpcWgt"))->value.bound.pointer);
    // The weight is still the one passed in. Normalising 0.5 and 0.25 would have turned it into a
    // third, so neither setting a texture nor drawing rescales the weights.
    EXPECT_EQ(weights[2], 0.25f);
}

TEST(PhysicallyBasedShader, TheFirstSpecularMapSetsMipAndWidthTermsOnlyWhenItChanges) {
    ShaderRig rig;
    AccessoryShader a = MakeShader<CPhysicallyBasedStandardShader>(rig, PbLibrary());
    ASSERT_NE(a.shader, nullptr);
    auto* pb = static_cast<CPhysicallyBasedStandardShader*>(a.shader);
    S_TEXTURE_BINDING big = FakeTexture(1, 128, 8), small = FakeTexture(2, 32, 6);
    EXPECT_EQ(pb->SetTexture(0, &big, nullptr, 1.0f), 1u);
    // Eight mips give a last level of 7. The neighbouring term is the reciprocal of the width,
    // 1/128.
    EXPECT_EQ(pb->m_pb.source[2], 7.0f);
    EXPECT_EQ(pb->m_pb.source[3], 1.0f / 128);
    big.m_width = 64; // the same texture again keeps the terms
    // The return value reports a change of weight. The binding and its weight are both as before,
    // so the call answers 0 and the altered width of 64 is not picked up.
    EXPECT_EQ(pb->SetTexture(0, &big, nullptr, 1.0f), 0u) << "unchanged weight";
    EXPECT_EQ(pb->m_pb.source[3], 1.0f / 128);
    pb->SetTexture(0, &small, nullptr, 1.0f);
    EXPECT_EQ(pb->m_pb.source[2], 5.0f);
    EXPECT_EQ(pb->m_pb.source[3], 1.0f / 32);
    // A null first map resets the mip term to 0 instead of leaving the 5 of the small texture
    // behind.
    pb->SetTexture(0, nullptr, nullptr, 1.0f);
    EXPECT_EQ(pb->m_pb.source[2], 0.0f);
    // Valid map indices run from 0 to 7, so index 8 is refused with 0.
    EXPECT_EQ(pb->SetTexture(8, &small, nullptr, 1.0f), 0u) << "only eight maps";
}

// A texture owner whose references a test counts; the test keeps the first.
struct PbCountedOwner : CResource {
    PbCountedOwner() { m_refCount = 1; }
    // The owners live on the test's stack, so destruction must not free them, even if a count were
    // to reach zero.
    void Destroy() override {}
};

TEST(PhysicallyBasedShader, ReleaseGivesBackEveryReferenceAndId6ReachesMapZeroOnlyThroughSetResourceEx) {
    ShaderRig rig;
    AccessoryShader a = MakeShader<CPhysicallyBasedStandardShader>(rig, PbLibrary());
    ASSERT_NE(a.shader, nullptr);
    auto* pb = static_cast<CPhysicallyBasedStandardShader*>(a.shader);
    PbCountedOwner owners[4];
    S_TEXTURE_BINDING first = FakeTexture(1, 64, 1), second = FakeTexture(2, 32, 1);
    // The same texture is bound in three places, each with a separate owner, so a count that ends
    // up wrong points to the binding that kept or lost a reference.
    pb->SetResource(26, &first, &owners[0]);
    pb->SetTexture(0, &first, &owners[1], 1.0f);
    pb->SetTexture(7, &first, &owners[2], 1.0f);
    CPhysicallyBasedShaderParameter* material = CPhysicallyBasedShaderParameter::Create(nullptr);
    ASSERT_NE(material, nullptr);
    pb->SetParameter(material);
    // One reference belongs to the test and the other to the shader.
    EXPECT_EQ(material->m_refCount, 2u);

    pb->SetResource(6, &second, &owners[3]);
    EXPECT_EQ(pb->m_pb.specularMaps[0], &first) << "id 6 through SetResource is the class's own";
    // The extended call does reach map zero. It must release the old owner and take the new one,
    // which the two counts after it check.
    pb->SetResourceEx(6, &second, &owners[3], 0);
    EXPECT_EQ(pb->m_pb.specularMaps[0], &second);
    EXPECT_EQ(owners[1].m_refCount, 1u) << "the map it replaced was given back";
    EXPECT_EQ(owners[3].m_refCount, 2u);

    // The rig has to forget the shader before the test releases it by hand; otherwise the rig
    // would release it a second time when it is torn down.
    rig.shaders.clear();
    pb->Release();
    for (const PbCountedOwner& owner : owners) EXPECT_EQ(owner.m_refCount, 1u);
    EXPECT_EQ(material->m_refCount, 1u);
    ReleaseRefLocked(material);
}

// The log is global because the accessory is built inside the shader and goes away with it, while
// the test reads the calls after the release.
std::vector<std::pair<std::uint32_t, const S_TEXTURE_BINDING*>> g_pbHeardResources;

class PbHearingAccessory : public CShaderAccessory {
public:
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource*, CShader*) override {
        // Null textures are logged as well, since an unbinding is exactly what the test waits for.
        g_pbHeardResources.push_back({id, texture});
        return 0;
    }
};

class PbHearingCreator : public CShaderAccessoryCreator {
public:
    PbHearingCreator() : CShaderAccessoryCreator("PbHearing") {}
    // The size must cover the whole accessory, because Construct places the object into memory
    // supplied by its caller and allocates nothing itself.
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(PbHearingAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override { return new (memory) PbHearingAccessory; }
};

TEST(PhysicallyBasedShader, ADecoratedShadersAccessoriesHearTheAmbientMapGoAtRelease) {
    ShaderRig rig;
    // The creator has to exist before the shader is made, since the library's "PbHearing" record
    // is matched to it by name while the accessories are built.
    PbHearingCreator creator;
    AccessoryShader a = MakeShader<CPhysicallyBasedStandardShader>(rig, PbLibrary({{"PbHearing", 0, {}}}));
    ASSERT_NE(a.shader, nullptr);
    ASSERT_NE(a.shader->FindAccessory("PbHearing"), nullptr);
    S_TEXTURE_BINDING ambient = FakeTexture(1, 64, 1);
    a.shader->SetResource(26, &ambient, nullptr);
    // The log is emptied after the binding call, so the single entry expected later can only come
    // from the release.
    g_pbHeardResources.clear();
    rig.shaders.clear();
    a.shader->Release();
    ASSERT_EQ(g_pbHeardResources.size(), 1u);
    EXPECT_EQ(g_pbHeardResources[0].first, 26u);
    EXPECT_EQ(g_pbHeardResources[0].second, nullptr);
}

TEST(PhysicallyBasedShader, AnEnvironmentEntryBindsItsThirdTextureAsAmbientAndItsFirstAsSpecular) {
    ShaderRig rig;
    AccessoryShader a = MakeShader<CPhysicallyBasedStandardShader>(
        rig, PbLibrary({{"MultiAmbientSpecularMap", 0, {{"Count", 2}}}}));
    ASSERT_NE(a.shader, nullptr);
    auto* pb = static_cast<CPhysicallyBasedStandardShader*>(a.shader);
    S_TEXTURE_BINDING textures[3] = {FakeTexture(1, 64, 3), FakeTexture(2, 32, 1), FakeTexture(3, 16, 1)};
    // The entry holds pointers to bindings, not bindings, so the test can compare addresses to see
    // which texture ended up where.
    S_TEXTURE_BINDING* slots[3] = {&textures[0], &textures[1], &textures[2]};
    CDX11TexContext entry;
    // The test's own reference keeps the count above zero while the shader takes and returns its
    // references to this stack object.
    entry.m_refCount = 1;
    entry.m_slots = slots;

    const struct {
        std::uint32_t count;
        const S_TEXTURE_BINDING* ambient;
        // A count of 2 has no third texture, so the ambient map becomes null while the specular
        // one stays. A count of 0 clears both, though the slot array still holds three pointers.
        const S_TEXTURE_BINDING* specular;
    } cases[] = {{3, &textures[2], &textures[0]}, {2, nullptr, &textures[0]}, {0, nullptr, nullptr}};
    for (const auto& c : cases) {
        entry.m_count = c.count;
        // The weight is set back to 3 in each round because binding the specular map normalises
        // the stored weights in place. Without this the second round would start from 0.75 and
        // give 1/1.75, about 0.57, for map 0.
        pb->SetTexture(1, nullptr, nullptr, 3.0f);
        BindStageEnvMapTexture(&entry, pb);
        BindStageEnvMapSpecular(&entry, pb);
        EXPECT_EQ(pb->m_pb.ambientMap, c.ambient) << c.count;
        EXPECT_EQ(pb->m_pb.specularMaps[0], c.specular) << c.count;
        EXPECT_EQ(pb->m_pb.weights[0], 0.25f) << "1 and 3 normalised over the two maps";
        EXPECT_EQ(pb->m_pb.weights[1], 0.75f);
    }
    entry.m_count = 3;
    BindStageEnvMapTexture(&entry, pb);
    BindStageEnvMapTexture(nullptr, pb);
    EXPECT_EQ(pb->m_pb.ambientMap, &textures[2]) << "no entry: nothing bound, the last one kept";
    rig.shaders.clear();
    pb->Release();
    EXPECT_EQ(entry.m_refCount, 1u) << "the entry's references given back with the shader";
    // The slots belong to this stack frame, so the entry is detached from them before it is
    // destroyed.
    entry.m_slots = nullptr;
}

TEST(PhysicallyBasedShader, TextureWeightsNormaliseOverTheMapCountAndAZeroSumStays) {
    struct Case {
        std::int32_t count;
        float in[4];
        float out[4];
        bool changed;
    };
    // In the first row the three counted weights sum to 2 and are halved, while the 7 is neither
    // summed nor scaled. A zero sum must skip the division, or the weights would become NaN. The
    // change flag is raised only when the weights are really rewritten.
    const Case cases[] = {
        {3, {0.5f, 0.5f, 1.0f, 7.0f}, {0.25f, 0.25f, 0.5f, 7.0f}, true}, // the fourth is past the maps
        {3, {0, 0, 0, 2.0f}, {0, 0, 0, 2.0f}, false},
        {2, {0.25f, 0.75f, 0, 0}, {0.25f, 0.75f, 0, 0}, false},          // already summing to one
        {0, {1, 1, 1, 1}, {1, 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        S_PB_AMBIENT_STATE state;
        state.specularCount = c.count;
        for (int i = 0; i < 4; ++i) state.weights[i] = c.in[i];
        state.NormalizeAmbientSpecularWeights();
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(state.weights[i], c.out[i]) << c.count << " " << i;
        EXPECT_EQ(state.weightsChanged != 0, c.changed) << c.count;
    }
}

TEST(PhysicallyBasedShader, ParameterWordsComparedAsFarAsTheLibrarysBlocks) {
    struct Case {
        // The library's block size sets how many words are compared: 16 bytes cover words 0 to 3,
        // 20 bytes add word 4, and 8 bytes stop after word 1.
        std::uint32_t size;
        bool word4Compared;
    } const cases[] = {{16, false}, {20, true}, {8, false}};
    for (const Case& c : cases) {
        ShaderRig rig;
        fixtures::ShaderLibrary lib = PbLibrary();
        lib.parameterSetSize = c.size;
        lib.parameterSets = {Word4(0, 0, 0, 0, c.size)};
        AccessoryShader a = MakeShader<CPhysicallyBasedStandardShader>(rig, lib);
        ASSERT_NE(a.shader, nullptr) << c.size;
        // The buffers are longer than the largest block, so a comparison over 20 bytes stays
        // inside them.
        fixtures::Bytes x(24, 0), y(24, 0);
        y[16] = 1; // word 4
        EXPECT_EQ(a.shader->MatchesParameterSet(x.data(), y.data()), !c.word4Compared) << c.size;
        y[16] = 0;
        y[4] = 1; // word 1
        // Word 1 occupies bytes 4 to 7, which lie inside even the smallest block, so a mismatch is
        // expected for each of the three sizes.
        EXPECT_EQ(a.shader->MatchesParameterSet(x.data(), y.data()), c.size < 8) << c.size;
    }
}

TEST(PhysicallyBasedShader, AnisotropicAddsItsConstantAfterTheSix) {
    ShaderRig rig;
    AccessoryShader a = MakeShader<CPhysicallyBasedAnisotropicShader>(rig, PbLibrary());
    ASSERT_NE(a.shader, nullptr);
    // The base shader's constants take indices 0 to 5, so the added one must come straight after
    // them.
    EXPECT_EQ(a.Index("vASp"), 6u);
    a.CleanOwn();
    // Both values start at zero, so setting zeros must not mark the constant for upload. The
    // second call changes them and must be stored.
    static_cast<CPhysicallyBasedAnisotropicShader*>(a.shader)->SetAnisotropicSpecular(0.0f, 0.0f);
    EXPECT_FALSE(a.OwnDirty("vASp")) << "unchanged";
    static_cast<CPhysicallyBasedAnisotropicShader*>(a.shader)->SetAnisotropicSpecular(0.5f, 2.0f);
    EXPECT_EQ(a.Own("vASp"), (Float4{0.5f, 2.0f, 0, 0}));
}

TEST(TwinkleEyeShader, SpecularMaximumIsCarriedWithZeroAsTheLargestFloat) {
    ShaderRig rig;
    AccessoryShader a = MakeShader<CTwinkleEyeShader>(rig, AccessoryShader::Library({}));
    ASSERT_NE(a.shader, nullptr);
    EXPECT_EQ(a.Own("prvSpMax")[0], FLT_MAX);
    const struct {
        // Zero stands for no limit and is carried as the largest float. The last step returns to
        // zero after 0.5, which shows that the copy follows the current value and does not keep an
        // earlier one.
        float spMax, carried;
    } steps[] = {{0.0f, FLT_MAX}, {0.5f, 0.5f}, {0.0f, FLT_MAX}};
    for (const auto& s : steps) {
        a.SetOwn("spMax", {s.spMax, 0, 0, 0});
        rig.Draw(a.shader);
        EXPECT_EQ(a.Own("prvSpMax")[0], s.carried) << s.spMax;
    }
    // Not read by the programs: the matrix stays the identity.
    a.shader->m_stateManager->m_defaultCamera.rolledView.m[3][0] = 5.0f;
    rig.Draw(a.shader);
    EXPECT_EQ(static_cast<CTwinkleEyeShader*>(a.shader)->m_worldToView.m[3][0], 0.0f);
    // Bit 0 of the used mask marks the first constant as read by a program. Only then does Apply
    // copy the camera's matrix, so the 5 arrives now and did not in the draw before.
    a.shader->m_constantSet->m_usedMask |= 1;
    static_cast<CTwinkleEyeShader*>(a.shader)->Apply();
    EXPECT_EQ(static_cast<CTwinkleEyeShader*>(a.shader)->m_worldToView.m[3][0], 5.0f);

    AccessoryShader t = MakeShader<CTwinkleEyeTranslucenceShader>(rig, AccessoryShader::Library({}));
    ASSERT_NE(t.shader, nullptr);
    EXPECT_EQ(t.Own("mTwinkleRGBScale")[0], 1.0f);
    t.CleanOwn();
    // The scale already starts at 1, so setting 1 again must leave the constant clean.
    static_cast<CTwinkleEyeTranslucenceShader*>(t.shader)->SetTwinkleRGBScale(1.0f);
    EXPECT_FALSE(t.OwnDirty("mTwinkleRGBScale"));
    static_cast<CTwinkleEyeTranslucenceShader*>(t.shader)->SetTwinkleAlphaScale(0.5f);
    EXPECT_EQ(t.Own("mTwinkleAlphaScale")[0], 0.5f);
}

// A mapper with a constant set of its own, active for itself unless redirected.
struct TestMapper {
    CShadowMapper mapper;
    // The mapper is given the address of this pointer, so a test can redirect it later and the
    // shader sees the new target. As the struct points into itself, it must not be copied or
    // moved.
    CShadowMapper* active = &mapper;
    // This is the memory behind the mapper's constant set, so it has to live as long as the set is
    // used.
    alignas(16) std::uint8_t storage[512] = {};
    explicit TestMapper(std::uint32_t kind) {
        // The names and the table are static because the attached set goes on using them after the
        // constructor returns.
        static constexpr S_SHADER_CONSTANT_DESC names[1] = {{"sbias", 2, kShaderFloat4, 0, 0}};
        static constexpr CShaderConstantTable table{nullptr, 0, 1, names};
        mapper.m_kind = kind;
        mapper.m_constantSet = CShaderConstantSet::Attach(storage, &table);
        mapper.m_activeMapper = &active;
        mapper.m_refCount = 1;
    }
};

class ShadowMapShaderTest : public ::testing::Test {
protected:
    CShadowMapShader* Make(TestMapper& m) {
        fixtures::ShaderLibrary lib = AccessoryShader::Library({});
        lib.parameterSetSize = 8;
        // The sets pair word 0 (blend variant 0 or 1) with word 1 (mapper kind 0 or 3). No set
        // exists for any other kind, which the test with kind 5 relies on.
        lib.parameterSets = {Word4(0, 0, 0, 0, 8), Word4(1, 0, 0, 0, 8), Word4(0, 3, 0, 0, 8), Word4(1, 3, 0, 0, 8)};
        lib.passes.assign(lib.parameterSets.size(), lib.passes.front()); // one combination per set
        CShaderFile* file = shadertest::ReadShaderFile(fixtures::WriteShaderLibrary(lib));
        EXPECT_NE(file, nullptr) << "library";
        if (!file) return nullptr;
        rig.files.push_back(file);
        S_SHADER_FACTORY_ARGS args;
        args.context = rig.gfx;
        args.file = file;
        args.extraSetCount = 1;
        // The mapper's constant set becomes the shader's extra set 0, the entry that Begin
        // exchanges for a moment when another mapper is active.
        args.extraSets = &m.mapper.m_constantSet;
        auto* s = static_cast<CShadowMapShader*>(CreateShaderFromFile<CShadowMapShader>(args));
        if (s) {
            rig.shaders.push_back(s);
            s->SetShadowMapContext(&m.mapper);
        }
        return s;
    }
    // Reads one word of the parameter block the shader has currently selected, so it shows the
    // chosen combination and not just the requested one.
    std::uint32_t Word(const CShader* s, std::uint32_t i) const {
        std::uint32_t v = 0;
        std::memcpy(&v, s->m_parameterBlock + 4 * i, 4);
        return v;
    }
    // Before the rig: the shaders drop their mapper references first.
    TestMapper own{3}, other{0};
    ShaderRig rig;
};

TEST_F(ShadowMapShaderTest, TheActiveMappersSetIsSwappedInOnlyAroundTheShaderChange) {
    CShadowMapShader* s = Make(own);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(own.mapper.m_refCount, 2u) << "the shader holds a reference";
    ASSERT_TRUE(s->Begin());
    EXPECT_EQ(s->m_extraConstantSets[0], own.mapper.m_constantSet);
    // GetPassCount comes before Apply because it looks at the render state and settles the variant
    // that Apply then selects.
    s->GetPassCount();
    s->Apply();
    EXPECT_EQ(Word(s, 1), 3u) << "the mapper's kind selects the set";
    s->End();
    // Only the redirected pointer changes; the shader still holds its reference to the first
    // mapper. Its kind of 3 must now give way to the active mapper's 0.
    own.active = &other.mapper;
    ASSERT_TRUE(s->Begin());
    EXPECT_EQ(s->m_extraConstantSets[0], own.mapper.m_constantSet) << "its own set again after Begin";
    EXPECT_EQ(s->m_stateManager->GetCurrentShader(), s);
    s->GetPassCount();
    s->Apply();
    EXPECT_EQ(Word(s, 1), 0u) << "drawn with the active mapper's kind";
    s->End();
    other.mapper.m_kind = 5; // keep the current kind
    ASSERT_TRUE(s->Begin());
    s->GetPassCount();
    s->Apply();
    EXPECT_EQ(Word(s, 1), 0u);
    s->End();
    // Begin reports failure here, so no pass and no End may follow it.
    own.active = nullptr;
    EXPECT_FALSE(s->Begin()) << "no active mapper";
}

TEST_F(ShadowMapShaderTest, BlendingSelectsVariantOneAndIsSwitchedOffOnce) {
    CShadowMapShader* s = Make(own);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Begin());
    // Blending of target 0 on, as some earlier draw left it.
    std::uint32_t* p = rig.gfx->Reserve(1);
    p[0] = GfxWord(kGfxSetBlendEnable, 0x100u);
    rig.gfx->Commit(p + 1);
    // The tracked state has to be set along with the raw command, because the shader decides from
    // the tracked state whether blending is on.
    rig.gfx->m_states.SetBlendEnable(0, true);
    // The mark is taken after the setup, so the test's own blend command is not counted among
    // those the shader writes.
    const std::uint32_t* from = rig.Mark();
    s->GetPassCount();
    const auto first = shadertest::OfOp(rig.Since(from), kGfxSetBlendEnable);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].High(), 0u) << "target 0, off";
    s->Apply();
    // Blending was on when GetPassCount looked, so variant 1 is chosen even though the same call
    // switched blending off.
    EXPECT_EQ(Word(s, 0), 1u);
    from = rig.Mark();
    s->GetPassCount();
    EXPECT_TRUE(shadertest::OfOp(rig.Since(from), kGfxSetBlendEnable).empty()) << "already off";
    s->Apply();
    EXPECT_EQ(Word(s, 0), 0u) << "plain state: variant 0";
    s->End();
}

} // namespace
