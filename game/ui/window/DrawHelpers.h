#pragma once
// The helpers menus, plates and panels set their primitives with: framed boxes and bars
// from common sprites and the sheet's border styles, and the animated indicators (the
// list prompt cursor shared by the whole program, bobbing scroll arrows, the loading
// icon). They make what they set visible and leave queuing to the caller.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// A common sprite at its own size at a position (shown).
void SetCommonSpriteAt(CPrimSprt& sprite, std::int32_t number, float x, float y);

// Shows sprite n at its own size at position + sin((counter mod 60) / 60 x pi) x offset.
void SetupBobbingSprite(CPrimSprt& sprite, const float pos[2], std::uint32_t counter, std::int32_t number,
                        const float offset[2]);
// The up arrow (sprite 3) while rows lie above, the down arrow (sprite 0) while rows
// lie below; each bobs by 9 and is otherwise hidden.
void SetupScrollArrows(CPrimSprt& up, CPrimSprt& down, const float upPos[2], const float downPos[2],
                       std::uint32_t counter, std::int32_t topRow, std::int32_t visibleRows, std::int32_t itemCount);
// The list prompt cursor: its right edge at pos.x, centred on pos.y; one animation for
// the whole program, replayed after each move and after each random pause of 5..10 s.
void SetupPromptCursor(CPrimSprt& sprite, const float pos[2]);
void ResetPromptCursor();

// The loading icon: an animated base (16 pictures over 90 frames) and a figure that
// jumps off it; style 0..2. The caller keeps height and velocity between calls.
void SetupLoadingIcon(CPrimSprt sprites[2], std::uint32_t style, const float pos[2], float seconds, float deltaSeconds,
                      float* height, float* velocity);
