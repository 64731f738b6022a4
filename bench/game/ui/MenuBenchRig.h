#pragma once
// What the menu benchmarks stand on: a system heap of their own holding the menu value
// pool, a list element pool, and the bare peer menu of n values in a scrambled order
// (7919 is prime to 999) sorted as it opens.
#include "bench/SideBySide.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/window/MenuWindow.h"
#include "source/system/BlockHeap.h"
#include "source/system/FrameStep.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace menubench {

inline std::int32_t ScrambledValue(std::int32_t i, std::int32_t n) { return (i * 7919) % n; }

inline bool ValueAfter(const void* a, const void* b) {
    return static_cast<const MenuValueRecord*>(a)->value > static_cast<const MenuValueRecord*>(b)->value;
}

class SortedValueMenu : public CMenuWindow {
public:
    explicit SortedValueMenu(std::int32_t n) : CMenuWindow(static_cast<std::uint32_t>(n), 11), m_n(n) {}
    void BuildItems() override {
        list.SetSortCallback(ValueAfter);
        for (std::int32_t i = 0; i < m_n; ++i) list.AddValueItem(ScrambledValue(i, m_n));
    }

private:
    std::int32_t m_n;
};

// The pools for one benchmark's life; the benchmark is skipped when they cannot be had.
class MenuPools {
public:
    MenuPools(benchmark::State& state, std::size_t heapBytes, std::uint32_t valueRecords)
        : m_heap(std::aligned_alloc(64, heapBytes)), m_elements(4096) {
        m_ready = m_heap != nullptr && SystemHeap::Instance().Initialize(m_heap, heapBytes) &&
                  CreateMenuValuePool(valueRecords);
        if (!m_ready) {
            state.SkipWithError("no heap for the value pool");
            return;
        }
        SetListElementPool(static_cast<std::uint32_t>(m_elements.size()), m_elements.data());
    }
    ~MenuPools() {
        if (m_ready) {
            ClearListElementPool();
            DestroyMenuValuePool();
            SystemHeap::Reset();
        }
        std::free(m_heap);
    }
    MenuPools(const MenuPools&) = delete;
    MenuPools& operator=(const MenuPools&) = delete;
    bool Ready() const { return m_ready; }

private:
    void* m_heap;
    std::vector<CListElement> m_elements;
    bool m_ready = false;
};

// The thirteen playable characters joined at levels 10..22, the first four in the
// party, made the current game data, with their family records (job row 2); the
// benchmark is skipped when the records cannot be filled.
inline std::unique_ptr<CGameSaveData> UseThirteenJoined(benchmark::State& state) {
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
    return save;
}

// A member panel's frame: the device, heap and draw list, a text drawer on a stand-in
// font texture, frame step 1; null (the benchmark skipped) when any is missing.
inline CPrimDrawList* StartMemberFrame(const gfxbench::GfxBenchDevice& device, benchmark::State& state) {
    if (!uibench::StartUiBench(device, state)) return nullptr;
    CPrimDrawList* list = uibench::StartUiDrawList(state);
    if (!list) return nullptr;
    CTextDrawer::Destroy();
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    SetFrameStep(1);
    return list;
}

// `ours` beside memcpy of the panels' primitive bytes, with the byte and entry counters.
template <class Ours>
void RunBesideMemcpy(benchmark::State& state, Ours&& ours, const void* first, std::size_t bytes, const std::uint32_t& entries) {
    std::vector<unsigned char> snapshot(bytes);
    const auto peer = [&] {
        std::memcpy(snapshot.data(), first, bytes);
        benchmark::DoNotOptimize(snapshot.data());
        return snapshot[8] == static_cast<const unsigned char*>(first)[8];
    };
    if (!state.error_occurred()) benchside::RunPair(state, "memcpy", 1.0, ours, peer);
    state.counters["primitive_bytes"] = static_cast<double>(bytes);
    state.counters["entries"] = static_cast<double>(entries);
}

// Undoes UseThirteenJoined and StartMemberFrame.
inline void EndMemberFrame() {
    CAllFamilyData::Destroy();
    SetCurrentGameData(nullptr);
    CTextDrawer::Destroy();
    CPrimDrawList::Destroy();
    SystemHeap::Reset();
    FreeSystemMemoryBlocks();
}

} // namespace menubench
