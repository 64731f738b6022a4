/*
 * Drives CMovieSubtitle with hand-built caption records and a text file in a test archive, and
 * pins down which cues Load picks, which one Update shows and what Draw queues. A cue number
 * doubles as a row number in the text file, so the record order in CaptionRecords and the row
 * order in CaptionTextFile have to agree. The fixture owns the singletons that hold the movie and
 * caption tables, so SetUp has to run before records can be read in. The display tests fill a
 * caption table, then call Open, then Load, and after that Update and Draw.
 */
#include "game/ui/MovieSubtitle.h"

#include "game/data/MusicFixData.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/TextDrawer.h"
#include "source/system/Settings.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One caption record: the window in the same clock that Update takes, the movie, and the version.
// In these tests version 0 goes with movie 5, version 1 with its variant 6, and versions 2 and -1
// with both.
struct Cap {
    std::uint32_t start, end;
    std::int16_t movie, version;
};

fixtures::Bytes CaptionRecords(const std::vector<Cap>& caps) {
    fixtures::ByteWriter w;
    // A record is 12 bytes (4 + 4 + 2 + 2) with no count written ahead of the list, so the order
    // and widths here must match what the caption tables read.
    for (const Cap& c : caps) w.U32(c.start).U32(c.end).I16(c.movie).I16(c.version);
    return w.Take();
}

// The caption text file: a container of one XL table, row r = text of caption r.
fixtures::Bytes CaptionTextFile(const std::vector<std::string>& rows) {
    // One string column. The strings are passed on as given, which is why the Korean test hands in
    // text already encoded in code page 949.
    fixtures::XlTableBuilder table({fixtures::kXlString});
    for (const std::string& row : rows) table.AddRow({row});
    fixtures::PackedContainerWriter container(0);
    container.Add(table.Build());
    return container.Build();
}

class MovieSubtitleTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        SetTextLanguage(kLanguageEnglish);
        CAllMovieFixData::Create();
        CAllMoviecapFixData::Create();
        CAllMoviecapEngFixData::Create();
        CPrimDrawList::Create();
        CTextDrawer::Create();
        // Movie 6 is movie 5 as the other protagonist sees it.
        fixtures::ByteWriter movies;
        // One 16-byte record that ties 6 to 5. Without it the first test could not expect Load(6)
        // to find the cues stored under movie 5.
        movies.I32(0).I16(5).I16(1).I16(6).I16(3).I16(0).I8(0).U8(100);
        ASSERT_TRUE(fixtures::ReadInto(*CAllMovieFixData::GetInstance(), movies.Take()));
    }
    void TearDown() override {
        // Torn down in the reverse order of SetUp, so the text drawer goes before the draw list
        // and the tables created ahead of it.
        CTextDrawer::Destroy();
        CPrimDrawList::Destroy();
        CAllMoviecapEngFixData::Destroy();
        CAllMoviecapFixData::Destroy();
        CAllMovieFixData::Destroy();
        // The language is a global setting. The Korean and the failure tests change it, so it is
        // put back for whichever test runs next.
        SetTextLanguage(kLanguageEnglish);
        ArchiveFixture::TearDown();
    }
    // Stores the text file under number 188 + language, then writes and opens the archive. It has
    // to run before Load, which reads the text from there. It returns void because ASSERT_TRUE can
    // be used only in such functions.
    void Open(std::uint32_t language, const fixtures::Bytes& file) {
        writer.SetRaw(188 + language, file);
        WriteArchive(writer);
        ASSERT_TRUE(OpenDataArchive());
    }
    static std::vector<std::int32_t> Cues(const CMovieSubtitle& s) {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < s.GetCueCount(); ++i) out.push_back(s.GetCue(i));
        return out;
    }

    fixtures::LinkDataWriter writer;
};

