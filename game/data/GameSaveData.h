#pragma once
// The complete state of one play-through: progress marks, character records, the
// three bags, mail, party, play record, the last battle, options, money and names.
// Fields are held in stored order; reserved bytes are kept and written back as read.
#include "game/data/BagSaveData.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameOptions.h"
#include "game/data/MailBox.h"
#include "game/data/PartyFormation.h"
#include "game/data/PlayRecord.h"
#include "game/data/QuestProgress.h"
#include "game/data/StoryProgressEntry.h"
#include "game/data/WorldProgress.h"

#include <cstdint>

class CArchive;
struct SBattleTally;
struct CRewardItem;

class CGameSaveData {
public:
    static constexpr std::int32_t kCharacters = 16;
    static constexpr std::int32_t kQuestSlots = 8;
    static constexpr std::int32_t kScenarios = 500;
    static constexpr std::uint32_t kMaxGold = 999999;
    static constexpr std::uint32_t kMaxMedals = 999;
    static constexpr std::uint32_t kStoredSize = 58384;
    // A stored name field; memory keeps one more zero byte so a field read without a
    // terminator still ends inside it.
    static constexpr std::uint32_t kNameBytes = 32;

    // Builds the sub-records; the owner runs Reset.
    CGameSaveData();

    // New game.
    void Reset();
    // The whole block in the archive's direction; names are filled in from the game
    // text for a game with joined characters (before writing, after reading).
    void Serialize(CArchive& ar);
    // Checks in order; false at the first failing one.
    bool IsValid() const;
    // A new game that keeps part of this one.
    void StartCarryOver();
    // Fills a freshly reset block from a finished one.
    void CarryOverFrom(const CGameSaveData& old);
    // Kept within 0..999,999; a negative amount adds.
    void SpendGold(std::int32_t amount);
    std::uint32_t GetGold() const { return gold; }
    std::uint32_t GetMedals() const { return medals; }
    // Saturating adds within 0..999,999 and 0..999.
    void AddGold(std::int32_t amount);
    void AddMedal(std::int32_t amount);
    // Bit i of the 200 recipe bits; false past them.
    bool IsRecipeKnown(std::int32_t recipe) const;
    // Flags 0..49, kept in the play record's spare bit pair; others read false and are
    // not written.
    bool GetContentFlag(std::int32_t flag) const;
    void SetContentFlag(std::int32_t flag, bool on);
    // The slot byte list: entry i read signed for i below the count, else 0xFFFFFFFF.
    // SetEntry ignores an index outside the twelve stored entries.
    std::uint32_t GetEntry(std::int32_t i) const;
    std::uint8_t GetEntryCount() const { return slotCount; }
    void SetEntry(std::int32_t i, std::int8_t value);
    const char* GetProtagonistNameA() const;
    const char* GetProtagonistNameB() const;
    void SetProtagonistNameA(const char* text);
    void SetProtagonistNameB(const char* text);
    void UpgradeSlotCount();
    void UpgradeValue();
    void SortSlotList();

    // Head: progress marks and counters.
    StoryProgressEntry storyProgress[256];
    CQuestProgress questProgress[kQuestSlots];
    std::uint8_t scenarioStates[kScenarios];
    std::uint8_t questStates[100];
    std::uint32_t mailRead[7];
    std::uint32_t mailUnseen[7];
    std::uint32_t mailSeen[7];
    std::uint32_t marks50Unseen[2];
    std::uint32_t marks50Seen[2];
    std::uint32_t scenarioUnseen[16];
    std::uint32_t scenarioSeen[16];
    std::uint32_t questUnseen[4];
    std::uint32_t questSeen[4];
    std::uint32_t accessoryUnseen[4];
    std::uint32_t accessorySeen[4];
    std::uint32_t flagWords3388[8]; // the story flags; word 0 bits 2..7 are the menus' feature bits
    std::uint32_t scenarioField4Set[2];
    std::uint32_t flagWords3428[8]; // word 0: progress bits (3: the world map was opened; 9, 10: town)
    std::uint32_t words3460[32];
    std::uint32_t words3588[500];
    std::uint32_t words5588[150];
    std::uint32_t currentScenario; // the scenario story mode continues with, -1 none
    std::uint32_t descriptionIndex;
    std::uint8_t headBytes6196[8]; // 1: high-water value (the shop level); 5, 6: progress bytes B, A (i8 -1 or 0..12); 7: the story completed
    std::uint32_t words6204[4];
    std::uint8_t bytes6220[4];
    std::uint32_t marks10Unseen[1];
    std::uint32_t marks10Seen[1]; // the recovery stones seen on the church's shelf
    std::uint32_t words6232[16]; // word 0: the camp's notice bits (first notices shown)
    std::uint32_t questUnseenHigh[2]; // quest ids 100..149
    std::uint32_t questSeenHigh[2];
    std::uint8_t questStatesHigh[52];
    // The world map: 50 location-opened bits, the per-battle notice-shown bits (the
    // mark and viewed sets are scenarioUnseen and scenarioSeen), the scenario flags
    // (bit 12 the preview and name-plate variant, bit 14 the battle-list tutorial), the
    // map-is-wide and map-is-tall flags (0/1) and the current location (0..49).
    std::uint32_t locationOpened[2];
    std::uint32_t battleNoticeShown[16];
    std::uint32_t scenarioFlags;
    std::int8_t mapWide;
    std::int8_t mapTall;
    std::int8_t currentLocation;
    std::uint8_t byte6443;
    std::uint8_t reserved6444[3856];

