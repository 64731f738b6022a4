#include "game/ui/hud/BattleNoticePanel.h"

#include "game/battle/BattleEnv.h"
#include "game/data/MusicFixData.h"
#include "game/data/PlayRecord.h"
#include "source/system/FrameStep.h"

namespace {

constexpr std::int32_t kTransitionFrames = 18;

bool MonsterNoticesBlocked() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env && (env->IsBattleFlagSet(19) || env->IsBattleFlagSet(20));
}

void AdvanceTransition(std::int32_t& timer, std::uint32_t step) {
    if (timer < 0) return;
    timer += static_cast<std::int32_t>(step);
    if (timer >= kTransitionFrames) timer = -1;
}

} // namespace

void CBattleNoticePanel::Reset() { *this = CBattleNoticePanel{}; }

void CBattleNoticePanel::Enqueue(std::uint32_t noticeKind, std::int32_t id) {
    if (noticeKind > 1 || id < 0) return;
    if (noticeKind == 0 && MonsterNoticesBlocked()) return;
    if (kind > 1 && !shown) {
        Start(noticeKind, id);
        return;
    }
    for (const SNotice& n : queue)
        if (n.kind == noticeKind && n.id == id) return;
    for (SNotice& n : queue) {
        if (n.kind > 1) {
            n = SNotice{noticeKind, id};
            return;
        }
    }
}

void CBattleNoticePanel::Start(std::uint32_t noticeKind, std::int32_t id) {
    kind = noticeKind;
    noticeId = id;
    if (noticeKind == 1 && id < kHelpTopics) {
        if (CPlayRecord* record = GetPlayRecordBlock()) record->words4968[id / 32] |= 1u << (id % 32);
    }
}

void CBattleNoticePanel::Open() {
    shown = 1;
    state = -1;
    requestedState = 1;
}

void CBattleNoticePanel::Close() {
    ReleasePictures();
    shown = 0;
    kind = kNone;
    state = -1;
    requestedState = -1;
}

void CBattleNoticePanel::ServeQueue() {
    if (queue[0].kind > 1) return;
    const SNotice next = queue[0];
    for (std::uint32_t i = 0; i + 1 < kQueue; ++i) queue[i] = queue[i + 1];
    queue[kQueue - 1] = SNotice{kNone, -1};
    const bool wasShown = shown != 0;
    if (wasShown) Close();
    Start(next.kind, next.id);
    if (wasShown) {
        shown = 1;
        state = requestedState = 1;
        stateTimer = 0;
        Enter();
    }
}

// Entering a state: the steps that do not wait on the message window or the showcase.
void CBattleNoticePanel::Enter() {
    switch (state) {
    case 1:
        openingTimer = 0;
        currentPage = 0;
        firstPage = -1;
        pageCount = 0;
        if (kind == 1 && static_cast<std::uint32_t>(noticeId) < static_cast<std::uint32_t>(kHelpTopics)) {
            if (const CAllCutInHelpFixData* help = CAllCutInHelpFixData::GetInstance()) {
                std::int32_t count = 0;
                help->FindTopicPages(static_cast<std::uint32_t>(noticeId), &firstPage, &count);
                pageCount = static_cast<std::uint32_t>(count);
            }
            picturesHeld = 1;
        }
        break;
    case 6:
        if (kind == 1) finishDelay = 3;
        break;
    default:
        break;
    }
}

void CBattleNoticePanel::StepState() {
    switch (state) {
    case 0:
        requestedState = 1;
        break;
    case 1:
        if (kind == 1)
            requestedState =
                static_cast<std::uint32_t>(noticeId) < static_cast<std::uint32_t>(kHelpTopics) ? 7 : 2;
        break;
    case 7:
        requestedState = 4;
        break;
    case 4:
        // Help pages advance as the message window finishes each; a help without pages
        // has nothing to show and closes at once.
        if (kind == 1 && currentPage >= pageCount) {
            closingTimer = 0;
            requestedState = 5;
        }
        break;
    case 5:
        if (closingTimer < 0) requestedState = 6;
        break;
    case 6:
        if (kind == 1) {
            if (finishDelay > 0) --finishDelay;
            if (finishDelay <= 0) {
                ReleasePictures();
                requestedState = 2;
            }
        }
        break;
    case 2:
        requestedState = 3;
        break;
    default:
        break;
    }
}

void CBattleNoticePanel::Update() {
    if (requestedState != state) {
        state = requestedState;
        stateTimer = 0;
        Enter();
    }
    if (kind > 1 || (shown && state == 3)) ServeQueue();
    StepState();
    const std::uint32_t step = GetFrameStep();
    stateTimer += step;
    AdvanceTransition(openingTimer, step);
    AdvanceTransition(closingTimer, step);
}
