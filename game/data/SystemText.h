#pragma once
// The built-in system text: messages needed before the data archive is open (window
// title, start-up failures, exit confirmation, the start-up save-data check), carried
// in the program image as XL tables, two per text language.
#include "game/main/XLSBinary.h"

#include <cstdint>

class CSystemTextTable {
public:
    static constexpr std::uint32_t kRowCount = 100;

    // Attaches the language's two tables once; later calls answer true at once. A
    // language outside 0..6 selects English. True only when both attached.
    bool LoadSystemTextTables(std::uint32_t language);
    void UnloadSystemTextTables();
    // Column 0 of the row; the shared empty string for a row above 99 or while the
    // message table is not attached. Never null.
    const char* GetText(std::uint32_t row) const;

private:
    bool m_messageAttached = false;
    bool m_secondAttached = false;
    CXLSBinary m_message;
    CXLSBinary m_second;
};

// The program-wide instance. The entry routine attaches it before the window exists,
// passing the text language (English while the main application object does not
// exist yet).
bool LoadBuiltinTextTables(std::uint32_t language);
void UnloadSystemTextTables();
const char* GetSystemText(std::uint32_t row);
