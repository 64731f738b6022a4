/*
 * Decides the order of list entries: each comparison answers true when its first entry belongs
 * after its second, so "greater than" sorts ascending and "less than" descending. An entry is read
 * as a kind and an id, the id leads to a record, a save value or a name, and helpers turn a failed
 * lookup into a neutral value such as 0 or an empty name. Most orders chain keys, going to the
 * next only when the previous one ties. SortItemRefs applies any of these orders to a plain array
 * through file-wide state, so one sort has to finish before another starts. Two small mappers at
 * the end turn a manual page and a resolution setting into indices.
 */
#include "game/ui/list/SortOrders.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/NameText.h"
#include "game/data/QuestFixData.h"
#include "game/data/SkillFixData.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/menu/QuestList.h"
#include "game/ui/query/MailQueries.h"
#include "game/ui/query/ProgressQueries.h"
#include "source/system/Collation.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/MathUtilBits.h"
#include "source/system/Settings.h"

#include <cstring>

namespace {

constexpr ItemRef kNoRef{kItemRefNone, -1};

// Entries and references share their layout: kind, then the id or list value.
ItemRef EntryRef(const void* entry) {
    // A null entry becomes kNoRef, whose id of -1 the lookups below treat as naming nothing. Any
    // other entry must have at least sizeof(ItemRef) readable bytes, because that many are copied
    // whatever its real type.
    if (entry == nullptr) return kNoRef;
    ItemRef ref;
    std::memcpy(&ref, entry, sizeof(ref));
    return ref;
}
std::int32_t ValueOf(const void* entry) { return EntryRef(entry).id; }

// Null names count as empty. Equal names answer false both ways round, which lets callers treat
// them as a tie.
bool NameAfter(const char* a, const char* b) { return CompareNames(a != nullptr ? a : "", b != nullptr ? b : "") > 0; }

// Sort numbers are the records' second field, compared signed.
std::int32_t Signed16(std::uint16_t v) { return static_cast<std::int16_t>(v); }

// A record's sort number; false without a record.
template <class Record>
bool SortNumberOf(const Record* r, std::int32_t* out) {
    // The output is left untouched here, so a caller has to check the answer before using the
    // number.
    if (r == nullptr) return false;
    *out = Signed16(r->sortOrder);
    return true;
}
bool WeaponNumber(std::int32_t id, std::int32_t* out) { return SortNumberOf(FindWeaponRecord(id), out); }
bool GuardNumber(std::int32_t id, std::int32_t* out) { return SortNumberOf(FindGuardRecord(id), out); }
bool AccessoryNumber(std::int32_t id, std::int32_t* out) { return SortNumberOf(FindAccessoryRecord(id), out); }
bool ItemNumber(std::int32_t id, std::int32_t* out) { return SortNumberOf(FindItemRecord(id), out); }
bool CostumeNumber(std::int32_t id, std::int32_t* out) {
    const CAllCostumeFixData* table = CAllCostumeFixData::GetInstance();
    return SortNumberOf(table != nullptr ? table->GetById(id) : nullptr, out);
}
// A missing record ranks as number 0: behind negative numbers and level with records whose number
// really is 0.
std::int32_t NumberOr0(bool (*number)(std::int32_t, std::int32_t*), std::int32_t id) {
    std::int32_t n = 0;
    return number(id, &n) ? n : 0;
}

// The stored-equipment bag entry a kind-5 id names; null for a negative id.
const CBagItem* StoredPiece(std::int32_t id) {
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr || id < 0) return nullptr;
    // The remainder drops the bag part of the id: kStoredPieceIdsPerBag + 3 reads entry 3.
    // Negative ids are turned away above, since their remainder could be negative too.
    const CBagEntry* e = data->equipmentBag.GetEntry(id % kStoredPieceIdsPerBag);
    return e != nullptr ? &e->item : nullptr;
}

