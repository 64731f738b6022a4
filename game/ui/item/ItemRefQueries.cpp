/*
 * Answers questions about an item reference, a pair of kind and id, from the fixed data tables and
 * the current save data. A stored piece's id packs a bag index and an entry index; price, attack
 * and slot queries first turn it into its base reference with ResolveItemRef and then go by the
 * kind, while the mark queries take the piece as it stands. Nothing is cached here, so an answer
 * follows the tables and bags at the time of the call. Counts and marks are also changed from
 * here, directly in the save data.
 */
#include "game/data/BagSaveData.h"
#include "game/data/ConditionFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/item/ItemRefTables.h"

namespace {

template <class Table>
const typename Table::Record* FindItemRefRecord(std::int32_t id, std::int32_t limit) {
    // The range test comes before GetById, so a table is not asked for an id outside 0..limit-1. A
    // missing table reads the same as a missing record.
    const Table* table = Table::GetInstance();
    return table && id >= 0 && id < limit ? table->GetById(id) : nullptr;
}

// Bag index 0..2 and entry index of a kind-5 id; false for other references.
bool DecodeStoredPiece(const ItemRef* ref, std::int32_t* bagIndex, std::int32_t* entry) {
    // Division gives the bag and the remainder the entry: kStoredPieceIdsPerBag + 7 is bag 1,
    // entry 7. Both outputs are already written when a bag index above 2 makes the result false,
    // so callers must go by the result.
    if (!ref || ref->kind != kItemRefStoredPiece || ref->id < 0) return false;
    *bagIndex = ref->id / kStoredPieceIdsPerBag;
    *entry = ref->id - *bagIndex * kStoredPieceIdsPerBag;
    return *bagIndex <= 2;
}

// Pieces of the other two bags give null here, so the callers treat them like a reference that
// names no piece.
CBagEntry* FindEquipmentEntry(const ItemRef* ref) {
    std::int32_t bagIndex = 0, entry = 0;
    if (!DecodeStoredPiece(ref, &bagIndex, &entry) || bagIndex != CBagSaveData::kEquipment) return nullptr;
    CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    return bag ? bag->GetEntry(entry) : nullptr;
}

// The inverse of DecodeStoredPiece. A pair out of range still gives a stored piece reference, but
// with id -1, which DecodeStoredPiece refuses.
ItemRef MakeStoredRef(std::int32_t bagIndex, std::int32_t entry) {
    const bool valid = bagIndex >= 0 && bagIndex <= 2 && entry >= 0 && entry <= 998;
    return ItemRef{kItemRefStoredPiece, valid ? bagIndex * kStoredPieceIdsPerBag + entry : -1};
}

// Keeps a table price within 0..999999: -5 becomes 0 and 1200000 becomes 999999.
std::int32_t ClampGold(std::int32_t value) { return value < 0 ? 0 : value > 999999 ? 999999 : value; }

std::int32_t CountEquipmentOfKind(std::uint8_t kind, std::int32_t id, std::int32_t limit) {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    if (!bag || id < 0 || id >= limit) return 0;
    return static_cast<std::int32_t>(bag->CountHeldOfKind(kind, static_cast<std::uint32_t>(id)));
}

// Bit 37 is bit 5 of word 1. Neither helper checks the range; the limits in FindMarkSet keep the
// bit inside its set.
bool TestBit(const std::uint32_t* words, std::int32_t bit) { return (words[bit / 32] >> (bit % 32)) & 1u; }
void PutBit(std::uint32_t* words, std::int32_t bit, bool on) {
    if (on) words[bit / 32] |= 1u << (bit % 32);
    else words[bit / 32] &= ~(1u << (bit % 32));
}

// The bit sets the game data keeps the weapon and guard marks in (200 and 50 bits).
std::uint32_t* FindMarkSet(const ItemRef* ref, bool seen, std::int32_t* bit) {
    // A null result sends the mark getters on to FindMarkEntry. That one has no entry for weapons,
    // guards or accessories, so an id past the limit of its kind reads as unmarked.
    CGameSaveData* data = GetCurrentGameData();
    if (!data || !ref || ref->id < 0) return nullptr;
    *bit = ref->id;
    if (ref->kind == kItemRefWeapon && ref->id < 200) return seen ? data->mailSeen : data->mailUnseen;
    if (ref->kind == kItemRefGuard && ref->id < 50) return seen ? data->marks50Seen : data->marks50Unseen;
    if (ref->kind == kItemRefAccessory && ref->id < 100) return seen ? data->accessorySeen : data->accessoryUnseen;
    return nullptr;
}

// The entry whose mark word an item or a stored piece keeps its marks in.
CBagEntry* FindMarkEntry(const ItemRef* ref) {
    if (!ref) return nullptr;
    if (ref->kind == kItemRefStoredPiece) return FindEquipmentEntry(ref);
    if (ref->kind != kItemRefItem || ref->id < 0 || ref->id >= 150 || !FindItemRecord(ref->id)) return nullptr;
    CBagSaveData* bag = FindItemBag(ref->id);
    if (!bag) return nullptr;
    // The first entry that holds the item carries its marks; later entries with the same id are
    // not looked at. The scan ends early at the first index the bag has no entry for.
    for (std::int32_t i = 0; i < 999; ++i) {
        CBagEntry* entry = bag->GetEntry(i);
        if (!entry) break;
        if (entry->item.Is(CBagItem::kItem, ref->id)) return entry;
    }
    return nullptr;
}

} // namespace

