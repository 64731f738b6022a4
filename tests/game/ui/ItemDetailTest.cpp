// The detail views over generated text and fixture records: the value formats by
// script, the statistics lines of each kind of goods, the bonus slots of a stored
// accessory only, goods without a price, and where a material is found.
#include "game/data/BagItem.h"
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/PlayRecord.h"
#include "game/ui/menu/BagMenu.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/prim/Prim.h"
#include "tests/game/ui/GoodsSheetStandIn.h"
#include "tests/game/ui/PlateFixture.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {

using querytest::AddFixtureRecord;

// Base for the layout tests and, through ItemDetailDrawTest, for the drawing tests. It adds
// cleanup of the record tables and two helpers that return formatted values as strings.
class ItemDetailTest : public PlateFixture {
protected:
    void TearDown() override {
        // The tables are shared by the whole test program, and tests reuse ids such as weapon 1
        // and guard 5 with different values. Destroying them here keeps one test's records out of
        // the next; the base fixture is taken down last.
        CAllFamilyData::Destroy();
        CAllWeaponFixData::Destroy();
        CAllGuardFixData::Destroy();
        CAllAccessoryFixData::Destroy();
        CAllItemFixData::Destroy();
        PlateFixture::TearDown();
    }
    // stats chooses between the two hiding rules: true for the statistics lines, false for the
    // slot block. The result is copied into a string before the local buffer goes away.
    static std::string Whole(std::int32_t v, bool stats) {
        char b[48];
        FormatDetailBonusWhole(b, sizeof b, v, stats, DetailScript::kLatin);
        return b;
    }
    // v counts tenths, so 125 stands for 12.5. bonus picks the signed form, which also hides
    // values that are too large.
    static std::string Tenths(std::int32_t v, DetailScript s, bool bonus) {
        char b[48];
        if (bonus)
            FormatDetailBonusTenths(b, sizeof b, v, s);
        else
            FormatDetailTenths(b, sizeof b, v, s);
        return b;
    }
};

TEST_F(ItemDetailTest, ValueFormatsByScript) {
    char b[48];
    FormatDetailWhole(b, sizeof b, 305);
    // The expected digits are full-width characters, several bytes each in UTF-8, so an ASCII
    // "305" would not match. The same holds for the other literals with wide digits.
    EXPECT_EQ(std::string(b), "３０５");
    EXPECT_EQ(Whole(1, true), "") << "below 2 shows nothing in the statistics";
    EXPECT_EQ(Whole(100, true), "");
    EXPECT_EQ(Whole(1, false), "+１") << "the slot block hides only 100";
    EXPECT_EQ(Whole(100, false), "");
    EXPECT_EQ(Whole(7, true), "+７");
    // In the plain Latin form only the whole part has wide digits and the decimal stays ASCII; the
    // bonus form two lines on widens both.
    EXPECT_EQ(Tenths(125, DetailScript::kLatin, false), "１２.5%");
    EXPECT_EQ(Tenths(125, DetailScript::kKorean, false), "12.5%") << "Korean digits are plain";
    EXPECT_EQ(Tenths(125, DetailScript::kLatin, true), "+１２.５%");
    // 99.5 is still shown and 100.0 is not, so the limit applies to the whole part: 995 / 10 is
    // 99, 1000 / 10 is 100.
    EXPECT_EQ(Tenths(995, DetailScript::kLatin, true), "+９９.５%");
    EXPECT_EQ(Tenths(1000, DetailScript::kLatin, true), "") << "above 99 shows nothing";
}

TEST_F(ItemDetailTest, RecipeRatesShowTwoDecimalsOnlyWhenTheLastDigitIsSet) {
    char b[48];
    // Rates count hundredths. 1205 keeps its zero as 12.05 because the last digit is set, while
    // 1230 drops it and reads 12.3. Values are held between 0 and 100, so 12345 reads 100.0 and -5
    // reads 0.0.
    const std::pair<std::int32_t, const char*> cases[] = {
        {1234, "１２.３４"}, {1205, "１２.０５"}, {1230, "１２.３"}, {12345, "１００.０"}, {-5, "０.０"}};
    for (const auto& [rate, expected] : cases) {
        FormatRecipeRate(b, sizeof b, rate);
        EXPECT_EQ(std::string(b), expected) << rate;
    }
}