// --- monster catalogue ---------------------------------------------------------------

const CMonsterMemoFixData* MemoRecord(const void* entry) {
    const CAllMonsterMemoFixData* table = CAllMonsterMemoFixData::GetInstance();
    // The entry's value is a position in the table, not a record id, so it is checked against the
    // count before use.
    const std::int32_t index = ValueOf(entry);
    return table != nullptr && index >= 0 && index < table->GetCount() ? table->GetByIndex(index) : nullptr;
}
const char* MemoName(const void* entry) {
    const CMonsterMemoFixData* r = MemoRecord(entry);
    return r != nullptr ? GetMonsterName(r->monsterId) : "";
}
std::int32_t MemoNumber(const void* entry) {
    const CMonsterMemoFixData* r = MemoRecord(entry);
    return r != nullptr ? Signed16(r->word1) : 0;
}
std::uint32_t MemoDefeats(const void* entry) {
    const CGameSaveData* data = GetCurrentGameData();
    const std::int32_t index = ValueOf(entry);
    // The index is tested while still signed; a negative one cast to unsigned would turn into a
    // huge index.
    return data != nullptr && index >= 0 ? data->playRecord.GetMonsterMemoDefeatCount(static_cast<std::uint32_t>(index)) : 0;
}
std::int32_t MemoSeen(const void* entry) {
    const CMonsterMemoFixData* r = MemoRecord(entry);
    const CGameSaveData* data = GetCurrentGameData();
    // Keeps the monster id within 0 to 199 before it indexes perMonsterBytes; anything else counts
    // as 0.
    if (r == nullptr || data == nullptr || r->monsterId < 0 || r->monsterId >= 200) return 0;
    return data->playRecord.perMonsterBytes[r->monsterId];
}

// --- quests --------------------------------------------------------------------------

std::int32_t QuestNumber(std::int32_t questId) {
    const CAllQuestFixData* table = CAllQuestFixData::GetInstance();
    const CQuestFixData* r = table != nullptr ? table->GetById(questId) : nullptr;
    return r != nullptr ? Signed16(r->sortOrder) : 0;
}
std::int32_t SlotQuest(const void* entry) {
    // The entry's value is a slot number here, not a quest id, so the slot orders go through this
    // step before they look up a quest.
    const CQuestProgress* slot = GetQuestProgressSlot(ValueOf(entry));
    return slot != nullptr ? slot->questId : -1;
}
// -1 no quest, 3 reported, 4 held and ready to report, 2 held in progress, 0 neither:
// the quest row's status without its new mark.
std::int32_t SlotState(const void* entry) {
    // An empty slot's -1 travels as 0xFFFFFFFF, and the cast back to signed lets a status of -1 be
    // compared as such.
    return static_cast<std::int32_t>(CMenuShopQuestAccept::GetQuestStatus(static_cast<std::uint32_t>(SlotQuest(entry)), 3));
}

// --- mail ----------------------------------------------------------------------------

const char* MailSender(std::int32_t index) {
    // Three lookups in a row: list index to mail id, mail id to sender, sender to name.
    const char* name = GetPersonalName(GetMailSender(GetMailId(index)));
    return name != nullptr ? name : "";
}
// 2 an attachment still to take, 1 done, 0 neither.
std::int32_t MailState(std::int32_t index) {
    // Tested first, so a mail that is done stays 1 even if it came with an attachment.
    if (IsMailDone(index)) return 1;
    return MailHasAttachment(GetMailId(index)) ? 2 : 0;
}

// --- shop goods ----------------------------------------------------------------------