const CWeaponFixData* FindWeaponRecord(std::int32_t id) { return FindItemRefRecord<CAllWeaponFixData>(id, 200); }
const CGuardFixData* FindGuardRecord(std::int32_t id) { return FindItemRefRecord<CAllGuardFixData>(id, 50); }
const CAccessoryFixData* FindAccessoryRecord(std::int32_t id) { return FindItemRefRecord<CAllAccessoryFixData>(id, 100); }
const CItemFixData* FindItemRecord(std::int32_t id) { return FindItemRefRecord<CAllItemFixData>(id, 150); }
const CRecoverStoneFixData* FindRecoverStoneRecord(std::int32_t id) {
    return FindItemRefRecord<CAllRecoverStoneFixData>(id, 10);
}

CBagSaveData* FindItemBag(std::int32_t itemId) {
    const CItemFixData* item = FindItemRecord(itemId);
    if (!item) return nullptr;
    if (item->bag == 0) return GetSaveBag(CBagSaveData::kMaterial);
    if (item->bag == 1) return GetSaveBag(CBagSaveData::kImportant);
    return nullptr;
}

// Returns by value, so a caller can take the address of its own copy and hand it to the queries
// that expect a base reference.
ItemRef ResolveItemRef(const ItemRef* ref) {
    if (!ref) return ItemRef{kItemRefNone, -1};
    if (ref->kind != kItemRefStoredPiece) return *ref;
    ItemRef base{kItemRefNone, -1};
    ResolveStoredEquipment(&base, ref);
    return base;
}

void GetStoredPieceItem(CBagItem* out, const ItemRef* ref) {
    if (!out) return;
    // Init runs before the lookup, so a reference without an equipment entry leaves an initialised
    // item in out instead of its former content.
    out->Init();
    if (const CBagEntry* entry = FindEquipmentEntry(ref)) *out = entry->item;
}

// Takes a bare entry index, not the id of a stored piece reference. The index is unsigned, so a
// negative value passed in turns large and fails the 998 limit.
bool StoredPieceHasBonus(std::uint32_t entryIndex) {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    const CBagEntry* entry = bag && entryIndex <= 998 ? bag->GetEntry(static_cast<std::int32_t>(entryIndex)) : nullptr;
    return entry && entry->IsOccupied() && entry->item.CountBonuses() >= 1;
}

