// The medal exchange counter's references, room checks and its pay-only-when-given
// exchange, and its visit's flow without a message window (every line counts as
// confirmed at once).
#include "tests/game/ui/QueryFixture.h"

#include "game/data/ItemFixData.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/MedalExchange.h"
#include "game/ui/menu/ShopKeeper.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/query/ShopServices.h"

#include <vector>

namespace querytest {
namespace {

// Checks the medal counter against five made-up exchange entries, both in single calls and over
// whole visits. The fixture loads the entries, sets the counter's open flag and installs a clerk
// and a sound observer that record what they are told. A test enters a visit at the entry state or
// puts the module straight into state 13, then answers through the decision callbacks and steps
// with Update. Medals, bags and flags live in the save block, so they are set up before the visit
// and read back after it.
CMedalChangeFixData Medal(std::uint16_t id, std::int16_t price, std::int8_t kind, std::int16_t goods) {
    CMedalChangeFixData r;
    r.Reset();
    r.id = id;
    r.price = price;
    r.goodsKind = kind;
    r.goodsId = goods;
    return r;
}

// The clerk as the counter reaches it; only its motions are looked at here.
class MotionKeeper final : public IShopKeeper {
public:
    std::int32_t GetSpeaker() const override { return 42; }
    std::uint32_t GetUnit() const override { return kNoUnit; }
    void RemoveShopNotice() override {}
    void PlayMotion(std::int32_t motion) override { motions.push_back(motion); }
    // Kept in call order, so a test can compare the whole list and notice a repeated or an extra
    // motion.
    std::vector<std::int32_t> motions;
};

// The entry table, the clerk and the observer are reached through globals. TearDown takes them
// back before the base fixture goes and before the clerk, a member, is destroyed.
class MedalExchangeTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        // 0: weapon 1; 1: item 10 (a material); 2: guard 5; 3: recipe 6; 4: weapon 250.
        for (const CMedalChangeFixData& r :
             {Medal(0, 30, 0, 1), Medal(1, 5, 2, 10), Medal(2, 8, 1, 5), Medal(3, 9, 3, 6), Medal(4, 1, 0, 250)})
            AddFixtureRecord<CAllMedalChangeFixData>(r);
        // kCounterOpenFlag is a bit number and needs the shift, while kIntroductionBit in the
        // tests below is a ready mask.
        block->flagWords3388[0] |= 1u << CUIShopModuleMedal::kCounterOpenFlag;
        medal.Init(nullptr);
        sounds().clear();
        // The observer captures nothing; it reaches the list through the static sounds(), which is
        // shared between tests and therefore cleared just before.
        SetFixedSoundObserver([](std::uint32_t id) { sounds().push_back(id); });
        SetShopKeeper(&clerk);
    }
    void TearDown() override {
        SetShopKeeper(nullptr);
        SetFixedSoundObserver(nullptr);
        CAllMedalChangeFixData::Destroy();
        QueryFixture::TearDown();
    }
    const CMedalChangeFixData& Entry(std::int32_t id) { return *CAllMedalChangeFixData::GetInstance()->GetById(id); }
    // Updates until the state is reached or the visit ends.
    void RunTo(std::int32_t target) {
        // The limit of 40 updates keeps a stuck flow from hanging the run. Nothing is reported
        // when the target is missed, so a caller that depends on the state must check it.
        for (int i = 0; i < 40 && medal.state != target && medal.IsActive(); ++i) medal.Update();
    }
    static std::vector<std::uint32_t>& sounds() {
        static std::vector<std::uint32_t> s;
        return s;
    }
    std::uint32_t HeldItem10() const { return block->materialBag.CountHeldItems(10); }
    CUIShopModuleMedal medal;
    MotionKeeper clerk;
};

TEST_F(MedalExchangeTest, RewardsAreReferencedByTheirBagItemsKind) {
    struct Case {
        std::int32_t entry;
        bool valid;
        std::uint32_t kind;
        std::int32_t id;
    } cases[] = {{0, true, kItemRefWeapon, 1}, {1, true, kItemRefItem, 10}, {2, true, kItemRefGuard, 5},
                 {3, true, kItemRefRecipe, 6}, {4, false, 0, -1}};
    for (const Case& c : cases) {
        // Starts with values no case expects, so the invalid entry 4 proves that a refusal writes
        // kind 0 and id -1 instead of leaving the reference as it was.
        ItemRef ref{99, 99};
        EXPECT_EQ(GetMedalRewardRef(Entry(c.entry), &ref), c.valid) << c.entry;
        EXPECT_EQ(ref.kind, c.kind) << c.entry;
        EXPECT_EQ(ref.id, c.id) << c.entry;
    }
}

TEST_F(MedalExchangeTest, AnItemHeldNinetyNineTimesDoesNotFitAndCostsNothing) {
    block->medals = 5;
    EXPECT_TRUE(MedalRewardFits(1)) << "a free entry takes a new stack";
    block->materialBag.AddItem(10, 98);
    EXPECT_TRUE(MedalRewardFits(1)) << "98 + 1 stays within the stack";
    block->materialBag.AddItem(10, 1);
    EXPECT_FALSE(MedalRewardFits(1));
    EXPECT_TRUE(MedalRewardFits(3)) << "a recipe always fits";
    // Entry 4 exists, but its weapon 250 gives no valid reference; 149 has no entry in the table.
    EXPECT_FALSE(MedalRewardFits(4));
    EXPECT_FALSE(MedalRewardFits(149));

    medal.cursorEntry = 1;
    // Both states are set, so the answer is taken as if the question were on screen. Entry 1 costs
    // 5 and 5 medals are held, which leaves the full stack of 99 as the reason for the refusal.
    medal.state = medal.nextState = 13;
    medal.OnYesNoDecided(true);
    EXPECT_EQ(medal.nextState, 19);
    EXPECT_TRUE(clerk.motions.empty()) << "nothing given, no bow";
    EXPECT_EQ(GetMedals(), 5);
    EXPECT_EQ(HeldItem10(), 99u);
}

