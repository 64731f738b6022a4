// The world map's battle list and guide box through OpenGL with the generated English
// text and common sheet: the list's title on a bar over its frame, the monster-list
// hint on its plate and the cursor battle's description on its five bars; the guide's
// face and name beside the guide box.
#include "game/action/model/ModelRscManagers.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/TalkFixData.h"
#include "game/data/Archive.h"
#include "game/main/Main.h"
#include "game/ui/camp/WorldMapBattleList.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tests/game/ui/QueryFixture.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <memory>

namespace {

class WorldMapListGlTest : public uigltest::GeneratedTextGlFixture {
protected:
    // Frames counted by their step: the guide's words type out at the same pace however
    // fast the machine runs.
    void SetUp() override {
        GeneratedTextGlFixture::SetUp();
        fixedStep = CMain::Instance()->IsFixedFrameStep();
        CMain::Instance()->SetFixedFrameStep(true);
        CMain::Instance()->UpdateDeltaTime();
    }
    void TearDown() override {
        CMain::Instance()->SetFixedFrameStep(fixedStep);
        CUIWorldMapShow::Destroy();
        CUIPrimPool::Destroy();
        ReleaseTexture(&PortraitSheet);
        CAllActorFixData::Destroy();
        CAllTalkFixDataManager::Destroy();
        SetCurrentGameData(nullptr);
        CAllBtlSnFixData::Destroy();
        DestroyMenuValuePool();
        ClearListElementPool();
        GeneratedTextGlFixture::TearDown();
    }
    void Offer(std::int16_t battle, std::int16_t location, std::uint8_t kind, std::int16_t order) {
        CBtlSnFixData r;
        r.Reset();
        r.id = battle;
        r.dungeonId = location;
        r.type = kind;
        r.displayOrder = order;
        CAllBtlSnFixData::Create();
        ASSERT_TRUE(fixtures::ReadInto(*CAllBtlSnFixData::GetInstance(), fixtures::WriteRecord(r), true));
        block->scenarioStates[battle] = 1;
    }
    // How many output pixels of a rectangle show anything (or are brighter than `above`,
    // channels summed).
    std::uint32_t Lit(int x0, int y0, int x1, int y1, int above = 30) const {
        std::uint32_t n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Pixel(x, y).r + Pixel(x, y).g + Pixel(x, y).b > above ? 1u : 0u;
        return n;
    }

    std::unique_ptr<CGameSaveData> block = std::make_unique<CGameSaveData>();
    CListElement elements[512];
    bool fixedStep = false;
};

TEST_F(WorldMapListGlTest, TheBattleListShowsItsTitleHintAndDescription) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    ASSERT_TRUE(CreateMenuValuePool(512));
    SetListElementPool(512, elements);
    SetCurrentGameData(block.get());
    SetFrameStep(1);
    // The rows' names are laid out in the frame's sprite pool, as in the game.
    ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
    CUIPrimPool::Get()->Open();
    // Location 3 offers "The Old Mine" (kind 4: it has a monster list, so the hint
    // shows; the generated text gives it a description) before "Field Patrol".
    Offer(4, 3, 4, 0);
    Offer(1, 3, 1, 1);
    CMenuWMapBattle menu;
    menu.Initialize();
    menu.location = 3;
    menu.Open(true, true);
    ASSERT_EQ(menu.list.count, 2u);
    menu.Update();
    ASSERT_TRUE(menu.monsterListAvailable);
    menu.layer = 0;
    DrawDefaultLayer([&] { menu.Draw(); });

    // Output pixels are three virtual pixels. The title bar straddles the frame's top
    // edge at y 208 (virtual) and is centred over the frame (76..956).
    EXPECT_GT(Lit(130, 70, 190, 88), 100u) << "the title bar and its text";
    EXPECT_EQ(Lit(20, 70, 30, 75), 0u) << "nothing left of the bar";
    // The hint plate (92, 276) 848 x 60 virtual with its text.
    EXPECT_GT(Lit(40, 94, 300, 110), 100u) << "the hint";
    // The five description bars from (108, 708) virtual, 816 x 48 each.
    EXPECT_GT(Lit(40, 240, 300, 315), 200u) << "the description on its bars";
    // The rows fill (120, 352) to (896, 640) virtual, 48 high: the cursor row with
    // "The Old Mine" in it at the top of the panel, and nothing right of the frame.
    EXPECT_GT(Lit(50, 118, 150, 132), 60u) << "the cursor row at the top of the panel";
    EXPECT_GT(Lit(60, 120, 130, 131, 450), 40u) << "the first battle's light name in its row";
    EXPECT_GT(Lit(60, 136, 130, 147, 450), 40u) << "the second battle's name in the row below";
    EXPECT_EQ(Lit(322, 60, 640, 360), 0u) << "nothing right of the frame";
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "world_map_battle_list", 64u);
    if (HasFailure()) WritePpm("world_map_battle_list.ppm");
    menu.Terminate();
}

// The map's scene with a guide talk set by the world-map events.
struct GuideTalkScene : IWorldMapScene {
    std::int32_t GetGuideTalk() override { return 20; }
};

