// The talk side of a running script: paged messages with voices, the question after
// the last page, the music queue that waits for a page, and the pause's skip question
// with what a confirmed skip still carries out.
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/ui/prim/PrimDrawList.h"

namespace {

constexpr std::uint32_t kTalkNone = 0xFFFFFFFFu;
constexpr std::int32_t kMaxVoice = 3264;

bool IsTalkWindowIdle(const CTalkWindow& window) { return window.state == CTalkWindow::kIdle; }
// Relies on the order of the window states: everything from kOpening to kClosing counts as shown.
bool IsTalkWindowShown(const CTalkWindow& window) {
    return window.state >= CTalkWindow::kOpening && window.state <= CTalkWindow::kClosing;
}

} // namespace

// The running screen updates and draws the question window from its slots and gives it
// the input as its focus window. The cursor starts on no; script 418 asks with it on yes
// and both option bytes set.
void CGossipEventMgr::OpenQuestion() {
    const bool onYes = m_scriptNo == 418;
    // Value 0 is yes and 1 is no, as OnChoiceAnswered reads them.
    m_questionWindow.SelectValue(onYes ? 0 : 1);
    m_questionWindow.silentDecide = true;
    m_questionWindow.silentCancel = onYes;
    m_questionWindow.result = -1;
    m_questionWindow.resultReady = false;
    if (!m_questionWindow.CUIWindow::IsRegistered()) m_questionWindow.Open(true, false);
    m_questionWindow.CUIWindow::SetInputFocus(true);
    m_questionOpen = 1;
    m_runState = kAnswering;
}

// Closed at once: the screen stops drawing it as it leaves its slots.
void CGossipEventMgr::CloseQuestion() {
    // ResetRunState calls this for any script, so a question that is not open has to be left
    // alone.
    if (m_questionOpen == 0) return;
    m_questionWindow.CUIWindow::SetInputFocus(false);
    m_questionWindow.Open(false, true);
    m_questionOpen = 0;
}

void CGossipEventMgr::CloseSkipYesNo() {
    if (m_skipYesNoOpen == 0) return;
    m_skipYesNo.CUIWindow::SetInputFocus(false);
    m_skipYesNo.Open(false, true);
    m_skipYesNoOpen = 0;
}

// Advances the talk in one of three ways. A continue moves to the next record or, on the last one,
// ends the message. A pending question opens as soon as the last page is done, without a continue.
// Once no message is left, a continue closes the window.
void CGossipEventMgr::UpdateTalk() {
    IEventScriptServices& services = Services();
    const bool shown = m_talkKind != kTalkNone && m_talkId != kTalkNone;
    const bool continueRequested = m_talkWindow.textBox.advanced != 0;
    if (shown && !IsTalkWindowIdle(m_talkWindow) && continueRequested) {
        if (m_talkNextId != kTalkNone) {
            SEventTalkRecord current, next;
            const auto kind = static_cast<std::int32_t>(m_talkKind);
            if (!services.GetTalkRecord(kind, static_cast<std::int32_t>(m_talkId), &current) ||
                !services.GetTalkRecord(kind, static_cast<std::int32_t>(m_talkNextId), &next)) {
                // A record is missing, so the message is given up here and the next one is not
                // shown.
                m_talkKind = m_talkId = kTalkNone;
                return;
            }
            m_talkWindow.ShowMessage(next.speaker, services.GetExtraText(kind, static_cast<std::int32_t>(m_talkNextId)),
                                     next.nextId != -1 ? 1 : 0, next.speaker != current.speaker ? 1 : 0,
                                     (next.speaker != -1 && next.speaker != 16) ? 1 : 0, kTalkNone, kTalkNone, 0, 1.0f, 0,
                                     31.0f, 0, 0);
            if (next.voiceId >= 0 && next.voiceId <= kMaxVoice) services.PlayVoice(next.voiceId);
            m_talkId = m_talkNextId;
            m_talkNextId = static_cast<std::uint32_t>(next.nextId);
        } else {
            m_talkKind = m_talkId = kTalkNone;
            if (m_questionPending != 0) OpenQuestion();
        }
    } else if (shown && m_talkWindow.textBox.pageDone != 0 && !continueRequested && m_talkNextId == kTalkNone &&
               m_questionPending != 0) {
        m_talkKind = m_talkId = kTalkNone;
        OpenQuestion();
    } else if (!shown && continueRequested && !IsTalkWindowIdle(m_talkWindow)) {
        m_talkWindow.Close();
    }
    if (!IsTalkWindowIdle(m_talkWindow)) m_talkWindow.Update();
}

