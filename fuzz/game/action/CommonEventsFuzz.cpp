// Untrusted bytes as the archive's common motion events (entry 176, stored raw), loaded
// as the motion manager loads them when it starts: whole records of 192 bytes, at most
// 100 kept, each kept record as the file holds it, and exactly the effects the kept
// records name marked as needed. The manager is started and ended for every input, so
// nothing it took may stay behind.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/main/FuzzArchive.h"
#include "game/action/model/MotionResources.h"
#include "game/data/EffectResourceNeeds.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kEventBytes = CVeskMotionRscMgr::kEventBytes;

void Check(bool ok) {
    if (!ok) std::abort();
}

// The effect an event names at a category byte, as the format places its number.
std::uint32_t NamedEffect(const std::uint8_t* record, std::uint32_t category) {
    const std::uint32_t low = category == 175 ? 126 : 182;
    return ToEffectResourceIndex(record[category], record[low] | record[low + 1] << 8);
}

std::uint64_t HeapUsed() {
    std::uint64_t total = 0, used = 0, free = 0;
    SystemHeap::GetStats(&total, &used, &free);
    return used;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzarchive::Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> body(data, data + size);
    std::vector<std::uint8_t> index(static_cast<std::size_t>(kArchiveEntryCount) * 32, 0);
    constexpr std::uint32_t kEntry = CVeskMotionRscMgr::kCommonEventFile;
    fuzzarchive::PutU64(index, kEntry * 32 + 8, body.size());
    fuzzarchive::PutU64(index, kEntry * 32 + 16, body.size());
    if (!fuzzarchive::Load(index, body)) std::abort();

    ClearEffectResourcesNeeded();
    const std::uint64_t usedBefore = HeapUsed();
    {
        CVeskMotionRscMgr motion;
        Check(motion.Initialize(1, 4096));
        const std::size_t whole = size / kEventBytes;
        const std::uint32_t kept = static_cast<std::uint32_t>(whole < 100 ? whole : 100);
        Check(motion.GetCommonEventCount() == kept);
        Check(motion.GetCommonEvent(kept) == nullptr);
        std::vector<std::uint8_t> named(kEffectResourceCount, 0);
        for (std::uint32_t i = 0; i < kept; ++i) {
            const std::uint8_t* record = motion.GetCommonEvent(i);
            Check(record != nullptr && std::memcmp(record, data + std::size_t{i} * kEventBytes, kEventBytes) == 0);
            for (std::uint32_t category : {175u, 181u}) {
                const std::uint32_t effect = NamedEffect(record, category);
                if (effect != kEffectResourceNone) named[effect] = 1;
            }
        }
        for (std::uint32_t e = 0; e < kEffectResourceCount; ++e) Check(IsEffectResourceNeeded(e) == (named[e] != 0));
        motion.Terminate();
    }
    Check(HeapUsed() == usedBefore);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // As the generator writes them: records naming no effect (categories 0xFF).
    OvtFuzzInput none(kEventBytes * 4, 0);
    for (std::size_t i = 0; i < 4; ++i) none[kEventBytes * i + 175] = none[kEventBytes * i + 181] = 0xFF;
    seeds.push_back(none);
    // Two records with effects of every category in turn, and a partial third.
    OvtFuzzInput effects(kEventBytes * 2 + 100, 0);
    for (std::size_t i = 0; i < 2; ++i) {
        std::uint8_t* r = effects.data() + kEventBytes * i;
        r[175] = static_cast<std::uint8_t>(i * 3);
        r[126] = static_cast<std::uint8_t>(5 + i);
        r[181] = static_cast<std::uint8_t>(i * 3 + 1);
        r[182] = 0x10;
        r[183] = static_cast<std::uint8_t>(i);
    }
    seeds.push_back(effects);
}
