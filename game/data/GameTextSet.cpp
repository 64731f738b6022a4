/*
 * Serves game text from packed containers: a load fetches one container per group, attaches its
 * items to tables, and the getters read cells of those tables. The nine groups and the
 * ally-monster tables load separately, each under its own flag, so one can be ready without the
 * other. Getters check their row against a fixed limit first and fall back to one shared empty
 * string. Mail and ally lookups also need the fixed-data tables, because a record's position there
 * selects the row or table. Switching language takes an unload before the next load.
 */
#include "game/data/GameTextSet.h"

#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/TextLanguage.h"
#include "source/system/Formatter.h"
#include "source/system/LogFile.h"

namespace {

const char* EmptyText() {
    // One never-attached table supplies the empty string for all getters. Being static, it
    // outlives the call, so the returned pointer stays usable.
    static const CXLSBinary none;
    return none.GetString(0, 0);
}

// Attaches item i of a loaded container to the table, checked against the item's size;
// a damaged table is not kept, so it answers empty text.
void AttachItem(CXLSBinary& table, const CPackedContainer& container, std::uint32_t i) {
    const std::uint8_t* item = container.GetItem(i);
    if (item == nullptr || !table.Attach(item, container.GetItemSize(i))) table.Detach(false);
}

} // namespace

// Maps a group and item number to its table, or null when the pair has none. Groups 3 to 9 land on
// m_texts[0] to m_texts[6], so group 5 is m_texts[2]. Groups count from 1; the subtraction relies
// on that.
CXLSBinary* CGameTextSet::GroupTable(std::uint32_t group, std::uint32_t i) {
    if (group == 1) return i == 0 ? &m_main : nullptr;
    if (group == 2) return i < kExtraTables ? &m_extra[i] : nullptr;
    return i == 0 && group <= kGroups ? &m_texts[group - 3] : nullptr;
}

void CGameTextSet::Load(std::uint32_t language, ContainerLoader load) {
    // A second call changes nothing, even for another language; Unload has to come first.
    if (m_loaded) return;
    bool all = true;
    for (std::uint32_t group = 1; group <= kGroups; ++group) {
        CPackedContainer& container = m_containers[group - 1];
        container.Release();
        // Group 2 carries the four extra tables in one container, every other group a single
        // table. A different count rejects the whole group, which also keeps GroupTable from
        // answering null in the loop below.
        const std::uint32_t expected = group == 2 ? kExtraTables : 1;
        // Entries of one language lie 7 apart: for language 2, group 1 is entry 3, group 2 is
        // entry 10 and group 9 is entry 59. A failure here does not stop the remaining groups from
        // loading.
        if (!load(container, GroupEntry(language, group)) || container.GetCount() != expected) {
            all = false;
            continue;
        }
        for (std::uint32_t i = 0; i < expected; ++i) AttachItem(*GroupTable(group, i), container, i);
    }
    // Only a failed load or a wrong item count keeps the flag clear. A single damaged item does
    // not, since its table is merely left detached.
    m_loaded = all;
}

void CGameTextSet::LoadAllyMonsterText(std::uint32_t language, std::uint32_t recordCount, ContainerLoader load) {
    if (m_allyLoaded) return;
    // An earlier attempt may have left a container here without setting the flag, so it is
    // released before loading again.
    m_allyContainer.Release();
    if (!load(m_allyContainer, AllyEntry(language))) return;
    // Kept loaded until the unload when the count is wrong: nothing is attached.
    if (m_allyContainer.GetCount() != recordCount || recordCount > kAllyTables) return;
    for (std::uint32_t i = 0; i < recordCount; ++i) AttachItem(m_ally[i], m_allyContainer, i);
    m_allyLoaded = true;
}

// Tables are detached before the containers are released, because they were attached to items
// inside those containers. Text pointers handed out earlier must not be used after this.
void CGameTextSet::Unload() {
    for (CXLSBinary& t : m_texts) t.Detach(false);
    for (CXLSBinary& t : m_extra) t.Detach(false);
    for (CXLSBinary& t : m_ally) t.Detach(false);
    m_main.Detach(false);
    for (std::uint32_t k = kGroups; k > 0; --k) m_containers[k - 1].Release();
    m_allyContainer.Release();
    m_loaded = false;
    m_allyLoaded = false;
}

const char* CGameTextSet::GetGameText(std::uint32_t row) const { return GetGameTextCell(row, 0); }

