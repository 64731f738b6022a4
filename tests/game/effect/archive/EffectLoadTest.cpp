// The effect resources from the archive: the start-up tables and their checks, the ids a
// battle needs, the effect data and textures of those ids (a second load only adds), the
// archive variants the GPU-particle flag picks, and the battle's start and end around them.
#include "engine/effect/EffectShaderPrograms.h"
#include "engine/graphics/GraphicsDevice.h"
#include "game/effect/EffectSystem.h"
#include "game/render/GlobalTextureTable.h"
#include "game/stage/StageEnvMapSet.h"
#include "source/system/GpuParticleProbe.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/EffectFileWriter.h"
#include "tools/fixtures/ChunkedZlibWriter.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/EffectLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using Effect::CEffectSystem;
using Effect::CEffectTables;
using Bytes = std::vector<std::uint8_t>;

// Needed by the combat bit, the non-combat bit, stage 3's bit; played by stage effect 0.
constexpr std::int32_t kCombat = 10, kQuiet = 11, kStage3 = 12, kStageEffect = 2425;

// Writes the low byte first, whatever the host's byte order. The buffer must already reach past
// the value, as nothing here grows it.
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Builds one bit record per effect id, where a set bit means that this id is needed under that
// condition. Bit 0 is combat, bit 1 non-combat, and 1024 plus the stage number stands for a stage.
Bytes NeedTable() {
    Bytes b(std::size_t{CEffectTables::kIds} * CEffectTables::kNeedRecordBytes, 0);
    const auto set = [&](std::int32_t id, std::uint32_t bit) {
        // Bits count from the lowest bit of the first byte. Stage 3 is bit 1027, so it lands in
        // byte 128 of the record with mask 8.
        b[std::size_t(id) * CEffectTables::kNeedRecordBytes + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    };
    set(kCombat, 0);
    set(kQuiet, 1);
    set(kStage3, 1024 + 3);
    return b;
}

// Stage effect numbers 0..3: offset 5 (id 2425), none, 440 (id 2860), -3000 (below 0).
Bytes StageTable() {
    // A 12-byte header holds the section count and two offsets, followed by 8 bytes per stage
    // effect number and then 4 bytes per number for the lights.
    const std::uint32_t effects = 12, lights = effects + CEffectTables::kStageEffectNumbers * 8;
    Bytes b(lights + CEffectTables::kStageEffectNumbers * 4, 0);
    PutU32(b, 0, 2);
    PutU32(b, 4, effects);
    PutU32(b, 8, lights);
    // 0xFFFF is -1 when read as signed and marks a number without an effect. Filling all entries
    // first leaves just the three written below with a value.
    for (std::uint32_t n = 0; n < CEffectTables::kStageEffectNumbers; ++n) PutU16(b, effects + 8 * n, 0xFFFF);
    // Offsets count from id 2420: 2420 + 5 = 2425, 2420 + 440 = 2860 and 2420 - 3000 = -580.
    PutU16(b, effects, 5);
    PutU16(b, effects + 16, 440);
    PutU16(b, effects + 24, static_cast<std::uint16_t>(-3000));
    return b;
}

// Texture 0 for the combat id, 1 and 2 for the quiet one, and two pairs outside the tables.
Bytes TextureUse() {
    // Each pair takes four bytes, the texture index and then the effect id, both low byte first.
    // Texture 600 is stored as 58 02.
    Bytes b;
    const auto pair = [&](std::int16_t texture, std::int16_t id) {
        for (std::int16_t v : {texture, id}) {
            b.push_back(static_cast<std::uint8_t>(v));
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
        }
    };
    pair(0, kCombat);
    pair(1, kQuiet);
    pair(2, kQuiet);
    // This pair names a valid id with a texture index that is too high, the next one a valid
    // texture with an id that is too high, so each limit is tried on its own.
    pair(600, kCombat);
    pair(3, 3000);
    return b;
}

Bytes EffectDataContainer() {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 1.0f, 1}));
    const fixtures::Bytes data = fixtures::WriteEffectData(desc);
    fixtures::PackedContainerWriter container(0);
    // An item's position in the container is its effect id, so ids without data still need an
    // empty item to keep the later ones in place.
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(CEffectTables::kIds); ++id) {
        const bool has = id == kCombat || id == kQuiet || id == kStage3 || id == kStageEffect;
        container.Add(has ? fixtures::BuildChunkedZlib(data.data(), data.size(), 0x10000) : fixtures::Bytes{});
    }
    return container.Build();
}

