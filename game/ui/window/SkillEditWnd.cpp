/*
 * Drives a skill tree screen on which a grid cursor picks slots for one member at a time.
 * ShowMembers and SelectMember load a member's tree. From then on input, the confirm callback and
 * StateStep write requestedMode, and the next UpdateMain enters that mode through EnterState. With
 * viewMode 0 a slot is asked about, learned and announced, and then newly opened slots are
 * highlighted; with viewMode 1 a countdown pays back the points of forgotten skills. viewMode has
 * to be set before ShowMembers, since both the first mode and the refund sum depend on it.
 */
#include "game/ui/window/SkillEditWnd.h"

#include "game/data/CharacterRecord.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/SkillFixData.h"
#include "game/data/TextLanguage.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/query/SkillQueries.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

namespace {

// Each value is a single bit, so these are masks for the pad queries in UpdateInput and StateStep.
constexpr std::uint32_t kSkillUp = 0x10u, kSkillRight = 0x20u, kSkillDown = 0x40u, kSkillLeft = 0x80u;
constexpr std::uint32_t kSkillPrevious = 0x40000u, kSkillNext = 0x80000u;
constexpr std::uint32_t kLearnedText = 2946, kQuestionText = 2948, kGreetingText = 2955;

// The slot shown in each cell, -1 for an empty cell; slots 9..11 have none.
constexpr std::int8_t kGrid[CUISkillEditWnd::kRows][CUISkillEditWnd::kColumns] = {
    {-1, 0, 1, 2, 28, 29, 30, 31, 32},    {-1, 3, 4, 5, 33, 34, 35, 36, 37},
    {-1, 6, 7, 8, 38, 39, 40, 41, 42},    {-1, -1, -1, -1, 43, 44, 45, 46, 47},
    {12, 13, 14, 15, 48, 49, 50, 51, 52}, {16, 17, 18, 19, -1, -1, -1, -1, -1},
    {20, 21, 22, 23, 53, 54, 55, 56, 57}, {24, 25, 26, 27, 58, 59, 60, 61, 62},
};

// Maps learnResult to the message of mode 9. The code is the reason from CheckLearn, or -1 when
// the cursor has no slot, and -1 falls to the default text.
std::uint32_t RefusalText(std::int32_t code) {
    switch (code) {
    case 0: return 2941;
    case 1: return 2947;
    case 2: return 2940;
    default: return 2939;
    }
}

// Texture rectangles for the whole sheet, indexed by sprite number: icons first, the larger parts
// from 192 on.
struct SkillSheetTable {
    SpriteDef defs[CUISkillEditWnd::kSheetSprites];
    constexpr SkillSheetTable() : defs{} {
        for (std::int32_t n = 0; n < CUISkillEditWnd::kSheetIcons; ++n) {
            // Sixteen 64-pixel icons fill one 1024-pixel row. Icon 37 lies at column 5, row 2, so
            // x is 320 and y is 128.
            const auto x = static_cast<std::uint16_t>(n % 16 * 64), y = static_cast<std::uint16_t>(n / 16 * 64);
            defs[n] = SpriteDef{0, static_cast<std::uint16_t>(n), x, y, 64, 64, 1024, 1024};
        }
        // The parts, left to right below the icons.
        defs[192] = SpriteDef{0, 192, 0, 768, 84, 104, 1024, 1024};
        // A part's x plus its width must not pass the next part's x: 96 + 128 = 224, where 194
        // begins.
        defs[193] = SpriteDef{0, 193, 96, 768, 128, 120, 1024, 1024};
        defs[194] = SpriteDef{0, 194, 224, 768, 64, 64, 1024, 1024};
        defs[195] = SpriteDef{0, 195, 288, 768, 64, 64, 1024, 1024};
        defs[196] = SpriteDef{0, 196, 352, 768, 32, 32, 1024, 1024};
        defs[197] = SpriteDef{0, 197, 384, 768, 40, 40, 1024, 1024};
    }
};
// Built at compile time, so an index beyond kSheetSprites in the constructor stops the build
// instead of writing past the array.
constexpr SkillSheetTable kSkillSheet;

} // namespace