const CMedalChangeFixData* ExchangeRecord(const void* entry) {
    const CAllMedalChangeFixData* table = CAllMedalChangeFixData::GetInstance();
    return table != nullptr ? table->GetById(ValueOf(entry)) : nullptr;
}
// What an exchange record gives, as a reference; false for one that gives no valid item.
bool ExchangeGoodsRef(const void* entry, ItemRef* out) {
    const CMedalChangeFixData* r = ExchangeRecord(entry);
    if (r == nullptr) return false;
    // Recipes leave before the bag item is built, so their goodsId is passed on without the
    // validity check below.
    if (r->goodsKind == CMedalChangeFixData::kRecipeGoods) {
        *out = {kItemRefRecipe, r->goodsId};
        return true;
    }
    const CBagItem item = MakeBagItemFromShopEntry(*r);
    // For valid goods the bag kind is shifted by kItemRefWeapon to get the reference kind: bag
    // kind 2 becomes kItemRefWeapon + 2.
    if (!item.IsValid()) return false;
    *out = {static_cast<std::uint32_t>(item.kind) + kItemRefWeapon, item.id};
    return true;
}
std::int32_t ExchangePrice(const void* entry) {
    const CMedalChangeFixData* r = ExchangeRecord(entry);
    return r != nullptr ? r->price : 0;
}
std::int32_t WeaponColour(std::int32_t id) { return GetWeaponMarkKind(id); }

bool RefsByPrice(const ItemRef& a, const ItemRef& b) {
    const std::int32_t pa = GetItemRefPrice(&a), pb = GetItemRefPrice(&b);
    // The cheaper one goes after, so the dearest comes first: with 100 against 300, 100 < 300
    // answers true. Equal prices go by name.
    if (pa != pb) return pa < pb;
    return NameAfter(GetItemRefNameText(&a), GetItemRefNameText(&b));
}
// Ascending, goods without a price last.
bool RefsByPriceGroup(const ItemRef& a, const ItemRef& b) {
    const std::int32_t pa = GetItemRefPrice(&a), pb = GetItemRefPrice(&b);
    // With 300 against 100 the answer is true, as 100 is a real price. With 300 against 0 it is
    // false, and the swapped call reaches the next line, where 0 < 1 sends the unpriced one to the
    // end.
    if (pa > pb) return pb > 0;
    if (pa < pb) return pa < 1;
    return NameAfter(GetItemRefNameText(&a), GetItemRefNameText(&b));
}

// --- item and skill lists --------------------------------------------------------------

const char* SkillSortName(const void* entry) {
    // Null becomes the largest unsigned value and a negative id a very large one, so the single
    // test below catches both along with ids past 249.
    const std::uint32_t id = entry != nullptr ? static_cast<std::uint32_t>(ValueOf(entry)) : 0xFFFFFFFFu;
    if (id > 249) return "";
    // Korean and Traditional Chinese sort by the reading column, not the shown name.
    return GetNameText(NameKind::kSkill, static_cast<std::int32_t>(id), LanguageNameColumn());
}
const CSkillFixData* SkillRecord(const void* entry) {
    const CAllSkillFixData* table = CAllSkillFixData::GetInstance();
    return table != nullptr && entry != nullptr ? table->GetById(ValueOf(entry)) : nullptr;
}

// Accessory sort number of an accessory or a stored accessory; 0 otherwise.
std::int32_t AccessoryKey(const ItemRef& ref) {
    if (ref.kind == kItemRefAccessory) return NumberOr0(AccessoryNumber, ref.id);
    if (ref.kind == kItemRefStoredPiece) {
        // A stored piece is looked through to the bag item it names, so it gets the same number as
        // a loose accessory with that id.
        const CBagItem* piece = StoredPiece(ref.id);
        if (piece != nullptr && piece->kind == CBagItem::kAccessory) return NumberOr0(AccessoryNumber, piece->id);
    }
    return 0;
}

