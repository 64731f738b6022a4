// The archive index as start-up loads it, and reads through it. Input: a record count
// n (byte 0, at most 8), n records of a 16-bit id and the 32 index bytes of that id,
// then the body. Every other index record is absent. The open measures every entry
// against the body. Each named id is read whole, in
// part and from past its end: nothing may be read or written outside the buffers, and
// a read that succeeds fills exactly what the entry's size says.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/main/FuzzArchive.h"

#include <vector>

namespace {

constexpr std::size_t kIndexRecordBytes = 32;
constexpr std::size_t kMaxNamedRecords = 8;

void ReadEntry(std::int32_t id) {
    const std::uint32_t size = GetArchiveFileSize(id);
    // The reader allocates the whole entry only where the heap has room; a damaged size
    // is an allocation the system heap refuses, never a crash.
    if (void* whole = ReadArchiveFile(id, nullptr, 0, 0, nullptr)) {
        fuzzarchive::Touch(whole, size);
        SystemHeapFree(whole);
    }
    if (size == 0) return;
    std::vector<std::uint8_t> part(size < 64 ? size : 64);
    const std::uint32_t offset = size > 64 ? size / 2 : 0;
    if (ReadArchiveFile(id, part.data(), offset, static_cast<std::uint32_t>(part.size()), nullptr)) {
        fuzzarchive::Touch(part.data(), part.size());
    }
    std::uint8_t one = 0;
    (void)ReadArchiveFile(id, &one, size, 1, nullptr); // past the end: read from 0
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t n = data[0] % (kMaxNamedRecords + 1);
    const std::size_t recordsEnd = 1 + n * (2 + kIndexRecordBytes);
    if (size < recordsEnd) return 0;
    std::vector<std::uint8_t> index(static_cast<std::size_t>(kArchiveEntryCount) * kIndexRecordBytes, 0);
    std::int32_t ids[kMaxNamedRecords] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* r = data + 1 + i * (2 + kIndexRecordBytes);
        ids[i] = (r[0] | r[1] << 8) % kArchiveEntryCount;
        std::copy(r + 2, r + 2 + kIndexRecordBytes, index.begin() + ids[i] * kIndexRecordBytes);
    }
    const std::vector<std::uint8_t> body(data + recordsEnd, data + size);
    // The open refuses a body that an entry lies outside (measured by the entries' own
    // sizes and blob headers); the reads are still tried, so their own guard against
    // such entries is exercised as well.
    (void)fuzzarchive::Load(index, body);
    for (std::size_t i = 0; i < n; ++i) ReadEntry(ids[i]);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::LinkDataWriter writer;
    writer.SetRaw(3, std::vector<std::uint8_t>(200, 0x33));
    std::vector<std::uint8_t> text(3000);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>("archive "[i % 8]);
    writer.SetCompressed(7000, text, 1024);
    writer.SetRaw(7008, {});
    std::vector<std::uint8_t> index, body;
    writer.Build(index, body);
    OvtFuzzInput seed{3};
    for (std::uint32_t id : {3u, 7000u, 7008u}) {
        seed.push_back(static_cast<std::uint8_t>(id));
        seed.push_back(static_cast<std::uint8_t>(id >> 8));
        seed.insert(seed.end(), index.begin() + id * kIndexRecordBytes, index.begin() + (id + 1) * kIndexRecordBytes);
    }
    seed.insert(seed.end(), body.begin(), body.end());
    seeds.push_back(seed);
}
