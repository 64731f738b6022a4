#pragma once
// The body of a message window: a page of text laid out into glyph sprites that reveal
// themselves over time (never past a space or a line end in one update), lines that
// scroll when a continued page pushes the previous one up, the pad read for skipping
// and advancing, blips while typing and the speaker's mouth motion on the battlefield.
// Everything is preallocated: two pages of 1152 glyph sprites.
#include "game/ui/UiNone.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimControl.h"

#include <cstdint>

// The pace of all message text, from game parameter block 3 (words 12, 13, 14).
struct TalkTimings {
    std::int32_t revealDelayMs; // before a fresh message types
    std::int32_t revealSpeed;   // tenths of a character per frame
    std::int32_t scrollTenths;  // one line scroll, tenths of a frame
};
// The block's values; these when the block is missing.
inline constexpr TalkTimings kDefaultTalkTimings = {250, 8, 80};
TalkTimings ReadTalkTimings();

// The battle's side of a speaker: the game installs it while a battle exists.
class ITalkSpeakers {
public:
    virtual bool IsNonCombatScene() const = 0;
    // The unit slot of person `speakerId`; false without one.
    virtual bool GetSpeakerUnit(std::int32_t speakerId, std::uint32_t* unit) const = 0;
    // The unit's one actor when the unit may talk (active, standing, one actor).
    virtual bool GetTalkActor(std::uint32_t unit, std::int32_t* actor) const = 0;
    virtual void SetActorActionOption(std::int32_t actor, std::int32_t option) = 0;

protected:
    ~ITalkSpeakers() = default;
};
void SetTalkSpeakers(ITalkSpeakers* speakers);
ITalkSpeakers* GetTalkSpeakers();

struct TalkTextParams {
    const char* text;
    std::int32_t blipKind;
    float lineGap;
    float wrapWidth;
    std::uint32_t maxLines;
    std::uint8_t keepPrevious;
    std::uint8_t inputEnabled;
    std::uint8_t playAdvanceSE;
    std::uint8_t drawInLayer1;
    std::uint32_t speakerUnit;
    std::int32_t talkMotion;
    std::uint8_t swapPadIcons;
    std::uint8_t rawText;
    std::uint32_t shrinkLines;
};

// What one update sees: elapsed time, the frame step, the pad-0 buttons newly pressed
// and the pad's cancel mask.
struct TalkTick {
    float deltaSeconds;
    std::uint32_t frameStep;
    std::uint32_t pressed;
    std::uint32_t cancelMask;
};
// This update's tick from the application's clock and pad 0.
TalkTick ReadTalkTick();

class CTalkTextBox {
public:
    static constexpr std::uint32_t kMaxGlyphs = 1152;
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;
    static constexpr std::int32_t kMouthFrames = 45;
    static constexpr std::uint32_t kAdvanceMask = 0x6400F0u;
    static constexpr std::uint32_t kSkipExtraBit = 0x40u;

    CTalkTextBox();
    void Reset();
    void SetText(const float pos[2], const float size[2], const float glyphSize[2], const float margin[2],
                 const TalkTextParams& p);
    void Update() { Step(ReadTalkTick()); }
    void Step(const TalkTick& tick);
    void Draw() const;
    void Clear();

    float revealPos;
    std::uint32_t revealedCount;
    float startDelay;
    std::int32_t blipKind;
    float lineHeight;
    std::uint8_t advancePending;
    std::uint8_t pageDone;
    std::uint8_t advanced;
    std::uint8_t inputEnabled;
    std::uint8_t playAdvanceSE;
    std::uint8_t drawInLayer1;
    float speedScale;
    float elapsed;
    CPrimScissor clip;
    CPrimScissor clipEnd;
    float scrollTimer[2];
    std::int32_t linesToScroll[2];
    CPrimSprt glyphs[2][kMaxGlyphs];
    std::uint32_t glyphCount[2];
    std::uint32_t lineCount[2];
    CPrimSprt spareSprite[2];
    std::uint8_t spareVisible[2];
    float basePos[2][kMaxGlyphs][2];
    float spareBasePos[2][2];
    std::uint32_t speakerUnit;
    std::int32_t talkMotion;
    std::int32_t mouthTimer;
    std::int32_t blipTimer;
    std::int32_t visibleLineLimit;

private:
    void EmptyPages();
    bool AdvanceScroll(float frames, bool previousScrolling);
    void ScrollStep(std::uint32_t page, bool finish, float frames);
    void StartScroll(std::uint32_t page);
    void UpdateTalkMotion(std::uint32_t frameStep);
    void StopTalkMotion();
    bool EndsLine(std::uint32_t i) const;
};