// EndScript turns the stored value into the result: 0 gives 1, 1 gives 2, and -1, stored as
// 0xFFFFFFFF, gives 0. For script 418 a -1 is stored but the question stays open; any other script
// takes it as an answer and reports it as not yes.
void CGossipEventMgr::OnChoiceAnswered(std::int32_t value) {
    m_answer = static_cast<std::uint32_t>(value);
    if (m_scriptNo == 418 && value == -1) return;
    Services().ReportEventAnswer(m_scriptNo, value == 0);
    m_runState = kRunning;
    m_questionPending = 0;
    CloseQuestion();
}

// At most one entry leaves per update. An entry with option 1 waits for a finished talk page and
// holds back those behind it, so the order is kept.
void CGossipEventMgr::UpdateMusicQueue() {
    if (m_musicQueue.GetCount() == 0) return;
    const EventMusicEntry entry = m_musicQueue.Get(0);
    if (entry.option != 1 || (IsTalkWindowShown(m_talkWindow) && m_talkWindow.textBox.pageDone != 0)) {
        Services().RequestBGM(entry.musicId, 0.4975f, 0, 0, 1);
        (void)m_musicQueue.RemoveAt(0);
    }
}

// Adds n to the first byte of the first record whose third byte is 1; later records do not count.
// A first byte of 5 and an n of 10 give 15, while 127 and 200 give 327, which is past 239 and so
// yields none.
std::uint32_t CGossipEventMgr::ResolveMusicId(std::uint32_t n) const {
    for (std::uint32_t i = 0; i < 100; ++i) {
        std::int8_t first = 0;
        std::uint8_t third = 0;
        if (!Services().GetMusicRecord(i, &first, &third) || third != 1) continue;
        if (first == -1) return kTalkNone;
        // In 64 bits: a large number never wraps into the id range.
        const std::int64_t id = static_cast<std::int64_t>(first) + static_cast<std::int64_t>(n);
        return id < 0 || id >= 240 ? kTalkNone : static_cast<std::uint32_t>(id);
    }
    return kTalkNone;
}

// Goes through the commands from m_pc on and carries out only the listed ones. Waits are passed
// over, so it all happens within this call. FinishScript comes last because it resets the commands
// being read here.
void CGossipEventMgr::SkipScript() {
    IEventScriptServices& services = Services();
    for (std::int32_t i = m_pc; i < m_commandCount; ++i) {
        const EventCommand& c = m_commands[i];
        if (c.words[2] == 0) continue;
        switch (c.GetOpcode()) {
        case 4: case 5: case 31: case 61: case 69: case 70: case 71: case 87: case 104: case 110: case 112: case 124:
            if (m_execute[c.GetOpcode()] != nullptr) (void)m_execute[c.GetOpcode()](*this, c);
            break;
        case 24:
            services.ApplyMovieAftermath(static_cast<std::int32_t>(c.operands[0]));
            if (c.operands[0] <= 69) services.MarkMovieSeen(c.operands[0]);
            break;
        case 33:
            if (c.operands[0] <= 49) services.MarkNoticeShown(c.operands[0]);
            break;
        default:
            break;
        }
    }
    if (!services.IsMessagePanelIdle()) services.ResetMessagePanel();
    if (!IsTalkWindowIdle(m_talkWindow)) m_talkWindow.Close();
    m_talkQueue.Clear();
    // Lifts the pause from BeginSkipConfirmation. If the music is not paused and none is
    // requested, the remembered music is asked for again.
    if (services.IsBGMPaused()) {
        services.ResumeBGM();
    } else if (services.GetTargetBGMId() == kTalkNone) {
        const std::uint32_t remembered = services.GetRememberedBGMId();
        if (remembered != kTalkNone) services.RequestBGM(remembered, 0.4975f, 1, 0, 0);
    }
    FinishScript();
}

