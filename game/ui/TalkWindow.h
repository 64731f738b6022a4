#pragma once
// The message window in which characters speak and the game narrates: a framed box near
// the bottom of the screen with an optional name plate, a text body that types itself
// out, and a bobbing continue prompt on a finished page. Its owner updates and draws it.
#include "game/ui/TalkTextBox.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// The box, the name plate and its text, and the continue prompt; the primitives lie
// back to back so the whole frame is one draw-list entry.
class CTalkBoxFrame {
public:
    static constexpr std::uint32_t kNameGlyphs = 90;

    CTalkBoxFrame();
    void SetStandard(const float pos[2], const float size[2], const char* name, std::int32_t time, bool showPrompt);
    void SetPlain(const float pos[2], const float size[2], std::int32_t time, bool showPrompt);
    void Draw() const;

    CPrimQuad plate[3];
    CPrimSprt name[kNameGlyphs];
    CPrimStretch9 box;
    CPrimSprt prompt;

private:
    void SetPrompt(const float pos[2], const float size[2], std::int32_t time, bool showPrompt);
    void HideNamePlate();
};

class CTalkWindow {
public:
    static constexpr std::int32_t kIdle = -1, kOpening = 0, kShown = 1, kClosing = 2;

    CTalkWindow();
    void Reset();
    void Term() {}
    void ShowMessage(std::int32_t speakerId, const char* text, std::uint8_t interactive, std::uint8_t clearPrevious,
                     std::uint8_t showName, std::uint32_t blipKind, std::uint32_t talkMotion, std::uint8_t instant,
                     float speed, std::uint8_t swapPadIcons, float wrapUnits, std::uint8_t rawText,
                     std::uint32_t shrinkLines);
    void Close();
    // The text box cleared and, unless idle, the window starting to close: how a talk
    // that has said its last line lets go of the window.
    void ClearAndClose() {
        textBox.Clear();
        if (state != kIdle) Close();
    }
    void Update() { Step(ReadTalkTick()); }
    void Step(const TalkTick& tick);
    void Draw();

    // The standard box for the current language.
    static void GetStandardRect(float pos[2], float size[2]);

    std::int32_t state;
    std::int32_t stateCounter;
    CTalkTextBox textBox;
    CTalkBoxFrame frame;
    const char* speakerName;
    float promptTime;
    std::uint8_t interactive;
    float customPos[2];
    float customSize[2];
    std::uint8_t useCustomRect;
};
