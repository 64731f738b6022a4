#pragma once
// The alchemist's fusion panel: two cards one above the other, the fusion base and the
// material, each with its caption, the piece's name and its three bonus rows. A cover
// dims the card not yet chosen.
#include "game/data/BagItem.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/InfoPanels.h"

#include <cstdint>

struct ItemRef;

class CAlchemyFusionPanel {
public:
    static constexpr std::uint32_t kCards = 2;
    static constexpr float kCardSize[2] = {674.0f, 312.0f};
    static constexpr float kCardPitch = 332.0f;
    static constexpr std::uint32_t kCaptionGlyphs = 90, kNameGlyphs = 48;

    // A card's primitives lie back to back, both cards in one run, so they queue as
    // one draw-list entry.
    struct CardPrims {
        CPrimStretch9 box;
        CPrimStretch3 bar;
        CPrimSprt caption[kCaptionGlyphs];
        CPrimSprt name[kNameGlyphs];
        SBonusLine rows[CBagItem::kSlots];
    };
    struct CardText {
        char caption[96];
        char name[64];
        // The rows' bonus type (-1 empty) and the value shown: whole for the
        // whole-number types, else in units with a tenth.
        std::int32_t rowTypes[CBagItem::kSlots];
        float rowValues[CBagItem::kSlots];
    };

    CAlchemyFusionPanel();
    // Each item is the stored piece a given reference with an id of 0 or more names;
    // otherwise it is emptied.
    void SetItems(const ItemRef* a, const ItemRef* b);
    // Lays out both cards and the cover and queues them.
    void Draw();
    void DrawCard(std::uint32_t index);

    CardPrims cards[kCards];
    CardText texts[kCards];
    CPrimStretch9 cover;
    float position[2] = {0.0f, 0.0f};
    CBagItem itemA = CBagItem::Empty();
    CBagItem itemB = CBagItem::Empty();
};
