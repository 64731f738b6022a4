#pragma once
// The church's skill tree screen: one party member's 63 skill slots on a fixed 9 x 8
// grid, a cursor over the slots that hold a skill, learning after a yes/no question
// with its animation and the check for skills it makes available, and a reset view in
// which every learned skill is forgotten and its points flow back. The skill rules are
// the character record's; this window keeps only what it shows.
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

struct CCharacterRecord;
namespace fzgl {
class CDX11TexContext;
}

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
    // Sprites of the skill sheet; icon numbers beyond it have no sprite.
    static constexpr std::int32_t kSheetSprites = 192;
    static constexpr std::int32_t kNoSkillIcon = 164, kLockedIcon = 166;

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
    // What the information panel describes; set in browsing.
    struct InfoPanel {
        float pos[2];
        std::int32_t familyId, slot, treeRow, treeColumn;
        void Reset();
    } infoPanel;
    std::int32_t learnSlot = -1;
    float learnFrames = 0.0f;
    bool learnSoundPlayed = false;
    CTalkWindow messageWindow;
    CUITalkYesNoWnd confirmWindow;
    bool highlightFlags[kSlots];
    bool newFlags[kSlots];
    std::int32_t viewMode = -1;
    std::int32_t refundLeft = 0, refundTotal = 0;

private:
    CCharacterRecord* Record() const;
    std::int32_t CursorSlot() const { return GetCellSlot(cursorCol, cursorRow); }
    void Search(std::int32_t dCol, std::int32_t dRow);
    void EnterState(std::int32_t state);
    void StateStep();
    void ShowText(const char* text, bool wait);
};

// Whether some member of the party, reserve included, can learn a skill now.
bool AnyPartyMemberCanLearnSkill();
bool CanMemberLearnSkill(std::int32_t familyId);

// The skill sheet's sprites: kSheetSprites cells of 64 x 64, 16 to a row of one
// 1024 x 1024 texture, the same in every language's file.
struct SpriteDef;
const SpriteDef* SkillSheetSpriteTable();
// The skill sheet's texture for the text language, loaded once and kept.
fzgl::CDX11TexContext* LoadSkillSheet();
void ReleaseSkillSheet();