// The first texture container: `items` atlases (an entry of 0 is an empty item).
Bytes TextureContainer(std::initializer_list<int> items) {
    fixtures::PackedContainerWriter c(0);
    // Entries are one higher than the atlas number to leave 0 free for an empty item: {1, 2, 1}
    // gives atlases 0, 1 and 0.
    for (int t : items) c.Add(t != 0 ? datagen::EffectAtlasTexture(static_cast<std::uint32_t>(t - 1)) : fixtures::Bytes{});
    return c.Build();
}

Bytes EmptyItems(std::uint32_t n) {
    fixtures::PackedContainerWriter c(0);
    for (std::uint32_t i = 0; i < n; ++i) c.Add(fixtures::Bytes{});
    return c.Build();
}

// Keeps a complete working archive in memory as a map from file number to bytes. A test replaces
// the entries it cares about, then calls Open to write the archive and create the effect system on
// it.
class EffectLoad : public ArchiveFixture {
protected:
    // Also called by hand between the cases of a test, after TearDown. It writes its entries anew,
    // so a damaged file from one case does not reach the next.
    void SetUp() override {
        ArchiveFixture::SetUp();
        device.Start();
        files[136] = Bytes(CEffectTables::kIds * 4u, 0);
        files[137] = NeedTable();
        // Both variants of a file get the same bytes, so the other tests pass whichever way the
        // GPU-particle flag stands.
        files[138] = files[139] = TextureUse();
        files[140] = StageTable();
        files[4369] = files[4370] = EffectDataContainer();
        files[4386] = files[4387] = datagen::DefaultEffectMeshFile();
        files[4372] = TextureContainer({1, 2, 1});
        // These containers hold no items, so the texture indices come from file 4372 alone, 0 to
        // 2, unless a test fills another one.
        for (std::uint32_t id : {4373u, 4374u, 4375u, 4376u, 4377u, 4378u, 4385u}) files[id] = EmptyItems(0);
        // The marks are static and shared by all effect systems, so they would leak from one test
        // into the next.
        CEffectSystem::ClearNeeded();
        // The flag is global too; its value is kept here and put back at teardown.
        gpu = GetGpuParticleFlag();
    }
    void TearDown() override {
        // The effect system was created on the device, so it has to go while the device is still
        // running.
        effects.reset();
        CEffectSystem::ClearNeeded();
        SetGpuParticleFlag(gpu);
        if (CStageEnvMapSet* maps = GetStageEnvMapSet()) ReleaseStageEnvMaps(maps);
        DestroyStageEnvMapSet();
        // Closes the open display list and waits for it before the device stops, so that no
        // submitted work is left behind.
        if (device.gfx != nullptr) device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
        device.Stop();
        ArchiveFixture::TearDown();
    }
    // Call it after the last change to the file map, since later changes do not reach the written
    // archive. It loads no tables; that is left to the test. A failed check in here returns from
    // Open but does not end the calling test.
    void Open() {
        fixtures::LinkDataWriter writer;
        for (auto& [id, bytes] : files) writer.SetRaw(id, bytes);
        WriteArchive(writer);
        ASSERT_TRUE(OpenDataArchive());
        effects = std::make_unique<CEffectSystem>();
        ASSERT_TRUE(effects->Create(device.gfx));
    }
    static std::uint32_t CountNeeded() {
        std::uint32_t n = 0;
        for (std::int32_t id = 0; id < static_cast<std::int32_t>(CEffectTables::kIds); ++id) n += CEffectSystem::IsNeeded(id);
        return n;
    }

    NullGfxDevice device;
    std::map<std::uint32_t, Bytes> files;
    std::unique_ptr<CEffectSystem> effects;
    bool gpu = false;
};

