/*
 * Reads single fields straight from the bytes of a behaviour file. The functions check neither the
 * pointer nor the kind of entry, so the caller must pass the start of the right one.
 */
#pragma once
// The fields of tree entries, action lists, action entries and action records that the
// think reads, at their offsets in the file.
#include "game/battle/ai/behaviour/AlgFileBytes.h"

#include <cstdint>

namespace algtree {

// Child and leaf entries (132 bytes).
inline std::uint16_t EntryFlags(const std::uint8_t* e) { return algfile::U16(e + 2); }
inline std::int16_t ChildKind(const std::uint8_t* e) { return algfile::I16(e + 4); }
// Shares its offset with ChildKind: the same two bytes are a list index in a leaf and a kind in a
// child entry.
inline std::int16_t LeafList(const std::uint8_t* e) { return algfile::I16(e + 4); }
inline std::int16_t LeafKind(const std::uint8_t* e) { return algfile::I16(e + 6); }
inline std::uint32_t RequiredEvents(const std::uint8_t* e) { return algfile::U32(e + 8); }
inline const std::uint8_t* Events(const std::uint8_t* e) { return e + 12; }
// The enter list fills bytes 28 to 75 and the exit list 76 to 123, 48 bytes each. Their links
// follow at 124 and 127, three bytes apiece, so a change of one size moves everything behind it.
inline const std::uint8_t* EnterList(const std::uint8_t* e) { return e + 28; }
inline const std::uint8_t* ExitList(const std::uint8_t* e) { return e + 76; }
inline const std::uint8_t* EnterLinks(const std::uint8_t* e) { return e + 124; }
inline const std::uint8_t* ExitLinks(const std::uint8_t* e) { return e + 127; }

// Node records.
inline std::uint8_t NodeSideHold(const std::uint8_t* node) { return node[6]; }

// Action lists.
inline std::uint8_t ListFlags(const std::uint8_t* list) { return list[2]; }
// -1 means that the list uses its own cooldown.
inline std::int16_t ListCooldownList(const std::uint8_t* list) { return algfile::I16(list + 6); }
inline std::uint8_t ListSideHold(const std::uint8_t* list) { return list[8]; }
inline std::uint16_t ListActionCount(const std::uint8_t* list) { return algfile::U16(list + 10); }
// One bit for each of 16 unit categories; a set bit excludes the category.
inline std::uint16_t ListExcludedCategories(const std::uint8_t* list) { return algfile::U16(list + 12); }
inline std::uint8_t ListMinimumLevel(const std::uint8_t* list) { return list[14]; }

// Action entries (112 bytes).
inline std::uint8_t ActionFlags(const std::uint8_t* a) { return a[2]; }
inline std::uint16_t ActionRecordIndex(const std::uint8_t* a) { return algfile::U16(a + 4); }
inline std::int16_t ActionKind(const std::uint8_t* a) { return algfile::I16(a + 6); }
// Laid out like the condition lists of tree entries: 48 bytes each at 8 and 56, then three link
// bytes each at 104 and 107.
inline const std::uint8_t* StartList(const std::uint8_t* a) { return a + 8; }
inline const std::uint8_t* StopList(const std::uint8_t* a) { return a + 56; }
inline const std::uint8_t* StartLinks(const std::uint8_t* a) { return a + 104; }
inline const std::uint8_t* StopLinks(const std::uint8_t* a) { return a + 107; }

// Action records (48 bytes).
inline std::int16_t RecordRequestKind(const std::uint8_t* r) { return algfile::I16(r + 2); }
inline std::int16_t RecordSkill(const std::uint8_t* r) { return algfile::I16(r + 4); }
inline std::uint8_t RecordFlags(const std::uint8_t* r) { return r[6]; }
inline std::uint16_t RecordTimeLimit(const std::uint8_t* r) { return algfile::U16(r + 8); }
// Commands take 12 bytes each from offset 12, so a record of 48 bytes has room for i from 0 to 2.
inline const std::uint8_t* RecordCommand(const std::uint8_t* r, std::uint32_t i) { return r + 12 + 12 * i; }

} // namespace algtree
