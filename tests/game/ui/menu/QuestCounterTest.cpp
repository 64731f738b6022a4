#include "tests/game/ui/menu/ShopRig.h"

#include "game/battle/BattleRewards.h"
#include "game/data/ItemFixData.h"
#include "game/data/PartyFormation.h"
#include "game/data/PlayRecord.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/camp/CampScreenParts.h"
#include "game/ui/menu/QuestCounter.h"
#include "tools/fixtures/QuestTableBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace shoprig {

namespace {

using fixtures::QuestTableBuilder;

constexpr std::int16_t kHerb = 10, kOre = 11;

// Quests and their tables:
//   requirement 1 hands in 3 herbs, 2 defeats 20 of monster 5, 3 hands in one ore;
//   table 20 draws two weapons on their own (mode 1), table 21 gives 500 gold;
//   quest 0 (key 30) needs the herbs and pays table 20; quest 1 (key 10) needs the
//   ore, pays nothing and recommends level 10; quest 2 (key 20) needs the herbs, pays
//   the gold and sends letter 5; quest 3 names a requirement that does not exist.
void BuildQuests() {
    QuestTableBuilder b;
    b.Requirement(1, QuestTableBuilder::kItemHandIn, kHerb, 3)
        .Requirement(2, QuestTableBuilder::kMonsterDefeat, 5, 20)
        .Requirement(3, QuestTableBuilder::kItemHandIn, kOre, 1)
        .Prize(1, QuestTableBuilder::kWeapon, 7, 1)
        .Prize(2, QuestTableBuilder::kWeapon, 8, 1)
        .Prize(3, QuestTableBuilder::kGold, 500, 0)
        .RewardTable(20, 1, {1, 2})
        .RewardTable(21, 0, {3})
        .Quest(0, 30, 1, QuestTableBuilder::kNone, 20)
        .Quest(1, 10, 3, QuestTableBuilder::kNone, -1, 10)
        .Quest(2, 20, 1, QuestTableBuilder::kNone, 21, 1, 5)
        .Quest(3, 40, 9);
    ASSERT_TRUE(b.Ok());
}

void PutItem(std::int16_t id) {
    CItemFixData item;
    item.Reset();
    item.id = static_cast<std::uint16_t>(id);
    item.bag = 0;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(item));
}

} // namespace

class QuestCounterTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        BuildQuests();
        PutItem(kHerb);
        PutItem(kOre);
        RegisterBattleRewardHooks();
    }
    void TearDown() override {
        UnregisterBattleRewardHooks();
        CAllItemFixData::Destroy();
        QuestTableBuilder::DestroyTables();
        ShopRig::TearDown();
    }

    // The counter open, its introduction given, the leader (family 0) at `level`,
    // quests 0-2 offered; the edit runs last.
    template <class Edit>
    void UseCounter(std::int32_t level, Edit edit) {
        UseHero(fixtures::SaveDataBuilder().With([&](CGameSaveData& s) {
            s.flagWords3388[0] |= 1u << CUIShopModuleQuest::kCounterOpenFlag;
            s.flagWords3428[0] |= CUIShopModuleQuest::kIntroductionBit;
            for (std::uint32_t q = 0; q < 3; ++q) s.SetQuestState(q, 1);
            edit(s);
        }));
        CPartyFormation* party = GetCurrentPartyFormation();
        ASSERT_NE(party, nullptr);
        party->ClearMembers();
        ASSERT_TRUE(party->AddMember(0));
        CCharacterRecord* leader = GetCharacterRecordOfFamily(static_cast<std::uint32_t>(party->GetMemberFamilyId(0)));
        ASSERT_NE(leader, nullptr);
        leader->level = static_cast<decltype(leader->level)>(level);
    }
    void UseCounter(std::int32_t level) {
        UseCounter(level, [](CGameSaveData&) {});
    }
    CUIShopModuleQuest& Quest() { return *static_cast<CUIShopModuleQuest*>(Shop().GetModule(CUICampShop::kQuest)); }
    CMenuShopQuestAccept& List() { return Quest().questList; }

    // The current message shown whole and confirmed; the step asks for the next state
    // and the frame after enters it.
    void Confirm() {
        Message().textBox.pageDone = 1;
        Message().textBox.advanced = 1;
        ShopFrames(2);
    }
    // Messages confirmed until the state is reached (false: not within the limit).
    bool ConfirmUntil(std::int32_t s, int limit = 30) {
        for (int i = 0; i < limit && Quest().state != s; ++i) Confirm();
        return Quest().state == s;
    }
    // Into the option menu.
    void Visit() {
        StartCounter(CUICampShop::kQuest);
        ShopFrames(2);
        ASSERT_TRUE(ConfirmUntil(7)) << "state " << Quest().state;
    }
    // The option menu's entry chosen by pad: down `entry` times, then decide.
    void Option(std::int32_t entry) {
        ASSERT_EQ(Quest().state, 7);
        ShopFrames(14);
        for (std::int32_t i = 0; i < entry; ++i) Run({{kDown, 1}, {kNoKey, 6}});
        Run({{kDecide, 1}, {kNoKey, 2}});
    }
    // The list's row chosen by pad once its message is shown.
    void PickRow(std::int32_t row) {
        Message().textBox.pageDone = 1;
        ShopFrames(14);
        for (std::int32_t i = 0; i < row; ++i) Run({{kDown, 1}, {kNoKey, 8}});
        Run({{kDecide, 1}, {kNoKey, 2}});
    }
    // The yes/no window answered by pad once it has opened.
    void Answer(bool yes) {
        ShopFrames(14);
        if (!yes) Run({{kDown, 1}, {kNoKey, 6}});
        Run({{kDecide, 1}, {kNoKey, 2}});
    }
    // An accepted quest's slot with its requirements met (the herbs held).
    static void AcceptAndMeet(std::int32_t quest) {
        ASSERT_TRUE(AcceptQuest(quest));
        ASSERT_TRUE(UpdateFromPossessions());
    }

    bool Passed(std::int32_t s) const { return std::find(trail.begin(), trail.end(), s) != trail.end(); }
    std::vector<std::int32_t> Rows() {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < List().list.count; ++i) {
            const CListElement* e = List().list.GetItem(i);
            out.push_back(static_cast<const MenuValueRecord*>(e->shownData)->value);
        }
        return out;
    }
};

// The first visit explains the counter once; cancelling the options says goodbye and
// the visit ends.
TEST_F(QuestCounterTest, FirstVisitExplainsOnceAndCancelLeaves) {
    UseCounter(1, [](CGameSaveData& s) { s.flagWords3428[0] &= ~CUIShopModuleQuest::kIntroductionBit; });
    StartCounter(CUICampShop::kQuest);
    std::vector<std::int32_t> states;
    for (int i = 0; i < 12 && Quest().state != 7; ++i) {
        ShopFrame();
        if (states.empty() || states.back() != Quest().state) states.push_back(Quest().state);
        Message().textBox.pageDone = 1;
        Message().textBox.advanced = 1;
    }
    EXPECT_EQ(states, (std::vector<std::int32_t>{2, 4, 5, 6, 0, 7}));
    EXPECT_NE(Block().flagWords3428[0] & CUIShopModuleQuest::kIntroductionBit, 0u);
    EXPECT_TRUE(Quest().operateWindow.IsRegistered());
    EXPECT_EQ(Quest().operateWindow.position[0], 1140.0f);
    EXPECT_EQ(Quest().operateWindow.position[1] + Quest().operateWindow.height, 888.0f) << "Latin-script bottom edge";
    EXPECT_EQ(Quest().operateWindow.width, 352.0f);
    // The options take the pad once they have opened.
    for (int i = 0; i < 60 && Quest().operateWindow.IsBusy(); ++i) ShopFrame();
    ASSERT_FALSE(Quest().operateWindow.IsBusy());
    Run({{kCancel, 1}, {kNoKey, 2}});
    EXPECT_EQ(Quest().state, 1);
    EXPECT_FALSE(Quest().operateWindow.IsRegistered()) << "closed outside 7 and 60";
    Confirm();
    Message().state = CTalkWindow::kIdle;
    EXPECT_TRUE(RunUntilFinished(10));
    Shop().LeaveModule();

    // The clerk's shop notice goes when the greeting starts; a story notice stays.
    CCampMarkerLayer& markers = GetCampScreenParts().GetMarkers();
    const std::int32_t clerk = CUICampMain::kKeeperCharacters[CUICampShop::kQuest];
    markers.Reset();
    markers.AddNotice(clerk, CCampMarkerLayer::kShopNotice);
    StartCounter(CUICampShop::kQuest);
    ShopFrames(2);
    EXPECT_EQ(Quest().state, 0) << "the second visit skips the explanation";
    EXPECT_FALSE(markers.HasNotice(clerk));
    Shop().LeaveModule();
    markers.AddNotice(clerk, CCampMarkerLayer::kStoryNotice);
    StartCounter(CUICampShop::kQuest);
    ShopFrames(2);
    EXPECT_TRUE(markers.HasNotice(clerk));
    markers.Reset();
}

