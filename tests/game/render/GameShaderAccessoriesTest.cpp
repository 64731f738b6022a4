// The game's accessory kinds on shaders built from libraries that name them: where their
// constants land and what they start at, the shared light-map block and its lifetime,
// the program-wide values they follow, and the textures they hold.
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/MaterialScalerAccessory.h"
#include "game/render/GameShaderAccessories.h"
#include "game/render/PreLightAccessories.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using shadertest::AccessoryShader;
using shadertest::CountedOwner;
using shadertest::Float4;
using shadertest::ShaderRig;

// Builds small shaders from lists of accessory names and checks the constants, shared blocks and
// texture references each kind manages. The kinds are registered first, here from two sources
// because MaterialScaler is not among the game's five. The program-wide setters are followed by
// ApplyPassZero before a shader's constants are read, since that pass carries the values over.
// Several tests release a shader halfway to see which references go with it.
void RegisterGameKinds() {
    RegisterGameShaderAccessories();
    fzgl::RegisterMaterialScalerCreator();
}

// Walks the creators' linked list to its null end. The list belongs to the program, not to a test,
// so the total depends on what was registered earlier and is only good for comparing.
std::uint32_t CountKinds() {
    std::uint32_t n = 0;
    for (const fzgl::CShaderAccessoryCreator* c = fzgl::CShaderAccessoryCreator::First(); c; c = c->m_next) ++n;
    return n;
}

TEST(GameShaderAccessories, RegistrationAddsFiveKindsOnce) {
    RegisterGameShaderAccessories();
    // Counted after the first call, not before it: an earlier test may have registered the kinds
    // already, and then that call adds nothing.
    const std::uint32_t once = CountKinds();
    RegisterGameShaderAccessories();
    EXPECT_EQ(CountKinds(), once);
    for (const char* name : {"PreLight", "LightMap", "ColorController", "Qn", "ScarBlend"}) {
        bool found = false;
        for (const fzgl::CShaderAccessoryCreator* c = fzgl::CShaderAccessoryCreator::First(); c; c = c->m_next) {
            found = found || std::string(c->m_name) == name;
        }
        EXPECT_TRUE(found) << name;
    }
}

TEST(GameShaderAccessories, PreLightFollowsTheAccessoryBeforeItAndTheSharedValues) {
    RegisterGameKinds();
    ShaderRig rig;
    // The order of the list decides the constants: MaterialScaler comes first, so PreLight's two
    // land at 3 and 4 instead of at the start.
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"MaterialScaler", 0, {}}, {"PreLight", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    EXPECT_EQ(a.Index("uvOffset"), 3u);
    EXPECT_EQ(a.Index("clAmbientScaler"), 4u);
    EXPECT_EQ(a.Own("uvOffset"), (Float4{0, 0, 1, 1}));
    EXPECT_EQ(a.Own("clAmbientScaler")[0], 1.0f);

    const float half[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    SetPreLightAmbientScaler(half);
    shadertest::ApplyPassZero(a.shader);
    EXPECT_EQ(a.Own("clAmbientScaler")[1], 0.25f);
    // Written only when the shared value moves: a value the game put there stays.
    a.SetOwn("clAmbientScaler", Float4{9, 9, 9, 0});
    shadertest::ApplyPassZero(a.shader);
    EXPECT_EQ(a.Own("clAmbientScaler")[0], 9.0f);
    // The scaler is program-wide and outlives this shader, so ones are put back for the tests that
    // run later.
    const float one[4] = {1, 1, 1, 1};
    SetPreLightAmbientScaler(one);

    CountedOwner first, second;
    first.m_refCount = second.m_refCount = 1;
    fzgl::S_TEXTURE_BINDING texture{};
    a.shader->SetResource(kPreLightResourceA, &texture, &first);
    a.shader->SetResource(kPreLightResourceB, &texture, &second);
    // Each slot holds a reference of its own. Replacing the owner in slot A takes first from 2
    // back to 1 and second from 2 to 3, as second now sits in both slots.
    a.shader->SetResource(kPreLightResourceA, &texture, &second);
    EXPECT_EQ(first.m_refCount, 1u) << "replaced: given back";
    EXPECT_EQ(second.m_refCount, 3u);
    // The rig's list and the test's pointer each hold the shader, so both must let go before its
    // texture slots are given back.
    rig.shaders.clear();
    a.shader->Release();
    EXPECT_EQ(second.m_refCount, 1u) << "both slots given back with the shader";
}

TEST(GameShaderAccessories, LightMapShadersShareABlockUntilOneOfThemGoes) {
    RegisterGameKinds();
    ShaderRig rig;
    const std::vector<fixtures::ShaderAccessoryRecord> records = {{"LightMap", 0, {}}};
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, records);
    AccessoryShader b = shadertest::MakeAccessoryShader(rig, records);
    ASSERT_NE(a.shader, nullptr);
    ASSERT_NE(b.shader, nullptr);
    fzgl::CShaderConstantSet* shared = GetLightMapSharedBlock();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(a.shader->m_extraConstantSets[0], shared);
    EXPECT_EQ(b.shader->m_extraConstantSets[0], shared);

    // The first entry is a's, since a was made first. Once a is gone the program-wide pointer is
    // null, yet the block lives on because b still lists it, which keeps the raw pointer in shared
    // usable below.
    rig.shaders.erase(rig.shaders.begin());
    a.shader->Release();
    EXPECT_EQ(GetLightMapSharedBlock(), nullptr) << "the program's use went with the first shader";
    AccessoryShader c = shadertest::MakeAccessoryShader(rig, records);
    ASSERT_NE(c.shader, nullptr);
    EXPECT_NE(c.shader->m_extraConstantSets[0], shared) << "a new block";
    EXPECT_EQ(b.shader->m_extraConstantSets[0], shared) << "the second keeps the old one";

    // The occlusion reaches the block as what is left of it, kept to 0..1; b writes the
    // block it lists.
    const struct {
        float occlusion, maxOcclusion;
    } cases[] = {{0.25f, 0.75f}, {-1.0f, 1.0f}, {2.0f, 0.0f}};
    // What is left is 1 - occlusion: 1 - 0.25 = 0.75, 1 - (-1) = 2 is cut to 1, and 1 - 2 = -1 is
    // raised to 0.
    for (const auto& k : cases) {
        SetLightMapOcclusion(k.occlusion);
        shadertest::ApplyPassZero(b.shader);
        EXPECT_EQ(AccessoryShader::Get(shared, kLmMaxOcclusion)[0], k.maxOcclusion) << k.occlusion;
    }
    const float bright[4] = {2, 2, 2, 1};
    SetLightMapDiffuseScaler1(bright);
    shadertest::ApplyPassZero(b.shader);
    EXPECT_EQ(AccessoryShader::Get(shared, kLmDiffuseScaler1)[0], 2.0f);

    // A new light-map shader puts the stage's values back to their defaults.
    AccessoryShader d = shadertest::MakeAccessoryShader(rig, records);
    ASSERT_NE(d.shader, nullptr);
    // The loop left the occlusion at 2 and the diffuse scaler was set to 2, so ones here come from
    // making d. A stage must therefore set its values after its light-map shaders are made, or
    // they are lost.
    EXPECT_EQ(*GetLightMapOcclusion(), 1.0f);
    EXPECT_EQ(GetLightMapDiffuseScaler1()[0], 1.0f);
    EXPECT_EQ(AccessoryShader::Get(d.shader->m_extraConstantSets[0], kLmFade)[0], 1.0f);
    EXPECT_EQ(AccessoryShader::Get(d.shader->m_extraConstantSets[0], kLmDiffuseScaler2)[2], 1.0f);
}