CUISkillEditWnd::CUISkillEditWnd() {
    // Nothing shows before the first drawing lays it out.
    HideSprites(prims.heading, kHeadingGlyphs);
    for (auto& glyphs : prims.subHeadings) HideSprites(glyphs, kBoxHeadingGlyphs);
    for (ValueBox* box : {&prims.price, &prims.refund, &prims.points}) {
        HideSprites(box->label, kBoxHeadingGlyphs);
        HideSprites(box->number, kValueGlyphs);
        HideSprites(box->unit, SkillInfoPanel::kUnitGlyphs);
    }
    SkillInfoPanel::Glyphs& g = infoPanel.glyphs;
    HideSprites(g.name, SkillInfoPanel::kNameGlyphs);
    for (auto& label : g.labels) HideSprites(label, SkillInfoPanel::kLabelGlyphs);
    HideSprites(g.description, SkillInfoPanel::kDescriptionGlyphs);
    HideSprites(g.requirement, SkillInfoPanel::kRequirementGlyphs);
    HideSprites(g.cost, SkillInfoPanel::kCostGlyphs);
    HideSprites(g.unit, SkillInfoPanel::kUnitGlyphs);
    Init();
}

// Puts the window back to having no member, no view and no running animation. It can be called
// again on a used window.
void CUISkillEditWnd::Init() {
    std::fill(std::begin(memberIds), std::end(memberIds), -1);
    memberIndex = 0;
    memberCount = 0;
    memberId = -1;
    treeColumn = -1;
    windowPos[0] = windowPos[1] = 0.0f;
    cursorCol = cursorRow = 0;
    learnSlot = -1;
    highlightSlot = -1;
    learnFrames = 0.0f;
    highlightFrames = 0;
    resetTimer = 0;
    learnSoundPlayed = false;
    // No request made in this code is -1, so the first one after Init differs from mode and
    // UpdateMain enters it.
    mode = -1;
    infoPanel.Reset();
    viewMode = -1;
    refundLeft = 0;
    messageWindow.textBox.Reset();
    // The confirm window is set up once; a later Init finds another state and skips this.
    if (confirmWindow.state == kNotSetUp) confirmWindow.Initialize();
    // The lambda captures nothing, so it converts to a plain function pointer, and the object
    // travels as the context. This window must therefore stay at the same address while the
    // confirm window can still notify it.
    confirmWindow.SetNotify(this, [](void* c) { static_cast<CUISkillEditWnd*>(c)->OnConfirm(); });
    std::fill(std::begin(highlightFlags), std::end(highlightFlags), false);
    std::fill(std::begin(newFlags), std::end(newFlags), false);
}

// Null without a member, and the lookup can fail too, so callers test the result before using it.
CCharacterRecord* CUISkillEditWnd::Record() const {
    return memberId < 0 ? nullptr : GetCharacterRecordOfFamily(static_cast<std::uint32_t>(memberId));
}

// --- members -----------------------------------------------------------------------

void CUISkillEditWnd::ShowMembers(const std::int32_t* ids, std::uint32_t count, std::int32_t firstIndex) {
    memberCount = std::min(count, kMaxMembers);
    std::fill(std::begin(memberIds), std::end(memberIds), -1);
    if (ids != nullptr) std::copy(ids, ids + memberCount, memberIds);
    if (viewMode == 0) {
        // The learning view opens with the greeting of mode 1; other views go straight to mode 0.
        SelectMember(std::max(firstIndex, 0), 1);
    } else {
        SelectMember(firstIndex, 0);
    }
}

// Makes one member current and rebuilds what depends on it. The tree position has to be set before
// SnapCursor, because whether a cell is selectable is read from that tree.
void CUISkillEditWnd::SelectMember(std::int32_t index, std::int32_t nextState) {
    memberIndex = std::max(index, 0);
    // An index at or beyond the count names no member.
    memberId = memberIndex < static_cast<std::int32_t>(memberCount) ? memberIds[memberIndex] : -1;
    // Ids outside 0..99 get no tree. Row and column are then -1, every slot counts as empty, and
    // the cursor finds no cell to rest on.
    const CCharacterRecord* record = memberId >= 0 && memberId < 100 ? Record() : nullptr;
    treeRow = record != nullptr ? record->GetSkillTreeRow() : -1;
    treeColumn = record != nullptr ? record->GetSkillTreeColumn() : -1;
    SnapCursor();
    std::fill(std::begin(highlightFlags), std::end(highlightFlags), false);
    std::fill(std::begin(newFlags), std::end(newFlags), false);
    // The refund is summed here, while the skills are still learned. After ForgetAllSkills the
    // learned slots it is based on would be gone.
    if (viewMode == 1) refundLeft = refundTotal = memberId >= 0 ? SumLearnedSkillCosts(memberId) : 0;
    // Silent, so slots that open on a member change are flagged as new without starting a
    // highlight that would block input. It must follow the clearing of newFlags above.
    CollectNewSkills(true);
    requestedMode = nextState;
}

