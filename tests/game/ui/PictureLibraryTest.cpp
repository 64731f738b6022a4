// The picture library: the size table and the sheet sizes it gives, the title kinds'
// slots, the generated container read back through the loader (only empty slots are
// filled), the sheets' getters, the title card over the pictures, the
// screen anchors, and the sign layout.
#include "game/battle/BattleEnv.h"
#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/ScreenAnchor.h"
#include "game/ui/hud/SignSheet.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/TitleCard.h"
#include "game/main/DataArchive.h"
#include "source/system/Settings.h"
#include "tests/game/ui/PrimFixture.h"
#include "tests/game/ui/QueryFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/datagen/ScenarioPictureWriter.h"
#include "tools/fixtures/LinkDataWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

namespace {

// The indexes sit on both edges of each size group, so a boundary that moves by one fails here.
// The script matters only for items 2 to 49 and 300 to 329: 512 wide for Latin, 480 otherwise. A
// sheet side is the first power of two, at least 32, that holds the picture side: 96 gives 128,
// 540 gives 1024, and 16 gives 32 although it is a power of two itself.
TEST(PictureSizeTest, EachGroupHasItsSizePerScriptAndTheSheetIsTheNextPowerOfTwoFromThirtyTwo) {
    struct Case {
        std::uint32_t index;
        bool latin;
        std::uint16_t w, h, sheetW, sheetH;
    } cases[] = {
        {0, true, 448, 96, 512, 128},      {1, false, 448, 96, 512, 128},     {2, true, 512, 96, 512, 128},
        {49, false, 480, 96, 512, 128},    {50, true, 1152, 108, 2048, 128},  {149, false, 1152, 108, 2048, 128},
        {150, true, 780, 84, 1024, 128},   {249, false, 780, 84, 1024, 128},  {250, true, 960, 540, 1024, 1024},
        {299, false, 960, 540, 1024, 1024}, {300, true, 512, 96, 512, 128},   {329, false, 480, 96, 512, 128},
        {330, true, 16, 16, 32, 32},       {5000, false, 16, 16, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SetTextLanguage(c.latin ? kLanguageGerman : kLanguageKorean);
        // The first four values are distinct and the sizes zero, so a call that touches more than
        // the four size fields shows up below.
        SpriteDef def{3, 4, 5, 6, 0, 0, 0, 0};
        SetPortraitPictureSprite(def, c.index);
        EXPECT_EQ(def.w, c.w);
        EXPECT_EQ(def.h, c.h);
        EXPECT_EQ(def.sheetWidth, c.sheetW);
        EXPECT_EQ(def.sheetHeight, c.sheetH);
        EXPECT_EQ(def.textureIndex, 3) << "texture, cell and origin stay";
        EXPECT_EQ(def.x, 5);
    }
    // The text language outlives the test, and the last case leaves it at Korean. Without this
    // line a later test would get the 480-wide titles.
    SetTextLanguage(kLanguageEnglish);
}

// Kinds 13 to 36 map to the kind plus 287, so 13 gives 300 and 36 gives 323. The other kinds up to
// 49 are their own item, and a kind outside 0 to 49 gives -1.
TEST(PictureSizeTest, TitleKindsThirteenToThirtySixShowTheirAlternates) {
    struct Case {
        std::int32_t kind, item;
    } cases[] = {{0, 0}, {12, 12}, {13, 300}, {20, 307}, {36, 323}, {37, 37}, {49, 49}, {50, -1}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(TitlePictureItem(c.kind), c.item) << c.kind;
    // In Korean the alternate and the plain item have different widths, 480 for item 307 and 448
    // for item 0, so the width tells which item the getter chose.
    SetTextLanguage(kLanguageKorean);
    const SpriteDef* alt = GetTitlePictureSprite(20);
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(alt->w, 480) << "item 307's size";
    EXPECT_EQ(GetTitlePictureSprite(0)->w, 448) << "item 0's, not an alternate's";
    SetTextLanguage(kLanguageEnglish);
    // Each getter takes an id within its own group, not an item number: titles and large pictures
    // end at 49, the A and B groups at 99. An id outside gives null, so callers must check before
    // they read a size.
    EXPECT_EQ(GetTitlePictureSprite(50), nullptr);
    EXPECT_EQ(GetPictureASprite(100), nullptr);
    EXPECT_EQ(GetPictureBSprite(-1), nullptr);
    EXPECT_EQ(GetLargePictureSprite(50), nullptr);
    EXPECT_EQ(GetLargePictureSprite(49)->h, 540);
    EXPECT_EQ(GetPictureASprite(0)->sheetWidth, 2048) << "1152 wide: a 2048-pixel sheet";
    EXPECT_EQ(GetPictureBSprite(99)->sheetWidth, 1024) << "780 wide: a 1024-pixel sheet";
}

// Puts the generated pictures and menu sheets in a fresh archive and adds two scenario records. No
// picture is loaded here: each test does its own loading, and some first swap in an archive of
// their own.
class PictureLibraryTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteScenarioPictures(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
        ASSERT_TRUE(datagen::WriteMenuSheets(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
        // The archive opened earlier is closed before the new one is written, so that the open
        // below reads the new entries.
        CloseDataArchive();
        WriteArchive(sink.Archive());
        ASSERT_TRUE(OpenDataArchive());
        // Scenario 7 has title kind 20, which needs an alternate, with A id 1 and B id 2. Scenario
        // 8 has title kind 3, which is its own item, with A id 4 and no B id.
        AddScenario(7, 20, 1, 2);
        AddScenario(8, 3, 4, -1);
    }
    // The picture slots and record tables are shared by the whole process. Left filled, they would
    // spoil the next test's slot counts and add its records to old ones.
    void TearDown() override {
        ReleasePortraitPictures();
        Flush();
        CAllBtlSnFixData::Destroy();
        CAllGuardFixData::Destroy();
        PrimFixture::TearDown();
    }
    static void AddScenario(std::int16_t id, std::int16_t titleKind, std::int16_t a, std::int16_t b) {
        CBtlSnFixData row;
        row.Reset();
        row.id = id;
        // The title kind is read from this field: the value 20 set for scenario 7 leads to item
        // 307.
        row.dungeonId = titleKind;
        row.pictures[0] = a;
        row.pictures[1] = b;
        querytest::AddFixtureRecord<CAllBtlSnFixData>(row);
    }
    // Counts the filled slots from first to last, both included. Comparing whole ranges also
    // catches a picture loaded into a slot that no case names.
    static std::uint32_t Held(std::int32_t first, std::int32_t last) {
        std::uint32_t n = 0;
        for (std::int32_t i = first; i <= last; ++i) n += GetScenarioPicture(i) ? 1u : 0u;
        return n;
    }
};

TEST_F(PictureLibraryTest, AScenarioLoadsItsTitleAndThePicturesItAndItsListsNameAndTheSheets) {
    // The ids count from the start of the A group at slot 50, so 2 and 5 are slots 52 and 55. -1
    // and 100 lie outside 0 to 99 and add nothing.
    const std::int32_t listA[] = {2, 5, -1, 100};
    const std::int32_t listB[] = {0};
    LoadPortraitPictures(7, listA, 4, listB, 1);
    struct Case {
        std::int32_t slot;
        bool loaded;
    } cases[] = {
        {307, true},  // title kind 20: its alternate
        {20, false},  // not the kind's own item
        {51, true},   // the record's A id 1
        {52, true},   // listed A ids 2 and 5
        {55, true},   //
        {152, true},  // the record's B id 2
        {150, true},  // listed B id 0
        {151, false}, // neither
        {250, false}, // large pictures load one by one
    };
    for (const Case& c : cases) EXPECT_EQ(GetScenarioPicture(c.slot) != nullptr, c.loaded) << c.slot;
    // The six are 307, 51, 52, 55, 150 and 152, so nothing beyond the cases above was loaded.
    EXPECT_EQ(Held(0, 329), 6u);
    const SScenarioPicture* a = GetScenarioPicture(51);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 1152);
    EXPECT_EQ(a->height, 108);
    EXPECT_EQ(a->sheetWidth, 2048);
    // The getters that take a scenario id go through its record: scenario 7 names A id 1, which is
    // slot 51.
    EXPECT_EQ(GetScenarioPictureATexture(7), a->texture);
    EXPECT_EQ(GetTitlePictureTexture(20), GetScenarioPicture(307)->texture);
    EXPECT_EQ(GetScenarioPictureASprite(7)->w, 1152);
    // (The recording device takes no upload of 4 MB or more, so the accessory
    // sheet's 1024 x 1024 textures stay out here.)
    EXPECT_NE(GetGuardPictureSheet(), nullptr);
    EXPECT_NE(GetSmallPictureSheet(), nullptr);

    // A second scenario only adds: the first one's pictures stay until a release. Its
    // B id is none and no B list is given, so every B picture loads.
    const TextureHandle first = a->texture;
    LoadPortraitPictures(8, nullptr, 0, nullptr, 0);
    // The same handle means that the filled slot was passed over, so a texture already in use
    // stays valid across a further load.
    EXPECT_EQ(GetScenarioPicture(51)->texture, first);
    EXPECT_NE(GetScenarioPicture(3), nullptr) << "title kind 3 is item 3";
    EXPECT_NE(GetScenarioPicture(54), nullptr);
    // The hundred include slots 150 and 152 from the first load; the second one filled the other
    // 98.
    EXPECT_EQ(Held(kPictureBBase, kLargePictureBase - 1), 100u);
    EXPECT_EQ(GetScenarioPictureBSprite(8), nullptr) << "no B id";

    // One release empties the slots of both loads and the sheets too: loads are not counted.
    ReleasePortraitPictures();
    EXPECT_EQ(Held(0, 329), 0u);
    EXPECT_EQ(GetGuardPictureSheet(), nullptr);
}

// A missing list means no filter rather than no pictures, which gives 100 A and 100 B pictures.
// Scenario -1 has no record to name a title, so the title slots stay empty.
TEST_F(PictureLibraryTest, WithoutAScenarioOrListsEveryAAndBPictureLoadsAndNoTitle) {
    LoadPortraitPictures(-1, nullptr, 0, nullptr, 0);
    EXPECT_EQ(Held(kPictureABase, kLargePictureBase - 1), 200u);
    EXPECT_EQ(Held(0, kPictureABase - 1) + Held(kLargePictureBase, 329), 0u);
}

// Loading all titles covers items 2 to 49 and the alternates 300 to 329, 78 in all. Items 0 and 1
// are left out.
TEST_F(PictureLibraryTest, TitlesAndLargePicturesLoadAndReleaseByTheirRanges) {
    LoadAllTitlePictures();
    EXPECT_EQ(Held(2, 49), 48u);
    EXPECT_EQ(Held(300, 329), 30u);
    EXPECT_EQ(Held(0, 1), 0u);
    ReleaseAllTitlePictures();
    EXPECT_EQ(Held(0, 329), 0u);

    // Large pictures one by one (small stand-ins: the recording device takes no upload
    // of 4 MB or more); item 255 is empty.
    fixtures::PackedContainerWriter container(0);
    // An item's place in the container is its slot number, so the unused ones are added as empty
    // entries. Without them items 254 and 299 would move to other slots.
    for (std::uint32_t i = 0; i < kScenarioPictures; ++i)
        container.Add(i == 254 || i == 299 ? datagen::ScenarioPictureItem(0, 0) : fixtures::Bytes{});
    fixtures::LinkDataWriter w;
    w.SetRaw(datagen::kScenarioPictureFirstId, container.Build());
    CloseDataArchive();
    WriteArchive(w);
    ASSERT_TRUE(OpenDataArchive());
    // Large id 4 is slot 254 and 49 is slot 299. Id 5 meets an empty item, and id 50 lies past the
    // group: it must not spill into slot 300, the first alternate title. Two of the four calls
    // fill a slot.
    LoadLargePicture(4);
    LoadLargePicture(5);
    LoadLargePicture(50);
    LoadLargePicture(49);
    EXPECT_EQ(Held(250, 299), 2u);
    EXPECT_NE(GetLargePictureTexture(4), nullptr);
    EXPECT_EQ(GetLargePictureSprite(4)->w, 960) << "the group's size, whatever the item holds";
    ReleaseLargePictures();
    EXPECT_EQ(GetLargePictureTexture(4), nullptr);
    EXPECT_EQ(GetLargePictureTexture(49), nullptr);
}

TEST_F(PictureLibraryTest, AnItemNotInChunkedFormOrCutShortLeavesItsSlotEmpty) {
    fixtures::PackedContainerWriter container(0);
    const std::vector<std::uint8_t> good = datagen::ScenarioPictureItem(50, 0);
    container.Add(datagen::ScenarioPictureFile(0, 0)); // a plain texture file
    // Half of a sound item: its beginning is right, so the loader has to notice that the data ends
    // too early.
    container.Add(fixtures::Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));
    container.Add(fixtures::Bytes{1, 2, 3});
    container.Add(good);
    fixtures::LinkDataWriter w;
    w.SetRaw(datagen::kScenarioPictureFirstId, container.Build());
    CloseDataArchive();
    WriteArchive(w);
    ASSERT_TRUE(OpenDataArchive());
    // Items 0 to 2 are the damaged ones and 3 is sound. 4 is past the container's four entries,
    // while 400 and -1 are no slots at all. The return value counts just the pictures that were
    // loaded, here one.
    const std::int32_t wanted[] = {0, 1, 2, 3, 4, 400, -1};
    EXPECT_EQ(LoadScenarioPictures(wanted, 7), 1u);
    EXPECT_NE(GetScenarioPicture(3), nullptr) << "a sound item after damaged ones";
}

// The archive itself opens, so the missing container is met only inside the load, which has to end
// with empty slots rather than fail.
TEST_F(PictureLibraryTest, AnArchiveWithoutTheContainerLeavesEverySlotEmpty) {
    CloseDataArchive();
    WriteArchive(fixtures::LinkDataWriter{});
    ASSERT_TRUE(OpenDataArchive());
    LoadPortraitPictures(-1, nullptr, 0, nullptr, 0);
    EXPECT_EQ(Held(0, 329), 0u);
}

// An owner fills only the empty goods sheets and releases only those: the guard sheet
// another owner loaded first is the same texture before and after.
TEST_F(PictureLibraryTest, AGoodsPictureHoldReleasesOnlyWhatItFilled) {
    LoadGuardPictureSheet();
    TextureList* const guards = GetGuardPictureSheet();
    ASSERT_NE(guards, nullptr);
    CGoodsPictureHold hold;
    hold.Load(false, true, true);
    // By now the small sheet is filled by the hold itself. A repeated load must not lose that
    // claim, or the release below would leave the sheet loaded.
    hold.Load(false, true, true);
    EXPECT_EQ(GetGuardPictureSheet(), guards);
    TextureList* const small = GetSmallPictureSheet();
    ASSERT_NE(small, nullptr);
    hold.Load(false, true, true);
    EXPECT_EQ(GetSmallPictureSheet(), small) << "a second load keeps the first texture";
    hold.Release();
    EXPECT_EQ(GetGuardPictureSheet(), guards);
    EXPECT_EQ(GetSmallPictureSheet(), nullptr);
    // Released once: a second release leaves the other owner's sheet alone.
    LoadSmallPictureSheet();
    // The first release gave up the hold's claims, so the sheet loaded since then belongs to
    // someone else and stays.
    hold.Release();
    EXPECT_NE(GetSmallPictureSheet(), nullptr);
    EXPECT_EQ(GetGuardPictureSheet(), guards);
}

// No sheet is loaded in this test: the getters give a sprite's place from the tables alone, so a
// result that is not null doesn't mean that a texture is there.
TEST_F(PictureLibraryTest, TheSheetsGettersFollowTheirTablesAndRanges) {
    CGuardFixData guard;
    guard.Reset();
    guard.id = 3;
    guard.category = 6;
    querytest::AddFixtureRecord<CAllGuardFixData>(guard);
    guard.id = 4;
    guard.category = 7;
    querytest::AddFixtureRecord<CAllGuardFixData>(guard);
    // The record's category picks the cell, not the guard id. Cell 6 in rows of four 240-pixel
    // cells is row 1, column 2, hence (480, 240). Category 7 is the first one past the sheet.
    const SpriteDef* g = GetGuardPictureSprite(3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cell, 6);
    EXPECT_EQ(g->x, 480);
    EXPECT_EQ(g->y, 240);
    EXPECT_EQ(GetGuardPictureSprite(4), nullptr) << "a kind outside the sheet";
    EXPECT_EQ(GetGuardPictureSprite(5), nullptr) << "no record";
    EXPECT_EQ(GetGuardPictureSprite(50), nullptr);
    // Sixteen accessories fill a texture, so 51 is 3 * 16 + 3: texture 3, cell 3. That last
    // texture is 512 wide and holds two cells to a row, which puts cell 3 at (240, 240). 51 is the
    // last valid id.
    const SpriteDef* acc = GetAccessoryPictureSprite(51);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->textureIndex, 3);
    EXPECT_EQ(acc->x, 240);
    EXPECT_EQ(acc->y, 240);
    EXPECT_EQ(acc->sheetWidth, 512);
    EXPECT_EQ(GetAccessoryPictureSprite(17)->x, 240) << "texture 1, second cell";
    EXPECT_EQ(GetAccessoryPictureSprite(52), nullptr);
    const SpriteDef* small = GetSmallPictureSprite(41);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->textureIndex, 1);
    EXPECT_EQ(small->x, 120);
    EXPECT_EQ(small->y, 120);
    EXPECT_EQ(GetSmallPictureSprite(67)->sheetWidth, 256);
    EXPECT_EQ(GetSmallPictureSprite(68), nullptr);
    EXPECT_EQ(GetSmallPictureSprite(-1), nullptr);
}