TEST_F(ItemDetailTest, StatisticsByKindAndTheSlotBlockOfStoredAccessoriesOnly) {
    CWeaponFixData weapon = querytest::Weapon(1, 2, 12, 5);
    weapon.strength2 = 0;
    weapon.bonusType = 3;
    weapon.bonusAmount = 7;
    AddFixtureRecord<CAllWeaponFixData>(weapon);
    CGuardFixData guard;
    guard.Reset();
    guard.id = 5;
    guard.defence = 40;
    // Chosen above the limit of 100, so the guard must show its defence and no bonus line.
    guard.bonusType = 120;
    AddFixtureRecord<CAllGuardFixData>(guard);
    CAccessoryFixData accessory;
    accessory.Reset();
    accessory.id = 7;
    accessory.bonusType = 12;
    // An amount of 99 is the special case in which the bonus name appears without a number.
    accessory.bonusAmount = 99;
    AddFixtureRecord<CAllAccessoryFixData>(accessory);

    // One record is used for the whole test, so each Layout must also clear what the previous
    // goods left in the panel.
    SItemDetailRecord view;
    view.SetItem(nullptr);
    EXPECT_EQ(view.ref.id, -1);
    const ItemRef w{1, 1};
    view.SetItem(&w);
    // The panel's strings are read only after Layout, which has to follow every SetItem.
    view.panel.Layout(view);
    EXPECT_EQ(std::string(view.panel.stats[0].value), "１０１") << "attack 101";
    EXPECT_NE(std::string(view.panel.stats[1].label), "") << "no second value: the bonus takes line 1";
    EXPECT_EQ(std::string(view.panel.stats[2].label), "");
    EXPECT_FALSE(view.panel.slotBlock);

    const ItemRef g{2, 5};
    view.SetItem(&g);
    view.panel.Layout(view);
    EXPECT_EQ(std::string(view.panel.stats[0].value), "４０");
    EXPECT_EQ(std::string(view.panel.stats[1].label), "") << "a bonus type of 100 or more shows defence only";

    const ItemRef a{3, 7};
    view.SetItem(&a);
    view.panel.Layout(view);
    EXPECT_NE(std::string(view.panel.stats[0].label), "");
    EXPECT_EQ(std::string(view.panel.stats[0].value), "") << "a value of 99 shows the name alone";
    EXPECT_EQ(std::string(view.panel.buyPrice), "") << "not sold";
    EXPECT_FALSE(view.panel.slotBlock);

    CBagItem stored = CBagItem::Make(CBagItem::kAccessory, 7, 1);
    // Only slot 0 is filled. Slot 1 stays as Make left it, and its label must come out empty.
    stored.slots[0] = CBagBonusSlot{25, 12, 0};
    const std::int32_t index = block->equipmentBag.AddEquipment(stored);
    // A negative index means the bag did not take the piece; 999 + index would then name a
    // different range of stored pieces.
    ASSERT_GE(index, 0);
    // Kind 5 is a stored piece, and ids of the equipment bag start at 999: index 0 gives 999. The
    // panel has to look in the bag to learn that this is accessory 7.
    const ItemRef piece{5, 999 + index};
    view.SetItem(&piece);
    view.panel.Layout(view);
    EXPECT_TRUE(view.panel.slotBlock);
    EXPECT_NE(std::string(view.panel.slots[0].value), "");
    EXPECT_EQ(std::string(view.panel.slots[1].label), "") << "an empty slot shows nothing";

    // Goes into the same bag as the accessory, so only the looked-up item, not the reference's
    // kind or id range, tells that no slot block belongs here.
    const std::int32_t weaponIndex = block->equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kWeapon, 1, 1));
    const ItemRef storedWeapon{5, 999 + weaponIndex};
    view.SetItem(&storedWeapon);
    view.panel.Layout(view);
    EXPECT_FALSE(view.panel.slotBlock) << "a stored weapon has no slot block";
    EXPECT_EQ(std::string(view.panel.slots[0].value), "") << "laid out afresh: the last piece's slots are gone";
}

