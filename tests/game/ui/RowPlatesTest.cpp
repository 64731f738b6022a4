// The rows of characters and things over the generated text, a fresh game data block
// and stand-in sheets: comparison colours, the accessory and refusal messages, the
// result rows' signs and caps, shop prices against the gold held, reused quest rows,
// world-map and diary rows, the alchemy rows and the shop animation.
#include "game/data/BattleFixData.h"
#include "game/data/BonusValues.h"
#include "game/data/GameTextSet.h"
#include "game/ui/list/ListCtrl.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/data/ItemFixData.h"
#include "game/data/QuestFixData.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/plate/AlchemyPlates.h"
#include "game/ui/plate/CharaPlates.h"
#include "game/ui/menu/QuestList.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/plate/WorldPlates.h"
#include "game/ui/query/ProgressQueries.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/query/WorldMapShow.h"
#include "source/system/Random.h"
#include "tests/game/ui/PlateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The tests share one shape: add fixed-data records, Init a row, Bind it to the line with an entry
// and a position, Draw, then read the row's public sprites and the draw list. Many tests bind the
// same row again without Init, because a row that is reused for another entry must not keep what
// the last one left.
class RowPlateTest : public PlateFixture {
protected:
    // Drops the tables that the tests fill through AddFixtureRecord, so a weapon, battle, quest,
    // recipe or item added by one test is not found by the next. The base teardown runs last,
    // after the tables are gone.
    void TearDown() override {
        CAllWeaponFixData::Destroy();
        CAllBtlSnFixData::Destroy();
        CAllQuestFixData::Destroy();
        CAllHermeticRecipeFixData::Destroy();
        CAllItemFixData::Destroy();
        PlateFixture::TearDown();
    }
    // The right edge of the last inked glyph (padding blanks follow the text).
    static float RightEdge(const CPrimSprt* s, std::uint32_t n) {
        float right = -1.0f;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (Shown(s[i]) && !CTextDrawer::Get()->IsSpaceGlyphSprite(s[i])) right = s[i].rect[2];
        }
        return right;
    }
    // The line the rows are bound to. The test framework builds a new fixture object for each
    // test, so the line starts fresh while the function-local static rows live on until the
    // program ends.
    CListLineCtrlWithFont line;
};

TEST_F(RowPlateTest, AParameterRowColoursTheNewValueAgainstTheCurrentOne) {
    // The new value's colour follows its sign against the current one: 5 to 7 is a rise and gives
    // 29, 7 to 5 is a fall and gives 30, and equal values give 14. The worn case expects 14 too,
    // although its new value is not queued.
    struct Case {
        std::int32_t current, next;
        bool worn;
        std::int32_t colour;
    } cases[] = {{5, 7, false, 29}, {7, 5, false, 30}, {6, 6, false, 14}, {40, 40, true, 14}};
    static CEquipParamPlate plate;
    for (const Case& c : cases) {
        NewFrame();
        plate.CEquipPlateBase::Init({0, 0.0f, 0.0f});
        Bind(plate, line, nullptr, 100.0f, 200.0f);
        // After the character come the current and new values, then four flags: worn, refused, has
        // values, is an accessory. The tests below vary these flags to reach each message.
        plate.SetValues(0, c.current, c.next, c.worn, false, true, false);
        plate.Draw();
        EXPECT_EQ(ColourOf(plate.currentGlyphs, 3), 14) << c.current << "->" << c.next;
        EXPECT_EQ(ColourOf(plate.newGlyphs, 3), c.colour) << c.current << "->" << c.next;
        // Positions are relative to the bound X of 100: the new value starts at 100 + 276 and the
        // arrow at 100 + 240. They are checked for the worn case as well, where neither is queued,
        // so a hidden part still has its place.
        EXPECT_FLOAT_EQ(plate.newGlyphs[0].rect[0], 376.0f);
        EXPECT_FLOAT_EQ(plate.arrow.rect[0], 340.0f);
        // Worn: the mark and the current value only; otherwise the value pair and the arrow.
        EXPECT_EQ(Queued(&plate.equippedMark), c.worn);
        EXPECT_EQ(Queued(plate.newGlyphs), !c.worn);
        EXPECT_EQ(Queued(&plate.arrow), !c.worn);
        EXPECT_TRUE(Queued(plate.currentGlyphs));
        EXPECT_FALSE(Queued(plate.messageGlyphs));
    }
}

TEST_F(RowPlateTest, AnAccessoryRowShowsItsTextRightAlignedAndThenCountsAsAMessage) {
    static CEquipParamPlate plate;
    for (bool worn : {true, false}) {
        NewFrame();
        plate.CEquipPlateBase::Init({0, 0.0f, 0.0f});
        Bind(plate, line, nullptr, 100.0f, 200.0f);
        plate.SetValues(0, 0, 0, worn, false, false, true);
        plate.Draw();
        EXPECT_TRUE(plate.showMessage);
        EXPECT_EQ(ColourOf(plate.messageGlyphs, 72), worn ? 20 : 24);
        // The text's right end is fixed, so its left edge depends on its width: bound X 100 + 328
        // gives 428, minus the measured width. The half-pixel tolerance absorbs rounding.
        EXPECT_NEAR(LeftOfInked(plate.messageGlyphs, 72), 428.0f - TextWidth(GetGameText(3753), 24, 24), 0.5f)
            << "ends at X + 328";
        EXPECT_TRUE(Queued(plate.messageGlyphs));
        EXPECT_FALSE(Queued(plate.currentGlyphs));
    }
    // A refusal: text 2855 in colour 30; neither values nor a thing: text 2861 in 14.
    NewFrame();
    // The row stays bound from the loop above, and SetValues alone changes what it shows. Both the
    // refused and the has-values flag are set here, and the refusal wins over the 3 to 4
    // comparison.
    plate.SetValues(0, 3, 4, false, true, true, false);
    plate.Draw();
    EXPECT_EQ(ColourOf(plate.messageGlyphs, 72), 30);
    NewFrame();
    plate.SetValues(0, 3, 4, false, false, false, false);
    plate.Draw();
    EXPECT_EQ(ColourOf(plate.messageGlyphs, 72), 14);
    EXPECT_TRUE(plate.showMessage);
}

