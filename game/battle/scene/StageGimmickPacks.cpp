/*
 * Forwards a pack's calls to the stage's gimmicks: triggers and state tests go through the script
 * front end, while positions and vectors go straight to the gimmick manager.
 */
#include "game/battle/scene/StageGimmickPacks.h"

#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickManager.h"

void CStageGimmickPacks::Activate(std::uint32_t gimmick) { (void)RequestScriptGimmickState(gimmick); }

bool CStageGimmickPacks::IsTriggered(std::uint32_t gimmick) const { return IsScriptGimmickInState(gimmick); }

Vector4 CStageGimmickPacks::GetPosition(std::uint32_t gimmick) const {
    // Without a gimmick manager the caller gets this origin point, with w at 1.
    Vector4 at{0.0f, 0.0f, 0.0f, 1.0f};
    if (const CGimmickManager* gimmicks = CGimmickManager::Instance()) (void)gimmicks->GetCenterByDataIndex(gimmick, &at);
    return at;
}

void CStageGimmickPacks::SetVector(std::uint32_t gimmick, const Vector4& vector) {
    if (CGimmickManager* gimmicks = CGimmickManager::Instance()) (void)gimmicks->SetVectorByDataIndex(gimmick, vector);
}

CStageGimmickPacks& GetStageGimmickPacks() {
    static CStageGimmickPacks packs;
    return packs;
}