TEST_F(ItemDetailTest, MaterialRankAndWhereItIsFound) {
    AddFixtureRecord<CAllItemFixData>(querytest::Item(10, 0, 35, 12, 1));
    SMaterialDetailRecord view;
    view.itemId = 10;
    view.panel.Layout(view);
    EXPECT_EQ(std::string(view.panel.price), "３５");
    // The last argument given to Item is the rank. Rank 1 selects text row 2889, which the drawing
    // test further down expects to read "Rank B".
    EXPECT_EQ(view.panel.rankRow, 2889);
    EXPECT_EQ(view.panel.sourceCount, 0u) << "no recorded sources, no monster icons";
    EXPECT_FALSE(view.panel.moreSources);
    // The first id past the valid range. Item 10 was laid out in this same view, so an empty name
    // also proves that the old text was cleared.
    view.itemId = 150;
    view.panel.Layout(view);
    EXPECT_EQ(std::string(view.panel.name), "");
}

// The drawn views, worked out from the view's own coordinates plus the record's position.
class ItemDetailDrawTest : public ItemDetailTest {
protected:
    void SetUp() override {
        // The base comes first: it provides the block that the lines below fill.
        ItemDetailTest::SetUp();
        // The hero (family 0, class 2) may wear guard 5; family 2 in the party and
        // family 3 in the reserve have no record and may wear nothing.
        CFamilyData family;
        family.Reset();
        family.id = 0;
        family.jobRow = 2;
        family.motionDefSelector = 1;
        AddFixtureRecord<CAllFamilyData>(family);
        // Characters 0, 4 and 5 have joined; 4 and 5 are the two without a family record.
        for (std::uint32_t index : {0u, 4u, 5u}) block->characters[index].joined = 1;
        CPartyFormation& party = block->party;
        party.Reset();
        // Only 0 and 4 hold positions. Character 5 is in the roster alone, which makes it the
        // reserve member and puts its face after the party's.
        party.positions[0] = 0;
        party.positions[1] = 4;
        party.roster[0] = 0;
        party.roster[1] = 4;
        party.roster[2] = 5;
        // This entry yields no face: the guard test expects faces[3] to be hidden.
        party.roster[3] = 16;
        AddFixtureRecord<CAllGuardFixData>(querytest::ClassTwoGuard(5));
        AddFixtureRecord<CAllWeaponFixData>(querytest::Weapon(1, 2, 12, 5));
        view = std::make_unique<SItemDetailRecord>();
        // The view's top left corner. Expected coordinates in the tests below are this position
        // plus an offset within the view.
        view->pos[0] = 372.0f;
        view->pos[1] = 132.0f;
    }
    // The right edge of the last inked glyph.
    static float RightOfInked(const CPrimSprt* s, std::uint32_t n) {
        // Keeps the last match, so it relies on the glyphs being stored from left to right. Spaces
        // are skipped because a trailing one would move the edge. The -1 for a text without ink
        // fails a comparison with a real coordinate. Needs a live CTextDrawer.
        float right = -1.0f;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (Shown(s[i]) && !CTextDrawer::Get()->IsSpaceGlyphSprite(s[i])) right = s[i].rect[2];
        }
        return right;
    }
    static float TopOfInked(const CPrimSprt* s, std::uint32_t n) {
        // Takes the first inked glyph as the measure of the whole line, with the same -1 when
        // there is none.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (Shown(s[i]) && !CTextDrawer::Get()->IsSpaceGlyphSprite(s[i])) return s[i].rect[1];
        }
        return -1.0f;
    }
    // Takes two corners, not a corner and a size; what names the rectangle in a failure message.
    static void ExpectRect(const float* rect, float x0, float y0, float x1, float y1, const char* what) {
        EXPECT_FLOAT_EQ(rect[0], x0) << what;
        EXPECT_FLOAT_EQ(rect[1], y0) << what;
        EXPECT_FLOAT_EQ(rect[2], x1) << what;
        EXPECT_FLOAT_EQ(rect[3], y1) << what;
    }
    // The draw list holds the address of this record's primitives, so the record must outlive the
    // drawing of the layer.
    std::unique_ptr<SItemDetailRecord> view;
};

