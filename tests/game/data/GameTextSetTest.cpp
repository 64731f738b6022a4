// The game text set: the groups a language loads, the loaded-flag rules of the getters,
// mail paging and the ally-monster lines.
#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"

#include "FakeContainers.h"
#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tabletest;
using fixtures::kXlString;

// A table of `rows` rows whose cell (r, c) reads "<tag> r/c".
Bytes Table(const std::string& tag, std::uint32_t rows, std::uint32_t columns = 3) {
    // Every column is declared as a string column, which fits the text cells built below.
    fixtures::XlTableBuilder b(std::vector<std::uint8_t>(columns, kXlString));
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::vector<fixtures::XlCell> cells;
        for (std::uint32_t c = 0; c < columns; ++c) cells.emplace_back(tag + " " + std::to_string(r) + "/" + std::to_string(c));
        b.AddRow(cells);
    }
    return b.Build();
}

// Each argument becomes one item of the packed container, in the order given. The item order
// matters: GetExtraText picks its table by that position, so swapping two tables changes which
// text it returns.
Bytes Container(std::initializer_list<Bytes> items) {
    fixtures::PackedContainerWriter w(0);
    for (const Bytes& item : items) w.Add(item);
    return w.Build();
}

// Every group of a language, group 2 with `extraItems` tables.
void AddLanguage(FakeContainers& fake, std::uint32_t language, std::uint32_t extraItems = 4) {
    // Group 2 is the one that holds several tables, of five rows each; the other groups hold a
    // single table of 300 rows. 300 is past each fixed row limit tested below (100, 128, 150, 250,
    // 256), so an empty answer at such a limit comes from the getter itself and not from the end
    // of the table.
    for (std::uint32_t k = 1; k <= 9; ++k) {
        Bytes entry;
        if (k == 2) {
            fixtures::PackedContainerWriter w(0);
            for (std::uint32_t i = 0; i < extraItems; ++i) w.Add(Table("extra" + std::to_string(i), 5));
            entry = w.Build();
        } else {
            // The group and language are part of each cell, as in "t3L0 149/1", so a getter that
            // read the wrong group or language would show it in the text.
            entry = Container({Table("t" + std::to_string(k) + "L" + std::to_string(language), 300)});
        }
        fake.entries[CGameTextSet::GroupEntry(language, k)] = entry;
    }
}

TEST(GameTextSet, EachLanguageOpensItsNineEntries) {
    for (std::uint32_t language : {0u, 5u, 6u}) {
        FakeContainers& fake = UseFakeContainers();
        AddLanguage(fake, language);
        CGameTextSet set;
        set.Load(language, LoadFakeContainer);
        EXPECT_TRUE(set.IsLoaded());
        // Groups lie seven entries apart, so the entry is language + 1 + 7 * (group - 1): language
        // 5, group 3 gives 5 + 1 + 14 = 20. Language 6 of group 1 is entry 7, just before language
        // 0 of group 2 at entry 8, so groups do not overlap. The vector comparison also fixes the
        // order in which the entries are opened.
        const std::vector<std::uint32_t> expected = {language + 1,  language + 8,  language + 15,
                                                     language + 22, language + 29, language + 36,
                                                     language + 43, language + 50, language + 57};
        EXPECT_EQ(fake.opened, expected);
        EXPECT_EQ(std::string(set.GetGameText(2)), "t1L" + std::to_string(language) + " 2/0");
        set.Unload();
    }
}

