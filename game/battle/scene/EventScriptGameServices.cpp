#include "game/battle/scene/EventScriptGameServices.h"

#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/battle/scene/GimmickPack.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/GameTextSet.h"
#include "game/data/TalkFixData.h"
#include "game/data/UnitKey.h"
#include "game/sound/BGMPlay.h"
#include "sound/MusicRequests.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundIds.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/query/ScreenCommands.h"
#include "game/ui/query/WorldMapShow.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/Random.h"
#include "source/system/RealTimeUpdater.h"

namespace {

class CGameEventScriptServices final : public IEventScriptServices {
public:
    std::uint32_t GetFrameStep() const override { return ::GetFrameStep(); }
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
    void ReadPadButtons(std::uint32_t* pressed, std::uint32_t* decide, std::uint32_t* cancel) const override {
        const CPadManager* pads = CPadManager::Instance();
        *pressed = pads != nullptr ? pads->GetPressed(0) : 0;
        *decide = pads != nullptr ? pads->GetDecideMask() : 0;
        *cancel = pads != nullptr ? pads->GetCancelMask() : 0;
    }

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

    // Script units take the guest slots 520..535; spawn kind 1 puts them on side 1.
    std::uint32_t SpawnUnit(std::uint32_t spawnKind, const Vector4& at, float direction, const CUnitKey& key) override {
        return SpawnGuestUnit(spawnKind == 1 ? 1 : 0, at, direction, key);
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
};

} // namespace

IEventScriptServices& GetGameEventScriptServices() {
    static CGameEventScriptServices services;
    return services;
}