TEST_F(RowPlateTest, AFaceIsHiddenWithoutOneButTheNameStillShowsAndTheLastSeparatorCanGo) {
    static CEquipParamPlate plate;
    plate.CEquipPlateBase::Init({50, 0.0f, 0.0f}); // family 50 has no face
    Bind(plate, line, nullptr, 0.0f, 0.0f);
    // Hidden and queued are separate states in these checks: the face has no sprite to show for
    // this family, while the name is still sent to the draw list.
    plate.SetValues(50, 1, 1, false, false, true, false);
    plate.Draw();
    EXPECT_TRUE(plate.face.IsHidden());
    EXPECT_TRUE(Queued(plate.nameGlyphs));
    EXPECT_TRUE(Queued(&plate.separator));
    NewFrame();
    // Clearing the flag is enough for the next Draw to leave the separator out; neither Init nor
    // Bind is repeated.
    plate.showSeparator = false;
    plate.Draw();
    EXPECT_FALSE(Queued(&plate.separator));
    // No character: neither face nor name nor values.
    NewFrame();
    plate.SetValues(0xFFFFFFFFu, 1, 1, false, false, true, false);
    plate.Draw();
    EXPECT_FALSE(Queued(&plate.face));
    EXPECT_FALSE(Queued(plate.currentGlyphs));
}

TEST_F(RowPlateTest, TheResultRowsPlusSignStandsOneDigitLeftOfTheCappedGain) {
    struct Source {
        // Stands in for the battle result. The gain comes through the context pointer so one
        // function serves each case, while the levels differ, 3 and 4, to give the level display
        // something to show.
        static void Result(void* context, std::int32_t* gain, std::int32_t* total, std::int32_t* oldLevel,
                           std::int32_t* newLevel, std::uint32_t) {
            *gain = *static_cast<std::int32_t*>(context);
            *total = 5;
            *oldLevel = 3;
            *newLevel = 4;
        }
    };
    // The digit count shows the cap at work: 12345678 is cut to seven digits normally and to five
    // with the small cap. Zero still takes one digit, and so does -4, which means no minus sign is
    // drawn beside the plus.
    struct Case {
        std::int32_t gain;
        std::uint32_t smallCap;
        std::uint32_t digits;
    } cases[] = {{0, 0, 1}, {12345678, 0, 7}, {12345678, 1, 5}, {-4, 0, 1}};
    static CCharaResultPlate plate;
    for (const Case& c : cases) {
        NewFrame();
        // The context is a plain void pointer and the case is const, so the gain is copied. The
        // copy lives to the end of the loop body and so outlasts both Bind and Draw.
        std::int32_t gain = c.gain;
        plate.Init({0, 0.0f, 0.0f});
        plate.resultSource = Source::Result;
        plate.resultSourceContext = &gain;
        plate.smallCap = c.smallCap;
        const MenuValueRecord record{0, 0};
        Bind(plate, line, &record, 100.0f, 0.0f);
        plate.Draw();
        EXPECT_EQ(CountShown(plate.gainGlyphs, 7), c.digits) << c.gain;
        // The digits are 20 wide and end at X + 583, and the sign takes the next cell to the left.
        // With X at 100, one digit puts it at 683 - 40 = 643, five at 683 - 120 = 563 and seven at
        // 683 - 160 = 523.
        EXPECT_FLOAT_EQ(plate.plusSign.rect[0], 100.0f + 583.0f - static_cast<float>(c.digits + 1) * 20.0f) << c.gain;
        EXPECT_TRUE(Shown(plate.plusSign));
        EXPECT_EQ(ColourOf(&plate.plusSign, 1), 47);
        // With the small cap the levels and their arrow are not shown.
        EXPECT_EQ(Queued(plate.levelGlyphs), c.smallCap == 0) << c.gain;
        EXPECT_TRUE(Queued(&plate.plusSign));
    }
}

