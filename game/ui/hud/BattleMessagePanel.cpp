#include "game/ui/hud/BattleMessagePanel.h"

#include "game/sound/SoundPlay.h"
#include "game/ui/hud/HudText.h"
#include "source/system/FrameStep.h"

namespace {

constexpr std::uint32_t kHeadlineOpen = 8, kHeadlineShown = 210, kHeadlineClose = 4;
constexpr std::uint32_t kNoticeShown = 90;

} // namespace

void CBattleMessagePanel::Init() {
    Reset();
    headline[0] = '\0';
    HideSign();
}

void CBattleMessagePanel::Reset() {
    headlineState = noticeState = speakerState = conversationState = 0;
    headlineTimer = noticeTimer = 0;
    noticeId = -1;
}

void CBattleMessagePanel::ShowHeadline(const char* text) {
    JoinWholeCharacters(headline, kHeadlineBytes, text, nullptr, false);
    headlineTimer = 0;
    headlineState = 1;
    PlaySystemSE24();
}

void CBattleMessagePanel::ShowTextId(std::int32_t textId, bool front) {
    if (textId == noticeId && noticeState == 1) return;
    if (textId == noticeId && noticeState == 2) {
        noticeTimer = 0;
        return;
    }
    noticeId = textId;
    noticeState = 1;
    noticeTimer = 0;
    noticeFront = front ? 1 : 0;
}

void CBattleMessagePanel::ShowSign(std::int32_t id, bool held) {
    signId = id;
    signFrames = 0;
    signHidden = signHeld = held ? 1 : 0;
}

void CBattleMessagePanel::HideSign() {
    signId = -1;
    signFrames = 0;
    signHidden = signHeld = 0;
}

void CBattleMessagePanel::Update() {
    const std::uint32_t step = GetFrameStep();
    // Each state lasts its frames; the timer restarts at every change.
    if (headlineState != 0) {
        headlineTimer += step;
        const std::uint32_t length = headlineState == 1 ? kHeadlineOpen : headlineState == 2 ? kHeadlineShown : kHeadlineClose;
        if (headlineTimer >= length) {
            headlineState = (headlineState + 1) % 4;
            headlineTimer = 0;
        }
    }
    switch (noticeState) {
    case 1:
        noticeState = 2;
        noticeTimer = 0;
        break;
    case 2:
        noticeTimer += step;
        if (noticeTimer >= kNoticeShown) {
            noticeState = 3;
            noticeTimer = 0;
        }
        break;
    case 3:
        noticeState = 0;
        noticeId = -1;
        break;
    default:
        break;
    }
    if (!signHidden && static_cast<std::uint32_t>(signId) < kSigns) signFrames += step;
}
