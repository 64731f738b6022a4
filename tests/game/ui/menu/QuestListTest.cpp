#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/ItemFixData.h"
#include "game/data/PlayRecord.h"
#include "game/ui/menu/QuestDetail.h"
#include "game/ui/menu/QuestList.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/query/ProgressQueries.h"
#include "tools/fixtures/QuestTableBuilder.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace shoprig {

namespace {

constexpr std::int16_t kListHerb = 10;
constexpr std::uint32_t kNone = CMenuShopQuestAccept::kNoQuest;

} // namespace

// Requirements: 1 defeats 20 of monster 5, 2 hands in 3 herbs, 3 hands in 5 herbs.
// Quests 5, 6, 7 (keys 5, 1, 3) need the herbs; quest 8 needs the monsters and 3
// herbs; quest 9 has no first requirement and can never be offered.
class QuestListTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        fixtures::QuestTableBuilder b;
        b.Requirement(1, fixtures::QuestTableBuilder::kMonsterDefeat, 5, 20)
            .Requirement(2, fixtures::QuestTableBuilder::kItemHandIn, kListHerb, 3)
            .Requirement(3, fixtures::QuestTableBuilder::kItemHandIn, kListHerb, 5)
            .Quest(5, 5, 2)
            .Quest(6, 1, 3)
            .Quest(7, 3, 2)
            .Quest(8, 9, 1, 2)
            .Quest(9, 0, fixtures::QuestTableBuilder::kNone);
        ASSERT_TRUE(b.Ok());
        CItemFixData herb;
        herb.Reset();
        herb.id = kListHerb;
        herb.bag = 0;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(herb));
        UseHero(fixtures::SaveDataBuilder().With([](CGameSaveData& s) {
            for (std::uint32_t q = 5; q <= 9; ++q) s.SetQuestState(q, 1);
        }));
        menu.Initialize();
    }
    void TearDown() override {
        menu.Terminate();
        CAllItemFixData::Destroy();
        fixtures::QuestTableBuilder::DestroyTables();
        ShopRig::TearDown();
    }
    void Show(std::uint32_t mode, bool counter) {
        if (menu.IsRegistered()) menu.Open(false, true);
        menu.SetMode(mode, counter);
        menu.Open(true, true);
        menu.SetInputFocus(true);
    }
    // The menu's frame as the running screen runs it.
    void MenuFrame() {
        Step();
        menu.UpdateInput();
        menu.Update();
        menu.DrawMain();
    }
    std::vector<std::int32_t> Values() {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < menu.list.count; ++i)
            out.push_back(static_cast<const MenuValueRecord*>(menu.list.GetItem(i)->shownData)->value);
        return out;
    }

    CMenuShopQuestAccept menu;
};

// Mode 0 lists the offered usable quests by sort key (5, 1, 3 show as 1, 3, 5), never an
// accepted or reported one; modes 1 and 3 list slots; mode 4 the cleared quests.
TEST_F(QuestListTest, EachModeListsItsQuests) {
    ASSERT_TRUE(AcceptQuest(8));
    Block().SetQuestState(7, 3);
    Show(CMenuShopQuestAccept::kOffered, false);
    EXPECT_EQ(Values(), (std::vector<std::int32_t>{6, 5})) << "quest 6 (key 1) before 5 (key 5); 7 reported, 8 accepted, 9 unusable";
    Block().SetQuestState(7, 1);
    menu.RebuildQuests();
    EXPECT_EQ(Values(), (std::vector<std::int32_t>{6, 7, 5}));

    Show(CMenuShopQuestAccept::kReportable, false);
    EXPECT_TRUE(Values().empty()) << "quest 8's monsters are not defeated";
    Show(CMenuShopQuestAccept::kAccepted, true);
    EXPECT_EQ(Values(), (std::vector<std::int32_t>{0}));

    UseHero(fixtures::SaveDataBuilder().With([](CGameSaveData& s) { s.SetQuestState(5, 1); }));
    for (std::int32_t i = 0; i < 8; ++i) ASSERT_TRUE(AcceptQuest(i % 2 == 0 ? 5 : 6));
    Show(CMenuShopQuestAccept::kAccepted, true);
    EXPECT_EQ(menu.list.count, 8u);
    std::vector<std::int32_t> quests;
    for (std::int32_t v : Values()) quests.push_back(GetQuestProgressSlot(v)->questId);
    EXPECT_EQ(quests, (std::vector<std::int32_t>{6, 6, 6, 6, 5, 5, 5, 5})) << "slots by their quests' keys";

    UseHero(fixtures::SaveDataBuilder());
    Show(CMenuShopQuestAccept::kAccepted, false);
    EXPECT_EQ(menu.list.count, 0u);
    Show(CMenuShopQuestAccept::kCleared, false);
    EXPECT_EQ(menu.list.count, 0u);
    GetPlayRecordBlock()->SetQuestCompleted(9);
    GetPlayRecordBlock()->SetQuestCompleted(6);
    menu.RebuildQuests();
    EXPECT_EQ(Values(), (std::vector<std::int32_t>{9, 6})) << "mode 4 by key as well";
}

