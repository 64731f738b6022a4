#pragma once
// Bits of an actor's 64-bit state word and the masks that are set or cleared together.
#include <cstdint>

namespace actorstate {
constexpr std::uint64_t Bit(unsigned n) { return std::uint64_t{1} << n; }

constexpr std::uint64_t kPlayerControlled = Bit(0);
constexpr std::uint64_t kSecondPriority = Bit(1);
constexpr std::uint64_t kRemoved = Bit(2);
constexpr std::uint64_t kTimeFrozen = Bit(11);
constexpr std::uint64_t kFrozen = Bit(12);
constexpr std::uint64_t kNoCollision = Bit(14);
constexpr std::uint64_t kNoCollisionDraw = Bit(15);
constexpr std::uint64_t kNoEffect = Bit(16);
constexpr std::uint64_t kNoFrameEndEvent = Bit(17);
constexpr std::uint64_t kFrozenAppliesPosition = Bit(18);
constexpr std::uint64_t kUnitKeyValid = Bit(27);
constexpr std::uint64_t kFloatTimerTick = Bit(34);
constexpr std::uint64_t kEnemyOfPlayer = Bit(33);
constexpr std::uint64_t kMonster = Bit(37);
constexpr std::uint64_t kPartyMember = Bit(38);
constexpr std::uint64_t kNoVisibilityTest = Bit(39);

// Cleared at the start of every actor's frame: bits 3, 23, 24, 29, 30, 34 and 39.
constexpr std::uint64_t kPerFrameMask = 0x8461800008ull;
// The actor's model resource is missing: bits 7, 11, 12, 14, 16, 17 and 18.
constexpr std::uint64_t kModelMissingMask = 0x75880ull;
// What removal sets: bits 2, 7, 12, 14, 16 and 17; the quiet form keeps bit 2 clear
// and sets 25 instead.
constexpr std::uint64_t kRemovalMask = 0x35084ull;
constexpr std::uint64_t kQuietRemovalMask = 0x2035080ull;
// What unit Init recomputes from the unit key.
constexpr std::uint64_t kUnitKeyStateMask = 0x6208075881ull;
} // namespace actorstate

// Kinds whose model and status hold six part resources instead of one model.
constexpr std::uint64_t kPartsKindSet = 0x1C2A48ACC152ull;
inline constexpr bool IsPartsKind(std::int32_t kind) {
    return kind >= 0 && kind < 64 && ((kPartsKindSet >> kind) & 1u) != 0;
}
