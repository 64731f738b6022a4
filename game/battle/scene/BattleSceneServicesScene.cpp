// The battle code's sounds, messages, numbers, voices, camera and option questions
// answered by the systems around the scene. Each answer reads or posts to its system
// where that system stands and keeps the neutral answer where it does not (a test
// world, a scene before its HUD is loaded), so a caller never tests for them.
#include "game/battle/scene/BattleScene.h"

#include "game/battle/scene/EventManagers.h"
#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/render/CameraManager.h"
#include "game/sound/SituVoiceManager.h"
#include "game/sound/SoundPlay.h"
#include "game/stage/StageQueries.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/hud/DamagePopupLayer.h"
#include "game/ui/hud/TitleCard.h"

namespace {

// The word the system sounds pass with every play.
constexpr std::uint32_t kSystemSoundWord = 60;

} // namespace

// Handles are the sound manager's unsigned words carried in the battle's signed ones;
// 0 is no sound and finds nothing.
bool CBattleSceneServices::IsSEPlaying(std::int32_t seHandle) const {
    return seHandle != 0 && ::IsSEPlaying(static_cast<std::uint32_t>(seHandle));
}

void CBattleSceneServices::SetSEPosition(std::int32_t seHandle, const Vector4& position) {
    if (seHandle != 0) (void)SetSEParams(static_cast<std::uint32_t>(seHandle), position);
}

void CBattleSceneServices::PlaySE(std::int32_t id) {
    if (id >= 0) (void)::PlaySE(static_cast<std::uint32_t>(id), 0, nullptr, 1.0f, 0.0f, kSystemSoundWord, 0.0f);
}

void CBattleSceneServices::PlaySEAt(std::int32_t id, const Vector4& position) {
    if (id >= 0)
        (void)::PlaySEAt(static_cast<std::uint32_t>(id), position, 0, nullptr, nullptr, 1.0f, kSystemSoundWord, 0.0f);
}

void CBattleSceneServices::ShowBattleMessage(std::int32_t textId) {
    if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->ShowTextId(textId, false);
}

// The conditions name no unit with their numbers: the number takes the layer's general
// path at the point and joins no unit's stack.
void CBattleSceneServices::AddDamagePopup(const Vector4& position, std::int32_t amount) {
    CDamagePopupLayer* numbers = CBattle2D::GetDamagePopupLayer();
    if (numbers == nullptr) return;
    const float at[3] = {position.x, position.y, position.z};
    numbers->AddDamage(amount, at, 0.0f, CDamagePopupLayer::kNoUnit, 0, 0, 0, 0, 0);
}

// The HUD's modal card is its title card, which the paragraphs and the scripts wait on
// too.
bool CBattleSceneServices::IsPopupDialogShown() const {
    const CTitleCard* card = CBattle2D::GetTitleCard();
    return card != nullptr && card->shown != 0;
}

void CBattleSceneServices::RequestSituationVoice(std::int32_t situation, std::int32_t familyId, std::uint32_t unitSlot,
                                                 std::int32_t option) {
    CSituVoiceManager* voices = CSituVoiceManager::GetInstance();
    if (voices == nullptr || situation < 0 || familyId < 0) return;
    voices->RequestSituationVoice(static_cast<std::uint32_t>(situation), static_cast<std::uint32_t>(familyId), unitSlot,
                                  option != 0);
}

bool CBattleSceneServices::IsEventTalkVoiced() const {
    const CGossipEventMgr* events = CGossipEventMgr::GetInstance();
    return events != nullptr && events->m_talkQueue.GetCount() != 0 && events->m_talkQueue.GetEntry(0).voiceStarted != 0;
}

bool CBattleSceneServices::IsCameraNormalView(std::uint32_t player) const {
    const CCameraManager* cameras = CCameraManager::Get();
    return cameras == nullptr || cameras->IsNormalView(player);
}

bool CBattleSceneServices::IsOptionOn(std::uint32_t option) const {
    const CGameOptions* options = GetOptionSettings();
    return options != nullptr && option < CGameOptions::kStoredSize && options->GetFlagOption(option) == 1;
}

bool CBattleSceneServices::IsAreaKind12(const Vector4& position) const { return ::IsAreaKind12(position); }