TEST_F(MovieSubtitleTest, TakesTheCuesOfTheBaseMovieThatAdmitTheVersion) {
    // Indices count the records that were kept. The one for movie 70 is refused and takes no
    // number, so the last record, with version -1, becomes cue 4 and not 5.
    ASSERT_TRUE(fixtures::ReadInto(*CAllMoviecapEngFixData::GetInstance(),
                                   CaptionRecords({{0, 10, 5, 0},
                                                   {0, 10, 5, 1},
                                                   {0, 10, 5, 2},
                                                   {0, 10, 7, 0},
                                                   {0, 10, 70, 0}, // refused at loading
                                                   {0, 10, 5, -1}})));
    Open(kLanguageEnglish, CaptionTextFile({"a"}));
    CMovieSubtitle s;
    ASSERT_TRUE(s.Load(5));
    EXPECT_EQ(Cues(s), (std::vector<std::int32_t>{0, 2, 4}));
    ASSERT_TRUE(s.Load(6)); // the variant: base 5, records not limited to the movie itself
    EXPECT_EQ(Cues(s), (std::vector<std::int32_t>{1, 2, 4}));
    ASSERT_TRUE(s.Load(7));
    EXPECT_EQ(Cues(s), (std::vector<std::int32_t>{3}));
    ASSERT_TRUE(s.Load(80)); // the text loads, no cues
    EXPECT_EQ(s.GetCueCount(), 0u);
    EXPECT_TRUE(s.IsTextLoaded());
}

TEST_F(MovieSubtitleTest, KeepsTheFirst128MatchingCues) {
    // Two records more than the 128 cues a subtitle keeps. The surplus is dropped while Load still
    // succeeds, and the last kept cue is record 127.
    std::vector<Cap> caps(130, Cap{0, 10, 9, 2});
    ASSERT_TRUE(fixtures::ReadInto(*CAllMoviecapEngFixData::GetInstance(), CaptionRecords(caps)));
    Open(kLanguageEnglish, CaptionTextFile({"a"}));
    CMovieSubtitle s;
    ASSERT_TRUE(s.Load(9));
    EXPECT_EQ(s.GetCueCount(), 128u);
    EXPECT_EQ(s.GetCue(127), 127);
}

TEST_F(MovieSubtitleTest, ShowsTheCaptionWhoseWindowHoldsTheTime) {
    // The first two windows overlap from 100 to 120, which sets up the case where two cues hold at
    // time 110.
    ASSERT_TRUE(fixtures::ReadInto(*CAllMoviecapEngFixData::GetInstance(),
                                   CaptionRecords({{60, 120, 5, 2}, {100, 200, 5, 2}, {300, 400, 5, 2}})));
    Open(kLanguageEnglish, CaptionTextFile({"Hello", "A b", "one\ntwo"}));
    CMovieSubtitle s;
    ASSERT_TRUE(s.Load(5));
    struct Case {
        std::uint32_t time, advance;
        std::int32_t row;
        std::uint32_t glyphs;
    } cases[] = {
        {10, 1, -1, 0},  // before every caption
        {60, 1, 0, 5},   // 60 > 60 - 1
        {60, 0, -1, 0},  // not yet without an advance
        {110, 1, 0, 5},  // both hold: the earlier cue wins
        {150, 1, 1, 3},  // the drawer lays the space out as a sprite too
        {250, 1, -1, 0}, // between captions
        {290, 20, 2, 6}, // the advance reaches the start
    };
    for (const Case& c : cases) {
        // A cue starts once time > start - advance. At time 290 with advance 20, 290 > 300 - 20 =
        // 280 holds, so cue 2 is already up. At time 60 with advance 0, 60 > 60 fails and nothing
        // shows.
        s.Update(c.time, c.advance);
        EXPECT_EQ(s.GetShownRow(), c.row) << c.time;
        EXPECT_EQ(s.GetGlyphCount(), c.glyphs) << c.time;
        EXPECT_EQ(s.GetState(), c.row < 0 ? CMovieSubtitle::kHidden : CMovieSubtitle::kShown) << c.time;
    }
    // Two lines grow upwards around line 930; Latin-script captions are centred on 960.
    EXPECT_FLOAT_EQ(s.GetBlockX(), 960.0f);
    // One line sits at 930, as the Korean test shows; the second line moves the block up by 24,
    // hence 906. The values come from the last case of the loop, which left "one\ntwo" showing.
    EXPECT_FLOAT_EQ(s.GetBlockY(), 906.0f);

    CPrimDrawList* list = CPrimDrawList::Get();
    list->SetDefaultLayer(1);
    s.Draw();
    EXPECT_EQ(list->GetQueued(1), 1u) << "the six glyph sprites as one block";
    // Time 250 falls between the window ending at 200 and the one starting at 300, so the caption
    // is hidden and the queue count must stay at 1.
    s.Update(250, 1);
    s.Draw();
    EXPECT_EQ(list->GetQueued(1), 1u); // nothing shown, nothing added
}

