// One frame of the status menu's all-members summary: four panels laid out and queued,
// each reading its member by the save's source, which builds a family unit type for
// the member on every draw. Beside it, memcpy of the four panels' primitive bytes. Each
// step checks the queue holds the first frame's entries and every panel shows the
// member's saved level. The goal: under 0.5 ms a frame, else build the unit type once
// per member change.
#include "bench/SideBySide.h"
#include "bench/game/ui/MenuBenchRig.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/data/CharacterIndex.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/menu/CharaSummaryPanel.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

void BM_CharaSummaryFrame(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    CPrimDrawList* list = menubench::StartMemberFrame(device, state);
    if (!list) return;
    const std::unique_ptr<CGameSaveData> save = menubench::UseThirteenJoined(state);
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
    menubench::RunBesideMemcpy(state, ours, panels.get(), 4 * sizeof(CUICharaSummaryPanel), expected);
    panels.reset();
    menubench::EndMemberFrame();
}
BENCHMARK(BM_CharaSummaryFrame)->Unit(benchmark::kMicrosecond);

} // namespace