// --- grid ----------------------------------------------------------------------------

std::int32_t CUISkillEditWnd::GetCellSlot(std::int32_t col, std::int32_t row) {
    if (col < 0 || col >= kColumns || row < 0 || row >= kRows) return -1;
    return kGrid[row][col];
}

// A slot holds a skill when its id lies in 0..249. Slots out of range count as empty, so callers
// may pass the -1 of an empty cell.
bool CUISkillEditWnd::IsSlotEmpty(std::int32_t slot) const {
    if (slot < 0 || slot >= static_cast<std::int32_t>(kSlots)) return true;
    const std::int32_t id = GetSkillTreeSlotSkillId(treeRow, treeColumn, static_cast<std::uint32_t>(slot));
    // A missing tree answers -1: no skill either.
    return id < 0 || id >= 250;
}

bool CUISkillEditWnd::IsCellSelectable(std::int32_t col, std::int32_t row) const {
    return !IsSlotEmpty(GetCellSlot(col, row));
}

// True while a learn effect, a highlight or the reset countdown runs.
bool CUISkillEditWnd::IsAnimating() const { return learnSlot >= 0 || highlightSlot >= 0 || resetTimer > 0; }

// Each search clamps at the grid's edge and looks at the edge cell again, so a move
// from an edge keeps the cursor where it is. A column (row) without a cell is left for
// the next one, searched from the row (column) the move started on.
void CUISkillEditWnd::Search(std::int32_t dCol, std::int32_t dRow) {
    const bool vertical = dRow != 0;
    const std::int32_t lanes = vertical ? kColumns : kRows;
    const std::int32_t steps = vertical ? kRows : kColumns;
    std::int32_t col = cursorCol, row = cursorRow;
    for (std::int32_t lane = 0; lane < lanes; ++lane) {
        // Each lane works on copies, so a failed lane does not disturb the starting row or column
        // of the next.
        std::int32_t c = col, r = row;
        for (std::int32_t i = 0; i < steps; ++i) {
            c = std::clamp(c + dCol, 0, kColumns - 1);
            r = std::clamp(r + dRow, 0, kRows - 1);
            if (IsCellSelectable(c, r)) {
                cursorCol = c;
                cursorRow = r;
                return;
            }
        }
        if (vertical) {
            col = (col + 1) % kColumns;
        } else {
            row = (row + 1) % kRows;
        }
    }
}

// Brings the cursor onto a cell with a skill, trying down, then right, then the next column. It
// ends after kColumns passes, so on an empty tree the cursor can still rest on a cell without a
// slot, and callers must allow for that.
void CUISkillEditWnd::SnapCursor() {
    if (cursorCol < 0 || cursorCol >= kColumns) cursorCol = 0;
    if (cursorRow < 0 || cursorRow >= kRows) cursorRow = 0;
    for (std::int32_t i = 0; i < kColumns; ++i) {
        if (!IsCellSelectable(cursorCol, cursorRow)) MoveDown();
        if (!IsCellSelectable(cursorCol, cursorRow)) MoveRight();
        if (IsCellSelectable(cursorCol, cursorRow)) return;
        cursorCol = (cursorCol + 1) % kColumns;
    }
}

// Scans row by row, left to right, for a learned slot below 12, and leaves the cursor alone if
// there is none.
void CUISkillEditWnd::PlaceCursorOnFirstLearned() {
    const CCharacterRecord* record = Record();
    for (std::int32_t row = 0; row < kRows; ++row) {
        for (std::int32_t col = 0; col < kColumns; ++col) {
            const std::int32_t slot = GetCellSlot(col, row);
            if (slot < 0 || slot >= 12 || IsSlotEmpty(slot)) continue;
            if (record == nullptr || record->GetSkillSlotState(slot) != 2) continue;
            cursorCol = col;
            cursorRow = row;
            // The panel is set directly because StateStep, which otherwise follows the cursor,
            // runs only in viewMode 0.
            infoPanel.slot = slot;
            return;
        }
    }
}

