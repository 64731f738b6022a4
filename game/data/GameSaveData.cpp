/*
 * Answers questions about the play-through block and changes it: scenario and quest states, seen
 * marks, bags and who has joined. Item ids lead through the item table to one of two stacking
 * bags, while equipment goes straight to its own bag. Joining and leaving keep the character's
 * joined flag, the roster and the party formation in step. The block in play is reached through
 * one shared pointer, which is only stored here and not owned.
 */
#include "game/data/GameSaveData.h"

#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/ItemFixData.h"
#include "game/data/SaveBits.h"

#include <cstring>

namespace {

CGameSaveData* g_currentGameData = nullptr;

const CItemFixData* SaveItemRecord(std::int32_t itemId) {
    const CAllItemFixData* t = CAllItemFixData::GetInstance();
    const CItemFixData* r = t != nullptr ? t->GetById(itemId) : nullptr;
    // Records with an id above 149 count as not found, so no bag is picked for them.
    return r != nullptr && r->id <= 149 ? r : nullptr;
}

// Clears the unseen bit of every entry whose seen bit is set.
template <std::uint32_t N>
void ClearSeenPair(std::uint32_t (&unseen)[N], const std::uint32_t (&seen)[N]) {
    // With unseen 1101 and seen 0101 the result is 1000. The seen bits stay, which is how
    // MarkNewQuestsUnseen knows not to raise a mark again.
    for (std::uint32_t i = 0; i < N; ++i) unseen[i] &= ~seen[i];
}

} // namespace

CGameSaveData* GetCurrentGameData() { return g_currentGameData; }
void SetCurrentGameData(CGameSaveData* block) { g_currentGameData = block; }

CGameSaveData::CGameSaveData() { ClearFields(); }

CCharacterRecord* CGameSaveData::GetCharacter(std::int32_t index) {
    return index >= 0 && index < kCharacters ? &characters[index] : nullptr;
}

const CCharacterRecord* CGameSaveData::GetCharacter(std::int32_t index) const {
    return index >= 0 && index < kCharacters ? &characters[index] : nullptr;
}

bool CGameSaveData::HasCostume(std::int32_t id) const { return id >= 0 && TestSaveBit(costumeSet, static_cast<std::uint32_t>(id), 50); }

void CGameSaveData::AddCostume(std::int32_t id) {
    if (id >= 0) SetSaveBit(costumeSet, static_cast<std::uint32_t>(id), 50);
}

std::int32_t CGameSaveData::GetScenarioState(std::uint32_t id) const { return id < kScenarios ? scenarioStates[id] : -1; }

void CGameSaveData::SetScenarioState(std::int32_t id, std::uint32_t state) {
    if (id < 0 || id >= kScenarios || state > 3) return;
    const CAllBtlSnFixData* t = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* scenario = t != nullptr ? t->GetById(id) : nullptr;
    // Without the table or a record the state may go down. For type 4, scenario 10 at state 2
    // ignores a 1, while scenario 300 accepts it.
    const bool onlyRises = scenario != nullptr && (scenario->type == 4 || scenario->type == 7) && (id < 250 || id > 399);
    if (onlyRises && scenarioStates[id] > state) return;
    scenarioStates[id] = static_cast<std::uint8_t>(state);
}

std::int32_t CGameSaveData::GetQuestState(std::uint32_t questId) const {
    // Quest ids 100 to 149 live in a second array: quest 120 is questStatesHigh[20].
    if (questId < 100) return questStates[questId];
    return questId < 150 ? questStatesHigh[questId - 100] : -1;
}

// The state is stored as given; IsValid accepts only 0 to 3, so callers must keep to that range.
void CGameSaveData::SetQuestState(std::uint32_t questId, std::uint8_t state) {
    if (questId < 100)
        questStates[questId] = state;
    else if (questId < 150)
        questStatesHigh[questId - 100] = state;
}

void CGameSaveData::RaiseHighWater(std::uint8_t value) {
    if (value >= headBytes6196[1]) headBytes6196[1] = value;
}

