/*
 * Runs a two-level manual: a chapter list, and below it a page list that gives way to a
 * full-screen picture viewer. Choosing a page queues a background read; the viewer then loads,
 * fades in, shows and fades out, and either reads a neighbouring page or returns to the list.
 * State changes are written to pendingState and take effect at the start of a later UpdateMain.
 * The file and destination of the read are globals, so a pending read must be ended before its
 * destination goes away. Outside combat, opening the chapter list changes the music and closing it
 * restores the earlier track.
 */
#include "game/ui/menu/ManualMenu.h"

#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/TextureContext.h"
#include "game/battle/BattleEnv.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/main/BackReadScheduler.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kManualTitle = 2994;
constexpr std::uint32_t kChapterLabel = 4401;
// Text row of page 0; the page number is added to it, so page 12 reads row 4420.
constexpr std::uint32_t kPageLabel = 4408;
constexpr std::uint32_t kReadPriority = 32;
constexpr std::int32_t kArrowSprite = 193;
constexpr float kPi = 3.14159265358979f;

// The chapters' first pages; a chapter runs to the next one's first page.
constexpr std::int32_t kChapterFirstPage[CMenuManualSub::kChapters + 1] = {0, 10, 12, 23, 29, 33, 43};

// Pages 8-11 and 18-21 show their pictures in swapped pairs.
constexpr std::int16_t kPagePictures[CMenuManualSub::kPages] = {
    1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 9,  10, 13, 14, 15, 16, 17, 18, 21, 22, 19, 20,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};

TextureList* ArchivePicture(std::uint32_t fileId) { return LoadTextureById(fileId); }
std::uint32_t ManagerTargetMusic() { return GetTargetBGMId(); }
void ManagerRequestMusic(std::uint32_t id, float fade, bool loop) { RequestBGM(id, fade, loop, false, false, nullptr); }

constexpr ManualServices kArchiveServices{ArchivePicture, ManagerTargetMusic, ManagerRequestMusic};
// Atomic because the picture loader reads it from a background request while the menus use it too.
std::atomic<const ManualServices*> g_services{&kArchiveServices};

// The loader's globals: only one page menu reads at a time.
std::atomic<std::int32_t> g_manualFileId{-1};
// The outer pointer says whose slot the loader fills, the inner one is the picture in that slot.
// Null means nobody is waiting.
std::atomic<std::atomic<TextureList*>*> g_manualSlot{nullptr};

void ClearLoader() {
    g_manualSlot.store(nullptr);
    g_manualFileId.store(-1);
}

bool LatinLayout() { return IsLatinScriptLanguage(); }

// Without a battle environment the answer is false, so the music is then left alone.
bool NonCombatScene() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && !env->IsCombatScene();
}

bool IsCancelPressed() {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr && (pads->GetPressed(0) & pads->GetCancelMask()) != 0;
}

bool IsPage(const MenuValueRecord* record) {
    return record != nullptr && record->value >= 0 && record->value < CMenuManualSub::kPages;
}

// The callbacks carry their object as a plain pointer. The cast is valid only because Setup passes
// `this` of exactly this type.
CMenuManualSub* PagesOf(void* context) { return static_cast<CMenuManualSub*>(context); }
CMenuManualMain* ChaptersOf(void* context) { return static_cast<CMenuManualMain*>(context); }

// The list window both menus share: its corner at (120, 72), `rows` rows of 48.
void LayoutManualList(CMenuWindow& menu, std::int32_t rows, float height) {
    const float width = LatinLayout() ? 576.0f : 448.0f;
    const float at[2] = {120.0f, 72.0f}, size[2] = {width, height};
    // The list area lies inside the window: 8 in from each side, 64 below the top and 24 above the
    // bottom, which is the 88 that callers add to their rows. Six rows in Latin layout give a
    // right edge of 688 and a bottom of 424, inside a window ending at 696 and 448.
    menu.SetListLayout(menu.list.frameStyle, at, size, 128, 136, static_cast<std::int32_t>(120.0f + width) - 8,
                       136 + 48 * rows);
    menu.SetLinePitch(48.0f);
}

} // namespace

// Only the pointer is kept, so the services must outlive their use. Null goes back to the archive
// set.
void SetManualServices(const ManualServices* services) { g_services.store(services ? services : &kArchiveServices); }

