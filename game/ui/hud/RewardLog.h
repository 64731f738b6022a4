#pragma once
// The reward log at the lower right: a line per reward handed out slides in, older lines
// scroll up a row to make room, at most three rest on screen, and the whole log clears
// 180 frames after the last line arrived. Lines posted while others move wait and
// enter one at a time, oldest first; the head of the 16-entry ring is both where the
// next line goes and the oldest line.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CRewardLog {
public:
    static constexpr std::uint32_t kLines = 16;
    static constexpr std::int32_t kTimeout = 180;
    static constexpr std::uint32_t kMoveFrames = 12;
    enum EState : std::uint32_t { Waiting = 0, Entering = 1, Scrolling = 2, Resting = 3, Free = 5 };
    // Sound kinds: none, the item's own sound, system sound 2 (two kinds), the jingle.
    enum ESound : std::int32_t { NoSound = -1, ItemSound = 0, SystemSound = 1, PlainSound = 2, Jingle = 3 };

    struct SLinePrims {
        CPrimStretch3 strip;
        CPrimSprt glyphs[144];
    };
    struct SLine {
        std::uint32_t state = Free;
        std::uint32_t timer = 0;
        float slide = 0.0f;
        float scroll = 0.0f;
        std::int32_t row = 0;
        SLinePrims prims;
        char text[128] = {};
        std::int32_t soundKind = NoSound;
        std::int32_t soundId = -1;
        std::uint8_t rare = 0;
        std::uint8_t inUse = 0;
    };

    void Init();
    // A free-form line: the text is copied whole characters at a time.
    void PostLine(const char* text, std::int32_t soundKind, std::int32_t soundId, bool rare);
    // A reward of one of the kinds the log knows (money 0, item 1, weapon 3, guard 4,
    // the fixed things 5 and 15, accessory 8, a thing of the 200-entry table 9, and any
    // kind above 17); ids outside the kind's range and kinds it does not know post
    // nothing. Answers whether a line was posted.
    bool PostRewardLine(std::uint32_t kind, std::int32_t count, std::int32_t id);
    bool HasLines() const;
    void Update();
    void Draw();

    SLine lines[kLines];
    std::uint32_t head = 0;
    std::int32_t timeout = 0;
    std::uint8_t enabled = 0;

private:
    void StepLine(SLine& line);
};
