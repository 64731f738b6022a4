/*
 * Paints the title sheets and pictures on flat canvases and stores them compressed.
 * WriteTitleScreen goes through the languages, then the pictures, and stops at the first failure.
 * An empty sheet is the sign that lettering failed, and its message is then handed to the sink.
 */
#include "tools/datagen/TitleScreenWriter.h"

#include "game/ui/flow/TitleScreenArt.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FlatCanvas.h"
#include "tools/datagen/FontPageWriter.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr const char* kTitleGameName = "Orvanthe";

// Lettering of `pixels` centred on a cell; false with the message when it cannot be drawn.
bool LetterTitleCell(FlatCanvas& canvas, const SpriteDef& cell, std::uint32_t language, const char* words,
                     std::uint32_t pixels, std::string* error) {
    std::vector<std::uint8_t> alpha;
    std::string message;
    if (!LanguageTextTile(language, words, pixels, cell.w, cell.h, &alpha, message)) {
        // The message is optional: a caller that passes null still learns of the failure from the
        // result.
        if (error) *error = "title sheet: " + message;
        return false;
    }
    canvas.Ink(cell.x, cell.y, cell.w, cell.h, alpha, kTitleLetteringColor);
    return true;
}

} // namespace

const char* TitlePromptWords(std::uint32_t language) {
    // The default serves index 0 and any index past 6, so the result is never null.
    switch (language) {
    case 1: return "Appuyez sur Start";
    case 2: return "Start dr\u00fccken";
    case 3: return "Premi Start";
    case 4: return "Start \uBC84\uD2BC\uC744 \uB204\uB974\uC138\uC694";
    case 5: return "Pulsa Start";
    case 6: return "\u8ACB\u6309 Start";
    default: return "Press Start";
    }
}

std::vector<std::uint8_t> TitleSheetFile(std::uint32_t language, std::string* error) {
    // Languages 4 and 6 use the other cell table. Each rectangle below is read from the chosen
    // table, so the painted places follow the script.
    const bool latin = language != 4 && language != 6;
    FlatCanvas canvas(kTitleSheetSize, kTitleSheetSize);
    const SpriteDef* cells = TitleCellTable(latin);
    const SpriteDef& back = cells[kTitleBackgroundCell];
    canvas.Fill(back.x, back.y, back.w, back.h, kTitleBackgroundColor);
    // Painted after the background because it lies on top of it. For a background 640 high the
    // band starts 400 down and is 80 high.
    canvas.Fill(back.x, back.y + back.h * 5 / 8, back.w, back.h / 8, kTitleHorizonColor);
    const SpriteDef& logo = cells[kTitleLogoCell];
    canvas.Fill(logo.x, logo.y, logo.w, logo.h, kTitleLogoColor);
    const SpriteDef& prompt = cells[kTitlePromptCell];
    canvas.Fill(prompt.x, prompt.y, prompt.w, prompt.h, kTitlePromptColor);
    // The plates must be filled before this, or they would cover the words. The name is lettered
    // as language 0 on every sheet, the prompt in the sheet's own language. Sizes follow the cell
    // in whole pixels: a logo cell 200 high gets lettering of 110.
    if (!LetterTitleCell(canvas, logo, 0, kTitleGameName, logo.h * 11 / 20, error) ||
        !LetterTitleCell(canvas, prompt, language, TitlePromptWords(language), prompt.h * 5 / 8, error))
        return {};
    const std::uint8_t white[4] = {255, 255, 255, 255};
    for (std::uint32_t frame = 0; frame < kTitleTwinkleFrames; ++frame) {
        // Grows over the first half of the animation and shrinks over the second.
        const float size = 2.0f + 12.0f * (1.0f - std::fabs(static_cast<float>(frame) - 7.5f) / 7.5f);
        for (std::int32_t first : {kTitleFirstTwinkleCell, kTitleSecondTwinkleCell}) {
            // The frames of one twinkle must sit next to each other in the table, since the frame
            // number is added to its first cell.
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
    // Index 2 is teal and every other index that gets here is amber, so the range is kept by the
    // caller's loop, not here.
    FlatCanvas canvas(1024, 512);
    const std::uint8_t teal[4] = {48, 168, 160, 255};
    const std::uint8_t amber[4] = {232, 136, 40, 255};
    canvas.Disc(0, 0, 1024, 512, 200.0f, index == 2 ? teal : amber);
    return FlatTextureFile(canvas);
}

bool WriteTitleScreen(EntrySink& sink) {
    for (std::uint32_t language = 0; language < kTitleSheetLanguages; ++language) {
        // Declared inside the loop so that each language starts with an empty message.
        std::string error;
        const std::vector<std::uint8_t> sheet = TitleSheetFile(language, &error);
        if (sheet.empty()) return sink.Fail(error);
        if (!sink.PutCompressed(Writer::TitleScreen, kTitleSheetFileId + language, sheet)) return false;
    }
    for (std::uint32_t i = 0; i < kTitlePictures; ++i) {
        if (!sink.PutCompressed(Writer::TitleScreen, kTitleFirstPictureId + i, TitlePictureFile(i))) return false;
    }
    return true;
}

} // namespace datagen
