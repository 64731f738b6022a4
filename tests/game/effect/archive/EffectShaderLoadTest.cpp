// The effect shaders a battle's start reads from the archive's file 4371 into the scene's
// shader table: registered under slots 135 and 136, prepared for the stage (view 0's
// environment map as their scene input, constant-usage tracking on), given back at the
// battle's end, and made again by the next battle in the same entries.
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/effect/EffectShaderPrograms.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "game/effect/EffectSystem.h"
#include "game/render/GlobalTextureTable.h"
#include "game/stage/StageEnvMapSet.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/EffectLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Effect::CEffectSystem;

class EffectShaderLoad : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        if (fzgl::FindEffectShaderProgram("EffectOffscreen.ps.cso") == nullptr)
            GTEST_SKIP() << "no effect programs in this build";
        device.Start();
        table.Initialize(nullptr);
        effects = std::make_unique<CEffectSystem>();
    }
    void TearDown() override {
        effects.reset();
        table.Terminate();
        if (CStageEnvMapSet* maps = GetStageEnvMapSet()) ReleaseStageEnvMaps(maps);
        DestroyStageEnvMapSet();
        if (device.gfx != nullptr) device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
        device.Stop();
        ArchiveFixture::TearDown();
    }

    // File 4371 with its first `items` items (the two libraries, the offscreen program).
    void WriteShaderFile(std::uint32_t items = 3) {
        fixtures::PackedContainerWriter file(0);
        for (const char* name : {"EffectShader", "EffectShaderSecond"}) {
            shaderlib::BuildResult built =
                shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription(name), shaderlib::EffectShaderPrograms());
            ASSERT_TRUE(built.ok) << built.message;
            if (items-- > 0) file.Add(std::move(built.file));
        }
        const fzgl::S_EMBEDDED_FILE* offscreen = fzgl::FindEffectShaderProgram("EffectOffscreen.ps.cso");
        if (items > 0) file.Add(fixtures::Bytes(offscreen->bytes, offscreen->bytes + offscreen->size));
        fixtures::LinkDataWriter writer;
        writer.SetRaw(4371, file.Build());
        WriteArchive(writer);
        ASSERT_TRUE(OpenDataArchive());
    }
    std::uint32_t Registered() const {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < CGlobalTextureTable::kEntries; ++i) n += table.Get(i) != nullptr;
        return n;
    }

    NullGfxDevice device;
    CGlobalTextureTable table;
    std::unique_ptr<CEffectSystem> effects;
};

TEST_F(EffectShaderLoad, EachBattleRegistersBothShadersUnderTheirSlotsAndGivesThemBack) {
    ASSERT_NO_FATAL_FAILURE(WriteShaderFile());
    for (int battle = 0; battle < 2; ++battle) {
        ASSERT_TRUE(effects->LoadShaders(table)) << "battle " << battle;
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::uint32_t entry = effects->GetPassShaderEntry(i);
            // The same entries every battle: nothing is left behind to push them along.
            EXPECT_EQ(entry, i) << "battle " << battle;
            EXPECT_EQ(table.Find(CEffectSystem::kPassShaderSlots[i]), entry);
            fzgl::CFZGLEffectShader* shader = effects->GetEffectShader(i);
            ASSERT_NE(shader, nullptr);
            EXPECT_EQ(table.Get(entry), static_cast<fzgl::CShader*>(shader));
            EXPECT_NE(shader->m_state & fzgl::CFZGLEffectShaderBase::kUsageTracking, 0u);
        }
        EXPECT_EQ(Registered(), 2u);
        effects->ReleaseShaders();
        EXPECT_EQ(Registered(), 0u);
        EXPECT_EQ(table.Find(135), CGlobalTextureTable::kFull);
        EXPECT_EQ(effects->GetPassShaderEntry(0), CEffectSystem::kNoPassShader);
        EXPECT_EQ(effects->GetEffectShader(0), nullptr);
    }
}

// A second load without a release in between gives the first shaders back first.
TEST_F(EffectShaderLoad, LoadingAgainReplacesWhatTheLastLoadRegistered) {
    ASSERT_NO_FATAL_FAILURE(WriteShaderFile());
    ASSERT_TRUE(effects->LoadShaders(table));
    ASSERT_TRUE(effects->LoadShaders(table));
    EXPECT_EQ(Registered(), 2u);
}

