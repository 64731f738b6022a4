/*
 * Runs the cursor movement and text editing of a name-entry keyboard, without any drawing. Reset
 * picks the script from the text language, and the script then decides how bytes are counted,
 * which cells exist and which Decide, Cancel, Backspace and Move variants run. HandleInput turns
 * the pad bits of a step into one action that edits name and length or moves the cursor, and
 * UpdateScrollBar then publishes the scroll state. For Korean and Chinese, inputState 0 is the
 * mode list and higher values are grids. BeginEntry must come before SetName, which leaves the
 * script and grid state alone.
 */
#include "game/ui/flow/NameEntryKeyboard.h"

#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/flow/NameCandidates.h"
#include "game/ui/flow/NameEntryGrids.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/PadManager.h"
#include "source/system/Settings.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kPadStart = 0x8u;
constexpr std::uint32_t kPadUp = 0x10u, kPadRight = 0x20u, kPadDown = 0x40u, kPadLeft = 0x80u;
constexpr std::uint32_t kPadDelete = 0x800000u;
constexpr std::int32_t kLatinPages = 4;
constexpr std::int32_t kPageRows = 6, kPageColumns = 5;
// The control page has fewer rows than the character pages, so a sideways move may enter it only
// from a row below this count.
constexpr std::int32_t kControlRows = 2;
// Room for the name's characters: the buffer less its terminator.
constexpr std::uint32_t kNameTextBytes = CNameEntryKeyboard::kNameBytes - 1;
// Six two-byte characters take 12 bytes of the 31-byte buffer; the zero bytes after them end a
// full name.
constexpr std::uint32_t kWideNameBytes = 2 * CNameEntryKeyboard::kWideMaxChars;

// Row by row, five cells each; null marks a hole the cursor never enters.
const char* const kLatinPageCells[kLatinPages][kPageRows][kPageColumns] = {
    {{"A", "B", "C", "D", "E"}, {"F", "G", "H", "I", "J"}, {"K", "L", "M", "N", "O"},
     {"P", "Q", "R", "S", "T"}, {"U", "V", "W", "X", "Y"}, {"Z", ".", "\"", "\u201D", nullptr}},
    {{"\u00C0", "\u00C1", "\u00C2", "\u00C4", "\u00C7"}, {"\u00C8", "\u00C9", "\u00CA", "\u00CB", nullptr},
     {"\u00CC", "\u00CD", "\u00CE", "\u00CF", "\u00D1"}, {"\u00D2", "\u00D3", "\u00D4", "\u00D6", "\u0152"},
     {"\u00D9", "\u00DA", "\u00DB", "\u00DC", nullptr}, {"\u00BF", "\u00A1", "!", "?", nullptr}},
    {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}, {"k", "l", "m", "n", "o"},
     {"p", "q", "r", "s", "t"}, {"u", "v", "w", "x", "y"}, {"z", "'", "\u2018", "\u2019", nullptr}},
    {{"\u00E0", "\u00E1", "\u00E2", "\u00E4", "\u00E7"}, {"\u00E8", "\u00E9", "\u00EA", "\u00EB", nullptr},
     {"\u00EC", "\u00ED", "\u00EE", "\u00EF", "\u00F1"}, {"\u00F2", "\u00F3", "\u00F4", "\u00F6", "\u0153"},
     {"\u00F9", "\u00FA", "\u00FB", "\u00FC", "\u00DF"}, {"-", "~", "\u2665", "\u266A", nullptr}},
};

CNameEntryKeyboard::Script ScriptOfLanguage() {
    const std::uint32_t language = GetTextLanguage();
    if (language == kLanguageKorean) return CNameEntryKeyboard::Script::kKorean;
    if (language == kLanguageTraditionalChinese) return CNameEntryKeyboard::Script::kChinese;
    return CNameEntryKeyboard::Script::kLatin;
}

bool IsUtf8Continuation(unsigned char b) { return (b & 0xC0u) == 0x80u; }