TEST_F(ItemDetailDrawTest, AGuardThatIsNeitherSoldNorSellableShowsTheNotesAndWhoMayWearIt) {
    // Kind 2 is a guard, and 5 is the id of the record added in SetUp.
    const ItemRef guard{2, 5};
    view->SetItem(&guard);
    view->panel.Draw(*view);
    const SItemDetailPrims& p = view->panel.prims;
    ASSERT_EQ(list->Count(), 1u) << "the whole view is one entry";
    EXPECT_EQ(list->Entries()[0].first, static_cast<const void*>(&p));

    ExpectRect(p.frame.rect, 372.0f, 132.0f, 372.0f + 1176.0f, 132.0f + 712.0f, "frame");
    ExpectRect(p.iconBox.rect, 404.0f, 276.0f, 660.0f, 516.0f, "icon box");
    ExpectRect(p.textBox.rect, 404.0f, 704.0f, 1516.0f, 804.0f, "text box");
    // Only the width is checked: 1120 is the frame's 1176 less 56.
    EXPECT_FLOAT_EQ(p.titleBar.rect[2] - p.titleBar.rect[0], 1120.0f);
    EXPECT_FLOAT_EQ(p.blockBars[0].rect[0], 912.0f);
    EXPECT_FLOAT_EQ(p.blockBars[0].rect[1], 320.0f);
    EXPECT_TRUE(p.blockBars[1].IsHidden()) << "no slot block for a guard";

    // Not sold and not sellable: the notes at their Latin places, no numbers.
    EXPECT_EQ(CountShown(p.prices[0].number, 7), 0u);
    EXPECT_EQ(CountShown(p.prices[1].number, 7), 0u);
    // The buying note stands at y 328 and the selling note 96 lower, at 424.
    EXPECT_FLOAT_EQ(LeftOfInked(p.priceNotes[0], 36), 372.0f + 488.0f);
    EXPECT_FLOAT_EQ(TopOfInked(p.priceNotes[0], 36), 132.0f + 196.0f);
    EXPECT_FLOAT_EQ(LeftOfInked(p.priceNotes[1], 36), 372.0f + 488.0f);
    EXPECT_FLOAT_EQ(TopOfInked(p.priceNotes[1], 36), 132.0f + 292.0f);

    // Defence on line 0: the label at the block's column, the whole value ending at
    // 584 + 514; the guard's bonus type (none) leaves line 1 blank.
    EXPECT_FLOAT_EQ(LeftOfInked(p.statLabels[0], SItemDetailPrims::kLabelGlyphs), 372.0f + 584.0f);
    EXPECT_FLOAT_EQ(TopOfInked(p.statLabels[0], SItemDetailPrims::kLabelGlyphs), 132.0f + 196.0f);
    // Values are aligned right: 372 + 584 + 514 puts the end at 1470, however many digits there
    // are.
    EXPECT_FLOAT_EQ(RightOfInked(p.statValues[0], SItemDetailPrims::kValueGlyphs), 372.0f + 584.0f + 514.0f);
    EXPECT_EQ(CountInked(p.statLabels[1], SItemDetailPrims::kLabelGlyphs), 0u);
    EXPECT_EQ(CountInked(p.slotLabels[0], SItemDetailPrims::kLabelGlyphs), 0u);

    // The party in order, then the reserve, 82 apart from x 48 at y 584: the hero at
    // full brightness, the two who may not wear it at half.
    ExpectRect(p.faces[0].rect, 420.0f, 716.0f, 510.0f, 794.0f, "hero's face");
    EXPECT_EQ(p.faces[0].color, GammaColor(255, 255, 255, 255));
    // Faces are 90 wide but only 82 apart, so neighbours overlap by 8: 420, 502, 584.
    EXPECT_FLOAT_EQ(p.faces[1].rect[0], 502.0f);
    EXPECT_FLOAT_EQ(p.faces[2].rect[0], 584.0f);
    EXPECT_EQ(p.faces[1].color, GammaColor(128, 128, 128, 255));
    EXPECT_EQ(p.faces[2].color, GammaColor(128, 128, 128, 255));
    EXPECT_TRUE(p.faces[3].IsHidden());
    // No goods picture sheets are set in this test, so there is no picture to show.
    EXPECT_TRUE(p.icon.IsHidden());
}

