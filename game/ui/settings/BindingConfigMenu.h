#pragma once
// What the key and mouse binding menus share: a working copy of the 72-byte key map,
// a plate per bindable row showing its binding's name, and the capture: deciding a
// row makes it wait for the next input of the menu's device, which binds to the row's
// action; an input another action has asks whether to swap (no is the default).
// Leaving the menu, by its confirm row or by cancel, makes the working copy the live
// map and writes "inputmap.dat" at once. Layout A/B and the defaults change only the
// menu's own part of the map.
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/settings/OptionPlates.h"
#include "game/ui/settings/SettingsMenu.h"
#include "source/system/PadKeyMap.h"

#include <cstdint>

class CBindingConfigMenu : public CSettingsMenu {
public:
    static constexpr std::uint32_t kTextBytes = 256;
    static constexpr std::uint32_t kMaxRows = 27;
    static constexpr std::uint8_t kNoAction = 255;
    static constexpr std::int32_t kPage = 11;
    enum CaptureState : std::int32_t { kBrowsing, kCaptureBeginning, kWaiting, kQuestionOpen, kAnswerReady };

    struct Layout {
        std::uint32_t rows;
        std::uint32_t boundRows; // rows 0..boundRows-1 bind an action
        std::int32_t separatorRow;
        std::uint32_t playLogField;
        std::uint32_t headingRow;
        std::int32_t lastTopRow;
        std::uint32_t questionLines; // 0: no line limit
    };

    CBindingConfigMenu(const Layout& layout, const std::uint8_t* rowActions, CKeyConfigPlate* plates);

    void Setup() override;
    void BuildItems() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnCancel() override;
    void StepValue(std::int32_t row, bool left) override;
    const char* GetItemText(const MenuValueRecord* record) override;
    const char* GetHelpText(const MenuValueRecord* record) override;
    CListLinePlate* PlateOfRow(std::int32_t row) override;

    using CMenuWindow::Open;
    // Resets the capture, opens with the frame's focus and copies the live key map.
    void Open();
    void Close();
    void ResetCapture();
    // Clears the question window (the hub's way out of a menu it closes).
    void CloseQuestion();
    void JumpToRow(std::int32_t row, bool towardsTop);
    void EndCapture();
    void AskSwap(const char* rowLabel, const char* newName, const char* otherLabel, const char* currentName);
    void OnQuestionClosed();
    void StoreMap();
    // The copy the live map came from and goes back to.
    void CopyLiveMap();

    // The device's side: the binding of an action, the action with a binding, binding,
    // the input the capture reports (255 none) and a binding's shown name.
    virtual std::uint8_t BindingOf(std::uint8_t action) const = 0;
    virtual std::uint8_t ActionWith(std::uint8_t code) const = 0;
    virtual void Bind(std::uint8_t action, std::uint8_t code) = 0;
    virtual std::uint8_t PollCapture() const = 0;
    virtual void FormatName(std::uint8_t code, char* out, std::uint32_t capacity) const = 0;
    // A free input (and the row's own): whether the sound effects stop before the
    // decide sound.
    virtual bool StopsSoundOnBinding(bool ownInput) const = 0;
    // A row without a binding takes another action's input without a question.
    virtual bool AsksWithoutBinding() const = 0;

    std::uint8_t RowAction(std::int32_t row) const {
        return row >= 0 && row < static_cast<std::int32_t>(m_layout.boundRows) ? m_rowActions[row] : kNoAction;
    }
    std::int32_t RowOfAction(std::uint8_t action) const;
    const char* RowName(std::int32_t row) const { return names[row]; }

    std::uint8_t map[kKeyMapSize];
    std::int32_t captureState = kBrowsing;
    std::int32_t captureRow = -1;
    std::uint32_t heldCursor = 0, heldTop = 0;
    std::uint8_t pendingAction = kNoAction, pendingCode = kNoAction;
    bool answerYes = false;
    bool scrolling = false;
    bool placeRight = false;
    char labels[kMaxRows][kTextBytes] = {};
    char names[kMaxRows][kTextBytes] = {};
    CTalkWindow messageWindow;
    CUITalkYesNoWnd yesNo;

protected:
    struct CaptureOutputs {
        std::uint8_t pad, key, mouse;
    };
    // What the pad manager's capture reports for pad 0 this step (255: nothing).
    static CaptureOutputs PollCaptureOutputs();
    // The confirm row: the map stored, the close asked for, the decide sound once more.
    void StoreAndClose();
    void BeginCapture(std::int32_t row);
    void ResetLayoutToConfirm();
    std::int32_t ConfirmRow() const { return static_cast<std::int32_t>(m_layout.rows) - 1; }

private:
    void StepCapture();
    void RefreshNames();

    Layout m_layout;
    const std::uint8_t* m_rowActions;
    CKeyConfigPlate* m_plates;
};