// 0 is yes, 1 is no, and anything else becomes 2, which UpdateSkipConfirmation treats like no.
void CGossipEventMgr::OnSkipAnswered(std::int32_t value) {
    m_skipAnswer = value == 0 ? 0u : (value == 1 ? 1u : 2u);
    CloseSkipYesNo();
    m_skipWindow.Close();
}

// Leaving kRunning stops the commands while m_pc keeps its place, so a refusal can go on from
// there. Clearing m_skipAnswer keeps an earlier answer from deciding this question.
void CGossipEventMgr::BeginSkipConfirmation(std::int32_t textId) {
    IEventScriptServices& services = Services();
    m_skipWindow.ShowMessage(-1, services.GetGameText(textId), 0, 1, 0, kTalkNone, kTalkNone, 0, 1.0f, 0, 31.0f, 0, 0);
    m_skipStep = 0;
    m_skipAnswer = kTalkNone;
    services.PauseBGM();
    m_runState = kConfirmingSkip;
}

// Step 0 waits until the text page is done and then opens the yes/no window with no selected; step
// 1 waits for the answer. After a yes the run state is left to SkipScript, which ends the script
// through FinishScript.
void CGossipEventMgr::UpdateSkipConfirmation() {
    if (m_skipStep == 0) {
        if (m_skipWindow.textBox.pageDone != 0 && m_skipYesNoOpen == 0) {
            m_skipYesNo.SelectValue(1);
            m_skipYesNo.result = -1;
            m_skipYesNo.resultReady = false;
            m_skipYesNo.Open(true, false);
            m_skipYesNo.CUIWindow::SetInputFocus(true);
            m_skipYesNoOpen = 1;
            m_skipStep = 1;
        }
        return;
    }
    if (m_skipAnswer == 0) {
        SkipScript();
    } else if (m_skipAnswer == 1 || m_skipAnswer == 2) {
        Services().ResumeBGM();
        m_runState = kRunning;
        m_skipAnswer = kTalkNone;
    }
}

void CGossipEventMgr::UpdateSkipYesNoInput() {
    if (m_skipYesNoOpen != 0 && !m_skipYesNo.IsBusy()) m_skipYesNo.UpdateInput();
}

void CGossipEventMgr::UpdateSkipYesNo() {
    if (m_skipYesNoOpen != 0) m_skipYesNo.Update();
}

bool CGossipEventMgr::DrawMessageWindow() {
    m_talkWindow.Draw();
    return true;
}

// Draws with layer 0 as the default and then gives the list back the layer it had. A value above 5
// is not a layer to restore, so the default is cleared instead. Without a list the windows are
// still drawn.
void CGossipEventMgr::DrawSkipDialog() {
    CPrimDrawList* list = CPrimDrawList::Get();
    const std::uint32_t earlier = list != nullptr ? list->GetDefaultLayer() : CPrimDrawList::kNoLayer;
    if (list != nullptr) list->SetDefaultLayer(0);
    m_skipWindow.Draw();
    if (m_skipYesNoOpen != 0) m_skipYesNo.Draw();
    if (list == nullptr) return;
    if (earlier <= 5) {
        list->SetDefaultLayer(earlier);
    } else {
        list->ClearDefaultLayer();
    }
}
