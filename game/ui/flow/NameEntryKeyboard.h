#pragma once
// The on-screen keyboard the protagonists are named on. The Latin-script languages get
// four pages of characters and a control column (delete, confirm); Korean and
// Traditional Chinese get a mode list beside a 20-column grid of characters and of
// phonetic groups, a group opening the list of its candidates. The keyboard checks no
// name: its owner reads the confirmed or cancelled flag and the name, and hides it.
// Owners drive it with BeginEntry (or SetName to resume a kept name), then Update every
// step until IsDone, then read Name.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/text/CommonSheet.h"

#include <cstdint>

struct NameCandidateTable;

class CNameEntryKeyboard {
public:
    static constexpr std::uint32_t kNameBytes = 31;
    static constexpr std::uint32_t kPromptBytes = 361;
    static constexpr std::int32_t kLatinMaxChars = 10;
    static constexpr std::int32_t kWideMaxChars = 6;
    static constexpr std::int32_t kGridColumns = 20;
    static constexpr std::int32_t kGridRows = 6;
    static constexpr std::uint32_t kGridCells = 120;
    static constexpr std::int32_t kControlPage = 4;
    static constexpr std::uint16_t kNoCell = 0xFFFFu;

    enum class Script : std::uint8_t { kLatin, kKorean, kChinese };
    enum Direction : std::uint8_t { kLeft, kRight, kUp, kDown };

    // The pad bits one step of input reads: newly pressed, and pressed or repeating.
    struct PadBits {
        std::uint32_t pressed = 0;
        std::uint32_t repeated = 0;
        std::uint32_t decideMask = 0x400000u;
        std::uint32_t cancelMask = 0x200000u;
    };

    CNameEntryKeyboard();

    void Reset();
    // The default name of family member 0 (first protagonist) or 11, cut to what the
    // name holds; the prompt 3088 for the first entry of a sequence, else 3096.
    void BeginEntry(bool firstProtagonist, bool firstEntry);
    void SetName(const char* text);
    // Pad 0 through the pad manager; nothing while hidden.
    void HandleInput();
    void HandleInput(const PadBits& bits);
    void UpdateScrollBar();
    // HandleInput and UpdateScrollBar: one step of the owner.
    void Update() {
        HandleInput();
        UpdateScrollBar();
    }
    bool IsDone() const { return confirmed != 0 || cancelled != 0; }
    const char* Name() const { return name; }
    void Draw(const float framePos[2]);

    // Korean and Traditional Chinese grids.
    std::uint32_t GetGridCellCount() const;
    const std::uint16_t* GetGridTable() const;
    std::uint16_t GetGridCode(std::int32_t row, std::int32_t column, std::int32_t first) const;
    // 120 two-byte cells of the visible rows (high byte first), then a zero byte.
    void BuildVisibleGrid(char out[kGridCells * 2 + 1]) const;
    bool CellExists(std::int32_t row, std::int32_t column, std::int32_t first) const;
    std::int32_t GridRows() const { return static_cast<std::int32_t>((GetGridCellCount() + 19) / 20); }
    Script GetScript() const { return m_script; }
    std::int32_t ModeCount() const { return m_script == Script::kChinese ? 5 : 4; }
    std::int32_t ConfirmMode() const { return ModeCount() - 1; }
    std::int32_t DeleteMode() const { return ModeCount() - 2; }

    CPrimStretch9 keyboardFrame, nameFrame, modeListFrame;
    CPrimStretch3 nameBar;
    CPrimQuad cellCursor[2];
    CPrimSprt cellCursorMark;
    CPrimQuad modeCursor[2];
    CPrimSprt modeCursorMark;
    CPrimSprt modePromptCursor;
    struct ScrollBar {
        ListScrollBar bar;
        std::uint32_t totalRows = 0;
        std::uint32_t visibleRows = 6;
        std::uint32_t firstRow = 0;
        float position[2] = {1446.0f, 676.0f};
        float height = 250.0f;
        bool shown = false;
    } scrollBar;
    CPrimSprt pageGlyphs[4 * 30 + 4];
    CPrimSprt gridGlyphs[kGridCells];
    CPrimSprt modeLabels[20];
    CPrimSprt nameGlyphs[10];
    CPrimSprt promptGlyphs[120];
    CPrimSprt caret;
    char name[kNameBytes];
    char prompt[kPromptBytes];
    std::uint8_t hidden = 0;
    std::uint8_t confirmed = 0;
    std::uint8_t cancelled = 0;
    std::int32_t row = 0, column = 0;
    std::int32_t page = 0;
    std::int32_t length = 0;
    std::int32_t inputState = -1, mode = -1;
    std::int32_t firstRow = 0;
    std::uint32_t candidateOffset = 0;
    std::int32_t candidateGroup = 0;
    std::int32_t savedRow = 0, savedColumn = 0;

private:
    void TakeName(const char* text);
    bool Decide();
    void Cancel();
    void Backspace();
    void JumpToConfirm();
    bool DecideLatin();
    void BackspaceLatin();
    void MoveLatin(Direction d, bool held);
    bool DecideWide();
    void CancelWide();
    void BackspaceWide();
    void MoveInModeList(Direction d, bool held);
    bool MoveInGrid(Direction d, bool held);
    bool StepInGrid(Direction d, bool held);
    // Grid states by script: the group grid, the candidate list, the symbol grid.
    bool InGroupGrid() const;
    bool InCandidates() const;
    std::int32_t GroupOfCell(std::int32_t cell) const;
    void DrawFrameAndPrompt(float x, float y, float width, float height);
    void DrawLatin(const float at[2]);
    void DrawWide(const float at[2]);
    void DrawCellCursor(float x, float y, float w, float h);
    void DrawNameLine(const float at[2]);

    Script m_script = Script::kLatin;
    const NameCandidateTable* m_candidates = nullptr;
    std::uint32_t m_cursorCounter = 0;
    std::uint32_t m_modeCounter = 0;
};

// The Latin character pages: cell (page, row, column) as UTF-8, or null for a hole.
const char* LatinKeyboardCell(std::int32_t page, std::int32_t row, std::int32_t column);
