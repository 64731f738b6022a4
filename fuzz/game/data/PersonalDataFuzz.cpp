// LoadPersonalData over arbitrary containers: the input's first byte splits it into the
// personal and the family container. Whatever the bytes, the six tables stay within
// their capacities and their records within the containers.
#include "fuzz/FuzzTarget.h"

#include "game/data/PersonalData.h"
#include "game/main/PackedContainer.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <cstdlib>
#include <vector>

namespace {

// LoadEntry is passed to the loader as a plain function and can carry no state, so the two halves
// of the input reach it through these globals. They stay unchanged until the next input.
std::vector<std::uint8_t> g_personal;
std::vector<std::uint8_t> g_family;

// The personal id for 3 gets the first half and any other id the family half. An empty half is
// reported as a failed load.
bool LoadEntry(CPackedContainer& container, std::uint32_t id) {
    std::vector<std::uint8_t>& bytes = id == PersonalContainerId(3) ? g_personal : g_family;
    if (bytes.empty()) return false;
    container.Attach(0, bytes.data(), bytes.size());
    return true;
}

void Setup() {
    static const bool ready = [] {
        EnsureFuzzSystemHeap(32u << 20);
        CAllPersonalData::Create();
        return CAllPersonalData::GetInstance() != nullptr;
    }();
    if (!ready) std::abort();
}

template <class Table>
void CheckCount(const Table& t) {
    if (t.GetCount() < 0 || static_cast<std::uint32_t>(t.GetCount()) > Table::kMaxRecords) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup();
    // The first byte scales over the rest of the input. With 101 bytes, 0 splits at 1 and gives
    // all to the family, 255 splits at 101 and gives all to the personal container, and 128 splits
    // at 51, 50 bytes each. An empty input gives two empty halves.
    const std::size_t split = size == 0 ? 0 : data[0] * (size - 1) / 255 + 1;
    g_personal.assign(data + (size == 0 ? 0 : 1), data + split);
    g_family.assign(data + split, data + size);
    CAllPersonalData& table = *CAllPersonalData::GetInstance();
    table.Clear();
    // Loads the same person twice after the clear; the second load must not add another record, so
    // the count stays at 0 or 1.
    for (int i = 0; i < 2; ++i) LoadPersonalData(table, 3, 2, LoadEntry);
    if (table.GetCount() > 1) std::abort();
    if (const CPersonalData* d = table.GetById(3)) {
        CheckCount(d->attach);
        CheckCount(d->switches);
        CheckCount(d->joint);
        CheckCount(d->partsParam);
        CheckCount(d->conditionChange);
        CheckCount(d->modelParts);
        // The attach index comes from the file and may name no record, so the lookup itself must
        // cope with any value; only the call matters here, not its result.
        for (const CSwitchData& s : d->switches) (void)d->attach.GetByIndex(s.GetAttachIndex());
        FindConditionChange(*d, 1);
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // The attach and switch records are 28 bytes each, and both containers begin with a switch
    // sub-file followed by an attach one.
    const std::vector<std::uint8_t> attach = fixtures::ByteWriter().U16(0).U16(5).Fill(14).U8(1).Fill(9).Take();
    const std::vector<std::uint8_t> sw = fixtures::ByteWriter().U16(0).Fill(20, 0xFF).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).Take();
    fixtures::PackedContainerWriter personal(0);
    personal.Add(sw).Add(attach).Add(std::vector<std::uint8_t>(8)).Add(std::vector<std::uint8_t>(6)).Add(std::vector<std::uint8_t>(6));
    fixtures::PackedContainerWriter family(0);
    family.Add(sw).Add(attach).Add(attach).Add(std::vector<std::uint8_t>(38));
    const std::vector<std::uint8_t> p = personal.Build();
    const std::vector<std::uint8_t> f = family.Build();
    std::vector<std::uint8_t> seed;
    seed.push_back(static_cast<std::uint8_t>(p.size() * 255 / (p.size() + f.size())));
    seed.insert(seed.end(), p.begin(), p.end());
    seed.insert(seed.end(), f.begin(), f.end());
    seeds.push_back(seed);
}