const char* CGameTextSet::GetGameTextColumn2(std::uint32_t row) const { return GetGameTextCell(row, 2); }

const char* CGameTextSet::GetGameTextCell(std::uint32_t row, std::uint32_t column) const {
    return m_loaded && row < kMainRows ? m_main.GetString(row, column) : EmptyText();
}

// The row is signed so that a caller's negative "no row" value gives empty text; the test must
// precede the cast, which would turn -1 into 4294967295.
const char* CGameTextSet::GetExtraText(std::uint32_t table, std::int32_t row) const {
    return m_loaded && table < kExtraTables && row >= 0 ? m_extra[table].GetString(static_cast<std::uint32_t>(row), 0)
                                                       : EmptyText();
}

// Table n sits at m_texts[n - 3], so table 3 is index 0 and table 9 is index 6. The numeric row
// limits in these getters belong to the individual tables.
const char* CGameTextSet::GetText3(std::uint32_t row) const {
    return m_loaded && row < 150 ? m_texts[0].GetString(row, 0) : EmptyText();
}

const char* CGameTextSet::GetText3Alt(std::uint32_t row) const {
    return m_loaded && row < 150 ? m_texts[0].GetString(row, 1) : EmptyText();
}

const char* CGameTextSet::GetText4(std::uint32_t row, bool alternative) const {
    return m_loaded && row <= 99 ? m_texts[1].GetString(row, alternative ? 1 : 0) : EmptyText();
}

// Columns 0 and 1 belong to GetText4, so k 0 to 2 selects columns 2 to 4.
const char* CGameTextSet::GetText4Column(std::uint32_t row, std::uint32_t k) const {
    return m_loaded && row <= 99 && k < 3 ? m_texts[1].GetString(row, k + 2) : EmptyText();
}

// The tables below answer from whatever attached, loaded flag or not.
const char* CGameTextSet::GetText5(std::uint32_t row, std::int32_t column) const {
    return row < 128 && column >= 0 ? m_texts[2].GetString(row, static_cast<std::uint32_t>(column)) : EmptyText();
}

const char* CGameTextSet::GetText6(std::uint32_t row) const { return row <= 249 ? m_texts[3].GetString(row, 0) : EmptyText(); }
const char* CGameTextSet::GetText6Alt(std::uint32_t row) const { return row <= 249 ? m_texts[3].GetString(row, 1) : EmptyText(); }
const char* CGameTextSet::GetText6Column2(std::uint32_t row) const {
    return row <= 249 ? m_texts[3].GetString(row, 2) : EmptyText();
}
const char* CGameTextSet::GetText7(std::uint32_t row) const { return row <= 99 ? m_texts[4].GetString(row, 0) : EmptyText(); }
const char* CGameTextSet::GetText9(std::uint32_t row) const { return row < 256 ? m_texts[6].GetString(row, 0) : EmptyText(); }

// Reads table 8, whose rows follow the order of the mail records rather than their ids. Column 1
// holds the body that the paging functions split; the other getters use columns 0 and 2.
const char* CGameTextSet::MailCell(std::uint32_t mailId, std::uint32_t column) const {
    const CAllMailFixData* mails = CAllMailFixData::GetInstance();
    if (mailId >= 200 || mails == nullptr) return EmptyText();
    const CMailFixData* mail = mails->GetById(static_cast<std::int32_t>(mailId));
    if (mail == nullptr) return EmptyText();
    // Pointer distance from the first record gives the row: a mail stored third reads row 2,
    // whatever its id.
    const auto row = static_cast<std::uint32_t>(mail - mails->GetByIndex(0));
    return m_texts[5].GetString(row, column);
}

const char* CGameTextSet::GetMailText(std::uint32_t mailId) const { return MailCell(mailId, 0); }
const char* CGameTextSet::GetMailTextColumn2(std::uint32_t mailId) const { return MailCell(mailId, 2); }

// Counts a separator at every second overlapping pair of newlines within a run. Two newlines make
// one pair and no separator, three make one separator, and five make two. Looking at p[1] is fine
// at the last character, where it is the terminator.
std::uint32_t CountMailPageSeparators(const char* text) {
    std::uint32_t separators = 0;
    bool pending = false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '\n' && p[1] == '\n') {
            if (pending) ++separators;
            pending = !pending;
        } else {
            pending = false;
        }
    }
    return separators;
}

