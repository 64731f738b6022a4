#include "game/battle/scene/EventScriptGameServices.h"

#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleStop.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/scene/BattleMain.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/battle/scene/GimmickPack.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/BattleFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/MusicFixData.h"
#include "game/data/NameText.h"
#include "game/data/PlayRecord.h"
#include "game/data/TalkFixData.h"
#include "game/data/TextLanguage.h"
#include "game/data/UnitKey.h"
#include "game/effect/EffectPlayInterface.h"
#include "game/effect/NormalEffectObject.h"
#include "game/main/BackReadScheduler.h"
#include "game/render/CameraManager.h"
#include "game/stage/StageManager.h"
#include "game/sound/BGMPlay.h"
#include "sound/MusicRequests.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundIds.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/query/ScreenCommands.h"
#include "game/ui/query/WorldMapShow.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "source/system/RealTimeUpdater.h"

#include <atomic>

namespace {

std::atomic<const SEventScriptMovieHooks*> g_movieHooks{nullptr};

// View 0 is the view the scripts stage their shots in.
constexpr std::uint32_t kScriptView = 0;

// Requests left to the neutral answers: the seen scripts, the answers and the scripts in
// use of the story progress and the remembered music (the game keeps none of those
// records), and the actor groups (the actors have no group links).
class CGameEventScriptServices final : public IEventScriptServices {
public:
    std::uint32_t GetFrameStep() const override { return ::GetFrameStep(); }
    // A script waits while the player's side is down; the story's town event, run with
    // an empty battle world, passes on battle flag 0, which its scenario step sets.
    bool IsPlayerSideReadyForEvent() const override { return IsPlayerSideIntact(); }
    // The world map's picture as an overlay, once the map has loaded it.
    bool ShowWorldMap() override {
        const SWorldMapQueryState* display = GetWorldMapShow();
        if (display == nullptr || display->openingEnabled == 0) return false;
        OpenWorldMap();
        return true;
    }
    bool HideWorldMap() override {
        if (GetWorldMapShow() == nullptr) return false;
        CloseWorldMap();
        return true;
    }
    std::uint32_t RandomInt(std::int32_t n) override { return ::RandomInt(n); }

    void RequestActorMotion(std::int32_t actor, std::int32_t motion) override { ::RequestActorMotion(actor, motion); }
    bool IsActorModelValid(std::int32_t actor) const override { return ::IsActorModelValid(actor); }
    void SetActorInputAngle(std::int32_t actor, float angle) override { ::SetActorInputAngle(actor, angle); }
    void SetActorLocation(std::int32_t actor, const Vector4& at, float yaw) override { ::SetActorLocation(actor, at, yaw); }
    void SetActorActionOption(std::int32_t actor, std::int32_t option) override { ::SetActorActionOption(actor, option); }
    bool GetActorJointPosition(std::int32_t actor, Vector4* out) const override {
        if (actor < 0) return false;
        ::GetActorJointPosition(actor, out);
        return true;
    }
    bool TestPlayerActionAttr(std::uint32_t player, std::int32_t code) const override {
        return ::TestPlayerActionAttr(player, code);
    }
    std::int32_t GetActorCurrentNodeId(std::int32_t actor) const override { return ::GetActorCurrentNodeId(actor); }
    // A restored named unit's actor rebuilds its model from the unit's type next frame.
    void MarkActorModelRefresh(std::int32_t actor) override { RefreshActorModel(actor); }
    // A script whose scene holds the players still turns the battle's input off and on
    // as the camp does: the action map, every action and the game stick together.
    void SetBattleInputEnabled(bool enabled) override { ::SetBattleInputEnabled(enabled); }

