#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/ItemFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/QuestDetail.h"
#include "game/ui/menu/QuestList.h"
#include "source/system/CheckedFormat.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/TextSteps.h"
#include "tools/fixtures/QuestTableBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Generated item 1 is the Healing Herb, monster 0 the Slime, quest 7 "The Lost Ring".
constexpr std::int16_t kHerb = 1, kSlime = 0;
constexpr std::uint16_t kHerbQuest = 7, kSlimeQuest = 8;

// The quest list over the generated English text: its title bar and the detail panel's
// lines carry the rows' words with their tags filled, not an empty row.
class QuestCounterTextsTest : public GeneratedTextDrawerFixture {
protected:
    void SetUp() override {
        GeneratedTextDrawerFixture::SetUp();
        fixtures::QuestTableBuilder b;
        b.Requirement(1, fixtures::QuestTableBuilder::kItemHandIn, kHerb, 3)
            .Requirement(2, fixtures::QuestTableBuilder::kMonsterDefeat, kSlime, 20)
            .Quest(kHerbQuest, 1, 1)
            .Quest(kSlimeQuest, 2, 2);
        ASSERT_TRUE(b.Ok());
        CItemFixData herb;
        herb.Reset();
        herb.id = kHerb;
        herb.bag = 0;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(herb));
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        SetListElementPool(kElements, elements.get());
        ASSERT_TRUE(CreateMenuValuePool(kElements));
        save->Reset();
        save->SetQuestState(kHerbQuest, 1);
        save->SetQuestState(kSlimeQuest, 1);
        SetCurrentGameData(save.get());
        menu.Initialize();
    }
    void TearDown() override {
        if (menu.IsRegistered()) menu.Open(false, true);
        menu.Terminate();
        SetCurrentGameData(nullptr);
        DestroyMenuValuePool();
        ClearListElementPool();
        CUIPrimPool::Destroy();
        fixtures::QuestTableBuilder::DestroyTables();
        CAllItemFixData::Destroy();
        GeneratedTextDrawerFixture::TearDown();
    }
    void Show(std::uint32_t mode, bool counter) {
        if (menu.IsRegistered()) menu.Open(false, true);
        menu.SetMode(mode, counter);
        menu.Open(true, true);
        menu.Update();
        CUIPrimPool::Get()->Open();
        menu.DrawMain();
    }
    // The bar is the title's width and 240 more; an empty title leaves it 240 wide.
    void ExpectTitle(const char* words) {
        float extent[2] = {0.0f, 0.0f};
        ASSERT_TRUE(MeasureText(words, 32.0f, extent));
        ASSERT_GT(extent[0], 0.0f);
        EXPECT_FLOAT_EQ(menu.titleBar.rect[2] - menu.titleBar.rect[0], extent[0] + 240.0f) << words;
    }

    static constexpr std::uint32_t kElements = 1024;
    std::unique_ptr<CListElement[]> elements = std::make_unique<CListElement[]>(kElements);
    std::unique_ptr<CGameSaveData> save = std::make_unique<CGameSaveData>();
    CMenuShopQuestAccept menu;
};

// Offered: 150 herbs held of 3 needed read 99 of 3, and the mark says all is on hand.
TEST_F(QuestCounterTextsTest, TheOfferedListShowsItsTitleAndTheHandInRow) {
    save->materialBag.AddItem(kHerb, 99);
    save->materialBag.AddItem(kHerb, 51);
    Show(CMenuShopQuestAccept::kOffered, false);
    ExpectTitle("Quests on Offer");
    ASSERT_EQ(menu.GetCursorQuest(), kHerbQuest);
    const CQuestDetailPanel& p = menu.panel;
    EXPECT_STREQ(p.heading, "Quest:");
    ASSERT_EQ(p.rowCount, 1u);
    EXPECT_STREQ(p.rows[0].left, "Deliver Healing Herb");
    EXPECT_STREQ(p.rows[0].right, "99/3");
    ASSERT_EQ(p.markText, 4011u);
    EXPECT_STREQ(GameTextSet().GetGameText(4011), "All items on hand!");
}

// Accepted: the monster row names the monster, no defeats yet of 20.
TEST_F(QuestCounterTextsTest, TheAcceptedListShowsItsTitleAndTheDefeatRow) {
    ASSERT_TRUE(AcceptQuest(kSlimeQuest));
    Show(CMenuShopQuestAccept::kAccepted, true);
    ExpectTitle("Quests in Hand");
    ASSERT_EQ(menu.GetCursorQuest(), kSlimeQuest);
    const CQuestDetailPanel& p = menu.panel;
    ASSERT_EQ(p.rowCount, 1u);
    EXPECT_STREQ(p.rows[0].left, "Defeat Slime");
    EXPECT_STREQ(p.rows[0].right, "0/20");
    EXPECT_EQ(p.markText, CQuestDetailPanel::kNoMark);

    for (const auto& [mode, title] : {std::pair{CMenuShopQuestAccept::kReportable, "Report a Quest"},
                                      std::pair{CMenuShopQuestAccept::kCleared, "Cleared Quests"}}) {
        Show(mode, false);
        ExpectTitle(title);
    }
}

