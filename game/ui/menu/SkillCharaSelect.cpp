/*
 * Lists the characters whose skills can be viewed and opens the skill board for the one decided.
 * BuildItems fills the list and characterIds in parallel, OnCharacterDecided hands those ids to
 * the board and closes the select, and OnSkillBoardClosed handles the way back. The mode must be
 * set through SetMode, as it decides who draws the windows and whether the message window takes
 * part: in mode 0 input waits for its text, while mode 1 leaves it alone.
 */
#include "game/ui/menu/SkillCharaSelect.h"

#include "game/data/GameTextSet.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/query/SkillQueries.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint32_t kSelectChurchTitle = 3823;
constexpr std::uint32_t kSelectSkillsTitle = 2877;
constexpr std::uint32_t kSelectBoardClosedText = 2957;

// Fully typed out (or no window at all): the select may take input.
bool SelectTextShown(const CTalkWindow* window) {
    return window == nullptr || window->state == CTalkWindow::kIdle || window->textBox.pageDone != 0;
}

} // namespace

void CMenuSkillCharaSelect::Setup() {
    CMenuWindow::Setup();
    std::fill(std::begin(characterIds), std::end(characterIds), -1);
    characterCount = 0;
    mode = -1;
    position[0] = 636.0f;
    position[1] = 120.0f;
    const float frameSize[2] = {648.0f, 696.0f};
    frame.SetFrame(position, frameSize, 41, 1, 1.0f);
    const float listAt[2] = {672.0f, 188.0f}, listSize[2] = {576.0f, 596.0f};
    SetListLayout(3, listAt, listSize, 684, 200, 1224, 768);
    // At a pitch of 72 the 596 high list holds 8 whole rows (576) with 20 to spare; DrawMain gives
    // the scroll arrows the same 8.
    SetLinePitch(72.0f);
    SetLineTextOffset(0.0f, 8.0f);
    const float barAt[2] = {672.0f, 188.0f}, barOffset[2] = {554.0f, 16.0f};
    list.SetScrollBar(barAt, barOffset, 564.0f);
    // The qualified call runs the base plate's own Init, whatever CSkillCharaPlate declares under
    // that name.
    for (CSkillCharaPlate& row : rows) row.CEquipPlateBase::Init({0xFFFFFFFFu, 0.0f, 0.0f});
    SetDecideCallback(this, OnCharacterDecided);
    skillBoard.Init();
    skillBoard.SetViewMode(0);
    skillBoard.SetNotify(this, OnSkillBoardClosed);
    skillBoard.windowPos[0] = 152.0f;
    skillBoard.windowPos[1] = 80.0f;
    boardCloseRequested = false;
}

void CMenuSkillCharaSelect::Clear() {
    CMenuWindow::Clear();
    std::fill(std::begin(characterIds), std::end(characterIds), -1);
    characterCount = 0;
}

// Select and board always get the same frame skip and layer. Mode 1 gives them layer 4 with frame
// skip on, which RunSkillBoard and DrawSkillBoard require; any other mode gives layer 0 with it
// off.
void CMenuSkillCharaSelect::SetMode(std::int32_t m) {
    mode = m;
    skillBoard.SetViewMode(m);
    const bool ownerDrawn = m == kModeChurch;
    SetFrameSkip(ownerDrawn);
    skillBoard.SetFrameSkip(ownerDrawn);
    layer = ownerDrawn ? kOwnerDrawnLayer : 0;
    skillBoard.layer = layer;
}

void CMenuSkillCharaSelect::BuildItems() {
    std::fill(std::begin(characterIds), std::end(characterIds), -1);
    characterCount = 0;
    list.ClearItems();
    std::int32_t party[4];
    const std::int32_t inParty = ListPartyFamilyIds(party, 4, false);
    std::int32_t rest[kMaxCharacters];
    const std::int32_t inRoster = ListPartyCharacters(rest, static_cast<std::int32_t>(kMaxCharacters));
    auto add = [this](std::int32_t id) {
        // Ids outside 0 to 99 are dropped, and so is anything past 16 entries: four party members
        // leave room for 12 more. Duplicates are not checked, so an id reported by both queries
        // would get two rows.
        if (id < 0 || id > 99 || characterCount >= static_cast<std::int32_t>(kMaxCharacters)) return;
        // Both stores grow together, which keeps a list index valid as an index into characterIds;
        // the decide callback relies on that.
        characterIds[characterCount++] = id;
        list.AddValueItem(id);
    };
    for (std::int32_t i = 0; i < inParty; ++i) add(party[i]);
    for (std::int32_t i = 0; i < inRoster; ++i) add(rest[i]);
}