// Counts the bytes that start a character. For "é", stored as C3 A9, C3 counts and A9 does not, so
// the result is 1.
std::uint32_t Utf8Count(const char* text) {
    std::uint32_t n = 0;
    for (const char* p = text; *p; ++p)
        if (!IsUtf8Continuation(static_cast<unsigned char>(*p))) ++n;
    return n;
}

// The bytes of at most `chars` whole UTF-8 characters within `bytes`.
std::uint32_t Utf8Prefix(const char* text, std::uint32_t chars, std::uint32_t bytes) {
    std::uint32_t end = 0, count = 0, i = 0;
    while (text[i] != '\0' && count < chars) {
        std::uint32_t next = i + 1;
        while (text[next] != '\0' && IsUtf8Continuation(static_cast<unsigned char>(text[next]))) ++next;
        // A character is measured whole before it is accepted. For "aé" with a limit of 2 bytes,
        // "a" sets end to 1, then "é" would end at 3, so the result is 1 and the character is not
        // split.
        if (next > bytes) break;
        end = i = next;
        ++count;
    }
    return end;
}

// Whole two-byte (or stray one-byte) characters within `bytes`.
std::uint32_t WidePrefix(const char* text, std::uint32_t bytes) {
    std::uint32_t i = 0;
    while (text[i] != '\0') {
        // A byte from 0x81 up takes the next byte with it unless the text ends there. The second
        // byte is skipped unexamined, since it may look like a plain letter.
        const std::uint32_t next = static_cast<unsigned char>(text[i]) >= 0x81 && text[i + 1] != '\0' ? i + 2 : i + 1;
        if (next > bytes) break;
        i = next;
    }
    return i;
}

bool LatinHole(std::int32_t page, std::int32_t row, std::int32_t column) {
    return LatinKeyboardCell(page, row, column) == nullptr;
}

// The last column of a row that is not a hole.
std::int32_t LastFilledColumn(std::int32_t page, std::int32_t row) {
    // Checking one cell is enough because the page tables keep their holes in the last column. A
    // row with two holes would make this return a hole.
    return LatinHole(page, row, kPageColumns - 1) ? kPageColumns - 2 : kPageColumns - 1;
}

std::int32_t Min(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
std::int32_t Max(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

} // namespace

const char* LatinKeyboardCell(std::int32_t page, std::int32_t row, std::int32_t column) {
    // The control page number equals kLatinPages, so it fails this check and gives null like any
    // other cell outside the tables.
    if (page < 0 || page >= kLatinPages || row < 0 || row >= kPageRows || column < 0 || column >= kPageColumns)
        return nullptr;
    return kLatinPageCells[page][row][column];
}

CNameEntryKeyboard::CNameEntryKeyboard() { Reset(); }

void CNameEntryKeyboard::Reset() {
    // The script comes first: the start values of inputState and mode and the choice of candidate
    // table below depend on it.
    m_script = ScriptOfLanguage();
    hidden = confirmed = cancelled = 0;
    row = column = page = length = 0;
    std::memset(name, 0, sizeof name);
    std::memset(prompt, 0, sizeof prompt);
    // Latin uses neither value and keeps -1; the other scripts start in the mode list on its first
    // entry.
    inputState = mode = m_script == Script::kLatin ? -1 : 0;
    firstRow = 0;
    candidateOffset = 0;
    candidateGroup = 0;
    savedRow = savedColumn = 0;
    scrollBar.position[0] = 1446.0f;
    scrollBar.position[1] = 676.0f;
    scrollBar.height = 250.0f;
    scrollBar.visibleRows = 6;
    scrollBar.totalRows = 0;
    scrollBar.firstRow = 0;
    scrollBar.shown = false;
    m_candidates = nullptr;
    if (m_script == Script::kKorean) m_candidates = &KoreanNameCandidates();
    if (m_script == Script::kChinese) m_candidates = &ChineseNameCandidates();
}

void CNameEntryKeyboard::BeginEntry(bool firstProtagonist, bool firstEntry) {
    Reset();
    const char* text = GameTextSet().GetGameText(firstProtagonist ? 0 : 11);
    if (text == nullptr) text = "";
    char formatted[256] = {};
    std::snprintf(formatted, sizeof formatted, "%s", text);
    // Needs the script Reset has just set, since the cut counts UTF-8 characters for Latin and
    // two-byte characters otherwise.
    TakeName(formatted);
    const char* promptText = GameTextSet().GetGameText(firstEntry ? 3088 : 3096);
    std::snprintf(prompt, sizeof prompt, "%s", promptText != nullptr ? promptText : "");
}

void CNameEntryKeyboard::TakeName(const char* text) {
    // A name longer than the keyboard edits is cut on a character boundary, so the
    // decide that writes at the length never writes past the buffer.
    std::memset(name, 0, sizeof name);
    // The buffer is already cleared here, so text must not point into name. Null leaves the name
    // empty.
    if (text != nullptr) {
        const std::uint32_t keep = m_script == Script::kLatin ? Utf8Prefix(text, kLatinMaxChars, kNameTextBytes)
                                                              : WidePrefix(text, kWideNameBytes);
        std::memcpy(name, text, keep);
    }
    const std::int32_t bytes = static_cast<std::int32_t>(std::strlen(name));
    // length is the position the next character is written at, not the character count, and it
    // stops at the last position. A full Latin name of 10 characters gives 9 and a full wide name
    // of 6 gives 5, so a further character replaces the last one.
    length = m_script == Script::kLatin ? Min(static_cast<std::int32_t>(Utf8Count(name)), kLatinMaxChars - 1)
                                        : Min(bytes / 2, kWideMaxChars - 1);
}

// Resumes a kept name after BeginEntry. The flags are cleared so that IsDone does not report the
// previous result; inputState, mode and firstRow stay as they are.
void CNameEntryKeyboard::SetName(const char* text) {
    TakeName(text);
    confirmed = cancelled = 0;
    row = column = page = 0;
}

void CNameEntryKeyboard::HandleInput() {
    const CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr) return;
    PadBits bits;
    bits.pressed = pads->GetPressed(0);
    bits.repeated = pads->GetRepeat(0);
    bits.decideMask = pads->GetDecideMask();
    bits.cancelMask = pads->GetCancelMask();
    HandleInput(bits);
}