void CUISkillEditWnd::TerminateConfirm() { confirmWindow.Terminate(); }

// --- cell look -------------------------------------------------------------------------

std::int32_t CUISkillEditWnd::GetSlotIconType(std::int32_t slot) const {
    if (IsSlotEmpty(slot)) return kNoSkillIcon;
    const std::int32_t id = GetSkillTreeSlotSkillId(treeRow, treeColumn, static_cast<std::uint32_t>(slot));
    const CAllSkillFixData* table = CAllSkillFixData::GetInstance();
    const CSkillFixData* skill = table != nullptr ? table->GetById(id) : nullptr;
    return skill != nullptr ? skill->icon : kNoSkillIcon;
}

// Slot states are 0 locked, 1 open for learning and 2 learned. Each icon type owns two
// neighbouring sprites: type 5 shows sprite 10 when learned and 11 when open.
std::int32_t CUISkillEditWnd::GetSlotIcon(std::int32_t slot, std::int32_t slotState) const {
    std::int32_t icon = kNoSkillIcon;
    if (!IsSlotEmpty(slot)) {
        const std::int32_t t = GetSlotIconType(slot);
        if (slotState == 0) {
            icon = kLockedIcon;
        } else if (t != kNoSkillIcon) {
            icon = slotState == 2 ? 2 * t : 2 * t + 1;
        } // a missing type keeps the empty cell's icon rather than 2t of it
    }
    // Anything outside the icon part of the sheet becomes -1, so a bad type cannot pick one of the
    // larger parts.
    return icon >= 0 && icon < kSheetIcons ? icon : -1;
}

// A cost of -1 means none to show: the slot is out of range, has no cost or is still locked.
// Without a record the slot is treated as locked.
CUISkillEditWnd::CostBadge CUISkillEditWnd::GetSlotCostBadge(std::int32_t slot) const {
    if (slot < 0 || slot >= static_cast<std::int32_t>(kSlots)) return {-1, 80};
    const std::int32_t cost = GetSkillTreeSlotCost(treeRow, treeColumn, static_cast<std::uint32_t>(slot));
    if (cost < 0) return {-1, 80};
    const CCharacterRecord* record = Record();
    const std::int32_t slotState = record != nullptr ? record->GetSkillSlotState(slot) : 0;
    if (slotState == 2) return {cost, 79};
    if (slotState == 1) return {cost, 80};
    return {-1, 80};
}

// --- states ----------------------------------------------------------------------------

void CUISkillEditWnd::ShowText(const char* text, bool wait) {
    messageWindow.ShowMessage(-1, text != nullptr ? text : "", wait ? 1 : 0, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1.0f,
                              0, 31.0f, 0, 0);
}

// Runs once per mode change and sets up what the mode shows. Modes without a case of their own,
// such as 0, 2, 4 and 5, clear and close the message window.
void CUISkillEditWnd::EnterState(std::int32_t state) {
    mode = state;
    learnFrames = 0.0f;
    switch (state) {
    case 1: ShowText(GetGameText(kGreetingText), true); break;
    // learnResult must be stored before mode 9 is requested, since the text is chosen here.
    case 9: ShowText(GetGameText(RefusalText(learnResult)), true); break;
    case 7: ShowText(GetGameText(kQuestionText), false); break;
    case 6: {
        // The cursor moves only in mode 0, so it still stands on the slot just learned.
        const std::int32_t slot = CursorSlot();
        const std::int32_t id =
            slot >= 0 ? GetSkillTreeSlotSkillId(treeRow, treeColumn, static_cast<std::uint32_t>(slot)) : -1;
        char text[CTextDrawer::kWorkBytes];
        const char* format = GetGameText(kLearnedText);
        // Latin-script languages get the raw text first and have the skill tag expanded in place;
        // the others insert the name as a format argument.
        if (IsLatinScriptLanguage()) {
            std::snprintf(text, sizeof text, "%s", format != nullptr ? format : "");
            ExpandSkillTag(text, sizeof text, id);
        } else {
            const char* name = GetSkillName(id);
            FormatGameText(text, sizeof text, format != nullptr ? format : "",
                           {FormatArg::Text(name != nullptr ? name : "")});
        }
        ShowText(text, true);
        break;
    }
    case 8:
        if (!confirmWindow.CUIWindow::IsRegistered()) {
            // OnConfirm learns on result 0, so the value selected at opening is not the one that
            // spends points.
            confirmWindow.SelectValue(1);
            confirmWindow.Open(true, false);
            confirmWindow.CUIWindow::SetInputFocus(true);
        }
        break;
    default:
        messageWindow.textBox.Clear();
        messageWindow.Close();
        break;
    }
}

