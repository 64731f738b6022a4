#pragma once
// Every text the configuration tool shows, in the language the game page has
// selected: the language source is a reference to that page's value, read at each
// call, so a change relabels at the next lookup. Until a source is set (and for a
// value outside 0-6) the texts are English.
#include <cstdint>

constexpr std::uint32_t kUiTextRows = 100;
constexpr std::uint32_t kUiTextRowUnits = 256;

// Attaches the seven built-in tables; true when all were accepted (and at once when
// loaded already). Without tables every text is empty.
bool LoadUiTextTables();
// The same over tables of the caller's (tests): seven "XL" tables, English first.
bool LoadUiTextTablesFrom(const void* const tables[7]);
void UnloadUiTextTables();
bool AreUiTextTablesLoaded();

// Null forgets the source (the page holding it is going away).
void SetUiTextLanguageSource(const std::uint32_t* language);

// The row's UTF-16 text: the row's own buffer, rewritten by the next call for the same
// row. A text of 255 or more units is not taken: the row keeps its previous text
// (empty at first). Row 100 or more, or no tables: an empty string.
const char16_t* GetUiText(std::uint32_t row);
// The row's UTF-8 text in the current language; empty as above.
const char* GetUiTextUtf8(std::uint32_t row);
