// The delete panel's two slot messages on the generated text: the grammar tags take
// the slot number, name and level in English; Korean and Traditional Chinese format
// them through the checked formatter, and a buffer too small still ends its text.
#include "GeneratedTextFixture.h"

#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/flow/DiaryPanels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class DiaryMessagesTest : public GeneratedTextFixture {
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
    void Use(std::uint32_t language) {
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded());
    }
    static std::string Message(std::uint32_t row, std::int32_t slot, const char* name, std::int32_t level,
                               std::uint32_t capacity = 256) {
        char text[256];
        std::memset(text, 'x', sizeof text);
        FormatDiarySlotMessage(text, capacity, row, slot, name, level);
        return text;
    }
};

TEST_F(DiaryMessagesTest, TheSlotMessagesCarryTheSlotNameAndLevelInEveryScript) {
    const struct {
        std::uint32_t language;
        const char* ask;
        const char* done;
    } cases[] = {
        {kLanguageEnglish, "Erase diary 4, the adventure of Aren at level 12?", "Diary 4 was erased."},
        // Stored in their code pages: checked by their parts.
        {kLanguageKorean, nullptr, nullptr},
        {kLanguageTraditionalChinese, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Use(c.language);
        // Korean and Chinese rows are stored in their code pages; the names come from
        // the same table, so the expected text is the table's own name inside.
        const char* name = c.language == kLanguageEnglish ? "Aren" : GameTextSet().GetGameText(0);
        ASSERT_NE(name, nullptr);
        const std::string ask = Message(kDiaryDeleteAskRow, 3, name, 12);
        const std::string done = Message(kDiaryDeletedRow, 3, nullptr, 0);
        if (c.language == kLanguageEnglish) {
            EXPECT_EQ(ask, c.ask);
            EXPECT_EQ(done, c.done);
        } else {
            EXPECT_NE(ask.find(name), std::string::npos) << c.language;
            EXPECT_NE(ask.find("12"), std::string::npos) << c.language;
            EXPECT_EQ(ask.find('%'), std::string::npos) << c.language;
            EXPECT_EQ(done.find('%'), std::string::npos) << c.language;
            EXPECT_EQ(done.find('4'), done.rfind('4')) << c.language;
        }
        EXPECT_EQ(ask.find('\x1b'), std::string::npos) << c.language;
    }
}

TEST_F(DiaryMessagesTest, ATooSmallBufferStillEndsItsText) {
    for (std::uint32_t language : {kLanguageEnglish, kLanguageKorean}) {
        Use(language);
        for (std::uint32_t capacity : {1u, 8u, 20u}) {
            char text[32];
            std::memset(text, 'x', sizeof text);
            FormatDiarySlotMessage(text, capacity, kDiaryDeleteAskRow, 9, "A very long hero name indeed", 99);
            EXPECT_LT(std::strlen(text), capacity) << language << " " << capacity;
            EXPECT_EQ(text[capacity], 'x') << "nothing written past the capacity";
        }
    }
}

} // namespace