// Mode 4 alone queues the completion rate, whose bar ends at x 1800 in either script
// form: quests 5 and 6 cleared of the four the table keeps (quest 9, with no first
// requirement, is no record) read 50 %.
TEST_F(QuestListTest, OnlyTheClearedListShowsTheCompletionRate) {
    CPrimDrawList* drawList = CPrimDrawList::Create();
    ASSERT_NE(drawList, nullptr);
    GetPlayRecordBlock()->SetQuestCompleted(5);
    GetPlayRecordBlock()->SetQuestCompleted(6);
    EXPECT_EQ(CMenuShopQuestAccept::GetCompletionRate(), 50);
    const auto queued = [&] {
        drawList->ResetQueue();
        menu.DrawMain();
        for (std::uint32_t i = 0; i < drawList->Count(); ++i)
            if (drawList->Entries()[i].first == static_cast<const void*>(&menu.completion)) return true;
        return false;
    };
    for (std::uint32_t mode : {CMenuShopQuestAccept::kOffered, CMenuShopQuestAccept::kReportable,
                               CMenuShopQuestAccept::kAccepted}) {
        Show(mode, true);
        EXPECT_FALSE(queued()) << mode;
    }
    Show(CMenuShopQuestAccept::kCleared, false);
    EXPECT_TRUE(queued());
    EXPECT_FALSE(menu.completion.bar.IsHidden());
    EXPECT_FLOAT_EQ(menu.completion.bar.rect[2], 1800.0f);
    EXPECT_FLOAT_EQ(menu.completion.bar.rect[1], 48.0f + 16.0f);
    SetCurrentGameData(nullptr);
    EXPECT_EQ(CMenuShopQuestAccept::GetCompletionRate(), 0) << "no play record";
    CPrimDrawList::Destroy();
}

// Badges: cleared before and offered again is 3, not new; an accepted quest 2 or, met,
// 4; new only in mode 0; nothing above 149. Item data maps by mode.
TEST_F(QuestListTest, BadgesAndItemQuestsFollowTheMode) {
    SetQuestOffered(5, true);
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestStatus(5, 0), 1u);
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestStatus(5, 3), 0u);
    GetPlayRecordBlock()->SetQuestCompleted(5);
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestStatus(5, 0), 3u);
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestStatus(5, 1), 0u) << "cleared counts in modes 0 and 3 only";
    ASSERT_TRUE(AcceptQuest(7));
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestStatus(7, 3), 2u);
    Block().materialBag.AddItem(kListHerb, 3);
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestStatus(7, 3), 4u) << "the slot refreshed against the bag";
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestStatus(150, 0), kNone);

    const MenuValueRecord slot0{0, 0}, slot3{0, 3}, quest7{0, 7};
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestIdOfItem(nullptr, 0), kNone);
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestIdOfItem(&quest7, 0), 7u);
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestIdOfItem(&quest7, 4), 7u);
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestIdOfItem(&slot0, 1), 7u);
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestIdOfItem(&slot3, 3), kNone) << "an empty slot";
    EXPECT_EQ(CMenuShopQuestAccept::GetQuestIdOfItem(&quest7, 2), kNone);
}

