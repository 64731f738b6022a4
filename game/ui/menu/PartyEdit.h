#pragma once
// The bar's full-screen board of character cards on which the player forms the party:
// the leader is fixed; three party slots, twelve candidate cards and a confirm card.
// A card is taken up with decide and put down on another, whose characters change
// places; remove takes a companion out. Only the confirm card writes the formation
// into the save, so a cancel after any number of swaps leaves the save as it was.
#include "game/ui/menu/CharaPanels.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

class CTalkWindow;

struct CPartyEditCard {
    enum Kind : std::int32_t { kPartySlot = 0, kCandidate = 1, kConfirm = 2 };

    CPrimStretch9 frame;
    CPrimSprt face;
    CPrimSprt nameGlyphs[15];
    CPrimSprt levelIcon;
    CPrimSprt levelDigits[2];
    CPrimStretch9 highlight;
    CPrimStretch9 glow;
    std::uint32_t timer = 0;
    float position[2] = {0.0f, 0.0f};
    std::int32_t familyId = -1;
    std::int32_t kind = kPartySlot;
    std::uint8_t underCursor = 0;
    std::uint8_t source = 0;
};

// One frame's pad as the party edit reads it: the newly pressed and the repeating
// button bits, and whether the configured decide and cancel buttons were pressed.
struct PartyEditPad {
    std::uint32_t pressed = 0;
    std::uint32_t repeated = 0;
    bool decide = false;
    bool cancel = false;
};

class CUIPartyEditWnd : public CPartWindow {
public:
    static constexpr std::int32_t kPartyEntries = 4;
    static constexpr std::int32_t kCandidateEntries = 16;
    static constexpr std::int32_t kCards = 16;
    static constexpr std::int32_t kCandidateCards = 12;
    static constexpr std::int32_t kFirstCandidateCard = 3;
    static constexpr std::int32_t kLastCandidateCard = 14;
    static constexpr std::int32_t kConfirmCard = 15;
    static constexpr std::int32_t kModeBrowse = 0, kModePlace = 1, kModeDetails = 2;
    static constexpr std::uint32_t kUp = 0x10u, kRight = 0x20u, kDown = 0x40u, kLeft = 0x80u;
    static constexpr std::uint32_t kDetails = 0x1u, kRemove = 0x800000u;
    static constexpr std::uint32_t kDetailsText = 4007, kBrowseText = 4008;
    static constexpr std::uint32_t kCaptionGlyphs = 64, kHintGlyphs = 96, kLeaderNameGlyphs = 24;

    using ClosedCallback = void (*)(void* owner);

    void Reset();
    void Begin(const std::int32_t* partyIds, std::int32_t partyCount, const std::int32_t* candidateIds,
               std::int32_t candidateCount);
    void UpdateInput() override;
    void UpdateMain() override;
    void DrawMain() override;

    // One frame of input; Input reads pad 0 into it. Nothing once finished.
    void HandleInput(const PartyEditPad& pad);
    void SwapCards(std::int32_t sourceCard, std::int32_t targetCard);
    void PackLists();
    void ApplyFormation();

    // The family id a card shows: party entries for cards 0..2, candidate entries for
    // 3..14, none for the confirm card.
    std::int32_t CardFamilyId(std::int32_t card) const;
    bool IsCardSelectable(std::int32_t card) const;

    void SetOwner(void* owner, ClosedCallback callback) {
        ownerContext = owner;
        onClosed = callback;
    }

    std::int32_t mode = kModeBrowse;
    std::int32_t requestedMode = kModeBrowse;
    std::int32_t partyEntries[kPartyEntries];
    std::int32_t candidateEntries[kCandidateEntries];
    std::int32_t sourceCard = -1;
    std::int32_t targetCard = -1;
    std::int32_t partyCount = 0;
    std::int32_t candidateCount = 0;
    CPrimStretch9 boardFrame;
    CPrimStretch3 boardDivider;
    CPrimSprt captionGlyphs[kCaptionGlyphs];
    CPrimSprt hintGlyphs[kHintGlyphs];
    CPrimSprt leaderPortrait;
    CPrimSprt leaderName[kLeaderNameGlyphs];
    CPrimSprt leaderLevelIcon;
    CPrimSprt leaderLevelDigits[2];
    CPartyEditCard cards[kCards];
    std::int32_t cursorCard = 0;
    CCharaProfilePanel profilePanel;
    CCharaStatsPanel statsPanel;
    std::uint8_t changed = 0;
    std::uint8_t finished = 0;
    float position[2] = {128.0f, 80.0f};
    // The camp's message window, which the bar hands in: decide, cancel, remove and
    // details wait for its text; null: no window, nothing waits.
    CTalkWindow* messageWindow = nullptr;

private:
    bool MessageShown() const;
    void ReplaceMessage(std::uint32_t row);
    void Finish();
    void MoveCursor(const PartyEditPad& pad);
    void MoveCursorTo(std::int32_t card);
    void StepBack(std::int32_t* card) const;
    void StepForward(std::int32_t* card) const;
    void BrowseInput(const PartyEditPad& pad);
    void PlaceInput(const PartyEditPad& pad);
    void DetailsInput(const PartyEditPad& pad);
    bool TryDetails();
    void DrawBoard();
    void DrawCard(CPartyEditCard& card);

    void* ownerContext = nullptr;
    ClosedCallback onClosed = nullptr;
};
