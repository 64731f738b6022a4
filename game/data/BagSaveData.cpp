/*
 * Manages the entries of the item bags: adding, stacking, removing, flagging, saving and enlarging
 * them. The base class does all the work through the virtual GetCapacity and GetEntry, which the
 * sized template supplies. Adding or removing also reaches outside the bag, into the play record,
 * trophies and scenario states of the current game-data block. New entries take a serial from the
 * allocator at the end, which looks through all three bags so that no two entries share one.
 */
#include "game/data/BagSaveData.h"

#include "game/data/Archive.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "game/data/IdExclusion.h"
#include "game/data/ItemFixData.h"
#include "game/main/TrophyManager.h"

#include <cstring>

namespace {

constexpr std::uint32_t kCapacityBlock = 65;
constexpr std::uint32_t kItemTrophy = 4;
constexpr std::uint32_t kWeaponGuardTrophy = 5;
constexpr std::uint32_t kAccessoryTrophy = 6;
constexpr std::int32_t kMaxSerialAttempts = 2997;

// Gives 0 when the parameter blocks do not exist, so a material or equipment bag set up that early
// has a usable capacity of 0.
std::int32_t BagParameterWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(kCapacityBlock, word) : 0;
}

const CItemFixData* BagItemRecord(std::int32_t itemId) {
    const CAllItemFixData* t = CAllItemFixData::GetInstance();
    const CItemFixData* r = t != nullptr ? t->GetById(itemId) : nullptr;
    // A record with an id above 149 is treated as missing, which makes AddItem refuse it.
    return r != nullptr && r->id <= 149 ? r : nullptr;
}

// The 64-bit parameter lets callers add a full 32-bit amount to a count without overflow before
// the clamp to 0..99.
std::uint8_t BagClampCount(std::int64_t count) { return static_cast<std::uint8_t>(count < 0 ? 0 : count > 99 ? 99 : count); }

} // namespace

void CBagEntry::Clear() {
    flags = 0;
    // -1 is never handed out as a successful serial, so it marks an entry without one. Init then
    // sets the kind to 0xFF, which is what makes the entry count as free.
    serial = -1;
    item.Init();
}

void CBagEntry::Serialize(CArchive& ar) {
    SerializeFields(ar, flags, serial);
    item.Serialize(ar);
}

void CBagSaveData::SetMode(std::uint32_t mode) {
    m_mode = mode;
    const std::int32_t entries = static_cast<std::int32_t>(GetCapacity());
    switch (mode) {
    case kMaterial: m_usableCapacity = BagParameterWord(10); break;
    case kEquipment: m_usableCapacity = BagParameterWord(14); break;
    case kImportant: m_usableCapacity = entries; break;
    default: m_usableCapacity = entries < 999 ? entries : 999; break;
    }
    // Only the first four of the eight bytes are cleared here; ResetBag clears the whole group.
    std::memset(m_headGroup, 0, 4);
}

void CBagSaveData::ResetBag(std::uint32_t mode) {
    // This depends on virtual calls, so it may run only once the sized template part is
    // constructed. The final bag classes call it from their own constructors for that reason; from
    // the base constructor GetCapacity would still be pure virtual.
    SetMode(mode);
    std::memset(m_headGroup, 0, sizeof m_headGroup);
    std::memset(m_tailGroup, 0, sizeof m_tailGroup);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(GetCapacity()); ++i) GetEntry(i)->Clear();
}

void CBagSaveData::Serialize(CArchive& ar) {
    SerializeFields(ar, m_mode, m_usableCapacity, m_headGroup);
    // The number of entries is not stored but comes from the bag's type, so changing N changes the
    // stream layout. With 24 fixed bytes and 20 for each entry, a bag of 150 takes 3,024 bytes.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(GetCapacity()); ++i) GetEntry(i)->Serialize(ar);
    ::Serialize(ar, m_tailGroup);
}

bool CBagSaveData::IsValid() const {
    return m_mode <= kImportant && m_usableCapacity >= 0 && static_cast<std::uint32_t>(m_usableCapacity) <= GetCapacity();
}

