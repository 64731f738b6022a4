// The counters' lines with their values, on the generated English rows: the goods'
// name, the price, the count and total, and the character's name take the rows' tags,
// and nothing of a tag is left over; in Korean a row is a format filled by its
// arguments, and a row whose conversions do not match is shown as it stands.
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/data/GameSaveData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/ShopLines.h"
#include "source/system/CheckedFormat.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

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

// In Korean and Traditional Chinese each valued row takes what its counter passes, in
// that order (a mismatch would show the row raw), and the rows without values say
// something: the goods counters, the medal exchange, the weapon categories, the bag's
// pockets and the commendation report and board.
TEST_F(ShopLinesTest, KoreanAndChineseRowsTakeTheValuesTheirCountersPass) {
    const FormatArg t = FormatArg::Text("x"), n = FormatArg::Int(1);
    struct Valued {
        std::uint32_t row;
        std::initializer_list<FormatArg> args;
    };
    const Valued valued[] = {
        {4090, {t, n}}, {3913, {t, n}}, {4103, {t, n}}, {3928, {t, n}}, {3939, {t, n}}, // goods, price
        {3774, {t, t}},                                                                   // wearer, goods
        {3909, {t}},    {4100, {t}},    {3925, {t}},    {3936, {t}},    {3935, {t}},      // one name
        {4104, {t, n, n}}, {3929, {t, n, n}},                                             // goods, count, total
        {3947, {n}},                                                                      // medals
    };
    // 4104 with Iron Ore, 7 of them for 84: "%s %d개를 %d골드에 ..." and "%s%d個，共%d金幣...".
    const std::pair<std::int32_t, const char*> languages[] = {
        {kLanguageKorean, "Ore 7\xB0\xB3\xB8\xA6 84\xB0\xF1\xB5\xE5\xBF\xA1 "},
        {kLanguageTraditionalChinese, "Ore7\xAD\xD3\xA1" "A" "\xA6@84\xAA\xF7\xB9\xF4"},
    };
    for (const auto& [language, sale] : languages) {
        SCOPED_TRACE(language);
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
        for (const Valued& v : valued) {
            const char* row = GameTextSet().GetGameText(v.row);
            ASSERT_NE(row, nullptr) << v.row;
            EXPECT_NE(std::string(row).find('%'), std::string::npos) << v.row << " is the English fallback";
            EXPECT_TRUE(GameTextFormatMatches(row, v.args)) << v.row;
        }
        char out[256];
        FormatShopLine(out, sizeof out, GameTextSet().GetGameText(4104), {}, {FormatArg::Text("Ore"), FormatArg::Int(7), FormatArg::Int(84)});
        EXPECT_EQ(std::string(out).rfind(sale, 0), 0u) << out;
        std::vector<std::uint32_t> plain = {4108, 3948, 3941, 3938, 3937, 3942, 2995, 2961, 2849, 4331, 3874, 2914, 2876};
        for (std::uint32_t r = 4130; r <= 4143; ++r) plain.push_back(r);
        for (std::uint32_t r : plain) {
            const char* row = GameTextSet().GetGameText(r);
            ASSERT_NE(row, nullptr) << r;
            EXPECT_STRNE(row, "") << r;
            // The row starts in the script's own characters: not the English fallback.
            EXPECT_GE(static_cast<unsigned char>(row[0]), 0x80u) << r;
        }
        for (std::uint32_t trophy : {2581u, 2582u}) {
            EXPECT_GE(static_cast<unsigned char>(GameTextSet().GetGameTextCell(trophy, 0)[0]), 0x80u) << trophy;
            EXPECT_GE(static_cast<unsigned char>(GameTextSet().GetGameTextCell(trophy, 2)[0]), 0x80u) << trophy;
        }
    }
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

// The order rows stand alone in other menus, so the title's join supplies the space in
// the two-byte languages as well.
TEST_F(GoodsTitleTest, TheTabAndTheOrderAreSpacedInEveryLanguage) {
    for (const std::uint32_t language : {kLanguageKorean, kLanguageTraditionalChinese}) {
        SCOPED_TRACE(language);
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
        // The rows as stored, in the language's code page: category 3 and the order.
        const std::string tab = GameTextSet().GetGameText(4133), order = GameTextSet().GetGameText(2840);
        ASSERT_FALSE(tab.empty() || order.empty());
        ASSERT_NE(order.front(), ' ');
        CMenuShopWeapon list;
        list.mode = CMenuShopWeapon::kWeaponsForSale;
        list.sortOrder = CMenuShopWeapon::kByTable;
        list.categoryFilter = 3;
        char title[256];
        list.ComposeTitle(title, sizeof title);
        EXPECT_EQ(std::string(title), tab + " " + order);
    }
    SetTextLanguage(kLanguageEnglish);
    GameTextSet().Unload();
    GameTextSet().Load(kLanguageEnglish);
}

} // namespace
