// The graphics page's choice labels read what the stored value means: a value of 0 is
// the highest quality (the presets' first, the settings tool's first radio), the window
// mode's 0 the full screen and a light shaft's 0 on.
#include "tests/game/ui/GeneratedTextFixture.h"

#include "game/ui/flow/DiarySlotSummary.h"
#include "game/ui/hud/OperationGuide.h"
#include "game/ui/menu/DiarySlotWnd.h"
#include "game/ui/settings/OptionPlates.h"
#include "game/ui/window/TextSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using GeneratedLabelsTest = GeneratedTextFixture;

TEST_F(GeneratedLabelsTest, EachStoredValueIsLabelledWithItsMeaning) {
    struct Case {
        std::int32_t kind;
        std::uint32_t value;
        const char* label;
    };
    // Kind 0: the window mode and light shafts; 1 the frame rate; 2 textures and the
    // like; 3 shadows and the like (with off); 4 the quality preset (with custom).
    const Case cases[] = {
        {0, 0, "On"},   {0, 1, "Off"},    {1, 0, "60 fps"}, {1, 2, "20 fps"}, {2, 0, "High"},
        {2, 1, "Medium"}, {2, 2, "Low"},  {3, 0, "High"},   {3, 2, "Low"},    {3, 3, "Off"},
        {4, 0, "High"}, {4, 3, "Custom"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(GetGameText(CGraphicConfigPlate::LabelRow(c.kind, c.value))), c.label)
            << "kind " << c.kind << " value " << c.value;
    }
    // The window mode's row asks for the full screen, which its value 0 turns on.
    EXPECT_EQ(std::string(GetGameText(3214)), "Full Screen");
}

} // namespace

namespace {

// The controls help and the diary's help line tell the keys in the reader's language:
// Backspace leaves a menu that Escape opened, and the diary's Start hint and the
// result's guide line, the test battle's monster names and the settings pages (the
// system, camera, sound and graphics pages) are no English words in Korean or
// Traditional Chinese.
TEST_F(GeneratedLabelsTest, TheControlsHelpTellsWhichKeyLeavesAMenu) {
    EXPECT_NE(std::string(GetGameText(3055)).find("Backspace leaves"), std::string::npos);
    // The settings pages' titles, rows and values, in English first.
    std::vector<std::uint32_t> settingsRows = {2802, 3038, 2803, 2804, 2805, 2806, 2899, 2900, 2958, 2959, 2960,
                                               2964, 2967, 2968, 2972, 2985, 2986, 2987, 2996, 3042, 3048, 3049,
                                               3050, 3051, 3053, 3054, 3131, 3133, 3134, 3135, 3266, 3267, 3270,
                                               3277, 3279, 3281};
    for (std::uint32_t row = 3214; row <= 3226; ++row) settingsRows.push_back(row);
    for (std::uint32_t row = 3230; row <= 3235; ++row) settingsRows.push_back(row);
    std::vector<std::string> english;
    for (std::uint32_t row : settingsRows) english.push_back(GetGameText(row));
    for (std::uint32_t language : {kLanguageEnglish, kLanguageKorean, kLanguageTraditionalChinese}) {
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded()) << language;
        EXPECT_NE(std::string(GetGameText(3065)).find("Backspace"), std::string::npos) << language;
        if (language != kLanguageEnglish) {
            EXPECT_EQ(std::string(GetGameText(4337)).find("Start"), std::string::npos) << language;
            // The result's guide line in the reader's words (a Big5 trail byte may be a
            // Latin letter: the English words are looked for).
            EXPECT_EQ(std::string(GetGameText(4317)).find("Next"), std::string::npos) << language;
            // The test battle's monsters, whose names the battle's plates show.
            EXPECT_EQ(std::string(GetGameText(1375)).find("Slime"), std::string::npos) << language;
            EXPECT_EQ(std::string(GetGameText(1377)).find("Crab"), std::string::npos) << language;
            EXPECT_EQ(std::string(GetGameText(1376)).find("Beetle"), std::string::npos) << language;
            for (std::size_t i = 0; i < settingsRows.size(); ++i)
                EXPECT_NE(GetGameText(settingsRows[i]), english[i]) << language << " row " << settingsRows[i];
        }
    }
}

// Outside the Latin-script languages the talk box does not wrap (its wrap width is the
// screen's): each line of a row must fit the box's 736 inner units at glyph size 32.
constexpr float kTalkBoxWidth = 736.0f;
void ExpectEachLineFits(const std::string& text, float width, std::uint32_t language, std::uint32_t row) {
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        const std::string line = text.substr(begin, end - begin);
        float extent[2] = {0.0f, 0.0f};
        EXPECT_TRUE(MeasureText(line.c_str(), 32.0f, extent));
        EXPECT_LE(extent[0], width) << language << " row " << row << ": " << line;
        begin = end + 1;
    }
}