void GetStoredPieceLastBonus(CBagBonusSlot* out, const ItemRef* ref) {
    if (!out) return;
    *out = CBagBonusSlot{0, 0xFF, 0};
    CBagItem piece;
    GetStoredPieceItem(&piece, ref);
    // Going from slot 2 down makes the highest used slot win: with slots 0 and 1 used, slot 1 is
    // returned. With none used, out keeps the {0, 0xFF, 0} written above.
    for (std::int32_t slot = 2; slot >= 0; --slot) {
        if (piece.slots[slot].IsUsed()) {
            *out = piece.slots[slot];
            return;
        }
    }
}

// Writes the references in entry order and stops at capacity, so a result equal to capacity may
// mean that further pieces exist.
std::int32_t ListStoredPiecesOfAccessory(ItemRef* out, std::int32_t capacity, const ItemRef* accessory) {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    if (!out || !bag || !accessory || accessory->kind != kItemRefAccessory) return 0;
    std::int32_t written = 0;
    for (std::int32_t i = 0; i < 999 && written < capacity; ++i) {
        const CBagEntry* entry = bag->GetEntry(i);
        if (entry && entry->item.Is(CBagItem::kAccessory, accessory->id)) out[written++] = MakeStoredRef(1, i);
    }
    return written;
}

// Finds the other entries in the same bag with the piece's kind and id; the piece itself is left
// out. A null out only counts, but capacity still bounds the count, so a caller that wants the
// full number has to pass a large enough capacity.
std::int32_t ListTwinPieces(ItemRef* out, std::int32_t capacity, const ItemRef* piece) {
    std::int32_t bagIndex = 0, own = 0;
    if (!DecodeStoredPiece(piece, &bagIndex, &own)) return 0;
    const CBagSaveData* bag = GetSaveBag(bagIndex);
    const CBagEntry* self = bag ? bag->GetEntry(own) : nullptr;
    if (!self || !self->IsOccupied()) return 0;
    std::int32_t written = 0;
    const std::int32_t entries = static_cast<std::int32_t>(bag->GetCapacity());
    for (std::int32_t j = 0; j < entries && written < capacity; ++j) {
        if (j == own) continue;
        const CBagEntry* entry = bag->GetEntry(j);
        if (entry->IsOccupied() && entry->item.Is(self->item.kind, self->item.id)) {
            if (out) out[written] = MakeStoredRef(bagIndex, j);
            ++written;
        }
    }
    return written;
}

// Both members of a pair are listed: if entries 3 and 8 hold the same accessory, each finds the
// other. This runs a bag scan inside a bag scan, so its cost grows with the square of the entries.
std::int32_t ListStoredAccessoriesWithTwins(ItemRef* out, std::int32_t capacity) {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    if (!out || !bag) return 0;
    std::int32_t written = 0;
    for (std::int32_t i = 0; i < 999 && written < capacity; ++i) {
        const CBagEntry* entry = bag->GetEntry(i);
        if (!entry || entry->item.kind != CBagItem::kAccessory) continue;
        const ItemRef self = MakeStoredRef(1, i);
        ItemRef twin;
        // A capacity of 1 ends the inner scan at the first match, since one twin is enough to list
        // the piece.
        if (ListTwinPieces(&twin, 1, &self) >= 1) out[written++] = self;
    }
    return written;
}

bool HasEquipmentBagRoom() {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    return bag && bag->UseFirstFreeEntry();
}