TEST(GameTextSet, GettersHonourTheirBoundsAndTheLoadedFlag) {
    FakeContainers& fake = UseFakeContainers();
    AddLanguage(fake, 0);
    CGameTextSet set;
    set.Load(0, LoadFakeContainer);
    ASSERT_TRUE(set.IsLoaded());
    EXPECT_STREQ(set.GetGameText(3), "t1L0 3/0");
    // The text after the slash names the column that was read, so these checks tell apart getters
    // that share a table and row.
    EXPECT_STREQ(set.GetGameTextColumn2(3), "t1L0 3/2");
    EXPECT_STREQ(set.GetGameText(300), ""); // past the table's rows
    // The first argument is the table within group 2 and the second is the row; row 4 is the last
    // of its five rows. Table 4 and row -1 are just outside and answer with an empty string.
    EXPECT_STREQ(set.GetExtraText(2, 4), "extra2 4/0");
    EXPECT_STREQ(set.GetExtraText(4, 0), "");
    EXPECT_STREQ(set.GetExtraText(0, -1), "");
    // The pair 149 and 150 shows the limit of group 3: row 150 exists in the table but is refused.
    EXPECT_STREQ(set.GetText3Alt(149), "t3L0 149/1");
    EXPECT_STREQ(set.GetText3(150), "");
    // With true the text comes from column 1.
    EXPECT_STREQ(set.GetText4(99, true), "t4L0 99/1");
    EXPECT_STREQ(set.GetText4(100, false), "");
    // Column argument 0 reads table column 2, so the argument is not the table's own column
    // number.
    EXPECT_STREQ(set.GetText4Column(1, 0), "t4L0 1/2");
    EXPECT_STREQ(set.GetText4Column(1, 3), "");
    EXPECT_STREQ(set.GetText5(127, 1), "t5L0 127/1");
    EXPECT_STREQ(set.GetText5(128, 1), "");
    EXPECT_STREQ(set.GetText5(1, -1), "");
    // Row 249 is the last one answered for group 6, although the table goes on to row 299.
    EXPECT_STREQ(set.GetText6Column2(249), "t6L0 249/2");
    EXPECT_STREQ(set.GetText6(250), "");
    EXPECT_STREQ(set.GetText7(99), "t7L0 99/0");
    EXPECT_STREQ(set.GetText9(255), "t9L0 255/0");
    EXPECT_STREQ(set.GetText9(256), "");

    set.Unload();
    EXPECT_FALSE(set.IsLoaded());
    EXPECT_STREQ(set.GetText5(1, 0), ""); // detached, not left pointing at freed data
    EXPECT_STREQ(set.GetText9(1), "");
}

TEST(GameTextSet, AFailedGroupClearsTheFlagWhileOtherTablesStillAnswer) {
    FakeContainers& fake = UseFakeContainers();
    // The language is short in two ways: group 2 has three extra tables instead of four, and the
    // entry for group 9 is removed altogether.
    AddLanguage(fake, 0, 3);
    fake.entries.erase(CGameTextSet::GroupEntry(0, 9));
    CGameTextSet set;
    set.Load(0, LoadFakeContainer);
    EXPECT_FALSE(set.IsLoaded());
    EXPECT_STREQ(set.GetGameText(3), ""); // attached, but the set is not loaded
    EXPECT_STREQ(set.GetExtraText(0, 1), "");
    // Group 6 was read without trouble, and its getter still answers while IsLoaded is false. A
    // caller cannot take a non-empty text as proof that the whole set is loaded.
    EXPECT_STREQ(set.GetText6(2), "t6L0 2/0"); // flag not consulted
    EXPECT_STREQ(set.GetText9(2), "");         // never attached
    // Unload is also called on a set whose load failed, because some of its groups were attached.
    set.Unload();
}

TEST(GameTextSet, DamagedTablesAnswerEmpty) {
    FakeContainers& fake = UseFakeContainers();
    AddLanguage(fake, 0);
    fixtures::XlTableBuilder old({kXlString});
    // Two rows are added so that row 1 exists: GetText7(1) would read "old" if the table with
    // version 18 were accepted, and an empty answer can only mean that it was refused.
    old.AddRow({"old"}).AddRow({"old"}).Version(18);
    Bytes damaged = old.Build();
    fake.entries[CGameTextSet::GroupEntry(0, 7)] = Container({damaged});
    CGameTextSet set;
    set.Load(0, LoadFakeContainer);
    EXPECT_TRUE(set.IsLoaded()); // a table's header does not decide the group
    EXPECT_STREQ(set.GetText7(1), "");
    set.Unload();
}

