#pragma once
// The clear-time banner of scenes of types 4 and 7: a label and the time the battle
// took, shown while the clear jingle it asked for is the music the sound heads for.
#include "game/ui/hud/HudNumbers.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CClearTimeBanner {
public:
    static constexpr std::uint32_t kJingle = 49, kRecordJingle = 50;
    static constexpr std::uint32_t kLabelRow = 2904;

    // Hidden, its picture released.
    void Reset();
    // Shows the time (frames) and asks for the clear jingle, the record one when the
    // time is a record.
    void Show(float frames, bool record);
    // Hides itself once other music is heading in; else queues picture, label and time.
    void Draw();
    // The battle scene waits on it: shown while the time is 0 or more.
    bool IsShown() const { return time >= 0.0f; }

    CPrimSprt picture;
    TimerDisplay display{};
    float time = -1.0f;
    std::uint8_t record = 0;
    TextureList* sheet = nullptr;
};