void LoadManualPicture() {
    std::atomic<TextureList*>* slot = g_manualSlot.load();
    const std::int32_t fileId = g_manualFileId.load();
    // A cleared loader or a file number out of range makes the request end without touching any
    // slot.
    if (slot == nullptr || fileId < 0 || fileId >= CMenuManualSub::kLastFile) return;
    // The release order makes the loaded list visible together with its pointer to a thread that
    // reads the slot with acquire.
    slot->store(g_services.load()->loadPicture(static_cast<std::uint32_t>(fileId)), std::memory_order_release);
}

// ---- page menu ----

std::int16_t CMenuManualSub::PagePicture(std::int32_t page) {
    return page >= 0 && page < kPages ? kPagePictures[page] : 0;
}

// Each picture has one file per language variant, stored side by side. Page 8 shows picture 11, so
// its files begin ten full sets after the first, and the text language selects one within the set.
// A page without a picture, or a file past the end, gives -1.
std::int32_t CMenuManualSub::PageFile(std::int32_t page) {
    const std::int32_t picture = PagePicture(page);
    if (picture <= 0) return -1;
    const std::int32_t file = (picture - 1) * static_cast<std::int32_t>(kLanguageVariants) +
                              static_cast<std::int32_t>(kFirstPictureFile + GetLoadTextLanguage());
    return file < kLastFile ? file : -1;
}

CMenuManualSub::~CMenuManualSub() { ReleasePage(); }

void CMenuManualSub::ReleasePage() {
    // The read is ended before the slot is emptied. In the other order the loader could store a
    // picture after the exchange below, and it would stay behind unreleased.
    if (CBackReadScheduler::HasRequest(LoadManualPicture)) CBackReadScheduler::RemoveRequestAndWait(LoadManualPicture);
    // Only this menu's slot is forgotten: a loader pointing elsewhere is another viewer's.
    std::atomic<TextureList*>* mine = &pageTexture;
    if (g_manualSlot.compare_exchange_strong(mine, nullptr)) g_manualFileId.store(-1);
    // The exchange takes the picture out of the slot, so repeated calls from Setup, Clear and the
    // destructor release it once.
    TextureList* texture = pageTexture.exchange(nullptr);
    if (texture != nullptr) ReleaseTexture(&texture);
}

void CMenuManualSub::Setup() {
    CMenuWindow::Setup();
    ClearLoader();
    ReleasePage();
    // Equal states make SetState do nothing until OnOpen asks for the page list.
    viewerState = pendingState = kNoState;
    stateCounter = arrowCounter = 0;
    currentPage = 0;
    requestedPage = kNoPage;
    LayoutForChapter();
    SetDecideCallback(this, [](void* c, std::int32_t page) { PagesOf(c)->OpenPage(page); });
}

void CMenuManualSub::Clear() {
    ReleasePage();
    ClearLoader();
    CMenuWindow::Clear();
}

void CMenuManualSub::LayoutForChapter() {
    // These are the differences between neighbouring entries of kChapterFirstPage, such as 23 - 12
    // = 11 for the third chapter, and must change with that table. Two rows give a height of 2 *
    // 48 + 88 = 184.
    static constexpr std::int32_t kRows[kChapters] = {10, 2, 11, 6, 4, 10};
    const std::int32_t rows = chapter >= 0 && chapter < kChapters ? kRows[chapter] : 1;
    LayoutManualList(*this, rows, static_cast<float>(rows * 48 + 88));
}

void CMenuManualSub::OnOpen() { pendingState = kPageList; }

// The item values are page numbers of the whole manual, not row numbers: the third chapter adds 12
// to 22. SelectValue and OpenPage rely on this.
void CMenuManualSub::BuildItems() {
    if (chapter < 0 || chapter >= kChapters) return;
    for (std::int32_t page = kChapterFirstPage[chapter]; page < kChapterFirstPage[chapter + 1]; ++page)
        list.AddValueItem(page);
}

void CMenuManualSub::BindLines() { list.SelectValue(currentPage); }

const char* CMenuManualSub::GetTitleText() { return GetGameText(kManualTitle); }

const char* CMenuManualSub::GetItemText(const MenuValueRecord* record) {
    return IsPage(record) ? GetGameText(kPageLabel + static_cast<std::uint32_t>(record->value)) : "";
}

void CMenuManualSub::SetState() {
    if (pendingState == viewerState) return;
    viewerState = pendingState;
    // Restarted on each change, so the fades count from the moment their state was entered.
    stateCounter = 0;
    if (viewerState == kPageList) {
        // Turning pages can cross into another chapter, so the window size and the rows are made
        // anew on every return to the list.
        LayoutForChapter();
        Rebuild();
        // A chapter entered afresh starts on its first page.
        if (ManualPageGroup(currentPage) == chapter) list.SelectValue(currentPage);
        else if (list.count > 0) list.cursor = 0;
        SetInputFocus(true);
    } else {
        // The viewer reads the pad itself, so the list must not react to the same buttons.
        SetInputFocus(false);
    }
}

