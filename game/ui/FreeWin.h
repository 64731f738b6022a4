#pragma once
// A message panel: opens and closes with a short animation, shows a text or a
// yes/no question and keeps the answer given. Every frame has two; two more system
// panels outlive the frames.
#include <cstdint>

class CFreeWin {
public:
    enum State : std::uint32_t { kClosed = 0, kOpening = 1, kClosing = 2, kOpen = 3 };
    static constexpr std::uint32_t kConfirmed = 3;
    static constexpr std::uint32_t kAnimationSteps = 8;

    using Callback = void (*)(void* userData);

    void Reset();
    void SetDecideButton(std::uint32_t button) { m_decideButton = button; }
    std::uint32_t GetDecideButton() const { return m_decideButton; }

    // At once: straight to open; else the opening animation.
    void Open(bool atOnce);
    // The closing animation; nothing unless the panel is opening or open.
    void StartClose();
    void CloseAtOnce();
    // One step of the animation; a panel that reaches closed calls its callback.
    void Update();
    void Draw() {}

    void SetText(const char* text) { m_text = text; }
    const char* GetText() const { return m_text; }
    void SetFrameRect(float x, float y, float width, float height);
    void GetFrameRect(float* x, float* y, float* width, float* height) const;
    // Question mode: the argument chooses the question's answers.
    void SetQuestion(std::int32_t argument);
    bool IsQuestion() const { return m_question; }
    std::int32_t GetQuestionArgument() const { return m_questionArgument; }

    State GetState() const { return m_state; }
    bool IsAnimating() const { return m_state == kOpening || m_state == kClosing; }
    std::int32_t GetAnswer() const { return m_answer; }
    void SetAnswer(std::int32_t answer) { m_answer = answer; }
    std::uint32_t GetConfirmState() const { return m_confirm; }
    void SetConfirmState(std::uint32_t state) { m_confirm = state; }
    void SetCallback(void* userData, Callback callback) {
        m_userData = userData;
        m_callback = callback;
    }

private:
    State m_state = kClosed;
    std::uint32_t m_step = 0;
    std::int32_t m_answer = 0;
    std::uint32_t m_confirm = 0;
    std::uint32_t m_decideButton = 0;
    bool m_question = false;
    std::int32_t m_questionArgument = 0;
    const char* m_text = "";
    float m_rect[4] = {};
    void* m_userData = nullptr;
    Callback m_callback = nullptr;
};

// The two system panels (index 0 and 1).
CFreeWin& SystemFreeWin(std::uint32_t index);
