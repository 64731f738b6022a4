#include "game/action/RealTimeUpdate.h"

#include "game/action/BattleSetting.h"
#include "source/system/RealTimeUpdater.h"

bool StartRealTimeUpdate(SRealTimeTimer* timer) {
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    return updater && updater->Register(timer);
}

void StopRealTimeUpdateRaw(SRealTimeTimer* timer) {
    if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) updater->Unregister(timer);
}

void BindRealTimeUpdaterToBattleSetting() { SetRealTimeBattleSettingTest(&TestBattleSettingFlags); }
