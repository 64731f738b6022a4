// The counters' lines with their values, on the generated English rows: the goods'
// name, the price, the count and total, and the character's name take the rows' tags,
// and nothing of a tag is left over; in Korean a row is a format filled by its
// arguments, and a row whose conversions do not match is shown as it stands.
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/data/GameSaveData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/ShopLines.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class ShopLinesTest : public GeneratedTextFixture {
protected:
    void SetUp() override {
        GeneratedTextFixture::SetUp();
        CTextDrawer::Create();
    }
    void TearDown() override {
        CTextDrawer::Destroy();
        SetTextLanguage(kLanguageEnglish);
        GeneratedTextFixture::TearDown();
    }
    static std::string Line(std::uint32_t row, const ShopLineValues& v) {
        char out[512];
        FormatShopLine(out, sizeof out, GameTextSet().GetGameText(row), v, {});
        return out;
    }
};

TEST_F(ShopLinesTest, EnglishRowsTakeTheGoodsPriceCountAndCharacter) {
    ShopLineValues sword;
    sword.goods = {kItemRefWeapon, 1}; // "Long Sword" in the generated names
    sword.price = 50;
    const std::string ask = Line(4090, sword);
    EXPECT_NE(ask.find("Long Sword"), std::string::npos) << ask;
    EXPECT_NE(ask.find("50 gold"), std::string::npos) << ask;

    ShopLineValues ore;
    ore.goods = {kItemRefItem, 10}; // "Iron Ore"
    ore.price = 12;
    ore.count = 7;
    ore.total = 84;
    const std::string sale = Line(4104, ore);
    EXPECT_NE(sale.find("7 of"), std::string::npos) << sale;
    EXPECT_NE(sale.find("Iron Ore"), std::string::npos) << sale;
    EXPECT_NE(sale.find("84 gold"), std::string::npos) << sale;

    ShopLineValues medals;
    medals.price = 120;
    EXPECT_EQ(Line(3947, medals), "You have 120 medals.");

    for (const std::string& s : {ask, sale})
        EXPECT_EQ(s.find('\x1b'), std::string::npos) << "a tag left over in: " << s;
}

TEST_F(ShopLinesTest, KoreanRowsAreFormatsCheckedAgainstTheirArguments) {
    SetTextLanguage(kLanguageKorean);
    ShopLineValues v;
    char out[128];
    FormatShopLine(out, sizeof out, "%s: %d", v, {FormatArg::Text("A"), FormatArg::Int(30)});
    EXPECT_STREQ(out, "A: 30");
    // A number where text is wanted: the row as it stands.
    FormatShopLine(out, sizeof out, "%s: %d", v, {FormatArg::Int(30), FormatArg::Int(30)});
    EXPECT_STREQ(out, "%s: %d");
}

} // namespace

namespace {

class GoodsTitleTest : public GeneratedTextFixture {};

// A weapon category's tab names its category in the title; the all tab and the other
// modes keep their rows.
TEST_F(GoodsTitleTest, ACategoryTabNamesItsCategory) {
    CMenuShopWeapon list;
    list.mode = CMenuShopWeapon::kWeaponsForSale;
    list.sortOrder = CMenuShopWeapon::kByTable;
    char title[256];
    list.categoryFilter = 3;
    list.ComposeTitle(title, sizeof title);
    EXPECT_STREQ(title, "Category 3 By number");
    list.categoryFilter = 13;
    list.ComposeTitle(title, sizeof title);
    EXPECT_STREQ(title, "Category 13 By number");
}

} // namespace
