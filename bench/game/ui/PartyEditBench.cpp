// One frame of the bar's party edit with all thirteen characters joined, updated and
// queued: the board, its sixteen cards and the stats panel (browse), or the full
// profile panel (details); each panel builds a unit type for the shown character on
// every draw. Beside it, memcpy of the window's primitive bytes. Each step checks the
// queue holds the blocks of the first frame and the panel shows the saved level.
// The goal: under 0.5 ms a frame, else build the unit type once per character change.
#include "bench/SideBySide.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/menu/PartyEdit.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/query/PartyQueries.h"
#include "source/system/FrameStep.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

TextureHandle BenchFont() { return reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)); }

bool PutFamilies() {
    bool ok = true;
    for (std::uint32_t index = 0; index < 13; ++index) {
        CFamilyData family;
        family.Reset();
        family.id = static_cast<std::int16_t>(CharacterIndexToFamilyId(index));
        family.jobRow = 2;
        ok = ok && fixtures::PutTableRecord<CAllFamilyData>(family);
    }
    return ok;
}

void BM_PartyEditFrame(benchmark::State& state) {
    const std::int32_t mode = static_cast<std::int32_t>(state.range(0));
    gfxbench::GfxBenchDevice device;
    if (!uibench::StartUiBench(device, state)) return;
    CPrimDrawList* list = uibench::StartUiDrawList(state);
    if (!list) return;
    CTextDrawer::Destroy();
    CTextDrawer::Create()->UseFontTexture(BenchFont());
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
    if (!PutFamilies()) state.SkipWithError("family records not filled");
    auto edit = std::make_unique<CUIPartyEditWnd>();
    edit->Reset();
    std::int32_t party[3], candidates[16];
    const std::int32_t np = ListPartyFamilyIds(party, 3, true);
    const std::int32_t nc = ListPartyCharacters(candidates, 16);
    edit->Begin(party, np, candidates, nc);
    edit->cursorCard = 1;
    edit->requestedMode = mode;
    edit->UpdateMain();
    const std::int32_t shownLevel = 10 + FamilyIdToCharacterIndex(static_cast<std::uint32_t>(edit->CardFamilyId(1)));
    std::uint32_t expected = 0;
    const auto ours = [&] {
        edit->UpdateMain();
        edit->DrawMain();
        const std::uint32_t queued = list->Count();
        if (expected == 0) expected = queued;
        list->ResetQueue();
        const std::int32_t level =
            mode == CUIPartyEditWnd::kModeDetails ? edit->profilePanel.shown.level : edit->statsPanel.shown.level;
        return queued == expected && queued > 0 && level == shownLevel;
    };
    std::vector<unsigned char> snapshot(sizeof(CUIPartyEditWnd));
    const auto peer = [&] {
        std::memcpy(snapshot.data(), static_cast<const void*>(edit.get()), sizeof(CUIPartyEditWnd));
        benchmark::DoNotOptimize(snapshot.data());
        return snapshot[8] == reinterpret_cast<const unsigned char*>(edit.get())[8];
    };
    if (!state.error_occurred()) benchside::RunPair(state, "memcpy", 1.0, ours, peer);
    state.counters["primitive_bytes"] = static_cast<double>(sizeof(CUIPartyEditWnd));
    state.counters["entries"] = static_cast<double>(expected);
    edit.reset();
    CAllFamilyData::Destroy();
    SetCurrentGameData(nullptr);
    CTextDrawer::Destroy();
    CPrimDrawList::Destroy();
    SystemHeap::Reset();
    FreeSystemMemoryBlocks();
}
BENCHMARK(BM_PartyEditFrame)
    ->Arg(CUIPartyEditWnd::kModeBrowse)
    ->Arg(CUIPartyEditWnd::kModeDetails)
    ->Unit(benchmark::kMicrosecond);

} // namespace
