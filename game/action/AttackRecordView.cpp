/*
 * Chooses the actor kind for an attack record and answers yes-or-no questions about it. The kind
 * choice is an ordered chain of tests on flags, shape, object kind and collision class, where the
 * first match wins. The hit test builds on that choice, so a change in the order there also
 * changes which attacks can hit.
 */
#include "game/action/AttackRecordView.h"

#include "game/action/AttackRecordRules.h"
#include "game/data/GameParameterBlocks.h"

namespace {

constexpr std::uint64_t AttackFlagA(unsigned bit) { return std::uint64_t{1} << bit; }

bool AttackShapeValid(const SAttackRecordView& record) {
    return IsAttackShapeValid(record.shapeKind, record.size, record.height, record.depth);
}

// Object kind n reads parameter block n + 4, so kind 2 reads block 6. Missing blocks or a word
// past the block's end give 0, which passes neither the "== 1" nor the "< 0" tests of the callers.
std::int32_t AttackKindBlockWord(std::uint32_t objectKind, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::uint32_t block = objectKind + 4;
    if (blocks == nullptr || word >= GameParameterBlocks::GetBlockSize(block)) return 0;
    return blocks->Get(block, word);
}

} // namespace

std::int32_t SelectAttackObjectKind(const SAttackRecordView& record) {
    const std::uint32_t b = record.flagsB;
    // False only with bit 8 set and bits 0 and 6 clear: flagsB 0x100 gives false, 0x101 gives
    // true.
    const bool modeA = (b & (1u << 8)) == 0 || (b & 1u) != 0 || (b & (1u << 6)) != 0;
    const std::uint8_t kind = record.objectKind;
    // Bit 18 comes before every other test, so it overrides even shape kind 3. In this branch
    // modeA also wins over the bands from 29 up: kind 30 gives 54 with it and 70 without.
    if ((record.flagsA & AttackFlagA(18)) != 0) {
        if (record.collisionClass < 4) return modeA ? 56 : 55;
        if (kind >= 19 && kind <= 28) return 59;
        if (modeA) return 54;
        if (kind >= 29 && kind <= 33) return 70;
        if (kind >= 40 && kind <= 42) return 71;
        if (kind >= 43 && kind <= 45) return 72;
        return 53;
    }
    if (record.shapeKind == 3) return 60;
    if (kind != 255) {
        if (kind >= 11 && kind <= 15) return 64;
        if (kind <= 5) {
            if (AttackKindBlockWord(kind, 18) == 1) return 65;
            if (AttackKindBlockWord(kind, 19) == 1) return 66;
            if (!AttackShapeValid(record)) return 54;
            return modeA ? 48 : 47;
        }
        if (kind >= 34 && kind <= 38) return 67;
        if (kind >= 19 && kind <= 28) return 69;
        if (kind >= 29 && kind <= 33) return 70;
        if (kind >= 40 && kind <= 42) return 71;
        if (kind >= 43 && kind <= 45) return 72;
    }
    // Read as a signed byte: 70..127.
    if (kind >= 70 && kind <= 127) return 73;
    // Kinds 6..10, 16..18, 39, 46..69 and 128..255 get this far. A collision class below 4 moves
    // them to 49, 50 or 55 instead of 47, 48 or 54.
    if ((kind == 255 || kind >= 6) && record.collisionClass < 4) {
        if (!AttackShapeValid(record)) return 55;
        return modeA ? 50 : 49;
    }
    if (!AttackShapeValid(record)) return 54;
    return modeA ? 48 : 47;
}

bool IsCrowdParameterNegative(const SAttackRecordView& record) {
    if (!IsKindInBand(record, 34, 38)) return false;
    if (record.secondClassWord != 0) return false;
    return AttackKindBlockWord(record.secondClassWord, 2) < 0;
}

bool IsAttackObjectHitting(const SAttackRecordView& record) {
    const std::int32_t kind = SelectAttackObjectKind(record);
    if (kind == 60 || record.shapeKind == 7 || (record.flagsA & AttackFlagA(33)) != 0) return false;
    // The test uses the selected kind, not the record's band: object kind 35 with flagsA bit 18
    // set never becomes 67, so its crowd parameter is not consulted.
    return !(kind == 67 && IsCrowdParameterNegative(record));
}

bool IsParameterFlagSet(const SAttackRecordView& record) {
    constexpr std::uint64_t kEither = (1ull << 11) | (1ull << 12);
    return (record.flagsA & kEither) != 0 && (record.flagsA & (1ull << 14)) == 0;
}

bool IsKindInBand(const SAttackRecordView& record, std::int32_t first, std::int32_t last) {
    // Both ends are inclusive, and 255 stays "none" even for a band that reaches it.
    return record.objectKind != 255 && record.objectKind >= first && record.objectKind <= last;
}

std::int32_t GetLifetimeFrames(const SAttackRecordView& record) {
    return record.successorGenerations != 0 ? record.successorGenerations : 60;
}