TEST_F(ItemDetailDrawTest, AWeaponsPricesEndAtTheirColumnInColour21) {
    const ItemRef weapon{1, 1};
    view->SetItem(&weapon);
    view->panel.Draw(*view);
    const SItemDetailPrims& p = view->panel.prims;
    // The number ends at x 844 and the currency word begins there, so the pair stays joined for
    // prices of different length.
    EXPECT_FLOAT_EQ(RightOfInked(p.prices[0].number, 7), 372.0f + 472.0f);
    EXPECT_FLOAT_EQ(TopOfInked(p.prices[0].number, 7), 132.0f + 196.0f);
    EXPECT_EQ(p.prices[0].number[0].color, GetTextColor(21));
    EXPECT_FLOAT_EQ(LeftOfInked(p.prices[0].unit, 4), 372.0f + 472.0f) << "the currency word follows the number";
    EXPECT_FLOAT_EQ(RightOfInked(p.prices[1].number, 7), 372.0f + 472.0f);
    EXPECT_FLOAT_EQ(TopOfInked(p.prices[1].number, 7), 132.0f + 292.0f);
    // A price and its note exclude each other: with a number shown, the note's glyphs must be
    // blank.
    EXPECT_EQ(CountInked(p.priceNotes[0], 36), 0u);
    EXPECT_FLOAT_EQ(RightOfInked(p.statValues[0], SItemDetailPrims::kValueGlyphs), 372.0f + 584.0f + 514.0f);
}

TEST_F(ItemDetailDrawTest, TheQueuedViewReachesTheDeviceWhereItsPrimitivesStand) {
    // Without a text drawer no glyph is laid out.
    CTextDrawer::Destroy();
    const ItemRef weapon{1, 1};
    view->SetItem(&weapon);
    // Draw only queues the view; DrawLayer sends it to the device. Both run inside Record so that
    // the commands are captured, and Only keeps the quads among them.
    const auto quads = Only(Record([&] {
                                view->panel.Draw(*view);
                                list->DrawLayer(CPrimDrawList::kNoLayer);
                            }),
                            fzgl::kGfxDrawQuad2DColors);
    const auto drawnAt = [&](float x, float y) {
        // Compares the first corner exactly, which works because the positions are whole numbers
        // that a float holds without rounding.
        for (const auto& q : quads)
            if (QuadX(q, 0) == x && QuadY(q, 0) == y) return true;
        return false;
    };
    // The boxes need the common sheet's texture, which the fixture's empty sheet lacks;
    // the faces draw, and no glyph slot left unset shows.
    EXPECT_EQ(quads.size(), 3u);
    EXPECT_TRUE(drawnAt(420.0f, 716.0f)) << "the hero's face";
    EXPECT_TRUE(drawnAt(502.0f, 716.0f)) << "the party's second face";
    EXPECT_TRUE(drawnAt(584.0f, 716.0f)) << "the reserve's face";
}

TEST_F(ItemDetailDrawTest, AStoredAccessoryShowsItsSlotBlockWithTenthsEndingFurtherRight) {
    CAccessoryFixData accessory;
    accessory.Reset();
    accessory.id = 7;
    accessory.bonusType = 12;
    accessory.bonusAmount = 15;
    AddFixtureRecord<CAllAccessoryFixData>(accessory);
    CBagItem stored = CBagItem::Make(CBagItem::kAccessory, 7, 1);
    // Gives bonus 25, whose value is printed in tenths and therefore ends at a different column
    // from whole values.
    stored.slots[0] = CBagBonusSlot{25, 12, 0};
    const ItemRef piece{5, 999 + block->equipmentBag.AddEquipment(stored)};
    view->SetItem(&piece);
    view->panel.Draw(*view);
    const SItemDetailPrims& p = view->panel.prims;
    EXPECT_FALSE(p.blockBars[1].IsHidden());
    EXPECT_FLOAT_EQ(p.blockBars[1].rect[1], 132.0f + 392.0f);
    EXPECT_FLOAT_EQ(LeftOfInked(p.headings[1], 36), 372.0f + 584.0f);
    EXPECT_FLOAT_EQ(TopOfInked(p.slotLabels[0], SItemDetailPrims::kLabelGlyphs), 132.0f + 400.0f);
    // Bonus 25 is not a whole-number type: its value ends at 584 + 532 (Latin).
    ASSERT_TRUE(view->panel.slots[0].tenths);
    // The left edge is the fixed end less the text's width at size 24. That end is 372 + 584 + 532
    // = 1488, 18 further right than the 1470 of whole values.
    EXPECT_FLOAT_EQ(LeftOfInked(p.slotValues[0], SItemDetailPrims::kValueGlyphs),
                    372.0f + 584.0f + 532.0f - TextWidth(view->panel.slots[0].value, 24.0f, 24.0f));
    EXPECT_EQ(CountInked(p.slotLabels[1], SItemDetailPrims::kLabelGlyphs), 0u) << "an empty slot draws nothing";

    // The same record showing a weapon afterwards clears the block.
    const ItemRef weapon{1, 1};
    view->SetItem(&weapon);
    NewFrame();
    view->panel.Draw(*view);
    // p refers to the view's own primitives, so it already shows the second drawing. Slot headings
    // and values left from the accessory would be seen here.
    EXPECT_TRUE(p.blockBars[1].IsHidden());
    EXPECT_EQ(CountInked(p.headings[1], 36), 0u);
    EXPECT_EQ(CountInked(p.slotValues[0], SItemDetailPrims::kValueGlyphs), 0u);
}

