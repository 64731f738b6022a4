// The lists' sort callbacks over small tables and a text set of their own: one table
// of (a, b, expected) per group of callbacks, and short lists through the list's comb
// sort against hand-written orders.
#include "game/data/GameTextSet.h"
#include "game/data/SkillFixData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/query/MailQueries.h"
#include "game/ui/query/ProgressQueries.h"
#include "source/system/MathUtilBits.h"
#include "source/system/Settings.h"
#include "tests/game/ui/QueryFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TextSetWriter.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace querytest::sortorders_test {

using After = bool (*)(const void*, const void*);

// One call of a sort callback: true means that a belongs after b. The references are a kind and an
// id; orders that do not look at the kind get {0, n}, where n is a skill, a quest, a slot, a list
// position or a plain value, depending on the callback.
struct Case {
    After after;
    ItemRef a, b;
    bool expected;
    const char* what;
};

// Fills the tables the callbacks look things up in, on top of what QueryFixture provides. The
// numbers are chosen so that each table has something to tell apart: ties, negative numbers, or
// ids without a record. Changing one shifts the expectations in the tests below.
class SortOrdersTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        // Read before WriteTexts() switches to English, so that TearDown can put the earlier
        // language back.
        m_language = GetTextLanguage();
        WriteTexts();
        // Sort numbers: weapons 1 and 3 tie; the guard and the accessories below them.
        for (const auto& [id, number] : {std::pair{1, 30}, std::pair{2, -5}, std::pair{3, 30}, std::pair{4, 10}}) {
            CWeaponFixData w = Weapon(static_cast<std::uint16_t>(id), 0, static_cast<std::int16_t>(id * 10), 1);
            // Negative numbers pass through an unsigned field: -5 is stored as 65531. The
            // callbacks have to read it as signed again, or weapon 2 would sort last and not
            // first.
            w.sortOrder = static_cast<std::uint16_t>(number);
            AddFixtureRecord<CAllWeaponFixData>(w);
        }
        for (const auto& [id, number] : {std::pair{7, 4}, std::pair{8, 2}}) {
            CAccessoryFixData r;
            r.Reset();
            r.id = static_cast<std::uint16_t>(id);
            r.sortOrder = static_cast<std::uint16_t>(number);
            AddFixtureRecord<CAllAccessoryFixData>(r);
        }
        // Items 10 and 11 share number 3 to force the tie rule, and item 12 lies below the 0 that
        // other kinds count as.
        for (const auto& [id, number] : {std::pair{10, 3}, std::pair{11, 3}, std::pair{12, -1}}) {
            CItemFixData r = Item(static_cast<std::uint16_t>(id), 0, 1, 1, 0);
            r.sortOrder = static_cast<std::uint16_t>(number);
            AddFixtureRecord<CAllItemFixData>(r);
        }
        for (const auto& [id, number] : {std::pair{1, -2}, std::pair{2, 5}}) {
            CCostumeFixData r;
            r.Reset();
            r.id = static_cast<std::uint16_t>(id);
            r.sortOrder = static_cast<std::uint16_t>(number);
            AddFixtureRecord<CAllCostumeFixData>(r);
        }
        // Skill 0 has the larger number 7, while 1 and 2 tie at 2; their order shows that equal
        // skills are left alone in both directions.
        for (const auto& [id, number] : {std::pair{0, 7}, std::pair{1, 2}, std::pair{2, 2}}) {
            CSkillFixData r;
            r.Reset();
            r.id = static_cast<std::int16_t>(id);
            r.displayOrder = static_cast<std::uint16_t>(number);
            AddFixtureRecord<CAllSkillFixData>(r);
        }
        // Recipe 6 (in the fixture) and 3 make accessory 8, recipe 9 accessory 7, recipe
        // 20 an accessory without a record.
        for (const auto& [id, product] : {std::pair{3, 8}, std::pair{9, 7}, std::pair{20, 99}}) {
            CHermeticRecipeFixData r;
            r.Reset();
            r.id = static_cast<std::uint16_t>(id);
            r.productAccessoryId = static_cast<std::int16_t>(product);
            // Both materials are item 10, which has a record above.
            r.materialIds[0] = r.materialIds[1] = 10;
            AddFixtureRecord<CAllHermeticRecipeFixData>(r);
        }
        for (const auto& [id, number] : {std::pair{0, 3}, std::pair{1, 1}, std::pair{2, 2}}) {
            CQuestFixData q;
            q.Reset();
            q.id = static_cast<std::uint16_t>(id);
            q.sortOrder = static_cast<std::uint16_t>(number);
            // Each quest gets a single requirement, so the matching entry in questProgress alone
            // decides whether it is ready to report.
            q.requirementIds[0] = 0;
            AddFixtureRecord<CAllQuestFixData>(q);
        }
        // Catalogue entries 0..3: monsters 3, 4, 5, 6 with sort numbers 5, 9, 5, -1.
        CAllMonsterMemoFixData::Create();
        // This table is read in one go from a byte stream, and the callbacks address its entries
        // by position and not by monster id: entry 1 is monster 4.
        fixtures::Bytes memos;
        for (const auto& [monster, number] : {std::pair{3, 5}, std::pair{4, 9}, std::pair{5, 5}, std::pair{6, -1}}) {
            CMonsterMemoFixData m;
            m.Reset();
            m.monsterId = static_cast<std::int16_t>(monster);
            m.word1 = static_cast<std::uint16_t>(number);
            fixtures::Append(memos, fixtures::WriteRecord(m));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterMemoFixData::GetInstance(), memos));
        // Exchange 0 a weapon for 30 medals, 1 the guard for 30, 2 a recipe for 10, 3 an
        // item id no bag item can hold.
        struct Goods {
            std::uint16_t id;
            std::int8_t kind;
            std::int16_t goods, price;
        };
        // The goods cover one kind each, with two equal prices of 30. Goods 999 leaves exchange 3
        // without a valid product, the case in which the name and class orders cannot decide.
        for (const Goods& g : {Goods{0, CMedalChangeFixData::kWeaponGoods, 2, 30},
                               Goods{1, CMedalChangeFixData::kGuardGoods, 5, 30},
                               Goods{2, CMedalChangeFixData::kRecipeGoods, 6, 10},
                               Goods{3, CMedalChangeFixData::kItemGoods, 999, 5}}) {
            CMedalChangeFixData r;
            r.Reset();
            r.id = g.id;
            r.goodsKind = g.kind;
            r.goodsId = g.goods;
            r.price = g.price;
            AddFixtureRecord<CAllMedalChangeFixData>(r);
        }
        // Mail 0 plain, mail 1 with an attachment.
        for (const auto& [id, reward] : {std::pair{0, -1}, std::pair{1, 20}}) {
            // A reward id of -1 means no attachment, so mail 0 counts as a plain letter.
            CMailFixData m;
            m.Reset();
            m.id = static_cast<std::uint16_t>(id);
            m.attachmentRewardId = static_cast<std::int16_t>(reward);
            AddFixtureRecord<CAllMailFixData>(m);
        }
    }
    void TearDown() override {
        // The drawer goes before the text set, in the same order as in UseLanguage(), and the
        // saved language is set once both are gone.
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        SetTextLanguage(m_language);
        for (void (*destroy)() : {CAllCostumeFixData::Destroy, CAllSkillFixData::Destroy, CAllQuestFixData::Destroy,
                                  CAllMonsterMemoFixData::Destroy, CAllMedalChangeFixData::Destroy,
                                  CAllMailFixData::Destroy})
            destroy();
        QueryFixture::TearDown();
    }

    // Weapons 1..4 "Dague", "Arc", "Cimeterre", "Baton"; in French weapon 2 and 4 carry
    // an article-case tag before the name. Skills 0 and 1 show "Blaze" and "Frost" but
    // read "zz" and "aa".
    void WriteTexts() {
        // The texts take the full route: source files are written, packed by the text set writer
        // into an archive, and loaded from it again, so names reach the callbacks as they would
        // from real data.
        ASSERT_EQ(mkdir((root_ + "/src").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((root_ + "/src/text").c_str(), 0777), 0);
        // Weapon n has its name in row 605 + n and skill n in row 235 + n. The third column of a
        // skill row is its reading, chosen to sort the opposite way to the name.
        Put("src/text/english.txt", "main\t606\tDague\nmain\t607\tArc\nmain\t608\tCimeterre\nmain\t609\tBaton\n"
                                    "main\t235\tBlaze\tzz\nmain\t236\tFrost\taa\n");
        // The literals are split after \x1B because a hex escape swallows every hex digit that
        // follows, here the F0A of "F0Arc". Weapons 1 and 3 have no French row and keep their
        // English names, which the French checks count on.
        Put("src/text/french.txt", "main\t607\t\x1B" "F0Arc\nmain\t609\t\x1B" "F1B\xC3\xA2ton\n");
        for (const char* other : {"german.txt", "italian.txt", "korean.txt", "spanish.txt", "chinese_traditional.txt"})
            Put(std::string("src/text/") + other, "");
        datagen::EntrySink sink;
        ASSERT_TRUE(datagen::WriteTextSet(root_ + "/src", 0, sink)) << sink.Error();
        WriteArchive(sink.Archive());
        ASSERT_TRUE(OpenDataArchive());
        UseLanguage(kLanguageEnglish);
    }
    // The order matters: the drawer and the old texts go first, then the language is set and its
    // texts are loaded, and the drawer is created last because it belongs to the language.
    void UseLanguage(std::uint32_t language) {
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        SetTextLanguage(language);
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
        // The collation takes its markup removal from the drawer of the language.
        ASSERT_NE(CTextDrawer::Create(), nullptr);
    }
    // Tests one direction per case. Where the opposite answer matters, as for ties and undecided
    // pairs, the table lists the swapped pair as a case of its own.
    static void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(c.after(&c.a, &c.b), c.expected) << c.what;
    }
    // The list's comb sort over the entries; their values in the sorted order.
    static std::vector<std::int32_t> Sorted(std::vector<ItemRef> entries, After after) {
        // The lambda captures nothing, so it can be passed as a plain callback. It reaches the
        // chosen order through this static, which is therefore set again on every call.
        static After s_after;
        s_after = after;
        std::vector<void*> order;
        // The sort moves pointers, not entries. They point into the by-value parameter, which
        // stays alive and unchanged until the ids have been read.
        for (ItemRef& e : entries) order.push_back(&e);
        CombSortPointers([](void* a, void* b) { return s_after(a, b); }, order.data(), static_cast<std::int32_t>(order.size()),
                         false);
        std::vector<std::int32_t> ids;
        // Just the id is returned, so references of different kinds can show the same number: {W,
        // 2} and {C, 2} both read 2.
        for (void* p : order) ids.push_back(static_cast<const ItemRef*>(p)->id);
        return ids;
    }
    std::uint32_t m_language = 0;
};