TEST(GameShaderAccessories, ScarBlendQnAndColorControllerStartValuesAndTextures) {
    RegisterGameKinds();
    ShaderRig rig;
    AccessoryShader a = shadertest::MakeAccessoryShader(
        rig, {{"MaterialScaler", 0, {}}, {"ScarBlend", 0, {}}, {"Qn", 0, {}}, {"ColorController", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    EXPECT_EQ(a.Index("fDamageRate"), 3u) << "from the first free constant";
    EXPECT_EQ(a.Index("fDelayParam"), 4u);
    EXPECT_EQ(a.Own("fDamageRate")[0], 0.0f);
    EXPECT_EQ(a.shader->m_constantSet->Slot(a.Index("fDamageRate"))->storage, fzgl::kStorageSlot);
    EXPECT_EQ(a.Index("fQuenorThreshold"), 5u);
    EXPECT_EQ(a.Own("fQuenorThreshold")[0], 1.0f);
    EXPECT_EQ(a.Index("ccrACol"), 11u);

    a.SetOwn("ccrACol", Float4{1, 1, 1, 0});
    shadertest::ApplyPassZero(a.shader);
    // Unlike PreLight's ambient scaler, which keeps a value put there until the shared one moves,
    // this constant loses the 1 at the next pass.
    EXPECT_EQ(a.Own("ccrACol")[0], 0.0f) << "the colour control is written back every draw";

    CountedOwner scar, ignored;
    scar.m_refCount = ignored.m_refCount = 1;
    fzgl::S_TEXTURE_BINDING texture{};
    a.shader->SetResource(136, &texture, &ignored);
    EXPECT_EQ(ignored.m_refCount, 1u) << "id 136 is no scar texture";
    a.shader->SetResource(134, &texture, &scar);
    EXPECT_EQ(scar.m_refCount, 2u);
    // The cast is unchecked and relies on the name ScarBlend standing for this class; a failed
    // Find stays null through it and is caught by the assertion.
    auto* accessory = static_cast<CVESKScarBlendAccessory*>(a.Find("ScarBlend"));
    ASSERT_NE(accessory, nullptr);
    EXPECT_EQ(accessory->m_textures[0], &texture);
    // The null owner decides here, although the binding pointer is valid: the view is cleared and
    // the old owner's count drops from 2 to 1.
    a.shader->SetResource(134, &texture, nullptr);
    EXPECT_EQ(accessory->m_textures[0], nullptr) << "no texture clears the view";
    EXPECT_EQ(scar.m_refCount, 1u);
}

} // namespace
