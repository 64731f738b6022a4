// The menus' sheets: the generator's layouts against the game's tables, every file the
// generator writes read back through the texture reader at its planned sizes, the
// portrait lookup by actor and the commendation icon table.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/TextureContext.h"
#include "game/data/CharacterFixData.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/menu/MovieSelect.h"
#include "game/ui/hud/SignSheet.h"
#include "game/ui/prim/UIServices.h"
#include "game/main/DataArchive.h"
#include "source/system/SystemHeap.h"
#include "tests/game/ui/PrimFixture.h"
#include "tests/game/ui/QueryFixture.h"
#include "tests/game/ui/SheetLayoutCheck.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MenuSheetWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Holds three descriptions of the menu sheets to each other: the generator's text layouts, the
// game's sprite tables and the files the generator writes. The table tests read a layout through
// ReadMenuLayout and compare it with the table, then pin some cells to fixed numbers. The actor
// tests look portraits up through records they add themselves. The file test writes the sheets
// into an archive and reads their texture headers back, and the last test looks at the pixels
// before they become a file. A layout that cannot be read is reported here but still returned, so
// the calling test goes on with it.
datagen::SheetLayout ReadMenuLayout(const char* name) {
    datagen::SheetLayout layout;
    std::string error;
    EXPECT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/" + name, false, &layout, error))
        << error;
    return layout;
}

TEST(MenuSheetTablesTest, TheGeneratorsLayoutsMatchTheGamesTables) {
    ExpectLayoutMatches(ReadMenuLayout("menu_parts.txt"), MenuPartsSpriteTable(), kMenuPartsSpriteCount);
    ExpectLayoutMatches(ReadMenuLayout("letter.txt"), LetterSpriteTable(), kLetterSpriteCount);
    ExpectLayoutMatches(ReadMenuLayout("portraits.txt"), PortraitSpriteTable(), kPortraitCount);
    ExpectLayoutMatches(ReadMenuLayout("commendation_icons.txt"), CommendationIconSpriteTable(), kCommendationIconCount);
    ExpectLayoutMatches(ReadMenuLayout("diary.txt"), DiarySpriteTable(), kDiarySpriteCount);
    ExpectLayoutMatches(ReadMenuLayout("accessory_pictures.txt"), AccessoryPictureSpriteTable(), kAccessoryPictureCount);
    ExpectLayoutMatches(ReadMenuLayout("guard_pictures.txt"), GuardPictureSpriteTable(), kGuardPictureCount);
    ExpectLayoutMatches(ReadMenuLayout("small_pictures.txt"), SmallPictureSpriteTable(), kSmallPictureCount);
    // The thumbnails come one by one from a function, so they are gathered into an array that can
    // be compared like the other tables.
    SpriteDef thumbnails[41];
    for (std::int32_t c = 0; c < 41; ++c) ASSERT_TRUE(GetMovieThumbnailDef(c, &thumbnails[c]));
    // 41 is the first index past the end. Entry 0 is lent as the output, and the comparison that
    // follows would notice if the refused call had overwritten it.
    EXPECT_FALSE(GetMovieThumbnailDef(41, &thumbnails[0]));
    ExpectLayoutMatches(ReadMenuLayout("theater_thumbnails.txt"), thumbnails, 41);
    ExpectLayoutMatches(ReadMenuLayout("signs.txt"), SignSpriteTable(), kSignCount);
    ExpectLayoutMatches(ReadMenuLayout("result.txt"), ResultSheetSpriteTable(), kResultSpriteCount);
    // Fixed numbers, because the comparisons above would still pass if a layout and its table were
    // changed together.
    EXPECT_EQ(GetResultGoldIconSprite().x, 1800);
    EXPECT_EQ(ResultSheetSpriteTable()[0].w, 1080) << "the background";
    EXPECT_EQ(ResultSheetSpriteTable()[5].y, 72) << "page 3's header";
}

