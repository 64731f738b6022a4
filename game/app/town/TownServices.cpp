/*
 * Keeps the one installed service record for the town rules as a bare pointer, so readers must
 * expect null.
 */
#include "game/app/town/TownServices.h"

#include "game/ui/UIPlayLog.h"

namespace {
const STownServices* g_townServices = nullptr;
} // namespace

void SetTownServices(const STownServices* services) { g_townServices = services; }
const STownServices* GetTownServices() { return g_townServices; }

std::int32_t GetTownPlayLogId() {
    const CUIPlayLog* log = CUIPlayLog::Get();
    return log != nullptr ? log->nextBattleId : -1;
}
