// The slots a pass reads, gathered over every selection of a library and a filter of its
// programs, and the state manager letting go of what a pass never reads.
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/SlotUsageTable.h"
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

fixtures::Bytes Key(std::uint32_t key) {
    fixtures::ByteWriter w;
    w.U32(key);
    return w.Take();
}

// Two techniques by three programs (keys 1, 2, 3), one pass each; the second technique's
// records name other slots, so a walk of only the current selection would miss them.
fixtures::ShaderLibrary Library() {
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}, std::array<std::uint32_t, 12>{1}};
    lib.parameterSetSize = 4;
    lib.parameterSets = {Key(1), Key(2), Key(3)};
    lib.samplerTables = {{0, {{0x80, 0, 0, 0, "a"}}},
                         {0, {{0x81, 0, 1, 2, "b"}, {0x82, 0, -1, -1, "none"}}},
                         {0, {{0x83, 0, 3, 3, "c"}, {0x84, 0, 16, 20, "past the stage"}}},
                         {0, {{0x85, 0, 9, 9, "second technique"}}}};
    for (std::uint32_t technique = 0; technique < 2; ++technique) {
        for (std::uint32_t program = 0; program < 3; ++program) {
            fixtures::ShaderPass pass;
            pass.samplerTable = technique == 1 && program == 0 ? 3 : program;
            lib.passes.push_back(pass);
        }
    }
    return lib;
}

TEST(SlotUsageTable, GathersTheSlotsOfEveryRecordWhoseProgramIsTaken) {
    shadertest::ShaderRig rig;
    CShaderFile* file = shadertest::ReadShaderFile(fixtures::WriteShaderLibrary(Library()));
    ASSERT_NE(file, nullptr);
    struct Case {
        std::uint32_t programs;  // bit n takes program n
        std::uint32_t textures, samplers;
    } const cases[] = {
        {0b001, 1u << 0 | 1u << 9, 1u << 0 | 1u << 9},  // both techniques' first program
        {0b010, 1u << 1, 1u << 2},                      // texture and sampler slots apart; -1 is none
        {0b100, 1u << 3, 1u << 3},                      // slots past the stage's 16 left out
        {0b111, 0b1011u | 1u << 9, 0b1101u | 1u << 9},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        S_SLOT_USAGE_TABLE table;
        const auto takes = [](std::uint32_t program, const void* user) {
            return ((*static_cast<const std::uint32_t*>(user) >> program) & 1u) != 0;
        };
        BuildSlotUsageTable(*file, takes, &c.programs, &table);
        EXPECT_EQ(table.textures, c.textures) << "programs " << c.programs;
        EXPECT_EQ(table.samplers, c.samplers) << "programs " << c.programs;
    }
    S_SLOT_USAGE_TABLE all;
    BuildSlotUsageTable(*file, nullptr, nullptr, &all);
    EXPECT_TRUE(all.Reads(9) && all.Reads(2) && !all.Reads(4)) << "no filter takes every program";
    file->Release();
}

TEST(SlotUsageTable, APassLetsGoOfTheTexturesItNeverReadsAndTheMarkClears) {
    shadertest::ShaderRig rig;
    CShaderStateManager* manager = CShaderStateManager::Create(rig.gfx, nullptr);
    ASSERT_NE(manager, nullptr);
    CDX11Texture* texture = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_NE(texture, nullptr);
    for (std::uint32_t slot : {0u, 3u, 7u}) rig.gfx->BindTextureCached(kGfxPixelStage, slot, &texture->m_binding);
    const auto bound = [&](std::uint32_t slot) { return rig.gfx->m_boundTextures[kGfxPixelStage][slot] != nullptr; };

    S_SLOT_USAGE_TABLE table;
    table.AddSlots(1u << 0, 1u << 3);  // a slot read only for its sampler counts as read
    ApplySlotUsageTable(manager, &table);
    EXPECT_EQ(manager->m_slotUsage, &table);
    EXPECT_TRUE(bound(0));
    EXPECT_TRUE(bound(3));
    EXPECT_FALSE(bound(7)) << "no program of the pass reads slot 7";

    rig.gfx->BindTextureCached(kGfxPixelStage, 7, &texture->m_binding);
    ApplySlotUsageTable(manager, nullptr);
    EXPECT_EQ(manager->m_slotUsage, nullptr);
    EXPECT_TRUE(bound(7)) << "clearing the mark unbinds nothing";
    for (std::uint32_t slot : {0u, 3u, 7u}) rig.gfx->BindTextureCached(kGfxPixelStage, slot, nullptr);
    ReleaseRefLocked(texture);
    manager->Release();
}

}  // namespace
