// What a motion node's frames and a hit ask of the scene's own systems: the paragraphs'
// unit marks, the battle message panel, the screen fade, the scene director's hold on a
// unit that leaves, and the views' cameras.
#include "game/battle/scene/BattleSceneActionWorld.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/prim/ScreenFade.h"

namespace {

// The paragraphs mark family members by id and monsters (allied or enemy) by id from
// 100; other keys have no row.
std::uint32_t ParagraphMarkRow(const CUnitKey& key) {
    if (key.kind == CUnitKey::kFamilyMember) return key.id;
    if (key.kind == CUnitKey::kAllyMonster || key.kind == CUnitKey::kEnemyMonster) return key.id + 100u;
    return CParagraphState::kUnitTypeMarks;
}

} // namespace

void CBattleSceneActionWorld::SetParagraphUnitFlag(const CUnitKey& key, std::int32_t flag, std::int32_t value) {
    CParagraphManager* paragraphs = CParagraphManager::GetInstance();
    const std::uint32_t row = ParagraphMarkRow(key);
    if (paragraphs == nullptr || row >= CParagraphState::kUnitTypeMarks) return;
    if (flag < 0 || static_cast<std::uint32_t>(flag) >= CParagraphState::kMarkFlags) return;
    paragraphs->GetState().unitTypeMarks[row][flag] = static_cast<std::uint8_t>(value);
}

void CBattleSceneActionWorld::ShowTextId(std::int32_t textId) {
    if (CBattleMessagePanel* panel = CBattle2D::GetMessagePanel()) panel->ShowTextId(textId, false);
}

bool CBattleSceneActionWorld::IsScreenFadeRunning() const {
    const CScreenFade* fade = GetScreenFade();
    return fade != nullptr && fade->IsActiveA();
}

void CBattleSceneActionWorld::StartFade(std::int32_t kind, float seconds, std::int32_t preset) {
    CScreenFade* fade = GetScreenFade();
    if (fade == nullptr || (kind != 0 && kind != 1)) return;
    fade->StartFade(static_cast<std::uint32_t>(kind), seconds, preset);
}

// A defeated unit's actor that leaves the field is no longer a scene's actor, though the
// actor itself lives on until the actor manager frees it.
void CBattleSceneActionWorld::NotifyUnitDisplayLeave(std::int32_t actorId) {
    CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    if (director != nullptr && actorId >= 0) director->ForgetActor(static_cast<std::uint32_t>(actorId));
}

std::int32_t CBattleSceneActionWorld::GetViewTarget(std::uint32_t view) const {
    const CCameraManager* cameras = CCameraManager::Get();
    return cameras != nullptr ? cameras->GetViewTarget(view) : -1;
}

void CBattleSceneActionWorld::ResetToNormalView(std::uint32_t view) {
    if (CCameraManager* cameras = CCameraManager::Get()) cameras->ResetToNormalView(view);
}
