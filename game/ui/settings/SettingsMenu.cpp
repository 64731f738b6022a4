/*
 * Lays out the heading, list area and callbacks of a settings window and keeps the value plates on
 * the lines that show their rows. SetupWindow routes list input to OnDecideRow and StepValue of
 * the derived menu. BindPlates matches plates to lines when the lines are bound, after each update
 * and after a separator is passed. UpdateMain writes the cursor row to the play log and BindLines
 * reads it back.
 */
#include "game/ui/settings/SettingsMenu.h"

#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/prim/PrimDrawList.h"

#include <algorithm>

namespace {

constexpr float kHeadingGlyph = 32.0f;

// The context has to start out as a CSettingsMenu*, as it does in SetupWindow: a cast back from
// void* does not adjust the address for another class of the hierarchy.
CSettingsMenu* SettingsMenuOf(void* context) { return static_cast<CSettingsMenu*>(context); }

const char* SettingsText(std::uint32_t row) {
    return row != 0 ? GetGameText(row) : "";
}

} // namespace

const char* SettingsLabelText(std::uint32_t row) { return SettingsText(row); }

void SSettingsHeading::Layout(std::uint32_t textRow, float windowX, float windowY, float windowWidth, float wideWidth) {
    const char* text = SettingsText(textRow);
    const float size[2] = {kHeadingGlyph, kHeadingGlyph};
    float textWidth = 0.0f;
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer != nullptr) {
        float extent[2] = {0.0f, 0.0f};
        // One line as wide as the screen: a width of 0 would break after every word and
        // answer the widest word.
        drawer->Measure(text, size, 0.0f, extent, 1920.0f);
        textWidth = extent[0];
    }
    float barWidth = wideWidth;
    // A text 200 wide in a window of 840 gives a bar of 440 that starts 200 right of the window's
    // left edge. Without a drawer the text counts as 0 wide and the bar is 240.
    if (IsLatinScriptLanguage()) barWidth = std::min(textWidth + 240.0f, windowWidth);
    const float barX = windowX + (windowWidth - barWidth) / 2.0f;
    const float barY = windowY - 20.0f;
    const float at[2] = {barX, barY};
    bar.SetFrame(at, barWidth, 57, 5, 1.0f);
    glyphCount = 0;
    if (drawer == nullptr) {
        HideSprites(glyphs, kGlyphs);
        return;
    }
    // The text is centred in the bar; capping its width at the bar's keeps a long heading from
    // starting left of it.
    const float textAt[2] = {barX + (barWidth - std::min(textWidth, barWidth)) / 2.0f, barY + 16.0f};
    drawer->Begin(textAt, size, 25, 15);
    glyphCount = drawer->Draw(glyphs, text, kGlyphs, false, barWidth);
}

