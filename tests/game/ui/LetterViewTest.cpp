// The letter view over the generated mail text: pages split at runs of three line
// feeds with their arrows and sound, a reward mail's notice by the reward's quantity and
// kind, the reward records, a closed or unknown mail, and the Korean notice built with
// the checked formatter from a row that asks for more than it is given.
#include "game/data/QuestFixData.h"
#include "game/data/RewardItem.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/LetterView.h"
#include "game/ui/list/ListCtrl.h"
#include "tests/game/ui/PlateFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

std::vector<std::uint32_t>& Sounds() {
    static std::vector<std::uint32_t> s;
    return s;
}

// Reward table 12 rolls `g_rolled` of the kind and quantity the test sets.
CRewardItem g_reward;
std::uint32_t RollTwelve(std::int32_t tableId, CRewardItem* out, const std::int32_t*) {
    if (tableId != 12) return 0;
    out[0] = g_reward;
    for (std::uint32_t i = 1; i < kMaxRewardResults; ++i) {
        out[i] = g_reward;
        out[i].id = static_cast<std::uint16_t>(100 + i);
    }
    return kMaxRewardResults;
}
const SRewardHooks kRewardHooks{RollTwelve, nullptr};

class LetterViewTest : public PlateFixture {
protected:
    void SetUp() override {
        PlateFixture::SetUp();
        for (auto [id, reward, sender] : {std::tuple{0, -1, 1}, std::tuple{1, 12, 1}, std::tuple{2, -1, 5}}) {
            CMailFixData mail;
            mail.Reset();
            mail.id = static_cast<std::uint16_t>(id);
            mail.attachmentRewardId = static_cast<std::int16_t>(reward);
            mail.senderPersonalId = static_cast<std::int8_t>(sender);
            querytest::AddFixtureRecord<CAllMailFixData>(mail);
        }
        g_reward.Init();
        g_reward.kind = 1;
        g_reward.id = 1;
        g_reward.amount = 1;
        SetRewardHooks(&kRewardHooks);
        Sounds().clear();
        SetFixedSoundObserver([](std::uint32_t id) { Sounds().push_back(id); });
    }
    void TearDown() override {
        SetFixedSoundObserver(nullptr);
        SetRewardHooks(nullptr);
        CAllMailFixData::Destroy();
        PlateFixture::TearDown();
    }
    CLetterView view;
};

constexpr std::uint32_t kBack = 1u << 7, kForward = 1u << 5, kCancel = 0x200000;

TEST_F(LetterViewTest, ABodyOfTwoRunsOfThreeLineFeedsHasThreePagesWithArrowsAndSound) {
    view.Open(0, false);
    view.inputActive = 1;
    EXPECT_EQ(view.pageCount, 3u);
    EXPECT_EQ(view.rewardCount, 0u);
    view.Draw();
    EXPECT_TRUE(view.prims.backArrow.IsHidden()) << "page 1";
    EXPECT_FALSE(view.prims.forwardArrow.IsHidden());
    EXPECT_FLOAT_EQ(view.prims.frame.rect[1], 94.0f);
    EXPECT_NE(view.prims.body, nullptr);
    // Back on page 0 is silent.
    view.HandleInput(kBack, kCancel, false);
    EXPECT_EQ(view.page, 0u);
    EXPECT_TRUE(Sounds().empty());
    view.HandleInput(kForward, kCancel, false);
    view.HandleInput(kForward, kCancel, false);
    EXPECT_EQ(view.page, 2u);
    view.HandleInput(kForward, kCancel, false);
    EXPECT_EQ(view.page, 2u) << "no page past the last";
    EXPECT_EQ(Sounds(), (std::vector<std::uint32_t>{46, 46}));
    NewFrame();
    view.Draw();
    EXPECT_FALSE(view.prims.backArrow.IsHidden());
    EXPECT_TRUE(view.prims.forwardArrow.IsHidden()) << "page 3 of 3";
    EXPECT_EQ(CountShown(view.prims.pageIndicator.a, SFractionGlyphs::kSlots), 1u);
    // Cancel ends the input; pages no longer turn.
    view.HandleInput(kCancel, kCancel, false);
    EXPECT_EQ(view.inputActive, 0);
    view.HandleInput(kBack, kCancel, false);
    EXPECT_EQ(view.page, 2u);
}