// A stored piece falls to the default case and counts 0. GetItemRefHeldCountResolved turns it into
// its base reference first and so counts the pieces held of that kind and id.
std::int32_t GetItemRefHeldCount(const ItemRef* ref) {
    if (!ref || !GetCurrentGameData()) return 0;
    switch (ref->kind) {
    case kItemRefWeapon: return CountEquipmentOfKind(CBagItem::kWeapon, ref->id, 200);
    case kItemRefGuard: return CountEquipmentOfKind(CBagItem::kGuard, ref->id, 50);
    case kItemRefAccessory: return CountEquipmentOfKind(CBagItem::kAccessory, ref->id, 100);
    case kItemRefItem: {
        const CBagSaveData* bag = ref->id >= 0 && ref->id < 150 ? FindItemBag(ref->id) : nullptr;
        return bag ? static_cast<std::int32_t>(bag->CountHeldItems(static_cast<std::uint32_t>(ref->id))) : 0;
    }
    // Recover stones have no stored count here: a reference to one counts 1 as long as game data
    // exists.
    case kItemRefRecoverStone: return 1;
    case kItemRefRecipe: return ref->id >= 0 && ref->id < 200 && GetCurrentGameData()->IsRecipeKnown(ref->id) ? 1 : 0;
    // Id 0 stands for the medal balance itself, so its count is the number of medals; another id
    // counts as one.
    case kItemRefMedals: return ref->id != 0 ? 1 : static_cast<std::int32_t>(GetCurrentGameData()->GetMedals());
    default: return 0;
    }
}

std::int32_t GetItemRefHeldCountResolved(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    return GetItemRefHeldCount(&base);
}

// Adds for a positive delta and removes for a negative one. Adding returns what the save data's
// add call returns; removing an item returns the index where its id is still found, or -1. Since
// -1 is also the answer to a refused change, it does not tell a caller that something failed.
std::int32_t ChangeItemRefCount(const ItemRef* ref, std::int32_t delta) {
    CGameSaveData* data = GetCurrentGameData();
    // Only a positive delta adds: a delta of 0 would otherwise add a whole piece.
    if (!ref || !data || delta == 0) return -1;
    // Removal works on the piece's own entry and so comes before ResolveItemRef, whose result
    // names the kind and id but no longer the entry. The size of delta does not matter here: -1
    // and -5 both discard the one piece. A positive delta goes on below and adds a new piece of
    // the same base.
    if (ref->kind == kItemRefStoredPiece && delta < 0) {
        if (ref->id >= 0 && ref->id / kStoredPieceIdsPerBag == CBagSaveData::kEquipment)
            data->DiscardEquipmentEntry(ref->id - kStoredPieceIdsPerBag);
        return -1;
    }
    const ItemRef base = ResolveItemRef(ref);
    if (base.id < 0) return -1;
    switch (base.kind) {
    // Equipment is added by one call whatever the size of delta, so 3 does the same as 1. A
    // negative delta on a base reference changes nothing, as it does not say which entry should
    // go.
    case kItemRefWeapon: return delta > 0 ? data->AddWeaponById(static_cast<std::uint32_t>(base.id)) : -1;
    case kItemRefGuard: return delta > 0 ? data->AddGuardById(static_cast<std::uint32_t>(base.id)) : -1;
    case kItemRefAccessory: return delta > 0 ? data->AddAccessoryById(static_cast<std::uint32_t>(base.id)) : -1;
    case kItemRefItem: {
        CBagSaveData* bag = FindItemBag(base.id);
        if (!bag) return -1;
        if (delta > 0) return bag->AddItem(base.id, delta);
        // Counts are taken only from bags in these two modes; in another mode the bag stays
        // untouched.
        if (bag->GetMode() != CBagSaveData::kMaterial && bag->GetMode() != CBagSaveData::kImportant) return -1;
        const std::int32_t index = bag->FindItemIndex(base.id);
        if (index < 0) return -1;
        // RemoveCount gets a positive number, so delta -3 removes 3.
        bag->RemoveCount(index, -delta);
        // The index is looked up again because the removal can leave no entry with this id; the
        // one found before must not be reused.
        return bag->FindItemIndex(base.id);
    }
    default: return -1;
    }
}

void ItemRefFromBagItem(ItemRef* out, const CBagItem* item) {
    if (!out) return;
    *out = ItemRef{kItemRefNone, -1};
    // Bag item kinds lie one below the reference kinds, where 0 means none: bag kind 0 becomes
    // reference kind 1. Kinds above kItem have no counterpart and leave {0, -1}.
    if (item && item->kind <= CBagItem::kItem) *out = ItemRef{item->kind + 1u, item->id};
}

