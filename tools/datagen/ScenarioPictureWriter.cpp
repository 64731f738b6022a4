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

// The picture set a language reads: 0 the Latin-script languages' (English words), 1
// Korean's, 2 Traditional Chinese's.
std::uint32_t PictureScript(std::uint32_t language) { return language == 4 ? 1 : language == 6 ? 2 : 0; }

// The words of the title card's pictures the battle scenarios name (battle_scenarios.txt:
// titles and subtitles 0, 1 and 2) in English, Korean and Traditional Chinese (the other
// Latin-script languages read the English ones); every other item stays a plain block.
const char* ScenarioPictureWords(std::uint32_t index, std::uint32_t language) {
    static constexpr const char* kWords[3][6] = {
        {"The Camp", "The Hillside Road", "The Last Stand", "Rest before the road", "Monsters block the way",
         "The road's end"},
        {"캠프", "언덕길", "최후의 저항", "길을 나서기 전의 휴식", "몬스터가 길을 막고 있다", "길의 끝"},
        {"營地", "山丘之路", "最後的抵抗", "啟程前的休息", "魔物擋住了去路", "道路的盡頭"},
    };
    const std::uint32_t script = PictureScript(language);
    const std::uint32_t a = static_cast<std::uint32_t>(kPictureABase), b = static_cast<std::uint32_t>(kPictureBBase);
    if (index >= a && index < a + 3) return kWords[script][index - a];
    if (index >= b && index < b + 3) return kWords[script][3 + index - b];
    return nullptr;
}

} // namespace

void ScenarioPictureColour(std::uint32_t index, std::uint8_t out[4]) {
    // A pictures gold, B pale, large teal, title pictures rose.
    static constexpr std::uint8_t kColours[6][3] = {{208, 96, 120}, {208, 96, 120}, {232, 196, 56},
                                                    {216, 216, 208}, {40, 172, 168}, {208, 96, 120}};
    const std::uint32_t g = GroupOf(index);
    out[0] = kColours[g][0], out[1] = kColours[g][1], out[2] = kColours[g][2], out[3] = 255;
}

std::vector<std::uint8_t> ScenarioPictureFile(std::uint32_t index, std::uint32_t language) {
    const bool latin = PictureScript(language) == 0;
    const SPictureSize size = ScenarioPictureSize(index, latin);
    FlatCanvas canvas(Side(size.width), Side(size.height));
    std::uint8_t c[4];
    ScenarioPictureColour(index, c);
    canvas.Fill(0, 0, size.width, size.height, c);
    const std::uint8_t band[4] = {static_cast<std::uint8_t>(c[0] / 2), static_cast<std::uint8_t>(c[1] / 2),
                                  static_cast<std::uint8_t>(c[2] / 2), 255};
    canvas.Fill(0, size.height * 2 / 3, size.width, size.height / 6, band);
    // A title card shows its pictures as they are: their words are painted in, dark over the
    // upper two thirds, in the face of the language's script.
    if (const char* words = ScenarioPictureWords(index, language)) {
        const std::uint32_t high = size.height * 2 / 3;
        std::vector<std::uint8_t> alpha;
        std::string error;
        if (LanguageTextTile(latin ? 0 : language, words, high * 3 / 4, size.width, high, &alpha, error))
            canvas.Ink(0, 0, size.width, high, alpha, band);
    }
    return FlatTextureFile(canvas);
}

std::vector<std::uint8_t> ScenarioPictureItem(std::uint32_t index, std::uint32_t language) {
    const std::vector<std::uint8_t> file = ScenarioPictureFile(index, language);
    return fixtures::BuildChunkedZlib(file.data(), file.size(), kChunkSize);
}

std::vector<std::uint8_t> ScenarioPictureContainer(std::uint32_t language) {
    std::vector<std::uint8_t> groups[6];
    for (std::uint32_t g = 0; g < 6; ++g) groups[g] = ScenarioPictureItem(kGroupPlain[g], language);
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < kScenarioPictures; ++i)
        container.Add(ScenarioPictureWords(i, language) ? ScenarioPictureItem(i, language) : groups[GroupOf(i)]);
    return container.Build();
}

bool WriteScenarioPictures(EntrySink& sink) {
    // Painted once per process: the tests write the archive many times.
    static std::mutex lock;
    // The Latin-script languages share the English words; Korean and Chinese have their own.
    static std::vector<std::uint8_t> containers[3];
    {
        std::lock_guard<std::mutex> guard(lock);
        if (containers[0].empty()) {
            containers[0] = ScenarioPictureContainer(0);
            containers[1] = ScenarioPictureContainer(4);
            containers[2] = ScenarioPictureContainer(6);
        }
    }
    for (std::uint32_t language = 0; language < 7; ++language) {
        if (!sink.PutCompressed(Writer::ScenarioPictures, kScenarioPictureFirstId + language,
                                containers[PictureScript(language)]))
            return false;
    }
    return true;
}

} // namespace datagen
