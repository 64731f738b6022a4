/*
 * Clears an entry to unused and streams its fields, own index first.
 */
#include "game/data/StoryProgressEntry.h"

#include "game/data/Archive.h"

void StoryProgressEntry::Reset() { *this = StoryProgressEntry{0, -1, 0, {}}; }

void StoryProgressEntry::Serialize(CArchive& ar) { SerializeFields(ar, ownIndex, value, byte3, reserved); }
