// The name keyboards on scripted pad bits: the Latin pages and control column, the
// Korean and Traditional Chinese mode list, grids and candidate lists, and the default
// names cut to what the name holds.
#include "ListFixture.h"

#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/flow/NameCandidates.h"
#include "game/ui/flow/NameEntryGrids.h"
#include "game/ui/flow/NameEntryKeyboard.h"
#include "game/ui/text/GlyphTables.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/FrameStep.h"
#include "platform/TextCodePage.h"
#include "source/system/Settings.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TextSetWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Sounds = std::vector<std::uint32_t>;
using NameKb = CNameEntryKeyboard;

// Pad bits as HandleInput reads them from PadBits. A bit may arrive as pressed, as repeated or as
// both, and the movement rules differ between the two.
constexpr std::uint32_t kNameUp = 0x10, kNameRight = 0x20, kNameDown = 0x40, kNameLeft = 0x80;
constexpr std::uint32_t kNameDecide = 0x400000, kNameCancel = 0x200000, kNameDelete = 0x800000, kNameStart = 0x8;

// Holds the sound ids played since the last TakeSounds. It is reached through a function because
// the observer lambda captures nothing and so cannot carry a vector of its own.
Sounds& NameSounds() {
    static Sounds s;
    return s;
}

// Scripts a keyboard by handing it pad bits directly, without the pad manager. The sound log, the
// text set, the candidate table and the language are shared by the whole process, so SetUp and
// TearDown both put them in order.
class NameEntryTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        NameSounds().clear();
        SetFixedSoundObserver([](std::uint32_t id) { NameSounds().push_back(id); });
        ResetChineseNameCandidates();
    }
    void TearDown() override {
        // The observer is taken off first, so sounds played during the rest of the teardown no
        // longer reach the log.
        SetFixedSoundObserver(nullptr);
        GameTextSet().Unload();
        ResetChineseNameCandidates();
        SetTextLanguage(kLanguageEnglish);
        ArchiveFixture::TearDown();
    }

    // A fresh press sets both pressed and repeated, while Hold sets repeated alone. The scroll bar
    // is updated after the input because the tests read its fields straight away.
    static void Press(NameKb& kb, std::uint32_t bits) {
        NameKb::PadBits b;
        b.pressed = b.repeated = bits;
        kb.HandleInput(b);
        kb.UpdateScrollBar();
    }
    static void Hold(NameKb& kb, std::uint32_t bits) {
        NameKb::PadBits b;
        b.repeated = bits;
        kb.HandleInput(b);
        kb.UpdateScrollBar();
    }
    static void Presses(NameKb& kb, std::uint32_t bits, int n) {
        for (int i = 0; i < n; ++i) Press(kb, bits);
    }
    // Returns the log and clears it, so an expectation covers the sounds since the previous call.
    // Calling it without using the result just discards what the setup steps played.
    static Sounds TakeSounds() {
        Sounds s = NameSounds();
        NameSounds().clear();
        return s;
    }

    // The archive holds the text set of these default names and prompts (every
    // language's file, given as UTF-8) and, when given, file 6998.
    void UseTexts(std::uint32_t language, const std::string& first, const std::string& second,
                  const std::vector<std::uint8_t>* candidates = nullptr) {
        // The text set and the candidate table keep what they loaded, so they are dropped along
        // with the old archive. Otherwise a second call in the same test could still see the
        // earlier names.
        GameTextSet().Unload();
        CloseDataArchive();
        ResetChineseNameCandidates();
        // The results are ignored because a test that calls UseTexts in a loop finds the
        // directories already there from the first round.
        mkdir((root_ + "/src").c_str(), 0777);
        mkdir((root_ + "/src/text").c_str(), 0777);
        // Rows 0 and 11 are the two default names, and 3088 and 3096 the two prompts.
        // BeginEntry(true, true) shows "P1" and the first name, BeginEntry(false, false) shows
        // "P2".
        const std::string rows = "main\t0\t" + first + "\nmain\t11\t" + second + "\nmain\t3088\tP1\nmain\t3096\tP2\n";
        // The other languages get plain names of their own (every language takes
        // English's cells where it gives none, and not every name converts).
        const char* own = language == kLanguageKorean               ? "korean.txt"
                          : language == kLanguageTraditionalChinese ? "chinese_traditional.txt"
                                                                    : "english.txt";
        for (const char* f : {"english.txt", "french.txt", "german.txt", "italian.txt", "spanish.txt", "korean.txt",
                              "chinese_traditional.txt"})
            Put(std::string("src/text/") + f, std::strcmp(f, own) == 0 ? rows : std::string("main\t0\tA\nmain\t11\tB\n"));
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteTextSet(root_ + "/src", 0, sink)) << sink.Error();
        fixtures::LinkDataWriter archive = sink.Archive();
        // The candidate file goes in before the archive is written. When none is given, the
        // Chinese table has no file to load from.
        if (candidates != nullptr) archive.SetRaw(kChineseNameCandidatesFileId, *candidates);
        WriteArchive(archive);
        ASSERT_TRUE(OpenDataArchive());
        SetTextLanguage(language);
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
    }

    static void ExpectCursor(const NameKb& kb, std::int32_t page, std::int32_t row, std::int32_t column) {
        EXPECT_EQ(kb.page, page);
        EXPECT_EQ(kb.row, row);
        EXPECT_EQ(kb.column, column);
    }
};

// ---- Latin ------------------------------------------------------------------------

