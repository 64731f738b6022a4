#pragma once
// The yes/no question window: an operation window of two answers, game texts 2800 and
// 2801, at the lower right of the screen. The second answer sounds like a cancel
// unless the question's second answer is a positive one (`noIsDecide`).
//
// The movie's skip question and the battle's talk events still drive it through the
// older calls below (Init, Open(show), Tick with left and right between the answers);
// while opened that way it draws as its placeholder. Its SetInputFocus is the older
// one too: the running screen's focus goes through CUIWindow::SetInputFocus.
#include "game/ui/UIPrimitives.h"

#include <cstdint>

class CUITalkYesNoWnd : public CUIOperateWnd {
public:
    using Decision = void (*)(void* owner, bool yes);
    // The older path's answer as the chosen entry's value: 0 yes, 1 no, -1 cancelled.
    using Answer = void (*)(void* owner, std::int32_t value);

    void Setup() override;
    void OnOpen() override;
    void OnDecide() override;
    const char* GetItemText(const MenuValueRecord* record) override;

    bool noIsDecide = false;

    void Init(void* owner, Decision decision);
    // As Init, the receiver told a cancel apart from a no.
    void InitAnswer(void* owner, Answer answer);
    void Teardown();
    // Only the answer's receiver changes; an open window stays open.
    void SetDecision(void* owner, Decision decision) {
        m_owner = owner;
        m_decision = decision;
    }
    void* GetOwner() const { return m_owner; }
    Decision GetDecision() const { return m_decision; }
    // Registers and shows (or only registers) the window, the yes button selected.
    using CUIOperateWnd::Open;
    void Open(bool show);
    void Close();
    void SetInputFocus(bool focus) { m_focus = focus; }
    // Moves the cursor of a window opened by Open(show) to the second answer or back.
    void SelectNo(bool no) { m_noSelected = no; }
    // One step with the newly pressed buttons and the pad manager's masks.
    void Tick(std::uint32_t pressed, std::uint32_t decideMask, std::uint32_t cancelMask);
    void Draw() override;

    bool IsRegistered() const { return m_registered; }
    bool HasInputFocus() const { return m_focus; }
    bool IsNoSelected() const { return m_noSelected; }

private:
    void* m_owner = nullptr;
    Decision m_decision = nullptr;
    Answer m_answer = nullptr;
    bool m_registered = false;
    bool m_shown = false;
    bool m_focus = false;
    bool m_noSelected = false;
};