TEST_F(ItemDetailDrawTest, TheMaterialViewPlacesItsPriceRankAndTexts) {
    AddFixtureRecord<CAllItemFixData>(querytest::Item(10, 0, 35, 12, 1));
    auto material = std::make_unique<SMaterialDetailRecord>();
    // This view starts further right than the equipment view, so the offsets below are added to
    // 624 and 132.
    material->pos[0] = 624.0f;
    material->pos[1] = 132.0f;
    material->itemId = 10;
    material->panel.Draw(*material);
    const SMaterialDetailPrims& p = material->panel.prims;
    ASSERT_EQ(list->Count(), 1u);
    EXPECT_EQ(list->Entries()[0].first, static_cast<const void*>(&p));
    // 672 wide against the equipment view's 1176, with the same height of 712.
    ExpectRect(p.frame.rect, 624.0f, 132.0f, 624.0f + 672.0f, 132.0f + 712.0f, "frame");
    ExpectRect(p.iconBox.rect, 656.0f, 276.0f, 832.0f, 436.0f, "icon box");
    ExpectRect(p.textBox.rect, 656.0f, 680.0f, 1264.0f, 804.0f, "text box");
    EXPECT_FLOAT_EQ(RightOfInked(p.price.number, 7), 624.0f + 552.0f);
    EXPECT_FLOAT_EQ(TopOfInked(p.price.number, 7), 132.0f + 200.0f);
    EXPECT_FLOAT_EQ(LeftOfInked(p.price.unit, 4), 624.0f + 552.0f);
    EXPECT_FLOAT_EQ(TopOfInked(p.price.unit, 4), 132.0f + 208.0f) << "the currency word 8 lower";
    // The rank text is aligned right to x 1168, hence the subtraction of its width at size 28.
    EXPECT_FLOAT_EQ(LeftOfInked(p.rank, 8), 624.0f + 544.0f - TextWidth("Rank B", 28.0f, 28.0f)) << "rank 1: row 2889";
    EXPECT_FLOAT_EQ(LeftOfInked(p.labels[0], 36), 624.0f + 256.0f);
    EXPECT_FLOAT_EQ(TopOfInked(p.labels[2], 36), 132.0f + 512.0f);
    EXPECT_EQ(CountShown(p.sources, 5), 0u) << "no recorded sources";
    EXPECT_EQ(CountInked(p.moreSources, 36), 0u);

    // An id of 150 or more shows the frame and nothing of an item.
    material->itemId = 150;
    NewFrame();
    material->panel.Draw(*material);
    // The record drew item 10 just before, so these checks show that its glyphs are hidden again
    // and not merely left unwritten.
    EXPECT_EQ(CountInked(p.name, 64), 0u);
    EXPECT_EQ(CountShown(p.price.number, 7), 0u);
    EXPECT_EQ(CountInked(p.labels[0], 36), 0u);
}

