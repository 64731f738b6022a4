// The commendation counter's reads of outside bytes: the trophy and monster-memo tables
// as stored records and the save's trophy bits, ranks and defeat counters, all from the
// input. The board places each trophy once on a cell of its own, every listed memo
// entry names a known monster, ranks claimed never pass five, medals never pass 999,
// the block stays valid, and the medals drawn read only the sheet's fifty cells.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"

#include "game/data/GameSaveData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "game/ui/menu/CommendationReport.h"
#include "game/ui/menu/TrophyEditWnd.h"
#include "game/ui/query/ShopServices.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstdlib>
#include <memory>

namespace {
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t Next() { return at < size ? data[at++] : 0; }
    fixtures::Bytes Take(std::size_t n) {
        fixtures::Bytes out;
        for (std::size_t i = 0; i < n && at < size; ++i) out.push_back(data[at++]);
        return out;
    }
};

void MakeMonsters() {
    if (CAllMonsterData::GetInstance() != nullptr) return;
    for (std::int16_t id = 0; id < 8; ++id) {
        CMonsterData m;
        m.Reset();
        m.id = static_cast<std::int16_t>(id * 30);
        if (!fixtures::PutTableRecord<CAllMonsterData>(m)) std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureFuzzSystemHeap(16u << 20);
    MakeMonsters();
    Input in{data, size};
    CAllTrophyFixData::Destroy();
    CAllMonsterMemoFixData::Destroy();
    CAllTrophyFixData::Create();
    CAllMonsterMemoFixData::Create();
    // The tables as the archive would hand them over, whole or cut short.
    fixtures::ReadInto(*CAllTrophyFixData::GetInstance(), in.Take(in.Next() * 4u));
    fixtures::ReadInto(*CAllMonsterMemoFixData::GetInstance(), in.Take(static_cast<std::size_t>(in.Next()) * 18u));

    auto block = std::make_unique<CGameSaveData>();
    block->Reset();
    SetCurrentGameData(block.get());
    CPlayRecord& play = block->playRecord;
    for (std::uint32_t& w : play.words1940) w = static_cast<std::uint32_t>(in.Next()) * 0x01010101u ^ in.Next();
    for (std::uint32_t& w : play.words1948) w = static_cast<std::uint32_t>(in.Next()) * 0x01010101u ^ in.Next();
    for (std::uint32_t i = 0; i < 200; i += 1 + in.Next() % 16) {
        play.perMonsterBytes[i] = in.Next() % 6;
        play.defeatCounts[i] = static_cast<std::uint32_t>(in.Next()) * 7u;
    }
    block->medals = in.Next() * 4u % 1000u;
    const bool validAtStart = block->IsValid();

    CUITrophyEditWnd board;
    board.Reset();
    bool placed[50] = {};
    for (const CUITrophyEditWnd::Cell& c : board.cells) {
        const std::int32_t t = c.icon.trophy;
        if (t == -1) continue;
        if (t < 1 || t > 49 || placed[t]) std::abort();
        placed[t] = true;
    }
    const float origin[2] = {0.0f, 0.0f};
    for (CUITrophyEditWnd::Cell& c : board.cells) c.icon.Draw(origin);

    for (std::int32_t memo = 0; memo < 128; ++memo) {
        if (IsCommendationReportEntry(memo) && GetMemoDefeatLevel(memo) > 5) std::abort();
        if (GetMemoDefeatLevel(memo) > GetMemoRewardLevel(memo)) ClaimMemoReward(memo);
        if (GetMemoRewardLevel(memo) > 5 || GetMedals() > 999) std::abort();
    }
    const std::int32_t claimed = CountReceivedCommendations(), waiting = CountPendingCommendations();
    if (claimed < 0 || claimed > 49 || waiting < 0 || claimed + waiting > 49) std::abort();
    if (validAtStart && !block->IsValid()) std::abort();
    SetCurrentGameData(nullptr);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // Three trophies (one sharing a cell, one off the board) and two memo entries.
    OvtFuzzInput seed = {3};
    for (const CTrophyFixData t : {CTrophyFixData{1, 0, 0, 3}, CTrophyFixData{2, 0, 1, -3}, CTrophyFixData{3, 60, 0, 1}})
        fixtures::Append(seed, fixtures::WriteRecord(t));
    seed.push_back(2);
    for (std::int16_t monster : {30, 60}) {
        CMonsterMemoFixData m;
        m.Reset();
        m.monsterId = monster;
        m.counted = 1;
        fixtures::Append(seed, fixtures::WriteRecord(m));
    }
    for (int i = 0; i < 80; ++i) seed.push_back(static_cast<std::uint8_t>(i * 29 + 7));
    seeds.push_back(seed);
}