bool CMenuManualSub::QueuePage(std::int32_t page) {
    const std::int32_t file = PageFile(page);
    if (file < 0) return false;
    // File and slot are set before the request is added, since the loader may run as soon as it is
    // queued. True means only that the page has a file; a request the scheduler drops is noticed
    // in kLoading.
    g_manualFileId.store(file);
    g_manualSlot.store(&pageTexture);
    CBackReadScheduler::AddRequest(LoadManualPicture, nullptr, kReadPriority);
    return true;
}

void CMenuManualSub::OpenPage(std::int32_t page) {
    // PageFile is checked here, so the result of QueuePage below can be ignored.
    if (viewerState != kPageList || page < 0 || page >= kPages || PageFile(page) < 0) return;
    currentPage = page;
    QueuePage(page);
    pendingState = kLoading;
}

void CMenuManualSub::UpdateMain() {
    // Applied first, so a state chosen in the switch below starts on the next update with its
    // counter at zero.
    SetState();
    CMenuWindow::UpdateMain();
    const std::uint32_t step = GetFrameStep();
    switch (viewerState) {
    case kLoading:
        if (CBackReadScheduler::HasRequest(LoadManualPicture)) {
            if (CBackReadScheduler::IsRequestInState(LoadManualPicture, CBackReadScheduler::kFinished)) {
                CBackReadScheduler::RemoveRequest(LoadManualPicture);
                ClearLoader();
                pendingState = kFadingIn;
            }
        } else {
            // Dropped by a full queue or cancelled: nothing will come.
            pendingState = kSwitching;
        }
        break;
    case kFadingIn:
        if (stateCounter >= kFadeSteps) pendingState = kShowing;
        break;
    case kShowing: {
        std::int32_t request = currentPage;
        if (IsCancelPressed()) {
            PlayCursorSE();
            // No requested page tells kSwitching to return to the list once the fade is over.
            requestedPage = kNoPage;
            pendingState = kFadingOut;
        } else {
            // Pages wrap at both ends of the whole manual: left from page 0 goes to the last page.
            // Left wins when both directions are reported.
            if (IsPadRepeated(kButtonLeft)) request = currentPage == 0 ? kPages - 1 : currentPage - 1;
            else if (IsPadRepeated(kButtonRight)) request = currentPage == kPages - 1 ? 0 : currentPage + 1;
            if (request != currentPage) {
                PlaySystemSE0();
                requestedPage = request;
                pendingState = kFadingOut;
            }
        }
        arrowCounter += step;
        break;
    }
    case kFadingOut:
        if (stateCounter >= kFadeSteps) pendingState = kSwitching;
        break;
    case kSwitching: {
        // The old picture is freed before QueuePage points the loader at the same slot; a new read
        // would otherwise overwrite the only pointer to it.
        ReleasePage();
        const std::int32_t page = requestedPage;
        // A request is used once: a page whose read is dropped goes back to the list
        // instead of asking again for ever.
        requestedPage = kNoPage;
        if (page == kNoPage) {
            pendingState = kPageList;
            break;
        }
        currentPage = page;
        // The chapter follows the page, so turning right from page 9 to page 10 and cancelling
        // shows the second chapter's list.
        chapter = ManualPageGroup(page);
        pendingState = QueuePage(page) ? kLoading : kPageList;
        break;
    }
    default: break;
    }
    stateCounter += step;
}

