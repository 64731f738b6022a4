#pragma once
// Everything that keeps an actor across frames keeps a handle, never a pointer: the
// actor id in bits 0..23, the id's generation byte when the handle was made in bits
// 24..31. All bits set is "no actor"; its id part is out of range, so it never resolves.
#include <cstdint>

using ActorHandle = std::uint32_t;

constexpr ActorHandle kNoActorHandle = 0xFFFFFFFFu;
constexpr std::uint32_t kActorIdCount = 1251;
constexpr std::uint32_t kActorKindCount = 81;
// Stored wherever a unit id means "no unit".
constexpr std::uint32_t kNoUnitId = 316;
constexpr std::uint32_t kNoArmySlot = 536;

inline constexpr ActorHandle MakeHandleOf(std::uint32_t id, std::uint8_t generation) {
    return (id & 0xFFFFFFu) | (static_cast<std::uint32_t>(generation) << 24);
}
inline constexpr std::uint32_t HandleId(ActorHandle handle) { return handle & 0xFFFFFFu; }
inline constexpr std::uint8_t HandleGeneration(ActorHandle handle) { return static_cast<std::uint8_t>(handle >> 24); }
