/*
 * Passes the seat position from the battle bar to the town manager as the second follower's home,
 * and does nothing without a town.
 */
#include "game/app/town/TownBarHooks.h"

#include "game/app/town/TownManager.h"
#include "game/battle/BarManager.h"

namespace {

class CTownBarHooks final : public IBarHooks {
public:
    void SetFollowerSeat(const Vector4& position) override {
        if (CTownManager* town = CTownManager::GetInstance()) {
            const float home[3] = {position.x, position.y, position.z};
            town->SetFollowB(home);
        }
    }
};

CTownBarHooks g_townBarHooks;

} // namespace

void InstallTownBarHooks() { SetBarHooks(&g_townBarHooks); }

void RemoveTownBarHooks() {
    // Hooks that someone else has installed since then are left in place.
    if (&GetBarHooks() == &g_townBarHooks) SetBarHooks(nullptr);
}