TEST_F(EffectLoad, ShortOrDamagedTablesAreRefusedAndTheLaterOnesStayUnloaded) {
    Bytes stage = StageTable();
    Bytes wrongCount = stage, lightsPastEnd = stage;
    // The header says three sections instead of two.
    PutU32(wrongCount, 0, 3);
    // The lights would start four bytes before the end, leaving room for one entry of the table.
    PutU32(lightsPastEnd, 8, static_cast<std::uint32_t>(stage.size()) - 4);
    const struct {
        std::uint32_t file;
        Bytes bytes;
        bool attributes, needs, stageEffects;
    } cases[] = {
        {136, Bytes(CEffectTables::kIds * 4u - 1, 0), false, false, false},
        {137, Bytes(std::size_t{CEffectTables::kIds} * CEffectTables::kNeedRecordBytes - 1, 0), true, false, false},
        {140, wrongCount, true, true, false},
        {140, lightsPastEnd, true, true, false},
        {140, Bytes(8, 0), true, true, false},
    };
    // The expected flags follow the load order of attributes, needs and stage effects: what was
    // read before the bad file stays loaded, and the bad one and those after it do not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        files[c.file] = c.bytes;
        Open();
        EXPECT_FALSE(effects->LoadTables());
        EXPECT_EQ(effects->GetTables().HasAttributes(), c.attributes);
        EXPECT_EQ(effects->GetTables().HasNeeds(), c.needs);
        EXPECT_FALSE(effects->GetTables().HasStageEffects());
        TearDown();
        SetUp();
    }
    // With the sound files back in place the same load succeeds, so the refusals above came from
    // the damage.
    Open();
    EXPECT_TRUE(effects->LoadTables());
    // All five pairs are kept, including the two outside the tables; those are skipped when
    // textures are loaded.
    EXPECT_EQ(effects->GetTables().GetTextureUseCount(), 5u);
}

// Global because the read observer is a lambda without captures and has no other place to write
// to.
std::vector<std::int32_t> g_reads;
TEST_F(EffectLoad, TheGpuParticleFlagPicksTheTextureUseDataAndMeshVariants) {
    Open();
    SetArchiveReadObserver([](std::int32_t file) { g_reads.push_back(file); });
    for (const auto& [flag, wanted, other] :
         {std::tuple{true, std::vector{138, 4369, 4386}, std::vector{139, 4370, 4387}},
          std::tuple{false, std::vector{139, 4370, 4387}, std::vector{138, 4369, 4386}}}) {
        g_reads.clear();
        SetGpuParticleFlag(flag);
        CEffectSystem::MarkNeeded(kCombat);
        ASSERT_TRUE(effects->LoadTables());
        (void)effects->LoadBattleEffects();
        ASSERT_TRUE(effects->LoadMeshContainer());
        // Exactly one read each: a second read would be wasted work, and a read of the other
        // variant would mean that the flag was ignored.
        for (std::int32_t file : wanted) EXPECT_EQ(std::count(g_reads.begin(), g_reads.end(), file), 1) << file;
        for (std::int32_t file : other) EXPECT_EQ(std::count(g_reads.begin(), g_reads.end(), file), 0) << file;
        // The next round marks the same id, and an id that still has its data is not loaded again.
        // Without this release the other data file would not be read.
        effects->ReleaseEffects(true);
    }
    // Taken off again so that later tests do not go on adding to the list.
    SetArchiveReadObserver(nullptr);
}

TEST_F(EffectLoad, NeedBitsAndStageEffectsMarkOnlyTheIdsTheyName) {
    Open();
    ASSERT_TRUE(effects->LoadTables());
    // A bit number past the end of the record is refused and leaves no mark.
    EXPECT_FALSE(effects->MarkNeededByBit(1280));
    EXPECT_EQ(CountNeeded(), 0u);
    EXPECT_TRUE(effects->MarkNeededByBit(1));
    EXPECT_TRUE(CEffectSystem::IsNeeded(kQuiet));
    EXPECT_EQ(CountNeeded(), 1u);
    CEffectSystem::ClearNeeded();
    // Number 0 plays 2425; 1 has none; 2 would be 2860 and 3 below 0; 600 has no entry.
    const std::uint16_t numbers[] = {1, 2, 3, 600, 0};
    // The number that does have an effect comes last, so an entry without one must be skipped and
    // must not end the walk.
    effects->MarkStageEffectsNeeded(3, numbers, 5);
    EXPECT_TRUE(CEffectSystem::IsNeeded(kStage3));
    EXPECT_TRUE(CEffectSystem::IsNeeded(kStageEffect));
    // One mark from stage 3's bit and one from stage effect 0.
    EXPECT_EQ(CountNeeded(), 2u);
    // The lookup returns the computed id as it is; whether that id can be marked is decided by the
    // marking.
    EXPECT_EQ(effects->GetTables().GetStageEffectId(2), 2860);
    EXPECT_EQ(effects->GetTables().GetStageEffectId(1), -1);
}

