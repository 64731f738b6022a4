#include "tools/datagen/ScenarioPictureWriter.h"

#include "game/ui/PictureLibrary.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FlatCanvas.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/fixtures/ChunkedZlibWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <mutex>
#include <string>

namespace datagen {

namespace {

constexpr std::uint32_t kChunkSize = 0x100000;

std::uint32_t Side(std::uint32_t size) {
    std::uint32_t side = 32;
    while (side < size) side *= 2;
    return side;
}

// The group an item belongs to: its items share size and colour.
std::uint32_t GroupOf(std::uint32_t index) {
    if (index < 2) return 0;
    if (index < static_cast<std::uint32_t>(kPictureABase)) return 1;
    if (index < static_cast<std::uint32_t>(kPictureBBase)) return 2;
    if (index < static_cast<std::uint32_t>(kLargePictureBase)) return 3;
    if (index < static_cast<std::uint32_t>(kAltTitlePictureBase)) return 4;
    return 5;
}
// A plain item of each group (no words painted in), the one its plain items copy.
constexpr std::uint32_t kGroupPlain[6] = {0, 2, 53, 153, 250, 300};

// The words of the title card's pictures the battle scenarios name (battle_scenarios.txt:
// titles and subtitles 0, 1 and 2); every other item stays a plain block.
const char* ScenarioPictureWords(std::uint32_t index) {
    switch (index) {
    case kPictureABase + 0: return "The Camp";
    case kPictureABase + 1: return "The Hillside Road";
    case kPictureABase + 2: return "The Last Stand";
    case kPictureBBase + 0: return "Rest before the road";
    case kPictureBBase + 1: return "Monsters block the way";
    case kPictureBBase + 2: return "The road's end";
    default: return nullptr;
    }
}

} // namespace

void ScenarioPictureColour(std::uint32_t index, std::uint8_t out[4]) {
    // A pictures gold, B pale, large teal, title pictures rose.
    static constexpr std::uint8_t kColours[6][3] = {{208, 96, 120}, {208, 96, 120}, {232, 196, 56},
                                                    {216, 216, 208}, {40, 172, 168}, {208, 96, 120}};
    const std::uint32_t g = GroupOf(index);
    out[0] = kColours[g][0], out[1] = kColours[g][1], out[2] = kColours[g][2], out[3] = 255;
}

std::vector<std::uint8_t> ScenarioPictureFile(std::uint32_t index, bool latin) {
    const SPictureSize size = ScenarioPictureSize(index, latin);
    FlatCanvas canvas(Side(size.width), Side(size.height));
    std::uint8_t c[4];
    ScenarioPictureColour(index, c);
    canvas.Fill(0, 0, size.width, size.height, c);
    const std::uint8_t band[4] = {static_cast<std::uint8_t>(c[0] / 2), static_cast<std::uint8_t>(c[1] / 2),
                                  static_cast<std::uint8_t>(c[2] / 2), 255};
    canvas.Fill(0, size.height * 2 / 3, size.width, size.height / 6, band);
    // A title card shows its pictures as they are: their words are painted in, dark over the
    // upper two thirds (the Korean and Chinese faces hold the Latin letters too).
    if (const char* words = ScenarioPictureWords(index)) {
        const std::uint32_t high = size.height * 2 / 3;
        std::vector<std::uint8_t> alpha;
        std::string error;
        if (LanguageTextTile(latin ? 0 : 4, words, high * 3 / 4, size.width, high, &alpha, error))
            canvas.Ink(0, 0, size.width, high, alpha, band);
    }
    return FlatTextureFile(canvas);
}

std::vector<std::uint8_t> ScenarioPictureItem(std::uint32_t index, bool latin) {
    const std::vector<std::uint8_t> file = ScenarioPictureFile(index, latin);
    return fixtures::BuildChunkedZlib(file.data(), file.size(), kChunkSize);
}

std::vector<std::uint8_t> ScenarioPictureContainer(bool latin) {
    std::vector<std::uint8_t> groups[6];
    for (std::uint32_t g = 0; g < 6; ++g) groups[g] = ScenarioPictureItem(kGroupPlain[g], latin);
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < kScenarioPictures; ++i)
        container.Add(ScenarioPictureWords(i) ? ScenarioPictureItem(i, latin) : groups[GroupOf(i)]);
    return container.Build();
}

bool WriteScenarioPictures(EntrySink& sink) {
    // Painted once per process: the tests write the archive many times.
    static std::mutex lock;
    static std::vector<std::uint8_t> containers[2];
    {
        std::lock_guard<std::mutex> guard(lock);
        if (containers[0].empty()) {
            containers[0] = ScenarioPictureContainer(true);
            containers[1] = ScenarioPictureContainer(false);
        }
    }
    for (std::uint32_t language = 0; language < 7; ++language) {
        const bool asian = language == 4 || language == 6;
        if (!sink.PutCompressed(Writer::ScenarioPictures, kScenarioPictureFirstId + language, containers[asian ? 1 : 0]))
            return false;
    }
    return true;
}

} // namespace datagen
