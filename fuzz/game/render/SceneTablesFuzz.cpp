// The scene director's table loaders over arbitrary bytes: each loader keeps a table or
// leaves it empty, and every lookup then stays inside what it kept.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"

#include "game/render/ViewSceneTables.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureFuzzSystemHeap(16u << 20);
    auto tables = std::make_unique<CViewSceneTables>();
    // The first byte picks the loader, the rest is its entry.
    if (size == 0) return 0;
    // Values 0 to 3 and 8 have a loader of their own; 4 to 7 share the unit table loader as tables
    // 0 to 3, so 6 loads unit table 2. One input runs one loader, so the lookups below also meet
    // tables that are still empty.
    const std::uint8_t which = data[0] % 9;
    const std::uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;
    switch (which) {
    case 0: (void)tables->LoadHitSetsFrom(bytes, length); break;
    case 1: (void)tables->LoadEffectVariantsFrom(bytes, length); break;
    case 2: (void)tables->LoadCameraRecords24From(bytes, length); break;
    case 3: (void)tables->LoadCameraRecords14From(bytes, length); break;
    case 8: tables->LoadVoiceAlternativesFrom(bytes, length); break;
    default: (void)tables->LoadUnitTableFrom(which - 4u, bytes, length); break;
    }
    std::uint32_t sum = 0;
    // Starting at -1 tries both kinds of index: signed lookups get -1, unsigned ones get
    // 4294967295, and the masks turn it into 3 and 15.
    for (std::int32_t i = -1; i < 40; ++i) {
        const SHitSetRef ref{static_cast<std::int16_t>(i), static_cast<std::uint8_t>(i & 3)};
        sum += tables->GetHitSetSoundId(ref) + tables->GetHitSetEffectId(ref, 4 + (i & 3));
        // Zeroed first, so a lookup that writes neither adds nothing to the sum.
        std::uint32_t p = 0, q = 0;
        tables->GetHitSetSounds(static_cast<std::uint32_t>(i), i % 21, ref, &p, &q);
        sum += p + q + tables->GetGroundVariant(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i & 15));
        sum += tables->GetEffectVariant(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i & 15));
        if (const SShakePreset* s = tables->GetCameraRecord14(i)) sum += static_cast<std::uint32_t>(s->zoomAmplitude);
        if (const SCameraRecord24* c = tables->GetCameraRecord24(i)) sum += c->code;
        // Only the first word of a row is read, so this checks where a row starts, not its full
        // width.
        for (const std::uint32_t* row : {tables->GetTableRecord12(i), tables->GetTableRecord18(i),
                                         tables->GetTableRecord7(i), tables->GetTableRecord13(i)})
            if (row != nullptr) sum += row[0];
        sum += static_cast<std::uint32_t>(tables->GetVoiceAlternative(static_cast<std::uint32_t>(i), 3));
    }
    // Whatever was loaded, a negative index must give null, not the record before the first.
    if (tables->GetCameraRecord14(-1) != nullptr) std::abort();
    volatile std::uint32_t kept = sum;
    (void)kept;
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::XlTableBuilder four(std::vector<std::uint8_t>(4, fixtures::kXlUInt16));
    // Integer division makes two groups: rows 0 to 14 hold 100 in the second column and rows 15 to
    // 29 hold 115, while the last column counts from 200 to 229.
    for (int r = 0; r < 30; ++r) four.AddRow({0, 100 + r / 15 * 15, 0, 200 + r});
    fixtures::XlTableBuilder sets(std::vector<std::uint8_t>(16, fixtures::kXlUInt32));
    sets.AddRow({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8});
    fixtures::XlTableBuilder seven(std::vector<std::uint8_t>(7, fixtures::kXlUInt16));
    seven.AddRow({1, 2, 3, 4, 5, 6, 7});
    fixtures::PackedContainerWriter container(0);
    container.Add(four.Build()).Add(four.Build()).Add(four.Build()).Add(sets.Build()).Add(sets.Build());
    // Puts the loader's number in front, where the target reads it; the bytes are taken by value,
    // so the caller's stay unchanged.
    const auto tagged = [](std::uint8_t tag, fixtures::Bytes b) {
        b.insert(b.begin(), tag);
        return b;
    };
    seeds.push_back(tagged(0, container.Build()));
    seeds.push_back(tagged(1, four.Build()));
    seeds.push_back(tagged(3, seven.Build()));
    seeds.push_back(tagged(4, seven.Build()));
    seeds.push_back(tagged(8, fixtures::Bytes(1024, 3)));
}
