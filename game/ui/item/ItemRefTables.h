#pragma once
// The table records an item reference names, null for ids outside the kind's range or
// without a record (the item queries' shared lookups).
// Recipes are the game data's own FindHermeticRecipe.
#include "game/data/ItemFixData.h"

#include <cstdint>

struct CWeaponFixData;
struct CGuardFixData;
struct CAccessoryFixData;
struct CItemFixData;
struct CHermeticRecipeFixData;
struct CRecoverStoneFixData;
class CBagSaveData;
struct ItemRef;

const CWeaponFixData* FindWeaponRecord(std::int32_t id);
const CGuardFixData* FindGuardRecord(std::int32_t id);
const CAccessoryFixData* FindAccessoryRecord(std::int32_t id);
const CItemFixData* FindItemRecord(std::int32_t id);
const CRecoverStoneFixData* FindRecoverStoneRecord(std::int32_t id);
// The bag an item's storage class keeps it in; null for other classes.
CBagSaveData* FindItemBag(std::int32_t itemId);
// A stored piece's base reference; a reference of another kind unchanged; {0, -1} for
// a piece that does not resolve.
ItemRef ResolveItemRef(const ItemRef* ref);