// A new mode is entered in one call and first stepped in the next, so no step runs on a mode whose
// message is not yet set. Requesting the current mode again does not re-enter it.
void CUISkillEditWnd::UpdateMain() {
    if (requestedMode != mode) {
        EnterState(requestedMode);
        return;
    }
    messageWindow.Update();
    if (viewMode == 0) {
        StateStep();
    } else if (viewMode == 1 && resetTimer >= 1) {
        resetTimer -= static_cast<std::int32_t>(GetFrameStep());
        if (resetTimer <= 0) FinishReset();
    }
}

// Moves between the modes of the learning view. A successful learn goes 7, 8, 5, 6, 2, then
// alternates between 4 and 2 while slots keep opening, and returns to 0.
void CUISkillEditWnd::StateStep() {
    const std::uint8_t advanced = messageWindow.textBox.advanced;
    switch (mode) {
    case 0:
        if (memberCount >= 2) {
            const std::int32_t n = static_cast<std::int32_t>(memberCount);
            std::int32_t next = -1;
            // Adding n before subtracting keeps the remainder from going negative: with four
            // members, index 0 steps back to (0 + 3) % 4 = 3.
            if (IsPadRepeated(kSkillPrevious)) next = (memberIndex + n - 1) % n;
            else if (IsPadRepeated(kSkillNext)) next = (memberIndex + 1) % n;
            if (next >= 0) {
                SelectMember(next, 0);
                PlaySystemSE0();
            }
        }
        infoPanel.familyId = memberId;
        infoPanel.treeRow = treeRow;
        infoPanel.treeColumn = treeColumn;
        infoPanel.slot = CursorSlot();
        break;
    case 1:
    case 9:
        if (advanced) requestedMode = 0;
        break;
    case 2:
        // Slots opened by one pass are already open in the next, so the loop between 2 and 4 ends
        // with the first pass that opens nothing.
        if (CollectNewSkills(false)) {
            learnFrames = 0.0f;
            requestedMode = 4;
        } else {
            requestedMode = 0;
        }
        break;
    case 3:
        CollectNewSkills(true);
        requestedMode = 0;
        break;
    case 4:
        if (highlightSlot < 0) requestedMode = 2;
        break;
    case 5:
        if (learnSlot < 0) requestedMode = 6;
        break;
    case 6:
        if (advanced) requestedMode = 2;
        break;
    case 7:
        if (messageWindow.textBox.pageDone) requestedMode = 8;
        break;
    default: break;
    }
    // The timers run after the switch, so modes 4 and 5 notice a finished effect one call later.
    // Clearing the slot is what ends the effect and lets input through again.
    const float step = static_cast<float>(GetFrameStep());
    if (learnSlot >= 0 && learnSlot < static_cast<std::int32_t>(kSlots)) {
        learnFrames += step;
        if (learnFrames >= static_cast<float>(kLearnFrames)) {
            learnFrames = 0.0f;
            learnSlot = -1;
        }
    }
    if (highlightSlot >= 0 && highlightSlot < static_cast<std::int32_t>(kSlots)) {
        highlightFrames += static_cast<std::int32_t>(GetFrameStep());
        if (highlightFrames >= kHighlightFrames) {
            highlightFrames = 0;
            highlightSlot = -1;
        }
    }
}

