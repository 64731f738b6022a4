#include "game/ui/camp/CampScreenParts.h"

#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/WorldMapShow.h"

namespace {

CCampScreenParts g_campScreenParts;
constexpr std::uint32_t kPictureInViewFlag = 30;

} // namespace

CCampScreenParts& GetCampScreenParts() { return g_campScreenParts; }

// --- the world map -------------------------------------------------------------------

void CCampScreenParts::StartWorldMap() {
    if (CUIWorldMapShow* map = CUIWorldMapShow::GetInstance()) map->Start();
}
void CCampScreenParts::StopWorldMap() {
    if (CUIWorldMapShow* map = CUIWorldMapShow::GetInstance()) map->Stop();
}
void CCampScreenParts::UpdateWorldMap() {
    if (CUIWorldMapShow* map = CUIWorldMapShow::GetInstance()) map->Update();
}
// Once the map has raised battle flag 30 the scene draws the movie layer inside view 0
// before the effects: the picture goes there, so the map's beacon, storm and glints play
// over it, and the icons, plates and frame of the HUD's screen pass over them all.
void CCampScreenParts::DrawWorldMap() {
    CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    if (map == nullptr) return;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    map->Draw(env != nullptr && env->IsBattleFlagSet(kPictureInViewFlag) ? CPrimDrawList::kMovieLayer : CPrimDrawList::kNoLayer);
}
// Without a map the camp sees one stopped: its wait ends.
std::int32_t CCampScreenParts::GetWorldMapState() const {
    const CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    return map != nullptr ? static_cast<std::int32_t>(map->GetState()) : -1;
}
std::int32_t CCampScreenParts::GetWorldMapNextState() const {
    const CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    return map != nullptr ? static_cast<std::int32_t>(map->GetNextState()) : -1;
}
// The map forgets its result at its next start, and when the camp comes back to the
// field without leaving for it.
std::int32_t CCampScreenParts::GetChosenBattle() const {
    const CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
    return map != nullptr ? map->GetResultBattle() : CUIWorldMapShow::kNone;
}
void CCampScreenParts::ClearChosenBattle() {
    if (CUIWorldMapShow* map = CUIWorldMapShow::GetInstance()) map->ClearResultBattle();
}

// --- the conversations ---------------------------------------------------------------

void CCampScreenParts::OpenDeparturePrompt(std::uint32_t speakerUnit) {
    // The camp always asks.
    // The talks borrow the camp's windows; without a camp they open on none and end.
    m_departure.Open(CUICampMain::GetCampTalkWindow(), CUICampMain::GetCampYesNoWindow(), true, speakerUnit);
}

void CCampScreenParts::OpenCharacterTalk(std::int32_t familyId, std::uint32_t unit) {
    m_talk.SetConversationUnitSink(GetCampMainScreen(), [](void* camp, std::uint32_t speaker) {
        if (camp != nullptr) static_cast<CUICampMain*>(camp)->SetConversationUnit(speaker);
    });
    m_talk.Open(CUICampMain::GetCampTalkWindow(), CUICampMain::GetCampYesNoWindow(), familyId, unit);
}

void CCampScreenParts::OpenMusicBoxTalk() {
    m_musicBox.Open(CUICampMain::GetCampTalkWindow(), CUICampMain::GetCampYesNoWindow());
}

std::uint32_t CCampScreenParts::GetCampMusicWord() const {
    const CGameSaveData* data = GetCurrentGameData();
    // The word is signed 16-bit: -1 (none yet) reads as 240 or more.
    return data != nullptr ? static_cast<std::uint32_t>(static_cast<std::int32_t>(data->campMusic)) : 0xFFFFFFFFu;
}

// --- the field -----------------------------------------------------------------------

void CCampScreenParts::UpdateField() {
    m_markers.Update();
    m_party.Update();
    m_notices.Update();
}

void CCampScreenParts::RefreshNoticeBalloons() {
    if (CUICampMain* camp = GetCampMainScreen()) m_markers.RefreshNotices(camp->GetPartySlots());
}

void CCampScreenParts::DrawField() {
    m_markers.DrawNotices();
    m_markers.DrawTarget();
    m_party.Draw();
    m_notices.Draw();
}

void CCampScreenParts::ResetField() {
    m_markers.Reset();
    m_party.Reset();
    m_notices.Init();
}