void SSettingsHeading::Queue() const {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list == nullptr) return;
    list->Add(bar);
    if (glyphCount > 0)
        list->Add(glyphs, static_cast<std::uint32_t>(glyphCount * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}

CSettingsMenu::CSettingsMenu(std::uint32_t capacity, std::uint32_t lineObjects, std::uint32_t playLogField, float x,
                             float y)
    : CMenuWindow(capacity, lineObjects), windowX(x), windowY(y), m_playLogField(playLogField) {}

void CSettingsMenu::SetupWindow(float width, float height, float listTop, float listHeight, float listInsetX,
                                float rowHeight, float labelX, float labelY) {
    list.frameX = windowX;
    list.frameY = windowY;
    list.frameWidth = width;
    list.frameHeight = height;
    list.rectLeft = static_cast<std::int32_t>(windowX + listInsetX);
    list.rectTop = static_cast<std::int32_t>(listTop);
    list.rectRight = static_cast<std::int32_t>(windowX + width - listInsetX);
    list.rectBottom = static_cast<std::int32_t>(listTop + listHeight);
    list.layoutPending = true;
    SetLinePitch(rowHeight);
    SetLineTextOffset(labelX, labelY);
    for (CListLineCtrlWithFont& line : lines) line.textMaxWidth = IsLatinScriptLanguage() ? 300.0f : 0.0f;
    SetDecideCallback(this, [](void* c, std::int32_t row) { SettingsMenuOf(c)->OnDecideRow(row); });
    list.SetSideCallbacks(
        this, [](void* c, std::uint32_t) { SettingsMenuOf(c)->StepValue(SettingsMenuOf(c)->GetCursorValue(), true); },
        this, [](void* c, std::uint32_t) { SettingsMenuOf(c)->StepValue(SettingsMenuOf(c)->GetCursorValue(), false); });
    // A menu that is set up again must not start with the close request of its last use.
    m_closeRequested = false;
}

void CSettingsMenu::PlaceHelpBoard(float offsetX, float offsetY, float width, float height) {
    const float offset[2] = {offsetX, offsetY}, size[2] = {width, height};
    helpBoard.SetRect(offset, size, width - 48.0f, 3);
}

void CSettingsMenu::BindPlates() {
    for (std::uint32_t i = 0; i < LineObjects(); ++i) {
        CListLineCtrlWithFont& line = lines[i];
        CListLinePlate* plate = line.hasData && line.itemIndex != CListLineBase::kNoItem
                                    ? PlateOfRow(static_cast<std::int32_t>(line.itemIndex))
                                    : nullptr;
        // An earlier line of this pass may already have taken the old plate. Its back pointer then
        // names that line and must stay, so it is cleared just while it still names this one.
        if (line.plate != nullptr && line.plate != plate && line.plate->line == &line) line.plate->line = nullptr;
        line.SetPlate(plate);
        if (plate == nullptr) continue;
        plate->position[0] = line.x;
        plate->position[1] = line.y;
        plate->isCursor = line.isCursor;
    }
}

void CSettingsMenu::PassSeparatorRow(std::int32_t separatorA, std::int32_t separatorB) {
    const std::int32_t row = GetCursorValue();
    if (row != separatorA && row != separatorB) {
        m_lastCursor = row;
        return;
    }
    // While the list still scrolls onto the separator the cursor waits there; the row
    // it came from tells the direction.
    if (list.IsScrolling()) return;
    // Coming from row 3 onto separator 4 gives 3 < 4 and goes on down; coming from row 5 goes up.
    if (m_lastCursor < row) {
        list.MoveDown();
    } else {
        list.MoveUp();
    }
    // The move changes the cursor line, so the plates' cursor flags are refreshed in the same
    // pass.
    BindPlates();
    // Keeping the separator itself as the last row lets two adjacent separators be passed in one
    // direction: 3, 4, 5, 6.
    m_lastCursor = row;
}

void CSettingsMenu::BindLines() {
    BindPlates();
    CUIPlayLog* log = CUIPlayLog::Get();
    // A negative entry holds no row to return to; a field number past the array leaves the menu
    // without a remembered row.
    if (log != nullptr && m_playLogField < CUIPlayLog::kMenuCursors && log->menuCursor[m_playLogField] >= 0)
        list.SelectValue(log->menuCursor[m_playLogField]);
}

void CSettingsMenu::UpdateMain() {
    CMenuWindow::UpdateMain();
    BindPlates();
    CUIPlayLog* log = CUIPlayLog::Get();
    // An empty list leaves the remembered row alone.
    if (log != nullptr && m_playLogField < CUIPlayLog::kMenuCursors && list.count > 0)
        log->menuCursor[m_playLogField] = GetCursorValue();
}

const char* CSettingsMenu::GetItemText(const MenuValueRecord* record) {
    return record != nullptr ? SettingsText(LabelRow(record->value)) : "";
}

// Help comes from the second column of the label's own row. A missing text becomes the empty one,
// so the caller gets no null.
const char* CSettingsMenu::GetHelpText(const MenuValueRecord* record) {
    if (record == nullptr) return "";
    const std::uint32_t row = LabelRow(record->value);
    const char* text = row != 0 ? GameTextSet().GetGameTextColumn2(row) : nullptr;
    return text != nullptr ? text : "";
}