constexpr std::uint32_t W = kItemRefWeapon, G = kItemRefGuard, A = kItemRefAccessory, I = kItemRefItem,
                        S = kItemRefStoredPiece, R = kItemRefRecipe, C = kItemRefCostume;

TEST_F(SortOrdersTest, NumberOrdersBreakTiesOnlyAsTheirRuleSays) {
    // The entry numbers matter, hence the two asserts: a stored piece is referred to as 999 +
    // entry. So 999 is weapon 4 with number 10, 1000 is accessory 7 with number 4, and 1001 is an
    // entry with nothing in it.
    const std::int32_t weapon = PutPiece(CBagItem::kWeapon, 4);  // sort number 10
    const std::int32_t accessory = PutPiece(CBagItem::kAccessory, 7);
    ASSERT_EQ(weapon, 0);
    ASSERT_EQ(accessory, 1);
    // Pieces are named 999 + entry; entry 2 is empty.
    Check({
        {CompareItemsBySortNumber, {I, 10}, {I, 12}, true, "3 after -1"},
        {CompareItemsBySortNumber, {I, 11}, {I, 10}, true, "equal numbers: the larger id after"},
        {CompareItemsBySortNumber, {I, 10}, {I, 11}, false, ""},
        {CompareItemsBySortNumber, {W, 1}, {I, 12}, true, "another kind counts 0, after -1"},
        {CompareAccessoriesBySortNumber, {A, 7}, {A, 8}, true, "4 after 2"},
        {CompareAccessoriesBySortNumber, {S, 1000}, {A, 8}, true, "a stored accessory by its base"},
        {CompareAccessoriesBySortNumber, {S, 999}, {A, 8}, false, "a stored weapon counts 0"},
        {CompareEquipmentBySortNumber, {W, 1}, {W, 3}, false, "equal keys, equal class: kept"},
        {CompareEquipmentBySortNumber, {W, 3}, {W, 1}, false, ""},
        {CompareEquipmentBySortNumber, {S, 999}, {W, 4}, false, "a stored weapon is the weapon"},
        {CompareEquipmentBySortNumber, {S, 1001}, {C, 2}, false, "empty stored entry (0) before costume 5"},
        {CompareEquipmentBySortNumber, {S, 1001}, {C, 1}, true, "and after costume -2"},
        {CompareEquipmentBySortNumber, {S, 1001}, {G, 5}, true, "equal key 0: class 3 after the guard's 1"},
        {CompareEquipmentBySortNumber, {I, 10}, {S, 1001}, true, "other kinds are class 4"},
        {CompareSkillsBySortNumber, {0, 0}, {0, 1}, true, "7 after 2"},
        {CompareSkillsBySortNumber, {0, 1}, {0, 2}, false, "equal skills never swap"},
        {CompareSkillsBySortNumber, {0, 2}, {0, 1}, false, ""},
        {CompareSkillsBySortNumber, {0, 0}, {0, 99}, false, "a skill without a record"},
        {CompareRecipesBySortNumber, {R, 9}, {R, 6}, true, "product 4 after product 2"},
        {CompareRecipesBySortNumber, {R, 6}, {R, 3}, true, "equal products: the larger recipe number after"},
        {CompareRecipesBySortNumber, {R, 9}, {R, 20}, false, "a product without a record"},
        {CompareRecipesBySortNumber, {R, 9}, {R, 77}, false, "a missing recipe"},
        {CompareRecipesBySortNumber, {R, 9}, {I, 10}, false, "not both recipes"},
        {CompareArmsByClass, {G, 5}, {W, 1}, true, "guards after weapons"},
        {CompareArmsByClass, {W, 1}, {W, 2}, true, "30 after -5"},
        {CompareStoredEquipment, {S, 1000}, {S, 999}, true, "accessory class after weapon class"},
        {CompareStoredEquipment, {W, 1}, {S, 1001}, false, "both class 0, number 0"},
    });
    // Recipes 3 and 6 both make accessory 8 (number 2) and go by recipe number; recipe 9 makes
    // accessory 7 (number 4). The item is undecided against all of them, so recipe 9 gets past it
    // because the comb sort also compares entries that are not neighbours.
    EXPECT_EQ(Sorted({{R, 9}, {I, 10}, {R, 6}, {R, 3}}, CompareRecipesBySortNumber), (std::vector<std::int32_t>{3, 10, 6, 9}))
        << "the non-recipe entry stays where it is";
    // The ids stand for weapon 2, costume 1, the empty entry, costume 2 and weapon 1. All five
    // keys differ, so the class never has to break a tie here.
    EXPECT_EQ(Sorted({{C, 2}, {S, 1001}, {W, 2}, {C, 1}, {W, 1}}, CompareEquipmentBySortNumber),
              (std::vector<std::int32_t>{2, 1, 1001, 2, 1}))
        << "-5, -2, the empty entry, 5, 30";
}