// The goods' picture at (40, 144) in its cell's own size: a guard's by its kind, an
// accessory's by its id, a stored piece's by what it is; a weapon (its model is its
// picture), a cell past a table and a kind past the sheet show none.
TEST_F(ItemDetailDrawTest, TheEquipmentViewShowsTheGoodsPictureOfItsCell) {
    // Must exist before the first Draw, and its sheet pointers are what the cases compare against.
    goodssheets::StandIns sheets;
    CGuardFixData guard = querytest::ClassTwoGuard(6);
    // The kind number picks the cell: with four cells to a row, kind 4 is the first cell of the
    // second row, at u 0 and v 240.
    guard.category = 4;
    AddFixtureRecord<CAllGuardFixData>(guard);
    guard = querytest::ClassTwoGuard(8);
    guard.category = 7;
    AddFixtureRecord<CAllGuardFixData>(guard);
    // Sixteen pictures go on each full texture. 17 = 16 + 1 is cell 1 of texture 1, 51 = 48 + 3 is
    // cell 3 of texture 3, and 52 is the first id past the last picture.
    for (std::uint16_t id : {17, 51, 52}) {
        CAccessoryFixData accessory;
        accessory.Reset();
        accessory.id = id;
        AddFixtureRecord<CAllAccessoryFixData>(accessory);
    }
    // Stored before the case table is built, because its bag index is part of the reference used
    // there.
    const std::int32_t piece = 999 + block->equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kAccessory, 51, 1));
    struct Case {
        ItemRef ref;
        TextureList* sheet; // null: no picture
        std::uint32_t texture;
        float u0, v0, u1, v1;
    } cases[] = {
        // Guard kind 4: the second row of four 240-pixel cells on 1024 x 512.
        {{2, 6}, sheets.guard, 0, 0.0f, 240.0f / 512, 240.0f / 1024, 480.0f / 512},
        // Accessory 17: the second of texture 1's sixteen.
        {{3, 17}, sheets.accessory, 1, 240.0f / 1024, 0.0f, 480.0f / 1024, 240.0f / 1024},
        // A stored accessory 51: the last of the 512 x 512 texture's four.
        {{5, piece}, sheets.accessory, 3, 240.0f / 512, 240.0f / 512, 480.0f / 512, 480.0f / 512},
        {{3, 52}, nullptr, 0, 0, 0, 0, 0},
        {{2, 8}, nullptr, 0, 0, 0, 0, 0},
        {{1, 1}, nullptr, 0, 0, 0, 0, 0},
    };
    const CPrimSprt& icon = view->panel.prims.icon;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ref.kind << " " << c.ref.id);
        view->SetItem(&c.ref);
        NewFrame();
        view->panel.Draw(*view);
        // The rows without a picture follow rows that had one, so a hidden icon also proves that
        // the earlier picture was removed.
        if (c.sheet == nullptr) {
            EXPECT_TRUE(icon.IsHidden());
            continue;
        }
        ASSERT_FALSE(icon.IsHidden());
        EXPECT_EQ(icon.texture, TextureOfList(c.sheet, c.texture));
        EXPECT_FLOAT_EQ(icon.uv[0], c.u0);
        EXPECT_FLOAT_EQ(icon.uv[1], c.v0);
        EXPECT_FLOAT_EQ(icon.uv[2], c.u1);
        EXPECT_FLOAT_EQ(icon.uv[3], c.v1);
        // The position is 372 + 40 and 132 + 144; the size is the cell's 240 by 240 without
        // scaling.
        ExpectRect(icon.rect, 412.0f, 276.0f, 652.0f, 516.0f, "picture");
    }

    // The queued view reaches the device with the picture where it stands; without the
    // sheet the same accessory draws no picture. (The fixture's font is no texture the
    // device can bind: no glyphs here.)
    CTextDrawer::Destroy();
    const ItemRef accessory{3, 17};
    view->SetItem(&accessory);
    // Draws the current goods in a new frame and counts the quads whose first and last corners are
    // those of the picture. The recorded commands are not filtered here, so the length is tested
    // before any corner is read: a shorter command has no such words.
    const auto pictureQuads = [&] {
        NewFrame();
        std::uint32_t n = 0;
        for (const auto& q : Record([&] {
                 view->panel.Draw(*view);
                 list->DrawLayer(CPrimDrawList::kNoLayer);
             }))
            n += q.words.size() > 8 && QuadX(q, 0) == 412.0f && QuadY(q, 0) == 276.0f && QuadX(q, 3) == 652.0f &&
                 QuadY(q, 3) == 516.0f;
        return n;
    };
    EXPECT_EQ(pictureQuads(), 1u);
    // Takes all three sheets away while the selected accessory stays the same, so the missing
    // sheet is the only reason for the count to drop to 0.
    SetGoodsPictureSheets(nullptr, nullptr, nullptr);
    EXPECT_EQ(pictureQuads(), 0u);
}