// The limit is taken over unclamped, even from a bag of another size; UsableBound does the
// clamping when the limit is used.
void CBagSaveData::SetLimitFrom(const CBagSaveData& other) { m_usableCapacity = other.m_usableCapacity; }

bool CBagSaveData::IsValidIndex(std::int32_t index) const { return index >= 0 && static_cast<std::uint32_t>(index) < GetCapacity(); }

// The sized template overrides both forms. The loops in this class use the result without a null
// test, so an override must return an entry for every index below GetCapacity.
CBagEntry* CBagSaveData::GetEntry(std::int32_t) { return nullptr; }
const CBagEntry* CBagSaveData::GetEntry(std::int32_t) const { return nullptr; }

void CBagSaveData::RemoveCount(std::int32_t index, std::int32_t count) { RemoveItemCount(index, count); }

std::uint32_t CBagSaveData::UsableBound() const {
    // A capacity read from a save is not trusted to stay within the array.
    if (m_usableCapacity < 0) return 0;
    const std::uint32_t usable = static_cast<std::uint32_t>(m_usableCapacity);
    return usable < GetCapacity() ? usable : GetCapacity();
}

std::int32_t CBagSaveData::FindIndexOfKind(std::uint8_t kind, std::int32_t id) const {
    // Searches every entry, including those past the usable capacity, and returns the lowest
    // matching index.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(GetCapacity()); ++i) {
        const CBagEntry* e = GetEntry(i);
        if (e->item.Is(kind, id)) return i;
    }
    return -1;
}

CBagItem* CBagSaveData::FindOfKind(std::uint8_t kind, std::int32_t id) {
    // A failed search passes -1 on to GetEntry, which the template's unsigned comparison turns
    // into null.
    CBagEntry* e = GetEntry(FindIndexOfKind(kind, id));
    return e != nullptr ? &e->item : nullptr;
}

std::int32_t CBagSaveData::FindStackIndex(std::int32_t itemId) const { return FindIndexOfKind(CBagItem::kItem, itemId); }
std::int32_t CBagSaveData::FindItemIndex(std::int32_t itemId) const { return FindStackIndex(itemId); }
std::int32_t CBagSaveData::FindWeaponIndex(std::int32_t weaponId) const {
    return FindIndexOfKind(CBagItem::kWeapon, weaponId);
}

std::int32_t CBagSaveData::AddItem(std::int32_t itemId, std::int32_t count) {
    const CItemFixData* record = BagItemRecord(itemId);
    if (record == nullptr) return -1;
    std::int32_t index = FindStackIndex(itemId);
    if (index >= 0) {
        CBagEntry* e = GetEntry(index);
        // An existing stack keeps its serial and flags. Adding 20 to 90 gives 99, and the excess
        // is dropped.
        e->item.count = BagClampCount(std::int64_t{e->item.count} + count);
    } else {
        index = FindFirstFree(false);
        if (index < 0) return -1;
        CBagEntry* e = GetEntry(index);
        // The serial is allocated before the item is written, while the entry still counts as
        // free.
        e->serial = GetNextItemSerial();
        e->item = CBagItem::Make(CBagItem::kItem, static_cast<std::int16_t>(itemId), BagClampCount(count));
        e->flags = static_cast<std::uint16_t>(e->flags | CBagEntry::kNewFlag);
    }
    if (CPlayRecord* play = GetPlayRecordBlock()) play->SetItemObtained(static_cast<std::uint32_t>(itemId));
    // The request is made on every qualifying addition, also when a stack is merely topped up.
    if (record->bag == 0 && !IsItemExcluded(itemId)) CTrophyManager::RequestUnlock(kItemTrophy);
    CGameSaveData* block = GetCurrentGameData();
    const std::int32_t scenario = record->battleScenarioId;
    // Only state 0 is raised to 1, so picking up the item again does not set back a scenario that
    // has moved on. RemoveItemCount makes the opposite change.
    if (block != nullptr && scenario >= 0 && scenario < CGameSaveData::kScenarios && block->GetScenarioState(static_cast<std::uint32_t>(scenario)) == 0)
        block->SetScenarioState(scenario, 1);
    return index;
}

