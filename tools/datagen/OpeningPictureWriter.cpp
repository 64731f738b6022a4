/*
 * Paints flat-coloured rectangles on in-memory canvases, turns each canvas into a texture file and
 * hands it to the sink for compressed storage, the shared picture first and then one per language,
 * stopping at the first entry the sink refuses.
 */
#include "tools/datagen/OpeningPictureWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FlatCanvas.h"

namespace datagen {

std::vector<std::uint8_t> OpeningFirstPictureFile() {
    FlatCanvas canvas(2048, 256);
    canvas.Fill(0, 0, 1200, 144, kOpeningPlateColor);
    canvas.Fill(80, kOpeningBarTop, 1040, kOpeningBarHeight, kOpeningBarColor);
    return FlatTextureFile(canvas);
}

std::vector<std::uint8_t> OpeningSecondPictureFile(std::uint32_t language) {
    FlatCanvas canvas(2048, 2048);
    canvas.Fill(0, 0, 1920, 1080, kOpeningFieldColor);
    canvas.Fill(0, kOpeningBandTop, 1920, kOpeningBandHeight, kOpeningBandColor);
    // The inclusive bound gives language 0 one square; language 6 gets seven, the last starting at
    // x = 96 + 160 * 6 = 1056.
    for (std::uint32_t i = 0; i <= language; ++i) canvas.Fill(96 + 160 * i, 96, 96, 96, kOpeningMarkColor);
    return FlatTextureFile(canvas);
}

bool WriteOpeningPictures(EntrySink& sink) {
    if (!sink.PutCompressed(Writer::OpeningPictures, kOpeningFirstPictureId, OpeningFirstPictureFile())) return false;
    for (std::uint32_t language = 0; language < kOpeningLanguages; ++language) {
        if (!sink.PutCompressed(Writer::OpeningPictures, kOpeningSecondPictureBase + language,
                                OpeningSecondPictureFile(language)))
            return false;
    }
    return true;
}

} // namespace datagen