void CNameEntryKeyboard::HandleInput(const PadBits& bits) {
    if (hidden != 0) return;
    const bool wide = m_script != Script::kLatin;
    // The order of these tests is the priority when several buttons arrive in one step. Each
    // branch returns, so a step performs one action at most.
    if ((bits.pressed & bits.decideMask) != 0) {
        if (Decide()) {
            PlayDecideSE();
        } else {
            PlayCancelSE();
        }
        return;
    }
    if ((bits.pressed & bits.cancelMask) != 0) {
        PlayCursorSE();
        Cancel();
        return;
    }
    if (wide && (bits.pressed & kPadDelete) != 0) {
        PlayCursorSE();
        Backspace();
        return;
    }
    if ((bits.repeated & kPadStart) != 0) {
        PlaySystemSE0();
        JumpToConfirm();
        return;
    }
    const std::int32_t before[5] = {row, column, page, mode, firstRow};
    struct DirectionBit {
        std::uint32_t bit;
        Direction d;
    };
    constexpr DirectionBit kDirections[] = {{kPadUp, kUp}, {kPadDown, kDown}, {kPadLeft, kLeft}, {kPadRight, kRight}};
    for (const DirectionBit& b : kDirections) {
        if ((bits.repeated & b.bit) == 0) continue;
        // A bit that is set in repeated but not in pressed comes from a button kept down. The move
        // methods use this to stop at an edge instead of wrapping round until the button is
        // pressed again.
        const bool held = (bits.pressed & b.bit) == 0;
        if (!wide) {
            MoveLatin(b.d, held);
        } else if (inputState == 0) {
            MoveInModeList(b.d, held);
        } else {
            MoveInGrid(b.d, held);
        }
        break;
    }
    // The move sound depends on a real change of position, so pushing against an edge stays
    // silent. inputState is left out because directions do not change it.
    const std::int32_t after[5] = {row, column, page, mode, firstRow};
    if (std::memcmp(before, after, sizeof before) != 0) PlaySystemSE0();
}

bool CNameEntryKeyboard::Decide() { return m_script == Script::kLatin ? DecideLatin() : DecideWide(); }