TEST(MenuSheetTablesTest, NamedCellsHaveTheSizesTheirUsersDrawThemAt) {
    struct Case {
        const SpriteDef& def;
        // The cell's size comes first, then the size of the texture it lies on. Letter cell 0 is
        // on a 1024 x 1024 texture and cells 1 to 3 on a 1024 x 512 one, since that sheet has two
        // textures.
        std::uint16_t w, h, sheetW, sheetH;
    } cases[] = {
        {GetMenuPartsSprite(2), 48, 48, 1024, 512},   {GetMenuPartsSprite(5), 96, 96, 1024, 512},
        {GetMenuPartsSprite(6), 96, 96, 1024, 512},   {GetMenuPartsSprite(11), 72, 60, 1024, 512},
        {GetMenuPartsSprite(23), 384, 96, 1024, 512}, {GetMenuPartsSprite(27), 96, 60, 1024, 512},
        {GetLetterSprite(0), 960, 624, 1024, 1024},   {GetLetterSprite(1), 408, 408, 1024, 512},
        {GetLetterSprite(2), 384, 456, 1024, 512},    {GetLetterSprite(3), 60, 60, 1024, 512},
        {GetPortraitSprite(36), 288, 288, 2048, 2048}, {GetDiarySprite(11), 492, 120, 1024, 512},
        {GetDiarySprite(14), 360, 72, 1024, 512},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.def.w, c.w) << c.def.cell;
        EXPECT_EQ(c.def.h, c.h) << c.def.cell;
        EXPECT_EQ(c.def.sheetWidth, c.sheetW) << c.def.cell;
        EXPECT_EQ(c.def.sheetHeight, c.sheetH) << c.def.cell;
    }
    // The paper is texture 0 at the origin; the stamp sits at (384, 0) of texture 1.
    EXPECT_EQ(GetLetterSprite(0).textureIndex, 0);
    EXPECT_EQ(GetLetterSprite(1).textureIndex, 1);
    EXPECT_EQ(GetLetterSprite(1).x, 384);
    // Seven portraits to a row: portrait 7 starts the second.
    EXPECT_EQ(GetPortraitSprite(7).x, 0);
    // Seven portraits of 288 take 2016 of the 2048 pixels in a row; an eighth would need 2304.
    EXPECT_EQ(GetPortraitSprite(7).y, 288);
}

TEST(MenuSheetTablesTest, CommendationIconsFollowTheTableAndOthersHaveNone) {
    struct Case {
        std::int32_t base, icon;
    } cases[] = {{0, 0},   {9, 9},    {10, -1}, {11, 10},  {16, 12}, {17, -1}, {72, 59},  {73, -1}, {74, 74},
                 {75, 60}, {78, 42},  {81, 32}, {93, 74},  {94, -1}, {102, 82}, {103, -1}, {108, 73}, {112, 54},
                 {113, -1}, {-1, -1}};
    // The icon cannot be worked out from the base number. 9 gives 9 but 11 gives 10, some numbers
    // in between have none, and 74 and 93 share icon 74. The pairs around each gap guard against a
    // table shifted by one.
    for (const Case& c : cases) EXPECT_EQ(GetCommendationIcon(c.base), c.icon) << c.base;
}

class ActorFaceTest : public ArchiveFixture {
protected:
    void TearDown() override {
        // The records sit in a global table, so they are destroyed here to keep them out of the
        // next test.
        CAllActorFixData::Destroy();
        ArchiveFixture::TearDown();
    }
    static void AddActor(std::int16_t id, std::int16_t kind) {
        CActorFixData a;
        // Gives the fields not set below a defined value before the record is stored.
        a.Reset();
        a.id = id;
        a.familyId = 0;
        // The portrait kind goes into the icon field. The family is 0 for each actor, so the
        // differing cells expected below cannot come from it.
        a.icon = kind;
        querytest::AddFixtureRecord<CAllActorFixData>(a);
    }
};

TEST_F(ActorFaceTest, PortraitKindsSkipEighteenAndStopAtThirtySeven) {
    struct Case {
        std::int16_t actor, kind;
        // Kinds below 18 keep their number and kinds 19 to 37 move down by one, closing the gap
        // left by 18: 19 gives cell 18 and 37 gives cell 36. 18 itself, 38 and -1 have no
        // portrait.
        std::int32_t cell; // -1: none
    } cases[] = {{0, 0, 0}, {1, 17, 17}, {2, 18, -1}, {3, 19, 18}, {4, 37, 36}, {5, 38, -1}, {6, -1, -1}};
    // All records are added before the first lookup, so each actor is found among the others and
    // not as the sole entry.
    for (const Case& c : cases) AddActor(c.actor, c.kind);
    for (const Case& c : cases) {
        const SpriteDef* def = GetActorFaceSprite(c.actor);
        if (c.cell < 0) {
            EXPECT_EQ(def, nullptr) << c.actor;
        } else {
            ASSERT_NE(def, nullptr) << c.actor;
            EXPECT_EQ(def->cell, c.cell) << c.actor;
        }
    }
    EXPECT_EQ(GetActorFaceSprite(7), nullptr) << "no record";
    EXPECT_EQ(GetActorFaceSprite(-1), nullptr);
    EXPECT_EQ(GetActorFaceSprite(100), nullptr);
}

class MenuSheetFileTest : public PrimFixture {};

