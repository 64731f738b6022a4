#pragma once
// The root of every window the running screen manages: registration in the screen's
// window slots, the input focus, and the update, draw, busy, input and open hooks.
// The screen (`CFrame`, a higher layer) holds only non-owning pointers; it lends the
// window its slot and focus operations through UIWindowFrameOps.
//
// The UI library around it: 2D primitives and the one layered draw list (prim/), the
// menu windows and lists (window/, list/), the row plates and boards (plate/), the text
// drawer and the message window (TextDrawer.h, TalkWindow.h, text/), the battle's
// head-up display (hud/), the pause screen and its sub-menus and the camp's shops
// (menu/, InfoMenuWin.h first), the settings menus (settings/), the screens' flows and
// controllers (flow/: diary, new adventure, name entry, loading display, battle result),
// the item references (item/) and the menus' read-only questions of the game data
// (query/). Every window is one fixed composition built in its constructor and taken
// down in reverse (UIHeapObject.h); what the UI needs of the battle or the application
// it asks through interfaces those layers install.
#include "game/ui/UIHeapObject.h"

#include <cstdint>

class CFrame;
class CUIWindow;

// What a window asks of the running screen; the screen installs them.
struct UIWindowFrameOps {
    std::uint32_t (*addWindow)(CFrame* frame, CUIWindow* window);
    void (*removeWindow)(CFrame* frame, CUIWindow* window);
    bool (*hasWindow)(const CFrame* frame, const CUIWindow* window);
    CUIWindow* (*focus)(const CFrame* frame);
    void (*setFocus)(CFrame* frame, CUIWindow* window);
    // Whether the screen's current message panel is shown; null: the screen has none.
    bool (*isPanelShown)(const CFrame* frame);
};
void SetUIWindowFrameOps(const UIWindowFrameOps* ops);

class CUIWindow : public CUIHeapObject {
public:
    using NotifyCallback = void (*)(void* context);

    virtual ~CUIWindow();
    virtual void Update() = 0;
    virtual void Draw() = 0;
    virtual bool IsBusy() = 0;
    virtual void UpdateInput() {}
    virtual void Open(bool open, bool immediate) {
        (void)open;
        (void)immediate;
    }
    virtual bool IsSame(const CUIWindow* other) const { return other == this; }

    // Takes or gives back the running screen's focus; the window's own record follows
    // the request either way.
    void SetInputFocus(bool take);
    bool HasInputFocus() const;
    bool IsRegistered() const;
    // Whether the running screen shows its message panel over the windows.
    static bool IsPanelShown();

    // While set the running screen neither updates, draws nor gives input to the
    // window: its owner runs it.
    bool IsFrameSkip() const { return frameSkip; }
    void SetFrameSkip(bool skip) { frameSkip = skip; }
    void SetNotify(void* context, NotifyCallback callback) {
        notifyContext = context;
        notifyCallback = callback;
    }

    void* notifyContext = nullptr;
    NotifyCallback notifyCallback = nullptr;
    bool hasFocus = false;
    bool frameSkip = false;

protected:
    // The running screen and its operations, or null.
    static CFrame* RunningFrame();
    static const UIWindowFrameOps* FrameOps();
};
