/*
 * Reads the text language from the settings and tests it for Latin script; unknown numbers fail.
 */
#include "game/data/TextLanguage.h"

#include "source/system/Settings.h"

std::uint32_t GetLoadTextLanguage() { return GetTextLanguage(); }

bool IsLatinScriptLanguage() { return IsLatinScriptLanguage(GetLoadTextLanguage()); }

bool IsLatinScriptLanguage(std::uint32_t language) { return language <= 3 || language == 5; }
