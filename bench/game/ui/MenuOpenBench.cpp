// Opening a menu of 999 items over 11 line objects with a sort callback (clearing and
// building the items, the sort and the first update), side by side with std::sort of
// the same 999 pointers by the same order. Each step checks the first item shown is
// the smallest. The goal: under 1 ms an opening, at most 4 times the peer's time.
#include "bench/SideBySide.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/MenuWindow.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::int32_t kBenchItems = 999;

// The values in a scrambled order: 7919 is prime to 999.
std::int32_t ScrambledValue(std::int32_t i) { return (i * 7919) % kBenchItems; }

bool ValueAfter(const void* a, const void* b) {
    return static_cast<const MenuValueRecord*>(a)->value > static_cast<const MenuValueRecord*>(b)->value;
}

class SortedBenchMenu : public CMenuWindow {
public:
    SortedBenchMenu() : CMenuWindow(kBenchItems, 11) {}
    void BuildItems() override {
        list.SetSortCallback(ValueAfter);
        for (std::int32_t i = 0; i < kBenchItems; ++i) list.AddValueItem(ScrambledValue(i));
    }
};

void BM_OpenSortedMenu(benchmark::State& state) {
    uibench::MenuBenchHeap ground(state, 4 << 20, 4096, 2048);
    if (!ground.Ready()) return;
    {
        SortedBenchMenu menu;
        menu.Initialize();
        std::vector<MenuValueRecord> records(kBenchItems);
        for (std::int32_t i = 0; i < kBenchItems; ++i) records[i] = MenuValueRecord{0, ScrambledValue(i)};
        std::vector<const MenuValueRecord*> pointers(kBenchItems);
        auto ours = [&] {
            menu.Open(false, true);
            menu.Open(true, true);
            const MenuValueRecord* first = static_cast<const MenuValueRecord*>(menu.list.GetItem(0)->shownData);
            return menu.list.count == static_cast<std::uint32_t>(kBenchItems) && first != nullptr && first->value == 0 &&
                   menu.lines[0].data == first;
        };
        auto peer = [&] {
            for (std::int32_t i = 0; i < kBenchItems; ++i) pointers[i] = &records[i];
            std::sort(pointers.begin(), pointers.end(),
                      [](const MenuValueRecord* a, const MenuValueRecord* b) { return a->value < b->value; });
            benchmark::DoNotOptimize(pointers.data());
            return pointers[0]->value == 0;
        };
        benchside::RunPair(state, "std_sort", 1.0, ours, peer);
        menu.Terminate();
    }
}
BENCHMARK(BM_OpenSortedMenu)->Unit(benchmark::kMicrosecond);

} // namespace