// Closed (flag 5 clear), the clerk only says so; with every quest done the visit is
// the farewell pair and the options never open.
TEST_F(QuestCounterTest, ClosedOrFinishedCountersNeverOfferOptions) {
    UseCounter(1, [](CGameSaveData& s) { s.flagWords3388[0] &= ~(1u << CUIShopModuleQuest::kCounterOpenFlag); });
    const fixtures::Bytes before = Snapshot();
    StartCounter(CUICampShop::kQuest);
    ShopFrames(2);
    EXPECT_EQ(Quest().state, 0);
    Confirm();
    Message().state = CTalkWindow::kIdle;
    EXPECT_TRUE(RunUntilFinished(20));
    ExpectUnchanged(before, "closed counter");
    Shop().LeaveModule();

    UseCounter(1);
    for (std::uint32_t q = 0; q < 3; ++q) GetPlayRecordBlock()->SetQuestCompleted(q);
    // Quest 3 names no requirement record but has a first requirement id: it counts.
    GetPlayRecordBlock()->SetQuestCompleted(3);
    StartCounter(CUICampShop::kQuest);
    std::vector<std::int32_t> states;
    for (int i = 0; i < 20 && Current()->IsActive(); ++i) {
        ShopFrame();
        if (states.empty() || states.back() != Quest().state) states.push_back(Quest().state);
        Message().textBox.pageDone = 1;
        Message().textBox.advanced = 1;
        if (Quest().state == 3) Message().state = CTalkWindow::kIdle;
    }
    EXPECT_EQ(states, (std::vector<std::int32_t>{2, 66, 67, 3, -1}));
}

// The leader's level against the recommended level: + 5 is the plain question, + 6 the
// warning; yes accepts into the first free slot.
TEST_F(QuestCounterTest, AcceptWarnsAboveLeaderLevelPlusFive) {
    for (auto [level, expected] : {std::pair{5, 34}, std::pair{4, 35}}) {
        UseCounter(level);
        Visit();
        trail.clear();
        Option(0);
        EXPECT_TRUE(Passed(32));
        ASSERT_EQ(Quest().state, 33);
        EXPECT_EQ(Rows(), (std::vector<std::int32_t>{1, 2, 0})) << "offered quests by sort key";
        PickRow(0);
        EXPECT_EQ(Quest().questToAccept, 1);
        EXPECT_TRUE(Passed(expected)) << "leader level " << level << " against 10";
        EXPECT_FALSE(Passed(expected == 34 ? 35 : 34));
        EXPECT_EQ(Quest().state, 36);
        if (expected == 34) Shop().LeaveModule();
    }
    trail.clear();
    Answer(true);
    EXPECT_TRUE(Passed(37));
    EXPECT_EQ(Quest().state, 38) << "the fanfare's message waits for its confirmation";
    EXPECT_EQ(Block().GetQuestState(1), 2);
    EXPECT_EQ(CountQuestProgressSlots(), 1);
    ExpectSaveSound("accepted");
    Confirm();
    ShopFrames(2);
    EXPECT_TRUE(Passed(49)) << "quests 0 and 2 are still offered";
    EXPECT_EQ(Quest().state, 33);
}