TEST_F(NameEntryTest, LatinCursorMovesSkipHolesAndHeldPressesStopAtTheEdges) {
    SetTextLanguage(kLanguageEnglish);
    struct Case {
        std::int32_t page, row, column;
        std::uint32_t bit;
        bool held;
        std::int32_t toPage, toRow, toColumn;
    } const cases[] = {
        {3, 5, 3, kNameRight, true, 3, 5, 3},  // page 3's lower rows: a held right stays
        {3, 5, 3, kNameRight, false, 0, 5, 0}, // a fresh one goes to page 0
        {3, 1, 3, kNameRight, true, 4, 1, 0},  // the upper rows go on to the control column
        {4, 0, 0, kNameRight, true, 4, 0, 0},
        {4, 0, 0, kNameRight, false, 0, 0, 0},
        {0, 5, 3, kNameRight, false, 1, 5, 0}, // the hole ends the row
        {0, 0, 0, kNameLeft, true, 0, 0, 0},
        {0, 0, 0, kNameLeft, false, 4, 0, 0},
        {0, 3, 0, kNameLeft, false, 3, 3, 4},
        {0, 5, 0, kNameLeft, false, 3, 5, 3},  // column 3 where 4 is a hole
        {4, 1, 0, kNameLeft, true, 3, 1, 3},
        {2, 0, 0, kNameLeft, true, 1, 0, 4},
        {1, 0, 4, kNameDown, false, 1, 2, 4},  // past the hole in row 1
        {1, 3, 4, kNameDown, false, 1, 0, 4},  // rows 4 and 5 are holes: wraps
        {1, 3, 4, kNameDown, true, 1, 3, 4},   // held: stops at the last filled cell
        {1, 0, 4, kNameUp, false, 1, 3, 4},
        {1, 0, 4, kNameUp, true, 1, 0, 4},
        {1, 2, 4, kNameUp, true, 1, 0, 4},
        {0, 5, 0, kNameDown, true, 0, 5, 0},
        {0, 5, 0, kNameDown, false, 0, 0, 0},
        {0, 0, 2, kNameUp, false, 0, 5, 2},
        {4, 1, 0, kNameDown, false, 4, 0, 0},
        {4, 1, 0, kNameDown, true, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "," << c.row << "," << c.column << " bit " << c.bit << " held "
                                        << c.held);
        // A new keyboard for each case, placed directly on the starting cell, so that no case
        // depends on the one before. Pages 0 to 3 have 6 rows of 5 cells; page 4 is the control
        // column, with rows 0 and 1.
        NameKb kb;
        kb.page = c.page, kb.row = c.row, kb.column = c.column;
        // Clears the log here so that the check below sees this move alone.
        TakeSounds();
        if (c.held) {
            Hold(kb, c.bit);
        } else {
            Press(kb, c.bit);
        }
        ExpectCursor(kb, c.toPage, c.toRow, c.toColumn);
        const bool moved = c.page != c.toPage || c.row != c.toRow || c.column != c.toColumn;
        // Sounds{0} is a list with one entry, id 0, and not an empty list. A press that leaves the
        // cursor where it was has to stay silent.
        EXPECT_EQ(TakeSounds(), moved ? Sounds{0} : Sounds{});
    }
}

TEST_F(NameEntryTest, NoMoveEverReachesAHoleAndEveryCellIsReachable) {
    SetTextLanguage(kLanguageEnglish);
    // Every position reached from the first cell by every fresh or held direction.
    std::vector<std::int32_t> todo{0};
    // One flag per position, numbered page * 30 + row * 5 + column. Page 3, row 1, column 3 is 98;
    // going back, 98 / 30 = 3, 98 % 30 / 5 = 1 and 98 % 5 = 3.
    bool seen[5 * 30] = {};
    seen[0] = true;
    std::uint32_t reached = 1;
    // Walks the positions from a stack. A position is pushed the first time it is seen and not
    // again, so the loop ends after at most 150 rounds.
    while (!todo.empty()) {
        const std::int32_t at = todo.back();
        todo.pop_back();
        for (std::uint32_t bit : {kNameUp, kNameDown, kNameLeft, kNameRight}) {
            for (bool held : {false, true}) {
                // Starts from the same position for each direction and kind of press, so one move
                // is tested at a time and not a chain of them.
                NameKb kb;
                kb.page = at / 30, kb.row = at % 30 / 5, kb.column = at % 5;
                if (held) {
                    Hold(kb, bit);
                } else {
                    Press(kb, bit);
                }
                if (kb.page < 4) {
                    // An ASSERT and not an EXPECT, because going on from a hole would fill the
                    // walk with further false positions.
                    ASSERT_NE(LatinKeyboardCell(kb.page, kb.row, kb.column), nullptr)
                        << kb.page << "," << kb.row << "," << kb.column << " from " << at;
                } else {
                    ASSERT_TRUE(kb.column == 0 && kb.row >= 0 && kb.row < 2);
                }
                const std::int32_t id = kb.page * 30 + kb.row * 5 + kb.column;
                if (!seen[id]) {
                    seen[id] = true;
                    ++reached;
                    todo.push_back(id);
                }
            }
        }
    }
    // 4 x 30 cells less the 7 holes, and the two control keys.
    EXPECT_EQ(reached, 120u - 7u + 2u);
}

