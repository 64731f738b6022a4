/*
 * Keeps the player's game blocks and decides which one the rest of the game works on. Loading
 * copies a stored slot into m_working, play changes that copy, and saving copies it back.
 * Temporary play changes m_alternate instead, from which only the play record and the options
 * return to m_working. The choice follows from m_currentSlot and m_temporary, so a change to
 * either needs a Publish before further work on the current block. The save image holds the stored
 * slots but neither of these two blocks, so progress reaches it only through SaveSlot or
 * SaveExtraSlot.
 */
#include "game/data/SaveDataManager.h"

#include "game/data/Archive.h"
#include "game/data/DlcMgr.h"
#include "game/data/DownloadContentSync.h"
#include "game/data/ItemFixData.h"
#include "game/data/StoryAdvanceData.h"
#include "game/data/StoryAdvanceHooks.h"
#include "game/main/Main.h"
#include "sound/SoundVolumes.h"
#include "source/system/LogFile.h"

namespace {

// While this is null, InNonCombatScene answers false and temporary mode can be switched freely.
BattleSceneTypeQuery g_battleSceneTypeQuery = nullptr;

} // namespace

void SetBattleSceneTypeQuery(BattleSceneTypeQuery query) { g_battleSceneTypeQuery = query; }

CGameOptions* GetOptionSettings() {
    CSaveDataManager* m = CSaveDataManager::GetInstance();
    return m != nullptr ? m->GetOptionSettings() : nullptr;
}

bool IsSaveSlotActive() {
    const CSaveDataManager* m = CSaveDataManager::GetInstance();
    return m != nullptr && m->IsSaveSlotActive();
}

void ApplySoundVolumes() {
    const CGameOptions* options = GetOptionSettings();
    if (options == nullptr) return;
    // The record keeps music, special music, effects, voices (bytes 27..30); the sound
    // side keeps music, effects, voices, special music.
    const std::int32_t volumes[kSoundVolumeCount] = {options->GetSoundVolume(0), options->GetSoundVolume(2),
                                                     options->GetSoundVolume(3), options->GetSoundVolume(1)};
    SetSoundVolumes(volumes);
}

CSaveDataManager::CSaveDataManager() { m_options.SetDefaults(); }

// The published pointer is cleared only when it names one of this object's own blocks, which are
// about to go; a block published by someone else stays current.
CSaveDataManager::~CSaveDataManager() {
    const CGameSaveData* current = GetCurrentGameData();
    if (current == &m_working || current == &m_alternate) SetCurrentGameData(nullptr);
}

void CSaveDataManager::Publish() { SetCurrentGameData(GetCurrent()); }

void CSaveDataManager::Reset() {
    m_version = kVersion;
    // Block operations reach the current block: make it one of ours first.
    m_currentSlot = -1;
    // Publish reads both the slot and this flag, so both must be set before it; the alternate
    // block is then current.
    m_temporary = false;
    Publish();
    for (CGameSaveData& b : m_blocks) b.Reset();
    for (std::uint8_t& b : m_reserved) b = 0;
    m_reservedByte = 0;
    m_working.Reset();
    m_alternate.Reset();
    m_options.SetDefaults();
}

CGameSaveData* CSaveDataManager::GetCurrent() { return IsSaveSlotActive() && !m_temporary ? &m_working : &m_alternate; }

// During temporary play this gives the alternate block's options, so a change made there lasts
// only because EndTemporary copies them back.
CGameOptions* CSaveDataManager::GetOptionSettings() { return IsSaveSlotActive() ? &GetCurrent()->options : &m_options; }

CGameSaveData* CSaveDataManager::GetSlotOrTemporaryData(std::uint32_t slot) {
    return slot >= kSlots || m_temporary ? &m_alternate : &m_blocks[slot];
}

bool CSaveDataManager::LoadSlot(std::uint32_t slot, bool takeOptions) {
    if (slot >= kSlots) return false;
    // Leaving temporary mode without committing: the alternate block's stale play
    // record and options must not overwrite the slot just loaded.
    if (m_temporary) {
        m_alternate.Reset();
        m_temporary = false;
    }
    // The slot is copied, not referenced: play leaves the stored block alone until SaveSlot writes
    // it back.
    m_working = m_blocks[slot];
    m_currentSlot = static_cast<std::int32_t>(slot);
    Publish();
    // Nothing refuses a stored block; a damaged one is only reported.
    if (!m_working.IsValid()) LogPrintf(GetLog(), "Save slot %u fails its checks\n", slot);
    // This works on the current block, so it has to follow Publish.
    ApplyDownloadContent();
    // The options chosen before a slot was current replace the stored ones here; the copy must be
    // taken before the next line clears it, and the volumes are applied after both.
    if (takeOptions) GetCurrent()->options = m_options;
    m_options.SetDefaults();
    ApplySoundVolumes();
    if (CMain* main = CMain::Instance()) main->ResetTimerBase();
    RepairStoryProgress();
    return true;
}

