#pragma once
// The yes/no buttons under the talk window: the left and right directions move between
// them, decide answers the selected one and cancel answers no. The owner hears the
// answer through its callback.
#include "game/ui/UIPrimitives.h"

#include <cstdint>

// Its parts are an operation window's and go down the same way.
class CUITalkYesNoWnd : public CUIOperateWnd {
public:
    using Decision = void (*)(void* owner, bool yes);

    void Init(void* owner, Decision decision);
    void Teardown();
    // Registers and shows (or only registers) the window, the yes button selected.
    using CUIOperateWnd::Open;
    void Open(bool show);
    void Close();
    void SetInputFocus(bool focus) { m_focus = focus; }
    // One step with the newly pressed buttons and the pad manager's masks.
    void Tick(std::uint32_t pressed, std::uint32_t decideMask, std::uint32_t cancelMask);
    void Draw() override;

    bool IsRegistered() const { return m_registered; }
    bool HasInputFocus() const { return m_focus; }
    bool IsNoSelected() const { return m_noSelected; }

private:
    void* m_owner = nullptr;
    Decision m_decision = nullptr;
    bool m_registered = false;
    bool m_shown = false;
    bool m_focus = false;
    bool m_noSelected = false;
};