TEST_F(MenuSheetFileTest, EveryGeneratedSheetReadsBackAtItsPlannedSizes) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteMenuSheets(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
    CloseDataArchive();
    WriteArchive(sink.Archive());
    ASSERT_TRUE(OpenDataArchive());
    struct Sheet {
        // Each row is a run of file ids that share one shape: first 5597 with 7 files covers 5597
        // to 5603, and the next run starts at 5604. Width and height are those of texture 0.
        std::uint32_t first, files, textures, width, height;
    } sheets[] = {{5597, 7, 1, 1024, 512}, {5604, 7, 2, 1024, 1024}, {5647, 1, 1, 2048, 2048},
                  {5648, 1, 1, 2048, 1024}, {5670, 7, 1, 2048, 1024}, {5663, 7, 1, 2048, 1024},
                  {5651, 1, 4, 1024, 1024}, {5652, 1, 1, 1024, 512},
                  {5653, 1, 3, 1024, 512}, {7007, 1, 1, 2048, 1024}, {5654, 2, 1, 2048, 2048}};
    for (const Sheet& s : sheets) {
        for (std::uint32_t f = 0; f < s.files; ++f) {
            const std::int32_t id = static_cast<std::int32_t>(s.first + f);
            // The read returns a bare pointer, so the length the stream needs is asked for
            // separately.
            const std::uint32_t size = GetArchiveFileSize(id);
            void* bytes = ReadArchiveFile(id, nullptr, 0, 0, nullptr);
            ASSERT_NE(bytes, nullptr) << id;
            // The reader's header pass: every texture header checked against the file.
            fzgl::CByteArrayInputStream stream;
            ASSERT_TRUE(stream.Attach(bytes, 0, size));
            TextureList* list = nullptr;
            gfx->CreateTextureHeadersFromStream(&list, &stream);
            stream.Close();
            // The buffer belongs to the caller. It is freed after the stream is closed, and what
            // follows looks at the header values kept in the list.
            SystemHeapFree(bytes);
            ASSERT_NE(list, nullptr) << id;
            EXPECT_EQ(list->m_count, s.textures) << id;
            const fzgl::S_TEXTURE_BINDING* first = list->Slot(0);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->m_width, s.width) << id;
            EXPECT_EQ(first->m_height, s.height) << id;
            // In this table two textures means the letter sheet, whose second is 512 high while
            // its row gives 1024 for the first. For the sheets with three or four textures, the
            // sizes of the later ones are not compared.
            if (s.textures == 2) {
                ASSERT_NE(list->Slot(1), nullptr);
                EXPECT_EQ(list->Slot(1)->m_height, 512) << "the letter's second texture";
            }
            // A new list is made for each file, so its reference is given back before the next one
            // is read.
            fzgl::ReleaseRefLocked(list);
        }
    }
    // The menu parts sheet loads whole through the program's loader.
    TextureList* parts = LoadTextureById(5597);
    ASSERT_NE(parts, nullptr);
    Flush();
    ReleaseTexture(&parts);
    Flush();
}

TEST(MenuSheetPixelsTest, EveryCellIsOneFlatColourOfItsOwn) {
    const datagen::SheetLayout layout = ReadMenuLayout("menu_parts.txt");
    const std::vector<std::uint8_t> pixels = datagen::MenuSheetPixels(layout, 0, 0);
    // Four bytes to a pixel. The size is asserted first because the offsets below index straight
    // into this buffer.
    ASSERT_EQ(pixels.size(), 1024u * 512u * 4u);
    std::set<std::uint32_t> seen;
    for (std::uint32_t n = 0; n < kMenuPartsSpriteCount; ++n) {
        const SpriteDef& d = GetMenuPartsSprite(n);
        // The byte offset is (row x 1024 + column) x 4. A 48 x 48 cell at the origin would have
        // its centre at row 24, column 24: (24 x 1024 + 24) x 4 = 98400.
        const std::uint8_t* centre = &pixels[((d.y + d.h / 2u) * 1024u + d.x + d.w / 2u) * 4u];
        const std::uint8_t* corner = &pixels[(d.y * 1024u + d.x) * 4u];
        EXPECT_EQ(centre[3], 255) << n;
        // Two samples stand for the whole cell: its centre and its top-left pixel must agree in
        // all four bytes.
        EXPECT_EQ(std::memcmp(centre, corner, 4), 0) << n;
        // Packs red, green and blue into one number; alpha is left out, having been checked as 255
        // above. The insert reports false when an earlier cell already has that colour, so two
        // cells that look alike fail here with the later one's number.
        EXPECT_TRUE(seen.insert(centre[0] | centre[1] << 8 | centre[2] << 16).second) << n;
    }
}

} // namespace
