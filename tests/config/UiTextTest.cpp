/*
 * Checks the lookup of interface texts by row: loading the seven language tables, choosing one
 * through a language source, and falling back when a text or language is unusable. The source is a
 * pointer to a variable of the test, read at lookup, so changing that variable switches the
 * language without another call. Tables and source are shared state that outlives a test unless it
 * is cleared.
 */
#include "config/UiText.h"
#include "config/UiTextData.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class UiTextTest : public ::testing::Test {
protected:
    // The source points at a local of the finished test, so it is cleared before another test
    // could read through it; unloading gives the next test the empty start that
    // WithoutTablesEveryTextIsEmpty checks for.
    void TearDown() override {
        SetUiTextLanguageSource(nullptr);
        UnloadUiTextTables();
    }
};

std::u16string Row(std::uint32_t row) { return GetUiText(row); }

std::size_t Units(const std::u16string& text) { return text.size(); }

TEST_F(UiTextTest, EveryBuiltInTableHoldsRowsZeroToFiftyOneWithinTheLimit) {
    ASSERT_TRUE(LoadUiTextTables());
    std::uint32_t language = 0;
    SetUiTextLanguageSource(&language);
    for (language = 0; language < kUiTextLanguageCount; ++language) {
        for (std::uint32_t row = 0; row < 52; ++row) {
            const std::u16string text = Row(row);
            EXPECT_FALSE(text.empty()) << "language " << language << " row " << row;
            EXPECT_LT(Units(text), 255u) << "language " << language << " row " << row;
        }
        for (std::uint32_t row = 52; row < kUiTextRows; ++row)
            EXPECT_TRUE(Row(row).empty()) << "language " << language << " row " << row;
    }
}

TEST_F(UiTextTest, TheLanguageSourceChoosesTheTable) {
    ASSERT_TRUE(LoadUiTextTables());
    EXPECT_EQ(Row(3), u"OK"); // no source yet: English
    EXPECT_EQ(Row(28), u"High");
    std::uint32_t language = 2;
    SetUiTextLanguageSource(&language);
    EXPECT_EQ(Row(28), u"Hoch");
    language = 4;
    EXPECT_EQ(Row(29), u"MID");
    // The expected text ends in the right-to-left embedding mark U+202B, which does not show on
    // screen.
    EXPECT_EQ(Row(43), u"한국어\u202B");
    language = 6;
    EXPECT_EQ(Row(31), u"自訂");
    language = 9; // outside 0-6
    EXPECT_EQ(Row(27), u"Off");
    // The language is still 9, so this row comes from the English table too.
    EXPECT_EQ(std::string(GetUiTextUtf8(40)), "Français");
    EXPECT_EQ(std::string(GetUiTextUtf8(100)), "");
    EXPECT_TRUE(Row(100).empty());
    EXPECT_TRUE(Row(99).empty());
}

TEST_F(UiTextTest, WithoutTablesEveryTextIsEmpty) {
    EXPECT_FALSE(AreUiTextTablesLoaded());
    EXPECT_TRUE(Row(1).empty());
    // One refused table leaves the whole set unloaded.
    const fixtures::Bytes good = fixtures::XlTableBuilder({fixtures::kXlString}).AddRow({"A"}).Build();
    const fixtures::Bytes old = fixtures::XlTableBuilder({fixtures::kXlString}).AddRow({"A"}).Version(18).Build();
    // One table for each language 0 to 6; only number 3 has version 18.
    const void* tables[7] = {good.data(), good.data(), good.data(), old.data(), good.data(), good.data(), good.data()};
    EXPECT_FALSE(LoadUiTextTablesFrom(tables));
    EXPECT_TRUE(Row(0).empty());
}

TEST_F(UiTextTest, ATextOf255UnitsOrMoreKeepsThePreviousText) {
    const std::string fits(254, 'a');
    const std::string tooLong(255, 'b');
    fixtures::XlTableBuilder english({fixtures::kXlString});
    english.AddRow({"short"}).AddRow({fits}).AddRow({tooLong});
    fixtures::XlTableBuilder french({fixtures::kXlString});
    french.AddRow({tooLong}).AddRow({tooLong}).AddRow({"court"});
    const fixtures::Bytes en = english.Build(), fr = french.Build();
    const void* tables[7] = {en.data(), fr.data(), en.data(), en.data(), en.data(), en.data(), en.data()};
    ASSERT_TRUE(LoadUiTextTablesFrom(tables));

    // The kept text belongs to the row: row 2 is empty right after row 1 returned 254 units.
    EXPECT_EQ(Row(1).size(), 254u);
    EXPECT_TRUE(Row(2).empty()); // never converted
    EXPECT_EQ(Row(0), u"short");
    std::uint32_t language = 1;
    SetUiTextLanguageSource(&language);
    EXPECT_EQ(Row(0), u"short"); // the French text is too long: the English one stays
    EXPECT_EQ(Row(2), u"court");
}

} // namespace
