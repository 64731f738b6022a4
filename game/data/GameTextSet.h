#pragma once
// The per-language text tables of the archive: the main game text (names and
// descriptions), four extra tables addressed by (table, row), text tables 3 to 9, the
// mail text with its pages and one small table per ally monster. Every getter answers
// text inside the loaded data or the shared empty string, never null.
#include "game/data/ContainerSource.h"
#include "game/main/PackedContainer.h"
#include "game/main/XLSBinary.h"

#include <cstdint>

class CGameTextSet {
public:
    static constexpr std::uint32_t kGroups = 9;
    static constexpr std::uint32_t kExtraTables = 4;
    static constexpr std::uint32_t kAllyTables = 200;
    static constexpr std::uint32_t kMainRows = 4501;

    CGameTextSet() = default;
    CGameTextSet(const CGameTextSet&) = delete;
    CGameTextSet& operator=(const CGameTextSet&) = delete;

    // Entry of group k (1..9) of a language: language + 1 + 7 (k - 1).
    static std::uint32_t GroupEntry(std::uint32_t language, std::uint32_t group) { return language + 1 + 7 * (group - 1); }
    static std::uint32_t AllyEntry(std::uint32_t language) { return language + 141; }

    // Loads the nine groups of the language; a failed group stays unattached and the
    // loaded flag then stays clear. Nothing happens while loaded.
    void Load(std::uint32_t language, ContainerLoader load = LoadArchiveContainer);
    // Loads the ally-monster text for an ally table of `recordCount` records; attached
    // only when the entry holds exactly that many items.
    void LoadAllyMonsterText(std::uint32_t language, std::uint32_t recordCount, ContainerLoader load = LoadArchiveContainer);
    // Detaches every table, releases every container and clears both flags.
    void Unload();

    bool IsLoaded() const { return m_loaded; }
    bool IsAllyMonsterTextLoaded() const { return m_allyLoaded; }

    const char* GetGameText(std::uint32_t row) const;
    const char* GetGameTextColumn2(std::uint32_t row) const;
    // Any cell of the main table; rows past 4500 and missing cells answer empty.
    const char* GetGameTextCell(std::uint32_t row, std::uint32_t column) const;
    const char* GetExtraText(std::uint32_t table, std::int32_t row) const;
    const char* GetText3(std::uint32_t row) const;
    const char* GetText3Alt(std::uint32_t row) const;
    const char* GetText4(std::uint32_t row, bool alternative) const;
    const char* GetText4Column(std::uint32_t row, std::uint32_t k) const;
    const char* GetText5(std::uint32_t row, std::int32_t column) const;
    const char* GetText6(std::uint32_t row) const;
    const char* GetText6Alt(std::uint32_t row) const;
    const char* GetText6Column2(std::uint32_t row) const;
    const char* GetText7(std::uint32_t row) const;
    const char* GetText9(std::uint32_t row) const;

    // The mail's row is its record's index in the mail table.
    const char* GetMailText(std::uint32_t mailId) const;
    const char* GetMailTextColumn2(std::uint32_t mailId) const;
    std::uint32_t GetMailPageCount(std::uint32_t mailId) const;
    // Copies page `page` of the mail body (the whole body past the last page), at most
    // capacity - 1 bytes and a terminator; answers the bytes copied (0 for capacity 0).
    std::uint32_t CopyMailPage(char* buffer, std::uint32_t capacity, std::uint32_t mailId, std::uint32_t page) const;
    // Line `line` (row line mod 30) of the ally monster's table, formatted with "%s";
    // nothing is written for capacity 0.
    void FormatAllyMonsterText(char* buffer, std::uint32_t capacity, std::uint32_t allyId, std::uint32_t line) const;

private:
    // Group k's table i: the main table, the extra tables, or tables 3..9.
    CXLSBinary* GroupTable(std::uint32_t group, std::uint32_t i);
    const char* MailCell(std::uint32_t mailId, std::uint32_t column) const;

    bool m_loaded = false;
    bool m_allyLoaded = false;
    CPackedContainer m_containers[kGroups]; // group k at k - 1
    CPackedContainer m_allyContainer;
    CXLSBinary m_main;
    CXLSBinary m_extra[kExtraTables];
    CXLSBinary m_texts[7]; // tables 3..9
    CXLSBinary m_ally[kAllyTables];
};

// The game's one text set.
CGameTextSet& GameTextSet();
// Column 0 of a row of the main table of the game's text set: the screens' labels and
// messages; the empty string for a missing row, never null.
const char* GetGameText(std::uint32_t row);
// Start-up loads for the current text language; the ally text needs the ally-monster
// table loaded.
void LoadGameTextSet();
void LoadAllyMonsterText();
void UnloadGameTextSet();

// Mail body paging: separators counted in `text`, and the bytes [begin, end) of page p.
std::uint32_t CountMailPageSeparators(const char* text);
void FindMailPage(const char* text, std::uint32_t page, std::uint32_t* begin, std::uint32_t* end);