// The church keeper's name, talk, top menu, questions and help lines are read in the
// reader's own words: Korean and Traditional Chinese had none of them, so the keeper
// spoke English there, its lines running past the message box.
TEST_F(GeneratedLabelsTest, TheChurchSpeaksTheReadersLanguage) {
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    std::vector<std::uint32_t> rows = {141, 3807, 3809, 3853, 3854, 4004};
    for (const auto& [first, last] : {std::pair{3785u, 3792u}, std::pair{3795u, 3804u}, std::pair{3812u, 3833u},
                                      std::pair{3835u, 3838u}, std::pair{3841u, 3850u}, std::pair{3856u, 3869u}}) {
        for (std::uint32_t row = first; row <= last; ++row) rows.push_back(row);
    }
    std::vector<std::string> english;
    for (std::uint32_t row : rows) {
        english.push_back(GetGameText(row));
        EXPECT_FALSE(english.back().empty()) << "row " << row;
    }
    for (std::uint32_t language : {kLanguageKorean, kLanguageTraditionalChinese}) {
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded()) << language;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string text = GetGameText(rows[i]);
            EXPECT_FALSE(text.empty()) << language << " row " << rows[i];
            EXPECT_NE(text, english[i]) << language << " row " << rows[i];
            // The top menu's help lines, in the 272 units of the help box the menu's
            // narrower window leaves them; the talk in the talk box.
            const bool help = rows[i] == 3822 || rows[i] == 3860 || rows[i] == 3830 || rows[i] == 3795;
            ExpectEachLineFits(text, help ? 272.0f : kTalkBoxWidth, language, rows[i]);
        }
    }
    CTextDrawer::Destroy();
}

// The other keepers' talk (the camp's alchemist, quest counter, weapon shop and medal
// exchange) and the messages of the new adventure and the world map, in Korean and
// Traditional Chinese, are broken into lines that fit the talk box: unbroken, they ran
// on past its right edge.
TEST_F(GeneratedLabelsTest, TheKeepersAndMessagesTalkInLinesThatFitTheTalkBox) {
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    const std::vector<std::uint32_t> rows = {
        // alchemist
        3706, 3716, 3720, 3725, 3729, 3730, 3731, 3732, 3733, 3734, 3735, 3742, 3743, 3744, 3745, 3754, 3756,
        // quest counter
        4016, 4017, 4020, 4021, 4022, 4033, 4038, 4039, 4040, 4043, 4044, 4073, 4075, 4078, 4111,
        // weapon shop and medal exchange
        4108, 4090, 3913, 4100, 3925, 4103, 3928, 4104, 3929, 3937, 3939,
        // new adventure and world map
        2937, 3094, 3123, 3136, 3105, 3106, 3116};
    for (std::uint32_t language : {kLanguageKorean, kLanguageTraditionalChinese}) {
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded()) << language;
        for (std::uint32_t row : rows) {
            const std::string text = GetGameText(row);
            EXPECT_FALSE(text.empty()) << language << " row " << row;
            ExpectEachLineFits(text, kTalkBoxWidth, language, row);
        }
    }
    CTextDrawer::Destroy();
}

// The help pages' texts in Korean and Traditional Chinese, in lines that fit their page's
// text box (the box less its 24-unit margins: 744 units on a wide text page of those
// languages, 888 beside a picture) and in at most its three lines: unbroken, the gauge
// pages' one line ran on past the box's right edge.
TEST_F(GeneratedLabelsTest, TheHelpPagesReadInLinesThatFitTheirTextBox) {
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    struct Page {
        std::uint32_t row;
        bool wide;
    };
    // The generated table's pages: topic 0's two pictures and its wide page, topic 1's
    // two pictures, the gauge's level and full pages.
    const Page pages[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, false}, {5, true}, {6, true}};
    for (std::uint32_t language : {kLanguageKorean, kLanguageTraditionalChinese}) {
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded()) << language;
        for (const Page& page : pages) {
            const char* row = GameTextSet().GetText7(page.row);
            const std::string text = row != nullptr ? row : "";
            EXPECT_FALSE(text.empty()) << language << " page " << page.row;
            EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 2) << language << " page " << page.row << ": " << text;
            ExpectEachLineFits(text, page.wide ? 744.0f : 888.0f, language, page.row);
        }
    }
    CTextDrawer::Destroy();
}