// Handles one action per call, cancel before decide before direction. Nothing is read during an
// effect or in viewMode 1, and inputDone shuts input off after a cancel.
void CUISkillEditWnd::UpdateInput() {
    if (inputDone || learnSlot >= 0 || highlightSlot >= 0 || resetTimer >= 1 || viewMode == 1) return;
    if ((mode == 0 || mode == 2 || mode == 4 || mode == 5) && IsCancelTriggered()) {
        inputDone = true;
        if (notifyCallback != nullptr) notifyCallback(notifyContext);
        PlayCursorSE();
        return;
    }
    if (mode != 0) return;
    if (IsDecideTriggered()) {
        PlayDecideSE();
        CCharacterRecord* record = Record();
        if (record == nullptr) return;
        const std::int32_t slot = CursorSlot();
        if (slot < 0) {
            // An empty tree leaves the cursor on a cell without a slot.
            learnResult = -1;
            requestedMode = 9;
            return;
        }
        // Deciding on a slot removes its new mark even if learning is then refused.
        newFlags[slot] = false;
        std::uint32_t reason = 0;
        // This only asks whether the slot can be learned. The learning itself waits for OnConfirm,
        // after the question of mode 7 and the window of mode 8.
        if (record->CheckLearn(&reason, static_cast<std::uint32_t>(slot))) {
            requestedMode = 7;
        } else {
            learnResult = static_cast<std::int32_t>(reason);
            requestedMode = 9;
        }
        return;
    }
    static constexpr std::uint32_t kDirections[4] = {kSkillUp, kSkillRight, kSkillDown, kSkillLeft};
    // When several directions are held, the first in the order up, right, down, left wins.
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (!IsPadRepeated(kDirections[i])) continue;
        const std::int32_t oldCol = cursorCol, oldRow = cursorRow;
        switch (i) {
        case 0: MoveUp(); break;
        case 1: MoveRight(); break;
        case 2: MoveDown(); break;
        default: MoveLeft(); break;
        }
        // The moves report nothing back, so a blocked move is recognised by an unchanged position.
        if (cursorCol != oldCol || cursorRow != oldRow) {
            PlaySystemSE0();
        } else if (IsPadPressed(kDirections[i])) {
            PlayCancelSE();
        }
        return;
    }
}

// Called by the confirm window with the answer. Mode 0 is the fallback for a refusal, a missing
// record or slot, or a failed learn; mode 5 replaces it once LearnSkillSlot succeeds.
void CUISkillEditWnd::OnConfirm() {
    requestedMode = 0;
    CCharacterRecord* record = Record();
    const std::int32_t slot = CursorSlot();
    if (confirmWindow.result == 0 && record != nullptr && slot >= 0 &&
        record->LearnSkillSlot(static_cast<std::uint32_t>(slot))) {
        // Starts the learn effect, which StateStep times with learnFrames and which blocks input
        // until it ends.
        learnSlot = slot;
        learnSoundPlayed = false;
        requestedMode = 5;
    }
    // Focus is taken from the confirm window before it closes and handed back here, undoing what
    // mode 8 did.
    confirmWindow.CUIWindow::SetInputFocus(false);
    confirmWindow.Open(false, false);
    CUIWindow::SetInputFocus(true);
}

// Notes which slots are open, tries to unlock every locked slot holding a skill, then compares. A
// slot is new if it is open now and was not before. Without a record it answers false, which sends
// mode 2 back to 0.
bool CUISkillEditWnd::CollectNewSkills(bool silent) {
    CCharacterRecord* record = Record();
    if (record == nullptr) return false;
    bool before[kSlots];
    for (std::uint32_t s = 0; s < kSlots; ++s) before[s] = record->GetSkillSlotState(static_cast<std::int32_t>(s)) == 1;
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        if (!IsSlotEmpty(static_cast<std::int32_t>(s)) && record->GetSkillSlotState(static_cast<std::int32_t>(s)) == 0)
            record->UnlockSkillSlot(s);
    }
    bool found = false;
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        if (before[s] || record->GetSkillSlotState(static_cast<std::int32_t>(s)) != 1) continue;
        found = true;
        newFlags[s] = true;
        // If slots 3 and 5 open together both are flagged, while highlightSlot ends as 5. That one
        // value times the highlight for the whole group.
        highlightFlags[s] = !silent;
        if (!silent) highlightSlot = static_cast<std::int32_t>(s);
    }
    return found;
}

// --- reset view ------------------------------------------------------------------------

void CUISkillEditWnd::ForgetAllSkills() {
    CCharacterRecord* record = Record();
    if (record != nullptr) {
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            const std::int32_t slot = static_cast<std::int32_t>(s);
            if (record->GetSkillSlotState(slot) == 2 && record->ForgetSkillSlot(slot)) highlightFlags[s] = true;
            newFlags[s] = false;
        }
        // A separate pass, so unlocking is tried after the whole tree has been gone through for
        // forgetting, not against a half-cleared one.
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            if (!IsSlotEmpty(static_cast<std::int32_t>(s)) && record->GetSkillSlotState(static_cast<std::int32_t>(s)) == 0)
                record->UnlockSkillSlot(s);
        }
    }
    // Set even without a record, so the countdown still runs to its end.
    resetTimer = kResetTimer;
}

