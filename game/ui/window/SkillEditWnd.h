#pragma once
// The church's skill tree screen: one party member's 63 skill slots on a fixed 9 x 8
// grid, a cursor over the slots that hold a skill, learning after a yes/no question
// with its animation and the check for skills it makes available, and a reset view in
// which every learned skill is forgotten and its points flow back. The skill rules are
// the character record's; this window keeps only what it shows.
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

struct CCharacterRecord;

// The panel beside the grid that explains the slot under the cursor: its name, what it
// does, what unlocks it and what it costs. Rebuilt and queued (boxes, then glyphs) on
// every draw while it describes a slot.
struct SkillInfoPanel {
    static constexpr std::uint32_t kNameGlyphs = 504, kLabelGlyphs = 90, kDescriptionGlyphs = 324;
    static constexpr std::uint32_t kRequirementGlyphs = 216, kCostGlyphs = 7, kUnitGlyphs = 8;
    float pos[2];
    std::int32_t familyId, slot, treeRow, treeColumn;
    struct Boxes {
        CPrimStretch9 box;
        CPrimStretch3 bars[4];
    } boxes;
    struct Glyphs {
        CPrimSprt name[kNameGlyphs];
        CPrimSprt labels[3][kLabelGlyphs];
        CPrimSprt description[kDescriptionGlyphs];
        CPrimSprt requirement[kRequirementGlyphs];
        CPrimSprt cost[kCostGlyphs];
        CPrimSprt unit[kUnitGlyphs];
    } glyphs;
    void Reset();
    void Draw();
    // The game text row of the requirement line and its parameter (the level, or the
    // required skill's id when it is named; -1 otherwise): 2944 a level, 2943 a skill,
    // 2876 a skill not named yet, 2885 any other requirement, 2861 a slot without cost.
    std::uint32_t GetRequirementText(std::int32_t* parameter) const;
};

// A Latin-script text with its one tag parameter (a skill id for the skill words, a
// number for the number tags) expanded in place.
void ExpandSkillTag(char* text, std::uint32_t size, std::int32_t value);

// A slot's cost badge: the badge at `pos` (top-left) of size x size and up to two
// digits of 36 x 40 scaled by size / 60, in UI colour `colour` below 88, else white;
// hidden for a negative number.
void SetupSkillBadge(CPrimSprt& badge, CPrimSprt digits[2], const float pos[2], std::int32_t number,
                     std::int32_t colour, float size);

class CUISkillEditWnd : public CPartWindow {
public:
    static constexpr std::int32_t kColumns = 9;
    static constexpr std::int32_t kRows = 8;
    static constexpr std::uint32_t kSlots = 63;
    static constexpr std::uint32_t kMaxMembers = 16;
    static constexpr std::int32_t kLearnFrames = 80;
    // The drawing ends the learning animation here by jumping its counter to its end.
    static constexpr float kLearnVisibleEnd = 43.0f;
    static constexpr std::int32_t kHighlightFrames = 60;
    static constexpr std::int32_t kResetTimer = 1000;
    // The skill sheet: its icon cells (icon numbers beyond them have no sprite), then
    // the window's own parts.
    static constexpr std::int32_t kSheetIcons = 192;
    static constexpr std::int32_t kSubBoxSprite = 192, kCursorSprite = 193, kFlashSprite = 194;
    static constexpr std::int32_t kRingSprite = 195, kSparkleSprite = 196, kBadgeSprite = 197;
    static constexpr std::int32_t kSheetSprites = 198;
    static constexpr std::int32_t kNoSkillIcon = 164, kLockedIcon = 166;
    static constexpr std::uint32_t kHeadingGlyphs = 64, kBoxHeadingGlyphs = 48, kValueGlyphs = 10;

    CUISkillEditWnd();
    void UpdateInput() override;
    void UpdateMain() override;
    void DrawMain() override;

    void Init();
    void SetViewMode(std::int32_t mode) { viewMode = mode; }
    void ShowMembers(const std::int32_t* ids, std::uint32_t count, std::int32_t firstIndex);
    void SelectMember(std::int32_t index, std::int32_t nextState);
    void ForgetAllSkills();
    void PlaceCursorOnFirstLearned();
    void TerminateConfirm();

    bool IsCellSelectable(std::int32_t col, std::int32_t row) const;
    static std::int32_t GetCellSlot(std::int32_t col, std::int32_t row);
    bool IsSlotEmpty(std::int32_t slot) const;
    bool IsAnimating() const;
    // The sheet's sprite for the slot in its state; -1 when the number lies outside it.
    std::int32_t GetSlotIcon(std::int32_t slot, std::int32_t slotState) const;
    std::int32_t GetSlotIconType(std::int32_t slot) const;
    struct CostBadge {
        std::int32_t number;
        std::int32_t colour;
    };
    CostBadge GetSlotCostBadge(std::int32_t slot) const;