// Walks the text with the same pair rule as CountMailPageSeparators; the two must change together,
// or page counts and page bounds disagree. In "A\n\n\nB" the separator is found at offset 2, so
// page 0 is [0, 2), which keeps one newline, and page 1 is [4, 5).
void FindMailPage(const char* text, std::uint32_t page, std::uint32_t* begin, std::uint32_t* end) {
    *begin = 0;
    std::uint32_t length = 0;
    while (text[length] != '\0') ++length;
    *end = length;
    if (page > CountMailPageSeparators(text)) return; // past the last page: the whole body
    std::uint32_t separators = 0;
    bool pending = false;
    for (std::uint32_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && text[i + 1] == '\n') {
            if (pending) {
                ++separators;
                // i is the middle newline of the three, so the next page starts two bytes on. Page
                // 0 never gets here and keeps begin at 0; the last page keeps end at the text
                // length.
                if (separators == page) *begin = i + 2;
                if (separators == page + 1) {
                    *end = i;
                    return;
                }
            }
            pending = !pending;
        } else {
            pending = false;
        }
    }
}

// Pages are one more than separators, so an empty or missing body still counts as one page.
std::uint32_t CGameTextSet::GetMailPageCount(std::uint32_t mailId) const {
    return CountMailPageSeparators(MailCell(mailId, 1)) + 1;
}

std::uint32_t CGameTextSet::CopyMailPage(char* buffer, std::uint32_t capacity, std::uint32_t mailId,
                                         std::uint32_t page) const {
    if (capacity == 0) return 0;
    const char* text = MailCell(mailId, 1);
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    FindMailPage(text, page, &begin, &end);
    std::uint32_t n = end > begin ? end - begin : 0;
    // Capacity is at least 1 here, so the subtraction cannot wrap, and one byte stays free for the
    // terminator.
    if (n > capacity - 1) n = capacity - 1;
    for (std::uint32_t i = 0; i < n; ++i) buffer[i] = text[begin + i];
    buffer[n] = '\0';
    return n;
}

void CGameTextSet::FormatAllyMonsterText(char* buffer, std::uint32_t capacity, std::uint32_t allyId,
                                         std::uint32_t line) const {
    if (capacity == 0) return;
    const char* text = EmptyText();
    const CAllAllyMonsterData* allies = CAllAllyMonsterData::GetInstance();
    if (allyId < 200 && line < 780 && m_allyLoaded && allies != nullptr) {
        const CAllyMonsterData* ally = allies->GetById(static_cast<std::int32_t>(allyId));
        // The table is chosen by the record's position among the allies, not by allyId; -1 stands
        // for an unknown ally and fails the range check below.
        const std::int64_t index = ally != nullptr ? ally - allies->GetByIndex(0) : -1;
        if (index >= 0 && index < static_cast<std::int64_t>(kAllyTables)) text = m_ally[index].GetString(line % 30, 0);
    }
    // The text goes in as an argument, so a percent sign inside it is not taken as a format
    // directive.
    FormatString(buffer, capacity, "%s", text);
}

CGameTextSet& GameTextSet() {
    // Built on first use, so code calling this during start-up does not depend on the
    // initialization order of other files.
    static CGameTextSet set;
    return set;
}

const char* GetGameText(std::uint32_t row) { return GameTextSet().GetGameText(row); }

void LoadGameTextSet() {
    const std::uint32_t language = GetLoadTextLanguage();
    GameTextSet().Load(language);
    // The one line that tells which language's texts the game reads from here on.
    LogPrintf(GetLog(), "Game Text : language %u texts %s (entries %u to %u)\n", static_cast<unsigned>(language),
              GameTextSet().IsLoaded() ? "loaded" : "not all loaded", CGameTextSet::GroupEntry(language, 1),
              CGameTextSet::GroupEntry(language, CGameTextSet::kGroups));
}

void LoadAllyMonsterText() {
    const CAllAllyMonsterData* allies = CAllAllyMonsterData::GetInstance();
    // The record count is what the loaded container is checked against. Without an ally table it
    // is 0, and a container holding any items is then refused.
    const std::uint32_t count = allies != nullptr ? static_cast<std::uint32_t>(allies->GetCount()) : 0;
    GameTextSet().LoadAllyMonsterText(GetLoadTextLanguage(), count);
}

void UnloadGameTextSet() { GameTextSet().Unload(); }