void CNameEntryKeyboard::Cancel() {
    if (m_script != Script::kLatin) {
        CancelWide();
        return;
    }
    // Cancel works as delete while there is text; only an empty name leaves the keyboard.
    if (name[0] != '\0') {
        BackspaceLatin();
    } else {
        cancelled = 1;
    }
}

void CNameEntryKeyboard::Backspace() {
    if (m_script == Script::kLatin) {
        BackspaceLatin();
    } else {
        BackspaceWide();
    }
}

void CNameEntryKeyboard::JumpToConfirm() {
    if (m_script == Script::kLatin) {
        page = kControlPage;
        row = 1;
        column = 0;
        return;
    }
    // Leaves any open grid for the mode list with confirm selected, which is entry 3 for Korean
    // and 4 for Chinese.
    inputState = 0;
    mode = ConfirmMode();
    row = column = firstRow = 0;
}

bool CNameEntryKeyboard::DecideLatin() {
    if (page == kControlPage) {
        if (row == 0) {
            BackspaceLatin();
            return true;
        }
        // An empty name cannot be confirmed; false makes HandleInput play the cancel sound.
        if (length == 0) return false;
        confirmed = 1;
        return true;
    }
    const char* cell = LatinKeyboardCell(page, row, column);
    if (cell == nullptr) return false;
    // With ten characters present the last one gives way, so the name never grows past
    // kLatinMaxChars.
    if (static_cast<std::int32_t>(Utf8Count(name)) >= kLatinMaxChars) CTextDrawer::RemoveLastChar(name);
    const std::size_t used = std::strlen(name), add = std::strlen(cell);
    // A resumed name of wide characters may leave too little room: the character is
    // refused rather than cut.
    if (used + add > kNameTextBytes) return false;
    std::memcpy(name + used, cell, add + 1);
    // The ninth character moves length from 8 to 9. The tenth leaves it at 9 and sends the cursor
    // to confirm, as the name is then full.
    if (length < kLatinMaxChars - 1) {
        ++length;
    } else {
        JumpToConfirm();
    }
    return true;
}

void CNameEntryKeyboard::BackspaceLatin() {
    CTextDrawer::RemoveLastChar(name);
    // Counted again rather than decremented: a full name of 10 has length 9, and the 9 characters
    // left after a delete also need length 9.
    length = static_cast<std::int32_t>(Utf8Count(name));
}

void CNameEntryKeyboard::MoveLatin(Direction d, bool held) {
    const bool control = page == kControlPage;
    const std::int32_t rows = control ? kControlRows : kPageRows;
    switch (d) {
    case kDown:
        // Only the last column has holes, so only there must the cursor look further down for a
        // filled cell. The other columns use the plain step below.
        if (!control && column == kPageColumns - 1) {
            for (std::int32_t r = row + 1; r < kPageRows; ++r) {
                if (!LatinHole(page, r, column)) {
                    row = r;
                    return;
                }
            }
            // Row 0 of the last column is filled on every page, so the wrap cannot land on a hole.
            if (!held) row = 0;
            return;
        }
        if (row + 1 < rows) {
            ++row;
        } else if (!held) {
            row = 0;
        }
        return;
    case kUp:
        if (held && row == 0) return;
        if (!control && column == kPageColumns - 1) {
            for (std::int32_t step = 1; step <= kPageRows; ++step) {
                // Searches upwards with wrap-round. From row 0 of page 0 the first try is row 5, a
                // hole, and the second is row 4, which holds "Y". The last try is the starting row
                // itself.
                const std::int32_t r = (row - step + kPageRows) % kPageRows;
                if (!LatinHole(page, r, column)) {
                    row = r;
                    return;
                }
            }
            return;
        }
        row = row > 0 ? row - 1 : rows - 1;
        return;
    case kRight:
        if (control) {
            if (held) return;
            page = 0;
            column = 0;
            return;
        }
        if (column < kPageColumns - 1 && !LatinHole(page, row, column + 1)) {
            ++column;
            return;
        }
        // On the last page only rows 0 and 1 have a control row beside them. Lower rows skip the
        // control page and wrap to page 0, otherwise row could be out of its range there.
        if (page == kLatinPages - 1 && row >= kControlRows) {
            if (held) return;
            page = 0;
            column = 0;
            return;
        }
        // From the last character page this step reaches kControlPage, which is the next number.
        ++page;
        column = 0;
        return;
    case kLeft:
        if (held && page == 0 && column == 0) return;
        if (control) {
            page = kLatinPages - 1;
            // The row is kept, so its last column may be a hole: row 0 of the last page gives
            // column 4, row 1 gives column 3.
            column = LastFilledColumn(page, row);
            return;
        }
        if (column > 0) {
            --column;
            return;
        }
        if (page > 0) {
            --page;
            column = LastFilledColumn(page, row);
            return;
        }
        // Mirrors the move to the right: from the left edge of page 0, rows 0 and 1 go to the
        // control page and lower rows to the last character page.
        if (row < kControlRows) {
            page = kControlPage;
            column = 0;
            return;
        }
        page = kLatinPages - 1;
        column = LastFilledColumn(page, row);
        return;
    }
}