// Eight slots taken, and a quest whose requirement cannot be set up, both refuse with
// 4039 and change nothing; an invalid decided item goes back to the options.
TEST_F(QuestCounterTest, RefusedAcceptancesChangeNothing) {
    UseCounter(50, [](CGameSaveData& s) {
        for (CQuestProgress& q : s.questProgress) {
            q.Reset();
            q.questId = 1;
            q.requirements[0].requirementId = 3;
            q.requirements[0].needed = 1;
        }
    });
    ASSERT_EQ(CountQuestProgressSlots(), 8);
    Visit();
    Option(0);
    PickRow(0);
    // Browsing the offers writes their seen marks; the answer writes nothing.
    fixtures::Bytes before = Snapshot();
    Answer(true);
    EXPECT_EQ(Quest().state, 39);
    EXPECT_EQ(Quest().shownRow, 4039u);
    ExpectUnchanged(before, "eight slots");
    Shop().LeaveModule();

    // Quest 3's first requirement (9) has no record: AcceptQuest refuses it.
    UseCounter(50, [](CGameSaveData& s) { s.SetQuestState(3, 1); });
    Visit();
    Option(0);
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{1, 2, 0, 3}));
    PickRow(3);
    trail.clear();
    Answer(true);
    EXPECT_EQ(Quest().state, 39) << "not the fanfare";
    EXPECT_FALSE(Passed(37));
    EXPECT_EQ(CountQuestProgressSlots(), 0);
    Shop().LeaveModule();

    UseCounter(50);
    Visit();
    Option(0);
    ShopFrames(14);
    Run({{kCancel, 1}, {kNoKey, 2}});
    EXPECT_TRUE(Quest().state == 8 || Quest().state == 7);
    EXPECT_EQ(Quest().questToAccept, -1);
}

// A mode-1 table of two weapons with one free equipment entry: the list rolled in state
// 13 does not fit, so 4078 and nothing consumed or granted. With room the same list is
// granted, the completed bit and the report follow.
TEST_F(QuestCounterTest, ReportGrantsExactlyTheTestedListOrNothing) {
    UseCounter(1);
    Block().equipmentBag.SetUsableCapacity(1);
    Block().materialBag.AddItem(kHerb, 5);
    AcceptAndMeet(0);
    const fixtures::Bytes before = Snapshot();
    Visit();
    Option(1);
    ASSERT_EQ(Quest().state, 11);
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{0}));
    PickRow(0);
    EXPECT_EQ(Quest().reportSlot, 0);
    ASSERT_EQ(Quest().state, 13);
    Answer(true);
    EXPECT_EQ(Quest().state, 24);
    EXPECT_EQ(Quest().rolledCount, 2u);
    ExpectUnchanged(before, "two weapons for one free entry");
    Confirm();
    EXPECT_EQ(Quest().state, 8);
    Shop().LeaveModule();

    Block().equipmentBag.SetUsableCapacity(999);
    Visit();
    Option(1);
    PickRow(0);
    Answer(true);
    ASSERT_TRUE(Passed(15));
    EXPECT_EQ(Quest().reportedQuest, 0);
    EXPECT_FALSE(GetPlayRecordBlock()->IsQuestCompleted(0)) << "the completed bit waits for the completion";
    // The stamp's look (and its sound) follows the list's drawing.
    for (int i = 0; i < 400 && Quest().state != 19; ++i) {
        ShopFrame();
        List().DrawMain();
    }
    ASSERT_EQ(Quest().state, 19) << "the stamp ran down";
    EXPECT_EQ(List().clearStampSoundPlayed, 1);
    Confirm();
    ShopFrame();
    ASSERT_EQ(Quest().state, 22);
    Confirm();
    ASSERT_EQ(Quest().state, 21);
    EXPECT_EQ(Block().equipmentBag.CountHeldWeapons(7), 1u);
    EXPECT_EQ(Block().equipmentBag.CountHeldWeapons(8), 1u);
    EXPECT_EQ(Block().materialBag.CountHeldItems(kHerb), 2u) << "three herbs handed in";
    EXPECT_EQ(Block().GetQuestState(0), 3);
    EXPECT_TRUE(GetPlayRecordBlock()->IsQuestCompleted(0));
    EXPECT_EQ(Quest().shownRow, 4054u) << "the last prize, a weapon, is announced";
    EXPECT_EQ(CountQuestProgressSlots(), 0);
    ExpectSaveSound("reported");
    Confirm();
    EXPECT_EQ(Quest().state, 8);
}

// A quest that sends a letter into a full mailbox (300 letters) is refused before
// anything is consumed.
TEST_F(QuestCounterTest, AFullMailboxRefusesTheReport) {
    UseCounter(1, [](CGameSaveData& s) {
        for (std::uint32_t i = 0; i < CMailBox::kCapacity; ++i) s.mailBox.Add(1);
    });
    ASSERT_TRUE(Block().mailBox.IsFull());
    Block().materialBag.AddItem(kHerb, 3);
    AcceptAndMeet(2);
    const fixtures::Bytes before = Snapshot();
    Visit();
    Option(1);
    PickRow(0);
    Answer(true);
    EXPECT_EQ(Quest().state, 24);
    ExpectUnchanged(before, "300 letters");
}