    // Script units take the guest slots 520..535; spawn kind 1 puts them on side 1.
    std::uint32_t SpawnUnit(std::uint32_t spawnKind, const Vector4& at, float direction, const CUnitKey& key) override {
        return SpawnGuestUnit(spawnKind == 1 ? 1 : 0, at, direction, key);
    }
    // An actor-less unit near a script's centre takes one from the battle's actor pool
    // where it stands, facing its way; an empty pool leaves it without.
    void SpawnCrowdActor(std::uint32_t slot) override {
        CBattle* battle = CBattle::GetInstance();
        CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance();
        const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
        if (actors == nullptr || unit == nullptr) return;
        bool failed = false;
        (void)actors->AttachActorToUnitSlot(slot, unit->GetPosition(), unit->GetDirection(), &failed);
    }
    void RemoveArmyUnit(std::uint32_t slot) override {
        CBattle* battle = CBattle::GetInstance();
        if (battle != nullptr && slot < CArmy::kNoSlot && battle->GetArmy(slot).IsActive()) {
            battle->GetArmy(slot).RemoveFromBattle();
        }
    }
    // The type the battle loaded for a family member or a monster, as the battle names
    // its keys (family kind 0, monsters as enemies).
    CUnitKey FindFamilyKey(std::int32_t id) const override {
        return id >= 0 && id < 100 ? CUnitKey::Make(static_cast<std::uint16_t>(id), CUnitKey::kFamilyMember) : CUnitKey{};
    }
    CUnitKey FindMonsterKey(std::int32_t id) const override {
        return id >= 0 && id < 200 ? CUnitKey::Make(static_cast<std::uint16_t>(id), CUnitKey::kEnemyMonster) : CUnitKey{};
    }

    void SetSpawnPointState(std::uint32_t point, std::uint32_t state) override {
        CBattle* battle = CBattle::GetInstance();
        if (S_SPAWN_POINT* record = battle != nullptr ? battle->GetSpawnPointRecord(point) : nullptr) {
            record->SetState(static_cast<std::int32_t>(state));
        }
    }
    bool HasGimmickPacks() const override { return CGimmickPack::Exists(); }
    void SetGimmickVector(std::uint32_t pack, const Vector4& vector) override {
        if (CGimmickPack* packs = CGimmickPack::GetInstance()) packs->SetGimmickVector(pack, vector);
    }
    void ApplyGimmickPack(std::uint32_t pack) override {
        if (CGimmickPack* packs = CGimmickPack::GetInstance()) (void)packs->ApplyPack(pack);
    }
    bool GetGimmickPosition(std::uint32_t pack, Vector4* out) const override {
        const CGimmickPack* packs = CGimmickPack::GetInstance();
        if (packs == nullptr) return false;
        *out = packs->GetGimmickPosition(pack);
        return true;
    }

    bool HasScreenFade() const override { return GetScreenFade() != nullptr; }
    void StartSubFade(std::uint32_t direction, float seconds, std::int32_t preset) override {
        if (CScreenFade* fade = GetScreenFade()) fade->StartSubFade(direction, seconds, preset);
    }
    void StartFadeFrames(std::uint32_t direction, float frames, std::int32_t preset) override {
        if (CScreenFade* fade = GetScreenFade()) fade->StartFadeFrames(direction, frames, preset);
    }
    bool IsFadeActiveA() const override { return GetScreenFade() != nullptr && GetScreenFade()->IsActiveA(); }
    bool IsFadeActiveB() const override { return GetScreenFade() != nullptr && GetScreenFade()->IsActiveB(); }
    float GetFadeRemainingA() const override { return GetScreenFade() != nullptr ? GetScreenFade()->GetRemainingA() : 0.0f; }
    float GetFadeRemainingB() const override { return GetScreenFade() != nullptr ? GetScreenFade()->GetRemainingB() : 0.0f; }

    std::uint32_t PlaySE(std::uint32_t category, std::uint32_t index) override {
        std::uint32_t handle = 0;
        const std::uint32_t id = SoundIdFromCategory({static_cast<std::int32_t>(category), static_cast<std::uint8_t>(index)});
        (void)::PlaySE(id, 0, &handle, 1.0f, 0.0f, 60, 1.0f);
        return handle;
    }
    std::uint32_t PlaySEAt(std::uint32_t category, std::uint32_t index, const Vector4& at) override {
        std::uint32_t handle = 0;
        const std::uint32_t id = SoundIdFromCategory({static_cast<std::int32_t>(category), static_cast<std::uint8_t>(index)});
        (void)::PlaySEAt(id, at, 0, nullptr, &handle, 1.0f, 60, 1.0f);
        return handle;
    }
    void StopSE(std::uint32_t handle) override { (void)::StopSE(handle); }
    void RequestBGM(std::uint32_t id, float volume, std::uint8_t a, std::uint8_t b, std::uint8_t c) override {
        ::RequestBGM(id, volume, a != 0, b != 0, c != 0, nullptr);
    }
    bool IsBGMPaused() const override { return ::IsBGMPaused(); }
    void PlayVoice(std::int32_t voiceId) override {
        if (voiceId >= 0) (void)BattleSoundPlayVoice(static_cast<std::uint32_t>(voiceId));
    }
    std::uint32_t GetTargetBGMId() const override { return ::GetTargetBGMId(); }

