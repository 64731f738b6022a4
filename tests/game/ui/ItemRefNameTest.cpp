// Item reference names over the generated game text, in the languages whose rules
// differ: the bonus-count suffix after a space (French) or joined with a full-width
// digit (Traditional Chinese), the mark-icon tags of each kind.
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/ui/item/ItemRef.h"
#include "source/system/Settings.h"
#include "tests/game/ui/QueryFixture.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include <string>

namespace querytest {

// Checks the formatted names of item references against rows read back from the same loaded game
// text, so no translated wording is written into the tests. Setup writes the generated text into
// an archive and opens it, but loads no language: each test has to call UseLanguage before it
// reads a row or formats a name. The text set and the language setting are shared beyond the
// fixture, so teardown unloads the one and puts back the other.
class ItemRefNameTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        // Saved before the assertions below, because TearDown also runs after a failed SetUp and
        // restores this value.
        m_language = GetTextLanguage();
        const SGeneratedTextOnce& text = GeneratedTextOnce();
        ASSERT_TRUE(text.written) << text.sink.Error();
        WriteArchive(text.sink.Archive());
        ASSERT_TRUE(OpenDataArchive());
    }
    void TearDown() override {
        GameTextSet().Unload();
        SetTextLanguage(m_language);
        QueryFixture::TearDown();
    }
    // Unloads before switching, so no rows of the previous language remain. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    void UseLanguage(std::uint32_t language) {
        GameTextSet().Unload();
        SetTextLanguage(language);
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
    }
    static std::string Row(std::uint32_t row) { return GameTextSet().GetGameTextCell(row, 0); }
    static std::string Name(const ItemRef& ref) {
        char out[128];
        FormatItemRefName(out, sizeof out, &ref);
        return out;
    }
    std::uint32_t m_language = 0;
};

TEST_F(ItemRefNameTest, StoredPiecesCountTheirBonusesInEachLanguagesForm) {
    PutPiece(CBagItem::kAccessory, 7);
    Equipment().GetEntry(0)->item.SetBonus(0, 4, 10);
    // Slots 0 and 2 are filled and slot 1 stays empty: the expected suffix is 2, the number of
    // used slots, not the highest slot plus one.
    Equipment().GetEntry(0)->item.SetBonus(2, 9, 20);
    PutPiece(CBagItem::kAccessory, 8);
    const ItemRef two{kItemRefStoredPiece, 999}, none{kItemRefStoredPiece, 1000};
    // The hex escape ends at M, which is no hex digit; a tag letter from A to F directly after it
    // would be read as part of the number.
    const std::string icon = "\x1BMF";

    UseLanguage(1); // French
    const std::string french = Row(855 + 7);
    ASSERT_FALSE(french.empty());
    EXPECT_EQ(Name(two), icon + french + " " + Row(2872) + "2");
    EXPECT_EQ(Name(none), icon + Row(855 + 8));

    UseLanguage(6); // Traditional Chinese: no space, the full-width digit 2 (Big5 A2 B1)
    EXPECT_EQ(Name(two), icon + Row(855 + 7) + Row(2872) + "\xA2\xB1");
    EXPECT_EQ(Name(none), icon + Row(855 + 8));

    // A copy, so setting its kind to empty below leaves the stored entry alone.
    CBagItem item = Equipment().GetEntry(0)->item;
    char out[128];
    FormatBagItemName(out, sizeof out, &item);
    EXPECT_EQ(std::string(out), Name(two)) << "a bag item counts its own bonuses the same way";
    FormatAccessoryNameWithBonusCount(out, sizeof out, 8, 0);
    EXPECT_EQ(std::string(out), icon + Row(855 + 8));
    item.kind = CBagItem::kEmpty;
    FormatBagItemName(out, sizeof out, &item);
    EXPECT_STREQ(out, "");
}

TEST_F(ItemRefNameTest, BaseNamesByKind) {
    // Must come before the table, whose expected strings are read from the loaded rows while it is
    // built.
    UseLanguage(0);
    // Weapon 300 must be refused by its id: 605 + 300 = 905 is also 855 + 50, a row in the
    // accessory names.
    struct Case {
        ItemRef ref;
        std::string expected;
    } cases[] = {
        {{kItemRefWeapon, 1}, "\x1BM1" + Row(605 + 1)},  // category 2
        {{kItemRefWeapon, 2}, "\x1BMC" + Row(605 + 2)},  // category 0
        {{kItemRefWeapon, 3}, Row(605 + 3)},             // category 12: no mark
        {{kItemRefWeapon, 300}, ""},
        {{kItemRefGuard, 5}, "\x1BMS" + Row(805 + 5)},
        {{kItemRefGuard, 6}, Row(805 + 6)},               // not in the table: no mark
        {{kItemRefRecoverStone, -1}, Row(3839)},
        {{kItemRefMedals, 0}, "\x1BMN" + Row(2828)},
        {{kItemRefMedals, 1}, ""},
        {{kItemRefRecipe, 6}, "\x1BMT" + Row(1155 + 6)},
        {{kItemRefCostume, 4}, "\x1BMH" + Row(955 + 4)},
        {{kItemRefItem, -3}, ""},
        {{kItemRefStoredPiece, 999}, ""}, // an empty entry resolves to nothing
    };
    for (const Case& c : cases) EXPECT_EQ(Name(c.ref), c.expected) << c.ref.kind << " " << c.ref.id;
    const ItemRef weapon{kItemRefWeapon, 1}, stone{kItemRefRecoverStone, 3};
    EXPECT_EQ(std::string(GetItemRefNameText(&weapon)), Row(605 + 1));
    EXPECT_EQ(std::string(GetItemRefDescription(&stone)), GameTextSet().GetGameTextCell(1355 + 3, 2));
    const ItemRef negative{kItemRefWeapon, 4};
    EXPECT_EQ(std::string(GetItemRefBonusName(&negative)), Row(485 + 31));
}

} // namespace querytest
