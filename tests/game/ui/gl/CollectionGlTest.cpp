// The collection's grid through OpenGL at 640 x 360 with the generated sheet, font and
// game text, against golden images kept beside this test: a new game (every tile grey,
// no rates) and a played game with the cursor on the arms tile and its figures.
// OVT_UPDATE_GOLDEN=1 writes the images anew; look at them before committing them.
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/menu/Collection.h"
#include "tests/game/ui/gl/GeneratedGlText.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <memory>

namespace {

class CollectionGlTest : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        SetCurrentGameData(nullptr);
        menu.reset();
        CUIPrimPool::Destroy();
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        ReleaseTexture(&font);
        CommonSheet = nullptr;
        CAllMonsterMemoFixData::Destroy();
        CAllWeaponFixData::Destroy();
        UiGlFixture::TearDown();
    }
    void UseEnglish() {
        SetTextLanguage(kLanguageEnglish);
        GameTextSet().Load(kLanguageEnglish, uigltest::LoadGeneratedTextContainer);
        ASSERT_TRUE(GameTextSet().IsLoaded());
        CTextDrawer* drawer = CTextDrawer::Create();
        ASSERT_NE(drawer, nullptr);
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(datagen::CachedFontPage(datagen::kLatinFontPageId, &file, error)) << error;
        font = CreateTextureFromMemory(file.data(), file.size());
        ASSERT_NE(font, nullptr);
        drawer->UseFontTexture(TextureOfList(font, 0));
        CommonSheet = sheet;
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        menu = std::make_unique<CMenuCollection>();
        menu->Initialize();
    }
    void DrawGrid(const char* name) {
        CUIPrimPool::Get()->Open();
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->SetDefaultLayer(0);
        menu->DrawMain();
        list->DrawLayer(0);
        list->ClearDefaultLayer();
        Present();
        // The rasteriser's edges may move a pixel here and there.
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, name, 64u);
    }

    TextureList* font = nullptr;
    std::unique_ptr<CMenuCollection> menu;
    std::unique_ptr<CGameSaveData> save = std::make_unique<CGameSaveData>();
};

TEST_F(CollectionGlTest, TheGridOfANewGameAndOfAPlayedOne) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseEnglish();
    if (HasFatalFailure()) return;
    save->Reset();
    SetCurrentGameData(save.get());
    DrawGrid("collection_new_game");

    // Two memo entries, one met; weapons 0 and 1, one obtained.
    CAllMonsterMemoFixData::Create();
    fixtures::Bytes memos;
    for (std::int16_t monster : {0, 1}) {
        CMonsterMemoFixData m;
        m.Reset();
        m.monsterId = monster;
        m.word1 = static_cast<std::uint16_t>(monster);
        fixtures::Append(memos, fixtures::WriteRecord(m));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterMemoFixData::GetInstance(), memos));
    for (std::uint16_t id : {0, 1}) {
        CWeaponFixData w;
        w.Reset();
        w.id = id;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponFixData>(w));
    }
    save->playRecord.SetDefeatCount(1, 12);
    save->playRecord.SetWeaponObtained(1);
    menu->cursorCategory = 2;
    DrawGrid("collection_played");
    EXPECT_EQ(CMenuCollection::CategoryRate(0), 50);
    EXPECT_EQ(CMenuCollection::CategoryRate(2), 50);
}

} // namespace