TEST_F(NameEntryTest, TheTenthCharacterJumpsToConfirmAndATypedOneReplacesIt) {
    UseTexts(kLanguageEnglish, "", "");
    NameKb kb;
    kb.BeginEntry(true, true);
    EXPECT_STREQ(kb.prompt, "P1");
    EXPECT_EQ(kb.length, 0);
    // The length is also the place where the next character goes, so after nine it is 9 and the
    // cursor is still on "A".
    Presses(kb, kNameDecide, 9);
    EXPECT_STREQ(kb.name, "AAAAAAAAA");
    EXPECT_EQ(kb.length, 9);
    ExpectCursor(kb, 0, 0, 0);
    // Fills place 9, the last one. The length cannot rise to 10, so the next character typed goes
    // to place 9 again and replaces this one, as the step below shows.
    Press(kb, kNameDecide);
    EXPECT_STREQ(kb.name, "AAAAAAAAAA");
    EXPECT_EQ(kb.length, 9) << "the tenth character leaves the length at 9";
    ExpectCursor(kb, 4, 1, 0);
    // Back onto page 3 ("ë") and typed: the tenth character is replaced.
    Press(kb, kNameLeft);
    ExpectCursor(kb, 3, 1, 3);
    TakeSounds();
    Press(kb, kNameDecide);
    EXPECT_STREQ(kb.name, "AAAAAAAAA\u00EB");
    EXPECT_EQ(kb.length, 9);
    ExpectCursor(kb, 4, 1, 0);
    EXPECT_EQ(TakeSounds(), Sounds{1});
    // The delete key takes the last character and the length follows the count.
    Press(kb, kNameUp);
    Press(kb, kNameDecide);
    EXPECT_STREQ(kb.name, "AAAAAAAAA");
    EXPECT_EQ(kb.length, 9);
    Press(kb, kNameDown);
    Press(kb, kNameDecide);
    EXPECT_EQ(kb.confirmed, 1);
    EXPECT_TRUE(kb.IsDone());
}

