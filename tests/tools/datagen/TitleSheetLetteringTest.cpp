// The title sheet's logo and prompt cells carry lettering (the title told the player
// nothing when they were flat plates): dark ink inside each plate, the prompt in the
// words of its language and its script's face.
#include "game/ui/flow/TitleScreenArt.h"
#include "tools/datagen/TitleScreenWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The RGBA8 texels of the sheet file: its one texture of one level closes the file.
std::uint32_t InkedTexels(const std::vector<std::uint8_t>& file, const SpriteDef& cell) {
    const std::size_t texels = std::size_t{kTitleSheetSize} * kTitleSheetSize * 4;
    EXPECT_GE(file.size(), texels);
    if (file.size() < texels) return 0;
    const std::uint8_t* pixels = file.data() + file.size() - texels;
    std::uint32_t inked = 0;
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            const std::uint8_t* p = pixels + (std::size_t{cell.y + v} * kTitleSheetSize + cell.x + u) * 4;
            if (p[0] < 96 && p[1] < 96 && p[2] < 96) ++inked;
        }
    }
    return inked;
}

TEST(TitleSheetLettering, TheLogoAndThePromptAreLetteredInTheirLanguage) {
    std::string error;
    const std::vector<std::uint8_t> english = datagen::TitleSheetFile(0, &error);
    ASSERT_FALSE(english.empty()) << error;
    const SpriteDef* latin = TitleCellTable(true);
    EXPECT_GT(InkedTexels(english, latin[kTitleLogoCell]), 2000u);
    const std::uint32_t prompt = InkedTexels(english, latin[kTitlePromptCell]);
    EXPECT_GT(prompt, 300u);
    // Most of the plate stays plate: the words are on it, not a dark block.
    EXPECT_LT(prompt, latin[kTitlePromptCell].w * latin[kTitlePromptCell].h / 3);
    const std::vector<std::uint8_t> french = datagen::TitleSheetFile(1, &error);
    ASSERT_FALSE(french.empty()) << error;
    EXPECT_NE(InkedTexels(french, latin[kTitlePromptCell]), prompt) << datagen::TitlePromptWords(1);
    // Korean and Traditional Chinese read their own words in their own script's face
    // (the Latin face has none of their glyphs, so a sheet lettered with it is empty).
    for (const std::uint32_t language : {4u, 6u}) {
        SCOPED_TRACE(language);
        EXPECT_STRNE(datagen::TitlePromptWords(language), datagen::TitlePromptWords(0));
        const std::vector<std::uint8_t> asian = datagen::TitleSheetFile(language, &error);
        ASSERT_FALSE(asian.empty()) << error;
        const SpriteDef& cell = TitleCellTable(false)[kTitlePromptCell];
        const std::uint32_t inked = InkedTexels(asian, cell);
        EXPECT_GT(inked, 300u);
        EXPECT_LT(inked, cell.w * cell.h / 3);
    }
}

} // namespace
