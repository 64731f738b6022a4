// Tiled lighting: the attenuation-curve rule, the records refused, the tile count across
// the viewport, and the buffer bindings recorded around a shader's Begin and End.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/TileLightListAccessory.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;
using Keys = std::vector<std::pair<std::string, std::uint32_t>>;

// Tests rely on this order: entry 0 is skipped to leave out the indices slot, and entry 3 is
// overwritten with bad tile sizes.
const Keys kSlots = {{"IndicesSlot", 10}, {"PositionsSlot", 11}, {"AttributesSlot", 12}, {"TileSize", 16}};

TEST(TileLightCurve, ExtraValuesAndTheirPositions) {
    // Present values are packed in the order curve, occlusion, third, with -1 for an absent one,
    // so a position equals the number of present values before it. 0x88 with occlusion gives 0, 1
    // and 2; 3 with occlusion has no curve, so the other two move down to 0 and 1.
    struct Case {
        std::uint32_t a;
        bool o;
        std::int32_t count, curve, occlusion, third;
    } const cases[] = {
        {0x80, true, 2, 0, 1, -1},
        {3, false, 1, -1, -1, 0},
        {1, false, 0, -1, -1, -1},
        {1, true, 1, -1, 0, -1},
        {0, false, 1, 0, -1, -1},
        {0x88, true, 3, 0, 1, 2},
        {0x188, false, 2, 0, -1, 1},
        {3, true, 2, -1, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountExtraValues(c.a, c.o), c.count) << c.a;
        EXPECT_EQ(GetCurveParamIndex(c.a), c.curve) << c.a;
        EXPECT_EQ(GetOcclusionIndex(c.a, c.o), c.occlusion) << c.a;
        EXPECT_EQ(GetThirdValueIndex(c.a, c.o), c.third) << c.a;
    }
}

class TileLightList : public ::testing::Test {
protected:
    void SetUp() override { RegisterTileLightListCreator(); }
    ShaderRig rig;
};

TEST_F(TileLightList, RecordsAndTheirRefusals) {
    struct Case {
        // The failure message reads the first extra key, so each case needs at least one.
        Keys extra;
        bool built;
    } const cases[] = {
        {{{"ExAttributesSlot", 999}}, true},                  // no extra values: the slot is not read
        {{{"OccRate", 1}}, false},                            // extra values need their slot
        {{{"OccRate", 1}, {"ExAttributesSlot", 13}}, true},
        {{{"OccRate", 1}, {"ExAttributesSlot", 128}}, false},
        {{{"SptAttCurv", 3}}, false},
        {{{"SptAttCurv", 3}, {"SptExAttributesSlot", 14}}, true},
        {{{"SptAttributesSlot", 200}}, false},
    };
    // Direct3D 11 has 128 shader resource slots per stage, numbered 0 to 127, so 128 is the first
    // one out of range. SptAttCurv 3 needs its extra slot because 3 asks for one extra value even
    // without occlusion.
    for (const Case& c : cases) {
        Keys keys = kSlots;
        keys.insert(keys.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"TileLightList", 0, keys}}).shader != nullptr, c.built)
            << c.extra.front().first;
    }
    // A size of 0 would leave the tile count dividing by zero, and 0x80000000 is negative when
    // read as a signed 32-bit number.
    for (std::uint32_t size : {0u, 0x80000000u}) {
        Keys keys = kSlots;
        keys[3].second = size;
        EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"TileLightList", 0, keys}}).shader, nullptr) << size;
    }
    Keys noIndices(kSlots.begin() + 1, kSlots.end());
    EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"TileLightList", 0, noIndices}}).shader, nullptr);
}

TEST_F(TileLightList, BeginBindsTheBuffersAndCountsTilesEndUnbinds) {
    Keys keys = kSlots;
    keys.push_back({"SptAttributesSlot", 20});
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"TileLightList", 0, keys}});
    ASSERT_NE(a.shader, nullptr);
    CShaderAccessory* tiles = a.Find("TileLightList");
    CDX11Texture* target = rig.gfx->CreateRenderTexture(2048, 64, 1, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
    // The count rounds up so that a partly covered tile is included: 1920 / 16 is exactly 120,
    // while 1921 leaves one pixel over and needs 121. The 2048-wide target holds both viewports.
    for (const auto& [width, want] : {std::pair{1920u, 120}, std::pair{1921u, 121}}) {
        rig.gfx->SetViewport(S_VIEWPORT{width, 64, 0, 0, 0.0f, 1.0f});
        const std::uint32_t* from = rig.Mark();
        EXPECT_TRUE(tiles->OnBegin(a.shader));
        const auto bound = shadertest::OfOp(rig.Since(from), kGfxSetBufferResource);
        ASSERT_EQ(bound.size(), 4u) << "indices, positions, attributes, spot attributes";
        // The upper half of the command's first word carries the slot in its high byte and the
        // stage in its low byte.
        EXPECT_EQ(bound[0].words[0] >> 16, (10u << 8) | kGfxPixelStage);
        EXPECT_EQ(bound[3].words[0] >> 16, (20u << 8) | kGfxPixelStage);
        std::int32_t count = 0;
        // The constant holds an integer, so its bits are copied out instead of being read as a
        // float.
        std::memcpy(&count, a.shader->m_constantSet->Slot(a.Index("nTileNumX"))->value.bytes, 4);
        EXPECT_EQ(count, want) << width;
        from = rig.Mark();
        tiles->OnEnd(a.shader);
        EXPECT_EQ(shadertest::OfOp(rig.Since(from), kGfxSetBufferResource).size(), 4u);
    }
    rig.gfx->PopRenderTargets(0);
    ReleaseRefLocked(target);
}

} // namespace