bool CSaveDataManager::ApplyDownloadContent() {
    DlcMgr& manager = DlcMgr::Instance();
    manager.FlagAllUnseen();
    // Each result is kept in its own variable so that a failing step does not short-circuit the
    // ones after it.
    const bool costumes = SyncDownloadCostumes(manager);
    const bool weapons = SyncDownloadWeapons(manager);
    const bool items = SyncDownloadItems(manager);
    return costumes && weapons && items;
}

// An entry is in place when it is in use under its own index and its successor is not
// a copy of it; any other entry the story script knows is worked out again.
void CSaveDataManager::RepairStoryProgress() {
    if (!CanReevaluateStoryEntries()) return;
    const CAllStoryAdvanceData* table = CAllStoryAdvanceData::GetInstance();
    const CStoryAdvanceData* story = table ? table->GetById(0) : nullptr;
    // The loop stops at 254 because each entry is compared with its successor; 255 serves only as
    // a successor. If entries 5 and 6 both hold index 5, entry 5 is reset as duplicated, then
    // entry 6 because 5 is not its own index.
    for (std::int32_t i = 0; i < 255; ++i) {
        StoryProgressEntry& entry = m_working.storyProgress[i];
        const std::int32_t a = entry.ownIndex;
        const std::int32_t b = m_working.storyProgress[i + 1].ownIndex;
        if (a >= 0 && a == i && a != b) continue;
        if (a >= 0) entry.Reset();
        if (!story) continue;
        // One step of the group is enough to show that the script knows the entry, so the search
        // ends at the first.
        for (const CStoryStep& step : story->steps) {
            if (step.group == i) {
                ReevaluateStoryEntry(static_cast<std::uint32_t>(i));
                break;
            }
        }
    }
}

void CSaveDataManager::StampWorkingForSave() {
    m_working.playRecord.StampSaveTime();
    if (CMain::Instance() != nullptr) m_working.playRecord.AddPlayTime();
    // The time base was just reset: the play record that ends temporary mode must carry
    // the time counted here, or it is lost, and the slot list shows the live record.
    if (m_temporary) {
        CPlayRecord& live = m_alternate.playRecord;
        const CPlayRecord& saved = m_working.playRecord;
        live.playSeconds = saved.playSeconds;
        live.saveYear = saved.saveYear;
        live.saveMonth = saved.saveMonth;
        live.saveDay = saved.saveDay;
        live.saveHour = saved.saveHour;
        live.saveMinute = saved.saveMinute;
        live.saveSecond = saved.saveSecond;
    }
}

bool CSaveDataManager::SaveSlot(std::uint32_t slot) {
    // Slot 10 is refused here; only SaveExtraSlot writes it.
    if (slot > 9) return false;
    StampWorkingForSave();
    // The working block is stored even in temporary mode, so what temporary play changed in the
    // alternate block stays out of the save.
    m_blocks[slot] = m_working;
    m_currentSlot = static_cast<std::int32_t>(slot);
    Publish();
    return true;
}

// Unlike SaveSlot, this leaves the current slot as it was, so play goes on in the same slot.
bool CSaveDataManager::SaveExtraSlot() {
    StampWorkingForSave();
    m_blocks[kExtraSlot] = m_working;
    return true;
}

bool CSaveDataManager::CloseCurrentSlot() {
    if (!IsSaveSlotActive()) return false;
    m_currentSlot = -1;
    m_temporary = false;
    // The alternate block is made current before the resets, for the same reason as in Reset.
    Publish();
    m_working.Reset();
    m_alternate.Reset();
    m_options.SetDefaults();
    ApplySoundVolumes();
    return true;
}