std::int32_t CBagSaveData::AddEquipment(const CBagItem& item) {
    if (m_mode != kEquipment) return -1;
    const std::int32_t index = FindFirstFree(false);
    if (index < 0) return -1;
    CBagEntry* e = GetEntry(index);
    e->serial = GetNextItemSerial();
    e->item = item;
    // Unlike AddItem, this also drops the seen flag, so the entry starts as new and unseen.
    e->flags = static_cast<std::uint16_t>((e->flags & ~CBagEntry::kSeenFlag) | CBagEntry::kNewFlag);

    // Going through 16 unsigned bits prevents sign extension: an id of -1 becomes 65,535, not
    // 4,294,967,295.
    const std::uint32_t id = static_cast<std::uint16_t>(item.id);
    if (CPlayRecord* play = GetPlayRecordBlock()) {
        if (item.kind == CBagItem::kWeapon) play->SetWeaponObtained(id);
        if (item.kind == CBagItem::kGuard) play->SetGuardObtained(id);
        if (item.kind == CBagItem::kAccessory) play->SetAccessoryObtained(id);
    }
    const std::int32_t signedId = static_cast<std::int32_t>(id);
    switch (item.kind) {
    case CBagItem::kWeapon:
        // Weapons 150..199 never request the trophy, those above 199 do so unconditionally, and
        // those below 150 do so unless excluded. Guards and accessories have no such gap: the
        // exclusion test simply applies up to 49 and 99.
        if (id > 199 || (id < 150 && !IsWeaponExcluded(signedId))) CTrophyManager::RequestUnlock(kWeaponGuardTrophy);
        break;
    case CBagItem::kGuard:
        if (id > 49 || !IsGuardExcluded(signedId)) CTrophyManager::RequestUnlock(kWeaponGuardTrophy);
        break;
    case CBagItem::kAccessory:
        if (id > 99 || !IsAccessoryExcluded(signedId)) CTrophyManager::RequestUnlock(kAccessoryTrophy);
        break;
    default: break;
    }
    return index;
}

void CBagSaveData::RemoveItemCount(std::int32_t index, std::int32_t count) {
    CBagEntry* e = GetEntry(index);
    if (e == nullptr || count < 1) return;
    // The comparison is strict, so removing 5 from a stack of 5 goes on to the clearing below and
    // gives up the serial, leaving no occupied entry with a count of 0.
    if (count < e->item.count) {
        e->item.count = BagClampCount(std::int64_t{e->item.count} - count);
        return;
    }
    if (e->item.kind == CBagItem::kItem) {
        // The record must be fetched before Clear, which wipes the item id. Without a record the
        // scenario becomes -1 and fails the range test.
        const CItemFixData* record = BagItemRecord(e->item.id);
        CGameSaveData* block = GetCurrentGameData();
        const std::int32_t scenario = record != nullptr ? record->battleScenarioId : -1;
        // Losing the item that opened a scenario closes it again, whatever its type.
        if (block != nullptr && scenario >= 0 && scenario < CGameSaveData::kScenarios && block->scenarioStates[scenario] != 0)
            block->scenarioStates[scenario] = 0;
    }
    e->Clear();
}

void CBagSaveData::ClearEntry(std::int32_t index, std::int32_t count) {
    CBagEntry* e = GetEntry(index);
    // Any count of 1 or more drops the whole entry. Scenario states are not touched, unlike in
    // RemoveItemCount.
    if (e != nullptr && count >= 1) e->Clear();
}

// Despite its name, this only tests whether a free entry exists within the usable capacity; it
// changes nothing.
bool CBagSaveData::UseFirstFreeEntry() const { return FindFirstFree(true) >= 0; }

std::int32_t CBagSaveData::CountFree(bool usableOnly) const {
    const std::uint32_t n = usableOnly ? UsableBound() : GetCapacity();
    std::int32_t free = 0;
    for (std::uint32_t i = 0; i < n; ++i) free += GetEntry(static_cast<std::int32_t>(i))->IsOccupied() ? 0 : 1;
    return free;
}