TEST(MailPages, SeparatorsAreRunsOfThreeLineFeeds) {
    struct Case {
        const char* text;
        std::uint32_t separators;
    };
    // Three or four line feeds make one separator and five make two, so neighbouring separators
    // can share a line feed: the first takes feeds 1 to 3, the second feeds 3 to 5.
    const Case cases[] = {{"", 0}, {"A\n\nB", 0}, {"A\n\n\nB", 1}, {"A\n\n\n\nB", 1}, {"A\n\n\n\n\nB", 2},
                          {"A\n\n\nB\n\n\nC", 2}};
    for (const Case& c : cases) EXPECT_EQ(CountMailPageSeparators(c.text), c.separators) << c.text;

    const char* text = "A\n\n\nB\n\n\nC";
    const struct {
        std::uint32_t page;
        const char* expected;
    } pages[] = {{0, "A\n"}, {1, "B\n"}, {2, "C"}, {5, "A\n\n\nB\n\n\nC"}};
    // A page keeps the first line feed of the separator that ends it, hence "A\n", and the last
    // page has none to keep. A page number past the end gives the whole text rather than an empty
    // range.
    for (const auto& p : pages) {
        std::uint32_t begin = 0, end = 0;
        FindMailPage(text, p.page, &begin, &end);
        EXPECT_EQ(std::string(text + begin, end - begin), p.expected) << p.page;
    }
}

class MailText : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllMailFixData::Create();
        fixtures::ByteWriter mails;
        // Two eight-byte mail records are written with id 7 first and id 3 second, so id 7 has
        // index 0 and id 3 has index 1. Neither id equals its index, which lets the tests tell a
        // lookup by id from direct use of the id as a row.
        for (std::uint16_t id : {7, 3}) mails.U16(id).U16(0).I16(-1).I8(-1).U8(0);
        ASSERT_TRUE(ReadInto(*CAllMailFixData::GetInstance(), mails.Take()));

        FakeContainers& fake = UseFakeContainers();
        AddLanguage(fake, 0);
        fixtures::XlTableBuilder b({kXlString, kXlString, kXlString});
        b.AddRow({"seven", "A\n\n\nB\n\n\nC", "seven 2"});
        b.AddRow({"three", "0123456789", "three 2"});
        // This replaces the group 8 container that AddLanguage made, and has to happen before Load
        // reads the entries. Its rows follow the order of the mail records.
        fake.entries[CGameTextSet::GroupEntry(0, 8)] = Container({b.Build()});
        m_set.Load(0, LoadFakeContainer);
    }
    void TearDown() override {
        m_set.Unload();
        CAllMailFixData::Destroy();
    }
    CGameTextSet m_set;
};

TEST_F(MailText, RowIsTheRecordIndexNotTheId) {
    EXPECT_STREQ(m_set.GetMailText(7), "seven");
    EXPECT_STREQ(m_set.GetMailTextColumn2(3), "three 2");
    // Row 1 exists and reads "three", but no mail record has id 1, so the answer is empty.
    EXPECT_STREQ(m_set.GetMailText(1), "");
    EXPECT_STREQ(m_set.GetMailText(200), "");
    // The count is the number of separators plus one: mail 7 has two, giving 3. A missing mail
    // counts as an empty text, giving 0 + 1 = 1.
    EXPECT_EQ(m_set.GetMailPageCount(7), 3u);
    EXPECT_EQ(m_set.GetMailPageCount(1), 1u);
}