// Equipment class (0 weapon, 1 guard, 2 accessory, 3 costume or empty stored entry, 4
// anything else) and key.
void EquipmentClassAndKey(const ItemRef& ref, std::int32_t* cls, std::int32_t* key) {
    *cls = 4;
    *key = 0;
    switch (ref.kind) {
    case kItemRefWeapon: *cls = 0, *key = NumberOr0(WeaponNumber, ref.id); break;
    case kItemRefGuard: *cls = 1, *key = NumberOr0(GuardNumber, ref.id); break;
    case kItemRefAccessory: *cls = 2, *key = NumberOr0(AccessoryNumber, ref.id); break;
    case kItemRefCostume: *cls = 3, *key = NumberOr0(CostumeNumber, ref.id); break;
    case kItemRefStoredPiece: {
        const CBagItem* piece = StoredPiece(ref.id);
        // A missing piece is handled as an empty one and ends in class 3 with key 0, and piece is
        // not read in that case.
        const std::uint8_t kind = piece != nullptr ? piece->kind : static_cast<std::uint8_t>(CBagItem::kEmpty);
        if (kind == CBagItem::kWeapon) *cls = 0, *key = NumberOr0(WeaponNumber, piece->id);
        else if (kind == CBagItem::kGuard) *cls = 1, *key = NumberOr0(GuardNumber, piece->id);
        else if (kind == CBagItem::kAccessory) *cls = 2, *key = NumberOr0(AccessoryNumber, piece->id);
        else *cls = 3;
        break;
    }
    default: break;
    }
}

// The stored-equipment list's class (0 weapon, 1 guard, 2 accessory) and base number;
// entries of other kinds class 0, number 0.
void StoredClassAndNumber(const ItemRef& ref, std::int32_t* cls, std::int32_t* number) {
    *cls = 0;
    *number = 0;
    // This and the next return leave class 0 and number 0 in place, so such entries sort among the
    // weapons as if their number were 0.
    if (ref.kind != kItemRefStoredPiece) return;
    const CBagItem* piece = StoredPiece(ref.id);
    if (piece == nullptr) return;
    if (piece->kind == CBagItem::kWeapon) *cls = 0, *number = NumberOr0(WeaponNumber, piece->id);
    else if (piece->kind == CBagItem::kGuard) *cls = 1, *number = NumberOr0(GuardNumber, piece->id);
    else if (piece->kind == CBagItem::kAccessory) *cls = 2, *number = NumberOr0(AccessoryNumber, piece->id);
}

// A reference's id when it is of the kind, else -1 (which names nothing).
std::int32_t IdIfKind(const void* entry, std::uint32_t kind) {
    const ItemRef ref = EntryRef(entry);
    return ref.kind == kind ? ref.id : -1;
}
const char* NameOfKind(const void* entry, std::uint32_t kind) {
    // An entry of another kind gets id -1 and with it an empty name, so entries that don't match
    // tie with each other.
    const ItemRef ref{kind, IdIfKind(entry, kind)};
    return ref.id >= 0 ? GetItemRefNameText(&ref) : "";
}
const char* ArmsName(const void* entry) {
    const ItemRef ref = EntryRef(entry);
    // Only weapons and guards have a name here; every other kind compares as an empty one.
    return ref.kind == kItemRefWeapon || ref.kind == kItemRefGuard ? GetItemRefNameText(&ref) : "";
}
std::int32_t ArmsNumber(const ItemRef& ref) {
    if (ref.kind == kItemRefWeapon) return NumberOr0(WeaponNumber, ref.id);
    if (ref.kind == kItemRefGuard) return NumberOr0(GuardNumber, ref.id);
    return 0;
}

} // namespace

// --- monster catalogue ---------------------------------------------------------------

bool CompareMemoByName(const void* a, const void* b) { return NameAfter(MemoName(a), MemoName(b)); }