TEST_F(SortOrdersTest, QuestMemoMailAndExchangeOrders) {
    // Makes quest 2 the new one. By number alone it would follow quest 1 (2 against 1), so the
    // new-first order has something to overturn.
    SetQuestOffered(2, true);
    CGameSaveData& data = *block;
    data.questProgress[0].questId = 0; // its requirement met: ready to report
    // 5 of 5 is reached here; the two slots below stand at 0 of 5.
    data.questProgress[0].requirements[0] = {0, 0, 5, 5, {}};
    data.questProgress[1].questId = 1;
    data.questProgress[1].requirements[0] = {0, 0, 5, 0, {}};
    data.questProgress[2].questId = 2;
    data.questProgress[2].requirements[0] = {0, 0, 5, 0, {}};
    // Reported: its completed bit in the play record.
    data.SetQuestState(2, 3);
    data.playRecord.SetQuestCompleted(2);
    // Counts are indexed by monster id, not by entry: entries 0 and 1 (monsters 3 and 4) tie at 4
    // defeats, and entry 2 (monster 5) has none. The byte for monster 3 then marks it as seen and
    // breaks the tie.
    data.playRecord.defeatCounts[3] = 4;
    data.playRecord.defeatCounts[4] = 4;
    data.playRecord.perMonsterBytes[3] = 1;
    // Mail 0 is added twice, so the references below are positions in the mail list: 0 a plain
    // letter, 1 the one with the attachment, 2 a plain letter marked as done.
    for (std::int32_t id : {0, 1, 0}) ASSERT_TRUE(AddMail(id));
    MarkMailDone(2);
    Check({
        {CompareQuestsByNumber, {0, 0}, {0, 2}, true, "3 after 2"},
        {CompareQuestsNewFirst, {0, 1}, {0, 2}, true, "quest 2 is new: it comes first"},
        {CompareQuestsNewFirst, {0, 2}, {0, 1}, false, ""},
        {CompareQuestsNewFirst, {0, 0}, {0, 1}, true, "neither new: by number"},
        {CompareQuestSlotsByState, {0, 1}, {0, 0}, true, "in progress after ready to report"},
        {CompareQuestSlotsByState, {0, 0}, {0, 1}, false, ""},
        {CompareQuestSlotsByState, {0, 2}, {0, 1}, false, "reported against in progress: undecided"},
        {CompareQuestSlotsByState, {0, 1}, {0, 2}, false, ""},
        {CompareQuestSlotsByNumber, {0, 0}, {0, 7}, true, "an empty slot counts 0"},
        {CompareMemoByNumber, {0, 1}, {0, 0}, true, "9 after 5"},
        {CompareMemoByNumber, {0, 0}, {0, 2}, false, "equal numbers never swap"},
        {CompareMemoByNumber, {0, 1}, {0, 50}, false, "a missing entry: undecided"},
        {CompareMemoByNumber, {0, 3}, {0, 1}, true, "a negative number after every other"},
        {CompareMemoByNumber, {0, 1}, {0, 3}, false, ""},
        {CompareMemoByNumber, {0, 2}, {0, 0}, true, "equal numbers: the later entry after"},
        {CompareMemoByNumberSafe, {0, 3}, {0, 1}, false, "the report's order keeps a negative number first"},
        {CompareMemoByNumberSafe, {0, 1}, {0, 50}, true, "a missing entry counts 0"},
        {CompareMemoByDefeats, {0, 2}, {0, 0}, true, "fewer defeats after"},
        {CompareMemoByDefeats, {0, 1}, {0, 0}, true, "equal defeats: not seen after seen"},
        {CompareMemoByDefeats, {0, 0}, {0, 1}, false, ""},
        {CompareMailByState, {0, 0}, {0, 1}, true, "a plain letter after the attachment"},
        {CompareMailByState, {0, 0}, {0, 2}, true, "and after a done one"},
        {CompareMailByState, {0, 2}, {0, 1}, true, "a done letter after a waiting attachment"},
        {CompareValueAscending, {0, 4}, {0, 4}, true, "equal values swap"},
        {CompareValueAscending, {0, 3}, {0, 4}, false, ""},
        {CompareExchangeByName, {0, 3}, {0, 0}, false, "an exchange that makes nothing: false both ways"},
        {CompareExchangeByName, {0, 0}, {0, 3}, false, ""},
        {CompareExchangeByPrice, {0, 0}, {0, 2}, true, "30 medals after 10"},
        {CompareExchangeByClass, {0, 2}, {0, 1}, true, "recipes (7) after guards"},
        {CompareExchangeByClass, {0, 3}, {0, 1}, false, "invalid goods: undecided"},
        {CompareRefsByPriceGroup, {W, 3}, {W, 1}, true, "300 after 100"},
        {CompareRefsByPrice, {W, 3}, {W, 1}, false, "the other way"},
        {CompareRefsByPrice, {W, 1}, {W, 3}, true, ""},
    });
    EXPECT_EQ(Sorted({{0, 0}, {0, 1}, {0, 2}}, CompareQuestSlotsByState), (std::vector<std::int32_t>{0, 1, 2}));
    // Starts with the first two slots the wrong way round, so the sort has to swap them, whereas
    // the line above starts in order and must be left as it is.
    EXPECT_EQ(Sorted({{0, 1}, {0, 0}, {0, 2}}, CompareQuestSlotsByState), (std::vector<std::int32_t>{0, 1, 2}))
        << "ready to report before in progress; the reported slot stays last";
    EXPECT_EQ(Sorted({{0, 0}, {0, 1}, {0, 2}}, CompareMailByState), (std::vector<std::int32_t>{1, 2, 0}));
    // The values here are distinct because this callback answers true for equal ones, which gives
    // them no settled order.
    EXPECT_EQ(Sorted({{0, 2}, {0, 0}, {0, 1}}, CompareValueAscending), (std::vector<std::int32_t>{0, 1, 2}));
}