// The material's 120-pixel picture of its own number at (60, 164); items past the
// sheet's 68 show none.
TEST_F(ItemDetailDrawTest, TheMaterialViewShowsTheItemsPicture) {
    goodssheets::StandIns sheets;
    // The sheet holds numbers 0 to 67: item 40 has a picture and 68 is the first without one.
    for (std::uint16_t id : {40, 68}) AddFixtureRecord<CAllItemFixData>(querytest::Item(id, 0, 35, 12, 1));
    auto material = std::make_unique<SMaterialDetailRecord>();
    material->pos[0] = 624.0f;
    material->pos[1] = 132.0f;
    material->itemId = 40;
    material->panel.Draw(*material);
    const CPrimSprt& icon = material->panel.prims.icon;
    ASSERT_FALSE(icon.IsHidden());
    // Item 40: the ninth of texture 1's 32 (eight to a row of 1024).
    EXPECT_EQ(icon.texture, TextureOfList(sheets.small, 1));
    // 40 - 32 = 8 is the first cell of the second row, so u starts at 0 and v runs from 120 to 240
    // of 512.
    EXPECT_FLOAT_EQ(icon.uv[0], 0.0f);
    EXPECT_FLOAT_EQ(icon.uv[1], 120.0f / 512);
    EXPECT_FLOAT_EQ(icon.uv[3], 240.0f / 512);
    // The position is 624 + 60 and 132 + 164, with the cell's own 120 by 120 size.
    ExpectRect(icon.rect, 684.0f, 296.0f, 804.0f, 416.0f, "picture");
    material->itemId = 68;
    NewFrame();
    material->panel.Draw(*material);
    EXPECT_TRUE(icon.IsHidden());
}

// The bag's detail state shows the equipment view at its place and only the arrow
// towards rows that exist, turned on its side at x 920..1000.
TEST_F(ItemDetailDrawTest, TheBagsDetailStateDrawsTheViewAndTheArrowsThatLeadSomewhere) {
    // Weapon 1 is added twice. Equal pieces keep separate rows, which gives the two rows that a
    // down arrow needs.
    for (std::int32_t id : {1, 1}) block->equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kWeapon, id, 1));
    auto bag = std::make_unique<CMenuBag>();
    bag->SetBagKind(CMenuBag::kEquipment);
    bag->OnOpen();
    BagPadInput none, back;
    back.pressed = CMenuBag::kBackButton;
    // An update without input runs before the button press and another after it; state 2 is
    // expected only once all three have run.
    bag->Update(none, 1);
    bag->Update(back, 1);
    bag->Update(none, 1);
    ASSERT_EQ(bag->m_state, 2);
    ASSERT_EQ(bag->m_itemCount, 2);
    NewFrame();
    bag->Draw();
    const SItemDetailPrims& p = bag->m_detailRecord.panel.prims;
    ASSERT_EQ(list->Count(), 2u) << "the view, then the arrows";
    EXPECT_EQ(list->Entries()[0].first, static_cast<const void*>(&p));
    EXPECT_FLOAT_EQ(p.frame.rect[0], 372.0f);
    // The bag places the view at y 172, 40 lower than the other tests here do, with x unchanged.
    EXPECT_FLOAT_EQ(p.frame.rect[1], 172.0f);
    EXPECT_TRUE(bag->m_detailArrows[0].IsHidden()) << "the cursor is on the first row";
    const CPrimQuad& down = bag->m_detailArrows[1];
    ASSERT_FALSE(down.IsHidden());
    // The arrow is a turned quad, so its corner order does not say which is left or top; the
    // bounds are taken over all four corners. The huge starting values are replaced by the first
    // corner.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
        x0 = std::min(x0, down.corners[2 * i]);
        x1 = std::max(x1, down.corners[2 * i]);
        y0 = std::min(y0, down.corners[2 * i + 1]);
        y1 = std::max(y1, down.corners[2 * i + 1]);
    }
    // A tolerance is used because turning the quad may leave rounding errors in its corners.
    EXPECT_NEAR(x0, 920.0f, 1e-3f);
    EXPECT_NEAR(x1, 1000.0f, 1e-3f) << "80 wide on its side";
    EXPECT_NEAR(y1 - y0, 60.0f, 1e-3f);
    // The arrow moves, so its top is checked as a range: 836 at rest and 836 - 12 = 824 at the
    // highest.
    EXPECT_LE(y0, 836.0f);
    EXPECT_GE(y0, 824.0f) << "bobbing up by at most 12";
}

} // namespace