void CMenuSkillCharaSelect::BindLines() {
    for (std::uint32_t i = 0; i < kRows && i < LineObjects(); ++i) {
        lines[i].SetPlate(&rows[i]);
        // The mode is copied at binding time, so a later SetMode does not reach the rows until the
        // lines are bound again.
        rows[i].pointMode = mode;
    }
}

void CMenuSkillCharaSelect::UpdateMain() {
    CMenuWindow::UpdateMain();
    if (mode != kModeSkills || messageWindow == nullptr) return;
    messageWindow->Update();
    // Focus returns only after the text is fully typed out, so the player cannot choose while the
    // prompt is still appearing.
    if (!HasInputFocus() && SelectTextShown(messageWindow)) SetInputFocus(true);
}

void CMenuSkillCharaSelect::DrawMain() {
    const float x = position[0], y = position[1];
    LayoutText(titleGlyphs, kTitleGlyphs, GetGameText(mode == kModeChurch ? kSelectChurchTitle : kSelectSkillsTitle), x + 588.0f,
               y + 34.0f, PlateStyle(32, 32, 25, 2), false, 0.0f);
    QueueBlock(frame);
    QueueSprites(titleGlyphs, kTitleGlyphs);
    if (mode == kModeSkills && messageWindow != nullptr) messageWindow->Draw();
    list.Draw();
    const float up[2] = {x + 304.0f, y + 62.0f}, down[2] = {x + 304.0f, y + 646.0f};
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), 8, static_cast<std::int32_t>(list.count));
}

std::int32_t CMenuSkillCharaSelect::GetSelectedFamilyId() const {
    if (list.count == 0) return -1;
    const MenuValueRecord* record = GetCursorData();
    return record != nullptr ? record->value : -1;
}

void CMenuSkillCharaSelect::DropFocus() { SetInputFocus(false); }

void CMenuSkillCharaSelect::OnCharacterDecided(void* context, std::int32_t) {
    auto* self = static_cast<CMenuSkillCharaSelect*>(context);
    // A decision made while the prompt is still typing is ignored, and the focus is kept.
    if (self->mode == kModeSkills && !SelectTextShown(self->messageWindow)) return;
    const std::int32_t id = self->GetSelectedFamilyId();
    const bool nothingToShow = self->mode == kModeChurch && SumLearnedSkillCosts(id) < 1;
    if (id >= 0 && id < 100 && !nothingToShow) {
        const std::int32_t index = static_cast<std::int32_t>(self->list.cursor);
        // The board receives the whole list plus the cursor position, not just the one character.
        self->skillBoard.ShowMembers(self->characterIds, static_cast<std::uint32_t>(self->characterCount), index);
        self->skillBoard.SetInputFocus(true);
        self->skillBoard.inputDone = false;
        self->skillBoard.Open(true, false);
        // The select is hidden while its board is open.
        self->state = kClosed;
    }
    // Reached even when no board was opened. UpdateMain gives the focus back only in mode 0, so in
    // mode 1 that is left to others.
    self->DropFocus();
    if (self->mode == kModeSkills && self->messageWindow != nullptr) self->messageWindow->ClearAndClose();
}

void CMenuSkillCharaSelect::OnSkillBoardClosed(void* context) {
    auto* self = static_cast<CMenuSkillCharaSelect*>(context);
    if (self->mode == kModeSkills) {
        // Without focus, UpdateMain holds the input back until the new text has been typed out.
        self->DropFocus();
        if (self->messageWindow != nullptr)
            self->messageWindow->ShowMessage(-1, GetGameText(kSelectBoardClosedText), 1, 1, 0, 0, 0, 0, 1.0f, 0, 31.0f, 0, 0);
    }
    if (self->boardCloseRequested) {
        // Cleared before the board is told to close, so a notification raised by that call would
        // not enter this block again.
        self->boardCloseRequested = false;
        self->skillBoard.SetInputFocus(false);
        self->skillBoard.Open(false, true);
        self->state = kOpen;
    }
}

void CMenuSkillCharaSelect::Close() {
    boardCloseRequested = true;
    // Reuses the board's own callback with the request set; in mode 0 this shows the closing text
    // as well.
    OnSkillBoardClosed(this);
    boardCloseRequested = false;
    DropFocus();
    // Must come last, because the callback has just set the state to open.
    state = kClosed;
}

void CMenuSkillCharaSelect::RunSkillBoard() {
    // In mode 0 the board is not owner-driven, so this returns at once and the board is not
    // updated from here.
    if (!skillBoard.IsFrameSkip() || !skillBoard.IsRegistered()) return;
    skillBoard.UpdateInput();
    skillBoard.Update();
}

void CMenuSkillCharaSelect::DrawSkillBoard() {
    if (!skillBoard.IsFrameSkip() || !skillBoard.IsRegistered()) return;
    skillBoard.Draw();
}
