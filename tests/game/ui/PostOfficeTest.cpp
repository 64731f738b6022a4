// The post office's visit over a generated save: closed without its flag, the first
// visit's explanations once, a letter without an attachment kept as opened, a letter
// whose whole reward list does not fit kept with nothing given, a letter that fits
// given, announced after the jingle and removed, and the mail list's sorts.
#include "game/battle/BattleRewards.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/RewardItem.h"
#include "game/ui/hud/LetterView.h"
#include "game/ui/menu/PostOffice.h"
#include "game/ui/query/MailQueries.h"
#include "tests/game/ui/PlateFixture.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Reward table 20 rolls the list the test sets; the roll is the letter's own.
std::vector<CRewardItem> g_list;
// Stands in for the reward roll. Any table other than 20 yields nothing, and out must have room
// for the whole list; the tests here use two entries.
std::uint32_t RollTwenty(std::int32_t tableId, CRewardItem* out, const std::int32_t*) {
    if (tableId != 20) return 0;
    std::uint32_t n = 0;
    for (const CRewardItem& r : g_list) out[n++] = r;
    return n;
}
// Only the roll is replaced. The commit is the game's own, so accepted rewards really reach the
// bags of the save.
const SRewardHooks kHooks{RollTwenty, CommitRewardItem};

bool g_jingle = false;
bool JingleFake() { return g_jingle; }

// Kind 3 is a weapon, which takes an entry of the equipment bag, and kind 1 an item, which is
// stacked in the material bag. The id is looked up in that kind's table.
CRewardItem Reward(std::uint8_t kind, std::uint16_t id, std::int32_t amount) {
    CRewardItem r;
    r.Init();
    r.kind = kind;
    r.id = id;
    r.amount = amount;
    return r;
}

class PostOfficeTest : public PlateFixture {
protected:
    void SetUp() override {
        PlateFixture::SetUp();
        // Mail 0 plain, mail 1 with reward table 20.
        for (auto [id, table, sender] : {std::tuple{0, -1, 1}, std::tuple{1, 20, 5}}) {
            // An attachment id of -1 means that the letter carries nothing. Mail 1 points at table
            // 20, the one that the roll above answers.
            CMailFixData mail;
            mail.Reset();
            mail.id = static_cast<std::uint16_t>(id);
            mail.attachmentRewardId = static_cast<std::int16_t>(table);
            mail.senderPersonalId = static_cast<std::int8_t>(sender);
            querytest::AddFixtureRecord<CAllMailFixData>(mail);
        }
        // The rewards below name weapons 1 and 2 and item 10, so each needs a record in its table.
        querytest::AddFixtureRecord<CAllWeaponFixData>(querytest::Weapon(1, 2, 12, 5));
        querytest::AddFixtureRecord<CAllWeaponFixData>(querytest::Weapon(2, 2, 12, 5));
        querytest::AddFixtureRecord<CAllItemFixData>(querytest::Item(10, 0, 35, 12, 3));
        // Both globals outlive a test, so the list and the jingle state of the previous one are
        // cleared first.
        g_list.clear();
        g_jingle = false;
        SetRewardHooks(&kHooks);
        block->flagWords3388[0] |= 1u << 1;     // the post office is open
        block->words6232[0] |= 1u << 6;         // first visit done
        post.Init(nullptr);
        post.AttachLetterView(&letter);
        post.jinglePlaying = JingleFake;
    }
    // The hooks and the record tables are shared by the process and are cleared here, before the
    // base class drops the save data.
    void TearDown() override {
        SetRewardHooks(nullptr);
        CAllMailFixData::Destroy();
        CAllWeaponFixData::Destroy();
        CAllItemFixData::Destroy();
        PlateFixture::TearDown();
    }
    // Updates until the state is `until` (or the visit ended); the states passed.
    std::vector<std::int32_t> RunTo(std::int32_t until, int limit = 40) {
        std::vector<std::int32_t> seen;
        for (int i = 0; i < limit; ++i) {
            post.Update();
            if (seen.empty() || seen.back() != post.state) seen.push_back(post.state);
            if (post.state == until || !post.IsActive()) break;
        }
        return seen;
    }
    void Start() { post.RequestState(CUIShopModuleBase::kEntryState); }
    // Copies the raw bytes of the whole save, so a stray write to any field shows up and not just
    // one in the bags.
    void Snapshot(std::vector<std::uint8_t>& out) {
        out.assign(reinterpret_cast<const std::uint8_t*>(block.get()),
                   reinterpret_cast<const std::uint8_t*>(block.get()) + sizeof(CGameSaveData));
    }

