#include "game/app/CampSceneWorld.h"

#include "game/battle/Battle.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/ui/hud/Battle2D.h"
#include "source/system/LogFile.h"

void CCampSceneWorld::Begin() {
    if (m_running) return;
    m_ownsBattle = !CBattle::Exists();
    if (m_ownsBattle) CBattle::Create();
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    m_ownsPlayers = !CPlayerManager::Exists();
    if (m_ownsPlayers) CPlayerManager::Create();
    if (CPlayerManager* players = CPlayerManager::GetInstance()) {
        if (CBattlePlayer* player = players->GetPlayer(0)) player->SetUnitSlot(0);
    }
    // Unit 0 is the leader: the first family's member on side 0.
    CArmy& leader = battle->GetArmy(0);
    leader.SetKey(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0));
    leader.SetFlags(1);
    leader.SetSide(0);
    leader.SetPosition(Vector4{kLeaderX, 0.0f, kLeaderZ, 1.0f});
    leader.SetDirection(0.0f);
    CBattle2D::Create();
    m_hudReady = CBattle2D::GetInstance() != nullptr && CBattle2D::Init();
    if (m_hudReady) CBattle2D::Reset();
    m_running = true;
    LogPrintf(GetLog(), "Camp World : begun, HUD %s\n", m_hudReady ? "ready" : "missing");
}

void CCampSceneWorld::StepHud() {
    if (!m_running || !m_hudReady) return;
    CBattle2D::Update();
    CBattle2D::DrawWorld(0);
    CBattle2D::DrawScreen();
}

void CCampSceneWorld::End() {
    if (!m_running) return;
    CBattle2D::Term();
    CBattle2D::Destroy();
    if (m_ownsPlayers) CPlayerManager::Destroy();
    if (m_ownsBattle) CBattle::Destroy();
    m_running = m_ownsBattle = m_ownsPlayers = m_hudReady = false;
    LogPrintf(GetLog(), "Camp World : ended\n");
}