TEST_F(MedalExchangeTest, ACostEqualToTheMedalsIsPaidAndTheVisitSaysGoodbye) {
    block->medals = 5;
    // Marks the introduction as given, so the visit skips the explaining states 4 to 7.
    block->flagWords3428[0] |= CUIShopModuleMedal::kIntroductionBit;
    medal.nextState = CUIShopModuleBase::kEntryState;
    RunTo(CUIShopModuleMedal::kBrowseState);
    ASSERT_EQ(medal.state, CUIShopModuleMedal::kBrowseState) << "welcome, count, then the list";
    medal.cursorEntry = 1;
    medal.OnMenuDecided(0);
    RunTo(13);
    ASSERT_EQ(medal.state, 13) << "the price asked, then the yes/no";
    medal.OnYesNoDecided(true);
    // Payment and reward both happen inside the answer, before any further Update: 5 - 5 leaves 0
    // medals.
    EXPECT_EQ(GetMedals(), 0);
    EXPECT_EQ(HeldItem10(), 1u);
    EXPECT_EQ(clerk.motions, (std::vector<std::int32_t>{510})) << "the clerk bows once the reward is given";
    // Forgets the sounds made on the way here, so the list compared below holds the reward's sound
    // alone.
    sounds().clear();
    medal.Update();
    EXPECT_EQ(medal.state, 14);
    EXPECT_TRUE(sounds().empty()) << "the first frame lets the told showcase go";
    medal.Update();
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{2})) << "an item reward plays system sound 2";
    // The state becomes -1 when the visit ends, so this runs the rest of the flow out.
    RunTo(-1);
    EXPECT_FALSE(medal.IsActive()) << "no medals left: goodbye";
}

TEST_F(MedalExchangeTest, AWeaponRewardWaitsOutItsJingleAndReturnsToTheList) {
    block->medals = 40;
    medal.cursorEntry = 0;
    medal.state = medal.nextState = 13;
    medal.OnYesNoDecided(true);
    // Entry 0 costs 30, so 40 medals become 10, and with medals left the visit goes back to the
    // list.
    EXPECT_EQ(GetMedals(), 10);
    EXPECT_EQ(block->equipmentBag.CountHeldWeapons(1), 1u);
    std::vector<std::int32_t> states;
    for (int i = 0; i < 10 && medal.state != CUIShopModuleMedal::kBrowseState; ++i) {
        medal.Update();
        // Each frame is recorded, repeats included, which is how the two frames spent in state 14
        // show up.
        states.push_back(medal.state);
    }
    // The first frame of 14 resets the showcase the yes told to end.
    EXPECT_EQ(states, (std::vector<std::int32_t>{14, 14, 16, 17, 18, 22, 11}));
}

TEST_F(MedalExchangeTest, ShortOfMedalsOrWithoutThemTheCounterRefuses) {
    block->medals = 7;
    block->flagWords3428[0] |= CUIShopModuleMedal::kIntroductionBit;
    medal.nextState = CUIShopModuleBase::kEntryState;
    RunTo(CUIShopModuleMedal::kBrowseState);
    medal.cursorEntry = 0; // 30 medals
    medal.OnMenuDecided(0);
    // The refusal is chosen in the callback itself: 7 medals against a price of 30 leads to state
    // 20, with no yes/no question.
    EXPECT_EQ(medal.nextState, 20);
    RunTo(CUIShopModuleMedal::kBrowseState);
    EXPECT_EQ(GetMedals(), 7);
    EXPECT_EQ(block->equipmentBag.CountHeldWeapons(1), 0u);

    // A visit with no medals never opens the list.
    block->medals = 0;
    // Starts the module afresh, so nothing of the refused exchange carries over into the second
    // visit.
    medal.Init(nullptr);
    medal.nextState = CUIShopModuleBase::kEntryState;
    std::vector<std::int32_t> states;
    for (int i = 0; i < 10 && medal.IsActive(); ++i) {
        medal.Update();
        // Records a state when it changes, so the expected path does not depend on how many frames
        // a state lasts.
        if (states.empty() || states.back() != medal.state) states.push_back(medal.state);
    }
    EXPECT_EQ(states, (std::vector<std::int32_t>{2, 0, 9, 3, -1}));
}

TEST_F(MedalExchangeTest, TheFirstVisitExplainsTheCounterOnce) {
    // Any medals at all steer the flow from state 0 to 8; the visit without medals above goes to 9
    // instead.
    block->medals = 3;
    medal.nextState = CUIShopModuleBase::kEntryState;
    std::vector<std::int32_t> states;
    for (int i = 0; i < 12 && medal.state != 8; ++i) {
        medal.Update();
        if (states.empty() || states.back() != medal.state) states.push_back(medal.state);
    }
    EXPECT_EQ(states, (std::vector<std::int32_t>{2, 4, 5, 6, 7, 0, 8}));
    // The bit is stored in the save block, which is what makes a later visit pass over the
    // explanation.
    EXPECT_NE(block->flagWords3428[0] & CUIShopModuleMedal::kIntroductionBit, 0u);
}

} // namespace
} // namespace querytest
