/*
 * Reads and sets single flags of the saved game for the world map. Battles and locations are
 * packed 32 to a word; an id out of range reads as false and writes nothing. The set functions
 * only raise bits, and TutorialFlags answers a reference, so a change through it goes straight
 * into the save.
 */
#pragma once
// The world map's fields of the current game data, by meaning.
#include "game/data/GameSaveData.h"

#include <cstdint>

namespace worldmap {

constexpr std::uint32_t kBattleListTutorialBit = 0x800;
constexpr std::uint32_t kKind7TutorialBit = 0x1000;

// Battle 251 is bit 27 of word 7 (251 / 32 and 251 % 32). The unsigned range test comes first, so
// a negative id never reaches the array.
inline bool ReadBattleBit(const std::uint32_t* set, std::int32_t battle) {
    return static_cast<std::uint32_t>(battle) < 500u && ((set[battle / 32] >> (battle % 32)) & 1u) != 0;
}
inline void WriteBattleBit(std::uint32_t* set, std::int32_t battle) {
    if (static_cast<std::uint32_t>(battle) < 500u) set[battle / 32] |= 1u << (battle % 32);
}
inline bool IsOpened(const CGameSaveData& d, std::int32_t location) {
    return static_cast<std::uint32_t>(location) < 50u && ((d.locationOpened[location / 32] >> (location % 32)) & 1u) != 0;
}
inline void SetOpened(CGameSaveData& d, std::int32_t location) {
    if (static_cast<std::uint32_t>(location) < 50u) d.locationOpened[location / 32] |= 1u << (location % 32);
}
inline bool IsMarked(const CGameSaveData& d, std::int32_t battle) { return ReadBattleBit(d.scenarioUnseen, battle); }
inline bool IsNoticeShown(const CGameSaveData& d, std::int32_t battle) { return ReadBattleBit(d.battleNoticeShown, battle); }
inline void SetNoticeShown(CGameSaveData& d, std::int32_t battle) { WriteBattleBit(d.battleNoticeShown, battle); }
inline std::uint32_t& TutorialFlags(CGameSaveData& d) { return d.flagWords3428[0]; }
// The byte is read as signed, so 0xFF gives -1.
inline std::int32_t ProgressCounter(const CGameSaveData& d) { return static_cast<std::int8_t>(d.headBytes6196[6]); }
inline bool Kind7Flag(const CGameSaveData& d) { return d.headBytes6196[5] != 0; }
inline bool ScenarioFlag(const CGameSaveData& d, std::uint32_t bit) { return ((d.scenarioFlags >> bit) & 1u) != 0; }

} // namespace worldmap
