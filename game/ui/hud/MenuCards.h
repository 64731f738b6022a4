#pragma once
// Small pieces of the camp screen, the menus and their list rows: the large and small
// character cards, the party-edit portrait with its comment balloon, the mail row's
// icon, the commendation plate's star row and defeat bar, and the badge lookup of the
// two-badge rows. Each rewrites a block its caller owns; the cards, icon, stars and bar
// leave queuing to the caller, the portrait comment queues its own entries.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct LargeCharacterCardPrims {
    CPrimSprt frame;
    CPrimSprt face;
    CPrimSprt name[10];
    CPrimSprt levelLabel;
    CPrimSprt level[18];
};
struct SmallCharacterCardPrims {
    CPrimSprt face;
    CPrimSprt name[10];
    CPrimSprt levelLabel;
    CPrimSprt level[18];
};
struct PartyEditCommentPrims {
    CPrimSprt portrait;
    CPrimStretch9 balloon;
};
struct CommendationStarPrims {
    CPrimSprt stars[5];
    CPrimSprt overlays[5];
};
struct CommendationBarPrims {
    CPrimStretch3 bar;
    CPrimSprt count[3];
    CPrimSprt counterWord;
};

void LayoutLargeCharacterCard(LargeCharacterCardPrims& block, std::int32_t characterId, std::int32_t level,
                              PrimVec2 position);
void LayoutSmallCharacterCard(SmallCharacterCardPrims& block, std::int32_t characterId, std::int32_t level,
                              PrimVec2 position);
// The comment's glyphs come from the frame's sprite pool: without room it is not drawn.
// The family table's record index of a character, -1 without its record.
std::int32_t FamilyRecordIndex(std::int32_t characterId);
void LayoutPartyEditComment(PartyEditCommentPrims& block, std::int32_t characterId, const char* commentText,
                            PrimVec2 position);
// state 1: done, 2: carries an attachment, 0: neither (then `opened` picks the icon).
void LayoutMailRowIcon(CPrimSprt& icon, CPrimSprt mark[2], bool opened, std::uint32_t state, bool hasMark,
                       PrimVec2 position, std::uint32_t lineState);
void LayoutCommendationStars(CommendationStarPrims& block, PrimVec2 position, std::int32_t filled,
                             std::int32_t pending);
// A goal of 0 counts as reached.
void LayoutCommendationBar(CommendationBarPrims& block, PrimVec2 position, std::int32_t count, std::int32_t goal);
// Kind 0 is menu parts definition 5, kind 1 definition 6; -1 for any other kind.
std::int32_t GetMenuBadgeSprite(std::int32_t kind);