// Browsing the offers writes the seen mark of each quest under the cursor and nothing
// else.
TEST_F(QuestListTest, BrowsingOffersWritesOnlySeenMarks) {
    const fixtures::Bytes before = Snapshot();
    Show(CMenuShopQuestAccept::kOffered, false);
    MenuFrame();
    EXPECT_TRUE(IsQuestSeen(6));
    EXPECT_FALSE(IsQuestSeen(7));
    plat::InputKeyEvent(kDown, true);
    MenuFrame();
    plat::InputKeyEvent(kDown, false);
    for (int i = 0; i < 10; ++i) MenuFrame();
    EXPECT_TRUE(IsQuestSeen(7)) << "the cursor moved on";
    for (std::int32_t q : {6, 7, 5}) SetQuestSeen(q, false);
    ExpectUnchanged(before, "browsing");
}

// Mode 3 without the counter flag is a view: deciding sets nothing and plays nothing;
// cancel sets the done flag. With the flag a decision gives up the focus, not done.
TEST_F(QuestListTest, TheViewDecidesNothing) {
    ASSERT_TRUE(AcceptQuest(5));
    for (auto [mode, counter, y] : {std::tuple{0u, false, 100.0f}, std::tuple{1u, false, 100.0f}, std::tuple{3u, true, 100.0f},
                                    std::tuple{3u, false, 172.0f}, std::tuple{4u, true, 172.0f}}) {
        menu.SetMode(mode, counter);
        EXPECT_EQ(menu.position[0], 152.0f);
        EXPECT_EQ(menu.position[1], y) << "mode " << mode << " counter " << counter;
    }
    Show(CMenuShopQuestAccept::kAccepted, false);
    EXPECT_FALSE(menu.decideSound);
    ASSERT_TRUE(menu.list.TryDecide());
    EXPECT_FALSE(menu.inputDone);
    EXPECT_TRUE(menu.HasInputFocus());
    menu.OnCancel();
    EXPECT_TRUE(menu.inputDone);

    Show(CMenuShopQuestAccept::kAccepted, true);
    EXPECT_TRUE(menu.decideSound);
    ASSERT_TRUE(menu.list.TryDecide());
    EXPECT_FALSE(menu.inputDone);
    EXPECT_FALSE(menu.HasInputFocus());
    Show(CMenuShopQuestAccept::kOffered, false);
    ASSERT_TRUE(menu.list.TryDecide());
    EXPECT_TRUE(menu.inputDone);
}

// A monster defeat (20) and a hand-in (3): the description takes (20, 3); before the
// quest is accepted only the hand-in row shows and no mark, since one requirement is
// not a hand-in. 150 held of 5 needed reads 99 and 5 with mark 4011. Accepted, 25
// defeats of 20 read 20 and 20.
TEST_F(QuestListTest, PanelRowsAndMarks) {
    const CQuestFixData* mixed = CAllQuestFixData::GetInstance()->GetById(8);
    std::int32_t numbers[2] = {};
    ASSERT_EQ(CollectQuestNumbers(*mixed, numbers), 2u);
    EXPECT_EQ(numbers[0], 20);
    EXPECT_EQ(numbers[1], 3);

    Block().SetQuestState(6, 0);
    Block().SetQuestState(7, 0);
    Block().SetQuestState(5, 0);
    Block().materialBag.AddItem(kListHerb, 99);
    Block().materialBag.AddItem(kListHerb, 51);
    Show(CMenuShopQuestAccept::kOffered, false);
    ASSERT_EQ(Values(), (std::vector<std::int32_t>{8}));
    menu.DrawMain();
    EXPECT_EQ(menu.panel.questId, 8u);
    EXPECT_EQ(menu.panel.numberCount, 2u);
    ASSERT_EQ(menu.panel.rowCount, 1u);
    EXPECT_EQ(menu.panel.rows[0].kind, 11u);
    EXPECT_EQ(menu.panel.markText, CQuestDetailPanel::kNoMark);

    Block().SetQuestState(6, 1);
    menu.RebuildQuests();
    menu.list.cursor = 0;
    menu.DrawMain();
    EXPECT_EQ(menu.panel.questId, 6u);
    ASSERT_EQ(menu.panel.rowCount, 1u);
    EXPECT_EQ(menu.panel.rows[0].shown, 99);
    EXPECT_EQ(menu.panel.rows[0].needed, 5);
    EXPECT_EQ(menu.panel.markText, 4011u);
    EXPECT_FALSE(menu.panel.lineBars[7].IsHidden());
    EXPECT_FLOAT_EQ(menu.panel.lineBars[7].rect[1], menu.position[1] + 212.0f + 280.0f);

    ASSERT_TRUE(AcceptQuest(8));
    GetQuestProgressSlot(0)->requirements[0].current = 25;
    Show(CMenuShopQuestAccept::kAccepted, true);
    menu.DrawMain();
    ASSERT_EQ(menu.panel.rowCount, 2u);
    EXPECT_EQ(menu.panel.rows[0].kind, 0u);
    EXPECT_EQ(menu.panel.rows[0].shown, 20);
    EXPECT_EQ(menu.panel.rows[0].needed, 20);
    EXPECT_EQ(menu.panel.markText, 4010u) << "25 defeats and 150 herbs meet both";

    UseHero(fixtures::SaveDataBuilder());
    Show(CMenuShopQuestAccept::kOffered, false);
    menu.DrawMain();
    EXPECT_EQ(menu.panel.questId, kNone);
    EXPECT_EQ(menu.panel.rowCount, 0u);
    EXPECT_EQ(menu.panel.description[0], '\0');
}