// ---- Korean and Traditional Chinese -------------------------------------------------

bool CNameEntryKeyboard::InGroupGrid() const { return inputState == (m_script == Script::kKorean ? 1 : 2); }
// Chinese states are one higher than Korean ones because its mode list has one more grid ahead of
// the candidates.
bool CNameEntryKeyboard::InCandidates() const { return inputState == (m_script == Script::kKorean ? 2 : 3); }

std::uint32_t CNameEntryKeyboard::GetGridCellCount() const {
    if (m_script == Script::kLatin) return 0;
    if (InCandidates()) return m_candidates != nullptr ? m_candidates->Size(candidateGroup) : 0;
    const bool korean = m_script == Script::kKorean;
    const std::int32_t symbolState = korean ? 3 : 4, symbolMode = korean ? 1 : 2;
    // In the mode list the highlighted entry already counts as its grid, so the grid can be
    // previewed before it is entered.
    if (inputState == symbolState || (inputState == 0 && mode == symbolMode))
        return korean ? name_grids::kKoreanSymbolCells : name_grids::kChineseSymbolCells;
    // Delete and confirm have no grid to preview.
    if (inputState == 0 && mode >= DeleteMode()) return 0;
    return kGridCells;
}

const std::uint16_t* CNameEntryKeyboard::GetGridTable() const {
    if (m_script == Script::kLatin) return nullptr;
    if (InCandidates()) {
        if (m_candidates == nullptr || m_candidates->codes == nullptr) return nullptr;
        // An offset outside the code table gives no table, which GetGridCode turns into empty
        // cells.
        return candidateOffset < m_candidates->codeCount ? m_candidates->codes + candidateOffset : nullptr;
    }
    // -1 stands for the mode list, where mode picks the table; inside a grid inputState alone
    // picks it.
    const std::int32_t shown = inputState == 0 ? -1 : inputState;
    if (m_script == Script::kKorean) {
        if (shown == 1 || (shown < 0 && mode == 0)) return name_grids::KoreanConsonants();
        if (shown == 3 || (shown < 0 && mode == 1)) return name_grids::KoreanSymbols();
        return nullptr;
    }
    if (shown == 1 || (shown < 0 && mode == 0)) return name_grids::ChineseBopomofo();
    if (shown == 2 || (shown < 0 && mode == 1)) return name_grids::ChineseInitials();
    if (shown == 4 || (shown < 0 && mode == 2)) return name_grids::ChineseSymbols();
    return nullptr;
}

std::uint16_t CNameEntryKeyboard::GetGridCode(std::int32_t r, std::int32_t c, std::int32_t first) const {
    const std::uint16_t* table = GetGridTable();
    if (table == nullptr || r < 0 || c < 0 || c >= kGridColumns || first < 0) return kNoCell;
    const std::int64_t index = static_cast<std::int64_t>(r) * kGridColumns + c;
    // Signed 64-bit arithmetic lets a scroll past the end go negative instead of wrapping. With
    // 130 cells and first 1, 110 remain: row 5, column 9 is index 109 and reads entry 129, while
    // column 10 is empty.
    const std::int64_t available = static_cast<std::int64_t>(GetGridCellCount()) - static_cast<std::int64_t>(first) * kGridColumns;
    if (index >= available) return kNoCell;
    return table[static_cast<std::int64_t>(first) * kGridColumns + index];
}

