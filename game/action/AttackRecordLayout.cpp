/*
 * Decodes a packed attack record into a view with typed members. A single table gives each field's
 * name, offset, width and count together with a function that stores it; ReadAttackRecord walks
 * that table, builds an integer from the bytes and hands it to the function. GetAttackRecordFields
 * publishes the descriptions from the same table, so a changed row reaches both.
 */
#include "game/action/AttackRecordLayout.h"

#include <cstddef>
#include <type_traits>

namespace {

// Stored values are little-endian unsigned; the member's own type gives the sign.
template <typename T>
void AssignAttackField(T& member, std::uint32_t, std::uint64_t raw) {
    // The cast sets the sign only when the member is as narrow as the stored field: byte 0xFE
    // becomes -2 in a signed 8-bit member but 254 in a wider one.
    member = static_cast<T>(raw);
}
// Chosen over the plain overload for array members. The bound check drops elements beyond the
// array, so a count too large in the table cannot write past it.
template <typename T, std::size_t N>
void AssignAttackField(T (&member)[N], std::uint32_t index, std::uint64_t raw) {
    if (index < N) member[index] = static_cast<T>(raw);
}

// The plain function pointer hides the member's type, which lets fields of different types sit in
// one array.
struct SAttackFieldEntry {
    SAttackRecordField field;
    void (*store)(SAttackRecordView&, std::uint32_t, std::uint64_t);
};

// Name and store function come from the same member argument, so they cannot disagree. The lambda
// captures nothing, which is what allows it to convert to the function pointer.
#define OVT_ATTACK_FIELD(member, offset, width, count)                                                           \
    SAttackFieldEntry {                                                                                            \
        {#member, offset, width, count},                                                                           \
            [](SAttackRecordView& v, std::uint32_t i, std::uint64_t r) { AssignAttackField(v.member, i, r); } \
    }

// Offsets and widths are in bytes, and rows may overlap no array logic: a count of 3 at offset 60
// with width 2 reads 60, 62 and 64. Array members whose elements are stored apart, such as
// mainEffectNumber at 126 and 182, get one row per element. Bytes without a row, such as 32, are
// not decoded into a named member.
const SAttackFieldEntry kAttackFieldEntries[] = {
    OVT_ATTACK_FIELD(flagsA, 0, 8, 1),
    OVT_ATTACK_FIELD(launchJoint, 8, 1, 1),
    OVT_ATTACK_FIELD(rehitInterval, 9, 1, 1),
    OVT_ATTACK_FIELD(lifeLength, 10, 2, 1),
    OVT_ATTACK_FIELD(entryEnd, 12, 2, 1),
    OVT_ATTACK_FIELD(damageValueB, 14, 1, 1),
    OVT_ATTACK_FIELD(valueC, 15, 2, 1),
    OVT_ATTACK_FIELD(attachSource, 17, 1, 1),
    OVT_ATTACK_FIELD(valueA, 18, 1, 1),
    OVT_ATTACK_FIELD(gimmickValue, 19, 1, 1),
    OVT_ATTACK_FIELD(valueB, 20, 1, 1),
    OVT_ATTACK_FIELD(valueF, 21, 2, 1),
    OVT_ATTACK_FIELD(valueD, 23, 1, 1),
    OVT_ATTACK_FIELD(valueE, 24, 1, 1),
    OVT_ATTACK_FIELD(maxHits, 25, 1, 1),
    OVT_ATTACK_FIELD(tickPeriod, 26, 1, 1),
    OVT_ATTACK_FIELD(maxContactTime, 27, 2, 1),
    OVT_ATTACK_FIELD(minHitDistance, 29, 1, 1),
    OVT_ATTACK_FIELD(startSound.category, 30, 2, 1),
    OVT_ATTACK_FIELD(repeatInterval, 33, 1, 1),
    OVT_ATTACK_FIELD(shotPitch, 34, 2, 1),
    OVT_ATTACK_FIELD(startSound.index, 36, 2, 1),
    OVT_ATTACK_FIELD(hitSound.category, 38, 2, 1),
    OVT_ATTACK_FIELD(hitSound.index, 40, 2, 1),
    OVT_ATTACK_FIELD(searchHalfAngle, 42, 1, 1),
    OVT_ATTACK_FIELD(reflectMode, 43, 1, 1),
    OVT_ATTACK_FIELD(searchCount, 44, 1, 1),
    OVT_ATTACK_FIELD(groundSuccessor, 45, 1, 1),
    OVT_ATTACK_FIELD(searchMinDistance, 46, 1, 1),
    OVT_ATTACK_FIELD(searchMaxDistance, 47, 1, 1),
    OVT_ATTACK_FIELD(damageValueA, 48, 2, 1),
    OVT_ATTACK_FIELD(collisionClass, 50, 4, 1),
    OVT_ATTACK_FIELD(spreadDegrees, 54, 2, 1),
    OVT_ATTACK_FIELD(tiltDegrees, 56, 2, 1),
    OVT_ATTACK_FIELD(shotCount, 58, 1, 1),
    OVT_ATTACK_FIELD(launchOffset, 60, 2, 3),
    OVT_ATTACK_FIELD(turnDegrees, 66, 2, 1),
    OVT_ATTACK_FIELD(yawOffsetDegrees, 68, 2, 1),
    OVT_ATTACK_FIELD(gimmickBits, 71, 1, 1),
    OVT_ATTACK_FIELD(offset, 72, 2, 3),
    OVT_ATTACK_FIELD(pitchOffsetDegrees, 78, 2, 1),
    OVT_ATTACK_FIELD(secondClassWord, 84, 1, 1),
    OVT_ATTACK_FIELD(hitScaleTenths, 86, 1, 1),
    OVT_ATTACK_FIELD(ownerLinkMode, 87, 1, 1),
    OVT_ATTACK_FIELD(reactionValue, 88, 1, 1),
    OVT_ATTACK_FIELD(damageValueC, 89, 1, 1),
    OVT_ATTACK_FIELD(companion, 90, 1, 1),
    OVT_ATTACK_FIELD(group, 95, 1, 1),
    OVT_ATTACK_FIELD(flagsB, 96, 4, 1),
    OVT_ATTACK_FIELD(size, 100, 2, 1),
    OVT_ATTACK_FIELD(height, 102, 2, 1),
    OVT_ATTACK_FIELD(shapeKind, 104, 1, 1),
    OVT_ATTACK_FIELD(launchSpeed, 105, 1, 1),
    OVT_ATTACK_FIELD(spin, 106, 1, 3),
    OVT_ATTACK_FIELD(growthPercent, 109, 1, 1),
    OVT_ATTACK_FIELD(weaponPart, 110, 2, 1),
    OVT_ATTACK_FIELD(tetherDistance, 112, 2, 1),
    OVT_ATTACK_FIELD(groundOffset, 116, 1, 1),
    OVT_ATTACK_FIELD(effectScaleTenths, 117, 1, 1),
    OVT_ATTACK_FIELD(launchAngles, 118, 1, 3),
    OVT_ATTACK_FIELD(scalePercent, 121, 1, 1),
    OVT_ATTACK_FIELD(objectGroup, 122, 1, 1),
    OVT_ATTACK_FIELD(dedupGroup, 123, 1, 1),
    OVT_ATTACK_FIELD(lifeSuccessor, 124, 2, 1),
    OVT_ATTACK_FIELD(mainEffectNumber[0], 126, 2, 1),
    OVT_ATTACK_FIELD(ownerNotice, 128, 1, 1),
    OVT_ATTACK_FIELD(gravityScale, 129, 1, 1),
    OVT_ATTACK_FIELD(depth, 130, 2, 1),
    OVT_ATTACK_FIELD(successorGenerations, 132, 1, 1),
    OVT_ATTACK_FIELD(aimOffset, 133, 1, 3),
    OVT_ATTACK_FIELD(hitSuccessor, 136, 2, 1),
    OVT_ATTACK_FIELD(turnRate, 138, 1, 1),
    OVT_ATTACK_FIELD(objectKind, 142, 1, 1),
    OVT_ATTACK_FIELD(directorWindow, 143, 2, 2),
    OVT_ATTACK_FIELD(conditionId, 170, 2, 1),
    OVT_ATTACK_FIELD(shakeType, 172, 1, 1),
    OVT_ATTACK_FIELD(skillBonusA, 173, 1, 1),
    OVT_ATTACK_FIELD(reactionSuccessorA, 174, 1, 1),
    OVT_ATTACK_FIELD(mainEffectCategory[0], 175, 1, 1),
    OVT_ATTACK_FIELD(searchInnerHalfAngle, 176, 1, 1),
    OVT_ATTACK_FIELD(searchInnerDistance, 177, 1, 1),
    OVT_ATTACK_FIELD(reactionCodeA, 178, 1, 1),
    OVT_ATTACK_FIELD(shakeMode, 179, 1, 1),
    OVT_ATTACK_FIELD(effectSizeTenths, 180, 1, 1),
    OVT_ATTACK_FIELD(mainEffectCategory[1], 181, 1, 1),
    OVT_ATTACK_FIELD(mainEffectNumber[1], 182, 2, 1),
    OVT_ATTACK_FIELD(tickSuccessor, 184, 1, 1),
    OVT_ATTACK_FIELD(reflectSuccessor, 185, 1, 1),
    OVT_ATTACK_FIELD(reactionCodeB, 186, 1, 1),
    OVT_ATTACK_FIELD(reactionSuccessorB, 187, 1, 1),
    OVT_ATTACK_FIELD(skillBonusB, 188, 1, 1),
};

#undef OVT_ATTACK_FIELD

constexpr std::uint32_t kAttackFieldCount = sizeof(kAttackFieldEntries) / sizeof(kAttackFieldEntries[0]);

// Callers expect a contiguous array of descriptions, while the entries interleave them with store
// pointers, hence this copy.
struct SAttackFieldTable {
    SAttackRecordField fields[kAttackFieldCount];
    SAttackFieldTable() {
        for (std::uint32_t i = 0; i < kAttackFieldCount; ++i) fields[i] = kAttackFieldEntries[i].field;
    }
};

// Going byte by byte works at odd offsets, such as 15 for valueC, and on any host byte order:
// 0x34, 0x12 give 0x1234. The cast before the shift matters for flagsA, whose 8 bytes need shifts
// up to 56. Width must not exceed 8.
std::uint64_t ReadAttackLittleEndian(const std::uint8_t* p, std::uint32_t width) {
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return value;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the caller must not
// free it. count must not be null.
const SAttackRecordField* GetAttackRecordFields(std::uint32_t* count) {
    static const SAttackFieldTable table;
    *count = kAttackFieldCount;
    return table.fields;
}

// The view is reset first, so null bytes or a short record leave the fields not read at their
// defaults instead of values from an earlier record.
void ReadAttackRecord(const std::uint8_t* bytes, std::uint32_t size, SAttackRecordView* out) {
    *out = SAttackRecordView{};
    if (bytes == nullptr) return;
    // The raw copy is bounded by both the input and the view's own array; a longer record is cut
    // here.
    for (std::uint32_t i = 0; i < size && i < SAttackRecordView::kStoredBytes; ++i) out->bytes[i] = bytes[i];
    for (const SAttackFieldEntry& entry : kAttackFieldEntries) {
        const SAttackRecordField& f = entry.field;
        for (std::uint32_t i = 0; i < f.count; ++i) {
            const std::uint32_t at = f.offset + i * f.width;
            // An element that does not fit whole is skipped, never read in part: with size 62,
            // launchOffset gets its first element at 60, but the second would end at 64. The break
            // leaves only this field, and later rows are still checked on their own.
            if (at + f.width > size) break;
            entry.store(*out, i, ReadAttackLittleEndian(bytes + at, f.width));
        }
    }
}
