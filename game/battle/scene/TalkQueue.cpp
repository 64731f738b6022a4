/*
 * Plays queued talks in order through a presenter that owns the voice and the message panel.
 * QueueTalkChain appends a talk and its linked successors; Update, called repeatedly, moves only
 * entry 0 through its states, at most one state change per call apart from the final removal.
 * Waits are bounded by a timer for the voice channel and for the text to appear, but not for the
 * text to finish. Without an installed presenter a shared neutral one is used.
 */
#include "game/battle/scene/TalkQueue.h"

#include "game/battle/scene/ParagraphPresenter.h"
#include "game/data/TalkFixData.h"

namespace {

IParagraphPresenter& PresenterOf(IParagraphPresenter* presenter) {
    return presenter != nullptr ? *presenter : GetNeutralParagraphPresenter();
}

} // namespace

IParagraphPresenter& GetNeutralParagraphPresenter() {
    static IParagraphPresenter neutral;
    return neutral;
}

// The base version reads the talk tables, so the neutral presenter can still resolve ids and
// links.
const CTalkFixDataCommon* IParagraphPresenter::GetTalk(std::uint32_t kind, std::int32_t id) const { return GetTalkRecord(kind, id); }

bool CTalkQueue::Append(std::int32_t kind, std::int32_t id) {
    if (IsFull()) return false;
    CTalkEntry& entry = m_entries[m_count++];
    entry = CTalkEntry{0, 0, 0, kind, id};
    return true;
}

const IParagraphPresenter& CTalkQueue::GetPresenterForLookup() const { return PresenterOf(m_presenter); }

bool CTalkQueue::IsHeadVoicePlaying() const {
    return m_count != 0 && m_entries[0].voiceStarted != 0 && PresenterOf(m_presenter).IsVoicePlaying();
}

void CTalkQueue::RemoveFirst() {
    if (m_count == 0) return;
    for (std::uint32_t i = 1; i < m_count; ++i) m_entries[i - 1] = m_entries[i];
    // The vacated last slot goes back to the idle entry, so no old talk stays behind the count.
    m_entries[--m_count] = m_idle;
}

// Silences the head talk but leaves it queued; Clear pairs this with RemoveFirst so that the count
// reaches zero.
void CTalkQueue::StopCurrent() {
    if (m_count == 0) return;
    IParagraphPresenter& p = PresenterOf(m_presenter);
    p.ResetMessagePanel();
    if (p.IsVoiceChannelBusy()) {
        p.InterruptVoice();
    } else if (p.IsVoicePlaying()) {
        p.StopVoice();
    }
}

void CTalkQueue::Clear() {
    while (m_count != 0) {
        StopCurrent();
        RemoveFirst();
    }
}

void CTalkQueue::Update(std::int32_t frameStep, bool logStyle) {
    if (m_count == 0) return;
    IParagraphPresenter& p = PresenterOf(m_presenter);
    CTalkEntry& e = m_entries[0];
    switch (e.state) {
    case 0: {
        const CTalkFixDataCommon* talk = p.GetTalk(static_cast<std::uint32_t>(e.kind), e.id);
        if (talk == nullptr) {
            // A missing record skips straight to done and leaves the queue in this same call,
            // before any voice or panel is touched.
            e.state = 4;
            break;
        }
        if (p.IsVoiceRequestPending()) break;
        e.state = 1;
        e.timer = 0;
        e.voiceStarted = 0;
        // A talk without a voice still goes through state 1, so its text waits for a busy channel
        // too.
        if (IsVoicedTalk(talk->GetVoiceId())) {
            p.PlayVoice(talk->GetVoiceId());
            p.SetVoiceTalkFlag(true);
            e.voiceStarted = 1;
        }
        break;
    }
    case 1: {
        bool show = !p.IsVoiceChannelBusy();
        if (!show) {
            e.timer += frameStep;
            // The limit must be passed, not just reached: with a frameStep of 2 from zero, the
            // wait ends on the 151st update, at 302. The text is then shown without its voice.
            if (e.timer > kTimeOut) {
                show = true;
                e.timer = 0;
                e.voiceStarted = 0;
                p.InterruptVoice();
            }
        }
        if (!show) break;
        // The next talk's speaker lets the panel keep its window for the same speaker.
        std::int32_t nextSpeaker = -1;
        if (m_count > 1) {
            const CTalkFixDataCommon* next = p.GetTalk(static_cast<std::uint32_t>(m_entries[1].kind), m_entries[1].id);
            if (next != nullptr) nextSpeaker = next->GetActiveSpeakerId();
        }
        p.ShowTalk(static_cast<std::uint32_t>(e.kind), e.id, logStyle ? 1u : 0u, nextSpeaker);
        e.state = 2;
        break;
    }
    case 2:
        if (!p.IsTalkTextShown()) {
            e.timer += frameStep;
            if (e.timer > kTimeOut) {
                e.state = 4;
                if (e.voiceStarted != 0) p.StopVoice();
                p.ClearTalkText();
            }
            break;
        }
        if (e.voiceStarted != 0) p.SetVoiceTalkFlag(false);
        e.state = 3;
        e.timer = 0;
        break;
    case 3:
        if (p.IsTalkTextFinished()) {
            e.state = 4;
            p.ClearTalkText();
        }
        break;
    default: e.state = 4; break;
    }
    // Removal waits until after the switch because e refers to slot 0, which holds the next talk
    // once the entries have shifted.
    if (e.state == 4) RemoveFirst();
}

bool QueueTalkChain(CTalkQueue& queue, std::int32_t kind, std::int32_t id) {
    if (queue.IsFull()) return false;
    // An unknown kind queues nothing yet returns true, since false is kept for a full queue.
    if (kind < 0 || kind > 3) return true;
    std::int32_t seen[CTalkQueue::kCapacity];
    std::uint32_t seenCount = 0;
    // A walk that filled the queue stops: past 30 remembered ids a cycle would
    // never end.
    while (!queue.IsFull()) {
        for (std::uint32_t i = 0; i < seenCount; ++i)
            if (seen[i] == id) return true;
        if (seenCount < CTalkQueue::kCapacity) seen[seenCount++] = id;
        // The lookup comes before Append, so a missing talk is not queued. Links 5 to 7 to 5 queue
        // 5 and 7, then stop at the repeated 5.
        const CTalkFixDataCommon* talk = queue.GetPresenterForLookup().GetTalk(static_cast<std::uint32_t>(kind), id);
        if (talk == nullptr) return true;
        (void)queue.Append(kind, id);
        const std::int32_t next = talk->GetNextTalkId();
        if (next == id || next < 0) return true;
        id = next;
    }
    return true;
}