// The pause's system menu (skills, accepted quests, manual, settings) in Korean and
// Traditional Chinese: each help line is broken into lines that fit the help box, which
// wraps only Latin-script text. The box is 448 wide and its text starts 32 in, so a line
// keeps to 448 - 2 x 32 = 384 units; the box holds three lines. Unbroken, the skills and
// quests lines ran past the box's right edge.
TEST_F(GeneratedLabelsTest, ThePauseSystemMenusHelpLinesFitTheirBox) {
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    for (std::uint32_t language : {kLanguageKorean, kLanguageTraditionalChinese}) {
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded()) << language;
        for (std::uint32_t row : {2951u, 2969u, 2994u, 3043u}) {
            const char* help = GameTextSet().GetGameTextColumn2(row);
            const std::string text = help != nullptr ? help : "";
            EXPECT_FALSE(text.empty()) << language << " row " << row;
            EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 2) << language << " row " << row << ": " << text;
            ExpectEachLineFits(text, 384.0f, language, row);
        }
    }
    CTextDrawer::Destroy();
}

// A diary slot's save date ends on its plate, 24 short of its right edge, in every
// language: the Korean and Chinese date ("2027／01／03／00:31", sixteen full-width glyphs
// from 572 into the plate) ran about two glyphs past the edge while only the
// Latin-script languages' date was narrowed to its room.
TEST_F(GeneratedLabelsTest, TheDiarySlotsDateEndsOnItsPlate) {
    constexpr float kX = 504.0f, kY = 340.0f;
    for (std::uint32_t language : {kLanguageEnglish, kLanguageGerman, kLanguageKorean, kLanguageTraditionalChinese}) {
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded()) << language;
        CTextDrawer::Destroy();
        CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
        DiarySlotInfo info;
        info.name = "Kai";
        info.character = 0;
        info.slot = 1;
        info.level = 99;
        info.playSeconds = 999 * 3600 + 59 * 60;
        info.year = 2027;
        info.month = 1;
        info.day = 3;
        info.hour = 0;
        info.minute = 31;
        CDiarySlotDisplay display;
        CUIDiarySlotPlate::DrawSlotInfo(info, &display, kX, kY);
        float left = 1920.0f, right = 0.0f;
        for (const CPrimSprt& glyph : display.date) {
            if (glyph.IsHidden() || glyph.rect[2] <= glyph.rect[0]) continue;
            left = std::min(left, glyph.rect[0]);
            right = std::max(right, glyph.rect[2]);
        }
        ASSERT_GT(right, left) << language << ": no date drawn";
        // A narrowed date ends at its room's edge, within a float's rounding.
        EXPECT_LE(right, kX + CUIDiarySlotPlate::kWidth - 24.0f + 0.01f) << language;
    }
    CTextDrawer::Destroy();
}

// The camp's button guide at the lower right says what each button does, before a
// keeper, a signpost, the tavern's door or the music box, and as the result and the
// destination choice run: every line a button's picture and words after it, in the
// reader's language, the whole bar within the screen. The rows were missing, so the
// camp drew an empty bar.
TEST_F(GeneratedLabelsTest, TheCampsButtonGuideSaysWhatEachButtonDoes) {
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    std::vector<std::vector<std::string>> english(16);
    for (std::uint32_t language : {kLanguageEnglish, kLanguageKorean, kLanguageTraditionalChinese}) {
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded()) << language;
        for (std::int32_t kind = 0; kind <= 15; ++kind) {
            std::vector<std::string>& englishLines = english[static_cast<std::size_t>(kind)];
            COperationGuide guide;
            guide.SetGuide(kind);
            ASSERT_GE(guide.lineCount, 1u) << language << " kind " << kind;
            float width = COperationGuide::kBarBase;
            for (std::uint32_t i = 0; i < guide.lineCount; ++i) {
                const std::string line = guide.lines[i] != nullptr ? guide.lines[i] : "";
                SCOPED_TRACE(testing::Message() << language << " kind " << kind << " line " << i << ": " << line);
                ASSERT_GE(line.size(), 3u);
                EXPECT_EQ(line.compare(0, 2, "\x1bP"), 0) << "a button's picture first";
                std::string words;
                for (std::size_t at = 0; at < line.size(); ++at) {
                    if (line[at] == '\x1b') at += 2;
                    else words += line[at];
                }
                EXPECT_FALSE(words.empty());
                if (language == kLanguageEnglish) {
                    englishLines.push_back(line);
                } else if (i < englishLines.size()) {
                    EXPECT_NE(line, englishLines[i]) << "the English words";
                }
                float extent[2] = {0.0f, 0.0f};
                EXPECT_TRUE(MeasureText(line.c_str(), 32.0f, extent));
                width += extent[0] + (i > 0 ? COperationGuide::kLineGap : 0.0f);
            }
            EXPECT_LE(width, 1920.0f) << language << " kind " << kind;
        }
    }
    CTextDrawer::Destroy();
}

} // namespace
