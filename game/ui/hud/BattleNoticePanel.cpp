#include "game/ui/hud/BattleNoticePanel.h"

#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/MusicFixData.h"
#include "game/data/NameText.h"
#include "game/data/PlayRecord.h"
#include "game/data/TextLanguage.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::int32_t kTransitionFrames = 18;
constexpr std::uint32_t kMonsterMessageRow = 2905;
constexpr std::uint32_t kCloseWaitFrames = 60;
constexpr float kWrapUnits = 31.0f;
constexpr std::uint32_t kHelpReadPriority = 16;

// The pictures the queued read loads: written before the request is posted, read by
// the job on the "BackRead" thread.
std::int32_t g_helpPictures[kLargePictures];
std::uint32_t g_helpPictureCount = 0;

INoticeShowcase* g_showcase = nullptr;

void LoadHelpPictures() { LoadScenarioPictures(g_helpPictures, g_helpPictureCount); }

// Finished, or never queued (no scheduler: nothing is read and the pages go on).
bool HelpPicturesRead() {
    const std::uint32_t state = CBackReadScheduler::GetRequestState(LoadHelpPictures);
    return state == CBackReadScheduler::kFree || state == CBackReadScheduler::kFinished ||
           state == CBackReadScheduler::kCancelled;
}

// option: the window's pad-icon byte (the button assignment for the helps about the
// buttons).
void ShowInWindow(CTalkWindow& window, const char* text, std::uint8_t option = 0) {
    window.ShowMessage(-1, text ? text : "", 1, 1, 0, 4, 0, 0, 1.0f, option, kWrapUnits, 0, 0);
}

} // namespace

std::uint8_t HelpPageOption(std::int32_t helpId, std::int32_t layout) {
    if (helpId != 19 && helpId != 20) return 0;
    if (IsLatinScriptLanguage() && layout != 1) return 0;
    const CGameSaveData* game = GetCurrentGameData();
    return game ? static_cast<std::uint8_t>(game->options.GetFlagOption(CGameOptions::kButtonAssignmentByte)) : 0;
}

namespace {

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

void SetNoticeShowcase(INoticeShowcase* showcase) { g_showcase = showcase; }

// Field by field: the message window is too large for a temporary on the loading
// thread's stack.
void CBattleNoticePanel::Reset() {
    state = requestedState = -1;
    kind = kNone;
    noticeId = -1;
    stateTimer = 0;
    shown = picturesHeld = 0;
    openingTimer = closingTimer = -1;
    finishDelay = 0;
    firstPage = -1;
    pageCount = currentPage = 0;
    pageRecord = SHelpPageRecord{};
    helpPage.Reset();
    memoCard.Reset();
    window.Reset();
    for (SNotice& n : queue) n = SNotice{kNone, -1};
}

bool CBattleNoticePanel::IsMessageDone() const {
    return window.state == CTalkWindow::kShown && window.textBox.pageDone && window.textBox.advanced;
}

void CBattleNoticePanel::ReleasePictures() {
    if (CBackReadScheduler::GetRequestState(LoadHelpPictures) == CBackReadScheduler::kQueued)
        CBackReadScheduler::RemoveRequest(LoadHelpPictures);
    // The panel steps on "FrameStepLoop" while the main thread records and presents
    // frames: the textures leave the device between those, never inside one.
    if (picturesHeld) {
        LockGraphics();
        ReleaseLargePictures();
        UnlockGraphics();
    }
    picturesHeld = 0;
}

// The pictures of the help's pages, read in the background; the panel polls.
void CBattleNoticePanel::RequestPictures() {
    const CAllCutInHelpFixData* help = CAllCutInHelpFixData::GetInstance();
    g_helpPictureCount = 0;
    for (std::uint32_t p = 0; help && p < pageCount && g_helpPictureCount < kLargePictures; ++p) {
        const CCutInHelpFixData* record = help->GetByIndex(firstPage + static_cast<std::int32_t>(p));
        // A picture index outside 0..49 would reach past the help slots.
        if (record && static_cast<std::uint8_t>(record->picture) < kLargePictures)
            g_helpPictures[g_helpPictureCount++] = kLargePictureBase + record->picture;
    }
    picturesHeld = 1;
    // Without the loading thread a queued read would never run: read at once. A run that
    // counts a fixed step a frame reads at once too: the fight stays held under the page
    // for as many steps as the read takes, and a read on the loading thread takes as many
    // as the machine's load makes it, which would move every swing after the page.
    (void)CBackReadScheduler::AddRequestOrRun(LoadHelpPictures, kHelpReadPriority, CMain::RunsByFixedStep());
}

// The current page's layout and text into the message window.
void CBattleNoticePanel::ShowPage() {
    const CAllCutInHelpFixData* help = CAllCutInHelpFixData::GetInstance();
    const std::int32_t p = firstPage + static_cast<std::int32_t>(currentPage);
    const CCutInHelpFixData* record = help ? help->GetByIndex(p) : nullptr;
    pageRecord = SHelpPageRecord{noticeId, record ? record->picture : -1, record ? record->layout : 0};
    helpPage.SetPage(pageRecord);
    const SHelpPageLayout l = HelpPageLayout(pageRecord.layout, IsLatinScriptLanguage());
    window.useCustomRect = 1;
    window.customPos[0] = l.textPos[0];
    window.customPos[1] = l.textPos[1];
    window.customSize[0] = l.textSize[0];
    window.customSize[1] = l.textSize[1];
    ShowInWindow(window, GameTextSet().GetText7(static_cast<std::uint32_t>(p)),
                 HelpPageOption(noticeId, pageRecord.layout));
    LogPrintf(GetLog(), "Battle Notice : help %d page %u of %u shown\n", static_cast<int>(noticeId), currentPage + 1,
              pageCount);
}

// Row 2905 with the monster's name: the Latin-script languages through the grammar
// tags, the others as a checked format.
void CBattleNoticePanel::ShowMonsterMessage() {
    char text[CTextDrawer::kWorkBytes];
    const char* row = GameTextSet().GetGameText(kMonsterMessageRow);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (IsLatinScriptLanguage() && drawer) {
        std::strncpy(text, row ? row : "", sizeof text - 1);
        text[sizeof text - 1] = '\0';
        TagParams params;
        params.Clear();
        params.ids[11][1] = static_cast<std::int16_t>(noticeId);
        drawer->PreprocessTags(text, sizeof text, &params);
    } else {
        const char* name = GetMonsterName(noticeId);
        FormatGameText(text, sizeof text, row ? row : "", {FormatArg::Text(name ? name : "")});
    }
    window.useCustomRect = 0;
    ShowInWindow(window, text);
}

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
    if (noticeKind == 1 && id >= 0 && id < kHelpTopics) {
        if (CGameSaveData* data = GetCurrentGameData()) data->SetContentFlag(id, true);
    }
}

