#pragma once
// A running screen that logs the windows leaving its slots: a window counts as
// registered once Register put it there, and the window base's destructor takes it out
// through the frame operations, in the order the owners' teardown reaches them.
#include "game/main/Main.h"
#include "game/ui/UIWindow.h"

#include <algorithm>
#include <vector>

namespace removallog {

inline std::vector<const CUIWindow*> g_slots;
inline std::vector<const CUIWindow*> g_removed;
inline int g_screen = 0; // stands for the frame; never read through

inline const UIWindowFrameOps kLoggingOps = {
    [](CFrame*, CUIWindow* w) {
        g_slots.push_back(w);
        return static_cast<std::uint32_t>(g_slots.size() - 1);
    },
    [](CFrame*, CUIWindow* w) {
        std::erase(g_slots, w);
        g_removed.push_back(w);
    },
    [](const CFrame*, const CUIWindow* w) { return std::find(g_slots.begin(), g_slots.end(), w) != g_slots.end(); },
    [](const CFrame*) { return static_cast<CUIWindow*>(nullptr); },
    [](CFrame*, CUIWindow*) {},
    nullptr,
};

// Installs the screen as the current frame for the scope's length.
class Scope {
public:
    Scope() {
        g_slots.clear();
        g_removed.clear();
        SetUIWindowFrameOps(&kLoggingOps);
        CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&g_screen));
    }
    ~Scope() {
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        g_slots.clear();
        g_removed.clear();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    static void Register(std::initializer_list<const CUIWindow*> windows) {
        for (const CUIWindow* w : windows) g_slots.push_back(w);
    }
};

} // namespace removallog
