/*
 * Plays the queued shrine conversation and then ends the camp scene. Entering state 2 starts the
 * talk list, state 1 shows a line whenever the previous one has been acknowledged, and state 3
 * waits for the window to close before it sets the battle flag and result. Leaving state 3 resets
 * the queue.
 */
#include "game/ui/menu/ShrineShop.h"

#include "game/battle/BattleEnv.h"
#include "game/data/GameTextSet.h"
#include "game/data/TalkFixData.h"
#include "game/ui/TalkWindow.h"

namespace {
constexpr float kShrineTalkWidth = 31.0f;
constexpr std::int32_t kShrineLastPerson = 99;
// Above 3: the window takes the portrait from the speaker's own record.
constexpr std::uint32_t kShrinePortraitOfSpeaker = 0xFFFFFFFFu;
constexpr std::uint32_t kShrineNoExpression = 0xFFFFFFFFu;

IShrineTalkQueue* g_shrineTalkQueue = nullptr;

bool ShrineTalkIdle(const CTalkWindow* w) { return w == nullptr || w->state == CTalkWindow::kIdle; }
} // namespace

void SetShrineTalkQueue(IShrineTalkQueue* queue) { g_shrineTalkQueue = queue; }

void CUIShopModuleShrine::OnEnterState() {
    if (state != kEntryState) return;
    m_lastSpeaker = -1;
    IShrineTalkQueue* conversation = g_shrineTalkQueue;
    // A speaker outside 0 to 99 or an unset unit starts no list; the states still advance.
    if (conversation != nullptr && speaker >= 0 && speaker <= kShrineLastPerson && keeperUnit < kNoUnit)
        conversation->StartTalkList(keeperUnit, 1);
}

void CUIShopModuleShrine::OnLeaveState() {
    // Update calls this before it changes state, so 3 here means the visit is ending.
    if (state != 3) return;
    if (g_shrineTalkQueue != nullptr) g_shrineTalkQueue->ResetTalkList();
}

void CUIShopModuleShrine::ShowStateMessage() {
    if (state != 1) return;
    IShrineTalkQueue* conversation = g_shrineTalkQueue;
    if (conversation == nullptr) return;
    const std::int32_t line = conversation->GetCurrentTalk();
    if (line < 0) return;
    const std::int32_t kind = conversation->GetTalkCategory();
    const CTalkFixDataCommon* record =
        kind >= 0 && kind <= 3 ? GetTalkRecord(static_cast<std::uint32_t>(kind), line) : nullptr;
    if (record != nullptr) {
        const std::int32_t who = record->GetActiveSpeakerId();
        const bool person = who >= 0 && who <= kShrineLastPerson;
        // A page turns only between two different people.
        const bool freshPage = person && m_lastSpeaker >= 0 && m_lastSpeaker <= kShrineLastPerson && m_lastSpeaker != who;
        const char* text = GameTextSet().GetExtraText(static_cast<std::uint32_t>(kind), line);
        if (CTalkWindow* w = MessageWindow())
            w->ShowMessage(who, text != nullptr ? text : "", 1, freshPage ? 1 : 0, 1, kShrinePortraitOfSpeaker, kShrineNoExpression, 0, 1.0f, 0, kShrineTalkWidth, 0, 0);
        // Speakers 4, 4, 7 turn the page only at the third line. The first line never does,
        // because the stored speaker is still -1.
        m_lastSpeaker = who;
    } else {
        m_lastSpeaker = -1;
    }
    // Advances even when no record was found, otherwise state 1 would meet the same line again.
    conversation->NextTalk();
}

void CUIShopModuleShrine::Step() {
    CTalkWindow* w = MessageWindow();
    switch (state) {
    case kEntryState: nextState = 0; break;
    case 0: nextState = 1; break;
    case 1: {
        // An idle window counts as acknowledged, so a line that showed nothing cannot stall the
        // conversation.
        if (!ShrineTalkIdle(w) && w->textBox.advanced == 0) break;
        IShrineTalkQueue* conversation = g_shrineTalkQueue;
        if (conversation != nullptr && conversation->GetCurrentTalk() >= 0) {
            // Called directly because the state stays 1, and Update shows a message only on a
            // switch.
            ShowStateMessage();
            break;
        }
        if (w != nullptr) w->ClearAndClose();
        nextState = 3;
        break;
    }
    case 3:
        if (!ShrineTalkIdle(w)) break;
        if (CBattleEnv* env = CBattleEnv::GetInstance()) {
            env->RequestSetFlags(kSceneEndFlag);
            env->SetBattleResult(kOutcome);
        }
        nextState = kNone;
        break;
    default: break;
    }
}
