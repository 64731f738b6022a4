// The tables read from resources of their own (120-123) and the English captions (6989),
// as start-up reads them: one packed container of one sub-file, then the sub-file's
// records. Byte 0 picks the table; the rest is the resource. Whatever the bytes,
// nothing is read outside them and a table never holds more than its capacity.
#include "fuzz/FuzzProcessBlock.h"
#include "fuzz/FuzzTarget.h"

#include "game/data/AppData.h"
#include "game/data/AutoAttackFixData.h"
#include "game/data/BattleFixData.h"
#include "game/data/FixTableList.h"
#include "game/data/MotionFixData.h"
#include "game/data/MusicFixData.h"
#include "game/data/SkillFixData.h"
#include "game/main/PackedContainer.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kOwnTables = 5;

void OwnTablesSetup() {
    static const bool ready = [] {
        constexpr std::size_t kSize = 64u << 20;
        void* block = OvtFuzzProcessBlock(kSize);
        if (block == nullptr || !SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize)) std::abort();
        CAppData::Create();
        return CAppData::GetInstance() != nullptr;
    }();
    if (!ready) std::abort();
}

// Reads through the table's own interface and checks the count against its capacity.
template <class Table>
void ReadOwnTable(const std::vector<std::uint8_t>& resource, std::int32_t capacity) {
    Table* table = Table::GetInstance();
    if (table == nullptr) return;
    std::vector<std::uint8_t> bytes = resource; // exactly sized: a read past it shows
    CPackedContainer container;
    container.Attach(0, bytes.empty() ? nullptr : bytes.data(), bytes.size());
    ReadSingleTableContainer(container, *table);
    if (table->GetCount() < 0 || table->GetCount() > capacity) std::abort();
    CArchive ar;
    std::uint8_t none = 0;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? &none : bytes.data());
    table->ReadAll(ar, true);
    if (table->GetCount() < 0 || table->GetCount() > capacity) std::abort();
}

template <class Record>
fixtures::Bytes OwnTableSeed(int records) {
    fixtures::Bytes all;
    for (int i = 0; i < records; ++i) {
        Record r;
        r.Reset();
        const fixtures::Bytes one = fixtures::WriteRecord(r);
        all.insert(all.end(), one.begin(), one.end());
    }
    return fixtures::PackedContainerWriter(0).Add(all).Build();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    OwnTablesSetup();
    const std::vector<std::uint8_t> resource(data + 1, data + size);
    switch (data[0] % kOwnTables) {
    case 0: ReadOwnTable<CAllBattleEntryFixData>(resource, 3000); break;
    case 1: ReadOwnTable<CAllOrbitalManeuverData>(resource, 50); break;
    case 2: ReadOwnTable<CAllMotionOutwardData>(resource, 10); break;
    case 3: ReadOwnTable<CAllActionSkillBonusFixData>(resource, 64); break;
    default: ReadOwnTable<CAllMoviecapEngFixData>(resource, 2000); break;
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const fixtures::Bytes tables[kOwnTables] = {
        OwnTableSeed<CBattleEntryFixData>(3), OwnTableSeed<COrbitalManeuverData>(3),
        OwnTableSeed<CMotionOutwardData>(3),  OwnTableSeed<CActionSkillBonusFixData>(3),
        OwnTableSeed<CMoviecapFixData>(3),
    };
    for (int i = 0; i < kOwnTables; ++i) {
        OvtFuzzInput seed{static_cast<std::uint8_t>(i)};
        seed.insert(seed.end(), tables[i].begin(), tables[i].end());
        seeds.push_back(seed);
    }
}