TEST_F(PictureLibraryTest, TheTitleCardShowsTheScenariosAAndBPictures) {
    // The card only shows pictures that are already in their slots, so the scenario's load comes
    // before the draw.
    LoadPortraitPictures(7, nullptr, 0, nullptr, 0);
    CBattleEnv env;
    S_BATTLE_SCENARIO_SETUP setup;
    setup.scenarioId = 7;
    setup.sceneType = 1;
    env.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&env);
    CTitleCard card;
    EXPECT_TRUE(card.ShowScenarioTitleCard());
    EXPECT_EQ(card.titleId, 1);
    EXPECT_EQ(card.subtitleId, 2);
    card.timer = 100.0f;
    card.Draw(false, true);
    EXPECT_FALSE(card.pictures.title.IsHidden());
    EXPECT_FALSE(card.pictures.subtitle.IsHidden());
    // The A picture is 1152 wide, so its left edge lies half of that, 576, from the middle of a
    // 1920-wide screen.
    EXPECT_FLOAT_EQ(card.pictures.title.rect[0], 960.0f - 576.0f);
    EXPECT_FLOAT_EQ(card.pictures.title.uv[3], 108.0f / 128.0f) << "the picture's part of its texture";
    // Scenario 500 has no record, so there are no picture ids to show and the card reports false.
    setup.scenarioId = 500;
    env.SetScenarioSetupUnchecked(setup);
    CTitleCard none;
    EXPECT_FALSE(none.ShowScenarioTitleCard());
    // The environment is a local object, so the shared pointer is cleared before it goes out of
    // scope.
    CBattleEnv::SetInstance(nullptr);
}

