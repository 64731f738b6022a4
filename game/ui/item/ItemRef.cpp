/*
 * Turns a stored-piece reference into the weapon, guard or accessory in its equipment bag entry.
 */
#include "game/ui/item/ItemRef.h"

#include "game/data/BagSaveData.h"
#include "game/data/SaveDataAccessors.h"

std::int32_t ResolveStoredEquipment(ItemRef* out, const ItemRef* ref) {
    // Written before ref is read, so out must not point at the same record.
    if (out) *out = ItemRef{kItemRefNone, -1};
    if (!ref || ref->kind != kItemRefStoredPiece || ref->id < 0) return -1;
    // Id 1004 gives bag 1, entry 5.
    if (ref->id / kStoredPieceIdsPerBag != CBagSaveData::kEquipment) return -1;
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    const CBagEntry* entry = bag ? bag->GetEntry(ref->id % kStoredPieceIdsPerBag) : nullptr;
    if (!entry) return -1;
    const CBagItem& piece = entry->item;
    static constexpr std::uint32_t kBaseKinds[3] = {kItemRefWeapon, kItemRefGuard, kItemRefAccessory};
    if (out && piece.kind < 3) *out = ItemRef{kBaseKinds[piece.kind], piece.id};
    return static_cast<std::int32_t>(piece.CountBonuses());
}
