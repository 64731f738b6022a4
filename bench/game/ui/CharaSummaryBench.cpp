// One frame of the status menu's all-members summary: four panels laid out and queued,
// each reading its member by the save's source, which builds a family unit type for
// the member on every draw. Beside it, memcpy of the four panels' primitive bytes. Each
// step checks the queue holds the first frame's entries and every panel shows the
// member's saved level. The goal: under 0.5 ms a frame, else build the unit type once
// per member change.
#include "bench/SideBySide.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/menu/CharaSummaryPanel.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

TextureHandle SummaryBenchFont() { return reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)); }

void BM_CharaSummaryFrame(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!uibench::StartUiBench(device, state)) return;
    CPrimDrawList* list = uibench::StartUiDrawList(state);
    if (!list) return;
    CTextDrawer::Destroy();
    CTextDrawer::Create()->UseFontTexture(SummaryBenchFont());
    SetFrameStep(1);
    std::unique_ptr<CGameSaveData> save = fixtures::SaveDataBuilder()
                                              .With([](CGameSaveData& s) {
                                                  for (std::uint32_t i = 0; i < 13; ++i) {
                                                      s.characters[i].joined = 1;
                                                      s.characters[i].level = static_cast<std::int16_t>(10 + i);
                                                      s.party.roster[i] = static_cast<std::uint8_t>(i);
                                                  }
                                                  for (std::int8_t p = 0; p < 4; ++p) s.party.positions[p] = p;
                                              })
                                              .Build();
    SetCurrentGameData(save.get());
    bool ok = true;
    for (std::uint32_t index = 0; index < 13; ++index) {
        CFamilyData family;
        family.Reset();
        family.id = static_cast<std::int16_t>(CharacterIndexToFamilyId(index));
        family.jobRow = 2;
        ok = ok && fixtures::PutTableRecord<CAllFamilyData>(family);
    }
    if (!ok) state.SkipWithError("family records not filled");
    auto panels = std::make_unique<CUICharaSummaryPanel[]>(4);
    for (std::uint32_t k = 0; k < 4; ++k) {
        panels[k].SetCharacter(CharacterIndexToFamilyId(k), CUICharaSummaryPanel::kNoUnit);
        panels[k].position[0] = 142.0f + 412.0f * static_cast<float>(k);
        panels[k].position[1] = 240.0f;
    }
    std::uint32_t expected = 0;
    const auto ours = [&] {
        for (std::uint32_t k = 0; k < 4; ++k) panels[k].Draw();
        const std::uint32_t queued = list->Count();
        if (expected == 0) expected = queued;
        list->ResetQueue();
        bool levels = true;
        for (std::uint32_t k = 0; k < 4; ++k) levels = levels && panels[k].shown.level == 10 + static_cast<std::int32_t>(k);
        return queued == expected && queued == 8 && levels;
    };
    std::vector<unsigned char> snapshot(4 * sizeof(CUICharaSummaryPanel));
    const auto peer = [&] {
        std::memcpy(snapshot.data(), static_cast<const void*>(panels.get()), snapshot.size());
        benchmark::DoNotOptimize(snapshot.data());
        return snapshot[8] == reinterpret_cast<const unsigned char*>(panels.get())[8];
    };
    if (!state.error_occurred()) benchside::RunPair(state, "memcpy", 1.0, ours, peer);
    state.counters["primitive_bytes"] = static_cast<double>(snapshot.size());
    state.counters["entries"] = static_cast<double>(expected);
    panels.reset();
    CAllFamilyData::Destroy();
    SetCurrentGameData(nullptr);
    CTextDrawer::Destroy();
    CPrimDrawList::Destroy();
    SystemHeap::Reset();
    FreeSystemMemoryBlocks();
}
BENCHMARK(BM_CharaSummaryFrame)->Unit(benchmark::kMicrosecond);

} // namespace