// The family table lives in the system heap: the fixture sets it up.
TEST_F(PictureLibraryTest, FamiliesFindTheirMemberPicturesAndIconsThroughTheirTables) {
    // The small pictures are cells 0 to 12 and the large ones follow in the same order, so a
    // family's large cell is its small one plus 13: family 11 has 9 and 22. Family numbers have
    // gaps, and a family without a picture gives null for both.
    struct Case {
        std::int32_t family, small, large;
    } cases[] = {{0, 0, 13}, {1, -1, -1}, {2, 1, 14},  {9, 8, 21},   {10, -1, -1},
                 {11, 9, 22}, {13, 11, 24}, {43, 12, 25}, {44, -1, -1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        const SpriteDef* s = GetMemberPictureSmallSprite(c.family);
        const SpriteDef* l = GetMemberPictureLargeSprite(c.family);
        // -1 stands for a null sprite, so a single comparison covers both outcomes.
        EXPECT_EQ(s ? s->cell : -1, c.small) << c.family;
        EXPECT_EQ(l ? l->cell : -1, c.large) << c.family;
    }
    EXPECT_EQ(GetMemberPictureSmallSprite(11)->x, 768) << "cell 9 sits under the large cells";
    EXPECT_EQ(GetMemberPictureSmallSprite(11)->y, 304);

    // 33 is the last icon on the sheet, 34 the first value past it, and -1 a record without an
    // icon.
    const std::pair<std::int16_t, std::int8_t> records[] = {{5, 33}, {6, 34}, {7, -1}};
    for (const auto& [id, kind] : records) {
        CFamilyData family;
        family.Reset();
        family.id = id;
        family.smallIcon = kind;
        querytest::AddFixtureRecord<CAllFamilyData>(family);
    }
    const SpriteDef* last = GetFamilyIconSprite(5);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->cell, 33);
    EXPECT_EQ(last->textureIndex, 1);
    // The first texture holds 21 icons, so kind 33 is icon 12 of the second. With seven to a row
    // that is row 1, column 5.
    EXPECT_EQ(last->x, 5 * 72) << "the thirteenth icon of the second texture";
    EXPECT_EQ(GetFamilyIconSprite(6), nullptr) << "a kind past the sheet";
    EXPECT_EQ(GetFamilyIconSprite(7), nullptr) << "a negative kind";
    // A missing record falls back to the first icon, while a record with a bad kind gives null.
    // Callers have to expect both.
    EXPECT_EQ(GetFamilyIconSprite(8)->cell, 0) << "no record: the first icon";
    EXPECT_EQ(GetFamilyIconSprite(100)->cell, 0) << "past the ids: the first icon";
    // The fixture's teardown doesn't clear the family table, so the test that fills it does.
    CAllFamilyData::Destroy();
}

