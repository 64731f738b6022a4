#include "tools/datagen/ScenarioPictureWriter.h"

#include "game/ui/hud/ScenarioPictures.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FlatCanvas.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <algorithm>

namespace datagen {

namespace {

std::uint32_t Side(std::uint32_t size) {
    std::uint32_t side = 32;
    while (side < size) side *= 2;
    return side;
}

} // namespace

std::vector<std::uint8_t> ScenarioPictureFile(std::uint32_t index, bool latin) {
    const SPictureSize size = ScenarioPictureSize(index, latin);
    FlatCanvas canvas(Side(size.width), Side(size.height));
    std::uint8_t c[4];
    ScenarioPictureColour(index, c);
    canvas.Fill(0, 0, size.width, size.height, c);
    const std::uint8_t band[4] = {static_cast<std::uint8_t>(c[0] / 2), static_cast<std::uint8_t>(c[1] / 2),
                                  static_cast<std::uint8_t>(c[2] / 2), 255};
    canvas.Fill(0, size.height * 2 / 3, size.width, size.height / 6, band);
    return FlatTextureFile(canvas);
}

void ScenarioPictureColour(std::uint32_t index, std::uint8_t out[4]) {
    // Titles gold, subtitles pale, help pictures teal; the picture's number shades it.
    const std::uint8_t shade = static_cast<std::uint8_t>((index % 50) * 24);
    if (index >= static_cast<std::uint32_t>(kHelpPictureBase)) {
        out[0] = 40, out[1] = static_cast<std::uint8_t>(160 + shade / 4), out[2] = 168;
    } else if (index >= static_cast<std::uint32_t>(kSubtitlePictureBase)) {
        out[0] = 216, out[1] = 216, out[2] = static_cast<std::uint8_t>(232 - shade / 2);
    } else {
        out[0] = 232, out[1] = static_cast<std::uint8_t>(184 + shade / 2), out[2] = 56;
    }
    out[3] = 255;
}

std::vector<std::uint8_t> ScenarioPictureContainer(bool latin) {
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < kScenarioPictures; ++i) {
        const bool painted = std::find(std::begin(kPaintedPictures), std::end(kPaintedPictures), i) !=
                             std::end(kPaintedPictures);
        container.Add(painted ? ScenarioPictureFile(i, latin) : fixtures::Bytes{});
    }
    return container.Build();
}

bool WriteScenarioPictures(EntrySink& sink) {
    const std::vector<std::uint8_t> containers[2] = {ScenarioPictureContainer(true), ScenarioPictureContainer(false)};
    for (std::uint32_t language = 0; language < 7; ++language) {
        const bool asian = language == 4 || language == 6;
        if (!sink.PutCompressed(Writer::ScenarioPictures, kScenarioPictureFirstId + language, containers[asian ? 1 : 0]))
            return false;
    }
    return true;
}

} // namespace datagen
