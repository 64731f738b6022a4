#pragma once
// The message panel's two talk boxes: the speaker box (one character with portrait and
// name plate near the upper left) and the conversation box (two portraits across the
// lower middle, for scripted talk). Each is its own hidden -> opening -> shown ->
// closing walk; a new line from the same talking speaker while the box shows replaces
// the text without opening the box again.
#include "game/ui/TalkTextBox.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// The text sound of a talk: 3 when voiced; a person 0..99 takes the sound byte of the
// record, 1 without one; others -1 (silent).
std::int32_t TalkTextSound(std::int32_t speakerId, bool voiced);
// Frames a speaker box stays: the per-character time over at most 75 characters plus
// 20, held to 60..600.
std::uint32_t SpeakerDisplayFrames(std::int32_t msPerCharacter, const char* text);

class CSpeakerBox {
public:
    static constexpr std::uint32_t kOpenFrames = 21, kCloseFrames = 22;

    CSpeakerBox() { Reset(); }
    void Reset();
    // unitSpeaks: the battle's unit of the speaker moves its mouth (script 2D running).
    void Show(std::int32_t speakerId, const char* text, bool voiced, bool keepOpen, std::int32_t speechId,
              bool unitSpeaks);
    // Answers whether the page is complete (the sign's hold may then go).
    bool Update(const TalkTick& tick, bool voicePlaying);
    void Draw();
    bool IsDone(bool voicePlaying) const {
        return state == 0 || state == 3 || (state == 2 && !voicePlaying && timer >= displayTime);
    }

    std::uint32_t timer = 0;
    std::uint32_t state = 0; // 0 hidden, 1 opening, 2 shown, 3 closing
    CTalkTextBox textBox;
    float revealInterval = 0.0f;
    std::int32_t soundKind = -1;
    // The frame, its name plate and the portrait, queued as one entry.
    struct SFrame {
        CTalkBoxFrame frame;
        CPrimSprt portrait;
    } frame;
    float portraitRect[4] = {};
    const char* name = "";
    std::int32_t lastSpeaker = -1;
    float pos[2] = {}, size[2] = {};
    std::uint32_t displayTime = 0, closeTime = 0;
    std::uint8_t keepOpen = 0;
};

class CConversationBox {
public:
    static constexpr std::uint32_t kOpenFrames = 2, kCloseFrames = 2;
    static constexpr std::uint32_t kNameGlyphs = 64;

    CConversationBox() { Reset(); }
    void Reset();
    void Show(std::int32_t leftId, std::int32_t rightId, std::uint32_t side, const char* text, bool keepOpen,
              bool voiced, std::int32_t speechId);
    void Update(const TalkTick& tick, bool voicePlaying);
    void Draw();
    bool IsDone() const {
        return state == 0 || state == 3 || (state == 2 && textBox.pageDone && textBox.advanced);
    }

    std::uint32_t timer = 0;
    std::uint32_t state = 0;
    std::int32_t lastSpeaker = -1;
    CTalkTextBox textBox;
    const char* names[2] = {"", ""};
    std::uint32_t layer = 0xFFFFFFFFu; // the pass's default layer
    // The frame, both portraits and the name plate, queued as one entry.
    struct SFrame {
        CTalkBoxFrame frame;
        CPrimSprt portraits[2];
        CPrimStretch3 plate;
        CPrimSprt name[kNameGlyphs];
    } frame;
    float portraitRects[2][4] = {};
    std::int32_t speakers[2] = {-1, -1};
    std::uint32_t side = 0; // 0 left, 1 right
    float blink = 0.0f;
    float pos[2] = {}, size[2] = {};
    std::uint8_t keepOpen = 0;
};