// Each case leaves the switch when its record is missing, so an unknown id costs 0. Item prices
// are read raw from the table and clamped here; equipment records compute theirs in GetBuyPrice.
std::int32_t GetItemRefPrice(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    switch (base.kind) {
    case kItemRefWeapon: if (const auto* r = FindWeaponRecord(base.id)) return r->GetBuyPrice(); break;
    case kItemRefGuard: if (const auto* r = FindGuardRecord(base.id)) return r->GetBuyPrice(); break;
    case kItemRefAccessory: if (const auto* r = FindAccessoryRecord(base.id)) return r->GetBuyPrice(); break;
    case kItemRefItem: if (const auto* r = FindItemRecord(base.id)) return ClampGold(r->purchasePrice); break;
    case kItemRefRecoverStone:
        // The table holds the price in tens: a priceUnit of 25 is 250.
        if (const auto* r = FindRecoverStoneRecord(base.id)) return static_cast<std::int32_t>(r->priceUnit) * 10;
        break;
    default: break;
    }
    return 0;
}

// Recover stones have a buying price but no case here, so they sell for 0.
std::int32_t GetItemRefSellPrice(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    switch (base.kind) {
    case kItemRefWeapon: if (const auto* r = FindWeaponRecord(base.id)) return r->GetSellPrice(); break;
    case kItemRefGuard: if (const auto* r = FindGuardRecord(base.id)) return r->GetSellPrice(); break;
    case kItemRefAccessory: if (const auto* r = FindAccessoryRecord(base.id)) return r->GetSellPrice(); break;
    case kItemRefItem: if (const auto* r = FindItemRecord(base.id)) return ClampGold(r->salePrice); break;
    default: break;
    }
    return 0;
}

std::int32_t GetItemRefWeaponAttack(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    const CWeaponFixData* r = base.kind == kItemRefWeapon ? FindWeaponRecord(base.id) : nullptr;
    return r ? r->GetAttack() : 0;
}

std::int32_t GetItemRefGuardDefence(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    return GetGuardRefDefence(&base);
}

// Expects a base reference: a stored guard gives 0 here, while GetItemRefGuardDefence resolves it
// first.
std::int32_t GetGuardRefDefence(const ItemRef* ref) {
    const CGuardFixData* r = ref && ref->kind == kItemRefGuard ? FindGuardRecord(ref->id) : nullptr;
    return r ? r->GetDefence() : 0;
}

// Weapon type 0 goes to slot 1 and the other types to slot 0, so type and slot numbers run
// opposite ways. Guards use slot 2. Accessories and unresolved stored pieces give -1.
std::int32_t GetBaseItemRefEquipSlot(const ItemRef* ref) {
    if (!ref) return -1;
    if (ref->kind == kItemRefWeapon) return GetWeaponMarkKind(ref->id) == 0 ? 1 : 0;
    if (ref->kind == kItemRefGuard) return FindGuardRecord(ref->id) ? 2 : -1;
    return -1;
}

std::int32_t GetItemRefEquipSlot(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    return GetBaseItemRefEquipSlot(&base);
}

bool IsItemRefFirstSlotWeapon(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    return base.kind == kItemRefWeapon && GetWeaponMarkKind(base.id) != 0;
}

bool IsItemRefSecondSlotWeapon(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    return base.kind == kItemRefWeapon && GetWeaponMarkKind(base.id) == 0;
}

bool IsItemRefGuard(const ItemRef* ref) { return ResolveItemRef(ref).kind == kItemRefGuard; }

bool IsItemRefAccessory(const ItemRef* ref) { return ResolveItemRef(ref).kind == kItemRefAccessory; }

