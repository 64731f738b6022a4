#include "tools/datagen/ScenarioPictureWriter.h"

#include "game/ui/PictureLibrary.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FlatCanvas.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/TextSetWriter.h"
#include "tools/fixtures/ChunkedZlibWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <algorithm>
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

namespace {

// A location's name as the map's preview title and the title card show it: light
// letters with a dark edge on clear texels, so it reads on the banner it is drawn over
// and on any picture behind that. False (the canvas left clear) without the face.
bool LetterName(FlatCanvas& canvas, const SPictureSize& size, std::uint32_t language, const char* name) {
    std::vector<std::uint8_t> alpha;
    std::string error;
    if (!LanguageTextTile(language, name, size.height * 5 / 8, size.width, size.height, &alpha, error)) return false;
    // The edge: the letters' coverage grown by kEdge texels every way.
    constexpr int kEdge = 3;
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    std::vector<std::uint8_t> edge(alpha.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t most = 0;
            for (int dy = -kEdge; dy <= kEdge; ++dy)
                for (int dx = -kEdge; dx <= kEdge; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h || dx * dx + dy * dy > kEdge * kEdge) continue;
                    most = std::max(most, alpha[static_cast<std::size_t>(sy) * size.width + static_cast<std::size_t>(sx)]);
                }
            edge[static_cast<std::size_t>(y) * size.width + static_cast<std::size_t>(x)] = most;
        }
    }
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const std::uint32_t a = alpha[i], e = edge[i];
        std::uint8_t* p = &canvas.rgba[((i / size.width) * canvas.w + i % size.width) * 4];
        // The light letter over its dark edge, the edge's coverage the texel's.
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>((kScenarioNameLetter[c] * a + kScenarioNameEdge[c] * (255 - a)) / 255);
        p[3] = static_cast<std::uint8_t>(e);
    }
    return true;
}

} // namespace

std::vector<std::uint8_t> ScenarioPictureFile(std::uint32_t index, std::uint32_t language, const char* name) {
    const bool latin = PictureScript(language) == 0;
    const SPictureSize size = ScenarioPictureSize(index, latin);
    FlatCanvas canvas(Side(size.width), Side(size.height));
    if (name != nullptr && name[0] != '\0' && LetterName(canvas, size, latin ? 0 : language, name))
        return FlatTextureFile(canvas);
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

std::vector<std::uint8_t> ScenarioPictureItem(std::uint32_t index, std::uint32_t language, const char* name) {
    const std::vector<std::uint8_t> file = ScenarioPictureFile(index, language, name);
    return fixtures::BuildChunkedZlib(file.data(), file.size(), kChunkSize);
}

std::int32_t LocationNamePictureItem(std::uint32_t location) {
    return location < kLocationNamePictures ? TitlePictureItem(static_cast<std::int32_t>(location)) : -1;
}

std::vector<std::uint8_t> ScenarioPictureContainer(std::uint32_t language, const std::vector<std::string>& locationNames) {
    const char* names[kScenarioPictures] = {};
    for (std::uint32_t location = 0; location < locationNames.size() && location < kLocationNamePictures; ++location) {
        if (!locationNames[location].empty())
            names[LocationNamePictureItem(location)] = locationNames[location].c_str();
    }
    std::vector<std::uint8_t> groups[6];
    for (std::uint32_t g = 0; g < 6; ++g) groups[g] = ScenarioPictureItem(kGroupPlain[g], language);
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < kScenarioPictures; ++i) {
        const bool own = names[i] != nullptr || ScenarioPictureWords(i, language) != nullptr;
        container.Add(own ? ScenarioPictureItem(i, language, names[i]) : groups[GroupOf(i)]);
    }
    return container.Build();
}

bool WriteScenarioPictures(const std::string& sourceFolder, EntrySink& sink) {
    // Painted once per process and source folder: the tests write the archive many times.
    // Languages of one script whose location names match share a container.
    struct Stored {
        std::string folder;
        std::string keys[7];
        std::vector<std::uint8_t> containers[7];
    };
    static std::mutex lock;
    static Stored stored;
    std::lock_guard<std::mutex> guard(lock);
    if (stored.folder != sourceFolder || stored.containers[0].empty()) {
        for (std::uint32_t language = 0; language < 7; ++language) {
            std::vector<std::string> names;
            std::string error;
            if (!ReadMainTextColumn(sourceFolder, language, kLocationNameTextRow, kLocationNamePictures, 0, &names, error))
                return sink.Fail(error);
            std::string key = std::to_string(PictureScript(language)) + '\n';
            for (const std::string& name : names) key += name + '\n';
            stored.keys[language] = key;
            std::uint32_t same = 0;
            while (same < language && stored.keys[same] != key) ++same;
            stored.containers[language] =
                same < language ? stored.containers[same] : ScenarioPictureContainer(language, names);
        }
        stored.folder = sourceFolder;
    }
    for (std::uint32_t language = 0; language < 7; ++language) {
        if (!sink.PutCompressed(Writer::ScenarioPictures, kScenarioPictureFirstId + language, stored.containers[language]))
            return false;
    }
    return true;
}

} // namespace datagen
