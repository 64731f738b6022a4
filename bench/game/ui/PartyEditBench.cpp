// One frame of the bar's party edit with all thirteen characters joined, updated and
// queued: the board, its sixteen cards and the stats panel (browse), or the full
// profile panel (details); each panel builds a unit type for the shown character on
// every draw. Beside it, memcpy of the window's primitive bytes. Each step checks the
// queue holds the blocks of the first frame and the panel shows the saved level.
// The goal: under 0.5 ms a frame, else build the unit type once per character change.
#include "bench/SideBySide.h"
#include "bench/game/ui/MenuBenchRig.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/menu/PartyEdit.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/query/PartyQueries.h"
#include "source/system/FrameStep.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

void BM_PartyEditFrame(benchmark::State& state) {
    const std::int32_t mode = static_cast<std::int32_t>(state.range(0));
    gfxbench::GfxBenchDevice device;
    CPrimDrawList* list = menubench::StartMemberFrame(device, state);
    if (!list) return;
    const std::unique_ptr<CGameSaveData> save = menubench::UseThirteenJoined(state);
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
    menubench::RunBesideMemcpy(state, ours, edit.get(), sizeof(CUIPartyEditWnd), expected);
    edit.reset();
    menubench::EndMemberFrame();
}
BENCHMARK(BM_PartyEditFrame)
    ->Arg(CUIPartyEditWnd::kModeBrowse)
    ->Arg(CUIPartyEditWnd::kModeDetails)
    ->Unit(benchmark::kMicrosecond);

} // namespace
