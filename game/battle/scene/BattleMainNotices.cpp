// The battle state's notice checks: which help notices are due in a step.
#include "game/battle/scene/BattleMain.h"

namespace {

constexpr std::int32_t kPartyNotice = 4;
constexpr std::int32_t kGaugeFullNotice = 19;
constexpr std::int32_t kGaugeLevelNotice = 18;
constexpr std::int32_t kGaugeLevelNoticeDelay = 60;
constexpr std::int32_t kNoGaugeNoticeScenario = 5;

bool IsNoticeSeen(const SBattleNoticeInputs& in, std::int32_t notice) { return ((in.seenNotices >> notice) & 1u) != 0; }

} // namespace

std::uint32_t CollectBattleNotices(const SBattleNoticeInputs& in, std::int32_t frameStep, std::int32_t& timer,
                                   std::int32_t out[3]) {
    std::uint32_t count = 0;
    // In a combat scene the scenario's pop-up dialog comes first. The chapter notice and
    // the camp notice wait for the save's chapter byte and its notice test, which no
    // save field holds yet.
    const bool popupDone = !in.combat || !in.popupPending;
    if (!IsNoticeSeen(in, kPartyNotice) && in.partyCount >= 2 && popupDone) out[count++] = kPartyNotice;
    if (in.gaugeNoticeLevel < 1 || in.scenario == kNoGaugeNoticeScenario) return count;
    if (in.playerPresent && !IsNoticeSeen(in, kGaugeFullNotice) && in.playerGaugeFull) out[count++] = kGaugeFullNotice;
    if (timer >= 0) {
        timer += frameStep;
    } else if (in.playerPresent && !IsNoticeSeen(in, kGaugeLevelNotice) && in.playerGaugeLevel >= in.gaugeNoticeLevel) {
        timer = 0;
    }
    if (timer >= kGaugeLevelNoticeDelay) {
        if (!IsNoticeSeen(in, kGaugeLevelNotice)) out[count++] = kGaugeLevelNotice;
        timer = -1;
    }
    return count;
}
