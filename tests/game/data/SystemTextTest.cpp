/*
 * Checks the built-in system texts on two levels: a local CSystemTextTable loaded for one
 * language, and the process-wide attachment behind GetSystemText. Stored text is converted to
 * UTF-8 where a language uses a code page, so that it can be compared with literals. The generated
 * bytes are also attached directly through CXLSBinary. The process-wide test expects nothing
 * attached at its start and unloads what it loads.
 */
#include "game/data/SystemText.h"

#include "game/data/SystemTextData.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>

namespace {

// Stored text back to UTF-8, so the code-page languages compare with readable text.
std::string ToUtf8(const char* encoding, const char* stored) {
    // A null encoding means the text is already stored as UTF-8.
    if (encoding == nullptr) return stored;
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open("UTF-8", encoding);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = stored;
    // A UTF-8 character has at most four bytes, so four per input byte is always enough room.
    std::string out(in.size() * 4 + 4, '\0');
    // iconv moves these pointers and lowers the counts, so it gets copies while the strings keep
    // their buffers.
    char* src = in.data();
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<std::size_t>(-1));
    iconv_close(cd);
    // dstLeft is the unused room; without this cut the trailing zeros would spoil the comparison.
    out.resize(out.size() - dstLeft);
    return out;
}

struct LanguageCase {
    std::uint32_t language;
    const char* encoding;
    const char* exitQuestion; // row 16
};

const LanguageCase kLanguages[] = {
    {0, nullptr, "Are you sure you want to exit the game?"},
    {1, nullptr, "Voulez-vous vraiment quitter le jeu ?"},
    {2, nullptr, "Möchtest du das Spiel wirklich beenden?"},
    {3, nullptr, "Vuoi davvero uscire dal gioco?"},
    {4, "CP949", "게임을 종료하시겠습니까?"},
    {5, nullptr, "¿Seguro que quieres salir del juego?"},
    {6, "CP950", "確定要結束遊戲嗎？"},
};

TEST(SystemText, EveryLanguageAnswersItsHundredRowsInItsEncoding) {
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.language);
        CSystemTextTable table;
        ASSERT_TRUE(table.LoadSystemTextTables(c.language));
        for (std::uint32_t row = 0; row < 100; ++row) {
            const char* text = table.GetText(row);
            ASSERT_NE(text, nullptr);
            // These rows must hold text and rows from 19 on must be empty. The others, such as 2
            // or 12, need only answer something other than null.
            const bool read = row == 0 || row == 1 || row == 8 || row == 11 || (row >= 15 && row <= 18);
            if (read) {
                EXPECT_GT(std::strlen(text), 0u) << "row " << row;
            }
            if (row >= 19) {
                EXPECT_STREQ(text, "") << "row " << row;
            }
        }
        EXPECT_STREQ(table.GetText(15), "Orvanthe");
        EXPECT_EQ(ToUtf8(c.encoding, table.GetText(16)), c.exitQuestion);
        EXPECT_EQ(ToUtf8(c.encoding, table.GetText(8)), "★");
        // Row 100 is one past the last and gives empty text, not null.
        EXPECT_STREQ(table.GetText(100), "");
    }
}

TEST(SystemText, EnglishRowsReadByTheProgram) {
    CSystemTextTable table;
    ASSERT_TRUE(table.LoadSystemTextTables(0));
    EXPECT_STREQ(table.GetText(1), "No save data was found for ‘Orvanthe’. Save data is required in order to start playing. "
                                   "Create new data from scratch?");
    EXPECT_STREQ(table.GetText(17), "The game failed to load. Please ensure that your PC meets the minimum system "
                                    "requirements to run this game.");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(table.GetText(18)).rfind("Running the game in the current operating environment", 0), 0u);
}

// The generated tables must also pass the checked attach used for outside tables.
TEST(SystemText, GeneratedTablesAreWellFormed) {
    for (std::uint32_t language = 0; language < kBuiltinTextLanguageCount; ++language) {
        for (std::uint32_t which = 0; which < 2; ++which) {
            const std::uint8_t* bytes = GetBuiltinSystemTextTable(language, which);
            ASSERT_NE(bytes, nullptr);
            // Bytes 4 and 5 hold the table's own size, low byte first: 0x34, 0x12 means 0x1234.
            const std::size_t size = bytes[4] | bytes[5] << 8;
            CXLSBinary view;
            EXPECT_TRUE(view.Attach(bytes, size)) << language << "/" << which;
            // The second table of a language has no rows, yet it must still attach.
            EXPECT_EQ(view.GetRowCount(), which == 0 ? 100u : 0u);
        }
    }
    EXPECT_EQ(GetBuiltinSystemTextTable(7, 0), nullptr);
    EXPECT_EQ(GetBuiltinSystemTextTable(0, 2), nullptr);
}

TEST(SystemText, AttachesOnceAndDetachesToEmptyText) {
    EXPECT_STREQ(GetSystemText(15), ""); // before anything is attached
    ASSERT_TRUE(LoadBuiltinTextTables(6));
    const char* title = GetSystemText(16);
    // A second call keeps the first language.
    EXPECT_TRUE(LoadBuiltinTextTables(0));
    // This compares pointers, not text: the call for language 0 reports success but leaves the
    // table of language 6 in place.
    EXPECT_EQ(GetSystemText(16), title);
    UnloadSystemTextTables();
    EXPECT_STREQ(GetSystemText(16), "");
    // Unloading with nothing attached is allowed.
    UnloadSystemTextTables();

    // An unknown language falls back to English.
    ASSERT_TRUE(LoadBuiltinTextTables(42));
    EXPECT_STREQ(GetSystemText(16), "Are you sure you want to exit the game?");
    UnloadSystemTextTables();
}

} // namespace