    void MoveUp() { Search(0, -1); }
    void MoveDown() { Search(0, 1); }
    void MoveRight() { Search(1, 0); }
    void MoveLeft() { Search(-1, 0); }
    void SnapCursor();
    bool CollectNewSkills(bool silent);
    void OnConfirm();
    // Called by the drawing while the reset animation runs.
    void RefundStep();
    void FinishReset();

    std::int32_t mode = -1;
    std::int32_t requestedMode = -1;
    float windowPos[2] = {0.0f, 0.0f};
    std::int32_t memberIds[kMaxMembers];
    std::int32_t memberIndex = 0;
    std::uint32_t memberCount = 0;
    std::int32_t memberId = -1;
    std::int32_t treeRow = -1;
    std::int32_t treeColumn = -1;
    std::int32_t learnResult = 0;
    std::int32_t cursorCol = 0, cursorRow = 0;
    std::int32_t highlightFrames = 0;
    std::int32_t highlightSlot = -1;
    std::int32_t resetTimer = 0;
    // Told what to describe in browsing.
    SkillInfoPanel infoPanel;
    std::int32_t learnSlot = -1;
    float learnFrames = 0.0f;
    bool learnSoundPlayed = false;
    CTalkWindow messageWindow;
    CUITalkYesNoWnd confirmWindow;
    bool highlightFlags[kSlots];
    bool newFlags[kSlots];
    std::int32_t viewMode = -1;
    std::int32_t refundLeft = 0, refundTotal = 0;

    // One cell: its icon, the learned icon fading out over it in the reset view, the
    // cost badge and the new-skill mark.
    struct Cell {
        CPrimSprt icon;
        CPrimSprt oldIcon;
        CPrimSprt badge;
        CPrimSprt digits[2];
        CPrimSprt newMark[2];
    };
    // A labelled number: the reset price, the points to give back, the skill points.
    struct ValueBox {
        CPrimSprt label[kBoxHeadingGlyphs];
        CPrimSprt number[kValueGlyphs];
        CPrimSprt unit[SkillInfoPanel::kUnitGlyphs];
    };
    struct Prims {
        CPrimStretch9 frame;
        CPrimSprt heading[kHeadingGlyphs];
        CPrimStretch9 subBoxes[4];
        CPrimSprt subHeadings[4][kBoxHeadingGlyphs];
        Cell cells[kSlots];
        CPrimSprt highlightFlash;
        CPrimSprt learnFlash;
        CPrimSprt learnRing;
        CPrimSprt learnSparkle;
        CPrimSprt cursor;
        CPrimSprt portrait;
        ValueBox price, refund, points;
    } prims;
    std::uint32_t drawCounter = 0;

    // The cell's centre on the screen (window-relative).
    static void GetCellCentre(std::int32_t col, std::int32_t row, float out[2]);

private:
    CCharacterRecord* Record() const;
    std::int32_t CursorSlot() const { return GetCellSlot(cursorCol, cursorRow); }
    void Search(std::int32_t dCol, std::int32_t dRow);
    void EnterState(std::int32_t state);
    void StateStep();
    void ShowText(const char* text, bool wait);
    void LayoutFrame(bool latin);
    void LayoutCells();
    void LayoutCell(std::int32_t col, std::int32_t row);
    void LayoutLearnEffects();
    void LayoutValueBox(ValueBox& box, float x, float y, std::uint32_t labelRow, std::int32_t value,
                        std::int32_t digits, std::uint32_t unitRow);
};

// Whether some member of the party, reserve included, can learn a skill now.
bool AnyPartyMemberCanLearnSkill();
bool CanMemberLearnSkill(std::int32_t familyId);

// The skill sheet's sprites, the same in every language's file: kSheetIcons icon cells
// of 64 x 64, 16 to a row of one 1024 x 1024 texture, and below them the window's parts
// (the sub-box, the cursor frame, the flash, the ring, the sparkle and the badge).
const SpriteDef* SkillSheetSpriteTable();
// The skill sheet's texture for the text language, loaded once and kept; null while
// not loaded.
extern TextureList* SkillSheet;
inline bool IsSkillSheetLoaded() { return SkillSheet != nullptr; }
TextureList* LoadSkillSheet();
void ReleaseSkillSheet();
