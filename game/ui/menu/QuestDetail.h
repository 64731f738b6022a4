#pragma once
// The right half of the quest list: the quest under the cursor with its description
// (the numbers of its requirements filled in), its requirement rows, the mark when it
// can be completed, the accepted counter of mode 0, and the clear stamp the counter
// plays after a report. Everything but the stamp is rebuilt from the data each frame.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CMenuShopQuestAccept;
struct CQuestFixData;
struct TagParams;

// A record of the quest table that can be offered: id below 150, a first requirement.
const CQuestFixData* GetUsableQuest(std::int32_t questId);
// A Latin-script text through the text drawer's grammar passes, in place.
void ExpandQuestTags(char* text, std::uint32_t size, const TagParams& params);

// Up to two needed counts, in requirement order: those of monster-defeat (kind 0) and
// item hand-in (kind 11) requirements that are above 0. The count written.
std::uint32_t CollectQuestNumbers(const CQuestFixData& quest, std::int32_t numbers[2]);
// The description with its numbers through the checked, bounded formatter: a format
// in Korean and Traditional Chinese, the text drawer's tag passes (numbers in number
// slots 1 and 2) in the Latin-script languages. Always terminated within size.
void FormatQuestDescription(char* out, std::uint32_t size, std::int32_t questId, const std::int32_t* numbers,
                            std::uint32_t count);
// Mode 0's mark: every requirement the quest names is an item hand-in and the material
// bag holds the needed count of each.
bool QuestHandInsHeld(const CQuestFixData& quest);

// The clear stamp's look t frames after its start: stamp and flash alpha, scale.
struct ClearStampLook {
    std::int32_t stampAlpha;
    std::int32_t flashAlpha;
    float scale;
};
ClearStampLook GetClearStampLook(std::int32_t t);

class CQuestDetailPanel {
public:
    static constexpr std::uint32_t kDescriptionBytes = 512;
    // Latin-script rows expand in 32 bytes; the other scripts need the whole name.
    static constexpr std::uint32_t kLatinRowBytes = 32;
    static constexpr std::uint32_t kRowBytes = 128;
    static constexpr std::uint32_t kStampSound = 26;
    static constexpr std::uint32_t kNoMark = 0;

    struct Row {
        std::uint32_t kind;
        // The count shown (the held count capped at 99, or the defeats capped at the
        // need) and the need.
        std::int32_t shown;
        std::int32_t needed;
        char left[kRowBytes];
        char right[kRowBytes];
    };

    // The panel's content for the menu's cursor quest and mode, then the stamp while it
    // runs (its sound once, the menu's flag recording it).
    void Build(CMenuShopQuestAccept& menu);
    // The stamp at the menu's timer; hidden until a stamp has run, then kept.
    void UpdateClearStamp(CMenuShopQuestAccept& menu);
    void HideClearStamp() { stampVisible = false; }
    // The panel's pictures and bars at the menu's window position, queued in drawing
    // order: background, the text-line bars (a cursor quest only), the notice picture,
    // the stamp and its flash. Pictures hide while the menu sheet is not loaded.
    void Queue(const float window[2]);
    // The texts in glyphs from the frame's sprite pool: heading, name, description,
    // rows and mark for a cursor quest, the accepted counter in mode 0. Nothing is
    // drawn of a text the pool cannot supply.
    void QueueTexts(const float window[2], std::uint32_t mode) const;

    std::uint32_t questId = 0xFFFFFFFFu;
    char heading[64] = {};
    char description[kDescriptionBytes] = {};
    std::int32_t numbers[2] = {};
    std::uint32_t numberCount = 0;
    Row rows[2] = {};
    std::uint32_t rowCount = 0;
    // The game text row of the mark, kNoMark when none shows.
    std::uint32_t markText = kNoMark;
    char acceptedCount[32] = {};
    bool stampVisible = false;
    ClearStampLook stamp = {255, 0, 1.0f};
    CPrimSprt background;
    CPrimStretch3 lineBars[8];
    CPrimSprt notice;
    CPrimSprt stampSprite;
    CPrimSprt stampFlash;

private:
    void AddRow(std::uint32_t kind, std::int32_t target, std::int32_t needed, std::int32_t count);
};
