/*
 * Looks up the tool's texts by row, in the table of the language selected at the moment of the
 * call. One static object holds the readers, the converted rows and the language pointer, and all
 * functions here share it. GetUiText converts a row into its buffer, while GetUiTextUtf8 returns
 * the reader's string directly.
 */
#include "config/UiText.h"

#include "config/UiTextData.h"
#include "game/main/XLSBinary.h"
#include "platform/TextCodePage.h"

#include <cstring>

namespace {

struct UiTextTable {
    bool loaded = false;
    CXLSBinary readers[kUiTextLanguageCount];
    char16_t rows[kUiTextRows][kUiTextRowUnits] = {};
    const std::uint32_t* languageSource = nullptr;
};

UiTextTable& UiTexts() {
    static UiTextTable table;
    return table;
}

std::uint32_t CurrentUiLanguage(const UiTextTable& table) {
    if (!table.languageSource || *table.languageSource >= kUiTextLanguageCount) return 0;
    return *table.languageSource;
}

const char16_t kNoUiText[1] = {0};

} // namespace

bool LoadUiTextTablesFrom(const void* const tables[7]) {
    UiTextTable& table = UiTexts();
    if (table.loaded) return true;
    bool all = true;
    // Attach stands to the left of &&, so one refused table does not stop the rest from being
    // attached.
    for (std::uint32_t i = 0; i < kUiTextLanguageCount; ++i) all = table.readers[i].Attach(tables[i]) && all;
    table.loaded = all;
    return all;
}

bool LoadUiTextTables() {
    const void* tables[kUiTextLanguageCount];
    for (std::uint32_t i = 0; i < kUiTextLanguageCount; ++i) tables[i] = GetBuiltinUiTextTable(i);
    return LoadUiTextTablesFrom(tables);
}

void UnloadUiTextTables() {
    UiTextTable& table = UiTexts();
    // Readers of a refused set may still hold their table: detach them all.
    for (CXLSBinary& reader : table.readers) reader.Detach(false);
    table.loaded = false;
    // Row pointers handed out earlier stay valid but now read as empty. The language source is
    // kept.
    std::memset(table.rows, 0, sizeof table.rows);
}

bool AreUiTextTablesLoaded() { return UiTexts().loaded; }

// Only the address is stored, so the value must stay alive until another source or null is set.
void SetUiTextLanguageSource(const std::uint32_t* language) { UiTexts().languageSource = language; }

const char16_t* GetUiText(std::uint32_t row) {
    UiTextTable& table = UiTexts();
    if (row >= kUiTextRows || !table.loaded) return kNoUiText;
    const char* utf8 = table.readers[CurrentUiLanguage(table)].GetString(row, 0);
    char16_t converted[kUiTextRowUnits];
    // A negative count is refused below. A text of 254 units needs 255 with its terminator and is
    // copied; one of 255 needs 256 and is not.
    const int units = plat::MultiByteToUtf16(plat::kCodePageUtf8, utf8, converted, kUiTextRowUnits);
    // Taken only when it fits with its terminator in 255 units.
    if (units >= 0 && units + 1 <= 255) std::memcpy(table.rows[row], converted, (units + 1) * sizeof(char16_t));
    return table.rows[row];
}

const char* GetUiTextUtf8(std::uint32_t row) {
    const UiTextTable& table = UiTexts();
    if (row >= kUiTextRows || !table.loaded) return "";
    return table.readers[CurrentUiLanguage(table)].GetString(row, 0);
}
