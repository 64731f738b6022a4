// The stand-in battle's hair over the generated archive: the character's package gives
// one hair object and its tessellated shader on the graphics device, each step records its simulation and
// tessellation; without a device nothing is made.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/graphics/GraphicsCommand.h"
#include "game/app/StandInHair.h"
#include "game/render/TessellatedHairShader.h"
#include "game/main/DataArchive.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StandInHairTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        std::string error;
        ASSERT_TRUE(datagentest::CopyGeneratedData(OVT_DATAGEN_SOURCES, root_ + "/play/x", error)) << error;
        ASSERT_TRUE(OpenDataArchive());
    }
    void TearDown() override {
        device.Stop();
        ArchiveFixture::TearDown();
    }
    NullGfxDevice device;
};

TEST_F(StandInHairTest, TheCharactersPonytailIsMadeAndSteppedOnTheDevice) {
    {
        CStandInHair none;
        EXPECT_EQ(none.CountHairObjects(), 0u) << "no device";
        none.Step(1.0f / 60.0f);
        EXPECT_EQ(none.CountSteps(), 0u);
    }
    device.Start();
    CStandInHair hair;
    ASSERT_EQ(hair.CountHairObjects(), 1u);
    // The hair's shader comes from pass shader 32 with the hair's constants after the
    // anisotropic material's.
    ASSERT_NE(hair.GetHairShader(), nullptr);
    EXPECT_EQ(fzgl::CShaderConstantTable::FindIndex(hair.GetHairShader()->m_constantSet->m_table, "vWCenter"),
              std::uint32_t{kHairWCenter});
    device.gfx->StartFrame(0);
    const std::uint32_t* from = device.gfx->m_write;
    hair.Step(1.0f / 60.0f);
    std::uint32_t dispatches = 0, draws = 0;
    for (const gfxtest::DecodedCommand& c : gfxtest::DecodeWords(from, device.gfx->m_write)) {
        dispatches += c.op == fzgl::kGfxDispatch;
        draws += c.op == fzgl::kGfxDraw;
    }
    EXPECT_EQ(dispatches, 1u);
    EXPECT_EQ(draws, 2u);
    EXPECT_EQ(hair.CountSteps(), 1u);
}

} // namespace
