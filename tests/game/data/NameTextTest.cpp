/*
 * Checks how names, descriptions and numbers become text, whether from main text, downloadable
 * text or the save data. NameWorld installs all these sources, and its table cells spell out their
 * own row and column, so an expected string shows exactly which cell was read. The icon tests add
 * a three-byte tag in front of the name. The sources are process-wide, so NameWorld also takes
 * them down again.
 */
#include "SaveTestSupport.h"

#include "FakeContainers.h"
#include "game/data/DlcMgr.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataManager.h"
#include "source/system/Formatter.h"
#include "source/system/Settings.h"
#include "tools/fixtures/DlcPackageWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using fixtures::Bytes;

// A table of `rows` rows whose cell (r, c) reads "<tag> r/c".
Bytes NameTable(const std::string& tag, std::uint32_t rows, std::uint32_t columns) {
    fixtures::XlTableBuilder b(std::vector<std::uint8_t>(columns, fixtures::kXlString));
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::vector<fixtures::XlCell> cells;
        for (std::uint32_t c = 0; c < columns; ++c) cells.emplace_back(tag + " " + std::to_string(r) + "/" + std::to_string(c));
        b.AddRow(cells);
    }
    return b.Build();
}

// English main text of 4,301 rows ("main r/c"), downloadable weapon text ("dlcw r/c")
// and item text ("dlci r/c"), a save-data manager over a save world.
class NameWorld {
public:
    NameWorld() {
        // The text language is global, so it is remembered here and put back by the destructor.
        m_language = GetTextLanguage();
        SetTextLanguage(0);
        tabletest::FakeContainers& fake = tabletest::UseFakeContainers();
        for (std::uint32_t k = 1; k <= 9; ++k) {
            fixtures::PackedContainerWriter w(0);
            if (k == 2) {
                for (int i = 0; i < 4; ++i) w.Add(NameTable("extra", 2, 1));
            } else {
                w.Add(NameTable(k == 1 ? "main" : "other", k == 1 ? 4301 : 2, k == 1 ? 8 : 1));
            }
            fake.entries[CGameTextSet::GroupEntry(0, k)] = w.Build();
        }
        GameTextSet().Load(0, tabletest::LoadFakeContainer);
        // EXPECT and not ASSERT, because a failing ASSERT returns from the function in a way a
        // constructor does not allow.
        EXPECT_TRUE(GameTextSet().IsLoaded());
        EXPECT_TRUE(DlcMgr::Instance().Initialize());
        fixtures::DlcPackageWriter weapons(2, 1);
        weapons.SetItem(2, NameTable("dlcw", 20, 3));
        Merge(weapons.Build());
        fixtures::DlcPackageWriter battles(3, 1);
        battles.SetItem(14, NameTable("dlci", 30, 3));
        Merge(battles.Build());
        CSaveDataManager::Create();
        CSaveDataManager::GetInstance()->Reset();
    }
    ~NameWorld() {
        CSaveDataManager::Destroy();
        DlcMgr::Instance().Terminate();
        GameTextSet().Unload();
        SetTextLanguage(m_language);
    }
    CSaveDataManager& M() { return *CSaveDataManager::GetInstance(); }
    // A member is built before the constructor body and destroyed after the destructor body, so
    // the save world exists for the whole life of the save-data manager.
    savetest::SaveWorld world;

private:
    static void Merge(const Bytes& b) { DlcMgr::Instance().MergePackage(b.data(), b.size()); }
    std::uint32_t m_language = 0;
};

std::string Formatted(std::uint32_t (*format)(char*, std::uint32_t, std::int32_t), std::int32_t id) {
    char buffer[64];
    format(buffer, sizeof buffer, id);
    return buffer;
}

} // namespace

