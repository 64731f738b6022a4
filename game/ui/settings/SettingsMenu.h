#pragma once
// What every settings menu shares: a menu window at a position of its own with a
// heading bar over it, item values that are row numbers, a plate per row bound to
// whichever line shows that row, the cursor row remembered in the play log, and a
// close request its owner reads when notified (each menu stores its edits before it
// asks to close, by its confirm row and by cancel alike).
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

// A label row of the game text; the empty text for row 0 (a row without a label).
const char* SettingsLabelText(std::uint32_t row);

// The heading bar over a settings window and its text.
struct SSettingsHeading {
    static constexpr std::uint32_t kGlyphs = 72;
    // Latin-script languages: as wide as the text plus 240 (at most the window),
    // centred over the window 20 pixels above it; otherwise wideWidth wide, centred.
    void Layout(std::uint32_t textRow, float windowX, float windowY, float windowWidth, float wideWidth = 432.0f);
    void Queue() const;

    CPrimStretch3 bar;
    CPrimSprt glyphs[kGlyphs];
    std::uint32_t glyphCount = 0;
};

class CSettingsMenu : public CMenuWindow {
public:
    CSettingsMenu(std::uint32_t itemCapacity, std::uint32_t lineObjects, std::uint32_t playLogField, float x, float y);

    void BindLines() override;
    void UpdateMain() override;
    // The row's label; the empty text past the rows.
    const char* GetItemText(const MenuValueRecord* record) override;
    const char* GetHelpText(const MenuValueRecord* record) override;

    // The game text of a row's label, 0 for a row without one.
    virtual std::uint32_t LabelRow(std::int32_t row) const = 0;
    // The plate a row shows its value on, null for a row without one.
    virtual CListLinePlate* PlateOfRow(std::int32_t row) = 0;
    virtual void OnDecideRow(std::int32_t row) = 0;
    virtual void StepValue(std::int32_t row, bool left) { (void)row, (void)left; }

    // Gives every line the plate of the row it shows now (none for rows without one),
    // so a scrolling list never shows a plate on another row's line.
    void BindPlates();
    // Asked by the confirm row and by cancel; the owner closes the menu and clears it.
    bool IsCloseRequested() const { return m_closeRequested; }
    void ClearCloseRequest() { m_closeRequested = false; }

    float windowX, windowY;
    SSettingsHeading heading;

protected:
    // The window, the list area, the line look and the callbacks: decide runs
    // OnDecideRow, left and right run StepValue.
    void SetupWindow(float width, float height, float listTop, float listHeight, float listInsetX, float rowHeight,
                     float labelX, float labelY);
    // The help box of the cursor row, from the window's corner: its text wraps and
    // shrinks to the box, three lines at most. Without it the box would have no width.
    void PlaceHelpBoard(float offsetX, float offsetY, float width, float height);
    void RequestClose() { m_closeRequested = true; }
    // A separator under the cursor (up to two rows) passes the cursor on in the
    // direction it came from, once the list has stopped scrolling.
    void PassSeparatorRow(std::int32_t separatorA, std::int32_t separatorB);

private:
    std::int32_t m_lastCursor = 0;
    std::uint32_t m_playLogField;
    bool m_closeRequested = false;
};