bool CNameEntryKeyboard::CellExists(std::int32_t r, std::int32_t c, std::int32_t first) const {
    return GetGridCode(r, c, first) != kNoCell;
}

void CNameEntryKeyboard::BuildVisibleGrid(char out[kGridCells * 2 + 1]) const {
    const std::uint16_t blank = m_script == Script::kChinese ? 0xA140u : 0xA1A0u;
    for (std::uint32_t k = 0; k < kGridCells; ++k) {
        std::uint16_t code = GetGridCode(static_cast<std::int32_t>(k / 20), static_cast<std::int32_t>(k % 20), firstRow);
        // Empty cells are filled with a two-byte blank, so cell k stays at bytes 2k and 2k + 1 of
        // the string.
        if (code == kNoCell) code = blank;
        out[k * 2] = static_cast<char>(code >> 8);
        out[k * 2 + 1] = static_cast<char>(code & 0xFFu);
    }
    out[kGridCells * 2] = '\0';
}

std::int32_t CNameEntryKeyboard::GroupOfCell(std::int32_t cell) const {
    const std::uint32_t group = m_script == Script::kKorean ? name_grids::KoreanGroupOfCell(static_cast<std::uint32_t>(cell))
                                                             : name_grids::ChineseGroupOfCell(static_cast<std::uint32_t>(cell));
    return group == 0xFFFFFFFFu ? -1 : static_cast<std::int32_t>(group);
}

bool CNameEntryKeyboard::DecideWide() {
    if (inputState == 0) {
        if (mode == ConfirmMode()) {
            if (length == 0) return false;
            confirmed = 1;
            return true;
        }
        if (mode == DeleteMode()) {
            BackspaceWide();
            return true;
        }
        // Korean: Hangul 1, symbols 3; Chinese: Bopomofo 1, initials 2, symbols 4.
        constexpr std::int32_t kKoreanStates[2] = {1, 3};
        constexpr std::int32_t kChineseStates[3] = {1, 2, 4};
        // Modes below DeleteMode are exactly the indexes of the state tables: 0 and 1 for Korean,
        // 0 to 2 for Chinese.
        if (mode < 0 || mode >= DeleteMode()) return false;
        inputState = m_script == Script::kKorean ? kKoreanStates[mode] : kChineseStates[mode];
        row = column = firstRow = 0;
        return true;
    }
    if (InGroupGrid()) {
        const std::int32_t group = GroupOfCell((firstRow + row) * kGridColumns + column);
        // A group with no candidates (a damaged table) opens nothing.
        if (group < 0 || m_candidates == nullptr || m_candidates->Size(group) == 0) return false;
        candidateGroup = group;
        // The cursor of the group grid is kept so that CancelWide can return to the same group.
        savedRow = row;
        savedColumn = column;
        inputState = m_script == Script::kKorean ? 2 : 3;
        candidateOffset = m_candidates->Offset(group);
        row = column = firstRow = 0;
        return true;
    }
    const std::uint16_t code = GetGridCode(row, column, firstRow);
    if (code == kNoCell) return false;
    // The high byte goes first, as in BuildVisibleGrid. With length 2 the code fills bytes 4 and
    // 5. The grid stays open afterwards, so several characters can be taken in a row until the
    // name is full.
    const std::int32_t at = length * 2;
    name[at] = static_cast<char>(code >> 8);
    name[at + 1] = static_cast<char>(code & 0xFFu);
    if (length < kWideMaxChars - 1) {
        ++length;
    } else {
        JumpToConfirm();
    }
    return true;
}

void CNameEntryKeyboard::CancelWide() {
    if (InCandidates()) {
        inputState = m_script == Script::kKorean ? 1 : 2;
        row = savedRow;
        column = savedColumn;
        // Group grids have 120 cells, exactly the six visible rows, so they do not scroll and
        // there is no first row to restore.
        firstRow = 0;
        return;
    }
    if (inputState != 0) {
        inputState = 0;
        row = column = firstRow = 0;
        return;
    }
    cancelled = 1;
}

