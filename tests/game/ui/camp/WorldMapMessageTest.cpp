// The world map's message texts from the default archive's English texts.
#include "game/ui/camp/WorldMapMessage.h"
#include "game/ui/camp/WorldMapScene.h"
#include "tests/game/ui/GeneratedTextFixture.h"

namespace {

using WorldMapMessageTest = GeneratedTextFixture;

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
        {{3107, 0, {-1, -1}}, ""},
        {{-1, 0, {-1, -1}}, ""},
    };
    for (const Case& c : cases) {
        char text[kWorldMapMessageBytes] = "stale";
        FormatWorldMapMessage(c.message, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.message.textRow;
    }
}

TEST_F(WorldMapMessageTest, ALongNameIsCutAtTheBuffer) {
    char text[16];
    FormatWorldMapMessage({3106, 1, {0, 11}}, text, sizeof text);
    EXPECT_STREQ(text, "Aren and Lysa m");
}

} // namespace
