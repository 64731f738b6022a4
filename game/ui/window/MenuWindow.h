#pragma once
// The window every list menu derives from: one drawn list of up to 17 text lines over
// value records from the menu value pool, whose decide and the cancel button become a
// result the owner reads when notified. A menu fills the slots below: build the items,
// bind the lines, and each item's text, colour, help and selectability.
#include "game/ui/list/ListCtrl.h"
#include "game/ui/list/ListLine.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

class CMenuWindow : public CPartWindow {
public:
    static constexpr std::uint32_t kMaxLines = 17;
    static constexpr std::int32_t kSlideFrames = 16;

    using ValueCallback = void (*)(void* context, std::int32_t value);

    CMenuWindow(std::uint32_t itemCapacity, std::uint32_t lineObjectCount);

    void UpdateInput() override;
    void Open(bool open, bool immediate) override;
    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override { list.Draw(); }
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void BuildItems() {}
    virtual void BindLines() {}
    virtual void OnDecide();
    virtual void OnCancel();
    virtual const char* GetTitleText() { return nullptr; }
    virtual const char* GetItemText(const MenuValueRecord* record) {
        (void)record;
        return nullptr;
    }
    virtual std::int32_t GetItemColor(const MenuValueRecord* record) {
        (void)record;
        return -1;
    }
    virtual const char* GetHelpText(const MenuValueRecord* record) {
        (void)record;
        return nullptr;
    }
    virtual bool IsItemSelectable(const MenuValueRecord* record) {
        (void)record;
        return true;
    }

    void Terminate();
    void Rebuild();
    void SelectValue(const MenuValueRecord* record);
    // The list's frame (style, corner and size, laid out at the next update) and the
    // rectangle its rows fill.
    void SetListLayout(std::uint32_t frameStyle, const float frameAt[2], const float frameSize[2], std::int32_t left,
                       std::int32_t top, std::int32_t right, std::int32_t bottom);
    void SetLinePitch(float pitch);
    void SetLineHeight(float height);
    void SetLineTextSize(float w, float h);
    void SetLineTextOffset(float x, float y);
    void SetLineFrameStyle(std::int32_t style);
    void SetLineMarginsX(float left, float right);
    void SetLineMarginsY(float top, float bottom);
    void ResetLineBlink();
    const MenuValueRecord* GetDecidedData() const;
    const MenuValueRecord* GetCursorData() const;
    std::int32_t GetDecidedValue() const;
    std::int32_t GetCursorValue() const;
    std::uint32_t GetTopRow() const { return list.top; }
    void StopScroll() { list.StopScroll(); }
    void DrawScrollArrows(const float upPos[2], const float downPos[2], std::int32_t topRow, std::int32_t visibleRows,
                          std::int32_t itemCount);
    void SetDecideCallback(void* context, ValueCallback callback) {
        onDecideContext = context;
        onDecideCallback = callback;
    }
    void SetCancelCallback(void* context, ValueCallback callback) {
        onCancelContext = context;
        onCancelCallback = callback;
    }
    // A decide that only closes the window (sets its close request); an owner that takes
    // the decide callback over calls the callback first, with the window as context.
    void SetCloseOnDecide() { SetDecideCallback(static_cast<CMenuWindow*>(this), CloseOnDecided); }
    static void CloseOnDecided(void* window, std::int32_t /*value*/) { static_cast<CMenuWindow*>(window)->inputDone = true; }
    void SetCloseOnCancel(bool close) { closeOnCancel = close; }
    // The decide sound also covers the error sound of an item that may not be chosen.
    void SetSounds(bool decide, bool cancel) {
        decideSound = decide;
        cancelSound = cancel;
    }
    void ClearValueChanged() { valueChanged = false; }
    std::uint32_t LineObjects() const { return lineObjectCount < kMaxLines ? lineObjectCount : kMaxLines; }

    CListCtrl list;
    MenuValueRecord* valueRecords = nullptr;
    std::uint32_t itemCapacity;
    CListLineCtrlWithFont lines[kMaxLines];
    std::uint32_t lineObjectCount;
    CPrimSprt scrollArrows[2];
    std::uint32_t frameCounter = 0;
    std::int32_t defaultValue = -1;
    void* onDecideContext = nullptr;
    ValueCallback onDecideCallback = nullptr;
    void* onCancelContext = nullptr;
    ValueCallback onCancelCallback = nullptr;
    ListHelpBoard helpBoard;
    bool resultReady = false;
    bool valueChanged = false;
    bool closeOnCancel = true;
    bool closing = false;
    std::uint32_t extraCancelMask = 0;
    bool decideSound = true;
    bool cancelSound = true;
    bool slideTransition = false;
    bool stopInputWhenDone = false;

private:
    void ResetForItems();
    void Refresh();
    void StartTransition(bool immediate, std::uint32_t busy, std::uint32_t settled, std::int32_t fadeKind,
                         std::int32_t slideKind, std::int32_t fadeFrames);
    void BeginOpening(bool immediate);
    void BeginClosing(bool immediate);
};
