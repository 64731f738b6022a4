// The commendation counter's two windows through OpenGL on the generated sheets and
// English game text: the report with its order labels, sort hint and medal columns,
// and the board in the middle of a claim with its name, description, title, cursor
// frame, banners and sparkles. OVT_UPDATE_GOLDEN=1 writes the images anew.
#include "game/action/model/ModelRscManagers.h"
#include "game/data/GameSaveData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/CommendationReport.h"
#include "game/ui/menu/CommendationSheet.h"
#include "game/ui/menu/TrophyEditWnd.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/window/MenuValuePool.h"
#include "platform/Input.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <memory>
#include <string>
#include <gtest/gtest.h>

namespace {

using uigltest::UiRgb;

class CommendationGl : public uigltest::GeneratedTextGlFixture {
protected:
    void TearDown() override {
        if (CPadManager::Instance() != nullptr) TermPadManager();
        SetCurrentGameData(nullptr);
        ReleaseCommendationSheet();
        ReleaseTexture(&LetterSheet);
        CUIPrimPool::Destroy();
        DestroyMenuValuePool();
        CAllMonsterMemoFixData::Destroy();
        CAllMonsterData::Destroy();
        CAllTrophyFixData::Destroy();
        SetFrameStep(1);
        GeneratedTextGlFixture::TearDown();
    }
    void Start(std::int32_t language) {
        UseLanguage(language);
        if (HasFatalFailure()) return;
        static CListElement elements[512];
        SetListElementPool(512, elements);
        ASSERT_TRUE(CreateMenuValuePool(300));
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        CUIPrimPool::Get()->Open();
        data = std::make_unique<CGameSaveData>();
        data->Reset();
        SetCurrentGameData(data.get());
        SetFrameStep(1);
    }
    // A generated menu sheet, as the generator paints it.
    TextureList* MenuSheet(const char* layoutFile, std::uint32_t sheetIndex) {
        datagen::SheetLayout layout;
        std::string error;
        if (!datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/" + layoutFile, false, &layout, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        std::vector<std::uint8_t> pixels[7];
        for (std::uint32_t t = 0; t < 7 && layout.width[t] != 0; ++t)
            pixels[t] = datagen::MenuSheetPixels(layout, sheetIndex, t);
        const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, srgb);
        return CreateTexContextFromMemory(file.data(), file.size());
    }
    static void AddMemo(std::int16_t monster, std::uint16_t order) {
        CMonsterMemoFixData m;
        m.Reset();
        m.monsterId = monster;
        m.word1 = order;
        m.counted = 1;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllMonsterMemoFixData>(m));
        CMonsterData d;
        d.Reset();
        d.id = monster;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllMonsterData>(d));
    }

    void ShowReport(std::int32_t language, const char* golden) {
        Start(language);
        if (HasFatalFailure()) return;
        AddMemo(0, 2);
        AddMemo(1, 0);
        AddMemo(2, 1);
        data->playRecord.defeatCounts[0] = 120;
        data->playRecord.defeatCounts[1] = 530;
        data->playRecord.defeatCounts[2] = 45;
        auto report = std::make_unique<CMenuCommendationReport>();
        report->Initialize();
        report->Open(true, true);
        report->SetSortMode(CMenuCommendationReport::kByDefeats);
        for (int i = 0; i < 40; ++i) report->Update();
        ASSERT_EQ(report->list.count, 3u);
        DrawDefaultLayer([&] { report->Draw(); });
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, golden, 64u);
        if (HasFailure()) WritePpm((std::string(golden) + ".ppm").c_str());
        report->Open(false, true);
        report->Terminate();
    }

    void ShowBoard(std::int32_t language, const char* golden) {
        Start(language);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllTrophyFixData>(CTrophyFixData{1, 0, 0, 5}));
        ASSERT_TRUE(fixtures::PutTableRecord<CAllTrophyFixData>(CTrophyFixData{2, 8, 0, 3}));
        data->playRecord.words1940[0] |= 1u << 1 | 1u << 2;
        data->playRecord.words1948[0] |= 1u << 2;
        TextureList* medals = MenuSheet("commendation_medals.txt", 12);
        ASSERT_NE(medals, nullptr);
        ASSERT_TRUE(UseCommendationSheet(medals));
        LetterSheet = MenuSheet("letter.txt", 1);
        ASSERT_NE(LetterSheet, nullptr);
        InitPadManager();
        ASSERT_NE(CPadManager::Instance(), nullptr);

        auto board = std::make_unique<CUITrophyEditWnd>();
        board->Initialize();
        board->Reset();
        board->Open(true, true);
        board->SetInputFocus(true);
        for (int i = 0; i < 40; ++i) {
            UpdateInput();
            board->Update();
        }
        plat::InputKeyEvent(28, true);
        UpdateInput();
        board->UpdateInput();
        plat::InputKeyEvent(28, false);
        ASSERT_EQ(board->claimState, CUITrophyEditWnd::kRunning);
        for (int i = 0; i < 45; ++i) {
            UpdateInput();
            board->Update();
        }
        ASSERT_EQ(board->claimTimer, 45u);
        DrawDefaultLayer([&] { board->Draw(); });
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, golden, 64u);
        if (HasFailure()) WritePpm((std::string(golden) + ".ppm").c_str());
        board->Open(false, true);
        board->Terminate();
    }

    std::unique_ptr<CGameSaveData> data;
};

// The report sorted by defeats: its label says so, the second names the next order,
// the hint stands in its bar above the frame and the five columns read 100 to 500.
TEST_F(CommendationGl, TheReportShowsItsOrderTheSortHintAndTheMedalColumns) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ShowReport(kLanguageEnglish, "commendation_report");
}

// The same in Korean: the defeats label, the name order's label and the hint in its
// fixed bar.
TEST_F(CommendationGl, TheKoreanReportShowsItsOrderAndTheSortHint) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ShowReport(kLanguageKorean, "commendation_report_korean");
}

// The board 45 steps into claiming trophy 1: the medal grown back, the first banner
// slid home, the second still fading in and four sparkles lit; the cursor frame on the
// claimed cell, the trophy's name and description, and the board's title.
TEST_F(CommendationGl, TheBoardMidClaimShowsItsBannersSparklesAndTexts) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ShowBoard(kLanguageEnglish, "commendation_board_claim");
}

// The same in Traditional Chinese: the trophy's name and description and the title.
TEST_F(CommendationGl, TheChineseBoardShowsTheTrophysTextsAndTitle) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    ShowBoard(kLanguageTraditionalChinese, "commendation_board_claim_chinese");
}

} // namespace
