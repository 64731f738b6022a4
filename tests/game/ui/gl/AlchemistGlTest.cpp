// The alchemist's cards and the cleared-quest list through OpenGL at 640 x 360 with the
// generated sheet, font and game text, against golden images kept beside this test: the
// result card with the emblem on its corner, the fusion panel with a base of two bonuses
// over an empty material, and the cleared-quest list with its completion rate.
// OVT_UPDATE_GOLDEN=1 writes the images anew; look at them before committing them.
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/QuestFixData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/AlchemyFusionPanel.h"
#include "game/ui/menu/AlchemyPanels.h"
#include "game/ui/menu/QuestList.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/fixtures/StoredRecords.h"

#include <memory>

namespace {

class AlchemistGlTest : public uigltest::UiGlFixture {
protected:
    void TearDown() override {
        SetCurrentGameData(nullptr);
        if (quests != nullptr) {
            if (quests->IsRegistered()) quests->Open(false, true);
            quests->Terminate();
            quests.reset();
        }
        CUIPrimPool::Destroy();
        DestroyMenuValuePool();
        ClearListElementPool();
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        ReleaseTexture(&font);
        CommonSheet = nullptr;
        SetTextLanguage(kLanguageEnglish);
        CAllQuestFixData::Destroy();
        CAllAccessoryFixData::Destroy();
        UiGlFixture::TearDown();
    }
    void UseLanguage(std::uint32_t language) {
        ASSERT_NE(uigltest::UseGlLanguage(language, &font, SheetFor(language)), nullptr);
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        SetListElementPool(kElements, elements.get());
        ASSERT_TRUE(CreateMenuValuePool(kElements));
        save->Reset();
        SetCurrentGameData(save.get());
    }
    // Whatever `queue` puts on the draw list, shown and compared.
    template <class F>
    void DrawAndCompare(const char* name, F queue) {
        CUIPrimPool::Get()->Open();
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        list->SetDefaultLayer(0);
        queue();
        list->DrawLayer(0);
        list->ClearDefaultLayer();
        Present();
        // The rasteriser's edges may move a pixel here and there.
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, name, 64u);
    }
    // Quests 0..2 in the table, quest 1 cleared, the cleared list shown in `language`.
    void ShowClearedQuests(std::uint32_t language, const char* golden) {
        UseLanguage(language);
        if (HasFatalFailure()) return;
        for (std::int16_t id : {0, 1, 2}) {
            CQuestFixData q;
            q.Reset();
            q.id = static_cast<std::uint16_t>(id);
            q.requirementIds[0] = 0;
            ASSERT_TRUE(fixtures::PutTableRecord<CAllQuestFixData>(q));
        }
        save->playRecord.SetQuestCompleted(1);
        quests = std::make_unique<CMenuShopQuestAccept>();
        quests->Initialize();
        quests->SetMode(CMenuShopQuestAccept::kCleared, false);
        quests->Open(true, true);
        quests->Update();
        ASSERT_EQ(quests->list.count, 1u);
        EXPECT_EQ(CMenuShopQuestAccept::GetCompletionRate(), 33);
        DrawAndCompare(golden, [this] { quests->DrawMain(); });
    }
    // Accessory 41 stored with the given bonuses; its equipment-bag reference.
    ItemRef StoreAccessory(std::initializer_list<std::pair<std::uint8_t, std::int16_t>> bonuses) {
        CAccessoryFixData a;
        a.Reset();
        a.id = 41;
        EXPECT_TRUE(fixtures::PutTableRecord<CAllAccessoryFixData>(a));
        save->equipmentBag.SetUsableCapacity(999);
        const std::int32_t index = save->AddAccessoryById(41);
        for (const auto& [type, value] : bonuses) save->equipmentBag.GetEntry(index)->item.AddBonus(type, value);
        return ItemRef{kItemRefStoredPiece, kStoredPieceIdsPerBag + index};
    }

    static constexpr std::uint32_t kElements = 4096;
    std::unique_ptr<CListElement[]> elements = std::make_unique<CListElement[]>(kElements);
    TextureList* font = nullptr;
    std::unique_ptr<CGameSaveData> save = std::make_unique<CGameSaveData>();
    std::unique_ptr<CMenuShopQuestAccept> quests;
};

// Accessory 60 has no picture cell, so only the emblem wears the corner; type 7 shows
// in tenths, type 1 whole, the third row is the empty slot's text.
TEST_F(AlchemistGlTest, TheResultCardWearsTheEmblem) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    CAlchemyResultPanel panel;
    panel.pos[0] = 608.0f;
    panel.pos[1] = 170.0f;
    const CAlchemyResultPanel::Bonus bonuses[2] = {{7, 25}, {1, 150}};
    panel.SetResult(60, 2, bonuses);
    DrawAndCompare("alchemist_result_emblem", [&panel] { panel.Draw(); });
    EXPECT_FALSE(panel.contentsPart.emblem.IsHidden());
    EXPECT_TRUE(panel.contentsPart.picture.IsHidden());
}

// The base carries two bonuses, the material card is empty and lies under the cover.
TEST_F(AlchemistGlTest, TheFusionPanelShowsTheBasesBonusRows) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseLanguage(kLanguageEnglish);
    if (HasFatalFailure()) return;
    const ItemRef base = StoreAccessory({{1, 150}, {7, 25}});
    CAlchemyFusionPanel panel;
    panel.position[0] = 106.0f;
    panel.position[1] = 168.0f;
    const ItemRef none{kItemRefNone, -1};
    panel.SetItems(&base, &none);
    DrawAndCompare("alchemist_fusion_rows", [&panel] { panel.Draw(); });
    EXPECT_EQ(panel.texts[0].rowTypes[1], 7);
}

// Quests 0..2 in the table, quest 1 cleared: one row and a rate of 33 %. The Korean
// plain box carries the number beside its label; the English label takes it by its tag.
TEST_F(AlchemistGlTest, TheClearedQuestListShowsItsCompletionRate) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ShowClearedQuests(kLanguageKorean, "quest_list_cleared_rate_korean");
}

TEST_F(AlchemistGlTest, TheEnglishClearedQuestListShowsItsCompletionRate) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ShowClearedQuests(kLanguageEnglish, "quest_list_cleared_rate_english");
}

} // namespace
