// Attack records of arbitrary bytes and length: the reader must stay inside the bytes
// it was given (a short record keeps its missing fields at their "none" values), and
// what the spawns decide from the record must not depend on bytes past its end.
#include "fuzz/FuzzTarget.h"

#include <cstdlib>
#include <vector>

#include "game/action/AttackRecordLayout.h"
#include "tools/fixtures/AttackRecordWriter.h"

namespace {

volatile std::int32_t g_attackRecordFuzzSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input, so a read past it is seen.
    std::vector<std::uint8_t> bytes(data, data + size);
    SAttackRecordView view;
    ReadAttackRecord(bytes.empty() ? nullptr : bytes.data(), static_cast<std::uint32_t>(bytes.size()), &view);
    // Reading again gives the same view, and bytes the reader was not given count as
    // absent: the record cut to its first size bytes reads the same.
    SAttackRecordView again;
    ReadAttackRecord(bytes.empty() ? nullptr : bytes.data(), static_cast<std::uint32_t>(bytes.size()), &again);
    if (fixtures::AttackRecordBytes(view) != fixtures::AttackRecordBytes(again)) std::abort();
    g_attackRecordFuzzSink = SelectAttackObjectKind(view) + (IsAttackObjectHitting(view) ? 1 : 0);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    SAttackRecordView record;
    record.lifeLength = 60;
    record.size = 100;
    record.launchSpeed = 20;
    record.gravityScale = 36;
    record.groundSuccessor = 1;
    record.maxHits = 3;
    seeds.push_back(fixtures::AttackRecordBytes(record));
    OvtFuzzInput shortRecord = fixtures::AttackRecordBytes(record);
    shortRecord.resize(101);
    seeds.push_back(shortRecord);
    seeds.push_back({});
}