// The monster list's own order: a negative sort number after every other, and equal
// numbers by entry, as the list was built (the list's comb sort is not stable).
bool CompareMemoByNumber(const void* a, const void* b) {
    // Without both records neither entry is placed after the other.
    if (MemoRecord(a) == nullptr || MemoRecord(b) == nullptr) return false;
    // 0x7FFFFFFE lies above any 16-bit number: a record numbered -1 ranks behind one numbered
    // 32767.
    const auto rank = [](const void* e) { return MemoNumber(e) < 0 ? 0x7FFFFFFE : MemoNumber(e); };
    if (rank(a) != rank(b)) return rank(a) > rank(b);
    return ValueOf(a) > ValueOf(b);
}

// Unlike CompareMemoByNumber, a missing record counts as 0 here, negative numbers come first, and
// equal numbers are left undecided.
bool CompareMemoByNumberSafe(const void* a, const void* b) { return MemoNumber(a) > MemoNumber(b); }

// Most defeats first, then the higher seen value, and only then ascending sort number. Two entries
// with 5 defeats each are therefore decided by MemoSeen.
bool CompareMemoByDefeats(const void* a, const void* b) {
    const std::uint32_t da = MemoDefeats(a), db = MemoDefeats(b);
    if (da != db) return da < db;
    const std::int32_t sa = MemoSeen(a), sb = MemoSeen(b);
    if (sa != sb) return sa < sb;
    return MemoNumber(a) > MemoNumber(b);
}

bool CompareMemoByNameThenNumber(const void* a, const void* b) {
    // The three-way result is kept because its sign is needed: NameAfter alone could not tell a
    // tie from "before".
    const std::int32_t order = CompareNames(MemoName(a), MemoName(b));
    if (order != 0) return order > 0;
    return MemoNumber(a) > MemoNumber(b);
}

// --- goods collection ------------------------------------------------------------------

bool CompareAccessoriesByName(const void* a, const void* b) {
    return NameAfter(NameOfKind(a, kItemRefAccessory), NameOfKind(b, kItemRefAccessory));
}

bool CompareAccessoriesByNumber(const void* a, const void* b) {
    // Entries that are not accessories are looked up with id -1 and count as 0 when that finds no
    // record.
    return NumberOr0(AccessoryNumber, IdIfKind(a, kItemRefAccessory)) >
           NumberOr0(AccessoryNumber, IdIfKind(b, kItemRefAccessory));
}

bool CompareItemsByNameGoods(const void* a, const void* b) {
    return NameAfter(NameOfKind(a, kItemRefItem), NameOfKind(b, kItemRefItem));
}

bool CompareItemsByNumberGoods(const void* a, const void* b) {
    return NumberOr0(ItemNumber, IdIfKind(a, kItemRefItem)) > NumberOr0(ItemNumber, IdIfKind(b, kItemRefItem));
}

bool CompareArmsByName(const void* a, const void* b) { return NameAfter(ArmsName(a), ArmsName(b)); }

bool CompareArmsByClass(const void* a, const void* b) {
    const ItemRef ra = EntryRef(a), rb = EntryRef(b);
    // The kind decides first, so sort numbers are only compared between two weapons or two guards.
    // Two entries of the same other kind both get 0 and tie.
    if (ra.kind != rb.kind) return ra.kind > rb.kind;
    return ArmsNumber(ra) > ArmsNumber(rb);
}

bool CompareStoredEquipment(const void* a, const void* b) {
    std::int32_t ca = 0, na = 0, cb = 0, nb = 0;
    StoredClassAndNumber(EntryRef(a), &ca, &na);
    StoredClassAndNumber(EntryRef(b), &cb, &nb);
    // Weapons come first, then guards, then accessories; the base number only orders pieces within
    // one class.
    if (ca != cb) return ca > cb;
    return na > nb;
}

// --- quests ----------------------------------------------------------------------------

bool CompareQuestsByNumber(const void* a, const void* b) { return QuestNumber(ValueOf(a)) > QuestNumber(ValueOf(b)); }

bool CompareQuestsNewFirst(const void* a, const void* b) {
    const bool na = IsQuestOffered(ValueOf(a)), nb = IsQuestOffered(ValueOf(b));
    // When just one of the two is offered, a goes after b exactly if b is that one. Offered quests
    // thus lead, and each group keeps number order.
    if (na != nb) return nb;
    return CompareQuestsByNumber(a, b);
}