// A quest without a reward table is completed in state 20; the last one open leads to
// the celebration, where the clerk's motion plays instead of in state 20.
TEST_F(QuestCounterTest, TheLastQuestEndsInTheCelebration) {
    static std::vector<std::int32_t> motions;
    motions.clear();
    UseCounter(1);
    Quest().clerkMotion = [](std::int32_t, std::int32_t m) { motions.push_back(m); };
    for (std::uint32_t q : {0u, 2u, 3u}) GetPlayRecordBlock()->SetQuestCompleted(q);
    Block().materialBag.AddItem(kOre, 1);
    AcceptAndMeet(1);
    Visit();
    Option(1);
    PickRow(0);
    Answer(true);
    ASSERT_TRUE(Passed(15));
    for (int i = 0; i < 400 && Quest().state != 19; ++i) ShopFrame();
    Confirm();
    ShopFrame();
    EXPECT_TRUE(motions.empty()) << "no motion in 20 before the celebration";
    EXPECT_EQ(Quest().state, 27);
    EXPECT_EQ(Block().GetQuestState(1), 3);
    EXPECT_TRUE(GetPlayRecordBlock()->IsQuestCompleted(1));
    Message().textBox.pageDone = 1;
    ShopFrames(6);
    EXPECT_EQ(Quest().state, 30);
    EXPECT_EQ(motions, (std::vector<std::int32_t>{CUIShopModuleQuest::kClerkMotion}));
    Confirm();
    EXPECT_EQ(Quest().state, 1);
}

// The check list: a met quest goes to 4111 instead of the question; abandoning the
// only quest returns to the options, one of two returns to the list.
TEST_F(QuestCounterTest, CheckAndAbandon) {
    UseCounter(1);
    Block().materialBag.AddItem(kOre, 1);
    AcceptAndMeet(1);
    Visit();
    Option(2);
    ASSERT_EQ(Quest().state, 51);
    PickRow(0);
    EXPECT_EQ(Quest().state, 58);
    EXPECT_EQ(Quest().shownRow, 4111u);
    Confirm();
    EXPECT_EQ(Quest().state, 8);
    Shop().LeaveModule();

    UseCounter(1);
    ASSERT_TRUE(AcceptQuest(0));
    ASSERT_TRUE(AcceptQuest(2));
    Visit();
    Option(2);
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{1, 0})) << "quest 2 (key 20) before quest 0 (key 30)";
    PickRow(0);
    EXPECT_EQ(Quest().chosenQuest, 2);
    ASSERT_EQ(Quest().state, 54);
    Answer(true);
    ASSERT_EQ(Quest().state, 55);
    Confirm();
    EXPECT_EQ(Quest().state, 51) << "one quest remains";
    EXPECT_EQ(Block().GetQuestState(2), 1);
    EXPECT_EQ(Rows(), (std::vector<std::int32_t>{0}));
    PickRow(0);
    Answer(true);
    Confirm();
    EXPECT_TRUE(Passed(8)) << "the only quest abandoned";
    EXPECT_EQ(CountQuestProgressSlots(), 0);
    ExpectSaveSound("abandoned");
}

} // namespace shoprig

