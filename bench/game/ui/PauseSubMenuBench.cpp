// Opening the pause screen's largest sub-menus, the status and collection menus: built
// in place in the window's buffer, set up with its reserved list blocks, opened (the
// items built), stepped once and drawn once, then taken down in place. Beside it, a
// plain copy of the buffer's bytes. Each step checks the menu listed its rows and that
// the system heap's use did not move while it was open. The goal: under 2 ms an
// opening on one core, with no allocation.
#include "bench/SideBySide.h"
#include "bench/game/ui/MenuBenchRig.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/battle/BattleEnv.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/menu/InfoMenuWin.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/SystemHeap.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

std::uint64_t HeapUsed() {
    std::uint64_t total = 0, used = 0, free = 0;
    SystemHeap::GetStats(&total, &used, &free);
    return used;
}

void OpenSubMenuBeside(benchmark::State& state, std::int32_t entry) {
    gfxbench::GfxBenchDevice device;
    CPrimDrawList* list = menubench::StartMemberFrame(device, state);
    if (!list) return;
    {
        const std::unique_ptr<CGameSaveData> save = menubench::UseThirteenJoined(state);
        CBattleEnv env;
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = 0;
        env.SetScenarioSetupUnchecked(setup);
        CBattleEnv::SetInstance(&env);
        CUIPlayLog::Create();
        CUIPrimPool::Create(CUIPrimPool::kDefaultSprites);
        if (CUIPrimPool::Get() != nullptr) CUIPrimPool::Get()->Open();
        CInfoMenuWin::Create();
        CInfoMenuWin* win = CInfoMenuWin::GetInstance();
        if (win == nullptr || !win->HasSubMenuBuffer()) {
            state.SkipWithError("no pause window");
        } else {
            CInfoMenuWin::Attach(nullptr);
            CInfoMenuWin::OpenMenu();
            const std::uint64_t heap = HeapUsed();
            const auto ours = [&] {
                win->OpenSubMenu(entry);
                CMenuWindow* menu = win->GetCurrentSubMenu();
                if (menu == nullptr) return false;
                menu->Update();
                menu->DrawMain();
                const bool listed = menu->list.count > 0;
                const bool noAllocation = HeapUsed() == heap;
                list->ResetQueue();
                win->CloseSubMenus();
                return listed && noAllocation;
            };
            std::vector<unsigned char> copy(InfoMenuSubMenuBytes());
            std::vector<unsigned char> source(InfoMenuSubMenuBytes(), 0x5a);
            const auto peer = [&] {
                std::memcpy(copy.data(), source.data(), copy.size());
                benchmark::DoNotOptimize(copy.data());
                return copy[copy.size() / 2] == 0x5a;
            };
            benchside::RunPair(state, "memcpy_buffer", 1.0, ours, peer);
            state.counters["buffer_bytes"] = static_cast<double>(InfoMenuSubMenuBytes());
            CInfoMenuWin::Detach(nullptr);
        }
        CInfoMenuWin::Destroy();
        CUIPrimPool::Destroy();
        CUIPlayLog::Destroy();
        CBattleEnv::SetInstance(nullptr);
    }
    menubench::EndMemberFrame();
}

void BM_PauseOpenStatusMenu(benchmark::State& state) { OpenSubMenuBeside(state, CMenuBtlPause::kStatus); }
void BM_PauseOpenCollectionMenu(benchmark::State& state) { OpenSubMenuBeside(state, CMenuBtlPause::kCollection); }
BENCHMARK(BM_PauseOpenStatusMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PauseOpenCollectionMenu)->Unit(benchmark::kMicrosecond);

} // namespace