void CNameEntryKeyboard::BackspaceWide() {
    // The name is kept zero past its last character, so clearing one ends it there.
    if (name[length * 2] == '\0') {
        if (length > 0) --length;
    }
    name[length * 2] = '\0';
    name[length * 2 + 1] = '\0';
}

void CNameEntryKeyboard::MoveInModeList(Direction d, bool held) {
    const std::int32_t modes = ModeCount();
    if (d == kUp) {
        if (mode > 0) {
            --mode;
        } else if (!held) {
            mode = modes - 1;
        }
    } else if (d == kDown) {
        if (mode < modes - 1) {
            ++mode;
        } else if (!held) {
            mode = 0;
        }
    }
}

// Moves one cell without asking whether the cell exists; MoveInGrid does that. False means the
// grid has no rows or a held button has reached an edge.
bool CNameEntryKeyboard::StepInGrid(Direction d, bool held) {
    const std::int32_t rows = GridRows();
    if (rows <= 0) return false;
    // The highest first row that still fills the window: 130 cells make 7 rows, so 1; a grid of
    // six rows or fewer gives 0.
    const std::int32_t lastFirst = Max(rows - kGridRows, 0);
    switch (d) {
    case kLeft:
        if (held && column == 0) return false;
        column = (column + kGridColumns - 1) % kGridColumns;
        return true;
    case kRight:
        if (held && column == kGridColumns - 1) return false;
        column = (column + 1) % kGridColumns;
        return true;
    case kUp:
        if (held && row == 0 && firstRow == 0) return false;
        if (row > 0) {
            --row;
        } else if (firstRow > 0) {
            --firstRow;
        } else {
            firstRow = lastFirst;
            row = Min(rows, kGridRows) - 1;
        }
        return true;
    case kDown:
        if (held && (firstRow + row == rows - 1 || (row == kGridRows - 1 && firstRow == lastFirst))) return false;
        if (row != kGridRows - 1) {
            // The remainder wraps grids shorter than the window: with 3 rows, down from row 2
            // gives 0.
            row = (row + 1) % rows;
        } else if (firstRow < lastFirst) {
            ++firstRow;
        } else {
            row = firstRow = 0;
        }
        return true;
    }
    return false;
}

bool CNameEntryKeyboard::MoveInGrid(Direction d, bool held) {
    // Kept because the walk may cross empty cells and then fail; the cursor must not be left on
    // one.
    const std::int32_t startRow = row, startColumn = column, startFirst = firstRow;
    if (!StepInGrid(d, held)) return false;
    // Every cell of the grid is passed at most once before the walk gives up.
    const std::int32_t limit = (GridRows() + 1) * (kGridColumns + 1);
    for (std::int32_t steps = 0; steps < limit; ++steps) {
        if (CellExists(row, column, firstRow)) return true;
        if (d == kUp || d == kDown) {
            bool leftOfColumn = false;
            for (std::int32_t c = column; c >= 0 && !leftOfColumn; --c) leftOfColumn = CellExists(row, c, firstRow);
            // A vertical move onto a short row slides left to its last cell. With 10 cells in the
            // final row, arriving at column 15 ends at column 9. With nothing to the left, the
            // walk goes on vertically.
            if (leftOfColumn) d = kLeft;
        }
        if (!StepInGrid(d, held)) break;
    }
    row = startRow;
    column = startColumn;
    firstRow = startFirst;
    return false;
}

void CNameEntryKeyboard::UpdateScrollBar() {
    const std::uint32_t cells = GetGridCellCount();
    // A grid that fits the window needs no bar, and the old numbers then stay as they are.
    scrollBar.shown = cells > kGridCells;
    if (!scrollBar.shown) return;
    // Rounds up so that a partly filled last row counts: 130 cells give 7 rows.
    scrollBar.totalRows = (cells + 19) / 20;
    scrollBar.firstRow = static_cast<std::uint32_t>(firstRow);
}
