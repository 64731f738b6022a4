// The effect tables' readers over arbitrary bytes: each keeps its table or refuses it,
// and every lookup then stays inside what it kept.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"

#include "game/effect/EffectTables.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Effect::CEffectTables;

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureFuzzSystemHeap(4u << 20);
    if (size < 2) return 0;
    // The first byte picks the reader; the second, when odd, repeats the rest up to the
    // table's full size (plus what the byte adds or takes), so full-sized tables of
    // arbitrary contents reach the lookups too.
    const std::uint8_t which = data[0] % 4;
    std::vector<std::uint8_t> bytes(data + 2, data + size);
    if ((data[1] & 1) != 0 && !bytes.empty() && which < 2) {
        const std::size_t full = which == 0 ? CEffectTables::kIds * 4u : std::size_t{CEffectTables::kIds} * CEffectTables::kNeedRecordBytes;
        const std::size_t want = full + (data[1] >> 1) - 64;
        std::vector<std::uint8_t> tiled(want);
        for (std::size_t i = 0; i < want; ++i) tiled[i] = bytes[i % bytes.size()];
        bytes.swap(tiled);
    }
    const auto length = static_cast<std::uint32_t>(bytes.size());
    auto tables = std::make_unique<CEffectTables>();
    bool kept = false;
    switch (which) {
    case 0: kept = tables->SetAttributes(bytes.data(), length); break;
    case 1: kept = tables->SetNeeds(bytes.data(), length); break;
    case 2: kept = tables->SetTextureUse(bytes.data(), length); break;
    default: kept = tables->SetStageEffects(bytes.data(), length); break;
    }
    if (which == 0) Check(kept == CEffectTables::IsAttributeTable(length));
    if (which == 1) Check(kept == CEffectTables::IsNeedTable(length));
    if (which == 2) Check(tables->GetTextureUseCount() == length / 4);
    std::uint32_t sum = 0;
    for (std::int32_t id = -2; id < static_cast<std::int32_t>(CEffectTables::kIds) + 2; id += 7) {
        sum += tables->GetAttributes(id);
        for (std::uint32_t bit : {0u, 1u, 1024u, 1279u, 1280u}) sum += tables->HasNeedBit(id, bit);
    }
    for (std::uint32_t i = 0; i < tables->GetTextureUseCount() + 2; ++i) {
        std::int16_t texture = 0, id = 0;
        if (tables->GetTextureUse(i, &texture, &id)) sum += static_cast<std::uint32_t>(texture + id);
    }
    for (std::uint32_t n = 0; n < CEffectTables::kStageEffectNumbers + 2; ++n) {
        sum += static_cast<std::uint32_t>(tables->GetStageEffectId(n));
        if (const std::uint8_t* light = tables->GetStageLightEntry(n)) sum += light[0] + light[3];
        if (const std::uint8_t* entry = tables->GetStageEffectEntry(n)) sum += entry[7];
    }
    Check(which != 3 || kept == tables->HasStageEffects());
    volatile std::uint32_t sink = sum;
    (void)sink;
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // A stage table with both sections and a few entries, the other three as short samples.
    std::vector<std::uint8_t> stage(12 + CEffectTables::kStageEffectNumbers * 12, 0xFF);
    const std::uint32_t header[3] = {2, 12, 12 + CEffectTables::kStageEffectNumbers * 8};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b) stage[4 * w + b] = static_cast<std::uint8_t>(header[w] >> (8 * b));
    stage[12] = 5, stage[13] = 0;
    stage.insert(stage.begin(), {3, 0});
    seeds.push_back(stage);
    seeds.push_back({0, 129, 1, 0, 0, 0});
    seeds.push_back({1, 129, 3, 0, 0, 0, 0, 4});
    seeds.push_back({2, 0, 0, 0, 10, 0, 1, 0, 11, 0, 0x58, 2, 0x44, 0xF4});
}