TEST(NameText, IdsReadTheirRowOrTheDownloadableText) {
    NameWorld w;
    struct Case {
        NameKind kind;
        std::int32_t id;
        std::uint32_t column;
        const char* text;
    } cases[] = {
        {NameKind::kWeapon, 160, 0, "dlcw 10/0"}, {NameKind::kWeapon, 175, 0, ""},
        {NameKind::kWeapon, 120, 0, "main 725/0"}, {NameKind::kWeapon, 200, 0, ""},
        {NameKind::kItem, 119, 2, "main 1124/2"}, {NameKind::kItem, 120, 2, "dlci 0/2"},
        {NameKind::kCostume, 35, 0, ""},          {NameKind::kBattleScenario, 300, 4, ""},
        {NameKind::kSkill, 249, 6, "main 484/6"}, {NameKind::kFamily, -1, 0, ""},
        {NameKind::kScenarioNote, 99, 0, "main 4300/0"}, {NameKind::kCampShop, 0, 0, "main 2730/0"},
        {NameKind::kRecoverStone, 9, 2, "main 1364/2"}, {NameKind::kRecoverStone, 10, 4, "main 3839/0"},
        {NameKind::kRecoverStone, 10, 2, ""},
    };
    // The id is added to the first row of its kind: weapon 120 is 605 + 120 = 725 and skill 249 is
    // 235 + 249 = 484. Downloadable ids count from their own start, so weapon 160 is row 160 - 150
    // = 10 and item 120 is row 0. Weapon 175 would be row 25 of a table of 20 and reads empty.
    // Scenario note 99 is the very last main row, 4201 + 99 = 4300.
    for (const Case& c : cases) {
        EXPECT_STREQ(GetNameText(c.kind, c.id, c.column), c.text) << static_cast<int>(c.kind) << " " << c.id;
    }
    EXPECT_EQ(GetBattleMessageRow(99), 3700);
    EXPECT_EQ(GetBattleMessageRow(100), -1);
    EXPECT_EQ(LanguageNameColumn(), 0u);
}

TEST(NameText, ProtagonistsComeFromTheCurrentBlock) {
    NameWorld w;
    EXPECT_STREQ(GetFamilyName(11), "main 11/0"); // no slot current
    EXPECT_STREQ(GetFamilyName(12), "main 12/0");
    // With no slot loaded, the alternate block supplies the protagonists' names.
    w.M().GetAlternate().SetProtagonistNameB("Alt");
    EXPECT_STREQ(GetPersonalName(1), "Alt");
    EXPECT_STREQ(GetPersonalName(2), "main 102/0");

    w.M().GetBlock(4).SetProtagonistNameA("Ria");
    ASSERT_TRUE(w.M().LoadSlot(4, false));
    EXPECT_STREQ(GetFamilyName(0), "Ria");
    // From here the temporary data is the current block, ahead of slot 4 loaded above.
    w.M().SetTemporaryGameData(true);
    GetCurrentGameData()->SetProtagonistNameB("Tem");
    EXPECT_STREQ(GetPersonalName(1), "Tem");
    EXPECT_STREQ(GetLocalPersonalName(1), "Tem");
    // Family id 11 reads protagonist B's stored name too, where the first check still found main
    // text row 11.
    EXPECT_STREQ(GetFamilyName(11), "Tem");

    // A stored name of all 32 bytes without a terminator still ends inside its field.
    std::memset(GetCurrentGameData()->namesOther[0], 'x', 32);
    // Exactly 32 means that no character is lost to a terminator and that nothing of the next
    // field is read along.
    EXPECT_EQ(std::strlen(GetPersonalName(0)), 32u);
}