bool CompareQuestSlotsByNumber(const void* a, const void* b) {
    // Slots without a quest look up id -1; when no record is found they count as number 0.
    return QuestNumber(SlotQuest(a)) > QuestNumber(SlotQuest(b));
}

bool CompareQuestSlotsByState(const void* a, const void* b) {
    const std::int32_t sa = SlotState(a), sb = SlotState(b);
    if (sa == sb) return CompareQuestSlotsByNumber(a, b);
    // Only ready-to-report before in-progress is decided between different states.
    return sa == 2 && sb == 4;
}

bool CompareQuestsByName(const void* a, const void* b) {
    // Quest names are read from the fixed kNameColumn, while skills take their column from the
    // language.
    return NameAfter(GetNameText(NameKind::kQuest, ValueOf(a), kNameColumn),
                     GetNameText(NameKind::kQuest, ValueOf(b), kNameColumn));
}

// --- mail ------------------------------------------------------------------------------

bool CompareMailBySender(const void* a, const void* b) {
    const std::int32_t ia = ValueOf(a), ib = ValueOf(b);
    const std::int32_t order = CompareNames(MailSender(ia), MailSender(ib));
    // Mails from one sender run from the highest index down: for 3 against 7, 3 < 7 puts 3 after
    // 7.
    return order != 0 ? order > 0 : ia < ib;
}

bool CompareMailByState(const void* a, const void* b) {
    const std::int32_t ia = ValueOf(a), ib = ValueOf(b);
    const std::int32_t sa = MailState(ia), sb = MailState(ib);
    // The higher state leads: attachments to take (2), then done mails (1), then the rest (0).
    // Within a state the highest index comes first.
    return sa != sb ? sa < sb : ia < ib;
}

bool CompareValueAscending(const void* a, const void* b) { return ValueOf(a) >= ValueOf(b); }

// --- shop goods --------------------------------------------------------------------------

bool CompareExchangeByName(const void* a, const void* b) {
    ItemRef ga = kNoRef, gb = kNoRef;
    // If either record gives no valid goods the pair is left undecided, and the name lookup never
    // sees kNoRef.
    if (!ExchangeGoodsRef(a, &ga) || !ExchangeGoodsRef(b, &gb)) return false;
    return NameAfter(GetItemRefNameText(&ga), GetItemRefNameText(&gb));
}

bool CompareExchangeByPrice(const void* a, const void* b) {
    const std::int32_t pa = ExchangePrice(a), pb = ExchangePrice(b);
    // Cheapest first, by the exchange record's own price. The reference orders ask GetItemRefPrice
    // instead, and RefsByPrice runs the other way, dearest first.
    if (pa != pb) return pa > pb;
    return CompareExchangeByName(a, b);
}

bool CompareExchangeByClass(const void* a, const void* b) {
    ItemRef ga = kNoRef, gb = kNoRef;
    if (!ExchangeGoodsRef(a, &ga) || !ExchangeGoodsRef(b, &gb)) return false;
    // Reference kinds 1..4 are the bag item's classes; recipes are class 7.
    if (ga.kind != gb.kind) return ga.kind > gb.kind;
    // Both kinds are equal by now, so testing one is enough to know that both are weapons.
    if (ga.kind == kItemRefWeapon) {
        const std::int32_t ca = WeaponColour(ga.id), cb = WeaponColour(gb.id);
        if (ca != cb) return ca > cb;
    }
    return RefsByPriceGroup(ga, gb);
}

bool CompareRefsByPrice(const void* a, const void* b) { return RefsByPrice(EntryRef(a), EntryRef(b)); }

bool CompareRefsByPriceGroup(const void* a, const void* b) { return RefsByPriceGroup(EntryRef(a), EntryRef(b)); }

