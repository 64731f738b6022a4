#pragma once
// The scenario title card: a band opening across the middle of the screen with the
// scenario's title and subtitle pictures (or, in the name variant, the picture of its
// name over a band of its own) fading in, held and fading out over 250 frames. Scenes
// and scripts wait on its shown flag; it pauses while the message panel shows a box.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// Where the card's timeline stands at timer t: band width, pictures' alpha and the
// pictures' drop while they enter.
struct STitleCardLayout {
    std::uint32_t phase;
    float bandWidth;
    float alpha;
    float bandAlpha;
    float offset;
};
// nameWidth: the name variant's band base width W.
STitleCardLayout TitleCardLayout(float t, bool nameVariant, float nameWidth);

class CTitleCard {
public:
    static constexpr float kFrames = 250.0f;

    CTitleCard() { Reset(); }
    void Reset();
    // False (nothing shown) unless the title or the subtitle picture is loaded.
    bool ShowTitleCard(std::int32_t titleId, std::int32_t subtitleId);
    // The current scenario's title and subtitle pictures (its row's two picture ids);
    // false for a scenario of 500 or more, a row not valid or no picture loaded.
    bool ShowScenarioTitleCard();
    void ShowNameTitleCard();
    void HideTitleCard(bool clearNameVariant);
    // paused: the message panel shows its headline, speaker or conversation box;
    // frames: 60 times the frame's delta time.
    void Update(bool paused, bool combat, float frames);
    void Draw(bool paused, bool combat);

    std::uint8_t shown = 0;
    float timer = 0.0f;
    struct SPictureGroup {
        CPrimStretch3 band;
        CPrimSprt title, subtitle;
    } pictures;
    struct SNameGroup {
        CPrimStretch3 band;
        CPrimSprt name;
    } names;
    std::uint8_t startedSound = 0, voiceDone = 0, nameVariant = 0;
    std::int32_t titleId = -1, subtitleId = -1;
    std::uint32_t phase = 0;
    // The scenario's name picture id (-1 none), set by whoever starts a name card.
    std::int32_t namePictureId = -1;
};

// The scenario's name picture: n + 287 for the location plates 13..36, n for the other
// 0..49, -1 otherwise.
std::int32_t ScenarioNamePicture(std::int32_t namePictureId);