    // Body.
    CCharacterRecord characters[kCharacters];
    CMaterialBagSaveData materialBag;
    CImportantBagSaveData importantBag;
    CEquipmentBagSaveData equipmentBag;
    std::uint32_t itemSerialCounter;
    std::uint8_t reserved38596[8];
    CMailBox mailBox;
    CPartyFormation party;
    CPlayRecord playRecord;
    CWorldProgress worldProgress;
    std::uint32_t reserved56948;
    CGameOptions options;
    std::uint32_t recipeSet[7];
    std::uint32_t costumeSet[2];
    std::int8_t slotList[12];
    std::uint8_t reservedText[2][32];
    std::uint32_t gold;
    std::uint32_t medals;
    std::int16_t locationValue;
    std::uint8_t protagonistChoice;
    std::uint8_t slotCount;
    std::uint8_t upgradeValue;
    std::uint8_t carriedOver;
    char namesKorean[2][kNameBytes + 1];
    std::uint8_t dropRule;
    char namesChinese[2][kNameBytes + 1];
    char namesOther[2][kNameBytes + 1];
    // The music the camp plays, chosen at its music box; 240 or more (-1 when new) plays
    // scenario 0's own music.
    std::int16_t campMusic;
    std::uint8_t reserved57457[927];

    // Set once the last scenario is cleared.
    bool IsStoryComplete() const { return headBytes6196[7] != 0; }
    std::int32_t GetProtagonistFamilyId() const { return protagonistChoice != 0 ? 11 : 0; }
    // Null for an index outside 0..15.
    CCharacterRecord* GetCharacter(std::int32_t index);
    const CCharacterRecord* GetCharacter(std::int32_t index) const;
    bool HasCostume(std::int32_t id) const;
    void AddCostume(std::int32_t id);

    // Scenario and quest states.
    std::int32_t GetScenarioState(std::uint32_t id) const;
    // Scenarios of type 4 or 7 outside ids 250..399 never go down.
    void SetScenarioState(std::int32_t id, std::uint32_t state);
    std::int32_t GetQuestState(std::uint32_t questId) const;
    void SetQuestState(std::uint32_t questId, std::uint8_t state);
    void RaiseHighWater(std::uint8_t value);
    void CopyHighWater(const CGameSaveData& other);
    void ClearSeenMarks();
    void MarkNewQuestsUnseen();
    void MarkMailRead(MailEntry& entry);

    // Bags picked by item record.
    std::int32_t AddBagItem(const CBagItem& item);
    std::int32_t AddItemById(std::int32_t itemId, std::int32_t count);
    bool RemoveItemById(std::int32_t itemId, std::int32_t count);
    std::int32_t AddWeaponById(std::uint32_t id);
    std::int32_t AddGuardById(std::uint32_t id);
    std::int32_t AddAccessoryById(std::uint32_t id);
    // Index below 999 only: a stacking bag mode loses one piece, the equipment mode
    // clears the entry.
    void DiscardEquipmentEntry(std::int32_t index);

    // Characters and party.
    bool JoinCharacter(std::uint32_t familyId);
    bool LeaveCharacter(std::uint32_t familyId);
    bool RejoinCharacter(std::uint32_t familyId);
    std::int32_t CountJoined() const;
    bool IsOtherProtagonistActive(std::uint32_t index) const;
    // Joined, or the protagonist who was not chosen while that counts as present.
    bool IsCharacterPresent(std::uint32_t index) const;
    void AddExpToParty(std::int32_t amount);

private:
    CBagSaveData* PickItemBag(std::int32_t itemId);
    // The name pair of the text language in force.
    char (*CurrentNames())[kNameBytes + 1];
    const char (*CurrentNames() const)[kNameBytes + 1];
    void FillNamesFromText(bool onlyEmpty);
    // Every field that needs no table to its new-game value; counts from the parameter
    // blocks 0, the bags and skills as they stand.
    void ClearFields();
    void SerializeHead(CArchive& ar);
};

// The first i in 0..count-1 whose capacity-block word wordIndices[i] is at least value;
// -1 when none or count < 1.
std::int32_t FindUpgradeStep(std::int32_t value, const std::int32_t* wordIndices, std::int32_t count);

// The block in play; null when there is none. Fetched again at each use.
CGameSaveData* GetCurrentGameData();
// The save-data manager names its working block here (null: none).
void SetCurrentGameData(CGameSaveData* block);

// Quest slots of the current block.
CQuestProgress* GetQuestProgressSlot(std::int32_t slot);
bool InitRequirement(CQuestProgress::Requirement& r, std::uint32_t requirementId);
bool AcceptQuest(std::int32_t questId);
void MarkQuestAvailable(std::int32_t questId);
bool AbandonQuest(std::uint32_t slot);
bool RemoveSlot(std::int32_t slot);
std::int32_t CountQuestProgressSlots();
bool AreSlotsFull();
std::int32_t FindSlotOfQuest(std::int32_t questId);
bool CountRequirement(CQuestProgress::Requirement& r, const SBattleTally& tally);
bool MeasureRequirement(CQuestProgress::Requirement& r);
bool UpdateFromBattle(const SBattleTally& tally);
bool UpdateFromPossessions();
// Refused (false, nothing changed) when the quest sends a letter and the mailbox is
// full: the letter may carry a reward. The first form rolls the quest's reward table;
// the second grants exactly the caller's list (at most kMaxRewardResults), the one the
// caller has already tested for room.
bool CompleteQuest(std::int32_t slot);
bool CompleteQuest(std::int32_t slot, CRewardItem* rewards, std::uint32_t count);
bool ConsumeRequirement(std::uint32_t requirementId);