void CBattleNoticePanel::Open() {
    shown = 1;
    state = -1;
    requestedState = 1;
}

void CBattleNoticePanel::Close() {
    ReleasePictures();
    window.textBox.Clear();
    window.Close();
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
        if (kind == 0) {
            ShowMonsterMessage();
            if (g_showcase && g_showcase->IsIdle()) {
                g_showcase->BeginMemo(static_cast<std::uint32_t>(GetMonsterMemoIndex(noticeId)));
                g_showcase->SetInteraction(false);
            }
        }
        if (kind == 1 && static_cast<std::uint32_t>(noticeId) < static_cast<std::uint32_t>(kHelpTopics)) {
            if (const CAllCutInHelpFixData* help = CAllCutInHelpFixData::GetInstance()) {
                std::int32_t count = 0;
                help->FindTopicPages(static_cast<std::uint32_t>(noticeId), &firstPage, &count);
                pageCount = static_cast<std::uint32_t>(count);
            }
            if (pageCount > 0) RequestPictures();
        }
        break;
    case 4:
        if (kind == 0) {
            window.textBox.Clear();
            window.Close();
        } else if (currentPage < pageCount) {
            ShowPage();
        }
        break;
    case 6:
        if (kind == 1) finishDelay = 3;
        if (kind == 0 && g_showcase) g_showcase->End();
        break;
    case 2:
        window.textBox.Clear();
        window.Close();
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
        // A help with no pages in the table (or past the last topic) has nothing to read
        // or show: it finishes at once rather than holding the battle through a close.
        if (kind == 1) requestedState = pageCount > 0 ? 7 : 2;
        else if (IsMessageDone())
            requestedState = 4;
        break;
    case 7:
        if (HelpPicturesRead()) {
            CBackReadScheduler::RemoveRequest(LoadHelpPictures);
            requestedState = 4;
        }
        break;
    case 4:
        if (kind == 0) {
            // The card's second of waiting starts once the showcase has its model.
            if (g_showcase && g_showcase->IsBusy()) {
                stateTimer = 0;
                holdTimer = true;
                break;
            }
            if (g_showcase) g_showcase->SetInteraction(true);
            if (stateTimer >= kCloseWaitFrames && (IsDecideTriggered() || IsCancelTriggered())) {
                PlayDecideSE();
                closingTimer = 0;
                requestedState = 5;
            }
            break;
        }
        // Help pages advance as the message window finishes each; a help without pages
        // has nothing to show and closes at once.
        if (currentPage < pageCount && IsMessageDone() && ++currentPage < pageCount) ShowPage();
        if (currentPage >= pageCount) {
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
        } else if (!g_showcase || g_showcase->HasEnded()) {
            if (g_showcase) g_showcase->Reset();
            requestedState = 2;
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
    window.Update();
    // A monster's card follows its memo entry at every step, on its notice page.
    if (kind == 0) {
        const std::int32_t memo = GetMonsterMemoIndex(noticeId);
        memoCard.SetMonster(static_cast<std::uint32_t>(memo));
        memoCard.page = 1;
        memoCard.Update(IsPadPressed(CMonsterMemoCard::kPadToggleBit));
    }
    holdTimer = false;
    StepState();
    const std::uint32_t step = GetFrameStep();
    if (!holdTimer) stateTimer += step;
    AdvanceTransition(openingTimer, step);
    AdvanceTransition(closingTimer, step);
}

float CBattleNoticePanel::TransitionScale() const {
    constexpr float kQuarterTurn = 1.57079632679f;
    if (closingTimer >= 0)
        return std::cos(kQuarterTurn * static_cast<float>(closingTimer) / static_cast<float>(kTransitionFrames));
    if (openingTimer >= 0)
        return 1.0f - std::cos(kQuarterTurn * static_cast<float>(openingTimer) / static_cast<float>(kTransitionFrames));
    return 1.0f;
}

void CBattleNoticePanel::Draw() {
    if (!shown) return;
    if (state == 4 || (state == 5 && closingTimer >= 0)) {
        CPrimDrawList* list = CPrimDrawList::Get();
        const bool squeezed = list && (openingTimer >= 0 || closingTimer >= 0);
        if (squeezed) {
            openTransform.SetAxisScale(TransitionScale(), 1.0f);
            list->Add(openTransform);
        }
        if (kind == 1) helpPage.Draw();
        if (kind == 0) memoCard.Draw();
        if (squeezed) {
            restoreTransform.Reset();
            list->Add(restoreTransform);
        }
    }
    window.Draw();
}