void CMenuManualSub::DrawMain() {
    if (viewerState == kPageList) {
        list.Draw();
        return;
    }
    const bool faded = viewerState == kFadingIn || viewerState == kShowing || viewerState == kFadingOut;
    TextureList* texture = PageTexture();
    // A read that gave no picture also ends here, leaving the screen without a page while the
    // states run on.
    if (!faded || pendingState == kSwitching || texture == nullptr) return;
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (const fzgl::S_TEXTURE_BINDING* t = texture->Slot(0)) {
        // Only the 1920 by 1080 part of the texture is shown: a width of 2048 gives 0.9375. A zero
        // size keeps the full range and avoids the division.
        if (t->m_width != 0) uv[2] = 1920.0f / static_cast<float>(t->m_width);
        if (t->m_height != 0) uv[3] = 1080.0f / static_cast<float>(t->m_height);
    }
    // At a count of 4 the fade is 0.25, giving an alpha of 63 when fading in and 191 when fading
    // out. The cap holds it at 1 when a step carries the count past 16.
    const float fade = std::min(static_cast<float>(stateCounter) / 16.0f, 1.0f);
    const float alpha = viewerState == kFadingIn ? fade : viewerState == kFadingOut ? 1.0f - fade : 1.0f;
    const float screen[4] = {0.0f, 0.0f, 1920.0f, 1080.0f};
    pageSprite = CPrimSprt{};
    pageSprite.SetPicture(TextureOfList(texture, 0), screen, uv, static_cast<std::uint8_t>(255.0f * alpha));
    QueueBlock(pageSprite);
    if (viewerState != kShowing || CommonSheet == nullptr) return;
    // Half a sine wave per 60 counts, so the shift runs from 0 to 12 and back without turning
    // negative. At 30 the arrows stand at 60 and 1800, their widest.
    const float bob = 12.0f * std::sin(kPi * static_cast<float>(arrowCounter % 60) / 60.0f);
    const SpriteDef& arrow = GetCommonSpriteDef(kArrowSprite);
    const float x[2] = {72.0f - bob, 1788.0f + bob};
    for (std::uint32_t i = 0; i < 2; ++i) {
        arrows[i] = CPrimQuad{};
        arrows[i].SetSpriteAt(&arrow, CommonSheet, {x[i], 516.0f});
        if (i == 1) arrows[i].RotateAboutCentre(kPi);
        QueueBlock(arrows[i]);
    }
}

// ---- chapter menu ----

void CMenuManualMain::Setup() {
    CMenuWindow::Setup();
    LayoutManualList(*this, CMenuManualSub::kChapters, 376.0f);
    // The page menu is set up once and kept through repeated Setup calls; Clear marks it as not
    // set up again.
    if (pages.state == CPartWindow::kNotSetUp) {
        pages.Setup();
        pages.state = CPartWindow::kClosed;
    }
    pages.SetNotify(this, [](void* c) { ChaptersOf(c)->OnSubMenuClosed(); });
    SetDecideCallback(this, [](void* c, std::int32_t chapter) { ChaptersOf(c)->OnDecideRow(chapter); });
    rememberedMusic = kNoMusic;
}

void CMenuManualMain::Clear() {
    // Torn down while open (the pause screen closed at once): the music goes back as
    // a close would have asked.
    OnClose();
    pages.Clear();
    pages.state = CPartWindow::kNotSetUp;
    CMenuWindow::Clear();
}

void CMenuManualMain::UpdateMain() { CMenuWindow::UpdateMain(); }

void CMenuManualMain::OnOpen() {
    rememberedMusic = kNoMusic;
    if (!NonCombatScene()) return;
    const ManualServices* music = g_services.load();
    // Asked before the manual's own music is requested; afterwards the target would be the
    // manual's track and the earlier one would be lost.
    rememberedMusic = music->targetMusic();
    music->requestMusic(kManualMusic, kMusicFade, true);
}

void CMenuManualMain::OnClose() {
    if (rememberedMusic < 240) g_services.load()->requestMusic(rememberedMusic, kMusicFade, true);
    // Forgotten after use, because Clear calls this again even when the menu was already closed.
    rememberedMusic = kNoMusic;
}

void CMenuManualMain::BuildItems() {
    for (std::int32_t chapter = 0; chapter < CMenuManualSub::kChapters; ++chapter) list.AddValueItem(chapter);
}

const char* CMenuManualMain::GetTitleText() { return GetGameText(kManualTitle); }

const char* CMenuManualMain::GetItemText(const MenuValueRecord* record) {
    if (record == nullptr || record->value < 0 || record->value >= CMenuManualSub::kChapters) return "";
    return GetGameText(kChapterLabel + static_cast<std::uint32_t>(record->value));
}

void CMenuManualMain::OnDecideRow(std::int32_t chapter) {
    if (chapter < 0 || chapter >= CMenuManualSub::kChapters) return;
    // The chapter is set first because LayoutForChapter and BuildItems read it. inputDone is reset
    // so that OnSubMenuClosed does not act on an earlier visit, and the input then passes to the
    // page menu.
    pages.chapter = chapter;
    pages.LayoutForChapter();
    pages.inputDone = false;
    pages.Open(true, false);
    pages.SetInputFocus(true);
    SetInputFocus(false);
}

void CMenuManualMain::OnSubMenuClosed() {
    if (!pages.inputDone) return;
    pages.SetInputFocus(false);
    pages.Open(false, true);
    SetInputFocus(true);
    // The cursor goes to the chapter the viewer ended in, which may differ from the one that was
    // chosen.
    list.SelectValue(pages.chapter);
}