void CGameSaveData::CopyHighWater(const CGameSaveData& other) { headBytes6196[1] = other.headBytes6196[1]; }

void CGameSaveData::ClearSeenMarks() {
    ClearSeenPair(mailUnseen, mailSeen);
    ClearSeenPair(marks50Unseen, marks50Seen);
    ClearSeenPair(scenarioUnseen, scenarioSeen);
    ClearSeenPair(questUnseen, questSeen);
    ClearSeenPair(questUnseenHigh, questSeenHigh);
    ClearSeenPair(accessoryUnseen, accessorySeen);
    ClearSeenPair(marks10Unseen, marks10Seen);
}

void CGameSaveData::MarkNewQuestsUnseen() {
    // Bit b stands for quest 100 + b. A quest is marked only if it has neither bit, so one already
    // seen does not come back as new.
    for (std::uint32_t b = 0; b < 50; ++b)
        if (!TestSaveBit(questSeenHigh, b, 50) && !TestSaveBit(questUnseenHigh, b, 50)) SetSaveBit(questUnseenHigh, b, 50);
}

void CGameSaveData::MarkMailRead(MailEntry& entry) {
    entry.state = 1;
    // An entry with a negative mailId is still marked read itself but has no bit in the set.
    if (entry.mailId >= 0) SetSaveBit(mailRead, static_cast<std::uint32_t>(entry.mailId), 200);
}

CBagSaveData* CGameSaveData::PickItemBag(std::int32_t itemId) {
    const CItemFixData* item = SaveItemRecord(itemId);
    if (item == nullptr) return nullptr;
    return item->bag > 0 ? static_cast<CBagSaveData*>(&importantBag) : &materialBag;
}

std::int32_t CGameSaveData::AddBagItem(const CBagItem& item) {
    // Relies on the equipment kinds not exceeding kAccessory. Those are passed on as whole items;
    // other kinds pass on just id and count.
    if (item.kind <= CBagItem::kAccessory) return equipmentBag.AddEquipment(item);
    return AddItemById(item.id, item.count);
}

std::int32_t CGameSaveData::AddItemById(std::int32_t itemId, std::int32_t count) {
    CBagSaveData* bag = PickItemBag(itemId);
    return bag != nullptr ? bag->AddItem(itemId, count) : -1;
}

bool CGameSaveData::RemoveItemById(std::int32_t itemId, std::int32_t count) {
    CBagSaveData* bag = PickItemBag(itemId);
    if (bag == nullptr) return false;
    const std::int32_t index = bag->FindItemIndex(itemId);
    if (index >= 0) bag->RemoveCount(index, count);
    // True means the id maps to a bag, not that something was removed: an item the bag does not
    // hold gives true as well.
    return true;
}

std::int32_t CGameSaveData::AddWeaponById(std::uint32_t id) {
    // The id is unsigned, so a negative number passed in turns large and gets -1; up to 199 it
    // fits the 16-bit cast.
    return id <= 199 ? equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kWeapon, static_cast<std::int16_t>(id), 1)) : -1;
}

std::int32_t CGameSaveData::AddGuardById(std::uint32_t id) {
    return id <= 49 ? equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kGuard, static_cast<std::int16_t>(id), 1)) : -1;
}

std::int32_t CGameSaveData::AddAccessoryById(std::uint32_t id) {
    return id <= 99 ? equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kAccessory, static_cast<std::int16_t>(id), 1)) : -1;
}

void CGameSaveData::DiscardEquipmentEntry(std::int32_t index) {
    if (index >= 999) return;
    // The bag's current mode decides; a mode outside the three tested below changes nothing.
    const std::uint32_t mode = equipmentBag.GetMode();
    if (mode == CBagSaveData::kMaterial || mode == CBagSaveData::kImportant) {
        equipmentBag.RemoveItemCount(index, 1);
    } else if (mode == CBagSaveData::kEquipment && index >= 0 &&
               static_cast<std::uint32_t>(index) < equipmentBag.GetCapacity()) {
        equipmentBag.GetEntry(index)->Clear();
    }
}