    CLetterView letter;
    CUIShopModulePost post;
};

TEST_F(PostOfficeTest, ClosedWithoutFlagOneEndsWithoutAMessage) {
    block->flagWords3388[0] = 0;
    // A letter is waiting, so it is the missing flag and not an empty mailbox that ends the visit.
    ASSERT_TRUE(AddMail(0));
    Start();
    RunTo(-1);
    EXPECT_FALSE(post.IsActive());
    EXPECT_EQ(post.shownRow, -1);
}

TEST_F(PostOfficeTest, FirstVisitExplainsOnceThenFarewellWithoutMail) {
    block->words6232[0] = 0;
    Start();
    const std::vector<std::int32_t> seen = RunTo(-1);
    // States 19 to 21 are the explanations. The visit then sets bit 6 itself, and the second one
    // goes straight from 2 to 0.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 19, 20, 21, 0, 1, 3, -1}));
    EXPECT_NE(block->words6232[0] & (1u << 6), 0u);
    EXPECT_EQ(post.shownRow, 3962) << "no unopened mail: the farewell";
    Start();
    EXPECT_EQ(RunTo(-1), (std::vector<std::int32_t>{2, 0, 1, 3, -1})) << "explained once per save";
}

TEST_F(PostOfficeTest, ALetterWithoutAttachmentStaysAsOpened) {
    ASSERT_TRUE(AddMail(0));
    Start();
    RunTo(4);
    ASSERT_EQ(post.state, 4);
    EXPECT_EQ(post.shownRow, 3990) << "unviewed mail: the long greeting";
    // The list takes the focus one update after state 4 is reached; the choice is made only after
    // that.
    post.Update();
    ASSERT_TRUE(post.mailList.focused);
    post.OnMenuDecided(0);
    RunTo(8);
    ASSERT_EQ(post.state, 8);
    EXPECT_EQ(post.shownRow, 3986);
    EXPECT_TRUE(IsMailRead(0));
    EXPECT_TRUE(GetMailOpenedMark(0));
    letter.inputActive = 0; // the player closes the letter
    RunTo(1);
    EXPECT_EQ(post.state, 1) << "no unopened mail left";
    EXPECT_EQ(GetMailId(0), 0) << "kept in the mailbox";
}

TEST_F(PostOfficeTest, TwoWeaponsForOneFreeEntryKeepTheLetterAndGiveNothing) {
    // Each weapon alone fits the one free entry; both together do not.
    block->equipmentBag.SetUsableCapacity(1);
    g_list = {Reward(3, 1, 1), Reward(3, 2, 1)};
    ASSERT_TRUE(AddMail(1));
    // Checks the premise: each weapon passes on its own, so the refusal below can only come from
    // judging the list as a whole.
    for (const CRewardItem& r : g_list) EXPECT_TRUE(CanReceiveRewardItem(r));
    Start();
    RunTo(4);
    post.Update();
    post.OnMenuDecided(0);
    std::vector<std::uint8_t> before;
    RunTo(9, 10);
    ASSERT_EQ(post.state, 9);
    // The snapshot waits for state 9 because opening a letter already writes its marks to the
    // save. Taken earlier, it would differ even when the refusal writes nothing.
    Snapshot(before);
    RunTo(15);
    ASSERT_EQ(post.state, 15);
    EXPECT_EQ(post.shownRow, 3980);
    std::vector<std::uint8_t> after;
    Snapshot(after);
    EXPECT_TRUE(before == after) << "a refusal writes nothing";
    EXPECT_EQ(block->equipmentBag.CountItems(), 0);
    EXPECT_EQ(GetMailId(0), 1);
    EXPECT_FALSE(IsMailDone(0));
    RunTo(4);
    EXPECT_EQ(post.state, 4) << "back to the list, the letter can be taken later";
}