TEST_F(EffectLoad, OnlyNeededIdsLoadAndTheSecondLoadOnlyAdds) {
    Open();
    ASSERT_TRUE(effects->LoadTables());
    CEffectSystem::MarkNeeded(kCombat);
    // The result counts the ids loaded by this call, not all ids that have data.
    EXPECT_EQ(effects->LoadBattleEffects(), 1u);
    // The pointer is kept to show later that the second load left this data where it was.
    const fzgl::CEffectData* first = effects->GetEffectData(kCombat);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(effects->HasData(kQuiet));
    EXPECT_FALSE(effects->HasData(kStage3)) << "has data in the container but was not marked";
    EXPECT_EQ(effects->CountTextures(), 1u) << "texture 0 only; the pair naming texture 600 is skipped";

    CEffectSystem::MarkNeeded(kQuiet);
    // Two ids are marked by now, but just the new one is loaded and counted.
    EXPECT_EQ(effects->LoadBattleEffects(), 1u);
    EXPECT_EQ(effects->GetEffectData(kCombat), first) << "loaded again";
    EXPECT_TRUE(effects->HasData(kQuiet));
    // Texture 0 from the first load plus 1 and 2 for the quiet id.
    EXPECT_EQ(effects->CountTextures(), 3u);

    // The release drops the marked ids' data and instances and keeps the marks.
    ASSERT_NE(effects->CreateInstance(kCombat), nullptr);
    effects->ReleaseBattleEffects();
    EXPECT_FALSE(effects->HasData(kCombat));
    EXPECT_EQ(effects->CountInstances(), 0u);
    EXPECT_TRUE(CEffectSystem::IsNeeded(kCombat));
}

TEST_F(EffectLoad, TextureLoadingFailsPastIndex510AndStopsAtAnEmptyItem) {
    // 3 + 508 items end at index 510; one more would reach 511.
    for (const auto& [items, loads] : {std::pair{508u, true}, std::pair{509u, false}}) {
        SCOPED_TRACE(items);
        // File 4372 takes indices 0 to 2, so these items start at index 3.
        files[4373] = EmptyItems(items);
        Open();
        ASSERT_TRUE(effects->LoadTables());
        CEffectSystem::MarkNeeded(kCombat);
        (void)effects->LoadBattleEffects();
        // The textures are loaded once more on their own, because the battle load's result is a
        // count of effect data and does not tell whether the textures failed.
        EXPECT_EQ(effects->LoadTextures(), loads);
        TearDown();
        SetUp();
    }
    // Texture 1 is an empty item: loading ends there, successfully, and texture 2 stays
    // absent although it is needed.
    files[4372] = TextureContainer({1, 0, 1});
    Open();
    ASSERT_TRUE(effects->LoadTables());
    CEffectSystem::MarkNeeded(kCombat);
    CEffectSystem::MarkNeeded(kQuiet);
    (void)effects->LoadBattleEffects();
    EXPECT_TRUE(effects->LoadTextures());
    // Just texture 0, which comes before the empty item.
    EXPECT_EQ(effects->CountTextures(), 1u);
}

