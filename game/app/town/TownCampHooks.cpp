#include "game/app/town/TownCampHooks.h"

#include "game/app/town/CampMarkersTown.h"
#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/CampMainParts.h"

namespace {

constexpr float kTownDegreesToRadians = 3.14159265358979f / 180.0f;

class CTownCampHooks final : public ICampTownHooks {
public:
    void TakePostFlags() override {
        if (CTownManager* town = CTownManager::GetInstance()) town->TakeFlagSnapshot();
    }
    void TakeQuestEntries() override {
        if (CTownManager* town = CTownManager::GetInstance()) town->TakeQuestSnapshot();
    }
    void SetTalkKind(std::int32_t kind) override {
        if (CTownManager* town = CTownManager::GetInstance()) town->SetTalkMode(kind);
    }
    bool StartTalkEvent(std::uint32_t unit) override {
        CTownManager* town = CTownManager::GetInstance();
        return town != nullptr && town->TalkToUnit(unit);
    }
    // The town keeps the spawn angle, in degrees, of the first ten keepers it placed.
    bool GetKeeperHomeYaw(std::uint32_t keeper, float* yaw) override {
        const CTownManager* town = CTownManager::GetInstance();
        if (town == nullptr || keeper >= 10) return false;
        if (!town->IsPlaced(static_cast<std::uint32_t>(CUICampMain::kKeeperCharacters[keeper]))) return false;
        *yaw = static_cast<float>(town->GetSpecialAngle(keeper)) * kTownDegreesToRadians;
        return true;
    }
    // The unit and yaw are the town's; the cooldown the camp counts is kept here.
    TurnUnit* GetTurnUnit() override {
        const CTownManager* town = CTownManager::GetInstance();
        if (town == nullptr || town->GetNpc38().unitSlot >= 536) return nullptr;
        m_turn.unit = town->GetNpc38().unitSlot;
        m_turn.yaw = static_cast<float>(town->GetNpc38().angle) * kTownDegreesToRadians;
        return &m_turn;
    }

    // A scene that installed its own services keeps them; otherwise the camp's record
    // (the markers and the play log) stands while the camp does. The town's saved story
    // markers are put up at once.
    void BindMarkers(CCampMarkerLayer* layer) override {
        BindTownMarkers(m_services, layer);
        m_services.getPlayLogId = GetTownPlayLogId;
        if (layer == nullptr) {
            if (GetTownServices() == &m_services) SetTownServices(nullptr);
            return;
        }
        if (GetTownServices() == nullptr) SetTownServices(&m_services);
        if (CTownManager* town = CTownManager::GetInstance()) town->ApplySavedObjectFlags();
    }

private:
    TurnUnit m_turn{536, 0.0f, 0};
    STownServices m_services{};
};

CTownCampHooks g_townCampHooks;

} // namespace

void InstallTownCampHooks() { SetCampTownHooks(&g_townCampHooks); }

void RemoveTownCampHooks() {
    if (&GetCampTownHooks() != &g_townCampHooks) return;
    g_townCampHooks.BindMarkers(nullptr);
    SetCampTownHooks(nullptr);
}
