#pragma once
// The lost battle's message and retry question: a box at the bottom says why the battle
// was lost while the defeat music plays, then asks whether to retry with a yes/no
// window. The scene waits until the panel is done and reads the retry flag. States are
// requested and applied at the start of the next update, which does nothing else. The
// yes/no window is the running screen's: registered in its slots while asked, drawn over
// the box by the screen and answered as its focus window.
#include "game/ui/TalkTextBox.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"

#include <cstdint>

class CDefeatPanel {
public:
    static constexpr std::int32_t kClosed = -1, kMessage = 0, kQuestion = 1, kAnswering = 2, kFinished = 3;
    static constexpr std::uint32_t kDefeatMusic = 43;

    void Reset();
    // kind 0 silent, 1 defeat (with its music).
    void StartDefeatPanel(std::uint32_t kind);
    void CloseDefeatPanel();
    bool IsDefeatPanelDone() const { return state == kClosed || state == kFinished; }
    void OnRetryChosen(bool yes);
    void Update() { Step(ReadTalkTick()); }
    void Step(const TalkTick& tick);
    void Draw();

    std::uint8_t shown = 0;
    std::uint32_t kind = 0;
    std::uint32_t timer = 0;
    CTalkBoxFrame frame;
    CTalkTextBox textBox;
    float boxPos[2] = {0.0f, 0.0f};
    float boxSize[2] = {0.0f, 0.0f};
    float blink = 0.0f;
    std::uint8_t textDone = 0;
    CUITalkYesNoWnd yesNo;
    std::uint8_t yesNoOpen = 0;
    std::int32_t state = kClosed;
    std::int32_t requested = kMessage;
    std::uint8_t initialised = 0;
    std::uint8_t retry = 0;

private:
    void ApplyState(const TalkTick& tick);
    void LayoutDefeatText();
    void CloseYesNo();
};
