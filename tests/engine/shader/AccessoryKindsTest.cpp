// Every accessory kind through the library: the constants an accessory reserves never
// pass what its creator counted (the shader's constant storage is sized by the count),
// and a second accessory's constants follow the first's.
#include "engine/shader/BillboardAccessory.h"
#include "engine/shader/EmissiveMapAccessory.h"
#include "engine/shader/EnvMapAccessory.h"
#include "engine/shader/FurAccessories.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/HeightFogAccessory.h"
#include "engine/shader/LPVAccessory.h"
#include "engine/shader/LightProbeAccessory.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/MaterialScalerAccessory.h"
#include "engine/shader/NormalMapAccessory.h"
#include "engine/shader/PatternMapAccessory.h"
#include "engine/shader/PrecomputedPixelLightAccessory.h"
#include "engine/shader/RimLightingAccessory.h"
#include "engine/shader/SSSTransmitAccessory.h"
#include "engine/shader/TexAnimationAccessory.h"
#include "engine/shader/TileLightListAccessory.h"
#include "engine/shader/ToneMapAccessory.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::ShaderRig;
using Keys = std::vector<std::pair<std::string, std::uint32_t>>;

// The library is rebuilt for each kind, with a MaterialScaler record ahead of the one under test,
// and the shader made from it is compared with the count read from the file. An ASSERT leaves the
// whole test, so the first kind that fails one also stops the kinds after it.
TEST(AccessoryKinds, ReservedConstantsStayWithinTheCreatorsCount) {
    ShaderRig rig;
    // Creators are looked up from a record, so they have to be registered before the first library
    // is checked or built.
    RegisterTexAnimationCreators();
    RegisterGeneralTexAnimationCreator();
    RegisterRimLightingCreator();
    RegisterLightProbeCreator();
    RegisterEmissiveMapCreator();
    RegisterMaterialScalerCreator();
    RegisterPrecomputedPixelLightCreator();
    RegisterLPVCreator();
    RegisterToneMapCreator();
    RegisterBillboardCreator();
    RegisterSSSTransmitCreator();
    RegisterTileLightListCreator();
    RegisterEnvMapCreator();
    RegisterWaterDropCreator();
    RegisterPatternMapCreator();
    RegisterNormalMapCreator();
    RegisterFaceRobotCreator();
    RegisterNormalMapBlendCreator();
    RegisterHeightFogCreator();
    RegisterClusterLightListCreator();
    RegisterClusterDecalListCreator();
    RegisterGlossinessFaderCreator();
    RegisterIndexedRimCreator();
    RegisterAmbientOcclusionCreator();
    RegisterFurDirectionMapCreator();
    // FadeOut has to stay the last pair: the ClusterDecalList record below reuses this list
    // through end() - 1, which drops exactly that key.
    const Keys clusters = {{"IndicesSlot", 1}, {"PositionsSlot", 2}, {"AttributesSlot", 3}, {"ClusterSize", 64},
                           {"ClusterZNum", 16}, {"FadeOut", 1}};
    const Keys normal = {{"Mirror", 0}, {"TexCoord", 0}, {"SpecularMap", 0}, {"Compress", 0}};
    const Keys env = {{"MapType", 0}, {"Reflection", 0}, {"Transform", 1}, {"RGBS", 0}};
    // WaterDrop takes the four EnvMap keys and five more at zero, nine in total.
    Keys drop = env;
    for (const char* k : {"Normal", "UseNormalTexCoord", "NormalMapEnvMask", "Mirror", "Compress"}) drop.push_back({k, 0});
    // AmbientOcc appears twice because its two records carry different keys: one has Scaler with
    // DiffuseOcclusionSub, the other only DiffuseOcclusionMain.
    const std::vector<fixtures::ShaderAccessoryRecord> kinds = {
        {"TexAnimationColor3", 0, {}}, {"TexAnimationOcclusionMap", 0, {}}, {"TexAnimationAll", 0, {}},
        {"Rim", 0, {{"Target", 0}}}, {"LightProbe", 0, {}}, {"EmiMap", 0, {}}, {"MaterialScaler", 0, {}},
        {"PrecomputedPixelLight", 0, {}}, {"LPV", 0, {}}, {"ToneMap", 0, {{"Type", 0}, {"Exposure", 1}}},
        {"Billboard", 0, {{"Type", 10}, {"Switch", 4}, {"S3D", 0}}},
        {"SSSTransmit", 0, {{"SeparateSpec", 0}, {"Transmit", 1}, {"DepthInMRT", 0}, {"DepthMapType", 15}}},
        {"TileLightList", 0, {{"IndicesSlot", 1}, {"PositionsSlot", 2}, {"AttributesSlot", 3}, {"TileSize", 8}}},
        {"EnvMap", 0, env}, {"WaterDrop", 0, drop}, {"PatternMap", 0, {{"MapType", 2}}}, {"NormalMap", 0, normal},
        {"FaceRobot", 0, normal}, {"NormalMapBlend", 0, normal}, {"HeightFog", 0, {{"LayerNum", 3}}},
        {"ClusterLightList", 0, clusters}, {"ClusterDecalList", 0, Keys(clusters.begin(), clusters.end() - 1)},
        {"GlossinessFader", 0, {}}, {"IndexedRim", 0, {}}, {"Dir", 0, {{"Type", 2}, {"DrawBase", 0}}},
        {"AmbientOcc", 0, {{"Scaler", 1}, {"DiffuseOcclusionSub", 2}}}, {"AmbientOcc", 0, {{"DiffuseOcclusionMain", 2}}},
    };
    // Each kind beside a material scaler.
    for (const fixtures::ShaderAccessoryRecord& kind : kinds) {
        const fixtures::Bytes lib =
            fixtures::WriteShaderLibrary(shadertest::AccessoryShader::Library({{"MaterialScaler", 0, {}}, kind}));
        CShaderFile* file = shadertest::ReadShaderFile(lib);
        ASSERT_NE(file, nullptr);
        rig.files.push_back(file);
        std::uint32_t size = 0, count = 0;
        // The count filled in here covers both records, as it is compared below with the constant
        // count of the whole set.
        ASSERT_TRUE(IsAccessoryRecordSupported(file, &size, &count)) << kind.creator;
        CShader* shader = rig.Make(file, nullptr, false);
        ASSERT_NE(shader, nullptr) << kind.creator;
        ASSERT_NE(shader->m_constantSet, nullptr);
        // An upper bound and not an equality, since a creator may count more than its accessory
        // takes. Billboard with Type 10 and Switch 4 counts 4 + 2 constants but reserves 4.
        EXPECT_LE(shader->m_constantSet->GetConstantCount(), count) << kind.creator;
        ASSERT_NE(shader->FindAccessory(kind.creator.c_str()), nullptr) << kind.creator;
        // Each link's constants start where the link before it ended.
        std::uint32_t links = 0;
        // The walk runs from the newest table back through base to the first one. The first must
        // start at 0, and each later one at its base's Total(): after a base totalling 5, the next
        // starts at 5. A gap or an overlap would break the equality.
        for (const CShaderConstantTable* t = shader->m_constantSet->m_table; t; t = t->base, ++links) {
            EXPECT_EQ(t->first, t->base ? t->base->Total() : 0u) << kind.creator;
        }
        // One link is enough here, so a kind that adds no table of its own still passes.
        EXPECT_GE(links, 1u);
        // vAmbScl is looked up for each kind, and the scaler is the one record they share, so
        // finding it shows that a second accessory does not hide the first one's names. 0xFFFFFFFF
        // is the index for a name not found.
        EXPECT_NE(CShaderConstantTable::FindIndex(shader->m_constantSet->m_table, "vAmbScl"), 0xFFFFFFFFu);
    }
    // Tone map and LPV state lives outside the rig, so it is reset here to keep it from reaching
    // later tests.
    ResetToneMapStateForTest();
    ResetLPVStateForTest();
}

} // namespace
