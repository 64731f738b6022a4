#pragma once
// The small operation window: a framed list of up to five commands that answers the
// chosen command's value, or -1 for cancel, through the owner's notify callback. The
// yes/no question window derives from it; the shop and equipment windows replace only
// the item texts.
#include "game/ui/list/ListCtrl.h"
#include "game/ui/list/ListLine.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

class CUIOperateWnd : public CPartWindow {
public:
    static constexpr std::uint32_t kItems = 5;
    static constexpr std::uint32_t kLines = 6;

    void UpdateInput() override;
    void Open(bool open, bool immediate) override;
    void Setup() override;
    void Clear() override { list.Clear(); }
    void UpdateMain() override;
    void DrawMain() override { list.Draw(); }
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void OnDecide();
    virtual const char* GetItemText(const MenuValueRecord* record) {
        (void)record;
        return "";
    }

    void ResetDefaults();
    // Owners that move or resize the window after Setup call these.
    void ApplyPosition();
    void ApplySize();
    bool SelectValue(std::int32_t value) { return list.SelectValue(value); }

    float position[2] = {0.0f, 0.0f};
    float width = 192.0f, height = 128.0f;
    float marginX = 8.0f, marginY = 16.0f;
    std::int32_t result = -1;
    CListLineCtrlWithFont lines[kLines];
    CListCtrl list;
    MenuValueRecord records[kItems] = {};
    bool resultReady = false;
    bool silentDecide = false;
    bool silentCancel = false;
};