void CSaveDataManager::CreateNewGameData(bool secondChosen, bool restart) {
    CGameSaveData* block = GetCurrent();
    // A copy by value, since the reset or carry-over below works on the very block that holds the
    // options.
    const CGameOptions options = block->options;
    if (restart)
        block->StartCarryOver();
    else
        block->Reset();
    RepairStoryProgress();
    block->options = options;
    block->protagonistChoice = secondChosen ? 1 : 0;
    block->JoinCharacter(secondChosen ? 11u : 0u);
    if (CanReevaluateStoryEntries())
        for (std::uint32_t i = 0; i < 256; ++i)
            if (!block->storyProgress[i].IsInUse()) ReevaluateStoryEntry(i);
    block->SetScenarioState(2, 1);
    block->currentScenario = 2;
    // The progress stage (byte 6202) of a new adventure's start; a reset game has none.
    block->headBytes6196[6] = 0;
}

// Only the answer 0 counts: with no query set, or with -1 for no battle environment, the mode may
// change.
bool CSaveDataManager::InNonCombatScene() const { return g_battleSceneTypeQuery != nullptr && g_battleSceneTypeQuery() == 0; }

// Everything else that temporary play changed is dropped with the reset. Publish comes first so
// that the alternate block is no longer the current one when it is cleared.
void CSaveDataManager::EndTemporary() {
    m_working.playRecord = m_alternate.playRecord;
    m_working.options = m_alternate.options;
    m_temporary = false;
    Publish();
    m_alternate.Reset();
}

void CSaveDataManager::SetTemporaryGameData(bool on) {
    // Asking for the mode already in force must do nothing: a second start would overwrite the
    // temporary changes with m_working, and an end without a start would copy an unrelated play
    // record over the real one.
    if (InNonCombatScene() || on == m_temporary) return;
    if (on) {
        m_alternate = m_working;
        m_temporary = true;
        Publish();
    } else {
        EndTemporary();
    }
}

// Starts temporary play afresh from m_working. The play record and options survive, because ending
// the mode writes them to m_working before it is copied again.
void CSaveDataManager::RenewTemporaryGameData() {
    if (InNonCombatScene() || !m_temporary) return;
    EndTemporary();
    SetTemporaryGameData(true);
}

// The order of these calls is the image layout after the four version bytes, and it serves both
// reading and writing.
void CSaveDataManager::SerializeSaveBody(CArchive& ar) {
    for (CGameSaveData& b : m_blocks) b.Serialize(ar);
    SerializeFields(ar, m_currentSlot, m_reserved, m_reservedByte);
}

bool CSaveDataManager::WriteSaveImage(std::uint8_t* buffer, std::uint32_t size) {
    if (buffer == nullptr || size < kImageSize) return false;
    m_version = kVersion;
    CArchive ar;
    if (!ar.Open(ArchiveMode::Write, size, buffer)) return false;
    Serialize(ar, m_version);
    SerializeSaveBody(ar);
    // The position check catches a layout whose length no longer agrees with kImageSize, even when
    // the buffer was larger.
    return !ar.HasError() && ar.Tell() == kImageSize;
}

bool CSaveDataManager::ReadSaveImage(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t mode) {
    if (mode != 0 || buffer == nullptr || size < kImageSize) return false;
    CArchive ar;
    // Opened with the image size rather than the buffer's, so bytes after the image are ignored.
    if (!ar.Open(ArchiveMode::Read, kImageSize, const_cast<std::uint8_t*>(buffer))) return false;
    std::uint32_t version = 0;
    Serialize(ar, version);
    m_version = version;
    // An equal or older version goes on and is read with the same layout.
    if (version > kVersion) return false;
    SerializeSaveBody(ar);
    // The slot index has just come from the image, so the current block may be a different one
    // now. The working block is not filled here; that takes LoadSlot.
    Publish();
    return !ar.HasError();
}

bool LearnRecipe(std::int32_t recipeId) {
    const CAllHermeticRecipeFixData* recipes = CAllHermeticRecipeFixData::GetInstance();
    CGameSaveData* data = CSaveDataManager::GetInstance() != nullptr ? GetCurrentGameData() : nullptr;
    if (recipes == nullptr || data == nullptr || !recipes->Exists(recipeId) || recipes->GetById(recipeId) == nullptr)
        return false;
    // Each word holds 32 recipes: id 37 is bit 5 of word 1.
    data->recipeSet[recipeId / 32] |= 1u << (recipeId % 32);
    return true;
}

std::int32_t CountLearnedRecipes() {
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return 0;
    std::int32_t n = 0;
    for (std::uint32_t id = 0; id < 200; ++id) n += (data->recipeSet[id / 32] >> (id % 32)) & 1u;
    return n;
}