    // The scripts keep their effects by handle word (all ones when nothing played) and
    // stop each by its own word: an ended effect's word stops no later one. Pooled
    // effects play and are forgotten, without a scale of their own.
    bool IsPooledEffect(std::int32_t effectId) const override { return Effect::IsPooledEffect(effectId); }
    std::uint32_t PlayEffectAt(std::int32_t effectId, const Vector4& position) override {
        return PlayEffectScaled(effectId, position, 1.0f);
    }
    std::uint32_t PlayEffectScaled(std::int32_t effectId, const Vector4& position, float scale) override {
        const Effect::EffectHandle* handle = Effect::PlayEffectAt(effectId, position, scale, 0);
        return handle != nullptr ? Effect::HandleWord(handle) : 0xFFFFFFFFu;
    }
    void PlayPooledEffectAt(std::int32_t effectId, const Vector4& position) override {
        (void)Effect::PlayPooledEffectAt(effectId, position, nullptr, 1, 0);
    }
    void PlayPooledEffectScaled(std::int32_t effectId, const Vector4& position, float /*scale*/) override {
        PlayPooledEffectAt(effectId, position);
    }
    void StopEffect(std::uint32_t handle, std::uint8_t immediate) override {
        if (const Effect::CNormalEffectObject* instance = Effect::FindOwnEffect(handle))
            Effect::StopEffect(instance->GetHandle(), immediate == 0);
    }
    void SetRealTimeUpdaterRunning(bool on) override {
        if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) updater->SetBattleTimeRuns(on);
    }

    bool GetTalkRecord(std::int32_t kind, std::int32_t id, SEventTalkRecord* out) const override {
        const CTalkFixDataCommon* talk = kind >= 0 ? ::GetTalkRecord(static_cast<std::uint32_t>(kind), id) : nullptr;
        if (talk == nullptr) return false;
        out->speaker = talk->GetActiveSpeakerId();
        out->nextId = talk->GetNextTalkId();
        out->voiceId = talk->GetVoiceId();
        out->extraId = -1;
        return true;
    }
    const char* GetExtraText(std::int32_t kind, std::int32_t id) const override {
        return kind >= 0 ? GameTextSet().GetExtraText(static_cast<std::uint32_t>(kind), id) : "";
    }
    const char* GetGameText(std::int32_t row) const override { return GameTextSet().GetGameText(row); }

    // The scripts' messages are the HUD message panel's headline, as the paragraphs' are.
    bool HasMessagePanel() const override { return CBattle2D::GetMessagePanel() != nullptr; }
    void SetMessagePanelText(const char* text) override {
        if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->ShowHeadline(text != nullptr ? text : "");
    }
    bool IsMessagePanelIdle() const override {
        const CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
        return panel == nullptr || panel->headlineState == 0;
    }
    void ResetMessagePanel() override {
        if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->Reset();
    }
    // The scripts' marks are the mini-map's: fixed markers in its 16 area slots, flashes
    // in its ring of pings (both for 180 frames), taken only while the map is active.
    void SetMarker(std::uint32_t slot, float x, float z, std::uint32_t unitSlot) override {
        if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->SetAreaMarker(slot, x, z, unitSlot);
    }
    void AddFlashMarker(float x, float z, std::uint32_t unitSlot) override {
        if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->AddPing(x, z, unitSlot);
    }
    void ClearMarker(std::uint32_t slot) override {
        if (CBattleMiniMap* map = CBattle2D::GetMiniMap()) map->ClearAreaMarker(slot);
    }
    // The HUD's modal card, which the scripts wait on, is its title card: the name card,
    // or the scenario's picture card with the online notice panel after it.
    bool IsPopupShown() const override {
        const CTitleCard* card = CBattle2D::GetTitleCard();
        return card != nullptr && card->shown != 0;
    }
    void OpenPopupDialog() override {
        if (CTitleCard* card = CBattle2D::GetTitleCard()) card->ShowNameTitleCard();
    }
    void SetupPopupFromScenario() override {
        if (CTitleCard* card = CBattle2D::GetTitleCard()) (void)card->ShowScenarioTitleCard();
        if (COnlineNoticePanel* notice = CBattle2D::GetOnlineNoticePanel()) notice->Start();
    }

