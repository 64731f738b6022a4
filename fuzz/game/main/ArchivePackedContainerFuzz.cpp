// A packed container kept in the archive, as the voice archives and the extra sound
// banks are read: only its table is loaded (LoadIndex), then items one at a time from
// the archive (ReadItem), besides the whole entry (LoadFile). Input: byte 0 picks the
// layout (even: little-endian pairs, odd: big-endian pairs), the rest is the entry,
// stored raw as id 5. Nothing may be read or written outside the buffers.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/main/FuzzArchive.h"
#include "game/main/PackedContainer.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint32_t kEntryId = 5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint32_t kind = data[0] % 2 == 0 ? 0 : 3;
    const std::vector<std::uint8_t> body(data + 1, data + size);
    std::vector<std::uint8_t> index(static_cast<std::size_t>(kArchiveEntryCount) * 32, 0);
    fuzzarchive::PutU64(index, kEntryId * 32 + 8, body.size());
    fuzzarchive::PutU64(index, kEntryId * 32 + 16, body.size());
    if (!fuzzarchive::Load(index, body)) std::abort();

    CPackedContainer table;
    if (table.LoadIndex(kind, kEntryId, nullptr)) {
        const std::uint32_t count = table.GetCountHeld();
        for (std::uint32_t i = 0; i < count && i < 64; ++i) {
            const std::uint32_t itemSize = table.GetItemSize(i);
            if (void* item = table.ReadItem(i, nullptr, 0)) {
                fuzzarchive::Touch(item, itemSize);
                SystemHeapFree(item);
            }
            std::uint8_t head[8] = {};
            if (table.ReadItem(i, head, itemSize < 8 ? itemSize : 8)) fuzzarchive::Touch(head, sizeof head);
        }
        (void)table.ReadItem(table.GetCount(), nullptr, 0);
    }
    table.Release();

    CPackedContainer whole;
    if (whole.LoadFile(kind, kEntryId)) {
        const std::uint32_t count = whole.GetCountHeld();
        for (std::uint32_t i = 0; i < count && i < 64; ++i) {
            if (const std::uint8_t* item = whole.GetItem(i)) fuzzarchive::Touch(item, whole.GetItemSize(i));
        }
    }
    whole.Release();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    for (int kind : {0, 3}) {
        fixtures::PackedContainerWriter voices(kind);
        voices.Add(fixtures::Bytes(40, 0x11)).Add(fixtures::Bytes{}).Add(fixtures::Bytes(7, 0x22));
        const fixtures::Bytes bytes = voices.Build();
        // The first byte picks the container kind; the container follows it.
        OvtFuzzInput seed(bytes.size() + 1);
        seed[0] = static_cast<std::uint8_t>(kind == 0 ? 0 : 1);
        std::copy(bytes.begin(), bytes.end(), seed.begin() + 1);
        seeds.push_back(seed);
    }
}
