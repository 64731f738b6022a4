// The pattern the characters sample: the stage's own while it has one, otherwise the
// action system's white texture with full strength; released before the white goes.
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/Shader.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/stage/StageEnvMapSet.h"
#include "game/stage/StagePatternMap.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/CommonSheetWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only binds to slot 7 are kept, so the size of the list is the number of pattern binds, and each
// entry pairs the image with the resource that owns it.
class PatternLoggingShader final : public fzgl::CShader {
public:
    void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner) override {
        if (id == 7) calls.push_back({texture, owner});
    }
    struct Call {
        const fzgl::S_TEXTURE_BINDING* texture;
        const fzgl::CResource* owner;
    };
    std::vector<Call> calls;
};

// The sheet holds one 4 x 4 texture at four bytes a pixel, 64 bytes in all; the other six pixel
// lists stay empty.
std::vector<std::uint8_t> OneTextureSheet() {
    datagen::SheetLayout layout;
    std::vector<std::uint8_t> pixels[7];
    layout.width[0] = layout.height[0] = 4;
    pixels[0].assign(4 * 4 * 4, 0x80);
    return datagen::SheetFileOf(layout, pixels, false);
}

class StagePatternHolder : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        fixtures::LinkDataWriter archive;
        // The sheet is filed under the coordinator's overlay number before the archive is opened,
        // so that CreateSharedResources can find it there.
        archive.SetRaw(static_cast<std::int32_t>(CVeskActorDrawCoordinator::kOverlayFile), OneTextureSheet());
        WriteArchive(archive);
        ASSERT_TRUE(OpenDataArchive());
        device.Start();
    }
    void TearDown() override {
        device.Stop();
        ArchiveFixture::TearDown();
    }
    NullGfxDevice device;
};

TEST_F(StagePatternHolder, WithoutTheStagesPatternTheActionSystemsWhiteOneIsBound) {
    CVeskActorDrawCoordinator coordinator;
    PatternLoggingShader shader;
    SetActionPatternHolder(&coordinator);
    BindStagePattern(&shader);
    // The holder is already set here, but it has no texture to offer until CreateSharedResources
    // has run.
    EXPECT_TRUE(shader.calls.empty()) << "no white texture before the shared resources";
    coordinator.CreateSharedResources();
    fzgl::CDX11Texture* white = coordinator.GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    BindStagePattern(&shader);
    ASSERT_EQ(shader.calls.size(), 1u);
    EXPECT_EQ(shader.calls[0].texture, &white->m_binding);
    EXPECT_EQ(shader.calls[0].owner, white);
    BindStagePatternEx(&shader);
    EXPECT_EQ(shader.calls.size(), 1u) << "the adapter's form binds the stage's pattern only";

    // With the stage's pattern, that one; the holder is not asked.
    ASSERT_TRUE(CreateStagePatternMap());
    const std::vector<std::uint8_t> sheet = OneTextureSheet();
    ASSERT_TRUE(GetStagePatternMap()->Load(sheet.data(), static_cast<std::uint32_t>(sheet.size())));
    const fzgl::CDX11TexContext* textures = GetStagePatternMap()->textures;
    ASSERT_NE(textures, nullptr);
    BindStagePattern(&shader);
    ASSERT_EQ(shader.calls.size(), 2u);
    EXPECT_EQ(shader.calls[1].texture, textures->Slot(0));
    EXPECT_EQ(shader.calls[1].owner, textures);
    // The stage's map goes first, so the bind after the holder is cleared has neither source left
    // and the count stays at 2.
    DestroyStagePatternMap();

    // The holder is a global pointer to a local object, so it is cleared before the coordinator is
    // reset and leaves scope.
    SetActionPatternHolder(nullptr);
    BindStagePattern(&shader);
    EXPECT_EQ(shader.calls.size(), 2u) << "no holder, nothing";
    coordinator.Reset();
}

} // namespace