TEST_F(NameEntryTest, CancelsEmptyTheNameThenCancelAndAnEmptyConfirmIsRefused) {
    UseTexts(kLanguageEnglish, "", "");
    NameKb kb;
    kb.BeginEntry(false, false);
    EXPECT_STREQ(kb.prompt, "P2");
    Press(kb, kNameDecide);
    EXPECT_STREQ(kb.name, "A");
    TakeSounds();
    // The first cancel empties a name that holds something and goes no further. The second one, on
    // the empty name, sets cancelled.
    Press(kb, kNameCancel);
    EXPECT_STREQ(kb.name, "");
    EXPECT_EQ(kb.length, 0);
    EXPECT_EQ(kb.cancelled, 0);
    Press(kb, kNameStart); // the start button jumps to confirm
    ExpectCursor(kb, 4, 1, 0);
    Press(kb, kNameDecide);
    EXPECT_EQ(kb.confirmed, 0);
    Press(kb, kNameCancel);
    EXPECT_EQ(kb.cancelled, 1);
    // In order: the cancel that emptied the name, the jump to confirm, the refused confirm and the
    // final cancel.
    EXPECT_EQ(TakeSounds(), (Sounds{4, 0, 5, 4}));
    // Hidden, the keyboard takes no input.
    NameKb hidden;
    hidden.hidden = 1;
    Press(hidden, kNameDecide);
    EXPECT_STREQ(hidden.name, "");
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(NameEntryTest, TenThreeByteCharactersFillTheBufferExactly) {
    SetTextLanguage(kLanguageEnglish);
    NameKb kb;
    kb.page = 3, kb.row = 5, kb.column = 2; // ♥
    for (int i = 0; i < 10; ++i) {
        // The cursor is set again in each round so that every press types from the same cell,
        // whatever the one before did to the cursor.
        kb.page = 3, kb.row = 5, kb.column = 2;
        Press(kb, kNameDecide);
    }
    // Ten characters of three bytes take 30 bytes, so the terminator stands at name[30] and the
    // buffer needs at least 31.
    EXPECT_EQ(std::strlen(kb.name), 30u);
    EXPECT_EQ(kb.name[30], '\0');
    std::string expected;
    for (int i = 0; i < 10; ++i) expected += "\u2665";
    EXPECT_EQ(std::string(kb.name), expected);
    EXPECT_EQ(kb.length, 9);
}

TEST_F(NameEntryTest, LongDefaultNamesAreCutOnCharactersAndTheLengthClamped) {
    // The four long names are 40 bytes each: 20 x 2, 13 x 3 + 1, 10 x 4 and 40 x 1. They run into
    // different limits, some into the ten characters and one into the 30 bytes.
    std::string twenty2, thirteen3, ten4, ascii40;
    for (int i = 0; i < 20; ++i) twenty2 += "\u00C9";
    for (int i = 0; i < 13; ++i) thirteen3 += "\u2665";
    thirteen3 += "a";
    for (int i = 0; i < 10; ++i) ten4 += "\U0001F600";
    ascii40 = std::string(40, 'x');
    struct Case {
        std::string name;
        std::size_t bytes;
        std::int32_t length;
    } const cases[] = {
        {twenty2, 20, 9},   // ten characters of two bytes
        {thirteen3, 30, 9}, // ten of three
        {ten4, 28, 7},      // seven of four bytes fit the 30
        {ascii40, 10, 9},
        {"Ann", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseTexts(kLanguageEnglish, c.name, "Lysa");
        NameKb kb;
        kb.BeginEntry(true, true);
        // For the four-byte characters, seven take 28 bytes and an eighth would need 32, so the
        // cut comes at seven and not in the middle of a character. The length is then 7, below the
        // limit of 9.
        EXPECT_EQ(std::strlen(kb.name), c.bytes);
        EXPECT_EQ(std::string(kb.name), c.name.substr(0, c.bytes));
        EXPECT_EQ(kb.length, c.length);
        // Typing on stays inside the buffer: a character that does not fit is refused.
        for (int i = 0; i < 12; ++i) {
            // Types a three-byte character again and again. After the 28-byte name it would need
            // 31 bytes and is refused, whereas a name of ten two-byte characters has its last one
            // replaced: 18 + 3 = 21 bytes.
            kb.page = 3, kb.row = 5, kb.column = 2;
            Press(kb, kNameDecide);
            EXPECT_LE(std::strlen(kb.name), 30u);
        }
        // SetName has to cut in the same way as BeginEntry, and it starts from scratch whatever
        // was typed in between.
        kb.SetName(c.name.c_str());
        EXPECT_EQ(std::strlen(kb.name), c.bytes);
        EXPECT_EQ(kb.length, c.length);
    }
}

// ---- Korean -----------------------------------------------------------------------

TEST_F(NameEntryTest, KoreanSyllablesFallIntoTheNineteenConsonantGroups) {
    // The syllables of the glyph table, through code page 949, by their Unicode initial.
    const std::uint16_t* codes = glyphs::KoreanCodes();
    std::uint32_t counts[kKoreanCandidateGroups] = {};
    std::int32_t last = -1;
    // The codes ahead of kKoreanLeadingCodes are not syllables and are left out. The first
    // syllable is 0xB0A1, which is U+AC00 in Unicode.
    for (std::uint32_t i = kKoreanLeadingCodes; i < glyphs::kKoreanCodeCount; ++i) {
        const char bytes[3] = {static_cast<char>(codes[i] >> 8), static_cast<char>(codes[i] & 0xFF), 0};
        char16_t u[4] = {};
        ASSERT_EQ(plat::MultiByteToUtf16(plat::kCodePageKorean, bytes, u, 4), 1) << i;
        ASSERT_GE(u[0], 0xAC00);
        // Unicode orders Hangul syllables by initial, with 21 vowels x 28 finals = 588 syllables
        // to each. U+AE4C, for example, is 588 past U+AC00 and gives initial 1.
        const std::int32_t initial = (u[0] - 0xAC00) / 588;
        // Groups are stored as an offset and a size, which works only if the syllables of one
        // initial stand next to each other in the table.
        ASSERT_GE(initial, last) << "groups follow each other in code order";
        last = initial;
        ++counts[initial];
    }
    EXPECT_EQ(glyphs::kKoreanCodeCount - kKoreanLeadingCodes, 2350u);
    EXPECT_EQ(codes[kKoreanLeadingCodes], 0xB0A1);
    for (std::uint32_t g = 0; g < kKoreanCandidateGroups; ++g) EXPECT_EQ(counts[g], kKoreanGroupSizes[g]) << g;
    // Every code a grid shows is one the font page draws.
    for (std::uint32_t k = 0; k < name_grids::kKoreanSymbolCells; ++k) {
        const std::uint16_t c = name_grids::KoreanSymbols()[k];
        if (c != 0xFFFF && c != 0xA1A0) {
            // FindCode gives a negative result for a code the font does not have. Empty cells
            // (0xFFFF) and the blank (0xA1A0) are left out, since they are not looked up as
            // characters.
            EXPECT_GE(glyphs::FindCode(codes, glyphs::kKoreanCodeCount, c), 0) << k;
        }
        EXPECT_EQ(c == 0xFFFF, k >= 258) << k;
    }
    for (std::uint32_t k = 0; k < 120; ++k) {
        const std::uint16_t c = name_grids::KoreanConsonants()[k];
        if (c != 0xFFFF) {
            EXPECT_GE(glyphs::FindCode(codes, glyphs::kKoreanCodeCount, c), 0) << k;
        }
    }
}

TEST_F(NameEntryTest, TheFirstConsonantsCandidatesScrollAndWrapFromTheLastPage) {
    SetTextLanguage(kLanguageKorean);
    NameKb kb;
    ASSERT_EQ(kb.GetScript(), NameKb::Script::kKorean);
    EXPECT_EQ(kb.inputState, 0);
    Press(kb, kNameDecide); // Hangul
    // Korean input states run from 0, the mode list, through 1, the consonants, to 2, the
    // candidates of the consonant chosen.
    EXPECT_EQ(kb.inputState, 1);
    Press(kb, kNameDecide); // ㄱ
    ASSERT_EQ(kb.inputState, 2);
    EXPECT_EQ(kb.candidateOffset, 989u);
    EXPECT_EQ(kb.GetGridCellCount(), 171u);
    // 171 candidates at 20 to a row make 8 full rows and one of 11, so 9 in all. Six rows are
    // visible, which puts the furthest first row at 9 - 6 = 3.
    EXPECT_EQ(kb.GridRows(), 9);
    EXPECT_TRUE(kb.scrollBar.shown);
    EXPECT_EQ(kb.scrollBar.totalRows, 9u);
    // Room for 6 rows x 20 cells x 2 bytes = 240 bytes and the terminator.
    char grid[241];
    kb.BuildVisibleGrid(grid);
    EXPECT_EQ(static_cast<unsigned char>(grid[0]), 0xB0); // 가
    EXPECT_EQ(static_cast<unsigned char>(grid[1]), 0xA1);
    EXPECT_EQ(grid[240], '\0');
    // Held up on the first candidate stays; fresh goes to the last visible row of the
    // last page.
    TakeSounds();
    Hold(kb, kNameUp);
    EXPECT_EQ(kb.row, 0);
    EXPECT_EQ(kb.firstRow, 0);
    EXPECT_TRUE(TakeSounds().empty());
    // Row 5 of the view with firstRow 3 is list row 8, the last one. The scroll bar has to follow
    // to 3 as well.
    Press(kb, kNameUp);
    EXPECT_EQ(kb.firstRow, 3);
    EXPECT_EQ(kb.row, 5);
    EXPECT_EQ(kb.scrollBar.firstRow, 3u);
    EXPECT_EQ(TakeSounds(), Sounds{0});
    // The last row holds 11 cells: a column past them moves left onto the last one.
    kb.BuildVisibleGrid(grid);
    EXPECT_EQ(static_cast<unsigned char>(grid[(5 * 20 + 11) * 2]), 0xA1) << "a missing cell is the blank";
    EXPECT_EQ(static_cast<unsigned char>(grid[(5 * 20 + 11) * 2 + 1]), 0xA0);
    Hold(kb, kNameDown);
    EXPECT_EQ(kb.firstRow, 3) << "held down on the last row is refused";
    Press(kb, kNameDown);
    EXPECT_EQ(kb.firstRow, 0);
    EXPECT_EQ(kb.row, 0);
    // Down through the first page, then the list scrolls a row at a time.
    kb.column = 15;
    Presses(kb, kNameDown, 5);
    EXPECT_EQ(kb.row, 5);
    // At the bottom of the view, further presses scroll the list and leave the cursor on row 5.
    // After two, the view covers list rows 2 to 7, all of them full, so the column stays at 15.
    Presses(kb, kNameDown, 2);
    EXPECT_EQ(kb.firstRow, 2);
    EXPECT_EQ(kb.column, 15);
    Press(kb, kNameDown);
    EXPECT_EQ(kb.firstRow, 3);
    EXPECT_EQ(kb.column, 10) << "row 8 holds candidates 160..170";
    Hold(kb, kNameDown);
    EXPECT_EQ(kb.firstRow, 3);
    Press(kb, kNameDown);
    EXPECT_EQ(kb.firstRow, 0);
    EXPECT_EQ(kb.row, 0);
    // Cancel goes back to the consonant, then to the mode list.
    Press(kb, kNameCancel);
    EXPECT_EQ(kb.inputState, 1);
    EXPECT_EQ(kb.row, 0);
    EXPECT_EQ(kb.column, 0);
    Press(kb, kNameCancel);
    EXPECT_EQ(kb.inputState, 0);
    EXPECT_FALSE(kb.scrollBar.shown);
}

TEST_F(NameEntryTest, EmptyConsonantRowsArePassedAndTheModeListWrapsOnlyFresh) {
    SetTextLanguage(kLanguageKorean);
    NameKb kb;
    Press(kb, kNameDecide);
    kb.row = 0, kb.column = 9; // ㅅ: row 1 has nine consonants
    Press(kb, kNameDown);
    EXPECT_EQ(kb.row, 1);
    // Row 1 ends at column 8, so coming down from column 9 the cursor moves left to the last
    // consonant there.
    EXPECT_EQ(kb.column, 8);
    Hold(kb, kNameDown);
    EXPECT_EQ(kb.row, 1) << "held, the empty rows end the move where it began";
    Press(kb, kNameDown);
    EXPECT_EQ(kb.row, 0) << "fresh, the empty rows are passed and the grid wraps";
    EXPECT_EQ(kb.column, 8);
    Press(kb, kNameRight);
    EXPECT_EQ(kb.column, 9);
    Press(kb, kNameRight);
    EXPECT_EQ(kb.column, 0) << "past the row's last consonant the move wraps round";
    // Opening ㅆ (row 1, column 0) opens group 10.
    kb.row = 1, kb.column = 0;
    Press(kb, kNameDecide);
    EXPECT_EQ(kb.candidateGroup, 10);
    // A group's offset is the 989 codes ahead of the syllables plus the sizes of the groups before
    // it. The ten sizes here add up to 1267, so group 10 starts at 2256.
    EXPECT_EQ(kb.candidateOffset, 989u + 171 + 120 + 141 + 128 + 86 + 127 + 129 + 129 + 73 + 163);
    Press(kb, kNameCancel);
    EXPECT_EQ(kb.row, 1);
    Press(kb, kNameCancel);
    // The mode list: a held press stops at either end, a fresh one wraps.
    Hold(kb, kNameUp);
    EXPECT_EQ(kb.mode, 0);
    Press(kb, kNameUp);
    EXPECT_EQ(kb.mode, 3);
    EXPECT_EQ(kb.GetGridCellCount(), 0u) << "confirm shows an empty grid";
    Hold(kb, kNameDown);
    EXPECT_EQ(kb.mode, 3);
    Press(kb, kNameDown);
    EXPECT_EQ(kb.mode, 0);
    // Mode 1 is the symbol grid with 260 cells. Modes 2 and 3, delete and confirm, have nothing to
    // pick from, so the cell count is 0 and there is no grid table.
    Press(kb, kNameDown);
    EXPECT_EQ(kb.GetGridCellCount(), 260u);
    Press(kb, kNameDown);
    EXPECT_EQ(kb.GetGridCellCount(), 0u);
    EXPECT_EQ(kb.GetGridTable(), nullptr);
}

TEST_F(NameEntryTest, ASeventhCharacterReplacesTheSixthAndDeleteClearsIt) {
    SetTextLanguage(kLanguageKorean);
    NameKb kb;
    Press(kb, kNameDecide);
    Press(kb, kNameDecide); // ㄱ's candidates
    const std::uint16_t* codes = glyphs::KoreanCodes() + 989;
    for (int i = 0; i < 6; ++i) {
        // Sets the whole cursor by hand in each round, so the six presses pick candidates 0 to 5
        // whatever state the last pick left.
        kb.inputState = 2, kb.row = 0, kb.column = i, kb.firstRow = 0;
        Press(kb, kNameDecide);
    }
    EXPECT_EQ(std::strlen(kb.name), 12u);
    EXPECT_EQ(kb.length, 5);
    EXPECT_EQ(kb.inputState, 0) << "the sixth character jumps to confirm";
    EXPECT_EQ(kb.mode, 3);
    // Goes back into the candidate list after the jump to confirm. Row 1, column 0 is candidate
    // 20, and it must land in bytes 10 and 11 while the fifth character, bytes 8 and 9, stays as
    // it was.
    kb.inputState = 2, kb.row = 1, kb.column = 0;
    Press(kb, kNameDecide);
    EXPECT_EQ(std::strlen(kb.name), 12u);
    EXPECT_EQ(static_cast<unsigned char>(kb.name[10]) << 8 | static_cast<unsigned char>(kb.name[11]), codes[20]);
    EXPECT_EQ(static_cast<unsigned char>(kb.name[8]) << 8 | static_cast<unsigned char>(kb.name[9]), codes[4]);
    TakeSounds();
    Press(kb, kNameDelete);
    EXPECT_EQ(std::strlen(kb.name), 10u);
    // Five characters are left after the first delete, so the length stays 5, which is now the
    // true count. It falls to 4 with the second delete.
    EXPECT_EQ(kb.length, 5);
    Press(kb, kNameDelete);
    EXPECT_EQ(std::strlen(kb.name), 8u);
    EXPECT_EQ(kb.length, 4);
    EXPECT_EQ(TakeSounds(), (Sounds{4, 4}));
    // The delete mode does the same; the confirm mode confirms.
    kb.inputState = 0, kb.mode = 2;
    Press(kb, kNameDecide);
    EXPECT_EQ(kb.length, 3);
    kb.mode = 3;
    Press(kb, kNameDecide);
    EXPECT_EQ(kb.confirmed, 1);
}

TEST_F(NameEntryTest, CancelInTheModeListCancelsWhateverTheNameHolds) {
    UseTexts(kLanguageKorean, "\uC544\uB80C\uB2E4", "\uB9AC\uC0AC"); // 아렌다, 리사
    NameKb kb;
    kb.BeginEntry(true, true);
    EXPECT_EQ(std::strlen(kb.name), 6u);
    EXPECT_EQ(kb.length, 3);
    // One cancel is enough here, and the name keeps its 6 bytes. The Latin keyboard would have
    // emptied the name first.
    Press(kb, kNameCancel);
    EXPECT_EQ(kb.cancelled, 1);
    EXPECT_EQ(std::strlen(kb.name), 6u);
    // An empty name is not confirmed.
    NameKb empty;
    empty.mode = 3;
    TakeSounds();
    Press(empty, kNameDecide);
    EXPECT_EQ(empty.confirmed, 0);
    EXPECT_EQ(TakeSounds(), Sounds{5});
}

TEST_F(NameEntryTest, AFortyByteWideDefaultNameIsCutToSixCharacters) {
    std::string forty;
    for (int i = 0; i < 20; ++i) forty += "\uAC00"; // 가, two bytes in code page 949
    UseTexts(kLanguageKorean, forty, forty);
    NameKb kb;
    kb.BeginEntry(false, false);
    // The 20 syllables are 40 bytes in code page 949. Six characters of two bytes are kept, and
    // the length is held at 5, the last place.
    EXPECT_EQ(std::strlen(kb.name), 12u);
    EXPECT_EQ(kb.length, 5);
    // State 3 is the Korean symbol grid. Its first cell is the full-width zero, 0xA3B0, which
    // replaces the sixth character, so the name stays at 12 bytes.
    kb.inputState = 3, kb.row = 0, kb.column = 0;
    Press(kb, kNameDecide); // writes the sixth character, inside the buffer
    EXPECT_EQ(std::strlen(kb.name), 12u);
    EXPECT_EQ(static_cast<unsigned char>(kb.name[10]), 0xA3); // ０
    EXPECT_EQ(static_cast<unsigned char>(kb.name[11]), 0xB0);
}

// ---- Traditional Chinese ------------------------------------------------------------

std::vector<std::uint8_t> CandidateFile(const std::vector<std::uint16_t>& sizes, std::uint16_t firstCode) {
    std::vector<std::uint8_t> out;
    auto put = [&out](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put(static_cast<std::uint32_t>(sizes.size()));
    std::uint32_t total = 0;
    for (std::uint16_t s : sizes) {
        put(s);
        total += s;
    }
    // Consecutive codes, the trail bytes Big5 leaves out passed over.
    std::uint32_t code = firstCode;
    // Trail bytes 0x7F to 0xA0 are passed over and nothing else is, so the run has to end within
    // the lead byte of firstCode. With 135 codes from 0xA440 it ends at 0xA4E8.
    for (std::uint32_t i = 0; i < total; ++i, ++code) {
        while ((code & 0xFF) > 0x7E && (code & 0xFF) < 0xA1) ++code;
        put(code);
    }
    return out;
}

TEST_F(NameEntryTest, ChineseGroupsUseTheTablesOwnSizes) {
    // Groups of different sizes, with zeros between them, show that offsets come from the file:
    // group 21 starts at 130 and group 22 at 130 + 3 = 133.
    std::vector<std::uint16_t> sizes(34, 0);
    sizes[0] = 130; // ㄅ
    sizes[21] = 3;  // ㄚ: three of five
    sizes[22] = 2;  // ㄛ
    const std::vector<std::uint8_t> file = CandidateFile(sizes, 0xA440);
    UseTexts(kLanguageTraditionalChinese, "\u4E9E\u502B", "\u8389\u838E", &file);
    NameKb kb;
    ASSERT_EQ(kb.GetScript(), NameKb::Script::kChinese);
    Press(kb, kNameDown); // 漢字: the initials
    Press(kb, kNameDecide);
    // In Chinese, mode 1 opens state 2, the grid of group symbols, and picking one opens state 3,
    // its candidates.
    ASSERT_EQ(kb.inputState, 2);
    EXPECT_EQ(kb.GetGridCode(0, 0, 0), 0xA374); // ㄅ
    EXPECT_EQ(kb.GetGridCode(1, 8, 0), 0xFFFF) << "ㄝ opens no group";
    EXPECT_EQ(kb.GetGridCode(1, 8, 0), 0xFFFF);
    kb.row = 1, kb.column = 5; // ㄚ
    Press(kb, kNameDecide);
    ASSERT_EQ(kb.inputState, 3);
    EXPECT_EQ(kb.candidateGroup, 21);
    EXPECT_EQ(kb.candidateOffset, 130u);
    EXPECT_EQ(kb.GetGridCellCount(), 3u);
    EXPECT_FALSE(kb.scrollBar.shown);
    // Three moves right from column 0 go 1, 2 and back to 0, so the press after them picks the
    // group's first candidate.
    Press(kb, kNameRight);
    Press(kb, kNameRight);
    Press(kb, kNameRight);
    EXPECT_EQ(kb.column, 0) << "three cells: the row wraps";
    Press(kb, kNameDecide);
    EXPECT_EQ(static_cast<unsigned char>(kb.name[0]) << 8 | static_cast<unsigned char>(kb.name[1]), 0xA4E4) << "the 131st: 63 codes of trail 0x40..0x7E, then 0xA4A1 + 67";
    Press(kb, kNameCancel);
    kb.row = 1, kb.column = 6; // ㄛ
    Press(kb, kNameDecide);
    EXPECT_EQ(kb.candidateOffset, 133u);
    Press(kb, kNameCancel);
    // A group the table leaves empty opens nothing.
    kb.row = 0, kb.column = 1; // ㄆ
    TakeSounds();
    // The state stays at 2 and the refusal sound plays, so the player is not taken into a list
    // with nothing to choose.
    Press(kb, kNameDecide);
    EXPECT_EQ(kb.inputState, 2);
    EXPECT_EQ(TakeSounds(), Sounds{5});
    // ㄅ's 130 scroll as 7 rows.
    kb.column = 0;
    Press(kb, kNameDecide);
    // 130 = 6 x 20 + 10, which takes a seventh row. That is one more than the view shows, so the
    // scroll bar appears.
    EXPECT_EQ(kb.GridRows(), 7);
    EXPECT_TRUE(kb.scrollBar.shown);
    // The Chinese grid's blank is the ideographic space; the symbols are 220 cells.
    Press(kb, kNameCancel);
    Press(kb, kNameCancel);
    Press(kb, kNameDown);
    EXPECT_EQ(kb.mode, 2);
    EXPECT_EQ(kb.GetGridCellCount(), 220u);
    Presses(kb, kNameDown, 2);
    EXPECT_EQ(kb.GetGridCellCount(), 0u);
    char grid[241];
    kb.BuildVisibleGrid(grid);
    EXPECT_EQ(static_cast<unsigned char>(grid[0]), 0xA1);
    EXPECT_EQ(static_cast<unsigned char>(grid[1]), 0x40);
}

TEST_F(NameEntryTest, DamagedCandidateFilesAreRefusedAndLeaveEveryGroupEmpty) {
    std::vector<std::uint16_t> sizes(34, 1);
    const std::vector<std::uint8_t> good = CandidateFile(sizes, 0xA440);
    std::uint16_t storage[kChineseCandidateCapacity];
    NameCandidateTable t;
    // The file that must be accepted comes first. It also leaves t with 34 codes, so the zero
    // counts checked below prove that a refusal clears the table.
    ASSERT_TRUE(ParseNameCandidates(good.data(), static_cast<std::uint32_t>(good.size()), storage,
                                    kChineseCandidateCapacity, &t));
    EXPECT_EQ(t.codeCount, 34u);
    // With one code in each group, the offset of a group equals its number.
    EXPECT_EQ(t.Offset(3), 3u);
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back(CandidateFile(std::vector<std::uint16_t>(33, 1), 0xA440)); // 33 groups
    std::vector<std::uint16_t> over(34, 0);
    over[22] = 3; // ㄛ holds at most 2
    bad.push_back(CandidateFile(over, 0xA440));
    bad.push_back(good);
    bad.back().push_back(0); // a stray byte
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 2)); // cut
    bad.push_back(CandidateFile(sizes, 0x4141)); // not Big5
    bad.push_back(good);
    // 2 bytes of count and 68 of sizes come before the codes. Byte 10 after them is the low byte
    // of code 5, so its trail changes from 0x45 to 0x80.
    bad.back()[2 + 68 + 10] = 0x80; // one trail byte Big5 leaves out
    bad.push_back({});
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(ParseNameCandidates(bad[i].data(), static_cast<std::uint32_t>(bad[i].size()), storage,
                                         kChineseCandidateCapacity, &t))
            << i;
        EXPECT_EQ(t.codeCount, 0u);
    }
    // The file with the oversized group goes through the archive this time. The loaded table still
    // reports 34 groups, so callers may ask for any group's size and get 0.
    UseTexts(kLanguageTraditionalChinese, "A", "B", &bad[1]);
    const NameCandidateTable& loaded = ChineseNameCandidates();
    EXPECT_EQ(loaded.groupCount, 34u);
    for (std::int32_t g = 0; g < 34; ++g) EXPECT_EQ(loaded.Size(g), 0u);
}

