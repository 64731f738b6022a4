// The attack record fields of a node set's event records, read byte by byte.
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/model/MotionCartridge.h"

namespace {

// Pairs the raw pointer with its byte count so a read can first ask whether its bytes exist; it
// does not own the memory.
struct SAttackBytes {
    const std::uint8_t* p;
    std::uint32_t size;
    // The end is exclusive: Has(42, 6) holds for a record of 48 bytes and fails for one of 47.
    bool Has(std::uint32_t offset, std::uint32_t length) const { return offset + length <= size; }
};

} // namespace

// Fields are guarded one by one, so a short record fills what it reaches and leaves the rest at
// their defaults. The output pointer must not be null, as it is written before any test.
void DecodeAttackRecord(const std::uint8_t* record, std::uint32_t size, SAttackRecordView* out) {
    *out = SAttackRecordView{};
    if (record == nullptr) return;
    const SAttackBytes r{record, size};
    if (r.Has(0, 8)) out->flagsA = motnode::ReadU64(record);
    // The signed cast turns a stored 255 into -1.
    if (r.Has(8, 1)) out->launchJoint = static_cast<std::int8_t>(record[8]);
    if (r.Has(10, 2)) out->lifeLength = motnode::ReadU16(record + 10);
    if (r.Has(17, 1)) out->attachSource = static_cast<std::int8_t>(record[17]);
    // Five fields hang on this one test: a record of 47 bytes leaves all of them at their
    // defaults.
    if (r.Has(42, 6)) {
        out->searchHalfAngle = record[42];
        out->reflectMode = record[43];
        out->searchCount = record[44];
        out->searchMinDistance = record[46];
        out->searchMaxDistance = record[47];
    }
    if (r.Has(58, 1)) out->shotCount = record[58];
    // Three signed 16-bit values at offsets 60, 62 and 64, taken together or not at all.
    if (r.Has(60, 6))
        for (std::uint32_t i = 0; i < 3; ++i) out->launchOffset[i] = motnode::ReadI16(record + 60 + 2 * i);
    if (r.Has(96, 4)) out->flagsB = motnode::ReadU32(record + 96);
    if (r.Has(104, 1)) out->shapeKind = record[104];
    if (r.Has(110, 2)) out->weaponPart = motnode::ReadU16(record + 110);
    if (r.Has(116, 1)) out->groundOffset = static_cast<std::int8_t>(record[116]);
    if (r.Has(132, 1)) out->successorGenerations = record[132];
    if (r.Has(142, 1)) out->objectKind = record[142];
    if (r.Has(170, 2)) out->conditionId = motnode::ReadU16(record + 170);
    if (r.Has(176, 2)) {
        out->searchInnerHalfAngle = record[176];
        out->searchInnerDistance = record[177];
    }
    if (r.Has(185, 1)) out->reflectSuccessor = static_cast<std::int8_t>(record[185]);
    if (r.Has(117, 1)) out->effectScaleTenths = record[117];
    if (r.Has(126, 2)) out->mainEffectNumber[0] = motnode::ReadI16(record + 126);
    if (r.Has(175, 1)) out->mainEffectCategory[0] = record[175];
    if (r.Has(180, 1)) out->effectSizeTenths = record[180];
    if (r.Has(181, 1)) out->mainEffectCategory[1] = record[181];
    if (r.Has(182, 2)) out->mainEffectNumber[1] = motnode::ReadI16(record + 182);
}