std::int32_t CBagSaveData::FindFirstFree(bool usableOnly) const {
    // With 150 entries, a usable capacity of 60 and the first 60 occupied, the usable search
    // returns -1 while the full search returns 60.
    const std::uint32_t n = usableOnly ? UsableBound() : GetCapacity();
    for (std::uint32_t i = 0; i < n; ++i)
        if (!GetEntry(static_cast<std::int32_t>(i))->IsOccupied()) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t CBagSaveData::CountItems() const {
    // Entries past the usable capacity are included, since AddItem and AddEquipment may fill them.
    return static_cast<std::int32_t>(GetCapacity()) - CountFree(false);
}

std::uint32_t CBagSaveData::CountHeldOfKind(std::uint8_t kind, std::uint32_t id) const {
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(GetCapacity()); ++i) {
        const CBagItem& item = GetEntry(i)->item;
        // The stored id is sign-extended before the comparison, so a negative id matches only its
        // 32-bit unsigned form. Counts are summed, not entries.
        if (item.kind == kind && static_cast<std::uint32_t>(static_cast<std::int32_t>(item.id)) == id) sum += item.count;
    }
    return sum;
}

void CBagSaveData::CopyItemsFrom(const CBagSaveData& other) {
    // Nothing is cleared first, so items merge into stacks already here. Going through AddItem
    // gives new entries fresh serials and flags instead of the source's, and triggers its trophy
    // and scenario effects.
    m_usableCapacity = other.m_usableCapacity;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(other.GetCapacity()); ++i) {
        const CBagItem& item = other.GetEntry(i)->item;
        if (item.kind == CBagItem::kItem) AddItem(item.id, item.count);
    }
}

void CBagSaveData::SetFlag(std::int32_t index, std::uint16_t flag, bool on) {
    CBagEntry* e = GetEntry(index);
    // A missing entry is ignored, which lets the ById functions pass on the -1 of a failed search.
    if (e != nullptr) e->flags = static_cast<std::uint16_t>(on ? e->flags | flag : e->flags & ~flag);
}

bool CBagSaveData::HasFlag(std::int32_t index, std::uint16_t flag) const {
    const CBagEntry* e = GetEntry(index);
    return e != nullptr && (e->flags & flag) != 0;
}

void CBagSaveData::SetNew(std::int32_t index, bool on) { SetFlag(index, CBagEntry::kNewFlag, on); }
bool CBagSaveData::IsNew(std::int32_t index) const { return HasFlag(index, CBagEntry::kNewFlag); }
void CBagSaveData::SetSeen(std::int32_t index, bool on) { SetFlag(index, CBagEntry::kSeenFlag, on); }
bool CBagSaveData::IsSeen(std::int32_t index) const { return HasFlag(index, CBagEntry::kSeenFlag); }
void CBagSaveData::SetNewById(std::int32_t itemId, bool on) { SetFlag(FindStackIndex(itemId), CBagEntry::kNewFlag, on); }
bool CBagSaveData::IsNewById(std::int32_t itemId) const { return HasFlag(FindStackIndex(itemId), CBagEntry::kNewFlag); }
void CBagSaveData::SetSeenById(std::int32_t itemId, bool on) { SetFlag(FindStackIndex(itemId), CBagEntry::kSeenFlag, on); }
bool CBagSaveData::IsSeenById(std::int32_t itemId) const { return HasFlag(FindStackIndex(itemId), CBagEntry::kSeenFlag); }

void CBagSaveData::ClearNewOfSeen() {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(GetCapacity()); ++i) {
        CBagEntry* e = GetEntry(i);
        // The seen flag stays set; only the new mark is removed.
        if ((e->flags & CBagEntry::kSeenFlag) != 0) e->flags = static_cast<std::uint16_t>(e->flags & ~CBagEntry::kNewFlag);
    }
}

std::int32_t CBagSaveData::FindCapacityStep(const std::int32_t* wordIndices, std::int32_t count) const {
    for (std::int32_t i = 0; i < count; ++i)
        if (BagParameterWord(static_cast<std::uint32_t>(wordIndices[i])) >= m_usableCapacity) return i;
    return -1;
}

