#pragma once
// All of the player's save data in memory: eleven stored slots, the slot being played,
// the working block the game changes, the alternate block for temporary play and when
// no slot is current, and the options used while no slot is current. It turns the
// stored part into the save image and back; the save job owns the buffers.
#include "game/data/GameOptions.h"
#include "game/data/GameSaveData.h"
#include "game/main/Singleton.h"

#include <cstdint>

class CArchive;

class CSaveDataManager : public ISingleton<CSaveDataManager> {
public:
    static constexpr std::uint32_t kVersion = 0x15031903;
    static constexpr std::uint32_t kSlots = 11;
    static constexpr std::uint32_t kExtraSlot = 10;
    static constexpr std::uint32_t kReservedBytes = 127;
    static constexpr std::uint32_t kImageSize = 4 + kSlots * CGameSaveData::kStoredSize + 4 + kReservedBytes + 1;

    CSaveDataManager();
    ~CSaveDataManager() override;
    CSaveDataManager(const CSaveDataManager&) = delete;
    CSaveDataManager& operator=(const CSaveDataManager&) = delete;

    void Reset();

    // The working block while a slot is current and temporary mode is off; the
    // alternate block otherwise.
    CGameSaveData* GetCurrent();
    // The current block's options while a slot is current, the manager's copy otherwise.
    CGameOptions* GetOptionSettings();
    // For showing a slot: the stored block, or the alternate one for slot > 10 or in
    // temporary mode.
    CGameSaveData* GetSlotOrTemporaryData(std::uint32_t slot);

    // Slots are compared unsigned, so -1 is refused like any slot past the end.
    bool LoadSlot(std::uint32_t slot, bool takeOptions);
    bool SaveSlot(std::uint32_t slot);
    bool SaveExtraSlot();
    bool CloseCurrentSlot();
    // The current block becomes a new adventure: reset (with restart, keeping what a
    // restarted adventure carries over), fixed up as after a load, its options kept,
    // the chosen twin joined (family 11 when secondChosen, else 0), every story entry
    // not in use worked out, and scenario 2 open as the one to continue with.
    void CreateNewGameData(bool secondChosen, bool restart);
    // Marks every downloadable file unseen, then brings the current game data in line
    // with the content present; true when the three steps report true.
    bool ApplyDownloadContent();
    void SetTemporaryGameData(bool on);
    void RenewTemporaryGameData();

    // Both refuse a buffer shorter than the image. The writer zero-fills all of size
    // first; the reader refuses a newer version without touching the stored data.
    bool WriteSaveImage(std::uint8_t* buffer, std::uint32_t size);
    bool ReadSaveImage(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t mode);
    void SerializeSaveBody(CArchive& ar);

    std::uint32_t GetVersion() const { return m_version; }
    std::int32_t GetCurrentSlot() const { return m_currentSlot; }
    // A slot is being played (index 0..10); -1 and anything above 10 mean none.
    bool IsSaveSlotActive() const { return static_cast<std::uint32_t>(m_currentSlot) < kSlots; }
    bool IsTemporary() const { return m_temporary; }
    CGameSaveData& GetBlock(std::uint32_t slot) { return m_blocks[slot < kSlots ? slot : kExtraSlot]; }
    CGameSaveData& GetWorking() { return m_working; }
    CGameSaveData& GetAlternate() { return m_alternate; }
    CGameOptions& GetOptionsCopy() { return m_options; }

private:
    // Names the current block to everything that asks for it.
    void Publish();
    void StampWorkingForSave();
    void EndTemporary();
    bool InNonCombatScene() const;
    void RepairStoryProgress();

    std::uint32_t m_version = kVersion;
    CGameSaveData m_blocks[kSlots];
    std::int32_t m_currentSlot = -1;
    std::uint8_t m_reserved[kReservedBytes] = {};
    std::uint8_t m_reservedByte = 0;
    CGameSaveData m_working;
    CGameSaveData m_alternate;
    CGameOptions m_options{};
    bool m_temporary = false;
};

// The options in force; null without a save-data manager.
CGameOptions* GetOptionSettings();
// False without a save-data manager.
bool IsSaveSlotActive();

// Hands the four volumes of the options in force to the sound system.
void ApplySoundVolumes();

// Sets the recipe's bit in the current game data; false without the recipe table, a
// record of the id or a save-data manager.
bool LearnRecipe(std::int32_t recipeId);
// Learned recipes among ids 0..199 of the current game data.
std::int32_t CountLearnedRecipes();

// The battle environment's current scenario set-up type, or -1 without one. The battle
// layer answers it; temporary mode does not change inside a scene without combat (0).
using BattleSceneTypeQuery = std::int32_t (*)();
void SetBattleSceneTypeQuery(BattleSceneTypeQuery query);
