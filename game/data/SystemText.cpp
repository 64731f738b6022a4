#include "game/data/SystemText.h"

#include "game/data/SystemTextData.h"

namespace {

CSystemTextTable g_systemText;

// The empty string every XL getter shares.
const char* SharedEmptyText() {
    static const CXLSBinary none;
    return none.GetString(0, 0);
}

} // namespace

bool CSystemTextTable::LoadSystemTextTables(std::uint32_t language) {
    if (m_messageAttached) return true;
    if (language >= kBuiltinTextLanguageCount) language = 0;
    m_messageAttached = m_message.Attach(GetBuiltinSystemTextTable(language, 0));
    m_secondAttached = m_second.Attach(GetBuiltinSystemTextTable(language, 1));
    return m_messageAttached && m_secondAttached;
}

void CSystemTextTable::UnloadSystemTextTables() {
    // The tables belong to the program image: nothing is freed.
    if (m_secondAttached) m_second.Detach(false);
    m_secondAttached = false;
    if (m_messageAttached) m_message.Detach(false);
    m_messageAttached = false;
}

const char* CSystemTextTable::GetText(std::uint32_t row) const {
    // A table that failed its header check stays bound to its view: never read it.
    if (!m_messageAttached || row >= kRowCount) return SharedEmptyText();
    return m_message.GetString(row, 0);
}

bool LoadBuiltinTextTables(std::uint32_t language) { return g_systemText.LoadSystemTextTables(language); }

void UnloadSystemTextTables() { g_systemText.UnloadSystemTextTables(); }

const char* GetSystemText(std::uint32_t row) { return g_systemText.GetText(row); }
