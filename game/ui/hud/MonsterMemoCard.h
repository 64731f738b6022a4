#pragma once
// A monster's memo card: the notice page (1) the notice panel shows when a monster is met
// for the first time, and the full page (0) of the monster list. The card lays out its
// frame, name, defeat count, kind line, labels and memo text; the monster's model is
// the showcase's to draw into the card's viewport.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CMonsterMemoCard {
public:
    static constexpr std::uint32_t kMemos = 128;
    static constexpr std::uint32_t kNameGlyphs = 48, kLineGlyphs = 48, kTextGlyphs = 480;
    static constexpr std::uint32_t kLabels = 6;
    static constexpr std::uint32_t kDropLines = 6;
    static constexpr std::int32_t kRegisteredSprite = 257;
    static constexpr std::uint32_t kPadToggleBit = 1u << 23;

    CMonsterMemoCard() { Reset(); }
    void Reset();
    // A new memo index clears the defeat count; an index of 128 or more shows nothing.
    void SetMonster(std::uint32_t memoIndex);
    // Button bit 23 newly pressed flips the memo text shown when the record allows it
    // (its flag byte clear, or 100 defeats), with sound 0.
    void Update(bool togglePressed);
    void Draw();

    float origin[2] = {372.0f, 184.0f};
    std::uint32_t memoIndex = 0xFFFFFFFFu;
    std::int32_t defeatCount = 0; // set by its owner
    std::uint32_t viewToggle = 0;
    std::uint32_t page = 1; // 0 full page, 1 notice page
    struct SPrims {
        CPrimStretch9 frame;
        CPrimStretch3 header;
        CPrimSprt name[kNameGlyphs];
        CPrimSprt count[kLineGlyphs];
        CPrimSprt kind[kLineGlyphs];
        CPrimSprt labels[kLabels][kLineGlyphs];
        CPrimSprt text[kTextGlyphs];
        // The full page's figures, drops and the registered mark.
        CPrimSprt exp[kLineGlyphs];
        CPrimSprt gold[kLineGlyphs];
        CPrimSprt drops[kDropLines][kLineGlyphs];
        CPrimSprt registered;
    } prims;

    // The monster the memo entry names first, -1 without one.
    std::int32_t MonsterId() const;

private:
    void DrawFullPageFigures(std::int32_t monster);
};

// The memo entry of a monster id, -1 for none.
std::int32_t GetMonsterMemoIndex(std::int32_t monsterId);