// A file that is not three items, or a table without room for the second shader: nothing
// is held (the first shader's entry is free again) and effects draw with the default shader.
TEST_F(EffectShaderLoad, ARefusedLoadLeavesNothingRegistered) {
    ASSERT_NO_FATAL_FAILURE(WriteShaderFile(2));
    EXPECT_FALSE(effects->LoadShaders(table));
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(EffectShaderLoad, AFullTableRefusesTheLoadAndKeepsNothing) {
    ASSERT_NO_FATAL_FAILURE(WriteShaderFile());
    // Every entry but the last taken by a shader of the table's own (never drawn).
    fzgl::CFZGLEffectShader* filler = nullptr;
    ASSERT_TRUE(effects->LoadShaders(table));
    filler = effects->GetEffectShader(0);
    filler->AddRef();
    effects->ReleaseShaders();
    for (std::uint32_t i = 0; i + 1 < CGlobalTextureTable::kEntries; ++i) {
        filler->AddRef();
        ASSERT_EQ(table.Register(7, filler), i);
    }
    filler->Release();
    EXPECT_FALSE(effects->LoadShaders(table));
    EXPECT_EQ(table.Get(CGlobalTextureTable::kEntries - 1), nullptr) << "the first shader was registered and kept";
    EXPECT_EQ(effects->GetPassShaderEntry(0), CEffectSystem::kNoPassShader);
    EXPECT_EQ(effects->GetPassShaderEntry(1), CEffectSystem::kNoPassShader);
    EXPECT_EQ(effects->GetEffectShader(0), nullptr);
}

// The stage's environment map (a texture set) becomes the scene input the scene passes
// sample, held by the shader; it is no texture, so nothing is ever copied into it.
TEST_F(EffectShaderLoad, ViewZerosEnvironmentMapIsTheShadersSceneInput) {
    ASSERT_NO_FATAL_FAILURE(WriteShaderFile());
    ASSERT_TRUE(CreateStageEnvMapSet());
    fzgl::CDX11TexContext* map = device.gfx->CreateTexContext(2);
    ASSERT_NE(map, nullptr);
    StoreStageEnvMap(GetStageEnvMapSet(), map, 0);
    ASSERT_TRUE(effects->LoadShaders(table));
    for (std::uint32_t i = 0; i < 2; ++i) {
        const fzgl::CFZGLEffectShader* shader = effects->GetEffectShader(i);
        EXPECT_EQ(shader->m_sceneHolder, map) << i;
        EXPECT_EQ(shader->m_sceneBinding, map->Slot(0)) << i;
        EXPECT_EQ(shader->m_sceneTexture, nullptr) << i;
    }
    effects->ReleaseShaders();
    fzgl::ReleaseRefLocked(map);
}

// The scene's depth the main draw hands over reaches both shaders' soft passes, held
// while they have it; the display reset lets it go.
TEST_F(EffectShaderLoad, TheScenesDepthReachesBothShadersUntilTheReset) {
    ASSERT_NO_FATAL_FAILURE(WriteShaderFile());
    ASSERT_TRUE(effects->LoadShaders(table));
    fzgl::CDX11Texture* depth = device.gfx->CreateRenderTexture(64, 32, 1, 5, 0, 0);
    ASSERT_NE(depth, nullptr);
    const std::int32_t held = depth->m_refCount;
    effects->SetSceneDepth(depth, nullptr);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(effects->GetEffectShader(i)->m_depthTexture, depth) << i;
        EXPECT_EQ(effects->GetEffectShader(i)->m_depthMode, 3u) << "one-channel reciprocal depth";
    }
    EXPECT_EQ(depth->m_refCount, held + 2);
    effects->SetSceneDepth(depth, nullptr);
    EXPECT_EQ(depth->m_refCount, held + 2) << "the same depth again is not taken twice";
    effects->ReleasePassShaderInputs();
    for (std::uint32_t i = 0; i < 2; ++i) EXPECT_EQ(effects->GetEffectShader(i)->m_depthTexture, nullptr) << i;
    EXPECT_EQ(depth->m_refCount, held);
    effects->ReleaseShaders();
    fzgl::ReleaseRefLocked(depth);
}

} // namespace