// Location 3 selected and rested on: the guide box tells its description with the
// guide's face above the box's left end and the guide's name on a plate below it.
TEST_F(WorldMapListGlTest, TheGuideBoxShowsTheGuidesFaceAndName) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    datagen::SheetLayout layout;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/portraits.txt", false, &layout, error))
        << error;
    std::vector<std::uint8_t> pixels[1] = {datagen::MenuSheetPixels(layout, 2, 0)};
    const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, srgb);
    PortraitSheet = CreateTexContextFromMemory(file.data(), file.size());
    ASSERT_NE(PortraitSheet, nullptr);
    CActorFixData guide;
    guide.Reset();
    guide.id = 15;
    guide.icon = 2;
    querytest::AddFixtureRecord<CAllActorFixData>(guide);
    ASSERT_TRUE(CreateMenuValuePool(512));
    SetListElementPool(512, elements);
    // The description's glyphs come from the frame's pool.
    ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
    CUIPrimPool::Get()->Open();
    SetCurrentGameData(block.get());
    SetFrameStep(1);
    Offer(40, 3, 1, 0);
    block->currentLocation = 3;
    CUIWorldMapShow::Create();
    CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    ASSERT_NE(map, nullptr);
    map->Start();
    for (int i = 0; i < 400 && map->GetState() != 9; ++i) map->Update();
    ASSERT_EQ(map->GetState(), 9u);
    float at[2];
    ASSERT_TRUE(map->GetLocationScreenPosition(3, at));
    map->SetCursor(at[0], at[1]);
    for (int i = 0; i < 40; ++i) map->Update();
    ASSERT_EQ(map->GetView().selected, 3);
    // The description typed out whole.
    for (int i = 0; i < 300 && !map->GetGuideText().pageDone; ++i) map->Update();
    DrawDefaultLayer([&] { map->Draw(); });

    // Output pixels are three virtual pixels: the face at (70, 720) virtual, 288 x 288;
    // the name from (100, 1002) on its plate at (60, 984), below the face.
    EXPECT_GT(Lit(30, 245, 110, 320), 3000u) << "the guide's face";
    EXPECT_GT(Lit(30, 337, 120, 350), 40u) << "the guide's name";
    EXPECT_GT(Lit(21, 337, 30, 350), 60u) << "the plate's left cap under the name";
    EXPECT_EQ(Lit(130, 200, 200, 235), 0u) << "nothing right of the face above the box";
    uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, "world_map_guide_speaker", 64u);
    if (HasFailure()) WritePpm("world_map_guide_speaker.ppm");
}

// Nothing selected: the events' guide talk shows, told by its record's speaker.
TEST_F(WorldMapListGlTest, WithNoLocationTheGuideTalkShowsItsSpeaker) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    datagen::SheetLayout layout;
    std::string error;
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/portraits.txt", false, &layout, error))
        << error;
    std::vector<std::uint8_t> pixels[1] = {datagen::MenuSheetPixels(layout, 2, 0)};
    const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, srgb);
    PortraitSheet = CreateTexContextFromMemory(file.data(), file.size());
    ASSERT_NE(PortraitSheet, nullptr);
    CActorFixData guide;
    guide.Reset();
    guide.id = 15;
    guide.icon = 2;
    querytest::AddFixtureRecord<CAllActorFixData>(guide);
    // Camp talk 20, spoken by the guide.
    CAllTalkFixDataManager::Create();
    CTalkFixData talk;
    talk.Reset();
    talk.id = 20;
    talk.speakerSelector = 0;
    talk.firstSpeaker = 15;
    fixtures::Bytes stored = fixtures::WriteRecord(talk);
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
    ASSERT_GE(CAllTalkFixDataManager::GetInstance()->CampGeneric().ReadOneInsertOrReplace(ar), 0);
    ASSERT_TRUE(CreateMenuValuePool(512));
    SetListElementPool(512, elements);
    SetCurrentGameData(block.get());
    SetFrameStep(1);
    Offer(40, 3, 1, 0);
    block->currentLocation = 3;
    CUIWorldMapShow::Create();
    CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    ASSERT_NE(map, nullptr);
    GuideTalkScene scene;
    map->SetScene(&scene);
    map->Start();
    for (int i = 0; i < 400 && map->GetState() != 9; ++i) map->Update();
    ASSERT_EQ(map->GetState(), 9u);
    // Far from location 3's icon: nothing selected.
    map->SetCursor(1500.0f, 800.0f);
    for (int i = 0; i < 40; ++i) map->Update();
    ASSERT_EQ(map->GetView().selected, -1);
    for (int i = 0; i < 300 && !map->GetGuideText().pageDone; ++i) map->Update();
    DrawDefaultLayer([&] { map->Draw(); });
    map->SetScene(nullptr);

    // Output pixels are three virtual pixels: the face at (70, 720) virtual, 288 x 288;
    // the name from (100, 1002) on its plate at (60, 984), below the face.
    EXPECT_GT(Lit(30, 245, 110, 320), 3000u) << "the guide's face";
    EXPECT_GT(Lit(30, 337, 120, 350), 40u) << "the guide's name";
    EXPECT_GT(Lit(21, 337, 30, 350), 60u) << "the plate's left cap under the name";
    EXPECT_EQ(Lit(130, 200, 200, 235), 0u) << "nothing right of the face above the box";
    if (HasFailure()) WritePpm("world_map_guide_talk.ppm");
}

} // namespace