TEST_F(NameEntryTest, TheModeLabelsAndGridCodesAreTheirCharacters) {
    // The Bopomofo grid's corners and the Chinese groups' symbols, through code page 950.
    auto unicode = [](std::uint32_t cp, std::uint16_t code) {
        const char b[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
        char16_t u[4] = {};
        return plat::MultiByteToUtf16(cp, b, u, 4) == 1 ? u[0] : 0;
    };
    // The grids are 20 cells wide, so index 28 is row 1, column 8, and 85 is row 4, column 5.
    EXPECT_EQ(unicode(950, name_grids::ChineseBopomofo()[0]), u'\u3105');  // ㄅ
    EXPECT_EQ(unicode(950, name_grids::ChineseBopomofo()[7]), u'\u3129');  // ㄩ
    EXPECT_EQ(unicode(950, name_grids::ChineseBopomofo()[28]), u'\u311D'); // ㄝ
    EXPECT_EQ(unicode(950, name_grids::ChineseBopomofo()[85]), u'\u3126');  // ㄦ
    EXPECT_EQ(unicode(950, name_grids::ChineseBopomofo()[102]), u'\u3119'); // ㄙ
    // 34 symbols and the terminator. ㄝ is missing from the list, as it has no candidate group.
    const char16_t groups[35] = u"ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙㄚㄛㄜㄞㄠㄡㄢㄣㄤㄦㄧㄨㄩ";
    for (std::uint32_t g = 0; g < 34; ++g) EXPECT_EQ(unicode(950, name_grids::ChineseGroupSymbol(g)), groups[g]) << g;
    EXPECT_EQ(unicode(949, name_grids::KoreanConsonants()[0]), u'\u3131');  // ㄱ
    EXPECT_EQ(unicode(949, name_grids::KoreanConsonants()[28]), u'\u314E'); // ㅎ
    for (std::uint32_t k = 0; k < name_grids::kChineseSymbolCells; ++k) {
        const std::uint16_t c = name_grids::ChineseSymbols()[k];
        // The symbol grid has 220 cells, and the last three, 217 to 219, are empty. An empty cell
        // before them would be a hole the cursor rules do not expect.
        EXPECT_EQ(c == 0xFFFF, k >= 217) << k;
        if (c != 0xFFFF) {
            EXPECT_GE(glyphs::FindCode(glyphs::ChineseCodes(), glyphs::kChineseCodeCount, c), 0) << k;
        }
    }
}

} // namespace

