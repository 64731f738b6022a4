// ReadAll of the quest table over arbitrary bytes, read whole, appended and one record
// at a time: whatever the bytes, no read leaves the buffer and the table's invariants
// hold afterwards.
#include "fuzz/FuzzTarget.h"

#include "game/data/QuestFixData.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/ByteWriter.h"

#include <cstdlib>
#include <vector>

namespace {

// The heap is set up before the table is created, and both last for the whole process. A run
// therefore starts with the table the previous one left.
CAllQuestFixData* Table() {
    static CAllQuestFixData* table = [] {
        constexpr std::size_t kSize = 16u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        if (block == nullptr || !SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize)) std::abort();
        CAllQuestFixData::Create();
        return CAllQuestFixData::GetInstance();
    }();
    return table;
}

void CheckInvariants(const CAllQuestFixData& t) {
    const std::int32_t count = t.GetCount();
    if (count < 0 || count > 150) std::abort();
    for (std::int32_t id = 0; id < 150; ++id) {
        const CQuestFixData* r = t.GetById(id);
        // A record found by id must carry that id and lie among the first count rows; the pointer
        // difference from row 0 gives its row.
        if (r != nullptr && (r->id != id || r - t.GetByIndex(0) >= count)) std::abort();
    }
    // Rows past the count must hold the unused id 0xFFFF: with a count of 4, that is rows 4 to
    // 149.
    for (std::int32_t i = count; i < 150; ++i)
        if (t.GetByIndex(i)->id != 0xFFFF) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CAllQuestFixData& t = *Table();
    std::vector<std::uint8_t> bytes(data, data + size);
    // An empty vector may give a null pointer, so empty input is opened on this byte with length
    // 0.
    std::uint8_t empty = 0;
    std::uint8_t* at = bytes.empty() ? &empty : bytes.data();
    const auto length = static_cast<std::uint32_t>(bytes.size());

    CArchive ar;
    ar.Open(ArchiveMode::Read, length, at);
    t.ReadAll(ar, false);
    CheckInvariants(t);
    // Opening again returns to the first byte. The same records are now appended to those just
    // read, so ids already kept come in as duplicates.
    ar.Open(ArchiveMode::Read, length, at);
    t.ReadAll(ar, true);
    CheckInvariants(t);
    ar.Open(ArchiveMode::Read, length, at);
    // The loop ends only at the archive's end or on an error, so each call must advance or fail.
    while (!ar.IsAtEnd() && !ar.HasError()) {
        const std::int32_t id = t.ReadOneInsertOrReplace(ar);
        if (id != -1 && t.GetById(id) == nullptr) std::abort();
        // Removing between reads leaves gaps for later inserts: id 7 removes 3, and 0 removes
        // itself. A result of -1 divides to 0, so id 0 goes then too.
        t.RemoveById(id / 2);
    }
    CheckInvariants(t);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ByteWriter w;
    // The ids cover the last valid one (149), the first beyond it (150), a repeated 5 and the
    // unused mark. Each record takes 14 bytes, so the 15 zeros below are one record and a stray
    // byte.
    for (std::uint16_t id : {0, 5, 149, 150, 5, 0xFFFF})
        w.U16(id).U16(id).I16(-1).I16(-1).I16(-1).U8(1).U8(id % 130).U8(255).U8(0);
    seeds.push_back(w.Take());
    seeds.push_back({});
    seeds.push_back(std::vector<std::uint8_t>(15, 0));
}
