// The readers of nested table containers over arbitrary bytes: the text-word language
// entry (fifteen tables) and the talk tables. Whatever the bytes, nothing is read
// outside them and every table keeps its invariants.
#include "fuzz/FuzzTarget.h"

#include "game/data/TalkFixData.h"
#include "game/data/TextWordFixData.h"
#include "game/main/PackedContainer.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <cstdlib>
#include <vector>

namespace {

// Both managers are created once, after the heap, and stay for all inputs.
void Setup() {
    static const bool ready = [] {
        EnsureFuzzSystemHeap(16u << 20);
        CAllTextWordFixDataManager::Create();
        CAllTalkFixDataManager::Create();
        return CAllTextWordFixDataManager::GetInstance() != nullptr && CAllTalkFixDataManager::GetInstance() != nullptr;
    }();
    if (!ready) std::abort();
}

// Looks up every possible id, not just those in the input: a record that is found must carry the
// id asked for and lie among the first count records.
template <class Table>
void CheckTable(const Table& t) {
    const std::int32_t count = t.GetCount();
    // A negative count is caught first, so the cast to unsigned only ever compares a real count
    // with the capacity.
    if (count < 0 || static_cast<std::uint32_t>(count) > Table::kMaxRecords) std::abort();
    for (std::uint32_t id = 0; id < Table::kMaxIds; ++id) {
        const auto* r = t.GetById(static_cast<std::int32_t>(id));
        // The pointer difference is the record's index. With a count of 3, index 2 passes and
        // index 3 aborts; with a count of 0, any record found aborts.
        if (r != nullptr && (r->Id() != static_cast<std::int32_t>(id) || r - t.GetByIndex(0) >= count)) std::abort();
    }
}

// Gives a table the same bytes twice, first as a bare archive and then as a packed container
// around it. The checks in the target see what is left after both reads.
void Read(IAllDataPolymorphism& table, std::vector<std::uint8_t>& bytes) {
    // Gives the archive a valid address when the input is empty; the size passed is still 0.
    std::uint8_t empty = 0;
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? &empty : bytes.data());
    table.ReadAll(ar, false);
    CPackedContainer entry;
    entry.Attach(0, bytes.data(), bytes.size());
    ReadSingleTableContainer(entry, table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup();
    std::vector<std::uint8_t> bytes(data, data + size);
    CAllTextWordFixDataManager& words = *CAllTextWordFixDataManager::GetInstance();
    CAllTalkFixDataManager& talks = *CAllTalkFixDataManager::GetInstance();
    Read(words, bytes);
    Read(talks, bytes);
    // Each word table is held to 500 records, and for ids 0 to 7 a word that is found must carry
    // the id it was asked by.
    for (std::uint32_t t = 0; t < CAllTextWordFixDataManager::kTableCount; ++t) {
        const std::int32_t count = words.GetCount(t);
        if (count < 0 || count > 500) std::abort();
        for (std::int32_t id = 0; id < 8; ++id)
            if (const CTextWordFixData* w = words.GetWord(t, id); w != nullptr && w->Id() != id) std::abort();
    }
    CheckTable(talks.BattleScenario());
    CheckTable(talks.BattleGeneric());
    CheckTable(talks.CampScenario());
    CheckTable(talks.CampGeneric());
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::PackedContainerWriter words(0);
    for (std::uint16_t i = 0; i < 15; ++i) words.Add(fixtures::ByteWriter().U16(i).U8(1).U8(2).U8(3).U8(4).U8(5).U8(0).Take());
    // The same fifteen 8-byte records are sent wrapped once more, for the container path of Read,
    // and bare, for its archive path.
    seeds.push_back(fixtures::PackedContainerWriter(0).Add(words).Build());
    seeds.push_back(words.Build());
    // Four sub-files, one 12-byte record each, with ids 0 to 3.
    fixtures::PackedContainerWriter talks(0);
    for (std::int16_t i = 0; i < 4; ++i)
        talks.Add(fixtures::ByteWriter().I16(i).I16(5).I16(-1).U8(0).I8(3).I8(7).I8(-1).U8(255).U8(0).Take());
    seeds.push_back(talks.Build());
}
