#pragma once
// The yes/no question window: an operation window of two answers, game texts 2800 and
// 2801, at the lower right of the screen. The second answer sounds like a cancel
// unless the question's second answer is a positive one (`noIsDecide`).
//
// Every question opens it on the running screen: Open(true, false) registers it in the
// screen's window slots, CUIWindow::SetInputFocus gives it the input, and the answer
// comes back through its notify (result 0 yes, 1 no, -1 cancelled). An owner that runs
// the window itself (a movie's own frame loop, a paused battle) sets its frame skip and
// calls its input, update and draw.
#include "game/ui/UIPrimitives.h"

#include <cstdint>

class CUITalkYesNoWnd : public CUIOperateWnd {
public:
    using Decision = void (*)(void* owner, bool yes);

    void Setup() override;
    void OnOpen() override;
    void OnDecide() override;
    const char* GetItemText(const MenuValueRecord* record) override;

    bool noIsDecide = false;

    // Sets the window up in storage of its owner's (the five list elements of its rows),
    // whatever list pool the running screen has lent out.
    void InitializeIn(CListElement (&elements)[kItems]);
    // Only the owner pair is dropped; the window's state is its own.
    void Teardown();
    // The owner pointer and answer callback that whoever opens it sets; an open window
    // stays open.
    void SetDecision(void* owner, Decision decision) {
        m_owner = owner;
        m_decision = decision;
    }
    void* GetOwner() const { return m_owner; }
    Decision GetDecision() const { return m_decision; }

private:
    void* m_owner = nullptr;
    Decision m_decision = nullptr;
};
