#pragma once
// What the battle frame's files share: the environment's flag word through its pending
// masks, the event scripts' answers and the input switch. Private to the frame.
#include "engine/core/CriticalSection.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleMainCalls.h"
#include "game/battle/scene/EventManagers.h"

#include <cstdint>

namespace battle_main {

inline constexpr std::uint64_t kPausedFlag = 0x20000;
inline constexpr std::uint64_t kRetryFlag = 0x40000;
inline constexpr std::uint64_t kEventMovieFlag = 0x40000000;
inline constexpr std::uint64_t kEventMovieEndFlag = 0x80000000;
inline constexpr std::uint64_t kHaltFlag = 0x2000;
inline constexpr std::uint64_t kBattleOverFlag = 0x400;
inline constexpr std::uint64_t kEventRunningFlag = 0x100000;
inline constexpr std::uint64_t kInfoMenuCloseMask = 0x48001C40500ull;
inline constexpr std::uint32_t kMovieReleasedBit = 0x80000000u;
inline constexpr std::uint32_t kReadyForEndBit = 0x400u;
inline constexpr std::int32_t kSkipQuestionState = 4;
inline constexpr std::int32_t kSkipQuestionText = 2901;


inline std::uint64_t Flags() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetFlags() : 0;
}
inline bool AnyFlag(std::uint64_t mask) { return (Flags() & mask) != 0; }
inline void PostSet(std::uint64_t mask) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestSetFlags(mask);
}
inline void PostClear(std::uint64_t mask) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestClearFlags(mask);
}
// Direct writes: only the stepping thread makes them.
inline void SetFlagNow(std::uint64_t mask) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->MergeFlags(mask);
}
inline void ClearFlagNow(std::uint64_t mask) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->SetFlags(env->GetFlags() & ~mask);
}
inline bool IsCombat() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsCombatScene();
}
inline std::int32_t ScenarioId() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetScenarioId() : -1;
}
inline bool HasMovieQueue() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->HasRequests();
}
inline bool ScriptsFinished() {
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    return gossip == nullptr || gossip->IsEventFinished();
}
inline bool Ask(EBattleQuery query, std::int32_t number = 0) {
    SBattleCallArgs args;
    args.number = number;
    return AskBattleQuery(query, args);
}
inline void Call(EBattleCall call, std::int32_t number = 0) {
    SBattleCallArgs args;
    args.number = number;
    RunBattleCall(call, args);
}
// A lock that may be absent (the frame set up while quitting makes none).
class CBattleLockScope {
public:
    explicit CBattleLockScope(fzgl::CDX11CriticalSection* lock) : m_lock(lock) {
        if (m_lock != nullptr) m_lock->m_section.Enter();
    }
    ~CBattleLockScope() {
        if (m_lock != nullptr) m_lock->m_section.Leave();
    }
    CBattleLockScope(const CBattleLockScope&) = delete;
    CBattleLockScope& operator=(const CBattleLockScope&) = delete;

private:
    fzgl::CDX11CriticalSection* m_lock;
};

// Whether channel A's fade has time left.
bool FadeRunning();
void StartFadeA(std::uint32_t direction, float seconds, std::int32_t preset);
void StopVibrationBothPads();
void SetRightStickAsDpad(bool on);
void ClearPadsPressed();

// The HUD's notice panel, which the battle state posts help notices to and the pause
// shows, steps and closes; without the HUD nothing is shown, pending or finished.
bool IsNoticeShown();
bool IsNoticePending();
bool IsNoticePendingKindZero();
bool IsNoticeFinished();
void ShowNotice();
void UpdateNotice();
// Closing drops a pending notice.
void CloseNotice();
// The shown notice's page and window, recorded by the pause itself: the HUD's screen pass
// does not run while the battle is held.
void DrawNotice();
void PostNotice(std::int32_t id);
// A lost battle's result panel is the HUD's defeat panel (its message and retry
// question); a won battle has none. Idle without one open.
void OpenDefeatPanel();
void CloseResultPanel();
bool IsResultPanelIdle();
bool IsResultPanelRetry();
// The scenario's title card at its start, chosen by the scenario's record: the name card
// for a record that neither asks for the picture card nor has a picture, else the
// picture card (nothing when its pictures are not loaded); then the online notice panel.
void StartScenarioTitleCard();
bool IsTitleCardShown();
// The paragraphs' talk queue, emptied as the victory begins and played out before the
// end state; empty without the paragraph manager.
void ClearTalkQueue();
void UpdateTalkQueue();
bool IsTalkQueueEmpty();

} // namespace battle_main