TEST(NameText, IconTaggedNames) {
    NameWorld w;
    // The second number picks the icon letter: 0 gives K, 1 gives L and 7 gives J, which an item
    // without a record gets as well.
    w.world.Put(savetest::Item(4, 0));
    w.world.Put(savetest::Item(5, 1));
    w.world.Put(savetest::Item(6, 7));
    char buffer[64];
    FormatWeaponName(buffer, sizeof buffer, 120, 12);
    EXPECT_STREQ(buffer, "main 725/0");
    FormatWeaponName(buffer, sizeof buffer, 120, 0);
    // The tag is the escape byte, M and one more character. A hex escape takes every hex digit
    // that follows, and M is not one, so it ends after 1b.
    EXPECT_STREQ(buffer, "\x1bMCmain 725/0");
    FormatWeaponName(buffer, sizeof buffer, 160, 13);
    EXPECT_STREQ(buffer, "\x1bM3dlcw 10/0");
    FormatWeaponName(buffer, sizeof buffer, 3, -1);
    EXPECT_STREQ(buffer, "main 608/0");
    FormatGuardName(buffer, sizeof buffer, 2, true);
    EXPECT_STREQ(buffer, "main 807/0");
    FormatGuardName(buffer, sizeof buffer, 2, false);
    EXPECT_STREQ(buffer, "\x1bMSmain 807/0");
    EXPECT_EQ(Formatted(FormatAccessoryName, 1), "\x1bMFmain 856/0");
    EXPECT_EQ(Formatted(FormatCostumeName, 1), "\x1bMEmain 956/0");
    EXPECT_EQ(Formatted(FormatRecipeName, 1), "\x1bMTmain 1156/0");
    EXPECT_EQ(Formatted(FormatItemName, 4), "\x1bMKmain 1009/0");
    EXPECT_EQ(Formatted(FormatItemName, 5), "\x1bMLmain 1010/0");
    EXPECT_EQ(Formatted(FormatItemName, 6), "\x1bMJmain 1011/0");
    EXPECT_EQ(Formatted(FormatItemName, 7), "\x1bMJmain 1012/0"); // no record
    FormatIconText2884(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "\x1bMMmain 2884/0");
    FormatIconText2828(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "\x1bMNmain 2828/0");

    // Within the capacity, and nothing at all for capacity 0.
    EXPECT_EQ(FormatAccessoryName(buffer, 5, 1), 4u);
    EXPECT_STREQ(buffer, "\x1bMFm");
    buffer[0] = '?';
    EXPECT_EQ(FormatAccessoryName(buffer, 0, 1), 0u);
    EXPECT_EQ(FormatWideNumber(buffer, 0, 5), 0u);
    EXPECT_EQ(buffer[0], '?');
}

TEST(NameText, PaddedWideNumbersUseTheBuiltFormat) {
    char got[64];
    char want[64];
    FormatPaddedWideNumber(got, sizeof got, 42, 5, false);
    // The expected text comes from FormatString itself, so this checks the width and zero flag of
    // the built format and not the look of the digits.
    FormatString(want, sizeof want, "%#5w", 42u);
    EXPECT_STREQ(got, want);
    FormatPaddedWideNumber(got, sizeof got, 42, 12, true);
    FormatString(want, sizeof want, "%#012w", 42u);
    EXPECT_STREQ(got, want);
    FormatWideNumber(got, sizeof got, 7);
    FormatString(want, sizeof want, "%w", 7u);
    EXPECT_STREQ(got, want);
}

TEST(NameText, ScenarioNamesAndDescriptionsFollowTheirKind) {
    NameWorld w;
    w.world.Put(savetest::Scenario(10, 1));
    w.world.Put(savetest::Scenario(11, 2));
    w.world.Put(savetest::Scenario(12, 2));
    // The quest link is worked out after loading; here it is set by hand.
    const_cast<CBtlSnFixData*>(CAllBtlSnFixData::GetInstance()->GetById(11))->questLink = 7;
    const_cast<CBtlSnFixData*>(CAllBtlSnFixData::GetInstance()->GetById(12))->questLink = 150;
    // Link 7 reads quest row 1575 + 7 = 1582. Link 150 is out of range, so scenario 12 falls back
    // to its own row, 1730 + 12 = 1742.
    EXPECT_STREQ(GetBattleScenarioName(11), "main 1582/0");
    EXPECT_STREQ(GetBattleScenarioName(12), "main 1742/0");
    EXPECT_STREQ(GetBattleScenarioName(10), "main 1740/0");
    GetCurrentGameData()->descriptionIndex = 5;
    // Scenario 10 is of the other kind and reads a scenario note, row 4201 + 5, chosen by the
    // current game data. Index 100 is past the notes and reads empty.
    EXPECT_STREQ(GetBattleScenarioDescription(10), "main 4206/0");
    GetCurrentGameData()->descriptionIndex = 100;
    EXPECT_STREQ(GetBattleScenarioDescription(10), "");
    // The name came from a quest row, but the description is column 2 of the scenario's own row,
    // 1730 + 11 = 1741.
    EXPECT_STREQ(GetBattleScenarioDescription(11), "main 1741/2");
    EXPECT_STREQ(GetBattleScenarioDescription(500), "");
}