// The stamp is invisible for 30 frames, shrinks from 2.5 to 0.8, settles at 1.0 by
// frame 45, plays its sound once and stays after the timer ends.
TEST_F(QuestListTest, TheClearStampRunsItsCourse) {
    struct Case {
        std::int32_t t, stamp, flash;
        float scale;
    };
    for (const Case& c : {Case{0, 0, 0, 1.0f}, Case{30, 0, 0, 2.5f}, Case{31, 61, 61, 2.5f - 1.7f / 12.0f},
                          Case{36, 149, 149, 1.65f}, Case{42, 255, 255, 0.8f}, Case{44, 255, 255, 0.8f + 0.4f / 3.0f},
                          Case{45, 255, 255, 1.0f}, Case{60, 255, 127, 1.0f}, Case{74, 255, 8, 1.0f},
                          Case{75, 255, 0, 1.0f}}) {
        const ClearStampLook look = GetClearStampLook(c.t);
        EXPECT_EQ(look.stampAlpha, c.stamp) << "t " << c.t;
        EXPECT_EQ(look.flashAlpha, c.flash) << "t " << c.t;
        EXPECT_NEAR(look.scale, c.scale, 1e-5f) << "t " << c.t;
    }

    UseFrameStep(2);
    Show(CMenuShopQuestAccept::kReportable, false);
    EXPECT_FALSE(menu.panel.stampVisible);
    menu.StartClearStamp();
    int soundFrames = 0;
    std::uint8_t played = 0;
    while (menu.IsClearStampRunning()) {
        menu.Update();
        menu.DrawMain();
        if (menu.clearStampSoundPlayed != played) ++soundFrames;
        played = menu.clearStampSoundPlayed;
        if (150 - menu.clearStampTimer <= 30) {
            EXPECT_EQ(menu.panel.stamp.stampAlpha, 0);
        }
    }
    EXPECT_EQ(soundFrames, 1);
    menu.DrawMain();
    EXPECT_TRUE(menu.panel.stampVisible) << "kept after the timer ends";
    EXPECT_EQ(menu.panel.stamp.stampAlpha, 255);
    EXPECT_EQ(menu.panel.stamp.flashAlpha, 0);
    EXPECT_FLOAT_EQ(menu.panel.stamp.scale, 1.0f);
    // A square of 408 centred on (1164, 392) of the window; the flash adds.
    const float* r = menu.panel.stampSprite.rect;
    EXPECT_FLOAT_EQ(r[2] - r[0], 408.0f);
    EXPECT_FLOAT_EQ((r[0] + r[2]) / 2.0f, menu.position[0] + 1164.0f);
    EXPECT_FLOAT_EQ((r[1] + r[3]) / 2.0f, menu.position[1] + 392.0f);
    EXPECT_EQ(menu.panel.stampFlash.BlendMode(), 1u);
    EXPECT_EQ(menu.panel.stampFlash.color.a, 0);
    EXPECT_TRUE(menu.panel.lineBars[0].IsHidden()) << "no cursor quest, no text-line bars";
}

} // namespace shoprig