TEST(ScreenAnchorTest, TheNineAnchorsOnBothGrids) {
    // A 200 x 100 box, insets (40, 20): on the design grid they are 60 and 30 pixels.
    const float x = 40, y = 20, w = 200, h = 100;
    // Only the insets grow by 1.5 on the grid; the box keeps its size. Top-right is 1920 - 200 -
    // 40 = 1680 on the screen and 1920 - 200 - 60 = 1660 on the grid. The centre has no inset, so
    // one function serves both columns.
    struct Case {
        const char* name;
        PrimVec2 screen, grid, screenWant, gridWant;
    } cases[] = {
        {"top-left", ScreenAnchorTopLeft(x, y), GridAnchorTopLeft(x, y), {40, 20}, {60, 30}},
        {"top-centre", ScreenAnchorTopCentre(y, w), GridAnchorTopCentre(y, w), {860, 20}, {860, 30}},
        {"top-right", ScreenAnchorTopRight(x, y, w), GridAnchorTopRight(x, y, w), {1680, 20}, {1660, 30}},
        {"centre-left", ScreenAnchorCentreLeft(x, h), GridAnchorCentreLeft(x, h), {40, 490}, {60, 490}},
        {"centre", ScreenAnchorCentre(w, h), ScreenAnchorCentre(w, h), {860, 490}, {860, 490}},
        {"centre-right", ScreenAnchorCentreRight(x, w, h), GridAnchorCentreRight(x, w, h), {1680, 490}, {1660, 490}},
        {"bottom-left", ScreenAnchorBottomLeft(x, y, h), GridAnchorBottomLeft(x, y, h), {40, 960}, {60, 950}},
        {"bottom-centre", ScreenAnchorBottomCentre(y, w, h), GridAnchorBottomCentre(y, w, h), {860, 960}, {860, 950}},
        {"bottom-right", ScreenAnchorBottomRight(x, y, w, h), GridAnchorBottomRight(x, y, w, h), {1680, 960},
         {1660, 950}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.screen.x, c.screenWant.x);
        EXPECT_FLOAT_EQ(c.screen.y, c.screenWant.y);
        EXPECT_FLOAT_EQ(c.grid.x, c.gridWant.x);
        EXPECT_FLOAT_EQ(c.grid.y, c.gridWant.y);
    }
}

TEST(SignLayoutTest, SignsCentreAtTheMiddleAndTheShortLatinOnesSitHigher) {
    // The left edge is 960 less half the sign's width: 320 means 1280 wide, 448 means 1024 and 576
    // means 768.
    struct Case {
        std::uint32_t sign;
        float left, top;
    } cases[] = {{11, 960.0f - 640.0f, 788.0f}, {0, 448.0f, 711.0f}, {2, 448.0f, 731.0f},
                 {4, 576.0f, 747.0f},         {7, 448.0f, 788.0f}};
    for (const Case& c : cases) {
        CPrimSprt sprite;
        LayoutSign(sprite, c.sign);
        EXPECT_FLOAT_EQ(sprite.rect[0], c.left) << c.sign;
        EXPECT_FLOAT_EQ(sprite.rect[1], c.top) << c.sign;
        // The rectangle is set even without a texture, which lets the layout be tested on a hidden
        // sprite.
        EXPECT_TRUE(sprite.IsHidden()) << "no sheet loaded";
    }
}

} // namespace