// Missing names count as empty text, which comes before any real name. Skills go by the name shown
// in English but by their reading in Korean, so the same pair gives opposite answers.
TEST_F(SortOrdersTest, NamesFollowTheCollationWithTagsRemovedAndSkillsTheirReading) {
    Check({
        {CompareItemsByName, {W, 1}, {W, 2}, true, "Dague after Arc"},
        {CompareItemsByName, {W, 4}, {W, 3}, false, "Baton before Cimeterre"},
        {CompareItemsByName, {W, 2}, {I, 99}, true, "a name after the empty one"},
        {CompareArmsByName, {W, 1}, {G, 55}, true, "a missing guard is the empty name"},
        {CompareSkillsByName, {0, 0}, {0, 1}, false, "Blaze before Frost"},
        {CompareSkillsByName, {0, 1}, {0, 0}, true, ""},
        {CompareSkillsByName, {0, 0}, {0, 250}, true, "ids past 249 are the empty text"},
    });
    // Arc, Baton, Cimeterre, Dague: weapons 2, 4, 3, 1.
    EXPECT_EQ(Sorted({{W, 1}, {W, 2}, {W, 3}, {W, 4}}, CompareItemsByName), (std::vector<std::int32_t>{2, 4, 3, 1}));

    UseLanguage(kLanguageFrench);
    // "\x1B" "F0Arc" would sort among the F's if the tag were read as letters.
    Check({
        {CompareItemsByName, {W, 2}, {W, 1}, false, "Arc before Dague"},
        {CompareItemsByName, {W, 1}, {W, 2}, true, ""},
        {CompareItemsByName, {W, 2}, {W, 4}, false, "Arc before B\xC3\xA2ton"},
        {CompareItemsByName, {W, 4}, {W, 3}, false, "B\xC3\xA2ton before Cimeterre"},
    });

    // The Korean source file is empty, so the two skills still have their rows from the English
    // one, readings "zz" and "aa" included.
    UseLanguage(kLanguageKorean);
    Check({
        {CompareSkillsByName, {0, 0}, {0, 1}, true, "reading zz after aa"},
        {CompareSkillsByName, {0, 1}, {0, 0}, false, ""},
    });
}

// A plain TEST, since the mapping needs no tables or texts. The cases take the first and last page
// of each group, such as 12 and 22 for group 2; pages outside 0 to 42 fall back to group 0.
TEST(SortOrderMappers, ManualPagesFallIntoTheirGroups) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0},  {9, 0},  {10, 1}, {11, 1}, {12, 2}, {22, 2}, {23, 3},
                                                           {28, 3}, {29, 4}, {32, 4}, {33, 5}, {42, 5}, {43, 0}, {-1, 0}};
    for (const auto& [page, group] : cases) EXPECT_EQ(ManualPageGroup(page), group) << page;
}

} // namespace querytest::sortorders_test