    bool SetParagraphValue(std::uint32_t entry, std::int32_t value) override {
        CParagraphManager* paragraphs = CParagraphManager::GetInstance();
        if (paragraphs == nullptr || entry >= CParagraphState::kValues) return false;
        paragraphs->GetState().valueTable[entry] = value;
        return true;
    }

    // Conditions through the battle's condition manager, on a unit of the battle.
    bool HasConditionManager() const override { return CArmyConditionMgr::GetInstance() != nullptr; }
    void AddCondition(std::uint32_t slot, std::int32_t conditionId) override {
        CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
        CBattle* battle = CBattle::GetInstance();
        CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
        if (conditions == nullptr || unit == nullptr) return;
        ConditionRequest request;
        request.conditionId = conditionId;
        (void)conditions->AddCondition(unit, request, nullptr, nullptr);
    }
    void RemoveCondition(std::uint32_t slot, std::int32_t conditionId) override {
        CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
        CBattle* battle = CBattle::GetInstance();
        CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
        if (conditions != nullptr && unit != nullptr) (void)conditions->RemoveConditionsById(unit, conditionId);
    }
    // The battle HUD's notice panel: a notice posted waits there until the pause shows it.
    void PostNotice(std::int32_t kind, std::int32_t id) override {
        if (CBattleNoticePanel* notices = CBattle2D::GetNoticePanel(); notices != nullptr && kind >= 0)
            notices->Enqueue(static_cast<std::uint32_t>(kind), id);
    }
    bool IsNoticeIdle() const override {
        const CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
        return notices == nullptr || (notices->shown == 0 && !notices->IsPending());
    }
    void StopBGM(std::uint32_t fadeMs) override { ::StopBGM(fadeMs); }
    void PauseBGM() override { ::PauseBGM(0); }
    void ResumeBGM() override { ::ResumeBGM(0); }
    // The music table's record by index: its signed first byte and its kind byte.
    bool GetMusicRecord(std::uint32_t index, std::int8_t* first, std::uint8_t* third) const override {
        const CAllBgmFixData* table = CAllBgmFixData::GetInstance();
        const CBgmFixData* record = table != nullptr ? table->GetByIndex(static_cast<std::int32_t>(index)) : nullptr;
        if (record == nullptr) return false;
        *first = record->id;
        *third = record->kind;
        return true;
    }
    std::int32_t GetScenarioMusic(std::int32_t scenario) const override {
        const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
        const CBtlSnFixData* record = table != nullptr && scenario >= 0 && scenario < 500 ? table->GetById(scenario) : nullptr;
        return record != nullptr ? record->music : -1;
    }
    // The camp's chosen music (-1 when none was chosen reads as 240 and up).
    bool GetGameMusicNumber(std::uint32_t* out) const override {
        const CGameSaveData* save = GetCurrentGameData();
        if (save == nullptr) return false;
        *out = static_cast<std::uint32_t>(static_cast<std::int32_t>(save->campMusic));
        return true;
    }
    bool GetMainCharacterByte(std::uint8_t* out) const override {
        const CGameSaveData* save = GetCurrentGameData();
        if (save == nullptr) return false;
        *out = save->protagonistChoice;
        return true;
    }

    // Script positions stand on the stage's heightfield (0 before a stage is loaded).
    float GetHeightfieldHeight(float x, float z) const override {
        const CStageManager* stage = CStageManager::GetInstance();
        return stage != nullptr ? stage->GetHeightfieldHeight(x, z) : 0.0f;
    }

