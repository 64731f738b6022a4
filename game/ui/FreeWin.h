#pragma once
// A message panel: opens and closes with a short animation, shows a text or a
// yes/no question and keeps the answer given. Every frame has two; two more system
// panels outlive the frames.
#include "game/ui/UIHeapObject.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CFreeWin : public CUIHeapObject {
public:
    static constexpr std::uint32_t kMessageGlyphs = 512;
    static constexpr std::uint32_t kChoiceGlyphs = 8;
    static constexpr float kMessageGlyphSize = 36.0f;

    enum State : std::uint32_t { kClosed = 0, kOpening = 1, kClosing = 2, kOpen = 3 };
    enum ChoiceState : std::uint32_t { kNoChoice = 0, kChoosing = 1, kFirstTaken = 2, kSecondTaken = 3, kCancelled = 4 };
    enum AckState : std::uint32_t { kNoAck = 0, kAckWaiting = 2, kAcknowledged = 3 };
    static constexpr std::int32_t kOpenFrames = 12;
    static constexpr std::int32_t kCloseFrames = 10;

    using Callback = void (*)(void* context);

    // Closed and empty (the layout only while the common sheet is loaded); all three
    // answer sounds on.
    void Reset();
    void SetDecideButton(std::uint32_t button) { m_decideButton = button; }
    std::uint32_t GetDecideButton() const { return m_decideButton; }

    // Nothing while shown; else the close callback is dropped and the panel opens, at
    // once or with its 12-frame animation and the panel sound.
    void Open(bool immediate);
    // Nothing while closed; at once (no callback) or with the 10-frame animation, at
    // whose end the close callback runs.
    void Close(bool immediate);
    // One step of the animation; a shown panel reads its answer or acknowledgement.
    void Update();
    // Queues the panel on the draw list's default layer: the opening and closing fade
    // and grow, the frame, the choices and the message glyphs.
    void Draw();

    // The panel's rectangle for a text (glyph size 36 x 36 unless given): centred, the
    // text measured with line gap 24 and wrap width 960.
    static void MeasurePanel(const char* text, bool withChoices, float pos[2], float size[2],
                             const float* glyphSize = nullptr);
    // Keeps the rectangle and sets the frame (common sprite 40, style 0) over it; no
    // choice, no acknowledgement. Without the common sheet only the rectangle is kept.
    void SetLayout(const float pos[2], const float size[2]);
    // Lays the message out centred at the panel's top into its glyphs.
    void SetMessage(const char* text, bool withChoices);
    // Asks the two answers (game texts 2800 and 2801, cut to their 32 bytes); the flags
    // choose which takings and the cancel play a sound.
    void SetChoices(bool firstSelected, bool cancelAllowed, bool soundOnFirst, bool soundOnSecond, bool soundOnCancel);
    std::uint32_t GetChoice() const { return m_choiceState; }
    // Waits for the decide or cancel buttons of a pad.
    void WaitAck(std::uint32_t pad);
    std::uint32_t GetAck() const { return m_ackState; }
    void ClearAck() { m_ackState = kNoAck; }
    void SetCloseCallback(void* context, Callback callback) {
        m_closeContext = context;
        m_closeCallback = callback;
    }

    std::uint32_t GetMessageGlyphCount() const { return m_messageGlyphCount; }
    const CPrimSprt* MessageGlyphs() const { return m_messageGlyphs; }
    const CPrimSprt* ChoiceGlyphs(std::uint32_t i) const { return m_prims.choiceGlyphs + (i & 1) * kChoiceGlyphs; }
    const char* GetChoiceText(std::uint32_t i) const { return m_choiceText[i & 1]; }
    std::int32_t GetCursor() const { return m_cursor; }
    std::int32_t GetBlinkTimer() const { return m_blinkTimer; }

    const char* GetText() const { return m_text; }
    void GetFrameRect(float* x, float* y, float* width, float* height) const;
    // The screen's question: the argument chooses the question's answers.
    void SetQuestion(std::int32_t argument);
    bool IsQuestion() const { return m_question; }
    std::int32_t GetQuestionArgument() const { return m_questionArgument; }

    State GetState() const { return m_state; }
    bool IsAnimating() const { return m_state == kOpening || m_state == kClosing; }
    // Tests and screens that answer for the player.
    void SetChoiceState(std::uint32_t state) { m_choiceState = state; }
    void SetAckState(std::uint32_t state) { m_ackState = state; }

private:
    void ReadChoice();
    void ReadAck();

    State m_state = kClosed;
    std::int32_t m_stateCounter = 0;
    std::uint32_t m_choiceState = kNoChoice;
    std::uint32_t m_choiceCounter = 0;
    std::uint32_t m_choicePad = 0;
    bool m_cancelAllowed = false;
    bool m_soundOnFirst = true, m_soundOnSecond = true, m_soundOnCancel = true;
    std::uint32_t m_ackState = kNoAck;
    std::uint32_t m_ackCounter = 0;
    std::uint32_t m_ackPad = 0;
    std::int32_t m_blinkTimer = 0;
    std::uint32_t m_decideButton = 0;
    bool m_question = false;
    std::int32_t m_questionArgument = 0;
    const char* m_text = "";
    float m_rect[4] = {};
    void* m_closeContext = nullptr;
    Callback m_closeCallback = nullptr;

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