// Through the pad manager: the first frame of a held key is a fresh press, its repeats
// are held presses.
namespace {

// Key and Step come from ListFixture and send key states through the pad manager, so here the
// manager decides which frames count as fresh and which as repeats.
class NameEntryPadTest : public ListFixture {};

TEST_F(NameEntryPadTest, AHeldKeyMovesOnceFreshThenStopsAtTheRowsEnd) {
    SetTextLanguage(kLanguageEnglish);
    CNameEntryKeyboard kb;
    kb.page = 3, kb.row = 5, kb.column = 2;
    Key(kRight, true);
    // Sixty frames are long enough for repeats to come. The first frame moves from column 2 to 3,
    // and the repeats must stop there, because column 4 of this row is a hole.
    for (int i = 0; i < 60; ++i) {
        Step();
        kb.Update();
    }
    EXPECT_EQ(kb.page, 3) << "the repeats stop at the last filled cell";
    EXPECT_EQ(kb.column, 3);
    // The release needs a frame of its own; without it the manager would see the key as still held
    // and the next press would not be fresh.
    Key(kRight, false);
    Step();
    kb.Update();
    Key(kRight, true);
    Step();
    kb.Update();
    EXPECT_EQ(kb.page, 0) << "a new press goes on to page 0";
    EXPECT_EQ(kb.column, 0);
    Key(kRight, false);
    Step();
    Key(kReturn, true);
    Step();
    kb.Update();
    Key(kReturn, false);
    // The cursor was on page 0, row 5, column 0, which is cell 25 counted from 0: the letter after
    // the 25 from A to Y.
    EXPECT_STREQ(kb.name, "Z");
}

} // namespace