TEST_F(MailText, CopyKeepsWithinTheCapacity) {
    char buffer[32];
    EXPECT_EQ(m_set.CopyMailPage(buffer, sizeof buffer, 7, 1), 2u);
    EXPECT_STREQ(buffer, "B\n");
    // A capacity of 4 leaves room for three characters and the terminator, and the return value
    // leaves the terminator out.
    EXPECT_EQ(m_set.CopyMailPage(buffer, 4, 3, 0), 3u);
    EXPECT_STREQ(buffer, "012");
    EXPECT_EQ(m_set.CopyMailPage(buffer, 1, 3, 0), 0u);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'x';
    // With capacity 0 there is no room even for the terminator, so the marker in the first byte
    // must survive.
    EXPECT_EQ(m_set.CopyMailPage(buffer, 0, 3, 0), 0u);
    EXPECT_EQ(buffer[0], 'x'); // nothing written
    EXPECT_EQ(m_set.CopyMailPage(buffer, sizeof buffer, 1, 0), 0u); // no mail: empty page
    EXPECT_STREQ(buffer, "");
}

TEST(AllyMonsterText, LinesNeedTheMatchingItemCount) {
    EnsureSystemHeap();
    CAllAllyMonsterData::Create();
    ASSERT_NE(CAllAllyMonsterData::GetInstance(), nullptr);
    CAllyMonsterData ally;
    ally.Reset();
    Bytes allies;
    for (std::uint16_t id : {12, 40}) {
        Bytes one = WriteRecord(ally);
        const IdField field = FindIdField<CAllyMonsterData>();
        // The id is patched into the written record at its own offset, low byte first: 40 gives
        // 0x28 and then 0x00.
        for (std::uint32_t i = 0; i < field.width; ++i) one[field.offset + i] = static_cast<std::uint8_t>(id >> (8 * i));
        Append(allies, one);
    }
    ASSERT_TRUE(ReadInto(*CAllAllyMonsterData::GetInstance(), allies));
    ASSERT_EQ(CAllAllyMonsterData::GetInstance()->GetCount(), 2);

    FakeContainers& fake = UseFakeContainers();
    // Language 5 gets the two tables that the load below asks for, while language 0 gets only one
    // and must be refused.
    fake.entries[CGameTextSet::AllyEntry(5)] = Container({Table("a", 30, 1), Table("b", 30, 1)});
    fake.entries[CGameTextSet::AllyEntry(0)] = Container({Table("a", 30, 1)});
    char buffer[32];

    CGameTextSet wrongCount;
    wrongCount.LoadAllyMonsterText(0, 2, LoadFakeContainer);
    EXPECT_FALSE(wrongCount.IsAllyMonsterTextLoaded());
    // The buffer has not been filled yet, so the empty result shows that the call writes a
    // terminator even when no text is loaded.
    wrongCount.FormatAllyMonsterText(buffer, sizeof buffer, 40, 1);
    EXPECT_STREQ(buffer, "");
    wrongCount.Unload();

    CGameTextSet set;
    set.LoadAllyMonsterText(5, 2, LoadFakeContainer);
    EXPECT_EQ(fake.opened.back(), 146u);
    ASSERT_TRUE(set.IsAllyMonsterTextLoaded());
    // Ally 40 is the second record, and its text for 45 comes from row 15 of the second table.
    set.FormatAllyMonsterText(buffer, sizeof buffer, 40, 45);
    EXPECT_STREQ(buffer, "b 15/0");
    set.FormatAllyMonsterText(buffer, sizeof buffer, 12, 780);
    EXPECT_STREQ(buffer, "");
    set.FormatAllyMonsterText(buffer, sizeof buffer, 13, 0); // no such ally
    EXPECT_STREQ(buffer, "");
    // The full text is "a 0/0"; capacity 4 cuts it to three characters and the terminator.
    set.FormatAllyMonsterText(buffer, 4, 12, 0);
    EXPECT_STREQ(buffer, "a 0");
    set.Unload();
    EXPECT_FALSE(set.IsAllyMonsterTextLoaded());
    CAllAllyMonsterData::Destroy();
}

} // namespace
