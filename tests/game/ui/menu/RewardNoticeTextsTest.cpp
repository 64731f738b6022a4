// Rows 4054 and 4064 have two readers: the camp's content notice and the quest
// counter's reward message. Both hand the row the thing's name (and a costume's wearer);
// on the generated rows of all three scripts each reader's text names them.
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/camp/CampNotices.h"
#include "game/ui/menu/QuestCounter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Generated item 1 is the Healing Herb, weapon 1 the Long Sword, family 11 Lysa.
constexpr std::int32_t kHerb = 1, kSword = 1, kLysa = 11;
constexpr std::int32_t kLysasCostume = 3;

class RewardNoticeTextsTest : public GeneratedTextDrawerFixture {
protected:
    void SetUp() override {
        GeneratedTextDrawerFixture::SetUp();
        CItemFixData herb;
        herb.Reset();
        herb.id = kHerb;
        herb.bag = 0;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(herb));
        CCostumeFixData costume;
        costume.Reset();
        costume.id = kLysasCostume;
        costume.familyId = kLysa;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllCostumeFixData>(costume));
    }
    void TearDown() override {
        CAllCostumeFixData::Destroy();
        CAllItemFixData::Destroy();
        SetTextLanguage(kLanguageEnglish);
        GeneratedTextDrawerFixture::TearDown();
    }
    static void UseLanguage(std::int32_t language) {
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
    }
    static std::string Notice(std::int32_t kind, std::uint32_t id) {
        DlcData notice;
        notice.kind = kind;
        notice.dataId = id;
        char out[kNoticeTextBytes];
        FormatCampNoticeText(out, notice);
        return out;
    }
    std::string Reward(std::uint8_t kind, std::int16_t id, std::uint32_t expectedRow) {
        quest.reportedTable = 20; // an ordinary table: the message names the reward
        quest.lastReward.Init();
        quest.lastReward.kind = kind;
        quest.lastReward.id = id;
        quest.lastReward.amount = 1;
        char out[256];
        EXPECT_EQ(quest.FormatRewardMessage(out, sizeof out), expectedRow);
        return out;
    }
    CUIShopModuleQuest quest;
};

// The texts as stored: Korean in code page 949, Chinese in 950. The icon escapes
// (escape, 'M', code) of the Korean and Chinese names show where each name went.
#define KO_RECEIVED "\xC0\xBB(\xB8\xA6) \xB9\xDE\xBE\xD2\xBD\xC0\xB4\xCF\xB4\xD9!" /* 을(를) 받았습니다! */
#define ZH_RECEIVED "\xA6\xAC\xA8\xEC\xA4" "F"                                    /* 收到了 */
#define ZH_BANG "\xA1" "I"                                                          /* ！ */

struct Case {
    std::int32_t language;
    const char* item;    // the herb, from either reader
    const char* weapon;  // the sword, from either reader
    const char* costume; // Lysa's costume (the generated text names no costume)
    const char* nameless; // a reward kind without a name
};
const Case kCases[] = {
    {kLanguageEnglish, "You received Healing Herb!", "You received Long Sword!", "You received  for Lysa!", "You received !"},
    {kLanguageKorean, "\x1bMK\xC4\xA1\xC0\xAF \xBE\xE0\xC3\xCA" KO_RECEIVED /* 치유 약초 */,
     "\xB7\xD5\xBC\xD2\xB5\xE5" KO_RECEIVED /* 롱소드 */,
     "\xB8\xAE\xBB\xE7\xC0\xC7 \xC0\xC7\xBB\xF3 \x1bME" KO_RECEIVED /* 리사의 의상 */, KO_RECEIVED},
    {kLanguageTraditionalChinese, ZH_RECEIVED "\x1bMK\xAAv\xC2\xA1\xAF\xF3" ZH_BANG /* 治癒草 */,
     ZH_RECEIVED "\xAA\xF8\xBC" "C" ZH_BANG /* 長劍 */,
     ZH_RECEIVED "\xB2\xFA\xB2\xEF\xAA\xBA\xAA" "A" "\xB8\xCB\x1bME" ZH_BANG /* 莉莎的服裝 */, ZH_RECEIVED ZH_BANG},
};

TEST_F(RewardNoticeTextsTest, BothReadersNameTheThingAndTheWearerInEveryScript) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.language);
        UseLanguage(c.language);
        EXPECT_EQ(Notice(DlcData::kItem, kHerb), c.item);
        EXPECT_EQ(Notice(DlcData::kWeapon, kSword), c.weapon);
        EXPECT_EQ(Notice(DlcData::kCostume, kLysasCostume), c.costume);
        EXPECT_EQ(Reward(1, kHerb, 4054), c.item);
        EXPECT_EQ(Reward(3, kSword, 4054), c.weapon);
        EXPECT_EQ(Reward(16, kLysasCostume, 4064), c.costume);
        // A recipe names nothing: the row's name is left empty, never shown as a conversion.
        EXPECT_EQ(Reward(9, 2, 4054), c.nameless);
    }
}

} // namespace