namespace shoprig {

// State 21's message by the reward table: the special tables' own rows, the capacity
// tables' rows by whether the capacity stood at its top level, else by the last
// reward's kind; a kind above 17 says nothing. State 22 stays silent for those tables.
TEST_F(QuestCounterTest, TheRewardMessageFollowsTheTableAndTheLastReward) {
    UseCounter(1);
    CUIShopModuleQuest& q = Quest();
    std::int32_t argument = -1;
    struct Case {
        std::int32_t table;
        std::uint8_t top;
        std::uint32_t row;
    };
    for (const Case& c : {Case{96, 0, 4124}, Case{256, 0, 4070}, Case{287, 0, 4123}, Case{288, 0, 4069}, Case{11, 1, 4063},
                          Case{11, 0, 4062}, Case{12, 1, 4057}, Case{12, 0, 4056}, Case{13, 1, 4059}, Case{13, 0, 4058},
                          Case{14, 1, 4061}, Case{14, 0, 4060}}) {
        q.reportedTable = c.table;
        for (std::uint8_t& f : q.topLevels) f = c.top;
        EXPECT_EQ(q.RewardMessageRow(&argument), c.row) << "table " << c.table << " top " << int(c.top);
    }
    q.reportedTable = 20;
    q.lastReward.Init();
    q.lastReward.kind = 0;
    q.lastReward.amount = 500;
    EXPECT_EQ(q.RewardMessageRow(&argument), 4066u);
    EXPECT_EQ(argument, 500);
    q.lastReward.kind = 5;
    EXPECT_EQ(q.RewardMessageRow(&argument), 4068u);
    q.lastReward.kind = 16;
    EXPECT_EQ(q.RewardMessageRow(&argument), 4064u);
    q.lastReward.kind = 9;
    EXPECT_EQ(q.RewardMessageRow(&argument), 4054u) << "a recipe: the row without a name";
    q.lastReward.kind = 18;
    EXPECT_EQ(q.RewardMessageRow(&argument), 0u);

    StartCounter(CUICampShop::kQuest);
    q.shownRow = 1;
    q.reportedTable = 13;
    q.nextState = 22;
    ShopFrame();
    EXPECT_EQ(q.state, 22);
    EXPECT_EQ(q.shownRow, 1u) << "no 4053 before a capacity table's message";
    q.reportedTable = 20;
    q.nextState = 26;
    ShopFrame();
    q.nextState = 22;
    ShopFrame();
    EXPECT_EQ(q.shownRow, 4053u);
}

} // namespace shoprig

namespace shoprig {

// Random pads and confirmations over random bags: the block stays sound, a slot count
// never passes eight, a quest is completed only with its requirements handed in, and
// the counter never stands in a state it does not have.
TEST_F(QuestCounterTest, RandomPlayKeepsTheSaveSound) {
    int reports = 0;
    for (std::uint32_t seed : {3u, 11u}) {
        fixtures::SaveDataBuilder b = fixtures::SaveDataBuilder::Random(seed);
        b.Item(kHerb, static_cast<std::int32_t>(seed * 5)).Item(kOre, 2);
        UseHero(b.With([](CGameSaveData& s) {
            s.flagWords3388[0] |= 1u << CUIShopModuleQuest::kCounterOpenFlag;
            for (std::uint32_t q = 0; q < 4; ++q) s.SetQuestState(q, 1);
        }));
        std::uint32_t s = seed;
        auto next = [&s](std::uint32_t below) {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) % below;
        };
        constexpr std::uint8_t kKeys[] = {kUp, kDown, kDecide, kCancel, kNoKey, kNoKey};
        StartCounter(CUICampShop::kQuest);
        for (int frame = 0; frame < 3000; ++frame) {
            const std::uint32_t held = Block().materialBag.CountHeldItems(kHerb) + Block().materialBag.CountHeldItems(kOre);
            const std::int32_t reported = GetPlayRecordBlock()->CountQuestsCompleted();
            switch (next(6)) {
            case 0:
                Message().textBox.pageDone = 1;
                Message().textBox.advanced = 1;
                break;
            case 1: Message().state = CTalkWindow::kIdle; break;
            default: break;
            }
            const std::uint8_t key = kKeys[next(sizeof kKeys)];
            Run({{key, 1}});
            ASSERT_LE(CountQuestProgressSlots(), 8) << "frame " << frame;
            const std::int32_t state = Quest().state;
            ASSERT_TRUE(state >= -1 && state <= 67) << "frame " << frame;
            if (GetPlayRecordBlock()->CountQuestsCompleted() > reported) {
                ++reports;
                EXPECT_LT(Block().materialBag.CountHeldItems(kHerb) + Block().materialBag.CountHeldItems(kOre), held)
                    << "a quest reported without its hand-in";
            }
            if (!Current()->IsActive()) {
                Shop().LeaveModule();
                StartCounter(CUICampShop::kQuest);
            }
            if (frame % 200 == 0) {
                ASSERT_TRUE(Block().IsValid()) << "frame " << frame;
            }
        }
        ExpectSaveSound("random play");
        Shop().LeaveModule();
    }
    EXPECT_GT(reports, 0) << "the play reached a report";
}

} // namespace shoprig
