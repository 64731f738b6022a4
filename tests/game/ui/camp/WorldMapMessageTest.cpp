// The world map's message texts from the default archive's texts: the English rows'
// word tags expanded by the text drawer, the Korean rows formatted.
#include "game/ui/camp/WorldMapMessage.h"
#include "game/ui/camp/WorldMapScene.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include <string>

namespace {

using WorldMapMessageTest = GeneratedTextDrawerFixture;

TEST_F(WorldMapMessageTest, TheTextNamesWhatTheMessageNames) {
    struct Case {
        SWorldMapMessage message;
        const char* text;
    };
    const Case cases[] = {
        {{3104, 0, {-1, -1}}, "Start this battle?"},
        {{3105, 1, {0, -1}}, "Aren must be in the party for this battle."},
        {{3106, 1, {0, 11}}, "Aren and Lysa must be in the party for this battle."},
        {{3109, 2, {3, -1}}, "A new place is open: Stone Circle."},
        {{3110, 4, {3, -1}}, "New battles are offered here."},
        {{3110, 5, {1, -1}}, "Healing Herb"},
        {{3110, 5, {150, -1}}, ""},
        // A location past the named ones, and a row the texts do not hold.
        {{3109, 2, {47, -1}}, "A new place is open: ."},
        {{3112, 0, {-1, -1}}, ""},
        {{-1, 0, {-1, -1}}, ""},
    };
    for (const Case& c : cases) {
        char text[kWorldMapMessageBytes] = "stale";
        FormatWorldMapMessage(c.message, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.message.textRow;
    }
}

// The row's two tags (15 bytes) just fit; the rest of the row is cut before the names
// are put in, and the names never run past the buffer.
TEST_F(WorldMapMessageTest, ALongNameIsCutAtTheBuffer) {
    char text[16];
    FormatWorldMapMessage({3106, 1, {0, 11}}, text, sizeof text);
    EXPECT_STREQ(text, "Aren and Lysa");
    char tiny[4];
    FormatWorldMapMessage({3109, 2, {3, -1}}, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "A n");
}

// Korean and Traditional Chinese rows are formats: the name goes where "%s" stands, in
// the row's own script.
TEST_F(WorldMapMessageTest, KoreanRowsAreFormattedWithTheName) {
    SetTextLanguage(kLanguageKorean);
    GameTextSet().Unload();
    GameTextSet().Load(kLanguageKorean);
    ASSERT_TRUE(GameTextSet().IsLoaded());
    // The rows are held in the game's Korean code page: compared up to the "%s".
    const std::string row = GameTextSet().GetGameText(3109);
    ASSERT_NE(row.find(": %s"), std::string::npos);
    char text[kWorldMapMessageBytes];
    FormatWorldMapMessage({3109, 2, {3, -1}}, text, sizeof text);
    EXPECT_EQ(std::string(text), row.substr(0, row.find("%s")) + "\xB5\xB9\xC0\xC7 \xB0\xED\xB8\xAE" /* 돌의 고리 */);
    FormatWorldMapMessage({3110, 4, {3, -1}}, text, sizeof text);
    EXPECT_STREQ(text, GameTextSet().GetGameText(3116)) << "the general notice as it stands";
    SetTextLanguage(kLanguageEnglish);
}

} // namespace
