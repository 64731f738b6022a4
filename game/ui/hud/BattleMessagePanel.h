#pragma once
// The battle HUD's text channel: a headline strip, the speaker and conversation boxes,
// a one-line notice box and the large sign picture, each a small state machine of its
// own. Battle code, actions and scripts drive it on the stepping thread.
#include "game/ui/hud/TalkBoxes.h"

#include <cstdint>

class CBattleMessagePanel {
public:
    static constexpr std::uint32_t kHeadlineBytes = 128;
    static constexpr std::uint32_t kSigns = 12;
    static constexpr std::uint32_t kResultSign = 11;

    CBattleMessagePanel() { Init(); }
    // Every display hidden, the sign none.
    void Init();
    // The boxes hidden at once without their closing; the sign stays.
    void Reset();
    void Update() { Step(ReadTalkTick()); }
    void Step(const TalkTick& tick);
    // Sign, notice box (not while a script runs its own 2D), headline, speaker box,
    // then the conversation box on its own layer.
    void Draw();
    // The event view's overlay: the speaker box alone.
    void DrawSpeakerOnly();

    // A talk line by kind (0 battle scenario, 1 battle generic, 2 and 3 the camp
    // tables): in the conversation box with the flag, else the speaker box. nextSpeaker is
    // the person of the talk that follows (0..99, -1 none): one keeps the conversation box
    // open for that line, and the speaker box when it is the same speaker; with none the
    // box closes once its line is done.
    void ShowTalk(std::uint32_t kind, std::int32_t talkId, bool conversation, std::int32_t nextSpeaker,
                  bool keepTalk = false);
    void ShowSpeaker(std::int32_t speakerId, const char* text, bool voiced, bool keepOpen, std::int32_t speechId);
    void ShowConversation(std::int32_t leftId, std::int32_t rightId, std::uint32_t side, const char* text,
                          bool keepOpen, bool voiced, std::int32_t speechId);
    bool IsSpeakerDone() const;
    bool IsConversationDone() const { return conversation.IsDone(); }
    void ClearConversationText() { conversation.textBox.Clear(); }

    // The text copied whole characters at a time into the 128-byte field, terminated.
    void ShowHeadline(const char* text);
    // Text ids above 4500 show the empty text. The same id while opening does nothing;
    // while shown it stays another 90 frames.
    void ShowTextId(std::int32_t textId, bool front);
    void ShowSign(std::int32_t signId, bool held);
    void HideSign();
    void ReleaseSign() { signHidden = 0; }
    void ReleaseHeld() {
        if (!signHidden) signHeld = 0;
    }
    bool IsSignVisible() const { return !signHidden && !signHeld && static_cast<std::uint32_t>(signId) < kSigns; }
    bool IsResultSignShown() const { return IsSignVisible() && signId == static_cast<std::int32_t>(kResultSign); }

    std::uint32_t headlineState = 0; // 0 hidden, 1 opening, 2 shown, 3 closing
    std::uint32_t headlineTimer = 0;
    char headline[kHeadlineBytes] = {};
    CSpeakerBox speaker;
    CConversationBox conversation;
    std::uint32_t noticeState = 0;
    std::uint32_t noticeTimer = 0;
    std::int32_t noticeId = -1;
    std::uint8_t noticeFront = 0;
    // The left edge of the mini-map in the size it is drawn at (the screen's right edge
    // while no map is drawn): the headline strip ends short of it.
    float mapLeft = kScreenRight;
    static constexpr float kScreenRight = 1920.0f;
    static constexpr std::uint32_t kLineGlyphs = 96;
    struct SHeadlinePrims {
        CPrimStretch3 strip;
        CPrimSprt glyphs[kLineGlyphs];
    } headlinePrims;
    struct SNoticePrims {
        CPrimStretch9 frame;
    } noticePrims;
    // The notice's line types itself out as a message does, without pad input.
    CTalkTextBox noticeText;
    std::int32_t signId = -1; // 0..11 shown
    std::uint32_t signFrames = 0;
    std::uint8_t signHidden = 0, signHeld = 0;
    CPrimSprt signSprite;
};

// The headline strip across the screen from its left edge to short of the mini-map at the
// top right (`mapLeft`, the map's left edge in its current size), its text centred on it:
// slide 0 rests, negative enters from the left, positive leaves to the right.
void LayoutHeadlineStrip(CBattleMessagePanel::SHeadlinePrims& prims, const char* text, float slide, float mapLeft);
