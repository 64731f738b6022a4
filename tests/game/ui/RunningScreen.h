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
    bool HasWindow(const CUIWindow* w) const { return std::find(slots.begin(), slots.end(), w) != slots.end(); }
    void Update() {
        if (focus != nullptr && !focus->IsBusy()) focus->UpdateInput();
        for (CUIWindow* window : std::vector<CUIWindow*>(slots)) window->Update();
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
    [](const CFrame*) { return false; },
};

} // namespace uitest