TEST_F(RowPlateTest, TheGoldRowShowsTheGainAndTheGoldHeld) {
    static CGoldResultPlate plate;
    // The id here is the no-character value, yet the face sprite is expected to be visible further
    // down, because this row uses it for the gold icon.
    plate.Init({0xFFFFFFFFu, 0.0f, 0.0f});
    struct Source {
        static void Gain(void*, std::int32_t* gain) { *gain = 1234567; }
    };
    plate.resultSource = Source::Gain;
    block->AddGold(42);
    Bind(plate, line, nullptr, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_EQ(CountShown(plate.gainGlyphs, 21), 6u) << "999999 at most";
    // The sign's place follows the capped gain, not the raw one: 1234567 becomes 999999, six
    // digits, so the sign stands at 300 - 7 x 20 = 160.
    EXPECT_FLOAT_EQ(plate.plusSign.rect[0], 300.0f - 7.0f * 20.0f);
    EXPECT_EQ(CountShown(plate.totalGlyphs, 21), 2u);
    EXPECT_FALSE(plate.face.IsHidden()) << "the result sheet's gold icon";
    EXPECT_FLOAT_EQ(plate.face.rect[0], -4.0f);
    EXPECT_TRUE(Queued(&plate.face));
}

TEST_F(RowPlateTest, BuyingNeedsTheWholePriceAndSellingNothingShowsNoSale) {
    // The two weapons differ in their id and in the last argument, 5 against 0. The zero makes the
    // second one unsellable in the sell-mode part below.
    querytest::AddFixtureRecord<CAllWeaponFixData>(querytest::Weapon(1, 2, 12, 5));
    querytest::AddFixtureRecord<CAllWeaponFixData>(querytest::Weapon(2, 2, 12, 0));
    const ItemRef sword{kItemRefWeapon, 1}, worthless{kItemRefWeapon, 2};
    static CWeaponShopPlate plate;
    const std::int32_t price = GetItemRefPrice(&sword);
    // Guards the second case: with a price of 0, price - 1 would be -1 and turn into a huge amount
    // when cast to unsigned gold.
    ASSERT_GT(price, 0);
    struct Case {
        std::int32_t gold;
        std::int32_t colour;
    } cases[] = {{price, 1}, {price - 1, 24}};
    for (const Case& c : cases) {
        NewFrame();
        block->gold = static_cast<std::uint32_t>(c.gold);
        plate.Init({0.0f, 0.0f, 0});
        Bind(plate, line, &sword, 0.0f, 0.0f);
        plate.Draw();
        // The name is reached through a pointer that can be null, so the test stops here instead
        // of reading colours through it.
        ASSERT_NE(plate.nameGlyphs, nullptr);
        EXPECT_EQ(ColourOf(plate.nameGlyphs, 8), c.colour) << c.gold;
        EXPECT_TRUE(Queued(plate.priceGlyphs));
        EXPECT_FALSE(Queued(plate.messageGlyphs));
    }
    NewFrame();
    // No Init follows, so the flag set here holds for the next Bind and Draw. A weapon worth
    // nothing gets the message in place of its price, with both name and message in colour 24.
    plate.sellMode = true;
    Bind(plate, line, &worthless, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_TRUE(Queued(plate.messageGlyphs));
    EXPECT_FALSE(Queued(plate.priceGlyphs));
    EXPECT_EQ(ColourOf(plate.messageGlyphs, 36), 24);
    EXPECT_EQ(ColourOf(plate.nameGlyphs, 8), 24);
    // A disabled row is grey whatever it costs.
    NewFrame();
    plate.sellMode = false;
    block->gold = 999999;
    // The last argument marks the line as disabled. Gold is set to 999999 first, so the grey name
    // cannot come from a lack of money.
    Bind(plate, line, &sword, 0.0f, 0.0f, false);
    plate.Draw();
    EXPECT_EQ(ColourOf(plate.nameGlyphs, 8), 24);
}

TEST_F(RowPlateTest, AnItemRowQueuesNothingWhileItsLineHasNoData) {
    static CWeaponShopPlate plate;
    plate.Init({0.0f, 0.0f, 0});
    Bind(plate, line, nullptr, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_EQ(list->Count(), 0u);
    EXPECT_EQ(plate.GetWeaponId(), -1);
    // The id getters filter by kind: a guard with id 5 answers as a guard and gives -1 as a
    // weapon, so callers can tell the two apart although their ids may overlap.
    const ItemRef guard{kItemRefGuard, 5};
    Bind(plate, line, &guard, 0.0f, 0.0f);
    EXPECT_EQ(plate.GetGuardId(), 5);
    EXPECT_EQ(plate.GetWeaponId(), -1);
}

// Every row on the item-row base draws nothing, in its pass and its overlay pass,
// while its line has no entry bound, and without a line at all; its update still only
// binds.
TEST_F(RowPlateTest, EveryItemStyleRowWithoutAnEntryDrawsNothingInBothPasses) {
    // The unnamed pointer is null and is never read; it is there so the compiler can deduce the
    // row type. Adding a row type to the test takes one more macro line below.
    auto expectNothing = [this]<class Plate>(const char* name, Plate*) {
        SCOPED_TRACE(name);
        // Each row is newly made and gets no Init, so the empty result cannot depend on a setup
        // call or on an entry from an earlier row.
        auto plate = std::make_unique<Plate>();
        NewFrame();
        // A null line is a valid input to Update. Both draws that follow must cope with having no
        // line to read.
        plate->Update(nullptr, true);
        plate->Draw();
        plate->DrawOverlay();
        EXPECT_EQ(list->Count(), 0u) << "without a line";
        Bind(*plate, line, nullptr, 40.0f, 60.0f);
        plate->Draw();
        plate->DrawOverlay();
        EXPECT_EQ(list->Count(), 0u) << "without an entry";
        EXPECT_EQ(plate->GetWeaponId(), -1);
        EXPECT_EQ(plate->GetGuardId(), -1);
        // The line outlives this row, which is destroyed when the lambda returns. Detaching it
        // first keeps the line from holding a pointer to a dead row when the next type is bound.
        line.SetPlate(nullptr);
    };
// Builds the trace name from the type's own spelling, so a failure says which row broke, and
// passes the type through a typed null pointer.
#define OVT_NO_ENTRY(P) expectNothing(#P, static_cast<P*>(nullptr))
    OVT_NO_ENTRY(CWeaponShopPlate);
    OVT_NO_ENTRY(CMedalShopPlate);
    OVT_NO_ENTRY(CWeaponEquipPlate);
    OVT_NO_ENTRY(CBagItemPlate);
    OVT_NO_ENTRY(CBtlBagItemPlate);
    OVT_NO_ENTRY(CChurchStonePlate);
    OVT_NO_ENTRY(CSkillPlate);
    OVT_NO_ENTRY(CQuestPlate);
    OVT_NO_ENTRY(CBtlActionPlate);
    OVT_NO_ENTRY(CGoodsResultPlate);
    OVT_NO_ENTRY(CWMapBattlePlate);
    OVT_NO_ENTRY(CWMapMonsterPlate);
    OVT_NO_ENTRY(CCommendationMonsterPlate);
    OVT_NO_ENTRY(CDiaryActionTypePlate);
    OVT_NO_ENTRY(CDiaryContinueTypePlate);
    OVT_NO_ENTRY(CAlchemistAccessoryPlate);
    OVT_NO_ENTRY(CAlchemistAccessoryEquipPlate);
    OVT_NO_ENTRY(CAlchemistRecipePlate);
    OVT_NO_ENTRY(CAlchemistSelectMaterialPlate);
    OVT_NO_ENTRY(CAlchemistAccessoryBonusPlate);
#undef OVT_NO_ENTRY
}

TEST_F(RowPlateTest, TheRewardRowsPlusSignMovesWithTheGainsDigits) {
    struct Source {
        static void Item(ItemRef* item, std::int32_t* gain, std::int32_t* total, void* context, const void*) {
            *item = {kItemRefItem, 1};
            *gain = *static_cast<std::int32_t*>(context);
            *total = 20000;
        }
    };
    // One more digit moves the sign 20 to the left, from 616 to 596. A gain of 150 leaves it where
    // 12 does, so the shown gain stops at two digits. The total of 20000 is cut to four digits.
    struct Case {
        std::int32_t gain;
        float plusX;
        std::uint32_t totalDigits;
    } cases[] = {{7, 616.0f, 4}, {12, 596.0f, 4}, {150, 596.0f, 4}};
    static CGoodsResultPlate plate;
    for (const Case& c : cases) {
        NewFrame();
        std::int32_t gain = c.gain;
        plate.Init({0.0f, 0.0f, 0});
        plate.itemSource = Source::Item;
        plate.itemSourceContext = &gain;
        const ItemRef data{kItemRefItem, 1};
        Bind(plate, line, &data, 0.0f, 0.0f);
        plate.Draw();
        EXPECT_FLOAT_EQ(plate.plusSign.rect[0], c.plusX) << c.gain;
        EXPECT_EQ(CountShown(plate.totalGlyphs, 4), c.totalDigits) << "9999 at most";
    }
}

// The quest list's badge as the row reads it, -1 for no quest.
std::int32_t QuestBadge(std::int32_t quest, std::uint32_t mode) {
    return static_cast<std::int32_t>(CMenuShopQuestAccept::GetQuestStatus(static_cast<std::uint32_t>(quest), mode));
}

TEST_F(RowPlateTest, AReusedQuestRowDropsTheMarkItsLastQuestLeft) {
    CQuestFixData quest;
    quest.Reset();
    quest.id = 7;
    // The number on the row comes from this order and not from the id. Keeping 12 apart from id 7
    // lets the check for 012 tell the two apart.
    quest.sortOrder = 12;
    quest.requirementIds[0] = 1; // a quest that can be offered
    querytest::AddFixtureRecord<CAllQuestFixData>(quest);
    // Quest 7 in an active slot whose requirement is not met: mark 2.
    block->questProgress[0].Reset();
    block->questProgress[0].questId = 7;
    block->questProgress[0].requirements[0].requirementId = 1;
    block->questProgress[0].requirements[0].needed = 3;
    block->questProgress[0].requirements[0].current = 1;
    ASSERT_EQ(QuestBadge(7, 0), 2);
    static CQuestPlate plate;
    plate.Init({0.0f, 0.0f, 0});
    // Quest rows carry the quest id in the reference's id with no item kind. No record is added
    // for 150, so it stands for a quest the table does not know.
    const ItemRef seven{kItemRefNone, 7}, beyond{kItemRefNone, 150};
    Bind(plate, line, &seven, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_TRUE(ShowsCommon(plate.newBadge[0], 224));
    EXPECT_FLOAT_EQ(plate.newBadge[0].rect[0], 16.0f + 550.0f);
    char number[32];
    FormatQuestNumber(number, sizeof number, 7);
    EXPECT_STREQ(number, "\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x92") << "full-width 012";
    FormatQuestNumber(number, sizeof number, 150);
    EXPECT_STREQ(number, "") << "no record, no number";
    NewFrame();
    // The same row is bound again without Init, right after showing a mark for quest 7. Both badge
    // sprites must be hidden for the new entry, though they are still sent to the draw list.
    Bind(plate, line, &beyond, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_TRUE(plate.newBadge[0].IsHidden()) << "quest 150 has no mark";
    EXPECT_TRUE(plate.newBadge[1].IsHidden());
    EXPECT_TRUE(Queued(plate.newBadge));
    // Finished in mode 0 and 3 only; ready (met) gives 4.
    block->questProgress[0].requirements[0].current = 3;
    EXPECT_EQ(QuestBadge(7, 4), 4);
    // The quest is marked finished in both the quest state and the play record. Mode 0 then
    // reports 3, while mode 4 goes on reporting the met requirement as 4.
    block->SetQuestState(7, 3);
    block->playRecord.SetQuestCompleted(7);
    EXPECT_EQ(QuestBadge(7, 0), 3);
    EXPECT_EQ(QuestBadge(7, 4), 4);
    EXPECT_EQ(QuestBadge(-1, 0), -1);
}

TEST_F(RowPlateTest, WorldMapBattlesTakeTheirIconByKindAndAnInvalidIdShowsNoName) {
    querytest::AddFixtureRecord<CAllBtlSnFixData>(querytest::Scenario(3, 0, 3));
    querytest::AddFixtureRecord<CAllBtlSnFixData>(querytest::Scenario(4, 0, 4));
    querytest::AddFixtureRecord<CAllBtlSnFixData>(querytest::Scenario(1, 0, 1));
    // The three battles with records get 72 plus their kind: 73, 75 and 76. Ids outside the list,
    // 500 and -1, share icon 74, and a listed id without a record falls back to 75.
    struct Case {
        std::int32_t id;
        std::int32_t icon;
    } cases[] = {{4, 76}, {3, 75}, {1, 73}, {500, 74}, {-1, 74}, {9, 75}}; // 9: listed, no record
    static CWMapBattlePlate plate;
    for (const Case& c : cases) {
        NewFrame();
        plate.Init({0.0f, 0.0f, 0});
        const ItemRef data{kItemRefNone, c.id};
        Bind(plate, line, &data, 0.0f, 0.0f);
        plate.Draw();
        EXPECT_TRUE(ShowsCommon(plate.battleIcon, c.icon)) << c.id;
        EXPECT_FLOAT_EQ(plate.battleIcon.rect[2], 60.0f);
    }
    // The row is still bound to 9, the last case, so this covers a listed id without a record: it
    // has an icon but no name.
    EXPECT_EQ(plate.nameGlyphs, nullptr);
    // A new battle shows its badge.
    block->scenarioUnseen[0] |= 1u << 4;
    NewFrame();
    const ItemRef four{kItemRefNone, 4};
    Bind(plate, line, &four, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_TRUE(Queued(plate.newBadge));
    EXPECT_FLOAT_EQ(plate.newBadge[0].rect[0], 676.0f);
}

TEST_F(RowPlateTest, AnActionRowShowsTheNameAndItsDescriptionAndOtherIdsNothing) {
    static CBtlActionPlate plate;
    plate.Init({0.0f, 0.0f, 0});
    const ItemRef guard{kItemRefNone, 3}, beyond{kItemRefNone, 250};
    Bind(plate, line, &guard, 100.0f, 0.0f);
    plate.Draw();
    ASSERT_NE(plate.actionGlyphs, nullptr);
    ASSERT_NE(plate.nameGlyphs, nullptr);
    // Both texts are offset from the bound X of 100: one starts at 100 + 16, the other at 100 +
    // 436.
    EXPECT_NEAR(LeftOfInked(plate.actionGlyphs, 5), 116.0f, 0.5f);
    EXPECT_NEAR(LeftOfInked(plate.nameGlyphs, 5), 536.0f, 0.5f);
    EXPECT_EQ(list->Count(), 2u);
    NewFrame();
    // The row held texts for id 3 a moment ago. Binding an id with no action must clear the
    // pointer as well as draw nothing, or the old text would remain reachable.
    Bind(plate, line, &beyond, 100.0f, 0.0f);
    plate.Draw();
    EXPECT_EQ(plate.actionGlyphs, nullptr);
    EXPECT_EQ(list->Count(), 0u);
}

TEST_F(RowPlateTest, ACommendationRowWithoutItsMonsterHidesTheIconAndStillDrawsStarsAndBar) {
    static CCommendationMonsterPlate plate;
    plate.Init({0.0f, 0.0f, 0});
    const MenuValueRecord memo{0, 5}; // no memo table: no monster (-1)
    Bind(plate, line, &memo, 0.0f, 0.0f);
    // The index is taken over by Bind, before any drawing, and binding no entry at the end of the
    // test sets it back to -1.
    EXPECT_EQ(plate.memoIndex, 5);
    plate.Draw();
    EXPECT_TRUE(plate.monsterIcon.IsHidden());
    EXPECT_EQ(plate.nameGlyphs, nullptr);
    EXPECT_TRUE(Queued(&plate.stars));
    EXPECT_TRUE(Queued(&plate.defeatBar));
    // The bar is made of parts: its frame is queued as a whole, while the filled part inside stays
    // hidden at zero defeats.
    EXPECT_TRUE(plate.defeatBar.bar.IsHidden()) << "no defeats";
    Bind(plate, line, nullptr, 0.0f, 0.0f);
    EXPECT_EQ(plate.memoIndex, -1);
}

TEST_F(RowPlateTest, AClosedPoolSkipsThePooledTextsButTheFramesStillDraw) {
    querytest::AddFixtureRecord<CAllBtlSnFixData>(querytest::Scenario(4, 0, 4));
    // Battle 4 has a record, so with the pool closed the missing name can be put down to the pool
    // and not to missing data.
    pool->Close();
    static CWMapBattlePlate battle;
    battle.Init({0.0f, 0.0f, 0});
    const ItemRef four{kItemRefNone, 4};
    Bind(battle, line, &four, 0.0f, 0.0f);
    battle.Draw();
    EXPECT_EQ(battle.nameGlyphs, nullptr);
    EXPECT_TRUE(Queued(&battle.battleIcon));
    EXPECT_EQ(list->Count(), 1u);

    static CDiaryActionTypePlate diary;
    diary.Init({0.0f, 0.0f, 0});
    const ItemRef one{kItemRefNone, 1};
    Bind(diary, line, &one, 0.0f, 0.0f);
    // Empties the draw list alone, so the queue checks below see just the diary row while the pool
    // stays closed.
    list->ResetQueue();
    diary.Draw();
    EXPECT_EQ(diary.descriptionGlyphs, nullptr);
    EXPECT_TRUE(Queued(&diary.panelBox));
    EXPECT_TRUE(Queued(&diary.titleSprite));
}

// Each row shows two neighbouring entries of the list, so row 0 takes entries 0 and 1, and row 1
// takes entry 2 and finds nothing at index 3. An entry is a monster id and a size class, and the
// icon is looked up in that class alone.
TEST_F(RowPlateTest, AMonsterColumnUsesOnlyItsSizeClassesTableAndAnEmptyColumnHides) {
    WorldMapMonsterList monsters;
    monsters.battleId = 10;
    monsters.count = 3;
    monsters.entries[0] = {0, 0}; // small icon
    monsters.entries[1] = {0, 1}; // monster 0 has no medium icon
    monsters.entries[2] = {2, 1}; // medium icon
    static CWMapMonsterPlate plate;
    plate.Init({0.0f, 0.0f, 0}, &monsters);
    const MenuValueRecord row0{0, 0}, row1{0, 1};
    Bind(plate, line, &row0, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_FALSE(plate.icons[0].IsHidden());
    EXPECT_FALSE(plate.frames[0].IsHidden());
    EXPECT_TRUE(plate.icons[1].IsHidden()) << "no fallback to the small icon";
    EXPECT_TRUE(plate.frames[1].IsHidden());
    NewFrame();
    Bind(plate, line, &row1, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_EQ(plate.monsterIds[0], 2);
    EXPECT_EQ(plate.monsterIds[1], -1) << "past the list's end";
    EXPECT_FALSE(plate.icons[0].IsHidden());
    EXPECT_TRUE(plate.icons[1].IsHidden());
    // The second column carried an entry in row 0, so this checks that its name is cleared when
    // the row is reused for an empty column.
    EXPECT_EQ(CountShown(plate.monsterNameGlyphs[1], 40), 0u);
    // The icon is centred on its column.
    const float w = plate.icons[0].rect[2] - plate.icons[0].rect[0];
    // The column's centre is at 56. The width is taken from the sprite itself, so the check holds
    // for whatever size the icon has.
    EXPECT_FLOAT_EQ(plate.icons[0].rect[0], 56.0f - w / 2.0f);

    std::int32_t a = 0, b = 0;
    // The sizes start at 9 so that a written 0 can be seen. The ids start at 0, which is a real
    // monster in this test, so the function has to write -1 to say there is none.
    std::uint32_t sa = 9, sb = 9;
    monsters.battleId = 500;
    GetMonsterPair(&monsters, 0, &a, &sa, &b, &sb);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(sa, 0u);
    monsters.battleId = 10;
    GetMonsterPair(&monsters, -1, &a, &sa, &b, &sb);
    EXPECT_EQ(b, -1);
}

TEST_F(RowPlateTest, DiaryRowsShowTheirCursorTitleAndOtherValuesDrawNothing) {
    // The title sprite is 237 + 2 x value, plus one on the cursor row: value 1 with the cursor
    // gives 237 + 2 + 1 = 240.
    struct Case {
        std::int32_t t;
        bool cursor;
        std::int32_t title;
    } cases[] = {{0, false, 237}, {0, true, 238}, {1, false, 239}, {1, true, 240}};
    static CDiaryActionTypePlate plate;
    for (const Case& c : cases) {
        NewFrame();
        plate.Init({0.0f, 0.0f, 0});
        const ItemRef data{kItemRefNone, c.t};
        Bind(plate, line, &data, 0.0f, 0.0f);
        // Set after Bind, so Draw uses the case's value whatever Bind leaves in the flag.
        plate.isCursor = c.cursor;
        plate.Draw();
        EXPECT_TRUE(ShowsCommon(plate.titleSprite, c.title)) << c.t << c.cursor;
        EXPECT_EQ(Queued(&plate.cursorFrame), c.cursor);
        EXPECT_NE(plate.descriptionGlyphs, nullptr);
    }
    NewFrame();
    const ItemRef two{kItemRefNone, 2};
    Bind(plate, line, &two, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_EQ(list->Count(), 0u);
    // The continue row: the highlight only on the cursor row.
    static CDiaryContinueTypePlate next;
    next.Init({0.0f, 0.0f, 0});
    NewFrame();
    const ItemRef one{kItemRefNone, 1};
    Bind(next, line, &one, 0.0f, 0.0f);
    next.isCursor = false;
    next.Draw();
    EXPECT_FALSE(Queued(&next.highlight));
    // The label is expected without the cursor too; losing the cursor takes away the highlight
    // alone.
    EXPECT_TRUE(ShowsDef(next.label, GetDiarySprite(14)));
}

TEST_F(RowPlateTest, ARecipeRowComparesHeldWithNeededAndTruncatesTheRate) {
    CHermeticRecipeFixData recipe;
    recipe.Reset();
    recipe.id = 6;
    recipe.productAccessoryId = 8;
    recipe.materialIds[0] = 10;
    recipe.materialIds[1] = 11;
    recipe.materialKinds[0] = recipe.materialKinds[1] = 0;
    recipe.materialCounts[0] = 5;
    recipe.materialCounts[1] = 1;
    // The chance is in hundredths of a percent, and the row drops the fraction: 7550 is 75.50 and
    // shows 75, while 10001 is 100.01 and shows 100.
    recipe.bonusChance = 7550;
    querytest::AddFixtureRecord<CAllHermeticRecipeFixData>(recipe);
    // The same record is added again under id 7, so both recipes need the same materials and
    // differ just in their chance.
    recipe.id = 7;
    recipe.bonusChance = 10001;
    querytest::AddFixtureRecord<CAllHermeticRecipeFixData>(recipe);
    querytest::AddFixtureRecord<CAllItemFixData>(querytest::Item(10, 0, 35, 12, 3));
    querytest::AddFixtureRecord<CAllItemFixData>(querytest::Item(11, 0, 35, 12, 3));
    // Gives one material short of its need, 3 of 5, and one exactly met, 1 of 1, so the colour
    // check covers the boundary where held equals needed.
    block->AddItemById(10, 3);
    block->AddItemById(11, 1);
    // Known recipes are bits indexed by id. The shifts bind tighter than the or, so this sets bits
    // 6 and 7.
    block->recipeSet[0] |= 1u << 6 | 1u << 7;
    static CAlchemistRecipePlate plate;
    struct Case {
        std::int32_t recipe;
        std::uint32_t rateDigits;
    } cases[] = {{6, 2}, {7, 3}};
    ItemRef data{kItemRefRecipe, 0};
    for (const Case& c : cases) {
        NewFrame();
        plate.Init({0.0f, 0.0f, 0});
        data.id = c.recipe;
        Bind(plate, line, &data, 0.0f, 0.0f);
        // The row index decides whether the slot cell is shown, and Draw reads it from the line,
        // so it is set between Bind and Draw. Index 0 has a cell; index 3, used below, has none.
        line.itemIndex = 0;
        plate.Draw();
        const RecipePanelPrims& p = plate.recipePanel;
        EXPECT_EQ(ColourOf(p.materialNameGlyphs[0], 49), 24) << "3 of 5";
        EXPECT_EQ(ColourOf(p.requiredGlyphs[0], 27), 24);
        EXPECT_EQ(ColourOf(p.heldGlyphs[0], 36), 24);
        EXPECT_EQ(ColourOf(p.materialNameGlyphs[1], 49), 14) << "1 of 1";
        // 75 and 100 (not 100.01), padded to three columns, right-aligned at X + 988.
        EXPECT_EQ(CountShown(p.rateGlyphs, 3), 3u) << c.recipe;
        EXPECT_GT(LeftOfInked(p.rateGlyphs, 3), 900.0f) << "right-aligned at X + 988";
        EXPECT_TRUE(Shown(p.percentGlyph));
        EXPECT_FALSE(p.slotIcon.IsHidden());
    }
    // A fourth row has no slot cell; an unknown recipe shows text 4114 from the pool.
    NewFrame();
    // Clearing the bits makes recipe 7, still bound from the last case, unknown. There is no new
    // Bind, so Draw itself must look up the known state and clear the rate and bar left from
    // before.
    block->recipeSet[0] = 0;
    line.itemIndex = 3;
    plate.Draw();
    EXPECT_TRUE(plate.recipePanel.slotIcon.IsHidden());
    EXPECT_TRUE(plate.recipePanel.knownBar.IsHidden());
    EXPECT_EQ(CountShown(plate.recipePanel.rateGlyphs, 3), 0u);
    EXPECT_EQ(list->Count(), 2u) << "the panel and the pooled text";
}

TEST_F(RowPlateTest, BonusRowsFormTheirValuesAndRowsPastFourDrawNothingNew) {
    CBagItem accessory = CBagItem::Make(CBagItem::kAccessory, 8, 1);
    // A decimal type: 12.5 with the sign, and 123.4 without it.
    std::uint32_t decimal = 0;
    while (decimal < 100 && IsBonusTypeWhole(decimal)) ++decimal;
    ASSERT_LT(decimal, 100u);
    // Decimal bonuses are stored in tenths: 125 is shown as 12.5 and 1234 as 123.4.
    accessory.SetBonus(0, decimal, 125);
    accessory.SetBonus(1, decimal, 1234);
    static CAlchemistSelectMaterialPlate plate;
    plate.Init({0.0f, 0.0f, 0}, accessory);
    const std::string sign = GetGameText(2872), point = GetGameText(2898), percent = GetGameText(2830);
    // Adds up sign, two digits, point, one digit and percent. The sizes are byte counts, so the
    // sum matches the glyph count when these texts use one byte per glyph. The longer value below
    // has three digits before the point and loses its sign.
    const std::uint32_t withSign = static_cast<std::uint32_t>(sign.size() + 2 + point.size() + 1 + percent.size());
    const std::uint32_t withoutSign = static_cast<std::uint32_t>(3 + point.size() + 1 + percent.size());
    // Rows 0 and 1 hold the two bonuses. Row 2 is the first empty one and shows a text in place of
    // a name, and row 3, after it, shows neither name nor value.
    struct Case {
        std::uint32_t row, valueGlyphs;
        bool emptyText;
    } cases[] = {{0, withSign, false}, {1, withoutSign, false}, {2, 0, true}, {3, 0, false}};
    for (const Case& c : cases) {
        NewFrame();
        const MenuValueRecord record{0, static_cast<std::int32_t>(c.row)};
        Bind(plate, line, &record, 0.0f, 0.0f);
        plate.Draw();
        EXPECT_EQ(CountShown(plate.bonusRows[c.row].value, 72), c.valueGlyphs) << c.row;
        EXPECT_EQ(CountShown(plate.bonusRows[c.row].name, 135) > 0, c.valueGlyphs > 0 || c.emptyText) << c.row;
    }
    // Row 4 is past the four rows: nothing new, the rows are still queued.
    NewFrame();
    // A copy of the last valid row, compared byte by byte after the draw, catches a stray write
    // from a row index of 4, which is one past the end of the four rows.
    const SBonusLine before = plate.bonusRows[3];
    const MenuValueRecord four{0, 4};
    Bind(plate, line, &four, 0.0f, 0.0f);
    plate.Draw();
    EXPECT_EQ(std::memcmp(&before, &plate.bonusRows[3], sizeof before), 0);
    EXPECT_TRUE(Queued(plate.bonusRows));
}

TEST(AlchemyShopAnimationTest, EachModeAtKnownPhasesAndAHitchStaysInsideThePeriod) {
    AlchemyShopAnimation a;
    EXPECT_EQ(a.mode, -1);
    a.Step(0.5f);
    EXPECT_FLOAT_EQ(a.phase, 0.0f) << "no mode, no step";

    // The start phase is the random source's next hundredth.
    SetRandomState(1);
    const float r = static_cast<float>(RandomInt(100)) / 100.0f;
    SetRandomState(1);
    a.SetMode(0);
    const float start = a.phase;
    EXPECT_FLOAT_EQ(start, r);
    a.Step(0.25f);
    EXPECT_FLOAT_EQ(a.partA.offset[0], 36.0f);
    EXPECT_FLOAT_EQ(a.partA.offset[1], 78.0f);
    // Mode 0 has a period of one second, so the expected phase wraps at 1.
    EXPECT_NEAR(a.phase, std::fmod(start + 0.25f, 1.0f), 1e-6f);

    // Shake: k = trunc(4 q) picks the second part's offset, m = (1 + k) mod 4 the first's.
    SetRandomState(1);
    a.SetMode(1);
    EXPECT_FLOAT_EQ(a.phase, r * 0.3f) << "within the shake's 0.3 s";
    // Here q is the phase divided by 0.3. At 0.16, 4q is 2.13, so k is 2 and m is 3. The offsets
    // for 0 to 3 are 0, -3, 0 and 3, which gives 0 for the second part and 3 for the first.
    struct Shake {
        float phase, b, aOffset;
    } shakes[] = {{0.0f, 0.0f, -3.0f}, {0.1f, -3.0f, 0.0f}, {0.16f, 0.0f, 3.0f}, {0.25f, 3.0f, 0.0f}};
    for (const Shake& s : shakes) {
        a.phase = s.phase;
        // A step of zero time works out the pose for the phase just written without moving it on.
        // The checks below use the same method.
        a.Step(0.0f);
        EXPECT_FLOAT_EQ(a.partB.offset[0], s.b) << s.phase;
        EXPECT_FLOAT_EQ(a.partA.offset[0], s.aOffset) << s.phase;
    }
    // A hitch of 2.5 s still leaves the phase inside the 0.3 s period.
    a.phase = 0.1f;
    // 0.1 + 2.5 = 2.6, which is eight periods of 0.3 and 0.2 left over. Taking off a single period
    // would leave 2.3, far outside the range.
    a.Step(2.5f);
    EXPECT_GE(a.phase, 0.0f);
    EXPECT_LT(a.phase, 0.3f);
    EXPECT_NEAR(a.phase, 0.2f, 1e-4f);

    // Pulse at phase 0.75: sine -1, u 0, sy 1.3, lift -7.2.
    a.SetMode(2);
    a.phase = 0.75f;
    a.Step(0.0f);
    // With u at 0 the first part is at scale 0.8, its lift is three times the second part's, -21.6
    // against -7.2, and its angle is -5 degrees in radians.
    EXPECT_NEAR(a.partA.scale[0], 0.8f, 1e-5f);
    EXPECT_NEAR(a.partB.scale[1], 1.3f, 1e-5f);
    EXPECT_NEAR(a.partB.offset[1], -7.2f, 1e-4f);
    EXPECT_NEAR(a.partA.offset[1], -21.6f, 1e-4f);
    EXPECT_NEAR(a.partA.angle, -0.08726646f, 1e-5f);

    // Colour cycle at phase 0: sin 0, sin 1.745, sin 2 pi, sin 0.524.
    a.SetMode(3);
    a.phase = 0.0f;
    a.Step(0.0f);
    // Each channel is (sine + 1) / 2 x 255 with the fraction dropped, so a sine of 0 gives 127.5
    // and then 127.
    EXPECT_EQ(a.channels[0], 127u);
    EXPECT_EQ(a.channels[1], 253u); // (0.98481 + 1) / 2 x 255 = 253.06
    EXPECT_EQ(a.channels[2], 127u);
    EXPECT_EQ(a.channels[3], 191u); // (0.5 + 1) / 2 x 255 = 191.25

    // Returns to the state of a new object, where Step does nothing, and clears the colours that
    // the cycle left behind.
    a.Reset();
    EXPECT_EQ(a.mode, -1);
    EXPECT_EQ(a.channels[1], 0u);
}

} // namespace