bool CGameSaveData::JoinCharacter(std::uint32_t familyId) {
    const std::int32_t index = FamilyIdToCharacterIndex(familyId);
    const CAllFamilyData* families = CAllFamilyData::GetInstance();
    const CFamilyData* family = families != nullptr ? families->GetById(static_cast<std::int32_t>(familyId)) : nullptr;
    // Every refusal happens before the first write, and the index is tested ahead of its use in
    // characters.
    if (index < 0 || index > 15 || characters[index].joined != 0 || family == nullptr) return false;
    CCharacterRecord& r = characters[index];
    r.joined = 1;
    const std::int16_t start = static_cast<std::int16_t>(family->GetStartLevel());
    // A carried-over game keeps the level and skills its characters have. Index 12 is the
    // exception: with a start level of 20 it is raised from 15, but left alone at 25.
    if (carriedOver == 0 || (index == 12 && r.level < start)) {
        r.SetLevel(start);
        r.InitSkills();
    }
    r.EquipDefaults(static_cast<std::int32_t>(familyId));
    // With a full party the character still joins, on the roster alone.
    if (!party.IsFull()) party.AddMember(static_cast<std::uint32_t>(index));
    party.AddToRoster(static_cast<std::uint32_t>(index));
    return true;
}

bool CGameSaveData::LeaveCharacter(std::uint32_t familyId) {
    const std::int32_t index = FamilyIdToCharacterIndex(familyId);
    if (index < 0 || index > 15 || characters[index].joined == 0) return false;
    const std::int32_t rosterAt = party.FindRosterIndex(index);
    if (rosterAt >= 0) party.RemoveRosterEntry(rosterAt);
    const std::int32_t pos = party.FindMember(index);
    if (pos >= 0) party.RemoveMemberAt(pos);
    CCharacterRecord& r = characters[index];
    // The default weapons come after UnequipAll, which would otherwise strip them again. The
    // roster and party entries are already gone by now, and either may have been absent.
    r.UnequipAll();
    r.ReequipDefaultWeapon(static_cast<std::int32_t>(familyId), 0);
    r.ReequipDefaultWeapon(static_cast<std::int32_t>(familyId), 1);
    r.joined = 0;
    return true;
}

bool CGameSaveData::RejoinCharacter(std::uint32_t familyId) {
    const std::int32_t index = FamilyIdToCharacterIndex(familyId);
    if (index < 0 || index > 15 || characters[index].joined != 0) return false;
    // Unlike JoinCharacter, this sets no level, equips nothing and gives no party position.
    characters[index].joined = 1;
    party.AddToRoster(static_cast<std::uint32_t>(index));
    return true;
}

std::int32_t CGameSaveData::CountJoined() const {
    std::int32_t n = 0;
    for (const CCharacterRecord& r : characters) n += r.joined != 0 ? 1 : 0;
    return n;
}

bool CGameSaveData::IsOtherProtagonistActive(std::uint32_t index) const {
    const std::uint32_t other = protagonistChoice == 0 ? 1 : 0;
    // Read signed, so the new-game 0xFF is -1 and matches neither stage.
    const std::int8_t stage = static_cast<std::int8_t>(headBytes6196[6]);
    return index == other && characters[other].joined == 0 && (stage == 7 || stage == 8);
}

bool CGameSaveData::IsCharacterPresent(std::uint32_t index) const {
    return index < static_cast<std::uint32_t>(kCharacters) && (characters[index].joined != 0 || IsOtherProtagonistActive(index));
}

void CGameSaveData::AddExpToParty(std::int32_t amount) {
    for (std::int32_t pos = 0; pos < CPartyFormation::kPositions; ++pos) {
        const std::int32_t index = party.GetMember(pos);
        // Each joined member gets the whole amount; it is not divided among them.
        if (index >= 0 && characters[index].joined != 0) characters[index].AddExp(amount);
    }
}