TEST_F(MovieSubtitleTest, KoreanNeverGoesBackToAnEarlierCueAndCentresByWidth) {
    SetTextLanguage(kLanguageKorean);
    // The drawer keeps the language it was created in.
    CTextDrawer::Destroy();
    CTextDrawer::Create();
    ASSERT_TRUE(fixtures::ReadInto(*CAllMoviecapFixData::GetInstance(),
                                   CaptionRecords({{60, 120, 5, 2}, {100, 200, 5, 2}})));
    // The English table holds nothing for movie 5: Korean must not read it.
    ASSERT_TRUE(fixtures::ReadInto(*CAllMoviecapEngFixData::GetInstance(), CaptionRecords({{0, 999, 1, 2}})));
    Open(kLanguageKorean, CaptionTextFile({"\xB0\xA1\xB0\xA1", ""}));
    CMovieSubtitle s;
    ASSERT_TRUE(s.Load(5));
    s.Update(70, 1);
    EXPECT_EQ(s.GetShownRow(), 0);
    EXPECT_EQ(s.GetGlyphCount(), 2u);
    // Two Korean glyphs measure 96 together, so the block starts at (1920 - 96) / 2 = 912. Here X
    // is the left edge, whereas the English test expects the centre, 960.
    EXPECT_FLOAT_EQ(s.GetBlockX(), (1920.0f - 96.0f) / 2.0f);
    EXPECT_FLOAT_EQ(s.GetBlockY(), 930.0f);
    s.Update(150, 1);
    EXPECT_EQ(s.GetShownRow(), 1);
    // A row without text is shown with no glyphs.
    EXPECT_EQ(s.GetState(), CMovieSubtitle::kShown);
    EXPECT_EQ(s.GetGlyphCount(), 0u);
    // Time 70 lies in cue 0's window again, but cue 1 has already been reached, so the search does
    // not return to it and the caption is hidden.
    s.Update(70, 1);
    EXPECT_EQ(s.GetShownRow(), -1);
}

TEST_F(MovieSubtitleTest, LoadFailsWithoutASingleTableTextFile) {
    fixtures::PackedContainerWriter two(0);
    two.Add(fixtures::XlTableBuilder({fixtures::kXlString}).AddRow({"x"}).Build());
    two.Add(fixtures::Bytes{1, 2, 3});
    writer.SetRaw(188 + kLanguageFrench, CaptionTextFile({"x"}));
    // File 188 is the English one, as kLanguageEnglish adds nothing to the base number, and SetUp
    // left English selected for the first Load.
    writer.SetRaw(188, two.Build());
    writer.SetRaw(188 + kLanguageGerman, fixtures::Bytes{'X', 'L', 0, 0});
    WriteArchive(writer);
    ASSERT_TRUE(OpenDataArchive());
    CMovieSubtitle s;
    EXPECT_FALSE(s.Load(5)); // two items
    EXPECT_FALSE(s.IsTextLoaded());
    EXPECT_STREQ(s.GetCaptionText(0), "");
    SetTextLanguage(kLanguageGerman);
    EXPECT_FALSE(s.Load(5)); // not a container of one table
    SetTextLanguage(kLanguageItalian);
    EXPECT_FALSE(s.Load(5)); // no file
    // The same object is loaded again after three failures, so a refused file must not keep a
    // later Load from working. A row past the table's end, such as row 1 here, reads as an empty
    // string.
    SetTextLanguage(kLanguageFrench);
    ASSERT_TRUE(s.Load(5));
    EXPECT_STREQ(s.GetCaptionText(0), "x");
    EXPECT_STREQ(s.GetCaptionText(1), "");
    s.Term();
    EXPECT_STREQ(s.GetCaptionText(0), "");
}

} // namespace
