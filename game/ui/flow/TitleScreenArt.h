#pragma once
// The title screen's picture: the title sheet of the language (archive file 156 +
// language) with its two cell tables, the four picture layers (files 163..166) and
// the animation timers that move them. The cell tables are the one description of the
// sheet: the generator paints the sheet from them and the screen cuts its sprites by
// them.
#include "game/ui/prim/Prim.h"

#include <cstdint>

constexpr std::uint32_t kTitleSheetFileId = 156;     // + language index
constexpr std::uint32_t kTitleFirstPictureId = 163;  // drift, pulse, two cross-fade layers
constexpr std::uint32_t kTitlePictures = 4;
constexpr std::uint32_t kTitleCellCount = 38;
constexpr std::uint32_t kTitleSheetSize = 1024;      // the sheet's one texture, square
constexpr std::int32_t kTitleLogoCell = 0;
constexpr std::int32_t kTitleBackgroundCell = 1;
constexpr std::int32_t kTitlePromptCell = 4;
constexpr std::int32_t kTitleSecondTwinkleCell = 6;  // 6..21
constexpr std::int32_t kTitleFirstTwinkleCell = 22;  // 22..37
constexpr std::uint32_t kTitleTwinkleFrames = 16;

// The cells of one script class (latin: the Latin-script languages; else Korean and
// Traditional Chinese); cells the screen never draws are empty.
const SpriteDef* TitleCellTable(bool latin);

// The animation clocks in seconds, each wrapping at its cycle.
struct TitleTimers {
    float driftTime = 0.0f;      // cycle 28
    float pulseTime = 0.0f;      // cycle 10
    float crossTime[2] = {};     // cycle 4 each
    float twinkleTime[2] = {};   // restart at their period
    float twinklePeriod[2] = {}; // 1.00..9.99
};
// A twinkle's period drawn at random: 1.00..9.99 seconds.
float NewTwinklePeriod();
// Advances every clock; a twinkle that reaches its period restarts with a new one.
void AdvanceTitleTimers(TitleTimers& timers, float seconds);
// The twinkle's cell offset (0..15) at its clock: the animation plays in the first
// 0.8 s of each period, its first cell stays afterwards.
std::int32_t TitleTwinkleFrame(float seconds);

// The sprites in drawing order, queued as one block.
struct TitlePicture {
    CPrimSprt background;
    CPrimSprt drift;
    CPrimSprt pulse;
    CPrimSprt cross[2];
    CPrimSprt twinkle[2];
    CPrimSprt logo;
    CPrimSprt prompt;
};
// Lays the picture out for the clocks; a missing texture leaves its sprite hidden.
void SetupTitlePicture(TitlePicture& picture, const TitleTimers& timers, const TextureList* sheet,
                       const TextureList* const pictures[kTitlePictures], bool latin);