TEST_F(EffectLoad, TheBattleStartRegistersByTheSceneKindAndAFailedShaderLoadMarksNothing) {
    Open(); // no file 4371: the shaders cannot load
    ASSERT_TRUE(effects->LoadTables());
    CGlobalTextureTable table;
    table.Initialize(nullptr);
    effects->ReregisterWithRenderManager();
    EXPECT_EQ(effects->GetRegistrationCount(), 0u) << "not registered: nothing to register again";
    for (const auto& [nonCombat, group0, group1, group2] :
         {std::tuple{true, 500u, 10000u, 1000u}, std::tuple{false, 10000u, 1u, 12000u}}) {
        // The registration goes through even though the shaders fail. What stays undone is the
        // ready flag and the marking of ids.
        effects->BeginBattle(table, nonCombat, 3);
        EXPECT_TRUE(effects->IsRegistered());
        const CEffectSystem::SEffectJobCapacities& c = effects->GetRegisteredCapacities();
        EXPECT_EQ(c.view0[0], group0);
        EXPECT_EQ(c.view0[1], group1);
        EXPECT_EQ(c.view0[2], group2);
        // This capacity is the same for both scene kinds, unlike the three above.
        EXPECT_EQ(c.view1[2], 100u);
        EXPECT_EQ(effects->GetSystemFlags() & CEffectSystem::kResourcesReadyFlag, 0u);
        EXPECT_EQ(CountNeeded(), 0u) << "no need bitmap or stage marks without the shaders";
        const std::uint32_t registrations = effects->GetRegistrationCount();
        effects->ReregisterWithRenderManager();
        // Once registered, asking again does register anew, in contrast to the call before the
        // battle start.
        EXPECT_EQ(effects->GetRegistrationCount(), registrations + 1);
        // What other callers marked still loads.
        CEffectSystem::MarkNeeded(kStage3);
        EXPECT_EQ(effects->LoadBattleEffects(), 1u);
        ASSERT_NE(effects->CreateInstance(kStage3), nullptr);
        // Releasing the battle's effects also takes the system off the render manager, before the
        // battle end is called.
        effects->ReleaseBattleEffects();
        EXPECT_FALSE(effects->IsRegistered());
        effects->EndBattle();
        EXPECT_EQ(effects->CountInstances(), 0u);
        EXPECT_EQ(effects->GetSlotAllocator().GetOpenSlots(), 0u);
        // The release keeps the marks, so the one set above would break the next round's check
        // that nothing is marked.
        CEffectSystem::ClearNeeded();
    }
    table.Terminate();
}

TEST_F(EffectLoad, ABattleWhoseShadersLoadMarksItsSceneKindsIds) {
    // The compiled programs may be left out of a build. Without them no shader file can be put
    // together, so the test is skipped and not failed.
    const fzgl::S_EMBEDDED_FILE* offscreen = fzgl::FindEffectShaderProgram("EffectOffscreen.ps.cso");
    if (offscreen == nullptr) GTEST_SKIP() << "no effect programs in this build";
    fixtures::PackedContainerWriter shaders(0);
    for (const char* name : {"EffectShader", "EffectShaderSecond"}) {
        shaderlib::BuildResult built =
            shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription(name), shaderlib::EffectShaderPrograms());
        ASSERT_TRUE(built.ok) << built.message;
        shaders.Add(std::move(built.file));
    }
    // The container's order matters to its reader: the two shader libraries come first, the
    // offscreen pixel program third.
    shaders.Add(fixtures::Bytes(offscreen->bytes, offscreen->bytes + offscreen->size));
    files[4371] = shaders.Build();
    Open();
    ASSERT_TRUE(effects->LoadTables());
    CGlobalTextureTable table;
    table.Initialize(nullptr);
    for (const auto& [nonCombat, marked, unmarked] :
         {std::tuple{false, kCombat, kQuiet}, std::tuple{true, kQuiet, kCombat}}) {
        effects->BeginBattle(table, nonCombat, 3);
        EXPECT_NE(effects->GetSystemFlags() & CEffectSystem::kResourcesReadyFlag, 0u);
        EXPECT_TRUE(CEffectSystem::IsNeeded(marked));
        EXPECT_FALSE(CEffectSystem::IsNeeded(unmarked));
        // The stage's bit applies to combat and non-combat scenes alike.
        EXPECT_TRUE(CEffectSystem::IsNeeded(kStage3)) << "stage 3's bit";
        effects->ReleaseBattleEffects();
        effects->EndBattle();
        // The battle end clears the flag, so in the second round it can be set only by that
        // round's own shader load.
        EXPECT_EQ(effects->GetSystemFlags() & CEffectSystem::kResourcesReadyFlag, 0u);
        CEffectSystem::ClearNeeded();
    }
    table.Terminate();
}

} // namespace