// Pays the refund according to how far the countdown has come: nothing before 52, up to 3 points
// per call until 232, then all that is left. Ten points go out as 3, 3, 3 and 1.
void CUISkillEditWnd::RefundStep() {
    const std::int32_t elapsed = kResetTimer - resetTimer;
    if (elapsed < 52) return;
    const std::int32_t give = elapsed < 232 ? std::min(refundLeft, 3) : refundLeft;
    if (CCharacterRecord* record = Record()) {
        // Clamped before the narrowing cast, so the total stays within 0..kMaxSkillPoints.
        const std::int32_t points = std::clamp(record->skillPoints + give, 0, CCharacterRecord::kMaxSkillPoints);
        record->skillPoints = static_cast<std::int16_t>(points);
    }
    // The remainder drops by the full amount even when the cap cut the gain or no record was
    // found, so the refund comes to an end. Setting the timer to 0 then stops the countdown.
    refundLeft -= std::max(give, 0);
    if (refundLeft < 1) resetTimer = 0;
}

// Runs when the countdown expires. It removes the highlights and pays what is still owed.
void CUISkillEditWnd::FinishReset() {
    resetTimer = 0;
    std::fill(std::begin(highlightFlags), std::end(highlightFlags), false);
    if (refundLeft > 0) {
        // RefundStep then sees exactly 232 elapsed, the first value at which it hands over the
        // full remainder.
        resetTimer = kResetTimer - 232; // the rest at once
        RefundStep();
    }
}

// --- party queries ---------------------------------------------------------------------

bool CanMemberLearnSkill(std::int32_t familyId) {
    if (familyId < 0) return false;
    const CCharacterRecord* record = GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId));
    if (record == nullptr) return false;
    const std::int32_t row = record->GetSkillTreeRow(), column = record->GetSkillTreeColumn();
    for (std::uint32_t s = 0; s < CCharacterRecord::kSkillSlots; ++s) {
        if (record->GetSkillSlotState(static_cast<std::int32_t>(s)) != 1) continue;
        // Starting from 0 means a slot for which no cost is written fails the test below instead
        // of using a stray value.
        std::int16_t cost = 0;
        GetSkillSlotCost(&cost, s, row, column);
        const std::int32_t c = std::max<std::int32_t>(cost, 0);
        if (c >= 1 && c <= record->skillPoints) return true;
    }
    return false;
}

// Gathers the active party and then the listed characters into one array and stops at the first
// who can learn something. An id listed twice merely gets tested twice.
bool AnyPartyMemberCanLearnSkill() {
    std::int32_t ids[CUISkillEditWnd::kMaxMembers];
    std::int32_t count = 0;
    std::int32_t party[4];
    ListPartyFamilyIds(party, 4, false);
    for (std::int32_t id : party) {
        // This loop has no bound of its own, so kMaxMembers must be at least 4. The second list
        // fills only the room left.
        if (id >= 0 && id < 100) ids[count++] = id;
    }
    std::int32_t reserve[CUISkillEditWnd::kMaxMembers];
    const std::int32_t n = ListPartyCharacters(reserve, CUISkillEditWnd::kMaxMembers);
    for (std::int32_t i = 0; i < n && count < static_cast<std::int32_t>(CUISkillEditWnd::kMaxMembers); ++i)
        ids[count++] = reserve[i];
    for (std::int32_t i = 0; i < count; ++i) {
        if (CanMemberLearnSkill(ids[i])) return true;
    }
    return false;
}

// --- sheet -----------------------------------------------------------------------------

const SpriteDef* SkillSheetSpriteTable() { return kSkillSheet.defs; }

// The one handle to the sheet texture; loading and releasing both work through its address.
TextureList* SkillSheet = nullptr;

TextureList* LoadSkillSheet() { return LoadSharedUiHandle(&SkillSheet, kHandleSkillSheet); }

void ReleaseSkillSheet() { ReleaseTexture(&SkillSheet); }
