// The battle frame's end-sequence slots: the victory line, the drops gathered and the
// reward items collected, the two save-data passes (the start snapshot and the results),
// the story's messages after the result, and the scene's music and voices.
#include "game/app/BattleMainFrame.h"

#include "game/app/movie/MovieCallers.h"
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/ActorSpawning.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/RewardManager.h"
#include "game/data/TextLanguage.h"
#include "game/sound/BGMManager.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SituVoiceManager.h"
#include "game/sound/SoundPlay.h"
#include "game/sound/VoicePlay.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleCaption.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "sound/MusicRequests.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"

namespace {

constexpr float kSceneMusicVolume = 0.4975f;
constexpr std::int32_t kVictoryFanfare = 40;
constexpr std::int32_t kStoryMessageMusic = 42;
constexpr std::uint32_t kVictoryVoice = 17;
constexpr std::uint32_t kStoryMessageTable = 3;
// The scene and victory music ids a scenario can name.
constexpr std::int32_t kLastSceneMusic = 239;

// The first row of the four victory lines of a family member's type; -1 for a type
// without lines.
std::int32_t VictoryLineBase(std::uint32_t type) {
    switch (type) {
    case 0: return 3155;
    case 2: return 3171;
    case 3: return 3175;
    case 4: return 3179;
    case 5: return 3183;
    case 6: return 3187;
    case 7: return 3191;
    case 8: return 3203;
    case 9: return 3199;
    case 11: return 3159;
    case 12: return 3163;
    case 13: return 3167;
    case 43: return 3195;
    default: return -1;
    }
}

bool IsSpecialMusicPlayingOrComing() {
    CBGMManager* music = GetBGMManager();
    return music != nullptr && (IsSpecialBGM(music->GetCurrentId()) || IsSpecialBGM(music->GetTargetId()));
}

const CBtlSnFixData* ScenarioRecord(std::int32_t id) {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* record = table != nullptr && id >= 0 && id < 500 ? table->GetById(id) : nullptr;
    return record != nullptr && record->id >= 0 && record->id < 500 ? record : nullptr;
}

} // namespace

bool CBattleMainFrame::OnEndAndSoundCall(EBattleCall call, const SBattleCallArgs& args) {
    switch (call) {
    case EBattleCall::kAnnounceVictory: AnnounceVictory(); return true;
    case EBattleCall::kTakeStartSnapshot: TakeStartSnapshot(); return true;
    case EBattleCall::kRecordBattleResult: RecordBattleResult(args.number); return true;
    case EBattleCall::kShowStoryMessage: ShowStoryMessage(); return true;
    // The number is the music, or -1 for the scenario's own victory music.
    case EBattleCall::kRequestBgm: {
        if (args.number >= 0) {
            const bool story = args.number == kStoryMessageMusic;
            RequestBGM(static_cast<std::uint32_t>(args.number), kSceneMusicVolume, !story, false, story, nullptr);
        } else if (const CBtlSnFixData* record = ScenarioRecord(m_setup.scenarioId);
                   record != nullptr && record->endMusic >= 0 && record->endMusic <= kLastSceneMusic) {
            RequestBGM(static_cast<std::uint32_t>(record->endMusic), kSceneMusicVolume, true, false, false, nullptr);
        }
        return true;
    }
    // The won battle's reward items once no thrown drop flies; then the drops go.
    case EBattleCall::kCollectRewards:
        if (CRewardManager* rewards = CRewardManager::GetInstance()) rewards->CollectItems();
        return true;
    case EBattleCall::kRemoveItemActors: RemoveItemActors(); return true;
    case EBattleCall::kStopBgm: StopBGM(static_cast<std::uint32_t>(args.number < 0 ? 0 : args.number)); return true;
    case EBattleCall::kStopAllVoices: StopVoice(); return true;
    // A queued movie of the movie-queue state, played to its end on this thread.
    case EBattleCall::kPlayMovie:
        if (args.number >= 0) (void)PlayEventMovie(static_cast<std::uint32_t>(args.number));
        return true;
    // A pause taken from the battle.
    case EBattleCall::kDecideSound: (void)PlayDecideSE(); return true;
    // The battle sound manager keeps the scene's music and stands still while paused.
    case EBattleCall::kSceneBgm:
        if (CBattleSoundManager* sound = GetBattleSoundManager(); sound != nullptr && args.number >= 0 && args.number <= kLastSceneMusic)
            sound->SetBattleBGM(static_cast<std::uint32_t>(args.number));
        return true;
    case EBattleCall::kSoundPause:
        if (CBattleSoundManager* sound = GetBattleSoundManager()) sound->Stop();
        return true;
    case EBattleCall::kSoundResume:
        if (CBattleSoundManager* sound = GetBattleSoundManager()) sound->Resume();
        return true;
    default: return false;
    }
}

bool CBattleMainFrame::AnswerEndQuery(EBattleQuery query, bool* answer) const {
    switch (query) {
    // The messages the paragraphs and scripts post are the headline strip.
    case EBattleQuery::kMessagePartBusy: {
        const CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
        if (panel == nullptr) return false;
        *answer = panel->headlineState != 0;
        return true;
    }
    case EBattleQuery::kSpecialBgm:
        if (GetBGMManager() == nullptr) return false;
        *answer = IsSpecialMusicPlayingOrComing();
        return true;
    case EBattleQuery::kTargetBgmIsVictory:
        if (GetBGMManager() == nullptr) return false;
        *answer = GetTargetBGMId() == static_cast<std::uint32_t>(kVictoryFanfare);
        return true;
    case EBattleQuery::kItemActorsBusy: *answer = IsAnyItemActorFlagged(); return true;
    case EBattleQuery::kVoicePlaying: *answer = IsAnyVoicePlaying(); return true;
    case EBattleQuery::kStoryMessagesQueued: {
        CStoryAdvanceMgr* story = CStoryAdvanceMgr::GetInstance();
        *answer = story != nullptr && story->Notifications().GetCount() != 0;
        return true;
    }
    default: return false;
    }
}