TEST_F(LetterViewTest, ARewardMailHasNoPagesAndShowsTheNoticeByQuantity) {
    struct Case {
        std::int32_t amount;
        std::uint32_t row;
    } cases[] = {{1, 3981}, {2, 3982}};
    for (const Case& c : cases) {
        g_reward.amount = c.amount;
        view.Reset();
        view.Open(1, true);
        view.SetNoticeShown(1);
        view.inputActive = 1;
        EXPECT_EQ(view.pageCount, 0u);
        EXPECT_EQ(view.rewardCount, kMaxRewardResults);
        view.HandleInput(kForward, kCancel, false);
        EXPECT_EQ(view.page, 0u) << "page keys idle";
        NewFrame();
        view.Draw();
        EXPECT_FLOAT_EQ(view.prims.frame.rect[1], 179.0f);
        EXPECT_TRUE(view.prims.backArrow.IsHidden() && view.prims.forwardArrow.IsHidden());
        EXPECT_EQ(CountShown(view.prims.pageIndicator.b, SFractionGlyphs::kSlots), 0u);
        ASSERT_NE(view.prims.body, nullptr);
        // The expanded row: no tag left, the quantity in for more than one.
        char notice[128];
        view.BuildNotice(notice, sizeof notice);
        const std::string text = notice;
        EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
        EXPECT_NE(text.find(" sends you "), std::string::npos) << text;
        EXPECT_EQ(text.find('2') != std::string::npos, c.amount == 2) << text;
        EXPECT_TRUE(view.prims.mailIcon.color == GetUIColor(59));
    }
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(view.GetReward(12).id, view.GetReward(7).id) << "any larger index gives record 7";
    EXPECT_EQ(view.GetReward(7).id, 107);
    view.SetNoticeShown(0);
    EXPECT_EQ(view.rewardCount, 0u);
}

TEST_F(LetterViewTest, AClosedOrUnknownMailDrawsNothing) {
    view.Draw();
    EXPECT_EQ(list->Count(), 0u) << "closed: mail -1";
    view.Open(200, false);
    view.Draw();
    EXPECT_EQ(list->Count(), 0u);
    EXPECT_EQ(view.timer, 0u);
    // Mail 2 exists but its sender has no portrait.
    view.Open(2, false);
    view.Draw();
    EXPECT_TRUE(view.prims.portrait.IsHidden());
    EXPECT_GT(list->Count(), 0u);
}

TEST_F(LetterViewTest, KoreanNoticesComeFromTheCheckedFormatter) {
    UseLanguage(kLanguageKorean);
    g_reward.amount = 2;
    view.Open(1, false);
    view.SetNoticeShown(1);
    view.Draw();
    EXPECT_NE(view.prims.body, nullptr);
    EXPECT_NE(view.prims.senderName, nullptr) << "the sender's name under the closing line";
    // Row 3984 asks for two texts and is given one: printed as it stands, nothing read
    // past the arguments.
    EXPECT_NE(view.prims.heading, nullptr);
    char heading[128];
    view.BuildHeading(heading, sizeof heading);
    EXPECT_STREQ(heading, GameTextSet().GetGameText(3984));
    // Row 3982 takes the sender, the name and the quantity.
    char notice[128];
    view.BuildNotice(notice, sizeof notice);
    const std::string text = notice;
    EXPECT_EQ(text.find('%'), std::string::npos) << "every conversion filled";
    EXPECT_NE(text.find('2'), std::string::npos);
}

} // namespace
