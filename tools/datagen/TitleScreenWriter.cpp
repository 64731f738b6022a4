#include "tools/datagen/TitleScreenWriter.h"

#include "game/ui/flow/TitleScreenArt.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FlatCanvas.h"

#include <algorithm>
#include <cmath>

namespace datagen {

std::vector<std::uint8_t> TitleSheetFile(bool latin) {
    FlatCanvas canvas(kTitleSheetSize, kTitleSheetSize);
    const SpriteDef* cells = TitleCellTable(latin);
    const SpriteDef& back = cells[kTitleBackgroundCell];
    canvas.Fill(back.x, back.y, back.w, back.h, kTitleBackgroundColor);
    canvas.Fill(back.x, back.y + back.h * 5 / 8, back.w, back.h / 8, kTitleHorizonColor);
    const SpriteDef& logo = cells[kTitleLogoCell];
    canvas.Fill(logo.x, logo.y, logo.w, logo.h, kTitleLogoColor);
    const SpriteDef& prompt = cells[kTitlePromptCell];
    canvas.Fill(prompt.x, prompt.y, prompt.w, prompt.h, kTitlePromptColor);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    for (std::uint32_t frame = 0; frame < kTitleTwinkleFrames; ++frame) {
        // Grows over the first half of the animation and shrinks over the second.
        const float size = 2.0f + 12.0f * (1.0f - std::fabs(static_cast<float>(frame) - 7.5f) / 7.5f);
        for (std::int32_t first : {kTitleFirstTwinkleCell, kTitleSecondTwinkleCell}) {
            const SpriteDef& c = cells[first + static_cast<std::int32_t>(frame)];
            canvas.Disc(c.x, c.y, c.w, c.h, size, white);
        }
    }
    return FlatTextureFile(canvas);
}

std::vector<std::uint8_t> TitlePictureFile(std::uint32_t index) {
    if (index == 0) {
        // The drift band: pale blue over the middle half, clear above and below.
        FlatCanvas canvas(512, 128);
        const std::uint8_t band[4] = {160, 200, 240, 160};
        canvas.Fill(0, 32, 512, 64, band);
        return FlatTextureFile(canvas);
    }
    if (index == 1) {
        FlatCanvas canvas(64, 64);
        const std::uint8_t veil[4] = {96, 48, 136, 96};
        canvas.Fill(0, 0, 64, 64, veil);
        return FlatTextureFile(canvas);
    }
    FlatCanvas canvas(1024, 512);
    const std::uint8_t teal[4] = {48, 168, 160, 255};
    const std::uint8_t amber[4] = {232, 136, 40, 255};
    canvas.Disc(0, 0, 1024, 512, 200.0f, index == 2 ? teal : amber);
    return FlatTextureFile(canvas);
}

bool WriteTitleScreen(EntrySink& sink) {
    const std::vector<std::uint8_t> sheets[2] = {TitleSheetFile(true), TitleSheetFile(false)};
    for (std::uint32_t language = 0; language < kTitleSheetLanguages; ++language) {
        const bool asian = language == 4 || language == 6;
        if (!sink.PutCompressed(Writer::TitleScreen, kTitleSheetFileId + language, sheets[asian ? 1 : 0])) return false;
    }
    for (std::uint32_t i = 0; i < kTitlePictures; ++i) {
        if (!sink.PutCompressed(Writer::TitleScreen, kTitleFirstPictureId + i, TitlePictureFile(i))) return false;
    }
    return true;
}

} // namespace datagen