bool CompareRefsByKindThenColour(const void* a, const void* b) {
    const ItemRef ra = EntryRef(a), rb = EntryRef(b);
    // Colour and price only matter between two weapons. Any other pair is ordered by kind alone,
    // so two guards, for instance, tie.
    if (ra.kind != kItemRefWeapon || rb.kind != kItemRefWeapon) return ra.kind > rb.kind;
    const std::int32_t ca = WeaponColour(ra.id), cb = WeaponColour(rb.id);
    if (ca != cb) return ca > cb;
    return RefsByPriceGroup(ra, rb);
}

bool CompareStoredRefsByColour(const void* a, const void* b) {
    const ItemRef ra = EntryRef(a), rb = EntryRef(b);
    // The copies start as the entries themselves, so a reference that is not a stored piece is
    // compared as it stands. Stored pieces are resolved into the copies, and all comparing below
    // uses those.
    ItemRef ba = ra, bb = rb;
    if (ra.kind == kItemRefStoredPiece) ResolveStoredEquipment(&ba, &ra);
    if (rb.kind == kItemRefStoredPiece) ResolveStoredEquipment(&bb, &rb);
    if (ba.kind == kItemRefWeapon && bb.kind == kItemRefWeapon) {
        const std::int32_t ca = WeaponColour(ba.id), cb = WeaponColour(bb.id);
        if (ca != cb) return ca > cb;
        // Weapons of one colour go dearest first here, whereas CompareRefsByKindThenColour puts
        // the cheapest first and unpriced ones last.
        return RefsByPrice(ba, bb);
    }
    return ba.kind > bb.kind;
}

// --- item and skill lists ----------------------------------------------------------------

bool CompareSkillsByName(const void* a, const void* b) { return NameAfter(SkillSortName(a), SkillSortName(b)); }

bool CompareSkillsBySortNumber(const void* a, const void* b) {
    const CSkillFixData* sa = SkillRecord(a);
    const CSkillFixData* sb = SkillRecord(b);
    // A missing skill or a null entry leaves the pair undecided instead of ranking it as 0.
    if (sa == nullptr || sb == nullptr) return false;
    return Signed16(sa->displayOrder) > Signed16(sb->displayOrder);
}

bool CompareItemsByName(const void* a, const void* b) {
    const ItemRef ra = EntryRef(a), rb = EntryRef(b);
    return NameAfter(GetItemRefNameText(&ra), GetItemRefNameText(&rb));
}

bool CompareItemsBySortNumber(const void* a, const void* b) {
    const ItemRef ra = EntryRef(a), rb = EntryRef(b);
    // Other kinds get key 0, so they mix with items numbered 0 and are then ordered by id.
    const std::int32_t ka = ra.kind == kItemRefItem ? NumberOr0(ItemNumber, ra.id) : 0;
    const std::int32_t kb = rb.kind == kItemRefItem ? NumberOr0(ItemNumber, rb.id) : 0;
    if (ka != kb) return ka > kb;
    return ra.id > rb.id;
}

bool CompareAccessoriesBySortNumber(const void* a, const void* b) {
    // Loose and stored accessories share one sequence, because AccessoryKey gives both the number
    // of the accessory itself.
    return AccessoryKey(EntryRef(a)) > AccessoryKey(EntryRef(b));
}

bool CompareRecipesBySortNumber(const void* a, const void* b) {
    const ItemRef ra = EntryRef(a), rb = EntryRef(b);
    if (ra.kind != kItemRefRecipe || rb.kind != kItemRefRecipe) return false;
    const CHermeticRecipeFixData* recipeA = FindHermeticRecipe(ra.id);
    const CHermeticRecipeFixData* recipeB = FindHermeticRecipe(rb.id);
    if (recipeA == nullptr || recipeB == nullptr) return false;
    std::int32_t na = 0, nb = 0;
    // A recipe has no number of its own in this order; it takes that of the accessory it makes. If
    // either product has no record the pair is left undecided.
    if (!AccessoryNumber(recipeA->productAccessoryId, &na) || !AccessoryNumber(recipeB->productAccessoryId, &nb))
        return false;
    if (na != nb) return na > nb;
    // Several recipes can make the same accessory, so the recipe id settles equal product numbers.
    return recipeA->id > recipeB->id;
}

