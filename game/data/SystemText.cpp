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
    if (messageAttached_) return true;
    if (language >= kBuiltinTextLanguageCount) language = 0;
    messageAttached_ = message_.Attach(GetBuiltinSystemTextTable(language, 0));
    secondAttached_ = second_.Attach(GetBuiltinSystemTextTable(language, 1));
    return messageAttached_ && secondAttached_;
}

void CSystemTextTable::UnloadSystemTextTables() {
    // The tables belong to the program image: nothing is freed.
    if (secondAttached_) second_.Detach(false);
    secondAttached_ = false;
    if (messageAttached_) message_.Detach(false);
    messageAttached_ = false;
}

const char* CSystemTextTable::GetText(std::uint32_t row) const {
    // A table that failed its header check stays bound to its view: never read it.
    if (!messageAttached_ || row >= kRowCount) return SharedEmptyText();
    return message_.GetString(row, 0);
}

bool LoadBuiltinTextTables(std::uint32_t language) { return g_systemText.LoadSystemTextTables(language); }

void UnloadSystemTextTables() { g_systemText.UnloadSystemTextTables(); }

const char* GetSystemText(std::uint32_t row) { return g_systemText.GetText(row); }