// The counter's messages fill their tags from the slots it sets: the quest in the quest
// slot, the number in the first count slot.
TEST_F(QuestCounterTextsTest, TheCountersEnglishMessagesFillTheirTags) {
    struct Case {
        std::uint32_t row;
        const char* shown;
    };
    const Case cases[] = {
        {4037, "You accepted The Lost Ring!"},
        {4050, "The Lost Ring is complete!"},
        {4027, "You gave up The Lost Ring."},
        {4066, "You received 250 gold!"},
        {4058, "Your material bag holds 250 more kinds!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        char text[256];
        FormatGameText(text, sizeof text, "%s", {FormatArg::Text(GetGameText(c.row))});
        TagParams params;
        params.Clear();
        params.ids[12][1] = static_cast<std::int16_t>(kHerbQuest);
        params.counts[1] = 250;
        ExpandQuestTags(text, sizeof text, params);
        EXPECT_STREQ(text, c.shown);
    }
}

// Korean and Traditional Chinese take printf values instead of tags: each valued row's
// conversions take what the counter and the panel hand it (a mismatch shows the row raw).
TEST_F(QuestCounterTextsTest, TheKoreanAndChineseRowsTakeTheirValues) {
    const FormatArg t = FormatArg::Text("x"), n = FormatArg::Int(1);
    // The full-width slash in code page 949 and in 950.
    for (const auto& [language, sevenOfTwenty] : {std::pair{kLanguageKorean, "7\xA3\xAF" "20"},
                                                  std::pair{kLanguageTraditionalChinese, "7\xA1\xFE" "20"}}) {
        SCOPED_TRACE(language);
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
        const auto row = [](std::uint32_t r) { return GetGameText(r); };
        for (std::uint32_t r : {4027u, 4037u, 4050u, 4053u, 4030u}) EXPECT_TRUE(GameTextFormatMatches(row(r), {t})) << r;
        EXPECT_TRUE(GameTextFormatMatches(row(4028), {t, n, n}));
        for (std::uint32_t r : {4029u, 4031u}) EXPECT_TRUE(GameTextFormatMatches(row(r), {n, n})) << r;
        for (std::uint32_t r : {4056u, 4057u, 4058u, 4059u, 4060u, 4061u, 4062u, 4063u, 4066u, 4068u})
            EXPECT_TRUE(GameTextFormatMatches(row(r), {n})) << r;
        char shown[128];
        FormatGameText(shown, sizeof shown, row(4031), {FormatArg::Int(7), FormatArg::Int(20)});
        EXPECT_STREQ(shown, sevenOfTwenty);
        for (std::uint32_t r : {2970u, 2971u, 4013u, 4014u, 4010u, 4011u, 2919u}) EXPECT_STRNE(row(r), "") << r;
    }
    SetTextLanguage(kLanguageEnglish);
}

// The quests the generated story names: those its command 14 makes available and those
// its quest conditions (kinds 5 and 6) wait on.
std::set<std::uint32_t> StoryQuests() {
    std::set<std::uint32_t> quests;
    std::ifstream story(std::string(OVT_DATAGEN_SOURCES) + "/tables/story.txt");
    std::string line;
    bool header = true;
    while (std::getline(story, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false; // line label kind parameter command p1 ...
            continue;
        }
        std::istringstream fields(line);
        long storyLine = 0, label = 0, kind = 0, parameter = 0, command = 0, p1 = 0;
        if (!(fields >> storyLine >> label >> kind >> parameter >> command >> p1)) continue;
        if (command == 14) quests.insert(static_cast<std::uint32_t>(p1));
        if (kind == 5 || kind == 6) quests.insert(static_cast<std::uint32_t>(parameter));
    }
    return quests;
}

// The quest labels (rows 1575 + quest) of the quests the generated story names and of
// quest 7 fill the accept, report and abandon messages in every script.
TEST_F(QuestCounterTextsTest, TheStorysQuestsHaveTheirLabelsInEveryScript) {
    std::set<std::uint32_t> quests = StoryQuests();
    ASSERT_TRUE(quests.count(0) && quests.count(1)) << "the story table was read";
    quests.insert(kHerbQuest);
    struct Case {
        std::int32_t language;
        const char* accepted; // 4037 with quest 1's label
    };
    const Case cases[] = {
        {kLanguageEnglish, "You accepted Supplies for the Camp!"},
        // "캠프의 보급품을(를) 수주했습니다!" in code page 949.
        {kLanguageKorean, "\xC4\xB7\xC7\xC1\xC0\xC7 \xBA\xB8\xB1\xDE\xC7\xB0\xC0\xBB(\xB8\xA6) \xBC\xF6\xC1\xD6\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9!"},
        // "承接了營地的補給！" in code page 950.
        {kLanguageTraditionalChinese, "\xA9\xD3\xB1\xB5\xA4" "F" "\xC0\xE7\xA6" "a" "\xAA\xBA\xB8\xC9\xB5\xB9\xA1" "I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetTextLanguage(c.language);
        GameTextSet().Unload();
        GameTextSet().Load(c.language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
        for (std::uint32_t quest : quests) EXPECT_STRNE(GetGameText(1575 + quest), "") << quest;
        char text[256];
        if (c.language == kLanguageEnglish) {
            FormatGameText(text, sizeof text, "%s", {FormatArg::Text(GetGameText(4037))});
            TagParams params;
            params.Clear();
            params.ids[12][1] = 1;
            ExpandQuestTags(text, sizeof text, params);
        } else {
            FormatGameText(text, sizeof text, GetGameText(4037), {FormatArg::Text(GetGameText(1576))});
        }
        EXPECT_STREQ(text, c.accepted);
    }
    SetTextLanguage(kLanguageEnglish);
}

} // namespace
