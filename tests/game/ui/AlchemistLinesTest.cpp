/*
 * Composes single rows of the alchemist's counter and compares the finished text. The fixture
 * makes an empty save the current game data and keeps one shop module; Line puts that module into
 * a state and has it compose a row into a local buffer. The state decides which values go into the
 * row, so it has to be set before composing. The composed flag tells whether the tag passes ran:
 * true for an English row with values, false for a plain row and for the placeholder rows of
 * Korean and Traditional Chinese.
 */
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/TextLanguage.h"
#include "game/data/NameText.h"
#include "source/system/CheckedFormat.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/menu/AlchemistShop.h"
#include "tools/fixtures/HermeticRecipes.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The alchemist's lines in English: the generated rows' tags expanded with the
// state's values, nothing of a tag left over.
class AlchemistLinesTest : public GeneratedTextFixture {
protected:
    void SetUp() override {
        GeneratedTextFixture::SetUp();
        CTextDrawer::Create();
        save = std::make_unique<CGameSaveData>();
        save->Reset();
        SetCurrentGameData(save.get());
    }
    // Undoes SetUp in reverse order. The current game data is cleared first, since the save
    // belongs to the fixture and is freed with it. The recipe table is destroyed here for the test
    // that fills it, so its record doesn't reach the next one.
    void TearDown() override {
        SetCurrentGameData(nullptr);
        CAllHermeticRecipeFixData::Destroy();
        CTextDrawer::Destroy();
        GeneratedTextFixture::TearDown();
    }
    // The same row can read differently by state: 3975 names the herb in state 58 and the ore in
    // state 59.
    std::string Line(std::int32_t state, std::uint32_t row, bool* composed) {
        module.state = state;
        char text[256];
        module.ComposeRow(row, text, sizeof text, composed);
        return text;
    }

    std::unique_ptr<CGameSaveData> save;
    CUIShopModuleAlchemist module;
};

TEST_F(AlchemistLinesTest, TheWornPieceNamesItsWearer) {
    // No item is selected, so the check below begins at "is worn by" and leaves out the piece's
    // name; character 0 supplies "Aren".
    module.selectionA = {kItemRefNone, -1};
    module.equippingCharacter = 0;
    bool composed = false;
    const std::string line = Line(13, 3754, &composed);
    EXPECT_TRUE(composed);
    EXPECT_NE(line.find("is worn by Aren. Take it off and use it?"), std::string::npos) << line;
    // An escape character left in the line would mean a tag was not expanded.
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
}

TEST_F(AlchemistLinesTest, TheGiftsNameTheMaterialAndItsCount) {
    // One recipe record serves both gift lines; only the state passed to Line differs between
    // them.
    ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(
        fixtures::HermeticRecipe(CUIShopModuleAlchemist::kFirstRecipe, 1, 0, 2, 10, 0, 3, 41, 0, 10)));
    bool composed = false;
    EXPECT_EQ(Line(58, 3975, &composed), "Received Healing Herb x2.");
    EXPECT_EQ(Line(59, 3975, &composed), "Received Iron Ore x3.");
    // A row without values is shown as written, not through the tag passes.
    EXPECT_EQ(Line(0, 3771, &composed), "Welcome to my workshop.");
    EXPECT_FALSE(composed);
}

// Korean and Traditional Chinese fill placeholders instead of tags: each valued row's
// conversions take the texts the counter hands it (a wrong one would show the row
// raw), and the wearer's line names the wearer.
TEST_F(AlchemistLinesTest, TheKoreanAndChineseRowsTakeTheirValues) {
    // Only the number and kind of the arguments matter to the match, so one dummy text stands for
    // every value.
    const FormatArg t = FormatArg::Text("x");
    for (const std::uint32_t language : {kLanguageKorean, kLanguageTraditionalChinese}) {
        SCOPED_TRACE(language);
        SetTextLanguage(language);
        // The rows are read straight from the text set, so it is reloaded for each language of the
        // loop.
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
        const auto row = [](std::uint32_t r) { return GameTextSet().GetGameText(r); };
        EXPECT_TRUE(GameTextFormatMatches(row(3746), {t}));
        EXPECT_TRUE(GameTextFormatMatches(row(3754), {t, t}));
        EXPECT_TRUE(GameTextFormatMatches(row(3764), {t}));
        EXPECT_TRUE(GameTextFormatMatches(row(3765), {t, t, t}));
        EXPECT_TRUE(GameTextFormatMatches(row(3723), {t, t, t}));
        EXPECT_TRUE(GameTextFormatMatches(row(3725), {t, t, t, t, t}));
        module.selectionA = {kItemRefNone, -1};
        module.equippingCharacter = 0;
        // Starts as true so that the false expected below can only have been written by
        // ComposeRow.
        bool composed = true;
        const std::string line = Line(13, 3754, &composed);
        EXPECT_FALSE(composed) << "no tag passes";
        const char* wearer = GetFamilyName(0);
        ASSERT_NE(wearer, nullptr);
        // An empty name would be found in any line, and the search below would then prove nothing.
        ASSERT_NE(wearer[0], '\0');
        EXPECT_NE(line.find(wearer), std::string::npos) << line;
        EXPECT_EQ(line.find('%'), std::string::npos) << line;
    }
    // The loop ends on Traditional Chinese; this puts the language setting back.
    SetTextLanguage(kLanguageEnglish);
}

} // namespace