namespace {

TEST_F(NameEntryPadTest, TheCellCursorPulsesByTheFrameStep) {
    SetTextLanguage(kLanguageEnglish);
    const float at[2] = {0.0f, 0.0f};
    // 128 x (1 - cos(pi p / 30)) x 0.99 / 2, p the counter folded to 0..30..0.
    struct Case {
        std::uint32_t step;
        int draws;
        std::uint8_t alpha;
    } const cases[] = {{1, 15, 63}, {1, 30, 126}, {1, 45, 63}, {1, 60, 0}, {3, 5, 63}, {2, 5, 31}};
    // The counter moves by the frame step on each draw, so 5 draws at step 3 reach 15 just as 15
    // draws at step 1 do. At p = 15 the formula gives 63.36 and at p = 10 it gives 31.68; the
    // fractions are dropped. A new keyboard starts the counter at 0.
    for (const Case& c : cases) {
        SetFrameStep(c.step);
        CNameEntryKeyboard kb;
        for (int i = 0; i < c.draws; ++i) kb.Draw(at);
        EXPECT_EQ(kb.cellCursor[1].colors[0].a, c.alpha) << c.step << " x " << c.draws;
        EXPECT_EQ(kb.cellCursor[1].BlendMode(), 1u);
    }
    // The frame step and the pulse switch are global, so the step goes back to 1 here and the
    // pulse is turned on again below, for the tests that follow.
    SetFrameStep(1);
    SetRowHighlightPulse(false);
    CNameEntryKeyboard still;
    for (int i = 0; i < 15; ++i) still.Draw(at);
    // With the pulse off the alpha is a steady 128, which the pulsing cursor does not reach: its
    // peak is 126.
    EXPECT_EQ(still.cellCursor[1].colors[0].a, 128);
    SetRowHighlightPulse(true);
    // The cursor covers the cell 8 pixels outside it; 80 wide on the control column.
    still.page = 4, still.row = 1;
    still.Draw(at);
    EXPECT_FLOAT_EQ(still.cellCursor[0].corners[0], 356.0f + 1096.0f - 8.0f);
    // Corners 0 and 2 are the left and right x, so their difference is the cursor's width. Corner
    // 1 is the top: 636 + 88 + 48 - 8 = 764 for row 1.
    EXPECT_FLOAT_EQ(still.cellCursor[0].corners[2] - still.cellCursor[0].corners[0], 80.0f);
    EXPECT_FLOAT_EQ(still.cellCursor[0].corners[1], 636.0f + 88.0f + 48.0f - 8.0f);
}

} // namespace
