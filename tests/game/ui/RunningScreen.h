#pragma once
// A running screen of a test's own: the window slots and the focus window the shared
// windows register with, kept as the game's frame keeps them, and the frame operations
// that reach it. Update is the frame's pre-update: the focus window takes the input, then
// every registered window is updated.
#include "game/ui/UIWindow.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace uitest {

struct RunningScreen {
    std::vector<CUIWindow*> slots;
    CUIWindow* focus = nullptr;
    // Whether the screen's message panel stands over the windows.
    bool panelShown = false;
    bool HasWindow(const CUIWindow* w) const { return std::find(slots.begin(), slots.end(), w) != slots.end(); }
    // The pre-update's two halves, for a screen whose own step runs between them.
    void TakeInput() {
        if (focus != nullptr && !focus->IsBusy() && !focus->IsFrameSkip()) focus->UpdateInput();
    }
    void UpdateWindows() {
        for (CUIWindow* window : std::vector<CUIWindow*>(slots))
            if (!window->IsFrameSkip()) window->Update();
    }
    void Update() {
        TakeInput();
        UpdateWindows();
    }
    void Draw() {
        for (CUIWindow* window : slots)
            if (!window->IsFrameSkip()) window->Draw();
    }
};
inline RunningScreen g_runningScreen;

inline const UIWindowFrameOps kRunningScreenOps = {
    [](CFrame*, CUIWindow* w) {
        g_runningScreen.slots.push_back(w);
        return static_cast<std::uint32_t>(g_runningScreen.slots.size() - 1);
    },
    [](CFrame*, CUIWindow* w) { std::erase(g_runningScreen.slots, w); },
    [](const CFrame*, const CUIWindow* w) { return g_runningScreen.HasWindow(w); },
    [](const CFrame*) { return g_runningScreen.focus; },
    [](CFrame*, CUIWindow* w) { g_runningScreen.focus = w; },
    [](const CFrame*) { return g_runningScreen.panelShown; },
};

} // namespace uitest
