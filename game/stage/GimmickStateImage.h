#pragma once
// The state of every gimmick of a stage in one 37,360-byte block: a header, then one
// area of fixed-size records per save kind, filled in slot order. A stage with more
// gimmicks of a kind than the kind's area holds is refused before a byte is written (or,
// on loading, before a gimmick is touched), so an area never runs into the next one.
#include <cstdint>

class CGimmickManager;

inline constexpr std::uint32_t kGimmickStateMagic = 0x53544753u;
inline constexpr std::uint32_t kGimmickStateVersion = 2;
inline constexpr std::uint32_t kGimmickStateBytes = 37360;
inline constexpr std::uint32_t kGimmickSaveKinds = 30;

struct SGimmickSaveKind {
    std::uint32_t offset;
    std::uint32_t recordBytes;
    std::uint32_t capacity;
};
// The save kind of a gimmick type, -1 for types whose gimmicks are not saved.
std::int32_t GetGimmickSaveKind(std::int32_t type);
const SGimmickSaveKind& GetGimmickSaveKindArea(std::uint32_t kind);

// `image` holds kGimmickStateBytes bytes.
bool SaveAllStates(CGimmickManager& manager, std::uint8_t* image);
bool LoadAllStates(CGimmickManager& manager, const std::uint8_t* image);
