#pragma once
// A running screen of the test's own for menu windows: window slots and a focus
// pointer, lent to the windows through the frame operations.
#include "game/ui/UIWindow.h"

#include <algorithm>
#include <vector>

struct MenuTestScreen {
    std::vector<CUIWindow*> slots;
    CUIWindow* focus = nullptr;
    bool panelShown = false;
};
inline MenuTestScreen g_menuScreen;

inline const UIWindowFrameOps kMenuTestOps = {
    [](CFrame*, CUIWindow* w) {
        g_menuScreen.slots.push_back(w);
        return static_cast<std::uint32_t>(g_menuScreen.slots.size() - 1);
    },
    [](CFrame*, CUIWindow* w) { std::erase(g_menuScreen.slots, w); },
    [](const CFrame*, const CUIWindow* w) {
        return std::find(g_menuScreen.slots.begin(), g_menuScreen.slots.end(), w) != g_menuScreen.slots.end();
    },
    [](const CFrame*) { return g_menuScreen.focus; },
    [](CFrame*, CUIWindow* w) { g_menuScreen.focus = w; },
    [](const CFrame*) { return g_menuScreen.panelShown; },
};