// Weapons and guards carry a flag of their own, the other two go by rank with different limits:
// rank 3 is rare for an item but not for an accessory. A stored piece is false here unless it is
// resolved first.
bool IsItemRefRare(const ItemRef* ref) {
    if (!ref) return false;
    switch (ref->kind) {
    case kItemRefWeapon: if (const auto* r = FindWeaponRecord(ref->id)) return r->rare != 0; break;
    case kItemRefGuard: if (const auto* r = FindGuardRecord(ref->id)) return r->rare != 0; break;
    case kItemRefAccessory: if (const auto* r = FindAccessoryRecord(ref->id)) return r->rank >= 4; break;
    case kItemRefItem: if (const auto* r = FindItemRecord(ref->id)) return r->rank >= 3; break;
    default: break;
    }
    return false;
}

bool IsItemRefRareResolved(const ItemRef* ref) {
    const ItemRef base = ResolveItemRef(ref);
    return IsItemRefRare(&base);
}

std::int32_t GetWeaponMarkKind(std::int32_t weaponId) {
    const CWeaponFixData* r = FindWeaponRecord(weaponId);
    return r ? r->weaponType : -1;
}

// Guards share the single mark kind 0; the lookup only tells an existing guard from an unknown id.
std::int32_t GetGuardMarkKind(std::int32_t guardId) { return FindGuardRecord(guardId) ? 0 : -1; }

bool IsMaterialItem(std::int32_t itemId) {
    const CItemFixData* r = FindItemRecord(itemId);
    return r && r->bag == 0;
}

bool IsImportantItem(std::int32_t itemId) {
    const CItemFixData* r = FindItemRecord(itemId);
    return r && r->bag == 1;
}

// The reference goes in unresolved, so a stored piece answers with the flag of its own entry and
// not with the mark of its weapon, guard or accessory. The bit sets are tried first and the entry
// flags only when none applies.
bool GetItemRefNewMark(const ItemRef* ref) {
    std::int32_t bit = 0;
    if (const std::uint32_t* set = FindMarkSet(ref, false, &bit)) return TestBit(set, bit);
    const CBagEntry* entry = FindMarkEntry(ref);
    return entry && (entry->flags & CBagEntry::kNewFlag) != 0;
}

bool GetItemRefSeenMark(const ItemRef* ref) {
    std::int32_t bit = 0;
    if (const std::uint32_t* set = FindMarkSet(ref, true, &bit)) return TestBit(set, bit);
    const CBagEntry* entry = FindMarkEntry(ref);
    return entry && (entry->flags & CBagEntry::kSeenFlag) != 0;
}

void SetItemRefNewMark(const ItemRef* ref, bool on) {
    std::int32_t bit = 0;
    if (std::uint32_t* set = FindMarkSet(ref, false, &bit)) PutBit(set, bit, on);
}

void SetItemRefSeenMark(const ItemRef* ref, bool on) {
    std::int32_t bit = 0;
    if (std::uint32_t* set = FindMarkSet(ref, true, &bit)) {
        PutBit(set, bit, on);
    } else if (CBagEntry* entry = FindMarkEntry(ref)) {
        // Only the seen bit changes and the entry's other flags stay. The bit operation is done in
        // a wider type, hence the cast back to 16 bits.
        entry->flags = static_cast<std::uint16_t>(on ? entry->flags | CBagEntry::kSeenFlag : entry->flags & ~CBagEntry::kSeenFlag);
    }
}

// A missing bag gives capacity 0 here and count 0 in CountEquipmentBagEntries, so the difference
// of the two shows no free room. The material pair below behaves the same way.
std::int32_t GetEquipmentBagCapacity() {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    return bag ? static_cast<std::int32_t>(bag->GetCapacity()) : 0;
}
std::int32_t CountEquipmentBagEntries() {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kEquipment);
    return bag ? bag->CountItems() : 0;
}
std::int32_t GetMaterialBagCapacity() {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kMaterial);
    return bag ? static_cast<std::int32_t>(bag->GetCapacity()) : 0;
}
std::int32_t CountMaterialBagEntries() {
    const CBagSaveData* bag = GetSaveBag(CBagSaveData::kMaterial);
    return bag ? bag->CountItems() : 0;
}