void CBagSaveData::UpgradeCapacity() {
    std::int32_t words[4];
    std::uint32_t trophy = 0;
    if (m_mode == kMaterial) {
        // Word 10 is also what SetMode assigns at the start, so step 0 is the initial capacity and
        // steps 1 to 3 are the upgrades. Equipment uses words 14 to 17 in the same way.
        for (std::int32_t s = 0; s < 4; ++s) words[s] = 10 + s;
        trophy = 28;
    } else if (m_mode == kEquipment) {
        for (std::int32_t s = 0; s < 4; ++s) words[s] = 14 + s;
        trophy = 29;
    } else {
        return;
    }
    const std::int32_t s = FindCapacityStep(words, 4);
    // No step is found when the usable capacity already exceeds all four words; the bag then stays
    // as it is.
    if (s < 0) return;
    if (s <= 2) {
        const std::int32_t next = BagParameterWord(static_cast<std::uint32_t>(words[s + 1]));
        const std::int32_t entries = static_cast<std::int32_t>(GetCapacity());
        // If the words were 50, 80, 110 and 150, a capacity of 80 would match step 1 and grow to
        // 110. The result is held between 30 and the number of entries.
        m_usableCapacity = next < 30 ? 30 : next > entries ? entries : next;
        // Arriving at step 3 completes the upgrades. A call made when the bag is already there
        // changes no capacity and only repeats the request below.
        if (s + 1 == 3) CTrophyManager::RequestUnlock(trophy);
        return;
    }
    CTrophyManager::RequestUnlock(trophy);
}

namespace {

// The serials held across the three bags, one bit per 16-bit value: one pass over the
// bags instead of one per taken candidate.
struct HeldSerials {
    std::uint64_t bits[65536 / 64] = {};

    void Add(std::int16_t serial) {
        // The -1 of a cleared entry becomes bit 65,535, far above the candidates of 0..32,767, so
        // empty entries never block a serial.
        const std::uint16_t s = static_cast<std::uint16_t>(serial);
        bits[s / 64] |= std::uint64_t{1} << (s % 64);
    }
    bool Has(std::uint32_t s) const { return (bits[s / 64] >> (s % 64) & 1u) != 0; }
    void AddBag(const CBagSaveData& bag) {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(bag.GetCapacity()); ++i) Add(bag.GetEntry(i)->serial);
    }
};

} // namespace

std::int16_t AllocateItemSerial(std::uint32_t& counter) {
    HeldSerials held;
    // Without a block nothing counts as held, and the first candidate is taken.
    if (const CGameSaveData* block = GetCurrentGameData()) {
        held.AddBag(block->materialBag);
        held.AddBag(block->equipmentBag);
        held.AddBag(block->importantBag);
    }
    // Serials stay within 0..32,767: a negative one could never be equipped.
    std::int64_t next = (std::int64_t{static_cast<std::int32_t>(counter)} + 1) % 2147483647;
    // The mask wraps the range: a counter of 32,767 gives 32,768, which becomes 0. The sum above
    // is 64-bit so that the largest 32-bit counter does not overflow.
    std::uint32_t candidate = static_cast<std::uint32_t>(next) & 0x7FFFu;
    std::int32_t attempts = 0;
    while (held.Has(candidate)) {
        // Bags of 150, 150 and 999 entries hold at most 1,299 different serials, so a free
        // candidate turns up well before this limit. Larger bags would have to be checked against
        // it.
        if (++attempts >= kMaxSerialAttempts) return -1;
        candidate = (candidate + 1) & 0x7FFFu;
    }
    // Stored only on success, so a failed search leaves the counter where it was and the next call
    // continues after the serial just given.
    counter = candidate;
    return static_cast<std::int16_t>(candidate);
}

std::int16_t GetNextItemSerial() {
    CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr) {
        // The counter is a throwaway here, so without a block each call returns 1 and such serials
        // are not unique.
        std::uint32_t zero = 0;
        return AllocateItemSerial(zero);
    }
    return AllocateItemSerial(block->itemSerialCounter);
}