// The first player's family member says one of four victory lines, written out on the
// caption in the languages whose lines are spoken in another tongue.
void CBattleMainFrame::AnnounceVictory() {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattlePlayer* player = players != nullptr ? players->GetPlayer(0) : nullptr;
    const CArmy* unit = player != nullptr ? player->GetUnit() : nullptr;
    if (unit == nullptr || !unit->IsFamily()) return;
    const std::uint32_t line = static_cast<std::uint32_t>(RandomInt(4));
    const std::uint32_t type = unit->GetKey().id;
    if (CSituVoiceManager* voices = CSituVoiceManager::GetInstance())
        voices->RequestSituationVoice(kVictoryVoice + line, type, unit->GetSlot(), false);
    const std::int32_t base = VictoryLineBase(type);
    if (base < 0 || !IsLatinScriptLanguage()) return;
    if (CBattleCaption* caption = CBattle2D::GetCaption()) caption->Show(static_cast<std::uint32_t>(base) + line);
}

// The battle's start figures, which the camp's result pages count the gains from: every
// present character's experience and skill points (the others stay marked absent),
// the gold and the medals. A scene without combat leaves the last battle's record.
void CBattleMainFrame::TakeStartSnapshot() {
    CGameSaveData* save = GetCurrentGameData();
    if (IsCamp() || save == nullptr) return;
    CWorldProgress& progress = save->worldProgress;
    progress.Reset();
    CWorldSnapshot& start = progress.snapshots[0];
    start.gold = save->GetGold();
    start.medals = static_cast<std::int32_t>(save->GetMedals());
    for (std::int32_t index = 0; index < CGameSaveData::kCharacters; ++index) {
        const CCharacterRecord* character = save->GetCharacter(index);
        if (character == nullptr || !save->IsCharacterPresent(static_cast<std::uint32_t>(index))) continue;
        start.experience[index] = character->experience;
        start.skillPoints[index] = static_cast<std::uint16_t>(character->skillPoints);
    }
}

namespace {

// A main story scenario (type 0) whose battle was won is cleared. The story manager
// keeps the states of the other scenarios it is told of but refuses type-0 rows, which
// also name the scenes fought without combat: the frame, which knows the scenario was
// fought here as a battle (not the camp), stores the main scenario's cleared state
// itself, so the next main scenario is the one the story and the world map offer.
void MarkMainScenarioCleared(std::int32_t scenario, std::int32_t outcome, bool camp) {
    const CBtlSnFixData* row = ScenarioRecord(scenario);
    CGameSaveData* save = GetCurrentGameData();
    if (row == nullptr || save == nullptr || camp || outcome != 0 || row->type != 0) return;
    save->SetScenarioState(scenario, 3);
}

} // namespace

// Once, as the end state writes the results: the first player's gains go into the save
// data, and the story hears how the scenario ended (it keeps a cleared battle's state,
// which the battle end's next-scenario choice and automatic save then read). The
// after-battle event that follows moves the story lines that wait on a scenario's
// cleared state: such a condition is only looked at when an event arrives.
void CBattleMainFrame::RecordBattleResult(std::int32_t outcome) {
    const std::int32_t scenario = m_setup.scenarioId;
    if (ScenarioRecord(scenario) == nullptr) return;
    CPlayerManager* players = CPlayerManager::GetInstance();
    CBattlePlayer* player = players != nullptr ? players->GetPlayer(0) : nullptr;
    CBattleEnv* env = CBattleEnv::GetInstance();
    // The battle was fought under the story's own scenario: the commit reads its gains
    // from the environment.
    if (!IsCamp() && player != nullptr && env != nullptr) player->CommitToSaveData();
    const bool cleared = outcome == 0 || IsCamp();
    MarkMainScenarioCleared(scenario, outcome, IsCamp());
    if (CStoryAdvanceMgr* story = CStoryAdvanceMgr::GetInstance()) {
        story->SetScenarioResult(static_cast<std::uint32_t>(scenario), cleared);
        story->PostAfterBattle();
    }
    const CGameSaveData* save = GetCurrentGameData();
    LogPrintf(GetLog(), "Battle Frame : scenario %d recorded with result %d, saved state %d, %d gold and %u experience won\n",
              scenario, outcome, save != nullptr ? save->GetScenarioState(static_cast<std::uint32_t>(scenario)) : -1,
              player != nullptr ? player->GetOwnGold() : 0, player != nullptr ? player->GetTotalExperience() : 0u);
}

// The oldest queued story message in the scene's message window, which the player may
// close at once (the window's close-allowed byte stands for the wait on the message
// music).
void CBattleMainFrame::ShowStoryMessage() {
    CStoryAdvanceMgr* story = CStoryAdvanceMgr::GetInstance();
    if (story == nullptr) return;
    const std::int32_t id = story->Notifications().PopOldest();
    if (id < 0) return;
    const char* text = GameTextSet().GetExtraText(kStoryMessageTable, id);
    CTalkWindow& window = m_scene.GetMessageWindow();
    window.Reset();
    window.ShowMessage(-1, text != nullptr ? text : "", 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1.0f, 0, 31.0f, 0, 0);
}
