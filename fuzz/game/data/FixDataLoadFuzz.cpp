// The start-up load over an arbitrary container 119, and the nested-container tables
// over arbitrary bytes: whatever the bytes, nothing is read outside them.
#include "fuzz/FuzzTarget.h"

#include "game/data/AppData.h"
#include "game/data/FixTableList.h"
#include "game/main/PackedContainer.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <cstdlib>
#include <vector>

namespace {

// Lays the heap over a 64 MiB block before the application data is created, and does both once;
// later inputs load over the same tables.
void Setup() {
    static const bool ready = [] {
        constexpr std::size_t kSize = 64u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        if (block == nullptr || !SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize)) std::abort();
        CAppData::Create();
        return CAppData::GetInstance() != nullptr;
    }();
    if (!ready) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup();
    // Exact-size copies so that any read past the input shows.
    std::vector<std::uint8_t> bytes(data, data + size);
    CPackedContainer container;
    container.Attach(0, bytes.data(), bytes.size());
    LoadFixDataFromContainer(container);

    CArchive ar;
    // The same bytes now go straight to two nested-container readers, without the outer container.
    // The archive is opened again for the second one so that it starts at the first byte and not
    // where the first reader stopped.
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    CAllGrowFixData::GetInstance()->ReadAll(ar, false);
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    CAllStoryAdvanceData::GetInstance()->ReadAll(ar, false);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::PackedContainerWriter outer(0);
    // The 67 sub-files cycle through sizes 0, 4, 8, 12 and 16, each filled with its own number:
    // sub-file 7 is eight bytes of 7, and every fifth one from 0 is empty.
    for (int i = 0; i < 67; ++i) outer.Add(fixtures::Bytes(static_cast<std::size_t>(i % 5) * 4, static_cast<std::uint8_t>(i)));
    seeds.push_back(outer.Build());

    fixtures::PackedContainerWriter growth(0);
    // The two sub-files differ in length by a single byte, 1782 against 1781.
    growth.Add(fixtures::Bytes(1782, 1)).Add(fixtures::Bytes(1781, 2));
    seeds.push_back(growth.Build());
    seeds.push_back({});
}