    // View 0's camera modules: the flights from the camera-control table, the swing
    // around the player, the talk shot and the shakes.
    bool HasCameraManager() const override { return CCameraManager::Exists(); }
    std::int32_t GetCameraType() const override {
        const CCameraManager* camera = CCameraManager::Get();
        return camera != nullptr ? camera->GetCurrentType(kScriptView) : 0;
    }
    std::int32_t GetRequestedCameraType() const override {
        const CCameraManager* camera = CCameraManager::Get();
        return camera != nullptr ? camera->GetRequestedType(kScriptView) : -1;
    }
    void RequestCameraType(std::int32_t type, std::uint8_t keepView) override {
        if (CCameraManager* camera = CCameraManager::Get()) camera->WriteRequest(kScriptView, type, keepView);
    }
    // Anchor 1 is the eye points' base, anchor 2 the targets'; the preset colours the
    // flight's fades.
    void StartCameraPath(std::int32_t pathId, const Vector4& anchor1, const Vector4& anchor2, std::int32_t t1,
                         std::int32_t t2, std::int32_t preset, std::uint8_t flag) override {
        if (CCameraManager* camera = CCameraManager::Get())
            (void)camera->SetupFlyThroughFromData(kScriptView, pathId, anchor1, anchor2, t1, t2,
                                                  static_cast<std::uint32_t>(preset), flag);
    }
    void StartCameraTurnPath(std::int32_t time, float yaw) override {
        if (CCameraManager* camera = CCameraManager::Get())
            (void)camera->SetupScriptFlyThrough(kScriptView, static_cast<float>(time), &yaw);
    }
    bool IsFlyThroughDone() const override {
        const CCameraManager* camera = CCameraManager::Get();
        return camera == nullptr || camera->IsFlyThroughFinished(kScriptView);
    }
    void StartTalkCamera(float a, float b, std::uint8_t flag, std::uint8_t keepView) override {
        if (CCameraManager* camera = CCameraManager::Get()) camera->RequestTalkViewWithParams(kScriptView, a, b, flag, keepView);
    }
    // A closing byte starts the talk camera's own closing move; 0 ends the shot at once.
    void CloseTalkCamera(std::uint8_t closing) override {
        CCameraManager* camera = CCameraManager::Get();
        if (camera == nullptr || !camera->IsTalkView(kScriptView)) return;
        if (closing != 0) camera->FinishTalkView(kScriptView, 1);
        else camera->RequestNormalView(kScriptView, 1);
    }
    void Shake(std::int32_t type) override {
        if (CCameraManager* camera = CCameraManager::Get())
            camera->Shake(kScriptView, type, *camera->GetViewEye(kScriptView), 0.0f, 1);
    }
    bool IsCameraShaking() const override {
        const CCameraManager* camera = CCameraManager::Get();
        return camera != nullptr && camera->IsShaking(kScriptView);
    }

    void SetActorMotionFlag(std::int32_t actor, bool on) override { ::SetActorMotionFlag(actor, on); }

    // The portrait of a speaker: its actor record's message-window style.
    std::uint8_t GetSpeakerFace(std::int32_t speaker) const override {
        const CAllActorFixData* table = CAllActorFixData::GetInstance();
        const CActorFixData* record = table != nullptr ? table->GetById(speaker) : nullptr;
        return record != nullptr && record->id >= 0 && record->id <= 99 ? record->windowStyle : 255;
    }
    const char* GetFamilyName(std::int32_t id) const override { return ::GetFamilyName(id); }
    const char* GetMonsterName(std::int32_t id) const override {
        return id >= 0 && id < 200 ? ::GetMonsterName(id) : "";
    }
    bool IsLatinScriptLanguage() const override { return ::IsLatinScriptLanguage(); }

    // Movies: played by the program's player; what a skip passes over is marked in the
    // current game's play record.
    bool IsBackReadActive() const override { return CBackReadScheduler::IsActive(); }
    void PlayMovie(std::int32_t movie) override {
        const SEventScriptMovieHooks* hooks = g_movieHooks.load(std::memory_order_acquire);
        if (hooks != nullptr && hooks->playMovie != nullptr && movie >= 0) hooks->playMovie(static_cast<std::uint32_t>(movie));
    }
    void ApplyMovieAftermath(std::int32_t movie) override {
        const SEventScriptMovieHooks* hooks = g_movieHooks.load(std::memory_order_acquire);
        if (hooks != nullptr && hooks->applyMovieAftermath != nullptr && movie >= 0)
            hooks->applyMovieAftermath(static_cast<std::uint32_t>(movie));
    }
    void MarkMovieSeen(std::uint32_t movie) override {
        if (CPlayRecord* record = GetPlayRecordBlock()) record->SetMovieSeen(movie, true);
    }
    // Notices 0..49: the play record's shown-notice set, which the battle's notice
    // checks read.
    void MarkNoticeShown(std::uint32_t notice) override {
        CPlayRecord* record = GetPlayRecordBlock();
        if (record == nullptr || notice >= 50) return;
        record->words4968[notice / 32] |= 1u << (notice % 32);
    }
};

} // namespace

void SetEventScriptMovieHooks(const SEventScriptMovieHooks* hooks) { g_movieHooks.store(hooks, std::memory_order_release); }

IEventScriptServices& GetGameEventScriptServices() {
    static CGameEventScriptServices services;
    return services;
}
