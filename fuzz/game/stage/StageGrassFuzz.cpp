// Input: a stage's grass package (a packed container: the layout, the atlas). The layout
// is read as the stage reads it, and when it is accepted every type, placement, variation
// and cell it names is read, so that a read past the bytes shows.
#include "fuzz/FuzzTarget.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageGrass.h"
#include "tools/datagen/StageEnvironmentData.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <vector>

namespace {

volatile std::uint32_t g_grassFuzzSink;

std::uint32_t Word(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    CPackedContainer package;
    (void)package.Attach(0, bytes.data(), bytes.size());
    if (package.GetCountHeld() < 1) return 0;
    SGrassLayout layout;
    if (!ReadGrassLayout(package.GetItem(0), package.GetItemSize(0), &layout)) return 0;
    std::uint32_t sum = static_cast<std::uint32_t>(layout.UsedFar());
    for (std::uint32_t t = 0; t < layout.typeCount; ++t) {
        const std::uint8_t* type = layout.types + std::uint64_t{t} * SGrassLayout::kTypeBytes;
        const std::uint32_t first = Word(type + 12), count = Word(type + 8);
        for (std::uint32_t p = first; p < first + count; ++p) {
            const std::uint8_t* placement = layout.placements + std::uint64_t{p} * SGrassLayout::kPlacementBytes;
            const std::uint8_t* variation = layout.variations + std::uint64_t{Word(placement + 8)} * SGrassLayout::kVariationBytes;
            sum += Word(placement) + Word(variation + 28);
        }
    }
    for (std::uint64_t c = 0; c < std::uint64_t{layout.rows} * layout.columns; ++c) sum += layout.cells[c];
    g_grassFuzzSink = sum;
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    seeds.push_back(datagen::BuildStageGrassPackage(0));
    datagen::GrassLayoutSource small;
    small.columns = small.rows = 2;
    small.variations = {{5, 3, 24, 12, 90, 1, 1}};
    small.placements = {{0, 0, 0}};
    small.types = {{1, 4, 0, 0}, {1, 4, 1, 0}};
    small.cells = {0, 1, 255, 1};
    fixtures::PackedContainerWriter package(0);
    package.Add(datagen::WriteGrassLayout(small));
    package.Add(fixtures::Bytes{});
    seeds.push_back(package.Build());
}
