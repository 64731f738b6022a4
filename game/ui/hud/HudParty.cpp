/*
 * Holds the pointer to the installed party interface, without owning it, and gives its two sound
 * requests their default route to the sound managers.
 */
#include "game/ui/hud/HudParty.h"

#include "game/sound/BattleSoundManager.h"
#include "game/sound/SituVoiceManager.h"

namespace {

IHudParty* g_party = nullptr;

} // namespace

void SetHudParty(IHudParty* party) { g_party = party; }
IHudParty* GetHudParty() { return g_party; }

void IHudParty::RequestSituationVoice(std::uint32_t kind, std::int32_t familyId, std::uint32_t partner) {
    // Without a voice manager the request is simply dropped.
    if (CSituVoiceManager* voices = CSituVoiceManager::GetInstance())
        voices->RequestSituationVoice(kind, static_cast<std::uint32_t>(familyId), partner, false);
}

void IHudParty::PlayBattleSound(std::uint32_t id, std::uint32_t actor) {
    (void)BattleSoundPlaySEEx(id, actor, 0, nullptr, nullptr, 1.0f, 1.0f, nullptr);
}
