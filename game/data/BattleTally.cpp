/*
 * Clears a battle's counts and streams them in their fixed stored order.
 */
#include "game/data/BattleTally.h"

#include "game/data/Archive.h"

void SBattleTally::Reset() { *this = SBattleTally{}; }

void SBattleTally::Serialize(CArchive& ar) {
    SerializeFields(ar, value0, value4, value8, rateA, rateB, value36, value40);
    // Moves from offset 42 to 44, where perMonster starts.
    ar.Pad(2);
    SerializeFields(ar, perMonster, perSlot, flags);
}