TEST_F(PostOfficeTest, AFittingLetterIsGivenAnnouncedAfterTheJingleAndRemoved) {
    g_list = {Reward(3, 1, 1), Reward(1, 10, 3)};
    ASSERT_TRUE(AddMail(1));
    Start();
    RunTo(4);
    post.Update();
    post.OnMenuDecided(0);
    // Set before the run to state 13, so that the announcement finds the jingle still playing.
    g_jingle = true;
    RunTo(13);
    ASSERT_EQ(post.state, 13);
    // The rewards are in the bags and the letter is marked done while the announcement still
    // waits; only its removal comes later.
    EXPECT_EQ(block->equipmentBag.CountItems(), 1);
    const std::int32_t stack = block->materialBag.FindItemIndex(10);
    ASSERT_GE(stack, 0);
    EXPECT_EQ(block->materialBag.GetEntry(stack)->item.count, 3);
    EXPECT_TRUE(IsMailDone(0));
    char text[256];
    post.BuildAnnouncement(text, sizeof text);
    EXPECT_NE(std::strstr(text, "Received"), nullptr) << text;
    for (int i = 0; i < 20; ++i) post.Update();
    EXPECT_EQ(post.state, 13) << "the announcement waits for the jingle";
    EXPECT_EQ(GetMailId(0), 1);
    g_jingle = false;
    RunTo(1);
    EXPECT_EQ(post.state, 1);
    EXPECT_EQ(GetMailId(0), -1) << "removed after the announcement";
}

// A stack holds 99. 60 + 40 is refused although each amount alone would fit, and 60 + 39 just
// fits. With one already held the same list comes to 100 and is refused again. An empty list is
// accepted, even as a null pointer.
TEST_F(PostOfficeTest, ItemAmountsOfOneListAreSummedPerStack) {
    g_list = {Reward(1, 10, 60), Reward(1, 10, 40)};
    EXPECT_FALSE(CanReceiveRewardList(g_list.data(), 2)) << "100 of one item on one stack";
    g_list[1].amount = 39;
    EXPECT_TRUE(CanReceiveRewardList(g_list.data(), 2));
    block->materialBag.AddItem(10, 1);
    EXPECT_FALSE(CanReceiveRewardList(g_list.data(), 2)) << "the stack held counts too";
    EXPECT_TRUE(CanReceiveRewardList(nullptr, 0));
}

TEST_F(PostOfficeTest, MailListFiltersAndSorts) {
    for (std::int32_t id : {0, 1, 0}) ASSERT_TRUE(AddMail(id));
    MarkMailRead(1);
    CMenuShopMail& list = post.mailList;
    list.Setup();
    list.filter = CMenuShopMail::kUnopened;
    list.Rebuild();
    // The item count follows the filter, while the total is the whole mailbox.
    EXPECT_EQ(list.itemCount, 2);
    EXPECT_EQ(list.total, 3u);
    list.filter = CMenuShopMail::kAll;
    list.Rebuild();
    // The list holds mailbox positions, not mail ids: the ids here are 0, 1, 0, and the positions
    // tell the two copies of mail 0 apart.
    EXPECT_EQ(std::vector<std::int32_t>(list.items, list.items + 3), (std::vector<std::int32_t>{0, 1, 2}));
    list.ToggleSort();
    list.ToggleSort();
    EXPECT_EQ(list.sortIndex, 2u);
    EXPECT_EQ(std::vector<std::int32_t>(list.items, list.items + 3), (std::vector<std::int32_t>{1, 2, 0}))
        << "the pending attachment first, then the later plain letter first";
    // With all mail shown there are three sorts, so the third toggle wraps round to 0.
    list.ToggleSort();
    EXPECT_EQ(list.sortIndex, 0u);
    list.filter = CMenuShopMail::kOpened;
    list.ToggleSort();
    list.ToggleSort();
    EXPECT_EQ(list.sortIndex, 0u) << "opened mail alternates two sorts";
}

} // namespace
