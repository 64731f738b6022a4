#pragma once
// A message panel: opens and closes with a short animation, shows a text or a
// yes/no question and keeps the answer given. Every frame has two; two more system
// panels outlive the frames.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CFreeWin {
public:
    static constexpr std::uint32_t kMessageGlyphs = 512;
    static constexpr std::uint32_t kChoiceGlyphs = 8;
    static constexpr float kMessageGlyphSize = 36.0f;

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
    // Queues the panel on the draw list's default layer: the opening and closing fade
    // and grow, the frame, the choices and the message glyphs.
    void Draw();

    // The panel's rectangle for a text (glyph size 36 x 36 unless given): centred, the
    // text measured with line gap 24 and wrap width 960.
    static void MeasurePanel(const char* text, bool withChoices, float pos[2], float size[2],
                             const float* glyphSize = nullptr);
    // Closes the panel and sets its frame (common sprite 40, style 0) over the rectangle.
    void SetLayout(const float pos[2], const float size[2]);
    // Lays the message out centred at the panel's top into its glyphs.
    void SetMessage(const char* text, bool withChoices);
    // The two answers (game texts 2800 and 2801), cut to their 32 bytes.
    void SetChoiceTexts(bool firstSelected);
    std::uint32_t GetMessageGlyphCount() const { return m_messageGlyphCount; }
    const CPrimSprt* MessageGlyphs() const { return m_messageGlyphs; }
    const char* GetChoiceText(std::uint32_t i) const { return m_choiceText[i & 1]; }
    std::int32_t GetCursor() const { return m_cursor; }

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
    void ReadChoice();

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

    // Queued by address: the frame, the choice glyphs and the acknowledgement sprite
    // form one block.
    struct Prims {
        CPrimStretch9 box;
        CPrimSprt choiceGlyphs[2 * kChoiceGlyphs];
        CPrimSprt ackSprite;
    };
    CPrimVSTrans2D m_enter;
    Prims m_prims;
    CPrimSprt m_messageGlyphs[kMessageGlyphs];
    CPrimVSTrans2D m_exit;
    std::uint32_t m_messageGlyphCount = 0;
    std::int32_t m_cursor = 0;
    char m_choiceText[2][32] = {};
};

// The two system panels (index 0 and 1).
CFreeWin& SystemFreeWin(std::uint32_t index);