bool CompareEquipmentBySortNumber(const void* a, const void* b) {
    std::int32_t ca = 0, ka = 0, cb = 0, kb = 0;
    EquipmentClassAndKey(EntryRef(a), &ca, &ka);
    EquipmentClassAndKey(EntryRef(b), &cb, &kb);
    // The number outranks the class: a guard numbered 3 comes before a weapon numbered 5, and only
    // at equal numbers does the weapon lead.
    if (ka != kb) return ka > kb;
    return ca > cb;
}

// --- sorting an array -------------------------------------------------------------------

namespace {
constexpr std::uint32_t kSortedEntries = 1024;
// Holds the order of the sort in progress. The callback given to CombSortPointers receives just
// the two entries, so the chosen order has to reach it this way.
bool (*g_entryOrder)(const void*, const void*) = nullptr;
bool EntryOrderTrampoline(void* a, void* b) { return g_entryOrder(a, b); }
} // namespace

void SortItemRefs(ItemRef* entries, std::uint32_t count, bool (*after)(const void*, const void*)) {
    static ItemRef copies[kSortedEntries];
    static void* order[kSortedEntries];
    // At most 1024 entries are sorted. With a count of 1500 the first 1024 are put in order among
    // themselves and the other 476 stay where they are.
    const std::uint32_t n = count < kSortedEntries ? count : kSortedEntries;
    if (entries == nullptr || after == nullptr || n < 2) return;
    // The sort moves pointers to copies, not the entries. Writing back from the copies means that
    // no entry is overwritten while it is still needed.
    for (std::uint32_t i = 0; i < n; ++i) {
        copies[i] = entries[i];
        order[i] = &copies[i];
    }
    // Has to be set before the sort, since the trampoline calls through it without a null check.
    g_entryOrder = after;
    // The name cache is open only for the sort itself, so each path that opens it must also reach
    // the close below.
    OpenNameSortCache();
    CombSortPointers(EntryOrderTrampoline, order, static_cast<std::int32_t>(n), false);
    CloseNameSortCache();
    g_entryOrder = nullptr;
    // After the sort, order[i] points at the copy that belongs in place i. The arrays are static
    // and shared by all calls, so an order function must not start another SortItemRefs.
    for (std::uint32_t i = 0; i < n; ++i) entries[i] = *static_cast<const ItemRef*>(order[i]);
}

// --- value mappers ---------------------------------------------------------------------

std::int32_t ManualPageGroup(std::int32_t page) {
    // The first page of each group after the first.
    static constexpr std::int32_t kGroupStarts[] = {10, 12, 23, 29, 33, 43};
    // The last start, 43, is only an upper bound: pages from 43 on, like negative ones, answer
    // group 0.
    if (page < 0 || page >= kGroupStarts[5]) return 0;
    std::int32_t group = 0;
    while (group < 5 && page >= kGroupStarts[group]) ++group;
    // Page 25 passes the starts 10, 12 and 23 and stops at 29, giving group 3. Page 42 passes five
    // starts and gives 5, the highest group.
    return group;
}

std::uint32_t ResolutionSettingToIndex(std::int32_t setting) {
    // The lower bound is tested as well, so a negative setting falls through to the best
    // resolution, just as one at or above kResolutionCount does.
    if (setting >= 0 && setting < static_cast<std::int32_t>(kResolutionCount)) return static_cast<std::uint32_t>(setting);
    return FindBestResolutionIndex();
}
